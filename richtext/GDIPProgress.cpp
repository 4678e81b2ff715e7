/*
 * Draws progress bars and status badges onto a GDI+ graphics object through TGDIPFill.
 * TGDIPProgress fills its background, then a progress rectangle sized from min, max and position,
 * then end shadows, the value text and a gloss overlay, in that order. TGDIPStatus draws a
 * pill-shaped badge, sized to its caption or picture when auto-sizing, with centred text and an
 * optional glow. Both forward changes of their fills and fonts to OnChange through Changed(),
 * which stays silent while Assign runs under the FAssigning flag.
 */
#include "richtext/GDIPProgress.h"

#include <algorithm>

#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace LumGDIP;

QT_PUBLISHED(TGDIPProgress, QT_PROP(Transparent), QT_PROP(Shadows), QT_PROP(Overlays), QT_PROP(BackGroundFill),
    QT_PROP(ProgressFill), QT_PROP(Font), QT_PROP(ProgressFont), QT_PROP(ValueFormat), QT_PROP(ValueType),
    QT_PROP(ValuePosition), QT_PROP(ValuePositionLeft), QT_PROP(ValuePositionTop), QT_PROP(ValueVisible))

QT_PUBLISHED(TGDIPStatus, QT_PROP(Fill), QT_PROP(Font), QT_PROP(Spacing), QT_PROP(Glow))

namespace {

// Sets a flag for one scope.
class TFlagGuard {
public:
    // The flag is set for the guard's lifetime and reset to false, not to its earlier value, even
    // when the guarded code raises.
    explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
};

// A copy of the font whose height is the original's scaled once.
std::unique_ptr<TFont> ScaledFont(TFont* font, double scale)
{
    auto copy = std::make_unique<TFont>();
    copy->Assign(font);
    // The height is rounded once from the original, so scaling does not accumulate: a height of
    // -11 at scale 1.5 gives -16.5, which rounds half-even to -16.
    copy->SetHeight(int(RoundHalfEven(font->GetHeight() * scale)));
    return copy;
}

} // namespace

void FillGradientBand(TGPGraphics* g, const TGPRectF& band, ARGB from, ARGB to, LinearGradientMode mode)
{
    // An empty or inverted band draws nothing, so callers can pass bands computed from thin
    // rectangles.
    if (band.Width <= 0 || band.Height <= 0)
        return;
    // The brush spans the band grown by a pixel so its ends are exact.
    const TGPRectF grown { band.X - 1, band.Y - 1, band.Width + 2, band.Height + 2 };
    TGPLinearGradientBrush brush(grown, from, to, mode);
    g->FillRectangle(&brush, band);
}

// ---- TGDIPProgress ----

TGDIPProgress::TGDIPProgress()
    : FBackGroundFill(std::make_unique<TGDIPFill>()), FProgressFill(std::make_unique<TGDIPFill>()),
      FFont(std::make_unique<TFont>()), FProgressFont(std::make_unique<TFont>())
{
    FFont->SetHeight(-11);
    FProgressFont->SetHeight(-11);
    // Each fill and font routes its own change notification into Changed(), so editing any
    // sub-object raises this progress's OnChange.
    auto changed = [this](TObject*) { Changed(); };
    FBackGroundFill->OnChange = changed;
    FProgressFill->OnChange = changed;
    FFont->OnChange = changed;
    FProgressFont->OnChange = changed;
}

TGDIPProgress::~TGDIPProgress() = default;

void TGDIPProgress::Changed()
{
    // Suppressed during Assign so copying many properties does not fire one notification per
    // property; TGDIPProgress::Assign does not fire one afterwards either.
    if (OnChange && !FAssigning)
        OnChange(this);
}

void TGDIPProgress::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPProgress*>(Source);
    // Assigning from another type or from itself does nothing.
    if (!s || s == this)
        return;
    TFlagGuard assigning(FAssigning);
    FBackGroundFill->Assign(s->FBackGroundFill.get());
    FProgressFill->Assign(s->FProgressFill.get());
    SetValueFormat(s->FValueFormat);
    SetValueType(s->FValueType);
    SetValuePositionTop(s->FValuePositionTop);
    SetValuePositionLeft(s->FValuePositionLeft);
    SetValuePosition(s->FValuePosition);
    SetValueVisible(s->FValueVisible);
    FFont->Assign(s->FFont.get());
    FProgressFont->Assign(s->FProgressFont.get());
    SetTransparent(s->FTransparent);
    SetShadows(s->FShadows);
    SetOverlays(s->FOverlays);
}

