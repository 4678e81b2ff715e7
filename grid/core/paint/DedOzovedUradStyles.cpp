// The grid's style presets: one call recolours the fixed cells, their
// hover and pressed gradients, the sorted column's header, the selection,
// the active cell, the grid lines and some font colours for one of the
// application's named styles, for colour tones or for an older XP scheme,
// and follows the user's Office theme when asked to.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/paint/GridPainters.h"
#include "platform/rtl/MathUtils.h"

namespace {

// "Leave the value as it is" in the tables below.
constexpr TColor Keep = TColor(0x40000000);
// None writes clNone into the field, while Keep skips the write; a row can clear a gradient stop
// or leave it alone.
constexpr TColor None = clNone;

// One row per style. A nullopt Look skips SetLook. Border and Fixed equal to Keep skip their
// setters. The four gradient stops go through Apply into the FLumGrad fields.
struct TPresetFixed {
    std::optional<TGridLook> Look;
    TColor Border, Fixed, From, To, MirrorFrom, MirrorTo;
};

// Look, border, fixed colour and the fixed-cell gradient, in TRirEvozStyle order.
const TPresetFixed FixedPresets[] = {
    /* Office2003Blue */ { glXP, Keep, Keep, TColor(0xFCE1CB), TColor(0xE0A57D), None, None },
    /* Office2003Silver */ { glXP, Keep, Keep, TColor(0xECE2E1), TColor(0xB39698), None, None },
    /* Office2003Olive */ { glXP, Keep, Keep, TColor(0xCFF0EA), TColor(0x8CC0B1), None, None },
    /* Office2003Classic */ { glXP, Keep, Keep, TColor(0xFFFFFF), TColor(0xCCD4D8), None, None },
    /* Office2007Luna */ { glOffice2007, Keep, Keep, TColor(0xFBF9F6), TColor(0xE8DBD2), None, None },
    /* Office2007Obsidian */ { glOffice2007, Keep, Keep, TColor(0xF7F7F7), TColor(0xDEDEDE), None, None },
    /* WindowsXP */ { glXP, Keep, Keep, clBtnFace, clBtnFace, None, None },
    /* Whidbey */ { std::nullopt, Keep, Keep, TColor(0xFFFFFF), clBtnFace, None, None },
    /* Custom */ { std::nullopt, Keep, Keep, Keep, Keep, Keep, Keep },
    /* Office2007Silver */ { glOffice2007, Keep, Keep, TColor(0xF3F3F1), TColor(0xCAC9C8), Keep, Keep },
    /* WindowsVista */ { glVista, Keep, Keep, TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFAF8F7), TColor(0xF4F2F1) },
    /* Windows7 */ { glWin7, Keep, Keep, TColor(0xFDFCFA), TColor(0xFAF0E6), TColor(0xF4E6DC), TColor(0xF7E9DD) },
    /* Terminal */ { glStandard, Keep, Keep, Keep, Keep, Keep, Keep },
    /* Office2010Blue */ { glOffice2007, Keep, Keep, TColor(0xF5E7DA), TColor(0xF5E7DA), TColor(0xF5E7DA), TColor(0xF5E7DA) },
    /* Office2010Silver */ { glOffice2007, Keep, Keep, TColor(0xE8E3DF), TColor(0xE8E3DF), TColor(0xE8E3DF), TColor(0xE8E3DF) },
    /* Office2010Black */ { glOffice2007, Keep, Keep, TColor(0x6A6A6A), TColor(0x6A6A6A), TColor(0x6A6A6A), TColor(0x6A6A6A) },
    /* Windows8 */ { glOffice2007, TColor(0xE4E3E2), Keep, TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xF7F6F5) },
    /* Office2013White */ { glOffice2007, TColor(0xD4D4D4), Keep, TColor(0xEEEEEE), TColor(0xEEEEEE), TColor(0xEEEEEE), TColor(0xEEEEEE) },
    /* Office2013LightGray */ { glOffice2007, TColor(0xC6C6C6), Keep, TColor(0xFAFAFA), TColor(0xFAFAFA), TColor(0xFAFAFA), TColor(0xFAFAFA) },
    /* Office2013Gray */ { glOffice2007, TColor(0xABABAB), Keep, TColor(0xF3F3F3), TColor(0xF3F3F3), TColor(0xF3F3F3), TColor(0xF3F3F3) },
    /* Windows10 */ { glOffice2007, TColor(0xE4E3E2), Keep, TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xF7F6F5) },
    /* Office2016White */ { glOffice2007, TColor(0xABABAB), Keep, TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFFFFFF) },
    /* Office2016Gray */ { glOffice2007, TColor(0x999999), Keep, TColor(0x6A6A6A), TColor(0x6A6A6A), TColor(0x6A6A6A), TColor(0x6A6A6A) },
    /* Office2016Black */ { glOffice2007, TColor(0x999999), Keep, TColor(0x252525), TColor(0x252525), TColor(0x252525), TColor(0x252525) },
    /* Office2019White */ { glCustom, TColor(0xABABAB), TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFFFFFF) },
    /* Office2019Gray */ { glCustom, TColor(0x999999), TColor(0x666666), TColor(0x666666), TColor(0x666666), TColor(0x666666), TColor(0x666666) },
    /* Office2019Black */ { glCustom, TColor(0x999999), TColor(0x262626), TColor(0x262626), TColor(0x262626), TColor(0x262626), TColor(0x262626) },
};
// SetStyleAndAppColor indexes the table directly with the style value, so rows must stay in enum
// order. A missing or extra row fails to compile instead of shifting every later style by one.
static_assert(std::size(FixedPresets) == gsOffice2019Black + 1);

