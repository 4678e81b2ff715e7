// The grid's own handling of a left button press: a fixed row of hit
// tests, the first of which to claim the press acts on it. Only a press no
// test claims reaches the platform grid, whose mouse-down step
// (DedOzovedUradMouseStep.cpp) starts selecting, sizing or moving.

#include <algorithm>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/Frames.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/win/System.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

namespace {

// The platform grid's selection scroll timer.
constexpr UINT_PTR PlatformSelectTimer = 1;

// Half-open test: the left and top edges count as inside, the right and bottom edges do not. For R
// = (10, 10, 20, 20), X = 10 is inside and X = 20 is outside, so two neighbouring cell rectangles
// never both claim one pixel.
bool PointInDown(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Restores goEditing-style option changes and other saved values when a
// step leaves early.
struct TSavedPosition {
    // The selection, current column and current row taken just before the platform press, so the
    // resize steps can put them back once that press has moved them.
    TGridRect Selection;
    int Col;
    int Row;
};

} // namespace

// Reads the keyboard as it is now, not the flags that came with the message. GetKeyState returns a
// negative value while a key is held. Only Shift, Ctrl and Alt are reported; mouse buttons never
// are.
TShiftState TDedOzovedUrad::PressShiftState() const
{
    TShiftState Shift;
    if (GetKeyState(VK_SHIFT) < 0)
        Shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        Shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        Shift.Include(ssAlt);
    return Shift;
}

// Runs OnMouseDown only when it is assigned. The steps that end a press without reaching
// RunPlatformPress call this so the handler still hears of the press.
void TDedOzovedUrad::FireMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

// Passes the message to the base grid's WndProc, which is the platform grid's own press handling.
// Each step that lets the press through goes by this one call.
void TDedOzovedUrad::RunPlatformPress(TMessage& Message) { TBaseGrid::WndProc(Message); }

// Row comes before column here, as OnClickCell takes them. CheckBoxClick below takes column first,
// so keep the order in mind at each call site.
void TDedOzovedUrad::DoClickCell(int ARow, int ACol)
{
    if (OnClickCell)
        InEditHandler([&] { OnClickCell(this, ARow, ACol); });
}

// Column comes before row, unlike DoClickCell. The handler runs inside InEditHandler, like the
// other cell events.
void TDedOzovedUrad::CheckBoxClick(int ACol, int ARow, bool State)
{
    if (OnCheckBoxClick)
        InEditHandler([&] { OnCheckBoxClick(this, ACol, ARow, State); });
}

// The press is over without its release: nothing of the release (no
// OnClick, no cell click of another cell) runs.
void TDedOzovedUrad::EndPressDirectly()
{
    // Capture is released only when this window holds it, so a capture taken by another window is
    // left alone. The platform selection timer is stopped so nothing keeps scrolling once the
    // press has ended.
    if (HandleAllocated()) {
        if (::GetCapture() == GetHandle())
            ReleaseCapture();
        KillTimer(GetHandle(), PlatformSelectTimer);
    }
    // Removing csLButtonDown and csClicked from the control state leaves the control as if no
    // button were down. Nothing is left over for a later release to act on.
    TControlState State = GetControlState();
    State.Exclude(csLButtonDown);
    State.Exclude(csClicked);
    SetControlState(State);
    // Only the selecting state is reset; a sizing or moving state is left as it is.
    if (GetGridState() == gsSelecting)
        SetGridState(gsNormal);
    // These are the flags that step 1 of WMLButtonDown sets. With all four cleared, no later mouse
    // move or release treats this press as still running.
    FMouseDown = false;
    FMouseDownMove = false;
    FMouseKeepDown = false;
    FDoOnClick = false;
}

// ---- the hit tests ----

// A drag of the small square at the selection's bottom-right corner.
bool TDedOzovedUrad::PressOnResizeHandle(TMessage& Message, int ACol, int ARow)
{
    // Claims the press only when both the resizer and the selection rectangle are shown and the
    // point maps to a cell. Otherwise the next test runs.
    if (!GetSelectionResizer() || !GetSelectionRectangle() || ACol < 0 || ARow < 0)
        return false;
    // The handle sits in the selection's bottom-right cell. Its side is 6 pixels scaled for DPI
    // and rounded half to even: a scale of 1.25 gives 7.5, which rounds to 8; a scale of 1.5 gives
    // 9.
    const TGridRect Sel = GridRectOf(ShownSelection());
    const TRect R = CellRect(ShownColOf(Sel.Right), ShownRowOf(Sel.Bottom));
    const int Side = int(RoundHalfEven(6 * GetDPIScale()));
    const TPoint P = PointOf(Message.LParam);
    // Under right-to-left layout the selection ends on the left, so the square goes to the cell's
    // bottom-left corner instead of its bottom-right.
    const bool Rtl = UseRightToLeftAlignment();
    const TRect Handle = Rtl ? TRect(R.Left, R.Bottom - Side, R.Left + Side, R.Bottom)
                             : TRect(R.Right - Side, R.Bottom - Side, R.Right, R.Bottom);
    if (!PointInDown(Handle, P.X, P.Y))
        return false;
    // Enters selecting mode, remembers the range being dragged as the drop selection, and copies
    // it to the clipboard before the drag can change it.
    SetGridState(gsSelecting);
    FDropSelection = ShownRectOf(Sel);
    FDataViews->CopySelectionToClipboard();
    FMouseResize = true;
    // Taken before the platform press, because that press may move the current cell and collapse
    // the selection onto the handle's cell.
    const TSavedPosition Saved { GridRectOf(ShownSelection()), GetCol(), GetRow() };
    // The platform press runs only when neither goEditing nor RangeSelectAndEdit is on. In those
    // modes it could open an editor under the handle.
    if (!GetOptions().Contains(goEditing) && !FMouseActions->GetRangeSelectAndEdit())
        RunPlatformPress(Message);
    // Puts the old range back. If the current cell moved, focus goes back to the saved cell and
    // the range is set a second time, so the restored range is what finally stays.
    SetSelection(Saved.Selection);
    if (GetCol() != Saved.Col || GetRow() != Saved.Row) {
        FocusCell(ShownColOf(Saved.Col), ShownRowOf(Saved.Row));
        SetSelection(Saved.Selection);
    }
    // Selecting mode is set again after the restores. A synthetic move at the press point then
    // starts the drag from where the button went down.
    SetGridState(gsSelecting);
    MouseMove(TShiftState(), P.X, P.Y);
    // A result of 1 tells the caller the message was handled here.
    Message.Result = 1;
    return true;
}

// Touch scrolling is off while an editor is open, and Shift keeps the normal range extension.
bool TDedOzovedUrad::PressStartsTouchScroll(TMessage& Message, int ACol, int ARow, TShiftState Shift)
{
    if (!FMouseActions->GetTouchScroll() || GetEditorMode() || Shift.Contains(ssShift))
        return false;
    // Only a data cell other than the current one starts a drag scroll. A press on the current
    // cell, or on a fixed cell, goes on to the other tests.
    if (ACol < GetFixedCols() || ARow < GetFixedRows() || (ACol == GetCol() && ARow == GetRow()))
        return false;
    DoClickCell(ARow, ACol);
    // The start time, press point, top row and left column are kept for the moves and the release.
    // These fields say how far and how fast the drag went.
    FTimeStart = GetTickCount64();
    ptdown = PointOf(Message.LParam);
    FTopDown = GetTopRowEx();
    FLeftRight = GetLeftCol();
    FScrollStart = true;
    Message.Result = 1;
    FScrollSteps = 0;
    // With row selection on, Ctrl flips the pressed row's flag. A plain press clears all flags and
    // moves the current row to the pressed one.
    if (GetOptions().Contains(goRowSelect)) {
        if (Shift.Contains(ssCtrl)) {
            const TSelRow Flag = SelRowOf(ShownRowOf(ARow));
            SetRowSelect(Flag, !GetRowSelect(Flag));
        } else {
            ClearRowSelect();
            SetRowEx(ARow);
        }
    }
    // The platform press still runs so focus and the current cell move. Its selecting mode and
    // scroll timer are undone right after.
    RunPlatformPress(Message);
    // The drag scrolls rather than selects; the release decides.
    if (GetGridState() == gsSelecting) {
        SetGridState(gsNormal);
        if (HandleAllocated())
            KillTimer(GetHandle(), PlatformSelectTimer);
    }
    // Capture keeps mouse messages coming to the grid when the drag leaves the window.
    if (HandleAllocated())
        SetCapture(GetHandle());
    return true;
}

// A press on a fixed column's (row's) border that mouse move armed.
bool TDedOzovedUrad::PressSizesFixedLine(int X, int Y)
{
    // Returns true whenever mouse move armed a fixed column or fixed row border, even if no border
    // matched exactly. The press then goes no further.
    if (FSizeFixed) {
        FSizingFixed = true;
        FSizeFixedX = X;
        DrawColSizeLine(X);
        // Adds each fixed column's width plus one pixel for its grid line, and picks the column
        // whose right border is within 2 pixels of X. With widths 64 and 30 the borders are at 64
        // and 95, so X = 96 picks column 1. When two borders match, the later one wins. In design
        // mode no column is picked, and the previous value stays.
        int s = 0;
        for (int i = 0; i < GetFixedCols(); ++i) {
            if (std::abs(s + GetColWidths(i) - X) < 3 && !IsDesigning())
                FSizingFixedCol = i;
            s += GetColWidths(i) + 1;
        }
        return true;
    }
    if (FSizeFixedR) {
        FSizingFixedR = true;
        FSizeFixedY = Y;
        DrawRowSizeLine(Y);
        // Works the same way on the fixed row heights: each row adds its height plus a one-pixel
        // line, and the row whose bottom border is within 2 pixels of Y is the one sized.
        int s = 0;
        for (int i = 0; i < GetFixedRows(); ++i) {
            if (std::abs(s + GetRowHeights(i) - Y) < 3 && !IsDesigning())
                FSizingFixedRow = i;
            s += GetRowHeights(i) + 1;
        }
        return true;
    }
    return false;
}

// Claims any press on a cell that holds a check box or a radio button, even when the box itself is
// missed. A missed box still moves focus, fires the mouse and click events, and syncs row
// selection.
bool TDedOzovedUrad::PressOnCheckOrRadio(
    int ACol, int ARow, int RealCol, bool FixedClick, int X, int Y, TShiftState Shift)
{
    const bool IsRadioButton = HasRadioButton(StoredColOf(RealCol), ShownRowOf(ARow));
    if (!HasCheckBox(StoredColOf(RealCol), ShownRowOf(ARow)) && !IsRadioButton)
        return false;
    // The filter row's list button stands over the cell's box (which takes
    // the whole cell unless PreciseCheckBoxCheck): a press there is the
    // button's, and its release opens or closes the list alone, as it keeps
    // the header from sorting. Checking a column's every box on the way to
    // its filter would change data the user never pointed at.
    if (OnFilterListButton(ACol, ARow, X, Y))
        return false;
    // The release asks where the press was: a press on a box in a fixed
    // row (a check-all box) syncs no row selection with the range.
    FMouseDownPt = TPoint(ACol, ARow);
    // With row selection on and KeepHorizScroll set, painting is held and the left column is put
    // back at the end. Checking a box then never scrolls the grid sideways.
    const bool KeepHoriz = GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll();
    const int OldLeft = GetLeftCol();
    bool Opened = false;
    if (KeepHoriz) {
        BeginUpdate();
        Opened = true;
    }
    // An open editor ends before the box changes, and the grid takes the
    // keys from there.
    if (FEditDisable) {
        SetOptions(GetOptions() + TGridOptions { goEditing });
        FEditDisable = false;
    }
    try {
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
        // The real row is the stored row behind the shown one. It is used for the modified flag
        // and for reading the box state, because sorting or filtering can make the two differ.
        const TRealRow RealRow = RealRowIndex(ShownRowOf(ARow));
        // Starts as true, so a press beside the box still runs the follow-up below. Only a box
        // toggle that reports no change sets it false.
        bool Changed = true;
        const bool Hit = IsInCheckBox(StoredColOf(RealCol), ShownRowOf(ARow), X, Y);
        // A check-all box: column 0's under the row check boxes selects the
        // rows; any other checks its column's boxes, the header's toggle
        // and the rows' changes one step for undo.
        const bool CheckAll = ARow < GetFixedRows() && FMouseActions->GetCheckAllCheck() && Hit && !IsRadioButton;
        const bool RowCheckAll = CheckAll && ACol == 0 && FMouseActions->GetHotmailRowSelect();
        // Only a column check-all records undo, and it groups the header toggle and every row
        // change into one step. The row check-all changes only selection flags, so it records no
        // undo.
        TRirEvozUndoRedo* CheckAllUndo = CheckAll && !RowCheckAll ? GetUndoRedo() : nullptr;
        if (CheckAllUndo)
            CheckAllUndo->StartSequence();
        // Column 0's check-all box shows whether every data row in view is
        // selected: the click gives them all the other state. The header
        // row is no row to select, so the box keeps no flag of its own.
        const bool RowCheckAllState = RowCheckAll && !AllDataRowsSelected();
        if (Hit) {
            if (IsRadioButton) {
                DoToggleRadioButton(StoredColOf(RealCol), ShownRowOf(ARow), true);
                if (OnRadioButtonClick)
                    InEditHandler([&] { OnRadioButtonClick(this, RealCol, ARow); });
            } else if (!RowCheckAll) {
                // For a header check-all, Changed is forced true. The rows are then set even when
                // the header's own toggle reported no change.
                Changed = DoToggleCheckBox(StoredColOf(RealCol), ShownRowOf(ARow), true);
                if (ARow < GetFixedRows() && FMouseActions->GetCheckAllCheck())
                    Changed = true;
            }
        }
        if (Changed) {
            const bool Hotmail = FMouseActions->GetHotmailRowSelect();
            // When modified rows are shown, the real row is flagged and column 0 of the shown row
            // is repainted, since that is where the mark is drawn.
            if (FShowModified->GetEnabled()) {
                SetRowModified(RealRow, true);
                RepaintCell(ShownColOf(0), ShownRowOf(ARow));
            }
            if (ACol == 0 && Hotmail && !RowCheckAll) {
                // The row check box is the row's selection: a hit on it has
                // toggled the selection already.
                const TSelRow Flag = SelRowOf(ShownRowOf(ARow), RealRow);
                // A press in the row check box column selects the whole data width of the row,
                // from the first scrollable column to the last.
                SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, ARow });
                // A press beside the box does not toggle the box, so the row's flag is flipped
                // here instead. A hit has flipped it already through the box.
                if (!Hit)
                    SetRowSelect(Flag, !GetRowSelect(Flag));
                // When sorting or filtering has moved the row, column 0 of the shown row is
                // repainted again, because the box state is stored by real row.
                if (RealRow.Value != ARow)
                    RepaintCell(ShownColOf(0), ShownRowOf(ARow));
                // When the current row has just lost its flag, the focus selection is hidden
                // unless Ctrl is held. FSelHidden is left false either way.
                if (ARow == GetRow() && !GetRowSelect(Flag)) {
                    if (!Shift.Contains(ssCtrl))
                        HideSelection();
                    FSelHidden = false;
                }
            }
            // State starts as the target for the row check-all. Every other box reads its
            // two-state value from the stored column and real row.
            bool State = RowCheckAllState;
            if (!RowCheckAll)
                GetCheckBoxState(StoredColOf(RealCol), RealRow, State);
            // The two-state reading names no three-state box's state: a
            // three-state check-all box's rows take the state it shows.
            if (TCheckBoxState Shown = cbUnchecked; CheckAll && !RowCheckAll
                && GetCellType(StoredColOf(RealCol), ShownRowOf(ARow)) == ctTriStateCheckBox
                && GetCheckBoxState(StoredColOf(RealCol), RealRow, Shown))
                State = Shown == cbChecked;
            // The focus moves to the pressed cell unless AlwaysEdit is on or the cell is fixed,
            // whether it is fixed by a fixed row or column or by cell properties.
            if (!FNavigation->GetAlwaysEdit() && !FixedClick && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow)))
                MoveColRow(ACol, ARow, true, true);
            // OnCheckBoxClick fires only when the press hit the box. A press beside it changes no
            // box.
            if (Hit)
                CheckBoxClick(ACol, ARow, State);
            if (GetHideFocusRect())
                RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
            // The loop covers the data rows only. With 12 rows, 1 fixed row and 1 row below the
            // data, rows 1 to 10 take the flag.
            if (RowCheckAll) {
                // The data rows: the footer's row below them takes no flag.
                for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r)
                    SetRowSelect(SelRowOf(ShownRowOf(r)), State);
                Invalidate();
            } else if (CheckAll) {
                CheckAllRows(StoredColOf(RealCol), State);
                // The header's own toggle has reported its change.
                Invalidate();
            }
        }
        if (CheckAllUndo)
            CheckAllUndo->StopSequence();
        // Every claimed press, hit or not, ends with OnMouseDown and Click. The platform press
        // never runs for it.
        FireMouseDown(mbLeft, PressShiftState(), X, Y);
        Click();
    } catch (...) {
        if (Opened) {
            SetLeftCol(OldLeft);
            EndUpdate();
        }
        throw;
    }
    // The left column is restored before painting resumes, so the hold set up at the start leaves
    // no horizontal scroll behind.
    if (Opened) {
        SetLeftCol(OldLeft);
        EndUpdate();
    }
    return true;
}

