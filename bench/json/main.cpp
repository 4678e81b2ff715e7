// JSON reading and writing speed: every token of a 20 MB document pulled
// with TLumJSONReader, the same shape written with TLumJSONWriter, and
// RapidJSON's SAX reader and writer over the same data for comparison. The
// summary interleaves the four, takes medians and prints the ratios and the
// peak memory a parse needs beyond its input. Doubling: the reader over
// documents of n and 2n records, members and escapes, and the persistence
// reader over settings whose lists hold n and 2n items.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/Doubling.h"
#include "foundation/LumJSONReader.h"
#include "foundation/LumJSONWriter.h"
#include "foundation/LumPersistence.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A read-only stream over bytes that stay where they are.
class TBorrowedStream : public TCustomMemoryStream {
public:
    // The stream points at the string's own bytes, so the string must outlive the stream. Write
    // returns 0, so nothing is ever written through it.
    TBorrowedStream(const std::string& bytes) { SetPointer(const_cast<char*>(bytes.data()), Int64(bytes.size())); }
    Int64 Write(const void*, Int64) override { return 0; }
};

// 20 MiB / 330 bytes per record, in integer division: 20,971,520 / 330 = 63,550 records.
constexpr int kRecordsFor20MB = 20 * 1024 * 1024 / 330;

// Listing-like records: texts with escapes, integers, doubles, literals, a nested array.
void WriteDocument(TLumJSONWriter& w, int records)
{
    // The document is one top-level array of records, each an object of nine members whose last
    // member is a three-element array.
    w.WriteBeginArray();
    for (int i = 0; i < records; ++i) {
        // Each writer call returns the writer, so a whole record is one chained expression.
        w.WriteBeginObject()
            .WriteName(u"id").WriteInteger(1000000 + i)
            .WriteName(u"name").WriteString(u"Harbour View Plumbing & Gas Pty Ltd \"Est. 1998\"")
            .WriteName(u"address").WriteString(u"Level 3, 127 Kent Street, Millers Point NSW 2000")
            .WriteName(u"phone").WriteString(u"(02) 9251 4400")
            .WriteName(u"email").WriteString(u"enquiries@harbourviewplumbing.example.com.au")
            .WriteName(u"rating").WriteDouble(4.25 + (i % 7) * 0.1)
            .WriteName(u"verified").WriteBoolean(i % 2 == 0)
            .WriteName(u"note").WriteNull()
            .WriteName(u"categories").WriteBeginArray().WriteString(u"Plumbers").WriteString(u"Gas Fitters").WriteInteger(i % 97).WriteEndArray()
            .WriteEndObject();
    }
    w.WriteEndArray().Close();
}

const std::string& Document()
{
    // The document is built once, on the first call, and shared by every benchmark, the summary
    // and the memory count.
    static const std::string doc = [] {
        TMemoryStream stream;
        {
            // The writer's scope ends before the stream's bytes are copied out into the string.
            TLumJSONWriter w(stream);
            WriteDocument(w, kRecordsFor20MB);
        }
        return std::string(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
    }();
    return doc;
}

std::size_t PullAllTokens(const std::string& doc)
{
    TBorrowedStream stream(doc);
    TLumJSONReader r(stream);
    std::size_t tokens = 0;
    // ++tokens also runs after the iteration that sees jstoEOF, so the count includes that final
    // peek. Every number, integer or not, is read as a double.
    for (bool more = true; more; ++tokens) {
        switch (r.Peek()) {
        case jstoBeginObject: r.ReadBeginObject(); break;
        case jstoEndObject: r.ReadEndObject(); break;
        case jstoBeginArray: r.ReadBeginArray(); break;
        case jstoEndArray: r.ReadEndArray(); break;
        case jstoName: benchmark::DoNotOptimize(r.ReadName()); break;
        case jstoBoolean: benchmark::DoNotOptimize(r.ReadBoolean()); break;
        case jstoNull: r.ReadNull(); break;
        case jstoText: benchmark::DoNotOptimize(r.ReadString()); break;
        case jstoNumber: benchmark::DoNotOptimize(r.ReadDouble()); break;
        case jstoEOF: more = false; break;
        }
    }
    return tokens;
}

void BM_LumJSONReader_PullAllTokens(benchmark::State& state)
{
    const std::string& doc = Document();
    std::size_t tokens = 0;
    for (auto _ : state)
        tokens += PullAllTokens(doc);
    // Throughput is counted as the whole document per iteration, and the tokens counter is the
    // average per iteration.
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(doc.size()));
    state.counters["tokens"] = benchmark::Counter(double(tokens) / double(state.iterations()));
    state.counters["MB"] = double(doc.size()) / 1e6;
}

