#include <gtest/gtest.h>

#include <functional>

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

} // namespace
