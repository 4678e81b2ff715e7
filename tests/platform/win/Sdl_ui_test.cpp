#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include "platform/rtl/MainThread.h"
#include "platform/win/Headless.h"
#include "platform/win/SdlBackend.h"
#include "tests/platform/win/WinFixture.h"
#include "tests/support/Limits.h"
#include "tests/support/PrivateDisplay.h"

namespace {

TFakeDCFactory* g_factory = nullptr;
constexpr std::uint32_t kFill = 0xFF3366CCu;

LRESULT SolidProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, ps);
        g_factory->Fill(dc, kFill);
        EndPaint(h, ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// A sizeable window that may be 300 x 200 at the least and 700 wide at most.
LRESULT LimitedProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = { 300, 200 };
        info->ptMaxTrackSize = { 700, 0 };
        return 0;
    }
    return SolidProc(h, m, w, l);
}

// An SDL back end on a display of its own, with both window classes and a
// fake drawing factory; skipped where no display can be opened.
class SdlDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sdl = CreateSdlBackend();
        if (!m_sdl)
            GTEST_SKIP() << "no display can be opened";
        SetWindowBackend(m_sdl.get());
        InstallMessageLoopHooks();
        g_factory = &m_factory;
        SetDeviceContextFactory(&m_factory);
        for (auto [name, proc] : { std::pair { u"SolidWindow", &SolidProc }, std::pair { u"LimitedWindow", &LimitedProc } }) {
            WNDCLASSEX wc;
            wc.lpfnWndProc = proc;
            wc.lpszClassName = name;
            RegisterClassEx(wc);
        }
    }
    void TearDown() override
    {
        if (!m_sdl)
            return;
        UnregisterClass(u"SolidWindow");
        UnregisterClass(u"LimitedWindow");
        SetDeviceContextFactory(nullptr);
        SetMainThreadWakeHook(nullptr);
        SetProcessMessagesHook(nullptr);
        SetWindowBackend(nullptr);
        m_sdl.reset();
    }

    testsupport::TPrivateDisplay m_display { 800, 600 };
    TFakeDCFactory m_factory;
    std::unique_ptr<IWindowBackend> m_sdl;
};

} // namespace

TEST_F(SdlDesktop, TheDesktopResizesSizeableWindowsWithinTheirLimitsAndMaximisesOnRequest)
{
    struct Case {
        const char* name;
        const char16_t* windowClass;
        DWORD style;
        TNativeWindowState expected;
    };
    constexpr DWORD Fixed = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    constexpr DWORD Sizeable = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    const Case cases[] = {
        { "fixed frame", u"SolidWindow", Fixed, { false, false, 0, 0, 0, 0 } },
        { "sizing frame", u"SolidWindow", Sizeable, { true, false, 1, 1, 0, 0 } },
        { "sizing frame with limits", u"LimitedWindow", Sizeable, { true, false, 300, 200, 700, 16384 } },
        { "maximised", u"SolidWindow", Sizeable | WS_MAXIMIZE, { true, true, 1, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = CreateWindowEx(0, c.windowClass, u"Frame", c.style, 40, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        Headless::PumpUntilIdle();
        TNativeWindowState state;
        ASSERT_TRUE(ReadNativeWindowState(w, state));
        EXPECT_EQ(state.Resizable, c.expected.Resizable);
        EXPECT_EQ(state.Maximized, c.expected.Maximized);
        if (c.expected.Resizable) {
            EXPECT_EQ(state.MinWidth, c.expected.MinWidth);
            EXPECT_EQ(state.MinHeight, c.expected.MinHeight);
            EXPECT_EQ(state.MaxWidth, c.expected.MaxWidth);
            EXPECT_EQ(state.MaxHeight, c.expected.MaxHeight);
        }
        DestroyWindow(w);
    }

    // The desktop moves and resizes a window in one go; its move arrives
    // first, when the native window already has its new size too.
    HWND w = CreateWindowEx(0, u"SolidWindow", u"Moved", Sizeable, 40, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    Headless::PumpUntilIdle();
    SDL_Window* native = nullptr;
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* candidate = SDL_GetWindowFromID(id); candidate && std::string(SDL_GetWindowTitle(candidate)) == "Moved")
            native = candidate;
    ASSERT_NE(native, nullptr);
    SDL_SetWindowPosition(native, 100, 120);
    SDL_SetWindowSize(native, 500, 350);
    RECT r {};
    const auto deadline = std::chrono::steady_clock::now() + testsupport::EventLimit;
    do {
        Headless::PumpUntilIdle();
        GetWindowRect(w, r);
    } while (r != Bounds(100, 120, 500, 350) && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(r, Bounds(100, 120, 500, 350));
    int nativeWidth = 0, nativeHeight = 0;
    SDL_GetWindowSize(native, &nativeWidth, &nativeHeight);
    EXPECT_EQ(nativeWidth, 500);
    EXPECT_EQ(nativeHeight, 350);
    DestroyWindow(w);
}

TEST_F(SdlDesktop, ShowsAWindowAndPresentsItsPaintedPixels)
{
    HWND w = CreateWindowEx(0, u"SolidWindow", u"Probe", WS_POPUP | WS_VISIBLE, 40, 50, 120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + testsupport::EventLimit;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        Headless::PumpUntilIdle();
        if (ReadDisplayedPixels(w, pixels, width, height) && width == 120 && height == 80)
            seen = pixels[40 * 120 + 60] == kFill;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen) << "the display never showed the painted colour";
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);

    // Closing from the desktop arrives as WM_CLOSE; the default destroys.
    InjectCloseRequest(w);
    Headless::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
}

// Keys the desktop delivers together (a burst read in one poll) take the
// same road as the headless back end's: each goes to the window that has
// the focus when it is taken. The first character moves the focus from a
// to b; the keys behind it follow the focus.
std::vector<std::pair<HWND, UINT>> g_keys;
HWND g_moveTo = nullptr;

LRESULT KeyLogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) {
        g_keys.push_back({ h, m });
        if (m == WM_CHAR && w == 'x' && g_moveTo)
            SetFocus(std::exchange(g_moveTo, nullptr));
        return 0;
    }
    return SolidProc(h, m, w, l);
}

TEST_F(SdlDesktop, KeysReadInOneBurstGoWhereTheFocusIsWhenEachIsTaken)
{
    WNDCLASSEX wc;
    wc.lpfnWndProc = &KeyLogProc;
    wc.lpszClassName = u"KeyWindow";
    RegisterClassEx(wc);
    HWND top = CreateWindowEx(0, u"KeyWindow", u"Keys", WS_OVERLAPPED | WS_VISIBLE, 40, 50, 200, 100, nullptr, nullptr,
        nullptr, nullptr);
    HWND a = CreateWindowEx(0, u"KeyWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, u"KeyWindow", u"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, top, nullptr, nullptr, nullptr);
    Headless::PumpUntilIdle();
    SetFocus(a);
    g_keys.clear();
    g_moveTo = b;
    for (SDL_Scancode Code : { SDL_SCANCODE_X, SDL_SCANCODE_Y })
        for (Uint32 Type : { Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP) }) {
            SDL_Event e {};
            e.type = Type;
            e.key.state = Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = Code;
            SDL_PushEvent(&e);
        }
    Headless::PumpUntilIdle();
    const std::vector<std::pair<HWND, UINT>> expected { { a, WM_KEYDOWN }, { a, WM_CHAR }, { b, WM_KEYUP },
        { b, WM_KEYDOWN }, { b, WM_CHAR }, { b, WM_KEYUP } };
    EXPECT_EQ(g_keys, expected);
    DestroyWindow(top);
    Headless::PumpUntilIdle();
    UnregisterClass(u"KeyWindow");
}

