// XML reading speed against the size of what is read. Doubling: one element
// of n and 2n attributes read by the XML DOM and by a streaming reader,
// beside libxml2's parser building no tree (which compares every attribute
// name of a start tag with every earlier one: its own square, bounded by
// the refusal of more than 10,000 attributes) and libxml2's tree builder on
// its own (which also walks the attributes built before each one); what
// each tree builder adds to the parse alone; n and 2n elements of three
// attributes; n and 2n elements at the bound.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include "bench/CpuTime.h"
#include "bench/Doubling.h"
#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLParse.h"

namespace {

std::string Element(long Attributes)
{
    std::string Tag = "<e";
    for (long i = 0; i < Attributes; ++i)
        Tag += " a" + std::to_string(i) + "='v" + std::to_string(i) + "'";
    return Tag + "/>";
}

std::string Elements(long Count, long Attributes)
{
    std::string Text = "<r>";
    for (long i = 0; i < Count; ++i)
        Text += Element(Attributes);
    return Text + "</r>";
}

std::string ThreeEach(long N) { return Elements(N, 3); }
std::string AtTheBound(long N) { return Elements(N, MaxXMLAttributes); }

void LoadDOM(const std::string& Text)
{
    TXMLDocument Doc;
    Doc.LoadFromBytes(Text.data(), Text.size());
    benchmark::DoNotOptimize(Doc.GetDocumentElement().GetAttributeCount());
}

// libxml2 reading the document and building nothing.
void ParseAlone(const std::string& Text)
{
    xmlSAXHandler Handler;
    std::memset(&Handler, 0, sizeof Handler);
    Handler.initialized = XML_SAX2_MAGIC;
    benchmark::DoNotOptimize(xmlSAXUserParseMemory(&Handler, nullptr, Text.data(), int(Text.size())));
}

// libxml2's tree builder on its own.
void BuildAlone(const std::string& Text)
{
    xmlDocPtr Doc = xmlReadMemory(Text.data(), int(Text.size()), nullptr, nullptr, SafeXMLParseOptions());
    benchmark::DoNotOptimize(Doc);
    xmlFreeDoc(Doc);
}

// The workbook reader's way: a node at a time, every attribute read.
void Stream(const std::string& Text)
{
    xmlTextReaderPtr Reader = xmlReaderForMemory(Text.data(), int(Text.size()), nullptr, nullptr,
        SafeXMLParseOptions() | XML_PARSE_COMPACT);
    long Seen = 0;
    for (;;) {
        int Read = 0;
        {
            TXMLAttributeAppend Append;
            Read = xmlTextReaderRead(Reader);
        }
        if (Read != 1)
            break;
        while (xmlTextReaderMoveToNextAttribute(Reader) == 1)
            ++Seen;
    }
    xmlFreeTextReader(Reader);
    benchmark::DoNotOptimize(Seen);
}

// What a reader adds to a baseline at n and 2n: every round times both on
// both sizes (the order turned every round) and takes the ratio of the
// differences; the times printed are the rounds' medians.
template<class Read, class Baseline>
benchdoubling::TDoubling Beyond(const char* Name, long N, std::string (*Make)(long), Read&& ReadIt, Baseline&& Base,
    int Reps = 11)
{
    benchdoubling::KeepFreedMemory();
    const std::string Inputs[2] = { Make(N), Make(2 * N) };
    std::vector<double> AtN, At2N, Ratios;
    for (int Rep = 0; Rep < Reps; ++Rep) {
        double Times[4] {}; // reader at n, baseline at n, reader at 2n, baseline at 2n
        for (int k = 0; k < 4; ++k) {
            const int Which = Rep % 2 ? 3 - k : k;
            const std::string& Input = Inputs[Which / 2];
            Times[Which] = Which % 2 ? benchcpu::Time([&] { Base(Input); }) : benchcpu::Time([&] { ReadIt(Input); });
        }
        AtN.push_back(Times[0] - Times[1]);
        At2N.push_back(Times[2] - Times[3]);
        Ratios.push_back(AtN.back() > 0 ? At2N.back() / AtN.back() : 0);
    }
    return { Name, N, benchcpu::Median(AtN), benchcpu::Median(At2N), benchcpu::Median(Ratios) };
}

// Half the bound: libxml2's comparisons of the attribute names take most of
// the parse. A fifth of that for what the tree builders add to the parse:
// the tree stays in the processor's second-level cache at both sizes.
constexpr long OneElement = MaxXMLAttributes / 2;
constexpr long OneSmallerElement = OneElement / 5;

template<class Read>
void Double(benchmark::State& state, const char* Name, long N, std::string (*Make)(long), Read&& ReadIt, int Reps = 11)
{
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(Name, N, Make, ReadIt, Reps));
}

template<class Read>
void DoubleBeyondParsing(benchmark::State& state, const char* Name, Read&& ReadIt)
{
    for (auto _ : state)
        benchdoubling::Report(state, Beyond(Name, OneSmallerElement, Element, benchdoubling::Repeated(10, ReadIt),
            benchdoubling::Repeated(10, ParseAlone)));
}

void BM_OneElementDOM(benchmark::State& state) { Double(state, "one element, XML DOM", OneElement, Element, LoadDOM); }
void BM_OneElementStream(benchmark::State& state)
{
    Double(state, "one element, streaming reader", OneElement, Element, Stream);
}
void BM_OneElementParseAlone(benchmark::State& state)
{
    Double(state, "one element, libxml2 parsing alone (baseline)", OneElement, Element, ParseAlone);
}
void BM_OneElementBuildAlone(benchmark::State& state)
{
    Double(state, "one element, libxml2's tree builder alone (before)", OneElement, Element, BuildAlone, 3);
}
void BM_OneElementDOMBeyondParsing(benchmark::State& state)
{
    DoubleBeyondParsing(state, "one element, what the XML DOM adds to libxml2 parsing alone", LoadDOM);
}
void BM_OneElementBuildBeyondParsing(benchmark::State& state)
{
    DoubleBeyondParsing(state, "one element, what libxml2's tree builder alone adds (before)", BuildAlone);
}
void BM_ThreeAttributesDOM(benchmark::State& state)
{
    Double(state, "elements of three attributes, XML DOM", 100000, ThreeEach, LoadDOM);
}
void BM_ThreeAttributesStream(benchmark::State& state)
{
    Double(state, "elements of three attributes, streaming reader", 100000, ThreeEach, Stream);
}
void BM_AtTheBoundDOM(benchmark::State& state)
{
    Double(state, "elements of 10000 attributes, XML DOM", 8, AtTheBound, LoadDOM);
}

BENCHMARK(BM_OneElementDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementStream)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementParseAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementBuildAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementDOMBeyondParsing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementBuildBeyondParsing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeAttributesDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeAttributesStream)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtTheBoundDOM)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
