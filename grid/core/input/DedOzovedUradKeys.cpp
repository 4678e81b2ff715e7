// The grid's keyboard: its handlers of WM_KEYDOWN, WM_CHAR and WM_KEYUP,
// its KeyDown and KeyUp steps around the platform grid's own navigation,
// and the small cell-walking questions they ask.
//
// A key press runs: the WM_KEYDOWN handler (keys the grid handles itself),
// the platform's key dispatch (KeyDown here: corrected targets, wrapping,
// row moving, disabled rows, the partner grid), then the handler's
// post-processing (clipboard, inserting and deleting rows, disjunct
// selection); WM_CHAR decides whether typing opens the editor.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WinUser.h"

using GridGuards::TValueGuard;

namespace {

bool IsArrowKey(WORD Key) { return Key >= VK_LEFT && Key <= VK_DOWN; }
// PgUp, PgDn, End, Home and the four arrows.
bool IsMoveKey(WORD Key) { return Key >= VK_PRIOR && Key <= VK_DOWN; }

TGridRect Normalised(const TGridRect& R)
{
    return TGridRect { std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
        std::max(R.Top, R.Bottom) };
}

// Calls Visit for every cell of A outside B: the bands of A above and
// below B, and left and right of it beside B.
template<class Fn>
void ForEachCellOutside(const TGridRect& A, const TGridRect& B, Fn Visit)
{
    auto Band = [&](int L, int T, int R, int Bt) {
        for (int c = L; c <= R; ++c)
            for (int r = T; r <= Bt; ++r)
                Visit(c, r);
    };
    const int MidTop = std::max(A.Top, B.Top), MidBottom = std::min(A.Bottom, B.Bottom);
    if (MidTop > MidBottom) {
        Band(A.Left, A.Top, A.Right, A.Bottom);
        return;
    }
    Band(A.Left, A.Top, A.Right, MidTop - 1);
    Band(A.Left, MidBottom + 1, A.Right, A.Bottom);
    Band(A.Left, MidTop, std::min(A.Right, B.Left - 1), MidBottom);
    Band(std::max(A.Left, B.Right + 1), MidTop, A.Right, MidBottom);
}

} // namespace

// ---- small questions and steps ----

TShiftState TDedOzovedUrad::LiveShiftState()
{
    TShiftState Shift;
    if (GetKeyState(VK_CONTROL) < 0)
        Shift.Include(ssCtrl);
    if (GetKeyState(VK_SHIFT) < 0)
        Shift.Include(ssShift);
    if (GetKeyState(VK_LMENU) < 0)
        Shift.Include(ssAlt);
    return Shift;
}

bool TDedOzovedUrad::FocusCellHasFormControl()
{
    if (GetCol() < 0 || GetRow() < 0 || GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        return false;
    const String Text = GetCellEx(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow()));
    return VuzEraz::DetectTextKind(Text, GetEnableHTML()) == 1 && AnsiUpperCase(Text).find(u"<CONTROL") != String::npos;
}

void TDedOzovedUrad::LaunchEdit(int ACol, int ARow)
{
    FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
    if (HandleAllocated())
        PostMessage(GetHandle(), GridUnit().WM_GRIDEDITSHOW, 0, 0);
}

void TDedOzovedUrad::NextEdit(int ACol, int ARow, bool AForward)
{
    const int ColCount = GetColCount();
    if (FFilterEdit->GetEnabled() && ARow == FFilterEdit->GetRow() && ACol < ColCount - 1) {
        if (GetParent() && CanFocus())
            SetFocus();
        int Next = AForward ? ACol + 1 : ACol - 1;
        if (Next < 0)
            Next = ColCount - 1;
        StartFixedCellEdit(ShownColOf(Next), ShownRowOf(ARow), true);
        return;
    }
    MoveToNextCell(ShownColOf(ACol), ShownRowOf(ARow), true, false, AForward, false, false);
}

void TDedOzovedUrad::Select() { SelectCell(ShownColOf(GetCol()), ShownRowOf(GetRow())); }

int TDedOzovedUrad::VisibleFixedRightCols()
{
    int Visible = FFixedRightCols;
    for (int c = GetColCount() - 1; c >= GetColCount() - FFixedRightCols && c >= 0; --c)
        if (GetColWidths(c) == 0)
            --Visible;
    return Visible;
}

// The end lines of the data in sight; where none is, the focus line.
int TDedOzovedUrad::FirstVisibleRow()
{
    const int Row = NextRowInSight(GetFixedRows(), 1, GetRowCount() - GetRowsBelowData() - 1);
    return Row >= 0 ? Row : GetRow();
}

int TDedOzovedUrad::LastVisibleRow()
{
    const int Row = NextRowInSight(GetRowCount() - GetRowsBelowData() - 1, -1, GetFixedRows());
    return Row >= 0 ? Row : GetRow();
}

int TDedOzovedUrad::FirstVisibleCol()
{
    const int Col = NextColInSight(GetFixedCols(), 1, GetColCount() - FFixedRightCols - 1);
    return Col >= 0 ? Col : GetCol();
}

int TDedOzovedUrad::LastVisibleCol()
{
    const int Col = NextColInSight(GetColCount() - FFixedRightCols - 1, -1, GetFixedCols());
    return Col >= 0 ? Col : GetCol();
}

