/*
 * Emulates the Win32 windowing calls inside the process, using a tree of window records rooted at
 * a desktop record that all of them share through State(). Each window is looked up by handle with
 * Find(). Any SendMessage into a window procedure may destroy windows, so the code looks the
 * handle up again after each one and stops if it is gone. Z-order is kept in each parent's
 * children list, with the front of the list on top. Painting state (update region, erase and frame
 * flags) is collected here for the painter. Changes to top-level windows are reported to the
 * window backend and to listeners of top-level moves.
 */
#include "platform/win/Window.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/rtl/MainThread.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/WindowManager.h"

using namespace winimpl;

namespace winimpl {

// Returns the one shared state and creates the desktop root on the first call. The desktop is
// marked visible and created so that visibility walks can end at it. The desktop is not stored in
// the windows map.
TState& State()
{
    static TState s;
    if (!s.desktop) {
        s.desktop = std::make_unique<TWnd>();
        s.desktop->handle = reinterpret_cast<HWND>(std::uintptr_t(0x10));
        s.desktop->style = WS_VISIBLE;
        s.desktop->created = true;
    }
    return s;
}

TWnd* Desktop()
{
    return State().desktop.get();
}

bool TWnd::IsTop() const
{
    return parent == Desktop();
}

// The desktop is checked first because it is not in the map. A null result for an unknown or freed
// handle is how callers notice that a message handler destroyed the window.
TWnd* Find(HWND hwnd)
{
    auto& s = State();
    if (hwnd == s.desktop->handle)
        return s.desktop.get();
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// A function-local static, so it is built once, on first use, and the language makes that first
// build thread-safe.
TPostQueue& PostQueue()
{
    static TPostQueue q;
    return q;
}

// The flag is set under the lock so that a waiter which checks it after waking cannot miss the
// wake. The notify and the backend wake run after the lock is released.
void WakeQueue()
{
    auto& q = PostQueue();
    {
        std::lock_guard g(q.lock);
        q.wake = true;
    }
    q.arrived.notify_all();
    GetWindowBackend().Wake();
}

// Goes to the front, so it is retrieved before anything posted earlier. It does not wake a waiting
// thread.
void PostFront(const MSG& msg)
{
    auto& q = PostQueue();
    std::lock_guard g(q.lock);
    q.messages.push_front(msg);
}

// The lock is released before WakeQueue, which takes the same non-recursive mutex again.
void QueueInput(const MSG& msg, bool toFocus)
{
    {
        auto& q = PostQueue();
        std::lock_guard g(q.lock);
        q.input.push_back({ msg, toFocus });
    }
    WakeQueue();
}

// Posted messages for the window are dropped, and so is queued input aimed at it. Input flagged
// toFocus is kept, since it goes to whichever window has focus when it is delivered. The dropped
// messages are reported after the lock is released.
void RemovePostedFor(HWND hwnd)
{
    std::vector<MSG> Dropped;
    {
        auto& q = PostQueue();
        std::lock_guard g(q.lock);
        std::erase_if(q.messages, [&](const MSG& m) {
            if (m.hwnd != hwnd)
                return false;
            Dropped.push_back(m);
            return true;
        });
        std::erase_if(q.input, [&](const TQueuedInput& m) {
            if (m.toFocus || m.msg.hwnd != hwnd)
                return false;
            Dropped.push_back(m.msg);
            return true;
        });
    }
    // The keys and buttons still go down or come up: a key released over a
    // window that closed on its press is not held down from then on.
    for (const MSG& m : Dropped)
        KeyMessageTaken(m);
}

// Climbs parents until it reaches a direct child of the desktop. It returns null for null or for
// the desktop itself. For example, a button inside a panel inside top-level window T gives T.
TWnd* TopOf(TWnd* w)
{
    while (w && w->parent && !w->IsTop())
        w = w->parent;
    return w && w != Desktop() ? w : nullptr;
}

// Each step adds the window's position in its parent's client area, then the parent's frame
// insets, so the result is the window's outer corner inside its top-level window's outer
// rectangle. Example: a child at (10,20) in a top-level window with insets left 4, top 30 gives
// (14,50). A top-level window gives (0,0).
TPoint WindowOriginInTop(const TWnd* w)
{
    TPoint p;
    while (w && !w->IsTop() && w != Desktop()) {
        p = p + w->rect.TopLeft();
        w = w->parent;
        p = p + TPoint(w->nc.Left, w->nc.Top);
    }
    return p;
}

// Starts with the window's own insets, then adds every rectangle up to and including the top-level
// window's, which is in screen coordinates. Every ancestor's insets are added too, except the
// desktop's. Example: top-level at (100,100) with insets (4,30) and a frameless child at (10,20)
// gives (114,150).
TPoint ClientOriginOnScreen(const TWnd* w)
{
    TPoint p(w->nc.Left, w->nc.Top);
    while (w && w != Desktop()) {
        p = p + w->rect.TopLeft();
        w = w->parent;
        if (w && w != Desktop())
            p = p + TPoint(w->nc.Left, w->nc.Top);
    }
    return p;
}

// Every window up to the desktop needs WS_VISIBLE. A chain that ends in null without reaching the
// desktop counts as not visible.
bool EffectivelyVisible(const TWnd* w)
{
    for (; w && w != Desktop(); w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return w != nullptr;
}

// WS_DISABLED is checked only up to the top-level window; owners and the desktop are not
// consulted. The result is true when the loop breaks at the top-level window or reaches the
// desktop.
bool EffectivelyEnabled(const TWnd* w)
{
    for (; w && w != Desktop(); w = w->parent) {
        if (w->style & WS_DISABLED)
            return false;
        if (w->IsTop())
            break;
    }
    return w != nullptr;
}

namespace {

// The outer rectangle in top-level coordinates, cut to the window's region if one is set. The
// region is stored relative to the window's own outer corner, so it is moved by the same origin.
TRegion WindowShapeInTop(const TWnd* w)
{
    const TPoint o = WindowOriginInTop(w);
    TRegion r(TRect(o.X, o.Y, o.X + w->rect.Width(), o.Y + w->rect.Height()));
    if (w->region) {
        TRegion shape = *w->region;
        shape.Offset(o.X, o.Y);
        r = r.Intersect(shape);
    }
    return r;
}

TRegion ClientAreaInTop(const TWnd* w)
{
    const TPoint o = WindowOriginInTop(w);
    const TRect c = w->ClientRect();
    return TRegion(TRect(o.X + w->nc.Left, o.Y + w->nc.Top, o.X + w->nc.Left + c.Width(), o.Y + w->nc.Top + c.Height()));
}

} // namespace

// Returns the window's paintable area in its top-level window's coordinates. It is empty when the
// window or an ancestor is hidden or redraw is off. At each level up to the top-level window,
// siblings ahead in the list (higher in z-order) are cut out if the window clips siblings, and the
// area is clipped to the parent's client area and shape. Top-level siblings are never subtracted;
// overlap between top-level windows is left to the backend.
TRegion VisibleRegion(const TWnd* w, bool client)
{
    if (!EffectivelyVisible(w) || !w->redraw)
        return {};
    TRegion r = WindowShapeInTop(w);
    if (client)
        r = r.Intersect(ClientAreaInTop(w));
    // Only visible children are removed, so hidden children leave their area to the parent.
    if (client && (w->style & WS_CLIPCHILDREN))
        for (const TWnd* c : w->children)
            if (c->style & WS_VISIBLE)
                r = r.Subtract(WindowShapeInTop(c));
    for (const TWnd* x = w; !x->IsTop(); x = x->parent) {
        const TWnd* p = x->parent;
        if (x->style & WS_CLIPSIBLINGS)
            for (const TWnd* sib : p->children) {
                if (sib == x)
                    break;
                if (sib->style & WS_VISIBLE)
                    r = r.Subtract(WindowShapeInTop(sib));
            }
        r = r.Intersect(ClientAreaInTop(p)).Intersect(WindowShapeInTop(p));
    }
    return r;
}

// Four bytes per pixel, and at least 1x1, so a 0x0 window still gets a 4-byte buffer. Any size
// change reallocates the buffer and zeroes it, so earlier pixels are lost and the window must be
// painted in full again.
void EnsureBuffer(TWnd* top)
{
    const int w = std::max(1, top->rect.Width());
    const int h = std::max(1, top->rect.Height());
    if (top->bufWidth == w && top->bufHeight == h && !top->pixels.empty())
        return;
    top->pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    top->bufWidth = w;
    top->bufHeight = h;
}

// clientRgn is in w's client coordinates. The part inside the client rectangle joins the update
// region. For each visible child the region is moved into that child's client coordinates, and any
// part that touches the child's frame marks the frame for repaint. A window with redraw off stops
// the walk for its whole subtree.
void InvalidateTree(TWnd* w, const TRegion& clientRgn, bool erase, bool children, bool allChildren)
{
    if (!w || w == Desktop() || !w->redraw)
        return;
    const TRegion area = clientRgn.Intersect(TRegion(w->ClientRect()));
    if (!area.IsEmpty()) {
        w->update = w->update.Union(area);
        if (erase)
            w->erasePending = true;
    }
    if (!children)
        return;
    for (TWnd* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        TRegion inChild = clientRgn;
        // Example: a child at (10,10) with insets (2,2) takes the parent point (15,15) to (3,3) in
        // its own client area.
        inChild.Offset(-c->rect.Left - c->nc.Left, -c->rect.Top - c->nc.Top);
        const TRegion whole(TRect(-c->nc.Left, -c->nc.Top, c->rect.Width() - c->nc.Left, c->rect.Height() - c->nc.Top));
        const TRegion hit = inChild.Intersect(whole);
        if (hit.IsEmpty())
            continue;
        if (!hit.Subtract(TRegion(c->ClientRect())).IsEmpty())
            c->framePending = true;
        // Grandchildren are reached when allChildren is set or when the child does not clip its
        // own children.
        InvalidateTree(c, hit, erase, allChildren || !(c->style & WS_CLIPCHILDREN), allChildren);
    }
}

// Marks the frame and the whole client area of the window and of all its descendants, with erase.
void InvalidateWholeWindow(TWnd* w)
{
    if (!w)
        return;
    w->framePending = true;
    InvalidateTree(w, TRegion(w->ClientRect()), true, true, true);
}

} // namespace winimpl

// ---- Classes ----------------------------------------------------------------

namespace {

// Only ASCII a–z are upper-cased, so "Edit" and "EDIT" share a key while other characters must
// match exactly.
String ClassKey(const String& name)
{
    String k = name;
    for (auto& ch : k)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - 32);
    return k;
}

std::shared_ptr<TWndClass> FindClass(const String& name)
{
    auto& s = State();
    auto it = s.classes.find(ClassKey(name));
    return it == s.classes.end() ? nullptr : it->second;
}

} // namespace

// Both WS_CAPTION bits must be present, so a window that has WS_BORDER alone keeps its border.
// Child windows are never changed.
void winimpl::OwnFrameStyles(DWORD& style, DWORD& exStyle, bool top)
{
    // Captioned top-level windows get their frame from the desktop.
    if (top && (style & WS_CAPTION) == WS_CAPTION) {
        style &= ~(WS_CAPTION | WS_THICKFRAME);
        exStyle &= ~WS_EX_DLGMODALFRAME;
    }
}

// Interior widths the frame styles take, in the order left, top, right, bottom.
// The default WM_NCPAINT draws exactly these widths (see DrawWindowFrame).
TRect winimpl::DefaultClientInsets(DWORD style, DWORD exStyle, bool top)
{
    // Changes only this function's copies of the styles, so the caller's values stay as given.
    OwnFrameStyles(style, exStyle, top);
    // At most one frame width and one edge width are added, and the sum applies to all four sides.
    // Example: WS_THICKFRAME with WS_EX_CLIENTEDGE gives SM_CXFRAME+SM_CXEDGE on each side. Scroll
    // bars add width only on the right and bottom.
    int edge = 0;
    if (style & WS_THICKFRAME)
        edge += Metric(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        edge += Metric(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        edge += Metric(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += Metric(SM_CXEDGE);
    else if (exStyle & WS_EX_STATICEDGE)
        edge += Metric(SM_CXBORDER);
    TRect r(edge, edge, edge, edge);
    if (style & WS_VSCROLL)
        r.Right += Metric(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        r.Bottom += Metric(SM_CYHSCROLL);
    return r;
}

namespace {

// Sends a copy of the outer rectangle through WM_NCCALCSIZE; the procedure shrinks it to the
// client rectangle. Each inset is the difference, clamped at 0. Example: outer (0,0,200,100)
// returned as (4,30,196,96) gives insets (4,30,4,4).
void RecalcClient(TWnd* w)
{
    RECT r = w->rect;
    SendMessage(w->handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!(w = Find(w->handle)))
        return;
    w->nc = { std::max(0, r.Left - w->rect.Left), std::max(0, r.Top - w->rect.Top),
        std::max(0, w->rect.Right - r.Right), std::max(0, w->rect.Bottom - r.Bottom) };
}

// The window must have a parent; the desktop has none.
std::vector<TWnd*>& SiblingList(TWnd* w)
{
    return w->parent->children;
}

// Puts a window at its place in its parent's z-order: topmost top-level
// windows stay ahead of the others.
void PlaceInZOrder(TWnd* w, HWND after)
{
    // The window is removed first, so it is never used as its own anchor or counted in a band.
    auto& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    const bool topmost = w->IsTop() && (w->exStyle & WS_EX_TOPMOST);
    auto firstNonTopmost = [&] {
        return std::find_if(list.begin(), list.end(), [](TWnd* x) { return !(x->IsTop() && (x->exStyle & WS_EX_TOPMOST)); });
    };
    std::vector<TWnd*>::iterator pos;
    // The band is chosen from the window's current WS_EX_TOPMOST bit and not from the value of
    // after. Callers that change topmost status set the bit before calling.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        pos = topmost ? list.begin() : firstNonTopmost();
    else if (after == HWND_BOTTOM)
        pos = topmost ? firstNonTopmost() : list.end();
    else {
        // An unknown anchor falls back to the front of the window's band; otherwise the window
        // goes right after the anchor. The position is then clamped into the band. Example: in
        // [T(topmost), A, B], a topmost window placed after B moves to index 1, the end of the
        // topmost band.
        auto it = std::find(list.begin(), list.end(), Find(after));
        pos = it == list.end() ? (topmost ? list.begin() : firstNonTopmost()) : it + 1;
        if (!topmost && pos < firstNonTopmost())
            pos = firstNonTopmost();
        if (topmost && pos > firstNonTopmost())
            pos = firstNonTopmost();
    }
    list.insert(pos, w);
}

// rectInParent is in the parent's client coordinates, which is where a child's rect lives.
// Top-level windows are skipped, because the backend composes the desktop.
void InvalidateParentArea(TWnd* w, const TRect& rectInParent)
{
    TWnd* p = w->parent;
    if (!p || p == Desktop())
        return;
    // Whatever lay under the window shows now: the parent and every
    // sibling there repaint, whatever their clip styles.
    InvalidateTree(p, TRegion(rectInParent), true, true, true);
}

} // namespace

// Rejects an empty name, or a name that matches an existing class ignoring ASCII case, by
// returning 0. Atoms come from a counter in the shared state.
ATOM RegisterClassEx(const WNDCLASSEX& wc)
{
    auto& s = State();
    if (wc.lpszClassName.empty() || FindClass(wc.lpszClassName))
        return 0;
    auto c = std::make_shared<TWndClass>();
    c->info = wc;
    c->atom = s.nextAtom++;
    s.classes[ClassKey(wc.lpszClassName)] = c;
    return c->atom;
}

// Fails while any live window still points at the class object.
bool UnregisterClass(const String& className)
{
    auto& s = State();
    auto key = ClassKey(className);
    if (!s.classes.count(key))
        return false;
    for (auto& [h, w] : s.windows)
        if (w->cls == s.classes[key])
            return false; // still in use
    s.classes.erase(key);
    return true;
}

bool GetClassInfoEx(const String& className, WNDCLASSEX& out)
{
    auto c = FindClass(className);
    if (!c)
        return false;
    out = c->info;
    return true;
}

// Only the style, cursor and background indexes are supported. Any other index, an unknown handle
// and a real zero value all return 0.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    TWnd* w = Find(hwnd);
    if (!w || !w->cls)
        return 0;
    switch (index) {
    case GCL_STYLE: return w->cls->info.style;
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->info.hCursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->info.hbrBackground);
    default: return 0;
    }
}

// The class object is shared by every window of the class, so a change reaches all of them. The
// old value is read before the write. An unsupported index returns 0 and changes nothing. Only
// style changes notify the backend.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    TWnd* w = Find(hwnd);
    if (!w || !w->cls)
        return 0;
    const ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCL_STYLE: w->cls->info.style = UINT(value); break;
    case GCLP_HCURSOR: w->cls->info.hCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: w->cls->info.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    default: return 0;
    }
    if (TWnd* top = TopOf(w); top && index == GCL_STYLE)
        GetWindowBackend().TopLevelChanged(top->handle);
    return old;
}

// ---- Creation and destruction ----------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const String& className, const String& windowName, DWORD style,
    int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    // The window is created invisible and added to the map and the z-order before any message, so
    // the handle works inside WM_NCCREATE. The order is then NCCREATE, client calculation, CREATE,
    // SIZE and MOVE, the parent notice, and finally ShowWindow if WS_VISIBLE was asked for.
    auto& s = State();
    auto cls = FindClass(className);
    if (!cls)
        return nullptr;
    TWnd* parentWnd = nullptr;
    TWnd* owner = nullptr;
    if (style & WS_CHILD) {
        parentWnd = Find(parent);
        if (!parentWnd)
            return nullptr;
    } else {
        parentWnd = Desktop();
        owner = parent ? Find(parent) : nullptr;
        if (owner)
            owner = TopOf(owner); // owners are always top-level windows
    }
    // A default x makes x 0 but keeps an explicit y. Example: (CW_USEDEFAULT, 50) becomes (0,50).
    // The same rule holds for width and height, and a default y or height on its own becomes 0.
    if (x == CW_USEDEFAULT) x = 0, y = (y == CW_USEDEFAULT ? 0 : y);
    if (width == CW_USEDEFAULT) width = 0, height = (height == CW_USEDEFAULT ? 0 : height);
    if (y == CW_USEDEFAULT) y = 0;
    if (height == CW_USEDEFAULT) height = 0;

