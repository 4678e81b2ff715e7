// The files a workbook or document save makes or replaces: their modes, and
// the file a link leads to.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

#include <sys/stat.h>

#include "platform/automation/WordDocx.h"
#include "platform/automation/Xlsx.h"
#include "tests/platform/automation/XlsxTestKit.h"
#include "tests/support/FileModes.h"
#include "tests/support/Fixtures.h"

using namespace xlsxtest;
namespace fs = std::filesystem;

namespace {

struct TSave {
    const char* Name;
    const char* ErrorClass;
    std::function<void(const String&)> Save;
};

// Saves of a new and of an opened workbook and document (the opened ones
// read from files made in dir): the new package's road and the patched one.
std::vector<TSave> Saves(const testsupport::TempDir& dir)
{
    const fs::path book = dir / "source.xlsx";
    const fs::path doc = dir / "source.docx";
    auto made = TXlsxWorkbook::CreateNew();
    made->WriteBlock(*made->Sheets[0], 1, 1, { { Variant(u"kept") } });
    made->SaveAs(S8(book));
    TWordDocument::CreateNew()->SaveAs(S8(doc));
    return {
        { "new workbook", "EXlsxError",
            [](const String& f) {
                auto b = TXlsxWorkbook::CreateNew();
                b->WriteBlock(*b->Sheets[0], 1, 1, { { Variant(u"x") } });
                b->SaveAs(f);
            } },
        { "opened workbook", "EXlsxError", [book](const String& f) { TXlsxWorkbook::Open(S8(book))->SaveAs(f); } },
        { "new document", "EWordError", [](const String& f) { TWordDocument::CreateNew()->SaveAs(f); } },
        { "opened document", "EWordError", [doc](const String& f) { TWordDocument::Open(S8(doc))->SaveAs(f); } },
    };
}

// Text that deflates little: letters and digits from a fixed seed.
String Scrambled(std::size_t length, std::mt19937& engine)
{
    static constexpr char16_t Letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    String text(length, u' ');
    for (Char& c : text)
        c = Letters[engine() % (std::size(Letters) - 1)];
    return text;
}

// The four saves of Saves, each of a package of about 100 KB: a new
// workbook and document with that much text, and opened ones (read from
// files made in dir) that hold it.
std::vector<testsupport::TNamedSave> LargeSaves(const testsupport::TempDir& dir)
{
    std::mt19937 engine(7);
    std::vector<std::vector<Variant>> rows(1000);
    for (auto& row : rows)
        for (int col = 0; col < 3; ++col)
            row.push_back(Variant(Scrambled(40, engine)));
    std::vector<String> paragraphs;
    for (int i = 0; i < 30; ++i)
        paragraphs.push_back(Scrambled(4000, engine));
    auto newBook = [rows](const String& f) {
        auto b = TXlsxWorkbook::CreateNew();
        b->WriteBlock(*b->Sheets[0], 1, 1, rows);
        b->SaveAs(f);
    };
    auto newDocument = [paragraphs](const String& f) {
        auto d = TWordDocument::CreateNew();
        for (const String& text : paragraphs) {
            d->TypeText(text);
            d->TypeParagraph();
        }
        d->SaveAs(f);
    };
    const fs::path book = dir / "large.xlsx";
    const fs::path doc = dir / "large.docx";
    newBook(S8(book));
    newDocument(S8(doc));
    for (const fs::path& source : { book, doc })
        fs::permissions(source, fs::perms(0644));  // read by the case's user
    return {
        { "new workbook", true, newBook },
        { "opened workbook", true, [book](const String& f) { TXlsxWorkbook::Open(S8(book))->SaveAs(f); } },
        { "new document", true, newDocument },
        { "opened document", true, [doc](const String& f) { TWordDocument::Open(S8(doc))->SaveAs(f); } },
    };
}

// A whole package: a zip from its first entry to its end record.
bool WholePackage(const std::string& bytes)
{
    return bytes.size() > 22 && bytes.starts_with("PK\3\4") && bytes.compare(bytes.size() - 22, 4, "PK\5\6") == 0;
}

} // namespace

// A new file gets read and write for all less the umask (a user who keeps
// files private gets a private workbook, a group that shares its files a
// file the group can write); a file saved over keeps its own mode.
TEST(AutomationSaves, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    testsupport::TempDir dir;
    const std::vector<TSave> saves = Saves(dir);
    testsupport::TScopedUmask umask;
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

// A save to a link replaces the file it leads to, which keeps its mode, and
// the link keeps leading there.
TEST(AutomationSaves, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    testsupport::TempDir dir;
    for (const TSave& s : Saves(dir)) {
        SCOPED_TRACE(s.Name);
        const fs::path real = dir / "real";
        const fs::path link = dir / "link";
        std::ofstream(real) << "old";
        ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        fs::create_symlink(real, link);
        s.Save(S8(link));
        EXPECT_TRUE(fs::is_symlink(link));
        std::string head(2, '\0');
        std::ifstream(real, std::ios::binary).read(head.data(), 2);
        EXPECT_EQ(head, "PK") << "the file the link leads to holds the package";
        EXPECT_EQ(testsupport::FileMode(real), "0640");
        fs::remove(link);
        fs::remove(real);
    }
}

// A package cannot be written into a pipe or a device, and renaming the
// finished one over it would take the node away: the save is refused and
// the node stays what it was.
TEST(AutomationSaves, APipeIsRefusedAndStaysAPipe)
{
    testsupport::TempDir dir;
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const TSave& s : Saves(dir)) {
        SCOPED_TRACE(s.Name);
        EXPECT_ANY_THROW(s.Save(S8(pipe)));
        EXPECT_TRUE(fs::is_fifo(pipe));
    }
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("pipe.", 0) == 0)
            left.push_back(e.path());
    EXPECT_TRUE(left.empty()) << "no temporary file is left beside the pipe";
}

