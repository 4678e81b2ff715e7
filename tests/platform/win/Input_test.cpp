/*
 * Checks how the windowing layer routes input: the order of focus and activation messages, when
 * two clicks become a double click, mouse capture, hover and leave tracking, wheel routing, key
 * translation and key-state bookkeeping, swapped buttons, disabled windows, cursor choice and
 * sizing from a border. Each test builds windows with the fixture's Make, lists in Watch the
 * messages to record, clears Log, drives input through Headless or InjectKey, then runs Pump so
 * queued messages are dispatched before Log is compared. Handlers lets a test intercept one
 * window's messages; returning std::nullopt passes a message on to the default handling.
 */
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "tests/platform/win/WinFixture.h"

namespace {
// Top-level forms add WS_VISIBLE where they must be shown; the child style includes WS_VISIBLE, so
// children can take the focus and the mouse at once.
constexpr DWORD kInputTop = WS_OVERLAPPED;
constexpr DWORD kInputChild = WS_CHILD | WS_VISIBLE;

// Packs a point the way mouse messages carry it in lParam. Going through std::int16_t first keeps
// a negative coordinate as its two's-complement low word: x = -1 becomes 0xFFFF, which
// GET_X_LPARAM reads back as -1.
LPARAM XY(int x, int y)
{
    return MAKELPARAM(WORD(std::int16_t(x)), WORD(std::int16_t(y)));
}
}

TEST_F(WinTest, FocusMovesWithKillBeforeSetEachNamingTheOther)
{
    Watch = { WM_SETFOCUS, WM_KILLFOCUS };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 300, 200));
    HWND a = Make("a", kInputChild, Bounds(10, 10, 50, 20), form);
    HWND b = Make("b", kInputChild, Bounds(10, 40, 50, 20), form);
    // Dropping the creation messages leaves only the focus changes made below.
    Log.clear();
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    const auto F = [](HWND h) { return reinterpret_cast<WPARAM>(h); };
    // The form held the focus after creation, so the first SetFocus takes it from the form. Each
    // WM_KILLFOCUS names the window gaining the focus, each WM_SETFOCUS names the window losing
    // it, and the kill comes before the set.
    const std::vector<TLogged> expected {
        { "form", WM_KILLFOCUS, F(a), 0 }, { "a", WM_SETFOCUS, F(form), 0 },
        { "a", WM_KILLFOCUS, F(b), 0 }, { "b", WM_SETFOCUS, F(a), 0 },
    };
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(GetFocus(), b);
    // Hiding or destroying the focused window takes the focus away.
    Log.clear();
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), nullptr);
    // No window gains the focus, so the kill names no window.
    EXPECT_EQ(Log, (std::vector<TLogged> { { "b", WM_KILLFOCUS, 0, 0 } }));
}

TEST_F(WinTest, PopupLosesActivationBeforeThePressElsewhereIsSeen)
{
    Watch = { WM_ACTIVATE, WM_NCACTIVATE, WM_LBUTTONDOWN, WM_MOUSEACTIVATE };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND edit = Make("edit", kInputChild, Bounds(10, 10, 100, 20), form);
    HWND popup = Make("popup", WS_POPUP, Bounds(10, 30, 150, 100), form, WS_EX_TOPMOST);
    ShowWindow(popup, SW_SHOW);
    // Showing an activatable popup makes it the active window; the click below takes that away
    // from it.
    EXPECT_EQ(GetActiveWindow(), popup);
    bool popupClosed = false;
    Handlers[popup] = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) {
            ShowWindow(h, SW_HIDE); // a drop-down closes when it loses activation
            popupClosed = true;
        }
        return std::nullopt;
    };
    Log.clear();
    Headless::Click({ 300, 250 }); // on the form, outside the popup
    // popupClosed is already true before Pump, so the activation change runs inside the click
    // itself and the popup has been hidden before any handler sees the press.
    EXPECT_TRUE(popupClosed);
    Pump();
    const auto H = [](HWND h) { return reinterpret_cast<LPARAM>(h); };
    // WM_MOUSEACTIVATE carries the hit-test code and the mouse message in lParam. The popup's
    // WM_NCACTIVATE/WM_ACTIVATE pair and then the form's come before the press, and WA_CLICKACTIVE
    // marks activation by the mouse. The form is at the origin, so the press's client point equals
    // the screen point (300, 250).
    const std::vector<TLogged> expected {
        { "form", WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(form), MAKELPARAM(WORD(HTCLIENT), WORD(WM_LBUTTONDOWN)) },
        { "popup", WM_NCACTIVATE, FALSE, H(form) },
        { "popup", WM_ACTIVATE, WA_INACTIVE, H(form) },
        { "form", WM_NCACTIVATE, TRUE, H(popup) },
        { "form", WM_ACTIVATE, WA_CLICKACTIVE, H(popup) },
        { "form", WM_LBUTTONDOWN, MK_LBUTTON, XY(300, 250) },
    };
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(GetActiveWindow(), form);
    EXPECT_FALSE(IsWindowVisible(popup));
    (void)edit;
}

