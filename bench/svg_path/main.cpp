// Path data speed: a large "d" attribute (about 1 MB of mixed absolute and
// relative lines, curves, arcs and closes, as an icon set or a traced map
// would hold) tokenised alone and built into paths, and the built paths
// flattened to one polygon. Transform lists: a "transform" attribute of
// 200,000 functions read into one matrix, against a plain scan that reads
// every number of the same text. Doubling: whole documents (many groups,
// many paths, gradients naming each other, classes with their style rules)
// on a used heap, path data and transform lists, each loaded at n and 2n.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <tuple>

#include "bench/CpuTime.h"
#include "bench/Doubling.h"

#include "graphics/LumSVGParser.h"
#include "graphics/LumSVGPathData.h"
#include "platform/rtl/String.h"

namespace {

String LargePathData()
{
    std::string d;
    for (int i = 0; d.size() < 1024 * 1024; ++i) {
        const int x = i % 500, y = (i * 7) % 500;
        d += "M" + std::to_string(x) + "," + std::to_string(y);
        d += " l10.5-3.25 h4 v-2.5e1 c1.5,2.5 3.75-1 5,0 s2.5,1 4,0 q3-4 6,0 t6,0";
        d += " a12.5 8 30 0 1 -20.25,14 L" + std::to_string(x + 3) + " " + std::to_string(y + 9) + "z ";
    }
    return Utf8ToString(d);
}

const String& Data()
{
    static const String data = LargePathData();
    return data;
}

void BM_SplitPathData(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitPathData(Data()));
    state.SetBytesProcessed(state.iterations() * Int64(Data().size()));
}
BENCHMARK(BM_SplitPathData)->Unit(benchmark::kMillisecond);

void BM_BuildPathData(benchmark::State& state)
{
    for (auto _ : state) {
        TLumGraphicsSVGElementPathList paths;
        BuildPathData(Data(), paths);
        benchmark::DoNotOptimize(paths.GetCount());
    }
    state.SetBytesProcessed(state.iterations() * Int64(Data().size()));
}
BENCHMARK(BM_BuildPathData)->Unit(benchmark::kMillisecond);

void BM_FlattenToPolygon(benchmark::State& state)
{
    TLumGraphicsSVGElementPathList paths;
    BuildPathData(Data(), paths);
    TLumGraphicsPath all;
    for (const TLumGraphicsPath* p : paths)
        all.AddPath(p);
    TLumGraphicsPathPolygon polygon;
    for (auto _ : state) {
        all.FlattenToPolygon(polygon, 0.25f);
        benchmark::DoNotOptimize(polygon.data());
    }
    state.counters["records"] = all.GetCount();
    state.counters["vertices"] = double(polygon.size());
}
BENCHMARK(BM_FlattenToPolygon)->Unit(benchmark::kMillisecond);

String LongTransformList(int Functions)
{
    const char16_t* Kinds[] = { u"translate(1.5,-2) ", u"scale(1.0001) ", u"rotate(0.5 10 20) ", u"skewX(0.25) ",
        u"matrix(1 0 0 1 0.5 0.25) " };
    String Text;
    for (int i = 0; i < Functions; ++i)
        Text += Kinds[i % 5];
    return Text;
}

// Every number of the text through strtod: what any reader of the list
// must at least do, walking it once.
double ScanNumbers(const String& Text)
{
    double Sum = 0;
    char Number[64];
    std::size_t Length = 0;
    for (std::size_t i = 0; i <= Text.size(); ++i) {
        const Char Ch = i < Text.size() ? Text[i] : u' ';
        if ((Ch >= u'0' && Ch <= u'9') || Ch == u'.' || Ch == u'-') {
            if (Length + 1 < sizeof Number)
                Number[Length++] = char(Ch);
        } else if (Length) {
            Number[Length] = 0;
            Sum += std::strtod(Number, nullptr);
            Length = 0;
        }
    }
    return Sum;
}

