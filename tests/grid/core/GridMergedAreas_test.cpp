// Merged areas over lines that leave the view, come, go and move: every
// covered cell stays bound to its own area by stored lines, reads and
// writes that area's base wherever it stands, and keeps its own text for
// the day the area comes apart.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Stored cells say "cCrR"; column 1 rows 2..4 are one area, row 6 columns
// 1..3 another.
struct AreaGrid : ::testing::Test {
    std::unique_ptr<TDedOzovedUrad> Grid;
    TDedOzovedUrad* G = nullptr;

    void SetUp() override { Fresh(); }
    void Fresh()
    {
        Grid = std::make_unique<TDedOzovedUrad>(nullptr);
        G = Grid.get();
        G->SetColCount(5);
        G->SetRowCount(8);
        G->SetFixedRows(0);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c)
                G->SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
        G->MergeCells(1, 2, 1, 3);
        G->MergeCells(1, 6, 3, 1);
    }
    static std::string Text(const String& s) { return s.empty() ? "-" : StringToUtf8(s); }
    // What every stored row of stored column c reads through the cell API.
    std::string Reads(int c)
    {
        std::string s;
        for (int r = 0; r < G->TotalRowCount(); ++r)
            s += (r ? " " : "") + Text(G->GetCellsEx(c, r));
        return s;
    }
    // What every stored column of stored row r reads.
    std::string RowReads(int r)
    {
        std::string s;
        for (int c = 0; c < G->GetAllColCount(); ++c)
            s += (c ? " " : "") + Text(G->GetCellsEx(c, r));
        return s;
    }
    // What every stored row of stored column c keeps as its own text.
    std::string Keeps(int c)
    {
        std::string s;
        for (int r = 0; r < G->TotalRowCount(); ++r)
            s += (r ? " " : "") + Text(G->GetGridCellsEx(c, r));
        return s;
    }
    // The area the cell shown at (c, r) lies in, in shown lines.
    std::string Area(int c, int r)
    {
        const TGridRect A = G->ShownFullCell(ShownColOf(c), ShownRowOf(r));
        return std::to_string(A.Left) + "," + std::to_string(A.Top) + "-" + std::to_string(A.Right) + ","
            + std::to_string(A.Bottom);
    }
    // Every area in view, from its base in view.
    std::string Areas()
    {
        std::string s;
        for (int r = 0; r < G->GetRowCount(); ++r)
            for (int c = 0; c < G->GetColCount(); ++c)
                if (G->IsMergedCell(G->RealColIndex(ShownColOf(c)), ShownRowOf(r))
                    && G->IsBaseCell(G->RealColIndex(ShownColOf(c)), ShownRowOf(r)))
                    s += (s.empty() ? "" : " ") + Area(c, r);
        return s;
    }
};

} // namespace

