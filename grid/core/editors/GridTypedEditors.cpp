// The grid's typed cell editors and the key rules they share.

#include "grid/core/editors/GridTypedEditors.h"

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Clipboard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

QT_PUBLISHED(TGridSpin, QT_PROP(AlwaysValidate))
QT_PUBLISHED(TGridCombo)
QT_PUBLISHED(TGridCheckBox)
QT_PUBLISHED(TGridButton)
QT_PUBLISHED(TGridEditBtn, QT_PROP(StopEditAfterClick))
QT_PUBLISHED(TGridUnitEditBtn)
QT_PUBLISHED(TGridDatePicker, QT_PROP(Weeknumbers), QT_PROP(ShowToday), QT_PROP(ShowTodayCircle))

namespace {

// Character codes as they arrive in WM_CHAR and KeyPress: Backspace, Tab, Enter (carriage return)
// and Esc.
constexpr Char TypedBackspace = 8;
constexpr Char TypedTab = 9;
constexpr Char TypedEnter = 13;
constexpr Char TypedEsc = 27;

bool IsTypedArrow(WORD Key) { return Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN; }
// GetKeyState returns a negative short when the high bit is set, that is while the key is held as
// the current input message was queued.
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool TypedContains(const String& S, Char Ch) { return S.find(Ch) != String::npos; }

// Only a grid that has a parent and can take the focus is given it; otherwise nothing happens and
// the focus stays where it is.
void FocusTypedGrid(TDedOzovedUrad* Grid)
{
    if (Grid->GetParent() && Grid->CanFocus())
        Grid->SetFocus();
}

// AlwaysEdit would open an editor as the grid takes the focus back.
struct TAlwaysEditOff {
    TNavigation* Nav;
    bool Old;
    // Saves the navigation's AlwaysEdit and switches it off; the destructor puts the saved value
    // back when the scope ends, also when it ends by an exception.
    explicit TAlwaysEditOff(TNavigation* N) : Nav(N), Old(N->GetAlwaysEdit()) { Nav->SetAlwaysEdit(false); }
    ~TAlwaysEditOff() { Nav->SetAlwaysEdit(Old); }
    // Not copyable: a copy's destructor would restore the setting a second time.
    TAlwaysEditOff(const TAlwaysEditOff&) = delete;
    TAlwaysEditOff& operator=(const TAlwaysEditOff&) = delete;
};

// The keys the grid's OnKeyDown / OnKeyUp do not see from an editor.
bool IsEditorKey(WORD Key)
{
    // Tab, Enter, Esc, Page Up, Page Down, Up and Down; Left, Right, Home and End are not among
    // them, so the grid's handlers still see those from an editor.
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT
        || Key == VK_UP || Key == VK_DOWN;
}

// A character typed into the editor (not the keys that end the edit) is a
// change of its value, even where it types over the same text.
void NoteTypedKey(TDedOzovedUrad* Grid, char16_t Key)
{
    // Backspace and any character from space upwards count; Tab, Enter, Esc and the other control
    // characters below space do not.
    if (Key == u'\b' || Key >= u' ')
        Grid->NoteEditorChanged();
}

// The grid's key events an editor passes on run inside its edit.
void FireGridKeyDown(TDedOzovedUrad* Grid, WORD& Key, TShiftState Shift)
{
    // Runs only when a handler is set; Key is passed by reference, so a handler that sets it to 0
    // swallows the key for the calling editor too.
    if (Grid->OnKeyDown)
        Grid->InEditHandler([&] { Grid->OnKeyDown(Grid, Key, Shift); });
}

void FireGridKeyUp(TDedOzovedUrad* Grid, WORD& Key, TShiftState Shift)
{
    if (Grid->OnKeyUp)
        Grid->InEditHandler([&] { Grid->OnKeyUp(Grid, Key, Shift); });
}

// The change is noted from the key as typed, before the handler runs, so it is noted even when the
// handler then clears the key.
void FireGridKeyPress(TDedOzovedUrad* Grid, TObject* Sender, char16_t& Key)
{
    NoteTypedKey(Grid, Key);
    if (Grid->OnKeyPress)
        Grid->InEditHandler([&] { Grid->OnKeyPress(Sender, Key); });
}

} // namespace

// ---- shared rules ----

namespace GridEditorRules {

// Null when the owner is not a TDedOzovedUrad; the editors' handlers test FGrid before they use it
// and otherwise fall back to their base control.
TDedOzovedUrad* OwnerGrid(TComponent* AOwner) { return dynamic_cast<TDedOzovedUrad*>(AOwner); }

// The text is written into the cell typed in before validation, so the validation handler reads
// the new value there; on refusal the grid is told, its automatic advance is held off, and callers
// keep the editor open on false.
bool Commit(TDedOzovedUrad* Grid, const String& Offered)
{
    // An editor the user did not change commits the kept text as it is.
    const String Text = Grid->EditorCommitText(Offered);
    Grid->SetEditedCell(Text);
    const bool Valid = Grid->ValidateCell(Text);
    if (!Valid) {
        Grid->EditorCommitRefused();
        // TGridCombo::KeyUp clears this hold again at the next key-up that does not walk out of
        // the editor.
        Grid->SetNoAutoAdvance(true);
    }
    return Valid;
}

// The editor is hidden and the grid focused before navigating, so the move starts from the grid
// with no editor open; Shift held navigates backwards.
void TabOut(TDedOzovedUrad* Grid, TShiftState Shift)
{
    Grid->HideInplaceEdit();
    FocusTypedGrid(Grid);
    Grid->NavigateFromEditor(Shift.Contains(ssShift));
}

// The focus cell is read before DoneInplaceEdit so that a key which moved the focus can be told
// apart from one that left it in place; Key is always cleared at the end.
void Leave(TDedOzovedUrad* Grid, WORD& Key, TShiftState Shift, bool PostShow)
{
    const int Col = Grid->GetCol(), Row = Grid->GetRow();
    Grid->DoneInplaceEdit(Key, Shift);
    // The editor opens on the cell the key took the focus to (Up and Down
    // as Enter), and after Enter; a key that left the focus where it was
    // (Esc, the page keys) ends the edit rather than opening it again.
    const bool Moved = Grid->GetCol() != Col || Grid->GetRow() != Row;
    TNavigation* Nav = Grid->GetNavigation();
    // Both AdvanceOnEnter and AdvanceAutoEdit must be set. With PostShow the reopening is posted
    // as WM_GRIDEDITSHOW, to run after the current key message and only while the grid has a
    // window handle; without it the editor opens at once.
    if ((Moved || Key == VK_RETURN) && Nav->GetAdvanceOnEnter() && Nav->GetAdvanceAutoEdit()) {
        if (PostShow) {
            if (Grid->HandleAllocated())
                PostMessage(Grid->GetHandle(), GridUnit().WM_GRIDEDITSHOW, 0, 0);
        } else {
            Grid->ShowInplaceEdit();
        }
    }
    Key = 0;
}

// Leaves the editor sideways. Beside is the column ControlCellBeside gives in that direction,
// negative for none; the text is committed when Validate is set or such a column exists, and a
// refused commit returns false with the editor still open. With a column beside only the column
// changes; otherwise WalkAlongRow moves on from the old place.
bool WalkOut(TDedOzovedUrad* Grid, const String& Text, bool Forward, bool Validate)
{
    const int Col = Grid->GetCol(), Row = Grid->GetRow();
    const int Beside = Grid->ControlCellBeside(ShownColOf(Col), ShownRowOf(Row), Forward);
    if (Validate || Beside >= 0) {
        if (!Commit(Grid, Text))
            return false;
    }
    Grid->HideInplaceEdit();
    if (Beside >= 0) {
        Grid->SetCol(Beside);
        FocusTypedGrid(Grid);
        return true;
    }
    FocusTypedGrid(Grid);
    Grid->WalkAlongRow(ShownColOf(Col), ShownRowOf(Row), Forward);
    return true;
}

// Returns the first item starting with Typed, both folded by AnsiUpperCase unless the grid's
// lookup is case sensitive; -1 for no list, an empty Typed or no match. E.g. Typed "ab" against
// "Xab", "Abc" gives 1 case-insensitively and -1 case-sensitively.
int CompletionIndex(TDedOzovedUrad* Grid, TStrings* Items, const String& Typed)
{
    if (!Items || Typed.empty())
        return -1;
    const bool CaseSensitive = Grid->GetLookupCaseSensitive();
    const String Want = CaseSensitive ? Typed : AnsiUpperCase(Typed);
    for (int i = 0; i < Items->GetCount(); ++i) {
        const String Item = Items->GetStrings(i);
        const String Cmp = CaseSensitive ? Item : AnsiUpperCase(Item);
        if (Cmp.size() >= Want.size() && Cmp.compare(0, Want.size(), Want) == 0)
            return i;
    }
    return -1;
}

// Digits, Backspace, Tab, Enter and Esc pass; a minus passes only with the caret at 0 and no minus
// anywhere in the text. E.g. "12" with the caret at 0 takes '-', "-12" does not. Anything else
// beeps and is refused.
bool NumericCharAccepted(const String& Text, int SelStart, const String& /*SelText*/, Char Ch)
{
    if (Ch == TypedBackspace || Ch == TypedTab || Ch == TypedEnter || Ch == TypedEsc || (Ch >= u'0' && Ch <= u'9'))
        return true;
    if (Ch == u'-' && !TypedContains(Text, u'-') && SelStart == 0)
        return true;
    MessageBeep(0);
    return false;
}

// Whatever IsNumericEditKey refuses is dropped without a beep. The thousand separator is always
// refused; a minus passes at the start of a text without one, or when the selection holds the
// minus it replaces, and beeps otherwise.
bool FloatCharAccepted(const String& Text, int SelStart, const String& SelText, Char Ch)
{
    if (!VuzEraz::IsNumericEditKey(Ch))
        return false;
    if (Ch == VuzEraz::DecimalSeparatorChar()) {
        // The separator is tested against the text left once the selection it replaces is removed:
        // with '.' as separator, "1.5" with ".5" selected accepts '.', since "1" holds none.
        // SelStart is clamped so the erase never starts past the end.
        String Rest = Text;
        Rest.erase(std::size_t(std::min<int>(SelStart, int(Rest.size()))), SelText.size());
        return !TypedContains(Rest, Ch);
    }
    if (Ch == VuzEraz::ThousandSeparatorChar())
        return false;
    if (Ch == u'-') {
        if ((SelStart == 0 && !TypedContains(Text, u'-')) || TypedContains(SelText, u'-'))
            return true;
        MessageBeep(0);
        return false;
    }
    return true;
}

} // namespace GridEditorRules

