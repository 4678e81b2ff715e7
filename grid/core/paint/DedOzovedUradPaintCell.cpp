// One cell of the string grid, layered inside the rectangle the painting
// frame hands over: the fixed-cell looks, the row indicator and modified
// mark, editor buttons that are always shown, the text (its own file), the
// per-cell borders, the 3D edges of fixed cells, tree lines, the cell object,
// user drawing and the focus rectangle.

#include "grid/core/paint/DedOzovedUradCellPaint.h"

#include <algorithm>

#include "grid/core/paint/GridPainters.h"
#include "grid/edit/VovEdit.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Input.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"

namespace {

// A gradient set of the fixed-cell looks.
struct TGradientSet {
    TColor From, To, MirrorFrom, MirrorTo, Border;
};

void PaintGradientSet(TCanvas* Canvas, const TRect& R, const TGradientSet& Set)
{
    VuzEraz::PaintGradientBackground(Canvas, R, Set.From, Set.To, Set.MirrorFrom, Set.MirrorTo, true, Set.Border, false,
        true);
}

void Line(TCanvas* Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

// Draws a bitmap with its transparent colour left out, leaving the bitmap's
// own setting as it was.
void DrawTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap)
{
    const bool Was = Bitmap->GetTransparent();
    Bitmap->SetTransparent(true);
    Canvas->Draw(X, Y, Bitmap);
    Bitmap->SetTransparent(Was);
}

} // namespace

