// Tab through the cells: the grid's WM_KEYDOWN handler and every in-place
// editor call NavigateFromEditor for one press of Tab. It walks in the
// order of Navigation.TabAdvanceDirection over cells that do not take the
// cursor and over merged areas, appends a row at the end or hands Tab on
// to the form, and reopens the editor in the cell it reaches.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"
#include "platform/win/WinUser.h"

using GridGuards::TValueGuard;

namespace {

// Puts the re-entry guard back to idle however the move ends.
struct TTabGuard {
    int& Col;
    int& Row;
    ~TTabGuard()
    {
        Col = -1;
        Row = -1;
    }
};

} // namespace

bool TDedOzovedUrad::TabToParent()
{
    TWinControl* Parent = GetParent();
    if (!Parent || !FNavigation->GetTabToNextAtEnd())
        return false;
    TCustomForm* Form = GetParentForm(this);
    if (!Form || Form->GetControlCount() <= 1 || !Parent->HandleAllocated())
        return false;
    PostMessage(Parent->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    return true;
}

bool TDedOzovedUrad::RowTakesTab(int ARow)
{
    if (ARow < GetFixedRows() || ARow >= GetRowCount() - GetRowsBelowData() || !RowInSight(ARow))
        return false;
    // A disabled row refuses the focus only while SkipDisabledRows is on.
    return !FNavigation->GetSkipDisabledRows() || GetRowEnabled(DisplayToRealRow(ShownRowOf(ARow)));
}

// Row first, then column, as a move into another row goes; where the row
// refuses the focus in the column it is in, the column is set first.
void TDedOzovedUrad::TabMoveTo(int ACol, int ARow)
{
    SetRowEx(ARow);
    if (GetRow() != ARow) {
        SetCol(ACol);
        SetRowEx(ARow);
    }
    SetCol(ACol);
}

// Column and row in one move, through the cell-change query and shown: a
// refused row change keeps the focus where it is instead of moving it
// along its row, and no cell of the way takes it. A covered cell hands
// the focus to its area's first cell, as any move onto an area does.
void TDedOzovedUrad::TabBackInto(int ACol, int ARow)
{
    const TGridRect Area = ShownFullCell(ShownColOf(ACol), ShownRowOf(ARow));
    MoveColRow(Area.Left, Area.Top, true, true);
    FDisSelection = GridRectOf(ShownSelection());
    FAECol = -1;
    FAERow = -1;
}

bool TDedOzovedUrad::TabStopsInColumn(int ACol, int ARow)
{
    return RowTakesTab(ARow) && CellTakesCursor(ShownColOf(ACol), ShownRowOf(ARow));
}

void TDedOzovedUrad::TabBackwardStep()
{
    const int LastNormalRow = GetRowCount() - GetRowsBelowData() - 1;
    const int EndCol = GetColCount() - VisibleFixedRightCols();
    const int Col = GetCol(), Row = GetRow();
    // A cell Shift+Tab may stop at in another row: one that takes the
    // cursor, whose area's base (where the focus goes) a user reaches.
    auto StopsAt = [&](int c, int r) {
        return CellTakesCursor(ShownColOf(c), ShownRowOf(r))
            && RowTakesTab(BaseCell(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r)).Row.Value);
    };
    auto LastStop = [&](int r) {
        for (int c = EndCol - 1; c >= GetFixedCols(); --c)
            if (StopsAt(c, r))
                return c;
        return -1;
    };
    if (FNavigation->GetTabAdvanceDirection() != adLeftRight) {
        // Up the column, then from the bottom of the column before (round
        // to the last one), to the first cell the walk may stop at.
        for (int r = Row - 1; r >= GetFixedRows(); --r)
            if (TabStopsInColumn(Col, r)) {
                SetRowEx(r);
                return;
            }
        int c = Col;
        for (int Tries = 0; Tries < GetColCount(); ++Tries) {
            c = c > FirstCursorCol() ? c - 1 : EndCol - 1;
            for (int r = LastNormalRow; r >= GetFixedRows(); --r)
                if (TabStopsInColumn(c, r)) {
                    TabMoveTo(c, r);
                    return;
                }
        }
        return;
    }
    if (Col > FirstCursorCol()) {
        for (int c = Col - 1; c >= FirstCursorCol(); --c)
            if (CellTakesCursor(ShownColOf(c), ShownRowOf(Row))
                && IsBaseCell(DisplayToRealCol(ShownColOf(c)), ShownRowOf(Row))) {
                SetCol(c);
                return;
            }
        // The row before that a user reaches, wrapping to the last one.
        int Prev = Row - 1;
        while (Prev >= GetFixedRows() && !RowTakesTab(Prev))
            --Prev;
        if (Prev >= GetFixedRows()) {
            if (const int c = LastStop(Prev); c >= 0)
                TabBackInto(c, Prev);
        } else {
            int Last = LastNormalRow;
            while (Last > Row && !RowTakesTab(Last))
                --Last;
            if (const int c = LastStop(Last); c >= 0) {
                TabBackInto(c, Last);
                ScrollInView(ShownColOf(GetCol()), ShownRowOf(GetRow()), spMiddle);
            }
        }
        return;
    }
    // From the first cursor column: the last cell that takes the cursor in
    // the rows above a user reaches, wrapping from the first normal row to
    // the last one (and on up to the focus row itself).
    const int Rows = std::max(0, LastNormalRow - GetFixedRows() + 1);
    for (int Back = 1; Back <= Rows; ++Back) {
        const int r = GetFixedRows() + ((Row - GetFixedRows() - Back) % Rows + Rows) % Rows;
        if (const int c = RowTakesTab(r) ? LastStop(r) : -1; c >= 0) {
            TabBackInto(c, r);
            return;
        }
    }
}

