// The grid's mouse move, headless: pointer moves, presses and releases go
// through the window's message path as real input does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridMouseFixture.h"
#include "GridTestAccess.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/settings/GridSettings.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "grid/core/companions/RirEvozPopup.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// A tool bar that records what the grid asks of it.
struct RecordingPopup : TRirEvozPopup {
    using TRirEvozPopup::TRirEvozPopup;
    // Every point passed to Show, in call order, recorded after the base class has shown the bar;
    // tests clear it to count shows for one step.
    std::vector<TPoint> Shown;
    // Counts Hide calls; the loop in PopupToolBarPerMode resets it with the other state.
    int Hidden = 0;
    // The answer MouseInPopup gives; setting it lets a test act as if the pointer had moved onto
    // the bar.
    bool PointerInside = false;
    // The base Show runs first, so the bar's visibility and grid fields are real when the test
    // reads them.
    void Show(TPoint PT) override
    {
        TRirEvozPopup::Show(PT);
        Shown.push_back(PT);
    }
    void Hide() override
    {
        TRirEvozPopup::Hide();
        ++Hidden;
    }
    // Ignores the point and returns the flag, so hiding on leave depends only on what the test
    // set.
    bool MouseInPopup(TPoint) override { return PointerInside; }
};

// Records the OLE drags the grid would start.
struct DragGrid : MouseGrid {
    using MouseGrid::MouseGrid;
    // One entry per drag the grid starts: "col,row", with " column" added for a column drag.
    std::vector<std::string> Drags;
    // Overriding this means no real OLE drag loop runs; the test sees only whether, and for which
    // cell, the grid would start one.
    void DragSelectionOut(int ACol, int ARow, TPoint, bool ColumnDrag) override
    {
        Drags.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (ColumnDrag ? " column" : ""));
    }
};

// MouseMoveTest reuses the MouseDownTest fixture, with its Grid, Form, Screen, In, Press, Release
// and Session, and adds helpers that drive pointer moves only.
struct MouseMoveTest : MouseDownTest {
    // Converts the client point to screen coordinates, posts a headless pointer move, then pumps
    // until the queue is empty so the grid has handled the move before the caller checks any
    // state.
    void Move(TPoint Client)
    {
        Headless::MouseMove(Screen(Client.X, Client.Y));
        Headless::PumpUntilIdle();
    }
    // A point of the form outside the grid.
    void Leave()
    {
        Headless::MouseMove(Form->ClientToScreen(TPoint(600, 400)));
        // Pumping after the move lets the grid handle it before the test reads any hover state.
        Headless::PumpUntilIdle();
    }
    // Returns the screen position of the cell's top-left corner; the popup, move image and arrow
    // checks compare window positions against it.
    TPoint ScreenOfCell(int c, int r)
    {
        const TRect R = Grid->CellRect(c, r);
        return Screen(R.Left, R.Top);
    }
    // Reads the control's window rectangle in screen coordinates from its handle; the hover strip,
    // the popup and the move arrows are checked through it.
    static RECT WindowRect(TWinControl* Control)
    {
        RECT R {};
        GetWindowRect(Control->GetHandle(), R);
        return R;
    }
};

// ---- hover state ----

TEST_F(MouseMoveTest, HoverRowFollowsThePointerAndClearsOnLeave)
{
    // With hover row on, each move stores the row under the pointer, and leaving the grid resets
    // it to -1.
    Grid->SetHoverRow(true);
    Move(In(2, 3, 10, 10));
    EXPECT_EQ(Grid->GetHoverRowIdx(), 3);
    Move(In(1, 5, 10, 10));
    EXPECT_EQ(Grid->GetHoverRowIdx(), 5);
    Leave();
    EXPECT_EQ(Grid->GetHoverRowIdx(), -1);
}

TEST_F(MouseMoveTest, AutoFocusTakesTheFocusOnEntering)
{
    // A second focusable control, so each pass starts with the grid unfocused.
    auto* Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(500, 10, 80, 24);
    for (bool Auto : { false, true }) {
        SCOPED_TRACE(Auto);
        Grid->GetMouseActions()->SetAutoFocus(Auto);
        Other->SetFocus();
        Headless::PumpUntilIdle();
        // Leaving first makes the next move a fresh entry into the grid; only the pass with
        // AutoFocus on should end with the grid focused.
        Leave();
        Move(In(2, 3, 10, 10));
        EXPECT_EQ(Grid->Focused(), Auto);
    }
}

TEST_F(MouseMoveTest, HotFixedCellsAndCellButtons)
{
    Grid->SetHoverFixedCells(hfAll);
    Grid->SetLook(glListView);
    Grid->AddButton(2, 4, 40, 18, u"Go", haLeft, vaTop);
    // Row 0 is a fixed header row, so (3,0) becomes both the hover fixed cell and the hot fixed
    // cell.
    Move(In(3, 0, 20, 10));
    EXPECT_EQ(Grid->GetHoverFixedCell(), TPoint(3, 0));
    EXPECT_EQ(Grid->GetHotFixedCell(), TPoint(3, 0));
    // The button rectangle is in client coordinates, so a point 2 pixels inside its top-left
    // corner lies on the button.
    const TRect B = Grid->CellButtonRect(2, 4);
    Move(TPoint(B.Left + 2, B.Top + 2));
    EXPECT_EQ(Grid->GetHotButtonCell(), TPoint(2, 4));
    // The expectation here is that the hover cell moves to (2,4) together with the hot button.
    EXPECT_EQ(Grid->GetHoverFixedCell(), TPoint(2, 4));
    // Beside the button in the same cell the button is no longer hot.
    Move(TPoint(B.Right + 3, B.Bottom - 1));
    EXPECT_EQ(Grid->GetHotButtonCell(), TPoint(-1, -1));
    Leave();
    EXPECT_EQ(Grid->GetHoverFixedCell(), TPoint(-1, -1));
}

