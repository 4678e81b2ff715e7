/*
 * Emulates the Win32 message loop on the main thread. Posting adds to a locked queue and wakes any
 * waiter. PeekMessage polls the back end, then returns the first of these that applies: a posted
 * or input message, a pending quit, a WM_PAINT made up for a visible window that needs painting,
 * or a due timer. WaitMessage blocks on the back end or on the queue's condition variable until
 * something is ready, a wake arrives or a timer falls due. SendMessage calls the window procedure
 * directly and runs calls from other threads on the main thread. DefWindowProc gives the default
 * frame, hit-test, text, cursor and sizing behaviour.
 */
#include <algorithm>

#include "platform/rtl/Clock.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WindowManager.h"

using namespace winimpl;

namespace {

// Set only while a call brought over from another thread runs on the main thread; InSendMessage
// reports it.
thread_local bool t_inCrossThreadSend = false;

std::map<String, UINT>& Atoms()
{
    // Maps upper-cased registered names to their ids; ids are handed out in registration order.
    static std::map<String, UINT> atoms;
    return atoms;
}

bool InRange(UINT msg, UINT lo, UINT hi)
{
    // A 0,0 range means no filter, so InRange(WM_TIMER, 0, 0) is true.
    return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}

bool WindowMatches(HWND filter, HWND target)
{
    // A null filter matches every window.
    if (!filter)
        return true;
    // The -1 filter matches only thread messages, whose hwnd is null.
    if (filter == reinterpret_cast<HWND>(-1))
        return target == nullptr;
    return filter == target;
}

bool IsKeyOrMouse(UINT m)
{
    // Non-client mouse messages count too; only these and key messages reach KeyMessageTaken after
    // a removal.
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Posted messages first, then input (see TPostQueue).
std::optional<MSG> TakePosted(HWND filter, UINT lo, UINT hi, bool remove)
{
    // Posted messages are searched before input, so a post beats input queued earlier; within each
    // list the first match in arrival order wins, and with remove false it stays queued.
    auto& q = PostQueue();
    std::lock_guard g(q.lock);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!WindowMatches(filter, it->hwnd) || !InRange(it->message, lo, hi))
            continue;
        // The message is copied before erase, which invalidates the iterator.
        MSG m = *it;
        if (remove)
            q.messages.erase(it);
        return m;
    }
    for (auto it = q.input.begin(); it != q.input.end();) {
        MSG m = it->msg;
        // Entries marked toFocus are resolved through RouteToFocus each time they are looked at;
        // if that fails, the entry is dropped on remove and skipped on peek.
        if (it->toFocus && !RouteToFocus(m)) {
            // No window reads the key any more: it goes, and the keys' state
            // follows it.
            if (remove) {
                KeyMessageTaken(m);
                it = q.input.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        // The filter is applied after routing, so it sees the resolved target.
        if (!WindowMatches(filter, m.hwnd) || !InRange(m.message, lo, hi)) {
            ++it;
            continue;
        }
        if (remove)
            q.input.erase(it);
        return m;
    }
    return std::nullopt;
}

TWnd* FindPaintable(TWnd* w, HWND filter)
{
    // Searches depth-first in child order; a hidden window's whole subtree is skipped.
    for (TWnd* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        if (NeedsPaint(c) && WindowMatches(filter, c->handle))
            return c;
        if (TWnd* d = FindPaintable(c, filter))
            return d;
    }
    return nullptr;
}

// Among due timers, the earliest due wins and ties go to the lower order; for example, two timers
// due at 100 with orders 3 and 5 give order 3.
TTimer* DueTimer(HWND filter)
{
    auto& s = State();
    const UInt64 now = GetTickCount64();
    TTimer* best = nullptr;
    for (auto& t : s.timers) {
        if (t.due > now || !WindowMatches(filter, t.hwnd))
            continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order))
            best = &t;
    }
    return best;
}

// Takes the earliest deadline over all timers, whatever their window, plus the hover deadline when
// hover is tracked; empty when nothing is pending.
std::optional<UInt64> NextTimerDue()
{
    std::optional<UInt64> due;
    for (auto& t : State().timers)
        if (!due || t.due < *due)
            due = t.due;
    auto& s = State();
    if (s.trackHover) {
        const UInt64 hover = s.lastMove + s.hoverTime;
        if (!due || hover < *due)
            due = hover;
    }
    return due;
}