void TDedOzovedUrad::NotifyKeySelectionChange()
{
    const TGridRect Sel = GridRectOf(ShownSelection());
    if (Sel == FMoveSelection)
        return;
    if (!FMouseActions->GetDisjunctRowSelect())
        SelectionChanged(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
    FMoveSelection = Sel;
}

// ---- the WM_KEYDOWN handler ----

bool TDedOzovedUrad::KeyScrollOnly(WORD Key)
{
    const int Top = GetTopRow(), Visible = GetVisibleRowCount(), RowCount = GetRowCount();
    const int Fixed = GetFixedRows();
    switch (Key) {
    case VK_PRIOR: SetTopRow(Visible + Fixed < Top ? Top - Visible : Fixed); return true;
    case VK_NEXT:
        if (Top + Visible < RowCount)
            SetTopRow(Top + Visible);
        return true;
    case VK_END: SetTopRow(std::max(Fixed, RowCount - Visible)); return true;
    case VK_HOME: SetTopRow(Fixed); return true;
    case VK_UP:
        if (Top > Fixed)
            SetTopRow(Top - 1);
        return true;
    case VK_DOWN:
        if (Top + Visible < RowCount)
            SetTopRow(Top + 1);
        return true;
    default: return false;
    }
}

void TDedOzovedUrad::KeyOnControlCell(WORD Key, int RealCol)
{
    const int Col = GetCol(), Row = GetRow();
    // Editing held back by a read-only cell the focus entered before (a
    // program may move the focus on without the grid weighing the new
    // cell) still counts: the control's own cell decides below.
    bool Allowed = GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit() || FEditDisable;
    CanEditCell(StoredColOf(RealCol), ShownRowOf(Row), Allowed);
    // Where the focus stays on a covered cell (the base's row refused it),
    // the control the key works is still the area's, at its base.
    const TStoredCell Control = BaseCell(StoredColOf(RealCol), ShownRowOf(Row));
    if (Key == VK_SPACE) {
        if ((Allowed || FControlLook->GetCheckAlwaysActive()) && HasCheckBox(StoredColOf(RealCol), ShownRowOf(Row))) {
            if (DoToggleCheckBox(StoredColOf(RealCol), ShownRowOf(Row), true)) {
                // The box toggled is the one the area shows, at its first
                // cell in view: its row is the one marked and named, also
                // where that row refused the focus (a disabled row) and the
                // focus stayed on a covered cell.
                const TStoredCell Box = BaseCell(StoredColOf(RealCol), ShownRowOf(Row));
                // The state is read by the stored row, as the box keeps it.
                const TRealRow RealRow = DisplayToRealRow(Box.Row);
                if (FShowModified->GetEnabled()) {
                    SetRowModified(RealRow, true);
                    RepaintCell(ShownColOf(0), Box.Row);
                }
                bool State = false;
                GetCheckBoxState(Box.Col, RealRow, State);
                if (OnCheckBoxClick)
                    InEditHandler([&] { OnCheckBoxClick(this, DisplColIndex(Box.Col).Value, Box.Row.Value, State); });
            }
        }
        // A radio group or a radio button shown by an area stands at its
        // base, as a box does: the key steps that one and names its cell.
        if ((Allowed || FControlLook->GetRadioAlwaysActive()) && IsRadio(StoredColOf(RealCol), ShownRowOf(Row))) {
            StepRadioSelection(Control.Col, Control.Row, true);
            int Index = -1;
            GetRadioIdx(Control.Col, Control.Row, Index);
            if (OnRadioClick)
                InEditHandler([&] { OnRadioClick(this, Control.Col.Value, Control.Row.Value, Index); });
        }
        if ((Allowed || FControlLook->GetRadioAlwaysActive())
            && HasRadioButton(StoredColOf(RealCol), ShownRowOf(Row))) {
            const TCellGraphic* G = GetCellGraphic(Control.Col, Control.Row);
            if (G && G->GetCellRadioGroup() == rgRow)
                SetRadioButtonRowIndex(Control.Row, Control.Col);
            else
                SetRadioButtonColumnIndex(Control.Col, Control.Row);
            if (OnRadioButtonClick)
                InEditHandler([&] { OnRadioButtonClick(this, Control.Col.Value, Control.Row.Value); });
        }
    }
    if (Allowed && HasButton(StoredColOf(RealCol), ShownRowOf(Row)) && OnButtonClick)
        InEditHandler([&] { OnButtonClick(this, DisplColIndex(Control.Col).Value, Control.Row.Value); });
    RepaintCell(ShownColOf(Col), ShownRowOf(Row));
}

void TDedOzovedUrad::KeyRowJump(WORD Key, TShiftState Shift, int Row0, int LeftCol0)
{
    MoveToBaseCell();
    if (!Shift.Contains(ssShift) && FMouseActions->GetDisjunctRowSelect()) {
        ResetRowSelectList();
        SyncRowSelectWithSelection(false);
    }
    if (Shift.Contains(ssShift)) {
        SetSelection(TGridRect { 0, Row0, GetColCount() - 1, GetRow() });
        if (FMouseActions->GetDisjunctRowSelect())
            SyncRowSelectWithSelection(false);
    }
    if (Key == VK_END && FFloatingFooter->GetVisible())
        SetTopRow(std::max(GetFixedRows(), GetRowCount() - GetVisibleRowCount()));
    if (OnKeyDown) {
        WORD K = Key;
        InEditHandler([&] { OnKeyDown(this, K, Shift); });
    }
    if (GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll()) {
        StartUpdate();
        SetLeftCol(LeftCol0);
        ResetUpdate();
    }
    NotifyKeySelectionChange();
}

bool TDedOzovedUrad::HomeEndKey(TMessage& Message, WORD Key, TShiftState Shift, int Row0, int LeftCol0)
{
    const auto Mode = FNavigation->GetHomeEndKey();
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift);
    const bool RowSelect = GetOptions().Contains(goRowSelect);
    // The row jumps and column moves leave a one-row grid that keeps its
    // fixed row to the platform.
    const bool PlatformOnly = FFixedRowAlways && GetRowCount() == 1;
    auto Finish = [&] {
        if (OnKeyDown) {
            WORD K = Key;
            InEditHandler([&] { OnKeyDown(this, K, Shift); });
        }
        NotifyKeySelectionChange();
        Message.Result = 0;
        Message.WParam = 0;
        return true;
    };
    auto Platform = [&] {
        TBaseGrid::WndProc(Message);
        return true;
    };
    if (Key == VK_HOME) {
        if (Mode == heFirstLastCell && !Ctrl) {
            const TPoint To = CellInSightFor(TPoint(GetCol(), GetRow()), TPoint(GetFixedCols(), GetFixedRows()));
            FocusCell(ShownColOf(To.X), ShownRowOf(To.Y));
            MoveToBaseCell();
            return Finish();
        }
        if (Mode == heFirstLastRow && !Ctrl) {
            if (PlatformOnly)
                return Platform();
            SetRowEx(FirstVisibleRow());
            KeyRowJump(Key, Shift, Row0, LeftCol0);
            Message.Result = 0;
            Message.WParam = 0;
            return true;
        }
        if (Mode == heFirstLastColumn && Ctrl) {
            if (PlatformOnly)
                return Platform();
            SetRowEx(FirstVisibleRow());
            SetCol(std::max(GetFixedCols(), FirstCellInRow(ShownRowOf(GetRow()))));
            MoveToBaseCell();
            SetLeftCol(FirstCursorCol());
            return Finish();
        }
        if (Mode == heFirstLastColumn && !RowSelect && !Ctrl) {
            if (PlatformOnly)
                return Platform();
            if (ShiftDown) {
                SetSelection(TGridRect { GetCol(), GetRow(), GetFixedCols(), GetRow() });
                RepaintRow(ShownRowOf(GetRow()));
            } else {
                SetCol(std::max(GetFixedCols(), FirstCellInRow(ShownRowOf(GetRow()))));
                MoveToBaseCell();
                SetLeftCol(std::min(FirstCursorCol(), std::max(GetFixedCols(), GetColCount() - 1)));
            }
            return Finish();
        }
        return false;
    }
    if (Key != VK_END)
        return false;
    if (Mode == heFirstLastCell && !Ctrl && !ShiftDown) {
        const TPoint To = CellInSightFor(TPoint(GetCol(), GetRow()), TPoint(GetColCount() - 1, GetRowCount() - 1));
        FocusCell(ShownColOf(To.X), ShownRowOf(To.Y));
        MoveToBaseCell();
        return Finish();
    }
    if ((Mode == heFirstLastRow || RowSelect || FMouseActions->GetDisjunctRowSelect()) && !Ctrl) {
        if (PlatformOnly)
            return Platform();
        SetRowEx(LastVisibleRow());
        if (FFixedFooters > 0 && !FFloatingFooter->GetVisible())
            SetTopRow(std::max(GetFixedRows(), GetRowCount() - GetVisibleRowCount()));
        KeyRowJump(Key, Shift, Row0, LeftCol0);
        Message.Result = 0;
        Message.WParam = 0;
        return true;
    }
    if (Mode == heFirstLastColumn && !RowSelect && !Ctrl) {
        if (PlatformOnly)
            return Platform();
        if (ShiftDown) {
            SetSelection(TGridRect { GetCol(), GetRow(), GetColCount() - FFixedRightCols - 1, GetRow() });
            RepaintRow(ShownRowOf(GetRow()));
        } else {
            SetCol(LastVisibleCol());
            MoveToBaseCell();
            SetLeftCol(std::max(GetFixedCols(), GetColCount() - GetVisibleColCount()));
        }
        return Finish();
    }
    return false;
}

