/*
 * Picks the window backend the process uses, falling back to a function-local headless backend
 * while none is set, and ties the main thread's wake and message-processing hooks to the message
 * queue. The Headless helpers drive that backend. They pump the queue until it is empty, advance a
 * manual clock one due timer at a time, inject pointer and keyboard input, and compose a screen
 * pixel from the top-level window buffers. THeadlessSession installs its own backend, clock and
 * hooks for its lifetime. On destruction it destroys each top-level window, resets the shared
 * window state and post queue, and then removes the hooks, clock and backend.
 */
#include "platform/win/Backend.h"

#include <atomic>
#include <cstring>

#include "platform/rtl/MainThread.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WindowManager.h"

using namespace winimpl;

namespace {

// Null means no backend is set, so GetWindowBackend answers the default headless one.
std::atomic<IWindowBackend*> g_backend { nullptr };

THeadlessBackend& DefaultBackend()
{
    static THeadlessBackend b;
    return b;
}

} // namespace

void SetWindowBackend(IWindowBackend* backend)
{
    g_backend.store(backend);
}

IWindowBackend& GetWindowBackend()
{
    IWindowBackend* b = g_backend.load();
    return b ? *b : DefaultBackend();
}

void InstallMessageLoopHooks()
{
    SetMainThread();
    SetMainThreadWakeHook([] { WakeQueue(); });
    SetProcessMessagesHook([] { Headless::PumpUntilIdle(); });
}

// ---- Headless helpers --------------------------------------------------------------

namespace Headless {

// Answers how many messages were dispatched; a WM_QUIT ends the pump and is posted again rather
// than counted.
int PumpUntilIdle()
{
    int n = 0;
    MSG m;
    while (PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam)); // leave it for the real loop
            break;
        }
        TranslateMessage(m);
        DispatchMessage(m);
        ++n;
    }
    return n;
}

// Moves the clock forward to each earliest timer due within the span, pumping after each move,
// then sets it to the end. Example: clock 100, ms 50, timers due at 120 and 170: end is 150, the
// clock goes to 120 and pumps, 170 lies past the end, so the clock is set to 150 and pumped once
// more.
void PassTime(TManualClock& clock, UInt64 ms)
{
    const UInt64 end = clock.NowMs() + ms;
    PumpUntilIdle();
    for (;;) {
        std::optional<UInt64> next;
        for (const auto& t : State().timers)
            if (!next || t.due < *next)
                next = t.due;
        if (!next || *next > end)
            break;
        // An overdue timer leaves the clock where it is, so time never runs backward.
        if (*next > clock.NowMs())
            clock.Set(*next);
        PumpUntilIdle();
    }
    clock.Set(end);
    PumpUntilIdle();
}

void MouseMove(TPoint p) { InjectMouseMove(p); }
void MouseDown(TPoint p, int button) { InjectMouseButton(button, true, p); }
void MouseUp(TPoint p, int button) { InjectMouseButton(button, false, p); }

void Click(TPoint p, int button)
{
    InjectMouseButton(button, true, p);
    InjectMouseButton(button, false, p);
}

void DoubleClick(TPoint p, int button)
{
    Click(p, button);
    Click(p, button);
}

void Drag(TPoint from, TPoint to, int steps, int button)
{
    // At least one step keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    InjectMouseButton(button, true, from);
    PumpUntilIdle();
    for (int i = 1; i <= steps; ++i) {
        // Integer interpolation; from (0,0) to (10,0) in 3 steps moves to x 3, 6 and 10, so the
        // last move lands exactly on the end point.
        InjectMouseMove({ from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps });
        PumpUntilIdle();
    }
    InjectMouseButton(button, false, to);
}

void Wheel(int delta, TPoint p) { InjectMouseWheel(delta, p); }

// Modifiers go down Shift, Ctrl, Alt and come up in the reverse order, wrapping a single press and
// release of the key.
void Key(WORD vk, bool shift, bool ctrl, bool alt)
{
    if (shift) InjectKey(VK_SHIFT, true);
    if (ctrl) InjectKey(VK_CONTROL, true);
    if (alt) InjectKey(VK_MENU, true);
    InjectKey(vk, true);
    InjectKey(vk, false);
    if (alt) InjectKey(VK_MENU, false);
    if (ctrl) InjectKey(VK_CONTROL, false);
    if (shift) InjectKey(VK_SHIFT, false);
}

