/*
 * Tests TLumGraphics on a 60x60 bitmap canvas through the plain GDI context: start state, fill and
 * stroke visibility, clipping, state save and restore, colour conversions, hit tests, text
 * measuring and drawing, texture fills, the JSON round trip and paths. GraphicsTest creates the
 * canvas, clears it to green and begins a scene; TearDown ends the scene. The checks compare exact
 * pixel colours, so each test draws in solid red or blue against the green background.
 * GraphicsTextTest builds on that fixture and adds a fixed font and an ink box.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/LumGraphics.h"
#include "graphics/LumBitmap.h"
#include "graphics/LumGDIPlusClassesBase.h"
#include "graphics/LumGraphicsDefaults.h"
#include "platform/rtl/MathUtils.h"

namespace {

// Green differs from both drawing colours, so a count by exact colour tells fill, outline and
// untouched pixels apart.
constexpr TColor Background = 0x00FF00;
constexpr TColor GraphicsRed = 0x0000FF;
constexpr TColor GraphicsBlue = 0xFF0000;

// A drawing object on its own 60x60 bitmap through the plain GDI context,
// cleared to green.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first flag false picks the plain GDI context; the native form used elsewhere passes
        // true.
        G = TLumGraphics::CreateBitmapCanvas(60, 60, false, false);
        Clear();
        G->BeginScene();
    }
    void TearDown() override { G->EndScene(); }

    void Clear()
    {
        // The plain context keeps its fill in the canvas brush: put it back.
        TCanvas* c = G->GetCanvas();
        const TColor brush = c->GetBrush()->GetColor();
        c->GetBrush()->SetColor(Background);
        c->FillRect(Rect(0, 0, 60, 60));
        c->GetBrush()->SetColor(brush);
    }
    // The mask drops the top byte of GetPixel's result, so pixels compare by RGB alone.
    TColor Pixel(int x, int y) { return G->GetCanvas()->GetPixel(x, y) & 0xFFFFFF; }
    // Scans all 3600 pixels; a result of 60 * 60 for Background means nothing was drawn.
    int CountPixels(TColor AColor)
    {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                n += Pixel(x, y) == AColor;
        return n;
    }

    std::unique_ptr<TLumGraphics> G;
};

TEST_F(GraphicsTest, NewObjectHasTheStartStateInItsContext)
{
    EXPECT_EQ(G->GetFill()->GetKind(), gfkSolid);
    EXPECT_EQ(G->GetFill()->GetColor(), 0xFFFFFF);
    EXPECT_EQ(G->GetFill()->GetColorTo(), 0x808080);
    EXPECT_EQ(G->GetStroke()->GetColor(), 0xC0C0C0);
    EXPECT_EQ(G->GetContext()->GetFillColor(), 0xFFFFFF);
    EXPECT_EQ(G->GetURLColor(), 0xFF0000);
    EXPECT_TRUE(G->GetURLUnderline());
    // The bitmap-canvas form leaves the highlight colours at 0.
    EXPECT_EQ(G->GetHighlightColor(), 0);
    EXPECT_EQ(G->GetHighlightTextColor(), 0);
    ASSERT_NE(G->GetBitmap(), nullptr);
    EXPECT_EQ(G->GetCanvas(), G->GetBitmap()->GetCanvas());

    // Made on an existing canvas, the object starts with a red highlight and white highlight text,
    // unlike the bitmap-canvas form.
    TLumGraphics onCanvas(G->GetCanvas(), false);
    EXPECT_EQ(onCanvas.GetHighlightColor(), 0xFF0000);
    EXPECT_EQ(onCanvas.GetHighlightTextColor(), 0xFFFFFF);
}

TEST_F(GraphicsTest, FillAndOutlineAreDrawnOnlyWhenVisible)
{
    struct Case {
        const char* name;
        TLumGraphicsFillKind fillKind;
        TColor fillColor;
        TLumGraphicsStrokeKind strokeKind;
        TColor strokeColor;
        TColor inside;
        TColor border;
    };
    // A fill is drawn only when its kind is not none and its colour is not gcNull, and the same
    // holds for the stroke. Without a visible outline, the edge pixel shows the fill colour.
    const Case cases[] = {
        { "both", gfkSolid, GraphicsRed, gskSolid, GraphicsBlue, GraphicsRed, GraphicsBlue },
        { "fill without colour", gfkSolid, gcNull, gskSolid, GraphicsBlue, Background, GraphicsBlue },
        { "gradient without colour", gfkGradient, gcNull, gskSolid, GraphicsBlue, Background, GraphicsBlue },
        { "fill kind none", gfkNone, GraphicsRed, gskSolid, GraphicsBlue, Background, GraphicsBlue },
        { "stroke kind none", gfkSolid, GraphicsRed, gskNone, GraphicsBlue, GraphicsRed, GraphicsRed },
        { "stroke without colour", gfkSolid, GraphicsRed, gskSolid, gcNull, GraphicsRed, GraphicsRed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        G->SetFillKind(c.fillKind);
        G->SetFillColor(c.fillColor);
        // ColorTo gets the same colour, so the gradient case has no second colour to fall back on.
        G->GetFill()->SetColorTo(c.fillColor);
        G->SetStrokeKind(c.strokeKind);
        G->SetStrokeColor(c.strokeColor);
        G->DrawRectangle(Rect(10, 10, 30, 30));
        EXPECT_EQ(Pixel(20, 20), c.inside);
        // (10, 20) lies on the left edge, (20, 20) inside and (40, 40) outside the rectangle.
        EXPECT_EQ(Pixel(10, 20), c.border);
        EXPECT_EQ(Pixel(40, 40), Background);
    }
}

TEST_F(GraphicsTest, InvisibleStrokeDrawsNoLineAndOneSideStillFillsAll)
{
    G->SetStrokeKind(gskNone);
    G->SetStrokeColor(GraphicsBlue);
    // The stroke has a colour, but kind none still draws no line.
    G->DrawLine(Point(0, 5), Point(59, 5));
    EXPECT_EQ(CountPixels(Background), 60 * 60);

    G->SetStrokeKind(gskSolid);
    G->SetFillColor(GraphicsRed);
    // Only the top edge is outlined; the fill covers the whole rectangle, so the left edge and row
    // 28 are red.
    G->DrawRectangle(Rect(10, 10, 30, 30), TLumGraphicsSides { gsTop });
    EXPECT_EQ(Pixel(20, 10), GraphicsBlue);
    EXPECT_EQ(Pixel(10, 20), GraphicsRed) << "no left side, but the fill covers it";
    EXPECT_EQ(Pixel(20, 28), GraphicsRed) << "no bottom side, but the fill covers it";
}

TEST_F(GraphicsTest, IntegerClipMatchesFloatClip)
{
    G->SetFillColor(GraphicsRed);
    G->SetStrokeColor(GraphicsBlue);
    // SaveState(true) and RestoreState(..., true) save and restore the canvas state, clip
    // included.
    auto state = G->SaveState(true);
    G->ClipRect(Rect(10, 10, 20, 20));
    G->DrawRectangle(0, 0, 60, 60);
    G->RestoreState(std::move(state), true);
    const int clippedInt = CountPixels(GraphicsRed) + CountPixels(GraphicsBlue);
    Clear();
    state = G->SaveState(true);
    G->ClipRect(TRectF(10, 10, 20, 20));
    G->DrawRectangle(0, 0, 60, 60);
    G->RestoreState(std::move(state), true);
    EXPECT_EQ(CountPixels(GraphicsRed) + CountPixels(GraphicsBlue), clippedInt);
    // The clip 10..20 leaves a 10x10 window, so exactly 100 pixels are painted, whichever clip
    // overload is used.
    EXPECT_EQ(clippedInt, 100);
    // Restoring the canvas state lifts the clip.
    G->DrawRectangle(0, 0, 60, 60);
    EXPECT_EQ(Pixel(40, 40), GraphicsRed);
}

// Setters on the object and on its owned fill both keep the context's fill colour equal to the
// fill's.
TEST_F(GraphicsTest, OwnedObjectsAndSettersKeepTheContextEqual)
{
    G->GetFill()->SetColor(GraphicsRed);
    EXPECT_EQ(G->GetContext()->GetFillColor(), GraphicsRed);
    G->SetFillColor(GraphicsBlue);
    EXPECT_EQ(G->GetFill()->GetColor(), GraphicsBlue);
    EXPECT_EQ(G->GetContext()->GetFillColor(), GraphicsBlue);

    // The fill's echo never assigns the fill from itself: gradient stops survive.
    G->GetFill()->AddGradientItem(GraphicsRed, 0.5f, 1);
    G->GetFill()->SetColorTo(GraphicsBlue);
    ASSERT_NE(G->GetFill()->GetGradientItems(), nullptr);
    EXPECT_EQ(G->GetFill()->GetGradientItems()->GetCount(), 1);

    TLumGraphicsFill other(gfkSolid, GraphicsRed);
    // SetFill takes the colour from the other fill.
    G->SetFill(&other);
    EXPECT_EQ(G->GetFill()->GetColor(), GraphicsRed);
    G->SetFontColor(GraphicsBlue);
    G->SetFontSize(17);
    EXPECT_EQ(G->GetFont()->GetColor(), GraphicsBlue);
    EXPECT_EQ(G->GetFont()->GetSize(), 17);

    auto copy = TLumGraphics::CreateBitmapCanvas(4, 4, false, false);
    // Assign carries fill, context colour and font over to another object; Assign(nullptr) must
    // return normally.
    copy->Assign(G.get());
    EXPECT_EQ(copy->GetFill()->GetColor(), GraphicsRed);
    EXPECT_EQ(copy->GetContext()->GetFillColor(), GraphicsRed);
    EXPECT_EQ(copy->GetFont()->GetSize(), 17);
    copy->Assign(nullptr);
}

TEST_F(GraphicsTest, RestoreStateBringsBackOrKeepsTheState)
{
    // With canvasOnly, the object's fill, stroke and font keep their changed values; without it,
    // all three return to what was saved.
    for (bool canvasOnly : { false, true }) {
        SCOPED_TRACE(canvasOnly ? "canvas only" : "whole state");
        G->SetFillColor(GraphicsRed);
        G->SetStrokeColor(GraphicsBlue);
        G->SetFontName(u"Arial");
        auto state = G->SaveState(canvasOnly);
        G->SetFillColor(0x123456);
        G->SetStrokeColor(0x654321);
        G->SetFontName(u"Courier New");
        G->RestoreState(std::move(state), canvasOnly);
        EXPECT_EQ(G->GetFill()->GetColor(), canvasOnly ? 0x123456 : GraphicsRed);
        EXPECT_EQ(G->GetContext()->GetFillColor(), canvasOnly ? 0x123456 : GraphicsRed);
        EXPECT_EQ(G->GetStroke()->GetColor(), canvasOnly ? 0x654321 : GraphicsBlue);
        EXPECT_EQ(G->GetFont()->GetName(), canvasOnly ? u"Courier New" : u"Arial");
    }
    // A null state is accepted.
    G->RestoreState(nullptr);
}

TEST(GraphicsColors, HTMLToColor)
{
    struct Case {
        const char16_t* text;
        TColor color;
    };
    // The empty string gives gcNull. The three-digit form doubles each digit, so "#F80" becomes
    // FF, 88, 00. Lower-case digits are read too.
    const Case cases[] = {
        { u"", gcNull },
        { u"#F80", MakeRGBColor(0xFF, 0x88, 0x00) },
        { u"#FF8000", MakeRGBColor(0xFF, 0x80, 0x00) },
        { u"#00ff7f", MakeRGBColor(0x00, 0xFF, 0x7F) },
        { u"#123456", MakeRGBColor(0x12, 0x34, 0x56) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        EXPECT_EQ(TLumGraphics::HTMLToColor(c.text), c.color);
    }
    // Non-hex digits, a sign, a wrong length and an embedded blank each raise EConvertError.
    for (const char16_t* bad : { u"#GG0000", u"#-10000", u"#12", u"#1 2345" }) {
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_THROW(TLumGraphics::HTMLToColor(bad), EConvertError);
    }
}

TEST(GraphicsColors, ColorToHTMLAndChannelsResolveSystemColours)
{
    EXPECT_EQ(TLumGraphics::ColorToHTML(MakeRGBColor(0x12, 0xAB, 0xF0)), u"#12ABF0");
    // System colours such as clBtnFace are resolved to RGB first, so HTML text and channels match
    // the resolved value.
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(TLumGraphics::ColorToHTML(clBtnFace), TLumGraphics::ColorToHTML(face));
    EXPECT_EQ(TLumGraphics::GetColorRed(clBtnFace), face & 0xFF);
    EXPECT_EQ(TLumGraphics::GetColorGreen(MakeRGBColor(1, 2, 3)), 2);
    EXPECT_EQ(TLumGraphics::GetColorBlue(MakeRGBColor(1, 2, 3)), 3);
    // Six-digit output reads back to the same colour.
    EXPECT_EQ(TLumGraphics::HTMLToColor(TLumGraphics::ColorToHTML(0x0A0B0C)), 0x0A0B0C);
}

TEST(GraphicsColors, TextToColorStripsPrefixes)
{
    const TColor red = TLumGraphics::TextToColor(u"red");
    EXPECT_NE(red, 0);
    // Case does not matter, and a "cl" or "gc" prefix is dropped; unknown and empty names give 0.
    for (const char16_t* name : { u"clRed", u"Red", u"gcred", u"RED" })
        EXPECT_EQ(TLumGraphics::TextToColor(name), red) << StringToUtf8(name);
    EXPECT_EQ(TLumGraphics::TextToColor(u"nosuchcolour"), 0);
    EXPECT_EQ(TLumGraphics::TextToColor(u""), 0);
}

TEST(GraphicsHitTests, PointsOnEdgesAndDegenerateShapes)
{
    struct Case {
        TPointF point;
        bool inRect;
    };
    // Rectangles are half-open: the left and top edges are inside, the right and bottom edges
    // outside, for float and integer points alike.
    const Case cases[] = {
        { { 0, 0 }, true }, { { 9.99f, 9.99f }, true }, { { 10, 5 }, false }, { { 5, 10 }, false },
        { { -0.01f, 5 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
        EXPECT_EQ(TLumGraphics::PointInRect(c.point, TRectF(0, 0, 10, 10)), c.inRect);
    }
    EXPECT_FALSE(TLumGraphics::PointInRect(Point(10, 0), Rect(0, 0, 10, 10)));
    EXPECT_TRUE(TLumGraphics::PointInRect(Point(9, 9), Rect(0, 0, 10, 10)));

    // A radius of 0 or below contains nothing; (3, 4) lies at distance 5, on the circle, and
    // counts as inside, while (3, 4.1) does not.
    EXPECT_FALSE(TLumGraphics::PointInCircle({ 0, 0 }, { 0, 0 }, 0));
    EXPECT_FALSE(TLumGraphics::PointInCircle({ 0, 0 }, { 0, 0 }, -1));
    EXPECT_TRUE(TLumGraphics::PointInCircle({ 3, 4 }, { 0, 0 }, 5));
    EXPECT_FALSE(TLumGraphics::PointInCircle({ 3, 4.1f }, { 0, 0 }, 5));

    const TLumGraphicsPathPolygon triangle { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    EXPECT_TRUE(TLumGraphics::PointInPolygon(Point(2, 2), triangle));
    // (8, 8) lies beyond the hypotenuse x + y = 10, so it is outside the triangle.
    EXPECT_FALSE(TLumGraphics::PointInPolygon(Point(8, 8), triangle));
    TLumGraphicsPath path;
    path.AddPolygon(triangle);
    EXPECT_TRUE(TLumGraphics::PointInPath(Point(2, 2), &path));
    // A null path contains no point.
    EXPECT_FALSE(TLumGraphics::PointInPath(Point(2, 2), nullptr));
}

} // namespace

namespace {

// Text through the plain GDI context; the ink is every pixel that is not the
// background.
class GraphicsTextTest : public GraphicsTest {
protected:
    TRect Ink()
    {
        // The box starts inverted, so with no ink Right stays at or below Left, which callers
        // check with ASSERT_GT.
        TRect box { 60, 60, 0, 0 };
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (Pixel(x, y) != Background) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // A fixed font and black text keep sizes repeatable and the ink distinct from green.
        G->SetFontName(u"Arial");
        G->SetFontSize(10);
        G->SetFontColor(0);
    }
};

TEST_F(GraphicsTextTest, MeasuringEdgeCases)
{
    // Empty text measures as an empty rectangle; a rectangle narrower than a pixel (0.4) or
    // reversed gives height 0.
    EXPECT_EQ(G->CalculateText(u""), TRectF(0, 0, 0, 0));
    EXPECT_EQ(G->CalculateTextHeight(u"abc", TRectF(5, 5, 5.4f, 100)), 0);
    EXPECT_EQ(G->CalculateTextHeight(u"abc", TRectF(5, 5, 3, 100)), 0);

    const TRectF own = G->GetContext()->CalculateText(u"Some text", TRectF(0, 0, 10000, 10000), false);
    const TRectF r = G->CalculateText(u"Some text");
    // CalculateText reports one pixel more at the bottom than the context itself, with the same
    // right edge.
    EXPECT_EQ(r.Bottom, own.Bottom + 1);
    EXPECT_EQ(r.Right, own.Right);
    // The integer form rounds each edge of the float result.
    EXPECT_EQ(G->CalculateTextInt(u"Some text"),
        Rect(RoundToInt(r.Left), RoundToInt(r.Top), RoundToInt(r.Right), RoundToInt(r.Bottom)));
    EXPECT_EQ(G->CalculateTextWidth(u"Some text", Rect(0, 0, 10000, 10000)), RoundToInt(r.Width()));
}

TEST_F(GraphicsTextTest, NativeContextMeasuresPlainTextOnePixelTaller)
{
    auto native = TLumGraphics::CreateBitmapCanvas(100, 100, true, false);
    native->BeginScene();
    const TRectF own = native->GetContext()->CalculateText(u"Some text", TRectF(0, 0, 10000, 10000), false);
    EXPECT_EQ(native->CalculateText(u"Some text").Bottom, own.Bottom + 1);
    native->EndScene();
}

TEST_F(GraphicsTextTest, OptimizedLineBreaksMeasureLineByLine)
{
    const float first = G->CalculateTextHeight(u"first");
    const float second = G->CalculateTextHeight(u"second");
    // With optimised markup drawing, "<BR/>" splits the text in either case, and each line is
    // measured on its own.
    G->SetOptimizedHTMLDrawing(true);
    for (const char16_t* text : { u"first<BR/>second", u"first<br/>second" }) {
        SCOPED_TRACE(StringToUtf8(text));
        const TRectF r = G->CalculateText(text, TRectF(3, 4, 300, 300));
        EXPECT_EQ(r.Top, 4);
        EXPECT_EQ(r.Right, 300) << "left and right stay those of the rectangle";
        // The height is the sum of the line heights, while Top and Right stay those of the
        // rectangle.
        EXPECT_FLOAT_EQ(r.Height(), first + second);
    }
    Clear();
    G->DrawText(TRectF(0, 0, 60, 60), u"ab<BR/>cd", false, gtaLeading, gtaLeading);
    const TRect two = Ink();
    Clear();
    G->DrawText(TRectF(0, 0, 60, 60), u"ab", false, gtaLeading, gtaLeading);
    const TRect one = Ink();
    // A second line more than 5 pixels lower shows that the break took effect when drawing.
    EXPECT_GT(two.Bottom, one.Bottom + 5) << "the second line is drawn below the first";
}

TEST_F(GraphicsTextTest, PlacementMinimumSizeAndPlainMarkup)
{
    struct Case {
        const char* name;
        const char16_t* text;
        TRectF rect;
        float minHeight;
        bool html;
        int centreY;
    };
    // A minimum height of 50 in a rectangle 20 high centres the text in 0..50, at 25, not at 10;
    // plain text and markup behave alike.
    const Case cases[] = {
        { "plain centred", u"Hg", { 0, 0, 60, 60 }, -1, true, 30 },
        { "markup centred", u"<b>Hg</b>", { 0, 0, 60, 60 }, -1, true, 30 },
        { "plain, minimum height", u"Hg", { 0, 0, 60, 20 }, 50, true, 25 },
        { "markup, minimum height", u"<b>Hg</b>", { 0, 0, 60, 20 }, 50, true, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        G->DrawText(c.rect, c.text, false, gtaCenter, gtaCenter, gttNone, 0, -1, c.minHeight, c.html);
        const TRect ink = Ink();
        ASSERT_GT(ink.Right, ink.Left);
        EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 30, 3);
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, c.centreY, 3);
    }
    // Without markup support the tags are text.
    Clear();
    G->DrawText(TRectF(0, 0, 60, 60), u"<b>x</b>", false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, false);
    const TRect tags = Ink();
    Clear();
    G->DrawText(TRectF(0, 0, 60, 60), u"<b>x</b>", false, gtaLeading, gtaLeading);
    // Tags drawn as text make the ink more than 10 pixels wider than the formatted "x".
    EXPECT_GT(tags.Width(), Ink().Width() + 10);
}

TEST_F(GraphicsTextTest, DrawingKeepsTheFillColourAndTestingAnchorsDrawsNoPlainText)
{
    G->SetFillColor(0x123456);
    G->SetFontColor(GraphicsRed);
    for (const char16_t* text : { u"plain", u"<b>bold</b>" }) {
        SCOPED_TRACE(StringToUtf8(text));
        G->DrawText(TRectF(0, 0, 60, 60), text);
        EXPECT_EQ(G->GetContext()->GetFillColor(), 0x123456);
    }
    Clear();
    // With anchor testing on at (5, 5), plain text yields no anchor and nothing is drawn.
    EXPECT_EQ(G->DrawText(TRectF(0, 0, 60, 60), u"plain", false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true,
                  true, 5, 5),
        u"");
    EXPECT_EQ(CountPixels(Background), 60 * 60);

    const String link = u"<a href=\"target\">link</a>";
    const float w = G->CalculateTextWidth(u"link");
    String id, value, type;
    // The overload with id, value and type returns the href when the point falls inside the link
    // (half its width) and empty 20 pixels past it.
    EXPECT_EQ(G->DrawText(TRectF(0, 0, 60, 60), link, id, value, type, false, gtaLeading, gtaLeading, gttNone, 0, -1,
                  -1, true, true, w / 2, 5),
        u"target");
    EXPECT_EQ(G->DrawText(TRectF(0, 0, 60, 60), link, false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, true,
                  w + 20, 5),
        u"");
    // The fill colour set before drawing survives both markup and plain text.
    EXPECT_EQ(G->GetContext()->GetFillColor(), 0x123456);
}

} // namespace

namespace {

TEST_F(GraphicsTest, TextureFillsStayInsideTheShapeRectangle)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.GetCanvas()->GetBrush()->SetColor(GraphicsBlue);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    TLumBitmap texture;
    texture.Assign(&bitmap);

    struct Case {
        const char* name;
        TLumGraphicsTextureMode mode;
        int blue;
        TPoint inside;
    };
    // The rectangle (5, 5, 35, 40) is three tiles wide and three and a half high.
    const Case cases[] = {
        { "original", gtmOriginal, 100, { 5, 5 } },
        { "stretch", gtmStretch, 30 * 35, { 34, 39 } },
        { "fit", gtmFit, 30 * 30, { 20, 20 } },
        { "center", gtmCenter, 100, { 20, 22 } },
        { "tile", gtmTile, 30 * 35, { 34, 39 } },
    };
    G->SetStrokeKind(gskNone);
    G->GetFill()->SetTexture(&texture);
    G->SetFillKind(gfkTexture);
    // A rectangle draws its texture even with no fill colour, unlike the arc below.
    G->SetFillColor(gcNull);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        G->GetFill()->SetTextureMode(c.mode);
        G->DrawRectangle(TRectF(5, 5, 35, 40));
        EXPECT_EQ(CountPixels(GraphicsBlue), c.blue);
        EXPECT_EQ(Pixel(c.inside.X, c.inside.Y), GraphicsBlue);
        // Points just below and right of the rectangle stay green in every mode.
        EXPECT_EQ(Pixel(10, 42), Background);
        EXPECT_EQ(Pixel(37, 10), Background);
    }

    // An arc draws its texture only when the fill has a colour.
    G->GetFill()->SetTextureMode(gtmStretch);
    Clear();
    G->DrawArc(TPointF(20, 20), TPointF(10, 10), 0, 90);
    EXPECT_EQ(CountPixels(GraphicsBlue), 0);
    G->SetFillColor(GraphicsRed);
    G->DrawArc(TPointF(20, 20), TPointF(10, 10), 0, 90);
    EXPECT_GT(CountPixels(GraphicsBlue), 0);
}

// A tiled fill keeps inside the clip its caller set, on either context:
// through the drawing object or on the canvas before the object was made.
// The tiles' own clip only narrows it.
TEST(GraphicsClip, ATiledFillStaysInsideTheCallersClip)
{
    // GDI+ is started before the module check, so the native cases are skipped only when the
    // module is really absent.
    LumGDIPlusClasses::EnsureGdiplusUnit();
    TBitmap tile;
    tile.SetSize(10, 10);
    tile.GetCanvas()->GetBrush()->SetColor(GraphicsBlue);
    tile.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    TLumBitmap texture;
    texture.Assign(&tile);
    enum class CallerClip { DrawingObject, Canvas };
    for (const bool native : { false, true })
        for (const CallerClip clip : { CallerClip::DrawingObject, CallerClip::Canvas }) {
            SCOPED_TRACE(testing::Message() << (native ? "GDI+" : "plain")
                                            << (clip == CallerClip::Canvas ? ", canvas clip" : ", drawing object's clip"));
            if (native && !LumGDIPlusApi::GdiplusModule())
                continue;
            TBitmap target;
            target.SetSize(60, 60);
            TCanvas* canvas = target.GetCanvas();
            canvas->GetBrush()->SetColor(Background);
            canvas->FillRect(Rect(0, 0, 60, 60));
            // The clip is set on the canvas before the drawing object exists, to show the object
            // keeps it.
            if (clip == CallerClip::Canvas)
                IntersectClipRect(canvas->GetHandle(), 0, 0, 20, 20);
            {
                TLumGraphics g(canvas, native);
                g.BeginScene();
                g.SetStrokeKind(gskNone);
                g.GetFill()->SetTexture(&texture);
                g.GetFill()->SetTextureMode(gtmTile);
                g.SetFillKind(gfkTexture);
                g.SetFillColor(gcNull);
                // The canvas state is saved so the object's clip is lifted again at RestoreState.
                auto state = g.SaveState(true);
                if (clip == CallerClip::DrawingObject)
                    g.ClipRect(TRectF(0, 0, 20, 20));
                // Three tiles wide and three and a half high.
                g.DrawRectangle(TRectF(5, 5, 35, 40));
                g.RestoreState(std::move(state), true);
                g.EndScene();
            }
            // GetPixel gives CLR_INVALID outside the clip region, so the clip is removed before
            // counting.
            SelectClipRgn(canvas->GetHandle(), nullptr);
            int inside = 0, outside = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    if ((canvas->GetPixel(x, y) & 0xFFFFFF) == GraphicsBlue)
                        ++(x < 20 && y < 20 ? inside : outside);
            // The rectangle starts at 5 and the clip ends at 20, leaving 15x15 = 225 blue pixels.
            EXPECT_EQ(inside, 15 * 15);
            EXPECT_EQ(outside, 0);
        }
}

} // namespace

namespace {

TEST_F(GraphicsTest, JSONCarriesStateAndMarkupSettings)
{
    G->SetHighlightColor(0x112233);
    G->SetURLUnderline(false);
    G->SetFillColor(GraphicsRed);
    G->SetStrokeWidth(3);
    const String json = G->GetJSON();
    auto other = TLumGraphics::CreateBitmapCanvas(4, 4, false, false);
    // Loading the JSON sets highlight colour, URL underline, fill and stroke width, and passes the
    // fill colour on to the context.
    other->SetJSON(json);
    EXPECT_EQ(other->GetHighlightColor(), 0x112233);
    EXPECT_FALSE(other->GetURLUnderline());
    EXPECT_EQ(other->GetFill()->GetColor(), GraphicsRed);
    EXPECT_EQ(other->GetContext()->GetFillColor(), GraphicsRed) << "loading reaches the context";
    EXPECT_EQ(other->GetStroke()->GetWidth(), 3);
}

} // namespace

namespace {

TEST_F(GraphicsTest, PolygonsAndPathsFollowTheSameVisibilityAndIgnoreMissingPaths)
{
    const TLumGraphicsPathPolygon square { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } };
    G->SetStrokeColor(GraphicsBlue);
    G->SetFillColor(gcNull);
    // With no fill colour, only the outline is drawn and the middle stays green.
    G->DrawPolygon(square);
    EXPECT_EQ(Pixel(25, 25), Background);
    EXPECT_EQ(Pixel(10, 25), GraphicsBlue);

    Clear();
    G->SetFillColor(GraphicsRed);
    G->SetStrokeKind(gskNone);
    TLumGraphicsPath path;
    path.AddPolygon(square);
    // With stroke kind none, the path draws only its fill, with no blue anywhere.
    G->DrawPath(&path, pdmPolygon);
    EXPECT_EQ(Pixel(25, 25), GraphicsRed);
    EXPECT_EQ(CountPixels(GraphicsBlue), 0);

    Clear();
    // Null paths, for drawing and for focus, draw nothing.
    G->DrawPath(nullptr);
    G->DrawFocusPath(nullptr, GraphicsBlue);
    EXPECT_EQ(CountPixels(Background), 60 * 60);
}

} // namespace
