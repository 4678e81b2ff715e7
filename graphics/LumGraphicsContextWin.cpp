/*
 * Draws through GDI+ on a surface that SetSize binds to the canvas's device context, saving a base
 * state on it at once. The context keeps its own font, stroke and fill, and their change handlers
 * rebuild the cached GDI+ font, pen and brush. Outlines use the cached pen, fills rebuild the
 * brush for each shape, and text uses the cached font, so the stroke and fill arguments of the
 * drawing calls go unused. SetTextQuality, SetAntiAliasing and ResetTransform return to the base
 * state and save it again, and ReleaseSurface restores it before dropping the surface. SetSize
 * must come first: until it succeeds, every drawing operation and Set... call does nothing.
 */
#include "graphics/LumGraphicsContextWin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <vector>

#include "foundation/VuzErazs.h"
#include "graphics/LumGDIPlusClassesImages.h"
#include "platform/gdiplus/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace LumGDIPlusClasses;

namespace {

// The drawing library below keeps coordinates in fixed point and fails on a
// point millions of pixels away; none of that is ever in view, so a point
// of a hostile picture is held within a million pixels on either side.
constexpr float MaxCoordinate = 1048576;

// NaN becomes 0, and anything else, infinities included, is clamped. For example, 3e9 becomes
// 1048576, -2e7 becomes -1048576, and 12.5 stays 12.5.
float Held(float V) { return std::isnan(V) ? 0 : std::clamp(V, -MaxCoordinate, MaxCoordinate); }

// Each point handed to GDI+ through this helper is bounded by Held in both coordinates.
TGPPointF GP(const TPointF& P) { return { Held(P.X), Held(P.Y) }; }

// Keeps the polygon's point order and allocates once for the whole polygon.
std::vector<TGPPointF> GPPoints(const TLumGraphicsPathPolygon& APolygon)
{
    std::vector<TGPPointF> points;
    points.reserve(APolygon.size());
    for (const TPointF& p : APolygon)
        points.push_back(GP(p));
    return points;
}

// Serves both the horizontal and the vertical alignment. Leading and any unlisted value give Near,
// so left or top.
StringAlignment GPAlignment(TLumGraphicsTextAlign AAlign)
{
    switch (AAlign) {
    case gtaCenter: return StringAlignmentCenter;
    case gtaTrailing: return StringAlignmentFar;
    case gtaLeading: break;
    }
    return StringAlignmentNear;
}

// Colors[i] belongs with Positions[i]. Add is the only writer, so both vectors always have the
// same length, which is what SetInterpolationColors needs.
struct TGradientStops {
    std::vector<ARGB> Colors;
    std::vector<float> Positions;
    void Add(ARGB AColor, float APosition)
    {
        Colors.push_back(AColor);
        Positions.push_back(APosition);
    }
};

// The stops of a gradient fill, in the order of the fill.
TGradientStops GradientStops(const TLumGraphicsFill& AFill)
{
    TGradientStops stops;
    const float opacity = AFill.GetOpacity();
    // In default mode every stop takes the fill's opacity. With either mirror colour null there
    // are two stops (Color at 0, ColorTo at 1). Otherwise there are four, with ColorTo and
    // ColorMirror both at 0.5, so the two halves meet at a hard edge.
    if (AFill.GetGradientMode() == gfgmDefault) {
        stops.Add(TLumGraphicsContextWin::MakeGPColor(AFill.GetColor(), opacity), 0);
        if (AFill.GetColorMirror() == gcNull || AFill.GetColorMirrorTo() == gcNull) {
            stops.Add(TLumGraphicsContextWin::MakeGPColor(AFill.GetColorTo(), opacity), 1);
        } else {
            stops.Add(TLumGraphicsContextWin::MakeGPColor(AFill.GetColorTo(), opacity), 0.5f);
            stops.Add(TLumGraphicsContextWin::MakeGPColor(AFill.GetColorMirror(), opacity), 0.5f);
            stops.Add(TLumGraphicsContextWin::MakeGPColor(AFill.GetColorMirrorTo(), opacity), 1);
        }
        return stops;
    }
    // With no item list or no items, the result is empty. CreateGPBrush's count > 0 checks then
    // keep the brush's plain two-colour gradient.
    const TLumGraphicsFillGradientItems* items = AFill.GetGradientItems();
    const int count = items ? items->GetCount() : 0;
    if (count == 0)
        return stops;
    bool atStart = false, atEnd = false;
    for (int i = 0; i < count; ++i) {
        atStart = atStart || items->GetItems(i)->GetPosition() == 0.0f;
        atEnd = atEnd || items->GetItems(i)->GetPosition() == 1.0f;
    }
    // Item stops use each item's own opacity rather than the fill's.
    const auto colorOf = [](const TLumGraphicsFillGradientItem* AItem) {
        return TLumGraphicsContextWin::MakeGPColor(AItem->GetColor(), AItem->GetOpacity());
    };
    if (!atStart)
        stops.Add(colorOf(items->GetItems(0)), 0);
    for (int i = 0; i < count; ++i)
        stops.Add(colorOf(items->GetItems(i)), items->GetItems(i)->GetPosition());
    if (!atEnd)
        stops.Add(colorOf(items->GetItems(count - 1)), 1);
    return stops;
}

} // namespace

