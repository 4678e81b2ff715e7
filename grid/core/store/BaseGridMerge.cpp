// Merged cells: the encoding of areas in the cells' properties, the
// queries over it, merged rectangles and the focus moves around areas.
//
// Encoding per cell: not merged (or no properties): base, spans -1 / -1;
// the base of an area spanx wide and spany tall: base, spans spanx-1 /
// spany-1; a covered cell: not base, spans = its offsets from the base.

#include <algorithm>

#include "grid/core/store/BaseGrid.h"

#include "platform/win/Window.h"

// ---- areas by stored lines ----

TBaseGrid::TStoredArea TBaseGrid::StoredAreaOf(TRealCol c, TRealRow R, const TCellProperties* p) const
{
    TStoredArea A { c, R };
    if (!p)
        return A;
    // A covered cell's offsets lead to its base (in a collapsed area to the
    // base column's cell of its own row, which answers for its row).
    const TCellProperties* bp = p;
    if (!p->GetIsBaseCell() && p->GetCellSpanX() != -1 && p->GetCellSpanY() >= 0) {
        A.Left = c - p->GetCellSpanX();
        A.Top = R - p->GetCellSpanY();
        bp = StoredPropertiesAt(A.Left, A.Top);
    }
    if (bp && bp->GetIsBaseCell()) {
        A.SpanX = std::max(0, bp->GetCellSpanX());
        A.SpanY = std::max(0, bp->GetCellSpanY());
    }
    return A;
}

TBaseGrid::TViewArea TBaseGrid::ViewAreaOf(TRealCol c, TDisplayRow r, const TCellProperties* p) const
{
    if (!p)
        return { c, r, c, r };
    TBaseGrid& G = Self();
    const TStoredArea A = StoredAreaOf(c, G.RealRowIndex(r), p);
    // A hidden line maps to the next one in view.
    TRealCol First = A.Left;
    if (const TRealCol Shown = G.RealColIndex(G.DisplColIndex(A.Left)); Shown > A.Left && Shown <= A.Right())
        First = Shown;
    const TDisplayRow Top = G.DisplRowIndex(A.Top), Bottom = G.DisplRowIndex(A.Bottom() + 1) - 1;
    return { First, Top, A.Right(), std::max(Top, Bottom) };
}

bool TBaseGrid::IsAreaWhollyInView(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p)
        return true;
    TBaseGrid& G = Self();
    const TStoredArea A = StoredAreaOf(ACol, G.RealRowIndex(ARow), p);
    if (G.DisplRowIndex(A.Bottom() + 1) - G.DisplRowIndex(A.Top) != A.SpanY + 1)
        return false;
    // A hidden column maps to the next column in view; one after the last
    // column in view maps past the columns in view.
    for (TRealCol x : IndexRange(A.Left, A.Right()))
        if (const TDisplayCol d = G.DisplColIndex(x); d.Value >= G.GetColCount() || G.RealColIndex(d) != x)
            return false;
    return true;
}

// ---- queries ----

TStoredCell TBaseGrid::BaseCellOf(TRealCol ACol, TDisplayRow ARow, const TCellProperties* p) const
{
    const TViewArea V = ViewAreaOf(ACol, ARow, p);
    return { V.BaseCol, V.BaseRow };
}

bool TBaseGrid::ResolveBaseCell(TRealCol c, TDisplayRow r, TRealCol& BCol, TDisplayRow& BRow) const
{
    const TStoredCell b = BaseCell(c, r);
    BCol = b.Col;
    BRow = b.Row;
    return b.Col == c && b.Row == r;
}

bool TBaseGrid::IsBaseCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p)
        return true;
    // A base whose column is in view is its area's base in view.
    if (p->GetIsBaseCell() && Self().RealColIndex(Self().DisplColIndex(ACol)) == ACol)
        return true;
    const TViewArea V = ViewAreaOf(ACol, ARow, p);
    return V.BaseCol == ACol && V.BaseRow == ARow;
}

bool TBaseGrid::IsMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return p && (p->GetCellSpanX() > 0 || p->GetCellSpanY() > 0);
}

bool TBaseGrid::IsXMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return p && StoredAreaOf(ACol, Self().RealRowIndex(ARow), p).SpanX > 0;
}