bool TDedOzovedUrad::KeySkip(WORD& Key, TShiftState Shift)
{
    if (!FNavigation->GetSkipFixedCells() && !FNavigation->GetSkipReadOnly())
        return false;
    const int Col = GetCol(), Row = GetRow();
    const int ColCount = GetColCount(), RowCount = GetRowCount();
    const int FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
    const bool RTL = GetBiDiMode() == bdRightToLeft;
    auto KeyUnchanged = [&] {
        WORD K = Key;
        if (OnKeyDown)
            InEditHandler([&] { OnKeyDown(this, K, Shift); });
        return K == Key;
    };
    // A walk begun over a cell that must be skipped passes the cells out of
    // sight too (a neighbour merely out of sight is the platform's move).
    auto Passed = [&](TDisplayCol c, TDisplayRow r) { return MustSkip(c, r) || !CellInSight(c.Value, r.Value); };
    WORD Dir = Key;
    if (RTL && Key == VK_LEFT)
        Dir = VK_RIGHT;
    else if (RTL && Key == VK_RIGHT)
        Dir = VK_LEFT;
    if (Dir == VK_LEFT || Dir == VK_RIGHT) {
        const bool Leftwards = Dir == VK_LEFT;
        const bool Exists = Leftwards ? Col > FixedCols : Col < ColCount - FFixedRightCols;
        if (!Exists)
            return false;
        int c = Leftwards ? Col - 1 : Col + 1;
        if (c >= ColCount || !MustSkip(ShownColOf(c), ShownRowOf(Row)))
            return false;
        if (KeyUnchanged()) {
            if (Leftwards) {
                while (c > FixedCols && Passed(ShownColOf(c), ShownRowOf(Row)))
                    --c;
            } else {
                while (c < ColCount - FFixedRightCols - 1 && Passed(ShownColOf(c), ShownRowOf(Row)))
                    ++c;
            }
            if (c >= 0 && c < ColCount && !Passed(ShownColOf(c), ShownRowOf(Row)))
                SetCol(c);
        }
        Key = 0;
        return true;
    }
    const bool RowSelect = GetOptions().Contains(goRowSelect);
    if (Key == VK_UP) {
        if (Row <= FixedRows || !MustSkip(ShownColOf(Col), ShownRowOf(Row - 1)))
            return false;
        if (KeyUnchanged()) {
            int r = Row - 1;
            if (!RowSelect)
                while (r > FixedRows && Passed(ShownColOf(Col), ShownRowOf(r)))
                    --r;
            if (RowSelect || !Passed(ShownColOf(Col), ShownRowOf(r)))
                SetRowEx(r);
        }
        Key = 0;
        return true;
    }
    if (Key == VK_DOWN) {
        if (Row >= RowCount - GetRowsBelowData() || Row + 1 >= RowCount || !MustSkip(ShownColOf(Col), ShownRowOf(Row + 1)))
            return false;
        if (KeyUnchanged()) {
            int r = Row + 1;
            if (!RowSelect)
                while (r < RowCount - GetRowsBelowData() - 1 && Passed(ShownColOf(Col), ShownRowOf(r)))
                    ++r;
            if (RowSelect || !Passed(ShownColOf(Col), ShownRowOf(r)))
                SetRowEx(r);
        }
        Key = 0;
        return true;
    }
    return false;
}

void TDedOzovedUrad::KeyClipboard(WORD Key, TShiftState Shift, bool& Done)
{
    Done = false;
    if (!FNavigation->GetAllowClipboardShortCuts())
        return;
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift);
    auto Cut = [&] {
        bool Allow = true;
        if (OnClipboardCut)
            InEditHandler([&] { OnClipboardCut(this, Allow); });
        if (!Allow)
            return;
        const TGridRect Sel = GridRectOf(ShownSelection());
        FDataViews->CutSelectionToClipboard();
        if (OnClipboardCutDone)
            InEditHandler([&] { OnClipboardCutDone(this, Sel); });
    };
    auto Paste = [&] {
        bool Allow = true;
        if (OnClipboardPaste)
            InEditHandler([&] { OnClipboardPaste(this, Allow); });
        if (Allow)
            FDataViews->PasteSelectionFromClipboard();
    };
    Done = true;
    if (Ctrl && Key == 'X') {
        Cut();
    } else if (Ctrl && Key == 'V') {
        Paste();
    } else if (Ctrl && (Key == VK_INSERT || Key == 'C')) {
        bool Allow = true;
        if (OnClipboardCopy)
            InEditHandler([&] { OnClipboardCopy(this, Allow); });
        if (Allow) {
            FDataViews->CopySelectionToClipboard();
            if (OnClipboardCopyDone)
                InEditHandler([&] { OnClipboardCopyDone(this, GridRectOf(ShownSelection())); });
        }
    } else if (ShiftDown && Key == VK_INSERT) {
        Paste();
    } else if (ShiftDown && Key == VK_DELETE) {
        Cut();
    } else {
        Done = false;
    }
}

void TDedOzovedUrad::KeyInsertRow()
{
    bool CanInsert = true;
    if (OnCanInsertRow)
        InEditHandler([&] { OnCanInsertRow(this, GetRow(), CanInsert); });
    if (!CanInsert)
        return;
    int D = GetRow();
    const bool WasFiltered = FFilterActive;
    // Rows are inserted among all rows: the filter's hidden rows come back
    // first, so the new row lands beside the stored row the user saw, at
    // the row in view where it then stands (rows hidden otherwise, by the
    // program or in a closed node, stay out of view above it).
    const TRealRow Real = DisplayToRealRow(ShownRowOf(GetRow()));
    if (WasFiltered)
        SetFilterActive(false);
    const TDisplayRow Row = RealToDisplayRow(Real);
    TDisplayRow At = Row;
    if (FNavigation->GetInsertPosition() == pInsertAfter) {
        if (FFixedRowAlways && GetFixedRows() == GetRowCount()) {
            D = 1;
        } else {
            At = Row + 1;
            if (D + 1 < GetRowCount())
                ++D;
        }
    }
    if (HasNodes()) {
        // The new row belongs where the row now at its place (the last row
        // for one past the end) belongs.
        const TDisplayRow Beside = std::min(At, ShownRowOf(GetRowCount() - 1));
        if (Beside.Value >= 0 && !FDataViews->IsNode(Beside) && FDataViews->GetParentRow(Beside) < 0)
            FDataViews->InsertNormalRow(RealRowIndex(At));
        else
            FDataViews->InsertChildRow(RealRowIndex(At), 0);
    } else {
        InsertRows(At, 1);
    }
    if (OnAutoInsertRow)
        InEditHandler([&] { OnAutoInsertRow(this, RealRowIndex(At).Value); });
    SetModified(true);
    if (WasFiltered)
        SetFilterActive(true);
    SetRowEx(std::min(D, GetRowCount() - 1));
    CalcAllFooters();
}

