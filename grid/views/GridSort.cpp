// Sorting the grid's rows: cell comparison by style, row comparison by a
// column chain or by sort keys, the quicksort of a row range (played on the
// row order, then the rows move through SortSwapRows), the frames of the
// full, indexed and group sorts (three scratch rows below the grid, hidden
// columns shown), and the way back to the order before sorting.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <typeinfo>

#include "grid/core/objects/ControlList.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/GridDataViewsImpl.h"
#include "platform/rtl/CollationKey.h"
#include "platform/rtl/SysUtils.h"

using GridGuards::TValueGuard;

namespace {

bool IsNumberKind(unsigned Kind) { return Kind == 0 || Kind == 1 || Kind == 5; }

bool IsCheckBoxKind(TCellType Type)
{
    return Type == ctCheckBox || Type == ctDataCheckBox || Type == ctVirtCheckBox || Type == ctRowCheckBox;
}

// A text such as "NaN" converts to a value that is no number. It sorts
// after every number and level with another, so that the order is one
// order: a row compares equal to itself, and descending is the reverse.
int Sign(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return int(std::isnan(a)) - int(std::isnan(b));
    return a > b ? 1 : a == b ? 0 : -1;
}

int OrdinalSign(StringView a, StringView b)
{
    const int c = CompareStr(a, b);
    return c > 0 ? 1 : c == 0 ? 0 : -1;
}

// Removes the first occurrence of Part (as many characters as it has).
void RemoveFirst(String& S, const String& Part)
{
    if (Part.empty())
        return;
    const auto At = S.find(Part);
    if (At != String::npos)
        S.erase(At, Part.size());
}

// The text of a number cell ready for conversion: suffix, prefix, and for
// money the currency and thousand separators gone, "." for the decimals.
String NumberText(StringView Text, const String& Prefix, const String& Suffix, bool Financial)
{
    String S(Text);
    RemoveFirst(S, Suffix);
    RemoveFirst(S, Prefix);
    if (Financial) {
        const String Currency = LocaleCurrencyString();
        if (!Currency.empty())
            for (auto At = S.find(Currency); At != String::npos; At = S.find(Currency)) {
                S.erase(At, Currency.size());
                S = Trim(S);
            }
        const Char Thousand = LocaleThousandSeparator();
        std::erase(S, Thousand);
    }
    const Char Decimal = LocaleDecimalSeparator();
    if (Decimal != u'.')
        if (const auto At = S.find(Decimal); At != String::npos)
            S[At] = u'.';
    return Trim(S);
}

// A converted value; Error when the text is no number.
double NumberValue(const String& Text, bool& Error)
{
    double v = 0;
    Error = false;
    if (Text.empty())
        return 0;
    if (!TryStrToFloat(Text, v, InvariantFormatSettings())) {
        Error = true;
        return 0;
    }
    return v;
}

TDateTime DateValue(const String& Text, bool TimeOnly)
{
    TDateTime d = 0;
    if (Text.empty())
        return 0;
    const bool Ok = TimeOnly ? TryStrToTime(Text, d) : TryStrToDateTime(Text, d);
    return Ok ? d : 0;
}

TDateTime ShortDateValue(const String& Text, bool DayFirst)
{
    try {
        return DayFirst ? VuzEraz::ParseDMYDate(Text) : VuzEraz::ParseMDYDate(Text);
    } catch (const Exception&) {
        return 0;
    }
}

// The variant date conversion of US English (locale 1033).
TDateTime VarDateValue(const String& Text)
{
    static const TFormatSettings US = [] {
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.ShortDateFormat = u"M/d/yyyy";
        fs.DateSeparator = u'/';
        fs.TimeSeparator = u':';
        return fs;
    }();
    TDateTime d = 0;
    return TryStrToDateTime(Trim(Text), d, US) ? d : 0;
}

} // namespace

// What the automatic style asks of one text: computed once per text while
// a sort keeps its keys.
unsigned TGridDataViews::TextInfo(StringView s)
{
    unsigned Info = TextKinds(s);
    if (s.find(LocaleDateSeparator()) != StringView::npos)
        Info |= ikHasDateSep;
    if (s.find(LocaleTimeSeparator()) != StringView::npos)
        Info |= ikHasTimeSep;
    return Info;
}

// A number, a date (its first separator third) or a time (its first
// separator second or third, between digits): read from the first few
// characters, not the whole text, as most texts are none of them.
unsigned TGridDataViews::TextKinds(StringView s)
{
    unsigned Kinds = ikKnown;
    if (IsNumberKind(VuzEraz::GetValueKind(s)))
        Kinds |= ikNumber;
    const Char DateSep = LocaleDateSeparator();
    const Char TimeSep = LocaleTimeSeparator();
    const std::size_t Len = s.size();
    // Where the first separator is when it is among the first three.
    auto FirstAt = [&](Char Sep) -> std::size_t {
        for (std::size_t k = 0; k < std::min<std::size_t>(Len, 3); ++k)
            if (s[k] == Sep)
                return k;
        return StringView::npos;
    };
    const std::size_t DatePos = FirstAt(DateSep), TimePos = FirstAt(TimeSep);
    if (DatePos == 2 && (Len == 8 || Len == 10 || Len == 19) && VuzEraz::IsDigitChar(s[1]) && VuzEraz::IsDigitChar(s[3]))
        Kinds |= ikDateLike;
    if ((TimePos == 1 || TimePos == 2) && TimePos + 1 < Len && VuzEraz::IsDigitChar(s[TimePos - 1])
        && VuzEraz::IsDigitChar(s[TimePos + 1]))
        Kinds |= ikTimeLike;
    return Kinds;
}

namespace {

// The automatic style of a pair of texts, decided by the first one; the
// second one is only asked whether it holds the separator.
TSortStyle AutomaticStyle(unsigned i1, unsigned i2, bool IgnoreCase)
{
    if (i1 & TGridDataViews::ikNumber)
        return ssNumeric;
    if ((i1 & TGridDataViews::ikDateLike) && (i2 & TGridDataViews::ikHasDateSep))
        return (i1 & TGridDataViews::ikHasTimeSep) ? ssDateTime : ssDate;
    if ((i1 & TGridDataViews::ikTimeLike) && (i2 & TGridDataViews::ikHasTimeSep))
        return ssTime;
    return IgnoreCase ? ssAlphaNoCase : ssAlphabetic;
}

} // namespace

// ---- cell comparison ----

bool TGridDataViews::DisplayTextIsStored(int ACol)
{
    if (FDirectKnown)
        return ACol == FDirectCountCol ? FDirectOnCountCol : FDirect;
    return !G.OnGetDisplText && !G.OnGetDisplWideText && !G.GetURLShowInText()
        && !(G.GetGrouping()->GetShowGroupCount() && ACol == GroupCountColumn())
        && typeid(G) == typeid(TDedOzovedUrad);
}

const String& TGridDataViews::SortCellText(int ACol, int ARow, String& Scratch)
{
    // Grouping goes by each row's own text: its sort keys the same, or a
    // covered cell showing its area's text (or a hook's) would sort among
    // another value's rows and its value make a second group.
    if (FSortOwnTexts)
        return G.GetStoredCell(ACol, ARow);
    // A covered cell of a merged area sorts by its area's text.
    if (!G.GetSortSettings()->GetSortOnVirtualCells())
        return G.GetBaseGridCell(StoredColOf(ACol), ShownRowOf(ARow));
    return DisplayText(ACol, ARow, Scratch);
}

const String& TGridDataViews::DisplayText(int ACol, int ARow, String& Scratch)
{
    if (DisplayTextIsStored(ACol)) {
        TObject* Slot = nullptr;
        const String& Text = G.GetStoredCellAndObject(ACol, ARow, Slot);
        const auto* p = Slot ? dynamic_cast<const TCellProperties*>(Slot) : nullptr;
        if (!p || p->GetIsBaseCell())
            return Text;
    }
    Scratch = G.GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    return Scratch;
}

void TGridDataViews::FetchCellAhead(int ACol, int ARow, int End) const
{
    constexpr int SlotsAhead = 16, TextsAhead = 8;
    if (ARow + SlotsAhead < End)
        __builtin_prefetch(&G.GetStoredCell(ACol, ARow + SlotsAhead));
    if (ARow + TextsAhead < End) {
        // Both ends: a text of a few dozen characters often crosses into a
        // second cache line, and a filter reads it to its end.
        const String& Text = G.GetStoredCell(ACol, ARow + TextsAhead);
        __builtin_prefetch(Text.data());
        __builtin_prefetch(Text.data() + Text.size());
    }
}

