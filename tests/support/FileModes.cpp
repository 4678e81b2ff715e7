/*
 * Helpers for tests of file saving on Linux. They read a file's permission bits, bytes, inode and
 * ownership, and extended attributes, and they build access-list values. They can also set up a
 * case folder whose file belongs to a fixed unprivileged user, and run an action in a forked child
 * that drops to that user for good. TSmallFileSystem mounts a size-capped tmpfs in a private mount
 * namespace and fills it so that an exact number of bytes stays free, and RefuseSpaceReservations
 * makes fallocate fail in the calling process. CheckSavesOnAFullDisk and CheckSavesKeepAttributes
 * combine these pieces and skip with a stated reason where the setup is not possible.
 */
#include "tests/support/FileModes.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace testsupport {

// Gives the permission bits, including setuid, setgid and sticky, as four octal digits, e.g. a
// file at 0640 gives "0640"; a path that stat cannot reach gives "missing". Eight chars hold the
// at most four digits of 07777 and the terminator.
std::string FileMode(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

// Reads the bytes unchanged; a file that cannot be opened yields an empty string, because the
// stream iterator then starts at its end.
std::string FileContent(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed stat gives a value-initialised identity, so comparisons against it see inode, owner and
// group as zero.
TFileIdentity IdentityOf(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    return { st.st_ino, st.st_uid, st.st_gid };
}

// umask() only swaps: the old mask is read by setting one and put back.
TScopedUmask::TScopedUmask() : m_saved(::umask(022)) { ::umask(mode_t(m_saved)); }

// Puts back the mask that was read at construction, undoing any Set made in between.
TScopedUmask::~TScopedUmask() { ::umask(mode_t(m_saved)); }

void TScopedUmask::Set(unsigned mask) { ::umask(mode_t(mask)); }

namespace {

// The same number is used both as the user id and as that user's group id.
constexpr unsigned kUnprivileged = TUnprivilegedCase::kUser;

// In a child process: becomes the unprivileged user for good, a member of
// the other group too where inOtherGroup is set.
bool BecomeUnprivileged(bool inOtherGroup = false)
{
    // The order matters: setgroups and setgid need privilege, which setuid gives up for good, so
    // they must come first. With a count of 0 the supplementary groups are cleared and the pointer
    // is not read.
    const gid_t other = gid_t(TUnprivilegedCase::kOtherGroup);
    return ::setgroups(inOtherGroup ? 1 : 0, &other) == 0 && ::setgid(gid_t(kUnprivileged)) == 0
        && ::setuid(uid_t(kUnprivileged)) == 0;
}

// Turns the action's result into text: "done", the framework exception's class name and message,
// or a std::exception's message; other exception types propagate.
std::string OutcomeOf(const std::function<void()>& action)
{
    try {
        action();
        return "done";
    } catch (const Exception& e) {
        return StringToUtf8(e.ClassName()) + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("std::exception: ") + e.what();
    }
}

// Runs body in a child process, which it may change for good, and gives
// back the text it returned.
std::string InChild(const std::function<std::string()>& body)
{
    // The pipe carries the child's returned text back to the parent; O_CLOEXEC keeps its ends from
    // passing into programs the child might exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::string("no pipe to the case's process: ") + std::strerror(errno);
    // Flushes stdio first, so output buffered before the fork is not written a second time by the
    // child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::string("the case's process could not be started: ") + std::strerror(errno);
    }
    // In the child, body's changes to identity, filters and environment end with the process;
    // _exit skips static destructors and atexit handlers, and write is retried on EINTR and after
    // partial writes.
    if (pid == 0) {
        ::close(fds[0]);
        const std::string text = body();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR)
                ::_exit(1);
            done += n > 0 ? std::size_t(n) : 0;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file (n == 0) or a real error, retrying reads that a signal interrupted.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // A child that exited with a non-zero status (e.g. 1 after a failed write) or was killed by a
    // signal has a note appended, so a test comparing the text for "done" fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (the case's process ended abnormally)";
    return text;
}

} // namespace

// Only an effective uid of 0 runs cases in a child as the unprivileged user; otherwise actions run
// in this process as the test's own user. As root, the folder is handed to that user and a child
// checks that the user can read, write and enter it; an empty m_unavailable means the setup works.
TUnprivilegedCase::TUnprivilegedCase(const std::filesystem::path& folder)
    : m_folder(folder)
    , m_asChild(::geteuid() == 0)
{
    if (!m_asChild)
        return;
    if (::chown(folder.c_str(), uid_t(kUnprivileged), gid_t(kUnprivileged)) != 0) {
        m_unavailable = "the tests run as root, which cannot hand the test's folder to the user 65534: "
            + std::string(std::strerror(errno));
        return;
    }
    m_unavailable = InChild([&]() -> std::string {
        if (!BecomeUnprivileged())
            return std::string("the tests run as root, which cannot become the user 65534 here: ") + std::strerror(errno);
        if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
            return "the user 65534 cannot reach the test's folder " + folder.string() + ": " + std::strerror(errno);
        return {};
    });
}

// lchown changes the owner of a symlink itself rather than its target; when not running as root
// this does nothing.
void TUnprivilegedCase::Give(const std::filesystem::path& path) const
{
    if (m_asChild && ::lchown(path.c_str(), uid_t(kUnprivileged), gid_t(kUnprivileged)) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to the user 65534");
}

std::string TUnprivilegedCase::Run(const std::function<void()>& action, bool inOtherGroup) const
{
    // Without root no child is made, so asking for membership of the other group returns an
    // explanation instead of running the action.
    if (!m_asChild)
        return inOtherGroup ? "only root makes the user a member of another group" : OutcomeOf(action);
    return InChild([&]() -> std::string {
        if (!BecomeUnprivileged(inOtherGroup))
            return std::string("cannot become the user 65534: ") + std::strerror(errno);
        // Its temporary files go where it may write them and where they are
        // removed with the test's folder.
        ::setenv("TMPDIR", m_folder.c_str(), 1);
        return OutcomeOf(action);
    });
}

// Folder, File and Second live in dir/case, while Link sits beside the folder in dir. A null
// fileMode makes no file, and the mode string is parsed as octal, e.g. "0640" becomes 0640. With
// others set, the file and folder keep the creator as owner.
TCaseFiles::TCaseFiles(const TUnprivilegedCase& user, const std::filesystem::path& dir, unsigned folderMode,
    const char* fileMode, const std::string& content, bool link, bool others)
    : Folder(dir / "case")
    , File(Folder / "file")
    , Link(dir / "link")
    , Second(Folder / "second")
    , m_hasLink(link)
{
    std::filesystem::create_directory(Folder);
    if (fileMode) {
        std::ofstream(File, std::ios::binary) << content;
        std::filesystem::permissions(File, std::filesystem::perms(std::stoi(fileMode, nullptr, 8)));
        if (!others)
            user.Give(File);
    }
    if (link) {
        // The symlink points at File and is given to the user even when others is set.
        std::filesystem::create_symlink(File, Link);
        user.Give(Link);
    }
    if (!others)
        user.Give(Folder);
    // The folder's mode is set last, so a mode without write permission cannot block creating the
    // file and links inside it.
    std::filesystem::permissions(Folder, std::filesystem::perms(folderMode));
}

void TCaseFiles::MakeWhose(TWhose whose) const
{
    // User leaves the file as created. Root gives owner 0 and group 0, RootOfGroupJoined gives
    // owner 0 with the other group, and any other value gives the unprivileged user with the other
    // group.
    if (whose == TWhose::User)
        return;
    const bool roots = whose == TWhose::Root || whose == TWhose::RootOfGroupJoined;
    const unsigned owner = roots ? 0 : TUnprivilegedCase::kUser;
    const unsigned group = whose == TWhose::Root ? 0 : TUnprivilegedCase::kOtherGroup;
    if (::chown(File.c_str(), uid_t(owner), gid_t(group)) != 0)
        throw std::runtime_error("cannot hand " + File.string() + " over: " + std::strerror(errno));
}

void TCaseFiles::AddSecondName() const
{
    // The folder may be one its user (the test's, where it is not root) may
    // not write.
    namespace fs = std::filesystem;
    // The exact previous mode is saved so that it can be restored after owner write is added just
    // long enough to create the link.
    const fs::perms mode = fs::status(Folder).permissions();
    fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::add);
    fs::create_hard_link(File, Second);
    fs::permissions(Folder, mode);
}

TCaseFiles::~TCaseFiles()
{
    std::error_code ignored;
    // owner_all lets remove_all enter and delete a folder whose mode withheld those rights; every
    // error is ignored so that a destructor never throws.
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Folder, ignored);
    std::filesystem::remove(Link, ignored);
}

