// Printed cells: one row's cells drawn on a page (background, text by its
// kind, borders), the printed size of a cell, and the frame around a
// finished page.

#include "grid/views/print/GridPrintJob.h"

#include <algorithm>
#include <cmath>

#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "richtext/MiniHTML.h"

namespace {

// Rounds half to even, so 2.5 becomes 2 and 3.5 becomes 4. Every printed size in this file goes
// through it.
int CellRnd(double v) { return int(RoundHalfEven(v)); }

// When Split is false, the whole text is returned as one line. Otherwise the loop ends only once
// Text is empty, so TakeFirstLine has to remove what it returns. Because the loop is do-while, an
// empty Text still yields one empty line, so callers always get at least one element.
std::vector<String> SplitLines(String Text, bool Split)
{
    std::vector<String> Lines;
    if (!Split) {
        Lines.push_back(Text);
        return Lines;
    }
    do {
        String Line;
        VuzEraz::TakeFirstLine(Text, true, Line);
        Lines.push_back(Line);
    } while (!Text.empty());
    return Lines;
}

// The text a printed cell shows (empty for the kinds that draw their
// picture in its place) and its kind.
String PrintedText(TDedOzovedUrad& G, int rc, int ARow, int& Kind)
{
    // Data-graphic cells print their picture, so their text starts out empty and they measure and
    // draw no characters.
    String Text = G.IsDataGraphicCell(StoredColOf(rc), ShownRowOf(ARow)) ? String() : G.GetFormattedCell(StoredColOf(rc), ShownRowOf(ARow));
    Kind = VuzEraz::DetectTextKind(Text, G.GetEnableHTML());
    // A kind 3 result is replaced by the calculated cell text and detected again. If that text is
    // still kind 3, it falls back to kind 0 so the plain-text path handles it.
    if (Kind == 3) {
        Text = G.CalculatedCellText(StoredColOf(rc), ShownRowOf(ARow));
        Kind = VuzEraz::DetectTextKind(Text, G.GetEnableHTML());
        if (Kind == 3)
            Kind = 0;
    }
    // Kind 5 text is decoded and then treated as kind 0 plain text.
    if (Kind == 5) {
        Text = VuzEraz::DecodeWideCellText(Text);
        Kind = 0;
    }
    bool Password = false;
    G.DoIsPasswordCell(StoredColOf(rc), ShownRowOf(ARow), Password);
    // Password cells keep their length but print only the grid's password character.
    if (Password)
        VuzEraz::FillChars(Text, G.GetPasswordChar());
    return Text;
}

} // namespace

