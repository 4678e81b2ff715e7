/*
 * Paints special cell contents onto a canvas: a progress bar whose text changes colour where the
 * fill ends, a multi-level bar, a pie indicator, a bar growing either way from the centre, simple
 * shapes, a zigzag under part of a text, and bitmaps. Each painter is a free function that sets
 * the pen, brush and font it needs and draws at once, and none keeps anything between calls.
 * DrawProgressBarCell gets its text and fill percentage from ProgressBarText first. Every computed
 * double becomes a pixel or percent int through GuardedRound, so NaN or huge values cannot reach
 * an int conversion. TFilePicture keeps a file name and the size read when it was set, and it
 * loads the file again each time it draws.
 */
#include "grid/core/paint/CellPainters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "grid/core/paint/GridPainters.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

namespace VuzEraz {

namespace {

// Rounds half to even; NaN gives 0 and values beyond int saturate.
int GuardedRound(double v)
{
    // NaN is tested first because every comparison with NaN is false, so a NaN would pass both
    // range tests and reach the int conversion.
    if (std::isnan(v))
        return 0;
    // Converting a double beyond int's range is undefined behaviour, so 3e9 gives INT_MAX here
    // instead.
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(RoundHalfEven(v));
}

// Whether the format's value conversion takes an integer: its first "d"
// (or else its first "u") follows "%", "*", "." or a digit.
bool FormatWantsInteger(const String& Format)
{
    // Only the first 'd' anywhere in the string is looked at, and 'u' is looked at only when there
    // is no 'd': "%3d" finds 'd' after '3' and gives true, while "%5.1f%%" has neither letter and
    // gives false.
    size_t at = Format.find(u'd');
    if (at == String::npos)
        at = Format.find(u'u');
    // A letter at index 0 has no character before it, so it never counts as a conversion.
    if (at == String::npos || at == 0)
        return false;
    const char16_t before = Format[at - 1];
    return before == u'%' || before == u'*' || before == u'.' || (before >= u'0' && before <= u'9');
}

// FrameRect draws its outline with the brush rather than the pen, so the brush is made solid in
// the wanted colour first; the brush is left that way afterwards.
void FrameIn(TCanvas* Canvas, const TRect& R, TColor Color)
{
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FrameRect(R);
}

} // namespace

// With an empty Format, Value is taken as the percentage itself. Otherwise Format makes the text
// from Value / Divisor, and the percentage is where Value lies between Min and Max; for example,
// Value 30 with Min 20 and Max 70 gives 10 * 100 / 50 = 20.
void ProgressBarText(double Value, double Min, double Max, double Divisor, const String& Format, String& Text,
    int& Percent)
{
    if (Format.empty()) {
        // Min, Max and Divisor play no part here: Value 42.5 gives Percent 42 and Text "42%".
        Percent = GuardedRound(Value);
        Text = IntToStr(Percent) + u"%";
    } else {
        // A zero divisor shows the value unscaled rather than dividing by zero.
        if (Divisor == 0)
            Divisor = 1;
        try {
            // For an integer conversion, Value is rounded, divided, and the quotient is rounded
            // again, so the argument is an int: Value 1250.6 with Divisor 100 gives 1251 / 100 =
            // 12.51, which becomes 13.
            if (FormatWantsInteger(Format))
                Text = ::Format(Format, { TVarRec(GuardedRound(GuardedRound(Value) / Divisor)) });
            else
                Text = ::Format(Format, { TVarRec(Value / Divisor) });
        } catch (const std::exception&) {
            // An application's format that does not fit the value: the plain value.
            Text = FloatToStr(Value);
        }
        // An empty or inverted range has nothing to fill.
        Percent = Max > Min ? GuardedRound((Value - Min) * 100.0 / (Max - Min)) : 0;
    }
    // The clamp covers both branches: Value 150 in 0..100 gives 100, and anything below Min gives
    // 0.
    Percent = std::clamp(Percent, 0, 100);
}

// Fills the inset rectangle with Color up to the percentage split and the rest with ColorTo. The
// same centred text is drawn in each part, clipped to that part, so the text's colour changes
// where the fill ends. Two frames are then drawn just outside the bar.
void DrawProgressBarCell(TCanvas* Canvas, TRect Rect, TColor Color, TColor FontColor, TColor ColorTo,
    TColor FontColorTo, double Value, int MarginX, int MarginY, double Min, double Max, double Divisor,
    const String& Format, TColor BorderColor, bool Print)
{
    // The brush colour on entry is taken as the cell's background and is used for the outermost
    // frame; it is not restored.
    const TColor previousBrush = Canvas->GetBrush()->GetColor();
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->GetPen()->SetColor(Color);
    Canvas->GetFont()->SetColor(FontColor);

    String text;
    int percent = 0;
    ProgressBarText(Value, Min, Max, Divisor, Format, text, percent);

    // Positive margins shrink the bar on each side; negative margins grow it.
    Rect.Inflate(-MarginX, -MarginY);
    // Example: after the inset, Left 10 and Right 110 with percent 25 give split 10 + 25 = 35.
    const int split = Rect.Left + GuardedRound(double(percent) * (Rect.Right - Rect.Left) / 100.0);
    const int tw = Canvas->TextWidth(text), th = Canvas->TextHeight(text);
    // When the text is wider than the bar, x falls left of Rect; each TextRect clips the text to
    // its own part.
    const int x = Rect.Left + (Rect.Width() - tw) / 2;
    // When printing, the text's y is one text height lower than it is on screen.
    const int y = Print ? Rect.Top + (Rect.Height() + th) / 2 : Rect.Top + (Rect.Height() - th) / 2;

    // The text changes colour where the bar ends.
    if (split > Rect.Left) {
        // TextRect fills its clip rectangle with the brush, so one call paints the filled part and
        // its text together.
        Canvas->GetBrush()->SetColor(Color);
        Canvas->GetFont()->SetColor(FontColor);
        Canvas->TextRect(TRect(Rect.Left, Rect.Top, split, Rect.Bottom), x, y, text);
    }
    // At 100% split equals Rect.Right and this part is skipped; at 0% the filled part above was
    // skipped instead.
    if (split < Rect.Right) {
        // A ColorTo of clNone leaves the unfilled part unpainted, and its text is drawn over
        // whatever is already there.
        if (ColorTo == clNone) {
            Canvas->GetBrush()->SetStyle(bsClear);
        } else {
            Canvas->GetBrush()->SetStyle(bsSolid);
            Canvas->GetBrush()->SetColor(ColorTo);
        }
        Canvas->GetFont()->SetColor(FontColorTo);
        Canvas->TextRect(TRect(split, Rect.Top, Rect.Right, Rect.Bottom), x, y, text);
    }

    // Example: a bar spanning 10..110 gets its border at 9..111 and the outer frame at 8..112.
    TRect frame = Rect;
    frame.Inflate(1, 1);
    if (BorderColor != clNone)
        FrameIn(Canvas, frame, BorderColor);
    frame.Inflate(1, 1);
    // When the entry brush was clNone, the outer frame is not drawn.
    if (previousBrush != clNone)
        FrameIn(Canvas, frame, previousBrush);
}

namespace {

// The pair of colours for one level, passed by value to FillSegment.
struct TLevelColors {
    TColor Color, ColorTo;
};

// Any level other than 0, 1 or 2 takes the level 3 colours.
TLevelColors LevelColors(const TMultiLevelProgressAppearance& A, int Level)
{
    switch (Level) {
    case 0: return { A.Level0Color, A.Level0ColorTo };
    case 1: return { A.Level1Color, A.Level1ColorTo };
    case 2: return { A.Level2Color, A.Level2ColorTo };
    default: return { A.Level3Color, A.Level3ColorTo };
    }
}

// With the defaults 70 and 90, percentages 0..69 give level 0, 70..89 give level 1, 90..99 give
// level 2, and only 100 gives level 3. The check for 100 comes after the Level2Perc check, so it
// applies only when 100 is at or above Level2Perc.
int LevelOf(const TMultiLevelProgressAppearance& A, int Percent)
{
    if (Percent < A.Level1Perc)
        return 0;
    if (Percent < A.Level2Perc)
        return 1;
    if (Percent == 100)
        return 3;
    return 2;
}

// A piece of the bar `Length` long starting `From` along it, `Inset` in
// from both sides across it.
TRect Segment(const TRect& R, bool Vertical, int From, int Length, int Inset)
{
    // A vertical bar grows upward from the bottom edge: with Bottom 100, From 1 and Length 20, the
    // piece spans y 79..99.
    if (Vertical)
        return TRect(R.Left + Inset, R.Bottom - From - Length, R.Right - Inset, R.Bottom - From);
    return TRect(R.Left + From, R.Top + Inset, R.Left + From + Length, R.Bottom - Inset);
}

void FillSegment(TCanvas* Canvas, const TRect& S, TLevelColors C, const TMultiLevelProgressAppearance& A)
{
    // Zero or negative lengths, which rounding can produce, draw nothing, so callers need not
    // check them first.
    if (S.Width() <= 0 || S.Height() <= 0)
        return;
    if (!A.ShowGradient) {
        FillRectColor(Canvas, S, C.Color);
        return;
    }
    // Darker towards the middle of the bar's thickness, lighter at the sides.
    if (A.Vertical) {
        // The thickness of a vertical bar runs across x, so the piece is split at its horizontal
        // middle; the halves run from ColorTo to Color and then back.
        const int mid = S.Left + S.Width() / 2;
        FillGradientRect(Canvas, C.ColorTo, C.Color, A.Steps, TRect(S.Left, S.Top, mid, S.Bottom), true);
        FillGradientRect(Canvas, C.Color, C.ColorTo, A.Steps, TRect(mid, S.Top, S.Right, S.Bottom), true);
    } else {
        const int mid = S.Top + S.Height() / 2;
        FillGradientRect(Canvas, C.ColorTo, C.Color, A.Steps, TRect(S.Left, S.Top, S.Right, mid), false);
        FillGradientRect(Canvas, C.Color, C.ColorTo, A.Steps, TRect(S.Left, mid, S.Right, S.Bottom), false);
    }
}

} // namespace

// Draws the background and outline, then fills in one of three ways: stacked pieces, one for each
// level reached; one smooth piece in the current level's colour; or 7-pixel blocks. It may then
// centre the percentage text on the bar, and it redraws the outline last.
void DrawMultiLevelProgress(TCanvas* Canvas, TRect Rect, int Percent, const TMultiLevelProgressAppearance& A)
{
    Percent = std::clamp(Percent, 0, 100);
    // Without a border, the pen takes the background colour, so the outline blends into the
    // background.
    const TColor pen = A.ShowBorder ? A.BorderColor : A.BackgroundColor;
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(A.BackgroundColor);
    Canvas->GetPen()->SetColor(pen);
    Canvas->GetPen()->SetWidth(1);
    Canvas->Rectangle(Rect);
    // q is the inner length left after the one-pixel outline at each end; for example, a width of
    // 102 gives 100.
    const int q = (A.Vertical ? Rect.Height() : Rect.Width()) - 2;

    if (A.Stacked) {
        int at = 1;
        // Example with defaults, Percent 80 and q 100: the first piece is 70 px long starting at
        // 1, and the second is round(10 / 100 * 100) = 10 px starting at 71.
        const int first = GuardedRound(std::min(Percent, A.Level1Perc) / 100.0 * q);
        FillSegment(Canvas, Segment(Rect, A.Vertical, at, first, 1), LevelColors(A, 0), A);
        // Only a positive length moves the start on, so a negative length never pulls the next
        // piece backward.
        at += std::max(first, 0);
        if (Percent >= A.Level1Perc) {
            const int second = GuardedRound((std::min(Percent, A.Level2Perc) - A.Level1Perc) / 100.0 * q);
            FillSegment(Canvas, Segment(Rect, A.Vertical, at, second, 1), LevelColors(A, 1), A);
            at += std::max(second, 0);
        }
        if (Percent >= A.Level2Perc) {
            // At 100 the last piece runs to q + 1, taking up any rounding so it ends at the inner
            // edge. This piece takes the level 3 colours.
            const int last = Percent == 100 ? q + 1 - at : GuardedRound((Percent - A.Level2Perc) / 100.0 * q);
            FillSegment(Canvas, Segment(Rect, A.Vertical, at, last, 1), LevelColors(A, 3), A);
        }
    } else if (A.CompletionSmooth) {
        // One piece from the start, in the colours of the level that Percent has reached.
        const int length = GuardedRound(Percent / 100.0 * q);
        FillSegment(Canvas, Segment(Rect, A.Vertical, 1, length, 1), LevelColors(A, LevelOf(A, Percent)), A);
    } else {
        const TLevelColors colours = LevelColors(A, LevelOf(A, Percent));
        // u is the filled length in pixels, which the blocks below divide up.
        const int u = GuardedRound(double(Percent) * q / 100.0);
        // Below 10 px, a single piece u - 1 long is drawn from offset 2; a u of 0 or 1 draws
        // nothing.
        if (u < 10) {
            if (u > 1)
                FillSegment(Canvas, Segment(Rect, A.Vertical, 2, u - 1, 2), colours, A);
        } else {
            int at = 2;
            // Blocks are 7 px long and start every 9 px. Example u = 40: four blocks start at 2,
            // 11, 20 and 29, and since 40 % 9 = 4 is above 2, a 3 px piece follows at 38.
            for (int i = 0; i < u / 9; ++i, at += 9)
                FillSegment(Canvas, Segment(Rect, A.Vertical, at, 7, 2), colours, A);
            if (u % 9 > 2)
                FillSegment(Canvas, Segment(Rect, A.Vertical, at, u % 9 - 1, 2), colours, A);
        }
    }

    if (A.ShowPercentage) {
        // A null Font keeps the canvas's current font.
        if (A.Font)
            Canvas->GetFont()->Assign(A.Font);
        Canvas->GetFont()->SetColor(A.FontColor);
        Canvas->GetBrush()->SetStyle(bsClear);
        const String text = IntToStr(Percent) + u"%";
        const int cx = Rect.Left + Rect.Width() / 2, cy = Rect.Top + Rect.Height() / 2;
        if (A.Vertical) {
            // Orientation is in tenths of a degree, so 900 turns the text to read upward. Its
            // start point therefore sits half a height left of the centre and half a width below
            // it.
            Canvas->GetFont()->SetOrientation(900);
            const int tw = Canvas->TextWidth(text), th = Canvas->TextHeight(text);
            Canvas->TextOut(cx - th / 2, cy + tw / 2, text);
            // The orientation is reset so that later text on this canvas is horizontal again.
            Canvas->GetFont()->SetOrientation(0);
        } else {
            const int tw = Canvas->TextWidth(text), th = Canvas->TextHeight(text);
            Canvas->TextOut(cx - tw / 2, cy - th / 2, text);
        }
    }
    // The outline is drawn again over the segments and text with a clear brush; the brush is then
    // left solid.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetPen()->SetColor(pen);
    Canvas->Rectangle(Rect);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// Draws an outlined ellipse, fills the sector for Percent clockwise from 12 o'clock, and draws the
// two radii that bound the sector.
void DrawPieIndicator(TCanvas* Canvas, TRect Rect, TColor FillColor, int Percent, bool /*Print*/)
{
    constexpr TColor outline = TColor(0x808080);
    Percent = std::clamp(Percent, 0, 100);
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetPen()->SetColor(outline);
    Canvas->GetPen()->SetWidth(1);
    Canvas->Ellipse(Rect);
    const int w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
    const int cx = Rect.Left + w / 2, cy = Rect.Top + h / 2;
    // The angle is measured clockwise from the top: 25% gives pi / 2.
    const double a = Percent / 100.0 * 2 * std::numbers::pi;
    // Example Rect 0,0,20,20 at 25%: cx = cy = 10, ex = 10 + round(10.5 * 1) = 20 (ties go to
    // even), and ey = 10 - round(10.5 * cos(pi / 2)) = 10.
    const int ex = cx + GuardedRound((w + 1) / 2.0 * std::sin(a));
    const int ey = cy - GuardedRound((h + 1) / 2.0 * std::cos(a));
    if (Percent != 0) {
        // The sector from 12 o'clock clockwise to the value, filled as a
        // shape (a flood fill misses small wedges and cannot print).
        const TColor brush = Canvas->GetBrush()->GetColor();
        const TBrushStyle style = Canvas->GetBrush()->GetStyle();
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(FillColor);
        // At 100% the end point would be back at 12 o'clock, so the whole ellipse is filled
        // instead. Pie goes counter-clockwise from its first radial point to its second, so
        // starting at the value point and ending at the top fills the clockwise sector from 12
        // o'clock.
        if (Percent == 100)
            Canvas->Ellipse(Rect);
        else
            Canvas->Pie(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, ex, ey, cx, Rect.Top);
        // The caller's brush colour and style are restored after the fill.
        Canvas->GetBrush()->SetColor(brush);
        Canvas->GetBrush()->SetStyle(style);
    }
    // The radii are always drawn; at 0% both lie on the same vertical line from the top to the
    // centre.
    Canvas->MoveTo(cx, Rect.Top);
    Canvas->LineTo(cx, cy);
    Canvas->LineTo(ex, ey);
}

// Draws a bar from the horizontal middle of the inset rectangle: to the left for negative values
// and to the right for positive ones, scaled so that a value of plus or minus Max reaches the
// edge.
void DrawCenteredValueBar(TCanvas* Canvas, TRect Rect, int Value, int Max, bool ShowValue, TColor NegativeColor,
    TColor PositiveColor)
{
    Rect.Inflate(-2, -2);
    const int half = Rect.Width() / 2;
    // When Max is 0 or less, no bar is drawn, and the shown number is the Value as passed in.
    if (Max > 0) {
        Value = std::clamp(Value, -Max, Max);
        // Example: an inner width of 100 gives half 50; Max 200 and Value -80 give e = -20, so the
        // bar runs from Left + 30 to Left + 50.
        const int e = GuardedRound(double(half) * Value / Max);
        const TColor c = Value < 0 ? NegativeColor : PositiveColor;
        Canvas->GetPen()->SetColor(c);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(c);
        // A value small enough to round to 0 pixels draws no bar.
        if (e != 0) {
            if (Value < 0)
                Canvas->Rectangle(Rect.Left + half + e, Rect.Top, Rect.Left + half, Rect.Bottom);
            else
                Canvas->Rectangle(Rect.Left + half, Rect.Top, Rect.Left + half + e, Rect.Bottom);
        }
    }
    if (ShowValue) {
        // When Max is above 0, the text shows the clamped value.
        const String text = IntToStr(Value);
        Canvas->GetBrush()->SetStyle(bsClear);
        // The text is centred horizontally at the top of the inset rectangle, with a clear brush;
        // the brush is left solid afterwards.
        Canvas->TextOut(Rect.Left + (Rect.Width() - Canvas->TextWidth(text)) / 2, Rect.Top, text);
        Canvas->GetBrush()->SetStyle(bsSolid);
    }
}

// Draws one TCellShape with the given pen and brush colours at Left, Top, Width, Height.
void DrawCellShape(TCanvas* Canvas, int Left, int Top, int Width, int Height, int Shape, TColor BrushColor,
    TColor PenColor)
{
    // Ints outside the enum's range are ignored. The test relies on csRectangle being the first
    // enumerator and csHalfStar the last.
    if (Shape < csRectangle || Shape > csHalfStar)
        return;
    // The square shapes use the smaller side for both dimensions, anchored at the top-left.
    if (Shape == csCircle || Shape == csSquare || Shape == csRoundSquare)
        Width = Height = std::min(Width, Height);
    const int r = Left + Width, b = Top + Height;
    const int cx = Left + Width / 2, cy = Top + Height / 2;
    Canvas->GetPen()->SetColor(PenColor);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(BrushColor);
    auto star = [&](std::initializer_list<int> ks) {
        std::vector<TPoint> pts;
        for (int k : ks) {
            // Even k gives an outer point and odd k an inner point at one third of the half size;
            // the half sizes use integer division.
            const double rx = k % 2 == 0 ? Width / 2 : (Width / 2) / 3.0;
            const double ry = k % 2 == 0 ? Height / 2 : (Height / 2) / 3.0;
            // The ten points lie 36 degrees apart, going clockwise from the top, with sine for x
            // and minus cosine for y.
            const double a = k * std::numbers::pi / 5;
            pts.emplace_back(cx + GuardedRound(std::sin(a) * rx), cy - GuardedRound(std::cos(a) * ry));
        }
        Canvas->Polygon(pts);
    };
    // be and ue are the width and height rounded down to even numbers, so the arrows' half and
    // quarter points are symmetric; for example, 15 gives 14.
    const int be = Width - Width % 2, ue = Height - Height % 2;
    switch (Shape) {
    // The rectangle and square are inset one pixel inside their box.
    case csRectangle: case csSquare: Canvas->Rectangle(Left + 1, Top + 1, r - 1, b - 1); break;
    case csCircle: case csEllips: Canvas->Ellipse(Left, Top, r, b); break;
    case csTriangleLeft: Canvas->Polygon({ { r, Top }, { r, b }, { Left, cy } }); break;
    case csTriangleRight: Canvas->Polygon({ { Left, Top }, { Left, b }, { r, cy } }); break;
    case csTriangleUp: Canvas->Polygon({ { Left, b }, { r, b }, { cx, Top } }); break;
    case csTriangleDown: Canvas->Polygon({ { Left, Top }, { r, Top }, { cx, b } }); break;
    case csDiamond:
        // The right and bottom points use twice the half size, so the diamond stays symmetric
        // about cx and cy when a side is odd.
        Canvas->Polygon({ { Left, cy }, { cx, Top }, { Left + 2 * (Width / 2), cy }, { cx, Top + 2 * (Height / 2) } });
        break;
    // The lines are drawn as rectangles one pixel wide through the centre.
    case csLineVert: Canvas->Rectangle(cx, Top, cx + 1, b); break;
    case csLineHorz: Canvas->Rectangle(Left, cy, r, cy + 1); break;
    // The corner ellipse is 10 by 10 pixels.
    case csRoundRect: case csRoundSquare: Canvas->RoundRect(Left, Top, r, b, 10, 10); break;
    case csStar: star({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }); break;
    // Point 0 is the top and points 5..9 run from the bottom up the left side, so the closed
    // polygon is the star's left half.
    case csHalfStar: star({ 0, 5, 6, 7, 8, 9 }); break;
    case csArrowUp: case csArrowDown: {
        // The head spans the full even width at cy, and the shaft runs between the quarter and
        // three-quarter points; for example, Width 20 gives c = 10, d = 15 and e = 5.
        const int c = Left + be / 2, d = Left + (be / 4) * 3, e = Left + be / 4;
        const int tip = Shape == csArrowUp ? Top : b, tail = Shape == csArrowUp ? b : Top;
        Canvas->Polygon({ { Left, cy }, { c, tip }, { Left + be, cy }, { d, cy }, { d, tail }, { e, tail }, { e, cy } });
        break;
    }
    case csArrowLeft: case csArrowRight: {
        // The same layout turned sideways: the head spans the even height at cx, and the shaft
        // lies between a quarter and three quarters of it.
        const int v = Top + ue / 2, w4 = Top + ue / 4, w3 = Top + (ue / 4) * 3;
        const int tip = Shape == csArrowLeft ? Left : r, tail = Shape == csArrowLeft ? r : Left;
        Canvas->Polygon({ { tip, v }, { cx, Top }, { cx, w4 }, { tail, w4 }, { tail, w3 }, { cx, w3 }, { cx, Top + ue } });
        break;
    }
    default: break;
    }
}

void DrawErrorUnderline(TCustomEdit* Meter, TCanvas* Canvas, const String& Text, TRect Rect, int Offset, int Start,
    int Length)
{
    // Nothing is drawn without a meter, for a non-positive Length, or for a negative Start.
    if (!Meter || Length <= 0 || Start < 0)
        return;
    // The meter is laid out like the cell's text, so EM_POSFROMCHAR returns coordinates relative
    // to Rect.
    Meter->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    Meter->SetText(Text);
    const int n = int(Text.size());
    auto posOf = [&](int index, int& x, int& y) {
        // The index is clamped to 0..n. The position comes packed into the low and high words, and
        // the signed 16-bit casts keep negative coordinates negative.
        const LRESULT p = Meter->Perform(EM_POSFROMCHAR, WPARAM(std::clamp(index, 0, n)), 0);
        x = std::int16_t(LOWORD(p));
        y = std::int16_t(HIWORD(p));
    };
    int x1, y1, x2, y2;
    // A Start past the end of the text begins at the end position, moved 4 px right.
    if (Start >= n) {
        posOf(n, x1, y1);
        x1 += 4;
    } else {
        posOf(Start, x1, y1);
    }
    const int last = Start + Length - 1;
    // A range that reaches the last character ends 4 px right of that character's position and
    // stays on the starting row.
    if (last >= n - 1) {
        posOf(n - 1 < 0 ? 0 : n - 1, x2, y2);
        x2 += 4;
        y2 = y1;
    } else {
        posOf(last, x2, y2);
    }
    Canvas->GetPen()->SetStyle(psSolid);
    // The zigzag pen is 2 px wide; it is set back to 1 at the end.
    Canvas->GetPen()->SetColor(TColor(0x0000FF));
    Canvas->GetPen()->SetWidth(2);
    // The zigzag starts 3 px below the start point's row, adjusted by Offset.
    Canvas->MoveTo(Rect.Left + x1, Rect.Top + y1 + Offset + 3);
    int g = 0;
    int x = x1;
    // Each step goes 3 px right and alternates between the row and 3 px below it. Example x1 = 0,
    // x2 = 5: lines go to x 3 (g 0) and x 6 (g 3), then one more goes to 9 after the loop.
    for (; x <= x2; x += 3) {
        Canvas->LineTo(Rect.Left + x + 3, Rect.Top + y2 + Offset + g);
        g = g == 0 ? 3 : 0;
    }
    Canvas->LineTo(Rect.Left + x + 3, Rect.Top + y2 + Offset + g);
    Canvas->GetPen()->SetWidth(1);
}

void DrawAlphaBitmap(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->GetEmpty())
        return;
    // Only 32-bit premultiplied bitmaps go through AlphaBlend with per-source-pixel alpha, which
    // needs premultiplied colours.
    if (Bitmap->GetPixelFormat() == pf32bit && Bitmap->GetAlphaFormat() == afPremultiplied) {
        BLENDFUNCTION blend;
        blend.BlendOp = AC_SRC_OVER;
        blend.SourceConstantAlpha = 255;
        blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(Canvas->GetHandle(), X, Y, Bitmap->GetWidth(), Bitmap->GetHeight(), Bitmap->GetCanvas()->GetHandle(),
            0, 0, Bitmap->GetWidth(), Bitmap->GetHeight(), blend);
        // The canvas is refreshed after drawing on its raw handle.
        Canvas->Refresh();
        return;
    }
    // Bitmaps in any other format use the canvas's ordinary Draw.
    Canvas->Draw(X, Y, Bitmap);
}

// Draws Bitmap at Rect's top-left, scaled by Scale, optionally mirrored. Only Rect.Left and
// Rect.Top are used.
void DrawBitmapScaled(TCanvas* Canvas, TBitmap* Bitmap, TColor Color, TRect Rect, double Scale, bool Mirrored)
{
    if (!Bitmap || Bitmap->GetEmpty())
        return;
    // Example: a 16x16 bitmap at Scale 1.5 gives 24x24; a Scale of 0 or less gives a non-positive
    // size and draws nothing.
    const int w = GuardedRound(Bitmap->GetWidth() * Scale), h = GuardedRound(Bitmap->GetHeight() * Scale);
    if (w <= 0 || h <= 0)
        return;
    TBitmap work(w, h);
    work.GetCanvas()->GetBrush()->SetColor(Color);
    // A scaled copy is only stretched, so its background is kept. At exactly Scale 1, BrushCopy
    // instead replaces every pixel matching the top-left colour with Color.
    if (Scale != 1) {
        work.GetCanvas()->StretchDraw(TRect(0, 0, w, h), Bitmap);
    } else {
        // The picture's background (its top-left colour) becomes Color.
        const TColor background = TColor(Bitmap->GetCanvas()->GetPixel(0, 0) & 0xFFFFFF);
        work.GetCanvas()->BrushCopy(TRect(0, 0, w, h), Bitmap, TRect(0, 0, w, h), background);
    }
    if (!Mirrored) {
        Canvas->Draw(Rect.Left, Rect.Top, &work);
        return;
    }
    // A negative width runs back from its start column, the rectangle's last.
    StretchBlt(Canvas->GetHandle(), Rect.Left + w - 1, Rect.Top, -w, h, work.GetCanvas()->GetHandle(), 0, 0, w, h,
        SRCCOPY);
    // The canvas is refreshed after the raw StretchBlt on its handle.
    Canvas->Refresh();
}

void DrawResourceBitmap(TCanvas* Canvas, TColor Color, TRect Rect, const String& ResName, double Scale, bool Mirrored)
{
    TBitmap bitmap;
    try {
        // The resource is looked up by name, with a null instance handle, on every call.
        bitmap.LoadFromResourceName(nullptr, ResName);
    } catch (const std::exception&) {
        return; // painting never raises: a missing picture draws nothing
    }
    DrawBitmapScaled(Canvas, &bitmap, Color, Rect, Scale, Mirrored);
}

} // namespace VuzEraz

