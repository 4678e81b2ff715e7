// Operations on the cells of a rectangle, a line, the selection or the whole
// grid that leave its shape alone: emptying cells, trimming their texts,
// colouring them, splitting and merging runs of cells, numbering a line and
// finding cells.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/objects/ControlList.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Check boxes of these kinds belong to something else (the row, a data
// source); emptying a cell detaches them.
bool DetachedOnClear(TCellType Kind) { return Kind == ctVirtCheckBox || Kind == ctRowCheckBox; }

} // namespace

// ---- emptying ----

void TDedOzovedUrad::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    ClearBlock(ACol1, ARow1, ACol2, ARow2, FSaveHiddenCells);
}

// The typed forms go through the overridable one, so an override sees
// every clear the grid makes; SaveHiddenCells says for the call which
// columns they name, as the override reads them.
void TDedOzovedUrad::ClearRect(TRealCol ACol1, TDisplayRow ARow1, TRealCol ACol2, TDisplayRow ARow2)
{
    const GridGuards::TValueGuard<bool> StoredCols(FSaveHiddenCells, false);
    GRID_CALLS_PUBLIC_INT(ClearRect(ACol1.Value, ARow1.Value, ACol2.Value, ARow2.Value));
}

void TDedOzovedUrad::ClearRect(TDisplayCol ACol1, TDisplayRow ARow1, TDisplayCol ACol2, TDisplayRow ARow2)
{
    const GridGuards::TValueGuard<bool> ShownCols(FSaveHiddenCells, true);
    GRID_CALLS_PUBLIC_INT(ClearRect(ACol1.Value, ARow1.Value, ACol2.Value, ARow2.Value));
}

