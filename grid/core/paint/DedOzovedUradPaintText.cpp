// The text step of a cell's painting: the selected colours of the text,
// background pictures and gradients showing through the cell, the selection
// rectangle, the filter row's button, and the text itself as mini-HTML, rich
// text or plain text with the cell's alignment, wrapping and line rules.

#include "grid/core/paint/DedOzovedUradCellPaint.h"

#include <algorithm>
#include <optional>

#include "grid/core/paint/GridPainters.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Input.h"
#include "richtext/MiniHTML.h"

namespace {

// Text longer than this on one line is cut before drawing.
constexpr std::size_t MaxSingleLineText = 4096;

// The filter button's own glyph: a funnel on the fixed colour, in the
// button's 16 pixels.
void DrawOwnFilterGlyph(TCanvas* Canvas, const TRect& R, TColor FixedColor)
{
    VuzEraz::FillRectColor(Canvas, R, FixedColor);
    // The funnel starts 3 pixels in from the left and 4 down from the top. Its top edge spans 9
    // pixels, it narrows to a stem between X+4 and X+5, and the stem ends 8 pixels below the top.
    // Pen and brush are both black, so the outline and the fill match.
    const int X = R.Left + 3, Y = R.Top + 4;
    Canvas->GetPen()->SetColor(clBlack);
    Canvas->GetBrush()->SetColor(clBlack);
    Canvas->Polygon({ { X, Y }, { X + 9, Y }, { X + 5, Y + 4 }, { X + 5, Y + 8 }, { X + 4, Y + 8 }, { X + 4, Y + 4 } });
}

// True for exactly five check box kinds. DrawCellText uses it so that a focused check box cell,
// like an unfocused cell, goes back to its unselected colours while the selection is hidden.
bool IsCheckBoxKind(TCellType Kind)
{
    return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox
        || Kind == ctTriStateCheckBox;
}

// Only spaces and tabs count as blank. An empty string is blank too, because all_of over no
// characters is true.
bool IsBlank(const String& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](Char c) { return c == u' ' || c == u'\t'; });
}

} // namespace

// A cell is a sort header cell when it lies in the sort row (or a merged
// cell spans it) of the sorted column or of a column in the sort index
// list. The indicator shows over normal columns (fixed ones on request) and,
// for the later sort columns, only with IndexShow.
bool TDedOzovedUrad::IsSortHeaderCell(int ACol, int ARow, bool& ShowIndicator)
{
    // Cleared first, so every early false return leaves the caller with no indicator.
    ShowIndicator = false;
    const TSortSettings* Sort = FSortSettings.get();
    const int FixedRows = GetFixedRows();
    // There is no sort header without Show, without fixed rows, or with at most one normal row.
    // For example, 1 fixed row out of 2 rows returns false.
    if (!Sort->GetShow() || FixedRows <= 0 || GetRowCount() <= FixedRows + 1)
        return false;
    const int RCol = RealColIndex(ShownColOf(ACol)).Value;
    // A cell above the sort row still counts when its extra row span reaches that row. For
    // example, with sort row 2, a cell in row 1 spanning 1 more row gives 1 + 1 >= 2.
    const bool SortRow = ARow == Sort->GetRow()
        || (ARow < Sort->GetRow() && ARow + CellSpan(StoredColOf(RCol), ShownRowOf(ARow)).Y >= Sort->GetRow());
    if (!SortRow)
        return false;
    // A negative position means the column is not in the sort index list. Such a column is then a
    // header only if it is the main sort column.
    const int Position = FSortIndexes->FindIndex(RCol);
    if (RCol != Sort->GetColumn() && Position < 0)
        return false;
    // Position 0 or less (the first index or not listed) always shows. Later sort columns show
    // only with IndexShow. Fixed columns show only when the sort settings allow fixed columns.
    ShowIndicator = (ACol >= GetFixedCols() || Sort->GetFixedCols()) && (Position <= 0 || Sort->GetIndexShow());
    return true;
}

String TDedOzovedUrad::CellPaintText(int RCol, int ARow, int& TextKind)
{
    // The formatted cell text passes through the search highlight before its kind is detected.
    // Kinds 1, 2 and 5 then choose how the text is drawn or decoded.
    String Text = SearchHighlightText(StoredColOf(RCol), ShownRowOf(ARow), GetFormattedCell(StoredColOf(RCol), ShownRowOf(ARow)));
    TextKind = VuzEraz::DetectTextKind(Text, GetEnableHTML());
    // Kind 3 swaps in the calculated cell text and detects again. If that text is kind 3 as well,
    // it is treated as kind 0 and drawn as plain text.
    if (TextKind == 3) {
        Text = CalculatedCellText(StoredColOf(RCol), ShownRowOf(ARow));
        TextKind = VuzEraz::DetectTextKind(Text, GetEnableHTML());
        if (TextKind == 3)
            TextKind = 0;
    }
    if (TextKind == 5)
        Text = VuzEraz::DecodeWideCellText(Text);
    bool Password = false;
    // The password check runs after any decoding. The shown characters are then filled with the
    // password character, whatever the text's kind.
    DoIsPasswordCell(StoredColOf(RCol), ShownRowOf(ARow), Password);
    if (Password)
        VuzEraz::FillChars(Text, GetPasswordChar());
    return Text;
}

