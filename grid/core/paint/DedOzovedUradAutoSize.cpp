// Sizing columns and rows to their content, fitting the columns into the
// grid's width, stretching columns to fill it, and what follows a change of
// column widths or row heights (the scaling of all lines after a mouse
// sizing, the end-of-sizing events).

#include <algorithm>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/System.h"

namespace {

// Sets a flag for one scope and puts the old value back.
struct TFlagValue {
    // Holds a reference to the caller's flag, which must outlive this object.
    bool& Flag;
    bool Old;
    TFlagValue(bool& F, bool Value) : Flag(F), Old(F) { Flag = Value; }
    // The old value is restored on every exit from the scope, so nested sizing calls leave the
    // outer setting intact.
    ~TFlagValue() { Flag = Old; }
};

// Pairs BeginUpdate with EndUpdate on every exit path from the scope.
struct TUpdateBlock {
    TDedOzovedUrad& Grid;
    explicit TUpdateBlock(TDedOzovedUrad& G) : Grid(G) { Grid.BeginUpdate(); }
    ~TUpdateBlock() { Grid.EndUpdate(); }
};

// Cell objects that sit beside their text rather than above or below it.
bool BesideText(TCellType Kind)
{
    // FitRowHeight uses this: for these kinds, a cell with text is as tall as the larger of its
    // text and its graphic, not their sum.
    switch (Kind) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctButton:
    case ctBitButton:
    case ctVirtCheckBox:
    case ctRadioButton: return true;
    default: return false;
    }
}

} // namespace

int TDedOzovedUrad::LimitValue(int Value, int Min, int Max) { return VuzEraz::LimitValue(Value, Min, Max); }

// Records the current width of each column as the base for later proportional sizing, together
// with FOldSize.
void TDedOzovedUrad::InitOrigColSizes()
{
    FOrigColSizes->Clear();
    for (int c = 0; c < GetColCount(); ++c)
        FOrigColSizes->Add(GetColWidths(c));
    // The width the recorded columns fill, as the size handler measures it.
    FOldSize = FBorderStyle == bsSingle ? GetWidth() : GetWidth() + 2;
    // When only normal cells are synchronised, the fixed columns' width is left out of the base.
    if (FColumnSize->GetSynchNormalCellsOnly())
        FOldSize -= FixedColumnsWidth();
    // One pixel is removed per column boundary. For example, a single-border grid 500 wide with 5
    // columns gets 500 + 1 - 5 = 496.
    if (GetOptions().Contains(goVertLine))
        FOldSize += 1 - GetColCount();
}

// ---- columns ----

void TDedOzovedUrad::AutoSizeColumns(bool DoFixedCols, int Padding)
{
    const int First = DoFixedCols ? 0 : GetFixedCols();
    // Without fixed columns, the range stops before the right fixed columns. For example, 10
    // columns with 1 fixed and 2 fixed right gives columns 1 to 7.
    const int Last = DoFixedCols ? GetColCount() - 1 : GetColCount() - FFixedRightCols - 1;
    // The node column is pre-sized only when column 0 is in the range and at least one column
    // exists; the content pass may then resize it again.
    if (First == 0 && Last >= 0)
        SizeNodeColumn();
    // FSizeGrowOnly decides whether the columns may also shrink.
    FitColumnsToContent(First, Last, FSizeGrowOnly, Padding);
}

void TDedOzovedUrad::AutoGrowColumns(bool DoFixedCols, int Padding)
{
    // Grow-only is forced for this call, and the previous setting returns afterwards.
    TFlagValue GrowOnly(FSizeGrowOnly, true);
    AutoSizeColumns(DoFixedCols, Padding);
}

void TDedOzovedUrad::AutoSizeCol(TDisplayCol ShownCol, int Padding)
{
    int ACol = ShownCol.Value;
    // An index outside the columns does nothing.
    if (ACol < 0 || ACol >= GetColCount())
        return;
    if (ACol == 0)
        SizeNodeColumn();
    FitColumnsToContent(ACol, ACol, FSizeGrowOnly, Padding);
}

