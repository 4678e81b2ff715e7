/*
 * Paints with GDI and the visual style API straight onto a TCanvas, using only the colours and
 * rectangles each call receives and keeping nothing between calls. FillGradientRect does the
 * gradient work for the other painters: PaintGradientBackground and DrawRoundedSelection give it
 * the whole area, or two halves with their own colours when a mirror colour is set. The three
 * button painters follow one fallback order: the themed part when Kind is bkThemed and a style is
 * active, otherwise DrawFrameControl, and for bkCustom plain fills in the tone ToneForState picks.
 * The colour helpers resolve colours with ColorToRGB and work on each 8-bit channel.
 */
#include "grid/core/paint/GridPainters.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"

namespace VuzEraz {

namespace {

// Narrows a 64-bit channel result to 0..255, so -12 gives 0 and 300 gives 255, and a blend or
// lightening never spills into the neighbouring byte.
int ClampChannel(Int64 v) { return int(std::clamp<Int64>(v, 0, 255)); }

// Pen and brush get one colour, so a Rectangle or Polygon drawn next has no outline of a different
// colour.
void SetPenAndBrush(TCanvas* Canvas, TColor Color)
{
    Canvas->GetPen()->SetColor(Color);
    Canvas->GetBrush()->SetColor(Color);
}


// Draws a visual style part; false when no style is active for the class.
bool DrawThemed(TCanvas* Canvas, HWND Window, LPCWSTR ClassName, int Part, int State, const TRect& R)
{
    HTHEME Theme = OpenThemeData(Window, ClassName);
    if (!Theme)
        return false;
    RECT r = R;
    DrawThemeBackground(Theme, Canvas->GetHandle(), Part, State, &r, nullptr);
    // The theme handle is closed after this one part, so each call opens it again.
    CloseThemeData(Theme);
    return true;
}

// DrawFrameControl takes a writable RECT, so R is copied and the caller's rectangle is left as it
// was.
void DrawFrame(TCanvas* Canvas, const TRect& R, UINT Type, UINT State)
{
    RECT r = R;
    DrawFrameControl(Canvas->GetHandle(), &r, Type, State);
}

// Hot, down and disabled each have their own tone; bsNormal and any other value fall to
// Background.
const TColorTone& ToneForState(const TColorTones& Tones, int State)
{
    switch (State) {
    case bsHot: return Tones.Hover;
    case bsDown: return Tones.Selected;
    case bsDisabled: return Tones.Disabled;
    default: return Tones.Background;
    }
}

} // namespace

// Paints Steps + 1 bands from FromColor to ToColor, across the width when Horizontal and down the
// height otherwise. Each band starts at i * G, truncated, and is G + 1 pixels long, so neighbours
// overlap and leave no gaps. Example: a horizontal rect 101 wide with Steps 128 gives Span 100,
// Steps 100 and G 1.0, so there are 101 bands two pixels wide and the last is cut to one pixel at
// R.Right.
void FillGradientRect(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, TRect R, bool Horizontal)
{
    // A rect of zero height paints nothing; an upside-down rect is turned round so that Rectangle
    // gets Top above Bottom.
    if (R.Top == R.Bottom)
        return;
    if (R.Bottom < R.Top)
        std::swap(R.Top, R.Bottom);
    // With a clNone end no gradient is made: the rect is filled with ToColor when only FromColor
    // is clNone, otherwise with FromColor.
    if (FromColor == clNone || ToColor == clNone) {
        const TColor Solid = ColorToRGB(FromColor == clNone && ToColor != clNone ? ToColor : FromColor);
        SetPenAndBrush(Canvas, Solid);
        Canvas->Rectangle(R);
        return;
    }
    const TColor From = ColorToRGB(FromColor);
    const TColor To = ColorToRGB(ToColor);
    // Span is the pixel length along the gradient less one. Capping Steps at Span keeps G at one
    // pixel or more, and max(1, ...) keeps the division away from zero when Span is 0 or less.
    const int Span = (Horizontal ? R.Right - R.Left : R.Bottom - R.Top) - 1;
    Steps = std::max(1, std::min(Steps, Span));
    const double G = double(Span) / Steps;
    const int Limit = Horizontal ? R.Right : R.Bottom;
    for (int i = 0; i <= Steps; ++i) {
        // Each channel is an 8-bit field of the RGB value: shift 0 is red, 8 green and 16 blue.
        // Step i goes i / Steps of the way, so red from 0 to 200 over 4 steps gives 0, 50, 100,
        // 150 and 200.
        auto Channel = [&](int Shift) {
            const int f = (From >> Shift) & 0xFF, t = (To >> Shift) & 0xFF;
            return ClampChannel(f + RoundHalfEven(double(i) * (t - f) / Steps));
        };
        SetPenAndBrush(Canvas, TColor(RGB(BYTE(Channel(0)), BYTE(Channel(8)), BYTE(Channel(16)))));
        const int Start = int(std::trunc(i * G)) + (Horizontal ? R.Left : R.Top);
        // End is held at Limit, so the last band stops at the far edge and does not pass it.
        const int End = std::min(Limit, Start + int(std::trunc(G + 1)));
        if (Horizontal)
            Canvas->Rectangle(Start, R.Top, End, R.Bottom);
        else
            Canvas->Rectangle(R.Left, Start, R.Right, End);
    }
}

// With Fill off or Color clNone only the border is drawn. Vertical makes the colour change from
// top to bottom, which is why !Vertical is passed on. 128 is the requested step count, and
// FillGradientRect caps it to the span.
void PaintGradientBackground(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor MirrorColor,
    TColor MirrorColorTo, bool Vertical, TColor BorderColor, bool SideLinesOnly, bool Fill)
{
    if (Fill && Color != clNone) {
        // With neither ColorTo nor a mirror colour the area is one solid rectangle that reaches
        // one row below R.
        if (MirrorColor == clNone && ColorTo == clNone) {
            SetPenAndBrush(Canvas, Color);
            Canvas->GetBrush()->SetStyle(bsSolid);
            Canvas->GetPen()->SetStyle(psSolid);
            Canvas->GetPen()->SetWidth(1);
            Canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom + 1);
        } else if (MirrorColor == clNone) {
            FillGradientRect(Canvas, Color, ColorTo, 128, R, !Vertical);
        } else {
            // A mirror colour splits R at its middle: Top 0 and Bottom 21 give halves 0..10 and
            // 10..21. The first half runs from Color to ColorTo, the second from MirrorColor to
            // MirrorColorTo.
            TRect First = R, Second = R;
            if (Vertical) {
                First.Bottom = Second.Top = R.Top + (R.Bottom - R.Top) / 2;
            } else {
                First.Right = Second.Left = R.Left + (R.Right - R.Left) / 2;
            }
            FillGradientRect(Canvas, Color, ColorTo, 128, First, !Vertical);
            FillGradientRect(Canvas, MirrorColor, MirrorColorTo, 128, Second, !Vertical);
        }
    }
    if (BorderColor == clNone)
        return;
    Canvas->GetPen()->SetColor(BorderColor);
    // With side lines only, the left edge and the column at R.Right - 1 are drawn. LineTo leaves
    // out its end point, so each line stops just above R.Bottom.
    if (SideLinesOnly) {
        Canvas->MoveTo(R.Left, R.Top);
        Canvas->LineTo(R.Left, R.Bottom);
        Canvas->MoveTo(R.Right - 1, R.Top);
        Canvas->LineTo(R.Right - 1, R.Bottom);
    } else {
        // FrameRect draws with the brush, so the brush also takes BorderColor.
        Canvas->GetBrush()->SetColor(BorderColor);
        Canvas->FrameRect(R);
    }
}

