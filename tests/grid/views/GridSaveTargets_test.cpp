#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/StringList.h"
#include "tests/grid/views/GridFileTest.h"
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
    const auto Mode = [](const std::filesystem::path& File) {
        struct stat st {};
        if (::stat(File.c_str(), &st) != 0)
            return std::string("missing");
        char Text[8];
        std::snprintf(Text, sizeof Text, "%04o", unsigned(st.st_mode & 07777));
        return std::string(Text);
    };
    struct TUmaskRestore {
        mode_t Saved = ::umask(022);
        ~TUmaskRestore() { ::umask(Saved); }
    } Restore;
    for (const auto& m : Masks)
        for (const auto& s : Saves) {
            SCOPED_TRACE(testing::Message() << s.Name << ", umask 0" << std::oct << m.Umask);
            ::umask(m.Umask);
            const auto New = Dir / (std::string(s.Name) + "-new");
            s.Save(P(New));
            EXPECT_EQ(Mode(New), m.New);
            // Replaced: the file's own mode stays, whatever the umask.
            for (const char* Old : { "0604", "0660" }) {
                ASSERT_EQ(::chmod(New.c_str(), mode_t(std::stoi(Old, nullptr, 8))), 0);
                s.Save(P(New));
                EXPECT_EQ(Mode(New), Old);
            }
            std::filesystem::remove(New);
        }
}

} // namespace
