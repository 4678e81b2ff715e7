/*
 * Tests the image list: Strip and White build source and target bitmaps, Add and AddMasked cut a
 * strip into images of the list's width and set their transparency, and Draw or GetBitmap bring
 * one image back out so single pixels can be checked. Each test makes its own list. Transparency
 * is either a colour (AddMasked) or a mask bitmap (Add). The colour depth set before adding
 * decides whether a source pixel's alpha is kept.
 */
#include <gtest/gtest.h>

#include "platform/vcl/ImgList.h"

namespace {

// The colour handed to AddMasked: in the masked tests below, image pixels of exactly this colour
// draw as see-through.
constexpr TColor ListMagenta = 0xFF00FF;

// A strip of `count` 4 x 4 images, image i filled with colours[i].
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& colours)
{
    // Each colour takes 4 px of width, so three colours make a 12 px strip that cuts into three
    // images at a list width of 4.
    auto b = std::make_unique<TBitmap>(int(colours.size()) * 4, 4);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        b->GetCanvas()->GetBrush()->SetColor(colours[i]);
        b->GetCanvas()->FillRect(Bounds(int(i) * 4, 0, 4, 4));
    }
    return b;
}

std::unique_ptr<TBitmap> White(int w, int h)
{
    // A white target, so a pixel left untouched by Draw reads back as clWhite.
    auto b = std::make_unique<TBitmap>(w, h);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

} // namespace

TEST(ImageList, AddCutsStripsIntoImagesOfTheListWidth)
{
    TImageList list(4, 4);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Add returns the index of the first image it adds. Three images fill 0..2, so the next strip
    // starts at 3. OnChange fires once per Add, not once per image, hence 2.
    EXPECT_EQ(list.Add(Strip({ clRed, clLime, clBlue }).get(), nullptr), 0);
    EXPECT_EQ(list.Add(Strip({ clYellow }).get(), nullptr), 3);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.GetImage(1).At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(list.GetImage(3).At(3, 3), 0xFFFFFF00u);

    // Narrower than one image: nothing is added.
    TBitmap narrow(3, 4);
    // At 3 px wide the bitmap holds no whole 4 px image, so Add returns -1 and adds nothing.
    EXPECT_EQ(list.Add(&narrow, nullptr), -1);
    EXPECT_EQ(list.GetCount(), 4);

    list.Delete(0);
    // Deleting image 0 shifts the lime image from index 1 to 0.
    EXPECT_EQ(list.GetImage(0).At(0, 0), 0xFF00FF00u);
    // After the delete only 0..2 exist, so 3 is out of range.
    EXPECT_THROW(list.Delete(3), EListError);
    EXPECT_THROW(list.GetImage(-1), EListError);

    list.SetWidth(8);
    EXPECT_EQ(list.GetCount(), 0) << "a new size empties the list";
}