void TDedOzovedUrad::DrawGridCell(TCanvas* ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState)
{
    // A flat grid has no 3D look; the border, the fitted column widths and
    // the pressed look of fixed cells read the flag.
    if (GetCtl3D() == FFlat)
        SetCtl3D(!FFlat);
    TCellPaint P;
    P.Canvas = ACanvas;
    P.ACol = ACol;
    P.ARow = ARow;
    P.Rect = ARect;
    P.State = AState;
    P.RCol = RealColIndex(ShownColOf(ACol)).Value;
    P.SelRow = FMouseActions->GetDisjunctRowSelect() ? SelRowOf(ShownRowOf(ARow)) : SelectionRowOf(ARow);
    const int FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
    // The data views know whether the column has values to filter by.
    P.FilterDropDown
        = ARow == FFilterDropDownRow && ARow < FixedRows && HasFilterValues(StoredColOf(P.RCol));

    // A scroll-bar cell whose text is longer than its page shows the one
    // paint scroll bar, set to the cell's range, page and position, at its
    // right edge; the text keeps the rest. The text moves up by the
    // position either way, as the pointer's hit test reads it.
    if (HasScrollBar(StoredColOf(P.RCol), ShownRowOf(ARow))) {
        const int Position = GetScrollPosition(StoredColOf(P.RCol), ShownRowOf(ARow));
        P.ScrollOffset = std::max(0, Position);
        const TScrollProp Prop = GetScrollProp(StoredColOf(P.RCol), ShownRowOf(ARow));
        if (FPaintScrollBar && Prop.PageSize >= 0 && Prop.PageSize < Prop.Range) {
            constexpr int BarWidth = 17;
            TScrollBar* Bar = FPaintScrollBar;
            Bar->SetPageSize(0);
            Bar->SetMin(0);
            Bar->SetMax(Prop.Range);
            Bar->SetPageSize(Prop.PageSize);
            Bar->SetPosition(Position);
            Bar->SetBounds(Bar->GetLeft(), Bar->GetTop(), BarWidth, P.Rect.Height());
            P.Rect.Right -= BarWidth;
            Bar->PaintTo(ACanvas->GetHandle(), P.Rect.Right, P.Rect.Top);
            ACanvas->Refresh();
        }
    }

    TBrush* Brush = ACanvas->GetBrush();
    TFont* Font = ACanvas->GetFont();
    P.WW = GetWordWrap();
    GetVisualProperties(ShownColOf(ACol), ShownRowOf(ARow), P.State, false, false, Brush, P.ColorTo, P.MirrorColor,
        P.MirrorColorTo, Font, P.HA, P.VA, P.WW, P.GD);

    P.Graphic = GetCellGraphicMetrics(StoredColOf(P.RCol), ShownRowOf(ARow), P.GraphicW, P.GraphicH, P.TextBeside,
        P.GraphicHA, P.GraphicVA);
    if (P.RCol == 0 && HasNodes() && IsNode(ShownRowOf(ARow)))
        P.GraphicW = FDataViews->GetNodeLevel(ShownRowOf(ARow)) * 12 + 4;

    if (P.State.Contains(gdSelected) && !P.State.Contains(gdFocused) && GetSelectionColor() == clNone)
        Brush->SetColor(clHighlight);
    ApplyZoom(Font);
    P.UnselectedBrush = Brush->GetColor();
    P.UnselectedFont = Font->GetColor();

    P.Fixed = IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) || ACol < FixedCols || ARow < FixedRows;
    if (FHoverRow && ARow == FHoverRowIdx && FHoverRowCells.Contains(hcFixed))
        P.Fixed = false;

    // A visual style paints fixed cells and the shown selection itself; a
    // cell with its own colour keeps it while not selected.
    const bool Selected = P.State.Contains(gdSelected);
    if (StyledDrawingActive()) {
        const TCellProperties* Props = PropertiesAt(StoredColOf(P.RCol), ShownRowOf(ARow));
        const bool OwnColor = Props && Props->GetBrushColor() != clNone && !Selected;
        const TCustomStyleServices* Style = TStyleManager::ActiveStyle();
        const HDC DC = ACanvas->GetHandle();
        if (!OwnColor && (P.Fixed || (Selected && SelectionVisible()))) {
            TRect R = P.Rect;
            TThemedGrid Element = tgClassicFixedCellNormal;
            if (P.Fixed) {
                R.Bottom += 2;
                R.Right += 1;
            } else {
                Element = tgClassicCellSelected;
                R.Top -= 1;
                R.Left -= 1;
            }
            const int Saved = SaveDC(DC);
            Style->DrawElement(DC, Style->GetElementDetails(Element), R);
            RestoreDC(DC, Saved);
            ACanvas->Refresh();
            Brush->SetStyle(bsClear);
            P.Styled = true;
        } else if (Selected && !SelectionVisible()) {
            TRect R = P.Rect;
            R.Top -= 1;
            R.Left -= 1;
            if (!GetOptions().Contains(goVertLine))
                R.Right += 1;
            if (!GetOptions().Contains(goHorzLine))
                R.Bottom += 1;
            ACanvas->GetPen()->SetColor(Brush->GetColor());
            ACanvas->Rectangle(R);
        }
    }

    if (P.Fixed && !P.Styled
        && (FLook == glZID || FLook == glXP || FLook == glVista || FLook == glWin7 || FLook == glOffice2007))
        DrawFixedCellLook(P);

    // The row indicator in the current row's first column.
    int IndicatorWidth = 0;
    if (P.RCol == 0 && ARow == GetRow() && FixedCols > 0 && !FRowIndicator->Empty()
        && !(GetRowCount() == FixedRows && FFixedRowAlways)) {
        int Y = P.Rect.Top;
        if (GetVAlignment() == vtaCenter)
            Y = P.Rect.Top + (P.Rect.Height() - FRowIndicator->GetHeight()) / 2;
        else if (GetVAlignment() == vtaBottom)
            Y = P.Rect.Bottom - FRowIndicator->GetHeight();
        DrawTransparent(ACanvas, P.Rect.Left + 2, Y, FRowIndicator.get());
        IndicatorWidth = FRowIndicator->GetWidth();
        P.Rect.Left += IndicatorWidth;
    }

    // List-view headers: the header theme part where themes are on, else a
    // plain raised frame.
    if (P.Fixed && FLook == glListView && !GetFlat()) {
        HTHEME Theme = IsThemeActive() ? OpenThemeData(GetHandle(), u"header") : nullptr;
        if (Theme) {
            // The header item pressed or hot under the pointer, else the
            // right-hand item in its normal state.
            constexpr int ItemPart = 1, RightItemPart = 3, Normal = 1, Hot = 2, Pressed = 3;
            const TPoint Pointer = ScreenToClient(Mouse->GetCursorPos());
            const bool Inside = P.Rect.Contains(Pointer);
            const bool Down = Inside && GetKeyState(VK_LBUTTON) < 0;
            const int Part = Inside ? ItemPart : RightItemPart;
            const int State = Down ? Pressed : Inside ? Hot : Normal;
            RECT R = P.Rect;
            DrawThemeBackground(Theme, ACanvas->GetHandle(), Part, State, &R, nullptr);
            CloseThemeData(Theme);
            ACanvas->GetPen()->SetColor(clWhite);
            Line(ACanvas, P.Rect.Left, P.Rect.Top, P.Rect.Right, P.Rect.Top);
        } else {
            ACanvas->GetPen()->SetColor(clWhite);
            Brush->SetColor(clBtnFace);
            ACanvas->Rectangle(P.Rect);
        }
    }

    // Modified rows carry a bar at the right of their first column.
    if (FShowModified->GetEnabled() && ACol == 0) {
        if (GetRowModified(RealRowIndex(ShownRowOf(ARow))))
            VuzEraz::FillRectColor(ACanvas, TRect(P.Rect.Right - 4, P.Rect.Top, P.Rect.Right, P.Rect.Bottom),
                FShowModified->GetColor());
        Brush->SetColor(P.UnselectedBrush);
    }

    // Laying the text out for a hit test shows nothing: the application's
    // drawing and the cell object stay out of it.
    const bool Capture = CapturesMarkup(P);
    if (OnCustomCellBkgDraw && !Capture)
        InEditHandler([&] { OnCustomCellBkgDraw(this, ACanvas, P.RCol, ARow, P.State, P.Rect, false); });

    const int RightEdge = P.Rect.Right;
    if (!P.Fixed && (FControlLook->GetDropDownAlwaysVisible() || FControlLook->GetSpinButtonsAlwaysVisible()))
        DrawEditorButtons(P);

    // An interface object that paints below the text goes first.
    bool GraphicDrawn = false;
    if (auto* G = dynamic_cast<TCellGraphic*>(P.Graphic); G && G->GetCellType() == ctInterface) {
        IGridCellObject* O = G->GetCellInterface();
        if (O && O->IsBackground() && !Capture) {
            TRect R = P.Rect;
            R.Inflate(1, 1);
            DrawCellGraphic(ACanvas, StoredColOf(P.RCol), ShownRowOf(ARow), R, P.Graphic, 0, P.HA, P.VA);
            GraphicDrawn = true;
        }
    }

    const bool UserDraws = bool(OnDrawCell) || bool(OnCustomCellDraw);
    if (!(P.Graphic && FNoImageAndText) && !(FNoDefaultDraw && UserDraws)) {
        // The text step narrows the rectangle for itself only.
        const TRect Cell = P.Rect;
        DrawCellText(P);
        P.Rect = Cell;
    }
    if (Capture)
        return;

    P.Rect.Right = RightEdge;
    Brush->SetColor(P.UnselectedBrush);
    Font->SetColor(P.UnselectedFont);
    P.Rect.Inflate(1, 1);

    DrawCellBorders(P);
    if (P.Fixed && !HasCellFilterEdit(ShownColOf(ACol), ShownRowOf(ARow)) && !GetFlat())
        DrawFixedEdges(P);

    // Fixed right columns of a flat grid get their own grey lines.
    if (GetFlat() && FLook != glClassic && FFixedRightCols > 0 && ACol >= GetColCount() - FFixedRightCols) {
        ACanvas->GetPen()->SetColor(TColor(0x808080));
        ACanvas->GetPen()->SetWidth(1);
        const TRect& R = P.Rect;
        if (GetOptions().Contains(goFixedHorzLine)) {
            Line(ACanvas, R.Left - 1, R.Top - 1, R.Right + 1, R.Top - 1);
            Line(ACanvas, R.Left - 1, R.Bottom, R.Right + 1, R.Bottom);
        }
        if (GetOptions().Contains(goFixedVertLine)) {
            Line(ACanvas, R.Left - 1, R.Top - 1, R.Left - 1, R.Bottom + 1);
            Line(ACanvas, R.Right, R.Top - 1, R.Right, R.Bottom + 1);
        }
    }

    // The row indicator narrowed the cell only up to its edges.
    P.Rect.Left -= IndicatorWidth;
    DrawTreeLines(P);

    if (P.Graphic && !GraphicDrawn) {
        TRect R = P.Rect;
        if (P.Fixed)
            R.Top += 1;
        DrawCellGraphic(ACanvas, StoredColOf(P.RCol), ShownRowOf(ARow), R, P.Graphic, P.TextWidth, P.HA, P.VA);
    }

    if (OnDrawCell) {
        TRect R = P.Rect;
        R.Right -= FGridLineWidth;
        R.Bottom -= FGridLineWidth;
        OnDrawCell(this, P.RCol, ARow, R, P.State);
    }
    if (OnCustomCellDraw)
        InEditHandler([&] { OnCustomCellDraw(this, ACanvas, P.RCol, ARow, P.State, P.Rect, false); });

    // The focus rectangle: only on a normal current cell of a focused grid.
    if (!GetHideFocusRect() && Focused()) {
        const TStoredCell Base = BaseCell(StoredColOf(P.RCol), ShownRowOf(ARow));
        const int Col = GetCol(), Row = GetRow();
        const bool Current = DisplColIndex(Base.Col).Value == Col && Base.Row.Value == Row;
        if (Current && Col >= FixedCols && Row >= FixedRows && !IsFixed(ShownColOf(Col), ShownRowOf(Row))) {
            Font->SetColor(clBlack);
            Brush->SetColor(clWhite);
            TRect R = P.Rect;
            R.Inflate(-1, -1);
            ACanvas->DrawFocusRect(R);
        }
    }

    // While designing, the header row numbers the columns.
    if (ARow == 0 && FShowColNrs && IsDesigning()) {
        const TFontStyles Style = Font->GetStyle();
        const int Size = Font->GetSize();
        const TColor Color = Font->GetColor();
        Font->SetSize(8);
        Font->SetStyle({});
        Font->SetColor(TColor(0x808080));
        Brush->SetStyle(bsClear);
        const String Nr = IntToStr(P.RCol);
        ACanvas->TextOut(P.Rect.Right - 2 - ACanvas->TextWidth(Nr), P.Rect.Bottom - ACanvas->TextHeight(Nr), Nr);
        Brush->SetStyle(bsSolid);
        Font->SetStyle(Style);
        Font->SetSize(Size);
        Font->SetColor(Color);
    }
}