void TDedOzovedUrad::DrawCellText(TCellPaint& P)
{
    TCanvas* Canvas = P.Canvas;
    TBrush* Brush = Canvas->GetBrush();
    TFont* Font = Canvas->GetFont();
    const TGridOptions Options = GetOptions();
    const int FixedCols = GetFixedCols();
    const TCellType Kind = GetCellType(StoredColOf(P.RCol), ShownRowOf(P.ARow));
    // The URL colour starts at the grid's own colour. The selection steps below may replace it for
    // this paint.
    P.URLColor = GetURLColor();

    // The selected look of the text.
    const bool Shown = SelectionVisible();
    // With row select, any non-fixed cell in a selected row counts as selected, even without
    // gdSelected in its state.
    const bool Selected = P.State.Contains(gdSelected)
        || (Options.Contains(goRowSelect) && P.ACol >= FixedCols && IsCellRowSelected(P.SelRow));
    if (Selected && !P.Fixed) {
        // Brush and font take the selection colours only when those are not clNone, and the font
        // also needs an enabled grid and UseSelectionTextColor. The URL colour takes the selection
        // text colour whenever the selection is visible.
        if (Shown) {
            if (GetSelectionColor() != clNone)
                Brush->SetColor(GetSelectionColor());
            if (GetSelectionTextColor() != clNone && GetEnabled() && GetUseSelectionTextColor())
                Font->SetColor(GetSelectionTextColor());
            P.URLColor = GetSelectionTextColor();
        }
        // A hidden selection puts back the colours saved in P before the selection look, so the
        // cell draws as unselected.
        if ((!Focused() || IsCheckBoxKind(Kind)) && !Shown) {
            Brush->SetColor(P.UnselectedBrush);
            Font->SetColor(P.UnselectedFont);
            P.URLColor = GetURLColor();
        }
    }

    int TextKind = 0;
    const String Text = CellPaintText(P.RCol, P.ARow, TextKind);
    // Laying out mini-HTML for a hit test needs nothing of the other kinds.
    if (CapturesMarkup(P) && TextKind != 1)
        return;

    TRect R = P.Rect;
    // Fixed cells start their text past the grid line on the left and top.
    if (P.Fixed) {
        R.Left += FGridLineWidth;
        R.Top += FGridLineWidth;
    }
    // A scrolled scroll-bar cell shows its text moved up by the position,
    // cut at the cell's edges.
    struct TClip {
        TCanvas* Canvas;
        int Saved { 0 };
        // Any return after this point restores the saved DC, including the early return for
        // graphic-only cells. Refresh then lets the canvas select its own objects again into the
        // restored context.
        ~TClip()
        {
            if (Saved == 0)
                return;
            RestoreDC(Canvas->GetHandle(), Saved);
            Canvas->Refresh();
        }
    } Clip { Canvas };
    // The clip is set from the unshifted rectangle before the top moves up. For example, with
    // offset 20 and top 100, text is laid out from 80 but nothing above 100 shows.
    if (P.ScrollOffset > 0) {
        Clip.Saved = SaveDC(Canvas->GetHandle());
        IntersectClipRect(Canvas->GetHandle(), R.Left, R.Top, R.Right, R.Bottom);
        R.Top -= P.ScrollOffset;
    }

    // The filter buttons stand at the cell's ends, each mirrored right to
    // left, where a press looks for it.
    const bool RightToLeft = UseRightToLeftAlignment();
    if (P.FilterDropDown) {
        // The active glyph marks a column that has a filter. An empty glyph falls back to the
        // drawn funnel with a width of 16. For example, with a right edge of 200, the button
        // starts at 184.
        TBitmap* Glyph = FFilter->HasFilter(P.RCol) ? FFilterDropDown->GetGlyphActive() : FFilterDropDown->GetGlyph();
        const int W = Glyph->Empty() ? 16 : Glyph->GetWidth();
        const int Left = RightToLeft ? R.Left : R.Right - W;
        if (Glyph->Empty()) {
            DrawOwnFilterGlyph(Canvas, TRect(Left, R.Top, Left + W, R.Bottom), GetFixedColor());
        } else {
            // Transparency is forced only for this draw, and the glyph gets its earlier setting
            // back afterwards.
            const bool Was = Glyph->GetTransparent();
            Glyph->SetTransparent(true);
            Canvas->Draw(Left, R.Top, Glyph);
            Glyph->SetTransparent(Was);
        }
        // The funnel drawing left the brush black. Resetting it keeps the later fills in the
        // cell's own colour.
        Brush->SetColor(P.UnselectedBrush);
    }

    const TSortSettings* Sort = FSortSettings.get();
    // A merged cell in the sort column that spans the sort row gives up 12 pixels on the right.
    if (IsMergedCell(StoredColOf(P.RCol), ShownRowOf(P.ARow)) && P.RCol == Sort->GetColumn() && P.ARow <= Sort->GetRow()
        && P.ARow + CellSpan(StoredColOf(P.RCol), ShownRowOf(P.ARow)).Y >= Sort->GetRow())
        R.Right -= 12;

    // Cells outside a disjunct selection keep the plain look while the
    // mouse is up.
    const bool Normal = !P.Fixed;
    // A cell outside a disjunct row or column selection is painted with the grid's base colours
    // and the cell colour event, not with the selection look.
    if (Normal && !FMouseDown
        && ((FMouseActions->GetDisjunctRowSelect() && !IsCellRowSelected(P.SelRow))
            || (FMouseActions->GetDisjunctColSelect() && !IsCellColSelected(StoredColOf(P.RCol))))) {
        P.URLColor = GetURLColor();
        Brush->SetColor(GetColor());
        Font->SetColor(GetFont()->GetColor());
        // The DPI scale is divided out before the colour event and zoom are applied. For example,
        // a height of -15 at scale 1.25 becomes -12. A scale of zero is skipped to avoid dividing
        // by it.
        if (FDPIScale != 0 && FDPIScale != 1.0)
            Font->SetHeight(int(RoundHalfEven(Font->GetHeight() / FDPIScale)));
        GetCellColor(StoredColOf(P.RCol), ShownRowOf(P.ARow), P.State, Brush, Font);
        ApplyZoom(Font);
    }

    // DrawCellBackground and DrawSelectionRectangle read P.Rect, so it must hold the adjusted
    // rectangle first. R is then read back from it.
    P.Rect = R;
    DrawCellBackground(P);
    DrawSelectionRectangle(P);
    R = P.Rect;

    // A graphic drawn without text beside it ends the paint here, and the clip guard still
    // restores the DC.
    if (!P.TextBeside && P.Graphic)
        return;

    // The X offset insets the left side always and the right side only when the offset is not
    // limited to the top-left.
    R.Left += FXYOffset.X;
    if (!FXYOffsetTopLeftOnly)
        R.Right -= FXYOffset.X;
    R.Top += FXYOffset.Y;
    if (P.Graphic) {
        // The object's room is taken on the side it is drawn at.
        if (P.GraphicHA == haBeforeText || P.GraphicHA == haAfterText) {
            // Mirroring swaps the side. For example, haBeforeText takes GraphicW from the left
            // normally and from the right in a mirrored layout.
            if ((P.GraphicHA == haBeforeText) != MirrorsCellLayout())
                R.Left += P.GraphicW;
            else
                R.Right -= P.GraphicW;
        }
        switch (P.GraphicVA) {
        case vaAboveText: R.Top += P.GraphicH; break;
        case vaUnderText: R.Bottom -= P.GraphicH; break;
        default: break;
        }
    }
    // In column 0 of a grid with nodes, rows that are not nodes are indented by their row indent,
    // from the right when the layout is mirrored.
    if (P.RCol == 0 && HasNodes() && !IsNode(ShownRowOf(P.ARow))) {
        if (MirrorsCellLayout())
            R.Right -= RowIndent(ShownRowOf(P.ARow));
        else
            R.Left += RowIndent(ShownRowOf(P.ARow));
    }
    String Placeholder;
    const bool FilterCell = HasCellFilterEdit(ShownColOf(P.ACol), ShownRowOf(P.ARow));
    if (FilterCell) {
        // The filter type indexes both the icon list and the type names, and each lookup checks
        // its count first. The icon's room is 18 pixels scaled, so 27 at scale 1.5.
        const int Type = int(FFilter->HasFilterType(P.RCol));
        if (FFltrList && Type < FFltrList->GetCount())
            FFltrList->Draw(Canvas, RightToLeft ? R.Right - FFltrList->GetWidth() : R.Left, R.Top, Type);
        const int Room = int(RoundHalfEven(18 * FDPIScale));
        if (RightToLeft)
            R.Right -= Room;
        else
            R.Left += Room;
        const TStringList* Names = FFilterEdit->GetTypeNames();
        if (Type < Names->GetCount())
            Placeholder = Names->GetStrings(Type);
    }

    P.Rect = R;
    bool Indicator = false;
    const bool SortHeader = IsSortHeaderCell(P.ACol, P.ARow, Indicator);
    if (TextKind == 1) {
        // The capture layout is filled in place of the local one, and the text is not drawn in
        // that case.
        TMarkupLayout Own;
        const bool Capture = CapturesMarkup(P);
        TMarkupLayout& L = Capture ? *FMarkupCapture : Own;
        // The filter button's side loses 18 pixels, and the other side gains 1 pixel.
        if (P.FilterDropDown) {
            if (RightToLeft) {
                R.Left += 18;
                R.Right += 1;
            } else {
                R.Right -= 18;
                R.Left -= 1;
            }
        }
        if (SortHeader)
            R.Right -= 10;
        L.Col = P.ACol;
        L.Row = P.ARow;
        L.Rect = R;
        L.Text = Text;
        // Only text containing <HI> gets the cell's alignment wrapped around it as a paragraph.
        // Left alignment leaves the text unchanged.
        if (Text.find(u"<HI>") != String::npos) {
            if (P.HA == taRightJustify)
                L.Text = u"<p align=\"right\">" + Text + u"</p>";
            else if (P.HA == taCenter)
                L.Text = u"<p align=\"center\">" + Text + u"</p>";
        }
        L.Font.Assign(Font);
        // The engine ends a line in an ellipsis only where it does not wrap:
        // without EnhTextSize the text keeps to one line and ends in "...".
        L.WordWrap = GetEnhTextSize();
        L.BiDiMode = UseRightToLeftAlignment() ? 1 : 0;
        L.URLColor = P.URLColor;
        if (Capture)
            return;
        String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
        int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
        TRect HitRect, ControlRect;
        // Only the cell under the pointer passes its hover anchor. Every other cell passes -1.
        const int HoverAnchor = FHoverHTMLCell.X == P.ACol && FHoverHTMLCell.Y == P.ARow ? FHoverHTMLAnchor : -1;
        // A pressed BUTTON control of this cell draws pushed while the
        // pointer stays on it.
        const bool ControlDown = FCtrlDown && FCtrlXY.X == P.RCol && FCtrlXY.Y == P.ARow;
        // The pointer stays at (-1, -1) unless a control is pressed. Otherwise it holds the cursor
        // position in client coordinates.
        TPoint Pointer(-1, -1);
        if (ControlDown) {
            GetCursorPos(Pointer);
            Pointer = ScreenToClient(Pointer);
        }
        // A clear brush lets the HTML draw over the background already painted. The brush is set
        // back to solid right after.
        Brush->SetStyle(bsClear);
        VovHTMLE::DrawHTMLText(Canvas, L.Text, L.Rect, FGridImages, Pointer.X, Pointer.Y, -1, HoverAnchor, 1, false,
            false, false, false, FBlinkOn, false, L.WordWrap, ControlDown, ControlDown ? FCtrlDownId : String(), 1.0,
            L.URLColor, clNone, clNone, TColor(0x808080), HitAnchor, Stripped, FocusHref, Title, XSize, YSize,
            AnchorCount, HitIndex, HitRect, ControlRect, ControlID, ControlValue, ControlType, FImageCache.get(),
            FPictureContainer, HandleAllocated() ? GetHandle() : nullptr, float(FDPIScale), L.BiDiMode);
        Brush->SetStyle(bsSolid);
        P.TextWidth = XSize + 2;
        // The indicator sits 2 pixels right of the layout rectangle, 8 pixels from the top or
        // bottom, or at the middle, following the vertical alignment.
        if (Indicator) {
            const TRect& T = L.Rect;
            const int Y = P.VA == vtaTop ? T.Top + 8 : P.VA == vtaCenter ? T.Top + T.Height() / 2 : T.Bottom - 8;
            DrawSortIndicator(Canvas, ShownColOf(P.ACol), Y, T.Right + 2);
        }
    } else if (TextKind == 2) {
        // The cell is filled first unless it is selected in an unfocused grid with no selection
        // colour. The pen takes the brush colour for the fill.
        if (!(Selected && !Focused() && GetSelectionColor() == clNone)) {
            Canvas->GetPen()->SetColor(Brush->GetColor());
            Canvas->FillRect(P.Rect);
        }
        Brush->SetStyle(bsClear);
        DrawRichTextCell(StoredColOf(P.RCol), ShownRowOf(P.ARow), R, Canvas);
        Brush->SetStyle(bsSolid);
        // The rich text draw may leave a different font colour, so the unselected font colour is
        // restored for later painting.
        Font->SetColor(P.UnselectedFont);
    } else {
        // A filter cell's text is drawn in a look of its own, not the fixed
        // row's: its typed condition in regular black, and, while empty, its
        // condition type's name standing in, in grey italics.
        auto DrawInLook = [&](const String& S, TFontStyles Style, TColor Color) {
            // Style and colour are saved and put back, so code after the lambda sees the cell's
            // own font again.
            const TFontStyles Was = Font->GetStyle();
            const TColor WasColor = Font->GetColor();
            Font->SetStyle(Style);
            Font->SetColor(Color);
            DrawPlainText(P, S);
            Font->SetStyle(Was);
            Font->SetColor(WasColor);
        };
        if (FilterCell && !Text.empty()) {
            DrawInLook(Text, TFontStyles {}, clBlack);
        } else {
            // An empty text is still drawn as plain text, so the sort indicator and error marker
            // steps run. The placeholder is then drawn over it.
            DrawPlainText(P, Text);
            if (Text.empty() && !Placeholder.empty())
                DrawInLook(Placeholder, Font->GetStyle() + TFontStyles { fsItalic }, TColor(0x808080));
        }
    }
}