TEST_F(MouseMoveTest, HeaderModesAndTheResizeHandle)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing, goRangeSelect });
    Grid->GetMouseActions()->SetColSelect(true);
    Grid->GetMouseActions()->SetRowSelect(true);
    Grid->GetMouseActions()->SetAllSelect(true);
    Grid->SetSelectionRectangle(true);
    Grid->SetSelectionResizer(true);
    // A DPI scale of 1.5 enlarges the resize handle; the case list works out its size.
    TDedOzovedUradTestAccess::SetDPIScale(*Grid, 1.5);
    // The selection's bottom-right cell (3,4) carries the resize handle, which H measures.
    Grid->SetSelection(TGridRect { 2, 2, 3, 4 });
    const TRect H = Grid->CellRect(3, 4);
    using M = TDedOzovedUrad::TMouseSelectMode;
    struct TCase {
        const char* What;
        TPoint At;
        M Mode;
    };
    // Columns here are 90 wide, so the column header case at 88 pixels lies 2 pixels from the
    // border, where the header no longer selects the column. The handle covers H.Right-9 to
    // H.Right-1 on both axes, so one pixel further left or up falls outside it.
    const TCase Cases[] = {
        { "corner", In(0, 0, 20, 10), M::msAll },
        { "column header", In(2, 0, 40, 10), M::msColumn },
        { "column header border", In(2, 0, 88, 10), M::msNormal },
        { "row header", In(0, 6, 40, 10), M::msRow },
        { "normal cell", In(2, 6, 40, 10), M::msNormal },
        // round(6 x 1.5) = 9: the handle is the 9 x 9 square in the corner.
        { "handle top-left", TPoint(H.Right - 9, H.Bottom - 9), M::msResize },
        { "handle bottom-right", TPoint(H.Right - 1, H.Bottom - 1), M::msResize },
        { "left of the handle", TPoint(H.Right - 10, H.Bottom - 1), M::msNormal },
        { "above the handle", TPoint(H.Right - 1, H.Bottom - 10), M::msNormal },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Each case is a single move, and the mode is read right after it.
        Move(C.At);
        EXPECT_EQ(Grid->GetMouseSelectMode(), C.Mode);
    }
}

TEST_F(MouseMoveTest, AnchorEnterHintAndExitFireOnce)
{
    Grid->SetCells(1, 2, u"<a href=\"http://x.test\">link</a>");
    Grid->SetCells(2, 2, u"plain");
    std::vector<std::string> Events;
    // Enter records the column, row and anchor; exit records only the anchor text, so the expected
    // list shows what exit reports.
    Grid->OnAnchorEnter = [&](TObject*, int ARow, int ACol, const String& A) {
        Events.push_back("enter " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + StringToUtf8(A));
    };
    Grid->OnAnchorExit = [&](TObject*, int, int, const String& A) {
        Events.push_back("exit '" + StringToUtf8(A) + "'");
    };
    int Hints = 0;
    Grid->OnAnchorHint = [&](TObject*, int, int, String& A) {
        ++Hints;
        EXPECT_EQ(A, u"http://x.test");
    };
    // Two moves inside the same link: enter fires once, but the hint event fires on each, so Hints
    // ends at 2.
    Move(In(1, 2, 8, 12));
    Move(In(1, 2, 10, 12));
    // While over the link the grid sets cursor 8009, and Screen holds the grid's own
    // GridCursor(8009) under that id, not the default image.
    EXPECT_EQ(Grid->GetCursor(), TCursor(8009));
    EXPECT_EQ(::Screen->GetCursors(TCursor(8009)), TDedOzovedUrad::GridCursor(8009));
    EXPECT_NE(::Screen->GetCursors(TCursor(8009)), ::Screen->GetCursors(crDefault));
    EXPECT_EQ(Hints, 2);
    // Moving onto a plain cell fires exit once; the further moves and the leave add nothing, and
    // the cursor returns to default.
    Move(In(2, 2, 10, 12));
    Move(In(2, 3, 10, 12));
    Leave();
    EXPECT_EQ(Events, (std::vector<std::string> { "enter 1,2 http://x.test", "exit ''" }));
    EXPECT_EQ(Grid->GetCursor(), crDefault);
}