// Whether the display stacks top-level window `upper` above `lower`.
bool StackedAbove(HWND upper, HWND lower)
{
    const auto native = [](HWND h) { return std::stoul(StringToUtf8(DesktopWindowId(h)).substr(4), nullptr, 16); };
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int upperAt = -1, lowerAt = -1;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Bottom first.
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == native(upper))
                upperAt = int(i);
            if (children[i] == native(lower))
                lowerAt = int(i);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

// Whatever changes on the active window (its title, its size, another
// activation), the desktop keeps an open pop-up such as a menu above it, as
// our own window manager does: a menu hidden behind its window would go on
// taking the clicks meant for the window. Nor does the pop-up take the
// keyboard with it when it goes.
TEST_F(SdlDesktop, APopUpStaysAboveTheActiveWindowWhateverChangesOnIt)
{
    HWND other = CreateWindowEx(0, u"SolidWindow", u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    HWND main = CreateWindowEx(0, u"SolidWindow", u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(main, nullptr);
    SetActiveWindow(main);
    HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"SolidWindow", u"",
        WS_POPUP | WS_VISIBLE, 20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    Headless::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), main);
    ASSERT_TRUE(StackedAbove(popup, main));
    struct Change {
        const char* name;
        std::function<void()> apply;
    } const changes[] = {
        { "title", [&] { SetWindowText(main, u"Renamed"); } },
        { "size", [&] { SetWindowPos(main, nullptr, 0, 0, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE); } },
        { "another window active, then this one again", [&] {
             SetActiveWindow(other);
             Headless::PumpUntilIdle();
             SetActiveWindow(main);
         } },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        Headless::PumpUntilIdle();
        EXPECT_TRUE(StackedAbove(popup, main));
        EXPECT_TRUE(StackedAbove(main, other));
    }
    // The pop-up never took the keyboard, so its going leaves the keys
    // with a window rather than with none.
    DestroyWindow(popup);
    Headless::PumpUntilIdle();
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        XCloseDisplay(display);
        EXPECT_NE(focus, Window(None));
    }
    DestroyWindow(main);
    DestroyWindow(other);
}

// A wait without a deadline ends when another thread posts, with or
// without a window on the display.
TEST_F(SdlDesktop, AnEndlessWaitEndsWhenAnotherThreadPosts)
{
    for (bool withWindow : { false, true }) {
        SCOPED_TRACE(withWindow ? "a window shown" : "no window");
        HWND w = withWindow ? CreateWindowEx(0, u"SolidWindow", u"Shown", WS_POPUP | WS_VISIBLE, 40, 50, 120, 80, nullptr,
                                  nullptr, nullptr, nullptr)
                            : nullptr;
        Headless::PumpUntilIdle();
        std::thread poster([] { PostMessage(nullptr, WM_APP + 8, 0, 0); });
        MSG m;
        ASSERT_EQ(GetMessage(m, nullptr, WM_APP + 8, WM_APP + 8), 1);
        EXPECT_EQ(m.message, UINT(WM_APP + 8));
        poster.join();
        if (w)
            DestroyWindow(w);
    }
}

// Xlib's own handler would end the process on any protocol error. Errors
// on windows that are gone are expected and pass quietly; others are
// reported, and the program goes on either way.
TEST_F(SdlDesktop, AnXErrorIsReportedAndTheProgramGoesOn)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    testing::internal::CaptureStderr();
    XMapWindow(display, gone);     // BadWindow
    XFreePixmap(display, gone);    // BadPixmap
    XSync(display, False);
    const std::string reported = testing::internal::GetCapturedStderr();
    XCloseDisplay(display);
    EXPECT_EQ(reported.find("BadWindow"), std::string::npos) << reported;
    EXPECT_NE(reported.find("BadPixmap"), std::string::npos) << reported;
}