// Made-up messages were never queued, so they take the current time and pointer position here.
void StampMessage(MSG& m)
{
    auto& s = State();
    m.time = GetTickCount();
    m.pt = s.pointer;
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Off the main thread the call runs there through SynchronizeWithMainThread, and the flag is
    // cleared on both normal and exception exit.
    if (!IsMainThread()) {
        LRESULT r = 0;
        SynchronizeWithMainThread([&] {
            t_inCrossThreadSend = true;
            try {
                r = SendMessage(hwnd, msg, wParam, lParam);
            } catch (...) {
                t_inCrossThreadSend = false;
                throw;
            }
            t_inCrossThreadSend = false;
        });
        return r;
    }
    TWnd* w = Find(hwnd);
    // The desktop and windows without a procedure give 0.
    if (!w || w == Desktop() || !w->proc)
        return 0;
    auto& s = State();
    ++s.sendDepth;
    // The destructor lowers sendDepth even when the procedure throws.
    struct Depth { ~Depth() { --State().sendDepth; } } depth;
    return w->proc(hwnd, msg, wParam, lParam);
}

// The target is not checked here; PeekMessage drops messages for windows that are gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    {
        auto& q = PostQueue();
        std::lock_guard g(q.lock);
        q.messages.push_back(m);
    }
    WakeQueue();
    return true;
}

bool PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The thread id is ignored; the message is posted with a null hwnd, which the -1 filter
    // selects.
    return PostMessage(nullptr, msg, wParam, lParam);
}

// Quit is a flag, not a queued message, and is looked at only after posted and input messages run
// out.
void PostQuitMessage(int exitCode)
{
    auto& s = State();
    s.quit = true;
    s.quitCode = exitCode;
    WakeQueue();
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags)
{
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    // Cross-thread calls that are waiting run before any message is returned.
    if (IsMainThread())
        CheckSynchronize(); // calls other threads are waiting on come first
    GetWindowBackend().PollEvents();
    CheckMouseHover();
    auto& s = State();
    std::optional<MSG> m;
    // Drops messages for windows that no longer exist, while thread messages pass. On a peek,
    // RemovePostedFor purges that window's posts; otherwise the same message would come back on
    // every turn of the loop.
    while ((m = TakePosted(hwnd, lo, hi, remove)) && m->hwnd && !Find(m->hwnd)) {
        // The window went away after the post; drop what was meant for it
        // (the keys' state still follows what was dropped).
        if (remove)
            KeyMessageTaken(*m);
        else
            RemovePostedFor(m->hwnd);
    }
    if (m) {
        msg = *m;
        if (remove) {
            // Only removed messages set what GetMessageTime and GetMessagePos report.
            s.messageTime = msg.time;
            s.messagePos = msg.pt;
            if (IsKeyOrMouse(msg.message))
                KeyMessageTaken(msg);
        }
        return true;
    }
    // Quit comes after queued messages but before paint and timers.
    if (s.quit && InRange(WM_QUIT, lo, hi)) {
        msg = MSG {};
        msg.message = WM_QUIT;
        msg.wParam = WPARAM(s.quitCode);
        if (remove)
            s.quit = false;
        StampMessage(msg);
        return true;
    }
    // WM_PAINT is never removed; it keeps coming until the window is validated, which
    // DispatchMessage makes sure of.
    if (InRange(WM_PAINT, lo, hi)) {
        if (TWnd* w = FindPaintable(Desktop(), hwnd)) {
            msg = MSG {};
            msg.hwnd = w->handle;
            msg.message = WM_PAINT;
            StampMessage(msg);
            return true;
        }
    }
    if (InRange(WM_TIMER, lo, hi)) {
        if (TTimer* t = DueTimer(hwnd)) {
            msg = MSG {};
            msg.hwnd = t->hwnd;
            msg.message = WM_TIMER;
            msg.wParam = t->id;
            msg.lParam = reinterpret_cast<LPARAM>(t->proc);
            StampMessage(msg);
            // The next due time is counted from now, so a late loop gets no burst; for example,
            // interval 100, due 1000 and taken at 1250 gives next due 1350.
            if (remove)
                t->due = GetTickCount64() + t->interval;
            return true;
        }
    }
    // Nothing is returned, so dirty windows are presented before the caller waits.
    PresentDirtyWindows();
    return false;
}