void BM_LumJSONWriter_WriteSameShape(benchmark::State& state)
{
    Int64 bytes = 0;
    for (auto _ : state) {
        // A new stream is made in each iteration, so the timed work includes growing the stream's
        // memory.
        TMemoryStream stream;
        {
            TLumJSONWriter w(stream);
            WriteDocument(w, kRecordsFor20MB);
        }
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(stream.GetMemory());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * bytes);
}

// RapidJSON's BaseReaderHandler sends every event to Default unless overridden, so counting there
// counts every value, key and bracket. Returning true lets the parse go on.
struct CountingHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CountingHandler> {
    std::size_t tokens = 0;
    bool Default()
    {
        ++tokens;
        return true;
    }
};

void BM_RapidJSONReader_SameBytes(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        rapidjson::Reader reader;
        CountingHandler handler;
        // StringStream reads up to the terminating null that c_str supplies. Parse then runs with
        // default flags over the shared document without changing it.
        rapidjson::StringStream in(doc.c_str());
        reader.Parse(in, handler);
        benchmark::DoNotOptimize(handler.tokens);
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(doc.size()));
}

// The same records through RapidJSON's writer (UTF-8 in, UTF-8 out).
std::size_t WriteDocumentRapid(int records)
{
    // Writes the same members and values as WriteDocument, with narrow UTF-8 literals, and returns
    // the buffer's byte count.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    for (int i = 0; i < records; ++i) {
        w.StartObject();
        w.Key("id"); w.Int(1000000 + i);
        w.Key("name"); w.String("Harbour View Plumbing & Gas Pty Ltd \"Est. 1998\"");
        w.Key("address"); w.String("Level 3, 127 Kent Street, Millers Point NSW 2000");
        w.Key("phone"); w.String("(02) 9251 4400");
        w.Key("email"); w.String("enquiries@harbourviewplumbing.example.com.au");
        w.Key("rating"); w.Double(4.25 + (i % 7) * 0.1);
        w.Key("verified"); w.Bool(i % 2 == 0);
        w.Key("note"); w.Null();
        w.Key("categories"); w.StartArray(); w.String("Plumbers"); w.String("Gas Fitters"); w.Int(i % 97); w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    return buffer.GetSize();
}

void BM_RapidJSONWriter_SameShape(benchmark::State& state)
{
    std::size_t bytes = 0;
    // The assignment sits inside DoNotOptimize, so the byte count of the last iteration is what
    // SetBytesProcessed uses.
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = WriteDocumentRapid(kRecordsFor20MB));
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(bytes));
}

} // namespace

// Live and peak heap bytes, for the memory a parse needs beyond its input.
// Counted only while g_counting is set, so the timed rounds pay nothing for it
// (RapidJSON's reader allocates almost nothing, ours a string per value).
namespace {
// Flag and counters read by the replaced operator new and operator delete below; they are set and
// reset only by PrintSummary.
bool g_counting = false;
std::size_t g_live { 0 };
std::size_t g_peak { 0 };
}

void* operator new(std::size_t n)
{
    // A request of zero bytes is raised to one so that a valid request gives a non-null pointer; a
    // null result from malloc throws std::bad_alloc as operator new must. The counters add
    // malloc_usable_size, which can exceed n.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    if (g_counting) {
        g_live += malloc_usable_size(p);
        g_peak = std::max(g_peak, g_live);
    }
    return p;
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    // The std::min keeps g_live from wrapping below zero when a block allocated before counting
    // began is freed while counting is on.
    if (p && g_counting)
        g_live -= std::min(g_live, malloc_usable_size(p));
    std::free(p);
}
#pragma GCC diagnostic pop
// The sized and array forms all forward to the two replacements above, so every allocation and
// release passes the same counters.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// An odd number of rounds, so the median is one of the measured samples.
constexpr int kRounds = 11;

