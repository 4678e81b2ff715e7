// The pointer moving over the grid. With the button up it keeps the hover
// state (hover row, hot headers and cell buttons, hover buttons, the popup
// tool bar, the cursor over headers and links); with the button down it
// carries on what the press started: touch scrolling, whole-row and
// whole-column drags, fixed-line sizing, the start of an OLE drag and the
// drag image and target arrows of an enhanced column or row move. The
// platform's own step (range selection, platform sizing and moving) runs
// near the end.

#include <algorithm>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "grid/core/companions/RirEvozPopup.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ToolTips.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

namespace {

// Runs one pointer move through a fixed series of steps: MouseMove calls the helpers below in
// order, then the platform step, then the sizing hints, and ends by firing SelectionChanged if the
// selection differs from the one it saw at the start. Several helpers hand results to later ones.
// The drag's scroll-up flag and the resize-handle test feed the header-mode step, the handle test
// also feeds the OLE drag start, and CursorSet gathers whether any step claimed the cursor before
// step 17 restores the old one. Hover state lives in grid fields (hover row, hot cells, link cell,
// hint positions) that MouseLeave resets. PointInMove itself is a half-open test: the left and top
// edges are inside, the right and bottom edges are not.
bool PointInMove(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Field-by-field equality of two grid rectangles; the move steps use it to skip repaints and
// events when a selection has not changed.
bool SameMoveRect(const TGridRect& A, const TGridRect& B)
{
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Normalizes two corners into a rectangle whose Left is at most Right and Top at most Bottom,
// because a drag may run up or left from its start. For example, Ordered(5, 9, 2, 3) gives {2, 3,
// 5, 9}.
TGridRect Ordered(int Left, int Top, int Right, int Bottom)
{
    return TGridRect { std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom) };
}

// The hand over links: cursor 8009 of the screen's list.
constexpr TCursor HandCursorId = TCursor(8009);

// A window of ours shown where it is, above everything, without taking
// the activation.
void ShowNoActivate(TWinControl* Control, int Left, int Top, int Width, int Height)
{
    // A pop-up parented to the grid (the arrows) is placed in screen
    // coordinates by its window alone.
    if (!Control->GetParent())
        Control->SetBounds(Left, Top, Width, Height);
    // HWND_TOPMOST keeps the window above other windows, and SWP_NOACTIVATE with SW_SHOWNOACTIVATE
    // shows it without activating it, so the focused window keeps the keyboard during a hover or
    // drag.
    const HWND H = Control->GetHandle();
    SetWindowPos(H, HWND_TOPMOST, Left, Top, Width, Height, SWP_NOACTIVATE);
    ShowWindow(H, SW_SHOWNOACTIVATE);
}

// The drag image: a disabled pop-up without a frame, so it neither takes
// the pointer's input nor adds to the picture's size.
class TDragImageForm : public TNoActiveForm {
public:
    using TNoActiveForm::TNoActiveForm;

protected:
    // The border bit is cleared after the base class has filled Params, so the removal acts on the
    // style the base set up.
    void CreateParams(TCreateParams& Params) override
    {
        TNoActiveForm::CreateParams(Params);
        Params.Style &= ~DWORD(WS_BORDER);
    }
};

// Does nothing for a null control or one without a window handle, so hiding never makes a handle
// be created just to hide it.
void HideWindowOf(TWinControl* Control)
{
    if (Control && Control->HandleAllocated())
        ShowWindow(Control->GetHandle(), SW_HIDE);
}

} // namespace

// ---- the popup tool bar and hover buttons ----

void TDedOzovedUrad::SetPopupToolBar(TRirEvozPopup* Value)
{
    // Unregisters from the old tool bar and registers with the new one, so the grid is told when
    // the tool bar it points to is destroyed. Setting the same value again is a no-op.
    if (Value == FPopupToolBar)
        return;
    if (FPopupToolBar)
        FPopupToolBar->RemoveFreeNotification(this);
    FPopupToolBar = Value;
    if (Value)
        Value->FreeNotification(this);
}

// ButtonIndex comes from the speed button's Tag (see BuildHoverButtons). An out-of-range index or
// a missing handler is ignored. The row passed to the handler is the one MoveHoverButtons last
// stored in FHoverButtonRow.
void TDedOzovedUrad::HoverButtonClick(int ButtonIndex)
{
    THoverButtonsCollection* Buttons = FHoverButtons->GetButtons();
    if (!OnHoverButtonClick || ButtonIndex < 0 || ButtonIndex >= Buttons->GetCount())
        return;
    InEditHandler([&] { OnHoverButtonClick(this, FHoverButtonRow, Buttons->GetItems(ButtonIndex)); });
}

void TDedOzovedUrad::DoStartBlockFocus()
{
    if (OnStartBlockFocus)
        InEditHandler([&] { OnStartBlockFocus(this); });
}

// Loads the hand into the screen's cursor list on first use, then switches the grid's cursor.
// Invokedchange is raised before each grid cursor change here, as in the other cursor steps of
// this file.
void TDedOzovedUrad::ShowHandCursor()
{
    // The screen answers the arrow for an id it does not know.
    if (Screen && Screen->GetCursors(HandCursorId) == Screen->GetCursors(crDefault))
        if (HCURSOR Hand = GridCursor(8009))
            Screen->SetCursors(HandCursorId, Hand);
    // The cursor is only set when it differs, so repeated moves over a link do not reset it on
    // every step.
    if (GetCursor() != HandCursorId) {
        Invokedchange = true;
        TBaseGrid::SetCursor(HandCursorId);
    }
}

// 2. The drag scrolls whole rows (columns) by the default line size; a
// size of 0 scrolls nothing rather than dividing by it.
void TDedOzovedUrad::MoveTouchScroll(int X, int Y)
{
    // A press coordinate of -1 means no press point, and that axis then counts as no movement.
    // Worked example: press at Y=300, pointer now at Y=180 gives dy=120; with a row height of 24,
    // the top row becomes FTopDown+5. Integer division truncates, so a drag shorter than one line
    // moves nothing.
    const int dy = ptdown.Y == -1 ? 0 : ptdown.Y - Y;
    const int dx = ptdown.X == -1 ? 0 : ptdown.X - X;
    // The axis with the larger movement wins, and a tie goes to rows. Scrolling happens only when
    // some lines are hidden, and the result is clamped so it never goes into the fixed lines.
    if (std::abs(dy) < std::abs(dx)) {
        if (GetVisibleColCount() + GetFixedCols() < GetColCount() && GetDefaultColWidth() > 0)
            SetLeftCol(std::max(GetFixedCols(), FLeftRight + dx / GetDefaultColWidth()));
    } else if (GetVisibleRowCount() + GetFixedRows() < GetRowCount() && GetDefaultRowHeight() > 0)
        SetTopRowEx(std::max(GetFixedRows(), FTopDown + dy / GetDefaultRowHeight()));
}

// 4.
void TDedOzovedUrad::MovePopupToolBar(int ACol, int ARow)
{
    // Returns when there is no tool bar, the mode is tbNone, or the grid is in design mode.
    if (!FPopupToolBar || GetPopupToolBarMode() == tbNone || IsDesigning())
        return;
    const bool OnCell = ACol >= 0 && ARow >= 0;
    auto ShowAt = [&]() {
        FToolBarPopupCell = TPoint(ACol, ARow);
        FPopupToolBar->SetGrid(this);
        FPopupToolBar->SetGridCell(TGridCoord { ACol, ARow });
        // The bar is placed 44 pixels above the top-left of the cell, converted from display
        // coordinates to screen coordinates.
        const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
        FPopupToolBar->Show(ClientToScreen(TPoint(R.Left, R.Top - 44)));
    };
    const bool Visible = FPopupToolBar->GetVisible();
    // In active-cell mode the bar is visible only while the pointer is over the current cell, and
    // it hides as soon as the pointer is anywhere else.
    if (GetPopupToolBarMode() == tbActiveCell) {
        if (OnCell && ACol == GetCol() && ARow == GetRow()) {
            if (!Visible)
                ShowAt();
        } else if (Visible)
            FPopupToolBar->Hide();
        return;
    }
    // In the other modes nothing happens while the pointer stays in the cell recorded by the last
    // show. On entering another cell, a visible bar hides; a hidden bar shows there, on any cell
    // in hover-cell mode but only on non-fixed cells otherwise. Hiding leaves FToolBarPopupCell
    // unchanged.
    const bool Other = TPoint(ACol, ARow) != FToolBarPopupCell;
    if (!Other)
        return;
    if (!Visible) {
        if (OnCell && (GetPopupToolBarMode() == tbHoverCell || !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))))
            ShowAt();
    } else
        FPopupToolBar->Hide();
}

