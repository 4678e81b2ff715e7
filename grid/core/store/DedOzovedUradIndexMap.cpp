// Display and real rows and columns of the string grid: the hidden-row
// store and its sorted lookup, the hidden-column flags, suppressed lines
// and the export range.

#include <algorithm>
#include <array>

#include "grid/core/DedOzovedUrad.h"

namespace {

// The hidden-row store: any change of its items (added, removed, moved, a
// new Idx) drops the grid's lookup, so a mapping never reads a stale one.
class THiddenRowStore : public TCollection {
public:
    explicit THiddenRowStore(TDedOzovedUrad* Grid) : TCollection(TGridItem::StaticClassInfo()), FGrid(Grid) { }
    void Update(TCollectionItem*) override { FGrid->FreeHiddenRowLookup(); }

protected:
    void Notify(TCollectionItem*, TCollectionItemNotification) override { FGrid->FreeHiddenRowLookup(); }

private:
    TDedOzovedUrad* FGrid;
};

// How many entries of the ascending list are below v (OrEqual: at or
// below v). The halving takes no branch on the data, so a lookup costs the
// same whatever the order of the questions.
std::size_t CountBelow(const std::vector<int>& List, int v, bool OrEqual)
{
    std::size_t n = List.size();
    if (n == 0)
        return 0;
    const int* Base = List.data();
    auto Before = [&](int x) { return OrEqual ? x <= v : x < v; };
    while (n > 1) {
        const std::size_t Half = n / 2;
        // Both places the next step may read, fetched ahead: on a long list
        // the search waits for memory, not for comparisons.
        __builtin_prefetch(Base + Half / 2);
        __builtin_prefetch(Base + Half + Half / 2);
        Base = Before(Base[Half]) ? Base + Half : Base;
        n -= Half;
    }
    return std::size_t(Base - List.data()) + (Before(*Base) ? 1 : 0);
}

// For each byte and k, the bit of its (k + 1)-th set bit.
constexpr std::array<std::uint8_t, 256 * 8> kSetBitInByte = [] {
    std::array<std::uint8_t, 256 * 8> Table {};
    for (int Byte = 0; Byte < 256; ++Byte)
        for (int Bit = 0, k = 0; Bit < 8; ++Bit)
            if (Byte >> Bit & 1)
                Table[std::size_t(Byte * 8 + k++)] = std::uint8_t(Bit);
    return Table;
}();

// The bit of the (k + 1)-th clear bit of Word (k below the clear bits),
// without a branch on the data: the bytes' running counts side by side in
// one word, the byte that holds the bit found by comparing all of them with
// k at once, the bit within it from the table. Questions in random order
// would mispredict a branch at every halving of a search.
int NthClearBit(std::uint64_t Word, int k)
{
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    const std::uint64_t x = ~Word;
    std::uint64_t Run = x - ((x >> 1) & 0x5555555555555555);
    Run = (Run & 0x3333333333333333) + ((Run >> 2) & 0x3333333333333333);
    Run = ((Run + (Run >> 4)) & 0x0F0F0F0F0F0F0F0F) * Ones; // byte i: set bits in bytes 0..i
    // A high bit in each byte whose running count is at most k: the bytes
    // wholly before the bit sought.
    const std::uint64_t Before = ((std::uint64_t(k) * Ones | Highs) - Run) & Highs;
    const int At = int(((Before >> 7) * Ones) >> 53) & ~7;
    const int InByte = k - int(((Run << 8) >> At) & 0xFF);
    return At + kSetBitInByte[std::size_t(((x >> At) & 0xFF) * 8 + std::uint64_t(InByte))];
}

// Past this many rows the bit map is not made (8 MB of bits); the lists'
// binary search answers alone.
constexpr int kMaxMappedRow = 1 << 26;

} // namespace

std::unique_ptr<TCollection> TDedOzovedUrad::MakeHiddenRowStore(TDedOzovedUrad* Grid)
{
    return std::make_unique<THiddenRowStore>(Grid);
}

