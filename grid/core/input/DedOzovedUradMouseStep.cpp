// The grid's mouse-down step: what it adds around the platform grid's own
// step for every press the platform handles (left, right and double
// clicks): the range-select edit start, the fixed-cell drop-down button,
// the pressed header look, the repair of a current cell outside the grid,
// the filter edit row, fixed-cell editing by a click and the synchronised
// grid.

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Menus.h"

// Starts from Allow = true and lets the handler clear it, so with no handler assigned the button
// may always show.
bool TDedOzovedUrad::CanShowFixedDropDown(int ACol)
{
    bool Allow = true;
    if (OnCanShowFixedDropDown)
        InEditHandler([&] { OnCanShowFixedDropDown(this, ACol, Allow); });
    return Allow;
}

// The drop-down menu button at the right edge of a hover fixed cell; the
// last 2 pixels stay with column sizing when it is on.
bool TDedOzovedUrad::StepFixedDropDown(int ACol, int ARow, int X)
{
    // The button covers the 16 unscaled pixels at the cell's right edge; with goColSizing the last
    // 2 pixels are excluded. For example, with R.Right = 200, X must be 185..197 with column
    // sizing on and 185..199 with it off.
    if (!FControlLook->GetFixedDropDownButton() || !IsHoverFixedCell(ShownColOf(ACol), ShownRowOf(ARow)))
        return false;
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const int Right = GetOptions().Contains(goColSizing) ? R.Right - 2 : R.Right;
    if (!(X > R.Right - 16 && X < Right))
        return false;
    // The button is marked down as soon as the press lands in its zone, even when the veto below
    // ends the step with false; MouseUp clears FDropDownDown.
    FDropDownDown = true;
    bool Keep = false;
    if (!CanShowFixedDropDown(ACol) || (!FFixedDropDownMenu && !OnFixedDropDownClick))
        return false;
    // While the menu is open, FNoMouseLeave stays true; afterwards it takes the Keep value the
    // handler left (false by default).
    FNoMouseLeave = true;
    TPopupMenu* Menu = FFixedDropDownMenu;
    // The menu's Tag carries the column before the handler runs and before the popup.
    if (Menu)
        Menu->SetTag(ACol);
    if (OnFixedDropDownClick)
        InEditHandler([&] { OnFixedDropDownClick(this, ACol, ARow, Menu, Keep); });
    // The hover cell is pinned to this column and row while the menu shows, then reset and
    // repainted once Popup returns; on an exception the same reset happens before the rethrow.
    if (Menu) {
        FMouseDownMove = false;
        FHoverFixedX = ACol;
        FHoverFixedY = ARow;
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
        const TPoint Screen = ClientToScreen(TPoint(R.Right - 16, R.Bottom));
        try {
            Menu->Popup(Screen.X, Screen.Y);
        } catch (...) {
            FHoverFixedX = FHoverFixedY = -1;
            FNoMouseLeave = Keep;
            throw;
        }
        FHoverFixedX = -1;
        FHoverFixedY = -1;
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
    FNoMouseLeave = Keep;
    // True even when only the handler ran and no menu exists, so MouseDown ends at this step.
    return true;
}

// Fixed cells: the filter edit row and the fixed-cell editor opened by a
// click. True when the step ends here.
bool TDedOzovedUrad::StepFixedCellEdit(TMouseButton Button, int ACol, int ARow, int X, int Y)
{
    // Only cells in a fixed column, or in a row above FFixedRowsMin, are handled here; any other
    // cell gives false.
    if (ACol < 0 || ARow < 0 || !(ACol < GetFixedCols() || ARow < FFixedRowsMin))
        return false;
    // In a filter-edit cell the type button is a square of s = 16 scaled pixels (scale 1.5 gives
    // 24) at the top-left, or the top-right with right-to-left alignment. A press there records
    // FFltrPopPressCol, which the release compares before it opens the type menu. Elsewhere, the
    // edit area is the cell inset by 4 pixels and shifted past the button by 18 scaled pixels. The
    // step ends here in every case.
    if (HasCellFilterEdit(ShownColOf(ACol), ShownRowOf(ARow))) {
        TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
        const int s = int(RoundHalfEven(16 * GetDPIScale()));
        const bool Rtl = UseRightToLeftAlignment();
        const bool OnButton = (Rtl ? X > R.Right - s : (X > R.Left && X < R.Left + s)) && Y < R.Top + s;
        if (OnButton)
            FFltrPopPressCol = ACol;
        else {
            R = TRect(R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4);
            const int Shift = int(RoundHalfEven(18 * GetDPIScale()));
            if (Rtl)
                R.Right -= Shift;
            else
                R.Left += Shift;
            if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
                EditFixedCell(ShownColOf(ACol), ShownRowOf(ARow), true);
        }
        return true;
    }
    // Left-click mode needs the left button; right-click mode needs the right button and the
    // InRange flag.
    auto ByClick = [&](TGridFixedCellEdit Mode, bool InRange) {
        return (Mode == fceLeftClick && Button == mbLeft) || (Mode == fceRightClick && Button == mbRight && InRange);
    };
    // With sizing on, a press within 4 pixels of any edge opens no editor, but the step still ends
    // with true.
    auto Inside = [&](bool Sizing) {
        if (!Sizing)
            return true;
        const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
        return X > R.Left + 4 && X < R.Right - 4 && Y > R.Top + 4 && Y < R.Bottom - 4;
    };
    // Fixed rows are tried before fixed columns, so a corner cell follows the row rule first.
    if (ARow < FFixedRowsMin && ByClick(FMouseActions->GetFixedRowsEdit(), ARow < FFixedRowsMin)) {
        if (Inside(GetOptions().Contains(goColSizing)))
            EditFixedCell(ShownColOf(ACol), ShownRowOf(ARow), false);
        return true;
    }
    if (ACol < GetFixedCols() && ByClick(FMouseActions->GetFixedColsEdit(), ACol < GetFixedCols())) {
        if (Inside(GetOptions().Contains(goRowSizing)))
            EditFixedCell(ShownColOf(ACol), ShownRowOf(ARow), false);
        return true;
    }
    return false;
}

void TDedOzovedUrad::StepSyncGrid()
{
    // Without a partner grid nothing is synchronised. The column follows only while FUpdateCount
    // is zero, and each index is copied only if the partner has that many columns or rows.
    TStringGrid* Other = FSyncGrid->GetGrid();
    if (!Other)
        return;
    QuietPartner(Other, [&] {
        if (FSyncGrid->GetSelectionColumn() && FUpdateCount == 0 && GetCol() < Other->GetColCount())
            Other->SetCol(GetCol());
        if (FSyncGrid->GetSelectionRow() && GetRow() < Other->GetRowCount())
            Other->SetRow(GetRow());
    });
}

void TDedOzovedUrad::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // 1.
    FFltrPopPressCol = -1;
    // FMouseDownPt keeps the pressed cell, not pixels; the release compares it in
    // ReleaseDisjunctRows. It stays at -1, -1 when the point maps to no cell.
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    FMouseDownPt = TPoint(ACol, ARow);
    const bool OnCell = ACol >= 0 && ARow >= 0;

    // 2. Range select and edit.
    if (FMouseActions->GetRangeSelectAndEdit() && Button == mbLeft && !FMouseActions->GetEditOnDblClickOnly()) {
        const bool Editing = GetOptions().Contains(goEditing);
        if (OnCell && ACol == GetCol() && ARow == GetRow() && !Editing) {
            if (IsEditable(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow))) {
                SetOptions(GetOptions() + TGridOptions { goEditing });
                TBaseGrid::MouseDown(Button, Shift, X, Y);
                ShowInplaceEdit();
                return;
            }
        } else if (Editing && Shift.Contains(ssShift) && (ACol != GetCol() || ARow != GetRow())) {
            SetOptions(GetOptions() - TGridOptions { goEditing });
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
    }

    // 3.
    if (OnCell && StepFixedDropDown(ACol, ARow, X))
        return;

    // 4. The pressed look of a gradient header.
    if (OnCell && ARow == GetFixedRows() - 1 && IsHoverFixedCell(ShownColOf(ACol), ShownRowOf(ARow))
        && FControlLook->GetFixedGradientDownTo() != clNone)
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));

    // 5. A current cell left outside the grid (columns or rows removed).
    if (OnCell && (GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        && (Button == mbLeft || FMouseActions->GetSelectOnRightClick()) && OnCellChanging) {
        bool Allow = true;
        CellChanging(ShownColOf(ACol), ShownRowOf(ARow), Allow);
        if (Allow)
            FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
    }

    // 6.
    FEditStart = true;
    try {
        TBaseGrid::MouseDown(Button, Shift, X, Y);
    } catch (...) {
        FEditStart = false;
        throw;
    }
    FEditStart = false;

    // 7.
    if (Shift.Contains(ssShift) && GetSelectionRectangle()) {
        const TGridRect S = GridRectOf(ShownSelection());
        RepaintRect(TRect(S.Left, S.Top, S.Right, S.Bottom));
    }

    // 8.
    if (StepFixedCellEdit(Button, ACol, ARow, X, Y))
        return;

    // 9.
    StepSyncGrid();
}
