/*
 * End-to-end tests that start the real browser program behind TLumWebBrowser in a headless
 * session, serve pages from a local HTTP server and check navigation, scripts, screenshots,
 * bridges, reparenting, accelerator keys, user data cleanup and developer tools. WaitFor drives
 * the event loop until a condition holds or a time limit passes, and every asynchronous check goes
 * through it. The fixture makes a form and a /page route, and Make builds each browser with
 * handlers that record navigation starts and completions into the fixture's vectors and cancel any
 * URL containing /blocked. Helpers read /proc for listening ports, established client connections,
 * process lifetimes and command lines, so tests can check what the browser processes expose.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/browser/LumWinWebBrowser.h"
#include "graphics/LumBitmap.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Limits.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/app/browser/WindowTitles.h"

namespace fs = std::filesystem;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

// Checks the condition before each round, so a condition that already holds returns true without
// pumping.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = testsupport::EventLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each round flushes headless events, then the application's messages, then waits up to 5
        // ms for work posted to the main thread.
        Headless::PumpUntilIdle();
        Application->ProcessMessages();
        WaitForMainThreadWork(std::chrono::milliseconds(5));
    }
    return true;
}

// The answer of 127.0.0.1:`port` to a WebSocket upgrade of `path`; empty
// when the connection is refused or closed without one.
std::string UpgradeAnswer(int port, const std::string& path)
{
    // Connects to loopback only; any send or connect failure leaves the reply empty.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buffer[4096];
            // Reads until the blank line that ends the headers, or until the peer closes; anything
            // after the headers may also be kept.
            for (ssize_t n; reply.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                reply.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return reply;
}

// The TCP ports (IPv4 and IPv6) that the processes `pids` listen on.
std::set<int> ListeningPorts(const std::vector<pid_t>& pids)
{
    // Socket inodes of all given processes, taken from their fd links: "socket:[12345]" becomes
    // "12345".
    std::set<std::string> sockets;
    for (pid_t pid : pids) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            const std::string target = fs::read_symlink(fd.path(), ec).string();
            if (target.starts_with("socket:["))
                sockets.insert(target.substr(8, target.size() - 9));
        }
    }
    std::set<int> ports;
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line); // the heading
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            // 0A is the listening state in the kernel's table; the local address ends in a hex
            // port, so ":1F90" gives 8080.
            if (state == "0A" && sockets.contains(inode))
                ports.insert(std::stoi(local.substr(local.rfind(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

// Established connections of clients to 127.0.0.1:`port`.
int ClientsOf(int port)
{
    // Reads only the IPv4 table.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = remote.find(':');
        // 01 is the established state; counting by remote port finds the client ends of
        // connections to the port.
        if (state == "01" && colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port)
            ++count;
    }
    return count;
}

// kill with signal 0 only tests for the process; ESRCH means it no longer exists.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The command line a process was started with. The browser's program may be
// a script that starts the browser in its place: the line reads empty while
// that happens.
std::vector<std::string> CommandLine(pid_t pid)
{
    std::vector<std::string> arguments;
    // Rereads until the line is non-empty, since it reads empty while the script hands over to the
    // browser.
    WaitFor([&] {
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        arguments.clear();
        // Arguments are separated by NUL bytes.
        for (std::string argument; std::getline(file, argument, '\0');)
            arguments.push_back(argument);
        return !arguments.empty();
    });
    return arguments;
}

// The value of `--name=` in `arguments`; empty when it is not there.
std::string Switch(const std::vector<std::string>& arguments, const std::string& name)
{
    // Matches "name=" at the start only: "--app=about:blank" gives "about:blank", and a bare
    // "--headless" gives empty.
    for (const auto& a : arguments)
        if (a.rfind(name + "=", 0) == 0)
            return a.substr(name.size() + 1);
    return {};
}

// Takes F5 for itself; other keys go on to the page.
class TKeyBrowser : public TLumWebBrowser {
public:
    using TLumWebBrowser::TLumWebBrowser;
    // Records every key the control sees; setting F5 to 0 keeps it from the page.
    void DoKeyPressed(WORD& Key) override
    {
        Pressed.push_back(Key);
        if (Key == VK_F1 + 4)
            Key = 0;
    }
    std::vector<WORD> Pressed;
};

// A page object reached as chrome.webview.hostObjects.sync.<name>.
class TPageTarget : public TPersistent {
    QT_CLASS(TPageTarget, TPersistent)
public:
    // The optional flag is set on destruction, so a test can see when the browser frees a bridged
    // object.
    explicit TPageTarget(bool* freed = nullptr) : FFreed(freed) { }
    ~TPageTarget() override
    {
        if (FFreed)
            *FFreed = true;
    }
    const String& GetObjectMessage() const { return FMessage; }
    void SetObjectMessage(const String& v) { FMessage = v; }

private:
    bool* FFreed;
    String FMessage;
};

QT_PUBLISHED(TPageTarget, QT_PROP(ObjectMessage))

class WebBrowserE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainThread();
        RegisterLumWinWebBrowserService();
        ASSERT_FALSE(LumWinWebBrowserInstalledVersion().empty()) << "no browser program";
        // Each test gets its own emptied cache folder under XDG_CACHE_HOME, so the folder checks
        // see only that test's files.
        cacheRoot = fs::path(std::getenv("XDG_CACHE_HOME")) / "browser-e2e"
            / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(cacheRoot);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 50, 640, 480);
        form->SetPosition(poDesigned);
        form->Show();
        // The page's paragraph with id p holds "served", which a script below reads back.
        server.Route("/page", [](const HttpRequest&) {
            return HttpResponse { 200, "text/html; charset=utf-8", {}, "<html><body><p id=p>served</p></body></html>" };
        });
    }
    void TearDown() override
    {
        // Browsers go before the form that parents them, and both before the service is
        // unregistered.
        browser.reset();
        form.reset();
        UnregisterLumWinWebBrowserService();
        TLumWebBrowserPlatformServices::Reopen();
    }
    template<class T = TLumWebBrowser>
    T* Make(TWinControl* parent, const String& url = {}, const std::function<void(T*)>& beforeStart = {})
    {
        T* b = LumCreateControl<T>(nullptr);
        b->SetCacheFolder(Utf8ToString(cacheRoot.string()));
        b->SetBounds(0, 0, 600, 400);
        b->OnInitialized = [this](TObject*) { ++initialized; };
        b->OnBeforeNavigate = [this](TObject*, TLumCustomWebBrowserBeforeNavigateParams& p) {
            starting.push_back(StringToUtf8(p.URL));
            // Cancelled navigations still appear in starting, so tests can tell a cancel from a
            // navigation that never began.
            if (p.URL.find(u"/blocked") != String::npos)
                p.Cancel = true;
        };
        b->OnNavigateComplete = [this](TObject*, TLumCustomWebBrowserNavigateCompleteParams& p) {
            completed.push_back(StringToUtf8(p.URL) + (p.Success ? " ok" : " failed"));
        };
        if (!url.empty())
            b->SetURL(url);
        if (beforeStart)
            beforeStart(b);
        const std::size_t before = completed.size();
        // Without a URL the first completion is the init page, so Make waits for it before
        // returning.
        b->SetParent(parent); // starts the browser and waits for it
        // Without a URL the init page stays: let it finish loading first.
        if (url.empty()) {
            EXPECT_TRUE(WaitFor([&] { return completed.size() > before; }));
        }
        return b;
    }
    bool Completed(const std::string& url)
    {
        // Only successful completions count.
        return std::find(completed.begin(), completed.end(), url + " ok") != completed.end();
    }
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

    THeadlessSession session;
    testsupport::HttpServer server;
    fs::path cacheRoot;
    std::unique_ptr<TForm> form;
    std::unique_ptr<TLumWebBrowser> browser;
    int initialized { 0 };
    std::vector<std::string> starting;
    std::vector<std::string> completed;
};

TEST_F(WebBrowserE2E, UrlSetBeforeStartShowsTheInitPageThenTheUrlAndScriptsRunInOrder)
{
    const std::string page = Url("/page");
    // The URL is set before the parent, so the init page loads first.
    browser.reset(Make(form.get(), Utf8ToString(page)));
    ASSERT_EQ(1, initialized);
    ASSERT_TRUE(WaitFor([&] { return Completed(page); }));
    ASSERT_GE(starting.size(), 2u);
    // The first navigation start is the init page's data URL.
    EXPECT_NE(std::string::npos, starting[0].find("data:")) << starting[0]; // the init page
    EXPECT_EQ(page, starting.back());
    EXPECT_EQ(Utf8ToString(page), browser->GetURL());

    // Queued scripts answer in call order; an immediate one does not wait.
    std::vector<std::string> done;
    for (const char* s : { "1+1", "'two'", "document.getElementById('p').textContent" })
        browser->ExecuteJavaScript(Utf8ToString(s), [&done](const String& v) { done.push_back(StringToUtf8(v)); });
    browser->ExecuteJavaScript(u"'now'", [&done](const String& v) { done.push_back("immediate " + StringToUtf8(v)); }, true);
    // Four answers: the three queued ones and the immediate one, which may arrive in any position
    // and is filtered out.
    ASSERT_TRUE(WaitFor([&] { return done.size() == 4; }));
    std::vector<std::string> queued;
    for (auto& d : done)
        if (d.rfind("immediate", 0) != 0)
            queued.push_back(d);
    // Results come back as JSON text, so strings keep their quotes.
    EXPECT_EQ((std::vector<std::string> { "2", "\"two\"", "\"served\"" }), queued);

    // Synchronous results in their JSON forms.
    struct Case {
        const char16_t* script;
        const char16_t* json;
    } const cases[] = { { u"1+1", u"2" }, { u"'a\"b'", u"\"a\\\"b\"" }, { u"undefined", u"null" }, { u"[true]", u"[true]" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.script));
        EXPECT_EQ(String(c.json), browser->ExecuteJavaScriptSync(c.script));
    }

    // Two screenshots in a row each arrive whole.
    std::vector<TSize> shots;
    browser->OnCaptureScreenShot = [&](TObject*, TLumBitmap* shot) { shots.push_back({ shot->GetWidth(), shot->GetHeight() }); };
    browser->CaptureScreenShot();
    browser->CaptureScreenShot();
    ASSERT_TRUE(WaitFor([&] { return shots.size() == 2; }));
    // Both shots match the 600 × 400 bounds set in Make.
    for (auto& s : shots)
        EXPECT_EQ(TSize(600, 400), s);
}

TEST_F(WebBrowserE2E, InitPageNamesTheVersionAndEmptyUrlDoesNotNavigate)
{
    bool early = false;
    // Wrapped in std::function so the template can be called with T left at its default.
    browser.reset(Make(form.get(), {}, std::function<void(TLumWebBrowser*)>([&](TLumWebBrowser* b) {
        b->ExecuteJavaScript(u"1", [&](const String&) { early = true; });
    })));
    ASSERT_EQ(1, initialized);
    const String text = browser->ExecuteJavaScriptSync(u"document.body.innerText");
    EXPECT_EQ(u"\"EDGE CHROMIUM " + LumWinWebBrowserInstalledVersion() + u" IS SUCCESSFULLY INITIALIZED!\"", text);
    EXPECT_FALSE(early); // asked before the browser started: dropped
    const std::size_t before = starting.size();
    browser->SetURL(u"");
    // A sync script gives any navigation from SetURL("") time to start before the count is
    // compared.
    browser->ExecuteJavaScriptSync(u"1");
    EXPECT_EQ(before, starting.size());

    // A cancelled navigation never reaches the server.
    browser->SetURL(Utf8ToString(Url("/blocked")));
    browser->Navigate(Utf8ToString(Url("/page")));
    ASSERT_TRUE(WaitFor([&] { return Completed(Url("/page")); }));
    const auto paths = server.RequestedPaths();
    EXPECT_EQ(paths.end(), std::find(paths.begin(), paths.end(), "/blocked"));
    EXPECT_NE(starting.end(), std::find(starting.begin(), starting.end(), Url("/blocked")));
}

TEST_F(WebBrowserE2E, PageMessagesReachTheBuiltInBridgeAndBridgedObjects)
{
    browser.reset(Make(form.get()));
    ASSERT_EQ(1, initialized);
    // The bridge script's message arrives as a navigation start whose URL is the message text, and
    // GetURL then reports it.
    browser->ExecuteJavaScriptSync(browser->GetBridgeCommunicationLayer(u"bridge") + u"; sendbridgeObjectMessage('hello page'); 0");
    ASSERT_TRUE(WaitFor([&] { return !starting.empty() && starting.back() == "hello page"; }));
    EXPECT_EQ(u"hello page", browser->GetURL());

    bool firstFreed = false;
    auto* target = new TPageTarget(&firstFreed);
    browser->AddBridge(u"custom", target);
    // Setting the property through the sync host object writes ObjectMessage on the TPageTarget.
    browser->ExecuteJavaScriptSync(u"chrome.webview.hostObjects.sync.custom.ObjectMessage = 'to custom'; 0");
    ASSERT_TRUE(WaitFor([&] { return target->GetObjectMessage() == u"to custom"; }));
    // Re-adding the name frees the object bridged under it before.
    bool secondFreed = false;
    browser->AddBridge(u"custom", new TPageTarget(&secondFreed));
    EXPECT_TRUE(firstFreed);
    EXPECT_FALSE(secondFreed);
    browser.reset();
    EXPECT_TRUE(secondFreed);
}

TEST_F(WebBrowserE2E, ReparentingKeepsThePageAndRecreatingTheWindowRestartsIt)
{
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 620, 440);
    panel->SetParent(form.get());
    browser.reset(Make(panel));
    ASSERT_EQ(1, initialized);
    browser->ExecuteJavaScriptSync(u"window.marker = 'kept'; 0");
    // The native controller pointer lets the reparent check that the same browser is kept.
    void* controller = browser->NativeBrowser();

    browser->SetParent(form.get());
    EXPECT_EQ(1, initialized);
    EXPECT_EQ(controller, browser->NativeBrowser());
    EXPECT_EQ(u"\"kept\"", browser->ExecuteJavaScriptSync(u"window.marker"));
    auto instance = browser->GetWebBrowserInstance();
    ASSERT_TRUE(instance);
    // The browser's window is the control's own handle, a child of it.
    EXPECT_EQ(browser->GetHandle(), instance->GetParentWindow());
    EXPECT_TRUE(IsChild(browser->GetHandle(), instance->GetWindow()));
    instance.reset();

    // A re-created window starts a new browser; queued scripts do not stall.
    browser->RecreateWnd();
    EXPECT_EQ(2, initialized);
    EXPECT_EQ(u"null", browser->ExecuteJavaScriptSync(u"window.marker"));
    String queued;
    browser->ExecuteJavaScript(u"'after'", [&](const String& v) { queued = v; });
    ASSERT_TRUE(WaitFor([&] { return !queued.empty(); }));
    EXPECT_EQ(u"\"after\"", queued);
}

TEST_F(WebBrowserE2E, AcceleratorKeysGoToTheControlOrAreAllSwallowed)
{
    auto* keys = Make<TKeyBrowser>(form.get());
    browser.reset(keys);
    ASSERT_EQ(1, initialized);
    browser->LoadHTML(u"<html><body style='margin:0;height:100%'><input id=i style='width:300px'>"
                      u"<script>window.keys=[];addEventListener('keydown',e=>keys.push(e.keyCode))</script></body></html>");
    // Polls until the page script has defined keys.
    ASSERT_TRUE(WaitFor([&] { return browser->ExecuteJavaScriptSync(u"typeof keys") == u"\"object\""; }));
    const TPoint inside = browser->ClientToScreen(TPoint(20, 10));
    // The click focuses the input so keys reach the page.
    Headless::Click(inside);
    ASSERT_TRUE(WaitFor([&] { return browser->ExecuteJavaScriptSync(u"document.activeElement.id") == u"\"i\""; }));

    struct Case {
        bool enabled;
        std::vector<WORD> pressed;   // seen by the control's hook
        const char16_t* pageKeys;    // reached the page
    } const cases[] = {
        { true, { VK_F1 + 4, VK_F1 + 6 }, u"[118,88]" },
        { false, {}, u"[88]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        browser->SetEnableAcceleratorKeys(c.enabled);
        keys->Pressed.clear();
        browser->ExecuteJavaScriptSync(u"keys.length = 0");
        Headless::Key(VK_F1 + 4);
        Headless::Key(VK_F1 + 6);
        Headless::Key('X');
        // X is pressed last, so its arrival means the earlier keys have been handled.
        EXPECT_TRUE(WaitFor([&] { return browser->ExecuteJavaScriptSync(u"keys.length > 0 && keys[keys.length-1] == 88") == u"true"; }));
        EXPECT_EQ(String(c.pageKeys), browser->ExecuteJavaScriptSync(u"keys"));
        std::vector<WORD> downs;
        // Even indices are the key-down entries.
        for (std::size_t i = 0; i < keys->Pressed.size(); i += 2)
            downs.push_back(keys->Pressed[i]); // each key comes down, then up
        EXPECT_EQ(c.pressed, downs);
    }
}

TEST_F(WebBrowserE2E, UserDataFolderGoesAtShutdownButNotWhileAnotherHostUsesIt)
{
    browser.reset(Make(form.get()));
    // Both browsers share cacheRoot, so they share one user data folder and browser process.
    std::unique_ptr<TLumWebBrowser> second(Make(form.get()));
    ASSERT_EQ(2, initialized);
    auto* host = dynamic_cast<TLumWinWebBrowser*>(browser->GetWebBrowser());
    ASSERT_NE(nullptr, host);
    const fs::path folder = StringToUtf8(host->GetUserDataFolder());
    ASSERT_TRUE(fs::exists(folder));
    const pid_t pid = static_cast<webview::CoreWebView2Environment*>(browser->NativeEnvironment())->GetBrowserProcessId();
    ASSERT_GT(pid, 0);

    browser.reset();
    // The folder stays while the second host still uses it.
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(u"3", second->ExecuteJavaScriptSync(u"1+2")); // the shared browser still runs

    second.reset();
    // The last host's shutdown removes the folder and the cache root.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(cacheRoot));
    // The browser had exited before its files went.
    EXPECT_NE(0, ::kill(pid, 0));
}

TEST_F(WebBrowserE2E, DeveloperToolsOpenForTheShownPageInAWindowOfTheirOwn)
{
    // The developer tools open a real window, so they need a display.
    testsupport::TPrivateDisplay display(1024, 768); // for the tools' window
    const std::string page = Url("/page");
    browser.reset(Make(form.get(), Utf8ToString(page)));
    ASSERT_TRUE(WaitFor([&] { return Completed(page); }));
    auto* host = dynamic_cast<TLumWinWebBrowser*>(browser->GetWebBrowser());
    ASSERT_NE(nullptr, host);
    const auto view = host->GetWebView();
    const pid_t pageBrowser = view->GetBrowserProcessId();
    ASSERT_GT(pageBrowser, 0);
    // Nothing listens but the test's own site: not the page's browser, which
    // is driven through its pipe only, and not us.
    const std::set<int> site { server.Port() };
    // Adds the test process and the page's browser to whatever processes are passed.
    auto listening = [&](std::vector<pid_t> pids) {
        pids.push_back(::getpid());
        pids.push_back(pageBrowser);
        return ListeningPorts(pids);
    };
    EXPECT_EQ(site, listening({}));
    // The page's browser starts without a remote debugging port.
    EXPECT_EQ("", Switch(CommandLine(pageBrowser), "--remote-debugging-port"));

    // Switched off: nothing opens.
    browser->SetEnableShowDebugConsole(false);
    EXPECT_FALSE(browser->GetEnableShowDebugConsole());
    browser->ShowDebugConsole();
    // With the switch off, no tools process or relay port exists.
    EXPECT_EQ(0, view->GetDevToolsProcessId());
    EXPECT_EQ(0, view->GetDevToolsRelayPort());

    // On: a windowed browser on a profile of its own shows the tools; its
    // command line says nothing of where they connect.
    browser->SetEnableShowDebugConsole(true);
    browser->ShowDebugConsole();
    const pid_t tools = view->GetDevToolsProcessId();
    ASSERT_GT(tools, 0);
    const int relay = view->GetDevToolsRelayPort();
    ASSERT_GT(relay, 0);
    // Another program that finds the port, without the secret, is refused.
    const std::string refusal = UpgradeAnswer(relay, "/");
    EXPECT_FALSE(refusal.starts_with("HTTP/1.1 101")) << refusal;
    const auto arguments = CommandLine(tools);
    EXPECT_EQ("about:blank", Switch(arguments, "--app"));
    EXPECT_EQ("", Switch(arguments, "--headless"));
    EXPECT_EQ("", Switch(arguments, "--remote-debugging-port"));
    // No argument carries a "ws=" address, so the command line does not reveal where the tools
    // connect.
    for (const auto& argument : arguments)
        EXPECT_EQ(std::string::npos, argument.find("ws=")) << argument;
    const fs::path profile = Switch(arguments, "--user-data-dir");
    ASSERT_TRUE(fs::is_directory(profile));
    // The tools run on a profile of their own, not the page's user data folder.
    EXPECT_NE(fs::path(StringToUtf8(host->GetUserDataFolder())), profile);

    // The front end connects to the relay and shows the page: its window
    // is named after the page's address (and then the browser's name).
    EXPECT_TRUE(WaitFor([&] { return ClientsOf(relay) > 0; })) << "the tools never connected";
    // The title is "DevTools - " followed by the page URL after "://".
    const std::string shown = "DevTools - " + page.substr(page.find("://") + 3);
    EXPECT_TRUE(WaitFor([&] {
        const auto titles = browsertest::TopLevelWindowTitles();
        return std::any_of(titles.begin(), titles.end(), [&](const std::string& t) {
            return t == shown || t.starts_with(shown + " - ");
        });
    })) << "no window titled " << shown;
    // With its one client in, the relay listens no more.
    EXPECT_EQ(site, listening({ tools }));
    EXPECT_EQ("", UpgradeAnswer(relay, "/"));
    // A second call reuses the open tools process.
    browser->ShowDebugConsole(); // an open window is only brought to the front
    EXPECT_EQ(tools, view->GetDevToolsProcessId());
    EXPECT_EQ(u"3", browser->ExecuteJavaScriptSync(u"1+2"));

    // The user closes the tools: their browser ends and is reaped, the relay
    // is gone; the page goes on answering.
    ::kill(tools, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ProcessGone(tools); }));
    EXPECT_EQ(0, view->GetDevToolsProcessId());
    EXPECT_EQ(0, view->GetDevToolsRelayPort());
    EXPECT_FALSE(fs::exists(profile));
    EXPECT_TRUE(WaitFor([&] { return ClientsOf(relay) == 0; }));
    EXPECT_EQ(site, listening({}));
    EXPECT_EQ(u"3", browser->ExecuteJavaScriptSync(u"1+2"));

    // Opened again, they end with the control's browser.
    browser->ShowDebugConsole();
    const pid_t again = view->GetDevToolsProcessId();
    ASSERT_GT(again, 0);
    const int secondRelay = view->GetDevToolsRelayPort();
    ASSERT_GT(secondRelay, 0);
    const fs::path secondProfile = Switch(CommandLine(again), "--user-data-dir");
    // DeInitialize ends the tools before returning, so ProcessGone is checked at once without
    // waiting.
    browser->DeInitialize();
    EXPECT_TRUE(ProcessGone(again));
    EXPECT_FALSE(secondProfile.empty() || fs::exists(secondProfile));
    EXPECT_EQ("", UpgradeAnswer(secondRelay, "/"));
    // Only the site port is left listening in the test process.
    EXPECT_EQ(site, ListeningPorts({ ::getpid() }));
}

} // namespace