// The node column's width for the deepest node level, before its content
// is measured.
void TDedOzovedUrad::SizeNodeColumn()
{
    if (HasNodes()) {
        int Base = 4;
        switch (FCellNode->GetNodeType()) {
        case cn3D: Base = 6; break;
        // The base width is 4 by default, 6 for cn3D and 8 for cnLeaf. For cnGlyph it is half the
        // expand glyph's width, or 0 without a glyph.
        case cnGlyph: Base = FCellNode->GetExpandGlyph()->Empty() ? 0 : FCellNode->GetExpandGlyph()->GetWidth() / 2; break;
        case cnLeaf: Base = 8; break;
        default: break;
        }
        int Widest = 0;
        // Each shown row needs the base plus its level times the indent. For example, cn3D with
        // indent 12 and a deepest level of 3 needs 6 + 36 = 42.
        for (TDisplayRow r : ShownRows(*this))
            Widest = std::max(Widest, Base + FDataViews->GetNodeLevel(r) * FCellNode->GetNodeIndent());
        // This width is set even when it is smaller than the current one; with no shown rows it
        // becomes 0.
        SetColWidths(0, Widest);
    }
}

void TDedOzovedUrad::AutoGrowCol(int ACol, int Padding)
{
    TFlagValue GrowOnly(FSizeGrowOnly, true);
    AutoSizeCol(ShownColOf(ACol), Padding);
}

// Takes the grow-only switch as given, ignoring FSizeGrowOnly, and uses no padding.
void TDedOzovedUrad::FitColumnWidth(int ACol, bool GrowOnly) { FitColumnsToContent(ACol, ACol, GrowOnly, 0); }

// The columns are measured in one pass over the rows, each row across the
// columns, as the store keeps a row's cells together: a pass per column
// would fetch every row once for each column. The padding counts in the
// test whether a column grows, so growing only never widens a column that
// already has room for its content and padding.
void TDedOzovedUrad::FitColumnsToContent(int First, int Last, bool GrowOnly, int Padding)
{
    First = std::max(First, 0);
    Last = std::min(Last, GetColCount() - 1);
    // The clamped range is empty when the grid has no columns or First lies past Last.
    if (First > Last)
        return;
    const int RowCount = GetRowCount();
    int From = 0, To = RowCount - 1;
    // arNormal measures the rows between the fixed rows and the rows below the data. arFixed
    // measures only the fixed rows. arVisible measures from the top row. Any other setting
    // measures every row.
    switch (FColumnSize->GetRows()) {
    case arNormal:
        From = GetFixedRows();
        To = RowCount - GetRowsBelowData() - 1;
        break;
    case arFixed: To = GetFixedRows() - 1; break;
    case arVisible:
        From = GetTopRow();
        // This includes one row past the visible count. For example, top row 5 with 10 visible
        // rows measures rows 5 to 15, limited by the last row.
        To = std::min(GetTopRow() + GetVisibleRowCount(), RowCount - 1);
        break;
    default: break;
    }

    TMeasureMemoScope Memo(*this);
    const bool WordWrap = GetWordWrap();
    const bool DropDowns = FControlLook->GetDropDownAlwaysVisible();
    // The button width is scaled for DPI. For example, 16 at a scale of 1.25 gives 20.
    const int DropDownWidth = int(RoundHalfEven(FControlLook->GetDropDownButtonWidth() * FDPIScale));
    struct TColumn {
        int ACol, RCol;
        bool Nodes, FilterButtons;
        int Max { 0 };
    };
    std::vector<TColumn> Columns;
    for (int ACol = First; ACol <= Last; ++ACol) {
        const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
        // The per-column tests are made once here: the real index, whether the column carries
        // nodes, and whether the filter row lies inside the measured rows with filter values in
        // this column.
        Columns.push_back({ ACol, RCol, ACol == 0 && HasNodes(),
            GetFilterDropDownAuto() && From <= FFilterDropDownRow && FFilterDropDownRow <= To
                && HasFilterValues(StoredColOf(RCol)) });
    }
    for (int r = std::max(0, From); r <= To; ++r)
        for (TColumn& Col : Columns) {
            // A cell merged across columns is skipped, so its width is not charged to one column.
            if (IsXMergedCell(StoredColOf(Col.RCol), ShownRowOf(r)))
                continue;
            TSize Text;
            MeasureCellText(ShownColOf(Col.ACol), StoredColOf(Col.RCol), ShownRowOf(r), true, WordWrap, false, Text);
            int W = GetCellGraphicSize(StoredColOf(Col.RCol), ShownRowOf(r)).cx + Text.cx;
            // Fixed extras are added: 16 for a node mark, the scaled drop-down button for combo
            // cells, 16 for a filter button and 10 for a sort indicator.
            if (Col.Nodes && IsNode(ShownRowOf(r)))
                W += 16;
            if (DropDowns && HasCellComboBox(StoredColOf(Col.RCol), ShownRowOf(r), edNone))
                W += DropDownWidth;
            if (Col.FilterButtons && r == FFilterDropDownRow)
                W += 16;
            bool Indicator = false;
            if (IsSortHeaderCell(Col.ACol, r, Indicator) && Indicator)
                W += 10;
            int GW = 0, GH = 0;
            bool TextBeside = true;
            TCellHAlign HAlign = haLeft;
            TCellVAlign VAlign = vaTop;
            // A haFull graphic replaces the width with its own, less the lines, the X offset and
            // 2. For example, GW 100 with line width 1 and offset 2 gives 100 - 6 = 94.
            if (GetCellGraphicMetrics(StoredColOf(Col.RCol), ShownRowOf(r), GW, GH, TextBeside, HAlign, VAlign)
                && HAlign == haFull)
                W = GW - (2 * GetGridLineWidth() + FXYOffset.X + 2);
            Col.Max = std::max(Col.Max, W);
        }

    for (const TColumn& Col : Columns) {
        // For example, Max 80 with an offset width of 4 and line width 1 gives 80 + 4 + 2 + 2 =
        // 88.
        int Width = Col.Max + XYOffsetWidth() + 2 * GetGridLineWidth() + 2;
        // With grow-only, a column already at least Width + Padding wide is kept. For example,
        // with 88 and padding 10, any column of 98 or more is left alone.
        if (GrowOnly && GetColWidths(Col.ACol) >= Width + Padding)
            continue;
        // UpdateAutoColumnSize receives the content width before the limits and the padding apply.
        UpdateAutoColumnSize(ShownColOf(Col.ACol), Width);
        Width = LimitValue(Width, FMinColWidth, FMaxColWidth);
        if (Padding != 0)
            Width = LimitValue(Width + Padding, FMinColWidth, FMaxColWidth);
        SetColWidths(Col.ACol, Width);
    }
}