// ---- the keys a sort reads ----

StringView TGridDataViews::KeyText(int ACol, int ARow, String& Scratch)
{
    TSortKeys* K = FKeys.get();
    const int i = ARow - (K ? K->Left : 0);
    if (!K || i < 0 || i >= K->Count || ACol < 0)
        return SortCellText(ACol, ARow, Scratch);
    if (int(K->Text.size()) <= ACol) {
        K->Text.resize(std::size_t(ACol) + 1);
        K->Info.resize(std::size_t(ACol) + 1);
    }
    std::vector<StringView>& Col = K->Text[std::size_t(ACol)];
    if (Col.empty()) {
        Col.resize(std::size_t(K->Count));
        K->Info[std::size_t(ACol)].assign(std::size_t(K->Count), 0);
        for (int k = 0; k < K->Count; ++k) {
            String Own;
            const String& Text = SortCellText(ACol, K->Left + k, Own);
            if (&Text == &Own) {
                K->Owned.push_back(std::move(Own));
                Col[std::size_t(k)] = K->Owned.back();
            } else {
                Col[std::size_t(k)] = Text;
            }
        }
    }
    return Col[std::size_t(i)];
}

unsigned TGridDataViews::KeyInfo(int ACol, int ARow, StringView Text)
{
    TSortKeys* K = FKeys.get();
    const int i = ARow - (K ? K->Left : 0);
    if (!K || i < 0 || i >= K->Count || ACol < 0 || int(K->Info.size()) <= ACol || K->Info[std::size_t(ACol)].empty())
        return TextInfo(Text);
    std::uint8_t& Info = K->Info[std::size_t(ACol)][std::size_t(i)];
    if (!(Info & ikKnown))
        Info = std::uint8_t(TextInfo(Text));
    return Info;
}

int TGridDataViews::CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction)
{
    ++G.Compares;
    const TSortSettings& SS = *G.GetSortSettings();
    TSortStyle Style = SS.GetAutoFormat() ? ssAutomatic : SS.GetIgnoreCase() ? ssAlphaNoCase : SS.GetDefaultFormat();
    String Prefix, Suffix;
    G.DoGetFormat(StoredColOf(ACol), Style, Prefix, Suffix);

    String Buf1, Buf2;
    const StringView s1 = KeyText(ACol, ARow1, Buf1);
    const StringView s2 = KeyText(ACol, ARow2, Buf2);

    if (Style == ssAutomatic)
        Style = IsCheckBoxKind(G.GetCellType(StoredColOf(ACol), ShownRowOf(ARow1)))
            ? ssCheckBox
            : AutomaticStyle(KeyInfo(ACol, ARow1, s1), KeyInfo(ACol, ARow2, s2), SS.GetIgnoreCase());
    if (Style == ssAlphaNumeric || Style == ssAlphaNumericNoCase) {
        if ((KeyInfo(ACol, ARow1, s1) & ikNumber) && (KeyInfo(ACol, ARow2, s2) & ikNumber))
            Style = ssNumeric;
        else
            Style = Style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
    }

    int Res = 1;
    // The texts the blank rule looks at.
    StringView t1 = s1, t2 = s2;
    String p1, p2;
    switch (Style) {
    case ssAlphabetic:
    case ssAlphaCase:
        Res = OrdinalSign(s1, s2);
        break;
    case ssAlphaNoCase:
        Res = CompareText(s1, s2);
        Res = Res > 0 ? 1 : Res == 0 ? 0 : -1;
        break;
    case ssHTML:
        Res = OrdinalSign(G.GetStrippedCells(StoredColOf(ACol), ShownRowOf(ARow1)),
            G.GetStrippedCells(StoredColOf(ACol), ShownRowOf(ARow2)));
        break;
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase: {
        const int c = CompareStringLocale(s1, s2, Style == ssAnsiAlphaNoCase);
        Res = c > 0 ? 1 : c == 0 ? 0 : -1;
        break;
    }
    case ssNatural:
        Res = NaturalCompareText(String(s1), String(s2));
        break;
    case ssNumeric:
    case ssFinancial: {
        p1 = NumberText(s1, Prefix, Suffix, Style == ssFinancial);
        p2 = NumberText(s2, Prefix, Suffix, Style == ssFinancial);
        t1 = p1;
        t2 = p2;
        bool e1 = false, e2 = false;
        const double v1 = NumberValue(p1, e1);
        const double v2 = NumberValue(p2, e2);
        Res = e1 && e2 ? 0 : Sign(v1, v2);
        break;
    }
    case ssDate: {
        p1 = String(s1);
        p2 = String(s2);
        RemoveFirst(p1, Suffix);
        RemoveFirst(p1, Prefix);
        RemoveFirst(p2, Suffix);
        RemoveFirst(p2, Prefix);
        t1 = p1;
        t2 = p2;
        Res = Sign(DateValue(p1, false), DateValue(p2, false));
        break;
    }
    case ssDateTime:
        Res = Sign(DateValue(String(s1), false), DateValue(String(s2), false));
        break;
    case ssTime:
        Res = Sign(DateValue(String(s1), true), DateValue(String(s2), true));
        break;
    case ssShortDateEU:
    case ssShortDateUS:
        Res = Sign(ShortDateValue(String(s1), Style == ssShortDateEU), ShortDateValue(String(s2), Style == ssShortDateEU));
        break;
    case ssVarDate:
        Res = Sign(VarDateValue(String(s1)), VarDateValue(String(s2)));
        break;
    case ssImages:
        Res = Sign(G.CellImageIndex(StoredColOf(ACol), ShownRowOf(ARow1)),
            G.CellImageIndex(StoredColOf(ACol), ShownRowOf(ARow2)));
        break;
    case ssCheckBox: {
        const bool c1 = G.IsChecked(StoredColOf(ACol), ShownRowOf(ARow1)),
                   c2 = G.IsChecked(StoredColOf(ACol), ShownRowOf(ARow2));
        Res = c1 == c2 ? 0 : c1 ? 1 : -1;
        break;
    }
    case ssCustom:
        Res = 0;
        if (G.OnCustomCompare)
            G.InEditHandler([&] { G.OnCustomCompare(&G, String(s1), String(s2), Res); });
        break;
    case ssRaw:
        Res = 0;
        if (G.OnRawCompare)
            G.InEditHandler([&] { G.OnRawCompare(&G, ACol, ARow1, ARow2, Res); });
        break;
    default:
        break;
    }

    if (SS.GetIgnoreBlanks() && t1.empty() != t2.empty()) {
        const bool First = SS.GetBlankPos() == blFirst;
        Res = t1.empty() ? (First ? -1 : 1) : (First ? 1 : -1);
        if (Direction == sdDescending)
            Res = -Res;
    }
    return Res;
}

// ---- row comparison ----

int TGridDataViews::CompareRows(int ACol, int ARow1, int ARow2)
{
    const TSortSettings& SS = *G.GetSortSettings();
    const int Last = G.GetColCount() - 2;
    for (int c = ACol;; ++c) {
        const int Res = G.IsIgnoredColumn(StoredColOf(c)) ? 0 : CompareCells(c, ARow1, ARow2, SS.GetDirection());
        if (Res != 0 || !SS.GetFull() || c > Last)
            return Res;
    }
}

int TGridDataViews::CompareRowsIndexed(int AIdx, int ARow1, int ARow2)
{
    const TSortIndexList& Keys = G.GetSortIndexes();
    const bool Full = G.GetSortSettings()->GetFull();
    for (int k = AIdx; k < Keys.Count(); ++k) {
        const unsigned Key = unsigned(Keys.GetInteger(k));
        const int Col = int(Key & ~TSortIndexList::DescendingBit);
        const bool Descending = (Key & TSortIndexList::DescendingBit) != 0;
        const int Res = G.IsIgnoredColumn(StoredColOf(Col))
            ? 0
            : CompareCells(Col, ARow1, ARow2, Descending ? sdDescending : sdAscending);
        if (Res != 0 || !Full || k + 1 >= Keys.Count())
            return Descending ? -Res : Res;
    }
    return 0;
}

// ---- the range sort ----

