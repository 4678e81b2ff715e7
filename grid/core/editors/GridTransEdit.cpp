// The grid's small edit controls. The two transparent editors validate
// their text through the grid's events and write it into the cell; the
// form-control editors hand Return and Tab to the grid.

#include "grid/core/editors/GridTransEdit.h"

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "platform/win/Input.h"
#include "platform/win/WinUser.h"

QT_PUBLISHED(TGridTransEdit, QT_PROP(Row), QT_PROP(Col))
QT_PUBLISHED(TGridTransCombo, QT_PROP(Row), QT_PROP(Col))
QT_PUBLISHED(TControlEdit)
QT_PUBLISHED(TControlCombo)

namespace {

// Set while an editor ends its edit: the focus loss that hiding it causes
// must not end it a second time.
thread_local const void* StoppingEditor = nullptr;

struct TStopping {
    const void* Old;
    explicit TStopping(const void* Editor) : Old(StoppingEditor) { StoppingEditor = Editor; }
    ~TStopping() { StoppingEditor = Old; }
};

void ShowRefusalBalloon(TWinControl* Target, TDedOzovedUrad* Grid)
{
    if (!Target)
        return;
    const String& Title = Grid->GetInvalidEntryTitle();
    const String& Text = Grid->GetInvalidEntryText();
    EDITBALLOONTIP Tip;
    Tip.pszTitle = Title.c_str();
    Tip.pszText = Text.c_str();
    Tip.ttiIcon = int(Grid->GetInvalidEntryIcon());
    Target->Perform(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&Tip));
}

// The grid's focus goes to the edited cell when it is one that can take it.
// The editor keeps a stored column and a shown row: the column is focused
// where it shows (one out of view takes no focus).
void FocusEditedCell(TDedOzovedUrad* Grid, int ARealCol, int ARow)
{
    if (Grid->IsHiddenColumn(StoredColOf(ARealCol)))
        return;
    const int ACol = Grid->RealToDisplayCol(StoredColOf(ARealCol)).Value;
    if (ACol >= Grid->GetFixedCols() && ACol < Grid->GetColCount() && ARow >= Grid->GetFixedRows()
        && ARow < Grid->GetRowCount()) {
        Grid->SetCol(ACol);
        Grid->SetRowEx(ARow);
    }
}

bool GridGoes(TDedOzovedUrad* Grid) { return Grid->GetComponentState().Contains(csDestroying); }

// The editor ends hiding with the keyboard focus (its own or its edit
// field's): the grid takes it.
void HideFocusedEditor(TWinControl* Editor, TDedOzovedUrad* Grid)
{
    const bool HadFocus = Grid && Grid->EditorHasFocus();
    Editor->SetVisible(false);
    if (HadFocus)
        Grid->TakeFocusFromHiddenEditor();
}

} // namespace

// ---- TGridTransEdit ----

TGridTransEdit::TGridTransEdit(TComponent* AOwner) : TCustomEdit(AOwner), FGrid(dynamic_cast<TDedOzovedUrad*>(AOwner))
{
    SetVisible(false);
}

bool TGridTransEdit::StopEdit()
{
    if (StoppingEditor == this)
        return true;
    TStopping Stopping(this);
    if (!FGrid || !GetVisible() || GridGoes(FGrid)) {
        SetVisible(false);
        return true;
    }
    TDedOzovedUrad::TEditStep Step(*FGrid);
    String Value = GetText();
    bool Valid = true;
    // The handler reads the cell as it was: the typed text is stored only
    // once it is accepted. What the handler changes in the grid moves the
    // edit with its cell; a cell that left the view or went ended it.
    if (!FGrid->ValidateFixedEdit(FCol, FRow, Value, Valid) || !GetVisible())
        return true;
    if (!Valid) {
        if (!FGrid->GetInvalidEntryText().empty() || !FGrid->GetInvalidEntryTitle().empty())
            ShowRefusalBalloon(this, FGrid);
        FocusEditedCell(FGrid, FCol, FRow);
        if (CanFocus())
            SetFocus();
        return false;
    }
    FGrid->SetCellEx(StoredColOf(FCol), ShownRowOf(FRow), Value);
    if (FFilterEdit) {
        HideFocusedEditor(this, FGrid);
        FGrid->ApplyFilterEdit(StoredColOf(FCol), ftNone);
    } else if (FGrid->OnEditCellDone)
        FGrid->OnEditCellDone(this, FCol, FRow);
    HideFocusedEditor(this, FGrid);
    return true;
}