TGPRectF TGDIPProgress::GetInsideRectF(const TRect& r) const
{
    // Right and bottom are taken as the last pixel inside r, so r = (0,0,100,20) with no border
    // gives {0,0,99,19}.
    float l = float(r.Left), t = float(r.Top), rr = float(r.Right - 1), b = float(r.Bottom - 1);
    if (FBackGroundFill->GetBorderColor() != clNone) {
        const int bw = FBackGroundFill->GetBorderWidth();
        // The inset is 1 for a one-pixel border, otherwise half the width rounded up: width 3
        // gives 2, so the example becomes {2,2,95,15}; width 0 gives 0.
        const float d = bw == 1 ? 1.0f : float((bw + 1) / 2);
        l += d;
        t += d;
        rr -= d;
        b -= d;
    }
    return { l, t, rr - l, b - t };
}

TGPRectF TGDIPProgress::CalculateProgressRectangle(
    const TRect& r, double min, double max, double pos, TGDIPProgressDirection Direction) const
{
    const TGPRectF inside = GetInsideRectF(r);
    const double range = max - min;
    // An empty or inverted range yields no progress at all.
    const double f = range > 0 ? (pos - min) / range : 0.0;
    const bool bordered = FProgressFill->GetBorderColor() != clNone;
    const float bw = bordered ? float(FProgressFill->GetBorderWidth()) : 0.0f;
    const float offset = bw / 2;
    // The upper bound is raised to at least 0 so std::clamp never gets a bound below its lower
    // one; positions outside min..max give an empty or full bar.
    auto lengthOf = [&](float usable) { return float(std::clamp(f * usable, 0.0, double(std::max(usable, 0.0f)))); };
    if (Direction == pbdHorizontal) {
        // Example: inside width 95, progress border 2, range 0..100, position 40: usable 93,
        // length 37.2, starting at x = inside.X + 1.
        const float length = lengthOf(inside.Width - bw);
        return { inside.X + offset, inside.Y + offset, length, inside.Height - bw };
    }
    const float length = lengthOf(inside.Height - bw);
    // Vertically the rectangle is anchored to the inside bottom and grows upwards.
    return { inside.X + offset, inside.Y + inside.Height - offset - length, inside.Width - bw, length };
}

void TGDIPProgress::DrawShadows(TGPGraphics* g, const TGPRectF& R, TGDIPProgressDirection Direction)
{
    // Ten-pixel bands at both ends of R fade from black at alpha 30 to nothing; on rectangles
    // under 20 pixels they overlap.
    if (!FShadows)
        return;
    const ARGB edge = MakeARGB(30, 0, 0, 0), none = MakeARGB(0, 0, 0, 0);
    if (Direction == pbdHorizontal) {
        FillGradientBand(g, { R.X, R.Y, 10, R.Height }, edge, none, LinearGradientModeHorizontal);
        FillGradientBand(g, { R.X + R.Width - 10, R.Y, 10, R.Height }, none, edge, LinearGradientModeHorizontal);
    } else {
        FillGradientBand(g, { R.X, R.Y, R.Width, 10 }, edge, none, LinearGradientModeVertical);
        FillGradientBand(g, { R.X, R.Y + R.Height - 10, R.Width, 10 }, none, edge, LinearGradientModeVertical);
    }
}

void TGDIPProgress::DrawOverlays(TGPGraphics* g, const TGPRectF& R, TGDIPProgressDirection Direction)
{
    // The leading 40% (1/2.5) fades from white at alpha 180 to clear, and the last fifth fades
    // from clear to opaque white.
    const ARGB gloss = MakeARGB(180, 255, 255, 255), clear = MakeARGB(0, 255, 255, 255),
               white = MakeARGB(255, 255, 255, 255);
    if (Direction == pbdHorizontal) {
        FillGradientBand(g, { R.X, R.Y, R.Width, R.Height / 2.5f }, gloss, clear, LinearGradientModeVertical);
        FillGradientBand(g, { R.X, R.Y + R.Height - R.Height / 5, R.Width, R.Height / 5 }, clear, white,
            LinearGradientModeVertical);
    } else {
        FillGradientBand(g, { R.X, R.Y, R.Width / 2.5f, R.Height }, gloss, clear, LinearGradientModeHorizontal);
        FillGradientBand(g, { R.X + R.Width - R.Width / 5, R.Y, R.Width / 5, R.Height }, clear, white,
            LinearGradientModeHorizontal);
    }
}

