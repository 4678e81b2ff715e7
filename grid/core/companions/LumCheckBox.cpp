/*
 * Owner-painted check box. The property setters store a value and invalidate; the mouse and
 * space-bar handlers track a pressed look in FDown and toggle on release. Paint draws the optional
 * parent background first, then the box, then the caption and a focus rectangle. The box is drawn
 * through a VCL style when one is active, otherwise through the Windows theme, otherwise with
 * DrawFrameControl, and PaintBox may replace the text colour Paint uses for the caption. The
 * parent background can be cached in FBackground, which SetTransparent and SetBounds mark stale.
 */
#include "grid/core/companions/LumCheckBox.h"

#include "grid/core/util/GridPlatform.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

namespace {

// The column of the box that a state change repaints.
constexpr int BoxColumnWidth = 20;
// The top-left area that hover and press changes repaint.
constexpr int CornerSize = 16;

} // namespace

QT_PUBLISHED(TLumCheckBox, QT_PROP(Alignment), QT_PROP(ButtonVertAlign), QT_PROP(Checked), QT_PROP(Ellipsis),
    QT_PROP(ReadOnly), QT_PROP(ReturnIsTab), QT_PROP(State), QT_PROP(Transparent))

TLumCheckBox::TLumCheckBox(TComponent* AOwner)
    : TCustomControl(AOwner), FBackground(std::make_unique<TBitmap>())
{
    // Clicks are raised by the control itself, after the state changed.
    m_controlStyle.Exclude(csClickEvents);
    // The control sets and releases mouse capture itself, in MouseDown and MouseUp.
    m_controlStyle.Exclude(csCaptureMouse);
    // This flag only decides whether MouseDown and MouseUp repaint the corner.
    FIsWinXP = GridPlatform::WindowsAbove(5, 0) || (GridPlatform::WindowsMajorVersion == 5 && GridPlatform::WindowsMinorVersion >= 1);
    SetCaption(u"TLumCheckBox");
    SetColor(clWindow);
    SetTabStop(false);
    SetBounds(0, 0, 98, 20);
}

TLumCheckBox::~TLumCheckBox() = default;

bool TLumCheckBox::ThemedDrawingAvailable()
{
    const bool xp = GridPlatform::WindowsAbove(5, 0) || (GridPlatform::WindowsMajorVersion == 5 && GridPlatform::WindowsMinorVersion >= 1);
    // This test needs an active theme and ComCtl32 6 or later; it runs on every paint, so a theme
    // switch takes effect without recreating the control.
    return xp && IsThemeActive() && GridPlatform::ComCtl32MajorVersion > 5;
}

double TLumCheckBox::CurrentDPIScale()
{
    return VuzEraz::ControlDPIScale(this);
}

// ---- properties ----

void TLumCheckBox::SetState(TCheckBoxState v)
{
    if (v == FState)
        return;
    FState = v;
    // A state change repaints only the box column, not the caption.
    InvalidateBoxColumn();
}

void TLumCheckBox::SetChecked(bool v)
{
    SetState(v ? cbChecked : cbUnchecked);
    // Everything is repainted even when the state did not change, because SetState returns early
    // in that case.
    Invalidate();
}

void TLumCheckBox::SetAlignment(TLeftRight v)
{
    if (v == FAlignment)
        return;
    FAlignment = v;
    Invalidate();
}

void TLumCheckBox::SetButtonVertAlign(TTextLayout v)
{
    if (v == FButtonVertAlign)
        return;
    FButtonVertAlign = v;
    Invalidate();
}

void TLumCheckBox::SetEllipsis(bool v)
{
    if (v == FEllipsis)
        return;
    FEllipsis = v;
    Invalidate();
}

void TLumCheckBox::SetTransparent(bool v)
{
    if (v != FTransparent) {
        FTransparent = v;
        // Switching transparency drops the cached background; the control repaints even when the
        // value is unchanged.
        FBackgroundValid = false;
    }
    Invalidate();
}

void TLumCheckBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A moved or resized transparent control shows a different part of its parent, so the cached
    // copy is stale.
    if (FTransparent) {
        FBackgroundValid = false;
        Invalidate();
    }
}

void TLumCheckBox::Toggle()
{
    // Toggles only between checked and unchecked; a grayed box becomes checked, because GetChecked
    // is false for cbGrayed.
    if (!FReadOnly)
        SetChecked(!GetChecked());
}

void TLumCheckBox::ToggleAndClick()
{
    Toggle();
    // Click is raised even when read-only mode stopped the toggle.
    Click();
}

void TLumCheckBox::InvalidateBoxColumn()
{
    if (!HandleAllocated())
        return;
    // A column BoxColumnWidth pixels wide, on the side where the box sits, is repainted with the
    // background erased.
    TRect r = GetClientRect();
    if (FAlignment == taRightJustify)
        r.Left = r.Right - BoxColumnWidth;
    else
        r.Right = r.Left + BoxColumnWidth;
    RECT rc = r;
    InvalidateRect(GetHandle(), &rc, true);
}