    auto owned = std::make_unique<TWnd>();
    TWnd* w = owned.get();
    // Handles come from a counter that steps by 0x10 for each window.
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    w->cls = cls;
    w->text = windowName;
    // The visible bit is held back so that ShowWindow at the end sends WM_SHOWWINDOW, invalidates
    // and activates.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->proc = cls->info.lpfnWndProc ? cls->info.lpfnWndProc : &DefWindowProc;
    // For child windows the menu argument carries the control id.
    w->id = (style & WS_CHILD) ? LONG_PTR(reinterpret_cast<std::intptr_t>(menu)) : 0;
    w->instance = instance;
    w->parent = parentWnd;
    w->owner = owner;
    w->rect = Bounds(x, y, std::max(0, width), std::max(0, height));
    const HWND h = w->handle;
    s.windows[h] = std::move(owned);
    PlaceInZOrder(w, HWND_TOP);
    // Top-level windows always clip their siblings; SetWindowLongPtr keeps this bit too.
    if (!(style & WS_CHILD))
        w->style |= WS_CLIPSIBLINGS;

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = LONG(style);
    cs.lpszName = w->text.c_str();
    cs.lpszClass = cls->info.lpszClassName.c_str();
    cs.dwExStyle = exStyle;
    // Destroys the window if it still exists, so a refused creation leaves nothing behind and the
    // caller gets null.
    auto fail = [&] {
        if (Find(h))
            DestroyWindow(h);
        return nullptr;
    };
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail();
    // Each send may destroy the window, so it is looked up again; if it is gone, the result is
    // null.
    if (!(w = Find(h)))
        return nullptr;
    // The insets are computed before WM_CREATE, so the procedure already sees a correct client
    // rectangle there.
    RecalcClient(w);
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail();
    if (!(w = Find(h)))
        return nullptr;
    w->created = true;
    const TRect c = w->ClientRect();
    // WM_SIZE carries the client size and WM_MOVE the client origin in the parent's coordinates.
    // Both are cut to 16 bits each.
    SendMessage(h, WM_SIZE, 0, MAKELPARAM(WORD(c.Width()), WORD(c.Height())));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.Left + w->nc.Left), WORD(w->rect.Top + w->nc.Top)));
    if (!(w = Find(h)))
        return nullptr;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && w->parent)
        SendMessage(w->parent->handle, WM_PARENTNOTIFY, MAKEWPARAM(WORD(WM_CREATE), WORD(w->id)), reinterpret_cast<LPARAM>(h));
    if (Find(h) && (style & WS_VISIBLE))
        ShowWindow(h, SW_SHOW);
    return Find(h) ? h : nullptr;
}

