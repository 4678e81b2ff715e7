// Taking rows and columns out of view and bringing them back: hidden
// columns stay stored and are only flagged; hidden rows move into the
// store of TGridItem objects (whole stored rows, moved, not copied);
// a filter hides a list of rows as one level and the levels come back in
// reverse order; suppressed lines keep their place with size 0.

#include <algorithm>
#include <unordered_set>

#include "grid/core/objects/ControlList.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"

using GridGuards::TBulkUpdate;
using GridGuards::TValueGuard;

namespace {

// Stored items in Idx order, stable. A filter level is stored in that order
// already, so the sort is skipped after one look.
void SortByIdx(std::vector<TGridItem*>& Items)
{
    auto Less = [](const TGridItem* a, const TGridItem* b) { return a->GetIdx() < b->GetIdx(); };
    if (!std::is_sorted(Items.begin(), Items.end(), Less))
        std::stable_sort(Items.begin(), Items.end(), Less);
}

} // namespace

// ---- columns ----

bool TDedOzovedUrad::FixedColumnsInView()
{
    for (int c = 0; c < GetFixedCols() && c < GetAllColCount(); ++c)
        if (!ColVisibleFlag(StoredColOf(c)))
            return false;
    return true;
}

void TDedOzovedUrad::HideColumns(TRealCol First, TRealCol Last)
{
    TLinesChange Change(*this);
    const int FromCol = First.Value, ToCol = Last.Value;
    // The edit ends first, whatever the columns are (but where the grid
    // hides them again within a change of its own).
    if (!FInnerColumns)
        EndOpenEdit();
    for (int c = FromCol; c <= ToCol; ++c) {
        if (c < 0 || c >= GetAllColCount() || !ColVisibleFlag(StoredColOf(c)) || GetColCount() <= 1)
            continue;
        // While the fixed columns are in view the last normal column in
        // view stays: the platform keeps no fixed column in a grid of one
        // column, and the fixed column's cells (ids, row headers) would turn
        // into data the focus, the editor and the savers take.
        if (c >= GetFixedCols() && GetColCount() - 1 <= GetFixedCols() && FixedColumnsInView())
            continue;
        // The map of columns in view changes.
        LinesMoving();
        const int Shown = RealToDisplayCol(StoredColOf(c)).Value;
        FAllColWidths[std::size_t(c)] = GetColWidths(Shown);
        for (int i = Shown; i < GetColCount() - 1; ++i)
            SetColWidths(i, GetColWidths(i + 1));
        // Hidden first, so the column count drops with AllColCount unchanged.
        ++FNumHidden;
        SetColVisibleFlag(StoredColOf(c), false);
        if (GetCol() == GetColCount() - 1 && GetCol() > 0)
            SetCol(GetCol() - 1);
        if (IsSelectionHidden()) {
            UnHideSelection();
            SetColCount(GetColCount() - 1);
            HideSelection();
        } else {
            SetColCount(GetColCount() - 1);
        }
    }
    Invalidate();
    // A control over a cell of a hidden column goes out of view with it;
    // those right of it move left.
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TDedOzovedUrad::UnHideColumns(TRealCol First, TRealCol Last)
{
    TLinesChange Change(*this);
    const int FromCol = First.Value, ToCol = Last.Value;
    if (!FInnerColumns)
        EndOpenEdit();
    if (TBaseGrid::IsDestroying())
        return;
    for (int c = FromCol; c <= ToCol; ++c) {
        if (c < 0 || c >= GetAllColCount() || ColVisibleFlag(StoredColOf(c)))
            continue;
        LinesMoving();
        --FNumHidden;
        SetColVisibleFlag(StoredColOf(c), true);
        SetColCount(GetColCount() + 1);
        const int Shown = RealToDisplayCol(StoredColOf(c)).Value;
        for (int i = GetColCount() - 1; i > Shown; --i)
            SetColWidths(i, GetColWidths(i - 1));
        SetColWidths(Shown, FAllColWidths[std::size_t(c)]);
    }
    Invalidate();
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TDedOzovedUrad::UnHideColumnsAll()
{
    const TIndexRange<TRealCol> All = StoredCols(*this);
    UnHideColumns(All.First(), All.Last());
}

// ---- taking display rows out ----

int TDedOzovedUrad::StoredBefore(int RealRow)
{
    if (NumHiddenRows() == 0)
        return 0;
    BuildHiddenRowLookup();
    const std::vector<int>& Idx = FHiddenRowLookup->Idx;
    return int(std::lower_bound(Idx.begin(), Idx.end(), RealRow) - Idx.begin());
}

void TDedOzovedUrad::HideRowRange(TDisplayRow Row, int Count, bool Remove)
{
    TLinesChange Change(*this);
    const int RowIndex = Row.Value;
    if (RowIndex < 0 || RowIndex >= GetRowCount() || Count <= 0)
        return;
    std::vector<int> Rows;
    for (int r = RowIndex; r < std::min(RowIndex + Count, DataRowEnd()); ++r)
        Rows.push_back(r);
    if (Remove) {
        TakeOutRows(Rows, true);
        return;
    }
    // Rows taken out without removal must be stored, or their cells would
    // be lost: they are hidden as HideRows hides them, by stored row.
    std::vector<TRealRow> Real;
    for (int r : Rows)
        Real.push_back(RealRowIndex(ShownRowOf(r)));
    for (auto It = Real.rbegin(); It != Real.rend(); ++It)
        HideRows(*It, *It);
}

// The listed display rows (valid, ascending) leave the platform grid in
// one pass, with footers, focus, selection, flags and heights kept in step.
// Remove: they are deleted (properties freed, stored indexes after them
// and cell controls move up); otherwise their cells were stored elsewhere.
void TDedOzovedUrad::TakeOutRows(std::vector<int> Rows, bool Remove)
{
    TLinesChange Change(*this);
    if (Remove)
        KeepCutNodeRows(Rows);
    if (Rows.empty())
        return;
    const std::vector<TRealRow> RealRows = RealRowsOf(Rows);
    if (Remove)
        ShiftControlsForRemoval(Rows);
    if (Remove && !FNodeRowsHeld)
        FDataViews->NodeRowsLeaving(RealRows);
    // The footer's row (or its spare row) takes no focus.
    const int Below = GetRowsBelowData();
    {
        TValueGuard Footers(FFixedFooters, 0);
        const TDisjunctRowSelectOff DisjunctOff(*FMouseActions);
        TValueGuard Entered(FEntered, false);
        TValueGuard Ccu(ccuCall, false);
        TValueGuard Blocked(FBlockCellChanging, true);
        TBulkUpdate Update(*this);
        const int OldTop = GetTopRow(), OldRow = GetRow();
        const bool RowSelectOn = GetOptions().Contains(goRowSelect);

        // The application hears that the focus leaves the last row; a refusal
        // keeps the focus where it lands, the rows still go (their cells are
        // stored or freed already).
        bool Allow = true;
        if (OldRow == GetRowCount() - 1 && OnRowChanging && FGroupColumn == -1)
            InEditHandler([&] { OnRowChanging(this, OldRow, OldRow - int(Rows.size()), Allow); });

        if (RowSelectOn && GetFixedRows() < GetRowCount() - 1)
            SetOptions(GetOptions() - TGridOptions { goRowSelect });
        const bool NodeCol = HasNodes() && OldRow < GetRowCount();
        if (Remove) {
            ShiftStoredForRemoval(Rows);
            RemoveRowFlags(Rows, RealRows);
        } else if (!FMouseActions->GetRowSelectPersistent()) {
            // Flags by display row follow the rows that move up.
            RemoveRowSelectFlags(SelRowsOf(Rows));
        }
        CompactOut(Rows, Remove);
        if (Remove) {
            FMaxRowCount -= int(Rows.size());
            MergedRowsRemoved(RealRows);
        }

        if (Allow) {
            if (OldRow >= GetFixedRows() && OldRow < GetRowCount() - Below) {
                if (GetRow() != OldRow)
                    TBaseGrid::SetRow(OldRow);
                SetTopRow(OldTop);
            } else if (GetFixedRows() < GetRowCount() - Below) {
                TBaseGrid::SetRow(GetRowCount() - Below - 1);
                SetTopRow(std::min(OldTop, GetRowCount() - 1));
            } else if (GetFixedRows() < GetRowCount()) {
                TBaseGrid::SetRow(GetRowCount() - 1);
                if (GetRow() >= GetRowCount())
                    HideSelection();
            } else {
                HideSelection();
            }
            FSelHidden = false;
        }
        // With nodes the focus goes to the first normal column, asked of the
        // row it landed on: before the rows left, the map already named the
        // row after the ones taken out at the focus row's index, and that
        // may be a row the focus never reaches (the footer's row below the
        // last data row).
        if (NodeCol && GetRow() < GetRowCount())
            SetCol(GetFixedCols());
        if (GetTopRow() >= GetRowCount() - 1)
            SetTopRow(GetRowCount() - 1);
        if (GetRow() >= GetRowCount() && GetFixedRows() < GetRowCount()) {
            {
                TValueGuard Force(FForceSel, true);
                FocusCell(ShownColOf(GetFixedCols()), ShownRowOf(GetFixedRows()));
            }
            if (RowSelectOn)
                SetOptions(GetOptions() + TGridOptions { goRowSelect });
            HideSelection();
            FSelHidden = false;
        } else if (RowSelectOn && GetFixedRows() < GetRowCount()) {
            SetOptions(GetOptions() + TGridOptions { goRowSelect });
        }
    }
    DoCellsChanged(TRect(0, Rows.front(), GetColCount() - 1, Rows.back() + 1));
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

// ---- hiding rows by real index ----

void TDedOzovedUrad::HideRows(TRealRow First, TRealRow Last)
{
    TLinesChange Change(*this);
    int FromRow = First.Value, ToRow = Last.Value;
    // Merged areas whose lines moved settle while every row still stands
    // where the map says: once the rows join the hidden ones, a read in the
    // middle of taking them out (the focus moving) would settle an area on
    // rows the map already counts as gone and drop it with its cells left
    // covered.
    SettleMovedAreas();
    FreeHiddenRowLookup();
    if (FromRow < 0 || ToRow < FromRow)
        return;
    // The footer's row, or a preview footer's spare row, the last stored
    // row, is no data row: a range reaching it hides the data rows alone.
    ToRow = std::min(ToRow, TotalRowCount() - 1 - GetRowsBelowData());
    if (ToRow < FromRow)
        return;
    const int Before = StoredBefore(FromRow);
    const int DispStart = FromRow - Before;
    // Which rows of the range are stored already (asked before the store grows).
    std::vector<bool> Stored(std::size_t(ToRow - FromRow + 1), false);
    int StoredCount = 0;
    if (NumHiddenRows() > 0) {
        const std::vector<int>& Distinct = FHiddenRowLookup->Distinct;
        for (auto It = std::lower_bound(Distinct.begin(), Distinct.end(), FromRow);
             It != Distinct.end() && *It <= ToRow; ++It) {
            Stored[std::size_t(*It - FromRow)] = true;
            ++StoredCount;
        }
    }
    const int NewCount = ToRow - FromRow + 1 - StoredCount;
    if (NewCount == 0)
        return;
    TValueGuard Blocked(FBlockCellChanging, true);
    // The rows of the range still in view stand one after the other from
    // DispStart on.
    const int FirstNew = NumHiddenRows();
    std::vector<int> Rows;
    Rows.reserve(std::size_t(NewCount));
    for (int R = FromRow, k = 0; R <= ToRow; ++R) {
        if (Stored[std::size_t(R - FromRow)])
            continue;
        const int Shown = DispStart + k++;
        for (int i = 0; i < FControlList->Count(); ++i)
            if (TControlItem* Item = FControlList->GetControl(i); Item->Row() == StoredRowOf(R) && Item->GetControl())
                Item->GetControl()->SetVisible(false);
        TGridItem* Item = AddHiddenItem(R);
        TakeRowOut(Shown, Item);
        // A row a filter or a node suppressed comes back in view when the
        // program shows it again, with the height it had before: it is the
        // program's row from now on, so the filter's mark goes too (a node
        // opening over it would keep it out).
        if (Item->GetHeight() == 0)
            Item->SetHeight(FSuppressRowSizes.Get(StoredRowOf(R)));
        FFilteredRows.Set(StoredRowOf(R), false);
        Rows.push_back(Shown);
    }
    // The store stays sorted by Idx: the new rows go after the rows stored
    // before the range, and among the stored rows of the range.
    if (StoredCount == 0)
        FGridItems->MoveBlock(FirstNew, NewCount, std::min(Before, FirstNew));
    else
        FGridItems->Sort([](TCollectionItem* a, TCollectionItem* b) {
            return static_cast<TGridItem*>(a)->GetIdx() < static_cast<TGridItem*>(b)->GetIdx();
        });
    TakeOutRows(Rows, false);
    CellControlsUpdate(false);
}

// Hiding by removal stores the rows as HideRows does: only those of the
// range still in view, nothing past it, and no stored index moves.
void TDedOzovedUrad::HideRowsEx(int FromRow, int ToRow)
{
    if (FromRow < 0 || ToRow < FromRow || HiddenRowItem(StoredRowOf(FromRow)))
        return;
    HideRows(StoredRowOf(FromRow), StoredRowOf(ToRow));
}

// ---- filter levels ----

void TDedOzovedUrad::HideRowList(TIntList* RowList)
{
    TLinesChange Change(*this);
    if (!RowList)
        return;
    if (FFilterType == ftSuppress) {
        {
            TBulkUpdate Update(*this);
            // Marked as a filter's rows: expanding their node leaves them
            // out, as it leaves a pass's rows; a row the node keeps at
            // height 0 already is marked too.
            for (int r : RowList->Values()) {
                if (r < 0 || r >= GetRowCount())
                    continue;
                FFilteredRows.Set(RealRowIndex(ShownRowOf(r)), true);
                if (GetRowHeights(r) > 0) {
                    FSuppressRowSizes.Set(RealRowIndex(ShownRowOf(r)), GetRowHeights(r));
                    StoreRowHeight(r, 0);
                }
            }
        }
        RowHeightsChanged();
        CellControlsUpdate(false);
        return;
    }
    std::vector<int> Rows = ValidRowList(RowList->Values());
    // One row always stays in view.
    if (!Rows.empty() && int(Rows.size()) >= GetRowCount())
        Rows.erase(Rows.begin());
    // A pass keeps the stored rows it hid, as every other hidden row does:
    // rows hidden by the program or a closed node before them are counted,
    // and the rows come back where they stood whatever happened between.
    std::vector<int> Real;
    Real.reserve(Rows.size());
    for (int D : Rows)
        Real.push_back(RealRowIndex(ShownRowOf(D)).Value);
    FreeHiddenRowLookup();
    {
        TBulkUpdate Update(*this);
        for (std::size_t k = 0; k < Rows.size(); ++k) {
            TGridItem* Item = AddHiddenItem(Real[k]);
            Item->SetLevel(FFilterLevel);
            Item->SetFilterItem(true);
            TakeRowOut(Rows[k], Item);
        }
        ++FFilterLevel;
        if (!FMouseActions->GetRowSelectPersistent())
            RemoveRowSelectFlags(SelRowsOf(Rows)); // flags by shown row follow the rows that move up
        CompactOut(Rows, false);
    }
    CellControlsUpdate(false);
}

// The rows of the latest level come back at their stored rows; rows
// stored otherwise stay stored. The level is gone then: left counted, the
// next way back (a filter switched off, a shorter narrow-down) would take
// this empty level instead of the one below, and leave that one's rows out.
void TDedOzovedUrad::UnHideRowList()
{
    TLinesChange Change(*this);
    const int Level = FFilterLevel - 1;
    if (Level < 0)
        return;
    FFilterLevel = Level;
    // A row a contracted node covers stays stored, now as the node's: its
    // expansion brings it back.
    const std::vector<std::pair<int, int>> Closed = ContractedSpans();
    std::vector<TGridItem*> Items;
    std::vector<int> Staying;
    for (int i = 0; i < NumHiddenRows(); ++i) {
        auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
        if (Item->GetFilterItem() && Item->GetLevel() == Level
            && std::any_of(Closed.begin(), Closed.end(),
                [Item](const auto& Span) { return Item->GetIdx() >= Span.first && Item->GetIdx() <= Span.second; })) {
            Item->SetFilterItem(false);
            Item->SetNodeItem(true);
        }
        if (Item->GetFilterItem() && Item->GetLevel() == Level)
            Items.push_back(Item);
        else
            Staying.push_back(Item->GetIdx());
    }
    if (Items.empty())
        return;
    if (GetRow() >= GetRowCount())
        FocusCell(ShownColOf(GetFixedCols()), ShownRowOf(GetFixedRows()));
    SortByIdx(Items);
    const std::vector<int> Places = ShownPlaces(Items, std::move(Staying));
    {
        TBulkUpdate Update(*this);
        TValueGuard Blocked(FBlockFilterUpdate, true);
        const int OldEnd = DataRowEnd();
        GrowRowCount(int(Items.size()));
        MergeBack(Items, Places, 0, OldEnd, DataRowEnd());
    }
    // The merged items are the level's, as picked above.
    FGridItems->DeleteWhere([Level](TCollectionItem* Item) {
        const auto* G = static_cast<TGridItem*>(Item);
        return G->GetFilterItem() && G->GetLevel() == Level;
    });
    FreeHiddenRowLookup();
    CellControlsUpdate(false);
}

// The display rows the stored Items (ascending Idx) take when they come
// back while every other stored row stays stored.
std::vector<int> TDedOzovedUrad::ShownPlaces(const std::vector<TGridItem*>& Items, std::vector<int> Staying)
{
    // The callers tell the items staying apart from those coming back as
    // they pick them: a pass can bring back tens of thousands, and finding
    // each stored item among them again cost more than the merge.
    std::sort(Staying.begin(), Staying.end());
    std::vector<int> Places;
    Places.reserve(Items.size());
    for (const TGridItem* Item : Items)
        Places.push_back(
            Item->GetIdx() - int(std::lower_bound(Staying.begin(), Staying.end(), Item->GetIdx()) - Staying.begin()));
    return Places;
}

// Rows First .. OldEnd - 1 in view and the stored Items (ascending Idx,
// each coming to its display row in Places) fill First .. NewEnd - 1; the
// rows OldEnd .. NewEnd - 1 are empty when it starts. An item whose place
// lies beyond the rows left takes the next target row, so no stored row is
// ever lost. Row-select flags kept by shown row make room for the rows that
// come back (unselected), so every other flag stays with its row.
void TDedOzovedUrad::MergeBack(
    const std::vector<TGridItem*>& Items, const std::vector<int>& Places, int First, int OldEnd, int NewEnd)
{
    TLinesChange Change(*this);
    const bool FlagsByShownRow = !FMouseActions->GetRowSelectPersistent();
    std::vector<int> Back;
    int s = OldEnd - 1;
    int k = int(Items.size()) - 1;
    for (int t = NewEnd - 1; t >= First && k >= 0; --t) {
        if (Places[std::size_t(k)] >= t || s < First) {
            PutRowBack(t, Items[std::size_t(k)]);
            if (FlagsByShownRow)
                Back.push_back(t);
            --k;
        } else if (s < t) {
            ExchangeStoredRows(t, s);
            StoreRowHeight(t, GetRowHeights(s));
            --s;
        } else {
            --s;
        }
    }
    UpdateOwnerRows(First, NewEnd);
    // Ascending: each row's flag goes in at its final place.
    for (auto It = Back.rbegin(); It != Back.rend(); ++It)
        InsertRowSelectFlags(SelectionRowOf(*It), 1);
}

void TDedOzovedUrad::HideSelectedRows() { HideRowsBySelection(true); }
void TDedOzovedUrad::HideUnSelectedRows() { HideRowsBySelection(false); }

// The row-select state is read where the flags keep it (the real row
// while they persist); HideRowList takes the rows as shown.
void TDedOzovedUrad::HideRowsBySelection(bool Selected)
{
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    TIntList List;
    std::vector<int> Rows;
    for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r)
        if (IsCellRowSelected(SelRowOf(ShownRowOf(r))) == Selected)
            Rows.push_back(r);
    List.SetValues(std::move(Rows));
    HideRowList(&List);
}

// ---- restoring rows by real index ----

void TDedOzovedUrad::UnHideRow(int RowIndex) { UnHideRows(StoredRowOf(RowIndex), StoredRowOf(RowIndex)); }

std::vector<std::pair<int, int>> TDedOzovedUrad::ContractedSpans()
{
    std::vector<std::pair<int, int>> Spans;
    if (HasNodes())
        for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
            if (IsNode(r) && FDataViews->GetNodeState(r) && FDataViews->GetNodeSpan(r) > 1) {
                const int R = RealRowIndex(r).Value;
                Spans.emplace_back(R + 1, R + FDataViews->GetNodeSpan(r) - 1);
            }
    return Spans;
}

namespace {

bool InAnySpan(const std::vector<std::pair<int, int>>& Spans, int Row)
{
    return std::any_of(
        Spans.begin(), Spans.end(), [Row](const auto& Span) { return Row >= Span.first && Row <= Span.second; });
}

} // namespace

// A suppressing grid keeps a contracted node's rows in view at height 0:
// a row the program showed again there gets no height until the node
// opens, which gives it the height it came back with.
void TDedOzovedUrad::SuppressInContracted(const std::vector<int>& RealRows)
{
    TLinesChange Change(*this);
    if (FFilterType != ftSuppress || RealRows.empty())
        return;
    const std::vector<std::pair<int, int>> Closed = ContractedSpans();
    if (Closed.empty())
        return;
    bool Any = false;
    {
        TBulkUpdate Update(*this);
        for (int R : RealRows)
            if (InAnySpan(Closed, R) && !HiddenRowItem(StoredRowOf(R)))
                if (const int r = RealToDisplayRow(StoredRowOf(R)).Value; GetRowHeights(r) > 0) {
                    FSuppressRowSizes.Set(StoredRowOf(R), GetRowHeights(r));
                    StoreRowHeight(r, 0);
                    Any = true;
                }
    }
    if (Any)
        RowHeightsChanged();
}

void TDedOzovedUrad::UnHideRowsOf(TRealRow First, TRealRow Last, TUnHide Which)
{
    TLinesChange Change(*this);
    const int FromRow = First.Value, ToRow = Last.Value;
    TValueGuard Ccu(ccuCall, false);
    FreeHiddenRowLookup();
    if (ToRow < FromRow)
        return;
    // A contracted node keeps the rows of its span: the program's showing
    // a row there takes its own reason away and leaves the row to the node,
    // whose opening brings it back. Shown now, it would stand in view
    // inside the closed node.
    const std::vector<std::pair<int, int>> Closed
        = Which != TUnHide::Every && FFilterType == ftHide ? ContractedSpans() : std::vector<std::pair<int, int>>();
    // The rows a filter pass hid stay with the pass: it gives them back.
    std::vector<TGridItem*> Items;
    std::vector<int> Staying;
    for (int i = 0; i < NumHiddenRows(); ++i) {
        auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
        const bool InRange = Item->GetIdx() >= FromRow && Item->GetIdx() <= ToRow && !Item->GetFilterItem();
        if (InRange && InAnySpan(Closed, Item->GetIdx())) {
            if (Which == TUnHide::Program)
                Item->SetNodeItem(true);
            Staying.push_back(Item->GetIdx());
        } else if (InRange && (Which != TUnHide::NodeRows || Item->GetNodeItem())) {
            Items.push_back(Item);
        } else {
            Staying.push_back(Item->GetIdx());
        }
    }
    if (Items.empty())
        return;
    const int DispStart = FromRow - StoredBefore(FromRow);
    SortByIdx(Items);
    const std::vector<int> Places = ShownPlaces(Items, std::move(Staying));
    // Rows of the range still in view stand together from DispStart on;
    // every row of the range comes back in stored order between them.
    const int InView = std::clamp(
        RealToDisplayRow(StoredRowOf(ToRow + 1)).Value - DispStart, 0, std::max(0, DataRowEnd() - DispStart));
    const int N = int(Items.size());
    {
        TBulkUpdate Update(*this);
        InsertRowsCore(DispStart + InView, N, false, false);
        MergeBack(Items, Places, DispStart, DispStart + InView, DispStart + InView + N);
    }
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem* Item = FControlList->GetControl(i);
            Item->Row() >= StoredRowOf(FromRow) && Item->Row() <= StoredRowOf(ToRow) && !HiddenRowItem(Item->Row()))
            if (TControl* Control = Item->GetControl())
                Control->SetVisible(true);
    std::vector<int> Back;
    if (Which != TUnHide::Every)
        for (const TGridItem* Item : Items)
            Back.push_back(Item->GetIdx());
    std::unordered_set<TGridItem*> Done(Items.begin(), Items.end());
    FGridItems->DeleteWhere([&](TCollectionItem* Item) { return Done.contains(static_cast<TGridItem*>(Item)); });
    FreeHiddenRowLookup();
    SuppressInContracted(Back);
    RestoreAskedFixedRows();
    // The count setter calculated the footer's row while the rows came back,
    // when they stood in view and still among the hidden ones (a count of
    // rows took them twice): now each counts once.
    CalcAllFooters();
    // Placing waited till every row was back, and runs now: a control of a
    // hidden column goes out of view again.
    ccuCall = Ccu.Old;
    CellControlsUpdate(false);
}

// Setting the fixed rows back also takes the focus to the first normal row.
void TDedOzovedUrad::RestoreAskedFixedRows()
{
    if (TBaseGrid::GetFixedRows() < FFixedRowsMin && FFixedRowsMin < GetRowCount())
        SetFixedRows(FFixedRowsMin);
}

void TDedOzovedUrad::RestoreAskedFixedCols()
{
    if (TBaseGrid::GetFixedCols() < FFixedColsMin && FFixedColsMin < GetColCount())
        SetFixedCols(FFixedColsMin);
}

// Every stored row back in one merge over the whole grid (the store is
// read in Idx order, as the runs of consecutive rows would put it back).
// The rows a filter pass took out stay with the pass, as UnHideRows leaves
// them and as a suppressing filter keeps its own: the filter is still on,
// and switching it off or removing the pass gives them back. So do the
// rows a contracted node keeps, with the node: its opening gives them
// back, and a row the program hid there is the node's from now on.
void TDedOzovedUrad::UnHideRowsAll() { PutStoredRowsBack(false, false); }

// FilterRowsToo: every row, those of the filter levels too (the levels
// then hold nothing), as the grid does before it frees its cells.
void TDedOzovedUrad::PutStoredRowsBack(bool FilterRowsToo, bool ContractedToo)
{
    TLinesChange Change(*this);
    if (NumHiddenRows() == 0)
        return;
    TValueGuard Ccu(ccuCall, false);
    const std::vector<std::pair<int, int>> Closed
        = !ContractedToo && FFilterType == ftHide ? ContractedSpans() : std::vector<std::pair<int, int>>();
    std::vector<TGridItem*> Items;
    std::vector<int> Staying;
    Items.reserve(std::size_t(NumHiddenRows()));
    for (int i = 0; i < NumHiddenRows(); ++i) {
        auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
        if (!FilterRowsToo && !Item->GetFilterItem() && InAnySpan(Closed, Item->GetIdx())) {
            Item->SetNodeItem(true);
            Staying.push_back(Item->GetIdx());
        } else if (FilterRowsToo || !Item->GetFilterItem()) {
            Items.push_back(Item);
        } else {
            Staying.push_back(Item->GetIdx());
        }
    }
    if (Items.empty())
        return;
    SortByIdx(Items);
    const std::vector<int> Places = ShownPlaces(Items, std::move(Staying));
    {
        TBulkUpdate Update(*this);
        const int OldEnd = DataRowEnd();
        GrowRowCount(int(Items.size()));
        MergeBack(Items, Places, 0, OldEnd, DataRowEnd());
    }
    std::vector<int> Back;
    if (!ContractedToo)
        for (const TGridItem* Item : Items)
            Back.push_back(Item->GetIdx());
    std::unordered_set<TGridItem*> Done(Items.begin(), Items.end());
    FGridItems->DeleteWhere([&](TCollectionItem* Item) { return Done.contains(static_cast<TGridItem*>(Item)); });
    FreeHiddenRowLookup();
    SuppressInContracted(Back);
    // The controls of rows a pass or a node still keeps stay out of view
    // with them.
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem* Item = FControlList->GetControl(i); !HiddenRowItem(Item->Row()))
            if (TControl* Control = Item->GetControl())
                Control->SetVisible(true);
    RestoreAskedFixedRows();
    // The footer's row once the rows stand in view, as in UnHideRowsOf.
    CalcAllFooters();
    // Placing waited till every row was back, and runs now: a control of a
    // hidden column goes out of view again.
    ccuCall = Ccu.Old;
    CellControlsUpdate(false);
}

