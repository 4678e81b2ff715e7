// Rows of the string grid that come, go, move and change places, with the
// bookkeeping that goes with them: heights, per-row flags, the hidden-row
// store, cell controls, focus, top row and footers.
//
// Rows move as whole stored rows (every stored column, hidden ones
// included), so a cell's text and its properties always travel together
// and a bulk operation costs one pass over the rows. Rows a removal takes
// out lose their properties; the store never holds one properties object
// twice.

#include <numeric>
#include <unordered_set>

#include "grid/core/objects/ControlList.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/SysUtils.h"

using GridGuards::TBulkUpdate;
using GridGuards::TValueGuard;

// ---- stored rows ----

void TDedOzovedUrad::FreeRowProperties(const TStringGrid::TStoredRow& Row)
{
    for (const TStringGrid::TCellSlot& Slot : Row)
        if (auto* Props = dynamic_cast<TCellProperties*>(Slot.Object)) {
            if (Props->GetOwnsGraphicObject())
                delete Props->GetGraphicObject();
            delete Props;
        }
}

void TDedOzovedUrad::EmptyStoredRow(int r, bool FreeProperties)
{
    TLinesChange Change(*this);
    const TStringGrid::TStoredRow Row = TakeStoredRow(r);
    if (FreeProperties)
        FreeRowProperties(Row);
}

void TDedOzovedUrad::UpdateOwnerRows(int First, int Last)
{
    if (!GetHasCellProps() || FOwnerRowsDeferred > 0)
        return;
    // Rows that were moved lie apart in memory: the start of each row and
    // the object there (a grouped row's level) are asked for ahead.
    for (int r = First; r < Last; ++r) {
        PrefetchStoredCell(0, r + kPrefetchRows);
        PrefetchStoredObject(0, r + kPrefetchRows / 2);
        SetOwnerRowOf(r, r);
    }
}

void TDedOzovedUrad::SetOwnerRowOf(int r, int Owner)
{
    if (!GetHasCellProps())
        return;
    // The look ends at the row's last object: most rows of a large grid
    // hold one at most (a grouped row's level), and reading the rest of
    // every row would be most of the cost of moving rows.
    int Left = GetStoredObjectCount(r);
    const int Cols = GetStoredColCount(r);
    for (int c = 0; Left > 0 && c < Cols; ++c)
        if (TObject* Object = GetStoredObject(c, r)) {
            --Left;
            if (auto* Props = dynamic_cast<TCellProperties*>(Object))
                Props->SetOwnerRow(Owner);
        }
}

void TDedOzovedUrad::TakeRowOut(int r, TGridItem* Item)
{
    TLinesChange Change(*this);
    Item->Cells() = TakeStoredRow(r);
    Item->SetHeight(GetRowHeights(r));
}

void TDedOzovedUrad::PutRowBack(int r, TGridItem* Item)
{
    TLinesChange Change(*this);
    EmptyStoredRow(r, true); // an inserted row: nothing is there to keep
    PutStoredRow(r, std::move(Item->Cells()));
    StoreRowHeight(r, Item->GetHeight());
    UpdateOwnerRows(r, r + 1);
}

// Rows First .. Last - 1 turn so that row Middle comes first, with their
// heights.
void TDedOzovedUrad::RotateRows(int First, int Middle, int Last)
{
    TLinesChange Change(*this);
    if (First >= Middle || Middle >= Last)
        return;
    RotateStoredRows(First, Middle, Last);
    RotateRowHeights(First, Middle, Last);
    UpdateOwnerRows(First, Last);
}

// The rows the floating footer keeps last are not data rows.
int TDedOzovedUrad::DataRowEnd() const
{
    return FFloatingFooter->GetVisible() ? GetRowCount() - 1 : GetRowCount();
}

int TDedOzovedUrad::FooterSpareRows() const { return FFloatingFooter->GetDidInc() ? 1 : 0; }

bool TDedOzovedUrad::FooterLineInFiles() const
{
    return (FSaveFixedCells || FSaveFixedRows) && FFloatingFooter->GetVisible() && GetFixedFooters() > 0;
}

int TDedOzovedUrad::FooterLineAt(int FileEnd) const
{
    return FooterLineInFiles() && FileEnd - 1 >= GetFixedRows() ? FileEnd - 1 : -1;
}

int TDedOzovedUrad::RowsBelowLoad() const
{
    return FooterLineInFiles() || !(FSaveFixedCells || FSaveFixedRows) ? GetRowsBelowData() : FooterSpareRows();
}

// More rows: rows of the store beyond the count (cut off by an earlier
// shrink) would come back with their old cells; they are emptied first.
void TDedOzovedUrad::GrowRowCount(int N)
{
    TLinesChange Change(*this);
    for (int r = GetRowCount(); r < GetRowCount() + N; ++r)
        EmptyStoredRow(r, true);
    const GridGuards::TValueGuard<bool> Held(FRowStatesHeld, true);
    SetRowCount(GetRowCount() + N);
}

// The stored hidden rows after removed display rows (ascending) move up
// by the removed rows before them.
void TDedOzovedUrad::ShiftStoredForRemoval(const std::vector<int>& Removed)
{
    const int Count = NumHiddenRows();
    if (Count == 0 || Removed.empty())
        return;
    // The map of rows in view changes.
    LinesMoving();
    std::vector<int> NewIdx(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const int Idx = static_cast<TGridItem*>(FGridItems->GetItem(i))->GetIdx();
        const int Shown = RealToDisplayRow(StoredRowOf(Idx)).Value;
        NewIdx[std::size_t(i)]
            = Idx - int(std::lower_bound(Removed.begin(), Removed.end(), Shown) - Removed.begin());
    }
    for (int i = 0; i < Count; ++i)
        if (auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i)); Item->GetIdx() != NewIdx[std::size_t(i)])
            Item->SetIdx(NewIdx[std::size_t(i)]);
    FreeHiddenRowLookup();
}

// Controls on removed rows are hidden and dropped; those below move up.
void TDedOzovedUrad::ShiftControlsForRemoval(const std::vector<int>& Removed)
{
    if (FControlList->Count() == 0 || Removed.empty())
        return;
    for (int i = FControlList->Count() - 1; i >= 0; --i) {
        TControlItem* Item = FControlList->GetControl(i);
        const int Shown = RealToDisplayRow(Item->Row()).Value;
        if (!IsHiddenRow(Item->Row()) && std::binary_search(Removed.begin(), Removed.end(), Shown)) {
            if (TControl* Control = Item->GetControl())
                Control->SetVisible(false);
            FControlList->RemoveControl(i);
            FNumCellControls = std::max(0, FNumCellControls - 1);
            continue;
        }
        const int Above = int(std::lower_bound(Removed.begin(), Removed.end(), Shown) - Removed.begin());
        Item->MoveTo(Item->Col(), Item->Row() - Above);
    }
}

// The per-row flags of removed display rows go; the flags of the rows
// after them move up. RealRemoved: the real rows of the removed rows, by
// which the flags are kept.
void TDedOzovedUrad::RemoveRowFlags(const std::vector<int>& Removed, const std::vector<TRealRow>& RealRemoved)
{
    if (Removed.empty())
        return;
    FModifiedRows.Remove(RealRemoved);
    FUndoRowTags.Remove(RealRemoved);
    FEnabledRows.Remove(RealRemoved);
    FFilteredRows.Remove(RealRemoved);
    FSuppressRowSizes.Remove(RealRemoved);
    // The row-select flags go with their rows in every selection kind: under
    // one range selection they still name the rows HideSelectedRows takes.
    std::vector<TSelRow> Gone;
    Gone.reserve(Removed.size());
    for (std::size_t i = 0; i < Removed.size(); ++i)
        Gone.push_back(SelRowOf(ShownRowOf(Removed[i]), RealRemoved[i]));
    RemoveRowSelectFlags(Gone);
}

