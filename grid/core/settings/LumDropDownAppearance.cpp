/*
 * Holds the drop-down strip behaviour: the banded gradient painter, header and footer buttons that
 * report changes to their collection, and strip appearances that pass those reports on. A button's
 * Caption, Enabled or Width change reaches THeaderButtons::ButtonChanged and then the collection's
 * OnChange. Each strip hooks that OnChange to raise OnButtonsChanged with itself as sender. Header
 * and footer Assign copy only from their own class and share CopyColors.
 */
#include "grid/core/settings/LumDropDownAppearance.h"

#include <algorithm>

#include "platform/rtl/MathUtils.h"

QT_PUBLISHED(THeaderButton, QT_PROP(Caption), QT_PROP(ImageIndex), QT_PROP(Enabled), QT_PROP(Height), QT_PROP(Width))
QT_PUBLISHED(TFooterButton, QT_PROP(ModalResult))
QT_PUBLISHED(THeaderButtons)
QT_PUBLISHED(TFooterButtons)
QT_PUBLISHED(TStripAppearance, QT_PROP(Visible), QT_PROP(Height), QT_PROP(BorderWidth), QT_PROP(ImageIndex),
    QT_PROP(Caption), QT_PROP_T(ColorTo, u"TColor"), QT_PROP_T(Color, u"TColor"), QT_PROP_T(BorderColor, u"TColor"),
    QT_PROP(Font), QT_PROP(GradientDirection), QT_PROP(ButtonAlignment))
QT_PUBLISHED(THeaderAppearance, QT_PROP(Buttons))
QT_PUBLISHED(TFooterAppearance, QT_PROP(Buttons), QT_PROP(SizeGrip))

namespace LumDropDown {

namespace {

// Keeps a computed channel within 0..255 before it goes into RGB.
BYTE ClampChannel(Int64 v) { return BYTE(std::clamp<Int64>(v, 0, 255)); }

} // namespace

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R, int Steps)
{
    if (Steps <= 0)
        Steps = 1;
    // One pixel comes off the far edge along the gradient. The extra pixel each band gets then
    // makes the last band end exactly at R's far edge.
    TRect W = R;
    if (Horizontal)
        --W.Right;
    else
        --W.Bottom;
    const TColor From = ColorToRGB(FromColor), To = ColorToRGB(ToColor);
    const int F[3] = { GetRValue(From), GetGValue(From), GetBValue(From) };
    double Step[3];
    const int T[3] = { GetRValue(To), GetGValue(To), GetBValue(To) };
    for (int c = 0; c < 3; ++c)
        Step[c] = double(T[c] - F[c]) / Steps;
    // Example: a horizontal R 81 pixels wide with Steps 3 gives W 80 wide and Band about 26.67.
    // BandPixels is then 28, the offsets are 0, 27 and 53, and the bands cover 0-28, 27-55 and
    // 53-81.
    const double Band = double(Horizontal ? W.Right - W.Left : W.Bottom - W.Top) / Steps;
    const int BandPixels = int(RoundHalfEven(Band)) + 1;
    for (int n = 0; n < Steps; ++n) {
        // Band n gets From plus n steps, so red 0 to 90 in 3 steps paints 0, 30 and 60; the last
        // band stays one step short of ToColor.
        const TColor C = TColor(RGB(ClampChannel(F[0] + RoundHalfEven(n * Step[0])),
            ClampChannel(F[1] + RoundHalfEven(n * Step[1])), ClampChannel(F[2] + RoundHalfEven(n * Step[2]))));
        Canvas->GetPen()->SetColor(C);
        Canvas->GetBrush()->SetColor(C);
        const int O = int(RoundHalfEven(n * Band));
        if (Horizontal)
            Canvas->FillRect(TRect(W.Left + O, W.Top, W.Left + O + BandPixels, W.Bottom));
        else
            Canvas->FillRect(TRect(W.Left, W.Top + O, W.Right, W.Top + O + BandPixels));
    }
}

} // namespace LumDropDown

// ---- buttons ----

void THeaderButton::ButtonChanged()
{
    // A button outside a THeaderButtons collection reports its change to no one.
    if (auto* Buttons = dynamic_cast<THeaderButtons*>(GetCollection()))
        Buttons->ButtonChanged();
}

