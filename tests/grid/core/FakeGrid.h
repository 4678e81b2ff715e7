#pragma once
// A grid stand-in that records what the filter and sort settings ask of it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grid/core/settings/GridHost.h"
#include "grid/core/util/IntList.h"

class FakeGrid : public IGridHost {
public:
    int FixedRows { 1 };
    int RowCount { 10 };
    bool Destroying { false };
    std::map<std::pair<int, int>, int> MergeSpans;
    // Stored column to shown column where they differ.
    std::map<int, int> ShownCols;
    TSortIndexList SortIndexes;
    // "cell c,r", "row r", "invalidate", "sort", "sort indexed", in order.
    std::vector<std::string> Calls;

    int GetFixedRows() const override { return FixedRows; }
    int GetRowCount() const override { return RowCount; }
    int GetMergeSpanY(TRealCol ACol, TDisplayRow ARow) const override
    {
        auto it = MergeSpans.find({ ACol.Value, ARow.Value });
        return it == MergeSpans.end() ? 0 : it->second;
    }
    bool IsDestroying() const override { return Destroying; }
    void RepaintCell(TDisplayCol ACol, TDisplayRow ARow) override
    {
        Calls.push_back("cell " + std::to_string(ACol.Value) + "," + std::to_string(ARow.Value));
    }
    void RepaintRow(TDisplayRow ARow) override { Calls.push_back("row " + std::to_string(ARow.Value)); }
    TDisplayCol DisplColIndex(TRealCol ACol) override
    {
        auto it = ShownCols.find(ACol.Value);
        return ShownColOf(it == ShownCols.end() ? ACol.Value : it->second);
    }
    void Invalidate() override { Calls.push_back("invalidate"); }
    TSortIndexList& GetSortIndexes() override { return SortIndexes; }
    void QSort() override { Calls.push_back("sort"); }
    void QSortIndexed() override { Calls.push_back("sort indexed"); }
};