// A save refuses a file the user may not write, which keeps its content,
// and saves a file the user may write in a folder the user may not, into
// the file itself, as it does a file the package renamed over it could not
// be all of (another's, of a group the user is not in, or with other names:
// it keeps its owner, group and names). Run as an unprivileged user: root
// passes every check.
TEST(AutomationSaves, ASaveRefusesWhatTheUserMayNotWriteAndWritesWhatTheUserMay)
{
    testsupport::TempDir dir;
    const std::vector<TSave> saves = Saves(dir);
    for (const char* source : { "source.xlsx", "source.docx" })
        fs::permissions(dir / source, fs::perms(0644));
    const testsupport::TUnprivilegedCase user(dir.path());
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    using testsupport::TWhose;
    const struct {
        const char* Name;
        unsigned FolderMode;
        const char* FileMode;  // nullptr: no file yet
        bool ThroughLink;
        TWhose Whose;
        bool SecondName;       // a hard link beside the file
        bool Saved;
        bool InPlace;          // written into the file itself
    } cases[] = {
        { "read-only file in a writable folder", 0755, "0444", false, TWhose::User, false, false, true },
        { "writable file in a read-only folder", 0555, "0640", false, TWhose::User, false, true, true },
        { "new file in a read-only folder", 0555, nullptr, false, TWhose::User, false, false, false },
        { "link to a read-only file", 0755, "0444", true, TWhose::User, false, false, true },
        { "file the user may write but not read", 0755, "0200", false, TWhose::User, false, true, false },
        { "another's writable file", 0755, "0666", false, TWhose::Root, false, true, true },
        { "the user's file of a group the user is not in", 0755, "0664", false, TWhose::UserOfOtherGroup, false, true,
            true },
        { "the user's file of another group the user is in", 0755, "0664", false, TWhose::UserOfGroupJoined, false,
            true, false },
        { "file with a second name", 0755, "0640", false, TWhose::User, true, true, true },
    };
    const std::string old(100000, 'x'); // longer than the package
    for (const auto& c : cases) {
        if (c.Whose != TWhose::User && !user.CanMakeOthersFiles()) {
            std::cout << "[ not run  ] " << c.Name << ": only root makes a file of another user's or group's\n";
            continue;
        }
        for (const TSave& s : saves) {
            SCOPED_TRACE(testing::Message() << c.Name << ", " << s.Name);
            const testsupport::TCaseFiles files(user, dir.path(), c.FolderMode, c.FileMode, old, c.ThroughLink);
            const fs::path& file = files.File;
            const fs::path& name = files.Name();
            if (c.FileMode)
                files.MakeWhose(c.Whose);
            if (c.SecondName)
                files.AddSecondName();
            struct stat before {};
            ::stat(file.c_str(), &before);

            const std::string outcome = user.Run([&] { s.Save(S8(name)); }, testsupport::JoinsOtherGroup(c.Whose));

            EXPECT_EQ(testsupport::FileMode(file), c.FileMode ? c.FileMode : "missing");
            if (c.FileMode)
                fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
            std::ifstream in(file, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), {});
            if (c.Saved) {
                EXPECT_EQ(outcome, "done");
                ASSERT_GE(now.size(), 22u);
                EXPECT_EQ(now.substr(0, 2), "PK");
                EXPECT_EQ(now.substr(now.size() - 22, 4), std::string("PK\5\6")) << "the whole package, nothing of the old content after it";
                struct stat after {};
                ::stat(file.c_str(), &after);
                EXPECT_EQ(after.st_ino == before.st_ino, c.InPlace) << "written into the file itself, or one put in its place";
                EXPECT_EQ(after.st_uid, before.st_uid);
                EXPECT_EQ(after.st_gid, before.st_gid);
            } else {
                EXPECT_EQ(outcome, std::string(s.ErrorClass) + ": Cannot save \"" + name.string() + "\": Permission denied");
                EXPECT_TRUE(now == (c.FileMode ? old : "")) << "the content is kept";
            }
            if (c.SecondName) {
                std::ifstream second(files.Second, std::ios::binary);
                EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(second)), {}) == now) << "both names lead to the file saved";
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(files.Folder), {}), (c.FileMode ? 1 : 0) + (c.SecondName ? 1 : 0))
                << "no temporary file is left";
        }
    }
}

// A save on a disk too full for the package leaves the old content whole,
// whichever road it takes, and says so; where the package fits, every name
// of the file leads to it.
TEST(AutomationSaves, AFailedSaveOnAFullDiskLeavesTheOldContentWhole)
{
    testsupport::TempDir dir;
    testsupport::CheckSavesOnAFullDisk(dir.path(), LargeSaves(dir), std::string(20000, 'o'), WholePackage);
}

// A workbook or document keeps its access list and other extended
// attributes through a save.
TEST(AutomationSaves, ExtendedAttributesAndTheAccessListAreKept)
{
    testsupport::TempDir dir;
    std::vector<testsupport::TNamedSave> saves;
    for (TSave& s : Saves(dir))
        saves.push_back({ s.Name, true, s.Save });
    for (const char* source : { "source.xlsx", "source.docx" })
        fs::permissions(dir / source, fs::perms(0644));
    testsupport::CheckSavesKeepAttributes(dir.path(), saves, "old");
}
