// Columns of the string grid that come, go, move and change places.
// Columns are stored (real) columns unless said otherwise; the cells of
// rows stored as hidden follow every change, so a hidden row comes back
// with its texts in the right columns.

#include <algorithm>
#include <vector>

#include "grid/core/objects/ControlList.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/SysUtils.h"

using GridGuards::TBulkUpdate;
using GridGuards::TValueGuard;

namespace {

void FreeProperties(TObject* Object)
{
    if (auto* Props = dynamic_cast<TCellProperties*>(Object)) {
        if (Props->GetOwnsGraphicObject())
            delete Props->GetGraphicObject();
        delete Props;
    }
}

// The recorded column order (entry i: the index the column at stored
// column i had before any move) kept in step with columns that come and
// go, so that it stays an order of the columns there are. New columns
// take the first indexes after the column before them.
void OrderInsert(std::vector<int>& Values, int At, int Count)
{
    if (Values.empty() || At > int(Values.size()))
        return;
    const int First = At > 0 ? Values[std::size_t(At - 1)] + 1 : 0;
    for (int& v : Values)
        if (v >= First)
            v += Count;
    for (int n = 0; n < Count; ++n)
        Values.insert(Values.begin() + At + n, First + n);
}

void OrderRemove(std::vector<int>& Values, int At, int Count)
{
    if (Values.empty() || At >= int(Values.size()))
        return;
    const int End = std::min(int(Values.size()), At + Count);
    std::vector<int> Gone(Values.begin() + At, Values.begin() + End);
    Values.erase(Values.begin() + At, Values.begin() + End);
    for (int& v : Values)
        v -= int(std::count_if(Gone.begin(), Gone.end(), [&](int g) { return g < v; }));
}

// While grouped the grouped column's entry is out of the order (the
// entries after it closed up) and kept aside: put back at the column's
// place it gives the order as it would stand with the column in the grid.
std::vector<int> WithGroupEntry(std::vector<int> Values, int Place, int Entry)
{
    for (int& v : Values)
        if (v >= Entry)
            ++v;
    Values.insert(Values.begin() + Place, Entry);
    return Values;
}

// And taken out again from its place: the entry to keep aside.
int TakeGroupEntry(std::vector<int>& Values, int Place)
{
    const int Entry = Values[std::size_t(Place)];
    Values.erase(Values.begin() + Place);
    for (int& v : Values)
        if (v > Entry)
            --v;
    return Entry;
}

} // namespace

// Removed columns have left the order already: it is no longer than the
// columns that stay.
void TDedOzovedUrad::ColumnOrderCut(int FromCol)
{
    if (FromCol < FColumnOrder->Count())
        OrderColsRemoved(FromCol, FColumnOrder->Count() - FromCol);
}

bool TDedOzovedUrad::GroupEntryAside() const
{
    return FGroupColumn > 0 && FGroupColumnId >= 0 && FColumnOrder->Count() > 0
        && FGroupColumn <= FColumnOrder->Count();
}

void TDedOzovedUrad::OrderColsInserted(int ColIndex, int CCount)
{
    std::vector<int> Values = FColumnOrder->Values();
    if (GroupEntryAside()) {
        // A column inserted at the grouped column's place stands right of
        // it when it comes back, and is numbered after it.
        Values = WithGroupEntry(std::move(Values), FGroupColumn, FGroupColumnId);
        OrderInsert(Values, ColIndex < FGroupColumn ? ColIndex : ColIndex + 1, CCount);
        FGroupColumnId = TakeGroupEntry(Values, ColIndex < FGroupColumn ? FGroupColumn + CCount : FGroupColumn);
    } else {
        OrderInsert(Values, ColIndex, CCount);
    }
    FColumnOrder->SetValues(std::move(Values));
}

