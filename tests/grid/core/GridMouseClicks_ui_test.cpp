// The grid's right button and left double click, headless, through the
// window's message path: selecting on a right click, the flagged rows a
// context menu keeps, link cells opened for editing, header border
// auto-size, node toggles, editing on a double click and header editors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridDataViewsDouble.h"
#include "GridMouseFixture.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/settings/SortSettings.h"
#include "platform/vcl/Menus.h"

namespace {

// The fixture adds two logs to the mouse-down fixture. Both store each event as "column,row":
// RightClicks is filled only after HearRightClicks, DblClicks from setup on. Views records the
// calls the grid makes to its data views, which SortCount and the node test read.
struct MouseClicksTest : MouseDownTest {
    TRecordingDataViewsScope Views;
    std::vector<std::string> RightClicks;
    std::vector<std::string> DblClicks;

    void SetUp() override
    {
        MouseDownTest::SetUp();
        // The handler gets the row before the column, but the entry is written column first, so
        // "2,7" is column 2, row 7.
        Grid->OnDblClickCell = [this](TObject*, int ARow, int ACol) {
            DblClicks.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
        };
    }
    // Right clicks are heard only on request. A test that skips this runs with no OnRightClickCell
    // handler, and the first test shows that this changes what a right press does.
    void HearRightClicks()
    {
        Grid->OnRightClickCell = [this](TObject*, int ARow, int ACol) {
            RightClicks.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
        };
    }
    void RightClick(TPoint Client)
    {
        // Moving the session clock on 2000 before each press keeps this click apart from the one
        // before. Without it, two clicks at one point in a row could pair into a double click.
        Session.PassTime(2000);
        // Button 1 is the right button; the other file's "right press" uses the same index.
        Headless::Click(Screen(Client.X, Client.Y), 1);
        Headless::PumpUntilIdle();
    }
    // The key goes down and is pumped before the press, and comes up only after the click is
    // handled. This way the grid sees the modifier as held at the moment of the press.
    void RightClickWith(WORD Vk, TPoint Client)
    {
        InjectKey(Vk, true);
        Headless::PumpUntilIdle();
        RightClick(Client);
        InjectKey(Vk, false);
        Headless::PumpUntilIdle();
    }
    void DoubleClick(TPoint Client)
    {
        Session.PassTime(2000);
        Headless::DoubleClick(Screen(Client.X, Client.Y));
        Headless::PumpUntilIdle();
    }
    // Every row is scanned, fixed ones included, in ascending order, so results compare directly
    // with sorted expected lists.
    std::vector<int> FlaggedRows()
    {
        std::vector<int> Out;
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowSelect(r))
                Out.push_back(r);
        return Out;
    }
    // rfind(…, 0) == 0 is a prefix test, so any "QSort…" entry counts, as does an exact "QUnSort".
    // The bool adds 0 or 1.
    int SortCount() const
    {
        int n = 0;
        for (const std::string& C : Views.Log->Calls)
            n += C.rfind("QSort", 0) == 0 || C == "QUnSort";
        return n;
    }
};

TEST_F(MouseClicksTest, RightClickSelectsUnlessInsideTheSelectionWithNewSelectionOnly)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRangeSelect });
    Grid->GetMouseActions()->SetSelectOnRightClick(true);
    Grid->GetMouseActions()->SetSelectOnRightClickNewSelectionOnly(true);
    HearRightClicks();
    // The rectangle is Left, Top, Right, Bottom: columns 2 to 3, rows 3 to 5. The point in cell
    // (2,4) lies inside it, so under NewSelectionOnly the selection stays and no right-click event
    // is sent.
    Grid->SetSelection(TGridRect { 2, 3, 3, 5 });
    RightClick(In(2, 4, 40, 10));
    EXPECT_EQ(Grid->GetSelection().Top, 3);
    EXPECT_EQ(Grid->GetSelection().Bottom, 5);
    EXPECT_TRUE(RightClicks.empty());
    // Outside the selection the right click moves the focus there.
    RightClick(In(1, 8, 40, 10));
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 8);
    EXPECT_EQ(RightClicks, std::vector<std::string> { "1,8" });
    // Without an OnRightClickCell handler the press acts as a left click.
    Grid->OnRightClickCell = nullptr;
    RightClick(In(3, 6, 40, 10));
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
}