// Switches anti-aliasing off for one call and puts the surface's mode back
// afterwards; each guard keeps the mode it found, so guards may nest.
class TLumGraphicsContextWin::TSmoothingGuard {
public:
    // With AActive false the guard holds no surface, so neither the constructor nor the destructor
    // touches the smoothing mode.
    TSmoothingGuard(TGPGraphics* AGraphics, bool AActive, int AMode) : FGraphics(AActive ? AGraphics : nullptr)
    {
        if (!FGraphics)
            return;
        // The mode is read before it is changed so the destructor can put this exact value back.
        // This is what lets an inner guard restore an outer guard's mode.
        FSaved = FGraphics->GetSmoothingMode();
        FGraphics->SetSmoothingMode(AMode);
    }
    ~TSmoothingGuard()
    {
        if (FGraphics)
            FGraphics->SetSmoothingMode(FSaved);
    }
    TSmoothingGuard(const TSmoothingGuard&) = delete;
    TSmoothingGuard& operator=(const TSmoothingGuard&) = delete;

private:
    TGPGraphics* FGraphics { nullptr };
    int FSaved { SmoothingModeDefault };
};

TLumGraphicsContextWin::TLumGraphicsContextWin(TLumGraphics* AGraphics, TCanvas* ACanvas)
    : TLumGraphicsContext(AGraphics, ACanvas)
{
    // The DPI scale is only stored here. Pen widths and font sizes below are used as given.
    FScale = TVuzErazs::GetDPIScale(nullptr, -1);
    FFont = std::make_unique<TLumGraphicsFont>();
    FFont->OnChanged = [this](TObject* Sender) { FontChanged(Sender); };
    // Each OnChanged handler captures this, so every change to the context's own stroke, fill or
    // font rebuilds the matching GDI+ object. Until the first change, no pen, brush or font
    // exists.
    FStroke = std::make_unique<TLumGraphicsStroke>(gskSolid, 0xC0C0C0);
    FStroke->OnChanged = [this](TObject* Sender) { StrokeChanged(Sender); };
    FFill = std::make_unique<TLumGraphicsFill>(gfkSolid, 0xFFFFFF, 0x808080, gcNull, gcNull);
    FFill->OnChanged = [this](TObject* Sender) { FillChanged(Sender); };
}

TLumGraphicsContextWin::~TLumGraphicsContextWin()
{
    // Render runs while the surface still exists. ReleaseSurface at the end does nothing if Render
    // already dropped the surface.
    Render();
    // The handlers capture this, so they are cleared before anything is torn down, and no later
    // change can call back into the context being destroyed.
    FFont->OnChanged = nullptr;
    FStroke->OnChanged = nullptr;
    FFill->OnChanged = nullptr;
    FTextMatrix.reset();
    FGPPen.reset();
    FGPBrush.reset();
    FGPFont.reset();
    ReleaseSurface();
}

// ColorToRGB turns system colours into plain RGB. The red byte is the low byte of the result, so
// the bytes are split out in reverse for MakeColor(alpha, red, green, blue). Alpha is opacity
// clamped to 0..1 times 255, rounded half to even: 0.5 gives 127.5, which rounds to 128, 1.5 gives
// 255, and -1 gives 0.
ARGB TLumGraphicsContextWin::MakeGPColor(TColor AColor, float AOpacity)
{
    const TColor rgb = ColorToRGB(AColor);
    const double alpha = std::clamp(double(AOpacity), 0.0, 1.0) * 255;
    return MakeColor(Byte(RoundHalfEven(alpha)), Byte(rgb & 0xFF), Byte((rgb >> 8) & 0xFF), Byte((rgb >> 16) & 0xFF));
}

// ---- surface ----

void* TLumGraphicsContextWin::GetNativeCanvas() { return FGPGraphics.get(); }

void TLumGraphicsContextWin::SetSize(float AWidth, float AHeight)
{
    // The size is kept even without a canvas; FillChanged uses it as the bounds of its
    // full-surface brush.
    FContextSize = { AWidth, AHeight };
    // Any earlier surface is restored and dropped first, so rebinding never leaves the old device
    // context in a changed state.
    ReleaseSurface();
    TCanvas* canvas = GetCanvas();
    if (!canvas)
        return;
    FGPGraphics = std::make_unique<TGPGraphics>(canvas->GetHandle());
    // This first save is the base state. ResetTransform, SetTextQuality, SetAntiAliasing and
    // ReleaseSurface all restore to it.
    FSaveGP = FGPGraphics->Save();
    // The clip and transform in force at binding time are kept so ResetClip can return to exactly
    // them later.
    FBaseClip = std::make_unique<TGPRegion>();
    FGPGraphics->GetClip(FBaseClip.get());
    FBaseTransform = std::make_unique<TGPMatrix>();
    FGPGraphics->GetTransform(FBaseTransform.get());
}

void TLumGraphicsContextWin::ReleaseSurface()
{
    // Without a surface there is nothing to restore.
    if (!FGPGraphics)
        return;
    // Restoring before the graphics object is destroyed hands the device context back with the
    // transform, clip and modes it had when bound.
    FGPGraphics->Restore(FSaveGP);
    FGPGraphics.reset();
}

void TLumGraphicsContextWin::Render()
{
    // Only runs while FNeedsRendering is set, and clears the flag first. Afterwards no surface
    // exists until the next SetSize.
    if (!FNeedsRendering)
        return;
    FNeedsRendering = false;
    ReleaseSurface();
}

void TLumGraphicsContextWin::EndScene()
{
    if (FGPGraphics)
        Render();
}

// Restoring the base state also drops every transform, clip and SaveState point made after it. A
// restored state can be restored only once, so a fresh base save is taken at once. Callers must
// have checked that a surface exists.
void TLumGraphicsContextWin::RestartBaseState()
{
    FGPGraphics->Restore(FSaveGP);
    FSaveGP = FGPGraphics->Save();
}

void TLumGraphicsContextWin::SetScale(float AScale) { FScale = AScale; }

void TLumGraphicsContextWin::SetShowAcceleratorChar(bool AShowAcceleratorChar)
{
    // A value set without a surface is dropped. CalculateText and DrawText use it to choose
    // whether an accelerator prefix is shown.
    if (FGPGraphics)
        FShowAcceleratorChar = AShowAcceleratorChar;
}

