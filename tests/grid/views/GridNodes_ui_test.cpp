// Row nodes opened and closed by a press on their glyph, on a shown grid:
// the press goes through the window's message path as real input does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/grid/core/InkProbe.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

// Rows 1..6 hold "r1".."r6" in column 1; node A spans rows 1..3 and node B
// rows 4..6, with their glyphs in column 0.
struct NodeClicks : TShownGrid {
    std::vector<std::string> Log;
    bool AllowExpand = true;

    void SetUp() override
    {
        TShownGrid::SetUp();
        Grid->SetRowCount(7);
        for (int r = 1; r <= 6; ++r)
            Grid->SetCells(1, r, u"r" + IntToStr(r));
        Grid->AddNode(1, 3);
        Grid->AddNode(4, 3);
        auto Event = [this](const char* Name) {
            return [this, Name](TObject*, int ARow, int RealRow) {
                Log.push_back(std::string(Name) + " " + std::to_string(ARow) + "/" + std::to_string(RealRow));
            };
        };
        Grid->OnClickCell = [this](TObject*, int ARow, int ACol) {
            Log.push_back("cell " + std::to_string(ACol) + "," + std::to_string(ARow));
        };
        Grid->OnBeforeExpandNode = [this](TObject*, int ARow, int RealRow, bool& Allow) {
            Log.push_back("may expand " + std::to_string(ARow) + "/" + std::to_string(RealRow));
            Allow = AllowExpand;
        };
        Grid->OnBeforeContractNode = [this](TObject*, int ARow, int RealRow, bool&) {
            Log.push_back("may contract " + std::to_string(ARow) + "/" + std::to_string(RealRow));
        };
        Grid->OnExpandNode = Event("expanded");
        Grid->OnContractNode = Event("contracted");
    }
    // Column 1 of the rows in view.
    std::vector<String> Shown()
    {
        std::vector<String> Texts;
        for (int r = Grid->GetFixedRows(); r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowHeights(r) > 0)
                Texts.push_back(Grid->GetCells(1, r));
        return Texts;
    }
    // A press on the glyph of the node in view at display row ARow.
    std::vector<std::string> PressGlyph(int ARow)
    {
        Log.clear();
        ClickCell(0, ARow, 8, Grid->GetRowHeights(ARow) / 2);
        return Log;
    }
};

} // namespace

