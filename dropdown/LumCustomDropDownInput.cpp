// The drop-down edit as the host of its input rules: the key, character,
// special-key, focus, mouse and clipboard messages go through the rules,
// and the rules reach the edit window through TInputHost.

#include <algorithm>

#include "dropdown/LumCustomDropDown.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Caret.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// The text on the clipboard, empty when there is none.
String ClipboardText(HWND Owner)
{
    // Returns an empty string when the clipboard cannot be opened, for example while another
    // window holds it open.
    String Text;
    if (!OpenClipboard(Owner))
        return Text;
    if (HANDLE H = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* P = static_cast<const char16_t*>(GlobalLock(H))) {
            // N counts UTF-16 units in the whole memory block, which may be larger than the
            // string, so the copy stops at the first terminating zero or at the block's end,
            // whichever comes first.
            const std::size_t N = GlobalSize(H) / sizeof(char16_t);
            Text.assign(P, std::find(P, P + N, u'\0'));
            GlobalUnlock(H);
        }
    }
    // Reached on every path after a successful open, so the clipboard is always released, even
    // when it holds no Unicode text.
    CloseClipboard();
    return Text;
}

// Sets a flag for one scope.
struct FlagGuard {
    bool& Flag;
    bool Saved;
    // The previous value is kept and written back in the destructor, so nested guards on the same
    // flag each restore what they found.
    explicit FlagGuard(bool& F, bool Value = true) : Flag(F), Saved(F) { Flag = Value; }
    ~FlagGuard() { Flag = Saved; }
};

} // namespace

// The only way the rules object reaches the edit: each call reads or changes the edit's own state.
// M is set only while a key or character message is being handled.
class TLumCustomDropDown::TInputHost : public LumDropDown::IDropDownInputHost {
public:
    // Message is the key or character message being handled, for the edit's
    // own handling of it.
    TInputHost(TLumCustomDropDown& Edit, TMessage* Message = nullptr) : E(Edit), M(Message) { }

    String WindowText() override { return E.GetEditText(); }
    void SetWindowText(const String& Text) override
    {
        // Text rewritten by the rules goes to the mask edit's own SetEditText, and the window's
        // modified state is put back afterwards, so reformatting alone does not mark the edit as
        // modified.
        const bool Modified = E.GetModified();
        E.TCustomMaskEdit::SetEditText(Text);
        E.SetModified(Modified);
    }
    int SelStart() override { return E.GetSelStart(); }
    int SelLength() override { return E.GetSelLength(); }
    void SetSel(int Anchor, int Caret) override { E.SetSel(Anchor, Caret); }
    bool WindowModified() override { return E.GetModified(); }
    // Unlike WindowModified, this reads the component's own flag, not the window's modified state.
    bool IsModified() override { return E.FIsModified; }
    void SetModifiedFlag(bool Value) override { E.SetModifiedFlag(Value); }
    void SetText(const String& Value) override { E.SetText(Value); }
    void DefaultKeyDown(WORD& Key) override
    {
        // With no message, as for hosts made outside message handling, the edit's default key
        // handling is skipped.
        if (!M)
            return;
        // The key is written into the message because the rules may have changed it. It is read
        // back after dispatch because the base handler may change it again.
        M->WParam = Key;
        E.TCustomMaskEdit::Dispatch(*M);
        Key = WORD(M->WParam);
    }
    void DefaultChar(Char& Ch) override
    {
        // A zero character means the rules swallowed it, so the base class never sees it.
        if (!M || Ch == 0)
            return;
        M->WParam = Ch;
        E.TCustomMaskEdit::Dispatch(*M);
        Ch = Char(M->WParam);
    }
    // GetKeyState sets the high bit, making the value negative, while the key is down.
    bool KeyHeld(int VirtualKey) override { return GetKeyState(VirtualKey) < 0; }
    bool DroppedDown() override { return E.FDroppedDown; }
    void ShowDropDown() override { E.ShowDropDown(); }
    void HideDropDown(bool Cancel) override { E.HideDropDown(Cancel); }
    void PostKeyToSelf(WORD Key) override
    {
        // The key is posted, so it is handled only after the current message returns. Nothing is
        // posted before the window exists.
        if (E.HandleAllocated())
            PostMessage(E.GetHandle(), WM_KEYDOWN, Key, 0);
    }
    void PostKeyToParent(UINT Msg, WORD Key) override
    {
        if (E.GetParent() && E.GetParent()->HandleAllocated())
            PostMessage(E.GetParent()->GetHandle(), Msg, Key, 0);
    }
    bool ParentHasFocus() override
    {
        return E.GetParent() && E.GetParent()->HandleAllocated() && ::GetFocus() == E.GetParent()->GetHandle();
    }
    void KeyPressEvent(Char& Key) override
    {
        if (E.OnKeyPress)
            E.OnKeyPress(&E, Key);
    }
    void Change() override { E.Change(); }
    bool GetBlockChange() override { return E.FBlockChange; }
    void SetBlockChange(bool Value) override { E.FBlockChange = Value; }
    double NumericDefaultValue() override { return E.NumericDefaultValue(); }

private:
    TLumCustomDropDown& E;
    TMessage* M;
};

