#include "tests/app/browser/WindowTitles.h"

// X11 last: its macros (None, Bool, Status) must not reach our headers.
#include <X11/Xlib.h>

namespace browsertest {

namespace {

// A window may vanish while we look at it; Xlib's default would end the test.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

std::vector<std::string> TopLevelWindowTitles()
{
    std::vector<std::string> titles;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return titles;
    XSetErrorHandler(IgnoreErrors);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Programs name their windows in UTF-8; the old name is the fallback.
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long length = 0, after = 0;
            unsigned char* data = nullptr;
            char* name = nullptr;
            if (XGetWindowProperty(display, children[i], netName, 0, 1024, False, utf8, &type, &format, &length, &after,
                    &data) == Success && data) {
                titles.emplace_back(reinterpret_cast<const char*>(data), length);
                XFree(data);
            } else if (XFetchName(display, children[i], &name) && name) {
                titles.emplace_back(name);
                XFree(name);
            }
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return titles;
}

} // namespace browsertest
