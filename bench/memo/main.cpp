// Appends CSV-sized lines to a memo, then looks lines up with IndexOf, and
// prints lines per second for both. Then the crawl's own append path
// (TSuperBrowser::AppendResultLine: the check for a line the same but for
// letter case, then the append) of result lines (whose phone field starts
// with a no-break space), half of them new and half already there in
// another letter case, on memos of 1,000 and 100,000 lines, against a
// hash set of the same rule's keys and a vector of the lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/SuperBrowser.h"
#include "bench/CpuTime.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/CollationKey.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Memo.h"
#include "platform/win/Headless.h"

namespace {

String CsvLine(int i)
{
    const std::string s = "\"Business " + std::to_string(i) + " Pty Ltd\",\"" + std::to_string(10 + i % 90)
        + " Example Street\",\"Sydney\",\"NSW\",\"2000\",\"(02) 9" + std::to_string(1000000 + i)
        + "\",\"info" + std::to_string(i) + "@example.com.au\",\"https://www.example.com.au/" + std::to_string(i)
        + "\",\"Plumbers\",\"\",\"\",\"\",\"\",\"\",\"\"";
    return Utf8ToString(s);
}

// A captured listing line: the phone field starts with U+00A0.
String ResultLine(int i)
{
    return Utf8ToString("\"Business " + std::to_string(i) + " Pty Ltd\",\"\xC2\xA0(02) 9" + std::to_string(1000000 + i)
        + "\",\"info" + std::to_string(i) + "@example.com.au\",\"" + std::to_string(10 + i % 90)
        + " Example Street\",\"2000\",\"Sydney\",\"Sydney\",\"NSW\",\"https://www.example.com.au/" + std::to_string(i)
        + "\",\"Plumbers\",\"\",\"\",\"\",\"\",\"\"");
}

// The lines the crawl offers after `count` lines: the new ones and, in
// turn, an earlier line in upper case.
std::vector<String> Offered(int count, int lines)
{
    std::vector<String> offered;
    for (int k = 0; k < lines; ++k)
        offered.push_back(k % 2 ? StrUpper(ResultLine((k * 7919) % count)) : ResultLine(count + k));
    return offered;
}

// CPU seconds of the crawl's append path for the offered lines, on a memo
// of `count` result lines, and of the same through a hash set of the rule's
// keys (the caseless collation key and the case-folded text) with a vector
// of the lines: the best of `reps` rounds taken in turns.
std::pair<double, double> CrawlAppends(int count, int offered, int reps)
{
    const std::vector<String> lines = Offered(count, offered);
    TMemo memo;
    memo.SetWordWrap(false);
    std::unordered_set<std::string> keys;
    std::vector<String> kept;
    auto key = [](const String& line) {
        std::string k;
        AppendCollationKey(line, true, k);
        k += '\0';
        AppendStringUtf8(k, CaseFolded(line));
        return k;
    };
    return benchcpu::BestInTurns(
        reps,
        [&] {
            memo.GetLines()->Clear();
            for (int i = 0; i < count; ++i)
                memo.GetLines()->Add(ResultLine(i));
            TSuperBrowser::AppendResultLine(&memo, ResultLine(0)); // makes the index
        },
        [&] {
            for (const String& line : lines)
                TSuperBrowser::AppendResultLine(&memo, line);
            if (memo.GetLines()->GetCount() != count + offered / 2)
                std::printf("(the memo holds %d lines)\n", memo.GetLines()->GetCount());
        },
        [&] {
            keys.clear();
            kept.clear();
            for (int i = 0; i < count; ++i) {
                kept.push_back(ResultLine(i));
                keys.insert(key(kept.back()));
            }
        },
        [&] {
            for (const String& line : lines)
                if (keys.insert(key(line)).second)
                    kept.push_back(line);
        });
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main()
{
    constexpr int kLines = 100000;
    constexpr int kLookups = 1000;
    TMemo memo;
    memo.SetWordWrap(false);
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    TStrings* lines = memo.GetLines();

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i)
        lines->Add(CsvLine(i));
    const double append = Seconds(start);
    std::printf("append: %d lines in %.3f s, %.0f lines/s (%d change events)\n", kLines, append, kLines / append, changes);

    start = std::chrono::steady_clock::now();
    long found = 0;
    for (int k = 0; k < kLookups; ++k)
        found += lines->IndexOf(CsvLine((k * 7919) % kLines)) >= 0;
    const double lookup = Seconds(start);
    std::printf("IndexOf: %d lookups over %d lines in %.3f s, %.0f lookups/s (%ld found; the first builds the index)\n",
        kLookups, kLines, lookup, kLookups / lookup, found);

    // A capture checks each new line before adding it.
    constexpr int kMore = 10000;
    start = std::chrono::steady_clock::now();
    for (int i = kLines; i < kLines + kMore; ++i) {
        const String line = CsvLine(i);
        if (lines->IndexOf(line) < 0)
            lines->Add(line);
    }
    const double mixed = Seconds(start);
    std::printf("IndexOf then append: %d lines in %.3f s, %.0f lines/s\n", kMore, mixed, kMore / mixed);

    // The crawl checks each captured line against the memo before adding it.
    constexpr int kOffered = 2000;
    constexpr double kGoal = 3;
    const auto [small, smallSet] = CrawlAppends(1000, kOffered, 5);
    const auto [large, largeSet] = CrawlAppends(kLines, kOffered, 5);
    auto us = [](double seconds) { return seconds / kOffered * 1e6; };
    std::printf("the crawl's append path: %.2f us a line on 1,000 lines (a hash set %.2f us), %.2f us on %d lines "
                "(a hash set %.2f us): %.2f times the hash set%s; 100,000 against 1,000 lines %.2f\n",
        us(small), us(smallSet), us(large), kLines, us(largeSet), large / largeSet,
        benchcpu::Goal(large / largeSet, kGoal).c_str(), large / small);

    start = std::chrono::steady_clock::now();
    const std::size_t size = memo.GetText().size();
    std::printf("text: %zu characters derived in %.3f s\n", size, Seconds(start));

    // On screen: the first paint lays out the visible rows and sets the
    // scroll ranges over all lines.
    THeadlessSession session;
    InstallDeviceContextFactory();
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    auto* shown = new TMemo(&form);
    shown->SetWordWrap(false);
    shown->SetScrollBars(ssBoth);
    shown->SetAlign(alClient);
    shown->SetParent(&form);
    shown->GetLines()->Assign(lines);
    form.Show();
    start = std::chrono::steady_clock::now();
    Application->ProcessMessages();
    const double paint = Seconds(start);
    std::printf("first paint of %d lines with both scroll bars: %.3f s\n", shown->GetLines()->GetCount(), paint);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        shown->GetLines()->Add(CsvLine(i));
        if (i % 100 == 99)
            Application->ProcessMessages();
    }
    std::printf("append on screen: 1000 lines with a repaint every 100 in %.3f s\n", Seconds(start));
    return 0;
}