// 5.1.
void TDedOzovedUrad::MoveHoverRow(int ARow)
{
    // A negative row means the pointer is not over a row, and the hover row is then kept as it is.
    if (!GetHoverRow() || ARow < 0)
        return;
    const int Old = GetHoverRowIdx();
    if (ARow == Old)
        return;
    SetHoverRowIdx(ARow);
    RepaintRow(ShownRowOf(ARow));
    // The old row is repainted only when it is still inside the row count, because rows may have
    // been removed since it was stored.
    if (Old >= 0 && Old < GetRowCount())
        RepaintRow(ShownRowOf(Old));
}

// 5.2. One scroll bar control serves every cell scroll bar: it sits over
// the cell under the pointer.
void TDedOzovedUrad::MoveCellScrollBar(int ACol, int ARow)
{
    // Returns when the grid has no scroll bar control.
    if (!FScrollBar)
        return;
    if (ACol < 0 || ARow < 0 || !HasScrollBar(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow))) {
        if (FScrollBar->GetVisible())
            FScrollBar->SetVisible(false);
        return;
    }
    // FScrollCol holds the real column index, while FScrollRow holds the row as MouseToCell gave
    // it.
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    FScrollCol = RealCol;
    FScrollRow = ARow;
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const TScrollProp Prop = GetScrollProp(StoredColOf(RealCol), ShownRowOf(ARow));
    const int Line = GetGridLineWidth();
    const int Top = R.Top + Line;
    // The bar is 17 pixels wide, inset by the grid line width. For example, a cell with Right=200
    // and a line width of 1 gives Left=182 and Top=R.Top+1.
    const int Left = R.Right - 17 - Line;
    // When the page covers the whole range there is nothing to scroll, and no bar is set up.
    if (Prop.PageSize >= Prop.Range)
        return;
    // When the bar already sits on this cell it is left alone, so its position is not reset on
    // every move inside the cell.
    if (FScrollBar->GetVisible() && FScrollBar->GetTop() == Top && FScrollBar->GetLeft() == Left)
        return;
    // PageSize is set to 0 before Min and Max, so the new range is never checked against the old
    // page size.
    FScrollBar->SetPageSize(0);
    FScrollBar->SetMin(0);
    FScrollBar->SetMax(Prop.Range);
    FScrollBar->SetPageSize(Prop.PageSize);
    FScrollBar->SetBounds(Left, Top, 17, R.Height() - 2 * Line);
    FScrollBar->SetPosition(GetScrollPosition(StoredColOf(RealCol), ShownRowOf(ARow)));
    FScrollBar->SetVisible(true);
}

// The speed buttons of the hover-button form, one per collection item.
void TDedOzovedUrad::BuildHoverButtons()
{
    THoverButtonsCollection* Items = FHoverButtons->GetButtons();
    // The button height scales with DPI and uses banker's rounding. For example, 22 × 1.25 = 27.5
    // rounds to 28, and 22 × 1.5 gives 33.
    const int Height = int(RoundHalfEven(22 * GetDPIScale()));
    int Left = 0;
    for (int i = 0; i < Items->GetCount(); ++i) {
        THoverButtonsCollectionItem* Item = Items->GetItems(i);
        auto* Button = new TSpeedButton(FButtonForm);
        Button->SetParent(FButtonForm);
        // The item's own picture takes priority; the grid's image list is used only when the
        // picture is missing or empty.
        if (Item->GetPicture() && Item->GetPicture()->GetGraphic() && !Item->GetPicture()->GetGraphic()->Empty()) {
            TBitmap Glyph;
            Glyph.Assign(Item->GetPicture()->GetGraphic());
            Button->SetGlyph(&Glyph);
        } else if (FGridImages && Item->GetImageIndex() >= 0) {
            TBitmap Glyph;
            if (FGridImages->GetBitmap(Item->GetImageIndex(), &Glyph))
                Button->SetGlyph(&Glyph);
        }
        Button->SetHint(Item->GetHint());
        Button->SetShowHint(!Item->GetHint().empty());
        Button->SetFlat(Item->GetFlat());
        Button->SetEnabled(Item->GetEnabled());
        Button->SetCaption(Item->GetCaption());
        // The Tag holds the collection index, which the click handler passes to HoverButtonClick.
        Button->SetTag(i);
        Button->SetTop(0);
        Button->SetLeft(Left);
        Button->SetHeight(Height);
        // An item width of 0 or less keeps the speed button's default width.
        if (Item->GetWidth() > 0)
            Button->SetWidth(int(RoundHalfEven(Item->GetWidth() * GetDPIScale())));
        Button->OnClick = [this](TObject* Sender) {
            if (auto* B = dynamic_cast<TSpeedButton*>(Sender))
                HoverButtonClick(int(B->GetTag()));
        };
        // Buttons are laid out left to right with no gap; each Left is the sum of the widths
        // before it.
        Left += Button->GetWidth();
    }
}

// 5.3.
void TDedOzovedUrad::MoveHoverButtons(int ACol, int ARow, int X, int Y)
{
    THoverButtons* Settings = FHoverButtons.get();
    if (!Settings->GetEnabled() || !FButtonForm)
        return;
    THoverButtonsCollection* Items = Settings->GetButtons();
    const bool OnCell = ACol >= 0 && ARow >= 0;
    // Normal rows exclude the fixed rows at the top and RowsBelowData rows at the bottom. For
    // example, with RowCount 20, one fixed row and 2 rows below data, rows 1 to 17 count.
    const bool NormalRow = ARow >= GetFixedRows() && ARow < GetRowCount() - GetRowsBelowData();
    // With hrAll every row qualifies; otherwise only normal rows qualify, and only while the grid
    // has focus.
    bool Allow = Settings->GetRows() == hrAll || (NormalRow && Focused());
    // The collection's Updated flag is read and cleared on each move. When it was set, the
    // existing speed buttons are deleted below and built again.
    const bool Changed = Items->Updated;
    Items->Updated = false;
    // The show hook runs before the checks below, which test Allow again after the call.
    if (OnCell && Allow && Items->GetCount() > 0)
        DoHoverButtonsShow(X, Y, Allow);
    if (!OnCell || !Allow || Items->GetCount() == 0) {
        HoverButtonsMouseLeave(nullptr);
        return;
    }
    FHoverButtonRow = ARow;
    // With MoveActiveRow the current row follows the hovered normal row. The current column
    // follows too, unless rows are selected whole or the pointer is over a fixed column.
    if (Settings->GetMoveActiveRow()) {
        if (NormalRow && ARow != GetRow())
            SetRowEx(ARow);
        if (!GetOptions().Contains(goRowSelect) && ACol >= GetFixedCols() && ACol != GetCol())
            SetCol(ACol);
    }
    // Deletion runs from the last control to the first, because deleting a child removes it from
    // the form's control list.
    if (Changed)
        for (int i = FButtonForm->GetControlCount() - 1; i >= 0; --i)
            if (auto* Button = dynamic_cast<TSpeedButton*>(FButtonForm->GetControl(i)))
                delete Button;
    if (FButtonForm->GetControlCount() == 0)
        BuildHoverButtons();
    // The form's width is the sum of its buttons' widths; a negative width counts as 0.
    int Width = 0;
    for (int i = 0; i < FButtonForm->GetControlCount(); ++i)
        Width += std::max(0, FButtonForm->GetControl(i)->GetWidth());
    const int Height = int(RoundHalfEven(22 * GetDPIScale()));
    // The form is anchored to the cell of the configured column in the hovered row, not to the
    // hovered cell. With that cell's Left=100, Right=180 and Width=60, the four positions give X =
    // 40, 100, 120 and 180.
    const TRect R = CellRect(ShownColOf(Settings->GetColumn()), ShownRowOf(ARow));
    TPoint At;
    switch (Settings->GetPosition()) {
    case hbLeftFromColumnLeft: At = TPoint(R.Left - Width, R.Top); break;
    case hbRightFromColumnLeft: At = TPoint(R.Left, R.Top); break;
    case hbLeftFromColumnRight: At = TPoint(R.Right - Width, R.Top); break;
    case hbRightFromColumnRight: At = TPoint(R.Right, R.Top); break;
    }
    At = ClientToScreen(At);
    ShowNoActivate(FButtonForm, At.X, At.Y, Width, Height);
}