// Selection gates SelectionText, and Active gates ActiveTo, Line and FixedLine; those dependent
// columns are written whenever their gate is not Keep. Style is applied for every row.
struct TPresetSelection {
    TColor Selection, SelectionTo, SelectionText;
    TGridSelectionStyle Style;
    TColor Active, ActiveTo, Line, FixedLine;
};

// Keep in the selection columns leaves the common part's clHighlight and
// clHighlightText; Keep everywhere is Custom and Terminal.
const TPresetSelection SelectionPresets[] = {
    /* Office2003Blue */ { TColor(0x94E6FB), TColor(0x1595EE), TColor(0), ssDefault, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xC0C0C0), TColor(0x808080) },
    /* Office2003Silver */ { TColor(0x94E6FB), TColor(0x1595EE), TColor(0), ssDefault, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xC0C0C0), TColor(0x808080) },
    /* Office2003Olive */ { TColor(0x94E6FB), TColor(0x1595EE), TColor(0), ssDefault, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xC0C0C0), TColor(0x808080) },
    /* Office2003Classic */ { Keep, Keep, Keep, ssDefault, TColor(0xD8D5D4), TColor(0xD8D5D4), TColor(0xC0C0C0), TColor(0x808080) },
    /* Office2007Luna */ { TColor(0x5EC1F1), Keep, TColor(0), ssOffice2007, TColor(0x9DD8F9), TColor(0x5EC1F1), TColor(0xF1EDEB), TColor(0xD1BBA4) },
    /* Office2007Obsidian */ { TColor(0x5EC1F1), Keep, TColor(0), ssDefault, TColor(0x9DD8F9), TColor(0x5EC1F1), TColor(0xE5D7D0), TColor(0x808080) },
    /* WindowsXP */ { Keep, Keep, Keep, ssDefault, clBtnFace, clBtnFace, TColor(0xC0C0C0), TColor(0x808080) },
    /* Whidbey */ { Keep, Keep, Keep, ssDefault, TColor(0x94E6FB), TColor(0x1595EE), TColor(0xC0C0C0), TColor(0x808080) },
    /* Custom */ { Keep, Keep, Keep, ssDefault, Keep, Keep, Keep, Keep },
    /* Office2007Silver */ { TColor(0x95C7F5), Keep, TColor(0), ssDefault, TColor(0x99CCFF), TColor(0x699CFF), TColor(0xE5D7D0), TColor(0x808080) },
    /* WindowsVista */ { TColor(0xEACAB6), Keep, TColor(0), ssVista, TColor(0xFDF8F1), TColor(0xFCEFD5), TColor(0xECECF0), TColor(0xD4D2D1) },
    /* Windows7 */ { TColor(0xEACAB6), Keep, TColor(0), ssWin7, TColor(0xFCEBDC), TColor(0xFCDBC1), TColor(0xECECF0), TColor(0xD4D2D1) },
    /* Terminal */ { Keep, Keep, Keep, ssDefault, Keep, Keep, Keep, Keep },
    /* Office2010Blue */ { TColor(0xFFDBB7), Keep, TColor(0), ssDefault, TColor(0x5BD5FF), TColor(0x71EFFF), TColor(0xC0C0C0), TColor(0xC7B0A0) },
    /* Office2010Silver */ { TColor(0xFFDBB7), Keep, TColor(0), ssDefault, TColor(0x5BD5FF), TColor(0x71EFFF), TColor(0xC0C0C0), TColor(0xBAB5B1) },
    /* Office2010Black */ { TColor(0xFFDBB7), Keep, TColor(0), ssDefault, TColor(0x5BD5FF), TColor(0x71EFFF), TColor(0xC0C0C0), TColor(0x444444) },
    /* Windows8 */ { TColor(0xDAA026), Keep, TColor(0xFFFFFF), ssDefault, TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xDCDBDA), TColor(0xDCDBDA) },
    /* Office2013White */ { TColor(0xDAA026), Keep, TColor(0xFFFFFF), ssDefault, TColor(0xEEEEEE), TColor(0xEEEEEE), TColor(0xD4D4D4), TColor(0xD4D4D4) },
    /* Office2013LightGray */ { TColor(0xDAA026), Keep, TColor(0xFFFFFF), ssDefault, TColor(0xFAFAFA), TColor(0xFAFAFA), TColor(0xC6C6C6), TColor(0xC6C6C6) },
    /* Office2013Gray */ { TColor(0xDAA026), Keep, TColor(0xFFFFFF), ssDefault, TColor(0xF3F3F3), TColor(0xF3F3F3), TColor(0xABABAB), TColor(0xABABAB) },
    /* Windows10 */ { TColor(0xDAA026), Keep, TColor(0xFFFFFF), ssDefault, TColor(0xF7F6F5), TColor(0xF7F6F5), TColor(0xDCDBDA), TColor(0xDCDBDA) },
    /* Office2016White */ { TColor(0xC6C6C6), Keep, TColor(0), ssDefault, TColor(0xE1E1E1), TColor(0xE1E1E1), TColor(0xD4D4D4), TColor(0xD5D5D5) },
    /* Office2016Gray */ { TColor(0xC6C6C6), Keep, TColor(0), ssDefault, TColor(0x262626), TColor(0x262626), TColor(0xD4D4D4), TColor(0xD3D3D3) },
    /* Office2016Black */ { TColor(0xC6C6C6), Keep, TColor(0), ssDefault, TColor(0x646464), TColor(0x646464), TColor(0xD4D4D4), TColor(0xB0B0B0) },
    // The 2019 White and Gray selection and active cell follow the
    // application colour (filled in by SetStyleAndAppColor).
    /* Office2019White */ { TColor(0xD1B9A5), Keep, TColor(0), ssDefault, TColor(0xB0784A), TColor(0xB0784A), TColor(0xD4D4D4), TColor(0xABABAB) },
    /* Office2019Gray */ { TColor(0x969696), Keep, TColor(0), ssDefault, TColor(0x262626), TColor(0x262626), TColor(0xD4D4D4), TColor(0x999999) },
    /* Office2019Black */ { TColor(0x5C5E60), Keep, TColor(0xFFFFFF), ssDefault, TColor(0x646464), TColor(0x646464), TColor(0xD4D4D4), TColor(0x999999) },
};
// Same direct indexing as FixedPresets, so this table must list the same styles in the same order.
static_assert(std::size(SelectionPresets) == gsOffice2019Black + 1);

