// Script round trips on a result page of the local directory site: the
// blocking script call of the browser control (TLumWebBrowser's, which the
// control's users wait on, and the crawl's own), against the same evaluate
// over raw protocol messages on a browser pipe of our own. The layer's cost
// (reader thread, GUI queue, JSON handling, completions, the waiting loop)
// shows as the ratio. Blocks of calls of the three kinds alternate; the
// medians of all calls are compared.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CaptureGlobals.h"
#include "app/SiteAddresses.h"
#include "app/browser/LumWinWebBrowser.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Forms.h"
#include "platform/web/ChromiumProcess.h"
#include "platform/win/Headless.h"
#include "tests/app/CrawlSite.h"
#include "tests/support/Fixtures.h"

using namespace webview;
using Clock = std::chrono::steady_clock;

namespace {

// Each round runs one block of each of the three kinds, so every vector ends with Rounds ×
// CallsPerBlock = 1,000 samples; the protocol vector gets them only when the raw browser opened.
constexpr int Rounds = 10;
constexpr int CallsPerBlock = 100;
const char16_t* const PagePath = u"/search/plumbers/sydney";
const char* const Script = "document.querySelectorAll('div[class*=\"MuiPaper-rounded\"]').length";

// The vector is taken by value, so sorting leaves the caller's copy alone. For an even count it
// takes the upper middle: 1,000 samples give index 500. An empty vector gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Blocking reads of whole messages from the browser.
struct RawPipe {
    // buffer keeps bytes read past the last whole message; nextId numbers each command; session
    // stays empty until attachToTarget answers, and from then on is added to every command.
    ChromiumProcess process;
    std::string buffer;
    long long nextId { 1 };
    std::string session;