TEST_F(WinTest, NoActivateWindowsTakeClicksWithoutActivation)
{
    Watch = { WM_ACTIVATE, WM_LBUTTONDOWN };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND hint = Make("hint", WS_POPUP, Bounds(50, 50, 100, 30), form, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
    // SW_SHOWNA shows the hint without activating it, so the form stays active.
    ShowWindow(hint, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), form);
    Log.clear();
    Headless::Click({ 60, 60 });
    Pump();
    EXPECT_EQ(GetActiveWindow(), form);
    // The hint at (50, 50) gets the press at client (10, 10), yet no WM_ACTIVATE appears and the
    // form keeps the activation.
    EXPECT_EQ(Log, (std::vector<TLogged> { { "hint", WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10) } }));
}

TEST_F(WinTest, DoubleClicksNeedTheClassStyleTimeAndDistance)
{
    struct TCase {
        const char* name;
        bool dblClass;
        UInt64 gapMs;
        int dx;
        std::vector<UINT> expected;
    };
    // The second press becomes WM_LBUTTONDBLCLK only if the class asks for double clicks, the gap
    // is at most 500 ms and the move is at most 2 pixels: 500 and 2 pass, 501 and 3 fail. The
    // double click takes the place of the second WM_LBUTTONDOWN; the WM_LBUTTONUP after it stays.
    const TCase cases[] = {
        { "double", true, 100, 0, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP } },
        { "no class style", false, 100, 0, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP } },
        { "too slow", true, 501, 0, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP } },
        { "just in time", true, 500, 0, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP } },
        { "too far", true, 100, 3, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP } },
        { "within distance", true, 100, 2, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch = { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK };
        // TestDblClk serves as the class with double clicks and TestWindow as the plain one.
        HWND w = Make(c.name, kInputTop | WS_VISIBLE, Bounds(0, 0, 200, 200), nullptr, 0, c.dblClass ? u"TestDblClk" : u"TestWindow");
        Log.clear();
        Headless::Click({ 50, 50 });
        // Time passes only on the session's clock, so each gap is exact to the millisecond.
        Session->Clock().PassTime(c.gapMs);
        Headless::Click({ 50 + c.dx, 50 });
        Pump();
        std::vector<UINT> got;
        for (auto& m : Log)
            got.push_back(m.message);
        EXPECT_EQ(got, c.expected);
        DestroyWindow(w);
        // A long gap keeps the next case's first click from pairing with this case's last click.
        Session->Clock().PassTime(10000);
    }
}

TEST_F(WinTest, ThirdClickIsAPlainPressAgain)
{
    Watch = { WM_LBUTTONDOWN, WM_LBUTTONDBLCLK };
    Make("w", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100), nullptr, 0, u"TestDblClk");
    Log.clear();
    // Three clicks at one spot with no time passing: the second pairs with the first, and the
    // third starts a new pair instead of becoming a triple.
    for (int i = 0; i < 3; ++i)
        Headless::Click({ 20, 20 });
    Pump();
    std::vector<UINT> got;
    for (auto& m : Log)
        got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN }));
}