TColor BlendColorStep(TColor FromColor, TColor ToColor, int RangeStart, int RangeEnd, int Position)
{
    if (ToColor == clNone || RangeEnd == RangeStart)
        return FromColor;
    const TColor From = ColorToRGB(FromColor);
    const TColor To = ColorToRGB(ToColor);
    // Position is scaled against the range's length. Range 0..10 at Position 5 takes red from 0 to
    // 200 halfway, to 100. A Position past the range is clamped to 0..255 and does not wrap.
    const double Range = double(RangeEnd) - RangeStart;
    auto Channel = [&](int Shift) {
        const int f = (From >> Shift) & 0xFF, t = (To >> Shift) & 0xFF;
        return BYTE(ClampChannel(f + RoundHalfEven(double(t - f) * Position / Range)));
    };
    return TColor(RGB(Channel(0), Channel(8), Channel(16)));
}

void DrawRoundedSelection(TCanvas* Canvas, TColor Color, TColor ColorTo, TColor MirrorColor, TColor MirrorColorTo,
    TColor InnerTopColor, TColor InnerBottomColor, TColor BorderColor, TColor CornerColor, TColor BackgroundColor,
    const TRect& R, int EndKind)
{
    // Draws in layers: the inner highlight lines first, then the border, then corner pixels over
    // both, then the fill inside them. The box ends at R.Right - 1 and R.Bottom - 2. M, the
    // vertical middle, is where the end lines change from InnerTopColor to InnerBottomColor.
    const int L = R.Left, T = R.Top, Rt = R.Right - 1, B = R.Bottom - 2;
    const int M = T + (B - T) / 2;
    // Only seBoth, seLeft and seRight get end lines and corners; seNone and seOpen get none.
    const bool LeftEnd = EndKind == seBoth || EndKind == seLeft;
    const bool RightEnd = EndKind == seBoth || EndKind == seRight;
    auto Line = [Canvas](int x1, int y1, int x2, int y2) {
        Canvas->MoveTo(x1, y1);
        Canvas->LineTo(x2, y2);
    };

    Canvas->GetPen()->SetColor(InnerTopColor);
    Line(L, T + 1, Rt, T + 1);
    if (LeftEnd)
        Line(L + 1, T + 1, L + 1, M);
    if (RightEnd)
        Line(Rt - 2, T + 1, Rt - 2, M);

    Canvas->GetPen()->SetColor(InnerBottomColor);
    Line(L, B - 1, Rt, B - 1);
    if (LeftEnd)
        Line(L + 1, M, L + 1, B - 1);
    if (RightEnd)
        Line(Rt - 2, M, Rt - 2, B - 1);

    // The insets pull the top and bottom border two pixels in at a rounded end. Both are 0 for
    // seNone. seRight has 0 on the left and seLeft has 0 on the right. seOpen, like seBoth, gets 2
    // on each side even though it draws no ends.
    const int LeftInset = (EndKind == seRight || EndKind == seNone) ? 0 : 2;
    const int RightInset = (EndKind == seLeft || EndKind == seNone) ? 0 : 2;

    Canvas->GetPen()->SetColor(BorderColor);
    Line(L + LeftInset, T, Rt - RightInset, T);
    Line(L + LeftInset, B, Rt - RightInset, B);
    if (RightEnd)
        Line(Rt - 1, T + 2, Rt - 1, B - 1);
    if (LeftEnd)
        Line(L, T + 2, L, B - 1);

    // Corner pixels are drawn last so they overwrite the line ends. For the left end Inner is L +
    // 1 and Outer is L, which gives CornerColor at (L+1,T), (L+1,T+1), (L,T+1) and their mirrors
    // at the bottom. (L,T) and (L,B) take BackgroundColor, which cuts the corner off.
    auto Corners = [&](int Inner, int Outer) {
        for (auto [x, y] : { std::pair { Inner, T }, { Inner, T + 1 }, { Outer, T + 1 }, { Inner, B }, { Inner, B - 1 },
                 { Outer, B - 1 } })
            Canvas->SetPixel(x, y, CornerColor);
        Canvas->SetPixel(Outer, T, BackgroundColor);
        Canvas->SetPixel(Outer, B, BackgroundColor);
    };
    if (LeftEnd)
        Corners(L + 1, L);
    if (RightEnd)
        Corners(Rt - 2, Rt - 1);

    // The fill sits inside the inner lines, from T + 2 to B - 1, and runs top to bottom with 16
    // requested steps. A mirror colour splits it at its middle.
    const TRect FillR(L + LeftInset, T + 2, Rt - RightInset, B - 1);
    if (ColorTo == clNone) {
        FillRectColor(Canvas, FillR, Color);
    } else if (MirrorColor == clNone) {
        FillGradientRect(Canvas, Color, ColorTo, 16, FillR, false);
    } else {
        TRect Upper = FillR, Lower = FillR;
        Upper.Bottom = Lower.Top = FillR.Top + (FillR.Bottom - FillR.Top) / 2;
        FillGradientRect(Canvas, Color, ColorTo, 16, Upper, false);
        FillGradientRect(Canvas, MirrorColor, MirrorColorTo, 16, Lower, false);
    }
}