void TDedOzovedUrad::KeyDeleteRow()
{
    const TRealRow Real = DisplayToRealRow(ShownRowOf(GetRow()));
    const int R = Real.Value;
    // A node row with rows in its span stays: its rows would be left
    // without their node (a group's rows without the value its header
    // keeps).
    if (HasNodes() && FDataViews->CutsNode({ Real }))
        return;
    const bool WasFiltered = FFilterActive;
    // With the filter off the focus's index names another row, perhaps one
    // the filter keeps out and an area covers, which hands the focus on;
    // its place in view is taken now to put it back there after.
    const int FocusCol = GetCol(), FocusRow = GetRow(), FocusTop = GetTopRow();
    if (WasFiltered)
        SetFilterActive(false);
    bool CanDelete = true;
    if (OnCanDeleteRow)
        InEditHandler([&] { OnCanDeleteRow(this, R, CanDelete); });
    if (!CanDelete) {
        if (WasFiltered)
            SetFilterActive(true);
        return;
    }
    // The row as it stands with the filter off: rows hidden otherwise
    // (by the program, in closed nodes) may still stand above it.
    const TDisplayRow D = RealToDisplayRow(Real);
    // A node row of no rows but its own (a group header whose rows went)
    // takes its node away first: clearing the row frees its object, and
    // the grid would go on counting the node.
    if (HasNodes() && FDataViews->IsNode(D))
        FDataViews->RemoveNode(Real);
    {
        // The row goes: a merged area reaching into it from another row
        // keeps its text.
        TValueGuard Keep(FKeepAreaTexts, true);
        ClearRows(D, 1);
    }
    if (HasNodes()) {
        if (!FDataViews->IsNode(D) && FDataViews->GetParentRow(D) < 0)
            FDataViews->RemoveNormalRow(D);
        else
            FDataViews->RemoveChildRow(Real);
    } else {
        const bool OnlyNormalRow = GetRowCount() - GetRowsBelowData() - GetFixedRows() == 1;
        // The last normal row of a grid that cannot drop to its fixed rows
        // is emptied, not removed.
        if (!OnlyNormalRow || FFixedRowAlways)
            RemoveRows(D, 1);
    }
    if (OnAutoDeleteRow)
        InEditHandler([&] { OnAutoDeleteRow(this, R); });
    if (WasFiltered) {
        SetFilterActive(true);
        // The focus stays at its place in view, on the row that came up
        // under it, or on the last data row when it stood there.
        RestoreFocusRow(FocusRow, FocusTop, GetRowCount() - GetRowsBelowData());
        if (FocusCol != GetCol() && FocusCol >= GetFixedCols() && FocusCol < GetColCount() && GetRow() < GetRowCount())
            TBaseGrid::SetCol(FocusCol);
    }
    // The focus leaves the footer's row (or a preview's spare row) for the
    // last data row.
    if (FFloatingFooter->GetVisible())
        FocusOffFooterRow();
    SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    SetModified(true);
    CalcAllFooters();
}

void TDedOzovedUrad::KeyDisjunctSelect(WORD Key, TShiftState Shift, TSelRow R)
{
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift);
    if (IsMoveKey(Key) && FMouseActions->GetDisjunctRowSelect()) {
        if (!ShiftDown && !Ctrl)
            ResetRowSelectList();
        {
            TValueGuard Blocked(FBlockSelChange, true);
            if (ShiftDown) {
                ResetRowSelectList();
                const TGridRect Sel = Normalised(GridRectOf(ShownSelection()));
                for (int r = Sel.Top; r <= Sel.Bottom; ++r)
                    SetRowSelect(SelRowOf(ShownRowOf(r)), true);
            } else {
                SetRowSelect(R, true);
            }
        }
        const TGridRect Sel = GridRectOf(ShownSelection());
        if (OnSelectionChanged)
            InEditHandler([&] { OnSelectionChanged(this, Sel.Left, Sel.Top, Sel.Right, Sel.Bottom); });
    }
    if (IsMoveKey(Key) && FMouseActions->GetDisjunctColSelect()) {
        if (!ShiftDown && !Ctrl)
            ClearColSelect();
        else if (ShiftDown)
            SyncColSelectWithSelection(true);
        else
            SetColSelect(ShownColOf(GetCol()), true);
    }
    if (Key == VK_SPACE) {
        if (FMouseActions->GetDisjunctRowSelect())
            SetRowSelect(R, !GetRowSelect(R));
        if (FMouseActions->GetDisjunctColSelect())
            SetColSelect(ShownColOf(GetCol()), !GetColSelect(ShownColOf(GetCol())));
    }
}

void TDedOzovedUrad::WMKeyDown(TMessage& Message)
{
    const TPoint From(GetCol(), GetRow());
    const int Rows = GetRowCount();
    WMKeyDownSteps(Message);
    // A key that inserted or deleted a row leaves the focus where that
    // puts it (at its place, on the row that came up there).
    if (GetRowCount() == Rows && KeepFocusInSight(From))
        NotifyKeySelectionChange();
}