// Exactly the row-select flags at the given indexes (ascending) go.
void TDedOzovedUrad::RemoveRowSelectFlags(const std::vector<TSelRow>& Gone)
{
    if (Gone.empty())
        return;
    FRowSelect.Remove(Gone);
    FSelectedRowList.Remap([&](TSelRow Row) {
        const auto At = std::lower_bound(Gone.begin(), Gone.end(), Row);
        return At != Gone.end() && *At == Row ? SelectionRowOf(-1) : SelectionRowOf(Row.Value - int(At - Gone.begin()));
    });
}

// New rows come in unselected at flag index At: the flags from there on
// move down with their rows.
void TDedOzovedUrad::InsertRowSelectFlags(TSelRow At, int Count)
{
    if (!FRowSelect.Holds(At))
        return;
    FRowSelect.Insert(At, Count);
    FSelectedRowList.Remap([&](TSelRow Row) { return Row >= At ? SelectionRowOf(Row.Value + Count) : Row; });
}

// The row-select flags of display rows First .. Last - 1 turn as the rows
// did (row Middle comes first), in every selection kind; flags kept by
// stored row stay with hidden rows between them.
void TDedOzovedUrad::RotateRowSelectFlags(int First, int Middle, int Last)
{
    if (First >= Middle || Middle >= Last)
        return;
    std::vector<TSelRow> Slots;
    for (int r = First; r < Last; ++r)
        Slots.push_back(SelRowOf(ShownRowOf(r)));
    const int Shift = Middle - First, n = int(Slots.size());
    FRowSelect.Rotate(Slots, Shift);
    std::unordered_map<int, TSelRow> NewSlot;
    for (int p = 0; p < n; ++p)
        NewSlot.emplace(Slots[std::size_t(p)].Value, Slots[std::size_t((p - Shift + n) % n)]);
    FSelectedRowList.Remap([&](TSelRow Row) {
        const auto It = NewSlot.find(Row.Value);
        return It == NewSlot.end() ? Row : It->second;
    });
}

// The real rows of display rows (ascending in, ascending out).
std::vector<TRealRow> TDedOzovedUrad::RealRowsOf(const std::vector<int>& Rows)
{
    std::vector<TRealRow> Real;
    Real.reserve(Rows.size());
    for (int r : Rows)
        Real.push_back(RealRowIndex(ShownRowOf(r)));
    return Real;
}

// The merged areas learn which stored rows went (ascending): the rows
// after them move up.
void TDedOzovedUrad::MergedRowsRemoved(const std::vector<TRealRow>& Gone)
{
    if (!HasMergedAreas() || Gone.empty())
        return;
    MergedRowsMoved([&](TRealRow r) -> std::optional<TRealRow> {
        const auto At = std::lower_bound(Gone.begin(), Gone.end(), r);
        if (At != Gone.end() && *At == r)
            return std::nullopt;
        return r - int(At - Gone.begin());
    });
}

void TDedOzovedUrad::MergedRowsExchanged(TRealRow Real1, TRealRow Real2)
{
    if (HasMergedAreas())
        MergedRowsMoved([&](TRealRow r) { return r == Real1 ? Real2 : r == Real2 ? Real1 : r; });
}

// ---- inserting ----

void TDedOzovedUrad::InsertRows(int RowIndex, int RCount, bool UpdateCellControls)
{
    TLinesChange Change(*this);
    InsertRowsCore(RowIndex, RCount, UpdateCellControls, true);
}