// The picture or gradient of BackGround where it shows through the cell.
void TDedOzovedUrad::DrawCellBackground(TCellPaint& P)
{
    const TBackGround* BG = FBackGround.get();
    const TBackGroundCells Cells = BG->GetCells();
    // Each coverage setting selects the cells it applies to: all of them, only normal cells, or
    // only fixed cells.
    const bool Covered = Cells == bcAll || (Cells == bcNormal && !P.Fixed) || (Cells == bcFixed && P.Fixed);
    if (!Covered)
        return;
    const TCellProperties* Props = PropertiesAt(StoredColOf(P.RCol), ShownRowOf(P.ARow));
    const bool OwnColor = Props && Props->GetBrushColor() != clNone;
    // A selected cell counts as shown selected only while the selection is visible. A focused cell
    // counts only with goDrawFocusSelected.
    const bool ShownSelected = SelectionVisible()
        && (P.State.Contains(gdSelected) || (P.State.Contains(gdFocused) && GetOptions().Contains(goDrawFocusSelected)));
    TCanvas* Canvas = P.Canvas;
    const TBackGroundDisplay Display = BG->GetDisplay();

    TBitmap* Bitmap = BG->GetBitmap();
    // A picture is skipped for cells with their own brush colour and for shown-selected cells,
    // which keep their plain fill.
    if (Bitmap && !Bitmap->Empty() && !OwnColor && !ShownSelected
        && (Display == bdTile || Display == bdFixed)) {
        // The clip grows left and up by the grid line width, so the picture also covers the line
        // beside the cell.
        TRect R = P.Rect;
        R.Left -= FGridLineWidth;
        R.Top -= FGridLineWidth;
        VuzEraz::TCanvasClip Clip(Canvas, R);
        if (Display == bdTile) {
            // Offsets from the cell's place in the whole grid, so the tiles
            // scroll with the cells.
            const int FromCol = Cells == bcNormal ? GetFixedCols() : 0;
            const int FromRow = Cells == bcNormal ? GetFixedRows() : 0;
            const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
            // For example, with no fixed offset, a cell starting 150 pixels into the grid and a
            // tile 64 wide gives 150 % 64 = 22. The first tile is then drawn 22 pixels left of the
            // cell's edge, minus 1.
            const int OffX = int((m_cols.Start(std::max(P.ACol, FromCol)) - m_cols.Start(FromCol)) % W);
            const int OffY = int((m_rows.Start(std::max(P.ARow, FromRow)) - m_rows.Start(FromRow)) % H);
            for (int y = P.Rect.Top - 1 - OffY; y < R.Bottom; y += H)
                for (int x = P.Rect.Left - 1 - OffX; x < R.Right; x += W)
                    Canvas->Draw(x, y, Bitmap);
        } else {
            // A fixed picture is drawn at one place in the control. The clip shows only the part
            // of it behind this cell.
            Canvas->Draw(BG->GetLeft(), BG->GetTop(), Bitmap);
        }
        return;
    }

    if (Display != bdGradientHorz && Display != bdGradientVert)
        return;
    // A cell with its own brush colour still shows the gradient when its type is a control cell
    // kind.
    if (OwnColor && !IsControlCellKind(GetCellType(StoredColOf(P.RCol), ShownRowOf(P.ARow))))
        return;
    if (ShownSelected)
        return;
    // This cell's slice of one gradient across the whole control; the
    // colour at each edge is taken at its place within the control.
    const bool Horizontal = Display == bdGradientHorz;
    // For example, a cell from x 100 to 200 in a control 400 wide blends between the two colours
    // at 100 and at 200 of 400.
    const int Extent = Horizontal ? GetClientWidth() : GetClientHeight();
    const int From = Horizontal ? P.Rect.Left : P.Rect.Top;
    const int To = Horizontal ? P.Rect.Right : P.Rect.Bottom;
    const TColor C1 = VuzEraz::BlendColorStep(BG->GetColor(), BG->GetColorTo(), 0, Extent, From);
    const TColor C2 = VuzEraz::BlendColorStep(BG->GetColor(), BG->GetColorTo(), 0, Extent, To);
    TRect R = P.Rect;
    // The fill reaches 1 pixel left and one grid line width up and down, covering the lines around
    // the cell.
    R.Left -= 1;
    R.Top -= FGridLineWidth;
    R.Bottom += FGridLineWidth;
    VuzEraz::FillGradientRect(Canvas, C1, C2, 128, R, Horizontal);
    Canvas->GetBrush()->SetColor(P.UnselectedBrush);
}

