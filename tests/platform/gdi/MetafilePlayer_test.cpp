#include "platform/gdi/MetafilePlayer.h"

#include <gtest/gtest.h>

#include <climits>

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

// Enhanced metafiles of hostile state records, then a red fill: a solid
// red brush and no pen.
struct THostile {
    explicit THostile(int size = 64) : Emf(size, size)
    {
        Emf.Record(39, { 1, 0, 0x0000FF, 0 });
        Emf.Record(37, { 1 });
        Emf.Record(37, { 0x80000008 });
    }
    void Fill(int l, int t, int r, int b) { Emf.Record(43, { std::uint32_t(l), std::uint32_t(t), std::uint32_t(r), std::uint32_t(b) }); }
    void SaveDC(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Emf.Record(33, {});
    }
    void RestoreDC(std::int32_t which) { Emf.Record(34, { std::uint32_t(which) }); }
    void IntersectClip(int l, int t, int r, int b) { Emf.Record(30, { std::uint32_t(l), std::uint32_t(t), std::uint32_t(r), std::uint32_t(b) }); }
    void ExcludeClip(int l, int t, int r, int b) { Emf.Record(29, { std::uint32_t(l), std::uint32_t(t), std::uint32_t(r), std::uint32_t(b) }); }
    // A clip of about (size / 2) squared rectangles: every other row and
    // column of a size x size picture cut out, rows first.
    void GridClip(int size)
    {
        for (int i = 0; i < size / 2; ++i)
            ExcludeClip(0, 2 * i, size, 2 * i + 1);
        for (int i = 0; i < size / 2; ++i)
            ExcludeClip(2 * i, 0, 2 * i + 1, size);
    }
    // A world transform: scale and move, multiplied on the left (2) or right (3).
    void ModifyWorld(float m11, float dx, std::uint32_t mode)
    {
        using testsupport::FloatBits;
        Emf.Record(36, { FloatBits(m11), 0, 0, FloatBits(m11), FloatBits(dx), FloatBits(dx), mode });
    }
    TBytes Bytes() const { return Emf.Bytes(); }

    testsupport::TEmfWriter Emf;
};

constexpr COLORREF PlayerRed = RGB(255, 0, 0), PlayerWhite = RGB(255, 255, 255);

// A picture may hold only so many saved states: past that, saves are refused,
// so the next restore goes back to the last save that was kept.
TEST(MetafilePlayer, SavesPastTheDepthLimitAreRefused)
{
    THostile h;
    h.SaveDC(256);
    h.IntersectClip(0, 0, 8, 8);
    h.SaveDC();
    h.RestoreDC(-1);
    h.Fill(0, 0, 64, 64);
    TMemDC dc(64, 64);
    PlayMetafile(dc.DC, h.Bytes(), TRect(0, 0, 64, 64));
    EXPECT_EQ(dc.At(32, 32), PlayerRed);
}

// A clip of thousands of rectangles makes every later record slow: a clip
// record that would take it past its limit is refused, the earlier ones hold.
TEST(MetafilePlayer, ClipRecordsPastTheRectangleLimitAreRefused)
{
    THostile h(256);
    h.GridClip(256);
    h.Fill(0, 0, 256, 256);
    TMemDC dc(256, 256);
    PlayMetafile(dc.DC, h.Bytes(), TRect(0, 0, 256, 256));
    EXPECT_EQ(dc.At(1, 1), PlayerRed);
    EXPECT_EQ(dc.At(1, 200), PlayerWhite) << "a row cut out";
    EXPECT_EQ(dc.At(2, 1), PlayerWhite) << "a column cut out before the limit";
    EXPECT_EQ(dc.At(200, 1), PlayerRed) << "a column past the limit";
}

// A small file of many records over a complex clip is cut at the work one
// picture may do; what came before is drawn.
TEST(MetafilePlayer, HostilePicturesAreCutAtTheirWorkLimit)
{
    const auto bomb = [](int saves, int fills) {
        THostile h(256);
        h.Fill(0, 0, 8, 8);
        h.GridClip(256);
        h.SaveDC(saves);
        for (int i = 0; i < fills; ++i)
            h.Fill(10, 10, 12, 12);
        h.Emf.Record(37, { 0x80000004 }); // stock black brush
        h.Fill(200, 0, 256, 256);
        return h.Bytes();
    };
    const struct {
        const char* Name;
        TBytes Bytes;
    } cases[] = {
        { "fills", bomb(0, 20000) },
        { "saves", bomb(20000, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemDC dc(256, 256);
        const TMetafilePlayback p = PlayMetafile(dc.DC, c.Bytes, TRect(0, 0, 256, 256));
        EXPECT_TRUE(p.Cut);
        EXPECT_LE(p.Work, kMaxMetafileWork);
        EXPECT_LT(p.Records, 20000u);
        EXPECT_EQ(dc.At(1, 1), PlayerRed) << "drawn before the cut";
        EXPECT_EQ(dc.At(201, 201), PlayerWhite) << "the last record is not drawn";
    }
}

// World transforms multiplied past the range of numbers are refused: the
// picture keeps its last sound mapping instead of converting NaN to pixels.
TEST(MetafilePlayer, TransformsPastTheRangeOfNumbersAreRefused)
{
    const auto overflow = [](THostile& h) {
        for (int i = 0; i < 9; ++i)
            h.ModifyWorld(3e38f, 0, 3);
    };
    THostile nanMove;
    overflow(nanMove);
    nanMove.ModifyWorld(1, 0, 2); // 0 times an infinite scale
    THostile zeroScale;
    for (int i = 0; i < 8; ++i)
        zeroScale.ModifyWorld(3e38f, 0, 3);
    zeroScale.ModifyWorld(1, 3e38f, 2); // an infinite move
    zeroScale.ModifyWorld(0, 0, 3);     // ... times 0
    const struct {
        const char* Name;
        THostile* Picture;
    } cases[] = { { "infinite scale, then a move of 0", &nanMove }, { "infinite move, then a scale of 0", &zeroScale } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Picture->Fill(0, 0, 1, 1);
        TMemDC dc(64, 64);
        PlayMetafile(dc.DC, c.Picture->Bytes(), TRect(0, 0, 64, 64));
        EXPECT_EQ(dc.At(32, 32), PlayerRed);
    }
}

// A restore to a level that was never saved, however far off, changes nothing.
TEST(MetafilePlayer, RestoresOfLevelsNeverSavedAreIgnored)
{
    for (std::int32_t which : { INT_MIN, -2, 0, 2, INT_MAX }) {
        SCOPED_TRACE(which);
        THostile h;
        h.SaveDC();
        h.IntersectClip(0, 0, 8, 8);
        h.RestoreDC(which);
        h.Fill(0, 0, 64, 64);
        TMemDC dc(64, 64);
        PlayMetafile(dc.DC, h.Bytes(), TRect(0, 0, 64, 64));
        EXPECT_EQ(dc.At(4, 4), PlayerRed);
        EXPECT_EQ(dc.At(32, 32), PlayerWhite);
    }
}

} // namespace
