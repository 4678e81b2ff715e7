// Sorting by header clicks on a shown grid with the real data views: the
// clicks go through the window's message path as real input does.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

struct SortClicks : TShownGrid {
    void SetUp() override
    {
        SetCollationLocale("en_US");
        TShownGrid::SetUp();
    }
    void Fill(const std::vector<String>& Texts)
    {
        Grid->SetRowCount(int(Texts.size()) + 1);
        for (int r = 0; r < int(Texts.size()); ++r)
            Grid->SetCells(1, r + 1, Texts[std::size_t(r)]);
    }
    std::vector<String> Column()
    {
        std::vector<String> Texts;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Texts.push_back(Grid->GetCells(1, r));
        return Texts;
    }
    void ClickHeader() { ClickCell(1, 0, 20, 8); }
};

} // namespace

// With UndoSort the third click brings back the order the rows had before
// the first one, not the ascending order of the first click.
TEST_F(SortClicks, ThreeClicksWithUndoSortBringBackTheOriginalOrder)
{
    const std::vector<String> Original { u"pear", u"apple", u"fig", u"cherry", u"banana" };
    Fill(Original);
    Grid->GetSortSettings()->SetShow(true);
    Grid->GetSortSettings()->SetRow(0);
    Grid->GetSortSettings()->SetUndoSort(true);
    ClickHeader();
    EXPECT_EQ(Column(), (std::vector<String> { u"apple", u"banana", u"cherry", u"fig", u"pear" }));
    ClickHeader();
    EXPECT_EQ(Column(), (std::vector<String> { u"pear", u"fig", u"cherry", u"banana", u"apple" }));
    ClickHeader();
    EXPECT_EQ(Column(), Original);
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), -1);
    // And the next round starts from that order again.
    ClickHeader();
    ClickHeader();
    ClickHeader();
    EXPECT_EQ(Column(), Original);
}

// A sort parks the focus on a spare row while the rows move, with every
// column in view: that row's cell in the focus column may be covered by a
// merged area then, and the hand-off to the area's first column must not
// stick. The focus ends in its own column, on its row (MoveRowOnSort) or at
// its place. Stored column 2 hidden: the area (stored 1..3) shows as
// columns 1..2, and the focus column 3 (stored 4) lies beside it, though
// column 3 falls in the area while every column is in view.
TEST_F(SortClicks, ASortLeavesTheFocusInItsColumnPastMergedAreas)
{
    struct Case {
        const char* Name;
        bool MoveRow, Hidden;
        TPoint From, To;
    } const Cases[] = {
        { "the focus row \"d\" stays at its place", false, false, { 2, 2 }, { 2, 2 } },
        { "the focus row \"d\" follows the sort", true, false, { 2, 2 }, { 2, 4 } },
        { "the area's own row stays, a column hidden", false, true, { 3, 4 }, { 3, 4 } },
        { "the area's own row follows, a column hidden", true, true, { 3, 4 }, { 3, 1 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnHideColumnsAll();
        Grid->SplitAllCells();
        Grid->SetColCount(5);
        Fill({ u"b", u"d", u"c", u"a" });
        Grid->GetNavigation()->SetMoveRowOnSort(C.MoveRow);
        // Row "a" merged over stored columns 1..2, or 1..3 with 2 hidden.
        Grid->MergeCells(1, 4, C.Hidden ? 3 : 2, 1);
        if (C.Hidden)
            Grid->HideColumn(2);
        Grid->FocusCell(C.From.X, C.From.Y);
        ASSERT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), C.From);
        Grid->Sort(1, sdAscending);
        ASSERT_EQ(Column(), (std::vector<String> { u"a", u"b", u"c", u"d" }));
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), C.To);
    }
}

