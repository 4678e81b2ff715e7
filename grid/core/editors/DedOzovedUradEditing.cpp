// Editing a cell in place: which editor the focus cell gets and putting it
// on the cell, storing the editor's value and ending the edit, and what an
// editor calls with the key that ended it.
//
// The text kinds are edited by the platform grid's own text editor; every
// other kind has an editor control, made through the editor getters (and
// so through the editor registry). A kind whose control is not there opens
// nothing and stores nothing: the cell keeps its text and EditMode ends
// with the next store.

#include <utility>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

namespace {

bool IsArrowKey(WORD Key) { return Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN; }

} // namespace

// ---- choosing and showing ----

bool TDedOzovedUrad::CanShowInplaceEdit()
{
    if (FValidating)
        return false;
    // The handlers the opening asks may write cells: the edit is opening.
    TEditStep Step(*this);
    bool Answer = TBaseGrid::CanEditShow();
    if (IsDesigning())
        return Answer;
    // A focus cell on a line without size (a row a filter or a contracted
    // node suppresses, a suppressed column) has no place for an editor: it
    // would stay hidden while taking the keys, and the edit it began would
    // be stored into that cell when the next edit, elsewhere, ends.
    // The platform's editor mode stays on meanwhile: the next change ends it
    // (NoteEditOpen), before the line comes back with the editor on it.
    if (Answer && (GetRowHeights(GetRow()) == 0 || GetColWidths(GetCol()) == 0)) {
        NoteEditOpen();
        return false;
    }
    const TStoredCell Base = FocusBaseCell();
    if (Answer && !EditMode) {
        if (IsControlCell(Base.Col, Base.Row) || HasHTMLForm(Base.Col, Base.Row))
            return false;
        FNoEditChange = true;
        FCellCache = GetCurrentCell();
        EditControl = GetDefaultEditor();
        DoGetEditorType(Base.Col, Base.Row, EditControl);
        if (EditControl == edNone || !DoBeforeEdit(Base.Col, Base.Row))
            return false;
        // A new edit is compared with the cell it starts on, however the
        // focus got there.
        if (!FEditing)
            SaveOldCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        EditMode = true;
        BeginCellSession();
        if (IsTextEditorKind(EditControl)) {
            FShowEditProcess = true;
        } else {
            ShowEditorControl(RealToDisplayCol(Base.Col), Base.Row);
            FEntered = true;
            if (FFocusHelper->GetEnabled())
                ShowFocusWindow(CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow())));
            return false;
        }
    } else if (Answer && !IsTextEditorKind(EditControl)) {
        // An editor control has the cell: the platform asking again (it
        // re-places its editor on scrolling and sizing) must not put the
        // text editor over it.
        return false;
    }
    if (Answer) {
        FEntered = true;
        if (GetOptions().Contains(goAlwaysShowEditor)) {
            FOldCol = GetCol();
            FOldRow = GetRow();
        }
        FEditing = true;
        if (FFocusHelper->GetEnabled())
            ShowFocusWindow(CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow())));
    }
    return Answer;
}