TEST_F(MouseMoveTest, URLUnderlineOnHoverMarksTheLinkUnderThePointer)
{
    Grid->SetURLUnderlineOnHover(true);
    Grid->SetCells(1, 2, u"<a href=\"a\">one</a>");
    // Over the link text both the hover cell and the anchor index are set.
    Move(In(1, 2, 8, 12));
    EXPECT_EQ(Grid->GetHoverHTMLCell(), TPoint(1, 2));
    EXPECT_NE(Grid->GetHoverHTMLAnchor(), -1);
    // 80 pixels in is past the short link text, so the anchor index clears.
    Move(In(1, 2, 80, 12));
    EXPECT_EQ(Grid->GetHoverHTMLAnchor(), -1);
    // A cell with no markup clears the hover cell as well.
    Move(In(2, 2, 8, 12));
    EXPECT_EQ(Grid->GetHoverHTMLCell(), TPoint(-1, -1));
}

// ---- hover buttons and the popup tool bar ----

TEST_F(MouseMoveTest, HoverButtonsArePlacedByPosition)
{
    THoverButtons* HB = Grid->GetHoverButtons();
    // The strip is tied to column 2; the pointer rests in column 3 but the strip is placed against
    // column 2 of the same row.
    HB->SetEnabled(true);
    HB->SetColumn(2);
    for (int i = 0; i < 2; ++i) {
        // Two buttons 30 wide make the strip 60 pixels wide, as checked below; its height is
        // expected to be 22.
        THoverButtonsCollectionItem* Item = HB->GetButtons()->Add();
        Item->SetCaption(i == 0 ? u"A" : u"B");
        Item->SetWidth(30);
    }
    struct TCase {
        THoverButtonPosition Position;
        bool FromRight;  // anchored at the column's right edge
        bool LeftOfIt;   // the strip ends at the anchor
    };
    // FromRight picks the column's right edge as anchor; LeftOfIt says whether the strip's right
    // edge, rather than its left, lies on the anchor.
    const TCase Cases[] = {
        { hbLeftFromColumnLeft, false, true },
        { hbRightFromColumnLeft, false, false },
        { hbLeftFromColumnRight, true, true },
        { hbRightFromColumnRight, true, false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Position));
        HB->SetPosition(C.Position);
        Move(In(3, 4, 10, 10));
        TNoActiveForm* F = Grid->GetHoverButtonForm();
        ASSERT_TRUE(IsWindowVisible(F->GetHandle()));
        const RECT R = WindowRect(F);
        const TRect Cell = Grid->CellRect(2, 4);
        const TPoint Anchor = Screen(C.FromRight ? Cell.Right : Cell.Left, Cell.Top);
        EXPECT_EQ(R.Right - R.Left, 60);
        EXPECT_EQ(R.Bottom - R.Top, 22);
        // For every position the strip's top lines up with the top of the cell.
        EXPECT_EQ(R.Top, Anchor.Y);
        EXPECT_EQ(C.LeftOfIt ? R.Right : R.Left, Anchor.X);
        EXPECT_EQ(Grid->GetHoverButtonRow(), 4);
        // Leaving the grid must hide the strip before the next position is tried.
        Leave();
        EXPECT_FALSE(IsWindowVisible(F->GetHandle()));
    }
    // A veto keeps the strip away; a click reports the row and the item.
    Grid->OnHoverButtonsShow = [](TObject*, int, int, bool& Allow) { Allow = false; };
    // With the veto set, the strip stays hidden even though the move is over a data row.
    Move(In(3, 5, 10, 10));
    EXPECT_FALSE(IsWindowVisible(Grid->GetHoverButtonForm()->GetHandle()));
    Grid->OnHoverButtonsShow = nullptr;
    HB->SetPosition(hbRightFromColumnLeft);
    Move(In(3, 6, 10, 10));
    std::vector<std::string> Clicks;
    Grid->OnHoverButtonClick = [&](TObject*, int ARow, THoverButtonsCollectionItem* B) {
        Clicks.push_back(std::to_string(ARow) + " " + StringToUtf8(B->GetCaption()));
    };
    const RECT R = WindowRect(Grid->GetHoverButtonForm());
    // With hbRightFromColumnLeft the buttons run from the strip's left edge, so 45 pixels in falls
    // in the second 30-pixel button, giving "6 B".
    Headless::Click(TPoint(R.Left + 45, R.Top + 10));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Clicks, std::vector<std::string> { "6 B" });
}