void TLumGraphicsContextWin::SetTextQuality(TLumGraphicsTextQuality ATextQuality)
{
    if (!FGPGraphics)
        return;
    // The hint is set inside the base state and saved again, so it survives ResetTransform. As a
    // side effect, any transform or clip made since the last base save is discarded.
    FGPGraphics->Restore(FSaveGP);
    switch (ATextQuality) {
    case gtqDefault: FGPGraphics->SetTextRenderingHint(TextRenderingHintSystemDefault); break;
    case gtqAntiAliasing: FGPGraphics->SetTextRenderingHint(TextRenderingHintAntiAlias); break;
    case gtqClearType: FGPGraphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit); break;
    }
    FSaveGP = FGPGraphics->Save();
}

void TLumGraphicsContextWin::SetAntiAliasing(bool AAntiAliasing)
{
    if (!FGPGraphics)
        return;
    // Follows the same restore, change, save pattern as SetTextQuality, so anti-aliasing becomes
    // part of the base state.
    FGPGraphics->Restore(FSaveGP);
    FGPGraphics->SetSmoothingMode(AAntiAliasing ? SmoothingModeAntiAlias : SmoothingModeDefault);
    FSaveGP = FGPGraphics->Save();
}

void TLumGraphicsContextWin::RestoreState(TLumGraphicsSaveState* AState)
{
    // The number stored by SaveState is restored. Restoring an outer state also drops every state
    // saved inside it.
    if (FGPGraphics && AState)
        FGPGraphics->Restore(UINT(AState->GetCustomSaveDC()));
}

void TLumGraphicsContextWin::SaveState(TLumGraphicsSaveState* AState)
{
    if (FGPGraphics && AState)
        AState->SetCustomSaveDC(FGPGraphics->Save());
}

// ---- transforms and clipping ----

TLumGraphicsMatrix TLumGraphicsContextWin::GetMatrix()
{
    // Identity is the answer both without a surface and when GDI+ fails to read the transform.
    TLumGraphicsMatrix m = MatrixIdentity();
    if (!FGPGraphics)
        return m;
    TGPMatrix transform;
    TMatrixArray e {};
    if (FGPGraphics->GetTransform(&transform) != Ok || transform.GetElements(e) != Ok)
        return m;
    // GDI+ gives the elements as m11, m12, m21, m22, dx, dy, and the two offsets land in m31 and
    // m32.
    m.m11 = e[0];
    m.m12 = e[1];
    m.m21 = e[2];
    m.m22 = e[3];
    m.m31 = e[4];
    m.m32 = e[5];
    return m;
}

void TLumGraphicsContextWin::SetMatrix(const TLumGraphicsMatrix& AMatrix)
{
    if (!FGPGraphics)
        return;
    // Replaces the whole transform, base transform included, until ResetTransform restores the
    // base state.
    TGPMatrix m(AMatrix.m11, AMatrix.m12, AMatrix.m21, AMatrix.m22, AMatrix.m31, AMatrix.m32);
    FGPGraphics->SetTransform(&m);
}

void TLumGraphicsContextWin::ResetTransform()
{
    // Goes through RestartBaseState, so clips and saved states made since the base save are
    // dropped as well.
    if (FGPGraphics)
        RestartBaseState();
}

void TLumGraphicsContextWin::ScaleTransform(float AX, float AY)
{
    // Prepend order applies the new step before the transform already in force, that is, in local
    // coordinates. After TranslateTransform(10, 0) then ScaleTransform(2, 2), the point (1, 0) is
    // scaled to (2, 0) and then moved to (12, 0).
    if (FGPGraphics)
        FGPGraphics->ScaleTransform(AX, AY, MatrixOrderPrepend);
}

void TLumGraphicsContextWin::RotateTransform(float AAngle)
{
    if (FGPGraphics)
        FGPGraphics->RotateTransform(AAngle, MatrixOrderPrepend);
}

void TLumGraphicsContextWin::TranslateTransform(float AX, float AY)
{
    if (FGPGraphics)
        FGPGraphics->TranslateTransform(AX, AY, MatrixOrderPrepend);
}

// Takes away the clips ClipRect and ClipPath added: the device context's
// own (a child window's part of the back buffer, a caller's clip) stays.
void TLumGraphicsContextWin::ResetClip()
{
    if (!FGPGraphics)
        return;
    // The base clip is given in the coordinates of the base transform.
    TGPMatrix now;
    // The current transform is kept aside and put back after the clip is replaced.
    FGPGraphics->GetTransform(&now);
    FGPGraphics->SetTransform(FBaseTransform.get());
    FGPGraphics->SetClip(FBaseClip.get(), CombineModeReplace);
    FGPGraphics->SetTransform(&now);
}

// A clip narrows the one in force, as on the plain context: the caller's
// clip and the device context's (a child window's part of the back buffer)
// stay, and the state saved before it brings the wider clip back.
void TLumGraphicsContextWin::ClipRect(const TRectF& ARect)
{
    // Intersect means a clip only ever narrows what is already in force. An empty or negative
    // rectangle therefore leaves nothing drawable until the clip is reset or a state is restored.
    if (FGPGraphics)
        FGPGraphics->SetClip(TGPRectF { ARect.Left, ARect.Top, ARect.Width(), ARect.Height() }, CombineModeIntersect);
}

void TLumGraphicsContextWin::ClipPath(const TLumGraphicsPath* APath)
{
    if (!FGPGraphics)
        return;
    // The native path from CreatePath is owned here and deleted on return, matching FreePath.
    std::unique_ptr<TGPGraphicsPath> path(static_cast<TGPGraphicsPath*>(ConvertToPath(APath, PathFlatness)));
    FGPGraphics->SetClip(path.get(), CombineModeIntersect);
}

// ---- native paths ----

void* TLumGraphicsContextWin::CreatePath() { return new TGPGraphicsPath(FillModeAlternate); }

