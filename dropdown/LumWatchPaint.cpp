// The analog clock's painting: the dial cache (background, border, marks,
// numbers, AM/PM label), the hands over a copy of it, and the label slide.

#include <cmath>
#include <cstring>

#include "dropdown/LumDropDownRoutines.h"
#include "dropdown/LumWatch.h"
#include "graphics/LumSVGBitmap.h"
#include "platform/gdiplus/Stream.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/win/Clipboard.h"
#include "richtext/LumGDIP.h"

using namespace LumGDIP;

using LumDropDown::TFlagGuard;

namespace {

// Dial angles are degrees clockwise from 12 o'clock. Sine gives the x offset and minus cosine the
// y offset, because screen y grows downward.
constexpr double Rad = M_PI / 180.0;
// The corner radius used by every shape other than wsCircle and wsRect.
constexpr int RoundRectRadius = 8;

int RoundPaint(double x) { return int(RoundHalfEven(x)); }

// Gives the device context to plain GDI for one scope: what GDI+ drew is
// in the pixels first, and GDI+ draws on over what GDI drew afterwards.
struct TGdiHandOver {
    TGPGraphics* G;
    HDC DC;
    explicit TGdiHandOver(TGPGraphics* g) : G(g), DC(g->GetHDC()) { }
    ~TGdiHandOver()
    {
        // A failed GetHDC leaves DC null. Nothing is released then, and callers check DC before
        // drawing.
        if (DC)
            G->ReleaseHDC(DC);
    }
};

// A rounded rectangle with corner arcs of the given radius.
void AddRoundWatchRect(TGPGraphicsPath& Path, float X, float Y, float W, float H, float Radius)
{
    // Each arc is a quarter circle of diameter D, traced clockwise from the top-left corner (180°,
    // 270°, 0°, 90°). CloseFigure and the path join them with straight edges.
    const float D = 2 * Radius;
    Path.AddArc(X, Y, D, D, 180, 90);
    Path.AddArc(X + W - D, Y, D, D, 270, 90);
    Path.AddArc(X + W - D, Y + H - D, D, D, 0, 90);
    Path.AddArc(X, Y + H - D, D, D, 90, 90);
    Path.CloseFigure();
}

void DrawLinePath(TGPGraphics* G, const TGPPen& Pen, TGPPointF A, TGPPointF B)
{
    TGPGraphicsPath Path;
    Path.AddLine(A, B);
    G->DrawPath(&Pen, &Path);
}

} // namespace

void DrawGDIPText(TGPGraphics* Graphics, const String& Text, const TRect& Rect, TFont* Font,
    StringAlignment Alignment, TRect& Box)
{
    // Box comes back empty when there is no graphics object or font, and nothing is drawn.
    Box = TRect();
    if (!Graphics || !Font)
        return;
    // MakeFont falls back to Arial when the family or its style is missing.
    std::unique_ptr<TGPFont> GFont(Graphics->MakeFont(Font));
    TGPStringFormat Format;
    Format.SetAlignment(Alignment);
    Format.SetLineAlignment(StringAlignmentNear);
    // An "&" in the text underlines the character after it instead of being shown.
    Format.SetHotkeyPrefix(HotkeyPrefixShow);
    Format.SetTrimming(StringTrimmingNone);
    Graphics->SetTextRenderingHint(TextRenderingHintAntiAlias);
    const TGPRectF Layout = MakeGPRectF(float(Rect.Left), float(Rect.Top), float(Rect.Width()), float(Rect.Height()));
    TGPRectF Bounds;
    // Measures with the same layout and format that are used for drawing, so Box matches the drawn
    // text.
    Graphics->MeasureString(Text, int(Text.size()), GFont.get(), Layout, &Format, Bounds);
    Box = TRect(RoundPaint(Bounds.X), RoundPaint(Bounds.Y), RoundPaint(Bounds.X + Bounds.Width), RoundPaint(Bounds.Y + Bounds.Height));
    TGPSolidBrush Brush(ToOpaqueARGB(Font->GetColor()));
    Graphics->DrawString(Text, int(Text.size()), GFont.get(), Layout, &Format, &Brush);
}