// 6.
void TDedOzovedUrad::MoveHoverFixedCells(int ACol, int ARow)
{
    if (GetHoverFixedCells() == hfNone || FNoMouseLeave)
        return;
    auto InFixed = [&](int c, int r) {
        return c >= 0 && r >= 0 && (c < GetFixedCols() || r < GetFixedRows());
    };
    // The new cell is stored before the comparison, and only cells in fixed columns or rows are
    // repainted, the old one first.
    const int OldX = FHoverFixedX, OldY = FHoverFixedY;
    FHoverFixedX = ACol;
    FHoverFixedY = ARow;
    if (OldX == ACol && OldY == ARow)
        return;
    if (InFixed(OldX, OldY))
        RepaintCell(ShownColOf(OldX), ShownRowOf(OldY));
    if (InFixed(ACol, ARow))
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
}

// 8.
void TDedOzovedUrad::MoveHotCellButton(int ACol, int ARow, int X, int Y)
{
    bool Hot = false;
    if (ACol >= 0 && ARow >= 0) {
        const TDisplayCol Col = ShownColOf(ACol);
        const TDisplayRow Row = ShownRowOf(ARow);
        Hot = (HasButton(RealColIndex(Col), Row) && PointInMove(CellButtonRect(Col, Row), X, Y))
            || (HasExpand(RealColIndex(Col), Row) && PointInMove(ExpandButtonRect(Col, Row), X, Y));
    }
    // A hot button stays hot without a repaint while the pointer stays in the same cell. Leaving
    // it resets the hot cell to (-1, -1) and repaints the old cell.
    const TPoint Old = FHotButtonCell;
    if (Hot) {
        if (Old == TPoint(ACol, ARow))
            return;
        FHotButtonCell = TPoint(ACol, ARow);
        if (Old.X >= 0 && Old.Y >= 0)
            RepaintCell(ShownColOf(Old.X), ShownRowOf(Old.Y));
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    } else if (Old.X >= 0 && Old.Y >= 0) {
        FHotButtonCell = TPoint(-1, -1);
        RepaintCell(ShownColOf(Old.X), ShownRowOf(Old.Y));
    }
}

// 9, 10. A drag over the row (column) headers selects whole rows
// (columns); near the bottom edge the rows scroll along. True when the
// drag scrolled up into the fixed rows' height.
bool TDedOzovedUrad::MoveWholeLineDrag(int ACol, int ARow, int Y)
{
    // A negative FMouseSelectStart means no whole-line drag has begun, so nothing is selected or
    // scrolled.
    if (FMouseSelectStart < 0)
        return false;
    // Invalidates the union of the old and new selection, so the whole area either rectangle
    // covered is repainted. FSizeSelection records the last result, and an unchanged selection is
    // skipped.
    auto Follow = [&](const TGridRect& Old, const TGridRect& Sel) {
        if (!GetSelectionRectangle() || SameMoveRect(Sel, FSizeSelection))
            return;
        InvalidateGridRect(Ordered(std::min(Old.Left, Sel.Left), std::min(Old.Top, Sel.Top),
            std::max(Old.Right, Sel.Right), std::max(Old.Bottom, Sel.Bottom)));
        FSizeSelection = Sel;
    };
    bool ScrolledUp = false;
    if (FMouseActions->GetRowSelect() && FMouseSelectMode == msRow) {
        if (ARow >= 0 && ARow <= GetRowCount() - GetRowsBelowData()) {
            const TGridRect Old = GridRectOf(ShownSelection());
            // Rows are clamped into FixedRows..RowCount-1. For example, starting at row 5 and
            // dragging up to row 0 with one fixed row selects rows 1 to 5 across all non-fixed
            // columns.
            const int Last = std::min(std::max(GetFixedRows(), ARow), GetRowCount() - 1);
            SetSelection(Ordered(GetFixedCols(), FMouseSelectStart, GetColCount() - 1, Last));
            Follow(Old, GridRectOf(ShownSelection()));
        }
        // Within 4 pixels of the bottom edge the grid scrolls down one row per move. Over row 0's
        // height, while fixed rows exist, it scrolls up one row and returns true, so
        // MoveHeaderModes keeps row mode over a fixed row.
        if (Y > GetClientHeight() - 4) {
            if (GetTopRow() + GetVisibleRowCount() < GetRowCount())
                SetTopRow(GetTopRow() + 1);
        } else if (GetFixedRows() > 0 && Y >= 0 && Y < GetRowHeights(0) && GetTopRow() > GetFixedRows()) {
            SetTopRow(GetTopRow() - 1);
            ScrolledUp = true;
        }
    }
    if (FMouseActions->GetColSelect() && FMouseSelectMode == msColumn && ACol >= 0) {
        const TGridRect Old = GridRectOf(ShownSelection());
        // Columns are selected from the start column to the hovered column across all non-fixed
        // rows, clamped so they never go into the fixed columns; column drags do not scroll.
        SetSelection(Ordered(FMouseSelectStart, GetFixedRows(), std::max(GetFixedCols(), ACol), GetRowCount() - 1));
        Follow(Old, GridRectOf(ShownSelection()));
    }
    return ScrolledUp;
}