using namespace GridEditorRules;

// ---- TGridSpin ----

TGridSpin::TGridSpin(TComponent* AOwner) : TVovSpinEdit(AOwner), FGrid(OwnerGrid(AOwner))
{
    // A new spin's range is 0 to 100 in steps of 1; since the limits differ, ClampValue and
    // PageStep treat it as bounded.
    SetMaxValue(100);
    SetMinValue(0);
    SetIncrement(1);
}

void TGridSpin::UpClick(TObject* Sender)
{
    // The base spin steps first, so the handler receives the value after the step.
    TVovSpinEdit::UpClick(Sender);
    DoSpinClick(true);
}

void TGridSpin::DownClick(TObject* Sender)
{
    TVovSpinEdit::DownClick(Sender);
    DoSpinClick(false);
}

void TGridSpin::DoSpinClick(bool UpDown)
{
    if (!FGrid)
        return;
    // Column and row are read once, before the handler, so the handler is told the cell the click
    // belonged to. The switch picks the one handler matching the spin type, each getting the value
    // in that type's form and true for the up button.
    const int Col = FGrid->GetCol(), Row = FGrid->GetRow();
    // Inside the spin's edit: a handler that moves lines moves the edit.
    FGrid->InEditHandler([&] {
        switch (GetSpinType()) {
        case sptNormal:
            if (FGrid->OnSpinClick)
                FGrid->OnSpinClick(FGrid, Col, Row, GetValue(), UpDown);
            break;
        case sptFloat:
            if (FGrid->OnFloatSpinClick)
                FGrid->OnFloatSpinClick(FGrid, Col, Row, GetFloatValue(), UpDown);
            break;
        case sptDate:
            if (FGrid->OnDateSpinClick)
                FGrid->OnDateSpinClick(FGrid, Col, Row, GetDateValue(), UpDown);
            break;
        case sptTime:
            if (FGrid->OnTimeSpinClick)
                FGrid->OnTimeSpinClick(FGrid, Col, Row, GetTimeValue(), UpDown);
            break;
        }
    });
}

void TGridSpin::ClampValue()
{
    // Equal limits mean no limits unless AlwaysValidate is set; with it, limits 5 and 5 turn every
    // value into 5. An integer out of range becomes the nearest limit (150 with 0 to 100 gives
    // 100), and a text that differs from IntToStr of the result is rewritten.
    if (GetSpinType() == sptNormal && (GetMinValue() != GetMaxValue() || FAlwaysValidate)) {
        const Integer V = GetValue();
        const Integer C = std::min(std::max(V, GetMinValue()), GetMaxValue());
        if (C != V || GetText() != IntToStr(C))
            SetValue(C);
    } else if (GetSpinType() == sptFloat && (GetMinFloatValue() != GetMaxFloatValue() || FAlwaysValidate)) {
        // Floats compare only the values: the text is rewritten only when the value was out of
        // range.
        const double V = GetFloatValue();
        const double C = std::min(std::max(V, GetMinFloatValue()), GetMaxFloatValue());
        if (C != V)
            SetFloatValue(C);
    }
}

void TGridSpin::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        // The base answers first; Return, Esc, and Tab under goTabs are then claimed with Result
        // 1, so the key is delivered to this control instead of moving the form's focus.
        TVovSpinEdit::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
            || (Message.WParam == VK_TAB && FGrid && FGrid->GetOptions().Contains(goTabs)))
            Message.Result = 1;
        return;
    case WM_KEYDOWN:
        // The page and arrow keys are this editor's: past the base spin's
        // own stepping, straight to the key-down handling.
        if (Message.WParam == VK_PRIOR || Message.WParam == VK_NEXT || Message.WParam == VK_UP
            || Message.WParam == VK_DOWN) {
            TCustomMaskEdit::Dispatch(Message);
            return;
        }
        break;
    case WM_CHAR:
        // Tab and Enter characters are dropped here; their key-down already did their work, and
        // this keeps them out of the edit's text.
        if (Message.WParam == TypedTab || Message.WParam == TypedEnter) {
            Message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TVovSpinEdit::Dispatch(Message);
}

void TGridSpin::KeyPress(char16_t& Key)
{
    // The grid's OnKeyPress sees the character first, with the grid as sender; Esc is then
    // swallowed, and Enter never reaches the base spin.
    if (FGrid)
        FireGridKeyPress(FGrid, FGrid, Key);
    if (Key == TypedEsc)
        Key = 0;
    if (Key == TypedEnter)
        return;
    TVovSpinEdit::KeyPress(Key);
}

// Equal limits are no limits: the page keys then step freely, and Home and
// End leave the value alone.
void TGridSpin::PageStep(WORD Key)
{
    // Page Up adds the increment and Page Down subtracts it, each only while the result stays
    // inside bounded limits: with 0 to 100 by 1, Page Up at 100 does nothing. End goes to Min and
    // Home to Max.
    if (GetSpinType() == sptNormal) {
        const Integer Min = GetMinValue(), Max = GetMaxValue();
        const bool Bounded = Min != Max;
        const Integer V = GetValue();
        switch (Key) {
        case VK_PRIOR:
            if (!Bounded || V + GetIncrement() <= Max)
                SetValue(V + GetIncrement());
            break;
        case VK_NEXT:
            if (!Bounded || V - GetIncrement() >= Min)
                SetValue(V - GetIncrement());
            break;
        case VK_END:
            if (Bounded)
                SetValue(Min);
            break;
        case VK_HOME:
            if (Bounded)
                SetValue(Max);
            break;
        default:
            break;
        }
    } else if (GetSpinType() == sptFloat) {
        const double Min = GetMinFloatValue(), Max = GetMaxFloatValue();
        const bool Bounded = Min != Max;
        const double V = GetFloatValue();
        switch (Key) {
        case VK_PRIOR:
            if (!Bounded || V + GetIncrementFloat() <= Max)
                SetFloatValue(V + GetIncrementFloat());
            break;
        case VK_NEXT:
            if (!Bounded || V - GetIncrementFloat() >= Min)
                SetFloatValue(V - GetIncrementFloat());
            break;
        case VK_END:
            if (Bounded)
                SetFloatValue(Min);
            break;
        case VK_HOME:
            if (Bounded)
                SetFloatValue(Max);
            break;
        default:
            break;
        }
    }
}