void TDedOzovedUrad::WMKeyDownSteps(TMessage& Message)
{
    WORD Key = WORD(Message.WParam);
    // Space and F2 work the focus cell: out of sight (a program or a filter
    // left the focus there) they act on nothing, and a box the user does
    // not see keeps its state.
    if ((Key == VK_SPACE || Key == VK_F2) && !FocusCellInSight()) {
        if (OnKeyDown) {
            const TShiftState Shift = LiveShiftState();
            InEditHandler([&] { OnKeyDown(this, Key, Shift); });
        }
        Message.WParam = 0;
        Message.Result = 1;
        return;
    }
    // Space on a covered cell works its area: the box it shows is the
    // base's, and so are the row marked modified and the row whose
    // selection flips. The focus goes to the base first, as the moving keys
    // hand it on; that move selects nothing of itself (rows selected one by
    // one follow a focus move), so the key's own flip decides. A base on a
    // disabled row refuses the focus: the focus, and with it the flip, stay
    // on the covered cell, while the box and the row marked are the base's.
    if (const TRealCol FocusCol = RealColIndex(ShownColOf(GetCol()));
        Key == VK_SPACE && IsMergedCell(FocusCol, ShownRowOf(GetRow()))) {
        const TSelRow BaseSel = SelRowOf(BaseCell(FocusCol, ShownRowOf(GetRow())).Row);
        const bool Disjunct = FMouseActions->GetDisjunctRowSelect();
        const bool WasSelected = Disjunct && IsCellRowSelected(BaseSel);
        MoveToBaseCell();
        if (Disjunct && IsCellRowSelected(BaseSel) != WasSelected)
            SetRowSelect(BaseSel, WasSelected);
    }
    const TShiftState Shift = LiveShiftState();
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift), Alt = Shift.Contains(ssAlt);
    const int X = GetLeftCol();
    const int Col0 = GetCol(), Row0 = GetRow();
    const int RealCol = DisplayToRealCol(ShownColOf(Col0)).Value;
    const bool Editing = GetOptions().Contains(goEditing);
    const bool KeepHoriz = (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)
        && GetOptions().Contains(goRowSelect) && GetLeftCol() != GetFixedCols()
        && FNavigation->GetKeepHorizScroll();
    const bool EnterOrF2 = Key == VK_RETURN || Key == VK_F2;
    auto Swallow = [&] {
        if (OnKeyDown) {
            WORD K = Key;
            InEditHandler([&] { OnKeyDown(this, K, Shift); });
        }
        Message.WParam = 0;
        Message.Result = 1;
    };

    if (FNavigation->GetMoveScrollOnly() && KeyScrollOnly(Key)) {
        Message.Result = 1;
        return;
    }
    if (FMouseActions->GetEditOnDblClickOnly() && EnterOrF2 && !Editing) {
        bool Editable;
        {
            TMouseActions* MA = FMouseActions.get();
            const bool Was = MA->GetRangeSelectAndEdit();
            MA->SetRangeSelectAndEdit(true);
            try {
                Editable = IsEditable(StoredColOf(RealCol), ShownRowOf(Row0));
            } catch (...) {
                MA->SetRangeSelectAndEdit(Was);
                throw;
            }
            MA->SetRangeSelectAndEdit(Was);
        }
        if (Editable)
            SetOptions(GetOptions() + TGridOptions { goEditing });
    }
    if (FMouseActions->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing) && EnterOrF2
        && !IsEditable(StoredColOf(RealCol), ShownRowOf(Row0))) {
        Swallow();
        return;
    }
    if (Ctrl && Key == 'F' && FSearchFooter->GetVisible())
        FocusSearchFooterEdit();
    if (EnterOrF2) {
        if (GetOptions().Contains(goEditing) && !IsEditable(StoredColOf(RealCol), ShownRowOf(Row0))) {
            Swallow();
            return;
        }
        if (FocusCellHasFormControl()) {
            Message.Result = 1;
            return;
        }
    }
    if (Key == VK_RETURN && !IsEditable(StoredColOf(RealCol), ShownRowOf(Row0))) {
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->GetKeyPreview())
            TBaseGrid::WndProc(Message);
        else
            Swallow();
        return;
    }
    if ((Key == VK_RETURN || Key == VK_SPACE) && IsControlCell(StoredColOf(RealCol), ShownRowOf(Row0))
        && FocusCellInSight()) {
        // A covered cell shows its area's control, which stands at the
        // area's base: the key works it there, and the focus goes with it,
        // as typing into the area takes it, so the row the control stands
        // on is the one the key selects and the click names.
        MoveToBaseCell();
        KeyOnControlCell(Key, DisplayToRealCol(ShownColOf(GetCol())).Value);
    }
    if ((Key == VK_HOME || Key == VK_END) && HomeEndKey(Message, Key, Shift, Row0, X))
        return;
    // A node heading merged over the whole row opens and closes with the
    // horizontal arrows.
    if ((Key == VK_RIGHT || Key == VK_LEFT) && HasNodes() && FDataViews->IsNode(ShownRowOf(Row0))) {
        const TStoredCell Base = BaseCell(StoredColOf(RealCol), ShownRowOf(Row0));
        if (CellSpan(Base.Col, Base.Row).X + 1 == GetColCount() - GetFixedCols()) {
            const TRealRow Real = DisplayToRealRow(ShownRowOf(Row0));
            if (Key == VK_RIGHT) {
                if (OnKeyDown) {
                    WORD K = Key;
                    InEditHandler([&] { OnKeyDown(this, K, Shift); });
                }
                FDataViews->ExpandNode(Real);
            } else {
                FDataViews->ContractNode(Real);
            }
            Message.WParam = 0;
            Message.Result = 0;
            return;
        }
    }
    if ((Key == VK_LEFT || Key == VK_RIGHT) && GetOptions().Contains(goRowSelect)
        && !(HasNodes() && FDataViews->IsNode(ShownRowOf(Row0))) && GetVisibleColCount() < GetColCount()) {
        auto ScrollSideways = [&] {
            if (Key == VK_LEFT && GetLeftCol() > GetFixedCols())
                SetLeftCol(GetLeftCol() - 1);
            if (Key == VK_RIGHT && GetLeftCol() + GetVisibleColCount() < GetColCount())
                SetLeftCol(GetLeftCol() + 1);
        };
        if (FNavigation->GetLeftRightRowSelect()) {
            if (Ctrl)
                ScrollSideways();
        } else {
            ScrollSideways();
            if (OnKeyDown) {
                WORD K = Key;
                InEditHandler([&] { OnKeyDown(this, K, Shift); });
            }
            Message.WParam = 0;
            Message.Result = 0;
            return;
        }
    }
    if (Key == VK_TAB && !Ctrl && GetOptions().Contains(goTabs)) {
        NavigateFromEditor(ShiftDown);
        const TGridRect Sel = GridRectOf(ShownSelection());
        if (Sel != FMoveSelection)
            SelectionChanged(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
        Message.WParam = 0;
        return;
    }
    // A skip walk uses the key up: nothing below acts on it any more, but
    // Down still appends a row on the last normal row (the footer row
    // below it is one to skip).
    const bool WasDown = Key == VK_DOWN;
    if (KeySkip(Key, Shift))
        Message.WParam = 0;
    AppendOnArrowDownKey(WasDown ? WORD(VK_DOWN) : Key);
    if (GetSelectionRectangle() && GridRectOf(ShownSelection()) != FMoveSelection)
        InvalidateGridRect(GridRectOf(ShownSelection()));

    // The search footer below the last row: keep the last row above it.
    const bool SearchFooter = FSearchFooter->GetVisible();
    const int T = GetTopRow();
    bool SearchBlock = false;
    if (SearchFooter && GetTopRow() >= GetRowCount() - GetVisibleRowCount()) {
        const int Row = GetRow(), RowCount = GetRowCount();
        const bool AtEnd = (Key == VK_DOWN && Row >= RowCount - 1)
            || (Key == VK_RIGHT && Row == RowCount - 1 && GetCol() == GetColCount() - 1)
            || (Key == VK_LEFT && Row == RowCount - 1 && GetCol() == GetFixedCols());
        if (AtEnd) {
            Message.Result = 1;
            if (OnKeyDown) {
                WORD K = Key;
                InEditHandler([&] { OnKeyDown(this, K, Shift); });
            }
            if (Key == VK_DOWN)
                SearchFooterKeyUpdate();
            return;
        }
        if (Row >= RowCount - 1)
            SearchBlock = Key == VK_NEXT || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DOWN;
        else
            SearchBlock = Key != VK_SHIFT && Key != VK_MENU && !IsMoveKey(Key);
    }
    if (SearchBlock)
        BeginUpdate();
    if (KeepHoriz)
        BeginUpdate();
    Message.WParam = Key;
    try {
        if (Key != 0)
            TBaseGrid::WndProc(Message);
    } catch (...) {
        if (KeepHoriz)
            EndUpdate();
        if (SearchBlock)
            EndUpdate();
        throw;
    }
    if (SearchFooter) {
        if (GetTopRow() >= GetRowCount() - GetVisibleRowCount() && Key != VK_SHIFT && Key != VK_MENU
            && !IsMoveKey(Key))
            SetTopRow(T);
        if (SearchBlock)
            EndUpdate();
        if ((Key == VK_NEXT || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DOWN)
            && GetRow() == GetRowCount() - 1) {
            const int Bottom = GetClientHeight();
            for (int Guard = GetRowCount(); Guard > 0; --Guard) {
                const TRect R = CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow()));
                if (R.Bottom <= Bottom)
                    break;
                const int Before = GetTopRow();
                SetTopRow(Before + 1);
                if (GetTopRow() == Before)
                    break;
            }
        }
    }
    if (KeepHoriz) {
        SetLeftCol(X);
        EndUpdate();
    }

    // Post-processing of the key.
    const TSelRow R = SelRowOf(ShownRowOf(GetRow()));
    bool ClipboardDone = false;
    KeyClipboard(Key, Shift, ClipboardDone);
    if (!ClipboardDone) {
        if (Key == VK_INSERT && FNavigation->GetAllowInsertRow() && !Ctrl && !ShiftDown && !Alt)
            KeyInsertRow();
        KeyDisjunctSelect(Key, Shift, R);
        if (Key == VK_DELETE && !Alt) {
            // Delete empties the selection but its rows out of sight; a
            // focus cell out of sight selected alone stays as it is, and its
            // row is deleted by no key.
            const TGridRect Sel = Normalised(GridRectOf(ShownSelection()));
            const bool FocusAlone = Sel.Left == Sel.Right && Sel.Top == Sel.Bottom;
            if (FNavigation->GetAllowDeleteCells() && (FocusCellInSight() || !FocusAlone)) {
                TValueGuard KeepLocked(FKeepLocked, true);
                TValueGuard Seen(FSeenRowsOnly, true);
                ClearRect(ShownColOf(Sel.Left), ShownRowOf(Sel.Top), ShownColOf(Sel.Right), ShownRowOf(Sel.Bottom));
            }
            if (FNavigation->GetAllowDeleteRow() && GetRowCount() - GetRowsBelowData() - GetFixedRows() >= 1
                && FocusCellInSight())
                KeyDeleteRow();
        }
        if (Key == VK_TAB && Ctrl && GetOptions().Contains(goTabs) && FFixedRightCols > 0
            && Col0 + 1 == GetColCount() + NumHiddenColumns() - FFixedRightCols) {
            const int LastNormal = GetRowCount() - GetRowsBelowData() - 1;
            if (GetRow() >= LastNormal)
                SetRowEx(GetFixedRows());
            else if (GetRow() + 1 < GetRowCount())
                SetRowEx(GetRow() + 1);
            SetCol(FirstCursorCol());
        }
    }
    if (EnterOrF2) {
        SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        // Any text naming a form control, mini-HTML or not: the mini-HTML
        // cells returned early above.
        if (AnsiUpperCase(GetCellEx(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow()))).find(u"<CONTROL")
            != String::npos)
            FocusFirstFormControl(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        if (Key == VK_F2)
            F2KeyHandled();
    }
    NotifyKeySelectionChange();
}

