/*
 * Checks the graphics layer with gtest cases covering colour conversion, font size rules, canvas
 * drawing on bitmaps, the bitmap, PNG, JPEG, GIF and icon formats, and TPicture's format detection
 * and registry. Most tests build a small image with the helpers below, draw on it or save it, and
 * then compare pixels or bytes read back. Saved data is reloaded into fresh objects, so each round
 * trip goes through both the encoder and the decoder. A local TTestPicture class is registered and
 * unregistered within one test to show that format detection follows the registry.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/gdi/SysColors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/GIFImg.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/JPEG.h"
#include "platform/vcl/PngImage.h"
#include "tests/support/Fixtures.h"

namespace {

// Key colour for pixels that transparency, masking and BrushCopy treat specially.
constexpr TColor Magenta = 0xFF00FF;

// A bitmap filled with one colour.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor color, TPixelFormat format = pfDevice)
{
    // Sets the format before the size, then fills the whole rectangle with the brush so every
    // pixel starts as the given colour.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(format);
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

TImageFrame Frame(int w, int h, std::uint32_t argb)
{
    TImageFrame f;
    f.Width = w;
    f.Height = h;
    // Width and height are widened to size_t before multiplying so the pixel count cannot overflow
    // int, and every pixel gets the same ARGB value.
    f.Pixels.assign(std::size_t(w) * std::size_t(h), argb);
    return f;
}

TBytes Saved(TGraphic& g)
{
    TBytesStream s;
    g.SaveToStream(s);
    // The byte buffer is cut to the stream's size so only the written data is returned, because
    // tests compare these bytes exactly.
    TBytes b = s.GetBytes();
    b.resize(std::size_t(s.GetSize()));
    return b;
}

void WriteFile(const std::filesystem::path& path, const TBytes& bytes)
{
    // Binary mode keeps the bytes unchanged where text mode would translate line endings.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

String ToString(const std::filesystem::path& p)
{
    // The path goes through UTF-8 so non-ASCII directory names reach the String API intact.
    return Utf8ToString(p.string());
}

} // namespace

TEST(Colors, SystemColoursResolveThroughTheTableAndOthersPassThrough)
{
    // System colour constants resolve through GetSysColor, while plain RGB values such as clRed or
    // 0x123456 come back unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), TColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(clHighlight), TColor(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}

TEST(Colors, NamesAndNumbersBothWays)
{
    // Each pair must convert both ways: known colours by name, all others as "$" followed by eight
    // hex digits.
    const struct {
        TColor Color;
        const char16_t* Text;
    } Cases[] = { { clRed, u"clRed" }, { clWindow, u"clWindow" }, { clNone, u"clNone" }, { cl3DLight, u"cl3DLight" },
        { TColor(0x00102030), u"$00102030" }, { TColor(0xFF0000AB), u"$FF0000AB" } };
    for (const auto& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color);
    }
    // clSilver and clLtGray are one value: the first name is written.
    EXPECT_EQ(ColorToString(clLtGray), u"clSilver");
    // Names match regardless of case, and numbers are read as decimal or with a 0x prefix, so 255
    // is clRed and 0xFF000005 is clWindow.
    EXPECT_EQ(StringToColor(u"CLINFOBK"), clInfoBk);
    EXPECT_EQ(StringToColor(u"255"), clRed);
    EXPECT_EQ(StringToColor(u"0xFF000005"), clWindow);
    // Empty text, an unknown name, a hex value wider than 32 bits and trailing junk each raise
    // EConvertError.
    for (const char16_t* Bad : { u"", u"clNoSuch", u"$1FFFFFFFF", u"12x" }) {
        SCOPED_TRACE(StringToUtf8(Bad));
        EXPECT_THROW(StringToColor(Bad), EConvertError);
    }
}

TEST(Font, HeightAndSizeFollowTheSignRuleAtEachResolution)
{
    // The height is the point size times ppi over 72, rounded and negated. For example, 8 pt at 96
    // ppi is 10.67 px, giving -11, and at 144 ppi it is exactly -16. Going the other way, a height
    // of 16 px at 96 ppi gives 16*72/96 = 12, so the size is -12.
    const struct {
        int Ppi;
        int Size;
        int Height;
    } cases[] = {
        { 96, 8, -11 }, { 144, 8, -16 }, { 96, 10, -13 }, { 144, 10, -20 }, { 96, 9, -12 }, { 144, 9, -18 },
        // A positive height is the cell height: its size is negative.
        { 96, -12, 16 }, { 144, -8, 16 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ppi << " ppi, size " << c.Size);
        // A fresh font is used for each direction so SetSize and SetHeight are checked separately.
        TFont f;
        f.SetPixelsPerInch(c.Ppi);
        f.SetSize(c.Size);
        EXPECT_EQ(f.GetHeight(), c.Height);
        TFont g;
        g.SetPixelsPerInch(c.Ppi);
        g.SetHeight(c.Height);
        EXPECT_EQ(g.GetSize(), c.Size);
    }
}

TEST(Font, ResolutionChangeKeepsPixelsAndAssignAcrossResolutionsKeepsPoints)
{
    TFont f;
    // A 12 pt font gives -16 at the default resolution, which matches 96 ppi.
    f.SetSize(12);
    EXPECT_EQ(f.GetHeight(), -16);
    // Changing the resolution keeps the pixel height at -16, so the size becomes 16*72/144 = 8.
    f.SetPixelsPerInch(144);
    EXPECT_EQ(f.GetHeight(), -16);
    EXPECT_EQ(f.GetSize(), 8);

    TFont screen;
    screen.SetSize(10);
    screen.SetStyle({ fsBold });
    TFont hiDpi;
    hiDpi.SetPixelsPerInch(144);
    // Assign carries over the point size rather than the pixels, so 10 pt at 144 ppi becomes -20,
    // and the style is copied too.
    hiDpi.Assign(&screen);
    EXPECT_EQ(hiDpi.GetSize(), 10);
    EXPECT_EQ(hiDpi.GetHeight(), -20);
    EXPECT_EQ(hiDpi.GetStyle(), TFontStyles({ fsBold }));
}

TEST(Font, ChangesNotifyOnceAndRebuildTheHandle)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    // Setting a value equal to the current one does not notify, so the repeated name and colour
    // add nothing and four changes remain.
    f.SetName(u"Arial");
    f.SetName(u"Arial");
    f.SetHeight(-20);
    f.SetStyle({ fsBold, fsItalic });
    f.SetColor(clRed);
    f.SetColor(clRed);
    EXPECT_EQ(changes, 4);

    LOGFONTW lf;
    // GetObjectW reads the LOGFONTW behind the handle, where bold shows as FW_BOLD and italic as
    // lfItalic.
    ASSERT_EQ(GetObjectW(f.GetHandle(), sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(String(lf.lfFaceName), u"Arial");

    // After a style change, the next GetHandle returns a font with normal weight.
    f.SetStyle({});
    ASSERT_EQ(GetObjectW(f.GetHandle(), sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);

    // A handle's look comes back through SetHandle.
    TFont copy;
    // SetHandle reads the face name and height back from the given handle.
    copy.SetHandle(f.GetHandle());
    EXPECT_EQ(copy.GetName(), u"Arial");
    EXPECT_EQ(copy.GetHeight(), -20);
}

TEST(GraphicsObjects, PublishedPropertiesCarryThePlatformTypeNames)
{
    TFont font;
    TPen pen;
    TBrush brush;
    const struct {
        TObject* Object;
        const char16_t* Prop;
        const char16_t* TypeName;
    } cases[] = {
        { &font, u"Name", u"TFontName" }, { &font, u"Size", u"Integer" }, { &font, u"Height", u"Integer" },
        { &font, u"Color", u"TColor" }, { &font, u"Style", u"TFontStyles" }, { &font, u"Charset", u"TFontCharset" },
        { &font, u"Pitch", u"TFontPitch" }, { &font, u"Orientation", u"Integer" },
        { &font, u"Quality", u"TFontQuality" }, { &pen, u"Color", u"TColor" }, { &pen, u"Style", u"TPenStyle" },
        { &pen, u"Width", u"Integer" }, { &pen, u"Mode", u"TPenMode" }, { &brush, u"Color", u"TColor" },
        { &brush, u"Style", u"TBrushStyle" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Prop));
        // Each property must be published, and its type info must carry the expected type name.
        PPropInfo p = GetPropInfo(c.Object, c.Prop);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PropType->Name, c.TypeName);
    }
    // The font publishes exactly the nine properties listed above.
    EXPECT_EQ(GetPropList(&font).size(), 9u);

    // The RTTI setters reach the same state the getters read, and a style set is written as its
    // bit mask.
    SetOrdProp(&font, GetPropInfo(&font, u"Style"), TFontStyles({ fsUnderline }).Bits());
    EXPECT_TRUE(font.GetStyle().Contains(fsUnderline));
    SetStrProp(&font, GetPropInfo(&font, u"Name"), u"Verdana");
    EXPECT_EQ(font.GetName(), u"Verdana");
    SetOrdProp(&pen, GetPropInfo(&pen, u"Mode"), pmXor);
    EXPECT_EQ(pen.GetMode(), pmXor);
}

TEST(Brush, ColourOnAClearBrushMakesItSolid)
{
    TBrush b;
    // Setting a colour while the style is bsClear switches the brush to bsSolid.
    b.SetStyle(bsClear);
    b.SetColor(clRed);
    EXPECT_EQ(b.GetStyle(), bsSolid);
}

TEST(Canvas, DrawsWithTheCurrentObjectsAfterEachChange)
{
    auto bmp = Filled(20, 20, clWhite);
    TCanvas* c = bmp->GetCanvas();
    c->GetPen()->SetColor(clRed);
    c->MoveTo(0, 2);
    c->LineTo(10, 2);
    // The pen changes while selected: the next line must use the new one.
    c->GetPen()->SetColor(clBlue);
    c->MoveTo(0, 5);
    c->LineTo(10, 5);
    EXPECT_EQ(c->GetPixel(3, 2), clRed);
    EXPECT_EQ(c->GetPixel(3, 5), clBlue);
    EXPECT_EQ(c->GetPixel(10, 5), clWhite) << "a line excludes its end point";
    EXPECT_EQ(c->GetPenPos(), Point(10, 5));

    c->GetBrush()->SetColor(clLime);
    // FillRect covers the left and top edges but not the right and bottom ones, so (12,12) is
    // filled and (15,15) is not.
    c->FillRect(Rect(12, 12, 15, 15));
    EXPECT_EQ(c->GetPixel(12, 12), clLime);
    EXPECT_EQ(c->GetPixel(15, 15), clWhite);

    // With pmXor each pixel becomes the pen colour XOR the existing colour, here white XOR lime.
    c->GetPen()->SetMode(pmXor);
    c->GetPen()->SetColor(clWhite);
    c->MoveTo(12, 13);
    c->LineTo(15, 13);
    EXPECT_EQ(c->GetPixel(13, 13), TColor(0xFFFFFF ^ clLime));

    c->SetPixel(0, 19, clNavy);
    EXPECT_EQ(c->GetPixel(0, 19), clNavy);
}

TEST(Canvas, TextBackgroundFollowsTheBrushStyle)
{
    // Both brush styles are tried: a solid brush paints the text cell in its colour, while a clear
    // one leaves the white beneath.
    for (bool clear : { false, true }) {
        SCOPED_TRACE(clear ? "bsClear" : "bsSolid");
        auto bmp = Filled(80, 30, clWhite);
        TCanvas* c = bmp->GetCanvas();
        c->GetFont()->SetColor(clBlack);
        c->GetBrush()->SetColor(clYellow);
        if (clear)
            c->GetBrush()->SetStyle(bsClear);
        c->TextOut(2, 2, u"l");
        // Right of the narrow letter, inside the text cell.
        const TSize ext = c->TextExtent(u"l");
        EXPECT_EQ(c->GetPixel(2 + ext.cx - 1, 3), clear ? clWhite : clYellow);
        // TextOut leaves the pen position at the right end of the text, on the starting y.
        EXPECT_EQ(c->GetPenPos(), Point(2 + ext.cx, 2));
    }
}

TEST(Canvas, TextMeasuresGrowWithTheFontAndCalcRectMatchesTheExtent)
{
    TBitmap bmp(10, 10);
    TCanvas* c = bmp.GetCanvas();
    EXPECT_EQ(c->TextWidth(u""), 0);
    c->GetFont()->SetSize(8);
    const TSize small = c->TextExtent(u"Hello world");
    c->GetFont()->SetSize(16);
    const TSize big = c->TextExtent(u"Hello world");
    EXPECT_GT(big.cx, small.cx);
    EXPECT_GT(big.cy, small.cy);

    // With tfCalcRect the rectangle is resized to fit the text instead of being drawn, so width
    // 1000 and height 0 become the single-line extent.
    TRect r = Rect(0, 0, 1000, 0);
    String text = u"Hello world";
    c->TextRect(r, text, { tfCalcRect, tfSingleLine });
    EXPECT_EQ(r.Width(), big.cx);
    EXPECT_EQ(r.Height(), big.cy);

    // Half the text width forces word wrapping, so the calculated height covers at least two
    // lines.
    TRect narrow = Rect(0, 0, big.cx / 2, 0);
    c->TextRect(narrow, text, { tfCalcRect, tfWordBreak });
    EXPECT_GE(narrow.Height(), 2 * big.cy) << "word wrapping needs two lines";
}

TEST(Canvas, WithoutAContextDrawingRaises)
{
    // A canvas without a device context raises EInvalidOperation instead of drawing.
    TCanvas c;
    EXPECT_THROW(c.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
}

TEST(Canvas, BrushCopyReplacesOnlyTheKeyColour)
{
    auto src = Filled(4, 4, clRed);
    src->GetCanvas()->SetPixel(1, 1, Magenta);
    auto dst = Filled(4, 4, clWhite);
    dst->GetCanvas()->GetBrush()->SetColor(clBlue);
    // Source pixels in the key colour become the destination brush colour, and all other pixels
    // are copied as they are.
    dst->GetCanvas()->BrushCopy(Rect(0, 0, 4, 4), src.get(), Rect(0, 0, 4, 4), Magenta);
    EXPECT_EQ(dst->GetCanvas()->GetPixel(1, 1), clBlue);
    EXPECT_EQ(dst->GetCanvas()->GetPixel(2, 2), clRed);
}

TEST(Bitmap, ResizingKeepsTheOverlapAndNewPixelsAreBlack)
{
    auto b = Filled(4, 4, clRed);
    int changes = 0;
    b->OnChange = [&](TObject*) { ++changes; };
    // One resize fires exactly one change. The 4x4 area is kept where it overlaps the new 6x3
    // size, and the new column 5 is black.
    b->SetSize(6, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->GetWidth(), 6);
    EXPECT_EQ(b->GetCanvas()->GetPixel(3, 2), clRed);
    EXPECT_EQ(b->GetCanvas()->GetPixel(5, 0), clBlack);
    // A zero width leaves the bitmap empty even though the height is 3.
    b->SetSize(0, 3);
    EXPECT_TRUE(b->Empty());
}

TEST(Bitmap, ScanLinesHaveTheLayoutOfThePixelFormat)
{
    // pfDevice lays out rows like pf32bit, with four bytes per pixel.
    const struct {
        TPixelFormat Format;
        int BytesPerPixel;
    } cases[] = { { pf24bit, 3 }, { pf32bit, 4 }, { pfDevice, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BytesPerPixel);
        TBitmap b;
        b.SetPixelFormat(c.Format);
        b.SetSize(3, 2);
        // Row 1 is the last of two rows, and each pixel's offset is its index times the bytes per
        // pixel.
        auto* row = static_cast<Byte*>(b.ScanLine(1));
        // Blue, green, red at pixel 2 of row 1.
        row[2 * c.BytesPerPixel + 0] = 0x10;
        row[2 * c.BytesPerPixel + 1] = 0x20;
        row[2 * c.BytesPerPixel + 2] = 0x30;
        // In 32-bit formats the fourth byte is alpha, set here to FF. The 24-bit case has no alpha
        // byte, yet its frame still reports FF.
        if (c.BytesPerPixel == 4)
            row[2 * 4 + 3] = 0xFF;
        // TColor keeps red in its low byte, so the stored bytes B=10, G=20, R=30 read back as
        // 0x102030, while the ARGB frame reads 0xFF302010.
        EXPECT_EQ(b.GetCanvas()->GetPixel(2, 1), TColor(0x102030));
        EXPECT_EQ(b.GetImageFrame().At(2, 1), 0xFF302010u);
        // Only rows 0 and 1 are valid, so row 2 and row -1 raise.
        EXPECT_THROW(b.ScanLine(2), EInvalidGraphic);
        EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);
    }
    TBitmap b;
    // pf8bit is rejected as a pixel format.
    EXPECT_THROW(b.SetPixelFormat(pf8bit), EInvalidGraphic);
}

TEST(Bitmap, AutomaticTransparencyKeysOnTheBottomLeftPixel)
{
    auto b = Filled(4, 4, clRed, pf24bit);
    // (0,3) is the bottom-left pixel of a 4x4 bitmap, so in tmAuto mode its colour becomes the
    // transparent colour.
    b->GetCanvas()->SetPixel(0, 3, Magenta);
    b->GetCanvas()->SetPixel(2, 1, Magenta);
    EXPECT_EQ(b->GetTransparentMode(), tmAuto);
    EXPECT_EQ(b->GetTransparentColor(), Magenta);
    b->SetTransparent(true);

    auto target = Filled(4, 4, clWhite);
    // Both magenta pixels stay off the target, not only the corner one.
    target->GetCanvas()->Draw(0, 0, b.get());
    EXPECT_EQ(target->GetCanvas()->GetPixel(0, 3), clWhite);
    EXPECT_EQ(target->GetCanvas()->GetPixel(2, 1), clWhite);
    EXPECT_EQ(target->GetCanvas()->GetPixel(1, 1), clRed);

    // Stretched, the keyed pixels stay out too.
    auto big = Filled(8, 8, clWhite);
    // At twice the size, source pixel (2,1) covers (4,2) through (5,3), and source (1,1) covers
    // (2,2).
    big->GetCanvas()->StretchDraw(Rect(0, 0, 8, 8), b.get());
    EXPECT_EQ(big->GetCanvas()->GetPixel(4, 2), clWhite);
    EXPECT_EQ(big->GetCanvas()->GetPixel(5, 3), clWhite);
    EXPECT_EQ(big->GetCanvas()->GetPixel(2, 2), clRed);

    // A fixed colour overrides the corner; clDefault goes back to automatic.
    b->SetTransparentColor(clRed);
    EXPECT_EQ(b->GetTransparentMode(), tmFixed);
    auto fixed = Filled(4, 4, clWhite);
    fixed->GetCanvas()->Draw(0, 0, b.get());
    EXPECT_EQ(fixed->GetCanvas()->GetPixel(1, 1), clWhite);
    EXPECT_EQ(fixed->GetCanvas()->GetPixel(0, 3), Magenta);
    // clDefault switches back to tmAuto and to the corner colour.
    b->SetTransparentColor(clDefault);
    EXPECT_EQ(b->GetTransparentMode(), tmAuto);
    EXPECT_EQ(b->GetTransparentColor(), Magenta);

    // Opaque drawing ignores the key.
    b->SetTransparent(false);
    auto opaque = Filled(4, 4, clWhite);
    opaque->GetCanvas()->Draw(0, 0, b.get());
    EXPECT_EQ(opaque->GetCanvas()->GetPixel(0, 3), Magenta);
}

TEST(Bitmap, AlphaFormatsBlendAndConvert)
{
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(2, 1);
    // In 32-bit format each pixel reads as one uint32 in ARGB order.
    auto* px = static_cast<std::uint32_t*>(b.ScanLine(0));
    px[0] = 0x80FF0000; // half-opaque red, straight
    px[1] = 0x00000000;
    // afDefined treats alpha as straight. Over white, red stays 255, green becomes about
    // 255*(255-128)/255 = 127, and the alpha-0 pixel leaves the white unchanged.
    b.SetAlphaFormat(afDefined);
    EXPECT_TRUE(b.SupportsPartialTransparency());
    auto target = Filled(2, 1, clWhite);
    target->GetCanvas()->Draw(0, 0, &b);
    const TColor blended = target->GetCanvas()->GetPixel(0, 0);
    EXPECT_EQ(GetRValue(COLORREF(blended)), 255);
    EXPECT_NEAR(GetGValue(COLORREF(blended)), 127, 2);
    EXPECT_EQ(target->GetCanvas()->GetPixel(1, 0), clWhite);

    // Switching to afPremultiplied rewrites the stored pixels, so red 0xFF times alpha 0x80 over
    // 255 gives 0x80, while the frame still reports the straight value.
    b.SetAlphaFormat(afPremultiplied);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(0))[0], 0x80800000u);
    EXPECT_EQ(b.GetImageFrame().At(0, 0), 0x80FF0000u);
}

TEST(Bitmap, StreamsRoundTripAndRejectOtherFormats)
{
    for (TPixelFormat format : { pf24bit, pf32bit }) {
        SCOPED_TRACE(int(format));
        auto b = Filled(5, 3, clTeal, format);
        b->GetCanvas()->SetPixel(4, 2, clYellow);
        TBytesStream s;
        // The three trailing bytes show that loading reads only the bitmap file's own bytes.
        b->SaveToStream(s);
        const Int64 end = s.GetSize();
        const Byte trailer[] = { 1, 2, 3 };
        s.WriteBuffer(trailer, 3);
        s.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(s);
        EXPECT_EQ(s.GetPosition(), end) << "bytes after the bitmap file stay unread";
        EXPECT_EQ(back.GetPixelFormat(), format);
        EXPECT_EQ(back.GetWidth(), 5);
        EXPECT_EQ(back.GetCanvas()->GetPixel(4, 2), clYellow);
        EXPECT_EQ(back.GetCanvas()->GetPixel(0, 0), clTeal);
    }
    // Loading PNG data into a bitmap raises EInvalidGraphic, and so does a four-byte stream that
    // holds only the BM signature.
    TPngImage png;
    png.Assign(Filled(2, 2, clRed).get());
    TBytesStream pngBytes(Saved(png));
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(pngBytes), EInvalidGraphic);
    TBytesStream truncated(TBytes { 'B', 'M', 0, 0 });
    EXPECT_THROW(b.LoadFromStream(truncated), EInvalidGraphic);
}

TEST(Bitmap, MaskAndMonochromeAreBlackAndWhite)
{
    auto b = Filled(3, 1, clRed);
    b->GetCanvas()->SetPixel(1, 0, Magenta);
    TBitmap copy;
    // The copy is taken before masking to show that Assign does not share pixels.
    copy.Assign(b.get());
    // Mask turns key-coloured pixels white and all other pixels black, and makes the bitmap
    // monochrome.
    b->Mask(Magenta);
    EXPECT_TRUE(b->GetMonochrome());
    EXPECT_EQ(b->GetCanvas()->GetPixel(1, 0), clWhite);
    EXPECT_EQ(b->GetCanvas()->GetPixel(0, 0), clBlack);
    // The copy was independent of the original.
    EXPECT_EQ(copy.GetCanvas()->GetPixel(0, 0), clRed);
    // Converting to monochrome maps the magenta pixel to opaque black in the frame.
    copy.SetMonochrome(true);
    EXPECT_EQ(copy.GetImageFrame().At(1, 0), 0xFF000000u);
}

TEST(PngImage, KeepsAlphaThroughStreamsAndDrawsBlended)
{
    TPngImage png;
    // Pixel 0 is opaque blue, and pixel 1 is green with alpha 0x40.
    TImageFrame f = Frame(2, 1, 0xFF0000FF);
    f.At(1, 0) = 0x4000FF00;
    TBitmap src;
    // A frame with partial alpha makes the bitmap pf32bit.
    src.SetImageFrame(f);
    EXPECT_EQ(src.GetPixelFormat(), pf32bit);
    png.Assign(&src);
    EXPECT_TRUE(png.GetTransparent());
    TBytesStream s(Saved(png));
    TPngImage back;
    back.LoadFromStream(s);
    // Alpha survives the PNG round trip pixel for pixel.
    EXPECT_EQ(back.GetImageFrame().Pixels, f.Pixels);

    auto target = Filled(2, 1, clBlack);
    target->GetCanvas()->Draw(0, 0, &back);
    EXPECT_EQ(target->GetCanvas()->GetPixel(0, 0), clBlue);
    // Over black, green at alpha 0x40 blends to about 0xFF*0x40/255 = 0x40.
    EXPECT_NEAR(GetGValue(COLORREF(target->GetCanvas()->GetPixel(1, 0))), 0x40, 2);

    // A colour-keyed bitmap hands its key over as transparency.
    auto keyed = Filled(2, 2, clRed);
    keyed->GetCanvas()->SetPixel(0, 1, Magenta);
    keyed->SetTransparent(true);
    TPngImage fromKeyed;
    fromKeyed.Assign(keyed.get());
    // The bottom-left key pixel becomes fully transparent, while the other pixels stay opaque red
    // in ARGB.
    EXPECT_EQ(fromKeyed.GetImageFrame().At(0, 1) >> 24, 0u);
    EXPECT_EQ(fromKeyed.GetImageFrame().At(1, 1), 0xFFFF0000u);
}

TEST(JPEGImage, KeepsLoadedBytesAndEncodesNewPixelsAtTheQuality)
{
    // A noisy picture so the quality shows in the size.
    TImageFrame f = Frame(32, 32, 0);
    // A fixed seed gives the same noise on every run, and the upper 24 bits of each step fill the
    // RGB part.
    std::uint32_t seed = 1;
    for (auto& px : f.Pixels) {
        seed = seed * 1103515245u + 12345u;
        px = 0xFF000000u | (seed >> 8);
    }
    TBitmap src;
    src.SetImageFrame(f);
    TJPEGImage low, high;
    low.SetCompressionQuality(10);
    high.SetCompressionQuality(95);
    low.Assign(&src);
    high.Assign(&src);
    const TBytes lowBytes = Saved(low), highBytes = Saved(high);
    // For the same pixels, the lower quality must give a smaller file.
    EXPECT_LT(lowBytes.size(), highBytes.size());

    TBytesStream s(lowBytes);
    TJPEGImage loaded;
    // A quality set before loading causes no re-encoding, so the loaded bytes come back as they
    // were.
    loaded.SetCompressionQuality(100);
    loaded.LoadFromStream(s);
    EXPECT_EQ(loaded.GetWidth(), 32);
    EXPECT_EQ(Saved(loaded), lowBytes) << "a loaded JPEG is saved back unchanged";
    // Resizing a JPEG raises EInvalidGraphicOperation.
    EXPECT_THROW(loaded.SetWidth(10), EInvalidGraphicOperation);

    // A quality above 100 is clamped to 100.
    high.SetCompressionQuality(500);
    EXPECT_EQ(high.GetCompressionQuality(), 100);
}

TEST(GIFImage, NewPixelsSurviveTheGifEncoding)
{
    TImageFrame few = Frame(4, 2, 0xFFFF0000);
    few.At(1, 0) = 0xFF00FF00;
    few.At(3, 1) = 0x00000000; // transparent
    // This frame has 400 pixels with colours spread by the multiplier, far more colours than the
    // first frame, and only its size is checked.
    TImageFrame many = Frame(20, 20, 0);
    for (int i = 0; i < 400; ++i)
        many.Pixels[std::size_t(i)] = 0xFF000000u | std::uint32_t(i * 40503);
    for (const TImageFrame* f : { &few, &many }) {
        SCOPED_TRACE(f->Width);
        TBitmap src;
        src.SetImageFrame(*f);
        TGIFImage gif;
        gif.Assign(&src);
        TBytesStream s(Saved(gif));
        TGIFImage back;
        back.LoadFromStream(s);
        ASSERT_EQ(back.GetFrameCount(), 1);
        EXPECT_EQ(back.GetWidth(), f->Width);
        // Exact pixels are expected only for the few-colour frame, whose alpha-0 pixel also makes
        // the GIF transparent.
        if (f == &few) {
            EXPECT_EQ(back.GetFrame(0).Pixels, few.Pixels);
            EXPECT_TRUE(back.GetTransparent());
        }
    }
    TGIFImage empty;
    // Asking a GIF with no frames for frame 0 raises EListError.
    EXPECT_THROW(empty.GetFrame(0), EListError);
}

TEST(Icon, SavedIconsLoadBackAndKeepTheirSize)
{
    // Every pixel has alpha 0x80, so the icon reports itself as transparent.
    TImageFrame f = Frame(16, 16, 0x80FF8000);
    TBitmap bmp;
    bmp.SetImageFrame(f);
    TIcon icon;
    icon.Assign(&bmp);
    EXPECT_TRUE(icon.GetTransparent());
    const TBytes bytes = Saved(icon);
    TBytesStream s(bytes);
    TIcon back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.GetImageFrame().Pixels, f.Pixels);
    // Saving the loaded icon again reproduces the same bytes.
    EXPECT_EQ(Saved(back), bytes);
    // Icons cannot be resized, and a loaded icon still provides a handle.
    EXPECT_THROW(back.SetWidth(32), EInvalidGraphicOperation);
    EXPECT_NE(back.GetHandle(), nullptr);
}

namespace {

// A format of the test's own: files starting with "QTPIC".
class TTestPicture : public TGraphic {
    QT_CLASS(TTestPicture, TGraphic)
public:
    // The picture is empty until LoadFromStream has run, its size is fixed at 1x1, and drawing
    // does nothing.
    bool GetEmpty() const override { return !Loaded; }
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 1; }
    void SetWidth(int) override { }
    void SetHeight(int) override { }
    void Draw(TCanvas*, const TRect&) override { }
    void LoadFromStream(TStream& stream) override
    {
        // Consumes the rest of the stream and marks the picture as loaded.
        stream.Seek(0, soEnd);
        Loaded = true;
    }
    void SaveToStream(TStream&) override { }
    static bool CanLoadFromStream(TStream& stream)
    {
        // Reads five bytes and accepts only the exact signature QTPIC, so a shorter stream fails.
        char head[5] {};
        return stream.Read(head, 5) == 5 && std::string(head, 5) == "QTPIC";
    }
    TImageFrame GetImageFrame() override { return {}; }
    bool Loaded { false };
};

QT_PUBLISHED(TTestPicture)

} // namespace

TEST(Picture, FormatComesFromTheSignatureBeforeTheExtension)
{
    testsupport::TempDir dir;
    TBitmap bmp;
    bmp.SetImageFrame(Frame(3, 2, 0xFF112233));
    TPngImage png;
    png.Assign(&bmp);
    TJPEGImage jpeg;
    jpeg.Assign(&bmp);
    TGIFImage gif;
    gif.Assign(&bmp);
    TIcon ico;
    ico.Assign(&bmp);
    // Each file has a misleading, missing or upper-case extension, and the class found must follow
    // the content.
    const struct {
        TGraphic* Graphic;
        const char* FileName;
        const char16_t* ClassName;
    } cases[] = {
        { &bmp, "a.png", u"TBitmap" }, { &png, "b.jpg", u"TPngImage" }, { &jpeg, "c.dat", u"TJPEGImage" },
        { &gif, "d.bmp", u"TGIFImage" }, { &ico, "e", u"TIcon" }, { &png, "f.PNG", u"TPngImage" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        WriteFile(dir / c.FileName, Saved(*c.Graphic));
        TPicture pic;
        pic.LoadFromFile(ToString(dir / c.FileName));
        ASSERT_NE(pic.GetGraphic(), nullptr);
        EXPECT_EQ(pic.GetGraphic()->ClassName(), c.ClassName);
        EXPECT_EQ(pic.GetWidth(), 3);
        EXPECT_EQ(pic.GetHeight(), 2);

        // The same detection works for a stream that has no file name.
        TBytesStream s(Saved(*c.Graphic));
        TPicture fromStream;
        fromStream.LoadFromStream(s);
        EXPECT_EQ(fromStream.GetGraphic()->ClassName(), c.ClassName);
    }
}

TEST(Picture, UnknownFormatsRaiseAndKeepTheOldGraphic)
{
    testsupport::TempDir dir;
    // The first two bytes, QZ, begin no known signature.
    const TBytes unknown = { 'Q', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    WriteFile(dir / "m.xyz", unknown);
    WriteFile(dir / "m", unknown);
    WriteFile(dir / "broken.png", TBytes { 1, 2, 3, 4 });

    // This 7x7 bitmap is the graphic that every failed load must leave in place.
    TPicture pic;
    pic.GetBitmap()->SetSize(7, 7);
    const struct {
        const char* FileName;
        const char16_t* Message;
    } cases[] = {
        { "m.xyz", u"Unknown picture file extension (.xyz)" },
        { "m", u"Unknown picture file extension ()" },
        { "broken.png", nullptr }, // the PNG reader's own complaint
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        try {
            pic.LoadFromFile(ToString(dir / c.FileName));
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            // When no signature matches, the message names the file extension, left empty for a
            // name without one. broken.png has a known extension, so the PNG reader raises its own
            // error instead.
            if (c.Message) {
                EXPECT_EQ(e.Message, c.Message);
            }
        }
        EXPECT_EQ(pic.GetWidth(), 7);
    }
    // A stream has no extension, yet loading it still raises and keeps the old graphic.
    TBytesStream s(unknown);
    EXPECT_THROW(pic.LoadFromStream(s), EInvalidGraphic);
    EXPECT_EQ(pic.GetWidth(), 7);
}

TEST(Picture, RegisteredFormatsJoinTheDetection)
{
    TBytesStream s(TBytes { 'Q', 'T', 'P', 'I', 'C', 0 });
    TPicture pic;
    // Before registration, the QTPIC signature is unknown.
    EXPECT_THROW(pic.LoadFromStream(s), EInvalidGraphic);
    // The stream is rewound before each new load attempt.
    s.SetPosition(0);
    TPicture::RegisterFileFormat<TTestPicture>(u".qtp", u"Test pictures");
    // Extension lookup ignores case and the leading dot.
    EXPECT_EQ(TPicture::FindGraphicClassByExtension(u"QTP"), TTestPicture::StaticClassInfo());
    // Registering a format adds a "description (*.ext)|*.ext" entry to the filter string.
    EXPECT_NE(TPicture::GraphicFilter().find(u"Test pictures (*.qtp)|*.qtp"), String::npos);
    pic.LoadFromStream(s);
    EXPECT_EQ(pic.GetGraphic()->ClassName(), u"TTestPicture");
    // After unregistering, both detection and extension lookup forget the class.
    TPicture::UnregisterGraphicClass(TTestPicture::StaticClassInfo());
    s.SetPosition(0);
    EXPECT_THROW(pic.LoadFromStream(s), EInvalidGraphic);
    EXPECT_EQ(TPicture::FindGraphicClassByExtension(u"qtp"), nullptr);
    // Passing a class limits the filter to that class's entry.
    EXPECT_EQ(TPicture::GraphicFilter(TBitmap::StaticClassInfo()), u"Bitmaps (*.bmp)|*.bmp");
}

TEST(Picture, HoldsCopiesAndTellsAboutChanges)
{
    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    auto red = Filled(2, 2, clRed);
    // SetGraphic copies the bitmap and fires one change.
    pic.SetGraphic(red.get());
    EXPECT_EQ(changes, 1);
    red->SetSize(5, 5);
    EXPECT_EQ(pic.GetWidth(), 2) << "the picture holds its own copy";
    // GetBitmap returns the held bitmap, and changes to it are forwarded to OnChange.
    pic.GetBitmap()->SetSize(4, 4);
    EXPECT_EQ(changes, 2) << "a change of the held graphic reaches the picture";

    TPngImage png;
    png.Assign(red.get());
    pic.SetGraphic(&png);
    EXPECT_EQ(pic.GetGraphic()->ClassName(), u"TPngImage");
    // While the picture holds a PNG, GetBitmap swaps it for a new, empty bitmap.
    TBitmap* b = pic.GetBitmap();
    EXPECT_TRUE(b->Empty()) << "asking for a bitmap replaces another format";

    TPicture other;
    // Assign copies the graphic into a separate object, and Assign(nullptr) leaves no graphic.
    other.Assign(&pic);
    EXPECT_NE(other.GetGraphic(), pic.GetGraphic());
    other.Assign(nullptr);
    EXPECT_EQ(other.GetGraphic(), nullptr);
}