namespace {

// The quicksort of a range of rows, played on A (one element per row, in
// the rows' order) with no row moving: Cmp(x, y) answers whether x sorts
// after y (Target), before (-Target) or with it (0). The pivot is a copy of
// the middle element (the scratch pivot row), or with LivePivot whatever
// stands in the middle place at each comparison. SwapEqual: two elements
// that compare equal are exchanged too (the indexed sort). The smaller part
// is sorted by recursion and the larger one by the loop, so the depth stays
// below log2 of the row count whatever the order; the comparisons and
// exchanges are those of sorting the left part first.
template<class T, class TCmp>
void PlayQuickSort(std::vector<T>& A, int Left, int Right, int Target, bool SwapEqual, bool LivePivot, TCmp& Cmp)
{
    while (Left < Right) {
        const int Mid = Left + (Right - Left) / 2;
        const T Copy = A[std::size_t(Mid)];
        const T& Pivot = LivePivot ? A[std::size_t(Mid)] : Copy;
        int i = Left, j = Right;
        do {
            while (Cmp(Pivot, A[std::size_t(i)]) == Target && i < Right)
                ++i;
            while (Cmp(A[std::size_t(j)], Pivot) == Target && j > Left)
                --j;
            if (i <= j) {
                if (i != j && (SwapEqual || Cmp(A[std::size_t(i)], A[std::size_t(j)]) != 0))
                    std::swap(A[std::size_t(i)], A[std::size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - Left < Right - i) {
            if (Left < j)
                PlayQuickSort(A, Left, j, Target, SwapEqual, LivePivot, Cmp);
            Left = i;
        } else {
            if (i < Right)
                PlayQuickSort(A, i, Right, Target, SwapEqual, LivePivot, Cmp);
            Right = j;
        }
    }
}

} // namespace

// Orders display rows Left .. Right by the quicksort above over the row
// indexes, asking Cmp(x, y) whether row x belongs after row y (the answer
// Target), then the rows move into that order through SortSwapRows, at
// most one swap per row, so the counters, the cross-reference list and the
// tracked focus row follow every move. No row moves while comparing, so a
// comparison sees each row at its own index and the middle row's content
// serves as the pivot without a copy.
template<class TCmp>
void TGridDataViews::SortRows(int Left, int Right, int Target, bool SwapEqual, TCmp&& Cmp)
{
    const int n = Right - Left + 1;
    if (n < 2)
        return;
    TDirectTextScope Direct(*this);
    TKeysScope Keys(*this, Left, n);
    std::vector<int> Order(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k)
        Order[std::size_t(k)] = Left + k;
    // A raw comparison of display texts is given the middle place's own
    // row, as it stands at each comparison, instead of a copy.
    const TSortSettings& SS = *G.GetSortSettings();
    const bool LivePivot = !SwapEqual && SS.GetSortOnVirtualCells() && G.OnGetDisplText && G.OnRawCompare;
    PlayQuickSort(Order, 0, n - 1, Target, SwapEqual, LivePivot, Cmp);
    ApplyOrder(Left, Order);
}

// Row Order[k] moves to Left + k, through at most one swap per row. The
// cell properties of the moved rows learn their rows in one pass at the
// end rather than at each swap.
void TGridDataViews::ApplyOrder(int Left, const std::vector<int>& Order)
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int n = int(Order.size());
    struct TOwnerRowsAtEnd {
        TDedOzovedUrad& G;
        int First, Last;
        TOwnerRowsAtEnd(TDedOzovedUrad& Grid, int F, int L) : G(Grid), First(F), Last(L) { ++G.FOwnerRowsDeferred; }
        ~TOwnerRowsAtEnd()
        {
            --G.FOwnerRowsDeferred;
            G.UpdateOwnerRows(First, Last);
            // The exchanges left the cell controls to be placed once the
            // rows stand where the sort puts them.
            if (G.FUpdateCount == 0 && G.FControlList->Count() > 0)
                G.CellControlsUpdate(false);
        }
    } OwnerRows { G, Left, Left + n };
    // Where each original row stands now, and which one stands at each place.
    std::vector<int> Pos(static_cast<std::size_t>(n), 0), At(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k)
        Pos[std::size_t(k)] = At[std::size_t(k)] = k;
    // The sort's own exchanges keep within the nodes it sorts in.
    const TValueGuard Held(G.FSortSwapsHeld, true);
    for (int k = 0; k < n; ++k) {
        const int Orig = Order[std::size_t(k)] - Left;
        const int Cur = Pos[std::size_t(Orig)];
        if (Cur == k)
            continue;
        G.SortSwapRows(ShownRowOf(Left + k), ShownRowOf(Left + Cur));
        const int Displaced = At[std::size_t(k)];
        At[std::size_t(Cur)] = Displaced;
        Pos[std::size_t(Displaced)] = Cur;
        At[std::size_t(k)] = Orig;
        Pos[std::size_t(Orig)] = k;
    }
}

TGridDataViews::TKeysScope::TKeysScope(TGridDataViews& Views, int Left, int Count) : V(Views)
{
    const TDedOzovedUrad& G = V.G;
    if (!G.OnGetFormat && !G.OnCustomCompare && !G.OnRawCompare
        && (V.FDirect || !G.GetSortSettings()->GetSortOnVirtualCells())) {
        V.FKeys = std::make_unique<TSortKeys>();
        V.FKeys->Left = Left;
        V.FKeys->Count = Count;
    }
}

namespace {

bool IsTextStyle(TSortStyle Style)
{
    return Style == ssAlphabetic || Style == ssAlphaCase || Style == ssAlphaNoCase || Style == ssAnsiAlphaCase
        || Style == ssAnsiAlphaNoCase;
}

int TextCompare(TSortStyle Style, StringView a, StringView b)
{
    int c = 0;
    switch (Style) {
    case ssAlphaNoCase: c = CompareText(a, b); break;
    case ssAnsiAlphaCase: c = CompareStringLocale(a, b, false); break;
    case ssAnsiAlphaNoCase: c = CompareStringLocale(a, b, true); break;
    default: c = CompareStr(a, b); break;
    }
    return c > 0 ? 1 : c == 0 ? 0 : -1;
}

} // namespace

namespace {

// One cell of a sort key as the keyed sort reads it: its text, its number
// and what the automatic style asks of it, each worked out once per row.
// The first key's cells travel with their rows through the quicksort.
struct TKeyCell {
    StringView Key;
    // The four code units (collated: the eight key bytes) after the part
    // every key of the column begins with, the first one highest and
    // missing ones 0: the order of the packed numbers is the order of the
    // keys as far as they reach.
    std::uint64_t Head;
    // The number of the text (Error: it holds none), once asked.
    mutable double Value;
    // The collated styles: where the text's collation key lies in the
    // column's keys.
    std::uint32_t CollAt;
    std::uint32_t CollSize;
    // TextInfo of the key, once asked (0: not yet).
    mutable unsigned Info;
    int Row;
    mutable bool Converted;
    mutable bool Error;
    // Whether the cell holds a check box (0 not yet asked, 1 no, 2 yes): no
    // row moves and no handler runs while the keys are kept.
    mutable std::uint8_t CheckBox;
};

} // namespace

// The keys of one column for the rows a sort orders, in row order.
struct TGridDataViews::TKeyColumn {
    TSortKeySpec Spec;
    bool Ignored { false };
    bool Prepared { false };
    // Collation keys were made (the collated styles, when the collator works).
    bool Collated { false };
    // The style every comparison of the column's keys takes: the sort's,
    // or under the automatic style the plain text one when no key holds a
    // number, a date, a time or a check box.
    TSortStyle Style { ssAlphabetic };
    std::size_t Common { 0 };
    String Arena;
    std::string CollArena;
    std::vector<TKeyCell> Cells;
    // Where each key ends in Arena while the copies grow.
    std::vector<std::size_t> Ends;

    // The memory the keys took, counted for keeping it for the next sort.
    std::size_t Footprint() const
    {
        return Arena.capacity() * sizeof(String::value_type) + CollArena.capacity() + Cells.capacity() * sizeof(TKeyCell)
            + Ends.capacity() * sizeof(std::size_t);
    }

    std::string_view Coll(const TKeyCell& e) const { return std::string_view(CollArena).substr(e.CollAt, e.CollSize); }
};

namespace {

// The length of the part every key begins with, and each key's packed head
// after it: as many code units as fill 64 bits, the first one highest.
template<class TKeyOf>
std::size_t PackHeads(std::vector<TKeyCell>& Cells, TKeyOf KeyOf)
{
    const auto First = KeyOf(Cells[0]);
    std::size_t Common = First.size();
    for (std::size_t k = 1; k < Cells.size() && Common > 0; ++k) {
        const auto Key = KeyOf(Cells[k]);
        Common = std::size_t(
            std::mismatch(First.begin(), First.begin() + std::min(Common, Key.size()), Key.begin()).first - First.begin());
    }
    using TUnit = std::make_unsigned_t<typename std::remove_cvref_t<decltype(First)>::value_type>;
    constexpr std::size_t Units = sizeof(std::uint64_t) / sizeof(TUnit);
    for (TKeyCell& e : Cells) {
        const auto Key = KeyOf(e);
        for (std::size_t i = 0; i < Units; ++i)
            e.Head = e.Head << (8 * sizeof(TUnit)) | (Common + i < Key.size() ? std::uint64_t(TUnit(Key[Common + i])) : 0);
    }
    return Common;
}

} // namespace

// Reads the keys of K's column for rows Left .. Left + n - 1: copied
// together in row order in one walk over the store, so the sort reads
// memory that lies close together instead of texts spread over the store.
void TGridDataViews::PrepareKeyColumn(TKeyColumn& K, int Left, int n, TSortStyle Style)
{
    const int ACol = K.Spec.Col;
    const bool Collate = Style == ssAnsiAlphaCase || Style == ssAnsiAlphaNoCase;
    K.Prepared = true;
    K.Style = Style;
    K.Arena.clear();
    K.CollArena.clear();
    K.Cells.resize(std::size_t(n));
    K.Ends.resize(std::size_t(n));
    std::vector<std::size_t>& Ends = K.Ends;
    String Scratch;
    K.Collated = Collate;
    const int Right = Left + n - 1;
    for (int k = 0; k < n; ++k) {
        // Room for all keys by the length of the first ones, so the copy
        // rarely moves.
        if (constexpr int Sample = 256; k == Sample) {
            K.Arena.reserve(K.Arena.size() / Sample * std::size_t(n) * 9 / 8 + 64);
            if (K.Collated)
                K.CollArena.reserve(K.CollArena.size() / Sample * std::size_t(n) * 9 / 8 + 64);
        }
        FetchCellAhead(ACol, Left + k, Right + 1);
        const String& Text = SortCellText(ACol, Left + k, Scratch);
        K.Arena.append(Text);
        Ends[std::size_t(k)] = K.Arena.size();
        TKeyCell& e = K.Cells[std::size_t(k)];
        e = TKeyCell {};
        e.Row = Left + k;
        if (K.Collated) {
            e.CollAt = std::uint32_t(K.CollArena.size());
            e.CollSize = std::uint32_t(AppendCollationKey(Text, Style == ssAnsiAlphaNoCase, K.CollArena));
            K.Collated = e.CollSize > 0 && K.CollArena.size() < UINT32_MAX;
        }
        // Asked here, in row order, rather than in the sort's order all
        // over the store.
        if (Style == ssAutomatic)
            e.CheckBox = IsCheckBoxKind(G.GetCellType(StoredColOf(ACol), ShownRowOf(Left + k))) ? 2 : 1;
    }
    // The views into the copies are made once they have stopped growing.
    for (std::size_t k = 0, At = 0; k < K.Cells.size(); At = Ends[k++])
        K.Cells[k].Key = StringView(K.Arena).substr(At, Ends[k] - At);
    // Keys of one column often begin alike (e-mail addresses, links, phone
    // numbers): a comparison starts after the common part and mostly ends
    // at the packed heads, without reading the keys.
    if (K.Collated) {
        K.Common = PackHeads(K.Cells, [&K](const TKeyCell& e) { return K.Coll(e); });
        return;
    }
    K.Common = PackHeads(K.Cells, [](const TKeyCell& e) { return e.Key; });
    if (Style != ssAutomatic)
        return;
    // The automatic style takes a number, date or time comparison only
    // when the first of the two keys is such a one (and the second holds
    // its separator), so a column without any compares as text throughout:
    // decided here once instead of at every comparison.
    // Only the kinds are asked here, not where the separators lie: a
    // comparison asks that of its pair when the column is not all text.
    bool Text = true;
    for (const TKeyCell& e : K.Cells)
        if (e.CheckBox == 2 || (TextKinds(e.Key) & (ikNumber | ikDateLike | ikTimeLike))) {
            Text = false;
            break;
        }
    if (Text)
        K.Style = G.GetSortSettings()->GetIgnoreCase() ? ssAlphaNoCase : ssAlphabetic;
}

// The usual case of columns with no handler that decides the style: the
// first key's texts travel with the row indexes through the quicksort, so
// each comparison reads two entries instead of two rows, a number is
// converted once per row instead of once per comparison and a collated
// text gets its collation key once. A tie goes on to Keys[1], Keys[2], ...
// (their keys read when a tie first needs them). Each comparison is
// CompareCells' own, counted the same, its result negated for a
// descending key.
bool TGridDataViews::SortColumnKeys(int Left, int Right, int Target, bool Indexed, const std::vector<TSortKeySpec>& Keys)
{
    const TSortSettings& SS = *G.GetSortSettings();
    const TSortStyle Style = SS.GetAutoFormat() ? ssAutomatic : SS.GetIgnoreCase() ? ssAlphaNoCase : SS.GetDefaultFormat();
    const int n = Right - Left + 1;
    if (n < 2 || Keys.empty() || typeid(G) != typeid(TDedOzovedUrad)
        || (Style != ssAutomatic && Style != ssNumeric && !IsTextStyle(Style))
        || G.IsIgnoredColumn(StoredColOf(Keys[0].Col)))
        return false;
    TDirectTextScope Direct(*this);
    TKeysScope KeysScope(*this, Left, n);
    if (!FKeys)
        return false;
    std::vector<TKeyColumn> Cols(Keys.size());
    // The first key's memory from the last sort: at listing scale it lies
    // above the allocator's large-block threshold, and memory handed back
    // there is faulted in anew at the next sort.
    if (FSpareKeys) {
        Cols[0] = std::move(*FSpareKeys);
        FSpareKeys.reset();
    }
    struct TKeepKeys {
        TGridDataViews& V;
        TKeyColumn& K;
        ~TKeepKeys()
        {
            constexpr std::size_t Cap = std::size_t(64) << 20;
            if (K.Footprint() <= Cap)
                V.FSpareKeys = std::make_shared<TKeyColumn>(std::move(K));
            if (V.FSortEntries.capacity() * sizeof(TSortEntry) > Cap)
                std::vector<TSortEntry>().swap(V.FSortEntries);
        }
    } Keep { *this, Cols[0] };
    // A row meets itself (the pivot's copy) once per pass: every further
    // key compares equal then, so those comparisons are counted without
    // reading the keys.
    int SameRowCompares = 0;
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        Cols[k].Spec = Keys[k];
        Cols[k].Ignored = k > 0 && G.IsIgnoredColumn(StoredColOf(Keys[k].Col));
        SameRowCompares += k > 0 && !Cols[k].Ignored ? 1 : 0;
    }
    PrepareKeyColumn(Cols[0], Left, n, Style);
    // The quicksort moves an entry of the row and its packed head; the rest
    // of the key is looked up by the row when the heads do not decide.
    std::vector<TSortEntry>& Entries = FSortEntries;
    Entries.resize(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const TKeyCell& e = Cols[0].Cells[std::size_t(k)];
        Entries[std::size_t(k)] = { e.Head, e.Key.data(), std::uint32_t(e.Key.size()), Left + k };
    }

    const bool Blanks = SS.GetIgnoreBlanks();
    const bool BlankFirst = SS.GetBlankPos() == blFirst;
    const bool IgnoreCase = SS.GetIgnoreCase();
    const String NoAffix;
    auto Number = [&](const TKeyCell& e) {
        if (!e.Converted) {
            e.Value = NumberValue(NumberText(e.Key, NoAffix, NoAffix, false), e.Error);
            e.Converted = true;
        }
    };
    auto InfoOf = [](const TKeyCell& e) {
        if (!e.Info)
            e.Info = TextInfo(e.Key);
        return e.Info;
    };
    // CompareCells of the key's column for the rows of cells x and y.
    auto CompareKey = [&](const TKeyColumn& K, const TKeyCell& x, const TKeyCell& y) {
        const int ACol = K.Spec.Col;
        TSortStyle S = K.Style;
        if (S == ssAutomatic) {
            if (!x.CheckBox)
                x.CheckBox = IsCheckBoxKind(G.GetCellType(StoredColOf(ACol), ShownRowOf(x.Row))) ? 2 : 1;
            if (x.CheckBox == 2)
                S = ssCheckBox;
            else
                S = AutomaticStyle(InfoOf(x), InfoOf(y), IgnoreCase);
        }
        int Res = 0;
        StringView t1 = x.Key, t2 = y.Key;
        String p1, p2;
        if (S == ssAlphabetic || S == ssAlphaCase) {
            ++G.Compares;
            if (x.Head != y.Head)
                Res = x.Head < y.Head ? -1 : 1;
            else
                Res = OrdinalSign(x.Key.substr(K.Common), y.Key.substr(K.Common));
        } else if (S == ssNumeric) {
            ++G.Compares;
            Number(x);
            Number(y);
            Res = x.Error && y.Error ? 0 : Sign(x.Value, y.Value);
            // The blank rule looks at the texts as converted.
            if (Blanks) {
                p1 = NumberText(t1, NoAffix, NoAffix, false);
                p2 = NumberText(t2, NoAffix, NoAffix, false);
                t1 = p1;
                t2 = p2;
            }
        } else if (K.Collated) {
            ++G.Compares;
            if (x.Head != y.Head) {
                Res = x.Head < y.Head ? -1 : 1;
            } else {
                int c = K.Coll(x).substr(K.Common).compare(K.Coll(y).substr(K.Common));
                // Distinct texts never compare equal when case matters.
                if (c == 0 && S == ssAnsiAlphaCase && x.Key != y.Key)
                    c = x.Key.compare(y.Key);
                Res = c > 0 ? 1 : c == 0 ? 0 : -1;
            }
        } else if (IsTextStyle(S)) {
            ++G.Compares;
            Res = TextCompare(S, x.Key, y.Key);
        } else {
            Res = CompareCells(ACol, x.Row, y.Row, K.Spec.BlankDir);
            t1 = t2 = StringView();
        }
        if (Blanks && t1.empty() != t2.empty()) {
            Res = t1.empty() ? (BlankFirst ? -1 : 1) : (BlankFirst ? 1 : -1);
            if (K.Spec.BlankDir == sdDescending)
                Res = -Res;
        }
        return K.Spec.Descending ? -Res : Res;
    };
    // Two heads that differ decide a plain text comparison (ordinal or by
    // collation key) of the first key on their own.
    const TKeyColumn& First = Cols[0];
    const bool Ordinal = !Blanks && (First.Style == ssAlphabetic || First.Style == ssAlphaCase);
    const bool HeadsDecide = Ordinal || (!Blanks && First.Collated);
    // Cmp(x, y) for x and y in that order.
    auto Cmp = [&](const TSortEntry& ex, const TSortEntry& ey) {
        int Res = 0;
        if (HeadsDecide && ex.Head != ey.Head) {
            ++G.Compares;
            Res = (ex.Head < ey.Head) == First.Spec.Descending ? 1 : -1;
        } else if (Ordinal) {
            ++G.Compares;
            Res = OrdinalSign(ex.Key().substr(First.Common), ey.Key().substr(First.Common));
            Res = First.Spec.Descending ? -Res : Res;
        } else {
            Res = CompareKey(First, First.Cells[std::size_t(ex.Row - Left)], First.Cells[std::size_t(ey.Row - Left)]);
        }
        if (Res != 0 || Cols.size() == 1)
            return Res;
        if (ex.Row == ey.Row) {
            G.Compares += SameRowCompares;
            return 0;
        }
        for (std::size_t k = 1; k < Cols.size(); ++k) {
            TKeyColumn& K = Cols[k];
            if (K.Ignored)
                continue;
            if (!K.Prepared)
                PrepareKeyColumn(K, Left, n, Style);
            Res = CompareKey(K, K.Cells[std::size_t(ex.Row - Left)], K.Cells[std::size_t(ey.Row - Left)]);
            if (Res != 0)
                return Res;
        }
        return 0;
    };
    PlayQuickSort(Entries, 0, n - 1, Target, Indexed, false, Cmp);
    std::vector<int> Order(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k)
        Order[std::size_t(k)] = Entries[std::size_t(k)].Row;
    ApplyOrder(Left, Order);
    return true;
}

void TGridDataViews::SortRowRange(int ACol, int Left, int Right)
{
    const TSortDirection Direction = G.GetSortSettings()->GetDirection();
    FSortDir = Direction == sdAscending ? 1 : -1;
    // With Full, the columns after the sort column break ties in turn.
    const bool Full = G.GetSortSettings()->GetFull() && ACol <= G.GetColCount() - 2;
    std::vector<TSortKeySpec> Keys { { ACol, false, Direction } };
    for (int c = ACol + 1; Full && c < G.GetColCount(); ++c)
        Keys.push_back({ c, false, Direction });
    if (!SortColumnKeys(Left, Right, FSortDir, false, Keys))
        SortRows(Left, Right, FSortDir, false, [&](int a, int b) { return CompareRows(ACol, a, b); });
}

void TGridDataViews::SortRowRangeIndexed(int Left, int Right)
{
    FSortDir = G.GetSortSettings()->GetDirection() == sdAscending ? 1 : -1;
    const TSortIndexList& SortKeys = G.GetSortIndexes();
    // With Full, the later sort keys break ties in turn.
    const bool Full = G.GetSortSettings()->GetFull();
    std::vector<TSortKeySpec> Keys;
    for (int k = 0; k < SortKeys.Count() && (k == 0 || Full); ++k) {
        const unsigned Key = unsigned(SortKeys.GetInteger(k));
        const bool Descending = (Key & TSortIndexList::DescendingBit) != 0;
        Keys.push_back({ int(Key & ~TSortIndexList::DescendingBit), Descending, Descending ? sdDescending : sdAscending });
    }
    if (!SortColumnKeys(Left, Right, 1, true, Keys))
        SortRows(Left, Right, 1, true, [&](int a, int b) { return CompareRowsIndexed(0, a, b); });
}

// ---- frames ----

void TGridDataViews::ForceFocusCol(TDedOzovedUrad& Grid, int Col, bool MoveAnchor)
{
    const TValueGuard Force(Grid.FForceSel, true);
    Grid.MoveColRow(Col, Grid.GetRow(), MoveAnchor, false);
}

void TGridDataViews::ForceFocusRow(TDedOzovedUrad& Grid, int Row)
{
    const TValueGuard Force(Grid.FForceSel, true);
    Grid.TBaseGrid::SetRow(Row);
}

void TGridDataViews::InitSortXRef()
{
    std::vector<int> Identity(std::size_t(std::max(0, G.GetRowCount())));
    for (std::size_t i = 0; i < Identity.size(); ++i)
        Identity[i] = int(i);
    G.FSortRowXRef->SetValues(std::move(Identity));
    G.FSortXRefTags.clear();
    for (int r = 0; r < G.GetRowCount(); ++r)
        G.FSortXRefTags.push_back(G.UndoRowTag(G.RealRowIndex(ShownRowOf(r))));
    G.FSortXRefKind = -1;
}

// A sort of one column alone moves that column's cells and leaves the rest
// of their rows: a merged area with a cell of that column among the normal
// rows in view comes apart before the sort (every cell keeping its own
// text), so its cells sort by their own texts and no area is left with
// some of its cells moved away, whichever cells the sort exchanges.
void TGridDataViews::SplitSingleColumnAreas()
{
    TSortSettings& SS = *G.GetSortSettings();
    if (!SS.GetSingleColumn() || !G.HasMergedAreas())
        return;
    const int Column = G.SingleSortColumn();
    if (Column < 0 || Column >= G.GetAllColCount())
        return;
    std::vector<TStoredRowCell> Cells;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        Cells.push_back({ StoredColOf(Column), G.RealRowIndex(ShownRowOf(r)) });
    G.SplitAreasAt(Cells);
}

namespace {

// What a sort changes around the rows it moves, and puts back however the
// sort ends: three scratch rows, the hidden columns shown, column 0's texts,
// scroll position, floating footer, footer rows, the clear-text flag and
// the update block.
class TSortFrame {
public:
    enum TKind { skFull, skIndexed, skGroup, skRange };

