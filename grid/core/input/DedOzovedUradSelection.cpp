// Selection: the platform grid's range, disjunct rows, columns and cells,
// the hidden selection, the selection's text; the repaint services and
// the focus cell they lean on.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Window.h"

namespace {

// Orders the corners so that Left <= Right and Top <= Bottom, whichever corner came first. For
// example, {Left 5, Top 7, Right 2, Bottom 3} becomes {2, 3, 5, 7}.
TGridRect NormalisedSelection(const TGridRect& R)
{
    return { std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
        std::max(R.Top, R.Bottom) };
}

// Bounding rectangle of two pixel rectangles. An empty side yields the other one, so a cell with
// no rectangle on screen does not stretch the result out to the origin.
TRect Union(const TRect& A, const TRect& B)
{
    if (A.IsEmpty())
        return B;
    if (B.IsEmpty())
        return A;
    return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
        std::max(A.Bottom, B.Bottom));
}

} // namespace

// ---- repaint services ----

// Cells scrolled out of view are left alone; the partly visible row and
// column after the last full one still repaint.
void TDedOzovedUrad::RepaintCell(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    // With no window handle there is nothing to invalidate, and a grid being destroyed takes no
    // repaints.
    if (!HandleAllocated() || TBaseGrid::IsDestroying())
        return;
    const int ACol = ShownCol.Value, ARow = ShownRow.Value;
    const int Top = GetTopRow(), Left = GetLeftCol();
    // Fixed rows (index below GetFixedRows) pass this test whatever the scroll position. With Top
    // 10 and 5 visible rows, rows 10 to 15 repaint and row 16 is skipped.
    if ((ARow >= GetFixedRows() && ARow < Top) || ARow > Top + GetVisibleRowCount())
        return;
    if ((ACol >= GetFixedCols() && ACol < Left) || ACol > Left + GetVisibleColCount())
        return;
    TBaseGrid::RepaintCell(ShownCol, ShownRow);
}

void TDedOzovedUrad::RepaintRow(TDisplayRow ShownRow)
{
    const int ARow = ShownRow.Value;
    if (!HandleAllocated() || ARow < 0 || ARow >= GetRowCount())
        return;
    // The strip starts at column 0 when fixed columns exist, else at the left column. An empty
    // rectangle means the row is not on screen, so nothing is invalidated.
    TRect R = TCustomGrid::CellRect(GetFixedCols() > 0 ? 0 : GetLeftCol(), ARow);
    if (R.IsEmpty())
        return;
    // The cell just past the last visible column, clamped to the last column, gives the strip's
    // right edge.
    const TRect Last
        = TCustomGrid::CellRect(std::min(GetLeftCol() + GetVisibleColCount(), GetColCount() - 1), ARow);
    // The strip always starts at the client's left edge.
    R.Left = 0;
    // When that last cell has no rectangle on screen, the strip runs to the client width instead.
    R.Right = Last.IsEmpty() ? GetClientWidth() : std::max(R.Right, Last.Right);
    InvalidateRect(GetHandle(), &R, false);
}

void TDedOzovedUrad::RepaintCol(TDisplayCol ShownCol)
{
    int ACol = ShownCol.Value;
    if (!HandleAllocated() || ACol < 0 || ACol >= GetColCount())
        return;
    // The strip starts at the top row's cell. Unlike RepaintRow, the top edge is not moved to 0,
    // so fixed rows above the top row are not part of it.
    TRect R = TCustomGrid::CellRect(ACol, GetTopRow());
    if (R.IsEmpty())
        return;
    const TRect Last
        = TCustomGrid::CellRect(ACol, std::min(GetTopRow() + GetVisibleRowCount(), GetRowCount() - 1));
    // The strip's bottom comes from the last visible row, or from the client height when that
    // row's cell is off screen.
    R.Bottom = Last.IsEmpty() ? GetClientHeight() : std::max(R.Bottom, Last.Bottom);
    InvalidateRect(GetHandle(), &R, false);
}

void TDedOzovedUrad::RepaintRect(const TRect& R)
{
    // R holds column and row indexes, not pixels, as SelectionChanged passes them. Any negative
    // index makes this a no-op.
    if (!HandleAllocated() || R.Left < 0 || R.Top < 0 || R.Right < 0 || R.Bottom < 0)
        return;
    const TRect A = CellRect(ShownColOf(R.Left), ShownRowOf(R.Top));
    // The right column is capped at the fixed columns plus the visible ones, so a range running
    // past the view ends on the partly visible column.
    const TRect B = CellRect(ShownColOf(std::min(R.Right, GetFixedCols() + GetVisibleColCount())), ShownRowOf(R.Bottom));
    // If either corner cell has no rectangle on screen, the whole control is invalidated instead.
    if (A.IsEmpty() || B.IsEmpty()) {
        Invalidate();
        return;
    }
    const RECT U = Union(A, B);
    // Unlike the other repaint services, this one asks for the background to be erased.
    InvalidateRect(GetHandle(), &U, true);
}

