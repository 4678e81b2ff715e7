/*
 * A graphic button with four glyph bitmaps, flat gradient colours, an optional drop-down zone, and
 * grouped or check behaviour. Buttons with the same non-zero GroupIndex under one parent stay
 * exclusive: a button pressed down broadcasts CM_BUTTONPRESSED through the parent, and each other
 * member releases itself in Dispatch. The mouse handlers move FState between up, down and
 * exclusive while FDragging marks a press; MouseUp decides the new Down and raises Click. Paint
 * draws either a flat background or a framed one, then PaintContent places the glyph and caption
 * using CalcLayout.
 */
#include "grid/core/companions/RirEvozButton.h"

#include <algorithm>

#include "grid/core/util/GridPlatform.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

namespace {

// The framework message after which a button adapts to the colour scheme again.
constexpr UINT CM_THEMEADAPT = 0xB035;
// The drop-down part at the right edge.
constexpr int DropDownZone = 12;
// The gradient is drawn as this many horizontal bands.
constexpr int GradientSteps = 16;

// The colours one preset of Look sets.
struct TLookPreset {
    TColor Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked, ColorCheckedTo, BorderDown,
        BorderHot;
};

// Indexed by Look from 0 to 6; SetLook ignores any other value.
const TLookPreset LookPresets[7] = {
    { TColor(0xEDF1F1), TColor(0xDFEBEB), TColor(0xFAFCFC), TColor(0xE5ECED), TColor(0xE0E6E7), TColor(0xD8E0E1),
        TColor(0xFFFFFF), clNone, TColor(0xAF987A), TColor(0xC3CECE) },
    { clBtnFace, clNone, TColor(0xEED2C1), clNone, TColor(0xE2B598), clNone, TColor(0xE8E6E1), clNone,
        TColor(0xC56A31), TColor(0xC56A31) },
    { TColor(0xFDEADA), TColor(0xE4AE88), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
        TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000) },
    { TColor(0xCFF0EA), TColor(0x8CC0B1), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
        TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000) },
    { TColor(0xECE2E1), TColor(0xB39698), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
        TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000) },
    { clBtnFace, clNone, clBtnFace, clNone, TColor(0xD8D3D2), clNone, TColor(0xCAC7C7), clNone, clNone, clNone },
    { TColor(0xCAFFFF), TColor(0xA6FFFF), TColor(0xA8F0FD), TColor(0x7CE9FC), TColor(0x4DE0FB), TColor(0x7AE9FC),
        TColor(0xB5E6F2), TColor(0x9CDDED), TColor(0x808080), TColor(0x808080) },
};

// Extracts one 8-bit channel; shifts of 0, 8 and 16 pick the low, middle and high byte.
Byte Channel(TColor c, int shift) { return Byte((std::uint32_t(c) >> shift) & 0xFF); }

// A copy of the glyph in which every pixel is grey: the channel mean,
// halved and lifted into the light half.
void MakeGreyGlyph(TBitmap& Glyph, TBitmap& Grey)
{
    Grey.Assign(&Glyph);
    TCanvas* c = Grey.GetCanvas();
    for (int y = 0; y < Grey.GetHeight(); ++y)
        for (int x = 0; x < Grey.GetWidth(); ++x) {
            const TColor p = c->GetPixel(x, y);
            const int mean = int(Round((Channel(p, 0) + Channel(p, 8) + Channel(p, 16)) / 3.0));
            // For example, channels 30, 60 and 90 have a mean of 60, which gives 60/2 + 96 = 126;
            // every result lies between 96 and 223.
            const int g = mean / 2 + 96;
            c->SetPixel(x, y, TColor(g | (g << 8) | (g << 16)));
        }
}

void DrawGlyphTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Glyph)
{
    TBitmap piece;
    // The Transparent flag is set on this copy, not on the stored glyph.
    piece.Assign(Glyph);
    piece.SetTransparentColor(Glyph->GetTransparentColor());
    piece.SetTransparent(true);
    Canvas->Draw(X, Y, &piece);
}

} // namespace

