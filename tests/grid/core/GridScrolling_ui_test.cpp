/*
 * Runs a grid on a shown form in a headless session where THeadlessSession::PassTime drives the
 * timers. The tests cover how vertical scrolling places rows (ScrollInView, TopRow limits) and the
 * scroll hint shown while the thumb is tracked. They also check timed scrolling while dragging
 * over an edge, the proportional scroll-bar range and the thin ssMetro scroll controls with their
 * thumb geometry. A final group covers the hover-button form. Each test starts from SetUp's 400 x
 * 250 grid with 100 rows, row 0 fixed, so top rows count from 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/settings/GridSettings.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// A grid of 400 x 250 pixels on a shown form, 100 rows under one fixed row.
struct ScrollGrid : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 400, 250);
        Grid->SetRowCount(100);
        Grid->SetFixedRows(1);
        Form->Show();
        Application->ProcessMessages();
    }
    // The grid's height is chosen so that exactly Rows normal rows show.
    void ShowRows(int Rows)
    {
        // Grows the grid from 60 px until exactly Rows normal rows show, giving up at 1000 px. The
        // assertion then reports a height that was never found.
        for (int h = 60; h < 1000 && Grid->GetVisibleRowCount() != Rows; ++h)
            Grid->SetHeight(h);
        ASSERT_EQ(Grid->GetVisibleRowCount(), Rows);
    }
    bool Invalidated()
    {
        RECT R;
        // GetUpdateRect returns nonzero only while the window has a pending update region, so this
        // tells whether anything was invalidated.
        return GetUpdateRect(Grid->GetHandle(), &R, false);
    }
};

} // namespace

TEST_F(ScrollGrid, ScrollInViewPlacesTheRowAndMakesItTheFocus)
{
    // V is the number of normal rows in view at the SetUp height, and every expected top row is
    // derived from it.
    const int V = Grid->GetVisibleRowCount();
    ASSERT_GT(V, 3);
    struct Case {
        int Row;
        TScrollPosition Position;
        int Top;
    } const Cases[] = {
        { 50, spLeading, 50 },
        { 50, spMiddle, 50 - V / 2 },
        { 50, spTrailing, 50 - V + 1 },
        { 99, spLeading, 101 - V }, // the grid cannot scroll further
        { 1, spTrailing, 1 },
        { 3, spLeading, 1 }, // in view already: nothing scrolls
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        Grid->SetTopRow(1);
        Grid->ScrollInView(1, c.Row, c.Position);
        EXPECT_EQ(Grid->GetTopRow(), c.Top);
        // Only rows past the first page need scrolling, and for those the case also checks that
        // the row became the focus row.
        if (c.Row > V) {
            EXPECT_EQ(Grid->GetRow(), c.Row);
        }
    }
    Grid->SetTopRow(20);
    // A row equal to RowCount and a column past ColCount are both ignored, leaving top row 20.
    Grid->ScrollInView(1, 100, spLeading); // at RowCount
    Grid->ScrollInView(5, 3, spLeading);   // at ColCount
    EXPECT_EQ(Grid->GetTopRow(), 20);

    // The focus row moves through the grid's row setter: a grid that
    // follows the selected row follows it.
    TDedOzovedUrad Partner(nullptr);
    Partner.SetRowCount(Grid->GetRowCount());
    // With selection-row syncing on, the partner grid takes the row that ScrollInView sets through
    // the row setter.
    Grid->GetSyncGrid()->SetGrid(&Partner);
    Grid->GetSyncGrid()->SetSelectionRow(true);
    Grid->ScrollInView(1, 70, spMiddle);
    EXPECT_EQ(Grid->GetRow(), 70);
    EXPECT_EQ(Partner.GetRow(), 70);
    // Unhooks Partner, a local, before it is destroyed while the form-owned Grid lives on.
    Grid->GetSyncGrid()->SetGrid(nullptr);
}

TEST_F(ScrollGrid, TopRowOutsideTheNormalRowsIsIgnored)
{
    // Row 0 is the fixed row, 100 equals RowCount and -5 is negative, so none of them moves the
    // top row from 30.
    Grid->SetTopRow(30);
    Grid->SetTopRow(0);
    EXPECT_EQ(Grid->GetTopRow(), 30);
    Grid->SetTopRow(100);
    EXPECT_EQ(Grid->GetTopRow(), 30);
    Grid->SetTopRow(-5);
    EXPECT_EQ(Grid->GetTopRow(), 30);
}

TEST_F(ScrollGrid, TheScrollHintNamesTheRowUnderTheThumb)
{
    // With 1000 rows and 20 in view, the last top row is 980, and that is what thumb position 127
    // names.
    Grid->SetRowCount(1000);
    ShowRows(20);
    Grid->SetScrollHints(shVertical);
    std::vector<std::string> Hints;
    Grid->OnScrollHint = [&](TObject*, int ARow, String& Hint) {
        Hints.push_back(StringToUtf8(Hint) + "|" + std::to_string(ARow));
    };
    // SB_THUMBTRACK shows the hint and SB_ENDSCROLL hides it. The default text is "Row : " plus
    // the row, which the handler logs beside ARow.
    SendMessage(Grid->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_TRUE(Grid->GetScrollHintShow());
    SendMessage(Grid->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
    SendMessage(Grid->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_FALSE(Grid->GetScrollHintShow());
    EXPECT_EQ(Hints, (std::vector<std::string> { "Row : 1|1", "Row : 980|980" }));

    // A handler's text is the one shown; horizontal hints stay off.
    Grid->OnScrollHint = [](TObject*, int, String& Hint) { Hint = u"here"; };
    // shVertical enables only vertical hints, so even a handler that sets a text leaves the
    // horizontal hint hidden.
    SendMessage(Grid->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
    EXPECT_FALSE(Grid->GetScrollHintShow());
}

TEST_F(ScrollGrid, DraggingOverAnEdgeScrollsAfterTheDelays)
{
    // DragScrollOptions must be active, and y = 5 lies in the top edge zone, which sets the upward
    // direction.
    Grid->GetDragScrollOptions()->SetActive(true);
    Grid->SetTopRow(4);
    bool Accept = true;
    Grid->DragOver(nullptr, 100, 5, dsDragMove, Accept);
    EXPECT_TRUE(Grid->GetDragScrollDirection().Contains(dsdUp));
    // The first step comes after 1000 ms and each later one every 250 ms. The extra 1000 ms would
    // be four more steps, but the top row stops at 1, the first normal row.
    Session.PassTime(999);
    EXPECT_EQ(Grid->GetTopRow(), 4);
    Session.PassTime(1);
    EXPECT_EQ(Grid->GetTopRow(), 3);
    Session.PassTime(249);
    EXPECT_EQ(Grid->GetTopRow(), 3);
    Session.PassTime(1);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Session.PassTime(1000);
    EXPECT_EQ(Grid->GetTopRow(), 1); // stops at the fixed rows

    // A handler may stop a step; leaving the grid stops the timer.
    Grid->SetTopRow(50);
    bool Can = false;
    // CanScroll false blocks every step during the 2000 ms. Once it is true, one step follows
    // after 250 ms, the repeat interval rather than the first delay.
    Grid->OnDragScroll = [&](TObject*, int, int, TDragScrollDirection&, bool& CanScroll) { CanScroll = Can; };
    Grid->DragOver(nullptr, 100, Grid->GetHeight() - 5, dsDragMove, Accept);
    Session.PassTime(2000);
    EXPECT_EQ(Grid->GetTopRow(), 50);
    Can = true;
    Session.PassTime(250);
    EXPECT_EQ(Grid->GetTopRow(), 51);
    // dsDragLeave stops the timer, so 2000 more ms change nothing.
    Grid->DragOver(nullptr, 100, 100, dsDragLeave, Accept);
    Session.PassTime(2000);
    EXPECT_EQ(Grid->GetTopRow(), 51);
}

TEST_F(ScrollGrid, ProportionalThumbFollowsThePixelsOfTheRows)
{
    // Odd rows are 10 px and even rows 40 px, so a proportional thumb must weigh rows by their
    // pixels rather than count them.
    for (int r = 1; r < 100; ++r)
        Grid->SetRowHeights(r, r % 2 ? 10 : 40);
    Grid->SetScrollProportional(true);
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(Grid->GetHandle(), SB_VERT, Info);
    // By the Win32 rule the last thumb position is nMax - nPage + 1; with nPage = nMax - 126 that
    // position is 127.
    EXPECT_EQ(UINT(Info.nMax - 126), Info.nPage);
    EXPECT_GT(Info.nMax, 127);
    EXPECT_EQ(Info.nPos, 0);
    Grid->SetTopRow(50);
    Grid->UpdateVertScrollProportion();
    GetScrollInfo(Grid->GetHandle(), SB_VERT, Info);
    // Top row 50 sits near the middle of the rows' pixels, so the position falls between 40 and 90
    // of 127.
    EXPECT_GT(Info.nPos, 40);
    EXPECT_LT(Info.nPos, 90);

    // Normal columns of no width: nothing to divide by, the range stays.
    Grid->SetColCount(3);
    Grid->SetFixedCols(1);
    Grid->SetGridLineWidth(0);
    // With grid lines and both normal columns at 0 px, there are no normal-column pixels, and the
    // horizontal range must stay as it was.
    Grid->SetColWidths(1, 0);
    Grid->SetColWidths(2, 0);
    GetScrollInfo(Grid->GetHandle(), SB_HORZ, Info);
    const int Max = Info.nMax;
    EXPECT_NO_THROW(Grid->UpdateHorzScrollProportion());
    GetScrollInfo(Grid->GetHandle(), SB_HORZ, Info);
    EXPECT_EQ(Info.nMax, Max);
}

TEST_F(ScrollGrid, RepaintRectWithANegativeCornerRepaintsNothing)
{
    // Painting first clears any pending updates, so the next checks see only what RepaintRect
    // invalidates.
    UpdateWindow(Grid->GetHandle());
    ASSERT_FALSE(Invalidated());
    Grid->RepaintRect(TRect(-1, 1, 2, 2));
    EXPECT_FALSE(Invalidated());
    Grid->RepaintRect(TRect(1, 1, 2, 2));
    EXPECT_TRUE(Invalidated());
}

// ---- the thin scroll controls of ssMetro ----

TEST_F(ScrollGrid, MetroControlsReplaceTheScrollBars)
{
    // ssMetro replaces the window scroll bars with two 6 px child controls aligned to the right
    // and bottom edges, and sets ScrollBars to ssNone.
    Grid->SetScrollType(ssMetro);
    TScrollControl* V = Grid->GetVertScrollControl();
    TScrollControl* H = Grid->GetHorzScrollControl();
    ASSERT_NE(V, nullptr);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(V->GetParent(), Grid);
    EXPECT_EQ(V->GetWidth(), 6);
    EXPECT_EQ(V->GetAlign(), alRight);
    EXPECT_EQ(H->GetHeight(), 6);
    EXPECT_EQ(H->GetAlign(), alBottom);
    EXPECT_EQ(V->GetDirection(), sdVertical);
    EXPECT_EQ(H->GetDirection(), sdHorizontal);
    EXPECT_EQ(Grid->GetScrollBars(), ssNone);

    // Going back to ssNormal frees both controls and restores ssBoth.
    Grid->SetScrollType(ssNormal);
    EXPECT_EQ(Grid->GetVertScrollControl(), nullptr);
    EXPECT_EQ(Grid->GetHorzScrollControl(), nullptr);
    EXPECT_EQ(Grid->GetScrollBars(), ssBoth);

    // Without the flat scroll-bar functions the flat look stays off.
    Grid->SetScrollType(ssFlat);
    EXPECT_FALSE(Grid->GetIsFlat());
}

TEST_F(ScrollGrid, MetroThumbShowsTheRowsInView)
{
    // 101 rows with 20 in view leaves 100 normal rows, so the thumb should cover a fifth of the
    // track.
    Grid->SetRowCount(101);
    ShowRows(20);
    Grid->SetScrollType(ssMetro);
    TScrollControl* V = Grid->GetVertScrollControl();
    ASSERT_NE(V, nullptr);
    Application->ProcessMessages();
    const int Height = V->GetHeight();
    const int Fixed = Grid->GetRowHeights(0);
    // The track starts below the fixed row, so its length is the control height less row 0's
    // height, and the thumb starts at Fixed.
    const int Track = Height - Fixed;
    EXPECT_EQ(V->TrackLength(), Track);
    EXPECT_TRUE(V->HasThumb());
    int Pos = 0, Len = 0;
    V->GetThumb(Pos, Len);
    EXPECT_EQ(Pos, Fixed);
    EXPECT_NEAR(Len, Track / 5.0, 1.5);

    // 81 = 101 - 20 is the last top row, so the thumb ends at the bottom of the control, within 2
    // px and never past it.
    Grid->SetTopRow(81);
    V->GetThumb(Pos, Len);
    EXPECT_NEAR(Pos + Len, Height, 2);
    EXPECT_LE(Pos + Len, Height);

    // Dragging the thumb by the control's height less the first row moves
    // the top row by RowCount rows, clamped.
    Grid->SetTopRow(1);
    V->GetThumb(Pos, Len);
    const TPoint Start = V->ClientToScreen(TPoint(2, Pos + 2));
    Headless::MouseDown(Start);
    Headless::MouseMove(TPoint(Start.X, Start.Y + 10));
    Application->ProcessMessages();
    // A 10 px drag moves the top row by 10/(Height - Fixed) of RowCount, rounded half to even. A
    // drag over the whole span clamps at 81.
    EXPECT_EQ(Grid->GetTopRow(), 1 + int(RoundHalfEven(10.0 / (Height - Fixed) * 101)));
    Headless::MouseMove(TPoint(Start.X, Start.Y + Height - Fixed));
    Headless::MouseUp(TPoint(Start.X, Start.Y + Height - Fixed));
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetTopRow(), 101 - 20);

    // A press before the thumb pages back.
    V->GetThumb(Pos, Len);
    // A press above the thumb pages back one page of 20 rows: 81 becomes 61.
    Headless::Click(V->ClientToScreen(TPoint(2, Pos - 3)));
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetTopRow(), 61);
}

TEST_F(ScrollGrid, AMetroThumbIsNeverShortOrPastTheEnd)
{
    Grid->SetRowCount(100'000);
    Grid->SetScrollType(ssMetro);
    TScrollControl* V = Grid->GetVertScrollControl();
    ASSERT_NE(V, nullptr);
    int Pos = 0, Len = 0;
    // At the last top row of 100000 rows, the thumb keeps a 20 px minimum length and still ends
    // inside the control.
    Grid->SetTopRow(100'000 - Grid->GetVisibleRowCount());
    V->GetThumb(Pos, Len);
    EXPECT_EQ(Len, 20);
    EXPECT_LE(Pos + Len, V->GetHeight());

    // Rows that all fit: no thumb, and a page click stays at the fixed rows.
    Grid->SetRowCount(4);
    Application->ProcessMessages();
    EXPECT_FALSE(V->HasThumb());
    Headless::Click(V->ClientToScreen(TPoint(2, V->GetHeight() - 2)));
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetTopRow(), 1);
}

// The hover-button form takes clicks without taking the activation.
TEST_F(ScrollGrid, AClickOnTheHoverButtonFormLeavesTheFormActive)
{
    TNoActiveForm* Buttons = Grid->GetButtonForm();
    ASSERT_NE(Buttons, nullptr);
    EXPECT_TRUE(Buttons->GetInputEnabled());
    // The hover-button form is 200 x 22 and accepts input.
    EXPECT_EQ(Buttons->GetWidth(), 200);
    EXPECT_EQ(Buttons->GetHeight(), 22);
    ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
    Buttons->SetBounds(300, 300, 200, 22);
    // SW_SHOWNOACTIVATE shows the form without activating it, and the click at 310,310 lands
    // inside its bounds.
    ShowWindow(Buttons->GetHandle(), SW_SHOWNOACTIVATE);
    Application->ProcessMessages();
    Headless::Click(TPoint(310, 310));
    Application->ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
    // Its mouse leave hides it.
    Buttons->OnMouseLeave(Buttons);
    EXPECT_FALSE(IsWindowVisible(Buttons->GetHandle()));

    // The move button belongs to the grid and starts disabled and hidden.
    THeaderDragButton* Move = Grid->GetMoveButton();
    ASSERT_NE(Move, nullptr);
    EXPECT_EQ(Move->GetGrid(), Grid);
    EXPECT_FALSE(Move->GetEnabled());
    EXPECT_FALSE(Move->GetVisible());
}

// A first row as high as the control leaves a drag nothing to divide by.
TEST_F(ScrollGrid, AMetroDragOverNoSpanMovesNothing)
{
    Grid->SetScrollType(ssMetro);
    TScrollControl* V = Grid->GetVertScrollControl();
    ASSERT_NE(V, nullptr);
    // Row 0 as high as the control leaves a track of length 0. The drag must then move nothing
    // rather than divide by that span.
    Grid->SetRowHeights(0, V->GetHeight());
    Grid->SetTopRow(5);
    int Pos = 0, Len = 0;
    V->GetThumb(Pos, Len);
    EXPECT_LE(Pos + Len, V->GetHeight());
    const TPoint Start = V->ClientToScreen(TPoint(2, Pos + 2));
    Headless::MouseDown(Start);
    Application->ProcessMessages();
    // The press landed on the thumb, so the following move counts as a thumb drag.
    EXPECT_TRUE(V->GetDownOnScroller());
    Headless::MouseMove(TPoint(Start.X, Start.Y + 8));
    Headless::MouseUp(TPoint(Start.X, Start.Y + 8));
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetTopRow(), 5);
}
