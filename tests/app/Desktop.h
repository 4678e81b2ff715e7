#pragma once
// A test's own connection to the X display a program shows its windows on:
// it finds top-level windows by their titles, clicks and types through the
// server's test extension (so the input reaches the program exactly as a
// user's would) and asks a window to close the way a window manager does.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"
#include "tests/support/Limits.h"

struct _XDisplay;

namespace desktoptest {

class TDesktop {
public:
    TDesktop(); // connects to $DISPLAY
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // Whether the server takes test input (clicks and keys).
    bool HasTestInput() const { return m_testInput; }

    // The mapped top-level windows whose title starts with `prefix`, the
    // topmost last.
    std::vector<unsigned long> Windows(const std::string& prefix) const;
    std::string Title(unsigned long window) const;
    // Every mapped window directly on the screen, titled or not.
    std::vector<unsigned long> TopLevelWindows() const;
    // The older title property as stored, when its type is STRING (Latin-1).
    std::string Latin1Name(unsigned long window) const;
    // Whether the keyboard's focus is on `window` or a window inside it: a
    // window the program just mapped gets the focus a moment later, and keys
    // typed before that go to the window that had it.
    bool HasKeyboard(unsigned long window) const;
    // The window's place and size on the screen; empty when it is gone.
    TRect Bounds(unsigned long window) const;

    // The colour the screen shows at a point, as 0xRRGGBB.
    std::uint32_t PixelAt(TPoint at) const;
    // Resizes a top-level window, as a window manager does.
    void Resize(unsigned long window, int width, int height);

    // Moves the pointer; presses and releases the left button at a point.
    void PointAt(TPoint at);
    void Click(TPoint at);
    // Presses the keys named (X key symbol names such as "Alt_L", "f",
    // "Return") in order and releases them in reverse order.
    void Chord(const std::vector<std::string>& keys);
    // The window manager's close request (WM_DELETE_WINDOW).
    void RequestClose(unsigned long window);
    // Gives the keyboard to a window, as a window manager does when it is
    // clicked (without one, the keys go nowhere once the window that had
    // them is gone).
    void GiveKeyboard(unsigned long window);

private:
    _XDisplay* m_display { nullptr };
    bool m_testInput { false };
};

// Checks `done` until it holds or the limit passes; answers whether it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = testsupport::EventLimit);

} // namespace desktoptest
