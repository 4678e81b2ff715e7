/*
 * Checks the static helpers of TVuzErazs with GoogleTest. The helpers covered are image-signature
 * detection and graphic-class lookup, MulDiv rounding used for DPI scaling, byte-size and path
 * text, epoch conversion, registered clipboard formats, image download from a local HTTP server,
 * and conversion of PNG, JPEG, TIFF and metafile pictures to JPEG streams. Also covered are
 * component cloning, persistence logging and URL opening through a stub opener placed on PATH.
 * Inputs are built inside each test from literals, memory streams and small bitmaps. The
 * format-settings test puts back the process-wide settings it changes.
 */
#include <gtest/gtest.h>

#include <climits>

#include "foundation/VuzErazs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Clipboard.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpServer.h"

namespace {

// Writes each int as one Byte, truncating it, so test tables can mix character literals with
// values like 0xFF. The returned stream's position is left after the last byte written.
TMemoryStream StreamOf(std::initializer_list<int> bytes)
{
    TMemoryStream s;
    for (int b : bytes) {
        const Byte v = Byte(b);
        s.WriteBuffer(&v, 1);
    }
    return s;
}

TEST(VuzErazsImages, GetImageTypeRecognisesSignatures)
{
    // Pairs leading bytes with the extension GetImageType must return. An empty string means the
    // bytes are not recognised.
    struct Case {
        std::initializer_list<int> bytes;
        const char16_t* type;
    };
    const Case cases[] = {
        { { 'G', 'I', 'F', '8', '9', 'a' }, u".gif" },
        { { 'B', 'M', 0, 0 }, u".bmp" },
        { { 0x89, 'P', 'N', 'G', 0x0D }, u".png" },
        { { 'I', 'I', 0x2A, 0 }, u".tiff" },
        { { 'M', 'M', 0x00, 0x2A }, u".tiff" },
        { { 0xFF, 0xD8, 0xFF, 0xE0 }, u".jpg" },
        { { 0xFF, 0xD8, 0xFF, 0xDB }, u".jpg" },
        // Other first markers are JPEGs too, not SVG text.
        { { 0xFF, 0xD8, 0xFF, 0xE2 }, u".jpg" },
        { { 0xFF, 0xD8, 0xFF, 0xED }, u".jpg" },
        { { 0xFF, 0xD8, 0xFF, 0xEE }, u".jpg" },
        { { 0xFF, 0xD8, 0xFF, 0xFE }, u".jpg" },
        { { 0, 0, 1, 0 }, u".unknown" },
        { { 0, 0, 0, 0 }, u".empty" },
        { { '<', 's', 'v', 'g' }, u"" },
        { { 'G', 'I' }, u"" }, // fewer than four bytes
    };
    // Each stream is first set to position 1. With true, GetImageType must still read the
    // signature from the start, and it must then restore position 1, as the last check requires.
    for (const auto& c : cases) {
        TMemoryStream s = StreamOf(c.bytes);
        s.SetPosition(1);
        SCOPED_TRACE(StringToUtf8(c.type));
        EXPECT_EQ(TVuzErazs::GetImageType(s, true), c.type);
        EXPECT_EQ(s.GetPosition(), 1);
    }
}

TEST(VuzErazsImages, GetImageTypeReadsFromCurrentPositionWhenAsked)
{
    // With false the read starts at the current position, so the leading 'x' is skipped and the
    // GIF bytes are found. The second call, with true, reads from offset 0, where 'x' matches
    // nothing.
    TMemoryStream s = StreamOf({ 'x', 'G', 'I', 'F', '8' });
    s.SetPosition(1);
    EXPECT_EQ(TVuzErazs::GetImageType(s, false), u".gif");
    EXPECT_EQ(TVuzErazs::GetImageType(s, true), u"");
}

TEST(VuzErazsImages, FindGraphicClassNeedsTheWholePngSignature)
{
    // A PNG match needs all eight bytes: a different last byte gives false, and so does a length
    // that cuts the signature. JPEG needs only two bytes, so the length required depends on the
    // format.
    const Byte png[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    const Byte brokenPng[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B };
    TClass cls = nullptr;
    EXPECT_TRUE(TVuzErazs::FindGraphicClass(png, sizeof png, cls));
    EXPECT_EQ(cls->Name, u"TPngImage");
    EXPECT_FALSE(TVuzErazs::FindGraphicClass(brokenPng, sizeof brokenPng, cls));
    EXPECT_FALSE(TVuzErazs::FindGraphicClass(png, 4, cls)); // short buffer: not read beyond
    EXPECT_FALSE(TVuzErazs::FindGraphicClass(png, 0, cls));
    const Byte jpeg[] = { 0xFF, 0xD8 };
    EXPECT_TRUE(TVuzErazs::FindGraphicClass(jpeg, sizeof jpeg, cls));
    EXPECT_EQ(cls->Name, u"TJPEGImage");
}

TEST(VuzErazsDPI, MulDivIntRoundsHalfAwayFromZero)
{
    struct Case {
        int n, num, den, expected;
    };
    // Expected values follow n*num/den rounded half away from zero: 5*1/2 = 2.5 gives 3, -5 gives
    // -3, 7*3/2 = 10.5 gives 11, and -11*144/96 = -16.5 gives -17. A zero denominator yields -1
    // instead of throwing.
    const Case cases[] = {
        { 5, 1, 2, 3 }, { -5, 1, 2, -3 }, { 1, 1, 0, -1 }, { 7, 3, 2, 11 }, { -11, 96, 96, -11 },
        // DPI scaling of a font height: 96 -> 144 (1.5) and 96 -> 96 (1.0).
        { -11, 144, 96, -17 }, { -12, 144, 96, -18 }, { -12, 96, 96, -12 },
        // The product is taken in 64 bits.
        { 100000, 100000, 100000, 100000 }, { INT_MAX, INT_MAX, 1, INT_MAX },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "*" << c.num << "/" << c.den);
        EXPECT_EQ(TVuzErazs::MulDivInt(c.n, c.num, c.den), c.expected);
    }
    // MulDivSingle keeps the fraction, 2.5, rather than rounding. It also returns -1 on a zero
    // denominator.
    EXPECT_FLOAT_EQ(TVuzErazs::MulDivSingle(5, 1, 2), 2.5f);
    EXPECT_FLOAT_EQ(TVuzErazs::MulDivSingle(5, 1, 0), -1.0f);
}

TEST(VuzErazsDPI, SetFontSizeGivesTheHeightForTheScale)
{
    TFont font;
    // The height is the negated size times the scale: 16 at 1 gives -16, and at 1.5 gives -24.
    TVuzErazs::SetFontSize(&font, 16, 1);
    EXPECT_EQ(font.GetHeight(), -16);
    TVuzErazs::SetFontSize(&font, 16, 1.5f);
    EXPECT_EQ(font.GetHeight(), -24);
    // Without any form the scale is 1.
    EXPECT_FLOAT_EQ(TVuzErazs::GetDPIScale(nullptr, 96), 1.0f);
}

TEST(VuzErazsText, FormatBytesAsString)
{
    // The decimal separator is forced to '.' so the expected texts hold under any locale. EXPECT
    // checks never leave the test early, so the restore at the end always runs.
    TFormatSettings saved = ProcessFormatSettings();
    ProcessFormatSettings().DecimalSeparator = u'.';
    struct Case {
        double size;
        const char16_t* text;
    };
    // Sizes under 1024 print as whole bytes. Larger ones go up by powers of 1024, so 1536 is 1.5
    // and prints "1.50 KB". TB is the top unit, so 2048 TB stays in TB. Negative sizes give an
    // empty string.
    const Case cases[] = {
        { 512, u"512 Bytes" }, { 0, u"0 Bytes" }, { 1536, u"1.50 KB" }, { 1024.0 * 1024 * 5.25, u"5.25 MB" },
        { 1024.0 * 1024 * 1024 * 1024 * 2, u"2.00 TB" }, { 1024.0 * 1024 * 1024 * 1024 * 2048, u"2048.00 TB" },
        { -1, u"" }, { -5, u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(TVuzErazs::FormatBytesAsString(c.size), c.text);
    }
    ProcessFormatSettings() = saved;
}

TEST(VuzErazsText, SlashesAndVersion)
{
    // An empty path gets no slash added, and a path that already ends in one is not doubled.
    EXPECT_EQ(TVuzErazs::AddBackslash(u""), u"");
    EXPECT_EQ(TVuzErazs::AddBackslash(u"C:\\x"), u"C:\\x\\");
    EXPECT_EQ(TVuzErazs::AddBackslash(u"C:\\x\\"), u"C:\\x\\");
    EXPECT_EQ(TVuzErazs::AddForwardslash(u"/tmp"), u"/tmp/");
    EXPECT_EQ(TVuzErazs::AddForwardslash(u"/tmp/"), u"/tmp/");
    EXPECT_EQ(TVuzErazs::FormatVersionNumber(1, 2, 3, 255), u"1.2.3.255");
    // Both makers take the high part first: (1,2) is 0x0102, and the two words give 0x01020304.
    // GetHiWord and GetLoWord split the value back.
    const auto l = TVuzErazs::MakeLongFromWords(TVuzErazs::MakeWordFromBytes(1, 2), TVuzErazs::MakeWordFromBytes(3, 4));
    EXPECT_EQ(l, 0x01020304u);
    EXPECT_EQ(TVuzErazs::GetHiWord(l), 0x0102);
    EXPECT_EQ(TVuzErazs::GetLoWord(l), 0x0304);
}

TEST(VuzErazsText, EpochToDateTimeTakes64BitSeconds)
{
    // The string is read as whole seconds since 1970-01-01, so 86400 is one day later. A
    // fractional string fails conversion with EConvertError.
    EXPECT_DOUBLE_EQ(TVuzErazs::EpochToDateTime(u"0"), EncodeDate(1970, 1, 1));
    EXPECT_DOUBLE_EQ(TVuzErazs::EpochToDateTime(u"86400"), EncodeDate(1970, 1, 2));
    // 2100-01-01: beyond 32 bits.
    EXPECT_DOUBLE_EQ(TVuzErazs::EpochToDateTime(u"4102444800"), EncodeDate(2100, 1, 1));
    EXPECT_THROW(TVuzErazs::EpochToDateTime(u"12.5"), EConvertError);
}

TEST(VuzErazsClipboard, FormatsAreRegisteredAtStartUp)
{
    // The format ids are globals set before the test runs. Registering the same name again returns
    // the id already assigned, so each equality shows the global holds that name's registration.
    // CF_LUMBITMAP is checked against a fixed 2 instead.
    EXPECT_NE(CF_HTML, 0);
    EXPECT_EQ(CF_HTML, RegisterClipboardFormat(u"HTML Format"));
    EXPECT_EQ(CF_RICHEDITORTEXT, RegisterClipboardFormat(u"RichEditorText"));
    EXPECT_EQ(CF_LUMCLIPBOARDSTREAM, RegisterClipboardFormat(u"TLumClipBoard.StreamFormat"));
    EXPECT_EQ(CF_RTF, RegisterClipboardFormat(u"Rich Text Format"));
    EXPECT_EQ(CF_LUMBITMAP, 2);
}

TEST(VuzErazsNet, DownloadImageKeepsOnlyImageAnswers)
{
    // The local server answers /pic.png with an image/png content type and /page with none.
    // DownloadImage returns a stream for both, but only the image answer keeps its body.
    testsupport::HttpServer server;
    // The explicit length 24 covers the eight signature bytes plus the sixteen-character tail.
    const std::string body("\x89PNG\r\n\x1a\n-rest-of-picture", 24);
    server.Route("/pic.png", [&](const testsupport::HttpRequest&) {
        testsupport::HttpResponse r;
        r.ContentType = "image/png";
        r.Body = body;
        return r;
    });
    server.Route("/page", [](const testsupport::HttpRequest&) {
        testsupport::HttpResponse r;
        r.Body = "<html>not a picture</html>";
        return r;
    });
    auto image = TVuzErazs::DownloadImage(Utf8ToString(server.BaseUrl() + "/pic.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), Int64(body.size()));
    // The returned stream is left positioned at its end, matching its size.
    EXPECT_EQ(image->GetPosition(), Int64(body.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(image->GetMemory()), body.size()), body);
    auto page = TVuzErazs::DownloadImage(Utf8ToString(server.BaseUrl() + "/page"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetSize(), 0);
    // ClosedPort gives a URL nobody listens on. The download must throw an Exception whose message
    // names that URL, and ADD_FAILURE runs only if nothing is thrown.
    testsupport::ClosedPort closed;
    const String refused = Utf8ToString(closed.BaseUrl() + "/none.png");
    try {
        TVuzErazs::DownloadImage(refused);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), u"Cannot open URL " + refused);
    }
}

} // namespace

#include "platform/vcl/JPEG.h"
#include "platform/vcl/PngImage.h"

namespace {

TEST(VuzErazsImages, ConvertBitmapToJPEGStream)
{
    // An 8x8 bitmap of one colour, wrapped as a PNG graphic in a picture, is the case where
    // conversion must encode.
    TBitmap bitmap(8, 8);
    bitmap.GetCanvas()->GetBrush()->SetColor(0x3366CC);
    bitmap.GetCanvas()->FillRect(TRect { 0, 0, 8, 8 });
    TPngImage png;
    png.Assign(&bitmap);
    TPicture picture;
    picture.SetGraphic(&png);

    // Encodes the same bitmap directly at a given quality to give reference bytes. The converted
    // stream must equal the quality-80 bytes, showing 0.8 maps to 80, and must differ from quality
    // 90.
    auto jpegBytes = [&](int quality) {
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        jpeg.SetCompressionQuality(quality);
        jpeg.Compress();
        TMemoryStream s;
        jpeg.SaveToStream(s);
        return std::string(static_cast<const char*>(s.GetMemory()), std::size_t(s.GetSize()));
    };
    auto converted = TVuzErazs::ConvertBitmapToJPEGStream(&picture, 0.8f, clNone);
    ASSERT_TRUE(converted);
    const std::string bytes(static_cast<const char*>(converted->GetMemory()), std::size_t(converted->GetSize()));
    EXPECT_EQ(bytes, jpegBytes(80));
    EXPECT_NE(bytes, jpegBytes(90));
    // For a picture that needs encoding, a quality of 0 or above 1 raises ERangeError.
    EXPECT_THROW(TVuzErazs::ConvertBitmapToJPEGStream(&picture, 0, clWhite), ERangeError);
    EXPECT_THROW(TVuzErazs::ConvertBitmapToJPEGStream(&picture, 1.01f, clWhite), ERangeError);

    // A JPEG picture comes back byte for byte whatever the quality.
    TMemoryStream original;
    // Quality 0 throws for the PNG picture, yet here the exact q50 bytes come back. This shows a
    // JPEG graphic is copied without re-encoding and without the range check.
    const std::string q50 = jpegBytes(50);
    original.WriteBuffer(q50.data(), Int64(q50.size()));
    original.SetPosition(0);
    TPicture jpegPicture;
    jpegPicture.LoadFromStream(original);
    auto same = TVuzErazs::ConvertBitmapToJPEGStream(&jpegPicture, 0, clWhite);
    ASSERT_TRUE(same);
    EXPECT_EQ(std::string(static_cast<const char*>(same->GetMemory()), std::size_t(same->GetSize())), q50);

    TPicture empty;
    // A picture with no graphic converts to nullptr, not to an empty stream.
    EXPECT_EQ(TVuzErazs::ConvertBitmapToJPEGStream(&empty, 0.5f, clWhite), nullptr);
}

} // namespace

#include "foundation/LumPersistence.h"

// A minimal component with two published properties, Caption and Count, registered by QT_PUBLISHED
// below, so Clone can be checked property by property.
class TCloneProbe : public TComponent {
    QT_CLASS(TCloneProbe, TComponent)
public:
    using TComponent::TComponent;
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    int GetCount() const { return FCount; }
    void SetCount(int v) { FCount = v; }

private:
    String FCaption;
    // Starts at 0 so a copied 42 cannot be mistaken for an unset value.
    int FCount { 0 };
};
QT_PUBLISHED(TCloneProbe, QT_PROP(Caption), QT_PROP(Count))

// Leaves Count out of its settings, as a control leaves its size out.
class TFilteredCloneProbe : public TCloneProbe, public ILumPersistence {
    QT_CLASS(TFilteredCloneProbe, TCloneProbe)
public:
    using TCloneProbe::TCloneProbe;
    // The settings methods do nothing; only the property filters matter to these tests.
    void SaveSettingsToFile(const String&, bool) override { }
    void LoadSettingsFromFile(const String&) override { }
    void SaveSettingsToStream(TStream&, bool) override { }
    void LoadSettingsFromStream(TStream&) override { }
    // Both filters reject the property named Count, so persistence output skips it, while Clone
    // must still copy it.
    bool CanWriteProperty(TObject*, const String& name, TTypeKind) override { return name != u"Count"; }
    bool CanReadProperty(TObject*, const String& name, TTypeKind) override { return name != u"Count"; }
    // Reports no interfaces, and AddRef and Release keep no reference count.
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    int AddRef() override { return -1; }
    int Release() override { return -1; }
};
QT_PUBLISHED(TFilteredCloneProbe)

namespace {

// The copy has every published property, also one the component leaves out
// of its settings.
TEST(VuzErazsComponents, CloneCopiesPublishedPropertiesWithoutNameOrOwner)
{
    TComponent owner(nullptr);
    // The probe gets owner as its owner component and is not deleted by the test itself.
    auto* probe = new TFilteredCloneProbe(&owner);
    probe->SetName(u"Probe1");
    probe->SetCaption(u"Caption \u00FC");
    probe->SetCount(42);
    // Clone must return a new object of the same dynamic type, holding Caption and Count. It must
    // have an empty name and no owner, and it must leave the source's name as it was.
    std::unique_ptr<TComponent> copy = TVuzErazs::Clone(probe);
    auto* clone = dynamic_cast<TFilteredCloneProbe*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCaption(), u"Caption \u00FC");
    EXPECT_EQ(clone->GetCount(), 42);
    EXPECT_EQ(clone->GetName(), u"");
    EXPECT_EQ(clone->GetOwner(), nullptr);
    EXPECT_EQ(probe->GetName(), u"Probe1");
    // Its settings still leave Count out.
    EXPECT_EQ(TLumPersistence::ToJSON(probe).find(u"Count"), String::npos);
    // A null source gives a null result, not an exception.
    EXPECT_EQ(TVuzErazs::Clone(nullptr), nullptr);
}

TEST(VuzErazsComponents, PersistenceLogGoesToTheDebugOutput)
{
    // LogHook must be unset so Log writes to the debug output, captured here from stderr.
    // TCloneProbe has no filter, so Count appears with its value 7.
    ASSERT_FALSE(TLumPersistence::LogHook);
    TCloneProbe probe(nullptr);
    probe.SetCount(7);
    testing::internal::CaptureStderr();
    TLumPersistence::Log(&probe);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("\"Count\":7"), std::string::npos) << out;
}

} // namespace