// The five stops of the fixed-cell hover or pressed look; they map one to one onto the
// FLumGradHover or FLumGradDown fields.
struct TPresetHover {
    TColor From, To, MirrorFrom, MirrorTo, Border;
};
// Hover is the mouse-over state and Down the pressed state; StatePreset always fills both
// together.
struct TPresetStates {
    TPresetHover Hover, Down;
};

// Each RGB channel of AC (white when none) times Factor, at most 255.
TColor Lighter(TColor AC, double Factor)
{
    // ColorToRGB turns system colours such as clBtnFace into plain RGB, and the mask drops the
    // high byte. With no application colour the result comes from white, and white scaled up stays
    // white.
    const TColor rgb = AC == clNone ? TColor(0xFFFFFF) : TColor(ColorToRGB(AC) & 0xFFFFFF);
    auto scale = [&](int shift) {
        // Rounding is half to even and the result is capped. A channel of 0x40 (64) times 1.6
        // gives 102.4, which rounds to 102 (0x66). A channel of 0xA0 (160) gives 256, which is
        // capped at 255.
        const int c = int(RoundHalfEven(((rgb >> shift) & 0xFF) * Factor));
        return TColor(std::min(c, 255)) << shift;
    };
    // Each channel is scaled on its own and put back at its shift, so for example 0x404040 at 1.6
    // becomes 0x666666.
    return TColor(scale(0) | scale(8) | scale(16));
}

// A flat look: all four gradient stops get one colour, with its own border colour.
TPresetHover All(TColor C, TColor Border) { return { C, C, C, C, Border }; }