void TDedOzovedUrad::OrderColsRemoved(int ColIndex, int CCount)
{
    if (CCount <= 0)
        return;
    std::vector<int> Values = FColumnOrder->Values();
    if (GroupEntryAside()) {
        // The columns going stand one further right of the grouped column's
        // place once it is back in; from the right, so the places still to
        // go keep their numbers.
        Values = WithGroupEntry(std::move(Values), FGroupColumn, FGroupColumnId);
        for (int c = ColIndex + CCount - 1; c >= ColIndex; --c)
            OrderRemove(Values, c < FGroupColumn ? c : c + 1, 1);
        FGroupColumnId = TakeGroupEntry(Values, FGroupColumn - std::clamp(FGroupColumn - ColIndex, 0, CCount));
    } else {
        OrderRemove(Values, ColIndex, CCount);
    }
    FColumnOrder->SetValues(std::move(Values));
}

void TDedOzovedUrad::InsertCols(int ColIndex, int CCount)
{
    TLinesChange Change(*this);
    if (ColIndex < 0 || CCount <= 0)
        return;
    ColIndex = std::min(ColIndex, GetAllColCount());
    TBulkUpdate Update(*this);
    SetColCount(GetColCount() + CCount);
    // The arrays grew at their end; the new columns belong at ColIndex.
    FVisibleCol.erase(FVisibleCol.end() - CCount, FVisibleCol.end());
    FVisibleCol.insert(FVisibleCol.begin() + ColIndex, std::size_t(CCount), true);
    FAllColWidths.erase(FAllColWidths.end() - CCount, FAllColWidths.end());
    FAllColWidths.insert(FAllColWidths.begin() + ColIndex, std::size_t(CCount), GetDefaultColWidth());
    InsertStoredCols(ColIndex, CCount);
    FUndoColTags.Insert(StoredColOf(ColIndex), CCount);
    OrderColsInserted(ColIndex, CCount);
    for (int i = 0; i < NumHiddenRows(); ++i) {
        TStringGrid::TStoredRow& Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->Cells();
        if (ColIndex < int(Cells.size()))
            Cells.insert(Cells.begin() + ColIndex, std::size_t(CCount), TStringGrid::TCellSlot());
    }
    if (HasMergedAreas()) {
        const TRealCol At = StoredColOf(ColIndex);
        MergedColsMoved([&](TRealCol c) { return c >= At ? c + CCount : c; });
    }
    // Filter conditions follow their columns.
    for (int i = 0; i < FFilter->Count(); ++i)
        if (TFilterData* Data = FFilter->GetItem(i); Data->GetColumn() >= ColIndex)
            Data->SetColumn(Data->GetColumn() + CCount);
    // A column inserted at the grouped column's place stands right of it
    // when it comes back.
    GroupedColumnsMoved(ColIndex < FGroupColumn ? FGroupColumn + CCount : FGroupColumn,
        [&](int c) { return c >= ColIndex ? c + CCount : c; });
    const int Shown = RealToDisplayCol(StoredColOf(ColIndex)).Value;
    for (int d = GetColCount() - 1; d >= Shown + CCount; --d)
        SetColWidths(d, GetColWidths(d - CCount));
    for (int d = Shown; d < Shown + CCount && d < GetColCount(); ++d)
        SetColWidths(d, GetDefaultColWidth());
}