// Returns the printed size of one cell in the canvas's logical units. Kind 1 is measured through
// the HTML renderer and kind 2 through the rich edit control. Every other kind is measured from
// its font, text lines, rotation and cell graphic. OnCustomCellSize can override the result.
TPoint TGridPrintJob::MeasurePrintCell(int ACol, int ARow)
{
    int Kind = 0;
    String Text = PrintedText(G, ACol, ARow, Kind);
    TPoint Size(0, 0);
    if (Kind == 1) {
        // With NoAutoSize the HTML box is the column width plus 4, scaled by r. Otherwise 0xFFFF
        // acts as an unbounded width. The box height is negative because y decreases downward on
        // this canvas.
        const int X = S().GetNoAutoSize()
            ? CellRnd((G.GetColWidths(G.DisplColIndex(StoredColOf(ACol)).Value) + 4) * r)
            : 0xFFFF;
        TRect Box(0, 0, X, -0xFFFF);
        TFont Keep;
        // The canvas font is saved here and restored after measuring, because the lambda replaces
        // it with the settings font.
        Keep.Assign(Canvas->GetFont());
        InDeviceUnits(Box, [&] {
            const int PPI = std::max(1, GetDeviceCaps(Canvas->GetHandle(), LOGPIXELSY));
            Canvas->GetFont()->Assign(S().GetFont());
            Canvas->GetFont()->SetPixelsPerInch(PPI);
            Canvas->GetFont()->SetSize(S().GetFont()->GetSize());
            String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
            int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
            TRect HitRect, ControlRect;
            VovHTMLE::DrawHTMLText(Canvas, Text, Box, G.GetGridImages(), -1, -1, -1, -1, 1, false, true, true,
                false, false, false, true, false, String(), r, G.GetURLColor(), clNone, clNone, TColor(0x808080),
                HitAnchor, Stripped, FocusHref, Title, XSize, YSize, AnchorCount, HitIndex, HitRect, ControlRect,
                ControlID, ControlValue, ControlType, G.GetImageCache(), G.GetPictureContainer(), nullptr, 1.0f, 0);
            // DrawHTMLText reports pixels; multiplying by 254 / PPI gives tenths of a millimetre.
            // For example, 300 px at 600 PPI gives 127.
            Size = TPoint(CellRnd(XSize * 254.0 / PPI), CellRnd(YSize * 254.0 / PPI));
        });
        Canvas->GetFont()->Assign(&Keep);
        Size.Y -= CellRnd(g * r);
        return Size;
    }
    if (Kind == 2) {
        TLumRichEdit* Rich = G.GetRichEdit();
        Rich->SetWidth(CellRnd((G.GetColWidths(G.DisplColIndex(StoredColOf(ACol)).Value) + 4) * r));
        G.CellToRich(StoredColOf(ACol), ShownRowOf(ARow), Rich);
        Rich->SetWordWrap(true);
        Rich->SetWordWrap(false);
        Rich->SetWordWrap(G.GetWordWrap());
        // Without ENM_REQUESTRESIZE in the event mask, EM_REQUESTRESIZE produces no
        // EN_REQUESTRESIZE notification.
        const LRESULT Mask = Rich->Perform(EM_GETEVENTMASK, 0, 0);
        Rich->Perform(EM_SETEVENTMASK, 0, Mask | ENM_REQUESTRESIZE);
        Rich->Perform(EM_REQUESTRESIZE, 0, 0);
        // The width is taken as the rich edit reports it. The height gets 4 added and is then
        // scaled by r.
        return TPoint(Rich->GetReqWidth(), CellRnd((Rich->GetReqHeight() + 4) * r));
    }

    // The brush and font are work copies, so GetVisualProperties can change them without touching
    // the canvas. SavedFont is reapplied before returning.
    TFont SavedFont;
    SavedFont.Assign(Canvas->GetFont());
    TBrush WorkBrush;
    WorkBrush.Assign(Canvas->GetBrush());
    TFont WorkFont;
    WorkFont.Assign(Canvas->GetFont());
    WorkFont.SetSize(G.GetFont()->GetSize());
    TGridDrawState State;
    TColor ColorTo, Mirror, MirrorTo;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = G.GetWordWrap();
    TCellGradientDirection GD {};
    G.GetVisualProperties(StoredColOf(ACol), ShownRowOf(ARow), State, true, false, &WorkBrush, ColorTo, Mirror,
        MirrorTo, &WorkFont, HA, VA, WW, GD);
    bool WordWrap = G.GetWordWrap();
    G.DoGetWordWrap(StoredColOf(ACol), ShownRowOf(ARow), WordWrap);
    Canvas->GetFont()->Assign(&WorkFont);
    Canvas->GetFont()->SetHeight(G.MapFontHeight(WorkFont.GetSize()));
    int Angle = 0;
    const bool Rotated = G.IsRotated(StoredColOf(ACol), ShownRowOf(ARow), Angle);
    if (Rotated)
        Canvas->GetFont()->SetOrientation(-10 * Angle);
    TPoint Graphic(0, 0);
    if (S().GetPrintGraphics() && G.GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))) {
        G.CellGraphicCanvasSize(Canvas, StoredColOf(ACol), ShownRowOf(ARow), 0, 1.0, Graphic);
        Graphic = TPoint(CellRnd(Graphic.X * r), CellRnd(Graphic.Y * r));
    }
    // An empty cell is measured as "gh", so it still gets one line of height.
    if (Text.empty())
        Text = u"gh";
    const bool Split = G.GetMultilinecells() || WordWrap;
    int Width = 0, Height = 0;
    // Every case except wrapped, fixed-size, unrotated text is measured line by line. The width is
    // the widest line plus the graphic width. The height is the "gh" height times the line count,
    // for example 3 lines at 40 give 120.
    if (!(WordWrap && S().GetNoAutoSize() && !Rotated)) {
        const std::vector<String> Lines = SplitLines(Text, Split);
        for (String Line : Lines) {
            if (G.GetURLShow() && !G.GetURLFull())
                VuzEraz::RemoveURLPrefix(Line);
            Width = std::max(Width, Canvas->TextWidth(Line) + Graphic.X);
        }
        Height = Canvas->TextHeight(u"gh") * int(Lines.size());
    } else {
        const TGridRect Full = G.FullCell(StoredColOf(ACol), ShownRowOf(ARow));
        // A cell merged across columns gets a 0xFFFF-wide wrap box. Otherwise it wraps at its
        // column's MaxW.
        const int BoxWidth = Full.Right > Full.Left ? 0xFFFF : MaxW(G.DisplColIndex(StoredColOf(ACol)).Value);
        RECT Rc { 0, 0, BoxWidth, -0xFFFF };
        String T = Text;
        // DT_CALCRECT only measures: DrawText updates Rc and draws nothing. The height is taken
        // with abs because the box grows downward into negative y.
        DrawText(Canvas->GetHandle(), T, &Rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        // Wrapped text reports the box width, not the width of its longest wrapped line.
        Width = BoxWidth;
        Height = std::abs(Rc.Bottom - Rc.Top);
    }
    if (Rotated) {
        // Rotation turns the size into the size of its bounding box. For example, at 30 degrees a
        // 100 by 20 block becomes 87 + 10 = 97 wide and 50 + 17 = 67 high. At 90 degrees the width
        // and height swap.
        const double Th = Angle * M_PI / 180.0;
        const int W2 = std::abs(CellRnd(std::cos(Th) * Width)) + std::abs(CellRnd(std::sin(Th) * Height));
        const int H2 = std::abs(CellRnd(std::sin(Th) * Width)) + std::abs(CellRnd(std::cos(Th) * Height));
        Width = W2;
        Height = H2;
    }
    Height = std::max(Height, Graphic.Y);
    Width = std::max(Width, Graphic.X);
    Canvas->GetFont()->Assign(&SavedFont);
    Size = TPoint(Width, Height);
    if (G.OnCustomCellSize)
        G.InEditHandler([&] { G.OnCustomCellSize(&G, Canvas, ACol, ARow, Size, true); });
    return Size;
}

