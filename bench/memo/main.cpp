// Appends CSV-sized lines to a memo, then looks lines up with IndexOf, and
// prints lines per second for both. Then the crawl's duplicate check of a
// result line (whose phone field starts with a no-break space) on memos of
// 1,000 and 100,000 lines, against a hash-set lookup of the same lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "bench/CpuTime.h"
#include "platform/gdi/Gdi.h"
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

// CPU seconds of the checks of `lookups` lines, found or not, on a memo of
// `count` result lines (the first check also builds the memo's index).
double ResultLineChecks(int count, int lookups)
{
    TMemo memo;
    memo.SetWordWrap(false);
    TStrings* lines = memo.GetLines();
    for (int i = 0; i < count; ++i)
        lines->Add(ResultLine(i));
    lines->IndexOf(ResultLine(0));
    long found = 0;
    const double t = benchcpu::Time([&] {
        for (int k = 0; k < lookups; ++k)
            found += lines->IndexOf(ResultLine(k % 2 ? count + k : (k * 7919) % count)) >= 0;
    });
    if (found != lookups / 2)
        std::printf("(found %ld of %d)\n", found, lookups / 2);
    return t;
}

// The same checks as a case-folded hash-set lookup of the same lines.
double HashSetChecks(int count, int lookups)
{
    auto fold = [](String s) {
        for (Char& c : s)
            c = c >= u'A' && c <= u'Z' ? Char(c + 32) : c;
        return s;
    };
    std::unordered_set<String> set;
    for (int i = 0; i < count; ++i)
        set.insert(fold(ResultLine(i)));
    long found = 0;
    const double t = benchcpu::Time([&] {
        for (int k = 0; k < lookups; ++k)
            found += set.count(fold(ResultLine(k % 2 ? count + k : (k * 7919) % count)));
    });
    return found >= 0 ? t : 0;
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
    constexpr int kChecks = 2000;
    const double small = ResultLineChecks(1000, kChecks);
    const double large = ResultLineChecks(kLines, kChecks);
    const double set = HashSetChecks(kLines, kChecks);
    std::printf("result-line duplicate check: %.2f us per line on 1,000 lines, %.2f us on %d lines "
                "(ratio %.2f); a hash-set lookup %.2f us (ratio %.2f)\n",
        small / kChecks * 1e6, large / kChecks * 1e6, kLines, large / small, set / kChecks * 1e6, large / set);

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