void DrawDropButton(TCanvas* Canvas, HWND Window, const TRect& R, int Kind, int State, const TColorTones& Tones,
    double Scale)
{
    // The button sits against the right edge: 16 pixels wide at Scale 1, 2 pixels from the right,
    // and 1 pixel in from top and bottom. Scale 1.5 gives Left = R.Right - 26 and Right = R.Right
    // - 2.
    TRect Button(R.Right - int(RoundHalfEven(16 * Scale)) - 2, R.Top + 1, R.Right - 2, R.Bottom - 1);
    // When no style is active, the themed kind falls through to the classic frame below.
    if (Kind == bkThemed && DrawThemed(Canvas, Window, u"combobox", 1, State == bsDisabled ? 4 : 1, Button))
        return;
    if (Kind != bkCustom) {
        UINT Flags = DFCS_SCROLLCOMBOBOX;
        if (State == bsDisabled)
            Flags |= DFCS_INACTIVE;
        if (Kind == bkFlat)
            Flags |= DFCS_FLAT;
        DrawFrame(Canvas, Button, DFC_SCROLL, Flags);
        return;
    }
    // The custom look does not use Scale: the arrow's pixel offsets are fixed, and the divider
    // line is drawn one pixel inside the shifted left edge.
    Button.Left += 3;
    const TColorTone& Tone = ToneForState(Tones, State);
    SetPenAndBrush(Canvas, Tone.BrushColor);
    Canvas->Rectangle(Button);
    Canvas->GetPen()->SetColor(Tones.Background.BorderColor);
    Canvas->MoveTo(Button.Left + 1, Button.Top);
    Canvas->LineTo(Button.Left + 1, Button.Bottom);
    SetPenAndBrush(Canvas, Tones.Background.TextColor);
    Canvas->Polygon({ { Button.Left + 5, Button.Top + 8 }, { Button.Left + 11, Button.Top + 8 },
        { Button.Left + 8, Button.Top + 11 } });
}