// Only cells whose edit button is always shown can be pressed here. An ordinary cell's button
// exists only while its editor is open.
bool TDedOzovedUrad::PressOnEditButton(int ACol, int ARow, int RealCol, int X)
{
    if (!FControlLook->GetDropDownAlwaysVisible())
        return false;
    if (!HasCellEditBtn(StoredColOf(RealCol), ShownRowOf(ARow), edNone))
        return false;
    // The button zone lies strictly between Right - W - 2 and Right - 2. With Right = 200 and W =
    // 16, X from 183 to 197 counts as a press on the button.
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const int W = FControlLook->GetDropDownButtonWidth();
    if (!(X > R.Right - W - 2 && X < R.Right - 2))
        return false;
    // Closes any editor, selects and focuses the pressed cell, then opens the editor there.
    // OnEllipsClick therefore sees the pressed cell as current.
    HideInplaceEdit();
    SelectCell(ShownColOf(ACol), ShownRowOf(ARow));
    SetCol(ACol);
    SetRowEx(ARow);
    FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
    ShowInplaceEdit();
    if (OnEllipsClick) {
        // S is passed by reference, so the handler may change it. The new text goes to the visible
        // edit-button editor when it differs from that editor's text, and to the cell otherwise.
        String S = GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow));
        InEditHandler([&] { OnEllipsClick(this, ACol, ARow, S); });
        // The edit-button editor that shows takes the new text; without one
        // the cell takes it.
        TWinControl* Editor = EditMode ? FEditBtn : nullptr;
        if (Editor && Editor->GetVisible() && S != Editor->GetText())
            Editor->SetText(S);
        else
            SetCellEx(StoredColOf(RealCol), ShownRowOf(ARow), S);
        // Focus is taken back after the handler, which may have shown a dialog, and the editor is
        // shown again.
        if (CanFocus())
            SetFocus();
        ShowInplaceEdit();
    }
    return true;
}

