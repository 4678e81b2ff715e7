// The grid's style presets, colour tones, XP schemes and Office theme
// following; the formatted text of a numeric cell.

#include <gtest/gtest.h>

#include <memory>

#include "LocaleGuard.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/Registry.h"

namespace {

// Short name for clNone, used in the tables wherever the grid is expected to report clNone for a
// gradient end or colour.
constexpr TColor None = clNone;

// Each case gets its own grid with no owner, held in a unique_ptr so it is destroyed when the
// case's scope ends and no state carries over.
std::unique_ptr<TDedOzovedUrad> NewGrid() { return std::make_unique<TDedOzovedUrad>(nullptr); }

// One row of the fixed-cell table: the preset applied, the look it must select, and the four
// gradient ends it must leave in the fixed-gradient state.
struct TFixedCase {
    TRirEvozStyle Style;
    TGridLook Look;
    TColor Border; // clDefault: not set by the style
    TColor From, To, MirrorFrom, MirrorTo;
};

} // namespace

TEST(GridStyles, FixedCellGradientAndLookOfAStyle)
{
    // Rows without a mirror gradient expect clNone in both mirror ends; the 2013 and 2019 rows
    // also name a border colour the style must set.
    const TFixedCase Cases[] = {
        { gsOffice2003Blue, glXP, clDefault, TColor(0xFCE1CB), TColor(0xE0A57D), None, None },
        { gsOffice2007Obsidian, glOffice2007, clDefault, TColor(0xF7F7F7), TColor(0xDEDEDE), None, None },
        { gsWindowsVista, glVista, clDefault, TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFAF8F7), TColor(0xF4F2F1) },
        { gsWindows7, glWin7, clDefault, TColor(0xFDFCFA), TColor(0xFAF0E6), TColor(0xF4E6DC), TColor(0xF7E9DD) },
        { gsOffice2013Gray, glOffice2007, TColor(0xABABAB), TColor(0xF3F3F3), TColor(0xF3F3F3), TColor(0xF3F3F3),
            TColor(0xF3F3F3) },
        { gsOffice2019Black, glCustom, TColor(0x999999), TColor(0x262626), TColor(0x262626), TColor(0x262626),
            TColor(0x262626) },
    };
    for (const TFixedCase& C : Cases) {
        // The style is traced as an integer so a failing expectation names the preset that
        // produced it.
        SCOPED_TRACE(int(C.Style));
        auto G = NewGrid();
        // Read before SetStyle, so a style that leaves the border alone can be told apart from one
        // that happens to set the same colour.
        const TColor BorderBefore = G->GetBorderColor();
        G->SetStyle(C.Style);
        EXPECT_EQ(G->GetLook(), C.Look);
        const auto S = G->GetFixedGradientState();
        EXPECT_EQ(S.From, C.From);
        EXPECT_EQ(S.To, C.To);
        EXPECT_EQ(S.MirrorFrom, C.MirrorFrom);
        EXPECT_EQ(S.MirrorTo, C.MirrorTo);
        // The border is checked three ways: an explicit colour must match, clDefault with the XP
        // look must keep the earlier border, and clDefault with any other look is not checked.
        if (C.Border != clDefault) {
            EXPECT_EQ(G->GetBorderColor(), C.Border);
        } else if (C.Look == glXP) {
            EXPECT_EQ(G->GetBorderColor(), BorderBefore);
        }
        // The search footer takes the gradient's ends.
        EXPECT_EQ(G->GetSearchFooter()->GetColor(), C.From);
        // The footer's second colour is the mirror end, not To, so for gsOffice2003Blue the
        // footer's ColorTo is clNone.
        EXPECT_EQ(G->GetSearchFooter()->GetColorTo(), C.MirrorTo);
    }
    auto G = NewGrid();
    // Office2019Gray is checked apart from the table because its fixed colour, not only its
    // gradient, is set.
    G->SetStyle(gsOffice2019Gray);
    EXPECT_EQ(G->GetFixedColor(), TColor(0x666666));
}