void TDedOzovedUrad::RemoveCols(int ColIndex, int CCount)
{
    TLinesChange Change(*this);
    if (ColIndex < 0 || ColIndex >= GetAllColCount())
        return;
    CCount = std::min(CCount, GetAllColCount() - ColIndex);
    if (CCount <= 0)
        return;
    // The group headers' values must not go with a column they stand in.
    GroupedColumnsGoing(ColIndex, CCount);
    NodeColumnsGoing(ColIndex, CCount);
    int Visible = 0;
    for (int c = ColIndex; c < ColIndex + CCount; ++c)
        Visible += ColVisibleFlag(StoredColOf(c));
    TBulkUpdate Update(*this);
    // The platform grid cannot do without a column: when every shown
    // column goes, an empty one takes their place.
    if (Visible >= GetColCount())
        InsertCols(StoredColOf(GetAllColCount()), 1);
    std::vector<int> Shown;
    for (int c = ColIndex; c < ColIndex + CCount; ++c)
        if (ColVisibleFlag(StoredColOf(c)))
            Shown.push_back(RealToDisplayCol(StoredColOf(c)).Value);
    // The removed cells' properties go, in every stored row and hidden row.
    for (int r = 0; r < GetStoredRowCount(); ++r)
        for (int c = ColIndex; c < std::min(ColIndex + CCount, GetStoredColCount(r)); ++c)
            FreeProperties(GetStoredObject(c, r));
    DeleteStoredCols(ColIndex, CCount);
    OrderColsRemoved(ColIndex, CCount);
    {
        std::vector<TRealCol> Gone;
        for (const TRealCol c : IndexRange(StoredColOf(ColIndex), StoredColOf(ColIndex + CCount - 1)))
            Gone.push_back(c);
        FUndoColTags.Remove(Gone);
    }
    for (int i = 0; i < NumHiddenRows(); ++i) {
        TStringGrid::TStoredRow& Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->Cells();
        for (int c = ColIndex; c < std::min(ColIndex + CCount, int(Cells.size())); ++c)
            FreeProperties(Cells[std::size_t(c)].Object);
        if (ColIndex < int(Cells.size()))
            Cells.erase(Cells.begin() + ColIndex, Cells.begin() + std::min(int(Cells.size()), ColIndex + CCount));
    }
    if (HasMergedAreas()) {
        const TRealCol First = StoredColOf(ColIndex);
        MergedColsMoved([&](TRealCol c) -> std::optional<TRealCol> {
            if (c < First)
                return c;
            if (c - First < CCount)
                return std::nullopt;
            return c - CCount;
        });
    }
    // Filter conditions on the columns after the removed ones follow them;
    // those on the removed ones go.
    const bool Refilter = DropFilterConditions(ColIndex, CCount);
    for (int i = 0; i < FFilter->Count(); ++i)
        if (TFilterData* Data = FFilter->GetItem(i); Data->GetColumn() >= ColIndex + CCount)
            Data->SetColumn(Data->GetColumn() - CCount);
    GroupedColumnsMoved(FGroupColumn - std::clamp(FGroupColumn - ColIndex, 0, CCount), [&](int c) {
        return c < ColIndex ? c : c < ColIndex + CCount ? -1 : c - CCount;
    });
    for (auto d = Shown.rbegin(); d != Shown.rend(); ++d)
        for (int i = *d; i < GetColCount() - 1; ++i)
            SetColWidths(i, GetColWidths(i + 1));
    FNumHidden -= CCount - Visible;
    FVisibleCol.erase(FVisibleCol.begin() + ColIndex, FVisibleCol.begin() + ColIndex + CCount);
    FAllColWidths.erase(FAllColWidths.begin() + ColIndex, FAllColWidths.begin() + ColIndex + CCount);
    {
        TValueGuard Removed(FColumnsRemoved, true);
        SetColCount(GetColCount() - Visible);
    }
    DoCellsChanged(TRect(ColIndex, 0, ColIndex + CCount, GetRowCount() - 1));
    if (Refilter)
        RefilterAfterConditionsGone();
}

// A condition whose column goes leaves the filter: kept, it would name the
// column that slides into its place, or none, the next time the filter
// runs. True when the active filter lost one.
bool TDedOzovedUrad::DropFilterConditions(int ColIndex, int CCount)
{
    bool Dropped = false;
    for (int i = FFilter->Count() - 1; i >= 0; --i)
        if (const int c = FFilter->GetItem(i)->GetColumn(); c >= ColIndex && c - ColIndex < CCount) {
            FFilter->Delete(i);
            Dropped = true;
        }
    return Dropped && FFilterActive;
}

// The rows the filter keeps out of view answer to the conditions left: it
// runs again, as after rows removed under it (with none left every row
// comes back, the filter still on).
void TDedOzovedUrad::RefilterAfterConditionsGone()
{
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    const TValueGuard Again(FFilterPassesAgain, true);
    FDataViews->SetFilterActive(false);
    FDataViews->SetFilterActive(true);
}

void TDedOzovedUrad::RemoveSelectedCols()
{
    TLinesChange Change(*this);
    TBulkUpdate Update(*this);
    if (FMouseActions->GetDisjunctColSelect()) {
        for (int c = GetColCount() - 1; c >= GetFixedCols(); --c)
            if (const TRealCol Real = DisplayToRealCol(ShownColOf(c)); IsCellColSelected(Real)) {
                RemoveCols(Real, 1);
                FColSelect.Remove({ Real });
            }
        return;
    }
    const TShownRect Sel = ShownSelection().Normalised();
    // From the right, so the display columns to go keep their numbers.
    for (TDisplayCol c = Sel.Right; c >= Sel.Left; --c)
        RemoveCols(DisplayToRealCol(c), 1);
}