// Prints one row's cells from column FirstCol to LastCol with the row's top at y. It always
// returns the row advance, even when nothing is drawn, so the caller keeps moving down through
// rows on skipped pages.
int TGridPrintJob::PrintPageCells(int y, int FirstCol, int LastCol, int ARow)
{
    TGridPrintState& St = P();
    // The font scale factor applies only while the row is printed. TReset sets it back to 1.0 on
    // every return path, including the early return.
    St.Fontscalefactor = S().GetNoAutoSizeRow() ? 1.0 : f;
    const int Advance = RowAdvance(ARow);
    struct TReset {
        TGridPrintState& St;
        ~TReset() { St.Fontscalefactor = 1.0; }
    } Reset { St };
    // PagesDone + 1 is the page being laid out. If output is off, that page is out of range, or
    // the column range is empty, the row is still counted but not drawn.
    if (!Drawing() || !PageInRange(PagesDone + 1) || LastCol < FirstCol)
        return Advance;
    for (int c = FirstCol; c <= LastCol; ++c) {
        if (!ColumnPrinted(c))
            continue;
        const int rc = G.DisplayToRealCol(ShownColOf(c)).Value;
        const TPoint Ext = G.CellExt(StoredColOf(rc), ShownRowOf(ARow));
        // The printed columns are shown ones; an area's extent counts
        // stored columns, hidden ones too.
        const int AreaEnd = G.ShownFullCell(ShownColOf(c), ShownRowOf(ARow)).Right;
        int D = 0;
        for (int k = c; k <= AreaEnd; ++k)
            if (MaxW(k) > 0)
                D += MaxW(k) + pad;
        int F;
        // F is the height, covering the Ext.Y extra rows the cell spans. With NoAutoSizeRow, each
        // spanned row is sized from ARow's own height. For example, Ext.Y = 1 gives twice that
        // row's print height.
        if (S().GetNoAutoSizeRow())
            F = Ext.Y == 0 ? Advance
                           : (Ext.Y + 1)
                    * (CellRnd(G.GetRowHeights(ARow) * r) - 4 + 2 * g + S().GetRowSpacing());
        else
            F = (Ext.Y + 1) * Advance;
        const TRect Cell(Indent(c), y, Indent(c) + D, y - F);

        TCellBorders Borders;
        // The border style picks which cell sides are drawn. Any style not listed, such as
        // pbAround, draws no cell lines here; the outer rectangle comes from DrawPageFrame.
        switch (S().GetBorders()) {
        case pbSingle:
        case pbDouble: Borders = TCellBorders { cbTop, cbLeft, cbRight, cbBottom }; break;
        case pbHorizontal:
        case pbAroundHorizontal: Borders = TCellBorders { cbTop, cbBottom }; break;
        case pbVertical:
        case pbAroundVertical: Borders = TCellBorders { cbLeft, cbRight }; break;
        default: break;
        }
        TPen SavedPen;
        SavedPen.Assign(Canvas->GetPen());
        Canvas->GetPen()->SetWidth(1);
        Canvas->GetPen()->SetColor(S().GetBorderColor());
        // The event can change both the pen and the set of sides for this cell.
        G.DoGetCellPrintBorder(StoredColOf(rc), ShownRowOf(ARow), Canvas->GetPen(), Borders);
        TPen BorderPen;
        // BorderPen captures the pen after the event. It is reassigned before CellBorders, so the
        // borders use this cell's pen whatever CellContent leaves on the canvas.
        BorderPen.Assign(Canvas->GetPen());
        // Only the base cell of a merged area draws content. CellBorders also returns for non-base
        // cells, so covered cells print nothing.
        if (G.IsBaseCell(StoredColOf(rc), ShownRowOf(ARow)))
            CellContent(c, rc, ARow, y, D, F, Advance, &BorderPen, Borders);
        Canvas->GetPen()->Assign(&BorderPen);
        CellBorders(c, rc, ARow, FirstCol, y, Advance, Cell, Borders);
        Canvas->GetPen()->Assign(&SavedPen);
    }
    return Advance;
}

