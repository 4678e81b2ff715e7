// The grid's own per-column and per-row data following a moved column or
// row: the column order, the suppressed widths, the hidden-column flags and
// widths, the texts of hidden rows, the sort column and the multi-column
// sort list, and the move of a synchronised grid.
//
// The platform grid has already moved the line sizes, the focus cell, the
// anchor and the editor position when these notifications run; they are
// not moved a second time here.

#include <algorithm>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/store/GridCompanions.h"
#include "grid/core/util/GridGuards.h"

using GridGuards::TValueGuard;

namespace {

// Takes the entry at From out and puts it in at To: the same as deleting
// it and inserting it again at To.
template <typename Seq> void RotateEntry(Seq& Items, int From, int To)
{
    const int Count = int(Items.size());
    if (From == To || From < 0 || To < 0 || From >= Count || To >= Count)
        return;
    if (From < To)
        std::rotate(Items.begin() + From, Items.begin() + From + 1, Items.begin() + To + 1);
    else
        std::rotate(Items.begin() + To, Items.begin() + From, Items.begin() + From + 1);
}

void RotateIntList(TIntList& List, int From, int To)
{
    std::vector<int> Values = List.Values();
    if (From < 0 || To < 0 || From >= int(Values.size()) || To >= int(Values.size()) || From == To)
        return;
    RotateEntry(Values, From, To);
    List.SetValues(std::move(Values));
}

} // namespace

bool TDedOzovedUrad::RowMoveOntoFooter(int ToIndex) const
{
    return FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow
        && ToIndex == GetRowCount() - 1;
}

bool TDedOzovedUrad::RowMoveRefused(int FromIndex, int ToIndex, bool Exchange)
{
    const int End = GetRowCount() - GetRowsBelowData();
    if (FromIndex >= End || ToIndex >= End)
        return true;
    if (!HasNodes() || FromIndex < GetFixedRows() || ToIndex < GetFixedRows())
        return false;
    // Spans count stored rows: a node whose row is out of view still holds
    // its rows in view.
    const TRealCol NodeCol = StoredColOf(FCellNode->GetNodeColumn());
    auto SpanAt = [&](TRealRow R) {
        const TCellGraphic* Node = ObjectByRealRow(NodeCol, R);
        return Node && Node->GetCellType() == ctNode ? Node->GetCellNode().Span : 0;
    };
    // The innermost node holding a stored row, -1 for none.
    auto Parent = [&](TRealRow R) {
        int P = -1;
        for (TRealRow k : IndexRange(StoredRowOf(GetFixedRows()), R - 1))
            if (const int Span = SpanAt(k); Span > 0 && k + Span > R)
                P = k.Value;
        return P;
    };
    const TRealRow From = RealRowIndex(ShownRowOf(FromIndex)), To = RealRowIndex(ShownRowOf(ToIndex));
    if (SpanAt(From) > 0 || SpanAt(To) > 0 || Parent(From) != Parent(To))
        return true;
    // Two rows of one node exchanged move no row between them.
    if (Exchange)
        return false;
    // Rows out of view keep their stored places while the rows in view
    // between move: a node among them would then span other rows.
    for (TRealRow R : IndexRange(std::min(From, To), std::max(From, To)))
        if (IsHiddenRow(R))
            return true;
    return false;
}

