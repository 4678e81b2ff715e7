/*
 * Keeps integers in a vector with index-checked access and sends OnChange, carrying the cell
 * coordinates given at construction, after most edits. Position inserts and sorted inserts into a
 * non-empty list send no report. The sorted operations assume an ascending list that callers build
 * with Insert(Value). TSortIndexList packs a column and a direction into each entry and
 * round-trips the keys through a "u2;d5" text form.
 */
#include "grid/core/util/IntList.h"

#include <algorithm>

#include "platform/rtl/Collections.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

QT_PUBLISHED(TIntList)
QT_PUBLISHED(TSortIndexList)

TIntList::~TIntList()
{
    // Clear calls Changed, so a handler still attached runs during destruction.
    Clear();
}

void TIntList::Changed()
{
    if (OnChange)
        OnChange(this, FCol, FRow);
}

void TIntList::CheckIndex(int Index) const
{
    // The valid range is 0..Count-1, so on an empty list every index raises.
    if (Index < 0 || Index >= GetCount())
        RaiseListIndexError(Index);
}

int TIntList::GetInteger(int Index) const
{
    CheckIndex(Index);
    return FItems[std::size_t(Index)];
}

void TIntList::SetInteger(int Index, int Value)
{
    CheckIndex(Index);
    FItems[std::size_t(Index)] = Value;
    Changed();
}

void TIntList::Add(int Value)
{
    FItems.push_back(Value);
    Changed();
}

void TIntList::Insert(int Index, int Value)
{
    if (Index < 0 || Index > GetCount())
        RaiseListIndexError(Index);
    // Unlike Add, this sends no change report.
    FItems.insert(FItems.begin() + Index, Value);
}

int TIntList::SearchSorted(int Value, bool& found) const
{
    found = false;
    int lo = 0;
    // This is a closed range [lo, hi]; lo + (hi - lo) / 2 keeps the midpoint from overflowing.
    int hi = GetCount() - 1;
    int mid = 0;
    while (hi >= lo) {
        mid = lo + (hi - lo) / 2;
        int v = FItems[std::size_t(mid)];
        if (Value < v)
            hi = mid - 1;
        else if (v < Value)
            lo = mid + 1;
        else {
            found = true;
            return mid;
        }
    }
    // After a miss, mid is the last probe, and this reads it even if the loop never ran, so
    // callers rule out an empty list first. With {2,5,8} and Value 6 the probes are 1 then 2; 8 is
    // not below 6, giving 2. With Value 9, 8 < 9 gives 3.
    return FItems[std::size_t(mid)] < Value ? mid + 1 : mid;
}

void TIntList::Insert(int Value)
{
    if (FItems.empty()) {
        Add(Value);
        return;
    }
    bool found;
    Insert(SearchSorted(Value, found), Value);
}

int TIntList::SortedIndexOf(int Value) const
{
    if (FItems.empty())
        return -1;
    bool found;
    int at = SearchSorted(Value, found);
    // On a miss, at holds the insert position, but only a found value is reported.
    return found ? at : -1;
}

int TIntList::SortedPosOf(int Value) const
{
    // An empty list has insert position 0.
    if (FItems.empty())
        return 0;
    bool found;
    return SearchSorted(Value, found);
}

void TIntList::Delete(int Index)
{
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TIntList::DeleteRange(int Index, int Count)
{
    // Bad arguments are ignored here, where Delete raises.
    if (Index < 0 || Count <= 0 || Index >= GetCount())
        return;
    // The end is clipped to the list: Index 3 and Count 5 on four items removes one.
    const int End = std::min(GetCount(), Index + Count);
    FItems.erase(FItems.begin() + Index, FItems.begin() + End);
    Changed();
}

void TIntList::InsertRange(int Index, int Count, int Value)
{
    if (Index < 0 || Index > GetCount())
        RaiseListIndexError(Index);
    // The index is checked even when Count is zero or negative.
    if (Count > 0)
        FItems.insert(FItems.begin() + Index, std::size_t(Count), Value);
}

void TIntList::DeleteValue(int Value)
{
    // Only the first match goes, and it goes through Delete, so one report is sent.
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[std::size_t(i)] == Value) {
            Delete(i);
            return;
        }
}

