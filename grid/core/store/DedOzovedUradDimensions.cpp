// The string grid's counts and fixed regions: the count setters with their
// per-column arrays, fixed lines that survive a grid without normal lines,
// the floating footer's row, forced scroll bars, resize permission and zoom.

#include <algorithm>
#include <limits>
#include <optional>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/objects/ControlList.h"
#include "grid/core/store/GridCompanions.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Window.h"

namespace {

// Raises a flag for one scope; an exception cannot leave it set.
struct TFlagGuard {
    bool& Flag;
    bool Old;
    explicit TFlagGuard(bool& F) : Flag(F), Old(F) { Flag = true; }
    ~TFlagGuard() { Flag = Old; }
};

bool IsFlatScrollType(TScrollType Type) { return Type == ssFlat || Type == ssEncarta || Type == ssMetro; }

} // namespace

// ---- counts ----

void TDedOzovedUrad::SetRowCount(int Value)
{
    TLinesChange Change(*this);
    // A lower count may be reached by a row operation below, whose own
    // counts on the way (rows of a span brought into view, then the rows
    // cut) are no counts the program asked for: the handler hears the
    // request once, (current count, Value), and sees the grid as it was.
    // A grid being destroyed stays silent: its form may be half gone.
    const auto Announce = [&] {
        if (OnRowCountChange && Value != GetRowCount() && !FRowCountChangeFired && !TBaseGrid::IsDestroying())
            InEditHandler([&] { OnRowCountChange(this, GetRowCount(), Value); });
    };
    // With nodes the cut goes the removal's road too: the spans holding cut
    // rows count only the rows that stay, and a node row cut takes its
    // span's rows along (CutRowsWithNodes).
    if (!FRowStatesHeld && Value < GetRowCount() && HasNodes() && !FNodeRowsHeld && !TBaseGrid::IsDestroying()) {
        const int Cut = GetRowCount() - Value;
        const int First = DataRowEnd() - Cut;
        if (First >= GetFixedRows() && CutReachesNodes(First, Cut)) {
            Announce();
            const GridGuards::TValueGuard<bool> Fired(FRowCountChangeFired, true);
            CutRowsWithNodes(First, Cut);
            return;
        }
    }
    // Rows out of view after the rows a lower count cuts keep their order
    // behind the rows that stay, with what is kept by their stored rows:
    // the cut is a removal of the last rows in view, which moves them up.
    // Left at their stored places they would come back past the end, over
    // the rows a higher count brings.
    if (!FRowStatesHeld && Value < GetRowCount() && NumHiddenRows() > 0 && !TBaseGrid::IsDestroying()) {
        const int Cut = GetRowCount() - Value;
        const int First = DataRowEnd() - Cut;
        // A cut through a node's span the removal would refuse (one the
        // road above does not take, while an operation holds the node
        // rows): the count then goes down as it always did.
        if (First >= GetFixedRows() && HiddenRowsAfter(RealRowIndex(ShownRowOf(First))) && !RunCutsNode(First, Cut)) {
            Announce();
            const GridGuards::TValueGuard<bool> Fired(FRowCountChangeFired, true);
            DeleteRowsCore(ShownRowOf(First), Cut);
            return;
        }
    }
    const int OldCount = GetRowCount();
    const int OldAll = GetAllRowCount();
    const int OldRow = GetRow();
    const int LastHeight = OldCount > 0 ? GetRowHeights(OldCount - 1) : GetDefaultRowHeight();
    Announce();
    if (OldCount == GetFixedRows() && FFixedRowAlways && IsSelectionHidden())
        UnHideSelection();
    // A focus cell outside the grid comes back to the first normal cell.
    if (GetCol() == GetColCount() || GetRow() == OldCount) {
        if (GetFixedCols() < GetColCount() && GetFixedRows() < OldCount)
            FocusCell(ShownColOf(GetFixedCols()), ShownRowOf(GetFixedRows()));
    }

    TBaseGrid::SetRowCount(Value);

    // Every row new at the end remembers the height it came with, by its
    // stored row.
    int First = GetRowCount();
    while (First > 0 && !FSuppressRowSizes.Holds(RealRowIndex(ShownRowOf(First - 1))))
        --First;
    for (int r = First; r < GetRowCount(); ++r)
        FSuppressRowSizes.Set(RealRowIndex(ShownRowOf(r)), GetRowHeights(r));
    // Only when the platform holds fewer fixed rows than asked: applying the
    // count moves the focus to the first normal row.
    if (FFixedRowAlways && FFixedRowsMin < GetRowCount() && TBaseGrid::GetFixedRows() != FFixedRowsMin)
        SetFixedRows(FFixedRowsMin);
    // A grid emptied of its data rows (removed, filtered or hidden) had its
    // fixed rows lowered by the platform; the rows that come back must not
    // take the header row for one of theirs.
    if (!IsLoading())
        RestoreAskedFixedRows();
    FMaxRowCount = std::max(FMaxRowCount, GetRowCount());
    FNormalRowCount = GetRowCount();

    if (FFooterPanel)
        FFooterPanel->Invalidate();
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
    ApplyScrollBarAlways(false);
    if (IsFlatScrollType(FScrollType)) {
        SyncFlatVertScrollBar();
        SyncFlatHorzScrollBar();
    }
    if (FFloatingFooter->GetVisible() && GetRowCount() != OldCount && !TBaseGrid::IsDestroying()) {
        KeepFooterRowLast(OldCount, LastHeight);
        // Rows gone from under a focus on a data row leave it on the
        // footer's row (or the spare row), which the footer takes away with
        // whatever is typed there: the focus goes to the last data row. As
        // it is: the count changes in the middle of row operations whose
        // merged areas and flags are not settled yet, so no cell is asked
        // whether it takes the focus (callers that place the focus
        // afterwards still do).
        if (GetRowCount() < OldCount && OldRow < OldCount - 1 && GetRow() == GetRowCount() - 1
            && GetRowCount() - 2 >= GetFixedRows())
            ForceFocusRow(GetRowCount() - 2);
    }
    // After the footer's row has moved up out of them.
    if (GetRowCount() < OldCount) {
        FreeCutRows(GetRowCount(), OldCount);
        // A row the count brings back later is a new one: not modified,
        // enabled, no filter's, and no undo entry names it. The flags are
        // kept by stored row, so those past the store's end are the cut
        // rows' (a row operation that lowers the count has moved its own
        // rows' flags already).
        const int End = FRowsInTransit ? std::numeric_limits<int>::max() : GetAllRowCount();
        for (int Real = End; Real < std::max(FModifiedRows.Count(), FEnabledRows.Count()); ++Real) {
            FModifiedRows.Set(StoredRowOf(Real), false);
            FEnabledRows.Set(StoredRowOf(Real), true);
        }
        for (int Real = End; Real < FFilteredRows.Count(); ++Real)
            FFilteredRows.Set(StoredRowOf(Real), false);
        for (int Real = End; Real < FUndoRowTags.Count(); ++Real)
            EndUndoOfRow(StoredRowOf(Real));
        // A merged area reaching into the cut rows keeps the rows that stay
        // (its base alone is no area): left spanning them, it would take in
        // the empty rows a higher count brings.
        if (!FRowStatesHeld && HasMergedAreas()) {
            std::vector<TRealRow> Cut;
            for (int Real = GetAllRowCount(); Real < OldAll; ++Real)
                Cut.push_back(StoredRowOf(Real));
            MergedRowsRemoved(Cut);
        }
        // So is their selection, kept by stored row or by row in view.
        if (!FRowsInTransit) {
            const int SelEnd = FMouseActions->GetRowSelectPersistent() ? GetAllRowCount() : GetRowCount();
            std::vector<TSelRow> Gone;
            for (int r = SelEnd; r < FRowSelect.Count(); ++r)
                Gone.push_back(SelectionRowOf(r));
            RemoveRowSelectFlags(Gone);
        }
        // The cut cells' controls go with them, as a removed row's do:
        // hidden and out of the list, which would otherwise show them held
        // by no cell. A row operation lowering the count on its way has
        // dropped its removed rows' controls already, and the rows past the
        // end it holds in transit are still its own.
        if (!FRowStatesHeld && !FRowsInTransit)
            DropCutRowControls();
    }
}