QT_PUBLISHED(TRirEvozButton, QT_PROP(AllowAllUp), QT_PROP(AutoThemeAdapt), QT_PROP(AutoXPStyle),
    QT_PROP_T(BorderColor, u"TColor"), QT_PROP_T(BorderDownColor, u"TColor"), QT_PROP_T(BorderHotColor, u"TColor"),
    QT_PROP_T(Color, u"TColor"), QT_PROP_T(ColorTo, u"TColor"), QT_PROP_T(ColorHot, u"TColor"),
    QT_PROP_T(ColorHotTo, u"TColor"), QT_PROP_T(ColorDown, u"TColor"), QT_PROP_T(ColorDownTo, u"TColor"),
    QT_PROP_T(ColorChecked, u"TColor"), QT_PROP_T(ColorCheckedTo, u"TColor"), QT_PROP(Down), QT_PROP(DropDownButton),
    QT_PROP(DropDownMenu), QT_PROP(Flat), QT_PROP(Glyph), QT_PROP(GlyphHot), QT_PROP(GlyphDown), QT_PROP(GlyphDisabled),
    QT_PROP(GroupIndex), QT_PROP(Layout), QT_PROP(Margin), QT_PROP(Rounded), QT_PROP(Shaded), QT_PROP(ShowCaption),
    QT_PROP(Spacing), QT_PROP(Style), QT_PROP(Action), QT_EVENT(OnDropDown))

QT_PUBLISHED(TRirEvozButtonActionLink)

TRirEvozButton::TRirEvozButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()), FGlyphHot(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()), FGlyphDisabled(std::make_unique<TBitmap>()),
      FGlyphShade(std::make_unique<TBitmap>())
{
    // Clicks come from MouseUp, after a grouped button has changed.
    m_controlStyle = { csCaptureMouse, csDoubleClicks };
    // PaintButtonFrame uses this flag when deciding on the theme path.
    FIsComCtl6 = GridPlatform::ComCtl32MajorVersion > 5;
    SetBounds(0, 0, 22, 23);
}

TRirEvozButton::~TRirEvozButton()
{
    // Clearing the menu removes the free notification registered on it.
    SetDropDownMenu(nullptr);
}

void TRirEvozButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    // The menu is forgotten when it is destroyed first, so MouseDown does not open a freed menu.
    if (Operation == opRemove && AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
}

void TRirEvozButton::Loaded()
{
    TGraphicControl::Loaded();
    // SetShaded and SetGlyph skip BuildShade while loading, so it runs here once every property
    // has been read.
    if (FShaded)
        BuildShade();
    if (FAutoThemeAdapt)
        ThemeAdapt();
}

void TRirEvozButton::Click()
{
    // With an action linked and no OnClick handler, the action runs instead of the base Click; if
    // Execute returns false, the base Click still runs.
    if (!OnClick && FActionLink && FActionLink->Execute())
        return;
    TGraphicControl::Click();
}

void TRirEvozButton::SetAction(TBasicAction* Value)
{
    // A null action frees the link but keeps the caption and state copied earlier.
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TRirEvozButtonActionLink>(this);
    FActionLink->SetAction(Value);
    // SetGroupIndex comes before SetDown because SetDown forces false when GroupIndex is 0, unless
    // the style is tasCheck.
    if (auto* A = dynamic_cast<TAction*>(Value)) {
        SetCaption(A->GetCaption());
        SetEnabled(A->GetEnabled());
        SetGroupIndex(A->GetGroupIndex());
        SetDown(A->GetChecked());
    }
}

// ---- action link ----

TRirEvozButtonActionLink::TRirEvozButtonActionLink(TRirEvozButton* AClient)
    : TControlActionLink(AClient), FClient(AClient)
{
}

bool TRirEvozButtonActionLink::IsCheckedLinked()
{
    // Checked counts as linked only for a grouped button that allows all up and whose Down already
    // equals the action's Checked.
    return TControlActionLink::IsCheckedLinked() && FClient->GetGroupIndex() != 0 && FClient->GetAllowAllUp()
        && Action()->GetChecked() == FClient->GetDown();
}

bool TRirEvozButtonActionLink::IsGroupIndexLinked()
{
    return TControlActionLink::IsGroupIndexLinked() && FClient->GetGroupIndex() == Action()->GetGroupIndex();
}

void TRirEvozButtonActionLink::SetChecked(bool Value)
{
    // Changes from the action reach the button only while the tests above say they are linked.
    if (IsCheckedLinked())
        FClient->SetDown(Value);
}

void TRirEvozButtonActionLink::SetGroupIndex(int Value)
{
    if (IsGroupIndexLinked())
        FClient->SetGroupIndex(Value);
}

// ---- properties ----

void TRirEvozButton::SetAllowAllUp(bool v)
{
    if (v == FAllowAllUp)
        return;
    FAllowAllUp = v;
    // The broadcast makes the other members of the group take this AllowAllUp (see
    // CM_BUTTONPRESSED in Dispatch).
    UpdateExclusive();
}