// Made in place rather than through the collection's class factory: a
// filter pass adds tens of thousands of items. The store's only listener is
// its lookup, which setting the Idx drops as an announced item would.
TGridItem* TDedOzovedUrad::AddHiddenItem(int Idx)
{
    // The map of rows in view changes.
    LinesMoving();
    auto* Item = new TGridItem(FGridItems.get());
    Item->SetIdx(Idx);
    return Item;
}

// ---- hidden rows ----

void TDedOzovedUrad::BuildHiddenRowLookup()
{
    if (FHiddenRowLookup)
        return;
    THiddenRowLookup Lookup;
    const int Count = FGridItems->Count();
    std::vector<std::pair<int, TGridItem*>> Sorted;
    Sorted.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
        Sorted.emplace_back(Item->GetIdx(), Item);
    }
    // Stable: of two items with one Idx the first in the store answers.
    // Each pass adds its rows in order, so the store is mostly a few
    // ascending runs: those are merged (stably, as the sort would), and
    // only a store of many runs is sorted.
    const auto ByIdx = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::vector<std::size_t> Runs { 0 };
    for (std::size_t i = 1; i < Sorted.size() && Runs.size() <= 8; ++i)
        if (Sorted[i].first < Sorted[i - 1].first)
            Runs.push_back(i);
    if (Runs.size() > 8) {
        std::stable_sort(Sorted.begin(), Sorted.end(), ByIdx);
    } else {
        for (std::size_t k = 1; k < Runs.size(); ++k)
            std::inplace_merge(Sorted.begin(), Sorted.begin() + std::ptrdiff_t(Runs[k]),
                Sorted.begin() + std::ptrdiff_t(k + 1 < Runs.size() ? Runs[k + 1] : Sorted.size()), ByIdx);
    }
    Lookup.Idx.reserve(Sorted.size());
    Lookup.Items.reserve(Sorted.size());
    for (const auto& [Idx, Item] : Sorted) {
        Lookup.Idx.push_back(Idx);
        Lookup.Items.push_back(Item);
        if (Lookup.Distinct.empty() || Lookup.Distinct.back() != Idx) {
            Lookup.InViewBefore.push_back(Idx - int(Lookup.Distinct.size()));
            Lookup.Distinct.push_back(Idx);
        }
    }
    BuildHiddenRowBits(Lookup);
    FHiddenRowLookup = std::move(Lookup);
}

// A mapping of a row by binary search waits for memory once the hidden
// rows outgrow the cache: on 100,000 rows twice as long as on 1,000. Over
// a bit per row, counts of the hidden rows before each 64 rows and the word
// of every 64th row in view, a row maps in a few steps over a few kilobytes
// whatever the grid's size (1.6 bytes a row).
void TDedOzovedUrad::BuildHiddenRowBits(THiddenRowLookup& Lookup)
{
    const std::vector<int>& Idx = Lookup.Idx;
    if (Idx.empty() || Idx.front() < 0 || Idx.back() >= kMaxMappedRow || Lookup.Distinct.size() != Idx.size())
        return;
    const std::size_t Words = std::size_t(Idx.back()) / 64 + 1;
    Lookup.Bits.assign(Words, 0);
    for (int r : Idx)
        Lookup.Bits[std::size_t(r) / 64] |= std::uint64_t(1) << (r % 64);
    Lookup.HiddenBefore.resize(Words + 1);
    Lookup.SampleWord.reserve(Words);
    int Hidden = 0;
    int NextSample = 0; // the next row in view 64k still without its word
    for (std::size_t w = 0; w < Words; ++w) {
        Lookup.HiddenBefore[w] = Hidden;
        Hidden += __builtin_popcountll(Lookup.Bits[w]);
        const int InViewToEnd = int(64 * (w + 1)) - Hidden;
        for (; NextSample < InViewToEnd; NextSample += 64)
            Lookup.SampleWord.push_back(int(w));
    }
    Lookup.HiddenBefore[Words] = Hidden;
}