TEST_F(WinTest, CaptureKeepsTheMouseAcrossWindows)
{
    Watch = { WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(100, 100, 400, 300));
    HWND a = Make("a", kInputChild, Bounds(0, 0, 100, 100), form);
    HWND b = Make("b", kInputChild, Bounds(200, 0, 100, 100), form);
    // a holds the capture while the mouse moves over b.
    SetCapture(a);
    Log.clear();
    Headless::MouseMove({ 350, 150 }); // over b
    Headless::MouseUp({ 350, 150 });
    Pump();
    // The form is at (100, 100) and a at its client origin, so screen (350, 150) becomes a's
    // client point (250, 50) even though b lies under the mouse.
    const std::vector<TLogged> expected {
        { "a", WM_MOUSEMOVE, 0, XY(250, 50) },
        { "a", WM_LBUTTONUP, 0, XY(250, 50) },
    };
    EXPECT_EQ(Log, expected);
    Log.clear();
    // Taking the capture for b returns a, the previous owner.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    // a's WM_CAPTURECHANGED names b as the new owner; releasing then sends b one with lParam 0.
    const std::vector<TLogged> changes {
        { "a", WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(b) },
        { "b", WM_CAPTURECHANGED, 0, 0 },
    };
    EXPECT_EQ(Log, changes);
    Log.clear();
    Headless::MouseMove({ 120, 120 });
    Pump();
    // With the capture gone the move goes to the window under the mouse again; (120, 120) lies
    // inside a at client (20, 20).
    EXPECT_EQ(Log, (std::vector<TLogged> { { "a", WM_MOUSEMOVE, 0, XY(20, 20) } }));
}

TEST_F(WinTest, MouseLeaveAndHoverAreReportedOnce)
{
    Watch = { WM_MOUSELEAVE, WM_MOUSEHOVER };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND a = Make("a", kInputChild, Bounds(0, 0, 100, 100), form);
    // The mouse must already be over a when tracking starts.
    Headless::MouseMove({ 50, 50 });
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = a;
    tme.dwHoverTime = 100;
    ASSERT_TRUE(TrackMouseEvent(tme));
    // 150 ms is longer than the 100 ms hover time, so one WM_MOUSEHOVER with the client point
    // comes first; the two moves off a then bring a single WM_MOUSELEAVE, the second move adding
    // nothing.
    Session->PassTime(150);
    Headless::MouseMove({ 200, 50 });
    Headless::MouseMove({ 210, 50 });
    Pump();
    const std::vector<TLogged> expected { { "a", WM_MOUSEHOVER, 0, XY(50, 50) }, { "a", WM_MOUSELEAVE, 0, 0 } };
    EXPECT_EQ(Log, expected);
}

TEST_F(WinTest, WheelGoesToTheFocusWindowWithScreenPointAndSignedDelta)
{
    Watch = { WM_MOUSEWHEEL };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND a = Make("a", kInputChild, Bounds(0, 0, 100, 100), form);
    SetFocus(a);
    Log.clear();
    InjectKey(VK_CONTROL, true);
    // Control is held around the wheel so the key state in wParam carries MK_CONTROL.
    Headless::Wheel(-240, { 300, 200 });
    InjectKey(VK_CONTROL, false);
    Pump();
    // The focus window sees it first; unhandled, it goes up to the parent.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].window, "a");
    EXPECT_EQ(Log[1].window, "form");
    // -240 is two notches down; the delta stays signed in the high word of wParam.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Log[0].wParam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(Log[0].wParam), MK_CONTROL);
    // lParam keeps the screen point (300, 200), unlike button messages, which carry client points.
    EXPECT_EQ(Log[0].lParam, XY(300, 200));
}

