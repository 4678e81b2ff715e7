/*
 * Checks TGDIPProgress, which paints a progress bar, and TGDIPStatus, which paints a badge with a
 * caption, at two levels. The geometry and value-text methods (rectangles, value text and value
 * placement) are checked against tables of worked cases without drawing anything. The drawing
 * tests paint into TProgressSurface, a 32-bit ARGB bitmap with its own Graphics, and probe single
 * pixels. Solid and MakePlain strip out gradients, shadows and overlays so that probed pixels take
 * exact colours. Tests built on GDIPProgressTest are skipped when GDI+ cannot start; the plain
 * TEST cases run without that check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "richtext/GDIPProgress.h"

using namespace LumGDIP;

namespace {

constexpr ARGB ProgressWhite = 0xFFFFFFFF;
constexpr ARGB ProgressRed = 0xFFFF0000;

struct TProgressSurface {
    // Clears to the given background so the tests can tell pixels nothing touched from pixels that
    // were drawn.
    TProgressSurface(int w, int h, ARGB background = ProgressWhite) : Bitmap(w, h, PixelFormat32bppARGB)
    {
        Graphics.reset(TGPGraphics::FromImage(&Bitmap));
        Graphics->Clear(background);
    }
    ARGB At(int x, int y)
    {
        // Flushes first so drawing still queued in the Graphics reaches the bitmap before the
        // pixel is read.
        Graphics->Flush();
        ARGB c = 0;
        Bitmap.GetPixel(x, y, c);
        return c;
    }
    // Height of the band of rows holding any pixel other than the background.
    int InkHeight(ARGB background)
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < int(Bitmap.GetHeight()); ++y)
            for (int x = 0; x < int(Bitmap.GetWidth()); ++x)
                if (At(x, y) != background) {
                    // Each row stops at its first differing pixel. Top is set only once while
                    // bottom keeps moving down, so the result spans from the first inked row to
                    // the last, gaps included.
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    }
    // Bitmap is declared before Graphics, so it is built first and destroyed last, outliving the
    // Graphics made from it.
    TGPBitmap Bitmap;
    std::unique_ptr<TGPGraphics> Graphics;
};

// Makes the fill paint exactly one colour: no end colour and the solid gradient type.
void Solid(TGDIPFill* f, TColor color)
{
    f->SetColor(color);
    f->SetColorTo(clNone);
    f->SetGradientType(gtSolid);
}

// ProgressWhite background, red progress, no shadows or overlays: plain pixels.
void MakePlain(TGDIPProgress& p)
{
    Solid(p.GetBackGroundFill(), clWhite);
    Solid(p.GetProgressFill(), clRed);
    p.SetShadows(false);
    p.SetOverlays(false);
}

class GDIPProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips, rather than fails, every test of this fixture on hosts where GDI+ cannot start.
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
    }
};

// Every case uses r = (10, 20, 110, 40), which is 100 by 20. With no borders the inside is one
// pixel narrower and lower, {10, 20, 99, 19}; a 1-pixel background border moves it in by one and
// shrinks it by two. Horizontal progress takes Pos's share of the inside width: 50 of 0..100 gives
// 99 x 0.5 = 49.5. The vertical case keeps the width and rises from the bottom: height 19 x 0.25 =
// 4.75 and Y = 20 + 19 - 4.75 = 34.25.
TEST(GDIPProgressGeometry, InsideAndProgressRectangles)
{
    struct {
        const char* Name;
        TColor BackBorder;
        int BackBorderWidth;
        TColor ProgressBorder;
        int ProgressBorderWidth;
        double Min, Max, Pos;
        TGDIPProgressDirection Direction;
        TGPRectF Inside, Progress;
    } const cases[] = {
        { "half", clNone, 1, clNone, 1, 0, 100, 50, pbdHorizontal, { 10, 20, 99, 19 }, { 10, 20, 49.5f, 19 } },
        { "beyond max stops at the inside right", clNone, 1, clNone, 1, 0, 100, 150, pbdHorizontal,
            { 10, 20, 99, 19 }, { 10, 20, 99, 19 } },
        { "at min", clNone, 1, clNone, 1, 0, 100, 0, pbdHorizontal, { 10, 20, 99, 19 }, { 10, 20, 0, 19 } },
        { "min equals max", clNone, 1, clNone, 1, 5, 5, 5, pbdHorizontal, { 10, 20, 99, 19 }, { 10, 20, 0, 19 } },
        { "below min", clNone, 1, clNone, 1, 10, 20, 0, pbdHorizontal, { 10, 20, 99, 19 }, { 10, 20, 0, 19 } },
        { "1-pixel background border", clBlack, 1, clNone, 1, 0, 100, 100, pbdHorizontal, { 11, 21, 97, 17 },
            { 11, 21, 97, 17 } },
        { "3-pixel background border", clBlack, 3, clNone, 1, 0, 100, 100, pbdHorizontal, { 12, 22, 95, 15 },
            { 12, 22, 95, 15 } },
        { "bordered progress", clNone, 1, clBlack, 2, 0, 100, 100, pbdHorizontal, { 10, 20, 99, 19 },
            { 11, 21, 97, 17 } },
        { "vertical grows upwards", clNone, 1, clNone, 1, 0, 100, 25, pbdVertical, { 10, 20, 99, 19 },
            { 10, 34.25f, 99, 4.75f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh TGDIPProgress per case keeps border settings from leaking from one case into the
        // next.
        TGDIPProgress p;
        p.GetBackGroundFill()->SetBorderColor(c.BackBorder);
        p.GetBackGroundFill()->SetBorderWidth(c.BackBorderWidth);
        p.GetProgressFill()->SetBorderColor(c.ProgressBorder);
        p.GetProgressFill()->SetBorderWidth(c.ProgressBorderWidth);
        const TRect r(10, 20, 110, 40);
        const TGPRectF inside = p.GetInsideRectF(r);
        EXPECT_FLOAT_EQ(inside.X, c.Inside.X);
        EXPECT_FLOAT_EQ(inside.Y, c.Inside.Y);
        EXPECT_FLOAT_EQ(inside.Width, c.Inside.Width);
        EXPECT_FLOAT_EQ(inside.Height, c.Inside.Height);
        const TGPRectF pr = p.CalculateProgressRectangle(r, c.Min, c.Max, c.Pos, c.Direction);
        EXPECT_FLOAT_EQ(pr.X, c.Progress.X);
        EXPECT_FLOAT_EQ(pr.Y, c.Progress.Y);
        EXPECT_FLOAT_EQ(pr.Width, c.Progress.Width);
        EXPECT_FLOAT_EQ(pr.Height, c.Progress.Height);
    }
}

// Pos is held inside Min..Max before formatting, so 500 of 0..200 reads as the maximum and 3 of
// 10..100 reads 10. A percentage is Pos's share of the range, 50 of 0..200 giving 25. With the
// empty range 7..7 the expected text is the value itself, 7%. With "%d items" the expected text is
// only the number, without the format's words.
TEST(GDIPProgressValue, TextIsClampedFormattedAndReplaceable)
{
    struct {
        const char* Name;
        TGDIPProgressValueType Type;
        const char16_t* Format;
        double Min, Max, Pos;
        const char16_t* Expected;
    } const cases[] = {
        { "percentage", vtPercentage, u"%.0f%%", 0, 200, 50, u"25%" },
        { "beyond max reads 100", vtPercentage, u"%.0f%%", 0, 200, 500, u"100%" },
        { "min equals max shows max", vtPercentage, u"%.0f%%", 7, 7, 7, u"7%" },
        { "absolute", vtAbsolute, u"%.1f", 0, 100, 42, u"42.0" },
        { "absolute below min", vtAbsolute, u"%.0f", 10, 100, 3, u"10" },
        { "bad format shows the plain value", vtAbsolute, u"%d items", 0, 100, 42, u"42" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGDIPProgress p;
        p.SetValueType(c.Type);
        p.SetValueFormat(c.Format);
        EXPECT_EQ(p.GetValueText(c.Min, c.Max, c.Pos), c.Expected);
    }
    // A fresh progress uses the percentage type and the format %.0f%% by default, as the handler's
    // view of the format shows. OnDrawValue gets the formatted text by reference, and whatever it
    // leaves there is returned.
    TGDIPProgress p;
    String seenFormat;
    p.OnDrawValue = [&](TObject*, const String& format, String& text) {
        seenFormat = format;
        text = u"<" + text + u">";
    };
    EXPECT_EQ(p.GetValueText(0, 100, 30), u"<30%>");
    EXPECT_EQ(seenFormat, u"%.0f%%");
}

TEST(GDIPProgressValue, PositionsAndFontChoice)
{
    // r = (0, 0, 101, 21): inside (0, 0, 100, 20); text 20 x 10.
    const TRect r(0, 0, 101, 21);
    // The text is 20 wide and 10 high, so Y is (20 - 10) / 2 = 5 in every case but the custom one.
    // Progress-centred text sits at (60 - 20) / 2 = 20 in a 60-wide progress. It falls back to the
    // inside left with the normal font when the progress is narrower than the text. Right-aligned
    // text starts at 60 - 20 = 40. Centred text at (100 - 20) / 2 = 40 takes the progress font
    // with a 55-wide progress but not with a 30-wide one. Custom uses the left and top set below,
    // 7 and 3.
    struct {
        TGDIPProgressValuePosition Position;
        float ProgressWidth;
        float X, Y;
        bool ProgressFont;
    } const cases[] = {
        { vpProgressCenter, 60, 20, 5, true },
        { vpProgressCenter, 10, 0, 5, false }, // wider than the progress
        { vpProgressRight, 60, 40, 5, true },
        { vpCenter, 30, 40, 5, false },
        { vpCenter, 55, 40, 5, true },
        { vpLeft, 0, 0, 5, false },
        { vpRight, 100, 80, 5, true },
        { vpCustom, 0, 7, 3, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Position));
        TGDIPProgress p;
        p.SetValuePosition(c.Position);
        p.SetValuePositionLeft(7);
        p.SetValuePositionTop(3);
        // Seeded with the opposite of the expected value, so the check proves
        // CalculateValuePosition writes the flag rather than leaving it alone.
        bool progressFont = !c.ProgressFont;
        const TGPPointF at = p.CalculateValuePosition(r, { 0, 0, c.ProgressWidth, 20 }, 20, 10, pbdHorizontal, progressFont);
        EXPECT_FLOAT_EQ(at.X, c.X);
        EXPECT_FLOAT_EQ(at.Y, c.Y);
        EXPECT_EQ(progressFont, c.ProgressFont);
    }
    // Upright: the progress grows from the inside bottom and the text takes
    // the progress font once the progress reaches past its middle.
    const TRect upright(0, 0, 21, 101);
    const struct {
        float ProgressHeight;
        bool ProgressFont;
    } rising[] = { { 0, false }, { 30, false }, { 49, false }, { 55, true }, { 100, true } };
    // The inside is (0, 0, 20, 100) and the text is 10 by 20, giving X = (20 - 10) / 2 = 5 and Y =
    // (100 - 20) / 2 = 40 whatever the height. The progress rectangle's top is 100 minus its
    // height.
    for (const auto& c : rising) {
        SCOPED_TRACE(c.ProgressHeight);
        TGDIPProgress p;
        bool progressFont = !c.ProgressFont;
        const TGPPointF at = p.CalculateValuePosition(
            upright, { 0, 100 - c.ProgressHeight, 20, c.ProgressHeight }, 10, 20, pbdVertical, progressFont);
        EXPECT_FLOAT_EQ(at.X, 5);
        EXPECT_FLOAT_EQ(at.Y, 40);
        EXPECT_EQ(progressFont, c.ProgressFont);
    }
}

// The surface is cleared to green, so a white probe shows the background fill was drawn and a red
// one shows the progress. At position 0, x = 5 stays white and no progress shows.
TEST_F(GDIPProgressTest, ProgressPartCoversItsShareAndNothingAtMinimum)
{
    struct {
        double Pos;
        ARGB Left, Right;
    } const cases[] = { { 0, ProgressWhite, ProgressWhite }, { 50, ProgressRed, ProgressWhite }, { 100, ProgressRed, ProgressRed } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pos);
        TGDIPProgress p;
        MakePlain(p);
        TProgressSurface s(101, 21, 0xFF00FF00);
        p.Draw(s.Graphics.get(), TRect(0, 0, 101, 21), 0, 100, c.Pos, pbdHorizontal);
        EXPECT_EQ(s.At(5, 10), c.Left);
        EXPECT_EQ(s.At(90, 10), c.Right);
    }
}

TEST_F(GDIPProgressTest, TransparentAppearanceDrawsOnlyTheProgressPart)
{
    TGDIPProgress p;
    MakePlain(p);
    p.SetTransparent(true);
    p.SetOverlays(true); // overlays belong to the background: not drawn either
    // The surface is cleared to fully transparent 0, so any pixel the painter leaves alone reads
    // 0. This shows that neither the background fill nor the overlays were drawn right of the
    // progress.
    TProgressSurface s(101, 21, 0);
    p.Draw(s.Graphics.get(), TRect(0, 0, 101, 21), 0, 100, 50, pbdHorizontal);
    EXPECT_EQ(s.At(25, 10), ProgressRed);
    EXPECT_EQ(s.At(90, 10), 0u);
}

TEST_F(GDIPProgressTest, ShadowsDarkenTheEndsOfTheBar)
{
    TGDIPProgress p;
    MakePlain(p);
    p.SetShadows(true);
    TProgressSurface s(101, 21);
    // Position 0 keeps the progress out of the picture, so the non-white pixel at the left edge
    // can only come from the shadow, while the middle stays plain white.
    p.Draw(s.Graphics.get(), TRect(0, 0, 101, 21), 0, 100, 0, pbdHorizontal);
    EXPECT_NE(s.At(0, 10), ProgressWhite);
    EXPECT_EQ(s.At(50, 10), ProgressWhite);
}

TEST_F(GDIPProgressTest, DpiScaleEnlargesTheValueTextOnce)
{
    // Draws the value 0 in black at the left of a transparent bar on a white surface and returns
    // the height of the inked rows. A height of -11 at scale 2.0 must come within a pixel of -22
    // at scale 1.0, so the scale is applied exactly once.
    auto inkHeight = [](int fontHeight, double scale) {
        TGDIPProgress p;
        MakePlain(p);
        p.SetTransparent(true);
        p.SetValueVisible(true);
        p.SetValueType(vtAbsolute);
        p.SetValueFormat(u"%.0f");
        p.SetValuePosition(vpLeft);
        p.GetFont()->SetName(u"Arial");
        p.GetFont()->SetHeight(fontHeight);
        p.GetFont()->SetColor(clBlack);
        TProgressSurface s(200, 120);
        p.Draw(s.Graphics.get(), TRect(0, 0, 200, 120), 0, 100, 0, pbdHorizontal, scale);
        return s.InkHeight(ProgressWhite);
    };
    const int scaled = inkHeight(-11, 2.0);
    EXPECT_GT(scaled, 0);
    EXPECT_NEAR(scaled, inkHeight(-22, 1.0), 1);
}

// SetShadows(true) on a fresh b raises nothing, so setters notify only on a real change. A change
// inside a sub-fill reaches b's own OnChange exactly once. Assign then copies flags, format,
// position, font and both fills without raising OnChange.
TEST_F(GDIPProgressTest, AssignCopiesTheAppearanceAndSettersNotify)
{
    TGDIPProgress a, b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetShadows(true); // unchanged value
    EXPECT_EQ(changes, 0);
    b.GetProgressFill()->SetColor(clLime);
    EXPECT_EQ(changes, 1);

    a.SetTransparent(true);
    a.SetValueFormat(u"%.2f");
    a.SetValuePosition(vpCustom);
    a.GetFont()->SetHeight(-20);
    a.GetBackGroundFill()->SetRounding(3);
    changes = 0;
    b.Assign(&a);
    EXPECT_EQ(changes, 0) << "copying raises nothing";
    EXPECT_TRUE(b.GetTransparent());
    EXPECT_EQ(b.GetValueFormat(), u"%.2f");
    EXPECT_EQ(b.GetValuePosition(), vpCustom);
    EXPECT_EQ(b.GetFont()->GetHeight(), -20);
    EXPECT_EQ(b.GetBackGroundFill()->GetRounding(), 3);
    EXPECT_EQ(b.GetProgressFill()->GetColor(), a.GetProgressFill()->GetColor());
}

// Unlike TGDIPProgress::Assign, TGDIPStatus::Assign raises OnChange exactly once after copying
// fill, font, spacing and glow.
TEST_F(GDIPProgressTest, StatusAssignCopiesThenNotifiesOnce)
{
    TGDIPStatus a, b;
    a.GetFill()->SetColor(clRed);
    a.GetFont()->SetHeight(-20);
    a.SetSpacing(7);
    a.SetGlow(false);
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.Assign(&a);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.GetFill()->GetColor(), clRed);
    EXPECT_EQ(b.GetFont()->GetHeight(), -20);
    EXPECT_EQ(b.GetSpacing(), 7);
    EXPECT_FALSE(b.GetGlow());
}

// For a one-character caption the width is exactly the height plus twice the spacing of 5. A long
// caption widens the badge, and an empty caption keeps the width from the previous call.
TEST_F(GDIPProgressTest, StatusBadgeIsNeverNarrowerThanHighAndKeepsItsSizeForAnEmptyCaption)
{
    TProgressSurface s(10, 10);
    TGDIPStatus st;
    st.GetFont()->SetName(u"Arial");
    st.SetSpacing(5);
    st.CalculateSize(s.Graphics.get(), u"1");
    EXPECT_GT(st.GetHeight(), 4);
    EXPECT_EQ(st.GetWidth(), st.GetHeight() + 10);

    st.CalculateSize(s.Graphics.get(), u"12345678901234567890");
    const int wide = st.GetWidth();
    EXPECT_GT(wide, st.GetHeight() + 10);
    st.CalculateSize(s.Graphics.get(), u"");
    EXPECT_EQ(st.GetWidth(), wide);
}

// Drawing at 40 by 20 sets the fill's rounding to 10, half the height, yet raises no OnChange. The
// surface is cleared to transparent 0, so the corner and the area right of the badge read with
// alpha 0.
TEST_F(GDIPProgressTest, StatusDrawsAPillWithItsCaptionAndRaisesNoChange)
{
    TGDIPStatus st;
    Solid(st.GetFill(), clRed);
    st.SetGlow(false);
    st.GetFont()->SetName(u"Arial");
    st.GetFont()->SetColor(clWhite);
    int changes = 0;
    st.OnChange = [&](TObject*) { ++changes; };
    TProgressSurface s(60, 30, 0);
    st.Draw(s.Graphics.get(), 0, 0, 40, 20, false, u"8");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(st.GetFill()->GetRounding(), 10);
    EXPECT_EQ(s.At(0, 0) >> 24, 0u);   // rounded corner
    EXPECT_EQ(s.At(5, 10), ProgressRed);        // body
    EXPECT_EQ(s.At(50, 10) >> 24, 0u);  // right of the badge
    bool caption = false; // white text in the middle: green only there
    for (int x = 12; x < 28; ++x)
        for (int y = 2; y < 18; ++y)
            caption = caption || ((s.At(x, y) >> 8) & 0xFF) > 128;
    EXPECT_TRUE(caption);
}

} // namespace