void TDedOzovedUrad::InvalidateGridRect(const TGridRect& R)
{
    if (!HandleAllocated())
        return;
    // Only the two corner cells are looked up. If one of them is off screen, the union is just the
    // other cell's rectangle. If both are off screen, nothing is invalidated.
    const TRect U = Union(CellRect(ShownColOf(R.Left), ShownRowOf(R.Top)), CellRect(ShownColOf(R.Right), ShownRowOf(R.Bottom)));
    if (U.IsEmpty())
        return;
    const RECT Area = U;
    InvalidateRect(GetHandle(), &Area, false);
}

void TDedOzovedUrad::FocusCell(int ACol, int ARow)
{
    // A one-cell range. FDisSelection is set to the same rectangle so that
    // SyncRowSelectWithSelection sees an unchanged top and does nothing.
    const TGridRect Cell { ACol, ARow, ACol, ARow };
    SetSelection(Cell);
    FDisSelection = Cell;
    FAECol = -1;
    FAERow = -1;
}

// ---- the range selection ----

void TDedOzovedUrad::SetSelection(const TGridRect& Value)
{
    // The base grid stores the range first. The repaints below then read the new selection.
    TBaseGrid::SetSelection(Value);
    // With the active cell shown, column 0 and row 0 are invalidated whole, so they redraw for the
    // new position.
    if (GetActiveCellShow()) {
        InvalidateCol(0);
        InvalidateRow(0);
    }
    // The active row's strip is the range's Bottom row.
    if (GetActiveRowShow())
        RepaintRow(ShownRowOf(Value.Bottom));
}

// The rectangle at the counts lies outside every cell. The corners are
// kept as they were (anchor first), so showing it again restores the
// direction of the range too.
void TDedOzovedUrad::HideSelection()
{
    // Anchor and current are saved unnormalised, so UnHideSelection can restore the range's
    // direction.
    FOldSelection = TGridRect { m_anchor.X, m_anchor.Y, m_current.X, m_current.Y };
    SetSelection(TGridRect { GetColCount(), GetRowCount(), GetColCount(), GetRowCount() });
    FSelHidden = true;
}

bool TDedOzovedUrad::IsSelectionHidden()
{
    const int Left = std::min(m_anchor.X, m_current.X), Right = std::max(m_anchor.X, m_current.X);
    // Only the columns and the smaller row are compared. A selection at (ColCount, RowCount) in
    // both corners reads as hidden.
    return Left == GetColCount() && Right == GetColCount() && std::min(m_anchor.Y, m_current.Y) == GetRowCount();
}

void TDedOzovedUrad::UnHideSelection()
{
    FSelHidden = false;
    // The normalised copy is used only to test the upper-left corner. The stored corners keep
    // their order.
    const TGridRect Old = NormalisedSelection(FOldSelection);
    // Only Left and Top must fall inside the grid. With ColCount 6 and RowCount 10, a saved {2, 3,
    // 9, 12} comes back as {2, 3, 5, 9}.
    if (Old.Top < GetRowCount() && Old.Left < GetColCount() && Old.Top >= 0 && Old.Left >= 0) {
        // A corner the grid lost on the way is brought back inside.
        TGridRect Sel = FOldSelection;
        Sel.Left = std::min(Sel.Left, GetColCount() - 1);
        Sel.Right = std::min(Sel.Right, GetColCount() - 1);
        Sel.Top = std::min(Sel.Top, GetRowCount() - 1);
        Sel.Bottom = std::min(Sel.Bottom, GetRowCount() - 1);
        SetSelection(Sel);
        return;
    }
    // Otherwise the focus goes to the first non-fixed cell.
    int c = GetFixedCols(), r = GetFixedRows();
    // When every column is fixed, c equals ColCount, which would be the hidden position again.
    // With FFixedColAlways, column 0 is taken instead, and likewise for rows below.
    if (FFixedColAlways && c == GetColCount())
        c = 0;
    if (FFixedRowAlways && r == GetRowCount())
        r = 0;
    SetSelection(TGridRect { c, r, c, r });
}

// Selects the focused cell again, by its shown indexes.
void TDedOzovedUrad::UpdateEditMode() { SelectCell(ShownColOf(GetCol()), ShownRowOf(GetRow())); }

void TDedOzovedUrad::SelectRange(int FromCol, int ToCol, int FromRow, int ToRow)
{
    // The focus moves to the To corner first, row before column. The range is set last, so it is
    // what remains after the moves.
    SetRowEx(ToRow);
    SetCol(ToCol);
    SetSelection(TGridRect { FromCol, FromRow, ToCol, ToRow });
}