void TDedOzovedUrad::ClearBlock(int ACol1, int ARow1, int ACol2, int ARow2, bool ShownCols)
{
    const bool Destroying = TBaseGrid::IsDestroying();
    const bool DisplayHooks = OnGetDisplText || OnGetDisplWideText;
    auto StoredCol = [&](int c) { return ShownCols ? DisplayToRealCol(ShownColOf(c)).Value : c; };
    // The rectangle in stored columns, to tell merged areas wholly inside
    // from those reaching out of it.
    const int Left = StoredCol(ACol1), Right = StoredCol(ACol2);
    // A row out of the user's sight keeps its cells: an area over one
    // reaches out of what is emptied.
    auto WhollyInside = [&](const TGridRect& Area) {
        if (Area.Left < std::min(Left, Right) || Area.Right > std::max(Left, Right) || Area.Top < ARow1
            || Area.Bottom > ARow2)
            return false;
        for (int r = Area.Top; r <= Area.Bottom; ++r)
            if (OutOfSight(r))
                return false;
        return true;
    };
    const int LastRow = GetRowCount() - 1;
    const int AllCols = GetAllColCount();
    bool Repaint = false;
    // Rows stored as hidden keep their properties for when they come back.
    bool KeptProperties = FClearTextOnly || NumHiddenRows() > 0;

    for (int r = ARow1; r <= ARow2; ++r) {
        if (OutOfSight(r))
            continue;
        const TDisplayRow Row = ShownRowOf(r);
        for (int c = ACol1; c <= ACol2; ++c) {
            const int A = StoredCol(c);
            const TRealCol Col = StoredColOf(A);
            if (FKeepLocked && A < AllCols && LockedForUser(Col, Row))
                continue;
            TObject* Slot = A < AllCols ? GetStoredObject(A, r) : nullptr;
            TCellProperties* Props = Slot ? dynamic_cast<TCellProperties*>(Slot) : nullptr;
            if (Props && FOwnsObjects && !FNilObjects) {
                // With FNilObjects the objects were moved elsewhere and are
                // still in use.
                delete Props->GetCellObject();
                Props->SetCellObject(nullptr);
            }
            if (Props && !FClearTextOnly && !FNilObjects && !Destroying && KeptThroughClear(Col, Row)) {
                // The looks go, the node stays: it is the row's place among
                // the others, not the cell's content, and the node count
                // and a contracted node's rows out of view rest on it (a
                // node goes by RemoveNode, or with every node before a
                // whole grid is cleared). So does a group's summary mark,
                // the place its subtotal goes and the row ungrouping takes
                // away with the group. A merged area wholly
                // cleared goes here as in its other cells, which lose
                // their properties: kept, the node's cell alone would
                // still claim a part in an area no other cell is in. An
                // area collapsed onto its contracted node's row holds the
                // node's rows out of view and stays, as in the other cells.
                const bool AreaGoes = IsMergedCell(Col, Row) && !AreaCollapsed(Col, Row)
                    && WhollyInside(FullCell(Col, Row)) && IsAreaWhollyInView(Col, Row);
                TObject* Mark = Props->GetGraphicObject();
                const bool Owned = Props->GetOwnsGraphicObject();
                ResetCellProperties(Col, Row);
                Props = PropertiesAt(Col, Row);
                Props->SetGraphicObject(Mark, Owned);
                if (AreaGoes) {
                    Props->SetIsBaseCell(true);
                    Props->SetCellSpanX(-1);
                    Props->SetCellSpanY(-1);
                }
                RepaintCell(DisplColIndex(Col), ShownRowOf(r));
                KeptProperties = true;
            } else if (Props && !FClearTextOnly) {
                if (FNilObjects) {
                    ClearCell(Col, Row);
                    Props = nullptr;
                } else {
                    if (!Props->GetOwnsGraphicObject() && DetachedOnClear(GetCellType(Col, Row)))
                        Props->SetGraphicObject(nullptr);
                    // Cells outside the rectangle (or out of view) still
                    // point at a merged area: it keeps its merge. A row's
                    // level among the nodes, kept in its node column's
                    // cell, stays too: without it the row would fall out
                    // of its group for the sub-groups and sorts that
                    // follow. The rest goes, an area wholly cleared among
                    // it.
                    // An area collapsed onto its contracted node's row
                    // holds rows out of view too.
                    if (InMergedArea(Col, Row)
                        && (AreaCollapsed(Col, Row) || !WhollyInside(FullCell(Col, Row)) || !IsAreaWhollyInView(Col, Row))) {
                        if (Props->GetOwnsGraphicObject())
                            delete Props->GetGraphicObject();
                        ResetCellProperties(Col, Row);
                        KeptProperties = true;
                    } else {
                        RepaintCell(DisplColIndex(Col), ShownRowOf(r));
                        // Freed, they leave fresh ones behind with the level.
                        KeptProperties = KeptProperties || Props->GetNodeLevel() != 0;
                        SetCellProperties(Col, Row, nullptr);
                        Props = nullptr;
                    }
                }
            }
            if (Destroying)
                continue;
            if (!Props && !DisplayHooks) {
                // A plain cell shows its stored text: emptied in place, and
                // the grid repainted once at the end rather than per cell.
                if (EmptyStoredCell(A, r)) {
                    CellTextChanged(StoredColOf(A), ShownRowOf(r));
                    if (FHideLastRow && r == LastRow)
                        FooterChanged();
                    Repaint = true;
                }
                continue;
            }
            // The display text; a covered cell of a merged area shows (and
            // empties) its base cell's text, unless the cell's row is about to
            // go and the base stays.
            if (FKeepAreaTexts && Props && !IsStoredBase({ Col, Row }))
                continue;
            if (!GetCellEx(Col, Row).empty())
                SetCellEx(Col, Row, String());
        }
    }

    if (Repaint || (!ShownCols && FNumHidden > 0))
        Invalidate();
    if (ACol1 <= 0 && ARow1 <= 0 && ACol2 >= GetColCount() - 1 && ARow2 >= GetRowCount() - 1 && !KeptProperties)
        FHasCellProps = false;
    if (!Destroying && !FBlockCellChange)
        DoCellsChanged(TRect(Left, ARow1, Right, ARow2));
    // A cell whose properties went lets its control go: it must not stay
    // over the emptied cell. (Slots emptied while their objects moved on
    // are placed by the move that did it.)
    if (!Destroying && !FNilObjects && FControlList->Count() > 0)
        CellControlsUpdate(false);
}