    TSortFrame(TDedOzovedUrad& Grid, TKind Kind) : G(Grid), FKind(Kind)
    {
        if (Kind != skRange) {
            if (G.GetSortSettings()->GetNormalCellsOnly() && G.GetFixedCols() > 0) {
                FSaveCol0 = true;
                for (int r = 0; r < G.GetRowCount(); ++r)
                    FCol0.push_back(G.GetGridCell(StoredColOf(0), ShownRowOf(r)));
            }
            FOldTop = G.GetTopRow();
            FOldLeft = G.GetLeftCol();
            FClearTextOnly = G.GetClearTextOnly();
            G.SetClearTextOnly(false);
            G.BeginUpdate();
            FUpdating = true;
            FFooters = G.GetFixedFooters();
        }
        // The floating footer keeps the grid's last row for itself while it
        // shows: the scratch rows would take its row (or its spare row)
        // along and empty it. It is hidden while they are there, for every
        // kind of sort.
        FFooterVisible = G.GetFloatingFooter()->GetVisible();
        if (FFooterVisible) {
            const TValueGuard Inner(G.FInnerColumns, true);
            G.GetFloatingFooter()->SetVisible(false);
        }
        FMaxRowCount = G.GetMaxRowCount();
        const bool Stale = G.GetRowCount() < G.GetMaxRowCount() - G.NumHiddenRows();
        G.SetRowCount(G.GetRowCount() + 3);
        FRowsAdded = true;
        if (Stale)
            EmptyScratchRows();
        FLastColWidth = G.GetColWidths(G.GetColCount() - 1);
        FLastCol = G.GetColCount() - 1;
        for (int c = 0; c < G.GetAllColCount(); ++c)
            if (G.IsHiddenColumn(StoredColOf(c)))
                FHiddenCols.push_back(c);
        if (!FHiddenCols.empty()) {
            // The focus names its column by index: showing the hidden
            // columns would put another stored column under it, and the
            // sort's moves of the focus row would then meet that column's
            // merged areas (a covered cell hands the focus to its area's
            // base, on another row). It keeps its own column meanwhile.
            FFocusShown = G.GetCol();
            std::optional<TRealCol> Own;
            if (FFocusShown >= 0 && FFocusShown < G.GetColCount())
                Own = G.RealColIndex(ShownColOf(FFocusShown));
            // A range's other corner keeps its own column too: left at its
            // index it would name another column, and the focus passing
            // onto that index would take the range for the focus cell alone.
            const std::optional<TGridCoord> Other = OtherCorner();
            std::optional<TRealCol> OtherOwn;
            if (Other && Other->X < G.GetColCount())
                OtherOwn = G.RealColIndex(ShownColOf(Other->X));
            {
                const TValueGuard Inner(G.FInnerColumns, true);
                G.UnHideColumnsAll();
            }
            if (Own)
                MoveFocusCol(G.RealToDisplayCol(*Own).Value);
            if (OtherOwn)
                PutOtherCorner(G.RealToDisplayCol(*OtherOwn).Value, Other->Y);
        }
    }