bool WaitMessage(DWORD timeoutMs)
{
    // Returns true when something is ready or a wake arrived, and false on a timeout; a wake is
    // consumed.
    auto& q = PostQueue();
    {
        std::lock_guard g(q.lock);
        if (!q.Empty() || q.wake) {
            q.wake = false;
            return true;
        }
    }
    // A pending quit counts as ready.
    if (State().quit)
        return true;
    DWORD wait = timeoutMs;
    if (auto due = NextTimerDue()) {
        const UInt64 now = GetTickCount64();
        // A past deadline gives 0; the clamp keeps large gaps from wrapping or reaching INFINITE.
        // For example, due = now + 5000 gives 5000.
        const DWORD untilDue = *due <= now ? 0 : DWORD(std::min<UInt64>(*due - now, 0x7FFFFFFF));
        // INFINITE is the largest DWORD, so any pending timer shortens an unbounded wait.
        if (untilDue <= wait) {
            if (GetClock().IsVirtual()) {
                // Virtual time: nothing else can happen before the timer, so
                // let the time pass at once.
                Sleep(untilDue);
                return true;
            }
            wait = untilDue;
        }
    }
    // A timer is already due, so the call returns at once; the next peek finds it.
    if (wait == 0)
        return false;
    // The back end's wait comes first; the condition variable is used only when that returns
    // false.
    if (GetWindowBackend().WaitEvents(wait))
        return true;
    std::unique_lock g(q.lock);
    auto ready = [&] { return !q.Empty() || q.wake; };
    bool got;
    if (wait == INFINITE) {
        // The predicate guards against spurious wakeups and against a post made before the wait
        // began.
        q.arrived.wait(g, ready);
        got = true;
    } else
        got = q.arrived.wait_for(g, std::chrono::milliseconds(wait), ready);
    q.wake = false;
    return got;
}

// Returns 0 for WM_QUIT and 1 otherwise, never -1; it loops until a message arrives.
int GetMessage(MSG& msg, HWND hwnd, UINT lo, UINT hi)
{
    for (;;) {
        if (PeekMessage(msg, hwnd, lo, hi, PM_REMOVE))
            return msg.message == WM_QUIT ? 0 : 1;
        WaitMessage(INFINITE);
    }
}

LRESULT DispatchMessage(const MSG& msg)
{
    // For thread messages, only a timer with a procedure does anything; the rest are dropped with
    // 0.
    if (!msg.hwnd) {
        if (msg.message == WM_TIMER && msg.lParam)
            reinterpret_cast<TIMERPROC>(msg.lParam)(nullptr, WM_TIMER, msg.wParam, GetTickCount());
        return 0;
    }
    TWnd* w = Find(msg.hwnd);
    if (!w)
        return 0;
    // A window timer without a procedure goes on to SendMessage as an ordinary WM_TIMER.
    if (msg.message == WM_TIMER && msg.lParam) {
        // A timer procedure runs only while its timer still exists.
        const bool alive = std::any_of(State().timers.begin(), State().timers.end(),
            [&](const TTimer& t) { return t.hwnd == msg.hwnd && t.id == msg.wParam; });
        if (alive)
            reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
        return 0;
    }
    if (msg.message == WM_PAINT) {
        // The update region is kept so the code can tell whether the procedure validated anything.
        const TRegion before = w->update;
        const LRESULT r = SendMessage(msg.hwnd, WM_PAINT, 0, 0);
        // A procedure that neither painted nor validated would be asked
        // again and again; the window system validates for it.
        if ((w = Find(msg.hwnd)) && NeedsPaint(w) && w->update == before) {
            w->update.Clear();
            w->internalPaint = w->erasePending = w->framePending = false;
        }
        return r;
    }
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool InSendMessage()
{
    return t_inCrossThreadSend;
}

DWORD GetMessageTime()
{
    return State().messageTime;
}

DWORD GetMessagePos()
{
    const TPoint p = State().messagePos;
    // Coordinates are cut to signed 16 bits, as GET_X_LPARAM reads them back; for example, X = -5
    // gives the low word 0xFFFB.
    return MAKELONG(WORD(std::int16_t(p.X)), WORD(std::int16_t(p.Y)));
}

DWORD GetCurrentThreadId()
{
    // The thread id hash is masked to 31 bits, so two threads can share an id.
    return DWORD(std::hash<std::thread::id> {}(std::this_thread::get_id()) & 0x7FFFFFFF);
}

UINT RegisterWindowMessage(const String& name)
{
    // Names compare without regard to case for ASCII letters only; an empty name gives 0.
    if (name.empty())
        return 0;
    String key = name;
    for (auto& ch : key)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - 32);
    auto& atoms = Atoms();
    auto it = atoms.find(key);
    if (it != atoms.end())
        return it->second;
    // The first name gets 0xC000 and the second 0xC001; once the 16-bit range is used up, the
    // result is 0.
    const UINT id = UINT(0xC000 + atoms.size());
    if (id > 0xFFFF)
        return 0;
    atoms.emplace(key, id);
    return id;
}