void DrawGDIPPicture(TGPGraphics* Graphics, TGraphic* Graphic, const TRect& Rect)
{
    if (!Graphics || !Graphic || Graphic->Empty())
        return;
    // An SVG picture draws through a GDI canvas on the borrowed DC. Other graphics are encoded to
    // a stream and loaded by GDI+.
    if (auto* Svg = dynamic_cast<TLumSVGBitmap*>(Graphic); Svg && Svg->HasSVG()) {
        TGdiHandOver HandOver(Graphics);
        if (!HandOver.DC)
            return;
        TCanvas Canvas;
        Canvas.SetHandle(HandOver.DC);
        Svg->Draw(&Canvas, Rect);
        // The handle is detached before the canvas goes out of scope, so the hand-over stays the
        // one that releases the DC.
        Canvas.SetHandle(nullptr);
        return;
    }
    TMemoryStream Bytes;
    Graphic->SaveToStream(Bytes);
    const std::size_t Size = std::size_t(Bytes.GetSize());
    HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Size);
    if (!Memory)
        throw Exception(u"Could not allocate memory for image");
    if (void* P = GlobalLock(Memory)) {
        std::memcpy(P, Bytes.GetMemory(), Size);
        GlobalUnlock(Memory);
    }
    IStream* Stream = nullptr;
    // With TRUE, the stream frees the memory block on its last Release. Only on failure is it
    // freed here.
    if (CreateStreamOnHGlobal(Memory, TRUE, &Stream) < 0 || !Stream) {
        GlobalFree(Memory);
        return;
    }
    TGPImage Image(Stream, false);
    // If GDI+ cannot decode the bytes, nothing is drawn, but the stream is still released below.
    if (Image.nativeImage) {
        if (Image.GetFormat() == ifPNG) {
            // PNG keeps its own alpha and is drawn at its own size at the top-left corner, not
            // stretched to Rect.
            Graphics->DrawImage(&Image, Rect.Left, Rect.Top);
        } else {
            // The top-left pixel's colour is the transparent one. The key is
            // applied to a 32-bit ARGB copy: on pictures without alpha the
            // library leaves keyed pixels white instead of clear.
            const int W = int(Image.GetWidth()), H = int(Image.GetHeight());
            TGPBitmap Argb(W, H, PixelFormat32bppARGB);
            {
                TGPGraphics Copy(&Argb);
                Copy.DrawImage(&Image, MakeGPRectF(0, 0, float(W), float(H)), 0, 0, float(W), float(H), UnitPixel);
            }
            ARGB Key = 0;
            Argb.GetPixel(0, 0, Key);
            TGPImageAttributes Attributes;
            // The low and high keys are equal, so only that one exact colour becomes clear.
            Attributes.SetColorKey(Key, Key, ColorAdjustTypeDefault);
            Graphics->DrawImage(&Argb,
                MakeGPRectF(float(Rect.Left), float(Rect.Top), float(Rect.Width()), float(Rect.Height())), 0, 0,
                float(W), float(H), UnitPixel, &Attributes);
        }
    }
    // Releasing the stream also frees the memory block, because it was created with TRUE.
    Stream->Release();
}

// ---- TLumWatch painting ----

void TLumWatch::Paint()
{
    TCustomControl::Paint();
    DrawWatch();
}

// Rebuilds the dial cache from what the canvas shows plus background, marks, numbers and label. It
// then copies the cache to the screen and draws the hands. UpdatePointers and SlideAMPM reuse the
// cache only while its size matches the client area.
void TLumWatch::DrawWatch()
{
    if (!HandleAllocated())
        return;
    TCanvas* Canvas = GetCanvas();
    const TRect C = GetClientRect();
    if (C.Width() <= 0 || C.Height() <= 0)
        return;
    // Whatever the control's background shows stays around a round dial.
    FBKGCache->SetSize(C.Width(), C.Height());
    TCanvas* Cache = FBKGCache->GetCanvas();
    Cache->CopyRect(C, Canvas, C);
    {
        // The inner scope ends the GDI+ object before the cache is copied, so everything it drew
        // is in the bitmap.
        TGPGraphics G(Cache->GetHandle());
        G.SetSmoothingMode(4);
        DrawBackground(&G, C);
        // Too small a clock has no dial: only the background shows.
        if (GetWatchRect().Width() > 0) {
            DrawTickMarks(&G);
            DrawNumbers(&G, Cache);
            DrawAMPM(&G, Cache);
        }
    }
    Canvas->CopyRect(C, Cache, C);
    // The hands go straight onto the screen canvas and never into the cache, so the cache holds
    // the dial alone.
    TGPGraphics G(Canvas->GetHandle());
    G.SetSmoothingMode(4);
    DrawPointers(&G, Canvas);
}

