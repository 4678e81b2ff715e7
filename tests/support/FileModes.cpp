#include "tests/support/FileModes.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/rtl/Exceptions.h"

namespace testsupport {

std::string FileMode(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

// umask() only swaps: the old mask is read by setting one and put back.
TScopedUmask::TScopedUmask() : m_saved(::umask(022)) { ::umask(mode_t(m_saved)); }

TScopedUmask::~TScopedUmask() { ::umask(mode_t(m_saved)); }

void TScopedUmask::Set(unsigned mask) { ::umask(mode_t(mask)); }

namespace {

constexpr unsigned kUnprivileged = TUnprivilegedCase::kUser;

// In a child process: becomes the unprivileged user for good, a member of
// the other group too where inOtherGroup is set.
bool BecomeUnprivileged(bool inOtherGroup = false)
{
    const gid_t other = gid_t(TUnprivilegedCase::kOtherGroup);
    return ::setgroups(inOtherGroup ? 1 : 0, &other) == 0 && ::setgid(gid_t(kUnprivileged)) == 0
        && ::setuid(uid_t(kUnprivileged)) == 0;
}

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
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::string("no pipe to the case's process: ") + std::strerror(errno);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::string("the case's process could not be started: ") + std::strerror(errno);
    }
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (the case's process ended abnormally)";
    return text;
}

} // namespace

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

void TUnprivilegedCase::Give(const std::filesystem::path& path) const
{
    if (m_asChild && ::lchown(path.c_str(), uid_t(kUnprivileged), gid_t(kUnprivileged)) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to the user 65534");
}

std::string TUnprivilegedCase::Run(const std::function<void()>& action, bool inOtherGroup) const
{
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
        std::filesystem::create_symlink(File, Link);
        user.Give(Link);
    }
    if (!others)
        user.Give(Folder);
    std::filesystem::permissions(Folder, std::filesystem::perms(folderMode));
}

void TCaseFiles::MakeWhose(TWhose whose) const
{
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
    const fs::perms mode = fs::status(Folder).permissions();
    fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::add);
    fs::create_hard_link(File, Second);
    fs::permissions(Folder, mode);
}

TCaseFiles::~TCaseFiles()
{
    std::error_code ignored;
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Folder, ignored);
    std::filesystem::remove(Link, ignored);
}

} // namespace testsupport