void TGridSpin::KeyDown(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TVovSpinEdit::KeyDown(Key, Shift);
        return;
    }
    // OnSpinClick is told after the step, with the integer value whatever the spin type, up
    // meaning Page Up or Home. Only the page keys are consumed here; Home and End go on to the
    // base spin.
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END) {
        PageStep(Key);
        if (FGrid->OnSpinClick)
            FGrid->InEditHandler([&] {
                FGrid->OnSpinClick(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetValue(), Key == VK_PRIOR || Key == VK_HOME);
            });
        if (Key == VK_PRIOR || Key == VK_NEXT) {
            Key = 0;
            return;
        }
    }
    // The keys that end the edit. Esc cancels; the others clamp and commit, and a refused commit
    // shows the cell's edited text with the caret at its end and keeps the editor open.
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_UP || Key == VK_DOWN) {
        if (Key == VK_ESCAPE) {
            // The edit ends giving the cell back its text as kept, not the
            // number the spin would make of it ("n3" and "" are no 0).
            FGrid->MarkEditCancelled();
            SetText(FGrid->GetCellCache());
        } else {
            ClampValue();
            if (!Commit(FGrid, GetText())) {
                SetText(FGrid->GetEditedCell());
                SetSelStart(GetTextLen());
                Invalidate();
                Key = 0;
                return;
            }
            // After a commit the editor shows the text the cell holds, which the validation
            // handler may have changed.
            SetText(FGrid->GetEditedCell());
        }
        // Tab leaves through TabOut only under goTabs; otherwise it ends the edit through Leave
        // like Enter, Esc, Up and Down.
        if (Key == VK_TAB && FGrid->GetOptions().Contains(goTabs)) {
            TabOut(FGrid, Shift);
            Key = 0;
            return;
        }
        Leave(FGrid, Key, Shift);
        return;
    }
    TVovSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::DoExit()
{
    // Clamping comes first so the value the edit ends with stays inside the limits; the editor is
    // hidden only when EditOpenIn reports this spin as holding the open edit.
    ClampValue();
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TVovSpinEdit::DoExit();
}

void TGridSpin::Change()
{
    TVovSpinEdit::Change();
    // OnEditChange fires after the base Change, inside the edit, unless the grid's NoEditChange is
    // set; it is given the focus cell's column and row.
    if (FGrid && !FGrid->GetNoEditChange() && FGrid->OnEditChange)
        FGrid->InEditHandler([this] { FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText()); });
}

// ---- TGridCombo ----

TGridCombo::TGridCombo(TComponent* AOwner) : TVovComboBox(AOwner), FGrid(OwnerGrid(AOwner))
{
    SetButtonWidth(16);
    // The grid completes the text itself, by its Lookup settings.
    SetAutoComplete(false);
}

void TGridCombo::HookEdit()
{
    // Subclasses the edit field once per field: when the combo's edit control changes, the new one
    // is hooked. The old window procedure is kept and called for whatever EditMessage does not
    // finish.
    TCustomEdit* Edit = GetEditControl();
    if (!Edit || Edit == FHookedEdit)
        return;
    FHookedEdit = Edit;
    TWndMethod Old = Edit->WindowProc;
    Edit->WindowProc = [this, Old](TMessage& Message) {
        if (Message.Msg == WM_SETFOCUS) {
            // The field handles its focus first, so FocusGained places the caret after the field's
            // own placement.
            Old(Message);
            FocusGained();
            return;
        }
        if (!EditMessage(Message))
            Old(Message);
    };
}

// The keys of the edit field as the combo's own: true when done with.
bool TGridCombo::EditMessage(TMessage& Message)
{
    // The field's key messages run through the combo's own KeyDown, KeyUp and KeyPress: a key they
    // set to 0 is finished there, and a changed key is written back into WParam for the field.
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
            || (Message.WParam == VK_TAB && FGrid && FGrid->WantsEditorTab())) {
            Message.Result = 1;
            return true;
        }
        return false;
    case WM_KEYDOWN: {
        WORD Key = WORD(Message.WParam);
        KeyDown(Key, KeyDataToShiftState(Message.LParam));
        Message.WParam = Key;
        return Key == 0;
    }
    case WM_KEYUP: {
        WORD Key = WORD(Message.WParam);
        KeyUp(Key, KeyDataToShiftState(Message.LParam));
        Message.WParam = Key;
        return Key == 0;
    }
    case WM_CHAR: {
        char16_t Ch = char16_t(Message.WParam);
        KeyPress(Ch);
        Message.WParam = Ch;
        return Ch == 0;
    }
    default:
        return false;
    }
}

// A drop-down-list style or an open list: in either, the arrows and page keys belong to the list
// rather than ending the edit.
bool TGridCombo::IsListLike() { return GetStyle() == csDropDownList || GetDroppedDown(); }

void TGridCombo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        TVovComboBox::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
            || (Message.WParam == VK_TAB && FGrid && FGrid->WantsEditorTab()))
            Message.Result = 1;
        return;
    case WM_MOUSEWHEEL:
        // The wheel steps through the items here; the list itself never
        // sees it.
        if (FGrid) {
            // The wheel delta is the signed high word of WParam; negative, turned towards the
            // user, steps down.
            WheelStep(short(HIWORD(Message.WParam)) < 0);
            Message.Result = 0;
            return;
        }
        break;
    case WM_SETFOCUS:
        TVovComboBox::Dispatch(Message);
        // A combo without an edit field gets its focus here; one with a field gets it through the
        // hook's WM_SETFOCUS.
        if (!GetEditControl())
            FocusGained();
        return;
    default:
        break;
    }
    TVovComboBox::Dispatch(Message);
}

// Down past the last item stays there and reports nothing: there is no item
// to report.
void TGridCombo::WheelStep(bool Down)
{
    const int Count = GetItems()->GetCount();
    const int Index = GetItemIndex();
    // Up from item 0 or from no item (-1) gives 0; Next equal to Index means already at the top.
    // E.g. Index -1 selects item 0 whether the wheel turns up or down, and Index 0 turned up does
    // nothing.
    int Next = Down ? Index + 1 : std::max(0, Index - 1);
    if (Next >= Count || Count == 0 || Next == Index)
        return;
    SetItemIndex(Next);
    const String Text = GetItems()->GetStrings(Next);
    // Reported with the stored column from GetRealCol; OnEditChange, OnComboChange and
    // OnComboObjectChange fire in that order within one edit handler call.
    const int RCol = FGrid->GetRealCol();
    FGrid->InEditHandler([&] {
        if (FGrid->OnEditChange)
            FGrid->OnEditChange(FGrid, RCol, FGrid->GetRow(), Text);
        if (FGrid->OnComboChange)
            FGrid->OnComboChange(FGrid, RCol, FGrid->GetRow(), Next, Text);
        if (FGrid->OnComboObjectChange)
            FGrid->OnComboObjectChange(FGrid, RCol, FGrid->GetRow(), Next, Text, GetItems()->GetObjects(Next));
    });
}

void TGridCombo::FireComboChange()
{
    // Reports the combo's current index and text; the object is null when no item is selected
    // (index -1) or the index lies beyond the items.
    const int Index = GetItemIndex();
    const int RCol = FGrid->GetRealCol();
    const String Text = GetText();
    FGrid->InEditHandler([&] {
        if (FGrid->OnComboChange)
            FGrid->OnComboChange(FGrid, RCol, FGrid->GetRow(), Index, Text);
        if (FGrid->OnComboObjectChange)
            FGrid->OnComboObjectChange(FGrid, RCol, FGrid->GetRow(), Index, Text,
                Index >= 0 && Index < GetItems()->GetCount() ? GetItems()->GetObjects(Index) : nullptr);
    });
}

// Typing reports the shown column, as every other editor does; only the
// wheel's step reports the stored one.
void TGridCombo::Change()
{
    TVovComboBox::Change();
    if (FGrid && !FGrid->GetNoEditChange() && FGrid->OnEditChange)
        FGrid->InEditHandler([this] { FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText()); });
}

