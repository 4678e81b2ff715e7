/*
 * Paints the arrow button of the drop-down edits and hosts it in a window control that sizes it
 * and forwards its clicks. TDropDownEditButton must be owned by a TLumCustomDropDown, and its
 * constructor throws otherwise. It creates one TLumDropDownSpeedButton as its child, which finds
 * the drop-down again through its owner to read colours and the enabled, read-only and
 * dropped-down state. PaintDropDown tries, in order, custom button colours, a glyph, the active
 * VCL style, the system combobox theme and classic drawing. PaintButton handles the push-button
 * style. The host's width is forced to FBWidth whenever it is sized or loaded.
 */
#include "dropdown/LumDropDownButton.h"

#include "dropdown/LumCustomDropDown.h"
#include "grid/core/util/GridPlatform.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Themes.h"
#include "richtext/LumStyles.h"

QT_PUBLISHED(TLumDropDownSpeedButton, QT_PROP(ButtonStyle), QT_PROP(Etched), QT_PROP(Focused))
QT_PUBLISHED(TDropDownEditButton, QT_PROP(Glyph), QT_PROP(ButtonCaption), QT_PROP_T(NumGlyphs, u"TNumGlyphs"),
    QT_PROP(FocusControl))

namespace {

// Rounds half to even; for example, 3 at scale 1.5 gives 4.5, which rounds to 4.
int ScaledOf(double Scale, int k) { return int(RoundHalfEven(k * Scale)); }

} // namespace

namespace LumDropDown {

void DrawChevron(TCanvas* Canvas, const TRect& R, double Scale, TColor Color)
{
    Canvas->GetPen()->SetColor(Color);
    // The pen width is the integer part of the scale, never below 1; it is reset to 1 at the end.
    Canvas->GetPen()->SetWidth(std::max(1, int(Scale)));
    const int cx = R.Left + (R.Right - R.Left) / 2, cy = R.Top + (R.Bottom - R.Top) / 2;
    auto r = [Scale](int k) { return ScaledOf(Scale, k); };
    // The shape depends on whether one scaled unit is odd. At scale 1 the arms span 3 px each way;
    // at scale 2 they span r(4) = 8. The right end is pushed out by one pixel because GDI lines
    // leave out their last point, which keeps both arms the same length.
    if (r(1) % 2 != 0)
        Canvas->Polyline({ { cx - r(3), cy - r(1) }, { cx, cy + r(2) }, { cx + r(3) + 1, cy - r(1) - 1 } });
    else
        Canvas->Polyline({ { cx - r(4), cy - r(2) }, { cx, cy + r(1) + 1 }, { cx + r(4) + 1, cy - r(2) - 1 } });
    Canvas->GetPen()->SetWidth(1);
}

} // namespace LumDropDown

// ---- TLumDropDownSpeedButton ----

TLumDropDownSpeedButton::TLumDropDownSpeedButton(TComponent* AOwner)
    : TSpeedButton(AOwner)
{
    // Version 6 of the common controls is the one that draws visual styles, so theming is used
    // only from there on.
    FIsWinXP = GridPlatform::ComCtl32MajorVersion > 5;
}

void TLumDropDownSpeedButton::SetButtonStyle(TButtonStyle Value)
{
    FButtonStyle = Value;
    Invalidate();
}

void TLumDropDownSpeedButton::SetEtched(bool Value)
{
    if (FEtched == Value)
        return;
    FEtched = Value;
    Invalidate();
}

void TLumDropDownSpeedButton::SetFocused(bool Value)
{
    if (FFocused == Value)
        return;
    FFocused = Value;
    Invalidate();
}

bool TLumDropDownSpeedButton::IsDown() const
{
    // Counts both the down and the latched exclusive states, but FUp overrides either one.
    return (GetState() == bsDown || GetState() == bsExclusive) && !FUp;
}

void TLumDropDownSpeedButton::MouseEnter()
{
    TSpeedButton::MouseEnter();
    FHot = true;
    Invalidate();
}

void TLumDropDownSpeedButton::MouseLeave()
{
    TSpeedButton::MouseLeave();
    FHot = false;
    Invalidate();
}

bool TLumDropDownSpeedButton::ThemesActive() const { return FIsWinXP && IsThemeActive(); }

TDropDownEditButton* TLumDropDownSpeedButton::EditButton() const
{
    // Returns null when the button is not owned by a TDropDownEditButton, and then DropDown is
    // null too.
    return dynamic_cast<TDropDownEditButton*>(const_cast<TLumDropDownSpeedButton*>(this)->GetOwner());
}