// Step 39: moving the edit to the pressed cell directly. False when the
// open editor's value was refused (the press ends).
bool TDedOzovedUrad::PressEditsDirectly(int ACol, int ARow, bool CanEdit, bool ComboHit)
{
    // Returns true, letting the press go on, when the cell cannot be edited. The one exception is
    // a press on the drop-down zone when only a double click edits.
    const bool EditOnDbl = FMouseActions->GetEditOnDblClickOnly();
    if (!(CanEdit || (EditOnDbl && ComboHit)))
        return true;
    // FormCheck is true when the parent is not a TForm, or is one in normal style. Direct editing
    // is off inside forms of any other style.
    TCustomForm* Form = GetParentForm(this);
    auto* AsForm = dynamic_cast<TForm*>(Form);
    const bool FormCheck = !AsForm || AsForm->GetFormStyle() == fsNormal;
    const bool Direct = FMouseActions->GetDirectEdit();
    // The press edits directly when DirectEdit is on in a normal form outside the DB version, or
    // when it falls on an always-visible drop-down button.
    if (!((Direct && FormCheck && !FIsDBVersion) || (FControlLook->GetDropDownAlwaysVisible() && ComboHit)))
        return true;
    // An open editor's value must pass validation before focus leaves. A refusal returns false and
    // ends the whole press. Under DirectEdit the editor is then closed.
    if (GetEditorMode()) {
        if (!ValidatePressedEditor())
            return false;
        if (Direct)
            SetEditorMode(false);
    }
    if (EditOnDbl && ComboHit)
        FEditActive = false;
    // A refusal from OnSelectCell skips the move, but the control still takes focus below.
    bool CanSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, CanSelect);
    if (CanSelect) {
        // All three changing events share Allow. Each handler that is assigned and applies still
        // runs after an earlier one has refused, and any refusal stops the move.
        bool Allow = true;
        if (OnCellChanging)
            InEditHandler([&] { OnCellChanging(this, GetRow(), GetCol(), ARow, ACol, Allow); });
        if (ARow != GetRow() && OnRowChanging)
            InEditHandler([&] { OnRowChanging(this, GetRow(), ARow, Allow); });
        if (ACol != GetCol() && OnColChanging)
            InEditHandler([&] { OnColChanging(this, GetCol(), ACol, Allow); });
        if (Allow) {
            // OnSelectCell is unhooked while FocusCell runs, so the handler already asked above is
            // not asked a second time. It is hooked back on both the normal and the exception
            // path.
            auto Saved = std::move(OnSelectCell);
            OnSelectCell = nullptr;
            try {
                HideInplaceEdit();
                FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
                if (GetActiveRowShow())
                    Invalidate();
            } catch (...) {
                OnSelectCell = std::move(Saved);
                throw;
            }
            OnSelectCell = std::move(Saved);
        }
    }
    if (CanFocus())
        SetFocus();
    return true;
}

