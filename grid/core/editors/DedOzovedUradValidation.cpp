// Validating an edited text as the edit ends: the cell checker may correct
// and mark it, the application accepts, changes or refuses it, accepted
// text is written and recorded for undo, refused text sends the user back
// into the editor of the old cell with a balloon tip saying why.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

namespace {

// Puts Navigation.AdvanceOnEnter back at the end of a validation: an
// accepting handler must not advance the focus as well.
struct TEnterMoveOff {
    TNavigation& Navigation;
    bool Old;
    explicit TEnterMoveOff(TNavigation& N) : Navigation(N), Old(N.GetAdvanceOnEnter())
    {
        Navigation.SetAdvanceOnEnter(false);
    }
    ~TEnterMoveOff() { Navigation.SetAdvanceOnEnter(Old); }
    TEnterMoveOff(const TEnterMoveOff&) = delete;
    TEnterMoveOff& operator=(const TEnterMoveOff&) = delete;
};

} // namespace

void TDedOzovedUrad::CellValidated(int ACol, int /*ARow*/) { CalcFooter(StoredColOf(ACol)); }

bool TDedOzovedUrad::ValidateCell(const String& NewValue)
{
    TEditStep Step(*this);
    // Editors take FNewCellText after an accepted validation; with nothing
    // to validate that is the text they offered.
    FNewCellText = NewValue;
    if (!FEditing || FValidating)
        return true;
    // A cell edit's text is compared with the text the edit began with (or
    // the one a program wrote since), not with an old-cell snapshot that an
    // earlier edit left or that a change moving the focus under the edit
    // took: an edit ending on the text it began with marks and registers
    // nothing. (Editors offer the kept text where the user changed nothing:
    // EditorCommitText.)
    const String Old = FCellSession || FValidateOutOfView ? FCellCache : FOldCellText;
    FEditing = false;
    FValidating = true;
    bool Valid = true;
    // An edit whose cell left the view is validated for its record: the
    // handler hears where the cell showed last, the value goes to the
    // record by stored row.
    std::optional<TStoredRowCell> OutOfView = FValidateOutOfView;
    int ACol = OutOfView ? OutOfView->Col.Value : DisplayToRealCol(ShownColOf(FOldCol)).Value;
    int ARow = FOldRow;
    FNewCellText = NewValue;

    if (NewValue == Old && !FAlwaysValidate) {
        RestoreEditOnDblClick();
    } else {
        try {
            const bool Changed = NewValue != Old;
            String Value = NewValue;
            {
                TEnterMoveOff EnterMoveOff(*FNavigation);
                if (FCellChecker && FCellChecker->GetAutoCorrect())
                    Value = FCellChecker->Correct(ACol, ARow, Value);
                if (OnCellValidate) {
                    // The handler may move, hide or remove lines: the value
                    // still goes to the cell the edit began in, wherever it
                    // stands then (the focus and the editor follow it).
                    TGridEditSession Edited(*this, TEditSessionKind::Cell, StoredColOf(ACol),
                        OutOfView ? OutOfView->Row : DisplayToRealRow(ShownRowOf(ARow)));
                    OnCellValidate(this, ACol, ARow, Value, Valid);
                    const std::optional<TStoredRowCell> Cell = Edited.Place();
                    const int Shown = ShownRowOfPlace(Cell);
                    if (!Cell) {
                        // The record went: the value goes nowhere, and the
                        // edit with it.
                        m_editCol = m_editRow = -1;
                        FValidating = false;
                        SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
                        EndEditThatLeftTheView(std::nullopt);
                        return Valid;
                    }
                    if (OutOfView || Shown < 0) {
                        OutOfView = Cell;
                        m_editCol = m_editRow = -1;
                    } else {
                        const TDisplayCol Col = RealToDisplayCol(Cell->Col);
                        FollowEditedCell(TGridCoord { FOldCol, FOldRow }, Col, ShownRowOf(Shown));
                        ACol = Cell->Col.Value;
                        ARow = Shown;
                    }
                }
                if (FCellChecker && FCellChecker->GetAutoMarkError())
                    Value = FCellChecker->MarkError(ACol, ARow, Value);
                if (Value != Old) {
                    FGridModified = true;
                    if (GetFixedCols() > 0) {
                        // The record's row, wherever it stands. Marked here
                        // ahead of the store, the mark goes again where the
                        // record goes before the edit is over.
                        const TRealRow Marked = OutOfView ? OutOfView->Row : DisplayToRealRow(ShownRowOf(ARow));
                        if (!OutOfView && !GetRowModified(Marked))
                            FEditMarkedRow = UndoRowTag(Marked);
                        SetRowModified(Marked, true);
                        if (FShowModified->GetEnabled() && !OutOfView)
                            RepaintCell(ShownColOf(0), ShownRowOf(ARow));
                    }
                }
                if (Valid)
                    CellValidated(StoredColOf(ACol), ShownRowOf(ARow));
                if (FCellChecker && FCellChecker->GetAutoMarkError())
                    Value = FCellChecker->MarkError(ACol, ARow, Value);
                // Undo puts the old text back, redo the new one (a text
                // validated as it was changes nothing to undo). The store
                // of the text in view runs a handler that may yet write or
                // remove the cell: it settles the entry.
                if (TRirEvozUndoRedo* Undo = Valid && Value != Old ? GetUndoRedo() : nullptr) {
                    const int Newest = Undo->NewestEntryID();
                    Undo->RegisterChange(StoredColOf(ACol),
                        OutOfView ? OutOfView->Row : DisplayToRealRow(ShownRowOf(ARow)), Old, Value, ukText);
                    if (!OutOfView && Undo->NewestEntryID() != Newest)
                        FEditUndoEntry = FSessionUndoEntry = Undo->NewestEntryID();
                }
                if (Valid && Changed && !OutOfView)
                    DoCellsChanged(TRect(ACol, ARow, ACol, ARow));
            }
            FNewCellText = Value;
            if (OutOfView) {
                // Accepted, the value goes to the record; refused, the record
                // gets its old text back. Either way the edit is over: its
                // cell is nowhere the user could go on typing in it.
                SetStoredRowCell(OutOfView->Col, OutOfView->Row, Valid ? Value : Old, false);
                FValidating = false;
                SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
                EndEditThatLeftTheView(OutOfView);
                return Valid;
            }
            if (Valid) {
                SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), Value);
                const TStoredCell Base = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
                if (Base.Col.Value != ACol || Base.Row.Value != ARow)
                    SetCellEx(Base.Col, Base.Row, Value);
            } else {
                RefuseEntry(ACol, Value != NewValue ? Value : Old, Value != NewValue);
                ShowInvalidEntryBalloon();
            }
            FOldCellText = GetBaseGridCell(StoredColOf(ACol), ShownRowOf(FOldRow));
        } catch (...) {
            SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
            FValidating = false;
            throw;
        }
    }
    SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    FValidating = false;
    if (Valid)
        HideFocusWindow();
    return Valid;
}

