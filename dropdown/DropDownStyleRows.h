#pragma once
// The looks a drop-down with a grid of rows takes from a component style:
// one row of colours per style, and the grid line colours that go with a
// named selection style. The two such drop-downs share the rows of every
// style but the tsOffice2019 ones, which each gives its own.

#include <span>

#include "dropdown/LumCustomDropDown.h"
#include "richtext/LumStyles.h"

namespace dropdownstyles {

// A header font colour that stays as it is.
constexpr TColor Same = TColor(0x7FFFFFFF);

struct TStyleRow {
    ROZEVizer Style;
    TColor Header, HeaderTo, HeaderFont, Line, FixedLine;
    // A named selection style, or scCustom with the colour for both ends.
    TSelectionColorStyle Selection;
    TColor SelectionColor, SelectionText;
};

// The row of Style: Own's when it has one, else the shared one; nullptr
// for a style without a row (tsCustom).
const TStyleRow* StyleRowOf(ROZEVizer Style, std::span<const TStyleRow> Own);

// The grid line and fixed line colours of a named selection style; false
// (nothing set) for the others.
inline bool SelectionLineColors(TSelectionColorStyle Style, TColor& Line, TColor& FixedLine)
{
    if (Style == scOffice2007) {
        Line = TColor(0xF1EDEB);
        FixedLine = TColor(0xD1BBA4);
        return true;
    }
    if (Style == scWindowsVista || Style == scWindows7) {
        Line = TColor(0xECECF0);
        FixedLine = TColor(0xD4D2D1);
        return true;
    }
    return false;
}

// Where the selection colours stand before a style is applied: as they
// were, or the custom colours, whatever the style (tsCustom too).
enum class TSelectionStart { Kept, Custom };

// A component style on a drop-down with a grid of rows: the edit's own
// styling, then the header, line and selection colours of the style's row
// (StyleRowOf). A named selection style brings line colours of its own;
// the row's replace them.
template<class TDropDown>
void ApplyComponentStyle(TDropDown* D, ROZEVizer Style, std::span<const TStyleRow> Own, TSelectionStart Start)
{
    if (Start == TSelectionStart::Custom)
        D->SetSelectionColorStyle(scCustom);
    D->TLumCustomDropDown::SetComponentStyle(Style);
    const TStyleRow* R = StyleRowOf(Style, Own);
    if (!R)
        return;
    D->SetHeaderColor(R->Header);
    D->SetHeaderColorTo(R->HeaderTo);
    if (R->HeaderFont != Same)
        D->GetHeaderFont()->SetColor(R->HeaderFont);
    if (R->Selection != scCustom) {
        D->SetSelectionColorStyle(R->Selection);
    } else {
        D->SetSelectionColor(R->SelectionColor);
        D->SetSelectionColorTo(R->SelectionColor);
    }
    D->SetLineColor(R->Line);
    D->SetFixedLineColor(R->FixedLine);
    D->SetSelectionTextColor(R->SelectionText);
}

} // namespace dropdownstyles
