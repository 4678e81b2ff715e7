// Look and behaviour properties whose writes do more than store and
// repaint, and the mark the middle-button pan draws at its origin.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "platform/gdi/DrawText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/Window.h"

void TDedOzovedUrad::SetSpreadSheet(bool Value)
{
    // Either value sets the spreadsheet behaviour up; switching it off does
    // not take it away again.
    FSpreadSheet = Value;
    SetSelectionRectangle(true);
    SetSelectionResizer(true);
    FNavigation->SetAllowSmartClipboard(true);
    TGridOptions Options = GetOptions();
    // goRangeSelect and goEditing are added to the current options, and the other options are
    // kept.
    Options.Include(goRangeSelect).Include(goEditing);
    SetOptions(Options);
    FMouseActions->SetRangeSelectAndEdit(true);
}

void TDedOzovedUrad::SetVAlignment(TVAlignment Value)
{
    FVAlignment = Value;
    // vtaCenter and vtaBottom map to the matching DT_ flag; any other value gives DT_TOP.
    // Repainting waits while FUpdateCount is above 0.
    switch (Value) {
    case vtaCenter: FVAlign = DT_VCENTER; break;
    case vtaBottom: FVAlign = DT_BOTTOM; break;
    default: FVAlign = DT_TOP; break;
    }
    if (FUpdateCount == 0)
        Invalidate();
}

// Reads the same FMaxEditLength that SetMaxEditLength writes.
int TDedOzovedUrad::GetEditLimit() { return FMaxEditLength; }

void TDedOzovedUrad::SetMaxEditLength(int Value)
{
    FMaxEditLength = Value;
    // Only an editor that already exists gets the new limit here; otherwise the value is just
    // stored.
    if (TInplaceEdit* Editor = GetInplaceEditor())
        Editor->SetMaxLength(Value);
}

void TDedOzovedUrad::SetFlat(bool Value)
{
    FFlat = Value;
    // No repaint happens while the grid loads.
    if (!IsLoading())
        Invalidate();
}

void TDedOzovedUrad::SetZIDGradientFrom(TColor Value)
{
    // ColorToRGB fixes the colour as RGB at the time it is set, so a system colour keeps the value
    // it had then.
    FZIDGradientFrom = ColorToRGB(Value);
    Invalidate();
}

void TDedOzovedUrad::SetZIDGradientTo(TColor Value)
{
    FZIDGradientTo = ColorToRGB(Value);
    Invalidate();
}

void TDedOzovedUrad::SetZIDGradientMirrorFrom(TColor Value)
{
    FZIDGradientMirrorFrom = ColorToRGB(Value);
    Invalidate();
}

void TDedOzovedUrad::SetZIDGradientMirrorTo(TColor Value)
{
    FZIDGradientMirrorTo = ColorToRGB(Value);
    Invalidate();
}

void TDedOzovedUrad::SetUseStyleServices(bool Value)
{
    // The same value causes no restyle.
    if (Value == FUseStyleServices)
        return;
    FUseStyleServices = Value;
    ApplyStyleColors(true);
}

void TDedOzovedUrad::SetStyleElements(TStyleElements Value)
{
    TBaseGrid::SetStyleElements(Value);
    ApplyStyleColors(true);
}

void TDedOzovedUrad::SetUseHTMLHints(bool Value)
{
    FUseHTMLHints = Value;
    if (Value)
        HintWindowClass = [](TComponent* AOwner) -> THintWindow* { return new THTMLHintWindow(AOwner); };
    else
        HintWindowClass = [](TComponent* AOwner) { return new THintWindow(AOwner); };
    // The application makes its hint window again with the new class.
    if (Application && Application->GetShowHint()) {
        Application->SetShowHint(false);
        Application->SetShowHint(true);
    }
}

// ---- the wheel-pan mark ----

namespace {

// The mark is a 32-pixel square centred on P: P = (100, 50) gives (84, 34, 116, 66).
constexpr int PanMarkSize = 32;

const char16_t* PanMarkName(TIntelliPan Pan)
{
    // Vertical and horizontal pans have their own resource; any other value gets the default name.
    switch (Pan) {
    case ipVertical: return u"INTLI3";
    case ipHorizontal: return u"INTLI2";
    default: return u"INTLI1";
    }
}

} // namespace

void TDedOzovedUrad::DrawWheelPanMark(TPoint P)
{
    TBitmap Mark;
    // The bitmap is loaded afresh on each draw.
    Mark.LoadFromResourceName(nullptr, PanMarkName(GetIntelliPan()));
    // Keyed on the drawing's top-left colour, over white.
    Mark.SetTransparentColor(Mark.GetCanvas()->GetPixel(0, 0));
    Mark.SetTransparent(true);
    const TRect R = PanMarkRect(P);
    TCanvas* Canvas = GetCanvas();
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clWhite);
    Canvas->FillRect(R);
    Canvas->Draw(R.Left, R.Top, &Mark);
}

void TDedOzovedUrad::InvalidateWheelPanMark(TPoint P)
{
    // Without a window handle there is nothing to invalidate. The erase flag is false, so the area
    // is marked for the next paint without erasing its background.
    if (!HandleAllocated())
        return;
    const TRect R = PanMarkRect(P);
    ::InvalidateRect(GetHandle(), &R, false);
}

TRect TDedOzovedUrad::PanMarkRect(TPoint P)
{
    return TRect(P.X - PanMarkSize / 2, P.Y - PanMarkSize / 2, P.X + PanMarkSize / 2, P.Y + PanMarkSize / 2);
}