bool IsWindow(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w && w != Desktop();
}

namespace {

// A parent gets WM_DESTROY before its children. Child handles are copied first because handlers
// may change the list. The destroying flag stops a child from being handled twice.
void SendDestroyTree(HWND h)
{
    SendMessage(h, WM_DESTROY, 0, 0);
    TWnd* w = Find(h);
    if (!w)
        return;
    std::vector<HWND> kids;
    for (TWnd* c : w->children)
        kids.push_back(c->handle);
    for (HWND c : kids)
        if (TWnd* cw = Find(c); cw && !cw->destroying) {
            cw->destroying = true;
            SendDestroyTree(c);
        }
}

// Frees bottom-up: children first, then WM_NCDESTROY, then the window's timers and queued
// messages, its place in the z-order and the owner links of owned windows. Erasing the map entry
// deletes the record, so only the handle h is used after that.
void FreeTree(HWND h)
{
    TWnd* w = Find(h);
    if (!w)
        return;
    std::vector<HWND> kids;
    for (TWnd* c : w->children)
        kids.push_back(c->handle);
    for (HWND c : kids)
        FreeTree(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    if (!(w = Find(h)))
        return;
    auto& s = State();
    std::erase_if(s.timers, [&](const TTimer& t) { return t.hwnd == h; });
    RemovePostedFor(h);
    auto& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (w->IsTop())
        GetWindowBackend().TopLevelDestroyed(h);
    for (auto& [hh, other] : s.windows)
        if (other->owner == w)
            other->owner = nullptr;
    s.windows.erase(h);
    ForgetDropTarget(h);
}

} // namespace

// Returns false for unknown handles, for the desktop, and for windows already being destroyed.
// Otherwise it returns true, even when a handler finished the destruction first.
bool DestroyWindow(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop() || w->destroying)
        return false;
    auto& s = State();
    // Owned pop-ups go first.
    std::vector<HWND> ownedWindows;
    for (auto& [h, other] : s.windows)
        if (other->owner == w)
            ownedWindows.push_back(h);
    for (HWND o : ownedWindows)
        DestroyWindow(o);
    if (!(w = Find(hwnd)))
        return true;
    w->destroying = true;
    // Visibility and position are saved before hiding, so the parent can repaint the uncovered
    // area once the record is freed.
    const bool wasVisible = EffectivelyVisible(w);
    const TRect old = w->rect;
    // Hiding goes through ShowWindow so that WM_SHOWWINDOW and the invalidation run as for any
    // hide.
    if (w->style & WS_VISIBLE)
        ShowWindow(hwnd, SW_HIDE);
    if (!(w = Find(hwnd)))
        return true;
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent)
        SendMessage(w->parent->handle, WM_PARENTNOTIFY, MAKEWPARAM(WORD(WM_DESTROY), WORD(w->id)), reinterpret_cast<LPARAM>(hwnd));
    // Everything below goes too: focus, capture and activation leave first.
    std::vector<HWND> tree;
    // The whole subtree is collected before anything is freed.
    std::vector<TWnd*> stack { w };
    while (!stack.empty()) {
        TWnd* x = stack.back();
        stack.pop_back();
        tree.push_back(x->handle);
        for (TWnd* c : x->children)
            stack.push_back(c);
    }
    for (HWND h : tree)
        ForgetWindow(h);
    SendDestroyTree(hwnd);
    // The parent is read before FreeTree deletes the record.
    TWnd* parent = Find(hwnd) ? Find(hwnd)->parent : nullptr;
    FreeTree(hwnd);
    if (wasVisible && parent && parent != Desktop() && Find(parent->handle))
        InvalidateTree(parent, TRegion(old), true, true, true);
    return true;
}