bool TBaseGrid::IsYMergedCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return p && StoredAreaOf(ACol, Self().RealRowIndex(ARow), p).SpanY > 0;
}

bool TBaseGrid::AreaHoldsRows(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    return InAnyArea(p) && WholeArea(StoredAreaOf(ACol, Self().RealRowIndex(ARow), p)).SpanY > 0;
}

bool TBaseGrid::AreaCollapsed(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!InAnyArea(p))
        return false;
    const TStoredArea A = StoredAreaOf(ACol, Self().RealRowIndex(ARow), p);
    return WholeArea(A).SpanY > A.SpanY;
}

TDisplayRow TBaseGrid::WholeAreaLastRow(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!InAnyArea(p))
        return ARow;
    const TStoredArea A = WholeArea(StoredAreaOf(ACol, Self().RealRowIndex(ARow), p));
    return std::max(ARow, Self().DisplRowIndex(A.Bottom() + 1) - 1);
}

TPoint TBaseGrid::CellSpan(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p || (p->GetCellSpanX() == -1 && p->GetCellSpanY() <= 0))
        return { 0, 0 };
    const TViewArea V = ViewAreaOf(ACol, ARow, p);
    return { V.LastCol - V.BaseCol, V.LastRow - V.BaseRow };
}

TPoint TBaseGrid::CellExt(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p || p->GetCellSpanX() == -1 || p->GetCellSpanY() == -1)
        return { 0, 0 };
    const TViewArea V = ViewAreaOf(ACol, ARow, p);
    return { V.LastCol - ACol, V.LastRow - ARow };
}

TGridRect TBaseGrid::FullCell(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellProperties* p = PropertiesAt(ACol, ARow);
    if (!p || (p->GetCellSpanX() == -1 && p->GetCellSpanY() <= 0))
        return { ACol.Value, ARow.Value, ACol.Value, ARow.Value };
    const TViewArea V = ViewAreaOf(ACol, ARow, p);
    return { V.BaseCol.Value, V.BaseRow.Value, V.LastCol.Value, V.LastRow.Value };
}

