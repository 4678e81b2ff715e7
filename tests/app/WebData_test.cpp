/*
 * Drives TWebData against a local HTTP server and checks what each fetch reports: per-item success
 * and data, error codes through OnCollectError, data through OnData and item indices through
 * OnProgress. A Recorder bundles a fetcher with vectors that its event handlers fill; items are
 * added to its collection before Execute runs them. The tests cover statuses, redirects, cut and
 * slow bodies, unreachable hosts, marker-based cutting of page text, image and link collection,
 * proxy credentials, the save-to-file mode, the link-joining helper and the worker-thread variant.
 */
#include "app/WebData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/rtl/MainThread.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpServer.h"

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;

namespace {

// Builds a response with the given body and status; other fields keep their defaults, so callers
// add headers, cuts or delays afterwards.
HttpResponse Page(std::string body, int status = 200)
{
    HttpResponse r;
    r.Status = status;
    r.Body = std::move(body);
    return r;
}

// A fetcher that records what its events report.
struct Recorder {
    TWebData web;
    // Each event arrives with the item's index, so the vectors record which item each report
    // belongs to.
    std::vector<std::pair<int, String>> data;
    std::vector<std::pair<int, int>> errors;
    std::vector<int> progress;
    // The handlers capture this, so they write into the Recorder object they were set up in.
    Recorder()
    {
        web.OnData = [this](TWebData*, int i, const String& d) { data.push_back({ i, d }); };
        web.OnCollectError = [this](TWebData*, int i, int code) { errors.push_back({ i, code }); };
        web.OnProgress = [this](TWebData*, int i) { progress.push_back(i); };
    }
    // Adds one item with the given address to the fetcher's collection and returns it, so a test
    // can set more on it.
    TWebDataItem* Add(const std::string& url)
    {
        TWebDataItem* item = web.GetData().Add();
        item->SetURL(S(url));
        return item;
    }
};

} // namespace

TEST(WebData, StatusesRedirectsAndBrokenBodiesDecideSuccess)
{
    HttpServer server;
    // A body of 10000 bytes checks that a long answer arrives whole.
    std::string big(10000, 'b');
    server.Route("/ok", [](const HttpRequest&) { return Page("fine"); });
    server.Route("/missing", [](const HttpRequest&) { return Page("nope", 404); });
    server.Route("/error", [](const HttpRequest&) { return Page("server trouble", 500); });
    server.Route("/moved", [](const HttpRequest&) {
        HttpResponse r = Page("", 301);
        r.Headers.push_back({ "Location", "/ok" });
        return r;
    });
    server.Route("/cut", [](const HttpRequest&) {
        HttpResponse r = Page(std::string(9000, 'c'));
        // The server stops after 5000 of the 9000 bytes; the table expects this broken body to
        // fail with code -1.
        r.CutAfterBytes = 5000;
        return r;
    });
    server.Route("/slow", [](const HttpRequest&) {
        HttpResponse r = Page("late");
        r.DelayMs = 60 * 60 * 1000; // answered only when the server stops
        return r;
    });
    server.Route("/big", [&](const HttpRequest&) { return Page(big); });
    // errcode is the HTTP status for an answered error, and -1 where no status applies: a cut body
    // or no answer in time.
    struct Case {
        const char* path;
        bool success;
        int errcode; // 0: no error reported
        std::string data;
    } const cases[] = {
        { "/ok", true, 0, "fine" },
        { "/missing", false, 404, "" },
        { "/error", false, 500, "" },
        { "/moved", true, 0, "fine" },
        { "/cut", false, -1, "" },
        { "/slow", false, -1, "" },
        { "/big", true, 0, big },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder r;
        // The short timeout keeps /slow from holding the test, since that route answers only when
        // the server stops.
        r.web.SetTimeout(1);
        r.Add(server.BaseUrl() + c.path);
        // With one item, Execute's result must match that item's own success.
        EXPECT_EQ(r.web.Execute(), c.success);
        TWebDataItem* item = r.web.GetData().GetItem(0);
        EXPECT_EQ(item->GetSuccess(), c.success);
        // A failed fetch leaves no data even when the server sent a body, as the 404 and 500 rows
        // show.
        EXPECT_EQ(StringToUtf8(item->GetData()), c.data);
        if (c.errcode != 0)
            EXPECT_EQ(r.errors, (std::vector<std::pair<int, int>> { { 0, c.errcode } }));
        else
            EXPECT_TRUE(r.errors.empty());
        // OnData fires once for a success and never for a failure.
        EXPECT_EQ(r.data.size(), c.success ? 1u : 0u);
    }
    // Neither failure here gets an HTTP status: one address is a closed port and the other uses
    // ftp, and each reports -1 under its own index.
    testsupport::ClosedPort closed;
    Recorder unreachable;
    unreachable.Add(closed.BaseUrl() + "/none");
    unreachable.Add("ftp://127.0.0.1/none");
    EXPECT_FALSE(unreachable.web.Execute());
    // Execute goes on after the first item fails, so both indices appear, in order.
    EXPECT_EQ(unreachable.errors, (std::vector<std::pair<int, int>> { { 0, -1 }, { 1, -1 } }));
}