TEST(GridStyles, HoverPressedAndSortedHeaderColours)
{
    struct TCase {
        TRirEvozStyle Style;
        TColor HoverFrom, HoverMirrorTo, HoverBorder, DownFrom, DownBorder, Header, HeaderMirrorTo;
    };
    const TCase Cases[] = {
        { gsOffice2007Luna, TColor(0xE4E2DF), TColor(0xD2C5BC), TColor(0xB79F87), TColor(0xE4C19D), TColor(0xE4C19D),
            None, None },
        { gsWindows7, TColor(0xFEFBF8), TColor(0xE8D2C1), TColor(0xEEE8E3), TColor(0xF1E8DD), TColor(0xD5BCAA),
            TColor(0xFCF9F2), TColor(0xF6ECD8) },
        { gsOffice2010Silver, TColor(0x6BDFFF), TColor(0xE6FCFF), TColor(0x3ABFE8), TColor(0x5BD5FF), TColor(0x308AC2),
            TColor(0xAAAAAA), TColor(0xAAAAAA) },
        { gsWindows10, TColor(0xF7EFE8), TColor(0xF7EFE8), TColor(0xF9CEA4), TColor(0xF7E0C9), TColor(0xE4A262),
            TColor(0xF7F6F5), TColor(0xF7F6F5) },
        // No application colour: white hover and pressed states.
        { gsOffice2016White, TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xB1B1B1), TColor(0xFFFFFF), TColor(0xABABAB),
            TColor(0xFFFFFF), TColor(0xFFFFFF) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Style));
        auto G = NewGrid();
        // A sorted header colour of an earlier style never survives.
        G->GetSortSettings()->SetHeaderColor(TColor(0x123456));
        G->SetStyle(C.Style);
        const auto S = G->GetFixedGradientState();
        // Hover and pressed colours live in the same fixed-gradient state as the plain gradient,
        // so one read covers them all.
        EXPECT_EQ(S.HoverFrom, C.HoverFrom);
        EXPECT_EQ(S.HoverMirrorTo, C.HoverMirrorTo);
        EXPECT_EQ(S.HoverBorder, C.HoverBorder);
        EXPECT_EQ(S.DownFrom, C.DownFrom);
        EXPECT_EQ(S.DownBorder, C.DownBorder);
        EXPECT_EQ(G->GetSortSettings()->GetHeaderColor(), C.Header);
        EXPECT_EQ(G->GetSortSettings()->GetHeaderMirrorColorTo(), C.HeaderMirrorTo);
    }
}

TEST(GridStyles, SelectionActiveCellLinesAndFonts)
{
    struct TCase {
        TRirEvozStyle Style;
        TColor Selection, SelectionTo, SelectionText;
        TGridSelectionStyle SelectionStyle;
        TColor Active, ActiveTo, Line, FixedLine, FixedFont, ActiveFont;
    };
    // Several rows give SelectionColorTo as clNone, so the selection is drawn without a gradient;
    // only the 2003 Olive row has a second selection colour.
    const TCase Cases[] = {
        { gsOffice2003Olive, TColor(0x94E6FB), TColor(0x1595EE), TColor(0), ssDefault, TColor(0x94E6FB),
            TColor(0x1595EE), TColor(0xC0C0C0), TColor(0x808080), TColor(0), clWindowText },
        { gsWindowsXP, clHighlight, None, clHighlightText, ssDefault, clBtnFace, clBtnFace, TColor(0xC0C0C0),
            TColor(0x808080), TColor(0), clWindowText },
        { gsWindows7, TColor(0xEACAB6), None, TColor(0), ssWin7, TColor(0xFCEBDC), TColor(0xFCDBC1), TColor(0xECECF0),
            TColor(0xD4D2D1), TColor(0), clWindowText },
        { gsOffice2013White, TColor(0xDAA026), None, TColor(0xFFFFFF), ssDefault, TColor(0xEEEEEE), TColor(0xEEEEEE),
            TColor(0xD4D4D4), TColor(0xD4D4D4), TColor(0), clWindowText },
        { gsOffice2016Gray, TColor(0xC6C6C6), None, TColor(0), ssDefault, TColor(0x262626), TColor(0x262626),
            TColor(0xD4D4D4), TColor(0xD3D3D3), TColor(0xFFFFFF), TColor(0xFFFFFF) },
        { gsOffice2019White, TColor(0xD1B9A5), None, TColor(0), ssDefault, TColor(0xB0784A), TColor(0xB0784A),
            TColor(0xD4D4D4), TColor(0xABABAB), TColor(0x3B3B3B), TColor(0x444648) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Style));
        auto G = NewGrid();
        G->SetStyle(C.Style);
        EXPECT_EQ(G->GetSelectionColor(), C.Selection);
        EXPECT_EQ(G->GetSelectionColorTo(), C.SelectionTo);
        EXPECT_EQ(G->GetSelectionTextColor(), C.SelectionText);
        EXPECT_EQ(G->GetSelectionStyle(), C.SelectionStyle);
        EXPECT_EQ(G->GetActiveCellColor(), C.Active);
        EXPECT_EQ(G->GetActiveCellColorTo(), C.ActiveTo);
        EXPECT_EQ(G->GetGridLineColor(), C.Line);
        EXPECT_EQ(G->GetGridFixedLineColor(), C.FixedLine);
        // The font colours are checked because the dark 2016 Gray row turns both fonts white while
        // the other rows keep black and clWindowText.
        EXPECT_EQ(G->GetFixedFont()->GetColor(), C.FixedFont);
        EXPECT_EQ(G->GetActiveCellFont()->GetColor(), C.ActiveFont);
    }
}