// Redraws only the hands: the cached dial is copied to an off-screen frame, the hands are drawn on
// it, and one copy puts the result on screen.
void TLumWatch::UpdatePointers()
{
    if (!HandleAllocated())
        return;
    const TRect C = GetClientRect();
    if (C.Width() <= 0 || C.Height() <= 0)
        return;
    // No dial painted at this size yet: a full paint comes first.
    if (FBKGCache->GetWidth() != C.Width() || FBKGCache->GetHeight() != C.Height()) {
        Invalidate();
        return;
    }
    TBitmap Frame(C.Width(), C.Height());
    Frame.GetCanvas()->CopyRect(C, FBKGCache->GetCanvas(), C);
    {
        TGPGraphics G(Frame.GetCanvas()->GetHandle());
        G.SetSmoothingMode(4);
        DrawPointers(&G, Frame.GetCanvas());
    }
    GetCanvas()->CopyRect(C, Frame.GetCanvas(), C);
}

void TLumWatch::DrawBackground(TGPGraphics* Graphics, const TRect& ClientRect)
{
    const TWatchAppearance& A = *FAppearance;
    const TColor c1 = A.GetBackgroundColor();
    const TColor c2 = A.GetBackgroundColorTo() == clNone ? c1 : A.GetBackgroundColorTo();
    const TPoint Ct = GetCenterPoint();
    const float cx = float(Ct.X), cy = float(Ct.Y), r = float(GetRadius());
    const float L = float(ClientRect.Left), T = float(ClientRect.Top);
    const float w = float(ClientRect.Width()), h = float(ClientRect.Height());
    const TWatchShape Shape = A.GetShape();

    // A clock too small for a dial has no circle to fill or frame.
    const bool NoCircle = Shape == wsCircle && r <= 0;
    TGraphic* Picture = A.GetPicture()->GetGraphic();
    if (Picture && !Picture->Empty()) {
        // A picture fills the whole client rect, whatever the shape, and takes the place of the
        // colour fill.
        DrawGDIPPicture(Graphics, Picture, ClientRect);
    } else if (c1 != clNone && !NoCircle) {
        if (A.GetBackgroundGradient() == wgRadial) {
            TGPGraphicsPath Path;
            if (Shape == wsCircle)
                Path.AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
            else if (Shape == wsRect)
                Path.AddRectangle(MakeGPRectF(L, T, w, h));
            else
                AddRoundWatchRect(Path, L, T, w, h, RoundRectRadius);
            TGPPathGradientBrush Brush(&Path);
            Brush.SetCenterColor(ToOpaqueARGB(c1));
            // The gradient centre is the dial centre, even for rectangular shapes.
            Brush.SetCenterPoint(MakeGPPoint(Ct.X, Ct.Y));
            ARGB Surround = ToOpaqueARGB(c2);
            int Count = 1;
            // One surround colour applies to every point of the path edge.
            Brush.SetSurroundColors(&Surround, Count);
            if (Shape == wsCircle)
                Graphics->FillEllipse(&Brush, cx - r, cy - r, 2 * r, 2 * r);
            else
                Graphics->FillPath(&Brush, &Path);
        } else {
            // wgVertical and wgDiagonalForward map directly. Every other value, wgRadial aside,
            // gets the backward diagonal.
            const LinearGradientMode Mode = A.GetBackgroundGradient() == wgVertical ? LinearGradientModeVertical
                : A.GetBackgroundGradient() == wgDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                  : LinearGradientModeBackwardDiagonal;
            // The gradient spans the client rect, not the dial, so a circle shows only the part of
            // it that falls inside the circle.
            TGPLinearGradientBrush Brush(MakeGPRectF(L, T, w, h), ToOpaqueARGB(c1), ToOpaqueARGB(c2), Mode);
            if (Shape == wsCircle) {
                Graphics->FillEllipse(&Brush, cx - r, cy - r, 2 * r, 2 * r);
            } else if (Shape == wsRect) {
                Graphics->FillRectangle(&Brush, L, T, w, h);
            } else {
                TGPGraphicsPath Path;
                AddRoundWatchRect(Path, L, T, w, h, RoundRectRadius);
                Graphics->FillPath(&Brush, &Path);
            }
        }
    }
    if (A.GetBorderWidth() <= 0 || A.GetBorderColor() == clNone || NoCircle)
        return;
    TGPPen Pen(ToOpaqueARGB(A.GetBorderColor()), float(A.GetBorderWidth()));
    if (Shape == wsCircle) {
        Graphics->DrawEllipse(&Pen, cx - r, cy - r, 2 * r, 2 * r);
    } else if (Shape == wsRect) {
        // One pixel less, so the right and bottom edges fall on client pixels.
        Graphics->DrawRectangle(&Pen, L, T, w - 1, h - 1);
    } else {
        TGPGraphicsPath Path;
        AddRoundWatchRect(Path, L, T, w - 1, h - 1, RoundRectRadius);
        Graphics->DrawPath(&Pen, &Path);
    }
}