void TRirEvozButton::SetAutoThemeAdapt(bool v)
{
    FAutoThemeAdapt = v;
    if (v)
        ThemeAdapt();
}

void TRirEvozButton::SetBorderColor(TColor v)
{
    FBorderColor = v;
    Invalidate();
}

void TRirEvozButton::SetColor(TColor v)
{
    FColor = v;
    Invalidate();
}

void TRirEvozButton::SetColorTo(TColor v)
{
    FColorTo = v;
    Invalidate();
}

void TRirEvozButton::SetColorChecked(TColor v)
{
    FColorChecked = v;
    Invalidate();
}

void TRirEvozButton::SetColorCheckedTo(TColor v)
{
    FColorCheckedTo = v;
    Invalidate();
}

void TRirEvozButton::SetDropDownButton(bool v)
{
    FDropDownButton = v;
    Invalidate();
}

void TRirEvozButton::SetDropDownMenu(TPopupMenu* v)
{
    if (v == FDropDownMenu)
        return;
    // The free notification moves from the old menu to the new one, so only the current menu holds
    // it.
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = v;
    if (FDropDownMenu)
        FDropDownMenu->FreeNotification(this);
}

void TRirEvozButton::SetFlat(bool v)
{
    if (v == FFlat)
        return;
    FFlat = v;
    Invalidate();
}

void TRirEvozButton::SetGlyph(TBitmap* v)
{
    FGlyph->Assign(v);
    // A disabled glyph is generated only while none is set, so an explicit GlyphDisabled is kept;
    // once generated, it is not rebuilt for a later glyph.
    if (FGlyphDisabled->GetEmpty() && !FGlyph->GetEmpty())
        MakeGreyGlyph(*FGlyph, *FGlyphDisabled);
    // A shade made for the old glyph would show under the new one.
    if (FShaded && !GetComponentState().Contains(csLoading))
        BuildShade();
    Invalidate();
}

void TRirEvozButton::SetGroupIndex(int v)
{
    if (v == FGroupIndex)
        return;
    FGroupIndex = v;
    // The new group learns about this button; any member that is down releases if this button is
    // down too.
    UpdateExclusive();
}

void TRirEvozButton::SetLayout(TButtonLayout v)
{
    if (v == FLayout)
        return;
    FLayout = v;
    Invalidate();
}

void TRirEvozButton::SetMargin(int v)
{
    // -1 is the lowest margin accepted and means automatic in CalcLayout; smaller values are
    // ignored.
    if (v == FMargin || v < -1)
        return;
    FMargin = v;
    Invalidate();
}

void TRirEvozButton::SetRounded(bool v)
{
    FRounded = v;
    Invalidate();
}

void TRirEvozButton::SetShaded(bool v)
{
    FShaded = v;
    if (v && !GetComponentState().Contains(csLoading))
        BuildShade();
}

void TRirEvozButton::SetShowCaption(bool v)
{
    if (v == FShowCaption)
        return;
    FShowCaption = v;
    Invalidate();
}

void TRirEvozButton::SetSpacing(int v)
{
    if (v == FSpacing)
        return;
    FSpacing = v;
    Invalidate();
}

void TRirEvozButton::SetStyle(TRirEvozButtonStyle v)
{
    FStyle = v;
    Invalidate();
}

void TRirEvozButton::SetLook(int v)
{
    if (v < 0 || v > 6)
        return;
    const TLookPreset& p = LookPresets[v];
    FColor = p.Color;
    FColorTo = p.ColorTo;
    FColorHot = p.ColorHot;
    FColorHotTo = p.ColorHotTo;
    FColorDown = p.ColorDown;
    FColorDownTo = p.ColorDownTo;
    FColorChecked = p.ColorChecked;
    FColorCheckedTo = p.ColorCheckedTo;
    FBorderDownColor = p.BorderDown;
    FBorderHotColor = p.BorderHot;
    // Each preset makes the button flat with no normal border; only preset 0 is rounded.
    FBorderColor = clNone;
    FFlat = true;
    FRounded = v == 0;
    FLook = v;
    Invalidate();
}