void TDedOzovedUrad::SelectCells(TDisplayCol First, TDisplayRow Top, TDisplayCol Last, TDisplayRow Bottom)
{
    const int FromCol = First.Value, FromRow = Top.Value, ToCol = Last.Value, ToRow = Bottom.Value;
    // In disjunct-cell mode the box is filled cell by cell, in either corner order.
    // ClearSelectedCells also resets the range to the first non-fixed cell.
    if (FMouseActions->GetDisjunctCellSelect()) {
        ClearSelectedCells();
        for (int c = std::min(FromCol, ToCol); c <= std::max(FromCol, ToCol); ++c)
            for (int r = std::min(FromRow, ToRow); r <= std::max(FromRow, ToRow); ++r)
                SetSelectedCells(c, r, true);
        return;
    }
    const bool Single = FromCol == ToCol && FromRow == ToRow;
    // A single cell only moves the focus, column before row, while the focus is in neither the
    // last column nor the last row. With ColCount 10 and the focus in column 9, the code falls
    // through to SetSelection.
    if (Single && GetCol() >= 0 && GetRow() >= 0 && GetCol() < GetColCount() - 1 && GetRow() < GetRowCount() - 1) {
        SetCol(ToCol);
        SetRowEx(ToRow);
        return;
    }
    SetSelection(TGridRect { FromCol, FromRow, ToCol, ToRow });
}

void TDedOzovedUrad::SelectionChanged(int ALeft, int ATop, int ARight, int ABottom)
{
    // These looks repaint the whole area of the new selection.
    if (FLook == glVista || FLook == glWin7 || FLook == glOffice2007) {
        const TGridRect Sel = GridRectOf(ShownSelection());
        RepaintRect(TRect(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom));
    }
    // SelectRows and UnSelectRows clear this flag again.
    FSelChange = true;
    // The current range is recorded here, so SyncRowSelectWithSelection returns false until the
    // range's top moves again.
    FDisSelection = GridRectOf(ShownSelection());
    if (OnSelectionChanged)
        InEditHandler([&] { OnSelectionChanged(this, ALeft, ATop, ARight, ABottom); });
}

// ---- disjunct rows ----

bool TDedOzovedUrad::GetRowSelect(TSelRow ARow)
{
    // The bound counts hidden rows as well, because persistent flags are keyed by real row. In
    // persistent mode no index is rejected.
    if ((ARow.Value >= GetRowCount() + NumHiddenRows() || ARow.Value < 0) && !FMouseActions->GetRowSelectPersistent())
        throw ERirEvozError(u"Invalid row " + IntToStr(ARow.Value) + u" accessed");
    // In disjunct mode the flag answers. Otherwise a row is selected when it lies inside the
    // range, in either corner order.
    if (FMouseActions->GetDisjunctRowSelect())
        return IsCellRowSelected(ARow);
    const TGridRect Sel = GridRectOf(ShownSelection());
    return ARow.Value >= std::min(Sel.Top, Sel.Bottom) && ARow.Value <= std::max(Sel.Top, Sel.Bottom);
}

void TDedOzovedUrad::SetRowSelect(TSelRow Flag, bool Value)
{
    const int ARow = Flag.Value;
    // Cleared first, so a vetoed call leaves FRowSelMod false.
    FRowSelMod = false;
    // The upper bound is waived when every row is fixed.
    if ((ARow >= GetRowCount() + NumHiddenRows() && GetFixedRows() < GetRowCount()) || ARow < 0)
        throw ERirEvozError(u"Invalid row accessed");
    // A row without an entry yet is not selected.
    const bool Was = IsCellRowSelected(Flag);
    const bool Changed = Was != Value;
    // The before-event fires only for a real change and can veto it through Allow.
    if (Changed && OnRowDisjunctSelect) {
        bool Allow = true;
        InEditHandler([&] { OnRowDisjunctSelect(this, ARow, Value, Allow); });
        if (!Allow)
            return;
    }
    // When the focused row changes in disjunct-row mode, the whole row is reported as the new
    // selection, unless FBlockCellChanging is set.
    auto FocusRowNotice = [&]() {
        if (ARow == GetRow() && FMouseActions->GetDisjunctRowSelect() && !FBlockCellChanging && OnSelectionChanged)
            InEditHandler([&] { OnSelectionChanged(this, 0, ARow, GetColCount() - 1, ARow); });
    };
    if (Value) {
        if (!Was)
            RepaintRow(ShownRowOfSelection(Flag));
        // FRowSelMod is true only when the flag actually flipped, and SyncRowSelectWithSelection
        // collects it.
        FRowSelMod = !Was;
        FRowSelect.Set(Flag, true);
        // Fixed rows get the flag but never enter the ordered list. The notice fires only when Add
        // reports that the row was newly listed.
        if (ARow >= GetFixedRows() && FSelectedRowList.Add(Flag))
            FocusRowNotice();
    } else {
        if (Was)
            RepaintRow(ShownRowOfSelection(Flag));
        FRowSelMod = Was;
        FRowSelect.Set(Flag, false);
        // Removal and the notice happen on every unselect, even of a row that was never selected.
        FSelectedRowList.Remove(Flag);
        FocusRowNotice();
    }
    // With the focused selection color on, the whole grid repaints, not just this row.
    if (GetShowFocusedSelectionColor())
        Invalidate();
    // The after-event fires only when the flag changed.
    if (Changed && OnRowDisjunctSelected)
        InEditHandler([&] { OnRowDisjunctSelected(this, ARow); });
}