void TLumWatch::DrawTickMarks(TGPGraphics* Graphics)
{
    const TWatchAppearance& A = *FAppearance;
    if (A.GetTickMarks() == tmNone)
        return;
    const TPoint Ct = GetCenterPoint();
    const double r = GetRadius();
    // Integer halving of the border width: a width of 4 moves the mark ends 2 pixels in, to the
    // inner edge of the border stroke.
    const double Ro = r - A.GetBorderWidth() / 2;
    // Ro = 78 with length 0 gives hour marks from 70.2 to 78.
    const double Rh = A.GetHourMarkLength() == 0 ? Ro * 0.9 : Ro - A.GetHourMarkLength();
    const double Rm = A.GetMinuteMarkLength() == 0 ? Ro * 0.95 : Ro - A.GetMinuteMarkLength();
    // Maps an angle and a distance from the centre to a point; dx and dy shift it by whole pixels.
    auto P = [&](double Degrees, double d, double dx = 0, double dy = 0) {
        return MakeGPPointF(float(Ct.X + std::sin(Degrees * Rad) * d + dx), float(Ct.Y - std::cos(Degrees * Rad) * d + dy));
    };
    if (A.GetHourColor() != clNone) {
        TGPPen Hour(ToOpaqueARGB(A.GetHourColor()), float(A.GetHourMarkWidth()));
        // The four quarter marks are drawn for every tick mode except tmNone. The other eight hour
        // marks need tmAll or tmHours.
        for (int Quarter : { 90, 180, 270, 0 }) {
            if (A.GetHourMarkStyle() == hmsQuartDblLine) {
                // Two lines 4 pixels apart, across the direction of the mark.
                const bool Horizontal = Quarter == 90 || Quarter == 270;
                for (int Side : { -2, 2 }) {
                    // Horizontal marks at 3 and 9 shift up and down; vertical marks at 12 and 6
                    // shift left and right.
                    const double dx = Horizontal ? 0 : Side, dy = Horizontal ? Side : 0;
                    DrawLinePath(Graphics, Hour, P(Quarter, Rh, dx, dy), P(Quarter, Ro, dx, dy));
                }
            } else {
                DrawLinePath(Graphics, Hour, P(Quarter, Rh), P(Quarter, Ro));
            }
        }
        if (A.GetTickMarks() == tmAll || A.GetTickMarks() == tmHours)
            for (int a = 30; a < 360; a += 30)
                if (a % 90 != 0)
                    DrawLinePath(Graphics, Hour, P(a, Rh), P(a, Ro));
    }
    if (A.GetTickMarks() == tmAll && A.GetMinuteColor() != clNone) {
        TGPPen Minute(ToOpaqueARGB(A.GetMinuteColor()), float(A.GetMinuteMarkWidth()));
        // Every 6°, skipping the multiples of 30 that hold hour marks: 48 minute marks.
        for (int a = 6; a < 360; a += 6)
            if (a % 30 != 0)
                DrawLinePath(Graphics, Minute, P(a, Rm), P(a, Ro));
    }
}