void TDedOzovedUrad::DropCutRowControls()
{
    const TRealRow End = StoredRowOf(GetAllRowCount());
    // A control whose cell moved before the cut (the floating footer's row
    // moves up out of it) is held by a cell still: its entry follows it.
    const auto HeldAt = [this](const TControl* Control) -> std::optional<std::pair<TRealCol, TRealRow>> {
        for (TRealRow R : StoredRows(*this))
            for (TRealCol c : StoredCols(*this))
                if (const TCellProperties* p = StoredPropertiesAt(c, R); p && p->GetControl() == Control)
                    return std::pair(c, R);
        return std::nullopt;
    };
    for (int i = FControlList->Count() - 1; i >= 0; --i) {
        TControlItem* Item = FControlList->GetControl(i);
        if (Item->Row() < End)
            continue;
        TControl* Control = Item->GetControl();
        if (const auto At = Control ? HeldAt(Control) : std::nullopt) {
            Item->MoveTo(At->first, At->second);
            continue;
        }
        if (Control)
            Control->SetVisible(false);
        FControlList->RemoveControl(i);
        FNumCellControls = std::max(0, FNumCellControls - 1);
    }
}

// A span holding a cut row holds the first one too (a span is a run of
// stored rows); rows out of every span (as rows a raw count added) are cut
// as before.
bool TDedOzovedUrad::CutReachesNodes(int First, int Cut)
{
    if (FDataViews->GetParentRow(ShownRowOf(First)) >= 0)
        return true;
    for (int r = First; r < First + Cut; ++r)
        if (FDataViews->IsNode(ShownRowOf(r)))
            return true;
    return false;
}