// The hover and pressed fixed-cell gradients of the styles that set them.
std::optional<TPresetStates> StatePreset(TRirEvozStyle Style, TColor AC)
{
    // Styles that are not listed return nullopt, and the caller then leaves the hover and pressed
    // fields as they were.
    switch (Style) {
    case gsOffice2007Luna:
        return TPresetStates { { TColor(0xE4E2DF), TColor(0xDBD3CD), TColor(0xDBD3CD), TColor(0xD2C5BC), TColor(0xB79F87) },
            All(TColor(0xE4C19D), TColor(0xE4C19D)) };
    case gsWindowsVista:
        return TPresetStates { { TColor(0xFFF7E3), TColor(0xFFF7E3), TColor(0xFFEDBD), TColor(0xFBE7B7), TColor(0xE3C993) },
            { TColor(0xF9E4BC), TColor(0xF9E4BC), TColor(0xF7D68D), TColor(0xF5D18A), TColor(0xAE904F) } };
    case gsWindows7:
        return TPresetStates { { TColor(0xFEFBF8), TColor(0xFAF2ED), TColor(0xF4E4D7), TColor(0xE8D2C1), TColor(0xEEE8E3) },
            { TColor(0xF1E8DD), TColor(0xF1E4D8), TColor(0xECDBCF), TColor(0xEDDCCF), TColor(0xD5BCAA) } };
    case gsOffice2010Blue: case gsOffice2010Silver: case gsOffice2010Black:
        return TPresetStates { { TColor(0x6BDFFF), TColor(0xAFEFFF), TColor(0xAFEFFF), TColor(0xE6FCFF), TColor(0x3ABFE8) },
            { TColor(0x5BD5FF), TColor(0x64E0FF), TColor(0x64E0FF), TColor(0x71EFFF), TColor(0x308AC2) } };
    case gsWindows8: case gsWindows10:
        return TPresetStates { All(TColor(0xF7EFE8), TColor(0xF9CEA4)), All(TColor(0xF7E0C9), TColor(0xE4A262)) };
    case gsOffice2013White: case gsOffice2013LightGray: case gsOffice2013Gray:
        return TPresetStates { All(TColor(0xFCF0E4), TColor(0xEAB47E)), All(TColor(0xFCE2C8), TColor(0xE59D56)) };
    case gsOffice2016White: case gsOffice2016Gray: case gsOffice2016Black:
    case gsOffice2019White: case gsOffice2019Gray: case gsOffice2019Black:
        // The flat Office 2016 and 2019 styles derive hover and pressed from the application
        // colour, hover lighter (×1.6) than pressed (×1.2). Without an application colour both
        // come out white.
        return TPresetStates { All(Lighter(AC, 1.6), TColor(0xB1B1B1)), All(Lighter(AC, 1.2), TColor(0xABABAB)) };
    default:
        return std::nullopt;
    }
}

// The sorted column's header colour of a style (all four the same), or
// nullopt for none; Vista and Windows 7 have a gradient of their own.
std::optional<TColor> HeaderPreset(TRirEvozStyle Style, TColor GradientFrom)
{
    // The caller passes FLumGradFrom after the preset's gradient has been applied. So for Windows8
    // the header gets 0xF7F6F5, the same as the fixed cells.
    switch (Style) {
    case gsOffice2010Blue: return TColor(0xD6CEC7);
    case gsOffice2010Silver: return TColor(0xAAAAAA);
    case gsOffice2010Black: return TColor(0xBABABA);
    case gsWindows8: case gsWindows10:
    case gsOffice2013White: case gsOffice2013LightGray: case gsOffice2013Gray:
    case gsOffice2016White: case gsOffice2016Gray: case gsOffice2016Black:
    case gsOffice2019White: case gsOffice2019Gray: case gsOffice2019Black:
        return GradientFrom;
    default:
        return std::nullopt;
    }
}

// Which of the ControlLook fixed-gradient properties a preset leaves set.
enum TControlLookGradient { clgNone, clgFromTo, clgAll, clgMirrors };

// Chooses which ControlLook fixed-gradient setters run at the end of SetStyleAndAppColor; clgNone
// runs none of them.
TControlLookGradient ControlLookGradientOf(TRirEvozStyle Style)
{
    switch (Style) {
    case gsOffice2003Blue: case gsOffice2003Silver: case gsOffice2003Olive:
    case gsOffice2007Luna: case gsOffice2007Obsidian: case gsOffice2007Silver: case gsOffice2019White:
        return clgFromTo;
    case gsOffice2019Gray: case gsOffice2019Black:
        return clgAll;
    case gsWindowsVista: case gsWindows7: case gsOffice2010Blue: case gsOffice2010Silver: case gsOffice2010Black:
    case gsWindows8: case gsWindows10: case gsOffice2013White: case gsOffice2013LightGray: case gsOffice2013Gray:
    case gsOffice2016White: case gsOffice2016Gray: case gsOffice2016Black:
        return clgMirrors;
    default:
        return clgNone;
    }
}