// ---- KeyDown: around the platform grid's own navigation ----

void TDedOzovedUrad::HandleKeyDown(WORD& Key, TShiftState Shift)
{
    const TPoint From(GetCol(), GetRow());
    FUnseenTarget = TPoint(-1, -1);
    {
        TValueGuard Travel(FKeyTravel, true);
        TBaseGrid::HandleKeyDown(Key, Shift);
    }
    // The move was refused a cell out of sight: the key goes on past it in
    // its direction, or stays.
    if (FUnseenTarget.X >= 0 && GetCol() == From.X && GetRow() == From.Y)
        MoveFocusInSight(From, FUnseenTarget);
}

void TDedOzovedUrad::KeyDown(WORD& Key, TShiftState Shift)
{
    const int Col = GetCol(), Row = GetRow();
    const auto Mode = FNavigation->GetHomeEndKey();
    const bool RTL = GetBiDiMode() == bdRightToLeft;
    int CorrCol = -1, CorrRow = -1;
    if (Shift.Empty()) {
        switch (Key) {
        case VK_END:
            if (Mode == heFirstLastColumn)
                CorrCol = LastVisibleCol();
            else if (Mode == heFirstLastRow)
                CorrRow = LastVisibleRow();
            break;
        case VK_HOME:
            if (Mode == heFirstLastColumn)
                CorrCol = FirstVisibleCol();
            else if (Mode == heFirstLastRow)
                CorrRow = FirstVisibleRow();
            break;
        case VK_LEFT: CorrCol = StepToVisibleCol(ShownColOf(RTL ? Col + 1 : Col - 1)); break;
        case VK_RIGHT: CorrCol = StepToVisibleCol(ShownColOf(RTL ? Col - 1 : Col + 1)); break;
        case VK_UP:
            CorrRow = AdjacentVisibleRow(ShownRowOf(Row - 1));
            if (CorrRow == -1)
                CorrRow = Row;
            break;
        case VK_DOWN:
            CorrRow = AdjacentVisibleRow(ShownRowOf(Row + 1));
            if (CorrRow == -1)
                CorrRow = Row;
            break;
        default: break;
        }
    }
    // A corrected target ends in sight as the key's own move does.
    const TPoint From(Col, Row);
    if (CorrCol >= 0)
        CorrCol = CellInSightFor(From, TPoint(CorrCol, Row)).X;
    if (CorrRow >= 0)
        CorrRow = CellInSightFor(From, TPoint(Col, CorrRow)).Y;
    FLastKeyCell = From;
    if (Shift.Contains(ssCtrl) && Key == 'A') {
        Key = 0;
        SelectAll();
        return;
    }
    if ((Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) && FSearchFooter->GetVisible()
        && GetRow() == GetRowCount() - 1) {
        Key = 0;
        return;
    }
    // Tab reaches this step only from an editor that hands its keys on:
    // it walks the way Tab walks everywhere in the grid.
    if (Key == VK_TAB && GetOptions().Contains(goTabs) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        Key = 0;
        NavigateFromEditor(Shift.Contains(ssShift));
        return;
    }
    const WORD Pressed = Key;
    TBaseGrid::KeyDown(Key, Shift);
    if (CorrCol >= 0 && CorrCol != GetCol())
        SetCol(CorrCol);
    if (CorrRow >= 0 && CorrRow != GetRow() && CorrRow < GetRowCount() - 1 && CorrRow > 0)
        SetRowEx(CorrRow);

    const int RowCount = GetRowCount(), ColCount = GetColCount();
    if (FNavigation->GetCursorMoveRows() && Shift.Contains(ssCtrl) && (Pressed == VK_UP || Pressed == VK_DOWN)) {
        const TGridRect Sel = Normalised(GridRectOf(ShownSelection()));
        const int Top = Sel.Top, Bottom = Sel.Bottom;
        if (Pressed == VK_DOWN && Bottom < RowCount - 1) {
            if (Top == Bottom) {
                MoveRow(Top, Top + 1);
                SetRowEx(FLastKeyCell.Y + 1);
            } else {
                MoveRows(Top, Top + 1, Bottom - Top + 1);
                SetSelection(TGridRect { GetFixedCols(), Top + 1, ColCount - 1, Bottom + 1 });
            }
        } else if (Pressed == VK_UP && Top > GetFixedRows()) {
            if (Top == Bottom) {
                MoveRow(Top, Top - 1);
                SetRowEx(FLastKeyCell.Y - 1);
            } else {
                MoveRows(Top, Top - 1, Bottom - Top + 1);
                SetSelection(TGridRect { GetFixedCols(), Top - 1, ColCount - 1, Bottom - 1 });
            }
        }
    }

    const auto Advance = FNavigation->GetCursorAdvance();
    if (Advance != caDefault) {
        const bool Snake = Advance == caSnake;
        const int LastNormalRow = RowCount - GetRowsBelowData() - 1;
        const int LastNormalCol = ColCount - FFixedRightCols - 1;
        // The ends are the last lines in sight: the key's cell stands at one
        // when no line in sight lies beyond it in the key's direction, and
        // the wrap (and the snake's step) goes on to lines in sight.
        const TPoint K = FLastKeyCell;
        switch (Pressed) {
        case VK_LEFT:
            if (NextColInSight(K.X - 1, -1, GetFixedCols()) < 0) {
                SetCol(LastVisibleCol());
                if (const int r = NextRowInSight(GetRow() - 1, -1, GetFixedRows()); Snake && r >= 0)
                    SetRowEx(r);
            }
            break;
        case VK_UP:
            if (NextRowInSight(K.Y - 1, -1, GetFixedRows()) < 0) {
                SetRowEx(LastVisibleRow());
                if (const int c = NextColInSight(GetCol() - 1, -1, GetFixedCols()); Snake && c >= 0)
                    SetCol(c);
            }
            break;
        case VK_RIGHT:
            if (NextColInSight(K.X + 1, 1, ColCount - 1) < 0) {
                SetCol(FirstVisibleCol());
                if (const int r = NextRowInSight(GetRow() + 1, 1, LastNormalRow); Snake && r >= 0)
                    SetRowEx(r);
            }
            break;
        case VK_DOWN:
            if (NextRowInSight(K.Y + 1, 1, RowCount - 1) < 0) {
                SetRowEx(FirstVisibleRow());
                if (const int c = NextColInSight(GetCol() + 1, 1, LastNormalCol); Snake && c >= 0)
                    SetCol(c);
            }
            break;
        default: break;
        }
    }

    // The platform refused a disabled row: go on to the next enabled one.
    if (FUseEnabledRows && FNavigation->GetSkipDisabledRows() && GetRow() == FLastKeyCell.Y
        && (Pressed == VK_UP || Pressed == VK_DOWN)) {
        // A row out of sight is passed as a disabled one is.
        auto Enabled = [&](int r) { return RowInSight(r) && GetRowEnabled(DisplayToRealRow(ShownRowOf(r))); };
        int r = GetRow();
        if (Pressed == VK_UP) {
            r = r - 1;
            while (r > GetFixedRows() && !Enabled(r))
                --r;
        } else {
            r = r + 1;
            while (r < RowCount - 1 && !Enabled(r))
                ++r;
        }
        if (r >= GetFixedRows() && r < RowCount && r != GetRow() && Enabled(r))
            SetRowEx(r);
    }

    KeepFocusInSight(From);

    TStringGrid* Other = FSyncGrid->GetGrid();
    if (Other && Other != this) {
        if (FSyncGrid->GetSelectionColumn() && GetCol() < Other->GetColCount() && Other->GetCol() != GetCol())
            QuietPartner(Other, [&] { Other->SetCol(GetCol()); });
        if (FSyncGrid->GetSelectionRow() && GetRow() < Other->GetRowCount() && Other->GetRow() != GetRow())
            QuietPartner(Other, [&] { Other->SetRow(GetRow()); });
    }
}