// A glyph press closes an open node and opens a closed one, with the
// events before and after; the rows below a closed node give the next node
// another display row, and the press names both rows. A refused expansion
// leaves the node closed.
TEST_F(NodeClicks, AGlyphPressClosesAndOpensItsNode)
{
    for (int Fixed : { 0, 1 }) {
        SCOPED_TRACE(Fixed ? "glyphs in a fixed column" : "glyphs in a normal column");
        Grid->SetFixedCols(Fixed);
        Headless::PumpUntilIdle();
        using L = std::vector<std::string>;
        using T = std::vector<String>;

        EXPECT_EQ(PressGlyph(1), (L { "cell 0,1", "may contract 1/1", "contracted 1/1" }));
        EXPECT_EQ(Shown(), (T { u"r1", u"r4", u"r5", u"r6" }));

        EXPECT_EQ(PressGlyph(2), (L { "cell 0,2", "may contract 2/4", "contracted 2/4" }));
        EXPECT_EQ(Shown(), (T { u"r1", u"r4" }));

        AllowExpand = false;
        EXPECT_EQ(PressGlyph(2), (L { "cell 0,2", "may expand 2/4" }));
        EXPECT_EQ(Shown(), (T { u"r1", u"r4" }));

        AllowExpand = true;
        EXPECT_EQ(PressGlyph(2), (L { "cell 0,2", "may expand 2/4", "expanded 2/4" }));
        EXPECT_EQ(PressGlyph(1), (L { "cell 0,1", "may expand 1/1", "expanded 1/1" }));
        EXPECT_EQ(Shown(), (T { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    }
}

// A press finds a node's glyph where it is drawn, one indent into the node
// column's cell from its left end, or right to left mirrored from its right
// end: a press on either end of the drawn glyph closes or opens the node, a
// press at the mirror of its middle within the cell does neither. The tree
// lines stand at the glyph's end.
TEST_F(NodeClicks, AGlyphIsPressedWhereItIsDrawn)
{
    Grid->SetFixedCols(0);
    Grid->GetCellNode()->SetShowTree(false);
    TBitmap Surface;
    using L = std::vector<std::string>;
    for (const bool RightToLeft : { false, true }) {
        SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
        Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        Headless::PumpUntilIdle();
        const TRect Cell = Grid->CellRect(0, 1);
        // Clear of the grid lines and the focus frame.
        const TRect Inner(Cell.Left + 3, Cell.Top + 3, Cell.Right - 3, Cell.Bottom - 3);
        Grid->RemoveNode(1);
        const TRect Glyph = InkAddedBy(Grid, Surface, Inner, [&] { Grid->AddNode(1, 3); });
        ASSERT_FALSE(Glyph.IsEmpty()) << "no glyph drawn";
        EXPECT_LT(Glyph.Width(), 20);
        EXPECT_EQ(Glyph.Left + Glyph.Right > Cell.Left + Cell.Right, RightToLeft) << "drawn at the start end";
        const TPoint Middle((Glyph.Left + Glyph.Right) / 2, (Glyph.Top + Glyph.Bottom) / 2);
        auto Press = [&](int X) {
            Log.clear();
            ClickCell(0, 1, X - Cell.Left, Middle.Y - Cell.Top);
            return Log;
        };
        EXPECT_EQ(Press(Cell.Left + Cell.Right - 1 - Middle.X), L { "cell 0,1" });
        EXPECT_EQ(Press(Glyph.Left + 1), (L { "cell 0,1", "may contract 1/1", "contracted 1/1" }));
        EXPECT_EQ(Press(Glyph.Right - 2), (L { "cell 0,1", "may expand 1/1", "expanded 1/1" }));

        // The tree lines of the node's rows stand at the same end.
        Grid->GetCellNode()->SetShowTree(true);
        Grid->GetCellNode()->SetTreeColor(clRed);
        Grid->GetCellNode()->SetShowTreeFull(false);
        PaintGridTo(Grid, Surface);
        int AtStart = 0, AtOtherEnd = 0;
        for (int r = 1; r <= 3; ++r) {
            const TRect C = Grid->CellRect(0, r);
            for (int y = C.Top; y < C.Bottom; ++y)
                for (int x = C.Left; x < C.Right; ++x)
                    if ((Surface.GetCanvas()->GetPixel(x, y) & 0xFFFFFF) == 0x0000FF)
                        ++((x - C.Left < C.Width() / 2) != RightToLeft ? AtStart : AtOtherEnd);
        }
        EXPECT_GT(AtStart, 10);
        EXPECT_EQ(AtOtherEnd, 0);
        Grid->GetCellNode()->SetShowTree(false);
    }
}

// The node column is a stored column: with a column before it hidden, its
// glyph shows one column to the left, and that is where a press opens and
// closes the node; a press in the column after it does nothing to it.
TEST_F(NodeClicks, AGlyphIsPressedInTheNodeColumnWhereItShows)
{
    Grid->SetFixedCols(0);
    Grid->SetColCount(4);
    for (int r = 1; r <= 6; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    Grid->RemoveNode(4);
    Grid->RemoveNode(1);
    Grid->GetCellNode()->SetNodeColumn(2);
    Grid->AddNode(1, 3);
    Grid->HideColumn(1);
    Headless::PumpUntilIdle();
    const auto Press = [&](int ACol) {
        Log.clear();
        ClickCell(ACol, 1, 8, Grid->GetRowHeights(1) / 2);
        return std::find(Log.begin(), Log.end(), "contracted 1/1") != Log.end()
            || std::find(Log.begin(), Log.end(), "expanded 1/1") != Log.end();
    };
    EXPECT_FALSE(Press(2));
    EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_TRUE(Press(1));
    EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r4", u"r5", u"r6" }));
    EXPECT_TRUE(Press(1));
    EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
}

// With the nodes in another column, column 0 holds the row check boxes
// alone: a click on one selects its row, on a node row and off it.
struct RowCheckBoxesBesideNodes : TShownGrid {};
TEST_F(RowCheckBoxesBesideNodes, AClickSelectsItsRow)
{
    Grid->SetRowCount(7);
    Grid->GetMouseActions()->SetHotmailRowSelect(true);
    Grid->GetCellNode()->SetNodeColumn(2);
    Grid->AddNode(4, 3);
    Headless::PumpUntilIdle();
    for (const int Row : { 2, 4 }) {
        SCOPED_TRACE(Row);
        ClickCell(0, Row, Grid->GetColWidths(0) / 2, Grid->GetRowHeights(Row) / 2);
        EXPECT_TRUE(Grid->GetRowSelect(Row));
    }
}

// A press on a node's glyph in a normal column opens or closes the node
// alone, with disjunct cells too: the focus stays, and the cells selected
// stay so, the cell under the glyph not.
TEST_F(NodeClicks, AGlyphPressInANormalColumnSelectsNoCell)
{
    Grid->RemoveAllNodes();
    Grid->SetFixedCols(1);
    Grid->GetMouseActions()->SetDisjunctCellSelect(true);
    Grid->GetCellNode()->SetNodeColumn(2);
    Grid->AddNode(4, 3);
    Grid->FocusCell(1, 4);
    Grid->SetSelectedCells(1, 2, true);
    Headless::PumpUntilIdle();
    ClickCell(2, 4, 8, Grid->GetRowHeights(4) / 2);
    EXPECT_TRUE(Grid->GetNodeState(4));
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 4));
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 1);
    EXPECT_TRUE(Grid->IsSelected(1, 2));
}

// Insert from the keyboard under a closed node: the new row lands at the
// focus row (or below it) among the rows in view, inside the focus row's
// node, and the event names the new row's stored row.
TEST_F(NodeClicks, InsertByKeyUnderAClosedNodeLandsAtTheFocusRow)
{
    struct TCase {
        const char* Name;
        TInsertPosition Position;
        int FocusRow;
    };
    const TCase Cases[] = {
        { "before the last row", pInsertBefore, 4 },
        { "after the row above it", pInsertAfter, 3 },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        Grid->GetNavigation()->SetAllowInsertRow(true);
        Grid->GetNavigation()->SetInsertPosition(Case.Position);
        Grid->ContractNode(1);
        ASSERT_EQ(Shown(), (std::vector<String> { u"r1", u"r4", u"r5", u"r6" }));
        int InsertedAt = -1;
        Grid->OnAutoInsertRow = [&](TObject*, int ARow) { InsertedAt = ARow; };
        Grid->SetFocus();
        Grid->FocusCell(1, Case.FocusRow);
        Headless::PumpUntilIdle();
        Headless::Key(VK_INSERT, false, false);
        Headless::PumpUntilIdle();
        EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r4", u"r5", u"", u"r6" }));
        EXPECT_EQ(InsertedAt, 6);
        EXPECT_EQ(Grid->GetNodeSpan(2), 4);
        Grid->ExpandNode(1);
        EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r2", u"r3", u"r4", u"r5", u"", u"r6" }));
    }
}

// Delete from the keyboard with nodes: a node row with rows in its span
// stays (its rows would be left without their node); a child row leaves
// every span holding it, the outer ones too when it lies in the second
// inner node, and the row after the spans stays outside.
TEST_F(NodeClicks, DeleteByKeyKeepsTheSpansTrue)
{
    struct TCase {
        const char* Name;
        int FocusRow;
        std::vector<String> Want;
        int Outer, Second; // the spans of the nodes at r1 and r4
    };
    const TCase Cases[] = {
        { "on the outer node row", 1, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }, 5, 2 },
        { "on the inner node row", 4, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }, 5, 2 },
        { "in the second inner node", 5, { u"r1", u"r2", u"r3", u"r4", u"r6" }, 4, 1 },
        { "in the first inner node", 3, { u"r1", u"r2", u"r4", u"r5", u"r6" }, 4, 2 },
    };
    // A node row of its own row alone goes with its node: the grid has one
    // node less.
    SetUp();
    Grid->GetNavigation()->SetAllowDeleteRow(true);
    Grid->AddNode(2, 1);
    ASSERT_EQ(Grid->GetNodeCount(), 3);
    Grid->SetFocus();
    Grid->FocusCell(1, 2);
    Headless::PumpUntilIdle();
    Headless::Key(VK_DELETE, false, false);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Shown(), (std::vector<String> { u"r1", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_EQ(Grid->GetNodeCount(), 2);
    EXPECT_EQ(Grid->GetNodeSpan(1), 2);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        // r1 [r2 [r3] r4 [r5]] r6
        Grid->RemoveAllNodes();
        Grid->AddNode(1, 5);
        Grid->AddNode(2, 2);
        Grid->AddNode(4, 2);
        Grid->GetNavigation()->SetAllowDeleteRow(true);
        Grid->SetFocus();
        Grid->FocusCell(1, Case.FocusRow);
        Headless::PumpUntilIdle();
        Headless::Key(VK_DELETE, false, false);
        Headless::PumpUntilIdle();
        EXPECT_EQ(Shown(), Case.Want);
        EXPECT_EQ(Grid->GetNodeSpan(1), Case.Outer);
        const auto R4 = std::find(Case.Want.begin(), Case.Want.end(), String(u"r4"));
        EXPECT_EQ(Grid->GetNodeSpan(int(R4 - Case.Want.begin()) + 1), Case.Second);
        const int Last = Grid->GetRowCount() - 1;
        ASSERT_EQ(Grid->GetCells(1, Last), u"r6");
        EXPECT_EQ(Grid->GetParentRow(Last), -1);
    }
}

