/*
 * Checks a Win32-style GDI layer by drawing into small memory contexts and comparing the resulting
 * pixels with expected colours or point sets. Most tests build a TMemDC, select pens, brushes,
 * clips or mappings on its DC, and then draw. They read single pixels with At or compare Ink()
 * against sets built by RectOutline and RectArea. The groups cover shapes, raster operations,
 * clipping, regions, coordinate mapping, bitmaps and DIBs, object lifetime, window targets and
 * icons. Many cases feed coordinates far off the surface or past the int range to check that only
 * the visible part is drawn. Tests that create pens or brushes mostly select a stock object back
 * before deleting their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "platform/gdi/Frames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Surface.h"
#include "platform/win/System.h"
#include "platform/win/WinUser.h"
#include "tests/platform/gdi/PixelProbe.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Red = RGB(255, 0, 0);

using Points = std::set<std::pair<int, int>>;

// Builds the one-pixel border of the half-open box [l,r)×[t,b), so the right and bottom edges sit
// at r-1 and b-1; the set drops the doubled corners, so a 10×10 box gives 36 points.
Points RectOutline(int l, int t, int r, int b)
{
    Points s;
    for (int x = l; x < r; ++x) {
        s.insert({ x, t });
        s.insert({ x, b - 1 });
    }
    for (int y = t; y < b; ++y) {
        s.insert({ l, y });
        s.insert({ r - 1, y });
    }
    return s;
}

// Every pixel of the half-open box [l,r)×[t,b); for example RectArea(0,0,9,9) holds 81 points and
// an empty range yields an empty set.
Points RectArea(int l, int t, int r, int b)
{
    Points s;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            s.insert({ x, y });
    return s;
}

TEST(GdiShapes, RectangleSetsExactlyItsOutline)
{
    TMemDC m(16, 16);
    // With the null brush only the pen paints, so the ink must be the outline and nothing inside
    // it.
    SelectObject(m.DC, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(m.DC, 2, 3, 12, 13));
    // Right and bottom are exclusive, so the outline runs from columns 2 to 11 and rows 3 to 12.
    EXPECT_EQ(m.Ink(), RectOutline(2, 3, 12, 13));
}

TEST(GdiShapes, RectangleWithBrushFillsInsideTheOutlineAndWithoutPenIsOneSmaller)
{
    TMemDC m(16, 16);
    HBRUSH red = CreateSolidBrush(Red);
    SelectObject(m.DC, red);
    // The default black pen draws the border at 0 and 9, the red brush fills 1..8, and (10,10)
    // lies outside the exclusive right and bottom edges.
    Rectangle(m.DC, 0, 0, 10, 10);
    EXPECT_EQ(m.At(0, 0), Black);
    EXPECT_EQ(m.At(9, 9), Black);
    EXPECT_EQ(m.At(1, 1), Red);
    EXPECT_EQ(m.At(8, 8), Red);
    EXPECT_EQ(m.At(10, 10), White);

    TMemDC n(16, 16);
    SelectObject(n.DC, red);
    // Without a pen the filled area covers 0..8 instead of 0..9, one pixel smaller than the pen's
    // outline on the right and bottom.
    SelectObject(n.DC, GetStockObject(NULL_PEN));
    Rectangle(n.DC, 0, 0, 10, 10);
    EXPECT_EQ(n.Ink(), RectArea(0, 0, 9, 9));
    // Both contexts drop the red brush before it is deleted, so neither still holds it afterwards.
    SelectObject(m.DC, GetStockObject(WHITE_BRUSH));
    SelectObject(n.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, LineToExcludesItsEndPoint)
{
    struct Case {
        const char* name;
        POINT from, to;
        int count;
    };
    // Each count is the larger of |dx| and |dy|; for example "steep" from (2,1) to (4,10) spans 9
    // rows and so 9 pixels, and a zero-length line sets none.
    const Case cases[] = {
        { "horizontal", { 1, 1 }, { 9, 1 }, 8 },
        { "vertical", { 3, 0 }, { 3, 7 }, 7 },
        { "diagonal", { 0, 0 }, { 6, 6 }, 6 },
        { "leftwards", { 9, 4 }, { 2, 4 }, 7 },
        { "steep", { 2, 1 }, { 4, 10 }, 9 },
        { "single point", { 5, 5 }, { 5, 5 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemDC m(12, 12);
        MoveToEx(m.DC, c.from.X, c.from.Y, nullptr);
        LineTo(m.DC, c.to.X, c.to.Y);
        const auto ink = m.Ink();
        EXPECT_EQ(int(ink.size()), c.count);
        // The end pixel must stay clear while the start pixel is set; this is what lets polylines
        // join without painting a corner twice.
        EXPECT_EQ(ink.count({ c.to.X, c.to.Y }), 0u);
        if (c.count > 0) {
            EXPECT_EQ(ink.count({ c.from.X, c.from.Y }), 1u);
        }
        POINT cp;
        // The current position moves to the end point even when nothing is drawn.
        GetCurrentPositionEx(m.DC, &cp);
        EXPECT_EQ(cp, c.to);
    }
}

TEST(GdiShapes, DashedPenLeavesGapsAndOpaqueModeFillsThemWithBackground)
{
    TMemDC m(40, 4);
    HPEN dash = CreatePen(PS_DASH, 1, Black);
    SelectObject(m.DC, dash);
    // In transparent mode the gaps between dashes keep the white background, so the row must be
    // neither empty nor fully black.
    SetBkMode(m.DC, TRANSPARENT);
    MoveToEx(m.DC, 0, 1, nullptr);
    LineTo(m.DC, 40, 1);
    int black = 0;
    for (int x = 0; x < 40; ++x)
        black += m.At(x, 1) == Black;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 40);
    EXPECT_EQ(m.At(0, 1), Black);

    // The second line starts at x=0 as the first did, so its dashes fall on the same columns and
    // every gap must now show the red background colour.
    SetBkMode(m.DC, OPAQUE);
    SetBkColor(m.DC, Red);
    MoveToEx(m.DC, 0, 2, nullptr);
    LineTo(m.DC, 40, 2);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(m.At(x, 2), m.At(x, 1) == Black ? Black : Red) << x;
    SelectObject(m.DC, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
}

TEST(GdiShapes, WidePenAndInsideFrame)
{
    TMemDC m(20, 20);
    SelectObject(m.DC, GetStockObject(NULL_BRUSH));
    // PS_INSIDEFRAME keeps the 3-pixel pen inside the box: rows and columns 2..4 and 9..11 are
    // inked, leaving the 4×4 hole 5..8 white, 84 pixels in all.
    HPEN wide = CreatePen(PS_INSIDEFRAME, 3, Black);
    SelectObject(m.DC, wide);
    Rectangle(m.DC, 2, 2, 12, 12);
    Points frame = RectArea(2, 2, 12, 12);
    for (const auto& p : RectArea(5, 5, 9, 9))
        frame.erase(p);
    EXPECT_EQ(m.Ink(), frame);
    EXPECT_EQ(m.At(2, 2), Black);
    EXPECT_EQ(m.At(4, 4), Black);
    EXPECT_EQ(m.At(5, 5), White);
    EXPECT_EQ(m.At(12, 12), White);
    SelectObject(m.DC, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

// A wide outline fills only its pieces that reach the surface: those of
// lines far outside cost nothing, a cap or a side reaching in still shows,
// and an outline wider than the surface covers all of it.
TEST(GdiShapes, WidePenPiecesOutsideTheSurface)
{
    const struct {
        const char* Name;
        int Width;
        std::vector<POINT> Line;
        std::vector<std::pair<int, int>> Inked, Clear;
    } cases[] = {
        { "far away", 10, { { -500, -500 }, { -400, 900 }, { 900, 900 } }, {}, { { 0, 0 }, { 10, 10 }, { 19, 19 } } },
        { "side reaching in", 10, { { -4, -30 }, { -4, 50 } }, { { 0, 0 }, { 0, 19 } }, { { 2, 10 }, { 10, 10 } } },
        { "round end reaching in", 10, { { -30, -30 }, { -2, -2 } }, { { 0, 0 }, { 1, 1 } }, { { 3, 3 }, { 10, 10 } } },
        { "wider than the surface", 1000, { { 5, 5 }, { 6, 7 }, { 9, 5 } }, { { 0, 0 }, { 19, 0 }, { 0, 19 }, { 19, 19 } }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC m(20, 20);
        HPEN pen = CreatePen(PS_SOLID, c.Width, Black);
        SelectObject(m.DC, pen);
        Polyline(m.DC, c.Line.data(), int(c.Line.size()));
        for (const auto& [x, y] : c.Inked)
            EXPECT_EQ(m.At(x, y), Black) << x << "," << y;
        for (const auto& [x, y] : c.Clear)
            EXPECT_EQ(m.At(x, y), White) << x << "," << y;
        if (c.Width == 1000) {
            // Only the 1000-wide case expects full coverage, all 20×20 = 400 pixels.
            EXPECT_EQ(m.Ink().size(), 400u);
        }
        // The test pen is deselected before deletion for each case.
        SelectObject(m.DC, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

// A thin line whose ends lie far outside the surface sets the same pixels
// on it as the part of the same line between near points: it is neither
// dropped nor bent.
TEST(GdiShapes, FarOffThinLinesDrawTheirVisiblePartLikeNearOnes)
{
    const struct {
        const char* Name;
        POINT From, To; // near points; the far line runs `Reach` times their distance past both
        int Reach;
    } cases[] = {
        { "horizontal", { -5, 7 }, { 30, 7 }, 100000 },
        { "vertical upwards", { 12, 30 }, { 12, -5 }, 100000 },
        { "shallow", { -3, 2 }, { 25, 9 }, 60000 },
        { "steep leftwards", { 22, -4 }, { 15, 26 }, 60000 },
        { "diagonal", { -2, -2 }, { 23, 23 }, 50000 },
        { "grazing a corner", { 16, -3 }, { 22, 3 }, 200000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC near(20, 20), far(20, 20);
        // All the near end points already lie off the 20×20 surface, so the excluded end pixel
        // never lands on it and the two inks can be compared directly.
        MoveToEx(near.DC, c.From.X, c.From.Y, nullptr);
        LineTo(near.DC, c.To.X, c.To.Y);
        // The far line extends the near segment by Reach times its own vector at both ends; for
        // "horizontal" this gives x from -3,500,005 to 3,500,030 on the same row.
        const int dx = c.To.X - c.From.X, dy = c.To.Y - c.From.Y;
        MoveToEx(far.DC, c.From.X - c.Reach * dx, c.From.Y - c.Reach * dy, nullptr);
        LineTo(far.DC, c.To.X + c.Reach * dx, c.To.Y + c.Reach * dy);
        EXPECT_FALSE(near.Ink().empty());
        EXPECT_EQ(far.Ink(), near.Ink());
    }
}

// A one-pixel outline is walked where it can show only: a line crossing the
// surface yields at most one pixel per row or column of it, whatever its
// length, and one that passes by yields none.
TEST(GdiShapes, FarOffThinOutlinesCostWhatTheirVisiblePartHolds)
{
    // Each zigzag segment climbs one row while swinging 2×step across x, so with step 450000 every
    // segment crosses the surface almost horizontally.
    auto zigzag = [](int n, float step) {
        gdi::TFigure f;
        for (int i = 0; i <= n; ++i)
            f.Points.push_back({ i % 2 ? 10 + step : 10 - step, 5.0f + float(i) });
        return f;
    };
    auto ellipse = [](double l, double t, double r, double b) {
        gdi::TFigure f;
        f.Closed = true;
        f.Points = gdi::EllipsePoints(l, t, r, b);
        return f;
    };
    const struct {
        const char* Name;
        gdi::TFigure Figure;
        bool Visible;
    } cases[] = {
        { "zigzag of long lines across", zigzag(6, 450000), true },
        { "ellipse reaching far down", ellipse(0, 5, 30, 4000000), true },
        { "ellipse passing by", ellipse(30, 30, 900000, 4000000), false },
    };
    TMemDC m(20, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The point count serves as the segment budget; for the open zigzag that is one more than
        // its six segments.
        const std::size_t segments = c.Figure.Points.size();
        const auto spans = gdi::ThinOutlineSpans(*gdi::DCOf(m.DC), { c.Figure });
        EXPECT_EQ(spans.On.empty(), !c.Visible);
        // The bound allows one span per row plus one per column of the 20×20 surface for each
        // segment, however long the segment is.
        EXPECT_LE(spans.On.size() + spans.Off.size(), segments * (20 + 20));
    }
}

// A fill whose edges lie beyond the int range covers what they enclose on
// the surface and nothing else; its spans never leave the range the filler
// works in, even unlimited.
TEST(GdiShapes, FarOffFillsCoverOnlyWhatTheyEnclose)
{
    // Float coordinates let the box edges lie beyond the int range, for example 3e9.
    auto box = [](float l, float t, float r, float b) {
        gdi::TFigure f;
        f.Closed = true;
        f.Points = { { l, t }, { r, t }, { r, b }, { l, b } };
        return f;
    };
    const struct {
        const char* Name;
        gdi::TFigure Figure;
        Points Covered;
    } cases[] = {
        { "far to the right", box(3e9f, 2, 3.1e9f, 6), {} },
        { "far to the left", box(-3.1e9f, 2, -3e9f, 6), {} },
        { "from far left to far right", box(-3e9f, 2, 3e9f, 4), RectArea(0, 2, 20, 4) },
        { "from far left into the surface", box(-3e9f, 2, 7, 3), RectArea(0, 2, 7, 3) },
    };
    const TRect surface { 0, 0, 20, 20 };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Points covered;
        // Spans are half-open in x, from X0 up to but not including X1, one row Y each.
        for (const auto& s : gdi::FillSpans({ c.Figure }, false, &surface))
            for (int x = s.X0; x < s.X1; ++x)
                covered.insert({ x, s.Y });
        EXPECT_EQ(covered, c.Covered);
        // Without a limiting rectangle the spans must still stay inside ±1,000,000, whatever the
        // float edges are.
        for (const auto& s : gdi::FillSpans({ c.Figure }, false)) {
            EXPECT_GE(s.X0, -1000000);
            EXPECT_LE(s.X1, 1000000);
        }
    }
}

TEST(GdiShapes, EllipseIsSymmetricAndInsideItsBox)
{
    TMemDC m(24, 24);
    HBRUSH red = CreateSolidBrush(Red);
    SelectObject(m.DC, red);
    Ellipse(m.DC, 2, 2, 21, 21);
    // InkBox must equal the ellipse's bounding box exactly, exclusive on the right and bottom like
    // the arguments.
    const RECT box = m.InkBox();
    EXPECT_EQ(box, (RECT { 2, 2, 21, 21 }));
    // Mirroring x to 22-x maps 2 to 20 and 11 to itself, so the ellipse must be symmetric about
    // column 11.
    for (int y = 2; y < 21; ++y)
        for (int x = 2; x < 21; ++x)
            ASSERT_EQ(m.At(x, y), m.At(22 - x, y)) << x << "," << y;
    EXPECT_EQ(m.At(11, 11), Red);
    EXPECT_EQ(m.At(2, 2), White);
    SelectObject(m.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, PolygonFillModes)
{
    // A pentagram: its centre is inside with winding and outside with alternate.
    const POINT star[] = { { 20, 2 }, { 32, 38 }, { 2, 15 }, { 38, 15 }, { 8, 38 } };
    // Each edge of the pentagram passes the centre, giving it winding number 2: WINDING fills it,
    // while ALTERNATE's even crossing count leaves it white. Point (20,8) lies in the top point,
    // inside under both modes.
    for (int mode : { ALTERNATE, WINDING }) {
        SCOPED_TRACE(mode);
        TMemDC m(40, 40);
        SelectObject(m.DC, GetStockObject(BLACK_BRUSH));
        // The null pen leaves only the brush fill, so the probed pixels depend on the fill mode
        // alone.
        SelectObject(m.DC, GetStockObject(NULL_PEN));
        SetPolyFillMode(m.DC, mode);
        Polygon(m.DC, star, 5);
        EXPECT_EQ(m.At(20, 20), mode == WINDING ? Black : White);
        EXPECT_EQ(m.At(20, 8), Black);
        SelectObject(m.DC, GetStockObject(BLACK_PEN));
    }
}

TEST(GdiShapes, PieAndChordStayInTheirHalf)
{
    // From the right point counter-clockwise to the left point: the upper half.
    for (bool pie : { true, false }) {
        SCOPED_TRACE(pie);
        // The radial points (28,14) and (0,14) lie on the horizontal diameter, so
        // counter-clockwise from the right one to the left one covers the upper half: (14,5) is
        // filled and (14,22) is not.
        TMemDC m(30, 30);
        SelectObject(m.DC, GetStockObject(BLACK_BRUSH));
        if (pie)
            Pie(m.DC, 0, 0, 29, 29, 28, 14, 0, 14);
        else
            Chord(m.DC, 0, 0, 29, 29, 28, 14, 0, 14);
        EXPECT_EQ(m.At(14, 5), Black);
        EXPECT_EQ(m.At(14, 22), White);
        SelectObject(m.DC, GetStockObject(WHITE_BRUSH));
    }
}

TEST(GdiRaster, XorPenDrawnTwiceRestores)
{
    TMemDC m(20, 20);
    const RECT half { 0, 0, 10, 20 };
    // The left half becomes grey, which the expectations read as 0x80 in each channel.
    FillRect(m.DC, &half, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x12, 0x34, 0x56));
    SelectObject(m.DC, pen);
    SetROP2(m.DC, R2_XORPEN);
    const POINT poly[] = { { 1, 1 }, { 18, 3 }, { 15, 18 }, { 2, 15 }, { 1, 1 } };
    Polyline(m.DC, poly, 5);
    // At (1,1) the pen colour is XORed with the grey once: the closing segment excludes its end
    // point, so the polyline's start is not painted a second time and cancelled.
    EXPECT_EQ(m.At(1, 1), RGB(0x80 ^ 0x12, 0x80 ^ 0x34, 0x80 ^ 0x56));
    Polyline(m.DC, poly, 5);
    // A second identical pass XORs every pixel back, so only the grey half remains as ink and the
    // white half is white again.
    EXPECT_EQ(m.Ink(), RectArea(0, 0, 10, 20));
    EXPECT_EQ(m.At(5, 5), RGB(0x80, 0x80, 0x80));
    SelectObject(m.DC, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRaster, FocusRectTwiceRestoresAndOnceInvertsEveryOtherOutlinePixel)
{
    TMemDC m(20, 20);
    const RECT r { 2, 2, 14, 10 };
    // The focus rectangle inverts a dotted pattern, so only outline pixels may change, each from
    // white to black.
    DrawFocusRect(m.DC, &r);
    const auto ink = m.Ink();
    const auto outline = RectOutline(2, 2, 14, 10);
    for (const auto& p : ink) {
        EXPECT_EQ(outline.count(p), 1u);
        EXPECT_EQ(m.At(p.first, p.second), Black);
    }
    // The 12×8 outline has 36 pixels, so about 18 are inverted, with a tolerance of 2 for the dot
    // phase at the corners.
    EXPECT_NEAR(double(ink.size()), outline.size() / 2.0, 2.0);
    DrawFocusRect(m.DC, &r);
    EXPECT_TRUE(m.Ink().empty());
}

TEST(GdiRaster, BlitRasterOperations)
{
    struct Case {
        DWORD rop;
        COLORREF expected; // source 0x0F0F0F (as COLORREF), destination 0x333333, brush red
    };
    const COLORREF src = RGB(0x0F, 0x0F, 0x0F), dst = RGB(0x33, 0x33, 0x33);
    // Worked values per channel: OR 0x0F|0x33 = 0x3F, AND gives 0x03, XOR gives 0x3C, NOT of
    // source 0xF0, NOT of destination 0xCC, and red XOR destination gives (0xCC, 0x33, 0x33).
    const Case cases[] = {
        { SRCCOPY, src },
        { SRCPAINT, RGB(0x3F, 0x3F, 0x3F) },
        { SRCAND, RGB(0x03, 0x03, 0x03) },
        { SRCINVERT, RGB(0x3C, 0x3C, 0x3C) },
        { NOTSRCCOPY, RGB(0xF0, 0xF0, 0xF0) },
        { DSTINVERT, RGB(0xCC, 0xCC, 0xCC) },
        { PATCOPY, Red },
        { PATINVERT, RGB(0xCC, 0x33, 0x33) },
        { BLACKNESS, Black },
        { WHITENESS, White },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rop);
        TMemDC s(4, 4, src), d(4, 4, dst);
        HBRUSH red = CreateSolidBrush(Red);
        SelectObject(d.DC, red);
        // Only the 2×2 block at (1,1) is written; (0,0) and (3,3) keep the destination colour.
        ASSERT_TRUE(BitBlt(d.DC, 1, 1, 2, 2, s.DC, 0, 0, c.rop));
        EXPECT_EQ(d.At(1, 1), c.expected);
        EXPECT_EQ(d.At(2, 2), c.expected);
        EXPECT_EQ(d.At(0, 0), dst);
        EXPECT_EQ(d.At(3, 3), dst);
        SelectObject(d.DC, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
    }
}

TEST(GdiRaster, SrcInvertTwiceRestoresAndOverlappingCopyScrolls)
{
    TMemDC s(8, 8), d(8, 8);
    // The source is white apart from one red pixel, and the destination is black on its left half.
    SetPixel(s.DC, 5, 3, Red);
    const RECT r { 0, 0, 4, 8 };
    FillRect(d.DC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BitBlt(d.DC, 0, 0, 8, 8, s.DC, 0, 0, SRCINVERT);
    // White XOR red gives (0,255,255) at (5,3), and black XOR white gives white at (1,1).
    EXPECT_EQ(d.At(5, 3), RGB(0, 255, 255));
    EXPECT_EQ(d.At(1, 1), White);
    BitBlt(d.DC, 0, 0, 8, 8, s.DC, 0, 0, SRCINVERT);
    // XORing the same source again restores the destination, so only the black left half is inked.
    EXPECT_EQ(d.Ink(), RectArea(0, 0, 4, 8));

    // Copying within one bitmap reads the source before writing.
    TMemDC m(8, 1);
    for (int x = 0; x < 4; ++x)
        SetPixel(m.DC, x, 0, RGB(x * 10, 0, 0));
    // Copying one pixel to the right within the same row: if pixels were written before later ones
    // were read, the first value would be smeared along the row instead of the four values
    // shifting by one.
    BitBlt(m.DC, 1, 0, 7, 1, m.DC, 0, 0, SRCCOPY);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(m.At(x, 0), RGB((x - 1) * 10, 0, 0));
}

TEST(GdiRaster, BlitBeyondTheSourceLeavesTheRestAlone)
{
    TMemDC s(4, 4, Black), d(8, 8);
    // Starting at source (2,2), only a 2×2 block of the 4×4 source exists, so only that much of
    // the destination changes.
    ASSERT_TRUE(BitBlt(d.DC, 0, 0, 8, 8, s.DC, 2, 2, SRCCOPY));
    EXPECT_EQ(d.Ink(), RectArea(0, 0, 2, 2));
    // Huge extents cost only what the surfaces hold.
    ASSERT_TRUE(BitBlt(d.DC, -100000, -100000, 200000, 200000, s.DC, -100000, -100000, SRCCOPY));
    EXPECT_EQ(d.Ink(), RectArea(0, 0, 4, 4));
    const POINT far[] = { { -1000000, 2 }, { 1000000, 2 }, { 1000000, 3 }, { -1000000, 3 } };
    SelectObject(d.DC, GetStockObject(NULL_PEN));
    SelectObject(d.DC, GetStockObject(BLACK_BRUSH));
    // The polygon spans two million pixels across rows 2..3 and must still fill the visible part
    // of row 2.
    EXPECT_TRUE(Polygon(d.DC, far, 4));
    EXPECT_EQ(d.At(7, 2), Black);
    SelectObject(d.DC, GetStockObject(BLACK_PEN));
}

// Blits whose far edge lies past the int range: the rectangle is the one
// the numbers give, not one wrapped round to the other side.
TEST(GdiRaster, BlitsWithExtentsPastTheIntRange)
{
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    TMemDC s(4, 4, Black);
    // The DIB bits are all zero, so any row that reached the destination would appear as ink.
    const std::vector<std::uint32_t> bits(16, 0);
    BITMAPINFO bi {};
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = 4; // bottom-up: source rows count from the bottom
    bi.bmiHeader.biBitCount = 32;
    const struct {
        const char* Name;
        std::function<void(HDC)> Blit;
        Points Inked;
    } cases[] = {
        { "pattern starting past the surface", [](HDC d) { PatBlt(d, Max - 10, 0, 100, 10, BLACKNESS); }, {} },
        { "pattern reaching past the int range", [](HDC d) { PatBlt(d, 2, 3, Max, Max, BLACKNESS); }, RectArea(2, 3, 8, 8) },
        { "source starting past the int range",
            [&](HDC d) { StretchBlt(d, 0, 0, 8, 8, s.DC, Max - 2, 0, 100, 4, SRCCOPY); }, {} },
        { "DIB rows from far below the image",
            [&](HDC d) { StretchDIBits(d, 0, 0, 8, 8, 0, Min + 1, 4, 8, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY); }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC d(8, 8);
        c.Blit(d.DC);
        EXPECT_EQ(d.Ink(), c.Inked);
    }
}

TEST(GdiRaster, MonochromeSourceTakesTheDestinationColours)
{
    // Rows of 1-bit bitmaps are 16-bit aligned; read as bytes on a little-endian machine the first
    // byte is 0x80, whose top bit is the first pixel.
    const std::uint16_t bits[1] = { 0x0080 }; // first pixel set
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HDC src = CreateCompatibleDC(nullptr);
    SelectObject(src, mono);
    TMemDC d(2, 1);
    SetBkColor(d.DC, RGB(0, 0, 255));
    SetTextColor(d.DC, RGB(255, 0, 0));
    // Copying from a monochrome source maps set bits to the destination's background colour and
    // clear bits to its text colour, so pixel 0 turns blue and pixel 1 red.
    BitBlt(d.DC, 0, 0, 2, 1, src, 0, 0, SRCCOPY);
    EXPECT_EQ(d.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(d.At(1, 0), RGB(255, 0, 0));
    DeleteDC(src);
    DeleteObject(mono);
}

TEST(GdiRaster, StretchTransparentAndAlphaBlits)
{
    TMemDC s(2, 2);
    SetPixel(s.DC, 0, 0, Red);
    SetPixel(s.DC, 1, 1, Black);

    TMemDC d(8, 8, RGB(0, 0, 255));
    // A 2× stretch turns each source pixel into a 2×2 block: (3,0) comes from the white source
    // pixel (1,0), and (4,4) lies outside the target area.
    StretchBlt(d.DC, 0, 0, 4, 4, s.DC, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(d.At(0, 0), Red);
    EXPECT_EQ(d.At(1, 1), Red);
    EXPECT_EQ(d.At(2, 2), Black);
    EXPECT_EQ(d.At(3, 0), White);
    EXPECT_EQ(d.At(4, 4), RGB(0, 0, 255));
    // A negative width mirrors.
    StretchBlt(d.DC, 4, 4, 4, 4, s.DC, 1, 0, -2, 2, SRCCOPY);
    EXPECT_EQ(d.At(7, 4), Red);

    TMemDC t(8, 8, RGB(0, 0, 255));
    // White is the transparent colour, so the white source pixel (1,0) leaves the blue destination
    // showing.
    TransparentBlt(t.DC, 0, 0, 2, 2, s.DC, 0, 0, 2, 2, White);
    EXPECT_EQ(t.At(0, 0), Red);
    EXPECT_EQ(t.At(1, 0), RGB(0, 0, 255));

    TMemDC a(4, 4, Black);
    TMemDC w(4, 4, White);
    BLENDFUNCTION half { AC_SRC_OVER, 0, 128, 0 };
    // A constant alpha of 128 mixes white over black to 255·128/255 = 128 per channel.
    AlphaBlend(a.DC, 0, 0, 4, 4, w.DC, 0, 0, 4, 4, half);
    EXPECT_EQ(a.At(2, 2), RGB(128, 128, 128));
}

TEST(GdiRaster, PerPixelAlphaBlendUsesPremultipliedSource)
{
    BITMAPINFO bi {};
    bi.bmiHeader.biWidth = 2;
    // A negative height makes the 2×1 DIB top-down.
    bi.bmiHeader.biHeight = -1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    auto* px = static_cast<std::uint32_t*>(bits);
    px[0] = 0x00000000; // fully transparent
    // Read as a little-endian 32-bit value in BGRA byte order, this pixel is alpha 0x80, red 0x80,
    // green 0, blue 0.
    px[1] = 0x80800000; // half-transparent red, premultiplied
    HDC src = CreateCompatibleDC(nullptr);
    SelectObject(src, dib);
    TMemDC d(2, 1, RGB(0, 0, 255));
    BLENDFUNCTION fn { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    AlphaBlend(d.DC, 0, 0, 2, 1, src, 0, 0, 2, 1, fn);
    EXPECT_EQ(d.At(0, 0), RGB(0, 0, 255));
    // Premultiplied blending adds the source as is and scales the destination by (255-alpha)/255:
    // red is 128+0 = 128 and blue is 0+255·127/255 = 127. Alpha 0 at pixel 0 leaves the blue
    // untouched.
    EXPECT_EQ(d.At(1, 0), RGB(128, 0, 127));
    DeleteDC(src);
    DeleteObject(dib);
}

TEST(GdiRaster, BrushesHatchPatternAndGradient)
{
    TMemDC m(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, Red);
    // In transparent mode the hatch gaps stay white.
    SetBkMode(m.DC, TRANSPARENT);
    const RECT r { 0, 0, 16, 16 };
    FillRect(m.DC, &r, hatch);
    int redRows = 0;
    for (int y = 0; y < 16; ++y)
        redRows += m.At(5, y) == Red;
    // Horizontal hatching repeats every 8 rows here, with lines on rows 3 and 11, so a 16-row
    // column holds two red pixels.
    EXPECT_EQ(redRows, 2);
    EXPECT_EQ(m.At(0, 3), Red);
    EXPECT_EQ(m.At(0, 4), White);
    DeleteObject(hatch);

    // The first row sets its first pixel and the second row its second pixel, so the tiled pattern
    // alternates along rows and repeats every 2 pixels.
    const std::uint16_t bits[2] = { 0x0080, 0x0040 }; // 1-bit rows, 16-bit aligned
    HBITMAP pattern = CreateBitmap(2, 2, 1, 1, bits);
    HBRUSH pb = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    TMemDC p(4, 4);
    // Only the 4×4 surface of p takes the 16×16 fill.
    FillRect(p.DC, &r, pb);
    EXPECT_EQ(p.At(0, 0), p.At(2, 2));
    EXPECT_NE(p.At(0, 0), p.At(1, 0));
    DeleteObject(pb);

    TMemDC g(11, 2);
    // Vertex channels are 16-bit, so 0xFF00 becomes 255 red; the horizontal gradient runs from
    // black at x=0 to red at x=11.
    TRIVERTEX v[2] = { { 0, 0, 0, 0, 0, 0 }, { 11, 2, 0xFF00, 0, 0, 0 } };
    GRADIENT_RECT gr { 0, 1 };
    ASSERT_TRUE(GradientFill(g.DC, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(g.At(0, 0), Black);
    EXPECT_EQ(g.At(10, 1), Red);
    // The expectations match 255·x/10 truncated: x=5 gives 127 and the last column x=10 gives the
    // full 255.
    EXPECT_EQ(g.At(5, 0), RGB(127, 0, 0));
    // Vertices out of range are refused.
    GRADIENT_RECT bad { 0, 5 };
    EXPECT_FALSE(GradientFill(g.DC, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(GdiRaster, FloodFillStopsAtTheBorder)
{
    TMemDC m(20, 20);
    SelectObject(m.DC, GetStockObject(NULL_BRUSH));
    Rectangle(m.DC, 2, 2, 10, 10);
    SelectObject(m.DC, GetStockObject(BLACK_BRUSH));
    // Filling from inside the border stops at the black outline, so ink covers the outline and its
    // interior, exactly the box.
    ASSERT_TRUE(FloodFill(m.DC, 5, 5, Black));
    EXPECT_EQ(m.Ink(), RectArea(2, 2, 10, 10));
}

TEST(GdiRaster, PathsFillAndStroke)
{
    TMemDC m(20, 20);
    BeginPath(m.DC);
    MoveToEx(m.DC, 2, 2, nullptr);
    LineTo(m.DC, 12, 2);
    LineTo(m.DC, 12, 12);
    LineTo(m.DC, 2, 12);
    CloseFigure(m.DC);
    EndPath(m.DC);
    // Between BeginPath and EndPath, drawing calls only record the path, so nothing reaches the
    // pixels.
    EXPECT_TRUE(m.Ink().empty());
    SelectObject(m.DC, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillPath(m.DC));
    // The closed square 2..12 fills pixels 2..11, like Rectangle without a pen.
    EXPECT_EQ(m.Ink(), RectArea(2, 2, 12, 12));
    EXPECT_FALSE(FillPath(m.DC)); // the path is used up
}

// Pictures from outside may give any coordinates: what lies off the surface
// costs nothing and what lies on it is drawn as if the surface were larger.
TEST(GdiRaster, FarOffGradientsPathClipsAndIconsDrawOnlyTheirVisiblePart)
{
    constexpr LONG Far = 2000000000;
    {
        SCOPED_TRACE("a gradient across the int range shows its middle colour");
        TMemDC g(11, 2);
        // The surface sits at the midpoint of a gradient spanning 4e9 pixels, so both probed
        // pixels get half of 255, truncated to 127, and barely differ.
        TRIVERTEX v[2] = { { -Far, 0, 0, 0, 0, 0 }, { Far, 2, 0xFF00, 0, 0, 0 } };
        GRADIENT_RECT gr { 0, 1 };
        ASSERT_TRUE(GradientFill(g.DC, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
        EXPECT_EQ(g.At(0, 0), RGB(127, 0, 0));
        EXPECT_EQ(g.At(10, 1), RGB(127, 0, 0));
    }
    {
        SCOPED_TRACE("a clip path reaching far past the surface is kept as its part on it");
        // A wedge along the diagonal: every row of it differs from the next.
        // Clipping to it covers what filling it covers.
        auto wedge = [](HDC dc, LONG reach) {
            BeginPath(dc);
            MoveToEx(dc, -reach, -reach, nullptr);
            LineTo(dc, reach, reach);
            LineTo(dc, -reach, reach);
            CloseFigure(dc);
            EndPath(dc);
        };
        auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        for (const LONG reach : { LONG(40), Far }) {
            TMemDC filled(20, 20);
            wedge(filled.DC, reach);
            SelectObject(filled.DC, black);
            ASSERT_TRUE(FillPath(filled.DC));
            TMemDC m(20, 20);
            wedge(m.DC, reach);
            ASSERT_TRUE(SelectClipPath(m.DC, RGN_COPY));
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            // A result of 1 means a clip region is set and was copied into clip.
            ASSERT_EQ(GetClipRgn(m.DC, clip), 1);
            // Twenty rows give at most twenty rectangles, even when the path reaches 2e9 units
            // past the surface.
            EXPECT_LE(GetRegionData(clip).Rects().size(), 20u);
            DeleteObject(clip);
            const RECT all { 0, 0, 20, 20 };
            FillRect(m.DC, &all, black);
            SelectClipRgn(m.DC, nullptr);
            // The lower triangle of a 20×20 surface holds about 210 pixels, so more than 180 shows
            // that the clip was not dropped.
            EXPECT_GT(m.Ink().size(), 180u);
            EXPECT_EQ(m.Ink(), filled.Ink());
        }
    }
    {
        SCOPED_TRACE("a circle around the surface, wider than an int, passes it by");
        TMemDC m(20, 20);
        // Start and end radials coincide, so the whole circle is drawn, but its curve runs about
        // 2e9 pixels from the surface and must leave it blank.
        EXPECT_TRUE(Arc(m.DC, -Far, -Far, Far, Far, 0, -Far, 0, -Far));
        EXPECT_TRUE(m.Ink().empty());
    }
    {
        SCOPED_TRACE("an icon at the end of the int range paints nothing");
        HBITMAP color = CreateCompatibleBitmap(nullptr, 4, 4);
        ICONINFO ii;
        ii.hbmColor = color;
        ii.hbmMask = nullptr;
        HICON icon = CreateIconIndirect(&ii);
        ASSERT_NE(icon, nullptr);
        TMemDC m(8, 8);
        HBRUSH red = CreateSolidBrush(Red);
        // The x position plus the 4-pixel width would pass the int range, and the icon must not
        // wrap onto the surface.
        DrawIconEx(m.DC, std::numeric_limits<int>::max() - 1, 2, icon, 4, 4, 0, red, DI_NORMAL);
        EXPECT_TRUE(m.Ink().empty());
        DeleteObject(red);
        DestroyIcon(icon);
        DeleteObject(color);
    }
}

TEST(GdiClip, CombinedRegionsLimitPainting)
{
    TMemDC m(20, 20);
    HRGN a = CreateRectRgn(0, 0, 6, 6);
    HRGN b = CreateRectRgn(10, 10, 14, 14);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    // The two rectangles do not touch, so their union is complex.
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    SelectClipRgn(m.DC, both);
    // Excluding 2..4 cuts a hole into the first rectangle of the clip.
    ExcludeClipRect(m.DC, 2, 2, 4, 4);
    const RECT all { 0, 0, 20, 20 };
    FillRect(m.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box;
    EXPECT_EQ(GetClipBox(m.DC, &box), COMPLEXREGION);
    // The clip box is the bounding box of both rectangles, even though most of it is not in the
    // clip.
    EXPECT_EQ(box, (RECT { 0, 0, 14, 14 }));
    // Removing the clip before reading the ink checks what the fill did under the old clip.
    SelectClipRgn(m.DC, nullptr);
    Points expected = RectArea(0, 0, 6, 6);
    for (const auto& p : RectArea(2, 2, 4, 4))
        expected.erase(p);
    for (const auto& p : RectArea(10, 10, 14, 14))
        expected.insert(p);
    EXPECT_EQ(m.Ink(), expected);
    for (HRGN r : { a, b, both })
        DeleteObject(r);
}

TEST(GdiClip, IntersectClipRectAccumulatesUntilRestoreDC)
{
    TMemDC m(20, 20);
    const int saved = SaveDC(m.DC);
    SetTextColor(m.DC, Red);
    // Successive intersections narrow the clip: [0,10) and [5,15) leave [5,10) in both axes.
    IntersectClipRect(m.DC, 0, 0, 10, 10);
    IntersectClipRect(m.DC, 5, 5, 15, 15);
    const RECT all { 0, 0, 20, 20 };
    FillRect(m.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box;
    EXPECT_EQ(GetClipBox(m.DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT { 5, 5, 10, 10 }));
    // RestoreDC restores the text colour and removes the clip, but the painting done meanwhile
    // stays.
    ASSERT_TRUE(RestoreDC(m.DC, saved));
    EXPECT_EQ(m.Ink(), RectArea(5, 5, 10, 10));
    EXPECT_EQ(GetTextColor(m.DC), Black);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // A result of 0 means no clip region remains after the restore.
    EXPECT_EQ(GetClipRgn(m.DC, probe), 0);
    DeleteObject(probe);
    // The saved state was consumed by the first restore, so restoring it again fails.
    EXPECT_FALSE(RestoreDC(m.DC, saved)); // already popped
}

TEST(GdiRegions, ShapesAndQueries)
{
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    RECT box;
    // An elliptic region is complex; its box matches the arguments while the corners lie outside
    // the curve.
    EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT { 0, 0, 20, 10 }));
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    // (19,9) is both in the exclusive corner and outside the ellipse.
    EXPECT_FALSE(PtInRegion(e, 19, 9));
    const RECT corner { 0, 0, 2, 2 };
    EXPECT_FALSE(RectInRegion(e, &corner));

    const POINT tri[] = { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    // (9,9) lies beyond the hypotenuse x+y=10.
    EXPECT_FALSE(PtInRegion(t, 9, 9));

    HRGN r1 = CreateRectRgn(0, 0, 10, 10), r2 = CreateRectRgn(5, 0, 15, 10), out = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        RECT box;
        int type;
    };
    // XOR keeps two separate strips, 0..5 and 10..15, and so is complex; COPY yields r1 and
    // ignores r2.
    const Case cases[] = {
        { RGN_AND, { 5, 0, 10, 10 }, SIMPLEREGION },
        { RGN_OR, { 0, 0, 15, 10 }, SIMPLEREGION },
        { RGN_XOR, { 0, 0, 15, 10 }, COMPLEXREGION },
        { RGN_DIFF, { 0, 0, 5, 10 }, SIMPLEREGION },
        { RGN_COPY, { 0, 0, 10, 10 }, SIMPLEREGION },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CombineRgn(out, r1, r2, c.mode), c.type);
        GetRgnBox(out, &box);
        EXPECT_EQ(box, c.box);
    }
    // A missing second source region for RGN_AND makes the combination fail with ERROR.
    EXPECT_EQ(CombineRgn(out, r1, nullptr, RGN_AND), ERROR);
    // Shifting [0,10) right by 5 gives [5,15), the same as r2.
    OffsetRgn(r1, 5, 0);
    EXPECT_TRUE(EqualRgn(r1, r2));
    for (HRGN r : { e, t, r1, r2, out })
        EXPECT_TRUE(DeleteObject(r));
    // A handle deleted once is gone: deleting it again fails, and queries on it report false.
    EXPECT_FALSE(DeleteObject(e));
    EXPECT_FALSE(PtInRegion(e, 10, 5));
}

TEST(GdiMapping, ModesConvertBothWays)
{
    struct Case {
        const char* name;
        int mode;
        SIZE windowExt, viewportExt;
        POINT logical, device;
    };
    // At 96 dpi one inch is 96 pixels: 254 lometric units (0.1 mm) or 2540 himetric units (0.01
    // mm) make an inch, and the logical y axis points up, so -254 maps to +96 and -1270 to +48.
    const Case cases[] = {
        { "text", MM_TEXT, {}, {}, { 7, 9 }, { 7, 9 } },
        { "lometric", MM_LOMETRIC, {}, {}, { 254, -254 }, { 96, 96 } },
        { "himetric", MM_HIMETRIC, {}, {}, { 2540, -1270 }, { 96, 48 } },
        { "anisotropic", MM_ANISOTROPIC, { 100, 100 }, { 200, 50 }, { 10, 10 }, { 20, 5 } },
        { "isotropic keeps the aspect", MM_ISOTROPIC, { 100, 100 }, { 200, 50 }, { 10, 10 }, { 5, 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemDC m(4, 4);
        SetMapMode(m.DC, c.mode);
        if (c.windowExt.cx) {
            // The window extent is set before the viewport extent, the order GDI requires for
            // MM_ISOTROPIC to fit the viewport to the window's aspect.
            SetWindowExtEx(m.DC, c.windowExt.cx, c.windowExt.cy, nullptr);
            SetViewportExtEx(m.DC, c.viewportExt.cx, c.viewportExt.cy, nullptr);
        }
        POINT p = c.logical;
        LPtoDP(m.DC, &p, 1);
        EXPECT_EQ(p, c.device);
        DPtoLP(m.DC, &p, 1);
        EXPECT_EQ(p, c.logical);
    }
}

TEST(GdiMapping, OriginsShiftDrawing)
{
    TMemDC m(10, 10);
    SetViewportOrgEx(m.DC, 3, 2, nullptr);
    SetWindowOrgEx(m.DC, 1, 1, nullptr);
    // Device position = logical − window origin + viewport origin, so logical (1,1) lands on
    // device (1−1+3, 1−1+2) = (3,2).
    SetPixel(m.DC, 1, 1, Black);
    // At reads through the same mapping here, so the logical (1,1) just set is found black.
    EXPECT_EQ(m.At(1, 1), Black);
    SetViewportOrgEx(m.DC, 0, 0, nullptr);
    SetWindowOrgEx(m.DC, 0, 0, nullptr);
    EXPECT_EQ(m.Ink(), (Points { { 3, 2 } }));
}

TEST(GdiBitmaps, DibSectionsKeepTheirLayout)
{
    for (int bpp : { 24, 32 }) {
        for (bool topDown : { false, true }) {
            SCOPED_TRACE(std::to_string(bpp) + (topDown ? " top-down" : " bottom-up"));
            BITMAPINFO bi {};
            bi.bmiHeader.biWidth = 3;
            bi.bmiHeader.biHeight = topDown ? -2 : 2;
            bi.bmiHeader.biBitCount = WORD(bpp);
            void* bits = nullptr;
            HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_TRUE(dib && bits);
            HDC dc = CreateCompatibleDC(nullptr);
            SelectObject(dc, dib);
            SetPixel(dc, 2, 0, RGB(1, 2, 3));
            // DIB rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits need 9 bytes and
            // take 12, and at 32 bits take 12 exactly.
            const int stride = ((3 * bpp + 31) / 32) * 4;
            // In a bottom-up DIB, row 0 is the last row in memory, one stride in.
            const auto* row = static_cast<const std::uint8_t*>(bits) + (topDown ? 0 : stride);
            const auto* px = row + 2 * (bpp / 8);
            // Pixel bytes are stored blue, green, red, so RGB(1,2,3) appears as 3,2,1.
            EXPECT_EQ(px[0], 3);
            EXPECT_EQ(px[1], 2);
            EXPECT_EQ(px[2], 1);
            // Writing the bits shows through the context.
            auto* other = static_cast<std::uint8_t*>(bits) + (topDown ? stride : 0);
            // The first byte of row 1 is pixel 0's blue, so the context must now read blue there.
            other[0] = 0xFF;
            EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
            DeleteDC(dc);
            DeleteObject(dib);
        }
    }
}

TEST(GdiBitmaps, DIBitsRoundTripAndBadArgumentsAreRefused)
{
    TMemDC m(3, 2);
    SetPixel(m.DC, 0, 0, Red);
    SetPixel(m.DC, 2, 1, RGB(0, 0, 255));
    BITMAPINFO bi {};
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = 2; // bottom-up
    bi.bmiHeader.biBitCount = 24;
    // Two rows of 3 pixels at 24 bits are 9 bytes each, padded to 12.
    std::vector<std::uint8_t> bits(12 * 2); // rows of 9 bytes padded to 12
    // The bitmap is deselected from its context before GetDIBits reads it, and is selected back
    // afterwards.
    SelectObject(m.DC, m.Old);
    ASSERT_EQ(GetDIBits(m.DC, m.Bitmap, 0, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
    // Bottom-up order places row 0 second in memory; byte 2 of its first pixel is the red of
    // (0,0).
    EXPECT_EQ(bits[12 + 2], 255); // top row last in memory: red of (0,0)
    // Row 1 comes first in memory; pixel 2 starts at byte 6, which is its blue channel.
    EXPECT_EQ(bits[2 * 3], 255); // bottom row first: blue of (2,1)

    HBITMAP copy = CreateCompatibleBitmap(nullptr, 3, 2);
    // Writing the same bits into a fresh bitmap must reproduce both probed colours.
    ASSERT_EQ(SetDIBits(nullptr, copy, 0, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, copy);
    EXPECT_EQ(GetPixel(dc, 0, 0), Red);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255));
    DeleteDC(dc);
    DeleteObject(copy);
    SelectObject(m.DC, m.Bitmap);

    // Zero and negative sizes are refused, as is a bit count that no DIB format uses.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -3, 5), nullptr);
    bi.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(GdiObjects, StockObjectsSelectionAndStaleHandles)
{
    for (int which : { WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, DEFAULT_GUI_FONT, SYSTEM_FONT }) {
        SCOPED_TRACE(which);
        HGDIOBJ o = GetStockObject(which);
        ASSERT_NE(o, nullptr);
        // A stock object yields the same handle each time it is asked for.
        EXPECT_EQ(o, GetStockObject(which));
        // Deleting a stock object reports success, but the object stays valid.
        EXPECT_TRUE(DeleteObject(o)); // stock objects survive deletion
        EXPECT_NE(GetObjectType(o), 0u);
    }
    LOGPEN lp;
    HPEN pen = CreatePen(PS_DOT, 1, Red);
    // GetObject returns the size it filled, here one LOGPEN.
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnColor, Red);

    // A pen deleted while selected stays usable until it is deselected.
    TMemDC m(4, 4);
    HGDIOBJ old = SelectObject(m.DC, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    // The handle stops resolving at once, as the type query and the failed reselect show, but the
    // context still draws with the pen it holds.
    DeleteObject(pen);
    MoveToEx(m.DC, 0, 0, nullptr);
    LineTo(m.DC, 1, 0);
    EXPECT_EQ(m.At(0, 0), Red);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(SelectObject(m.DC, pen), nullptr);

    int bogus = 0;
    // A pointer that is no GDI handle is rejected by drawing, selection and pixel reads alike.
    EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(&bogus), 0, 0, 1, 1));
    EXPECT_EQ(SelectObject(m.DC, &bogus), nullptr);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(&bogus), 0, 0), CLR_INVALID);
}

TEST(GdiObjects, DisplayCapabilities)
{
    TMemDC m(4, 4);
    EXPECT_EQ(GetDeviceCaps(m.DC, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(m.DC, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(m.DC, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(m.DC, BITSPIXEL), 32);
    // A memory context describes the screen, not its bitmap.
    EXPECT_EQ(GetDeviceCaps(m.DC, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(m.DC, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    // Without a context the query returns 0.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST(GdiObjects, ExtCreatePenAlternateDotsEveryOtherPixel)
{
    LOGBRUSH lb { BS_SOLID, Black, 0 };
    HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(GetObjectType(alt), DWORD(OBJ_EXTPEN));
    // A cosmetic pen may be only 1 pixel wide, so width 3 is refused.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);
    TMemDC m(10, 2);
    SelectObject(m.DC, alt);
    MoveToEx(m.DC, 0, 0, nullptr);
    LineTo(m.DC, 10, 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(m.At(x, 0), x % 2 == 0 ? Black : White) << x;
    SelectObject(m.DC, GetStockObject(BLACK_PEN));
    DeleteObject(alt);

    // A flat end cap adds nothing past the end points, so the ink starts exactly at x=5 and is 4
    // pixels tall, the pen width.
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &lb, 0, nullptr);
    TMemDC f(20, 10);
    SelectObject(f.DC, flat);
    MoveToEx(f.DC, 5, 5, nullptr);
    LineTo(f.DC, 15, 5);
    const RECT box = f.InkBox();
    EXPECT_EQ(box.Left, 5);
    EXPECT_EQ(box.Height(), 4);
    SelectObject(f.DC, GetStockObject(BLACK_PEN));
    DeleteObject(flat);
}

TEST(GdiWindowTarget, FactoryWrapsTheBufferWithOriginAndClip)
{
    std::vector<std::uint32_t> pixels(20 * 10, 0xFFFFFFFFu);
    TPaintTarget target;
    // A 20×10 buffer of 32-bit pixels with a stride of 80 bytes, filled with opaque white.
    target.Buffer = { reinterpret_cast<std::uint8_t*>(pixels.data()), 20, 10, 20 * 4 };
    // Origin (5,2) places the context's (0,0) at buffer (5,2), and the clip is given in buffer
    // coordinates.
    target.Origin = { 5, 2 };
    target.Clip = TRegion(TRect(5, 2, 15, 8));
    // The factory has to be installed before GetDeviceContextFactory can hand out window contexts.
    InstallDeviceContextFactory();
    ASSERT_NE(GetDeviceContextFactory(), nullptr);
    HDC dc = GetDeviceContextFactory()->CreateWindowDC(target);
    ASSERT_NE(dc, nullptr);
    const RECT all { -100, -100, 100, 100 };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(dc, 0, 0, Red);
    RECT clip;
    GetClipBox(dc, &clip);
    // The buffer clip [5,15)×[2,8), moved by the origin, reads as [0,10)×[0,6) in context
    // coordinates.
    EXPECT_EQ(clip, (RECT { 0, 0, 10, 6 }));
    GetDeviceContextFactory()->ReleaseWindowDC(dc);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 2 && y < 8;
            // Pixels are 32-bit ARGB with opaque alpha: context (0,0) lands on buffer (5,2) as
            // red, the rest of the clip is black from the fill, and everything outside stays
            // white.
            const std::uint32_t expected = (x == 5 && y == 2) ? 0xFFFF0000u : inside ? 0xFF000000u : 0xFFFFFFFFu;
            ASSERT_EQ(pixels[std::size_t(y) * 20 + std::size_t(x)], expected) << x << "," << y;
        }
    // Releasing the window context invalidates its handle.
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiIcons, IconFromBitmapsDrawsThroughItsMask)
{
    HBITMAP color = CreateCompatibleBitmap(nullptr, 4, 4);
    HDC c = CreateCompatibleDC(nullptr);
    SelectObject(c, color);
    const RECT all { 0, 0, 4, 4 };
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(c, &all, red);
    DeleteObject(red);
    DeleteDC(c);
    // Mask: white (transparent) on the left half.
    const std::uint16_t maskBits[4] = { 0x00C0, 0x00C0, 0x00C0, 0x00C0 };
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskBits);
    ICONINFO ii;
    ii.hbmColor = color;
    ii.hbmMask = mask;
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    TMemDC m(8, 8);
    // Zero width and height draw the icon at its own 4×4 size, covering 2..5 in both axes.
    ASSERT_TRUE(DrawIconEx(m.DC, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // (2,2) falls under the left half of the mask and keeps the background, (4,2) and (5,5) show
    // the red colour bitmap, and (6,6) lies outside the icon.
    EXPECT_EQ(m.At(2, 2), White);
    EXPECT_EQ(m.At(4, 2), Red);
    EXPECT_EQ(m.At(5, 5), Red);
    EXPECT_EQ(m.At(6, 6), White);
    EXPECT_TRUE(DestroyIcon(icon));
    // Destroying an icon a second time fails because its handle is already gone.
    EXPECT_FALSE(DestroyIcon(icon));
    DeleteObject(color);
    DeleteObject(mask);
}

} // namespace
