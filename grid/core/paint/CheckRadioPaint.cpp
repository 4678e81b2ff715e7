/*
 * Paints check boxes and groups of radio buttons inside grid cells, in one of several looks chosen
 * by TControlStyle: the application's style services, numbered resource bitmaps, the Kestrel drawn
 * look, the look object's own glyphs, the visual style's button parts, or classic frame controls.
 * DrawCellCheckBox and DrawCellRadio first normalise their inputs: they force the enabled state
 * when the look asks for it and change csTheme to csClassic when themes cannot be used. Each then
 * moves x positions through ShownLeft for right-to-left grids and dispatches on the style.
 * Resource glyphs are loaded on first use into a static cache that every call shares for the rest
 * of the program.
 */
#include "grid/core/paint/CheckRadioPaint.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/gdi/Frames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Themes.h"

namespace RirEvoz {

namespace {

// Parts and states of the visual style's "button" class.
enum : int { BP_RADIOBUTTON = 2, BP_CHECKBOX = 3 };
enum : int { RBS_UNCHECKEDNORMAL = 1, RBS_UNCHECKEDDISABLED = 4, RBS_CHECKEDNORMAL = 5, RBS_CHECKEDDISABLED = 8 };
// The mixed states serve a grayed box.
enum : int {
    CBS_UNCHECKEDNORMAL = 1, CBS_UNCHECKEDDISABLED = 4, CBS_CHECKEDNORMAL = 5, CBS_CHECKEDDISABLED = 8,
    CBS_MIXEDNORMAL = 9, CBS_MIXEDDISABLED = 12
};

// The bitmap looks' glyphs, loaded once each; a missing one stays empty.
TBitmap* ResourceGlyph(const String& Name)
{
    // Each bitmap lives in its own heap object owned by the map, so the returned pointers stay
    // valid for the program's life.
    static std::map<String, std::unique_ptr<TBitmap>> cache;
    // operator[] inserts an empty slot the first time a name is asked for.
    auto& slot = cache[Name];
    if (!slot) {
        slot = std::make_unique<TBitmap>();
        try {
            slot->LoadFromResourceName(nullptr, Name);
        } catch (const std::exception&) {
            // A failed load leaves the bitmap at zero size, and because the slot is now filled, it
            // is not loaded again.
            slot->SetSize(0, 0);
        }
    }
    return slot.get();
}

// 1-based within the look: checked and unchecked enabled, then disabled.
String GlyphName(const char16_t* Prefix, TControlStyle Style, bool Checked, bool Enabled)
{
    // Example: csZID checked and enabled gives 1, and unchecked and disabled gives 1 + 1 + 2 = 4;
    // any other style starts at 5, so checked and enabled gives 5. The number is appended as two
    // digits, such as "05".
    int n = (Style == csZID ? 1 : 5) + (Checked ? 0 : 1) + (Enabled ? 0 : 2);
    String name = Prefix;
    name += char16_t(u'0' + n / 10);
    name += char16_t(u'0' + n % 10);
    return name;
}

void DrawTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Glyph)
{
    if (!Glyph || Glyph->GetEmpty())
        return;
    TBitmap piece;
    // Drawing from a copy keeps the cached glyph's Transparent setting unchanged.
    piece.Assign(Glyph);
    piece.SetTransparent(true);
    Canvas->Draw(X, Y, &piece);
}

// Themed drawing needs both flags.
bool ThemesUsable(const TCheckRadioContext& C) { return C.IsWinXP && C.IsComCtl6; }

// Mirroring happens only right to left, without NoRTLOrientation, and with a non-empty MirrorIn.
bool Mirrors(const TCheckRadioContext& C) { return C.RightToLeft && !C.NoRTLOrientation && !C.MirrorIn.IsEmpty(); }

// The left edge of a piece Width wide at X, as it shows.
int ShownLeft(const TCheckRadioContext& C, int X, int Width)
{
    // Reflects the piece within MirrorIn: with MirrorIn 0..100, X 10 and Width 13, the piece shows
    // at 100 - 10 - 13 = 77.
    return Mirrors(C) ? C.MirrorIn.Left + C.MirrorIn.Right - X - Width : X;
}

void DrawThemedPart(TCanvas* Canvas, const TCheckRadioContext& C, int Part, int State, int X, int Y)
{
    // The theme is opened and closed on every call; when no theme can be opened, nothing is drawn.
    HTHEME theme = OpenThemeData(C.Window, u"button");
    if (!theme)
        return;
    // The size starts at 13x13 so that it is defined even if the part size is not filled in.
    SIZE size { 13, 13 };
    GetThemePartSize(theme, Canvas->GetHandle(), Part, State, nullptr, TS_DRAW, &size);
    RECT r = TRect(X, Y, X + size.cx, Y + size.cy);
    DrawThemeBackground(theme, Canvas->GetHandle(), Part, State, &r, nullptr);
    CloseThemeData(theme);
    Canvas->Refresh();
}

// Fills the box, draws highlight edges at the top and left and shadow edges at the bottom and
// right, then, when checked, draws the check mark as two 2-pixel-wide strokes.
void DrawKestrelBox(TCanvas* Canvas, const TControlLook& Look, TRect R, bool Checked, bool Enabled)
{
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
    Canvas->GetPen()->SetColor(clBtnFace);
    Canvas->GetPen()->SetWidth(1);
    Canvas->Rectangle(R);
    Canvas->GetPen()->SetColor(clBtnHighlight);
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right, R.Top);
    Canvas->GetPen()->SetColor(clBtnShadow);
    Canvas->MoveTo(R.Right - 1, R.Top);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Left - 1, R.Bottom - 1);
    if (!Checked)
        return;
    Canvas->GetPen()->SetColor(Enabled ? Look.GetColor() : TColor(0x808080));
    // The check mark is drawn one pixel higher than the box.
    R.Offset(0, -1);
    // Half the look's check size sets how far down the short stroke begins.
    const int half = Look.GetCheckSize() / 2;
    Canvas->MoveTo(R.Left + 2, R.Top + 1 + half);
    Canvas->LineTo(R.Left + 2, R.Bottom - 1);
    Canvas->MoveTo(R.Left + 3, R.Top + half);
    Canvas->LineTo(R.Left + 3, R.Bottom - 2);
    Canvas->MoveTo(R.Left + 2, R.Bottom - 1);
    Canvas->LineTo(R.Right - 2, R.Top + 3);
    Canvas->MoveTo(R.Left + 3, R.Bottom - 1);
    Canvas->LineTo(R.Right - 1, R.Top + 3);
}