// Paints one cell's background (a solid colour or a gradient), then its text and graphic, then
// runs OnCustomCellDraw. The canvas font and brush are restored before the custom draw.
void TGridPrintJob::CellContent(int c, int rc, int ARow, int y, int D, int F, int Advance, TPen* BorderPen,
    TCellBorders Borders)
{
    TBrush SavedBrush;
    SavedBrush.Assign(Canvas->GetBrush());
    TFont SavedFont;
    SavedFont.Assign(Canvas->GetFont());
    TBrush WorkBrush;
    WorkBrush.Assign(Canvas->GetBrush());
    // The background is filled solid even when the canvas brush was clear.
    WorkBrush.SetStyle(bsSolid);
    TFont WorkFont;
    WorkFont.Assign(Canvas->GetFont());
    WorkFont.SetSize(G.GetFont()->GetSize());
    TGridDrawState State;
    TColor ColorTo = clNone, Mirror = clNone, MirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = G.GetWordWrap();
    TCellGradientDirection GD {};
    G.GetVisualProperties(StoredColOf(rc), ShownRowOf(ARow), State, true, false, &WorkBrush, ColorTo, Mirror, MirrorTo,
        &WorkFont, HA, VA, WW, GD);
    const int CellFontSize = WorkFont.GetSize();
    Canvas->GetBrush()->Assign(&WorkBrush);
    Canvas->GetFont()->Assign(&WorkFont);
    Canvas->GetFont()->SetHeight(G.MapFontHeight(CellFontSize));

    bool WordWrap = G.GetWordWrap();
    G.DoGetWordWrap(StoredColOf(rc), ShownRowOf(ARow), WordWrap);
    int Kind = 0;
    const String Text = PrintedText(G, rc, ARow, Kind);

    // Background, kept clear of the border lines the cell does not draw.
    TRect Cell(Indent(c), y, Indent(c) + D, y - F);
    TRect Fill = Cell;
    {
        const int PW = BorderPen->GetWidth();
        // Moving the fill 2 pen widths inside the cell keeps it off the neighbour's line. For
        // example, a 1-unit pen moves the edge by 2 units.
        if (!Borders.Contains(cbLeft))
            Fill.Left += 2 * PW;
        if (!Borders.Contains(cbTop))
            Fill.Top -= 2 * PW;
    }
    const TColor From = WorkBrush.GetColor();
    // If only one of the two colours is set, that colour fills the whole area. If neither is set,
    // the background is left unpainted.
    if (From == clNone || ColorTo == clNone) {
        const TColor One = From == clNone ? ColorTo : From;
        if (One != clNone)
            OutFill(Fill, One);
    } else {
        // 64 bands from the top colour to the bottom colour.
        const int Height = Fill.Top - Fill.Bottom;
        for (int i = 0; i < 64; ++i) {
            // Band i covers i/64 to (i+1)/64 of the height. Bands that round to zero height are
            // skipped, which happens whenever the height is under 64.
            const int T = Fill.Top - Height * i / 64, B = Fill.Top - Height * (i + 1) / 64;
            if (T == B)
                continue;
            auto Mix = [&](int Shift) {
                const int a = (int(ColorToRGB(From)) >> Shift) & 0xFF, b = (int(ColorToRGB(ColorTo)) >> Shift) & 0xFF;
                // Each channel is interpolated with i/63, so band 0 is exactly the top colour and
                // band 63 the bottom colour. For example, channel values 0 and 255 give 129 at
                // band 32.
                return (a + (b - a) * i / 63) & 0xFF;
            };
            OutFill(TRect(Fill.Left, T, Fill.Right, B), TColor(Mix(0) | Mix(8) << 8 | Mix(16) << 16));
        }
    }

    // Only the low byte of the resolved value is used as the horizontal alignment.
    const TAlignment TextHA = TAlignment(G.ResolveCellAlignment(StoredColOf(rc), ShownRowOf(ARow)) & 0xFF);
    int M = Canvas->TextHeight(u"gh") + S().GetRowSpacing();
    // M is the line height plus row spacing plus an eighth of that. For example, 40 + 0 gives 45.
    M += M / 8;
    const bool Split = G.GetMultilinecells() || WordWrap;
    int N = 0;
    for (const String& Line : SplitLines(Text, Split))
        N = std::max(N, Canvas->TextWidth(Line));

    int Angle = 0, Ws = 0, Hs = 0, Wc = 0, Hc = 0;
    const bool Rotated = G.IsRotated(StoredColOf(rc), ShownRowOf(ARow), Angle);
    if (Rotated) {
        int k = -10;
        // When printing with PrinterDriverFix, the orientation sign flips unless the printer's
        // landscape angle is 270.
        if (Mode == pmPrint && P().PrinterDriverFix && TDedOzovedUrad::PrinterLandscapeAngle() != 270)
            k = 10;
        Canvas->GetFont()->SetOrientation(Angle * k);
        const double Th = Angle * M_PI / 180.0;
        // These are the projections of the text block (width N, height M) onto the axes, truncated
        // rather than rounded. M then becomes the rotated block's height; at 90 degrees that is N.
        Wc = std::abs(TruncToInt(std::cos(Th) * N));
        Hs = std::abs(TruncToInt(std::sin(Th) * M));
        Ws = std::abs(TruncToInt(std::sin(Th) * N));
        Hc = std::abs(TruncToInt(std::cos(Th) * M));
        M = Ws + Hc;
    }

    TRect TextArea = Cell;
    TRect GR = Cell;
    TCellGraphic* Graphic = S().GetPrintGraphics() ? G.GetCellGraphic(StoredColOf(rc), ShownRowOf(ARow)) : nullptr;
    if (Graphic)
        PlaceGraphic(Graphic, c, rc, ARow, D, F, HA, Text, Cell, TextArea, GR);

    // A clear brush lets text print over the background just painted.
    Canvas->GetBrush()->SetStyle(bsClear);
    // Radio-type graphics print no text.
    if (!(Graphic && Graphic->GetCellType() == ctRadio))
        DrawCellText(c, rc, ARow, y, Advance, Kind, Text, TextArea, TextHA, VA, WordWrap, Rotated ? Angle : 0, M, Ws,
            Hs, Wc, Hc, CellFontSize);
    Canvas->GetBrush()->SetStyle(bsSolid);
    if (Graphic)
        DrawGraphic(Graphic, c, rc, ARow, GR, TextArea.Right, WorkBrush.GetColor(), ColorTo);

    Canvas->GetFont()->Assign(&SavedFont);
    Canvas->GetBrush()->Assign(&SavedBrush);

    if (G.OnCustomCellDraw) {
        // The custom draw gets a rectangle one row high, starting at y, even for cells that span
        // several rows.
        TRect R(TextArea.Left, y, TextArea.Right, y - Advance);
        TFont Keep;
        Keep.Assign(Canvas->GetFont());
        InDeviceUnits(R, [&] {
            Canvas->GetFont()->SetSize(S().GetFont()->GetSize());
            G.InEditHandler([&] { G.OnCustomCellDraw(&G, Canvas, rc, ARow, TGridDrawState(), R, true); });
        });
        Canvas->GetFont()->Assign(&Keep);
    }
}