// ---- suppression ----

namespace {

void RememberSize(TIntList& Sizes, int Index, int Size)
{
    while (Sizes.Count() <= Index)
        Sizes.Add(0);
    Sizes.SetInteger(Index, Size);
}

int RememberedSize(const TIntList& Sizes, int Index)
{
    return Index >= 0 && Index < Sizes.Count() ? Sizes.GetInteger(Index) : 0;
}

} // namespace

void TDedOzovedUrad::SuppressColumn(TDisplayCol Col)
{
    const int ColIndex = Col.Value;
    if (ColIndex < 0 || ColIndex >= GetColCount() || GetColWidths(ColIndex) <= 0)
        return;
    RememberSize(*FSuppressColSizes, ColIndex, GetColWidths(ColIndex));
    SetColWidths(ColIndex, 0);
}

// The height a suppressed row had, kept by its stored row so that it
// stays with the row whatever moves around it; 0 when none is kept.
int TDedOzovedUrad::RememberedRowSize(int RowIndex)
{
    return FSuppressRowSizes.Get(RealRowIndex(ShownRowOf(RowIndex)));
}

void TDedOzovedUrad::SuppressRow(TDisplayRow Row)
{
    const int RowIndex = Row.Value;
    if (RowIndex < 0 || RowIndex >= GetRowCount() || GetRowHeights(RowIndex) <= 0)
        return;
    FSuppressRowSizes.Set(RealRowIndex(ShownRowOf(RowIndex)), GetRowHeights(RowIndex));
    TBaseGrid::SetRowHeights(RowIndex, 0);
}