// ---- Timers ---------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    auto& s = State();
    if (hwnd && !IsWindow(hwnd))
        return 0;
    // Intervals below 10 ms are raised to 10.
    const UINT interval = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
    // A thread timer keeps its id only if that nonzero id names an existing thread timer;
    // otherwise it gets the next id from nextThreadTimer.
    if (!hwnd) {
        auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const TTimer& t) { return !t.hwnd && t.id == id && id != 0; });
        if (it == s.timers.end())
            id = s.nextThreadTimer++;
    }
    // The same window and id replace the timer in place: it restarts from now with the new
    // procedure and keeps its tie-break order.
    for (auto& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.due = GetTickCount64() + interval;
            t.proc = proc;
            // A window timer with id 0 returns 1, so the result still reads as success.
            return hwnd ? (id ? id : 1) : id;
        }
    s.timers.push_back({ hwnd, id, interval, GetTickCount64() + interval, proc, s.timerOrder++ });
    WakeQueue();
    return hwnd ? (id ? id : 1) : id;
}

bool KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& s = State();
    // A WM_TIMER already taken before the kill is stopped by the alive check in DispatchMessage.
    const auto n = std::erase_if(s.timers, [&](const TTimer& t) { return t.hwnd == hwnd && t.id == id; });
    return n > 0;
}

// ---- Default handling ---------------------------------------------------------

namespace {

// Checks the point against the window rect, then the client area, the scroll bars and the sizing
// frame; anything else left in the window is HTBORDER.
LRESULT DefaultHitTest(TWnd* w, TPoint screen)
{
    RECT wr;
    GetWindowRect(w->handle, wr);
    if (!wr.Contains(screen))
        return HTNOWHERE;
    const TPoint local = screen - wr.TopLeft();
    // The client rect is in window-local coordinates, offset by the non-client left and top.
    const TRect client = Bounds(w->nc.Left, w->nc.Top, w->ClientRect().Width(), w->ClientRect().Height());
    if (client.Contains(local))
        return HTCLIENT;
    // Insets worked out without scroll bars give the area inside the frame; the bars lie between
    // it and the client area.
    const TRect inner = DefaultClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, w->IsTop());
    const TRect scrollArea(inner.Left, inner.Top, wr.Width() - inner.Right, wr.Height() - inner.Bottom);
    if (scrollArea.Contains(local)) {
        if ((w->style & WS_VSCROLL) && local.X >= client.Right)
            return local.Y >= client.Bottom ? HTSIZE : HTVSCROLL;
        if ((w->style & WS_HSCROLL) && local.Y >= client.Bottom)
            return HTHSCROLL;
    }
    // Top and bottom are tested first, so corners resolve to the diagonal codes.
    if (w->style & WS_THICKFRAME) {
        const bool l = local.X < inner.Left, r = local.X >= wr.Width() - inner.Right;
        const bool t = local.Y < inner.Top, b = local.Y >= wr.Height() - inner.Bottom;
        if (t) return l ? HTTOPLEFT : r ? HTTOPRIGHT : HTTOP;
        if (b) return l ? HTBOTTOMLEFT : r ? HTBOTTOMRIGHT : HTBOTTOM;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
    }
    return HTBORDER;
}