void Type(const String& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // A high surrogate followed by another unit is sent as one code point. Example: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size()) {
            InjectChar(0x10000 + ((char32_t(ch) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
            continue;
        }
        const TKeyStroke k = VkKeyScanFor(ch);
        // A character no key produces is injected as a character message instead of keystrokes.
        if (k.vk == 0) {
            InjectChar(ch);
            continue;
        }
        // Caps Lock flips letters; press Shift so the typed case comes out.
        const bool caps = (GetAsyncKeyState(VK_CAPITAL) & 1) != 0;
        const bool letter = k.vk >= 'A' && k.vk <= 'Z';
        Key(k.vk, letter && caps ? !k.shift : k.shift);
    }
}

std::uint32_t ScreenPixel(TPoint p)
{
    std::uint32_t out = 0;
    auto& desk = Desktop()->children;
    // Bottom to top, blending each window over what lies below.
    for (auto it = desk.rbegin(); it != desk.rend(); ++it) {
        TWnd* top = *it;
        if (!(top->style & WS_VISIBLE) || top->pixels.empty())
            continue;
        const TPoint local = p - top->rect.TopLeft();
        if (local.X < 0 || local.Y < 0 || local.X >= top->bufWidth || local.Y >= top->bufHeight)
            continue;
        if (top->region && !top->region->Contains(local))
            continue;
        std::uint32_t src;
        // Pixels are four bytes each, stored row by row with rows bufWidth pixels wide.
        std::memcpy(&src, top->pixels.data() + (std::size_t(local.Y) * top->bufWidth + local.X) * 4, 4);
        unsigned alpha = 255;
        if ((top->exStyle & WS_EX_LAYERED) && (top->layeredFlags & LWA_ALPHA))
            alpha = top->alpha;
        if ((top->exStyle & WS_EX_LAYERED) && (top->layeredFlags & LWA_COLORKEY)) {
            const COLORREF c = RGB(BYTE(src >> 16), BYTE(src >> 8), BYTE(src));
            if (c == top->colorKey)
                continue;
        }
        if (top->perPixelAlpha) {
            // Premultiplied pixels: source plus what shows through.
            const unsigned sa = ((src >> 24) * alpha + 127) / 255;
            auto over = [&](int shift) {
                const unsigned s = (((src >> shift) & 0xFF) * alpha + 127) / 255, d = (out >> shift) & 0xFF;
                return std::uint32_t(std::min(255u, s + (d * (255 - sa) + 127) / 255)) << shift;
            };
            out = 0xFF000000u | over(16) | over(8) | over(0);
            continue;
        }
        // Window pixels count as opaque; the window's alpha blends it.
        auto mix = [&](int shift) {
            const unsigned s = (src >> shift) & 0xFF, d = (out >> shift) & 0xFF;
            // Example: source 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
            return std::uint32_t((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
        };
        out = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
    return out;
}

} // namespace Headless

THeadlessSession::THeadlessSession(TSize screen) : m_backend(screen)
{
    // The backend and clock are set before the hooks are installed.
    SetWindowBackend(&m_backend);
    SetClock(&m_clock);
    InstallMessageLoopHooks();
}

THeadlessSession::~THeadlessSession()
{
    // Handles are copied first, because destroying a window changes the desktop's child list
    // during iteration.
    std::vector<HWND> tops;
    for (TWnd* t : Desktop()->children)
        tops.push_back(t->handle);
    for (HWND h : tops)
        DestroyWindow(h);
    auto& s = State();
    s.timers.clear();
    s.quit = false;
    s.capture = s.focus = s.active = nullptr;
    std::fill(std::begin(s.syncKeys), std::end(s.syncKeys), 0);
    std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
    s.lastClickWnd = nullptr;
    s.lastWasDouble = false;
    s.pointer = {};
    {
        auto& q = PostQueue();
        std::lock_guard g(q.lock);
        q.messages.clear();
        q.input.clear();
    }
    // Hooks come off before the clock and backend, so no wake or pump runs against a backend that
    // is being removed.
    SetMainThreadWakeHook(nullptr);
    SetProcessMessagesHook(nullptr);
    SetClock(nullptr);
    SetWindowBackend(nullptr);
}
