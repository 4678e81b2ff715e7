/*
 * Shared helpers for the drop-down controls: a DPI scale taken from measured font heights, colour
 * blending and channel adjustment, background, image-and-text and transparent-bitmap painting,
 * text measuring and truncation, mini-HTML caption layout, and small parsing helpers for
 * separators and hex digits. The routines stand alone and keep no shared state. TruncateText uses
 * LongestFitting's halving search to find how much text fits. Both colour routines pass their
 * channels through ClampChannel, so rounding cannot leave the 0–255 range.
 */
#include "dropdown/LumDropDownRoutines.h"

#include <algorithm>

#include "grid/core/util/GridUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "richtext/MiniHTML.h"

namespace LumDropDown {

namespace {

// Clamping happens before the narrowing cast, so 256 becomes 255 instead of wrapping to 0, and -3
// becomes 0.
BYTE ClampChannel(Int64 v) { return BYTE(std::clamp<Int64>(v, 0, 255)); }

} // namespace

Char ThousandSeparatorChar() { return VuzEraz::ThousandSeparatorChar(); }
Char DecimalSeparatorChar() { return VuzEraz::DecimalSeparatorChar(); }

int FontTextHeight(int PixelsPerInch, int Size)
{
    // A 1×1 bitmap gives a canvas to measure on without any window handle.
    TBitmap Bitmap;
    Bitmap.SetSize(1, 1);
    TFont* Font = Bitmap.GetCanvas()->GetFont();
    // The resolution is set before the size, so the point size is turned into pixels at this
    // resolution.
    Font->SetPixelsPerInch(PixelsPerInch);
    Font->SetSize(Size);
    return Bitmap.GetCanvas()->TextHeight(u"0");
}

double DPIScaleOfControl(TControl* Control)
{
    int PPI = Screen->GetPixelsPerInch();
    // Only a scaled form uses its monitor's resolution. A null control, a control without a parent
    // form, or an unscaled form keeps the screen's resolution.
    if (TCustomForm* Form = Control ? GetParentForm(Control) : nullptr; Form && Form->GetScaled())
        if (TMonitor* Monitor = Form->GetMonitor())
            PPI = Monitor->GetPixelsPerInch();
    // 96 is the reference resolution, so nothing needs measuring there.
    if (PPI == 96)
        return 1.0;
    const int Base = FontTextHeight(96, 9);
    // Example: if "0" is 12 pixels high at 96 and 18 at 144, the scale is 18 / 12 = 1.5. A zero
    // base height gives 1.0 instead of dividing by zero.
    return Base > 0 ? double(FontTextHeight(PPI, 9)) / Base : 1.0;
}

// The platform answers as the newest system the controls know.
std::optional<TWindowsVersion> GetWindowsVersion() { return TWindowsVersion { 10, 0 }; }

bool IsWindows10()
{
    auto V = GetWindowsVersion();
    // An empty optional makes both checks answer false.
    return V && V->Major == 10;
}

bool IsWindowsMajor6()
{
    auto V = GetWindowsVersion();
    return V && V->Major == 6;
}

TColor BlendColor(TColor Color1, TColor Color2, int Percent)
{
    if (Percent >= 100)
        return Color1;
    if (Percent <= 0)
        return Color2;
    // ColorToRGB turns system colours into real RGB values before the channels are read.
    const TColor C1 = ColorToRGB(Color1), C2 = ColorToRGB(Color2);
    const double F = Percent / 100.0;
    // Example: Percent 20 of white over black gives 0.2 * 255 + 0.8 * 0 = 51 in each channel.
    auto Mix = [F](int a, int b) { return ClampChannel(RoundHalfEven(F * a + (1 - F) * b)); };
    return TColor(RGB(Mix(GetRValue(C1), GetRValue(C2)), Mix(GetGValue(C1), GetGValue(C2)),
        Mix(GetBValue(C1), GetBValue(C2))));
}

TColor AdjustColor(TColor Color, int DeltaRed, int DeltaGreen, int DeltaBlue)
{
    const TColor C = ColorToRGB(Color);
    auto Adjust = [](int c, int d) -> BYTE {
        // Example: channel 0 with delta 30 becomes 30, and channel 200 with delta -25 becomes 200
        // * 75 / 100 = 150. A positive delta on a nonzero channel is capped at 100 percent, so it
        // leaves that channel unchanged.
        if (c == 0)
            return ClampChannel(std::max(d, 0));
        return ClampChannel(RoundHalfEven(c * double(std::min(100 + d, 100)) / 100));
    };
    return TColor(RGB(Adjust(GetRValue(C), DeltaRed), Adjust(GetGValue(C), DeltaGreen), Adjust(GetBValue(C), DeltaBlue)));
}

void DrawBackground(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TGradientDirection Direction,
    TColor BorderColor, int BorderWidth)
{
    if (!Canvas)
        return;
    // A gradient takes precedence over the plain colour. When both are clNone nothing is filled
    // and only the border may be drawn.
    if (ColorTo != clNone) {
        DrawGradient(Canvas, Color, ColorTo, Direction == gdHorizontal, R, 80);
    } else if (Color != clNone) {
        Canvas->GetBrush()->SetColor(Color);
        Canvas->FillRect(R);
    }
    if (BorderColor != clNone && BorderWidth > 0) {
        // With a clear brush, Rectangle draws only the outline over the fill.
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->GetPen()->SetColor(BorderColor);
        Canvas->GetPen()->SetWidth(BorderWidth);
        Canvas->Rectangle(R);
    }
}

void DrawImageAndText(TCanvas* Canvas, const TRect& R, const String& Text, int ImageIndex, TCustomImageList* Images)
{
    if (!Canvas)
        return;
    TRect TextR = R;
    const bool Image = ImageIndex >= 0 && Images;
    if (Image) {
        // The image sits 4 pixels in from the left and is centred vertically. The text starts 4
        // pixels past the image's right edge.
        Images->Draw(Canvas, R.Left + 4, R.Top + (R.Height() - Images->GetHeight()) / 2, ImageIndex, true);
        TextR.Left = R.Left + Images->GetWidth() + 8;
    }
    if (Text.empty())
        return;
    TTextFormat Format { tfSingleLine, tfVerticalCenter, tfEndEllipsis };
    // Without an image, the text is also centred horizontally.
    if (!Image)
        Format.Include(tfCenter);
    String Caption = Text;
    Canvas->TextRect(TextR, Caption, Format);
}

void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, TColor BackColor, const TRect& R)
{
    if (!Canvas || !Bitmap)
        return;
    TBitmap Temp;
    Temp.SetSize(Bitmap->GetWidth(), Bitmap->GetHeight());
    Temp.GetCanvas()->GetBrush()->SetColor(BackColor);
    Temp.GetCanvas()->FillRect(TRect(0, 0, Temp.GetWidth(), Temp.GetHeight()));
    // Only an R-sized piece from the bitmap's top-left corner is copied.
    const TRect Source(0, 0, R.Width(), R.Height());
    // BrushCopy swaps every pixel that has the top-left pixel's colour for the BackColor brush.
    Temp.GetCanvas()->BrushCopy(Source, Bitmap, Source, Bitmap->GetCanvas()->GetPixel(0, 0));
    Canvas->CopyRect(R, Temp.GetCanvas(), Source);
}

