/*
 * Emulates the Win32 keyboard, mouse, focus, activation, capture and cursor calls on one shared
 * record returned by State(). Injected input first updates the asynchronous key table and the
 * pointer, then queues messages through QueueInput; the synchronous key table moves only when
 * KeyMessageTaken sees a key or button message taken from the queue, or at once when no window
 * would read the key. Key and character messages are queued without a window, and RouteToFocus
 * picks the focus or active window when they are taken, while TranslateMessage turns a taken
 * key-down into a character posted at the front of the queue. Activate, SetFocus and SetCapture
 * send their notifications and look windows up again after each send, because handlers may move
 * focus or destroy windows. Cursor handles point at TCursorImage records kept alive in static
 * containers.
 */
#include "platform/win/Input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/Clock.h"
#include "platform/win/Caret.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/WindowManager.h"

using namespace winimpl;

// ---- Keyboard map ---------------------------------------------------------------

namespace {

// One punctuation key of a US layout: its virtual key, the character typed without and with Shift,
// and its scan code; ScanCodeOf, ToUnicode and VkKeyScanFor each search kOemKeys linearly, by vk
// or by character.
struct TOemKey {
    WORD vk;
    char16_t plain;
    char16_t shifted;
    BYTE scan;
};

constexpr TOemKey kOemKeys[] = {
    { VK_OEM_1, u';', u':', 0x27 }, { VK_OEM_PLUS, u'=', u'+', 0x0D }, { VK_OEM_COMMA, u',', u'<', 0x33 },
    { VK_OEM_MINUS, u'-', u'_', 0x0C }, { VK_OEM_PERIOD, u'.', u'>', 0x34 }, { VK_OEM_2, u'/', u'?', 0x35 },
    { VK_OEM_3, u'`', u'~', 0x29 }, { VK_OEM_4, u'[', u'{', 0x1A }, { VK_OEM_5, u'\\', u'|', 0x2B },
    { VK_OEM_6, u']', u'}', 0x1B }, { VK_OEM_7, u'\'', u'"', 0x28 },
};

// Indexed by digit, so Shift+1 gives kShiftedDigits[1], '!', and Shift+0 gives index 0, ')';
// ToUnicode and VkKeyScanFor use it in opposite directions, and indices stay within 0..9.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
// Scan codes of the letter keys A..Z (set 1).
constexpr BYTE kLetterScan[26] = { 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C };

// Bit 0x80 of a key table entry means the key is down; bit 1 is the toggle.
bool Down(const BYTE* state, int vk)
{
    return (state[vk] & 0x80) != 0;
}

} // namespace

// Tries the ranges first, then the OEM table, the keypad and the switch; keys found nowhere give
// code 0. Example: '5' gives 0x02 + 4 = 0x06, and '0' gets 0x0B, the code right after '9' at 0x02
// + 8.
TScanCode ScanCodeOf(WORD vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return { kLetterScan[vk - 'A'], false };
    if (vk >= '1' && vk <= '9')
        return { BYTE(0x02 + vk - '1'), false };
    if (vk == '0')
        return { 0x0B, false };
    // VK_F1 + 9 is F10; F11 and F12 do not continue this numbering and are handled in the switch.
    if (vk >= VK_F1 && vk <= VK_F1 + 9)
        return { BYTE(0x3B + vk - VK_F1), false };
    for (const auto& k : kOemKeys)
        if (k.vk == vk)
            return { k.scan, false };
    // The keypad keys keep their plain scan codes; the separate cursor
    // block shares them and is told apart by the extended-key bit.
    static constexpr BYTE kPad[10] = { 0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49 };
    // kPad is indexed by digit, so VK_NUMPAD7 gives kPad[7], the same code that VK_HOME below
    // returns with the extended flag set.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return { kPad[vk - VK_NUMPAD0], false };
    switch (vk) {
    case VK_ESCAPE: return { 0x01, false };
    case VK_BACK: return { 0x0E, false };
    case VK_TAB: return { 0x0F, false };
    case VK_RETURN: return { 0x1C, false };
    // The generic and left modifiers share one code; right Ctrl and right Alt differ from the left
    // ones only by the extended flag, while right Shift has a code of its own.
    case VK_CONTROL: case VK_LCONTROL: return { 0x1D, false };
    case VK_RCONTROL: return { 0x1D, true };
    case VK_SHIFT: case VK_LSHIFT: return { 0x2A, false };
    case VK_RSHIFT: return { 0x36, false };
    case VK_MENU: case VK_LMENU: return { 0x38, false };
    case VK_RMENU: return { 0x38, true };
    case VK_SPACE: return { 0x39, false };
    case VK_CAPITAL: return { 0x3A, false };
    case VK_F11: return { 0x57, false };
    case VK_F12: return { 0x58, false };
    case VK_NUMLOCK: return { 0x45, true };
    case VK_SCROLL: return { 0x46, false };
    case VK_MULTIPLY: return { 0x37, false };
    case VK_SUBTRACT: return { 0x4A, false };
    case VK_ADD: return { 0x4E, false };
    case VK_DECIMAL: return { 0x53, false };
    case VK_DIVIDE: return { 0x35, true };
    case VK_HOME: return { 0x47, true };
    case VK_UP: return { 0x48, true };
    case VK_PRIOR: return { 0x49, true };
    case VK_LEFT: return { 0x4B, true };
    case VK_CLEAR: return { 0x4C, false };
    case VK_RIGHT: return { 0x4D, true };
    case VK_END: return { 0x4F, true };
    case VK_DOWN: return { 0x50, true };
    case VK_NEXT: return { 0x51, true };
    case VK_INSERT: return { 0x52, true };
    case VK_DELETE: return { 0x53, true };
    case VK_LWIN: return { 0x5B, true };
    case VK_RWIN: return { 0x5C, true };
    case VK_APPS: return { 0x5D, true };
    case VK_OEM_102: return { 0x56, false };
    // A code of 0 tells callers such as MapVirtualKey that the key has no scan code.
    default: return { 0, false };
    }
}