// Only the Keep sentinel is skipped; None, being clNone, is written like any other colour.
void Apply(TColor& Field, TColor Value)
{
    if (Value != Keep)
        Field = Value;
}

} // namespace

// All four sort-header stops go to FSortSettings in one call, so none of them is left from the
// previous style.
void TDedOzovedUrad::SetSortHeaderColors(TColor From, TColor To, TColor MirrorFrom, TColor MirrorTo)
{
    FSortSettings->SetHeaderColor(From);
    FSortSettings->SetHeaderColorTo(To);
    FSortSettings->SetHeaderMirrorColor(MirrorFrom);
    FSortSettings->SetHeaderMirrorColorTo(MirrorTo);
}

// Passing clNone means the Office 2019 White and Gray rows use their table colours, and the 2016
// and 2019 hover and pressed colours come out white.
void TDedOzovedUrad::SetStyle(TRirEvozStyle AStyle) { SetStyleAndAppColor(AStyle, clNone); }

void TDedOzovedUrad::SetStyleAndAppColor(TRirEvozStyle AStyle, TColor AppColor)
{
    // A value outside the tables returns at once: nothing changes and nothing is invalidated.
    if (AStyle < gsOffice2003Blue || AStyle > gsOffice2019Black)
        return;
    // F is read-only here. Only the selection row is copied, because that one may be overridden
    // with the application colour.
    const TPresetFixed& F = FixedPresets[AStyle];
    // The look goes first: its own preset must not overwrite this one's
    // colours (the same look again changes nothing).
    // A preset cell reading "unchanged" keeps what the grid had before the
    // look's own preset cleared it.
    const TColor Before[4] = { FLumGradFrom, FLumGradTo, FLumGradMirrorFrom, FLumGradMirrorTo };
    // SetLook can rewrite the four fixed-gradient fields. The snapshot taken just before is
    // written back so that Keep cells mean "what the grid had before this call".
    if (F.Look)
        SetLook(*F.Look);
    // Only the four plain gradient stops are restored. Hover, pressed and other fields that
    // SetLook may change keep what SetLook left.
    FLumGradFrom = Before[0];
    FLumGradTo = Before[1];
    FLumGradMirrorFrom = Before[2];
    FLumGradMirrorTo = Before[3];

    // What every style starts from.
    SetSelectionColor(clHighlight);
    // The selection gradient and mirror start from clNone, so a gradient left by the previous
    // style disappears unless the new row sets SelectionTo.
    SetSelectionColorTo(clNone);
    SetSelectionMirrorColor(clNone);
    SetSelectionMirrorColorTo(clNone);
    SetSelectionTextColor(clHighlightText);
    SetSelectionStyle(ssDefault);
    // The sort header is cleared first. Only Vista, Windows 7 and the styles named in HeaderPreset
    // set it again below.
    SetSortHeaderColors(clNone, clNone, clNone, clNone);
    FActiveCellFont->SetColor(clWindowText);
    // The fixed font starts black and the cell fonts start at clWindowText; the style switch near
    // the end overrides some of these.
    FFixedFont->SetColor(TColor(0));
    GetFont()->SetColor(clWindowText);
    // Init runs before the ControlLook fixed-gradient setters at the end of this method, so those
    // setters see the final FLumGrad values on a freshly initialised ControlLook.
    FControlLook->Init();

    if (F.Border != Keep)
        SetBorderColor(F.Border);
    if (F.Fixed != Keep)
        SetFixedColor(F.Fixed);
    // Apply runs after the restore, so a preset stop overrides both the restored value and
    // SetLook's own value, while Keep leaves the restored one.
    Apply(FLumGradFrom, F.From);
    Apply(FLumGradTo, F.To);
    Apply(FLumGradMirrorFrom, F.MirrorFrom);
    Apply(FLumGradMirrorTo, F.MirrorTo);
    // Converts by numeric value to the component-style enum. The condition covers Office2013White
    // and every later row, including Windows10 but not Windows8, which comes earlier.
    if (AStyle >= gsOffice2013White)
        FStyle = ROZEVizer(AStyle);

    // From Office2010Blue on, the hover and pressed fields start from clNone before the state
    // preset is applied.
    if (AStyle >= gsOffice2010Blue) {
        FLumGradHoverFrom = FLumGradHoverTo = FLumGradHoverMirrorFrom = FLumGradHoverMirrorTo = clNone;
        FLumGradHoverBorder = clNone;
        FLumGradDownFrom = FLumGradDownTo = FLumGradDownMirrorFrom = FLumGradDownMirrorTo = clNone;
        FLumGradDownBorder = clNone;
    }
    // AppColor reaches Lighter only for the 2016 and 2019 styles; the other cases ignore it.
    if (const auto S = StatePreset(AStyle, AppColor)) {
        FLumGradHoverFrom = S->Hover.From;
        FLumGradHoverTo = S->Hover.To;
        FLumGradHoverMirrorFrom = S->Hover.MirrorFrom;
        FLumGradHoverMirrorTo = S->Hover.MirrorTo;
        FLumGradHoverBorder = S->Hover.Border;
        FLumGradDownFrom = S->Down.From;
        FLumGradDownTo = S->Down.To;
        FLumGradDownMirrorFrom = S->Down.MirrorFrom;
        FLumGradDownMirrorTo = S->Down.MirrorTo;
        FLumGradDownBorder = S->Down.Border;
    }
    // Vista and Windows 7 get a real four-stop header gradient; every other style takes
    // HeaderPreset's single colour or keeps the cleared header.
    if (AStyle == gsWindowsVista || AStyle == gsWindows7) {
        SetSortHeaderColors(TColor(0xFCF9F2), TColor(0xFCF9F2), TColor(0xF9F1E1), TColor(0xF6ECD8));
    } else if (const auto H = HeaderPreset(AStyle, FLumGradFrom)) {
        SetSortHeaderColors(*H, *H, *H, *H);
    }

    // S is a copy, so the application-colour override below never alters the shared table for
    // later calls.
    TPresetSelection S = SelectionPresets[AStyle];
    // Example: an AppColor of 0x404080 gives a selection of 0x4D4D9A (0x80→0x9A, 0x40→0x4D, each
    // ×1.2), and both active-cell stops take 0x404080 itself.
    if (AppColor != clNone && (AStyle == gsOffice2019White || AStyle == gsOffice2019Gray)) {
        S.Selection = Lighter(AppColor, 1.2);
        S.Active = S.ActiveTo = AppColor;
    }
    // Rows with Keep here, such as Office2003Classic, WindowsXP and Whidbey, keep the clHighlight
    // and clHighlightText set above.
    if (S.Selection != Keep) {
        SetSelectionColor(S.Selection);
        SetSelectionTextColor(S.SelectionText);
    }
    if (S.SelectionTo != Keep)
        SetSelectionColorTo(S.SelectionTo);
    // Applied even for Custom and Terminal, whose rows hold ssDefault; that matches the value set
    // at the start.
    SetSelectionStyle(S.Style);
    // Custom and Terminal leave the active cell and both grid line colours exactly as they were.
    if (S.Active != Keep) {
        SetActiveCellColor(S.Active);
        SetActiveCellColorTo(S.ActiveTo);
        SetGridLineColor(S.Line);
        SetGridFixedLineColor(S.FixedLine);
    }
    // Runs after the baseline fonts were set, so each case overrides only the fonts it names.
    switch (AStyle) {
    case gsOffice2016White:
        // Without an application colour the Office 2016 White active cell font stays clWindowText.
        if (AppColor != clNone)
            FActiveCellFont->SetColor(AppColor);
        break;
    case gsOffice2019White:
        FActiveCellFont->SetColor(TColor(0x444648));
        FFixedFont->SetColor(TColor(0x3B3B3B));
        break;
    case gsOffice2016Gray: case gsOffice2016Black: case gsOffice2019Gray:
        FActiveCellFont->SetColor(TColor(0xFFFFFF));
        FFixedFont->SetColor(TColor(0xFFFFFF));
        break;
    case gsOffice2019Black:
        FActiveCellFont->SetColor(TColor(0xFFFFFF));
        FFixedFont->SetColor(TColor(0xFFFFFF));
        // The cell font turns dark while the active cell and fixed fonts turn white.
        GetFont()->SetColor(TColor(0x232425));
        break;
    default:
        break;
    }

    // The ControlLook's own fixed-gradient properties (the setters pass
    // colours other than none on to the painted state, which holds them
    // already).
    switch (ControlLookGradientOf(AStyle)) {
    case clgFromTo:
        // FLumGradFrom and FLumGradTo hold their final values here: the preset stops, or the
        // restored ones for Keep.
        FControlLook->SetFixedGradientFrom(FLumGradFrom);
        FControlLook->SetFixedGradientTo(FLumGradTo);
        break;
    case clgAll:
        FControlLook->SetFixedGradientFrom(FLumGradFrom);
        FControlLook->SetFixedGradientTo(FLumGradTo);
        FControlLook->SetFixedGradientMirrorFrom(FLumGradMirrorFrom);
        FControlLook->SetFixedGradientMirrorTo(FLumGradMirrorTo);
        break;
    case clgMirrors:
        // Mirror styles pass only the mirror stops; their plain From and To setters are not
        // called.
        FControlLook->SetFixedGradientMirrorFrom(FLumGradMirrorFrom);
        FControlLook->SetFixedGradientMirrorTo(FLumGradMirrorTo);
        break;
    case clgNone:
        break;
    }

    // The search footer follows the fixed cells, running from the gradient's first stop to its
    // last mirror stop. Custom and Terminal leave it alone.
    if (AStyle != gsCustom && AStyle != gsTerminal) {
        FSearchFooter->SetColor(FLumGradFrom);
        FSearchFooter->SetColorTo(FLumGradMirrorTo);
    }
    // Repaints once after every field has been set.
    Invalidate();
}