// Takes a fresh copy of the properties on each call. A rules object sees the values from its
// construction, so a setter must store its field before calling this.
LumDropDown::TInputSettings TLumCustomDropDown::InputSettings() const
{
    LumDropDown::TInputSettings S;
    S.EditType = FEditType;
    S.Prefix = FPrefix;
    S.Suffix = FSuffix;
    S.ValidChars = FValidChars;
    S.Precision = FPrecision;
    S.LengthLimit = FLengthLimit;
    S.Signed = FSigned;
    S.AutoThousandSeparator = FAutoThousandSeparator;
    S.ExcelStyleDecimalSeparator = FExcelStyleDecimalSeparator;
    S.AllowNumericNullValue = FAllowNumericNullValue;
    S.DefaultHandling = FDefaultHandling;
    S.CanUndo = FCanUndo;
    S.ReturnIsTab = FReturnIsTab;
    S.EditorEnabled = FEditorEnabled;
    S.Enabled = GetEnabled();
    S.ReadOnly = GetReadOnly();
    S.Visible = GetVisible();
    S.AutoSelect = GetAutoSelect();
    S.MaxLength = GetMaxLength();
    S.HasParent = GetParent() != nullptr;
    TCustomForm* Form = GetParentForm(const_cast<TLumCustomDropDown*>(this));
    S.HasParentForm = Form != nullptr;
    S.FormPreviewsKeys = Form && Form->GetKeyPreview();
    return S;
}

// ---- values and selection ----

double TLumCustomDropDown::GetFloatValue()
{
    // Each operation builds the settings, a host and a temporary rules object. State that must
    // outlive one call stays on the edit and is reached through the host, such as FBlockChange and
    // FIsModified.
    const auto S = InputSettings();
    TInputHost Host(*this);
    return LumDropDown::TDropDownInput(S, Host).GetFloatValue();
}

void TLumCustomDropDown::SetFloatValue(double Value)
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).SetFloatValue(Value);
}

void TLumCustomDropDown::SetIntValue(Int64 Value)
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).SetIntValue(Value);
}

void TLumCustomDropDown::ReformatMoney()
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).ReformatMoney();
}

void TLumCustomDropDown::SelectAll()
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).SelectAll();
}

void TLumCustomDropDown::SelectBeforeDecimal()
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).SelectBeforeDecimal();
}

void TLumCustomDropDown::SelectAfterDecimal()
{
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).SelectAfterDecimal();
}

int TLumCustomDropDown::CharFromPos(int X, int Y)
{
    if (!HandleAllocated())
        return 0;
    // The character index is the low word of the result. Coordinates are cut to 16 bits to fit the
    // packed lParam. Without a window the result is 0.
    return LOWORD(Perform(EM_CHARFROMPOS, 0, MAKELPARAM(WORD(X), WORD(Y))));
}