void TGridTransEdit::Dismiss()
{
    // The focus loss as the grid takes the focus stores nothing either.
    TStopping Stopping(this);
    HideFocusedEditor(this, FGrid);
}

void TGridTransEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_ESCAPE && FGrid && GetVisible()) {
        Message.Result = 1;
        return;
    }
    TCustomEdit::Dispatch(Message);
}

void TGridTransEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && FGrid && GetVisible()) {
        Key = 0;
        FGrid->CancelFixedCellEdit();
        return;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

void TGridTransEdit::DoExit()
{
    TCustomEdit::DoExit();
    StopEdit();
}

void TGridTransEdit::KeyPress(char16_t& Key)
{
    if (Key == u'\r') {
        Key = 0;
        StopEdit();
    }
    TCustomEdit::KeyPress(Key);
}

// ---- TGridTransCombo ----

TGridTransCombo::TGridTransCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), FGrid(dynamic_cast<TDedOzovedUrad*>(AOwner))
{
    SetVisible(false);
}

int TGridTransCombo::GetDropWidth()
{
    return int(Perform(CB_GETDROPPEDWIDTH));
}

void TGridTransCombo::SetDropWidth(int Value)
{
    Perform(CB_SETDROPPEDWIDTH, WPARAM(std::max(0, Value)));
}

void TGridTransCombo::SizeDropDownWidth()
{
    int W = GetWidth();
    const bool Scrolls = GetItems()->GetCount() > GetDropDownCount();
    TCanvas* Canvas = FGrid ? FGrid->GetCanvas() : nullptr;
    if (Canvas)
        for (int i = 0; i < GetItems()->GetCount(); ++i) {
            const int X = Canvas->TextWidth(GetItems()->GetStrings(i));
            if (Scrolls) {
                if (X > W - 25)
                    W = X + 25;
            } else if (X > W - 5)
                W = X + 8;
        }
    SetDropWidth(W);
}

bool TGridTransCombo::StopEdit()
{
    if (StoppingEditor == this)
        return true;
    TStopping Stopping(this);
    if (!FGrid)
        return true;
    if (GridGoes(FGrid)) {
        SetVisible(false);
        return true;
    }
    TDedOzovedUrad::TEditStep Step(*FGrid);
    String Value = GetText();
    bool Valid = true;
    if (!FGrid->ValidateFixedEdit(FCol, FRow, Value, Valid) || !GetVisible())
        return true;
    if (!Valid) {
        const bool Balloon = !FGrid->GetInvalidEntryText().empty()
            || (!FGrid->GetInvalidEntryTitle().empty() && GetStyle() != csDropDownList);
        if (Balloon)
            ShowRefusalBalloon(GetEditControl(), FGrid);
        FocusEditedCell(FGrid, FCol, FRow);
        if (CanFocus())
            SetFocus();
        return false;
    }
    FGrid->SetCellEx(StoredColOf(FCol), ShownRowOf(FRow), Value);
    HideFocusedEditor(this, FGrid);
    return true;
}

void TGridTransCombo::Dismiss()
{
    TStopping Stopping(this);
    if (GetDroppedDown())
        SetDroppedDown(false);
    HideFocusedEditor(this, FGrid);
}

void TGridTransCombo::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_ESCAPE && FGrid && GetVisible()) {
        Message.Result = 1;
        return;
    }
    TCustomComboBox::Dispatch(Message);
}