void TDedOzovedUrad::SetComponentStyle(ROZEVizer AStyle) { SetComponentStyleAndAppColor(AStyle, clNone); }

// FStyle is written before and after the apply. SetStyleAndAppColor writes FStyle itself for
// Office2013White and later, so the last line makes sure the requested value is what remains.
void TDedOzovedUrad::SetComponentStyleAndAppColor(ROZEVizer AStyle, TColor AppColor)
{
    FStyle = AStyle;
    // tsCustom only records the style; colours, editors and the scroll type are untouched.
    if (AStyle == tsCustom)
        return;
    SetStyleAndAppColor(TRirEvozStyle(AStyle), AppColor);
    if (!IsDesigning())
        StyleDropDownEditors(AStyle);
    // Undoes the ssMetro scroll type that SetColorTones sets, since a named style does not use it.
    if (FScrollType == ssMetro)
        SetScrollType(ssNormal);
    // StyleApplied runs only once a window handle exists; before that only the fields change.
    if (HandleAllocated())
        StyleApplied();
    FStyle = AStyle;
}

// Supports returns null for components without the interface, and those are skipped.
void TDedOzovedUrad::StyleDropDownEditors(ROZEVizer AStyle)
{
    // The drop-down editors are the grid's own components; whatever of them
    // takes a style gets it.
    for (int i = 0; i < GetComponentCount(); ++i)
        if (auto* Styled = Supports<ILumStyle>(GetComponent(i)))
            Styled->SetComponentStyle(AStyle);
}