// Both lists use the size-then-read pattern: the first call measures, the second fills, and each
// buffer is cut to the returned length, with 0 when the call fails. Names come as nul-terminated
// strings back to back; the loop steps past each terminator, and after the last one at equals the
// size and the loop ends.
std::map<std::string, std::string> Attributes(const std::filesystem::path& file)
{
    std::map<std::string, std::string> attributes;
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size <= 0)
        return attributes;
    std::string names(std::size_t(size), '\0');
    names.resize(std::size_t(std::max<ssize_t>(0, ::listxattr(file.c_str(), names.data(), names.size()))));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        const ssize_t length = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
        std::string value(std::size_t(std::max<ssize_t>(0, length)), '\0');
        value.resize(std::size_t(std::max<ssize_t>(0, ::getxattr(file.c_str(), name.c_str(), value.data(), value.size()))));
        attributes[name] = value;
    }
    return attributes;
}

void SetAttribute(const std::filesystem::path& file, const std::string& name, const std::string& value)
{
    // Flags 0 creates the attribute or replaces an existing value.
    if (::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot set " + name + " on " + file.string());
}

// The mask entry is the group bits ORed with the named user's bits. For example, mode 0660 with
// userPerms 6 gives owner 6, user 6, group 6, mask 6 and others 0, while 0755 with 7 gives 7, 7,
// 5, 7 and 5. Five 8-byte entries after the 4-byte version make 44 bytes.
std::string AccessList(unsigned mode, unsigned user, unsigned userPerms)
{
    // Little-endian: a version, then entries of a tag, permissions and an
    // id, ordered by tag.
    std::string list;
    // Appends value's low byte first, taking exactly the given number of bytes.
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            list += char((value >> (8 * i)) & 0xFF);
    };
    auto entry = [&](unsigned tag, unsigned perms, std::uint32_t id) {
        put(tag, 2);
        put(perms, 2);
        put(id, 4);
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    put(2, 4);
    entry(0x01, (mode >> 6) & 7, kNoId);  // the owner
    entry(0x02, userPerms, user);         // the named user
    entry(0x04, (mode >> 3) & 7, kNoId);  // the group
    entry(0x10, ((mode >> 3) | userPerms) & 7, kNoId);  // the mask
    entry(0x20, mode & 7, kNoId);         // others
    return list;
}

bool RefuseSpaceReservations()
{
    // Loads the system call number; on fallocate the jump falls through to return EOPNOTSUPP, and
    // any other call skips one instruction to be allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { static_cast<unsigned short>(std::size(filter)), filter };
    // PR_SET_NO_NEW_PRIVS must be set before a process without privilege may install a filter;
    // both settings last for the rest of the process and its children, so callers use it only
    // inside a case's child.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

namespace {

// Gives the test process mounts of its own, once: empty, or why it cannot.
const std::string& PrivateMounts()
{
    // The lambda runs once per process, at first use. unshare gives the process its own mount
    // namespace, and making / recursively private keeps the tmpfs mounts made later from
    // propagating back to the host's mounts.
    static const std::string why = []() -> std::string {
        if (::geteuid() != 0)
            return "only root mounts a file system, and the tests run as the user " + std::to_string(::geteuid());
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("the test process cannot have mounts of its own: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("the test process cannot keep its mounts to itself: ") + std::strerror(errno);
        return {};
    }();
    return why;
}

// The unit of rounding for free-space targets and size margins.
constexpr std::size_t kPage = 4096;

// Lists a single level of the folder, by entry name only.
std::set<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TSmallFileSystem::TSmallFileSystem(const std::filesystem::path& at, std::size_t bytes)
    : m_path(at)
    , m_unavailable(PrivateMounts())
{
    // A reason from PrivateMounts is kept, and nothing is created or mounted.
    if (!m_unavailable.empty())
        return;
    std::filesystem::create_directory(at);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // nosuid and nodev are set, and the size option caps the tmpfs at bytes; on failure the reason
    // is stored and the empty directory is left for the destructor to remove.
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        m_unavailable = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
}

TSmallFileSystem::~TSmallFileSystem()
{
    // Unmounts only a mount that succeeded; MNT_DETACH detaches it even while files on it are
    // still open.
    if (m_unavailable.empty())
        ::umount2(m_path.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::size_t TSmallFileSystem::Free() const
{
    struct statvfs st {};
    if (::statvfs(m_path.c_str(), &st) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot measure " + m_path.string());
    // Counts the blocks available to unprivileged users, times the fragment size.
    return std::size_t(st.f_bavail) * std::size_t(st.f_frsize);
}

void TSmallFileSystem::LeaveFree(std::size_t bytes) const
{
    const std::filesystem::path filler = m_path / "filler";
    // Any earlier filler is removed first, so the measurement starts from the disk's full free
    // space and the O_EXCL open below does not fail on an old file.
    std::filesystem::remove(filler);
    // Rounds the target up to whole pages, e.g. 5000 becomes 8192.
    bytes = (bytes + kPage - 1) / kPage * kPage;
    const std::size_t free = Free();
    if (free < bytes)
        throw std::runtime_error("the small disk has only " + std::to_string(free) + " bytes free");
    if (free == bytes)
        return;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Reserves exactly the surplus in one fallocate call; the result is then checked against the
    // target, and a mismatch throws rather than leaving the case with a wrong amount of room.
    const bool filled = fd >= 0 && ::fallocate(fd, 0, 0, off_t(free - bytes)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!filled || Free() != bytes)
        throw std::runtime_error("cannot fill the small disk to leave " + std::to_string(bytes) + " bytes free");
}

// Each save must leave the old content whole on a disk that is too full and write the new content
// when there is room, keeping the owner and group and leaving no temporary files. Root is needed
// to mount and to hand files to another user.
void CheckSavesOnAFullDisk(const std::filesystem::path& dir, const std::vector<TNamedSave>& saves,
    const std::string& oldContent, const std::function<bool(const std::string&)>& isNew)
{
    const TUnprivilegedCase user(dir);
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    if (!user.RunsApart())
        GTEST_SKIP() << "only root mounts a small disk and makes another user's file";
    // Each save's new content, measured on the test's own disk.
    std::vector<std::size_t> newSizes;
    for (const TNamedSave& s : saves) {
        const std::filesystem::path scratch = dir / "measured";
        std::ofstream(scratch, std::ios::binary) << oldContent;
        s.Save(Utf8ToString(scratch.string()));
        newSizes.push_back(std::filesystem::file_size(scratch));
        std::filesystem::remove(scratch);
        // New content at least 4 pages longer than the old guarantees that the full case, which
        // leaves half of that growth rounded down to pages, still has some room but not enough.
        ASSERT_GE(newSizes.back(), oldContent.size() + 4 * kPage) << s.Name << ": a new content the old one's room cannot hold";
    }
    const std::size_t largest = *std::max_element(newSizes.begin(), newSizes.end());
    // Room for the old content, three copies of the largest new content and 64 pages; e.g. 1000
    // old and 20000 largest bytes make 1000 + 60000 + 262144 = 323144 bytes.
    const TSmallFileSystem disk(dir / "disk", oldContent.size() + 3 * largest + 64 * kPage);
    if (!disk.Unavailable().empty())
        GTEST_SKIP() << disk.Unavailable();

    const struct {
        const char* Name;
        bool Others;      // root's 0666 file
        bool SecondName;  // a hard link beside it
        bool Reserves;    // the file system reserves room where asked
    } cases[] = {
        { "one name", false, false, true },
        { "a second name", false, true, true },
        { "a second name, no room reserved", false, true, false },
        { "another's 0666 file", true, false, true },
        { "another's 0666 file, no room reserved", true, false, false },
    };
    // Runs every full-disk case before any fitting one, each case with every save, and each
    // combination on freshly made files.
    for (const bool fits : { false, true })
        for (const auto& c : cases)
            for (std::size_t i = 0; i < saves.size(); ++i) {
                const TNamedSave& s = saves[i];
                SCOPED_TRACE(testing::Message() << c.Name << (fits ? ", room enough" : ", a full disk") << ", " << s.Name);
                // As root the 0666 file of the Others cases stays root's, because Give is skipped,
                // and MakeWhose then sets owner and group 0.
                const TCaseFiles files(user, disk.Path(), 0755, c.Others ? "0666" : "0640", oldContent, false);
                files.MakeWhose(c.Others ? TWhose::Root : TWhose::User);
                if (c.SecondName)
                    files.AddSecondName();
                // Full: less than even the room the new content needs past
                // the old one's.
                const std::size_t past = newSizes[i] - oldContent.size();
                disk.LeaveFree(fits ? 2 * newSizes[i] + 16 * kPage : past / 2 / kPage * kPage);
                const std::size_t freeBefore = disk.Free();
                const TFileIdentity before = IdentityOf(files.File);

                // Where no room is reserved, the child installs the filter before saving, so each
                // fallocate the save makes fails with EOPNOTSUPP.
                const std::string outcome = user.Run([&] {
                    if (!c.Reserves && !RefuseSpaceReservations())
                        throw std::runtime_error("the case's process cannot refuse reservations");
                    s.Save(Utf8ToString(files.File.string()));
                });

                const std::string now = FileContent(files.File);
                if (fits) {
                    EXPECT_EQ(outcome, "done");
                    EXPECT_TRUE(isNew(now)) << "the new content, whole";
                } else {
                    EXPECT_NE(outcome.find(files.File.string()), std::string::npos) << outcome;
                    EXPECT_TRUE(outcome.ends_with(" was left as it was.")) << outcome;
                    EXPECT_TRUE(now == oldContent) << "the old content, whole (" << now.size() << " bytes)";
                    // A failed save must not keep any space it reserved.
                    EXPECT_EQ(disk.Free(), freeBefore) << "the room asked for is given back";
                }
                if (c.SecondName) {
                    EXPECT_TRUE(FileContent(files.Second) == now) << "both names lead to the same content";
                }
                const TFileIdentity after = IdentityOf(files.File);
                // A new inode is expected only when the save replaces files, there is room, and no
                // second name or foreign owner would be split off or lost by a replacement.
                const bool replaced = fits && s.Replaces && !c.SecondName && !c.Others;
                EXPECT_EQ(after.Inode != before.Inode, replaced) << "the same file, or one put in its place";
                EXPECT_EQ(after.Owner, before.Owner);
                EXPECT_EQ(after.Group, before.Group);
                const std::set<std::string> made = c.SecondName ? std::set<std::string> { "file", "second" }
                                                                : std::set<std::string> { "file" };
                EXPECT_EQ(NamesIn(files.Folder), made) << "no temporary file is left";
            }
}

void CheckSavesKeepAttributes(const std::filesystem::path& dir, const std::vector<TNamedSave>& saves,
    const std::string& oldContent)
{
    // Without root, Run performs the save in this process, so these cases still run as the test's
    // own user.
    const TUnprivilegedCase user(dir);
    if (!user.Unavailable().empty())
        GTEST_SKIP() << user.Unavailable();
    {
        const std::filesystem::path probe = dir / "probe";
        std::ofstream(probe) << "x";
        const std::string list = AccessList(0660, 100, 6);
        // A throwaway file probes whether this file system accepts an access list; errno is saved
        // before remove can overwrite it.
        const bool lists = ::setxattr(probe.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
        const int err = errno;
        std::filesystem::remove(probe);
        if (!lists)
            GTEST_SKIP() << "the file system of " << dir << " keeps no access lists: " << std::strerror(err);
    }
    const struct {
        const char* Name;
        bool RootsAttribute;   // one the user may read but not give a new file
        bool FolderGivesList;  // the folder has a default access list, the file none
    } cases[] = {
        { "the user's file with an access list", false, false },
        { "with an attribute only root gives", true, false },
        { "without an access list in a folder that gives one", false, true },
    };
    for (const auto& c : cases) {
        // A case that sets root's attribute is skipped with a printed note when the user cannot
        // make files owned by others.
        if (c.RootsAttribute && !user.CanMakeOthersFiles()) {
            std::cout << "[ not run  ] " << c.Name << ": only root gives a file that attribute\n";
            continue;
        }
        for (const TNamedSave& s : saves) {
            SCOPED_TRACE(testing::Message() << c.Name << ", " << s.Name);
            const TCaseFiles files(user, dir, 0755, "0660", oldContent, false);
            // Only the folder receives a default list, so the file as created carries no access
            // list of its own.
            if (c.FolderGivesList) {
                SetAttribute(files.Folder, "system.posix_acl_default", AccessList(0755, 100, 7));
            } else {
                SetAttribute(files.File, "system.posix_acl_access", AccessList(0660, 100, 6));
                SetAttribute(files.File, "user.origin", "kept");
            }
            // Set by the test's process, in a namespace the saving user may read but not set on a
            // new file.
            if (c.RootsAttribute)
                SetAttribute(files.File, "security.quarrytide-test", "root's");
            const std::map<std::string, std::string> before = Attributes(files.File);
            const TFileIdentity identity = IdentityOf(files.File);

            EXPECT_EQ(user.Run([&] { s.Save(Utf8ToString(files.File.string())); }), "done");

            EXPECT_EQ(Attributes(files.File), before);
            EXPECT_EQ(FileMode(files.File), "0660");
            // A save that does not replace writes in place, and one that does must also write in
            // place when the file bears root's attribute, since a new file could not carry it.
            const bool inPlace = !s.Replaces || c.RootsAttribute;
            EXPECT_EQ(IdentityOf(files.File).Inode == identity.Inode, inPlace) << "the same file, or one put in its place";
        }
    }
}

} // namespace testsupport