void TGridCombo::KeyPress(char16_t& Key)
{
    if (!FGrid) {
        TVovComboBox::KeyPress(Key);
        return;
    }
    // The grid's OnKeyPress sees the key first, with the combo as sender; then Esc is dropped, and
    // Enter fires OnReturnKey before it and Tab are dropped, so the base combo never sees them.
    FireGridKeyPress(FGrid, this, Key);
    if (Key == TypedEsc)
        Key = 0;
    if (Key == TypedEnter && OnReturnKey)
        OnReturnKey(this);
    if (Key == TypedEnter || Key == TypedTab)
        Key = 0;
    const int Before = GetItemIndex();
    // Read before the base KeyPress, so a change of the count afterwards shows that the base
    // already reported the typed key's pick.
    const int Reports = FGrid->FComboEditorReports;
    TVovComboBox::KeyPress(Key);
    // A pick the combo already reported through its notification is not
    // reported twice.
    if (GetItemIndex() != Before && FGrid->FComboEditorReports == Reports)
        FireComboChange();
}

void TGridCombo::FocusGained()
{
    if (!FGrid)
        return;
    TCustomEdit* Edit = GetEditControl();
    if (!Edit)
        return;
    // Without EditSelectAll the caret goes to the end of the text; PlaceCaretAtClick then runs
    // whatever that setting.
    if (!FGrid->GetNavigation()->GetEditSelectAll())
        Edit->SetSelStart(Edit->GetTextLen());
    FGrid->PlaceCaretAtClick(Edit);
}

void TGridCombo::SizeDropDownWidth()
{
    // Without a grid there is no canvas to measure on, and the list keeps its width.
    if (!FGrid)
        return;
    int W = GetWidth();
    TCanvas* Canvas = FGrid->GetCanvas();
    // The width only grows from the combo's own. With more items than DropDownCount, an item wider
    // than W-25 sets W to its width plus 25; otherwise one wider than W-5 sets W to its width plus
    // 8. E.g. width 100, 5 items, DropDownCount 8, widest item 120: W becomes 128.
    const bool Scrolls = GetItems()->GetCount() > GetDropDownCount();
    for (int i = 0; i < GetItems()->GetCount(); ++i) {
        const int TW = Canvas->TextWidth(GetItems()->GetStrings(i));
        if (Scrolls) {
            if (TW > W - 25)
                W = TW + 25;
        } else if (TW > W - 5) {
            W = TW + 8;
        }
    }
    Perform(CB_SETDROPPEDWIDTH, WPARAM(W), 0);
}

void TGridCombo::DoChange()
{
    // Completion runs only while WorkMode is set (the last key-down was not Backspace or Delete)
    // and the grid's Lookup is on.
    if (!FGrid || !WorkMode || !FGrid->GetLookup())
        return;
    TCustomEdit* Edit = GetEditControl();
    if (!Edit)
        return;
    const String Text = GetText();
    const int Caret = std::min(Edit->GetSelStart(), int(Text.size()));
    // The caret must be past the start with nothing selected; text after the caret is not matched,
    // so "ab|x" looks up "ab".
    if (Caret == 0 || Edit->GetSelLength() != 0)
        return;
    const String Typed = Text.substr(0, std::size_t(Caret));
    // The typed characters stay as typed, the rest of the item follows
    // whole, selected.
    auto Complete = [&](const String& Item) {
        // E.g. typed "ap" matching "Apple" gives "apple" with "ple" selected, so the next typed
        // character replaces the completed tail.
        const String Completed = Typed + Item.substr(Typed.size());
        if (Completed != GetText())
            SetText(Completed);
        Edit->SetSel(int(Typed.size()), int(Completed.size()));
    };
    // The combo's own items come first, and a match there also selects the item and records
    // ItemIdx and ItemChange; the grid's lookup items only complete the text.
    const int Index = CompletionIndex(FGrid, GetItems(), Typed);
    if (Index >= 0) {
        SetItemIndex(Index);
        Complete(GetItems()->GetStrings(Index));
        ItemIdx = Index;
        ItemChange = true;
        return;
    }
    TStringList* Lookup = FGrid->GetLookupItems();
    const int LookupIndex = CompletionIndex(FGrid, Lookup, Typed);
    if (LookupIndex >= 0)
        Complete(Lookup->GetStrings(LookupIndex));
}

void TGridCombo::KeyDown(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TVovComboBox::KeyDown(Key, Shift);
        return;
    }
    // Keys that are neither editor keys nor arrows go to the grid's OnKeyDown first; a handler
    // that clears the key ends it here.
    if (!IsEditorKey(Key) && !IsTypedArrow(Key))
        FireGridKeyDown(FGrid, Key, Shift);
    if (Key == 0)
        return;
    Forced = false;
    const bool ListLike = IsListLike();
    const bool ListStyle = GetStyle() == csDropDownList;
    bool Handled;
    // In list mode Left and Right leave the cell while the list keeps the vertical keys; in edit
    // mode the page keys, End, Up and Down end or steer the edit.
    if (ListLike)
        Handled = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_LEFT || Key == VK_RIGHT;
    else
        Handled = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT
            || Key == VK_END || Key == VK_UP || Key == VK_DOWN;
    // Alt+Down is left to the base combo, where it opens the list.
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        Handled = false;
    // Backspace and Delete switch off the completion DoChange would do at key-up, so a deleted
    // completed tail is not completed again.
    WorkMode = Key != VK_BACK && Key != VK_DELETE;

    // Applies only to a closed list, without Alt, and only when the navigation's ComboGetUpDown
    // does not give the arrows to the combo.
    if ((Key == VK_UP || Key == VK_DOWN) && !GetDroppedDown() && !Shift.Contains(ssAlt)
        && !FGrid->GetNavigation()->GetComboGetUpDown()) {
        // The arrow moves the focus cell, once: the edit is over.
        FGrid->HideInplaceEdit();
        {
            // Scoped so AlwaysEdit is back on before the grid handles the arrow; only the
            // refocusing runs with it off.
            TAlwaysEditOff Off(FGrid->GetNavigation());
            FocusTypedGrid(FGrid);
        }
        WORD K = Key;
        // The grid's own KeyDown moves the focus cell; it gets a copy, so clearing Key here does
        // not depend on what the grid did with it.
        FGrid->KeyDown(K, Shift);
        Key = 0;
        return;
    }
    if (!Handled) {
        TVovComboBox::KeyDown(Key, Shift);
        return;
    }
    // Kept before any commit or cancel changes what the combo shows; in list mode
    // EndCellEditWriting writes this text.
    FGrid->FNewCellText = GetText();
    if (Key == VK_ESCAPE) {
        // The cell gets back its text as kept, not the entry the list
        // shows for it.
        FGrid->MarkEditCancelled();
        SetText(FGrid->GetCellCache());
        SelectItem(FGrid->GetCellCache());
        FGrid->HideInplaceEdit();
        FocusTypedGrid(FGrid);
        Key = 0;
        return;
    }
    // Enter in the open list picks the entry it shows: the user's choice,
    // even of the entry the list opened on.
    if (Key == VK_RETURN && GetDroppedDown())
        FGrid->NoteEditorChanged();
    if (Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        // A refused commit keeps the editor: an editable combo has its whole text selected to be
        // typed over, a drop-down list keeps its selection.
        if (!Commit(FGrid, GetText())) {
            if (!ListStyle)
                SelectAll();
            Key = 0;
            return;
        }
        // The validated text is read from the cell typed in: the handler
        // may have moved the focus (a whole-row selection takes it to the
        // row's last column), and the focus cell's text would be stored.
        if (ListStyle)
            SelectItem(FGrid->GetEditedCell());
        else
            SetText(FGrid->GetEditedCell());
    }
    if (Key == VK_TAB && FGrid->WantsEditorTab()) {
        // Tab closes an open list before committing; a refused commit puts the caret at the end of
        // the field.
        if (GetDroppedDown())
            SetDroppedDown(false);
        if (!Commit(FGrid, GetText())) {
            if (TCustomEdit* Edit = GetEditControl())
                Edit->SetSelStart(Edit->GetTextLen());
            Key = 0;
            return;
        }
        // Only a text the validation changed is written back, so an unchanged combo keeps its item
        // and caret.
        if (const String Validated = FGrid->GetEditedCell(); Validated != GetText()) {
            if (ListStyle)
                SelectItem(Validated);
            else
                SetText(Validated);
        }
        if (FGrid->GetOptions().Contains(goTabs)) {
            // A drop-down list with no item selected skips ending the edit and refocusing, and
            // only navigates.
            if (!(ListStyle && GetItemIndex() < 0)) {
                if (ListLike)
                    FGrid->EndCellEditWriting(FGrid->FNewCellText);
                else
                    FGrid->HideInplaceEdit();
                FocusTypedGrid(FGrid);
            }
            FGrid->NavigateFromEditor(Shift.Contains(ssShift));
            Key = 0;
            return;
        }
        // Without goTabs the Tab is posted to the grid to run after this key, and the code goes on
        // below to end the edit.
        if (FGrid->HandleAllocated())
            PostMessage(FGrid->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    }
    if (ListLike) {
        {
            // In list mode the edit ends by writing the kept text with the mouse setting
            // DirectComboClose off; TRestore puts it back when the block ends, also if the write
            // throws.
            TMouseActions* Mouse = FGrid->GetMouseActions();
            const bool DirectClose = Mouse->GetDirectComboClose();
            Mouse->SetDirectComboClose(false);
            struct TRestore {
                TMouseActions* M;
                bool V;
                ~TRestore() { M->SetDirectComboClose(V); }
            } Restore { Mouse, DirectClose };
            FGrid->EndCellEditWriting(FGrid->FNewCellText);
        }
        // Left and Right go to the neighbouring cell: with SkipReadOnly through MoveToNextCell,
        // Shift held inverting its direction flag, otherwise as the grid's own arrow key.
        if (Key == VK_LEFT || Key == VK_RIGHT) {
            FocusTypedGrid(FGrid);
            if (FGrid->GetNavigation()->GetSkipReadOnly()) {
                FGrid->MoveToNextCell(ShownColOf(FGrid->GetCol()), ShownRowOf(FGrid->GetRow()), true, true,
                    !Shift.Contains(ssShift), false, true);
            } else {
                WORD K = Key;
                FGrid->KeyDown(K, Shift);
            }
            Key = 0;
            return;
        }
        if (Key == VK_PRIOR || Key == VK_NEXT || IsTypedArrow(Key)) {
            Key = 0;
            return;
        }
    } else if (Key == VK_END) {
        TVovComboBox::KeyDown(Key, Shift);
        return;
    }
    FAdvance = true;
    // PostShow is true here, so a reopening runs after this key's message rather than inside it.
    Leave(FGrid, Key, Shift, true);
}