// ---- Window procedures and longs -------------------------------------------

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure returns 0.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // A top-level window reports its owner, and a child reports its parent.
        return reinterpret_cast<LONG_PTR>(w->IsTop() ? (w->owner ? w->owner->handle : nullptr) : w->parent->handle);
    case GWLP_ID: return w->id;
    // Styles go through LONG, so on 64-bit a set high bit such as WS_POPUP comes back
    // sign-extended as a negative value.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: return 0;
    }
}

// Returns the old value. An unsupported index returns 0 and changes nothing.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return 0;
    const LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // Only top-level windows take an owner, and that owner is the top-level window of the
        // handle given. A child window ignores the call.
        if (w->IsTop()) {
            TWnd* o = Find(reinterpret_cast<HWND>(value));
            w->owner = o && o != Desktop() ? TopOf(o) : nullptr;
        }
        break;
    case GWLP_ID: w->id = value; break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        struct { DWORD oldStyle, newStyle; } ss { DWORD(old), DWORD(value) };
        // The procedure may rewrite ss.newStyle during WM_STYLECHANGING, and the rewritten value
        // is the one stored.
        SendMessage(hwnd, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if (!(w = Find(hwnd)))
            return old;
        DWORD v = ss.newStyle;
        if (index == GWL_STYLE) {
            // Visibility and enabling change through their own calls.
            v = (v & ~(WS_VISIBLE)) | (w->style & WS_VISIBLE);
            if (w->IsTop())
                v |= WS_CLIPSIBLINGS;
            w->style = v;
        } else {
            // A change in topmost status moves the window into the other z-order band right away.
            const bool topmostChanged = ((w->exStyle ^ v) & WS_EX_TOPMOST) != 0;
            w->exStyle = v;
            if (topmostChanged && w->IsTop())
                PlaceInZOrder(w, (v & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST);
        }
        SendMessage(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if ((w = Find(hwnd)) && w->IsTop())
            GetWindowBackend().TopLevelChanged(hwnd);
        break;
    }
    default: return 0;
    }
    return old;
}

