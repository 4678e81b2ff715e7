/*
 * Implements forms, the application, the screen and the mouse on top of the window layer. The
 * global Application, Screen and Mouse objects are created on first access and destroyed together
 * by one program finalization that the first creation registers. A form turns its border and style
 * properties into window styles, keeps its active and focused controls with exit and enter
 * notifications, and runs a modal dialog by pumping the application's message handling. The
 * application owns the message loop, exception reporting, deferred form release and a two-stage
 * hint timer on a hidden window; the screen keeps the form list ordered by activation, along with
 * cursors, fonts and one monitor. Ctrl+C and SIGTERM reach the main form's close through a pipe
 * and a listener thread.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UnitFinalization.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/TaskWindows.h"
#include "platform/win/Input.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Plain pointers: only the program's ordered end destroys these, on the
// main thread. Static destruction never tears the forms down, whichever
// thread ends the process.
TApplication* g_application = nullptr;
TScreen* g_screen = nullptr;
TMouse* g_mouse = nullptr;
// Any of the three globals can trigger the registration, and this flag makes it happen once.
bool g_programEndRegistered = false;

// The application takes its forms and their components with it, before any
// unit's finalisation.
void DestroyGlobals()
{
    // Each pointer is cleared before its object is deleted, so destructors that run meanwhile find
    // the global absent; the application goes first, while the screen its forms unregister from
    // still exists.
    delete std::exchange(g_application, nullptr);
    delete std::exchange(g_screen, nullptr);
    delete std::exchange(g_mouse, nullptr);
}

void EnsureProgramEnd()
{
    if (g_programEndRegistered)
        return;
    g_programEndRegistered = true;
    AddProgramFinalization(DestroyGlobals);
}

// The only timer on the application window; m_hintTimerKind tells whether it is counting down to
// show a hint (1) or to hide one (2).
constexpr UINT_PTR HintTimerId = 1;

} // namespace

// Creates the application on first access, after the program end has been registered.
template<>
TApplication* TGlobalRef<TApplication>::Get() const
{
    if (!g_application) {
        EnsureProgramEnd();
        g_application = new TApplication();
    }
    return g_application;
}
// Tests for the object without creating it, so a destructor can check without bringing a global
// back to life.
template<>
TGlobalRef<TApplication>::operator bool() const { return g_application != nullptr; }

template<>
TScreen* TGlobalRef<TScreen>::Get() const
{
    if (!g_screen) {
        EnsureProgramEnd();
        g_screen = new TScreen();
    }
    return g_screen;
}
template<>
TGlobalRef<TScreen>::operator bool() const { return g_screen != nullptr; }

template<>
TMouse* TGlobalRef<TMouse>::Get() const
{
    if (!g_mouse) {
        EnsureProgramEnd();
        g_mouse = new TMouse();
    }
    return g_mouse;
}
template<>
TGlobalRef<TMouse>::operator bool() const { return g_mouse != nullptr; }

TGlobalRef<TApplication> Application;
TGlobalRef<TScreen> Screen;
TGlobalRef<TMouse> Mouse;

namespace {

// The main form closes as if the desktop's close button were pressed, so a
// running capture stops first and the program ends by its ordered road.
// Without a main form (yet), the application ends once it gets to its loop.
void CloseMainForm()
{
    // Nothing exists to close before the application is first used.
    if (!Application)
        return;
    TCustomForm* main = Application->GetMainForm();
    // Posting WM_CLOSE goes through WMClose and Close, so the form's close query and OnClose run.
    if (main && main->HandleAllocated())
        PostMessage(main->GetHandle(), WM_CLOSE, 0, 0);
    else
        Application->Terminate();
}

// Ctrl+C and SIGTERM ask the program to close. The handler only writes a
// byte into a pipe; a thread of ours reads it and hands the close to the
// main thread.
class TCloseSignals {
public:
    // Installs once per process; when the pipe cannot be made, nothing is installed and both
    // signals keep their earlier handling.
    static void Install()
    {
        static bool installed = false;
        if (installed || pipe2(s_pipe, O_CLOEXEC) != 0)
            return;
        installed = true;
        struct sigaction action {};
        action.sa_handler = &Heard;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls that a signal interrupts on other threads restart instead
        // of failing with EINTR.
        action.sa_flags = SA_RESTART;
        // The previous actions are kept so that Uninstall can put them back.
        sigaction(SIGINT, &action, &s_oldInt);
        sigaction(SIGTERM, &action, &s_oldTerm);
        s_listener = new std::thread(Listen);
        AddUnitFinalization(Uninstall);
    }

private:
    // Only write and errno handling happen here, since a signal handler may not call most
    // functions; errno is restored so the interrupted code sees its own value.
    static void Heard(int)
    {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(s_pipe[1], &byte, 1);
        errno = saved;
    }

    static void Listen()
    {
        char byte = 0;
        for (;;) {
            // Blocks until a byte arrives; each byte queues one close, so two Ctrl+C presses queue
            // two closes.
            const ssize_t n = read(s_pipe[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // the write end was closed: the program is ending
            QueueToMainThread(CloseMainForm);
        }
    }

    // The signals do what they did before; the listener ends.
    static void Uninstall()
    {
        sigaction(SIGINT, &s_oldInt, nullptr);
        sigaction(SIGTERM, &s_oldTerm, nullptr);
        // Closing the write end makes the blocked read return 0, so the join finishes; the read
        // end is closed only after the listener has stopped using it.
        close(s_pipe[1]);
        s_listener->join();
        delete s_listener;
        s_listener = nullptr;
        close(s_pipe[0]);
    }

    static inline int s_pipe[2] { -1, -1 };
    static inline struct sigaction s_oldInt {};
    static inline struct sigaction s_oldTerm {};
    static inline std::thread* s_listener { nullptr };
};

} // namespace

// Text before the first bar: "Save|Save the file" gives "Save", and a hint with no bar is returned
// whole.
String GetShortHint(const String& Hint)
{
    const auto bar = Hint.find(u'|');
    return bar == String::npos ? Hint : Hint.substr(0, bar);
}

// Text after the first bar: "Save|Save the file" gives "Save the file"; a hint with no bar is
// returned whole, so the short and long hints are then the same.
String GetLongHint(const String& Hint)
{
    const auto bar = Hint.find(u'|');
    return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

// ---- TMonitor ----

QT_PUBLISHED(TMonitor)

TRect TMonitor::GetBoundsRect() const
{
    MONITORINFO info;
    // An empty rectangle is returned when the monitor cannot be queried.
    if (GetMonitorInfo(m_handle, info))
        return info.rcMonitor;
    return {};
}

TRect TMonitor::GetWorkareaRect() const
{
    MONITORINFO info;
    if (GetMonitorInfo(m_handle, info))
        return info.rcWork;
    return {};
}

bool TMonitor::GetPrimary() const
{
    MONITORINFO info;
    return GetMonitorInfo(m_handle, info) && (info.dwFlags & MONITORINFOF_PRIMARY);
}

// ---- TCustomForm ----

QT_PUBLISHED(TGlassFrame, QT_PROP(Enabled), QT_PROP(Left), QT_PROP(Top), QT_PROP(Right), QT_PROP(Bottom),
    QT_PROP(SheetOfGlass))

QT_PUBLISHED(TCustomForm, QT_PROP(BorderStyle), QT_PROP(BorderIcons), QT_PROP(FormStyle), QT_PROP(Position),
    QT_PROP(WindowState), QT_PROP(KeyPreview), QT_PROP(ActiveControl), QT_PROP(AlphaBlend), QT_PROP(AlphaBlendValue),
    QT_PROP(TransparentColor), QT_PROP_T(TransparentColorValue, u"TColor"), QT_PROP(GlassFrame),
    QT_PROP(PixelsPerInch), QT_PROP(Scaled), QT_EVENT(OnCreate), QT_EVENT(OnDestroy), QT_EVENT(OnShow),
    QT_EVENT(OnHide), QT_EVENT_T(OnClose, u"TCloseEvent"), QT_EVENT_T(OnCloseQuery, u"TCloseQueryEvent"),
    QT_EVENT(OnActivate), QT_EVENT(OnDeactivate), QT_EVENT(OnPaint), QT_EVENT_T(OnShortCut, u"TShortCutEvent"))
QT_PUBLISHED(TForm)
QT_PUBLISHED(TFrame)

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), m_glassFrame(std::make_unique<TGlassFrame>()), m_canvas(std::make_unique<TControlCanvas>())
{
    // A form starts hidden with its own colour and font, and the constructor registers it with
    // Screen, which creates Screen if needed.
    m_visible = false;
    m_parentColor = false;
    m_parentFont = false;
    m_color = clBtnFace;
    GetBrush()->SetColor(m_color);
    m_width = 320;
    m_height = 240;
    m_controlStyle = { csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks };
    m_canvas->SetControl(this);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    // Destroying comes first so the component state shows csDestroying; GetClientRect checks that
    // state and will not create a handle during teardown.
    Destroying();
    if (OnDestroy) {
        // An exception from OnDestroy goes to the application's handler instead of leaving the
        // destructor.
        try {
            OnDestroy(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
    m_canvas->FreeHandle();
    // Tested without creating, because Screen may already be gone when a form is deleted late.
    if (Screen)
        Screen->RemoveForm(this);
    if (Application && Application->GetMainForm() == this)
        Application->SetMainForm(nullptr);
    // The form is removed from the screen list and from being main form before its window is
    // destroyed.
    DestroyHandle();
}

// Called through Application->FormCreated once the form is fully built.
void TCustomForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::CreateParams(TCreateParams& Params)
{
    TScrollingWinControl::CreateParams(Params);
    // Replaces whatever style the base class set. For example, bsSizeable with system menu,
    // minimise and maximise icons gives WS_CLIPCHILDREN, WS_CAPTION, WS_THICKFRAME, WS_SYSMENU,
    // WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
    Params.Style = WS_CLIPCHILDREN;
    Params.ExStyle = 0;
    switch (m_borderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: Params.Style |= WS_POPUP | WS_CAPTION; Params.ExStyle |= WS_EX_DLGMODALFRAME; break;
    case bsToolWindow: Params.Style |= WS_CAPTION; Params.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; Params.ExStyle |= WS_EX_TOOLWINDOW; break;
    }
    if (m_borderStyle != bsNone) {
        if (m_borderIcons.Contains(biSystemMenu))
            Params.Style |= WS_SYSMENU;
        // Only single and sizeable borders get minimise and maximise boxes; dialogs and tool
        // windows never do.
        const bool boxes = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
        if (boxes && m_borderIcons.Contains(biMinimize))
            Params.Style |= WS_MINIMIZEBOX;
        if (boxes && m_borderIcons.Contains(biMaximize))
            Params.Style |= WS_MAXIMIZEBOX;
        if (m_borderIcons.Contains(biHelp))
            Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (m_formStyle == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    if (!m_enabled)
        Params.Style |= WS_DISABLED;
    // An owner form becomes the window parent only if its window already exists; otherwise the
    // form is top-level with no parent.
    Params.WndParent = nullptr;
    if (auto* owner = dynamic_cast<TCustomForm*>(GetOwner()); owner && owner->HandleAllocated())
        Params.WndParent = owner->m_handle;
}

void TCustomForm::CreateWnd()
{
    TScrollingWinControl::CreateWnd();
    // Layering is applied here because it needs the window; the setters before this only store the
    // values.
    UpdateLayered();
}

TRect TCustomForm::GetClientRect()
{
    // A size query on a form without a window creates one, unless the form is being destroyed.
    if (!m_handle && !GetComponentState().Contains(csDestroying))
        HandleNeeded();
    return TScrollingWinControl::GetClientRect();
}

bool TCustomForm::IsShowing() const
{
    // True only when the form is marked visible, has a window, and that window is visible too.
    return m_visible && m_handle && IsWindowVisible(m_handle);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    if (v == m_borderStyle)
        return;
    m_borderStyle = v;
    // The window is recreated because border styles are applied only when a window is made.
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons v)
{
    if (v == m_borderIcons)
        return;
    m_borderIcons = v;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle v)
{
    if (v == m_formStyle)
        return;
    m_formStyle = v;
    // Stay-on-top changes z-order in place, without recreating the window.
    if (m_handle)
        SetWindowPos(m_handle, v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState v)
{
    if (v == m_windowState)
        return;
    m_windowState = v;
    // A hidden window is not touched; ShowWindowNow applies the stored state at the next show.
    if (m_handle && IsWindowVisible(m_handle))
        ShowWindow(m_handle, v == wsMaximized ? SW_MAXIMIZE : v == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TCustomForm::SetAlphaBlend(bool v)
{
    m_alphaBlend = v;
    UpdateLayered();
}

void TCustomForm::SetAlphaBlendValue(Byte v)
{
    m_alphaBlendValue = v;
    UpdateLayered();
}

void TCustomForm::SetTransparentColor(bool v)
{
    m_transparentColor = v;
    UpdateLayered();
}

void TCustomForm::SetTransparentColorValue(TColor v)
{
    m_transparentColorValue = v;
    UpdateLayered();
}

// Does nothing without a window; CreateWnd calls it again once one exists.
void TCustomForm::UpdateLayered()
{
    if (!m_handle)
        return;
    const LONG ex = GetWindowLong(m_handle, GWL_EXSTYLE);
    // With neither alpha nor colour key on, the layered style is removed and no attributes are
    // set.
    if (!m_alphaBlend && !m_transparentColor) {
        if (ex & LONG(WS_EX_LAYERED))
            SetWindowLong(m_handle, GWL_EXSTYLE, ex & ~LONG(WS_EX_LAYERED));
        return;
    }
    if (!(ex & LONG(WS_EX_LAYERED)))
        SetWindowLong(m_handle, GWL_EXSTYLE, ex | LONG(WS_EX_LAYERED));
    // The flags choose which values take effect; with AlphaBlend on, a value of 128 and no
    // transparent colour, only LWA_ALPHA is set, and the colour passed is ignored.
    DWORD flags = 0;
    if (m_alphaBlend) flags |= LWA_ALPHA;
    if (m_transparentColor) flags |= LWA_COLORKEY;
    SetLayeredWindowAttributes(m_handle, COLORREF(ColorToRGB(m_transparentColorValue)), m_alphaBlendValue, flags);
}

void TCustomForm::SetPixelsPerInch(int v)
{
    // Values of zero or less are ignored.
    if (v > 0)
        m_pixelsPerInch = v;
}

TMonitor* TCustomForm::GetMonitor()
{
    // Every window maps to the single monitor that Screen reports.
    return Screen->MonitorFromWindow(m_handle);
}

void TCustomForm::SetActiveControl(TWinControl* v)
{
    if (v == m_activeControl)
        return;
    // Throws when the control is not inside this form, or when the form is visible and the control
    // cannot take focus; a hidden form accepts any control it contains.
    if (v && (!ContainsControl(v) || (m_visible && !v->CanFocus())))
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    m_activeControl = v;
    // Window focus moves only while the form is active; otherwise the control is remembered for
    // the next activation.
    if (m_active && v && v->GetHandle() && GetFocus() != v->GetHandle())
        ::SetFocus(v->GetHandle());
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    // Activity is read before SetActiveControl. An inactive form that is visible and enabled is
    // activated through SetFocus, and an active one moves the focus directly.
    const bool wasActive = m_active;
    SetActiveControl(Control);
    if (!wasActive && m_visible && m_enabled)
        SetFocus();
    else if (m_active && Control && GetFocus() != Control->GetHandle())
        ::SetFocus(Control->GetHandle());
}

void TCustomForm::SetFocus()
{
    // Throws for a hidden or disabled form.
    if (!m_visible || !m_enabled)
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    HandleNeeded();
    if (!m_active)
        SetActiveWindow(m_handle);
    // Otherwise the form's own window takes focus, unless it or the focused control already holds
    // it.
    if (m_activeControl && m_activeControl->CanFocus())
        ::SetFocus(m_activeControl->GetHandle());
    else if (GetFocus() != m_handle && !(m_focusedControl && GetFocus() == m_focusedControl->m_handle))
        ::SetFocus(m_handle);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    // The form itself counts as no control.
    if (Control == this)
        Control = nullptr;
    // Refocusing the same control only refreshes the active control and Screen, with no exit or
    // enter.
    if (Control == m_focusedControl) {
        m_activeControl = Control;
        Screen->SetActive(this, Control);
        return true;
    }
    TWinControl* old = m_focusedControl;
    m_focusedControl = Control;
    if (Control)
        m_activeControl = Control;
    Screen->SetActive(this, Control);
    // Leave every container of the old control that does not hold the new one.
    for (TWinControl* c = old; c && c != this && !(Control && c->ContainsControl(Control)); c = c->m_parent) {
        c->Perform(CM_EXIT);
        if (m_focusedControl != Control)
            return false; // a handler moved the focus on
    }
    std::vector<TWinControl*> enter;
    for (TWinControl* c = Control; c && c != this && !(old && c->ContainsControl(old)); c = c->m_parent)
        enter.push_back(c);
    for (auto it = enter.rbegin(); it != enter.rend(); ++it) {
        (*it)->Perform(CM_ENTER);
        if (m_focusedControl != Control)
            return false;
    }
    // Children are told the new focused control through the LParam.
    TMessage changed { CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control), 0 };
    Broadcast(changed);
    return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing)
{
    // When a control is removed, the focus marker moves up to its parent, or to none when the
    // parent is the form, so later exits start from a control that remains.
    if (Removing && Control->ContainsControl(m_focusedControl))
        m_focusedControl = Control->m_parent == this ? nullptr : Control->m_parent;
    if (Control->ContainsControl(m_activeControl))
        m_activeControl = nullptr;
    // Window focus falls back to the form when it lies inside the control's subtree or on the
    // control itself.
    if (m_handle && Control->HandleAllocated() && IsChild(Control->m_handle, GetFocus()) )
        ::SetFocus(m_handle);
    else if (m_handle && Control->HandleAllocated() && GetFocus() == Control->m_handle)
        ::SetFocus(m_handle);
}

// Clears every reference into the removed subtree, including the screen's, so none is left
// pointing at it.
void TCustomForm::ControlRemoved(TControl* Control)
{
    auto* w = dynamic_cast<TWinControl*>(Control);
    if (!w)
        return;
    if (w->ContainsControl(m_activeControl))
        m_activeControl = nullptr;
    if (w->ContainsControl(m_focusedControl))
        m_focusedControl = nullptr;
    if (Screen && w->ContainsControl(Screen->m_activeControl))
        Screen->m_activeControl = nullptr;
}

void TCustomForm::ControlHidden(TWinControl* Control)
{
    // A hidden subtree gives up focus, but the focused-control marker stays, since Removing is
    // false.
    if (Control->ContainsControl(m_focusedControl) || Control->ContainsControl(m_activeControl))
        DefocusControl(Control, false);
}

void TCustomForm::SendCancelMode(TControl* Sender)
{
    // Only the active form's active control is told to end a mode, with Sender in LParam.
    if (m_active && m_activeControl)
        m_activeControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

bool TCustomForm::IsShortCut(TWMKey& Message)
{
    bool handled = false;
    // Returns false when there is no OnShortCut handler or the handler leaves handled unset.
    if (OnShortCut)
        OnShortCut(Message, handled);
    return handled;
}

void TCustomForm::Show()
{
    // SetVisible leads through CM_VISIBLECHANGED to ShowWindowNow; the form is then raised.
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::BringToFront()
{
    if (m_handle && IsWindowVisible(m_handle))
        SetWindowPos(m_handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Close()
{
    // A modal form only records mrCancel here; ShowModal's loop runs the close query and OnClose.
    if (m_modal) {
        m_modalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // OnClose starts from caHide and may change it; caNone stops the close.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application, whatever action OnClose chose other than caNone.
    if (Application && Application->GetMainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    // caFree posts a release message so the form is not deleted while its own code is still on the
    // stack.
    case caFree: ReleaseForm(); break;
    default: break;
    }
}

void TCustomForm::ReleaseForm()
{
    // AppWindowProc receives this message on the application window and deletes the form.
    PostMessage(Application->GetHandle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

// Disables each other form that has a visible, enabled window, and remembers only those, so forms
// that were already disabled stay disabled afterwards.
TTaskWindowsDisabler::TTaskWindowsDisabler(TCustomForm* modal)
{
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* f = Screen->GetForms(i);
        if (f == modal || !f->HandleAllocated())
            continue;
        HWND h = f->GetHandle();
        if (IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, false);
            m_windows.push_back(h);
        }
    }
}

TTaskWindowsDisabler::~TTaskWindowsDisabler()
{
    // Windows destroyed during the modal session are skipped.
    for (HWND h : m_windows)
        if (IsWindow(h))
            EnableWindow(h, true);
}

TModalResult TCustomForm::ShowModal()
{
    // A form that is visible, disabled or already modal cannot be shown modally.
    if (m_visible || !m_enabled || m_modal)
        throw EInvalidOperation(u"Cannot make a visible window modal");
    // Hints and mouse capture belonging to the forms beneath end before the dialog opens.
    Application->CancelHint();
    SetCaptureControl(nullptr);
    // m_modal is cleared on every way out of ShowModal, exceptions included.
    struct ModalGuard {
        TCustomForm& f;
        explicit ModalGuard(TCustomForm& form) : f(form) { f.m_modal = true; }
        ~ModalGuard() { f.m_modal = false; }
    } guard(*this);
    const HWND before = GetActiveWindow();
    // Held in an optional so the other forms can be enabled again before the activation is given
    // back.
    std::optional<TTaskWindowsDisabler> disabler(std::in_place, this);
    m_modalResult = mrNone;
    Show();
    try {
        for (;;) {
            Application->HandleMessage();
            // When the application ends, the dialog ends with mrCancel and no close query.
            if (Application->GetTerminated()) {
                m_modalResult = mrCancel;
                break;
            }
            // A result set by Close or a button starts the close query and OnClose; a refused
            // query or caNone resets the result to mrNone and the dialog stays open.
            if (m_modalResult != mrNone) {
                TCloseAction action = caNone;
                if (CloseQuery()) {
                    action = caHide;
                    DoClose(action);
                }
                if (action == caNone) {
                    m_modalResult = mrNone;
                    continue;
                }
                // A freed dialog is released only after this loop has returned its result.
                if (action == caFree)
                    ReleaseForm();
                break;
            }
        }
    } catch (...) {
        // On an exception the form is hidden; the disabler and the guard undo themselves during
        // unwinding.
        Hide();
        throw;
    }
    Hide();
    // The window that was active before gets the activation back once the
    // others take input again (a message box shown from a dialog gives it
    // back to the dialog); the window layer found none to give it to while
    // they were disabled.
    disabler.reset();
    if (before && IsWindowVisible(before) && IsWindowEnabled(before) && GetActiveWindow() != before)
        SetActiveWindow(before);
    return m_modalResult;
}

void TCustomForm::PlaceByPosition()
{
    // The work area is the fallback when no window is given to centre on.
    const TRect screen = Screen->GetWorkAreaRect();
    auto centreOver = [&](const TRect& r) {
        // Centres the current size over a rectangle: a 320 by 240 form over 0,0 to 1920,1080 is
        // placed at 800, 420.
        SetBounds(r.Left + (r.Width() - m_width) / 2, r.Top + (r.Height() - m_height) / 2, m_width, m_height);
    };
    TCustomForm* main = Application->GetMainForm();
    switch (m_position) {
    case poScreenCenter:
    case poDesktopCenter:
        // Both choices centre over the whole virtual desktop, not the work area.
        centreOver(Screen->GetDesktopRect());
        break;
    case poMainFormCenter:
        if (main && main != this && main->HandleAllocated())
            centreOver(main->GetBoundsRect());
        else
            centreOver(screen);
        break;
    case poOwnerFormCenter:
        // Tries the owner form first, then the main form, then the work area.
        if (auto* owner = dynamic_cast<TCustomForm*>(GetOwner()); owner && owner->HandleAllocated())
            centreOver(owner->GetBoundsRect());
        else if (main && main != this && main->HandleAllocated())
            centreOver(main->GetBoundsRect());
        else
            centreOver(screen);
        break;
    default:
        break;
    }
}

void TCustomForm::ShowWindowNow(bool show)
{
    // Guards against re-entry, since the show and hide steps can cause further visibility changes;
    // Reset clears the flag even when an exception is thrown.
    if (m_showingNow)
        return;
    m_showingNow = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_showingNow };
    if (show) {
        HandleNeeded();
        // Placement by Position happens once per form, so showing it again keeps where it was
        // moved.
        if (!m_placed) {
            m_placed = true;
            PlaceByPosition();
        }
        DoShow();
        // A form shown with no active control takes the first one FindNextControl finds from the
        // start.
        if (!m_activeControl)
            m_activeControl = FindNextControl(nullptr, true, true, false);
        // The stored window state decides how the window first appears.
        ShowWindow(m_handle, m_windowState == wsMaximized ? SW_SHOWMAXIMIZED
                : m_windowState == wsMinimized             ? SW_SHOWMINIMIZED
                                                           : SW_SHOWNORMAL);
        UpdateShowing();
    } else {
        DoHide();
        if (m_handle)
            ShowWindow(m_handle, SW_HIDE);
        UpdateShowing();
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC)
{
    // Any handle the canvas still holds is released, the canvas is bound to DC only for the Paint
    // call, and Done unbinds and unlocks it even if Paint throws.
    m_canvas->FreeHandle();
    m_canvas->Lock();
    struct Done {
        TControlCanvas& c;
        ~Done()
        {
            c.SetHandle(nullptr);
            c.Unlock();
        }
    } done { *m_canvas };
    m_canvas->SetHandle(DC);
    Paint();
}

void TCustomForm::WMActivate(TMessage& Message)
{
    // A repeated deactivation is ignored, while a repeated activation runs again and refreshes the
    // focus.
    const bool active = LOWORD(Message.WParam) != WA_INACTIVE;
    if (active == m_active && !active)
        return;
    m_active = active;
    if (active) {
        // A stored active control that cannot take focus is replaced by the first control
        // FindNextControl finds.
        if (!m_activeControl || !m_activeControl->CanFocus())
            m_activeControl = FindNextControl(nullptr, true, true, false);
        Screen->SetActive(this, m_activeControl);
        if (m_activeControl)
            ::SetFocus(m_activeControl->GetHandle());
        else
            ::SetFocus(m_handle);
        Activate();
    } else {
        // Deactivating hides any hint before OnDeactivate runs.
        Application->CancelHint();
        Deactivate();
    }
}

void TCustomForm::WMClose(TMessage&)
{
    Close();
}

void TCustomForm::CMDialogKey(TMessage& Message)
{
    // A negative key state means the key is down, so nothing is handled here while Alt is held.
    // Tab without Ctrl moves forward, or backward with Shift, through the form's order.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(m_activeControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            // Arrow keys move among the active control's siblings in its parent; they are never
            // broadcast, even when there is no active control.
            if (m_activeControl && m_activeControl->m_parent) {
                m_activeControl->m_parent->SelectNext(m_activeControl,
                    Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    // Keys not handled here go to the child controls.
    Broadcast(Message);
}

void TCustomForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ACTIVATE: WMActivate(Message); return;
    case WM_CLOSE: WMClose(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case CM_VISIBLECHANGED:
        ShowWindowNow(m_visible);
        return;
    case CM_ENABLEDCHANGED:
        if (m_handle)
            EnableWindow(m_handle, m_enabled);
        return;
    case CM_TEXTCHANGED:
        return;
    case WM_SIZE:
        // The window's real state is read back, so maximising or minimising from the desktop shows
        // in WindowState.
        if (m_handle)
            m_windowState = IsZoomed(m_handle) ? wsMaximized : IsIconic(m_handle) ? wsMinimized : wsNormal;
        TScrollingWinControl::Dispatch(Message);
        return;
    case WM_GETMINMAXINFO:
        // The desktop may size the window only within the constraints (the
        // client area is the whole window: the desktop draws the frame).
        if (auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam)) {
            // A constraint of zero or less means no limit in that direction.
            const TSizeConstraints* c = GetConstraints();
            if (c->GetMinWidth() > 0)
                info->ptMinTrackSize.X = c->GetMinWidth();
            if (c->GetMinHeight() > 0)
                info->ptMinTrackSize.Y = c->GetMinHeight();
            if (c->GetMaxWidth() > 0)
                info->ptMaxTrackSize.X = c->GetMaxWidth();
            if (c->GetMaxHeight() > 0)
                info->ptMaxTrackSize.Y = c->GetMaxHeight();
        }
        Message.Result = 0;
        return;
    default:
        TScrollingWinControl::Dispatch(Message);
    }
}

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    // Uses the same control style and size as a form, but does not register with Screen or change
    // visibility or colours.
    m_controlStyle = { csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks };
    m_width = 320;
    m_height = 240;
}

// ---- TApplication ----

QT_PUBLISHED(TApplication)

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    // The title is the executable's name without its directory or extension: "/usr/bin/editor"
    // gives "editor", and an unknown name gives an empty title.
    m_title = Utf8ToString(std::filesystem::path(StringToUtf8(GetExeName())).stem().string());
}

TApplication::~TApplication()
{
    // The hint window goes before the owned components, which include the forms.
    m_hintWindow.reset();
    Destroying();
    DestroyComponents();
    if (m_handle && IsWindow(m_handle))
        DestroyWindow(m_handle);
}

void TApplication::Initialize()
{
    // The window system is a unit started now: it is finalised after the
    // program's end has destroyed the forms.
    InitWindowSystem();
    // Ctrl+C and SIGTERM handling is installed with the window system.
    TCloseSignals::Install();
    InstallDeviceContextFactory();
    InitFonts();
    // Waits that pump messages take the application's path, so dialog keys
    // and shortcuts work inside them too.
    SetProcessMessagesHook([] { Application->ProcessMessages(); });
}

void TApplication::FormCreated(TCustomForm* f)
{
    // The first form created becomes the main form; AfterConstruction then runs its OnCreate.
    if (!m_mainForm)
        m_mainForm = f;
    f->AfterConstruction();
}

LRESULT TApplication::AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Once the application is gone, messages get default handling.
    if (!Application)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    TApplication* app = Application;
    try {
        switch (msg) {
        case WM_TIMER:
            // Timers other than the hint timer are swallowed.
            if (wParam == HintTimerId)
                app->HintTimerExpired();
            return 0;
        case CM_RELEASE: {
            // Only a form that still exists is freed.
            auto* f = reinterpret_cast<TCustomForm*>(lParam);
            // The form is deleted only if Screen still lists it, so a second release of the same
            // form does nothing, because the first delete removed it from the list.
            for (int i = 0; i < Screen->GetFormCount(); ++i)
                if (Screen->GetForms(i) == f) {
                    delete f;
                    break;
                }
            return 0;
        }
        default:
            break;
        }
    } catch (...) {
        // Exceptions from these handlers are reported and do not reach the window layer.
        app->HandleException(app);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND TApplication::GetHandle()
{
    // The hidden application window is created on first need and again if it was destroyed; it
    // receives the hint timer and the release messages.
    if (m_handle && IsWindow(m_handle))
        return m_handle;
    WNDCLASSEX existing;
    // The window class is registered only once.
    if (!GetClassInfoEx(u"TApplication", existing)) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = &TApplication::AppWindowProc;
        wc.lpszClassName = u"TApplication";
        RegisterClassEx(wc);
    }
    m_handle = CreateWindowEx(WS_EX_TOOLWINDOW, u"TApplication", m_title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
        nullptr, nullptr);
    return m_handle;
}

String TApplication::GetExeName() const
{
    std::error_code ec;
    // The executable's path comes from the /proc/self/exe link, and a failure gives an empty name.
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? String() : Utf8ToString(p.string());
}

void TApplication::BringToFront()
{
    if (m_mainForm && m_mainForm->HandleAllocated())
        SetForegroundWindow(m_mainForm->GetHandle());
}

void TApplication::Run()
{
    m_running = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_running };
    // The main form is shown unless ShowMainForm is off; an error while showing is reported and
    // the loop still runs.
    if (m_mainForm && m_showMainForm) {
        try {
            m_mainForm->Show();
        } catch (...) {
            HandleException(this);
        }
    }
    while (!m_terminated)
        HandleMessage();
}

void TApplication::Terminate()
{
    // Repeated calls do nothing; the quit message wakes a blocked WaitMessage so the loop sees the
    // flag.
    if (m_terminated)
        return;
    m_terminated = true;
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& Msg)
{
    // Returns false only when the queue is empty; WM_QUIT marks the end and is not dispatched.
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (Msg.message == WM_QUIT) {
        m_terminated = true;
        return true;
    }
    try {
        bool handled = false;
        if (OnMessage)
            OnMessage(Msg, handled);
        // A message that OnMessage handled, or that a control took as a key, is neither translated
        // nor dispatched.
        if (!handled && !IsKeyMsg(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    } catch (...) {
        HandleException(this);
    }
    // Device contexts are released after every message, even one whose handling threw.
    FreeDeviceContexts();
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    // Drains the queue, then runs the calls queued for the main thread.
    while (ProcessMessage(msg)) {
    }
    CheckSynchronize();
}

void TApplication::HandleMessage()
{
    MSG msg;
    // Handles one message, or idles when none is waiting.
    if (!ProcessMessage(msg))
        Idle();
}

void TApplication::Idle()
{
    // The loop blocks only when OnIdle leaves done true, no queued main-thread call ran, and the
    // application is not ending.
    bool done = true;
    try {
        if (OnIdle)
            OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    if (CheckSynchronize())
        done = false;
    if (done && !m_terminated)
        WaitMessage();
}

bool TApplication::IsKeyMsg(MSG& Msg)
{
    // Key messages for windows of known controls are sent to those controls first, at CN_BASE plus
    // the message number; a nonzero result means the key was used.
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST)
        return false;
    HWND target = Msg.hwnd;
    if (!target || !TWinControl::FindControl(target))
        return false;
    return SendMessage(target, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

void TApplication::HandleException(TObject* Sender)
{
    std::exception_ptr p = std::current_exception();
    // Only works inside a catch; with no current exception it does nothing.
    if (!p)
        return;
    auto report = [&](const Exception& e) {
        // An exception raised while another is being reported goes to the error stream instead of
        // opening another report.
        if (m_handlingException) {
            std::fprintf(stderr, "%s\n", e.what());
            return;
        }
        m_handlingException = true;
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_handlingException };
        try {
            if (OnException)
                OnException(Sender, e);
            else
                ShowException(e);
        } catch (...) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    };
    try {
        std::rethrow_exception(p);
    } catch (const EAbort&) {
        // A silent exception: nothing to report.
    } catch (const Exception& e) {
        report(e);
    } catch (const std::exception& e) {
        // Standard exceptions and unknown ones are wrapped into Exception so that they take the
        // same path.
        report(Exception(Utf8ToString(e.what())));
    } catch (...) {
        report(Exception(u"Unknown exception"));
    }
}

void TApplication::ShowException(const Exception& E)
{
    String text = E.Message;
    // A full stop is added unless the text ends with a character at or below '.': "Disk full"
    // becomes "Disk full.", and "Done." or "Stop!" stay as they are.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags)
{
    if (MessageBoxHandler)
        return MessageBoxHandler(Text, Caption, Flags);
    // Without a dialog layer the message goes to the error stream and the
    // first button answers.
    std::fprintf(stderr, "%s: %s\n", StringToUtf8(Caption).c_str(), StringToUtf8(Text).c_str());
    // The low four bits choose the button set, and the first button of that set is returned.
    switch (Flags & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL: case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

// ---- hints ----

void TApplication::SetHint(const String& v)
{
    // OnHint fires only when the text changes.
    if (v == m_hint)
        return;
    m_hint = v;
    try {
        if (OnHint)
            OnHint(this);
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::SetShowHint(bool v)
{
    m_showHint = v;
    if (!v) {
        CancelHint();
        // Switched on again, the hint window is made anew from
        // HintWindowClass (a changed class takes effect that way).
        m_hintWindow.reset();
    }
}

void TApplication::StartHintTimer(UINT ms, int kind)
{
    m_hintTimerKind = kind;
    // A pause of zero still fires, after 1 ms.
    SetTimer(GetHandle(), HintTimerId, std::max<UINT>(ms, 1), nullptr);
}

void TApplication::StopHintTimer()
{
    // The timer is killed only when one is running and the window exists.
    if (m_hintTimerKind && m_handle)
        KillTimer(m_handle, HintTimerId);
    m_hintTimerKind = 0;
}

void TApplication::CancelHint()
{
    // The hint window is hidden but kept, so the next hint can reuse it.
    StopHintTimer();
    if (m_hintWindow && m_hintWindow->HandleAllocated())
        m_hintWindow->ReleaseHandle();
    m_hintShownFor = nullptr;
}

static TControl* FindHintControl(TControl* c)
{
    // The nearest control, the starting one included, that both has ShowHint on and carries a
    // hint.
    for (; c; c = c->GetParent())
        if (c->GetShowHint() && !c->GetHint().empty())
            return c;
    return nullptr;
}

void TApplication::MouseControlChanged(TControl* Control)
{
    // The status hint is the long part of the nearest hint up the parents, whether or not ShowHint
    // is on.
    SetHint(Control ? GetLongHint([&] {
        for (TControl* c = Control; c; c = c->GetParent())
            if (!c->GetHint().empty())
                return c->GetHint();
        return String();
    }()) : String());
    TControl* hinted = FindHintControl(Control);
    // While the mouse stays within the same hinted control, the timers and any shown hint are left
    // alone.
    if (hinted == m_hintControl)
        return;
    const bool wasShowing = m_hintShownFor != nullptr;
    CancelHint();
    m_hintControl = hinted;
    if (hinted && m_showHint)
        StartHintTimer(wasShowing ? m_hintShortPause : m_hintPause, 1);
}

void TApplication::HintMouseMessage(TControl*, TMessage&)
{
    // A shown hint is cancelled once the cursor leaves the rectangle of the control it was shown
    // for.
    if (m_hintShownFor) {
        POINT p;
        GetCursorPos(p);
        if (!m_hintCursorRect.Contains({ p.X, p.Y }))
            CancelHint();
    }
}

void TApplication::ControlDestroyed(TControl* Control)
{
    // The hint state must not keep pointing at a destroyed control.
    if (m_hintControl == Control)
        m_hintControl = nullptr;
    if (m_hintShownFor == Control)
        CancelHint();
}

void TApplication::ActivateHint(TPoint CursorPos)
{
    TControl* control = m_hintControl;
    if (!control || !m_showHint)
        return;
    THintInfo info;
    info.HintControl = control;
    // The hint appears 20 pixels below the cursor, and the cursor rectangle is the control's
    // screen rectangle.
    info.HintPos = { CursorPos.X, CursorPos.Y + 20 };
    info.HintMaxWidth = Screen->GetWidth();
    info.HintColor = m_hintColor;
    const TPoint origin = control->ClientToScreen({ 0, 0 });
    info.CursorRect = { origin.X, origin.Y, origin.X + control->GetWidth(), origin.Y + control->GetHeight() };
    info.CursorPos = control->ScreenToClient(CursorPos);
    info.HideTimeout = m_hintHidePause;
    info.HintStr = GetShortHint(control->GetHint());
    // A nonzero CM_HINTSHOW answer vetoes the hint; OnShowHint may then edit the info or veto it
    // too.
    bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty())
        return;
    // A window of another kind than the one kept (a control's own kind, or
    // back to the application's) is made anew for this hint.
    const bool OwnKind = bool(info.HintWindowClass);
    if (!m_hintWindow || OwnKind || m_hintWindowOwnKind) {
        m_hintWindow.reset((OwnKind ? info.HintWindowClass : HintWindowClass)(nullptr));
        m_hintWindowOwnKind = OwnKind;
    }
    m_hintWindow->SetColor(info.HintColor);
    TRect r = m_hintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    // Only the size comes from CalcHintRect, and the rectangle is moved to HintPos: 150 by 20 at
    // 100,220 gives 100,220 to 250,240.
    r = { info.HintPos.X, info.HintPos.Y, info.HintPos.X + r.Width(), info.HintPos.Y + r.Height() };
    m_hintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    m_hintShownFor = control;
    m_hintCursorRect = info.CursorRect;
    // Without a hide timeout, the hint stays until the cursor leaves or something cancels it.
    if (info.HideTimeout > 0)
        StartHintTimer(UINT(info.HideTimeout), 2);
}

void TApplication::HintTimerExpired()
{
    // The kind is read first because StopHintTimer clears it.
    const int kind = m_hintTimerKind;
    StopHintTimer();
    if (kind == 1) {
        POINT p;
        GetCursorPos(p);
        ActivateHint({ p.X, p.Y });
    } else if (kind == 2) {
        CancelHint();
    }
}

// ---- TScreen ----

QT_PUBLISHED(TScreen)

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner)
{
    // Screen starts with the primary monitor as its only monitor.
    m_monitor.m_handle = ::MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
}

TScreen::~TScreen() = default;

void TScreen::RemoveForm(TCustomForm* f)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), f), m_forms.end());
    // Removing the active form also clears the active control.
    if (m_activeForm == f) {
        m_activeForm = nullptr;
        m_activeControl = nullptr;
    }
}

void TScreen::SetActive(TCustomForm* f, TWinControl* c)
{
    const bool formChanged = f != m_activeForm;
    const bool controlChanged = c != m_activeControl;
    m_activeForm = f;
    m_activeControl = c;
    // OnActiveFormChange and OnActiveControlChange each fire only when their value actually
    // changed.
    if (formChanged) {
        // The active form moves to the front of the list.
        m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), f), m_forms.end());
        m_forms.insert(m_forms.begin(), f);
        if (OnActiveFormChange)
            OnActiveFormChange(this);
    }
    if (controlChanged && OnActiveControlChange)
        OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor v)
{
    if (v == m_cursor)
        return;
    // crDefault is shown as the arrow.
    m_cursor = v;
    ::SetCursor(GetCursors(v == crDefault ? crArrow : v));
}

HCURSOR TScreen::GetCursors(TCursor Index) const
{
    // Cursors set through SetCursors come before the stock ones; crNone gives no cursor, and
    // unlisted values give the arrow.
    for (const auto& [id, h] : m_cursors)
        if (id == Index)
            return h;
    UINT_PTR idc = IDC_ARROW;
    switch (Index) {
    case crNone: return nullptr;
    case crCross: idc = IDC_CROSS; break;
    case crIBeam: idc = IDC_IBEAM; break;
    case crSizeNESW: idc = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: idc = IDC_SIZENS; break;
    case crSizeNWSE: idc = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: idc = IDC_SIZEWE; break;
    case crUpArrow: idc = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: idc = IDC_WAIT; break;
    case crNoDrop: case crNo: idc = IDC_NO; break;
    case crAppStart: idc = IDC_APPSTARTING; break;
    case crHelp: idc = IDC_HELP; break;
    case crHandPoint: idc = IDC_HAND; break;
    case crSizeAll: idc = IDC_SIZEALL; break;
    default: break;
    }
    return LoadCursor(nullptr, idc);
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle)
{
    // Replaces a cursor already set for the index, or adds a new one.
    for (auto& [id, h] : m_cursors)
        if (id == Index) {
            h = Handle;
            return;
        }
    m_cursors.emplace_back(Index, Handle);
}

const std::vector<String>& TScreen::GetFonts()
{
    // The list is cached; when no families were found, it is built again on the next call.
    if (!m_fonts.empty())
        return m_fonts;
    InitFonts();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                m_fonts.push_back(Utf8ToString(reinterpret_cast<const char*>(family)));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Families are sorted ignoring case, and equal names that end up next to each other are
    // dropped.
    std::sort(m_fonts.begin(), m_fonts.end(), [](const String& a, const String& b) { return StrLower(a) < StrLower(b); });
    m_fonts.erase(std::unique(m_fonts.begin(), m_fonts.end()), m_fonts.end());
    return m_fonts;
}

int TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::GetWorkAreaRect() const
{
    RECT r;
    // Falls back to the whole screen when the work area cannot be read.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0))
        return r;
    return { 0, 0, GetWidth(), GetHeight() };
}

TRect TScreen::GetDesktopRect() const
{
    // The virtual desktop's origin may be negative, so its rectangle is built from the origin plus
    // the size.
    return { GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) };
}

TMonitor* TScreen::GetMonitors(int i)
{
    // Index 0 is the only valid one, and its handle is refreshed on each call.
    if (i != 0)
        throw EListError(u"List index out of bounds (" + IntToStr(i) + u")");
    m_monitor.m_handle = ::MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    return &m_monitor;
}

TMonitor* TScreen::MonitorFromPoint(TPoint p)
{
    (void)p;
    // Every point maps to the single monitor.
    return GetMonitors(0);
}

TMonitor* TScreen::MonitorFromWindow(HWND h)
{
    (void)h;
    // Every window maps to the single monitor.
    return GetMonitors(0);
}

// ---- TMouse ----

TPoint TMouse::GetCursorPos() const
{
    POINT p;
    ::GetCursorPos(p);
    return { p.X, p.Y };
}

void TMouse::SetCursorPos(TPoint p)
{
    ::SetCursorPos(p.X, p.Y);
}

int TMouse::GetWheelScrollLines() const
{
    // Starts at 3, which is returned if the query does not set a value.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return int(lines);
}