// ---- rows ----

void TDedOzovedUrad::AutoSizeRows(bool DoFixedRows, int Padding)
{
    // An empty grid sends no export notifications.
    if (GetRowCount() == 0)
        return;
    const int Start = DoFixedRows ? 0 : GetFixedRows();
    TMeasureMemoScope Memo(*this);
    // The sizing is reported as an export run: a start with the first row, one notification per
    // row (suppressed rows included), then done with -1.
    ExportNotification(esExportStart, Start);
    for (int r = Start; r < GetRowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        // Suppressed rows keep their height.
        if (IsSuppressedRow(ShownRowOf(r)))
            continue;
        if (GetWordWrap()) {
            // Padding is passed as 0 here and added below instead, within the row limits.
            AutoSizeRow(ShownRowOf(r), 0);
            if (Padding != 0)
                SetRowHeights(r, LimitValue(GetRowHeights(r) + Padding, FMinRowHeight, FMaxRowHeight));
        } else {
            // Without word wrap, the height comes from the row's line count alone; the cells'
            // content is not measured.
            FitRowHeightToLines(ShownRowOf(r), RowLineCount(ShownRowOf(r)), Padding);
        }
    }
    ApplyScrollBarAlways(true);
    ExportNotification(esExportDone, -1);
}

void TDedOzovedUrad::AutoSizeRow(TDisplayRow ShownRow, int Padding)
{
    int ARow = ShownRow.Value;
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // FSizeGrowOnly applies. Padding goes to FitRowHeight as the graphic margin and is then added
    // to the height as well.
    FitRowHeight(ShownRowOf(ARow), FSizeGrowOnly, Padding);
    if (Padding != 0)
        SetRowHeights(ARow, LimitValue(GetRowHeights(ARow) + Padding, FMinRowHeight, FMaxRowHeight));
}

