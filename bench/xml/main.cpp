// XML reading speed against the size of what is read: an ordinary document
// read into a tree the readers' way against libxml2 alone. Doubling: one
// element of n and 2n attributes read by the XML DOM,
// beside libxml2's parser building no tree (which compares every attribute
// name of a start tag with every earlier one: its own square, bounded by
// the refusal of more than 10,000 attributes) and libxml2's tree builder on
// its own (which also walks the attributes built before each one); what
// each tree builder adds to the parse alone; n and 2n elements of three
// attributes (XML DOM and libxml2's streaming reader, as the workbook
// reader uses it), at the bounds of attributes of each, in the scope of as
// many namespace declarations and given as many default attributes as are
// read, and in an entity declared in a parameter entity's text (counted as
// the parser declares it); elements a document type gives namespace
// declarations by default as far as the document's bytes pay for them (32
// prefixes built for each, 32 looked up under 960 more, a name of 1,000
// characters) and refused past that; elements of three attributes in
// encodings read through a converter (EBCDIC, and UTF-7 after an ASCII
// declaration), decoded before they are counted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
#include "tests/support/Iconv.h"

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
std::string AtTheStreamedBound(long N) { return Elements(N, MaxXMLStreamedAttributes); }

// N empty elements in the scope of as many namespace declarations as an
// element may be.
std::string UnderNamespaces(long N)
{
    std::string Text = "<r";
    for (int i = 0; i < MaxXMLNamespaces; ++i)
        Text += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
    Text += ">";
    for (long i = 0; i < N; ++i)
        Text += "<a/>";
    return Text + "</r>";
}

std::string ThreeEachInEbcdic(long N)
{
    return testsupport::Iconv("<?xml version='1.0' encoding='IBM037'?>\n" + ThreeEach(N), "IBM037");
}

std::string ThreeEachInUtf7(long N)
{
    return "<?xml version='1.0' encoding='UTF-7'?>\n" + testsupport::Iconv(ThreeEach(N), "UTF-7");
}

// N elements of three attributes in the text of an entity declared in the
// text of a parameter entity (counted as the parser declares it), used
// once. libxml2 takes a literal of at most 10 MB: 2n makes one of 5 MB.
std::string ThroughParameterEntity(long N)
{
    std::string Text = "<!DOCTYPE r [<!ENTITY % p '<!ENTITY e \"";
    for (long i = 0; i < N; ++i)
        Text += "<e a0=&#39;v0&#39; a1=&#39;v1&#39; a2=&#39;v2&#39;/>";
    return Text + "\">'>%p;]><r>&e;</r>";
}

// N empty elements given as many default attributes as a document type may.
std::string WithDefaults(long N)
{
    std::string Text = "<!DOCTYPE r [<!ATTLIST e";
    for (int i = 0; i < MaxXMLDefaultAttributes; ++i)
        Text += " d" + std::to_string(i) + " CDATA 'x'";
    Text += ">]><r>";
    for (long i = 0; i < N; ++i)
        Text += "<e/>";
    return Text + "</r>";
}

// Namespace declarations a document type gives by default: applied to an
// element they cost what writing them out in its start tag would, and the
// document's bytes pay for them. The shapes below load at that bound, a
// comment padding each document to what its elements cost.
std::string Padded(const std::string& Head, const std::string& Elements, const std::string& Tail, long Cost)
{
    // Comments of at most 1 MB, as libxml2 takes them.
    constexpr long Comment = 1 << 20;
    std::string Text = Head;
    for (long Left = Cost - long((Head + Elements + Tail).size()); Left > 0; Left -= Comment)
        Text += "<!--" + std::string(std::size_t(std::max(std::min(Left, Comment) - 7, 0L)), ' ') + "-->";
    return Text + Elements + Tail;
}

