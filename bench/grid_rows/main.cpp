// Row operations of a big grid: 100,000 rows of 15 texts under one header
// row. A filter level that hides every other row and its restore
// (HideRowList / UnHideRowList), RemoveDuplicates with every second row a
// duplicate, and single-row InsertRows / RemoveRows at row 50,000. In the
// same run the baselines do the same to a std::vector of row objects (one
// std::vector<String> of 15 texts per row): a stable partition and the
// merge back, a std::unordered_set de-duplication, and a vector insert and
// erase at the same place.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/CpuTime.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"

namespace {

// GRID_ROWS_ROWS=n runs on n rows (for a profiler).
const int kRows = std::getenv("GRID_ROWS_ROWS") ? std::atoi(std::getenv("GRID_ROWS_ROWS")) : 100000;
constexpr int kCols = 15;
constexpr int kReps = 5;
constexpr int kInserts = 200;
constexpr double kGoal = 3.0;
constexpr double kInsertGoal = 2.5;

using TRowObject = std::vector<String>;

// Column 0 repeats every second row's key, so half the rows are duplicates.
String Field(int Col, int Row)
{
    if (Col == 0)
        return Utf8ToString("Listing " + std::to_string(Row / 2));
    return Utf8ToString("Field " + std::to_string(Col) + " of row " + std::to_string(Row));
}

struct TBench {
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid { nullptr };
    std::vector<TRowObject> Table; // row 0 the header

    TBench()
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1280, 800);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 1200, 700);
        Form->HandleNeeded();
        Grid->SetFixedCols(0);
        Grid->SetColCount(kCols);
        Table.resize(std::size_t(kRows) + 1);
        for (int c = 0; c < kCols; ++c)
            Table[0].push_back(Utf8ToString("Column " + std::to_string(c + 1)));
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                Table[std::size_t(r)].push_back(Field(c, r));
        Fill();
    }

    void Fill()
    {
        Grid->BeginUpdate();
        Grid->SetRowCount(kRows + 1);
        Grid->SetFixedRows(1);
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                Grid->SetCells(c, r, Table[std::size_t(r)][std::size_t(c)]);
        Grid->EndUpdate();
    }

    bool SameAsTable()
    {
        if (Grid->GetRowCount() != kRows + 1)
            return false;
        for (int r = 0; r <= kRows; r += 997)
            if (Grid->GetCells(kCols - 1, r) != Table[std::size_t(r)][kCols - 1])
                return false;
        return true;
    }

    // Hide every other normal row as one filter level, then restore it.
    void HideUnhide(double& Hide, double& Unhide)
    {
        TIntList List;
        std::vector<int> Rows;
        for (int r = 1; r <= kRows; r += 2)
            Rows.push_back(r);
        List.SetValues(std::move(Rows));
        Hide = benchcpu::Time([&] { Grid->HideRowList(&List); });
        // UnHideRowList counts its level out itself.
        Unhide = benchcpu::Time([&] { Grid->UnHideRowList(); });
    }

    void HideUnhideBaseline(double& Hide, double& Unhide)
    {
        std::vector<TRowObject> Rows = Table;
        std::vector<int> Index(Rows.size());
        for (std::size_t i = 0; i < Index.size(); ++i)
            Index[i] = int(i);
        const double Start = benchcpu::Now();
        // Rows in view first, the hidden ones after them (each set in order).
        std::vector<TRowObject> Shown, Hidden;
        std::vector<int> ShownIdx, HiddenIdx;
        for (auto* v : { &Shown, &Hidden })
            v->reserve(Rows.size() / 2 + 1);
        ShownIdx.reserve(Rows.size() / 2 + 1);
        HiddenIdx.reserve(Rows.size() / 2 + 1);
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            const bool Out = i % 2 == 1;
            (Out ? Hidden : Shown).push_back(std::move(Rows[i]));
            (Out ? HiddenIdx : ShownIdx).push_back(Index[i]);
        }
        const double Split = benchcpu::Now();
        Hide = Split - Start;
        std::vector<TRowObject> Merged;
        Merged.reserve(Shown.size() + Hidden.size());
        std::size_t a = 0, b = 0;
        while (a < Shown.size() || b < Hidden.size())
            if (b == Hidden.size() || (a < Shown.size() && ShownIdx[a] < HiddenIdx[b]))
                Merged.push_back(std::move(Shown[a++]));
            else
                Merged.push_back(std::move(Hidden[b++]));
        Unhide = benchcpu::Now() - Split;
        if (Merged.size() != Table.size() || Merged[3][1] != Table[3][1])
            std::printf("baseline merge differs\n");
    }

    double RemoveDuplicates()
    {
        return benchcpu::Time([&] { Grid->RemoveDuplicates(0, true); });
    }

    double RemoveDuplicatesBaseline(std::size_t& Kept)
    {
        std::vector<TRowObject> Rows = Table;
        const double Start = benchcpu::Now();
        std::unordered_set<String> Seen;
        std::vector<TRowObject> Out;
        Out.reserve(Rows.size());
        Out.push_back(std::move(Rows[0]));
        for (std::size_t i = 1; i < Rows.size(); ++i)
            if (Seen.insert(Rows[i][0]).second)
                Out.push_back(std::move(Rows[i]));
        // The duplicates' texts are freed, as the grid frees the rows it removes.
        Rows = {};
        const double s = benchcpu::Now() - Start;
        Kept = Out.size();
        return s;
    }

    void InsertRemove()
    {
        for (int i = 0; i < kInserts; ++i) {
            Grid->InsertRows(kRows / 2, 1);
            Grid->RemoveRows(kRows / 2, 1);
        }
    }

    static void InsertRemoveBaseline(std::vector<TRowObject>& Rows)
    {
        for (int i = 0; i < kInserts; ++i) {
            Rows.insert(Rows.begin() + kRows / 2, TRowObject(kCols));
            Rows.erase(Rows.begin() + kRows / 2);
        }
    }
};