    // The focus to another column, with no checks and no events, as the
    // sort's other focus moves: a selection of the focus cell alone goes
    // along, a range keeps its other corner.
    void MoveFocusCol(int Col)
    {
        if (Col < 0 || Col >= G.GetColCount() || Col == G.GetCol())
            return;
        const TGridRect Sel = GridRectOf(G.ShownSelection());
        const bool Alone = Sel.Top == G.GetRow() && Sel.Bottom == G.GetRow()
            && (G.GetOptions().Contains(goRowSelect) || (Sel.Left == G.GetCol() && Sel.Right == G.GetCol()));
        TGridDataViews::ForceFocusCol(G, Col, Alone);
    }

    // The corner of a range selection the focus is not on (goRowSelect
    // ranges span every column, so their columns need no keeping); none for
    // the focus cell alone.
    std::optional<TGridCoord> OtherCorner() const
    {
        if (G.GetOptions().Contains(goRowSelect))
            return std::nullopt;
        const TGridRect Sel = GridRectOf(G.ShownSelection());
        const TGridCoord Corner { Sel.Left == G.GetCol() ? Sel.Right : Sel.Left,
            Sel.Top == G.GetRow() ? Sel.Bottom : Sel.Top };
        if (Corner.X == G.GetCol() && Corner.Y == G.GetRow())
            return std::nullopt;
        return Corner;
    }