// Emulates a fixed US layout: writes at most one character to buffer[0] and returns 1, otherwise
// 0. The scan code and flag parameters are ignored; only Shift, Ctrl, Alt and the Caps Lock toggle
// bit in state matter.
int ToUnicode(UINT vk, UINT, const BYTE state[256], char16_t* buffer, int bufferSize, UINT)
{
    if (!buffer || bufferSize < 1)
        return 0;
    const bool shift = Down(state, VK_SHIFT);
    const bool ctrl = Down(state, VK_CONTROL);
    const bool alt = Down(state, VK_MENU);
    const bool caps = (state[VK_CAPITAL] & 1) != 0;
    char16_t ch = 0;
    if (ctrl && alt)
        return 0; // the US layout has no third level
    // Ctrl maps A..Z to 1..26; otherwise Shift and Caps Lock cancel each other, e.g. 'Q' with both
    // on gives 'Q' + 32, 'q', and with just one of them gives 'Q'.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            ch = char16_t(vk - 'A' + 1);
        else
            ch = char16_t((shift != caps) ? vk : vk + 32);
    } else if (vk >= '0' && vk <= '9') {
        // Ctrl with a digit gives no character; Shift looks the digit up in kShiftedDigits, e.g.
        // vk '2' gives '@'.
        if (ctrl)
            return 0;
        ch = shift ? kShiftedDigits[vk - '0'] : char16_t(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // Keypad digits ignore Shift and the Num Lock state.
        ch = char16_t(u'0' + (vk - VK_NUMPAD0));
    } else {
        switch (vk) {
        case VK_SPACE: ch = u' '; break;
        // Ctrl+Enter gives a line feed and Ctrl+Backspace gives 0x7F in place of carriage return
        // and backspace.
        case VK_RETURN: ch = ctrl ? u'\n' : u'\r'; break;
        case VK_TAB: if (ctrl) return 0; ch = u'\t'; break;
        case VK_BACK: ch = ctrl ? char16_t(0x7F) : char16_t(0x08); break;
        case VK_ESCAPE: ch = char16_t(0x1B); break;
        case VK_MULTIPLY: ch = u'*'; break;
        case VK_ADD: ch = u'+'; break;
        case VK_SUBTRACT: ch = u'-'; break;
        case VK_DECIMAL: ch = u'.'; break;
        case VK_DIVIDE: ch = u'/'; break;
        default:
            for (const auto& k : kOemKeys)
                if (k.vk == vk) {
                    // With Ctrl only the two bracket keys and backslash give control characters,
                    // 0x1B to 0x1D; every other OEM key gives none.
                    if (ctrl) {
                        if (vk == VK_OEM_4) ch = char16_t(0x1B);
                        else if (vk == VK_OEM_5) ch = char16_t(0x1C);
                        else if (vk == VK_OEM_6) ch = char16_t(0x1D);
                        else return 0;
                    } else
                        ch = shift ? k.shifted : k.plain;
                }
        }
    }
    // Keys with no mapping leave ch at 0 and report no character.
    if (!ch)
        return 0;
    buffer[0] = ch;
    return 1;
}

// Works as the reverse of ToUnicode for characters typed without Ctrl: returns the virtual key and
// whether Shift is needed. A lowercase letter maps to the uppercase vk without Shift, e.g. 'a' to
// 'A'; a character with no key gives an empty TKeyStroke.
TKeyStroke VkKeyScanFor(char16_t ch)
{
    if (ch >= u'a' && ch <= u'z')
        return { WORD(ch - 32), false };
    if (ch >= u'A' && ch <= u'Z')
        return { WORD(ch), true };
    if (ch >= u'0' && ch <= u'9')
        return { WORD(ch), false };
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == ch)
            return { WORD(u'0' + d), true };
    for (const auto& k : kOemKeys) {
        if (k.plain == ch)
            return { k.vk, false };
        if (k.shifted == ch)
            return { k.vk, true };
    }
    // Only control characters that ToUnicode produces without Ctrl map back; a line feed, for
    // instance, gives the empty stroke.
    switch (ch) {
    case u' ': return { VK_SPACE, false };
    case u'\r': return { VK_RETURN, false };
    case u'\t': return { VK_TAB, false };
    case 0x08: return { VK_BACK, false };
    case 0x1B: return { VK_ESCAPE, false };
    default: return {};
    }
}

// Supports three map types; any other type returns 0.
UINT MapVirtualKey(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VK_TO_VSC: return ScanCodeOf(WORD(code)).code;
    case MAPVK_VSC_TO_VK:
        // Returns the lowest non-extended vk whose code matches, never a keypad key from
        // VK_NUMPAD0 through VK_DIVIDE and never a left-side modifier; scan code 0x2A, for
        // instance, yields VK_SHIFT.
        for (UINT vk = 1; vk < 256; ++vk) {
            const TScanCode sc = ScanCodeOf(WORD(vk));
            if (sc.code == code && !sc.extended && !(vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) && vk != VK_LSHIFT && vk != VK_LCONTROL && vk != VK_LMENU)
                return vk;
        }
        return 0;
    // Letters come back uppercase without calling ToUnicode, which with an empty state would give
    // lowercase; other keys are translated with no modifiers held, so VK_OEM_1 gives ';'.
    case MAPVK_VK_TO_CHAR: {
        BYTE none[256] {};
        char16_t c = 0;
        if (code >= 'A' && code <= 'Z')
            return code;
        return ToUnicode(code, 0, none, &c, 1, 0) ? c : 0;
    }
    default: return 0;
    }
}

// ---- Key state ------------------------------------------------------------------