// Sizing a suppressed row must neither show it while its filter or node
// keeps it out nor be lost when it comes back: the size is remembered.
// A size of 0 leaves it as it is.
void TDedOzovedUrad::SetRowHeights(int ARow, int Value)
{
    if (Value > 0 && SuppressedByView(ShownRowOf(ARow))) {
        FSuppressRowSizes.Set(RealRowIndex(ShownRowOf(ARow)), Value);
        return;
    }
    TBaseGrid::SetRowHeights(ARow, Value);
}

// Out of view at height 0 for a filter's mark or inside a contracted node,
// not for a height of 0 a program gave it.
bool TDedOzovedUrad::SuppressedByView(TDisplayRow Row)
{
    const int r = Row.Value;
    if (FFilterType != ftSuppress || r < GetFixedRows() || r >= GetRowCount() || GetRowHeights(r) != 0)
        return false;
    if (FFilteredRows.Get(RealRowIndex(Row)))
        return true;
    if (!HasNodes())
        return false;
    for (int p = FDataViews->GetParentRow(Row); p >= 0 && p != r;) {
        if (FDataViews->GetNodeState(ShownRowOf(p)))
            return true;
        const int Up = FDataViews->GetParentRow(ShownRowOf(p));
        if (Up == p)
            break;
        p = Up;
    }
    return false;
}