void TDedOzovedUrad::InsertRowsCore(int RowIndex, int RCount, bool UpdateCellControls, bool NewRows)
{
    TLinesChange Change(*this);
    if (RCount <= 0)
        return;
    RowIndex = std::clamp(RowIndex, 0, DataRowEnd());
    const int OldLeftCol = GetLeftCol();
    if (IsSelectionHidden() || GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        UnHideSelection();
    const TRealRow RealInsert = RealRowIndex(ShownRowOf(RowIndex));
    // New rows remember their own height; the rows after them keep theirs
    // (the count setter then finds every stored row with its entry).
    if (NewRows && FSuppressRowSizes.Holds(RealInsert)) {
        FSuppressRowSizes.Insert(RealInsert, RCount);
        for (int i = 0; i < RCount; ++i)
            FSuppressRowSizes.Set(RealInsert + i, GetDefaultRowHeight());
    }
    {
        TBulkUpdate Update(*this);
        GrowRowCount(RCount);
        if (FNavigation->GetKeepHorizScroll())
            SetLeftCol(OldLeftCol);
        // The new (empty) rows stand before the footer row or at the end.
        const int End = DataRowEnd();
        RotateRows(RowIndex, End - RCount, End);
        for (int r = RowIndex; r < RowIndex + RCount; ++r)
            StoreRowHeight(r, GetDefaultRowHeight());
    }
    // New rows: every stored row from the insertion point on is one row
    // further down per new row, with its flags. Rows that come back from
    // the store or move keep their stored rows.
    if (NewRows) {
        FModifiedRows.Insert(RealInsert, RCount);
        FUndoRowTags.Insert(RealInsert, RCount);
        FEnabledRows.Insert(RealInsert, RCount);
        FFilteredRows.Insert(RealInsert, RCount);
        InsertRowSelectFlags(SelRowOf(ShownRowOf(RowIndex), RealInsert), RCount);
    }
    if (NewRows && NumHiddenRows() > 0) {
        for (int i = 0; i < NumHiddenRows(); ++i) {
            auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
            if (Item->GetIdx() >= RealInsert.Value)
                Item->SetIdx(Item->GetIdx() + RCount);
        }
        FreeHiddenRowLookup();
    }
    if (NewRows && HasMergedAreas())
        MergedRowsMoved([&](TRealRow r) { return r >= RealInsert ? r + RCount : r; });
    if (NewRows && !FNodeRowsHeld)
        FDataViews->NodeRowsInserted(RealInsert, RCount);
    if (UpdateCellControls && FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i)
            if (TControlItem* Item = FControlList->GetControl(i); Item->Row() >= RealInsert)
                Item->MoveTo(Item->Col(), Item->Row() + RCount);
        CellControlsUpdate(false);
    }
    if (!TBaseGrid::IsDestroying())
        DoCellsChanged(TRect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
}

void TDedOzovedUrad::AddRow()
{
    if (FFloatingFooter->GetVisible()) {
        InsertRows(ShownRowOf(GetRowCount() - 1), 1, true);
        if (FFloatingFooter->GetFooterStyle() == fsFixedLastRow)
            ClearRows(ShownRowOf(GetRowCount() - 2), 1);
        return;
    }
    InsertRows(ShownRowOf(GetRowCount()), 1, true);
    ClearRows(ShownRowOf(GetRowCount() - 1), 1);
}

// ---- removing ----

namespace {

// The shown rows From .. From + Count - 1.
std::vector<int> RowRun(int From, int Count)
{
    std::vector<int> Rows(static_cast<std::size_t>(std::max(Count, 0)));
    std::iota(Rows.begin(), Rows.end(), From);
    return Rows;
}

} // namespace

void TDedOzovedUrad::RemoveRows(int RowIndex, int RCount)
{
    TLinesChange Change(*this);
    // Only the rows that exist go.
    if (RowIndex < 0 || RowIndex >= GetRowCount() || RCount <= 0)
        return;
    RCount = std::min(RCount, GetRowCount() - RowIndex);
    // DeleteRowsCore refuses a run that cuts a node; under a filter the rows
    // go one at a time, so the whole run is asked first.
    if (FFilterActive) {
        if (!RunCutsNode(RowIndex, RCount))
            RemoveFilteredRows(RowRun(RowIndex, RCount));
        return;
    }
    DeleteRowsCore(ShownRowOf(RowIndex), RCount);
}

void TDedOzovedUrad::RemoveFilteredRows(const std::vector<int>& Rows)
{
    TLinesChange Change(*this);
    if (Rows.empty())
        return;
    // The rows go from the unfiltered grid, where rows the filter took out
    // may stand between them; the filter comes back after. The rows are
    // named by stored index before anything moves: the filter running
    // again between two removals may hide a row edited since it last ran
    // and shift every shown index after it.
    // While the filter is off a merged area it keeps out may stand under
    // the focus and hand it on to the area's first column: the focus takes
    // its own column back after, unless an area covers it there.
    // The focus's row index names another row there too, perhaps a covered
    // one whose area hands the focus on upwards: it comes back to its place
    // in view after, as a removal without the filter leaves it.
    std::vector<TRealRow> Real = RealRowsOf(Rows);
    std::sort(Real.begin(), Real.end());
    const int FocusCol = GetCol(), FocusRow = GetRow(), FocusTop = GetTopRow();
    TBulkUpdate Update(*this);
    const TValueGuard Again(FFilterPassesAgain, true);
    FDataViews->SetFilterActive(false);
    for (auto It = Real.rbegin(); It != Real.rend(); ++It)
        if (const int Shown = RealToDisplayRow(*It).Value; Shown < GetRowCount())
            DeleteRowsCore(ShownRowOf(Shown), 1);
    FDataViews->SetFilterActive(true);
    const int NormalEnd = GetRowCount() - GetRowsBelowData();
    if (FocusRow >= GetFixedRows() && GetFixedRows() < NormalEnd)
        RestoreFocusRow(FocusRow, FocusTop, NormalEnd);
    // With no row left in view the focus stands outside every cell, and
    // stays there.
    if (FocusCol >= 0 && FocusCol < GetColCount() && FocusCol != GetCol() && GetRow() < GetRowCount())
        TBaseGrid::SetCol(FocusCol);
}

// A group header goes only with every row of its span, or its rows would
// stay without their value, and so does a contracted node, whose rows would
// stay out of view with nothing to open them (CutsKeptNode).
bool TDedOzovedUrad::RunCutsNode(int RowIndex, int RCount)
{
    if (!HasNodes() || FNodeRowsHeld || RCount <= 0)
        return false;
    return FDataViews->CutsKeptNode(RealRowsOf(RowRun(RowIndex, RCount)));
}

void TDedOzovedUrad::KeepCutNodeRows(std::vector<int>& Rows)
{
    if (!HasNodes() || FNodeRowsHeld || Rows.empty())
        return;
    // The places come last first: the earlier ones stay where they are.
    for (const std::size_t g : FDataViews->CutNodeRows(RealRowsOf(Rows)))
        Rows.erase(Rows.begin() + std::ptrdiff_t(g));
}

void TDedOzovedUrad::DeleteRowsCore(int RowIndex, int RCount)
{
    TLinesChange Change(*this);
    RCount = std::min(RCount, DataRowEnd() - RowIndex);
    if (RowIndex < 0 || RCount <= 0 || RunCutsNode(RowIndex, RCount))
        return;
    const std::vector<int> Removed = RowRun(RowIndex, RCount);
    const std::vector<TRealRow> RealRemoved = RealRowsOf(Removed);
    ShiftControlsForRemoval(Removed);
    if (!FNodeRowsHeld)
        FDataViews->NodeRowsLeaving(RealRemoved);

    TValueGuard Entered(FEntered, false);
    // The focus cell's query; an open edit is not asked here, it looks
    // where its cell stands once the rows went.
    if (GetFixedRows() < GetRowCount() && GetFixedCols() < GetColCount() && !AnyEditOpen())
        SelectCell(ShownColOf(std::clamp(GetCol(), GetFixedCols(), GetColCount() - 1)),
            ShownRowOf(std::clamp(GetRow(), GetFixedRows(), GetRowCount() - 1)));
    {
        TBulkUpdate Update(*this);
        TValueGuard HideLast(FHideLastRow, FHideLastRow);
        const int OldTop = GetTopRow(), OldRow = GetRow();
        ShiftStoredForRemoval(Removed);
        RemoveRowFlags(Removed, RealRemoved);
        RemoveDisplayRows(RowIndex, RCount, true);
        MergedRowsRemoved(RealRemoved);
        FMaxRowCount -= RCount;
        RestoreFocusRow(OldRow, OldTop, GetRowCount() - GetRowsBelowData());
    }
    DoCellsChanged(TRect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
    const int Visible = GetVisibleRowCount();
    if (GetTopRow() >= GetRowCount() + GetFixedRows() - Visible - 2 && GetRowCount() - Visible - 1 > 0)
        SetTopRow(GetRowCount() + GetFixedRows() - Visible - 2);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
    if (FSearchFooter->GetVisible())
        LayoutSearchPanel();
}

void TDedOzovedUrad::CutLoadedRows(TDisplayRow End, int Held)
{
    TLinesChange Change(*this);
    const int First = std::max(End.Value, 0);
    Held = std::min(Held, DataRowEnd());
    if (First < Held)
        DeleteRowsCore(ShownRowOf(First), Held - First);
}

// Takes Count display rows at RowIndex out of the row order: the rows
// after them move up (the footer row stays last) and the count drops.
// Free: the rows are deleted and their properties freed; otherwise their
// cells were taken elsewhere and only empty slots are dropped.
void TDedOzovedUrad::RemoveDisplayRows(int RowIndex, int Count, bool Free)
{
    TLinesChange Change(*this);
    const int End = DataRowEnd();
    Count = std::min(Count, End - RowIndex);
    if (Count <= 0)
        return;
    RotateRows(RowIndex, RowIndex + Count, End);
    for (int r = End - Count; r < End; ++r)
        EmptyStoredRow(r, Free);
    const GridGuards::TValueGuard<bool> Transit(FRowsInTransit, !Free);
    const GridGuards::TValueGuard<bool> Held(FRowStatesHeld, true);
    SetRowCount(GetRowCount() - Count);
}

// The focus row comes back where it was when it still lies among the
// normal rows, else onto the last normal row; without normal rows the
// selection hides. The selection counts as shown afterwards.
void TDedOzovedUrad::RestoreFocusRow(int OldRow, int OldTop, int NormalEnd)
{
    if (OldRow >= GetFixedRows() && OldRow < NormalEnd) {
        if (GetRow() != OldRow)
            TBaseGrid::SetRow(OldRow);
        SetTopRow(OldTop);
    } else if (GetFixedRows() < NormalEnd) {
        // A disabled last data row takes it all the same: the footer's
        // row, where it would stay, is no place for it.
        ForceFocusRow(NormalEnd - 1);
    } else {
        HideSelection();
    }
    FSelHidden = false;
}

// No cell is asked whether it takes the focus: a disabled row takes it.
void TDedOzovedUrad::ForceFocusRow(int ARow)
{
    TValueGuard Force(FForceSel, true);
    TBaseGrid::SetRow(ARow);
}

void TDedOzovedUrad::FocusOffFooterRow()
{
    if (GetRow() != GetRowCount() - 1 || GetRowCount() - 2 < GetFixedRows())
        return;
    // Under disjunct row selection the move selects nothing; a disabled
    // last data row, which refuses a user's move, takes it all the same.
    const TDisjunctRowSelectOff Off(*FMouseActions);
    SetRowEx(GetRowCount() - 2);
    if (GetRow() == GetRowCount() - 1)
        ForceFocusRow(GetRowCount() - 2);
}

void TDedOzovedUrad::RemoveRowsEx(int RowIndex, int RCount)
{
    TLinesChange Change(*this);
    if (RowIndex < 0 || RowIndex >= DataRowEnd() || RCount <= 0)
        return;
    RCount = std::min(RCount, DataRowEnd() - RowIndex);
    if (RunCutsNode(RowIndex, RCount))
        return;
    if (HasNodes() && !FNodeRowsHeld)
        FDataViews->NodeRowsLeaving(RealRowsOf(RowRun(RowIndex, RCount)));
    RemoveRowsExCore(RowIndex, RCount, TRowsOut::Removed);
}

// The plain removal: the rows' cells go out of the order without their
// properties being freed here (callers took or freed them). Removed rows
// take their flags along and the stored rows after them move up; moved
// rows keep all of theirs.
void TDedOzovedUrad::RemoveRowsExCore(int RowIndex, int RCount, TRowsOut How)
{
    TLinesChange Change(*this);
    if (RowIndex < 0 || RowIndex >= GetRowCount() || RCount <= 0)
        return;
    RCount = std::min(RCount, DataRowEnd() - RowIndex);
    if (RCount <= 0)
        return;
    const std::vector<int> Removed = RowRun(RowIndex, RCount);
    const int OldRow = GetRow(), OldTop = GetTopRow();
    {
        TBulkUpdate Update(*this);
        std::vector<TRealRow> Gone;
        if (How == TRowsOut::Removed) {
            Gone = RealRowsOf(Removed);
            ShiftStoredForRemoval(Removed);
            RemoveRowFlags(Removed, Gone);
        }
        // Removed rows are freed with their properties; moved ones were
        // taken elsewhere.
        RemoveDisplayRows(RowIndex, RCount, How == TRowsOut::Removed);
        MergedRowsRemoved(Gone);
        FMaxRowCount -= RCount;
        // Moved rows are still to come back, and a merged area reaching
        // over them points from the rows left behind at cells that are out:
        // the move puts the focus where this puts it once the rows are back
        // (set now, the grid would look for an area's base above its first
        // row).
        if (How == TRowsOut::Removed)
            KeepFocusRow(OldRow, OldTop, DataRowEnd(), GetRowCount());
    }
    DoCellsChanged(TRect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
}

void TDedOzovedUrad::KeepFocusRow(int OldRow, int OldTop, int End, int Count)
{
    if (OldRow < End) {
        if (GetRow() != OldRow)
            TBaseGrid::SetRow(OldRow);
        SetTopRow(OldTop);
    } else if (OldRow < Count) {
        // The footer's row now stands where the focus was: no place
        // for it.
        RestoreFocusRow(OldRow, OldTop, End);
    } else if (GetFixedRows() < Count) {
        TBaseGrid::SetRow(GetFixedRows());
        SetTopRow(GetFixedRows());
    }
}

void TDedOzovedUrad::DeleteDisplayRows(int RowIndex, int RCount)
{
    TLinesChange Change(*this);
    // Every stored column's properties go, hidden columns' too.
    if (RunCutsNode(RowIndex, std::min(RCount, DataRowEnd() - RowIndex)))
        return;
    HideRowRange(ShownRowOf(RowIndex), RCount, true);
}

void TDedOzovedUrad::RemoveRowList(TIntList* RowList)
{
    TLinesChange Change(*this);
    if (!RowList || RowList->Count() == 0)
        return;
    std::vector<int> Removed = ValidRowList(RowList->Values());
    KeepCutNodeRows(Removed);
    if (Removed.empty())
        return;
    const std::vector<TRealRow> RealRemoved = RealRowsOf(Removed);
    if (!FNodeRowsHeld)
        FDataViews->NodeRowsLeaving(RealRemoved);
    ShiftControlsForRemoval(Removed);
    ShiftStoredForRemoval(Removed);
    {
        TBulkUpdate Update(*this);
        RemoveRowFlags(Removed, RealRemoved);
        CompactOut(Removed, true);
        MergedRowsRemoved(RealRemoved);
        FMaxRowCount -= int(Removed.size());
    }
    DoCellsChanged(TRect(0, Removed.front(), GetColCount() - 1, GetRowCount()));
    CellControlsUpdate(false);
}

// Display rows below the footer row, each once, ascending. A caller's list
// may come in any order (rows out of view put back where a sort took them):
// every row it lists counts, not only those after the largest met so far.
std::vector<int> TDedOzovedUrad::ValidRowList(const std::vector<int>& Rows) const
{
    const int End = DataRowEnd();
    std::vector<int> Valid;
    Valid.reserve(Rows.size());
    for (int r : Rows)
        if (r >= 0 && r < End)
            Valid.push_back(r);
    std::sort(Valid.begin(), Valid.end());
    Valid.erase(std::unique(Valid.begin(), Valid.end()), Valid.end());
    return Valid;
}

// The listed rows (valid, ascending) leave the row order in one pass:
// every other row moves up to the next free place with its cells,
// properties and height, and the count drops. Free: the listed rows'
// properties are freed; otherwise their cells were taken elsewhere.
void TDedOzovedUrad::CompactOut(const std::vector<int>& Rows, bool Free)
{
    TLinesChange Change(*this);
    if (Rows.empty())
        return;
    const int End = DataRowEnd();
    for (int r : Rows)
        EmptyStoredRow(r, Free);
    std::size_t p = 0;
    int t = Rows.front();
    for (int r = Rows.front(); r < End; ++r) {
        if (p < Rows.size() && Rows[p] == r) {
            ++p;
            continue;
        }
        ExchangeStoredRows(t, r);
        StoreRowHeight(t, GetRowHeights(r));
        ++t;
    }
    UpdateOwnerRows(Rows.front(), t);
    const GridGuards::TValueGuard<bool> Held(FRowStatesHeld, true);
    SetRowCount(GetRowCount() - int(Rows.size()));
}

void TDedOzovedUrad::RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked)
{
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    if (FFilterActive) {
        // The rows go from the unfiltered grid, as RemoveRows takes them.
        std::vector<int> Rows;
        for (int r = GetFixedRows(); r < DataRowEnd(); ++r)
            if (IsChecked(StoredColOf(CheckBoxColumn), ShownRowOf(r)) == RemoveChecked)
                Rows.push_back(r);
        KeepCutNodeRows(Rows);
        RemoveFilteredRows(Rows);
        return;
    }
    // All rows in one pass: removing them one by one costs a pass each.
    std::vector<int> Rows;
    for (int r = GetFixedRows(); r < DataRowEnd(); ++r)
        if (IsChecked(StoredColOf(CheckBoxColumn), ShownRowOf(r)) == RemoveChecked)
            Rows.push_back(r);
    TakeOutRows(Rows, true);
}

// The data rows the range selection holds, First .. Last. A selection on
// the rows below the data (the footer's row or its spare row) stands on the
// last data row, where the focus comes back whenever rows go; a hidden
// selection, past every row, holds none.
bool TDedOzovedUrad::SelectedDataRows(int& First, int& Last) const
{
    const TShownRect Sel = ShownSelection().Normalised();
    const int End = DataRowEnd();
    if (Sel.Top.Value >= GetRowCount() || End <= GetFixedRows())
        return false;
    First = std::clamp(Sel.Top.Value, GetFixedRows(), End - 1);
    Last = std::clamp(Sel.Bottom.Value, GetFixedRows(), End - 1);
    return true;
}

void TDedOzovedUrad::RemoveSelectedRows()
{
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    const int End = GetRowCount() - GetRowsBelowData();
    if (FMouseActions->GetDisjunctRowSelect()) {
        // All selected rows go in one pass.
        std::vector<int> Rows;
        for (int r = GetFixedRows(); r < End; ++r)
            if (IsCellRowSelected(SelRowOf(ShownRowOf(r))))
                Rows.push_back(r);
        TakeOutRows(Rows, true);
        ResetRowSelectList();
        return;
    }
    // A range holding a group header or a contracted node without all of its
    // rows goes as the disjunct rows go: every row but those node rows.
    if (int Top = 0, Bottom = 0; SelectedDataRows(Top, Bottom)) {
        if (const int Count = Bottom - Top + 1; RunCutsNode(Top, Count))
            TakeOutRows(RowRun(Top, Count), true);
        else
            DeleteDisplayRows(ShownRowOf(Top), Count);
    }
}

void TDedOzovedUrad::RemoveUnSelectedRows()
{
    TLinesChange Change(*this);
    {
        TBulkUpdate Update(*this);
        if (FMouseActions->GetDisjunctRowSelect()) {
            std::vector<int> Rows;
            for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r)
                if (!IsCellRowSelected(SelRowOf(ShownRowOf(r))))
                    Rows.push_back(r);
            TakeOutRows(Rows, true);
        } else {
            // Without a selection every data row stands above it.
            const int First = GetFixedRows(), End = DataRowEnd();
            int Top = End, Bottom = End - 1;
            SelectedDataRows(Top, Bottom);
            if (FFilterActive) {
                // Both runs are named before either goes and the filter runs
                // again once: between two removals it could hide a row and
                // move the rows above the selection.
                std::vector<int> Rows = RowRun(First, Top - First);
                const std::vector<int> Below = RowRun(Bottom + 1, End - Bottom - 1);
                Rows.insert(Rows.end(), Below.begin(), Below.end());
                KeepCutNodeRows(Rows);
                RemoveFilteredRows(Rows);
            } else {
                // A run that would cut a group header or a contracted node
                // from its rows leaves that node row alone and goes.
                const auto Remove = [this](int From, int Count) {
                    if (RunCutsNode(From, Count))
                        TakeOutRows(RowRun(From, Count), true);
                    else
                        RemoveRows(ShownRowOf(From), Count);
                };
                Remove(Bottom + 1, End - Bottom - 1);
                if (First < Top)
                    Remove(First, Top - First);
            }
        }
    }
    // Every data row left is selected; the footer's row is none.
    if (FMouseActions->GetRowSelectPersistent())
        SelectRows(ShownRowOf(GetFixedRows()), GetRowCount() - GetFixedRows() - GetRowsBelowData());
    else
        ResetRowSelectList();
}

void TDedOzovedUrad::RemoveDuplicates(int ACol, bool DoCase)
{
    const int C = DisplayToRealCol(ShownColOf(ACol)).Value;
    // The column's texts are compared: an edit in it ends first.
    EndEditReadIn(StoredColOf(C), StoredColOf(C));
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    std::unordered_set<String> Seen;
    TIntList Dups;
    std::vector<int> Rows;
    // A group's header and summary rows show the group's value and results
    // in data columns: they are no data, so they neither make a data row a
    // copy nor go as one.
    const bool Grouped = FGroupColumn != -1;
    for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r) {
        if (Grouped && (IsNode(ShownRowOf(r)) || IsSummary(ShownRowOf(r))))
            continue;
        String Key = GetCellEx(StoredColOf(C), ShownRowOf(r));
        if (!DoCase)
            Key = AnsiUpperCase(Key);
        if (!Seen.insert(std::move(Key)).second)
            Rows.push_back(r);
    }
    Dups.SetValues(std::move(Rows));
    RemoveRowList(&Dups);
}

