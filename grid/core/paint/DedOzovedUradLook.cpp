// The grid's Look presets: whole sets of fixed-cell, selection and line
// colours applied at once, and their names.

#include "grid/core/DedOzovedUrad.h"

namespace {

// One table row: a look and the two strings shown for it.
struct TLookNames {
    TGridLook Look;
    // Name spells the enum identifier, Caption the readable label.
    const char16_t* Name;
    const char16_t* Caption;
};

// Searched linearly, so row order has no effect; glCustom has no row, so name and caption lookups
// give nothing for it.
const TLookNames LookNames[] = {
    { glStandard, u"glStandard", u"Standard" },
    { glSoft, u"glSoft", u"Soft" },
    { glClassic, u"glClassic", u"Classic" },
    { glZID, u"glZID", u"ZID" },
    { glXP, u"glXP", u"Windows XP" },
    { glListView, u"glListView", u"ListView" },
    { glVista, u"glVista", u"Windows Vista" },
    { glWin7, u"glWin7", u"Windows 7" },
    { glOffice2007, u"glOffice2007", u"Office2007" },
};

// Returns the first row whose Look matches, or nullptr when none does, as for glCustom.
const TLookNames* NamesOf(TGridLook Look)
{
    for (const TLookNames& N : LookNames)
        if (N.Look == Look)
            return &N;
    return nullptr;
}

} // namespace

// With no matching row Name is left unchanged, so the caller's previous value stands.
void TDedOzovedUrad::GridLookName(TGridLook Look, String& Name)
{
    if (const TLookNames* N = NamesOf(Look))
        Name = N->Name;
}

void TDedOzovedUrad::GridLookCaption(TGridLook Look, String& Caption)
{
    if (const TLookNames* N = NamesOf(Look))
        Caption = N->Caption;
}

void TDedOzovedUrad::SetLook(TGridLook Value)
{
    // Setting the current look again returns at once, so colours changed since the last preset
    // stay as they are.
    if (Value == FLook)
        return;
    FLook = Value;

    // Every preset but glCustom first clears the fixed and mirror gradients, the luminance
    // gradients and the sort header colour, so nothing of the previous preset is carried over;
    // glCustom keeps whatever is set.
    if (Value != glCustom) {
        FControlLook->SetFixedGradientMirrorFrom(clNone);
        FControlLook->SetFixedGradientMirrorTo(clNone);
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
        FLumGradFrom = clNone;
        FLumGradTo = clNone;
        FLumGradMirrorFrom = clNone;
        FLumGradMirrorTo = clNone;
        FSortSettings->SetHeaderColor(clNone);
    }

    // Vista, Win7 and Office2007 hand their colours over to a grid style and selection style; the
    // other presets set colours one by one in the default branch.
    switch (Value) {
    case glVista:
        SetStyle(gsWindowsVista);
        SetSelectionStyle(ssVista);
        break;
    case glWin7:
        SetStyle(gsWindows7);
        SetSelectionStyle(ssWin7);
        break;
    case glOffice2007:
        SetStyle(gsOffice2007Luna);
        SetSelectionStyle(ssOffice2007);
        break;
    case glCustom:
        break;
    default: {
        // While loading, the default branch sets no colours at all; only the scroll type, border
        // and repaint below still apply.
        if (IsLoading())
            break;
        if (!IsDesigning())
            StyleDropDownEditors(tsWindowsXP);
        SetSelectionStyle(ssDefault);

        // Standard, Soft and Classic fill fixed cells flat (gradient end clNone); the other
        // presets get a two-colour fixed gradient.
        const bool Plain = Value == glStandard || Value == glSoft || Value == glClassic;
        if (Plain) {
            SetFixedColor(clBtnFace);
            FControlLook->SetFixedGradientFrom(clBtnFace);
            FControlLook->SetFixedGradientTo(clNone);
        } else {
            FControlLook->SetFixedGradientFrom(TColor(0xFFFFFF));
            FControlLook->SetFixedGradientTo(clBtnFace);
        }

        SetGridFixedLineColor(TColor(0x808080));
        FControlLook->SetFixedGradientMirrorFrom(clNone);
        FControlLook->SetFixedGradientMirrorTo(clNone);
        FLumGradMirrorFrom = clNone;
        FLumGradMirrorTo = clNone;
        SetGridLineColor(TColor(0xC0C0C0));

        // ZID and XP share every colour here except the fixed gradient's end colour.
        if (Value == glZID || Value == glXP) {
            SetActiveCellColor(TColor(0xEACAB6));
            SetActiveCellColorTo(clNone);
            SetSelectionColor(TColor(0xEACAB6));
            SetSelectionColorTo(clNone);
            SetSelectionTextColor(TColor(0));
            FSearchFooter->SetColor(FLumGradFrom);
            FSearchFooter->SetColorTo(FLumGradTo);
            // These replace the fixed gradient just set for non-plain looks.
            FControlLook->SetFixedGradientFrom(TColor(0xFFFFFF));
            FControlLook->SetFixedGradientTo(Value == glXP ? clBtnFace : TColor(0xC0C0C0));
            FControlLook->SetFixedGradientHoverFrom(TColor(0xCFD0D1));
            FControlLook->SetFixedGradientHoverTo(TColor(0xBEC6C8));
            FControlLook->SetFixedGradientHoverMirrorFrom(TColor(0xBEC6C8));
            FControlLook->SetFixedGradientHoverMirrorTo(TColor(0xABBCBF));
            FControlLook->SetFixedGradientDownFrom(TColor(0x868788));
            FControlLook->SetFixedGradientDownTo(TColor(0x737C7E));
            FControlLook->SetFixedGradientDownMirrorFrom(TColor(0x737C7E));
            FControlLook->SetFixedGradientDownMirrorTo(TColor(0x627376));
        } else {
            SetActiveCellColor(TColor(0x808080));
            SetActiveCellColorTo(clNone);
            SetSelectionColor(clHighlight);
            SetSelectionTextColor(clHighlightText);
            FSearchFooter->SetColor(clBtnFace);
            FSearchFooter->SetColorTo(clBtnFace);
        }
        break;
    }
    }

    // Reached by every look, glCustom and loading included.
    SetScrollType(ssNormal);
    if (Value != glCustom)
        SetBorderColor(TColor(0xB99D7F));
    // Repainting needs a window handle; the floating footer is left alone while loading.
    if (HandleAllocated()) {
        Invalidate();
        if (!IsLoading())
            FFloatingFooter->Invalidate();
    }
}