TGridRect TBaseGrid::ShownFullCell(TDisplayCol ACol, TDisplayRow ARow)
{
    const TRealCol Col = RealColIndex(ACol);
    if (!IsMergedCell(Col, ARow))
        return { ACol.Value, ARow.Value, ACol.Value, ARow.Value };
    const TViewArea V = ViewAreaOf(Col, ARow, PropertiesAt(Col, ARow));
    // A hidden column maps to the shown one after it: the last shown column
    // of the area is the one before the column after the area.
    const TRealCol After = V.LastCol + 1;
    const int Right = StoredCols(*this).Holds(After) ? DisplColIndex(After).Value - 1 : GetColCount() - 1;
    return { DisplColIndex(V.BaseCol).Value, V.BaseRow.Value, std::max(Right, ACol.Value), V.LastRow.Value };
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

void TBaseGrid::WriteArea(const TStoredArea& A, bool Reset)
{
    for (TRealRow y : IndexRange(A.Top, A.Bottom()))
        for (TRealCol x : IndexRange(A.Left, A.Right())) {
            TCellProperties* p = Reset ? StoredPropertiesAt(x, y) : StoredPropertiesFor(x, y);
            if (!p)
                continue;
            const bool Base = Reset || (x == A.Left && y == A.Top);
            p->SetIsBaseCell(Base);
            p->SetCellSpanX(Reset ? -1 : Base ? A.SpanX : x - A.Left);
            p->SetCellSpanY(Reset ? -1 : Base ? A.SpanY : y - A.Top);
        }
}

void TBaseGrid::RepaintArea(const TStoredArea& A)
{
    if (!HandleAllocated() || IsDestroying())
        return;
    for (TRealRow y : IndexRange(A.Top, A.Bottom()))
        if (const int Shown = ViewRowOf(y); Shown >= 0)
            for (TRealCol x : IndexRange(A.Left, A.Right()))
                RepaintCell(DisplColIndex(x), ShownRowOf(Shown));
}

TBaseGrid::TStoredArea TBaseGrid::WholeArea(TStoredArea A) const
{
    if (const TCellProperties* bp = StoredPropertiesAt(A.Left, A.Top); bp && bp->GetIsBaseCell()) {
        A.SpanX = std::max(A.SpanX, bp->FCellSpanX);
        A.SpanY = std::max(A.SpanY, bp->FCellSpanY);
    }
    return A;
}

void TBaseGrid::SplitStoredArea(const TStoredArea& Area)
{
    const TStoredArea A = WholeArea(Area);
    AreaChanging(A);
    std::erase_if(FMergeAreas, [&](const TMergeLines& L) {
        return !L.Cols.empty() && !L.Rows.empty() && L.Cols.front().first == A.Left && L.Rows.front().first == A.Top;
    });
    WriteArea(A, true);
    RepaintArea(A);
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
    // The block in view, over the stored lines it reaches: rows out of view
    // between its rows are inside it, as hidden columns between its columns.
    TStoredArea Block { StoredColOf(ACol), RealRowIndex(ShownRowOf(ARow)), spanx - 1, 0 };
    Block.SpanY = RealRowIndex(ShownRowOf(ARow + spany - 1)) - Block.Top;
    AreaChanging(Block);
    if (FMergeLinesMoved)
        SettleMergedAreas();
    // Areas that overlap the block are split first, so no cell is left
    // pointing at a base that no longer covers it.
    for (TRealRow y : IndexRange(Block.Top, Block.Bottom()))
        for (TRealCol x : IndexRange(Block.Left, Block.Right()))
            if (const TCellProperties* p = StoredPropertiesAt(x, y); InAnyArea(p)) {
                if (const int Shown = ViewRowOf(y); Shown >= 0) {
                    SplitCells(x, ShownRowOf(Shown));
                } else {
                    SplitStoredArea(StoredAreaOf(x, y, p));
                    --FMergeCount;
                }
            }
    WriteArea(Block, false);
    // A collapse mark a cell kept from its node row's contraction belongs
    // to the areas that were there then: a new area shows whole.
    for (TRealRow y : IndexRange(Block.Top, Block.Bottom()))
        for (TRealCol x : IndexRange(Block.Left, Block.Right()))
            if (TCellProperties* p = StoredPropertiesAt(x, y))
                p->SetMergeCollaps(false);
    TMergeLines Lines;
    for (int i = 0; i <= Block.SpanX; ++i)
        Lines.Cols.emplace_back(Block.Left + i, i);
    for (int i = 0; i <= Block.SpanY; ++i)
        Lines.Rows.emplace_back(Block.Top + i, i);
    Lines.SpanX = Block.SpanX;
    Lines.SpanY = Block.SpanY;
    if (Block.SpanX > 0 || Block.SpanY > 0)
        FMergeAreas.push_back(std::move(Lines));
    RepaintArea(Block);
}

void TBaseGrid::SplitCells(int ACol, int ARow)
{
    const TRealCol c = StoredColOf(ACol);
    const TDisplayRow r = ShownRowOf(ARow);
    const TCellProperties* p = GetCellProperties(c, r);
    const TStoredArea A = WholeArea(StoredAreaOf(c, RealRowIndex(r), p));
    AreaChanging(A);
    if (p->GetIsBaseCell() && A.SpanX == 0 && A.SpanY == 0) {
        // Nothing is merged here: the count of areas, which the repaints ask
        // whether any area may stand, stays as it is.
        WriteArea(A, true);
        return;
    }
    SplitStoredArea(A);
    --FMergeCount;
}

// ---- the areas through line operations ----

void TBaseGrid::MergedRowsMoved(const TRowMove& NewRow)
{
    if (FMergeAreas.empty())
        return;
    for (TMergeLines& A : FMergeAreas)
        std::erase_if(A.Rows, [&](std::pair<TRealRow, int>& Line) {
            const std::optional<TRealRow> To = NewRow(Line.first);
            if (To)
                Line.first = *To;
            return !To;
        });
    FMergeLinesMoved = true;
}

void TBaseGrid::MergedColsMoved(const TColMove& NewCol)
{
    if (FMergeAreas.empty())
        return;
    for (TMergeLines& A : FMergeAreas)
        std::erase_if(A.Cols, [&](std::pair<TRealCol, int>& Line) {
            const std::optional<TRealCol> To = NewCol(Line.first);
            if (To)
                Line.first = *To;
            return !To;
        });
    FMergeLinesMoved = true;
}

void TBaseGrid::SplitAreasAt(const std::vector<TStoredRowCell>& Cells)
{
    if (FMergeAreas.empty())
        return;
    if (FMergeLinesMoved)
        SettleMergedAreas();
    for (const TStoredRowCell& Cell : Cells)
        if (const TCellProperties* p = StoredPropertiesAt(Cell.Col, Cell.Row); InAnyArea(p))
            SplitStoredArea(StoredAreaOf(Cell.Col, Cell.Row, p));
}

void TBaseGrid::SettleMergedAreas() const
{
    TBaseGrid& G = Self();
    G.FMergeLinesMoved = false;
    std::vector<TMergeLines> Areas = std::move(G.FMergeAreas);
    G.FMergeAreas.clear();
    for (TMergeLines& A : Areas) {
        bool Keep = false;
        G.SettleMergedArea(A, Keep);
        if (Keep)
            G.FMergeAreas.push_back(std::move(A));
    }
}

// An area stays while its lines stand together in their order: lines that
// went leave it smaller (the first line left takes the base's place, and
// its cell shows the text it kept), lines that came between its lines or
// an order turned round split it, every cell keeping its own text.
void TBaseGrid::SettleMergedArea(TMergeLines& A, bool& Keep)
{
    Keep = false;
    if (A.Cols.empty() || A.Rows.empty())
        return;
    // The corner cell must still say what was written: otherwise the cells
    // were changed from outside (freed, cleared, merged anew), and are left
    // as they are.
    const auto [Col0, OffX] = A.Cols.front();
    const auto [Row0, OffY] = A.Rows.front();
    const TCellProperties* Corner = StoredPropertiesAt(Col0, Row0);
    if (!Corner)
        return;
    const bool WasBase = OffX == 0 && OffY == 0;
    if (Corner->GetIsBaseCell() != WasBase
        || Corner->FCellSpanX != (WasBase ? A.SpanX : OffX) || Corner->FCellSpanY != (WasBase ? A.SpanY : OffY))
        return;
    // A cell that lost its properties (its line cut off and made anew, its
    // properties freed) left the area.
    bool Together = true;
    for (const auto& [y, dy] : A.Rows)
        for (const auto& [x, dx] : A.Cols)
            Together = Together && StoredPropertiesAt(x, y);
    for (std::size_t i = 1; i < A.Cols.size(); ++i)
        Together = Together && A.Cols[i].first == A.Cols[i - 1].first + 1;
    for (std::size_t i = 1; i < A.Rows.size(); ++i)
        Together = Together && A.Rows[i].first == A.Rows[i - 1].first + 1;
    if (!Together) {
        for (const auto& [y, dy] : A.Rows)
            for (const auto& [x, dx] : A.Cols)
                WriteArea({ x, y }, true);
        return;
    }
    const TStoredArea Now { Col0, Row0, int(A.Cols.size()) - 1, int(A.Rows.size()) - 1 };
    const bool Same = WasBase && Now.SpanX == A.SpanX && Now.SpanY == A.SpanY;
    if (Now.SpanX == 0 && Now.SpanY == 0) {
        WriteArea(Now, true);
        return;
    }
    if (!Same)
        WriteArea(Now, false);
    for (int i = 0; i < int(A.Cols.size()); ++i)
        A.Cols[std::size_t(i)].second = i;
    for (int i = 0; i < int(A.Rows.size()); ++i)
        A.Rows[std::size_t(i)].second = i;
    A.SpanX = Now.SpanX;
    A.SpanY = Now.SpanY;
    Keep = true;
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
    // A key that moved the focus onto a covered cell hands it on to its
    // area's base. One that moved nothing (a modifier, a clipboard short
    // cut) leaves it where it stands: the move would select the base's row
    // where rows are selected one by one, and a cut would empty that row.
    const int Col = GetCol(), Row = GetRow();
    NavigateKey(Key, Shift);
    if (GetCol() != Col || GetRow() != Row)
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