TEST(GridStyles, ApplicationColourTintsOffice2016And2019)
{
    // AC: red 0x60, green 0x50, blue 0x40. L60 and L20 scale each channel.
    const TColor AC = TColor(0x405060);
    // Each channel of AC is scaled and rounded: for L60 red 0x60 is 96, times 1.6 is 153.6, giving
    // 0x9A; for L20, 96 times 1.2 is 115.2, giving 0x73.
    const TColor L60 = TColor(0x66809A), L20 = TColor(0x4D6073);

    auto G = NewGrid();
    // This takes a component style rather than a preset, and GetUIStyle must then report that same
    // component style.
    G->SetComponentStyleAndAppColor(tsOffice2016White, AC);
    auto S = G->GetFixedGradientState();
    EXPECT_EQ(S.HoverFrom, L60);
    EXPECT_EQ(S.HoverMirrorTo, L60);
    EXPECT_EQ(S.DownFrom, L20);
    EXPECT_EQ(G->GetActiveCellFont()->GetColor(), AC);
    EXPECT_EQ(G->GetUIStyle(), tsOffice2016White);

    // Applied to the same grid, so the 2019 values replace those set by the 2016 call just before.
    G->SetComponentStyleAndAppColor(tsOffice2019White, AC);
    EXPECT_EQ(G->GetActiveCellColor(), AC);
    EXPECT_EQ(G->GetActiveCellColorTo(), AC);
    EXPECT_EQ(G->GetSelectionColor(), L20);
    // A bright channel stops at 255.
    G->SetComponentStyleAndAppColor(tsOffice2019Gray, TColor(0x10E0F0));
    // Red 0xF0 and green 0xE0 times 1.6 pass 255 and are clamped to 0xFF, while blue 0x10 is 16,
    // times 1.6 is 25.6, giving 0x1A.
    EXPECT_EQ(G->GetFixedGradientState().HoverFrom, TColor(0x1AFFFF));
}

TEST(GridStyles, ControlLookGradientPropertiesAfterAStyle)
{
    struct TCase {
        TRirEvozStyle Style;
        TColor From, To, MirrorFrom, MirrorTo;
    };
    // Vista has only mirror ends and Whidbey has no gradient, so the control look must report
    // clNone exactly where the style sets nothing.
    const TCase Cases[] = {
        { gsOffice2003Blue, TColor(0xFCE1CB), TColor(0xE0A57D), None, None },
        { gsWindowsVista, None, None, TColor(0xFAF8F7), TColor(0xF4F2F1) },
        { gsOffice2019Gray, TColor(0x666666), TColor(0x666666), TColor(0x666666), TColor(0x666666) },
        { gsWhidbey, None, None, None, None },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Style));
        auto G = NewGrid();
        G->SetStyle(C.Style);
        // The control look is read after SetStyle, which shows the style copies its gradient into
        // it as well as into the grid's fixed state.
        TControlLook* L = G->GetControlLook();
        EXPECT_EQ(L->GetFixedGradientFrom(), C.From);
        EXPECT_EQ(L->GetFixedGradientTo(), C.To);
        EXPECT_EQ(L->GetFixedGradientMirrorFrom(), C.MirrorFrom);
        EXPECT_EQ(L->GetFixedGradientMirrorTo(), C.MirrorTo);
    }
}