void TDedOzovedUrad::ShowEditorControl(TDisplayCol Col, TDisplayRow Row)
{
    const int ACol = Col.Value, ARow = Row.Value;
    TEditStep Step(*this);
    TValueGuard Opening(FEditorOpening, true);
    CellSession();
    FEditing = true;
    FSpecialEditor = true;
    FEditActive = true;
    TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    if (UseRightToLeftAlignment())
        ++R.Left;
    const int W = R.Right - R.Left - 1;
    const int H = R.Bottom - R.Top - 1;

    // The focus cell's look gives the editor its colour and font.
    TGridDrawState State;
    TColor ColorTo = clNone, MirrorColor = clNone, MirrorColorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = GetWordWrap();
    TCellGradientDirection GD {};
    GetVisualProperties(ShownColOf(GetCol()), ShownRowOf(GetRow()), State, false, false, GetCanvas()->GetBrush(),
        ColorTo, MirrorColor, MirrorColorTo, GetCanvas()->GetFont(), HA, VA, WW, GD);
    const TColor EditorColor = GetCanvas()->GetBrush()->GetColor();

    SetGridState(gsNormal);
    EditCtrl = nullptr;
    if (EditControl != edCustom)
        FLastValidation = true;

    // Each kind loads the cell's text its own way; what it made of the
    // text is noted, so that the end can tell whether the user changed it.
    const TEditorKind& Kind = EditorKindOf(EditControl);
    // A character typed to open the editor is a key that changed its text,
    // whether the editor takes it as it loads or after.
    FEditorChanged = FStartEditChar != 0;
    FEditKeepsCell = false;
    Kind.Load(*this, TEditorKind::TPlace { R, EditorColor, HA, W, H });
    FEditorLoaded = String();
    Kind.Value(*this, FEditorLoaded);
    FStartEditChar = 0;
}

// The common set-up of an editor control: on the cell, coloured, its
// properties asked from the application, loaded with the edit text when
// LoadText, focused, given the character that started the edit.
void TDedOzovedUrad::PlaceEditorControl(TWinControl* Control, const TRect& R, TColor EditorColor, bool LoadText,
    const std::function<void()>& Load)
{
    EditMode = true;
    Control->SetBounds(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1);
    Control->SetVisible(true);
    Control->SetEnabled(true);
    Control->SetColor(EditorColor);
    DoGetEditorProp(StoredColOf(GetRealCol()), ShownRowOf(GetRow()), nullptr);
    if (Load) {
        Load();
    } else if (LoadText) {
        TValueGuard Align(FGetEditTextAlign, true);
        Control->SetText(GetEditText(ShownColOf(GetCol()), ShownRowOf(GetRow())));
    }
    if (Control->CanFocus())
        Control->SetFocus();
    if (FStartEditChar != 0 && Control->HandleAllocated())
        PostMessage(Control->GetHandle(), WM_CHAR, WPARAM(FStartEditChar), 0);
    EditCtrl = Control;
}

// A drop-down editor on the cell: its looks from the grid first, then the
// common placing, its own way of loading the cell's value, the start
// character, and the drop-down opened when the grid's settings ask.
void TDedOzovedUrad::ShowDropDownEditor(IGridDropDownControl& Editor, const TRect& R, TColor EditorColor)
{
    TWinControl* Control = Editor.EditorControl();
    Editor.PrepareForCell(this);
    EditMode = true;
    Control->SetBounds(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1);
    Control->SetVisible(true);
    Control->SetEnabled(true);
    Control->SetColor(EditorColor);
    DoGetEditorProp(StoredColOf(GetRealCol()), ShownRowOf(GetRow()), nullptr);
    {
        // Loading is no edit: OnEditChange starts with the user's changes.
        TValueGuard Align(FGetEditTextAlign, true);
        FNoEditChange = true;
        const TStoredCell Base = FocusBaseCell();
        Editor.LoadCell(this, Base.Col.Value, Base.Row.Value, GetEditText(ShownColOf(GetCol()), ShownRowOf(GetRow())));
        FNoEditChange = false;
    }
    // The caret a click put under the mouse as the editor took the focus
    // stays there.
    const bool ClickCaretPending = LButFlg;
    if (Control->CanFocus())
        Control->SetFocus();
    if (!(ClickCaretPending && !LButFlg))
        Editor.AfterShow();
    EditCtrl = Control;
    if (Editor.OpensOnShow() || FMouseActions->GetDirectComboDrop())
        Editor.OpenDropDown();
    if (FStartEditChar != 0 && Control->HandleAllocated())
        PostMessage(Control->GetHandle(), WM_CHAR, WPARAM(FStartEditChar), 0);
}