// The selection store's rows are made here, and only here.
TSelRow TDedOzovedUrad::SelRowOf(TDisplayRow ARow, TRealRow Real) const
{
    // The persistent store is keyed by real row, so flags follow the data when rows are hidden or
    // sorted. Otherwise flags are keyed by shown row.
    return SelectionRowOf(FMouseActions->GetRowSelectPersistent() ? Real.Value : ARow.Value);
}

// Fills in the real row from the shown one.
TSelRow TDedOzovedUrad::SelRowOf(TDisplayRow ARow) { return SelRowOf(ARow, RealRowIndex(ARow)); }

// Fills in the shown row from the real one.
TSelRow TDedOzovedUrad::SelRowOf(TRealRow Real) { return SelRowOf(RealToDisplayRow(Real), Real); }

TDisplayRow TDedOzovedUrad::ShownRowOfSelection(TSelRow ARow)
{
    // The inverse of SelRowOf: a persistent flag is turned back into its shown row.
    return FMouseActions->GetRowSelectPersistent() ? RealToDisplayRow(KeptStoredRow(ARow)) : KeptShownRow(ARow);
}

bool TDedOzovedUrad::AllDataRowsSelected(bool* Some)
{
    bool Any = false, All = true;
    // The loop stops at the first unselected row unless Some still waits for a selected one. With
    // data rows 1 to 4, row 1 selected and row 2 not, it stops after row 2. With no data rows, the
    // result is true and *Some is false.
    for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData() && (All || (Some && !Any)); ++r) {
        if (GetRowSelect(SelRowOf(ShownRowOf(r))))
            Any = true;
        else
            All = false;
    }
    if (Some)
        *Some = Any;
    return All;
}

// The same rows stay selected, in the order they were selected, whichever
// store keeps them: left at their indexes, the flags would name other rows
// wherever shown and stored rows differ. A row out of view has no shown
// index and its flag goes: it comes back unselected, as a row hidden while
// the flags are kept by shown row does.
void TDedOzovedUrad::RekeyRowSelectFlags(bool ToStored)
{
    // Shown is the count of rows on view, and All counts every row the grid holds.
    const int Shown = GetRowCount(), All = TotalRowCount();
    auto NewIndex = [&](TSelRow Row) {
        const int r = Row.Value;
        if (r < 0)
            return SelectionRowOf(-1);
        if (ToStored)
            return SelectionRowOf(r < Shown ? RealRowIndex(ShownRowOf(r)).Value : -1);
        // When moving to the shown key, a stored row beyond the total, or one that is hidden,
        // becomes -1 and its flag is dropped.
        if (r >= All || HiddenRowItem(StoredRowOf(r)))
            return SelectionRowOf(-1);
        return SelectionRowOf(RealToDisplayRow(StoredRowOf(r)).Value);
    };
    // The set indexes are copied out first, because the same store is cleared and refilled.
    const std::vector<TSelRow> Was = FRowSelect.IndexesOf(true);
    FRowSelect.Clear();
    for (const TSelRow r : Was)
        if (const TSelRow n = NewIndex(r); n.Value >= 0)
            FRowSelect.Set(n, true);
    // The ordered list is moved with the same mapping, so its order stays as it was.
    FSelectedRowList.Remap(NewIndex);
    Invalidate();
}

std::vector<TSelRow> TDedOzovedUrad::SelRowsOf(const std::vector<int>& Rows)
{
    // The flag keys for shown row indexes, in the order given.
    std::vector<TSelRow> Flags;
    Flags.reserve(Rows.size());
    for (int r : Rows)
        Flags.push_back(SelRowOf(ShownRowOf(r)));
    return Flags;
}

