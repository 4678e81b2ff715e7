// The right button and the left double click: the right press selects
// like a left one when asked to, keeps a flagged row set for a context
// menu and may open a link cell's text for editing; the double click sizes
// a column from its header border, toggles nodes, starts editing and opens
// header editors.

#include <algorithm>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Menus.h"

namespace {

bool PointIn(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

bool HoldsURL(const String& Text) { return Text.find(u"://") != String::npos || Text.find(u"mailto:") != String::npos; }

} // namespace

template <typename F> void TDedOzovedUrad::KeepingLeftCol(F Action)
{
    if (!FNavigation->GetKeepHorizScroll()) {
        Action();
        return;
    }
    const int Left = GetLeftCol();
    BeginUpdate();
    try {
        Action();
    } catch (...) {
        SetLeftCol(Left);
        EndUpdate();
        throw;
    }
    SetLeftCol(Left);
    EndUpdate();
}

void TDedOzovedUrad::SimulateLeftClick(int X, int Y)
{
    MouseDown(mbLeft, TShiftState {}, X, Y);
    MouseUp(mbLeft, TShiftState {}, X, Y);
}

// The selecting part of a right press on a normal cell (display column).
void TDedOzovedUrad::RightPressSelects(int ACol, int ARow, int X, int Y, TShiftState Shift, bool WasSelected)
{
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    if (!IsControlCell(StoredColOf(RealCol), ShownRowOf(ARow))) {
        if (OnRightClickCell)
            FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
        else
            KeepingLeftCol([&] { SimulateLeftClick(X, Y); });
    }
    if (WasSelected && !GetOptions().Contains(goRowSelect)) {
        // The answer is not used: the focus stays where it is.
        bool CanSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, ACol, ARow, CanSelect);
    } else {
        const TStoredCell Base = BaseCell(StoredColOf(RealCol), ShownRowOf(ARow));
        const int BaseCol = DisplColIndex(Base.Col).Value;
        if (BaseCol >= 0 && BaseCol < GetColCount() && Base.Row.Value >= 0 && Base.Row.Value < GetRowCount())
            KeepingLeftCol([&] { MoveColRow(BaseCol, Base.Row.Value, true, true); });
    }
    if (!FMouseActions->GetDisjunctRowSelect())
        return;
    const TSelRow Flag = SelRowOf(ShownRowOf(ARow));
    if (Shift.Contains(ssCtrl) || FMouseActions->GetDisjunctRowSelectNoCtrl()) {
        SetRowSelect(Flag, !GetRowSelect(Flag));
        return;
    }
    // A right click on one of several flagged rows keeps them for the
    // context menu.
    if (GetRowSelectCount() < 2 || !GetPopupMenu() || !WasSelected) {
        ResetRowSelectList();
        SetRowSelect(Flag, true);
    }
}

void TDedOzovedUrad::WMRButtonDown(TMessage& Message)
{
    // Taken before the platform's press: a simulated click below moves the
    // selection.
    const TPoint P = PointOf(Message.LParam);
    const int X = P.X, Y = P.Y;
    TBaseGrid::WndProc(Message);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const TShiftState Shift = PressShiftState();
    const bool OnCell = ACol >= 0 && ARow >= 0;
    TMouseActions* MA = FMouseActions.get();

    if (MA->GetSelectOnRightClick() && MA->GetRowSelect() && ACol >= 0 && ACol < GetFixedCols() && ARow >= 0) {
        FireMouseDown(mbLeft, Shift, X, Y);
        SetRowEx(ARow);
        DoClickCell(ARow, GetFixedCols());
        return;
    }
    if (MA->GetSelectOnRightClick() && OnCell && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))) {
        const bool WasSelected = IsSelected(ShownColOf(ACol), ShownRowOf(ARow));
        if (WasSelected && MA->GetSelectOnRightClickNewSelectionOnly())
            return;
        if (MA->GetHotmailRowSelect() && Shift.Contains(ssShift)) {
            const int From = std::min(GetRow(), ARow), To = std::max(GetRow(), ARow);
            for (int r = From; r <= To; ++r)
                SetRowSelect(SelRowOf(ShownRowOf(r)), true);
            DoClickCell(ARow, GetFixedCols());
            if (OnCheckBoxChange)
                InEditHandler([&] { OnCheckBoxChange(this, GetFixedCols(), ARow, true); });
            return;
        }
        if (!MA->GetDisjunctCellSelect() || !WasSelected)
            RightPressSelects(ACol, ARow, X, Y, Shift, WasSelected);
    }
    if (OnRightClickCell)
        InEditHandler([&] { OnRightClickCell(this, ARow, ACol); });
    // A right click opens a link cell's text for editing; a left click
    // follows the link.
    if (OnCell && GetURLShow() && GetURLEdit()) {
        const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
        if (HoldsURL(GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow)))) {
            SetCol(ACol);
            SetRowEx(ARow);
            ShowEditor();
        }
    }
}

void TDedOzovedUrad::WMRButtonUp(TMessage& Message)
{
    if (GetEnhRowColMove() && (GetGridState() == gsRowMoving || GetGridState() == gsColMoving)) {
        Message.Result = 0;
        return;
    }
    TBaseGrid::WndProc(Message);
}