TEST_F(MouseClicksTest, RightClickOutsideTheCellsReportsMinusOne)
{
    HearRightClicks();
    Grid->SetColWidths(4, 40);
    // Column 4 is narrowed to 40 so that 3 pixels from the client edge lies past the last column.
    // No column is found there (-1), while y 40 still falls in row 1.
    RightClick(TPoint(Grid->GetClientWidth() - 3, 40));
    RightClick(In(2, 3, 40, 10));
    EXPECT_EQ(RightClicks, (std::vector<std::string> { "-1,1", "2,3" }));
}

TEST_F(MouseClicksTest, FlaggedRowsStayForTheContextMenu)
{
    auto* MA = Grid->GetMouseActions();
    MA->SetSelectOnRightClick(true);
    MA->SetDisjunctRowSelect(true);
    HearRightClicks();
    // The menu is owned by the form, which frees it, so the test has no delete.
    TPopupMenu* Menu = new TPopupMenu(Form.get());
    Grid->SetPopupMenu(Menu);
    struct Case {
        const char* Name;
        bool WithMenu;
        int Row;
        std::vector<int> Flags;
    };
    // Rows 3 to 5 start flagged in each case. Only the case with a popup menu on a flagged row
    // keeps all three flags. Otherwise the flags collapse to the clicked row.
    const Case Cases[] = {
        { "on a flagged row with a menu", true, 4, { 3, 4, 5 } },
        { "on an unflagged row", true, 8, { 8 } },
        { "on a flagged row without a menu", false, 4, { 4 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->ResetRowSelectList();
        for (int r : { 3, 4, 5 })
            Grid->SetRowSelect(r, true);
        Grid->SetPopupMenu(C.WithMenu ? Menu : nullptr);
        RightClick(In(2, C.Row, 40, 10));
        EXPECT_EQ(FlaggedRows(), C.Flags);
    }
    // Ctrl toggles the row's flag.
    RightClickWith(VK_CONTROL, In(2, 6, 40, 10));
    EXPECT_EQ(FlaggedRows(), (std::vector<int> { 4, 6 }));
}

TEST_F(MouseClicksTest, ShiftRightClickChecksTheRowsUpToTheCurrentOne)
{
    auto* MA = Grid->GetMouseActions();
    MA->SetSelectOnRightClick(true);
    MA->SetHotmailRowSelect(true);
    MA->SetDisjunctRowSelect(true);
    HearRightClicks();
    std::vector<std::string> Changes;
    Grid->OnCheckBoxChange = [&](TObject*, int ACol, int ARow, bool State) {
        Changes.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (State ? " on" : " off"));
    };
    // Focus on row 3, then Shift with the right button on row 6, flags the span 3 to 6. In this
    // mode no right-click cell event is sent.
    Grid->FocusCell(2, 3);
    Grid->ResetRowSelectList();
    RightClickWith(VK_SHIFT, In(2, 6, 40, 10));
    EXPECT_EQ(FlaggedRows(), (std::vector<int> { 3, 4, 5, 6 }));
    EXPECT_EQ(Clicks, std::vector<std::string> { "1,6" });
    EXPECT_EQ(Changes, std::vector<std::string> { "1,6 on" });
    EXPECT_TRUE(RightClicks.empty());
}

TEST_F(MouseClicksTest, RightClickOnTheRowHeaderSelectsTheRowLikeALeftClick)
{
    Grid->GetMouseActions()->SetSelectOnRightClick(true);
    Grid->GetMouseActions()->SetRowSelect(true);
    HearRightClicks();
    // Column 0 is the fixed row header. With RowSelect the right press there moves the focus row
    // and fires the left-click log, not the right-click one.
    RightClick(In(0, 7, 40, 10));
    EXPECT_EQ(Grid->GetRow(), 7);
    EXPECT_EQ(Clicks, std::vector<std::string> { "1,7" });
    EXPECT_TRUE(RightClicks.empty());
}

TEST_F(MouseClicksTest, RightClickOpensALinkCellForEditing)
{
    Grid->SetURLShow(true);
    // Only cell (2,4) holds link text. The plain cell never opens, and the link cell opens for
    // editing only once URLEdit is on as well.
    Grid->SetCells(2, 4, u"see https://example.com");
    Grid->SetCells(3, 4, u"plain");
    RightClick(In(3, 4, 40, 10));
    EXPECT_FALSE(Grid->GetEditorMode());
    RightClick(In(2, 4, 40, 10));
    EXPECT_FALSE(Grid->GetEditorMode()) << "URLEdit off";
    Grid->SetURLEdit(true);
    RightClick(In(2, 4, 40, 10));
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 4);
}