TEST(GridStyles, UnchangedCellsKeepThePreviousStylesValues)
{
    auto G = NewGrid();
    G->SetStyle(gsWindowsVista);
    // Silver is applied over Vista; its plain From is set, but the mirror ends still hold Vista's
    // values, so Silver does not write them.
    G->SetStyle(gsOffice2007Silver);
    auto S = G->GetFixedGradientState();
    EXPECT_EQ(S.From, TColor(0xF3F3F1));
    EXPECT_EQ(S.MirrorFrom, TColor(0xFAF8F7));
    EXPECT_EQ(S.MirrorTo, TColor(0xF4F2F1));

    // Over Office2003Blue, whose mirror ends are clNone, the same Silver preset leaves clNone,
    // confirming the mirror ends come from the earlier style.
    G->SetStyle(gsOffice2003Blue);
    G->SetStyle(gsOffice2007Silver);
    S = G->GetFixedGradientState();
    EXPECT_EQ(S.MirrorFrom, None);
    EXPECT_EQ(S.MirrorTo, None);
}

TEST(GridStyles, CustomStoresOnlyAndCustomPresetResetsTheCommonPart)
{
    auto G = NewGrid();
    G->SetStyle(gsOffice2013White);
    const TColor Selection = G->GetSelectionColor();
    // Selecting the custom component style only records it: the selection colour and look from the
    // 2013 preset stay as they were.
    G->SetComponentStyle(tsCustom);
    EXPECT_EQ(G->GetUIStyle(), tsCustom);
    EXPECT_EQ(G->GetSelectionColor(), Selection);
    EXPECT_EQ(G->GetLook(), glOffice2007);

    // The custom preset, unlike the custom component style, resets the shared colours and fonts to
    // system values while keeping the Office 2007 look.
    G->SetStyle(gsCustom);
    EXPECT_EQ(G->GetSelectionColor(), clHighlight);
    EXPECT_EQ(G->GetSelectionTextColor(), clHighlightText);
    EXPECT_EQ(G->GetFixedFont()->GetColor(), TColor(0));
    EXPECT_EQ(G->GetFont()->GetColor(), clWindowText);
    EXPECT_EQ(G->GetLook(), glOffice2007);
}

TEST(GridStyles, StylingInterfaceResetsMetroScrollingAndStylesOwnedEditors)
{
    // A drop-down editor as far as styling goes: any component of the grid
    // that takes a style or tones.
    struct TStyledEditor : TComponent, ILumStyle, ILumTones {
        using TComponent::TComponent;
        // The editor only records what it is given, so the test can see whether the grid passed
        // the style and tones on to it.
        void SetComponentStyle(ROZEVizer AStyle) override { Style = AStyle; }
        void SetColorTones(const TColorTones& ATones) override { Tones = ATones; }
        ROZEVizer Style { tsCustom };
        TColorTones Tones;
    };
    auto G = NewGrid();
    // The editor is created with the grid as its owner, which is how the grid can find it among
    // its components when a style or tones arrive.
    auto* Editor = new TStyledEditor(G.get());
    // The grid is queried through its TComponent base for the styling interface; without it the
    // test stops here.
    ILumStyle* Styled = Supports<ILumStyle>(static_cast<TComponent*>(G.get()));
    ASSERT_NE(Styled, nullptr);
    // Metro scrolling is switched on first so that the style call can be seen to reset it to
    // normal.
    G->SetScrollType(ssMetro);
    Styled->SetComponentStyle(tsOffice2016Black);
    EXPECT_EQ(G->GetScrollType(), ssNormal);
    EXPECT_EQ(G->GetUIStyle(), tsOffice2016Black);
    EXPECT_EQ(G->GetBorderColor(), TColor(0x999999));
    EXPECT_EQ(Editor->Style, tsOffice2016Black);

    TColorTones Tones;
    // Tones built by MetroColorTones are sent to the grid, and the editor must receive a value
    // equal to them.
    MetroColorTones(true, TColor(0xD77800), TColor(0), Tones);
    G->SetColorTones(Tones);
    EXPECT_EQ(Editor->Tones, Tones);
}