    // The range's other corner to (Col, Row), the focus staying.
    void PutOtherCorner(int Col, int Row)
    {
        if (Col >= 0 && Col < G.GetColCount())
            G.SetSelection(TGridRect { Col, Row, G.GetCol(), G.GetRow() });
    }

    // Before the columns hide again: the focus goes to the index its
    // column will have among the columns in view (its place before the sort
    // when that column hides), so hiding moves no other column under it;
    // a range's other corner goes to its column's index likewise.
    void FocusColumnBeforeHiding()
    {
        if (FFocusShown < 0)
            return;
        auto InView = [this](int c) {
            return c - int(std::count_if(FHiddenCols.begin(), FHiddenCols.end(), [c](int h) { return h < c; }));
        };
        auto Hidden = [this](int c) { return std::find(FHiddenCols.begin(), FHiddenCols.end(), c) != FHiddenCols.end(); };
        const int Now = G.GetCol();
        int Col = FFocusShown;
        if (Now >= 0 && Now < G.GetColCount() && !Hidden(Now))
            Col = InView(Now);
        const std::optional<TGridCoord> Other = OtherCorner();
        MoveFocusCol(Col);
        if (Other && Other->X < G.GetColCount() && !Hidden(Other->X))
            PutOtherCorner(InView(Other->X), Other->Y);
    }

    // The scratch rows hold copies of object slots: emptied, never freed.
    void EmptyScratchRows()
    {
        for (int r = G.GetRowCount() - 3; r < G.GetRowCount(); ++r)
            if (r >= 0)
                G.ClearRowCells(ShownRowOf(r));
    }

    // Runs once, on either road; Normal is false when the sort raised.
    void Restore(bool Normal)
    {
        if (FRestored)
            return;
        FRestored = true;
        if (FRowsAdded)
            EmptyScratchRows();
        if (!FHiddenCols.empty())
            FocusColumnBeforeHiding();
        {
            const TValueGuard Inner(G.FInnerColumns, true);
            for (auto It = FHiddenCols.rbegin(); It != FHiddenCols.rend(); ++It)
                G.HideColumn(StoredColOf(*It));
        }
        if (!FHiddenCols.empty() && FLastCol >= 0 && FLastCol < G.GetColCount())
            G.SetColWidths(FLastCol, FLastColWidth);
        if (FRowsAdded)
            G.SetRowCount(G.GetRowCount() - 3);
        TGridDataViews::SetMaxRowCount(G, FMaxRowCount);
        if (FFooterVisible) {
            const TValueGuard Inner(G.FInnerColumns, true);
            G.GetFloatingFooter()->SetVisible(true);
        }
        if (FKind == skRange)
            return;
        if (FFireRowChanged && G.OnRowChanged)
            G.InEditHandler([&] { G.OnRowChanged(&G, FOldRow, G.GetRow()); });
        if (FSaveCol0)
            for (int r = 0; r < int(FCol0.size()) && r < G.GetRowCount(); ++r)
                G.SetGridCell(StoredColOf(0), ShownRowOf(r), FCol0[std::size_t(r)]);
        if (G.GetNavigation()->GetKeepScrollOnSort())
            G.SetTopRow(FOldTop);
        if (FKind == skFull && G.GetNavigation()->GetKeepHorizScroll() && FOldLeft < G.GetColCount())
            G.SetLeftCol(FOldLeft);
        if (G.GetFixedFooters() != FFooters) {
            const TValueGuard Inner(G.FInnerColumns, true);
            G.SetFixedFooters(FFooters);
        }
        G.SetClearTextOnly(FClearTextOnly);
        if (FUpdating) {
            FUpdating = false;
            G.EndUpdate();
        }
        if (Normal && FKind != skGroup) {
            G.UpdateFooter();
            if (G.GetSearchFooter()->GetVisible())
                G.LayoutSearchPanel();
        }
        (void)Normal;
    }

    ~TSortFrame()
    {
        try {
            Restore(false);
        } catch (...) {
            // The sort's own error is the one the caller hears about.
        }
    }