TSize TextExtent(TCanvas* Canvas, const String& Text)
{
    if (Text.empty())
        return TSize();
    TRect R(0, 0, 1000, 500);
    String Measured = Text;
    // tfCalcRect makes TextRect set R to the space the text needs, without drawing anything.
    Canvas->TextRect(R, Measured, { tfSingleLine, tfCalcRect });
    return TSize(R.Width(), R.Height());
}

void TruncateText(TCanvas* Canvas, const String& Text, int MaxWidth, String& Result, bool Ellipsis)
{
    Result = Text;
    if (Canvas->TextWidth(Text) <= MaxWidth)
        return;
    auto Cut = [&](int Keep) { return Text.substr(0, std::size_t(Keep)) + (Ellipsis ? u"..." : u""); };
    // Lengths run from 1 to one less than the full length, because the full text is already known
    // to be too wide. Each candidate is measured together with its ellipsis.
    const int Keep = LongestFitting(1, int(Text.size()) - 1, [&](int k) { return Canvas->TextWidth(Cut(k)) < MaxWidth; });
    // -1 means not even one character fits, and Result then stays the full text.
    if (Keep >= 0)
        Result = Cut(Keep);
}

int LongestFitting(int Least, int Most, const std::function<bool(int)>& Fits)
{
    int Found = -1;
    while (Least <= Most) {
        // Taking half of the span keeps Least + Most from overflowing. Example: Least 1, Most 9,
        // fitting up to 6: Mid 5 fits, Mid 7 fails, Mid 6 fits, so the result is 6.
        const int Mid = Least + (Most - Least) / 2;
        if (Fits(Mid)) {
            Found = Mid;
            Least = Mid + 1;
        } else {
            Most = Mid - 1;
        }
    }
    return Found;
}

