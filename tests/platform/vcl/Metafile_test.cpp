/*
 * Checks metafile pictures. Sample WMF and EMF bytes are written to files, loaded through
 * TPicture, which picks TMetafile from the bytes, measured from the header and drawn both at
 * natural size and stretched onto a white probe. Saving must return the same bytes. A truncated
 * file must raise EInvalidGraphic and leave an already loaded picture unchanged.
 */
#include "platform/vcl/Metafile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/SysUtils.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Metafiles.h"

namespace {

void WriteMetafileBytes(const std::filesystem::path& path, const TBytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // Binary mode writes the bytes unchanged, with no line-ending translation.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TBytes SavedMetafile(TGraphic& g)
{
    TBytesStream s;
    g.SaveToStream(s);
    TBytes b = s.GetBytes();
    // Trimmed to the stream's size, so the comparison covers only what SaveToStream wrote.
    b.resize(std::size_t(s.GetSize()));
    return b;
}

struct TCanvasProbe {
    // A white surface large enough for the stretched rectangle, which reaches to 250 x 152.
    TCanvasProbe() : Bitmap(260, 160)
    {
        Bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
        Bitmap.GetCanvas()->FillRect(TRect { 0, 0, 260, 160 });
    }
    COLORREF At(int x, int y) { return COLORREF(Bitmap.GetCanvas()->GetPixel(x, y)); }
    TBitmap Bitmap;
};

// Metafile files load as metafile pictures by their bytes (whatever the
// name), measure from their header, draw their records stretched into the
// rectangle and save back byte for byte.
TEST(Metafile, PicturesLoadMeasureDrawAndSaveUnchanged)
{
    testsupport::TempDir dir;
    const struct {
        const char* FileName;
        TBytes Bytes;
        bool Enhanced;
    } cases[] = {
        { "a.wmf", testsupport::SampleWmf(), false },
        { "b.emf", testsupport::SampleEmf(), true },
        { "c.dat", testsupport::SampleEmf(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        WriteMetafileBytes(dir / c.FileName, c.Bytes);
        TPicture picture;
        picture.LoadFromFile(Utf8ToString((dir / c.FileName).string()));
        auto* metafile = dynamic_cast<TMetafile*>(picture.GetGraphic());
        ASSERT_NE(metafile, nullptr);
        EXPECT_EQ(metafile->GetEnhanced(), c.Enhanced);
        EXPECT_EQ(picture.GetWidth(), 120);
        EXPECT_EQ(picture.GetHeight(), 72);
        EXPECT_TRUE(metafile->GetTransparent());
        EXPECT_EQ(SavedMetafile(*metafile), c.Bytes);

        TCanvasProbe natural;
        natural.Bitmap.GetCanvas()->Draw(5, 6, metafile);
        testsupport::ExpectSamplePicture([&](int x, int y) { return natural.At(x, y); }, 5, 6);
        TCanvasProbe stretched;
        stretched.Bitmap.GetCanvas()->StretchDraw(TRect { 10, 8, 250, 152 }, metafile);
        testsupport::ExpectSamplePicture([&](int x, int y) { return stretched.At(x, y); }, 10, 8, 2);

        TMetafile copy;
        // Assigning from the picture takes over its metafile, which must save to the same bytes.
        copy.Assign(&picture);
        EXPECT_EQ(SavedMetafile(copy), c.Bytes);
    }
    EXPECT_EQ(TPicture::FindGraphicClassByExtension(u".emf"), TMetafile::StaticClassInfo());
    // Extensions are matched with or without the leading dot and in either letter case.
    EXPECT_EQ(TPicture::FindGraphicClassByExtension(u"WMF"), TMetafile::StaticClassInfo());
    EXPECT_EQ(TPicture::GraphicFilter(TMetafile::StaticClassInfo()),
        u"All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}

TEST(Metafile, ABadFileRaisesAndThePictureKeepsItsGraphic)
{
    const TBytes good = testsupport::SampleEmf();
    // Dropping the last 20 bytes removes the end-of-file record named in the expected message.
    const TBytes cut(good.begin(), good.end() - 20);
    TPicture picture;
    TBytesStream first(good);
    picture.LoadFromStream(first);
    TBytesStream bad(cut);
    try {
        picture.LoadFromStream(bad);
        ADD_FAILURE() << "a cut-off metafile was loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message, u"Invalid metafile: it is truncated (no end-of-file record)");
    }
    ASSERT_NE(picture.GetGraphic(), nullptr);
    // The failed load leaves the first, good EMF in place, byte for byte.
    EXPECT_EQ(SavedMetafile(*picture.GetGraphic()), good);

    TMetafile metafile;
    TBytesStream again(cut);
    EXPECT_THROW(metafile.LoadFromStream(again), EInvalidGraphic);
    // A bare metafile whose load fails stays empty, with a width of 0.
    EXPECT_TRUE(metafile.GetEmpty());
    EXPECT_EQ(metafile.GetWidth(), 0);
}

} // namespace