// Emptying cells by Delete or a cut takes the texts of the node rows in
// the selection, never their nodes: the contracted node keeps its rows
// and gives them back when it opens.
TEST_F(NodeClicks, EmptyingCellsKeepsTheNodes)
{
    struct TCase {
        const char* Name;
        bool Cut, Fmt, Disjunct, Columns;
    };
    const TCase Cases[] = {
        { "Delete", false, false, false, false },
        { "cut as text", true, false, false, false },
        { "cut with the cell format", true, true, false, false },
        { "cut of the selected rows", true, false, true, false },
        { "cut of the selected columns", true, false, false, true },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        Grid->SetFixedCols(0);
        Grid->ContractNode(4);
        Grid->GetNavigation()->SetAllowDeleteCells(true);
        Grid->GetNavigation()->SetAllowFmtClipboard(Case.Fmt);
        Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->SetFocus();
        if (Case.Disjunct) {
            Grid->GetMouseActions()->SetDisjunctRowSelect(true);
            Grid->FocusCell(1, 1);
            Grid->SetRowSelect(1, true);
            Grid->SetRowSelect(4, true);
        } else if (Case.Columns) {
            Grid->GetMouseActions()->SetDisjunctColSelect(true);
            Grid->FocusCell(1, 1);
            Grid->SetColSelect(0, true);
            Grid->SetColSelect(1, true);
        } else {
            Grid->SetSelection(TGridRect { 0, 1, 1, 4 });
        }
        Headless::PumpUntilIdle();
        if (Case.Cut)
            Headless::Key('X', false, true);
        else
            Headless::Key(VK_DELETE, false, false);
        Headless::PumpUntilIdle();
        EXPECT_EQ(Grid->GetNodeCount(), 2);
        EXPECT_TRUE(Grid->IsNode(1));
        ASSERT_TRUE(Grid->IsNode(4));
        EXPECT_EQ(Grid->GetCells(1, 4), u"");
        Grid->ExpandNode(4);
        Headless::PumpUntilIdle();
        const std::vector<String> Want = Case.Disjunct
            ? std::vector<String> { u"", u"r2", u"r3", u"", u"r5", u"r6" }
            : std::vector<String> { u"", u"", u"", u"", u"r5", u"r6" };
        EXPECT_EQ(Shown(), Want);
        EXPECT_EQ(Grid->GetNodeSpan(4), 3);
    }
}