String GetWindowText(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return {};
    // The length and the text both come through messages, so a procedure that handles them
    // supplies its own text. The buffer has one extra slot for the terminator.
    const LRESULT len = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (len <= 0)
        return {};
    String buf(std::size_t(len) + 1, u'\0');
    const LRESULT got = SendMessage(hwnd, WM_GETTEXT, WPARAM(buf.size()), reinterpret_cast<LPARAM>(buf.data()));
    // The count is clamped to [0, len]. Example: length 5 with a reported copy of 7 keeps 5
    // characters.
    buf.resize(std::size_t(std::clamp<LRESULT>(got, 0, len)));
    return buf;
}

bool SetWindowText(HWND hwnd, const String& text)
{
    if (!Find(hwnd))
        return false;
    // Success is a non-zero WM_SETTEXT result.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

String GetClassName(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    // Returns the name as it was registered, not the upper-cased key.
    return w && w->cls ? w->cls->info.lpszClassName : String();
}

// ---- Tree ---------------------------------------------------------------------

HWND GetDesktopWindow()
{
    return Desktop()->handle;
}

// A child gives its parent, and a popup gives its owner. An overlapped top-level window gives null
// even when it has an owner.
HWND GetParent(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent->handle;
    return (w->style & WS_POPUP) && w->owner ? w->owner->handle : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    TWnd* w = Find(child);
    if (!w || w == Desktop())
        return nullptr;
    // A null new parent means the desktop.
    TWnd* p = newParent ? Find(newParent) : Desktop();
    if (!p)
        return nullptr;
    // Walks up from the new parent; finding the window there would put it inside its own subtree.
    for (TWnd* x = p; x; x = x->parent)
        if (x == w)
            return nullptr; // would make a cycle
    TWnd* old = w->parent;
    const bool wasVisible = EffectivelyVisible(w);
    const TRect oldRect = w->rect;
    // A top-level window that becomes a child is reported to the backend as gone. WS_CHILD in its
    // style is not changed.
    if (w->IsTop() && p != Desktop())
        GetWindowBackend().TopLevelDestroyed(child);
    auto& list = old->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    w->parent = p;
    w->owner = nullptr;
    PlaceInZOrder(w, HWND_TOP);
    if (old != Desktop() && wasVisible)
        InvalidateTree(old, TRegion(oldRect), true, true, true);
    if (EffectivelyVisible(w))
        InvalidateWholeWindow(w);
    if (w->IsTop())
        GetWindowBackend().TopLevelChanged(child);
    // Returns the old parent's handle, which is the desktop's handle for a former top-level
    // window.
    return old->handle;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return TopOf(w)->handle;
    // Follows the owner chain from the root to the last owner.
    case GA_ROOTOWNER: {
        TWnd* t = TopOf(w);
        while (t->owner)
            t = t->owner;
        return t->handle;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return nullptr;
    // On the desktop, GW_CHILD gives the topmost top-level window, since the list front is the top
    // of the z-order.
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER)
        return w->owner ? w->owner->handle : nullptr;
    if (w == Desktop())
        return nullptr;
    auto& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST: return list.front()->handle;
    case GW_HWNDLAST: return list.back()->handle;
    // Next means lower in z-order, toward the end of the list.
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV: return it == list.begin() ? nullptr : (*(it - 1))->handle;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND parent)
{
    return GetWindow(parent ? parent : GetDesktopWindow(), GW_CHILD);
}

// Walks up only through windows with WS_CHILD, so ownership and top-level boundaries end the
// search. A window is never its own child.
bool IsChild(HWND parent, HWND hwnd)
{
    TWnd* p = Find(parent);
    TWnd* w = Find(hwnd);
    if (!p || !w)
        return false;
    for (TWnd* x = w; x && (x->style & WS_CHILD); x = x->parent)
        if (x->parent == p)
            return true;
    return false;
}

// The stored id is cut to int.
int GetDlgCtrlID(HWND hwnd)
{
    return int(GetWindowLongPtr(hwnd, GWLP_ID));
}

// ---- Geometry -----------------------------------------------------------------

namespace {

// Listeners are called with the handle of a top-level window that moved or resized. Each has its
// own id, starting at 1.
struct TMovedListeners {
    std::mutex Lock;
    UINT_PTR NextId { 1 };
    std::vector<std::pair<UINT_PTR, TTopLevelMovedListener>> Items;
};

TMovedListeners& MovedListeners()
{
    static TMovedListeners* listeners = new TMovedListeners; // outlives exit-time destruction
    return *listeners;
}

// The list is copied under the lock and the listeners run without it, so a listener can subscribe
// or unsubscribe without deadlock. Listeners added during the loop are first called on the next
// notice.
void NotifyTopLevelMoved(HWND top)
{
    TMovedListeners& l = MovedListeners();
    std::vector<std::pair<UINT_PTR, TTopLevelMovedListener>> items;
    {
        std::lock_guard lock(l.Lock);
        items = l.Items;
    }
    // A listener may unsubscribe (itself or another) while the copy runs.
    for (auto& item : items) {
        const UINT_PTR id = item.first;
        bool live;
        {
            std::lock_guard lock(l.Lock);
            live = std::any_of(l.Items.begin(), l.Items.end(), [id](const auto& i) { return i.first == id; });
        }
        if (live)
            item.second(top);
    }
}

} // namespace

// Returns 0 for an empty listener, which no real id can equal.
UINT_PTR SubscribeTopLevelMoved(TTopLevelMovedListener listener)
{
    if (!listener)
        return 0;
    TMovedListeners& l = MovedListeners();
    std::lock_guard lock(l.Lock);
    const UINT_PTR id = l.NextId++;
    l.Items.emplace_back(id, std::move(listener));
    return id;
}

void UnsubscribeTopLevelMoved(UINT_PTR id)
{
    TMovedListeners& l = MovedListeners();
    std::lock_guard lock(l.Lock);
    std::erase_if(l.Items, [&](const auto& i) { return i.first == id; });
}

// Returns false for unknown handles and the desktop, and false if WM_WINDOWPOSCHANGING or
// WM_NCCALCSIZE destroys the window. Once the z-order and painting steps have run, it returns true
// even if a later handler destroys it.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return false;
    WINDOWPOS wp { hwnd, insertAfter, x, y, cx, cy, flags };
    // Unchanged values are filled in from the window, so WM_WINDOWPOSCHANGING sees a full position
    // it can edit, flags included.
    if (flags & SWP_NOMOVE)
        wp.x = w->rect.Left, wp.y = w->rect.Top;
    if (flags & SWP_NOSIZE)
        wp.cx = w->rect.Width(), wp.cy = w->rect.Height();
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(hwnd)))
            return false;
    }
    flags = wp.flags;
    const TRect oldRect = w->rect;
    const bool wasVisible = EffectivelyVisible(w);
    // Negative sizes become 0.
    TRect newRect = Bounds(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
    const bool moved = newRect.TopLeft() != oldRect.TopLeft();
    const bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
    // The new rectangle is stored first, so WM_NCCALCSIZE works on it.
    w->rect = newRect;
    if (sized || (flags & SWP_FRAMECHANGED))
        RecalcClient(w);
    if (!(w = Find(hwnd)))
        return false;
    // The topmost bit is set before PlaceInZOrder, which picks the band from it. Child windows
    // ignore these values.
    if (insertAfter == HWND_TOPMOST && w->IsTop())
        w->exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST && w->IsTop())
        w->exStyle &= ~WS_EX_TOPMOST;
    // Any call without SWP_NOZORDER counts as a z-order change, even if the place stays the same,
    // so it still triggers repaint and backend notice.
    const bool zChange = !(flags & SWP_NOZORDER);
    if (zChange)
        PlaceInZOrder(w, insertAfter);
    bool showChange = false;
    // Show and hide flip the style bit here; ShowWindow relies on this path.
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        showChange = true;
    } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        showChange = true;
    }
    const bool nowVisible = EffectivelyVisible(w);
    const bool changed = moved || sized || showChange || zChange || (flags & SWP_FRAMECHANGED);
    // For a child, the old area is repainted in the parent and the window is repainted in its new
    // place. For a top-level window a plain move repaints nothing.
    if (!(flags & SWP_NOREDRAW) && changed) {
        if (!w->IsTop()) {
            // The parent and siblings repaint what the window uncovered.
            if (wasVisible)
                InvalidateParentArea(w, oldRect);
            if (nowVisible)
                InvalidateWholeWindow(w);
        } else if (nowVisible && (sized || showChange || (flags & SWP_FRAMECHANGED))) {
            // Moving a top-level window moves its pixels along.
            InvalidateWholeWindow(w);
        }
    }
    // Runs even with SWP_NOREDRAW, since EnsureBuffer zeroes the pixels after a resize.
    if (w->IsTop() && sized && nowVisible)
        InvalidateWholeWindow(w); // the back buffer is reallocated
    if (!nowVisible) {
        // Hidden windows have nothing to paint.
        std::vector<TWnd*> stack { w };
        while (!stack.empty()) {
            TWnd* x = stack.back();
            stack.pop_back();
            x->update.Clear();
            x->erasePending = x->framePending = false;
            for (TWnd* c : x->children)
                stack.push_back(c);
        }
    }
    // A hidden window gives up focus, capture and activation.
    if (showChange && !(w->style & WS_VISIBLE))
        ForgetWindow(hwnd);
    if (showChange && (w->style & WS_VISIBLE) && w->IsTop() && !(flags & SWP_NOACTIVATE) && !(w->exStyle & WS_EX_NOACTIVATE))
        Activate(hwnd, WA_ACTIVE);
    if (!(w = Find(hwnd)))
        return true;
    // Reports the final rectangle, and adds NOMOVE or NOSIZE when that part did not change.
    WINDOWPOS done { hwnd, insertAfter, w->rect.Left, w->rect.Top, w->rect.Width(), w->rect.Height(), flags };
    if (!moved)
        done.flags |= SWP_NOMOVE;
    if (!sized)
        done.flags |= SWP_NOSIZE;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if ((w = Find(hwnd)) && w->IsTop() && (moved || sized || showChange || zChange))
        GetWindowBackend().TopLevelChanged(hwnd);
    if ((w = Find(hwnd)) && w->IsTop() && (moved || sized))
        NotifyTopLevelMoved(hwnd);
    return true;
}