void TGridTransCombo::KeyDown(WORD& Key, TShiftState Shift)
{
    // An open list closes on Esc; a closed one's Esc cancels the edit.
    if (Key == VK_ESCAPE && FGrid && GetVisible() && !GetDroppedDown()) {
        Key = 0;
        FGrid->CancelFixedCellEdit();
        return;
    }
    TCustomComboBox::KeyDown(Key, Shift);
}

void TGridTransCombo::DoExit()
{
    TCustomComboBox::DoExit();
    StopEdit();
}

void TGridTransCombo::KeyPress(char16_t& Key)
{
    if (Key == u'\r')
        Key = 0;
    TCustomComboBox::KeyPress(Key);
}

void TGridTransCombo::HookEditChild()
{
    TCustomEdit* Edit = GetEditControl();
    if (!Edit || Edit == FHookedEdit)
        return;
    FHookedEdit = Edit;
    TWndMethod Inner = Edit->WindowProc;
    Edit->WindowProc = [this, Inner](TMessage& Message) {
        if (Message.Msg == WM_CHAR && Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        const bool Esc = Message.WParam == VK_ESCAPE && FGrid && GetVisible() && !GetDroppedDown();
        if (Message.Msg == CM_WANTSPECIALKEY && Esc) {
            Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_KEYDOWN && Esc) {
            FGrid->CancelFixedCellEdit();
            return;
        }
        Inner(Message);
    };
}

// ---- form-control editors ----

void FormControlEditorKey(TWinControl* Editor, char16_t& Key)
{
    auto* Grid = dynamic_cast<TDedOzovedUrad*>(Editor->GetParent());
    if (!Grid || (Key != u'\r' && Key != u'\t'))
        return;
    const bool Tab = Key == u'\t';
    Key = 0;
    Grid->FormControlKey(Tab);
}

void TControlEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        if (Message.WParam == VK_TAB || Message.WParam == VK_ESCAPE) {
            Message.Result = 1;
            return;
        }
    }
    TMaskEdit::Dispatch(Message);
}

// Esc in a form control's editor cancels its edit (true when it did).
static bool CancelFormControl(TWinControl* Editor)
{
    auto* Grid = dynamic_cast<TDedOzovedUrad*>(Editor->GetParent());
    if (!Grid || !Grid->GetCtrlEditing() || !Editor->GetVisible())
        return false;
    Grid->CancelFormControlEdit();
    return true;
}

void TControlEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && CancelFormControl(this)) {
        Key = 0;
        return;
    }
    TMaskEdit::KeyDown(Key, Shift);
}

void TControlEdit::KeyPress(char16_t& Key)
{
    FormControlEditorKey(this, Key);
    if (Key != 0)
        TMaskEdit::KeyPress(Key);
}

void TControlCombo::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_TAB || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    // Before the list's own Esc, which would close it and so store.
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && CancelFormControl(this))
        return;
    TVovComboBox::Dispatch(Message);
}

void TControlCombo::KeyPress(char16_t& Key)
{
    FormControlEditorKey(this, Key);
    if (Key != 0)
        TVovComboBox::KeyPress(Key);
}

void TControlCombo::HookEditChild()
{
    TCustomEdit* Edit = GetEditControl();
    if (!Edit || Edit == FHookedEdit)
        return;
    FHookedEdit = Edit;
    TWndMethod Inner = Edit->WindowProc;
    Edit->WindowProc = [this, Inner](TMessage& Message) {
        if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_TAB || Message.WParam == VK_ESCAPE)) {
            Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && CancelFormControl(this))
            return;
        if (Message.Msg == WM_CHAR && (Message.WParam == VK_RETURN || Message.WParam == VK_TAB)) {
            char16_t Key = char16_t(Message.WParam);
            FormControlEditorKey(this, Key);
            if (Key == 0) {
                Message.Result = 0;
                return;
            }
        }
        Inner(Message);
    };
}