// 11, 12. Whether the pointer rests on a sizable fixed border, and the
// sizing line of a fixed line being sized.
void TDedOzovedUrad::MoveFixedBorders(int ACol, int ARow, int X, int Y)
{
    const bool OnCell = ACol >= 0 && ARow >= 0;
    FSizeFixed = false;
    int s = 0;
    // Each border lies at the sum of the earlier widths plus 1 per line. For example, widths of 40
    // and 30 put the borders at 40 and 71. A distance under 3 pixels counts, and the last matching
    // border decides FSizeFixed.
    for (int i = 0; i < GetFixedCols(); ++i) {
        if (std::abs(s + GetColWidths(i) - X) < 3 && OnCell && !IsDesigning() && GetOptions().Contains(goColSizing))
            FSizeFixed = FMouseActions->GetSizeFixedCol() && DoColumnSize(i);
        s += GetColWidths(i) + 1;
    }
    // While a fixed column is being sized, the line is drawn at the last recorded X and then at
    // the new X, and the new X is kept for the next move.
    if (FSizingFixed) {
        DrawColSizeLine(FSizeFixedX);
        DrawColSizeLine(X);
        FSizeFixedX = X;
    }
    FSizeFixedR = false;
    s = 0;
    // The same test runs for fixed rows, but without the DoColumnSize check the columns use.
    for (int i = 0; i < GetFixedRows(); ++i) {
        if (std::abs(s + GetRowHeights(i) - Y) < 3 && OnCell && !IsDesigning() && GetOptions().Contains(goRowSizing))
            FSizeFixedR = FMouseActions->GetSizeFixedRow();
        s += GetRowHeights(i) + 1;
    }
    if (FSizingFixedR) {
        DrawRowSizeLine(FSizeFixedY);
        DrawRowSizeLine(Y);
        FSizeFixedY = Y;
    }
}

// 13. The small square at the selection's bottom-right corner, kept left
// of an always-visible drop-down button.
bool TDedOzovedUrad::OnResizeHandle(int ACol, int ARow, int X, int Y)
{
    if (!GetSelectionResizer() || !GetSelectionRectangle())
        return false;
    // The handle sits in the last cell of the selection. It is a square of 6 pixels scaled for DPI
    // (9 at 1.5), at the bottom-right corner, or the bottom-left with right-to-left alignment.
    const TGridRect Sel = GridRectOf(ShownSelection());
    TRect R = CellRect(ShownColOf(Sel.Right), ShownRowOf(Sel.Bottom));
    // The drop-down width is taken off when the cell under the pointer, not the selection's corner
    // cell, has an always-visible combo box.
    if (ACol >= GetFixedCols() && ARow >= GetFixedRows() && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))
        && FControlLook->GetDropDownAlwaysVisible()
        && HasCellComboBox(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow), edNone))
        R.Right -= int(RoundHalfEven(FControlLook->GetDropDownButtonWidth() * GetDPIScale()));
    const int e = int(RoundHalfEven(6 * GetDPIScale()));
    R.Top = R.Bottom - e;
    if (UseRightToLeftAlignment())
        R.Right = R.Left + e;
    else
        R.Left = R.Right - e;
    return PointInMove(R, X, Y);
}

// 14. A press into the selection becomes an OLE drag once the pointer
// has left the press point by more than 3 pixels.
void TDedOzovedUrad::MoveOleDragStart(int ACol, int ARow, int X, int Y, bool OnHandle)
{
    // GetAsyncKeyState returns a negative value while the left button is down, so a value of 0 or
    // more means the button has been released and no drag starts.
    if (!FSelectionClick || ACol < 0 || ARow < 0 || GetAsyncKeyState(VK_LBUTTON) >= 0)
        return;
    // A move of up to 3 pixels on both axes does not start a drag; 4 pixels on either axis does.
    if (std::abs(X - Clickposx) <= 3 && std::abs(Y - Clickposy) <= 3)
        return;
    if (!FDragDropSettings->GetOleDropSource() || GetGridState() == gsColSizing || OnHandle)
        return;
    // 1.
    FSelectionClick = false;
    // Clearing FSelectionClick just above means the drag is tried at most once per press, even if
    // it is refused. With OleColumnsOnly, a drag can only start from a fixed header row.
    bool Allow = true;
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    if (FDragDropSettings->GetOleColumnsOnly() && ARow >= GetFixedRows())
        Allow = false;
    else if (OnOleDrag) {
        String Data = GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow));
        InEditHandler([&] { OnOleDrag(this, ARow, RealCol, Data, Allow); });
    }
    if (!Allow) {
        // 6. The press becomes a range selection.
        if (GetGridState() == gsNormal)
            SetGridState(gsSelecting);
        return;
    }
    PressBecomesDrag();
    // 2, 3.
    POINT Cursor;
    GetCursorPos(Cursor);
    const TPoint P(Cursor.X, Cursor.Y);
    // The selection is hidden while SelectionToForm paints the grid, so the picture shows the
    // cells without selection highlight. It is restored even when the capture throws.
    if (FDragDropSettings->GetShowCells() && !MoveForm) {
        const bool Shown = GetShowSelection();
        SetShowSelection(false);
        TGridRect R;
        // The column picker shows only the header cell, a column drag shows the visible rows of
        // that column, and otherwise the selection is shown clipped to the visible area.
        if (FDragDropSettings->GetOleColumnPicker())
            R = TGridRect { ACol, 0, ACol, 0 };
        else if (FDragDropSettings->GetOleColumnDragDrop())
            R = TGridRect { ACol, GetTopRow(),
                ACol, std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount() - 1) };
        else {
            // Worked example: selected rows 3 to 50, with TopRow 10 and 20 visible rows, give rows
            // 10 to 29.
            const TGridRect Sel = GridRectOf(ShownSelection());
            R = TGridRect { std::max(Sel.Left, GetLeftCol()), std::max(Sel.Top, GetTopRow()),
                std::min(Sel.Right, GetLeftCol() + GetVisibleColCount() - 1),
                std::min(Sel.Bottom, GetTopRow() + GetVisibleRowCount() - 1) };
        }
        try {
            MoveForm = SelectionToForm(R);
        } catch (...) {
            SetShowSelection(Shown);
            throw;
        }
        SetShowSelection(Shown);
    }
    if (MoveForm) {
        // With right-to-left alignment the image sits left of the cursor, offset by column 0's
        // width. For example, P.X=500, a column 0 width of 64 and a form width of 200 give
        // Left=364.
        const int Left = UseRightToLeftAlignment() ? P.X + GetColWidths(0) - MoveForm->GetWidth() : P.X;
        ShowNoActivate(MoveForm, Left, P.Y, MoveForm->GetWidth(), MoveForm->GetHeight());
    }
    // 4, 5: the drag loop runs inside; the image goes when it ends.
    int PressCol = -1, PressRow = -1;
    // The press position, not the current one, decides a column drag: it is one when the press was
    // in a fixed row and column drag and drop is on.
    MouseToCell(Clickposx, Clickposy, PressCol, PressRow);
    const bool ColumnDrag = PressRow >= 0 && PressRow < GetFixedRows() && FDragDropSettings->GetOleColumnDragDrop();
    // The image is deleted whether DragSelectionOut returns or throws, and MoveForm is cleared so
    // later steps never see a deleted form.
    try {
        DragSelectionOut(RealCol, ARow, P, ColumnDrag);
    } catch (...) {
        delete MoveForm;
        MoveForm = nullptr;
        throw;
    }
    delete MoveForm;
    MoveForm = nullptr;
    // After a column drag the move button and the up and down arrows are hidden.
    if (ColumnDrag) {
        if (MoveButton)
            MoveButton->SetVisible(false);
        HideWindowOf(ArwD);
        HideWindowOf(ArwU);
    }
}