void TRirEvozButton::SetDown(bool v)
{
    // A check-style button toggles freely, whatever its group or AllowAllUp, and sends no group
    // broadcast.
    if (FStyle == tasCheck) {
        FDown = v;
        Invalidate();
        return;
    }
    // Buttons of other styles always stay up outside a group.
    if (FGroupIndex == 0)
        v = false;
    if (v == FDown)
        return;
    // In a group without AllowAllUp, a down button cannot be released here; it goes up only when
    // another member goes down.
    if (FDown && !FAllowAllUp)
        return;
    FDown = v;
    if (v) {
        if (FState == bsUp)
            Invalidate();
        // Going down sets the exclusive state and tells the group, so a member that was down
        // releases.
        FState = bsExclusive;
        UpdateExclusive();
    } else {
        FState = bsUp;
        Invalidate();
    }
}

void TRirEvozButton::UpdateExclusive()
{
    if (!GetParent())
        return;
    // WParam carries the group index and LParam carries this button as TObject; the siblings'
    // Dispatch reads both.
    TMessage msg { CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0 };
    GetParent()->Broadcast(msg);
}

// The desktop's colour scheme picks the preset: blue, olive, silver, or the
// plain one when no visual style is in use.
void TRirEvozButton::ThemeAdapt()
{
    // Preset 1 is used unless a visual style is active and its colour name matches one of the
    // three names below.
    int look = 1;
    if (GridPlatform::WindowsAbove(5, 0) && IsThemeActive()) {
        Char file[260] {}, color[260] {}, size[260] {};
        if (SUCCEEDED(GetCurrentThemeName(file, 260, color, 260, size, 260))) {
            const String name(color);
            if (name == u"NormalColor")
                look = 2;
            else if (name == u"HomeStead")
                look = 3;
            else if (name == u"Metallic")
                look = 4;
        }
    }
    SetLook(look);
}

void TRirEvozButton::BuildShade()
{
    if (FGlyph->GetEmpty()) {
        FGlyphShade->SetSize(0, 0);
        return;
    }
    const int w = FGlyph->GetWidth(), h = FGlyph->GetHeight();
    FGlyphShade->SetSize(w, h);
    TCanvas* src = FGlyph->GetCanvas();
    TCanvas* dst = FGlyphShade->GetCanvas();
    // The bottom-left pixel sets the transparent colour, compared without the top byte.
    const TColor transparent = TColor(src->GetPixel(0, h - 1) & 0xFFFFFF);
    // Every other pixel becomes one flat colour, so the shade is a silhouette of the glyph.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst->SetPixel(x, y, TColor(src->GetPixel(x, y) & 0xFFFFFF) == transparent ? transparent : TColor(0x808080));
}

// ---- messages and mouse ----

void TRirEvozButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
        auto* sender = dynamic_cast<TRirEvozButton*>(reinterpret_cast<TObject*>(Message.LParam));
        // Only other buttons with the same group index react; the sender itself is skipped.
        if (sender && sender != this && int(Message.WParam) == FGroupIndex) {
            // This button releases only when both it and the sender are down; a linked TAction is
            // unchecked so the action follows.
            if (sender->FDown && FDown) {
                FDown = false;
                FState = bsUp;
                if (auto* A = dynamic_cast<TAction*>(GetAction()))
                    A->SetChecked(false);
                Invalidate();
            }
            // Each member takes the sender's AllowAllUp, which keeps the group consistent.
            FAllowAllUp = sender->FAllowAllUp;
        }
        // The message is consumed here and not passed to the base class.
        return;
    }
    case WM_LBUTTONDBLCLK:
        // A double click is first handled as a plain button-down so the second click still
        // presses; DblClick fires only when the button is down.
        Message.Msg = WM_LBUTTONDOWN;
        TGraphicControl::Dispatch(Message);
        Message.Msg = WM_LBUTTONDBLCLK;
        if (FDown)
            DblClick();
        return;
    case CM_DIALOGCHAR:
        // An accelerator clicks only when the button is enabled up the parent chain, visible, and
        // the parent is showing; it does not change Down.
        if (IsAccel(WORD(Message.WParam), GetCaption()) && IsEnabledInChain() && GetVisible() && GetParent()
            && GetParent()->IsShowing()) {
            Click();
            Message.Result = 1;
            return;
        }
        TGraphicControl::Dispatch(Message);
        return;
    case CM_ENABLEDCHANGED:
        TGraphicControl::Dispatch(Message);
        // Hover is checked again after enabling, because MouseEnter ignores a disabled button.
        UpdateTracking();
        Invalidate();
        return;
    case CM_FONTCHANGED: case CM_TEXTCHANGED: case CM_SYSCOLORCHANGE:
        TGraphicControl::Dispatch(Message);
        Invalidate();
        return;
    case WM_THEMECHANGED: case CM_THEMEADAPT:
        TGraphicControl::Dispatch(Message);
        if (FAutoThemeAdapt)
            ThemeAdapt();
        return;
    default:
        TGraphicControl::Dispatch(Message);
    }
}