TEST_F(MouseMoveTest, PopupToolBarPerMode)
{
    // The bar is owned by the form but deleted at the end, and the grid is expected to drop its
    // pointer then.
    auto* Popup = new RecordingPopup(Form.get());
    Grid->SetPopupToolBar(Popup);
    // The focused cell (2,3) is the one tbActiveCell shows over.
    Grid->FocusCell(2, 3);
    struct TCase {
        TPopupToolBarMode Mode;
        TPoint First;   // the cell the pointer rests on
        bool Shows;     // the bar shows there
    };
    // tbHoverCell shows over the fixed header cell (2,0), tbHoverNormalCell refuses it but shows
    // over (1,1), and tbNone never shows.
    const TCase Cases[] = {
        { tbActiveCell, TPoint(2, 3), true },
        { tbActiveCell, TPoint(1, 3), false },
        { tbHoverCell, TPoint(2, 0), true },
        { tbHoverNormalCell, TPoint(2, 0), false },
        { tbHoverNormalCell, TPoint(1, 1), true },
        { tbNone, TPoint(2, 3), false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        // Hiding and clearing the records lets each case count its own shows.
        Popup->Hide();
        Popup->Shown.clear();
        Popup->Hidden = 0;
        Grid->SetPopupToolBarMode(C.Mode);
        // A move to another cell first, so a bar from the last case is gone before the case's cell
        // is reached.
        Move(In(4, 8, 10, 10)); // somewhere else first
        Popup->Shown.clear();
        // A bar still up elsewhere goes first; the next move shows it here.
        Move(In(C.First.X, C.First.Y, 10, 10));
        Move(In(C.First.X, C.First.Y, 12, 10));
        if (!C.Shows) {
            EXPECT_TRUE(Popup->Shown.empty());
            continue;
        }
        // Exactly one Show over two moves on the same cell: the bar is not shown again while it is
        // up.
        ASSERT_EQ(Popup->Shown.size(), 1u);
        EXPECT_TRUE(Popup->GetVisible());
        const TPoint Cell = ScreenOfCell(C.First.X, C.First.Y);
        // The bar is placed at the cell's screen left, 44 pixels above the cell's top.
        EXPECT_EQ(Popup->Shown[0], TPoint(Cell.X, Cell.Y - 44));
        EXPECT_EQ(Popup->GetGrid(), Grid);
        EXPECT_EQ(Popup->GetGridCell(), (TGridCoord { C.First.X, C.First.Y }));
        // Over another cell the bar goes.
        Move(In(4, 9, 10, 10));
        EXPECT_FALSE(Popup->GetVisible());
    }
    // Leaving the grid hides the bar unless the pointer went onto it.
    Grid->SetPopupToolBarMode(tbActiveCell);
    Move(In(2, 3, 10, 10));
    // With the pointer reported on the bar, leaving the grid keeps the bar up.
    Popup->PointerInside = true;
    Leave();
    EXPECT_TRUE(Popup->GetVisible());
    // The bar is shown again before the check that leaving without the pointer on it hides the
    // bar.
    Move(In(2, 3, 12, 10));
    Popup->PointerInside = false;
    Leave();
    EXPECT_FALSE(Popup->GetVisible());
    // Deleting the bar must clear the grid's pointer; the last move checks the grid runs without
    // it.
    delete Popup;
    EXPECT_EQ(Grid->GetPopupToolBar(), nullptr);
    Move(In(2, 3, 10, 10));
}

// ---- gestures the press started ----

TEST_F(MouseMoveTest, TouchScrollMovesWholeLines)
{
    Grid->GetMouseActions()->SetTouchScroll(true);
    Grid->SetColCount(12);
    struct TCase {
        const char* What;
        int DX, DY;       // the drag from the press point
        int Rows, Cols;   // lines scrolled
    };
    // Rows are 24 and columns 90 high and wide: 95 up scrolls 95/24 = 3 whole rows; 200 left beats
    // 30 down, so 200/90 = 2 columns; 23 up is under one row and scrolls nothing.
    const TCase Cases[] = {
        { "95 pixels up with rows of 24", 0, -95, 3, 0 },
        { "mostly sideways: columns of 90", -200, 30, 0, 2 },
        { "23 pixels up: not a whole row", 0, -23, 0, 0 },
    };
    int Row = 5; // the press goes to a cell other than the current one
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetTopRow(1);
        Grid->SetLeftCol(1);
        ++Row;
        Press(In(2, Row, 40, 20));
        // The press arms touch scrolling; the move below does the scrolling.
        ASSERT_TRUE(Grid->GetScrollStart());
        Move(In(2, Row, 40 + C.DX, 20 + C.DY));
        EXPECT_EQ(Grid->GetTopRow(), 1 + C.Rows);
        EXPECT_EQ(Grid->GetLeftCol(), 1 + C.Cols);
        Release(In(2, Row, 40 + C.DX, 20 + C.DY));
        // A quick drag glides on after the release; let it end.
        Session.PassTime(2000);
    }
}

// A drag released after more than half a second ends where it scrolled to,
// without a glide, whichever way it went.
TEST_F(MouseMoveTest, ASlowTouchDragStaysWhereItScrolled)
{
    Grid->GetMouseActions()->SetTouchScroll(true);
    Grid->SetColCount(12);
    struct TCase {
        const char* What;
        int DX, DY;
        int Rows, Cols;
    };
    const TCase Cases[] = {
        { "95 pixels up", 0, -95, 3, 0 },
        { "200 pixels to the left", -200, 30, 0, 2 },
    };
    int Row = 5; // the press goes to a cell other than the current one
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetTopRow(1);
        Grid->SetLeftCol(1);
        // From and To are the drag's ends; the same 95/24 and 200/90 arithmetic gives the lines
        // scrolled.
        const TPoint From = In(2, ++Row, 40, 20);
        const TPoint To(From.X + C.DX, From.Y + C.DY);
        Press(From);
        Move(To);
        // 700 ms pass between the last move and the release, so the drag counts as slow.
        Session.PassTime(700);
        Release(To);
        EXPECT_EQ(Grid->GetTopRow(), 1 + C.Rows);
        EXPECT_EQ(Grid->GetLeftCol(), 1 + C.Cols);
        // After two more seconds the position is unchanged, so no glide ran.
        Session.PassTime(2000);
        EXPECT_EQ(Grid->GetTopRow(), 1 + C.Rows);
        EXPECT_EQ(Grid->GetLeftCol(), 1 + C.Cols);
    }
}