TLumCustomDropDown* TLumDropDownSpeedButton::DropDown() const
{
    TDropDownEditButton* Button = EditButton();
    return Button ? Button->GetDropDown() : nullptr;
}

void TLumDropDownSpeedButton::Paint()
{
    if (FButtonStyle == bsButton)
        PaintButton();
    else
        PaintDropDown();
}

void TLumDropDownSpeedButton::PaintDropDown()
{
    TCanvas* Canvas = GetCanvas();
    TDropDownEditButton* Owner = EditButton();
    TLumCustomDropDown* Edit = DropDown();
    const TRect R = GetClientRect();
    const bool Down = IsDown();

    // This path is used only when the host has a button colour. The down colour is assigned after
    // the hot one, so it wins when both apply.
    if (Owner && Owner->GetButtonColor() != clNone) {
        FDPIScale = float(ScaleFactorForControl(this, Canvas));
        TColor Face = Owner->GetButtonColor();
        if (FHot)
            Face = Owner->GetButtonColorHot();
        if (Down)
            Face = Owner->GetButtonColorDown();
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(Face);
        Canvas->GetPen()->SetColor(Face);
        Canvas->FillRect(R);
        // Draws a line down the button's left edge in the edit's border colour.
        if (Edit && Edit->GetBorderColor() != clNone) {
            Canvas->GetPen()->SetColor(Edit->GetBorderColor());
            Canvas->MoveTo(R.Left, R.Top);
            Canvas->LineTo(R.Left, R.Bottom);
        }
        TColor Arrow = Owner->GetButtonTextColor();
        if (FHot)
            Arrow = Owner->GetButtonTextColorHot();
        if (Down)
            Arrow = Owner->GetButtonTextColorDown();
        LumDropDown::DrawChevron(Canvas, R, FDPIScale, Arrow);
        return;
    }

    TBitmap* Glyph = GetGlyph();
    // A non-empty glyph is drawn on a grey-framed face, centred, or at 0 on any axis where it is
    // larger than the button.
    if (Glyph && !Glyph->GetEmpty()) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clBtnFace);
        Canvas->GetPen()->SetColor(TColor(0x808080));
        Canvas->Rectangle(R);
        // A copy is drawn so that making it transparent leaves the button's own glyph unchanged.
        TBitmap Shown;
        Shown.Assign(Glyph);
        Shown.SetTransparent(true);
        const int X = Glyph->GetWidth() < GetWidth() ? (GetWidth() - Glyph->GetWidth()) / 2 : 0;
        const int Y = Glyph->GetHeight() < GetHeight() ? (GetHeight() - Glyph->GetHeight()) / 2 : 0;
        Canvas->Draw(X, Y, &Shown);
        return;
    }

    if (GetStyleElements().Contains(seClient) && IsVCLStyleActive()) {
        const bool DroppedDown = Edit && Edit->GetDroppedDown();
        // Shown as pressed while the mouse holds it down and also while the edit's list is open.
        const TThemedComboBox Part = Down || DroppedDown ? tcDropDownButtonPressed
            : FHot                                      ? tcDropDownButtonHot
                                                        : tcDropDownButtonNormal;
        StyleServices()->DrawElement(Canvas->GetHandle(), StyleServices()->GetElementDetails(Part), R);
        return;
    }

    if (ThemesActive() && GetParent()) {
        if (HTHEME Theme = OpenThemeData(GetParent()->GetHandle(), u"combobox")) {
            TRect T = R;
            if (HasGetLocaleInfoEx()) {
                T.Left += 1;
            } else {
                T.Inflate(1, 1);
                T.Left += 2;
            }
            int Part = CP_DROPDOWNBUTTON;
            // On these systems the face is first filled with the window colour, and the right-hand
            // combobox part is drawn one pixel wider and one pixel taller at top and bottom.
            if (LumDropDown::IsWindows10() || LumDropDown::IsWindowsMajor6()) {
                Canvas->GetBrush()->SetStyle(bsSolid);
                Canvas->GetBrush()->SetColor(clWindow);
                Canvas->GetPen()->SetColor(clWindow);
                Canvas->Rectangle(T);
                T.Right += 1;
                T.Top -= 1;
                T.Bottom += 1;
                Part = CP_DROPDOWNBUTTONRIGHT;
            }
            const bool Disabled = !(Owner && Owner->GetEnabled()) || !(Edit && Edit->GetEnabled())
                || (Edit && Edit->GetReadOnly());
            // Theme states 1 to 4 are normal, hot, pressed and disabled. Disabled applies when
            // either the host or the edit is missing or disabled, or when the edit is read-only.
            const int State = Disabled ? 4 : Down || (Edit && Edit->GetDroppedDown()) ? 3 : FHot ? 2 : 1;
            RECT Rc = T;
            DrawThemeBackground(Theme, Canvas->GetHandle(), Part, State, &Rc, nullptr);
            CloseThemeData(Theme);
            return;
        }
    }

    // Classic: the platform's button face with a light inner frame and a
    // small black triangle.
    TSpeedButton::Paint();
    Canvas->GetPen()->SetWidth(1);
    Canvas->GetPen()->SetColor(clBtnFace);
    Canvas->Polyline({ { GetWidth() - 2, 0 }, { 0, 0 }, { 0, GetHeight() - 1 } });
    Canvas->GetPen()->SetColor(clWhite);
    Canvas->Polyline({ { GetWidth() - 3, 1 }, { 1, 1 }, { 1, GetHeight() - 2 } });
    Canvas->GetPen()->SetColor(clBlack);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clBlack);
    // The classic triangle uses fixed, unscaled coordinates.
    Canvas->Polygon({ { 5, 7 }, { 11, 7 }, { 8, 10 } });
}