void TRirEvozButton::UpdateTracking()
{
    // Only flat buttons paint a hot look, so only they track hover.
    if (!FFlat || !GetEnabled() || !GetParent())
        return;
    POINT p;
    if (!GetCursorPos(p))
        return;
    // The enter or leave message is sent only when the control under the cursor disagrees with
    // FMouseInControl.
    const bool over = FindDragTarget(TPoint(p), true) == this;
    if (over != FMouseInControl)
        Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TRirEvozButton::MouseEnter()
{
    const bool autoDragged = GetDragMode() == dmAutomatic && Dragging();
    // There is no hot look while auto-dragging or while any window holds the mouse capture.
    if (GetEnabled() && !autoDragged && !GetCapture()) {
        FMouseInControl = true;
        Invalidate();
    }
    TGraphicControl::MouseEnter();
}

void TRirEvozButton::MouseLeave()
{
    // During a press the hot flag is kept, so leaving the button does not drop the pressed
    // colours.
    if (GetEnabled() && !FDragging) {
        FMouseInControl = false;
        Invalidate();
    }
    TGraphicControl::MouseLeave();
}

void TRirEvozButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled())
        return;
    // A press in the right DropDownZone pixels (for a width of 40, x from 28 on) runs OnDropDown,
    // then opens the menu at the bottom-left corner; no press state or Click follows.
    if (FDropDownButton && X >= GetWidth() - DropDownZone) {
        FState = bsUp;
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu) {
            const TPoint at = ClientToScreen({ 0, GetHeight() });
            FDropDownMenu->Popup(at.X, at.Y);
        }
        return;
    }
    // A button that is already down keeps its exclusive look while pressed; a check-style button
    // shows pressed either way.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    if (FStyle == tasCheck) {
        FState = bsDown;
        Invalidate();
    }
    // Marks a press in progress; MouseMove and MouseUp ignore the pointer otherwise.
    FDragging = true;
}

void TRirEvozButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) {
        UpdateTracking();
        return;
    }
    // The right and bottom edge pixels count as outside here.
    const bool inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y < GetClientHeight();
    // A down button stays exclusive wherever the pointer goes; an up button shows down only while
    // the pointer is inside.
    TButtonState next = FDown ? bsExclusive : (inside ? bsDown : bsUp);
    if (FStyle == tasCheck && FDown)
        next = bsDown;
    if (next != FState) {
        FState = next;
        Invalidate();
    }
}

void TRirEvozButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y < GetClientHeight();
    // Outside a group only a check-style button changes Down; any other button just pops up.
    if (FGroupIndex == 0) {
        FState = bsUp;
        if (FStyle == tasCheck && inside)
            SetDown(!FDown);
    } else if (inside) {
        // Inside a group, Down is flipped through SetDown, which refuses to release a button
        // without AllowAllUp.
        SetDown(!FDown);
        if (FDown && FStyle != tasCheck)
            FState = bsExclusive;
    } else if (FDown) {
        FState = bsExclusive;
    }
    if (FStyle == tasCheck && !FDown)
        FState = bsUp;
    Invalidate();
    // Click follows only a release inside, after Down has changed, so handlers see the new state.
    if (inside)
        Click();
    // Hover is checked again because the pointer may have left during the press.
    UpdateTracking();
}

// ---- painting ----

void TRirEvozButton::DrawGradient(TColor From, TColor To, TColor Border, const TRect& R)
{
    TCanvas* c = GetCanvas();
    const TColor from = ColorToRGB(From), to = ColorToRGB(To);
    const int h = R.Height();
    for (int i = 0; i < GradientSteps; ++i) {
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            // For example, a channel going from 0 to 160 is 8*160/16 = 80 in band 8; the last band
            // reaches 150, not To itself.
            const int a = Channel(from, k * 8), b = Channel(to, k * 8);
            rgb[k] = std::clamp(a + int(Round(double(i) * (b - a) / GradientSteps)), 0, 255);
        }
        const TColor band = TColor(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
        // Band tops follow i*h/16 and each band is one step tall plus one pixel, so rounding
        // leaves no gap; the last band is clipped to R.Bottom.
        const int top = R.Top + int(Round(double(i) * h / GradientSteps));
        const int bottom = top + int(Round(double(h) / GradientSteps)) + 1;
        c->GetPen()->SetColor(band);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(band);
        c->Rectangle(R.Left, top, R.Right, std::min(bottom, R.Bottom));
    }
    if (Border != clNone) {
        c->GetPen()->SetColor(Border);
        c->GetBrush()->SetStyle(bsClear);
        c->Rectangle(R);
    }
}