void TDedOzovedUrad::FitRowHeight(TDisplayRow ShownRow, bool GrowOnly, int Margin)
{
    int ARow = ShownRow.Value;
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    const bool WordWrap = GetWordWrap();
    int Max = 0;
    // Every column counts, fixed ones included, except ignored columns and cells merged across
    // rows.
    for (int c = 0; c < GetColCount(); ++c) {
        const int RCol = DisplayToRealCol(ShownColOf(c)).Value;
        if (IsYMergedCell(StoredColOf(RCol), ShownRowOf(ARow)) || IsIgnoredColumn(StoredColOf(RCol)))
            continue;
        TSize Text;
        MeasureCellText(ShownColOf(c), StoredColOf(RCol), ShownRowOf(ARow), false, WordWrap, false, Text);
        int TextH = Text.cy;
        int GraphH = GetCellGraphicSizeMargin(StoredColOf(RCol), ShownRowOf(ARow), Margin).cy;
        int GW = 0, GH = 0;
        bool TextBeside = true;
        TCellHAlign HAlign = haLeft;
        TCellVAlign VAlign = vaTop;
        const bool HasObject = GetCellGraphicMetrics(StoredColOf(RCol), ShownRowOf(ARow), GW, GH, TextBeside,
            HAlign, VAlign) != nullptr;
        const TCellType Kind = HasObject ? GetCellType(StoredColOf(RCol), ShownRowOf(ARow)) : ctEmpty;
        if (HasObject) {
            if (VAlign == vaFull)
                GraphH = TextH != 0 ? 0 : GetDefaultRowHeight();
            // Data and virtual check boxes with a height drop their text height, so only the box
            // counts.
            if ((Kind == ctDataCheckBox || Kind == ctVirtCheckBox) && GraphH > 0)
                TextH = 0;
        }
        // Text and graphic normally stack. Non-base merged cells count 0. Objects beside text
        // count the larger part, so text 16 with a box 13 gives 16, not 29.
        int H = TextH + GraphH;
        if (IsMergedNonBaseCell(StoredColOf(RCol), ShownRowOf(ARow)))
            H = 0;
        else if (HasObject && BesideText(Kind) && TextH != 0)
            H = std::max(TextH, GraphH);
        Max = std::max(Max, H);
    }

    int Height = XYOffsetHeight() + Max + 2 * GetGridLineWidth();
    if (FXYOffsetTopLeftOnly)
        Height += 2;
    // This is tested before the height changes: all rows were visible with an editor open and
    // height sizing while typing on. The test then detects rows that no longer fit.
    const bool Typing = GetVisibleRowCount() == GetRowCount() && GetEditorMode() && FSizeWhileTyping->GetHeight();
    // Without grow-only the row is set even when it shrinks; with grow-only it only grows.
    if (!GrowOnly || GetRowHeights(ARow) < Height)
        SetRowHeights(ARow, LimitValue(Height, FMinRowHeight, FMaxRowHeight));
    if (Typing && GetVisibleRowCount() != GetRowCount()) {
        // The rows no longer all fit: the editor comes back where it was,
        // with the caret at the end of its text.
        ShowInplaceEdit();
        if (TInplaceEdit* Editor = GetInplaceEditor())
            Editor->SetSelStart(Editor->GetTextLen());
    }
}

void TDedOzovedUrad::FitRowHeightToLines(TDisplayRow ShownRow, int Lines, int Extra)
{
    int ARow = ShownRow.Value;
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    TCanvas* Canvas = MeasureCanvas();
    // The measure font starts as the grid font and is passed to GetCellColor for the row's first
    // normal column before it is selected.
    FMeasureFont->Assign(GetFont());
    TGridDrawState State;
    GetCellColor(
        DisplayToRealCol(ShownColOf(GetFixedCols())), ShownRowOf(ARow), State, FMeasureBrush.get(), FMeasureFont.get());
    SelectMeasureFont(Canvas);
    // DT_CALCRECT measures without drawing, and DrawText returns the height of one line.
    RECT R(0, 0, 4096, 20);
    const int H = DrawText(Canvas->GetHandle(), u"gh", -1, &R, DT_CALCRECT | DT_SINGLELINE);
    // The Y offset is added after the limits, so it can exceed FMaxRowHeight. For example, 3 lines
    // of 16 with Extra 4 and offset 2 gives 4 + 54 + 2 = 60.
    SetRowHeights(ARow, LimitValue(Extra + Lines * (H + 2), FMinRowHeight, FMaxRowHeight) + FXYOffset.Y);
}

