/*
 * Implements the base control layer: free helpers turn Windows key and mouse flags into shift
 * states, track which control holds mouse capture, and find parent forms and drag targets.
 * TMargins and TSizeConstraints hold layout settings and report edits to their owning TControl
 * through OnChange. TControl keeps its bounds, alignment and anchor distances, and can take its
 * color, font, hint and bidi mode from its parent. Every message goes Perform → WindowProc →
 * WndProc → Dispatch → DefaultHandler. The controls_detail globals for capture, mouse and drag
 * state are shared by all controls and cleared by a control's destructor.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace controls_detail {

// Maps window handles to their TWinControl. The map is heap-allocated on the first call and not
// freed here, so the reference stays valid even while other statics are being destroyed.
std::unordered_map<HWND, TWinControl*>& ControlsByWindow()
{
    static auto* map = new std::unordered_map<HWND, TWinControl*>;
    return *map;
}

TWinControl* g_creating = nullptr;
// Holds the control that asked for capture. It may be a non-windowed control, whose capture
// actually sits on its parent's window.
TControl* g_captureControl = nullptr;
TControl* g_mouseControl = nullptr;
// Holds the drag in progress. WndProc checks its Source, and a control's destructor resets it if
// the control is the Source or the Target.
TDragStateInfo g_drag;

// Passes the current exception to the application's handler with no sender. It does nothing when
// Application does not exist.
void ReportException()
{
    if (Application)
        Application->HandleException(nullptr);
}

// Uses one threshold for both axes by taking the larger system drag distance; for example, 4
// horizontal and 6 vertical gives 6.
int DragThreshold()
{
    return std::max(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
}

} // namespace controls_detail

// ---- helpers ----

bool (*PopupMenuHook)(TPopupMenu*, TControl*, TPoint) = nullptr;

// Builds the state from the MK_ flags in a mouse message's wParam. Alt is not among those flags,
// so it is read from GetKeyState, where a negative result means the key is down.
TShiftState KeysToShiftState(WORD Keys)
{
    TShiftState s;
    if (Keys & MK_SHIFT) s.Include(ssShift);
    if (Keys & MK_CONTROL) s.Include(ssCtrl);
    if (Keys & MK_LBUTTON) s.Include(ssLeft);
    if (Keys & MK_RBUTTON) s.Include(ssRight);
    if (Keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

// Takes Alt from the key message's lParam flag bit and reads Shift and Ctrl from the current
// keyboard state. No mouse buttons are included.
TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (KeyData & KF_ALTDOWN_BIT) s.Include(ssAlt);
    return s;
}

TShiftState GetKeyShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

// Finds the first single '&' and compares the character after it with Key, ignoring case. For
// "Save && &Exit", the "&&" is skipped and 'E' is compared. The loop stops one short of the end,
// so a trailing '&' never matches.
bool IsAccel(WORD Key, const String& Text)
{
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != u'&')
            continue;
        if (Text[i + 1] == u'&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return StrUpper(String(1, Text[i + 1])) == StrUpper(String(1, char16_t(Key)));
    }
    return false;
}

// Drops the cached capture control when the OS capture window is no longer the handle derived from
// it (its own GetParentHandle if windowed, otherwise its parent's). It then falls back to the
// control that owns whatever window holds capture, or null.
TControl* GetCaptureControl()
{
    if (g_captureControl) {
        const HWND h = g_captureControl->IsWindowed() ? static_cast<TWinControl*>(g_captureControl)->GetParentHandle()
                                                       : (g_captureControl->GetParent() ? g_captureControl->GetParent()->GetParentHandle() : nullptr);
        if (!h || GetCapture() != h)
            g_captureControl = nullptr;
    }
    if (!g_captureControl)
        if (HWND h = GetCapture())
            return TWinControl::FindControl(h);
    return g_captureControl;
}

// Always releases capture first, so passing nullptr only releases. A non-windowed control captures
// through its parent's window and is remembered so lookups return it rather than the parent.
// Without a parent it gets no capture and the cache stays null.
void SetCaptureControl(TControl* c)
{
    ReleaseCapture();
    g_captureControl = nullptr;
    if (!c)
        return;
    if (c->IsWindowed()) {
        SetCapture(static_cast<TWinControl*>(c)->GetHandle());
        g_captureControl = c;
    } else if (TWinControl* p = c->GetParent()) {
        SetCapture(p->GetHandle());
        g_captureControl = c;
    }
}

TControl* GetMouseControl() { return g_mouseControl; }

// Walks up the parent chain. With TopForm false it returns the nearest form; with TopForm true it
// keeps walking and returns the outermost form. It returns nullptr if the chain holds no form.
TCustomForm* GetParentForm(TControl* Control, bool TopForm)
{
    TCustomForm* found = nullptr;
    for (TControl* c = Control; c; c = c->GetParent()) {
        if (auto* f = dynamic_cast<TCustomForm*>(c)) {
            found = f;
            if (!TopForm)
                return f;
        }
    }
    return found;
}

// Takes the window under the screen point, then asks its control for a child at that point in
// client coordinates. It returns the child if one is found, otherwise the windowed control. It
// returns null if the window is not one of ours.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled)
{
    HWND h = WindowFromPoint(Pos);
    TWinControl* w = h ? TWinControl::FindControl(h) : nullptr;
    if (!w)
        return nullptr;
    if (TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled))
        return c;
    return w;
}

HCURSOR CursorHandle(TCursor c)
{
    // Falls back to the system arrow when no Screen object exists yet.
    return Screen ? Screen->GetCursors(c) : LoadCursor(nullptr, IDC_ARROW);
}

// ---- TMargins, TSizeConstraints ----

QT_PUBLISHED(TMargins, QT_PROP(Left), QT_PROP(Top), QT_PROP(Right), QT_PROP(Bottom))
QT_PUBLISHED(TPadding)
QT_PUBLISHED(TSizeConstraints, QT_PROP_T(MaxHeight, u"TConstraintSize"), QT_PROP_T(MaxWidth, u"TConstraintSize"),
    QT_PROP_T(MinHeight, u"TConstraintSize"), QT_PROP_T(MinWidth, u"TConstraintSize"))
QT_PUBLISHED(TTouchManager, QT_PROP(InteractiveGestures), QT_PROP(InteractiveGestureOptions),
    QT_PROP(ParentTabletOptions))

TMargins::TMargins(TControl* Control, int Default)
    : m_control(Control), m_left(Default), m_top(Default), m_right(Default), m_bottom(Default)
{
}

// Fires OnChange only when at least one side actually changes, so assigning equal values does not
// trigger a realign in the owning control.
void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom)
{
    if (ALeft == m_left && ATop == m_top && ARight == m_right && ABottom == m_bottom)
        return;
    m_left = ALeft;
    m_top = ATop;
    m_right = ARight;
    m_bottom = ABottom;
    if (OnChange)
        OnChange(this);
}

void TMargins::Assign(TPersistent* Source)
{
    if (auto* m = dynamic_cast<TMargins*>(Source)) {
        // Copies all four sides through SetBounds, so the owner gets a single OnChange rather than
        // one per side.
        SetBounds(m->m_left, m->m_top, m->m_right, m->m_bottom);
        return;
    }
    TPersistent::Assign(Source);
}

// Clamps negatives to 0. A max of 0 means no limit; a nonzero max below the new min is raised to
// it. Example: max 50, SetMinWidth(80) → min 80, max 80.
void TSizeConstraints::SetMinWidth(int v)
{
    v = std::max(0, v);
    if (v == m_minWidth) return;
    m_minWidth = v;
    if (m_maxWidth > 0 && m_maxWidth < v) m_maxWidth = v;
    Changed();
}

void TSizeConstraints::SetMinHeight(int v)
{
    v = std::max(0, v);
    if (v == m_minHeight) return;
    m_minHeight = v;
    if (m_maxHeight > 0 && m_maxHeight < v) m_maxHeight = v;
    Changed();
}

// Setting 0 removes the limit and leaves the min alone. A nonzero max below the min pulls the min
// down. Example: min 80, SetMaxWidth(50) → both 50.
void TSizeConstraints::SetMaxWidth(int v)
{
    v = std::max(0, v);
    if (v == m_maxWidth) return;
    m_maxWidth = v;
    if (v > 0 && m_minWidth > v) m_minWidth = v;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int v)
{
    v = std::max(0, v);
    if (v == m_maxHeight) return;
    m_maxHeight = v;
    if (v > 0 && m_minHeight > v) m_minHeight = v;
    Changed();
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    // Copies the raw fields without the min/max reconciliation done by the setters, then notifies
    // once.
    if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
        m_minWidth = c->m_minWidth;
        m_minHeight = c->m_minHeight;
        m_maxWidth = c->m_maxWidth;
        m_maxHeight = c->m_maxHeight;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// The owning TControl hooks this to reapply its current bounds, so new limits take effect
// immediately.
void TSizeConstraints::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Copies the settings without raising any change notification.
void TTouchManager::Assign(TPersistent* Source)
{
    if (auto* t = dynamic_cast<TTouchManager*>(Source)) {
        m_gestures = t->m_gestures;
        m_options = t->m_options;
        m_parentTabletOptions = t->m_parentTabletOptions;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TControl ----

QT_PUBLISHED(TControl, QT_PROP(Left), QT_PROP(Top), QT_PROP(Width), QT_PROP(Height), QT_PROP(Align),
    QT_PROP(AlignWithMargins), QT_PROP(Anchors), QT_PROP(AutoSize), QT_PROP(Caption), QT_PROP_T(Color, u"TColor"),
    QT_PROP(Constraints), QT_PROP(Enabled), QT_PROP(Font), QT_PROP(Hint), QT_PROP(Margins), QT_PROP(ParentColor),
    QT_PROP(ParentFont), QT_PROP(ParentShowHint), QT_PROP(ShowHint), QT_PROP(Visible), QT_PROP(BiDiMode),
    QT_PROP(ParentBiDiMode), QT_PROP_T(Cursor, u"TCursor"), QT_PROP(DragMode), QT_PROP_T(DragCursor, u"TCursor"),
    QT_PROP(StyleElements), QT_PROP(DragKind), QT_PROP(Touch), QT_EVENT(OnClick), QT_EVENT(OnDblClick), QT_EVENT_T(OnMouseDown, u"TMouseEvent"),
    QT_EVENT_T(OnMouseMove, u"TMouseMoveEvent"), QT_EVENT_T(OnMouseUp, u"TMouseEvent"), QT_EVENT(OnMouseEnter),
    QT_EVENT(OnMouseLeave), QT_EVENT_T(OnMouseWheel, u"TMouseWheelEvent"),
    QT_EVENT_T(OnMouseWheelDown, u"TMouseWheelUpDownEvent"), QT_EVENT_T(OnMouseWheelUp, u"TMouseWheelUpDownEvent"),
    QT_EVENT(OnResize), QT_EVENT_T(OnContextPopup, u"TContextPopupEvent"), QT_EVENT_T(OnDragOver, u"TDragOverEvent"),
    QT_EVENT_T(OnDragDrop, u"TDragDropEvent"), QT_EVENT_T(OnStartDrag, u"TStartDragEvent"),
    QT_EVENT_T(OnEndDrag, u"TEndDragEvent"), QT_EVENT_T(OnMouseActivate, u"TMouseActivateEvent"),
    QT_EVENT_T(OnGesture, u"TGestureEvent"), QT_EVENT_T(OnStartDock, u"TStartDockEvent"),
    QT_EVENT_T(OnEndDock, u"TEndDragEvent"))

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner)
    , m_margins(std::make_unique<TMargins>(this))
    , m_constraints(std::make_unique<TSizeConstraints>(this))
    , m_font(std::make_unique<TFont>())
{
    // Perform always calls WindowProc, so replacing this function intercepts every message sent to
    // the control; the default goes to WndProc.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    // Margins only affect layout when the control is aligned and aligns with margins, so other
    // edits skip the realign.
    m_margins->OnChange = [this](TObject*) {
        if (m_alignWithMargins && m_align != alNone)
            RequestAlign();
    };
    // Re-runs SetBounds with the current bounds so that ConstrainSize applies the new limits.
    m_constraints->OnChange = [this](TObject*) { SetBounds(m_left, m_top, m_width, m_height); };
    m_font->OnChange = [this](TObject* s) { FontChanged(s); };
}

// Clears the shared capture, mouse and drag pointers that name this control, so later capture or
// drag handling does not reach a destroyed object. It then notifies the application and detaches
// from the parent.
TControl::~TControl()
{
    if (g_captureControl == this)
        g_captureControl = nullptr;
    if (g_mouseControl == this)
        g_mouseControl = nullptr;
    if (g_drag.Source == this || g_drag.Target == this)
        g_drag = {};
    if (Application)
        Application->ControlDestroyed(this);
    if (m_parent)
        m_parent->RemoveControl(this);
}

// Does not write m_parent itself; it relies on the old parent's RemoveControl and the new parent's
// InsertControl. Passing nullptr only detaches. Only the control itself is rejected as a parent
// here.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == m_parent)
        return;
    if (AParent == this)
        throw EInvalidOperation(u"A control cannot have itself as its parent");
    if (m_parent)
        m_parent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

// A non-windowed control has no window of its own, so it reports its parent's handle, or null when
// it has no parent.
HWND TControl::GetParentHandle() const
{
    return m_parent ? m_parent->GetParentHandle() : nullptr;
}

// Applies the max before the min, so the min wins if the two ever conflict, then clamps to
// non-negative. Example: max 100 and min 20 turn w=150 into 100 and w=5 into 20.
void TControl::ConstrainSize(int& w, int& h) const
{
    const TSizeConstraints& c = *m_constraints;
    if (c.GetMaxWidth() > 0) w = std::min(w, c.GetMaxWidth());
    if (c.GetMaxHeight() > 0) h = std::min(h, c.GetMaxHeight());
    w = std::max(w, c.GetMinWidth());
    h = std::max(h, c.GetMinHeight());
    w = std::max(w, 0);
    h = std::max(h, 0);
}

bool TControl::CanResize(int&, int&) { return true; }
bool TControl::CanAutoSize(int&, int&) { return false; }

// Constrains the size first; if CanResize refuses, the current size is kept but a move still
// applies. It invalidates once before and once after the change so both the old and new areas
// repaint. Anchor distances are re-recorded only for moves that did not come from alignment. A
// realign is always requested, and Resize runs only when the size changed.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    ConstrainSize(AWidth, AHeight);
    if (!CanResize(AWidth, AHeight)) {
        AWidth = m_width;
        AHeight = m_height;
    }
    const bool sized = AWidth != m_width || AHeight != m_height;
    if (ALeft == m_left && ATop == m_top && !sized)
        return;
    if (m_parent && m_parent->HandleAllocated())
        Invalidate();
    m_left = ALeft;
    m_top = ATop;
    m_width = AWidth;
    m_height = AHeight;
    if (m_parent && m_parent->HandleAllocated())
        Invalidate();
    if (!(m_controlState.Contains(csAligning)))
        UpdateAnchorRules();
    RequestAlign();
    if (sized)
        Resize();
}

// Marks csAligning for the duration so SetBounds leaves the anchor rules alone. The prior flag is
// restored on both normal and exceptional exit, so nested calls keep it set.
void TControl::SetBoundsByAlign(int ALeft, int ATop, int AWidth, int AHeight)
{
    const bool was = m_controlState.Contains(csAligning);
    m_controlState.Include(csAligning);
    try {
        SetBounds(ALeft, ATop, AWidth, AHeight);
    } catch (...) {
        if (!was) m_controlState.Exclude(csAligning);
        throw;
    }
    if (!was)
        m_controlState.Exclude(csAligning);
}

TRect TControl::GetClientRect() { return { 0, 0, m_width, m_height }; }

// Keeps the non-client difference. Example: width 100, client width 96, v=200 → SetWidth(204).
void TControl::SetClientWidth(int v)
{
    SetWidth(m_width - GetClientWidth() + v);
}

void TControl::SetClientHeight(int v)
{
    SetHeight(m_height - GetClientHeight() + v);
}

// Adds this control's Left and Top to its parent's client origin. A control with no parent treats
// its own Left and Top as its screen position.
TPoint TControl::GetClientOrigin() const
{
    if (!m_parent)
        return { m_left, m_top };
    const TPoint o = m_parent->GetClientOrigin();
    return { o.X + m_left, o.Y + m_top };
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    const TPoint o = GetClientOrigin();
    return { p.X + o.X, p.Y + o.Y };
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    const TPoint o = GetClientOrigin();
    return { p.X - o.X, p.Y - o.Y };
}

// Adds each control's Left and Top while walking up to AParent, which defaults to the immediate
// parent. Example: a control at (10,5) in a panel at (20,30) on the form maps point (1,1) to
// (31,36) in the form. Throws if AParent is not an ancestor.
TPoint TControl::ClientToParent(TPoint p, TWinControl* AParent) const
{
    const TControl* c = this;
    if (!AParent)
        AParent = m_parent;
    while (c && c != AParent) {
        p.X += c->m_left;
        p.Y += c->m_top;
        c = c->m_parent;
    }
    if (c != AParent)
        throw EInvalidOperation(u"Control is not a child of the given parent");
    return p;
}

// Finds where this control's origin lies in AParent and subtracts it, so it shares the ancestor
// check and exception of ClientToParent.
TPoint TControl::ParentToClient(TPoint p, TWinControl* AParent) const
{
    const TPoint zero = ClientToParent({ 0, 0 }, AParent);
    return { p.X - zero.X, p.Y - zero.Y };
}

void TControl::SetAlign(TAlign v)
{
    if (v == m_align)
        return;
    const TAlign old = m_align;
    m_align = v;
    // Resets the anchors to the edges the alignment sticks to. alClient and any other value not
    // listed get all four.
    m_anchors = (v == alNone || v == alCustom) ? TAnchors { akLeft, akTop }
              : v == alTop ? TAnchors { akLeft, akTop, akRight }
              : v == alBottom ? TAnchors { akLeft, akRight, akBottom }
              : v == alLeft ? TAnchors { akLeft, akTop, akBottom }
              : v == alRight ? TAnchors { akRight, akTop, akBottom }
                             : TAnchors { akLeft, akTop, akRight, akBottom };
    // Anchor distances are recorded only when entering or leaving alNone, because AnchorToParent
    // ignores aligned controls.
    if (old == alNone || v == alNone)
        UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool v)
{
    if (v == m_alignWithMargins)
        return;
    m_alignWithMargins = v;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors v)
{
    if (v == m_anchors)
        return;
    m_anchors = v;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool v)
{
    if (v == m_autoSize)
        return;
    m_autoSize = v;
    // Turning AutoSize off leaves the current size; only turning it on resizes now.
    if (v)
        AdjustSize();
}

// w and h start as the current size and are offered to CanAutoSize. The base version refuses, so
// only subclasses that override it ever resize here.
void TControl::AdjustSize()
{
    if (!m_autoSize)
        return;
    int w = m_width, h = m_height;
    if (CanAutoSize(w, h))
        SetBounds(m_left, m_top, w, h);
}

void TControl::RequestAlign()
{
    if (m_parent)
        m_parent->Realign();
}

// Stores the distances to the parent's left, top, right and bottom edges. It measures against the
// parent's last recorded client size when that is nonzero, otherwise the current client rect.
// Example: parent 300x200 with the control at (10,20) sized 100x50 → (10,20,190,130). With no
// parent the rules are marked invalid.
void TControl::UpdateAnchorRules()
{
    if (!m_parent) {
        m_anchorRulesValid = false;
        return;
    }
    const TRect pc = m_parent->m_lastClientSize.cx || m_parent->m_lastClientSize.cy
        ? TRect(0, 0, m_parent->m_lastClientSize.cx, m_parent->m_lastClientSize.cy)
        : m_parent->GetClientRect();
    m_anchorRules = { m_left, m_top, pc.Width() - (m_left + m_width), pc.Height() - (m_top + m_height) };
    m_anchorRulesValid = true;
}

// Only non-aligned controls with valid rules move; the default left/top anchors keep the position
// unchanged. Using the rules (10,20,190,130) and a new width of 400: left+right → w=200; right
// only → l=110; neither → centre 60 scales by 400/300 to 80, so l=30.
void TControl::AnchorToParent(TSize oldClient, TSize newClient)
{
    if (!m_anchorRulesValid || m_align != alNone)
        return;
    if (m_anchors == TAnchors { akLeft, akTop })
        return;
    int l = m_left, t = m_top, w = m_width, h = m_height;
    const TRect& r = m_anchorRules;
    const int baseW = r.Left + w + r.Right;
    const int baseH = r.Top + h + r.Bottom;
    (void)oldClient;
    if (m_anchors.Contains(akRight)) {
        if (m_anchors.Contains(akLeft))
            w = newClient.cx - r.Left - r.Right;
        else
            l = newClient.cx - r.Right - w;
    } else if (!m_anchors.Contains(akLeft) && baseW > 0) {
        // Neither edge: keep the centre at the same proportion.
        l = MulDiv(r.Left + w / 2, newClient.cx, baseW) - w / 2;
    }
    if (m_anchors.Contains(akBottom)) {
        if (m_anchors.Contains(akTop))
            h = newClient.cy - r.Top - r.Bottom;
        else
            t = newClient.cy - r.Bottom - h;
    } else if (!m_anchors.Contains(akTop) && baseH > 0) {
        t = MulDiv(r.Top + h / 2, newClient.cy, baseH) - h / 2;
    }
    // Goes through SetBoundsByAlign so the anchor rules are not re-measured from the new position;
    // negative sizes clamp to 0.
    SetBoundsByAlign(l, t, std::max(0, w), std::max(0, h));
}

void TControl::SetVisible(bool v)
{
    if (v == m_visible)
        return;
    // Invalidates before clearing m_visible, because Invalidate does nothing for a hidden control
    // and the area it covered must repaint.
    VisibleChanging();
    if (!v)
        Invalidate();
    m_visible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show()
{
    // Gives the parent the chance to make the control visible within itself before the control's
    // own flag is set.
    if (m_parent)
        m_parent->ShowControl(this);
    SetVisible(true);
}

void TControl::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    Perform(CM_ENABLEDCHANGED);
}

// Returns false as soon as this control or any ancestor is disabled.
bool TControl::IsEnabledInChain() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_enabled)
            return false;
    return true;
}

// Checks only the Visible flags up the chain, not whether any window handle exists.
bool TControl::IsShowing() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

void TControl::SetColor(TColor v)
{
    // An explicit color turns off ParentColor. It also reports a change for an equal value that
    // was inherited, so the switch to an owned color is broadcast.
    if (v == m_color && !m_parentColor)
        return;
    m_color = v;
    m_parentColor = false;
    Perform(CM_COLORCHANGED);
}

// Turning it on copies the parent's color now; turning it off keeps the current color as the
// control's own.
void TControl::SetParentColor(bool v)
{
    if (v == m_parentColor)
        return;
    m_parentColor = v;
    if (v)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (m_parentColor && m_parent) {
        m_color = m_parent->GetColor();
        m_parentColor = true;
        Perform(CM_COLORCHANGED);
    }
}

// An outside edit to the font makes it the control's own font. While m_updatingFont is set, the
// change comes from copying or scaling and is ignored here.
void TControl::FontChanged(TObject*)
{
    if (m_updatingFont)
        return;
    m_parentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v)
{
    if (v == m_parentFont)
        return;
    m_parentFont = v;
    if (v)
        ParentFontChanged();
}

// The Reset guard clears m_updatingFont even if Assign throws. CM_FONTCHANGED is then sent once,
// after the flag is cleared.
void TControl::ParentFontChanged()
{
    if (!m_parentFont || !m_parent)
        return;
    {
        m_updatingFont = true;
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_updatingFont };
        m_font->Assign(m_parent->GetFont());
    }
    Perform(CM_FONTCHANGED);
}

// Asks through messages, so subclasses that store text elsewhere are honoured. The buffer has one
// extra slot for the terminator, and the reply is clamped to [0,len]. Example: len 5 → buffer of 6
// → "hello".
String TControl::GetText()
{
    const LRESULT len = Perform(WM_GETTEXTLENGTH);
    if (len <= 0)
        return {};
    String buf(std::size_t(len) + 1, u'\0');
    const LRESULT got = Perform(WM_GETTEXT, WPARAM(buf.size()), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(std::size_t(std::clamp<LRESULT>(got, 0, len)));
    return buf;
}

// Comparing first avoids a redundant CM_TEXTCHANGED. The c_str pointer is only guaranteed during
// the call, so handlers must copy it.
void TControl::SetText(const String& v)
{
    if (GetText() == v)
        return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(v.c_str()));
    Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v)
{
    // Same rule as SetColor: an explicit value breaks inheritance and always notifies when it was
    // inherited.
    if (v == m_showHint && !m_parentShowHint)
        return;
    m_showHint = v;
    m_parentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v)
{
    if (v == m_parentShowHint)
        return;
    m_parentShowHint = v;
    // Turning inheritance off keeps the current value; turning it on copies the parent's value
    // only if there is a parent.
    if (v && m_parent) {
        m_showHint = m_parent->GetShowHint();
        Perform(CM_SHOWHINTCHANGED);
    }
}

void TControl::SetCursor(TCursor v)
{
    if (v == m_cursor)
        return;
    m_cursor = v;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode v)
{
    // Follows the SetColor pattern for bidi mode.
    if (v == m_biDiMode && !m_parentBiDiMode)
        return;
    m_biDiMode = v;
    m_parentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool v)
{
    if (v == m_parentBiDiMode)
        return;
    m_parentBiDiMode = v;
    if (v && m_parent) {
        m_biDiMode = m_parent->GetBiDiMode();
        Perform(CM_BIDIMODECHANGED);
    }
}

void TControl::SetStyleElements(TStyleElements v)
{
    if (v == m_styleElements)
        return;
    m_styleElements = v;
    Perform(CM_STYLECHANGED);
}

// Uses the validated lookup, so a capture the OS has since moved elsewhere reads as false.
bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool v)
{
    if (v == GetMouseCapture())
        return;
    SetCaptureControl(v ? this : nullptr);
}

// Nothing happens when the control has no parent form.
void TControl::SendCancelMode(TControl* Sender)
{
    if (TCustomForm* f = GetParentForm(this))
        f->SendCancelMode(Sender);
}

// Moves the control to the end of the parent's list, which matches HWND_TOP for windows. The
// window z-order changes only if a handle exists; graphic controls just repaint. Realignment is
// requested afterwards.
void TControl::BringToFront()
{
    if (!m_parent)
        return;
    auto& v = m_parent->m_controls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    if (IsWindowed()) {
        if (auto* w = static_cast<TWinControl*>(this); w->HandleAllocated())
            SetWindowPos(w->m_handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        Invalidate();
    }
    RequestAlign();
}

// Mirror of BringToFront: the control moves to the start of the list and to HWND_BOTTOM.
void TControl::SendToBack()
{
    if (!m_parent)
        return;
    auto& v = m_parent->m_controls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    if (IsWindowed()) {
        if (auto* w = static_cast<TWinControl*>(this); w->HandleAllocated())
            SetWindowPos(w->m_handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        Invalidate();
    }
    RequestAlign();
}

// Invalidates the bounds inside the parent's window. The background is erased unless the control
// is marked csOpaque. Nothing happens without a parent handle or while the control is hidden.
void TControl::Invalidate()
{
    if (m_parent && m_parent->HandleAllocated() && m_visible) {
        const RECT r = GetBoundsRect();
        InvalidateRect(m_parent->m_handle, &r, !m_controlStyle.Contains(csOpaque));
    }
}

void TControl::Update()
{
    if (m_parent)
        m_parent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// Sends the message synchronously through WindowProc; Result starts at 0, which is what unhandled
// messages return.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m { Msg, WParam, LParam, 0 };
    WindowProc(m);
    return m.Result;
}

// Uses half-open bounds, so a point at x == width counts as outside.
bool TControl::IsControlOver(TPoint client) const
{
    return client.X >= 0 && client.Y >= 0 && client.X < m_width && client.Y < m_height;
}

// A drag in progress takes priority. Moves go to the dragger; left-up finishes with a drop and
// right-down ends without one, both using screen coordinates; Escape also cancels. With automatic
// drag mode, a left press starts a drag instead of normal handling, so no MouseDown or Click
// follows.
void TControl::WndProc(TMessage& Message)
{
    const UINT m = Message.Msg;
    if (g_drag.Source == this && (m == WM_MOUSEMOVE || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN)) {
        const TPoint screen = ClientToScreen(PointOf(Message.LParam));
        if (m == WM_MOUSEMOVE)
            TControlDragger::Move(screen);
        else
            TControlDragger::Done(m == WM_LBUTTONUP, screen);
        return;
    }
    if (g_drag.Source == this && m == WM_KEYDOWN && Message.WParam == VK_ESCAPE) {
        EndDrag(false);
        return;
    }
    if ((m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) && m_dragMode == dmAutomatic && !g_drag.Source) {
        BeginDrag(Mouse->GetDragImmediate(), Mouse->GetDragThreshold());
        return;
    }
    Dispatch(Message);
}

// Routes known messages to their handlers; everything else falls to DefaultHandler. Parent-change
// notices re-copy the value only while the matching Parent flag is set.
void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        WMMouse(Message);
        return;
    case WM_MOUSEWHEEL:
        WMMouseWheel(Message);
        return;
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_PARENTSHOWHINTCHANGED:
        if (m_parentShowHint && m_parent) {
            m_showHint = m_parent->GetShowHint();
            Perform(CM_SHOWHINTCHANGED);
        }
        return;
    case CM_PARENTBIDIMODECHANGED:
        if (m_parentBiDiMode && m_parent) {
            m_biDiMode = m_parent->GetBiDiMode();
            Perform(CM_BIDIMODECHANGED);
        }
        return;
    case CM_MOUSEWHEEL: CMMouseWheel(Message); return;
    case CM_HITTEST: CMHitTest(Message); return;
    case CM_MOUSEENTER: MouseEnter(); return;
    case CM_MOUSELEAVE: MouseLeave(); return;
    case CM_TEXTCHANGED: Invalidate(); return;
    default:
        DefaultHandler(Message);
    }
}

// The base control keeps its text in m_text. WM_GETTEXT copies at most WParam-1 characters plus a
// terminator and returns the count copied; with a buffer of 4, "hello" becomes "hel". Other
// messages leave Result untouched.
void TControl::DefaultHandler(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT:
        m_text = Message.LParam ? String(reinterpret_cast<const char16_t*>(Message.LParam)) : String();
        Message.Result = 1;
        return;
    case WM_GETTEXT: {
        if (Message.WParam == 0 || !Message.LParam) {
            Message.Result = 0;
            return;
        }
        auto* out = reinterpret_cast<char16_t*>(Message.LParam);
        const std::size_t n = std::min<std::size_t>(m_text.size(), Message.WParam - 1);
        std::copy_n(m_text.data(), n, out);
        out[n] = 0;
        Message.Result = LRESULT(n);
        return;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = LRESULT(m_text.size());
        return;
    default:
        return;
    }
}

// Only a left press arms csClicked, and Click fires on left release only if the release is inside
// the bounds. A double-click calls DblClick but does not arm csClicked, so its release raises no
// Click. csNoStdEvents suppresses only the OnMouse* calls.
void TControl::WMMouse(TMessage& Message)
{
    const TPoint p = PointOf(Message.LParam);
    TShiftState shift = KeysToShiftState(WORD(Message.WParam));
    auto button = [&]() {
        switch (Message.Msg) {
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return mbRight;
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return mbMiddle;
        default: return mbLeft;
        }
    }();
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        if (!m_controlStyle.Contains(csNoStdEvents))
            MouseMove(shift, p.X, p.Y);
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        SendCancelMode(this);
        if (Message.Msg == WM_LBUTTONDOWN) {
            if (m_controlStyle.Contains(csCaptureMouse))
                SetMouseCapture(true);
            if (m_controlStyle.Contains(csClickEvents))
                m_controlState.Include(csClicked);
            m_controlState.Include(csLButtonDown);
        }
        if (!m_controlStyle.Contains(csNoStdEvents))
            MouseDown(button, shift, p.X, p.Y);
        break;
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        SendCancelMode(this);
        shift.Include(ssDouble);
        if (Message.Msg == WM_LBUTTONDBLCLK) {
            if (m_controlStyle.Contains(csCaptureMouse))
                SetMouseCapture(true);
            if (m_controlStyle.Contains(csClickEvents))
                DblClick();
        }
        if (!m_controlStyle.Contains(csNoStdEvents))
            MouseDown(button, shift, p.X, p.Y);
        break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        if (Message.Msg == WM_LBUTTONUP) {
            m_controlState.Exclude(csLButtonDown);
            if (m_controlStyle.Contains(csCaptureMouse))
                SetMouseCapture(false);
            if (m_controlState.Contains(csClicked)) {
                m_controlState.Exclude(csClicked);
                if (IsControlOver(p))
                    Click();
            }
        }
        if (!m_controlStyle.Contains(csNoStdEvents))
            MouseUp(button, shift, p.X, p.Y);
        // The window system leaves the context menu request to us.
        if (Message.Msg == WM_RBUTTONUP) {
            // The synthesized WM_CONTEXTMENU carries screen coordinates and the control's window
            // handle, or null for a graphic control.
            const TPoint screen = ClientToScreen(p);
            HWND h = IsWindowed() ? static_cast<TWinControl*>(this)->m_handle : nullptr;
            Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), LParamOf(screen));
        }
        break;
    }
    // Only mouse moves on windowed controls fall through to DefaultHandler.
    if (Message.Msg != WM_MOUSEMOVE || !IsWindowed())
        return;
    DefaultHandler(Message);
}

void TControl::WMMouseWheel(TMessage& Message)
{
    // Re-sends the wheel message as CM_MOUSEWHEEL so that it can bubble through parents.
    Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// If this control does not handle the wheel, it is passed to the parent, and so on up the chain
// until one handles it or the top is reached. The position is passed through unchanged from
// LParam.
void TControl::CMMouseWheel(TMessage& Message)
{
    const TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
    const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    Message.Result = DoMouseWheel(shift, delta, PointOf(Message.LParam)) ? 1 : 0;
    if (!Message.Result && m_parent)
        Message.Result = m_parent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// OnMouseWheel runs first; the direction-specific events run only if it did not handle the wheel.
// A delta of 0 raises neither.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        if (WheelDelta < 0)
            handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0)
            handled = DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

// Tries OnContextPopup first, then the popup menu through PopupMenuHook, then the parent for
// graphic controls. The original screen LParam is forwarded so the parent converts it itself.
void TControl::WMContextMenu(TMessage& Message)
{
    TPoint p = PointOf(Message.LParam);
    // (-1, -1) comes from the keyboard and reaches the handler as it is;
    // a menu then opens at the control's corner.
    const bool fromKeyboard = p.X == -1 && p.Y == -1;
    const TPoint client = fromKeyboard ? p : ScreenToClient(p);
    bool handled = false;
    DoContextPopup(client, handled);
    if (handled) {
        Message.Result = 1;
        return;
    }
    // For keyboard requests, this is the control's client origin in screen coordinates.
    const TPoint at = fromKeyboard ? ClientToScreen({ 0, 0 }) : p;
    if (m_popupMenu && PopupMenuHook && PopupMenuHook(m_popupMenu, this, at)) {
        Message.Result = 1;
        return;
    }
    // Not taken here: the parent may show its own.
    if (!IsWindowed() && m_parent)
        Message.Result = m_parent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
    else
        DefaultHandler(Message);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled)
{
    if (OnContextPopup)
        OnContextPopup(this, MousePos, Handled);
}

void TControl::CMVisibleChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

// Returns maDefault unless the OnMouseActivate handler changes the value.
TMouseActivate TControl::MouseActivate(TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest)
{
    TMouseActivate result = maDefault;
    if (OnMouseActivate)
        OnMouseActivate(this, Button, Shift, X, Y, HitTest, result);
    return result;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// Margins are scaled side by side. Constraints are built in a separate copy and then assigned, so
// the owner gets one Changed and one SetBounds. A limit of 0 stays 0. Example: M=3, D=2 turns max
// 100 into 150.
void TControl::ScaleMarginsAndConstraints(int M, int D)
{
    TMargins& m = *m_margins;
    m.SetBounds(MulDiv(m.GetLeft(), M, D), MulDiv(m.GetTop(), M, D), MulDiv(m.GetRight(), M, D), MulDiv(m.GetBottom(), M, D));
    TSizeConstraints& c = *m_constraints;
    auto scaled = [&](int v) { return v > 0 ? MulDiv(v, M, D) : 0; };
    TSizeConstraints copy;
    copy.SetMaxWidth(scaled(c.GetMaxWidth()));
    copy.SetMaxHeight(scaled(c.GetMaxHeight()));
    copy.SetMinWidth(scaled(c.GetMinWidth()));
    copy.SetMinHeight(scaled(c.GetMinHeight()));
    c.Assign(&copy);
}

// M==D needs no work and D==0 would divide by zero. Example with M=3, D=2: left 10 and width 30
// give x=15, right edge 40→60, so w=45, and a neighbour at 40 moves to 60 and stays flush.
// Fixed-width or fixed-height styles keep that size.
void TControl::ChangeScale(int M, int D, bool isDpiChange)
{
    if (M == D || D == 0)
        return;
    ScaleMarginsAndConstraints(M, D);
    // Scale the edges, not the size, so neighbours stay flush.
    const int x = MulDiv(m_left, M, D);
    const int y = MulDiv(m_top, M, D);
    const int w = m_controlStyle.Contains(csFixedWidth) ? m_width : MulDiv(m_left + m_width, M, D) - x;
    const int h = m_controlStyle.Contains(csFixedHeight) ? m_height : MulDiv(m_top + m_height, M, D) - y;
    SetBoundsByAlign(x, y, w, h);
    // SetBoundsByAlign skipped the anchor rules, so they are measured again at the new scale.
    UpdateAnchorRules();
    // Only a control's own font is scaled; the flag stops FontChanged from reacting, and
    // CM_FONTCHANGED is sent just for DPI changes.
    if (!m_parentFont) {
        m_updatingFont = true;
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_updatingFont };
        m_font->SetHeight(MulDiv(m_font->GetHeight(), M, D));
    }
    if (isDpiChange) {
        m_currentPPI = MulDiv(m_currentPPI, M, D);
        if (!m_parentFont)
            Perform(CM_FONTCHANGED);
    }
}

// Ignores non-positive or unchanged values. The ratio is new over current; for example 96 → 144
// scales by 144/96, or 1.5.
void TControl::ScaleForPPI(int NewPPI)
{
    if (NewPPI <= 0 || NewPPI == m_currentPPI)
        return;
    ChangeScale(NewPPI, m_currentPPI, true);
}

QT_PUBLISHED(TDragObject)