// Step 35: select-all, whole-row and whole-column clicks in the fixed
// cells, and what a move would take.
void TDedOzovedUrad::PressOnHeaders(int ACol, int ARow, int X, int Y, TShiftState Shift)
{
    // Movecell starts at -1 and takes a header row's column or a header column's row at the end.
    // It stays -1 for the corner and for data cells.
    Movecell = -1;
    const TGridRect OldSel = GridRectOf(ShownSelection());
    const int OldCol = GetCol(), OldRow = GetRow();
    const bool Disjunct = FMouseActions->GetDisjunctRowSelect();
    // When the active cell is shown, the header cells of the old and new current column in row 0,
    // and of the old and new current row in column 0, are repainted.
    auto RepaintActive = [&]() {
        if (!GetActiveCellShow())
            return;
        RepaintCell(ShownColOf(OldCol), ShownRowOf(0));
        RepaintCell(ShownColOf(0), ShownRowOf(OldRow));
        RepaintCell(ShownColOf(GetCol()), ShownRowOf(0));
        RepaintCell(ShownColOf(0), ShownRowOf(GetRow()));
    };
    // The corner is column 0, or any fixed column when AllSelectAllFixedColumns is set. Together
    // with a fixed row, this makes the select-all click.
    const bool InCorner = ACol == 0 || (ACol < GetFixedCols() && FMouseActions->GetAllSelectAllFixedColumns());
    if (InCorner && ARow < GetFixedRows() && FMouseActions->GetAllSelect()
        && (GetOptions().Contains(goRangeSelect) || Disjunct) && FMouseSelectMode == msAll) {
        if (CanFocus())
            SetFocus();
        ExportNotification(esExportStart, -1);
        ExportNotification(esExportNewRow, GetRowCount() - 1);
        ExportNotification(esExportFail, -1);
        HideSelection();
        // Select-all covers every non-fixed column and row, rows below the data included.
        TGridRect All { GetFixedCols(), GetFixedRows(), GetColCount() - 1, GetRowCount() - 1 };
        SelectAllRect(All);
        SetSelection(All);
        // Row flags are set only up to the last data row. With 12 rows, 1 fixed row and 1 row
        // below the data, rows 1 to 10 are flagged.
        if (Disjunct)
            for (int r = GetFixedRows(); r <= GetRowCount() - 1 - GetRowsBelowData(); ++r)
                SetRowSelect(SelRowOf(ShownRowOf(r)), true);
        FSelHidden = false;
        DoExit();
        RepaintActive();
    }
    // A press on a row header selects rows when RowSelect is on and the mouse select mode is
    // msRow.
    if (ACol < GetFixedCols() && ARow >= GetFixedRows() && FMouseActions->GetRowSelect() && FMouseSelectMode == msRow) {
        if (GetEditorMode() && CanFocus())
            SetFocus();
        // With disjunct row selection, Ctrl flips the pressed row's flag and leaves the range
        // alone.
        if (Disjunct && Shift.Contains(ssCtrl)) {
            const TSelRow Flag = SelRowOf(ShownRowOf(ARow));
            SetRowSelect(Flag, !GetRowSelect(Flag));
        } else {
            if (Disjunct)
                ResetRowSelectList();
            // The DB version moves the current row but puts the left column back, so selecting a
            // row never scrolls sideways.
            if (FIsDBVersion) {
                const int Left = GetLeftCol();
                SetRowEx(ARow);
                SetLeftCol(Left);
                SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, ARow });
            } else {
                HideSelection();
                if (FMouseActions->GetDisjunctCellSelect())
                    ClearSelectedCells();
                // Shift extends from the anchor row. That is FOrigSelection.Top when step 1 kept
                // it; step 1 sets it to -1 when that row was not flagged, and the old selection's
                // top is used instead.
                if (Shift.Contains(ssShift))
                    SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, FOrigSelection.Top >= 0
                                                 ? FOrigSelection.Top
                                                 : OldSel.Top });
                else {
                    // OnRowChanging is asked only when the row really changes. It receives the old
                    // selection's top as the row being left.
                    bool Allow = true;
                    if (OldRow != ARow && OnRowChanging)
                        InEditHandler([&] { OnRowChanging(this, OldSel.Top, ARow, Allow); });
                    if (Allow) {
                        SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, ARow });
                        if (Disjunct)
                            SyncRowSelectWithSelection(false);
                    }
                }
            }
        }
        FSelHidden = false;
        DoExit();
        // FMouseSelectStart records the row the header press began on, and a column press stores
        // the column. Later moves read the value as one or the other.
        FMouseSelectStart = ARow;
        RepaintActive();
        if (FRowIndicator && !FRowIndicator->Empty())
            RepaintCol(ShownColOf(0));
    }
    // Column headers select whole columns only under goRangeSelect and in msColumn mode.
    if (ACol >= GetFixedCols() && ARow < GetFixedRows() && FMouseActions->GetColSelect()
        && GetOptions().Contains(goRangeSelect) && FMouseSelectMode == msColumn) {
        if (CanFocus())
            SetFocus();
        HideSelection();
        if (FMouseActions->GetDisjunctCellSelect())
            ClearSelectedCells();
        const int Bottom = GetRowCount() - 1;
        // Shift keeps the old range's far edge and extends to the pressed column. From old columns
        // 3 to 5, a press on 1 gives 1 to 5, and a press on 7 gives 3 to 7.
        if (Shift.Contains(ssShift)) {
            if (ACol < OldSel.Left)
                SetSelection(TGridRect { ACol, GetFixedRows(), OldSel.Right, Bottom });
            else
                SetSelection(TGridRect { OldSel.Left, GetFixedRows(), ACol, Bottom });
        } else
            SetSelection(TGridRect { ACol, GetFixedRows(), ACol, Bottom });
        FSelHidden = false;
        DoExit();
        FMouseSelectStart = ACol;
        RepaintActive();
    }
    if (ARow < GetFixedRows() && ACol >= GetFixedCols())
        Movecell = ACol;
    else if (ACol < GetFixedCols() && ARow >= GetFixedRows())
        Movecell = ARow;
    // The press offset inside its cell, kept so a header being moved is drawn under the pointer at
    // the same spot.
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    MoveOfsX = X - R.Left;
    MoveOfsY = Y - R.Top;
}

// Step 45: the cell click, the validation snapshot and the edit a click
// starts.
void TDedOzovedUrad::PressStartsEdit(
    int ACol, int ARow, int OrigCol, int OrigRow, bool CanEdit, bool ComboHit, int X, int Y)
{
    // A press within 3 pixels of a header cell's left or right border grabs the border for sizing,
    // so it raises no cell click.
    const TRect Rect = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const bool Grab = GetOptions().Contains(goColSizing) && ARow < GetFixedRows()
        && (std::abs(X - Rect.Left) < 4 || std::abs(Rect.Right - X) < 4);
    if (!Grab)
        DoClickCell(ARow, ACol);
    // When validation needs it, the cell being left is saved before focus moves. This gives the
    // validation its old value.
    if (WantsValidationSnapshot()) {
        FEntered = false;
        SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    }
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    const bool Direct = FMouseActions->GetDirectEdit();
    const TGridRect Sel = GridRectOf(ShownSelection());
    const bool SoleSel = PointInDown(Rect, X, Y) && Sel.Left == ACol && Sel.Right == ACol && Sel.Top == ARow
        && Sel.Bottom == ARow;
    // A merged cell opens its editor right away when it alone is selected or DirectEdit is on, and
    // it can be edited.
    if (IsMergedCell(StoredColOf(RealCol), ShownRowOf(ARow)) && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) && (SoleSel || Direct) && CanEdit)
        ShowInplaceEdit();

    // The editor opens only for a non-fixed data cell and only when the press is at least 4 pixels
    // inside both side borders. A press nearer the border leaves the edit for later.
    const bool Normal = ACol >= GetFixedCols() && ARow >= GetFixedRows() && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow));
    const bool Inside = X >= Rect.Left + 4 && X <= Rect.Right - 4;
    const bool EditOnDbl = FMouseActions->GetEditOnDblClickOnly();
    const bool DropAlways = FControlLook->GetDropDownAlwaysVisible();
    if (!Normal || !Inside || !(CanEdit || (EditOnDbl && ComboHit)) || !(Direct || (DropAlways && CanEdit && ComboHit))
        || IsControlCell(StoredColOf(RealCol), ShownRowOf(ARow)))
        return;
    // When only a double click edits but the drop-down zone was hit, goEditing is switched on so
    // the drop-down editor can open.
    if (EditOnDbl && ComboHit && !GetOptions().Contains(goEditing)) {
        SetOptions(GetOptions() + TGridOptions { goEditing });
        if (CanFocus())
            SetFocus();
    }
    bool Allow = true;
    if (ACol != GetCol() && OnColChanging)
        InEditHandler([&] { OnColChanging(this, GetCol(), ACol, Allow); });
    if (ARow != GetRow() && OnRowChanging)
        InEditHandler([&] { OnRowChanging(this, GetRow(), ARow, Allow); });
    if ((ACol != GetCol() || ARow != GetRow()) && OnCellChanging)
        InEditHandler([&] { OnCellChanging(this, GetRow(), GetCol(), ARow, ACol, Allow); });
    if (!Allow)
        return;
    // Focus goes to the originally pressed cell when that cell is a base cell. Otherwise it goes
    // to the base cell that step 14 of the handler mapped the press to.
    const TRealCol OrigReal = RealColIndex(ShownColOf(OrigCol));
    const bool OrigIsBase = OrigCol >= 0 && OrigRow >= 0 && IsBaseCell(OrigReal, ShownRowOf(OrigRow));
    const int C = OrigIsBase ? OrigCol : ACol, R = OrigIsBase ? OrigRow : ARow;
    FocusCell(ShownColOf(C), ShownRowOf(R));
    FEntered = false;
    SaveOldCell(ShownColOf(C), ShownRowOf(R));
    // Without goEditing the focus move and snapshot are all that happen; no editor opens.
    if (!GetOptions().Contains(goEditing))
        return;
    ShowInplaceEdit();
}

// ---- the handler ----

