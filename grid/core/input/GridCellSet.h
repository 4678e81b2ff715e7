#pragma once
// A set of grid cells that remembers the order in which cells joined it:
// the grid's disjunct cell selection, kept by stored column (a hidden column
// left of a cell leaves it where it is) and shown row. Any column and row number fits
// (the grids hold more than 65,536 rows), and membership costs O(1).

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "grid/core/store/GridIndex.h"
#include "platform/rtl/Collections.h"
#include "platform/vcl/Grids.h"

class TGridCellSet {
public:
    int Count() const { return int(FMembers.size()); }
    bool Contains(TRealCol ACol, TDisplayRow ARow) const { return FMembers.contains(Key(ACol.Value, ARow.Value)); }
    // True when the cell was not in the set before.
    bool Add(TRealCol ACol, TDisplayRow ARow)
    {
        if (!FMembers.emplace(Key(ACol.Value, ARow.Value), FNextStamp).second)
            return false;
        FOrder.push_back({ { ACol.Value, ARow.Value }, FNextStamp++ });
        ++FVersion;
        return true;
    }
    // True when the cell was in the set. O(1): the cell's place in the
    // order is only marked, and the order is compacted when next read by
    // position.
    bool Remove(TRealCol ACol, TDisplayRow ARow)
    {
        if (FMembers.erase(Key(ACol.Value, ARow.Value)) == 0)
            return false;
        ++FStale;
        ++FVersion;
        return true;
    }
    // The i-th cell in joining order; EListError out of range.
    TStoredCell Item(int i) const
    {
        if (i < 0 || i >= Count())
            RaiseListIndexError(i);
        Compact();
        const TGridCoord Cell = FOrder[std::size_t(i)].Cell;
        return { StoredColOf(Cell.X), ShownRowOf(Cell.Y) };
    }
    void Clear()
    {
        FOrder.clear();
        FMembers.clear();
        FStale = 0;
        ++FVersion;
    }
    // Changes with every change of the set: lets a caller that remembers
    // what it put in know that nobody else changed it since.
    std::uint64_t Version() const { return FVersion; }

private:
    struct TEntry {
        TGridCoord Cell;
        std::uint64_t Stamp;
    };
    static std::uint64_t Key(int ACol, int ARow)
    {
        return (std::uint64_t(std::uint32_t(ACol)) << 32) | std::uint32_t(ARow);
    }
    void Compact() const
    {
        if (FStale == 0)
            return;
        std::erase_if(FOrder, [&](const TEntry& e) {
            const auto it = FMembers.find(Key(e.Cell.X, e.Cell.Y));
            return it == FMembers.end() || it->second != e.Stamp;
        });
        FStale = 0;
    }
    mutable std::vector<TEntry> FOrder;
    std::unordered_map<std::uint64_t, std::uint64_t> FMembers; // cell -> stamp of its entry
    std::uint64_t FNextStamp { 0 };
    std::uint64_t FVersion { 0 };
    mutable int FStale { 0 };
};

// The disjunct row selection's rows in the order they were selected, by
// the index the selection keeps them by. The order is kept as selection
// stamps, each pointing at its row, so a row leaves and two rows trade
// places in O(1); entries of rows that left are dropped when the order is
// next read by position.
class TSelectedRowList {
public:
    int Count() const { return int(FLive.size()); }
    bool Contains(TSelRow ARow) const { return FLive.contains(ARow.Value); }
    // True when the row was not in the list.
    bool Add(TSelRow ARow)
    {
        if (!FLive.emplace(ARow.Value, FNextStamp).second)
            return false;
        FRowOf.emplace(FNextStamp, ARow.Value);
        FOrder.push_back(FNextStamp++);
        return true;
    }
    bool Remove(TSelRow ARow)
    {
        const auto it = FLive.find(ARow.Value);
        if (it == FLive.end())
            return false;
        FRowOf.erase(it->second);
        FLive.erase(it);
        ++FStale;
        return true;
    }
    // Rows A and B trade places: the entry of either takes the other's
    // number, at its place in the order.
    void Swap(TSelRow RowA, TSelRow RowB)
    {
        const int A = RowA.Value, B = RowB.Value;
        const auto a = FLive.find(A), b = FLive.find(B);
        const bool InA = a != FLive.end(), InB = b != FLive.end();
        if (InA && InB) {
            std::swap(a->second, b->second);
            FRowOf[a->second] = A;
            FRowOf[b->second] = B;
        } else if (InA || InB) {
            const std::uint64_t Stamp = InA ? a->second : b->second;
            FLive.erase(InA ? a : b);
            FLive.emplace(InA ? B : A, Stamp);
            FRowOf[Stamp] = InA ? B : A;
        }
    }
    // -1 past the end.
    TSelRow Item(int i)
    {
        if (i < 0 || i >= Count())
            return SelectionRowOf(-1);
        Compact();
        return SelectionRowOf(FRowOf.at(FOrder[std::size_t(i)]));
    }
    void Clear()
    {
        FOrder.clear();
        FLive.clear();
        FRowOf.clear();
        FStale = 0;
    }
    // Renumbers the rows after rows came or went: Map gives a row's new
    // index, or -1 when it went. The order stays.
    template<class F>
    void Remap(F Map)
    {
        Compact();
        std::vector<std::uint64_t> Order;
        Order.reserve(FOrder.size());
        FLive.clear();
        for (const std::uint64_t Stamp : FOrder) {
            const int Row = Map(SelectionRowOf(FRowOf.at(Stamp))).Value;
            if (Row >= 0 && FLive.emplace(Row, Stamp).second) {
                FRowOf[Stamp] = Row;
                Order.push_back(Stamp);
            } else {
                FRowOf.erase(Stamp);
            }
        }
        FOrder = std::move(Order);
    }

private:
    void Compact()
    {
        if (FStale == 0)
            return;
        std::erase_if(FOrder, [&](std::uint64_t Stamp) { return !FRowOf.contains(Stamp); });
        FStale = 0;
    }
    std::vector<std::uint64_t> FOrder;              // stamps, in selection order
    std::unordered_map<int, std::uint64_t> FLive;   // row -> stamp of its entry
    std::unordered_map<std::uint64_t, int> FRowOf;  // stamp -> its row
    std::uint64_t FNextStamp { 0 };
    int FStale { 0 };
};
