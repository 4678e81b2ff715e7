#include "platform/win/SdlBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <utility>
#include <unistd.h>

#include "platform/rtl/UnitFinalization.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

// X11 last: its macros (None, Bool, Status) must not reach our headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

WORD VkFromScancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return WORD('A' + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return WORD('1' + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return WORD(VK_F1 + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return WORD(VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

SDL_SystemCursor SystemCursorFor(UINT_PTR id)
{
    switch (id) {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class TSdlBackend;
TSdlBackend* g_sdl = nullptr;

class TSdlBackend : public IWindowBackend {
public:
    TSdlBackend()
    {
        g_sdl = this;
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // A window never shown, living as long as the back end, tells us
        // SDL's connection to the display, so the wait can watch it.
        m_anchor = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (m_anchor && SDL_GetWindowWMInfo(m_anchor, &info) && info.subsystem == SDL_SYSWM_X11)
            m_display = info.info.x11.display;
    }
    ~TSdlBackend() override
    {
        for (auto& [h, win] : m_windows)
            SDL_DestroyWindow(win);
        for (auto& [h, c] : m_cursors)
            SDL_FreeCursor(c);
        if (m_anchor)
            SDL_DestroyWindow(m_anchor);
        if (m_wakeFd >= 0)
            close(m_wakeFd);
        g_sdl = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user of SDL also lets its helper connections go.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }

    const char* GetName() const override { return "sdl"; }

    TRect GetScreenRect() const override
    {
        SDL_Rect r {};
        if (SDL_GetDisplayBounds(0, &r) != 0)
            return { 0, 0, 1024, 768 };
        return Bounds(r.x, r.y, r.w, r.h);
    }

    TRect GetWorkArea() const override
    {
        SDL_Rect r {};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0)
            return GetScreenRect();
        return Bounds(r.x, r.y, r.w, r.h);
    }

    void TopLevelChanged(HWND h) override
    {
        if (!IsWindow(h))
            return;
        const DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
        const DWORD ex = DWORD(GetWindowLongPtr(h, GWL_EXSTYLE));
        RECT r;
        GetWindowRect(h, r);
        SDL_Window* win = Native(h);
        const bool visible = (style & WS_VISIBLE) != 0;
        const bool maximized = (style & WS_MAXIMIZE) != 0;
        if (!win) {
            if (!visible)
                return;
            Uint32 flags = SDL_WINDOW_HIDDEN;
            if ((style & WS_CAPTION) != WS_CAPTION)
                flags |= SDL_WINDOW_BORDERLESS;
            if (style & WS_THICKFRAME)
                flags |= SDL_WINDOW_RESIZABLE;
            if (style & WS_MAXIMIZE)
                flags |= SDL_WINDOW_MAXIMIZED;
            if (ex & WS_EX_TOPMOST)
                flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            // Windows that must not take the desktop focus become pop-up
            // menus or tool tips to the window manager.
            if (ex & WS_EX_NOACTIVATE)
                flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
            else if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
                flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
            else if (ex & WS_EX_TOOLWINDOW)
                flags |= SDL_WINDOW_UTILITY;
            // A window manager maximises the window as it maps it and
            // keeps the size it was made with for a restore: the normal
            // one. Without a window manager nobody maximises it, so it is
            // made at its maximised size.
            TRect made = r;
            WINDOWPLACEMENT placement;
            if (maximized && HasWindowManager() && GetWindowPlacement(h, placement))
                made = placement.rcNormalPosition;
            win = SDL_CreateWindow(StringToUtf8(GetWindowText(h)).c_str(), made.Left, made.Top,
                std::max(1, made.Width()), std::max(1, made.Height()), flags);
            if (!win)
                return;
            m_windows[h] = win;
            m_byId[SDL_GetWindowID(win)] = h;
            m_maximized[h] = maximized;
        }
        SetTitle(win, GetWindowText(h));
        ApplySizeLimits(h, win, (style & WS_THICKFRAME) != 0);
        // m_maximized is the state the desktop was last told of or told us:
        // a maximised window's place and size are the desktop's to decide,
        // and a window the desktop has maximised, of which the news is still
        // on its way, is not pushed back to its old size.
        bool& desktopMaximized = m_maximized[h];
        if (!maximized) {
            const bool restoring = desktopMaximized;
            desktopMaximized = false;
            const bool nativeMaximized = (SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED) != 0;
            if (restoring && nativeMaximized)
                SDL_RestoreWindow(win);
            if (restoring || !nativeMaximized)
                Place(win, r);
        }
        SDL_SetWindowAlwaysOnTop(win, (ex & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
        BYTE alpha = 255;
        DWORD lflags = 0;
        if ((ex & WS_EX_LAYERED) && GetLayeredWindowAttributes(h, nullptr, &alpha, &lflags) && (lflags & LWA_ALPHA))
            SDL_SetWindowOpacity(win, alpha / 255.0f);
        const bool shown = (SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN) != 0;
        if (visible && !shown) {
            ShowKeepingKeyboard(win, (ex & WS_EX_NOACTIVATE) != 0);
            Repaint(h);
        } else if (!visible && shown)
            SDL_HideWindow(win);
        if (visible && maximized && !desktopMaximized) {
            desktopMaximized = true;
            if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED))
                SDL_MaximizeWindow(win);
        }
        // The desktop raises a window as it becomes the active one (or is
        // shown active), not at every change of its title or size: each
        // raise would put it above the pop-ups ours keeps above it, and a
        // desktop's window manager carries the raise out later, over them.
        if (!visible && m_raised == h)
            m_raised = nullptr;
        if (visible && GetActiveWindow() == h && !(ex & WS_EX_NOACTIVATE) && m_raised != h) {
            m_raised = h;
            SDL_RaiseWindow(win);
            RaiseWindowsAbove(h);
        }
    }

    void TopLevelDestroyed(HWND h) override
    {
        if (SDL_Window* win = Native(h)) {
            m_byId.erase(SDL_GetWindowID(win));
            SDL_DestroyWindow(win);
            m_windows.erase(h);
        }
        m_maximized.erase(h);
        if (m_raised == h)
            m_raised = nullptr;
    }

    void Present(HWND h, const TPixelBuffer& px, const TRegion& dirty) override
    {
        SDL_Window* win = Native(h);
        if (!win || !px.Data)
            return;
        SDL_Surface* surf = SDL_GetWindowSurface(win);
        if (!surf)
            return;
        const int w = std::min(px.Width, surf->w);
        const int hh = std::min(px.Height, surf->h);
        std::vector<SDL_Rect> rects;
        if (SDL_MUSTLOCK(surf))
            SDL_LockSurface(surf);
        for (const TRect& d : dirty.Rects()) {
            TRect r;
            if (!IntersectRect(r, d, TRect(0, 0, w, hh)))
                continue;
            // Surfaces laid out like our buffer take whole rows.
            const bool sameLayout = surf->format->format == SDL_PIXELFORMAT_RGB888 || surf->format->format == SDL_PIXELFORMAT_ARGB8888;
            for (int y = r.Top; y < r.Bottom; ++y) {
                const auto* src = reinterpret_cast<const std::uint32_t*>(px.Data + std::size_t(y) * px.Stride) + r.Left;
                auto* dst = reinterpret_cast<std::uint8_t*>(surf->pixels) + std::size_t(y) * surf->pitch + r.Left * surf->format->BytesPerPixel;
                if (sameLayout) {
                    std::memcpy(dst, src, std::size_t(r.Width()) * 4);
                    continue;
                }
                for (int x = 0; x < r.Width(); ++x) {
                    const std::uint32_t v = src[x];
                    const Uint32 mapped = SDL_MapRGB(surf->format, Uint8(v >> 16), Uint8(v >> 8), Uint8(v));
                    std::memcpy(dst + x * surf->format->BytesPerPixel, &mapped, surf->format->BytesPerPixel);
                }
            }
            rects.push_back({ r.Left, r.Top, r.Width(), r.Height() });
        }
        if (SDL_MUSTLOCK(surf))
            SDL_UnlockSurface(surf);
        if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(win, rects.data(), int(rects.size()));
    }

    void CursorChanged(HCURSOR c) override
    {
        if (!c)
            return;
        auto& slot = m_cursors[c];
        if (!slot) {
            const TCursorPixels p = GetCursorPixels(c);
            if (p.Argb) {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(p.Argb), p.Width, p.Height, 32, p.Width * 4, SDL_PIXELFORMAT_ARGB8888);
                if (s) {
                    slot = SDL_CreateColorCursor(s, p.HotX, p.HotY);
                    SDL_FreeSurface(s);
                }
            } else
                slot = SDL_CreateSystemCursor(SystemCursorFor(GetCursorId(c)));
        }
        if (slot)
            SDL_SetCursor(slot);
    }

    void PointerWarped(TPoint p) override { SDL_WarpMouseGlobal(p.X, p.Y); }

    void PollEvents() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    // Waits on the display connection and on our own wake-up, never in
    // SDL's wait: SDL wakes that from another thread by sending an X event
    // to one of the windows, which may be gone by the time the server gets
    // it (a message box just closed), and the error then arrives on the
    // waking thread.
    bool WaitEvents(DWORD timeoutMs) override
    {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return true;
        int ms = timeoutMs == 0xFFFFFFFFu ? -1 : int(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
        pollfd fds[2] = { { m_wakeFd, POLLIN, 0 }, { -1, POLLIN, 0 } };
        if (m_display) {
            // Events Xlib has already read would never make the socket
            // readable again.
            if (XEventsQueued(m_display, QueuedAfterFlush) > 0)
                return true;
            fds[1].fd = ConnectionNumber(m_display);
        } else if (ms < 0 || ms > NoDisplayPollMs) {
            ms = NoDisplayPollMs; // nothing to watch: look again soon
        }
        if (poll(fds, 2, ms) > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t count = 0;
            while (read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        return true;
    }

    // Any thread: one write to our own event counter.
    void Wake() override
    {
        const std::uint64_t one = 1;
        if (m_wakeFd >= 0)
            while (write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
            }
    }

    bool SetDesktopClipboardText(const String& text) override
    {
        return SDL_SetClipboardText(StringToUtf8(text).c_str()) == 0;
    }

    std::optional<String> GetDesktopClipboardText() override
    {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* t = SDL_GetClipboardText();
        if (!t)
            return std::nullopt;
        String s = Utf8ToString(t);
        SDL_free(t);
        return s;
    }

    SDL_Window* Native(HWND h) const
    {
        auto it = m_windows.find(h);
        return it == m_windows.end() ? nullptr : it->second;
    }

private:
    HWND FromId(Uint32 id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }

    TPoint ToScreen(Uint32 windowId, int x, int y) const
    {
        RECT r {};
        if (HWND h = FromId(windowId))
            GetWindowRect(h, r);
        return { r.Left + x, r.Top + y };
    }

    // SDL writes the title's UTF-8 bytes to the older title property too,
    // whose STRING type is Latin-1: readers of it would show "Â" for a
    // no-break space. That property is written again as X expects it:
    // Latin-1 when every character has one, else UTF-8 marked as such.
    void SetTitle(SDL_Window* win, const String& title)
    {
        SDL_SetWindowTitle(win, StringToUtf8(title).c_str());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!m_display || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        std::string bytes;
        Atom type = XA_STRING;
        for (const char16_t c : title) {
            if (c > 0xFF) {
                bytes = StringToUtf8(title);
                type = XInternAtom(m_display, "UTF8_STRING", False);
                break;
            }
            bytes += char(c);
        }
        XChangeProperty(m_display, info.info.x11.window, XA_WM_NAME, type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    }

    // Without a window manager SDL gives every window it shows the keyboard.
    // A window that must not take the focus (a menu, a hint) leaves it where
    // it was: once it closed, the keys would otherwise go nowhere.
    void ShowKeepingKeyboard(SDL_Window* win, bool noActivate)
    {
        Window focus = 0;
        int revert = RevertToNone;
        const bool keep = noActivate && m_display && !HasWindowManager();
        if (keep)
            XGetInputFocus(m_display, &focus, &revert);
        SDL_ShowWindow(win);
        if (!keep)
            return;
        XWindowAttributes attributes;
        if (focus == None || focus == PointerRoot
            || (XGetWindowAttributes(m_display, focus, &attributes) && attributes.map_state == IsViewable))
            XSetInputFocus(m_display, focus, revert, CurrentTime);
        XFlush(m_display);
    }

    // Raising a window puts it above every other on the desktop; the shown
    // windows ours keeps above it (an open menu, a drop-down, a hint) go back
    // above it in their order, or a menu would stay open unseen behind its
    // window and take the clicks meant for that window.
    void RaiseWindowsAbove(HWND h)
    {
        for (HWND above = GetWindow(h, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
            SDL_Window* win = Native(above);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            // Raised directly, not through SDL, which would also ask the
            // desktop to activate them.
            if (win && (SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN) && SDL_GetWindowWMInfo(win, &info)
                && info.subsystem == SDL_SYSWM_X11)
                XRaiseWindow(info.info.x11.display, info.info.x11.window);
        }
        if (m_display)
            XFlush(m_display);
    }

    static void Place(SDL_Window* win, const TRect& r)
    {
        int x, y, w, hh;
        SDL_GetWindowPosition(win, &x, &y);
        SDL_GetWindowSize(win, &w, &hh);
        if (x != r.Left || y != r.Top)
            SDL_SetWindowPosition(win, r.Left, r.Top);
        if (w != r.Width() || hh != r.Height())
            SDL_SetWindowSize(win, std::max(1, r.Width()), std::max(1, r.Height()));
    }

    // Whether a window manager runs on the display (it names its check
    // window on the root window).
    static bool HasWindowManager()
    {
        static const bool present = [] {
            Display* dpy = XOpenDisplay(nullptr);
            if (!dpy)
                return false;
            const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
            bool found = false;
            if (check != 0) {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                        &count, &after, &data) == Success) {
                    found = count == 1 && type == XA_WINDOW;
                    if (data)
                        XFree(data);
                }
            }
            XCloseDisplay(dpy);
            return found;
        }();
        return present;
    }

    // The window manager may resize a window with a sizing frame, within the
    // track sizes the window gives; without the frame its size is fixed.
    // Limits are handed over only when they change: SDL raises the window
    // with each, which would put it above the pop-ups shown over it.
    static void ApplySizeLimits(HWND h, SDL_Window* win, bool sizeable)
    {
        SDL_SetWindowResizable(win, sizeable ? SDL_TRUE : SDL_FALSE);
        if (!sizeable)
            return;
        MINMAXINFO info {};
        info.ptMinTrackSize = { 1, 1 };
        info.ptMaxTrackSize = { 0, 0 };
        SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        const auto setIfChanged = [win](auto get, auto set, int width, int height) {
            int oldWidth = 0, oldHeight = 0;
            get(win, &oldWidth, &oldHeight);
            if (oldWidth != width || oldHeight != height)
                set(win, width, height);
        };
        setIfChanged(SDL_GetWindowMinimumSize, SDL_SetWindowMinimumSize, std::max(1, int(info.ptMinTrackSize.X)),
            std::max(1, int(info.ptMinTrackSize.Y)));
        // A limit in one direction only leaves the other free.
        constexpr int Unlimited = 16384;
        if (info.ptMaxTrackSize.X > 0 || info.ptMaxTrackSize.Y > 0)
            setIfChanged(SDL_GetWindowMaximumSize, SDL_SetWindowMaximumSize,
                info.ptMaxTrackSize.X > 0 ? int(info.ptMaxTrackSize.X) : Unlimited,
                info.ptMaxTrackSize.Y > 0 ? int(info.ptMaxTrackSize.Y) : Unlimited);
    }

    void Repaint(HWND h)
    {
        const TPixelBuffer px = GetWindowBuffer(h);
        if (px.Data)
            Present(h, px, TRegion(TRect(0, 0, px.Width, px.Height)));
    }

    // Drops from other programs; SDL gives no point, so the drop lands
    // where the pointer is when it completes.
    void HandleDrop(const SDL_DropEvent& d)
    {
        const HWND h = FromId(d.windowID);
        const String item = d.file ? Utf8ToString(d.file) : String();
        if (d.file)
            SDL_free(d.file);
        if (!h)
            return;
        if (d.type == SDL_DROPBEGIN)
            InjectDropBegin(h);
        else if (d.type == SDL_DROPFILE)
            InjectDropFile(h, item);
        else if (d.type == SDL_DROPTEXT)
            InjectDropText(h, item);
        else {
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            InjectDropComplete(h, { x, y });
        }
    }

    void Handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            InjectMouseMove(ToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0)
                InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, ToScreen(e.button.windowID, e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            POINT p;
            GetCursorPos(p);
            const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            if (e.wheel.y)
                InjectMouseWheel(e.wheel.y * WHEEL_DELTA * flip, p);
            if (e.wheel.x)
                InjectMouseWheel(e.wheel.x * WHEEL_DELTA * flip, p, true);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (WORD vk = VkFromScancode(e.key.keysym.scancode))
                InjectKey(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        case SDL_TEXTINPUT: {
            // Keys of the keyboard map already make their characters.
            const String text = Utf8ToString(e.text.text);
            for (std::size_t i = 0; i < text.size(); ++i) {
                char32_t ch = text[i];
                if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size())
                    ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
                if (ch > 0xFFFF || VkKeyScanFor(char16_t(ch)).vk == 0)
                    InjectChar(ch);
            }
            break;
        }
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE:
            HandleDrop(e.drop);
            break;
        case SDL_WINDOWEVENT: {
            const HWND h = FromId(e.window.windowID);
            if (!h)
                break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: InjectCloseRequest(h); break;
            // A move and a resize come as two events, the first while the
            // window already has both its new place and size: take both
            // from the window, so the first never undoes the second.
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (SDL_Window* win = Native(h)) {
                    int x, y, w, hh;
                    SDL_GetWindowPosition(win, &x, &y);
                    SDL_GetWindowSize(win, &w, &hh);
                    InjectTopLevelMoved(h, Bounds(x, y, w, hh));
                }
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                m_maximized[h] = true;
                InjectTopLevelMaximized(h, true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                m_maximized[h] = false;
                InjectTopLevelMaximized(h, false);
                break;
            case SDL_WINDOWEVENT_EXPOSED: Repaint(h); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: InjectTopLevelFocused(h); break;
            default: break;
            }
            break;
        }
        default:
            break;
        }
    }

    std::map<HWND, SDL_Window*> m_windows;
    std::map<Uint32, HWND> m_byId;
    std::map<HWND, bool> m_maximized;
    std::map<HCURSOR, SDL_Cursor*> m_cursors;
    // The window last raised as the active one.
    HWND m_raised { nullptr };
    static constexpr int NoDisplayPollMs = 10;
    int m_wakeFd { -1 };
    SDL_Window* m_anchor { nullptr };
    Display* m_display { nullptr };
};

// Xlib's own handler ends the process on any protocol error, on whichever
// thread reads it. A request naming a window that was destroyed a moment
// ago is expected (the desktop and we both act on windows as they come
// and go) and ignored; anything else is reported and the program goes on.
int ReportXError(Display* display, XErrorEvent* e)
{
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        return 0;
    char text[256] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, int(e->request_code),
        int(e->minor_code), static_cast<unsigned long>(e->resourceid));
    return 0;
}

// Once for the process, before SDL starts: SDL keeps the handler it finds
// and hands every error on to it (and puts it back when it quits).
void InstallXErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&ReportXError); });
}

} // namespace