TEST(ImageList, MasksMakePixelsTransparent)
{
    auto image = Strip({ clRed });
    image->GetCanvas()->SetPixel(1, 1, ListMagenta);
    auto mask = White(4, 4);
    mask->GetCanvas()->GetBrush()->SetColor(clBlack);
    // Black covers columns 0-1 and white covers 2-3. The cases below show the white part drawn
    // clear and the black part drawn solid.
    mask->GetCanvas()->FillRect(Rect(0, 0, 2, 4));

    TImageList list(4, 4);
    const int byColour = list.AddMasked(image.get(), ListMagenta);
    const int byMask = list.Add(image.get(), mask.get());
    const struct {
        int Index;
        TPoint Clear;
        TPoint Solid;
    } cases[] = { { byColour, { 1, 1 }, { 2, 2 } }, { byMask, { 3, 0 }, { 0, 0 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        auto target = White(4, 4);
        list.Draw(target->GetCanvas(), 0, 0, c.Index);
        EXPECT_EQ(target->GetCanvas()->GetPixel(c.Clear.X, c.Clear.Y), clWhite);
        EXPECT_EQ(target->GetCanvas()->GetPixel(c.Solid.X, c.Solid.Y), clRed);
    }

    // Without masking every pixel is drawn.
    TImageList opaque(4, 4);
    // With masking off, AddMasked keeps the magenta pixel and Draw paints it as is.
    opaque.SetMasked(false);
    opaque.AddMasked(image.get(), ListMagenta);
    auto target = White(4, 4);
    opaque.Draw(target->GetCanvas(), 0, 0, 0);
    EXPECT_EQ(target->GetCanvas()->GetPixel(1, 1), ListMagenta);
}

TEST(ImageList, GreyedImagesAreEmbossedInButtonColours)
{
    TImageList list(4, 4);
    auto image = Strip({ clRed });
    image->GetCanvas()->GetBrush()->SetColor(ListMagenta);
    // Only the left half stays red. The magenta right half is transparent, so the shape is 2 x 4
    // px.
    image->GetCanvas()->FillRect(Rect(2, 0, 4, 4));
    list.AddMasked(image.get(), ListMagenta);
    auto target = White(6, 6);
    // Drawn at (1,1), so target (3,2) is image pixel (2,1), just right of the shape, and target
    // (4,2) lies beyond the highlight.
    list.Draw(target->GetCanvas(), 1, 1, 0, false);
    TCanvas* c = target->GetCanvas();
    EXPECT_EQ(c->GetPixel(1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c->GetPixel(3, 2), ColorToRGB(clBtnHighlight)) << "the highlight shows right of the shape";
    EXPECT_EQ(c->GetPixel(4, 2), clWhite);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NE(c->GetPixel(x, y), clRed) << x << "," << y;
}

TEST(ImageList, ColourDepthDecidesWhetherAlphaIsKept)
{
    TImageFrame f;
    f.Width = 4;
    f.Height = 4;
    f.Pixels.assign(16, 0x60FF0000);
    // One pixel's alpha differs from the others, so it can be told apart after the depth has been
    // applied.
    f.Pixels[0] = 0xA0FF0000;
    TBitmap half;
    half.SetImageFrame(f);
    const struct {
        TColorDepth Depth;
        std::uint32_t First;
        std::uint32_t Rest;
    } cases[] = { { cd32Bit, 0xA0FF0000, 0x60FF0000 }, { cd24Bit, 0xFFFF0000, 0x00FF0000 },
        { cdDeviceDependent, 0xFFFF0000, 0x00FF0000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Depth));
        TImageList list(4, 4);
        list.SetColorDepth(c.Depth);
        list.Add(&half, nullptr);
        EXPECT_EQ(list.GetImage(0).At(0, 0), c.First);
        EXPECT_EQ(list.GetImage(0).At(1, 0), c.Rest);
    }
}

TEST(ImageList, GetBitmapCopiesOneImageWithItsTransparency)
{
    TImageList list(4, 4);
    list.SetColorDepth(cd32Bit);
    auto image = Strip({ clRed, clBlue });
    // Pixel (4,0) is the first pixel of image 1. As the masked colour it comes out with zero alpha
    // in the 32-bit copy.
    image->GetCanvas()->SetPixel(4, 0, ListMagenta);
    list.AddMasked(image.get(), ListMagenta);
    TBitmap out;
    ASSERT_TRUE(list.GetBitmap(1, &out));
    EXPECT_EQ(out.GetWidth(), 4);
    EXPECT_EQ(out.GetPixelFormat(), pf32bit);
    EXPECT_EQ(out.GetImageFrame().At(0, 0) >> 24, 0u);
    EXPECT_EQ(out.GetImageFrame().At(1, 0), 0xFF0000FFu);
    // With two images, index 2 is out of range. GetBitmap reports it by returning false where
    // GetImage throws.
    EXPECT_FALSE(list.GetBitmap(2, &out));
}