void Report(const char* What, double Grid, const char* Baseline, double Base, double Goal, const char* Note = "")
{
    const double Ratio = Base > 0 ? Grid / Base : 0.0;
    std::printf("%-28s %9.2f ms   %-34s %9.2f ms   ratio %6.2f%s%s\n", What, Grid * 1000, Baseline, Base * 1000,
        Ratio, benchcpu::Goal(Ratio, Goal).c_str(), Note);
}

} // namespace

int main()
{
    std::printf("A grid of %d rows of %d texts (CPU time, best of %d runs in turns)\n", kRows, kCols, kReps);
    TBench B;
    double Hide = 1e30, Unhide = 1e30, BaseHide = 1e30, BaseUnhide = 1e30;
    bool Restored = true;
    for (int i = 0; i < kReps; ++i) {
        double h, u;
        B.HideUnhideBaseline(h, u);
        BaseHide = std::min(BaseHide, h);
        BaseUnhide = std::min(BaseUnhide, u);
        B.HideUnhide(h, u);
        Hide = std::min(Hide, h);
        Unhide = std::min(Unhide, u);
        Restored = Restored && B.SameAsTable();
    }
    Report("HideRowList (every other)", Hide, "partitioning a vector of rows", BaseHide, kGoal);
    Report("UnHideRowList", Unhide, "merging the rows back", BaseUnhide, kGoal, Restored ? "" : "  ROWS DIFFER");

    double Dups = 1e30, BaseDups = 1e30;
    std::size_t Kept = 0;
    int Left = 0;
    for (int i = 0; i < kReps; ++i) {
        if (i > 0)
            B.Fill();
        BaseDups = std::min(BaseDups, B.RemoveDuplicatesBaseline(Kept));
        Dups = std::min(Dups, B.RemoveDuplicates());
        Left = B.Grid->GetRowCount();
    }
    Report("RemoveDuplicates (half)", Dups, "std::unordered_set de-duplication", BaseDups, kGoal,
        std::size_t(Left) == Kept ? "" : "  COUNTS DIFFER");

    B.Fill();
    std::vector<TRowObject> Rows;
    const auto [Ins, BaseIns] = benchcpu::BestInTurns(
        kReps, [] { }, [&] { B.InsertRemove(); }, [&] { Rows = B.Table; },
        [&] { TBench::InsertRemoveBaseline(Rows); });
    Report("InsertRows+RemoveRows @50000", Ins / kInserts, "vector insert + erase of a row", BaseIns / kInserts,
        kInsertGoal, B.SameAsTable() ? "" : "  ROWS DIFFER");
    return 0;
}
