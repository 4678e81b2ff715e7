/*
 * Checks TLumDropDown without showing it: defaults, which properties are published, streaming of
 * editor settings through TLumPersistence, value text with prefix, suffix and precision, drop-down
 * size and version, Assign, selection presets, component style tables, header and footer
 * appearance, and the drop-down button's colours. TestDropDown makes the protected editor settings
 * and the remembered user size public so tests can set and read them. Most tests are tables run in
 * a loop, with SCOPED_TRACE naming the failing row. LocaleGuard fixes the decimal and grouping
 * characters for the value-text cases.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dropdown/LumDropDown.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumItemSelector.h"
#include "dropdown/LumMultiColumnDropDown.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "foundation/LumPersistence.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/ImgList.h"
#include "tests/grid/core/LocaleGuard.h"

namespace {

// Opens the protected settings the editors and the grid use.
class TestDropDown : public TLumDropDown {
public:
    using TLumDropDown::TLumDropDown;
    using TLumCustomDropDown::SetEditType;
    using TLumCustomDropDown::SetPrecision;
    using TLumCustomDropDown::SetPrefix;
    using TLumCustomDropDown::SetSuffix;
    using TLumCustomDropDown::GetPrefix;
    using TLumCustomDropDown::GetSuffix;
    using TLumCustomDropDown::GetEditType;
    using TLumCustomDropDown::GetPrecision;
    // These read the fields that hold a remembered drop-down size; -1 means no size is remembered,
    // as Defaults checks.
    int UserWidth() const { return FUserDropDownWidth; }
    int UserHeight() const { return FUserDropDownHeight; }
    // Lets a test plant a remembered size and then see which setters keep it and which clear it.
    void RememberUserSize(int W, int H)
    {
        FUserDropDownWidth = W;
        FUserDropDownHeight = H;
    }
};

} // namespace

TEST(LumDropDown, Defaults)
{
    TestDropDown d;
    EXPECT_EQ(d.GetWidth(), 200);
    EXPECT_EQ(d.GetHeight(), 21);
    EXPECT_EQ(d.GetDropDownColor(), TColor(0xFFFFFF));
    EXPECT_EQ(d.GetDropDownColorTo(), clNone);
    EXPECT_EQ(d.GetDropDownBorderColor(), TColor(0));
    EXPECT_EQ(d.GetDropDownButtonWidth(), 17);
    EXPECT_EQ(d.GetLabelMargin(), 4);
    EXPECT_EQ(d.GetLabelPosition(), lpLeftTop);
    EXPECT_EQ(d.GetSelectionColorStyle(), scCustom);
    EXPECT_EQ(d.GetUIStyle(), tsCustom);
    EXPECT_TRUE(d.GetEditorEnabled());
    // -1 is the "nothing remembered" mark; DropDownSizeAndVersion shows that setting a width puts
    // both fields back to it.
    EXPECT_EQ(d.UserWidth(), -1);
    EXPECT_EQ(d.GetLabel(), nullptr);
}

// What a form file may set on a drop-down, and the settings left to the
// editors and the grid.
TEST(LumDropDown, PublishedProperties)
{
    TLumDropDown d;
    // The first list must be published, so a form file can set these names. The second must be
    // absent, since those settings are left to the editors and the grid.
    for (const char16_t* name : { u"Precision", u"DropDownButtonGlyph", u"DropDownButtonWidth", u"EditorEnabled",
             u"SelectionColorStyle", u"UIStyle", u"Version", u"LabelPosition", u"OnDropDown" }) {
        SCOPED_TRACE(StringToUtf8(String(name)));
        EXPECT_NE(GetPropInfo(&d, name), nullptr);
    }
    for (const char16_t* name : { u"EditType", u"Prefix", u"Suffix", u"Signed", u"ValidChars", u"LengthLimit" }) {
        SCOPED_TRACE(StringToUtf8(String(name)));
        EXPECT_EQ(GetPropInfo(&d, name), nullptr);
    }
}

// The chosen item and the settings the editors publish can be looked up by
// name, and settings saved from one editor and loaded into a new one carry them.
TEST(LumDropDown, EditorsPublishTheirValuesAndSettingsAndTheyStream)
{
    using MultiColumn = LumMultiColumnDropDown::TLumMultiColumnDropDown;
    using Grid = DuzEzirezUderArirOver::TLumRirEvozDropDown;
    // Each factory builds an editor with one column and three rows, with the adds wrapped in
    // BeginUpdate and EndUpdate. The two editors have different rows, so the indexes 2 and 1 pick
    // different texts.
    const auto NewMultiColumn = [](TComponent* Owner) -> TComponent* {
        auto* d = new MultiColumn(Owner);
        d->GetColumns()->Add();
        d->BeginUpdate();
        for (const char16_t* c : { u"Apple", u"Apricot", u"Banana" })
            d->GetItems()->Add()->GetText()->Add(c);
        d->EndUpdate();
        return d;
    };
    const auto NewGrid = [](TComponent* Owner) -> TComponent* {
        auto* d = new Grid(Owner);
        d->GetColumns()->Add();
        d->BeginUpdate();
        for (const char16_t* c : { u"Apple", u"Banana", u"Cherry" })
            d->GetItems()->Add()->GetText()->Add(c);
        d->EndUpdate();
        return d;
    };
    const auto NewSelector = [](TComponent* Owner) -> TComponent* { return new TLumCustomItemSelector(Owner); };
    // A missing list reads as "none", so a nullptr and a named list compare as different strings.
    const auto ListName = [](TCustomImageList* List) { return List ? List->GetName() : String(u"none"); };
    struct Case {
        const char* Name;
        const char16_t* Property;
        std::function<TComponent*(TComponent*)> Make;
        std::function<void(TComponent*, TCustomImageList*)> Change;
        std::function<String(TComponent*)> Read;
    };
    // In each row, Change alters only Saved, and Read turns the setting into a string, such as the
    // index followed by the item text or a boolean as "True" or "False". The ASSERT first shows
    // that the two editors differ, so a match after loading proves the stream carried the setting.
    const Case Cases[] = {
        { "multi-column item", u"ItemIndex", NewMultiColumn,
            [](TComponent* d, TCustomImageList*) { static_cast<MultiColumn*>(d)->SetItemIndex(2); },
            [](TComponent* d) {
                return IntToStr(static_cast<MultiColumn*>(d)->GetItemIndex()) + static_cast<MultiColumn*>(d)->GetText();
            } },
        { "grid item", u"ItemIndex", NewGrid,
            [](TComponent* d, TCustomImageList*) { static_cast<Grid*>(d)->SetItemIndex(1); },
            [](TComponent* d) { return IntToStr(static_cast<Grid*>(d)->GetItemIndex()) + static_cast<Grid*>(d)->GetText(); } },
        { "grid search footer", u"SearchFooter", NewGrid,
            [](TComponent* d, TCustomImageList*) { static_cast<Grid*>(d)->GetSearchFooter()->SetFindNextCaption(u"Onward"); },
            [](TComponent* d) { return static_cast<Grid*>(d)->GetSearchFooter()->GetFindNextCaption(); } },
        { "grid bands", u"Bands", NewGrid,
            [](TComponent* d, TCustomImageList*) { static_cast<Grid*>(d)->GetBands()->SetActive(true); },
            [](TComponent* d) { return BoolToStr(static_cast<Grid*>(d)->GetBands()->GetActive(), true); } },
        { "grid navigation", u"Navigation", NewGrid,
            [](TComponent* d, TCustomImageList*) { static_cast<Grid*>(d)->GetNavigation()->SetAdvanceInsert(true); },
            [](TComponent* d) { return BoolToStr(static_cast<Grid*>(d)->GetNavigation()->GetAdvanceInsert(), true); } },
        { "grid mouse actions", u"MouseActions", NewGrid,
            [](TComponent* d, TCustomImageList*) { static_cast<Grid*>(d)->GetMouseActions()->SetHotmailRowSelect(true); },
            [](TComponent* d) { return BoolToStr(static_cast<Grid*>(d)->GetMouseActions()->GetHotmailRowSelect(), true); } },
        { "grid images", u"GridImages", NewGrid,
            [](TComponent* d, TCustomImageList* List) { static_cast<Grid*>(d)->SetGridImages(List); },
            [&](TComponent* d) { return ListName(static_cast<Grid*>(d)->GetGridImages()); } },
        { "item selector images", u"Images", NewSelector,
            [](TComponent* d, TCustomImageList* List) { static_cast<TLumCustomItemSelector*>(d)->SetImages(List); },
            [&](TComponent* d) { return ListName(static_cast<TLumCustomItemSelector*>(d)->GetImages()); } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Root owns the image list and both editors, so everything in a case is freed when that
        // loop pass ends.
        TComponent Root(nullptr);
        auto* Pictures = new TCustomImageList(16, 16, &Root);
        Pictures->SetName(u"Pictures");
        // Both editors come from the same factory, so before Change they hold the same values.
        TComponent* Saved = c.Make(&Root);
        TComponent* Loaded = c.Make(&Root);
        EXPECT_NE(GetPropInfo(Saved, c.Property), nullptr);
        c.Change(Saved, Pictures);
        ASSERT_NE(c.Read(Saved), c.Read(Loaded));
        TMemoryStream Settings;
        TLumPersistence::SaveSettingsToStream(Saved, Settings);
        // Image lists are found by name among the root's components.
        TObject* const Before = GlobalRootObject;
        GlobalRootObject = &Root;
        TLumPersistence::LoadSettingsFromStream(Loaded, Settings);
        // The previous root is put back so later cases and tests resolve names as before.
        GlobalRootObject = Before;
        EXPECT_EQ(c.Read(Loaded), c.Read(Saved));
    }
}

TEST(LumDropDown, ValueText)
{
    // With a comma as the decimal character, the expected texts below use "," for decimals and "."
    // for grouping.
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    struct Case {
        TDropDownEditType type;
        short precision;
        const char16_t *prefix, *suffix, *value, *shown, *read;
    };
    // value is passed to SetText, shown is the edit text with prefix and suffix, and read is what
    // GetText returns. An empty numeric value reads as "0". Hex text is upper-cased, so "1fa" with
    // prefix "0x" shows "0x1FA". Float precision 2 turns "3" into "3,00". "Error" passes through
    // unchanged for a float, while "abc" becomes "0,0".
    const Case cases[] = {
        { etString, 0, u"$", u" kg", u"12", u"$12 kg", u"12" },
        { etString, 0, u"", u"", u"", u"", u"" },
        { etNumeric, 0, u"$", u" kg", u"", u"$0 kg", u"0" },
        { etFloat, 0, u"", u"", u"", u"0", u"0" },
        { etMoney, 0, u"", u"", u"", u"0", u"0" },
        { etHex, 0, u"", u"", u"", u"0", u"0" },
        { etHex, 0, u"0x", u"", u"1fa", u"0x1FA", u"1FA" },
        { etFloat, 2, u"", u"", u"3", u"3,00", u"3,00" },
        { etFloat, 2, u"", u"", u"Error", u"Error", u"Error" },
        { etMoney, 2, u"", u"", u"1234,5", u"1.234,50", u"1.234,50" },  // the locale's grouping
        { etMoney, 2, u"", u"", u"1.234,5", u"1.234,50", u"1.234,50" },  // grouped input reads too
        { etFloat, 1, u"", u"", u"abc", u"0,0", u"0,0" },               // not a number: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(String(c.value)) + " " + std::to_string(c.type));
        TestDropDown d;
        d.SetEditType(c.type);
        d.SetPrecision(c.precision);
        d.SetPrefix(c.prefix);
        d.SetSuffix(c.suffix);
        d.SetText(c.value);
        EXPECT_EQ(d.GetEditText(), c.shown);
        EXPECT_EQ(d.GetText(), c.read);
        // Text set from code does not count as a user change.
        EXPECT_FALSE(d.IsModified());
    }
}

TEST(LumDropDown, PrefixAndSuffixRemovedOnlyWhenPresent)
{
    struct Case {
        const char16_t *window, *read;
    };
    // SetRawText puts the window text in place as it is. GetText removes "$" only if the text
    // starts with it and " kg" only if the text ends with it.
    const Case cases[] = {
        { u"$12 kg", u"12" },
        { u"12 kg", u"12" },     // no prefix: the first character stays
        { u"$1234", u"1234" },   // the suffix was typed over: no value characters are lost
        { u"99", u"99" },
        { u"$ kg", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(String(c.window)));
        TestDropDown d;
        d.SetPrefix(u"$");
        d.SetSuffix(u" kg");
        d.SetRawText(c.window);
        EXPECT_EQ(d.GetEditText(), c.window);
        EXPECT_EQ(d.GetText(), c.read);
    }
}

TEST(LumDropDown, DropDownSizeAndVersion)
{
    TestDropDown d;
    d.SetDropDownHeight(120);
    d.RememberUserSize(300, 200);
    // A negative height is ignored, and it does not clear the remembered user size either.
    d.SetDropDownHeight(-5);
    EXPECT_EQ(d.GetDropDownHeight(), 120);  // ignored, and the user size stays
    EXPECT_EQ(d.UserWidth(), 300);
    // Setting a width stores it and clears both remembered sizes back to -1.
    d.SetDropDownWidth(250);
    EXPECT_EQ(d.GetDropDownWidth(), 250);
    EXPECT_EQ(d.UserWidth(), -1);
    EXPECT_EQ(d.UserHeight(), -1);

    // The version is fixed; SetVersion is accepted and ignored.
    EXPECT_EQ(d.GetVersion(), u"1.5.7.2");
    d.SetVersion(u"9.9.9.9");
    EXPECT_EQ(d.GetVersion(), u"1.5.7.2");
}

TEST(LumDropDown, Assign)
{
    TestDropDown source, target;
    source.SetEditType(etMoney);
    source.SetPrecision(2);
    source.SetPrefix(u"$");
    source.SetSuffix(u"!");
    source.SetDropDownColor(0x123456);
    source.SetDropDownHeight(77);
    source.SetSelectionColorStyle(scWindows7);
    source.GetButtonAppearance()->SetColor(0x010203);
    source.SetEditorEnabled(false);
    target.Assign(&source);
    EXPECT_EQ(target.GetEditType(), etMoney);
    EXPECT_EQ(target.GetPrecision(), 2);
    EXPECT_EQ(target.GetPrefix(), u"$");
    EXPECT_EQ(target.GetSuffix(), u"!");
    EXPECT_EQ(target.GetDropDownColor(), TColor(0x123456));
    EXPECT_EQ(target.GetDropDownHeight(), 77);
    EXPECT_EQ(target.GetSelectionColorStyle(), scWindows7);
    // The selection colour arrives as the scWindows7 preset value, the same one the
    // SelectionPresets table lists.
    EXPECT_EQ(target.GetSelectionColor(), TColor(0xFCEBDC));
    EXPECT_EQ(target.GetButtonAppearance()->GetColor(), TColor(0x010203));
    EXPECT_FALSE(target.GetEditorEnabled());

    // A plain edit is not a drop-down: the base class decides.
    TEdit edit;
    // The throw leaves the target as it was, which the next line checks through its edit type.
    EXPECT_THROW(target.Assign(&edit), Exception);
    EXPECT_EQ(target.GetEditType(), etMoney);
}

TEST(LumDropDown, SelectionPresets)
{
    struct Case {
        TSelectionColorStyle style;
        TColor color, colorTo;
    };
    // Each preset sets both SelectionColor and SelectionColorTo.
    const Case cases[] = {
        { scOffice2007, 0xD7FFFD, 0x58D4FC },
        { scWindowsVista, 0xFDF8F1, 0xFCEFD5 },
        { scWindows7, 0xFCEBDC, 0xFCDBC1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestDropDown d;
        d.SetSelectionColorStyle(c.style);
        EXPECT_EQ(d.GetSelectionColor(), c.color);
        EXPECT_EQ(d.GetSelectionColorTo(), c.colorTo);
        d.SetSelectionColorStyle(scCustom);  // leaves the colours
        EXPECT_EQ(d.GetSelectionColor(), c.color);
        d.SetSelectionColorStyle(c.style);
        d.SetSelectionColor(0x111111);        // a colour of one's own ends the preset
        EXPECT_EQ(d.GetSelectionColorStyle(), scCustom);
    }
}

TEST(LumDropDown, StyleAndTones)
{
    TestDropDown d;
    // As a TColor, 0x0000FF is pure red; tsCustom only records the style, so this colour survives.
    d.SetColor(0x0000FF);
    d.SetComponentStyle(tsCustom);
    EXPECT_EQ(d.GetComponentStyle(), tsCustom);
    EXPECT_EQ(d.GetColor(), TColor(0x0000FF));  // only the style is stored
    d.SetUIStyle(tsOffice2019Gray);
    EXPECT_EQ(d.GetUIStyle(), tsOffice2019Gray);
    // tsOffice2019Gray sets both the control colour and the font colour, and tsWindows10 then puts
    // them back to the window system colours.
    EXPECT_EQ(d.GetColor(), TColor(0xB8BBBE));
    EXPECT_EQ(d.GetFont()->GetColor(), TColor(0x232425));
    d.SetComponentStyle(tsWindows10);
    EXPECT_EQ(d.GetColor(), clWindow);
    EXPECT_EQ(d.GetFont()->GetColor(), clWindowText);

    TColorTones tones;
    // Only the background border tone is set, and SetColorTones copies it to the control's border
    // colour.
    tones.Background.BorderColor = 0x00AA00;
    d.SetColorTones(tones);
    EXPECT_EQ(d.GetBorderColor(), TColor(0x00AA00));
}

TEST(LumDropDown, StyleTables)
{
    struct Case {
        ROZEVizer style;
        TColor dropDown, dropDownTo, dropDownBorder;
        TColor button, buttonHot, borderDisabled, checkedTo, font;
    };
    // Columns, left to right: drop-down colour, gradient end and border, then the button
    // appearance's colour, hot colour, disabled border, checked gradient end and font colour.
    const Case cases[] = {
        // a "-" in the tables leaves the value before: the border stays black, the disabled border grey
        { tsOffice2003Blue, 0xFFFFFF, clNone, 0x000000, 0xFCE1CB, 0xEBFDFF, 0x808080, 0x4190F3, clWindowText },
        { tsWindowsVista, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFFFDF9, 0xFEF9F0, 0x808080, 0xFDF0D7, clWindowText },
        { tsWindows10, 0xFFFFFF, 0xFFFFFF, 0xE4E3E2, 0xF7F6F5, 0xF7EFE8, 0xF7F6F5, clNone, clWindowText },  // "as Col"
        { tsOffice2016Black, 0x363636, clNone, 0x444444, 0x363636, 0x6A6A6A, 0x444444, 0x575757, 0xA6A6A6 },
        { tsOffice2019Black, 0x444444, clNone, 0xADB0B3, 0x444444, 0x686868, 0xC4C4C4, 0x686868, 0xFFFFFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestDropDown d;
        d.SetComponentStyle(c.style);
        EXPECT_EQ(d.GetDropDownColor(), c.dropDown);
        EXPECT_EQ(d.GetDropDownColorTo(), c.dropDownTo);
        EXPECT_EQ(d.GetDropDownBorderColor(), c.dropDownBorder);
        TLumButtonAppearance* a = d.GetButtonAppearance();
        EXPECT_EQ(a->GetColor(), c.button);
        EXPECT_EQ(a->GetColorHot(), c.buttonHot);
        EXPECT_EQ(a->GetBorderColorDisabled(), c.borderDisabled);
        EXPECT_EQ(a->GetColorCheckedTo(), c.checkedTo);
        EXPECT_EQ(a->GetFont()->GetColor(), c.font);
    }

    // A later style with a "-" keeps what an earlier one set.
    TestDropDown d;
    d.SetComponentStyle(tsWindows7);
    d.SetComponentStyle(tsOffice2003Silver);
    // The result depends on the order styles are applied: the 0x979797 border comes from
    // tsWindows7, not from tsOffice2003Silver.
    EXPECT_EQ(d.GetDropDownBorderColor(), TColor(0x979797));

    // tsCustom touches nothing.
    TestDropDown custom;
    custom.SetComponentStyle(tsOffice2019Black);
    custom.SetComponentStyle(tsCustom);
    // The colours of tsOffice2019Black stay in place; only the stored style changes to tsCustom.
    EXPECT_EQ(custom.GetDropDownColor(), TColor(0x444444));
    EXPECT_EQ(custom.GetComponentStyle(), tsCustom);
}

TEST(LumDropDown, StyleTablesForHeaderAndFooter)
{
    struct Case {
        ROZEVizer style;
        TColor headerColor, headerColorTo, headerFont, headerBorder;
        TColor footerColor, footerColorTo, footerBorder;
    };
    const Case cases[] = {
        // the footer takes the header's colours but for two styles
        { tsOffice2003Blue, 0xFCE1CB, 0xE0A57D, 0x000000, 0x000000, 0xFCE1CB, 0xE0A57D, 0x962D00 },
        { tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0x000000, 0xFCF2DA, 0xFFFAF0, 0xFFFDF9, 0xFCF2DA },
        { tsWindowsXP, 0xFFFFFF, clBtnFace, 0x000000, 0x808080, 0xFFFFFF, clBtnFace, 0x808080 },
        { tsOffice2019Gray, 0xB8BBBE, clNone, 0x232425, 0x808080, 0xB8BBBE, clNone, 0x808080 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestDropDown d;
        d.SetComponentStyle(c.style);
        THeaderAppearance* h = d.GetDropDownHeader();
        TFooterAppearance* f = d.GetDropDownFooter();
        EXPECT_EQ(h->GetColor(), c.headerColor);
        EXPECT_EQ(h->GetColorTo(), c.headerColorTo);
        EXPECT_EQ(h->GetFont()->GetColor(), c.headerFont);
        EXPECT_EQ(h->GetBorderColor(), c.headerBorder);
        EXPECT_EQ(f->GetColor(), c.footerColor);
        EXPECT_EQ(f->GetColorTo(), c.footerColorTo);
        EXPECT_EQ(f->GetFont()->GetColor(), c.headerFont);
        EXPECT_EQ(f->GetBorderColor(), c.footerBorder);
    }
}

TEST(LumDropDown, HeaderFooterAndSizeSettings)
{
    TestDropDown d;
    EXPECT_EQ(d.GetDropDownHeader()->GetOwner(), &d);
    EXPECT_TRUE(d.GetDropDownHeader()->GetVisible());
    EXPECT_EQ(d.GetDropDownFooter()->GetHeight(), 22);
    ASSERT_NE(d.GetDropDownForm(), nullptr);
    d.GetDropDownForm()->SetBounds(0, 0, 120, 70);
    // The drop-down is sizeable by default, so its size is the drop-down form's bounds.
    EXPECT_EQ(d.GetDropDownSize().cx, 120);  // a sizeable window has its own size
    EXPECT_EQ(d.GetDropDownSize().cy, 70);

    d.SetDropDownSizeable(false);
    // Once it is not sizeable, the size stays 0 until both a width and a height have been set.
    EXPECT_EQ(d.GetDropDownSize().cx, 0);  // no content, no fixed size
    d.SetDropDownWidth(150);
    EXPECT_EQ(d.GetDropDownSize().cx, 0);  // one dimension alone is no size
    d.SetDropDownHeight(90);
    EXPECT_EQ(d.GetDropDownSize().cx, 150);
    EXPECT_EQ(d.GetDropDownSize().cy, 90);

    TestDropDown source;
    source.GetDropDownHeader()->SetCaption(u"<b>Pick</b>");
    source.GetDropDownHeader()->GetButtons()->Add()->SetCaption(u"All");
    source.GetDropDownFooter()->SetSizeGrip(false);
    d.Assign(&source);
    EXPECT_EQ(d.GetDropDownHeader()->GetCaption(), u"<b>Pick</b>");
    EXPECT_EQ(d.GetDropDownHeader()->GetButtons()->GetCount(), 1);
    EXPECT_FALSE(d.GetDropDownFooter()->GetSizeGrip());

    // The setters copy.
    THeaderAppearance header(nullptr);
    header.SetHeight(30);
    // The header pointer stays the drop-down's own object after SetDropDownHeader, so the values
    // are copied, not shared.
    d.SetDropDownHeader(&header);
    EXPECT_EQ(d.GetDropDownHeader()->GetHeight(), 30);
    EXPECT_NE(d.GetDropDownHeader(), &header);
}

TEST(LumDropDown, StylesAndTonesColourTheDropDownButton)
{
    struct Case {
        ROZEVizer style;
        TColor color, hot, down, text, textHot, textDown;
    };
    const Case cases[] = {
        { tsOffice2019White, 0xFFFFFF, 0xF2E1D5, 0xE3BDA3, 0x444648, 0x232425, 0x232425 },
        { tsOffice2019Gray, 0xB8BBBE, 0x969696, 0x666666, 0x232425, 0x232425, 0x232425 },
        { tsOffice2019Black, 0x444444, 0x686868, 0x828282, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },
        // every other style: the platform look
        { tsWindows10, clNone, clNone, clNone, clNone, clNone, clNone },
        { tsOffice2003Blue, clNone, clNone, clNone, clNone, clNone, clNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestDropDown d;
        TDropDownEditButton* b = d.GetButton();
        ASSERT_NE(b, nullptr);
        // The border colour is set first to see whether a style overwrites it, and
        // tsOffice2019Black is applied before each style so the others must really reset the
        // colours to clNone.
        b->SetButtonBorderColor(0x010101);
        d.SetComponentStyle(tsOffice2019Black);  // something to reset
        d.SetComponentStyle(c.style);
        EXPECT_EQ(b->GetButtonColor(), c.color);
        EXPECT_EQ(b->GetButtonColorHot(), c.hot);
        EXPECT_EQ(b->GetButtonColorDown(), c.down);
        EXPECT_EQ(b->GetButtonTextColor(), c.text);
        EXPECT_EQ(b->GetButtonTextColorHot(), c.textHot);
        EXPECT_EQ(b->GetButtonTextColorDown(), c.textDown);
        // the Office 2019 styles leave the button's border colour alone
        const bool office2019 = c.color != clNone;
        EXPECT_EQ(b->GetButtonBorderColor(), office2019 ? TColor(0x010101) : clNone);
    }

    TestDropDown d;
    TColorTones tones;
    // The tones map onto the button this way: Background.BrushColor to its colour, Hover to hot,
    // Selected to down, and Background.BorderColor to both the button border and the control
    // border.
    tones.Background.BrushColor = 0x111111;
    tones.Background.BorderColor = 0x222222;
    tones.Hover.BrushColor = 0x333333;
    tones.Selected.BrushColor = 0x444444;
    d.SetColorTones(tones);
    EXPECT_EQ(d.GetButton()->GetButtonColor(), TColor(0x111111));
    EXPECT_EQ(d.GetButton()->GetButtonColorHot(), TColor(0x333333));
    EXPECT_EQ(d.GetButton()->GetButtonColorDown(), TColor(0x444444));
    EXPECT_EQ(d.GetButton()->GetButtonBorderColor(), TColor(0x222222));
    EXPECT_EQ(d.GetBorderColor(), TColor(0x222222));
}

TEST(LumDropDown, ButtonNeedsADropDownOwner)
{
    TEdit edit;
    // A button needs a drop-down owner; a plain TEdit makes the constructor throw EInvalidCast.
    EXPECT_THROW(TDropDownEditButton button(&edit), EInvalidCast);
}
