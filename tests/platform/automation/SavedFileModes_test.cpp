// The modes of the workbooks and documents a save makes or replaces.

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "platform/automation/WordDocx.h"
#include "platform/automation/Xlsx.h"
#include "tests/platform/automation/XlsxTestKit.h"
#include "tests/support/FileModes.h"
#include "tests/support/Fixtures.h"

using namespace xlsxtest;
namespace fs = std::filesystem;

// A new file gets read and write for all less the umask (a user who keeps
// files private gets a private workbook, a group that shares its files a
// file the group can write); a file saved over keeps its own mode. Both the
// new package's road and the opened package's are taken.
TEST(AutomationSaves, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    testsupport::TempDir dir;
    testsupport::TScopedUmask umask;
    const fs::path book = dir / "source.xlsx";
    const fs::path doc = dir / "source.docx";
    {
        auto made = TXlsxWorkbook::CreateNew();
        made->WriteBlock(*made->Sheets[0], 1, 1, { { Variant(u"kept") } });
        made->SaveAs(S8(book));
        TWordDocument::CreateNew()->SaveAs(S8(doc));
    }
    const struct {
        const char* Name;
        std::function<void(const String&)> Save;
    } saves[] = {
        { "new workbook",
            [](const String& f) {
                auto b = TXlsxWorkbook::CreateNew();
                b->WriteBlock(*b->Sheets[0], 1, 1, { { Variant(u"x") } });
                b->SaveAs(f);
            } },
        { "opened workbook", [&](const String& f) { TXlsxWorkbook::Open(S8(book))->SaveAs(f); } },
        { "new document", [](const String& f) { TWordDocument::CreateNew()->SaveAs(f); } },
        { "opened document", [&](const String& f) { TWordDocument::Open(S8(doc))->SaveAs(f); } },
    };
    const struct {
        unsigned Umask;
        const char* New;
    } masks[] = { { 002, "0664" }, { 000, "0666" }, { 022, "0644" }, { 077, "0600" } };
    for (const auto& m : masks)
        for (const auto& s : saves) {
            SCOPED_TRACE(testing::Message() << s.Name << ", umask 0" << std::oct << m.Umask);
            umask.Set(m.Umask);
            const fs::path target = dir / "saved";
            s.Save(S8(target));
            EXPECT_EQ(testsupport::FileMode(target), m.New);
            for (const char* old : { "0604", "0660" }) {
                ASSERT_EQ(::chmod(target.c_str(), mode_t(std::stoi(old, nullptr, 8))), 0);
                s.Save(S8(target));
                EXPECT_EQ(testsupport::FileMode(target), old);
            }
            fs::remove(target);
        }
}