void TDedOzovedUrad::SelectRows(TDisplayRow ShownRow, int RCount)
{
    int RowIndex = ShownRow.Value;
    // A run starting outside the rows, or of no rows, names none of them.
    if (RowIndex < 0 || RowIndex >= GetRowCount() || RCount <= 0)
        return;
    // The run is cut to the rows there are.
    RCount = std::min(RCount, GetRowCount() - RowIndex);
    // The range ends on the last data row: the focus goes to its end, and
    // the footer's row (or a preview footer's spare row) takes none.
    if (const int DataEnd = GetRowCount() - GetRowsBelowData(); RowIndex < DataEnd)
        RCount = std::min(RCount, DataEnd - RowIndex);
    if (!FMouseActions->GetDisjunctRowSelect()) {
        // In range mode the range covers every non-fixed column. With RowCount 20, one row below
        // the data and a call of (15, 10), the count becomes 5 and then 4, giving rows 15 to 18.
        SetSelection(TGridRect { GetFixedCols(), RowIndex, GetColCount() - 1, RowIndex + RCount - 1 });
    } else {
        // Flags persist by real row, which may lie beyond RowCount while
        // rows are hidden: the limit is every row the grid holds. The
        // footer's rows below the data are no rows a user selects.
        const int Limit = FMouseActions->GetRowSelectPersistent() ? TotalRowCount() : GetRowCount();
        const int End = std::min(RowIndex + RCount, GetRowCount() - GetRowsBelowData());
        for (int r = RowIndex; r < End; ++r)
            if (const TSelRow i = SelRowOf(ShownRowOf(r)); i.Value >= 0 && i.Value < Limit)
                SetRowSelect(i, true);
    }
    // When the row indicator is not empty, column 0 repaints so its marks follow the selection.
    if (!FRowIndicator->Empty())
        RepaintCol(ShownColOf(0));
    // Cleared after the flags are set, although SetSelection may have gone through
    // SelectionChanged and set it.
    FSelChange = false;
}

void TDedOzovedUrad::UnSelectRows(int RowIndex, int RCount)
{
    // Only disjunct-row mode has flags to clear. The run is not clamped here: indexes outside the
    // store are skipped one by one.
    if (FMouseActions->GetDisjunctRowSelect()) {
        const int Limit = FMouseActions->GetRowSelectPersistent() ? TotalRowCount() : GetRowCount();
        for (int r = RowIndex; r < RowIndex + RCount; ++r)
            if (const TSelRow i = SelRowOf(ShownRowOf(r)); i.Value >= 0 && i.Value < Limit)
                SetRowSelect(i, false);
    }
    FSelChange = false;
}

// SelectRows cuts the count to the data rows.
void TDedOzovedUrad::SelectAll() { SelectRows(ShownRowOf(GetFixedRows()), GetRowCount() - GetFixedRows()); }

void TDedOzovedUrad::ResetRowSelectList()
{
    // The set indexes are taken once, before any flag is cleared. Each row repaints, and the
    // after-event fires per row, with no veto event.
    for (const TSelRow i : FRowSelect.IndexesOf(true)) {
        RepaintRow(ShownRowOfSelection(i));
        FRowSelect.Set(i, false);
        if (OnRowDisjunctSelected)
            InEditHandler([&] { OnRowDisjunctSelected(this, i.Value); });
    }
    FSelectedRowList.Clear();
}

void TDedOzovedUrad::ClearRowSelect()
{
    ResetRowSelectList();
    // In range mode the range itself is hidden, as it is the only row selection there is.
    if (!FMouseActions->GetDisjunctRowSelect())
        HideSelection();
    Invalidate();
}

bool TDedOzovedUrad::SyncRowSelectWithSelection(bool All)
{
    const TGridRect Sel = GridRectOf(ShownSelection());
    // Nothing is done unless the range's top has moved since FDisSelection was last recorded.
    if (Sel.Top == FDisSelection.Top)
        return false;
    // Flags stop at the last data row. Footer rows below the data are never flagged.
    const int Bottom = std::min(Sel.Bottom, GetRowCount() - GetRowsBelowData() - 1);
    bool Result = false;
    for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
        const bool Inside = r >= Sel.Top && r <= Bottom;
        // Without All, rows outside the range keep their flags. With All, they are cleared.
        if (!Inside && !All)
            continue;
        SetRowSelect(SelRowOf(ShownRowOf(r)), Inside);
        // The result is true if any row's flag actually flipped.
        Result = Result || FRowSelMod;
    }
    if (NumHiddenRows() > 0)
        Invalidate();
    FDisSelection = Sel;
    return Result;
}