// Draws a cell's text inside Area by its kind. Kind 1 is drawn as HTML in device units and kind 2
// as rich text; both are recorded as text operations. Other text is drawn as a wrapped block, a
// single line (possibly rotated), or separate clipped lines.
void TGridPrintJob::DrawCellText(int /*c*/, int rc, int ARow, int /*y*/, int Advance, int Kind, String Text, TRect Area,
    TAlignment HA, TVAlignment VA, bool WordWrap, int Angle, int M, int Ws, int Hs, int Wc, int Hc, int CellFontSize)
{
    // RightLimit is the left edge of the column after the last print column. Text reaching past W
    // is cut there.
    const int RightLimit = Indent(P().PrintColEnd + 1);
    const int RowSpacing = S().GetRowSpacing();
    const TPoint Span = G.CellSpan(StoredColOf(rc), ShownRowOf(ARow));
    const int DCol = G.DisplColIndex(StoredColOf(rc)).Value;
    // The right edge of a merged area: after its last shown column.
    const int AreaRight = Indent(G.ShownFullCell(ShownColOf(DCol), ShownRowOf(ARow)).Right + 1);
    const UINT RTL = G.UseRightToLeftAlignment() ? UINT(DT_RTLREADING) : 0u;

    if (Kind == 1) {
        TRect R = Area;
        TFont Keep;
        Keep.Assign(Canvas->GetFont());
        InDeviceUnits(R, [&] {
            const int PPI = std::max(1, GetDeviceCaps(Canvas->GetHandle(), LOGPIXELSY));
            Canvas->GetFont()->SetPixelsPerInch(PPI);
            Canvas->GetFont()->SetSize(TruncToInt(CellFontSize * f));
            // q and 2r are converted from tenths of a millimetre to pixels. For example, q = 20 at
            // 600 PPI gives 47.
            R.Right -= q * PPI / 254 + CellRnd(2 * r * PPI / 254);
            R.Bottom += CellRnd(g * r * PPI / 254);
            String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
            int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
            TRect HitRect, ControlRect;
            VovHTMLE::DrawHTMLText(Canvas, Text, R, G.GetGridImages(), -1, -1, -1, -1, 1, false, false, true,
                false, false, false, !G.GetEnhTextSize(), false, String(), d, G.GetURLColor(), clNone, clNone,
                TColor(0x808080), HitAnchor, Stripped, FocusHref, Title, XSize, YSize, AnchorCount, HitIndex, HitRect,
                ControlRect, ControlID, ControlValue, ControlType, G.GetImageCache(), G.GetPictureContainer(),
                G.HandleAllocated() ? G.GetHandle() : nullptr, float(G.GetDPIScale()), G.UseRightToLeftAlignment());
        });
        Canvas->GetFont()->Assign(&Keep);
        TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
        Op.R = Area;
        Op.Text = Text;
        Record(Op);
        return;
    }
    if (Kind == 2) {
        TRect R = Area;
        R.Left += 4;
        R.Bottom -= 40;
        G.DrawRichTextCell(StoredColOf(rc), ShownRowOf(ARow), R, Canvas);
        // After the grid draws the rich text, the mapping mode is set back to MM_LOMETRIC, so
        // later output stays in tenths of a millimetre.
        SetMapMode(Canvas->GetHandle(), MM_LOMETRIC);
        Canvas->Refresh();
        TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
        Op.R = R;
        Op.Text = G.GetCellEx(StoredColOf(rc), ShownRowOf(ARow));
        Record(Op);
        return;
    }

    // Plain text, word-wrapped in the cell.
    if (WordWrap && S().GetNoAutoSize() && Angle == 0) {
        TRect R = Area;
        if (R.Right > W)
            R.Right = RightLimit;
        R.Left += 2;
        UINT Format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL | RTL;
        if (HA == taRightJustify) {
            R.Right -= q;
            Format |= DT_RIGHT;
        } else if (HA == taCenter) {
            R.Left += q;
            R.Right -= q;
            Format |= DT_CENTER;
        } else {
            R.Left += q;
        }
        OutDrawText(R, Text, Format);
        return;
    }

    const bool Split = G.GetMultilinecells() || WordWrap;
    std::vector<String> Lines = SplitLines(Text, Split);
    auto StripURL = [&](String& Line) {
        if (G.GetURLShow() && !G.GetURLFull())
            VuzEraz::RemoveURLPrefix(Line);
    };
    // 0, 1 and 2 give top, centre and bottom to RotatedTextOrigin.
    const int VAi = VA == vtaCenter ? 1 : VA == vtaBottom ? 2 : 0;

    // One line, or any text at 90 degrees, is printed as a single run. The 90-degree case then
    // adds its remaining lines to the side.
    if (Lines.size() <= 1 || Angle == 90) {
        TRect AR(Area.Left, Area.Top, Area.Right, Area.Top - Advance - RowSpacing);
        if (Area.Right > W)
            Area.Right = RightLimit;
        String Line = Lines.empty() ? String() : Lines[0];
        StripURL(Line);
        if (Angle != 0) {
            // Spanned rows and columns enlarge the rectangle before the rotated origin is
            // computed.
            if (Span.Y > 0)
                AR.Bottom -= Span.Y * (RowSpacing + Advance);
            if (Span.X > 0)
                AR.Right = AreaRight;
            AR.Top -= q;
            AR.Bottom += q;
            TRect Origin = AR;
            TDedOzovedUrad::RotatedTextOrigin(Origin, Byte(HA), Byte(VAi), -Hc, -Ws, Hs, Wc, Angle);
            OutTextRect(Area, Origin.Left, Origin.Top, Line);
            if (Angle == 90 && Lines.size() > 1) {
                const int Step = std::abs(Canvas->TextHeight(u"gh"));
                TRect A = Area;
                int X = Origin.Left;
                // Each further line at 90 degrees moves right by one text height. Printing stops
                // at the first empty line.
                for (std::size_t i = 1; i < Lines.size() && !Lines[i].empty(); ++i) {
                    A.Left += Step;
                    A.Right += Step;
                    X += Step;
                    String L = Lines[i];
                    StripURL(L);
                    OutTextRect(A, X, Origin.Top, L);
                }
            }
            return;
        }
        // In fixed-size cells with EnhTextSize set, a line that does not fit is cut with an
        // ellipsis.
        if (G.GetEnhTextSize() && S().GetNoAutoSize()) {
            TRect R = Area;
            R.Left += G.GetXYOffset().X;
            R.Top += G.GetXYOffset().Y;
            UINT Format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EDITCONTROL | RTL;
            if (HA == taRightJustify)
                Format |= DT_RIGHT;
            else if (HA == taCenter)
                Format |= DT_CENTER;
            OutDrawText(R, Line, Format);
            return;
        }
        UINT Format = DT_SINGLELINE | DT_NOPREFIX | DT_EDITCONTROL | RTL;
        TRect R = AR;
        if (HA == taRightJustify) {
            R.Right = Area.Right - q;
            Format |= DT_RIGHT;
        } else if (HA == taCenter) {
            R.Left = Area.Left + q;
            R.Right = Area.Right - q;
            Format |= DT_CENTER;
        } else {
            R.Left = Area.Left + q;
            R.Right = Area.Right;
        }
        // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, which is set
        // above.
        if (VA == vtaCenter)
            Format |= DT_VCENTER;
        else if (VA == vtaBottom)
            Format |= DT_BOTTOM;
        if (Span.Y > 0)
            R.Bottom -= Span.Y * (RowSpacing + Advance);
        if (Span.X > 0)
            R.Right = AreaRight;
        R.Top -= g;
        OutDrawText(R, Line, Format);
        return;
    }

    // Several lines, each clipped to the text area.
    const int LineStep = M - RowSpacing;
    const int Count = int(Lines.size());
    int V = 0;
    // Merged cells always start at the top. Otherwise, for example, an Advance of 200 with two
    // 45-unit lines gives an offset of 55 when centred and 110 at the bottom.
    if (!G.IsMergedCell(StoredColOf(rc), ShownRowOf(ARow))) {
        if (VA == vtaCenter)
            V = (Advance - LineStep * Count) / 2;
        else if (VA == vtaBottom)
            V = Advance - LineStep * Count;
    }
    int Top = Area.Top - V;
    for (String Line : Lines) {
        StripURL(Line);
        const int LW = Canvas->TextWidth(Line);
        int X = HA == taRightJustify ? Area.Right - q - LW
            : HA == taCenter         ? Area.Left + (Area.Width() - LW) / 2
                                     : Area.Left + q;
        X += G.GetXYOffset().X;
        OutTextRect(Area, X, Top - g, Line);
        Top -= LineStep;
    }
}