// ---- the fixed-cell looks ----

void TDedOzovedUrad::DrawFixedCellLook(TCellPaint& P)
{
    TCanvas* Canvas = P.Canvas;
    const int FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
    const bool ColumnMoving = GetGridState() == gsColMoving;
    const bool Hovered = IsHoverFixedCell(ShownColOf(P.ACol), ShownRowOf(P.ARow)) && !IsDesigning()
        && ((FHoverFixedX == P.ACol && FHoverFixedY == P.ARow && !ColumnMoving)
            || (ColumnMoving && FMoveColInd == P.ACol));
    if (Hovered) {
        const TGradientSet Hover { FLumGradHoverFrom, FLumGradHoverTo, FLumGradHoverMirrorFrom, FLumGradHoverMirrorTo,
            FLumGradHoverBorder };
        const TGradientSet Down { FLumGradDownFrom, FLumGradDownTo, FLumGradDownMirrorFrom, FLumGradDownMirrorTo,
            FLumGradDownBorder };
        P.Rect.Bottom += 1;
        const bool Pressed = FMouseDownMove || ColumnMoving;
        const bool DropDown = FControlLook->GetFixedDropDownButton() && P.FilterDropDown;
        if (Pressed && DropDown) {
            const TRect DropPart(P.Rect.Right - 16, P.Rect.Top, P.Rect.Right, P.Rect.Bottom);
            const TRect Rest(P.Rect.Left, P.Rect.Top, P.Rect.Right - 16, P.Rect.Bottom);
            PaintGradientSet(Canvas, DropPart, FDropDownDown ? Down : Hover);
            PaintGradientSet(Canvas, Rest, FDropDownDown ? Hover : Down);
        } else {
            PaintGradientSet(Canvas, P.Rect, Pressed ? Down : Hover);
        }
        if (DropDown) {
            Canvas->GetPen()->SetColor(Pressed ? Down.Border : Hover.Border);
            Line(Canvas, P.Rect.Right - 16, P.Rect.Top, P.Rect.Right - 16, P.Rect.Bottom);
            const int X = P.Rect.Right - 8, Y = P.Rect.Top + 8;
            Canvas->GetBrush()->SetColor(Canvas->GetPen()->GetColor());
            Canvas->Polygon({ { X, Y - 3 }, { X + 3, Y }, { X, Y + 3 }, { X - 3, Y } });
            P.Rect.Right -= 16;
        }
        return;
    }

    const bool ActiveHeader = GetActiveCellShow()
        && ((P.ACol < FixedCols && P.ARow == GetRow()) || (P.ARow < FixedRows && P.ACol == GetCol()));
    if (ActiveHeader) {
        VuzEraz::PaintGradientBackground(Canvas, P.Rect, GetActiveCellColor(), GetActiveCellColorTo(), clNone, clNone,
            true, clNone, false, true);
        return;
    }
    TRect R = P.Rect;
    if (FLook != glXP) {
        R.Right -= 1;
        R.Bottom -= 1;
    }
    // The sort column is a stored one, as the sort arrow reads it.
    const bool SortHeader = FSortSettings->GetColumn() == P.RCol && FSortSettings->GetHeaderColor() != clNone
        && P.ARow < FixedRows && (P.ACol >= FixedCols || FSortSettings->GetFixedCols());
    if (SortHeader) {
        VuzEraz::PaintGradientBackground(Canvas, R, FSortSettings->GetHeaderColor(), FSortSettings->GetHeaderColorTo(),
            FSortSettings->GetHeaderMirrorColor(), FSortSettings->GetHeaderMirrorColorTo(), true, clNone, false, true);
    } else if (!GetFlat()) {
        const bool Vista = FLook == glVista;
        VuzEraz::PaintGradientBackground(Canvas, R, Canvas->GetBrush()->GetColor(), P.ColorTo, P.MirrorColor,
            P.MirrorColorTo, true, Vista ? clWhite : clNone, Vista, true);
    }
}