void TGridCombo::KeyUp(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TVovComboBox::KeyUp(Key, Shift);
        return;
    }
    // Unlike the key-down, the arrows do reach the grid's OnKeyUp.
    if (!IsEditorKey(Key))
        FireGridKeyUp(FGrid, Key, Shift);
    TCustomEdit* Edit = GetEditControl();
    // With CursorWalkEditor, an unshifted Left at the start or Right at the end with nothing
    // selected walks out of the editor, validating in both directions.
    if (Edit && FGrid->GetNavigation()->GetCursorWalkEditor() && !Shift.Contains(ssShift)
        && Edit->GetSelLength() == 0) {
        const bool AtStart = Key == VK_LEFT && Edit->GetSelStart() == 0;
        const bool AtEnd = Key == VK_RIGHT && Edit->GetSelStart() == Edit->GetTextLen();
        if (AtStart || AtEnd) {
            Key = 0;
            WalkOut(FGrid, GetText(), AtEnd, true);
            return;
        }
    }
    // Any other key-up lifts the hold on automatic advance a refused commit set; Enter skips the
    // base KeyUp, and DoChange then completes the typed text.
    FGrid->SetNoAutoAdvance(false);
    if (Key != VK_RETURN)
        TVovComboBox::KeyUp(Key, Shift);
    DoChange();
}

void TGridCombo::DoExit()
{
    // With LookupHistory a typed text no item has is added to this combo's items and, unless
    // present, to the grid's combo items; an empty text adds nothing.
    if (FGrid && FGrid->GetLookupHistory()) {
        const String Text = GetText();
        if (!Text.empty() && GetItems()->IndexOf(Text) < 0) {
            GetItems()->Add(Text);
            if (FGrid->GetComboItems()->IndexOf(Text) < 0)
                FGrid->GetComboItems()->Add(Text);
        }
    }
    // Hidden only when EditOpenIn reports this combo as holding the open edit, so losing the focus
    // after the edit ended elsewhere ends nothing more.
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TVovComboBox::DoExit();
}

// ---- TGridCheckBox ----

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TCheckBox(AOwner), FGrid(OwnerGrid(AOwner)) { }

void TGridCheckBox::Dispatch(TMessage& Message)
{
    // Enter, Esc and the arrows end the edit here rather than move the
    // form's focus.
    if (Message.Msg == CM_WANTSPECIALKEY && FGrid
        && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE || IsTypedArrow(WORD(Message.WParam)))) {
        Message.Result = 1;
        return;
    }
    TCheckBox::Dispatch(Message);
}

void TGridCheckBox::KeyDown(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TCheckBox::KeyDown(Key, Shift);
        return;
    }
    // Space toggles the box at key-down and is consumed there, so the base check box never handles
    // it.
    if (Key == VK_SPACE) {
        SetChecked(!GetChecked());
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE && FGrid->EditOpenIn(this)) {
        // The cell keeps its text, whatever the box shows.
        Key = 0;
        FGrid->MarkEditCancelled();
        FGrid->HideInplaceEdit();
        FocusTypedGrid(FGrid);
        return;
    }
    // Enter and the navigation keys end the edit without MarkEditCancelled, unlike Esc. Enter then
    // moves on through MoveToNextCell (Shift held inverts its direction flag), Up and Down go to
    // the grid as its own arrows, and the page keys, End, Left and Right only end it.
    if (Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || IsTypedArrow(Key)) {
        const WORD K = Key;
        Key = 0;
        FGrid->HideInplaceEdit();
        FocusTypedGrid(FGrid);
        if (K == VK_RETURN) {
            FGrid->MoveToNextCell(ShownColOf(FGrid->GetCol()), ShownRowOf(FGrid->GetRow()), false, true,
                !Shift.Contains(ssShift), false, true);
        } else if (K == VK_UP || K == VK_DOWN) {
            WORD G = K;
            FGrid->KeyDown(G, Shift);
        }
        return;
    }
    TCheckBox::KeyDown(Key, Shift);
}

void TGridCheckBox::DoExit()
{
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TCheckBox::DoExit();
}

// ---- TGridButton ----

TGridButton::TGridButton(TComponent* AOwner) : TButton(AOwner), FGrid(OwnerGrid(AOwner)) { }

void TGridButton::Dispatch(TMessage& Message)
{
    // Esc and the arrows are claimed so they reach KeyDown; Enter and Tab are not claimed.
    if (Message.Msg == CM_WANTSPECIALKEY && FGrid
        && (Message.WParam == VK_ESCAPE || IsTypedArrow(WORD(Message.WParam)))) {
        Message.Result = 1;
        return;
    }
    TButton::Dispatch(Message);
}

void TGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !FGrid) {
        TButton::MouseUp(Button, Shift, X, Y);
        return;
    }
    // EllipsClick gets the caption and gives back the new one; it is stored before the base
    // MouseUp fires the click.
    SetCaption(FGrid->EllipsClick(GetCaption()));
    // Into the record the button edits, wherever the handler moved it.
    if (FGrid->EditOpenIn(this))
        FGrid->SetEditedCell(GetCaption());
    TButton::MouseUp(Button, Shift, X, Y);
    // Checked again after the base MouseUp: a click handler may have ended the edit, and then
    // ClickCurrentCellButton is not run.
    if (FGrid->EditOpenIn(this))
        FGrid->ClickCurrentCellButton();
}

void TGridButton::KeyUp(WORD& Key, TShiftState Shift)
{
    // Space does at key-up what the left click does, storing the new caption, but without the base
    // handling or ClickCurrentCellButton.
    if (Key == VK_SPACE && FGrid) {
        SetCaption(FGrid->EllipsClick(GetCaption()));
        if (FGrid->EditOpenIn(this))
            FGrid->SetEditedCell(GetCaption());
        Invalidate();
        Key = 0;
        return;
    }
    TButton::KeyUp(Key, Shift);
}

void TGridButton::PutAway()
{
    // Hides and disables the button and clears the grid's EditMode directly, without
    // HideInplaceEdit, then focuses the grid; FGrid must not be null.
    SetVisible(false);
    SetEnabled(false);
    FGrid->EditMode = false;
    FocusTypedGrid(FGrid);
}