// ---- typing ----

// Typing opens the editor over the focus cell: a cell out of view is
// scrolled to the middle of the view first. The line just past the last
// whole one counts as out of view where nothing of it shows; a line
// without size shows nowhere, and stays where it is.
void TDedOzovedUrad::ScrollFocusCellInView()
{
    const int Col = GetCol(), Row = GetRow();
    const bool Beyond = Col > GetLeftCol() + GetVisibleColCount() || Col < GetLeftCol()
        || Row > GetTopRow() + GetVisibleRowCount() || Row < GetTopRow();
    const TRect R = CellRect(ShownColOf(Col), ShownRowOf(Row));
    const bool Unseen = (R.Right <= R.Left || R.Bottom <= R.Top) && GetColWidths(Col) > 0 && GetRowHeights(Row) > 0;
    if (Beyond || Unseen)
        ScrollInView(ShownColOf(Col), ShownRowOf(Row), spMiddle);
}

void TDedOzovedUrad::WMChar(TMessage& Message)
{
    const TPoint From(GetCol(), GetRow());
    WMCharSteps(Message);
    KeepFocusInSight(From);
}

void TDedOzovedUrad::WMCharSteps(TMessage& Message)
{
    char16_t Key = char16_t(Message.WParam);
    const int RealCol = DisplayToRealCol(ShownColOf(GetCol())).Value;
    const int Row = GetRow();
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    if (FocusCellHasFormControl()) {
        Message.Result = 1;
        return;
    }
    bool CanEdit = true;
    CanEditCell(StoredColOf(RealCol), ShownRowOf(Row), CanEdit);
    // A focus cell out of sight takes no typing: its editor would open
    // nowhere the user sees and keep what is typed. Enter that advances
    // still moves on from it.
    if (!FocusCellInSight() && !(Key == 13 && FNavigation->GetAdvanceOnEnter()))
        CanEdit = false;
    // Editing was left off on a read-only cell, and a program's move (which
    // asks no cell-change query) brought the focus to an editable one: it
    // comes back on before the key, as a user's move would bring it.
    if (CanEdit && FEditDisable && !GetOptions().Contains(goEditing)) {
        String Unused;
        CellChangeEditability(GetCol(), Row, RealCol, Unused);
    }
    if (FMouseActions->GetEditOnDblClickOnly() && CanEdit)
        SetOptions(GetOptions() + TGridOptions { goEditing });
    if (!CanEdit) {
        if (OnKeyPress)
            InEditHandler([&] { OnKeyPress(this, Key); });
        Message.WParam = Key;
        Message.Result = 1;
        return;
    }
    if (FNavigation->GetAllowClipboardShortCuts() && Ctrl && (Key == 3 || Key == 22 || Key == 24)) {
        Message.WParam = 0;
        return;
    }
    if (Ctrl && Key == 1) {
        Message.WParam = 0;
        Message.Result = 1;
        return;
    }
    if (FMouseActions->GetRangeSelectAndEdit() && !IsControlCell(StoredColOf(RealCol), ShownRowOf(Row))
        && IsEditable(StoredColOf(RealCol), ShownRowOf(Row)) && Key != 9 && Key != 27 && !Ctrl) {
        const char16_t Typed = Key;
        if (OnKeyPress)
            InEditHandler([&] { OnKeyPress(this, Key); });
        // The character that starts the edit is the one typed.
        Key = Typed;
        FStartEditChar = Key;
        SetOptions(GetOptions() + TGridOptions { goEditing });
        ScrollFocusCellInView();
        if (Key != 13) {
            const TRect R = CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow()));
            MouseDown(mbLeft, TShiftState(), R.Left + 2, R.Top + 2);
        }
        // The press may have opened the editor already: then the character
        // goes straight to it.
        if (GetEditorMode())
            ShowEditorChar(Key);
        else {
            Message.WParam = Key;
            TBaseGrid::WndProc(Message);
        }
        // A character that opened no editor (a cell that opens none) is
        // no start of an editor opened later; an open editor's edit keeps
        // it until it ends.
        if (!EditMode)
            FStartEditChar = 0;
        return;
    }
    if (GetExcelStyleDecimalSeparator() && Key == u'.' && (Message.LParam & 0x400000))
        Key = LocaleDecimalSeparator();
    bool ToPlatform = false;
    if (IsControlCell(StoredColOf(RealCol), ShownRowOf(Row)) && Key == 13 && FNavigation->GetAdvanceOnEnter()) {
        Message.WParam = Key;
        TBaseGrid::WndProc(Message);
        ToPlatform = true;
    }
    if (GetOptions().Contains(goEditing) && Key != 9 && (Key == 8 || (Key >= 32 && Key <= 255))) {
        if (OnKeyPress)
            InEditHandler([&] { OnKeyPress(this, Key); });
        Message.WParam = Key;
        FStartEditChar = Key;
        if (!IsControlCell(StoredColOf(RealCol), ShownRowOf(Row)) && Key != 0) {
            // The editor opens over its cell: one scrolled out of view
            // comes back first, or the editor would open hidden and the
            // character go nowhere. An open edit's cell is the edit's
            // business (it follows its cell).
            if (!GetEditorMode())
                ScrollFocusCellInView();
            ShowEditorChar(Key);
        }
        if (!EditMode)
            FStartEditChar = 0;
        return;
    }
    if (!ToPlatform && Focused()) {
        Message.WParam = Key;
        TBaseGrid::WndProc(Message);
    }
}