// ---- moving and swapping ----

void TDedOzovedUrad::MoveRow(int FromIndex, int ToIndex)
{
    TLinesChange Change(*this);
    if (RowMoveRefused(FromIndex, ToIndex))
        return;
    TBaseGrid::MoveRow(FromIndex, ToIndex);
    // A row's flags and controls go where it goes, and the looks of every
    // row between learn the row they stand on now.
    if (FromIndex >= 0 && ToIndex >= 0 && FromIndex < GetRowCount() && ToIndex < GetRowCount()) {
        UpdateOwnerRows(std::min(FromIndex, ToIndex), std::max(FromIndex, ToIndex) + 1);
        if (ToIndex < FromIndex)
            RowsTurned(ToIndex, FromIndex, FromIndex + 1);
        else
            RowsTurned(FromIndex, FromIndex + 1, ToIndex + 1);
    }
}

void TDedOzovedUrad::RowsTurned(int First, int Middle, int Last)
{
    if (First >= Middle || Middle >= Last)
        return;
    std::vector<TRealRow> Real;
    Real.reserve(std::size_t(Last - First));
    for (int r = First; r < Last; ++r)
        Real.push_back(RealRowIndex(ShownRowOf(r)));
    const int Shift = Middle - First, n = int(Real.size());
    FModifiedRows.Rotate(Real, Shift);
    FUndoRowTags.Rotate(Real, Shift);
    if (HasMergedAreas())
        MergedRowsMoved([&](TRealRow r) {
            const auto At = std::lower_bound(Real.begin(), Real.end(), r);
            if (At == Real.end() || *At != r)
                return r;
            return Real[std::size_t((int(At - Real.begin()) - Shift + n) % n)];
        });
    FEnabledRows.Rotate(Real, Shift);
    FFilteredRows.Rotate(Real, Shift);
    FSuppressRowSizes.Rotate(Real, Shift);
    RotateRowSelectFlags(First, Middle, Last);
    // A control on the k-th of these rows now sits on the row k - Shift.
    if (FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem* Item = FControlList->GetControl(i);
            const auto At = std::lower_bound(Real.begin(), Real.end(), Item->Row());
            if (At == Real.end() || *At != Item->Row())
                continue;
            const int k = int(At - Real.begin());
            Item->MoveTo(Item->Col(), Real[std::size_t((k - Shift + n) % n)]);
        }
        CellControlsUpdate(false);
    }
}

