/*
 * Serves the crawl fixture site from one HTTP server started on first use, and gives crawl tests
 * their window and waiting helpers. DirectorySite routes every result page folder to ResultPage,
 * which reads the page and puts in the server address, and publishes the address through
 * QUARRYTIDE_SITE_ROOTS. PumpUntil drives the message loop, and OpenAndWait uses it to wait for
 * one navigation.
 */
#include "tests/app/CrawlSite.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/EmailHarvest.h"
#include "app/SiteAddresses.h"
#include "app/SplashScreen.h"
#include "app/browser/LumWinWebBrowser.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Memo.h"
#include "richtext/LumSmoothStatusIndicator.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;

namespace crawltest {

namespace {

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // rescanned: with from "{SITE}" and to "x{SITE}", the string "{SITE}" becomes "x{SITE}" once
    // and the loop ends.
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

HttpResponse ResultPage(const fs::path& folder, const HttpRequest& request, const std::string& base)
{
    fs::path file = folder / "index.html";
    const std::string key = "pageNumber=";
    if (auto at = request.Query.find(key); at != std::string::npos) {
        std::string number;
        // Only the digits right after the key count: "pageNumber=3&sort=a" picks
        // page-3/index.html, and with no digits the path becomes page-/index.html.
        for (auto i = at + key.size(); i < request.Query.size() && std::isdigit((unsigned char)request.Query[i]); ++i)
            number += request.Query[i];
        file = folder / ("page-" + number) / "index.html";
    }
    HttpResponse response;
    if (!fs::exists(file)) {
        response.Status = 404;
        response.Body = "no such page";
        return response;
    }
    response.Body = ReadFile(file);
    ReplaceAll(response.Body, "{SITE}", base);
    return response;
}

// Every result page folder below search/ answers under its path with one or
// two leading slashes, with or without a trailing slash.
void RouteResultPages(HttpServer& server, const fs::path& root)
{
    const std::string base = server.BaseUrl();
    for (const auto& entry : fs::recursive_directory_iterator(root / "search")) {
        if (!entry.is_directory() || !fs::exists(entry.path() / "index.html"))
            continue;
        // generic_string gives forward slashes, so root/search/a becomes "/search/a", also routed
        // as "/search/a/", "//search/a" and "//search/a/". Page-N folders that hold an index.html
        // are reached by the recursive walk and get routes of their own.
        const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
        auto handler = [folder = entry.path(), base](const HttpRequest& r) { return ResultPage(folder, r, base); };
        for (const std::string& p : { path, path + "/", "/" + path, "/" + path + "/" })
            server.Route(p, handler);
    }
}

} // namespace

HttpServer& DirectorySite()
{
    static std::unique_ptr<HttpServer> server;
    if (!server) {
        const fs::path root = testsupport::FixturesDir() / "directory_site";
        // After this throw the server stays null, so a later call tries again.
        if (!fs::is_directory(root))
            throw std::runtime_error("the test site is missing: no folder " + root.string()
                + " (QT_TEST_FIXTURES names the fixtures folder)");
        server = std::make_unique<HttpServer>(root);
        RouteResultPages(*server, root);
        // Read once, at the first use of the addresses: set it before.
        const std::string roots = "directory=" + server->BaseUrl() + ";welcome=" + server->BaseUrl() + "/";
        setenv("QUARRYTIDE_SITE_ROOTS", roots.c_str(), 1);
        // ADD_FAILURE records the mismatch without stopping the running test.
        if (DirectorySiteRoot() != Utf8ToString(server->BaseUrl()))
            ADD_FAILURE() << "the directory's address was read before the test site started";
    }
    return *server;
}

int RequestCount(const std::string& pathAndQuery)
{
    int n = 0;
    // Calling DirectorySite starts the site if needed. Matching is exact, so "/a" and "/a?x=1" are
    // counted apart.
    for (const std::string& p : DirectorySite().RequestedPaths())
        n += p == pathAndQuery;
    return n;
}

TCrawlTestForm::TCrawlTestForm(TComponent* AOwner, const fs::path& cacheFolder) : TForm(AOwner)
{
    SetCaption(u"crawl test");
    // The controls are stacked in the 900 by 700 form: memo from 0 to 150, edit from 150 to 174,
    // badge from 176 to 200, and browser from 200 to 700.
    SetBounds(0, 0, 900, 700);
    Memo = new TMemo(this);
    Memo->SetParent(this);
    Memo->SetBounds(0, 0, 900, 150);
    // As the main window's results memo: long lines scroll sideways.
    Memo->SetWordWrap(false);
    Memo->SetScrollBars(ssBoth);
    Memo->GetLines()->Add(u"Scraping results, one page at a time...");
    Edit = new TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(0, 150, 900, 24);
    Badge = new TLumSmoothStatusIndicator(this);
    Badge->SetParent(this);
    Badge->SetBounds(0, 176, 100, 24);
    Browser = new TSuperBrowser(this);
    // The cache folder and the attached memo and edit are set before SetParent, which starts the
    // platform browser.
    Browser->SetCacheFolder(Utf8ToString(cacheFolder.string()));
    Browser->SetAttachedMemo(Memo);
    Browser->SetAttachedEdit(Edit);
    Browser->SetBounds(0, 200, 900, 500);
    Browser->SetParent(this); // starts the platform browser
}

void InstallCrawlServices()
{
    InstallDeviceContextFactory();
    // The site starts first, so its addresses are in the environment before the services installed
    // next are set up.
    DirectorySite();
    RegisterLumWinWebBrowserService();
    InstallEmailHarvest(SplashScreenFactory());
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds returns true even after
    // the limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool OpenAndWait(TSuperBrowser* browser, const String& url)
{
    // A page the window opened before (its start page) can still complete
    // after this navigation began: only this address's completion counts,
    // or the test reads a page still loading.
    bool loaded = false;
    browser->OnNavigateComplete = [&](TObject*, TLumCustomWebBrowserNavigateCompleteParams& p) {
        if (p.URL == url)
            loaded = p.Success;
    };
    browser->Navigate(url);
    const bool done = PumpUntil([&] { return loaded; });
    // The handler captures locals by reference, so it is removed before they go out of scope.
    browser->OnNavigateComplete = nullptr;
    return done;
}

std::vector<String> LinesOf(TStrings* lines)
{
    std::vector<String> out;
    for (int i = 0; i < lines->GetCount(); ++i)
        out.push_back(lines->GetStrings(i));
    return out;
}

} // namespace crawltest
