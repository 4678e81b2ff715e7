// The cell change query: every move of the focus cell asks whether the
// proposed cell may become the focus cell. The answer validates a running
// editor-control edit, fires the changing events, makes goEditing follow
// the editability of the cell, sends a covered cell of a merge to its base
// cell, keeps the floating footer's row free and repaints what depends on
// the focus cell.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/win/Window.h"


void TDedOzovedUrad::CellChanging(int NewCol, int NewRow, bool& Allow)
{
    if (FBlockCellChanging)
        return;
    if (NewCol != GetCol() && OnColChanging)
        InEditHandler([&] { OnColChanging(this, GetCol(), NewCol, Allow); });
    if (NewRow != GetRow() && OnRowChanging) {
        InEditHandler([&] { OnRowChanging(this, GetRow(), NewRow, Allow); });
        if (!Allow)
            FOldRowSel = GetRow();
    }
    if ((NewCol != GetCol() || NewRow != GetRow()) && OnCellChanging && !FDisableChange)
        InEditHandler([&] { OnCellChanging(this, GetRow(), GetCol(), NewRow, NewCol, Allow); });
}

// The floating footer's part of the query; True with Answer when the
// footer decides.
bool TDedOzovedUrad::CellChangeFooter(int ACol, int ARow, bool& Answer)
{
    if (!FFloatingFooter->GetVisible() || !HandleAllocated())
        return false;
    const int Visible = GetVisibleRowCount();
    const TRect Cell = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const bool UnderFooter
        = !Cell.IsEmpty() && Cell.Bottom > GetClientHeight() - FFloatingFooter->GetHeight() + 2;
    if (FFloatingFooter->GetFooterStyle() != fsFixedLastRow) {
        if (FFooterPanel)
            FFooterPanel->Invalidate();
        if (UnderFooter && ARow < GetRowCount())
            SetTopRow(GetTopRow() + 1);
        return false;
    }
    if (ARow >= GetTopRow() + Visible)
        SetTopRow(ARow + GetFixedRows() - Visible);
    if (UnderFooter && ARow < GetRowCount() - 1)
        SetTopRow(GetTopRow() + 1);
    // The last row carries the footer.
    if (GetRowCount() == ARow + 1) {
        Answer = false;
        return true;
    }
    return false;
}

// goEditing follows the editability of the proposed cell; N is reread
// when a running edit was closed.
void TDedOzovedUrad::CellChangeEditability(int /*ACol*/, int ARow, int RCol, String& N)
{
    TGridOptions Options = GetOptions();
    const bool Editing = Options.Contains(goEditing);
    if (IsControlCell(StoredColOf(RCol), ShownRowOf(ARow))) {
        // A running edit ends before the focus goes to the control, into
        // the cell it was opened on.
        if (GetEditorMode()) {
            HideInplaceEdit();
            N = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
        }
        bool CanEdit = true;
        CanEditCell(StoredColOf(RCol), ShownRowOf(ARow), CanEdit);
        if (!FEditDisable)
            FEditDisable = !CanEdit && (Editing || FMouseActions->GetRangeSelectAndEdit());
        if (!Editing && !Options.Contains(goRowSelect) && CanEdit) {
            FEditChange = true;
            SetOptions(Options + TGridOptions { goEditing });
        }
        return;
    }
    bool CanEdit = Editing || FEditDisable;
    CanEditCell(StoredColOf(RCol), ShownRowOf(ARow), CanEdit);
    if (CanEdit && FMouseActions->GetDirectEdit()) {
        TEditorType Kind = GetDefaultEditor();
        if (IsEditorNone(StoredColOf(RCol), ShownRowOf(ARow), Kind))
            CanEdit = false;
    }
    if (FMouseActions->GetEditOnDblClickOnly())
        CanEdit = false;
    if (CanEdit) {
        FEditDisable = false;
        if (!Editing) {
            FEditChange = true;
            if (!FEditing)
                SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
            if (Options.Contains(goRowSelect) && FMouseActions->GetRangeSelectAndEdit())
                Options = Options - TGridOptions { goRowSelect };
            SetOptions(Options + TGridOptions { goEditing });
        }
        if (GetEditorMode()) {
            HideInplaceEdit();
            N = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
        }
        return;
    }
    if (GetEditorMode()) {
        HideInplaceEdit();
        N = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
    }
    if (Editing) {
        SetEditorMode(false);
        FEditDisable = true;
        FEditChange = true;
        SetOptions(GetOptions() - TGridOptions { goEditing });
        SetEditorMode(false);
    }
}