// ---- cells ----

void TDedOzovedUrad::AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY)
{
    TUpdateBlock Update(*this);
    TMeasureMemoScope Memo(*this);
    const int FirstCol = DoFixedCells ? 0 : GetFixedCols();
    const int FirstRow = DoFixedCells ? 0 : GetFixedRows();
    for (int c = FirstCol; c < GetColCount(); ++c) {
        const int RCol = DisplayToRealCol(ShownColOf(c)).Value;
        // With grow-only, the running width starts at the current width. Otherwise it starts at 0,
        // so the column takes its widest need even if that is smaller.
        int W = FSizeGrowOnly ? GetColWidths(c) : 0;
        for (int r = FirstRow; r < GetRowCount(); ++r) {
            const int CurH = GetRowHeights(r);
            const TSize Graphic = GetCellGraphicSize(StoredColOf(RCol), ShownRowOf(r));
            const TSize Text = GetCellTextSize(ShownColOf(c), ShownRowOf(r), false, false);
            // For example, text 50, graphic 16, padding 4 and offset 2 need 72.
            const int NeedX = Text.cx + Graphic.cx + PaddingX + FXYOffset.X;
            const int NeedY = Text.cy + Graphic.cy + PaddingY + FXYOffset.Y;
            // A cell merged across columns does not size the width, and one merged across rows
            // does not size the height. Rows only ever grow here.
            if (!IsXMergedCell(StoredColOf(RCol), ShownRowOf(r)) && NeedX > W) {
                const int L = LimitValue(NeedX, FMinColWidth, FMaxColWidth);
                if (L > W) {
                    SetColWidths(c, L);
                    W = L;
                }
            }
            if (!IsYMergedCell(StoredColOf(RCol), ShownRowOf(r)) && NeedY > CurH) {
                const int L = LimitValue(NeedY, FMinRowHeight, FMaxRowHeight);
                if (L > CurH)
                    SetRowHeights(r, L);
            }
        }
    }
}

// ---- fitting into the grid ----

void TDedOzovedUrad::AutoFitColumns(bool DoFixedCells)
{
    const int ColCount = GetColCount();
    if (ColCount == 0)
        return; // there is no column to give the width to
    const TScrollStyle Bars = GetScrollBars();
    // Room is kept for a vertical scroll bar when one is forced, or when scroll bars are on and
    // not all rows fit.
    const int SB = FScrollBarAlways == saVert
            || (Bars != ssNone && GetVisibleRowCount() + GetFixedRows() < GetRowCount())
        ? GetSystemMetrics(SM_CXVSCROLL)
        : 0;
    // The border takes 4 with Ctl3D and 2 without, and only for a single border.
    const int Border = FBorderStyle == bsSingle ? (GetCtl3D() ? 4 : 2) : 0;
    const int Width = GetWidth();

    int First = 0, Last = ColCount - 1, Avail = Width;
    if (!DoFixedCells) {
        First = GetFixedCols();
        Last = ColCount - FFixedRightCols - 1;
        // Without fixed cells, the fixed columns keep their widths and their width is taken from
        // the room.
        Avail = Width - FixedColumnsWidth();
    }
    const TGridOptions Options = GetOptions();
    // Each normal column's vertical line costs the line width. Included fixed columns with fixed
    // lines add one pixel each.
    int Lines = Options.Contains(goVertLine) ? GetGridLineWidth() * (ColCount - GetFixedCols() - FFixedRightCols) : 0;
    if (DoFixedCells && Options.Contains(goFixedVertLine))
        Lines += GetFixedCols() + FFixedRightCols;

    auto SumOfRange = [&]() {
        int Sum = 0;
        for (int c = First; c <= Last; ++c)
            Sum += GetColWidths(c);
        return Sum;
    };
    if (ColCount < 2) {
        // A single column takes the whole width less the scroll bar and 5 pixels.
        SetColWidths(0, Width - SB - 5);
    } else {
        const int Sum = SumOfRange();
        // Nothing changes when the range already fills the room (lines not counted) or has no
        // width to scale.
        if (Sum == Avail - SB - Border || Sum == 0)
            return;
        // The rounded scaled widths are totalled first, and each column is then scaled by Total /
        // Sum. For example, widths 100 and 50 with room 300 give 200 and 100.
        const double Ratio = double(Avail - SB - Border - Lines) / Sum;
        Int64 Total = 0;
        for (int c = First; c <= Last; ++c)
            Total += RoundHalfEven(GetColWidths(c) * Ratio);
        for (int c = First; c <= Last; ++c)
            SetColWidths(c, int(RoundHalfEven(double(GetColWidths(c)) * double(Total) / Sum)));
    }

    // This is the rounding remainder. If each column can take at least one pixel, the remainder is
    // spread evenly: 7 over 3 columns gives 2 each and leaves 1.
    int Rest = Avail - (SumOfRange() + SB + Border);
    const int N = Last - First + 1;
    if (N > 0 && N < Rest && Last > First) {
        const int Each = Rest / N;
        for (int c = First; c <= Last; ++c)
            SetColWidths(c, GetColWidths(c) + Each);
        Rest -= N * Each;
    }
    // Ties go to the first of the widest columns.
    int Widest = -1;
    for (int c = First; c <= Last; ++c)
        if (Widest < 0 || GetColWidths(c) > GetColWidths(Widest))
            Widest = c;
    // Whatever remains, positive or negative, goes to the widest column.
    if (Widest >= 0 && Rest != 0)
        SetColWidths(Widest, GetColWidths(Widest) + Rest);
    // The fitted widths become the new base for proportional sizing.
    InitOrigColSizes();
}

