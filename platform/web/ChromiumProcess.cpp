#include "platform/web/ChromiumProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace webview {

namespace {

// The names the browser goes by on PATH.
const char* const ProgramNames[] = { "chromium", "chromium-browser", "google-chrome" };

// Where the Chromium-family browsers' packages put the browser itself (the
// programs on PATH are often wrapper scripts), and the browser's names in
// such a folder, the real program before a wrapper.
const char* const InstallationFolders[] = {
    "/usr/lib/chromium",
    "/usr/lib/chromium-browser",
    "/usr/lib64/chromium",
    "/usr/lib64/chromium-browser",
    "/opt/google/chrome",
    "/opt/microsoft/msedge",
    "/opt/brave.com/brave",
    "/opt/vivaldi",
};
const char* const InstalledProgramNames[]
    = { "chromium", "chromium-browser", "chrome", "google-chrome", "msedge", "brave", "vivaldi-bin" };

bool IsExecutableFile(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c != '\0' && std::strchr(separators, c)) {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(std::move(cur));
    return out;
}

// A pipe whose two ends are numbered above the fds the child needs (3 and 4),
// so the dup2 calls in the child never collide with them.
bool MakeHighPipe(int fds[2])
{
    int raw[2];
    if (pipe2(raw, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        fds[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, 10);
        close(raw[i]);
    }
    if (fds[0] < 0 || fds[1] < 0) {
        if (fds[0] >= 0)
            close(fds[0]);
        if (fds[1] >= 0)
            close(fds[1]);
        return false;
    }
    return true;
}

// Starts `argv` with default signal handling whatever ours is, in a process
// group of its own that whatever it starts shares: ending the group ends
// whatever of it is left. Returns posix_spawn's result.
int SpawnInOwnGroup(pid_t& pid, const posix_spawn_file_actions_t& actions, char* const argv[], char* const envp[])
{
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// The installation found in each list of folders searched: a search asks
// every browser it finds for its version, which starts the browser, so it
// is made once in a process.
std::mutex g_installationsLock;
std::map<std::vector<std::string>, std::optional<ChromiumInstallation>> g_installations;

std::optional<ChromiumInstallation> InstalledChromium()
{
    const std::vector<std::string> folders = ChromiumInstallationFolders();
    std::lock_guard lock(g_installationsLock);
    auto found = g_installations.find(folders);
    if (found == g_installations.end())
        found = g_installations.emplace(folders, FindChromiumInstallation(folders)).first;
    return found->second;
}

} // namespace

std::string FindChromium(const std::string& browserFolder)
{
    if (!browserFolder.empty()) {
        std::filesystem::path folder(browserFolder);
        if (IsExecutableFile(folder))
            return folder.string();
        for (const char* name : InstalledProgramNames)
            if (IsExecutableFile(folder / name))
                return (folder / name).string();
        return {};
    }
    if (const char* named = std::getenv(BrowserPathVariable); named && *named)
        return IsExecutableFile(named) ? std::string(named) : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (const char* name : ProgramNames) {
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (!dir.empty() && IsExecutableFile(std::filesystem::path(dir) / name))
                return (std::filesystem::path(dir) / name).string();
            start = end + 1;
        }
    }
    if (auto installed = InstalledChromium())
        return installed->Program;
    return {};
}

std::string FoundChromiumVersion(const std::string& program)
{
    {
        std::lock_guard lock(g_installationsLock);
        for (const auto& [folders, installed] : g_installations)
            if (installed && installed->Program == program)
                return installed->Version;
    }
    return QueryChromiumVersion(program);
}

std::vector<std::string> ChromiumInstallationFolders()
{
    if (const char* named = std::getenv(InstallationFoldersVariable))
        return Split(named, ":");
    return { std::begin(InstallationFolders), std::end(InstallationFolders) };
}

std::optional<ChromiumInstallation> FindChromiumInstallation(const std::vector<std::string>& folders,
    std::chrono::milliseconds limit)
{
    for (const auto& folder : folders)
        for (const char* name : InstalledProgramNames) {
            const std::filesystem::path program = std::filesystem::path(folder) / name;
            if (!IsExecutableFile(program))
                continue;
            // A program that cannot say what it is would not run as the web
            // view either: the next installation may.
            if (std::string version = QueryChromiumVersion(program.string(), limit); !version.empty())
                return ChromiumInstallation { program.string(), std::move(version) };
        }
    return std::nullopt;
}

std::vector<std::string> ChromiumArguments(const std::string& userDataFolder, bool runningAsRoot,
    const std::string& additionalArguments)
{
    std::vector<std::string> args {
        "--headless=new",
        // The pipe and nothing else: a debugging port would hand the
        // browser to any program of the machine that connects to it.
        "--remote-debugging-pipe",
        "--user-data-dir=" + userDataFolder,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-gpu",
        // A page restored from the back-forward cache reports no load, so
        // history navigations would complete without an event.
        "--disable-back-forward-cache",
        // An error page would load its address again by itself after a
        // while: a navigation nobody asked for, which cancels the failed
        // one when its page has not finished loading yet.
        "--disable-auto-reload",
    };
    // The sandbox refuses to start as root; an ordinary user keeps it.
    if (runningAsRoot)
        args.push_back("--no-sandbox");
    for (auto& a : Split(additionalArguments, " \t\n"))
        args.push_back(std::move(a));
    args.push_back("about:blank");
    return args;
}

std::vector<std::string> AppWindowArguments(const std::string& profileFolder, bool runningAsRoot)
{
    std::vector<std::string> args {
        // Through the pipe we tell the window what to show, and learn that
        // the user closed it (the pipe closes with the browser).
        "--remote-debugging-pipe",
        "--user-data-dir=" + profileFolder,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--app=about:blank",
    };
    if (runningAsRoot)
        args.push_back("--no-sandbox");
    return args;
}

namespace {

// Our environment without the display variables, so that a program asked for
// its version cannot open a window.
std::vector<char*> EnvironmentWithoutDisplay()
{
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}

// Reads `fd` to its end (or 4 KB: no version reads like more); false when
// the deadline came first.
bool ReadAllBefore(int fd, std::chrono::steady_clock::time_point deadline, std::string& text)
{
    for (;;) {
        pollfd ready { fd, POLLIN, 0 };
        const int r = poll(&ready, 1, MillisecondsLeft(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            return false;
        char buf[512];
        const ssize_t n = r > 0 ? read(fd, buf, sizeof buf) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        text.append(buf, std::size_t(n));
        if (text.size() > 4096)
            return true;
    }
}

// Reaps `pid` once it has ended; false, leaving it unreaped, when the
// deadline came first.
bool EndsBefore(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (MillisecondsLeft(deadline) == 0)
            return false;
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The first word made of digits and dots holding at least one dot.
std::string VersionIn(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.'))
            ++j;
        std::string word = text.substr(i, j - i);
        bool atWordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '/';
        if (atWordStart && word.find('.') != std::string::npos)
            return word;
        i = j;
    }
    return {};
}

} // namespace

std::string QueryChromiumVersion(const std::string& program, std::chrono::milliseconds limit)
{
    if (program.empty())
        return {};
    int out[2];
    if (!MakeHighPipe(out))
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A program that overstays is killed with whatever it started; one
    // writing on after we stopped reading ends by SIGPIPE.
    const char* argv[] = { program.c_str(), "--version", nullptr };
    std::vector<char*> env = EnvironmentWithoutDisplay();
    pid_t pid = -1;
    const int rc = SpawnInOwnGroup(pid, actions, const_cast<char**>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return {};
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    bool inTime = ReadAllBefore(out[0], deadline, text);
    close(out[0]);
    // It is not reaped before the kill below, so its group id cannot have
    // passed to another process.
    inTime = inTime && EndsBefore(pid, deadline);
    if (!inTime) {
        kill(-pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return {};
    }
    return VersionIn(text);
}

ChromiumProcess::~ChromiumProcess()
{
    if (m_pid > 0)
        WaitOrKill(std::chrono::milliseconds(0));
    CloseFds();
}

bool ChromiumProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (m_pid > 0)
        return false;
    int toBrowser[2], fromBrowser[2];
    if (!MakeHighPipe(toBrowser))
        return false;
    if (!MakeHighPipe(fromBrowser)) {
        close(toBrowser[0]);
        close(toBrowser[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
    // Nothing else of ours (sockets, other pipes) leaks into the browser.
    posix_spawn_file_actions_addclosefrom_np(&actions, 5);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Its helper processes share its group.
    pid_t pid = -1;
    int rc = SpawnInOwnGroup(pid, actions, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toBrowser[0]);
    close(fromBrowser[1]);
    if (rc != 0) {
        close(toBrowser[1]);
        close(fromBrowser[0]);
        return false;
    }
    m_pid = pid;
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    return true;
}

bool ChromiumProcess::Running()
{
    if (m_pid <= 0)
        return false;
    siginfo_t info {};
    // Looked at, not reaped: until it is, its group id stays ours.
    if (waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid == 0;
    if (errno == ECHILD) // reaped for us (SIGCHLD ignored): its ids are not ours any more
        m_pid = -1;
    return m_pid > 0;
}

bool ChromiumProcess::WriteMessage(const std::string& json)
{
    if (m_toBrowser < 0)
        return false;
    // Block SIGPIPE for this thread while writing, and swallow one that a
    // closed pipe raised, so a dead browser cannot end our process.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    bool ok = true;
    bool broken = false;
    auto writeAll = [&](const char* data, std::size_t size) {
        while (ok && size > 0) {
            ssize_t n = write(m_toBrowser, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                broken = errno == EPIPE;
                ok = false;
                break;
            }
            data += n;
            size -= std::size_t(n);
        }
    };
    writeAll(json.data(), json.size());
    writeAll("", 1);
    if (broken) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            timespec zero {};
            sigtimedwait(&pipeSet, nullptr, &zero);
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

void ChromiumProcess::WaitOrKill(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m_pid > 0) {
        // The browser past its time, and helpers that outlive it (one still
        // starting up would write into the user-data folder after we
        // deleted it).
        kill(-m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
}

void ChromiumProcess::CloseWriteEnd()
{
    if (m_toBrowser >= 0)
        close(m_toBrowser);
    m_toBrowser = -1;
}

void ChromiumProcess::CloseFds()
{
    CloseWriteEnd();
    if (m_fromBrowser >= 0)
        close(m_fromBrowser);
    m_fromBrowser = -1;
}

} // namespace webview
