/*
 * Tests the run-time binding of the GDI+ API and the unit that starts and stops it, through loader
 * hooks that serve a small export table and log every name looked up and every call made. The
 * fixture finalizes the unit before and after each test and installs its hooks in SetUp. TearDown
 * hands back the default loader, so the process-wide binding is the same at the start of every
 * test. The cases cover look-up order and unset entries, a missing library, starting once, the
 * order of finalization, library-mode loading, and colour packing and record layouts.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/LumGDIPlusClassesFonts.h"
#include "graphics/LumGDIPlusClassesImages.h"

using namespace LumGDIPlusClasses;

namespace {

// A stand-in library: exports the functions of `Exports` by name, records
// every look-up and every call in `Calls`.
std::vector<std::string> Calls;
// LookedUp gets every name passed to GetProcAddress in order; LibraryPresent decides whether
// FakeLoad hands out a module.
std::vector<std::string> LookedUp;
bool LibraryPresent = true;
// SeenInput copies the start-up input for later checks, and FreedLibraries counts releases of the
// module.
GdiplusStartupInput SeenInput;
int FreedLibraries = 0;

// The hooks below ignore the handle they are given, so only whether it is null matters.
HMODULE FakeLoad() { return LibraryPresent ? reinterpret_cast<HMODULE>(std::uintptr_t(0x1000)) : nullptr; }
void FakeFree(HMODULE) { ++FreedLibraries; Calls.push_back("FreeLibrary"); }

// FreedBlocks counts blocks released through the library's GdipFree entry, which shows whether
// wrapper memory went to the library or to the C++ heap.
int FreedBlocks = 0;
void* FakeAlloc(std::size_t size) { return std::malloc(size); }
void FakeGdipFree(void* p)
{
    ++FreedBlocks;
    std::free(p);
}
// Logs whether an output record was asked for, copies the input, and always hands out token 77,
// which the shutdown log line then shows.
Status FakeStartup(std::uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    Calls.push_back(output ? "GdiplusStartup+output" : "GdiplusStartup");
    SeenInput = *input;
    *token = 77;
    return Ok;
}
void FakeShutdown(std::uintptr_t token) { Calls.push_back("GdiplusShutdown " + std::to_string(token)); }

// Generic objects: distinct fake handles, named when deleted.
char SansHandle, SerifHandle, MonoHandle, TypoHandle, DefaultHandle;
// Maps the addresses of the distinct char objects above back to names, so deletion logs show which
// generic object was freed.
std::string HandleName(void* h)
{
    if (h == &SansHandle) return "sans";
    if (h == &SerifHandle) return "serif";
    if (h == &MonoHandle) return "mono";
    if (h == &TypoHandle) return "typographic";
    if (h == &DefaultHandle) return "default";
    return h ? "other" : "null";
}
Status FakeSans(void** f) { *f = &SansHandle; return Ok; }
Status FakeSerif(void** f) { *f = &SerifHandle; return Ok; }
Status FakeMono(void** f) { *f = &MonoHandle; return Ok; }
Status FakeTypo(void** f) { *f = &TypoHandle; return Ok; }
Status FakeDefault(void** f) { *f = &DefaultHandle; return Ok; }
Status FakeDeleteFamily(void* f) { Calls.push_back("DeleteFontFamily " + HandleName(f)); return Ok; }
Status FakeDeleteFormat(void* f) { Calls.push_back("DeleteStringFormat " + HandleName(f)); return Ok; }

struct TExport {
    const char* Name;
    void* Fn;
};
// Only these eleven names resolve; every other entry of the API table must stay unbound, which the
// look-up test checks by counting bound entries against this table's size.
const TExport Exports[] = {
    { "GdipAlloc", reinterpret_cast<void*>(&FakeAlloc) },
    { "GdipFree", reinterpret_cast<void*>(&FakeGdipFree) },
    { "GdiplusStartup", reinterpret_cast<void*>(&FakeStartup) },
    { "GdiplusShutdown", reinterpret_cast<void*>(&FakeShutdown) },
    { "GdipGetGenericFontFamilySansSerif", reinterpret_cast<void*>(&FakeSans) },
    { "GdipGetGenericFontFamilySerif", reinterpret_cast<void*>(&FakeSerif) },
    { "GdipGetGenericFontFamilyMonospace", reinterpret_cast<void*>(&FakeMono) },
    { "GdipStringFormatGetGenericTypographic", reinterpret_cast<void*>(&FakeTypo) },
    { "GdipStringFormatGetGenericDefault", reinterpret_cast<void*>(&FakeDefault) },
    { "GdipDeleteFontFamily", reinterpret_cast<void*>(&FakeDeleteFamily) },
    { "GdipDeleteStringFormat", reinterpret_cast<void*>(&FakeDeleteFormat) },
};

// The name is logged before the search, so names with no export still appear in LookedUp; an
// unknown name returns null.
void* FakeGetProc(HMODULE, const char* name)
{
    LookedUp.push_back(name);
    for (const auto& e : Exports)
        if (std::strcmp(e.Name, name) == 0)
            return e.Fn;
    return nullptr;
}

// Counts the entries whose function is set, using the index-based accessors rather than the named
// fields.
int BoundEntries()
{
    int n = 0;
    for (int i = 0; i < GdiplusApiEntryCount; ++i)
        n += GdiplusApiEntryBound(i) ? 1 : 0;
    return n;
}

// Runs each test against the stand-in library and gives the process's own
// binding back afterwards.
class GdiplusBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Finalizing first drops any binding left by the process or by an earlier test, so the
        // next binding goes through the hooks installed below.
        FinalizeGdiplusUnit();
        Calls.clear();
        LookedUp.clear();
        LibraryPresent = true;
        FreedLibraries = 0;
        SeenInput = {};
        TGdiplusLoader loader;
        loader.LoadLibrary = &FakeLoad;
        loader.GetProcAddress = &FakeGetProc;
        loader.FreeLibrary = &FakeFree;
        SetGdiplusLoader(loader);
    }
    void TearDown() override
    {
        // Finalizing while the hooks are still installed sends this test's FreeLibrary to
        // FakeFree; only then is the default loader put back.
        FinalizeGdiplusUnit();
        SetGdiplusLoader(DefaultGdiplusLoader());
    }
};

TEST_F(GdiplusBindingTest, EveryExportedNameIsLookedUpOnceInTableOrderAndMissingOnesStayNull)
{
    // The set shows that no name repeats, so the look-up log can be compared with the table
    // position by position.
    ASSERT_EQ(GdiplusApiEntryCount, 594);
    const std::set<std::string> unique(GdiplusApiEntryNames, GdiplusApiEntryNames + GdiplusApiEntryCount);
    EXPECT_EQ(unique.size(), std::size_t(GdiplusApiEntryCount));

    // Binding loads the module and looks up all 594 names in table order, but starts nothing.
    BindGdiplusApi();
    EXPECT_NE(GdiplusModule(), nullptr);
    ASSERT_EQ(LookedUp.size(), std::size_t(GdiplusApiEntryCount));
    for (int i = 0; i < GdiplusApiEntryCount; ++i)
        EXPECT_EQ(LookedUp[std::size_t(i)], GdiplusApiEntryNames[i]);
    EXPECT_EQ(BoundEntries(), int(std::size(Exports)));
    EXPECT_TRUE(bool(GdiplusApi.GdipAlloc));
    EXPECT_FALSE(bool(GdiplusApi.GdipCreatePath));
    // A call through an entry the library lacks answers instead of crashing.
    void* path = nullptr;
    EXPECT_EQ(GdiplusApi.GdipCreatePath(FillModeAlternate, &path), GdiplusNotInitialized);

    // Unbinding clears every entry and releases the module exactly once.
    UnbindGdiplusApi();
    EXPECT_EQ(GdiplusModule(), nullptr);
    EXPECT_EQ(BoundEntries(), 0);
    EXPECT_EQ(FreedLibraries, 1);
    UnbindGdiplusApi(); // a second unbind frees nothing
    EXPECT_EQ(FreedLibraries, 1);
}

TEST_F(GdiplusBindingTest, AMissingLibraryLeavesEveryEntryNullAndNeverStartsOrStops)
{
    // With no library, initialization looks nothing up and binds nothing.
    LibraryPresent = false;
    InitializeGdiplusUnit();
    EXPECT_EQ(GdiplusModule(), nullptr);
    EXPECT_TRUE(LookedUp.empty());
    EXPECT_EQ(BoundEntries(), 0);
    // The start-up input is written all the same.
    EXPECT_EQ(GdiplusStartupInputRecord().GdiplusVersion, 1u);

    // Wrappers are made all the same, on the heap as on the stack, and
    // report the missing library.
    std::unique_ptr<TGPImageAttributes> made(new TGPImageAttributes());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLastStatus(), GdiplusNotInitialized);
    EXPECT_EQ(made->SetGamma(1.5f), GdiplusNotInitialized);
    TGPImageAttributes attributes;
    EXPECT_EQ(attributes.GetLastStatus(), GdiplusNotInitialized);

    // A unit that never started logs neither a shutdown nor a FreeLibrary when it is finalized.
    FinalizeGdiplusUnit();
    EXPECT_TRUE(Calls.empty());

    // Memory goes back where it came from, whatever the library does meanwhile.
    LibraryPresent = true;
    InitializeGdiplusUnit();
    // made was allocated while the library was absent, so it must go back to the C++ heap and
    // leave FreedBlocks at 0; an object created after loading is freed through GdipFree, which
    // counts 1.
    FreedBlocks = 0;
    made.reset();
    EXPECT_EQ(FreedBlocks, 0) << "heap memory was handed to the library";
    delete new TGPImageAttributes();
    EXPECT_EQ(FreedBlocks, 1);
}

TEST_F(GdiplusBindingTest, TheUnitStartsOnceAndFreesCachedObjectsBeforeShutdownBeforeUnbinding)
{
    // The second call must not start again: the log holds one start-up, without an output record.
    InitializeGdiplusUnit();
    InitializeGdiplusUnit();
    ASSERT_EQ(Calls, std::vector<std::string> { "GdiplusStartup" });
    // The start-up input asks for version 1, with no debug callback, and suppresses neither the
    // background thread nor external codecs.
    EXPECT_EQ(SeenInput.GdiplusVersion, 1u);
    EXPECT_EQ(SeenInput.DebugEventCallback, nullptr);
    EXPECT_EQ(SeenInput.SuppressBackgroundThread, FALSE);
    EXPECT_EQ(SeenInput.SuppressExternalCodecs, FALSE);

    // Made in another order than they are freed; each twice gives the same object.
    TGPStringFormat* typographic = TGPStringFormat::GenericTypographic();
    EXPECT_EQ(TGPStringFormat::GenericDefault(), TGPStringFormat::GenericDefault());
    EXPECT_EQ(TGPFontFamily::GenericMonospace(), TGPFontFamily::GenericMonospace());
    TGPFontFamily* sans = TGPFontFamily::GenericSansSerif();
    EXPECT_EQ(TGPFontFamily::GenericSansSerif(), sans);
    EXPECT_EQ(TGPStringFormat::GenericTypographic(), typographic);
    EXPECT_EQ(sans->nativeFamily, &SansHandle);
    EXPECT_EQ(typographic->nativeFormat, &TypoHandle);
    TGPFontFamily::GenericSerif();

    // Clearing the log leaves only finalization to compare. Font families are deleted sans, serif,
    // mono, then string formats typographic, default, whatever the creation order. Next comes
    // GdiplusShutdown with the token 77 from start-up, and FreeLibrary comes last.
    Calls.clear();
    FinalizeGdiplusUnit();
    const std::vector<std::string> expected { "DeleteFontFamily sans", "DeleteFontFamily serif",
        "DeleteFontFamily mono", "DeleteStringFormat typographic", "DeleteStringFormat default",
        "GdiplusShutdown 77", "FreeLibrary" };
    EXPECT_EQ(Calls, expected);
    EXPECT_FALSE(GdiplusUnitInitialized());
}

TEST_F(GdiplusBindingTest, AModuleLoadedAsALibraryBindsAndUnbindsButNeverStartsOrStopsGdiplus)
{
    // With true, the unit loads and binds, but the log shows no start-up or shutdown; the cached
    // serif family is still deleted before the module is freed.
    InitializeGdiplusUnit(true);
    EXPECT_NE(GdiplusModule(), nullptr);
    EXPECT_GT(BoundEntries(), 0);
    TGPFontFamily::GenericSerif();
    FinalizeGdiplusUnit();
    EXPECT_EQ(Calls, (std::vector<std::string> { "DeleteFontFamily serif", "FreeLibrary" }));
    EXPECT_EQ(GdiplusModule(), nullptr);
}

TEST(GdiplusApiRecords, ColoursAndRecordLayoutsMatchTheLibrary)
{
    struct TColorCase {
        std::uint8_t A, R, G, B;
        ARGB Expected;
    };
    // MakeColor packs alpha, red, green and blue from the high byte down: 0x12, 0x34, 0x56, 0x78
    // give 0x12345678.
    const TColorCase colors[] = {
        { 255, 0, 0, 255, 0xFF0000FFu }, // opaque pure blue
        { 0, 255, 255, 255, 0x00FFFFFFu }, // fully transparent white
        { 0x12, 0x34, 0x56, 0x78, 0x12345678u },
    };
    for (const auto& c : colors) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(MakeColor(c.A, c.R, c.G, c.B), c.Expected);
    }
    // MakeRect works in a constant expression; the weighted sum 1 + 2*10 + 3*100 + 4*1000 = 4321
    // shows the arguments land in X, Y, Width, Height order.
    constexpr TGPRectF r = MakeRect(1, 2, 3, 4);
    EXPECT_EQ(r.X + r.Y * 10 + r.Width * 100 + r.Height * 1000, 4321);

    // The address of Count is handed over as the library's path data record.
    EXPECT_EQ(offsetof(TPathData, Count), 0u);
    // Points and Types each sit one pointer size apart, so Count occupies a full pointer-sized
    // slot before them.
    EXPECT_EQ(offsetof(TPathData, Points), sizeof(void*));
    EXPECT_EQ(offsetof(TPathData, Types), 2 * sizeof(void*));
    // Rectangles must be four 4-byte fields, points two, and Status 4 bytes; the enumeration
    // values must equal the library's.
    EXPECT_EQ(sizeof(TGPRectF), 16u);
    EXPECT_EQ(sizeof(TGPRect), 16u);
    EXPECT_EQ(sizeof(TGPPointF), 8u);
    EXPECT_EQ(sizeof(Status), 4u);
    EXPECT_EQ(int(PropertyNotSupported), 20);
    EXPECT_EQ(int(HatchStyleTotal), 53);
    EXPECT_EQ(int(ColorAdjustTypeAny), 6);
}

} // namespace