std::string PrefixesByDefault(const std::string& Element, const std::string& Prefix, const std::string& Name,
    long& Cost)
{
    std::string Text = "<!ATTLIST " + Element;
    Cost = 0;
    for (int i = 0; i < MaxXMLDefaultAttributes; ++i) {
        const std::string Declaration = "xmlns:" + Prefix + std::to_string(i);
        Text += " " + Declaration + " CDATA '" + Name + "'";
        Cost += long((" " + Declaration + "='" + Name + "'").size());
    }
    return Text + ">";
}

std::string Repeated(const std::string& Element, long N)
{
    std::string Text;
    Text.reserve(Element.size() * std::size_t(N));
    for (long i = 0; i < N; ++i)
        Text += Element;
    return Text;
}

// N empty elements each given 32 prefixes, built for each of them.
std::string FlatByDefault(long N)
{
    long Cost = 0;
    const std::string Head = "<!DOCTYPE r [" + PrefixesByDefault("e", "p", "urn:x", Cost) + "]><r>";
    return Padded(Head, Repeated("<e/>", N), "</r>", Cost * N);
}

// The same without the padding: refused at the element past the bytes.
std::string FlatByDefaultUnpaid(long N)
{
    long Cost = 0;
    return "<!DOCTYPE r [" + PrefixesByDefault("e", "p", "urn:x", Cost) + "]><r>" + Repeated("<e/>", N) + "</r>";
}

// N empty elements "a" inside element types t0 ... t29 nested, each given
// 32 prefixes of its own, in the outermost "a", which gives the same 32 to
// each of them: libxml2 finds each under the 960 declared since and builds
// nothing (the most lookups an element gets).
std::string NestedByDefault(long N)
{
    long Cost = 0, Each = 0;
    std::string Head = "<!DOCTYPE a [" + PrefixesByDefault("a", "p", "u", Cost);
    const int Types = MaxXMLNamespaces / MaxXMLDefaultAttributes - 2;
    for (int t = 0; t < Types; ++t)
        Head += PrefixesByDefault("t" + std::to_string(t), "q" + std::to_string(t) + "_", "v", Each);
    Head += "]><a>";
    std::string Open, Close;
    for (int t = 0; t < Types; ++t) {
        Open += "<t" + std::to_string(t) + ">";
        Close = "</t" + std::to_string(t) + ">" + Close;
    }
    return Padded(Head, Open + Repeated("<a/>", N), Close + "</a>", Cost * (N + 1) + Each * Types);
}

// N empty elements given one prefix for a name of 1,000 characters, built
// for each of them.
std::string LongNameByDefault(long N)
{
    const std::string Name(1000, 'n');
    const std::string Head = "<!DOCTYPE r [<!ATTLIST e xmlns:p CDATA '" + Name + "'>]><r>";
    return Padded(Head, Repeated("<e/>", N), "</r>", long((" xmlns:p='" + Name + "'").size()) * N);
}

void LoadDOM(const std::string& Text)
{
    TXMLDocument Doc;
    Doc.LoadFromBytes(Text.data(), Text.size());
    benchmark::DoNotOptimize(Doc.GetDocumentElement().GetAttributeCount());
}

