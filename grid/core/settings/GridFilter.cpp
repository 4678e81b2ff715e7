/*
 * Implements the grid's filter collection. Each TFilterData holds one column's condition string
 * and how it joins the conditions before it, and TFilter adds, finds and removes those items by
 * stored column index. BuildCondition turns a plain value and the item's FilterType into condition
 * text, quoting values the expression language would parse. Changes to the collection repaint
 * through IGridHost, unless no host was given.
 */
#include "grid/core/settings/GridFilter.h"

#include "grid/core/settings/GridHost.h"

// Registers the streamed properties; FriendlyName is not among them, and TFilter publishes none of
// its own.
QT_PUBLISHED(TFilterData, QT_PROP(Column), QT_PROP(Condition), QT_PROP(CaseSensitive), QT_PROP(Suffix), QT_PROP(Prefix),
    QT_PROP(Operation), QT_PROP(Data), QT_PROP(Method), QT_PROP(Enabled), QT_PROP(RemoveAccented))
QT_PUBLISHED(TFilter)

void TFilterData::Assign(TPersistent* Source)
{
    // A source of another class, or a null source, fails the cast and raises.
    auto* src = dynamic_cast<TFilterData*>(Source);
    if (!src)
        throw EInvalidCast(u"Invalid class typecast");
    FColumn = src->FColumn;
    FCondition = src->FCondition;
    FCaseSensitive = src->FCaseSensitive;
    FData = src->FData;
    FPrefix = src->FPrefix;
    FSuffix = src->FSuffix;
    FOperation = src->FOperation;
    FRemoveAccented = src->FRemoveAccented;
}

namespace {

// True for a value starting with "=" or holding a blank or any operator character; e.g. "a&b"
// needs quotes, "abc" does not.
bool NeedsQuotes(const String& s)
{
    if (!s.empty() && s.front() == u'=')
        return true;
    for (Char c : s)
        if (StringView(u" &|;^<>()!\"").find(c) != StringView::npos)
            return true;
    return false;
}

// Wraps the value in double quotes and doubles each inner quote, so a"b becomes "a""b".
String Quoted(const String& s)
{
    String r = u"\"";
    for (Char c : s) {
        r += c;
        if (c == u'"')
            r += c;
    }
    return r + u"\"";
}

} // namespace

void TFilterData::BuildCondition(const String& s)
{
    // FilterType picks the wildcard or operator put around the value; e.g. "x y" with ftContains
    // gives *"x y"*, and 5 with ftLargerThan gives >5.
    const String v = NeedsQuotes(s) ? Quoted(s) : s;
    switch (FFilterType) {
    case ftStartsWith: FCondition = v + u"*"; break;
    case ftEndsWith: FCondition = u"*" + v; break;
    case ftContains: FCondition = u"*" + v + u"*"; break;
    case ftNotContains: FCondition = u"!*" + v + u"*"; break;
    case ftEqual: FCondition = v; break;
    case ftNotEqual: FCondition = u"!" + v; break;
    case ftLargerThan: FCondition = u">" + v; break;
    case ftSmallerThan: FCondition = u"<" + v; break;
    // ftClear and ftNone leave the current Condition untouched.
    case ftClear:
    case ftNone: break;
    }
}

// ---- TFilter ----

TFilterData* TFilter::Add()
{
    auto* item = static_cast<TFilterData*>(TCollection::Add());
    // The count is read after the base Add, so 1 means the new item is the only one.
    item->SetOperation(GetCount() == 1 ? foNONE : foAND);
    return item;
}

TFilterData* TFilter::Add(int AColumn, const String& ACondition, TFilterOperation AOperation)
{
    auto* item = static_cast<TFilterData*>(TCollection::Add());
    item->SetColumn(AColumn);
    item->SetCondition(ACondition);
    item->SetOperation(AOperation);
    return item;
}

TFilterData* TFilter::Insert(int /*Index*/) { return Add(); }

int TFilter::FirstOfColumn(int Col) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetColumn() == Col)
            return i;
    return -1;
}

TFilterData* TFilter::GetColFilter(int Col)
{
    const int i = FirstOfColumn(Col);
    if (i >= 0)
        return GetItem(i);
    // When the column has no condition, the item is appended through Add, so it gets foNONE or
    // foAND by its position.
    TFilterData* item = Add();
    item->SetColumn(Col);
    return item;
}

bool TFilter::HasFilter(int Col) const { return FirstOfColumn(Col) >= 0; }

bool TFilter::HasOtherFilter(int Col) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetColumn() != Col)
            return true;
    return false;
}

TFilterType TFilter::HasFilterType(int Col) const
{
    const int i = FirstOfColumn(Col);
    return i >= 0 ? GetItem(i)->GetFilterType() : ftContains;
}

void TFilter::RemoveColumnFilter(int Col)
{
    // Walks backwards so that Delete, which shifts later items down, never makes the loop skip a
    // match.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetItem(i)->GetColumn() == Col)
            Delete(i);
    if (FGrid)
        FGrid->RepaintCell(FGrid->DisplColIndex(StoredColOf(Col)), ShownRowOf(0));
}

void TFilter::Update(TCollectionItem* Item)
{
    // Base bookkeeping runs first, then the repaint; the IsDestroying check skips painting while
    // the grid is torn down.
    TCollection::Update(Item);
    if (FGrid && !FGrid->IsDestroying())
        FGrid->RepaintRow(ShownRowOf(0));
}