bool TDedOzovedUrad::SelectCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return false;
    // A key's own move goes to no cell out of sight: the key goes on from
    // the cell noted here, and nothing is asked of the program about it.
    if (FKeyTravel && !CellInSight(ACol, ARow)) {
        FUnseenTarget = TPoint(ACol, ARow);
        return false;
    }
    // The query ends an edit itself, as its rules say.
    TEditStep Step(*this);
    // The base grid's own step, not this override again.
    auto BaseSelectCell = [this](int Col, int Row) {
        bool Allowed = false;
        GRID_CALLS_PUBLIC_INT(Allowed = TBaseGrid::SelectCell(Col, Row));
        return Allowed;
    };
    const bool Indicator = FRowIndicator && !FRowIndicator->Empty() && GetFixedCols() > 0;
    if (FForceSel) {
        if (Indicator) {
            RepaintCell(ShownColOf(0), ShownRowOf(GetRow()));
            RepaintCell(ShownColOf(0), ShownRowOf(ARow));
        }
        return true;
    }
    if (FInvalidSel)
        return false;
    if (!GetParent())
        return true;
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
    FEditText = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
    bool Result = false;
    bool Allow = true;

    if (bool Answer = false; CellChangeFooter(ACol, ARow, Answer))
        return Answer;

    if (IsMergedNonBaseCell(StoredColOf(RCol), ShownRowOf(ARow))) {
        // A covered cell hands the focus to the base cell of its area.
        const TStoredCell Base = BaseCell(StoredColOf(RCol), ShownRowOf(ARow));
        const int BaseCol = RealToDisplayCol(Base.Col).Value;
        MoveColRow(BaseCol, Base.Row.Value, true, true);
        RepaintCell(RealToDisplayCol(Base.Col), Base.Row);
        if (FMouseActions->GetDirectEdit()
            || (FControlLook->GetDropDownAlwaysVisible() && HasCellComboBox(Base.Col, Base.Row, edNone)))
            ShowEditor();
        return false;
    }
    if (ACol == 0 && HasNodes() && !GetOptions().Contains(goRowSelect))
        return false;
    // A disabled row takes no focus; an edit on a row a program disabled
    // meanwhile still ends through the query, which validates it.
    if (FUseEnabledRows && FNavigation->GetSkipDisabledRows() && !GetRowEnabled(DisplayToRealRow(ShownRowOf(ARow)))
        && !(FIsEditHiding && ARow == GetRow()))
        return false;

    const TGridRect OldSel = GridRectOf(ShownSelection());
    const int OldCol = GetCol(), OldRow = GetRow();
    String N = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
    TInplaceEdit* Editor = GetInplaceEditor();
    const bool EditorFocused = Editor && Editor->Focused();
    const int RefusalsBefore = FRefusals;
    CellChangeEditability(ACol, ARow, RCol, N);
    if (FRefusals != RefusalsBefore) {
        // Ending the edit stored its value and the validation refused it:
        // the focus stays on the cell, whose editor is open again.
        CellChangeRepaints(ACol, ARow, OldSel, OldCol, OldRow, false);
        return false;
    }

    const int CurRCol = GetRealCol();
    const bool ControlCell = IsControlCell(StoredColOf(CurRCol), ShownRowOf(GetRow()));
    if ((GetEditorMode() || FEditing) && !EditorFocused && !(ControlCell && FIsDBVersion) && !HoldsEditor()) {
        // An edit's value is validated before the focus leaves (the text
        // editor validates itself while it has the focus). One the user
        // changed nothing in offers the text it kept, whatever the focus
        // cell holds by then: no value of the user's, it marks nothing.
        const String Old = FCellCache;
        const bool Valid = EditLeavesCell() ? ValidateCell(FCellCache)
            : IsWideCell(StoredColOf(CurRCol), ShownRowOf(GetRow()))
            ? ValidateCellWide(GetWideCells(StoredColOf(CurRCol), ShownRowOf(GetRow())))
            : ValidateCell(GetCurrentCell());
        Allow = Valid;
        CellChanging(ShownColOf(ACol), ShownRowOf(ARow), Allow);
        Result = Allow && BaseSelectCell(ACol, ARow);
        if (!Result && !GetInvalidEntryTitle().empty()) {
            // The refused text (the cell got its old text back).
            FInvalidCache = Valid ? GetCurrentCell() : FNewCellText;
            FInvalidSel = true;
            PostMessage(GetHandle(), GridUnit().WM_GRIDEDITINVALID, WPARAM(ACol), LPARAM(ARow));
        }
        if (!Result)
            N = Old;
    } else {
        CellChanging(ShownColOf(ACol), ShownRowOf(ARow), Allow);
        if (GetEditorMode() && (FNavigation->GetAlwaysEdit() || OnCellChanging) && Allow)
            PostEditDone(ACol, ARow, true);
        if (GetEditorMode() && !Allow)
            PostMessage(GetHandle(), GridUnit().WM_GRIDEDITSHOW, WPARAM(ACol), LPARAM(ARow));
        if (IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) || !Allow)
            Result = (Allow && GetOptions().Contains(goRowSelect))
                || (FFixedRowAlways && GetRowCount() == GetFixedRows());
        else
            Result = BaseSelectCell(ACol, ARow);
    }

    CellChangeRepaints(ACol, ARow, OldSel, OldCol, OldRow, Result);
    // The cell an edit goes on in, selected again (a change under way
    // moving the focus away and back, a sort parking it), keeps the text
    // the edit began with: what Esc gives back, not what the editor has
    // written through to the cell. So does any cell a change under way
    // puts the focus on while it holds the edit (a grouping ending on its
    // first row, rows taken out of a grid with nodes passing the first
    // normal column): the edit then follows its record or ends, and another
    // cell's text is never its own. Once the edit ended, the cell's text
    // is the one to keep.
    const bool EditGoesOn = HoldsEditor() || ((EditMode || FEditsChangeDepth > 0) && IsEditedCellAt(ACol, ARow));
    if (!EditGoesOn)
        FCellCache = N;
    return Result;
}