// The real row of the (D + 1)-th row in view: D plus the hidden rows before
// it. A hidden row lies before it exactly when fewer than D + 1 rows in
// view precede the hidden row, and those counts ascend with the rows, so a
// binary search finds how many hidden rows come first.
TRealRow TDedOzovedUrad::DisplayToRealRow(TDisplayRow ARow)
{
    if (FGridItems->Count() == 0 || ARow.Value < 0)
        return SameStoredRow(ARow);
    BuildHiddenRowLookup();
    const THiddenRowLookup& L = *FHiddenRowLookup;
    const int D = ARow.Value;
    if (L.Bits.empty())
        return StoredRowOf(D + int(CountBelow(L.InViewBefore, D, true)));
    // Rows in view before word w: 64 w less the hidden ones.
    auto InViewBefore = [&](std::size_t w) { return int(64 * w) - L.HiddenBefore[w]; };
    const std::size_t Words = L.Bits.size();
    if (D >= InViewBefore(Words))
        return StoredRowOf(D + L.HiddenBefore[Words]);
    // The row lies between the words of the samples around it; mostly the
    // same word or the next, further only across long hidden runs.
    const std::size_t k = std::size_t(D) / 64;
    std::size_t Lo = std::size_t(L.SampleWord[k]);
    std::size_t Hi = k + 1 < L.SampleWord.size() ? std::size_t(L.SampleWord[k + 1]) : Words - 1;
    for (std::size_t n = Hi - Lo + 1; n > 1;) {
        const std::size_t Half = n / 2;
        Lo = InViewBefore(Lo + Half) <= D ? Lo + Half : Lo;
        n -= Half;
    }
    return StoredRowOf(int(64 * Lo) + NthClearBit(L.Bits[Lo], D - InViewBefore(Lo)));
}

// A hidden row maps to the display index of the next row in view.
TDisplayRow TDedOzovedUrad::RealToDisplayRow(TRealRow ARow)
{
    if (FGridItems->Count() == 0)
        return ShownRowOf(ARow.Value);
    BuildHiddenRowLookup();
    const THiddenRowLookup& L = *FHiddenRowLookup;
    const int R = ARow.Value;
    if (L.Bits.empty())
        return ShownRowOf(R - int(CountBelow(L.Idx, R, false)));
    if (R <= 0)
        return ShownRowOf(R);
    const std::size_t w = std::size_t(R) / 64;
    if (w >= L.Bits.size())
        return ShownRowOf(R - L.HiddenBefore.back());
    const std::uint64_t Below = L.Bits[w] & ((std::uint64_t(1) << (R % 64)) - 1);
    return ShownRowOf(R - L.HiddenBefore[w] - __builtin_popcountll(Below));
}

bool TDedOzovedUrad::IsHiddenRow(TRealRow Row)
{
    const int RowIndex = Row.Value;
    if (FGridItems->Count() == 0)
        return false;
    BuildHiddenRowLookup();
    const THiddenRowLookup& L = *FHiddenRowLookup;
    if (!L.Bits.empty())
        return RowIndex >= 0 && std::size_t(RowIndex) / 64 < L.Bits.size()
            && (L.Bits[std::size_t(RowIndex) / 64] >> (RowIndex % 64) & 1) != 0;
    return std::binary_search(L.Distinct.begin(), L.Distinct.end(), RowIndex);
}

bool TDedOzovedUrad::IsHiddenRow(int RowIndex, std::unique_ptr<TIntList>& ListHidden) const
{
    if (!ListHidden) {
        std::vector<int> Idx;
        Idx.reserve(std::size_t(FGridItems->Count()));
        for (int i = 0; i < FGridItems->Count(); ++i)
            Idx.push_back(static_cast<TGridItem*>(FGridItems->GetItem(i))->GetIdx());
        std::sort(Idx.begin(), Idx.end());
        ListHidden = std::make_unique<TIntList>();
        for (int v : Idx)
            ListHidden->Add(v);
    }
    return ListHidden->SortedIndexOf(RowIndex) >= 0;
}

TGridItem* TDedOzovedUrad::HiddenRowItem(TRealRow Row)
{
    const int RowIndex = Row.Value;
    if (FGridItems->Count() == 0)
        return nullptr;
    BuildHiddenRowLookup();
    const std::vector<int>& Idx = FHiddenRowLookup->Idx;
    const auto At = std::lower_bound(Idx.begin(), Idx.end(), RowIndex);
    if (At == Idx.end() || *At != RowIndex)
        return nullptr;
    return FHiddenRowLookup->Items[std::size_t(At - Idx.begin())];
}