// A node row cut takes every row of its span along, those out of view too
// (a contracted node's, those the program hid or a filter pass took out):
// left behind, they would stand in no node, a group's rows without their
// value. They come into view first, so the removal sees whole spans; the
// rows in view from First on are then exactly the rows that go.
void TDedOzovedUrad::CutRowsWithNodes(int First, int Cut)
{
    TLinesChange Change(*this);
    std::vector<std::pair<TRealRow, TRealRow>> Spans;
    for (int r = First; r < First + Cut; ++r)
        if (const int Span = FDataViews->GetNodeSpan(ShownRowOf(r)); Span > 1) {
            const TRealRow Real = RealRowIndex(ShownRowOf(r));
            Spans.emplace_back(Real + 1, Real + (Span - 1));
        }
    if (Spans.empty()) {
        DeleteRowsCore(ShownRowOf(First), Cut);
        return;
    }
    GridGuards::TBulkUpdate Update(*this);
    for (const auto& [From, To] : Spans) {
        // A filter pass's rows of a cut span go with the span rather than
        // come back with the pass.
        for (int i = 0; i < NumHiddenRows(); ++i)
            if (auto* Item = static_cast<TGridItem*>(FGridItems->GetItem(i));
                Item->GetIdx() >= From.Value && Item->GetIdx() <= To.Value)
                Item->SetFilterItem(false);
        UnHideRowsOf(From, To, TUnHide::Every);
    }
    DeleteRowsCore(ShownRowOf(First), DataRowEnd() - First);
}

bool TDedOzovedUrad::HiddenRowsAfter(TRealRow Real) const
{
    for (int i = 0; i < NumHiddenRows(); ++i)
        if (static_cast<TGridItem*>(FGridItems->GetItem(i))->GetIdx() > Real.Value)
            return true;
    return false;
}

// The lines a lower count cuts are gone, not kept aside: a count raised
// later brings empty lines, as a program that raises it expects, and the
// looks and objects of the cut cells are freed rather than left to come
// back on cells that never had them.
void TDedOzovedUrad::FreeCutCell(TStringGrid::TCellSlot& Cell)
{
    // An object the program put in is the program's; the grid frees only
    // the properties it made (and the graphics they own).
    if (auto* Props = dynamic_cast<TCellProperties*>(Cell.Object)) {
        if (Props->GetOwnsGraphicObject())
            delete Props->GetGraphicObject();
        delete Props;
    }
    Cell = TStringGrid::TCellSlot();
}

void TDedOzovedUrad::FreeCutRows(int FromRow, int ToRow)
{
    TLinesChange Change(*this);
    for (int r = FromRow; r < ToRow && r < GetStoredRowCount(); ++r) {
        TStoredRow Row = TakeStoredRow(r);
        for (TCellSlot& Cell : Row)
            FreeCutCell(Cell);
    }
}

