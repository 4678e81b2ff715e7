// The base grid's cell store against a plain table of strings, and the
// cost of cell geometry as the row count grows.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "grid/core/store/BaseGrid.h"

namespace {

// With 15 columns this gives 1,500,000 cells for each timed write and each timed read of every
// side.
constexpr int kRows = 100000;
constexpr int kCols = 15;
// The Cells side's combined ratio is passed to benchcpu::Goal with this value, and the returned
// text is appended to that ratio line.
constexpr double kCellsGoal = 1.0;
// The worse of the two 100,000 : 1000 row ratios is passed to benchcpu::Goal with this value.
constexpr double kGeometryGoal = 1.5;

// Answers the four overridden hooks so that no row is a node or a summary and no cell has a check
// box; SetCheckBoxFromText does nothing.
class TBenchGrid : public TBaseGrid {
public:
    bool IsNode(int) override { return false; }
    bool IsSummary(int) override { return false; }
    bool CellHasCheckBox(int, int) override { return false; }
    void SetCheckBoxFromText(int, int, const String&) override { }
};

// Listing-like field texts: names, streets, suburbs, phone numbers.
std::vector<String> Fields()
{
    // Every row gets the same texts, one per column, each told apart by its column number and a
    // suffix of 1000 + c * 37. Column 2, for example, ends in "Springfield 21074".
    std::vector<String> f;
    for (int c = 0; c < kCols; ++c)
        f.push_back(Utf8ToString("Field " + std::to_string(c) + " Smith & Sons Plumbing, 12 Main Street, Springfield 2"
            + std::to_string(1000 + c * 37)));
    return f;
}

// One way of keeping the cells: a write of every cell and a read of every
// cell, each timed in CPU seconds of this thread.
struct TSide {
    const char* Name;
    std::function<void()> Write;
    std::function<std::size_t()> Read;
    // Both start at 1e9 seconds, so the first round's time always replaces them under std::min.
    double WriteS { 1e9 }, ReadS { 1e9 };
};

// The fastest of five rounds for each side, the sides taken in turns within
// a round, so that a busy spell of the machine falls on all of them alike.
void Measure(std::vector<TSide*> sides)
{
    for (int rep = 0; rep < 5; ++rep)
        for (TSide* side : sides) {
            // Each side's write is followed at once by its own read, so the read always finds the
            // cells its write just stored.
            side->WriteS = std::min(side->WriteS, benchcpu::Time(side->Write));
            std::size_t chars = 0;
            // The count is captured so that the read's result is used. Zero cells read means the
            // side read nothing, which is printed.
            side->ReadS = std::min(side->ReadS, benchcpu::Time([&] { chars = side->Read(); }));
            if (chars == 0)
                std::printf("nothing read\n");
        }
    for (const TSide* side : sides)
        std::printf("%-22s write %7.1f ms, read %7.1f ms\n", side->Name, side->WriteS * 1000, side->ReadS * 1000);
}

void StoreBenchmark()
{
    const std::vector<String> fields = Fields();
    std::printf("%d cells (%d rows x %d columns), CPU time, best of 5 in turns\n", kRows * kCols, kRows, kCols);

    std::vector<std::vector<std::u16string>> table;
    TSide tableSide { "vector<vector<string>>", [&] {
        // assign rebuilds the whole table in each round, so the timed write includes allocating
        // 100,000 row vectors and releasing the previous table.
        table.assign(kRows, std::vector<std::u16string>(kCols));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                table[std::size_t(r)][std::size_t(c)] = fields[std::size_t(c)];
    }, [&] {
        std::size_t n = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                // Each cell is copied into v before its size is taken, so the read cost includes
                // one string copy per cell.
                std::u16string v = table[std::size_t(r)][std::size_t(c)];
                n += v.size();
            }
        return n;
    } };

    TBenchGrid cellsGrid;
    // The row and column counts are set once, outside the timed write, so every round writes into
    // a grid of the same size.
    cellsGrid.SetColCount(kCols);
    cellsGrid.SetRowCount(kRows);
    TSide cellsSide { "Cells", [&] {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                cellsGrid.SetCells(c, r, fields[std::size_t(c)]);
    }, [&] {
        std::size_t n = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                n += cellsGrid.GetCells(c, r).size();
        return n;
    } };

    TBenchGrid rawGrid;
    rawGrid.SetColCount(kCols);
    rawGrid.SetRowCount(kRows);
    TSide rawSide { "raw store", [&] {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                rawGrid.SetGridCell(c, r, fields[std::size_t(c)]);
    }, [&] {
        std::size_t n = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                n += rawGrid.GetGridCell(c, r).size();
        return n;
    } };

