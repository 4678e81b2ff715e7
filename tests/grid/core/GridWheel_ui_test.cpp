// The mouse wheel and middle-button panning through the window's message
// path, headless with the injected clock.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/WinUser.h"

namespace {

// A focused grid of 400 x 250 pixels, 100 rows of 5 columns, one fixed row
// and column, with an edit beside it.
struct WheelGrid : ::testing::Test {
    // Runs the headless message loop and the injected clock that PassTime advances.
    THeadlessSession Session;
    // The form owns the grid and the edit, so the raw pointers below stay valid until Form is
    // destroyed.
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TEdit* Other = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 400, 250);
        Grid->SetColCount(5);
        Grid->SetRowCount(100);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(420, 10, 100, 24);
        // The grid can take focus only once the form is shown, and pumping lets the resulting
        // messages settle before a test begins.
        Form->Show();
        Grid->SetFocus();
        Headless::PumpUntilIdle();
    }
    TPoint ScreenOfCell(int c, int r)
    {
        // The screen point at the centre of a cell, so turns and clicks land on that cell whatever
        // its size.
        const TRect R = Grid->CellRect(c, r);
        return Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    }
    void Turn(int Delta, TPoint Screen)
    {
        // Each turn is pumped to idle, so the grid has handled it before the test reads its state.
        Headless::Wheel(Delta, Screen);
        Headless::PumpUntilIdle();
    }
    void TurnOverGrid(int Delta) { Turn(Delta, ScreenOfCell(2, 2)); }
};

TEST_F(WheelGrid, TurnsMoveTheFocusRowByTheSystemLines)
{
    // Each notch of 120 moves three rows: down from 10 to 13, then two notches up to 7, then five
    // rows once the increment is set to 5.
    ASSERT_EQ(Grid->GetWheelScrollLines(), 3);
    Grid->SetRowEx(10);
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 13);
    TurnOverGrid(120);
    TurnOverGrid(120);
    EXPECT_EQ(Grid->GetRow(), 7);
    Grid->GetMouseActions()->SetWheelIncrement(5);
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 12);
    // Never onto the fixed row.
    Grid->SetRowEx(2);
    // Three rows up from row 2 would reach row -1; the turn stops at row 1, the first row below
    // the single fixed row.
    TurnOverGrid(120);
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(WheelGrid, MouseOverDropsATurnOverAnotherControl)
{
    struct Case {
        TWheelActive Active;
        bool OverGrid;
        int Row;
    };
    // With waFocus the focused grid takes every turn, wherever the pointer is; with waMouseOver a
    // turn over the edit leaves the row at 10.
    const Case Cases[] = {
        { waFocus, false, 13 },
        { waFocus, true, 13 },
        { waMouseOver, false, 10 },
        { waMouseOver, true, 13 },
    };
    for (const Case& C : Cases) {
        // Traces the case as Active * 10 + OverGrid.
        SCOPED_TRACE(int(C.Active) * 10 + int(C.OverGrid));
        Grid->SetRowEx(10);
        Grid->GetMouseActions()->SetWheelActive(C.Active);
        const TPoint OverOther = Other->ClientToScreen(TPoint(5, 5));
        Turn(-120, C.OverGrid ? ScreenOfCell(2, 2) : OverOther);
        EXPECT_EQ(Grid->GetRow(), C.Row);
    }
}

TEST_F(WheelGrid, PageScrollingMovesAScreenOfRows)
{
    // 0xFFFFFFFF is WHEEL_PAGESCROLL; the saved setting is put back right after InitWheelScroll
    // reads it, so the system value is left as it was.
    UINT Saved = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Saved, 0);
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 0xFFFFFFFFu, nullptr, 0);
    Grid->InitWheelScroll(false);
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, Saved, nullptr, 0);
    const int Page = Grid->GetVisibleRowCount();
    // More than three visible rows keeps a page step distinct from a line step.
    ASSERT_GT(Page, 3);
    Grid->SetRowEx(5);
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 5 + Page);
}

TEST_F(WheelGrid, WheelScrollMovesTheViewNotTheFocus)
{
    Grid->GetMouseActions()->SetWheelAction(waScroll);
    Grid->SetRowEx(2);
    // waScroll moves TopRow by the three wheel lines while the focus row stays; two turns up stop
    // at the first non-fixed row.
    const int Top = Grid->GetTopRow();
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetTopRow(), Top + 3);
    EXPECT_EQ(Grid->GetRow(), 2);
    TurnOverGrid(120);
    TurnOverGrid(120);
    EXPECT_EQ(Grid->GetTopRow(), Grid->GetFixedRows());
}