// Every row's cells from stored column FromCol on, the rows out of view
// too.
void TDedOzovedUrad::FreeCutColumns(int FromCol)
{
    TLinesChange Change(*this);
    const auto Cut = [this, FromCol](TStoredRow& Row) {
        if (int(Row.size()) <= FromCol)
            return;
        for (std::size_t c = std::size_t(FromCol); c < Row.size(); ++c)
            FreeCutCell(Row[c]);
        Row.resize(std::size_t(FromCol));
    };
    for (int r = 0; r < GetStoredRowCount(); ++r) {
        if (GetStoredColCount(r) <= FromCol)
            continue;
        TStoredRow Row = TakeStoredRow(r);
        Cut(Row);
        PutStoredRow(r, std::move(Row));
    }
    for (int i = 0; i < FGridItems->Count(); ++i)
        Cut(static_cast<TGridItem*>(FGridItems->GetItem(i))->Cells());
}

// The floating footer shows the grid's last row: its texts and objects move
// from the old last row to the new one, and so do its flags (kept by stored
// row), so the row new in its old place is not taken for modified or
// disabled. The old row stays in the store even when the grid shrank past
// it, so nothing is lost on the way.
void TDedOzovedUrad::KeepFooterRowLast(int OldRowCount, int LastHeight)
{
    TLinesChange Change(*this);
    const int From = OldRowCount - 1;
    const int To = GetRowCount() - 1;
    if (From < 0 || From == To)
        return;
    // Shrinking, the row it lands on is cut: its flags go past the end,
    // where the count setter drops them.
    if (!FRowStatesHeld)
        ExchangeRowFlags(From, To, RealRowIndex(ShownRowOf(From)), RealRowIndex(ShownRowOf(To)));
    for (int c = 0; c < GetAllColCount(); ++c) {
        // The row replaced by the footer row gives up its properties; they
        // would otherwise be lost with nobody to free them.
        if (auto* Old = dynamic_cast<TCellProperties*>(GetStoredObject(c, To))) {
            if (Old->GetOwnsGraphicObject())
                delete Old->GetGraphicObject();
            delete Old;
        }
        TObject* Moved = GetStoredObject(c, From);
        if (auto* Props = dynamic_cast<TCellProperties*>(Moved))
            Props->SetOwnerRow(To);
        SetStoredCell(c, To, GetStoredCell(c, From));
        SetStoredObject(c, To, Moved);
        // Moved, not freed.
        SetStoredObject(c, From, nullptr);
        SetStoredCell(c, From, String());
    }
    // The row keeps its height where it goes; a row new in its old place
    // gets the default one.
    StoreRowHeight(To, LastHeight);
    if (From < GetRowCount())
        StoreRowHeight(From, GetDefaultRowHeight());
    InvalidateRow(std::min(From, To));
    CalcAllFooters();
    // The footer row's controls went with its cells: placed now, or by the
    // end of the operation under way (rows in transit or an update block,
    // whose cells the list cannot be built from yet).
    if (FControlList->Count() > 0 && !FRowsInTransit && FUpdateCount == 0)
        CellControlsUpdate(false);
}