void TDedOzovedUrad::WMLButtonDown(TMessage& Message)
{
    // P keeps the real press point. X and Y may be moved onto a merged area's base cell in step
    // 32, so later hit tests that need the true point use P.
    const TPoint P = PointOf(Message.LParam);
    int X = P.X, Y = P.Y;

    // 1. Start.
    FDoOnClick = true;
    FMouseDownMove = true;
    FMouseKeepDown = true;
    FSpinUpClick = false;
    FSpinDnClick = false;
    FAnchorClick = false;
    const TShiftState Shift = PressShiftState();
    // The selection before this press. Under disjunct row selection it is dropped (all -1) when
    // its top row is not flagged, so Shift extension falls back to the current selection.
    FOrigSelection = GridRectOf(ShownSelection());
    if (FMouseActions->GetDisjunctRowSelect() && FOrigSelection.Top >= 0 && FOrigSelection.Top < GetRowCount()
        && !GetRowSelect(SelRowOf(ShownRowOf(FOrigSelection.Top))))
        FOrigSelection = TGridRect { -1, -1, -1, -1 };

    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);

    // 2, 3.
    if (PressOnResizeHandle(Message, ACol, ARow))
        return;
    if (ACol >= 0 && ARow >= 0 && PressStartsTouchScroll(Message, ACol, ARow, Shift))
        return;

    // 4.
    if (GetOptions().Contains(goEditing) && FMouseActions->GetRangeSelectAndEdit()) {
        // Under RangeSelectAndEdit a press outside the selection turns goEditing off, so the press
        // selects instead of editing.
        const TGridRect Sel = GridRectOf(ShownSelection());
        if (!(ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom))
            SetOptions(GetOptions() - TGridOptions { goEditing });
    }

    // 5.
    FSearchInc.clear();
    FMoveColInd = -1;
    FMoveRowInd = -1;
    FSelectionClick = false;
    FPushedCellButton = TPoint(-1, -1);
    // The scroll position at the press. Step 44 compares against it to find a scroll caused by a
    // partly shown row or column.
    const int PressLeft = GetLeftCol(), PressTop = GetTopRowEx();
    FOldKeepLeftCol = PressLeft;
    FOldTopRow = PressTop;

    // 6.
    if (OnCanClickCell) {
        // A refusal from OnCanClickCell ends the press here, before any selection or edit step.
        bool Allow = true;
        InEditHandler([&] { OnCanClickCell(this, ARow, ACol, Allow); });
        if (!Allow)
            return;
    }
    // The pressed cell as mapped, before step 14 moves it to a merged area's base cell.
    const int OrigCol = ACol, OrigRow = ARow;

    // 7.
    if (FCellSelectorMode) {
        CellSelectorClick(ACol, ARow);
        return;
    }

    // 8.
    if (FMouseSelectMode == msResize) {
        // Resize mode works like the resize handle. The old selection is copied and restored
        // around the platform press, and a synthetic move starts the drag.
        FDropSelection = ShownSelection();
        FDataViews->CopySelectionToClipboard();
        FMouseResize = true;
        const TSavedPosition Saved { GridRectOf(ShownSelection()), GetCol(), GetRow() };
        if (!GetOptions().Contains(goEditing))
            RunPlatformPress(Message);
        if (GetCol() != Saved.Col || GetRow() != Saved.Row)
            FocusCell(ShownColOf(Saved.Col), ShownRowOf(Saved.Row));
        SetSelection(Saved.Selection);
        SetGridState(gsSelecting);
        MouseMove(TShiftState(), X, Y);
        return;
    }

    // 9. The list of selected cells is emptied (not by a press on a node's
    // glyph); the focus stays where it is until the press moves it (a press
    // on a check box or a button does not).
    if (FMouseActions->GetDisjunctCellSelect() && !Shift.Contains(ssCtrl) && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))
        && !(IsNode(ShownRowOf(ARow)) && FCellNode->GetNodeColumn() == RealColIndex(ShownColOf(ACol)).Value
            && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X))) {
        FSelectedCells.Clear();
        Invalidate();
    }

    // 10.
    {
        // The cell for sizing is looked up 5 pixels left and 4 pixels up from the press. A press
        // just right of, or below, a border then names the cell that border belongs to. In row 0
        // only X is shifted, and in column 0 only Y.
        int BX = X - 5, BY = Y - 4;
        if (ARow == 0)
            BY = Y;
        else if (ACol == 0)
            BX = X;
        MouseToCell(BX, BY, Colclicked, Rowclicked);
    }

    // 11.
    if (GetLook() == glListView && FHotFixedCol >= 0 && FHotFixedRow >= 0
        && (FHotFixedCol < GetFixedCols() || FHotFixedRow < GetFixedRows()))
        RepaintCell(ShownColOf(FHotFixedCol), ShownRowOf(FHotFixedRow));

    // 12.
    if (Colclicked >= 0 && Rowclicked >= 0) {
        // The clicked cell's width and height at the press, for a size drag to start from.
        Colclickedsize = GetColWidths(Colclicked);
        Rowclickedsize = GetRowHeights(Rowclicked);
    }
    Clickposx = X;
    Clickposy = Y;
    // True for a press on a fixed row or fixed column inside the grid. Cells fixed only by their
    // properties are counted separately below.
    const bool FixedClick = (ARow < GetFixedRows() || ACol < GetFixedCols()) && ACol >= 0 && ARow >= 0;

    // 13.
    if (ACol < 0 || ARow < 0) {
        // A press outside every cell closes the editor. With FixedRowAlways, the platform press
        // runs only while the grid is enabled and holds data rows.
        HideInplaceEdit();
        if (!GetFixedRowAlways())
            RunPlatformPress(Message);
        else {
            FireMouseDown(mbLeft, Shift, X, Y);
            if (GetEnabled() && GetRowCount() > GetFixedRows())
                RunPlatformPress(Message);
        }
        return;
    }

    // 14.
    {
        // From here on ACol and ARow name the base cell of any merged area.
        const TStoredCell Base = BaseCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
        ACol = DisplColIndex(Base.Col).Value;
        ARow = Base.Row.Value;
    }
    const TRect CellR = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    // When the fixed column is always shown but there are no other columns, a press on column 0
    // does nothing.
    if (GetFixedColAlways() && ACol == 0 && GetColCount() == GetFixedCols())
        return;

    // 15 .. 17.
    if (FMouseActions->GetCaretPositioning())
        LButFlg = true;
    if (PressSizesFixedLine(X, Y))
        return;

    // 18. A node's glyph takes no focus: the press works the node, and an
    // open edit ends only where the node's change ends it.
    bool IsNodeRow = IsNode(ShownRowOf(ARow));
    if ((FixedClick || IsFixed(ShownColOf(ACol), ShownRowOf(ARow)))
        && !(IsNodeRow && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X)))
        HideInplaceEdit();
    // Cells fixed by their own properties inside the data area, as opposed to fixed rows and
    // columns.
    const bool CustomFixed = IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) && !FixedClick;

    // 19.
    if ((FixedClick || CustomFixed) && GetFixedAsButtons() && GetOptions().Contains(goFixedVertLine)
        && GetOptions().Contains(goFixedHorzLine) && GetCtl3D()) {
        if (!(IsNodeRow && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X))) {
            FPushedFixedCell = CellR;
            FPushedCellButton = TPoint(ACol, ARow);
            FFixedCellPushed = true;
            if (TCanvas* C = GetCanvas(); C && C->GetHandle()) {
                RECT R { CellR.Left, CellR.Top, CellR.Right, CellR.Bottom };
                DrawEdge(C->GetHandle(), &R, BDR_SUNKENINNER, BF_RIGHT | BF_BOTTOM);
                DrawEdge(C->GetHandle(), &R, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
            }
            IsNodeRow = false;
        }
    }

    // 20.
    if (FMouseActions->GetDisjunctRowSelect() && FMouseActions->GetDisjunctRowSelectDrag() && !Shift.Contains(ssCtrl)
        && GetRowSelect(SelRowOf(ShownRowOf(ARow))) && !(IsNodeRow && ACol == 0)) {
        FireMouseDown(mbLeft, Shift, X, Y);
        bool Allow = true;
        if (OnCanDisjunctRowSelectDrag)
            InEditHandler([&] { OnCanDisjunctRowSelectDrag(this, ARow, Allow); });
        if (Allow)
            BeginDrag(false, 8);
        return;
    }

    // 21.
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    const bool NormalCell = !FixedClick && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow));

    if (!IsDesigning()) {
        // 22. Always-visible spin buttons.
        if (NormalCell && FControlLook->GetSpinButtonsAlwaysVisible()) {
            // The rightmost 17 pixels hold the spin buttons. A press below the cell's middle is
            // the down button: with Top 0 and Bottom 20, Y = 11 and more.
            if (HasCellSpinEdit(StoredColOf(RealCol), ShownRowOf(ARow), edNone) && X > CellR.Right - 18) {
                if (Y > CellR.Top + (CellR.Bottom - CellR.Top) / 2)
                    FSpinDnClick = true;
                else
                    FSpinUpClick = true;
            }
        }
        // The node column is a stored column.
        const bool OnNodeColumn = FCellNode->GetNodeColumn() == RealCol && IsNodeRow;
        // 23. The header node glyph expands or contracts every node.
        if (ARow < GetFixedRows() && OnNodeColumn && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X)
            && FMouseActions->GetNodeAllExpandContract()) {
            // The header glyph switches every node at once and remembers which way it went. The
            // next press goes the other way.
            if (FHeaderNodeContracted)
                ExpandAll();
            else
                ContractAll();
            FHeaderNodeContracted = !FHeaderNodeContracted;
        }
        // 24. A row node glyph.
        if (ARow >= GetFixedRows() && OnNodeColumn && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X)) {
            FireMouseDown(mbLeft, Shift, X, Y);
            DoClickCell(ARow, ACol);
            const TRealRow RealRow = RealRowIndex(ShownRowOf(ARow));
            bool Allow = true;
            if (FDataViews->GetNodeState(ShownRowOf(ARow))) {
                if (OnBeforeExpandNode)
                    InEditHandler([&] { OnBeforeExpandNode(this, ARow, RealRow.Value, Allow); });
                if (Allow) {
                    FDataViews->ExpandNode(RealRow);
                    if (OnExpandNode)
                        InEditHandler([&] { OnExpandNode(this, ARow, RealRow.Value); });
                }
            } else {
                if (OnBeforeContractNode)
                    InEditHandler([&] { OnBeforeContractNode(this, ARow, RealRow.Value, Allow); });
                if (Allow) {
                    FDataViews->ContractNode(RealRow);
                    if (OnContractNode)
                        InEditHandler([&] { OnContractNode(this, ARow, RealRow.Value); });
                }
            }
            // The current row moves to the node's row only when MoveRowOnNodeClick is set.
            // Otherwise the glyph press leaves focus where it was.
            if (FMouseActions->GetMoveRowOnNodeClick())
                SetRowEx(ARow);
            return;
        }
        // 25. Radio group.
        if (IsRadio(StoredColOf(RealCol), ShownRowOf(ARow))
            && (IsEditable(StoredColOf(RealCol), ShownRowOf(ARow)) || FControlLook->GetRadioAlwaysActive())) {
            HideInplaceEdit();
            ClickRadioGroup(RealCol, ARow, OffsetInCell(ACol, ARow, X), Y - CellR.Top);
            if (CanFocus())
                SetFocus();
            return;
        }
        // 26. A click in column 0 where it holds the nodes goes no further;
        // with the nodes elsewhere column 0 holds what any column holds (the
        // row check boxes, say).
        if (ACol == 0 && FCellNode->GetNodeColumn() == 0 && ARow >= GetFixedRows() && HasNodes()
            && !FMouseActions->GetRowSelect() && !GetOptions().Contains(goRowSizing)
            && !HasButton(StoredColOf(RealCol), ShownRowOf(ARow))
            && !HasRating(StoredColOf(RealCol), ShownRowOf(ARow))) {
            FireMouseDown(mbLeft, Shift, X, Y);
            DoClickCell(ARow, ACol);
            return;
        }
        // 27. A press into the selection may become an OLE drag.
        if ((IsSelected(ShownColOf(ACol), ShownRowOf(ARow)) || (ARow < GetFixedRows() && !GetEnhRowColMove()))
            && !HasButton(StoredColOf(RealCol), ShownRowOf(ARow))
            && !HasCheckBox(StoredColOf(RealCol), ShownRowOf(ARow)) && FDragDropSettings->GetOleDropSource()) {
            const bool SkipRows = ARow < GetFixedRows()
                && (FMouseActions->GetColSelect() || FMouseActions->GetAllSelect());
            const bool SkipCols = ACol < GetFixedCols() && FMouseActions->GetAllSelectAllFixedColumns();
            // With column sizing on, a press within 3 pixels of a side border is kept for sizing
            // and starts no drag.
            const bool Inside = (X > CellR.Left + 3 && X < CellR.Right - 3) || !GetOptions().Contains(goColSizing);
            if (!SkipRows && !SkipCols && ACol >= GetFixedCols() && Inside) {
                if (CanFocus())
                    SetFocus();
                FireMouseDown(mbLeft, Shift, X, Y);
                FSelectionClick = true;
                // The range and the editing state at the press are saved, so the release can tell
                // a drag from a plain click.
                FPressSelection = TGridRect { m_anchor.X, m_anchor.Y, m_current.X, m_current.Y };
                FPressFoundCellEdit = EditMode || GetEditorMode();
                PrepareOleDrag();
                // Without goEditing the press ends after the cell click. With it the press goes
                // on, so the cell can still be edited.
                if (!GetOptions().Contains(goEditing)) {
                    DoClickCell(ARow, ACol);
                    return;
                }
            }
        }
    }

    // 28. Rating: every 9 pixels from the stars' start add half a point.
    if (HasRating(StoredColOf(RealCol), ShownRowOf(ARow)) && IsEditable(StoredColOf(RealCol), ShownRowOf(ARow))) {
        // Integer division of the offset by 9 comes before the halving. An offset of 44 gives 4,
        // which is 2.0 stars; an offset of 45 gives 5, which is 2.5.
        HideInplaceEdit();
        double NewRate = double(OffsetInCell(ACol, ARow, X) / 9) / 2.0;
        // The new rating is stored and painted only when RatingChanging allows it. The press ends
        // either way.
        if (RatingChanging(StoredColOf(RealCol), ShownRowOf(ARow), NewRate)) {
            SetFloats(StoredColOf(RealCol), ShownRowOf(ARow), NewRate);
            RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
        }
        return;
    }

    // 29. Cell button.
    if (HasButton(StoredColOf(RealCol), ShownRowOf(ARow))) {
        HideInplaceEdit();
        if (!IsFixed(ShownColOf(ACol), ShownRowOf(ARow))) {
            // FForceSel stays true only for this SelectCell call; the guard restores it when the
            // block ends.
            GridGuards::TValueGuard<bool> Force(FForceSel, true);
            SelectCell(ShownColOf(ACol), ShownRowOf(ARow));
        }
        // Only a press inside the button's rectangle pushes it. Capture makes the release come to
        // the grid even off the cell.
        if (PointInDown(CellButtonRect(ShownColOf(ACol), ShownRowOf(ARow)), X, Y)) {
            PushButton(ShownColOf(ACol), ShownRowOf(ARow), true);
            FPushedCellButton = TPoint(ACol, ARow);
            if (HandleAllocated())
                SetCapture(GetHandle());
            DoClickCell(ARow, ACol);
            return;
        }
        // When double buffered and not in disjunct row selection, a press beside the button
        // selects just this cell. With goEditing on the press ends there.
        if (GetDoubleBuffered() && !FMouseActions->GetDisjunctRowSelect()) {
            bool Allow = true;
            CellChanging(ShownColOf(ACol), ShownRowOf(ARow), Allow);
            SetSelection(TGridRect { ACol, ARow, ACol, ARow });
            if (CanFocus())
                SetFocus();
            if (GetOptions().Contains(goEditing))
                return;
        }
    }

    // 30. Expand button.
    if (HasExpand(StoredColOf(RealCol), ShownRowOf(ARow))) {
        // An expand button works like a cell button. The cell is selected, and only a press inside
        // the button pushes it and takes capture.
        HideInplaceEdit();
        if (!IsFixed(ShownColOf(ACol), ShownRowOf(ARow))) {
            GridGuards::TValueGuard<bool> Force(FForceSel, true);
            SelectCell(ShownColOf(ACol), ShownRowOf(ARow));
        }
        if (PointInDown(ExpandButtonRect(ShownColOf(ACol), ShownRowOf(ARow)), X, Y)) {
            PushButton(ShownColOf(ACol), ShownRowOf(ARow), true);
            FPushedCellButton = TPoint(ACol, ARow);
            DoClickCell(ARow, ACol);
            if (HandleAllocated())
                SetCapture(GetHandle());
            return;
        }
    }

    // 31. The drop-down button zone.
    bool ComboHit = false;
    // Without RangeSelectAndEdit the whole cell counts as the drop-down zone. With it, only the
    // button strip does, its width scaled for DPI: 16 at a scale of 1.5 gives 24 pixels.
    if (NormalCell && FControlLook->GetDropDownAlwaysVisible()) {
        ComboHit = HasCellComboBox(StoredColOf(RealCol), ShownRowOf(ARow), edNone);
        if (ComboHit && FMouseActions->GetRangeSelectAndEdit()) {
            const int W = int(RoundHalfEven(FControlLook->GetDropDownButtonWidth() * GetDPIScale()));
            ComboHit = PointInDown(TRect(CellR.Right - W, CellR.Top, CellR.Right, CellR.Bottom), X, Y);
        }
    }

    // 32. A merged area is selected through its base cell.
    if (IsMergedCell(StoredColOf(RealCol), ShownRowOf(ARow)) && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) && !OnMouseDown && !ComboHit) {
        Y = CellR.Top + 2;
        X = CellR.Left + 2;
        if (UseRightToLeftAlignment())
            for (int c = ACol; c < OrigCol; ++c)
                X += GetColWidths(c);
        Message.LParam = LParamOf(TPoint(X, Y));
    }

    // 33. Press on a cell.
    if (ACol >= GetColCount() || ARow >= GetRowCount()) {
        RunPlatformPress(Message);
        return;
    }
    {
        // How far the press lies past the right and bottom borders of the cell found in step 10,
        // for sizing.
        const TRect Border = Colclicked >= 0 && Rowclicked >= 0 ? CellRect(ShownColOf(Colclicked), ShownRowOf(Rowclicked)) : TRect();
        Clickposdx = Clickposx - Border.Right;
        Clickposdy = Clickposy - Border.Bottom;
        FSelHidden = false;
        // Under disjunct row selection a press on a data row changes the flags. It applies to data
        // columns, and to fixed columns unless row check boxes or row select own them.
        if (FMouseActions->GetDisjunctRowSelect() && ARow >= GetFixedRows()
            && (ACol >= GetFixedCols() || (!FMouseActions->GetHotmailRowSelect() && !FMouseActions->GetRowSelect()))) {
            // Shift runs the platform press and then spans from the pressed cell back to the
            // anchor's top-left, which is FOrigSelection or the current selection. The press ends
            // there.
            if (Shift.Contains(ssShift)) {
                const TGridRect At = FOrigSelection.Top >= 0 ? FOrigSelection : GridRectOf(ShownSelection());
                RunPlatformPress(Message);
                SetSelection(TGridRect { ACol, ARow, At.Left, At.Top });
                return;
            }
            // With Ctrl, or when no Ctrl is needed, pressing an already flagged row records that
            // the drag will clear flags. A plain press clears every flag, unless Alt is held, and
            // marks the button as down.
            if (Shift.Contains(ssCtrl) || FMouseActions->GetDisjunctRowSelectNoCtrl()) {
                if (GetRowSelect(SelRowOf(ShownRowOf(ARow))))
                    FDeselectState = true;
            } else {
                FMouseDown = true;
                if (!Shift.Contains(ssAlt))
                    ResetRowSelectList();
            }
        }
        // Disjunct column selection follows the same rules for the pressed column.
        if (FMouseActions->GetDisjunctColSelect() && ACol >= GetFixedCols()) {
            if (Shift.Contains(ssCtrl) || FMouseActions->GetDisjunctColSelectNoCtrl()) {
                if (GetColSelect(ShownColOf(ACol)))
                    FDeselectState = true;
            } else {
                FMouseDown = true;
                ClearColSelect();
            }
        }
    }

    // 34. Anchors and form controls. The pressed cell's own text is laid
    // out in its own rectangle, also near its left or top border.
    if (PressedAnchorOrControl(RealCol, ARow, P.X, P.Y)) {
        FAnchorClick = true;
        AnchorOrControlClick(RealCol, ARow, P.X, P.Y);
        return;
    }
    {
        // The tag is found by upper-casing the text, so any letter case matches. Such a cell takes
        // the click with the originally pressed coordinates and becomes the only selected cell.
        // The press ends there unless a row selection mode is on.
        const String& Text = GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow));
        const bool HtmlControl = GetEnableHTML() && UpperCase(Text).find(u"<CONTROL") != String::npos;
        if (HtmlControl) {
            DoClickCell(OrigRow, OrigCol);
            HideInplaceEdit();
            SetSelection(TGridRect { ACol, ARow, ACol, ARow });
            if (!GetOptions().Contains(goRowSelect) && !FMouseActions->GetRowSelect() && !FIsDBVersion)
                return;
        }
    }

    // 35.
    PressOnHeaders(ACol, ARow, X, Y, Shift);

    // 36. Edit permission.
    bool CanEdit = GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit() || FEditDisable;
    CanEditCell(StoredColOf(RealCol), ShownRowOf(ARow), CanEdit);
    // Always-active check boxes and radios react even when the cell cannot be edited.
    const bool IsRadioButton = HasRadioButton(StoredColOf(RealCol), ShownRowOf(ARow));
    const bool AlwaysActive
        = IsRadioButton ? FControlLook->GetRadioAlwaysActive() : FControlLook->GetCheckAlwaysActive();

    // 37.
    if ((CanEdit || AlwaysActive || (ACol == 0 && FMouseActions->GetHotmailRowSelect()))
        && PressOnCheckOrRadio(ACol, ARow, RealCol, FixedClick, P.X, P.Y, Shift))
        return;

    // 38.
    if (NormalCell && PressOnEditButton(ACol, ARow, RealCol, P.X))
        return;

    // 39.
    if (NormalCell && !PressEditsDirectly(ACol, ARow, CanEdit, ComboHit))
        return;

    // 40.
    const TGridRect Sel = GridRectOf(ShownSelection());
    const bool SoleSel = PointInDown(CellR, P.X, P.Y) && Sel.Left == ACol && Sel.Right == ACol && Sel.Top == ARow
        && Sel.Bottom == ARow;
    bool EndSelecting = false;
    if (!SoleSel && FMouseActions->GetRangeSelectAndEdit() && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) && !CanEdit) {
        SetOptions(GetOptions() - TGridOptions { goEditing });
        EndSelecting = true;
    }

    // 41.
    if (CustomFixed) {
        const bool FooterRow = ARow == GetRowCount() - 1 && FFloatingFooter->GetVisible()
            && FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
        if (!FooterRow)
            DoClickCell(ARow, ACol);
        return;
    }

    // 42.
    const bool AtEdge = ARow == GetTopRow() + GetVisibleRowCount() || ACol == GetLeftCol() + GetVisibleColCount()
        || (ACol == GetLeftCol() && GetLeftCol() > GetFixedCols());

    // 43.
    if (!CanEdit && ACol == GetCol() && ARow == GetRow()
        && (GetOptions().Contains(goEditing) || !GetOptions().Contains(goRowSelect))) {
        FireMouseDown(mbLeft, Shift, X, Y);
        SelectCell(ShownColOf(ACol), ShownRowOf(ARow));
        DoClickCell(ARow, ACol);
        if (OnClick)
            OnClick(this);
        return;
    }

    // 44. The platform's own handling.
    const bool KeepHoriz = GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll();
    if (KeepHoriz)
        BeginUpdate();
    bool Ended = false;
    try {
        // AlwaysEdit and, under DirectEdit, goEditing are switched off only around the platform
        // press. They come back on both the normal and the exception path.
        if (!FSelHidden) {
            const bool AlwaysEdit = FNavigation->GetAlwaysEdit();
            FNavigation->SetAlwaysEdit(false);
            // Under DirectEdit the grid starts the edit itself below (only
            // a press well inside the cell does); the platform's press on
            // the current cell must not open it first.
            const bool HoldEdit = FMouseActions->GetDirectEdit() && CanEdit && GetOptions().Contains(goEditing);
            if (HoldEdit)
                SetOptions(GetOptions() - TGridOptions { goEditing });
            auto Restore = [&]() {
                FNavigation->SetAlwaysEdit(AlwaysEdit);
                if (HoldEdit)
                    SetOptions(GetOptions() + TGridOptions { goEditing });
            };
            try {
                RunPlatformPress(Message);
            } catch (...) {
                Restore();
                throw;
            }
            Restore();
        }
        // With NoAutoRangeScroll, a press at the edge does not leave the grid selecting, so the
        // range does not scroll on by itself.
        if (GetGridState() == gsSelecting && AtEdge && FMouseActions->GetNoAutoRangeScroll())
            SetGridState(gsNormal);
        // A partly shown row or column scrolls by the chosen delta only, and
        // the press ends there.
        if (GetTopRow() != PressTop && FMouseActions->GetNoScrollOnPartialRow()) {
            SetTopRow(std::clamp(PressTop + FMouseActions->GetPartialScrollDelta(), GetFixedRows(),
                std::max(GetFixedRows(), GetRowCount() - 1)));
            Ended = true;
        }
        if (GetLeftCol() != PressLeft && FMouseActions->GetNoScrollOnPartialCol()) {
            SetLeftCol(std::clamp(PressLeft + FMouseActions->GetPartialScrollDelta(), GetFixedCols(),
                std::max(GetFixedCols(), GetColCount() - 1)));
            Ended = true;
        }
    } catch (...) {
        if (KeepHoriz) {
            SetLeftCol(PressLeft);
            EndUpdate();
        }
        throw;
    }
    if (KeepHoriz) {
        SetLeftCol(PressLeft);
        EndUpdate();
    }
    // A press that only scrolled a partly shown row or column ends here without opening an editor.
    if (Ended) {
        EndPressDirectly();
        return;
    }

    // 45.
    PressStartsEdit(ACol, ARow, OrigCol, OrigRow, CanEdit, ComboHit, P.X, P.Y);
    if (EndSelecting)
        SetGridState(gsSelecting);
}