// While the rows move every column is in view, so a hidden column left of
// the focus shifts the stored column its index names: there the focus row
// may be a covered cell of a merged area that spans rows, whose hand-off to
// the area's base took the focus to another row. The focus stays on its own
// cell (stored column 3, on row "d", beside the area over stored column 2
// of rows "b" and "d"; stored column 1 hidden), at its row's place or with
// its row; with a node over the rows the sort orders the node's rows.
TEST_F(SortClicks, ASortKeepsTheFocusOffAnAreaAHiddenColumnShiftsOntoIt)
{
    struct Case {
        const char* Name;
        bool Node, Single, MoveRow;
        int To; // the focus row after the sort, below the node row if any
    } const Cases[] = {
        { "one column alone, the focus row following", false, true, true, 2 },
        { "one column alone, the focus at its place", false, true, false, 2 },
        { "whole rows, the focus row following", false, false, true, 4 },
        { "whole rows, the focus at its place", false, false, false, 2 },
        { "a node's rows, one column alone, the focus row following", true, true, true, 2 },
        { "a node's rows, the focus row following", true, false, true, 4 },
        { "a node's rows, the focus at its place", true, false, false, 2 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnHideColumnsAll();
        Grid->SplitAllCells();
        Grid->SetColCount(5);
        const int Top = C.Node ? 1 : 0;
        Fill(C.Node ? std::vector<String> { u"n", u"b", u"d", u"c", u"a" } : std::vector<String> { u"b", u"d", u"c", u"a" });
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Grid->SetCells(4, r, Grid->GetCells(1, r));
        if (C.Node)
            Grid->AddNode(1, 5);
        Grid->GetSortSettings()->SetSingleColumn(C.Single);
        Grid->GetNavigation()->SetMoveRowOnSort(C.MoveRow);
        Grid->MergeCells(2, Top + 1, 1, 2);
        Grid->HideColumn(1);
        Grid->FocusCell(2, Top + 2);
        ASSERT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, Top + 2));
        Grid->Sort(4, sdAscending);
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, Top + C.To));
        Grid->RemoveAllNodes();
    }
}

// With the focus row following, the sort parks the focus on the last row
// while the rows move. An area there (stored columns 1..2 of rows 3..4)
// must not take the focus to its base on the way: the focus came back in
// the base's column, onto the area over column 1 of rows 1..2, and ended
// on that area's row. Column 4 is in order already, so no row moves.
TEST_F(SortClicks, ASortParksTheFocusPastTheAreasOfTheLastRow)
{
    for (const bool Single : { true, false }) {
        SCOPED_TRACE(Single ? "one column alone" : "whole rows");
        Grid->SplitAllCells();
        Grid->SetColCount(5);
        Fill({ u"a", u"b", u"c", u"d" });
        for (int r = 1; r <= 4; ++r)
            Grid->SetCells(4, r, Grid->GetCells(1, r));
        Grid->GetSortSettings()->SetSingleColumn(Single);
        Grid->GetNavigation()->SetMoveRowOnSort(true);
        Grid->MergeCells(1, 3, 2, 2);
        Grid->MergeCells(1, 1, 1, 2);
        Grid->FocusCell(2, 2);
        ASSERT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, 2));
        Grid->Sort(4, sdAscending);
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, 2));
    }
}

// With the focus at its place, a range selection stays where it was through
// a sort, whatever column is hidden. While the rows move every column is in
// view and the focus keeps its own column, so it may come to stand on the
// column index the range's other corner names: the range is no single cell
// for that, and both corners come back. With the focus row following the
// sort, the focus goes with its row and the range down to the focus cell.
// Stored column 1 hidden; the range over shown columns 1..2 (stored 2..3),
// the focus at either end, on row "a" (2), which the sort takes to row 1.
TEST_F(SortClicks, ARangeKeepsBothCornersThroughASortWithAHiddenColumn)
{
    struct Case {
        const char* Name;
        TGridRect Sel; // the anchor first, the focus second
        bool Indexed, MoveRow;
    } const Cases[] = {
        { "one row, the focus at the left end", { 2, 2, 1, 2 }, false, false },
        { "one row, the focus at the right end", { 1, 2, 2, 2 }, false, false },
        { "two rows, the focus at the left end", { 2, 1, 1, 2 }, false, false },
        { "two rows, the focus at the right end", { 1, 3, 2, 2 }, false, false },
        { "one row, the focus at the left end, an indexed sort", { 2, 2, 1, 2 }, true, false },
        { "the focus row following, the focus at the left end", { 2, 2, 1, 2 }, false, true },
        { "the focus row following, the focus at the right end", { 1, 2, 2, 2 }, false, true },
        { "the focus row following an indexed sort", { 2, 1, 1, 2 }, true, true },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnHideColumnsAll();
        Grid->SetColCount(4);
        Fill({ u"c", u"a", u"b" });
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Grid->SetCells(2, r, Grid->GetCells(1, r));
        Grid->GetNavigation()->SetMoveRowOnSort(C.MoveRow);
        Grid->HideColumn(1);
        Grid->SetSelection(C.Sel);
        ASSERT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(C.Sel.Right, C.Sel.Bottom));
        if (C.Indexed) {
            Grid->GetSortIndexes().Clear();
            Grid->GetSortIndexes().AddIndex(1, true);
            Grid->QSortIndexed();
        } else {
            Grid->Sort(1, sdAscending);
        }
        // Shown column 1 is stored column 2, which holds the same texts.
        ASSERT_EQ(Column(), (std::vector<String> { u"a", u"b", u"c" }));
        const TGridRect Sel = Grid->GetSelection();
        if (C.MoveRow) {
            EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(C.Sel.Right, 1));
            EXPECT_EQ(Sel, (TGridRect { C.Sel.Right, 1, C.Sel.Right, 1 }));
            continue;
        }
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(C.Sel.Right, C.Sel.Bottom));
        EXPECT_EQ(std::min(Sel.Left, Sel.Right), 1);
        EXPECT_EQ(std::max(Sel.Left, Sel.Right), 2);
        EXPECT_EQ(std::min(Sel.Top, Sel.Bottom), std::min(C.Sel.Top, C.Sel.Bottom));
        EXPECT_EQ(std::max(Sel.Top, Sel.Bottom), std::max(C.Sel.Top, C.Sel.Bottom));
    }
}