std::vector<int> TDedOzovedUrad::RowsSuppressedByView()
{
    std::vector<int> Rows;
    if (FFilterType != ftSuppress)
        return Rows;
    const bool Nodes = HasNodes();
    // The stored ends of the contracted nodes around the row, the innermost
    // last (spans nest).
    std::vector<int> Closed;
    for (const TDisplayRow Row : ShownRows(*this).From(ShownRowOf(GetFixedRows()))) {
        const TRealRow Real = RealRowIndex(Row);
        while (!Closed.empty() && Real.Value >= Closed.back())
            Closed.pop_back();
        if (GetRowHeights(Row.Value) == 0 && (!Closed.empty() || FFilteredRows.Get(Real)))
            Rows.push_back(Row.Value);
        if (Nodes && FDataViews->IsNode(Row) && FDataViews->GetNodeState(Row))
            Closed.push_back(Real.Value + FDataViews->GetNodeSpan(Row));
    }
    return Rows;
}

void TDedOzovedUrad::SuppressRows(TDisplayRow FromRow, TDisplayRow ToRow)
{
    TLinesChange Change(*this);
    for (TDisplayRow r : IndexRange(FromRow, ToRow))
        SuppressRow(r);
}

// Only a suppressed line (size 0) takes the size remembered for it: a line
// in view keeps its own, which may have changed since the remembered one
// was taken, or was never taken (a size of 0 would suppress the line).
void TDedOzovedUrad::UnSuppressColumn(int ColIndex)
{
    if (ColIndex >= 0 && ColIndex < GetColCount() && GetColWidths(ColIndex) == 0)
        SetColWidths(ColIndex, RememberedSize(*FSuppressColSizes, ColIndex));
}