namespace {

// Packs a table entry as GetKeyState reports it: 0x8000 when down, 1 when toggled; a vk outside
// 0..255 reports 0.
SHORT StateOf(const BYTE* table, int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    return SHORT(((table[vk] & 0x80) ? 0x8000 : 0) | (table[vk] & 1));
}

// The toggle bit flips only on an up-to-down transition, so an auto-repeated press does not flip
// it again. Example: Caps Lock at 0x00 pressed becomes 0x81, released becomes 0x01, pressed again
// while still 0x81 stays 0x81.
void SetKey(BYTE* table, int vk, bool down)
{
    if (down && !(table[vk] & 0x80))
        table[vk] ^= 1;
    table[vk] = BYTE((table[vk] & 1) | (down ? 0x80 : 0));
}

// A sided key also moves its generic key, and the generic one its left side.
void SetKeyWithSides(BYTE* table, WORD vk, bool down)
{
    SetKey(table, vk, down);
    // A generic key also moves its left key; a sided key keeps the generic one down while either
    // side is down, e.g. releasing right Shift with left Shift held leaves VK_SHIFT down.
    auto pair = [&](WORD generic, WORD left, WORD right) {
        if (vk == generic)
            SetKey(table, left, down);
        else if (vk == left || vk == right) {
            const bool other = (table[vk == left ? right : left] & 0x80) != 0;
            SetKey(table, generic, down || other);
        }
    };
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// Logical 0 and 1 are the left and right buttons; any other value means the middle one.
WORD ButtonVk(int logical)
{
    return logical == 0 ? VK_LBUTTON : logical == 1 ? VK_RBUTTON : VK_MBUTTON;
}

} // namespace

// Reads the synchronous table, which reflects the key messages taken so far rather than the latest
// injected input.
SHORT GetKeyState(int vk)
{
    return StateOf(State().syncKeys, vk);
}

// asyncKeys holds logical buttons, since InjectMouseButton stores them after swapping, so swapping
// the query again turns a logical entry back into the physical button.
SHORT GetAsyncKeyState(int vk)
{
    // The asynchronous state reports the physical buttons.
    if (GetSystemMetrics(SM_SWAPBUTTON) && (vk == VK_LBUTTON || vk == VK_RBUTTON))
        vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    return StateOf(State().asyncKeys, vk);
}

// Copies all 256 bytes of the synchronous table; always succeeds.
bool GetKeyboardState(BYTE state[256])
{
    std::copy_n(State().syncKeys, 256, state);
    return true;
}

// Overwrites the synchronous table only; the asynchronous table and queued messages are left as
// they are.
bool SetKeyboardState(const BYTE state[256])
{
    std::copy_n(state, 256, State().syncKeys);
    return true;
}

// Keeps the synchronous table in step as each key or button message is taken; double-click and
// non-client button messages count as presses, and every other message is ignored.
void winimpl::KeyMessageTaken(const MSG& msg)
{
    BYTE* keys = State().syncKeys;
    switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: SetKeyWithSides(keys, WORD(msg.wParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: SetKeyWithSides(keys, WORD(msg.wParam), false); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: SetKey(keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: SetKey(keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: SetKey(keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: SetKey(keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: SetKey(keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: SetKey(keys, VK_MBUTTON, false); break;
    default: break;
    }
}

// Only key-downs are translated, using the synchronous table so the modifiers are those in effect
// when the key was taken; the scan code comes from bits 16..23 of lParam.
bool TranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    char16_t ch = 0;
    const UINT scan = UINT((msg.lParam >> 16) & 0xFF);
    if (!ToUnicode(UINT(msg.wParam), scan, State().syncKeys, &ch, 1, 0))
        return false;
    // A system character needs the message's Alt flag with Ctrl up; an F10 system key-down without
    // Alt therefore becomes a plain WM_CHAR.
    const bool sys = msg.message == WM_SYSKEYDOWN && (msg.lParam & KF_ALTDOWN_BIT) && !(GetKeyState(VK_CONTROL) & 0x8000);
    // The copy keeps the key's window, time, point and lParam.
    MSG c = msg;
    c.message = sys ? WM_SYSCHAR : WM_CHAR;
    c.wParam = ch;
    // The character comes next, ahead of any input queued behind the key.
    PostFront(c);
    return true;
}

// ---- Focus, activation, capture ----------------------------------------------------

namespace {

// Guards Activate against being entered again from handlers of the messages it sends; a nested
// call returns at once.
bool g_activating = false;

// Prefers the visible, enabled owner of the leaving window, then the first visible, enabled
// top-level window in the desktop's child list that is not the leaving one and is neither a
// no-activate nor a tool window.
TWnd* NextToActivate(TWnd* leaving)
{
    if (leaving->owner && (leaving->owner->style & WS_VISIBLE) && !(leaving->owner->style & WS_DISABLED))
        return leaving->owner;
    for (TWnd* t : Desktop()->children)
        if (t != leaving && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)))
            return t;
    return nullptr;
}

// Gives the high word of WM_ACTIVATE's wParam: 1 if the window exists and is minimized, otherwise
// 0, also for a destroyed window.
WORD MinimizedFlag(HWND h)
{
    TWnd* w = Find(h);
    return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

// The top window is raised first and its visible owned windows after it, so they end up above it;
// raising them in reverse list order leaves the first one listed topmost among them.
void RaiseWithOwned(TWnd* top)
{
    SetWindowPos(top->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    for (TWnd* t : Desktop()->children)
        if (t->owner == top && (t->style & WS_VISIBLE))
            owned.push_back(t->handle);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

} // namespace

// Activates the top-level ancestor of hwnd, or nothing for null; hidden or disabled targets and
// the already active window are ignored. The old window gets WM_NCACTIVATE and WM_ACTIVATE, and
// loses the focus if it held it, before the new one is raised, reported to the backend and sent
// its own pair. The focus is never set here.
void winimpl::Activate(HWND hwnd, WORD how)
{
    auto& s = State();
    TWnd* w = hwnd ? Find(hwnd) : nullptr;
    if (w)
        w = TopOf(w);
    if (w && (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)))
        return;
    const HWND target = w ? w->handle : nullptr;
    const HWND old = s.active;
    if (old == target || g_activating)
        return;
    g_activating = true;
    // Clears the guard on every return path, including the early ones below.
    struct Reset { ~Reset() { g_activating = false; } } reset;
    // Nothing is active while the old window hears of its deactivation, so
    // a window that hides itself then does not start another activation.
    s.active = nullptr;
    if (old && Find(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(target));
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, MinimizedFlag(old)), reinterpret_cast<LPARAM>(target));
        // Focus is dropped only when it lies inside the old top-level window; WM_KILLFOCUS arrives
        // after s.focus is cleared, so GetFocus inside the handler returns null.
        if (s.focus && Find(s.focus) && TopOf(Find(s.focus)) && TopOf(Find(s.focus))->handle == old) {
            const HWND lost = s.focus;
            s.focus = nullptr;
            SendMessage(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
        }
    }
    if (s.active)
        return; // a handler activated a window of its own choosing
    // The target is looked up again because the old window's handlers may have destroyed or hidden
    // it; in that case nothing stays active.
    if (!target || !(w = Find(target)) || !(w->style & WS_VISIBLE))
        return;
    s.active = target;
    RaiseWithOwned(w);
    GetWindowBackend().TopLevelChanged(target);
    SendMessage(target, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    // A WM_NCACTIVATE handler may activate something else, and then the target gets no
    // WM_ACTIVATE.
    if (s.active == target)
        SendMessage(target, WM_ACTIVATE, MAKEWPARAM(how, MinimizedFlag(target)), reinterpret_cast<LPARAM>(old));
}

// Clears every reference the input state holds to a window that is going away: capture, focus
// within it, activation, and the tracking and click records. It returns at once if Find no longer
// knows the window.
void winimpl::ForgetWindow(HWND hwnd)
{
    auto& s = State();
    TWnd* w = Find(hwnd);
    if (!w)
        return;
    if (s.capture == hwnd)
        ReleaseCapture();
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        const HWND lost = s.focus;
        s.focus = nullptr;
        SendMessage(lost, WM_KILLFOCUS, 0, 0);
    }
    if (s.active == hwnd) {
        // The window is looked up again because WM_KILLFOCUS handlers above may have removed it;
        // if Activate refuses or is blocked by g_activating, active is cleared by hand below.
        TWnd* next = (w = Find(hwnd)) ? NextToActivate(w) : nullptr;
        if (next)
            Activate(next->handle, WA_ACTIVE);
        else
            Activate(nullptr, WA_ACTIVE);
        if (s.active == hwnd)
            s.active = nullptr;
    }
    if (s.trackLeave == hwnd)
        s.trackLeave = nullptr;
    if (s.trackHover == hwnd)
        s.trackHover = nullptr;
    if (s.lastClickWnd == hwnd)
        s.lastClickWnd = nullptr;
    if (s.lastPointerWindow == hwnd)
        s.lastPointerWindow = nullptr;
}

// Returns the previous focus when the focus changes or stays, and null when hwnd is unknown, is
// the desktop, or lies in a hidden top-level window. Focusing a window inside an inactive
// top-level window activates it first.
HWND SetFocus(HWND hwnd)
{
    auto& s = State();
    const HWND old = s.focus;
    if (!hwnd) {
        if (old) {
            s.focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    TWnd* w = Find(hwnd);
    if (!w || w == Desktop())
        return nullptr;
    if (hwnd == old)
        return old;
    TWnd* top = TopOf(w);
    if (top && s.active != top->handle) {
        if (!(top->style & WS_VISIBLE))
            return nullptr;
        Activate(top->handle, WA_ACTIVE);
        // Activation may already have put the focus on hwnd or destroyed it; either way nothing is
        // left to do.
        if (s.focus == hwnd || !Find(hwnd))
            return old;
    }
    const HWND previous = s.focus;
    s.focus = hwnd;
    // A hidden caret belongs to the old focus; the new focus starts with its caret shown.
    s.caretHidden = nullptr;
    if (previous && Find(previous))
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // Checked again because WM_KILLFOCUS handlers run before the new window hears of its focus.
    if (s.focus != hwnd || !Find(hwnd))
        return old; // the losing window moved the focus elsewhere
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return old;
}

HWND GetFocus()
{
    return State().focus;
}

// Only the focus window may hide its caret, and null means the focus. One slot records it, so
// hides are not counted: a single ShowCaret undoes any number of them.
bool HideCaret(HWND hwnd)
{
    auto& s = State();
    if (!hwnd)
        hwnd = s.focus;
    if (!hwnd || hwnd != s.focus)
        return false;
    s.caretHidden = hwnd;
    return true;
}

bool ShowCaret(HWND hwnd)
{
    auto& s = State();
    if (!hwnd)
        hwnd = s.focus;
    if (!hwnd || hwnd != s.caretHidden)
        return false;
    s.caretHidden = nullptr;
    return true;
}

// True only while hwnd still holds the focus and is the window that hid its caret.
bool CaretHidden(HWND hwnd)
{
    const auto& s = State();
    return hwnd && hwnd == s.focus && hwnd == s.caretHidden;
}

HWND GetActiveWindow()
{
    return State().active;
}

// Null deactivates everything; an unknown window returns null with no change. The previous active
// window is returned even when Activate refuses the new one.
HWND SetActiveWindow(HWND hwnd)
{
    const HWND old = State().active;
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    Activate(hwnd, WA_ACTIVE);
    return old;
}

// Foreground and active are the same field.
HWND GetForegroundWindow()
{
    return State().active;
}

// Succeeds for any existing window, even one Activate refuses as hidden or disabled.
bool SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return false;
    Activate(hwnd, WA_ACTIVE);
    return true;
}

// An unknown window leaves capture unchanged and returns the current holder. Taking capture from a
// size or move in progress ends that tracking without WM_EXITSIZEMOVE, and the old holder then
// gets WM_CAPTURECHANGED with the new holder in lParam.
HWND SetCapture(HWND hwnd)
{
    auto& s = State();
    const HWND old = s.capture;
    if (hwnd && !IsWindow(hwnd))
        return old;
    s.capture = hwnd;
    if (s.sizeMoveWnd && s.sizeMoveWnd != hwnd)
        s.sizeMoveWnd = nullptr;
    if (old && old != hwnd && Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

// Ends capture and any size or move loop together, telling the old holder first and the sizing
// window second; returns true even when nothing was captured.
bool ReleaseCapture()
{
    auto& s = State();
    const HWND old = s.capture;
    s.capture = nullptr;
    const HWND sizing = s.sizeMoveWnd;
    s.sizeMoveWnd = nullptr;
    if (old && Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    if (sizing && Find(sizing))
        SendMessage(sizing, WM_EXITSIZEMOVE, 0, 0);
    return true;
}

HWND GetCapture()
{
    return State().capture;
}

namespace {

// Built from the asynchronous table, so the flags reflect all input injected so far, with buttons
// in logical order.
WPARAM MouseKeyFlags()
{
    const BYTE* k = State().asyncKeys;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// Each coordinate is cut to a signed 16-bit value and stored as a word, so negative positions
// survive; X = -5 becomes 0xFFFB in the low word.
LPARAM PackPoint(TPoint p)
{
    return MAKELPARAM(WORD(std::int16_t(p.X)), WORD(std::int16_t(p.Y)));
}

// Stamps the message with the current tick count and pointer position.
MSG InputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = State().pointer;
    return m;
}

// Queues a message bound to hwnd now, unlike PostKeyInput, which leaves the window null for
// RouteToFocus.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueueInput(InputMessage(hwnd, message, wParam, lParam), false);
}

// A key or a character: whoever has the focus when it is taken reads it.
void PostKeyInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    QueueInput(InputMessage(nullptr, message, wParam, lParam), true);
}

// True only when the window found at the pointer is hwnd itself; any other window found there
// counts as not over.
bool OverWindow(HWND hwnd)
{
    TWnd* hit = WindowAtPoint(State().pointer);
    return hit && hit->handle == hwnd;
}

} // namespace

// TME_QUERY fills the struct from the current state, naming the leave window if any, else the
// hover window. Otherwise hwndTrack must exist, and TME_CANCEL clears a request only if it belongs
// to that window.
bool TrackMouseEvent(TRACKMOUSEEVENT& tme)
{
    auto& s = State();
    if (tme.dwFlags & TME_QUERY) {
        tme.dwFlags = 0;
        tme.hwndTrack = s.trackLeave ? s.trackLeave : s.trackHover;
        if (s.trackLeave) tme.dwFlags |= TME_LEAVE;
        if (s.trackHover) tme.dwFlags |= TME_HOVER;
        tme.dwHoverTime = s.hoverTime;
        return true;
    }
    if (!IsWindow(tme.hwndTrack))
        return false;
    if (tme.dwFlags & TME_CANCEL) {
        if ((tme.dwFlags & TME_LEAVE) && s.trackLeave == tme.hwndTrack)
            s.trackLeave = nullptr;
        if ((tme.dwFlags & TME_HOVER) && s.trackHover == tme.hwndTrack)
            s.trackHover = nullptr;
        return true;
    }
    // If the pointer is already elsewhere, WM_MOUSELEAVE is posted at once and no tracking starts.
    if (tme.dwFlags & TME_LEAVE) {
        if (OverWindow(tme.hwndTrack))
            s.trackLeave = tme.hwndTrack;
        else
            PostInput(tme.hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    if (tme.dwFlags & TME_HOVER) {
        s.trackHover = tme.hwndTrack;
        // HOVER_DEFAULT means 400 ms; the timer starts from now and restarts on every pointer
        // move.
        s.hoverTime = tme.dwHoverTime == HOVER_DEFAULT ? 400 : tme.dwHoverTime;
        s.lastMove = GetTickCount64();
    }
    return true;
}

// Sets no timer of its own and acts only when called after the delay: hoverTime 400 with lastMove
// at 1000 does nothing until tick 1400. The request is dropped before the pointer test, so each
// request yields at most one WM_MOUSEHOVER, with the point in client coordinates.
void winimpl::CheckMouseHover()
{
    auto& s = State();
    if (!s.trackHover || GetTickCount64() < s.lastMove + s.hoverTime)
        return;
    const HWND h = s.trackHover;
    s.trackHover = nullptr;
    if (!OverWindow(h))
        return;
    POINT p = s.pointer;
    ScreenToClient(h, p);
    PostInput(h, WM_MOUSEHOVER, MouseKeyFlags(), PackPoint(p));
}

// ---- Input injection ---------------------------------------------------------------

namespace {

// The window that gets a mouse message at the pointer, with its hit-test code.
std::pair<HWND, LRESULT> MouseTarget(TPoint screen)
{
    auto& s = State();
    // Capture takes every mouse message as client input, without hit-testing.
    if (s.capture && Find(s.capture))
        return { s.capture, HTCLIENT };
    TWnd* w = WindowAtPoint(screen);
    if (!w)
        return { nullptr, HTNOWHERE };
    const HWND h = w->handle;
    // The hit code comes from the window's own WM_NCHITTEST, sent in screen coordinates.
    const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, PackPoint(screen));
    return { h, hit };
}

// Client hits get client coordinates and the key flags; any other hit gets screen coordinates with
// the hit code in wParam.
void PostMouse(HWND target, LRESULT hit, UINT clientMsg, TPoint screen)
{
    if (hit == HTCLIENT) {
        POINT p = screen;
        ScreenToClient(target, p);
        PostInput(target, clientMsg, MouseKeyFlags(), PackPoint(p));
    } else {
        // Non-client messages are numbered like the client ones, 0x160 lower.
        const UINT nc = clientMsg == WM_MOUSEMOVE ? WM_NCMOUSEMOVE : clientMsg - (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN);
        // The same offset covers downs, ups and double clicks, e.g. WM_LBUTTONDBLCLK becomes
        // WM_NCLBUTTONDBLCLK.
        PostInput(target, nc, WPARAM(hit), PackPoint(screen));
    }
}

// Records the pointer and the hover timer's start, and posts WM_MOUSELEAVE once when the window
// under the pointer is no longer the tracked one; leave tracking then ends.
void PointerMoved(TPoint screen)
{
    auto& s = State();
    s.pointer = screen;
    s.lastMove = GetTickCount64();
    TWnd* under = WindowAtPoint(screen);
    const HWND underH = under ? under->handle : nullptr;
    if (s.trackLeave && s.trackLeave != underH) {
        const HWND left = s.trackLeave;
        s.trackLeave = nullptr;
        PostInput(left, WM_MOUSELEAVE, 0, 0);
    }
    s.lastPointerWindow = underH;
}

} // namespace

// Starts a move or resize loop only while the left button is down. The hit code, start point and
// window rectangle that TrackSizeMove measures from are recorded after capture is taken, so
// SetCapture cannot clear the new sizeMoveWnd.
void winimpl::BeginSizeMove(HWND hwnd, LRESULT hit, TPoint screen)
{
    auto& s = State();
    TWnd* w = Find(hwnd);
    if (!w || !(s.asyncKeys[VK_LBUTTON] & 0x80))
        return;
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // A WM_ENTERSIZEMOVE handler may have destroyed the window.
    if (!Find(hwnd))
        return;
    SetCapture(hwnd);
    s.sizeMoveWnd = hwnd;
    s.sizeMoveHit = hit;
    s.sizeMoveStart = screen;
    GetWindowRect(hwnd, s.sizeMoveRect);
}

namespace {

// sizeMoveWnd is cleared before ReleaseCapture so the release does not send WM_EXITSIZEMOVE as
// well; it is sent once below.
void EndSizeMove()
{
    auto& s = State();
    const HWND h = s.sizeMoveWnd;
    if (!h)
        return;
    s.sizeMoveWnd = nullptr;
    if (s.capture == h)
        ReleaseCapture();
    if (Find(h))
        SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// Moves or resizes the window under way; the window may adjust the
// rectangle in WM_SIZING or WM_MOVING.
void TrackSizeMove(TPoint screen)
{
    auto& s = State();
    const HWND h = s.sizeMoveWnd;
    // The loop ends silently, without WM_EXITSIZEMOVE, when the window is gone or has lost
    // capture.
    if (!Find(h) || s.capture != h) {
        s.sizeMoveWnd = nullptr;
        return;
    }
    // Each move is measured from the start point against the saved rectangle, not added up; start
    // (100,100) and pointer (130,90) move a caption drag by (30,-10).
    const TPoint d = screen - s.sizeMoveStart;
    RECT r = s.sizeMoveRect;
    const LRESULT hit = s.sizeMoveHit;
    if (hit == HTCAPTION) {
        r.Offset(d.X, d.Y);
        SendMessage(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
        // Each dragged edge stays at least one pixel from the opposite edge: left 0, right 50,
        // dragged by +80, stops at 49.
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.Left = std::min(r.Left + d.X, r.Right - 1);
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.Right = std::max(r.Right + d.X, r.Left + 1);
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.Top = std::min(r.Top + d.Y, r.Bottom - 1);
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.Bottom = std::max(r.Bottom + d.Y, r.Top + 1);
        // The hit codes HTLEFT through HTBOTTOMRIGHT and the WMSZ edge codes share one order, so
        // one offset converts them.
        SendMessage(h, WM_SIZING, WPARAM(hit - HTLEFT + WMSZ_LEFT), reinterpret_cast<LPARAM>(&r));
    }
    // The handler may have changed r; the result is applied without touching z-order or
    // activation.
    if (Find(h))
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Pointer state and leave tracking come first; then a size or move loop or a thumb drag consumes
// the move, and only otherwise is a target found. Without capture, a disabled top-level window
// gets nothing, and WM_SETCURSOR with the hit code goes out before the move is queued.
void InjectMouseMove(TPoint screen)
{
    auto& s = State();
    PointerMoved(screen);
    if (s.sizeMoveWnd) {
        TrackSizeMove(screen);
        return;
    }
    if (s.thumbWnd) {
        TrackThumb(screen);
        return;
    }
    auto [target, hit] = MouseTarget(screen);
    if (!target)
        return;
    TWnd* top = TopOf(Find(target));
    if (!s.capture) {
        if (top && (top->style & WS_DISABLED))
            return;
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(WORD(std::int16_t(hit)), WORD(WM_MOUSEMOVE)));
        if (!Find(target))
            return;
    }
    PostMouse(target, hit, WM_MOUSEMOVE, screen);
}

// Buttons 0..2 are physical; with swapped buttons 0 and 1 exchange to give the logical one. A
// pending pointer move is injected first so the press lands at screen.
void InjectMouseButton(int button, bool down, TPoint screen)
{
    auto& s = State();
    if (button < 0 || button > 2)
        return;
    if (screen != s.pointer)
        InjectMouseMove(screen);
    int logical = button;
    if (button < 2 && GetSystemMetrics(SM_SWAPBUTTON))
        logical = 1 - button;
    // asyncKeys follows at once; the synchronous table waits for KeyMessageTaken unless the press
    // is consumed here.
    SetKey(s.asyncKeys, ButtonVk(logical), down);
    // Releasing the left button ends a size, move or thumb drag without any button-up message, so
    // the synchronous table is updated by hand.
    if (s.sizeMoveWnd && !down && logical == 0) {
        SetKey(s.syncKeys, VK_LBUTTON, false);
        EndSizeMove();
        return;
    }
    if (s.thumbWnd && !down && logical == 0) {
        SetKey(s.syncKeys, VK_LBUTTON, false);
        EndThumbTrack();
        return;
    }
    static constexpr UINT kDown[3] = { WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN };
    // kDown[logical] + 1 is the matching up message, and + 2 further below makes the double-click
    // one.
    UINT msg = down ? kDown[logical] : kDown[logical] + 1;
    auto [target, hit] = MouseTarget(screen);
    if (!target) {
        // No window of ours will take this message, so the synchronous table follows directly.
        SetKey(s.syncKeys, ButtonVk(logical), down);
        if (down)
            Activate(nullptr, WA_INACTIVE); // a press outside every window of ours
        return;
    }
    TWnd* w = Find(target);
    TWnd* top = TopOf(w);
    if (down && !s.capture) {
        if (top && (top->style & WS_DISABLED)) {
            MessageBeep(MB_OK);
            return;
        }
        // Activation is settled before the press is queued, so the window
        // that loses activation hears of it before anyone sees the press.
        if (top && top->handle != s.active) {
            // The clicked window decides through WM_MOUSEACTIVATE: either eat answer drops the
            // press, and a window destroyed meanwhile drops it too.
            const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle), MAKELPARAM(WORD(std::int16_t(hit)), WORD(msg)));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
                Activate(top->handle, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return;
            if (!(w = Find(target)))
                return;
        }
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(WORD(std::int16_t(hit)), WORD(msg)));
        if (!(w = Find(target)))
            return;
        // Double clicks: same window and button, within the time and the
        // distance the system allows, and never three in a row.
        const UInt64 now = GetTickCount64();
        // Non-client clicks may always become double clicks; client ones only when the class sets
        // CS_DBLCLKS.
        const bool wantsDouble = hit != HTCLIENT || (w->cls && (w->cls->info.style & CS_DBLCLKS));
        // With a 500 ms double-click time and SM_CXDOUBLECLK of 4, a second press 300 ms later and
        // 2 pixels away counts; a third press sees lastWasDouble and starts a new pair.
        const bool isDouble = wantsDouble && !s.lastWasDouble && s.lastClickWnd == target && s.lastClickButton == logical
            && now - s.lastClickTime <= GetDoubleClickTime()
            && std::abs(screen.X - s.lastClickPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2
            && std::abs(screen.Y - s.lastClickPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (isDouble) {
            msg += 2;
            s.lastWasDouble = true;
        } else {
            // A single click becomes the reference for the next one; a double click keeps the old
            // reference, but lastWasDouble blocks a third.
            s.lastWasDouble = false;
            s.lastClickWnd = target;
            s.lastClickButton = logical;
            s.lastClickTime = now;
            s.lastClickPos = screen;
        }
    } else if (!down && !s.capture && top && (top->style & WS_DISABLED))
        return;
    // Presses under capture skip activation, cursor and double-click handling and go straight to
    // the capturing window.
    PostMouse(target, hit, msg, screen);
}

// The wheel goes to the focus, else the active window, and only without either to the window under
// the pointer. The delta rides as a signed 16-bit value in wParam's high word, with screen
// coordinates in lParam; PointerMoved runs, but no move message is posted.
void InjectMouseWheel(int delta, TPoint screen, bool horizontal)
{
    auto& s = State();
    if (screen != s.pointer)
        PointerMoved(screen);
    HWND target = s.focus ? s.focus : s.active;
    if (!target) {
        TWnd* w = WindowAtPoint(screen);
        target = w ? w->handle : nullptr;
    }
    if (!target)
        return;
    const WPARAM wp = MAKEWPARAM(WORD(MouseKeyFlags()), WORD(std::int16_t(delta)));
    PostInput(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wp, PackPoint(screen));
}

// Accepts keys 1..255. The asynchronous table records the sided key, while the message names the
// generic modifier, so VK_RSHIFT is posted as VK_SHIFT.
void InjectKey(WORD vk, bool down, bool autoRepeat)
{
    auto& s = State();
    if (vk == 0 || vk > 255)
        return;
    const bool wasDown = (s.asyncKeys[vk] & 0x80) != 0;
    SetKeyWithSides(s.asyncKeys, vk, down);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
    // Alt counts as held during its own release, so releasing Alt gives WM_SYSKEYUP.
    const bool alt = (s.asyncKeys[VK_MENU] & 0x80) != 0 || (vk == VK_MENU && !down);
    const bool ctrl = (s.asyncKeys[VK_CONTROL] & 0x80) != 0;
    if (!s.focus && !s.active) {
        // Nobody reads this key, so the thread's view follows at once.
        SetKeyWithSides(s.syncKeys, vk, down);
        return;
    }
    // The window comes when the key is taken (RouteToFocus).
    const bool sys = (alt && !ctrl) || vk == VK_F10;
    const TScanCode sc = ScanCodeOf(vk);
    // Repeat count 1 in the low word and the scan code in bits 16..23, then the extended, Alt,
    // previous-state and transition flags.
    LPARAM data = 1 | (LPARAM(sc.code) << 16);
    if (sc.extended)
        data |= KF_EXTENDED_BIT;
    if (alt && !ctrl)
        data |= KF_ALTDOWN_BIT;
    // The previous-state flag marks a repeated down and every up; a second down without an up
    // between carries it.
    if (down ? (wasDown || autoRepeat) : true)
        data |= KF_REPEAT_BIT;
    if (!down)
        data |= KF_UP_BIT;
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostKeyInput(msg, vk, data);
}

// Drops characters nobody would read, values beyond Unicode and lone surrogate code points.
// Characters above the Basic Multilingual Plane go out as a high then a low surrogate: U+1F600
// gives v = 0xF600, so 0xD83D then 0xDE00.
void InjectChar(char32_t ch)
{
    auto& s = State();
    if ((!s.focus && !s.active) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return;
    if (ch < 0x10000) {
        PostKeyInput(WM_CHAR, WPARAM(ch), 1);
        return;
    }
    const char32_t v = ch - 0x10000;
    PostKeyInput(WM_CHAR, WPARAM(0xD800 + (v >> 10)), 1);
    PostKeyInput(WM_CHAR, WPARAM(0xDC00 + (v & 0x3FF)), 1);
}

// Chooses the window for a key or character message as it is taken; false means neither focus nor
// an active window exists.
bool winimpl::RouteToFocus(MSG& m)
{
    auto& s = State();
    if (s.focus) {
        m.hwnd = s.focus;
        return true;
    }
    if (!s.active)
        return false;
    // With no focus the active window gets system keys.
    m.hwnd = s.active;
    // Only key messages are recast; characters keep their type.
    if (m.message == WM_KEYDOWN)
        m.message = WM_SYSKEYDOWN;
    else if (m.message == WM_KEYUP)
        m.message = WM_SYSKEYUP;
    return true;
}

// Queued like input rather than sent, so the close request arrives after input queued earlier.
void InjectCloseRequest(HWND top)
{
    if (IsWindow(top))
        PostInput(top, WM_CLOSE, 0, 0);
}

// Applies a rectangle reported for a top-level window; an equal rectangle makes no SetWindowPos
// call.
void InjectTopLevelMoved(HWND top, const TRect& r)
{
    TWnd* w = Find(top);
    if (!w || !w->IsTop())
        return;
    if (w->rect == r)
        return;
    SetWindowPos(top, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Acts only on a real change of the maximized flag. Maximizing clears the minimized flag and saves
// the current rect for restoring; WM_SIZE then reports the client size with 2 for maximized or 0
// for restored.
void InjectTopLevelMaximized(HWND top, bool maximized)
{
    TWnd* w = Find(top);
    if (!w || !w->IsTop() || ((w->style & WS_MAXIMIZE) != 0) == maximized)
        return;
    if (maximized) {
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        w->restoreRect = w->rect;
    } else {
        w->style &= ~WS_MAXIMIZE;
        w->restoreRect.reset();
    }
    // The size may have come first: tell the window its state either way.
    const TRect c = w->ClientRect();
    SendMessage(top, WM_SIZE, maximized ? 2 : 0, MAKELPARAM(WORD(c.Width()), WORD(c.Height())));
}

// Platform focus only activates; no-activate windows and the already active window are ignored.
void InjectTopLevelFocused(HWND top)
{
    TWnd* w = Find(top);
    if (!w || !w->IsTop() || (w->exStyle & WS_EX_NOACTIVATE) || State().active == top)
        return;
    Activate(top, WA_ACTIVE);
}

// ---- Cursors --------------------------------------------------------------------------

namespace {

// The record a cursor handle points at; standard cursors have an id and no pixels, custom ones
// pixels and id 0.
struct TCursorImage {
    UINT_PTR id { 0 };
    int width { 0 };
    int height { 0 };
    int hotX { 0 };
    int hotY { 0 };
    std::vector<std::uint32_t> argb;
};

// One record per standard id, created on first use and kept for the program, so LoadCursor returns
// the same handle each time.
std::map<UINT_PTR, std::unique_ptr<TCursorImage>>& StandardCursors()
{
    static std::map<UINT_PTR, std::unique_ptr<TCursorImage>> m;
    return m;
}

// Custom cursors are kept for the program, so their handles stay valid.
std::vector<std::unique_ptr<TCursorImage>>& CustomCursors()
{
    static std::vector<std::unique_ptr<TCursorImage>> v;
    return v;
}

// Overrides set by SetCursorResource, keyed by module and id and checked first by LoadCursor.
std::map<std::pair<HINSTANCE, UINT_PTR>, HCURSOR>& CursorResources()
{
    static std::map<std::pair<HINSTANCE, UINT_PTR>, HCURSOR> m;
    return m;
}

bool IsStandardId(UINT_PTR id)
{
    switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZENWSE:
    case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
    case IDC_APPSTARTING: case IDC_HELP:
        return true;
    default:
        return false;
    }
}

} // namespace

// A registered (instance, id) pair wins, even if registered as null; otherwise only standard ids
// are known, for any instance, and anything else gives null.
HCURSOR LoadCursor(HINSTANCE instance, UINT_PTR id)
{
    auto& res = CursorResources();
    if (auto it = res.find({ instance, id }); it != res.end())
        return it->second;
    if (!IsStandardId(id))
        return nullptr;
    auto& m = StandardCursors();
    auto& slot = m[id];
    if (!slot) {
        slot = std::make_unique<TCursorImage>();
        slot->id = id;
    }
    return reinterpret_cast<HCURSOR>(slot.get());
}

// Sides must be 1..256 and the hot spot is clamped inside, e.g. hotX 40 on a 32-wide image becomes
// 31. width*height pixels are copied, so argb must hold that many.
HCURSOR CreateCursorFromPixels(int width, int height, int hotX, int hotY, const std::uint32_t* argb)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !argb)
        return nullptr;
    auto c = std::make_unique<TCursorImage>();
    c->width = width;
    c->height = height;
    c->hotX = std::clamp(hotX, 0, width - 1);
    c->hotY = std::clamp(hotY, 0, height - 1);
    c->argb.assign(argb, argb + std::size_t(width) * std::size_t(height));
    auto* h = reinterpret_cast<HCURSOR>(c.get());
    CustomCursors().push_back(std::move(c));
    return h;
}

void SetCursorResource(HINSTANCE instance, UINT_PTR id, HCURSOR cursor)
{
    CursorResources()[{ instance, id }] = cursor;
}

// Standard cursors have no pixels and give an empty result; their id is read through GetCursorId.
TCursorPixels GetCursorPixels(HCURSOR cursor)
{
    if (!cursor)
        return {};
    // The handle must be one this code created.
    auto* c = reinterpret_cast<TCursorImage*>(cursor);
    if (c->argb.empty())
        return {};
    return { c->width, c->height, c->hotX, c->hotY, c->argb.data() };
}

UINT_PTR GetCursorId(HCURSOR cursor)
{
    return cursor ? reinterpret_cast<TCursorImage*>(cursor)->id : 0;
}

// The backend hears of real changes only.
HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = State();
    const HCURSOR old = s.cursor;
    s.cursor = cursor;
    if (old != cursor)
        GetWindowBackend().CursorChanged(cursor);
    return old;
}

HCURSOR GetCursor()
{
    return State().cursor;
}

bool GetCursorPos(POINT& p)
{
    p = State().pointer;
    return true;
}

// The backend moves the pointer first, then the move is injected as if it were user input, so
// leave tracking and move messages follow.
bool SetCursorPos(int x, int y)
{
    GetWindowBackend().PointerWarped({ x, y });
    InjectMouseMove({ x, y });
    return true;
}

// The type is passed to the backend unchanged; always true.
bool MessageBeep(UINT type)
{
    GetWindowBackend().Beep(type);
    return true;
}