void TDedOzovedUrad::SizeToCols()
{
    int Width = 0;
    for (int c = 0; c < GetColCount(); ++c)
        Width += GetColWidths(c);
    // The client width is the sum of the column widths only, with fixed columns included and grid
    // lines not added.
    SetClientWidth(Width);
}

void TDedOzovedUrad::SizeToRows()
{
    int Height = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        Height += GetRowHeights(r);
    SetClientHeight(Height);
}

void TDedOzovedUrad::SizeToCells()
{
    const TScrollStyle Bars = GetScrollBars();
    // Scroll bars are off while sizing so they take no client area; the old setting returns
    // afterwards.
    SetScrollBars(ssNone);
    SizeToCols();
    SizeToRows();
    SetScrollBars(Bars);
}

// ---- stretching ----

void TDedOzovedUrad::StretchColumns()
{
    // Stretching of all normal columns is switched on, then applied at once to the client width.
    FColumnSize->SetStretchAll(true);
    FColumnSize->SetStretch(true);
    ApplyColumnStretch(ShownCols(*this).Last(), -1);
}

// The current stretch settings are used unchanged, so nothing happens unless stretching is on.
void TDedOzovedUrad::StretchRightColumn() { ApplyColumnStretch(ShownCols(*this).Last(), -1); }

bool TDedOzovedUrad::DoColumnSize(int ACol)
{
    // Sizing is allowed unless the handler clears Allow; without a handler, every column may be
    // sized.
    bool Allow = true;
    if (OnColumnSize)
        InEditHandler([&] { OnColumnSize(this, ACol, Allow); });
    return Allow;
}