void TGridButton::KeyDown(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TButton::KeyDown(Key, Shift);
        return;
    }
    // An arrow puts the button away, then is sent to the grid as a key-down and a key-up,
    // synchronously, so the grid moves as if the arrow were pressed on it.
    if (IsTypedArrow(Key)) {
        const WORD K = Key;
        Key = 0;
        PutAway();
        if (FGrid->HandleAllocated()) {
            SendMessage(FGrid->GetHandle(), WM_KEYDOWN, K, 0);
            SendMessage(FGrid->GetHandle(), WM_KEYUP, K, 0);
        }
        return;
    }
    // The cell is restored from the cache before the grid receives its own Esc.
    if (Key == VK_ESCAPE) {
        Key = 0;
        PutAway();
        FGrid->RestoreCellFromCache();
        if (FGrid->HandleAllocated())
            SendMessage(FGrid->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TGridButton::DoExit()
{
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TButton::DoExit();
}

// ---- TGridEditBtn ----

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TVovEditBtn(AOwner), FGrid(OwnerGrid(AOwner))
{
    // The button's click goes to ButtonClick, which replaces the text with EllipsClick's answer
    // and selects it all.
    OnClickBtn = [this](TObject* Sender) { ButtonClick(Sender); };
}

void TGridEditBtn::ButtonClick(TObject*)
{
    if (!FGrid)
        return;
    SetText(FGrid->EllipsClick(GetText()));
    SelectAll();
    Invalidate();
    // With StopEditAfterClick the edit ends right after the click and the grid takes the focus.
    if (FStopEditAfterClick) {
        FGrid->HideInplaceEdit();
        FocusTypedGrid(FGrid);
    }
}

void TGridEditBtn::DoLookup()
{
    // Only the grid's lookup items are searched; nothing completes while text is selected or after
    // Backspace or Delete.
    if (!FGrid || !WorkMode || GetSelLength() != 0 || !FGrid->GetLookup())
        return;
    TStringList* Items = FGrid->GetLookupItems();
    if (!Items || Items->GetCount() == 0)
        return;
    const String Text = GetText();
    const int Caret = std::min(GetSelStart(), int(Text.size()));
    // The typed prefix ends at the caret; with the caret at 0 it is empty and CompletionIndex
    // finds nothing.
    const String Typed = Text.substr(0, std::size_t(Caret));
    const int Index = CompletionIndex(FGrid, Items, Typed);
    if (Index < 0)
        return;
    // The whole of the item, however long.
    const String Completed = Typed + Items->GetStrings(Index).substr(Typed.size());
    if (Completed != Text)
        SetText(Completed);
    // EM_SETSEL selects from the end of the typed part to the end: "ab" against "abc" shows "abc"
    // with "c" selected, so the next typed character replaces it.
    Perform(EM_SETSEL, WPARAM(Typed.size()), LPARAM(Completed.size()));
}

void TGridEditBtn::DoEnter()
{
    TVovEditBtn::DoEnter();
    if (!FGrid)
        return;
    // Without EditSelectAll the caret goes to the end; with the focus helper enabled the focus
    // window is shown over the focus cell's rectangle.
    if (!FGrid->GetNavigation()->GetEditSelectAll())
        SetSelStart(GetTextLen());
    if (FGrid->GetFocusHelper()->GetEnabled())
        FGrid->ShowFocusWindow(FGrid->CellRect(ShownColOf(FGrid->GetCol()), ShownRowOf(FGrid->GetRow())));
}

void TGridEditBtn::DoExit()
{
    // The focus window is hidden only together with the edit, and only while this editor holds it.
    if (FGrid && FGrid->EditOpenIn(this)) {
        if (FGrid->GetFocusHelper()->GetEnabled())
            FGrid->HideFocusWindow();
        FGrid->HideInplaceEdit();
    }
    TVovEditBtn::DoExit();
}

void TGridEditBtn::DblClick()
{
    TVovEditBtn::DblClick();
    // The handler receives row before column.
    if (FGrid && FGrid->OnDblClickCell)
        FGrid->InEditHandler([this] { FGrid->OnDblClickCell(FGrid, FGrid->GetRow(), FGrid->GetCol()); });
}

void TGridEditBtn::Change()
{
    TVovEditBtn::Change();
    if (FGrid && !FGrid->GetNoEditChange() && FGrid->OnEditChange)
        FGrid->InEditHandler([this] { FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText()); });
}

void TGridEditBtn::Dispatch(TMessage& Message)
{
    // Only inside a grid: WM_CHAR goes through CharFilter first and WM_PASTE goes to Paste instead
    // of the base edit.
    if (FGrid) {
        switch (Message.Msg) {
        case CM_WANTSPECIALKEY:
            TVovEditBtn::Dispatch(Message);
            if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
                || (Message.WParam == VK_TAB && FGrid->WantsEditorTab()))
                Message.Result = 1;
            return;
        case WM_CHAR:
            if (CharFilter(Message))
                return;
            break;
        case WM_PASTE:
            Paste();
            return;
        default:
            break;
        }
    }
    TVovEditBtn::Dispatch(Message);
}

// True when the character was dropped.
bool TGridEditBtn::CharFilter(TMessage& Message)
{
    const Char Ch = Char(Message.WParam);
    // Enter and Tab characters are dropped whatever the editor kind; KeyDown has already acted on
    // those keys.
    if (Ch == TypedEnter || Ch == TypedTab) {
        Message.Result = 0;
        return true;
    }
    // A character typed with Ctrl held passes once, whatever the kind's
    // rule says (Ctrl+H deletes one character).
    if (CtrlDown())
        return false;
    // The kind comes from the grid's EditControl: the numeric and float kinds filter, any other
    // kind accepts every character.
    switch (FGrid->EditControl) {
    case edNumericEditBtn:
        return !NumericCharAccepted(GetText(), GetSelStart(), GetSelText(), Ch);
    case edFloatEditBtn:
        return !FloatCharAccepted(GetText(), GetSelStart(), GetSelText(), Ch);
    default:
        return false;
    }
}

void TGridEditBtn::Paste()
{
    String V;
    // Reads Unicode text up to the first null or the block's end; once the clipboard is open,
    // TClose closes it on every way out of the block, the early returns included.
    if (!OpenClipboard(GetHandle()))
        return;
    {
        struct TClose {
            ~TClose() { CloseClipboard(); }
        } Close;
        HANDLE H = GetClipboardData(CF_UNICODETEXT);
        if (!H)
            return;
        const auto* P = static_cast<const char16_t*>(GlobalLock(H));
        if (!P)
            return;
        const std::size_t N = GlobalSize(H) / sizeof(char16_t);
        V.assign(P, std::find(P, P + N, u'\0'));
        GlobalUnlock(H);
    }
    bool Allow = true;
    // OnClipboardPaste can refuse any paste; OnClipboardBeforePasteCell runs only if it is still
    // allowed, and gets the text and the focus cell.
    FGrid->InEditHandler([&] {
        if (FGrid->OnClipboardPaste)
            FGrid->OnClipboardPaste(this, Allow);
        if (Allow && FGrid->OnClipboardBeforePasteCell)
            FGrid->OnClipboardBeforePasteCell(this, FGrid->GetCol(), FGrid->GetRow(), V, Allow);
    });
    // A handler that ended the edit (its record gone) pastes nowhere.
    if (!Allow || !FGrid->EditOpenIn(this))
        return;
    // One trailing CR LF pair is dropped: "12\r\n" pastes as "12".
    if (V.size() >= 2 && V.compare(V.size() - 2, 2, u"\r\n") == 0)
        V.erase(V.size() - 2);
    const String Text = GetText();
    // The selection is clamped to the text so the replace stays inside it.
    const int SelStart = std::min(GetSelStart(), int(Text.size()));
    const int SelLength = std::min(GetSelLength(), int(Text.size()) - SelStart);
    String NewText = Text;
    NewText.replace(std::size_t(SelStart), std::size_t(SelLength), V);
    SetText(NewText);
    // The new text is stored into the cell at once, not only when the edit ends.
    FGrid->StoreCurrentCellText(GetText());
    // A paste over a selection leaves the pasted text selected, otherwise the caret follows it.
    // E.g. "abcd" with "bc" (1 to 3) selected and "XY" pasted gives "aXYd", selected 1 to 3.
    SetSel(SelLength > 0 ? SelStart : SelStart + int(V.size()), SelStart + int(V.size()));
}