void PrintSummary()
{
    const std::string& doc = Document();
    std::vector<double> ownRead, peerRead, ownWrite, peerWrite;
    // Each round runs the four in the same order, so a busy spell of the machine touches all of
    // them alike.
    for (int round = 0; round < kRounds; ++round) {
        ownRead.push_back(benchcpu::Time([&] { benchmark::DoNotOptimize(PullAllTokens(doc)); }));
        peerRead.push_back(benchcpu::Time([&] {
            rapidjson::Reader reader;
            CountingHandler handler;
            rapidjson::StringStream in(doc.c_str());
            reader.Parse(in, handler);
            benchmark::DoNotOptimize(handler.tokens);
        }));
        ownWrite.push_back(benchcpu::Time([&] {
            TMemoryStream stream;
            {
                TLumJSONWriter w(stream);
                WriteDocument(w, kRecordsFor20MB);
            }
            benchmark::DoNotOptimize(stream.GetMemory());
        }));
        peerWrite.push_back(benchcpu::Time([&] { benchmark::DoNotOptimize(WriteDocumentRapid(kRecordsFor20MB)); }));
    }
    // Only what the parse allocates is counted: the input is already there.
    g_live = g_peak = 0;
    g_counting = true;
    PullAllTokens(doc);
    g_counting = false;
    const double extra = double(g_peak);

    const double mb = double(doc.size()) / 1e6;
    auto line = [&](const char* what, double own, double peer) {
        // Speed is MB divided by seconds, and the ratio divides RapidJSON's time by ours. For
        // example, ours at 0.20 s and RapidJSON at 0.10 s gives 0.50.
        std::printf("  %-7s ours %8.1f MB/s   RapidJSON %8.1f MB/s   ours/RapidJSON = %.2f\n", what, mb / own, mb / peer,
            peer / own);
    };
    std::printf("\nMedians of %d interleaved rounds over %.1f MB, thread CPU time (speed ratio, higher is better):\n", kRounds, mb);
    line("read", benchcpu::Median(ownRead), benchcpu::Median(peerRead));
    line("write", benchcpu::Median(ownWrite), benchcpu::Median(peerWrite));
    // The peak is also shown as a fraction of the document's size.
    std::printf("  peak extra heap of one parse: %.2f MB (%.3fx the input)\n", extra / 1e6, extra / double(doc.size()));
}

// ---- doubling ----

std::string Written(const std::function<void(TLumJSONWriter&)>& AWrite)
{
    TMemoryStream stream;
    {
        TLumJSONWriter w(stream);
        // The writer's scope ends before the stream's bytes are copied out, as in Document.
        AWrite(w);
    }
    return std::string(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
}

void ReadTokens(const std::string& doc) { benchmark::DoNotOptimize(PullAllTokens(doc)); }

} // namespace

// Settings with lists of every kind the persistence reads.
class TBenchItem : public TCollectionItem {
    QT_CLASS(TBenchItem, TCollectionItem)
public:
    explicit TBenchItem(TCollection* c = nullptr) : TCollectionItem(c) { }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    int GetValue() const { return FValue; }
    void SetValue(int v) { FValue = v; }
    // Copies both fields when the source is a TBenchItem; any other source goes to the base class.
    void Assign(TPersistent* source) override
    {
        if (auto* s = dynamic_cast<TBenchItem*>(source)) {
            FCaption = s->FCaption;
            FValue = s->FValue;
        } else
            TCollectionItem::Assign(source);
    }

private:
    String FCaption;
    int FValue { 0 };
};

class TBenchThing : public TPersistent {
    QT_CLASS(TBenchThing, TPersistent)
public:
    const String& GetLabel() const { return FLabel; }
    void SetLabel(const String& v) { FLabel = v; }
    double GetWeight() const { return FWeight; }
    void SetWeight(double v) { FWeight = v; }

private:
    String FLabel;
    double FWeight { 0 };
};

class TBenchSettings : public TPersistent {
    QT_CLASS(TBenchSettings, TPersistent)
public:
    TStringList* GetLines() const { return FLines.get(); }
    TCollection* GetItems() const { return FItems.get(); }
    TObjectList<TBenchThing>* GetThings() const { return FThings.get(); }
    TList<int>* GetNumbers() const { return FNumbers.get(); }

private:
    // All four lists are created with the object and owned by it, so the getters never return
    // null, and the persistence fills them in place.
    std::unique_ptr<TStringList> FLines { std::make_unique<TStringList>() };
    // The collection is given TBenchItem's class info, and GetItems()->Add() is cast to TBenchItem
    // on that basis.
    std::unique_ptr<TCollection> FItems { std::make_unique<TCollection>(TBenchItem::StaticClassInfo()) };
    std::unique_ptr<TObjectList<TBenchThing>> FThings { std::make_unique<TObjectList<TBenchThing>>() };
    std::unique_ptr<TList<int>> FNumbers { std::make_unique<TList<int>>() };
};