// The outline around the selected block, and its resize handle.
void TDedOzovedUrad::DrawSelectionRectangle(TCellPaint& P)
{
    if (!GetSelectionRectangle() || P.Fixed)
        return;
    // The selection's corners can be in either order, so they are normalised with min and max
    // before the test.
    const TGridRect Sel = GridRectOf(ShownSelection());
    // A merged cell is tested at its base cell. Each part then draws by the base's place in the
    // selection.
    const TStoredCell Base = BaseCell(StoredColOf(P.RCol), ShownRowOf(P.ARow));
    const int Col = DisplColIndex(Base.Col).Value, Row = Base.Row.Value;
    const int Left = std::min(Sel.Left, Sel.Right), Right = std::max(Sel.Left, Sel.Right);
    const int Top = std::min(Sel.Top, Sel.Bottom), Bottom = std::max(Sel.Top, Sel.Bottom);
    if (Col < Left || Col > Right || Row < Top || Row > Bottom)
        return;
    const TPoint Span = CellSpan(Base.Col, Base.Row);
    TCanvas* Canvas = P.Canvas;
    const TGridOptions Options = GetOptions();
    const bool AnyLines = Options.Contains(goHorzLine) || Options.Contains(goVertLine);
    TPen* Pen = Canvas->GetPen();
    Pen->SetColor(FSelectionRectangleColor);
    // With grid lines, a 2-pixel pen is used and each edge shifts by 1 pixel.
    Pen->SetWidth(AnyLines ? 2 : 1);
    const int g = AnyLines ? 1 : 0;
    const int lw = FGridLineWidth;
    const TRect& R = P.Rect;
    // The span counts extra cells. For example, a base in column 3 spanning 1 more column, with
    // the selection's right edge at 4, gives 3 + 1 >= 4, so it is the last column.
    const bool FirstCol = Col == Left, LastCol = Col + Span.X >= Right;
    const bool FirstRow = Row == Top, LastRow = Row + Span.Y >= Bottom;
    // Horizontal edges reach 1 pixel further left inside the selection and stop 1 pixel short on
    // the last column, meeting the vertical line at R.Right - 1.
    const int SpanLeft = R.Left - lw - (FirstCol ? 0 : 1);
    const int SpanRight = LastCol ? R.Right - 1 : R.Right;
    if (FirstCol) {
        Canvas->MoveTo(R.Left + g - lw, R.Bottom);
        Canvas->LineTo(R.Left + g - lw, R.Top - lw);
    }
    if (LastCol) {
        Canvas->MoveTo(R.Right - 1, R.Bottom);
        Canvas->LineTo(R.Right - 1, R.Top - lw);
    }
    if (FirstRow) {
        Canvas->MoveTo(SpanLeft, R.Top + g - lw);
        Canvas->LineTo(SpanRight, R.Top + g - lw);
    }
    if (LastRow) {
        Canvas->MoveTo(SpanLeft, R.Bottom + g - 1);
        Canvas->LineTo(SpanRight, R.Bottom + g - 1);
    }
    Pen->SetWidth(1);
    // The handle is drawn only on the bottom-right cell. It is a filled square of 4 pixels scaled,
    // so 6 at scale 1.5.
    if (GetSelectionResizer() && LastCol && LastRow) {
        const int Size = int(RoundHalfEven(4 * FDPIScale));
        VuzEraz::FillRectColor(Canvas, TRect(R.Right - Size, R.Bottom - Size, R.Right, R.Bottom),
            FSelectionRectangleColor);
        Canvas->GetBrush()->SetColor(P.UnselectedBrush);
    }
}

