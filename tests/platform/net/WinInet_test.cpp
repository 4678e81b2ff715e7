#include "platform/net/WinInet.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/Fixtures.h"
#include "tests/support/HttpServer.h"

using namespace net;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;

namespace {

HttpResponse Answer(int status, std::string body, std::string contentType = "text/html; charset=utf-8")
{
    HttpResponse r;
    r.Status = status;
    r.Body = std::move(body);
    r.ContentType = std::move(contentType);
    return r;
}

// A session and one request, closed on every path.
struct Fetch {
    HINTERNET Session { nullptr };
    HINTERNET Request { nullptr };
    explicit Fetch(const std::string& url, DWORD receiveTimeoutMs = 0, DWORD flags = 0)
    {
        Session = InternetOpen(u"NetTest", INTERNET_OPEN_TYPE_PRECONFIG);
        if (receiveTimeoutMs)
            InternetSetOption(Session, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveTimeoutMs);
        Request = InternetOpenUrl(Session, S(url), {}, flags | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE);
    }
    ~Fetch()
    {
        if (Request)
            InternetCloseHandle(Request);
        InternetCloseHandle(Session);
    }
    DWORD Status() const
    {
        DWORD s = 0;
        EXPECT_TRUE(HttpQueryInfo(Request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, s));
        return s;
    }
    // Reads the body in blocks; `ok` tells whether every read succeeded.
    std::string Body(bool& ok, DWORD block = 4096)
    {
        std::string out;
        std::vector<char> buf(block);
        ok = true;
        for (;;) {
            DWORD n = 0;
            if (!InternetReadFile(Request, buf.data(), block, &n)) {
                ok = false;
                return out;
            }
            if (n == 0)
                return out;
            EXPECT_LE(n, block);
            out.append(buf.data(), n);
        }
    }
};

} // namespace

TEST(WinInet, StatusContentTypeAndBodyOfEachAnswer)
{
    HttpServer server;
    struct Case {
        const char* path;
        int status;
        const char* contentType;
        const char* body;
    } const cases[] = {
        { "/ok", 200, "text/html; charset=utf-8", "<p>fine</p>" },
        { "/missing", 404, "text/plain", "gone" },
        { "/broken", 500, "text/html", "server trouble" },
        { "//search/double", 200, "text/html", "doubled slashes kept" },
    };
    for (const Case& c : cases)
        server.Route(c.path, [c](const HttpRequest&) { return Answer(c.status, c.body, c.contentType); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Fetch f(server.BaseUrl() + c.path);
        ASSERT_NE(f.Request, nullptr) << StringToUtf8(InternetLastErrorText());
        EXPECT_EQ(f.Status(), DWORD(c.status));
        String type;
        ASSERT_TRUE(HttpQueryInfo(f.Request, HTTP_QUERY_CONTENT_TYPE, type));
        EXPECT_EQ(StringToUtf8(type), c.contentType);
        bool ok = false;
        EXPECT_EQ(f.Body(ok), c.body);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string> { "/ok", "/missing", "/broken", "//search/double" }));
}

TEST(WinInet, BodyLargerThanOneBlockArrivesWhole)
{
    HttpServer server;
    std::string big;
    for (int i = 0; i < 50000; ++i)
        big += char('a' + (i * 7919) % 26);
    server.Route("/big", [&](const HttpRequest&) { return Answer(200, big); });
    Fetch f(server.BaseUrl() + "/big");
    ASSERT_NE(f.Request, nullptr);
    bool ok = false;
    EXPECT_EQ(f.Body(ok, 4096), big);
    EXPECT_TRUE(ok);
}

TEST(WinInet, RedirectsAreFollowedUnlessAskedNotTo)
{
    HttpServer server;
    server.Route("/old", [](const HttpRequest&) {
        HttpResponse r = Answer(302, "moved");
        r.Headers.push_back({ "Location", "/new?x=1" });
        return r;
    });
    server.Route("/new", [](const HttpRequest& q) { return Answer(200, "new " + q.Query); });
    server.Route("/to-file", [](const HttpRequest&) {
        HttpResponse r = Answer(302, "");
        r.Headers.push_back({ "Location", "file:///etc/passwd" });
        return r;
    });
    {
        Fetch f(server.BaseUrl() + "/old");
        ASSERT_NE(f.Request, nullptr);
        EXPECT_EQ(f.Status(), 200u);
        bool ok = false;
        EXPECT_EQ(f.Body(ok), "new x=1");
    }
    {
        Fetch f(server.BaseUrl() + "/old", 0, INTERNET_FLAG_NO_AUTO_REDIRECT);
        ASSERT_NE(f.Request, nullptr);
        EXPECT_EQ(f.Status(), 302u);
    }
    // Only http and https are spoken, also where a redirect points.
    EXPECT_EQ(Fetch(server.BaseUrl() + "/to-file").Request, nullptr);
    EXPECT_EQ(Fetch("file:///etc/passwd").Request, nullptr);
}

