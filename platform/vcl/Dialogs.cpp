/*
 * Builds the program's message boxes, message dialogs, input prompts and open/save file dialogs as
 * ordinary forms laid out in code. Each dialog first fills a TDialogRecord and offers it to the
 * installed dialog hook (AskHook). A hook answer stands in for showing the form; with no answer
 * the form runs modally, and file dialogs first try the desktop's chooser. An optional accept
 * callback is applied both to hook answers and, as the form's close query, to the user's choice,
 * so a dialog can refuse to close. TDialogAnswers is a hook that replays queued answers and
 * records each dialog offered to it, and InstallDialogs routes the application's message box
 * handler into MessageBox.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ControlPaint.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/FileChooserPortal.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/vcl/TaskWindows.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TCommonDialog, QT_EVENT(OnShow), QT_EVENT(OnClose))
QT_PUBLISHED(TOpenDialog, QT_PROP(FileName), QT_PROP(DefaultExt), QT_PROP(Filter), QT_PROP(FilterIndex),
    QT_PROP(InitialDir), QT_PROP(Title), QT_PROP(Options))
QT_PUBLISHED(TSaveDialog)

namespace {

// The single hook slot shared by SetDialogHook, AskHook and TDialogAnswers; it is allocated once
// and never destroyed, so it stays usable however late in shutdown a dialog runs.
TDialogHook& Hook()
{
    static auto* hook = new TDialogHook();
    return *hook;
}

// Layout metrics in pixels shared by every dialog built here; the message and input forms compute
// their client sizes from these.
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
constexpr int Edge = 12;
constexpr int IconExtent = 32;
constexpr int MaxTextWidth = 380;

// The picture of a message dialog's type.
class TDialogIcon : public TGraphicControl {
    QT_CLASS(TDialogIcon, TGraphicControl)
public:
    TDialogIcon(TComponent* AOwner, TMessageDialogType Type) : TGraphicControl(AOwner), m_type(Type)
    {
        m_width = IconExtent;
        m_height = IconExtent;
    }

protected:
    // Draws a filled shape with a one-character glyph: a triangle for warnings and a circle for
    // every other type.
    void Paint() override
    {
        HDC dc = GetCanvas()->GetHandle();
        const int s = IconExtent;
        // The stock null pen means the shape is drawn without an outline.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        COLORREF fill = RGB(0x1E, 0x64, 0xC8);
        const char16_t* glyph = u"i";
        switch (m_type) {
        case mtWarning: fill = RGB(0xF0, 0xC0, 0x00); glyph = u"!"; break;
        case mtError: fill = RGB(0xD0, 0x20, 0x20); glyph = u"X"; break;
        case mtConfirmation: glyph = u"?"; break;
        default: break;
        }
        HBRUSH brush = CreateSolidBrush(fill);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // The triangle's points span the full IconExtent square, with its apex centred at the top.
        if (m_type == mtWarning) {
            const POINT triangle[3] = { { s / 2, 1 }, { s - 1, s - 2 }, { 0, s - 2 } };
            Polygon(dc, triangle, 3);
        } else {
            Ellipse(dc, 0, 0, s, s);
        }
        // The previous brush and pen are selected back before the brush is deleted, so the DC
        // never holds a deleted object.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        TFont font;
        font.SetName(u"Arial");
        font.SetSize(14);
        font.SetStyle({ fsBold });
        // For the triangle the glyph box starts 4 pixels lower, so the character sits in the wider
        // lower part of the shape; the glyph is black there and white on the circles.
        TRect r { 0, m_type == mtWarning ? 4 : 0, s, s };
        DrawTextIn(dc, &font, glyph, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
            m_type == mtWarning ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }

private:
    TMessageDialogType m_type;
};

QT_PUBLISHED(TDialogIcon)

struct TButtonSpec {
    String Caption;
    TModalResult Result;
};

// Measures the wrapped size of text in the given font at most MaxTextWidth wide; DT_CALCRECT makes
// DrawTextIn only grow the rectangle, so the result's width can be under 380 and its height covers
// every wrapped line.
TSize TextBlock(TFont* font, const String& text)
{
    TMeasureDC dc;
    TRect r { 0, 0, MaxTextWidth, 0 };
    // Empty text is measured as one space so the block still keeps one line's height.
    DrawTextIn(dc, font, text.empty() ? String(u" ") : text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS, 0);
    return { r.Width(), r.Height() };
}

// Creates an unowned dialog-style form centred on screen; the returned unique_ptr is its only
// owner, and controls created with the form as owner go with it.
std::unique_ptr<TForm> NewDialogForm(const String& caption)
{
    auto form = std::make_unique<TForm>(nullptr, 0);
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons({ biSystemMenu });
    form->SetPosition(poScreenCenter);
    form->SetCaption(caption);
    return form;
}

// Adds the buttons in a centred row at `top`; answers the row's width.
std::vector<TButton*> AddButtons(TForm* form, const std::vector<TButtonSpec>& specs, int top, int clientWidth,
    int defaultIndex, int cancelIndex)
{
    std::vector<TButton*> buttons;
    // Total row width: for 3 buttons this is 3 * 75 + 2 * 6 = 237; for no buttons the gap term is
    // clamped to 0.
    const int row = int(specs.size()) * ButtonWidth + std::max(0, int(specs.size()) - 1) * ButtonGap;
    // Centres the row, e.g. in a 300-pixel client area x starts at (300 - 237) / 2 = 31.
    int x = (clientWidth - row) / 2;
    for (int i = 0; i < int(specs.size()); ++i) {
        auto* b = new TButton(form);
        b->SetParent(form);
        b->SetBounds(x, top, ButtonWidth, ButtonHeight);
        b->SetCaption(specs[std::size_t(i)].Caption);
        b->SetModalResult(specs[std::size_t(i)].Result);
        // At most one button is default and one is cancel; an index of -1 or out of range marks
        // none.
        b->SetDefault(i == defaultIndex);
        b->SetCancel(i == cancelIndex);
        b->SetTabOrder(i);
        buttons.push_back(b);
        x += ButtonWidth + ButtonGap;
    }
    // The default button also gets the focus, so Enter answers it at once; without a valid default
    // the focus is left to the form.
    if (defaultIndex >= 0 && defaultIndex < int(buttons.size()))
        form->SetActiveControl(buttons[std::size_t(defaultIndex)]);
    return buttons;
}

// The message form: icon, text, buttons.
std::unique_ptr<TForm> BuildMessageForm(const String& text, const String& caption, TMessageDialogType type,
    const std::vector<TButtonSpec>& specs, int defaultIndex, int cancelIndex)
{
    auto form = NewDialogForm(caption);
    TForm* f = form.get();
    // The text is measured before anything is placed, since every other size depends on it.
    const TSize block = TextBlock(f->GetFont(), text);
    int left = Edge;
    if (type != mtCustom) {
        auto* icon = new TDialogIcon(f, type);
        icon->SetParent(f);
        icon->SetBounds(Edge, Edge, IconExtent, IconExtent);
        icon->SetName(u"Image");
        // With an icon the text starts 12 + 32 + 12 = 56 pixels in; mtCustom gets no icon and the
        // text starts at Edge.
        left += IconExtent + Edge;
    }
    auto* label = new TLabel(f);
    label->SetName(u"Message");
    label->SetParent(f);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetShowAccelChar(false);
    // Text shorter than the icon is centred against it, e.g. a 16-pixel block is moved down (32 -
    // 16) / 2 = 8; the extra 2 pixels of width keep the measured text from wrapping again.
    label->SetBounds(left, Edge + (type != mtCustom && block.cy < IconExtent ? (IconExtent - block.cy) / 2 : 0),
        block.cx + 2, block.cy);
    label->SetCaption(text);
    const int buttonsWidth = int(specs.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    // The form is as wide as the wider of the text block and the button row, each with its
    // margins.
    const int clientWidth = std::max(left + block.cx + Edge, buttonsWidth + 2 * Edge);
    // Buttons go below whichever is taller, the text or the icon.
    const int textBottom = Edge + std::max(block.cy, type != mtCustom ? IconExtent : 0);
    const int buttonsTop = textBottom + Edge + 4;
    f->SetClientWidth(clientWidth);
    f->SetClientHeight(buttonsTop + ButtonHeight + Edge);
    AddButtons(f, specs, buttonsTop, clientWidth, defaultIndex, cancelIndex);
    return form;
}

// Fills record.Buttons with the form's button captions in reading order (top to bottom, then left
// to right) and names the default one by caption; TDialogAnswers::Next depends on both to pick an
// answer.
void DescribeButtons(TForm* form, TDialogRecord& record)
{
    record.Buttons.clear();
    std::vector<TButton*> buttons;
    for (int i = 0; i < form->GetControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(form->GetControl(i)))
            buttons.push_back(b);
    // Controls are kept in creation order, so sorting by position makes the list follow what is on
    // screen rather than how it was built.
    std::sort(buttons.begin(), buttons.end(), [](TButton* a, TButton* b) {
        return a->GetTop() != b->GetTop() ? a->GetTop() < b->GetTop() : a->GetLeft() < b->GetLeft();
    });
    for (TButton* b : buttons) {
        record.Buttons.push_back(b->GetCaption());
        if (b->GetDefault())
            record.DefaultButton = b->GetCaption();
    }
}

// True when some button on the form would give this modal result; used to reject hook answers that
// the dialog could not produce.
bool HasButtonFor(TForm* form, TModalResult result)
{
    for (int i = 0; i < form->GetControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(form->GetControl(i)))
            if (b->GetModalResult() == result)
                return true;
    return false;
}

// Asks the installed hook for the answer to a built dialog (the form is
// never shown); nothing when there is no hook or it lets the dialog run.
// `accept` may refuse an answer (the hook is then asked again).
std::optional<TModalResult> AskHook(TForm* form, TDialogRecord& record, TEdit* valueEdit,
    const std::function<bool(TModalResult)>& accept)
{
    // The buttons are described even when no hook is installed, so the record always matches the
    // built form.
    DescribeButtons(form, record);
    if (!Hook())
        return std::nullopt;
    // A hook that keeps giving refused answers must not hang the program.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const TDialogAnswer answer = Hook()(record);
        if (answer.Result == mrNone)
            return std::nullopt;
        // An answer no button can give is reported as an error naming the dialog, rather than
        // returned to a caller that cannot expect it.
        if (!HasButtonFor(form, answer.Result))
            throw EInvalidOperation(u"The dialog \"" + record.Caption + u"\" has no button for result "
                + IntToStr(answer.Result));
        // The hook's value goes into the edit before accept runs, so a check such as the file
        // dialog's Accept reads the answered text; a Cancel answer leaves the edit alone.
        if (valueEdit && answer.Result != mrCancel)
            valueEdit->SetText(answer.Value);
        if (!accept || accept(answer.Result))
            return answer.Result;
    }
    // After 100 refused answers the dialog is treated as cancelled.
    return mrCancel;
}

// Shows a built dialog modally; `accept` may keep it open.
TModalResult RunModal(TForm* form, const std::function<bool(TModalResult)>& accept)
{
    // The close query asks accept about whatever modal result the form is closing with; returning
    // false keeps the form open.
    if (accept) {
        form->OnCloseQuery = [form, accept](TObject*, bool& CanClose) { CanClose = accept(form->GetModalResult()); };
    }
    return form->ShowModal();
}

TModalResult RunDialog(TForm* form, TDialogRecord& record, TEdit* valueEdit,
    const std::function<bool(TModalResult)>& accept = {})
{
    // A hook answer means the form is never shown; otherwise it runs modally with the same accept
    // check.
    if (const auto answer = AskHook(form, record, valueEdit, accept))
        return *answer;
    return RunModal(form, accept);
}

// Maps the MB_ICON bits to a dialog type; flags with no known icon give mtCustom, which
// BuildMessageForm draws without an icon.
TMessageDialogType TypeOfIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONWARNING: return mtWarning;
    case MB_ICONINFORMATION: return mtInformation;
    }
    return mtCustom;
}

// Falls back to the executable's file name without its extension when the application has no
// title, e.g. "/opt/app/editor.bin" gives "editor".
String ApplicationTitle()
{
    String title = Application->GetTitle();
    if (title.empty())
        title = ChangeFileExt(ExtractFileName(Application->GetExeName()), String());
    return title;
}

} // namespace

// Swaps in a new hook and hands back the one it replaced, so callers such as TDialogAnswers can
// restore it later; an empty hook lets every dialog show.
TDialogHook SetDialogHook(TDialogHook NewHook)
{
    TDialogHook old = std::move(Hook());
    Hook() = std::move(NewHook);
    return old;
}

// ---- message boxes ----

int MessageBox(HWND, const String& Text, const String& Caption, UINT Type)
{
    // Each entry point calls InstallDialogs, so the first dialog shown also routes the
    // application's message boxes here.
    InstallDialogs();
    std::vector<TButtonSpec> specs;
    // The button set comes from the MB type bits; any unrecognised value gives a single OK button.
    switch (Type & MB_TYPEMASK) {
    case MB_OKCANCEL: specs = { { u"OK", IDOK }, { u"Cancel", IDCANCEL } }; break;
    case MB_ABORTRETRYIGNORE: specs = { { u"&Abort", IDABORT }, { u"&Retry", IDRETRY }, { u"&Ignore", IDIGNORE } }; break;
    case MB_YESNOCANCEL: specs = { { u"&Yes", IDYES }, { u"&No", IDNO }, { u"Cancel", IDCANCEL } }; break;
    case MB_YESNO: specs = { { u"&Yes", IDYES }, { u"&No", IDNO } }; break;
    case MB_RETRYCANCEL: specs = { { u"&Retry", IDRETRY }, { u"Cancel", IDCANCEL } }; break;
    case MB_CANCELTRYCONTINUE:
        specs = { { u"Cancel", IDCANCEL }, { u"&Try Again", IDTRYAGAIN }, { u"&Continue", IDCONTINUE } };
        break;
    default: specs = { { u"OK", IDOK } }; break;
    }
    // The MB_DEFBUTTON bits give a zero-based index, e.g. MB_DEFBUTTON2 shifts down to 1, the
    // second button; an index past the last button falls back to the first.
    int defaultIndex = int((Type & MB_DEFMASK) >> 8);
    if (defaultIndex >= int(specs.size()))
        defaultIndex = 0;
    // Escape answers Cancel; a lone OK answers it too.
    int cancelIndex = -1;
    for (int i = 0; i < int(specs.size()); ++i)
        if (specs[std::size_t(i)].Result == IDCANCEL)
            cancelIndex = i;
    // With a single button and no Cancel, Escape answers that button, so an OK-only box can still
    // be dismissed.
    if (cancelIndex < 0 && specs.size() == 1)
        cancelIndex = 0;
    // An empty caption is shown as "Error".
    const String caption = Caption.empty() ? String(u"Error") : Caption;
    const TMessageDialogType type = TypeOfIcon(Type);
    auto form = BuildMessageForm(Text, caption, type, specs, defaultIndex, cancelIndex);
    TDialogRecord record;
    record.Kind = TDialogKind::MessageBox;
    record.Caption = caption;
    record.Text = Text;
    record.DlgType = type;
    TModalResult r = RunDialog(form.get(), record, nullptr);
    // A dialog closed without a button (mrNone) or by Escape (mrCancel) reports the cancel
    // button's own result; e.g. an OK-only box dismissed with Escape answers IDOK. Without a
    // cancel button, mrNone gives the first button's result.
    if (r == mrNone || (r == mrCancel && cancelIndex >= 0))
        r = specs[std::size_t(cancelIndex >= 0 ? cancelIndex : 0)].Result;
    return r;
}

void InstallDialogs()
{
    // Installation happens once per process; later calls return at once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Messages raised through the application get its title as caption when they bring none.
    Application->MessageBoxHandler = [](const String& Text, const String& Caption, UINT Flags) {
        return MessageBox(nullptr, Text, Caption.empty() ? ApplicationTitle() : Caption, Flags);
    };
}

// ---- message dialogs ----

namespace {

struct TButtonInfo {
    const char16_t* Caption;
    TModalResult Result;
};
// Caption and result for each message dialog button, indexed by the TMessageDialogButton value;
// the order also fixes the left-to-right order of the buttons on the form.
constexpr TButtonInfo ButtonInfo[] = {
    { u"&Yes", mrYes }, { u"&No", mrNo }, { u"OK", mrOk }, { u"Cancel", mrCancel }, { u"&Abort", mrAbort },
    { u"&Retry", mrRetry }, { u"&Ignore", mrIgnore }, { u"&All", mrAll }, { u"N&o to All", mrNoToAll },
    { u"Yes to &All", mrYesToAll }, { u"&Help", mrNone }, { u"&Close", mrClose }
};

// The caption shown for each dialog type; mtCustom uses the application title.
String DialogCaption(TMessageDialogType type)
{
    switch (type) {
    case mtWarning: return u"Warning";
    case mtError: return u"Error";
    case mtInformation: return u"Information";
    case mtConfirmation: return u"Confirm";
    case mtCustom: break;
    }
    return ApplicationTitle();
}

// Picks OK, else Yes, else the first button in enum order that is present; an empty set gives
// mbOK, which matches the single OK button BuildMessageDialog then adds.
TMessageDialogButton StandardDefault(TMessageDialogButtons buttons)
{
    if (buttons.Contains(mbOK))
        return mbOK;
    if (buttons.Contains(mbYes))
        return mbYes;
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons.Contains(TMessageDialogButton(b)))
            return TMessageDialogButton(b);
    return mbOK;
}

std::unique_ptr<TForm> BuildMessageDialog(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons,
    TMessageDialogButton DefaultButton)
{
    // An empty button set still gets one OK button, so the dialog can always be closed.
    if (Buttons.Empty())
        Buttons = { mbOK };
    std::vector<TButtonSpec> specs;
    int defaultIndex = -1;
    int cancelIndex = -1;
    // Escape picks Cancel, else No, else OK.
    const TMessageDialogButton cancel = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
    // Buttons are laid out in enum order, whatever order the set was built in.
    for (int b = mbYes; b <= mbClose; ++b) {
        if (!Buttons.Contains(TMessageDialogButton(b)))
            continue;
        // When DefaultButton is not among the buttons no default is set, and the focus is left to
        // the form.
        if (b == DefaultButton)
            defaultIndex = int(specs.size());
        if (b == cancel)
            cancelIndex = int(specs.size());
        specs.push_back({ ButtonInfo[b].Caption, ButtonInfo[b].Result });
    }
    // The caption follows the dialog type, e.g. mtWarning gives "Warning".
    return BuildMessageForm(Msg, DialogCaption(DlgType), DlgType, specs, defaultIndex, cancelIndex);
}

int RunMessageDialog(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons, TMessageDialogButton DefaultButton, int X,
    int Y)
{
    InstallDialogs();
    auto form = BuildMessageDialog(Msg, DlgType, Buttons, DefaultButton);
    // A negative coordinate keeps the form's own value for that axis; setting either one stops
    // screen centring.
    if (X >= 0 || Y >= 0) {
        form->SetPosition(poDesigned);
        form->SetLeft(X >= 0 ? X : form->GetLeft());
        form->SetTop(Y >= 0 ? Y : form->GetTop());
    }
    TDialogRecord record;
    record.Kind = TDialogKind::MessageDlg;
    record.Caption = form->GetCaption();
    record.Text = Msg;
    record.DlgType = DlgType;
    return RunDialog(form.get(), record, nullptr);
}

} // namespace

TForm* CreateMessageDialog(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons)
{
    // The form is released to the caller, who owns it from here on and must show and free it.
    return BuildMessageDialog(Msg, DlgType, Buttons, StandardDefault(Buttons)).release();
}

TForm* CreateMessageDialog(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons, TMessageDialogButton DefaultButton)
{
    return BuildMessageDialog(Msg, DlgType, Buttons, DefaultButton).release();
}

// The unnamed int argument is accepted and ignored.
int MessageDlg(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons, int)
{
    return RunMessageDialog(Msg, DlgType, Buttons, StandardDefault(Buttons), -1, -1);
}

int MessageDlg(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons, int, TMessageDialogButton DefaultButton)
{
    return RunMessageDialog(Msg, DlgType, Buttons, DefaultButton, -1, -1);
}

int MessageDlgPos(const String& Msg, TMessageDialogType DlgType, TMessageDialogButtons Buttons, int, int X, int Y)
{
    return RunMessageDialog(Msg, DlgType, Buttons, StandardDefault(Buttons), X, Y);
}

void ShowMessage(const String& Msg)
{
    // mtCustom gives no icon and the application title as caption.
    RunMessageDialog(Msg, mtCustom, { mbOK }, mbOK, -1, -1);
}

// Asks for one line of text; Value changes only when the dialog ends with OK, taking the edit's
// text then.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value)
{
    InstallDialogs();
    auto form = NewDialogForm(ACaption);
    TForm* f = form.get();
    const int width = 300;
    auto* prompt = new TLabel(f);
    prompt->SetParent(f);
    prompt->SetName(u"Prompt");
    prompt->SetBounds(Edge, Edge, width - 2 * Edge, 16);
    prompt->SetCaption(APrompt);
    auto* edit = new TEdit(f);
    edit->SetParent(f);
    edit->SetName(u"Edit");
    edit->SetBounds(Edge, Edge + 20, width - 2 * Edge, 22);
    // The edit starts with the current value fully selected, so typing replaces it.
    edit->SetText(Value);
    edit->SelectAll();
    // The buttons sit one Edge below the edit: 12 + 20 + 22 + 12 = 66, giving a client height of
    // 66 + 25 + 12 = 103.
    const int buttonsTop = Edge + 20 + 22 + Edge;
    f->SetClientWidth(width);
    f->SetClientHeight(buttonsTop + ButtonHeight + Edge);
    AddButtons(f, { { u"OK", mrOk }, { u"Cancel", mrCancel } }, buttonsTop, width, 0, 1);
    // AddButtons focused the OK button; the edit takes the focus back so the user can type at
    // once.
    f->SetActiveControl(edit);
    TDialogRecord record;
    record.Kind = TDialogKind::InputQuery;
    record.Caption = ACaption;
    record.Text = APrompt;
    record.Value = Value;
    // Any result other than mrOk, including a hook's Cancel, returns false and leaves Value as it
    // was.
    if (RunDialog(f, record, edit) != mrOk)
        return false;
    Value = edit->GetText();
    return true;
}

// The default is returned both when the dialog is cancelled and as the starting text.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault)
{
    String value = ADefault;
    return InputQuery(ACaption, APrompt, value) ? value : ADefault;
}

// ---- TDialogAnswers ----

TDialogAnswers::TDialogAnswers()
{
    // Installs this object as the hook for its lifetime; the previous hook is kept so the
    // destructor can put it back.
    m_previous = SetDialogHook([this](const TDialogRecord& r) { return Next(r); });
}

TDialogAnswers::~TDialogAnswers()
{
    // Restoring the saved hook makes nested TDialogAnswers objects unwind in reverse order of
    // creation.
    SetDialogHook(std::move(m_previous));
}

TDialogAnswers& TDialogAnswers::Answer(TModalResult Result, const String& Value)
{
    m_queue.push_back({ Result, Value });
    return *this;
}

const TDialogRecord& TDialogAnswers::Last() const
{
    if (m_shown.empty())
        throw EInvalidOperation(u"No dialog was shown");
    return m_shown.back();
}

// Records every dialog offered to it, then answers from the queue in the order given to Answer.
TDialogAnswer TDialogAnswers::Next(const TDialogRecord& Record)
{
    m_shown.push_back(Record);
    if (m_next < m_queue.size())
        return m_queue[m_next++];
    // Once the queue runs out, file dialogs are cancelled, since no file name could be chosen for
    // them.
    if (Record.Kind == TDialogKind::OpenFile || Record.Kind == TDialogKind::SaveFile)
        return { mrCancel, String() };
    // The default button; its result is found by caption below.
    const auto& b = Record.Buttons;
    // The default button is looked up by caption; when none is default or it is not found, the
    // first button is used.
    const auto it = std::find(b.begin(), b.end(), Record.DefaultButton);
    const int index = it == b.end() ? 0 : int(it - b.begin());
    // Maps the captions used by MessageBox and the message dialogs back to modal results; a
    // caption not listed here, such as "&Help", falls through to mrOk.
    static const std::vector<std::pair<String, TModalResult>> results = {
        { u"OK", mrOk }, { u"Cancel", mrCancel }, { u"&Abort", mrAbort }, { u"&Retry", mrRetry },
        { u"&Ignore", mrIgnore }, { u"&Yes", mrYes }, { u"&No", mrNo }, { u"&Try Again", mrTryAgain },
        { u"&Continue", mrContinue }, { u"&All", mrAll }, { u"N&o to All", mrNoToAll }, { u"Yes to &All", mrYesToAll },
        { u"&Close", mrClose }
    };
    if (index < int(b.size()))
        for (const auto& [caption, result] : results)
            if (caption == b[std::size_t(index)])
                return { result, Record.Value };
    // With no buttons, or a caption not in the table, the answer is mrOk; the recorded value is
    // passed back unchanged.
    return { mrOk, Record.Value };
}

// ---- file dialogs ----

std::vector<TFilterEntry> ParseFilter(const String& Filter)
{
    // Splits a "name|patterns|name|patterns" filter on '|' and pairs the parts, e.g.
    // "Text|*.txt|All" gives {Text, *.txt} and {All, *}.
    std::vector<TFilterEntry> entries;
    std::vector<String> parts;
    String current;
    for (Char c : Filter) {
        if (c == u'|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing '|' adds no empty part, so "A|*.a|" yields just the one pair; empty parts in the
    // middle are kept.
    if (!current.empty())
        parts.push_back(current);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        entries.push_back({ parts[i], parts[i + 1] });
    // A name without patterns lists everything.
    if (parts.size() % 2 == 1 && !parts.back().empty())
        entries.push_back({ parts.back(), u"*" });
    return entries;
}

// Splits "*.txt; *.*" on ';' into trimmed patterns: "*.txt" and "*"; empty pieces are dropped.
std::vector<String> FilterPatterns(const String& Patterns)
{
    std::vector<String> patterns;
    String p;
    // Only spaces are trimmed, at both ends of each piece.
    auto flush = [&] {
        while (!p.empty() && p.front() == u' ')
            p.erase(p.begin());
        while (!p.empty() && p.back() == u' ')
            p.pop_back();
        // "*.*" becomes "*", so files without an extension match it too.
        if (p == u"*.*")
            p = u"*";
        if (!p.empty())
            patterns.push_back(p);
        p.clear();
    };
    for (Char c : Patterns) {
        if (c == u';')
            flush();
        else
            p += c;
    }
    flush();
    return patterns;
}

namespace {

// Matches name from index n against pattern from index p, ignoring case: '?' takes any one
// character and '*' any run, including an empty one.
bool WildcardMatch(const String& name, std::size_t n, const String& pattern, std::size_t p)
{
    // Iterative star matching with one back-track point.
    std::size_t starP = String::npos, starN = 0;
    while (n < name.size()) {
        // Case is folded one character at a time by lowering one-character strings.
        if (p < pattern.size() && (pattern[p] == u'?' || LowerCase(String(1, pattern[p])) == LowerCase(String(1, name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != String::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars can match nothing, so "abc" matches "abc*"; an empty pattern matches only an
    // empty name.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

// True when the name matches any of the ';'-separated patterns; a list with no patterns matches
// nothing.
bool MatchesFilterPatterns(const String& FileName, const String& Patterns)
{
    for (const String& p : FilterPatterns(Patterns))
        if (WildcardMatch(FileName, 0, p, 0))
            return true;
    return false;
}

namespace {

String HomeFolder()
{
    const char* home = std::getenv("HOME");
    // HOME counts only when it is an absolute path; otherwise the home folder is treated as
    // unknown and empty.
    return home && *home == '/' ? Utf8ToString(home) : String();
}

// A folder the desktop's user folders file names ("DOCUMENTS",
// "DESKTOP"); empty when it names none.
String XdgUserFolder(const std::string& name)
{
    const std::string home = StringToUtf8(HomeFolder());
    const char* configVar = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when absolute; otherwise the config folder is ".config" in the
    // home folder.
    const std::string config = configVar && *configVar == '/' ? configVar : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    const std::string key = "XDG_" + name + "_DIR=";
    std::string folder;
    // If the file cannot be opened, no line is read and the result is empty; when several lines
    // match, the last one wins.
    for (std::string line; std::getline(dirs, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Surrounding double quotes are stripped, e.g. "$HOME/Docs" in quotes becomes $HOME/Docs.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A leading "$HOME" is replaced by the home folder, so $HOME/Docs becomes the home folder
        // followed by "/Docs".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // Only absolute results are kept; any other value is ignored.
        if (!value.empty() && value[0] == '/')
            folder = value;
    }
    return Utf8ToString(folder);
}

String FolderOf(const String& path)
{
    // Expands a path and adds a trailing delimiter, so folders can be compared as strings and
    // joined with a file name directly.
    return IncludeTrailingPathDelimiter(ExpandFileName(path));
}

// The user's documents folder as the desktop names it, else "Documents" in
// the home folder, else the home folder itself; empty when none exists.
String UserDocumentsFolder()
{
    const String home = HomeFolder();
    // The first candidate that exists as a folder wins; empty candidates are skipped.
    for (const String& candidate : { XdgUserFolder("DOCUMENTS"), home.empty() ? String() : home + u"/Documents", home })
        if (!candidate.empty() && DirectoryExists(candidate))
            return candidate;
    return {};
}

struct TPlace {
    String Caption;
    String Folder;
};

// The places listed beside the files: the home folder, the documents and
// desktop folders when they are folders of their own, and the root.
std::vector<TPlace> Places()
{
    std::vector<TPlace> places;
    const String home = HomeFolder();
    // The home place appears only when HOME is absolute and the folder exists.
    if (!home.empty() && DirectoryExists(home))
        places.push_back({ u"Home", FolderOf(home) });
    String desktop = XdgUserFolder("DESKTOP");
    if (desktop.empty() && !home.empty())
        desktop = home + u"/Desktop";
    for (const String& folder : { UserDocumentsFolder(), desktop }) {
        // A documents or desktop folder that resolves to the home folder itself is skipped, so the
        // same folder is not listed twice.
        if (folder.empty() || !DirectoryExists(folder) || (!home.empty() && FolderOf(folder) == FolderOf(home)))
            continue;
        // The place is captioned with the folder's last name, e.g. "/home/u/Documents/" is shown
        // as "Documents".
        places.push_back({ ExtractFileName(ExcludeTrailingPathDelimiter(FolderOf(folder))), FolderOf(folder) });
    }
    // The root is always the last place.
    places.push_back({ u"File system", u"/" });
    return places;
}

// A name chosen without an extension gets one when a default extension is
// set: the filter's own when its first pattern names one ("*.txt"), else
// the default. A file of the very name chosen that exists keeps its name.
String WithDefaultExtension(const String& file, const String& defaultExt, const String& patterns)
{
    // The name is left as it is when no default extension is set, it already has an extension, or
    // a file of that exact name exists.
    if (defaultExt.empty() || !ExtractFileExt(file).empty() || FileExists(file))
        return file;
    String ext = defaultExt[0] == u'.' ? defaultExt.substr(1) : defaultExt;
    const std::vector<String> list = FilterPatterns(patterns);
    // Only a first pattern of the form "*." followed by a plain extension counts: "*.md" gives
    // "md", "*.tar.gz" gives "tar.gz", but "*" or "*.t?t" fall back to the default extension.
    if (!list.empty() && list[0].size() > 2 && list[0].compare(0, 2, u"*.") == 0
        && list[0].find_first_of(u"*?", 2) == String::npos)
        ext = list[0].substr(2);
    // A default given as "." alone yields an empty extension and leaves the name unchanged.
    return ext.empty() ? file : file + u"." + ext;
}

bool ConfirmReplace(const String& file)
{
    // MB_DEFBUTTON2 makes No the default, so Enter, or a hook answering the default, keeps the
    // existing file.
    return MessageBox(nullptr, file + u" already exists.\nDo you want to replace it?", u"Confirm Save As",
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES;
}

void WarnMissing(const String& path, const String& what, const String& title)
{
    MessageBox(nullptr, path + u"\n" + what, title, MB_OK | MB_ICONWARNING);
}

// True only when the environment variable read here is exactly "builtin"; the desktop chooser is
// then skipped and the form of our own always runs.
bool BuiltInChooserForced()
{
    const char* choice = std::getenv("QUARRYTIDE_FILE_DIALOG");
    return choice && std::string(choice) == "builtin";
}

// The desktop's name for the window the chooser belongs to.
String OwnerDesktopWindow()
{
    TCustomForm* form = Screen->GetActiveForm();
    if (!form)
        form = Application->GetMainForm();
    // The active form, else the main form, names the parent window; with no form or no window
    // handle yet the request carries an empty name.
    return form && form->HandleAllocated() ? DesktopWindowId(form->GetHandle()) : String();
}

// Runs the desktop's chooser. Our windows keep painting while it is open
// but take no input, as under a modal form of ours.
TFileChooserAnswer WaitForDesktopChooser(const TFileChooserRequest& request)
{
    // The disabler keeps our windows from taking input while the desktop chooser is open, and
    // re-enables them when this function returns.
    TTaskWindowsDisabler disabler(nullptr);
    // The completion callback posts an empty message so a waiting HandleMessage returns and the
    // loop checks Done again.
    TFileChooserPortalCall call(request, [] { PostMessage(nullptr, WM_NULL, 0, 0); });
    while (!call.Done() && !Application->GetTerminated())
        Application->HandleMessage();
    // If the application is terminating before the chooser answers, the call counts as cancelled
    // with no files and no filter index.
    if (!call.Done())
        return { TFileChooserOutcome::Cancelled, {}, -1 };
    return call.Answer();
}

// Creates a control of type C owned by and parented to the form, with the given name and bounds.
template<class C>
C* AddControl(TForm* form, const char16_t* name, const TRect& bounds)
{
    auto* c = new C(form);
    c->SetParent(form);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    return c;
}

// The file dialog's settings and choice, and the form of the chooser of our
// own: the places, the folder shown (in a path field that takes a typed
// one), its entries that match the filter, and the checks on the name.
class TFileDialogForm {
public:
    // Builds the whole form at once; m_places has already been filled by its member initializer,
    // which runs before this body because it is declared before m_form.
    TFileDialogForm(bool save, const String& title, const String& filter, int filterIndex, TOpenOptions options,
        const String& defaultExt)
        : m_save(save), m_options(options), m_defaultExt(defaultExt), m_filters(ParseFilter(filter)),
          m_form(NewDialogForm(title))
    {
        // With no usable filter a single "All files" entry is added, so Patterns always has an
        // entry to index.
        if (m_filters.empty())
            m_filters.push_back({ u"All files", u"*" });
        // FilterIndex is one-based and clamped into range, e.g. 0 gives the first filter and 5
        // with two filters gives the second.
        m_filterIndex = std::clamp(filterIndex - 1, 0, int(m_filters.size()) - 1);
        TForm* f = m_form.get();
        const int width = 560;
        const int placesWidth = 120;
        // The right column starts at 12 + 120 + 8 = 140 and is 560 - 12 - 140 = 408 pixels wide;
        // the labels use the left column beside the path, name and type fields.
        const int right = Edge + placesWidth + 8;
        const int rightWidth = width - Edge - right;
        const int listHeight = 224;
        // Each label's accelerator moves the focus to the control it names.
        auto label = [f](const char16_t* caption, int y, TWinControl* focus) {
            auto* l = new TLabel(f);
            l->SetParent(f);
            l->SetBounds(Edge, y + 3, 100, 16);
            l->SetCaption(caption);
            l->SetFocusControl(focus);
        };
        int y = Edge;
        m_path = AddControl<TEdit>(f, u"Path", { right, y, right + rightWidth, y + 22 });
        label(u"&Folder:", y, m_path);
        y += 30;
        m_placesList = AddControl<TListBox>(f, u"Places", { Edge, y, Edge + placesWidth, y + listHeight });
        for (const TPlace& p : m_places)
            m_placesList->GetItems()->Add(p.Caption);
        // Clicking a place shows its folder; clicking empty space (index -1) changes nothing.
        m_placesList->OnClick = [this](TObject*) {
            const int i = m_placesList->GetItemIndex();
            if (i >= 0)
                SetFolder(m_places[std::size_t(i)].Folder);
        };
        m_list = AddControl<TListBox>(f, u"Files", { right, y, right + rightWidth, y + listHeight });
        // A click only copies a file name into the name field; a double click opens a folder or
        // chooses a file.
        m_list->OnClick = [this](TObject*) { Selected(m_list->GetItemIndex()); };
        m_list->OnDblClick = [this](TObject*) { Opened(m_list->GetItemIndex()); };
        y += listHeight + 8;
        m_edit = AddControl<TEdit>(f, u"FileName", { right, y, right + rightWidth, y + 22 });
        label(u"File &name:", y, m_edit);
        y += 30;
        m_types = AddControl<TComboBox>(f, u"Types", { right, y, right + rightWidth, y + 22 });
        m_types->SetStyle(csDropDownList);
        for (const TFilterEntry& e : m_filters)
            m_types->GetItems()->Add(e.Name);
        m_types->SetItemIndex(m_filterIndex);
        m_types->OnChange = [this](TObject*) {
            // An unselected combo (-1) counts as the first filter; the list is refilled at once.
            m_filterIndex = std::max(0, m_types->GetItemIndex());
            Fill();
        };
        label(u"Files of &type:", y, m_types);
        y += 30 + 4;
        f->SetClientWidth(width);
        f->SetClientHeight(y + ButtonHeight + Edge);
        // Rows: path at 12, lists from 42 to 266, name at 274, types at 304 and buttons at 338,
        // giving a client height of 338 + 25 + 12 = 375.
        auto buttons = AddButtons(f, { { save ? u"&Save" : u"&Open", mrOk }, { u"Cancel", mrCancel } }, y, width, 0, 1);
        // Buttons sit at the right, as file dialogs have them.
        buttons[0]->SetLeft(width - Edge - 2 * ButtonWidth - ButtonGap);
        buttons[1]->SetLeft(width - Edge - ButtonWidth);
        f->SetActiveControl(m_edit);
    }

    TForm* Form() const { return m_form.get(); }
    TEdit* Edit() const { return m_edit; }
    const String& Folder() const { return m_folder; }
    const String& Chosen() const { return m_chosen; }
    // The dialog keeps a zero-based index internally; callers get it back one-based.
    int FilterIndex() const { return m_filterIndex + 1; }

    void SetFolder(const String& folder)
    {
        // The folder is normalised with FolderOf, so it always ends in a delimiter and compares
        // equal to a place's folder.
        m_folder = FolderOf(folder);
        m_path->SetText(m_folder);
        // The matching place is selected, or the selection cleared (-1) when the folder is not a
        // place.
        int place = -1;
        for (std::size_t i = 0; i < m_places.size(); ++i)
            if (m_places[i].Folder == m_folder)
                place = int(i);
        m_placesList->SetItemIndex(place);
        Fill();
    }

    // What OK (and Enter) does: in the path field it opens the folder typed,
    // on a folder of the list it opens that folder; otherwise a folder in
    // the name field opens, a mask filters, and a file name is checked.
    // True when the dialog may close.
    bool Accept()
    {
        TWinControl* focus = m_form->GetActiveControl();
        // Enter or OK in the path field only moves to the typed folder; the dialog never closes
        // from there.
        if (focus == m_path) {
            OpenTypedFolder();
            return false;
        }
        const int selected = m_list->GetItemIndex();
        // A folder chosen in the list is opened rather than returned, so only files can end the
        // dialog this way.
        if (focus == m_list && selected >= 0 && m_entries[std::size_t(selected)].Folder) {
            Opened(selected);
            return false;
        }
        String text = m_edit->GetText();
        // Only trailing spaces are dropped; a name that is empty after that keeps the dialog open.
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        if (text.empty())
            return false;
        // The typed text is resolved against the shown folder before it is tested, so a relative
        // folder name opens that subfolder.
        const String full = Resolve(text);
        if (DirectoryExists(full)) {
            SetFolder(full);
            m_edit->SetText(String());
            return false;
        }
        // Text with '*' or '?' becomes the list's mask; only its last part is kept, and from then
        // on it takes the place of the selected type's patterns in Fill.
        if (text.find_first_of(u"*?") != String::npos) {
            m_mask = ExtractFileName(text);
            Fill();
            m_edit->SetText(String());
            return false;
        }
        // The default extension is added before the checks, so they apply to the name that will be
        // returned.
        const String chosen = ExpandFileName(WithDefaultExtension(full, m_defaultExt, Patterns()));
        const String title = m_form->GetCaption();
        // A save dialog always needs its folder to exist, as do open dialogs with either "must
        // exist" option.
        if ((m_options.Contains(ofPathMustExist) || m_options.Contains(ofFileMustExist) || m_save)
            && !DirectoryExists(ExtractFileDir(chosen))) {
            WarnMissing(chosen, u"Path does not exist.\nCheck the path and try again.", title);
            return false;
        }
        if (m_options.Contains(ofFileMustExist) && !FileExists(chosen)) {
            WarnMissing(chosen, u"File not found.\nCheck the file name and try again.", title);
            return false;
        }
        // Declining the replace prompt keeps the dialog open for another name.
        if (m_save && m_options.Contains(ofOverwritePrompt) && FileExists(chosen) && !ConfirmReplace(chosen))
            return false;
        m_chosen = chosen;
        return true;
    }

    // The desktop's chooser with this dialog's settings: mrOk or mrCancel,
    // or nothing when the desktop offers none or it failed (this dialog's
    // own form then runs).
    std::optional<TModalResult> ChooseOnDesktop(const String& title, const String& name)
    {
        // The desktop request gets the zero-based filter index and the folder already set by
        // SetFolder.
        TFileChooserRequest request;
        request.Save = m_save;
        request.ParentWindow = OwnerDesktopWindow();
        request.Title = title;
        request.Filters = m_filters;
        request.FilterIndex = m_filterIndex;
        request.Folder = m_folder;
        request.Name = name;
        // The loop repeats only for a save whose extended name the user declines to replace; every
        // other outcome returns.
        for (;;) {
            const TFileChooserAnswer answer = WaitForDesktopChooser(request);
            if (answer.Outcome == TFileChooserOutcome::Cancelled)
                return mrCancel;
            if (answer.Outcome != TFileChooserOutcome::Chosen)
                return std::nullopt;
            // A negative filter index from the chooser means it did not report one, and the
            // current filter stays.
            if (answer.FilterIndex >= 0)
                m_filterIndex = answer.FilterIndex;
            // Only the first file is used; the chooser's answer is taken as it stands, without
            // this dialog's own path checks.
            m_chosen = answer.Files.front();
            if (!m_save)
                return mrOk;
            // The chooser asked before replacing the name it answered, not
            // the name with the extension added here.
            const String named = WithDefaultExtension(m_chosen, m_defaultExt, Patterns());
            // The name is accepted when no extension was added, no prompt is wanted, the extended
            // file does not exist, or the user agrees to replace it.
            if (named == m_chosen || !m_options.Contains(ofOverwritePrompt) || !FileExists(named)
                || ConfirmReplace(named)) {
                m_chosen = named;
                return mrOk;
            }
            // The chooser opens again on the extended name, so the user can pick another name or
            // confirm this one.
            request.Folder = ExtractFilePath(named);
            request.Name = ExtractFileName(named);
            request.FilterIndex = m_filterIndex;
        }
    }

private:
    // The selected filter's patterns; m_filterIndex is kept within m_filters, which the
    // constructor never leaves empty.
    const String& Patterns() const { return m_filters[std::size_t(m_filterIndex)].Patterns; }

    // A typed path: absolute, from the home folder ("~/"), or within the
    // folder shown.
    String Resolve(const String& typed) const
    {
        const String home = HomeFolder();
        // "~" gives the home folder and "~/x" gives the home folder followed by "/x"; with no
        // known home the tilde is treated as an ordinary name.
        if (!home.empty() && (typed == u"~" || typed.compare(0, 2, u"~/") == 0))
            return home + typed.substr(1);
        // Requires non-empty text: an absolute path is kept, anything else joins the shown folder,
        // which already ends in a delimiter.
        return typed[0] == PathDelim ? typed : m_folder + typed;
    }

    void OpenTypedFolder()
    {
        String text = m_path->GetText();
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        // An empty path field just reshows, and refills, the current folder.
        const String full = text.empty() ? m_folder : ExpandFileName(Resolve(text));
        if (DirectoryExists(full)) {
            SetFolder(full);
            return;
        }
        // A folder that does not exist is reported, and the field goes back to the folder still
        // shown.
        WarnMissing(full, u"Path does not exist.\nCheck the path and try again.", m_form->GetCaption());
        m_path->SetText(m_folder);
    }

    void Fill()
    {
        m_entries.clear();
        std::vector<String> folders, files;
        // Names starting with '.' are hidden unless ofForceShowHidden is set; "." and ".." are
        // always left out of the scan.
        const bool showHidden = m_options.Contains(ofForceShowHidden);
        TSearchRec sr;
        if (FindFirst(m_folder + u"*", faAnyFile, sr) == 0) {
            do {
                if (sr.Name == u"." || sr.Name == u".." || (!showHidden && sr.Name[0] == u'.'))
                    continue;
                // Folders are listed whatever the filter; files must match the mask when one is
                // set, else the selected type's patterns.
                if (sr.Attr & faDirectory)
                    folders.push_back(sr.Name);
                else if (MatchesFilterPatterns(sr.Name, m_mask.empty() ? Patterns() : m_mask))
                    files.push_back(sr.Name);
            } while (FindNext(sr) == 0);
            FindClose(sr);
        }
        // Sorts ignoring case, with an exact comparison to break ties, so "a" and "A" always come
        // in the same order.
        auto byName = [](const String& a, const String& b) {
            const String la = LowerCase(a), lb = LowerCase(b);
            return la != lb ? la < lb : a < b;
        };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        TStrings* shown = m_list->GetItems();
        shown->BeginUpdate();
        shown->Clear();
        // m_entries runs index for index with the list's items, ".." first except at the root, so
        // item indexes from clicks look up entries directly.
        if (m_folder != u"/") {
            m_entries.push_back({ u"..", true });
            shown->Add(u"../");
        }
        for (const String& d : folders) {
            m_entries.push_back({ d, true });
            shown->Add(d + u"/");
        }
        for (const String& f : files) {
            m_entries.push_back({ f, false });
            shown->Add(f);
        }
        shown->EndUpdate();
    }
    void Selected(int i)
    {
        // Clicking a folder leaves the name field as it was.
        if (i >= 0 && i < int(m_entries.size()) && !m_entries[std::size_t(i)].Folder)
            m_edit->SetText(m_entries[std::size_t(i)].Name);
    }
    void Opened(int i)
    {
        if (i < 0 || i >= int(m_entries.size()))
            return;
        // The entry is copied because SetFolder refills m_entries, which would leave a reference
        // into it dangling.
        const Entry e = m_entries[std::size_t(i)];
        if (e.Folder) {
            // ".." opens the parent: "/home/u/" loses its delimiter to "/home/u", and its path is
            // "/home/".
            SetFolder(e.Name == u".." ? ExtractFilePath(ExcludeTrailingPathDelimiter(m_folder)) : m_folder + e.Name);
            return;
        }
        m_edit->SetText(e.Name);
        // Choosing a file by double click sets the result to OK, just as pressing the OK button
        // does.
        m_form->SetModalResult(mrOk);
    }

    struct Entry {
        String Name;
        bool Folder;
    };
    bool m_save;
    TOpenOptions m_options;
    String m_defaultExt;
    std::vector<TFilterEntry> m_filters;
    int m_filterIndex { 0 };
    // Filled at construction; the place list items and the place-click handler use the same
    // indexes into it.
    std::vector<TPlace> m_places { Places() };
    std::unique_ptr<TForm> m_form;
    TEdit* m_path { nullptr };
    TListBox* m_placesList { nullptr };
    TListBox* m_list { nullptr };
    TComboBox* m_types { nullptr };
    TEdit* m_edit { nullptr };
    String m_folder;
    // Set only by a mask typed in the name field; while non-empty it decides which files Fill
    // lists.
    String m_mask;
    std::vector<Entry> m_entries;
    String m_chosen;
};

} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), m_files(std::make_unique<TStringList>()) { }

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute()
{
    InstallDialogs();
    // An empty Title falls back to DefaultTitle.
    const String title = m_title.empty() ? DefaultTitle() : m_title;
    TFileDialogForm dialog(IsSaveDialog(), title, m_filter, m_filterIndex, m_options, m_defaultExt);
    String folder = m_initialDir;
    // The folder is taken from InitialDir, else from the path part of FileName, e.g. "/tmp/a.txt"
    // gives "/tmp/".
    if (folder.empty() && !ExtractFilePath(m_fileName).empty())
        folder = ExtractFilePath(m_fileName);
    // Without a folder of its own the dialog opens where the user keeps
    // documents, not wherever the program happened to be started.
    if (folder.empty() || !DirectoryExists(folder))
        folder = UserDocumentsFolder();
    // The current directory is used only when no documents folder, not even the home folder,
    // exists.
    if (folder.empty())
        folder = GetCurrentDir();
    // The folder is set before the name so the listing is filled and the record can carry the
    // normalised folder.
    dialog.SetFolder(folder);
    dialog.Edit()->SetText(ExtractFileName(m_fileName));
    dialog.Edit()->SelectAll();
    TDialogRecord record;
    record.Kind = IsSaveDialog() ? TDialogKind::SaveFile : TDialogKind::OpenFile;
    record.Caption = title;
    record.Value = m_fileName;
    record.Filter = m_filter;
    record.FilterIndex = m_filterIndex;
    // Gives the hook the folder actually shown, after normalisation and fallbacks.
    record.InitialDir = dialog.Folder();
    record.DefaultExt = m_defaultExt;
    if (OnShow)
        OnShow(this);
    // Non-OK results always close the dialog; OK closes it only when Accept approves the name.
    const auto accept = [&](TModalResult result) { return result != mrOk || dialog.Accept(); };
    std::optional<TModalResult> r = AskHook(dialog.Form(), record, dialog.Edit(), accept);
    // The order is: a hook answer, then the desktop chooser unless the built-in one is forced,
    // then the form of our own.
    if (!r && !BuiltInChooserForced())
        r = dialog.ChooseOnDesktop(title, ExtractFileName(m_fileName));
    if (!r)
        r = RunModal(dialog.Form(), accept);
    // OnClose runs after any of the three paths, whatever the result.
    if (OnClose)
        OnClose(this);
    // Any result other than mrOk leaves FileName, FilterIndex and the file list unchanged.
    if (*r != mrOk)
        return false;
    m_fileName = dialog.Chosen();
    // The filter index goes back one-based, as it was given; the file list holds just the one
    // chosen name.
    m_filterIndex = dialog.FilterIndex();
    m_files->Clear();
    m_files->Add(m_fileName);
    return true;
}
