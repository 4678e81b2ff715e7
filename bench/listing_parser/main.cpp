// Parses the 40 cards of a result page, with PCRE2's JIT on and off.
// Doubling: one card grown to n and 2n blocks (lines of opening hours; links
// on a card without a web site), the e-mail harvest's extraction and
// de-duplication of a page of n and 2n addresses, and the page fetcher's
// scans of a page of n and 2n pictures and links, and of one of n and 2n
// links whose addresses hold a "<" followed by n and 2n tags left open,
// served on this machine.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/EmailHarvest.h"
#include "app/Pcre.h"
#include "app/WebData.h"
#include "app/YellowPagesAUentry.h"
#include "bench/Doubling.h"
#include "tests/support/HttpServer.h"

namespace {

// The cards of the fixture page; none when it cannot be read.
std::vector<String> LoadCards()
{
    std::ifstream in(QT_RESULT_PAGE, std::ios::binary);
    if (!in)
        return {};
    String page = Utf8ToString(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::vector<String> cards;
    const String separator = u"\n\f\n";
    size_t start = 0;
    for (size_t p; (p = page.find(separator, start)) != String::npos; start = p + separator.size())
        cards.push_back(page.substr(start, p - start));
    if (start < page.size())
        cards.push_back(page.substr(start));
    return cards;
}

void BM_ParseResultPage(benchmark::State& state)
{
    static const std::vector<String> cards = LoadCards();
    if (cards.empty()) {
        state.SkipWithError("the result page " QT_RESULT_PAGE " cannot be read");
        return;
    }
    TPcreRegex::SetJitEnabled(state.range(0) != 0);
    size_t lines = 0;
    for (auto _ : state) {
        for (const String& card : cards) {
            TYellowPagesAUentry entry(card);
            entry.Execute();
            lines += entry.GetResultLine().empty() ? 0 : 1;
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetLabel(state.range(0) ? "JIT on" : "JIT off");
    state.counters["cards/s"] = benchmark::Counter(double(cards.size()) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["lines/page"] = double(lines) / double(state.iterations());
    TPcreRegex::SetJitEnabled(true);
}

// The first card of the page with n more blocks: a line of its text and a
// block of its markup each, placed before the markup's last block.
String GrownCard(long n, const String& textLine, const String& markupBlock, bool withWebSite)
{
    static const std::vector<String> cards = LoadCards();
    if (cards.empty())
        return {};
    String card = cards.front();
    if (!withWebSite) {
        const auto site = card.rfind(u"<a ");
        card.erase(site, card.find(u"</a>", site) + 4 - site);
    }
    String lines, blocks;
    for (long i = 0; i < n; ++i) {
        lines += textLine;
        blocks += markupBlock;
    }
    card.insert(card.rfind(u"<div class=\"MuiBox-root"), blocks);
    card.insert(card.find(u'\n') + 1, lines);
    return card;
}

void ParseCard(const String& card)
{
    TYellowPagesAUentry entry(card);
    entry.Execute();
    benchmark::DoNotOptimize(entry.GetResultLine());
}

void DoubleCard(benchmark::State& state, const char* name, const String& textLine, const String& markupBlock,
    bool withWebSite)
{
    if (LoadCards().empty()) {
        state.SkipWithError("the result page " QT_RESULT_PAGE " cannot be read");
        return;
    }
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(name, 500, [&](long n) {
            return GrownCard(n, textLine, markupBlock, withWebSite);
        }, benchdoubling::Repeated(60, ParseCard)));
}

void BM_DoublingCardHours(benchmark::State& state)
{
    DoubleCard(state, "card with hours", u"Open until 5:00pm, Monday to Friday\n",
        u"<div class=\"MuiBox-root css-4517\"><svg class=\"MuiSvgIcon-root\" viewBox=\"0 0 24 24\"><path "
        u"d=\"M12 2C8.13 2 5 5.13 5 9z\"></path></svg><span class=\"MuiTypography-root "
        u"MuiTypography-body2 css-1614\">Open until 5:00pm, Monday to Friday</span></div>",
        true);
}

void BM_DoublingCardLinks(benchmark::State& state)
{
    DoubleCard(state, "card with links, no web site", u"Photos\n",
        u"<div class=\"MuiBox-root css-77\"><a class=\"MuiTypography-root MuiLink-root css-9\" "
        u"href=\"\\u002Fphotos\\u002F1.html\">Photos</a></div>",
        false);
}

// A page of n distinct addresses in no order, every tenth one again in
// another letter case, among words and markup.
String AddressPage(long n)
{
    std::string page;
    for (long i = 0; i < n; ++i) {
        const long k = (i * 7919) % n;
        page += "<p>Contact <a href=\"mailto:sales" + std::to_string(k) + "@shop" + std::to_string(k % 97)
            + ".example.com.au\">sales" + std::to_string(k) + "@shop" + std::to_string(k % 97)
            + ".example.com.au</a> today</p>\n";
        if (i % 10 == 0)
            page += "<p>SALES" + std::to_string(k) + "@SHOP" + std::to_string(k % 97) + ".EXAMPLE.COM.AU</p>\n";
    }
    return Utf8ToString(page);
}

void BM_DoublingEmailHarvest(benchmark::State& state)
{
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure("e-mail extraction and de-duplication", 1500,
            AddressPage, benchdoubling::Repeated(12, [](const String& page) {
                TYellowPagesAUentry entry(u"");
                benchmark::DoNotOptimize(entry.DedupesOut(ExtractAllEmails(page)));
            })));
}

// A page of n (pictures and) links, fetched and scanned.
void DoubleFetcherScans(benchmark::State& state, const char* name, std::string (*page)(long))
{
    testsupport::HttpServer server;
    constexpr long n = 1500;
    server.Route("/n", [&](const testsupport::HttpRequest&) { return testsupport::HttpResponse { 200, "text/html", {}, page(n) }; });
    server.Route("/2n", [&](const testsupport::HttpRequest&) { return testsupport::HttpResponse { 200, "text/html", {}, page(2 * n) }; });
    const String base = Utf8ToString(server.BaseUrl());
    TWebData taken;
    taken.GetData().Add()->SetURL(base + u"/n");
    taken.Execute();
    std::printf("%s: %zu links and %zu pictures taken at n\n", name, taken.GetHyperlinks().size(), taken.GetImageRefs().size());
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(name, n,
            [&](long size) { return base + (size == n ? u"/n" : u"/2n"); },
            benchdoubling::Repeated(40, [](const String& url) {
                TWebData data;
                data.GetData().Add()->SetURL(url);
                data.Execute();
                benchmark::DoNotOptimize(data.GetHyperlinks().size() + data.GetImageRefs().size());
            })));
}

void BM_DoublingFetcherScans(benchmark::State& state)
{
    DoubleFetcherScans(state, "fetcher scans", [](long n) {
        std::string text;
        for (long i = 0; i < n; ++i)
            text += "<p><IMG alt=\"\" src=\"/img/" + std::to_string(i) + ".png\"> text <a class=\"x\" href=\"/page/"
                + std::to_string(i) + ".html\">link</a></p>\n";
        return text;
    });
}

// n links whose addresses hold a "<", then n tags left open, each of which
// would run on to the page's end.
void BM_DoublingFetcherOpenTags(benchmark::State& state)
{
    DoubleFetcherScans(state, "fetcher scans, tags left open", [](long n) {
        std::string text;
        for (long i = 0; i < n; ++i)
            text += "<p><a href=\"/s?q=a<b&i=" + std::to_string(i) + "\">a<b</a></p>\n";
        for (long i = 0; i < n; ++i)
            text += "<a href=/open/" + std::to_string(i) + "?a<b \n";
        return text + "\">end</a>";
    });
}

} // namespace

BENCHMARK(BM_ParseResultPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingCardHours)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingCardLinks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingEmailHarvest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingFetcherScans)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingFetcherOpenTags)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