void TDedOzovedUrad::UnSuppressRow(int RowIndex)
{
    if (RowIndex >= 0 && RowIndex < GetRowCount() && GetRowHeights(RowIndex) == 0)
        TBaseGrid::SetRowHeights(RowIndex, RememberedRowSize(RowIndex));
}

// A mark of a filter keeps a row out only in a suppressing grid: in a
// hiding one a filtered row is out of view, and a row in view is none.
void TDedOzovedUrad::UnSuppressRows(TDisplayRow First, TDisplayRow Last)
{
    const int FromRow = First.Value, ToRow = Last.Value;
    for (int r = std::max(0, FromRow); r <= ToRow && r < GetRowCount(); ++r)
        if (GetRowHeights(r) == 0
            && (FFilterType != ftSuppress || !FFilteredRows.Get(RealRowIndex(ShownRowOf(r)))))
            TBaseGrid::SetRowHeights(r, RememberedRowSize(r));
}

void TDedOzovedUrad::UnSuppressAllColumns()
{
    for (int c = 0; c < GetColCount(); ++c)
        if (GetColWidths(c) == 0 && RememberedSize(*FSuppressColSizes, c) > 0)
            SetColWidths(c, RememberedSize(*FSuppressColSizes, c));
    std::vector<int> Sizes;
    for (int c = 0; c < GetColCount(); ++c)
        Sizes.push_back(GetColWidths(c));
    FSuppressColSizes->SetValues(std::move(Sizes));
}