// Same walk over the owned components as StyleDropDownEditors, but for the tones interface.
void TDedOzovedUrad::ToneDropDownEditors(const TColorTones& ATones)
{
    for (int i = 0; i < GetComponentCount(); ++i)
        if (auto* Toned = Supports<ILumTones>(GetComponent(i)))
            Toned->SetColorTones(ATones);
}

// Tones replace the style outright: classic look, flat, metro scrolling and no border.
// SetComponentStyleAndAppColor later turns ssMetro back to normal scrolling.
void TDedOzovedUrad::SetColorTones(const TColorTones& ATones)
{
    FTones = ATones;
    SetLook(glClassic);
    SetFlat(true);
    SetScrollType(ssMetro);

    SetFixedColor(ATones.Foreground.BrushColor);
    FFixedFont->SetColor(ATones.Foreground.TextColor);
    FFixedFont->SetName(DefaultUIFontName());
    GetFont()->SetName(DefaultUIFontName());
    SetColor(ATones.Background.BrushColor);
    GetFont()->SetColor(ATones.Background.TextColor);

    SetSelectionColor(ATones.Selected.BrushColor);
    SetSelectionTextColor(ATones.Selected.TextColor);
    SetSelectionColorTo(clNone);

    SetGridLineColor(TColor(0xE6E6E6));
    // The fixed grid lines come from the foreground brush through LightenColorPercent with -20,
    // while the ordinary grid lines use a fixed colour.
    SetGridFixedLineColor(VuzEraz::LightenColorPercent(ATones.Foreground.BrushColor, -20));
    SetBorderStyle(bsNone);

    FControlLook->SetControlStyle(RirEvoz::csGlyph);
    // The glyphs are loaded by resource name from the default module. Clearing the grayed glyph
    // leaves no image for the grayed state.
    auto LoadGlyph = [](TBitmap* Glyph, const char16_t* Name) { Glyph->LoadFromResourceName(nullptr, Name); };
    LoadGlyph(FControlLook->GetCheckedGlyph(), u"metrocheckon");
    LoadGlyph(FControlLook->GetUnCheckedGlyph(), u"metrocheckoff");
    LoadGlyph(FControlLook->GetRadioOffGlyph(), u"metroradiooff");
    LoadGlyph(FControlLook->GetRadioOnGlyph(), u"metroradioon");
    FControlLook->GetGrayedGlyph()->Assign(nullptr);

    // The grid-bound editors take the tones once they exist; the drop-down
    // editors through their styling interface.
    if (!IsDesigning()) {
        // Skipped at design time, like the drop-down styling in SetComponentStyleAndAppColor.
        ToneGridEditors(ATones);
        ToneDropDownEditors(ATones);
    }

    FControlLook->SetFlatButton(true);
    FFloatingFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColorTo(ATones.Foreground.BrushColor);
    FCellNode->SetNodeType(cnFlat);
}

