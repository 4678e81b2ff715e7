// Grouping at listing scale: 100,000 rows of 15 listing fields grouped by a
// column of 1,000 distinct values (the auto-sort for grouping on), then
// ungrouped; in the same run the grid sorts the same column with QSort.
// Prints CPU seconds and the ratios to the sort (the goal is 3 or less for
// each). Then sub-groups by the suburb column inside those groups (a new
// sub-group at nearly every row) and back, on 100,000 and on 10,000 rows in
// rounds of one run of each: the median of the rounds' ratios shows how the
// cost grows with the rows (linear is 10; the goal is 11 or less).

#include <algorithm>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/ListingRows.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/SysUtils.h"

namespace {

const int kRows = std::getenv("GRID_GROUP_ROWS") ? std::atoi(std::getenv("GRID_GROUP_ROWS")) : 100000;
constexpr int kCols = 15;
constexpr int kGroupCol = 1;
// The suburb column, once the group column has left the grid.
constexpr int kSubGroupCol = 2;
constexpr int kDistinct = 1000;
// Each figure is the best of this many runs (the machine is shared).
constexpr int kReps = 3;
// The rounds of the sub-groups.
constexpr int kSubReps = 11;

// The listing rows, with the category column holding 1,000 values in a
// scrambled order.
std::unique_ptr<TDedOzovedUrad> MakeGrid(int Rows = kRows)
{
    auto G = std::make_unique<TDedOzovedUrad>(nullptr);
    G->SetColCount(kCols);
    G->SetRowCount(Rows + 1);
    G->SetFixedRows(1);
    G->SetFixedCols(0);
    for (int c = 0; c < kCols; ++c)
        G->SetGridCell(c, 0, u"Field " + IntToStr(c));
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < kCols; ++c)
            G->SetGridCell(c, r + 1, benchrows::ListingField(c, r, Rows));
        const int p = int((long long)r * 7919 % Rows);
        G->SetGridCell(kGroupCol, r + 1, u"Category " + IntToStr(1000 + p % kDistinct));
    }
    G->GetSortSettings()->SetAutoSortForGrouping(true);
    return G;
}

// The CPU seconds of SubGroup and SubUnGroup on a grid of Rows rows
// grouped by category; Ok turns false when the rows do not come back.
struct TSubTimes {
    double Sub { 0 }, SubUn { 0 };
};

TSubTimes TimeSubGroups(int Rows, bool& Ok)
{
    // Memory an earlier grid left free goes back first: every run pays for
    // the pages its new rows take, whatever ran before it.
    malloc_trim(0);
    auto G = MakeGrid(Rows);
    G->Group(kGroupCol);
    const int Grouped = G->GetRowCount();
    TSubTimes T;
    T.Sub = benchcpu::Time([&] { G->SubGroup(kSubGroupCol); });
    Ok = Ok && G->GetRowCount() > Grouped && G->GetNodeCount() > kDistinct;
    T.SubUn = benchcpu::Time([&] { G->SubUnGroup(kSubGroupCol); });
    Ok = Ok && G->GetRowCount() == Grouped && G->GetNodeCount() == kDistinct;
    return T;
}

// The best times of the large and the small grid, and the median of the
// rounds' own ratios: a round's two runs meet the machine in the same
// state, and the median passes over the rounds a busy spell hit unevenly.
struct TSizes {
    double Large { 1e9 }, Small { 1e9 };
    std::vector<double> Ratios;
    void Add(double L, double S)
    {
        Large = std::min(Large, L);
        Small = std::min(Small, S);
        Ratios.push_back(L / S);
    }
    void Print(const char* What, int Rows, int SmallRows) const
    {
        const double Ratio = benchcpu::Median(Ratios);
        std::printf("%-10s %6d rows %8.3f s (CPU)   %6d rows %8.3f s   ratio %5.2f (linear: 10)%s\n", What, Rows, Large,
            SmallRows, Small, Ratio, benchcpu::Goal(Ratio, 11).c_str());
    }
};

} // namespace

int main()
{
    std::printf("grid_group: %d rows x %d columns, %d distinct values; best of %d runs\n", kRows, kCols, kDistinct,
        kReps);
    double Group = 1e9, UnGroup = 1e9, Sort = 1e9;
    bool Ok = true;
    // The sub-groups first, in rounds of one run of the small and one of
    // the large grid, the order turned every round.
    const int Small = kRows / 10;
    TSizes Sub, SubUn;
    for (int Rep = 0; Rep < kSubReps; ++Rep) {
        TSubTimes L, S;
        if (Rep % 2 == 0) {
            S = TimeSubGroups(Small, Ok);
            L = TimeSubGroups(kRows, Ok);
        } else {
            L = TimeSubGroups(kRows, Ok);
            S = TimeSubGroups(Small, Ok);
        }
        Sub.Add(L.Sub, S.Sub);
        SubUn.Add(L.SubUn, S.SubUn);
    }

    for (int Rep = 0; Rep < kReps; ++Rep) {
        {
            auto G = MakeGrid();
            Group = std::min(Group, benchcpu::Time([&] { G->Group(kGroupCol); }));
            Ok = Ok && G->GetNodeCount() == kDistinct && G->GetRowCount() == kRows + 1 + kDistinct;
            UnGroup = std::min(UnGroup, benchcpu::Time([&] { G->UnGroup(); }));
            Ok = Ok && G->GetNodeCount() == 0 && G->GetRowCount() == kRows + 1 && G->GetColCount() == kCols;
        }
        {
            auto G = MakeGrid();
            G->GetSortSettings()->SetColumn(kGroupCol);
            Sort = std::min(Sort, benchcpu::Time([&] { G->QSort(); }));
        }
    }
    std::printf("QSort of the column        %8.3f s (CPU)\n", Sort);
    std::printf("Group (auto-sort included) %8.3f s (CPU)   ratio to the sort %5.2f\n", Group, Group / Sort);
    std::printf("UnGroup                    %8.3f s (CPU)   ratio to the sort %5.2f\n", UnGroup, UnGroup / Sort);
    Sub.Print("SubGroup", kRows, Small);
    SubUn.Print("SubUnGroup", kRows, Small);
    if (!Ok)
        std::printf("  the grouped or ungrouped grid is not as expected\n");
    return 0;
}