// ---- radio groups ----

void TDedOzovedUrad::ClickRadioGroup(int ACol, int ARow, int XOffset, int YOffset)
{
    // The press may fall on any cell of a merged area; the radio items are kept on its base cell.
    TStoredCell Base = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
    const int c = Base.Col.Value, r = Base.Row.Value;
    TCellGraphic* G = GetCellGraphic(StoredColOf(c), ShownRowOf(r));
    // No graphic or no item list means there is nothing to hit, and nothing changes.
    if (!G)
        return;
    TStrings* Items = G->GetCellRadioItems();
    if (!Items)
        return;
    const int DisplayCol = DisplColIndex(StoredColOf(c)).Value;
    TCanvas* Canvas = GetCanvas();
    // The items are measured in the cell's own font, kept by stored column.
    GetCellColor(Base.Col, Base.Row, TGridDrawState(), Canvas->GetBrush(), Canvas->GetFont());
    if (!IsFixed(ShownColOf(DisplayCol), ShownRowOf(r)))
        FocusCell(ShownColOf(DisplayCol), ShownRowOf(r));
    const RirEvoz::TControlStyle Style = FControlLook->GetControlStyle();
    // The radio glyph is 16 pixels for the XP style and later, and the look's radio size
    // otherwise.
    const int g = Style >= RirEvoz::csWinXP ? 16 : FControlLook->GetRadioSize();
    const bool Horizontal = G->GetCellBoolean();
    // Items stacked vertically each take the larger of the glyph size and one text line.
    const int h = std::max(g, Canvas->TextHeight(u"gh"));
    int s = 0;
    int Hit = -1;
    // Finds the item whose span strictly contains the offset. With vertical items 16 high, an
    // offset of 20 hits item 1, and an offset of exactly 16 hits none. Horizontal items span the
    // glyph plus their text width.
    for (int i = 0; i < Items->GetCount(); ++i) {
        const int Extent = Horizontal ? g + Canvas->TextWidth(Items->GetStrings(i)) : h;
        const int Offset = Horizontal ? XOffset : YOffset;
        if (s < Offset && Offset < s + Extent) {
            Hit = i;
            break;
        }
        s += Extent;
    }
    if (Hit >= 0) {
        const String Item = Items->GetStrings(Hit);
        // The graphic's own index changes only when it already holds one. The cell text and the
        // stored radio index always take the hit item.
        if (G->GetCellIndex() != -1)
            G->SetCellIndex(Hit);
        SetCellEx(StoredColOf(c), ShownRowOf(r), Item);
        SetRadioIdx(Base.Col, Base.Row, Hit);
        if (OnRadioClick)
            InEditHandler([&] { OnRadioClick(this, DisplayCol, r, Hit); });
    }
    // The cell is repainted even when no item was hit.
    RepaintCell(ShownColOf(DisplayCol), ShownRowOf(r));
}