// Drop-down, ellipsis and spin buttons of editors that show them without
// being edited; each takes its width off the cell.
void TDedOzovedUrad::DrawEditorButtons(TCellPaint& P)
{
    int Kind = FControlLook->GetFlatButton() ? VuzEraz::bkFlat
        : IsThemeActive()                    ? VuzEraz::bkThemed
                                             : VuzEraz::bkClassic;
    if (GetFlat() && FTones.Background.BrushColor != clNone)
        Kind = VuzEraz::bkCustom;
    bool Allow = true;
    CanEditCell(StoredColOf(P.RCol), ShownRowOf(P.ARow), Allow);
    const int State = Allow ? VuzEraz::bsNormal : VuzEraz::bsDisabled;
    TEditorType Editor = GetDefaultEditor();
    DoGetEditorType(StoredColOf(P.RCol), ShownRowOf(P.ARow), Editor);
    const HWND Window = HandleAllocated() ? GetHandle() : nullptr;
    const int ButtonWidth = FControlLook->GetDropDownButtonWidth();
    TRect& R = P.Rect;
    if (FControlLook->GetDropDownAlwaysVisible()) {
        if (HasCellComboBox(StoredColOf(P.RCol), ShownRowOf(P.ARow), Editor)) {
            VuzEraz::DrawDropButton(P.Canvas, Window, TRect(R.Left - 2, R.Top - 1, R.Right + 1, R.Bottom), Kind, State,
                FTones, FDPIScale);
            R.Right -= int(RoundHalfEven(ButtonWidth * FDPIScale));
        } else if (HasCellEditBtn(StoredColOf(P.RCol), ShownRowOf(P.ARow), Editor)) {
            // The caption of the edit-button editor, once there is one.
            String Caption;
            if (auto* EditBtn = dynamic_cast<TVovEditBtn*>(FEditBtn))
                Caption = EditBtn->GetButtonCaption();
            if (Caption.empty())
                Caption = u"...";
            VuzEraz::DrawPushButton(P.Canvas, Window, TRect(R.Right - ButtonWidth - 3, R.Top - 1, R.Right - 1,
                R.Bottom - 1), Kind, State, FTones, FControlLook->GetButtonPrefix(), Caption);
            R.Right -= ButtonWidth;
        }
    }
    if (HasCellSpinEdit(StoredColOf(P.RCol), ShownRowOf(P.ARow), Editor)) {
        VuzEraz::DrawSpinButtons(P.Canvas, Window, R, Kind, State, FTones, FDPIScale);
        R.Right -= int(RoundHalfEven(16 * FDPIScale));
    }
}