int TDedOzovedUrad::GetRowSelectCount()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        // Only flags below the total row count are counted.
        return FRowSelect.CountOf(true, SelectionRowOf(TotalRowCount()));
    }
    if (!GetOptions().Contains(goRowSelect))
        return 0;
    const TGridRect Sel = GridRectOf(ShownSelection());
    // The count is 0 without goRowSelect. A range on rows 3 to 7 counts 5. A hidden selection (Top
    // equal to RowCount) counts 0.
    return std::abs(Sel.Bottom - Sel.Top) + (Sel.Top < GetRowCount() ? 1 : 0);
}

int TDedOzovedUrad::GetSelectedRowCount()
{
    if (FMouseActions->GetDisjunctRowSelect())
        return FSelectedRowList.Count();
    if (IsSelectionHidden())
        return 0;
    TGridRect Sel = GridRectOf(ShownSelection());
    // While the floating footer is off, the range is cut above the fixed footers.
    if (Sel.Bottom >= GetRowCount() - FFixedFooters && !FFloatingFooter->GetVisible())
        Sel.Bottom = GetRowCount() - FFixedFooters - 1;
    const TRealCol Left = DisplayToRealCol(ShownColOf(Sel.Left));
    // A merged cell at the top-left corner widens the count when its span reaches past Bottom.
    // With Top 4, Bottom 5 and span 3, 4 + 3 > 5, so the count is 4.
    if (IsMergedCell(Left, ShownRowOf(Sel.Top))) {
        const int S = CellSpan(Left, ShownRowOf(Sel.Top)).Y;
        return Sel.Top + S > Sel.Bottom ? S + 1 : std::abs(Sel.Top - Sel.Bottom) + 1;
    }
    // A merged cell at the bottom-left corner adds its span to the rows of the range.
    if (IsMergedCell(Left, ShownRowOf(Sel.Bottom)))
        return std::abs(Sel.Top - Sel.Bottom) + CellSpan(Left, ShownRowOf(Sel.Bottom)).Y + 1;
    return std::abs(Sel.Top - Sel.Bottom) + 1;
}

int TDedOzovedUrad::GetSelectedRow(int i)
{
    // Disjunct mode returns the i-th listed key. In persistent mode that key is a real row, not a
    // shown one.
    if (FMouseActions->GetDisjunctRowSelect())
        return FSelectedRowList.Item(i).Value;
    const TGridRect Sel = GridRectOf(ShownSelection());
    const int Row = std::min(Sel.Top, Sel.Bottom) + i;
    // With the range on rows 3 to 5, i = 2 gives 5 and i = 3 gives -1.
    return i >= 0 && Row <= std::max(Sel.Top, Sel.Bottom) ? Row : -1;
}

// ---- disjunct columns ----

bool TDedOzovedUrad::GetColSelect(TDisplayCol ShownCol)
{
    int ACol = ShownCol.Value;
    // Reads accept hidden column indexes, but SetColSelect does not.
    if (ACol >= GetColCount() + NumHiddenColumns() || ACol < 0)
        throw ERirEvozError(u"Invalid column accessed");
    return IsCellColSelected(DisplayToRealCol(ShownColOf(ACol)));
}

void TDedOzovedUrad::SetColSelect(TDisplayCol ShownCol, bool Value)
{
    int ACol = ShownCol.Value;
    if (ACol >= GetColCount() || ACol < 0)
        throw ERirEvozError(u"Invalid column accessed");
    // Flags are keyed by real column, while events carry the shown index.
    const TRealCol Col = DisplayToRealCol(ShownColOf(ACol));
    const bool Was = IsCellColSelected(Col);
    const bool Changed = Was != Value;
    if (Changed && OnColDisjunctSelect) {
        bool Allow = true;
        InEditHandler([&] { OnColDisjunctSelect(this, ACol, Value, Allow); });
        if (!Allow)
            return;
    }
    if (Was != Value)
        RepaintCol(ShownColOf(ACol));
    FColSelect.Set(Col, Value);
    if (Changed && OnColDisjunctSelected)
        InEditHandler([&] { OnColDisjunctSelected(this, ACol); });
}

void TDedOzovedUrad::SelectCols(int ColIndex, int CCount)
{
    // A run starting outside the columns, or of no columns, names none of
    // them.
    if (ColIndex < 0 || ColIndex >= GetColCount() || CCount <= 0)
        return;
    if (!FMouseActions->GetDisjunctColSelect()) {
        // Cut to the columns there are, as SelectRows cuts its rows: the
        // range never ends outside the cells.
        CCount = std::min(CCount, GetColCount() - ColIndex);
        // Down to the last data row: the focus goes to the range's end, and
        // the footer's row (or a preview footer's spare row) takes none.
        const int Bottom = std::max(GetRowCount() - GetRowsBelowData(), GetFixedRows() + 1) - 1;
        SetSelection(TGridRect { ColIndex, GetFixedRows(), ColIndex + CCount - 1, Bottom });
        return;
    }
    // In disjunct mode the count is not clamped. The loop stops at the last column instead.
    for (int c = ColIndex; c < ColIndex + CCount && c < GetColCount(); ++c)
        if (c >= 0)
            SetColSelect(ShownColOf(c), true);
}