bool TDedOzovedUrad::TabForwardStep(bool& Result)
{
    const int Col = GetCol(), Row = GetRow();
    const int EndCol = GetColCount() - VisibleFixedRightCols();
    const int LastNormalRow = GetRowCount() - GetRowsBelowData() - 1;
    const int Span = CellSpan(DisplayToRealCol(ShownColOf(Col)), ShownRowOf(Row)).Y;
    // Down the column below the focus cell's area, then from the top of the
    // next column (round to the first one, where Tab may go on to the
    // form), to the first cell the walk may stop at: a row a user does not
    // reach or a cell that refuses the focus would keep it where it is.
    for (int r = Row + Span + 1; r <= LastNormalRow; ++r)
        if (TabStopsInColumn(Col, r)) {
            SetRowEx(r);
            return false;
        }
    int c = Col;
    bool Round = false;
    for (int Tries = 0; Tries < GetColCount(); ++Tries) {
        if (c < EndCol - 1) {
            ++c;
        } else {
            c = FirstCursorCol();
            Round = true;
        }
        for (int r = GetFixedRows(); r <= LastNormalRow; ++r)
            if (TabStopsInColumn(c, r)) {
                TabMoveTo(c, r);
                if (Round && TabToParent())
                    Result = false;
                return false;
            }
    }
    return false;
}