// Must only receive pointers from CreatePath, since it deletes them as GDI+ paths.
void TLumGraphicsContextWin::FreePath(void* APath) { delete static_cast<TGPGraphicsPath*>(APath); }

void TLumGraphicsContextWin::PathOpen(void* APath)
{
    // Starts a new figure without closing the previous one.
    if (APath)
        static_cast<TGPGraphicsPath*>(APath)->StartFigure();
}

// Adds nothing to the path and ignores it; it only sets the point the next PathLineTo starts from.
void TLumGraphicsContextWin::PathMoveTo(void*, const TPointF& APoint) { FMovePoint = APoint; }

void TLumGraphicsContextWin::PathLineTo(void* APath, const TPointF& APoint)
{
    // Each call adds one segment from the remembered point. MoveTo(0,0), LineTo(5,0), LineTo(5,5)
    // gives (0,0)-(5,0) and (5,0)-(5,5), which GDI+ joins within the figure.
    if (APath)
        static_cast<TGPGraphicsPath*>(APath)->AddLine(GP(FMovePoint), GP(APoint));
    // The point advances even with a null path, so later segments still connect.
    FMovePoint = APoint;
}

void TLumGraphicsContextWin::PathClose(void* APath)
{
    if (APath)
        static_cast<TGPGraphicsPath*>(APath)->CloseFigure();
}

// ---- state ----

TColor TLumGraphicsContextWin::GetFillColor() { return FFill->GetColor(); }

void TLumGraphicsContextWin::SetFontSize(int ASize)
{
    // As with every Set... below, a change is dropped when there is no surface. Otherwise the
    // object's change handler rebuilds the GDI+ pen, brush or font.
    if (FGPGraphics)
        FFont->SetSize(ASize);
}

void TLumGraphicsContextWin::SetFontColor(TColor AColor)
{
    if (FGPGraphics)
        FFont->SetColor(AColor);
}

void TLumGraphicsContextWin::SetFontName(const String& AName)
{
    if (FGPGraphics)
        FFont->SetName(AName);
}

void TLumGraphicsContextWin::SetFont(TLumGraphicsFont* AFont)
{
    if (FGPGraphics && AFont)
        FFont->Assign(AFont);
}

void TLumGraphicsContextWin::SetFontStyles(TFontStyles AStyle)
{
    if (FGPGraphics)
        FFont->SetStyle(AStyle);
}

void TLumGraphicsContextWin::SetFill(TLumGraphicsFill* AFill)
{
    if (FGPGraphics && AFill)
        FFill->Assign(AFill);
}

void TLumGraphicsContextWin::SetFillKind(TLumGraphicsFillKind AKind)
{
    if (FGPGraphics)
        FFill->SetKind(AKind);
}

void TLumGraphicsContextWin::SetFillColor(TColor AColor)
{
    if (FGPGraphics)
        FFill->SetColor(AColor);
}

void TLumGraphicsContextWin::SetStroke(TLumGraphicsStroke* AStroke)
{
    if (FGPGraphics && AStroke)
        FStroke->Assign(AStroke);
}

void TLumGraphicsContextWin::SetStrokeKind(TLumGraphicsStrokeKind AKind)
{
    if (FGPGraphics)
        FStroke->SetKind(AKind);
}

void TLumGraphicsContextWin::SetStrokeColor(TColor AColor)
{
    if (FGPGraphics)
        FStroke->SetColor(AColor);
}

void TLumGraphicsContextWin::SetStrokeWidth(float AWidth)
{
    if (FGPGraphics)
        FStroke->SetWidth(AWidth);
}

void TLumGraphicsContextWin::FillChanged(TObject*)
{
    // The brush built here spans the whole context size. FillNativePath replaces it with a brush
    // fitted to the path on every fill.
    TGPGraphicsPath path(FillModeAlternate);
    path.AddRectangle(TGPRectF { 0, 0, FContextSize.cx, FContextSize.cy });
    UpdateBrush(&path);
}

void TLumGraphicsContextWin::StrokeChanged(TObject*) { CreateGPPen(); }

void TLumGraphicsContextWin::FontChanged(TObject*) { CreateGPFont(); }

void TLumGraphicsContextWin::CreateGPPen()
{
    // A new pen is built on each stroke change, with the stroke's width taken as given and its own
    // opacity.
    FGPPen = std::make_unique<TGPPen>(MakeGPColor(FStroke->GetColor(), FStroke->GetOpacity()), FStroke->GetWidth());
    switch (FStroke->GetKind()) {
    case gskSolid: FGPPen->SetDashStyle(DashStyleSolid); break;
    case gskDash: FGPPen->SetDashStyle(DashStyleDash); break;
    case gskDot: FGPPen->SetDashStyle(DashStyleDot); break;
    case gskDashDot: FGPPen->SetDashStyle(DashStyleDashDot); break;
    case gskDashDotDot: FGPPen->SetDashStyle(DashStyleDashDotDot); break;
    // For gskNone the pen keeps the dash style it was created with.
    case gskNone: break;
    }
    // Flat caps keep lines from reaching past their end points. Joins are mitred but cut off where
    // the miter would exceed the limit of 4.
    FGPPen->SetLineCap(LineCapFlat, LineCapFlat, DashCapFlat);
    FGPPen->SetLineJoin(LineJoinMiterClipped);
    FGPPen->SetMiterLimit(4.0f);
}

