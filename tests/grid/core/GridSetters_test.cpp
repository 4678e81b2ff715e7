/*
 * Checks that the grid's setters store what they should and that a few unit-level helpers behave.
 * Each setter case runs on a fresh grid whose editing and range-select options are cleared first,
 * so a case such as spreadsheet can show that its setter turned them back on. The other tests
 * cover the process-wide hint window class, natural text ordering, the version lookup for a
 * library file, the locale accessors and grid rectangle construction.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/HintWindow.h"

// ---- look and behaviour setters ----

// Range selection and editing, the selection rectangle, its resizer and
// the smart clipboard: what SpreadSheet sets up.
static bool SpreadSheetSetUp(TDedOzovedUrad& G)
{
    // Both spreadsheet cases use this check. The loop clears goEditing and goRangeSelect before
    // each write, so a true result means the setter itself added them and switched on the other
    // spreadsheet helpers.
    return G.GetSelectionRectangle() && G.GetSelectionResizer() && G.GetNavigation()->GetAllowSmartClipboard()
        && G.GetOptions().Contains(goEditing) && G.GetOptions().Contains(goRangeSelect)
        && G.GetMouseActions()->GetRangeSelectAndEdit();
}

TEST(GridSetters, WritesStoreWhatTheyShould)
{
    // One setter case: Write changes a fresh grid and Holds reads it back. Name goes into
    // SCOPED_TRACE, so a failure message shows which case broke.
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Write;
        std::function<bool(TDedOzovedUrad&)> Holds;
    };
    // The mixer factor is clamped to the range 0..100: writing 150 reads back 100 and writing -5
    // reads back 0.
    const TCase Cases[] = {
        { "mixer factor above 100", [](TDedOzovedUrad& G) { G.SetSelectionColorMixerFactor(150); },
            [](TDedOzovedUrad& G) { return G.GetSelectionColorMixerFactor() == 100; } },
        { "mixer factor below 0", [](TDedOzovedUrad& G) { G.SetSelectionColorMixerFactor(-5); },
            [](TDedOzovedUrad& G) { return G.GetSelectionColorMixerFactor() == 0; } },
        { "gradient colours as RGB",
            [](TDedOzovedUrad& G) {
                // System colours are stored as their RGB values. The last check in Holds, that the
                // stored value differs from clBtnFace, shows the symbolic value is not kept. A
                // plain RGB value such as 0x123456 passes through unchanged.
                G.SetZIDGradientFrom(clBtnFace);
                G.SetZIDGradientTo(clWindow);
                G.SetZIDGradientMirrorFrom(TColor(0x123456));
                G.SetZIDGradientMirrorTo(clHighlight);
            },
            [](TDedOzovedUrad& G) {
                return G.GetZIDGradientFrom() == ColorToRGB(clBtnFace) && G.GetZIDGradientTo() == ColorToRGB(clWindow)
                    && G.GetZIDGradientMirrorFrom() == TColor(0x123456)
                    && G.GetZIDGradientMirrorTo() == ColorToRGB(clHighlight)
                    && G.GetZIDGradientFrom() != clBtnFace;
            } },
        { "edit length limits the editor", [](TDedOzovedUrad& G) { G.SetMaxEditLength(12); },
            [](TDedOzovedUrad& G) { return G.GetMaxEditLength() == 12 && G.GetEditLimit() == 12; } },
        { "vertical alignment", [](TDedOzovedUrad& G) { G.SetVAlignment(vtaBottom); },
            [](TDedOzovedUrad& G) { return G.GetVAlignment() == vtaBottom; } },
        { "flat", [](TDedOzovedUrad& G) { G.SetFlat(true); }, [](TDedOzovedUrad& G) { return G.GetFlat(); } },
        { "show selection reaches the base grid", [](TDedOzovedUrad& G) { G.SetShowSelection(false); },
            [](TDedOzovedUrad& G) { return !G.GetShowSelection() && !G.SelectionVisible(); } },
        // Either value sets the spreadsheet behaviour up; only the flag differs.
        { "spreadsheet on",
            [](TDedOzovedUrad& G) { G.SetSpreadSheet(true); },
            [](TDedOzovedUrad& G) { return G.GetSpreadSheet() && SpreadSheetSetUp(G); } },
        { "spreadsheet off",
            [](TDedOzovedUrad& G) { G.SetSpreadSheet(false); },
            [](TDedOzovedUrad& G) { return !G.GetSpreadSheet() && SpreadSheetSetUp(G); } },
    };
    // Each case builds its own grid, so no case can see what an earlier case wrote.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr);
        // Clearing these two options makes the spreadsheet cases meaningful, because
        // SpreadSheetSetUp needs them back.
        G.SetOptions(G.GetOptions().Exclude(goEditing).Exclude(goRangeSelect));
        C.Write(G);
        EXPECT_TRUE(C.Holds(G));
    }
}

// SetUseHTMLHints changes what the shared HintWindowClass factory builds, so the effect shows on a
// window made apart from the grid. The test ends with the option off, so later code gets the plain
// class again.
TEST(GridSetters, HTMLHintsChangeTheHintWindowOfTheWholeProcess)
{
    TDedOzovedUrad G(nullptr);
    G.SetUseHTMLHints(true);
    // The factory is called with no owner, and the unique_ptr frees each window it returns,
    // including the first one when reset replaces it.
    std::unique_ptr<THintWindow> Hint(HintWindowClass(nullptr));
    EXPECT_NE(dynamic_cast<THTMLHintWindow*>(Hint.get()), nullptr);
    G.SetUseHTMLHints(false);
    Hint.reset(HintWindowClass(nullptr));
    EXPECT_EQ(dynamic_cast<THTMLHintWindow*>(Hint.get()), nullptr);
    EXPECT_FALSE(G.GetUseHTMLHints());
}

// ---- unit utilities ----

TEST(GridUnit, NaturalCompareText)
{
    struct TCase {
        const char16_t *A, *B;
        int Sign;
    };
    // Digit runs compare as numbers, so item2 sorts before item10 even though '1' < '2'. Case is
    // ignored, so Item2 equals item2. Without digits the comparison is plain text, as with abc and
    // abd.
    const TCase Cases[] = {
        { u"item2", u"item10", -1 },
        { u"item10", u"item2", 1 },
        { u"Item2", u"item2", 0 },
        { u"abc", u"abd", -1 },
        { u"file9b", u"file9a", 1 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(String(C.A) + u" " + C.B));
        const int R = NaturalCompareText(C.A, C.B);
        // Only the sign is compared. (R > 0) - (R < 0) maps any result to -1, 0 or 1; for example
        // R = -7 gives 0 - 1 = -1.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign);
    }
}

TEST(GridUnit, FileVersionOfALibrary)
{
    // A library that cannot be found yields -1.
    EXPECT_EQ(GetDllFileVersion(u"no-such-library.dll"), -1);
    // A file that exists but holds no version information.
    const String Plain = GetTempDirectory() + u"gr_unit_no_version.txt";
    {
        // The list sits in its own scope, so it is destroyed once the file has been written and
        // before the version lookup runs.
        TStringList Lines;
        Lines.Add(u"no version");
        Lines.SaveToFile(Plain);
    }
    EXPECT_EQ(GetDllFileVersion(Plain), -1);
    // The temporary file is removed so that repeated runs start clean.
    DeleteFile(Plain);
    // The common-controls library of the platform: 6.10.
    EXPECT_EQ(GetDllFileVersion(u"COMCTL32.DLL"), (6 << 16) | 10);
    // A lower-case name yields the same major number; shifting right by 16 drops the minor part
    // and leaves 6.
    EXPECT_EQ(GetDllFileVersion(u"comctl32.dll") >> 16, 6);
}

TEST(GridUnit, LocaleAccessorsAndGridRects)
{
    // The accessors read the global FormatSettings. The copy is put back at the end so other tests
    // see the original locale; failed EXPECT checks do not stop the test, so the restore still
    // runs.
    const TFormatSettings Saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    FormatSettings.ShortDateFormat = u"dd.MM.yyyy";
    FormatSettings.CurrencyString = u"EUR";
    EXPECT_EQ(LocaleDecimalSeparator(), u',');
    EXPECT_EQ(LocaleThousandSeparator(), u'.');
    EXPECT_EQ(LocaleShortDateFormat(), u"dd.MM.yyyy");
    EXPECT_EQ(LocaleCurrencyString(), u"EUR");
    FormatSettings = Saved;
    // MakeGridRect takes its four values in the same order as the TGridRect fields.
    const TGridRect R = MakeGridRect(1, 2, 3, 4);
    EXPECT_EQ(R, (TGridRect { 1, 2, 3, 4 }));
}
