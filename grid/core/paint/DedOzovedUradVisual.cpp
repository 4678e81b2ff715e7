// The look of one cell: which background, gradient, font, alignment and
// word wrap it is painted, measured and printed with. Many sources compete
// for a cell's look; GetVisualProperties applies them in a fixed order and
// the last writer wins. Also the small dispatchers the painters ask (cell
// colour, alignment, word wrap, borders), each the grid's answer followed by
// its event.

#include "grid/core/DedOzovedUrad.h"

#include <cmath>
#include <cstdlib>

#include "grid/core/paint/GridPainters.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Themes.h"

namespace {

// Kinds whose own brush colour the colour hook gives back after the fixed
// look took it away.
bool KeepsBrushInColorHook(TCellType Kind)
{
    switch (Kind) {
    case ctIcon:
    case ctNone:
    case ctImageList:
    case ctCheckBox:
    case ctEmpty:
    case ctImages:
    case ctComment:
    // Every other kind returns false, so GetCellColor leaves the brush colour it was given.
    case ctRadioButton: return true;
    default: return false;
    }
}

// Overlays only what the cell sets: a colour of clNone, an empty style, a size of 0 and an empty
// name each keep the font's own value. With WithSizeAndName false only colour and style change, so
// the font keeps its height and face.
void ApplyCellFont(const TCellProperties* Props, TFont* AFont, bool WithSizeAndName)
{
    if (Props->GetFontColor() != clNone)
        AFont->SetColor(Props->GetFontColor());
    if (!Props->GetFontStyle().Empty())
        AFont->SetStyle(Props->GetFontStyle());
    if (!WithSizeAndName)
        return;
    if (Props->GetFontSize() != 0)
        AFont->SetHeight(Props->GetFontSize());
    if (!Props->GetFontName().empty())
        AFont->SetName(Props->GetFontName());
}

// The value of a number text, decimal and thousand separators as the locale
// writes them; 0 when it does not read as a number.
double CellNumber(const String& Text)
{
    const std::string Invariant = StringToUtf8(VuzEraz::NumberToInvariantText(Trim(Text)));
    char* End = nullptr;
    // End is not checked; strtod reads the longest leading number and gives 0 when there is none.
    const double v = std::strtod(Invariant.c_str(), &End);
    // Overflowing values (HUGE_VAL) and NaN fold to 0, so callers only ever see finite numbers.
    return std::isfinite(v) ? v : 0;
}

} // namespace

// ---- colour mixing ----

TColor TDedOzovedUrad::MixColors(TColor AColor, TColor ABase, int Percent)
{
    // Percent is AColor's share: 100 or more gives AColor, 0 or less gives ABase, and clNone on
    // either side gives the other colour.
    if (Percent >= 100)
        return AColor;
    if (Percent <= 0 || AColor == clNone)
        return ABase;
    if (ABase == clNone)
        return AColor;
    // ColorToRGB turns system colours into plain RGB values before the channels are split.
    const TColor C = ColorToRGB(AColor), B = ColorToRGB(ABase);
    const double p = Percent / 100.0;
    // Each channel rounds half to even and is capped at 255; for example, p 0.5 with c 101 and b 0
    // gives 50.5, which rounds to 50.
    auto Channel = [p](int c, int b) { return BYTE(std::min(255, int(RoundHalfEven(p * c + (1 - p) * b)))); };
    return TColor(RGB(Channel(GetRValue(C), GetRValue(B)), Channel(GetGValue(C), GetGValue(B)),
        Channel(GetBValue(C), GetBValue(B))));
}

TColor TDedOzovedUrad::SelectionMixColor(TColor ASelection, TColor ACell, bool Mixer, int Factor)
{
    // Without the mixer the selection colour is used as is; with it, Factor is the selection
    // colour's percent in MixColors.
    return Mixer ? MixColors(ASelection, ACell, Factor) : ASelection;
}

bool TDedOzovedUrad::SelectionVisible()
{
    // The selection paints only when it is shown and has a colour, and with AutoHideSelection on
    // only while the grid has focus.
    return FShowSelection && GetSelectionColor() != clNone && (!GetAutoHideSelection() || Focused());
}

// ---- small queries ----

bool TDedOzovedUrad::StyledDrawingActive()
{
    return FUseStyleServices && TStyleManager::IsCustomStyleActive() && GetStyleElements().Contains(seClient);
}

