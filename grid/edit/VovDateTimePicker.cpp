/*
 * Implements a date-time picker that draws a custom drop-down button and metro-style frames on top
 * of the platform's painting when MetroStyle is on outside the designer. For WM_PAINT and
 * WM_NCPAINT, Dispatch runs the base handler first and then draws over the result.
 * DrawNonClientOutline recolours the plain outline when the 3-D look is off, and PaintMetro covers
 * the native button and draws the custom one. DrawBorders then adds coloured, focus or flat
 * frames. The enter, exit and mouse handlers keep the focus and hover flags and redraw borders at
 * once; the version and theming flags are set in the constructor.
 */
#include "grid/edit/VovDateTimePicker.h"

#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

namespace {

// The frame of a themed picker drawn by the system, and of a disabled one.
constexpr TColor ThemedBorder = TColor(0xB99D7F); // RGB(127, 157, 185)

// Outlines R in Color, and FillWith below fills it instead. Both create their brush and delete it
// within the call.
void FramePickerWith(HDC DC, const TRect& R, TColor Color)
{
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
    RECT r = R;
    FrameRect(DC, &r, brush);
    DeleteObject(brush);
}

void FillWith(HDC DC, const TRect& R, TColor Color)
{
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
    RECT r = R;
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

// A device context of the window for the length of a scope.
class TWindowDC {
public:
    explicit TWindowDC(HWND Window) : FWindow(Window), FDC(Window ? GetWindowDC(Window) : nullptr) { }
    ~TWindowDC()
    {
        if (FDC)
            ReleaseDC(FWindow, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
};

// A negative GetAsyncKeyState value means that mouse button is held down right now.
bool MouseButtonDown() { return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0; }

} // namespace

QT_PUBLISHED(TVovDateTimePicker, QT_PROP(Version))

TVovDateTimePicker::TVovDateTimePicker(TComponent* AOwner) : TDateTimePicker(AOwner)
{
    // Setting bsSingle and then bsNone ensures at least one call differs from the stored value, so
    // the style ends as bsNone and Invalidate runs, whatever the field started as.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    SetDoubleBuffered(true);
    SetParentCtl3D(false);
    SetBorderStyle(bsSingle);
    SetBorderStyle(bsNone);
    SetCtl3D(true);
    OSVERSIONINFO version;
    GetVersionEx(version);
    // XP or later means version 5.1 and up: 5.0 fails this test, while 5.1 and 6.0 pass.
    FIsWinXP = version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
    FIsThemed = (GetFileVersion(u"COMCTL32.DLL") >> 16) > 5;
    FIsVista = HasGetLocaleInfoEx();
}

String TVovDateTimePicker::GetVersion() const
{
    constexpr int major = 1, minor = 0, release = 0, build = 0;
    constexpr int packed = (major << 24) | (minor << 16) | (release << 8) | build;
    return IntToStr((packed >> 24) & 0xFF) + u"." + IntToStr((packed >> 16) & 0xFF) + u"." + IntToStr((packed >> 8) & 0xFF)
        + u"." + IntToStr(packed & 0xFF);
}

// Metro painting stays off at design time even when MetroStyle is set.
bool TVovDateTimePicker::MetroActive() const
{
    return FMetroStyle && !GetComponentState().Contains(csDesigning);
}

bool TVovDateTimePicker::ThemesActive() const { return FIsThemed && IsThemeActive(); }

bool TVovDateTimePicker::IsFocusedNow() const
{
    return FHasFocus || (HandleAllocated() && const_cast<TVovDateTimePicker*>(this)->Focused());
}

// True when the form's active control is this picker or a control inside it.
bool TVovDateTimePicker::IsActiveControl() const
{
    TCustomForm* form = GetParentForm(const_cast<TVovDateTimePicker*>(this));
    TWinControl* active = form ? form->GetActiveControl() : nullptr;
    return active && (active == this || ContainsControl(active));
}

void TVovDateTimePicker::SetBorderStyle(TBorderStyle v)
{
    if (v == FBorderStyle)
        return;
    FBorderStyle = v;
    Invalidate();
}

// RDW_FRAME makes the frame outside the client area repaint as well, which is where the border
// colour is drawn.
void TVovDateTimePicker::SetBorderColor(TColor v)
{
    FBorderColor = v;
    if (HandleAllocated())
        RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TVovDateTimePicker::SetButtonColor(TColor v)
{
    FButtonColor = v;
    Invalidate();
}

void TVovDateTimePicker::SetMetroStyle(bool v)
{
    if (v == FMetroStyle)
        return;
    FMetroStyle = v;
    if (HandleAllocated())
        RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// ---- mouse and messages ----

void TVovDateTimePicker::MouseMove(TShiftState Shift, int X, int Y)
{
    TDateTimePicker::MouseMove(Shift, X, Y);
    // The hover zone starts FButtonWidth pixels in from the full window width, not from the client
    // width.
    const bool hover = X > GetWidth() - FButtonWidth && X < GetWidth();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
}

void TVovDateTimePicker::MouseEnter()
{
    TDateTimePicker::MouseEnter();
    // Hovering at design time changes neither the flags nor the borders.
    if (GetComponentState().Contains(csDesigning))
        return;
    if (GetEnabled())
        FMouseInControl = true;
    DrawBorders();
    if (FIsWinXP)
        Invalidate();
}

void TVovDateTimePicker::MouseLeave()
{
    TDateTimePicker::MouseLeave();
    if (GetComponentState().Contains(csDesigning))
        return;
    FMouseInControl = false;
    FButtonHover = false;
    DrawBorders();
    if (FIsWinXP)
        Invalidate();
}

void TVovDateTimePicker::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT:
        TDateTimePicker::Dispatch(Message);
        // The outline reaches into the client area, which the paint covered.
        DrawNonClientOutline();
        // Metro painting continues only on Vista or later, and only when the 3-D look is off or
        // metro is active.
        if ((GetCtl3D() && !MetroActive()) || !FIsVista)
            return;
        PaintMetro();
        return;
    case WM_NCPAINT:
        TDateTimePicker::Dispatch(Message);
        DrawNonClientOutline();
        if ((!GetEnabled() && ThemesActive() && !FDisabledBorder) || (FFocusBorderColor != clNone && IsFocusedNow())
            || FBorderColor != clNone)
            DrawBorders();
        // A result of 0 reports the message as handled.
        Message.Result = 0;
        return;
    case CM_ENTER:
        TDateTimePicker::Dispatch(Message);
        if (!GetComponentState().Contains(csDesigning)) {
            FHasFocus = true;
            DrawBorders();
        }
        return;
    case CM_EXIT:
        TDateTimePicker::Dispatch(Message);
        if (!GetComponentState().Contains(csDesigning)) {
            FHasFocus = false;
            DrawBorders();
        }
        return;
    // Toggling the 3-D look changes whether DrawNonClientOutline draws anything, so the frame is
    // repainted.
    case CM_CTL3DCHANGED:
        TDateTimePicker::Dispatch(Message);
        if (HandleAllocated())
            RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return;
    default:
        TDateTimePicker::Dispatch(Message);
    }
}

// ---- painting ----

void TVovDateTimePicker::PaintMetro()
{
    // For metro pickers not in time-only mode, on Vista with theming, it first blanks the native
    // button area in the background brush colour. The themed area extends 15 pixels further left;
    // the classic one is inset 2 pixels with 4-pixel margins. It then draws the custom button.
    // DrawBorders runs in every case and returns by itself when metro is off.
    if (!HandleAllocated())
        return;
    if (MetroActive() && GetKind() != dtkTime) {
        TWindowDC dc(GetHandle());
        if (!dc.Get())
            return;
        // Covers the platform's own button before the custom one is drawn.
        if (FIsVista && FIsThemed) {
            const TRect client = GetClientRect();
            const TRect beside = ThemesActive()
                ? TRect(client.Right - FButtonWidth - 15, 1, client.Right, GetHeight())
                : TRect(client.Right - FButtonWidth - 2, 4, client.Right - 2, GetHeight() - 4);
            FillWith(dc.Get(), beside, GetBrush()->GetColor());
        }
        DrawButton(dc.Get());
    }
    DrawBorders();
}

// Follows the combo's button drawing, except that the arrow is placed relative to r. The face is
// drawn through a temporary canvas that borrows DC.
void TVovDateTimePicker::DrawButton(HDC DC)
{
    TRect r(0, 0, GetWidth(), GetHeight());
    r.Left = GetClientWidth() - FButtonWidth + 2;
    r.Inflate(-1, -1);
    const bool down = MouseButtonDown();
    if (FButtonColor != clNone) {
        TColor fill = FButtonColor;
        if (FButtonHover)
            fill = down ? FButtonColorDown : FButtonColorHot;
        if (fill == clNone)
            fill = FButtonColor;
        const TRect face(r.Left + 2, r.Top + 1, r.Right - 1, r.Bottom - 1);
        TCanvas canvas;
        canvas.SetHandle(DC);
        canvas.GetPen()->SetColor(fill);
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(fill);
        canvas.Rectangle(face);
        if (FButtonBorderColor != clNone) {
            canvas.GetPen()->SetColor(FButtonBorderColor);
            canvas.MoveTo(face.Left, face.Top);
            canvas.LineTo(face.Left, face.Bottom);
        }
        TColor arrow = down && FButtonTextColorDown != clNone ? FButtonTextColorDown : FButtonTextColor;
        if (arrow == clNone)
            arrow = clBlack;
        canvas.GetPen()->SetColor(arrow);
        canvas.GetBrush()->SetColor(arrow);
        canvas.Polygon({ { r.Left + 5, r.Top + 7 }, { r.Left + 11, r.Top + 7 }, { r.Left + 8, r.Top + 10 } });
        // The borrowed DC is detached before the temporary canvas is destroyed, leaving its
        // release to the caller.
        canvas.SetHandle(nullptr);
    } else if (HTHEME theme = ThemesActive() ? OpenThemeData(GetHandle(), u"combobox") : nullptr) {
        int state = CBXS_HOT;
        if (!GetEnabled())
            state = CBXS_DISABLED;
        else if (down && GetDroppedDown())
            state = CBXS_PRESSED;
        else if (down || !FButtonHover || GetDroppedDown())
            state = CBXS_NORMAL;
        RECT rc = r;
        DrawThemeBackground(theme, DC, CP_DROPDOWNBUTTON, state, &rc, nullptr);
        CloseThemeData(theme);
    } else {
        RECT rc = r;
        DrawFrameControl(DC, &rc, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (GetEnabled() ? DFCS_FLAT : DFCS_INACTIVE));
    }
}

// Works only in metro mode, and returns early for an enabled picker with neither border colour.
// The colour rules are those of the flat, coloured and focus frames: the focus colour replaces
// BorderColor while focused or when BorderColor is clNone, and both being clNone draws flat rings.
// SaveDC/RestoreDC confine the clipping changes made below.
void TVovDateTimePicker::DrawBorders()
{
    if (!HandleAllocated() || !MetroActive())
        return;
    if (GetEnabled() && FBorderColor == clNone && FFocusBorderColor == clNone)
        return;
    TWindowDC window(GetHandle());
    HDC dc = window.Get();
    if (!dc)
        return;
    const int saved = SaveDC(dc);
    TRect r(0, 0, GetWidth(), GetHeight());
    const bool focused = IsFocusedNow();
    const bool active = IsActiveControl();
    if (!GetEnabled() && ThemesActive() && !FDisabledBorder) {
        FramePickerWith(dc, r, ThemedBorder);
    } else {
        TColor color = FBorderColor;
        if (color == clNone || (focused && FFocusBorderColor != clNone))
            color = FFocusBorderColor;
        if (color == clNone) {
            // Flat frames: the parent's colour outside, the picker's inside.
            const bool focusBorder = FFocusBorder && !GetComponentState().Contains(csDesigning) && (FMouseInControl || active);
            const TColor outer = focusBorder ? clBtnFace : GetParent() ? GetParent()->GetBrush()->GetColor() : clBtnFace;
            if (focusBorder) {
                RECT rc = r;
                DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
                r = TRect(rc);
                FramePickerWith(dc, r, outer);
            } else {
                FramePickerWith(dc, r, outer);
                r.Inflate(-1, -1);
                TRect field = r;
                field.Right -= FButtonWidth;
                FramePickerWith(dc, field, outer);
            }
            r.Inflate(-1, -1);
            FramePickerWith(dc, r, GetColor());
        } else if (color == FBorderColor || focused) {
            FramePickerWith(dc, r, color);
        }
    }
    // The flat button: only a ring round the arrow changes with the state.
    if (!(FIsWinXP && ThemesActive())) {
        const int cw = GetClientWidth(), ch = GetClientHeight();
        ExcludeClipRect(dc, cw - FButtonWidth + 4, 4, cw - 4, ch - 4);
        TRect button(0, 0, GetWidth(), GetHeight());
        button.Left = cw - FButtonWidth - 2;
        button.Inflate(-2, -2);
        // When lit, the button gets a raised edge, which turns flat while the calendar is dropped
        // down. Otherwise the area around the arrow is filled with button face.
        const bool lit = GetComponentState().Contains(csDesigning) ? GetEnabled() : (FMouseInControl || active);
        if (lit) {
            RECT rc = button;
            DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | (GetDroppedDown() ? UINT(BF_FLAT) : 0u));
        } else {
            FillWith(dc, TRect(button.Left, button.Top + 1, button.Right - 1, button.Bottom - 1), clBtnFace);
        }
        ExcludeClipRect(dc, button.Left, button.Top, button.Right, button.Bottom);
    }
    RestoreDC(dc, saved);
}

// Without the 3-D look the platform frames the picker with a plain line;
// with a border colour set that line is drawn over in the surrounding
// colour (or the themed frame colour), and the metro borders go on top.
void TVovDateTimePicker::DrawNonClientOutline()
{
    if (GetCtl3D() || FBorderColor == clNone || !HandleAllocated())
        return;
    TWindowDC window(GetHandle());
    if (!window.Get())
        return;
    // With no border style and a parent, the outline blends into the parent's brush colour.
    // Otherwise a themed picker uses the themed frame colour, and an unthemed one uses
    // BorderColor.
    TColor color = FBorderColor;
    if (FBorderStyle == bsNone && GetParent())
        color = GetParent()->GetBrush()->GetColor();
    else if (FIsThemed)
        color = ThemedBorder;
    const int w = GetWidth(), h = GetHeight();
    TCanvas canvas;
    canvas.SetHandle(window.Get());
    canvas.GetPen()->SetColor(color);
    canvas.MoveTo(0, h);
    canvas.LineTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(0, h - 1);
    // A second line runs along the left and top, one pixel in. It uses the parent's colour when
    // the style is bsSingle, and the outline colour otherwise.
    if (GetParent()) {
        if (FBorderStyle == bsSingle)
            canvas.GetPen()->SetColor(GetParent()->GetBrush()->GetColor());
        canvas.MoveTo(1, h - 2);
        canvas.LineTo(1, 1);
        canvas.LineTo(w - 1, 1);
    }
    canvas.SetHandle(nullptr);
}