    // Messages end in a NUL byte: the first whole one in the buffer is returned, and 64 KB chunks
    // are read until one is there. End of stream or a read error returns an empty string, leaving
    // any partial bytes in the buffer.
    std::string Read()
    {
        for (;;) {
            auto end = buffer.find('\0');
            if (end != std::string::npos) {
                std::string m = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return m;
            }
            char chunk[65536];
            ssize_t n = read(process.ReadFd(), chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer.append(chunk, std::size_t(n));
        }
    }
    // Sends a command and returns its reply, skipping events.
    std::string Call(const std::string& method, const std::string& params)
    {
        // Events carry no id and are read past. The trailing comma on the key keeps the reply to
        // id 12 from matching a wait for id 1.
        long long id = nextId++;
        std::string m = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params
            + (session.empty() ? "" : ",\"sessionId\":\"" + session + "\"") + "}";
        // A failed write, like a closed pipe, yields an empty reply, in which Field then finds
        // nothing.
        if (!process.WriteMessage(m))
            return {};
        std::string key = "\"id\":" + std::to_string(id) + ",";
        for (;;) {
            std::string reply = Read();
            if (reply.empty() || reply.find(key) != std::string::npos)
                return reply;
        }
    }
    std::string Evaluate(const std::string& expression)
    {
        // Only quotes and backslashes are escaped so the expression fits in a JSON string;
        // Script's inner quotes need this, and other characters pass unchanged.
        std::string quoted;
        for (char c : expression) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return Call("Runtime.evaluate", "{\"expression\":\"" + quoted + "\",\"returnByValue\":true}");
    }
};

// Takes the first "name":" in the text up to the next quote, with no escape handling; absent names
// give an empty string.
std::string Field(const std::string& json, const std::string& name)
{
    std::string key = "\"" + name + "\":\"";
    auto at = json.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    return json.substr(at, json.find('"', at) - at);
}

// A browser of our own on the same page; false when it would not start or load.
bool OpenRaw(RawPipe& pipe, const std::string& folder, const std::string& url)
{
    // Steps run in order: start, open a blank target, attach with a flattened session so later
    // commands carry its id, navigate, then poll readyState every 10 ms for up to 30 seconds.
    if (!pipe.process.Start(FindChromium(), ChromiumArguments(folder, geteuid() == 0)))
        return false;
    std::string target = Field(pipe.Call("Target.createTarget", "{\"url\":\"about:blank\"}"), "targetId");
    pipe.session = Field(pipe.Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}"), "sessionId");
    pipe.Call("Page.navigate", "{\"url\":\"" + url + "\"}");
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
        if (pipe.Evaluate("document.readyState").find("\"complete\"") != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}

} // namespace

int main()
{
    SetMainThread();
    THeadlessSession session;
    try {
        crawltest::InstallCrawlServices();
    } catch (const std::exception& e) {
        std::printf("web_eval: %s\n", e.what());
        // Setup failure exits with 1; a browser that will not start exits with 0 below.
        return 1;
    }
    testsupport::TempDir cache;
    auto* form = new crawltest::TCrawlTestForm(Application, cache.path());
    Application->SetMainForm(form);
    // The global is cleared again before the form is deleted, so it never points at a freed badge.
    EmailBadge = form->Badge;
    const String url = DirectorySiteRoot() + PagePath;
    if (!crawltest::PumpUntil([&] { return form->Browser->GetInitialized(); })
        || !crawltest::OpenAndWait(form->Browser, url)) {
        std::printf("web_eval: no browser could be started\n");
        return 0;
    }
    testsupport::TempDir rawFolder;
    RawPipe raw;
    const bool rawOk = OpenRaw(raw, rawFolder.path().string(), StringToUtf8(url));

    TSuperBrowser& browser = *form->Browser;
    const String script = Utf8ToString(Script);
    std::vector<double> control, crawl, protocol;
    String controlAnswer, crawlAnswer;
    std::string rawAnswer;
    // Control, crawl and raw blocks alternate within each round, spreading any drift over time
    // across all three kinds.
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < CallsPerBlock; ++i) {
            const auto t0 = Clock::now();
            // The qualified name calls the base class's version without virtual dispatch; the next
            // block calls the browser's own.
            controlAnswer = browser.TLumCustomWebBrowser::ExecuteJavaScriptSync(script);
            control.push_back(Micros(Clock::now() - t0));
        }
        for (int i = 0; i < CallsPerBlock; ++i) {
            const auto t0 = Clock::now();
            crawlAnswer = browser.ExecuteJavaScriptSync(script);
            crawl.push_back(Micros(Clock::now() - t0));
        }
        for (int i = 0; rawOk && i < CallsPerBlock; ++i) {
            const auto t0 = Clock::now();
            rawAnswer = raw.Evaluate(Script);
            protocol.push_back(Micros(Clock::now() - t0));
        }
    }
    if (rawOk) {
        // The raw browser is asked to close, then waited on for up to 3 seconds before being
        // killed.
        raw.Call("Browser.close", "{}");
        raw.process.WaitOrKill(std::chrono::seconds(3));
    }
    EmailBadge = nullptr;
    Application->SetMainForm(nullptr);
    delete form;
    UnregisterLumWinWebBrowserService();

    // c is 0 when no raw call was made; the check below returns before the ratios divide by it.
    const double a = Median(control), b = Median(crawl), c = Median(protocol);
    std::printf("web_eval: %d blocks of %d script round trips each, alternating, on a result page\n", Rounds,
        CallsPerBlock);
    std::printf("  TLumWebBrowser::ExecuteJavaScriptSync  median %8.1f us (answer %s)\n", a,
        StringToUtf8(controlAnswer).c_str());
    std::printf("  TSuperBrowser::ExecuteJavaScriptSync   median %8.1f us (answer %s)\n", b,
        StringToUtf8(crawlAnswer).c_str());
    if (!rawOk || protocol.empty()) {
        std::printf("  raw protocol                           not measured (the raw browser did not answer)\n");
        return 0;
    }
    std::printf("  raw protocol                           median %8.1f us (%s)\n", c,
        rawAnswer.find("\"value\":20") != std::string::npos ? "answer 20" : rawAnswer.c_str());
    std::printf("  ratio to raw: control %.2fx, crawl %.2fx\n", a / c, b / c);
    return 0;
}