void TGridEditBtn::KeyPress(char16_t& Key)
{
    if (FGrid)
        FireGridKeyPress(FGrid, FGrid, Key);
    // Tab reaches the grid's OnKeyPress but not the base edit.
    if (Key == TypedTab)
        return;
    TVovEditBtn::KeyPress(Key);
}

void TGridEditBtn::KeyUp(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TVovEditBtn::KeyUp(Key, Shift);
        return;
    }
    FireGridKeyUp(FGrid, Key, Shift);
    // Walking out at the end validates; at the start it does not, and the caret must have been at
    // 0 before the key as well: with the caret at 1, Left moves it to the start and stays in the
    // field.
    if (FGrid->GetNavigation()->GetCursorWalkEditor() && !Shift.Contains(ssShift) && GetSelLength() == 0) {
        const bool AtEnd = Key == VK_RIGHT && GetSelStart() == GetTextLen();
        const bool AtStart = Key == VK_LEFT && GetSelStart() == 0 && FSelKeyDown == 0;
        if (AtEnd || AtStart) {
            Key = 0;
            WalkOut(FGrid, GetText(), AtEnd, AtEnd);
            return;
        }
    }
    if (Key != VK_RETURN)
        TVovEditBtn::KeyUp(Key, Shift);
    // Completion runs after the key has taken effect on the text.
    DoLookup();
}

void TGridEditBtn::KeyDown(WORD& Key, TShiftState Shift)
{
    if (!FGrid) {
        TVovEditBtn::KeyDown(Key, Shift);
        return;
    }
    if (!IsEditorKey(Key))
        FireGridKeyDown(FGrid, Key, Shift);
    WorkMode = Key != VK_BACK && Key != VK_DELETE;
    // The caret at key-down, kept for KeyUp to tell a Left that reached the start from one pressed
    // there.
    FSelKeyDown = GetSelStart();
    // Ctrl combinations and non-editor keys go to the base edit; the editor keys go first to the
    // editor's own OnKeyDown, which may clear them.
    if (Shift.Contains(ssCtrl) || !IsEditorKey(Key)) {
        TVovEditBtn::KeyDown(Key, Shift);
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    // Tab, Enter, Up and Down commit; the field then shows GetNewCellText whatever the outcome,
    // and on refusal its whole text is selected and the editor stays open.
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        const bool Valid = Commit(FGrid, GetText());
        SetText(FGrid->GetNewCellText());
        if (!Valid) {
            SelectAll();
            Invalidate();
            Key = 0;
            return;
        }
    }
    // Without goTabs the Tab is posted to the grid to run after this key, and the edit then ends
    // through Leave.
    if (Key == VK_TAB && FGrid->WantsEditorTab()) {
        if (FGrid->GetOptions().Contains(goTabs)) {
            TabOut(FGrid, Shift);
            Key = 0;
            return;
        }
        if (FGrid->HandleAllocated())
            PostMessage(FGrid->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    }
    if (Key == VK_ESCAPE) {
        // Stored as kept, not as the mask would shape it.
        FGrid->MarkEditCancelled();
        SetText(FGrid->GetCellCache());
    }
    Leave(FGrid, Key, Shift);
}

// ---- TGridUnitEditBtn ----

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TVovUnitEditBtn(AOwner), FGrid(OwnerGrid(AOwner))
{
    OnClickBtn = [this](TObject* Sender) { ButtonClick(Sender); };
    // A change of unit goes to the grid's UnitChanged at once, while the edit is still open.
    OnUnitChanged = [this](TObject*, const String& NewUnit) {
        if (FGrid)
            FGrid->UnitChanged(this, NewUnit);
    };
}

void TGridUnitEditBtn::ButtonClick(TObject*)
{
    if (!FGrid)
        return;
    SetText(FGrid->EllipsClick(GetText()));
    SelectAll();
    Invalidate();
}

void TGridUnitEditBtn::DoExit()
{
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TVovUnitEditBtn::DoExit();
}

void TGridUnitEditBtn::Dispatch(TMessage& Message)
{
    if (FGrid) {
        if (Message.Msg == CM_WANTSPECIALKEY) {
            TVovUnitEditBtn::Dispatch(Message);
            if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
                || (Message.WParam == VK_TAB && FGrid->GetOptions().Contains(goTabs)))
                Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_CHAR && CharFilter(Message))
            return;
    }
    TVovUnitEditBtn::Dispatch(Message);
}

bool TGridUnitEditBtn::CharFilter(TMessage& Message)
{
    const Char Ch = Char(Message.WParam);
    // Only Enter is always dropped here; Tab characters pass to the base edit.
    if (Ch == TypedEnter) {
        Message.Result = 0;
        return true;
    }
    if (CtrlDown())
        return false;
    switch (FGrid->EditControl) {
    case edNumericUnitEditBtn:
        return !NumericCharAccepted(GetText(), GetSelStart(), GetSelText(), Ch);
    case edFloatUnitEditBtn:
        return !FloatCharAccepted(GetText(), GetSelStart(), GetSelText(), Ch);
    default:
        return false;
    }
}

void TGridUnitEditBtn::KeyDown(WORD& Key, TShiftState Shift)
{
    const bool Handled = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR
        || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    if (!FGrid || !Handled) {
        TVovUnitEditBtn::KeyDown(Key, Shift);
        return;
    }
    // The text is committed joined with its unit; on refusal the field shows the cell's edited
    // text and the editor stays open, on success text and unit are set back from the cell's text.
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        if (!Commit(FGrid, GetTextAndUnit())) {
            SetText(FGrid->GetEditedCell());
            Key = 0;
            return;
        }
        SetTextAndUnit(FGrid->GetEditedCell());
    }
    // With AdvanceOnEnter, Enter ends the edit and moves on directly; without it Enter ends it in
    // DoneInplaceEdit below.
    if (Key == VK_RETURN && FGrid->GetNavigation()->GetAdvanceOnEnter()) {
        Key = 0;
        FGrid->HideInplaceEdit();
        FocusTypedGrid(FGrid);
        FGrid->MoveToNextCell(ShownColOf(FGrid->GetCol()), ShownRowOf(FGrid->GetRow()), false, true,
            !Shift.Contains(ssShift), false, true);
        return;
    }
    if (Key == VK_TAB && FGrid->GetOptions().Contains(goTabs)) {
        TabOut(FGrid, Shift);
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        // The cell follows the typed text: the text the edit began with
        // goes back, as kept.
        FGrid->MarkEditCancelled();
        SetUnitID(String());
        SetText(FGrid->GetCellCache());
    }
    // Every other handled key ends here in DoneInplaceEdit; unlike Leave, nothing reopens the
    // editor.
    FGrid->DoneInplaceEdit(Key, Shift);
    Key = 0;
}

// ---- TGridDatePicker ----

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TVovDateTimePicker(AOwner), FGrid(OwnerGrid(AOwner)) { }

void TGridDatePicker::SaveParts()
{
    // The parts before a typed digit, for ShiftFieldFocus to compare with the value after it.
    DecodeDate(GetDateTime(), Fy, Fm, Fd);
    DecodeTime(GetDateTime(), Fth, Ftm, Fts, Ftms);
}

// Moves to the next field by a posted Right key once a typed digit changed the value. With a
// Format there is no move while the field named by its last letter changed, nor when nothing did:
// with "dd.MM.yyyy" a day digit moves on, a year digit does not. Without a Format, only a changed
// day or month moves.
void TGridDatePicker::ShiftFieldFocus()
{
    Word y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(GetDateTime(), y, m, d);
    DecodeTime(GetDateTime(), h, mi, s, ms);
    if (GetKind() == dtkTime) {
        if (h == Fth && mi == Ftm && s == Fts)
            return;
    } else if (!GetFormat().empty()) {
        const Char Last = GetFormat().back();
        if (((Last == u'd' || Last == u'D') && d != Fd) || ((Last == u'm' || Last == u'M') && m != Fm)
            || ((Last == u'y' || Last == u'Y') && y != Fy))
            return;
        if (d == Fd && m == Fm && y == Fy)
            return;
    } else if (d == Fd && m == Fm) {
        return;
    }
    if (HandleAllocated())
        PostMessage(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
}

void TGridDatePicker::Dispatch(TMessage& Message)
{
    // Posted by KeyPress after a digit, so the picker has already taken it.
    if (Message.Msg == GridUnit().WM_DTPSHIFTFOCUS) {
        ShiftFieldFocus();
        return;
    }
    if (Message.Msg == WM_NCPAINT) {
        // The border is painted over after each of the picker's own non-client paintings, so it
        // never stays visible.
        TVovDateTimePicker::Dispatch(Message);
        HideBorder();
        return;
    }
    if (FGrid && Message.Msg == CM_WANTSPECIALKEY) {
        TVovDateTimePicker::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
            || (Message.WParam == VK_TAB && FGrid->WantsEditorTab()))
            Message.Result = 1;
        return;
    }
    TVovDateTimePicker::Dispatch(Message);
}

