/*
 * Tests the Linux host behind the web browser control. It checks how the user-data folder path is
 * built, how a browser program is found and what dialog shows when it can't start, and how
 * ClearCache handles locks, other hosts' claims and links. It also checks that the unit's small
 * classes round-trip their JSON. The fixture registers the host service before each test. Tests
 * that change the environment unregister and re-register it around those changes. TearDown
 * destroys the control before unregistering the service.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/browser/LumWinWebBrowser.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/web/ChromiumProcess.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TScopedEnv;

// A fresh folder under the test's cache folder.
fs::path ScratchFolder(const std::string& name)
{
    // Removing the folder first gives each test an empty folder, even if an earlier run left files
    // there.
    fs::path p = fs::path(std::getenv("XDG_CACHE_HOME")) / "browser-host-tests" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The browser unit with the real host service, for one test.
class WebViewHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainThread();
        RegisterLumWinWebBrowserService();
    }
    void TearDown() override
    {
        // The control is destroyed while its service is still registered, and only then is the
        // service removed.
        browser.reset();
        UnregisterLumWinWebBrowserService();
        TLumWebBrowserPlatformServices::Reopen();
    }
    TLumWinWebBrowser* MakeBrowser()
    {
        browser.reset(LumCreateControl<TLumWebBrowser>(nullptr));
        auto* host = dynamic_cast<TLumWinWebBrowser*>(browser->GetWebBrowser());
        // EXPECT rather than ASSERT because gtest's ASSERT can only return from a void function;
        // callers assert on the result again.
        EXPECT_NE(nullptr, host);
        return host;
    }
    std::unique_ptr<TLumWebBrowser> browser;
};

TEST_F(WebViewHost, UserDataFolderIsTheCacheFolderThenProgramThenName)
{
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    const String cache = Utf8ToString(std::getenv("XDG_CACHE_HOME"));
    const String program = Utf8ToString(fs::path(StringToUtf8(Application->GetExeName())).stem().string());
    ASSERT_FALSE(program.empty());
    // All cases run in order on one browser, so a folder set by one case stays for the next. The
    // first two cases keep the default folder because their folder is null.
    struct Case {
        const char16_t* folder; // null: leave the default
        const char16_t* name;
        String expected;
    } const cases[] = {
        { nullptr, u"EdgeCache", cache + u"/" + program + u"/EdgeCache" },
        { nullptr, u"", cache + u"/" + program + u"/" + program },
        { u"/data/x", u"Web", u"/data/x/Web" },
        { u"/data/x/", u"Web", u"/data/x/Web" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.expected));
        if (c.folder)
            browser->SetCacheFolder(c.folder);
        browser->SetCacheFolderName(c.name);
        EXPECT_EQ(c.expected, host->GetFullCacheFolderName());
    }
    // Clearing the cache automatically is on by default.
    EXPECT_TRUE(browser->GetAutoClearCache());
}

// A browser installed in a package folder that answers --version and notes
// each start (it then fails, as if its display were missing).
fs::path FakeInstallation(const fs::path& dir, const std::string& version)
{
    const fs::path program = dir / "chromium";
    fs::create_directories(dir);
    {
        std::ofstream script(program);
        // Answers --version with the given version. Any other start appends the script's own path
        // to "started" and exits 1, so each launch leaves a trace.
        script << "#!/bin/sh\nif [ \"$1\" = \"--version\" ]; then echo 'Chromium " << version
               << "'; exit 0; fi\necho \"$0\" >> " << (dir / "started").string() << "\nexit 1\n";
    }
    // owner_all includes execute permission, so the script can be run.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST_F(WebViewHost, NoBrowserProgramShowsTheInstallationTextAtEachAttempt)
{
    const fs::path installed = ScratchFolder("no-browser") / "installed";
    FakeInstallation(installed, "9.9.9.9");
    struct Case {
        const char* Name;
        std::optional<std::string> Variable, Installations;
    } const cases[] = {
        // The variable names the browser to use: no other is looked for.
        { "variable naming nothing", "/nonexistent/chromium", installed.string() },
        { "nothing on PATH or installed", std::nullopt, (installed.parent_path() / "none").string() },
    };
    // Each TScopedEnv restores its variable at the end of the iteration, so each case starts from
    // the test runner's environment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The service is re-registered after the variables change, so the browser search runs
        // under this case's environment.
        UnregisterLumWinWebBrowserService();
        TScopedEnv chromium(webview::BrowserPathVariable, c.Variable);
        // PATH holds only the scratch folder, whose sole entry is the "installed" subfolder, so no
        // browser program lies directly on it.
        TScopedEnv path("PATH", installed.parent_path().string());
        TScopedEnv installations(webview::InstallationFoldersVariable, c.Installations);
        RegisterLumWinWebBrowserService();
        // An empty version means no browser program was found.
        EXPECT_EQ(u"", LumWinWebBrowserInstalledVersion());
        TLumWinWebBrowser* host = MakeBrowser();
        ASSERT_NE(nullptr, host);
        TDialogAnswers answers;
        TForm form(nullptr);
        browser->SetParent(&form);
        browser->Initialize();
        // There is no loader library to miss: what is missing is the browser.
        ASSERT_EQ(2, answers.Count());
        EXPECT_EQ(String(LumWinWebBrowserStartFailedText), answers.Last().Text);
        EXPECT_FALSE(browser->GetInitialized());
        browser->SetParent(nullptr);
        // The installed fake was never run: in the first case the variable excludes it, in the
        // second the installation list names an absent folder.
        EXPECT_FALSE(fs::exists(installed / "started"));
    }
}

TEST_F(WebViewHost, WithNoBrowserOnPathAnInstalledOneRunsWhereItIs)
{
    UnregisterLumWinWebBrowserService();
    const fs::path dir = ScratchFolder("installed");
    fs::create_directories(dir / "garbage");
    std::ofstream(dir / "garbage" / "chrome") << "#!/bin/sh\necho garbage\n";
    fs::permissions(dir / "garbage" / "chrome", fs::perms::owner_all);
    const fs::path program = FakeInstallation(dir / "lib" / "chromium", "7.6.5.4");
    TScopedEnv chromium(webview::BrowserPathVariable, std::nullopt);
    // PATH names a folder that does not exist, so the installation folders are the only source.
    TScopedEnv path("PATH", (dir / "empty").string());
    TScopedEnv installations(webview::InstallationFoldersVariable,
        (dir / "garbage").string() + ":" + (dir / "lib" / "chromium").string());
    RegisterLumWinWebBrowserService();
    EXPECT_EQ(u"7.6.5.4", LumWinWebBrowserInstalledVersion());

    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    browser->SetCacheFolder(Utf8ToString((dir / "cache").string()));
    TDialogAnswers answers;
    TForm form(nullptr);
    // Giving the control a parent is enough to attempt a start here; one attempt means one dialog.
    browser->SetParent(&form);
    // The installed program itself was started (it fails here), not a copy.
    std::ifstream started(dir / "lib" / "chromium" / "started");
    std::string startedProgram;
    std::getline(started, startedProgram);
    // The fake wrote its own $0, so this compares the launched path with the installed program's
    // path.
    EXPECT_EQ(program.string(), startedProgram);
    EXPECT_EQ(1, answers.Count());
    EXPECT_FALSE(browser->GetInitialized());
    browser->SetParent(nullptr);
}

TEST_F(WebViewHost, BrowserThatFailsToStartShowsTheStartTextOnce)
{
    UnregisterLumWinWebBrowserService();
    const fs::path dir = ScratchFolder("failing");
    const fs::path program = dir / "chromium";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nif [ \"$1\" = \"--version\" ]; then echo 'Chromium 1.2.3.4'; exit 0; fi\nexit 1\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    TScopedEnv chromium(webview::BrowserPathVariable, program.string());
    RegisterLumWinWebBrowserService();
    EXPECT_EQ(u"1.2.3.4", LumWinWebBrowserInstalledVersion());
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    browser->SetCacheFolder(Utf8ToString((dir / "cache").string()));
    // Another process holds the configured folder: this one uses its own.
    const fs::path configured = StringToUtf8(host->GetFullCacheFolderName());
    fs::create_directories(configured);
    // flock locks belong to the open file, so this second open in the same process conflicts with
    // the host's lock just as another process's would.
    int other = ::open((configured / "quarrytide-host.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));

    TDialogAnswers answers;
    TForm form(nullptr);
    browser->SetParent(&form);
    ASSERT_EQ(1, answers.Count());
    EXPECT_EQ(String(LumWinWebBrowserStartFailedText), answers.Last().Text);
    EXPECT_FALSE(browser->GetInitialized());
    EXPECT_EQ(nullptr, browser->NativeEnvironment());
    // The fallback folder is the configured one plus "-" and the pid, e.g. ".../EdgeCache-4242"
    // for pid 4242.
    EXPECT_EQ(configured.string() + "-" + std::to_string(::getpid()), StringToUtf8(host->GetUserDataFolder()));
    // The failed start removes its own fallback folder, but not the lock file the other holder
    // still has open.
    EXPECT_FALSE(fs::exists(StringToUtf8(host->GetUserDataFolder()))); // nothing left behind
    EXPECT_TRUE(fs::exists(configured / "quarrytide-host.lock"));       // the other's stays
    ::close(other);
    browser->SetParent(nullptr);
}

TEST_F(WebViewHost, ClearCacheLeavesAFolderAnotherProcessHolds)
{
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    const fs::path parent = ScratchFolder("claimed") / "Prog";
    browser->SetCacheFolder(Utf8ToString(parent.string()));
    const fs::path folder = StringToUtf8(host->GetFullCacheFolderName());
    fs::create_directories(folder / "Default");
    std::ofstream(folder / "Default" / "Cookies") << "x";

    // Another process's lock (a lock of its own open file behaves the same).
    int other = ::open((folder / "quarrytide-host.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
    // While the lock is held, clearing leaves the folder's contents in place.
    browser->ClearCache();
    EXPECT_TRUE(fs::exists(folder / "Default" / "Cookies"));
    ::close(other);

    // With the lock released, the folder is removed, and its now-empty parent goes with it.
    browser->ClearCache();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(parent)); // emptied, so it goes too
    ASSERT_EQ(2u, LumWinWebBrowserCachedFolders().size());
    // The last cached-folder item records this host and its full folder name.
    EXPECT_EQ(host, LumWinWebBrowserCachedFolders().back()->FInstance);
    EXPECT_EQ(host->GetFullCacheFolderName(), LumWinWebBrowserCachedFolders().back()->FFolder);
}

TEST_F(WebViewHost, FolderClearedByAnotherHostIsNotDeletedByThisOne)
{
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    std::unique_ptr<TLumWebBrowser> second(LumCreateControl<TLumWebBrowser>(nullptr));
    const fs::path parent = ScratchFolder("shared");
    browser->SetCacheFolder(Utf8ToString(parent.string()));
    second->SetCacheFolder(Utf8ToString(parent.string()));
    const fs::path folder = StringToUtf8(host->GetFullCacheFolderName());

    // The second host clears first and claims the shared folder. The folder is created only
    // afterwards, so the first host finds it existing but claimed.
    second->ClearCache(); // the second host claims the folder
    fs::create_directories(folder);
    browser->ClearCache();
    EXPECT_TRUE(fs::exists(folder));
    second.reset();       // its claim goes with it
    browser->ClearCache();
    // Once the claiming host is destroyed, the first host's clear deletes the folder.
    EXPECT_FALSE(fs::exists(folder));
}

// With neither a cache folder nor a home, the user-data folder lies in a
// folder of the user's own in the temporary folder, never at a fixed name
// there, where another user could plant a link for a clear to follow.
TEST_F(WebViewHost, WithoutAHomeTheUserDataFolderLiesInAFolderOfTheUsersOwn)
{
    testsupport::TempDir temp;
    const fs::path victim = temp / "victim";
    fs::create_directories(victim);
    std::ofstream(victim / "precious.txt") << "x";
    const std::string program = fs::path(StringToUtf8(Application->GetExeName())).stem().string();
    fs::create_directories(temp / program);
    // A link is planted where the default folder would lie under TMPDIR if no per-user folder were
    // used.
    fs::create_directory_symlink(victim, temp / program / "EdgeCache");

    TScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    TScopedEnv home("HOME", std::nullopt);
    TScopedEnv tmp("TMPDIR", temp.path().string());
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    const fs::path own = temp / ("quarrytide-" + std::to_string(::getuid()));
    // For uid 1000 this is TMPDIR/quarrytide-1000/<program>/EdgeCache.
    EXPECT_EQ((own / program / "EdgeCache").string(), StringToUtf8(host->GetFullCacheFolderName()));
    browser->ClearCache();
    EXPECT_TRUE(fs::exists(victim / "precious.txt"));
    struct stat st {};
    // lstat inspects the per-user folder itself, so a link in its place would fail the directory
    // and 0700 mode checks.
    ASSERT_EQ(0, ::lstat(own.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}

// A user-data folder that is a link is cleared by removing the link, never
// what it leads to.
TEST_F(WebViewHost, ClearingAFolderThatIsALinkKeepsWhatItLeadsTo)
{
    TLumWinWebBrowser* host = MakeBrowser();
    ASSERT_NE(nullptr, host);
    const fs::path dir = ScratchFolder("linked");
    const fs::path victim = dir / "victim";
    fs::create_directories(victim);
    std::ofstream(victim / "precious.txt") << "x";
    browser->SetCacheFolder(Utf8ToString((dir / "cache").string()));
    const fs::path folder = StringToUtf8(host->GetFullCacheFolderName());
    fs::create_directories(folder.parent_path());
    // The user-data folder itself is made a link to the victim folder.
    fs::create_directory_symlink(victim, folder);
    browser->ClearCache();
    EXPECT_TRUE(fs::exists(victim / "precious.txt"));
    // Clearing wrote no lock file through the link into the victim.
    EXPECT_FALSE(fs::exists(victim / "quarrytide-host.lock"));
    // symlink_status checks the link itself, since plain exists would follow it to the
    // still-present victim.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
}

// The browser unit's small classes carry the library's JSON members, the
// JSON property among them, and persist under their own class names.
template<class T>
void ExpectJSONMembers(T& AObject, const char16_t* AClassName)
{
    SCOPED_TRACE(StringToUtf8(AClassName));
    const String json = AObject.GetJSON();
    // With no properties set, the JSON holds only the "$type" member naming the class.
    EXPECT_EQ(json, u"{\"$type\":\"" + String(AClassName) + u"\"}");
    EXPECT_EQ(AObject.ToJSON(), json);
    // Setting the JSON back, then saving and loading it through a stream, must leave GetJSON
    // unchanged.
    AObject.SetJSON(json);
    TMemoryStream stream;
    AObject.SaveToJSONStream(stream);
    // The stream is rewound after saving so loading reads from its start.
    stream.SetPosition(0);
    AObject.LoadFromJSONStream(stream);
    EXPECT_EQ(AObject.GetJSON(), json);
}

TEST(BrowserUnitClasses, CarryTheJSONMembers)
{
    // Each object is built with a null owner and checked under its own class name.
    TLumScript script(u"1 + 1", nullptr);
    ExpectJSONMembers(script, u"TLumScript");
    TLumWinWebBrowserCachedFolderItem item(u"/tmp/folder", nullptr);
    ExpectJSONMembers(item, u"TLumWinWebBrowserCachedFolderItem");
    TLumWebBrowserPlatformServicesService entry(LumGUIDToString(ILumWebBrowserService::IID), nullptr);
    ExpectJSONMembers(entry, u"TLumWebBrowserPlatformServicesService");
    TLumWebBrowserPlatformServices registry;
    ExpectJSONMembers(registry, u"TLumWebBrowserPlatformServices");
}

} // namespace
