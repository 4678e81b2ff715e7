/*
 * Finds the colour row for a component style, looking first in the rows a drop-down brings of its
 * own and then in a shared table covering the Office 2003 to 2016, Windows, Whidbey and Terminal
 * styles. The lookup is a linear scan that returns a pointer to the first matching row, so a style
 * listed in Own shadows its shared row. The pointer addresses either the caller's storage or the
 * file's static table.
 */
#include "dropdown/DropDownStyleRows.h"

namespace dropdownstyles {

namespace {

// Colours as TColor values (blue in the high byte).
const TStyleRow SharedRows[] = {
    { tsOffice2003Blue, 0xD68759, 0x933803, 0xFFFFFF, 0x962D00, 0x962D00, scOffice2007, 0, 0 },
    { tsOffice2003Silver, 0xBDA4A5, 0x957475, Same, 0x947C7C, 0x947C7C, scOffice2007, 0, 0 },
    { tsOffice2003Olive, 0x82C0AF, 0x447A63, Same, 0x588060, 0x588060, scOffice2007, 0, 0 },
    { tsOffice2003Classic, 0x808080, 0x808080, Same, 0x808080, 0x808080, scOffice2007, 0, 0 },
    { tsOffice2007Luna, 0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF, 0xFFD2AF, scOffice2007, 0, 0 },
    { tsOffice2007Obsidian, 0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C, 0x5C534C, scOffice2007, 0, 0 },
    { tsWindowsXP, clBtnFace, clBtnFace, 0, 0xC0C0C0, 0, scCustom, clHighlight, clHighlightText },
    { tsWhidbey, 0xEBEEEF, 0x7E9898, 0xFFFFFF, 0x962D00, 0x962D00, scOffice2007, 0, 0 },
    { tsOffice2007Silver, 0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F, 0x74706F, scOffice2007, 0, 0 },
    { tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0, 0xFCF2DA, 0xFCF2DA, scWindowsVista, 0, 0 },
    { tsWindows7, 0xFDFBFA, 0xFDF3EB, 0, 0xFBD6B8, 0xFBD6B8, scWindows7, 0, 0 },
    { tsTerminal, clBtnFace, clBtnFace, 0, 0x808080, 0x808080, scCustom, clHighlight, clHighlightText },
    { tsOffice2010Blue, 0xEDDBCD, clNone, 0x5B391E, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0 },
    { tsOffice2010Silver, 0xEDE9E5, clNone, 0x5B391E, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0 },
    { tsOffice2010Black, 0x828282, clNone, 0xD7D7D6, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0 },
    { tsWindows8, 0xF7F6F5, clNone, 0, 0xE4E3E2, 0xE4E3E2, scCustom, 0xF7E0C9, 0 },
    { tsWindows10, 0xF7F6F5, clNone, 0, 0xE4E3E2, 0xE4E3E2, scCustom, 0xF7E0C9, 0 },
    { tsOffice2013White, 0xFFFFFF, clNone, 0, 0xD4D4D4, 0xD4D4D4, scCustom, 0xFCE2C8, 0 },
    { tsOffice2013LightGray, 0xF6F6F6, clNone, 0, 0xC6C6C6, 0xC6C6C6, scCustom, 0xFCE2C8, 0 },
    { tsOffice2013Gray, 0xE5E5E5, clNone, 0, 0xABABAB, 0xABABAB, scCustom, 0xFCE2C8, 0 },
    { tsOffice2016White, 0xFFFFFF, clNone, 0, 0xD4D4D4, 0xD4D4D4, scCustom, 0xE3BDA3, 0 },
    { tsOffice2016Gray, 0x444444, clNone, 0xF0F0F0, 0x444444, 0x444444, scCustom, 0xB2B2B2, 0 },
    { tsOffice2016Black, 0x444444, clNone, 0xFFFFFF, 0x6A6A6A, 0x6A6A6A, scCustom, 0x444444, 0xFFFFFF },
};

// The scan returns the first row whose Style matches, so a style listed twice in one table is
// answered by its earlier row. An empty span or no match gives nullptr.
const TStyleRow* FindStyleRow(std::span<const TStyleRow> Rows, ROZEVizer Style)
{
    for (const TStyleRow& R : Rows)
        if (R.Style == Style)
            return &R;
    return nullptr;
}

} // namespace

// A row found in Own points into the caller's storage and stays valid only as long as that storage
// does.
const TStyleRow* StyleRowOf(ROZEVizer Style, std::span<const TStyleRow> Own)
{
    if (const TStyleRow* R = FindStyleRow(Own, Style))
        return R;
    // The static table converts to a span implicitly. A style in neither table gives nullptr, and
    // ApplyComponentStyle then stops after the edit's own styling.
    return FindStyleRow(SharedRows, Style);
}

} // namespace dropdownstyles