String TGDIPProgress::GetValueText(double min, double max, double position)
{
    // The shown value is clamped to the range; when min is not below max the value is always max.
    double pos = position;
    if (min < max)
        pos = std::clamp(pos, min, max);
    else
        pos = max;
    double value = pos;
    // Example: min 20, max 70, position 45 gives 50 as a percentage.
    if (FValueType == vtPercentage)
        value = min >= max ? max : (pos - min) / (max - min) * 100;
    String text;
    try {
        text = Format(FValueFormat, { value });
    } catch (const Exception&) {
        // A format that does not take one floating-point value shows the plain value.
        text = FloatToStr(value);
    }
    // The handler sees the format and the text built from it before the text is returned.
    if (OnDrawValue)
        OnDrawValue(this, FValueFormat, text);
    return text;
}

TGPPointF TGDIPProgress::CalculateValuePosition(const TRect& r, const TGPRectF& P, float w, float h,
    TGDIPProgressDirection Direction, bool& UseProgressFont) const
{
    const TGPRectF inside = GetInsideRectF(r);
    if (Direction == pbdHorizontal) {
        // The horizontal default centres the text vertically using the inside height but measured
        // from r's top.
        float y = float(r.Top) + (inside.Height - h) / 2;
        float x = inside.X;
        switch (FValuePosition) {
        // Positions tied to the progress fall back to the inside left edge when the text is wider
        // than the progress.
        case vpProgressCenter: x = w > P.Width ? inside.X : inside.X + (P.Width - w) / 2; break;
        case vpProgressRight: x = w > P.Width ? inside.X : inside.X + P.Width - w; break;
        case vpCenter: x = float(r.Left) + (inside.Width - w) / 2; break;
        case vpLeft: x = inside.X; break;
        case vpRight: x = float(r.Left) + inside.Width - w; break;
        case vpCustom:
            // vpCustom offsets are taken from r's own corner, not from the inside rectangle.
            x = float(r.Left + FValuePositionLeft);
            y = float(r.Top + FValuePositionTop);
            break;
        }
        // The progress font is used once the bar's right end passes the text's midpoint: bar from
        // 3 with width 37.2 against text at 5 of width 30 gives 40.2 > 20.
        UseProgressFont = P.X + P.Width > x + w / 2;
        return { x, y };
    }
    // Vertically the bar grows upwards from the inside bottom.
    const float bottom = inside.Y + inside.Height;
    float x = float(r.Left) + (inside.Width - w) / 2;
    float y = inside.Y;
    switch (FValuePosition) {
    // Vertically, text taller than the progress sits at the inside bottom; vpLeft means top and
    // vpRight bottom.
    case vpProgressCenter: y = h > P.Height ? bottom - h : P.Y + (P.Height - h) / 2; break;
    case vpProgressRight: y = h > P.Height ? bottom - h : P.Y; break;
    case vpCenter: y = float(r.Top) + (inside.Height - h) / 2; break;
    case vpLeft: y = inside.Y; break;
    case vpRight: y = float(r.Top) + inside.Height - h; break;
    case vpCustom:
        y = float(r.Top + FValuePositionTop);
        x = float(r.Left + FValuePositionLeft);
        break;
    }
    // The progress covers the text's middle when its far (top) edge lies above it.
    UseProgressFont = P.Height > 0 && P.Y < y + h / 2;
    return { x, y };
}