void BM_ParseTransformList(benchmark::State& state)
{
    const String Text = LongTransformList(int(state.range(0)));
    double Ratio = 0, Parse = 0, Scan = 0;
    for (auto _ : state) {
        std::tie(Parse, Scan) = benchcpu::BestOfEach(
            3, [&] { benchmark::DoNotOptimize(ParseTransform(Text)); },
            [&] { benchmark::DoNotOptimize(ScanNumbers(Text)); });
        Ratio = Parse / Scan;
    }
    state.counters["chars"] = double(Text.size());
    state.counters["parse_ms"] = Parse * 1e3;
    state.counters["scan_ms"] = Scan * 1e3;
    state.counters["ratio_to_scan"] = Ratio;
}
BENCHMARK(BM_ParseTransformList)->Arg(50000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- doubling ----

// Documents of tens of megabytes once parsed: both sizes lie well beyond the
// processor's caches (100,000 groups take 1.95 times the instructions of
// 50,000; at 25,000 only the smaller size stayed in the caches, and the ratio
// was 2.2 to 2.6). A program that shows pictures loads many, so documents
// are measured on a used heap: after documents of other sizes, with the
// allocator as the program has it. These run before the path data and
// transform lists, whose doubling keeps freed memory for the process.

// A document of n repeats of Body (its "%d" the repeat's number), after Head.
String Document(long N, const char* Head, const char* Body, const char* Tail = "")
{
    std::string Text = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
    Text += Head;
    char Piece[512];
    for (long i = 0; i < N; ++i) {
        std::snprintf(Piece, sizeof Piece, Body, int(i), int(i), int(i), int(i));
        Text += Piece;
    }
    Text += Tail;
    Text += "</svg>";
    return Utf8ToString(Text);
}

void LoadDocument(const String& Text)
{
    TLumGraphicsSVGImport Svg;
    Svg.LoadFromText(Text);
    benchmark::DoNotOptimize(Svg.ElementCount());
}

void DoubleDocument(benchmark::State& state, const char* Name, long N, const char* Head, const char* Body,
    const char* Tail = "")
{
    for (auto _ : state) {
        benchdoubling::Report(state, benchdoubling::MeasureOnUsedHeap(Name, N,
            [&](long n) { return Document(n, Head, Body, Tail); }, LoadDocument));
    }
}

// Empty groups side by side: the child walk alone.
void BM_DoublingGroups(benchmark::State& state) { DoubleDocument(state, "groups", 100000, "", "<g/>"); }
// Short stroked paths in one group.
void BM_DoublingPaths(benchmark::State& state)
{
    DoubleDocument(state, "paths", 40000, "<g>", "<path d='M5 0L50 7' stroke='#123456'/>", "</g>");
}
// Gradients that each name the one before, and shapes filled by them.
void BM_DoublingGradients(benchmark::State& state)
{
    DoubleDocument(state, "gradients", 10000, "",
        "<linearGradient id='g%d' href='#g%d'><stop offset='0' stop-color='red'/></linearGradient>"
        "<rect id='r%d' width='5' height='5' fill='url(#g%d)'/>");
}
// A style sheet of n class rules, some naming gradients of the defs, and n
// shapes that use them.
void BM_DoublingClasses(benchmark::State& state)
{
    for (auto _ : state) {
        benchdoubling::Report(state, benchdoubling::MeasureOnUsedHeap("classes", 10000, [](long n) {
            std::string Sheet, Defs, Shapes;
            char Piece[256];
            for (long i = 0; i < n; ++i) {
                std::snprintf(Piece, sizeof Piece, i % 2 ? " .c%ld{fill:url(#d%ld)}" : " .c%ld{fill:#102030}", i, i);
                Sheet += Piece;
                std::snprintf(Piece, sizeof Piece, "<linearGradient id='d%ld'/>", i);
                Defs += Piece;
                std::snprintf(Piece, sizeof Piece, "<rect id='s%ld' class='c%ld' width='5' height='5'/>", i, i);
                Shapes += Piece;
            }
            return Utf8ToString("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><style>" + Sheet
                + "</style><defs>" + Defs + "</defs>" + Shapes + "</svg>");
        }, LoadDocument));
    }
}

void BM_DoublingPathData(benchmark::State& state)
{
    for (auto _ : state) {
        benchdoubling::Report(state, benchdoubling::Measure("path data", 125000, [](long n) {
            const String& D = Data();
            return D.substr(0, D.find(u'M', std::size_t(n)));
        }, benchdoubling::Repeated(12, [](const String& D) {
            TLumGraphicsSVGElementPathList Paths;
            BuildPathData(D, Paths);
            benchmark::DoNotOptimize(Paths.GetCount());
        })));
    }
}

void BM_DoublingTransformList(benchmark::State& state)
{
    for (auto _ : state) {
        benchdoubling::Report(state, benchdoubling::Measure("transform list", 10000,
            [](long n) { return LongTransformList(int(n)); },
            benchdoubling::Repeated(10, [](const String& Text) { benchmark::DoNotOptimize(ParseTransform(Text)); })));
    }
}

BENCHMARK(BM_DoublingGroups)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingPaths)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingGradients)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingClasses)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingPathData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingTransformList)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