// A node, and a summary mark while the groups it closes stand (every node
// gone, as Clear takes them, the row is a row of data as its header is).
bool TDedOzovedUrad::KeptThroughClear(TRealCol Col, TDisplayRow Row)
{
    const TCellType Kind = GetCellType(Col, Row);
    return Kind == ctNode || (Kind == ctSummary && HasNodes());
}

// A grouped grid's headers are nodes, which clearing takes away: without
// them the grid would stay grouped with its headers and summaries left as
// rows of data. ClearAll, which gives the grid every line back, and a load
// of a whole grid ungroup it first, so only the data rows stay, emptied.
// Clear and ClearNormalCells keep the grid's shape (its counts and lines):
// the headers and summaries stay as emptied rows, the grouped column out,
// and UnGroup later brings the column back beside them.
void TDedOzovedUrad::UnGroupBeforeClearing()
{
    if (!TBaseGrid::IsDestroying() && GetGroupColumn() > 0)
        UnGroup();
}

void TDedOzovedUrad::Clear()
{
    // A filter edit row's edit ends taking its condition, but its filter
    // does not run before the clear: the clear empties the rows in view as
    // the program saw them.
    GridGuards::TValueGuard DropFilterRun(FDropFilterRun, true);
    const bool Nodes = GetNodeCount() > 0;
    if (Nodes)
        ExpandAll();
    StopFixedCellEdit();
    if (!TBaseGrid::IsDestroying() && Nodes)
        FDataViews->RemoveAllNodes();
    if (GetRowCount() > 0 && GetColCount() > 0) {
        // Every stored column, hidden ones included.
        ClearRect(
            StoredCols(*this).First(), ShownRows(*this).First(), StoredCols(*this).Last(), ShownRows(*this).Last());
    }
    FSearchInc.clear();
    if (FNumHidden > 0)
        Invalidate();
}

void TDedOzovedUrad::ClearAll()
{
    if (TBaseGrid::IsDestroying())
        return;
    UnGroupBeforeClearing();
    if (GetNodeCount() > 0) {
        ExpandAll();
        FDataViews->RemoveAllNodes();
    }
    UnHideColumnsAll();
    UnHideRowsAll();
    if (GetRowCount() > 0 && GetColCount() > 0) {
        // Also what lies beyond the counts since the grid shrank.
        const GridGuards::TValueGuard<bool> StoredCols(FSaveHiddenCells, false);
        GRID_CALLS_PUBLIC_INT(
            ClearRect(0, 0, std::max(FMaxColCount, GetAllColCount()) - 1, std::max(FMaxRowCount, GetRowCount()) - 1));
    }
    FSearchInc.clear();
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TStrings* Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->GetItems();
        for (int c = 0; c < Cells->GetCount(); ++c)
            Cells->SetStrings(c, String());
    }
    if (FNumHidden > 0)
        Invalidate();
}

void TDedOzovedUrad::ClearRows(TDisplayRow RowIndex, int RCount)
{
    if (GetRowCount() > 0 && GetColCount() > 0 && RCount > 0)
        ClearRect(StoredCols(*this).First(), RowIndex, StoredCols(*this).Last(), RowIndex + (RCount - 1));
}

void TDedOzovedUrad::ClearCols(TRealCol ColIndex, int CCount)
{
    if (GetRowCount() > 0 && GetColCount() > 0 && CCount > 0)
        ClearRect(ColIndex, ShownRows(*this).First(), ColIndex + (CCount - 1), ShownRows(*this).Last());
}

// The overridable ClearRect: its columns are stored ones unless
// SaveHiddenCells. The normal rows' and cells' bound counts the hidden
// columns, so it names stored columns whatever SaveHiddenCells says: read
// as a shown column it emptied the last stored column twice and left a
// hidden one before it.
void TDedOzovedUrad::ClearNormalRows(int RowIndex, int RCount)
{
    const GridGuards::TValueGuard<bool> StoredCols(FSaveHiddenCells, false);
    if (GetRowCount() > 0 && GetColCount() > 0 && RCount > 0)
        GRID_CALLS_PUBLIC_INT(
            ClearRect(GetFixedCols(), RowIndex, GetAllColCount() - FFixedRightCols - 1, RowIndex + RCount - 1));
}