TEST_F(MouseMoveTest, TouchScrollWithoutADefaultRowHeightScrollsNothing)
{
    Grid->GetMouseActions()->SetTouchScroll(true);
    // A zero default with every row set to 24 leaves row sizes intact but gives touch scroll a
    // zero line height.
    Grid->SetDefaultRowHeight(0);
    for (int r = 0; r < Grid->GetRowCount(); ++r)
        Grid->SetRowHeights(r, 24);
    ASSERT_EQ(Grid->GetDefaultRowHeight(), 0);
    // The grid can still scroll, so an unchanged top row comes from the zero default, not from a
    // lack of rows.
    ASSERT_LT(Grid->GetVisibleRowCount() + Grid->GetFixedRows(), Grid->GetRowCount());
    Press(In(2, 6, 40, 20));
    ASSERT_TRUE(Grid->GetScrollStart());
    const int Top = Grid->GetTopRow();
    Move(In(2, 6, 40, 20 - 95));
    EXPECT_EQ(Grid->GetTopRow(), Top);
    Release(In(2, 6, 40, 20 - 95));
}

TEST_F(MouseMoveTest, WholeRowDragScrollsNearTheBottom)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRangeSelect });
    Grid->GetMouseActions()->SetRowSelect(true);
    // A move over the row header first sets the row select mode, which the press then uses.
    Move(In(0, 3, 20, 10));
    ASSERT_EQ(Grid->GetMouseSelectMode(), TDedOzovedUrad::msRow);
    Press(In(0, 3, 20, 10));
    const int Top = Grid->GetTopRow();
    // Two pixels above the client bottom is in the zone that scrolls while dragging.
    const int Bottom = Grid->GetClientHeight() - 2;
    for (int i = 1; i <= 3; ++i) {
        // i%2 alternates between Bottom-1 and Bottom, so each move is a new position and scrolls
        // exactly one row.
        Move(TPoint(20, Bottom - (i % 2)));
        EXPECT_EQ(Grid->GetTopRow(), Top + i);
    }
    // Four pixels up from the edge it no longer scrolls.
    Move(TPoint(20, Grid->GetClientHeight() - 4));
    EXPECT_EQ(Grid->GetTopRow(), Top + 3);
    // A whole-row drag selects every non-fixed column, from the pressed row 3 down to the row
    // under the last point.
    const TGridRect Sel = Grid->GetSelection();
    EXPECT_EQ(Sel.Top, 3);
    EXPECT_EQ(Sel.Left, Grid->GetFixedCols());
    EXPECT_EQ(Sel.Right, Grid->GetColCount() - 1);
    int c = -1, r = -1;
    Grid->MouseToCell(20, Grid->GetClientHeight() - 4, c, r);
    EXPECT_EQ(Sel.Bottom, r);
    Release(TPoint(20, Grid->GetClientHeight() - 4));
}

TEST_F(MouseMoveTest, KeepHorizScrollHoldsTheLeftColumnWhileDragging)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRangeSelect });
    Grid->SetColCount(10);
    for (bool Keep : { false, true }) {
        SCOPED_TRACE(Keep);
        // Each pass resets the left column to 1 before pressing, so only the setting decides
        // whether the drag scrolls.
        Grid->GetNavigation()->SetKeepHorizScroll(Keep);
        Grid->SetLeftCol(1);
        Press(In(1, 3, 20, 10));
        // Onto the partly shown column at the right edge.
        Move(TPoint(Grid->GetClientWidth() - 2, Grid->CellRect(1, 4).Top + 10));
        // Without keep, reaching the partly shown column scrolls the grid; with keep the left
        // column stays 1.
        EXPECT_EQ(Grid->GetLeftCol() == 1, Keep);
        Release(TPoint(Grid->GetClientWidth() - 2, Grid->CellRect(1, 4).Top + 10));
    }
}

TEST_F(MouseMoveTest, SizingReportsTheSizeAndShowsTheHint)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing, goRowSizing });
    std::vector<std::string> Sizing;
    Grid->OnColumnSizing = [&](TObject*, int ACol, int Size) {
        Sizing.push_back("c" + std::to_string(ACol) + ":" + std::to_string(Size));
    };
    Grid->OnRowSizing = [&](TObject*, int ARow, int Size) {
        Sizing.push_back("r" + std::to_string(ARow) + ":" + std::to_string(Size));
    };
    // Both cases grab a border: the right edge of header cell (1,0) and the bottom edge of row 2.
    const TRect C = Grid->CellRect(1, 0), R = Grid->CellRect(0, 2);
    struct TCase {
        const char* What;
        bool HintOn;
        TPoint From, To;
        TGridState State;
        const char* Event;
        const char16_t* Hint;
    };
    // Column 1 is 90 wide, so 20 pixels right reports 110; row 2 is 24 high, so 10 down reports
    // 34; the hint shows the new size in bold only when enabled.
    const TCase Cases[] = {
        { "column, hint off", false, TPoint(C.Right, C.Top + 10), TPoint(C.Right + 20, C.Top + 10), gsColSizing,
            "c1:110", nullptr },
        { "column, hint on", true, TPoint(C.Right, C.Top + 10), TPoint(C.Right + 20, C.Top + 10), gsColSizing,
            "c1:110", u"cw=<b>110</b>" },
        { "row, hint on", true, TPoint(R.Left + 20, R.Bottom), TPoint(R.Left + 20, R.Bottom + 10), gsRowSizing,
            "r2:34", u"rh=<b>34</b>" },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Sizing.clear();
        Grid->SetHintShowSizing(Case.HintOn);
        // Moving onto the border before pressing lets the grid detect it, so the press enters the
        // sizing state.
        Move(Case.From);
        Press(Case.From);
        ASSERT_EQ(Grid->GetGridState(), Case.State);
        Move(Case.To);
        ASSERT_FALSE(Sizing.empty());
        EXPECT_EQ(Sizing.back(), Case.Event);
        EXPECT_EQ(Grid->GetScrollHintShow(), Case.Hint != nullptr);
        if (Case.Hint) {
            EXPECT_EQ(Grid->GetScrollHintWindow()->GetCaption(), Case.Hint);
        }
        Release(Case.To);
        // Releasing ends the sizing and hides the hint.
        EXPECT_FALSE(Grid->GetScrollHintShow());
        // The sizes are put back so every case starts from 90 and 24.
        Grid->SetColWidths(1, 90);
        Grid->SetRowHeights(2, 24);
    }
}

