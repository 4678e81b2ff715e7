// What the grid does when it gains or loses the keyboard focus and when it
// is entered, left or clicked, and the snapshot of the focus cell (the old
// cell) an edit is compared with.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/companions/ScrollControl.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

bool IsPlainTextKind(TEditorType Kind)
{
    return Kind == edNormal || Kind == edCapital || Kind == edMixedCase || Kind == edLowerCase
        || Kind == edUpperCase || Kind == edValidChars;
}

} // namespace

void TDedOzovedUrad::SaveOldCell(int ACol, int ARow)
{
    // While a change holds an open edit, the snapshot is the edit's: what
    // its cell held as it began.
    if (HoldsEditor())
        return;
    FOldCol = ACol;
    FOldRow = ARow;
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
    FOldCellText = GetBaseGridCell(StoredColOf(RCol), ShownRowOf(ARow));
    FOldCellTextWide = GetWideCells(StoredColOf(RCol), ShownRowOf(ARow));
    FOldModifiedValue = FModified;
}

void TDedOzovedUrad::PlaceCaretAtClick(TCustomEdit* Edit)
{
    if (!LButFlg || !Edit)
        return;
    LButFlg = false;
    TPoint P;
    GetCursorPos(P);
    P = Edit->ScreenToClient(P);
    const int Pos = int(LOWORD(Edit->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(WORD(P.X), WORD(P.Y)))));
    Edit->SetSel(Pos, Pos);
}

// The focus cell and its merged area repaint (their focus look changes).
void TDedOzovedUrad::RepaintFocusArea()
{
    const TRealCol RCol = DisplayToRealCol(ShownColOf(GetCol()));
    if (!IsMergedCell(RCol, ShownRowOf(GetRow())))
        return;
    const TGridRect Area = ShownFullCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    RepaintRect(TRect(Area.Left, Area.Top, Area.Right, Area.Bottom));
}

void TDedOzovedUrad::WMSetFocus(TMessage& Message)
{
    TBaseGrid::WndProc(Message);
    const int Col = GetCol(), Row = GetRow();
    const int RCol = GetRealCol();
    if (CellHasCheckBox(StoredColOf(RCol), ShownRowOf(Row)))
        return;
    if (FInplaceRichEdit && FInplaceRichEdit->GetVisible())
        HideInplaceEdit();
    const bool CellShows = Col >= GetLeftCol() && Col < GetLeftCol() + GetVisibleColCount() && Row >= GetTopRow()
        && Row < GetTopRow() + GetVisibleRowCount();
    TInplaceEdit* Editor = GetInplaceEditor();
    const bool Moving = GetGridState() == gsRowMoving || GetGridState() == gsColMoving;
    if (Editor && FNavigation->GetAlwaysEdit() && !Moving
        && !(Editor->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == Editor->GetHandle())) {
        TEditorType Kind = GetDefaultEditor();
        DoGetEditorType(StoredColOf(RCol), ShownRowOf(Row), Kind);
        if (IsPlainTextKind(Kind)) {
            bool CanEdit = true;
            CanEditCell(StoredColOf(RCol), ShownRowOf(Row), CanEdit);
            if (CellShows && CanEdit) {
                ShowInplaceEdit();
                Message.Result = 0;
                return;
            }
        }
    } else if (!Editor && FNavigation->GetAlwaysEdit()) {
        bool CanEdit = true;
        CanEditCell(StoredColOf(RCol), ShownRowOf(Row), CanEdit);
        if (CellShows && CanEdit && !FMouseActions->GetDirectEdit() && !FControlLook->GetDropDownAlwaysVisible()
            && HasCellComboBox(StoredColOf(RCol), ShownRowOf(Row), edNone))
            ShowInplaceEdit();
    }
    RepaintFocusArea();
}

void TDedOzovedUrad::WMKillFocus(TMessage& Message)
{
    if (FBlockKill) {
        // An editor's value is being stored: the focus comes back.
        Message.Result = 1;
        return;
    }
    TBaseGrid::WndProc(Message);
    // The focus leaves the grid itself while an edit is open (its text
    // editor stepped aside for a scroll, the grid kept the keys): the edit
    // ends as it would have had its editor had the focus, validated and
    // stored into its record. The grid's own editors taking the focus
    // leave it open.
    const HWND To = reinterpret_cast<HWND>(Message.WParam);
    if (FCellSession && (EditMode || GetEditorMode()) && !(To && IsEditorWindow(To)) && !InEditStep()
        && !TBaseGrid::IsDestroying()) {
        const bool TextEditor = IsTextEditorKind(EditControl);
        EndEdits(kCellEdit);
        // The text editor's own focus loss tells it; its store does not.
        if (TextEditor && !EditMode && !GetEditorMode() && OnEditingDone)
            OnEditingDone(this);
    }
    RepaintFocusArea();
    ReleaseFormButton();
    if (FHoverButtons->GetEnabled() && FButtonForm && FButtonForm->HandleAllocated())
        ShowWindow(FButtonForm->GetHandle(), SW_HIDE);
}

void TDedOzovedUrad::DoEnter()
{
    if (FBlockFocus)
        return;
    // An edit link that keeps the focus gets it back while its edit runs.
    if (EditMode && EditControl == edCustom && FEditLink && FEditLink->GetKeepFocus()) {
        // The form is inside its own focus change here: the window takes
        // the focus directly.
        if (TWinControl* Control = FEditLink->GetEditControl(); Control && Control->CanFocus()) {
            ::SetFocus(Control->GetHandle());
            return;
        }
    }
    const bool Inside = [this] {
        return GetCol() >= 0 && GetCol() < GetColCount() && GetRow() >= 0 && GetRow() < GetRowCount();
    }();
    try {
        TBaseGrid::DoEnter();
        if ((GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit()) && Inside)
            SelectCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    } catch (...) {
        if (Inside)
            SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        throw;
    }
    if (Inside)
        SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    if (FMouseActions->GetHotmailRowSelect() && GetCol() == GetColCount())
        FocusCell(ShownColOf(GetLeftCol()), ShownRowOf(GetTopRow()));
}

void TDedOzovedUrad::DoExit()
{
    if (FBlockKill)
        return;
    if (FSelChange && FMouseActions->GetDisjunctRowSelect())
        SyncRowSelectWithSelection(false);
    FSelChange = false;
    TBaseGrid::DoExit();
}

void TDedOzovedUrad::Click()
{
    TBaseGrid::Click();
    FEntered = false;
    SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
}
