/*
 * Checks the grid's behaviour setting classes in three ways. Their initial values are read by name
 * through runtime type information, and the sizes of their published property lists are pinned.
 * Their setters are tested for the notifications and linked flags they produce, and Assign is
 * tested for which fields it copies. Properties are looked up with GetPropInfo and read with
 * GetOrdProp, so a renamed or unpublished property fails the ASSERT_NE for that case rather than
 * the build.
 */
#include <gtest/gtest.h>

#include <functional>

#include "grid/core/settings/VuzUdo.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Grids.h"

namespace {

// Initial values as the published properties report them.
TEST(BehaviourSettings, InitialValues)
{
    // designed passes true as its second constructor argument. It is the only footer whose
    // FindNextCaption and HintHighlight come back with text; the plain footer's FindNextCaption is
    // empty.
    TNavigation nav;
    TMouseActions mouse;
    TSearchFooter footer;
    TSearchFooter designed(nullptr, true);
    TBands bands;
    struct TCase {
        TObject* Object;
        const char16_t* Prop;
        std::int64_t Expected;
    };
    // Booleans are expected as 0 or 1 and enumerations as their ordinal. Expected is cut to 32
    // bits along with GetOrdProp's result, so values such as 0xFF00000F compare by their low 32
    // bits, whatever sign the read gives them.
    const TCase ords[] = {
        { &nav, u"AllowInsertRow", 0 }, { &nav, u"TabToNextAtEnd", 0 }, { &nav, u"AdvanceOnEnterLoop", 1 },
        { &nav, u"SkipDisabledRows", 1 }, { &nav, u"AdvanceDirection", adLeftRight },
        { &nav, u"HomeEndKey", heFirstLastColumn }, { &nav, u"KeepScrollOnSort", 0 },
        { &mouse, u"AllColumnSize", 0 }, { &mouse, u"TouchScroll", 0 }, { &mouse, u"PreciseNodeClick", 1 },
        { &mouse, u"AutoSizeColOnDblClick", 1 }, { &mouse, u"WheelIncrement", 0 },
        { &mouse, u"FixedRowsEditor", fceEdit }, { &mouse, u"WheelActive", waFocus },
        { &mouse, u"RowSelectPersistent", 0 },
        { &footer, u"AutoSearch", 1 }, { &footer, u"Color", 0xFFFFFF }, { &footer, u"ColorTo", std::int64_t(0xFF00000F) },
        { &footer, u"SearchColumn", -1 }, { &footer, u"SearchErrorColor", 0x0000FF },
        { &footer, u"SearchColor", std::int64_t(0xFF000005) }, { &footer, u"SearchTextColor", std::int64_t(0xFF000008) },
        { &footer, u"ShowResults", 0 }, { &footer, u"Visible", 0 }, { &footer, u"IgnoreHTML", 1 },
        { &bands, u"Active", 0 }, { &bands, u"PrimaryColor", std::int64_t(0xFF000018) }, { &bands, u"PrimaryLength", 1 },
        { &bands, u"SecondaryColor", std::int64_t(0xFF000005) },
    };
    for (const TCase& k : ords) {
        SCOPED_TRACE(StringToUtf8(k.Prop));
        PPropInfo prop = GetPropInfo(k.Object, k.Prop);
        // A null PPropInfo means the name is not published on that object, and the ASSERT ends
        // this test before GetOrdProp is reached with it.
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(std::uint32_t(GetOrdProp(k.Object, prop)), std::uint32_t(k.Expected));
    }
    // TotalLength is PrimaryLength plus SecondaryLength: 1 + 1 here, 3 + 1 and then 3 + 2 in
    // SetterSideEffects, and 2 + 5 after Assign.
    EXPECT_EQ(bands.GetTotalLength(), 2);
    EXPECT_EQ(footer.GetResultFormat(), u"(%d of %d)");
    EXPECT_EQ(footer.GetFindNextCaption(), u"");
    EXPECT_EQ(designed.GetFindNextCaption(), u"Find &next");
    EXPECT_EQ(designed.GetHintHighlight(), u"Highlight occurrences");
    EXPECT_EQ(mouse.GetFixedComboValues()->GetCount(), 0);
    // Every property of the lists is published.
    EXPECT_EQ(GetPropList(&nav).size(), 50u);
    EXPECT_EQ(GetPropList(&mouse).size(), 47u);
    EXPECT_EQ(GetPropList(&footer).size(), 37u); // and the published OnChange
    EXPECT_EQ(PropType(&footer, u"OnChange"), tkMethod);
    TSyncGrid sync;
    EXPECT_EQ(GetPropList(&sync).size(), 7u);
    EXPECT_EQ(PropType(&sync, u"Grid"), tkClass);
}

TEST(BehaviourSettings, SetterSideEffects)
{
    TNavigation nav;
    int navChanges = 0;
    nav.OnChange = [&](TObject*) { ++navChanges; };
    // Three setter calls give two notifications. SetAdvanceAuto adds none either way, and
    // AdvanceOnEnter stays on after SetAdvanceAuto(false).
    nav.SetAdvanceDirection(adTopBottom);
    nav.SetAdvanceDirection(adTopBottom);
    nav.SetAdvanceInsert(true);
    EXPECT_EQ(navChanges, 2);
    nav.SetAdvanceAuto(true);
    EXPECT_TRUE(nav.GetAdvanceOnEnter());
    nav.SetAdvanceAuto(false);
    EXPECT_TRUE(nav.GetAdvanceOnEnter());
    EXPECT_EQ(navChanges, 2);

    TMouseActions mouse;
    int invalidates = 0, disables = 0, changes = 0;
    mouse.OnInvalidate = [&](TObject*) { ++invalidates; };
    mouse.OnDisableEdit = [&](TObject*) { ++disables; };
    mouse.OnChange = [&](TObject*) { ++changes; };
    // HotmailRowSelect invalidates on each change and carries DisjunctRowSelect and CheckAllCheck
    // along with its value.
    mouse.SetHotmailRowSelect(false);
    EXPECT_EQ(invalidates, 1);
    EXPECT_FALSE(mouse.GetDisjunctRowSelect());
    EXPECT_FALSE(mouse.GetCheckAllCheck());
    mouse.SetHotmailRowSelect(true);
    EXPECT_EQ(invalidates, 2);
    EXPECT_TRUE(mouse.GetDisjunctRowSelect());
    EXPECT_TRUE(mouse.GetCheckAllCheck());
    // Only one of the two EditOnDblClickOnly changes fires OnDisableEdit. Setting WheelAction to
    // the same value twice notifies once.
    mouse.SetEditOnDblClickOnly(false);
    mouse.SetEditOnDblClickOnly(true);
    EXPECT_EQ(disables, 1);
    mouse.SetWheelAction(waScroll);
    mouse.SetWheelAction(waScroll);
    EXPECT_EQ(changes, 1);
    // At run time the disjunct modes combine; under a designer they exclude.
    mouse.SetDisjunctColSelect(true);
    EXPECT_TRUE(mouse.GetDisjunctRowSelect());
    mouse.OnIsDesigning = [](TObject*, bool& d) { d = true; };
    mouse.SetDisjunctCellSelect(true);
    EXPECT_FALSE(mouse.GetDisjunctRowSelect());
    EXPECT_FALSE(mouse.GetDisjunctColSelect());
    // The Direct setter skips the designer exclusion, so CellSelect stays on alongside RowSelect.
    mouse.SetDisjunctRowSelectDirect(true);
    EXPECT_TRUE(mouse.GetDisjunctCellSelect());

    TSearchFooter footer;
    int footerChanges = 0;
    footer.OnChange = [&](TObject*) { ++footerChanges; };
    // The counter is zeroed before each step, so Changes is the notification count of that one
    // call. A colour set to its own value still notifies while the search colour does not, and
    // changing the owned font notifies through the footer.
    struct TStep { const char* Name; std::function<void()> Do; int Changes; };
    const TStep steps[] = {
        { "colour, same value still notifies", [&] { footer.SetColor(footer.GetColor()); }, 1 },
        { "caption", [&] { footer.SetHintClose(u"x"); }, 1 },
        { "search colour unchanged", [&] { footer.SetSearchColor(footer.GetSearchColor()); }, 0 },
        { "visible", [&] { footer.SetVisible(true); }, 1 },
        { "auto search", [&] { footer.SetAutoSearch(true); }, 0 },
        { "plain field", [&] { footer.SetSearchColumn(3); }, 0 },
        { "font", [&] { TFont f; f.SetName(u"Arial"); footer.SetFont(&f); }, 1 },
        { "owned font changed", [&] { footer.GetFont()->SetSize(20); }, 1 },
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        footerChanges = 0;
        s.Do();
        EXPECT_EQ(footerChanges, s.Changes);
    }
    // SetAutoSearch(true) clears LastSearch even though AutoSearch is already on at that point.
    footer.SetLastSearch(u"abc");
    footer.SetAutoSearch(true);
    EXPECT_EQ(footer.GetLastSearch(), u"");

    TBands bands;
    int bandChanges = 0;
    bands.OnChange = [&](TObject*) { ++bandChanges; };
    // With Active off, length and colour changes notify nothing yet still change TotalLength.
    // SetActive and the two SecondaryLength calls after it notify twice in all.
    bands.SetPrimaryLength(3);
    bands.SetPrimaryColor(clRed);
    EXPECT_EQ(bands.GetTotalLength(), 4);
    EXPECT_EQ(bandChanges, 0);
    bands.SetActive(true);
    bands.SetSecondaryLength(2);
    bands.SetSecondaryLength(2);
    EXPECT_EQ(bands.GetTotalLength(), 5);
    EXPECT_EQ(bandChanges, 2);

    TStringGrid owner, other;
    TSyncGrid sync(&owner);
    // Pointing the sync grid at its own owner is refused, and it keeps the grid it had before.
    sync.SetGrid(&other);
    sync.SetGrid(&owner);
    EXPECT_EQ(sync.GetGrid(), &other);
}

TEST(BehaviourSettings, AssignCopiesAllButTheExcludedFields)
{
    TNavigation navSrc, nav;
    navSrc.SetAllowInsertRow(true);
    navSrc.SetKeepScrollOnSort(true);
    navSrc.SetAdvanceDirection(adTopBottomInCol);
    int notes = 0;
    nav.OnChange = [&](TObject*) { ++notes; };
    // Assign copies AllowInsertRow and AdvanceDirection but not KeepScrollOnSort, and it raises no
    // OnChange on the target.
    nav.Assign(&navSrc);
    EXPECT_TRUE(nav.GetAllowInsertRow());
    EXPECT_FALSE(nav.GetKeepScrollOnSort());
    EXPECT_EQ(nav.GetAdvanceDirection(), adTopBottomInCol);
    EXPECT_EQ(notes, 0);

    TMouseActions mouseSrc, mouse;
    mouseSrc.SetDirectEdit(true);
    mouseSrc.SetEditOnDblClickOnly(true);
    mouseSrc.SetHotmailRowSelect(true);
    mouseSrc.SetSizeFixedRow(true);
    mouseSrc.SetSizeFixedCol(true);
    mouseSrc.SetRowSelectPersistent(true);
    mouseSrc.GetFixedComboValues()->Add(u"a");
    // The one copy heard: the grid moves its row-select flags.
    bool Heard = false;
    mouse.OnRowSelectStoreChanging
        = [&](TObject*, bool Persistent) { Heard = Persistent && !mouse.GetRowSelectPersistent(); };
    // The handler sees Persistent true while the target still reports false, so the notification
    // comes before the new value is stored.
    mouse.Assign(&mouseSrc);
    EXPECT_TRUE(Heard);
    struct TCase { const char* Name; bool Got, Expected; };
    // True marks a field that Assign copied. False marks one left at the target's default even
    // though the source had it set.
    const TCase mouseCases[] = {
        { "DirectEdit", mouse.GetDirectEdit(), true },
        { "DisjunctRowSelect", mouse.GetDisjunctRowSelect(), true },
        { "SizeFixedCol", mouse.GetSizeFixedCol(), true },
        { "RowSelectPersistent", mouse.GetRowSelectPersistent(), true },
        { "EditOnDblClickOnly", mouse.GetEditOnDblClickOnly(), false },
        { "HotmailRowSelect", mouse.GetHotmailRowSelect(), false },
        { "SizeFixedRow", mouse.GetSizeFixedRow(), false },
        { "FixedComboValues", mouse.GetFixedComboValues()->GetCount() > 0, false },
    };
    for (const TCase& k : mouseCases) {
        SCOPED_TRACE(k.Name);
        EXPECT_EQ(k.Got, k.Expected);
    }

    TSearchFooter footerSrc, footer;
    footerSrc.SetAutoSearch(false);
    footerSrc.SetSearchFixedCells(true);
    footerSrc.SetSearchHiddenRows(true);
    footerSrc.SetHintFindNext(u"next");
    footerSrc.GetFont()->SetName(u"Courier New");
    // AutoSearch and SearchFixedCells keep the target's values. SearchHiddenRows, the hint and the
    // font name are copied, the font into the footer's own font object.
    footer.Assign(&footerSrc);
    EXPECT_TRUE(footer.GetAutoSearch());
    EXPECT_FALSE(footer.GetSearchFixedCells());
    EXPECT_TRUE(footer.GetSearchHiddenRows());
    EXPECT_EQ(footer.GetHintFindNext(), u"next");
    EXPECT_EQ(footer.GetFont()->GetName(), u"Courier New");
    EXPECT_NE(footer.GetFont(), footerSrc.GetFont());

    TBands bandsSrc, bands;
    bandsSrc.SetPrimaryLength(2);
    bandsSrc.SetSecondaryLength(5);
    bands.Assign(&bandsSrc);
    EXPECT_EQ(bands.GetTotalLength(), 7);

    TStringGrid owner, other;
    TSyncGrid syncSrc(&other), sync(&owner);
    syncSrc.SetMoveRow(true);
    syncSrc.SetGrid(&owner);
    sync.Assign(&syncSrc); // the source follows our owner: ignored here
    EXPECT_EQ(sync.GetGrid(), nullptr);
    EXPECT_TRUE(sync.GetMoveRow());

    TFocusHelper helperSrc, helper;
    helperSrc.SetEnabled(true);
    helper.Assign(&helperSrc);
    EXPECT_TRUE(helper.GetEnabled());
    // Another class: nothing happens.
    helper.SetEnabled(false);
    helper.Assign(&bands);
    EXPECT_FALSE(helper.GetEnabled());
}

} // namespace