// ---- hidden columns ----

TRealCol TDedOzovedUrad::DisplayToRealCol(TDisplayCol ACol) const
{
    const int D = ACol.Value;
    if (D < 0 || D >= GetAllColCount() || FNumHidden == 0)
        return StoredColOf(D);
    int InView = 0;
    for (int j = 0; j < GetAllColCount(); ++j) {
        if (!ColVisibleFlag(StoredColOf(j)))
            continue;
        if (InView == D)
            return StoredColOf(j);
        ++InView;
    }
    return StoredColOf(D);
}

// A hidden column maps to the display index of the next visible column.
TDisplayCol TDedOzovedUrad::RealToDisplayCol(TRealCol ACol) const
{
    const int R = ACol.Value;
    if (R < 0 || R >= GetAllColCount() || FNumHidden == 0)
        return ShownColOf(R);
    int Hidden = 0;
    for (int j = 0; j < R; ++j)
        if (!ColVisibleFlag(StoredColOf(j)))
            ++Hidden;
    return ShownColOf(R - Hidden);
}

bool TDedOzovedUrad::IsHiddenColumn(TRealCol ColIndex) const
{
    return StoredCols(*this).Holds(ColIndex) && !ColVisibleFlag(ColIndex);
}

bool TDedOzovedUrad::ColVisibleFlag(TRealCol Pos) const
{
    return Pos.Value < 0 || Pos.Value >= int(FVisibleCol.size()) || FVisibleCol[std::size_t(Pos.Value)];
}

void TDedOzovedUrad::SetColVisibleFlag(TRealCol Pos, bool Value)
{
    if (Pos.Value >= 0 && Pos.Value < int(FVisibleCol.size()))
        FVisibleCol[std::size_t(Pos.Value)] = Value;
}

// ---- suppressed lines ----

bool TDedOzovedUrad::IsSuppressedColumn(int ColIndex) const
{
    if (ColIndex < 0 || ColIndex >= GetColCount() || GetColWidths(ColIndex) != 0)
        return false;
    return ColIndex < FSuppressColSizes->Count() && FSuppressColSizes->GetInteger(ColIndex) != 0;
}

int TDedOzovedUrad::NumSuppressedRows() const
{
    int Count = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        if (GetRowHeights(r) == 0)
            ++Count;
    return Count;
}

void TDedOzovedUrad::ScreenToCell(TPoint pt, int& ACol, int& ARow)
{
    const TPoint Client = ScreenToClient(pt);
    MouseToCell(Client.X, Client.Y, ACol, ARow);
}

// ---- export range ----

int TDedOzovedUrad::GetSaveStartCol() const { return FSaveFixedCells || FSaveFixedCols ? 0 : GetFixedCols(); }
int TDedOzovedUrad::GetSaveStartRow() const { return FSaveFixedCells || FSaveFixedRows ? 0 : GetFixedRows(); }

int TDedOzovedUrad::GetSaveEndCol() const
{
    return FSaveFixedCells || FSaveFixedCols ? GetColCount() - 1 : GetColCount() - FFixedRightCols - 1;
}

// A preview footer's spare row holds nothing of the grid's: no export
// writes it, so a file saved and read back does not grow by a row.
int TDedOzovedUrad::GetSaveEndRow() const
{
    return FSaveFixedCells || FSaveFixedRows ? GetRowCount() - FooterSpareRows() - 1
                                             : GetRowCount() - GetRowsBelowData() - 1;
}

int TDedOzovedUrad::GetSaveColCount() const
{
    return FSaveFixedCells || FSaveFixedCols ? GetColCount() : GetColCount() - GetFixedCols() - FFixedRightCols;
}

int TDedOzovedUrad::GetSaveRowCount() const
{
    return FSaveFixedCells || FSaveFixedRows ? GetRowCount() - FooterSpareRows()
                                             : GetRowCount() - GetFixedRows() - GetRowsBelowData();
}