// The in-place rich edit over the cell, loaded with the cell's rich text.
void TDedOzovedUrad::ShowRichEditor(const TRect& R)
{
    TLumRichEdit* Rich = GetInplaceRichEdit();
    EditMode = true;
    Rich->SetParent(this);
    Rich->SetBorderStyle(bsNone);
    Rich->SetHideSelection(false);
    // Loading the cell asks for sizes the row must not follow.
    Rich->LockChanges();
    Rich->SetBounds(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1);
    Rich->SetVisible(true);
    Rich->SetEnabled(true);
    Rich->SetColor(GetCanvas()->GetBrush()->GetColor());
    DoGetEditorProp(StoredColOf(GetRealCol()), ShownRowOf(GetRow()), nullptr);
    const TStoredCell Base = FocusBaseCell();
    CellToRich(Base.Col, Base.Row, Rich);
    if (FNavigation->GetEditSelectAll())
        Rich->SelectAll();
    RECT Format { 2, 2, R.Right - R.Left - 2, R.Bottom - R.Top - 2 };
    Rich->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Format));
    if (Rich->CanFocus())
        Rich->SetFocus();
    if (FStartEditChar != 0 && Rich->HandleAllocated())
        PostMessage(Rich->GetHandle(), WM_CHAR, WPARAM(FStartEditChar), 0);
    Rich->UnlockChanges();
    EditCtrl = Rich;
}

void TDedOzovedUrad::ShowInplaceEdit()
{
    if (IsControlCell(StoredColOf(GetRealCol()), ShownRowOf(GetRow())))
        return;
    if (GetRow() < GetTopRow())
        SetTopRow(GetRow());
    if (GetCol() < GetLeftCol())
        SetLeftCol(GetCol());
    if (FMouseActions->GetRangeSelectAndEdit())
        SetOptions(GetOptions() + TGridOptions { goEditing });
    FEditText = GetCurrentCell();
    ShowEditor();
}

void TDedOzovedUrad::ShowCellEdit()
{
    if (!FMouseActions->GetRangeSelectAndEdit())
        return;
    SetOptions(GetOptions() + TGridOptions { goEditing });
    if (HandleAllocated())
        SendMessage(GetHandle(), WM_KEYDOWN, VK_F2, 0);
}

// ---- storing and ending ----

void TDedOzovedUrad::LetEditsGo()
{
    EditMode = false;
    FEditing = false;
    FCtrlEditing = false;
    FEditUndoEntry = FSessionUndoEntry = -1;
    FEditMarkedRow = 0;
    DropCellSession();
    FFixedSession.reset();
    FFormSession.reset();
}