// ---- anchors and form controls under a press ----

bool TDedOzovedUrad::PressedAnchorOrControl(int ACol, int ARow, int X, int Y)
{
    // Every press clears the fields first, so a click never acts on what the last press found.
    FPressAnchor.clear();
    FPressCtrlID.clear();
    FPressCtrlType.clear();
    FPressCtrlValue.clear();
    FPressCtrlRect = TRect();
    if (ACol < 0 || ARow < 0)
        return false;
    const String Text = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    // For text of the kind numbered 4, the whole text is the anchor, taken only while URLShow is
    // on.
    if (VuzEraz::DetectTextKind(Text, GetEnableHTML()) == 4) {
        if (!GetURLShow())
            return false;
        FPressAnchor = Text;
        return true;
    }
    TMarkupLayout L;
    TMarkupHit Hit;
    // Otherwise the cell's markup is laid out and hit-tested at the press point. Any anchor or
    // control under the point fills the fields that AnchorOrControlClick reads.
    if (!CellMarkupLayout(DisplColIndex(StoredColOf(ACol)).Value, ARow, L) || !MarkupHitTest(L, X, Y, Hit))
        return false;
    FPressAnchor = Hit.Anchor;
    FPressCtrlID = Hit.ControlID;
    FPressCtrlType = Hit.ControlType;
    FPressCtrlValue = Hit.ControlValue;
    FPressCtrlRect = Hit.ControlRect;
    return true;
}