void TLumGraphicsContextWin::CreateGPFont()
{
    String name = FFont->GetName();
    // An empty name or "default" in any letter case becomes Arial.
    if (name.empty() || UpperCase(name) == u"DEFAULT")
        name = u"Arial";
    const int size = FFont->GetSize();
    int style = FontStyleRegular;
    const TFontStyles styles = FFont->GetStyle();
    if (styles.Contains(fsBold))
        style |= FontStyleBold;
    if (styles.Contains(fsItalic))
        style |= FontStyleItalic;
    if (styles.Contains(fsUnderline))
        style |= FontStyleUnderline;
    if (styles.Contains(fsStrikeOut))
        style |= FontStyleStrikeout;
    // A size of 0 becomes 8. UnitPoint makes the size a point size. Styles combine, so bold plus
    // italic gives FontStyleBold | FontStyleItalic.
    FGPFont = std::make_unique<TGPFont>(name, float(size == 0 ? 8 : size), style, UnitPoint, nullptr);
}

std::unique_ptr<TGPSolidBrush> TLumGraphicsContextWin::CreateGPFontBrush() const
{
    // Text is always fully opaque in the font colour.
    return std::make_unique<TGPSolidBrush>(MakeGPColor(FFont->GetColor(), 1.0f));
}

std::unique_ptr<TGPStringFormat> TLumGraphicsContextWin::CreateGPStringFormat(TLumGraphicsTextAlign AHorizontalAlign,
    TLumGraphicsTextAlign AVerticalAlign, bool AWordWrapping, bool AShowAccelerator,
    TLumGraphicsTextTrimming ATrimming) const
{
    auto format = std::make_unique<TGPStringFormat>(0, 0);
    format->SetAlignment(GPAlignment(AHorizontalAlign));
    format->SetLineAlignment(GPAlignment(AVerticalAlign));
    // NoClip is always set, so text may be drawn outside its rectangle. NoWrap is added unless
    // word wrapping is asked for.
    format->SetFormatFlags(AWordWrapping ? StringFormatFlagsNoClip
                                         : (StringFormatFlagsNoClip | StringFormatFlagsNoWrap));
    switch (ATrimming) {
    case gttCharacter: format->SetTrimming(StringTrimmingCharacter); break;
    case gttWord: format->SetTrimming(StringTrimmingWord); break;
    case gttNone: break;
    }
    // With the prefix shown, '&' underlines the next character; with none, '&' is drawn as text.
    format->SetHotkeyPrefix(AShowAccelerator ? HotkeyPrefixShow : HotkeyPrefixNone);
    return format;
}

std::unique_ptr<TGPBrush> TLumGraphicsContextWin::CreateGPBrush(const TLumGraphicsFill* AFill,
    const TGPGraphicsPath* APath) const
{
    switch (AFill->GetKind()) {
    case gfkSolid: return std::make_unique<TGPSolidBrush>(MakeGPColor(AFill->GetColor(), AFill->GetOpacity()));
    // A gfkNone fill still gets a brush, a fully transparent one, so the fill runs but leaves no
    // mark.
    case gfkNone: return std::make_unique<TGPSolidBrush>(MakeColor(0, 0, 0, 0));
    // A texture returns null, and FillNativePath then draws nothing.
    case gfkTexture: return nullptr; // the drawing API paints textures itself
    case gfkGradient: break;
    }
    TGPRectF bounds;
    APath->GetBounds(bounds);
    // The path bounds grow by one pixel on each side, so bounds (10, 10, 100, 50) become (9, 9,
    // 102, 52). This keeps the gradient's end colours at the shape's edge.
    bounds = { bounds.X - 1, bounds.Y - 1, bounds.Width + 2, bounds.Height + 2 };
    const float opacity = AFill->GetOpacity();
    const ARGB from = MakeGPColor(AFill->GetColor(), opacity), to = MakeGPColor(AFill->GetColorTo(), opacity);
    const TGradientStops stops = GradientStops(*AFill);
    const int count = int(stops.Colors.size());
    const TLumGraphicsMatrix& gm = AFill->GetGradientMatrix();
    const TGPMatrix gradientMatrix(gm.m11, gm.m12, gm.m21, gm.m22, gm.m31, gm.m32);
    if (AFill->GetGradientType() == gfgtRadial) {
        // The radial gradient follows the shape's own outline, with its centre point bounded
        // through GP.
        auto brush = std::make_unique<TGPPathGradientBrush>(APath);
        if (AFill->GetGradientCenterColor() != gcNull)
            brush->SetCenterColor(MakeGPColor(AFill->GetGradientCenterColor(), opacity));
        brush->SetCenterPoint(GP(AFill->GetGradientCenterPoint()));
        if (count > 0) {
            // A path gradient runs from the outline inwards: the stops reversed.
            std::vector<ARGB> colors(size_t(count), 0);
            std::vector<float> positions(size_t(count), 0);
            for (int i = 0; i < count; ++i) {
                colors[size_t(i)] = stops.Colors[size_t(count - 1 - i)];
                // Positions are mirrored with the colours. Stops red@0 and blue@1 become blue@0
                // and red@1, so blue sits on the outline and red at the centre.
                positions[size_t(i)] = 1 - stops.Positions[size_t(count - 1 - i)];
            }
            brush->SetInterpolationColors(colors.data(), positions.data(), count);
            // The gradient matrix is only applied when there are stops, for radial and linear
            // brushes alike.
            brush->SetTransform(&gradientMatrix);
        }
        return brush;
    }
    std::unique_ptr<TGPLinearGradientBrush> brush;
    switch (AFill->GetOrientation()) {
    case gfoHorizontal:
        brush = std::make_unique<TGPLinearGradientBrush>(bounds, from, to, LinearGradientModeHorizontal);
        break;
    case gfoVertical:
        brush = std::make_unique<TGPLinearGradientBrush>(bounds, from, to, LinearGradientModeVertical);
        break;
    case gfoCustom:
        // Custom orientation uses the fill's angle in degrees. The false argument keeps the angle
        // from being scaled with the bounds.
        brush = std::make_unique<TGPLinearGradientBrush>(bounds, from, to, AFill->GetGradientAngle(), false);
        break;
    }
    if (count > 0) {
        // When stops exist they replace the from and to colours given to the constructor.
        brush->SetInterpolationColors(stops.Colors.data(), stops.Positions.data(), count);
        brush->MultiplyTransform(&gradientMatrix, MatrixOrderPrepend);
    }
    return brush;
}