// A control placed over a cell belongs to that cell: it goes wherever the
// cell's text goes and shows over it, or not at all while the cell is out
// of view. The control starts on stored column 2 of row 4 ("a").
TEST_F(SortClicks, ACellControlFollowsItsCellThroughSortsHidingAndGrouping)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Op;
    } const Cases[] = {
        { "sort", [](TDedOzovedUrad& G) { G.SortByColumn(1); } },
        { "column hidden", [](TDedOzovedUrad& G) { G.HideColumn(1); } },
        { "column hidden and shown", [](TDedOzovedUrad& G) { G.HideColumn(2); G.UnHideColumn(2); } },
        { "grouped", [](TDedOzovedUrad& G) { G.Group(1); } },
        { "grouped and ungrouped", [](TDedOzovedUrad& G) { G.Group(1); G.UnGroup(); } },
        { "its own column hidden", [](TDedOzovedUrad& G) { G.HideColumn(2); } },
        { "every row back while its column is hidden",
            [](TDedOzovedUrad& G) {
                G.HideColumn(2);
                G.HideRow(2);
                G.UnHideRowsAll();
            } },
        { "its row back while its column is hidden",
            [](TDedOzovedUrad& G) {
                G.HideColumn(2);
                G.HideRow(4);
                G.UnHideRow(4);
            } },
        { "its row exchanged by a program", [](TDedOzovedUrad& G) { G.SortSwapRows(4, 1); } },
        { "its cell exchanged", [](TDedOzovedUrad& G) { G.SwapCells(TGridCoord { 2, 4 }, TGridCoord { 3, 1 }); } },
        { "its row the last-row footer's, rows added",
            [](TDedOzovedUrad& G) {
                G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                G.GetFloatingFooter()->SetVisible(true);
                G.SetRowCount(G.GetRowCount() + 2);
                G.GetFloatingFooter()->SetVisible(false);
            } },
        { "its node row's first child made",
            [](TDedOzovedUrad& G) {
                G.AddNode(4, 1);
                G.InsertChildRow(4, 0);
            } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetColCount(4);
        Fill({ u"b", u"d", u"c", u"a" });
        Grid->SetCells(2, 4, u"here");
        auto* Shape = new TShape(Grid);
        Shape->SetEnabled(false);
        Grid->SetCellControls(2, 4, Shape);
        C.Op(*Grid);
        Headless::PumpUntilIdle();
        int Col = -1, Row = -1;
        for (int c = 0; c < Grid->GetColCount(); ++c)
            for (int r = 0; r < Grid->GetRowCount(); ++r)
                if (Grid->GetCellControls(c, r) == Shape) {
                    Col = c;
                    Row = r;
                }
        ASSERT_GE(Row, 0) << "no cell holds the control";
        EXPECT_EQ(Grid->GetCells(Col, Row), u"here");
        // Found by its shown column (Cells names stored ones); a hidden one
        // has none.
        int Shown = -1;
        for (int c = 0; c < Grid->GetColCount(); ++c)
            if (Grid->GetRealCell(c, Row) == u"here")
                Shown = c;
        if (Shown < 0) {
            EXPECT_FALSE(Shape->GetVisible());
        } else {
            const TRect R = Grid->CellRect(Shown, Row);
            EXPECT_TRUE(Shape->GetVisible());
            EXPECT_EQ(TPoint(Shape->GetLeft(), Shape->GetTop()), TPoint(R.Left, R.Top));
        }
        Grid->SetCellControls(Col, Row, nullptr);
        delete Shape;
        Grid->UnHideColumnsAll();
        Grid->ClearAll();
    }
}