// Never changes z-order or activation; repaint=false maps to SWP_NOREDRAW.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// A top-level window that is maximised fills the work area, as the desktop's
// window manager makes it; restored, it takes back the rectangle it had.
void SizeForMaximized(TWnd* w)
{
    TRect target;
    if (w->style & WS_MAXIMIZE) {
        // The current rectangle is saved before the window is moved to the work area.
        w->restoreRect = w->rect;
        RECT work;
        if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
            return;
        target = work;
    } else {
        // Restoring without a saved rectangle leaves the window where it is. Example: maximising
        // (10,10,410,310) saves it; restoring moves back there and clears the saved value.
        if (!w->restoreRect)
            return;
        target = *w->restoreRect;
        w->restoreRect.reset();
    }
    SetWindowPos(w->handle, nullptr, target.Left, target.Top, target.Width(), target.Height(),
        SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Returns whether the window was visible before. Minimize and maximize change the style bits; only
// top-level maximize changes size. The actual show or hide goes through SetWindowPos.
bool ShowWindow(HWND hwnd, int cmd)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return false;
    const bool was = (w->style & WS_VISIBLE) != 0;
    const bool show = cmd != SW_HIDE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if (show) {
        if (!was)
            SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        flags |= SWP_SHOWWINDOW;
        // Child windows and the no-activate commands neither activate nor restack. The other
        // commands clear SWP_NOZORDER, so the HWND_TOP passed below raises the window.
        if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE || (w->style & WS_CHILD))
            flags |= SWP_NOACTIVATE;
        else
            flags &= ~SWP_NOZORDER;
        const bool wasMaximized = (w->style & WS_MAXIMIZE) != 0;
        if (cmd == SW_SHOWMAXIMIZED)
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        // Sizing happens only when a top-level window's maximized state actually flips.
        if (w->IsTop() && wasMaximized != ((w->style & WS_MAXIMIZE) != 0)) {
            SizeForMaximized(w);
            if (!(w = Find(hwnd)))
                return was;
        }
        // Already visible without activation: after any maximize sizing there is nothing more to
        // do.
        if (was && (flags & SWP_NOACTIVATE))
            return true;
        if (was) {
            if (w->IsTop() && !(w->exStyle & WS_EX_NOACTIVATE))
                Activate(hwnd, WA_ACTIVE);
            return true;
        }
    } else {
        // Hiding a window that is already hidden returns false and sends nothing.
        if (!was)
            return false;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
    }
    if (!Find(hwnd))
        return was;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
    return was;
}