void TLumWatch::DrawNumbers(TGPGraphics* Graphics, TCanvas* Canvas)
{
    if (!Canvas || !FShowNumbers)
        return;
    const TWatchAppearance& A = *FAppearance;
    // Numbers are drawn by GDI TextOut on the canvas, so the device context is handed over for the
    // whole loop.
    const TGdiHandOver HandOver(Graphics);
    const TPoint Ct = GetCenterPoint();
    const double R0 = GetRadius() - A.GetBorderWidth() / 2;
    // With no set mark length, b is 10% of R0 plus 2: R0 = 78 gives R(7.8) + 2 = 10.
    const int b = A.GetHourMarkLength() != 0 ? A.GetHourMarkLength() : RoundPaint(R0 - R0 * 0.9) + 2;
    // Continuing the example: D = 78 − 20 − 2 = 56 and e = 5, so the numbers sit 61 pixels out,
    // less p for 10 and 11.
    const double D = R0 - 2 * b - 2;
    const int e = b / 2;
    Canvas->GetFont()->Assign(A.GetHourFont());
    Canvas->GetBrush()->SetStyle(bsClear);
    for (int i = 1; i <= 12; ++i) {
        // With tmQuartHours only 3, 6, 9 and 12 are written.
        if (A.GetTickMarks() == tmQuartHours && i % 3 != 0)
            continue;
        const String Text = IntToStr(i);
        const TSize Ext = Canvas->TextExtent(Text);
        const int tw = Ext.cx, th = Ext.cy;
        // The two-digit numbers left of 12 are pulled in so they stay inside.
        const int p = i == 10 ? RoundPaint(th * 0.2) : i == 11 ? RoundPaint(th * 0.15) : 0;
        const int x = RoundPaint(std::sin(30 * i * Rad) * (D - p + e));
        const int y = RoundPaint(std::cos(30 * i * Rad) * (D - p + e));
        const TRect Box(Ct.X + x + 1 - e, Ct.Y - y + 1 - e, Ct.X + x + 1 + e, Ct.Y - y + 1 + e);
        // This works out to a left edge of Ct.X + x − tw/2 and a top of Ct.Y − y − th/2, so each
        // number is centred on its point.
        Canvas->TextOut(Box.Right - Box.Width() / 2 - tw / 2 - 1, Box.Bottom - Box.Height() / 2 - th / 2 - 1, Text);
    }
    // Puts the brush back to solid for later users of the canvas.
    Canvas->GetBrush()->SetStyle(bsSolid);
}

void TLumWatch::DrawAMPMFrame(TCanvas* Canvas, const TRect& Box, bool Fill)
{
    const TWatchAppearance& A = *FAppearance;
    // The slide passes Fill false, so the scrolling strip already copied in stays visible under
    // the frame.
    if (Fill && A.GetAMPMColor() != clNone) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(A.GetAMPMColor());
    } else {
        Canvas->GetBrush()->SetStyle(bsClear);
    }
    if (A.GetAMPMBorderColor() != clNone) {
        Canvas->GetPen()->SetStyle(psSolid);
        Canvas->GetPen()->SetColor(A.GetAMPMBorderColor());
    } else {
        Canvas->GetPen()->SetStyle(psClear);
    }
    // apRect gives square corners. Any other frame value gives corners rounded by 5 pixels.
    if (A.GetAMPMFrame() == apRect)
        Canvas->Rectangle(Box);
    else
        Canvas->RoundRect(Box, 5, 5);
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

void TLumWatch::DrawAMPM(TGPGraphics* Graphics, TCanvas* Canvas)
{
    if (!Canvas || !FShowAMPM)
        return;
    const TWatchAppearance& A = *FAppearance;
    const TRect Box = GetAMPMRect();
    // The DC is handed over only when a frame or fill is actually drawn with GDI. The text is then
    // drawn by GDI+ inside the same box.
    if (A.GetAMPMColor() != clNone || A.GetAMPMBorderColor() != clNone) {
        const TGdiHandOver HandOver(Graphics);
        DrawAMPMFrame(Canvas, Box, true);
    }
    TRect Bounds;
    DrawGDIPText(Graphics, FAM ? u"AM" : u"PM", Box, A.GetAMPMFont(), StringAlignmentCenter, Bounds);
}