    TDedOzovedUrad& G;
    TKind FKind;
    bool FSaveCol0 { false };
    std::vector<String> FCol0;
    int FOldTop { 0 };
    int FOldLeft { 0 };
    int FOldRow { 0 };
    bool FClearTextOnly { false };
    bool FUpdating { false };
    bool FFooterVisible { false };
    int FFooters { 0 };
    int FMaxRowCount { 0 };
    bool FRowsAdded { false };
    int FLastColWidth { 0 };
    int FLastCol { -1 };
    std::vector<int> FHiddenCols;
    int FFocusShown { -1 };
    bool FFireRowChanged { false };
    bool FRestored { false };
};

// Moves the focus row with no change events. Parked, the focus only waits
// on the last row while the rows move: a merged area there does not take
// it to its base (another row, or another column, to come back from).
void MoveFocusQuietly(TDedOzovedUrad& G, int Row, bool Park = false)
{
    if (Row < 0 || Row >= G.GetRowCount() || Row == G.GetRow())
        return;
    TRowChangingEvent Saved = std::move(G.OnRowChanging);
    G.OnRowChanging = nullptr;
    struct TPutBack {
        TDedOzovedUrad& G;
        TRowChangingEvent& Saved;
        ~TPutBack() { G.OnRowChanging = std::move(Saved); }
    } PutBack { G, Saved };
    if (Park)
        TGridDataViews::ForceFocusRow(G, Row);
    else
        G.TBaseGrid::SetRow(Row);
}

// Once the sort is done and the columns are back, the focus stands in its
// own column on the row the sort left it on; a merged area covering that
// cell now hands it on to the area's base.
void KeepFocusColumn(TDedOzovedUrad& G, TRealCol Stored)
{
    if (G.IsHiddenColumn(Stored) || G.GetRow() < 0 || G.GetRow() >= G.GetRowCount())
        return;
    const int Col = G.RealToDisplayCol(Stored).Value;
    if (Col < 0 || Col >= G.GetColCount())
        return;
    if (Col != G.GetCol() || G.IsMergedNonBaseCell(Stored, ShownRowOf(G.GetRow())))
        G.MoveColRow(Col, G.GetRow(), true, false);
}

} // namespace

void TGridDataViews::EndEditReadBySort(bool Indexed)
{
    if (!G.AnyEditOpen())
        return;
    const TSortSettings& SS = *G.GetSortSettings();
    const int Last = G.GetAllColCount() - 1;
    if (!Indexed) {
        if (SS.GetColumn() >= 0)
            G.EndEditReadIn(StoredColOf(SS.GetColumn()), StoredColOf(SS.GetFull() ? Last : SS.GetColumn()));
        return;
    }
    const TSortIndexList& Keys = G.GetSortIndexes();
    for (int k = 0; k < Keys.Count() && (k == 0 || SS.GetFull()); ++k) {
        const int Col = int(unsigned(Keys.GetInteger(k)) & ~TSortIndexList::DescendingBit);
        G.EndEditReadIn(StoredColOf(Col), StoredColOf(Col));
    }
}

void TGridDataViews::FullSort(bool Indexed)
{
    EndEditReadBySort(Indexed);
    TDedOzovedUrad::TLinesChange Change(G);
    // A grid with nodes sorts the rows of each node, as a header click
    // does: a sort of every row would take rows out of their nodes' spans
    // and header rows among the data.
    if (G.HasNodes()) {
        GroupSort(Indexed);
        return;
    }
    TSortSettings& SS = *G.GetSortSettings();
    if (!Indexed && SS.GetColumn() < 0)
        return;
    const TValueGuard Alone(G.SortColumnAlone, Indexed ? G.FirstSortKeyColumn() : -1);
    G.KeepSortXRef(G.SortSwapKind());
    if (Indexed) {
        if (G.GetSortIndexes().Count() == 0)
            throw ERirEvozError(u"No indexes specified for indexed sort");
    } else {
        G.GetSortIndexes().Clear();
    }

    TSortFrame Frame(G, Indexed ? TSortFrame::skIndexed : TSortFrame::skFull);
    SplitSingleColumnAreas();
    const bool MoveRow = G.GetNavigation()->GetMoveRowOnSort();
    TMouseActions& Mouse = *G.GetMouseActions();
    const int OldRow = G.GetRow();
    // Every column is in view while the frame stands.
    const TRealCol OldCol = G.RealColIndex(ShownColOf(G.GetCol()));
    Frame.FOldRow = OldRow;
    Frame.FFireRowChanged = !Indexed && !MoveRow;
    const int OwnLast = G.GetRowCount() - 4;

    G.SortRow = OldRow;
    bool RowFlag = false;
    const bool Disjunct = Mouse.GetDisjunctRowSelect();
    if (Indexed) {
        if (Disjunct && OldRow >= 0 && OldRow < G.GetRowCount())
            RowFlag = G.GetRowSelect(G.SelRowOf(ShownRowOf(OldRow)));
        const TDisjunctRowSelectOff Off(Mouse);
        if (MoveRow)
            MoveFocusQuietly(G, OwnLast, true);
    } else if (MoveRow && !Disjunct) {
        MoveFocusQuietly(G, OwnLast, true);
    }

    const int Last = G.GetRowCount() - Frame.FFooters - 4;
    if (Indexed)
        SortRowRangeIndexed(G.GetFixedRows(), Last);
    else
        SortRowRange(SS.GetColumn(), G.GetFixedRows(), Last);
    Frame.EmptyScratchRows();

    if (MoveRow) {
        MoveFocusQuietly(G, G.SortRow);
        if (!Indexed && G.GetRow() != OldRow && G.OnRowChanging) {
            bool Allow = true;
            G.InEditHandler([&] { G.OnRowChanging(&G, OldRow, G.GetRow(), Allow); });
        }
        if (Indexed && Disjunct && G.SortRow >= 0 && G.SortRow < G.GetRowCount())
            G.SetRowSelect(G.SelRowOf(ShownRowOf(G.SortRow)), RowFlag);
    } else if (OldRow >= G.GetFixedRows() && OldRow <= Last && !Disjunct) {
        MoveFocusQuietly(G, OldRow);
    }
    Frame.Restore(true);
    KeepFocusColumn(G, OldCol);
}

void TGridDataViews::QSort() { FullSort(false); }
void TGridDataViews::QSortIndexed() { FullSort(true); }

void TGridDataViews::GroupSort(bool Indexed)
{
    EndEditReadBySort(Indexed);
    TDedOzovedUrad::TLinesChange Change(G);
    TSortSettings& SS = *G.GetSortSettings();
    if (!Indexed && SS.GetColumn() < 0)
        return;
    if (Indexed && G.GetSortIndexes().Count() == 0)
        return;
    const TValueGuard Alone(G.SortColumnAlone, Indexed ? G.FirstSortKeyColumn() : -1);
    G.KeepSortXRef(G.SortSwapKind());
    TSortFrame Frame(G, TSortFrame::skGroup);
    SplitSingleColumnAreas();
    const bool MoveRow = G.GetNavigation()->GetMoveRowOnSort();
    const int OldRow = G.GetRow();
    // Every column is in view while the frame stands.
    const TRealCol OldCol = G.RealColIndex(ShownColOf(G.GetCol()));
    G.SortRow = OldRow;
    if (MoveRow && !G.GetMouseActions()->GetDisjunctRowSelect())
        MoveFocusQuietly(G, G.GetRowCount() - 4, true);

    const int End = G.GetRowCount() - Frame.FFooters - 3;
    int Deepest = 0;
    for (int r = G.GetFixedRows(); r < End; ++r)
        if (IsNode(r))
            Deepest = std::max(Deepest, GetNodeLevel(r));
    for (int r = G.GetFixedRows(); r < End; ++r) {
        if (!IsNode(r) || GetNodeLevel(r) != Deepest || GetNodeState(r))
            continue;
        const int Span = GetNodeSpan(r);
        if (Span <= 2)
            continue;
        // The span counts stored rows, those out of view too: the node's
        // rows are the rows in view down to the span's last stored row.
        const TRealRow LastStored = G.RealRowIndex(ShownRowOf(r)) + (Span - 1);
        int Last = r;
        while (Last + 1 < End && G.RealRowIndex(ShownRowOf(Last + 1)) <= LastStored)
            ++Last;
        if (Last <= r + 1)
            continue;
        if (Indexed)
            SortRowRangeIndexed(r + 1, Last);
        else
            SortRowRange(SS.GetColumn(), r + 1, Last);
    }
    Frame.EmptyScratchRows();

    if (MoveRow) {
        MoveFocusQuietly(G, G.SortRow);
        if (G.GetRow() != OldRow && G.OnRowChanging) {
            bool Allow = true;
            G.InEditHandler([&] { G.OnRowChanging(&G, OldRow, G.GetRow(), Allow); });
        }
    } else {
        MoveFocusQuietly(G, OldRow);
    }
    Frame.Restore(true);
    KeepFocusColumn(G, OldCol);
}

// ---- the way back ----

void TGridDataViews::UnSortRange(std::vector<int>& Work, int Left, int Right)
{
    TDedOzovedUrad::TLinesChange Change(G);
    // The sort's own exchanges keep within the nodes it sorts in.
    const TValueGuard Held(G.FSortSwapsHeld, true);
    while (Left < Right) {
        const int Pivot = Work[std::size_t(Left + (Right - Left) / 2)];
        int i = Left, j = Right;
        do {
            while (Work[std::size_t(i)] < Pivot && i < Right)
                ++i;
            while (Work[std::size_t(j)] > Pivot && j > Left)
                --j;
            if (i <= j) {
                if (i != j && Work[std::size_t(i)] != Work[std::size_t(j)]) {
                    G.SortSwapRows(ShownRowOf(i), ShownRowOf(j));
                    std::swap(Work[std::size_t(i)], Work[std::size_t(j)]);
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - Left < Right - i) {
            if (Left < j)
                UnSortRange(Work, Left, j);
            Left = i;
        } else {
            if (i < Right)
                UnSortRange(Work, i, Right);
            Right = j;
        }
    }
}

void TGridDataViews::QUnSort()
{
    TDedOzovedUrad::TLinesChange Change(G);
    // A list that no longer describes the rows, or that the swaps made now
    // would follow otherwise than they made it, names no way back.
    if (G.FSortRowXRef->Count() == 0 || G.HasNodes() || !G.SortXRefHolds(G.SortSwapKind()))
        return;
    std::vector<int> Work = G.FSortRowXRef->Values();
    const int Rows = std::min(int(Work.size()), G.GetRowCount());
    std::vector<String> Col0;
    const bool SaveCol0 = G.GetSortSettings()->GetNormalCellsOnly() && G.GetFixedCols() > 0;
    if (SaveCol0)
        for (int r = 0; r < G.GetRowCount(); ++r)
            Col0.push_back(G.GetGridCell(StoredColOf(0), ShownRowOf(r)));
    {
        GridGuards::TBulkUpdate Update(G);
        std::vector<int> Hidden;
        for (int c = 0; c < G.GetAllColCount(); ++c)
            if (G.IsHiddenColumn(StoredColOf(c)))
                Hidden.push_back(c);
        const TValueGuard Inner(G.FInnerColumns, true);
        struct THideAgain {
            TDedOzovedUrad& G;
            std::vector<int>& Cols;
            ~THideAgain()
            {
                for (auto It = Cols.rbegin(); It != Cols.rend(); ++It)
                    G.HideColumn(StoredColOf(*It));
            }
        } HideAgain { G, Hidden };
        if (!Hidden.empty())
            G.UnHideColumnsAll();
        // As the sort did: a merged area over the column's cells comes apart
        // before they move; with none to move back, every area stays.
        bool Moves = false;
        for (int r = 0; r < Rows && !Moves; ++r)
            Moves = Work[std::size_t(r)] != r;
        if (Moves)
            SplitSingleColumnAreas();
        UnSortRange(Work, 0, Rows - 1);
        if (G.GetSortSettings()->GetIndexShow())
            G.GetSortIndexes().Clear();
        if (SaveCol0)
            for (int r = 0; r < int(Col0.size()) && r < G.GetRowCount(); ++r)
                G.SetGridCell(StoredColOf(0), ShownRowOf(r), Col0[std::size_t(r)]);
    }
    G.GetSortSettings()->SetColumn(-1);
}

// ---- single operations ----

void TGridDataViews::QuickSort(int Col, int Left, int Right)
{
    G.EndEditReadIn(StoredColOf(Col), StoredColOf(G.GetSortSettings()->GetFull() ? G.GetAllColCount() - 1 : Col));
    TDedOzovedUrad::TLinesChange Change(G);
    const TValueGuard Alone(G.SortColumnAlone, Col);
    TSortFrame Frame(G, TSortFrame::skRange);
    SplitSingleColumnAreas();
    SortRowRange(Col, Left, Right);
    Frame.Restore(true);
}

void TGridDataViews::QuickSortIndexed(int Left, int Right)
{
    EndEditReadBySort(true);
    TDedOzovedUrad::TLinesChange Change(G);
    const TValueGuard Alone(G.SortColumnAlone, G.FirstSortKeyColumn());
    TSortFrame Frame(G, TSortFrame::skRange);
    SplitSingleColumnAreas();
    SortRowRangeIndexed(Left, Right);
    Frame.Restore(true);
}

bool TGridDataViews::SortLine(int Col, int ARow1, int ARow2)
{
    // The pair is compared from Col on.
    G.EndEditReadIn(StoredColOf(Col), StoredColOf(G.GetAllColCount() - 1));
    TDedOzovedUrad::TLinesChange Change(G);
    // The direction is the settings', not the one a sort before left.
    const TSortDirection Direction = G.GetSortSettings()->GetDirection();
    FSortDir = Direction == sdAscending ? 1 : -1;
    const TValueGuard Alone(G.SortColumnAlone, Col);
    const int Last = G.GetColCount() + G.NumHiddenColumns() - 1;
    for (int c = Col;; ++c) {
        const int Res = CompareCells(c, ARow1, ARow2, Direction);
        if (Res == FSortDir) {
            // A pair the grid will not exchange (rows of two nodes) is not
            // reported as exchanged.
            if (!G.FSortSwapsHeld && G.HasNodes() && ARow1 != ARow2 && G.RowMoveRefused(ARow1, ARow2, true))
                return false;
            G.SortSwapRows(ShownRowOf(ARow1), ShownRowOf(ARow2));
            return true;
        }
        if (Res != 0 || c >= Last)
            return false;
    }
}

TColumnType TGridDataViews::ColumnType(int Col)
{
    const int r1 = G.GetFixedRows(), r2 = G.GetFixedRows() + 1;
    if (G.CellHasCheckBox(StoredColOf(Col), ShownRowOf(r1)) && G.CellHasCheckBox(StoredColOf(Col), ShownRowOf(r2)))
        return ctBoolean;
    const unsigned k1 = VuzEraz::GetValueKind(G.GetCellEx(StoredColOf(Col), ShownRowOf(r1)));
    const unsigned k2 = VuzEraz::GetValueKind(G.GetCellEx(StoredColOf(Col), ShownRowOf(r2)));
    if (k1 == k2)
        switch (k1) {
        case 0: return ctNumeric;
        case 1: return ctFloat;
        case 3: return ctDate;
        case 4: return ctTime;
        default: break;
        }
    return ctAlpha;
}

// ---- the grid's own sort operations ----

void TDedOzovedUrad::Sort(int Column, TSortDirection Direction)
{
    FSortSettings->SetColumn(Column);
    FSortSettings->SetDirection(Direction);
    QSort();
    if (FNumCellControls > 0)
        CellControlsUpdate(true);
}

void TDedOzovedUrad::SortByColumn(int Col)
{
    if (GetRowCount() <= 1)
        return;
    FSortSettings->SetColumn(Col);
    QSort();
}

void TDedOzovedUrad::QuickSort(int Col, int Left, int Right)
{
    if (auto* V = TGridDataViews::Of(*this))
        V->QuickSort(Col, Left, Right);
}

void TDedOzovedUrad::QuickSortIndexed(int Left, int Right)
{
    if (auto* V = TGridDataViews::Of(*this))
        V->QuickSortIndexed(Left, Right);
}

bool TDedOzovedUrad::SortLine(int Col, int ARow1, int ARow2)
{
    auto* V = TGridDataViews::Of(*this);
    return V && V->SortLine(Col, ARow1, ARow2);
}

TColumnType TDedOzovedUrad::ColumnType(int Col)
{
    auto* V = TGridDataViews::Of(*this);
    return V ? V->ColumnType(Col) : ctAlpha;
}

int TDedOzovedUrad::CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction)
{
    auto* V = TGridDataViews::Of(*this);
    return V ? V->CompareCells(ACol, ARow1, ARow2, Direction) : 0;
}