void DrawHTMLCaption(TCanvas* Canvas, const String& Text, const TRect& R, TSize& Size, float Scale, HWND Window,
    bool Paint, TCustomImageList* Images, bool Wrap)
{
    // Size is reset first, so an empty text reports 0×0.
    Size = TSize();
    if (Text.empty())
        return;
    String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
    int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = 0;
    TRect HitRect, ControlRect;
    // Paint is passed in inverted as one flag and Wrap as another. Of the many outputs, only XSize
    // and YSize are kept.
    VovHTMLE::DrawHTMLText(Canvas, Text, R, Images, 0, 0, -1, -1, 1, false, !Paint, false, false, true, false, Wrap, false,
        u"", 1.0, clBlue, clNone, clNone, TColor(0x808080), HitAnchor, Stripped, FocusHref, Title, XSize, YSize,
        AnchorCount, HitIndex, HitRect, ControlRect, ControlID, ControlValue, ControlType, nullptr, nullptr, Window,
        Scale, 0);
    Size = TSize(XSize, YSize);
}

namespace {
// This type is derived only to reach the protected PaintControls through a member pointer.
struct TWinCtrl : TWinControl {
    using TWinControl::PaintControls;
};
} // namespace

void PaintCtrls(TWinControl* Control, HDC DC, TControl* First)
{
    // The member pointer names TWinControl's own operation, so it is called
    // on the control as it is, without pretending it is another class.
    constexpr auto Paint = &TWinCtrl::PaintControls;
    // A null control paints nothing.
    if (Control)
        (Control->*Paint)(DC, First);
}

bool IsRangeSeparator(Char Ch) { return Ch == u',' || Ch == u'-' || Ch == u';'; }

String RemoveThousandSeparators(const String& S)
{
    String Result = S;
    // std::erase removes every occurrence of the separator, not just the first.
    std::erase(Result, ThousandSeparatorChar());
    return Result;
}

// std::max turns any negative answer from the global routine into 0.
int HexDigitValue(Char Ch) { return std::max(0, ::HexDigitValue(Ch)); }

int HexToInt(const String& S)
{
    std::uint32_t Value = 0;
    // Example: "1F" gives 1 * 16 + 15 = 31, and "G1" gives 0 * 16 + 1 = 1, because G counts as 0.
    for (Char Ch : S)
        Value = Value * 16u + std::uint32_t(HexDigitValue(Ch));
    return static_cast<std::int32_t>(Value);
}

// The text is folded to upper case unless KeepCase is set.
String CaseFold(const String& Text, bool KeepCase) { return KeepCase ? Text : AnsiUpperCase(Text); }

} // namespace LumDropDown