void TGDIPProgress::DrawValue(TGPGraphics* g, const TRect& r, double min, double max, double position,
    TGDIPProgressDirection Direction, double ADPIScale)
{
    const String text = GetValueText(min, max, position);
    const TGPRectF inside = GetInsideRectF(r);
    // The position is clamped here so the text is placed against the same bar that Draw fills.
    const double clamped = min < max ? std::clamp(position, min, max) : max;
    const TGPRectF P = CalculateProgressRectangle(r, min, max, clamped, Direction);

    // The size is measured with the normal font even when the progress font is then chosen, so
    // both fonts are expected to be of similar size.
    std::unique_ptr<TFont> measureFont = ScaledFont(FFont.get(), ADPIScale);
    std::unique_ptr<TGPFont> gpMeasure(g->MakeFont(measureFont.get()));
    const TGPStringFormat format;
    TGPRectF box;
    g->MeasureString(text, int(text.size()), gpMeasure.get(), inside, &format, box);

    bool useProgressFont = false;
    const TGPPointF at = CalculateValuePosition(r, P, box.Width, box.Height, Direction, useProgressFont);
    TFont* chosen = useProgressFont ? FProgressFont.get() : FFont.get();
    std::unique_ptr<TFont> drawFont = ScaledFont(chosen, ADPIScale);
    std::unique_ptr<TGPFont> gpFont(g->MakeFont(drawFont.get()));
    // The text is drawn opaque in the colour of whichever font was chosen.
    const TGPSolidBrush brush(MakeARGBFromColor(255, chosen->GetColor()));
    g->DrawString(text, int(text.size()), gpFont.get(), at, &brush);
}

void TGDIPProgress::Draw(TGPGraphics* g, const TRect& r, double min, double max, double position,
    TGDIPProgressDirection Direction, double ADPIScale)
{
    if (!g)
        return;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const bool bgBorder = FBackGroundFill->GetBorderWidth() != 0 && FBackGroundFill->GetBorderColor() != clNone;
    // With a border the back rectangle ends on the last pixel inside r; without one it is grown a
    // pixel on each side, e.g. r 0..100 gives X -1 and width 101.
    const TGPRectF back = bgBorder ? TGPRectF { float(r.Left), float(r.Top), float(w - 1), float(h - 1) }
                                   : TGPRectF { float(r.Left - 1), float(r.Top - 1), float(w + 1), float(h + 1) };
    if (!FTransparent)
        FBackGroundFill->Fill(g, back);
    // Positions at or below min draw no progress fill and no progress shadows.
    if (position > min) {
        const TGPRectF P = CalculateProgressRectangle(r, min, max, position, Direction);
        FProgressFill->Fill(g, P);
        if ((Direction == pbdHorizontal ? P.Width : P.Height) > 0)
            DrawShadows(g, P, Direction);
    }
    const TGPRectF inside = GetInsideRectF(r);
    // Transparent skips the background, the inside shadows and the overlays but keeps the progress
    // and the value text.
    if (!FTransparent)
        DrawShadows(g, inside, Direction);
    if (FValueVisible)
        DrawValue(g, r, min, max, position, Direction, ADPIScale);
    if (!FTransparent && FOverlays)
        DrawOverlays(g, inside, Direction);
}

// ---- TGDIPStatus ----

TGDIPStatus::TGDIPStatus() : FFill(std::make_unique<TGDIPFill>()), FFont(std::make_unique<TFont>())
{
    FFont->SetHeight(-11);
    FFill->OnChange = [this](TObject*) { Changed(); };
    FFont->OnChange = [this](TObject*) { Changed(); };
}

TGDIPStatus::~TGDIPStatus() = default;

void TGDIPStatus::Changed()
{
    if (OnChange && !FAssigning)
        OnChange(this);
}

void TGDIPStatus::SetSpacing(int value)
{
    // Changed fires only when the value actually differs.
    if (FSpacing != value) {
        FSpacing = value;
        Changed();
    }
}

void TGDIPStatus::SetGlow(bool value)
{
    if (FGlow != value) {
        FGlow = value;
        Changed();
    }
}

void TGDIPStatus::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPStatus*>(Source);
    if (!s || s == this)
        return;
    {
        // The guard lives in its own scope so FAssigning is false again when the single Changed
        // call below runs.
        TFlagGuard assigning(FAssigning);
        FFill->Assign(s->FFill.get());
        FFont->Assign(s->FFont.get());
        FGlow = s->FGlow;
        FSpacing = s->FSpacing;
    }
    Changed();
}