TEST_F(MouseMoveTest, FixedColumnBorderArmsSizingUnlessRefused)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetMouseActions()->SetSizeFixedCol(true);
    // The width of column 0 is the x of its right border, where a fixed column can be sized.
    const int Border = Grid->GetColWidths(0);
    Move(TPoint(Border, 40));
    EXPECT_TRUE(Grid->GetSizeFixed());
    // Ten pixels inside the fixed column no longer arms sizing.
    Move(TPoint(Border - 10, 40));
    EXPECT_FALSE(Grid->GetSizeFixed());
    // A handler refusing the size keeps sizing off even one pixel past the border.
    Grid->OnColumnSize = [](TObject*, int, bool& Allow) { Allow = false; };
    Move(TPoint(Border + 1, 40));
    EXPECT_FALSE(Grid->GetSizeFixed());
}

// ---- OLE drag start ----

struct OleDragTest : MouseMoveTest {
    // The grid under test; it records drags instead of starting them.
    DragGrid* Dragger = nullptr;
    void SetUp() override
    {
        MouseMoveTest::SetUp();
        // A fresh grid of five 90-wide columns and twenty 24-high rows with OLE drag enabled,
        // placed over the fixture's grid.
        Dragger = new DragGrid(Form.get());
        Dragger->SetParent(Form.get());
        Dragger->SetBounds(10, 10, 460, 250);
        Dragger->SetDefaultColWidth(90);
        Dragger->SetDefaultRowHeight(24);
        Dragger->SetColCount(5);
        Dragger->SetRowCount(20);
        Dragger->SetOptions(Dragger->GetOptions() + TGridOptions { goRangeSelect });
        Dragger->GetDragDropSettings()->SetOleDropSource(true);
        // The old grid is hidden, and Grid is repointed so every later Grid call in these tests
        // goes to Dragger.
        Grid->SetVisible(false);
        Grid = Dragger;
        // Processing messages lets the new window take its bounds before any input.
        Application->ProcessMessages();
        // The selection (1,1)-(3,3) makes a press inside it a selection click, from which a drag
        // can start.
        Grid->SetSelection(TGridRect { 1, 1, 3, 3 });
    }
};

TEST_F(OleDragTest, StartsBeyondThreePixelsOnce)
{
    Press(In(2, 2, 40, 12));
    ASSERT_TRUE(Grid->GetSelectionClick());
    Move(In(2, 2, 43, 9));
    EXPECT_TRUE(Dragger->Drags.empty());
    Move(In(2, 2, 44, 12));
    EXPECT_EQ(Dragger->Drags, std::vector<std::string> { "2,2" });
    Move(In(2, 2, 60, 12));
    EXPECT_EQ(Dragger->Drags.size(), 1u);
    // The picture of the drag went with it.
    EXPECT_EQ(Grid->GetMoveForm(), nullptr);
    Release(In(2, 2, 60, 12));
}

TEST_F(OleDragTest, AHeaderDragsItsColumn)
{
    // With the enhanced move off and column OLE drag on, a header press drags the whole column.
    Grid->SetEnhRowColMove(false);
    Grid->GetDragDropSettings()->SetOleColumnDragDrop(true);
    Press(In(3, 0, 40, 12));
    Move(In(3, 0, 46, 12));
    EXPECT_EQ(Dragger->Drags, std::vector<std::string> { "3,0 column" });
    // A column drag shows none of the move arrows.
    EXPECT_FALSE(IsWindowVisible(Grid->ArwU->GetHandle()));
    Release(In(3, 0, 46, 12));
}

TEST_F(OleDragTest, NeverOnTheResizeHandleOrWhileSizing)
{
    Grid->SetSelectionRectangle(true);
    Grid->SetSelectionResizer(true);
    const TRect H = Grid->CellRect(3, 3);
    Press(In(3, 3, 20, 8));
    // Moving onto the resize handle of the selection's corner cell starts no drag.
    Move(TPoint(H.Right - 2, H.Bottom - 2));
    EXPECT_TRUE(Dragger->Drags.empty());
    // While the grid is in a sizing state a move starts no drag; back in gsNormal the next move
    // does.
    Grid->SetGridState(gsColSizing);
    Move(In(3, 3, 40, 8));
    EXPECT_TRUE(Dragger->Drags.empty());
    Grid->SetGridState(gsNormal);
    Move(In(3, 3, 41, 8));
    EXPECT_EQ(Dragger->Drags.size(), 1u);
    Release(In(3, 3, 41, 8));
}