// 15.2, 15.3. The checks of a platform move, then the drag image, the
// header button and the arrows of an enhanced move.
void TDedOzovedUrad::MoveEnhancedFeedback(int ACol, int ARow, int X, int Y)
{
    TGridState State = GetGridState();
    if (State == gsColMoving) {
        bool Allow = true;
        // A column move is refused over row 0 while the filter edit sits in row 0; otherwise the
        // OnColumnMove handler may refuse it. Either refusal sets the grid back to gsNormal.
        if (FFilterEdit->GetEnabled() && FFilterEdit->GetRow() == 0 && ARow == 0)
            Allow = false;
        else if (OnColumnMove)
            InEditHandler([&] { OnColumnMove(this, Movecell, Allow); });
        if (!Allow)
            SetGridState(gsNormal);
    } else if (State == gsRowMoving) {
        bool Allow = true;
        if (OnRowMove)
            InEditHandler([&] { OnRowMove(this, Movecell, Allow); });
        if (!Allow)
            SetGridState(gsNormal);
    }
    State = GetGridState();
    const bool Columns = State == gsColMoving;
    // Feedback needs a column or row move with at least 2 rows, a pointer that has left the press
    // point, the enhanced move option on, and no fixed-line sizing in progress.
    const bool Feedback = (Columns || State == gsRowMoving) && GetRowCount() > 1
        && (X != Clickposx || Y != Clickposy) && GetEnhRowColMove() && !FSizingFixed && !FSizingFixedR;
    if (!Feedback) {
        // The drag cursors are replaced by the saved cursor once the grid is back to normal.
        if (State == gsNormal && Screen && (Screen->GetCursor() == crDrag || Screen->GetCursor() == crNoDrop))
            Screen->SetCursor(FOldCursor);
        // Whatever a move that has ended left on the screen goes.
        if (State != gsColMoving && State != gsRowMoving) {
            delete MoveForm;
            MoveForm = nullptr;
            for (TArrowWindow* Arrow : { ArwU, ArwD, ArwL, ArwR })
                if (Arrow && Arrow->HandleAllocated() && IsWindowVisible(Arrow->GetHandle()))
                    HideWindowOf(Arrow);
        }
        return;
    }
    bool Moving = true;
    DoStartBlockFocus();
    // A picture left from an earlier drag is not this drag's.
    if (FMoveColInd < 0 && FMoveRowInd < 0 && MoveForm) {
        delete MoveForm;
        MoveForm = nullptr;
    }
    const bool ShowCells = FDragDropSettings->GetShowCells();
    // The image is made once per move and later moves only reposition it. Without ShowCells no
    // image is made.
    auto MakeImage = [&](const TGridRect& R) {
        if (!ShowCells || MoveForm)
            return;
        MoveForm = SelectionToForm(R);
        ShowNoActivate(MoveForm, MoveForm->GetLeft(), MoveForm->GetTop(), MoveForm->GetWidth(), MoveForm->GetHeight());
    };
    if (Columns && Movecell >= GetFixedCols() && ARow >= 0) {
        // The column picture spans rows 0 to TopRow+VisibleRowCount-FixedRows, capped at the last
        // row. For example, TopRow 1, 20 visible rows and one fixed row give rows 0 to 20.
        MakeImage(TGridRect { Movecell, 0, Movecell,
            std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount() - GetFixedRows()) });
        if (MoveButton) {
            // The button shows the moving column's header text, takes that column's width, and
            // takes the hovered row's height.
            MoveButton->SetCaption(GetCellEx(RealColIndex(ShownColOf(Movecell)), ShownRowOf(0)));
            MoveButton->SetWidth(GetColWidths(Movecell));
            MoveButton->SetHeight(GetRowHeights(ARow));
            MoveButton->Invalidate();
        }
    } else if (!Columns && Movecell >= GetFixedRows() && ACol >= 0) {
        MakeImage(TGridRect { 0, Movecell,
            std::min(GetColCount() - 1, GetVisibleColCount() + GetLeftCol() - GetFixedCols()), Movecell });
        if (MoveButton) {
            MoveButton->SetCaption(GetCellEx(StoredColOf(0), ShownRowOf(Movecell)));
            MoveButton->SetHeight(GetRowHeights(Movecell));
            MoveButton->SetWidth(GetColWidths(ACol));
            MoveButton->Invalidate();
        }
    }
    // MoveOfsX and MoveOfsY are subtracted, so the image keeps the same offset from the pointer
    // throughout the move.
    const TPoint P = ClientToScreen(TPoint(X - MoveOfsX, Y - MoveOfsY));
    if (ShowCells) {
        if (MoveForm) {
            const int Left = UseRightToLeftAlignment() ? P.X + GetColWidths(0) - MoveForm->GetWidth() : P.X;
            MoveForm->SetBounds(Left, P.Y, MoveForm->GetWidth(), MoveForm->GetHeight());
        } else {
            // Without its picture the move does not go on.
            SetGridState(gsNormal);
            Moving = false;
        }
    } else if (MoveButton)
        MoveButton->SetBounds(P.X, P.Y, MoveButton->GetWidth(), MoveButton->GetHeight());

    if (Moving) {
        const bool OnCell = ACol >= 0 && ARow >= 0;
        auto Place = [](TArrowWindow* Arrow, int Left, int Top, bool Visible) {
            if (!Arrow)
                return;
            if (Visible)
                ShowNoActivate(Arrow, Left, Top, Arrow->GetWidth(), Arrow->GetHeight());
            else
                HideWindowOf(Arrow);
        };
        // The arrows mark the target stored on the previous move, and FMoveColInd is updated to
        // ACol only afterwards. They are shown only while that target column is visible.
        if (Columns) {
            if (FMoveColInd >= GetFixedCols() && OnCell) {
                const TRect C = CellRect(ShownColOf(FMoveColInd), ShownRowOf(0));
                const TPoint TL = ClientToScreen(TPoint(C.Left, C.Top));
                const TPoint BR = ClientToScreen(TPoint(C.Right, C.Bottom));
                // The arrow X is 5 pixels left of the target's left edge when the target lies left
                // of the moving column, and otherwise 5 pixels left of its right edge. For
                // example, TL.X=300 and width 80 give 295 or 375.
                const int At = FMoveColInd < Movecell ? TL.X - 5 : TL.X + GetColWidths(FMoveColInd) - 5;
                const bool Shown = FMoveColInd >= GetLeftCol() && FMoveColInd < GetLeftCol() + GetVisibleColCount();
                Place(ArwU, At, BR.Y, Shown);
                Place(ArwD, At, TL.Y - 8, Shown);
            }
            // Each move records the hovered column as the target, with row index 0.
            FMoveColInd = ACol;
            FMoveRowInd = 0;
            if (OnColumnMoving)
                InEditHandler([&] { OnColumnMoving(this, FMoveColInd, Moving); });
        } else {
            // No arrows are drawn when the target is the last row shown as a fixed floating
            // footer, or when it is a fixed row or a row outside the visible rows.
            const bool OntoFooter = FMoveRowInd == GetRowCount() - 1 && FFloatingFooter->GetVisible()
                && FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
            if (!OntoFooter && FMoveRowInd >= GetFixedRows() && FMoveRowInd >= GetTopRow()
                && FMoveRowInd < GetTopRow() + GetVisibleRowCount()) {
                const TRect C = CellRect(ShownColOf(0), ShownRowOf(FMoveRowInd));
                const TPoint TL = ClientToScreen(TPoint(C.Left, C.Top));
                const TPoint BR = ClientToScreen(TPoint(C.Right, C.Bottom));
                // Row arrows work the same way vertically: 5 pixels above the top or the bottom
                // edge, with ArwL 10 pixels left of the cell and ArwR at its right edge.
                const int At = FMoveRowInd < Movecell ? TL.Y - 5 : TL.Y + GetRowHeights(FMoveRowInd) - 5;
                Place(ArwL, TL.X - 10, At, true);
                Place(ArwR, BR.X, At, true);
            }
            FMoveColInd = 0;
            FMoveRowInd = ARow;
            if (OnRowMoving)
                InEditHandler([&] { OnRowMoving(this, FMoveRowInd, Moving); });
        }
        // Auto scroll while moving past the fixed lines or the far edge.
        if (Columns && GetVisibleColCount() + GetFixedCols() < GetColCount()) {
            if (X < FixedColsWidth() && GetLeftCol() > GetFixedCols()) {
                SetLeftCol(GetLeftCol() - 1);
                Repaint();
            } else if (X > GetClientWidth() && GetLeftCol() + GetVisibleColCount() < GetColCount()) {
                SetLeftCol(GetLeftCol() + 1);
                Repaint();
            }
        } else if (!Columns && GetVisibleRowCount() + GetFixedRows() < GetRowCount()) {
            if (Y < FixedRowsHeight() && GetTopRow() > GetFixedRows()) {
                SetTopRow(GetTopRow() - 1);
                Repaint();
            } else if (Y > GetClientHeight() && GetTopRow() + GetVisibleRowCount() < GetRowCount()) {
                SetTopRow(GetTopRow() + 1);
                Repaint();
            }
        }
        if (MoveButton) {
            // The move button is shown only when no cell picture is used. Focus then goes to the
            // parent's window.
            if (!MoveButton->GetVisible() && !ShowCells) {
                MoveButton->SetVisible(true);
                if (GetParent() && GetParent()->HandleAllocated())
                    ::SetFocus(GetParent()->GetHandle());
            }
            if (!MoveButton->GetEnabled())
                MoveButton->SetEnabled(true);
        }
    }
    // The cursor shows drag while moving, the saved cursor once the move has ended normally, and
    // no-drop otherwise.
    if (Screen) {
        if (Moving)
            Screen->SetCursor(crDrag);
        else if (GetGridState() == gsNormal)
            Screen->SetCursor(FOldCursor);
        else
            Screen->SetCursor(crNoDrop);
    }
}