void TDedOzovedUrad::SetColCount(int Value)
{
    TLinesChange Change(*this);
    const int OldAll = GetAllColCount();
    // Grouped, column 0 holds the headers' nodes and a normal column their
    // values, which are the grouped column's texts: a lower count keeps one
    // such column for them, or UnGroup would bring the column back empty.
    if (FGroupColumn > 0 && !FColumnsRemoved)
        Value = std::max(Value, std::min(2, GetColCount()));
    // The cut starts at the stored column shown as Value (hidden columns
    // after it go too): the group headers' values must not go with it, and
    // the program's nodes go with their column.
    if (!FColumnsRemoved && Value >= 0 && Value < GetColCount()) {
        int CutFrom = 0;
        for (int Shown = 0; CutFrom < OldAll; ++CutFrom)
            if (ColVisibleFlag(StoredColOf(CutFrom)) && Shown++ == Value)
                break;
        if (CutFrom < OldAll) {
            // Every column from CutFrom on goes, one added at the end too.
            GroupedColumnsGoing(CutFrom, std::numeric_limits<int>::max() - CutFrom);
            NodeColumnsGoing(CutFrom, OldAll - CutFrom);
        }
    }
    DropHiddenColumnsCutOff(std::max(1, Value));
    const bool Hidden = IsSelectionHidden();
    TBaseGrid::SetColCount(Value);
    // A hidden selection stays hidden, past the new last column: left at
    // the old count it would stand on a cell of the last row (the footer's
    // row, where a footer shows), and showing it again still brings back
    // the range it hid.
    if (Hidden && !IsSelectionHidden()) {
        const TGridRect Old = FOldSelection;
        const bool WasHidden = FSelHidden;
        HideSelection();
        FOldSelection = Old;
        FSelHidden = WasHidden;
    }
    bool Refilter = false;
    if (GetAllColCount() < OldAll) {
        Refilter = DropFilterConditions(GetAllColCount(), OldAll - GetAllColCount());
        FreeCutColumns(GetAllColCount());
        // The cut cells' controls go with them.
        if (FControlList->Count() > 0)
            CellControlsUpdate(false);
        // The order would name columns that are gone, and reading it fail.
        ColumnOrderCut(GetAllColCount());
        // Grouped, the place UnGroup puts the grouped column back at comes
        // down to the end when the cut reaches past it: left where it was
        // it names no column, and the column would come back empty.
        // Without a recorded order its place is also its entry when one is
        // recorded later.
        if (FGroupColumn > GetAllColCount()) {
            FGroupColumn = GetAllColCount();
            if (FColumnOrder->Count() == 0 && FGroupColumnId >= 0)
                FGroupColumnId = FGroupColumn;
        }
        // A merged area reaching into the cut columns keeps the columns that
        // stay, as for rows. (Removed columns have left the areas already.)
        if (HasMergedAreas()) {
            const TRealCol End = StoredColOf(GetAllColCount());
            MergedColsMoved([End](TRealCol c) -> std::optional<TRealCol> {
                if (c < End)
                    return c;
                return std::nullopt;
            });
        }
        // A column raised later is a new one: shown, at the default width,
        // and named by no undo entry (nor found by a cut column's tag).
        FVisibleCol.resize(std::size_t(GetAllColCount()));
        FAllColWidths.resize(std::size_t(GetAllColCount()));
        std::vector<TRealCol> Cut;
        for (int c = GetAllColCount(); c < OldAll; ++c)
            Cut.push_back(StoredColOf(c));
        FUndoColTags.Remove(Cut);
    }
    GrowColumnArrays();
    if (FFixedColAlways && FFixedColsMin < GetColCount() && TBaseGrid::GetFixedCols() != FFixedColsMin)
        SetFixedCols(FFixedColsMin);
    if (!IsLoading())
        RestoreAskedFixedCols();
    FMaxColCount = std::max(FMaxColCount, GetColCount());
    for (int c = FSuppressColSizes->Count(); c < GetColCount(); ++c)
        FSuppressColSizes->Add(GetColWidths(c));

    if (FFooterPanel)
        FFooterPanel->Invalidate();
    LayoutSearchPanel();
    // IntegralHeight and the border depend on the columns.
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
    ApplyScrollBarAlways(false);
    if (Refilter)
        RefilterAfterConditionsGone();
}

// A lower count cuts the stored columns from the first shown column past it
// on: the hidden columns among them go too, those before it stay.
void TDedOzovedUrad::DropHiddenColumnsCutOff(int Value)
{
    if (FNumHidden == 0 || Value >= GetColCount())
        return;
    int Shown = 0;
    for (std::size_t c = 0; c < FVisibleCol.size(); ++c)
        if (FVisibleCol[c] && Shown++ == Value) {
            FNumHidden = int(std::count(FVisibleCol.begin(), FVisibleCol.begin() + std::ptrdiff_t(c), false));
            return;
        }
}

// One visible flag and one remembered width per stored column; new columns
// are visible.
void TDedOzovedUrad::GrowColumnArrays()
{
    const std::size_t All = std::size_t(std::max(0, GetAllColCount()));
    FVisibleCol.resize(All, true);
    FAllColWidths.resize(All, GetDefaultColWidth());
}