void THeaderButton::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    ButtonChanged();
}

void THeaderButton::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    ButtonChanged();
}

void THeaderButton::SetWidth(int Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    ButtonChanged();
}

void THeaderButton::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<THeaderButton*>(Source);
    if (!S) {
        // A source that is not a header button is left to TCollectionItem.
        TCollectionItem::Assign(Source);
        return;
    }
    // Caption, Enabled and Width go through their setters, so each one that differs raises
    // ButtonChanged, up to three times; ImageIndex and Height are copied without notice.
    SetCaption(S->FCaption);
    FImageIndex = S->FImageIndex;
    SetEnabled(S->FEnabled);
    FHeight = S->FHeight;
    SetWidth(S->FWidth);
}

void TFooterButton::Assign(TPersistent* Source)
{
    // Shared fields are copied first. ModalResult comes only from another footer button, and a
    // header-button source leaves it as it was.
    THeaderButton::Assign(Source);
    if (auto* S = dynamic_cast<TFooterButton*>(Source))
        FModalResult = S->FModalResult;
}

// ---- appearances ----

TStripAppearance::TStripAppearance(TComponent* AOwner, std::unique_ptr<THeaderButtons> Buttons)
    : FOwner(AOwner)
    , FFont(std::make_unique<TFont>())
    , FButtons(std::move(Buttons))
{
    FFont->SetHeight(-11);
    // The handler captures this; FButtons is a member, so it is destroyed along with the strip.
    FButtons->OnChange = [this](TObject*) {
        if (OnButtonsChanged)
            OnButtonsChanged(this);
    };
}

TStripAppearance::~TStripAppearance() = default;

void TStripAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TStripAppearance::SetVisible(bool Value)
{
    // Equal values return early, so repeating the current Visible raises no OnChange.
    if (FVisible == Value)
        return;
    FVisible = Value;
    Changed();
}

void TStripAppearance::CopyColors(const TStripAppearance& S)
{
    FColor = S.FColor;
    FColorTo = S.FColorTo;
    FBorderColor = S.FBorderColor;
    FGradientDirection = S.FGradientDirection;
    FFont->Assign(S.FFont.get());
}

THeaderAppearance::THeaderAppearance(TComponent* AOwner)
    : TStripAppearance(AOwner, std::make_unique<THeaderButtons>(AOwner))
{
    FFont->SetName(u"MS Sans Serif");
}

void THeaderAppearance::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<THeaderAppearance*>(Source);
    if (!S)
        return;
    CopyColors(*S);
    FCaption = S->FCaption;
    FImageIndex = S->FImageIndex;
    FBorderWidth = S->FBorderWidth;
    FHeight = S->FHeight;
    // Visible goes through its setter and raises OnChange only if it differs; the buttons are
    // copied after that.
    SetVisible(S->FVisible);
    FButtonAlignment = S->FButtonAlignment;
    FButtons->Assign(S->FButtons.get());
}

void THeaderAppearance::AssignColors(TPersistent* Source)
{
    if (auto* S = dynamic_cast<THeaderAppearance*>(Source))
        CopyColors(*S);
}

TFooterAppearance::TFooterAppearance(TComponent* AOwner)
    : TStripAppearance(AOwner, std::make_unique<TFooterButtons>(AOwner))
{
}

void TFooterAppearance::SetCaption(const String& Value)
{
    FCaption = Value;
    Changed();
}

void TFooterAppearance::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TFooterAppearance*>(Source);
    if (!S)
        return;
    CopyColors(*S);
    FCaption = S->FCaption;
    // Same fields as the header copy, plus SizeGrip.
    FSizeGrip = S->FSizeGrip;
    FBorderWidth = S->FBorderWidth;
    FHeight = S->FHeight;
    FImageIndex = S->FImageIndex;
    SetVisible(S->FVisible);
    FButtonAlignment = S->FButtonAlignment;
    FButtons->Assign(S->FButtons.get());
}

void TFooterAppearance::AssignColors(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TFooterAppearance*>(Source))
        CopyColors(*S);
}