bool TDedOzovedUrad::UsesStyledDrawing() { return StyledDrawingActive(); }

// Indices are view positions. For example, with hfFixedRows and one fixed row, row 0 counts but
// view column 0 of a lower row does not. The event may overrule either way.
bool TDedOzovedUrad::IsHoverFixedCell(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    const THoverFixedCells Hover = GetHoverFixedCells();
    if (Hover == hfNone)
        return false;
    const bool InFixedCols = ACol < GetFixedCols(), InFixedRows = ARow < GetFixedRows();
    bool IsFixedCell = (InFixedCols && (Hover == hfAll || Hover == hfFixedColumns))
        || (InFixedRows && (Hover == hfAll || Hover == hfFixedRows));
    // The event receives the row before the column, the reverse of this method's arguments.
    if (OnIsFixedHoverCell)
        InEditHandler([&] { OnIsFixedHoverCell(this, ARow, ACol, IsFixedCell); });
    return IsFixedCell;
}

// ---- dispatchers ----

namespace {

// Assign, but a font that looks so already is left alone: a font given the
// base font for every cell measured or painted would otherwise drop its
// handle and tell its canvas each time.
void AssignFontLook(TFont* To, TFont* From)
{
    if (To != From && To->GetPixelsPerInch() == From->GetPixelsPerInch() && To->GetHeight() == From->GetHeight()
        && To->GetStyle() == From->GetStyle() && To->GetColor() == From->GetColor()
        && To->GetCharset() == From->GetCharset() && To->GetPitch() == From->GetPitch()
        && To->GetOrientation() == From->GetOrientation() && To->GetQuality() == From->GetQuality()
        && To->GetName() == From->GetName())
        return;
    To->Assign(From);
}

} // namespace

// Fixed cells take the fixed font, unscaled, when it is in use. Otherwise the grid font is divided
// by FDPIScale when Scale is set, and GetCellColor multiplies a height with no cell size by the
// same factor: -16 at 1.5 gives -11, then -16.5, which rounds to -16.
void TDedOzovedUrad::AssignBaseFont(TFont* AFont, bool Fixed, bool Scale)
{
    if (Fixed && GetUseFixedFont()) {
        AssignFontLook(AFont, FFixedFont.get());
        return;
    }
    AssignFontLook(AFont, GetFont());
    if (Scale && FDPIScale != 0 && FDPIScale != 1.0)
        AFont->SetHeight(int(RoundHalfEven(AFont->GetHeight() / FDPIScale)));
}

// The active cell's headers get the active-cell font and colour first. Then come the cell's
// properties and the DPI scaling, and the OnGetCellColor event runs last and can overrule them
// all.
void TDedOzovedUrad::GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    const int FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
    if (GetActiveCellShow()) {
        // RowHeader is the last fixed column on the current row, and ColHeader is the last fixed
        // row in the current column's view position. With one fixed column and Row 5, view column
        // 0 of row 5 is highlighted.
        const bool RowHeader
            = FixedCols > 0 && DisplColIndex(StoredColOf(ACol)).Value == FixedCols - 1 && ARow == GetRow();
        const bool ColHeader
            = FixedRows > 0 && ARow == FixedRows - 1 && DisplColIndex(StoredColOf(ACol)).Value == GetCol();
        if (RowHeader || ColHeader) {
            AFont->Assign(FActiveCellFont.get());
            ABrush->SetColor(GetActiveCellColor());
        }
    }
    const TCellProperties* Props = PropertiesAt(StoredColOf(ACol), ShownRowOf(ARow));
    if (Props) {
        // Only the kinds KeepsBrushInColorHook lists get their own brush colour back here; the
        // font overlay applies to every kind.
        if (KeepsBrushInColorHook(GetCellType(StoredColOf(ACol), ShownRowOf(ARow))) && Props->GetBrushColor() != clNone)
            ABrush->SetColor(Props->GetBrushColor());
        ApplyCellFont(Props, AFont, true);
    }
    // A cell without a size of its own is scaled as the grid's font is.
    if ((!Props || Props->GetFontSize() == 0) && FDPIScale != 0 && FDPIScale != 1.0)
        AFont->SetHeight(int(RoundHalfEven(AFont->GetHeight() * FDPIScale)));
    // Runs after every step above, so a handler sees the final brush and font and may change both.
    if (OnGetCellColor)
        InEditHandler([&] { OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont); });
}

