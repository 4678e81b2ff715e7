// Merged cells: the encoding of areas in the cells' properties, the
// queries over it, merged rectangles and the focus moves around areas.
//
// Encoding per cell: not merged (or no properties): base, spans -1 / -1;
// the base of an area spanx wide and spany tall: base, spans spanx-1 /
// spany-1; a covered cell: not base, spans = its offsets from the base.

#include <algorithm>

#include "grid/core/store/BaseGrid.h"

#include "platform/win/Window.h"

// ---- queries ----

bool TBaseGrid::ResolveBaseCell(TRealCol c, TDisplayRow r, TRealCol& BCol, TDisplayRow& BRow) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    BCol = c;
    BRow = r;
    if (!p || p->GetIsBaseCell())
        return true;
    const TStoredCell b = BaseCell(c, r);
    BCol = b.Col;
    BRow = b.Row;
    return false;
}

bool TBaseGrid::IsBaseCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return !p || p->GetIsBaseCell();
}

bool TBaseGrid::IsMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return p && (p->GetCellSpanX() > 0 || p->GetCellSpanY() > 0);
}

bool TBaseGrid::IsXMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    if (!PropertiesAt(ACol, ARow))
        return false;
    const TStoredCell b = BaseCell(ACol, ARow);
    const TCellProperties* bp = PropertiesAt(b.Col, b.Row);
    return bp && bp->GetCellSpanX() > 0;
}

bool TBaseGrid::IsYMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    if (!PropertiesAt(ACol, ARow))
        return false;
    const TStoredCell b = BaseCell(ACol, ARow);
    const TCellProperties* bp = PropertiesAt(b.Col, b.Row);
    return bp && bp->GetCellSpanY() > 0;
}

TPoint TBaseGrid::CellSpan(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p || (p->GetCellSpanX() == -1 && p->GetCellSpanY() <= 0))
        return { 0, 0 };
    const TPoint b = p->GetBaseCell(ACol.Value, ARow.Value);
    const TCellProperties* bp = PropertiesAt(StoredColOf(b.X), ShownRowOf(b.Y));
    if (!bp)
        return { 0, 0 };
    return { bp->GetCellSpanX(), bp->GetCellSpanY() };
}

TPoint TBaseGrid::CellExt(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p || p->GetCellSpanX() == -1 || p->GetCellSpanY() == -1)
        return { 0, 0 };
    const TStoredCell b = BaseCell(ACol, ARow);
    const TPoint span = CellSpan(b.Col, b.Row);
    return { b.Col.Value + span.X - ACol.Value, b.Row.Value + span.Y - ARow.Value };
}

TGridRect TBaseGrid::FullCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TStoredCell b = BaseCell(ACol, ARow);
    const TPoint span = CellSpan(ACol, ARow);
    return { b.Col.Value, b.Row.Value, b.Col.Value + span.X, b.Row.Value + span.Y };
}

TGridRect TBaseGrid::ShownFullCell(TDisplayCol ACol, TDisplayRow ARow)
{
    const TRealCol Col = RealColIndex(ACol);
    if (!IsMergedCell(Col, ARow))
        return { ACol.Value, ARow.Value, ACol.Value, ARow.Value };
    const TStoredCell b = BaseCell(Col, ARow);
    const TPoint span = CellSpan(Col, ARow);
    // A hidden column maps to the shown one after it: the last shown column
    // of the area is the one before the column after the area.
    const TRealCol After = b.Col + span.X + 1;
    const int Right = StoredCols(*this).Holds(After) ? DisplColIndex(After).Value - 1 : GetColCount() - 1;
    return { DisplColIndex(b.Col).Value, b.Row.Value, Right, b.Row.Value + span.Y };
}

int TBaseGrid::MinRowSpan(int ARow) const
{
    int result = GetRowCount();
    for (TRealCol c : StoredCols(*this)) {
        const int s = CellSpan(c, ShownRowOf(ARow)).Y;
        if (s > 0)
            result = std::min(result, s);
    }
    return result;
}

int TBaseGrid::MaxRowSpan(int ARow) const
{
    int result = 0;
    for (TRealCol c : StoredCols(*this))
        result = std::max(result, CellSpan(c, ShownRowOf(ARow)).Y);
    return result;
}

bool TBaseGrid::RowSpanIdentical(TDisplayRow Row1, TDisplayRow Row2) const
{
    bool result = false;
    for (TRealCol c : StoredCols(*this)) {
        if (CellSpan(c, Row1).Y > 0 && CellSpan(c, Row2).Y > 0) {
            if (BaseCell(c, Row1).Row != BaseCell(c, Row2).Row)
                return false;
            result = true;
        }
    }
    return result;
}