TEST_F(WheelGrid, CtrlZoomsWithoutMovingTheFocus)
{
    int Zoomed = 0;
    // Counts zoom events; Ctrl with an upward turn zooms in by the wheel line count and leaves the
    // focus row.
    Grid->OnIntelliZoom = [&](TObject*) { ++Zoomed; };
    Grid->SetRowEx(10);
    const int Factor = Grid->GetZoomFactor();
    InjectKey(VK_CONTROL, true);
    TurnOverGrid(120);
    InjectKey(VK_CONTROL, false);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Zoomed, 1);
    EXPECT_EQ(Grid->GetZoomFactor(), Factor + Grid->GetWheelScrollLines());
    EXPECT_EQ(Grid->GetRow(), 10);

    // With IntelliZoom off, a Ctrl turn fires no zoom event.
    Grid->SetIntelliZoom(false);
    InjectKey(VK_CONTROL, true);
    TurnOverGrid(-120);
    InjectKey(VK_CONTROL, false);
    EXPECT_EQ(Zoomed, 1);
}

TEST_F(WheelGrid, WithoutEnableWheelOnlyTheEventHears)
{
    int Heard = 0;
    TShiftState HeardShift;
    // Marks each turn handled and records the shift state it was given.
    Grid->OnMouseWheelDown = [&](TObject*, TShiftState Shift, TPoint, bool& Handled) {
        ++Heard;
        HeardShift = Shift;
        Handled = true;
    };
    // The event hears the keyboard as it is, Alt included.
    InjectKey(VK_MENU, true);
    TurnOverGrid(-120);
    InjectKey(VK_MENU, false);
    Headless::PumpUntilIdle();
    EXPECT_TRUE(HeardShift.Contains(ssAlt));
    Heard = 0;
    // With the wheel disabled the event still fires once, but the focus row does not move.
    Grid->SetEnableWheel(false);
    Grid->SetRowEx(10);
    TurnOverGrid(-120);
    EXPECT_EQ(Heard, 1);
    EXPECT_EQ(Grid->GetRow(), 10);
}

TEST_F(WheelGrid, FilteredOutRowsAreSkipped)
{
    Grid->GetMouseActions()->SetWheelIncrement(1);
    // Rows 11 to 13 get zero height, so with a step of 1 a turn down from row 10 lands on 14 and a
    // turn up returns to 10.
    for (int r = 11; r <= 13; ++r)
        Grid->SetRowHeights(r, 0);
    Grid->SetRowEx(10);
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 14);
    TurnOverGrid(120);
    EXPECT_EQ(Grid->GetRow(), 10);
}

TEST_F(WheelGrid, MoveRowOnScrollComesBackOnEveryPath)
{
    // The flag is cleared while the wheel moves the row, as OnSelectCell sees, and must be set
    // again afterwards.
    Grid->GetNavigation()->SetMoveRowOnScroll(true);
    bool SeenDuring = true;
    Grid->OnSelectCell = [&](TObject*, int, int, bool&) {
        SeenDuring = Grid->GetNavigation()->GetMoveRowOnScroll();
    };
    Grid->SetRowEx(10);
    TurnOverGrid(-120);
    EXPECT_FALSE(SeenDuring);
    EXPECT_TRUE(Grid->GetNavigation()->GetMoveRowOnScroll());

    // A turn a handler takes, and one at the end of the grid.
    Grid->OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& Handled) { Handled = true; };
    // A handled turn leaves the row at 13; at row 99, the last, a further turn moves nothing; in
    // both cases the flag is set again.
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 13);
    Grid->OnMouseWheelDown = nullptr;
    Grid->SetRowEx(99);
    TurnOverGrid(-120);
    EXPECT_EQ(Grid->GetRow(), 99);
    EXPECT_TRUE(Grid->GetNavigation()->GetMoveRowOnScroll());
}

// ---- panning ----

