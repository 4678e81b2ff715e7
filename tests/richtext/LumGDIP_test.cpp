/*
 * Exercises the LumGDIP layer over GDI+: start-up counting for the wrapper set, JSON persistence
 * of wrappers, font building and caching in TGPGraphics, text measuring and drawing, image
 * rounding and format detection, gradient fills, path-gradient colours, matrix status handling and
 * ARGB colour helpers. Drawing tests paint through a TGPGraphics made on a TMemDC and read the
 * results with At, Ink and InkBox. The Graphics is scoped in a block so it is destroyed before
 * pixels are read. The fixture skips every test when GDI+ cannot start and gives each test a
 * 12-point Arial TFont.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"
#include "richtext/LumGDIP.h"
#include "tests/platform/gdi/PixelProbe.h"

using namespace LumGDIP;

namespace {

constexpr COLORREF GdipWhite = RGB(255, 255, 255);

class LumGDIPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
        Font.SetName(u"Arial");
        Font.SetSize(12);
    }
    TFont Font;
};

// An opaque bitmap of one colour.
std::unique_ptr<TGPBitmap> SolidBitmap(int w, int h, ARGB color)
{
    auto bmp = std::make_unique<TGPBitmap>(w, h, PixelFormat32bppARGB);
    // The Graphics is released when the function returns, leaving only the bitmap with its cleared
    // pixels.
    std::unique_ptr<TGPGraphics> g(TGPGraphics::FromImage(bmp.get()));
    g->Clear(color);
    return bmp;
}

// Constructing a brush puts the set's own start-up in place, so the count is at least 1. A direct
// GdiplusStartup raises the count by one, and returning its token twice lowers it only once. The
// set's start-up still keeps a later brush working with a native handle.
TEST_F(LumGDIPTest, StartUpsAreCountedSoAnotherSetsShutDownLeavesTheLibraryRunning)
{
    TGPSolidBrush first(0xFF00FF00);
    ASSERT_EQ(first.lastResult, Ok);
    const int before = GdiplusStartupCount();
    ASSERT_GE(before, 1);

    std::uintptr_t token = 0;
    GdiplusStartupInput in;
    GdiplusStartupOutput out;
    ASSERT_EQ(::GdiplusStartup(&token, &in, &out), Gdiplus::Ok);
    EXPECT_EQ(GdiplusStartupCount(), before + 1);
    ::GdiplusShutdown(token);
    ::GdiplusShutdown(token); // a second return of the same token changes nothing
    EXPECT_EQ(GdiplusStartupCount(), before);

    TGPSolidBrush second(0xFF0000FF);
    EXPECT_EQ(second.lastResult, Ok);
    EXPECT_NE(second.nativeBrush, nullptr);
}

// Wrappers made after the set gave its start-up back (as after a start-up
// that failed) start GDI+ for the set again and work.
TEST_F(LumGDIPTest, WrappersMadeAfterTheSetsShutDownStartItAgain)
{
    // Gives the set's start-up back first. The first wrapper made afterwards starts GDI+ again,
    // adding exactly one to the count, and the next wrapper reuses that start-up.
    ShutdownLumGDIPUnit();
    EXPECT_FALSE(LumGDIPUnitStarted());
    const int before = GdiplusStartupCount();
    auto matrix = std::make_unique<TGPMatrix>();
    EXPECT_TRUE(LumGDIPUnitStarted());
    EXPECT_EQ(GdiplusStartupCount(), before + 1);
    EXPECT_EQ(matrix->lastResult, Ok);
    EXPECT_TRUE(matrix->IsIdentity());
    TGPSolidBrush onStack(0xFF00FF00);
    EXPECT_EQ(onStack.lastResult, Ok);
    EXPECT_EQ(GdiplusStartupCount(), before + 1) << "one start-up for the set";
}

// The wrappers persist as the library's other objects do: by class name,
// with no published settings of their own.
TEST_F(LumGDIPTest, WrappersHaveTheJSONPersistenceMembers)
{
    // The JSON holds only the $type member with the class name. Saving to a stream and loading
    // back, and a ToJSON/FromJSON round trip, must not throw.
    TGPMatrix matrix;
    EXPECT_EQ(matrix.ToJSON(), u"{\"$type\":\"TGPMatrix\"}");
    TGPSolidBrush brush(0xFF112233);
    EXPECT_EQ(brush.ToJSON(), u"{\"$type\":\"TGPSolidBrush\"}");
    TBytesStream stream;
    brush.SaveToJSONStream(stream);
    stream.SetPosition(0);
    EXPECT_NO_THROW(brush.LoadFromJSONStream(stream));
    EXPECT_NO_THROW(matrix.FromJSON(matrix.ToJSON()));
}

// The font from MakeFontEx is kept in FCachedFont and is not deleted by the caller, unlike
// MakeFont's result. The same pointer comes back while the TFont's name, size and style and the
// size argument stay unchanged (12 points, then 14 from the argument). Bold style and a new name
// each give a new font. The renamed family is compared with the name GDI+ reports for Courier New,
// not with the literal string.
TEST_F(LumGDIPTest, MakeFontExReusesTheCachedFontUntilNameSizeOrStyleChange)
{
    TMemDC m(10, 10);
    TGPGraphics g(m.DC);
    TGPFont* cached = g.MakeFontEx(&Font);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->lastResult, Ok);
    EXPECT_EQ(g.MakeFontEx(&Font), cached);
    EXPECT_FLOAT_EQ(cached->GetSize(), 12.0f);

    TGPFont* sized = g.MakeFontEx(&Font, 14);
    EXPECT_FLOAT_EQ(sized->GetSize(), 14.0f);
    EXPECT_EQ(g.MakeFontEx(&Font, 14), sized);

    Font.SetStyle(TFontStyles { fsBold });
    TGPFont* bold = g.MakeFontEx(&Font, 14);
    EXPECT_EQ(bold->GetStyle(), Gdiplus::FontStyleBold);

    Font.SetName(u"Courier New");
    TGPFont* renamed = g.MakeFontEx(&Font, 14);
    EXPECT_EQ(g.FCachedFont, renamed);
    TGPFontFamily family;
    ASSERT_EQ(renamed->GetFamily(family), Ok);
    String name;
    family.GetFamilyName(name);
    TGPFontFamily courier(u"Courier New");
    String expected;
    courier.GetFamilyName(expected);
    EXPECT_EQ(name, expected);
}

TEST_F(LumGDIPTest, AnUnknownFontNameFallsBackToArial)
{
    TMemDC m(10, 10);
    TGPGraphics g(m.DC);
    Font.SetName(u"No Such Family Anywhere");
    // MakeFont hands the caller a font to delete, hence the unique_ptr.
    std::unique_ptr<TGPFont> font(g.MakeFont(&Font));
    ASSERT_EQ(font->lastResult, Ok);
    TGPFontFamily family;
    ASSERT_EQ(font->GetFamily(family), Ok);
    String name, arial;
    family.GetFamilyName(name);
    TGPFontFamily(u"Arial").GetFamilyName(arial);
    // Guards against a vacuous pass: if Arial were unknown too, both names could be empty and
    // still compare equal.
    EXPECT_FALSE(arial.empty());
    EXPECT_EQ(name, arial);
}

// With CalcRect the call returns the text height, grows r to fit while keeping its top-left at
// (10, 10), and paints nothing. Without flags it returns the rectangle's own height, 20 - 10 = 10,
// leaves r alone, and draws text running past r.Right = 20.
TEST_F(LumGDIPTest, DrawTextMeasuresWithCalcRectAndDrawsOtherwise)
{
    constexpr unsigned CalcRect = 0x400;
    TMemDC m(200, 60);
    {
        TGPGraphics g(m.DC);
        TRect r(10, 10, 20, 20);
        const int h = g.DrawText(u"Hello", 5, r, &Font, CalcRect);
        EXPECT_EQ(h, r.Bottom - r.Top);
        EXPECT_EQ(r.Left, 10);
        EXPECT_EQ(r.Top, 10);
        EXPECT_GT(r.Right, 30);
        EXPECT_GT(h, 10);
    }
    EXPECT_TRUE(m.Ink().empty()) << "measuring draws nothing";

    {
        TGPGraphics g(m.DC);
        TRect r(10, 10, 20, 20);
        EXPECT_EQ(g.DrawText(u"Hello", 5, r, &Font, 0), 10);
        EXPECT_EQ(r, TRect(10, 10, 20, 20)) << "drawing without a background does not measure";
    }
    const RECT ink = m.InkBox();
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 10);
    EXPECT_GT(ink.Right, 30) << "the text is not clipped to the rectangle";
}

TEST_F(LumGDIPTest, DrawTextMeasuresATrailingSpaceAsAnI)
{
    constexpr unsigned CalcRect = 0x400;
    TMemDC m(10, 10);
    TGPGraphics g(m.DC);
    // At 40 points small width differences show. A trailing space measures like an i, making "ab "
    // wider than "ab", while a string of one lone space keeps its own width.
    Font.SetSize(40);
    auto width = [&](const String& s) {
        TRect r(0, 0, 0, 0);
        g.DrawText(s, int(s.size()), r, &Font, CalcRect);
        return r.Right;
    };
    EXPECT_EQ(width(u"ab "), width(u"abi"));
    EXPECT_GT(width(u"ab "), width(u"ab"));
    // A lone space stays a space.
    EXPECT_NE(width(u" "), width(u"i"));
}

TEST_F(LumGDIPTest, DrawTextWithABackgroundFillsTheMeasuredBox)
{
    TMemDC m(200, 60);
    // Starting from an empty rectangle, r grows to the measured text before the fill is painted,
    // as the Right and Bottom checks show; the probes below sit on row r.Top.
    TRect r(10, 10, 10, 10);
    {
        TGPGraphics g(m.DC);
        g.DrawText(u"Wide text", 9, r, &Font, 0, clRed);
    }
    EXPECT_GT(r.Right, 40);
    EXPECT_GT(r.Bottom, 20);
    // The fill starts one pixel in and spans the trimmed width.
    EXPECT_EQ(m.At(10, 12), GdipWhite);
    EXPECT_EQ(m.At(11, r.Top), RGB(255, 0, 0));
    EXPECT_EQ(m.At(r.Right - 1, r.Top), RGB(255, 0, 0));
    EXPECT_EQ(m.At(r.Right + 2, r.Top), GdipWhite);
}

// The pad is a sixth of an em on each side, 16 / 6 ≈ 2.67. The measured box is therefore about
// plain + 5.33 wide with no format or the default format, but just plain with the flags 0x6004.
// The GDI width of Hello from the canvas is the reference without padding.
TEST_F(LumGDIPTest, TextLayoutKeepsASixthOfAnEmFreeOnEachSideExceptTypographic)
{
    struct TCase {
        const char* Name;
        int Flags; // -1: no format
        float Pad;
    };
    const TCase cases[] = {
        { "no format", -1, 16.0f / 6 },
        { "default format", 0, 16.0f / 6 },
        { "typographic format", 0x6004, 0 },
    };
    int inkLeft[3] {};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC m(120, 40);
        TCanvas canvas;
        canvas.SetHandle(m.DC);
        canvas.GetFont()->Assign(&Font); // 12 points: an em of 16 pixels
        const int plain = canvas.TextWidth(u"Hello");
        // The handle is taken back from the canvas before a Graphics is made on the same context.
        canvas.SetHandle(nullptr);
        std::unique_ptr<TGPStringFormat> format;
        if (c.Flags >= 0)
            format = std::make_unique<TGPStringFormat>(c.Flags);
        {
            TGPGraphics g(m.DC);
            TGPRectF box;
            ASSERT_EQ(g.MeasureString(u"Hello", 5, g.MakeFontEx(&Font), TGPRectF { 0, 0, 1000, 100 }, format.get(), box), Ok);
            EXPECT_NEAR(box.Width, plain + 2 * c.Pad, 1.0);
            const TGPSolidBrush black(0xFF000000);
            g.DrawString(u"Hello", 5, g.MakeFontEx(&Font), TGPPointF { 20, 5 }, format.get(), &black);
        }
        // &c - cases is the index of the current case in the table.
        inkLeft[&c - cases] = m.InkBox().Left;
    }
    // The glyphs' own side bearing is the same in each case.
    EXPECT_NEAR(inkLeft[0] - inkLeft[2], 16.0 / 6, 1.0) << "the drawn text starts after the padding";
    EXPECT_EQ(inkLeft[0], inkLeft[1]);
}

// Both measures go through the font cached on the Graphics, as the non-null FCachedFont afterwards
// shows.
TEST_F(LumGDIPTest, TextWidthAndHeightMeasureWithTheCachedFont)
{
    TMemDC m(10, 10);
    TGPGraphics g(m.DC);
    const int narrow = g.TextWidth(u"ii", &Font);
    const int wide = g.TextWidth(u"WWWWWW", &Font);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 3 * narrow);
    EXPECT_GT(g.TextHeight(u"Ag", &Font), 10);
    EXPECT_NE(g.FCachedFont, nullptr);
}

// Rounding half to even: X 10.4 becomes 10, Y 10.6 becomes 11, and the 20.5 width and height
// become 20. The 20-pixel bitmap is therefore drawn 20 by 20 at (10, 11).
TEST_F(LumGDIPTest, DrawImageRectRoundsTheFloatRectangleHalfToEven)
{
    TMemDC m(60, 60);
    auto red = SolidBitmap(20, 20, 0xFFFF0000);
    {
        TGPGraphics g(m.DC);
        EXPECT_EQ(g.DrawImageRect(red.get(), TGPRectF { 10.4f, 10.6f, 20.5f, 20.5f }), Ok);
    }
    const RECT box = m.InkBox();
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 11);
    EXPECT_EQ(box.Right - box.Left, 20);
    EXPECT_EQ(box.Bottom - box.Top, 20);
}

// The area starts at (10, 10) and, as the probes at 48 and 49 show, runs 40 pixels each way.
// Horizontal and vertical fills run from ColorFrom red at the start to ColorTo blue at the end.
// With TopLine the red reaches row 10, while the plain vertical case is probed from row 11. The
// probe at (5, 5) stays white in every case.
TEST_F(LumGDIPTest, GradientFillsByMode)
{
    constexpr COLORREF Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255), Green = RGB(0, 255, 0);
    struct TCase {
        const char* Name;
        TLumGradientType Type;
        TColor Border;
        bool TopLine;
        // Expected colours at the centre, left/top edge probe, right/bottom edge probe; 0xFFFFFFFF: not checked.
        COLORREF Centre;
        TPoint StartProbe;
        COLORREF StartColor;
        TPoint EndProbe;
        COLORREF EndColor;
    };
    const TCase cases[] = {
        { "solid", gtSolid, clNone, false, Red, { 11, 11 }, Red, { 48, 48 }, Red },
        { "radial with border: outline only", gtRadial, clGreen, false, GdipWhite, { 10, 30 }, Green, { 50, 30 }, Green },
        { "none", gtNone, clNone, false, GdipWhite, { 11, 11 }, GdipWhite, { 48, 48 }, GdipWhite },
        { "horizontal", gtHorizontal, clNone, false, 0xFFFFFFFF, { 10, 30 }, Red, { 49, 30 }, Blue },
        { "vertical", gtVertical, clNone, false, 0xFFFFFFFF, { 30, 11 }, Red, { 30, 49 }, Blue },
        { "vertical with top line", gtVertical, clNone, true, 0xFFFFFFFF, { 30, 10 }, Red, { 30, 49 }, Blue },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC m(60, 60);
        {
            TGPGraphics g(m.DC);
            TGDIPGradientParams p;
            p.Graphics = &g;
            p.R = { 10, 10, 40, 40 };
            p.GradientType = c.Type;
            p.ColorFrom = clRed;
            p.ColorTo = clBlue;
            // The table's clGreen marks the border case; it is swapped for full-intensity 0x00FF00
            // so the probes can be compared with RGB(0, 255, 0).
            p.BorderColor = c.Border == clGreen ? TColor(0x00FF00) : c.Border;
            p.TopLine = c.TopLine;
            DrawGDIPGradient(p);
        }
        if (c.Centre != 0xFFFFFFFF) {
            EXPECT_EQ(m.At(30, 30), c.Centre);
        }
        // Allows under 40 per channel, since a probe at the edge of a gradient need not sit
        // exactly on the end colour.
        auto near = [](COLORREF a, COLORREF b) {
            return std::abs(int(GetRValue(a)) - int(GetRValue(b))) < 40 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) < 40
                && std::abs(int(GetBValue(a)) - int(GetBValue(b))) < 40;
        };
        EXPECT_PRED2(near, m.At(c.StartProbe.X, c.StartProbe.Y), c.StartColor);
        EXPECT_PRED2(near, m.At(c.EndProbe.X, c.EndProbe.Y), c.EndColor);
        EXPECT_EQ(m.At(5, 5), GdipWhite) << "nothing outside the area";
    }
}

// A rectangle path has 4 points. Five surround colours are refused with InvalidParameter, which is
// also stored in lastResult, and the earlier colours stay in place; two colours are accepted.
// Reading back with a count of 0 gives InsufficientBuffer, and a null buffer gives
// InvalidParameter.
TEST_F(LumGDIPTest, SurroundColorsBeyondThePointCountAreRefused)
{
    TGPGraphicsPath path;
    path.AddRectangle(TGPRectF { 0, 0, 10, 10 });
    TGPPathGradientBrush brush(&path);
    ASSERT_EQ(brush.lastResult, Ok);
    ASSERT_EQ(brush.GetPointCount(), 4);
    ARGB before[4] {};
    int count = 4;
    ASSERT_EQ(brush.GetSurroundColors(before, count), Ok);

    const ARGB colors[5] = { 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000 };
    int tooMany = 5;
    EXPECT_EQ(brush.SetSurroundColors(colors, tooMany), InvalidParameter);
    EXPECT_EQ(brush.lastResult, InvalidParameter);
    ARGB after[4] {};
    count = 4;
    ASSERT_EQ(brush.GetSurroundColors(after, count), Ok);
    EXPECT_TRUE(std::equal(before, before + 4, after));

    int two = 2;
    EXPECT_EQ(brush.SetSurroundColors(colors, two), Ok);
    int small = 0;
    EXPECT_EQ(brush.GetSurroundColors(after, small), InsufficientBuffer);
    EXPECT_EQ(brush.GetSurroundColors(nullptr, count), InvalidParameter);
}

// Each encoded 2 by 2 image is written into an HGLOBAL stream, rewound and loaded; its format must
// be recognised and its width read. The five garbage bytes begin like a BMP header but are too
// short, giving an undefined format and a failed lastResult.
TEST_F(LumGDIPTest, ImageFormatsAreRecognisedAndAFailedLoadIsUndefined)
{
    TImageFrame frame;
    frame.Width = frame.Height = 2;
    frame.Pixels.assign(4, 0xFF336699u);
    struct TCase {
        const char* Name;
        TBytes Bytes;
        TGPImageFormat Format;
    };
    const TCase cases[] = {
        { "png", EncodePng(frame), ifPNG },
        { "bmp", EncodeBmp(frame), ifBMP },
        { "jpeg", EncodeJpeg(frame), ifJPEG },
        { "garbage", TBytes { 'B', 'M', 1, 2, 3 }, ifUndefined },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        IStream* stream = nullptr;
        ASSERT_GE(CreateStreamOnHGlobal(nullptr, TRUE, &stream), 0);
        ULONG written = 0;
        stream->Write(c.Bytes.data(), ULONG(c.Bytes.size()), &written);
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        TGPImage image(stream, false);
        stream->Release();
        EXPECT_EQ(image.GetFormat(), c.Format);
        if (c.Format != ifUndefined) {
            EXPECT_EQ(image.GetWidth(), 2u);
        } else {
            EXPECT_NE(image.lastResult, Ok);
        }
    }
}

// GetLastStatus returns the stored failure and clears it, so the second call reads Ok.
// Multiply(nullptr) stores InvalidParameter, and the successful Translate after it does not
// overwrite it.
TEST_F(LumGDIPTest, GetLastStatusReturnsAndResetsTheStoredFailure)
{
    TGPMatrix singular(0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(singular.IsInvertible());
    EXPECT_NE(singular.Invert(), Ok);
    EXPECT_NE(singular.GetLastStatus(), Ok);
    EXPECT_EQ(singular.GetLastStatus(), Ok);

    // A later success leaves a stored failure in place.
    TGPMatrix m;
    m.Multiply(nullptr);
    EXPECT_EQ(m.Translate(1, 2), Ok);
    EXPECT_EQ(m.GetLastStatus(), InvalidParameter);
}

// A 90-degree turn about (10, 5): the centre stays put, and (20, 5), 10 to its right, goes to (10,
// 15), 10 below it. This must hold whether the rotation is prepended or appended.
TEST_F(LumGDIPTest, RotateAtKeepsTheCentreInBothOrders)
{
    for (MatrixOrder order : { MatrixOrderPrepend, MatrixOrderAppend }) {
        SCOPED_TRACE(order);
        TGPMatrix m;
        ASSERT_EQ(m.RotateAt(90, TGPPointF { 10, 5 }, order), Ok);
        TGPPointF p[2] = { { 10, 5 }, { 20, 5 } };
        m.TransformPoints(p, 2);
        EXPECT_NEAR(p[0].X, 10, 1e-4);
        EXPECT_NEAR(p[0].Y, 5, 1e-4);
        EXPECT_NEAR(p[1].X, 10, 1e-4);
        EXPECT_NEAR(p[1].Y, 15, 1e-4);
    }
}

// GetBrush returns a new wrapper that the caller deletes, of the class matching the pen's fill. It
// is solid for a pen made from a colour, and a hatch brush with the same style once a hatch brush
// is set.
TEST_F(LumGDIPTest, PenBrushWrapsTheFillOfItsType)
{
    TGPPen pen(0xFF112233, 2);
    std::unique_ptr<TGPBrush> brush(pen.GetBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(dynamic_cast<TGPSolidBrush*>(brush.get()), nullptr);
    EXPECT_NE(brush->nativeBrush, nullptr);

    TGPHatchBrush hatch(5, 0xFF000000, 0xFFFFFFFF);
    ASSERT_EQ(pen.SetBrush(&hatch), Ok);
    std::unique_ptr<TGPBrush> hatched(pen.GetBrush());
    auto* asHatch = dynamic_cast<TGPHatchBrush*>(hatched.get());
    ASSERT_NE(asHatch, nullptr);
    EXPECT_EQ(asHatch->GetHatchStyle(), 5);
}

// MakeARGBFromColor takes red from the TColor's low byte, so 0x00332211 gives red 0x11 and blue
// 0x33. ToOpaqueARGB resolves a system colour such as clWindow to the same RGB as ColorToRGB, with
// alpha 0xFF.
TEST(LumGDIPColours, ArgbHelpers)
{
    EXPECT_EQ(MakeARGB(0x80, 1, 2, 3), 0x80010203u);
    EXPECT_EQ(MakeOpaqueARGB(0x10, 0x20, 0x30), 0xFF102030u);
    EXPECT_EQ(MakeARGBFromColor(0x40, TColor(0x00332211)), 0x40112233u);
    EXPECT_EQ(ToOpaqueARGB(clRed), 0xFFFF0000u);
    EXPECT_EQ(ToOpaqueARGB(clWindow) >> 24, 0xFFu);
    EXPECT_EQ(ToOpaqueARGB(clWindow) & 0xFFFFFF, ToOpaqueARGB(ColorToRGB(clWindow)) & 0xFFFFFF);
    EXPECT_EQ(ARGBRed(0x80112233u), 0x11);
    EXPECT_EQ(ARGBGreen(0x80112233u), 0x22);
    EXPECT_EQ(ARGBBlue(0x80112233u), 0x33);
}

} // namespace