// ---- key release ----

void TDedOzovedUrad::WMKeyUp(TMessage& Message)
{
    const WORD Key = WORD(Message.WParam);
    TBaseGrid::WndProc(Message);
    if (FMouseActions->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing)
        && (Key == VK_RETURN || Key == VK_F2) && FocusCellInSight()
        && IsEditable(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow()))) {
        SetOptions(GetOptions() + TGridOptions { goEditing });
        ShowInplaceEdit();
    }
}

void TDedOzovedUrad::KeyUpDisjunctCells(WORD Key, TShiftState Shift, const TGridRect& S)
{
    if (!FMouseActions->GetDisjunctCellSelect() || GetOptions().Contains(goEditing))
        return;
    if (Shift.Contains(ssShift)) {
        // The cells of the selection join the list, the focus cell leaves
        // it; the list keeps stored columns.
        const TGridRect N = Normalised(GridRectOf(ShownSelection()));
        const TGridCoord Focus { GetCol(), GetRow() };
        auto Stored = [&](int c) { return DisplayToRealCol(ShownColOf(c)); };
        auto AddBut = [&](int c, int r) {
            if (c != Focus.X || r != Focus.Y)
                FSelectedCells.Add(Stored(c), ShownRowOf(r));
        };
        const TCellKeySync& Last = FCellKeySync;
        if (S == N && Last.Valid && Last.Version == FSelectedCells.Version()) {
            // Nothing changed the list since the last Shift release put that
            // selection in: only the cells that change are visited.
            ForEachCellOutside(N, Last.Rect, AddBut);
            if (Last.Focus.X >= N.Left && Last.Focus.X <= N.Right && Last.Focus.Y >= N.Top
                && Last.Focus.Y <= N.Bottom)
                AddBut(Last.Focus.X, Last.Focus.Y);
            FSelectedCells.Remove(Stored(Focus.X), ShownRowOf(Focus.Y));
        } else {
            for (int c = S.Left; c <= S.Right; ++c)
                for (int r = S.Top; r <= S.Bottom; ++r)
                    FSelectedCells.Remove(Stored(c), ShownRowOf(r));
            for (int c = N.Left; c <= N.Right; ++c)
                for (int r = N.Top; r <= N.Bottom; ++r)
                    AddBut(c, r);
        }
        FCellKeySync = TCellKeySync { N, Focus, FSelectedCells.Version(), true };
    }
    if (Key != VK_SPACE || !FocusCellInSight())
        return;
    const TStoredCell Real = FocusBaseCell();
    const TPoint B(DisplColIndex(Real.Col).Value, Real.Row.Value);
    if (!IsFixed(ShownColOf(B.X), ShownRowOf(B.Y))) {
        bool CanSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, B.X, B.Y, CanSelect);
        if (!CanSelect)
            return;
        const TRealCol BReal = Real.Col;
        if (Shift.Contains(ssCtrl)) {
            if (!FSelectedCells.Remove(BReal, ShownRowOf(B.Y)))
                FSelectedCells.Add(BReal, ShownRowOf(B.Y));
        } else {
            RepaintSelectedCells();
            FSelectedCells.Clear();
            FSelectedCells.Add(BReal, ShownRowOf(B.Y));
        }
        const TGridRect N = Normalised(GridRectOf(ShownSelection()));
        if (N.Left != N.Right || N.Top != N.Bottom) {
            for (int c = N.Left; c <= N.Right; ++c)
                for (int r = N.Top; r <= N.Bottom; ++r)
                    if (c != B.X || r != B.Y)
                        FSelectedCells.Add(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r));
            RepaintSelectedCells();
        }
    }
    RepaintCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
}

void TDedOzovedUrad::KeyUp(WORD& Key, TShiftState Shift)
{
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || IsArrowKey(Key) || Key == VK_INSERT
        || Key == VK_DELETE)
        FSearchInc.clear();
    const TGridRect S = Normalised(GridRectOf(ShownSelection()));
    const WORD Pressed = Key;
    TBaseGrid::KeyUp(Key, Shift);
    const int RealCol = DisplayToRealCol(ShownColOf(GetCol())).Value;
    const bool TabKey = Pressed == VK_TAB && GetOptions().Contains(goTabs);
    if (FNavigation->GetAlwaysEdit() && (IsArrowKey(Pressed) || TabKey)) {
        bool CanEdit = true;
        CanEditCell(StoredColOf(RealCol), ShownRowOf(GetRow()), CanEdit);
        if (CanEdit && !IsControlCell(StoredColOf(RealCol), ShownRowOf(GetRow())))
            ShowInplaceEdit();
    }
    if (Pressed == VK_TAB || IsArrowKey(Pressed)) {
        const TGridRect Sel = GridRectOf(ShownSelection());
        if (Sel != FMoveSelection)
            SelectionChanged(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
    }
    KeyUpDisjunctCells(Pressed, Shift, S);
}

void TDedOzovedUrad::AppendOnArrowDownKey(WORD Key)
{
    if (Key == VK_DOWN && IsOnLastNormalRow() && FNavigation->GetAppendOnArrowDown())
        AppendRowOnArrowDown();
}

// ---- a click made by the keyboard ----

void TDedOzovedUrad::ClickCell(int ACol, int ARow, bool WithMouseUp)
{
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const int X = R.Left + 2, Y = R.Top + 2;
    TMouseEvent Down = std::move(OnMouseDown);
    TMouseEvent Up = std::move(OnMouseUp);
    OnMouseDown = nullptr;
    OnMouseUp = nullptr;
    auto Restore = [&] {
        OnMouseDown = std::move(Down);
        OnMouseUp = std::move(Up);
        FForceSel = false;
    };
    FForceSel = true;
    try {
        MouseDown(mbLeft, TShiftState(), X, Y);
        if (WithMouseUp)
            MouseUp(mbLeft, TShiftState(), X, Y);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}