void TDedOzovedUrad::HideInplaceEdit()
{
    // A grid being destroyed lets its edit go unstored and unvalidated: no
    // handler runs into a form that may be half gone.
    if (TBaseGrid::IsDestroying()) {
        LetEditsGo();
        return;
    }
    // A change under way holds the edit: it ends, if at all, once the
    // change is done and its cell is found.
    if (HoldsEditor())
        return;
    if (!EditMode) {
        // The platform may hold its editor mode without an edit of ours
        // (an editor refused to show): it ends here too.
        if (GetEditorMode() && !FIsEditHiding)
            HideEditor();
        return;
    }
    // A store that finishes an edit hides again from inside: once is enough.
    if (FIsEditHiding)
        return;
    // The editor loses the keyboard focus as it hides: unless something
    // else takes it meanwhile, the grid does.
    const bool HadFocus = EditorHasFocus();
    // The value goes to the cell the edit was begun in, wherever the focus
    // is now; a cell that left the view takes it by its stored row.
    TDisplayCol Col = ShownColOf(GetCol());
    TDisplayRow Row = ShownRowOf(GetRow());
    if (FCellSession && !EditedShownCell(Col, Row)) {
        EndCellEditOutOfView(FCellSession->Place());
        return;
    }
    // Ended from outside the editor (a program's change, the focus moved
    // by the grid), a list, calendar or pop-up the editor opened closes
    // without a pick before its value is read; the editor's own keys close
    // theirs as they pick. A click on a button of the list's header or
    // footer picks nothing and closes nothing: an end its handler brings
    // about closes the list as one from outside. A closing window may end
    // the edit itself (a link's pop-up form whose exit stores): then
    // nothing is left to do, and an edit opened meanwhile is another one,
    // not to be stored here.
    if (FListButtonHandler || !EditorHandlesMessage()) {
        const unsigned Edit = FCellSessionCount;
        CloseEditorWindows(EditorControlOf(EditControl));
        if (!EditMode || Edit != FCellSessionCount)
            return;
    }
    {
        // The store's handler (OnSetEditText) may move the record typed in.
        std::optional<TGridEditSession> Edited = FCellSession;
        TValueGuard Hiding(FIsEditHiding, true);
        // Decided once, while the editor is still there to ask: the store
        // and the validation that follow leave an untouched cell alone.
        if (!FEditCancelled && !EditorChanged())
            FEditKeepsCell = true;
        // Ended while its editor opens (a handler of the load sized its
        // record's line to 0), the edit is cancelled: the editor never held
        // a value, so there is nothing to validate, now or at the next move
        // of the focus.
        const bool Opening = FEditorOpening;
        HideEditor();
        StoreEditorValue(Col, Row);
        EditMode = false;
        if (Opening)
            FEditing = false;
        // The cell follows the typed text only during the text edit that set it.
        FShowEditProcess = false;
        if (!FDoneEditing && !ValidateStoreOfMovedRecord(Edited))
            SelectCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
    }
    EndSessionsThatEnded();
    if (HadFocus)
        TakeFocusFromHiddenEditor();
}

bool TDedOzovedUrad::ValidateStoreOfMovedRecord(std::optional<TGridEditSession>& Edited)
{
    if (!FEditing || FValidating || !Edited)
        return false;
    const std::optional<TStoredRowCell> Cell = Edited->Place();
    const int Shown = ShownRowOfPlace(Cell);
    if (!Cell) {
        // The record or its field went: there is nothing to validate.
        FEditing = false;
        return true;
    }
    if (Shown < 0) {
        const TValueGuard<std::optional<TStoredRowCell>> OutOfView(FValidateOutOfView, Cell);
        ValidateCell(GetStoredRowCell(Cell->Col, Cell->Row));
        return true;
    }
    const int ShownCol = RealToDisplayCol(Cell->Col).Value;
    if (ShownCol == FOldCol && Shown == FOldRow && GetCol() == FOldCol && GetRow() == FOldRow)
        return false;
    const TStoredCell Base = BaseCell(Cell->Col, ShownRowOf(Shown));
    FOldCol = ShownCol;
    FOldRow = Shown;
    ValidateCell(FVirtualEdit ? GetCellEx(Base.Col, Base.Row) : String(GetBaseGridCell(Base.Col, Base.Row)));
    return true;
}

void TDedOzovedUrad::HideCellEdit()
{
    TDisplayCol Col = ShownColOf(GetCol());
    TDisplayRow Row = ShownRowOf(GetRow());
    EditedShownCell(Col, Row);
    StoreEditorValue(Col, Row);
    EndSessionsThatEnded();
}

void TDedOzovedUrad::WriteEditorText(int ACol, int ARow, const String& Value)
{
    // SetEditText fires OnSetEditText, which may move, hide or remove
    // lines: the value then goes to the record typed in wherever it stands
    // (by stored row out of view), and nowhere once it went.
    TGridEditSession Edited(*this, TEditSessionKind::Cell, StoredColOf(ACol), DisplayToRealRow(ShownRowOf(ARow)));
    SetEditText(RealToDisplayCol(StoredColOf(ACol)), ShownRowOf(ARow), Value);
    WriteIntoEditedCell(Edited, Value);
}