// A merged area over a node row's cells, its node's cell among them: what
// empties the whole area takes it apart in every cell, the node's too,
// and leaves the node; what empties the area's texts only, or one of its
// columns at a time, keeps it whole. The node's cell is tried as the
// area's base and as a covered cell.
struct NodeRowAreas : TShownGrid {};

TEST_F(NodeRowAreas, EmptyingAWholeAreaTakesItApartInTheNodesCellToo)
{
    struct TCase {
        const char* Name;
        bool Cut, Fmt, Disjunct, Columns;
        bool AreaStays;
    };
    const TCase Cases[] = {
        { "Delete", false, false, false, false, false },
        { "cut as text", true, false, false, false, true },
        { "cut with the cell format", true, true, false, false, false },
        { "cut of the selected rows", true, false, true, false, false },
        { "cut of the selected columns", true, false, false, true, true },
    };
    for (const int NodeCol : { 0, 1 }) {
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + (NodeCol == 0 ? ", the node's cell the base" : ", the node's cell covered"));
            SetUp();
            Grid->SetFixedCols(0);
            Grid->SetRowCount(4);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    Grid->SetCells(c, r, String(1, char16_t(u'a' + r)) + IntToStr(c));
            Grid->GetCellNode()->SetNodeColumn(NodeCol);
            Grid->AddNode(1, 2);
            Grid->MergeCells(0, 1, 2, 1);
            ASSERT_TRUE(Grid->IsMergedCell(NodeCol, 1));
            Grid->GetNavigation()->SetAllowDeleteCells(true);
            Grid->GetNavigation()->SetAllowFmtClipboard(Case.Fmt);
            Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
            Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
            Grid->SetFocus();
            if (Case.Disjunct) {
                Grid->GetMouseActions()->SetDisjunctRowSelect(true);
                Grid->FocusCell(2, 1);
                Grid->SetRowSelect(1, true);
            } else if (Case.Columns) {
                Grid->GetMouseActions()->SetDisjunctColSelect(true);
                Grid->FocusCell(2, 1);
                Grid->SetColSelect(0, true);
                Grid->SetColSelect(1, true);
            } else {
                Grid->SetSelection(TGridRect { 0, 1, 1, 1 });
            }
            Headless::PumpUntilIdle();
            if (Case.Cut)
                Headless::Key('X', false, true);
            else
                Headless::Key(VK_DELETE, false, false);
            Headless::PumpUntilIdle();
            EXPECT_EQ(Grid->GetCells(0, 1), u"");
            ASSERT_TRUE(Grid->IsNode(1));
            EXPECT_EQ(Grid->GetNodeSpan(1), 2);
            for (int c = 0; c < 2; ++c) {
                SCOPED_TRACE("column " + std::to_string(c));
                EXPECT_EQ(Grid->IsMergedCell(c, 1), Case.AreaStays);
                EXPECT_EQ(Grid->IsBaseCell(c, 1), !Case.AreaStays || c == 0);
                EXPECT_EQ(Grid->CellSpan(c, 1), Case.AreaStays ? TPoint(1, 0) : TPoint(0, 0));
            }
            // Nothing outside the selection was written.
            EXPECT_EQ(Grid->GetCells(2, 1), Case.Disjunct ? u"" : u"b2");
            EXPECT_EQ(Grid->GetCells(1, 2), Case.Columns ? u"" : u"c1");
        }
    }
}