void TLumWatch::DrawPointers(TGPGraphics* Graphics, TCanvas*)
{
    const TWatchAppearance& A = *FAppearance;
    if (GetRadius() <= 0)
        return;
    // While this flag is up, SetAM only invalidates instead of repainting the dial under the hands
    // being drawn.
    const TFlagGuard Drawing(FDrawingPointers, true);
    Word H = 0, M = 0, S = 0, Ms = 0;
    DecodeTime(GetDisplayTime(), H, M, S, Ms);
    // In Auto mode the label follows the live time; FInternalSet keeps the switch from sliding.
    if (FSettings->GetAuto()) {
        const TFlagGuard Internal(FInternalSet, true);
        SetAM(H < 12);
    }
    H %= 12;
    // The hour hand moves half a degree per minute: 3:30 gives 90 + 15 = 105°. The minute and
    // second hands move 6° per unit.
    const double ah = 30.0 * H + (M / 12.0) * 6.0, am = 6.0 * M, as = 6.0 * S;
    const TPoint Ct = GetCenterPoint();
    const double r = GetRadius();
    auto P = [&](double Degrees, double d, double dx = 0, double dy = 0) {
        return MakeGPPointF(float(Ct.X + std::sin(Degrees * Rad) * d + dx), float(Ct.Y - std::cos(Degrees * Rad) * d + dy));
    };
    const TColor HourShadow = A.GetHourPointerShadow(), MinuteShadow = A.GetMinutePointerShadow();

    if (A.GetPointerStyle() == psPointer) {
        auto Hand = [&](double a, double Tip, TColor Color, TColor Shadow) {
            if (Shadow != clNone) {
                // The shadow is the same quadrilateral moved 1 pixel right and 3 down, at alpha
                // 80.
                const TGPPointF Pts[4] = { P(a, -0.1 * r, 1, 3), P(a - 90, 0.05 * r, 1, 3), P(a, Tip * r, 1, 3),
                    P(a + 90, 0.05 * r, 1, 3) };
                TGPSolidBrush Brush(MakeARGBFromColor(80, Shadow));
                Graphics->FillPolygon(&Brush, Pts, 4);
            }
            if (Color != clNone) {
                // The quadrilateral runs from 0.1r behind the centre, through side points 0.05r
                // out at ±90°, to a tip at Tip × r.
                const TGPPointF Pts[4] = { P(a, -0.1 * r), P(a - 90, 0.05 * r), P(a, Tip * r), P(a + 90, 0.05 * r) };
                TGPSolidBrush Brush(ToOpaqueARGB(Color));
                Graphics->FillPolygon(&Brush, Pts, 4);
            }
        };
        Hand(ah, 0.5, A.GetHourPointer(), HourShadow);
        Hand(am, 0.7, A.GetMinutePointer(), MinuteShadow);
    } else {
        // psShortLine hands start at the centre. Other line styles get a tail 0.1r behind it.
        const double q = A.GetPointerStyle() == psShortLine ? 0 : 0.1;
        const bool Arrow = A.GetPointerStyle() == psLineArrow;
        const float HourWidth = float(A.GetHourPointerSize()), MinuteWidth = float(A.GetMinutePointerSize());
        if (HourShadow != clNone) {
            TGPPen Pen(MakeARGBFromColor(80, HourShadow), HourWidth);
            DrawLinePath(Graphics, Pen, P(ah, -q * r, -1, 3), P(ah, 0.46 * r, -1, 3));
        }
        if (A.GetHourPointer() != clNone) {
            TGPPen Pen(ToOpaqueARGB(A.GetHourPointer()), HourWidth);
            DrawLinePath(Graphics, Pen, P(ah, -q * r), P(ah, 0.5 * r));
            if (Arrow) {
                // The arrowhead has two strokes from 0.4r at 10° either side to the tip at 0.5r.
                DrawLinePath(Graphics, Pen, P(ah + 10, 0.4 * r), P(ah, 0.5 * r));
                DrawLinePath(Graphics, Pen, P(ah, 0.5 * r), P(ah - 10, 0.4 * r));
            }
        }
        if (MinuteShadow != clNone) {
            TGPPen Pen(MakeARGBFromColor(80, MinuteShadow), MinuteWidth);
            DrawLinePath(Graphics, Pen, P(am, -q * r, 0, 3), P(am, 0.65 * r, 0, 3));
        }
        if (A.GetMinutePointer() != clNone) {
            TGPPen Pen(ToOpaqueARGB(A.GetMinutePointer()), MinuteWidth);
            if (Arrow) {
                DrawLinePath(Graphics, Pen, P(am + 7, 0.6 * r), P(am, 0.7 * r));
                DrawLinePath(Graphics, Pen, P(am, 0.7 * r), P(am - 7, 0.6 * r));
            }
            DrawLinePath(Graphics, Pen, P(am, -q * r), P(am, 0.7 * r));
        }
    }

    // The second hand is drawn only in Auto mode with seconds on, from 0.2r behind the centre to
    // 0.9r.
    if (FSettings->GetAuto() && FSettings->GetSecond() && A.GetSecondPointer() != clNone) {
        TGPPen Pen(ToOpaqueARGB(A.GetSecondPointer()), float(A.GetSecondPointerSize()));
        DrawLinePath(Graphics, Pen, P(as, -0.2 * r), P(as, 0.9 * r));
    }

    const int s = A.GetCenterPointSize();
    // A hub size of 0 or less draws no hub or rings.
    if (s <= 0)
        return;
    const float cx = float(Ct.X), cy = float(Ct.Y), fs = float(s);
    if (A.GetCenterPointColor() != clNone) {
        TGPSolidBrush Brush(ToOpaqueARGB(A.GetCenterPointColor()));
        Graphics->FillEllipse(&Brush, cx - fs / 2, cy - fs / 2, fs, fs);
    }
    int u = 0;
    if (A.GetCenterPointOuterBorderColor() != clNone) {
        // The outer ring's pen is 20% of the hub size. The inner ring's diameter shrinks by that
        // width: s = 10 gives u = 2, d = 8, and a pen of 1.
        u = RoundPaint(s * 0.2);
        TGPPen Pen(ToOpaqueARGB(A.GetCenterPointOuterBorderColor()), float(u));
        Graphics->DrawEllipse(&Pen, cx - fs / 2, cy - fs / 2, fs, fs);
    }
    if (A.GetCenterPointBorderColor() != clNone) {
        const float d = float(s - u);
        TGPPen Pen(ToOpaqueARGB(A.GetCenterPointBorderColor()), float(RoundPaint(s * 0.1)));
        Graphics->DrawEllipse(&Pen, cx - d / 2, cy - d / 2, d, d);
    }
}