TEST(WebData, RepeatedAddressIsFetchedOnceAndMarkersCutTheText)
{
    HttpServer server;
    // The body "xAyBzCw" gives each marker row a clear answer: with first A, from B and to C, the
    // text between B and C is "z".
    server.Route("/page", [](const HttpRequest&) { return Page("xAyBzCw"); });
    server.Route("/utf8", [](const HttpRequest&) { return Page("caf\xc3\xa9"); });
    Recorder r;
    // The rows show that any marker not found, or an empty end marker, fails the item and leaves
    // no data.
    struct Markers {
        const char *first, *from, *to;
        bool success;
        const char* data;
    } const markers[] = {
        { "A", "B", "C", true, "z" },
        { "", "B", "C", true, "xAyBzCw" }, // no first marker: the whole page
        { "Q", "B", "C", false, "" },
        { "A", "Q", "C", false, "" },
        { "A", "B", "", false, "" },
    };
    // All five items name the same address, yet the server log below shows it is requested once,
    // and every item still gets the full page code.
    for (const Markers& m : markers) {
        TWebDataItem* item = r.Add(server.BaseUrl() + "/page");
        item->SetScanFirst(S(m.first));
        item->SetScanFrom(S(m.from));
        item->SetScanTo(S(m.to));
    }
    // A disabled /utf8 item sits at index 5, before an enabled one at 6, so the address is fetched
    // once for index 6 and index 5 reports no progress.
    TWebDataItem* disabled = r.Add(server.BaseUrl() + "/utf8");
    disabled->SetEnable(false);
    r.Add(server.BaseUrl() + "/utf8");
    // Some marker rows fail, so Execute reports false for the run as a whole.
    EXPECT_FALSE(r.web.Execute());
    for (size_t i = 0; i < std::size(markers); ++i) {
        SCOPED_TRACE(i);
        TWebDataItem* item = r.web.GetData().GetItem(int(i));
        EXPECT_EQ(item->GetSuccess(), markers[i].success);
        EXPECT_EQ(StringToUtf8(item->GetData()), markers[i].data);
        // GetFullPageCode keeps the whole page whatever the markers cut, even for failed items.
        EXPECT_EQ(item->GetFullPageCode(), u"xAyBzCw");
    }
    EXPECT_FALSE(disabled->GetSuccess());
    // One character per byte, no character-set decoding.
    EXPECT_EQ(r.web.GetData().GetItem(6)->GetData(), u"caf\u00c3\u00a9");
    // Repeated addresses and the disabled item add no requests.
    EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string> { "/page", "/utf8" }));
    EXPECT_EQ(r.progress, (std::vector<int> { 0, 1, 2, 3, 4, 6 }));
}