TEST_F(MouseClicksTest, RightReleaseIsSwallowedDuringAnEnhancedMove)
{
    std::vector<TMouseButton> Ups;
    Grid->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) { Ups.push_back(B); };
    // The pointer is there first: a move would carry on the move gesture.
    const TPoint P = In(2, 4, 40, 10);
    Headless::MouseMove(Screen(P.X, P.Y));
    Headless::PumpUntilIdle();
    // The state is forced to column moving. While it lasts the right release never reaches
    // OnMouseUp and the state survives. After a reset to normal the same click delivers mbRight.
    Grid->SetGridState(gsColMoving);
    RightClick(In(2, 4, 40, 10));
    EXPECT_TRUE(Ups.empty());
    EXPECT_EQ(Grid->GetGridState(), gsColMoving);
    Grid->SetGridState(gsNormal);
    RightClick(In(2, 4, 40, 10));
    EXPECT_EQ(Ups, std::vector<TMouseButton> { mbRight });
}

TEST_F(MouseClicksTest, HeaderBorderDoubleClickSizesTheColumnAndSuppressesTheSort)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetSortSettings()->SetShow(true);
    Grid->SetCells(2, 5, u"a rather long text that needs room");
    std::vector<int> Ended;
    Grid->OnEndColumnSize = [&](TObject*, int ACol) { Ended.push_back(ACol); };
    struct Case {
        const char* Name;
        int Col;
        bool RightEdge;
    };
    // Both points lie on the line between columns 2 and 3, one pixel inside column 3's left edge
    // or column 2's right edge. Each must size column 2.
    const Case Cases[] = { { "left border of the next column", 3, false }, { "own right border", 2, true } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Column 2 is reset to 90 each round, so the growth check and the end event belong to this
        // case alone.
        Grid->SetColWidths(2, 90);
        Ended.clear();
        const TRect R = Grid->CellRect(C.Col, 0);
        const TPoint P(C.RightEdge ? R.Right - 1 : R.Left + 1, R.Top + 10);
        Session.PassTime(2000);
        // A click followed by a lone press at the same point makes the double click. GetDblClk is
        // set by that second press and cleared by its release, and the sizing follows the release.
        Headless::Click(Screen(P.X, P.Y));
        Headless::MouseDown(Screen(P.X, P.Y));
        Headless::PumpUntilIdle();
        EXPECT_TRUE(Grid->GetDblClk());
        Headless::MouseUp(Screen(P.X, P.Y));
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->GetDblClk());
        EXPECT_GT(Grid->GetColWidths(2), 90);
        EXPECT_EQ(Ended, std::vector<int> { 2 });
    }
    // A sort indicator is shown, yet no sort or unsort call reached the data views during either
    // border double click.
    EXPECT_EQ(SortCount(), 0);
    // A refused size changes nothing.
    Grid->SetColWidths(2, 90);
    // With sizing refused, the double click leaves the 90-pixel width as it was.
    Grid->OnColumnSize = [](TObject*, int, bool& Allow) { Allow = false; };
    DoubleClick(TPoint(Grid->CellRect(2, 0).Right - 1, 10));
    EXPECT_EQ(Grid->GetColWidths(2), 90);
}

TEST_F(MouseClicksTest, LeftBorderOfTheFirstNormalColumnSizesNothing)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetSortSettings()->SetShow(true);
    Grid->SetCells(0, 3, u"a rather long text in the fixed column");
    bool Ended = false;
    Grid->OnEndColumnSize = [&](TObject*, int) { Ended = true; };
    // Column 1's left edge is the fixed column's right border. No sizing happens there: column 0
    // stays 90 wide and the double click goes to header cell (1,0) instead.
    const TRect R = Grid->CellRect(1, 0);
    DoubleClick(TPoint(R.Left + 1, R.Top + 10));
    EXPECT_FALSE(Ended);
    EXPECT_EQ(Grid->GetColWidths(0), 90);
    EXPECT_EQ(SortCount(), 0);
    EXPECT_EQ(DblClicks, std::vector<std::string> { "1,0" });
}