// Recolours only the fixed gradient, the active cell and the search footer. Unlike
// SetStyleAndAppColor, it does not call SetLook or touch the selection, fonts or hover colours.
void TDedOzovedUrad::SetTheme(TXPColorScheme Scheme)
{
    struct TScheme {
        TColor From, To, MirrorFrom, MirrorTo, FooterFrom, FooterTo;
    };
    TScheme S {};
    switch (Scheme) {
    // The XP schemes have no mirror stops, and their footer repeats the fixed gradient.
    case xpBlue: S = { TColor(0xFCE1CB), TColor(0xE0A57D), clNone, clNone, TColor(0xFCE1CB), TColor(0xE0A57D) }; break;
    case xpGreen: S = { TColor(0xCFF0EA), TColor(0x8CC0B1), clNone, clNone, TColor(0xCFF0EA), TColor(0x8CC0B1) }; break;
    case xpGray: S = { TColor(0xECE2E1), TColor(0xB39698), clNone, clNone, TColor(0xECE2E1), TColor(0xB39698) }; break;
    case vistaAero:
        // Aero pairs the white Vista fixed gradient with the gray scheme's footer colours.
        S = { TColor(0xFFFFFF), TColor(0xFFFFFF), TColor(0xFAF8F7), TColor(0xF4F2F1), TColor(0xECE2E1), TColor(0xB39698) };
        break;
    // xpNone and unknown values share one reset path and return early, skipping the shared
    // assignments below.
    case xpNone:
    default:
        SetActiveCellColor(TColor(0xFFFFFF));
        SetActiveCellColorTo(TColor(0xFFD9B3));
        FLumGradFrom = TColor(0xFFFFFF);
        FLumGradTo = clBtnFace;
        FLumGradMirrorFrom = FLumGradMirrorTo = clNone;
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
        FSearchFooter->SetColor(TColor(0xFFFFFF));
        FSearchFooter->SetColorTo(TColor(0xFFD9B3));
        Invalidate();
        return;
    }
    // Every named scheme shares this active-cell gradient; only xpNone uses its own.
    SetActiveCellColor(TColor(0x94E6FB));
    SetActiveCellColorTo(TColor(0x1595EE));
    FLumGradFrom = S.From;
    FLumGradTo = S.To;
    FLumGradMirrorFrom = S.MirrorFrom;
    FLumGradMirrorTo = S.MirrorTo;
    FControlLook->SetFixedGradientFrom(S.From);
    FControlLook->SetFixedGradientTo(S.To);
    FSearchFooter->SetColor(S.FooterFrom);
    FSearchFooter->SetColorTo(S.FooterTo);
    Invalidate();
}

// Maps the Office theme to the component style. The theme enum lists 2007 Silver before Obsidian,
// unlike the style tables, so this table cannot be replaced by a plain cast.
ROZEVizer TDedOzovedUrad::OfficeThemeStyle(TOfficeTheme Theme)
{
    static constexpr ROZEVizer Styles[] = { tsOffice2003Blue, tsOffice2003Silver, tsOffice2003Olive,
        tsOffice2003Classic, tsOffice2007Luna, tsOffice2007Silver, tsOffice2007Obsidian, tsOffice2010Blue,
        tsOffice2010Silver, tsOffice2010Black, tsOffice2013White, tsOffice2013LightGray, tsOffice2013Gray,
        tsOffice2016White, tsOffice2016Gray, tsOffice2016Black, tsOffice2019White, tsOffice2019Gray,
        tsOffice2019Black };
    // One entry per theme up to otUnknown, so indexing with any known theme stays in bounds.
    static_assert(std::size(Styles) == otUnknown);
    return Theme >= ot2003Blue && Theme < otUnknown ? Styles[Theme] : tsCustom;
}

// Does nothing unless auto-adaptation is on and the control is running, not being designed.
void TDedOzovedUrad::AdaptToOfficeTheme()
{
    if (!FAutoThemeAdapt || IsDesigning())
        return;
    const TOfficeTheme Theme = CurrentOfficeTheme();
    // The last theme is remembered, so repeated calls with no theme change do not restyle or
    // repaint.
    if (Theme == FOldOfficeTheme)
        return;
    // The theme is recorded even when unknown, so a later switch back to a known theme is still
    // applied.
    FOldOfficeTheme = Theme;
    // An unknown theme is skipped and leaves the current style in place. Known themes go through
    // SetComponentStyle, so no application colour is passed.
    if (Theme != otUnknown)
        SetComponentStyle(OfficeThemeStyle(Theme));
}
