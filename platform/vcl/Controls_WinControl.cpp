/*
 * Implements windowed controls: each TWinControl may own a native window, created lazily and
 * recorded in a shared handle-to-control map that ControlWindowProc uses to route messages back to
 * the control. Handle creation runs HandleNeeded, then CreateHandle, CreateWnd, CreateParams and
 * CreateWindowHandle, parents before children; the g_creating global lets messages sent during
 * CreateWindowEx reach the right control. InsertControl and RemoveControl keep the child list, the
 * tab list and child windows in step. Layout runs through Realign, which guards against re-entry,
 * then AlignChildren, which applies anchors, places aligned children in AlignControls and then
 * auto-sizes.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

// ---- TWinControl ----

QT_PUBLISHED(TWinControl, QT_PROP(TabStop), QT_PROP_T(TabOrder, u"TTabOrder"), QT_PROP(DoubleBuffered),
    QT_PROP(ParentDoubleBuffered), QT_PROP_T(BorderWidth, u"TBorderWidth"), QT_PROP(Ctl3D), QT_PROP(ParentCtl3D),
    QT_PROP(Padding), QT_PROP(BevelEdges), QT_PROP(BevelKind), QT_EVENT_T(OnKeyDown, u"TKeyEvent"), QT_EVENT_T(OnKeyPress, u"TKeyPressEvent"),
    QT_EVENT_T(OnKeyUp, u"TKeyEvent"), QT_EVENT(OnEnter), QT_EVENT(OnExit))

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), m_padding(std::make_unique<TPadding>(this)), m_brush(std::make_unique<TBrush>())
{
    // Padding shrinks the area children are aligned in (see AdjustClientRect), so any padding
    // change re-lays out the children.
    m_padding->OnChange = [this](TObject*) { Realign(); };
    m_brush->SetColor(m_color);
}

TWinControl::~TWinControl()
{
    Destroying();
    // Leave the parent while this is still a windowed control, so the
    // parent forgets it as one (tab order, focus).
    if (m_parent)
        m_parent->RemoveControl(this);
    // Children this control does not own still refer to it as parent.
    while (!m_controls.empty())
        m_controls.back()->SetParent(nullptr);
    // This runs after the children have been detached, so DestroyHandle only destroys this
    // control's own window.
    if (m_handle)
        DestroyHandle();
}

// Handles not created for a TWinControl are not in the map and give null.
TWinControl* TWinControl::FindControl(HWND h)
{
    auto& map = ControlsByWindow();
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second;
}

namespace {
// The windows whose messages are being handled, outermost first.
thread_local std::vector<HWND> g_messagesUnderWay;
}

// This is a read-only view of the per-thread stack that ControlWindowProc pushes and pops; the
// last element is the innermost window being handled.
const std::vector<HWND>& TWinControl::MessagesUnderWay() { return g_messagesUnderWay; }

LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& map = ControlsByWindow();
    TWinControl* c = TWinControl::FindControl(hwnd);
    // Messages sent during CreateWindowEx arrive before the handle is in the map; g_creating names
    // the control under construction, so the handle is bound to it on its first message.
    if (!c && g_creating) {
        c = g_creating;
        c->m_handle = hwnd;
        map[hwnd] = c;
    }
    // Windows with no control behind them get default processing.
    if (!c)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Result starts at 0 and is returned as is unless a handler sets it.
    TMessage m { msg, wParam, lParam, 0 };
    g_messagesUnderWay.push_back(hwnd);
    // Exceptions must not unwind through the OS callback, so they are reported here and the
    // message still returns its current Result.
    try {
        c->WindowProc(m);
    } catch (...) {
        ReportException();
    }
    g_messagesUnderWay.pop_back();
    // WM_NCDESTROY is a window's last message, so the handle leaves the map here. The control's
    // handle is cleared only if it still names this window, so a window destroyed outside
    // DestroyWindowHandle leaves no stale handle.
    if (msg == WM_NCDESTROY) {
        map.erase(hwnd);
        if (TWinControl* still = TWinControl::FindControl(hwnd); !still && c->m_handle == hwnd)
            c->m_handle = nullptr;
    }
    return m.Result;
}

// Reading the handle creates it, and any missing ancestor windows, on demand.
HWND TWinControl::GetHandle()
{
    HandleNeeded();
    return m_handle;
}

void TWinControl::HandleNeeded()
{
    if (m_handle)
        return;
    // The parent goes first because CreateParams uses the parent's handle as WndParent. The
    // parent's CreateHandle also creates its windowed children, which can include this one; hence
    // the second check.
    if (m_parent)
        m_parent->HandleNeeded();
    if (!m_handle)
        CreateHandle();
}

void TWinControl::CreateHandle()
{
    if (m_handle)
        return;
    CreateWnd();
    if (!m_handle)
        return;
    // The loop walks a copy, so children added or removed while windows are created do not break
    // it.
    for (TControl* c : std::vector<TControl*>(m_controls))
        if (c->IsWindowed())
            static_cast<TWinControl*>(c)->CreateHandle();
    // Windows stack in the order the children were inserted.
    for (TControl* c : m_controls)
        if (c->IsWindowed() && static_cast<TWinControl*>(c)->m_handle)
            SetWindowPos(static_cast<TWinControl*>(c)->m_handle, HWND_TOP, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Children are laid out once the windows exist and their client sizes are real.
    Realign();
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    // The whole struct is reset first, so fields not set below (ExStyle, Param, WindowClassStyle)
    // start empty.
    Params = {};
    Params.Caption = m_text;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (m_visible)
        Params.Style |= WS_VISIBLE;
    if (!m_enabled)
        Params.Style |= WS_DISABLED;
    if (m_tabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = m_left;
    Params.Y = m_top;
    Params.Width = m_width;
    Params.Height = m_height;
    // A control with no parent control uses m_parentWindow; if that is also null, CreateWnd throws
    // for a WS_CHILD style.
    Params.WndParent = m_parent ? m_parent->m_handle : m_parentWindow;
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    if ((params.Style & WS_CHILD) && !params.WndParent)
        throw EInvalidOperation(u"Control '" + GetName() + u"' has no parent window");
    WNDCLASSEX existing;
    // A window class is registered once per class name; later controls of the same class reuse it.
    if (!GetClassInfoEx(params.WinClassName, existing)) {
        WNDCLASSEX wc;
        wc.style = params.WindowClassStyle;
        wc.lpfnWndProc = &ControlWindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = params.WinClassName;
        RegisterClassEx(wc);
    }
    CreateWindowHandle(params);
    if (!m_handle)
        throw EOSError(u"Error creating window");
    // If CreateParams changed the caption, the window text is set back to the control's own text.
    if (m_text != params.Caption)
        SetWindowText(m_handle, m_text);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    TWinControl* prev = g_creating;
    g_creating = this;
    // The previous value is restored on every exit, so a window created while another is still
    // being created does not lose the outer control.
    struct Restore { TWinControl* p; ~Restore() { g_creating = p; } } restore { prev };
    HWND h = CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
        Params.Width, Params.Height, Params.WndParent, nullptr, nullptr, Params.Param);
    // If ControlWindowProc already bound the handle through g_creating, nothing is left to do;
    // otherwise the handle is bound here.
    if (h && !m_handle) {
        m_handle = h;
        ControlsByWindow()[h] = this;
    }
}

void TWinControl::DestroyHandle()
{
    if (!m_handle)
        return;
    // Children go first, so each saves its text in DestroyWnd and clears its own handle before the
    // parent window is destroyed.
    for (TControl* c : m_controls)
        if (c->IsWindowed())
            static_cast<TWinControl*>(c)->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    // Keep the text: the next window starts from it.
    if (m_handle)
        m_text = ::GetWindowText(m_handle);
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    // The flag stays set while DestroyWindow sends its messages, so handlers can tell the handle
    // is going away.
    m_controlState.Include(csDestroyingHandle);
    HWND h = m_handle;
    if (h) {
        DestroyWindow(h);
        // Erasing here as well as on WM_NCDESTROY is harmless, because erasing a missing key does
        // nothing.
        ControlsByWindow().erase(h);
    }
    m_handle = nullptr;
    m_controlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd()
{
    if (!m_handle)
        return;
    // Focus is read before the old window goes, because the new window cannot have it; it is given
    // back afterwards.
    const bool hadFocus = Focused();
    m_controlState.Include(csRecreating);
    DestroyHandle();
    // HandleNeeded rebuilds this window and, through CreateHandle, all windowed children.
    HandleNeeded();
    m_controlState.Exclude(csRecreating);
    if (hadFocus && m_handle)
        ::SetFocus(m_handle);
}

void TWinControl::InsertControl(TControl* c)
{
    c->m_parent = this;
    m_controls.push_back(c);
    // Windowed children are appended to the tab list, so a new child gets the last tab position.
    // If this control has a window, a child window that already exists is reparented; otherwise
    // the child window is created.
    if (c->IsWindowed()) {
        auto* w = static_cast<TWinControl*>(c);
        m_tabList.push_back(w);
        if (m_handle) {
            if (w->m_handle)
                ::SetParent(w->m_handle, m_handle);
            else
                w->CreateHandle();
        }
    }
    // The child is told to refresh the properties it may take from its parent.
    c->Perform(CM_PARENTCOLORCHANGED);
    c->Perform(CM_PARENTFONTCHANGED);
    c->Perform(CM_PARENTSHOWHINTCHANGED);
    c->Perform(CM_PARENTBIDIMODECHANGED);
    c->UpdateAnchorRules();
    // A child window cannot stay under a parent that has no window, so it is destroyed;
    // CreateHandle recreates it when this control gets a window.
    if (c->IsWindowed() && !m_handle && static_cast<TWinControl*>(c)->m_handle)
        static_cast<TWinControl*>(c)->DestroyHandle();
    c->Invalidate();
    Realign();
}

void TWinControl::RemoveControl(TControl* c)
{
    // Controls that belong to another parent are ignored.
    if (c->m_parent != this)
        return;
    c->Invalidate();
    if (c->IsWindowed()) {
        auto* w = static_cast<TWinControl*>(c);
        // The parent form is told before the tab list and the child list change.
        if (TCustomForm* f = GetParentForm(this))
            f->ControlRemoved(w);
        m_tabList.erase(std::remove(m_tabList.begin(), m_tabList.end(), w), m_tabList.end());
        // The child's window is not destroyed here while this control's component is being
        // destroyed.
        if (w->m_handle && !GetComponentState().Contains(csDestroying))
            w->DestroyHandle();
    } else if (TCustomForm* f = GetParentForm(this)) {
        f->ControlRemoved(c);
    }
    // Mouse capture held by the removed control is released.
    if (g_captureControl == c)
        SetCaptureControl(nullptr);
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), c), m_controls.end());
    c->m_parent = nullptr;
    Realign();
}

void TWinControl::SetTabStop(bool v)
{
    if (v == m_tabStop)
        return;
    m_tabStop = v;
    if (m_handle) {
        // The style bit is changed on the live window instead of recreating it.
        LONG s = GetWindowLong(m_handle, GWL_STYLE);
        SetWindowLong(m_handle, GWL_STYLE, v ? (s | LONG(WS_TABSTOP)) : (s & ~LONG(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED);
}

int TWinControl::GetTabOrder() const
{
    // Gives -1 with no parent, and for controls not in the tab list, such as non-windowed ones.
    if (!m_parent)
        return -1;
    const auto& l = m_parent->m_tabList;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : int(it - l.begin());
}

void TWinControl::SetTabOrder(int v)
{
    if (!m_parent)
        return;
    auto& l = m_parent->m_tabList;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // The index is clamped to the list without this control. With 3 others, 10 becomes 3 (the end)
    // and -2 becomes 0. A control that was missing from the list gets inserted.
    v = std::clamp(v, 0, int(l.size()));
    l.insert(l.begin() + v, this);
}

bool TWinControl::CanFocus() const
{
    const TCustomForm* form = GetParentForm(const_cast<TWinControl*>(this));
    // Every control from this one up to the form, not including the form, must be visible and
    // enabled. The form itself is checked only for enabled. With no form, the walk goes up to the
    // root.
    for (const TControl* c = this; c && c != form; c = c->m_parent)
        if (!c->m_visible || !c->m_enabled)
            return false;
    if (form && !form->GetEnabled())
        return false;
    return true;
}

void TWinControl::SetFocus()
{
    // Inside a form, the form decides focus. Outside one, only a top-level control or one hosted
    // in a parent window takes OS focus directly; a child with a parent but no form does nothing.
    if (TCustomForm* form = GetParentForm(this))
        form->FocusControl(this);
    else if (m_parentWindow || !m_parent)
        ::SetFocus(GetHandle());
}

bool TWinControl::Focused() const
{
    return m_handle && GetFocus() == m_handle;
}

bool TWinControl::ContainsControl(const TControl* c) const
{
    // A control counts as containing itself.
    for (; c; c = c->m_parent)
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels)
{
    // Children are checked last-inserted first, matching the stacking order, so the topmost one
    // wins.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() && !AllowWinControls)
            continue;
        if (!c->m_visible || (!c->m_enabled && !AllowDisabled))
            continue;
        if (!c->GetBoundsRect().Contains(Pos))
            continue;
        const TPoint local { Pos.X - c->m_left, Pos.Y - c->m_top };
        // Zero from CM_HITTEST lets a control refuse a point inside its bounds; the point is given
        // in the child's coordinates.
        if (c->Perform(CM_HITTEST, 0, LParamOf(local)) == 0)
            continue;
        // The search goes into windowed children; if nothing inside is hit, the windowed child
        // itself is returned.
        if (AllLevels && c->IsWindowed())
            if (TControl* inner = static_cast<TWinControl*>(c)->ControlAtPos(local, AllowDisabled, true, true))
                return inner;
        return c;
    }
    return nullptr;
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    // Order is depth-first, each control before its own descendants.
    for (TWinControl* c : m_tabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int n = int(list.size());
    int start = -1;
    if (CurControl) {
        auto it = std::find(list.begin(), list.end(), CurControl);
        if (it != list.end())
            start = int(it - list.begin());
    }
    // With no known current control, start is set so the first step lands on index 0 going forward
    // or n-1 going back.
    if (start < 0)
        start = GoForward ? n - 1 : 0;
    int i = start;
    // At most n steps, stopping on returning to CurControl. Going forward from index 2 of 4, it
    // checks 3, 0 and 1, then meets 2 and stops.
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[std::size_t(i)];
        if (c == CurControl)
            break;
        // CheckParent limits candidates to direct children of this control.
        if ((!CheckTabStop || c->m_tabStop) && (!CheckParent || c->m_parent == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::ShowControl(TControl*)
{
    // The request bubbles up so each ancestor can make the control visible; the argument is not
    // used here.
    if (m_parent)
        m_parent->ShowControl(this);
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // When tab stops are not required, only direct children qualify.
    if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        c->SetFocus();
}

void TWinControl::Broadcast(TMessage& Message)
{
    // The loop walks a copy. The first child to set a nonzero Result ends the broadcast.
    for (TControl* c : std::vector<TControl*>(m_controls)) {
        c->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    TMessage m { Msg, 0, 0, 0 };
    for (TControl* c : std::vector<TControl*>(m_controls)) {
        // Result is reset for each child, so every child gets the message whatever the others
        // answer.
        m.Result = 0;
        c->WindowProc(m);
    }
}

void TWinControl::SetDoubleBuffered(bool v)
{
    // An explicit value breaks the link to the parent, so the call returns early only if the value
    // is unchanged and the link is already off.
    if (v == m_doubleBuffered && !m_parentDoubleBuffered)
        return;
    m_doubleBuffered = v;
    m_parentDoubleBuffered = false;
    Perform(CM_DOUBLEBUFFEREDCHANGED);
}

void TWinControl::SetParentDoubleBuffered(bool v)
{
    if (v == m_parentDoubleBuffered)
        return;
    m_parentDoubleBuffered = v;
    // Turning the link on copies the parent's current value at once; no change message is sent.
    if (v && m_parent)
        m_doubleBuffered = m_parent->m_doubleBuffered;
}

void TWinControl::SetBorderWidth(int v)
{
    // Negative widths become 0.
    v = std::max(0, v);
    if (v == m_borderWidth)
        return;
    m_borderWidth = v;
    Realign();
    Invalidate();
}

void TWinControl::SetCtl3D(bool v)
{
    if (v == m_ctl3D && !m_parentCtl3D)
        return;
    m_ctl3D = v;
    m_parentCtl3D = false;
    Perform(CM_CTL3DCHANGED);
}

TRect TWinControl::GetClientRect()
{
    // With a window, this is the OS client area; without one, it is the full bounds starting at
    // 0,0.
    if (m_handle) {
        RECT r;
        ::GetClientRect(m_handle, r);
        return r;
    }
    return { 0, 0, m_width, m_height };
}

TPoint TWinControl::GetClientOrigin() const
{
    if (m_handle) {
        POINT p { 0, 0 };
        ::ClientToScreen(m_handle, p);
        return p;
    }
    return TControl::GetClientOrigin();
}

// With left padding 4 and border 2, a rect from 0 to 100 starts at 6; with right padding 4, it
// ends at 94.
void TWinControl::AdjustClientRect(TRect& Rect)
{
    Rect.Left += m_padding->GetLeft() + m_borderWidth;
    Rect.Top += m_padding->GetTop() + m_borderWidth;
    Rect.Right -= m_padding->GetRight() + m_borderWidth;
    Rect.Bottom -= m_padding->GetBottom() + m_borderWidth;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    AdjustClientRect(Rect);
    // Top and bottom controls take the full width first, left and right share what height is left,
    // client controls fill the rest, and custom ones come last.
    static constexpr TAlign order[] = { alTop, alBottom, alLeft, alRight, alClient, alCustom };
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : m_controls)
            if (c->m_align == a && c->m_visible)
                list.push_back(c);
        // Bottom and right keys are negated far edges, so the control nearest the bottom or right
        // edge is placed first and sits against it.
        auto key = [a](const TControl* c) {
            switch (a) {
            case alTop: return c->m_top;
            case alBottom: return -(c->m_top + c->m_height);
            case alLeft: return c->m_left;
            case alRight: return -(c->m_left + c->m_width);
            default: return 0;
            }
        };
        // The control being moved wins ties, so dropping it onto a
        // neighbour's place puts it first.
        std::stable_sort(list.begin(), list.end(), [&](const TControl* x, const TControl* y) {
            const int kx = key(x), ky = key(y);
            if (kx != ky) return kx < ky;
            return x == AControl && y != AControl;
        });
        for (TControl* c : list) {
            const bool withMargins = c->m_alignWithMargins;
            const int ml = withMargins ? c->m_margins->GetLeft() : 0;
            const int mt = withMargins ? c->m_margins->GetTop() : 0;
            const int mr = withMargins ? c->m_margins->GetRight() : 0;
            const int mb = withMargins ? c->m_margins->GetBottom() : 0;
            int l = c->m_left, t = c->m_top, w = c->m_width, h = c->m_height;
            // The available size less margins, never below 0.
            const int rw = std::max(0, Rect.Width() - ml - mr);
            const int rh = std::max(0, Rect.Height() - mt - mb);
            switch (a) {
            case alTop: l = Rect.Left + ml; t = Rect.Top + mt; w = rw; break;
            case alBottom: l = Rect.Left + ml; t = Rect.Bottom - mb - h; w = rw; break;
            case alLeft: l = Rect.Left + ml; t = Rect.Top + mt; h = rh; break;
            case alRight: l = Rect.Right - mr - w; t = Rect.Top + mt; h = rh; break;
            case alClient: l = Rect.Left + ml; t = Rect.Top + mt; w = rw; h = rh; break;
            case alCustom: CustomAlignPosition(c, l, t, w, h, Rect); break;
            default: break;
            }
            c->SetBoundsByAlign(l, t, w, h);
            // Constraints may have refused the size: take what the control got.
            switch (a) {
            // The edge moves by the height the control really took plus margins, but never past
            // the opposite edge. With top 0, height 30 and margins 3 and 3, Rect.Top becomes 36.
            case alTop: Rect.Top = std::min(Rect.Bottom, Rect.Top + c->m_height + mt + mb); break;
            case alBottom:
                // If constraints changed the height, the control is moved again so its bottom
                // still meets the edge.
                if (c->m_top != Rect.Bottom - mb - c->m_height)
                    c->SetBoundsByAlign(c->m_left, Rect.Bottom - mb - c->m_height, c->m_width, c->m_height);
                Rect.Bottom = std::max(Rect.Top, Rect.Bottom - c->m_height - mt - mb);
                break;
            case alLeft: Rect.Left = std::min(Rect.Right, Rect.Left + c->m_width + ml + mr); break;
            case alRight:
                if (c->m_left != Rect.Right - mr - c->m_width)
                    c->SetBoundsByAlign(Rect.Right - mr - c->m_width, c->m_top, c->m_width, c->m_height);
                Rect.Right = std::max(Rect.Left, Rect.Right - c->m_width - ml - mr);
                break;
            default: break;
            }
        }
    }
}

void TWinControl::EnableAlign()
{
    // This undoes one DisableAlign; layout runs only when the outermost level ends, and calls at
    // level 0 are ignored.
    if (m_alignLevel > 0 && --m_alignLevel == 0)
        Realign();
}

void TWinControl::Realign()
{
    // Layout is skipped while it is disabled, already running, or the component is destroying or
    // loading.
    if (m_alignLevel > 0 || m_realigning || GetComponentState().Contains(csDestroying)
        || GetComponentState().Contains(csLoading))
        return;
    m_realigning = true;
    // The flag is cleared even if AlignChildren throws.
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_realigning };
    AlignChildren();
}

void TWinControl::AlignChildren()
{
    TRect r = GetClientRect();
    const TSize now { r.Width(), r.Height() };
    const TSize before = m_lastClientSize;
    m_lastClientSize = now;
    // Anchors are applied only when a size was recorded before (not on the first layout, where it
    // is 0 by 0) and the size has changed.
    if ((before.cx || before.cy) && (before.cx != now.cx || before.cy != now.cy))
        for (TControl* c : std::vector<TControl*>(m_controls))
            c->AnchorToParent(before, now);
    AlignControls(nullptr, r);
    // Auto-size runs after the children are placed, so it fits their final bounds.
    if (m_autoSize) {
        int w = m_width, h = m_height;
        if (CanAutoSize(w, h) && (w != m_width || h != m_height))
            SetBounds(m_left, m_top, w, h);
    }
}

bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight)
{
    // With no children there is nothing to fit, so the size is left alone.
    if (m_controls.empty())
        return false;
    int right = 0, bottom = 0;
    for (TControl* c : m_controls) {
        if (!c->m_visible)
            continue;
        const int mr = c->m_alignWithMargins ? c->m_margins->GetRight() : 0;
        const int mb = c->m_alignWithMargins ? c->m_margins->GetBottom() : 0;
        right = std::max(right, c->m_left + c->m_width + mr);
        bottom = std::max(bottom, c->m_top + c->m_height + mb);
    }
    const TRect client = GetClientRect();
    // The furthest child edge, plus padding and border, plus the non-client extra (window size
    // minus client size). Children reaching 120, padding 5, border 2 and a 130-wide window with a
    // 126-wide client give 131.
    NewWidth = right + m_padding->GetRight() + m_borderWidth + (m_width - client.Width());
    NewHeight = bottom + m_padding->GetBottom() + m_borderWidth + (m_height - client.Height());
    return true;
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    ConstrainSize(AWidth, AHeight);
    // CanResize can refuse the new size and keep the old one; the move still goes ahead.
    if (!CanResize(AWidth, AHeight)) {
        AWidth = m_width;
        AHeight = m_height;
    }
    // With no change, no anchors, layout or align request follow.
    if (ALeft == m_left && ATop == m_top && AWidth == m_width && AHeight == m_height)
        return;
    const bool sized = AWidth != m_width || AHeight != m_height;
    if (m_handle && !m_updatingBounds) {
        SetWindowPos(m_handle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window may be placed where it asked (a top-level window can
        // be refused a size); the fields follow the window.
        UpdateBoundsFromWindow();
    } else {
        m_left = ALeft;
        m_top = ATop;
        m_width = AWidth;
        m_height = AHeight;
        // A move alone does not re-lay out children or raise Resize.
        if (sized) {
            Realign();
            Resize();
        }
    }
    // Anchor rules are refreshed unless the parent's aligning is what moved the control.
    if (!m_controlState.Contains(csAligning))
        UpdateAnchorRules();
    RequestAlign();
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (!m_handle || m_updatingBounds)
        return;
    RECT r;
    GetWindowRect(m_handle, r);
    TRect rect = r;
    // A child window's screen rect is mapped into its parent's client coordinates; top-level
    // windows keep screen coordinates.
    if (HWND parent = ::GetParent(m_handle); parent && (GetWindowLong(m_handle, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, rect);
    m_left = rect.Left;
    m_top = rect.Top;
    m_width = rect.Width();
    m_height = rect.Height();
}

void TWinControl::Invalidate()
{
    // The background is erased unless the control is opaque.
    if (m_handle)
        InvalidateRect(m_handle, nullptr, !m_controlStyle.Contains(csOpaque));
}

void TWinControl::Update()
{
    if (m_handle)
        UpdateWindow(m_handle);
}

void TWinControl::Repaint()
{
    // The redraw happens at once and includes child windows, while Invalidate only queues a
    // repaint.
    if (m_handle)
        RedrawWindow(m_handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TWinControl::ChangeScale(int M, int D, bool isDpiChange)
{
    // An unchanged ratio or a zero divisor leaves everything as it is.
    if (M == D || D == 0)
        return;
    // Alignment is held off while children and padding scale, so layout runs once at the end; the
    // catch restores the align level if scaling throws.
    DisableAlign();
    try {
        for (TControl* c : std::vector<TControl*>(m_controls))
            c->ChangeScale(M, D, isDpiChange);
        TPadding& p = *m_padding;
        // MulDiv rounds the product; a padding of 4 scaled by 144/96 becomes 6.
        p.SetBounds(MulDiv(p.GetLeft(), M, D), MulDiv(p.GetTop(), M, D), MulDiv(p.GetRight(), M, D), MulDiv(p.GetBottom(), M, D));
        TControl::ChangeScale(M, D, isDpiChange);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}