void TDedOzovedUrad::CellChangeRepaints(
    int ACol, int ARow, const TGridRect& OldSel, int OldCol, int OldRow, bool Result)
{
    if (FRowIndicator && !FRowIndicator->Empty() && GetFixedCols() > 0) {
        RepaintCell(ShownColOf(0), ShownRowOf(OldRow));
        RepaintCell(ShownColOf(0), ShownRowOf(ARow));
    }
    if (FISelect)
        FISelect->SelectionChange(GetCol(), ARow);
    if (GetActiveCellShow()) {
        RepaintActiveHeaders(ShownColOf(OldCol), ShownRowOf(OldRow), ShownColOf(ACol), ShownRowOf(ARow));
        if (OldSel.Left != OldCol && OldSel.Top != OldRow)
            RepaintActiveHeaders(ShownColOf(OldSel.Left), ShownRowOf(OldSel.Top), ShownColOf(OldSel.Left),
                ShownRowOf(OldSel.Top));
    }
    if (GetActiveRowShow()) {
        RepaintRow(ShownRowOf(ARow));
        RepaintRow(ShownRowOf(OldSel.Top));
    }
    if (GetSelectionRectangle())
        InvalidateGridRect(OldSel);
    for (TRealCol Col : StoredCols(*this)) {
        if (GetMergeCount() == 0)
            break;
        const bool Vertical
            = (OldSel.Top >= 0 && CellSpan(Col, ShownRowOf(OldSel.Top)).Y > 0) || CellSpan(Col, ShownRowOf(ARow)).Y > 0;
        if (Vertical) {
            Invalidate();
            break;
        }
    }
    if (!IsLoading() && Result && ARow != FOldRowSel && OnRowUpdate) {
        const int Previous = FOldRowSel;
        FOldRowSel = ARow;
        InEditHandler([&] { OnRowUpdate(this, Previous, ARow); });
    }
    if (OnGetCellBorder) {
        // From the first scrollable column over the previous selection's rows.
        const int First = GetLeftCol();
        RepaintRect(TRect(First, OldSel.Top, First + GetVisibleColCount(), OldSel.Bottom));
    }
    if (FScrollType == ssMetro) {
        if (vscrlctrl)
            vscrlctrl->Invalidate();
        if (hscrlctrl)
            hscrlctrl->Invalidate();
    }
}