// Names the properties of the three classes to QT_PUBLISHED; the lists of TBenchSettings are
// listed as read-only.
QT_PUBLISHED(TBenchItem, QT_PROP(Caption), QT_PROP(Value))
QT_PUBLISHED(TBenchThing, QT_PROP(Label), QT_PROP(Weight))
QT_PUBLISHED(TBenchSettings, QT_PROP_RO(Lines), QT_PROP_RO(Items), QT_PROP_RO(Things), QT_PROP_RO(Numbers))

namespace {

String SettingsOf(long n)
{
    // A static local, so the classes are registered only on the first call, before any JSON is
    // produced or read.
    static const bool registered = [] {
        RegisterClasses({ TBenchItem::StaticClassInfo(), TBenchThing::StaticClassInfo(),
            TBenchSettings::StaticClassInfo() });
        return true;
    }();
    (void)registered;
    TBenchSettings settings;
    for (long i = 0; i < n; ++i) {
        // Each line holds quotes and an é, so every list entry needs escaping in the JSON.
        settings.GetLines()->Add(u"Line " + IntToStr(int(i)) + u", \"quoted\" and caf\u00e9");
        auto* item = static_cast<TBenchItem*>(settings.GetItems()->Add());
        item->SetCaption(u"Item " + IntToStr(int(i)));
        item->SetValue(int(i));
        auto* thing = new TBenchThing;
        thing->SetLabel(u"Thing " + IntToStr(int(i)));
        thing->SetWeight(double(i) / 4);
        settings.GetThings()->Add(thing);
        settings.GetNumbers()->Add(int(i));
    }
    return TLumPersistence::ToJSON(&settings);
}

void BM_DoublingJSONReader(benchmark::State& state)
{
    for (auto _ : state) {
        // Measure gets a label, a starting size of 1500 records, a builder of the document for a
        // size n, and the read to time, which is repeated 50 times.
        benchdoubling::TDoubling d = benchdoubling::Measure("JSON records", 1500,
            [](long n) { return Written([n](TLumJSONWriter& w) { WriteDocument(w, int(n)); }); },
            benchdoubling::Repeated(50, ReadTokens));
        benchdoubling::Report(state, d);
    }
}

void BM_DoublingJSONMembers(benchmark::State& state)
{
    for (auto _ : state) {
        // One object whose members are named member0, member1, and so on, each with an integer
        // value.
        benchdoubling::TDoubling d = benchdoubling::Measure("JSON members of one object", 20000, [](long n) {
            return Written([n](TLumJSONWriter& w) {
                w.WriteBeginObject();
                for (long i = 0; i < n; ++i)
                    w.WriteName(u"member" + IntToStr(int(i))).WriteInteger(i);
                w.WriteEndObject().Close();
            });
        }, benchdoubling::Repeated(40, ReadTokens));
        benchdoubling::Report(state, d);
    }
}

void BM_DoublingJSONEscapes(benchmark::State& state)
{
    for (auto _ : state) {
        benchdoubling::TDoubling d = benchdoubling::Measure("JSON string of escapes", 100000, [](long n) {
            String text;
            for (long i = 0; i < n; ++i)
                text += i % 3 ? u'\u00e9' : i % 2 ? u'"' : u'\n';
            return Written([&text](TLumJSONWriter& w) { w.WriteBeginArray().WriteString(text).WriteEndArray().Close(); });
        }, benchdoubling::Repeated(25, ReadTokens));
        benchdoubling::Report(state, d);
    }
}

void BM_DoublingPersistenceReader(benchmark::State& state)
{
    for (auto _ : state) {
        // SettingsOf is the builder here, and each timed repetition reads the JSON back into a
        // fresh TBenchSettings.
        benchdoubling::TDoubling d = benchdoubling::Measure("persistence lists", 1000, SettingsOf,
            benchdoubling::Repeated(20, [](const String& json) {
                TBenchSettings settings;
                TLumPersistence::FromJSON(&settings, json);
                benchmark::DoNotOptimize(settings.GetThings()->GetCount());
            }));
        benchdoubling::Report(state, d);
    }
}

} // namespace

BENCHMARK(BM_RapidJSONWriter_SameShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumJSONReader_PullAllTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumJSONWriter_WriteSameShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJSONReader_SameBytes)->Unit(benchmark::kMillisecond);
// Each doubling benchmark runs exactly one iteration, because its Measure call does its own
// repeated timings.
BENCHMARK(BM_DoublingJSONReader)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingJSONMembers)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingJSONEscapes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoublingPersistenceReader)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary runs after all registered benchmarks, so its memory count is taken last.
    PrintSummary();
    return 0;
}