void TDedOzovedUrad::WriteEditorRecordText(TStoredRowCell Cell, const String& Value)
{
    if (const int Shown = ShownRowOfPlace(Cell); Shown >= 0)
        WriteEditorText(Cell.Col, ShownRowOf(Shown), Value);
    else
        SetStoredRowCell(Cell.Col, Cell.Row, Value, false);
}

void TDedOzovedUrad::SetRecordColors(TStoredRowCell Cell, TColor Value)
{
    if (const int Shown = ShownRowOfPlace(Cell); Shown >= 0)
        SetColors(Cell.Col, ShownRowOf(Shown), Value);
    else if (TCellProperties* Properties = StoredPropertiesFor(Cell.Col, Cell.Row))
        Properties->SetBrushColor(Value);
}

void TDedOzovedUrad::WriteIntoEditedCell(TGridEditSession& Edited, const String& Value)
{
    const std::optional<TStoredRowCell> Cell = Edited.Place();
    if (!Cell)
        return;
    const int Shown = ShownRowOfPlace(Cell);
    if (Shown < 0)
        SetStoredRowCell(Cell->Col, Cell->Row, Value, false);
    else
        SetCellEx(Cell->Col, ShownRowOf(Shown), Value);
}

void TDedOzovedUrad::EndCellEditWriting(const String& Value)
{
    std::optional<TGridEditSession> Edited = FCellSession;
    const int Registered = FSessionUndoEntry;
    HideInplaceEdit();
    if (!Edited) {
        SetCurrentCell(Value);
        return;
    }
    if (!Edited->Place()) {
        // The close-up took the record away: nothing of the edit is left.
        WithdrawEntryOfGoneCell(Registered);
        return;
    }
    WriteIntoEditedCell(*Edited, Value);
}

void TDedOzovedUrad::StoreEditorValue(TDisplayCol Col, TDisplayRow Row)
{
    const int ACol = Col.Value, ARow = Row.Value;
    if (TBaseGrid::IsDestroying())
        return;
    FSpecialEditor = false;
    TValueGuard BlockKill(FBlockKill, true);
    EditCtrl = nullptr;
    if (FFocusHelper->GetEnabled())
        HideFocusWindow();
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
    FStartEditChar = 0;

    // Cancelled, the cell gets back the text the edit began with (or the
    // one a program wrote since), exactly: no editor's value is read, so no
    // number, entry, colour or date made of it. An editor whose value the
    // user did not change stores nothing: what it made of the cell's text
    // (a spin's 0, a list's first entry, today's date) is no value anybody
    // chose; a write of the cell by the edit's own handlers (the property
    // query the text editor makes once it holds the text) is undone as Esc
    // undoes it. Either way the edit is off before the editor
    // goes, so nothing its hiding reports writes. The kept text goes to
    // the record typed in as the editor is away: a handler its hiding fires
    // (a list's close-up) may have moved, hidden or removed the record, or
    // written its cell, and the cancel is the last word where the record
    // still is.
    const TEditorKind& Kind = EditorKindOf(EditControl);
    const bool Cancelled = std::exchange(FEditCancelled, false) || FEditorOpening;
    const bool Untouched = !Cancelled && !EditorChanged();
    if (Cancelled || (Untouched && FEditHandlerWrote)) {
        const String Kept = FCellCache;
        TGridEditSession Edited(*this, TEditSessionKind::Cell, StoredColOf(RCol), DisplayToRealRow(ShownRowOf(ARow)));
        Kind.PutAway(*this);
        if (const std::optional<TStoredRowCell> Cell = Edited.Place()) {
            const TStoredRowCell Base = StoredBaseOf(Cell->Col, Cell->Row);
            if (GetStoredRowCell(Base.Col, Base.Row) != Kept)
                WriteIntoEditedCell(Edited, Kept);
        }
    } else if (Untouched) {
        Kind.PutAway(*this);
    } else {
        Kind.Store(*this, RCol, ARow);
    }

    if (EditControl != edNormal && EditControl != edCapital && EditControl != edValidChars && FEditActive) {
        TValueGuard DoneEditing(FDoneEditing, true);
        FinishEditorEdit(StoredColOf(RCol), ShownRowOf(ARow));
    }
    FEditActive = false;
}

