#pragma once
// Finding, starting and stopping the Chromium browser process that the web
// view drives. The process talks the DevTools protocol over two pipes: it reads
// NUL-separated JSON messages on its fd 3 and writes them on its fd 4.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace webview {

// The environment variable that names the browser program to use.
inline constexpr const char* BrowserPathVariable = "QUARRYTIDE_CHROMIUM";

// The environment variable that replaces the package folders searched for an
// installed browser: folders separated by ':' (empty: none). The browser found
// there is searched for once in a process.
inline constexpr const char* InstallationFoldersVariable = "QUARRYTIDE_CHROMIUM_INSTALLATIONS";

// How long a browser may take to report its version before it counts as broken:
// a browser starting on a busy machine (or from a cold disk) takes seconds to
// print one line, and one that counts as broken is not used at all.
inline constexpr std::chrono::milliseconds VersionQueryLimit { 20000 };

// The browser program: inside `browserFolder` when one is given (a folder
// holding one of the known program names, or the program itself), else the
// program named by the environment variable, else the first of chromium,
// chromium-browser and google-chrome on PATH, else the browser of an
// installation (below). Empty when none is found.
std::string FindChromium(const std::string& browserFolder = {});

// The version of a program FindChromium answered: the one an installation
// reported when it was found, else asked of the program.
std::string FoundChromiumVersion(const std::string& program);

// The folders Linux packages install a Chromium-family browser into, or the
// ones InstallationFoldersVariable names.
std::vector<std::string> ChromiumInstallationFolders();

struct ChromiumInstallation {
    std::string Program;
    std::string Version;
};

// The first browser installed in one of `folders` (in their order) that
// reports its version within `limit`; the installation runs where it is.
std::optional<ChromiumInstallation> FindChromiumInstallation(const std::vector<std::string>& folders,
    std::chrono::milliseconds limit = VersionQueryLimit);

// The command-line switches the browser starts with.
std::vector<std::string> ChromiumArguments(const std::string& userDataFolder, bool runningAsRoot,
    const std::string& additionalArguments = {});

// The switches of a windowed browser on a private profile with one window
// of its own, blank until it is told through its pipe what to show (so that
// no address, nor anything secret in it, is on its command line).
std::vector<std::string> AppWindowArguments(const std::string& profileFolder, bool runningAsRoot);

// The version number ("156.0.8078.129") the program reports for --version,
// run without a display; empty when it cannot be run, reports none, or has
// not ended within `limit` (it is killed then, with whatever it started).
std::string QueryChromiumVersion(const std::string& program, std::chrono::milliseconds limit = VersionQueryLimit);

class ChromiumProcess {
public:
    ChromiumProcess() = default;
    ~ChromiumProcess(); // kills and reaps a process still running
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // Starts `program` with `arguments`; false when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);

    pid_t Pid() const { return m_pid; }
    int WriteFd() const { return m_toBrowser; }   // our end of the browser's fd 3
    int ReadFd() const { return m_fromBrowser; }  // our end of the browser's fd 4
    bool Running();                               // false once it has exited

    // Writes one message and its NUL terminator; false once the pipe is gone.
    // Never raises SIGPIPE.
    bool WriteMessage(const std::string& json);
    // Waits up to `timeout` for the process to end by itself, then kills it
    // with every process of its group (its helpers); returns once it has
    // been reaped.
    void WaitOrKill(std::chrono::milliseconds timeout);
    void CloseWriteEnd();

private:
    void CloseFds();

    pid_t m_pid { -1 };
    int m_toBrowser { -1 };
    int m_fromBrowser { -1 };
};

} // namespace webview