void TDedOzovedUrad::ClearNormalCols(int ColIndex, int CCount)
{
    if (GetRowCount() > 0 && GetColCount() > 0 && CCount > 0)
        GRID_CALLS_PUBLIC_INT(
            ClearRect(ColIndex, GetFixedRows(), ColIndex + CCount - 1, GetRowCount() - GetRowsBelowData() - 1));
}

void TDedOzovedUrad::ClearNormalCells()
{
    if (GetFixedCols() == 0 && GetNodeCount() > 0)
        FDataViews->RemoveAllNodes();
    const GridGuards::TValueGuard<bool> StoredCols(FSaveHiddenCells, false);
    if (GetRowCount() > 0 && GetColCount() > 0) {
        GRID_CALLS_PUBLIC_INT(ClearRect(
            GetFixedCols(), GetFixedRows(), GetAllColCount() - FFixedRightCols - 1, GetRowCount() - GetRowsBelowData() - 1));
    }
}

// The selected rows or columns are cleared one at a time, and each clear
// keeps a merged area that reaches out of it: an area in view whose every
// line is selected is split first, so that it goes with its cells as it
// does under one range. An area collapsed onto its contracted node's row
// holds the node's rows out of view, whatever the filter type: a clear keeps
// it, as one range does.
void TDedOzovedUrad::SplitAreasSelectedWhole(bool Rows)
{
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        for (TRealCol c : StoredCols(*this)) {
            if (!IsMergedCell(c, r) || !IsAreaWhollyInView(c, r) || AreaCollapsed(c, r))
                continue;
            const TGridRect A = FullCell(c, r);
            bool Whole = true;
            if (Rows)
                for (TDisplayRow k : IndexRange(ShownRowOf(A.Top), ShownRowOf(A.Bottom)))
                    Whole = Whole && IsCellRowSelected(SelRowOf(k));
            else
                for (TRealCol k : IndexRange(StoredColOf(A.Left), StoredColOf(A.Right)))
                    Whole = Whole && IsCellColSelected(k);
            if (Whole)
                SplitCells(StoredColOf(A.Left), ShownRowOf(A.Top));
        }
}

void TDedOzovedUrad::ClearSelection()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        SplitAreasSelectedWhole(true);
        for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
            if (IsCellRowSelected(SelRowOf(r)))
                ClearRows(r, 1);
        return;
    }
    if (FMouseActions->GetDisjunctColSelect()) {
        SplitAreasSelectedWhole(false);
        for (TDisplayCol c : ShownCols(*this).Inner(GetFixedCols(), 0))
            if (const TRealCol Col = DisplayToRealCol(c); IsCellColSelected(Col))
                ClearCols(Col, 1);
        return;
    }
    // The selection is in shown columns.
    const TShownRect Sel = ShownSelection().Normalised();
    ClearRect(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
}

// ---- trimming and colouring ----

void TDedOzovedUrad::TrimRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    for (TDisplayRow r : IndexRange(ShownRowOf(ARow1), ShownRowOf(ARow2)))
        for (int c = ACol1; c <= ACol2; ++c) {
            const TRealCol A = FSaveHiddenCells ? DisplayToRealCol(ShownColOf(c)) : StoredColOf(c);
            const String Text = GetCellEx(A, r);
            String Trimmed = Trim(Text);
            if (Trimmed != Text)
                SetCellEx(A, r, Trimmed);
        }
}

// TrimRect reads its columns as shown ones with SaveHiddenCells, else as
// stored ones: a row or the whole grid is every column of that space.
void TDedOzovedUrad::TrimColumn(int ACol) { GRID_CALLS_PUBLIC_INT(TrimRect(ACol, 0, ACol, GetRowCount() - 1)); }

