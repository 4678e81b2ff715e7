#include "platform/gdi/MetafilePlayer.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi/PixelProbe.h"
#include "tests/support/Metafiles.h"

namespace {

struct TSample {
    const char* Name;
    TBytes Bytes;
    bool Enhanced;
};

std::vector<TSample> Samples()
{
    return { { "wmf", testsupport::SampleWmf(), false }, { "emf", testsupport::SampleEmf(), true } };
}

TEST(MetafilePlayer, HeadersGiveTheSizeAtNinetySixPixelsPerInch)
{
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.Name);
        EXPECT_TRUE(IsMetafile(s.Bytes.data(), s.Bytes.size()));
        const TMetafileHeader h = ReadMetafileHeader(s.Bytes);
        EXPECT_EQ(h.Enhanced, s.Enhanced);
        EXPECT_EQ(h.Width, 120);
        EXPECT_EQ(h.Height, 72);
        EXPECT_EQ(h.MMWidth, 3175);
        EXPECT_EQ(h.MMHeight, 1905);
    }
}

// The rectangle's fill, the line and the text land where the picture puts
// them, at its own size and stretched, also where the context's origin is moved.
TEST(MetafilePlayer, RecordsAreDrawnWhereThePicturePutsThem)
{
    for (const auto& s : Samples()) {
        for (int scale : { 1, 2 }) {
            SCOPED_TRACE(testing::Message() << s.Name << " at " << scale << "x");
            TMemDC dc(260, 160);
            SetViewportOrgEx(dc.DC, 7, 5, nullptr);
            SetTextColor(dc.DC, RGB(1, 2, 3));
            PlayMetafile(dc.DC, s.Bytes, TRect(3, 4, 3 + 120 * scale, 4 + 72 * scale));
            // Probes count in the context's own (moved) coordinates.
            testsupport::ExpectSamplePicture([&](int x, int y) { return dc.At(x, y); }, 3, 4, scale);
            // Nothing outside the rectangle, and the context as it was.
            EXPECT_EQ(dc.At(2, 3), RGB(255, 255, 255));
            EXPECT_EQ(dc.At(3 + 120 * scale, 4 + 72 * scale), RGB(255, 255, 255));
            POINT origin;
            GetViewportOrgEx(dc.DC, &origin);
            EXPECT_EQ(origin, (POINT { 7, 5 }));
            EXPECT_EQ(GetMapMode(dc.DC), MM_TEXT);
            EXPECT_EQ(GetTextColor(dc.DC), RGB(1, 2, 3));
        }
        const TImageFrame frame = RenderMetafile(s.Bytes, 120, 72);
        ASSERT_EQ(frame.Width, 120);
        EXPECT_EQ(frame.At(0, 0) >> 24, 0u) << "the background stays transparent";
        EXPECT_EQ(frame.At(35, 25), 0xFFFF0000u);
    }
}

// Bad and cut-off files are refused with a clear message, and drawing them
// leaves the pixels alone.
TEST(MetafilePlayer, BadOrTruncatedFilesAreRefused)
{
    const TBytes wmf = testsupport::SampleWmf(), emf = testsupport::SampleEmf();
    auto cut = [](const TBytes& b, std::size_t n) { return TBytes(b.begin(), b.begin() + std::ptrdiff_t(n)); };
    auto with32 = [](TBytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = Byte(v >> (8 * i));
        return b;
    };
    const struct {
        const char* Name;
        TBytes Bytes;
        const char16_t* Reason;
    } cases[] = {
        { "empty", {}, u"neither" },
        { "not a metafile", TBytes(200, 'x'), u"neither" },
        { "wmf header only", cut(wmf, 30), u"header is truncated" },
        { "wmf cut in a record", cut(wmf, wmf.size() - 9), u"runs past the end" },
        { "wmf without its end record", cut(wmf, wmf.size() - 6), u"no end-of-file record" },
        { "wmf record of no size", with32(wmf, 40, 0), u"impossible size" },
        { "wmf of no size", with32(wmf, 10, 0), u"gives no size" },
        { "emf header only", cut(emf, 60), u"header is truncated" },
        { "emf cut in a record", cut(emf, emf.size() - 12), u"runs past the end" },
        { "emf without its end record", cut(emf, emf.size() - 20), u"no end-of-file record" },
        { "emf record of odd size", with32(emf, 92, 13), u"impossible size" },
        { "emf with no reference device", with32(emf, 80, 0), u"no reference device" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadMetafileHeader(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EImageError& e) {
            EXPECT_NE(e.Message.find(u"Invalid metafile"), String::npos);
            EXPECT_NE(e.Message.find(c.Reason), String::npos) << StringToUtf8(e.Message);
        }
        TMemDC dc(130, 80);
        PlayMetafile(dc.DC, c.Bytes, TRect(0, 0, 120, 72));
        EXPECT_TRUE(dc.Ink().empty());
        EXPECT_THROW(RenderMetafile(c.Bytes, 120, 72), EImageError);
    }
}

// Records whose contents point outside them, huge counts and unknown kinds
// are passed over: the rest of the picture is still drawn.
TEST(MetafilePlayer, DamagedRecordsArePassedOver)
{
    TBytes emf = testsupport::SampleEmf();
    // A polygon claiming far more points than its record holds, then an
    // unknown record kind, before the sample's own records.
    TBytes extra;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            extra.push_back(Byte(v >> (8 * i)));
    };
    for (std::uint32_t v : { 3u, 36u, 0u, 0u, 0u, 0u, 0x40000000u, 0u, 0u })
        put(v);
    for (std::uint32_t v : { 0x7777u, 12u, 5u })
        put(v);
    emf.insert(emf.begin() + 88, extra.begin(), extra.end());
    const std::uint32_t size = std::uint32_t(emf.size());
    for (int i = 0; i < 4; ++i)
        emf[48 + std::size_t(i)] = Byte(size >> (8 * i));
    TMemDC dc(120, 72);
    PlayMetafile(dc.DC, emf, TRect(0, 0, 120, 72));
    testsupport::ExpectSamplePicture([&](int x, int y) { return dc.At(x, y); }, 0, 0);
}

} // namespace