// A diamond 12 px across centred at L + 8, T + 8, with a smaller solid diamond inside when
// checked; the brush colour is restored at the end.
void DrawKestrelRadio(TCanvas* Canvas, const TControlLook& Look, int L, int T, bool Checked)
{
    const TColor brush = Canvas->GetBrush()->GetColor();
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clBtnFace);
    Canvas->GetPen()->SetColor(clBtnFace);
    Canvas->Polygon({ { L + 2, T + 8 }, { L + 8, T + 2 }, { L + 14, T + 8 }, { L + 8, T + 14 } });
    // Light from the upper left when up, from the lower right when pressed in.
    Canvas->GetPen()->SetColor(Checked ? TColor(0x808080) : TColor(0xFFFFFF));
    Canvas->MoveTo(L + 2, T + 8);
    Canvas->LineTo(L + 8, T + 2);
    Canvas->LineTo(L + 14, T + 8);
    Canvas->GetPen()->SetColor(Checked ? TColor(0xFFFFFF) : TColor(0x808080));
    Canvas->MoveTo(L + 14, T + 8);
    Canvas->LineTo(L + 8, T + 14);
    Canvas->LineTo(L + 2, T + 8);
    if (Checked) {
        // The inner diamond, 4 px across, takes the look's colour for both pen and brush.
        Canvas->GetBrush()->SetColor(Look.GetColor());
        Canvas->GetPen()->SetColor(Look.GetColor());
        Canvas->Polygon({ { L + 6, T + 8 }, { L + 8, T + 6 }, { L + 10, T + 8 }, { L + 8, T + 10 } });
    }
    Canvas->GetBrush()->SetColor(brush);
}

} // namespace