void TDedOzovedUrad::TrimRow(int ARow)
{
    const int Last = (FSaveHiddenCells ? GetColCount() : TotalColCount()) - 1;
    GRID_CALLS_PUBLIC_INT(TrimRect(0, ARow, Last, ARow));
}

void TDedOzovedUrad::TrimAll()
{
    const int Last = (FSaveHiddenCells ? GetColCount() : TotalColCount()) - 1;
    GRID_CALLS_PUBLIC_INT(TrimRect(0, 0, Last, GetRowCount() - 1));
}

void TDedOzovedUrad::ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor)
{
    for (TDisplayRow r : IndexRange(ShownRowOf(ARow1), ShownRowOf(ARow2)))
        for (TRealCol c : IndexRange(StoredColOf(ACol1), StoredColOf(ACol2)))
            SetColors(c, r, AColor);
}

// ---- splitting and merging ----

// Every row in view above the footers, the last one too: an area whose only
// row in view is the last is split as any other.
void TDedOzovedUrad::SplitColumnCells(TRealCol ColIndex)
{
    TDisplayRow r = ShownRows(*this).First();
    const TDisplayRow Last = ShownRows(*this).Last() - GetRowsBelowData();
    while (r <= Last) {
        if (AreaHoldsRows(ColIndex, r)) {
            const TGridRect Area = FullCell(ColIndex, r);
            SplitCells(ColIndex, r);
            r = std::max(r, ShownRowOf(Area.Bottom)) + 1;
        } else {
            ++r;
        }
    }
}

// The columns in view, each at its stored column, the last one left of the
// fixed right columns too; after an area the walk goes on at the first shown
// column past it.
void TDedOzovedUrad::SplitRowCells(TDisplayRow RowIndex)
{
    TDisplayCol c = ShownCols(*this).First();
    const TDisplayCol Last = ShownCols(*this).Last() - FFixedRightCols;
    while (c <= Last) {
        const TGridRect Area = ShownFullCell(c, RowIndex);
        const TRealCol Real = RealColIndex(c);
        if (InMergedArea(Real, RowIndex)) {
            SplitCells(Real, RowIndex);
            c = std::max(c, ShownColOf(Area.Right)) + 1;
        } else {
            ++c;
        }
    }
}

// Areas are kept by stored column: every stored column, hidden ones too.
void TDedOzovedUrad::SplitAllCells()
{
    for (TDisplayRow r : ShownRows(*this))
        for (TRealCol c : StoredCols(*this))
            if (InMergedArea(c, r))
                SplitCells(c, r);
}

void TDedOzovedUrad::MergeColumnCells(TRealCol ColIndex, bool MainMerge)
{
    const TIndexRange<TDisplayRow> Rows = ShownRows(*this).Inner(GetFixedRows(), GetRowsBelowData());
    if (Rows.Empty())
        return;
    // The runs are read from the cells: an edit in the column stores its
    // value first, so that the runs take the value the user typed. They are
    // read below the fixed rows: a header's edit stays open.
    if (const TIndexRange<TRealRow> All = StoredRows(*this); !All.Empty())
        EditedAreaChanging(ColIndex, DisplayToRealRow(Rows.First()), ColIndex, All.Last());
    TDisplayRow RunStart = Rows.First();
    auto Close = [&](TDisplayRow RunEnd) {
        if (RunEnd - RunStart >= 1)
            MergeCells(ColIndex, RunStart, 1, RunEnd - RunStart + 1);
    };
    for (TDisplayRow r : Rows.From(Rows.First() + 1)) {
        const bool Continues = GetCellEx(ColIndex, r) == GetCellEx(ColIndex, r - 1)
            && (MainMerge || RowSpanIdentical(ShownRowOf(r.Value - 1), r));
        if (!Continues) {
            Close(r - 1);
            RunStart = r;
        }
    }
    Close(Rows.Last());
}

