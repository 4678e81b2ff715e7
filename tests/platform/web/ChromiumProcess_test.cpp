/*
 * Tests how a Chromium browser program is found (a given folder, a named-program variable, PATH,
 * then installation folders), how its version is read by running it, and which command lines start
 * it. They also cover how network error names map to statuses, how environment creation reports
 * failure, and where private folders are made without a home. Fake browsers are shell scripts
 * written into a temporary folder. Each case sets its environment through TScopedEnv, which lasts
 * for one loop pass. Tests whose results arrive later call SetMainThread first and wait with
 * webtest::PumpUntil.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/MainThread.h"
#include "platform/web/ChromiumProcess.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewInternal.h"
#include "tests/platform/web/WebFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedEnv.h"

using namespace webview;

namespace {

// The script is made executable with mode 0755. Files written straight through ofstream are left
// without that mode, which is how the tests make programs that cannot run.
void WriteScript(const std::filesystem::path& path, const std::string& body)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

} // namespace

TEST(ChromiumProcess, FindsTheBrowserProgram)
{
    testsupport::TempDir dir;
    // chromium-browser in the given folder, google-chrome in bin1 and chromium in bin2 answer
    // nothing. Only installed/chrome reports a version. my-browser does not have a browser's name.
    WriteScript(dir / "given/chromium-browser", "exit 0");
    WriteScript(dir / "bin1/google-chrome", "exit 0");
    WriteScript(dir / "bin2/chromium", "exit 0");
    WriteScript(dir / "named/my-browser", "exit 0");
    WriteScript(dir / "installed/chrome", "echo 'Browser 120.0.6099.71'");
    std::ofstream(dir / "bin1/chromium") << "not executable";
    // bin1 comes before bin2 on PATH, yet bin1 holds only google-chrome and a chromium that cannot
    // run.
    const std::string path = (dir / "bin1").string() + ":" + (dir / "bin2").string();
    // The missing folder "none" comes first among the installation folders, so the search must
    // move past it.
    const std::string installed = (dir / "none").string() + ":" + (dir / "installed").string();
    struct Case {
        const char* Name;
        std::string Folder, Variable, Path, Installations, Expect;
    };
    // A given folder or a named variable that finds nothing yields an empty result, even though
    // PATH and the installations hold browsers. With PATH bin1:bin2, the result is bin2/chromium,
    // not bin1/google-chrome, so name order is tried before PATH order.
    const Case cases[] = {
        { "folder given", (dir / "given").string(), "", path, installed, (dir / "given/chromium-browser").string() },
        { "program given as folder", (dir / "given/chromium-browser").string(), "", path, installed,
            (dir / "given/chromium-browser").string() },
        { "installation folder given", (dir / "installed").string(), "", "", "", (dir / "installed/chrome").string() },
        { "folder without a browser", (dir / "named").string(), "", path, installed, "" },
        { "variable wins over PATH", "", (dir / "named/my-browser").string(), path, installed,
            (dir / "named/my-browser").string() },
        { "variable naming nothing", "", (dir / "named/none").string(), path, installed, "" },
        // chromium comes first by name, and a file that cannot run is skipped.
        { "PATH by name order", "", "", path, installed, (dir / "bin2/chromium").string() },
        { "nothing on PATH: the installation", "", "", (dir / "empty").string(), installed,
            (dir / "installed/chrome").string() },
        { "nothing on PATH or installed", "", "", (dir / "empty").string(), "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TScopedEnv pathVar("PATH", c.Path);
        testsupport::TScopedEnv named(BrowserPathVariable, c.Variable);
        testsupport::TScopedEnv installations(InstallationFoldersVariable, c.Installations);
        EXPECT_EQ(c.Expect, FindChromium(c.Folder));
    }
}

TEST(ChromiumProcess, InstallationsAreTriedInOrderUntilOneReportsItsVersion)
{
    testsupport::TempDir dir;
    WriteScript(dir / "first/chromium", "echo 'Chromium 150.0.7000.1 built on Debian'");
    WriteScript(dir / "second/msedge", "echo 'Browser 120.0.2210.91 stable'");
    WriteScript(dir / "garbage/chrome", "echo 'garbage'; exit 0");
    // yes prints forever and never gives a version, so the query must cut it off.
    WriteScript(dir / "endless/chrome", "yes 'no version here'");
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "notexec");
    // Written without WriteScript and so not executable, though its text would report a version.
    std::ofstream(dir / "notexec/chromium") << "#!/bin/sh\necho 'Chromium 1.2.3.4'\n";
    auto folders = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        for (const char* n : names)
            out.push_back((dir / n).string());
        return out;
    };
    struct Case {
        const char* Name;
        std::vector<std::string> Folders;
        std::string Program, Version;
    };
    // "first" wins over "second", which also answers. "garbage" exits cleanly but prints no
    // version. "missing" does not exist and "empty" has no program. None of these stops the
    // search.
    const Case cases[] = {
        { "first that answers", folders({ "first", "second" }), (dir / "first/chromium").string(), "150.0.7000.1" },
        { "garbage skipped", folders({ "garbage", "second" }), (dir / "second/msedge").string(), "120.0.2210.91" },
        { "endless output and a file that cannot run skipped", folders({ "endless", "notexec", "first" }),
            (dir / "first/chromium").string(), "150.0.7000.1" },
        { "none answers", folders({ "empty", "missing", "garbage", "notexec" }), "", "" },
        { "no folders", {}, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto found = FindChromiumInstallation(c.Folders);
        // An empty result leaves found empty, and both fields are compared as empty strings.
        EXPECT_EQ(c.Program, found ? found->Program : "");
        EXPECT_EQ(c.Version, found ? found->Version : "");
    }
    // The program's own list is where packages install a browser.
    testsupport::TScopedEnv unset(InstallationFoldersVariable, std::nullopt);
    const auto real = ChromiumInstallationFolders();
    EXPECT_NE(real.end(), std::find(real.begin(), real.end(), "/usr/lib/chromium"));
}

// Each look for the browser ran the installed one to ask its version, a
// start of the browser on the window's thread: the installation is found
// once, and its version is remembered with it.
TEST(ChromiumProcess, TheInstalledBrowserIsAskedForItsVersionOnce)
{
    testsupport::TempDir dir;
    const auto runs = dir / "runs";
    // Each run appends one "run" line to the runs file, so the file counts how many times the
    // script started.
    WriteScript(dir / "installed/chromium", "echo run >> '" + runs.string() + "'; echo 'Chromium 150.0.7000.1'");
    // PATH holds only an empty folder and no program is named, so the installation folders are the
    // only way to a browser.
    testsupport::TScopedEnv pathVar("PATH", (dir / "empty").string());
    testsupport::TScopedEnv named(BrowserPathVariable, std::nullopt);
    testsupport::TScopedEnv installations(InstallationFoldersVariable, (dir / "installed").string());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((dir / "installed/chromium").string(), FindChromium());
    String version;
    // An empty folder means the browser found by the search, and its version comes from what was
    // remembered.
    EXPECT_EQ(S_OK, GetAvailableCoreWebView2BrowserVersionString({}, version));
    EXPECT_EQ(u"150.0.7000.1", version);
    std::ifstream in(runs);
    // A single line after three lookups and a version query means the script ran exactly once.
    EXPECT_EQ("run\n", std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ChromiumProcess, ArgumentsStartAHeadlessPipeBrowser)
{
    struct Case {
        // Root decides whether --no-sandbox is added.
        bool Root;
        std::string Extra;
        bool NoSandbox;
        std::vector<std::string> ExtraExpected;
    };
    const Case cases[] = {
        { true, "", true, {} },
        { false, "", false, {} },
        { false, "  --lang=de   --mute-audio ", false, { "--lang=de", "--mute-audio" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extra + (c.Root ? " as root" : " as user"));
        auto args = ChromiumArguments("/tmp/ud folder", c.Root, c.Extra);
        auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
        for (const char* required : { "--headless=new", "--remote-debugging-pipe", "--user-data-dir=/tmp/ud folder",
                 "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-gpu" })
            EXPECT_TRUE(has(required)) << required;
        EXPECT_EQ(c.NoSandbox, has("--no-sandbox"));
        for (const auto& e : c.ExtraExpected)
            EXPECT_TRUE(has(e)) << e;
        // The page to open is always the last argument.
        EXPECT_EQ("about:blank", args.back());
        // The pipe only: a port would let any program of the machine in.
        for (const auto& a : args)
            EXPECT_FALSE(a.starts_with("--remote-debugging-port") || a.starts_with("--remote-debugging-address")) << a;
    }
    // The developer tools' window: its own pipe and profile, and a blank
    // window until it is told through the pipe where its front end is.
    for (bool root : { false, true }) {
        const auto window = AppWindowArguments("/tmp/tools profile", root);
        auto has = [&](const std::string& a) { return std::find(window.begin(), window.end(), a) != window.end(); };
        for (const char* required : { "--remote-debugging-pipe", "--user-data-dir=/tmp/tools profile", "--app=about:blank" })
            EXPECT_TRUE(has(required)) << required;
        // For the tools window too, --no-sandbox appears exactly when running as root.
        EXPECT_EQ(root, has("--no-sandbox"));
        for (const auto& a : window)
            EXPECT_FALSE(a.starts_with("--headless") || a.starts_with("--remote-debugging-port")
                || a.find("devtools") != std::string::npos) << a;
    }
}

TEST(ChromiumProcess, VersionComesFromTheProgram)
{
    testsupport::TempDir dir;
    // Asked without a display, so that it opens no window.
    testsupport::TScopedEnv display("DISPLAY", ":93");
    struct Case {
        const char* Script;
        const char* Version;
    };
    // A version is taken from the program's output even with trailing words or spaces. A lone
    // number such as 12 is not taken. The third script prints only when DISPLAY and
    // WAYLAND_DISPLAY are both empty, so it passes only if the query clears the display set above.
    const Case cases[] = {
        { "echo 'Chromium 156.0.8078.129 built on Debian GNU/Linux 12 (bookworm)'", "156.0.8078.129" },
        { "echo 'Google Chrome 120.0.1.2 '", "120.0.1.2" },
        { "[ -z \"$DISPLAY$WAYLAND_DISPLAY\" ] && echo 'Chromium 3.2.1.0'", "3.2.1.0" },
        { "echo 'no version here 12'", "" },
        { "yes 'no version here'", "" },
        { "exit 0", "" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        auto program = dir / ("v" + std::to_string(n++));
        // Writing to stderr must not spoil the version read from stdout.
        WriteScript(program, std::string(c.Script) + "; echo noise >&2");
        EXPECT_EQ(c.Version, QueryChromiumVersion(program.string()));
    }
    EXPECT_EQ("", QueryChromiumVersion((dir / "missing").string()));

    // The output starts non-empty so the test can see that a failed query clears it.
    String version = u"stale";
    EXPECT_EQ(E_FILE_NOT_FOUND, GetAvailableCoreWebView2BrowserVersionString(S((dir / "nothing").string()), version));
    EXPECT_TRUE(version.empty());
}

TEST(ChromiumProcess, VersionQueryThatOverstaysIsKilledWithWhatItStarted)
{
    SetMainThread();
    testsupport::TempDir dir;
    // The scripts write their own process id and their background sleep's id to these files.
    const std::string pidFile = (dir / "pid").string(), childFile = (dir / "child").string();
    struct Case {
        const char* Name;
        std::string Script;
    };
    // Each answers, but keeps the output open far longer than any test runs.
    const Case cases[] = {
        { "hangs", "echo $$ > " + pidFile + "; sleep 1000 & echo $! > " + childFile + "; echo 'Chromium 1.2.3.4'; wait" },
        { "ends, leaving a child on its output",
            "echo $$ > " + pidFile + "; sleep 1000 & echo $! > " + childFile + "; echo 'Chromium 1.2.3.4'" },
    };
    auto pidIn = [](const std::string& file) {
        // A missing or unreadable file leaves 0, which the ASSERT_GT checks below catch.
        pid_t pid = 0;
        std::ifstream(file) >> pid;
        return pid;
    };
    // Killed processes are gone or, where their parent is not us, dead and
    // waiting for it.
    auto dead = [](pid_t pid) {
        // The state letter follows the last ')' and one space, since the command name in
        // parentheses may itself hold one. In "1234 (sleep) Z 1", close+2 lands on 'Z', a zombie.
        // No file at all means no process.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        return text.empty() || (close != std::string::npos && text.substr(close + 2, 1) == "Z");
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto program = dir / ("h" + std::to_string(n++));
        WriteScript(program, c.Script);
        std::filesystem::remove(pidFile);
        std::filesystem::remove(childFile);
        // 300 ms is far shorter than the sleep, so each script overstays. The version it printed
        // is not returned.
        EXPECT_EQ("", QueryChromiumVersion(program.string(), std::chrono::milliseconds(300)));
        const pid_t pid = pidIn(pidFile), child = pidIn(childFile);
        ASSERT_GT(pid, 0);
        ASSERT_GT(child, 0);
        // Ours is reaped: no zombie is left.
        EXPECT_EQ(-1, ::kill(pid, 0));
        EXPECT_EQ(ESRCH, errno);
        EXPECT_TRUE(webtest::PumpUntil([&] { return dead(child); })) << "the child it started still runs";
    }
}

TEST(WebErrorStatus, NetworkErrorsMapToStatuses)
{
    struct Case {
        const char* Error;
        WebErrorStatus Status;
    };
    const Case cases[] = {
        { "net::ERR_NAME_NOT_RESOLVED", WebErrorStatus::HostNameNotResolved },
        { "net::ERR_CONNECTION_REFUSED", WebErrorStatus::CannotConnect },
        { "net::ERR_CONNECTION_RESET", WebErrorStatus::ConnectionReset },
        { "net::ERR_CONNECTION_TIMED_OUT", WebErrorStatus::Timeout },
        { "net::ERR_INTERNET_DISCONNECTED", WebErrorStatus::Disconnected },
        { "net::ERR_ABORTED", WebErrorStatus::OperationCanceled },
        { "net::ERR_TOO_MANY_REDIRECTS", WebErrorStatus::RedirectFailed },
        { "net::ERR_EMPTY_RESPONSE", WebErrorStatus::ErrorHttpInvalidServerResponse },
        { "net::ERR_CERT_DATE_INVALID", WebErrorStatus::CertificateExpired },
        { "net::ERR_CERT_AUTHORITY_INVALID", WebErrorStatus::CertificateIsInvalid },
        { "ERR_CERT_REVOKED", WebErrorStatus::CertificateRevoked },
        { "net::ERR_SOMETHING_NEW", WebErrorStatus::UnexpectedError },
        { "", WebErrorStatus::Unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        EXPECT_EQ(c.Status, WebErrorStatusFromNetError(c.Error));
    }
}

TEST(WebViewCreation, FailuresArriveThroughTheHandler)
{
    SetMainThread();
    testsupport::TempDir dir;
    WriteScript(dir / "dies/chromium", "exit 3");
    // Answers nothing and closes its pipes at once.
    WriteScript(dir / "silent/chromium", "exec 3<&- 4>&-; sleep 0.2");
    // A null completion handler is rejected at once, with nothing started.
    EXPECT_EQ(E_INVALIDARG, CreateCoreWebView2EnvironmentWithOptions({}, {}, nullptr, {}));
    struct Case {
        const char* Name;
        std::string Folder;
        HRESULT Expect;
    };
    const Case cases[] = {
        { "no browser in the folder", (dir / "none").string(), E_FILE_NOT_FOUND },
        { "browser exits at once", (dir / "dies").string(), E_FAIL },
        { "browser closes its pipes", (dir / "silent").string(), E_FAIL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        bool done = false;
        HRESULT result = S_OK;
        std::shared_ptr<CoreWebView2Environment> env;
        // The call itself succeeds even when no browser is present; each failure reaches the
        // handler later, together with a null environment.
        EXPECT_EQ(S_OK, CreateCoreWebView2EnvironmentWithOptions(S(c.Folder), S((dir / "ud").string()), nullptr,
                            [&](HRESULT hr, std::shared_ptr<CoreWebView2Environment> e) {
                                done = true;
                                result = hr;
                                env = e;
                            }));
        EXPECT_FALSE(done) << "completes later, never inside the call";
        ASSERT_TRUE(webtest::PumpUntil([&] { return done; }));
        EXPECT_EQ(c.Expect, result);
        EXPECT_EQ(nullptr, env);
    }
}

// With neither a cache folder nor a home, the private folders are made in a
// folder of the user's own under the temporary folder, closed to others; one
// of that name that is a link or another user's is not used.
TEST(WebViewCreation, WithoutAHomeThePrivateFoldersLiveInAFolderOfTheUsersOwn)
{
    testsupport::TempDir dir;
    // With XDG_CACHE_HOME and HOME unset and TMPDIR pointed at the test folder, the private
    // folders' parent is expected at dir/quarrytide-<uid>.
    testsupport::TScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    testsupport::TScopedEnv home("HOME", std::nullopt);
    testsupport::TScopedEnv temp("TMPDIR", dir.path().string());
    const auto base = dir / ("quarrytide-" + std::to_string(getuid()));
    std::filesystem::create_directories(dir / "elsewhere");
    struct Case {
        const char* Name;
        std::function<bool()> Prepare; // false: the case cannot be made here
        bool Used;
    };
    // A folder of ours with mode 0777 is still used, and afterwards its mode is 0700. A link is
    // refused, and so is a folder owned by uid+1. Giving a folder away with chown needs privilege,
    // so without it Prepare returns false and that case is skipped.
    const Case cases[] = {
        { "made anew", [] { return true; }, true },
        { "ours, open to others", [&] { return mkdir(base.c_str(), 0700) == 0 && chmod(base.c_str(), 0777) == 0; }, true },
        { "a link", [&] { std::filesystem::create_directory_symlink(dir / "elsewhere", base); return true; }, false },
        { "another user's", [&] { return mkdir(base.c_str(), 0700) == 0 && chown(base.c_str(), getuid() + 1, getgid()) == 0; },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Prepare())
            continue;
        const std::string made = MakePrivateFolder("t-");
        struct stat st {};
        if (c.Used) {
            EXPECT_EQ(base, std::filesystem::path(made).parent_path());
            // lstat, unlike stat, does not follow a link, so a link at base could not pass as a
            // directory.
            EXPECT_EQ(0, lstat(base.c_str(), &st));
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(getuid(), st.st_uid);
            EXPECT_EQ(0700u, st.st_mode & 07777);
        } else {
            EXPECT_EQ("", made);
            // Nothing may be created through the link in the folder it points to.
            EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
        }
        // Each case must start without base; for the link, remove_all removes the link and leaves
        // its target.
        std::filesystem::remove_all(base);
    }
}