bool IsWindowVisible(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w && w != Desktop() && EffectivelyVisible(w);
}

// Only the window's own flag counts, unlike EffectivelyEnabled, which also checks ancestors.
bool IsWindowEnabled(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w && w != Desktop() && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before. A call that would not change the state returns
// at once, without WM_ENABLE.
bool EnableWindow(HWND hwnd, bool enable)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return false;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled;
    if (!enable) {
        auto& s = State();
        // Before disabling, focus leaves the window or any child window inside it, and a capture
        // held by the window is released.
        if (s.focus && IsChild(hwnd, s.focus))
            SetFocus(nullptr);
        else if (s.focus == hwnd)
            SetFocus(nullptr);
        if (s.capture == hwnd)
            ReleaseCapture();
    }
    if (!(w = Find(hwnd)))
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

bool IsIconic(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// rcNormalPosition comes from GetWindowRect in screen coordinates. The minimized and maximized
// positions are always (-1,-1).
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& out)
{
    TWnd* w = Find(hwnd);
    if (!w || !GetWindowRect(hwnd, out.rcNormalPosition))
        return false;
    out.flags = 0;
    out.showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    out.ptMinPosition = { -1, -1 };
    out.ptMaxPosition = { -1, -1 };
    // A top-level window's rectangle is in screen coordinates already.
    if (w->restoreRect && w->IsTop())
        out.rcNormalPosition = *w->restoreRect;
    return true;
}

// The desktop reports the backend's screen rectangle. Other windows take their client origin on
// screen minus their own insets, which gives the outer corner.
bool GetWindowRect(HWND hwnd, RECT& out)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return false;
    if (w == Desktop()) {
        out = GetWindowBackend().GetScreenRect();
        return true;
    }
    TPoint o = ClientOriginOnScreen(w) - TPoint(w->nc.Left, w->nc.Top);
    out = Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
    return true;
}

bool GetClientRect(HWND hwnd, RECT& out)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return false;
    if (w == Desktop()) {
        // The desktop's client area is the screen size at origin (0,0).
        const TRect s = GetWindowBackend().GetScreenRect();
        out = { 0, 0, s.Width(), s.Height() };
        return true;
    }
    out = w->ClientRect();
    return true;
}

bool ClientToScreen(HWND hwnd, POINT& p)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return false;
    // Desktop coordinates are already screen coordinates, so no offset applies.
    if (w != Desktop())
        p = p + ClientOriginOnScreen(w);
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& p)
{
    TWnd* w = Find(hwnd);
    if (!w)
        return false;
    if (w != Desktop())
        p = p - ClientOriginOnScreen(w);
    return true;
}

// A null or desktop handle means screen coordinates. Each point is moved by the source client
// origin minus the target client origin. Example: from origin (114,150) to origin (104,130) adds
// (10,20), and the return value packs 10 and 20 as 16-bit halves.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    TPoint a, b;
    if (from && !Find(from))
        return 0;
    if (to && !Find(to))
        return 0;
    if (from && Find(from) != Desktop())
        a = ClientOriginOnScreen(Find(from));
    if (to && Find(to) != Desktop())
        b = ClientOriginOnScreen(Find(to));
    const TPoint d = a - b;
    for (UINT i = 0; i < count; ++i)
        points[i] = points[i] + d;
    return int(MAKELONG(WORD(std::int16_t(d.X)), WORD(std::int16_t(d.Y))));
}

int MapWindowPoints(HWND from, HWND to, RECT& rect)
{
    // Both corners are mapped with one call.
    POINT pts[2] { rect.TopLeft(), rect.BottomRight() };
    const int r = MapWindowPoints(from, to, pts, 2);
    rect = TRect(pts[0], pts[1]);
    return r;
}

namespace {

// The point is in the parent's client coordinates. A region is tested relative to the window's
// outer corner.
bool HitsShape(const TWnd* w, TPoint inParentClient)
{
    if (!w->rect.Contains(inParentClient))
        return false;
    if (w->region && !w->region->Contains(inParentClient - w->rect.TopLeft()))
        return false;
    return true;
}

// The deepest visible window at a screen point: top-level windows in
// z-order, then children; disabled children leave the point to their parent.
TWnd* HitTestTree(TPoint screen, bool sendHitTest)
{
    // Top-level windows are tried from the top of the z-order down. The first one whose shape
    // holds the point wins, even if only its frame is hit.
    for (TWnd* top : Desktop()->children) {
        if (!(top->style & WS_VISIBLE) || !HitsShape(top, screen))
            continue;
        // Both bits must be set for a top-level window to let the point through.
        if ((top->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        // WM_NCHITTEST gets screen coordinates cut to 16 bits each.
        if (sendHitTest && SendMessage(top->handle, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.X), WORD(screen.Y))) == HTTRANSPARENT)
            continue;
        TWnd* w = top;
        for (;;) {
            TPoint local = screen - ClientOriginOnScreen(w);
            // A point in the frame stops the descent, so the current window is the result.
            if (!w->ClientRect().Contains(local))
                break;
            TWnd* next = nullptr;
            for (TWnd* c : w->children) {
                if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED) || !HitsShape(c, local))
                    continue;
                // A child that answers HTTRANSPARENT passes the point to its next sibling below.
                if (sendHitTest && SendMessage(c->handle, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.X), WORD(screen.Y))) == HTTRANSPARENT)
                    continue;
                next = c;
                break;
            }
            if (!next)
                break;
            w = next;
        }
        return w;
    }
    return nullptr;
}

} // namespace