bool TDedOzovedUrad::TabLeftRightStep(bool& Result)
{
    const int Col = GetCol(), Row = GetRow();
    const int RowCount = GetRowCount(), FixedRows = GetFixedRows(), FixedCols = GetFixedCols();
    const int LastNormalRow = RowCount - GetRowsBelowData() - 1;
    const int EndCol = GetColCount() - VisibleFixedRightCols();
    auto RealOf = [&](int c) { return DisplayToRealCol(ShownColOf(c)); };
    // The last shown column of the cell's merged area (a span counts stored
    // columns, hidden ones too).
    auto AreaEnd = [&](int c, int r) { return ShownFullCell(ShownColOf(c), ShownRowOf(r)).Right; };

    // The first cell of a row the focus can stop at: one that takes the
    // cursor and is its area's base (a covered cell hands the focus to a
    // base that may refuse it); -1 when the row has none.
    auto FirstStop = [&](int r) {
        for (int c = FirstCursorCol(); c < GetColCount(); ++c)
            if (IsBaseCell(RealOf(c), ShownRowOf(r)) && CellTakesCursor(ShownColOf(c), ShownRowOf(r)))
                return c;
        return -1;
    };
    // The first row a user reaches with such a cell, where Tab goes round
    // to at the end: a first row without one would leave the focus on a
    // cell that refuses it.
    auto FirstStopRow = [&] {
        for (int r = FixedRows; r <= LastNormalRow; ++r)
            if (RowTakesTab(r) && FirstStop(r) >= 0)
                return r;
        return FixedRows;
    };

    // A cell the walk to the right may stop at: one that takes the cursor,
    // of an area whose first row (where the focus goes) a user reaches,
    // as Shift+Tab and the arrow keys pass the others.
    auto StopsAt = [&](int c, int r) {
        if (!CellTakesCursor(ShownColOf(c), ShownRowOf(r)))
            return false;
        const int BaseRow = BaseCell(RealOf(c), ShownRowOf(r)).Row.Value;
        return BaseRow == r || RowTakesTab(BaseRow);
    };
    auto NoStopToTheRight = [&] {
        if (LastCellInRow(ShownRowOf(Row)) < AreaEnd(Col, Row) + 1)
            return true;
        for (int c = AreaEnd(Col, Row) + 1; c < GetColCount(); ++c)
            if (StopsAt(c, Row))
                return false;
        return true;
    };

    if (NoStopToTheRight()) {
        // The next row a user reaches (one without height is passed, and a
        // disabled one under SkipDisabledRows, as the arrow keys pass them).
        int Next = Row + 1;
        while (Next <= LastNormalRow && !RowTakesTab(Next))
            ++Next;
        if (Next <= LastNormalRow) {
            const int d = FirstStop(Next);
            if (d < 0) {
                for (int r = Next + 1; r <= LastNormalRow; ++r) {
                    const int First = RowTakesTab(r) ? FirstStop(r) : -1;
                    if (First != -1) {
                        TabMoveTo(std::max(FixedCols, First), r);
                        return false;
                    }
                }
                // No row below takes the cursor: go on from the last cell.
                FocusCell(ShownColOf(GetColCount() - 1), ShownRowOf(RowCount - 1));
                return true;
            }
            bool Allow = true;
            if (OnRowChanging)
                InEditHandler([&] { OnRowChanging(this, Row, Next, Allow); });
            if (OnCellChanging)
                InEditHandler([&] { OnCellChanging(this, Row, Col, Next, d, Allow); });
            if (OnColChanging)
                InEditHandler([&] { OnColChanging(this, Col, d, Allow); });
            if (Allow && CanTabToNextRow()) {
                TValueGuard Force(FForceSel, true);
                SetCol(d);
                SetRowEx(Next);
            }
            return false;
        }
        // A press appends one row at most: when the focus cannot stop in the
        // row it appended, the walk goes round as it does without appending.
        int Target = FixedRows;
        if (FNavigation->GetTabToNextAtEnd() || !FNavigation->GetAdvanceInsert() || FTabAppended) {
            Target = FirstStopRow();
        } else {
            bool CanAdd = true;
            if (OnCanAddRow)
                InEditHandler([&] { OnCanAddRow(this, CanAdd); });
            if (CanAdd) {
                FTabAppended = true;
                if (FFloatingFooter->GetVisible()) {
                    InsertRows(ShownRowOf(GetRowCount() - 1), 1);
                    Target = GetRowCount() - 2;
                } else {
                    SetRowCount(GetRowCount() + 1);
                    Target = GetRowCount() - 1;
                }
                SetRowEx(Target);
                if (OnAutoAddRow)
                    InEditHandler([&] { OnAutoAddRow(this, GetRowCount() - GetRowsBelowData() - 1); });
                if (FirstStop(Target) < 0)
                    Target = FirstStopRow();
            } else {
                Target = FirstStopRow();
            }
        }
        TabMoveTo(std::max(FixedCols, FirstStop(Target)), Target);
        if (TabToParent())
            Result = false;
        return false;
    }

    // A cell to the right takes the cursor: walk to it, over merged areas,
    // on into the next rows when the only such cells lie at the end column.
    // One pass over the rows at most: a grid whose cursor cells all lie at
    // or beyond the end column leaves the focus where it was.
    int a = Col, d = 0, k = 1;
    const int Rows = std::max(1, LastNormalRow - FixedRows + 1);
    for (int Passes = 0; Passes <= Rows + 1;) {
        int r = Row + d;
        if (r > LastNormalRow)
            r = FixedRows + (r - LastNormalRow - 1);
        const int End = a < GetColCount() ? AreaEnd(a, r) : a;
        int Candidate = End + k;
        while (Candidate < EndCol && !StopsAt(Candidate, r)) {
            ++k;
            Candidate = End + k;
        }
        if (Candidate < EndCol) {
            SetCol(Candidate);
            SetRowEx(r);
            break;
        }
        if (Candidate == EndCol) {
            ++d;
            ++Passes;
            a = FixedCols;
            k = 0;
            continue;
        }
        // A merged area reaching past the end column.
        const int Next = Row + 1 < RowCount ? Row + 1 : (LastNormalRow >= FixedRows ? FixedRows : -1);
        if (Next >= 0) {
            const int c = FirstCellInRow(ShownRowOf(Next));
            if (c >= 0)
                GotoCell(ShownColOf(c), ShownRowOf(Next));
        }
        break;
    }
    return !IsBaseCell(RealOf(GetCol()), ShownRowOf(GetRow()));
}