void TLumGraphicsContextWin::UpdateBrush(const TGPGraphicsPath* APath)
{
    // The old brush is freed before the new one is built, so only one brush exists at a time.
    FGPBrush.reset();
    FGPBrush = CreateGPBrush(FFill.get(), APath);
}

void TLumGraphicsContextWin::FillNativePath(const TGPGraphicsPath* APath)
{
    // The brush is rebuilt from the context's own fill for this path, so a gradient fits each
    // shape's bounds. The caller must have checked that a surface exists.
    UpdateBrush(APath);
    if (FGPBrush)
        FGPGraphics->FillPath(FGPBrush.get(), APath);
}

// False while no pen exists. Dashed and dotted pens switch anti-aliasing off through
// TSmoothingGuard.
bool TLumGraphicsContextWin::PenIsDashed() const { return FGPPen && FGPPen->GetDashStyle() != DashStyleSolid; }

// ---- outlines ----

void TLumGraphicsContextWin::DrawLine(TLumGraphicsStroke*, const TPointF& AFromPoint, const TPointF& AToPoint,
    TLumGraphicsModifyPointMode, TLumGraphicsModifyPointMode)
{
    if (!FGPGraphics)
        return;
    // The stroke argument is unused; the line is drawn with the cached pen. The end-point modes
    // are ignored too.
    TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
    FGPGraphics->DrawLine(FGPPen.get(), GP(AFromPoint), GP(AToPoint));
}

void TLumGraphicsContextWin::DrawPolygon(TLumGraphicsStroke*, const TLumGraphicsPathPolygon& APolygon)
{
    // An empty polygon draws nothing. DrawPolygon joins the last point back to the first, while
    // DrawLines in DrawPolyline leaves the line open.
    if (!FGPGraphics || APolygon.empty())
        return;
    const std::vector<TGPPointF> points = GPPoints(APolygon);
    TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
    FGPGraphics->DrawPolygon(FGPPen.get(), points.data(), int(points.size()));
}

void TLumGraphicsContextWin::DrawPolyline(TLumGraphicsStroke*, const TLumGraphicsPathPolygon& APolyline)
{
    if (!FGPGraphics || APolyline.empty())
        return;
    const std::vector<TGPPointF> points = GPPoints(APolyline);
    TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
    FGPGraphics->DrawLines(FGPPen.get(), points.data(), int(points.size()));
}

void TLumGraphicsContextWin::DrawArc(TLumGraphicsStroke*, const TPointF& ACenter, const TPointF& ARadius,
    float AStartAngle, float ASweepAngle)
{
    if (!FGPGraphics)
        return;
    TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
    // The ellipse's bounding box is built from the centre and radii: centre (50, 40) with radii
    // (20, 10) gives box x 30, y 30, width 40, height 20.
    FGPGraphics->DrawArc(FGPPen.get(), ACenter.X - ARadius.X, ACenter.Y - ARadius.Y, 2 * ARadius.X, 2 * ARadius.Y,
        AStartAngle, ASweepAngle);
}

void TLumGraphicsContextWin::DrawRect(TLumGraphicsStroke* AStroke, const TRectF& ARect, TLumGraphicsSides ASides,
    TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    // Right and bottom move in by one so the outline stays inside the rectangle. For (0, 0, 10,
    // 10) the lines sit at 0 and 9.
    const float l = ARect.Left, t = ARect.Top, r = ARect.Right - 1, b = ARect.Bottom - 1;
    // Each side is a separate line, so any subset of sides can be drawn, and corners where two
    // sides meet are drawn twice.
    if (ASides.Contains(gsTop))
        DrawLine(AStroke, { l, t }, { r, t }, gcpmNone, gcpmNone);
    if (ASides.Contains(gsLeft))
        DrawLine(AStroke, { l, t }, { l, b }, gcpmNone, gcpmNone);
    if (ASides.Contains(gsBottom))
        DrawLine(AStroke, { l, b }, { r, b }, gcpmNone, gcpmNone);
    if (ASides.Contains(gsRight))
        DrawLine(AStroke, { r, t }, { r, b }, gcpmNone, gcpmNone);
}

void TLumGraphicsContextWin::DrawRoundRect(TLumGraphicsStroke* AStroke, const TRectF& ARect, float ARounding,
    TLumGraphicsCorners ACorners, TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    TLumGraphicsPath path;
    // The outline is inset by one like DrawRect, and the round rectangle is flattened and outlined
    // as one closed polygon.
    AddRoundRectPath(path, { ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom - 1 }, ARounding, ACorners);
    DrawPath(AStroke, &path, pdmPolygon);
}

void TLumGraphicsContextWin::DrawEllipse(TLumGraphicsStroke*, const TRectF& ARect, TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
    // One is taken off width and height to keep the outline inside, matching DrawRect.
    FGPGraphics->DrawEllipse(FGPPen.get(), ARect.Left, ARect.Top, ARect.Width() - 1, ARect.Height() - 1);
}

void TLumGraphicsContextWin::DrawPath(TLumGraphicsStroke* AStroke, const TLumGraphicsPath* APath,
    TLumGraphicsPathDrawMode APathMode)
{
    if (!FGPGraphics || !APath)
        return;
    // pdmPath keeps the shape as a native path, with curves turned into segments at PathFlatness.
    // Any other mode goes through the flattened polygon or polyline route.
    if (APathMode == pdmPath) {
        std::unique_ptr<TGPGraphicsPath> path(static_cast<TGPGraphicsPath*>(ConvertToPath(APath, PathFlatness)));
        TSmoothingGuard guard(FGPGraphics.get(), PenIsDashed(), SmoothingModeDefault);
        FGPGraphics->DrawPath(FGPPen.get(), path.get());
        return;
    }
    DrawFlattenedPath(AStroke, *APath, APathMode);
}