TRect TRirEvozButton::PaintFlatBackground(TButtonState State, bool Hot)
{
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    // The area shrinks by one pixel when there is no down border or the corners are rounded.
    if (FBorderDownColor == clNone || FRounded)
        r.Inflate(-1, -1);
    c->GetBrush()->SetStyle(bsSolid);
    if (!Hot) {
        // When not hot, a down check-style button shows the checked colours; any other button
        // shows the normal colour or gradient.
        if (FDown && FStyle == tasCheck) {
            if (FColorCheckedTo != clNone) {
                DrawGradient(FColorChecked, FColorCheckedTo, FBorderDownColor, r);
            } else {
                c->GetPen()->SetColor(FBorderDownColor == clNone ? FColorChecked : FBorderDownColor);
                c->GetBrush()->SetColor(FColorChecked);
                c->Rectangle(r);
            }
        } else if (FColorTo == clNone) {
            c->GetBrush()->SetColor(FColor);
            c->FillRect(r);
        } else {
            // Rounded buttons get their border from RoundRect below, not from the gradient's
            // square border.
            DrawGradient(FColor, FColorTo, FRounded ? clNone : (FDown ? FBorderDownColor : FBorderColor), r);
        }
        if (FBorderColor != clNone) {
            c->GetPen()->SetColor(FBorderColor);
            c->GetBrush()->SetStyle(bsClear);
            if (FRounded)
                c->RoundRect(TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1), 8, 8);
            else
                c->Rectangle(r);
        }
    } else {
        TColor color = FColorHot, colorTo = FColorHotTo, border = FBorderHotColor;
        // When hot, pressed uses the down colours, a down check-style button uses the checked
        // colours, and anything else uses the hot colours.
        if (State == bsDown) {
            color = FColorDown;
            colorTo = FColorDownTo;
            border = FBorderDownColor;
        } else if (FDown && FStyle == tasCheck) {
            color = FColorChecked;
            colorTo = FColorCheckedTo;
            border = FBorderDownColor;
        }
        if (colorTo == clNone) {
            c->GetPen()->SetColor(border == clNone || FRounded ? color : border);
            c->GetBrush()->SetColor(color);
            c->Rectangle(r);
        } else {
            DrawGradient(color, colorTo, FRounded ? clNone : border, r);
        }
        if (FRounded && border != clNone) {
            c->GetPen()->SetColor(border);
            c->GetBrush()->SetStyle(bsClear);
            c->RoundRect(TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1), 8, 8);
        }
        // A vertical line in the border colour separates the drop-down zone.
        if (FDropDownButton && border != clNone) {
            c->GetPen()->SetColor(border);
            c->MoveTo(r.Right - DropDownZone, r.Top);
            c->LineTo(r.Right - DropDownZone, r.Bottom);
        }
    }
    // The area inside the painted frame is returned for the content.
    r.Inflate(-1, -1);
    return r;
}

TRect TRirEvozButton::PaintButtonFrame(TButtonState State, bool Hot, TColor& TextColor)
{
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    const TRect client = GetClientRect();
    const bool enabled = GetEnabled();
    const bool pushed = State == bsDown || State == bsExclusive;
    if (IsVCLStyleActive(StyleServices())) {
        TCustomStyleServices* s = StyleServices();
        // Disabled is tested first, then pushed, then hot.
        const TThemedButton part = !enabled ? tbPushButtonDisabled
            : pushed                        ? tbPushButtonPressed
            : Hot                           ? tbPushButtonHot
                                            : tbPushButtonNormal;
        const TThemedElementDetails details = s->GetElementDetails(part);
        s->DrawElement(dc, details, client);
        s->GetElementColor(details, ecTextColor, TextColor);
    } else if (HTHEME theme = FAutoXPStyle && FIsComCtl6 && GridPlatform::WindowsAbove(5, 0) && IsThemeActive()
                   ? OpenThemeData(GetParent() ? GetParent()->GetHandle() : nullptr, u"button")
                   : nullptr) {
        // This path runs only with AutoXPStyle, ComCtl32 6, WindowsAbove(5, 0) and an active
        // theme, and only when OpenThemeData returns a theme; otherwise DrawFrameControl draws the
        // frame.
        RECT rc = client;
        // State 3 is used for pushed, 2 for hot and 1 otherwise.
        DrawThemeBackground(theme, dc, 1, pushed ? 3 : Hot ? 2 : 1, &rc, nullptr);
        CloseThemeData(theme);
    } else {
        RECT rc = client;
        DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? UINT(DFCS_PUSHED) : 0u));
        c->Refresh();
    }
    TRect content = client;
    // The content keeps a 2-pixel frame clear.
    content.Inflate(-2, -2);
    return content;
}