void TDedOzovedUrad::UnSuppressAllRows()
{
    TLinesChange Change(*this);
    {
        TBulkUpdate Update(*this);
        for (int r = 0; r < GetRowCount(); ++r)
            if (GetRowHeights(r) == 0 && RememberedRowSize(r) > 0)
                StoreRowHeight(r, RememberedRowSize(r));
    }
    RowHeightsChanged();
    for (int r = 0; r < GetRowCount(); ++r)
        FSuppressRowSizes.Set(RealRowIndex(ShownRowOf(r)), GetRowHeights(r));
}

void TDedOzovedUrad::UnSuppressAllOpenRows()
{
    TLinesChange Change(*this);
    {
        TBulkUpdate Update(*this);
        for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
            if (IsNode(ShownRowOf(r)) && FDataViews->GetNodeState(ShownRowOf(r))) {
                // A contracted node keeps its rows out of view: the rows in
                // view down to its span's last stored row (rows the program
                // hid in the span are not in view). The node row is open.
                if (GetRowHeights(r) == 0 && RememberedRowSize(r) > 0)
                    StoreRowHeight(r, RememberedRowSize(r));
                const TRealRow Last = RealRowIndex(ShownRowOf(r)) + (FDataViews->GetNodeSpan(ShownRowOf(r)) - 1);
                while (r + 1 < GetRowCount() && RealRowIndex(ShownRowOf(r + 1)) <= Last)
                    ++r;
                continue;
            }
            if (GetRowHeights(r) == 0 && RememberedRowSize(r) > 0)
                StoreRowHeight(r, RememberedRowSize(r));
        }
    }
    RowHeightsChanged();
}