void TLumGraphicsContextWin::DrawWithFocusPen(TColor AColor, const std::function<void()>& ADraw)
{
    // Nothing is drawn before a pen exists, because the pen's style is borrowed and then put back.
    if (!FGPGraphics || !FGPPen)
        return;
    // Smoothing is always switched off here. The nested DrawLine guards see a dotted pen, set the
    // default mode, and restore None, after which this guard restores the original mode.
    TSmoothingGuard guard(FGPGraphics.get(), true, SmoothingModeNone);
    const DashStyle dash = FGPPen->GetDashStyle();
    const float width = FGPPen->GetWidth();
    ARGB color = 0;
    FGPPen->GetColor(color);
    FGPPen->SetDashStyle(DashStyleDot);
    FGPPen->SetWidth(1);
    FGPPen->SetColor(MakeGPColor(AColor, 1.0f));
    ADraw();
    // Width, dash and colour are put back, so the next outline draws with the stroke's own pen
    // again.
    FGPPen->SetWidth(width);
    FGPPen->SetDashStyle(dash);
    FGPPen->SetColor(color);
}

void TLumGraphicsContextWin::DrawFocusRectangle(TLumGraphicsStroke* AStroke, const TRectF& ARect, TColor AColor,
    TLumGraphicsModifyRectMode AModifyRectMode)
{
    DrawWithFocusPen(AColor, [&] {
        // All four sides are drawn.
        DrawRect(AStroke, ARect, TLumGraphicsSides { gsLeft, gsTop, gsRight, gsBottom }, AModifyRectMode);
    });
}

void TLumGraphicsContextWin::DrawFocusPath(TLumGraphicsStroke* AStroke, const TLumGraphicsPath* APath, TColor AColor)
{
    // Paths are outlined as closed polygons whatever their draw mode.
    DrawWithFocusPen(AColor, [&] { DrawPath(AStroke, APath, pdmPolygon); });
}

// ---- fills ----

void TLumGraphicsContextWin::FillPolygon(TLumGraphicsFill*, const TLumGraphicsPathPolygon& APolygon)
{
    if (!FGPGraphics || APolygon.empty())
        return;
    const std::vector<TGPPointF> points = GPPoints(APolygon);
    // Alternate fill mode is even-odd: regions where the polygon overlaps itself an even number of
    // times stay empty. The fill argument is unused; the context's own fill is used.
    TGPGraphicsPath path(FillModeAlternate);
    path.AddPolygon(points.data(), int(points.size()));
    FillNativePath(&path);
}

void TLumGraphicsContextWin::FillPolyline(TLumGraphicsFill* AFill, const TLumGraphicsPathPolygon& APolyline)
{
    // AddPolygon closes the figure, so a polyline is filled exactly like a polygon.
    FillPolygon(AFill, APolyline);
}

void TLumGraphicsContextWin::FillArc(TLumGraphicsFill*, const TPointF& ACenter, const TPointF& ARadius,
    float AStartAngle, float ASweepAngle)
{
    if (!FGPGraphics)
        return;
    TGPGraphicsPath path(FillModeAlternate);
    // The path holds only the arc. Filling closes it with the chord between the arc's end points.
    path.AddArc(ACenter.X - ARadius.X, ACenter.Y - ARadius.Y, 2 * ARadius.X, 2 * ARadius.Y, AStartAngle, ASweepAngle);
    FillNativePath(&path);
}

void TLumGraphicsContextWin::FillRect(TLumGraphicsFill*, const TRectF& ARect, TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    TGPGraphicsPath path(FillModeAlternate);
    // Fills use the full width and height with no inset. A fill of (0, 0, 10, 10) covers up to 10,
    // while DrawRect's outline runs at 0 and 9.
    path.AddRectangle(TGPRectF { ARect.Left, ARect.Top, ARect.Width(), ARect.Height() });
    FillNativePath(&path);
}

void TLumGraphicsContextWin::FillRoundRect(TLumGraphicsFill* AFill, const TRectF& ARect, float ARounding,
    TLumGraphicsCorners ACorners, TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    TLumGraphicsPath path;
    // Unlike DrawRoundRect, there is no one-pixel inset.
    AddRoundRectPath(path, ARect, ARounding, ACorners);
    FillPath(AFill, &path, pdmPolygon);
}

