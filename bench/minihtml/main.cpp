// Layout of a long marked-up text through DrawHTMLText: measuring only,
// measuring and painting, and the hit test the grid makes on mouse moves.
// Figures are per call and per line of the laid-out text. Doubling: both
// mini-HTML engines (this library's and the drawing object's) measuring,
// preparing, highlighting and stripping texts of n and 2n paragraphs.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench/CpuTime.h"
#include "bench/Doubling.h"

#include "graphics/LumGraphics.h"
#include "graphics/LumGraphicsHTML.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "richtext/MiniHTML.h"
#include "richtext/MiniHTMLMarkup.h"

namespace {

constexpr int kW = 600, kH = 4000;

String LongMarkup(int paragraphs)
{
    String s;
    for (int i = 0; i < paragraphs; ++i)
        s += u"<P><B>Listing</B> number <FONT COLOR=\"clRed\" SIZE=\"3\">" + IntToStr(i)
            + u"</FONT> at <I>12 Example Street</I>, caf&eacute; &amp; bar, see <A HREF=\"site" + IntToStr(i)
            + u"\">the web site</A> or call <U>02 9999 0000</U>. Opening hours vary &euro; 5 entry.</P>";
    return s;
}

struct TTarget {
    HDC DC { CreateCompatibleDC(nullptr) };
    HBITMAP Bitmap { CreateCompatibleBitmap(nullptr, kW, kH) };
    TCanvas Canvas;
    TTarget()
    {
        SelectObject(DC, Bitmap);
        Canvas.SetHandle(DC);
        Canvas.GetFont()->SetName(u"Tahoma");
        Canvas.GetFont()->SetSize(9);
    }
    ~TTarget()
    {
        Canvas.SetHandle(nullptr);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
};

void Run(benchmark::State& state, bool measureOnly, bool locateOnly)
{
    TTarget t;
    const String markup = LongMarkup(int(state.range(0)));
    String hit, stripped, focus, title, id, value, type;
    int xs = 0, ys = 0, anchors = 0, index = 0;
    TRect hitRect {}, controlRect {};
    for (auto _ : state) {
        const bool r = VovHTMLE::DrawHTMLText(&t.Canvas, markup, TRect { 0, 0, kW, kH }, nullptr, 200, 40, -1, 0, 1,
            locateOnly, measureOnly, false, false, true, false, true, false, u"", 1.0, TColor(0xFF0000), clNone,
            clNone, TColor(0x808080), hit, stripped, focus, title, xs, ys, anchors, index, hitRect, controlRect, id,
            value, type, nullptr, nullptr, nullptr, 1.0f, 0);
        benchmark::DoNotOptimize(r);
    }
    state.counters["height_px"] = ys;
    state.counters["anchors"] = anchors;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MeasureOnly(benchmark::State& s) { Run(s, true, false); }
void BM_MeasureAndPaint(benchmark::State& s) { Run(s, false, false); }
void BM_LocateOnly(benchmark::State& s) { Run(s, false, true); }

// The text preparation of one cell that is nearly all entities (10,000 of
// them make about 60,000 characters), against a plain loop copying the same text character
// by character: a pass that rescanned the text for each entity would grow
// with the square of the length.
void BM_PrepareEntities(benchmark::State& state)
{
    String text;
    const char16_t* names[] = { u"&eacute;", u"&nbsp;", u"&amp;", u"&Uuml;", u"&quot;", u"&#233;" };
    for (int i = 0; i < state.range(0); ++i)
        text += names[i % 6];
    // The allocator would otherwise hand the pages of texts just below its
    // mapping threshold back after each call and fault them in again on the
    // next, which weighs on some sizes and not others and says nothing about
    // the pass itself.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    double ratio = 0;
    for (auto _ : state) {
        const auto [prepare, copy] = benchcpu::BestOfEach(
            5, [&] { benchmark::DoNotOptimize(VovHTMLE::PrepareHTMLText(text)); },
            [&] {
                String out;
                out.reserve(text.size());
                for (Char c : text)
                    out += c;
                benchmark::DoNotOptimize(out);
            });
        ratio = prepare / copy;
    }
    state.counters["chars"] = double(text.size());
    state.counters["ratio_to_copy"] = ratio;
}

// ---- doubling ----

// Measures the whole text, as wrapped in a column of the grid.
void MeasureAll(const String& markup)
{
    TTarget t;
    String hit, stripped, focus, title, id, value, type;
    int xs = 0, ys = 0, anchors = 0, index = 0;
    TRect hitRect {}, controlRect {};
    VovHTMLE::DrawHTMLText(&t.Canvas, markup, TRect { 0, 0, kW, 1 << 30 }, nullptr, -1, -1, -1, -1, 1, false, true,
        false, false, true, false, true, false, u"", 1.0, TColor(0xFF0000), clNone, clNone, TColor(0x808080), hit,
        stripped, focus, title, xs, ys, anchors, index, hitRect, controlRect, id, value, type, nullptr, nullptr,
        nullptr, 1.0f, 0);
    benchmark::DoNotOptimize(ys);
}

// The drawing object's engine, measuring the whole text.
void LayoutGraphics(const String& markup)
{
    TTarget t;
    TLumGraphics g(&t.Canvas, false);
    g.GetFont()->SetName(u"Arial");
    g.GetFont()->SetHeight(-12);
    g.BeginScene();
    TLumGraphicsHTMLOptions o;
    o.Paint = false;
    o.FullHeight = true;
    o.WordWrapping = true;
    benchmark::DoNotOptimize(LayoutGraphicsHTML(g, markup, TRectF { 0, 0, float(kW), 1e9f }, o).Height);
    g.EndScene();
}

// Texts of n paragraphs, each read `times` times a run.
void Double(benchmark::State& state, const char* name, long n, int times, void (*run)(const String&))
{
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(name, n,
            [](long paragraphs) { return LongMarkup(int(paragraphs)); }, benchdoubling::Repeated(times, run)));
}

// One paragraph of n words and no tags.
void DoubleWords(benchmark::State& state, const char* name, long n, void (*run)(const String&))
{
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(name, n, [](long words) {
            String text;
            for (long i = 0; i < words; ++i)
                text += i % 9 ? u"word " : u"caf&eacute; ";
            return text;
        }, benchdoubling::Repeated(3, run)));
}

void BM_DoublingLayout(benchmark::State& s) { Double(s, "mini-HTML layout", 1000, 1, MeasureAll); }
void BM_DoublingLayoutWords(benchmark::State& s) { DoubleWords(s, "mini-HTML layout, words", 20000, MeasureAll); }
void BM_DoublingGraphicsLayout(benchmark::State& s) { Double(s, "graphics mini-HTML layout", 1000, 1, LayoutGraphics); }
void BM_DoublingGraphicsLayoutWords(benchmark::State& s)
{
    DoubleWords(s, "graphics mini-HTML layout, words", 20000, LayoutGraphics);
}
void BM_DoublingPlainText(benchmark::State& s)
{
    Double(s, "mini-HTML to plain text", 500, 40, [](const String& m) { benchmark::DoNotOptimize(VovHTMLE::HTMLToPlainText(m)); });
}
void BM_DoublingHighlight(benchmark::State& s)
{
    Double(s, "mini-HTML highlight", 500, 40, [](const String& m) {
        String out;
        VovHTMLE::HighlightHTMLText(m, u"street", u"hi", out, false, false);
        benchmark::DoNotOptimize(out);
    });
}
void BM_DoublingGraphicsPrepare(benchmark::State& s)
{
    Double(s, "graphics mini-HTML preparation", 500, 40, [](const String& m) { benchmark::DoNotOptimize(PrepareGraphicsMarkup(m)); });
}
void BM_DoublingGraphicsHilight(benchmark::State& s)
{
    Double(s, "graphics mini-HTML highlight", 500, 40,
        [](const String& m) { benchmark::DoNotOptimize(GraphicsHTMLHilight(m, u"street", u"hi", false)); });
}

BENCHMARK(BM_PrepareEntities)->Arg(1000)->Arg(10000)->Arg(40000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureOnly)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureAndPaint)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateOnly)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingLayoutWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingGraphicsLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingGraphicsLayoutWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingPlainText)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingHighlight)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingGraphicsPrepare)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingGraphicsHilight)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