// The XML DOM refusing a document.
void RefuseDOM(const std::string& Text)
{
    TXMLDocument Doc;
    try {
        Doc.LoadFromBytes(Text.data(), Text.size());
        std::printf("a document to be refused loaded\n");
    } catch (const EXMLDocumentError&) {
    }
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

// The workbook reader's way: libxml2's streaming reader, a node at a time,
// every attribute read.
void Stream(const std::string& Text)
{
    xmlTextReaderPtr Reader = xmlReaderForMemory(Text.data(), int(Text.size()), nullptr, nullptr,
        SafeXMLParseOptions() | XML_PARSE_COMPACT);
    long Seen = 0;
    while (xmlTextReaderRead(Reader) == 1)
        while (xmlTextReaderMoveToNextAttribute(Reader) == 1)
            ++Seen;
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

void Double(benchmark::State& state, const char* Name, long N, std::string (*Make)(long),
    void (*ReadIt)(const std::string&), int Reps = 11)
{
    for (auto _ : state)
        benchdoubling::Report(state, benchdoubling::Measure(Name, N, Make, ReadIt, Reps));
}

void DoubleBeyondParsing(benchmark::State& state, const char* Name, void (*ReadIt)(const std::string&))
{
    for (auto _ : state)
        benchdoubling::Report(state, Beyond(Name, OneSmallerElement, Element, benchdoubling::Repeated(10, ReadIt),
            benchdoubling::Repeated(10, ParseAlone)));
}

// An ordinary document (elements of three attributes and a text), read
// into a tree through the readers' way and by libxml2 alone.
void BM_OrdinaryDocument(benchmark::State& state)
{
    std::string Text = "<r>";
    for (int i = 0; i < 200000; ++i)
        Text += "<e a0='v0' a1='v1' a2='v2'>text " + std::to_string(i) + "</e>\n";
    Text += "</r>";
    auto Ours = [&] { xmlFreeDoc(ReadXMLTree(Text.data(), int(Text.size()), SafeXMLParseOptions()).Doc); };
    auto Alone = [&] { BuildAlone(Text); };
    for (auto _ : state) {
        const auto [Tree, Libxml2] = benchcpu::BestOfEach(9, Ours, Alone);
        std::printf("ordinary document of %.1f MB: ReadXMLTree %.1f ms, libxml2's tree builder alone %.1f ms, "
                    "ratio %.2f\n",
            double(Text.size()) / (1 << 20), Tree * 1e3, Libxml2 * 1e3, Tree / Libxml2);
        state.counters["ratio"] = Tree / Libxml2;
    }
}

BENCHMARK(BM_OrdinaryDocument)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, OneElementDOM, "one element, XML DOM", OneElement, Element, LoadDOM)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, OneElementParseAlone, "one element, libxml2 parsing alone (baseline)", OneElement, Element,
    ParseAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, OneElementBuildAlone, "one element, libxml2's tree builder alone (before)", OneElement,
    Element, BuildAlone, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DoubleBeyondParsing, OneElementDOM, "one element, what the XML DOM adds to libxml2 parsing alone",
    LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DoubleBeyondParsing, OneElementBuildAlone,
    "one element, what libxml2's tree builder alone adds (before)", BuildAlone)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, ThreeAttributesDOM, "elements of three attributes, XML DOM", 100000, ThreeEach, LoadDOM)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, ThreeAttributesStream, "elements of three attributes, streaming reader", 100000, ThreeEach,
    Stream)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, AtTheStreamedBound, "elements of 256 attributes, streaming reader", 500,
    AtTheStreamedBound, Stream)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, AtTheBoundDOM, "elements of 10000 attributes, XML DOM", 8, AtTheBound, LoadDOM)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, UnderNamespacesDOM, "elements under 1000 namespace declarations, XML DOM", 100000,
    UnderNamespaces, LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, WithDefaultsDOM, "elements given 32 default attributes, XML DOM", 100000, WithDefaults,
    LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, FlatByDefaultDOM,
    "elements given 32 namespace declarations by default, the bytes' worth, XML DOM", 5000, FlatByDefault, LoadDOM)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, NestedByDefaultDOM,
    "elements given 32 namespace declarations by default under 960 more, the bytes' worth, XML DOM", 5000,
    NestedByDefault, LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, LongNameByDefaultDOM,
    "elements given a namespace of 1000 characters by default, the bytes' worth, XML DOM", 2000, LongNameByDefault,
    LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, FlatByDefaultRefusedDOM,
    "elements of 4 bytes given 32 namespace declarations by default, refused, XML DOM", 200000, FlatByDefaultUnpaid,
    RefuseDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, ThroughParameterEntityDOM,
    "elements of three attributes in an entity declared in a parameter entity's text, XML DOM", 50000,
    ThroughParameterEntity, LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, EbcdicDOM, "elements of three attributes in EBCDIC, XML DOM", 100000, ThreeEachInEbcdic,
    LoadDOM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Double, Utf7DOM, "elements of three attributes in UTF-7, XML DOM", 100000, ThreeEachInUtf7, LoadDOM)
    ->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