// Borders a cell asks for through the grouping look and OnGetCellBorder,
// each side with its own pen from OnGetCellBorderProp.
void TDedOzovedUrad::DrawCellBorders(TCellPaint& P)
{
    TCanvas* Canvas = P.Canvas;
    TPen Saved;
    Saved.Assign(Canvas->GetPen());
    TPen Pen;
    Pen.Assign(Canvas->GetPen());
    TCellBorders Borders;
    GetCellBorder(StoredColOf(P.RCol), ShownRowOf(P.ARow), &Pen, Borders);
    TPen LeftPen, TopPen, RightPen, BottomPen;
    for (TPen* Side : { &LeftPen, &TopPen, &RightPen, &BottomPen })
        Side->Assign(&Pen);
    if (OnGetCellBorderProp)
        InEditHandler([&] { OnGetCellBorderProp(this, P.ARow, P.RCol, &LeftPen, &TopPen, &RightPen, &BottomPen); });

    if (!Borders.Empty()) {
        const TGridOptions Options = GetOptions();
        const int w = (Pen.GetWidth() + 1) / 2;
        const int h = Options.Contains(goVertLine) ? w : 0;
        const int g = Options.Contains(goHorzLine) ? w : 0;
        const int d = P.Fixed ? 0 : -1;
        TRect R = P.Rect;
        R.Left += d + h;
        R.Bottom += d - g;
        const int RightX = R.Right - h - 1;
        if (Borders.Contains(cbLeft)) {
            Canvas->SetPen(&LeftPen);
            Line(Canvas, std::max(0, R.Left), R.Top + d, std::max(0, R.Left), R.Bottom);
        }
        if (Borders.Contains(cbRight)) {
            Canvas->SetPen(&RightPen);
            Line(Canvas, RightX, R.Top + d, RightX, R.Bottom);
        }
        if (Borders.Contains(cbTop)) {
            Canvas->SetPen(&TopPen);
            const int y = R.Top + g + (P.Fixed ? 1 : 0);
            const int TopY = FGridLineWidth != 0 ? std::max(0, y - FGridLineWidth) : y + 1;
            Line(Canvas, R.Left - 1, TopY, RightX, TopY);
        }
        if (Borders.Contains(cbBottom)) {
            Canvas->SetPen(&BottomPen);
            Line(Canvas, R.Left, R.Bottom, R.Right - h, R.Bottom);
        }
    }
    Canvas->SetPen(&Saved);
}