void TLumCustomDropDown::SetEditType(TDropDownEditType Value)
{
    if (Value == FEditType)
        return;
    FEditType = Value;
    // Password mode masks the text and turns off undo, and an existing window is recreated so the
    // change takes effect.
    if (Value == etPassword) {
        SetPasswordChar(u'*');
        FCanUndo = false;
        if (HandleAllocated())
            RecreateWnd();
    } else {
        SetPasswordChar(0);
    }
    // Built after FEditType is stored, so the reset below formats zero under the new type.
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput Rules(S, Host);
    // The current text is replaced by zero for the numeric, float, money and hex types when its
    // ClassifyNumber result is not one that type accepts. All other types keep their text.
    const int Kind = ClassifyNumber(GetText());
    if (Value == etNumeric && Kind != 0)
        Rules.SetIntValue(0);
    else if ((Value == etFloat || Value == etMoney) && Kind > 1)
        Rules.SetFloatValue(0);
    else if (Value == etHex && Kind != 0 && Kind != 5)
        Rules.SetIntValue(0);
}

void TLumCustomDropDown::SetPrecision(short Value)
{
    if (Value == FPrecision)
        return;
    // For other types the value is not even stored, so the precision stays unchanged.
    if (FEditType != etString && FEditType != etFloat && FEditType != etMoney && FEditType != etValidChars)
        return;
    FPrecision = Value;
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput Rules(S, Host);
    // Text that does not classify as a number becomes zero. Otherwise the current value is written
    // back so it shows the new number of decimals.
    if (ClassifyNumber(GetText()) > 1)
        Rules.SetFloatValue(0);
    else
        Rules.SetFloatValue(Rules.GetFloatValue());
}

// ---- messages ----

void TLumCustomDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    // The base class runs first, so the rules get the key as any OnKeyDown handler left it.
    TCustomMaskEdit::KeyDown(Key, Shift);
    const auto S = InputSettings();
    TInputHost Host(*this);
    LumDropDown::TDropDownInput(S, Host).KeyDownEvent(Key, Shift);
}

void TLumCustomDropDown::KeyPress(Char& Key)
{
    TCustomMaskEdit::KeyPress(Key);
    // Cleared after the base class, so OnKeyPress still sees Return but the edit never gets the
    // character.
    if (Key == u'\r')
        Key = 0;
}

void TLumCustomDropDown::DefaultHandler(TMessage& Message)
{
    // Typing over the whole value is announced as a deletion and an
    // insertion; the rules swallow the first announcement, so the change
    // event fires once for the keystroke.
    if (Message.Msg == WM_CHAR && FBlockChange && GetSelLength() > 0 && Char(Message.WParam) >= 0x20 && !GetReadOnly()
        && HandleAllocated())
        ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), String(), true);
    // After the selection has been deleted above, the character is inserted at the caret.
    TCustomMaskEdit::DefaultHandler(Message);
}