void TDedOzovedUrad::ColumnMoved(int FromIndex, int ToIndex)
{
    const int RFrom = DisplayToRealCol(ShownColOf(FromIndex)).Value;
    const int RTo = DisplayToRealCol(ShownColOf(ToIndex)).Value;
    const int AllCols = GetColCount() + FNumHidden;

    if (RFrom < FColumnOrder->Count() && RTo < FColumnOrder->Count())
        RotateIntList(*FColumnOrder, RFrom, RTo);

    if (GetEnhRowColMove()) {
        if (FSuppressColSizes->Count() > 0)
            RotateIntList(*FSuppressColSizes, FromIndex, ToIndex);
        if (FNumHidden > 0) {
            if (int(FVisibleCol.size()) < AllCols)
                FVisibleCol.resize(std::size_t(AllCols), true);
            if (int(FAllColWidths.size()) < AllCols)
                FAllColWidths.resize(std::size_t(AllCols), GetDefaultColWidth());
            RotateEntry(FVisibleCol, RFrom, RTo);
            RotateEntry(FAllColWidths, RFrom, RTo);
        }
        ColMoveFlg = true;
    }

    // The cell store is kept by real column.
    if (FNumHidden == 0)
        TBaseGrid::ColumnMoved(FromIndex, ToIndex);
    else
        TBaseGrid::ColumnMoved(RFrom, RTo);
    if (RFrom != RTo) {
        std::vector<TRealCol> Turned;
        for (const TRealCol c : IndexRange(StoredColOf(std::min(RFrom, RTo)), StoredColOf(std::max(RFrom, RTo))))
            Turned.push_back(c);
        FUndoColTags.Rotate(Turned, RFrom < RTo ? 1 : RFrom - RTo);
    }

    // A hidden row shown again has its cells in the new column order.
    if (NumHiddenRows() > 0)
        for (int i = 0; i < FGridItems->Count(); ++i) {
            TStringGrid::TStoredRow& Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->Cells();
            if (int(Cells.size()) <= std::max(RFrom, RTo) && int(Cells.size()) > std::min(RFrom, RTo))
                Cells.resize(std::size_t(std::max(RFrom, RTo)) + 1);
            RotateEntry(Cells, RFrom, RTo);
        }
    if (HasMergedAreas() && RFrom != RTo)
        MergedColsMoved([&](TRealCol c) { return MovedIndex(c, StoredColOf(RFrom), StoredColOf(RTo)); });
    if (RFrom != RTo) {
        // The grouped column's place counts the columns left of it: the
        // moved one leaves them or joins them.
        int Gap = FGroupColumn - (RFrom < FGroupColumn ? 1 : 0);
        Gap += RTo < Gap ? 1 : 0;
        GroupedColumnsMoved(
            Gap, [&](int c) { return MovedIndex(StoredColOf(c), StoredColOf(RFrom), StoredColOf(RTo)).Value; });
    }

    const int SortColumn = FSortSettings->GetColumn();
    const int NewSortColumn = MovedIndex(StoredColOf(SortColumn), StoredColOf(RFrom), StoredColOf(RTo)).Value;
    if (NewSortColumn != SortColumn)
        FSortSettings->SetColumn(NewSortColumn);

    if (FSortSettings->GetIndexShow())
        RenumberSortIndexes(RFrom, RTo, AllCols);

    if (FFloatingFooter->GetVisible() && FFooterPanel)
        FFooterPanel->Invalidate();

    if (TStringGrid* Other = FSyncGrid->GetGrid(); Other && !FSyncedMove && FSyncGrid->GetMoveColumn())
        if (auto* Partner = dynamic_cast<TDedOzovedUrad*>(Other)) {
            TValueGuard Synced(Partner->FSyncedMove, true);
            Partner->MoveColumn(FromIndex, ToIndex);
        }
}

// The sort index list follows the columns and comes out ordered by column
// position. Every position is walked, hidden ones included, and the list
// keeps only the entries written, so no stale entry stays behind.
void TDedOzovedUrad::RenumberSortIndexes(int RFrom, int RTo, int AllCols)
{
    std::vector<int> Scratch(std::size_t(std::max(AllCols, 0)), -1);
    const std::vector<int> Entries = FSortIndexes->Values();
    for (int Entry : Entries) {
        const int Column = int(unsigned(Entry) & 0xFFFFu);
        if (Column < int(Scratch.size()))
            Scratch[std::size_t(Column)] = Entry;
    }
    RotateEntry(Scratch, RFrom, RTo);
    std::vector<int> Renumbered;
    Renumbered.reserve(Entries.size());
    for (int p = 0; p < int(Scratch.size()); ++p)
        if (Scratch[std::size_t(p)] != -1)
            Renumbered.push_back(int(unsigned(p) | (unsigned(Scratch[std::size_t(p)]) & 0xFFFF0000u)));
    FSortIndexes->SetValues(std::move(Renumbered));
}

void TDedOzovedUrad::RowMoved(int FromIndex, int ToIndex)
{
    // The footer row of a fixed-last-row footer never takes another row's
    // place by a drag. MoveRow refuses such a move before the platform runs;
    // the platform's own row deletion moves rows behind the last one through
    // here too and must go on, or the footer row would be deleted instead.
    if (GetGridState() == gsRowMoving && RowMoveOntoFooter(ToIndex))
        return;

    {
        TMovedEvent Saved = std::move(OnRowMoved);
        OnRowMoved = nullptr;
        struct TRestore {
            TMovedEvent& Target;
            TMovedEvent& Saved;
            ~TRestore() { Target = std::move(Saved); }
        } Restore { OnRowMoved, Saved };
        TBaseGrid::RowMoved(FromIndex, ToIndex);
    }

    if (GetEnhRowColMove())
        ColMoveFlg = true;

    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);

    if (TStringGrid* Other = FSyncGrid->GetGrid(); Other && !FSyncedMove && FSyncGrid->GetMoveRow())
        if (auto* Partner = dynamic_cast<TDedOzovedUrad*>(Other)) {
            TValueGuard Synced(Partner->FSyncedMove, true);
            Partner->MoveRow(FromIndex, ToIndex);
        }
}