void TIntList::Clear()
{
    FItems.clear();
    Changed();
}

bool TIntList::HasValue(int Value) const
{
    for (int v : FItems)
        if (v == Value)
            return true;
    return false;
}

String TIntList::GetStrValue() const
{
    String r;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            r += u',';
        r += IntToStr(FItems[i]);
    }
    return r;
}

void TIntList::SetStrValue(const String& Value)
{
    // Clear reports once, then each Add reports again: n items give n + 1 reports.
    Clear();
    TStringList parts;
    parts.SetCommaText(Value);
    for (int i = 0; i < parts.GetCount(); ++i)
        Add(StrToInt(parts[i]));
}

// ---- TSortIndexList ----

int TSortIndexList::Pack(int Column, bool Ascending)
{
    // The column is cut to 31 bits. Pack(3, false) gives 0x80000003, a negative int.
    unsigned v = unsigned(Column) & ~DescendingBit;
    if (!Ascending)
        v |= DescendingBit;
    return int(v);
}

void TSortIndexList::AddIndex(int ColumnIndex, bool Ascending)
{
    Add(Pack(ColumnIndex, Ascending));
}

int TSortIndexList::FindIndex(int ColumnIndex) const
{
    // This compares only the column bits, so direction is ignored and the first match wins.
    for (int i = 0; i < GetCount(); ++i)
        if (GetSortColumns(i) == ColumnIndex)
            return i;
    return -1;
}

void TSortIndexList::ToggleIndex(int ColumnIndex)
{
    int i = FindIndex(ColumnIndex);
    // An absent column is ignored; the XOR flips only the direction bit.
    if (i >= 0)
        SetInteger(i, int(unsigned(GetInteger(i)) ^ DescendingBit));
}

int TSortIndexList::GetSortColumns(int i) const
{
    return int(unsigned(GetInteger(i)) & ~DescendingBit);
}

void TSortIndexList::SetSortColumns(int i, int Value)
{
    // The column is replaced while the current direction is kept.
    SetInteger(i, Pack(Value, GetSortDirections(i)));
}

bool TSortIndexList::GetSortDirections(int i) const
{
    return (unsigned(GetInteger(i)) & DescendingBit) == 0;
}

void TSortIndexList::SetSortDirections(int i, bool Value)
{
    SetInteger(i, Pack(GetSortColumns(i), Value));
}

String TSortIndexList::SaveToString() const
{
    // The whole column number is written: cutting it to 16 bits would
    // restore a different column.
    String r;
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            r += u';';
        r += GetSortDirections(i) ? u'u' : u'd';
        r += IntToStr(GetSortColumns(i));
    }
    return r;
}

namespace {

// A non-negative decimal number that fits the 31 column bits.
bool ReadColumn(StringView digits, int& column)
{
    // Eleven digits or more cannot fit; ten-digit values are checked below.
    if (digits.empty() || digits.size() > 10)
        return false;
    long long v = 0;
    for (Char c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    // Rejecting values above 31 bits keeps a loaded column from reaching the direction bit.
    if (v > 0x7FFFFFFF)
        return false;
    column = int(v);
    return true;
}

} // namespace

void TSortIndexList::LoadFromString(const String& s)
{
    Clear();
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find(u';', start);
        if (end == String::npos)
            end = s.size();
        StringView part(s.data() + start, end - start);
        // This steps past the separator. "u2;;x" adds column 2 ascending and skips the empty part
        // and "x".
        start = end + 1;
        int column;
        if (part.size() < 2 || !ReadColumn(part.substr(1), column))
            continue;
        // Each AddIndex reports a change.
        AddIndex(column, part[0] == u'u');
    }
}