TEST_F(WinTest, KeysTranslateToCharactersWithThePlatformKeyData)
{
    struct TCase {
        const char* name;
        std::function<void()> input;
        std::vector<TLogged> expected;
    };
    // lParam follows the key-data layout: repeat count in the low word, scan code in bits 16-23,
    // extended flag in bit 24, context bit 29 for Alt, previous-state bit 30 and transition bit
    // 31. So key-up has 0xC0 in the top byte, the auto-repeat press 0x40, Alt combinations 0x20
    // and the arrow 0x01. Each WM_CHAR copies the data of the key that made it; text with no key
    // gets lParam 1.
    const TCase cases[] = {
        { "letter", [] { Headless::Key('A'); },
            { { "e", WM_KEYDOWN, 'A', 0x001E0001 }, { "e", WM_CHAR, 'a', 0x001E0001 }, { "e", WM_KEYUP, 'A', LPARAM(0xC01E0001u) } } },
        { "shifted digit", [] { InjectKey(VK_SHIFT, true); InjectKey('1', true); },
            { { "e", WM_KEYDOWN, VK_SHIFT, 0x002A0001 }, { "e", WM_KEYDOWN, '1', 0x00020001 }, { "e", WM_CHAR, '!', 0x00020001 } } },
        { "control letter", [] { InjectKey(VK_CONTROL, true); InjectKey('C', true); },
            { { "e", WM_KEYDOWN, VK_CONTROL, 0x001D0001 }, { "e", WM_KEYDOWN, 'C', 0x002E0001 }, { "e", WM_CHAR, 3, 0x002E0001 } } },
        { "alt letter", [] { InjectKey(VK_MENU, true); InjectKey('X', true); },
            { { "e", WM_SYSKEYDOWN, VK_MENU, 0x20380001 }, { "e", WM_SYSKEYDOWN, 'X', 0x202D0001 }, { "e", WM_SYSCHAR, 'x', 0x202D0001 } } },
        { "keypad decimal", [] { InjectKey(VK_DECIMAL, true); },
            { { "e", WM_KEYDOWN, VK_DECIMAL, 0x00530001 }, { "e", WM_CHAR, '.', 0x00530001 } } },
        { "main full stop", [] { InjectKey(VK_OEM_PERIOD, true); },
            { { "e", WM_KEYDOWN, VK_OEM_PERIOD, 0x00340001 }, { "e", WM_CHAR, '.', 0x00340001 } } },
        { "arrow is extended", [] { InjectKey(VK_RIGHT, true); },
            { { "e", WM_KEYDOWN, VK_RIGHT, 0x014D0001 } } },
        { "auto repeat", [] { InjectKey('Q', true); InjectKey('Q', true, true); },
            { { "e", WM_KEYDOWN, 'Q', 0x00100001 }, { "e", WM_CHAR, 'q', 0x00100001 }, { "e", WM_KEYDOWN, 'Q', 0x40100001 }, { "e", WM_CHAR, 'q', 0x40100001 } } },
        { "text outside the map", [] { Headless::Type(u"é€"); },
            { { "e", WM_CHAR, 0xE9, 1 }, { "e", WM_CHAR, 0x20AC, 1 } } },
        { "caps lock", [] { Headless::Key(VK_CAPITAL); Headless::Type(u"aB"); },
            { { "e", WM_CHAR, 'a', 0x001E0001 }, { "e", WM_CHAR, 'B', 0x00300001 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caps-lock case watches only characters, since the caps-lock press itself brings key
        // messages.
        Watch = c.name == std::string("caps lock") ? std::vector<UINT> { WM_CHAR } : std::vector<UINT> { WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR };
        HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
        HWND e = Make("e", kInputChild, Bounds(0, 0, 50, 20), form);
        SetFocus(e);
        Log.clear();
        c.input();
        Pump();
        EXPECT_EQ(Log, c.expected);
        // Leave no key down for the next case.
        for (WORD vk : { VK_SHIFT, VK_CONTROL, VK_MENU, WORD('1'), WORD('C'), WORD('X'), VK_DECIMAL, VK_OEM_PERIOD, VK_RIGHT, WORD('Q') })
            if (GetAsyncKeyState(vk) & 0x8000)
                InjectKey(vk, false);
        if (GetAsyncKeyState(VK_CAPITAL) & 1)
            Headless::Key(VK_CAPITAL);
        Pump();
        // Destroying the form each pass gives every case a fresh e holding the focus.
        DestroyWindow(form);
    }
}

// Keys that wait together (typed while the program is busy, a scanner, a
// remote session) are read as keys typed one by one: each goes to the
// window that has the focus when it is taken, and what a handler posts in
// answer to one key runs before the next. The first character moves the
// focus (or closes the window that had it, or posts a message); the keys
// behind it follow.
TEST_F(WinTest, KeysWaitingTogetherGoWhereTheFocusIsWhenEachIsTaken)
{
    struct TCase {
        const char* name;
        std::function<void(HWND a, HWND b)> onFirst;
        std::vector<TLogged> expected;
    };
    const auto K = [](char c) { return WPARAM(c); };
    // Key data for the X and Y presses, and their key-up forms with the previous-state and
    // transition bits set.
    const LPARAM x = 0x002D0001, y = 0x00150001, xUp = LPARAM(0xC02D0001u), yUp = LPARAM(0xC0150001u);
    // In every case the first WM_CHAR reaches a; the change made by onFirst then decides where X's
    // key-up and all of Y's messages go.
    const TCase cases[] = {
        { "the focus moves", [](HWND, HWND b) { SetFocus(b); },
            { { "a", WM_KEYDOWN, K('X'), x }, { "a", WM_CHAR, K('x'), x }, { "b", WM_KEYUP, K('X'), xUp },
                { "b", WM_KEYDOWN, K('Y'), y }, { "b", WM_CHAR, K('y'), y }, { "b", WM_KEYUP, K('Y'), yUp } } },
        { "a message is posted", [](HWND a, HWND) { PostMessage(a, WM_USER, 7, 0); },
            { { "a", WM_KEYDOWN, K('X'), x }, { "a", WM_CHAR, K('x'), x }, { "a", WM_USER, 7, 0 },
                { "a", WM_KEYUP, K('X'), xUp }, { "a", WM_KEYDOWN, K('Y'), y }, { "a", WM_CHAR, K('y'), y },
                { "a", WM_KEYUP, K('Y'), yUp } } },
        // With no focus left the active window gets the keys, as system keys.
        { "the focused window goes", [](HWND a, HWND) { DestroyWindow(a); },
            { { "a", WM_KEYDOWN, K('X'), x }, { "a", WM_CHAR, K('x'), x }, { "form", WM_SYSKEYUP, K('X'), xUp },
                { "form", WM_SYSKEYDOWN, K('Y'), y }, { "form", WM_CHAR, K('y'), y },
                { "form", WM_SYSKEYUP, K('Y'), yUp } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch = { WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_USER };
        HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
        HWND a = Make("a", kInputChild, Bounds(0, 0, 50, 20), form);
        HWND b = Make("b", kInputChild, Bounds(0, 30, 50, 20), form);
        SetFocus(a);
        bool first = true;
        // Only the first character runs onFirst; returning 0 marks it handled.
        Handlers[a] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_CHAR && first) {
                first = false;
                c.onFirst(a, b);
                return 0;
            }
            return std::nullopt;
        };
        Log.clear();
        Headless::Type(u"xy");
        Pump();
        EXPECT_EQ(Log, c.expected);
        // In each case the key-ups reached some window, so neither key is left down.
        EXPECT_FALSE(GetKeyState('X') & 0x8000);
        EXPECT_FALSE(GetKeyState('Y') & 0x8000);
        // Handlers is cleared before the pass ends because the lambda holds references to this
        // pass's first and c.
        Handlers.clear();
        DestroyWindow(form);
        Pump();
    }
}

// A key waiting for the focus is seen by a look at the focus window's keys,
// and a key nobody can read any more goes, the keys' state following it.
TEST_F(WinTest, AWaitingKeyBelongsToTheFocusWhenItIsLookedAt)
{
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
    HWND a = Make("a", kInputChild, Bounds(0, 0, 50, 20), form);
    HWND b = Make("b", kInputChild, Bounds(0, 30, 50, 20), form);
    SetFocus(a);
    // Q waits in the queue while a has the focus; nothing takes it yet.
    InjectKey('Q', true);
    SetFocus(b);
    MSG m;
    // The waiting key already belongs to b, the focus at the time of the look, and no longer to a.
    EXPECT_FALSE(PeekMessage(m, a, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(m, b, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(m.hwnd, b);
    DestroyWindow(form);
    ASSERT_EQ(GetFocus(), nullptr);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    // With no focus and no active window the key has nowhere to go and is dropped, so Pump
    // dispatches nothing; Q still reads as down until its key-up is injected.
    EXPECT_EQ(Pump(), 0);
    EXPECT_TRUE(GetKeyState('Q') & 0x8000);
    InjectKey('Q', false);
    EXPECT_FALSE(GetKeyState('Q') & 0x8000);
}

TEST_F(WinTest, KeyStateFollowsTakenMessagesAsyncStateFollowsInput)
{
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
    SetFocus(form);
    SHORT shiftSeenAtKey = 0;
    Handlers[form] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && w == 'A')
            shiftSeenAtKey = GetKeyState(VK_SHIFT);
        return std::nullopt;
    };
    InjectKey(VK_SHIFT, true);
    InjectKey('A', true);
    InjectKey('A', false);
    InjectKey(VK_SHIFT, false);
    // The asynchronous state already shows shift up, and GetKeyState shows it up as well because
    // no message has been taken yet.
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    Pump();
    EXPECT_TRUE(shiftSeenAtKey & 0x8000); // as it was when the key was typed
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    // After all four messages are taken, the generic and the left shift both read as up.
    EXPECT_FALSE(GetKeyState(VK_LSHIFT) & 0x8000);
}

TEST_F(WinTest, SwappedButtonsAreLogicalInMessagesPhysicalInAsyncState)
{
    Watch = { WM_LBUTTONDOWN, WM_RBUTTONDOWN };
    Make("w", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
    SwapMouseButton(true);
    Log.clear();
    // Button index 0 is the physical left button; swapped, it produces right-button messages.
    Headless::MouseDown({ 10, 10 }, 0); // the physical left button
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    Pump();
    // GetKeyState follows the delivered WM_RBUTTONDOWN, while GetAsyncKeyState reported the
    // physical left button.
    EXPECT_TRUE(GetKeyState(VK_RBUTTON) & 0x8000);
    Headless::MouseUp({ 10, 10 }, 0);
    Pump();
    // Restores the normal mapping for later tests.
    SwapMouseButton(false);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].message, WM_RBUTTONDOWN);
}

TEST_F(WinTest, PressOnADisabledWindowBeepsAndDeliversNothing)
{
    Watch = { WM_LBUTTONDOWN, WM_LBUTTONUP };
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 100, 100));
    EnableWindow(form, false);
    Log.clear();
    Headless::Click({ 10, 10 });
    Pump();
    EXPECT_TRUE(Log.empty());
    // The refused press brings one MB_OK beep, and neither the press nor the release reaches the
    // form.
    EXPECT_EQ(Session->Backend().GetBeeps(), (std::vector<UINT> { MB_OK }));
}

TEST_F(WinTest, CursorComesFromTheSetCursorMessage)
{
    HWND form = Make("form", kInputTop | WS_VISIBLE, Bounds(0, 0, 200, 100));
    HWND kid = Make("kid", kInputChild, Bounds(0, 0, 50, 50), form);
    HCURSOR mine = CreateCursorFromPixels(2, 2, 0, 0, std::vector<std::uint32_t>(4, 0xFF000000u).data());
    // Registers mine under id 8010 so LoadCursor with that id returns it.
    SetCursorResource(nullptr, 8010, mine);
    EXPECT_EQ(LoadCursor(nullptr, 8010), mine);
    Handlers[kid] = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // WM_SETCURSOR carries the hit-test code in the low word of lParam; only client-area hits
        // choose the custom cursor, and returning TRUE stops the default handling.
        if (m == WM_SETCURSOR && LOWORD(WPARAM(l)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, 8010));
            return TRUE;
        }
        return std::nullopt;
    };
    // The form has no handler, so its default WM_SETCURSOR falls back to this class cursor.
    SetClassLongPtr(form, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_IBEAM)));
    Headless::MouseMove({ 10, 10 });
    // (10, 10) lies inside kid, whose handler set the cursor.
    EXPECT_EQ(GetCursor(), mine);
    Headless::MouseMove({ 150, 10 });
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_IBEAM);
    // The class cursor belongs to the form's class rather than the form, so it is reset for later
    // windows of that class.
    SetClassLongPtr(form, GCLP_HCURSOR, 0);
}