// Rows of an area out of view leave its other cells bound to it: the cells
// in view read the base wherever it is, a write through any of them lands
// on the base, and the area in view is the part of it in view.
TEST_F(AreaGrid, RowsOfAnAreaOutOfViewLeaveItsCellsBoundToIt)
{
    struct Case {
        const char* Name;
        std::vector<int> Hide;  // stored rows
        const char* AreaInView; // the area of the cell shown at 1,2
        const char* Below;      // the area of the cell shown at 1,4
    } const Cases[] = {
        { "the base row hidden", { 2 }, "1,2-1,3", "1,4-1,4" },
        { "a covered row hidden", { 3 }, "1,2-1,3", "1,4-1,4" },
        { "the last row hidden", { 4 }, "1,2-1,3", "1,4-1,4" },
        { "all but the last row hidden", { 2, 3 }, "1,2-1,2", "1,4-3,4" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh();
        for (int r : C.Hide)
            G->HideRow(r);
        EXPECT_EQ(Reads(1), "c1r0 c1r1 c1r2 c1r2 c1r2 c1r5 c1r6 c1r7");
        EXPECT_EQ(Area(1, 2), C.AreaInView);
        EXPECT_EQ(Area(1, 4), C.Below);
        EXPECT_EQ(StringToUtf8(G->GetCells(1, 2)), "c1r2");
        G->SetCells(1, 2, u"typed");
        G->UnHideRowsAll();
        EXPECT_EQ(Keeps(1), "c1r0 c1r1 typed c1r3 c1r4 c1r5 c1r6 c1r7");
        EXPECT_EQ(Reads(1), "c1r0 c1r1 typed typed typed c1r5 c1r6 c1r7");
        EXPECT_EQ(Areas(), "1,2-1,4 1,6-3,6");
    }
}

// An area whose base column is hidden shows from its first column in view:
// it reads and writes its base there.
TEST_F(AreaGrid, AnAreaWithItsBaseColumnHiddenShowsFromItsFirstColumnInView)
{
    G->HideColumn(1);
    EXPECT_EQ(Area(1, 6), "1,6-2,6");
    EXPECT_TRUE(G->IsBaseCell(2, 6));
    EXPECT_EQ(StringToUtf8(G->GetCells(2, 6)), "c1r6");
    G->SetCells(3, 6, u"typed");
    G->UnHideColumn(1);
    EXPECT_EQ(RowReads(6), "c0r6 typed typed typed c4r6");
    EXPECT_EQ(StringToUtf8(G->GetGridCell(3, 6)), "c3r6");
}

// Lines that come, go, move and change places: an area whose lines still
// stand together in their order stays (smaller when lines went; the first
// line left takes the base's place and shows the text its cell kept); one
// whose lines came apart, or have another between them, splits, every cell
// showing its own text again.
TEST_F(AreaGrid, AnAreaStaysWhileItsLinesStandTogether)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    struct Case {
        const char* Name;
        TOp Op;
        const char* Areas;
        const char* Column1; // Reads(1)
        const char* Row;     // RowReads of the horizontal area's row
        int AreaRow;
    } const Cases[] = {
        { "a row inserted above", [](TDedOzovedUrad& G) { G.InsertRows(2, 1); }, "1,3-1,5 1,7-3,7",
            "c1r0 c1r1 - c1r2 c1r2 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 7 },
        { "a row inserted inside", [](TDedOzovedUrad& G) { G.InsertRows(3, 1); }, "1,7-3,7",
            "c1r0 c1r1 c1r2 - c1r3 c1r4 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 7 },
        { "the base row removed", [](TDedOzovedUrad& G) { G.RemoveRows(2, 1); }, "1,2-1,3 1,5-3,5",
            "c1r0 c1r1 c1r3 c1r3 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 5 },
        { "a covered row removed", [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); }, "1,2-1,3 1,5-3,5",
            "c1r0 c1r1 c1r2 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 5 },
        { "a covered row moved away", [](TDedOzovedUrad& G) { G.MoveRow(3, 7); }, "1,5-3,5",
            "c1r0 c1r1 c1r2 c1r4 c1r5 c1r6 c1r7 c1r3", "c0r6 c1r6 c1r6 c1r6 c4r6", 5 },
        { "the whole area moved", [](TDedOzovedUrad& G) { G.MoveRows(2, 7, 3); }, "1,3-3,3 1,4-1,6",
            "c1r0 c1r1 c1r5 c1r6 c1r2 c1r2 c1r2 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 3 },
        { "two of its rows swapped", [](TDedOzovedUrad& G) { G.SwapRows(2, 4); }, "1,6-3,6",
            "c1r0 c1r1 c1r4 c1r3 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6 c1r6 c4r6", 6 },
        { "a column inserted inside", [](TDedOzovedUrad& G) { G.InsertCols(2, 1); }, "1,2-1,4",
            "c1r0 c1r1 c1r2 c1r2 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 - c2r6 c3r6 c4r6", 6 },
        { "a column inserted before", [](TDedOzovedUrad& G) { G.InsertCols(1, 1); }, "2,2-2,4 2,6-4,6",
            "- - - - - - - -", "c0r6 - c1r6 c1r6 c1r6 c4r6", 6 },
        { "the base column removed", [](TDedOzovedUrad& G) { G.RemoveCols(1, 1); }, "1,6-2,6",
            "c2r0 c2r1 c2r2 c2r3 c2r4 c2r5 c2r6 c2r7", "c0r6 c2r6 c2r6 c4r6", 6 },
        { "two of its columns swapped", [](TDedOzovedUrad& G) { G.SwapColumns(1, 3); }, "3,2-3,4",
            "c3r0 c3r1 c3r2 c3r3 c3r4 c3r5 c3r6 c3r7", "c0r6 c3r6 c2r6 c1r6 c4r6", 6 },
        { "its last column moved first", [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); }, "2,2-2,4",
            "c3r0 c3r1 c3r2 c3r3 c3r4 c3r5 c3r6 c3r7", "c0r6 c3r6 c1r6 c2r6 c4r6", 6 },
        // A lower count cuts the lines off: an area reaching into them keeps
        // what stays, its base alone is no area, and a count raised again
        // brings empty lines outside any area.
        { "the row count cut into it", [](TDedOzovedUrad& G) { G.SetRowCount(4); }, "1,2-1,3",
            "c1r0 c1r1 c1r2 c1r2", "c0r1 c1r1 c2r1 c3r1 c4r1", 1 },
        { "the row count cut to its base, and raised", [](TDedOzovedUrad& G) { G.SetRowCount(3); G.SetRowCount(5); },
            "", "c1r0 c1r1 c1r2 - -", "c0r1 c1r1 c2r1 c3r1 c4r1", 1 },
        { "the column count cut into it", [](TDedOzovedUrad& G) { G.SetColCount(3); }, "1,2-1,4 1,6-2,6",
            "c1r0 c1r1 c1r2 c1r2 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 c1r6", 6 },
        { "the column count cut to its base, and raised", [](TDedOzovedUrad& G) { G.SetColCount(2); G.SetColCount(4); },
            "1,2-1,4", "c1r0 c1r1 c1r2 c1r2 c1r2 c1r5 c1r6 c1r7", "c0r6 c1r6 - -", 6 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh();
        C.Op(*G);
        EXPECT_EQ(Areas(), C.Areas);
        EXPECT_EQ(Reads(1), C.Column1);
        EXPECT_EQ(RowReads(C.AreaRow), C.Row);
    }
}

// Rows hidden, then lines moved: the area follows its stored lines, and a
// row hidden above or inside it changes nothing of that.
TEST_F(AreaGrid, AnAreaFollowsItsLinesWhileRowsAreHidden)
{
    G->HideRow(0);
    G->HideRow(3);
    G->InsertRows(0, 1); // shown row 0 is stored row 1
    G->RemoveRows(3, 1); // shown row 3 is stored row 5
    G->UnHideRowsAll();
    EXPECT_EQ(Areas(), "1,3-1,4 1,6-3,6");
    EXPECT_EQ(Reads(1), "c1r0 - c1r1 c1r2 c1r2 c1r5 c1r6 c1r7");
    EXPECT_EQ(Keeps(1), "c1r0 - c1r1 c1r2 c1r3 c1r5 c1r6 c1r7");
}

// SplitRowCells splits every area of its row, SplitColumnCells every area
// over several rows in its column: an area standing in the last column in
// view, or whose only row in view is the last one, comes apart as any other.
TEST_F(AreaGrid, SplittingARowOrColumnReachesTheLastLineInView)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    struct Case {
        const char* Name;
        TOp Op;
        const char* Areas; // in view afterwards
        int Col;           // the column whose reads show the split
        const char* Reads;
    } const Cases[] = {
        { "a row whose area stands in the last column",
            [](TDedOzovedUrad& G) {
                G.MergeCells(4, 2, 1, 2);
                G.SplitRowCells(2);
            },
            "1,6-3,6", 4, "c4r0 c4r1 c4r2 c4r3 c4r4 c4r5 c4r6 c4r7" },
        { "a row whose area stands in the last column, a hidden one after it",
            [](TDedOzovedUrad& G) {
                G.MergeCells(3, 2, 1, 2);
                G.HideColumn(4);
                G.SplitRowCells(3);
                G.UnHideColumn(4);
            },
            "1,6-3,6", 3, "c3r0 c3r1 c3r2 c3r3 c3r4 c3r5 c1r6 c3r7" },
        { "a column whose area shows on the last row alone",
            [](TDedOzovedUrad& G) {
                G.MergeCells(2, 6, 1, 2);
                G.HideRow(6);
                G.SplitColumnCells(2);
                G.UnHideRowsAll();
            },
            "1,2-1,4", 2, "c2r0 c2r1 c2r2 c2r3 c2r4 c2r5 c2r6 c2r7" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh();
        C.Op(*G);
        EXPECT_EQ(Areas(), C.Areas);
        EXPECT_EQ(Reads(C.Col), C.Reads);
    }
}