bool TDedOzovedUrad::ValidateCellWide(const String& NewValue)
{
    TEditStep Step(*this);
    FNewCellText = NewValue;
    if (!FEditing || FValidating)
        return true;
    FEditing = false;
    FValidating = true;
    bool Valid = true;
    const int ACol = DisplayToRealCol(ShownColOf(FOldCol)).Value;
    const int ARow = FOldRow;
    FNewCellText = NewValue;

    if (NewValue == FOldCellTextWide && !FAlwaysValidate) {
        RestoreEditOnDblClick();
    } else {
        // The same guard as the string validation: a handler that raises
        // must not leave FValidating set (no editor would open again and
        // every later validation would pass unchecked).
        try {
            String Value = NewValue;
            if (NewValue != FOldCellTextWide) {
                FGridModified = true;
                if (FShowModified->GetEnabled() && GetFixedCols() > 0) {
                    SetRowModified(DisplayToRealRow(ShownRowOf(FOldRow)), true);
                    RepaintCell(ShownColOf(0), ShownRowOf(FOldRow));
                }
            }
            CellValidated(StoredColOf(ACol), ShownRowOf(ARow));
            if (OnCellValidateWide)
                OnCellValidateWide(this, ACol, ARow, Value, Valid);
            FNewCellText = Value;
            if (Valid)
                SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), Value);
            else
                RefuseEntry(ACol, Value != NewValue ? Value : FOldCellTextWide, Value != NewValue, true);
            FOldCellTextWide = GetWideCells(StoredColOf(ACol), ShownRowOf(FOldRow));
        } catch (...) {
            SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
            FValidating = false;
            throw;
        }
    }
    SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    FValidating = false;
    return Valid;
}

// After a refusal the double-click-only option was switched off so that
// the editor could reopen at once; the next validation that finds the text
// unchanged puts it back. Only a refusal's switch is undone: an option the
// application set is left alone.
void TDedOzovedUrad::RestoreEditOnDblClick()
{
    if (!FRestoreDblClick)
        return;
    FRestoreDblClick = false;
    FMouseActions->SetEditOnDblClickOnly(FValidateDblClick);
}