    // The three sides run in this order within each of the five rounds.
    Measure({ &tableSide, &cellsSide, &rawSide });
    const double tableW = tableSide.WriteS, tableR = tableSide.ReadS;
    const double cellsW = cellsSide.WriteS, cellsR = cellsSide.ReadS;
    const double rawW = rawSide.WriteS, rawR = rawSide.ReadS;
    // Write and read together against the table. For example, a table at 100 + 50 ms and Cells at
    // 120 + 60 ms gives 180 / 150 = 1.20.
    const double cellsBoth = (cellsW + cellsR) / (tableW + tableR);
    std::printf("ratio Cells : table     write %.2f, read %.2f, both %.2f%s\n", cellsW / tableW, cellsR / tableR,
        cellsBoth, benchcpu::Goal(cellsBoth, kCellsGoal).c_str());
    std::printf("ratio raw store : table write %.2f, read %.2f, both %.2f\n", rawW / tableW, rawR / tableR,
        (rawW + rawR) / (tableW + tableR));
}

// Nanoseconds per CellRect + MouseToCell pair over the rows in view.
double GeometryNs(int rows, bool nearEnd)
{
    // Each call builds a fresh 800 x 600 grid, so no row heights or scroll position carry over
    // between measurements.
    TBenchGrid g;
    g.SetBounds(0, 0, 800, 600);
    g.SetColCount(kCols);
    g.SetRowCount(rows);
    // Every third row from row 1 gets a height of 18 + r % 7: row 1 gets 19, row 4 gets 22 and row
    // 7 gets 18. The rows therefore differ in height.
    for (int r = 1; r < rows; r += 3)
        g.SetRowHeights(r, 18 + r % 7);
    // The top row is 1 or rows - 40; with 100,000 rows the latter is 99,960. The top row is then
    // read back from the grid, and the loop uses that value.
    g.SetTopRow(nearEnd ? rows - 40 : 1);
    const int top = g.GetTopRow();
    constexpr int kCalls = 2000000;
    long sink = 0;
    const double ns = benchcpu::Time([&] {
        for (int i = 0; i < kCalls; ++i) {
            // Rows cycle through the 20 rows from the top and columns through 0..14, so the (row,
            // col) pairs repeat every 60 calls.
            const int row = top + i % 20, col = i % kCols;
            const TRect rc = g.CellRect(col, row);
            int c = 0, r = 0;
            // The point is one pixel inside the rectangle's top-left corner. The column and row
            // found are summed into sink so that the calls cannot be dropped.
            g.MouseToCell(rc.Left + 1, rc.Top + 1, c, r);
            sink += c + r;
        }
    }) * 1e9 / kCalls;
    if (sink == 0)
        std::printf("no cells hit\n");
    return ns;
}

// The four grids in turns, the best of five rounds each.
void GeometryBenchmark()
{
    // The first index picks the row count (0 for 1000, 1 for kRows); the second is 0 for TopRow
    // near the start and 1 for near the end.
    double ns[2][2] = { { 1e9, 1e9 }, { 1e9, 1e9 } };
    const int counts[2] = { 1000, kRows };
    // Each round measures all four grids before the next round begins, and each cell keeps its
    // fastest time.
    for (int rep = 0; rep < 5; ++rep)
        for (int i = 0; i < 2; ++i)
            for (int end = 0; end < 2; ++end)
                ns[i][end] = std::min(ns[i][end], GeometryNs(counts[i], end == 1));
    for (int i = 0; i < 2; ++i)
        for (int end = 0; end < 2; ++end) {
            std::printf("CellRect + MouseToCell, %6d rows, TopRow near the %s: %6.1f ns per call\n", counts[i],
                end ? "end  " : "start", ns[i][end]);
        }
    // For example, a start ratio of 1.1 and an end ratio of 1.4 make 1.4 the value checked against
    // kGeometryGoal.
    const double worst = std::max(ns[1][0] / ns[0][0], ns[1][1] / ns[0][1]);
    std::printf("ratio %d : 1000 rows   start %.2f, end %.2f%s\n", kRows, ns[1][0] / ns[0][0], ns[1][1] / ns[0][1],
        benchcpu::Goal(worst, kGeometryGoal).c_str());
}

} // namespace

int main()
{
    StoreBenchmark();
    GeometryBenchmark();
    return 0;
}
