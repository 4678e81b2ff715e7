/*
 * These tests check how the two picture classes, TLumGDIPPicture and TGDIPPicture, read image
 * sizes, load, save, assign, measure and draw pictures, including raster, metafile and SVG
 * content. Small helpers build just enough header bytes for each raster format, and these feed
 * ReadImageHeaderSize directly. The fixture skips its tests when GDI+ cannot start. It builds
 * 24-bit frames, encodes them and loads the bytes through a stream, then draws into a memory DC
 * and probes pixels or the box that ink covers. SVG tests install a global document factory in
 * SetUp and remove it in TearDown. TFakeSVG's static counters are shared by every instance, and
 * SetUp resets them.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "platform/gdi/Codecs.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Metafile.h"
#include "richtext/GDIPPicture.h"
#include "tests/platform/gdi/PixelProbe.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Metafiles.h"

using namespace LumGDIP;

namespace {

// These are the COLORREF values the pixel probe reads back; RGB packs red into the low byte.
constexpr COLORREF PictureWhite = RGB(255, 255, 255), PictureRed = RGB(255, 0, 0), PictureBlue = RGB(0, 0, 255), Magenta = RGB(255, 0, 255);

// Writes only the low 16 bits of v, high byte first, into two bytes that must already exist; for
// example 65535 becomes FF FF.
void Put16BE(TBytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}
// Writes v high byte first: 70000 (0x00011170) becomes 00 01 11 70.
void Put32BE(TBytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}
// Writes v low byte first: 640 (0x280) becomes 80 02 00 00.
void Put32LE(TBytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Builds a fixed 16-byte prefix, then zero-fills to 33 bytes so that the width sits at offset 16
// and the height at offset 20, both big-endian.
TBytes PngHeader(std::uint32_t w, std::uint32_t h)
{
    TBytes b = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    // 33 bytes is enough for the size reader, but the format test shows that these same 33 bytes,
    // unpadded, are detected as pfNone.
    b.resize(33);
    Put32BE(b, 16, w);
    Put32BE(b, 20, h);
    return b;
}

// Builds 54 zero bytes with 'BM', the width at offset 18 and the height at offset 22, both
// little-endian.
TBytes BmpHeader(std::int32_t w, std::int32_t h)
{
    TBytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    Put32LE(b, 18, std::uint32_t(w));
    // A negative height is stored in two's complement: -480 is written as 0xFFFFFE20, and the test
    // expects 480 back.
    Put32LE(b, 22, std::uint32_t(h));
    return b;
}

// SOI, an APP0 segment, then a start-of-frame.
TBytes JpegHeader(std::uint32_t w, std::uint32_t h)
{
    // Byte layout: SOI at 0, the APP0 marker at 2, its length 4 at 4 (covering the length field
    // plus two filler bytes), an extra FF at 8 before the FF C0 frame marker at 9, the frame
    // length at 11, precision at 13, height at 14, width at 16, and a component count at 18.
    TBytes b = { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x11, 0x22, 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0, 0, 0, 0, 3 };
    Put16BE(b, 14, h);
    Put16BE(b, 16, w);
    return b;
}

TBytes GifHeader(std::uint16_t w, std::uint16_t h)
{
    // Signature, a 1x1 logical screen, flags, then two zero bytes; the colour table below follows
    // these 13 bytes.
    TBytes b = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0 };
    b.insert(b.end(), 12, 0x7F); // a global colour table of 4 entries
    b.push_back(0x21); // an extension byte before the separator is skipped
    b.push_back(0x2C);
    // Image descriptor: four zero position bytes, then width and height, each little-endian, then
    // a flags byte. The whole header is 36 bytes, and cutting it to 26 ends just after the
    // extension byte, before the separator.
    b.insert(b.end(), { 0, 0, 0, 0, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 0 });
    return b;
}

TBytes TiffHeader(std::uint32_t w, std::uint32_t h)
{
    // Little-endian byte order, version 42, the first directory at offset 8, and a count of 3
    // entries; each entry adds 12 bytes, for 46 bytes in all.
    TBytes b = { 'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0 };
    // Each entry keeps its tag in bytes 0–1 and its value in bytes 8–11, and leaves the bytes in
    // between zero.
    auto entry = [&](std::uint16_t tag, std::uint32_t value) {
        TBytes e(12);
        e[0] = std::uint8_t(tag);
        e[1] = std::uint8_t(tag >> 8);
        Put32LE(e, 8, value);
        b.insert(b.end(), e.begin(), e.end());
    };
    // The size entries are not first and the height's entry comes before the width's, so the
    // reader must find them by tag, not by position.
    entry(254, 0);
    entry(257, h);
    entry(256, w);
    return b;
}

TEST(ImageHeaderSize, ReadsEachFormatAndRefusesBrokenHeaders)
{
    // A length of 1 is shorter than the 2-byte length field itself; the reader must refuse it.
    TBytes lengthOne = { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xE0 };
    TBytes lengthZero = { 0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x00 };
    // The length 0xFFF0 runs far past the seven bytes present.
    TBytes pastTheEnd = { 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 0x00 };
    const TBytes png = PngHeader(5, 5), gif = GifHeader(3, 3);
    // D0 and 01 markers carry no length field, so the reader must step over them. The C2 frame
    // that follows gives length 0x0011, precision 8, height 7 and width 9.
    TBytes restartMarkers = { 0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xC2, 0, 0x11, 8, 0, 7, 0, 9 };
    struct TCase {
        const char* Name;
        TBytes Bytes;
        const char16_t* Ext;
        bool Ok;
        int W, H;
    };
    const TCase cases[] = {
        { "png wider than 16 bits", PngHeader(70000, 3), u".PNG", true, 70000, 3 },
        { "png cut short", TBytes(png.begin(), png.begin() + 20), u".PNG", false, 0, 0 },
        { "png signature wrong", TBytes(33, 0), u".PNG", false, 0, 0 },
        { "bmp bottom-up", BmpHeader(640, 480), u".BMP", true, 640, 480 },
        { "bmp top-down", BmpHeader(640, -480), u".BMP", true, 640, 480 },
        { "bmp 100000 wide", BmpHeader(100000, 2), u".BMP", true, 100000, 2 },
        { "jpeg", JpegHeader(320, 200), u".JPG", true, 320, 200 },
        { "jpeg long extension", JpegHeader(1, 65535), u".JPEG", true, 1, 65535 },
        { "jpeg restart and 01 markers", restartMarkers, u".JPG", true, 9, 7 },
        { "jpeg segment length 1", lengthOne, u".JPG", false, 0, 0 },
        { "jpeg segment length 0", lengthZero, u".JPG", false, 0, 0 },
        { "jpeg segment past the end", pastTheEnd, u".JPG", false, 0, 0 },
        { "gif with colour table", GifHeader(300, 2), u".GIF", true, 300, 2 },
        { "gif without separator", TBytes(gif.begin(), gif.begin() + 26), u".GIF", false, 0, 0 },
        { "tiff", TiffHeader(1234, 56), u".TIF", true, 1234, 56 },
        { "tiff long extension", TiffHeader(7, 8), u".TIFF", true, 7, 8 },
        { "tiff directory past the end", TBytes { 'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0 }, u".TIF", false, 0, 0 },
        { "unknown extension", PngHeader(5, 5), u".XYZ", false, 0, 0 },
        { "empty", TBytes {}, u".PNG", false, 0, 0 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytesStream s(c.Bytes);
        // Both values start at -1, so the checks also prove that a failed read writes 0 to each.
        int w = -1, h = -1;
        EXPECT_EQ(ReadImageHeaderSize(s, c.Ext, w, h), c.Ok);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.H);
    }
}

TEST(ImageHeaderSize, PictureReadsTheSizeFromTheFileHeader)
{
    testsupport::TempDir dir;
    const auto path = dir / "wide.png";
    const TBytes bytes = PngHeader(70000, 12);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    TLumGDIPPicture p;
    // The file on disk is valid, but a picture with nothing loaded still returns false.
    EXPECT_FALSE(p.GetImageSizesFromFileName(Utf8ToString(path.string()))) << "an empty picture reads nothing";
    TBytesStream data(bytes);
    p.LoadFromStream(data);
    // After loading, the size is read from the named file's header: a width of 70000 survives,
    // which would not fit in 16 bits.
    EXPECT_TRUE(p.GetImageSizesFromFileName(Utf8ToString(path.string())));
    EXPECT_EQ(p.GetWidth(), 70000);
    EXPECT_EQ(p.GetHeight(), 12);
}

// ---- pictures drawn on a device context ----

class GDIPPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
    }
    // A 24-bit image of `fill` whose bottom-left pixel is `corner`.
    static TImageFrame Frame(int w, int h, std::uint32_t fill, std::uint32_t corner)
    {
        TImageFrame f;
        f.Width = w;
        f.Height = h;
        f.Pixels.assign(std::size_t(w) * std::size_t(h), fill);
        // Frame colours are 0xAARRGGBB: elsewhere 0xFFFF0000 reads back as PictureRed.
        f.At(0, h - 1) = corner;
        return f;
    }
    template <class Picture> static void Load(Picture& p, const TBytes& bytes)
    {
        TBytesStream s(bytes);
        p.LoadFromStream(s);
    }
};

TEST_F(GDIPPictureTest, BitmapKeepsItsNaturalSizeInOnePictureAndStretchesInTheOther)
{
    // The result is a red 4x4 bitmap with a white bottom-left pixel.
    const TBytes bmp = EncodeBmp(Frame(4, 4, 0xFFFF0000, 0xFFFFFFFF));
    const TRect target(10, 10, 40, 40);
    {
        TMemDC m(60, 60);
        TLumGDIPPicture p;
        Load(p, bmp);
        TCanvas canvas;
        canvas.SetHandle(m.DC);
        // TLumGDIPPicture draws at its natural 4x4 size from the target's top-left, so the ink box
        // is 10..14 and not 10..40.
        p.Draw(&canvas, target);
        canvas.SetHandle(nullptr);
        const RECT box = m.InkBox();
        EXPECT_EQ(box.Left, 10);
        EXPECT_EQ(box.Top, 10);
        EXPECT_EQ(box.Right, 14);
        EXPECT_EQ(box.Bottom, 14);
        // (10, 13) is where the image's bottom-left pixel lands; the colour key removes it, so the
        // background stays white.
        EXPECT_EQ(m.At(10, 13), PictureWhite) << "the bottom-left colour is transparent";
    }
    {
        TMemDC m(60, 60);
        TGDIPPicture p;
        Load(p, bmp);
        TCanvas canvas;
        canvas.SetHandle(m.DC);
        // TGDIPPicture stretches the same bitmap over the whole 30x30 target, so the ink box is
        // 10..40.
        p.Draw(&canvas, target);
        canvas.SetHandle(nullptr);
        const RECT box = m.InkBox();
        EXPECT_EQ(box.Left, 10);
        EXPECT_EQ(box.Top, 10);
        EXPECT_EQ(box.Right, 40);
        EXPECT_EQ(box.Bottom, 40);
        EXPECT_EQ(m.At(20, 20), PictureRed);
    }
}

TEST_F(GDIPPictureTest, ColourKeyMakesTheBottomLeftColourTransparentInGDIPDraw)
{
    TImageFrame f = Frame(4, 4, 0xFF0000FF, 0xFFFF00FF);
    // A second magenta pixel away from the corner shows that the key applies to every pixel of
    // that colour, not just the corner.
    f.At(2, 1) = 0xFFFF00FF;
    TLumGDIPPicture p;
    Load(p, EncodeBmp(f));
    struct TCase {
        const char* Name;
        bool Transparent;
        TTransparentMode Mode;
        TColor Fixed;
        COLORREF MagentaShows;
    };
    const TCase cases[] = {
        { "auto key", true, tmAuto, clWhite, PictureWhite },
        { "fixed key", true, tmFixed, TColor(0xFF00FF), PictureWhite },
        { "fixed key of another colour", true, tmFixed, clBlack, Magenta },
        { "not transparent", false, tmAuto, clWhite, Magenta },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        p.SetTransparent(c.Transparent);
        p.SetTransparentMode(c.Mode);
        p.SetTransparentColor(c.Fixed);
        // Each case uses a fresh DC, so that pixels from the previous case cannot pass the checks.
        TMemDC m(10, 10);
        {
            // The graphics object lives only inside this block and is gone before the DC is
            // probed.
            TGPGraphics g(m.DC);
            p.GDIPDraw(&g, TRect(0, 0, 4, 4));
        }
        EXPECT_EQ(m.At(0, 3), c.MagentaShows);
        EXPECT_EQ(m.At(2, 1), c.MagentaShows);
        // The blue pixel at (1, 1) is never keyed, in any case.
        EXPECT_EQ(m.At(1, 1), PictureBlue);
        EXPECT_EQ(p.GetPixelDepth(), 24);
        EXPECT_FALSE(p.GetHasAlpha());
    }
}

TEST_F(GDIPPictureTest, GDIPDrawPlacesOtherFormatsOnWholePixels)
{
    TLumGDIPPicture p;
    Load(p, EncodePng(Frame(10, 10, 0xFFFF0000, 0xFFFF0000)));
    TMemDC m(40, 40);
    {
        TGPGraphics g(m.DC);
        // Traced: a left edge of 2.5 lands on column 2 and a top edge of 3.5 lands on row 4. The
        // 10x10 size is kept, so the box ends at 12 and 14.
        p.GDIPDraw(&g, TGPRectF { 2.5f, 3.5f, 10.0f, 10.0f });
    }
    const RECT box = m.InkBox();
    EXPECT_EQ(box.Left, 2);
    EXPECT_EQ(box.Top, 4);
    EXPECT_EQ(box.Right, 12);
    EXPECT_EQ(box.Bottom, 14);
    EXPECT_EQ(p.GetWidth(), 10);
    // A PNG loaded from an encoded frame reports alpha, unlike the 24-bit BMP above.
    EXPECT_TRUE(p.GetHasAlpha());
}

TEST_F(GDIPPictureTest, TextureFillTilesTheImage)
{
    // The result is a 2x2 red tile whose bottom-left pixel (0, 1) is blue.
    TImageFrame f = Frame(2, 2, 0xFFFF0000, 0xFF0000FF);
    TLumGDIPPicture p;
    Load(p, EncodePng(f));
    TMemDC m(20, 20);
    {
        TGPGraphics g(m.DC);
        p.FillRect(&g, TGPRectF { 0, 0, 8, 8 });
    }
    EXPECT_EQ(m.At(0, 0), PictureRed);
    EXPECT_EQ(m.At(0, 1), PictureBlue);
    // (6, 7) maps to (0, 1) in the tile and so is blue; (7, 6) maps to (1, 0) and is red. (9, 9)
    // lies outside the 8x8 fill and stays white.
    EXPECT_EQ(m.At(6, 7), PictureBlue);
    EXPECT_EQ(m.At(7, 6), PictureRed);
    EXPECT_EQ(m.At(9, 9), PictureWhite);
}

TEST_F(GDIPPictureTest, RotationTurnsAboutTheNaturalCentreAtTheTopLeft)
{
    TGDIPPicture p;
    Load(p, EncodePng(Frame(20, 10, 0xFFFF0000, 0xFFFF0000)));
    p.SetAngle(90);
    TMemDC m(40, 40);
    TCanvas canvas;
    canvas.SetHandle(m.DC);
    // The 20x10 image is placed at (10, 10), so its natural centre is (20, 15). Turned 90 degrees,
    // it covers x 15..25 and y 5..25, which the probes at (20, 6), (20, 23), (12, 15) and (27, 15)
    // check.
    p.Draw(&canvas, TRect(10, 10, 30, 20));
    // A second draw shows the transform was put back, not left rotated.
    p.SetAngle(0);
    p.Draw(&canvas, TRect(0, 30, 4, 34));
    canvas.SetHandle(nullptr);
    EXPECT_EQ(m.At(20, 15), PictureRed);
    EXPECT_EQ(m.At(20, 6), PictureRed);
    EXPECT_EQ(m.At(20, 23), PictureRed);
    EXPECT_EQ(m.At(12, 15), PictureWhite);
    EXPECT_EQ(m.At(27, 15), PictureWhite);
    // (1, 31) is red only if the second draw, at angle 0, was not rotated as well.
    EXPECT_EQ(m.At(1, 31), PictureRed);
}

TEST_F(GDIPPictureTest, UndecodableBytesDrawNothingAndRaiseNothing)
{
    // 'BM' followed by five bytes is detected as a bitmap but cannot be decoded.
    TBytes junk = { 'B', 'M', 0x10, 0x20, 0x30, 0x40, 0x50 };
    TLumGDIPPicture lum;
    Load(lum, junk);
    TGDIPPicture plain;
    Load(plain, junk);
    // The picture holds bytes and so is not empty, yet it draws no ink and yields no image sizes.
    EXPECT_FALSE(lum.GetEmpty());
    TMemDC m(20, 20);
    TCanvas canvas;
    canvas.SetHandle(m.DC);
    EXPECT_NO_THROW(lum.Draw(&canvas, TRect(0, 0, 10, 10)));
    EXPECT_NO_THROW(plain.Draw(&canvas, TRect(0, 0, 10, 10)));
    canvas.SetHandle(nullptr);
    {
        TGPGraphics g(m.DC);
        EXPECT_NO_THROW(lum.GDIPDraw(&g, TGPRectF { 0, 0, 10, 10 }));
        EXPECT_NO_THROW(plain.DrawImage(&g, 0, 0));
    }
    EXPECT_TRUE(m.Ink().empty());
    EXPECT_FALSE(lum.GetImageSizes());
}

// ---- loading, saving, assigning ----

TEST_F(GDIPPictureTest, LoadFromStreamReplacesTheBytesAndSavesThemUnchanged)
{
    const TBytes first = EncodePng(Frame(3, 2, 0xFF00FF00, 0xFF00FF00));
    const TBytes second = EncodeBmp(Frame(7, 5, 0xFF00FF00, 0xFF00FF00));
    TGDIPPicture p;
    int changes = 0;
    // Each load fires OnChange once, so two loads give 2.
    p.OnChange = [&](TObject*) { ++changes; };
    Load(p, first);
    Load(p, second);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(p.GetWidth(), 7);
    EXPECT_EQ(p.GetHeight(), 5);
    TBytesStream out;
    p.SaveToStream(out);
    // The comparison takes only the first GetSize() bytes of the stream's buffer; they must equal
    // the second load's bytes exactly.
    EXPECT_EQ(TBytes(out.GetBytes().begin(), out.GetBytes().begin() + out.GetSize()), second);
}

TEST_F(GDIPPictureTest, ResourceAddressesLoadInAnyLetterCase)
{
    // static keeps the buffer handed to RegisterResource alive for the whole run.
    static const TBytes png = EncodePng(Frame(6, 4, 0xFF123456, 0xFF123456));
    RegisterResource("PICTURE_TEST_PNG", "RCDATA", png.data(), png.size());
    for (const char16_t* url : { u"RES://PICTURE_TEST_PNG", u"res://picture_test_png", u"Res://Picture_Test_Png" }) {
        SCOPED_TRACE(StringToUtf8(url));
        TLumGDIPPicture p;
        p.LoadFromURL(url);
        EXPECT_FALSE(p.GetEmpty());
        EXPECT_EQ(p.GetWidth(), 6);
    }
    TGDIPPicture p;
    Load(p, EncodePng(Frame(2, 2, 0xFF000000, 0xFF000000)));
    // These cover a scheme other than res or file, an empty resource name and an unknown name;
    // none may replace the loaded 2x2 picture.
    for (const char16_t* url : { u"http://example.invalid/a.png", u"RES://", u"RES://NO_SUCH_RESOURCE" }) {
        SCOPED_TRACE(StringToUtf8(url));
        p.LoadFromURL(url);
        EXPECT_EQ(p.GetWidth(), 2) << "the picture is left as it was";
    }
}

TEST_F(GDIPPictureTest, FileAddressesLoadAndABadFileLeavesThePictureEmpty)
{
    testsupport::TempDir dir;
    const TBytes png = EncodePng(Frame(9, 3, 0xFF123456, 0xFF123456));
    const auto path = dir / "p.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    TGDIPPicture p;
    p.LoadFromURL(u"file://" + Utf8ToString(path.string()));
    EXPECT_EQ(p.GetWidth(), 9);
    EXPECT_EQ(p.GetFileName(), Utf8ToString(path.string()));
    EXPECT_EQ(p.GetPictureFormat(), pfPNG);

    TLumGDIPPicture missing;
    EXPECT_NO_THROW(missing.LoadFromFile(Utf8ToString((dir / "none.png").string())));
    EXPECT_TRUE(missing.GetEmpty());
    // A pipe is no picture file: opening it does not wait for a writer.
    const auto fifo = dir / "pipe.png";
    // mkfifo returns 0 on success; the URL below uses the scheme in upper case.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TGDIPPicture pipe;
    pipe.LoadFromURL(u"FILE://" + Utf8ToString(fifo.string()));
    EXPECT_TRUE(pipe.GetEmpty());
}

// JPEG files start with whatever segment their writer put first: an Adobe
// (EE), colour profile (E2) or comment (FE) segment as well as JFIF (E0).
TEST_F(GDIPPictureTest, JpegsLoadWhateverSegmentFollowsTheStart)
{
    testsupport::TempDir dir;
    const TBytes jfif = EncodeJpeg(Frame(5, 3, 0xFF2040C0, 0xFF2040C0));
    // The encoder puts its JFIF segment right after SOI, with E0 at index 3, so inserting at
    // offset 2 puts the new segment ahead of it.
    ASSERT_EQ(jfif[3], 0xE0);
    for (const std::uint8_t marker : { 0xEE, 0xE2, 0xFE }) {
        SCOPED_TRACE(marker);
        // A segment of that kind (with content no reader acts on) before the JFIF one.
        const std::array<std::uint8_t, 8> segment = { 0xFF, marker, 0x00, 0x06, 'X', 'X', 'X', 'X' };
        TBytes jpeg = jfif;
        jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
        // The file name carries the marker in decimal, for example m238.jpg for 0xEE.
        const auto path = dir / ("m" + std::to_string(marker) + ".jpg");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        const String file = Utf8ToString(path.string());
        TGDIPPicture cell;
        cell.LoadFromFile(file);
        EXPECT_FALSE(cell.GetEmpty());
        EXPECT_EQ(cell.GetWidth(), 5);
        EXPECT_EQ(cell.GetPictureFormat(), pfJPG);
        TLumGDIPPicture fill;
        Load(fill, jpeg);
        EXPECT_FALSE(fill.GetEmpty());
        TMemDC m(20, 20);
        TCanvas canvas;
        canvas.SetHandle(m.DC);
        fill.Draw(&canvas, TRect(0, 0, 10, 6));
        canvas.SetHandle(nullptr);
        const RECT box = m.InkBox();
        // These bounds only check that the ink roughly spans the 10x6 target.
        EXPECT_TRUE(box.Left <= 1 && box.Right >= 9 && box.Bottom >= 5) << "the picture is drawn";
    }
}

TEST_F(GDIPPictureTest, AssignCopiesPicturesAndGraphicsAndNilEmpties)
{
    TGDIPPicture source;
    Load(source, EncodePng(Frame(8, 3, 0xFF00FF00, 0xFF00FF00)));
    TGDIPPicture copy;
    copy.Assign(&source);
    EXPECT_FALSE(copy.GetEmpty());
    EXPECT_EQ(copy.GetWidth(), 8);

    TBitmap bitmap(5, 6);
    TLumGDIPPicture fromBitmap;
    // Assigning a 5x6 TBitmap gives a non-empty picture of the same size.
    fromBitmap.Assign(&bitmap);
    EXPECT_FALSE(fromBitmap.GetEmpty());
    EXPECT_EQ(fromBitmap.GetWidth(), 5);
    EXPECT_EQ(fromBitmap.GetHeight(), 6);

    bool cleared = false;
    copy.OnClear = [&](TObject*) { cleared = true; };
    // Assigning null empties the picture, fires OnClear and leaves nothing to save.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.GetEmpty());
    EXPECT_TRUE(cleared);
    TBytesStream out;
    copy.SaveToStream(out);
    EXPECT_EQ(out.GetSize(), 0);
}

// A graphic of given file bytes, to hand any bytes to a picture's Assign.
class TRawGraphic : public TGraphic {
public:
    // Only SaveToStream yields content, namely the given bytes unchanged; the sizes are zero and
    // the other members do nothing.
    explicit TRawGraphic(TBytes bytes) : FBytes(std::move(bytes)) { }
    bool GetEmpty() const override { return FBytes.empty(); }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    void SetWidth(int) override { }
    void SetHeight(int) override { }
    void Draw(TCanvas*, const TRect&) override { }
    void LoadFromStream(TStream&) override { }
    void SaveToStream(TStream& s) override { s.WriteBuffer(FBytes); }
    TImageFrame GetImageFrame() override { return {}; }

private:
    TBytes FBytes;
};

TEST(PictureFormat, FromTheFirstBytes)
{
    auto padded = [](TBytes b) {
        // Pads to at least 64 bytes with 0x11. The PNG case shows that 33 bytes are detected as
        // pfNone while the same prefix padded to 64 is detected as pfPNG.
        b.resize(std::max<std::size_t>(b.size(), 64), 0x11);
        return b;
    };
    // 64 zero bytes with a first byte of 1 and a 32-bit little-endian value at offset 40.
    TBytes emf(64, 0);
    emf[0] = 1;
    Put32LE(emf, 40, 0x464D4520);
    struct TCase {
        const char* Name;
        TBytes Bytes;
        TPictureFormat Format;
    };
    const TCase cases[] = {
        { "png of 33 bytes", PngHeader(1, 1), pfNone },
        { "png", padded(PngHeader(1, 1)), pfPNG },
        { "bmp", padded({ 'B', 'M' }), pfBMP },
        { "jpeg", padded({ 0xFF, 0xD8, 0xFF }), pfJPG },
        { "tiff little-endian", padded({ 'I', 'I', 42, 0 }), pfTiff },
        { "tiff little-endian, bad version", padded({ 'I', 'I', 43, 0 }), pfNone },
        { "tiff big-endian", padded({ 'M', 'M', 0, 42 }), pfTiff },
        { "gif", padded({ 'G', 'I', 'F', '8' }), pfGIF },
        { "icon", padded({ 0, 0, 1, 0 }), pfICO },
        { "placeable metafile", padded({ 0xD7, 0xCD, 0xC6, 0x9A }), pfMetaFile },
        { "enhanced metafile", emf, pfMetaFile },
        { "other", padded({ 'x', 'y', 'z', 'w' }), pfNone },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawGraphic raw(c.Bytes);
        TGDIPPicture p;
        p.Assign(&raw);
        EXPECT_EQ(p.GetPictureFormat(), c.Format);
    }
}

// A metafile handed over from the platform's metafile picture is a GDI+
// metafile picture, measured and drawn from its records; a cut-off one
// draws nothing.
TEST_F(GDIPPictureTest, MetafilesMeasureAndDraw)
{
    // Each sample loads through the platform metafile class, which measures 120x72. It is then
    // drawn at exactly that size with its top-left at (5, 6), the offset passed to the pixel
    // check.
    for (const TBytes& bytes : { testsupport::SampleWmf(), testsupport::SampleEmf() }) {
        TMetafile metafile;
        TBytesStream stream(bytes);
        metafile.LoadFromStream(stream);
        TGDIPPicture picture;
        picture.Assign(&metafile);
        EXPECT_EQ(picture.GetPictureFormat(), pfMetaFile);
        EXPECT_EQ(picture.GetWidth(), 120);
        EXPECT_EQ(picture.GetHeight(), 72);
        TMemDC m(250, 160);
        TCanvas canvas;
        canvas.SetHandle(m.DC);
        picture.Draw(&canvas, TRect(5, 6, 125, 78));
        canvas.SetHandle(nullptr);
        testsupport::ExpectSamplePicture([&](int x, int y) { return m.At(x, y); }, 5, 6);

        // Dropping the last 8 bytes keeps the format detectable as pfMetaFile, but drawing must
        // put no ink on the DC and raise nothing.
        TRawGraphic cut(TBytes(bytes.begin(), bytes.end() - 8));
        TGDIPPicture broken;
        broken.Assign(&cut);
        EXPECT_EQ(broken.GetPictureFormat(), pfMetaFile);
        TMemDC n(130, 80);
        canvas.SetHandle(n.DC);
        EXPECT_NO_THROW(broken.Draw(&canvas, TRect(0, 0, 120, 72)));
        canvas.SetHandle(nullptr);
        EXPECT_TRUE(n.Ink().empty());
    }
}

// ---- SVG content ----

// A stand-in document: any text with an svg tag has elements.
class TFakeSVG : public ILumSVGDocument {
public:
    void Clear() override { FText.clear(); }
    void LoadFromStream(TStream& stream) override
    {
        // Reads one byte at a time until Read returns something other than 1, keeping the whole
        // stream as text.
        FText.clear();
        char c;
        while (stream.Read(&c, 1) == 1)
            FText.push_back(c);
    }
    // True when the text contains "<svg" anywhere; the view rect is a fixed 30x20 whatever the
    // text says.
    bool HasElements() const override { return FText.find("<svg") != std::string::npos; }
    TRectF GetViewRect() const override { return TRectF(0, 0, 30, 20); }
    void Draw(TCanvas* canvas, const TRectF& rect) override
    {
        // Counts draws and records the last rectangle in static members shared by every instance,
        // then fills that rectangle red so the DC shows the draw.
        ++Draws;
        LastRect = rect;
        canvas->GetBrush()->SetColor(clRed);
        canvas->FillRect(TRect(int(rect.Left), int(rect.Top), int(rect.Right), int(rect.Bottom)));
    }
    static inline int Draws = 0;
    static inline TRectF LastRect;

private:
    std::string FText;
};

class SVGPictureTest : public GDIPPictureTest {
protected:
    void SetUp() override
    {
        GDIPPictureTest::SetUp();
        // The factory is installed per test and cleared in TearDown, so GDIPPictureTest cases,
        // such as the one without a renderer, see no factory.
        SetLumSVGDocumentFactory([] { return std::make_unique<TFakeSVG>(); });
        TFakeSVG::Draws = 0;
    }
    void TearDown() override { SetLumSVGDocumentFactory(nullptr); }

    static TBytes FormData(const std::string& text)
    {
        // Form data is a 4-byte little-endian length followed by the text itself.
        TBytes b(4 + text.size());
        Put32LE(b, 0, std::uint32_t(text.size()));
        std::copy(text.begin(), text.end(), b.begin() + 4);
        return b;
    }
    // SVG text of exactly `size` bytes.
    static std::string SvgOfSize(std::size_t size)
    {
        std::string s = "<svg viewBox=\"0 0 30 20\"></svg>";
        // The base string is 31 bytes, so size must be at least 31. Spaces go after "<svg ": for
        // 300, 269 spaces are inserted.
        s.insert(5, size - s.size(), ' ');
        return s;
    }
};

TEST_F(SVGPictureTest, FormDataWhosePrefixLooksLikeAnImageStaysSVG)
{
    // Lengths whose little-endian bytes read 00 00 01 00 ("icon") or 42 4D ("BM").
    for (std::size_t size : { std::size_t(65536), std::size_t(19778), std::size_t(19778 + 65536), std::size_t(300) }) {
        SCOPED_TRACE(size);
        const std::string text = SvgOfSize(size);
        const TBytes data = FormData(text);
        // Both classes are driven through their shared TGDIPSVGPicture base. Reading must keep the
        // SVG, and writing must reproduce the length prefix and text byte for byte.
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<TGDIPSVGPicture> p;
            if (kind == 0)
                p = std::make_unique<TLumGDIPPicture>();
            else
                p = std::make_unique<TGDIPPicture>();
            TBytesStream in(data);
            p->ReadData(in);
            EXPECT_TRUE(p->HasSVG());
            TBytesStream out;
            p->WriteData(out);
            EXPECT_EQ(TBytes(out.GetBytes().begin(), out.GetBytes().begin() + out.GetSize()), data);
        }
    }
}

TEST_F(SVGPictureTest, RasterFormDataIsReadAsTheImage)
{
    const TBytes png = EncodePng(Frame(3, 3, 0xFF00FF00, 0xFF00FF00));
    TLumGDIPPicture p;
    TBytesStream in(png);
    // Plain PNG bytes with no length prefix are read as the image itself, with no SVG.
    p.ReadData(in);
    EXPECT_FALSE(p.HasSVG());
    EXPECT_EQ(p.GetWidth(), 3);
}

TEST_F(SVGPictureTest, SVGDrawsThroughTheRegisteredDocumentAndRasterClearsIt)
{
    TGDIPPicture p;
    const std::string text = "<svg viewBox=\"0 0 30 20\"/>";
    Load(p, TBytes(text.begin(), text.end()));
    ASSERT_TRUE(p.HasSVG());
    EXPECT_FALSE(p.GetEmpty());
    // The size comes from the document's 30x20 view rect.
    EXPECT_EQ(p.GetWidth(), 30);
    EXPECT_EQ(p.GetHeight(), 20);

    TMemDC m(60, 60);
    {
        TGPGraphics g(m.DC);
        p.DrawImage(&g, 5, 6);
    }
    EXPECT_EQ(TFakeSVG::Draws, 1);
    // Drawing at (5, 6) hands the document the rect (5, 6, 35, 26), that is, the position plus the
    // 30x20 size.
    EXPECT_EQ(TFakeSVG::LastRect, TRectF(5, 6, 35, 26));
    EXPECT_EQ(m.At(5, 6), PictureRed);

    // Loading a raster image afterwards drops the SVG content.
    Load(p, EncodePng(Frame(2, 2, 0xFF000000, 0xFF000000)));
    EXPECT_FALSE(p.HasSVG());
    EXPECT_EQ(p.GetWidth(), 2);
}

TEST_F(GDIPPictureTest, WithoutARendererSVGSourceIsKeptAndSavedUnchanged)
{
    const std::string text = "<svg/>";
    TGDIPPicture p;
    Load(p, TBytes(text.begin(), text.end()));
    // With no factory installed, the text still counts as SVG. It is saved back unchanged, and
    // drawing it raises nothing.
    EXPECT_TRUE(p.HasSVG());
    TBytesStream out;
    p.SaveToStream(out);
    EXPECT_EQ(std::string(out.GetBytes().begin(), out.GetBytes().begin() + out.GetSize()), text);
    TMemDC m(10, 10);
    TCanvas canvas;
    canvas.SetHandle(m.DC);
    EXPECT_NO_THROW(p.Draw(&canvas, TRect(0, 0, 10, 10)));
    canvas.SetHandle(nullptr);
}

} // namespace