void DrawPushButton(TCanvas* Canvas, HWND Window, const TRect& R, int Kind, int State, const TColorTones& Tones,
    bool ProcessAccel, const String& Caption)
{
    // States 0..3 map to the table in order, and State is clamped to 0..3 first, so the table is
    // never indexed past its end.
    static const int ThemeStates[] = { 1, 2, 3, 4 };
    const bool Themed
        = Kind == bkThemed && DrawThemed(Canvas, Window, u"button", 1, ThemeStates[std::clamp(State, 0, 3)], R);
    // A themed button with no active style gets the classic frame. bkCustom draws a plain
    // rectangle in the state's tone with an outline in the tone's BorderColor.
    if (!Themed && Kind != bkCustom) {
        UINT Flags = DFCS_BUTTONPUSH;
        if (State == bsHot)
            Flags |= DFCS_HOT;
        else if (State == bsDown)
            Flags |= DFCS_PUSHED;
        else if (State == bsDisabled)
            Flags |= DFCS_INACTIVE;
        if (Kind == bkFlat)
            Flags |= DFCS_FLAT;
        DrawFrame(Canvas, R, DFC_BUTTON, Flags);
    } else if (Kind == bkCustom) {
        const TColorTone& Tone = ToneForState(Tones, State);
        Canvas->GetBrush()->SetColor(Tone.BrushColor);
        Canvas->GetPen()->SetColor(Tone.BorderColor);
        Canvas->Rectangle(R);
    }
    // The caption is drawn over whatever background was painted, with a clear brush so that
    // background shows through. Without ProcessAccel, tfNoPrefix makes an & appear as written.
    if (Caption.empty())
        return;
    Canvas->GetBrush()->SetStyle(bsClear);
    TRect Text(R.Left, R.Top + 4, R.Right, R.Bottom - 3);
    TTextFormat Format { tfCenter, tfSingleLine, tfVerticalCenter };
    if (!ProcessAccel)
        Format.Include(tfNoPrefix);
    String Shown = Caption;
    Canvas->TextRect(Text, Shown, Format);
}