TEST(GridStyles, ColorTonesMakeTheMetroLook)
{
    // Each tone holds three colours; the checks below show that Background's first and third give
    // the grid colour and font colour, and that Foreground's first and third give the fixed colour
    // and fixed font colour.
    TColorTones T;
    T.Background = { TColor(0xF0F0F0), TColor(0xA0A0A0), TColor(0x101010) };
    T.Foreground = { TColor(0x643200), TColor(0x502800), TColor(0xFFFFFF) };
    T.Selected = { TColor(0xD77800), TColor(0xC06000), TColor(0xFEFEFE) };
    T.Hover = { TColor(0xE0B080), TColor(0xC09060), TColor(0) };
    auto G = NewGrid();
    G->SetColorTones(T);
    // Setting tones also changes the look, flat mode, scroll type, border and control glyphs, not
    // just the colours.
    EXPECT_EQ(G->GetColorTones(), T);
    EXPECT_EQ(G->GetLook(), glClassic);
    EXPECT_TRUE(G->GetFlat());
    EXPECT_EQ(G->GetScrollType(), ssMetro);
    EXPECT_EQ(G->GetFixedColor(), TColor(0x643200));
    EXPECT_EQ(G->GetFixedFont()->GetColor(), TColor(0xFFFFFF));
    EXPECT_EQ(G->GetFixedFont()->GetName(), DefaultUIFontName());
    EXPECT_EQ(G->GetColor(), TColor(0xF0F0F0));
    EXPECT_EQ(G->GetFont()->GetColor(), TColor(0x101010));
    EXPECT_EQ(G->GetSelectionColor(), TColor(0xD77800));
    EXPECT_EQ(G->GetSelectionTextColor(), TColor(0xFEFEFE));
    // The selection takes Selected's first and third colours and drops any gradient, so its second
    // colour is clNone.
    EXPECT_EQ(G->GetSelectionColorTo(), None);
    EXPECT_EQ(G->GetGridLineColor(), TColor(0xE6E6E6));
    // 20 percent darker: each channel times 0.8.
    EXPECT_EQ(G->GetGridFixedLineColor(), TColor(0x502800));
    EXPECT_EQ(G->GetBorderStyle(), bsNone);
    EXPECT_EQ(G->GetControlLook()->GetControlStyle(), RirEvoz::csGlyph);
    // Glyphs are built for checked and radio-on states only; the grayed glyph stays empty.
    EXPECT_FALSE(G->GetControlLook()->GetCheckedGlyph()->Empty());
    EXPECT_FALSE(G->GetControlLook()->GetRadioOnGlyph()->Empty());
    EXPECT_TRUE(G->GetControlLook()->GetGrayedGlyph()->Empty());
    EXPECT_TRUE(G->GetControlLook()->GetFlatButton());
    EXPECT_EQ(G->GetSearchFooter()->GetColorTo(), TColor(0x643200));
    EXPECT_EQ(G->GetCellNode()->GetNodeType(), cnFlat);
}

TEST(GridStyles, XPColourSchemes)
{
    struct TCase {
        TXPColorScheme Scheme;
        TColor From, To, MirrorFrom, Active, ActiveTo, Footer, FooterTo;
    };
    const TCase Cases[] = {
        { xpBlue, TColor(0xFCE1CB), TColor(0xE0A57D), None, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xFCE1CB),
            TColor(0xE0A57D) },
        { xpGreen, TColor(0xCFF0EA), TColor(0x8CC0B1), None, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xCFF0EA),
            TColor(0x8CC0B1) },
        { vistaAero, TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFAF8F7), TColor(0x94E6FB), TColor(0x1595EE),
            TColor(0xECE2E1), TColor(0xB39698) },
        { xpNone, TColor(0xFFFFFF), clBtnFace, None, TColor(0xFFFFFF), TColor(0xFFD9B3), TColor(0xFFFFFF),
            TColor(0xFFD9B3) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Scheme));
        auto G = NewGrid();
        G->SetTheme(C.Scheme);
        const auto S = G->GetFixedGradientState();
        EXPECT_EQ(S.From, C.From);
        EXPECT_EQ(S.To, C.To);
        EXPECT_EQ(S.MirrorFrom, C.MirrorFrom);
        EXPECT_EQ(G->GetActiveCellColor(), C.Active);
        EXPECT_EQ(G->GetActiveCellColorTo(), C.ActiveTo);
        EXPECT_EQ(G->GetSearchFooter()->GetColor(), C.Footer);
        EXPECT_EQ(G->GetSearchFooter()->GetColorTo(), C.FooterTo);
        // Every scheme except xpNone also copies From into the control look; xpNone leaves the
        // control look's gradient at clNone.
        EXPECT_EQ(G->GetControlLook()->GetFixedGradientFrom(), C.Scheme == xpNone ? None : C.From);
    }
}