void TLumWatch::SlideAMPM(bool ToAM)
{
    // Runs only after a full paint at the current size, because each frame is built from the dial
    // cache.
    if (!HandleAllocated() || FDrawingPointers)
        return;
    const TRect C = GetClientRect();
    if (FBKGCache->GetWidth() != C.Width() || FBKGCache->GetHeight() != C.Height() || C.IsEmpty())
        return;
    const TWatchAppearance& A = *FAppearance;
    const TRect Box = GetAMPMRect();
    TRect Inner = Box;
    // Inset by 1, so the frame border drawn over each frame is not covered.
    Inner.Inflate(-1, -1);
    const int wi = Inner.Width(), hi = Inner.Height();
    if (wi <= 0 || hi <= 0)
        return;
    // The strip holds "AM" over "PM". A window of label height moves over it one pixel per frame.
    TBitmap Strip(wi, 2 * hi);
    Strip.GetCanvas()->GetBrush()->SetColor(A.GetAMPMColor());
    Strip.GetCanvas()->FillRect(TRect(0, 0, wi, 2 * hi));
    {
        TGPGraphics G(Strip.GetCanvas()->GetHandle());
        G.SetSmoothingMode(4);
        TRect Bounds;
        DrawGDIPText(&G, u"AM", TRect(0, 0, wi, hi), A.GetAMPMFont(), StringAlignmentCenter, Bounds);
        DrawGDIPText(&G, u"PM", TRect(0, hi, wi, 2 * hi), A.GetAMPMFont(), StringAlignmentCenter, Bounds);
    }
    // Toward AM the window starts on "PM" and moves up, so "AM" scrolls down into view; toward PM
    // it moves down.
    int Offset = ToAM ? hi : 0;
    const int Step = ToAM ? -1 : 1;
    TBitmap Frame(C.Width(), C.Height());
    TCanvas* F = Frame.GetCanvas();
    for (int i = 0; i < hi; ++i) {
        // Each frame is rebuilt from the cached dial, the strip window, an unfilled frame and the
        // hands, then copied to the screen. The loop blocks for about 10 ms times the label
        // height.
        F->CopyRect(C, FBKGCache->GetCanvas(), C);
        F->CopyRect(Inner, Strip.GetCanvas(), TRect(0, Offset, wi, Offset + hi));
        DrawAMPMFrame(F, Box, false);
        {
            TGPGraphics G(F->GetHandle());
            G.SetSmoothingMode(4);
            DrawPointers(&G, F);
        }
        GetCanvas()->CopyRect(C, F, C);
        Offset += Step;
        ::Sleep(10);
    }
}