#include "platform/vcl/WICImage.h"

namespace {

TEST(VuzErazsImages, TiffPicturesAreRecognisedAndConvertToJPEG)
{
    TClass cls = nullptr;
    // Only these two exact four-byte headers must map to TWICImage. A changed third byte, or one
    // header's bytes in the other's order, is rejected.
    const Byte little[] = { 'I', 'I', 42, 0 };
    const Byte big[] = { 'M', 'M', 0, 42 };
    const Byte otherII[] = { 'I', 'I', 43, 0 };
    const Byte otherMM[] = { 'M', 'M', 42, 0 };
    EXPECT_TRUE(TVuzErazs::FindGraphicClass(little, sizeof little, cls));
    EXPECT_EQ(cls, TWICImage::StaticClassInfo());
    EXPECT_TRUE(TVuzErazs::FindGraphicClass(big, sizeof big, cls));
    EXPECT_EQ(cls, TWICImage::StaticClassInfo());
    EXPECT_FALSE(TVuzErazs::FindGraphicClass(otherII, sizeof otherII, cls));
    EXPECT_FALSE(TVuzErazs::FindGraphicClass(otherMM, sizeof otherMM, cls));

    // A TIFF picture made here from an 8x8 bitmap of one colour.
    TBitmap bitmap(8, 8);
    bitmap.GetCanvas()->GetBrush()->SetColor(0x3366CC);
    bitmap.GetCanvas()->FillRect(TRect { 0, 0, 8, 8 });
    TWICImage tiff;
    // Assigning the bitmap to a TWICImage puts a TIFF-type graphic in the picture, which
    // conversion must decode and re-encode as JPEG.
    tiff.Assign(&bitmap);
    TPicture picture;
    picture.SetGraphic(&tiff);
    auto converted = TVuzErazs::ConvertBitmapToJPEGStream(&picture, 0.9f, clWhite);
    ASSERT_TRUE(converted);
    converted->SetPosition(0);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(*converted);
    ASSERT_EQ(jpeg.GetWidth(), 8);
    ASSERT_EQ(jpeg.GetHeight(), 8);
    // (4,4) is inside the single-colour square. The checks below read red from bits 16-23, green
    // from bits 8-15 and blue from bits 0-7.
    const std::uint32_t px = jpeg.GetImageFrame().At(4, 4);
    // JPEG is lossy: each channel near the bitmap's (0x3366CC is B=0x33 G=0x66 R=0xCC).
    EXPECT_NEAR(int((px >> 16) & 0xFF), 0xCC, 6);
    EXPECT_NEAR(int((px >> 8) & 0xFF), 0x66, 6);
    EXPECT_NEAR(int(px & 0xFF), 0x33, 6);
}

} // namespace