// Two window-coloured rectangles over the window's outer edge: in a cell
// the picker shows no border.
void TGridDatePicker::HideBorder()
{
    if (!HandleAllocated())
        return;
    // The window DC covers the whole window, its non-client edge included; the two frames cover
    // the outer two pixels all round.
    HDC DC = GetWindowDC(GetHandle());
    if (!DC)
        return;
    RECT R { 0, 0, GetWidth(), GetHeight() };
    HBRUSH Brush = GetSysColorBrush(COLOR_WINDOW);
    FrameRect(DC, &R, Brush);
    R = RECT { 1, 1, GetWidth() - 1, GetHeight() - 1 };
    FrameRect(DC, &R, Brush);
    ReleaseDC(GetHandle(), DC);
}

void TGridDatePicker::DropDown()
{
    // Set before the base DropDown and cleared before the base CloseUp, so it tells whether the
    // calendar is open while their handlers run.
    FOldDropped = true;
    TVovDateTimePicker::DropDown();
}

void TGridDatePicker::CloseUp()
{
    FOldDropped = false;
    TVovDateTimePicker::CloseUp();
}

void TGridDatePicker::KeyPress(char16_t& Key)
{
    if (Key >= u'0' && Key <= u'9') {
        SaveParts();
        TVovDateTimePicker::KeyPress(Key);
        // After the picker has taken the digit into its field.
        if (HandleAllocated())
            PostMessage(GetHandle(), GridUnit().WM_DTPSHIFTFOCUS, 0, 0);
    } else {
        TVovDateTimePicker::KeyPress(Key);
    }
    // The grid's OnKeyPress sees each key after the picker has, not first as in the other editors.
    if (FGrid)
        FireGridKeyPress(FGrid, FGrid, Key);
}

void TGridDatePicker::KeyDown(WORD& Key, TShiftState Shift)
{
    // Only Tab, Enter, Esc, the page keys and End are handled here; Up, Down and the other keys
    // stay with the picker's fields.
    const bool Handled = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR
        || Key == VK_NEXT || Key == VK_END;
    // A calendar left open past its edit (the grid ended it) picks for no
    // cell.
    if (!FGrid || !Handled || !FGrid->EditOpenIn(this)) {
        TVovDateTimePicker::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        // The picker is set from the edited cell's text, or to the current time when that text
        // reads as no date (or as no time for a time picker).
        const String Text = FGrid->GetEditedCell();
        TDateTime V = 0;
        const bool Ok = GetKind() == dtkTime ? TryStrToTime(Text, V) : TryStrToDate(Text, V);
        try {
            SetDateTime(Ok ? V : Now());
        } catch (const Exception&) {
            // Outside the picker's range: it keeps its value.
        }
        // The cell keeps its text as kept, a text that is no date too (the
        // date the picker showed for it was none of the cell's); Esc in an
        // open calendar only closes it.
        if (!FOldDropped)
            FGrid->MarkEditCancelled();
    }
    if (Key == VK_RETURN) {
        // The field being typed is taken before the value is read.
        if (HandleAllocated()) {
            SendMessage(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
            SendMessage(GetHandle(), WM_KEYUP, VK_RIGHT, 0);
        }
        // A refused commit keeps the editor and shows GetNewCellText if it reads as a value.
        if (!Commit(FGrid, ValueText())) {
            ShowText(FGrid->GetNewCellText());
            Invalidate();
            Key = 0;
            return;
        }
    }
    if (Key == VK_TAB && FGrid->WantsEditorTab()) {
        // Tab commits too; a refused commit keeps the editor open.
        if (!Commit(FGrid, ValueText())) {
            Key = 0;
            return;
        }
        if (FGrid->GetOptions().Contains(goTabs)) {
            TabOut(FGrid, Shift);
            Key = 0;
            return;
        }
        if (FGrid->HandleAllocated())
            PostMessage(FGrid->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // While the calendar is open the key ends no edit.
    if (!FOldDropped)
        Leave(FGrid, Key, Shift);
}

String DatePickerCellText(const TDateTimePicker& Picker)
{
    // An unchecked picker gives an empty cell text; a date picker gives DateToStr of its date
    // alone.
    if (!Picker.GetChecked())
        return String();
    if (Picker.GetKind() != dtkTime)
        return DateToStr(Picker.GetDate());
    // A time picker with a Format of its own gives its text in that form.
    return Picker.GetFormat().empty() ? TimeToStr(Picker.GetTime()) : Picker.DisplayText();
}

String TGridDatePicker::ValueText()
{
    return DatePickerCellText(*this);
}

// The picker shows a text the validation left when it reads as a value.
void TGridDatePicker::ShowText(const String& Text)
{
    TDateTime V = 0;
    // A time picker keeps its date and takes only the time of Text; a date picker takes the whole
    // value. A text that does not read, or a value the picker rejects, leaves it unchanged.
    if (GetKind() == dtkTime ? TryStrToTime(Text, V) : TryStrToDate(Text, V)) {
        try {
            SetDateTime(GetKind() == dtkTime ? TDateTime(DateOf(GetDateTime()) + TimeOf(V)) : V);
        } catch (const Exception&) {
        }
    }
}

void TGridDatePicker::DoExit()
{
    if (FGrid && FGrid->EditOpenIn(this))
        FGrid->HideInplaceEdit();
    TVovDateTimePicker::DoExit();
}

// ---- the date-and-time editor's rules ----

namespace GridDateTimeEditing {

String CellText(TDateTime Value)
{
    // The short date form, a space, then the time in ShortTimeFormat.
    return DateToStr(Value) + u" " + FormatDateTime(FormatSettings.ShortTimeFormat, Value);
}

void Exit(TDedOzovedUrad* Grid)
{
    if (Grid)
        Grid->HideInplaceEdit();
}

bool KeyDown(TDedOzovedUrad* Grid, IGridDateTimePicker& Picker, WORD& Key, TShiftState Shift)
{
    // True when the key was handled here and cleared; false leaves it to the picker.
    if (!Grid)
        return false;
    switch (Key) {
    case VK_ESCAPE: {
        // The picker shows the value of the edit's start again; the cell
        // keeps its text as kept (a program's written since, a text that is
        // no date and time), not a date made of it.
        Picker.PickerSetDateTime(Grid->GetOriginalDateTime());
        Grid->MarkEditCancelled();
        Grid->HideInplaceEdit();
        FocusTypedGrid(Grid);
        Key = 0;
        return true;
    }
    // Enter commits nothing here: HideInplaceEdit ends the edit, and with AdvanceOnEnter the focus
    // moves on to the next cell.
    case VK_RETURN:
        Grid->HideInplaceEdit();
        FocusTypedGrid(Grid);
        if (Grid->GetNavigation()->GetAdvanceOnEnter())
            Grid->MoveToNextCell(ShownColOf(Grid->GetCol()), ShownRowOf(Grid->GetRow()), false, true,
                !Shift.Contains(ssShift), false, true);
        Key = 0;
        return true;
    case VK_TAB: {
        const bool Backward = Shift.Contains(ssShift);
        const bool TimePart = Picker.TimePartFocused();
        // Tab leaves the cell only past the picker's ends: forwards from the time part, or Shift
        // alone held backwards from the date part; otherwise false leaves the key to the picker.
        const bool LeavesCell = (!Backward && TimePart) || (Backward && !TimePart && Shift == TShiftState { ssShift });
        if (!Grid->WantsEditorTab() || !LeavesCell)
            return false;
        // The value is read before HideInplaceEdit and written through CellText once the editor is
        // gone, so the cell gets the picker's value in the date-and-time form.
        const TDateTime Value = Picker.PickerDateTime();
        Grid->HideInplaceEdit();
        FocusTypedGrid(Grid);
        Grid->SetCurrentCell(CellText(Value));
        Grid->NavigateFromEditor(Backward);
        Key = 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace GridDateTimeEditing