// ---- TFilePicture ----

QT_PUBLISHED(TFilePicture, QT_PROP(Filename), QT_PROP_RO(Width), QT_PROP_RO(Height))

void TFilePicture::SetFilename(const String& v)
{
    // The name is stored even when the file is missing or unreadable; the width and height then
    // keep their earlier values.
    FFilename = v;
    if (v.empty() || !FileExists(v))
        return;
    try {
        TPicture picture;
        // The file is loaded only to read its size, and the picture is discarded at the end of the
        // block.
        picture.LoadFromFile(v);
        FWidth = picture.GetWidth();
        FHeight = picture.GetHeight();
    } catch (const std::exception&) {
        // An unreadable file keeps the size known so far.
    }
}

// Loads the file again on every call and stretches it to fill R whatever its aspect ratio.
void TFilePicture::DrawPicture(TCanvas* Canvas, const TRect& R)
{
    if (FFilename.empty() || !FileExists(FFilename))
        return;
    try {
        TPicture picture;
        picture.LoadFromFile(FFilename);
        // A loaded picture may have no graphic, and then nothing is drawn.
        if (picture.GetGraphic())
            Canvas->StretchDraw(R, picture.GetGraphic());
    } catch (const std::exception&) {
        // A picture that fails to load or draw leaves the cell as it is.
    }
}

// Copying from another TFilePicture takes its name and the size it recorded without reloading the
// file; any other source goes to TPersistent::Assign.
void TFilePicture::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TFilePicture*>(Source)) {
        FFilename = other->FFilename;
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        return;
    }
    TPersistent::Assign(Source);
}
