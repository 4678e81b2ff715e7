/*
 * Holds the look of the controls the grid draws in its cells. The constructor creates five glyph
 * bitmaps and the drop-down header and footer, giving those two the grid as owner, and then calls
 * Init to reset the colours. Setters that repaint call the grid's Invalidate, but only when a grid
 * is attached. The gradient setters store the new colour and also write it into the grid's own
 * gradient fields. Assign copies another look field by field. The published list exposes the
 * macro-generated properties together with the check size, the progress height, the glyphs and the
 * drop-down appearances.
 */
#include "grid/core/paint/ControlLook.h"

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/settings/GridPublish.h"

// A gradient colour is published by name with the TColor type; its initial value V is not used
// here.
#define GRID_LOOK_PUBLISH_COLOR(N, V) QT_PROP_T(N, u"TColor"),

QT_PUBLISHED(TControlLook, GRID_CONTROLLOOK_PLAIN(GRID_PUBLISH_PROP) GRID_CONTROLLOOK_REPAINT(GRID_PUBLISH_PROP)
        GRID_CONTROLLOOK_ONCHANGE(GRID_PUBLISH_PROP) GRID_CONTROLLOOK_GRADIENTS(GRID_LOOK_PUBLISH_COLOR)
            QT_PROP(CheckSize),
    QT_PROP(ProgressHeight), QT_PROP(CheckedGlyph), QT_PROP(GrayedGlyph), QT_PROP(UnCheckedGlyph),
    QT_PROP(RadioOnGlyph), QT_PROP(RadioOffGlyph), QT_PROP(DropDownHeader), QT_PROP(DropDownFooter))

TControlLook::TControlLook(TDedOzovedUrad* AOwner)
    : FGrid(AOwner)
    , FCheckedGlyph(std::make_unique<TBitmap>())
    , FGrayedGlyph(std::make_unique<TBitmap>())
    , FUnCheckedGlyph(std::make_unique<TBitmap>())
    , FRadioOnGlyph(std::make_unique<TBitmap>())
    , FRadioOffGlyph(std::make_unique<TBitmap>())
    , FDropDownHeader(std::make_unique<THeaderAppearance>(AOwner))
    , FDropDownFooter(std::make_unique<TFooterAppearance>(AOwner))
{
    // Init repeats the values the field initializers already gave; it does not touch the grid's
    // gradient copy.
    Init();
}

TControlLook::~TControlLook() = default;

void TControlLook::Init()
{
    // These three values match the defaults listed for the same fields in the header.
    FColor = TColor(0);
    FCommentColor = TColor(0x0000FF);
    FProgressBorderColor = TColor(0x808080);
#define GRID_LOOK_RESET(N, V) F##N = V;
    // Each gradient field goes back to its value in GRID_CONTROLLOOK_GRADIENTS; for example,
    // FixedGradientDownBorder returns to TColor(0x808080).
    GRID_CONTROLLOOK_GRADIENTS(GRID_LOOK_RESET)
#undef GRID_LOOK_RESET
}

void TControlLook::InvalidateGrid()
{
    // A look created without a grid stores its values but never repaints anything.
    if (FGrid)
        FGrid->Invalidate();
}

void TControlLook::SetGlyph(TBitmap& Glyph, TBitmap* Value)
{
    // The bitmap's content is copied into the owned glyph, so the caller keeps ownership of Value.
    Glyph.Assign(Value);
    InvalidateGrid();
}

void TControlLook::SetProgressHeight(int Value)
{
    // A negative height is ignored and causes no repaint. A height of 0 is stored.
    if (Value < 0)
        return;
    FProgressHeight = Value;
    InvalidateGrid();
}

// A gradient colour goes into the grid's copy, which the fixed-cell painter
// reads. The main colours of a state pass only when set; mirror colours
// always pass, so clearing one also clears the painted mirror half.
#define GRID_LOOK_GRADIENT_SETTER(N, GridField, Always)   \
    void TControlLook::Set##N(TColor v)                   \
    {                                                     \
        F##N = v;                                         \
        if (FGrid && ((Always) || v != clNone))           \
            FGrid->GridField = v;                         \
    }
// The main, hover and down colours and the two borders reach the grid only when they are not
// clNone. The four mirror pairs reach it on every call.
GRID_LOOK_GRADIENT_SETTER(FixedGradientFrom, FLumGradFrom, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientTo, FLumGradTo, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientMirrorFrom, FLumGradMirrorFrom, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientMirrorTo, FLumGradMirrorTo, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientHoverFrom, FLumGradHoverFrom, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientHoverTo, FLumGradHoverTo, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientHoverMirrorFrom, FLumGradHoverMirrorFrom, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientHoverMirrorTo, FLumGradHoverMirrorTo, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientHoverBorder, FLumGradHoverBorder, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientDownFrom, FLumGradDownFrom, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientDownTo, FLumGradDownTo, false)
GRID_LOOK_GRADIENT_SETTER(FixedGradientDownMirrorFrom, FLumGradDownMirrorFrom, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientDownMirrorTo, FLumGradDownMirrorTo, true)
GRID_LOOK_GRADIENT_SETTER(FixedGradientDownBorder, FLumGradDownBorder, false)
#undef GRID_LOOK_GRADIENT_SETTER

void TControlLook::Assign(TPersistent* Source)
{
    // A source of any other type is ignored, and every field keeps its value.
    auto* S = dynamic_cast<TControlLook*>(Source);
    if (!S)
        return;
    FButtonPrefix = S->FButtonPrefix;
    // The size is read through GetCheckSize, so a source whose style is csZID passes 16, not the
    // size it stores.
    FCheckSize = S->GetCheckSize();
    FRadioSize = S->FRadioSize;
    FControlStyle = S->FControlStyle;
    // The glyphs and the drop-down appearances are copied into this look's own objects, never
    // shared with the source.
    FCheckedGlyph->Assign(S->FCheckedGlyph.get());
    FGrayedGlyph->Assign(S->FGrayedGlyph.get());
    FUnCheckedGlyph->Assign(S->FUnCheckedGlyph.get());
    FRadioOnGlyph->Assign(S->FRadioOnGlyph.get());
    FRadioOffGlyph->Assign(S->FRadioOffGlyph.get());
    FProgressMarginX = S->FProgressMarginX;
    FProgressMarginY = S->FProgressMarginY;
    FProgressHeight = S->FProgressHeight;
    FProgressBorderColor = S->FProgressBorderColor;
    FProgressXP = S->FProgressXP;
    FCommentColor = S->FCommentColor;
    FColor = S->FColor;
    FCheckAlwaysActive = S->FCheckAlwaysActive;
    FRadioAlwaysActive = S->FRadioAlwaysActive;
    // Each gradient colour lands on the property of the same name.
#define GRID_LOOK_COPY(N, V) F##N = S->F##N;
    // Only this look's fields change. The grid keeps its old gradient colours until the setters
    // are called.
    GRID_CONTROLLOOK_GRADIENTS(GRID_LOOK_COPY)
#undef GRID_LOOK_COPY
    FDropDownAlwaysVisible = S->FDropDownAlwaysVisible;
    FSpinButtonsAlwaysVisible = S->FSpinButtonsAlwaysVisible;
    FDropDownCount = S->FDropDownCount;
    FDropDownFooter->Assign(S->FDropDownFooter.get());
    FDropDownHeader->Assign(S->FDropDownHeader.get());
    FHintMaxWidth = S->FHintMaxWidth;
    FDropDownButtonWidth = S->FDropDownButtonWidth;
    FRadioRange = S->FRadioRange;
}
