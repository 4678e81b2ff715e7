/*
 * Checks how pictures are sized, placed and drawn. GetAspectSize and GetBitmapDrawRectangle are
 * tested as plain calculations. The drawing tests paint on a memory DC, and Finish ends the scene
 * and returns the box of non-white pixels. Named and scaled pictures come from a fake source that
 * records each name it is asked for, so the order of lookups can be checked as well as the result.
 * The draw fixture binds the canvas to the DC before making the drawing object, and in TearDown
 * destroys the object before the handle is detached.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "graphics/LumBitmap.h"
#include "graphics/LumGraphics.h"
#include "graphics/LumSVGParser.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/gdi/PixelProbe.h"

namespace {

constexpr COLORREF PictureWhite = RGB(255, 255, 255);
// TColor keeps red in the low byte, as a COLORREF does, so 0x0000FF is red and 0xFF0000 is blue;
// the red square is later compared with RGB(255, 0, 0).
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

// A picture of the given size in blue with a red square (ARed) on it.
std::unique_ptr<TLumBitmap> MakePicture(int AWidth, int AHeight, TRect ARed = {})
{
    TBitmap bitmap;
    bitmap.SetSize(AWidth, AHeight);
    bitmap.GetCanvas()->GetBrush()->SetColor(Blue);
    bitmap.GetCanvas()->FillRect(TRect { 0, 0, AWidth, AHeight });
    bitmap.GetCanvas()->GetBrush()->SetColor(Red);
    // With the default ARed the rectangle is empty, so nothing is filled and the picture stays all
    // blue.
    bitmap.GetCanvas()->FillRect(ARed);
    auto picture = std::make_unique<TLumBitmap>();
    picture->Assign(&bitmap);
    return picture;
}

// Named pictures, recording every name asked for.
class TFakeSource : public TLumGraphicsPictureSource {
public:
    // Records the name before the lookup, misses included, so a test can check which names were
    // tried and in what order. An unknown name gives null.
    TPicture* FindBitmap(const String& AName) override
    {
        Asked.push_back(AName);
        auto it = Pictures.find(AName);
        return it == Pictures.end() ? nullptr : it->second.get();
    }
    // The map owns the pictures, so the pointers FindBitmap hands out stay valid as long as the
    // source lives.
    std::map<String, std::unique_ptr<TLumBitmap>> Pictures;
    std::vector<String> Asked;
};

struct AspectCase {
    // W0 and H0 are the natural size, NW and NH the target, and W and H the expected result.
    float W0, H0, NW, NH;
    bool Aspect, Stretch;
    float W, H;
};

TEST(GraphicsPicturesTest, AspectSizeFollowsTheFlags)
{
    // Worked case: 100x50 into 50x50 with aspect scales by the smaller ratio, min(0.5, 1) = 0.5,
    // giving 50x25. Without aspect and without stretch, 200x200 keeps its natural size even in a
    // 100x60 target.
    const AspectCase cases[] = {
        { 100, 50, 50, 50, true, false, 50, 25 },    // scaled down to fit
        { 50, 100, 50, 50, true, false, 25, 50 },
        { 20, 20, 100, 100, true, false, 20, 20 },   // smaller than the target: natural size
        { 20, 20, 100, 100, true, true, 100, 100 },  // unless stretched
        { 20, 10, 100, 100, true, true, 100, 50 },
        { 20, 20, 100, 0, true, true, 0, 0 },        // a target without height shows nothing
        { 0, 20, 100, 100, true, false, 0, 0 },
        { 20, 20, 100, 60, false, true, 100, 60 },
        { 200, 200, 100, 60, false, false, 200, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W0 << "x" << c.H0 << " into " << c.NW << "x" << c.NH);
        // Both start at -1, so a case passes only if GetAspectSize writes both values.
        float w = -1, h = -1;
        TLumGraphics::GetAspectSize(w, h, c.W0, c.H0, c.NW, c.NH, c.Aspect, c.Stretch, false);
        EXPECT_FLOAT_EQ(w, c.W);
        EXPECT_FLOAT_EQ(h, c.H);
    }
}

struct RectCase {
    int PW, PH;
    TRectF Target;
    bool Aspect, Stretch, Center, Crop;
    TRectF Expected;
};

TEST(GraphicsPicturesTest, DrawRectanglePlacesAndRoundsHalfToEven)
{
    // Centring 100x50 in 50x50 gives 50x25 with 25 pixels spare; half of that is 12.5, rounded to
    // 12, so the bottom is 37. In a target 52 high, 13.5 rounds to 14 and the bottom is 39. Crop
    // centres 40x40 on the target's centre 15, giving -5..35.
    const RectCase cases[] = {
        { 100, 50, { 0, 0, 50, 50 }, true, false, false, false, { 0, 0, 50, 25 } },
        { 100, 50, { 0, 0, 50, 50 }, true, false, true, false, { 0, 12, 50, 37 } },  // 12.5 -> 12
        { 100, 50, { 0, 0, 50, 52 }, true, false, true, false, { 0, 14, 50, 39 } },  // 13.5 -> 14
        { 40, 40, { 10, 10, 20, 20 }, false, false, false, false, { 10, 10, 50, 50 } },
        // Cropping keeps the natural size centred, reaching beyond the target.
        { 40, 40, { 10, 10, 20, 20 }, false, false, false, true, { -5, -5, 35, 35 } },
    };
    // A 4x4 canvas is enough, because GetBitmapDrawRectangle only calculates.
    auto g = TLumGraphics::CreateBitmapCanvas(4, 4, false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PW << "x" << c.PH);
        auto picture = MakePicture(c.PW, c.PH);
        TRectF r = g->GetBitmapDrawRectangle(c.Target, picture.get(), c.Aspect, c.Stretch, c.Center, c.Crop);
        EXPECT_FLOAT_EQ(r.Left, c.Expected.Left);
        EXPECT_FLOAT_EQ(r.Top, c.Expected.Top);
        EXPECT_FLOAT_EQ(r.Right, c.Expected.Right);
        EXPECT_FLOAT_EQ(r.Bottom, c.Expected.Bottom);
    }
    // A null picture yields a rectangle with zero Right and Bottom.
    TRectF none = g->GetBitmapDrawRectangle(TRectF { 1, 2, 3, 4 }, nullptr);
    EXPECT_EQ(none.Right, 0);
    EXPECT_EQ(none.Bottom, 0);
}

class GraphicsPictureDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Canvas.SetHandle(Dc.DC);
        G = std::make_unique<TLumGraphics>(&Canvas, false);
        G->BeginScene();
    }
    void TearDown() override
    {
        G.reset();
        Canvas.SetHandle(nullptr);
    }
    // Ends the scene before the DC's pixels are read. When nothing was inked, the returned box has
    // Right 0, which several tests rely on.
    RECT Finish()
    {
        G->EndScene();
        return Dc.InkBox(PictureWhite);
    }

    TMemDC Dc { 120, 100 };
    TCanvas Canvas;
    std::unique_ptr<TLumGraphics> G;
};

TEST_F(GraphicsPictureDrawTest, WithoutFlagsThePictureKeepsItsNaturalSize)
{
    auto picture = MakePicture(30, 20);
    // With every flag off, the target only gives the top-left corner: 30x20 at (5,6) inks 5..35 by
    // 6..26.
    G->DrawBitmap(TRectF { 5, 6, 15, 10 }, picture.get(), false, false, false, false);
    RECT ink = Finish();
    EXPECT_EQ(ink.Left, 5);
    EXPECT_EQ(ink.Top, 6);
    EXPECT_EQ(ink.Right, 35);
    EXPECT_EQ(ink.Bottom, 26);
}

TEST_F(GraphicsPictureDrawTest, AZeroHighTargetDrawsNothing)
{
    auto picture = MakePicture(30, 20);
    // A target of zero height draws nothing even with aspect, stretch and centre set; a null
    // picture draws nothing too.
    G->DrawBitmap(TRectF { 5, 6, 50, 6 }, picture.get(), true, true, true, false);
    G->DrawBitmap(TRectF { 5, 6, 50, 60 }, nullptr);
    RECT ink = Finish();
    EXPECT_EQ(ink.Right, 0);
}

TEST_F(GraphicsPictureDrawTest, PartShowsExactlyTheSourceRectangle)
{
    auto picture = MakePicture(100, 100, TRect { 10, 10, 30, 30 });
    // The first rectangle is the source, and it is exactly the red square, so the whole 20x20
    // destination turns red and the pixels just past it stay white.
    G->DrawBitmapPart(TRectF { 10, 10, 30, 30 }, TRectF { 0, 0, 20, 20 }, picture.get(), false, false, false,
        false);
    Finish();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Dc.At(x, y), RGB(255, 0, 0)) << x << "," << y;
    EXPECT_EQ(Dc.At(20, 5), PictureWhite);
    EXPECT_EQ(Dc.At(5, 20), PictureWhite);
}

TEST_F(GraphicsPictureDrawTest, PartOfAnEmptyRectangleDrawsAndReturnsNothing)
{
    auto picture = MakePicture(100, 100);
    // A destination of zero width, then a source of zero height: neither draws.
    G->DrawBitmapPart(TRectF { 10, 10, 10, 30 }, TRectF { 0, 0, 20, 20 }, picture.get());
    G->DrawBitmapPart(TRectF { 10, 10, 30, 30 }, TRectF { 0, 20, 20, 20 }, picture.get());
    // The synchronous form takes the source first and then the destination; a destination of zero
    // width returns null.
    EXPECT_EQ(G->DrawBitmapPartSync(10, 10, 30, 30, 0, 0, 0, 20, picture.get()), nullptr);
    EXPECT_EQ(Finish().Right, 0);

    // The returned picture has the size of the source part, 20x15, not that of the 1x1
    // destination.
    auto part = G->DrawBitmapPartSync(10, 10, 30, 25, 0, 0, 1, 1, picture.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 20);
    EXPECT_EQ(part->GetHeight(), 15);
}

TEST_F(GraphicsPictureDrawTest, NamedPicturesPreferTheScaledVariant)
{
    TFakeSource source;
    source.Pictures[u"icon"] = MakePicture(10, 10);
    // With scaling on at 2, "icon_2" is asked for first and "icon" is the fallback.
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(&source, u"icon", true, 2), source.Pictures[u"icon"].get());
    EXPECT_EQ(source.Asked, (std::vector<String> { u"icon_2", u"icon" }));

    source.Pictures[u"icon_2"] = MakePicture(20, 20);
    source.Pictures[u"icon_1.5"] = MakePicture(15, 15);
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(&source, u"icon", true, 2), source.Pictures[u"icon_2"].get());
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(&source, u"icon", true, 1.5f),
        source.Pictures[u"icon_1.5"].get());
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(&source, u"icon", false, 2), source.Pictures[u"icon"].get());
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(&source, u"", true, 2), nullptr);
    EXPECT_EQ(TLumGraphics::GetBitmapFromPictureContainer(nullptr, u"icon", true, 2), nullptr);

    G->SetPictureContainer(&source);
    // The "icon_2" picture is 20x20 and drawn at natural size, so the ink ends at 20,20; the
    // missing name adds no ink.
    G->DrawBitmapWithName(TRectF { 0, 0, 100, 100 }, u"icon", true, 2, false, false, false, false);
    G->DrawBitmapWithName(TRectF { 0, 0, 100, 100 }, u"missing", true, 2);
    RECT ink = Finish();
    EXPECT_EQ(ink.Right, 20);
    EXPECT_EQ(ink.Bottom, 20);
}

TEST_F(GraphicsPictureDrawTest, ScaledItemWithoutPictureFallsBackToTheContainer)
{
    TFakeSource source;
    source.Pictures[u"logo"] = MakePicture(12, 8);
    TLumScaledBitmaps bitmaps;
    // Only a name is registered for scale 2, with no picture, so GetScaledBitmap resolves it
    // through the container.
    bitmaps.AddBitmapName(u"logo", 2);
    EXPECT_EQ(TLumGraphics::GetScaledBitmap(&bitmaps, 2, &source), source.Pictures[u"logo"].get());
    EXPECT_EQ(TLumGraphics::GetScaledBitmap(nullptr, 2, &source), nullptr);

    G->SetPictureContainer(&source);
    G->DrawScaledBitmap(TRectF { 0, 0, 50, 50 }, &bitmaps, 2, false, false, false, false);
    RECT ink = Finish();
    EXPECT_EQ(ink.Right, 12);
    EXPECT_EQ(ink.Bottom, 8);
}

TEST_F(GraphicsPictureDrawTest, PartOfAnSVGPictureDrawsTheWholeDrawing)
{
    // The SVG importer is registered before the stream is loaded.
    RegisterLumGraphicsSVGImport();
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
                            "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000FF\"/></svg>";
    TMemoryStream stream;
    stream.Write(svg.data(), int(svg.size()));
    stream.SetPosition(0);
    TLumBitmap picture;
    picture.SetGraphic(nullptr);
    auto graphic = std::make_unique<TLumSVGBitmap>();
    graphic->LoadFromStream(stream);
    picture.SetGraphic(graphic.get());
    ASSERT_TRUE(picture.HasSVG());

    // The source rectangle plays no part: the drawing fills the destination.
    G->DrawBitmapPart(TRectF { 0, 0, 2, 2 }, TRectF { 10, 10, 50, 50 }, &picture, false, true, false, false);
    // For an SVG picture the synchronous part call returns null.
    EXPECT_EQ(G->DrawBitmapPartSync(0, 0, 2, 2, 10, 10, 50, 50, &picture), nullptr);
    RECT ink = Finish();
    EXPECT_NEAR(ink.Left, 10, 1);
    EXPECT_NEAR(ink.Top, 10, 1);
    EXPECT_NEAR(ink.Right, 50, 1);
    EXPECT_NEAR(ink.Bottom, 50, 1);
    // The rectangle covers the whole view box, so the middle of the destination is pure blue.
    EXPECT_EQ(Dc.At(30, 30), RGB(0, 0, 255));
}

} // namespace