TEST_F(WinTest, PressOnASizingBorderResizesUntilRelease)
{
    Watch = { WM_ENTERSIZEMOVE, WM_SIZING, WM_EXITSIZEMOVE };
    HWND drop = Make("drop", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 150));
    // The bottom-right 10 x 10 corner acts as a size grip.
    Handlers[drop] = [](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NCHITTEST)
            return std::nullopt;
        POINT p { GET_X_LPARAM(l), GET_Y_LPARAM(l) };
        ScreenToClient(h, p);
        // In client coordinates the press at screen (295, 245) becomes (195, 145) in a window at
        // (100, 100), which falls inside the grip.
        return p.X > 190 && p.Y > 140 ? HTBOTTOMRIGHT : HTCLIENT;
    };
    // Pressing on HTBOTTOMRIGHT starts the sizing loop.
    Headless::MouseDown({ 295, 245 });
    Pump();
    Headless::MouseMove({ 315, 265 });
    // Moves of (+20, +20) and then (+40, +30) from the press give 240 x 180, with one WM_SIZING
    // for each move.
    Headless::MouseMove({ 335, 275 });
    Headless::MouseUp({ 335, 275 });
    Pump();
    RECT r;
    GetWindowRect(drop, r);
    EXPECT_EQ(r, Bounds(100, 100, 240, 180));
    std::vector<UINT> got;
    for (auto& m : Log)
        got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT> { WM_ENTERSIZEMOVE, WM_SIZING, WM_SIZING, WM_EXITSIZEMOVE }));
    EXPECT_EQ(Log[1].wParam, WMSZ_BOTTOMRIGHT);
    // Release ends the loop and leaves no capture behind.
    EXPECT_EQ(GetCapture(), nullptr);
    // Afterwards the mouse reaches the window normally again.
    Watch = { WM_MOUSEMOVE };
    Log.clear();
    Headless::MouseMove({ 150, 150 });
    Pump();
    EXPECT_EQ(Log.size(), 1u);
}