void TDedOzovedUrad::DblClickSizeColumn(int ACol)
{
    if (!DoColumnSize(ACol))
        return;
    AutoSizeCol(ShownColOf(ACol), 0);
    if (OnEndColumnSize)
        InEditHandler([&] { OnEndColumnSize(this, ACol); });
}

bool TDedOzovedUrad::DblClickSizesColumn(TMessage& Message, int ACol, int ARow, int X)
{
    if (ARow < 0 || ARow >= GetFixedRows() || !GetOptions().Contains(goColSizing)
        || !FMouseActions->GetAutoSizeColOnDblClick())
        return false;
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    if (std::abs(X - R.Left) <= 3) {
        // The release that follows must not sort.
        FDblClk = true;
        int Sized = ACol - 1;
        // A hidden zero-width column left of the border is skipped.
        if (Sized >= 0 && Sized < FSuppressColSizes->GetCount() && (*FSuppressColSizes)[Sized] > 0
            && GetColWidths(Sized) == 0)
            Sized = ACol - 2;
        if (Sized >= GetFixedCols()) {
            DblClickSizeColumn(Sized);
            FForceSel = false;
            TBaseGrid::WndProc(Message);
            return true;
        }
    }
    if (std::abs(X - R.Right) <= 3 && ACol >= GetFixedCols()) {
        FDblClk = true;
        DblClickSizeColumn(ACol);
        FForceSel = false;
        TBaseGrid::WndProc(Message);
        return true;
    }
    return false;
}

void TDedOzovedUrad::WMLButtonDblClk(TMessage& Message)
{
    const TPoint P = PointOf(Message.LParam);
    const int X = P.X, Y = P.Y;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // The forced selection lasts for this handler only, whichever way it
    // ends.
    struct TForceSelEnd {
        bool& Flag;
        ~TForceSelEnd() { Flag = false; }
    } ForceSelEnd { FForceSel };
    if (ACol >= 0 && ARow >= 0 && FMouseActions->GetRangeSelectAndEdit()
        && !IsControlCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow)))
        FForceSel = true;

    // Beyond the last column the click counts as one on its header.
    if (ACol == -1) {
        if (GetFixedRowAlways()) {
            TBaseGrid::WndProc(Message);
            return;
        }
        ACol = GetColCount() - 1;
        ARow = 0;
    }
    if (ACol < 0)
        return;
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    if (ACol >= GetFixedCols() && ARow >= 0 && FMouseActions->GetToggleNodeOnDblClick() && IsNode(ShownRowOf(ARow))) {
        FDataViews->ToggleNode(RealRowIndex(ShownRowOf(ARow)));
        return;
    }
    if (DblClickSizesColumn(Message, ACol, ARow, X))
        return;
    if (ARow >= 0
        && ((HasButton(StoredColOf(RealCol), ShownRowOf(ARow))
                && PointIn(CellButtonRect(ShownColOf(ACol), ShownRowOf(ARow)), X, Y))
            || (HasExpand(StoredColOf(RealCol), ShownRowOf(ARow))
                && PointIn(ExpandButtonRect(ShownColOf(ACol), ShownRowOf(ARow)), X, Y))))
        return;

    TBaseGrid::WndProc(Message);
    if (OnDblClickCell)
        InEditHandler([&] { OnDblClickCell(this, ARow, ACol); });
    if (ARow < 0)
        return;
    if (IsControlCell(StoredColOf(RealCol), ShownRowOf(ARow)) && !HasButton(StoredColOf(RealCol), ShownRowOf(ARow)))
        return;

    if (FMouseActions->GetEditOnDblClickOnly()) {
        const bool OldRange = FMouseActions->GetRangeSelectAndEdit();
        FMouseActions->SetRangeSelectAndEdit(true);
        try {
            if (IsEditable(StoredColOf(RealCol), ShownRowOf(ARow))) {
                SetOptions(GetOptions() + TGridOptions { goEditing });
                FOldCol = ACol;
                FOldRow = ARow;
                ShowInplaceEdit();
            }
        } catch (...) {
            FMouseActions->SetRangeSelectAndEdit(OldRange);
            throw;
        }
        FMouseActions->SetRangeSelectAndEdit(OldRange);
    } else if (FMouseActions->GetRangeSelectAndEdit() && IsEditable(StoredColOf(RealCol), ShownRowOf(ARow))) {
        // The press opens the editor in the base cell.
        SetOptions(GetOptions() + TGridOptions { goEditing });
        const TStoredCell Base = BaseCell(StoredColOf(RealCol), ShownRowOf(ARow));
        const TRect R = CellRect(DisplColIndex(Base.Col), Base.Row);
        MouseDown(mbLeft, TShiftState {}, R.Left + 4, R.Top + 4);
    }
    FForceSel = false;

    if ((ARow < GetFixedRows() && FMouseActions->GetFixedRowsEdit() == fceDblClick)
        || (ACol < GetFixedCols() && FMouseActions->GetFixedColsEdit() == fceDblClick))
        EditFixedCell(ShownColOf(ACol), ShownRowOf(ARow), false);
}