void TLumGraphicsContextWin::FillEllipse(TLumGraphicsFill*, const TRectF& ARect, TLumGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    TGPGraphicsPath path(FillModeAlternate);
    path.AddEllipse(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    FillNativePath(&path);
}

void TLumGraphicsContextWin::FillPath(TLumGraphicsFill* AFill, const TLumGraphicsPath* APath,
    TLumGraphicsPathDrawMode APathMode)
{
    if (!FGPGraphics || !APath)
        return;
    // pdmPath fills a native path directly. Other modes are flattened and filled as a polygon or
    // polyline.
    if (APathMode == pdmPath) {
        std::unique_ptr<TGPGraphicsPath> path(static_cast<TGPGraphicsPath*>(ConvertToPath(APath, PathFlatness)));
        FillNativePath(path.get());
        return;
    }
    FillFlattenedPath(AFill, *APath, APathMode);
}

// ---- text ----

TRectF TLumGraphicsContextWin::CalculateText(const String& AText, const TRectF& ARect, bool AWordWrapping)
{
    if (!FGPGraphics)
        return {};
    // If the font has not changed since construction, no GDI+ font exists yet, so one is built
    // from the current font.
    if (!FGPFont)
        CreateGPFont();
    const auto format = CreateGPStringFormat(gtaLeading, gtaLeading, AWordWrapping, FShowAcceleratorChar, gttNone);
    TGPRectF box;
    FGPGraphics->MeasureString(AText, int(AText.size()), FGPFont.get(),
        TGPRectF { ARect.Left, ARect.Top, ARect.Width(), ARect.Height() }, format.get(), box);
    // MeasureString gives x, y, width and height, which are turned into edges: (5, 5, 40, 12)
    // becomes (5, 5, 45, 17).
    return { box.X, box.Y, box.X + box.Width, box.Y + box.Height };
}

void TLumGraphicsContextWin::DrawText(const String& AText, const TRectF& ARect, bool AWordWrapping,
    TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming,
    float)
{
    if (!FGPGraphics)
        return;
    if (!FGPFont)
        CreateGPFont();
    // The angle parameter is unused; rotated text relies on SetTextAngle having changed the
    // transform beforehand.
    const auto format =
        CreateGPStringFormat(AHorizontalAlign, AVerticalAlign, AWordWrapping, FShowAcceleratorChar, ATrimming);
    // A brush is built for each call, so font colour changes take effect at once.
    const auto brush = CreateGPFontBrush();
    FGPGraphics->DrawString(AText, FGPFont.get(), TGPRectF { ARect.Left, ARect.Top, ARect.Width(), ARect.Height() },
        format.get(), brush.get());
}

TRectF TLumGraphicsContextWin::SetTextAngle(const TRectF& ARect, float AAngle)
{
    // At angle 0, or without a surface, the rectangle comes back unchanged and no transform is
    // saved.
    if (!FGPGraphics || AAngle == 0)
        return ARect;
    FTextMatrix = std::make_unique<TGPMatrix>();
    // The current transform is kept so ResetTextAngle can return to it exactly.
    FGPGraphics->GetTransform(FTextMatrix.get());
    const float w = ARect.Width(), h = ARect.Height();
    TGPMatrix m;
    // The origin moves to the rectangle's centre and is then rotated, both in local coordinates.
    m.Translate(ARect.Left + w / 2, ARect.Top + h / 2, MatrixOrderPrepend);
    m.Rotate(AAngle, MatrixOrderPrepend);
    FGPGraphics->MultiplyTransform(&m, MatrixOrderPrepend);
    // The returned rectangle is centred on the new origin, with its longer side along x. Both (0,
    // 0, 100, 20) and (0, 0, 20, 100) give (-50, -10, 50, 10).
    if (h <= w)
        return { -w / 2, -h / 2, w / 2, h / 2 };
    return { -h / 2, -w / 2, h / 2, w / 2 };
}

void TLumGraphicsContextWin::ResetTextAngle(float AAngle)
{
    // Must be given the same non-zero angle. The saved transform is dropped after use, so a second
    // call does nothing.
    if (!FGPGraphics || AAngle == 0 || !FTextMatrix)
        return;
    FGPGraphics->SetTransform(FTextMatrix.get());
    FTextMatrix.reset();
}

// ---- pictures ----

std::unique_ptr<TGPImage> TLumGraphicsContextWin::CreateGPImage(TGraphic* ABitmap) const
{
    TMemoryStream data;
    // The picture is written in its own stream format and copied into a global-memory IStream for
    // GDI+.
    ABitmap->SaveToStream(data);
    const Int64 size = data.GetSize();
    // An empty picture, or one larger than a ULONG write can hold, gives no image.
    if (size <= 0 || size > Int64(UINT32_MAX))
        return nullptr;
    IStream* stream = nullptr;
    try {
        if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) < 0 || !stream)
            throw Exception(u"Could not allocate memory for image");
        ULONG written = 0;
        const HRESULT hr = stream->Write(data.GetMemory(), ULONG(size), &written);
        // A short write releases the stream before throwing, so no failure path keeps it.
        if (hr < 0 || Int64(written) != size) {
            stream->Release();
            throw Exception(u"Could not allocate memory for image");
        }
    } catch (const std::bad_alloc&) {
        if (stream)
            stream->Release();
        throw Exception(u"Could not allocate memory for image");
    }
    // Writing left the stream position at the end, so it is rewound before GDI+ reads it.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    auto image = std::make_unique<TGPImage>(stream, false);
    stream->Release();
    if (!image->nativeImage)
        return nullptr;
    // Images that are not bitmaps, such as metafiles, are returned as loaded.
    if (image->GetType() != ImageTypeBitmap)
        return image;
    // A copy in 32-bit ARGB, so the picture's own pixel format does not matter.
    const int w = int(image->GetWidth()), h = int(image->GetHeight());
    auto copy = std::make_unique<TGPBitmap>(w, h, PixelFormat32bppARGB);
    // If the copy cannot be made, the picture is drawn in its own format.
    if (!copy->nativeImage)
        return image;
    {
        // The inner block destroys the graphics object before the copy is returned, so the drawing
        // into it is finished.
        TGPGraphics g(copy.get());
        g.DrawImage(image.get(), 0, 0, w, h);
    }
    return copy;
}

void TLumGraphicsContextWin::DrawBitmap(TGraphic* ABitmap, const TRectF&, const TRectF& ADstRect, float)
{
    if (!ABitmap || !FGPGraphics)
        return;
    // The image is rebuilt from the picture on every call and freed on return. The source
    // rectangle and opacity are unused, and a picture that fails to load draws nothing.
    const std::unique_ptr<TGPImage> image = CreateGPImage(ABitmap);
    if (image)
        FGPGraphics->DrawImage(image.get(), ADstRect.Left, ADstRect.Top, ADstRect.Width(), ADstRect.Height());
}

QT_PUBLISHED(TLumGraphicsContextWin)

TLumGraphicsContextClass NativeContextClass() { return &CreateContext<TLumGraphicsContextWin>; }