TEST_F(OleDragTest, RefusedDragSelectsARange)
{
    struct TCase {
        const char* What;
        bool ColumnsOnly;
        bool Refuse;
    };
    // Columns-only mode refuses a cell drag; the other case lets the handler refuse it after
    // seeing the data.
    const TCase Cases[] = { { "columns only", true, false }, { "OnOleDrag refuses", false, true } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetSelection(TGridRect { 1, 1, 3, 3 });
        Grid->GetDragDropSettings()->SetOleColumnsOnly(C.ColumnsOnly);
        String Data;
        Grid->OnOleDrag = [&](TObject*, int, int, String& D, bool& Allow) {
            Data = D;
            Allow = !C.Refuse;
        };
        Grid->SetCells(2, 2, u"dragged");
        Press(In(2, 2, 40, 12));
        // A refused drag falls back to range selection, so the grid is in gsSelecting.
        Move(In(2, 2, 50, 12));
        EXPECT_TRUE(Dragger->Drags.empty());
        EXPECT_EQ(Grid->GetGridState(), gsSelecting);
        if (C.Refuse) {
            // The handler is given the pressed cell's text as the drag data.
            EXPECT_EQ(Data, u"dragged");
        }
        Release(In(2, 2, 50, 12));
    }
}

// ---- the enhanced move ----

TEST_F(MouseMoveTest, EnhancedColumnMoveImageFollowsAndArrowsMarkTheEdge)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColMoving });
    for (int c = 0; c < 5; ++c)
        Grid->SetCells(c, 0, u"H" + IntToStr(c));
    std::vector<int> Targets;
    Grid->OnColumnMoving = [&](TObject*, int ACol, bool&) { Targets.push_back(ACol); };
    // The press at (30,10) in header cell 1 is kept as the offset of the move image.
    Press(In(1, 0, 30, 10));
    ASSERT_EQ(Grid->GetGridState(), gsColMoving);
    Move(In(3, 0, 30, 10));
    TForm* Image = Grid->GetMoveForm();
    ASSERT_NE(Image, nullptr);
    // The picture keeps the press offset inside the header cell.
    EXPECT_EQ(TPoint(Image->GetLeft(), Image->GetTop()), ScreenOfCell(3, 0));
    // The image is one pixel wider than the column it shows.
    EXPECT_EQ(Image->GetWidth(), Grid->GetColWidths(1) + 1);
    EXPECT_EQ(::Screen->GetCursor(), crDrag);
    // Right of the moved column the arrows mark the target's right edge.
    Move(In(3, 0, 35, 10));
    // A further move reuses the same image instead of building a new one.
    EXPECT_EQ(Grid->GetMoveForm(), Image);
    const TPoint Target = ScreenOfCell(3, 0);
    // The target lies right of the moved column, so the up arrow sits 5 pixels left of column 3's
    // right edge, just below the header; the down arrow sits 8 pixels above it.
    EXPECT_EQ(WindowRect(Grid->ArwU).Left, Target.X + Grid->GetColWidths(3) - 5);
    EXPECT_EQ(WindowRect(Grid->ArwU).Top, Screen(0, Grid->CellRect(3, 0).Bottom).Y);
    EXPECT_EQ(WindowRect(Grid->ArwD).Top, Target.Y - 8);
    EXPECT_TRUE(IsWindowVisible(Grid->ArwD->GetHandle()));
    // OnColumnMoving fires on each move, both times with target column 3.
    EXPECT_EQ(Targets, (std::vector<int> { 3, 3 }));
    Release(In(3, 0, 35, 10));
    // Releasing moves H1 into column 3, and the columns between shift left, so H2 ends in column
    // 1.
    EXPECT_EQ(Grid->GetCells(3, 0), u"H1");
    EXPECT_EQ(Grid->GetCells(1, 0), u"H2");
    // After the move nothing of it stays on the screen (the next move away
    // from where the picture was).
    Move(In(1, 5, 35, 10));
    EXPECT_EQ(Grid->GetMoveForm(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Grid->ArwU->GetHandle()));
    EXPECT_NE(::Screen->GetCursor(), crDrag);
}

TEST_F(MouseMoveTest, EnhancedRowMoveLeftOfTheMovedLineMarksTheTopEdge)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRowMoving });
    // A press on row 5's fixed cell starts a row move; the target row 2 lies above it, so the
    // arrows mark its top edge.
    Press(In(0, 5, 30, 10));
    ASSERT_EQ(Grid->GetGridState(), gsRowMoving);
    Move(In(0, 2, 30, 10));
    Move(In(0, 2, 30, 12));
    const TPoint Target = ScreenOfCell(0, 2);
    // The left arrow sits 10 pixels left of the target cell and 5 above its top; the right arrow
    // starts at the cell's right edge.
    EXPECT_EQ(WindowRect(Grid->ArwL).Left, Target.X - 10);
    EXPECT_EQ(WindowRect(Grid->ArwL).Top, Target.Y - 5);
    EXPECT_EQ(WindowRect(Grid->ArwR).Left, Screen(Grid->CellRect(0, 2).Right, 0).X);
    EXPECT_EQ(Grid->GetMoveTarget(), TPoint(0, 2));
    Release(In(0, 2, 30, 12));
    ::Screen->SetCursor(crDefault);
}

