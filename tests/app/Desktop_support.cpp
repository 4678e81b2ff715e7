/*
 * Gives desktop tests a view of the X11 session: finding viewable windows by title, reading
 * titles, focus and screen bounds, sampling screen pixels, and faking pointer, button and key
 * input through XTest. The constructor opens the default display and notes whether XTest is
 * present. Every method checks for a missing display and then returns empty, zero or false, or
 * does nothing. Queries swap in an error handler that ignores errors and call XSync before
 * restoring the old one. Input and control requests are flushed at once so they reach the server
 * before the test goes on.
 */
#include "tests/app/Desktop.h"

#include <cstring>
#include <thread>

// X11 last: its macros (None, Bool, Status) must not reach our headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace desktoptest {

namespace {

// The window's title as the program sets it (UTF-8), else its plain name.
std::string ReadTitle(Display* d, Window w)
{
    // The False argument creates the atoms when the server does not know them yet, so the property
    // request below always has valid atoms to name.
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so at most 4096 bytes of the UTF-8 title are read;
    // with 8-bit data, count is the number of bytes.
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    char* plain = nullptr;
    // XFetchName returns zero when the window has no WM_NAME, and the title then stays empty.
    if (XFetchName(d, w, &plain) && plain) {
        title = plain;
        XFree(plain);
    }
    return title;
}

// Errors about windows that vanish while we look at them are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

TDesktop::TDesktop()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    m_testInput = XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

TDesktop::~TDesktop()
{
    if (m_display)
        XCloseDisplay(m_display);
}

namespace {

// The viewable windows below `parent` whose title starts with `prefix`; a
// window manager's frames (untitled) are looked into.
void FindTitled(Display* d, Window parent, const std::string& prefix, int depth, std::vector<unsigned long>& found)
{
    // The depth is how many more levels may be entered under an untitled window. With the 2 that
    // Windows passes, the search reaches three levels below the root.
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Unviewable windows and windows that vanished are skipped together with their whole
        // subtree.
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const std::string title = ReadTitle(d, children[i]);
        // An untitled window never matches, even for an empty prefix. A titled window that does
        // not match is not entered.
        if (!title.empty() && title.starts_with(prefix))
            found.push_back(children[i]);
        else if (title.empty() && depth > 0)
            FindTitled(d, children[i], prefix, depth - 1, found);
    }
    if (children)
        XFree(children);
}

} // namespace

std::vector<unsigned long> TDesktop::Windows(const std::string& prefix) const
{
    std::vector<unsigned long> found;
    if (!m_display)
        return found;
    // XSync before the old handler comes back makes the server report any errors from these
    // requests while errors are still being ignored.
    auto previous = XSetErrorHandler(&IgnoreErrors);
    FindTitled(m_display, DefaultRootWindow(m_display), prefix, 2, found);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return found;
}

std::string TDesktop::Title(unsigned long window) const
{
    if (!m_display)
        return {};
    auto previous = XSetErrorHandler(&IgnoreErrors);
    std::string title = ReadTitle(m_display, window);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return title;
}

std::vector<unsigned long> TDesktop::TopLevelWindows() const
{
    std::vector<unsigned long> found;
    if (!m_display)
        return found;
    auto previous = XSetErrorHandler(&IgnoreErrors);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &up, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable)
                found.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return found;
}

bool TDesktop::HasKeyboard(unsigned long window) const
{
    if (!m_display)
        return false;
    auto previous = XSetErrorHandler(&IgnoreErrors);
    Window at = 0;
    int revert = 0;
    XGetInputFocus(m_display, &at, &revert);
    bool inside = false;
    // Walks up from the focused window through its parents, so the result is true when the window
    // holds the focus or contains the window that does. None and PointerRoot mean no single window
    // has the focus.
    while (at != None && at != PointerRoot && !inside) {
        inside = at == window;
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, at, &root, &up, &children, &count))
            break;
        if (children)
            XFree(children);
        // The root's parent is None, so the walk ends at the root.
        at = at == root ? None : up;
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return inside;
}

std::string TDesktop::Latin1Name(unsigned long window) const
{
    if (!m_display)
        return {};
    auto previous = XSetErrorHandler(&IgnoreErrors);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // Only a WM_NAME of type STRING is taken. A name stored as another type leaves the result
    // empty.
    if (XGetWindowProperty(m_display, window, XA_WM_NAME, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
            &data) == Success && data) {
        if (type == XA_STRING)
            name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return name;
}

TRect TDesktop::Bounds(unsigned long window) const
{
    if (!m_display)
        return {};
    auto previous = XSetErrorHandler(&IgnoreErrors);
    TRect bounds;
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    // The window's origin is mapped to root coordinates and the border is not counted. For
    // example, a 300 by 200 window at 100,50 gives the rectangle 100,50 to 400,250.
    if (XGetWindowAttributes(m_display, window, &attributes)
        && XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        bounds = TRect(x, y, x + attributes.width, y + attributes.height);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return bounds;
}

std::uint32_t TDesktop::PixelAt(TPoint at) const
{
    if (!m_display)
        return 0;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), at.X, at.Y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // Only the low 24 bits are kept, so 0xFF336699 gives 0x336699. The value is in the root
    // visual's pixel format.
    const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void TDesktop::Resize(unsigned long window, int width, int height)
{
    if (!m_display)
        return;
    XResizeWindow(m_display, window, unsigned(width), unsigned(height));
    XFlush(m_display);
}

void TDesktop::PointAt(TPoint at)
{
    if (!m_display)
        return;
    // Screen -1 means the screen the pointer is on, and CurrentTime sends the event without delay.
    XTestFakeMotionEvent(m_display, -1, at.X, at.Y, CurrentTime);
    XFlush(m_display);
}

void TDesktop::Click(TPoint at)
{
    if (!m_display)
        return;
    XTestFakeMotionEvent(m_display, -1, at.X, at.Y, CurrentTime);
    // Button 1 is pressed and released at the new position, which makes one click.
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

void TDesktop::Chord(const std::vector<std::string>& keys)
{
    if (!m_display)
        return;
    std::vector<unsigned> codes;
    for (const std::string& k : keys)
        codes.push_back(XKeysymToKeycode(m_display, XStringToKeysym(k.c_str())));
    for (unsigned code : codes)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    // Keys are released in reverse order. For {"Control_L", "q"}, Control goes down, then q, then
    // q comes up, then Control.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    XFlush(m_display);
}

void TDesktop::RequestClose(unsigned long window)
{
    if (!m_display)
        return;
    XEvent e;
    // Zeroing clears the event fields that are not set below.
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // This is the WM_DELETE_WINDOW protocol message. It is sent straight to the window, so no
    // window manager is needed to pass it on.
    e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &e);
    XFlush(m_display);
}

void TDesktop::GiveKeyboard(unsigned long window)
{
    if (!m_display)
        return;
    // If the window stops being viewable, the focus falls back to PointerRoot.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XFlush(m_display);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The predicate is checked before the deadline, so it runs at least once even when the limit
    // is zero. After that it is polled every 20 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace desktoptest