bool TDedOzovedUrad::TabStep(bool Backward, bool& Result)
{
    if (Backward) {
        TabBackwardStep();
        return false;
    }
    if (FNavigation->GetTabAdvanceDirection() != adLeftRight)
        return TabForwardStep(Result);
    return TabLeftRightStep(Result);
}

bool TDedOzovedUrad::NavigateFromEditor(bool Backward)
{
    if (FNavigation->GetAlwaysEdit())
        HideInplaceEdit();
    if (OnKeyDown) {
        WORD Key = VK_TAB;
        TShiftState Shift;
        if (Backward)
            Shift.Include(ssShift);
        InEditHandler([&] { OnKeyDown(this, Key, Shift); });
        if (Key != VK_TAB)
            return true;
    }
    const int StartCol = GetCol(), StartRow = GetRow();
    if (StartCol == FLastTabCol && StartRow == FLastTabRow)
        return true;
    if (StartCol < 0 || StartRow < 0 || StartCol >= GetColCount() || StartRow >= GetRowCount())
        return true;
    FLastTabCol = StartCol;
    FLastTabRow = StartRow;
    TTabGuard Guard { FLastTabCol, FLastTabRow };

    bool Result = true;
    bool GaveUp = false;
    FTabAppended = false;
    // The moves that go on from a cell that cannot be stopped at (not
    // editable in editing mode, inside a merged area) visit every cell once
    // at most; a grid where no cell can be stopped at keeps its focus.
    const long long MaxMoves = (long long)GetColCount() * GetRowCount() + 1;
    for (long long Moves = 0;; ++Moves) {
        const int FromCol = GetCol(), FromRow = GetRow();
        FLastTabCol = FromCol;
        FLastTabRow = FromRow;
        bool Again = TabStep(Backward, Result);
        // The move ends only on a cell that takes the cursor: in editing
        // mode (goEditing, or switched off for a while by a read-only cell
        // the focus passed) an editable one. A step that could only reach a
        // cell the program refuses goes on from there, or gives up below.
        if (!Again && !CellTakesCursor(ShownColOf(GetCol()), ShownRowOf(GetRow())))
            Again = true;
        if (!Again)
            break;
        const bool Stuck = GetCol() == FromCol && GetRow() == FromRow;
        const bool Round = GetCol() == StartCol && GetRow() == StartRow;
        // Handing Tab on to the form ends the move where it is.
        if (!Result)
            break;
        if (Stuck || Round || Moves + 1 >= MaxMoves) {
            GaveUp = true;
            break;
        }
    }
    if (GaveUp) {
        if (GetCol() != StartCol || GetRow() != StartRow) {
            TValueGuard Force(FForceSel, true);
            FocusCell(ShownColOf(StartCol), ShownRowOf(StartRow));
        }
    } else if (FNavigation->GetAdvanceAutoEdit()
        && !IsControlCell(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow()))) {
        ClickCell(ShownColOf(GetCol()), ShownRowOf(GetRow()), true);
    }
    if (IsMergedCell(DisplayToRealCol(ShownColOf(StartCol)), ShownRowOf(StartRow)))
        RepaintCell(ShownColOf(StartCol), ShownRowOf(StartRow));
    if (GetActiveRowShow() && GetRow() != StartRow)
        Invalidate();
    FLastTabCol = -1;
    FLastTabRow = -1;
    if (FMouseActions->GetDisjunctRowSelect()) {
        ResetRowSelectList();
        SetRowSelect(SelRowOf(ShownRowOf(GetRow())), true);
    }
    return Result;
}