// When printing, only the event adjusts the colours: no active-cell, property or DPI step runs.
void TDedOzovedUrad::DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    if (OnGetCellPrintColor)
        InEditHandler([&] { OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont); });
}

void TDedOzovedUrad::GetCellAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign)
{
    // Column 0 is centred when GetHotmailRowSelect is on; the event runs afterwards and may change
    // both alignments.
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect())
        HAlign = taCenter;
    if (OnGetAlignment)
        InEditHandler([&] { OnGetAlignment(this, ARow, ACol, HAlign, VAlign); });
}

void TDedOzovedUrad::DoGetWordWrap(int ACol, int ARow, bool& WordWrap)
{
    // This event receives the column before the row, unlike the other cell events.
    if (OnGetWordWrap)
        InEditHandler([&] { OnGetWordWrap(this, ACol, ARow, WordWrap); });
}

void TDedOzovedUrad::GetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    // Node and summary lines go only on columns past 0 of a grid with nodes. A row that is both a
    // node and a summary gets only the node line when the header underline is on.
    if (ACol > 0 && HasNodes()) {
        if (IsNode(ShownRowOf(ARow)) && FGrouping->GetHeaderUnderline()) {
            Borders = TCellBorders { cbBottom };
            APen->SetColor(FGrouping->GetHeaderLineColor());
            APen->SetWidth(FGrouping->GetHeaderLineWidth());
        } else if (IsSummary(ShownRowOf(ARow)) && FGrouping->GetSummaryLine()) {
            Borders = TCellBorders { cbTop };
            APen->SetColor(FGrouping->GetSummaryLineColor());
            APen->SetWidth(FGrouping->GetSummaryLineWidth());
        }
    }
    // The event runs last and may change the pen and the sides, even where no line was set.
    if (OnGetCellBorder)
        InEditHandler([&] { OnGetCellBorder(this, ARow, ACol, APen, Borders); });
}

// ---- alignment ----

int TDedOzovedUrad::ResolveCellAlignment(TRealCol StoredCol, TDisplayRow ShownRow)
{
    int ACol = StoredCol.Value;
    int ARow = ShownRow.Value;
    TAlignment HA = GetDefaultAlignment();
    TVAlignment VA = GetVAlignment();
    // With AutoNumAlign on, the alignment in the cell's properties is not used: text of the listed
    // value kinds goes right and other text keeps the default.
    if (GetAutoNumAlign()) {
        String Text = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
        if (!Text.empty()) {
            // A formula starts with '=' or has '|', '\', any character and '=' as its first four
            // characters; either way its calculated text is classified instead of the formula. The
            // size check makes sure Text[3] exists.
            const bool WideFormula = Text.size() > 3 && Text[0] == u'|' && Text[1] == u'\\' && Text[3] == u'=';
            if (Text[0] == u'=' || WideFormula)
                Text = CalculatedCellText(StoredColOf(ACol), ShownRowOf(ARow));
            const unsigned Kind = VuzEraz::GetValueKind(Trim(Text));
            if (Kind == 0 || Kind == 1 || Kind == 5)
                HA = taRightJustify;
        }
    } else if (const TCellProperties* Props = PropertiesAt(StoredColOf(ACol), ShownRowOf(ARow))) {
        HA = Props->GetAlignment();
    }
    // The grid's own rule and its event get the last word on both alignments.
    GetCellAlignment(StoredColOf(ACol), ShownRowOf(ARow), HA, VA);
    // Packs the horizontal alignment into the low byte and the vertical one above it: HA 2 and VA
    // 1 give 2 | 256 = 258.
    return int(HA) | (int(VA) << 8);
}

// ---- the look ----

void TDedOzovedUrad::GetFontProperties(TDisplayCol ACol, TRealCol RCol, TDisplayRow ARow, TGridDrawState& AState,
    TFont* AFont, TBrush* ABrush, bool)
{
    // A cell is fixed when IsFixed says so or when it lies in the leading fixed columns or rows.
    // AssignBaseFont divides the height by the DPI scale, and GetCellColor scales it back.
    const bool Fixed = IsFixed(ACol, ARow) || ACol.Value < GetFixedCols() || ARow.Value < GetFixedRows();
    AssignBaseFont(AFont, Fixed, true);
    if (const TCellProperties* Props = PropertiesAt(RCol, ARow))
        ApplyCellFont(Props, AFont, true);
    GetCellColor(RCol, ARow, AState, ABrush, AFont);
}