void TRirEvozButton::Paint()
{
    const bool enabled = GetEnabled();
    // Disabling cancels any press; on re-enabling, the state is rebuilt from Down and the group.
    if (!enabled) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TButtonState state = FState;
    // A down check-style button always paints as pressed.
    if (FStyle == tasCheck && FDown)
        state = bsDown;
    // There is no hot look in the designer.
    const bool hot = FMouseInControl && enabled && !Designing();
    TColor textColor = GetFont()->GetColor();
    const TRect content = FFlat ? PaintFlatBackground(state, hot) : PaintButtonFrame(state, hot, textColor);
    PaintContent(content, state, hot, textColor);
}

void TRirEvozButton::PaintContent(TRect Content, TButtonState State, bool Hot, TColor TextColor)
{
    TCanvas* c = GetCanvas();
    const bool enabled = GetEnabled();
    TPoint offset { 0, 0 };
    if (State == bsDown || State == bsExclusive) {
        // An exclusive button is filled with the checked colours, unless it is a hot flat button,
        // which keeps its hot background.
        if (State == bsExclusive && (!FFlat || !Hot)) {
            const TRect fill(Content.Left - 1, Content.Top - 1, Content.Right + 1, Content.Bottom + 1);
            if (FColorCheckedTo != clNone) {
                DrawGradient(FColorChecked, FColorCheckedTo, clNone, fill);
            } else {
                c->GetBrush()->SetStyle(bsSolid);
                c->GetBrush()->SetColor(FColorChecked);
                c->FillRect(fill);
            }
        }
        // Framed buttons move their content one pixel down and right when pressed, except in the
        // designer.
        if (!FFlat && !Designing())
            offset = { 1, 1 };
    }
    // A hot, shaded, flat button lifts its content one pixel up and left so the shade under it
    // shows.
    if (FFlat && Hot && enabled && FShaded && State != bsDown)
        offset = { -1, -1 };

    if (FDropDownButton) {
        // A small downward triangle is drawn in the font colour inside the drop-down zone, and the
        // zone is then taken out of the content area.
        const int m = Content.Top + Content.Height() / 2 - 1;
        c->GetPen()->SetColor(GetFont()->GetColor());
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(GetFont()->GetColor());
        c->Polygon({ { Content.Right - 8, m }, { Content.Right - 4, m }, { Content.Right - 6, m + 2 } });
        Content.Right -= DropDownZone;
    }

    // The glyph for the state; a grouped down button shows its down look.
    const TButtonState layoutState = FDown && FGroupIndex != 0 ? bsDown : State;
    const bool pressed = layoutState == bsDown || layoutState == bsExclusive;
    TBitmap* glyph = nullptr;
    // The glyph is chosen in this order: disabled; then hot (the down glyph if pressed, none in
    // the designer); then pressed. An empty choice falls back to Glyph, and an empty Glyph means
    // no glyph is drawn at all.
    if (!enabled)
        glyph = FGlyphDisabled.get();
    else if (Hot)
        glyph = pressed ? FGlyphDown.get() : Designing() ? nullptr : FGlyphHot.get();
    else if (pressed)
        glyph = FGlyphDown.get();
    if (!glyph || glyph->GetEmpty())
        glyph = FGlyph.get();
    if (FGlyph->GetEmpty())
        glyph = nullptr;

    const String caption = FShowCaption ? GetCaption() : String();
    TSize textSize {};
    if (!caption.empty()) {
        c->GetFont()->Assign(GetFont());
        TRect calc(0, 0, GetClientWidth(), 0);
        String text = caption;
        // Only the single-line caption is measured here; it is drawn after CalcLayout has placed
        // it.
        c->TextRect(calc, text, { tfCalcRect, tfSingleLine });
        textSize = { calc.Width(), calc.Height() };
    }
    const TSize glyphSize = glyph ? TSize { glyph->GetWidth(), glyph->GetHeight() } : TSize {};
    TPoint glyphPos, textPos;
    CalcLayout(Content, glyphSize, textSize, glyphPos, textPos);
    // CalcLayout works relative to Content, so positions move into client coordinates and the
    // pressed or lifted offset is added.
    glyphPos.X += Content.Left + offset.X;
    glyphPos.Y += Content.Top + offset.Y;
    textPos.X += Content.Left + offset.X;
    textPos.Y += Content.Top + offset.Y;

    if (glyph) {
        if (Hot && FShaded && enabled && layoutState != bsDown && !FGlyphShade->GetEmpty()) {
            // With a caption the shade is drawn 2 pixels down and right of the glyph; a glyph
            // without a caption has its shade directly under it.
            const int shift = caption.empty() ? 0 : 2;
            DrawGlyphTransparent(c, glyphPos.X + shift, glyphPos.Y + shift, FGlyphShade.get());
        }
        DrawGlyphTransparent(c, glyphPos.X, glyphPos.Y, glyph);
    }
    if (caption.empty())
        return;
    c->GetFont()->Assign(GetFont());
    c->GetBrush()->SetStyle(bsClear);
    TRect r(textPos.X, textPos.Y, textPos.X + textSize.cx, textPos.Y + textSize.cy);
    if (FFlat && Hot && FShaded && enabled && !Designing() && !pressed)
        r.Offset(1, 1);
    const TTextFormat format { tfCenter, tfVerticalCenter, tfSingleLine };
    // Disabled text outside VCL styles is drawn embossed: a highlight copy one pixel down and
    // right, then the shadow colour on top.
    if (!enabled && !IsVCLStyleActive(StyleServices())) {
        TRect lit = r;
        lit.Offset(1, 1);
        String text = caption;
        c->GetFont()->SetColor(clBtnHighlight);
        c->TextRect(lit, text, format);
        TextColor = clBtnShadow;
    }
    String text = caption;
    c->GetFont()->SetColor(TextColor);
    c->TextRect(r, text, format);
}