// Draws the selected sides of a base cell. Lines can be dropped for merged areas and for cells cut
// at the page bottom.
void TGridPrintJob::CellBorders(int c, int rc, int ARow, int FirstCol, int y, int Advance, TRect Cell,
    TCellBorders Borders)
{
    if (!G.IsBaseCell(StoredColOf(rc), ShownRowOf(ARow)))
        return;
    const TPoint Ext = G.CellExt(StoredColOf(rc), ShownRowOf(ARow));
    const TGridRect Full = G.FullCell(StoredColOf(rc), ShownRowOf(ARow));
    // Inside a merged area, the top line is dropped when Ext.Y is 0 and the area spans rows; the
    // left line is dropped when Ext.X is 0 and the area spans columns.
    if (Full.Bottom > Full.Top && Ext.Y == 0)
        Borders.Exclude(cbTop);
    if (Full.Right > Full.Left && Ext.X == 0)
        Borders.Exclude(cbLeft);
    TRect R = Cell;
    // A cell reaching below H + fs is cut to one row advance, and its bottom line is not drawn.
    if (R.Bottom < H + fs) {
        R.Bottom = y - Advance;
        Borders.Exclude(cbBottom);
    }
    if (R.Right > W)
        R.Right = Indent(P().PrintColEnd + 1);
    const int PW = Canvas->GetPen()->GetWidth();
    if (Borders.Contains(cbLeft)) {
        // From the second printed column on, the left line moves one pen width left of the cell
        // edge. The first column draws it on the edge.
        const int X = c > FirstCol ? R.Left - PW : R.Left;
        OutLine(X, R.Top, X, R.Bottom);
    }
    if (Borders.Contains(cbRight))
        OutLine(R.Right, R.Top, R.Right, R.Bottom);
    if (Borders.Contains(cbTop))
        OutLine(R.Left, R.Top, R.Right, R.Top);
    if (Borders.Contains(cbBottom))
        OutLine(R.Left, R.Bottom, R.Right, R.Bottom);
}