// Runs of columns in view; a run's area reaches from the stored column of
// its first to that of its last, over a hidden column between them.
void TDedOzovedUrad::MergeRowCells(int RowIndex, bool MainMerge)
{
    const TDisplayRow Row = ShownRowOf(RowIndex);
    const TIndexRange<TDisplayCol> Cols = ShownCols(*this).Inner(GetFixedCols(), FFixedRightCols);
    if (Cols.Empty())
        return;
    // As for a column: an edit in the row stores its value before the runs
    // are read.
    if (const TIndexRange<TRealCol> All = StoredCols(*this); !All.Empty())
        EditedAreaChanging(All.First(), DisplayToRealRow(Row), All.Last(), DisplayToRealRow(Row));
    TDisplayCol RunStart = Cols.First();
    auto Close = [&](TDisplayCol RunEnd) {
        if (RunEnd - RunStart >= 1)
            MergeCells(RealColIndex(RunStart), Row, RealColIndex(RunEnd) - RealColIndex(RunStart) + 1, 1);
    };
    for (TDisplayCol c : Cols.From(Cols.First() + 1)) {
        const TRealCol Real = RealColIndex(c), Before = RealColIndex(c - 1);
        const bool Continues
            = GetCellEx(Real, Row) == GetCellEx(Before, Row) && (MainMerge || ColSpanIdentical(Before, Real));
        if (!Continues) {
            Close(c - 1);
            RunStart = c;
        }
    }
    Close(Cols.Last());
}

// ---- numbering ----

void TDedOzovedUrad::AutoNumberCol(int ACol)
{
    const TIndexRange<TDisplayRow> Rows = ShownRows(*this).Inner(GetFixedRows(), GetRowsBelowData());
    for (TDisplayRow k : IndexRange(Rows.First() + FAutoNumberStart, Rows.Last())) {
        const int Value = k - Rows.First() + 1 + FAutoNumberOffset;
        const TDisplayRow Row = FAutoNumberDirection == sdAscending ? k : Rows.First() + (Rows.Last() - k);
        SetInts(StoredColOf(ACol), Row, Value);
    }
}

// The columns as they stand in view, each numbered at its stored column.
void TDedOzovedUrad::AutoNumberRow(int ARow)
{
    const TIndexRange<TDisplayCol> Cols = ShownCols(*this).Inner(GetFixedCols(), FFixedRightCols);
    for (TDisplayCol k : IndexRange(Cols.First() + FAutoNumberStart, Cols.Last())) {
        const int Value = k - Cols.First() + 1 + FAutoNumberOffset;
        const TDisplayCol Col = FAutoNumberDirection == sdAscending ? k : Cols.First() + (Cols.Last() - k);
        SetInts(RealColIndex(Col), ShownRowOf(ARow), Value);
    }
}

// ---- finding ----

// Every stored column, hidden ones too.
bool TDedOzovedUrad::IsCell(const String& SubStr, int& ACol, int& ARow)
{
    for (TDisplayRow r : ShownRows(*this))
        for (TRealCol c : StoredCols(*this))
            if (GetGridCell(c, r) == SubStr) {
                ACol = c.Value;
                ARow = r.Value;
                return true;
            }
    return false;
}

bool TDedOzovedUrad::IsWideCell(TRealCol ACol, TDisplayRow ARow)
{
    const String Text = GetCellEx(ACol, ARow);
    return Text.size() >= 2 && Text[0] == u'|' && Text[1] == u'\\';
}

// Every stored column, hidden ones too.
TRect TDedOzovedUrad::UsedCellsBounds()
{
    bool Any = false;
    TRect Bounds(0, 0, 0, 0);
    for (TDisplayRow r : ShownRows(*this)) {
        for (TRealCol Col : StoredCols(*this)) {
            if (GetCellEx(Col, r).empty())
                continue;
            const int c = Col.Value;
            if (!Any) {
                Bounds = TRect(c, r.Value, c, r.Value);
                Any = true;
                continue;
            }
            Bounds.Left = std::min(Bounds.Left, c);
            Bounds.Right = std::max(Bounds.Right, c);
            Bounds.Top = std::min(Bounds.Top, r.Value);
            Bounds.Bottom = std::max(Bounds.Bottom, r.Value);
        }
    }
    return Bounds;
}