void TLumCheckBox::InvalidateCorner(bool Erase)
{
    if (!HandleAllocated())
        return;
    // A fixed CornerSize square at the client origin is repainted; Erase decides whether the
    // background is erased first.
    RECT rc = TRect(0, 0, CornerSize, CornerSize);
    InvalidateRect(GetHandle(), &rc, Erase);
}

// ---- messages, focus, mouse and keys ----

void TLumCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // A transparent control reports the erase as done, so the window background does not wipe
        // the area that Paint fills from the parent.
        if (FTransparent) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_DIALOGCHAR:
        // An accelerator key in the caption toggles the box but raises no Click; the box takes
        // focus only when it is a tab stop.
        if (IsAccel(WORD(Message.WParam), GetCaption()) && CanFocus()) {
            Toggle();
            if (GetTabStop())
                SetFocus();
            Message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED: case CM_FONTCHANGED: case CM_ENABLEDCHANGED:
        // The base class applies the change first; the control then repaints for the new caption,
        // font or enabled look.
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TLumCheckBox::DoEnter()
{
    FFocused = true;
    Invalidate();
    TCustomControl::DoEnter();
}

void TLumCheckBox::DoExit()
{
    FFocused = false;
    Invalidate();
    TCustomControl::DoExit();
}

void TLumCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseDown = true;
    // Focus is taken first because MouseUp toggles only a focused control.
    if (!Focused() && CanFocus())
        SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Capture keeps MouseMove and MouseUp coming while the pointer is outside the control.
    if (HandleAllocated())
        SetCapture(GetHandle());
    FDown = true;
    if (FIsWinXP)
        InvalidateCorner(false);
}

void TLumCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (HandleAllocated() && GetCapture() == GetHandle()) {
        // The edges count as inside, so X equal to the width still keeps the pressed look, and
        // only crossing the edge repaints.
        const bool inside = X >= 0 && X <= GetWidth() && Y >= 0 && Y <= GetHeight();
        if (inside != FDown) {
            FDown = inside;
            InvalidateCorner(false);
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TLumCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ReleaseCapture();
    FDown = false;
    const bool inside = X >= 0 && X <= GetWidth() && Y >= 0 && Y <= GetHeight();
    // A toggle needs all three: the release is inside, the control has focus, and the press began
    // in this control's MouseDown.
    if (inside && Focused() && FMouseDown)
        ToggleAndClick();
    FMouseDown = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FIsWinXP)
        InvalidateCorner(true);
}

void TLumCheckBox::MouseEnter()
{
    FHot = true;
    InvalidateCorner(false);
    TCustomControl::MouseEnter();
}

void TLumCheckBox::MouseLeave()
{
    FHot = false;
    InvalidateCorner(false);
    TCustomControl::MouseLeave();
}