// A refused entry: Text (the corrected text when the handlers changed it,
// else the old one) goes into the old cell, the focus goes back there and
// the editor opens again on it.
void TDedOzovedUrad::RefuseEntry(int ACol, const String& Text, bool Corrected, bool Wide)
{
    TEditStep Step(*this);
    FLastValidation = false;
    ++FRefusals;
    if (!FRestoreDblClick) {
        FValidateDblClick = FMouseActions->GetEditOnDblClickOnly();
        FRestoreDblClick = true;
    }
    FMouseActions->SetEditOnDblClickOnly(false);
    // The editor opened again holds the refused text: the user's still.
    const bool UserChanged = EditMode && EditorChanged();
    if (!Corrected && EditMode)
        FValidating = false;
    SetEditorMode(false);
    if (Wide)
        SetCellEx(StoredColOf(ACol), ShownRowOf(FOldRow), Text);
    else
        SetCellEx(StoredColOf(ACol), ShownRowOf(FOldRow), Text);
    {
        TValueGuard Validating(FValidating, true);
        if (FOldCol >= 0 && FOldCol < GetColCount() && FOldRow >= 0 && FOldRow < GetRowCount())
            MoveColRow(FOldCol, FOldRow, true, true);
    }
    FValidating = false;
    FEditing = true;
    ShowInplaceEdit();
    if (UserChanged)
        NoteEditorChanged();
    if (!Corrected && GetCol() != FOldCol)
        InvalidateEditor();
    FModified = FOldModifiedValue;
}

// Whether the form the grid lies on (the outermost one) is active.
bool TDedOzovedUrad::ValidationFormActive()
{
    TCustomForm* Form = GetParentForm(this, true);
    return !Form || Form->GetActive();
}

void TDedOzovedUrad::ShowInvalidEntryBalloon()
{
    const String Title = GetInvalidEntryTitle();
    const String Text = GetInvalidEntryText();
    if (Title.empty() && Text.empty())
        return;
    EDITBALLOONTIP Tip;
    Tip.pszTitle = Title.c_str();
    Tip.pszText = Text.c_str();
    Tip.ttiIcon = int(GetInvalidEntryIcon());
    if (!FSpecialEditor) {
        TInplaceEdit* Edit = GetInplaceEditor();
        if (Edit && GetEditorMode() && ValidationFormActive())
            SendMessage(Edit->GetHandle(), EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&Tip));
        return;
    }
    // An editor control: the message goes to the window that edits the
    // text: an editable combo's edit field, a date picker's edit child, or
    // the control's own window (an edit shows the balloon; controls that
    // are no edit let it pass).
    if (!EditCtrl || !EditCtrl->HandleAllocated())
        return;
    HWND Target = EditCtrl->GetHandle();
    if (auto* Combo = dynamic_cast<TCustomComboBox*>(EditCtrl); Combo && Combo->GetStyle() != csDropDownList) {
        COMBOBOXINFO Info {};
        Info.cbSize = 52;
        if (GetComboBoxInfo(Target, &Info) && Info.hwndItem)
            Target = Info.hwndItem;
    } else if (dynamic_cast<TDateTimePicker*>(EditCtrl)) {
        DATETIMEPICKERINFO Info {};
        Info.cbSize = 56;
        if (SendMessage(Target, DTM_GETDATETIMEPICKERINFO, 0, reinterpret_cast<LPARAM>(&Info)) && Info.hwndEdit)
            Target = Info.hwndEdit;
    }
    SendMessage(Target, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&Tip));
}

// The message names the cell the user tried to move to; the focus stayed
// on the refusing cell, and that is where the text is entered again (the
// proposed cell never takes a text that was refused for another cell).
void TDedOzovedUrad::ReenterInvalidEntry()
{
    TEditStep Step(*this);
    struct TClearInvalidSel {
        bool& Flag;
        ~TClearInvalidSel() { Flag = false; }
    } Clear { FInvalidSel };
    const String Refused = FInvalidCache;
    ShowInplaceEdit();
    // The refused text is the user's, carried into the editor opened again.
    if (Refused != FCellCache)
        NoteEditorChanged();
    FEditing = true;
    ValidateCell(Refused);
    if (TInplaceEdit* Edit = GetInplaceEditor(); Edit && Edit->GetVisible()) {
        Edit->SetText(Refused);
        Edit->SelectAll();
    }
}
