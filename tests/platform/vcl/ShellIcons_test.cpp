#include "platform/vcl/ShellIcons.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/Fixtures.h"

namespace {

String u16(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

// Kinds come from the shared MIME database and icons from the icon theme
// that setup installs; folders, programs and unknown kinds have fixed places.
TEST(ShellIcons, PathsTakeTheIconOfTheirKind)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "tool") << "#!/bin/sh\n";
    ::chmod((dir / "tool").c_str(), 0755);
    std::ofstream(dir / "notes.unknownkind") << "x";
    const int png = SystemIconIndex(u16(dir / "photo.png"));
    const struct {
        std::filesystem::path Path;
        int Index;
    } cases[] = {
        { dir.path(), siFolder },
        { dir / "tool", siProgram },
        { dir / "notes.unknownkind", siDocument },
        { dir / "missing", siDocument },
        { dir / "OTHER.PNG", png }, // one kind, whatever the letter case
        { "/nowhere/at/all.png", png },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        EXPECT_EQ(SystemIconIndex(u16(c.Path)), c.Index);
    }
    EXPECT_GT(png, siProgram) << "image files have an icon of their own";
    EXPECT_NE(SystemIconIndex(u16(dir / "page.html")), png);

    TCustomImageList* small = SystemImageList(false);
    TCustomImageList* large = SystemImageList(true);
    EXPECT_EQ(small->GetWidth(), 16);
    EXPECT_EQ(large->GetWidth(), 32);
    EXPECT_EQ(small->GetCount(), large->GetCount());
    // The icons are pictures, not empty squares.
    const TImageFrame& icon = large->GetImage(png);
    int opaque = 0;
    for (std::uint32_t px : icon.Pixels)
        opaque += (px >> 24) > 128;
    EXPECT_GT(opaque, 100);
}

} // namespace
