/*
 * Tests two theme-library loader units, LumXPVS and ATXPVS, by registering an export list under
 * UXTHEME.DLL, freeing and initialising each unit, and then inspecting its table: the Loaded flag,
 * the Module handle and how many named function pointers are non-null. The Units array pairs each
 * unit with its table accessor, Init, Free and expected count, so most tests simply loop over it.
 * TearDown registers the full export list again and reloads both units, so each test starts with
 * both tables fully bound. The cases cover the load at start, repeated Init, Free, an optional
 * function that is absent, a required function that is absent (raising EAssertionFailed), and a
 * missing library.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "richtext/ThemeLoaders.h"

namespace {

// Every pointer of the table, in declaration order, with its name.
std::vector<std::pair<const char*, bool>> Bound(const TThemeLibrary& lib)
{
    // Each macro use stringizes the member's name and records whether that pointer is set, so the
    // vector follows the table's declaration order: 47 entries in all, which is LumXPVS's full
    // count.
    std::vector<std::pair<const char*, bool>> out;
#define QT_ENTRY(name) out.push_back({ #name, lib.name != nullptr });
    QT_ENTRY(OpenThemeData) QT_ENTRY(OpenThemeDataForDpi) QT_ENTRY(CloseThemeData) QT_ENTRY(DrawThemeBackground)
    QT_ENTRY(DrawThemeText) QT_ENTRY(GetThemeBackgroundContentRect) QT_ENTRY(GetThemeBackgroundExtent)
    QT_ENTRY(GetThemeTextExtent) QT_ENTRY(GetThemeTextMetrics) QT_ENTRY(GetThemeBackgroundRegion)
    QT_ENTRY(HitTestThemeBackground) QT_ENTRY(DrawThemeEdge) QT_ENTRY(DrawThemeIcon) QT_ENTRY(IsThemePartDefined)
    QT_ENTRY(IsThemeBackgroundPartiallyTransparent) QT_ENTRY(GetThemeColor) QT_ENTRY(GetThemeMetric)
    QT_ENTRY(GetThemeString) QT_ENTRY(GetThemeBool) QT_ENTRY(GetThemeInt) QT_ENTRY(GetThemeEnumValue)
    QT_ENTRY(GetThemePosition) QT_ENTRY(GetThemeFont) QT_ENTRY(GetThemeRect) QT_ENTRY(GetThemeMargins)
    QT_ENTRY(GetThemeIntList) QT_ENTRY(SetWindowTheme) QT_ENTRY(GetThemeFilename) QT_ENTRY(GetThemeSysColor)
    QT_ENTRY(GetThemeSysColorBrush) QT_ENTRY(GetThemeSysBool) QT_ENTRY(GetThemeSysSize) QT_ENTRY(GetThemeSysFont)
    QT_ENTRY(GetThemeSysString) QT_ENTRY(GetThemeSysInt) QT_ENTRY(IsThemeActive) QT_ENTRY(IsAppThemed)
    QT_ENTRY(GetWindowTheme) QT_ENTRY(GetThemePartSize) QT_ENTRY(EnableThemeDialogTexture)
    QT_ENTRY(IsThemeDialogTextureEnabled) QT_ENTRY(GetThemeAppProperties) QT_ENTRY(SetThemeAppProperties)
    QT_ENTRY(GetCurrentThemeName) QT_ENTRY(GetThemeDocumentationProperty) QT_ENTRY(DrawThemeParentBackground)
    QT_ENTRY(EnableTheming)
#undef QT_ENTRY
    return out;
}

int BoundCount(const TThemeLibrary& lib)
{
    int n = 0;
    // Each bool adds 0 or 1, so the count runs from 0 for an emptied table up to 47.
    for (auto [name, bound] : Bound(lib))
        n += bound;
    return n;
}

std::vector<TModuleExport> ExportsWithout(const char* missing)
{
    std::vector<TModuleExport> exports = ThemeModuleExports();
    // Removes every export whose name matches exactly; a name that is not in the list leaves the
    // list whole.
    std::erase_if(exports, [missing](const TModuleExport& e) { return std::strcmp(e.Name, missing) == 0; });
    return exports;
}

struct TUnit {
    const char* Name;
    const TThemeLibrary& (*Table)();
    void (*Init)();
    void (*Free)();
    // The expected count of bound pointers after a full load: 47 for LumXPVS, and 45 for ATXPVS,
    // whose list lacks OpenThemeDataForDpi and GetThemePartSize.
    int Functions;
};

const TUnit Units[] = {
    { "LumXPVS", LumXPVS::ThemeLibrary, LumXPVS::InitLumXPVS, LumXPVS::FreeThemeLibrary, 47 },
    { "ATXPVS", ATXPVS::ThemeLibrary, ATXPVS::InitThemeLibrary, ATXPVS::FreeThemeLibrary, 45 },
};

// Each test swaps the library's exports; the platform's own come back after.
class ThemeLoadersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The full list is registered first so the reload below binds against it; Free comes
        // before Init because an Init on a unit that is already loaded keeps its current module,
        // as the second test shows.
        RegisterModule(u"UXTHEME.DLL", ThemeModuleExports());
        for (const TUnit& u : Units) {
            u.Free();
            u.Init();
        }
    }
};

} // namespace

TEST_F(ThemeLoadersTest, BothUnitsAreLoadedAtStartWithTheirOwnLists)
{
    for (const TUnit& u : Units) {
        SCOPED_TRACE(u.Name);
        const TThemeLibrary& lib = u.Table();
        ASSERT_TRUE(lib.Loaded);
        EXPECT_NE(lib.Module, nullptr);
        // Compares the bound count against the unit's own list rather than the whole table, so 45
        // passes for ATXPVS even though Bound checks 47 names.
        EXPECT_EQ(BoundCount(lib), u.Functions);
        // The pointers reach the platform's answers: no theme is active.
        EXPECT_EQ(lib.IsThemeActive(), FALSE);
        EXPECT_EQ(lib.OpenThemeData(nullptr, u"BUTTON"), nullptr);
    }
    // These are the two names that ATXPVS does not bind: 47 - 2 = 45.
    EXPECT_EQ(ATXPVS::ThemeLibrary().OpenThemeDataForDpi, nullptr);
    EXPECT_EQ(ATXPVS::ThemeLibrary().GetThemePartSize, nullptr);
    EXPECT_NE(LumXPVS::ThemeLibrary().Module, nullptr);
}

TEST_F(ThemeLoadersTest, LoadingAgainLoadsNothingNewAndFreeEmptiesTheTable)
{
    for (const TUnit& u : Units)
        u.Free();
    for (const TUnit& u : Units) {
        SCOPED_TRACE(u.Name);
        u.Init();
        const HMODULE module = u.Table().Module;
        // A second Init while loaded must keep the same module handle instead of loading the
        // library again.
        u.Init();
        EXPECT_EQ(u.Table().Module, module);
        u.Free();
        EXPECT_FALSE(u.Table().Loaded);
        EXPECT_EQ(u.Table().Module, nullptr);
        // Free clears every pointer as well as Loaded and Module.
        EXPECT_EQ(BoundCount(u.Table()), 0);
        // The one free undid the only load: the library is no longer loaded.
        EXPECT_EQ(GetProcAddress(module, "IsThemeActive"), nullptr);
    }
}

TEST_F(ThemeLoadersTest, ALibraryWithoutTheDpiFunctionStillLoads)
{
    // OpenThemeDataForDpi is optional for LumXPVS, so removing it leaves the unit loaded with 47 -
    // 1 = 46 pointers.
    RegisterModule(u"UXTHEME.DLL", ExportsWithout("OpenThemeDataForDpi"));
    LumXPVS::FreeThemeLibrary();
    LumXPVS::InitLumXPVS();
    const TThemeLibrary& lib = LumXPVS::ThemeLibrary();
    EXPECT_TRUE(lib.Loaded);
    EXPECT_EQ(lib.OpenThemeDataForDpi, nullptr);
    EXPECT_EQ(BoundCount(lib), 46);
}

TEST_F(ThemeLoadersTest, AMissingFunctionIsReportedAndLeavesTheUnitUnbound)
{
    struct Case {
        const char* Missing;
        const TUnit& Unit;
    };
    // Each name here is one that the given unit needs; removing it makes Init raise
    // EAssertionFailed, and the message must name that unit.
    const Case cases[] = {
        { "OpenThemeData", Units[0] },
        { "EnableTheming", Units[0] },
        { "GetThemePartSize", Units[0] },
        { "DrawThemeEdge", Units[1] },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Missing);
        RegisterModule(u"UXTHEME.DLL", ExportsWithout(c.Missing));
        c.Unit.Free();
        try {
            c.Unit.Init();
            // Reached only if Init returned without throwing.
            ADD_FAILURE() << "no assertion failure";
        } catch (const EAssertionFailed& e) {
            const String msg = e.GetMessage();
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(msg.rfind(u"Assertion failure (", 0), 0u);
            EXPECT_NE(msg.find(S(c.Unit.Name)), String::npos);
        }
        // After a failed load nothing from the partial binding is kept: the table is unloaded, has
        // no module and has no pointers.
        EXPECT_FALSE(c.Unit.Table().Loaded);
        EXPECT_EQ(c.Unit.Table().Module, nullptr);
        EXPECT_EQ(BoundCount(c.Unit.Table()), 0);
    }
}

TEST_F(ThemeLoadersTest, WithoutTheLibraryBothUnitsStayEmptyAndSilent)
{
    // With no library registered, Init must neither throw nor bind anything, and Free on that
    // empty table must be silent too.
    UnregisterModule(u"UXTHEME.DLL");
    for (const TUnit& u : Units) {
        SCOPED_TRACE(u.Name);
        u.Free();
        EXPECT_NO_THROW(u.Init());
        EXPECT_FALSE(u.Table().Loaded);
        EXPECT_EQ(BoundCount(u.Table()), 0);
        EXPECT_NO_THROW(u.Free());
    }
    // ATXPVS never binds the two functions its list lacks, whatever the library has.
    RegisterModule(u"UXTHEME.DLL", ThemeModuleExports());
    // No Free is needed first, since the earlier Init left ATXPVS unloaded.
    ATXPVS::InitThemeLibrary();
    EXPECT_EQ(BoundCount(ATXPVS::ThemeLibrary()), 45);
}