// 15.4. What a press here would do; the cursor follows it.
void TDedOzovedUrad::MoveHeaderModes(int ACol, int ARow, int X, int Y, bool OnHandle, bool ScrolledUp, bool& CursorSet)
{
    // The mode starts again from normal (or resize on the handle) on every move. The tests below
    // run in order (all, column, row), and a later match overrides an earlier one.
    FMouseSelectMode = OnHandle ? msResize : msNormal;
    // Setting a mode also sets CursorSet, so step 17 does not put back the old cursor.
    auto Mode = [&](TMouseSelectMode M) {
        FMouseSelectMode = M;
        CursorSet = true;
        Invokedchange = true;
    };
    if (OnHandle)
        Mode(msResize);
    if (ACol < 0 || ARow < 0)
        return;
    const int FixedRows = GetFixedRows(), FixedCols = GetFixedCols();
    // The corner is column 0, or any fixed column when AllSelectAllFixedColumns is set.
    const bool InCorner = ACol == 0 || (ACol < FixedCols && FMouseActions->GetAllSelectAllFixedColumns());
    if (ARow < FixedRows && InCorner && FMouseActions->GetAllSelect()) {
        bool Counts = true;
        if (GetFilterDropDownAuto() && ARow == GetFilterDropDownRow()) {
            // Clear of the filter button, at the cell's right end (left end
            // right to left).
            const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
            // The pointer must be more than 18 pixels from the filter button's end. For example,
            // with R.Right=120, X must be below 102. The column must also have filter values.
            Counts = (UseRightToLeftAlignment() ? X > R.Left + 18 : X < R.Right - 18)
                && HasFilterValues(RealColIndex(ShownColOf(ACol)));
        }
        if (Counts)
            Mode(msAll);
    }
    if (ARow < FixedRows && ACol >= FixedCols && FMouseActions->GetColSelect() && !IsOnSizingBorder(X, Y))
        Mode(msColumn);
    const bool Footer = FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
    // A floating footer shown as a fixed last row is left out of row selection.
    const int LastRow = GetRowCount() - (Footer ? 2 : 1);
    // ScrolledUp lets row mode hold over the fixed rows right after a drag has scrolled up, even
    // though ARow is then below FixedRows.
    if (ACol < FixedCols && ARow <= LastRow && (ARow >= FixedRows || ScrolledUp) && FMouseActions->GetRowSelect()
        && !IsOnSizingBorder(X, Y) && !FDataViews->IsNodeClickHit(ShownRowOf(ARow), X))
        Mode(msRow);
}

// 16. URLs and mini-HTML anchors under the pointer: the hand cursor, the
// underline of a hovered link and the anchor events.
void TDedOzovedUrad::MoveLinksAndAnchors(int X, int Y, bool& CursorSet)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // Drops the underline state and repaints the cell that had it; this does nothing when
    // underline-on-hover is off or no link is recorded.
    auto ClearHoverLink = [&]() {
        if (!GetURLUnderlineOnHover() || (FHoverHTMLCell.X < 0 && FHoverHTMLAnchor < 0))
            return;
        const TPoint Old = FHoverHTMLCell;
        FHoverHTMLAnchor = -1;
        FHoverHTMLCell = TPoint(-1, -1);
        if (Old.X >= 0 && Old.Y >= 0)
            RepaintCell(ShownColOf(Old.X), ShownRowOf(Old.Y));
    };
    // Leaving a link fires its exit once, whatever lies under the pointer now.
    auto ExitAnchor = [&]() {
        if (FAnchor.empty())
            return;
        FAnchor.clear();
        if (OnAnchorExit)
            InEditHandler([&] { OnAnchorExit(this, ARow, ACol, String()); });
    };
    if (ACol < 0 || ARow < 0) {
        ExitAnchor();
        return;
    }
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    // Cells of kind 4 show the hand cursor (when URLs are shown) and never go through markup hit
    // testing. A cell with no markup layout only clears the link state.
    const int Kind = VuzEraz::DetectTextKind(GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow)), GetEnableHTML());
    TMarkupLayout L;
    if (Kind == 4 || !CellMarkupLayout(ACol, ARow, L)) {
        if (Kind == 4 && GetURLShow()) {
            CursorSet = true;
            ShowHandCursor();
        }
        ClearHoverLink();
        ExitAnchor();
        return;
    }
    TMarkupHit Hit;
    MarkupHitTest(L, X, Y, Hit);
    const String& HitAnchor = Hit.Anchor;
    const String& Title = Hit.Title;
    // HitIndex is -1 when no anchor was hit. A hit on a title alone still yields a hint below.
    const int HitIndex = HitAnchor.empty() ? -1 : Hit.AnchorIndex;
    if (GetURLUnderlineOnHover()) {
        // The painter marks the hovered anchor in the cell it paints the
        // text in: a merged area's base.
        const TPoint Cell(L.Col, L.Row);
        const TPoint Old = FHoverHTMLCell;
        if (Old != Cell && Old.X >= 0 && Old.Y >= 0)
            RepaintCell(ShownColOf(Old.X), ShownRowOf(Old.Y));
        // The cell that had the underline is repainted when the pointer moves to another cell. The
        // new cell is repainted when the cell or the hovered anchor changes.
        if (Old != Cell || FHoverHTMLAnchor != HitIndex) {
            FHoverHTMLCell = Cell;
            FHoverHTMLAnchor = HitIndex;
            RepaintCell(ShownColOf(Cell.X), ShownRowOf(Cell.Y));
        }
    }
    if (HitAnchor.empty() && Title.empty()) {
        ExitAnchor();
        return;
    }
    // The title is preferred as hint text, and the anchor is used when there is no title.
    String Hint = Title.empty() ? HitAnchor : Title;
    if (OnAnchorHint)
        InEditHandler([&] { OnAnchorHint(this, ARow, ACol, Hint); });
    // The shown hint is cancelled only when the text changed, a previous hint was recorded, and
    // the anchor differs from the current one; the new text is then recorded.
    if (Hint != FLastAnchorHint && !FLastAnchorHint.empty() && HitAnchor != FAnchor) {
        FLastAnchorHint = Hint;
        if (Application)
            Application->CancelHint();
    }
    CursorSet = true;
    ShowHandCursor();
    // OnAnchorEnter fires once per newly entered anchor; staying on the same anchor fires nothing.
    if (HitAnchor != FAnchor) {
        FAnchor = HitAnchor;
        if (OnAnchorEnter)
            InEditHandler([&] { OnAnchorEnter(this, ARow, ACol, HitAnchor); });
    }
}