// A spin editor would take the turn for its value: a turn the grid's
// window gets (a system that sends the wheel to the window under the
// pointer) gives the grid the focus back, which ends the edit.
TEST_F(WheelGrid, ASpinEditorEndsItsEditOnATurn)
{
    // The factory makes a plain TEdit serve as the spin editor; it is unregistered at the end of
    // the test.
    GridEditorRegistry::Register(edSpinEdit, [](TDedOzovedUrad*) -> TWinControl* { return new TEdit(nullptr); });
    Grid->GetMouseActions()->SetWheelAction(waScroll);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->SetDefaultEditor(edSpinEdit);
    Grid->FocusCell(2, 3);
    Grid->ShowInplaceEdit();
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Grid->EditMode);
    ASSERT_NE(Grid->EditCtrl, nullptr);
    const TPoint At = ScreenOfCell(2, 2);
    // Sends the wheel message straight to the grid's window, with the delta -120 in the high word
    // of WPARAM and the screen point packed into LPARAM, X low and Y high.
    SendMessage(Grid->GetHandle(), WM_MOUSEWHEEL, WPARAM(std::uint32_t(-120) << 16),
        LPARAM((std::uint32_t(At.Y) << 16) | std::uint32_t(At.X & 0xFFFF)));
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_TRUE(Grid->Focused());
    // Under waScroll the turn also scrolled the view.
    EXPECT_GT(Grid->GetTopRow(), 1);
    // A turn the focused spin editor passes on to the grid hides it and
    // moves the focus row.
    Grid->GetMouseActions()->SetWheelAction(waMoveSelection);
    Grid->ShowInplaceEdit();
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Grid->EditMode);
    TWinControl* Spin = Grid->GetSpinEdit();
    ASSERT_TRUE(Spin->GetVisible());
    const int Row = Grid->GetRow();
    TurnOverGrid(-120);
    EXPECT_FALSE(Spin->GetVisible());
    EXPECT_GT(Grid->GetRow(), Row);
    EXPECT_TRUE(Grid->Focused());
    GridEditorRegistry::Unregister(edSpinEdit);
}

// Scrolled to the end with the search footer showing, the footer's update
// step runs.
TEST_F(WheelGrid, ReachingTheEndUpdatesTheSearchFooter)
{
    struct FooterGrid : TDedOzovedUrad {
        using TDedOzovedUrad::TDedOzovedUrad;
        int Updates = 0;
        // Counts calls to the grid's footer update step.
        void UpdateSearchFooter() override { ++Updates; }
    };
    auto* G = new FooterGrid(Form.get());
    G->SetParent(Form.get());
    // A second grid of 12 rows, below the first, sized so it can reach its end within a few turns.
    G->SetBounds(10, 270, 400, 150);
    G->SetColCount(3);
    G->SetRowCount(12);
    G->GetMouseActions()->SetWheelAction(waScroll);
    G->GetSearchFooter()->SetVisible(true);
    G->SetFocus();
    Headless::PumpUntilIdle();
    const int Before = G->Updates;
    const TPoint At = G->ClientToScreen(TPoint(50, 40));
    // Turns down at most six times, stopping once TopRow reaches RowCount minus the visible rows.
    for (int i = 0; i < 6 && G->GetTopRow() != G->GetRowCount() - G->GetVisibleRowCount(); ++i)
        Turn(-120, At);
    ASSERT_EQ(G->GetTopRow(), G->GetRowCount() - G->GetVisibleRowCount());
    const int AtEnd = G->Updates;
    EXPECT_GT(AtEnd, Before);
    // Scrolled back up, no further update.
    Turn(120, At);
    EXPECT_EQ(G->Updates, AtEnd);
}

struct PanGrid : WheelGrid {
    TPoint Origin;
    void StartPan()
    {
        Origin = ScreenOfCell(2, 4);
        // Button 2 is the middle button; a press and release start panning from the centre of cell
        // (2, 4).
        Headless::MouseDown(Origin, 2);
        Headless::MouseUp(Origin, 2);
        Headless::PumpUntilIdle();
    }
    void PointerAt(int dx, int dy)
    {
        Headless::MouseMove(TPoint(Origin.X + dx, Origin.Y + dy));
        // Each pointer move is followed by 10 ms on the injected clock, so time-driven panning can
        // act on the new offset.
        Session.PassTime(10);
    }
};