void TDedOzovedUrad::RemoveUnSelectedCols()
{
    TLinesChange Change(*this);
    {
        TBulkUpdate Update(*this);
        if (FMouseActions->GetDisjunctColSelect()) {
            for (int c = GetColCount() - 1; c >= GetFixedCols(); --c)
                if (const TRealCol Real = DisplayToRealCol(ShownColOf(c)); !IsCellColSelected(Real)) {
                    RemoveCols(Real, 1);
                    FColSelect.Remove({ Real });
                }
        } else {
            const TShownRect Sel = ShownSelection().Normalised();
            for (TDisplayCol c = ShownCols(*this).Last(); c > Sel.Right; --c)
                RemoveCols(DisplayToRealCol(c), 1);
            for (TDisplayCol c = Sel.Left - 1; c >= ShownColOf(GetFixedCols()); --c)
                RemoveCols(DisplayToRealCol(c), 1);
        }
    }
    ClearColSelect();
}

// The cells of two stored columns change places everywhere they are kept.
void TDedOzovedUrad::ExchangeColumnData(int ACol1, int ACol2)
{
    TLinesChange Change(*this);
    ExchangeStoredCols(ACol1, ACol2);
    FUndoColTags.Exchange(StoredColOf(ACol1), StoredColOf(ACol2));
    if (std::max(ACol1, ACol2) < FColumnOrder->Count()) {
        const int First1 = FColumnOrder->GetInteger(ACol1);
        FColumnOrder->SetInteger(ACol1, FColumnOrder->GetInteger(ACol2));
        FColumnOrder->SetInteger(ACol2, First1);
    }
    for (int i = 0; i < NumHiddenRows(); ++i) {
        TStringGrid::TStoredRow& Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->Cells();
        const std::size_t Need = std::size_t(std::max(ACol1, ACol2)) + 1;
        if (Cells.size() <= std::size_t(std::min(ACol1, ACol2)))
            continue;
        if (Cells.size() < Need)
            Cells.resize(Need);
        std::swap(Cells[std::size_t(ACol1)], Cells[std::size_t(ACol2)]);
    }
    if (GetHasCellProps())
        for (int r = 0; r < GetStoredRowCount(); ++r)
            for (int c : { ACol1, ACol2 })
                if (auto* Props = dynamic_cast<TCellProperties*>(GetStoredObject(c, r)))
                    Props->SetOwnerCol(c);
    if (HasMergedAreas()) {
        const TRealCol Col1 = StoredColOf(ACol1), Col2 = StoredColOf(ACol2);
        MergedColsMoved([&](TRealCol c) { return c == Col1 ? Col2 : c == Col2 ? Col1 : c; });
    }
}

void TDedOzovedUrad::SwapColumns(int ACol1, int ACol2)
{
    TLinesChange Change(*this);
    if (ACol1 == ACol2 || ACol1 < 0 || ACol2 < 0 || ACol1 >= GetAllColCount() || ACol2 >= GetAllColCount())
        return;
    TBulkUpdate Update(*this);
    ExchangeColumnData(ACol1, ACol2);
    GroupedColumnsMoved(FGroupColumn, [&](int c) { return c == ACol1 ? ACol2 : c == ACol2 ? ACol1 : c; });
    const int Width1 = GetAllColWidths(StoredColOf(ACol1)), Width2 = GetAllColWidths(StoredColOf(ACol2));
    SetAllColWidths(StoredColOf(ACol1), Width2);
    SetAllColWidths(StoredColOf(ACol2), Width1);
    const int SortColumn = FSortSettings->GetColumn();
    if (SortColumn == ACol1)
        FSortSettings->SetColumn(ACol2);
    else if (SortColumn == ACol2)
        FSortSettings->SetColumn(ACol1);
    // Filter conditions follow their columns.
    for (int i = 0; i < FFilter->Count(); ++i) {
        TFilterData* Data = FFilter->GetItem(i);
        if (Data->GetColumn() == ACol1)
            Data->SetColumn(ACol2);
        else if (Data->GetColumn() == ACol2)
            Data->SetColumn(ACol1);
    }
    if (FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem* Item = FControlList->GetControl(i);
            if (Item->Col() == StoredColOf(ACol1))
                Item->MoveTo(StoredColOf(ACol2), Item->Row());
            else if (Item->Col() == StoredColOf(ACol2))
                Item->MoveTo(StoredColOf(ACol1), Item->Row());
        }
        CellControlsUpdate(false);
    }
}

