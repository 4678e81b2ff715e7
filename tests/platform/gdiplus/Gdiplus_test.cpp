/*
 * Exercises the GDI+ entry points over the platform's GDI layer and libgdiplus. It covers binding
 * by name, start-up counting, and drawing through graphics made from memory contexts, paint
 * targets, windows and a printer. Path fills are checked pixel by pixel against a coverage model
 * worked out in the test, and it also covers coordinate mapping, conversions of bitmaps, icons,
 * regions and fonts, and image loading from streams and files. Most pixel checks draw into a fresh
 * TMemDC, which starts white, delete the graphics, and only then read the result back with At, Ink
 * or InkBox. Both fixtures and the printing test skip when EnsureGdiplusStarted fails; the memory
 * stream test runs without the library.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Surface.h"
#include "tests/platform/gdi/PixelProbe.h"

using namespace Gdiplus;

namespace {

// GDI COLORREF values, compared with what GDI reads back; GDI+ fills take ARGB, so the blue fill
// 0xFF0000FF reads back as Blue.
constexpr COLORREF Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255), Green = RGB(0, 255, 0), White = RGB(255, 255, 255);

class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before every test of the fixture, so no test body needs its own library check.
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
    }
    // Fills an integer rectangle with a solid ARGB colour and frees the brush. A failed brush
    // creation returns from this helper only, and the calling test goes on.
    static void Fill(GpGraphics* g, ARGB color, int x, int y, int w, int h)
    {
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(color, &brush), Ok);
        EXPECT_EQ(GdipFillRectangleI(g, brush, x, y, w, h), Ok);
        GdipDeleteBrush(brush);
    }
};

// A whole-pixel rectangle figure of a path, wound backwards on request.
struct RectFigure {
    // Device-sized in the untransformed case: the figure covers pixels X to X+W-1 and Y to Y+H-1.
    int X, Y, W, H;
    // When set, the corners are added in reverse order, so the figure counts -1 instead of +1 in
    // the tests' winding model.
    bool Backwards;
};

// The figures as one path, filled black through the bridge's path fill.
void FillRectFigures(GpGraphics* g, const std::vector<RectFigure>& figures, FillMode mode)
{
    // The fill mode is fixed when the path is made, so it decides how every figure added below
    // combines.
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(mode, &path), Ok);
    for (const RectFigure& f : figures) {
        // Corners in the order top-left, top-right, bottom-right, bottom-left, which is one
        // winding direction in y-down device space; each figure becomes its own closed polygon in
        // the path.
        std::vector<GpPointF> corners { { REAL(f.X), REAL(f.Y) }, { REAL(f.X + f.W), REAL(f.Y) },
            { REAL(f.X + f.W), REAL(f.Y + f.H) }, { REAL(f.X), REAL(f.Y + f.H) } };
        // Reversing the four corners keeps the same square but walks it the other way, so winding
        // counts cancel where such a figure overlaps a forward one.
        if (f.Backwards)
            std::reverse(corners.begin(), corners.end());
        GdipAddPathPolygon(path, corners.data(), int(corners.size()));
    }
    GpSolidFill* brush = nullptr;
    // Opaque black, so a covered pixel reads exactly black and an uncovered one stays white.
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    EXPECT_EQ(GdipFillPath(g, brush, path), Ok);
    GdipDeleteBrush(brush);
    GdipDeletePath(path);
}

TEST_F(GdiplusTest, RunTimeBindingPrefersTheBridge)
{
    // Names the bridge implements resolve to the bridge's own functions, not to the library's
    // exports.
    EXPECT_EQ(GdiplusGetProcAddress("GdipCreateFromHDC"), reinterpret_cast<void*>(&GdipCreateFromHDC));
    EXPECT_EQ(GdiplusGetProcAddress("GdipDeleteGraphics"), reinterpret_cast<void*>(&GdipDeleteGraphics));
    EXPECT_EQ(GdiplusGetProcAddress("GdipLoadImageFromStreamICM"), reinterpret_cast<void*>(&GdipLoadImageFromStreamICM));
    // The library's stream readers would misread our streams; they are refused.
    using TFromStream = GpStatus (*)(IStream*, void**);
    void* metafile = nullptr;
    // The returned function is called with a null stream and still answers NotImplemented, which
    // shows it refuses outright rather than reading the stream.
    EXPECT_EQ(reinterpret_cast<TFromStream>(GdiplusGetProcAddress("GdipCreateMetafileFromStream"))(nullptr, &metafile), NotImplemented);
    // Only non-null is required here; which implementation answers is not pinned down.
    EXPECT_NE(GdiplusGetProcAddress("GdipDrawLine"), nullptr);
    // Unknown names and a null name both resolve to null rather than failing.
    EXPECT_EQ(GdiplusGetProcAddress("GdipNoSuchFunction"), nullptr);
    EXPECT_EQ(GdiplusGetProcAddress(nullptr), nullptr);
}

TEST_F(GdiplusTest, StartupsAreCounted)
{
    GdiplusStartupInput in;
    GdiplusStartupOutput out;
    // Counts are measured relative to this value, because the fixture's own start-up is already
    // counted.
    const int before = GdiplusStartupCount();
    std::uintptr_t a = 0, b = 0;
    ASSERT_EQ(GdiplusStartup(&a, &in, &out), Ok);
    // A null output pointer is accepted, yet it still counts as a start-up with its own token.
    ASSERT_EQ(GdiplusStartup(&b, &in, nullptr), Ok);
    // Each start-up gets a distinct token, so shut-downs can be matched to the start-ups that made
    // them.
    EXPECT_NE(a, b);
    EXPECT_EQ(GdiplusStartupCount(), before + 2);
    GdiplusShutdown(a);
    // The second shut-down with the same token must not decrement again; otherwise it would cancel
    // b's start-up.
    GdiplusShutdown(a); // a returned token does not take another's start-up
    EXPECT_EQ(GdiplusStartupCount(), before + 1);
    // Still usable after one user's shut-down.
    GpBitmap* bmp = nullptr;
    // One user's shut-down leaves the library running while another start-up is still counted.
    EXPECT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bmp), Ok);
    GdipDisposeImage(bmp);
    GdiplusShutdown(b);
    EXPECT_EQ(GdiplusStartupCount(), before);
    // A null token pointer is refused, and the count stays where it was.
    EXPECT_EQ(GdiplusStartup(nullptr, &in, nullptr), InvalidParameter);
}

TEST_F(GdiplusTest, GdiThenGdiplusThenGdiShareThePixels)
{
    // A 40 x 40 context; pixels GDI never touched read back as White.
    TMemDC m(40, 40);
    const RECT left { 0, 0, 20, 40 };
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(m.DC, &left, red);
    DeleteObject(red);

    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
    // Blue covers pixels 10 to 29 both ways. It overlaps the red half at x 10 to 19, and its far
    // edge at 29 is the last blue pixel before white at 30.
    Fill(g, 0xFF0000FF, 10, 10, 20, 20);
    // Half-transparent green over the red GDI pixels blends with them.
    Fill(g, 0x8000FF00, 0, 32, 8, 8);
    ASSERT_EQ(GdipDeleteGraphics(g), Ok);

    // (5, 5) is red only, outside both GDI+ fills.
    EXPECT_EQ(m.At(5, 5), Red);
    EXPECT_EQ(m.At(15, 15), Blue);
    EXPECT_EQ(m.At(29, 29), Blue);
    EXPECT_EQ(m.At(30, 30), White);
    const COLORREF mixed = m.At(4, 36);
    EXPECT_NEAR(GetRValue(mixed), 127, 2);
    EXPECT_NEAR(GetGValue(mixed), 128, 2);

    // GDI afterwards works on the GDI+ result.
    const RECT band { 0, 14, 40, 16 };
    // Rows 14 and 15 are inverted. Blue (0, 0, 255) becomes yellow (255, 255, 0), and red (255, 0,
    // 0) at x 5 becomes cyan (0, 255, 255), so GDI sees the GDI+ pixels.
    InvertRect(m.DC, &band);
    EXPECT_EQ(m.At(15, 15), RGB(255, 255, 0));
    EXPECT_EQ(m.At(5, 15), RGB(0, 255, 255));
}

TEST_F(GdiplusTest, GraphicsHonoursTheContextsOriginAndClip)
{
    // A 30 x 20 buffer of 32-bit pixels, all opaque white; the stride below is 30 * 4 bytes.
    std::vector<std::uint32_t> pixels(30 * 20, 0xFFFFFFFFu);
    TPaintTarget target;
    target.Buffer = { reinterpret_cast<std::uint8_t*>(pixels.data()), 30, 20, 30 * 4 };
    // Logical (0, 0) draws at buffer pixel (10, 5), as the red pixel check below shows.
    target.Origin = { 10, 5 };
    // The clip is in buffer pixels: columns 10 to 19 and rows 5 to 14, as the inside test below
    // counts it.
    target.Clip = TRegion(TRect(10, 5, 20, 15));
    HDC dc = CreateDCForTarget(target);
    ASSERT_NE(dc, nullptr);
    // Logical (0, 0) to (2, 2), offset by the origin, removes buffer pixels x 10 to 11 and y 5 to
    // 6 from the clip: the !(x < 12 && y < 7) term.
    ExcludeClipRect(dc, 0, 0, 2, 2);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    // Deliberately far larger than the buffer, so only the context's clip limits what turns black.
    Fill(g, 0xFF000000, -50, -50, 200, 200);
    // Logical (4, 4) plus origin (10, 5) lands on buffer pixel (14, 9), the one red pixel
    // expected.
    Fill(g, 0xFFFF0000, 4, 4, 1, 1);
    GdipDeleteGraphics(g);
    DeleteDC(dc);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15 && !(x < 12 && y < 7);
            // Every buffer pixel is checked. Red at (14, 9), black elsewhere inside the clip, and
            // the original white outside it, including the excluded corner.
            const std::uint32_t expected = (x == 14 && y == 9) ? 0xFFFF0000u : inside ? 0xFF000000u : 0xFFFFFFFFu;
            ASSERT_EQ(pixels[std::size_t(y) * 30 + std::size_t(x)], expected) << x << "," << y;
        }

    // The window origin of a memory context moves GDI+ drawing too.
    TMemDC m(10, 10);
    // With the window origin at (3, 3), logical (3, 3) maps to device (0, 0), so the one-pixel
    // fill must be the only ink, at (0, 0).
    SetWindowOrgEx(m.DC, 3, 3, nullptr);
    ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
    Fill(g, 0xFF0000FF, 3, 3, 1, 1);
    GdipDeleteGraphics(g);
    SetWindowOrgEx(m.DC, 0, 0, nullptr);
    EXPECT_EQ(m.Ink(), (std::set<std::pair<int, int>> { { 0, 0 } }));
}

// A filled path covers its shape and no more: no outline is laid over the
// fill (a translucent fill is one colour to its edge), figures inside one
// another follow the fill mode, and a shape without area paints nothing.
TEST_F(GdiplusTest, AFilledPathCoversItsShapeAndNoMore)
{
    // One path per case, filled half-transparent black so that any outline stroked over the fill
    // would show as a second, darker colour.
    struct Case {
        const char* Name;
        FillMode Mode;
        std::vector<GpRectF> Rectangles, Ellipses;
        // Zero skips the count. An ellipse's pixel count depends on rasterising, so only its
        // bounding box is checked.
        std::size_t Pixels; // 0: not counted
        // An empty box (right not above left) means the shape has no area and must leave no ink at
        // all.
        RECT Box;
        // When set, every inked pixel must share one colour. It is off for the ellipse because the
        // ellipse's edge pixels may differ.
        bool OneColour;
    };
    // Hole cases: the 20 x 20 square has 400 pixels and the inner 10 x 10 has 100. Alternate
    // leaves 400 - 100 = 300, while winding counts the inner square twice over and keeps all 400.
    const Case cases[] = {
        { "rectangle", FillModeAlternate, { { 5, 5, 10, 10 } }, {}, 100, { 5, 5, 15, 15 }, true },
        { "ellipse", FillModeAlternate, {}, { { 5, 5, 10, 10 } }, 0, { 5, 5, 15, 15 }, false },
        { "hole", FillModeAlternate, { { 5, 5, 20, 20 }, { 10, 10, 10, 10 } }, {}, 300, { 5, 5, 25, 25 }, true },
        { "no hole when winding", FillModeWinding, { { 5, 5, 20, 20 }, { 10, 10, 10, 10 } }, {}, 400, { 5, 5, 25, 25 }, true },
        { "flat ellipse", FillModeAlternate, {}, { { 5, 10, 20, 0 } }, 0, {}, true },
    };
    // Every case runs both aliased and anti-aliased; the expectations must hold in both.
    for (const bool smooth : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (smooth ? ", anti-aliased" : ""));
            TMemDC m(40, 40);
            GpGraphics* g = nullptr;
            ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
            GdipSetSmoothingMode(g, smooth ? SmoothingModeAntiAlias : SmoothingModeNone);
            GpPath* path = nullptr;
            ASSERT_EQ(GdipCreatePath(c.Mode, &path), Ok);
            for (const GpRectF& r : c.Rectangles)
                GdipAddPathRectangle(path, r.X, r.Y, r.Width, r.Height);
            for (const GpRectF& r : c.Ellipses)
                GdipAddPathEllipse(path, r.X, r.Y, r.Width, r.Height);
            GpSolidFill* brush = nullptr;
            // Alpha 0x80 on white gives a grey, so a fill laid twice over the same pixel would
            // read darker and break OneColour.
            ASSERT_EQ(GdipCreateSolidFill(0x80000000, &brush), Ok);
            EXPECT_EQ(GdipFillPath(g, brush, path), Ok);
            GdipDeleteBrush(brush);
            GdipDeletePath(path);
            GdipDeleteGraphics(g);

            const auto ink = m.Ink();
            if (c.Pixels) {
                EXPECT_EQ(ink.size(), c.Pixels);
            }
            const RECT box = m.InkBox();
            // Cases with a box check only that the ink lies inside it and nearly fills it. For a
            // 10-wide box the ink must be wider than 8, so at least 9 pixels.
            if (c.Box.Right > c.Box.Left) {
                EXPECT_GE(box.Left, c.Box.Left);
                EXPECT_GE(box.Top, c.Box.Top);
                EXPECT_LE(box.Right, c.Box.Right);
                EXPECT_LE(box.Bottom, c.Box.Bottom);
                EXPECT_GT(box.Right - box.Left, (c.Box.Right - c.Box.Left) - 2);
            } else {
                // Reached only by the flat ellipse, whose zero height must paint nothing.
                EXPECT_TRUE(ink.empty());
            }
            std::set<COLORREF> colours;
            for (const auto& [x, y] : ink)
                colours.insert(m.At(x, y));
            // Empty ink is skipped, since a set of no colours says nothing about the fill.
            if (c.OneColour && !ink.empty()) {
                EXPECT_EQ(colours.size(), 1u);
            }
        }
}

// A path of several figures lights the pixels its fill mode covers and no
// other: nothing where the figures leave a hole, a gap or an overlap
// uncovered, with and without smoothing, drawn as it stands, scaled or
// turned. The figures are whole-pixel rectangles, so the answer is exact in
// every case; one may be wound backwards.
TEST_F(GdiplusTest, AFilledPathOfSeveralFiguresLightsOnlyWhatItCovers)
{
    using Figure = RectFigure;
    // The world transform applied before filling. OnDevice below gives each figure's exact device
    // rectangle under it.
    enum class World { AsItStands, Doubled, QuarterTurn };
    struct Case {
        const char* Name;
        std::vector<Figure> Figures;
        World Transform;
    };
    const Case cases[] = {
        // The join from the first hole to the second runs across the first.
        { "two holes", { { 2, 2, 30, 30, false }, { 6, 6, 6, 6, false }, { 18, 18, 6, 6, false } }, World::AsItStands },
        { "two holes wound backwards", { { 2, 2, 30, 30, false }, { 6, 6, 6, 6, true }, { 18, 18, 6, 6, true } },
            World::AsItStands },
        { "separate squares",
            { { 2, 2, 10, 10, false }, { 16, 20, 10, 10, false }, { 30, 2, 10, 10, false }, { 44, 20, 10, 10, false } },
            World::AsItStands },
        { "crossing bars", { { 2, 14, 40, 10, false }, { 17, 2, 10, 40, false } }, World::AsItStands },
        { "crossing bars wound apart", { { 2, 14, 40, 10, false }, { 17, 2, 10, 40, true } }, World::AsItStands },
        { "a square beside a ring", { { 2, 2, 20, 20, false }, { 7, 7, 10, 10, true }, { 40, 30, 8, 8, false } },
            World::AsItStands },
        { "two holes, doubled", { { 1, 1, 15, 15, false }, { 3, 3, 3, 3, false }, { 9, 9, 3, 3, true } }, World::Doubled },
        { "separate squares, turned", { { 2, 2, 10, 10, false }, { 16, 20, 10, 10, false }, { 30, 2, 10, 10, true } },
            World::QuarterTurn },
    };
    // A figure's rectangle on the device.
    const auto OnDevice = [](const Figure& f, World w) {
        switch (w) {
        // Scale 2 doubles every edge, so a figure at (3, 3) of size 3 covers device pixels 6 to
        // 11.
        case World::Doubled: return RECT { 2 * f.X, 2 * f.Y, 2 * (f.X + f.W), 2 * (f.Y + f.H) };
        // Translate (55, 0), then rotate 90, both prepended, so a point is rotated first: (x, y)
        // becomes (-y, x), then (55 - y, x). For example, {30, 2, 10, 10} covers device x 43 to 52
        // and y 30 to 39.
        case World::QuarterTurn: return RECT { 55 - f.Y - f.H, f.X, 55 - f.Y, f.X + f.W };
        default: return RECT { f.X, f.Y, f.X + f.W, f.Y + f.H };
        }
    };
    // Every case runs under both fill modes and both smoothing settings: 32 fills in all.
    for (const FillMode mode : { FillModeAlternate, FillModeWinding })
        for (const bool smooth : { false, true })
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.Name) + (mode == FillModeWinding ? ", winding" : ", alternate")
                    + (smooth ? ", anti-aliased" : ""));
                // 60 x 50 holds every case's figures, including the doubled and turned ones (the
                // furthest reaches x 54 and y 41).
                TMemDC m(60, 50);
                GpGraphics* g = nullptr;
                ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
                GdipSetSmoothingMode(g, smooth ? SmoothingModeAntiAlias : SmoothingModeNone);
                if (c.Transform == World::Doubled) {
                    GdipScaleWorldTransform(g, 2, 2, MatrixOrderPrepend);
                } else if (c.Transform == World::QuarterTurn) {
                    // Prepended after the translation, the rotation acts on points before it; this
                    // order is what OnDevice assumes.
                    GdipTranslateWorldTransform(g, 55, 0, MatrixOrderPrepend);
                    GdipRotateWorldTransform(g, 90, MatrixOrderPrepend);
                }
                FillRectFigures(g, c.Figures, mode);
                GdipDeleteGraphics(g);

                std::set<std::pair<int, int>> covered;
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 60; ++x) {
                        // The reference rule: crossings counts the figures covering the pixel and
                        // winding adds +1 or -1 by direction. Alternate lights odd crossings and
                        // winding lights a nonzero sum. In "two holes wound backwards" the holes
                        // have winding 1 - 1 = 0, so they stay empty in both modes.
                        int crossings = 0, winding = 0;
                        for (const Figure& f : c.Figures)
                            if (const RECT r = OnDevice(f, c.Transform); x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
                                ++crossings;
                                winding += f.Backwards ? -1 : 1;
                            }
                        if (mode == FillModeWinding ? winding != 0 : crossings % 2 != 0)
                            covered.insert({ x, y });
                    }
                const auto ink = m.Ink();
                // Equal counts together with every lit pixel being covered make the two sets
                // equal. The loop stops at the first stray pixel to keep the output short.
                EXPECT_EQ(ink.size(), covered.size());
                for (const auto& p : ink)
                    if (!covered.count(p)) {
                        ADD_FAILURE() << "lit outside the fill at " << p.first << "," << p.second;
                        break;
                    }
            }
}

// The same under turns, where the answer is no longer whole pixels: each
// figure filled alone is the measure, the shape cut by any edge of the
// bitmap or not. Without smoothing every pixel is covered by the path as
// its fill mode counts the figures whose fill alone covers it. Smoothed,
// a pixel away from every figure's edges (it and its neighbours look the
// same in each figure's fill) is, and one that every figure alone leaves
// blank takes at most a trace from slivers of figures near by.
TEST_F(GdiplusTest, ATurnedPathOfSeveralFiguresLightsWhatItsFiguresCover)
{
    struct Shape {
        const char* Name;
        std::vector<RectFigure> Figures;
    };
    // A 6 x 6 grid of 5 x 5 squares, 9 apart from 4 to 54, wound alternately in a checkerboard, so
    // neighbours differ in direction.
    std::vector<RectFigure> squares;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            squares.push_back({ 4 + 9 * i, 4 + 9 * j, 5, 5, (i + j) % 2 == 1 });
    const Shape shapes[] = {
        { "two holes", { { 5, 5, 40, 40, false }, { 10, 10, 10, 10, false }, { 28, 26, 12, 12, true } } },
        { "apart squares", { { 2, 2, 10, 10, false }, { 20, 25, 10, 10, false }, { 38, 8, 10, 10, true }, { 5, 40, 12, 8, false } } },
        { "crossing bars", { { 2, 20, 50, 10, false }, { 22, 2, 10, 50, true } } },
        { "36 squares", squares },
    };
    // Every bitmap here, whole or per figure, is Size x Size.
    constexpr int Size = 80;
    // The shapes' middle goes to the bitmap's, or near an edge so that
    // figures leave the bitmap across it.
    struct Place {
        const char* Name;
        float X, Y;
    } const places[] = {
        { "in the middle", Size / 2, Size / 2 },
        { "cut on the left", 9, Size / 2 },
        { "cut on the right", Size - 9, Size / 2 },
        { "cut at the top", Size / 2, 9 },
        { "cut at the bottom", Size / 2, Size - 9 },
        { "cut at a corner", 7, Size - 7 },
    };
    // Black on white, turned about the shapes' middle, put in its place.
    const auto FillFigures = [](TMemDC& m, const std::vector<RectFigure>& figures, FillMode mode, float angle,
                                 bool smooth, const Place& place) {
        GpGraphics* g = nullptr;
        ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
        GdipSetSmoothingMode(g, smooth ? SmoothingModeAntiAlias : SmoothingModeNone);
        // Prepended in reverse, a point p lands at place + R(angle) * (p - (29, 29)): the shapes
        // turn about their point (29, 29), which is moved to the place.
        GdipTranslateWorldTransform(g, place.X, place.Y, MatrixOrderPrepend);
        GdipRotateWorldTransform(g, angle, MatrixOrderPrepend);
        GdipTranslateWorldTransform(g, -29, -29, MatrixOrderPrepend);
        FillRectFigures(g, figures, mode);
        GdipDeleteGraphics(g);
    };
    // Used with White to classify pixels: anything else counts as partly covered.
    constexpr COLORREF Black = RGB(0, 0, 0);
    for (const Place& place : places)
        for (const float angle : { 30.f, 45.f, 100.f, 200.f, 315.f })
            for (const bool smooth : { false, true })
                for (const FillMode mode : { FillModeAlternate, FillModeWinding })
                    for (const Shape& shape : shapes) {
                        SCOPED_TRACE(testing::Message() << shape.Name << ", turned " << angle << ", " << place.Name
                                                        << (mode == FillModeWinding ? ", winding" : ", alternate")
                                                        << (smooth ? ", anti-aliased" : ""));
                        // The whole path, compared pixel by pixel with what its figures do one at
                        // a time.
                        TMemDC whole(Size, Size);
                        FillFigures(whole, shape.Figures, mode, angle, smooth, place);
                        // What each figure alone puts on each pixel: 0 blank, 1 covered, 2 partly covered.
                        std::vector<std::vector<int>> alone;
                        // Each figure is filled alone with the same mode, angle, smoothing and
                        // place, so its pixels match its share of the whole fill wherever it is
                        // solid.
                        for (const RectFigure& f : shape.Figures) {
                            TMemDC m(Size, Size);
                            FillFigures(m, { f }, mode, angle, smooth, place);
                            std::vector<int>& looks = alone.emplace_back();
                            for (int y = 0; y < Size; ++y)
                                for (int x = 0; x < Size; ++x) {
                                    const COLORREF c = m.At(x, y);
                                    // 2 marks any grey, an anti-aliased edge pixel of this figure.
                                    looks.push_back(c == White ? 0 : c == Black ? 1 : 2);
                                }
                        }
                        // Outside the bitmap as at its edge.
                        const auto Look = [&](std::size_t i, int x, int y) {
                            // Clamping repeats the edge pixel, so a neighbour beyond the bitmap
                            // looks like the pixel at the border; cut figures therefore stay
                            // steady along the edge.
                            return alone[i][std::clamp(y, 0, Size - 1) * Size + std::clamp(x, 0, Size - 1)];
                        };
                        int wrong = 0, outside = 0;
                        for (int y = 0; y < Size; ++y)
                            for (int x = 0; x < Size; ++x) {
                                // touched: some figure alone puts any ink here. steady: every
                                // figure alone is fully 0 or 1 here and on all eight neighbours,
                                // which puts the pixel away from every edge.
                                bool steady = true, touched = false;
                                int crossings = 0, winding = 0;
                                for (std::size_t i = 0; i < alone.size(); ++i) {
                                    const int look = Look(i, x, y);
                                    touched = touched || look != 0;
                                    steady = steady && look != 2;
                                    for (int dy = -1; dy <= 1; ++dy)
                                        for (int dx = -1; dx <= 1; ++dx)
                                            steady = steady && Look(i, x + dx, y + dy) == look;
                                    // Only fully covered pixels feed the crossing and winding
                                    // counts; the steady check keeps grey ones out of the smoothed
                                    // comparison.
                                    if (look == 1) {
                                        ++crossings;
                                        winding += shape.Figures[i].Backwards ? -1 : 1;
                                    }
                                }
                                const COLORREF got = whole.At(x, y);
                                // A smoothed pixel no figure touches may take a faint trace, but
                                // its red must stay at least 0xFC. All such pixels are counted;
                                // only the first is reported.
                                if (smooth && !touched && GetRValue(got) < 0xFC && outside++ == 0)
                                    ADD_FAILURE() << "pixel " << x << "," << y << " lit outside every figure: " << std::hex << got;
                                // A smoothed pixel near an edge has no exact answer and is
                                // skipped. Unsmoothed, every pixel is held to the exact rule.
                                if (smooth && !steady)
                                    continue;
                                const bool covered = mode == FillModeWinding ? winding != 0 : crossings % 2 != 0;
                                // As above, every wrong pixel is counted, but only the first is
                                // reported.
                                if (got != (covered ? Black : White) && wrong++ == 0)
                                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
                            }
                        EXPECT_EQ(outside, 0);
                        EXPECT_EQ(wrong, 0);
                    }
}

// Points go between the world, page and device spaces of a graphics through
// its world matrix and page scale, both ways, and nothing is printed.
TEST_F(GdiplusTest, PointsMapBetweenTheSpacesOfAGraphics)
{
    TMemDC m(10, 10);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
    // World (x, y) is page (10 - y, 20 + x) and device twice that.
    GdipTranslateWorldTransform(g, 10, 20, MatrixOrderPrepend);
    GdipRotateWorldTransform(g, 90, MatrixOrderPrepend);
    GdipSetPageScale(g, 2);
    struct Case {
        CoordinateSpace From, To;
        GpPointF In, Out;
    };
    // All six directions between the three spaces, plus world to world, which must leave the point
    // as it is.
    const Case cases[] = {
        { CoordinateSpaceWorld, CoordinateSpacePage, { 1, 3 }, { 7, 21 } },
        { CoordinateSpaceWorld, CoordinateSpaceDevice, { 1, 3 }, { 14, 42 } },
        { CoordinateSpacePage, CoordinateSpaceDevice, { 7, 21 }, { 14, 42 } },
        { CoordinateSpaceDevice, CoordinateSpaceWorld, { 14, 42 }, { 1, 3 } },
        { CoordinateSpaceDevice, CoordinateSpacePage, { 14, 42 }, { 7, 21 } },
        { CoordinateSpacePage, CoordinateSpaceWorld, { 7, 21 }, { 1, 3 } },
        { CoordinateSpaceWorld, CoordinateSpaceWorld, { 1, 3 }, { 1, 3 } },
    };
    // What the calls print is read once they are over.
    testing::internal::CaptureStdout();
    // Results are kept and checked only after the capture ends, so gtest's failure output cannot
    // land in the captured text.
    std::vector<std::pair<GpStatus, GpPointF>> mapped;
    for (const Case& c : cases) {
        // Two points are passed so the call works on a count above one; only the first is checked.
        GpPointF p[] = { c.In, { 0, 0 } };
        // GdipTransformPoints takes the destination space before the source space, hence To before
        // From.
        mapped.push_back({ GdipTransformPoints(g, c.To, c.From, p, 2), p[0] });
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // The bridge or library must print nothing to standard output while mapping.
    EXPECT_EQ(printed, "");
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.From << " to " << c.To);
        EXPECT_EQ(mapped[i].first, Ok);
        EXPECT_NEAR(mapped[i].second.X, c.Out.X, 1e-4);
        EXPECT_NEAR(mapped[i].second.Y, c.Out.Y, 1e-4);
    }
    // Whole points land rounded half to even.
    GdipResetWorldTransform(g);
    GdipSetPageScale(g, 1);
    // Device = world + (0.5, 1.5). (0, 0) becomes (0.5, 1.5), rounded to (0, 2); (1, 1) becomes
    // (1.5, 2.5), rounded to (2, 2). Both ties go to the even neighbour.
    GdipTranslateWorldTransform(g, 0.5f, 1.5f, MatrixOrderPrepend);
    GpPoint whole[] = { { 0, 0 }, { 1, 1 } };
    ASSERT_EQ(GdipTransformPointsI(g, CoordinateSpaceDevice, CoordinateSpaceWorld, whole, 2), Ok);
    EXPECT_EQ(whole[0].X, 0);
    EXPECT_EQ(whole[0].Y, 2);
    EXPECT_EQ(whole[1].X, 2);
    EXPECT_EQ(whole[1].Y, 2);
    GpPointF p { 1, 1 };
    // 3 is outside the coordinate space enumeration, so it is refused like a null point array, a
    // count of zero or a null graphics.
    EXPECT_EQ(GdipTransformPoints(g, 3, CoordinateSpaceWorld, &p, 1), InvalidParameter);
    EXPECT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, nullptr, 1), InvalidParameter);
    EXPECT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, &p, 0), InvalidParameter);
    EXPECT_EQ(GdipTransformPoints(nullptr, CoordinateSpaceDevice, CoordinateSpaceWorld, &p, 1), InvalidParameter);
    // A refused call must not have touched the point.
    EXPECT_EQ(p.X, 1);
    GdipDeleteGraphics(g);
}

TEST_F(GdiplusTest, GetDCHandsBackTheSameContext)
{
    TMemDC m(10, 10);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
    Fill(g, 0xFF0000FF, 0, 0, 5, 5);
    HDC dc = nullptr;
    // Inside a GetDC/ReleaseDC pair, the handed-out context is the one the graphics was made from,
    // and it already shows the blue fill.
    ASSERT_EQ(GdipGetDC(g, &dc), Ok);
    EXPECT_EQ(dc, m.DC);
    EXPECT_EQ(GetPixel(dc, 2, 2), Blue);
    // GDI drawing between GetDC and ReleaseDC stays in the context after the graphics is gone.
    SetPixel(dc, 7, 7, Green);
    EXPECT_EQ(GdipReleaseDC(g, dc), Ok);
    ARGB px = 0;
    GdipDeleteGraphics(g);
    EXPECT_EQ(m.At(7, 7), Green);
    EXPECT_EQ(GdipReleaseDC(g, nullptr), InvalidParameter);
    // A null context is refused with InvalidParameter rather than producing a graphics.
    EXPECT_EQ(GdipCreateFromHDC(nullptr, &g), InvalidParameter);
    (void)px;
}

TEST_F(GdiplusTest, BitmapsAndIconsCrossBothWays)
{
    TMemDC m(4, 3);
    SetPixel(m.DC, 1, 2, Red);
    // The bitmap is taken out of the context for the conversion and put back afterwards.
    SelectObject(m.DC, m.Old);
    GpBitmap* bmp = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(m.Bitmap, nullptr, &bmp), Ok);
    SelectObject(m.DC, m.Bitmap);
    UINT w = 0, h = 0;
    GdipGetImageWidth(bmp, &w);
    GdipGetImageHeight(bmp, &h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);
    ARGB px = 0;
    GdipBitmapGetPixel(bmp, 1, 2, &px);
    // The red COLORREF comes back as opaque ARGB 0xFFFF0000; untouched pixels are opaque white.
    EXPECT_EQ(px, 0xFFFF0000u);
    GdipBitmapGetPixel(bmp, 0, 0, &px);
    EXPECT_EQ(px, 0xFFFFFFFFu);

    // A transparent pixel takes the background colour, or keeps its alpha.
    GdipBitmapSetPixel(bmp, 0, 0, 0x00000000);
    HBITMAP back = nullptr;
    // The fully transparent pixel at (0, 0) is replaced by the opaque green background, while the
    // opaque red at (1, 2) is kept.
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bmp, &back, 0xFF00FF00), Ok);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, back);
    EXPECT_EQ(GetPixel(dc, 0, 0), Green);
    EXPECT_EQ(GetPixel(dc, 1, 2), Red);
    DeleteDC(dc);
    DeleteObject(back);
    // A background of zero keeps the pixel's own zero alpha instead of filling it in.
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bmp, &back, 0), Ok);
    EXPECT_EQ(FrameFromBitmap(back).At(0, 0) >> 24, 0u);
    DeleteObject(back);

    HICON icon = nullptr;
    // An icon round trip must keep both the opaque red pixel and the transparent one.
    ASSERT_EQ(GdipCreateHICONFromBitmap(bmp, &icon), Ok);
    GpBitmap* again = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &again), Ok);
    GdipBitmapGetPixel(again, 1, 2, &px);
    EXPECT_EQ(px, 0xFFFF0000u);
    GdipBitmapGetPixel(again, 0, 0, &px);
    EXPECT_EQ(px >> 24, 0u);
    DestroyIcon(icon);
    GdipDisposeImage(again);
    GdipDisposeImage(bmp);

    // A null bitmap handle and a null icon handle are refused alike.
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &bmp), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromHICON(nullptr, &bmp), InvalidParameter);
}

TEST_F(GdiplusTest, RegionsRoundTripThroughHandles)
{
    HRGN a = CreateEllipticRgn(0, 0, 30, 20);
    HRGN b = CreateRectRgn(40, 0, 50, 5);
    // The region is an ellipse plus a separate rectangle, so it has two parts.
    CombineRgn(a, a, b, RGN_OR);
    GpRegion* region = nullptr;
    ASSERT_EQ(GdipCreateRegionHrgn(a, &region), Ok);
    BOOL visible = FALSE;
    // (45, 2) lies only in the rectangle part, so the union must have survived the conversion.
    GdipIsVisibleRegionPoint(region, 45, 2, nullptr, &visible);
    EXPECT_TRUE(visible);
    HRGN back = nullptr;
    // With a null graphics, the handle is made without any world transform, and it must equal the
    // source region.
    ASSERT_EQ(GdipGetRegionHRgn(region, nullptr, &back), Ok);
    EXPECT_TRUE(EqualRgn(a, back));
    GdipSetInfinite(region);
    // Preset to a non-null value so the test shows the call writes null for an infinite region,
    // and returns Ok.
    HRGN none = reinterpret_cast<HRGN>(1);
    EXPECT_EQ(GdipGetRegionHRgn(region, nullptr, &none), Ok);
    EXPECT_EQ(none, nullptr);
    GdipDeleteRegion(region);
    for (HRGN r : { a, b, back })
        DeleteObject(r);
    // By now a has been deleted, and a deleted region handle is refused.
    EXPECT_EQ(GdipCreateRegionHrgn(a, &region), InvalidParameter);
}

TEST_F(GdiplusTest, FontsFromLogfontsAndContexts)
{
    LOGFONTW lf;
    // A negative height gives the character height in pixels, so -16 becomes a 16-unit font size.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"Arial";
    // Six characters copy "Arial" with its terminator.
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, 6);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFontFromLogfontW(nullptr, &lf, &font), Ok);
    REAL size = 0;
    GdipGetFontSize(font, &size);
    EXPECT_FLOAT_EQ(size, 16);
    int style = 0;
    GdipGetFontStyle(font, &style);
    EXPECT_EQ(style, FontStyleBold);
    GpFontFamily* family = nullptr;
    GdipGetFamily(font, &family);
    char16_t name[32] {};
    GdipGetFamilyName(family, name, 0);
    const String n(name);
    // The family may be a substitute when Arial itself is not installed.
    EXPECT_TRUE(n == u"Arial" || n == u"Liberation Sans") << StringToUtf8(n);
    GdipDeleteFontFamily(family);
    GdipDeleteFont(font);

    TMemDC m(4, 4);
    HFONT hf = CreateFont(-20, 0, 0, 0, FW_NORMAL, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    SelectObject(m.DC, hf);
    // The font is read from the one selected into the context: height -20 gives size 20, and the
    // italic flag of 1 gives FontStyleItalic.
    ASSERT_EQ(GdipCreateFontFromDC(m.DC, &font), Ok);
    GdipGetFontSize(font, &size);
    EXPECT_FLOAT_EQ(size, 20);
    GdipGetFontStyle(font, &style);
    EXPECT_EQ(style, FontStyleItalic);
    GdipDeleteFont(font);
    // The stock font goes back in before hf is deleted, so the context no longer holds hf.
    SelectObject(m.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(hf);
}

// Text scaled larger than any font can be made is measured and drawn in a
// font the font library makes: it never says it refused one.
TEST_F(GdiplusTest, TextScaledBeyondTheLargestFont)
{
    // Counts every Pango warning or critical raised while the text is measured and drawn.
    int refusals = 0;
    const guint handler = g_log_set_handler("Pango", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &refusals);
    TMemDC m(16, 16);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), Ok);
    GpFont* font = nullptr;
    // 9 points scaled by 80 and by 6400 gives text far larger than the 16 x 16 context.
    ASSERT_EQ(GdipCreateFont(family, 9, FontStyleRegular, UnitPoint, &font), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    for (REAL scale : { 80.0f, 6400.0f }) {
        SCOPED_TRACE(scale);
        GpGraphics* g = nullptr;
        ASSERT_EQ(GdipCreateFromHDC(m.DC, &g), Ok);
        GdipScaleWorldTransform(g, scale, scale, MatrixOrderPrepend);
        // The layout box is one world unit, which the scale makes large on the device.
        const GpRectF layout { 0, 0, 1, 1 };
        GpRectF box {};
        EXPECT_EQ(GdipMeasureString(g, u"Hi", 2, font, &layout, nullptr, &box, nullptr, nullptr), Ok);
        EXPECT_EQ(GdipDrawString(g, u"Hi", 2, font, &layout, nullptr, brush), Ok);
        GdipDeleteGraphics(g);
    }
    // The handler is removed before the check, so later tests are not counted.
    g_log_remove_handler("Pango", handler);
    EXPECT_EQ(refusals, 0);
    GdipDeleteBrush(brush);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

TEST_F(GdiplusTest, ImagesLoadFromMemoryStreams)
{
    TImageFrame f;
    f.Width = 3;
    f.Height = 2;
    // Six pixels, row by row. (2, 1) is index 1 * 3 + 2 = 5, the 0xFF123456 pixel checked after
    // loading.
    f.Pixels = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu, 0xFF000000u, 0xFF123456u };
    const TBytes png = EncodePng(f);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), 0);
    ULONG written = 0;
    ASSERT_EQ(stream->Write(png.data(), ULONG(png.size()), &written), 0);
    EXPECT_EQ(written, png.size());
    // Preset to a non-zero value so the test shows Seek writes the new position.
    std::uint64_t pos = 99;
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, &pos), 0);
    EXPECT_EQ(pos, 0u);
    GpImage* image = nullptr;
    // The stream must be back at its start, since loading reads from the current position.
    ASSERT_EQ(GdipLoadImageFromStream(stream, &image), Ok);
    UINT w = 0;
    GdipGetImageWidth(image, &w);
    EXPECT_EQ(w, 3u);
    ARGB px = 0;
    GdipBitmapGetPixel(static_cast<GpBitmap*>(image), 2, 1, &px);
    EXPECT_EQ(px, 0xFF123456u);
    GdipDisposeImage(image);

    // Not an image: a clear status, no image.
    IStream* junk = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &junk);
    junk->Write("not an image", 12, nullptr);
    junk->Seek(0, STREAM_SEEK_SET, nullptr);
    // Preset to a non-null value so the test shows a failed load clears the output.
    image = reinterpret_cast<GpImage*>(1);
    EXPECT_NE(GdipLoadImageFromStream(junk, &image), Ok);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
    junk->Release();
    stream->Release();
}

// A GIF of a w x h screen with four frames of one pixel: 80 bytes for 16384 x 16384.
TBytes FourFrameGif(unsigned w, unsigned h)
{
    // The header is 19 bytes and each frame 15, plus 1 trailing byte: 19 + 4 * 15 + 1 = 80. Width
    // and height are stored low byte first.
    TBytes b = { 'G', 'I', 'F', '8', '9', 'a', BYTE(w), BYTE(w >> 8), BYTE(h), BYTE(h >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255 };
    for (int i = 0; i < 4; ++i)
        b.insert(b.end(), { 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0 });
    b.push_back(0x3B);
    return b;
}

// The library would allocate whatever a picture declares; pictures declaring
// more than the codecs' caps are refused before it sees them, from memory
// and from files alike.
TEST_F(GdiplusTest, PicturesDeclaringTooMuchAreRefused)
{
    // Both pictures are the same 80 bytes long, so only the declared screen size decides the
    // outcome.
    const TBytes huge = FourFrameGif(16384, 16384), small = FourFrameGif(3, 2);
    ASSERT_EQ(huge.size(), 80u);
    const std::string dir = ::testing::TempDir();
    for (const TBytes* bytes : { &huge, &small }) {
        const bool refused = bytes == &huge;
        SCOPED_TRACE(refused ? "16384 x 16384" : "3 x 2");
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), 0);
        stream->Write(bytes->data(), ULONG(bytes->size()), nullptr);
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        GpImage* image = nullptr;
        // The oversized picture is refused with OutOfMemory and no image; the small one loads.
        EXPECT_EQ(GdipLoadImageFromStream(stream, &image), refused ? OutOfMemory : Ok);
        EXPECT_EQ(image == nullptr, refused);
        if (image)
            GdipDisposeImage(image);
        stream->Release();

        const std::string path = dir + "/quarrytide-gdiplus-cap.gif";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        }
        const String path16 = Utf8ToString(path);
        image = nullptr;
        EXPECT_EQ(GdipLoadImageFromFile(path16.c_str(), &image), refused ? OutOfMemory : Ok);
        EXPECT_EQ(image == nullptr, refused);
        if (image)
            GdipDisposeImage(image);
        GpBitmap* bitmap = nullptr;
        // Bitmaps made from the file face the same cap as images loaded from it.
        EXPECT_EQ(GdipCreateBitmapFromFile(path16.c_str(), &bitmap), refused ? OutOfMemory : Ok);
        if (bitmap)
            GdipDisposeImage(bitmap);
        std::remove(path.c_str());
    }
}

TEST(MemoryStream, ReadsSeeksAndCopiesFromGlobalMemory)
{
    // Five bytes with no terminator; the TRUE below hands the memory to the stream.
    HGLOBAL mem = GlobalAlloc(0, 5);
    ASSERT_NE(mem, nullptr);
    std::memcpy(GlobalLock(mem), "hello", 5);
    GlobalUnlock(mem);
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(mem, TRUE, &s), 0);
    char buf[8] {};
    ULONG n = 0;
    // Asking for 8 of 5 bytes returns 1 (S_FALSE) with 5 read. buf was zeroed, so the string check
    // still ends after "hello".
    EXPECT_EQ(s->Read(buf, 8, &n), 1); // short read
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "hello");
    std::uint64_t pos = 0;
    // 5 - 2 = 3. Seeking 10 back from 3 would go before the start, so it fails with a negative
    // result, as does the unknown origin 7.
    EXPECT_EQ(s->Seek(-2, STREAM_SEEK_END, &pos), 0);
    EXPECT_EQ(pos, 3u);
    EXPECT_LT(s->Seek(-10, STREAM_SEEK_CUR, &pos), 0);
    EXPECT_LT(s->Seek(0, 7, &pos), 0);
    s->Seek(0, STREAM_SEEK_SET, nullptr);
    IStream* copy = nullptr;
    ASSERT_EQ(s->Clone(&copy), 0);
    TBytes all;
    // The clone reads all 5 bytes from the start, where the seek above left the source.
    ASSERT_TRUE(ReadWholeStream(copy, all));
    EXPECT_EQ(all.size(), 5u);
    STATSTG st;
    s->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.cbSize, 5u);
    void* obj = nullptr;
    // Asking for IStream gives back the same object with a new reference, which the next line
    // releases.
    EXPECT_EQ(s->QueryInterface(IStream::IID, &obj), 0);
    EXPECT_EQ(obj, static_cast<void*>(s));
    s->Release();
    EXPECT_EQ(s->QueryInterface(TGUID::Parse("{00000001-0000-0000-0000-000000000000}"), &obj), E_NOINTERFACE);
    copy->Release();
    // After the clone is released, this is the last reference, so the count reaches 0.
    EXPECT_EQ(s->Release(), 0);
}

} // namespace

#include "tests/platform/win/WinFixture.h"

namespace {

class GdiplusWindowTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The device context factory is installed after the window fixture's set-up and again
        // after its tear-down.
        InstallDeviceContextFactory();
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
    }
    void TearDown() override
    {
        WinTest::TearDown();
        InstallDeviceContextFactory();
    }
};

TEST_F(GdiplusWindowTest, GraphicsFromAWindowDrawsIntoIt)
{
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 30, 20));
    // Messages are pumped before drawing so the window exists to paint into.
    Pump();
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHWND(w, &g), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    GdipFillRectangleI(g, brush, 2, 3, 4, 4);
    GdipDeleteBrush(brush);
    ASSERT_EQ(GdipDeleteGraphics(g), Ok);
    // The 4 x 4 green square at (2, 3) covers (3, 4) but not (10, 10).
    EXPECT_EQ(PixelAt(w, { 3, 4 }), 0xFF00FF00u);
    EXPECT_NE(PixelAt(w, { 10, 10 }), 0xFF00FF00u);
    // A pointer that is no window handle is refused.
    EXPECT_EQ(GdipCreateFromHWND(reinterpret_cast<HWND>(&g), &g), InvalidParameter);
}

} // namespace

#include <cstdlib>

#include "platform/gdi/Printer.h"
#include "tests/support/Fixtures.h"

namespace {

// GDI+ on paper lands on the page (as an image), inside the clip.
TEST(GdiplusPrinting, DrawingReachesThePdf)
{
    if (!EnsureGdiplusStarted())
        GTEST_SKIP() << "libgdiplus is not installed";
    // The PDF is turned into PNG by this tool, so the test cannot run without it.
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    testsupport::TempDir dir;
    TPrinterSettings s;
    s.OutputFile = Utf8ToString((dir / "gp.pdf").string());
    HDC dc = CreatePrinterDC(s);
    GpGraphics* g = nullptr;
    // A printer context has no drawing surface until a page is started, so the graphics is refused
    // with WrongState.
    EXPECT_EQ(GdipCreateFromHDC(dc, &g), WrongState); // no page yet
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_EQ(StartPage(dc), 1);
    // The clip stops at x 1200, halfway through the rectangle filled from 600 to 1800.
    IntersectClipRect(dc, 0, 0, 1200, 7016);
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF0000FF, &brush);
    GdipFillRectangleI(g, brush, 600, 600, 1200, 600); // half of it beyond the clip
    GdipDeleteBrush(brush);
    HDC none = nullptr;
    // A printer graphics does not hand out its context.
    EXPECT_EQ(GdipGetDC(g, &none), NotImplemented);
    ASSERT_EQ(GdipDeleteGraphics(g), Ok);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    // At 60 dpi, pdftoppm writes the first page as p-1.png in the temporary directory.
    const std::string cmd = "pdftoppm -r 60 -png '" + (dir / "gp.pdf").string() + "' '" + (dir / "p").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const TImageFrame page = LoadImageFile(Utf8ToString((dir / "p-1.png").string())).Frames[0];
    // Images on paper are resampled: near enough to blue.
    const std::uint32_t blue = page.At(90, 90);
    EXPECT_GE(blue & 0xFF, 0xF0u);
    EXPECT_LE((blue >> 8) & 0xFF, 0x10u);
    EXPECT_LE((blue >> 16) & 0xFF, 0x10u);
    // (150, 90) falls in the clipped half, and (30, 30) lies outside the rectangle; both stay
    // white.
    EXPECT_EQ(page.At(150, 90) & 0xFFFFFF, 0xFFFFFFu); // clipped away
    EXPECT_EQ(page.At(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