void DrawSpinButtons(TCanvas* Canvas, HWND Window, const TRect& R, int Kind, int State, const TColorTones& Tones,
    double Scale)
{
    // Area is 15 pixels wide at Scale 1, with its right edge one pixel in from R and its top
    // shifted up a pixel. M splits it into Up and Down. For any Kind except bkThemed, Down starts
    // at M + 1, leaving a one-pixel gap.
    const TRect Area(R.Right - int(RoundHalfEven(15 * Scale)) - 1, R.Top - 1, R.Right - 1, R.Bottom - 1);
    const int M = Area.Top + (Area.Bottom - Area.Top) / 2;
    const TRect Up(Area.Left, Area.Top, Area.Right, M);
    const TRect Down(Area.Left, Kind == bkThemed ? M : M + 1, Area.Right, Area.Bottom);
    if (Kind == bkThemed) {
        const int ThemeState = State == bsDisabled ? 4 : 1;
        // Down is drawn only after Up drew with a theme. If Up fails, both go to the frame
        // controls, and Down keeps its top at M.
        if (DrawThemed(Canvas, Window, u"spin", 1, ThemeState, Up)) {
            DrawThemed(Canvas, Window, u"spin", 2, ThemeState, Down);
            return;
        }
    }
    if (Kind != bkCustom) {
        UINT Flags = 0;
        if (State == bsDisabled)
            Flags |= DFCS_INACTIVE;
        if (Kind == bkFlat)
            Flags |= DFCS_FLAT;
        DrawFrame(Canvas, Up, DFC_SCROLL, DFCS_SCROLLUP | Flags);
        DrawFrame(Canvas, Down, DFC_SCROLL, DFCS_SCROLLDOWN | Flags);
        return;
    }
    SetPenAndBrush(Canvas, ToneForState(Tones, State).BrushColor);
    Canvas->Rectangle(Up);
    Canvas->Rectangle(Down);
    // The arrows are black whatever the tones say, so they show on any tone.
    SetPenAndBrush(Canvas, clBlack);
    // The up arrow has its tip at T + 3 over a base at T + 5. The down arrow has its base at M + 2
    // and its tip at M + 4. Both use fixed pixel offsets whatever Scale is.
    const int L = Area.Left, T = Area.Top;
    Canvas->Polygon({ { L + 5, T + 5 }, { L + 9, T + 5 }, { L + 7, T + 3 } });
    Canvas->Polygon({ { L + 5, M + 2 }, { L + 9, M + 2 }, { L + 7, M + 4 } });
}

// FillRect paints with the brush alone, and the brush keeps Color afterwards.
void FillRectColor(TCanvas* Canvas, const TRect& R, TColor Color)
{
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(R);
}

// A downward triangle six pixels wide, with its flat top at Y and its tip at (X, Y + 3).
void DrawDropTriangle(TCanvas* Canvas, int X, int Y, TColor Color)
{
    SetPenAndBrush(Canvas, Color);
    Canvas->Polygon({ { X - 3, Y }, { X + 3, Y }, { X, Y + 3 } });
}

// Each channel is shifted right by one, so 200, 101, 0 becomes 100, 50, 0.
TColor HalveColor(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    return TColor(RGB(BYTE(GetRValue(C) >> 1), BYTE(GetGValue(C) >> 1), BYTE(GetBValue(C) >> 1)));
}

// SaveDC's index of the saved state is kept for the destructor, and IntersectClipRect then narrows
// the clip to R.
TCanvasClip::TCanvasClip(TCanvas* Canvas, const TRect& R) : FCanvas(Canvas)
{
    const HDC DC = Canvas->GetHandle();
    FSaved = SaveDC(DC);
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

// RestoreDC to that index brings the clip back and drops any state saved after it, so clips nested
// in one scope must end innermost first. The restore also reselects the DC's earlier objects,
// which is why Refresh follows.
TCanvasClip::~TCanvasClip()
{
    RestoreDC(FCanvas->GetHandle(), FSaved);
    FCanvas->Refresh();
}

TColor LightenColorPercent(TColor Color, int Percent)
{
    const TColor C = ColorToRGB(Color);
    // Each channel becomes c + c * Percent / 100, rounded and clamped: 200 with 10 gives 220, with
    // 50 gives 255, and with -50 gives 100.
    auto Channel = [Percent](int c) { return BYTE(ClampChannel(RoundHalfEven(c + c * double(Percent) / 100))); };
    return TColor(RGB(Channel(GetRValue(C)), Channel(GetGValue(C)), Channel(GetBValue(C))));
}

} // namespace VuzEraz