#include "platform/vcl/Metafile.h"
#include "tests/support/Metafiles.h"

namespace {

TEST(VuzErazsImages, MetafilesAreRecognisedAndConvertToJPEG)
{
    // A 44-byte buffer with 1 first and " EMF" at offsets 40-43. If byte 41 is changed, or the
    // buffer is cut to 43 bytes, detection must fail with cls null, so all four signature bytes
    // and the length both count.
    TBytes enhanced(44, 0);
    enhanced[0] = 1;
    enhanced[40] = ' ';
    enhanced[41] = 'E';
    enhanced[42] = 'M';
    enhanced[43] = 'F';
    TBytes noSignature = enhanced;
    noSignature[41] = 'X';
    const struct {
        const char* Name;
        TBytes Bytes;
        bool Found;
    } cases[] = {
        { "placeable", { 0xD7, 0xCD, 0xC6, 0x9A }, true },
        { "enhanced", enhanced, true },
        { "record 1 without the signature", noSignature, false },
        { "enhanced, cut before the signature ends", TBytes(enhanced.begin(), enhanced.begin() + 43), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TClass cls = nullptr;
        EXPECT_EQ(TVuzErazs::FindGraphicClass(c.Bytes.data(), Int64(c.Bytes.size()), cls), c.Found);
        EXPECT_EQ(cls, c.Found ? TMetafile::StaticClassInfo() : nullptr);
    }

    // A metafile picture is drawn on white and saved as JPEG.
    TBytesStream source(testsupport::SampleWmf());
    TPicture picture;
    picture.LoadFromStream(source);
    auto converted = TVuzErazs::ConvertBitmapToJPEGStream(&picture, 0.9f, clWhite);
    ASSERT_TRUE(converted);
    converted->SetPosition(0);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(*converted);
    ASSERT_EQ(jpeg.GetWidth(), 120);
    ASSERT_EQ(jpeg.GetHeight(), 72);
    const TImageFrame frame = jpeg.GetImageFrame();
    // JPEG is lossy, the more so on the thin line.
    const auto near = [](std::uint32_t px, std::uint32_t rgb) {
        for (int shift : { 0, 8, 16 })
            if (std::abs(int((px >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 40)
                return false;
        return true;
    };
    // Samples a point on one drawn shape, one on the background, which must match the clWhite
    // passed in, and one on another shape.
    EXPECT_TRUE(near(frame.At(35, 25), 0xFF0000)) << std::hex << frame.At(35, 25);
    EXPECT_TRUE(near(frame.At(5, 5), 0xFFFFFF)) << std::hex << frame.At(5, 5);
    EXPECT_TRUE(near(frame.At(60, 60), 0x0000FF)) << std::hex << frame.At(60, 60);
}

} // namespace

#include <csignal>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "tests/support/Fixtures.h"
#include "tests/support/Limits.h"
#include "tests/support/ScopedEnv.h"

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    // Polls done every 10 ms until it is true or testsupport::EventLimit has passed, and returns
    // false on timeout. A condition already true returns at once without sleeping.
    const auto end = std::chrono::steady_clock::now() + testsupport::EventLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The desktop's opener may run a browser in the foreground for as long as it
// stays open: the call returns while it runs, leaves it in a session of its
// own, and once it ends no zombie of it is left.
TEST(VuzErazsShell, OpenURLReturnsWhileTheOpenerRunsAndLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    // A stub named xdg-open in a temporary directory goes first on PATH, so the call runs it
    // instead of a real opener.
    testsupport::TempDir dir;
    const fs::path started = dir / "started";
    {
        // The stub writes its PID and first argument to a .part file, then renames it, so the test
        // never reads a half-written file. It then execs sleep 30, so the same PID stays alive as
        // a long-running opener.
        std::ofstream stub(dir / "xdg-open");
        stub << "#!/bin/sh\necho $$ \"$1\" > " << started.string() << ".part\nmv " << started.string() << ".part "
             << started.string() << "\nexec sleep 30\n";
    }
    // owner_all makes the script executable for its owner.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Keeps the old PATH after the stub's directory so sh, mv and sleep still resolve.
    testsupport::TScopedEnv opener("PATH", dir.path().string() + ":" + (path ? path : ""));

    // The URL holds a space and a non-ASCII character. The stub must receive it whole, as one
    // UTF-8 argument.
    TVuzErazs::OpenURL(u"https://example.com/a b?c=\u00FC");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started); })) << "the opener never ran";
    pid_t pid = 0;
    std::string target;
    {
        std::ifstream in(started);
        in >> pid;
        in.get();
        std::getline(in, target);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(target, "https://example.com/a b?c=\xC3\xBC");
    // Signal 0 only tests that the process exists, so success shows OpenURL returned while the
    // opener still runs.
    EXPECT_EQ(kill(pid, 0), 0) << "the call waited for the opener to end";
    // A session id equal to the PID means the opener leads a session of its own.
    EXPECT_EQ(getsid(pid), pid);
    kill(pid, SIGKILL);
    // A killed child keeps its /proc entry as a zombie until it is reaped. The entry vanishing
    // shows the child was waited for.
    const fs::path entry = "/proc/" + std::to_string(pid);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(entry); })) << "the opener was left a zombie";
}

} // namespace