void TDedOzovedUrad::FinishEditorEdit(TRealCol Col, TDisplayRow Row)
{
    const int ACol = Col.Value, ARow = Row.Value;
    if (FFocusHelper->GetEnabled())
        HideFocusWindow();
    if (OnEditingDone)
        OnEditingDone(this);
    if (FFocusHelper->GetEnabled())
        ShowFocusWindow(CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow())));
    HideInplaceEdit();
    PostEditDone(ACol, ARow, false);
}

void TDedOzovedUrad::DoneInplaceEdit(WORD Key, TShiftState Shift)
{
    TValueGuard BlockFocus(FBlockFocus, true);
    FEditing = false;
    HideInplaceEdit();
    if (FNavigation->GetAppendOnArrowDown() && Key == VK_DOWN && IsOnLastNormalRow())
        AppendRowOnArrowDown();
    if (Key == VK_TAB || IsArrowKey(Key)) {
        WORD K = Key;
        KeyDown(K, Shift);
    }
    {
        // AlwaysEdit would open an editor as the grid takes the focus.
        struct TRestoreAlwaysEdit {
            TNavigation& Navigation;
            bool Old;
            ~TRestoreAlwaysEdit() { Navigation.SetAlwaysEdit(Old); }
        } AlwaysEdit { *FNavigation, FNavigation->GetAlwaysEdit() };
        FNavigation->SetAlwaysEdit(false);
        if (GetParent() && CanFocus())
            SetFocus();
        if (OnEnter)
            OnEnter(this);
        if (Key == VK_RETURN)
            MoveToNextCell(ShownColOf(GetCol()), ShownRowOf(GetRow()), false, false, !Shift.Contains(ssShift),
                false, false);
    }
}

bool TDedOzovedUrad::IsOnLastNormalRow()
{
    return GetRow() + 1 == GetRowCount() - FFixedFooters
        || (FFloatingFooter->GetVisible() && GetRow() + 2 == GetRowCount());
}

void TDedOzovedUrad::AppendRowOnArrowDown()
{
    TLinesChange Change(*this);
    bool CanAdd = true;
    CanAddRow(CanAdd);
    if (!CanAdd)
        return;
    const bool Footer = FFloatingFooter->GetVisible();
    const int Cols = GetAllColCount();
    if (Footer) {
        // The footer's row stays last: its texts move down into the new row.
        const int Last = GetRowCount() - 1;
        std::vector<String> Kept;
        Kept.reserve(std::size_t(Cols));
        for (int c = 0; c < Cols; ++c)
            Kept.push_back(GetGridCell(StoredColOf(c), ShownRowOf(Last)));
        SetRowCount(GetRowCount() + 1);
        ClearRows(ShownRowOf(GetRowCount() - 2), 1);
        for (int c = 0; c < Cols; ++c)
            SetGridCell(StoredColOf(c), ShownRowOf(GetRowCount() - 1), Kept[std::size_t(c)]);
    } else {
        SetRowCount(GetRowCount() + 1);
        ClearRows(ShownRowOf(GetRowCount() - 1), 1);
    }
    if (Footer || FFixedFooters > 0)
        SetRowEx(GetRow() + 1);
    if (Footer)
        CalcAllFooters();
    if (OnAutoAddRow)
        InEditHandler([&] { OnAutoAddRow(this, GetRowCount() - GetRowsBelowData() - 1); });
}

void TDedOzovedUrad::RestoreCellFromCache() { SetEditedCell(FCellCache); }