void TDedOzovedUrad::ShowSizingHint(const String& Text, int ACol, int ARow)
{
    // The hint window is created on first use and kept. The text is laid out at most 200 pixels
    // wide.
    if (!FScrollHintWnd)
        FScrollHintWnd = new THTMLHintWindow(this);
    TRect R = FScrollHintWnd->CalcHintRect(200, Text, nullptr);
    FScrollHintWnd->SetColor(GetHintColor());
    // Negative indices are clamped to 0, so the hint sits at the top-left of a valid cell.
    const TRect Cell = CellRect(ShownColOf(std::max(0, ACol)), ShownRowOf(std::max(0, ARow)));
    const TPoint At = ClientToScreen(TPoint(Cell.Left, Cell.Top));
    R.Offset(At.X, At.Y);
    FScrollHintWnd->ActivateHint(R, Text);
    FScrollHintShow = true;
}

// 23, 24. The sizing events and the sizing hint of the four sizings.
void TDedOzovedUrad::MoveSizingHint(int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const TGridState State = GetGridState();
    const bool HintOn = IsDesigning() || GetHintShowSizing();
    if (State == gsColSizing || FSizingFixed) {
        // For a fixed column being sized, the event gets index 0 and the X of the sizing line;
        // otherwise it gets the clicked column and its width.
        int Size = FSizeFixedX, Index = 0;
        if (!FSizingFixed) {
            Index = Colclicked;
            const TRect C = CellRect(ShownColOf(std::max(0, Colclicked)), ShownRowOf(std::max(0, ARow)));
            // The width is measured from the cell's left edge less the press offset. For example,
            // a cell Left of 120, X=210 and Clickposdx=4 give 86.
            Size = X - C.Left - Clickposdx;
        }
        if (OnColumnSizing)
            InEditHandler([&] { OnColumnSizing(this, Index, Size); });
        if (HintOn) {
            if (FSizingFixed)
                ShowSizingHint(u"cw=<b>" + IntToStr(FSizeFixedX) + u"</b>", 0, 0);
            else {
                // Colclicked -1 places the hint at row 0 of the last column.
                const int HintCol = Colclicked == -1 ? GetColCount() - 1 : Colclicked;
                const int HintRow = Colclicked == -1 ? 0 : Rowclicked;
                const TRect C = CellRect(ShownColOf(HintCol), ShownRowOf(std::max(0, HintRow)));
                ShowSizingHint(u"cw=<b>" + IntToStr(X - C.Left - Clickposdx) + u"</b>", HintCol, HintRow);
            }
        }
    }
    if (State == gsRowSizing || FSizingFixedR) {
        int Size = FSizeFixedY, Index = 0;
        if (!FSizingFixedR) {
            Index = Rowclicked;
            Size = Y - CellRect(ShownColOf(0), ShownRowOf(std::max(0, Rowclicked))).Top - Clickposdy;
        }
        if (OnRowSizing)
            InEditHandler([&] { OnRowSizing(this, Index, Size); });
        if (HintOn) {
            if (FSizingFixedR)
                ShowSizingHint(u"rh=<b>" + IntToStr(FSizeFixedY) + u"</b>", 0, 0);
            else {
                // Rowclicked -1 places the hint at column 0 of the last row.
                const int HintCol = Rowclicked == -1 ? 0 : Colclicked;
                const int HintRow = Rowclicked == -1 ? GetRowCount() - 1 : Rowclicked;
                const TRect C = CellRect(ShownColOf(std::max(0, HintCol)), ShownRowOf(HintRow));
                ShowSizingHint(u"rh=<b>" + IntToStr(Y - C.Top - Clickposdy) + u"</b>", HintCol, HintRow);
            }
        }
    }
}

// ---- the step ----