// Draws the page's outer lines from the title area down to the last row, depending on the border
// style. It draws nothing when output is off or the page is out of range.
void TGridPrintJob::DrawPageFrame(int FirstCol, int LastCol, int y)
{
    if (!Drawing() || !PageInRange(PagesDone + 1))
        return;
    // T lies above the top margin by the title spacing scaled by f. B is y shifted by half of g.
    const int T = -PageTopMargin - CellRnd(S().GetTitleSpacing() * f);
    const int B = y + g / 2;
    // When fixed columns repeat on each page, the frame starts at column 0 so it encloses them.
    const int X0 = RepeatFixedColsOnPage ? Indent(0) : Indent(FirstCol);
    const int X1 = Indent(LastCol + 1);
    const TPrintBorders Borders = S().GetBorders();
    // The three Around styles draw the full rectangle.
    if (Borders == pbAround || Borders == pbAroundVertical || Borders == pbAroundHorizontal) {
        OutLine(X0, T, X1, T);
        OutLine(X1, T, X1, B);
        OutLine(X1, B, X0, B);
        OutLine(X0, B, X0, T);
    }
    if (Borders == pbDouble || Borders == pbHorizontal || Borders == pbAroundHorizontal)
        OutLine(X0, B, X1, B);
    // Lines at the left edge of each fixed column are drawn only when fixed columns repeat on this
    // page.
    if ((Borders == pbDouble || Borders == pbVertical || Borders == pbAroundVertical) && RepeatFixedColsOnPage)
        for (int j = 0; j < G.GetFixedCols(); ++j)
            OutLine(Indent(j), T, Indent(j), B);
}