void TDedOzovedUrad::MoveColumn(int FromIndex, int ToIndex)
{
    TLinesChange Change(*this);
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= GetColCount()
        || ToIndex >= GetColCount())
        return;
    // Enhanced for the time of the move: the hidden-column flags and widths
    // must turn with the cells, which are kept by stored column.
    TValueGuard Enhanced(FEnhRowColMove, true);
    // The order as it stands before the first move: every column in its place.
    if (FColumnOrder->Count() == 0)
        for (int c = 0; c < GetAllColCount(); ++c)
            FColumnOrder->Add(c);
    const bool Split = FGroupColumn != -1 && (FGrouping->GetMergeHeader() || FGrouping->GetMergeSummary());
    if (Split)
        FDataViews->SplitGroupRows();
    // The group headers' values stay in their own column, which the
    // grouping follows: copied into the column moved to the first place,
    // they would overwrite what its header cells hold and be read back from
    // a column the grouping does not know.
    const int RFrom = DisplayToRealCol(ShownColOf(FromIndex)).Value;
    const int RTo = DisplayToRealCol(ShownColOf(ToIndex)).Value;
    TBaseGrid::MoveColumn(FromIndex, ToIndex);
    // Filter conditions follow their columns.
    for (int i = 0; i < FFilter->Count(); ++i) {
        TFilterData* Data = FFilter->GetItem(i);
        const int c = Data->GetColumn();
        if (c == RFrom)
            Data->SetColumn(RTo);
        else if (RTo < RFrom && c >= RTo && c < RFrom)
            Data->SetColumn(c + 1);
        else if (RTo > RFrom && c > RFrom && c <= RTo)
            Data->SetColumn(c - 1);
    }
    // The cells moved by stored column, hidden columns between included.
    if (FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem* Item = FControlList->GetControl(i);
            Item->MoveTo(MovedIndex(Item->Col(), StoredColOf(RFrom), StoredColOf(RTo)), Item->Row());
        }
        CellControlsUpdate(false);
    }
    if (Split)
        FDataViews->MergeGroupRows();
}

void TDedOzovedUrad::MergeCols(int ColIndex1, int ColIndex2, const String& Separator)
{
    if (ColIndex1 == ColIndex2 || ColIndex1 < 0 || ColIndex2 < 0 || ColIndex1 >= GetAllColCount()
        || ColIndex2 >= GetAllColCount())
        return;
    // Both columns' texts are read and joined: an edit in either ends first.
    EndEditReadIn(StoredColOf(ColIndex1), StoredColOf(ColIndex1));
    EndEditReadIn(StoredColOf(ColIndex2), StoredColOf(ColIndex2));
    TLinesChange Change(*this);
    // The second column goes from every row, so every stored row's texts are
    // joined, rows out of view too; the spare row a preview footer adds
    // holds none and gets none.
    {
        TBulkUpdate Update(*this);
        const TRealCol Into = StoredColOf(ColIndex1), From = StoredColOf(ColIndex2);
        // The column's texts are new ones: undo gives none of its old back.
        if (GetUndoRedo())
            GetUndoRedo()->EndEntriesOf(Into, StoredRowOf(-1));
        for (int r = GetFixedRows(); r < TotalRowCount() - FooterSpareRows(); ++r) {
            const TRealRow Row = StoredRowOf(r);
            SetCellsEx(Into, Row, Trim(GetCellsEx(Into, Row) + Separator + GetCellsEx(From, Row)));
        }
    }
    RemoveCols(StoredColOf(ColIndex2), 1);
}