TEST_F(PanGrid, DeadZoneAndCursorTable)
{
    Grid->SetIntelliPan(ipBoth);
    Grid->GetMouseActions()->SetWheelAction(waScroll);
    StartPan();
    ASSERT_TRUE(Grid->GetPanning());
    EXPECT_EQ(GetCapture(), Grid->GetHandle());
    // Before any movement the cursor id is 8000, and the grid holds the mouse capture.
    EXPECT_EQ(Grid->GetPanCursorId(), 8000);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, 8000));
    struct Case {
        int dx, dy, Cursor;
    };
    // Offsets of up to 5 pixels each way keep the starting cursor; 6 pixels on one or both axes
    // selects one of eight other ids, one per direction.
    const Case Cases[] = {
        { 0, 0, 8000 }, { 5, -5, 8000 }, { -5, 5, 8000 },
        { 0, -6, 8004 }, { 0, 6, 8001 }, { -6, 0, 8002 }, { 6, 0, 8003 },
        { 6, -6, 8005 }, { -6, -6, 8006 }, { 6, 6, 8007 }, { -6, 6, 8008 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.dx) + "," + std::to_string(C.dy));
        PointerAt(C.dx, C.dy);
        EXPECT_EQ(Grid->GetPanCursorId(), C.Cursor);
        // Each id must load as a system cursor and become the current cursor.
        EXPECT_NE(LoadCursor(nullptr, UINT_PTR(C.Cursor)), nullptr);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, UINT_PTR(C.Cursor)));
    }
}

TEST_F(PanGrid, InsideTheDeadZoneNothingMoves)
{
    Grid->SetIntelliPan(ipBoth);
    Grid->SetRowEx(4);
    Grid->SetCol(2);
    StartPan();
    const int Top = Grid->GetTopRow();
    // (4, -5) lies inside the dead zone, so even after 100 ms the focus cell and TopRow stay put.
    PointerAt(4, -5);
    Session.PassTime(100);
    EXPECT_EQ(Grid->GetRow(), 4);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetTopRow(), Top);
}

TEST_F(PanGrid, EveryTickMovesOneRowAndDirectionsFollowIntelliPan)
{
    // ipVertical (the default) ignores a horizontal offset.
    Grid->SetRowEx(4);
    Grid->SetCol(2);
    StartPan();
    PointerAt(40, 40);
    const int Row = Grid->GetRow();
    EXPECT_GE(Row, 5);
    // 30 ms more moves three rows, one per 10 ms tick, and the column stays because ipVertical
    // ignores the x offset.
    Session.PassTime(30);
    EXPECT_EQ(Grid->GetRow(), Row + 3);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetPanCursorId(), 8001);
    // Escape ends this pan before the next one starts.
    Headless::Key(VK_ESCAPE);
    Headless::PumpUntilIdle();

    // With ipHorizontal the same offset moves the column one step instead and leaves the row.
    Grid->SetIntelliPan(ipHorizontal);
    Grid->SetRowEx(4);
    StartPan();
    PointerAt(40, 40);
    EXPECT_EQ(Grid->GetRow(), 4);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetPanCursorId(), 8003);
}

TEST_F(PanGrid, AKeyEndsPanningAndIsThenHandled)
{
    Grid->SetRowEx(4);
    StartPan();
    ASSERT_TRUE(Grid->GetPanning());
    // VK_DOWN ends panning, releases the capture and is still handled, moving the row from 4 to 5.
    Headless::Key(VK_DOWN);
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->GetPanning());
    EXPECT_NE(GetCapture(), Grid->GetHandle());
    EXPECT_EQ(Grid->GetRow(), 5);
    // No more steps once ended.
    PointerAt(0, 60);
    Session.PassTime(50);
    EXPECT_EQ(Grid->GetRow(), 5);

    // A middle press ends it and is then handled as usual: the grid hears
    // it, and panning does not start again.
    std::vector<TMouseButton> Pressed;
    // Records each button the grid's OnMouseDown reports.
    Grid->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int, int) { Pressed.push_back(Button); };
    StartPan();
    ASSERT_TRUE(Grid->GetPanning());
    Pressed.clear();
    Session.PassTime(2000);
    Headless::MouseDown(ScreenOfCell(2, 6), 2);
    Headless::MouseUp(ScreenOfCell(2, 6), 2);
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->GetPanning());
    // Only the ending middle press reaches the handler, since the presses that started the pan
    // were cleared.
    EXPECT_EQ(Pressed, std::vector<TMouseButton> { mbMiddle });
    Grid->OnMouseDown = nullptr;

    // A left press ends it too; IntelliPan ipNone never starts it.
    StartPan();
    ASSERT_TRUE(Grid->GetPanning());
    // A left click on cell (1, 3) ends panning.
    Headless::Click(ScreenOfCell(1, 3));
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->GetPanning());
    // With ipNone the middle click does not start panning.
    Grid->SetIntelliPan(ipNone);
    StartPan();
    EXPECT_FALSE(Grid->GetPanning());
}

} // namespace