std::unique_ptr<IWindowBackend> CreateSdlBackend()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL would turn SIGINT and SIGTERM into a quit event that nothing
    // reads, leaving a program that Ctrl+C or the session's end cannot stop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Windows arrive as finished pixels, which the X server takes directly.
    // SDL's default on X11 goes through an OpenGL texture instead, loading
    // the GL stack (a software rasteriser on a server without a GPU) for each
    // video session; the Mesa driver's process-long allocations are then
    // orphaned when SDL unloads it, which the leak checker rightly reports.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    InstallXErrorHandler();
#if defined(__SANITIZE_ADDRESS__)
    // SDL's desktop-bus helper keeps its connection for the life of the
    // process; that is not a leak of ours.
    __lsan_disable();
#endif
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok)
        SDL_StartTextInput();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    if (!ok)
        return nullptr;
    return std::make_unique<TSdlBackend>();
}

namespace {
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
}

bool ReadDisplayedPixels(HWND top, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    if (!g_sdl)
        return false;
    SDL_Window* win = g_sdl->Native(top);
    if (!win)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* dpy = info.info.x11.display;
    XSync(dpy, False);
    // A window that is not mapped yet makes XGetImage fail; the default
    // handler would end the program.
    auto previous = XSetErrorHandler(&IgnoreXError);
    XWindowAttributes attrs;
    XImage* img = nullptr;
    if (XGetWindowAttributes(dpy, info.info.x11.window, &attrs) && attrs.map_state == IsViewable)
        img = XGetImage(dpy, info.info.x11.window, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (!img)
        return false;
    width = attrs.width;
    height = attrs.height;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const auto channel = [&](unsigned long mask) {
                if (!mask)
                    return 0u;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                const unsigned long max = mask >> shift;
                return unsigned(((p & mask) >> shift) * 255 / max);
            };
            pixels[std::size_t(y) * width + x] = 0xFF000000u | (channel(img->red_mask) << 16) | (channel(img->green_mask) << 8) | channel(img->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

String DesktopWindowId(HWND top)
{
    SDL_Window* win = g_sdl ? g_sdl->Native(top) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    char id[32];
    std::snprintf(id, sizeof id, "x11:%lx", static_cast<unsigned long>(info.info.x11.window));
    return Utf8ToString(id);
}

bool ReadNativeWindowState(HWND top, TNativeWindowState& state)
{
    SDL_Window* win = g_sdl ? g_sdl->Native(top) : nullptr;
    if (!win)
        return false;
    const Uint32 flags = SDL_GetWindowFlags(win);
    state.Resizable = (flags & SDL_WINDOW_RESIZABLE) != 0;
    state.Maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    SDL_GetWindowMinimumSize(win, &state.MinWidth, &state.MinHeight);
    SDL_GetWindowMaximumSize(win, &state.MaxWidth, &state.MaxHeight);
    return true;
}

namespace {

// The program's back end; only the window system's finalisation frees it,
// on the main thread, once the forms are gone.
IWindowBackend* g_programBackend = nullptr;

void FinalizeWindowSystem()
{
    IWindowBackend* backend = std::exchange(g_programBackend, nullptr);
    if (!backend)
        return;
    if (&GetWindowBackend() == backend)
        SetWindowBackend(nullptr);
    delete backend;
}

} // namespace

const char* InitWindowSystem()
{
    const char* want = std::getenv("QT_WINDOW_BACKEND");
    if (!g_programBackend && !(want && std::string(want) == "headless")) {
        g_programBackend = CreateSdlBackend().release();
        if (g_programBackend)
            AddUnitFinalization(FinalizeWindowSystem);
    }
    SetWindowBackend(g_programBackend);
    InstallMessageLoopHooks();
    return GetWindowBackend().GetName();
}