// Draws one check box in Rect. Without a look it draws nothing.
void DrawCellCheckBox(TCanvas* Canvas, const TCheckRadioContext& C, TRect Rect, bool Checked, TCheckBoxState State,
    bool TriState, TControlStyle Style, bool Grayed, bool Enabled)
{
    if (!C.Look)
        return;
    const TControlLook& look = *C.Look;
    // The look can make every box appear enabled.
    if (look.GetNoDisabledCheckRadioLook() || look.GetCheckAlwaysActive())
        Enabled = true;
    if (Style == csTheme && !ThemesUsable(C))
        Style = csClassic;
    // In tri-state mode, State decides both Checked and Grayed, overriding the values passed in.
    if (TriState) {
        Checked = State == cbChecked;
        Grayed = State == cbGrayed;
    }
    // The cell's rectangle is where the cell shows: a right-to-left grid
    // mirrors the box within it, the visual style's box as its own.
    Rect.Offset(ShownLeft(C, Rect.Left, Rect.Width()) - Rect.Left, 0);
    // Style services draw every style except csGlyph, showing only checked or unchecked, enabled
    // or disabled; the canvas font also takes the style's text colour when the style provides one.
    if (C.UseVCLStyles && Style != csGlyph) {
        TCustomStyleServices* s = StyleServices();
        const TThemedButton part = Checked ? (Enabled ? tbCheckBoxCheckedNormal : tbCheckBoxCheckedDisabled)
                                           : (Enabled ? tbCheckBoxUncheckedNormal : tbCheckBoxUncheckedDisabled);
        const TThemedElementDetails details = s->GetElementDetails(part);
        s->DrawElement(Canvas->GetHandle(), details, Rect);
        TColor text = Canvas->GetFont()->GetColor();
        if (s->GetElementColor(details, ecTextColor, text))
            Canvas->GetFont()->SetColor(text);
        Canvas->Refresh();
        return;
    }
    // Right to left without orientation, the rectangle is widened by XYOffset.X on both sides.
    if (C.RightToLeft && C.NoRTLOrientation)
        Rect = TRect(Rect.Left - C.XYOffset.X, Rect.Top, Rect.Right + C.XYOffset.X, Rect.Bottom);
    switch (Style) {
    case csWinXP: case csZID:
        // The glyph comes from a fixed prefix plus the two-digit number from GlyphName.
        DrawTransparent(Canvas, Rect.Left, Rect.Top, ResourceGlyph(GlyphName(u"DOUCHK", Style, Checked, Enabled)));
        break;
    case csKestrel:
        DrawKestrelBox(Canvas, look, Rect, Checked, Enabled);
        break;
    case csGlyph: {
        TBitmap* glyph = nullptr;
        // The grayed glyph is used only in tri-state mode and only when the look has one;
        // otherwise the checked or unchecked glyph is used.
        if (Grayed && TriState && !look.GetGrayedGlyph()->GetEmpty())
            glyph = look.GetGrayedGlyph();
        else
            glyph = Checked ? look.GetCheckedGlyph() : look.GetUnCheckedGlyph();
        DrawTransparent(Canvas, Rect.Left, Rect.Top, glyph);
        break;
    }
    case csTheme: {
        // Grayed takes priority over Checked.
        const int state = Grayed ? (Enabled ? CBS_MIXEDNORMAL : CBS_MIXEDDISABLED)
            : Checked            ? (Enabled ? CBS_CHECKEDNORMAL : CBS_CHECKEDDISABLED)
                                 : (Enabled ? CBS_UNCHECKEDNORMAL : CBS_UNCHECKEDDISABLED);
        DrawThemedPart(Canvas, C, BP_CHECKBOX, state, Rect.Left, Rect.Top);
        break;
    }
    default: {
        // The check size is scaled by DPIScale and centred in Rect: size 13 at scale 1.5 gives
        // 19.5, which rounds to 20.
        const int size = int(RoundHalfEven(look.GetCheckSize() * C.DPIScale));
        const int x = Rect.Left + (Rect.Width() - size) / 2, y = Rect.Top + (Rect.Height() - size) / 2;
        RECT r = TRect(x, y, x + size, y + size);
        UINT flags = DFCS_BUTTONCHECK;
        if (Checked)
            flags |= DFCS_CHECKED;
        // Grayed adds both the three-state and checked flags.
        if (Grayed)
            flags |= DFCS_BUTTON3STATE | DFCS_CHECKED;
        if (Style == csFlat)
            flags |= DFCS_FLAT;
        if (!Enabled)
            flags |= DFCS_INACTIVE;
        DrawFrameControl(Canvas->GetHandle(), &r, DFC_BUTTON, flags);
        Canvas->Refresh();
        break;
    }
    }
}