TGPRectF TGDIPStatus::MeasureCaption(TGPGraphics* g, const String& Caption, double ADPIScale)
{
    TGPRectF box;
    // No graphics or an empty caption gives an all-zero box.
    if (!g || Caption.empty())
        return box;
    // The point size is scaled here rather than by copying the font, and the layout area is a
    // 10000-pixel square so the text is measured unwrapped.
    std::unique_ptr<TGPFont> font(g->MakeFont(FFont.get(), float(FFont->GetSize() * ADPIScale)));
    g->MeasureString(Caption, int(Caption.size()), font.get(), TGPRectF { 0, 0, 10000, 10000 }, box);
    return box;
}

void TGDIPStatus::CalculateSize(TGPGraphics* g, const String& Caption, double ADPIScale)
{
    // With an empty caption the size kept from the previous call is the starting point.
    if (!Caption.empty()) {
        const TGPRectF box = MeasureCaption(g, Caption, ADPIScale);
        // Four pixels of padding are added; a zero measurement gives 4. Example: box 30.4 by 13.2
        // with spacing 3 gives height 17 and width max(17, 34) + 6 = 40.
        FHeight = box.Height == 0 ? 4 : int(RoundHalfEven(box.Height + 4));
        const int textWidth = box.Width == 0 ? 4 : int(RoundHalfEven(box.Width + 4));
        // Never narrower than high.
        FWidth = std::max(FHeight, textWidth) + 2 * FSpacing;
    }
    TLumGDIPPicture* picture = FFill->GetPicture();
    if (!picture->GetEmpty()) {
        const bool custom = FFill->GetPictureSize() == psCustom;
        // A picture only enlarges the badge, either to its own pixel size or to the fill's custom
        // picture size.
        FWidth = std::max(FWidth, custom ? FFill->GetPictureWidth() : picture->GetWidth());
        FHeight = std::max(FHeight, custom ? FFill->GetPictureHeight() : picture->GetHeight());
    }
}

void TGDIPStatus::Draw(TGPGraphics* g, int x, int y, int Width, int Height, bool AutoSize, const String& Caption,
    double ADPIScale)
{
    if (!g)
        return;
    if (AutoSize)
        CalculateSize(g, Caption, ADPIScale);
    const float width = float(AutoSize ? FWidth : Width);
    const float height = float(AutoSize ? FHeight : Height);
    const TGPRectF text = MeasureCaption(g, Caption, ADPIScale);

    // Half the border width on each side is taken off the badge's size, but its position is not
    // moved.
    const float b = FFill->GetBorderColor() != clNone ? FFill->GetBorderWidth() / 2.0f : 0.0f;
    const TGPRectF badge { float(x), float(y), width - 2 * b, height - 2 * b };
    FFill->BeginUpdate();
    // Rounding half the height makes the ends round: height 17 gives 8.5, rounded half-even to 8.
    // The fill's own rounding is overwritten at each draw.
    FFill->SetRounding(int(RoundHalfEven(badge.Height / 2)));
    FFill->Fill(g, badge);
    FFill->EndUpdate();

    if (!Caption.empty()) {
        std::unique_ptr<TGPFont> font(g->MakeFont(FFont.get(), float(FFont->GetSize() * ADPIScale)));
        const TGPSolidBrush brush(MakeARGBFromColor(255, FFont->GetColor()));
        // The caption is centred in the width left after the spacing on both sides, using the size
        // measured at this scale.
        const TGPPointF at { float(x) + FSpacing + (width - 2 * FSpacing - text.Width) / 2,
            float(y) + (height - text.Height) / 2 };
        g->DrawString(Caption, int(Caption.size()), font.get(), at, &brush);
    }

    // The glow covers the badge's top half, white fading from opacity 170 to 30, rounded only at
    // the top with the badge's rounding.
    if (FGlow) {
        TGDIPFill glow;
        glow.SetColor(clWhite);
        glow.SetColorTo(clWhite);
        glow.SetGradientType(gtVertical);
        glow.SetOpacity(170);
        glow.SetOpacityTo(30);
        glow.SetRoundingType(rtTop);
        glow.SetRounding(FFill->GetRounding());
        glow.SetShadowOffset(0);
        glow.SetBorderColor(clNone);
        glow.Fill(g, TGPRectF { badge.X, badge.Y, badge.Width, badge.Height / 2 });
    }
}