void TDedOzovedUrad::MoveRows(int FromIndex, int ToIndex, int Count)
{
    TLinesChange Change(*this);
    if (FromIndex == ToIndex || Count <= 0 || FromIndex < 0 || FromIndex >= DataRowEnd())
        return;
    Count = std::min(Count, DataRowEnd() - FromIndex);
    // With nodes the rows move only among the rows of their own node, as
    // MoveRow moves one: a node's span would hold other rows.
    if (HasNodes()) {
        const int Target = std::clamp(ToIndex, GetFixedRows(), DataRowEnd() - 1);
        if (RowMoveRefused(FromIndex, Target) || RowMoveRefused(FromIndex + Count - 1, Target)
            || RowMoveRefused(FromIndex, FromIndex + Count - 1))
            return;
    }
    std::vector<TStringGrid::TStoredRow> Moved;
    std::vector<int> Heights;
    Moved.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        Heights.push_back(GetRowHeights(FromIndex + i));
        Moved.push_back(TakeStoredRow(FromIndex + i));
    }
    // A target at or after the end of the block counts without it.
    if (FromIndex + Count <= ToIndex)
        ToIndex -= Count;
    TBulkUpdate Update(*this);
    const int OldRow = GetRow(), OldTop = GetTopRow();
    RemoveRowsExCore(FromIndex, Count, TRowsOut::Moved);
    const int EndOut = DataRowEnd(), CountOut = GetRowCount();
    ToIndex = std::clamp(ToIndex, 0, DataRowEnd());
    InsertRowsCore(ToIndex, Count, false, false);
    // The rows keep their heights (a suppressed row its zero height).
    for (int i = 0; i < Count; ++i) {
        PutStoredRow(ToIndex + i, std::move(Moved[std::size_t(i)]));
        StoreRowHeight(ToIndex + i, Heights[std::size_t(i)]);
    }
    UpdateOwnerRows(ToIndex, ToIndex + Count);
    if (ToIndex < FromIndex)
        RowsTurned(ToIndex, FromIndex, FromIndex + Count);
    else
        RowsTurned(FromIndex, FromIndex + Count, ToIndex + Count);
    KeepFocusRow(OldRow, OldTop, EndOut, CountOut);
}