namespace {

// Counts the presets applied.
struct TCountingGrid : TDedOzovedUrad {
    using TDedOzovedUrad::TDedOzovedUrad;
    // Counts each preset application and records the last one before handing on to the grid, so
    // the test can see how often theme following applies a style.
    void SetStyleAndAppColor(TRirEvozStyle AStyle, TColor AppColor) override
    {
        ++Applied;
        Last = AStyle;
        TDedOzovedUrad::SetStyleAndAppColor(AStyle, AppColor);
    }
    int Applied { 0 };
    TRirEvozStyle Last { gsCustom };
};

// The registry key under which the test writes the theme value the grid is expected to follow.
const String Office16 = u"Software\\Microsoft\\Office\\16.0\\Common";

// Writes the theme number under the current user's key, creating the key if needed; the ASSERT in
// this void helper ends only the helper on failure.
void SetOfficeTheme(int Theme)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(Office16, true));
    Reg.WriteInteger(u"UI Theme", Theme);
}

} // namespace

TEST(GridStyles, OfficeThemeIsFollowedOncePerChange)
{
    // The destructor removes the parent key even when an ASSERT ends the test early, so no theme
    // value is left in the registry.
    struct TCleanUp {
        ~TCleanUp()
        {
            TRegistry Reg;
            Reg.SetRootKey(HKEY_CURRENT_USER);
            Reg.DeleteKey(u"Software\\Microsoft\\Office\\16.0");
        }
    } CleanUp;
    TCountingGrid G(nullptr);
    SetOfficeTheme(0);
    // With AutoThemeAdapt off, reading the theme applies nothing.
    G.AdaptToOfficeTheme();
    EXPECT_EQ(G.Applied, 0) << "AutoThemeAdapt is off";

    G.SetAutoThemeAdapt(true);
    // Theme 0 maps to the 2019 White preset here, and the grid stores that theme as its old theme.
    G.AdaptToOfficeTheme();
    EXPECT_EQ(G.Applied, 1);
    EXPECT_EQ(G.Last, gsOffice2019White);
    EXPECT_EQ(G.GetOldOfficeTheme(), ot2019White);
    // Repeated calls with the theme unchanged match the stored old theme, so no further preset is
    // applied and the count stays at 1.
    G.AdaptToOfficeTheme();
    G.AdaptToOfficeTheme();
    EXPECT_EQ(G.Applied, 1);

    // The theme notifier's message and the platform's theme change reach it.
    SetOfficeTheme(4);
    // Both messages arrive after theme 4 is written, yet only one preset is applied: the first one
    // changes the stored theme, so the second sees no change.
    TMessage Notified { WM_OFFICETHEMECHANGED };
    G.Dispatch(Notified);
    TMessage ThemeChanged { WM_THEMECHANGED };
    G.Dispatch(ThemeChanged);
    EXPECT_EQ(G.Applied, 2);
    EXPECT_EQ(G.Last, gsOffice2019Black);
    EXPECT_EQ(G.GetUIStyle(), tsOffice2019Black);
}

TEST(GridStyles, OfficeThemesMapToTheirStyles)
{
    // An unknown theme maps to the custom style; the other pairs check one theme from each Office
    // generation.
    const std::pair<TOfficeTheme, ROZEVizer> Cases[] = { { ot2003Olive, tsOffice2003Olive },
        { ot2007Silver, tsOffice2007Silver }, { ot2007Black, tsOffice2007Obsidian },
        { ot2013Silver, tsOffice2013LightGray }, { ot2016Black, tsOffice2016Black }, { otUnknown, tsCustom } };
    for (const auto& [Theme, Style] : Cases) {
        SCOPED_TRACE(int(Theme));
        EXPECT_EQ(TDedOzovedUrad::OfficeThemeStyle(Theme), Style);
    }
}