// Draws Count radio items in Rect, across the cell or stacked, each with its caption from Items
// when there is one. The items are checked either by index or by matching their caption to
// CellText.
void DrawCellRadio(TCanvas* Canvas, const TCheckRadioContext& C, TRect Rect, bool Upward, double Scale,
    TControlStyle Style, bool Selected, TStrings* Items, bool Disabled, bool Horizontal, int CheckedIndex, int Count,
    const String& CellText)
{
    // Nothing is drawn without a look or when Count is 0 or less.
    if (!C.Look || Count <= 0)
        return;
    const TControlLook& look = *C.Look;
    if (look.GetNoDisabledCheckRadioLook() || look.GetRadioAlwaysActive())
        Disabled = false;
    if (Style == csTheme && !ThemesUsable(C))
        Style = csClassic;
    // Upward stacks vertical items upward from Rect.Top instead of downward.
    const int step = Upward ? -1 : 1;
    // This relies on enum order: styles up to csFlat are frame controls sized from the look's
    // radio size, and the others take 16 px.
    const bool small = Style <= csFlat;
    const int itemSize = small ? look.GetRadioSize() : 16;
    const bool bitmapLook = Style == csWinXP || Style == csZID || Style == csGlyph || Style == csTheme;
    const TBrushStyle oldBrush = Canvas->GetBrush()->GetStyle();
    Canvas->GetBrush()->SetStyle(bsClear);
    // The background mode becomes transparent so that captions do not paint their background; only
    // the brush style is restored at the end.
    SetBkMode(Canvas->GetHandle(), TRANSPARENT);
    if (Selected && C.SelectionShown)
        Canvas->GetFont()->SetColor(C.SelectionTextColor);
    // Each stacked row is as tall as the larger of the item and the text.
    const int lineHeight = std::max(itemSize, Canvas->TextHeight(u"gh"));
    const bool anyCaptions = Items && Items->GetCount() > 0;

    // What an item's look takes across, for its mirror image.
    const int itemWidth
        = small ? int(RoundHalfEven(look.GetRadioSize() * Scale)) + (Style == csFlat ? 2 : 0) : itemSize;
    auto drawCaption = [&](int x, int y, const String& caption) {
        // A caption is mirrored using its own text width.
        Canvas->TextOut(ShownLeft(C, x, Canvas->TextWidth(caption)), y, caption);
    };
    auto drawItem = [&](int x, int y, bool checked) {
        x = ShownLeft(C, x, itemWidth);
        switch (Style) {
        case csKestrel:
            DrawKestrelRadio(Canvas, look, x, y, checked);
            break;
        case csWinXP: case csZID:
            DrawTransparent(Canvas, x, y, ResourceGlyph(GlyphName(u"DOURAD", Style, checked, !Disabled)));
            break;
        case csGlyph:
            DrawTransparent(Canvas, x, y, checked ? look.GetRadioOnGlyph() : look.GetRadioOffGlyph());
            break;
        case csTheme: {
            const int state = checked ? (Disabled ? RBS_CHECKEDDISABLED : RBS_CHECKEDNORMAL)
                                      : (Disabled ? RBS_UNCHECKEDDISABLED : RBS_UNCHECKEDNORMAL);
            DrawThemedPart(Canvas, C, BP_RADIOBUTTON, state, x, y);
            break;
        }
        default: {
            // Example: radio size 13 at Scale 1 gives 13, or 15 for csFlat.
            const int size = int(RoundHalfEven(look.GetRadioSize() * Scale)) + (Style == csFlat ? 2 : 0);
            RECT r = TRect(x, y, x + size, y + size);
            UINT flags = DFCS_BUTTONRADIO;
            if (Style == csFlat)
                flags |= DFCS_FLAT;
            if (Disabled)
                flags |= DFCS_INACTIVE;
            if (checked)
                flags |= DFCS_CHECKED;
            DrawFrameControl(Canvas->GetHandle(), &r, DFC_BUTTON, flags);
            Canvas->Refresh();
            // The brush is made clear again after the frame control, ready for the next caption.
            Canvas->GetBrush()->SetStyle(bsClear);
            break;
        }
        }
    };
    // Captions sit 2 pixels up beside the drawn looks, 1 pixel down beside the bitmaps.
    const int captionShift = bitmapLook ? 1 : -2;

    int widthSoFar = 0;
    for (int i = 1; i <= Count; ++i) {
        String caption;
        if (Items && Items->GetCount() >= i)
            caption = Items->GetStrings(i - 1);
        // A CheckedIndex of -1 checks every item whose non-empty caption equals CellText;
        // otherwise CheckedIndex is 0-based, so 2 checks the third item.
        const bool checked = CheckedIndex == -1 ? (!caption.empty() && caption == CellText) : i == CheckedIndex + 1;
        int x, y, captionX;
        if (Horizontal) {
            // Large items start at 16 * i - 14, so the first is at 2 and the second at 18, with
            // the caption widths so far added on.
            x = small ? Rect.Left + 2 + (i - 1) * itemSize + widthSoFar : Rect.Left + 16 * i - 14 + widthSoFar;
            y = Rect.Top + (Rect.Height() - itemSize) / 2;
            // A range puts its first caption before its button, and the caption's width is added
            // to the running offset.
            if (look.GetRadioRange() && i == 1 && !caption.empty()) {
                // A range's first caption stands before its button.
                drawCaption(x, y + captionShift, caption);
                const int w = Canvas->TextWidth(caption);
                widthSoFar += w;
                drawItem(x + w, y, checked);
                continue;
            }
            captionX = small ? x + int(RoundHalfEven(Scale * look.GetRadioSize())) : x + 16;
        } else if (anyCaptions) {
            x = Rect.Left + 2;
            // Stacked items step by lineHeight, and the step is negative when Upward is set.
            y = Rect.Top + 2 + (i - 1) * lineHeight * step;
            captionX = small ? Rect.Left + int(RoundHalfEven(Scale * (look.GetRadioSize() + 4)))
                : Style == csKestrel ? Rect.Left + 20 : Rect.Left + 18;
        } else {
            // Without any captions, each item is centred across the cell.
            x = Rect.Left + (Rect.Width() - itemSize) / 2;
            y = Rect.Top + 2 + (i - 1) * lineHeight * step;
            captionX = x;
        }
        drawItem(x, y, checked);
        if (!caption.empty()) {
            drawCaption(captionX, y + captionShift, caption);
            // Across the cell, each caption's width pushes the later items right.
            if (Horizontal)
                widthSoFar += Canvas->TextWidth(caption);
        }
    }
    // Only the brush style is restored; font colour and background mode stay as set here.
    Canvas->GetBrush()->SetStyle(oldBrush);
}

} // namespace RirEvoz