TEST(WebData, ImagesAndLinksAreCollectedAndJoined)
{
    HttpServer server;
    server.Route("/dir/page.html", [](const HttpRequest&) {
        // Tag and attribute names vary in case; one img has no src, one anchor has no href, and
        // one link starts with "//", so it needs the page's scheme.
        return Page("<IMG src=\"a.png\"><img alt=x SRC=\"/img/b.JPG\"><img src=\"https://cdn.example/c.gif\">"
                    "<img nosrc><a href=\"next.html\">n</a><A HREF=\"http://other.example/x\">o</A>"
                    "<area href=\"/map\"><a name=top><a href=\"//cdn.example/y\">y</a>");
    });
    std::string base = server.BaseUrl();
    // Relative sources join to the page's directory or to the host root. itJPG and itGIF keep only
    // their own extension, and b.JPG shows that an upper-case extension matches.
    struct Case {
        TImageType type;
        std::vector<std::string> images;
    } const cases[] = {
        { itAll, { base + "/dir/a.png", base + "/img/b.JPG", "https://cdn.example/c.gif" } },
        { itJPG, { base + "/img/b.JPG" } },
        { itGIF, { "https://cdn.example/c.gif" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Recorder r;
        r.web.SetImageType(c.type);
        r.Add(base + "/dir/page.html");
        ASSERT_TRUE(r.web.Execute());
        std::vector<std::string> images;
        for (const String& s : r.web.GetImageRefs())
            images.push_back(StringToUtf8(s));
        EXPECT_EQ(images, c.images);
    }
    Recorder r;
    // Only the two addresses containing "example" in lower case survive this filter, so matching
    // ignores letter case; the "//" link takes the page's http scheme.
    r.web.SetHyperLinkType(u"EXAMPLE");
    r.Add(base + "/dir/page.html");
    ASSERT_TRUE(r.web.Execute());
    std::vector<std::string> links;
    for (const String& s : r.web.GetHyperlinks())
        links.push_back(StringToUtf8(s));
    EXPECT_EQ(links, (std::vector<std::string> { "http://other.example/x", "http://cdn.example/y" }));
}

namespace {

// What a page's links are when each "<A" (AREA too) is read as written: up
// to its "HREF=" and one quote after that, then the text before the nearer
// of the next quote and the next ">" (none when either is missing).
std::vector<String> LinksAsRead(const String& page, const String& url)
{
    std::vector<String> links;
    String rest = page;
    // PosIgnoringCase is 1-based, with 0 for no match, so erasing a characters removes everything
    // through the "<". The rest then starts at "A", and the next search moves past this tag.
    for (int a; (a = PosIgnoringCase(u"<A", rest)) > 0;) {
        rest.erase(0, size_t(a));
        const int href = PosIgnoringCase(u"HREF=", rest);
        // With no HREF= left anywhere, later anchors cannot give a link either, so continue just
        // runs the loop out.
        if (href == 0)
            continue;
        // HREF= starts at index href-1 and has five characters, so erasing href+4 characters drops
        // everything through its "=".
        rest.erase(0, size_t(href) + 4);
        if (!rest.empty() && rest[0] == u'"')
            rest.erase(0, 1);
        // The address ends at the nearer of the next quote or ">"; an unquoted one runs on into
        // later markup, so "<a href=x <b>" reads as "x <b".
        const size_t q = rest.find(u'"'), g = rest.find(u'>');
        if (q == String::npos || g == String::npos)
            continue;
        const String address = rest.substr(0, std::min(q, g));
        // javascript: addresses also go through JoinPageLink and come out unchanged, as the
        // expected tables show.
        links.push_back(address.find(u"://") == String::npos ? JoinPageLink(url, address) : address);
    }
    return links;
}

// Sets the text the shared route serves, fetches /d/p.html once and returns the links the fetcher
// collected; a failed fetch is recorded but the links are still returned.
std::vector<String> Collected(HttpServer& server, String& served, const std::string& page)
{
    served = S(page);
    TWebData web;
    web.GetData().Add()->SetURL(S(server.BaseUrl() + "/d/p.html"));
    EXPECT_TRUE(web.Execute());
    return web.GetHyperlinks();
}

} // namespace

// A "<" inside a link's address is no reason to leave it out; only an
// address that runs on into the next link (its tag was left open) is not
// taken, and that link is.
TEST(WebData, LinksHoldingALessThanSignAreTakenUnlessTheyRunIntoTheNextLink)
{
    HttpServer server;
    String served;
    // The handler reads served by reference, so each call to Collected changes what this route
    // returns.
    server.Route("/d/p.html", [&](const HttpRequest&) { return Page(StringToUtf8(served)); });
    const std::string base = server.BaseUrl() + "/d/";
    // The rows expect an open tag's address to be dropped when it would reach the next "<a" or
    // "<area". One that stops at a quote or ">" first is kept with any trailing blank, as "c "
    // shows.
    struct Case {
        const char* Page;
        std::vector<std::string> Links;
    } const cases[] = {
        { "<a href=\"search?q=a<b\">x</a> <a href=\"javascript:if(a<b)go()\">y</a> <a href=\"p.html\" title=\"<b>\">z</a>",
            { base + "search?q=a<b", "javascript:if(a<b)go()", base + "p.html" } },
        // A "<a" inside an address, and the first ">" ending one.
        { "<a href=\"javascript:if(b<a)go()\">y</a><area href=\"map?r=a<abc\"><A HREF=\"three<b>\">u</A>",
            { "javascript:if(b<a)go()", base + "map?r=a<abc", base + "three<b" } },
        { "<a title=\"<a b>\" href=\"t.html\">t</a><p>if a<b</p><a href=\"u.html\">u</a>",
            { base + "t.html", base + "u.html" } },
        // Tags left open.
        { "<a href=one <a href=\"two\">t</a><a href=four>v</a><a href=\"five\">w</a>",
            { base + "two", base + "four", base + "five" } },
        { "<a href=\"one<a href=\"two\">t</a>", { base + "two" } },
        { "<a href=a <a href=b <AREA href=c ><a href=\"d\">", { base + "c ", base + "d" } },
        // Running into another tag is no cost: each link still ends before the next.
        { "<a href=x <b>bold</b> <a href=\"y\">", { base + "x <b", base + "y" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        std::vector<std::string> links;
        for (const String& s : Collected(server, served, c.Page))
            links.push_back(StringToUtf8(s));
        EXPECT_EQ(links, c.Links);
    }

    // Closed tags in any number and order, with "<", ">" and "<a" in their
    // quoted values and between them, give every link as the page reads.
    std::mt19937 random(11);
    // The fixed seed makes the 150 generated pages the same on every run, so a failing page can be
    // reproduced from its trace.
    const auto pick = [&](std::initializer_list<const char*> from) { return from.begin()[random() % from.size()]; };
    // Builds an attribute value of zero to five pieces, mixing in "<", ">" and "<a", so only the
    // quotes can mark where the value ends.
    const auto value = [&] {
        std::string v;
        for (unsigned n = random() % 6; n > 0; --n)
            v += pick({ "a", "<", "b", ">", "<a", "?q=", "/", " ", "A<B" });
        return v;
    };
    // Each page has one to eight closed anchors; each always has a quoted href, sometimes a title
    // before it and a class after it, and is followed by text that may hold more tags.
    for (int round = 0; round < 150; ++round) {
        std::string page = "<p>";
        for (unsigned n = 1 + random() % 8; n > 0; --n) {
            page += pick({ "<a", "<A", "<area", "<AREA" });
            if (random() % 3 == 0)
                page += " title=\"" + value() + "\"";
            page += std::string(pick({ " href=\"", " HREF=\"" })) + value() + "\"";
            if (random() % 3 == 0)
                page += " class=\"" + value() + "\"";
            page += std::string(">") + pick({ "x", "<b>y</b>", "a<b", "" }) + "</a>" + pick({ "", " ", "<abbr>z</abbr>", "<p>1<2</p>" });
        }
        SCOPED_TRACE(page);
        // The fetcher's links must equal LinksAsRead's reading of the same page, joined to the
        // page address.
        EXPECT_EQ(Collected(server, served, page), LinksAsRead(S(page), S(base + "p.html")));
    }
}

TEST(WebData, ProxyCredentialsWithReservedCharactersReachTheServer)
{
    HttpServer server;
    std::string authorization;
    server.Route("/auth", [&](const HttpRequest& q) {
        authorization = q.Headers.count("authorization") ? q.Headers.at("authorization") : "";
        return Page("ok");
    });
    Recorder r;
    r.web.SetProxyUserID(u"me");
    // The password holds "@", ":" and "/", and the expected header shows they are sent unescaped
    // inside the Basic value.
    r.web.SetProxyPassword(u"p@ss:w/rd");
    r.Add(server.BaseUrl() + "/auth");
    EXPECT_TRUE(r.web.Execute());
    EXPECT_EQ(authorization, "Basic bWU6cEBzczp3L3Jk"); // "me:p@ss:w/rd"
}

TEST(WebData, FileVariantWritesAndRemovesItsFile)
{
    HttpServer server;
    server.Route("/p", [](const HttpRequest&) { return Page("file body"); });
    // Both settings are checked: with AutoDelete the temporary file is gone after Execute, and
    // without it the file stays and is removed here.
    for (bool autoDelete : { true, false }) {
        SCOPED_TRACE(autoDelete);
        Recorder r;
        r.web.SetSaveToFile(true);
        r.Add(server.BaseUrl() + "/p")->SetAutoDelete(autoDelete);
        ASSERT_TRUE(r.web.Execute());
        TWebDataItem* item = r.web.GetData().GetItem(0);
        EXPECT_EQ(item->GetData(), u"file body");
        std::filesystem::path file(StringToUtf8(item->GetFileName()));
        // rfind at position 0 is a prefix check: the file's name must begin with "WD".
        EXPECT_EQ(file.filename().string().rfind("WD", 0), 0u);
        EXPECT_EQ(std::filesystem::exists(file), !autoDelete);
        // remove returns false for a file that is already gone, so this line also does no harm in
        // the auto-delete case.
        std::filesystem::remove(file);
    }
}

TEST(WebData, JoinPageLink)
{
    // A relative link replaces the last path segment, a leading "/" goes to the host root and a
    // bare host gains a "/". Backslashes count as separators and "//" takes the page's scheme. A
    // colon before any "/" leaves the link alone, so "c:d/e" stays while "x/y:z" is joined.
    struct Case {
        const char *base, *link, *joined;
    } const cases[] = {
        { "http://host/a/b.html", "c.png", "http://host/a/c.png" },
        { "https://host/a/b.html", "c.png", "https://host/a/c.png" },
        { "https://host/a/b.html", "/c.png", "https://host/c.png" },
        { "https://host", "c.png", "https://host/c.png" },
        { "HTTP://Host/a\\b.html", "c.png", "HTTP://Host/a\\c.png" },
        { "https://host/a/", "https://cdn.example/x.png", "https://cdn.example/x.png" },
        { "http://host/a/", "HTTPS://cdn.example/x.png", "HTTPS://cdn.example/x.png" },
        { "https://host/a/", "//cdn.example/x.png", "https://cdn.example/x.png" },
        { "https://host/a/", "mailto:a@b.example", "mailto:a@b.example" },
        { "https://host/a/b", "c:d/e", "c:d/e" },
        { "https://host/a/b", "x/y:z", "https://host/a/x/y:z" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.link);
        EXPECT_EQ(StringToUtf8(JoinPageLink(S(c.base), S(c.link))), c.joined);
    }
    // "HREF" starts at the fourth character of "<A HREF=", so positions are 1-based; 0 means not
    // found.
    EXPECT_EQ(PosIgnoringCase(u"href", u"<A HREF="), 4);
    EXPECT_EQ(PosIgnoringCase(u"src", u"<a>"), 0);
    EXPECT_EQ(TWebData().GetVersion(), u"1.4.0.0");
}

TEST(WebData, FetchPageTextAndTheWorkerVariant)
{
    HttpServer server;
    server.Route("/t", [](const HttpRequest&) { return Page("text of the page"); });
    EXPECT_EQ(FetchPageText(S(server.BaseUrl() + "/t")), u"text of the page");
    // An address the server has no route for gives an empty string rather than an error.
    EXPECT_EQ(FetchPageText(S(server.BaseUrl() + "/none")), u"");

    Recorder r;
    r.Add(server.BaseUrl() + "/t");
    bool done = false;
    r.web.OnCollectDone = [&](TWebData*) { done = true; };
    // ThreadCollectData returns before the fetch is done. The loop runs queued main-thread work
    // and CheckSynchronize until done turns true, giving up after 500 rounds of up to 20 ms each.
    r.web.ThreadCollectData();
    for (int i = 0; i < 500 && !done; ++i)
        WaitForMainThreadWork(std::chrono::milliseconds(20)), CheckSynchronize();
    ASSERT_TRUE(done);
    EXPECT_TRUE(r.web.GetData().GetItem(0)->GetSuccess());
}