TEST(WinInet, StalledServerTimesOut)
{
    HttpServer server;
    server.Route("/slow", [](const HttpRequest&) {
        HttpResponse r = Answer(200, "late");
        r.DelayMs = 60 * 60 * 1000; // answered only when the server stops
        return r;
    });
    Fetch f(server.BaseUrl() + "/slow", 300);
    EXPECT_EQ(f.Request, nullptr);
    EXPECT_FALSE(InternetLastErrorText().empty());
}

TEST(WinInet, BodyCutOffOrTooLargeFailsTheRead)
{
    HttpServer server;
    server.Route("/cut", [](const HttpRequest&) {
        HttpResponse r = Answer(200, std::string(10000, 'x'));
        r.CutAfterBytes = 6000;
        return r;
    });
    server.Route("/large", [](const HttpRequest&) { return Answer(200, std::string(20000, 'y')); });
    {
        Fetch f(server.BaseUrl() + "/cut");
        ASSERT_NE(f.Request, nullptr);
        bool ok = true;
        std::string got = f.Body(ok);
        EXPECT_FALSE(ok);
        EXPECT_LE(got.size(), 6000u);
    }
    std::uint64_t old = SetResponseSizeLimit(8192);
    {
        Fetch f(server.BaseUrl() + "/large");
        bool ok = true;
        if (f.Request)
            f.Body(ok);
        EXPECT_FALSE(f.Request && ok);
    }
    SetResponseSizeLimit(old);
}

TEST(WinInet, ProxyCredentialsSurviveReservedCharacters)
{
    struct Case {
        const char* url;
        const char* user;
        const char* password;
        const char* expected;
    } const cases[] = {
        { "http://host/p", "me", "p@ss:w/rd", "http://me:p%40ss%3Aw%2Frd@host/p" },
        { "HTTP://host/p", "a b", "", "http://a%20b:@host/p" },
        { "https://host/p", "me", "x", "https://host/p" }, // only http addresses carry them
        { "http://host/p", "", "x", "http://host/p" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(StringToUtf8(AddProxyCredentials(S(c.url), S(c.user), S(c.password))), c.expected);
    }

    HttpServer server;
    std::string authorization, host;
    server.Route("/auth", [&](const HttpRequest& q) {
        authorization = q.Headers.count("authorization") ? q.Headers.at("authorization") : "";
        host = q.Headers.count("host") ? q.Headers.at("host") : "";
        return Answer(200, "ok");
    });
    std::string base = server.BaseUrl();
    Fetch f(StringToUtf8(AddProxyCredentials(S(base + "/auth"), u"me", u"p@ss:w/rd")));
    ASSERT_NE(f.Request, nullptr);
    EXPECT_EQ(authorization, "Basic bWU6cEBzczp3L3Jk"); // base64 of "me:p@ss:w/rd"
    EXPECT_EQ(host, base.substr(7));
}

TEST(WinInet, DownloadToFileWritesOnlyWholeBodies)
{
    HttpServer server;
    server.Route("/page", [](const HttpRequest&) { return Answer(200, "<html>whole</html>"); });
    server.Route("/cut", [](const HttpRequest&) {
        HttpResponse r = Answer(200, std::string(5000, 'z'));
        r.CutAfterBytes = 100;
        return r;
    });
    testsupport::TempDir dir;
    struct Case {
        const char* path;
        bool ok;
    } const cases[] = { { "/page", true }, { "/missing", false }, { "/cut", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto file = dir / "out.htm";
        std::filesystem::remove(file);
        HRESULT hr = URLDownloadToFile(S(server.BaseUrl() + c.path), S(file.string()));
        EXPECT_EQ(hr == S_OK, c.ok);
        EXPECT_EQ(std::filesystem::exists(file), c.ok);
    }
    std::ifstream in(dir / "out.htm");
    EXPECT_FALSE(in.is_open());
    ASSERT_EQ(URLDownloadToFile(S(server.BaseUrl() + "/page"), S((dir / "p.htm").string())), S_OK);
    std::ifstream page(dir / "p.htm");
    std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<html>whole</html>");
}

TEST(WinInet, HttpGetTextDecodesTheDeclaredCharset)
{
    HttpServer server;
    struct Case {
        const char* path;
        const char* contentType;
        std::string body;
        String expected;
    } const cases[] = {
        { "/latin1", "text/plain; charset=ISO-8859-1", "caf\xe9", u"caf\u00e9" },
        { "/utf8", "text/plain; charset=\"utf-8\"", "caf\xc3\xa9", u"caf\u00e9" },
        { "/none", "text/plain", "caf\xc3\xa9", u"caf\u00e9" },
        { "/error", "text/plain; charset=utf-8", "20261210", u"20261210" }, // no status check
    };
    for (const Case& c : cases)
        server.Route(c.path, [c](const HttpRequest&) {
            return Answer(std::string(c.path) == "/error" ? 500 : 200, c.body, c.contentType);
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HTTPGetText(S(server.BaseUrl() + c.path)), c.expected);
    }
    EXPECT_THROW(HTTPGetText(u"ftp://127.0.0.1/x"), ENetError);
}