void TDedOzovedUrad::SwapRows(int ARow1, int ARow2)
{
    TLinesChange Change(*this);
    if (ARow1 == ARow2 || ARow1 < 0 || ARow2 < 0 || RowMoveRefused(ARow1, ARow2, true))
        return;
    TBulkUpdate Update(*this);
    ExchangeStoredRows(ARow1, ARow2);
    const int Height1 = GetRowHeights(ARow1);
    StoreRowHeight(ARow1, GetRowHeights(ARow2));
    StoreRowHeight(ARow2, Height1);
    UpdateOwnerRows(ARow1, ARow1 + 1);
    UpdateOwnerRows(ARow2, ARow2 + 1);
    const TRealRow Real1 = RealRowIndex(ShownRowOf(ARow1)), Real2 = RealRowIndex(ShownRowOf(ARow2));
    // The rows' flags go with them, as a sort's exchange takes them.
    ExchangeRowFlags(ARow1, ARow2, Real1, Real2);
    if (FControlList->Count() > 0) {
        ExchangeRowControls(Real1, Real2);
        CellControlsUpdate(false);
    }
}

TDedOzovedUrad::TRowFlags TDedOzovedUrad::TakeRowFlags() const
{
    TRowFlags Flags;
    for (int r = 0; r < FModifiedRows.Count(); ++r)
        if (FModifiedRows.Get(StoredRowOf(r)))
            Flags.Modified.push_back(r);
    for (int r = 0; r < FEnabledRows.Count(); ++r)
        if (!FEnabledRows.Get(StoredRowOf(r)))
            Flags.Disabled.push_back(r);
    for (const TRealRow r : FFilteredRows.IndexesOf(true))
        Flags.Filtered.push_back(r.Value);
    for (const TRealRow r : FUndoRowTags.Indexes())
        if (const int Tag = FUndoRowTags.Get(r))
            Flags.UndoTags.emplace_back(r.Value, Tag);
    for (int r = 0; r < FSuppressRowSizes.Count(); ++r)
        Flags.Heights.push_back(FSuppressRowSizes.Get(StoredRowOf(r)));
    Flags.Merges = GetMergeAreas();
    // Kept by stored row while the selection persists.
    if (FMouseActions->GetRowSelectPersistent())
        for (const TSelRow r : FRowSelect.IndexesOf(true))
            Flags.Selected.push_back(r.Value);
    return Flags;
}

void TDedOzovedUrad::PutRowFlags(const TRowFlags& Flags, const std::function<int(int)>& NewRow)
{
    FModifiedRows.Clear();
    for (int r : Flags.Modified)
        FModifiedRows.Set(StoredRowOf(NewRow(r)), true);
    FEnabledRows.Clear();
    for (int r : Flags.Disabled)
        FEnabledRows.Set(StoredRowOf(NewRow(r)), false);
    FFilteredRows.Clear();
    for (int r : Flags.Filtered)
        FFilteredRows.Set(StoredRowOf(NewRow(r)), true);
    // An open edit stays on the record typed in: the tags that bind it go
    // with the flags, to other rows where the program says so.
    std::vector<std::pair<std::optional<TGridEditSession>*, TStoredRowCell>> Bound;
    for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession })
        if (*Session)
            if (const std::optional<TStoredRowCell> Cell = (*Session)->Place())
                Bound.emplace_back(Session, *Cell);
    FUndoRowTags.Clear();
    for (const auto& [r, Tag] : Flags.UndoTags)
        FUndoRowTags.Set(StoredRowOf(NewRow(r)), Tag);
    for (const auto& [Session, Cell] : Bound)
        Session->emplace(*this, (*Session)->GetKind(), Cell.Col, Cell.Row);
    // A suppressed row's height goes with it; a row no entry comes to (a new
    // one) keeps its own.
    std::vector<int> Heights;
    for (int r = 0; r < FSuppressRowSizes.Count(); ++r)
        Heights.push_back(FSuppressRowSizes.Get(StoredRowOf(r)));
    for (int r = 0; r < int(Flags.Heights.size()); ++r)
        if (const int n = NewRow(r); n >= 0) {
            if (n >= int(Heights.size()))
                Heights.resize(std::size_t(n) + 1, GetDefaultRowHeight());
            Heights[std::size_t(n)] = Flags.Heights[std::size_t(r)];
        }
    for (int r = 0; r < int(Heights.size()); ++r)
        FSuppressRowSizes.Set(StoredRowOf(r), Heights[std::size_t(r)]);
    if (!Flags.Merges.empty()) {
        std::vector<TMergeLines> Areas = Flags.Merges;
        for (TMergeLines& A : Areas)
            std::erase_if(A.Rows, [&](std::pair<TRealRow, int>& Line) {
                const int To = NewRow(Line.first.Value);
                Line.first = StoredRowOf(To);
                return To < 0;
            });
        PutMergeAreas(std::move(Areas));
    }
    if (!FMouseActions->GetRowSelectPersistent())
        return;
    FRowSelect.Clear();
    for (int r : Flags.Selected)
        if (const int n = NewRow(r); n >= 0)
            FRowSelect.Set(SelectionRowOf(n), true);
    FSelectedRowList.Remap([&](TSelRow Row) { return SelectionRowOf(NewRow(Row.Value)); });
}