int TDedOzovedUrad::GetFixedRows() const
{
    const int Platform = TBaseGrid::GetFixedRows();
    if (Platform == 0 && FFixedRowAlways)
        return 1;
    // The platform cannot keep a fixed row in a grid of fixed rows alone:
    // the rows asked for still hold the headers, not data.
    if (Platform < FFixedRowsMin && GetRowCount() <= FFixedRowsMin && !IsLoading())
        return GetRowCount();
    return Platform;
}

int TDedOzovedUrad::GetFixedCols() const
{
    const int Platform = TBaseGrid::GetFixedCols();
    return Platform == 0 && FFixedColAlways ? 1 : Platform;
}

void TDedOzovedUrad::SetFixedRows(int Value)
{
    // The count a grid of its fixed rows alone reports (the platform holds
    // one fewer) changes nothing when given back: it is what the grid has.
    if (!FFixedRowAlways && Value >= GetRowCount() && Value == FFixedRowsMin && Value == GetFixedRows())
        return;
    const int Requested = Value;
    if (FFixedRowAlways && Value >= GetRowCount())
        Value = GetRowCount() - 1;
    TBaseGrid::SetFixedRows(Value);
    if (!IsLoading())
        FFixedRowsMin = Requested;
}

void TDedOzovedUrad::SetFixedCols(int Value)
{
    const int Requested = Value;
    if (FFixedColAlways && Value >= GetColCount())
        Value = GetColCount() - 1;
    TBaseGrid::SetFixedCols(Value);
    if (!IsLoading())
        FFixedColsMin = Requested;
}

void TDedOzovedUrad::SetDefaultRowHeight(int Value)
{
    // Every row in view takes the height. A row a suppressing filter or a
    // contracted node keeps out stays out, with the height it comes back
    // with, as a row a hiding filter took out keeps its own in the store.
    const std::vector<int> KeptOut = RowsSuppressedByView();
    if (KeptOut.empty()) {
        TBaseGrid::SetDefaultRowHeight(Value);
    } else {
        m_rows.SetDefaultSize(Value);
        for (const int r : KeptOut)
            m_rows.SetSize(r, 0);
        RowHeightsChanged();
    }
    if (IsDesigning() && !IsLoading())
        SetFixedRowHeight(Value);
    FFloatingFooter->SetHeight(Value);
}

void TDedOzovedUrad::SetCol(int Value)
{
    const int Old = GetCol();
    TBaseGrid::SetCol(Value);
    FDisSelection = GridRectOf(ShownSelection());
    FAECol = -1;
    FAERow = -1;
    TStringGrid* Other = FSyncGrid->GetGrid();
    const int Col = GetCol();
    if (!Other || !FSyncGrid->GetSelectionColumn() || Col == Old || Col >= Other->GetColCount())
        return;
    QuietPartner(Other, [&] { Other->SetCol(Col); });
}

// ---- derived counts ----

int TDedOzovedUrad::GetFilteredRows() const
{
    if (FFilterType == ftHide)
        return GetRowCount();
    int Rows = GetRowCount();
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if (GetRowHeights(r) == 0)
            --Rows;
    return Rows;
}

int TDedOzovedUrad::FixedColumnsWidth() const
{
    int Width = 0;
    for (int c = 0; c < GetFixedCols() && c < GetColCount(); ++c)
        Width += GetColWidths(c);
    for (int c = std::max(0, GetColCount() - FFixedRightCols); c < GetColCount(); ++c)
        Width += GetColWidths(c);
    return Width;
}

// ---- scroll bars ----