void TDedOzovedUrad::DrawPlainText(TCellPaint& P, String Text)
{
    TCanvas* Canvas = P.Canvas;
    TFont* Font = Canvas->GetFont();
    TRect R = P.Rect;
    bool Indicator = false;
    const bool SortHeader = IsSortHeaderCell(P.ACol, P.ARow, Indicator);
    // A mirrored cell shows its text with the other alignment (left-aligned
    // text at the cell's right end), and its sort glyph beside it.
    const bool Mirrored = MirrorsCellLayout();
    // Mirroring swaps left and right alignment and leaves centred text as it is.
    const TAlignment HA = !Mirrored ? P.HA
        : P.HA == taLeftJustify     ? taRightJustify
        : P.HA == taRightJustify    ? taLeftJustify
                                    : P.HA;
    // A centred sort header gives up 10 pixels on the side the indicator uses.
    if (SortHeader && HA == taCenter && Mirrored)
        R.Right -= 10;
    else if (SortHeader && HA == taCenter)
        R.Left += 10;

    // Only an underline added here is taken off at the end. The URL colour set below is not undone
    // in this method.
    const bool WasUnderlined = Font->GetStyle().Contains(fsUnderline);
    if (GetURLShow() && VuzEraz::HasURLPrefix(Text)) {
        if (!GetURLFull())
            VuzEraz::RemoveURLPrefix(Text);
        if (GetURLUnderline())
            Font->SetStyle(Font->GetStyle() + TFontStyles { fsUnderline });
        Font->SetColor(P.URLColor);
    }

    const int Lines = VuzEraz::CountLines(Text, true);
    // Multiline cells draw line by line below. Otherwise, unwrapped text keeps only its first line
    // and gets single-line flags.
    const bool MultiLine = GetMultilinecells() && Lines > 1;
    UINT Flags = DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX;
    bool SingleLine = false;
    if (!P.WW && !MultiLine) {
        String First;
        VuzEraz::TakeFirstLine(Text, false, First);
        Text = First;
        SingleLine = true;
        Flags |= DT_SINGLELINE;
        if (GetEnhTextSize())
            Flags |= DT_END_ELLIPSIS;
    } else if (P.WW) {
        Flags |= DT_WORDBREAK;
        if (!GetMultilinecells() && GetEnhTextSize())
            Flags |= DT_END_ELLIPSIS;
    }
    switch (HA) {
    case taRightJustify: Flags |= DT_RIGHT; break;
    case taCenter: Flags |= DT_CENTER; break;
    default: Flags |= DT_LEFT; break;
    }
    UINT VFlag = DT_TOP;
    if (P.VA == vtaCenter)
        VFlag = DT_VCENTER;
    else if (P.VA == vtaBottom)
        VFlag = DT_BOTTOM;
    // The chosen vertical flag is stored in FVAlign, for kind 0 text as well as for multiline
    // text.
    FVAlign = VFlag;
    Flags |= VFlag;
    const bool RightToLeft = UseRightToLeftAlignment();
    if (RightToLeft)
        Flags |= DT_RTLREADING;
    // The filter button's 16 pixels are taken on its side.
    if (P.FilterDropDown && RightToLeft)
        R.Left += 16;
    else if (P.FilterDropDown)
        R.Right -= 16;
    // The rectangle is where the cell shows, right to left too (the grid
    // places those columns from its right edge): the text stays in it.
    if (RightToLeft && FNoRTLOrientation)
        R.Right += FXYOffset.X;

    const HDC DC = Canvas->GetHandle();
    Canvas->GetBrush()->SetStyle(bsClear);
    // Make sure the canvas' font and colours are in the context.
    Canvas->TextWidth(String());
    SetTextColor(DC, COLORREF(ColorToRGB(Font->GetColor())));
    SetBkMode(DC, TRANSPARENT);

    if (MultiLine || P.Graphic)
        FTextHeight = Canvas->TextHeight(u"hg");
    if (P.Graphic) {
        // DT_CALCRECT only measures the text. The width plus 2 is handed back in P.TextWidth.
        RECT Calc = R;
        DrawText(DC, Text, &Calc, Flags | DT_CALCRECT);
        P.TextWidth = (Calc.Right - Calc.Left) + 2;
    }

    if (MultiLine) {
        const int LineHeight = Canvas->TextHeight(u"gh");
        // For example, a 60-pixel rectangle with 3 lines of 16 pixels gives a block of 48.
        // Centring then starts it at top + 6.
        const int Block = LineHeight * Lines;
        int Y = R.Top;
        if (P.VA == vtaCenter)
            Y = R.Top + (R.Height() - Block) / 2;
        else if (P.VA == vtaBottom)
            Y = R.Bottom - Block;
        // Vertical flags are dropped because each line is placed by Y. Y advances by the height
        // each DrawText returns.
        const UINT LineFlags = Flags & ~UINT(DT_VCENTER | DT_BOTTOM);
        String Rest = Text;
        for (int i = 0; i < Lines; ++i) {
            String Line;
            VuzEraz::TakeFirstLine(Rest, true, Line);
            RECT LR(R.Left, Y, R.Right, R.Bottom);
            Y += DrawText(DC, Line, &LR, LineFlags);
        }
    } else {
        // Single-line text is cut to MaxSingleLineText characters.
        if (SingleLine && Text.size() > MaxSingleLineText)
            Text.resize(MaxSingleLineText);
        // Right-aligned italic text gets one trailing space, so its last glyph ends a space width
        // in from the edge.
        if (HA == taRightJustify && Font->GetStyle().Contains(fsItalic))
            Text += u' ';
        // The padding is added only to non-blank, left-aligned text that already overflows with an
        // end ellipsis.
        if ((Flags & DT_END_ELLIPSIS) && HA == taLeftJustify && !IsBlank(Text)
            && Canvas->TextWidth(Text) > R.Width())
            Text += u"     ";
        RECT TR = R;
        DrawText(DC, Text, &TR, Flags);
    }
    // An error marker on a cell without other object.
    if (const TCellGraphic* G = GetCellGraphic(StoredColOf(P.RCol), ShownRowOf(P.ARow)); G
        && (G->GetCellType() == ctEmpty || G->GetCellType() == ctValue || G->GetCellType() == ctNone)
        && G->GetCellErrLen() > 0)
        DrawErrorUnderline(Canvas, R, Text, G->GetCellErrFrom(), G->GetCellErrLen());

    if (Indicator) {
        // The text width is capped at the room left after the indent and 16 pixels, and never goes
        // below 0. For example, with a width of 100, no indent and text 150 wide, the cap is 84
        // and X is 94.
        const int Indent = P.RCol == 0 && HasNodes() ? RowIndent(ShownRowOf(P.ARow)) : 0;
        const int TextW = std::min(Canvas->TextWidth(Text), std::max(0, R.Width() - Indent - 16));
        int X = Mirrored ? R.Right - 8 : R.Left + 8;
        if (HA == taLeftJustify)
            X = R.Left + TextW + Indent + 10;
        else if (HA == taRightJustify)
            X = R.Right - TextW - 10;
        const int Y = P.VA == vtaTop ? R.Top + 8 : P.VA == vtaCenter ? R.Top + R.Height() / 2 : R.Bottom - 8;
        DrawSortIndicator(Canvas, ShownColOf(P.ACol), Y, X);
    }
    if (!WasUnderlined)
        Font->SetStyle(Font->GetStyle() - TFontStyles { fsUnderline });
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// ---- rich text ----

void TDedOzovedUrad::DrawRichTextCell(TRealCol StoredCol, TDisplayRow ShownRow, TRect Rect, TCanvas* Canvas)
{
    int ACol = StoredCol.Value;
    int ARow = ShownRow.Value;
    // In design mode no rich text is drawn.
    if (IsDesigning())
        return;
    TLumRichEdit* Rich = GetRichEdit();
    // The cell's content is loaded into the rich edit from GetRichEdit, and that edit is formatted
    // onto the canvas below.
    CellToRich(StoredColOf(ACol), ShownRowOf(ARow), Rich);
    const HDC DC = Canvas->GetHandle();

    // A selected cell shows its text in the selection's text colour, unless
    // it keeps its own colours; printing never touches the selection.
    const TGridRect Sel = GridRectOf(ShownSelection());
    const int DCol = DisplColIndex(StoredColOf(ACol)).Value;
    const bool InSelection = DCol >= std::min(Sel.Left, Sel.Right) && DCol <= std::max(Sel.Left, Sel.Right)
        && ARow >= std::min(Sel.Top, Sel.Bottom) && ARow <= std::max(Sel.Top, Sel.Bottom);
    const bool FocusCell = DCol == GetCol() && ARow == GetRow();
    const bool DisjunctRows = FMouseActions->GetDisjunctRowSelect();
    const bool ShownSelected
        = (InSelection && !(FocusCell && !GetOptions().Contains(goDrawFocusSelected)) && !DisjunctRows)
        || (DisjunctRows && IsCellRowSelected(SelRowOf(ShownRowOf(ARow))))
        || (FMouseActions->GetDisjunctColSelect() && IsCellColSelected(StoredColOf(ACol)));
    // The recolour applies only in MM_TEXT and only when the selection does not keep the rich
    // text's own colours. All text is selected first, so every run takes the colour.
    if (ShownSelected && !GetSelectionRTFKeep() && GetMapMode(DC) == MM_TEXT) {
        Rich->SelectAll();
        if (GetSelectionTextColor() != clNone)
            Rich->GetSelAttributes()->SetColor(GetSelectionTextColor());
    }

    POINT Corners[2] = { { Rect.Left, Rect.Top }, { Rect.Right, Rect.Bottom } };
    // The corners become device pixels, so the result is correct under any mapping mode. A
    // reported resolution of 0 falls back to 96.
    LPtoDP(DC, Corners, 2);
    int ResX = GetDeviceCaps(DC, LOGPIXELSX), ResY = GetDeviceCaps(DC, LOGPIXELSY);
    if (ResX == 0)
        ResX = 96;
    if (ResY == 0)
        ResY = 96;
    POINT Inset = { FXYRTFOffset.X, FXYRTFOffset.Y };
    POINT Origin = { 0, 0 };
    // Mapping the origin too turns the inset into a distance, not a position. It is then scaled by
    // the resolution over 96.
    LPtoDP(DC, &Inset, 1);
    LPtoDP(DC, &Origin, 1);
    const double InsetX = double(Inset.X - Origin.X) * ResX / 96, InsetY = double(Inset.Y - Origin.Y) * ResY / 96;
    // Pixels are converted to twips at 1440 per inch. For example, 48 pixels at 96 dots per inch
    // give 720 twips.
    auto Twips = [](double Pixels, int Res) { return int(RoundHalfEven(Pixels / Res * 1440)); };

    FORMATRANGE Range;
    Range.hdc = DC;
    Range.hdcTarget = DC;
    const int Left = Twips(Corners[0].X + InsetX, ResX), Top = Twips(Corners[0].Y + InsetY, ResY);
    // The inset is taken on both sides, so the width and height lose twice the inset.
    Range.rc = RECT(Left, Top, Left + Twips(Corners[1].X - Corners[0].X - 2 * InsetX, ResX),
        Top + Twips(Corners[1].Y - Corners[0].Y - 2 * InsetY, ResY));
    Range.rcPage = Range.rc;
    Range.chrg.cpMin = 0;
    // cpMax of -1 formats the whole text.
    Range.chrg.cpMax = -1;

    const int OldMode = SetMapMode(DC, MM_TEXT);
    // The first message renders the whole range. The second, with a null range, frees what the
    // rich edit cached for that formatting. The old mapping mode is then restored.
    Rich->Perform(EM_FORMATRANGE, 1, LPARAM(&Range));
    Rich->Perform(EM_FORMATRANGE, 0, 0);
    SetMapMode(DC, OldMode);
    Canvas->Refresh();
}