void TDedOzovedUrad::MouseMove(TShiftState Shift, int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // Snapshot for step 26, which fires SelectionChanged only when the selection differs after all
    // steps have run.
    const TGridRect SelAtStart = GridRectOf(ShownSelection());

    // 1. Dragging selects a range rather than editing.
    if (FMouseDownMove && FMouseActions->GetRangeSelectAndEdit() && GetOptions().Contains(goEditing)
        && !GetEditorMode())
        SetOptions(GetOptions() - TGridOptions { goEditing });
    // 2.
    if (FScrollStart)
        MoveTouchScroll(X, Y);
    // 3.
    if (GetSelectionRectangle() && GetGridState() == gsSelecting)
        FSizeSelection = GridRectOf(ShownSelection());
    // 4.
    MovePopupToolBar(ACol, ARow);
    // 5.
    if (!IsDesigning()) {
        MoveHoverRow(ARow);
        MoveCellScrollBar(ACol, ARow);
        MoveHoverButtons(ACol, ARow, X, Y);
    }
    // 6.
    MoveHoverFixedCells(ACol, ARow);
    // 7.
    if (GetLook() == glListView && (FHotFixedCol != ACol || FHotFixedRow != ARow)) {
        auto InFixed = [&](int c, int r) {
            return c >= 0 && r >= 0 && (c < GetFixedCols() || r < GetFixedRows());
        };
        // The previous hot fixed cell is repainted before the new one is recorded.
        if (InFixed(FHotFixedCol, FHotFixedRow))
            RepaintCell(ShownColOf(FHotFixedCol), ShownRowOf(FHotFixedRow));
        FHotFixedCol = ACol;
        FHotFixedRow = ARow;
        if (InFixed(ACol, ARow))
            RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
    // 8.
    MoveHotCellButton(ACol, ARow, X, Y);
    // 9, 10.
    const bool ScrolledUp = MoveWholeLineDrag(ACol, ARow, Y);
    // 11, 12.
    MoveFixedBorders(ACol, ARow, X, Y);
    // 13.
    const bool OnHandle = OnResizeHandle(ACol, ARow, X, Y);
    // 14.
    MoveOleDragStart(ACol, ARow, X, Y, OnHandle);
    // 15.
    bool CursorSet = false;
    // ColSized and RowSized are set once a sizing state is seen during a move.
    if (!IsDesigning()) {
        if (GetGridState() == gsColSizing)
            ColSized = true;
        if (GetGridState() == gsRowSizing)
            RowSized = true;
        MoveEnhancedFeedback(ACol, ARow, X, Y);
        MoveHeaderModes(ACol, ARow, X, Y, OnHandle, ScrolledUp, CursorSet);
    }
    // 16.
    MoveLinksAndAnchors(X, Y, CursorSet);
    // 17.
    if (!CursorSet && GetCursor() != FOldCursor) {
        // Reached only when no step set CursorSet; the grid's saved cursor then comes back.
        Invokedchange = true;
        TBaseGrid::SetCursor(FOldCursor);
    }
    // 18, 19. A new cell under the pointer gets its own hint and balloon.
    if (FLastHintPos.X >= -1 || FBalloon->GetEnable()) {
        // The hint and balloon positions are compared by the base cell of a merged area, so moving
        // inside one merged area does not reset them.
        int BCol = -1, BRow = -1;
        MouseToCell(X, Y, BCol, BRow);
        if (BCol >= 0 && BRow >= 0) {
            const TStoredCell B = BaseCell(RealColIndex(ShownColOf(BCol)), ShownRowOf(BRow));
            BCol = DisplColIndex(B.Col).Value;
            BRow = B.Row.Value;
        }
        // A recorded X of -1 or more means a hint position is live; -2 marks it as cleared.
        const TPoint Base(BCol, BRow);
        if (FLastHintPos.X >= -1 && Base != FLastHintPos) {
            if (Application)
                Application->CancelHint();
            FLastHintPos = TPoint(-2, -2);
        }
        if (FBalloon->GetEnable() && Base != FLastBalloonPos) {
            // TTM_POP hides the balloon tooltip shown for the previous cell.
            if (FHToolTip)
                SendMessage(FHToolTip, TTM_POP, 0, 0);
            FLastBalloonPos = TPoint(-2, -2);
        }
    }
    // 20.
    if (GetGridState() == gsSelecting && GetSelectionRectangle()) {
        // A negative FMoveSelection.Left means nothing has been recorded yet. Otherwise the old
        // and new rectangles are both invalidated.
        const TGridRect Sel = GridRectOf(ShownSelection());
        if (!SameMoveRect(Sel, FMoveSelection)) {
            if (FMoveSelection.Left >= 0)
                InvalidateGridRect(FMoveSelection);
            InvalidateGridRect(Sel);
            FMoveSelection = Sel;
        }
    }
    // 21.
    TBaseGrid::MouseMove(Shift, X, Y);
    // 22. A drag does not scroll sideways.
    if (FNavigation->GetKeepHorizScroll() && FMouseKeepDown && GetGridState() != gsColMoving
        && GetLeftCol() != FOldKeepLeftCol) {
        // KeepHorizScroll puts back the left column that a held-button drag changed. BeginUpdate
        // and EndUpdate stay paired even when SetLeftCol throws.
        BeginUpdate();
        try {
            SetLeftCol(FOldKeepLeftCol);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    // 23, 24.
    MoveSizingHint(X, Y);
    // 25.
    if (GetEnhRowColMove() && HandleAllocated())
        Update();
    // 26.
    const TGridRect Now = GridRectOf(ShownSelection());
    if (!SameMoveRect(Now, SelAtStart))
        SelectionChanged(Now.Left, Now.Top, Now.Right, Now.Bottom);
}

// ---- entering and leaving ----

void TDedOzovedUrad::MouseEnter()
{
    TBaseGrid::MouseEnter();
    // With AutoFocus the grid takes focus as the pointer enters it, if it can.
    if (FMouseActions->GetAutoFocus() && !Focused() && CanFocus())
        SetFocus();
}

void TDedOzovedUrad::MouseLeave()
{
    TBaseGrid::MouseLeave();
    // 1.
    if (FPopupToolBar && FPopupToolBar->GetVisible() && !GetEditorMode()) {
        // The tool bar stays up when the pointer has left the grid onto the bar itself, or while
        // the editor is open.
        POINT P;
        GetCursorPos(P);
        if (!FPopupToolBar->MouseInPopup(TPoint(P.X, P.Y)))
            FPopupToolBar->Hide();
    }
    // 2.
    FMouseSelectMode = msNormal;
    // The header mode and the fixed-border sizing flags are cleared, so a press after leaving
    // starts without them.
    FSizeFixed = false;
    FSizeFixedR = false;
    // 3.
    if (!FNoMouseLeave && GetHoverFixedCells() != hfNone && (FHoverFixedX >= 0 || FHoverFixedY >= 0)) {
        const int X = FHoverFixedX, Y = FHoverFixedY;
        FHoverFixedX = -1;
        FHoverFixedY = -1;
        if (X >= 0 && Y >= 0)
            RepaintCell(ShownColOf(X), ShownRowOf(Y));
    }
    // 4.
    if (GetLook() == glListView && FHotFixedCol >= 0 && FHotFixedRow >= 0
        && (FHotFixedCol < GetFixedCols() || FHotFixedRow < GetFixedRows()))
        RepaintCell(ShownColOf(FHotFixedCol), ShownRowOf(FHotFixedRow));
    // 5.
    if (GetHoverRow() && GetHoverRowIdx() >= 0) {
        // The hover row is reset to -1, and the old row is repainted only while it is still inside
        // the row count.
        const int Old = GetHoverRowIdx();
        SetHoverRowIdx(-1);
        if (Old < GetRowCount())
            RepaintRow(ShownRowOf(Old));
    }
    // 6.
    if (FHoverButtons->GetEnabled() && FButtonForm && FButtonForm->HandleAllocated()) {
        // The hover buttons stay when the pointer has moved from the grid onto their form; the
        // window rectangle is tested half-open.
        POINT P;
        GetCursorPos(P);
        RECT R;
        GetWindowRect(FButtonForm->GetHandle(), R);
        const bool OnForm = P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
        if (!OnForm)
            HoverButtonsMouseLeave(nullptr);
    }
}

// ---- the drag image ----

TForm* TDedOzovedUrad::SelectionToForm(const TGridRect& ARect)
{
    // 1.
    TBitmap Whole;
    // The whole grid is painted into a 24-bit bitmap at least 1×1 pixels, and the rectangle is
    // then cut out of it.
    Whole.SetPixelFormat(pf24bit);
    Whole.SetSize(std::max(1, GetWidth()), std::max(1, GetHeight()));
    PaintTo(Whole.GetCanvas()->GetHandle(), 0, 0);
    // 2.
    TRect A = CellRect(ShownColOf(ARect.Left), ShownRowOf(ARect.Top));
    TRect B = CellRect(ShownColOf(ARect.Right), ShownRowOf(ARect.Bottom));
    // The corner rectangles are swapped so A is left and top of B, which matters when display
    // order runs right to left.
    if (B.Left < A.Left)
        std::swap(A, B);
    if (B.Bottom < A.Bottom) {
        std::swap(A.Top, B.Top);
        std::swap(A.Bottom, B.Bottom);
    }
    // Width and height include both edges. For example, A.Left=100 and B.Right=199 give W=100,
    // copied from source X 101 to 201.
    const int W = std::max(1, B.Right - A.Left + 1);
    const int H = std::max(1, B.Bottom - A.Top + 1);
    auto Image = std::make_unique<TBitmap>();
    Image->SetPixelFormat(pf24bit);
    Image->SetSize(W, H);
    // The source is shifted one pixel right and down from the cell edges.
    Image->GetCanvas()->CopyRect(
        TRect(0, 0, W, H), Whole.GetCanvas(), TRect(A.Left + 1, A.Top + 1, B.Right + 2, B.Bottom + 2));
    // 3. The fixed lines' colour along the edges the fixed cells leave.
    TCanvas* C = Image->GetCanvas();
    C->GetPen()->SetColor(GetGridFixedLineColor());
    if (ARect.Left == 0 && GetFixedCols() > 0 && GetOptions().Contains(goFixedHorzLine)) {
        C->MoveTo(0, 0);
        C->LineTo(0, H);
    }
    if (ARect.Top == 0 && GetFixedRows() > 0 && GetOptions().Contains(goFixedVertLine)) {
        C->MoveTo(0, 0);
        C->LineTo(W, 0);
    }
    // 4.
    auto* Form = new TDragImageForm(this);
    // The form is owned by the grid, and the callers delete it when the drag ends.
    Form->SetBorderStyle(bsNone);
    Form->SetFormStyle(fsStayOnTop);
    Form->SetBounds(0, 0, W, H);
    Form->SetClientWidth(W);
    Form->SetClientHeight(H);
    auto* Picture = new ExtCtrls::TImage(Form);
    Picture->SetParent(Form);
    Picture->SetAlign(alClient);
    Picture->GetPicture()->Assign(Image.get());
    // An alpha value of 192 out of 255 makes the picture partly transparent over what lies beneath
    // it.
    Form->SetAlphaBlend(true);
    Form->SetAlphaBlendValue(192);
    return Form;
}