TEST_F(MouseMoveTest, EnhancedMoveWithoutItsImageIsDropped)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColMoving });
    // With only four rows there is space below the last row for the pointer.
    Grid->SetRowCount(4);
    Press(In(1, 0, 30, 10));
    // Below the last row: no row to take the picture from.
    Move(TPoint(Grid->CellRect(2, 0).Left + 10, Grid->CellRect(2, 3).Bottom + 20));
    // With no image the move is dropped: no form, normal state and no drag cursor.
    EXPECT_EQ(Grid->GetMoveForm(), nullptr);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    EXPECT_NE(::Screen->GetCursor(), crDrag);
    Release(In(2, 0, 30, 10));
    // The release after the drop leaves column 2's header unchanged.
    EXPECT_EQ(Grid->GetCells(2, 0), u"");
}

TEST_F(MouseMoveTest, RefusedColumnMoveEndsTheGesture)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColMoving });
    std::vector<int> Asked;
    // The handler records the column asked about and refuses the move.
    Grid->OnColumnMove = [&](TObject*, int ACol, bool& Allow) {
        Asked.push_back(ACol);
        Allow = false;
    };
    Press(In(2, 0, 30, 10));
    Move(In(3, 0, 30, 10));
    // It is asked once, on the first move, for the pressed column 2; the refusal returns the grid
    // to gsNormal without an image.
    EXPECT_EQ(Asked, std::vector<int> { 2 });
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    EXPECT_EQ(Grid->GetMoveForm(), nullptr);
    Release(In(3, 0, 30, 10));
}

// ---- the drag image ----

TEST_F(MouseMoveTest, SelectionToFormSizeEdgeLinesAndAlpha)
{
    // Repainting after setting the fixed line colour means the picture is taken from cells drawn
    // with red lines.
    Grid->SetGridFixedLineColor(clRed);
    Grid->Repaint();
    struct TCase {
        const char* What;
        TGridRect Rect;
        TGridOptions Lines;
        bool LeftLine;  // a red column 0
        bool TopLine;   // a red row 0
    };
    // Both line options; each case removes them and adds back its own.
    const TGridOptions Both { goFixedHorzLine, goFixedVertLine };
    // Following the cases, the horizontal option yields a red left line and the vertical one a red
    // top line; normal cells get neither.
    const TCase Cases[] = {
        { "from the corner, both lines", TGridRect { 0, 0, 1, 1 }, Both, true, true },
        { "horizontal option draws the left line", TGridRect { 0, 0, 1, 1 }, TGridOptions { goFixedHorzLine }, true,
            false },
        { "vertical option draws the top line", TGridRect { 0, 0, 1, 1 }, TGridOptions { goFixedVertLine }, false,
            true },
        { "normal cells, reversed corners", TGridRect { 3, 4, 2, 2 }, Both, false, false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetOptions(Grid->GetOptions() - Both + C.Lines);
        // The form is owned by the grid, yet unique_ptr deletes it after each case.
        std::unique_ptr<TForm> F(Grid->SelectionToForm(C.Rect));
        // The corners are sorted first, so the reversed rect {3,4,2,2} gives the same size as
        // {2,2,3,4}.
        const int L = std::min(C.Rect.Left, C.Rect.Right), T = std::min(C.Rect.Top, C.Rect.Bottom);
        const int R = std::max(C.Rect.Left, C.Rect.Right), B = std::max(C.Rect.Top, C.Rect.Bottom);
        // Right minus left plus one counts both edge pixels; H is found the same way.
        const int W = Grid->CellRect(R, B).Right - Grid->CellRect(L, T).Left + 1;
        const int H = Grid->CellRect(R, B).Bottom - Grid->CellRect(L, T).Top + 1;
        EXPECT_EQ(F->GetClientWidth(), W);
        EXPECT_EQ(F->GetClientHeight(), H);
        EXPECT_TRUE(F->GetAlphaBlend());
        // The image form is alpha blended at 192.
        EXPECT_EQ(F->GetAlphaBlendValue(), 192);
        EXPECT_EQ(F->GetOwner(), Grid);
        // The form's first child must be an image holding a bitmap of exactly the form's client
        // size.
        auto* Image = dynamic_cast<ExtCtrls::TImage*>(F->GetControl(0));
        ASSERT_NE(Image, nullptr);
        TBitmap* Bmp = Image->GetPicture()->GetBitmap();
        ASSERT_EQ(Bmp->GetWidth(), W);
        ASSERT_EQ(Bmp->GetHeight(), H);
        // The pixel at the middle of column 0 tests the left line, and the one at the middle of
        // row 0 tests the top line.
        EXPECT_EQ(Bmp->GetCanvas()->GetPixel(0, H / 2) == clRed, C.LeftLine);
        EXPECT_EQ(Bmp->GetCanvas()->GetPixel(W / 2, 0) == clRed, C.TopLine);
    }
}

} // namespace