bool TBaseGrid::ColSpanIdentical(TRealCol ACol1, TRealCol ACol2) const
{
    bool result = false;
    for (TDisplayRow r : ShownRows(*this)) {
        if (CellSpan(ACol1, r).X > 0 && CellSpan(ACol2, r).X > 0) {
            if (BaseCell(ACol1, r).Col != BaseCell(ACol2, r).Col)
                return false;
            result = true;
        }
    }
    return result;
}

// ---- merging and splitting ----

void TBaseGrid::WriteMergeEncoding(TRealCol c, TDisplayRow r, int spanx, int spany)
{
    for (TDisplayRow y : IndexRange(r, r + (spany - 1)))
        for (TRealCol x : IndexRange(c, c + (spanx - 1))) {
            TCellProperties* p = GetCellProperties(x, y);
            const bool base = x == c && y == r;
            p->SetIsBaseCell(base);
            p->SetCellSpanX(base ? spanx - 1 : x - c);
            p->SetCellSpanY(base ? spany - 1 : y - r);
        }
}

// The public forms are the overridable ones; the grid's own typed calls go
// through them.
void TBaseGrid::MergeCells(TRealCol c, TDisplayRow r, int spanx, int spany)
{
    GRID_CALLS_PUBLIC_INT(MergeCells(c.Value, r.Value, spanx, spany));
}

void TBaseGrid::SplitCells(TRealCol c, TDisplayRow r) { GRID_CALLS_PUBLIC_INT(SplitCells(c.Value, r.Value)); }

void TBaseGrid::MergeCells(int ACol, int ARow, int spanx, int spany)
{
    ++FMergeCount;
    if (spanx < 1 || spany < 1 || ACol < 0 || ARow < 0)
        return;
    const TRealCol c = StoredColOf(ACol);
    const TDisplayRow r = ShownRowOf(ARow);
    const TIndexRange<TRealCol> Cols = IndexRange(c, c + (spanx - 1));
    const TIndexRange<TDisplayRow> Rows = IndexRange(r, r + (spany - 1));
    // Areas that overlap the block are split first, so no cell is left
    // pointing at a base that no longer covers it.
    for (TDisplayRow y : Rows)
        for (TRealCol x : Cols)
            if (IsMergedCell(x, y))
                SplitCells(x, y);
    WriteMergeEncoding(c, r, spanx, spany);
    for (TDisplayRow y : Rows)
        for (TRealCol x : Cols)
            RepaintCell(DisplColIndex(x), y);
}

void TBaseGrid::SplitCells(int ACol, int ARow)
{
    const TRealCol c = StoredColOf(ACol);
    const TDisplayRow r = ShownRowOf(ARow);
    GetCellProperties(c, r);
    const TStoredCell base = BaseCell(c, r);
    const TCellProperties* bp = GetCellProperties(base.Col, base.Row);
    const int sx = bp->GetCellSpanX(), sy = bp->GetCellSpanY();
    for (TDisplayRow y : IndexRange(base.Row, base.Row + sy))
        for (TRealCol x : IndexRange(base.Col, base.Col + sx)) {
            TCellProperties* q = GetCellProperties(x, y);
            q->SetIsBaseCell(true);
            q->SetCellSpanX(-1);
            q->SetCellSpanY(-1);
            RepaintCell(DisplColIndex(x), y);
        }
    --FMergeCount;
}

// ---- rectangles ----

TRect TBaseGrid::ComputeCellRect(TDisplayCol Col, TDisplayRow Row)
{
    const int r = Row.Value;
    const int fixedRows = GetFixedRows();
    std::int64_t y = m_rows.Start(r);
    if (r >= fixedRows)
        y += m_rows.Start(fixedRows) - m_rows.Start(GetTopRow());
    const int top = int(y);
    int left = 0, right = 0;
    ComputeCellEdges(Col, left, right);
    return TRect(left, top, right, top + GetRowHeights(r));
}

void TBaseGrid::ComputeCellEdges(TDisplayCol Col, int& Left, int& Right)
{
    const int c = Col.Value;
    const int fixedCols = GetFixedCols();
    std::int64_t x = m_cols.Start(c);
    if (c >= fixedCols)
        x += m_cols.Start(fixedCols) - m_cols.Start(GetLeftCol());
    Left = int(x);
    Right = Left + GetColWidths(c);
    if (UseRightToLeftAlignment()) {
        const int w = GetClientWidth();
        const int l = w - Right;
        Right = w - Left;
        Left = l;
    }
}

