/*
 * Drives the Windows graphics context on a memory device context and checks both the resulting
 * pixels and the GDI+ brush, pen, font and graphics objects the context builds. TProbedContext
 * makes those objects public. Each WinContextTest owns a 120 x 80 TMemDC and a canvas bound to it,
 * plus the fill, stroke and font handed to the context in SetUp. Drawing reaches the device
 * context once the scene ends or the context is destroyed, so pixel checks come after Finish or
 * reset. Tests that need a fresh surface call SetUp again, and TearDown drops the context before
 * unbinding the canvas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "graphics/LumGDIPlusClassesImages.h"
#include "graphics/LumGraphicsContextWin.h"
#include "tests/graphics/GdipTestSupport.h"
#include "tests/platform/gdi/PixelProbe.h"

using namespace LumGDIPlusClasses;

namespace {

// TColor and COLORREF both hold red in the low byte, so these constants compare directly with
// pixels read back from the DC.
constexpr COLORREF WinWhite = RGB(255, 255, 255);
constexpr TColor WinRed = 0x0000FF;
constexpr TColor WinBlue = 0xFF0000;

// Opens what the context draws with to the tests.
class TProbedContext : public TLumGraphicsContextWin {
public:
    using TLumGraphicsContextWin::TLumGraphicsContextWin;
    using TLumGraphicsContextWin::GetGPBrush;
    using TLumGraphicsContextWin::GetGPFont;
    using TLumGraphicsContextWin::GetGPGraphics;
    using TLumGraphicsContextWin::GetGPPen;
};

class WinContextTest : public GdipWrapperTest {
protected:
    // If the base fixture skips, Ctx stays null. Otherwise the context draws on Canvas, sized to
    // the whole DC, with this fixture's fill, stroke and font.
    void SetUp() override
    {
        GdipWrapperTest::SetUp();
        if (IsSkipped())
            return;
        Canvas.SetHandle(Dc.DC);
        Ctx = std::make_unique<TProbedContext>(nullptr, &Canvas);
        Ctx->SetSize(float(Dc.W), float(Dc.H));
        Ctx->SetFill(&Fill);
        Ctx->SetStroke(&Stroke);
        Ctx->SetFont(&Font);
    }
    void TearDown() override
    {
        // The context goes first, because destroying it can still write to the canvas. Only then
        // does the canvas let go of the DC.
        Ctx.reset();
        Canvas.SetHandle(nullptr);
    }
    // Ends the scene so the pixels are in the device context.
    void Finish() { Ctx->EndScene(); }
    // Changes the shared Fill, then hands it to the context again so the context picks up the new
    // settings. AColorTo defaults to gcNull for single-colour fills.
    void UseFill(TLumGraphicsFillKind AKind, TColor AColor, TColor AColorTo = gcNull)
    {
        Fill.SetKind(AKind);
        Fill.SetColor(AColor);
        Fill.SetColorTo(AColorTo);
        Ctx->SetFill(&Fill);
    }
    // Same pattern as UseFill, for the shared Stroke.
    void UseStroke(TLumGraphicsStrokeKind AKind, TColor AColor, float AWidth = 1)
    {
        Stroke.SetKind(AKind);
        Stroke.SetColor(AColor);
        Stroke.SetWidth(AWidth);
        Ctx->SetStroke(&Stroke);
    }

    TMemDC Dc { 120, 80 };
    TCanvas Canvas;
    TLumGraphicsFill Fill;
    TLumGraphicsStroke Stroke;
    TLumGraphicsFont Font;
    std::unique_ptr<TProbedContext> Ctx;
};

TEST(WinContextColors, MakeGPColorTakesOpacityAndResolvesSystemColours)
{
    struct TCase {
        TColor Color;
        float Opacity;
        ARGB Expected;
    };
    // Opacity scales the alpha byte and is clamped, so 0 gives alpha 0 and 7 gives 255. The colour
    // bytes are reversed into ARGB order, so WinRed 0x0000FF becomes 0xFFFF0000. System colours
    // such as clWindow are resolved through ColorToRGB first, then reversed the same way.
    const TCase cases[] = {
        { WinRed, 1, 0xFFFF0000u },
        { 0x00FF00, 0.5f, 0x8000FF00u }, // 127.5 rounds half to even
        { WinBlue, 0, 0x000000FFu },
        { WinBlue, 7, 0xFF0000FFu },
        { clWindow, 1, 0xFF000000u | (ARGB(ColorToRGB(clWindow) & 0xFF) << 16)
                | (ARGB(ColorToRGB(clWindow)) & 0xFF00) | ((ARGB(ColorToRGB(clWindow)) >> 16) & 0xFF) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Color);
        EXPECT_EQ(TLumGraphicsContextWin::MakeGPColor(c.Color, c.Opacity), c.Expected);
    }
}

TEST_F(WinContextTest, FillsPaintTheirKind)
{
    struct TCase {
        const char* Name;
        TLumGraphicsFillKind Kind;
        bool Painted;
    };
    // Only the solid fill is expected to reach the DC here. The texture and empty fills leave
    // their squares white.
    const TCase cases[] = {
        { "solid", gfkSolid, true }, { "texture", gfkTexture, false }, { "none", gfkNone, false } };
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        UseFill(c.Kind, WinRed);
        // Each 10 x 10 square spans x+10..x+20, with squares 30 units apart. The probe at y 25
        // checks that nothing spills below a square.
        Ctx->FillRect(&Fill, { x + 10, 10, x + 20, 20 }, gcrmNone);
        x += 30;
    }
    Finish();
    x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Dc.At(int(x) + 15, 15) == COLORREF(WinRed), c.Painted);
        EXPECT_EQ(Dc.At(int(x) + 15, 25), WinWhite);
        x += 30;
    }
}

// Every fill covers the box asked and no more, with and without smoothing:
// an ellipse in a 10 x 10 box spans 10 x 10 pixels, a 10 x 10 rectangle
// paints 100 pixels however it is given, and a half-opaque fill is one
// colour to its edge.
TEST_F(WinContextTest, FillsCoverTheBoxAskedAndNoMore)
{
    struct TCase {
        const char* Name;
        std::function<void(const TRectF&)> Fill;
        std::size_t Pixels; // 0: not counted, nor its colours
    };
    TLumGraphicsPath rectangle;
    const TCase cases[] = {
        { "rectangle", [&](const TRectF& r) { Ctx->FillRect(&Fill, r, gcrmNone); }, 100 },
        { "ellipse", [&](const TRectF& r) { Ctx->FillEllipse(&Fill, r, gcrmNone); }, 0 },
        { "polygon",
            [&](const TRectF& r) {
                Ctx->FillPolygon(&Fill, { { r.Left, r.Top }, { r.Right, r.Top }, { r.Right, r.Bottom }, { r.Left, r.Bottom } });
            },
            100 },
        { "path",
            [&](const TRectF& r) {
                rectangle.Clear();
                rectangle.AddRectangle(r);
                Ctx->FillPath(&Fill, &rectangle, pdmPath);
            },
            100 },
        { "rounded rectangle", [&](const TRectF& r) { Ctx->FillRoundRect(&Fill, r, 3, TLumGraphicsCorners { gcTopLeft }, gcrmNone); }, 0 },
    };
    // Half opacity would make an antialiased rim differ in colour from the interior. One colour
    // per counted shape therefore shows that no partial pixels were drawn.
    UseFill(gfkSolid, WinRed);
    Fill.SetOpacity(0.5f);
    Ctx->SetFill(&Fill);
    // Unsmoothed shapes go in the row at y 10 and smoothed ones in the row at y 50. Shapes start
    // at x 2 and sit 22 units apart, matching the checking loop below.
    for (const bool smooth : { false, true }) {
        Ctx->SetAntiAliasing(smooth);
        float x = 2;
        for (const TCase& c : cases) {
            c.Fill({ x, smooth ? 50.0f : 10.0f, x + 10, smooth ? 60.0f : 20.0f });
            x += 22;
        }
    }
    Finish();
    for (const bool smooth : { false, true }) {
        int x = 2;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (smooth ? ", smoothed" : ""));
            const int top = smooth ? 50 : 10;
            // The ink within two pixels of the box, and its colours.
            RECT box { x + 20, top + 20, x - 20, top - 20 };
            std::size_t pixels = 0;
            std::set<COLORREF> colours;
            for (const auto& [px, py] : Dc.Ink())
                if (px >= x - 2 && px < x + 12 && py >= top - 2 && py < top + 12) {
                    ++pixels;
                    colours.insert(Dc.At(px, py));
                    box = { std::min(box.Left, px), std::min(box.Top, py), std::max(box.Right, px + 1),
                        std::max(box.Bottom, py + 1) };
                }
            // Edges of exactly x..x+10 and top..top+10 mean that no pixel bled into the two-pixel
            // margin.
            EXPECT_EQ(box.Left, x);
            EXPECT_EQ(box.Top, top);
            EXPECT_EQ(box.Right, x + 10);
            EXPECT_EQ(box.Bottom, top + 10);
            if (c.Pixels) {
                EXPECT_EQ(pixels, c.Pixels);
                EXPECT_EQ(colours.size(), 1u) << "a rim of another colour";
            }
            x += 22;
        }
    }
}

TEST_F(WinContextTest, GradientsAreLaidOverTheShapeWidenedByOne)
{
    UseFill(gfkGradient, WinRed, WinBlue);
    Ctx->FillRect(&Fill, { 10, 10, 110, 60 }, gcrmNone);
    auto* brush = dynamic_cast<TGPLinearGradientBrush*>(Ctx->GetGPBrush());
    ASSERT_NE(brush, nullptr);
    TGPRectF r;
    ASSERT_EQ(brush->GetRectangle(r), Ok);
    // The brush rectangle is the filled rectangle grown by one on each side. So 10..110 by 10..60
    // gives origin (9, 9) and size 102 x 52.
    EXPECT_FLOAT_EQ(r.X, 9);
    EXPECT_FLOAT_EQ(r.Y, 9);
    EXPECT_FLOAT_EQ(r.Width, 102);
    EXPECT_FLOAT_EQ(r.Height, 52);
}

TEST_F(WinContextTest, GradientStopsFollowTheFill)
{
    struct TCase {
        const char* Name;
        TColor Mirror, MirrorTo;
        std::vector<std::pair<float, float>> Items; // position, opacity
        std::vector<float> Positions;
    };
    // Plain gradients have stops at the two ends only. A mirror colour splits the ramp at 0.5, but
    // only when its second colour is set. Collection items inside 0..1 get end stops added, while
    // items already at 0 and 1 need none.
    const TCase cases[] = {
        { "two colours", gcNull, gcNull, {}, { 0, 1 } },
        { "mirror without its second colour", 0x00FF00, gcNull, {}, { 0, 1 } },
        { "mirror pair", 0x00FF00, 0x00FFFF, {}, { 0, 0.5f, 0.5f, 1 } },
        { "items inside", gcNull, gcNull, { { 0.2f, 1 }, { 0.8f, 0.5f } }, { 0, 0.2f, 0.8f, 1 } },
        { "items at the ends", gcNull, gcNull, { { 0, 1 }, { 1, 1 } }, { 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill.BeginUpdate();
        Fill.SetKind(gfkGradient);
        Fill.SetColor(WinRed);
        Fill.SetColorTo(WinBlue);
        Fill.SetColorMirror(c.Mirror);
        Fill.SetColorMirrorTo(c.MirrorTo);
        Fill.ClearGradientItems();
        Fill.SetGradientMode(c.Items.empty() ? gfgmDefault : gfgmCollection);
        // Items get distinct colours, 0x20 then 0x30, so that repeated end stops can be told
        // apart.
        TColor color = 0x000010;
        for (const auto& [position, opacity] : c.Items)
            Fill.AddGradientItem(color += 0x10, position, opacity);
        Fill.EndUpdate();
        Ctx->SetFill(&Fill);
        Ctx->FillRect(&Fill, { 0, 0, 50, 50 }, gcrmNone);
        auto* brush = dynamic_cast<TGPLinearGradientBrush*>(Ctx->GetGPBrush());
        ASSERT_NE(brush, nullptr);
        const int n = brush->GetInterpolationColorCount();
        ASSERT_EQ(n, int(c.Positions.size()));
        std::vector<ARGB> colors(size_t(n), 0);
        std::vector<float> positions(size_t(n), 0);
        ASSERT_EQ(brush->GetInterpolationColors(colors.data(), positions.data(), n), Ok);
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(positions[size_t(i)], c.Positions[size_t(i)]) << i;
        if (c.Items.size() == 2 && c.Positions.size() == 4) {
            // The added end stops repeat the first and last item.
            EXPECT_EQ(colors[0], colors[1]);
            EXPECT_EQ(colors[2], colors[3]);
            // The last item's 0.5 opacity shows as alpha 128 in the copied end stop.
            EXPECT_EQ(colors[3] >> 24, 128u);
        }
    }
}

// The fill's gradient matrix turns the gradient: a mirror about the middle
// puts the end colour on the left. A radial brush takes the matrix as its
// transform.
TEST_F(WinContextTest, TheGradientMatrixIsAppliedToTheBrush)
{
    // Black runs to white horizontally across 0..100, so the left edge reads dark.
    UseFill(gfkGradient, 0x000000, 0xFFFFFF);
    Fill.SetOrientation(gfoHorizontal);
    Ctx->SetFill(&Fill);
    Ctx->FillRect(&Fill, { 0, 0, 100, 50 }, gcrmNone);
    Finish();
    EXPECT_LT(GetRValue(Dc.At(5, 25)), 64) << "the start colour on the left";

    // m11 = -1 with m31 = 100 maps x to 100 - x, which turns the ramp round so the left edge reads
    // light.
    TLumGraphicsMatrix mirror = TLumGraphicsMatrix::Identity();
    mirror.m11 = -1;
    mirror.m31 = 100;
    Fill.SetGradientMatrix(mirror);
    TLumGraphicsFill copy;
    copy.Assign(&Fill);
    EXPECT_EQ(copy.GetGradientMatrix(), mirror) << "a copy keeps the matrix";
    // Calling SetUp again builds a fresh context on the same DC, drawing over the first rectangle.
    SetUp();
    Ctx->SetFill(&Fill);
    Ctx->FillRect(&Fill, { 0, 0, 100, 50 }, gcrmNone);
    Finish();
    EXPECT_GT(GetRValue(Dc.At(5, 25)), 192) << "mirrored: the end colour on the left";

    // A pure shift by (7, 3) is expected in the radial brush's transform as elements 4 and 5.
    TLumGraphicsMatrix shift = TLumGraphicsMatrix::Identity();
    shift.m31 = 7;
    shift.m32 = 3;
    Fill.SetGradientMatrix(shift);
    Fill.SetGradientType(gfgtRadial);
    SetUp();
    Ctx->SetFill(&Fill);
    Ctx->FillRect(&Fill, { 0, 0, 50, 50 }, gcrmNone);
    auto* radial = dynamic_cast<TGPPathGradientBrush*>(Ctx->GetGPBrush());
    ASSERT_NE(radial, nullptr);
    TGPMatrix transform;
    ASSERT_EQ(radial->GetTransform(&transform), Ok);
    TMatrixArray m {};
    transform.GetElements(m);
    EXPECT_FLOAT_EQ(m[4], 7);
    EXPECT_FLOAT_EQ(m[5], 3);
}

TEST_F(WinContextTest, OneSideOfARectangleIsTheLineInsideTheBottomEdge)
{
    UseStroke(gskSolid, WinBlue);
    // Only the bottom side of the 10..20 square is drawn. Its one-pixel line must sit on row 19,
    // inside the box, within columns 10..19.
    Ctx->DrawRect(&Stroke, { 10, 10, 20, 20 }, TLumGraphicsSides { gsBottom }, gcrmNone);
    Finish();
    const auto ink = Dc.Ink();
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) {
        EXPECT_EQ(y, 19);
        EXPECT_GE(x, 10);
        EXPECT_LE(x, 19);
    }
    EXPECT_TRUE(ink.count({ 11, 19 }));
    EXPECT_TRUE(ink.count({ 18, 19 }));
}

TEST_F(WinContextTest, SmoothingSettingsDropClipsAndTransforms)
{
    // A clip to 0..5 and a shift by 30 are set first. Switching anti-aliasing drops both, so the
    // fill at 40..60 lands unclipped and unshifted under (50, 50).
    Ctx->ClipRect({ 0, 0, 5, 5 });
    Ctx->TranslateTransform(30, 0);
    Ctx->SetAntiAliasing(false);
    EXPECT_EQ(Ctx->GetMatrix(), MatrixIdentity());
    UseFill(gfkSolid, WinRed);
    Ctx->FillRect(&Fill, { 40, 40, 60, 60 }, gcrmNone);
    Finish();
    EXPECT_EQ(Dc.At(50, 50), COLORREF(WinRed));
}

TEST_F(WinContextTest, NothingIsDrawnAfterTheScene)
{
    UseStroke(gskSolid, WinBlue, 3);
    // After EndScene the native canvas is gone. Draw calls leave no ink, and measuring gives an
    // empty rectangle.
    Ctx->EndScene();
    EXPECT_EQ(Ctx->GetNativeCanvas(), nullptr);
    Ctx->DrawLine(&Stroke, { 0, 40 }, { 119, 40 }, gcpmNone, gcpmNone);
    Ctx->FillRect(&Fill, { 0, 0, 50, 50 }, gcrmNone);
    EXPECT_EQ(Ctx->CalculateText(u"text", { 0, 0, 100, 100 }, false), TRectF());
    EXPECT_TRUE(Dc.Ink().empty());
    // A new size makes a new surface.
    Ctx->SetSize(float(Dc.W), float(Dc.H));
    Ctx->SetStroke(&Stroke);
    Ctx->DrawLine(&Stroke, { 0, 40 }, { 119, 40 }, gcpmNone, gcpmNone);
    // Destroying the context puts the line into the DC without a Finish call.
    Ctx.reset();
    EXPECT_EQ(Dc.At(60, 40), COLORREF(WinBlue));
}

TEST_F(WinContextTest, DashedAndFocusOutlinesAreDrawnWithoutSmoothing)
{
    // The dashed line and the focus outline each switch smoothing off while they draw, and the
    // mode must read AntiAlias again after each call.
    Ctx->SetAntiAliasing(true);
    UseStroke(gskDash, WinBlue, 2);
    Ctx->DrawLine(&Stroke, { 5, 5 }, { 100, 60 }, gcpmNone, gcpmNone);
    EXPECT_EQ(Ctx->GetGPGraphics()->GetSmoothingMode(), SmoothingModeAntiAlias);
    // A focus outline over a dashed pen nests two switches; smoothing still comes back.
    Ctx->DrawFocusRectangle(&Stroke, { 60, 10, 110, 40 }, WinRed, gcrmNone);
    EXPECT_EQ(Ctx->GetGPGraphics()->GetSmoothingMode(), SmoothingModeAntiAlias);
    // After the focus outline, the pen still carries the stroke's dash, width 2 and blue colour.
    EXPECT_EQ(Ctx->GetGPPen()->GetDashStyle(), DashStyleDash);
    EXPECT_FLOAT_EQ(Ctx->GetGPPen()->GetWidth(), 2);
    ARGB color = 0;
    Ctx->GetGPPen()->GetColor(color);
    EXPECT_EQ(color, 0xFF0000FFu);
    Finish();
    int focus = 0;
    // Every inked pixel is pure blue or pure red. More than 20 red pixels show that the focus
    // outline was drawn in its own colour.
    for (const auto& [x, y] : Dc.Ink()) {
        const COLORREF c = Dc.At(x, y);
        EXPECT_TRUE(c == COLORREF(WinBlue) || c == COLORREF(WinRed)) << x << "," << y; // no blended edge pixels
        focus += c == COLORREF(WinRed);
    }
    EXPECT_GT(focus, 20);
}

TEST_F(WinContextTest, FontNamesAndSizesFallBack)
{
    // The expected family is whatever the system resolves for Arial, read back as a name.
    TGPFont arial(u"Arial", 8);
    TGPFontFamily expectedFamily;
    arial.GetFamily(&expectedFamily);
    String expectedName;
    expectedFamily.GetFamilyName(expectedName);
    struct TCase {
        const char16_t* Name;
        int Size;
        float EmSize;
    };
    // Both a name of Default with size 0 and an empty name with size 12 fall back to that family.
    // Size 0 falls back to 8, while 12 is kept.
    const TCase cases[] = { { u"Default", 0, 8 }, { u"", 12, 12 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        Font.SetName(c.Name);
        Font.SetSize(c.Size);
        Ctx->SetFont(&Font);
        TGPFont* font = Ctx->GetGPFont();
        ASSERT_NE(font, nullptr);
        EXPECT_FLOAT_EQ(font->GetSize(), c.EmSize);
        TGPFontFamily family;
        font->GetFamily(&family);
        String name;
        family.GetFamilyName(name);
        EXPECT_EQ(name, expectedName);
    }
}

TEST_F(WinContextTest, RotatedTextLaysOutOnTheLongerSideAndResets)
{
    // At angle 0 the box comes back unchanged. At 90, the 20 x 60 box centred at (20, 40) is laid
    // out as a 60 x 20 box centred on the origin, and the matrix carries the translation (20, 40)
    // with m12 = 1.
    const TRectF tall { 10, 10, 30, 70 };
    EXPECT_EQ(Ctx->SetTextAngle(tall, 0), tall);
    const TRectF r = Ctx->SetTextAngle(tall, 90);
    EXPECT_EQ(r, TRectF(-30, -10, 30, 10));
    const TLumGraphicsMatrix m = Ctx->GetMatrix();
    EXPECT_NEAR(m.m31, 20, 1e-4);
    EXPECT_NEAR(m.m32, 40, 1e-4);
    EXPECT_NEAR(m.m12, 1, 1e-4);
    // Resetting with the same angle brings the matrix back to identity.
    Ctx->ResetTextAngle(90);
    EXPECT_EQ(Ctx->GetMatrix(), MatrixIdentity());
}

TEST_F(WinContextTest, TextIsDrawnInTheFontColourAndMeasured)
{
    Font.SetColor(WinBlue);
    Font.SetSize(12);
    Ctx->SetFont(&Font);
    // CalculateText measures without drawing, and the measured text starts at the box's left edge.
    const TRectF box = Ctx->CalculateText(u"Hello", { 5, 5, 115, 75 }, false);
    EXPECT_FLOAT_EQ(box.Left, 5);
    EXPECT_GT(box.Width(), 10);
    EXPECT_GT(box.Height(), 8);
    Ctx->DrawText(u"Hello", { 5, 5, 115, 75 }, false, gtaLeading, gtaLeading, gttNone, 0);
    Finish();
    const RECT ink = Dc.InkBox();
    // The drawn ink must stay within the measured width, allowing one pixel for rounding.
    EXPECT_GE(ink.Left, 5);
    EXPECT_LE(ink.Right, 5 + int(box.Width()) + 1);
    bool blue = false;
    for (const auto& [x, y] : Dc.Ink())
        blue = blue || Dc.At(x, y) == COLORREF(WinBlue);
    EXPECT_TRUE(blue);
}

TEST_F(WinContextTest, PicturesAreStretchedIntoTheTarget)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    bitmap.GetCanvas()->GetBrush()->SetColor(WinRed);
    bitmap.GetCanvas()->FillRect({ 0, 0, 4, 4 });
    // The 4 x 4 red bitmap is stretched into 20..60 by 20..40, so (40,30) is inside it and (65,30)
    // is outside. A null bitmap leaves (5,5) white.
    Ctx->DrawBitmap(&bitmap, { 0, 0, 4, 4 }, { 20, 20, 60, 40 }, 0.5f);
    Ctx->DrawBitmap(nullptr, {}, { 0, 0, 10, 10 }, 1);
    Finish();
    EXPECT_EQ(Dc.At(40, 30), COLORREF(WinRed));
    EXPECT_EQ(Dc.At(65, 30), WinWhite);
    EXPECT_EQ(Dc.At(5, 5), WinWhite);
}

// ResetClip takes away the clips the drawing added and no more: the device
// context's own clip (a child window's part of the back buffer) stays, in
// its place whatever the transform is by then.
TEST_F(WinContextTest, ResetClipKeepsTheDeviceContextsClip)
{
    IntersectClipRect(Dc.DC, 10, 10, 100, 70);
    Ctx->SetSize(float(Dc.W), float(Dc.H)); // the surface takes the clip in force as it is made
    // The drawing's clip and a translation are added on top. ResetClip must drop only the
    // drawing's clip, so the oversized fill inks exactly the DC's 10..100 by 10..70 clip despite
    // the shift.
    Ctx->ClipRect({ 0, 0, 40, 40 });
    Ctx->TranslateTransform(30, 20);
    Ctx->ResetClip();
    UseFill(gfkSolid, WinRed);
    Ctx->FillRect(&Fill, { -40, -30, 120, 80 }, gcrmNone);
    Finish();
    SelectClipRgn(Dc.DC, nullptr); // pixels outside a clip read as none
    const RECT box = Dc.InkBox();
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 10);
    EXPECT_EQ(box.Right, 100);
    EXPECT_EQ(box.Bottom, 70);
}

TEST_F(WinContextTest, PathsFillAndClip)
{
    TLumGraphicsPath path;
    // The ellipse spans 20..60. The clipped full fill, the polygon-mode fill and then the blue
    // path-mode fill all paint within it. So (40,40) reads blue, while the bounding-box corner
    // (21,21) and the outside point (70,40) stay white.
    path.AddEllipse({ 20, 20, 60, 60 });
    UseFill(gfkSolid, WinRed);
    Ctx->ClipPath(&path);
    Ctx->FillRect(&Fill, { 0, 0, 120, 80 }, gcrmNone);
    Ctx->ResetClip();
    Ctx->FillPath(&Fill, &path, pdmPolygon);
    UseFill(gfkSolid, WinBlue);
    Ctx->FillPath(&Fill, &path, pdmPath);
    Finish();
    EXPECT_EQ(Dc.At(40, 40), COLORREF(WinBlue));
    EXPECT_EQ(Dc.At(21, 21), WinWhite);
    EXPECT_EQ(Dc.At(70, 40), WinWhite);
}

} // namespace
