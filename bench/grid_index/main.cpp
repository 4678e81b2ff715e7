// The string grid's display/real row mapping with half of the rows hidden:
// nanoseconds per DisplayToRealRow and RealToDisplayRow call at 100,000 and
// at 1,000 rows, against a plain table lookup over the same rows and the
// walk over the rows the mapping replaces.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/CpuTime.h"
#include "grid/core/DedOzovedUrad.h"

namespace {

// A grid of Rows real rows with every second row (1, 3, 5, ...) in the
// hidden-row store: the largest number of separate hidden runs.
struct TBenchGrid {
    TDedOzovedUrad Grid { nullptr };
    std::vector<int> DisplayToReal; // the answers, as a plain table
    std::vector<int> RealToDisplay;

    explicit TBenchGrid(int Rows)
    {
        Grid.SetRowCount(Rows - Rows / 2);
        Grid.GetGridItems()->BeginUpdate();
        for (int r = 1; r < Rows; r += 2)
            static_cast<TGridItem*>(Grid.GetGridItems()->Add())->SetIdx(r);
        Grid.GetGridItems()->EndUpdate();
        for (int r = 0; r < Rows; ++r) {
            if (r % 2 == 0)
                DisplayToReal.push_back(r);
            RealToDisplay.push_back((r + 1) / 2);
        }
    }
};

// Queries in a random order, so that neither the caches nor the branch
// predictor learn the sequence.
std::vector<int> Queries(int Range, int Count)
{
    std::mt19937 Random(7);
    std::vector<int> q(static_cast<std::size_t>(Count));
    for (int& v : q)
        v = int(Random() % unsigned(Range));
    return q;
}

constexpr int kRounds = 9;

// Nanoseconds of one pass over the queries, in CPU time of this thread.
template<class Map>
double PassNs(const std::vector<int>& q, Map map)
{
    long Sink = 0;
    const double s = benchcpu::Time([&] {
        for (int v : q)
            Sink += map(v);
    });
    if (Sink == 42)
        std::printf("(sink)\n");
    return s * 1e9 / double(q.size());
}

template<class Map>
double NsPerCall(const std::vector<int>& q, Map map)
{
    double Best = 1e30;
    for (int Rep = 0; Rep < kRounds; ++Rep)
        Best = std::min(Best, PassNs(q, map));
    return Best;
}

// The mapping as a walk over the real rows with a binary search per row.
int Walk(const std::vector<int>& SortedHidden, int D)
{
    int InView = 0;
    for (int r = 0;; ++r) {
        if (std::binary_search(SortedHidden.begin(), SortedHidden.end(), r))
            continue;
        if (InView == D)
            return r;
        ++InView;
    }
}

struct TFigures {
    double ToReal { 1e30 }, ToDisplay { 1e30 }, TableToReal { 1e30 }, TableToDisplay { 1e30 }, Walk { 0 };
};

// One grid's mapping and its plain table, with the queries for it.
struct TSide {
    int Rows;
    TBenchGrid B;
    std::vector<int> qd, qr;
    TFigures F;

    explicit TSide(int RowCount)
        : Rows(RowCount)
        , B(RowCount)
        , qd(Queries(B.Grid.GetRowCount(), 2000000))
        , qr(Queries(RowCount, 2000000))
    {
        // Both forms check themselves against the table once.
        TDedOzovedUrad& G = B.Grid;
        for (int i = 0; i < 1000; ++i) {
            if (G.DisplayToRealRow(TDisplayRow(qd[std::size_t(i)])).Value != B.DisplayToReal[std::size_t(qd[std::size_t(i)])]
                || G.RealToDisplayRow(TRealRow(qr[std::size_t(i)])).Value != B.RealToDisplay[std::size_t(qr[std::size_t(i)])]) {
                std::printf("wrong answer at %d rows\n", Rows);
                break;
            }
        }
    }

    // One round of every figure but the walk.
    void Round()
    {
        TDedOzovedUrad& G = B.Grid;
        F.ToReal = std::min(F.ToReal, PassNs(qd, [&](int v) { return G.DisplayToRealRow(TDisplayRow(v)).Value; }));
        F.ToDisplay = std::min(F.ToDisplay, PassNs(qr, [&](int v) { return G.RealToDisplayRow(TRealRow(v)).Value; }));
        F.TableToReal = std::min(F.TableToReal, PassNs(qd, [&](int v) { return B.DisplayToReal[std::size_t(v)]; }));
        F.TableToDisplay
            = std::min(F.TableToDisplay, PassNs(qr, [&](int v) { return B.RealToDisplay[std::size_t(v)]; }));
    }

    void MeasureWalk()
    {
        std::vector<int> Hidden;
        for (int r = 1; r < Rows; r += 2)
            Hidden.push_back(r);
        const std::vector<int> qw = Queries(B.Grid.GetRowCount(), Rows >= 100000 ? 200 : 20000);
        F.Walk = NsPerCall(qw, [&](int v) { return Walk(Hidden, v); });
    }

    void Print() const
    {
        std::printf("%6d rows, %6d hidden: DisplayToRealRow %6.1f ns, RealToDisplayRow %6.1f ns | table %5.1f / %5.1f ns"
                    " | walk %10.0f ns\n",
            Rows, Rows / 2, F.ToReal, F.ToDisplay, F.TableToReal, F.TableToDisplay, F.Walk);
    }
};

constexpr double kGoal = 2.0;

} // namespace

int main()
{
    // The two grids in turns, round after round, the best of each: a busy
    // spell of the machine falls on both sides of the ratio alike.
    TSide SmallSide(1000), LargeSide(100000);
    for (int Rep = 0; Rep < kRounds; ++Rep) {
        SmallSide.Round();
        LargeSide.Round();
    }
    SmallSide.MeasureWalk();
    LargeSide.MeasureWalk();
    std::printf("CPU time, best of %d rounds in turns\n", kRounds);
    SmallSide.Print();
    LargeSide.Print();
    const TFigures& Small = SmallSide.F;
    const TFigures& Large = LargeSide.F;
    const double ToReal = Large.ToReal / Small.ToReal, ToDisplay = Large.ToDisplay / Small.ToDisplay;
    std::printf("ratio 100000 : 1000 rows  DisplayToRealRow %.2f, RealToDisplayRow %.2f%s\n", ToReal, ToDisplay,
        benchcpu::Goal(std::max(ToReal, ToDisplay), kGoal).c_str());
    std::printf("ratio grid : table        DisplayToRealRow %.2f / %.2f, RealToDisplayRow %.2f / %.2f (1000 / 100000 rows)\n",
        Small.ToReal / Small.TableToReal, Large.ToReal / Large.TableToReal, Small.ToDisplay / Small.TableToDisplay,
        Large.ToDisplay / Large.TableToDisplay);
    std::printf("ratio walk : grid         %.0f / %.0f (1000 / 100000 rows)\n", Small.Walk / Small.ToReal,
        Large.Walk / Large.ToReal);
    return 0;
}