// A control lives in its cell's properties: a cell cleared, cut off by a
// lower column count or given whole new properties lets it go, and it no
// longer shows over the cell.
TEST_F(SortClicks, ACellControlGoesWithItsClearedCell)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Op;
    } const Cases[] = {
        { "the cell cleared", [](TDedOzovedUrad& G) { G.ClearRect(2, 3, 2, 3); } },
        { "the normal cells cleared", [](TDedOzovedUrad& G) { G.ClearNormalCells(); } },
        { "the grid cleared", [](TDedOzovedUrad& G) { G.Clear(); } },
        { "every cell cleared", [](TDedOzovedUrad& G) { G.ClearAll(); } },
        { "its column cut off", [](TDedOzovedUrad& G) { G.SetColCount(2); } },
        { "whole new properties given", [](TDedOzovedUrad& G) { G.SetCellProperties(2, 3, new TCellProperties(&G, 2, 3)); } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetColCount(4);
        Fill({ u"b", u"d", u"c", u"a" });
        auto* Shape = new TShape(Grid);
        Shape->SetEnabled(false);
        Grid->SetCellControls(2, 3, Shape);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Shape->GetVisible());
        C.Op(*Grid);
        Headless::PumpUntilIdle();
        for (int c = 0; c < Grid->GetColCount(); ++c)
            for (int r = 0; r < Grid->GetRowCount(); ++r)
                EXPECT_EQ(Grid->GetCellControls(c, r), nullptr) << "cell " << c << "," << r;
        EXPECT_FALSE(Shape->GetVisible());
        EXPECT_EQ(Grid->GetNumCellControls(), 0);
        delete Shape;
        Grid->ClearAll();
    }
}

// The rows a sort moves pass through other orders on their way: a merged
// area whose rows end together and in their order stays whole, even when a
// cell control placed between the exchanges (a range sort has no update
// block of its own) would read the area with its rows still turned round.
TEST_F(SortClicks, AMergedAreaWhoseRowsEndTogetherStaysThroughASortWithCellControls)
{
    using TSort = std::function<void(TDedOzovedUrad&)>;
    const std::pair<const char*, TSort> Sorts[] = {
        { "QuickSort", [](TDedOzovedUrad& G) {
             G.GetSortSettings()->SetDirection(sdAscending);
             G.QuickSort(1, 1, 4);
         } },
        { "QuickSortIndexed", [](TDedOzovedUrad& G) {
             G.GetSortIndexes().Clear();
             G.GetSortIndexes().AddIndex(1, true);
             G.QuickSortIndexed(1, 4);
         } },
        { "Sort", [](TDedOzovedUrad& G) { G.Sort(1, sdAscending); } },
    };
    for (const auto& [Name, Run] : Sorts)
        for (const bool HiddenCol : { false, true }) {
            SCOPED_TRACE(std::string(Name) + (HiddenCol ? ", a column hidden" : ""));
            Grid->SetColCount(5);
            // Row 1 stays; rows 4, 2 and 3 exchange so that the area's rows
            // 2 and 3 stand turned round after the first exchange.
            Fill({ u"a", u"c", u"d", u"b" });
            Grid->SetCells(2, 2, u"area");
            Grid->SetCells(3, 3, u"own");
            Grid->MergeCells(2, 2, 2, 2);
            auto* Shape = new TShape(Grid);
            Shape->SetEnabled(false);
            Grid->SetCellControls(4, 1, Shape);
            if (HiddenCol)
                Grid->HideColumn(0);
            Headless::PumpUntilIdle();
            Run(*Grid);
            Headless::PumpUntilIdle();
            Grid->UnHideColumnsAll();
            EXPECT_EQ(Column(), (std::vector<String> { u"a", u"b", u"c", u"d" }));
            for (int c : { 2, 3 })
                for (int r : { 3, 4 }) {
                    EXPECT_TRUE(Grid->IsMergedCell(c, r)) << "cell " << c << "," << r;
                    EXPECT_EQ(Grid->GetCellEx(c, r), u"area") << "cell " << c << "," << r;
                }
            // Taken apart, the covered cell still holds its own text.
            Grid->SplitCells(2, 3);
            EXPECT_EQ(Grid->GetCellEx(3, 4), u"own");
            Grid->SetCellControls(4, 1, nullptr);
            delete Shape;
            Grid->ClearAll();
        }
}