void TLumDropDownSpeedButton::PaintButton()
{
    TCanvas* Canvas = GetCanvas();
    if (TLumCustomDropDown* Edit = DropDown())
        Canvas->GetFont()->Assign(Edit->GetFont());
    // The theme's state follows "down" (latched too); the face's offset and
    // flat edge follow "pressed" (exactly down, also after SetUp).
    const bool Down = IsDown();
    const bool Pressed = IsPressed();
    TBitmap* Glyph = GetGlyph();
    const bool HasGlyph = Glyph && !Glyph->GetEmpty();
    String Caption = GetCaption();

    if (ThemesActive() && GetParent()) {
        // The client area is filled with the current brush before the themed background goes over
        // it, one pixel larger than the client area.
        Canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
        if (HTHEME Theme = OpenThemeData(GetParent()->GetHandle(), u"button")) {
            RECT Rc { 0, 0, GetWidth() + 1, GetHeight() + 1 };
            const int State = !GetEnabled() ? 4 : Down ? 3 : FHot ? 2 : 1;
            DrawThemeBackground(Theme, Canvas->GetHandle(), BP_PUSHBUTTON, State, &Rc, nullptr);
            CloseThemeData(Theme);
        }
        TRect R = GetClientRect();
        if (HasGlyph) {
            R.Inflate(-2, -2);
            // With a caption, the glyph sits 2 px in from the left and the text follows it.
            // Without one, the glyph is centred horizontally.
            if (!Caption.empty())
                R.Left += 2;
            else if (Glyph->GetWidth() < R.Width())
                R.Left += (R.Width() - Glyph->GetWidth()) / 2;
            if (Glyph->GetHeight() < R.Height())
                R.Top += (R.Height() - Glyph->GetHeight()) / 2;
            if (Pressed)
                R.Offset(1, 1);
            TBitmap Shown;
            Shown.Assign(Glyph);
            Shown.SetTransparent(true);
            Canvas->Draw(R.Left, R.Top, &Shown);
        }
        if (!Caption.empty()) {
            Canvas->GetBrush()->SetStyle(bsClear);
            if (!HasGlyph) {
                R = GetClientRect();
                R.Inflate(-3, -1);
                if (Pressed)
                    R.Offset(1, 1);
                Canvas->TextRect(R, Caption, { tfSingleLine, tfVerticalCenter, tfCenter });
            } else {
                // The caption starts 2 px after the glyph and one pixel above it, running to the
                // button's right edge.
                TRect T(R.Left + Glyph->GetWidth() + 2, R.Top - 1, GetWidth(), GetHeight());
                Canvas->TextRect(T, Caption, { tfSingleLine, tfLeft });
            }
        }
        return;
    }

    if (GetFlat()) {
        const TRect Bounds(0, 0, GetWidth(), GetHeight());
        Canvas->FillRect(Bounds);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clBtnFace);
        Canvas->FillRect(Bounds);
        RECT Edge { 0, 0, GetWidth() + 1, GetHeight() + 1 };
        // The edge is etched or raised according to FEtched, and turns flat while the button is
        // pressed.
        DrawEdge(Canvas->GetHandle(), &Edge, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (Pressed ? BF_FLAT : 0u));
        TRect R = GetClientRect();
        if (HasGlyph) {
            R.Inflate(-3, -3);
            if (Pressed)
                R.Offset(1, 1);
            LumDropDown::DrawTransparentBitmap(Canvas, Glyph, clBtnFace, R);
        }
        if (!Caption.empty()) {
            R.Inflate(-3, -1);
            if (Pressed)
                R.Offset(1, 1);
            Canvas->GetBrush()->SetStyle(bsClear);
            Canvas->TextRect(R, Caption, { tfSingleLine, tfVerticalCenter, tfCenter });
        }
        return;
    }

    // Neither themed nor flat: the base class paints it.
    TSpeedButton::Paint();
}