// The writers run in this order: base font, cell properties, grid colour and bands, fixed look,
// filter-edit row, number colours, colour hook and gradient event, selection, disabled font,
// darker disjunct rows, word wrap, alignment. With Remap set, ACol is a view column; otherwise it
// is a stored one.
void TDedOzovedUrad::GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print, bool Select,
    bool Remap, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor, TColor& AMirrorColorTo, TFont* AFont,
    TAlignment& HA, TVAlignment& VA, bool& WW, TCellGradientDirection& GD)
{
    const int FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
    const int ColCount = GetColCount(), RowCount = GetRowCount();
    // Where the cell stands in view decides the fixed regions and the
    // focus; a stored column is asked where it shows.
    const int SCol = Remap ? ACol : DisplColIndex(StoredColOf(ACol)).Value;
    // A hidden column has no place in view: the index it maps to is the
    // next shown column's (past the last one, the fixed right region's).
    // Its cells stand as a normal column's unless it is a fixed one, so
    // that properties made for them take no fixed look with them.
    const bool Hidden = !Remap && IsHiddenColumn(StoredColOf(ACol));
    const bool FixedCol = Hidden ? ACol < FixedCols : SCol < FixedCols;
    // The right fixed region is the last FFixedRightCols view columns: with 10 columns and 2
    // right-fixed ones, that is view columns 8 and 9.
    const bool RightFixed = !Hidden && SCol >= ColCount - FFixedRightCols;
    const bool FixedByPosition = FixedCol || ARow < FixedRows;
    // When printing, the screen fonts are used only if PrintUsesDisplayFont holds. Otherwise
    // PrintFont is used, falling back to the fixed or grid font when it returns null.
    const bool DisplayFont = !Print || PrintUsesDisplayFont();

    // The base font.
    auto PrintFontOr = [this](bool Fixed) -> TFont* {
        TFont* F = PrintFont(Fixed);
        return F ? F : (Fixed ? FFixedFont.get() : GetFont());
    };
    if (DisplayFont)
        AssignBaseFont(AFont, FixedByPosition, true);
    else
        AFont->Assign(PrintFontOr(FixedByPosition && GetUseFixedFont()));

    // Stored column; the real row for row selection while it persists.
    const int RCol = Remap ? RealColIndex(ShownColOf(ACol)).Value : ACol;
    const TSelRow SelRow = FMouseActions->GetDisjunctRowSelect() ? SelRowOf(ShownRowOf(ARow)) : SelectionRowOf(ARow);

    TColor Brush = clNone;
    // The gradient outputs start unset, so only the later steps fill them.
    AColorTo = AMirrorColor = AMirrorColorTo = clNone;

    // The cell's own properties.
    bool ExplicitColor = false;
    if (const TCellProperties* Props = PropertiesAt(StoredColOf(RCol), ShownRowOf(ARow))) {
        const TCellType Kind = GetCellType(StoredColOf(RCol), ShownRowOf(ARow));
        // For ctNone, ctRotated and ctEmpty a set colour counts as explicit and keeps the fixed
        // look away. Other kinds take their brush colour as is, clNone included, and then the grid
        // colour fills in.
        if (Kind == ctNone || Kind == ctRotated || Kind == ctEmpty) {
            if (Props->GetBrushColor() != clNone) {
                Brush = Props->GetBrushColor();
                ExplicitColor = true;
            }
        } else {
            Brush = Props->GetBrushColor();
        }
        // Size and name come from the properties only when PrintUsesDisplayFont holds; colour and
        // style always do.
        ApplyCellFont(Props, AFont, PrintUsesDisplayFont());
        WW = Props->GetWordWrap();
        AColorTo = Props->GetBrushColorTo();
        GD = Props->GetGradientDirection();
    }
    // Selected cells switch to a vertical gradient here, though the gradient event below can still
    // change it.
    if (AState.Contains(gdSelected))
        GD = GradientVertical;

    // Grid colour, banding, fixed regions.
    if (Brush == clNone) {
        Brush = GetColor();
        // Bands cover only body rows: no fixed or right-fixed columns, header rows or footers. The
        // TotalLength check below keeps the modulo away from zero.
        const bool NormalCell = !FixedCol && !RightFixed && ARow >= FixedRows
            && ARow < RowCount - FFixedFooters;
        if (FBands->GetActive() && (!Print || FBands->GetPrint()) && NormalCell && FBands->GetTotalLength() > 0) {
            // Rows count from the first non-fixed row. With one fixed row, PrimaryLength 1 and
            // TotalLength 2, rows 1, 3 and 5 get the primary colour and rows 2 and 4 the secondary
            // one, which is skipped when FStyleBkg is set.
            if ((ARow - FixedRows) % FBands->GetTotalLength() < FBands->GetPrimaryLength())
                Brush = FBands->GetPrimaryColor();
            else if (!FStyleBkg)
                Brush = FBands->GetSecondaryColor();
        }
        // The fixed colour overrides the bands for fixed cells and footer rows.
        if (FixedByPosition || RightFixed || ARow >= RowCount - FFixedFooters)
            Brush = GetFixedColor();
    }

    // Fixed cells.
    const bool Fixed = (Hidden ? ARow >= RowCount - FFixedFooters : IsFixed(ShownColOf(SCol), ShownRowOf(ARow)))
        || FixedByPosition;
    // An explicit property colour keeps a cell out of the whole fixed look, so it gets neither
    // gdFixed nor the fixed font. For a hidden column only footer rows, or the fixed position,
    // make the cell fixed.
    if (Fixed && !ExplicitColor) {
        Brush = GetFixedColor();
        if (GetUseFixedFont())
            AFont->Assign(DisplayFont ? FFixedFont.get() : PrintFontOr(true));
        AState.Include(gdFixed);
        // Looks beyond glClassic, except glListView, paint fixed cells with the luminance gradient
        // and its mirror pair.
        if (FLook > glClassic && FLook != glListView) {
            Brush = FLumGradFrom;
            AColorTo = FLumGradTo;
            AMirrorColor = FLumGradMirrorFrom;
            AMirrorColorTo = FLumGradMirrorTo;
        }
    }

    // The filter edit row.
    if (ARow == FFilterEdit->GetRow() && HasCellFilterEdit(ShownColOf(SCol), ShownRowOf(ARow))) {
        // Filter-edit cells paint one flat colour by setting all four gradient colours the same.
        Brush = FFilterEdit->GetColor();
        AColorTo = AMirrorColor = AMirrorColorTo = Brush;
    }

    // Number colours.
    if (FAutoColor->HasColors()) {
        const String Text = GetCellEx(StoredColOf(RCol), ShownRowOf(ARow));
        const unsigned Kind = VuzEraz::GetValueKind(Trim(Text));
        if (Kind == 0 || Kind == 1) {
            // Negative values take the negative setting; zero and text that does not parse
            // (CellNumber returns 0) take the positive one.
            const TColorSetting* Set
                = CellNumber(Text) < 0 ? FAutoColor->GetNegativeNumber() : FAutoColor->GetPositiveNumber();
            if (Set->GetTextColor() != clNone)
                AFont->SetColor(Set->GetTextColor());
            if (Set->GetBkgColor() != clNone)
                Brush = Set->GetBkgColor();
        }
    }

    // The colour hook and the gradient event.
    ABrush->SetColor(Brush);
    // Printing asks only the print colour event. On screen, GetCellColor can put back a cell's own
    // brush for the listed kinds and rescales the font.
    if (Print)
        DoGetCellPrintColor(StoredColOf(RCol), ShownRowOf(ARow), AState, ABrush, AFont);
    else
        GetCellColor(StoredColOf(RCol), ShownRowOf(ARow), AState, ABrush, AFont);
    if (OnGetCellGradient) {
        // The gradient event works on a copy of the brush colour, which is written back
        // afterwards.
        TColor Color = ABrush->GetColor();
        InEditHandler([&] { OnGetCellGradient(this, ARow, RCol, Color, AColorTo, AMirrorColor, AMirrorColorTo, GD); });
        ABrush->SetColor(Color);
    }
    // Taken before the selection steps so the disjunct-cell branch can give the focus cell its
    // unselected colours back.
    const TColor UnselectedBrush = ABrush->GetColor();
    const TColor UnselectedFont = AFont->GetColor();

    // The selection.
    const bool Shown = SelectionVisible();
    const bool MouseDown = FMouseDown;
    auto SelectionColors = [&](bool Mix) {
        const TColor Cell = ABrush->GetColor();
        // The selection colour is used unmixed when Mix is false or the cell shows the plain grid
        // colour. The gradient colours always come from the selection settings, and a clNone text
        // colour keeps the font's colour.
        if (!Mix || Cell == GetColor())
            ABrush->SetColor(GetSelectionColor());
        else
            ABrush->SetColor(SelectionMixColor(GetSelectionColor(), Cell, GetSelectionColorMixer(),
                FSelectionColorMixerFactor));
        AColorTo = GetSelectionColorTo();
        AMirrorColor = GetSelectionMirrorColor();
        AMirrorColorTo = GetSelectionMirrorColorTo();
        if (GetSelectionTextColor() != clNone)
            AFont->SetColor(GetSelectionTextColor());
    };
    const bool DisjunctRows = FMouseActions->GetDisjunctRowSelect();
    const bool DisjunctCols = FMouseActions->GetDisjunctColSelect();
    // A cell can be selected only when the caller asks for it, the grid is not printing, the cell
    // is not fixed and the selection is visible.
    const bool Selectable = Select && !Print && !Fixed && Shown;
    if (Selectable && DisjunctRows) {
        const bool RowSelected = IsCellRowSelected(SelRow);
        // The row shows unselected when it is the clicked current row or is not selected, unless a
        // mouse press covers a cell the draw state marks selected. For example, with no press and
        // the row selected, it shows selected.
        if (((MouseDown && ARow == GetRow()) || !RowSelected)
            && (!MouseDown || RowSelected || !AState.Contains(gdSelected))) {
            AState.Exclude(gdSelected);
        } else {
            // Replaces the whole state, so gdFocused and every other flag are dropped.
            AState = TGridDrawState { gdSelected };
            SelectionColors(true);
        }
    }
    if (Selectable && DisjunctCols) {
        const bool ColSelected = IsCellColSelected(StoredColOf(RCol));
        // Selected columns show selected, except the current column while the mouse is down. An
        // unselected column shows selected during a press when the draw state marks it, using the
        // unmixed colour.
        if ((ColSelected && !(MouseDown && SCol == GetCol()))
            || (MouseDown && !ColSelected && AState.Contains(gdSelected))) {
            AState = TGridDrawState { gdSelected };
            SelectionColors(false);
        }
    }
    // The platform's draw state tells whether the cell lies in the selection
    // (the focus cell only with goDrawFocusSelected or row selection).
    if ((Selectable && AState.Contains(gdSelected) && !DisjunctRows && !DisjunctCols)
        || (AState.Contains(gdSelected) && MouseDown && Shown)) {
        // Gives the mixed selection colour to ordinary selection, or to any cell the draw state
        // marks selected during a mouse press.
        SelectionColors(true);
        AState.Include(gdSelected);
    }
    if (FMouseActions->GetDisjunctCellSelect() && Shown) {
        // Cells in FSelectedCells show selected. The focus cell, if it is not among them, gets
        // back the brush and font colours saved before the selection steps.
        if (FSelectedCells.Contains(StoredColOf(RCol), ShownRowOf(ARow))) {
            SelectionColors(false);
            AState.Include(gdSelected);
        } else if (SCol == GetCol() && ARow == GetRow()) {
            AState.Exclude(gdSelected);
            ABrush->SetColor(UnselectedBrush);
            AFont->SetColor(UnselectedFont);
        }
    }

    // Disabled rows and a disabled grid.
    if (GetUseDisabledFont() && ((FUseEnabledRows && !GetRowEnabled(RealRowIndex(ShownRowOf(ARow)))) || !GetEnabled()))
        AFont->SetColor(GetDisabledFontColor());

    // Disjunct rows outside the current row show a darker selection.
    if (DisjunctRows && GetSelectionColorTo() == clNone && GetShowFocusedSelectionColor() && !Print && Shown
        && AState.Contains(gdSelected) && ARow != GetRow())
        ABrush->SetColor(VuzEraz::LightenColorPercent(ABrush->GetColor(), -10));

    // Word wrap starts from the property value, and then the event may change it.
    DoGetWordWrap(StoredColOf(RCol), ShownRowOf(ARow), WW);
    const int Align = ResolveCellAlignment(StoredColOf(RCol), ShownRowOf(ARow));
    // Unpacks ResolveCellAlignment's result: 258 gives HA 2 (258 & 0xFF) and VA 1 (258 >> 8).
    HA = TAlignment(Align & 0xFF);
    VA = TVAlignment(Align >> 8);
}
