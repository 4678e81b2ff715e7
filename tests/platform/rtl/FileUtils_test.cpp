#include "platform/rtl/FileUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "tests/support/FileModes.h"
#include "tests/support/Fixtures.h"

namespace {

String u16(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

void touch(const std::filesystem::path& p, const std::string& content = "x")
{
    std::ofstream(p) << content;
}

TEST(Paths, PiecesOfAFileName)
{
    const struct {
        const char16_t* name;
        const char16_t* path;
        const char16_t* dir;
        const char16_t* file;
        const char16_t* ext;
        const char16_t* changed; // extension changed to ".csv"
    } cases[] = {
        { u"/home/u/data.txt", u"/home/u/", u"/home/u", u"data.txt", u".txt", u"/home/u/data.csv" },
        { u"/home/u.d/data", u"/home/u.d/", u"/home/u.d", u"data", u"", u"/home/u.d/data.csv" },
        { u"archive.tar.gz", u"", u"", u"archive.tar.gz", u".gz", u"archive.tar.csv" },
        { u"/file", u"/", u"/", u"file", u"", u"/file.csv" },
        { u"dir/", u"dir/", u"dir", u"", u"", u"dir/.csv" },
        { u".hidden", u"", u"", u".hidden", u".hidden", u".csv" },
        { u"", u"", u"", u"", u"", u".csv" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.name));
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ChangeFileExt(c.name, u".csv"), c.changed);
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a//"), u"/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"/");
    EXPECT_EQ(ExpandFileName(u"/a/./b/../c"), u"/a/c");
    EXPECT_EQ(ExpandFileName(u"/.."), u"/");
}

TEST(Files, CreateRenameDeleteAndFolders)
{
    testsupport::TempDir dir;
    String deep = u16(dir / "a" / "b" / "c");
    EXPECT_TRUE(ForceDirectories(deep + u"/"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    EXPECT_FALSE(ForceDirectories(u""));

    String one = u16(dir / "one.txt"), two = u16(dir / "two.txt");
    touch(dir / "one.txt");
    touch(dir / "two.txt");
    EXPECT_TRUE(FileExists(one));
    EXPECT_FALSE(RenameFile(one, two)) << "an existing target is never replaced";
    EXPECT_TRUE(FileExists(one));
    EXPECT_TRUE(DeleteFile(two));
    EXPECT_TRUE(RenameFile(one, two));
    EXPECT_FALSE(FileExists(one));
    EXPECT_FALSE(DeleteFile(one));
    EXPECT_FALSE(DeleteFile(deep)) << "folders are not files";
    EXPECT_FALSE(RemoveDir(u16(dir / "a"))) << "not empty";
    EXPECT_TRUE(RemoveDir(deep));

    // A file in a folder that is a file cannot be made.
    EXPECT_FALSE(ForceDirectories(two + u"/sub"));
}

TEST(Files, FindFirstNextWithMasksAndAttributes)
{
    testsupport::TempDir dir;
    touch(dir / "a.txt", "12345");
    touch(dir / "B.TXT");
    touch(dir / "c.csv");
    touch(dir / "noext");
    touch(dir / ".hidden.txt");
    std::filesystem::create_directory(dir / "sub.txt");
    const struct {
        const char* mask;
        Integer attr;
        std::vector<std::string> expected;
    } cases[] = {
        { "*.txt", 0, { "B.TXT", "a.txt" } },
        { "*.txt", faDirectory, { "B.TXT", "a.txt", "sub.txt" } },
        { "*.txt", faAnyFile, { ".hidden.txt", "B.TXT", "a.txt", "sub.txt" } },
        { "?.csv", 0, { "c.csv" } },
        { "*.*", 0, { "B.TXT", "a.txt", "c.csv", "noext" } },
        { "*", 0, { "B.TXT", "a.txt", "c.csv", "noext" } },
        { "a*t", 0, { "a.txt" } },
        { "*.zip", faAnyFile, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        TSearchRec rec;
        std::vector<std::string> found;
        Integer r = FindFirst(u16(dir / c.mask), c.attr, rec);
        if (c.expected.empty()) {
            EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
            continue;
        }
        ASSERT_EQ(r, 0);
        do
            found.push_back(StringToUtf8(rec.Name));
        while (FindNext(rec) == 0);
        FindClose(rec);
        EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected);
    }
    TSearchRec rec;
    ASSERT_EQ(FindFirst(u16(dir / "a.txt"), 0, rec), 0);
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr & faDirectory, 0);
    ASSERT_EQ(FindFirst(u16(dir / "sub.txt"), faDirectory, rec), 0);
    EXPECT_NE(rec.Attr & faDirectory, 0);
    FindClose(rec);
    EXPECT_EQ(FindFirst(u16(dir / "missing" / "*"), faAnyFile, rec), ERROR_PATH_NOT_FOUND);
}

TEST(Files, FileAgeIsTheLocalModificationTime)
{
    testsupport::TempDir dir;
    touch(dir / "f");
    // 2021-06-15 12:34:56 local time.
    struct tm tm {};
    tm.tm_year = 121;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_min = 34;
    tm.tm_sec = 56;
    tm.tm_isdst = -1;
    struct utimbuf times { mktime(&tm), mktime(&tm) };
    ASSERT_EQ(utime((dir / "f").c_str(), &times), 0);

    TDateTime age = 0;
    ASSERT_TRUE(FileAge(u16(dir / "f"), age));
    EXPECT_NEAR(age, EncodeDateTime(2021, 6, 15, 12, 34, 56, 0), 1e-8);
    Integer packed = FileAge(u16(dir / "f"));
    EXPECT_EQ(packed, Integer((41u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u));
    EXPECT_NEAR(FileDateToDateTime(packed), EncodeDateTime(2021, 6, 15, 12, 34, 56, 0), 1e-8);

    EXPECT_EQ(FileAge(u16(dir / "none")), -1);
    EXPECT_FALSE(FileAge(u16(dir / "none"), age));
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);
}

TEST(Files, TempFilesAreNewAndPrivate)
{
    String a = CreateTempFile(u"grid", u".csv");
    String b = CreateTempFile(u"grid", u".csv");
    EXPECT_NE(a, b);
    EXPECT_TRUE(FileExists(a));
    EXPECT_EQ(ExtractFileExt(a), u".csv");
    EXPECT_EQ(ExtractFileName(a).rfind(u"grid", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(StringToUtf8(ExtractFileDir(a)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTempDirectory().back(), PathDelim);
    DeleteFile(a);
    DeleteFile(b);
}

TEST(Files, ReadRegularFileTakesOnlyRegularFilesWithinTheLimit)
{
    testsupport::TempDir dir;
    touch(dir / "ten", "0123456789");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const TBytes ten = ReadRegularFile(u16(dir / "ten"), 10);
    EXPECT_EQ(std::string(ten.begin(), ten.end()), "0123456789");
    const struct {
        std::filesystem::path Path;
        std::uint64_t Limit;
    } refused[] = {
        { dir / "ten", 9 }, { dir / "pipe", 100 }, { "/dev/zero", 100 }, { dir.path(), 100 }, { dir / "none", 100 },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Path.string());
        EXPECT_THROW(ReadRegularFile(u16(c.Path), c.Limit), EFOpenError);
    }
}

TEST(Files, WriteFileAtomicallyKeepsLinksAndDevices)
{
    testsupport::TempDir dir;
    touch(dir / "target", "old");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    const TBytes data = { 'n', 'e', 'w' };
    WriteFileAtomically(u16(dir / "link"), data);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    std::ifstream in(dir / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // A device is written to, not replaced by a file of that name.
    WriteFileAtomically(u"/dev/null", data);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_THROW(WriteFileAtomically(u"/dev/full", data), EFCreateError);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// A file a save makes gets read and write for all less the umask, as a
// file stream made with fmCreate does; a registry file asks for less.
TEST(Files, NewFilesTakeTheUmaskFromReadAndWriteForAll)
{
    testsupport::TempDir dir;
    const TBytes data = { 'x' };
    const struct {
        const char* Name;
        std::function<void(const String&)> Make;
    } makers[] = {
        { "WriteFileAtomically", [&](const String& f) { WriteFileAtomically(f, data); } },
        { "TAtomicFileWriter", [&](const String& f) { TAtomicFileWriter(f).Commit(data.data(), data.size()); } },
        { "OpenFileForWriting", [&](const String& f) { ::close(OpenFileForWriting(f)); } },
        { "TFileStream", [&](const String& f) { TFileStream stream(f, fmCreate); } },
        { "private", [&](const String& f) { WriteFileAtomically(f, data, 0600); } },
    };
    const struct {
        mode_t Umask;
        const char* Mode;
    } masks[] = { { 002, "0664" }, { 000, "0666" }, { 022, "0644" }, { 077, "0600" } };
    testsupport::TScopedUmask umask;
    for (const auto& m : masks)
        for (const auto& maker : makers) {
            SCOPED_TRACE(testing::Message() << maker.Name << ", umask 0" << std::oct << m.Umask);
            umask.Set(m.Umask);
            const auto file = dir / maker.Name;
            maker.Make(u16(file));
            EXPECT_EQ(testsupport::FileMode(file), std::string(maker.Name) == "private" ? "0600" : m.Mode);
            std::filesystem::remove(file);
        }
}

// A pipe as save target: refused at once when nothing reads it, written
// when a reader takes the data, and given up when the reader stops taking it.
TEST(Files, WriteFileAtomicallyToAPipeNeverWaitsForAReader)
{
    testsupport::TempDir dir;
    const auto pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    TBytes data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = Byte(i * 7);

    try {
        WriteFileAtomically(u16(pipe), data);
        ADD_FAILURE() << "a pipe nobody reads was written";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message.find(u"No program is reading from the pipe"), String::npos) << StringToUtf8(e.Message);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));

    // A reader that takes everything gets every byte, more than the pipe holds at once.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    TBytes received;
    std::thread drain([&] {
        std::vector<Byte> buf(4096);
        pollfd p { reader, POLLIN, 0 };
        while (::poll(&p, 1, -1) > 0) {
            const ssize_t n = ::read(reader, buf.data(), buf.size());
            if (n > 0)
                received.insert(received.end(), buf.begin(), buf.begin() + n);
            else if (n == 0 || errno != EAGAIN)
                break;
        }
    });
    WriteFileAtomically(u16(pipe), data);
    drain.join();
    ::close(reader);
    EXPECT_EQ(received, data);

    // A reader that takes nothing: the write gives up instead of waiting for it.
    const int idle = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(idle, 0);
    EXPECT_THROW(WriteFileAtomically(u16(pipe), data), EFCreateError);
    ::close(idle);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// What a save may replace: a file the user may not write stays as it is,
// with the error a file stream gives for it; a file the user may write is
// saved wherever it lies. These cases mean something only for a user the
// system checks, so they run as one (see TUnprivilegedCase).

const std::string kOldSaveText = "[s]\nk=old, longer than the new value\n";
const std::string kNewSaveText = "[s]\nk=new\n";

using testsupport::FileContent;
using testsupport::IdentityOf;
using testsupport::TFileIdentity;

// Every save of a whole file, and the stream what they must agree with.
const testsupport::TNamedSave kSaveWriters[] = {
    { "WriteFileAtomically", true,
        [](const String& f) { WriteFileAtomically(f, TBytes(kNewSaveText.begin(), kNewSaveText.end())); } },
    { "TAtomicFileWriter", true,
        [](const String& f) {
            TAtomicFileWriter writer(f);
            writer.Commit(kNewSaveText.data(), kNewSaveText.size());
        } },
    { "TMemIniFile::UpdateFile", true,
        [](const String& f) {
            TMemIniFile ini(f);
            ini.WriteString(u"s", u"k", u"new");
            ini.UpdateFile();
        } },
    { "TFileStream", false,
        [](const String& f) {
            TFileStream stream(f, fmCreate);
            stream.WriteBuffer(kNewSaveText.data(), Int64(kNewSaveText.size()));
        } },
};

TEST(SavePermissions, ASaveRefusesWhatTheUserMayNotWriteAndWritesWhatTheUserMay)
{
    testsupport::TempDir dir;
    const testsupport::TUnprivilegedCase user(dir.path());
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    using testsupport::TWhose;
    const struct {
        const char* Name;
        unsigned FolderMode;
        bool OthersFolder;     // root's, not the user's, with the file (only root can make it)
        const char* FileMode;  // nullptr: no file yet
        bool ThroughLink;      // saved through a link in a folder the user may write
        TWhose Whose;
        bool SecondName;       // a hard link "second" beside the file
        bool Saved;
        bool InPlace;          // the file stays the same file
    } cases[] = {
        { "read-only file in a writable folder", 0755, false, "0444", false, TWhose::User, false, false, true },
        { "writable file in a read-only folder", 0555, false, "0640", false, TWhose::User, false, true, true },
        { "new file in a read-only folder", 0555, false, nullptr, false, TWhose::User, false, false, false },
        { "link to a read-only file", 0755, false, "0444", true, TWhose::User, false, false, true },
        { "link to a writable file in a read-only folder", 0555, false, "0604", true, TWhose::User, false, true, true },
        { "another's writable file in a shared folder", 01777, true, "0666", false, TWhose::Root, false, true, true },
        { "writable file in a writable folder", 0755, false, "0640", false, TWhose::User, false, true, false },
        // A new file renamed over the old one would be the user's, of the
        // user's group, and the old one's other names would keep the old
        // content: where the new file cannot have what the old one has, the
        // old one is written.
        { "another's writable file in the user's folder", 0755, false, "0666", false, TWhose::Root, false, true, true },
        { "the user's file of a group the user is not in", 0755, false, "0664", false, TWhose::UserOfOtherGroup, false,
            true, true },
        { "the user's file of another group the user is in", 0755, false, "0664", false, TWhose::UserOfGroupJoined,
            false, true, false },
        { "another's file the user may write through its group", 0755, false, "0664", false,
            TWhose::RootOfGroupJoined, false, true, true },
        { "file with a second name", 0755, false, "0640", false, TWhose::User, true, true, true },
        { "file with a second name in a read-only folder", 0555, false, "0640", false, TWhose::User, true, true, true },
        { "read-only file with a second name", 0755, false, "0444", false, TWhose::User, true, false, true },
    };
    for (const auto& c : cases) {
        if ((c.OthersFolder || c.Whose != TWhose::User) && !user.CanMakeOthersFiles()) {
            std::cout << "[ not run  ] " << c.Name << ": only root makes a file of another user's or group's\n";
            continue;
        }
        for (const testsupport::TNamedSave& w : kSaveWriters) {
            SCOPED_TRACE(testing::Message() << c.Name << ", " << w.Name);
            const testsupport::TCaseFiles files(
                user, dir.path(), c.FolderMode, c.FileMode, kOldSaveText, c.ThroughLink, c.OthersFolder);
            const std::filesystem::path& file = files.File;
            const std::filesystem::path& name = files.Name();
            if (c.FileMode && !c.OthersFolder)
                files.MakeWhose(c.Whose);
            if (c.SecondName)
                files.AddSecondName();
            const TFileIdentity before = IdentityOf(file);

            const std::string outcome = user.Run([&] { w.Save(u16(name)); }, testsupport::JoinsOtherGroup(c.Whose));

            if (c.Saved) {
                EXPECT_EQ(outcome, "done");
                EXPECT_EQ(FileContent(file), kNewSaveText);
            } else {
                EXPECT_EQ(outcome, "EFCreateError: Cannot create file \"" + name.string() + "\". Permission denied");
                EXPECT_EQ(FileContent(file), c.FileMode ? kOldSaveText : "");
            }
            EXPECT_EQ(testsupport::FileMode(file), c.FileMode ? c.FileMode : "missing");
            if (c.FileMode) {
                const TFileIdentity after = IdentityOf(file);
                EXPECT_EQ(after.Inode == before.Inode, c.InPlace || !w.Replaces) << "the same file, or one put in its place";
                EXPECT_EQ(after.Owner, before.Owner);
                EXPECT_EQ(after.Group, before.Group);
            }
            if (c.SecondName) {
                EXPECT_EQ(FileContent(files.Second), FileContent(file)) << "both names lead to the file saved";
            }
            if (c.ThroughLink) {
                EXPECT_TRUE(std::filesystem::is_symlink(files.Link));
            }
            std::set<std::string> left;
            for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
                if (e.is_regular_file())
                    left.insert(std::filesystem::relative(e.path(), dir.path()).string());
            std::set<std::string> made;
            if (c.FileMode)
                made.insert("case/file");
            if (c.SecondName)
                made.insert("case/second");
            EXPECT_EQ(left, made) << "no temporary file is left";
        }
    }
}

// A file the user may write but not read is replaced too, and keeps that
// mode: the new file stays the user's to read back until it is whole.
TEST(SavePermissions, AFileTheUserMayWriteButNotReadKeepsItsMode)
{
    testsupport::TempDir dir;
    const testsupport::TUnprivilegedCase user(dir.path());
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    for (const testsupport::TNamedSave& w : kSaveWriters) {
        // The ini file reads the file first and the stream opens it for
        // reading too, so neither takes one the user may not read.
        if (!w.Replaces || std::string(w.Name) == "TMemIniFile::UpdateFile")
            continue;
        SCOPED_TRACE(w.Name);
        const testsupport::TCaseFiles files(user, dir.path(), 0755, "0200", kOldSaveText, false);
        EXPECT_EQ(user.Run([&] { w.Save(u16(files.File)); }), "done");
        EXPECT_EQ(testsupport::FileMode(files.File), "0200");
        std::filesystem::permissions(files.File, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
        EXPECT_EQ(FileContent(files.File), kNewSaveText);
    }
}

// A file keeps its access list and other extended attributes through every
// save, which gives them to the new file it puts in the old one's place.
TEST(SavePermissions, ExtendedAttributesAndTheAccessListAreKept)
{
    testsupport::TempDir dir;
    testsupport::CheckSavesKeepAttributes(dir.path(), { std::begin(kSaveWriters), std::end(kSaveWriters) }, kOldSaveText);
}

// A save whose new content is far larger than the old content, on a disk
// too full for it, leaves the old content whole, whichever road it takes.
// The stream, which truncates the file when opened, is no such save.
TEST(SaveOnAFullDisk, AFailedSaveLeavesTheOldContentWhole)
{
    testsupport::TempDir dir;
    const std::string oldText = "[s]\nk=" + std::string(27000, 'o') + "\n";
    const std::string value(120000, 'n');
    const std::string newText = "[s]\nk=" + value + "\n";
    const std::vector<testsupport::TNamedSave> saves = {
        { "WriteFileAtomically", true,
            [&](const String& f) { WriteFileAtomically(f, TBytes(newText.begin(), newText.end())); } },
        { "TAtomicFileWriter", true,
            [&](const String& f) { TAtomicFileWriter(f).Commit(newText.data(), newText.size()); } },
        { "TMemIniFile::UpdateFile", true,
            [&](const String& f) {
                TMemIniFile ini(f);
                ini.WriteString(u"s", u"k", Utf8ToString(value));
                ini.UpdateFile();
            } },
    };
    testsupport::CheckSavesOnAFullDisk(dir.path(), saves, oldText, [&](const std::string& now) { return now == newText; });
}

// A file written in place (here: one with a second name) keeps its old
// content aside, in memory, to put back where the new content fails: up to
// 64 MiB, and only where the user may read it. One that cannot be kept so
// is written only into room reserved first, and where the file system
// cannot reserve room, the save is refused before the file changes.
TEST(SaveOnAFullDisk, AnOldContentNotKeptAsideIsWrittenOverOnlyInReservedRoom)
{
    testsupport::TempDir dir;
    const testsupport::TUnprivilegedCase user(dir.path());
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    const testsupport::TSmallFileSystem disk(dir / "disk", 1 << 20);
    if (!disk.Unavailable().empty())
        GTEST_SKIP() << disk.Unavailable();
    const std::string newText(120000, 'n');
    constexpr std::uintmax_t kAside = std::uintmax_t(64) << 20;
    const std::string unguarded = "The file is written in place, where no room can be reserved for its new content on this "
                                  "file system, and its old content is too large or not readable to be kept aside "
                                  "meanwhile. The file was left as it was.";
    const std::string full = "No space left on device. The file was left as it was.";
    const struct {
        const char* Name;
        const char* FileMode;
        std::uintmax_t Size;  // the old content: kOldSaveText, then a hole up to this size
        bool Reserves;        // the file system reserves room where asked
        std::size_t Free;
        const char* Refusal;  // nullptr: saved
    } cases[] = {
        { "64 MiB of old content, no room reserved", "0640", kAside, false, 512 << 10, nullptr },
        { "over 64 MiB of old content, no room reserved", "0640", kAside + 1, false, 512 << 10, unguarded.c_str() },
        { "over 64 MiB of old content, a full disk", "0640", kAside + 1, true, 64 << 10, full.c_str() },
        { "a file the user may write but not read, no room reserved", "0200", kOldSaveText.size(), false, 512 << 10,
            unguarded.c_str() },
        { "a file the user may write but not read, a full disk", "0200", kOldSaveText.size(), true, 64 << 10,
            full.c_str() },
        { "a file the user may write but not read, room enough", "0200", kOldSaveText.size(), true, 512 << 10, nullptr },
    };
    const testsupport::TNamedSave saves[] = {
        { "WriteFileAtomically", true,
            [&](const String& f) { WriteFileAtomically(f, TBytes(newText.begin(), newText.end())); } },
        { "TAtomicFileWriter", true,
            [&](const String& f) { TAtomicFileWriter(f).Commit(newText.data(), newText.size()); } },
    };
    for (const auto& c : cases)
        for (const testsupport::TNamedSave& w : saves) {
            SCOPED_TRACE(testing::Message() << c.Name << ", " << w.Name);
            const testsupport::TCaseFiles files(user, disk.Path(), 0755, c.FileMode, kOldSaveText, false);
            std::filesystem::resize_file(files.File, c.Size);  // a hole takes no room
            files.AddSecondName();
            disk.LeaveFree(c.Free);

            const std::string outcome = user.Run([&] {
                if (!c.Reserves && !testsupport::RefuseSpaceReservations())
                    throw std::runtime_error("the case's process cannot refuse reservations");
                w.Save(u16(files.File));
            });

            std::filesystem::permissions(files.File, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
            if (!c.Refusal) {
                EXPECT_EQ(outcome, "done");
                EXPECT_TRUE(FileContent(files.File) == newText);
                continue;
            }
            EXPECT_EQ(outcome, "EFCreateError: Cannot create file \"" + files.File.string() + "\". " + c.Refusal);
            EXPECT_EQ(std::filesystem::file_size(files.File), c.Size);
            std::string head(kOldSaveText.size(), '\0');
            std::ifstream(files.File, std::ios::binary).read(head.data(), std::streamsize(head.size()));
            EXPECT_EQ(head, kOldSaveText);
        }
}

TEST(Process, ProgramFileAndEnvironment)
{
    String exe = GetModuleFileName();
    EXPECT_TRUE(FileExists(exe));
    EXPECT_EQ(ParamStr(0), exe);
    EXPECT_EQ(ParamStr(ParamCount() + 1), u"");

    EXPECT_TRUE(SetEnvironmentVariable(u"QT_H2_TEST_VAR", u"caf\u00e9"));
    EXPECT_EQ(GetEnvironmentVariable(u"QT_H2_TEST_VAR"), u"caf\u00e9");
    EXPECT_FALSE(SetEnvironmentVariable(u"A=B", u"x"));
    EXPECT_EQ(GetEnvironmentVariable(u"QT_H2_SURELY_UNSET"), u"");
}

TEST(FileVersion, KnownModulesAnswerFixedValues)
{
    const struct {
        const char16_t* name;
        DWORD expected;
    } cases[] = {
        { u"COMCTL32.DLL", (6u << 16) | 10u },
        { u"C:\\Windows\\System32\\comctl32.dll", (6u << 16) | 10u },
        { u"/usr/lib/other.so", 0xFFFFFFFFu },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.name));
        EXPECT_EQ(GetFileVersion(c.name), c.expected);
        DWORD handle = 1;
        DWORD size = GetFileVersionInfoSizeW(c.name, &handle);
        EXPECT_EQ(handle, 0u);
        if (c.expected == 0xFFFFFFFFu) {
            EXPECT_EQ(size, 0u);
            continue;
        }
        std::vector<std::uint8_t> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(c.name, handle, size, block.data()));
        void* p = nullptr;
        UINT len = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &p, &len));
        auto* info = static_cast<VS_FIXEDFILEINFO*>(p);
        EXPECT_EQ(info->dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(info->dwFileVersionMS, c.expected);
        EXPECT_FALSE(GetFileVersionInfoW(c.name, handle, size - 1, block.data()));
    }
}

} // namespace