void TDedOzovedUrad::UnSelectCols(int ColIndex, int CCount)
{
    // Range mode has no column flags to clear.
    if (!FMouseActions->GetDisjunctColSelect())
        return;
    for (int c = ColIndex; c < ColIndex + CCount && c < GetColCount(); ++c)
        if (c >= 0)
            SetColSelect(ShownColOf(c), false);
}

void TDedOzovedUrad::ClearColSelect()
{
    for (const TRealCol Col : FColSelect.IndexesOf(true)) {
        // The shown index is taken before the flag is cleared, for both the repaint and the event.
        const int Shown = RealToDisplayCol(Col).Value;
        RepaintCol(ShownColOf(Shown));
        FColSelect.Set(Col, false);
        if (OnColDisjunctSelected)
            InEditHandler([&] { OnColDisjunctSelected(this, Shown); });
    }
}

// Unlike the row version, this runs on every call, and it writes the flags without events or
// repaints.
void TDedOzovedUrad::SyncColSelectWithSelection(bool All)
{
    const TGridRect Sel = GridRectOf(ShownSelection());
    for (int c = GetFixedCols(); c < GetColCount(); ++c) {
        const bool Inside = c >= Sel.Left && c <= Sel.Right;
        if (Inside || All)
            FColSelect.Set(DisplayToRealCol(ShownColOf(c)), Inside);
    }
}

int TDedOzovedUrad::GetColSelectCount()
{
    if (FMouseActions->GetDisjunctColSelect())
        return FColSelect.CountOf(true);
    const TGridRect Sel = GridRectOf(ShownSelection());
    // A range on columns 2 to 4 counts 3.
    return Sel.Right - Sel.Left + 1;
}

int TDedOzovedUrad::GetSelectedColCount()
{
    if (FMouseActions->GetDisjunctColSelect())
        return GetColSelectCount();
    const TGridRect Sel = GridRectOf(ShownSelection());
    // The spans in shown columns: a hidden column inside an area is not counted.
    if (IsMergedCell(DisplayToRealCol(ShownColOf(Sel.Left)), ShownRowOf(Sel.Top))) {
        // The merged area's width is read in shown columns. With Left 2, Right 3 and an area 3
        // columns wide, 2 + 3 > 3, so the count is 4.
        const TGridRect Area = ShownFullCell(ShownColOf(Sel.Left), ShownRowOf(Sel.Top));
        const int S = Area.Right - Area.Left;
        return Sel.Left + S > Sel.Right ? S + 1 : std::abs(Sel.Left - Sel.Right) + 1;
    }
    if (IsMergedCell(DisplayToRealCol(ShownColOf(Sel.Right)), ShownRowOf(Sel.Top))) {
        const TGridRect Area = ShownFullCell(ShownColOf(Sel.Right), ShownRowOf(Sel.Top));
        return std::abs(Sel.Left - Sel.Right) + Area.Right - Area.Left + 1;
    }
    return std::abs(Sel.Left - Sel.Right) + 1;
}

// ---- disjunct cells ----

bool TDedOzovedUrad::GetSelectedCells(int i, int j)
{
    if (FMouseActions->GetDisjunctCellSelect())
        return FSelectedCells.Contains(DisplayToRealCol(ShownColOf(i)), ShownRowOf(j));
    // The range is normalised, so either corner order tests the same.
    const TGridRect Sel = NormalisedSelection(GridRectOf(ShownSelection()));
    return i >= Sel.Left && i <= Sel.Right && j >= Sel.Top && j <= Sel.Bottom;
}

void TDedOzovedUrad::SetSelectedCells(int i, int j, bool Value)
{
    const TRealCol Col = DisplayToRealCol(ShownColOf(i));
    // Add and Remove report whether the set changed, so a repeated add does not repaint.
    if (Value ? FSelectedCells.Add(Col, ShownRowOf(j)) : FSelectedCells.Remove(Col, ShownRowOf(j)))
        RepaintCell(ShownColOf(i), ShownRowOf(j));
}

TGridCoord TDedOzovedUrad::GetSelectedCell(int i) const
{
    // An index out of range yields (-1, -1).
    if (i < 0 || i >= FSelectedCells.Count())
        return TGridCoord { -1, -1 };
    const TStoredCell Cell = FSelectedCells.Item(i);
    return TGridCoord { RealToDisplayCol(Cell.Col).Value, Cell.Row.Value };
}