TEST_F(MouseClicksTest, DoubleClickBeyondTheLastColumn)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->SetColWidths(4, 40);
    Grid->SetCells(4, 6, u"a rather long text that needs room");
    const TRect Last = Grid->CellRect(4, 0);
    // The ASSERT makes sure there are more than 20 pixels of empty client area right of the last
    // column for the two points used below.
    ASSERT_LT(Last.Right + 20, Grid->GetClientWidth());
    // Well right of the last column: a double click on its header.
    DoubleClick(TPoint(Last.Right + 15, 60));
    EXPECT_EQ(DblClicks, std::vector<std::string> { "4,0" });
    EXPECT_EQ(Grid->GetColWidths(4), 40);
    // Within 3 pixels of its right border: the last column is sized.
    DoubleClick(TPoint(Last.Right + 2, 60));
    EXPECT_GT(Grid->GetColWidths(4), 40);
    EXPECT_EQ(DblClicks.size(), 1u);
    // With FixedRowAlways only the platform hears it.
    Grid->SetFixedRowAlways(true);
    DoubleClick(TPoint(Grid->CellRect(4, 0).Right + 15, 60));
    EXPECT_EQ(DblClicks.size(), 1u);
}

TEST_F(MouseClicksTest, DoubleClickTogglesANodeWithoutTheCellEvent)
{
    // NodeCount and the span of 3 on row 5 make row 5 a node row in the recording views, which is
    // what lets the double click log ToggleNode(5).
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[5] = 3;
    Grid->GetMouseActions()->SetToggleNodeOnDblClick(true);
    DoubleClick(In(2, 5, 40, 10));
    EXPECT_TRUE(Views.Log->Saw("ToggleNode(5)"));
    EXPECT_TRUE(DblClicks.empty());
    // An ordinary row gets the event.
    DoubleClick(In(2, 7, 40, 10));
    // The count of one shows the double click on row 7 toggled nothing more.
    EXPECT_EQ(Views.Log->Count("ToggleNode(5)"), 1);
    EXPECT_EQ(DblClicks, std::vector<std::string> { "2,7" });
}

TEST_F(MouseClicksTest, EditOnDblClickOnlyOpensTheEditorOnADoubleClick)
{
    // Under EditOnDblClickOnly the double click turns goEditing on and opens the editor, but
    // leaves RangeSelectAndEdit off. It also records cell (2,4) as the old cell.
    Grid->GetMouseActions()->SetEditOnDblClickOnly(true);
    Click(In(2, 4, 40, 10));
    EXPECT_FALSE(Grid->GetEditorMode());
    DoubleClick(In(2, 4, 40, 10));
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(Grid->GetOptions().Contains(goEditing));
    EXPECT_FALSE(Grid->GetMouseActions()->GetRangeSelectAndEdit());
    EXPECT_EQ(Grid->GetOldCol(), 2);
    EXPECT_EQ(Grid->GetOldRow(), 4);
    // A read-only cell stays closed.
    Grid->HideInplaceEdit();
    Grid->SetEditorMode(false);
    Grid->OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
    DoubleClick(In(3, 6, 40, 10));
    EXPECT_FALSE(Grid->GetEditorMode());
}

TEST_F(MouseClicksTest, FixedCellEditorsOpenByTheirClick)
{
    struct Case {
        const char* Name;
        // Rows sets the fixed rows' edit trigger and Cols the fixed columns' trigger. Right
        // decides whether the cell is right-clicked or double-clicked.
        TGridFixedCellEdit Rows, Cols;
        bool Right;
        TPoint Cell;
        std::vector<std::string> Edits;
    };
    const Case Cases[] = {
        { "header by a double click", fceDblClick, fceNone, false, { 2, 0 }, { "2,0" } },
        { "row header by a double click", fceNone, fceDblClick, false, { 0, 4 }, { "0,4" } },
        { "header set to the right button, double clicked", fceRightClick, fceNone, false, { 2, 0 }, {} },
        { "header by a right click", fceRightClick, fceNone, true, { 2, 0 }, { "2,0" } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // FixedEdits gains one "column,row" entry for each fixed-cell editor opened, so it is
        // emptied per case.
        Grid->FixedEdits.clear();
        Grid->GetMouseActions()->SetFixedRowsEdit(C.Rows);
        Grid->GetMouseActions()->SetFixedColsEdit(C.Cols);
        const TPoint P = In(C.Cell.X, C.Cell.Y, 40, 10);
        if (C.Right)
            RightClick(P);
        else
            DoubleClick(P);
        EXPECT_EQ(Grid->FixedEdits, C.Edits);
    }
}

} // namespace