UINT_PTR CursorForHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
    }
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE: {
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            const TRect in = DefaultClientInsets(w->style, w->exStyle, w->IsTop());
            r->Left += in.Left;
            r->Top += in.Top;
            // The max keeps the rect from turning over when the insets exceed the window size.
            r->Right = std::max(r->Left, r->Right - in.Right);
            r->Bottom = std::max(r->Top, r->Bottom - in.Bottom);
        }
        return 0;
    }
    case WM_NCHITTEST:
        return DefaultHitTest(w, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_NCPAINT: {
        // With no non-client area there is nothing to draw.
        if (w->nc == TRect())
            return 0;
        if (IDeviceContextFactory* f = GetDeviceContextFactory()) {
            if (HDC dc = GetWindowDC(hwnd)) {
                // The window is looked up again after each call that may run other code.
                if ((w = Find(hwnd))) {
                    DWORD style = w->style, exStyle = w->exStyle;
                    OwnFrameStyles(style, exStyle, w->IsTop());
                    f->DrawWindowFrame(dc, TRect(0, 0, w->rect.Width(), w->rect.Height()), style, exStyle);
                }
                if ((w = Find(hwnd)))
                    PaintScrollBars(w, dc);
                ReleaseDC(hwnd, dc);
            }
        }
        return 0;
    }
    case WM_NCACTIVATE:
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->info.hbrBackground : nullptr;
        IDeviceContextFactory* f = GetDeviceContextFactory();
        // wParam carries the DC; returning 0 tells the caller the background was not erased.
        if (!brush || !f || !wParam)
            return 0;
        return f->FillBackground(reinterpret_cast<HDC>(wParam), w->ClientRect(), brush) ? 1 : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The BeginPaint and EndPaint pair validates the window, so WM_PAINT stops repeating.
        BeginPaint(hwnd, ps);
        EndPaint(hwnd, ps);
        return 0;
    }
    case WM_SETTEXT:
        w->text = lParam ? String(reinterpret_cast<const char16_t*>(lParam)) : String();
        if (w->IsTop())
            GetWindowBackend().TopLevelChanged(hwnd);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* out = reinterpret_cast<char16_t*>(lParam);
        // wParam is the buffer size including the terminator; for example, "Hello" with wParam 4
        // copies "Hel" and returns 3.
        const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::copy_n(w->text.data(), n, out);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->style & WS_CHILD) {
            // A child asks its parent first, and a nonzero answer from the parent wins.
            if (LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        }
        return (TopOf(w)->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The hit code is sign-extended from the low word so that negative codes such as HTERROR
        // compare correctly.
        const LRESULT hit = LRESULT(std::int16_t(LOWORD(WPARAM(lParam))));
        if (hit == HTCLIENT) {
            if (w->cls && w->cls->info.hCursor) {
                SetCursor(w->cls->info.hCursor);
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR)
            return FALSE;
        SetCursor(LoadCursor(nullptr, CursorForHit(hit)));
        return TRUE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // These messages bubble up the parent chain until a top-level window answers 0.
        if (w->style & WS_CHILD)
            return SendMessage(w->parent->handle, msg, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE))
            SetFocus(hwnd);
        return 0;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.Left + w->nc.Left), WORD(w->rect.Top + w->nc.Top)));
        if (!(wp->flags & SWP_NOSIZE) && (w = Find(hwnd))) {
            const TRect c = w->ClientRect();
            // wParam is 2 when maximized, 1 when minimized and 0 otherwise, and lParam carries the
            // client size.
            SendMessage(hwnd, WM_SIZE, (w->style & WS_MAXIMIZE) ? 2 : (w->style & WS_MINIMIZE) ? 1 : 0,
                MAKELPARAM(WORD(c.Width()), WORD(c.Height())));
        }
        return 0;
    }
    case WM_CANCELMODE:
        if (State().capture == hwnd)
            ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = LRESULT(wParam);
        if (hit == HTHSCROLL || hit == HTVSCROLL) {
            ScrollBarPress(w, hit, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        }
        if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT))
            BeginSizeMove(TopOf(w) == w ? hwnd : TopOf(w)->handle, hit, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
            // Alt+F4 posts WM_CLOSE to the top-level window, so the close arrives through the
            // queue.
            PostMessage(TopOf(w)->handle, WM_CLOSE, 0, 0);
            return 0;
        }
        return 0;
    default:
        return 0;
    }
}