// With nodes, rows taken out of view leave the focus in the first normal
// column of the row it lands on, unless that row refuses the focus. When
// the focus row itself goes at the end of the data, the focus lands on the
// row above: a disabled footer's row below, where the focus never goes,
// has no say in it.
struct NodeRowsHidden : TShownGrid {};
TEST_F(NodeRowsHidden, TheFocusTakesTheFirstNormalColumnOfTheRowItLandsOn)
{
    struct TCase {
        const char* Name;
        void (*Hide)(TDedOzovedUrad&);
        int DisabledRow; // stored, or -1
        TPoint Want;
    };
    const TCase Cases[] = {
        { "the focus row, the footer's row disabled", [](TDedOzovedUrad& G) { G.HideRow(TRealRow(4)); }, 5,
            TPoint(1, 3) },
        { "a range ending at the focus row, the footer's row disabled",
            [](TDedOzovedUrad& G) { G.HideRows(TRealRow(3), TRealRow(4)); }, 5, TPoint(1, 2) },
        { "by removal, the footer's row disabled", [](TDedOzovedUrad& G) { G.HideRowsEx(4, 4); }, 5,
            TPoint(1, 3) },
        { "the focus row, the footer's row enabled", [](TDedOzovedUrad& G) { G.HideRow(TRealRow(4)); }, -1,
            TPoint(1, 3) },
        // The row the focus lands on refuses it: the column stays.
        { "the focus row, the row it lands on disabled", [](TDedOzovedUrad& G) { G.HideRow(TRealRow(4)); }, 3,
            TPoint(3, 3) },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        TDedOzovedUrad& G = *Grid;
        // r1 [r2] r3 r4, and the footer's row below them.
        G.SetColCount(5);
        G.SetRowCount(6);
        for (int r = 1; r <= 5; ++r)
            G.SetCells(1, r, u"r" + IntToStr(r));
        G.AddNode(1, 2);
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        if (Case.DisabledRow >= 0)
            G.SetRowEnabled(TRealRow(Case.DisabledRow), false);
        G.FocusCell(3, 4);
        Headless::PumpUntilIdle();
        ASSERT_EQ(TPoint(G.GetCol(), G.GetRow()), TPoint(3, 4));
        Case.Hide(G);
        Headless::PumpUntilIdle();
        EXPECT_EQ(TPoint(G.GetCol(), G.GetRow()), Case.Want);
    }
}