// ---- TDropDownEditButton ----

TDropDownEditButton::TDropDownEditButton(TComponent* AOwner)
    : TWinControl(AOwner)
{
    FDropDown = dynamic_cast<TLumCustomDropDown*>(AOwner);
    // The owner must be a drop-down, because the speed button reads its colours and state from it.
    if (!FDropDown)
        throw EInvalidCast(u"Invalid class typecast");
    m_controlStyle.Exclude(csAcceptsControls);
    m_controlStyle.Exclude(csSetCaption);
    m_controlStyle.Include(csOpaque);
    CreateSpeedButton();
    FButton->SetButtonStyle(bsDropDown);
    // An empty glyph keeps PaintDropDown off its glyph path.
    TBitmap Empty;
    FButton->SetGlyph(&Empty);
    SetWidth(16);
    SetHeight(25);
    // The width that AdjustButtonBounds forces on every resize.
    FBWidth = 16;
}

void TDropDownEditButton::CreateSpeedButton()
{
    FButton = new TLumDropDownSpeedButton(this);
    FButton->SetParent(this);
    // Clicks are reported from OnMouseUp through ButtonMouseUp, which raises this control's
    // OnClick.
    FButton->OnClick = [](TObject*) { };
    FButton->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState, int, int) {
        ButtonMouseUp(Sender, Button);
    };
    FButton->SetVisible(true);
    FButton->SetEnabled(GetEnabled());
    FButton->SetCaption(String());
}

void TDropDownEditButton::Store(TColor& Field, TColor Value)
{
    // Every colour write repaints the button. The check covers calls made before the button exists
    // or after it has been freed.
    Field = Value;
    if (FButton)
        FButton->Invalidate();
}

void TDropDownEditButton::SetFocusControl(TWinControl* Value)
{
    // A free notification lets Notification clear the pointer when the focus control is destroyed.
    // The owner is left out, since it frees this control itself.
    if (FFocusControl && FFocusControl != GetOwner())
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (FFocusControl && FFocusControl != GetOwner())
        FFocusControl->FreeNotification(this);
}

void TDropDownEditButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (AComponent == FButton)
        FButton = nullptr;
}

void TDropDownEditButton::AdjustButtonBounds(int& W, int H)
{
    // Skipped while loading at run time; Loaded applies the width afterwards. At design time it
    // runs even while loading.
    if (!FButton || (GetComponentState().Contains(csLoading) && !GetComponentState().Contains(csDesigning)))
        return;
    W = FBWidth;
    FButton->SetBounds(0, 0, FBWidth, H);
}

void TDropDownEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The requested width is replaced by FBWidth, and the button is stretched to the requested
    // height.
    AdjustButtonBounds(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TDropDownEditButton::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
    switch (Message.Msg) {
    case WM_SIZE: {
        int W = GetWidth();
        const int H = GetHeight();
        AdjustButtonBounds(W, H);
        // Re-applies the bounds only when the width differs, calling the base directly rather than
        // this class's SetBounds.
        if (W != GetWidth())
            TWinControl::SetBounds(GetLeft(), GetTop(), W, H);
        Message.Result = 0;
        break;
    }
    case CM_ENABLEDCHANGED:
        // Enabled state is passed to the button only at run time.
        if (FButton && !GetComponentState().Contains(csDesigning))
            FButton->SetEnabled(GetEnabled());
        break;
    default:
        break;
    }
}

void TDropDownEditButton::Loaded()
{
    TWinControl::Loaded();
    int W = GetWidth();
    const int H = GetHeight();
    AdjustButtonBounds(W, H);
    if (W != GetWidth())
        TWinControl::SetBounds(GetLeft(), GetTop(), W, H);
}

void TDropDownEditButton::ButtonMouseUp(TObject* Sender, TMouseButton Button)
{
    if (Button != mbLeft)
        return;
    // On a left click, focus goes to the focus control when it can take it and does not already
    // have it; otherwise this control takes focus. OnClick fires only when the sender is the
    // button.
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (GetTabStop() && !Focused() && CanFocus())
        SetFocus();
    if (OnClick && Sender == FButton)
        OnClick(this);
}