// The modified, enabled and row-select flags and the remembered heights of
// two rows (display rows ARow1, ARow2 at stored rows Real1, Real2) change
// places.
// The controls of two stored rows' cells change rows with the cells; the
// callers place them.
void TDedOzovedUrad::ExchangeRowControls(TRealRow Real1, TRealRow Real2)
{
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* Item = FControlList->GetControl(i);
        if (Item->Row() == Real1)
            Item->MoveTo(Item->Col(), Real2);
        else if (Item->Row() == Real2)
            Item->MoveTo(Item->Col(), Real1);
    }
}

void TDedOzovedUrad::ExchangeRowFlags(int ARow1, int ARow2, TRealRow Real1, TRealRow Real2)
{
    FModifiedRows.Exchange(Real1, Real2);
    FUndoRowTags.Exchange(Real1, Real2);
    MergedRowsExchanged(Real1, Real2);
    FEnabledRows.Exchange(Real1, Real2);
    FFilteredRows.Exchange(Real1, Real2);
    FSuppressRowSizes.Exchange(Real1, Real2);
    const TSelRow a = SelRowOf(ShownRowOf(ARow1), Real1), b = SelRowOf(ShownRowOf(ARow2), Real2);
    FRowSelect.Exchange(a, b);
    FSelectedRowList.Swap(a, b);
}

int TDedOzovedUrad::FirstSortKeyColumn() const
{
    return FSortIndexes->Count() > 0 ? int(unsigned(FSortIndexes->GetInteger(0)) & 0xFFFFu) : -1;
}

int TDedOzovedUrad::SingleSortColumn() const
{
    if (SortColumnAlone >= 0)
        return SortColumnAlone;
    const int Column = FSortSettings->GetColumn();
    return Column < 0 && FSortSettings->GetIndexShow() ? FirstSortKeyColumn() : Column;
}

int TDedOzovedUrad::SortSwapKind()
{
    if (!FSortSettings->GetSingleColumn())
        return 0;
    // While a sort runs every column is in view: the column is a stored one.
    const int Column = SingleSortColumn();
    if (Column < 0 || Column >= GetAllColCount())
        return -2;
    return UndoColTag(StoredColOf(Column));
}

bool TDedOzovedUrad::SortXRefHolds(int Kind)
{
    const int Count = FSortRowXRef->Count();
    if (Count == 0 || Count != GetRowCount())
        return false;
    // A list no sort began (a program filled it) is taken as it is given.
    if (FSortXRefTags.empty())
        return true;
    if (int(FSortXRefTags.size()) != Count)
        return false;
    if (Kind != -1 && FSortXRefKind != -1 && Kind != FSortXRefKind)
        return false;
    // Whole rows moved: the row at each place the sorts changed is the one
    // the list says came from there; one column's cells moved: the rows
    // themselves are those the list began with.
    const bool Rows = FSortXRefKind == 0;
    // A footer row is no data row: a list that moved a row to or from its
    // place (the last-row footer took a row the sorts had moved) names a
    // way back that would put data into the footer.
    const int FirstFooter = Count - FFixedFooters;
    for (int r = 0; r < Count; ++r) {
        const int From = FSortRowXRef->GetInteger(r);
        if (From == r)
            continue;
        if (From < 0 || From >= Count || r >= FirstFooter)
            return false;
        const int Tag = UndoRowTagAt(RealRowIndex(ShownRowOf(r)));
        if (Tag == 0 || Tag != FSortXRefTags[std::size_t(Rows ? From : r)])
            return false;
    }
    return true;
}

void TDedOzovedUrad::KeepSortXRef(int Kind)
{
    if (!SortXRefHolds(Kind))
        FDataViews->InitSortXRef();
    // A list a program filled: who stands where now is who it names.
    const int Count = FSortRowXRef->Count();
    if (FSortXRefTags.empty()) {
        FSortXRefTags.assign(std::size_t(Count), 0);
        for (int r = 0; r < Count; ++r) {
            const int From = FSortRowXRef->GetInteger(r);
            FSortXRefTags[std::size_t(From >= 0 && From < Count ? From : r)] = UndoRowTag(RealRowIndex(ShownRowOf(r)));
        }
    }
    // A place no sort moved stands for the row now there (a program may
    // have put another one there since): this sort may move it.
    for (int r = 0; r < Count; ++r)
        if (FSortRowXRef->GetInteger(r) == r)
            FSortXRefTags[std::size_t(r)] = UndoRowTag(RealRowIndex(ShownRowOf(r)));
    FSortXRefKind = Kind;
}

void TDedOzovedUrad::SortSwapRows(int ARow1, int ARow2)
{
    TLinesChange Change(*this);
    // Asked for by a program, two rows change places only within one node,
    // as SwapRows exchanges them: a node's span would hold other rows.
    if (!FSortSwapsHeld && HasNodes() && ARow1 != ARow2 && RowMoveRefused(ARow1, ARow2, true))
        return;
    ++Swaps;
    if (ARow1 < 0 || ARow2 < 0)
        return;
    // Swaps of another kind than the list's make it name no order: it ends.
    if (FSortRowXRef->Count() > 0) {
        const int Kind = SortSwapKind();
        if (FSortXRefKind == -1)
            FSortXRefKind = Kind;
        else if (Kind != FSortXRefKind) {
            FSortRowXRef->Clear();
            FSortXRefTags.clear();
        }
    }
    if (ARow1 < FSortRowXRef->Count() && ARow2 < FSortRowXRef->Count()) {
        const int Ref1 = FSortRowXRef->GetInteger(ARow1);
        FSortRowXRef->SetInteger(ARow1, FSortRowXRef->GetInteger(ARow2));
        FSortRowXRef->SetInteger(ARow2, Ref1);
    }
    // The flags are kept by stored row: rows above may be hidden.
    const bool Hidden = NumHiddenRows() > 0;
    const TRealRow Real1 = Hidden ? RealRowIndex(ShownRowOf(ARow1)) : StoredRowOf(ARow1);
    const TRealRow Real2 = Hidden ? RealRowIndex(ShownRowOf(ARow2)) : StoredRowOf(ARow2);
    // A sort of one column alone leaves the rows, and their enabled states,
    // where they are.
    if (FUseEnabledRows && !FSortSettings->GetSingleColumn())
        FEnabledRows.Exchange(Real1, Real2);
    if (FSortSettings->GetSingleColumn()) {
        const int Column = SingleSortColumn();
        // The raw text with its property slot, not the text as shown; a
        // merged area the two cells belong to comes apart first, as their
        // rows' other cells stay; the undo entries of the two cells go with
        // them (SwapCells).
        if (Column >= 0) {
            SplitAreasAt({ { StoredColOf(Column), Real1 }, { StoredColOf(Column), Real2 } });
            SwapCells(TGridCoord { Column, ARow1 }, TGridCoord { Column, ARow2 });
        }
        return;
    }
    ExchangeStoredRows(ARow1, ARow2);
    if (GetRowHeights(ARow1) != GetRowHeights(ARow2)) {
        const int Height1 = GetRowHeights(ARow1);
        StoreRowHeight(ARow1, GetRowHeights(ARow2));
        StoreRowHeight(ARow2, Height1);
    }
    UpdateOwnerRows(ARow1, ARow1 + 1);
    UpdateOwnerRows(ARow2, ARow2 + 1);
    // The row-select states go with their rows only when the focus row
    // moves with the sort; otherwise they stay at their places, kept by
    // shown or by stored row alike, in every selection kind.
    if (FNavigation->GetMoveRowOnSort()) {
        const TSelRow a = SelRowOf(ShownRowOf(ARow1), Real1), b = SelRowOf(ShownRowOf(ARow2), Real2);
        FRowSelect.Exchange(a, b);
        FSelectedRowList.Swap(a, b);
    }
    // The modified flags name the rows a user changed, shown or not: they
    // go with their rows, as through inserts, removals and moves.
    FModifiedRows.Exchange(Real1, Real2);
    FUndoRowTags.Exchange(Real1, Real2);
    MergedRowsExchanged(Real1, Real2);
    FFilteredRows.Exchange(Real1, Real2);
    FSuppressRowSizes.Exchange(Real1, Real2);
    // The controls go with their cells, as SwapRows takes them; placed at
    // the end of the sort's update block or of its run of exchanges, or now.
    // Placing them reads the merged areas, which midway through a run may
    // have their rows turned round and would come apart.
    if (FControlList->Count() > 0) {
        ExchangeRowControls(Real1, Real2);
        if (FUpdateCount == 0 && !FSortSwapsHeld)
            CellControlsUpdate(false);
    }
    if (SortRow == ARow1)
        SortRow = ARow2;
    else if (SortRow == ARow2)
        SortRow = ARow1;
}