// Acts on the fields that PressedAnchorOrControl filled, so it must follow that call for the same
// press. The point arguments are not used.
void TDedOzovedUrad::AnchorOrControlClick(int ACol, int ARow, int /*X*/, int /*Y*/)
{
    AnchorControlClick(DisplColIndex(StoredColOf(ACol)).Value, ARow, FPressAnchor, FPressCtrlID, FPressCtrlType,
        FPressCtrlValue, FPressCtrlRect);
}

// Returns false when the open editor's value is refused. Step 39 then ends the press.
bool TDedOzovedUrad::ValidatePressedEditor()
{
    // A custom editor's value always goes through validation.
    const bool Custom = EditControl == edCustom;
    // FAlwaysValidate holds the custom flag only for this call.
    GridGuards::TValueGuard<bool> Always(FAlwaysValidate, Custom);
    // The text editor holds its text until the edit ends; editor controls
    // write theirs into the cell first.
    TInplaceEdit* Edit = GetInplaceEditor();
    // A visible text editor is validated on its text. A custom editor is validated on its link's
    // value. Otherwise DirectEdit first writes the editor's value into the cell, and the cell's
    // text is validated.
    if (!Custom && !FSpecialEditor && Edit && Edit->GetVisible())
        return ValidateCell(EditorCommitText(Edit->GetText()));
    if (Custom && GetEditLink())
        return ValidateCell(EditorCommitText(GetEditLink()->GetEditorValue()));
    if (!Custom && FMouseActions->GetDirectEdit())
        StoreEditorValue(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    return ValidateCell(GetCellEx(RealColIndex(ShownColOf(GetCol())), ShownRowOf(GetRow())));
}