// ---- the formatted text of a cell ----


TEST(GridFormattedCell, NumbersThroughTheFloatFormat)
{
    // The decimal separator is fixed to a dot, so parsing "1234.5" and formatting "1,234.50" do
    // not depend on the machine's locale.
    LocaleGuard Locale(LocaleGuard::DotDecimal);
    struct TCase {
        const char* Name;
        TFormatType Type;
        String Format;
        String Cell, Shown;
    };
    // Excel-style formats can have a negative section, as in "0;(0)" turning -3 into (3), and can
    // carry colour tags that add nothing to the text; text that is not a number, a printf pattern
    // that fails, or an empty format leaves the cell text as it is.
    const TCase Cases[] = {
        { "excel grouping", ftExcel, u"#,##0.00", u"1234.5", u"1,234.50" },
        { "excel sections", ftExcel, u"0;(0)", u"-3", u"(3)" },
        { "excel colour tag", ftExcel, u"[Red]0.0", u"2", u"2.0" },
        { "excel scientific text", ftExcel, u"0.00", u"1.5E3", u"1500.00" },
        { "text is no number", ftExcel, u"0.00", u"abc", u"abc" },
        { "printf float", ftVCL, u"%.1f", u"2.25", u"2.3" },
        { "printf integer", ftVCL, u"%d", u"42", u"42" },
        { "a failing pattern keeps the text", ftVCL, u"%s", u"2.5", u"2.5" },
        { "no format keeps the text", ftExcel, u"", u"7", u"7" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr);
        G.SetFormatType(C.Type);
        // The handler is passed IsFloat as false, says the cell is a float, and supplies the row's
        // format; C is captured by reference, which holds only during this iteration.
        G.OnGetFloatFormat = [&](TObject*, int, int, bool& IsFloat, String& Format) {
            EXPECT_FALSE(IsFloat);
            IsFloat = true;
            Format = C.Format;
        };
        G.SetCells(1, 1, C.Cell);
        EXPECT_EQ(G.GetFormattedCell(1, 1), C.Shown);
    }
    TDedOzovedUrad G(nullptr);
    G.SetFormatType(ftExcel);
    G.SetCells(1, 1, u"1234.5");
    // With no handler no format is asked for, so the stored text is returned as it is.
    EXPECT_EQ(G.GetFormattedCell(1, 1), u"1234.5") << "without a handler the text stays";
    G.OnGetFloatFormat = [](TObject*, int, int, bool&, String& Format) { Format = u"0.00"; };
    // A handler that gives a format but leaves IsFloat false still returns the unformatted text.
    EXPECT_EQ(G.GetFormattedCell(1, 1), u"1234.5") << "a handler that does not say float keeps the text";
}

// A descendant's export text is what the painter and the measurer format.
TEST(GridFormattedCell, StartsFromTheExportText)
{
    struct TExportGrid : TDedOzovedUrad {
        using TDedOzovedUrad::TDedOzovedUrad;
        // The overridden export text adds "0", so the stored "2.5" reaches the formatter as
        // "2.50".
        String ExportCell(int ACol, int ARow) override { return TDedOzovedUrad::ExportCell(ACol, ARow) + u"0"; }
    };
    LocaleGuard Locale(LocaleGuard::DotDecimal);
    TExportGrid G(nullptr);
    G.SetCells(1, 1, u"2.5");
    // Without a handler the formatted text is the export text itself, which shows that formatting
    // starts from ExportCell rather than from the stored cell.
    EXPECT_EQ(G.GetFormattedCell(1, 1), u"2.50");
    G.OnGetFloatFormat = [](TObject*, int, int, bool& IsFloat, String& Format) {
        IsFloat = true;
        Format = u"%.3f";
    };
    // The printf pattern formats the exported 2.50 as 2.500.
    EXPECT_EQ(G.GetFormattedCell(1, 1), u"2.500");
}