void TDedOzovedUrad::SwapCells(TGridCoord FromCell, TGridCoord ToCell)
{
    if (FromCell.X < 0 || FromCell.Y < 0 || ToCell.X < 0 || ToCell.Y < 0)
        return;
    // A merged area is the grid's, kept in the properties of the cells where
    // it stands: the cells' own objects change places, the area's marks stay.
    // So does a row's level (its place in the outline, kept in its
    // node-column cell's properties): a node's span is counted on it.
    struct TMergeMark {
        bool Base { true };
        int SpanX { -1 }, SpanY { -1 };
        bool Collapsed { false };
        int Level { 0 };
    };
    auto MarkAt = [this](const TGridCoord& Cell) {
        TMergeMark Mark;
        if (auto* Props = dynamic_cast<TCellProperties*>(GetGridObject(StoredColOf(Cell.X), ShownRowOf(Cell.Y)))) {
            Mark.Collapsed = Props->GetMergeCollaps();
            Props->SetMergeCollaps(false);
            Mark = { Props->GetIsBaseCell(), Props->GetCellSpanX(), Props->GetCellSpanY(), Mark.Collapsed,
                Props->GetNodeLevel() };
            Props->SetMergeCollaps(Mark.Collapsed);
        }
        return Mark;
    };
    // An edit open in either cell stores first: the swap moves what was
    // typed or picked. The undo entries of the two cells go with their
    // texts, so an undo gives a text back where it went, never over the
    // one the swap brought.
    const TStoredRowCell Stored1 { StoredColOf(FromCell.X), RealRowIndex(ShownRowOf(FromCell.Y)) };
    const TStoredRowCell Stored2 { StoredColOf(ToCell.X), RealRowIndex(ShownRowOf(ToCell.Y)) };
    EndEditOfCell(Stored1.Col, Stored1.Row);
    EndEditOfCell(Stored2.Col, Stored2.Row);
    // A swap an open edit's own handler runs (a sort of its column alone in
    // the store's handler, after the validation registered the edit) leaves
    // the edit's entry on the cell typed in: the store writes the edit's
    // value there, and its undo takes that cell back.
    TUndoRedoItem* Own = nullptr;
    if (FCellSession && !WriteFromOutsideEdit())
        for (const TStoredRowCell& Cell : { Stored1, Stored2 })
            if (FCellSession->Is(Cell.Col, Cell.Row))
                for (const int Entry : { FEditUndoEntry, FSessionUndoEntry })
                    if (!Own)
                        Own = UndoEntryOfCell(Entry, Cell.Col, Cell.Row);
    const int OwnColTag = Own ? Own->GetColTag() : 0, OwnRowTag = Own ? Own->GetRowTag() : 0;
    UndoCellsExchanged(Stored1, Stored2);
    if (Own)
        Own->SetTags(OwnColTag, OwnRowTag);
    const TMergeMark FromMark = MarkAt(FromCell), ToMark = MarkAt(ToCell);
    const String Text = GetGridCell(StoredColOf(FromCell.X), ShownRowOf(FromCell.Y));
    TObject* Object = GetGridObject(StoredColOf(FromCell.X), ShownRowOf(FromCell.Y));
    SetGridCell(
        StoredColOf(FromCell.X), ShownRowOf(FromCell.Y), GetGridCell(StoredColOf(ToCell.X), ShownRowOf(ToCell.Y)));
    SetGridObject(
        StoredColOf(FromCell.X), ShownRowOf(FromCell.Y), GetGridObject(StoredColOf(ToCell.X), ShownRowOf(ToCell.Y)));
    SetGridCell(StoredColOf(ToCell.X), ShownRowOf(ToCell.Y), Text);
    SetGridObject(StoredColOf(ToCell.X), ShownRowOf(ToCell.Y), Object);
    // An edit still open over either cell (a sort of its column alone):
    // the text a program's swap brought is the one the edit began with from
    // now on, as a program's write of the cell is; one its own handler ran
    // (past its opening) leaves the text the edit began with.
    if (FCellSession && !FEndingEdits && WriteFromOutsideEdit())
        for (const TGridCoord& Cell : { FromCell, ToCell })
            if (Cell.X == FCellSessionBase.X && Cell.Y == FCellSessionBase.Y)
                EditBeginsWith(GetGridCell(StoredColOf(Cell.X), ShownRowOf(Cell.Y)));
    for (const auto& [Cell, Mark] : { std::pair { FromCell, FromMark }, std::pair { ToCell, ToMark } }) {
        auto* Props = dynamic_cast<TCellProperties*>(GetGridObject(StoredColOf(Cell.X), ShownRowOf(Cell.Y)));
        if (!Props && (!Mark.Base || Mark.SpanX != -1 || Mark.SpanY != -1 || Mark.Level != 0))
            Props = CreateCellProperties(StoredColOf(Cell.X), ShownRowOf(Cell.Y));
        if (Props) {
            Props->SetOwnerCol(Cell.X);
            Props->SetOwnerRow(Cell.Y);
            Props->SetIsBaseCell(Mark.Base);
            Props->SetCellSpanX(Mark.SpanX);
            Props->SetCellSpanY(Mark.SpanY);
            Props->SetMergeCollaps(Mark.Collapsed);
            Props->SetNodeLevel(Mark.Level);
        }
    }
    // The cells' controls went with their objects: the list follows.
    if (FControlList->Count() > 0) {
        const TRealCol Col1 = StoredColOf(FromCell.X), Col2 = StoredColOf(ToCell.X);
        const TRealRow Row1 = RealRowIndex(ShownRowOf(FromCell.Y)), Row2 = RealRowIndex(ShownRowOf(ToCell.Y));
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem* Item = FControlList->GetControl(i);
            if (Item->Col() == Col1 && Item->Row() == Row1)
                Item->MoveTo(Col2, Row2);
            else if (Item->Col() == Col2 && Item->Row() == Row2)
                Item->MoveTo(Col1, Row1);
        }
        if (FUpdateCount == 0)
            CellControlsUpdate(false);
    }
}