void TDedOzovedUrad::ApplyScrollBarAlways(bool Hide)
{
    if (!HandleAllocated() || TBaseGrid::IsDestroying())
        return;
    const HWND Wnd = GetHandle();
    const TScrollStyle Bars = GetScrollBars();
    const bool AllowV = Bars == ssVertical || Bars == ssBoth;
    const bool AllowH = Bars == ssHorizontal || Bars == ssBoth;
    const bool RowsFit = GetVisibleRowCount() + GetFixedRows() >= GetRowCount();
    const bool ColsFit = GetVisibleColCount() + GetFixedCols() >= GetColCount();
    if (FScrollBarAlways != saNone) {
        if (RowsFit && AllowV)
            ShowScrollBar(Wnd, SB_VERT, FScrollBarAlways == saVert || FScrollBarAlways == saBoth);
        if (ColsFit && AllowH)
            ShowScrollBar(Wnd, SB_HORZ, FScrollBarAlways == saHorz || FScrollBarAlways == saBoth);
        // A bar with nothing to scroll stays in place, greyed.
        EnableScrollBar(Wnd, SB_VERT, RowsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        EnableScrollBar(Wnd, SB_HORZ, ColsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    } else if (Hide) {
        if (RowsFit)
            ShowScrollBar(Wnd, SB_VERT, false);
        if (ColsFit)
            ShowScrollBar(Wnd, SB_HORZ, false);
    }
}

// ---- resize permission ----

void TDedOzovedUrad::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs)
{
    TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
    int ACol = -1, ARow = -1;
    // The column whose right edge is near the pointer, in the fixed rows.
    MouseToCell(X - 6, Y, ACol, ARow);
    if (ARow >= 0 && ARow < GetFixedRows() && ACol >= 0 && GetOptions().Contains(goColSizing) && OnColumnSize) {
        bool Allow = true;
        InEditHandler([&] { OnColumnSize(this, ACol, Allow); });
        if (!Allow) {
            State = gsNormal;
            FSizeFixed = false;
        }
    }
    // The row whose bottom edge is near the pointer, in the fixed columns.
    MouseToCell(X, Y - 6, ACol, ARow);
    if (ACol >= 0 && ACol < GetFixedCols() && ARow >= 0 && GetOptions().Contains(goRowSizing) && OnRowSize) {
        bool Allow = true;
        InEditHandler([&] { OnRowSize(this, ARow, Allow); });
        if (!Allow)
            State = gsNormal;
    }
}

// ---- zoom ----

int TDedOzovedUrad::ZoomLineSize(int Size, int x, double Scale)
{
    if (Size <= 0)
        return Size; // a hidden (suppressed) line stays hidden
    // The line is tested with the amount it actually grows by, so that a
    // shrink never drives it to 0 or below.
    const int Step = int(RoundHalfEven(x * Scale));
    return Size + Step > 0 ? Size + Step : Size;
}

void TDedOzovedUrad::Zoom(int x)
{
    const int Zoomed = GetZoomFactor() + x;
    if (Zoomed < -20 || Zoomed > 20)
        return;
    {
        TFlagGuard ScrollLock(FScrollLock);
        SetZoomFactor(Zoomed);
        struct TUpdate {
            TDedOzovedUrad& Grid;
            bool WasUpdating;
            explicit TUpdate(TDedOzovedUrad& G) : Grid(G), WasUpdating(G.GetUpdating())
            {
                Grid.BeginUpdate();
                // The platform lays out once, after all lines changed.
                Grid.SetUpdating(true);
            }
            ~TUpdate()
            {
                Grid.SetUpdating(WasUpdating);
                Grid.EndUpdate();
            }
        } Update(*this);
        for (int c = 0; c < GetColCount(); ++c)
            SetColWidths(c, ZoomLineSize(GetColWidths(c), x, FDPIScale));
        {
            struct TRowHeightChange {
                TDedOzovedUrad& Grid;
                explicit TRowHeightChange(TDedOzovedUrad& G) : Grid(G) { Grid.BeginRowHeightChange(); }
                ~TRowHeightChange() { Grid.EndRowHeightChange(); }
            } Change(*this);
            for (int r = 0; r < GetRowCount(); ++r)
                SetRowHeights(r, ZoomLineSize(GetRowHeights(r), x, FDPIScale));
        }
        SetUpdating(Update.WasUpdating);
        TBaseGrid::RowHeightsChanged();
    }
    if (FScrollProportional && FScrollType != ssMetro) {
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
    }
}

void TDedOzovedUrad::ApplyZoom(TFont* AFont) const
{
    // A font given by pixel height (size 0 or below) is left alone.
    const int Size = AFont->GetSize();
    if (GetZoomFactor() != 0 && Size > 0)
        AFont->SetSize(ZoomedFontSize(Size));
}