void TLumCheckBox::KeyDown(WORD& Key, TShiftState Shift)
{
    // Return acts as Tab: the key is rewritten for the base class, and a Tab key-down is posted to
    // the control.
    if (Key == VK_RETURN && FReturnIsTab) {
        Key = VK_TAB;
        if (HandleAllocated())
            PostMessage(GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // Space shows the pressed look; the toggle waits for KeyUp.
    if (Key == VK_SPACE) {
        FDown = true;
        InvalidateCorner(false);
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TLumCheckBox::KeyUp(WORD& Key, TShiftState Shift)
{
    if (Key == VK_SPACE) {
        FDown = false;
        ToggleAndClick();
    }
    TCustomControl::KeyUp(Key, Shift);
}

// ---- painting ----

TRect TLumCheckBox::BoxRect(double Scale) const
{
    // The box side is 13 pixels scaled and rounded half to even; at scale 1.5 that is 19.5, which
    // rounds to 20.
    const int s = RoundHalfEven(13.0 * Scale);
    const TRect client = const_cast<TLumCheckBox*>(this)->GetClientRect();
    int y = 4;
    if (FButtonVertAlign == tlCenter)
        y = client.Height() / 2 - 6;
    else if (FButtonVertAlign == tlBottom)
        y = client.Height() - s;
    // With right alignment one pixel stays free at the right edge; with left alignment the box
    // sits at x 0.
    const int x = FAlignment == taRightJustify ? client.Width() - s - 1 : 0;
    return TRect(x, y, x + s, y + s);
}

int TLumCheckBox::CaptionLeft(double Scale) const
{
    const int shift = RoundHalfEven(10.0 * Scale);
    // The caption starts 9 pixels in for left alignment, plus 10 scaled pixels; at scale 1.5 that
    // is 9 + 15 = 24.
    return (FAlignment == taRightJustify ? 0 : 9) + shift;
}

void TLumCheckBox::PaintParentBackground(HDC DC)
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    // The DC state is saved so the origin offset and the clip are undone after the parent has
    // drawn.
    const int saved = SaveDC(DC);
    // The parent paints as if onto itself; only this control's area lands.
    OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
    const TRect area = parent->GetClientRect();
    IntersectClipRect(DC, area.Left, area.Top, area.Right, area.Bottom);
    // The parent is asked to erase and then paint into this DC, which is passed in place of its
    // own.
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
}

void TLumCheckBox::PaintBackground()
{
    TCanvas* c = GetCanvas();
    // Without caching, the parent paints straight into the control's canvas on every paint.
    if (!FTransparentChaching) {
        PaintParentBackground(c->GetHandle());
        c->Refresh();
        return;
    }
    // The cache is rebuilt at the current size only after SetTransparent or SetBounds marked it
    // invalid.
    if (!FBackgroundValid) {
        FBackground->SetSize(GetWidth(), GetHeight());
        PaintParentBackground(FBackground->GetCanvas()->GetHandle());
        FBackground->GetCanvas()->Refresh();
        FBackgroundValid = true;
    }
    c->Draw(0, 0, FBackground.get());
}

void TLumCheckBox::PaintBox(const TRect& Box, TColor& TextColor)
{
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    const bool enabled = GetEnabled();
    // 0 normal, 1 hot, 2 pressed, 3 disabled
    const int look = !enabled ? 3 : FDown ? 2 : FHot ? 1 : 0;
    // The style part is the unchecked-normal part plus stateBase plus look, which relies on four
    // looks per state in the enum order; checked and hot gives an offset of 5.
    const int stateBase = FState == cbChecked ? 4 : FState == cbGrayed ? 8 : 0;
    if (IsVCLStyleActive(StyleServices())) {
        TCustomStyleServices* s = StyleServices();
        const auto part = TThemedButton(int(tbCheckBoxUncheckedNormal) + stateBase + look);
        const TThemedElementDetails details = s->GetElementDetails(part);
        s->DrawElement(dc, details, Box);
        TColor styled = TextColor;
        // The caller's text colour is replaced only when the style reports a colour other than
        // clNone.
        if (s->GetElementColor(details, ecTextColor, styled) && styled != clNone)
            TextColor = styled;
        c->Refresh();
        return;
    }
    if (ThemedDrawingAvailable()) {
        if (HTHEME theme = OpenThemeData(GetHandle(), u"button")) {
            RECT rc = Box;
            // The theme is drawn with part 3 and state stateBase + look + 1, so unchecked and
            // normal is state 1.
            DrawThemeBackground(theme, dc, 3, stateBase + look + 1, &rc, nullptr);
            CloseThemeData(theme);
            c->Refresh();
            return;
        }
    }
    const int s = Box.Width();
    const int w = GetClientWidth(), h = GetClientHeight();
    const int x = FAlignment == taRightJustify ? w - s + 1 : 0;
    const int y = FButtonVertAlign == tlCenter ? h / 2 - 6 : FButtonVertAlign == tlBottom ? h - s - 3 : 4;
    RECT rc = TRect(x, y, x + s - 1, y + s - 1);
    // Grayed and disabled both get DFCS_INACTIVE, so they look the same without themes.
    UINT flags = DFCS_BUTTONCHECK;
    if (FState == cbChecked)
        flags |= DFCS_CHECKED;
    if (FState == cbGrayed || !enabled)
        flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &rc, DFC_BUTTON, flags);
    c->Refresh();
}

void TLumCheckBox::Paint()
{
    // The DPI scale is read again on each paint, so the box and caption sizes follow a change of
    // monitor.
    FDPIScale = CurrentDPIScale();
    TCanvas* c = GetCanvas();
    c->SetFont(GetFont());
    // PaintBox may replace textColor with a style's text colour.
    TColor textColor = GetFont()->GetColor();
    if (FTransparent)
        PaintBackground();
    if (HandleAllocated() && GetWindowText(GetHandle()) != GetCaption())
        SetWindowText(GetHandle(), GetCaption());

    PaintBox(BoxRect(FDPIScale), textColor);

    const String caption = GetCaption();
    TRect r = GetClientRect();
    if (FAlignment == taRightJustify)
        r.Right -= 9;
    else
        r.Left += 9;
    const int shift = RoundHalfEven(10.0 * FDPIScale);
    r.Left += shift;
    r.Right += shift;
    const int textHeight = c->TextHeight(u"gh");
    // The caption is centred vertically using the height of a sample string with an ascender and a
    // descender.
    r.Top = (r.Height() - textHeight) / 2 + 1;
    TTextFormat format { tfLeft, tfSingleLine, tfNoPrefix };
    if (FEllipsis)
        format.Include(tfEndEllipsis);
    c->GetBrush()->SetStyle(bsClear);
    String text = caption;
    if (GetEnabled()) {
        c->GetFont()->SetColor(textColor);
        c->TextRect(r, text, format);
    } else {
        // A disabled caption is drawn twice: first a light copy moved one pixel down and right,
        // then the normal position in a darker colour.
        TRect lit(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
        c->GetFont()->SetColor(TColor(0xFFFFFF));
        c->TextRect(lit, text, format);
        text = caption;
        c->GetFont()->SetColor(TColor(0x808080));
        c->TextRect(r, text, format);
    }
    if (FFocused) {
        // The focus rectangle covers the caption's measured width and starts 2 pixels to its left.
        const int width = c->TextWidth(caption);
        c->DrawFocusRect(TRect(r.Left - 2, r.Top, r.Left + width + 1, r.Top + textHeight + 1));
    }
}