// The raised edges of fixed cells in the classic, ZID, XP and soft looks.
void TDedOzovedUrad::DrawFixedEdges(TCellPaint& P)
{
    TCanvas* Canvas = P.Canvas;
    TRect R = P.Rect;
    const TGridOptions Options = GetOptions();
    TPen* Pen = Canvas->GetPen();
    Pen->SetWidth(1);
    switch (FLook) {
    case glClassic: {
        R.Offset(1, 1);
        RECT Edges = R;
        DrawEdge(Canvas->GetHandle(), &Edges, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
        Edges = R;
        DrawEdge(Canvas->GetHandle(), &Edges, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
        Pen->SetColor(clBlack);
        Line(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
        Line(Canvas, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
        break;
    }
    case glZID:
    case glXP:
    case glSoft: {
        R.Bottom += 1;
        if (FLook == glSoft)
            R.Right += 1;
        if (Options.Contains(goFixedHorzLine)) {
            Pen->SetColor(VuzEraz::HalveColor(GetFixedColor()));
            Line(Canvas, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
            Pen->SetColor(clWhite);
            Line(Canvas, R.Left, R.Top, R.Right, R.Top);
            Line(Canvas, R.Left, R.Top, R.Left, R.Bottom - 1);
        }
        if (FLook == glSoft && Options.Contains(goFixedVertLine)) {
            Pen->SetColor(VuzEraz::HalveColor(GetFixedColor()));
            Line(Canvas, R.Right - 2, R.Top, R.Right - 2, R.Bottom);
            Pen->SetColor(clWhite);
            Line(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
        }
        break;
    }
    default: break;
    }
}

// The lines that join node rows and their children in the node column.
void TDedOzovedUrad::DrawTreeLines(TCellPaint& P)
{
    if (!FCellNode->GetShowTree() || !HasNodes() || P.RCol != FCellNode->GetNodeColumn() || P.Fixed
        || P.ARow >= GetRowCount() - FFixedFooters)
        return;
    TCanvas* Canvas = P.Canvas;
    Canvas->GetPen()->SetColor(FCellNode->GetTreeColor());
    Canvas->GetPen()->SetWidth(1);
    const TRect& R = P.Rect;
    const int NodeIndent = FCellNode->GetNodeIndent();
    const int Indent = RowIndent(ShownRowOf(P.ARow));
    auto LevelOf = [this, NodeIndent](int Row) {
        return NodeIndent > 0 ? RowIndent(ShownRowOf(Row)) / NodeIndent : 0;
    };
    const int Level = LevelOf(P.ARow);
    // Worked out left to right; a mirrored cell shows each line at its
    // mirror image.
    auto HLine = [&](int X1, int X2, int Y) {
        const TRect Shown = ShownInCell(TRect(X1, Y, X2, Y), R);
        Line(Canvas, Shown.Left, Y, Shown.Right, Y);
    };
    auto VLine = [&](int X, int Y1, int Y2) {
        X = ShownInCell(TRect(X, Y1, X + 1, Y2), R).Left;
        Line(Canvas, X, Y1, X, Y2);
    };
    const int X = R.Left + Indent - NodeIndent / 2 + 2;
    const int MidY = R.Top + (R.Bottom - R.Top) / 2;
    if (Level > 0)
        HLine(X, FCellNode->GetShowTreeFull() ? R.Right : R.Left + Indent + 4, MidY);
    if (Indent > 0) {
        const int Span = FDataViews->GetNodeSpanType(ShownRowOf(P.ARow));
        if (Span == 1)
            VLine(X, R.Top, MidY);
        else if (Span == 2)
            VLine(X, R.Top, R.Bottom + 4);
    }
    const bool LastRow = P.ARow + 1 >= GetRowCount();
    const int NextLevel = LastRow ? -1 : LevelOf(P.ARow + 1);
    for (int i = 1; i <= Level; ++i) {
        const int Xi = X - NodeIndent * i;
        if (Xi <= R.Left)
            continue;
        if (!LastRow && NextLevel >= Level - i) {
            VLine(Xi, R.Top, R.Bottom + 4);
        } else {
            VLine(Xi, R.Top, MidY);
            if (i < Level)
                HLine(Xi, Xi + NodeIndent, MidY);
        }
    }
}
