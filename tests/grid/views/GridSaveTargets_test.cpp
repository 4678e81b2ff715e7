#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/StringList.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/FileModes.h"
#include "tests/support/Pipes.h"

using namespace gridfiletest;

namespace {

struct SaveTargets : TTextGridTest { };

// A save to a pipe that no program reads: a window would freeze while it
// waited, so every writer refuses at once and leaves the pipe in place.
TEST_F(SaveTargets, APipeNobodyReadsIsRefusedAtOnce)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    TStringList Fields;
    TIntList Widths;
    const struct {
        const char* Name;
        std::function<void(const String&)> Save;
    } Cases[] = {
        { "SaveToFile", [&](const String& F) { G.SaveToFile(F); } },
        { "SaveToBinFile", [&](const String& F) { G.SaveToBinFile(F); } },
        { "SaveToCSV", [&](const String& F) { G.SaveToCSV(F); } },
        { "SaveToXML", [&](const String& F) { G.SaveToXML(F, u"list", u"rec", &Fields); } },
        { "SaveToJSON", [&](const String& F) { G.SaveToJSON(F, u"rec", &Fields); } },
        { "SaveToASCII", [&](const String& F) { G.SaveToASCII(F); } },
        { "SaveToFixed", [&](const String& F) { G.SaveToFixed(F, &Widths); } },
        { "SaveToHTML", [&](const String& F) { G.SaveToHTML(F); } },
        { "SaveVisualProps", [&](const String& F) { G.SaveVisualProps(F); } },
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const auto Pipe = Dir / c.Name;
        const testsupport::TUnreadPipeSave Result = testsupport::SaveToUnreadPipe(Pipe, [&] { c.Save(P(Pipe)); });
        EXPECT_FALSE(Result.Waited);
        EXPECT_TRUE(Result.Raised);
        EXPECT_TRUE(std::filesystem::is_fifo(Pipe));
    }
}

// A file that cannot be made (its folder is missing) fails the save with
// the platform's file error; the XML and fixed-width saves raise the grid's
// own "Cannot Create file " error instead.
TEST_F(SaveTargets, AFileThatCannotBeMadeRaisesItsSavesError)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    TIntList Widths;
    const struct {
        const char* Name;
        std::function<void(const String&)> Save;
        bool GridsOwnError;
    } Cases[] = {
        { "SaveToFile", [&](const String& F) { G.SaveToFile(F); }, false },
        { "SaveToFile in UTF-8", [&](const String& F) { G.SaveToFile(F, true); }, false },
        { "SaveToBinFile", [&](const String& F) { G.SaveToBinFile(F); }, false },
        { "SaveToCSV", [&](const String& F) { G.SaveToCSV(F); }, false },
        { "SaveToJSON", [&](const String& F) { G.SaveToJSON(F, u"rec", nullptr); }, false },
        { "SaveToXML", [&](const String& F) { G.SaveToXML(F, u"list", u"rec", nullptr); }, true },
        { "SaveToFixed", [&](const String& F) { G.SaveToFixed(F, &Widths); }, true },
    };
    const String File = P(Dir / "missing" / "out.txt");
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        String Platform, Grids;
        try {
            c.Save(File);
        } catch (const EFCreateError& E) {
            Platform = E.Message;
        } catch (const ERirEvozError& E) {
            Grids = E.Message;
        }
        if (c.GridsOwnError) {
            EXPECT_EQ(Grids, u"Cannot Create file " + File);
        } else {
            EXPECT_TRUE(Platform.starts_with(u"Cannot create file \"" + File + u"\".")) << StringToUtf8(Platform);
            EXPECT_EQ(Grids, String());
        }
    }
}

// A save that makes a file gives it what the user's umask allows of
// read and write for all (so a user who keeps files private gets a private
// file); a save over a file keeps that file's mode.
TEST_F(SaveTargets, AFileASaveMakesFollowsTheUmaskAndAReplacedOneKeepsItsMode)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    TStringList Fields;
    TIntList Widths;
    const struct {
        const char* Name;
        std::function<void(const String&)> Save;
    } Saves[] = {
        { "SaveToXML", [&](const String& F) { G.SaveToXML(F, u"list", u"rec", &Fields); } },
        { "SaveToJSON", [&](const String& F) { G.SaveToJSON(F, u"rec", &Fields); } },
        { "SaveToCSV", [&](const String& F) { G.SaveToCSV(F); } },
        { "SaveToFile", [&](const String& F) { G.SaveToFile(F); } },
        { "SaveToBinFile", [&](const String& F) { G.SaveToBinFile(F); } },
        { "SaveToASCII", [&](const String& F) { G.SaveToASCII(F); } },
        { "SaveToFixed", [&](const String& F) { G.SaveToFixed(F, &Widths); } },
        { "SaveToHTML", [&](const String& F) { G.SaveToHTML(F); } },
        { "SaveVisualProps", [&](const String& F) { G.SaveVisualProps(F); } },
    };
    const struct {
        mode_t Umask;
        const char* New;
    } Masks[] = { { 077, "0600" }, { 022, "0644" }, { 027, "0640" }, { 002, "0664" }, { 000, "0666" } };
    testsupport::TScopedUmask Umask;
    for (const auto& m : Masks)
        for (const auto& s : Saves) {
            SCOPED_TRACE(testing::Message() << s.Name << ", umask 0" << std::oct << m.Umask);
            Umask.Set(m.Umask);
            const auto New = Dir / (std::string(s.Name) + "-new");
            s.Save(P(New));
            EXPECT_EQ(testsupport::FileMode(New), m.New);
            // Replaced: the file's own mode stays, whatever the umask.
            for (const char* Old : { "0604", "0660" }) {
                ASSERT_EQ(::chmod(New.c_str(), mode_t(std::stoi(Old, nullptr, 8))), 0);
                s.Save(P(New));
                EXPECT_EQ(testsupport::FileMode(New), Old);
            }
            std::filesystem::remove(New);
        }
}

} // namespace