// Returns true when the message has been dealt with here, false when it is left to the usual
// handling.
bool TLumCustomDropDown::InputMessage(TMessage& Message)
{
    const bool Designing = GetComponentState().Contains(csDesigning);
    const bool Loading = GetComponentState().Contains(csLoading);
    switch (Message.Msg) {
    case WM_KEYDOWN: {
        if (Designing)
            return false;
        WORD Key = WORD(Message.WParam);
        const auto S = InputSettings();
        // The host gets the message so the rules can call the base key handling through
        // DefaultKeyDown.
        TInputHost Host(*this, &Message);
        LumDropDown::TDropDownInput(S, Host).KeyDownMessage(Key, KeyDataToShiftState(Message.LParam), Message.LParam);
        // The key, possibly changed by the rules, goes back into the message.
        Message.WParam = Key;
        Message.Result = 0;
        return true;
    }
    case WM_CHAR: {
        Char Ch = Char(Message.WParam);
        const auto S = InputSettings();
        TInputHost Host(*this, &Message);
        // The character as the rules left it goes back into the message. A zero here means the
        // base class was not asked.
        Message.Result = LumDropDown::TDropDownInput(S, Host).CharMessage(Ch, Message.LParam);
        Message.WParam = Ch;
        return true;
    }
    case CM_WANTSPECIALKEY: {
        const auto S = InputSettings();
        TInputHost Host(*this);
        bool Answered = false;
        // The lambda asks the base class for its own answer about a key by dispatching a copy, so
        // the original message is untouched. When the rules give no answer, the result is 0.
        const LRESULT Result = LumDropDown::TDropDownInput(S, Host).WantSpecialKey(
            WORD(Message.WParam),
            [&](WORD Key) {
                TMessage Inner = Message;
                Inner.WParam = Key;
                Inner.Result = 0;
                TCustomMaskEdit::Dispatch(Inner);
                return Inner.Result;
            },
            Answered);
        Message.Result = Answered ? Result : 0;
        return true;
    }
    case WM_SETFOCUS: {
        // While loading, focus messages are left to the usual handling.
        if (Loading)
            return false;
        // The base class handles the focus gain before the rules apply their focus behaviour.
        TCustomMaskEdit::Dispatch(Message);
        if (FEditorEnabled) {
            const auto S = InputSettings();
            TInputHost Host(*this);
            LumDropDown::TDropDownInput(S, Host).SetFocusRules();
        } else {
            // Nothing is typed here: no caret, and the focused look is drawn.
            HideCaret(GetHandle());
            Invalidate();
        }
        return true;
    }
    case WM_KILLFOCUS: {
        if (Loading)
            return false;
        {
            const auto S = InputSettings();
            TInputHost Host(*this);
            LumDropDown::TDropDownInput(S, Host).KillFocusRules();
        }
        TCustomMaskEdit::Dispatch(Message);
        // Repaints when the empty-text hint is due or the non-editable look must be redrawn.
        if ((!FEmptyText.empty() && GetText().empty()) || !FEditorEnabled)
            Invalidate();
        return true;
    }
    case WM_LBUTTONDOWN: {
        if (!FEditorEnabled) {
            // A non-editable edit acts like its button: the click opens the drop-down.
            TCustomMaskEdit::Dispatch(Message);
            DropDownButtonClick(this);
            return true;
        }
        const auto S = InputSettings();
        TInputHost Host(*this);
        const int At = CharFromPos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        // A press that the rules accept inside the selection is kept from the base class.
        // FButtonDown makes the release place the caret where the mouse is let go.
        if (LumDropDown::TDropDownInput(S, Host).PressInsideSelection(At, Focused())) {
            FButtonDown = true;
            return true;
        }
        return false;
    }
    case WM_LBUTTONUP: {
        // Non-editable and read-only edits redraw their focused text on release.
        if (!FEditorEnabled || GetReadOnly())
            DrawFocusedText();
        // Collapses the selection only after a press that was kept from the base class.
        if (FButtonDown) {
            const int At = CharFromPos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            SetSel(At, At);
        }
        FButtonDown = false;
        TCustomMaskEdit::Dispatch(Message);
        const auto S = InputSettings();
        TInputHost Host(*this);
        LumDropDown::TDropDownInput(S, Host).ReleaseFences();
        return true;
    }
    case WM_CUT: {
        const auto S = InputSettings();
        TInputHost Host(*this);
        const bool Allowed = LumDropDown::TDropDownInput(S, Host).AllowCut([this](const String& Part) {
            bool Allow = true;
            if (FOnClipboardCut)
                FOnClipboardCut(this, Part, Allow);
            return Allow;
        });
        if (Allowed) {
            // While the cut is dispatched FBlockCopy is set, so a WM_COPY handled during it skips
            // the copy event.
            FlagGuard Cutting(FBlockCopy);
            TCustomMaskEdit::Dispatch(Message);
        }
        return true;
    }
    case WM_COPY: {
        // The copy handler is asked only when one is assigned and no cut is running. A veto
        // swallows the message; otherwise false lets the copy go ahead.
        if (FOnClipboardCopy && !FBlockCopy) {
            const auto S = InputSettings();
            TInputHost Host(*this);
            const bool Allowed = LumDropDown::TDropDownInput(S, Host).AllowCopy([this](const String& Part) {
                bool Allow = true;
                FOnClipboardCopy(this, Part, Allow);
                return Allow;
            });
            if (!Allowed)
                return true;
        }
        return false;
    }
    case WM_PASTE: {
        // Swallowed without pasting when read-only or when no Unicode text is offered.
        if (GetReadOnly() || !IsClipboardFormatAvailable(CF_UNICODETEXT))
            return true;
        const auto S = InputSettings();
        TInputHost Host(*this);
        // The handler receives the text as it would read after the paste and can refuse it.
        LumDropDown::TDropDownInput(S, Host).Paste(ClipboardText(GetHandle()), [this](const String& Predicted) {
            bool Allow = true;
            if (FOnClipboardPaste)
                FOnClipboardPaste(this, Predicted, Allow);
            return Allow;
        });
        return true;
    }
    default:
        return false;
    }
}