void TDedOzovedUrad::ApplyColumnStretch(int Index, int Width)
{
    // Nothing happens during loading, during destruction or once the application is terminating.
    if (IsLoading() || TBaseGrid::IsDestroying() || (Application && Application->GetTerminated()))
        return;
    const int ColCount = GetColCount();
    if (Index < -1 || Index >= ColCount)
        return;
    // A width of -1 means the client width, and an index of -1 means the last column.
    if (Width == -1)
        Width = GetClientWidth();
    if (Index == -1)
        Index = ColCount - 1;
    // FIsColChanging prevents re-entry, since the SetColWidths calls below lead to
    // ColWidthsChanged, which starts a stretch.
    if (ColCount == 0 || !FColumnSize->GetStretch() || FIsColChanging)
        return;
    // While the stretch runs, ColchgFlg is false so ColWidthsChanged starts none. Afterwards
    // ColchgFlg becomes true, whatever it was before.
    struct TStretching {
        TDedOzovedUrad& Grid;
        explicit TStretching(TDedOzovedUrad& G) : Grid(G)
        {
            Grid.FIsColChanging = true;
            Grid.ColchgFlg = false;
        }
        ~TStretching()
        {
            Grid.ColchgFlg = true;
            Grid.FIsColChanging = false;
        }
    } Stretching(*this);

    const int FixedCols = GetFixedCols();
    const int Normal = ColCount - FixedCols - FFixedRightCols;
    if (ColCount == 1) {
        if (DoColumnSize(0))
            SetColWidths(0, Width);
    } else if (FColumnSize->GetStretchAll() && Normal > 0) {
        const int Room = Width - FixedColumnsWidth();
        // The normal columns share what the fixed ones leave, and the first Room % Normal columns
        // get one more pixel. For example, 103 over 4 gives 26, 26, 26, 25.
        const int Each = Room / Normal;
        int Extra = Room % Normal;
        for (int c = FixedCols; c < ColCount - FFixedRightCols; ++c) {
            // A column that may not be sized still takes its share of the
            // remainder, as the others do theirs.
            const int Share = Each + (Extra > 0 ? 1 : 0);
            if (Extra > 0)
                --Extra;
            if (DoColumnSize(c))
                SetColWidths(c, Share);
        }
    } else {
        // One column takes what the others leave. For example, a width of 600 with the others at
        // 450 gives 150.
        int Sum = 0;
        for (int c = 0; c < ColCount; ++c)
            if (c != Index)
                Sum += GetColWidths(c);
        // If the others exceed the client width, the column gets the default width, but only while
        // the view is scrolled fully left.
        if (Sum > GetClientWidth()) {
            if (GetLeftCol() == FixedCols && DoColumnSize(Index))
                SetColWidths(Index, GetDefaultColWidth());
        } else if (DoColumnSize(Index)) {
            SetColWidths(Index, Width - Sum);
        }
    }
    if (FFloatingFooter->GetVisible() && FFooterPanel)
        FFooterPanel->SetAlign(alBottom);
}

// ---- reactions to changed sizes ----

void TDedOzovedUrad::ColWidthsChanged()
{
    // A width change stretches again unless a stretch is running (ColchgFlg false) or the window
    // has no handle yet.
    if (ColchgFlg && HandleAllocated())
        ApplyColumnStretch(StretchColumnInView(FColumnSize->GetStretchColumn()), -1);
    if (IsDesigning() && FScrollHintWnd)
        FScrollHintWnd->SetVisible(false);
    TBaseGrid::ColWidthsChanged();
    ColSizeFlg = true;

    // After a mouse sizing with all-column sizing, the other normal columns scale by the sized
    // column's new/old ratio. For example, 80 to 120 makes a column of 50 into 75.
    if (ColSized && FMouseActions->GetAllColumnSize() && Colclickedsize > 0 && Colclicked >= 0
        && Colclicked < GetColCount()) {
        const double Ratio = double(GetColWidths(Colclicked)) / Colclickedsize;
        {
            // ColSized is false during the loop so that each nested notification does not scale
            // again.
            TFlagValue NotNow(ColSized, false);
            for (int c = GetFixedCols(); c < GetColCount() - FFixedRightCols; ++c)
                if (c != Colclicked)
                    SetColWidths(c, int(RoundHalfEven(GetColWidths(c) * Ratio)));
        }
    }
    if (ColSized) {
        if (OnEndColumnSize)
            InEditHandler([&] { OnEndColumnSize(this, Colclicked); });
        if (Colclicked >= 0 && Colclicked < GetColCount()) {
            const int Was = GetColWidths(Colclicked);
            int Width = Was;
            // UpdateColumnSize may change the width the user gave; a changed width is set at once.
            UpdateColumnSize(ShownColOf(Colclicked), Width);
            if (Width != Was) {
                // The nested notification must not repeat these steps.
                ColSized = false;
                SetColWidths(Colclicked, Width);
            }
        }
        // A nested set leaves ColSized false, so in that case the clicked indexes are kept.
        if (ColSized) {
            Colclicked = -1;
            Rowclicked = -1;
        }
    }

    ColSized = false;
    // An editor on a check-box cell is closed after the widths change.
    if (CellHasCheckBox(StoredColOf(GetRealCol()), ShownRowOf(GetRow())))
        SetEditorMode(false);
    // An open editor control goes with its cell: a column before it moves
    // it, its own column sizes it.
    if (EditMode && EditCtrl && EditCtrl->GetVisible()) {
        TRect R = CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        // In right-to-left mode the editor starts one pixel further in.
        if (UseRightToLeftAlignment())
            ++R.Left;
        if (EditControl == edButton) // a button editor stands one pixel outside its cell
            EditCtrl->SetBounds(R.Left - 1, R.Top - 1, R.Right - R.Left + 1, EditCtrl->GetHeight());
        else
            EditCtrl->SetBounds(R.Left, R.Top, R.Right - R.Left - 1, EditCtrl->GetHeight());
    }
    FixedEditorToItsCell();
    UpdateFooter();
    CellControlsUpdate(false);
    // The proportional vertical scroll bar is updated when stretching is on and the scroll type is
    // not ssMetro.
    if (FColumnSize->GetStretch() && FScrollProportional && FScrollType != ssMetro)
        UpdateVertScrollProportion();
}