void TRirEvozButton::CalcLayout(const TRect& Client, TSize Glyph, TSize Text, TPoint& GlyphPos, TPoint& TextPos) const
{
    TButtonLayout layout = FLayout;
    // Right-to-left reading swaps the sides.
    if (UseRightToLeftAlignment()) {
        if (layout == blGlyphLeft)
            layout = blGlyphRight;
        else if (layout == blGlyphRight)
            layout = blGlyphLeft;
    }
    const int w = Client.Width(), h = Client.Height();
    GlyphPos = { (w - Glyph.cx) / 2, (h - Glyph.cy) / 2 };
    TextPos = { (w - Text.cx) / 2, (h - Text.cy) / 2 };
    // Without a caption the glyph stays centred.
    if (Text.cx == 0)
        return;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const int avail = horizontal ? w : h;
    const int g = horizontal ? Glyph.cx : Glyph.cy;
    const int t = horizontal ? Text.cx : Text.cy;
    int margin = FMargin;
    // Without a glyph there is no spacing.
    int spacing = Glyph.cx == 0 ? 0 : FSpacing;
    // A value of -1 shares out the free length; with a width of 100, a glyph of 16, text of 40 and
    // both values at -1, margin and spacing are (100-16-40)/3 = 14.
    if (margin == -1) {
        if (spacing == -1)
            margin = spacing = (avail - g - t) / 3;
        else
            margin = (avail - g - spacing - t) / 2;
    } else if (spacing == -1) {
        // With a fixed margin of 4 in the same case, spacing becomes (100-4-16-40)/2 = 20.
        spacing = (avail - margin - g - t) / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        GlyphPos.X = margin;
        TextPos.X = margin + g + spacing;
        break;
    case blGlyphRight:
        // Glyph-right measures the margin from the right edge and places the text to the left of
        // the glyph.
        GlyphPos.X = w - margin - g;
        TextPos.X = GlyphPos.X - spacing - t;
        break;
    case blGlyphTop:
        // The top and bottom layouts use heights and move only Y; X stays centred.
        GlyphPos.Y = margin;
        TextPos.Y = margin + g + spacing;
        break;
    case blGlyphBottom:
        GlyphPos.Y = h - margin - g;
        TextPos.Y = GlyphPos.Y - spacing - t;
        break;
    }
}