int TDedOzovedUrad::GetSelectedCellsCount()
{
    if (FMouseActions->GetDisjunctCellSelect())
        return FSelectedCells.Count();
    // Outside disjunct-cell mode, the list is rebuilt from the range on every call and replaces
    // what it held.
    FSelectedCells.Clear();
    const TGridRect Sel = NormalisedSelection(GridRectOf(ShownSelection()));
    // A one-cell range lists the focused cell, not the range corner.
    if (Sel.Left == Sel.Right && Sel.Top == Sel.Bottom) {
        FSelectedCells.Add(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow()));
    } else {
        // Cells are listed column by column, so GetSelectedCell walks down each column in turn.
        for (int c = Sel.Left; c <= Sel.Right; ++c)
            for (int r = Sel.Top; r <= Sel.Bottom; ++r)
                FSelectedCells.Add(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r));
    }
    return FSelectedCells.Count();
}

// Each listed cell where it shows.
void TDedOzovedUrad::RepaintSelectedCells()
{
    for (int i = 0; i < FSelectedCells.Count(); ++i) {
        const TStoredCell Cell = FSelectedCells.Item(i);
        RepaintCell(RealToDisplayCol(Cell.Col), Cell.Row);
    }
}

void TDedOzovedUrad::ClearSelectedCells()
{
    // The range shrinks to the first non-fixed cell before the disjunct list empties.
    SetSelection(TGridRect { GetFixedCols(), GetFixedRows(), GetFixedCols(), GetFixedRows() });
    FSelectedCells.Clear();
    Invalidate();
}

bool TDedOzovedUrad::IsSelected(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    // Fixed cells never count as selected.
    if (ARow < GetFixedRows() || ACol < GetFixedCols())
        return false;
    // The modes are checked in order: cells, then rows, then columns, then the range.
    if (FMouseActions->GetDisjunctCellSelect())
        return FSelectedCells.Contains(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow));
    if (FMouseActions->GetDisjunctRowSelect())
        return IsCellRowSelected(SelRowOf(ShownRowOf(ARow)));
    if (FMouseActions->GetDisjunctColSelect())
        return IsCellColSelected(DisplayToRealCol(ShownColOf(ACol)));
    const TGridRect Sel = GridRectOf(ShownSelection());
    return ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom;
}

// ---- the selection's text ----

String TDedOzovedUrad::SelectedText()
{
    const TGridRect Sel = GridRectOf(ShownSelection());
    int FromCol = Sel.Left, ToCol = Sel.Right;
    // With entire rows for OLE drags, every column is copied, fixed ones included.
    if (FDragDropSettings->GetOleEntireRows()) {
        FromCol = 0;
        ToCol = GetColCount() - 1;
    }
    // The selected cells, in shown columns, whatever SaveHiddenCells an
    // export left on: a drag of the selection carries this text.
    auto CellText = [&](int c, int r) {
        const TRealCol RCol = DisplayToRealCol(ShownColOf(c));
        String Text = GetCellEx(RCol, ShownRowOf(r));
        // Text that contains "{\" is treated as rich text and turned into plain text through the
        // grid's rich edit.
        if (Text.find(u"{\\") != String::npos) {
            TLumRichEdit* Rich = GetRichEdit();
            CellToRich(RCol, ShownRowOf(r), Rich);
            Text = Rich->GetText();
        }
        // For the Excel clipboard format, each CRLF inside a cell becomes character code 11 and
        // the cell is quoted, so a line break cannot split a row. For example, a cell a CRLF b
        // becomes a quoted a, code 11, b.
        if (FExcelClipboardFormat && Text.find(u"\r\n") != String::npos) {
            String Joined;
            for (std::size_t i = 0; i < Text.size(); ++i) {
                if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') {
                    Joined += Char(11);
                    ++i;
                } else {
                    Joined += Text[i];
                }
            }
            Text = u"\"" + Joined + u"\"";
        }
        return Text;
    };
    // The cells of a row are joined by tabs.
    auto RowText = [&](int r) {
        String Line;
        for (int c = FromCol; c <= ToCol; ++c) {
            if (c > FromCol)
                Line += u'\t';
            Line += CellText(c, r);
        }
        return Line;
    };
    String Result;
    // Disjunct rows are copied in shown order, each followed by CRLF, the last one included.
    if (FMouseActions->GetDisjunctRowSelect()) {
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (IsCellRowSelected(SelRowOf(ShownRowOf(r))))
                Result += RowText(r) + u"\r\n";
        return Result;
    }
    // A range is copied row by row, with CRLF between rows and none after the last.
    for (int r = Sel.Top; r <= Sel.Bottom; ++r) {
        if (r > Sel.Top)
            Result += u"\r\n";
        Result += RowText(r);
    }
    return Result;
}
