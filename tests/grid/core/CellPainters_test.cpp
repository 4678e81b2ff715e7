/*
 * Checks the stand-alone cell painters by drawing onto plain White bitmaps and then reading single
 * pixels or counting the pixels of one colour inside a rectangle. Each test drives one painter:
 * progress text and percent, plain, multi-level and pie progress, the centred value bar, shapes,
 * scaled bitmaps and file pictures. The probe coordinates follow from the rectangles passed in, so
 * a change to a painter's margins or rounding moves which pixels the expectations hit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/paint/GridPainters.h"

using namespace VuzEraz;

namespace {

// Every Surface starts filled with this colour, so a pixel that still reads White was left alone
// by the painter.
constexpr TColor White = TColor(0xFFFFFF);

// A bitmap of the given size, filled with White when built, with helpers that read it back.
struct Surface {
    TBitmap Bitmap;
    Surface(int w, int h)
    {
        Bitmap.SetSize(w, h);
        FillRectColor(Canvas(), TRect(0, 0, w, h), White);
    }
    TCanvas* Canvas() { return Bitmap.GetCanvas(); }
    // Masking to the low 24 bits lets a pixel read compare equal to a plain TColor with the same
    // low bytes.
    TColor At(int x, int y) { return Canvas()->GetPixel(x, y) & 0xFFFFFF; }
    // Right and Bottom are exclusive, so a rectangle of 0,0,20,20 visits exactly 400 pixels.
    int Count(TColor c, const TRect& r)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += At(x, y) == c;
        return n;
    }
};

} // namespace

// ProgressBarText fills both the text and the percent from the value, the range, the divisor and a
// printf-style format.
TEST(CellPainters, ProgressTextAndPercent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, min, max, divisor;
        const char16_t* format;
        const char16_t* text;
        int percent;
    };
    // Each row gives the value, min, max, divisor and format, then the expected text and percent;
    // with min and max both 0 the value is itself the percent, clamped to 0..100 (130 gives 100,
    // -5 gives 0), while the text keeps the value.
    const Case cases[] = {
        { 130, 0, 0, 1, u"", u"130%", 100 },
        { -5, 0, 0, 1, u"", u"-5%", 0 },
        { 42.5, 0, 0, 1, u"", u"42%", 42 }, // halves go to even
        { 5, 0, 10, 0, u"%d items", u"5 items", 50 },
        { 7, 0, 10, 2, u"%d", u"4", 70 },   // Round(7 / 2) = Round(3.5) = 4
        { 3, 0, 12, 1, u"%.1f h", u"3.0 h", 25 },
        { 30, 10, 10, 1, u"%d", u"30", 0 },  // an empty range fills nothing
        { 30, 50, 10, 1, u"%d", u"30", 0 },  // nor an inverted one
        { 300, 0, 10, 1, u"%d", u"300", 100 },
        { 5, 0, 10, 1, u"%s", u"5", 50 },    // a format the value does not fit: the plain value
        { nan, 0, 10, 1, u"", u"0%", 0 },
    };
    // percent starts at -1, so a call that leaves it unset fails the comparison.
    for (const Case& c : cases) {
        // The trace shows the value and the format's length, which tells apart rows that share a
        // value.
        SCOPED_TRACE(testing::Message() << c.value << " " << String(c.format).size());
        String text;
        int percent = -1;
        ProgressBarText(c.value, c.min, c.max, c.divisor, c.format, text, percent);
        EXPECT_EQ(text, String(c.text));
        EXPECT_EQ(percent, c.percent);
    }
}

// Probes the filled and unfilled parts of a plain progress bar, for a value above the maximum, a
// value of half and a value of zero.
TEST(CellPainters, ProgressBarFillsItsShare)
{
    const TColor bar = TColor(0x0000FF), rest = TColor(0x00FF00);
    // 130 lies above the maximum of 100 and fills the whole bar; 0 fills none of it.
    for (const double value : { 130.0, 50.0, 0.0 }) {
        SCOPED_TRACE(value);
        Surface s(110, 20);
        DrawProgressBarCell(s.Canvas(), TRect(0, 0, 110, 20), bar, White, rest, TColor(0), value, 5, 2, 0, 100, 1,
            u"", clNone, false);
        // The bar runs from 5 to 105; at 50 % the fill ends at 55.
        EXPECT_EQ(s.At(6, 3), value > 0 ? bar : rest);
        // x=104 is the last pixel inside the bar, so only a full bar reaches it.
        EXPECT_EQ(s.At(104, 3), value >= 100 ? bar : rest);
        // x=54 and x=56 sit on either side of the half-way point at 55, so at exactly 50 the first
        // is filled and the second is not.
        EXPECT_EQ(s.At(54, 3), value >= 50 ? bar : rest);
        EXPECT_EQ(s.At(56, 3), value > 50 ? bar : rest);
    }
    // No colour for the rest: it keeps what was there.
    Surface s(110, 20);
    DrawProgressBarCell(s.Canvas(), TRect(0, 0, 110, 20), bar, White, clNone, TColor(0), 20, 5, 2, 0, 100, 1, u"",
        clNone, false);
    // With clNone for the rest, x=100 lies past the 20 percent fill and keeps the White
    // background, while x=7 inside the fill takes the bar colour.
    EXPECT_EQ(s.At(100, 3), White);
    EXPECT_EQ(s.At(7, 3), bar);
}

// Checks which level colour the multi-level bar picks, its block layout when not smooth, and the
// banded colours when stacked.
TEST(CellPainters, MultiLevelColoursAndBlocks)
{
    TMultiLevelProgressAppearance a;
    a.Level0Color = TColor(0x000010);
    a.Level1Color = TColor(0x000020);
    a.Level2Color = TColor(0x000030);
    a.Level3Color = TColor(0x000040);
    a.ShowGradient = false;
    a.ShowPercentage = false;
    a.BackgroundColor = White;
    // Each percent is paired with the colour expected at the bar's left end: unstacked, the whole
    // fill takes the single colour the percent selects, so 50 gives level 0, 80 level 1, 95 level
    // 2 and 100 level 3.
    const std::pair<int, TColor> levels[] = { { 50, a.Level0Color }, { 80, a.Level1Color }, { 95, a.Level2Color },
        { 100, a.Level3Color } };
    for (const auto& [percent, colour] : levels) {
        SCOPED_TRACE(percent);
        Surface s(102, 12);
        DrawMultiLevelProgress(s.Canvas(), TRect(0, 0, 102, 12), percent, a);
        EXPECT_EQ(s.At(3, 5), colour);
    }

    // Blocks on a 100-pixel bar at 50 %: U = 49, five blocks of 7 and one of 3.
    a.CompletionSmooth = false;
    Surface s(100, 12);
    DrawMultiLevelProgress(s.Canvas(), TRect(0, 0, 100, 12), 50, a);
    // Collects runs of the level 0 colour along row 5 as start and length, extending the last run
    // when a pixel directly follows it.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 100; ++x) {
        if (s.At(x, 5) != a.Level0Color)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({ x, 1 });
    }
    // The runs start 9 pixels apart, so each block of 7 is followed by a 2-pixel gap, and the last
    // block is cut to 3 pixels where the fill ends.
    const std::vector<std::pair<int, int>> expected { { 2, 7 }, { 11, 7 }, { 20, 7 }, { 29, 7 }, { 38, 7 }, { 47, 3 } };
    EXPECT_EQ(runs, expected);
    // Blocks stay 2 pixels inside the bar.
    EXPECT_EQ(s.At(3, 1), White);
    EXPECT_EQ(s.At(3, 2), a.Level0Color);

    // Stacked: level 0 up to 70 %, level 1 to 90 %, then the level 3 colour.
    a.Stacked = true;
    Surface st(102, 12);
    // At 100 percent every band shows: x=60 falls in the level 0 band, x=80 in the level 1 band
    // and x=100 beyond both.
    DrawMultiLevelProgress(st.Canvas(), TRect(0, 0, 102, 12), 100, a);
    EXPECT_EQ(st.At(60, 5), a.Level0Color);
    EXPECT_EQ(st.At(80, 5), a.Level1Color);
    EXPECT_EQ(st.At(100, 5), a.Level3Color);
    // Percents beyond 100 are taken as 100.
    Surface over(102, 12);
    DrawMultiLevelProgress(over.Canvas(), TRect(0, 0, 102, 12), 250, a);
    EXPECT_EQ(over.At(100, 5), a.Level3Color);
}

// Probes the pie indicator's filled sector and its radius lines for 0, 25, 3 and 140 percent.
TEST(CellPainters, PieFillsItsSector)
{
    const TColor fill = TColor(0xFF0000);
    Surface none(41, 41);
    DrawPieIndicator(none.Canvas(), TRect(0, 0, 41, 41), fill, 0, false);
    EXPECT_EQ(none.Count(fill, TRect(0, 0, 41, 41)), 0);
    EXPECT_EQ(none.At(20, 10), TColor(0x808080)); // the radius up to 12 o'clock

    Surface quarter(41, 41);
    // 25 percent fills clockwise from 12 o'clock to 3 o'clock, so only the upper right quadrant
    // holds fill and the other probes stay White.
    DrawPieIndicator(quarter.Canvas(), TRect(0, 0, 41, 41), fill, 25, false);
    EXPECT_EQ(quarter.At(28, 12), fill);  // upper right
    EXPECT_EQ(quarter.At(12, 12), White); // upper left
    EXPECT_EQ(quarter.At(28, 28), White); // lower right
    EXPECT_EQ(quarter.At(30, 20), TColor(0x808080)); // the radius to 3 o'clock

    // A thin wedge still fills, and more than 100 % is a full disc.
    Surface thin(81, 81);
    // A 3 percent wedge is too narrow to hit with one probe, so fill is counted in the strip just
    // right of the centre line and above it.
    DrawPieIndicator(thin.Canvas(), TRect(0, 0, 81, 81), fill, 3, false);
    EXPECT_GT(thin.Count(fill, TRect(40, 0, 50, 40)), 0);
    Surface full(41, 41);
    DrawPieIndicator(full.Canvas(), TRect(0, 0, 41, 41), fill, 140, false);
    EXPECT_EQ(full.At(10, 30), fill);
}

// Probes the centred value bar: negative values grow left from the middle and positive ones right,
// against a range of 100.
TEST(CellPainters, CentredValueBar)
{
    const TColor neg = TColor(0x0000FF), pos = TColor(0x00FF00);
    Surface s(104, 20);
    s.Canvas()->GetFont()->SetColor(White); // keep the value text out of the probes
    // -150 exceeds the range of 100, so the negative side fills completely; x=53, just right of
    // the centre at 52, stays White because nothing positive is drawn.
    DrawCenteredValueBar(s.Canvas(), TRect(0, 0, 104, 20), -150, 100, false, neg, pos);
    // Shrunk to 2..102, half 50: the whole left half.
    EXPECT_EQ(s.At(2, 10), neg);
    EXPECT_EQ(s.At(51, 10), neg);
    EXPECT_EQ(s.At(53, 10), White);

    Surface p(104, 20);
    // 50 of 100 fills half the right side, about 25 pixels from the centre at 52, so x=60 is
    // inside and x=80 is beyond.
    DrawCenteredValueBar(p.Canvas(), TRect(0, 0, 104, 20), 50, 100, false, neg, pos);
    EXPECT_EQ(p.At(60, 10), pos);
    EXPECT_EQ(p.At(80, 10), White);

    // No range: no bar and no fault.
    Surface z(104, 20);
    // A range of 0 must draw no bar, so the whole area holds no positive colour.
    DrawCenteredValueBar(z.Canvas(), TRect(0, 0, 104, 20), 5, 0, true, neg, pos);
    EXPECT_EQ(z.Count(pos, TRect(0, 0, 104, 20)), 0);
}

TEST(CellPainters, Shapes)
{
    const TColor fill = TColor(0x00FF00), line = TColor(0x0000FF);
    struct Case {
        int shape;
        int w, h;
        TPoint filled, empty;
    };
    // Each case gives a point inside the shape and one outside it, both within the shape's own w
    // by h area.
    const Case cases[] = {
        { csCircle, 20, 10, { 5, 5 }, { 15, 5 } }, // a 10 x 10 circle in a 20 x 10 area
        { csEllips, 20, 10, { 15, 5 }, { 1, 1 } },
        { csRectangle, 20, 10, { 10, 5 }, { 0, 0 } },
        { csTriangleUp, 20, 20, { 10, 15 }, { 2, 2 } },
        { csTriangleDown, 20, 20, { 10, 4 }, { 2, 17 } },
        { csTriangleLeft, 20, 20, { 16, 10 }, { 2, 2 } },
        { csDiamond, 20, 20, { 10, 10 }, { 2, 2 } },
        { csStar, 40, 40, { 20, 20 }, { 4, 4 } },
        { csHalfStar, 40, 40, { 17, 20 }, { 26, 20 } },
        { csArrowUp, 20, 20, { 10, 15 }, { 2, 15 } },
        { csArrowRight, 20, 20, { 4, 10 }, { 4, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Surface s(c.w, c.h);
        DrawCellShape(s.Canvas(), 0, 0, c.w, c.h, c.shape, fill, line);
        EXPECT_EQ(s.At(c.filled.X, c.filled.Y), fill);
        EXPECT_EQ(s.At(c.empty.X, c.empty.Y), White);
    }
    // These shape numbers have no drawing, so all 400 pixels of the 20 by 20 area stay White.
    for (int shape : { 19, 25, -1 }) {
        Surface s(20, 20);
        DrawCellShape(s.Canvas(), 0, 0, 20, 20, shape, fill, line);
        EXPECT_EQ(s.Count(White, TRect(0, 0, 20, 20)), 400) << shape;
    }
}

TEST(CellPainters, ScaledBitmaps)
{
    TBitmap glyph(4, 4);
    FillRectColor(glyph.GetCanvas(), TRect(0, 0, 4, 4), TColor(0xFF00FF));
    // One marked pixel at 2,2 shows where the glyph lands; the rest of the glyph is its background
    // colour.
    glyph.GetCanvas()->SetPixel(2, 2, TColor(0x123456));
    Surface s(20, 20);
    // At scale 1.0 the 4 by 4 glyph covers 1..4, so its marked pixel lands at 3,3 and 5,5 lies
    // outside.
    DrawBitmapScaled(s.Canvas(), &glyph, TColor(0x00FF00), TRect(1, 1, 5, 5), 1.0);
    EXPECT_EQ(s.At(1, 1), TColor(0x00FF00)); // the background became the given colour
    EXPECT_EQ(s.At(3, 3), TColor(0x123456));
    EXPECT_EQ(s.At(5, 5), White);
    // At scale 2.0 from 10,10 the glyph covers 10..17 and its marked pixel grows to 14..15; at
    // this scale 17,17 keeps the glyph's own background colour.
    DrawBitmapScaled(s.Canvas(), &glyph, TColor(0x00FF00), TRect(10, 10, 14, 14), 2.0);
    EXPECT_EQ(s.At(14, 14), TColor(0x123456));
    EXPECT_EQ(s.At(17, 17), TColor(0xFF00FF));
    EXPECT_EQ(s.At(18, 18), White);
    // Mirrored, the picture's columns run from its right edge.
    DrawBitmapScaled(s.Canvas(), &glyph, TColor(0x00FF00), TRect(1, 10, 5, 14), 1.0, true);
    EXPECT_EQ(s.At(2, 12), TColor(0x123456));
    EXPECT_EQ(s.At(3, 12), TColor(0x00FF00));
    EXPECT_EQ(s.At(5, 12), White);
    // A picture that is not there draws nothing and raises nothing.
    DrawResourceBitmap(s.Canvas(), clRed, TRect(0, 0, 20, 20), u"NOSUCHPICTURE", 1.0);
    EXPECT_EQ(s.At(18, 18), White);
}

// Round-trips a bitmap through a temporary file into TFilePicture, then checks its size, stretched
// drawing, Assign, and the case where the file has gone.
TEST(CellPainters, FilePicture)
{
    TBitmap picture(6, 3);
    FillRectColor(picture.GetCanvas(), TRect(0, 0, 6, 3), TColor(0x0000FF));
    std::string path = testing::TempDir() + "cellpainters_picture.bmp";
    const String file(path.begin(), path.end());
    picture.SaveToFile(file);

    TFilePicture p;
    p.SetFilename(file);
    EXPECT_EQ(p.GetWidth(), 6);
    EXPECT_EQ(p.GetHeight(), 3);
    Surface s(20, 20);
    // The 6 by 3 picture is stretched to 12 by 6, so 11,5 is its last pixel and 12,6 stays White.
    p.DrawPicture(s.Canvas(), TRect(0, 0, 12, 6));
    EXPECT_EQ(s.At(11, 5), TColor(0x0000FF));
    EXPECT_EQ(s.At(12, 6), White);

    TFilePicture copy;
    // Assign carries over the file name and the loaded size.
    copy.Assign(&p);
    EXPECT_EQ(copy.GetFilename(), file);
    EXPECT_EQ(copy.GetWidth(), 6);

    // A file that is gone keeps the size and draws nothing.
    std::remove(path.c_str());
    // Setting the name again after the file was removed keeps the size already loaded.
    p.SetFilename(file);
    EXPECT_EQ(p.GetWidth(), 6);
    Surface t(20, 20);
    p.DrawPicture(t.Canvas(), TRect(0, 0, 12, 6));
    EXPECT_EQ(t.At(1, 1), White);
}