void TDedOzovedUrad::RowHeightsChanged()
{
    if (IsDesigning() && FScrollHintWnd)
        FScrollHintWnd->SetVisible(false);
    // While FRHChanging is set, only the design-time hint is hidden; the base handler does not
    // run.
    if (FRHChanging)
        return;
    TBaseGrid::RowHeightsChanged();

    // A sized row of height 0 before gives no ratio to scale by.
    if (RowSized && FMouseActions->GetAllRowSize() && Rowclickedsize > 0 && Rowclicked >= 0
        && Rowclicked < GetRowCount()) {
        // The fixed rows' heights are saved first and set again after the default height changes.
        TUpdateBlock Update(*this);
        TFlagValue NotNow(RowSized, false);
        const int Sized = GetRowHeights(Rowclicked);
        const int FixedRows = GetFixedRows();
        std::vector<int> FixedHeights;
        for (int r = 0; r < FixedRows && r < GetRowCount(); ++r)
            FixedHeights.push_back(GetRowHeights(r));
        for (int r = FixedRows; r < GetRowCount(); ++r)
            if (r != Rowclicked)
                SetRowHeights(r, int(RoundHalfEven(double(GetRowHeights(r)) * Sized / Rowclickedsize)));
        // The focused row is kept and focused again after the default height changes.
        const int FocusRow = GetRow();
        // The first normal row's height: a row without height (a
        // suppressing filter's, a contracted node's) is passed over as a
        // row out of view is, or the default would give every row none. It
        // stays out (SetDefaultRowHeight) with its own height, as a hidden
        // row does.
        int First = FixedRows;
        while (First < GetRowCount() && GetRowHeights(First) == 0)
            ++First;
        if (First < GetRowCount())
            SetDefaultRowHeight(GetRowHeights(First));
        for (int r = 0; r < int(FixedHeights.size()); ++r)
            SetRowHeights(r, FixedHeights[std::size_t(r)]);
        if (FocusRow < GetRowCount())
            SetRowEx(FocusRow);
    }
    if (RowSized) {
        // OnEndRowSize runs, then both clicked indexes are forgotten.
        if (OnEndRowSize)
            InEditHandler([&] { OnEndRowSize(this, Rowclicked); });
        Colclicked = -1;
        Rowclicked = -1;
    }
    RowSized = false;
    // An editor on a check-box cell is closed after the heights change.
    if (CellHasCheckBox(StoredColOf(GetRealCol()), ShownRowOf(GetRow())))
        SetEditorMode(false);
    FixedEditorToItsCell();
    CellControlsUpdate(false);
}

bool TDedOzovedUrad::IsOnSizingBorder(int X, int Y)
{
    int ACol = -1, ARow = -1;
    // A point outside every cell is never on a sizing border.
    MouseToCell(X, Y, ACol, ARow);
    if (ACol < 0 || ARow < 0)
        return false;
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const TGridOptions Options = GetOptions();
    // Column edges count within 4 pixels, in the fixed rows and in the first row below them.
    if (ARow <= GetFixedRows() && Options.Contains(goColSizing)
        && (std::abs(X - R.Left) < 4 || std::abs(X - R.Right) < 4))
        return true;
    // Row edges count within 4 pixels, in the fixed columns and in the first column after them.
    return ACol <= GetFixedCols() && Options.Contains(goRowSizing)
        && (std::abs(Y - R.Top) < 4 || std::abs(Y - R.Bottom) < 4);
}