TRect TBaseGrid::CellRect(TDisplayCol c, TDisplayRow r)
{
    const TRealCol rc = RealColIndex(c);
    if (const TCellProperties* p = PropertiesAt(rc, r)) {
        if (p->GetCellSpanX() != -1 || p->GetCellSpanY() > 0) {
            // The area in shown columns: its span counts hidden ones too.
            const TGridRect Area = ShownFullCell(c, r);
            // Computed rectangles, so an area partly scrolled out of view
            // keeps its true extent.
            TRect first = ComputeCellRect(ShownColOf(Area.Left), ShownRowOf(Area.Top));
            if (first.Width() == 0)
                first.Right = first.Left + 1;
            TRect last = ComputeCellRect(ShownColOf(Area.Right), ShownRowOf(Area.Bottom));
            if (last.Width() == 0)
                last.Left -= 1;
            return { std::min(first.Left, last.Left), std::min(first.Top, last.Top), std::max(first.Right, last.Right),
                std::max(first.Bottom, last.Bottom) };
        }
        if (p->GetControl())
            return ComputeCellRect(c, r);
    }
    return TCustomGrid::CellRect(c.Value, r.Value);
}

TPoint TBaseGrid::CellSize(int c, int r)
{
    if (IsMergedCell(RealColIndex(ShownColOf(c)), ShownRowOf(r))) {
        const TRect rc = CellRect(ShownColOf(c), ShownRowOf(r));
        return { rc.Width(), rc.Height() };
    }
    return { GetColWidths(c), GetRowHeights(r) };
}

// ---- focus moves ----

void TBaseGrid::MoveToBaseCell()
{
    const TRealCol rc = RealColIndex(ShownColOf(GetCol()));
    if (!PropertiesAt(rc, ShownRowOf(GetRow())))
        return;
    const TStoredCell b = BaseCell(rc, ShownRowOf(GetRow()));
    SetCol(DisplColIndex(b.Col).Value);
    SetRow(b.Row.Value);
}

bool TBaseGrid::MoveBeyondArea(WORD Key, TShiftState Shift)
{
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return false;
    const int col = GetCol(), row = GetRow();
    const TDisplayRow Row = ShownRowOf(row);
    if (!IsMergedCell(RealColIndex(ShownColOf(col)), Row))
        return false;
    // The area in shown columns: its last stored column may be hidden.
    const TGridRect Area = ShownFullCell(ShownColOf(col), Row);
    TGridCoord target { col, row };
    switch (Key) {
    case VK_LEFT:
        if (GetOptions().Contains(goRowSelect))
            return false;
        target.X = Area.Left - 1;
        break;
    case VK_RIGHT:
        if (GetOptions().Contains(goRowSelect))
            return false;
        target.X = Area.Right + 1;
        break;
    case VK_UP: target.Y = Area.Top - 1; break;
    case VK_DOWN: target.Y = Area.Bottom + 1; break;
    default: return false;
    }
    // Nothing beyond the area that way: the key is spent without a move.
    if (target.X < GetFixedCols() || target.X >= GetColCount() || target.Y < GetFixedRows() || target.Y >= GetRowCount())
        return true;
    MoveColRow(target.X, target.Y, !(Shift.Contains(ssShift) && GetOptions().Contains(goRangeSelect)), true);
    MoveToBaseCell();
    return true;
}

void TBaseGrid::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift); // OnKeyDown
    if (Key != 0)
        HandleKeyDown(Key, Shift);
}

void TBaseGrid::HandleKeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_NEXT && FHideLastRow && GetRowCount() > 1
        && GetRowCount() == GetVisibleRowCount() + GetTopRow() - GetFixedRows() + 1)
        SetRow(GetRowCount() - 2);
    // Arrows leave a merged area straight to the first cell beyond it.
    if (MoveBeyondArea(Key, Shift)) {
        Key = 0;
        return;
    }
    NavigateKey(Key, Shift);
    MoveToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelDown(Shift, MousePos);
    if (GetVisibleRowCount() < GetRow() - GetTopRow() && GetRow() < GetRowCount() - 1 && FHideLastRow)
        SetTopRow(GetTopRow() + 1);
    MoveToBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelUp(Shift, MousePos);
    MoveToBaseCell();
    return result;
}

void TBaseGrid::TopLeftChanged()
{
    TObjStringGrid::TopLeftChanged();
    TopLeftMoved();
}

void TBaseGrid::TopLeftMoved()
{
    const int top = GetTopRow(), left = GetLeftCol();
    const int lastRow = std::min(GetRowCount() - 1, top + GetVisibleRowCount());
    const int lastCol = std::min(GetColCount() - 1, left + GetVisibleColCount());
    // The platform's lines are shown ones; a cell's merge is kept by its
    // stored column.
    const auto Repaint = [this](int c, int r) {
        if (IsMergedCell(RealColIndex(ShownColOf(c)), ShownRowOf(r)))
            RepaintCell(ShownColOf(c), ShownRowOf(r));
    };
    for (int c = 0; c < GetFixedCols(); ++c)
        for (int r = top; r <= lastRow; ++r)
            Repaint(c, r);
    for (int r = 0; r < GetFixedRows(); ++r)
        for (int c = left; c <= lastCol; ++c)
            Repaint(c, r);
}