namespace winimpl {
TWnd* WindowAtPoint(TPoint screen)
{
    return HitTestTree(screen, true);
}
}

HWND WindowFromPoint(POINT screen)
{
    TWnd* w = HitTestTree(screen, true);
    return w ? w->handle : nullptr;
}

// Looks only at direct children, without recursion. It returns null for a point outside the
// parent's client area (the desktop has no such check) and the parent itself when no child
// matches.
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags)
{
    TWnd* p = Find(parent);
    if (!p)
        return nullptr;
    if (p != Desktop() && !p->ClientRect().Contains(client))
        return nullptr;
    for (TWnd* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        // With CWP_SKIPTRANSPARENT, WS_EX_TRANSPARENT alone is enough to skip a child.
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (HitsShape(c, client))
            return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT client)
{
    return ChildWindowFromPointEx(parent, client, CWP_ALL);
}

// The region is in the window's own coordinates; nullopt removes the shape. Visibility is read
// before the change, and the parent repaints the whole rectangle because the old shape may have
// covered any part of it.
bool SetWindowRegion(HWND hwnd, std::optional<TRegion> region, bool redraw)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return false;
    const bool visible = EffectivelyVisible(w);
    w->region = std::move(region);
    if (redraw && visible) {
        if (!w->IsTop())
            InvalidateParentArea(w, w->rect);
        InvalidateWholeWindow(w);
    }
    if (w->IsTop())
        GetWindowBackend().TopLevelChanged(hwnd);
    return true;
}

std::optional<TRegion> GetWindowRegion(HWND hwnd)
{
    TWnd* w = Find(hwnd);
    return w ? w->region : std::nullopt;
}

// Works only on windows with WS_EX_LAYERED and notifies the backend for the window's top-level
// window.
bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    TWnd* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return false;
    w->colorKey = key;
    w->alpha = alpha;
    w->layeredFlags = flags;
    if (TWnd* top = TopOf(w))
        GetWindowBackend().TopLevelChanged(top->handle);
    return true;
}

bool GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    TWnd* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return false;
    if (key) *key = w->colorKey;
    if (alpha) *alpha = w->alpha;
    if (flags) *flags = w->layeredFlags;
    return true;
}

// Works only on layered top-level windows and needs pixel data. A new position or size is applied
// without redraw, and then the buffer matches the window.
bool UpdateLayeredWindowPixels(HWND hwnd, const POINT* pos, const SIZE* size, const TPixelBuffer& pixels, BYTE alpha)
{
    TWnd* w = Find(hwnd);
    if (!w || !w->IsTop() || !(w->exStyle & WS_EX_LAYERED) || !pixels.Data)
        return false;
    if (pos || size) {
        const TPoint p = pos ? *pos : w->rect.TopLeft();
        const TSize sz = size ? *size : TSize(w->rect.Width(), w->rect.Height());
        SetWindowPos(hwnd, nullptr, p.X, p.Y, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (!(w = Find(hwnd)))
            return false;
    }
    EnsureBuffer(w);
    const int cw = std::min(w->bufWidth, pixels.Width);
    const int ch = std::min(w->bufHeight, pixels.Height);
    // The buffer is cleared first, so any area the source does not cover stays transparent black.
    std::fill(w->pixels.begin(), w->pixels.end(), 0);
    // Rows are copied using the source stride in bytes. Example: window 100x50 with source 120x40
    // copies 40 rows of 400 bytes, and rows 40–49 stay zero.
    for (int y = 0; y < ch; ++y)
        std::memcpy(w->pixels.data() + std::size_t(y) * w->bufWidth * 4, pixels.Data + std::size_t(y) * pixels.Stride, std::size_t(cw) * 4);
    w->perPixelAlpha = true;
    w->alpha = alpha;
    w->layeredFlags = LWA_ALPHA;
    w->update.Clear(); // the caller supplies the whole image; nothing to paint
    w->erasePending = w->framePending = false;
    w->dirty = TRegion(TRect(0, 0, w->bufWidth, w->bufHeight));
    GetWindowBackend().TopLevelChanged(hwnd);
    return true;
}

bool FlashWindow(HWND hwnd, bool)
{
    // True when the window exists and its top-level window is the active one; the second argument
    // is not read.
    return IsWindow(hwnd) && GetActiveWindow() == GetAncestor(hwnd, GA_ROOT);
}

// ---- Monitors -------------------------------------------------------------------

namespace {
// One fixed handle stands for the single monitor, which covers the backend's whole screen.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(std::uintptr_t(0x4D01));

// A point or rectangle off-screen gives null only with MONITOR_DEFAULTTONULL; every other flag
// gives the one monitor.
HMONITOR MonitorFor(bool inside, DWORD flags)
{
    if (inside || flags != MONITOR_DEFAULTTONULL)
        return kMonitor;
    return nullptr;
}
}

HMONITOR MonitorFromPoint(POINT p, DWORD flags)
{
    return MonitorFor(GetWindowBackend().GetScreenRect().Contains(p), flags);
}

HMONITOR MonitorFromRect(const RECT& r, DWORD flags)
{
    TRect x;
    // Only the result of IntersectRect is used; the intersection itself is thrown away.
    return MonitorFor(IntersectRect(x, r, GetWindowBackend().GetScreenRect()), flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r;
    // An unknown handle is treated like an area off-screen.
    if (!GetWindowRect(hwnd, r))
        return MonitorFor(false, flags);
    return MonitorFromRect(r, flags);
}

// Accepts only the one monitor handle. Its monitor rectangle is the screen and its work area comes
// from the backend.
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& info)
{
    if (monitor != kMonitor)
        return false;
    info.rcMonitor = GetWindowBackend().GetScreenRect();
    info.rcWork = GetWindowBackend().GetWorkArea();
    info.dwFlags = MONITORINFOF_PRIMARY;
    return true;
}
