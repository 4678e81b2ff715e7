// The focus row and the cell moves other code asks for, the per-row
// modified and enabled flags, the advance to the next cell that Enter, the
// editors and Tab use, the cell-walking questions behind it, and the
// grid's Enter, Esc and type-ahead handling.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Input.h"
#include "platform/win/WinUser.h"

using GridGuards::TValueGuard;

namespace {

bool IsCheckOrRadioKind(TCellType Kind)
{
    switch (Kind) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox:
    case ctRadio:
    case ctRadioButton:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- the focus cell ----

void TDedOzovedUrad::SetRowEx(int Value)
{
    if (GetCol() >= GetColCount() || GetCol() < 0) {
        FocusCell(ShownColOf(GetFixedCols()), ShownRowOf(Value));
        if (GetOptions().Contains(goRowSelect))
            SetSelection(TGridRect { GetFixedCols(), Value, GetColCount() - 1, Value });
    }
    Value = std::max(Value, GetFixedRows());
    const int Old = GetRow();
    TBaseGrid::SetRow(Value);
    FAECol = -1;
    FAERow = -1;
    if (GetRow() != FOldRowSel && OnRowUpdate) {
        InEditHandler([&] { OnRowUpdate(this, FOldRowSel, GetRow()); });
        FOldRowSel = GetRow();
    }
    if (FMouseActions->GetDisjunctRowSelect()) {
        TValueGuard Blocked(FBlockCellChanging, true);
        SyncRowSelectWithSelection(false);
    }
    TStringGrid* Other = FSyncGrid->GetGrid();
    if (GetRow() != Old && Other && FSyncGrid->GetSelectionRow() && GetRow() < Other->GetRowCount()) {
        QuietPartner(Other, [&] { Other->SetRow(GetRow()); });
    }
    FDisSelection = GridRectOf(ShownSelection());
}

void TDedOzovedUrad::GotoCell(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    SetRowEx(ARow);
    SetCol(ACol);
}

void TDedOzovedUrad::EditCell(int ACol, int ARow)
{
    // A grid without a parent window has no focus to take.
    if (GetParent() && CanFocus())
        SetFocus();
    GotoCell(ShownColOf(ACol), ShownRowOf(ARow));
    ShowInplaceEdit();
}

void TDedOzovedUrad::MoveFocusTo(TDisplayCol ACol, TDisplayRow ARow)
{
    // A move onto the cell being edited moves nothing: the cell query would
    // end the edit the user is typing in. The range still collapses onto it.
    if (EditMode && ACol.Value == GetCol() && ARow.Value == GetRow()) {
        FocusCell(ACol, ARow);
        return;
    }
    MoveColRow(ACol.Value, ARow.Value, true, true);
}

// ---- row flags ----

void TDedOzovedUrad::SetRowModified(TRealRow ARow, bool Value)
{
    if (ARow.Value < 0)
        return;
    FModifiedRows.Set(ARow, Value);
    RepaintCell(ShownColOf(0), DisplRowIndex(ARow));
}

void TDedOzovedUrad::ClearModifiedRows()
{
    FModifiedRows.Clear();
    Invalidate();
}

void TDedOzovedUrad::SetRowEnabled(TRealRow ARow, bool Value)
{
    if (ARow.Value < 0)
        return;
    if (!Value && DisplayToRealRow(ShownRowOf(GetRow())) == ARow) {
        // The focus goes on to the first row a user reaches: an enabled data
        // row with height (not the footer's rows, not a suppressed row). A
        // row whose move hands the focus back (to an area's first row) is
        // passed. The move selects nothing of itself: the program changed
        // no selection.
        // Each row is tried from the focus column: a move handed back to an
        // area's first cell leaves the focus in that cell's column.
        const TDisjunctRowSelectOff Off(*FMouseActions);
        const int Col = GetCol();
        for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r) {
            const TRealRow Real = DisplayToRealRow(ShownRowOf(r));
            if (Real == ARow || !GetRowEnabled(Real) || !RowInSight(r))
                continue;
            if (GetCol() != Col)
                FocusCell(ShownColOf(Col), ShownRowOf(GetRow()));
            SetRowEx(r);
            if (DisplayToRealRow(ShownRowOf(GetRow())) != ARow)
                break;
        }
    }
    FUseEnabledRows = true;
    FEnabledRows.Set(ARow, Value);
    RepaintRow(DisplRowIndex(ARow));
}

// ---- what takes the cursor ----

bool TDedOzovedUrad::IsEditable(TRealCol ACol, TDisplayRow ARow)
{
    const bool Editing
        = GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit() || FEditDisable;
    return Editing && IsCellEditable(ACol, ARow);
}

bool TDedOzovedUrad::LockedForUser(TRealCol ACol, TDisplayRow ARow)
{
    // The flag is the stored base's, which takes the text even with its
    // row or column out of view; the program is asked about the area's
    // first cell in view, which stands for it there.
    if (!BaseReadOnly(ACol, RealRowIndex(ARow)))
        return false;
    const TStoredCell Base = BaseCell(ACol, ARow);
    bool Allow = false;
    DoCanEditCell(Base.Col, Base.Row, Allow);
    return !Allow;
}

bool TDedOzovedUrad::OwnCellLocked(TRealCol ACol, TDisplayRow ARow)
{
    if (!GetReadOnly(ACol, ARow))
        return false;
    bool Allow = false;
    DoCanEditCell(ACol, ARow, Allow);
    return !Allow;
}

bool TDedOzovedUrad::IsCellEditable(TRealCol ACol, TDisplayRow ARow)
{
    const TStoredCell Base = BaseCell(ACol, ARow);
    bool CanEdit = true;
    CanEditCell(Base.Col, Base.Row, CanEdit);
    bool Fixed = false;
    DoIsFixedCell(DisplColIndex(Base.Col), Base.Row, Fixed);
    return CanEdit && !Fixed;
}

bool TDedOzovedUrad::CellTakesCursor(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    if (ACol < 0 || ACol >= GetColCount() || ARow < 0 || ARow >= GetRowCount())
        return false;
    // A cell on a line of size 0 is out of sight and never takes the cursor.
    if (!CellInSight(ACol, ARow))
        return false;
    bool Takes = GetOptions().Contains(goEditing) || FEditDisable
        ? IsEditable(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow))
        : !IsFixed(ShownColOf(ACol), ShownRowOf(ARow));
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, Takes);
    return Takes;
}

int TDedOzovedUrad::FirstCursorCol()
{
    if (GetFixedCols() == 0 && HasNodes())
        return 1;
    return GetFixedCols();
}

int TDedOzovedUrad::FirstCellInRow(TDisplayRow ShownRow)
{
    int ARow = ShownRow.Value;
    for (int c = 0; c < GetColCount(); ++c)
        if (CellTakesCursor(ShownColOf(c), ShownRowOf(ARow)))
            return c;
    return -1;
}

int TDedOzovedUrad::LastCellInRow(TDisplayRow ShownRow)
{
    int ARow = ShownRow.Value;
    for (int c = GetColCount() - 1; c >= 0; --c)
        if (CellTakesCursor(ShownColOf(c), ShownRowOf(ARow)))
            return c;
    return -1;
}

int TDedOzovedUrad::StepToVisibleCol(TDisplayCol ShownCol)
{
    int ACol = ShownCol.Value;
    ACol = std::clamp(ACol, GetFixedCols(), std::max(GetFixedCols(), GetColCount() - 1));
    return AdjacentVisibleCol(ShownColOf(ACol), GetCol() < ACol);
}

int TDedOzovedUrad::AdjacentVisibleCol(TDisplayCol ShownCol, bool Forward)
{
    int ACol = ShownCol.Value;
    const int ColCount = GetColCount(), Fixed = GetFixedCols();
    int Hidden = 0;
    if (Forward)
        for (int c = ColCount - 1; c >= 0 && Hidden < ColCount - Fixed && GetColWidths(c) == 0; --c)
            ++Hidden;
    ACol = std::clamp(ACol, Fixed, std::max(Fixed, ColCount - Hidden - 1));
    int Candidate = ACol;
    const TRealCol RCol = DisplayToRealCol(ShownColOf(ACol));
    if (GetRow() >= 0 && GetRow() < GetRowCount() && IsMergedCell(RCol, ShownRowOf(GetRow()))) {
        // The area's width in view (its span counts hidden columns too).
        const TGridRect Area = ShownFullCell(ShownColOf(ACol), ShownRowOf(GetRow()));
        Candidate += Forward ? Area.Right - Area.Left : Area.Left - Area.Right;
    }
    const int End = ColCount - FFixedRightCols;
    // A column without width is passed, but not a merged area's column
    // where the area shows on another.
    auto Unseen = [&](int c) { return GetColWidths(c) == 0 && !CellInSight(c, GetRow()); };
    if (Forward) {
        while (Candidate < End && Unseen(Candidate))
            ++Candidate;
        if (Candidate >= End)
            return ACol;
    } else {
        while (Candidate >= Fixed && Candidate < ColCount && Unseen(Candidate))
            --Candidate;
        if (Candidate < Fixed)
            return ACol;
    }
    return Candidate;
}

int TDedOzovedUrad::AdjacentVisibleRow(TDisplayRow ShownRow)
{
    int ARow = ShownRow.Value;
    const bool Down = GetRow() < ARow;
    const int RowCount = GetRowCount(), Fixed = GetFixedRows();
    ARow = std::clamp(ARow, Fixed, std::max(Fixed, RowCount - 1));
    int Candidate = ARow;
    const TRealCol RCol = DisplayToRealCol(ShownColOf(GetCol()));
    if (GetCol() >= 0 && GetCol() < GetColCount() && IsMergedCell(RCol, ShownRowOf(ARow)))
        Candidate += Down ? CellSpan(RCol, ShownRowOf(ARow)).Y : -CellSpan(RCol, ShownRowOf(ARow)).Y;
    const int End = RowCount - GetRowsBelowData();
    // A row without height is passed, but not a merged area's row where the
    // area shows on another.
    auto Unseen = [&](int r) { return GetRowHeights(r) == 0 && !CellInSight(GetCol(), r); };
    if (Down) {
        while (Candidate < End && Unseen(Candidate))
            ++Candidate;
        if (Candidate >= End)
            return ARow;
    } else {
        while (Candidate >= Fixed && Candidate < RowCount && Unseen(Candidate))
            --Candidate;
        if (Candidate < Fixed)
            return ARow < RowCount && GetRowHeights(ARow) == 0 ? -1 : ARow;
    }
    return Candidate;
}

// ---- lines in sight ----

namespace {

// The first line in sight from Start on, stepping by Step no further than
// Stop; -1 when none.
template<class InSight>
int NextInSight(int Start, int Step, int Stop, InSight Seen)
{
    for (int i = Start; Step > 0 ? i <= Stop : i >= Stop; i += Step)
        if (Seen(i))
            return i;
    return -1;
}

// The line a move from From aimed at To ends on among the lines First to
// Last. A line the move did not travel along (To is From), or outside them,
// stays as it is.
template<class InSight>
int LineInSightFor(int From, int To, int First, int Last, InSight Seen)
{
    if (To == From || To < First || To > Last || Seen(To))
        return To;
    const int Step = To < From ? -1 : 1;
    int Line = NextInSight(To + Step, Step, Step > 0 ? Last : First, Seen);
    if (Line < 0)
        Line = NextInSight(To - Step, -Step, Step > 0 ? First : Last, Seen);
    return Line < 0 ? From : Line;
}

} // namespace

bool TDedOzovedUrad::RowInSight(int ARow) const
{
    return ARow >= 0 && ARow < GetRowCount() && GetRowHeights(ARow) > 0;
}

bool TDedOzovedUrad::ColInSight(int ACol) const
{
    return ACol >= 0 && ACol < GetColCount() && GetColWidths(ACol) > 0;
}

bool TDedOzovedUrad::CellInSight(int ACol, int ARow)
{
    if (ColInSight(ACol) && RowInSight(ARow))
        return true;
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        return false;
    const TGridRect Area = ShownFullCell(ShownColOf(ACol), ShownRowOf(ARow));
    bool Col = false, Row = false;
    for (int c = Area.Left; c <= Area.Right && !Col; ++c)
        Col = ColInSight(c);
    for (int r = Area.Top; r <= Area.Bottom && !Row; ++r)
        Row = RowInSight(r);
    return Col && Row;
}

int TDedOzovedUrad::NextRowInSight(int Start, int Step, int Stop) const
{
    return NextInSight(Start, Step, Stop, [this](int r) { return RowInSight(r); });
}

int TDedOzovedUrad::NextColInSight(int Start, int Step, int Stop) const
{
    return NextInSight(Start, Step, Stop, [this](int c) { return ColInSight(c); });
}

TPoint TDedOzovedUrad::CellInSightFor(TPoint From, TPoint To)
{
    // An area's cell on a line without size shows where the area does; the
    // move ends on the area, not past it.
    if (CellInSight(To.X, To.Y))
        return To;
    return TPoint(LineInSightFor(From.X, To.X, GetFixedCols(), GetColCount() - 1,
                      [this](int c) { return ColInSight(c); }),
        LineInSightFor(From.Y, To.Y, GetFixedRows(), GetRowCount() - 1, [this](int r) { return RowInSight(r); }));
}

bool TDedOzovedUrad::MoveFocusInSight(TPoint From, TPoint Aim)
{
    const TPoint To = CellInSightFor(From, Aim);
    // A focus a change left past the last line has no cell to move from.
    if (To == TPoint(GetCol(), GetRow()) || To.X < 0 || To.Y < 0 || To.X >= GetColCount() || To.Y >= GetRowCount())
        return false;
    const bool Extend = GetKeyState(VK_SHIFT) < 0 && GetOptions().Contains(goRangeSelect);
    MoveColRow(To.X, To.Y, !Extend, true);
    MoveToBaseCell();
    return true;
}

bool TDedOzovedUrad::KeepFocusInSight(TPoint From)
{
    const TPoint At(GetCol(), GetRow());
    // A key that left the focus where it stood moved nothing to correct:
    // nor did one that moved it inside the merged area it stood on (a cut
    // reselecting the area), in sight or not.
    if (At == From || FocusCellInSight())
        return false;
    if (From.X >= 0 && From.Y >= 0 && From.X < GetColCount() && From.Y < GetRowCount()) {
        const TGridRect Area = ShownFullCell(ShownColOf(From.X), ShownRowOf(From.Y));
        if (At.X >= Area.Left && At.X <= Area.Right && At.Y >= Area.Top && At.Y <= Area.Bottom)
            return false;
    }
    return MoveFocusInSight(From, At);
}

// ---- the advance to the next cell ----

TPoint TDedOzovedUrad::NextAdvanceCell(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    const auto Direction = FNavigation->GetAdvanceDirection();
    const int LastCol = GetColCount() - FFixedRightCols - 1;
    const int LastRow = GetRowCount() - GetRowsBelowData() - 1;
    const int Fixed = GetFixedCols(), FixedRows = GetFixedRows();
    if (LastCol < Fixed || LastRow < FixedRows)
        return TPoint(-1, -1);
    // Every normal cell once at most: a grid where nothing takes the
    // cursor ends the walk instead of circling.
    const long long Cells = (long long)(LastCol - Fixed + 1) * (LastRow - FixedRows + 1);
    const bool Vertical = Direction == adTopBottom || Direction == adTopBottomInCol;
    for (long long Step = 0; Step < Cells; ++Step) {
        if (ACol == LastCol && ARow == LastRow)
            break;
        if (Vertical) {
            if (ARow < LastRow) {
                ++ARow;
            } else if (Direction == adTopBottomInCol) {
                break;
            } else {
                ARow = FixedRows;
                ACol = ACol >= LastCol ? Fixed : ACol + 1;
            }
        } else {
            if (ACol < LastCol) {
                ++ACol;
            } else if (Direction == adLeftRightInRow) {
                break;
            } else {
                ACol = Fixed;
                ARow = ARow >= LastRow ? FixedRows : ARow + 1;
            }
        }
        if (CellTakesCursor(ShownColOf(ACol), ShownRowOf(ARow)))
            return TPoint(ACol, ARow);
    }
    return TPoint(-1, -1);
}

bool TDedOzovedUrad::AppendRowAtEnd(int& ARow)
{
    bool CanAdd = true;
    CanAddRow(CanAdd);
    if (!CanAdd)
        return false;
    AddRow();
    ++ARow;
    if (OnAutoAddRow)
        InEditHandler([&] { OnAutoAddRow(this, GetRowCount() - GetRowsBelowData() - 1); });
    return true;
}

bool TDedOzovedUrad::StepToNextCell(int& ACol, int& ARow, bool Forward)
{
    const auto Direction = FNavigation->GetAdvanceDirection();
    const bool Loop = FNavigation->GetAdvanceOnEnterLoop();
    const bool Insert = FNavigation->GetAdvanceInsert();
    const int LastNormalRow = GetRowCount() - GetRowsBelowData() - 1;
    const int LastNormalCol = GetColCount() - FFixedRightCols - 1;
    // The shown columns the cell's merged area covers right of it (a span
    // counts stored columns, hidden ones too).
    const int SpanX = ACol >= 0 && ARow >= 0 ? ShownFullCell(ShownColOf(ACol), ShownRowOf(ARow)).Right - ACol : 0;
    const int FromRow = ARow;

    if (!Forward) {
        if (Direction == adLeftRight) {
            if (ACol > FirstCursorCol()) {
                --ACol;
            } else {
                ARow = ARow <= GetFixedRows() ? LastNormalRow : ARow - 1;
                ACol = LastNormalCol;
            }
            return true;
        }
        if (Direction == adTopBottom) {
            if (ARow > GetFixedRows()) {
                --ARow;
            } else {
                ACol = ACol <= FirstCursorCol() ? LastNormalCol : ACol - 1;
                ARow = LastNormalRow;
            }
            return true;
        }
        // The in-row and in-column directions only go forward.
        return false;
    }

    if (Direction == adLeftRight || Direction == adLeftRightInRow) {
        if (ACol + SpanX < LastCellInRow(ShownRowOf(ARow))) {
            ACol += SpanX + 1;
        } else if (Direction == adLeftRightInRow) {
            if (!Loop)
                return false;
            ACol = FirstCursorCol();
        } else if (ARow >= LastNormalRow) {
            if (Insert) {
                ACol = FirstCursorCol();
                if (!AppendRowAtEnd(ARow))
                    return false;
                // A new row none of whose cells may be edited ends the advance.
                bool Editable = false;
                for (int c = GetFixedCols(); c < GetColCount() - FFixedRightCols && !Editable; ++c)
                    Editable = IsEditable(DisplayToRealCol(ShownColOf(c)), ShownRowOf(ARow));
                return Editable;
            }
            if (!Loop)
                return false;
            ARow = GetFixedRows();
            ACol = FirstCursorCol();
        } else {
            ++ARow;
            ACol = FirstCursorCol();
        }
    } else {
        if (ARow < LastNormalRow) {
            ++ARow;
        } else if (Direction == adTopBottomInCol) {
            if (Insert) {
                if (!AppendRowAtEnd(ARow))
                    return false;
            } else if (!Loop) {
                return false;
            } else {
                ARow = GetFixedRows();
            }
        } else if (ACol >= LastNormalCol) {
            if (Insert) {
                bool CanAdd = true;
                CanAddCol(CanAdd);
                if (!CanAdd)
                    return false;
                SetColCount(GetColCount() + 1);
                ACol += SpanX + 1;
                ARow = GetFixedRows();
                if (OnAutoInsertCol)
                    InEditHandler([&] { OnAutoInsertCol(this, GetColCount() - FFixedRightCols - 1); });
            } else if (!Loop) {
                return false;
            } else {
                ARow = GetFixedRows();
                ACol = FirstCursorCol();
            }
        } else {
            ARow = GetFixedRows();
            ACol = ACol + 1 >= GetColCount() ? FirstCursorCol() : ACol + 1;
        }
        if (Direction == adTopBottom)
            Invalidate();
    }

    // Past zero-width columns (and, left to right, a merged area).
    const int Visible = AdjacentVisibleCol(ShownColOf(ACol), Direction == adLeftRight);
    if (Visible != ACol) {
        ACol = Visible;
    } else if (ARow == FromRow && LastCellInRow(ShownRowOf(ARow)) == FAECol) {
        // Still in the row the advance began in, at its last cell.
        if (Insert && ARow >= LastNormalRow) {
            ACol = FirstCursorCol();
            return AppendRowAtEnd(ARow);
        }
        if (Loop && FirstCellInRow(ShownRowOf(ARow)) >= 0)
            ACol = FirstCellInRow(ShownRowOf(ARow));
    }
    return true;
}

void TDedOzovedUrad::MoveOnTo(int ACol, int ARow, int StartCol, int StartRow)
{
    bool Allow = true;
    if (OnAutoAdvance)
        InEditHandler([&] { OnAutoAdvance(this, FAERow, FAECol, ARow, ACol, Allow); });
    if (Allow && OnCellChanging)
        InEditHandler([&] { OnCellChanging(this, FAERow, FAECol, ARow, ACol, Allow); });
    TValueGuard Disable(FDisableChange, true);
    if (Allow) {
        SetCol(ACol);
        SetRowEx(ARow);
    } else {
        SelectCell(ShownColOf(StartCol), ShownRowOf(StartRow));
    }
}

void TDedOzovedUrad::MoveToNextCell(int ACol, int ARow, bool Force, bool AutoEdit, bool Forward, bool Again,
    bool ShowEditor)
{
    if (!FNavigation->GetAdvanceOnEnter() && !Force)
        return;
    if (FMouseActions->GetRangeSelectAndEdit())
        SetOptions(GetOptions() + TGridOptions { goEditing });
    if (!Again) {
        FAECol = ACol;
        FAERow = ARow;
    } else if (ACol == FAECol && ARow == FAERow) {
        return;
    }
    const int StartCol = ACol, StartRow = ARow;
    const int AECol = FAECol, AERow = FAERow;
    FStartEditChar = 0;

    // One pass over the cells at most: cells that refuse, zero-width
    // columns or a fixed start cell can keep the search from ever coming
    // back to where it began.
    const long long MaxSteps = (long long)std::max(1, GetColCount()) * std::max(1, GetRowCount()) + 1;
    for (long long Step = 0;; ++Step) {
        // Going on from a cell that cannot take the focus: back at the
        // start, or after every cell, the focus stays where it was.
        if (Step > 0 && ((ACol == AECol && ARow == AERow) || Step >= MaxSteps))
            return;
        if (!StepToNextCell(ACol, ARow, Forward))
            return;
        if (ACol < 0 || ACol >= GetColCount() || ARow < 0 || ARow >= GetRowCount())
            return;
        // A cell out of sight is passed as the walk goes on: what is typed
        // after the advance must land where the user sees it.
        if (!CellInSight(ACol, ARow))
            continue;
        const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
        bool CanGo = !IsFixed(ShownColOf(ACol), ShownRowOf(ARow));
        CanEditCell(StoredColOf(RCol), ShownRowOf(ARow), CanGo);
        if (CanGo) {
            MoveOnTo(ACol, ARow, StartCol, StartRow);
            break;
        }
        if (!FNavigation->GetAdvanceOnEnterLoop()) {
            const TPoint Next = NextAdvanceCell(ShownColOf(ACol), ShownRowOf(ARow));
            if (Next.X == -1)
                return;
            bool NextGo = !IsFixed(ShownColOf(Next.X), ShownRowOf(Next.Y));
            CanEditCell(DisplayToRealCol(ShownColOf(Next.X)), ShownRowOf(Next.Y), NextGo);
            if (NextGo) {
                ACol = Next.X;
                ARow = Next.Y;
            }
        }
        if (!FNavigation->GetAdvanceSkipReadOnlyCells() || CellTakesCursor(ShownColOf(ACol), ShownRowOf(ARow))) {
            SetCol(ACol);
            SetRowEx(ARow);
            FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
            break;
        }
    }

    // Without the editor steps the advance ends here: Enter that ends an
    // edit keeps the rows a user selected.
    if (!ShowEditor || !ShowEditorAfterMove(StartCol, StartRow, AutoEdit))
        return;
    if (FMouseActions->GetDisjunctRowSelect()) {
        ResetRowSelectList();
        SetRowSelect(SelRowOf(ShownRowOf(GetRow())), true);
    }
}

bool TDedOzovedUrad::FocusCellControl(TWinControl* Control)
{
    if (!Control || !Control->CanFocus())
        return false;
    Control->SetFocus();
    return true;
}

bool TDedOzovedUrad::ShowEditorAfterMove(int StartCol, int StartRow, bool AutoEdit)
{
    const int Col = GetCol(), Row = GetRow();
    const int RCol = DisplayToRealCol(ShownColOf(Col)).Value;
    if (auto* Control = dynamic_cast<TWinControl*>(GetCellControls(StoredColOf(RCol), ShownRowOf(Row)))) {
        bool CanEdit = true;
        CanEditCell(StoredColOf(RCol), ShownRowOf(Row), CanEdit);
        if (CanEdit && FocusCellControl(Control)) {
            FocusCell(ShownColOf(StartCol), ShownRowOf(StartRow));
            return false;
        }
    }
    const bool CheckTarget = IsCheckOrRadioKind(GetCellType(StoredColOf(RCol), ShownRowOf(Row)));
    if (!(AutoEdit && FNavigation->GetAdvanceAutoEdit()) && !CheckTarget)
        return true;
    if (!IsEditable(StoredColOf(RCol), ShownRowOf(Row)))
        return false;
    if (!CheckTarget) {
        ShowInplaceEdit();
        return true;
    }
    SetEditorMode(true);
    {
        TValueGuard Disable(FDisableChange, true);
        FocusCell(ShownColOf(StartCol), ShownRowOf(StartRow));
        FocusCell(ShownColOf(Col), ShownRowOf(Row));
    }
    const int StartRCol = DisplayToRealCol(ShownColOf(StartCol)).Value;
    if (!IsCheckOrRadioKind(GetCellType(StoredColOf(StartRCol), ShownRowOf(StartRow)))) {
        ClickCell(ShownColOf(Col), ShownRowOf(Row), true);
        if (FNavigation->GetAdvanceDirection() != adLeftRight)
            SetEditorMode(false);
    }
    bool Allow = true;
    if (OnCellChanging)
        InEditHandler([&] { OnCellChanging(this, StartRow, StartCol, GetRow(), GetCol(), Allow); });
    TEditorType Kind = GetDefaultEditor();
    DoGetEditorType(StoredColOf(StartRCol), ShownRowOf(StartRow), Kind);
    if (!IsTextEditorKind(Kind))
        SetEditorMode(false);
    return true;
}

// ---- Enter, Esc and type-ahead ----

void TDedOzovedUrad::KeyPress(char16_t& Key)
{
    auto FireKeyPress = [&] {
        if (OnKeyPress)
            InEditHandler([&] { OnKeyPress(this, Key); });
    };
    const int RCol = DisplayToRealCol(ShownColOf(GetCol())).Value;
    if (Key == 27) {
        if (GetOptions().Contains(goEditing) && GetEditorMode())
            RestoreCellFromCache();
        FireKeyPress();
        return;
    }
    if (Key == 13) {
        if (!GetEditorMode() && !FNavigation->GetAdvanceOnEnter()
            && !IsEditable(StoredColOf(RCol), ShownRowOf(GetRow()))) {
            FireKeyPress();
            Key = 0;
            return;
        }
        if (GetRowCount() == FFixedRowsMin && FNavigation->GetAdvanceOnEnter()) {
            FireKeyPress();
            if (FNavigation->GetAdvanceInsert()) {
                AddRow();
                ClearRows(ShownRowOf(GetRowCount() - 1), 1);
            }
            return;
        }
        if (!Focused() || IsCheckOrRadioKind(GetCellType(StoredColOf(RCol), ShownRowOf(GetRow())))) {
            if (GetParent() && CanFocus())
                SetFocus();
            const int OldCol = GetCol();
            const bool ShiftDown = GetKeyState(VK_SHIFT) < 0;
            MoveToNextCell(ShownColOf(GetCol()), ShownRowOf(GetRow()), false, false, !ShiftDown, false,
                GetEditorMode());
            if (FNavigation->GetAdvanceOnEnter() && !FNavigation->GetAdvanceAutoEdit()
                && (FNavigation->GetAdvanceOnEnterLoop() || GetCol() != OldCol)) {
                FireKeyPress();
                Key = 0;
                return;
            }
            if (IsCheckOrRadioKind(GetCellType(StoredColOf(RCol), ShownRowOf(GetRow())))) {
                FireKeyPress();
                if (FNavigation->GetAdvanceOnEnter())
                    ShowInplaceEdit();
                return;
            }
        }
    }
    if (!GetOptions().Contains(goEditing) && FNavigation->GetAutoGotoWhenSorted()) {
        if (FNavigation->GetAutoGotoIncremental()) {
            if (Key == 8) {
                if (!FSearchInc.empty())
                    FSearchInc.pop_back();
            } else {
                FSearchInc += Char(Key);
            }
            FSearchTics = 0;
        } else {
            FSearchInc = String(1, Char(Key));
        }
        const int Found = FSearchInc.empty() ? -1 : FDataViews->Search(AnsiUpperCase(FSearchInc));
        if (Found == -1) {
            FSearchInc.clear();
        } else {
            SetRowEx(Found);
            const int SortCol = FSortSettings->GetColumn();
            if (SortCol >= 0 && SortCol < GetAllColCount())
                SetCol(RealToDisplayCol(StoredColOf(SortCol)).Value);
        }
    }
    TBaseGrid::KeyPress(Key);
}

void TDedOzovedUrad::WMGetDlgCode(TMessage& Message)
{
    TBaseGrid::Dispatch(Message);
    if (FNavigation->GetAutoGotoWhenSorted() && !GetOptions().Contains(goEditing))
        Message.Result |= DLGC_WANTCHARS;
    if (GetOptions().Contains(goTabs) && GetKeyState(VK_CONTROL) < 0)
        Message.Result &= ~DLGC_WANTTAB;
}

// ---- the cursor walk out of an editor ----

int TDedOzovedUrad::ControlCellBeside(TDisplayCol ShownCol, TDisplayRow ShownRow, bool Forward)
{
    int Col = ShownCol.Value;
    int Row = ShownRow.Value;
    const int Beside = Forward ? Col + 1 : Col - 1;
    const bool Control = Beside >= GetFixedCols() && Beside < GetColCount()
        && IsControlCellKind(GetCellType(DisplayToRealCol(ShownColOf(Beside)), ShownRowOf(Row)));
    return Control ? Beside : -1;
}

void TDedOzovedUrad::WalkAlongRow(TDisplayCol ShownCol, TDisplayRow ShownRow, bool Forward)
{
    int Col = ShownCol.Value;
    int Row = ShownRow.Value;
    TNavigation* Nav = GetNavigation();
    const auto Direction = Nav->GetAdvanceDirection();
    if (Direction != adLeftRightInRow)
        Nav->SetAdvanceDirection(adLeftRight);
    struct TRestore {
        TNavigation* Nav;
        decltype(Nav->GetAdvanceDirection()) Direction;
        ~TRestore() { Nav->SetAdvanceDirection(Direction); }
    } Restore { Nav, Direction };
    int FromCol = Col;
    if (Forward) {
        // From the last shown column of the cell's merged area.
        FromCol = std::min(std::max(Col, ShownFullCell(ShownColOf(Col), ShownRowOf(Row)).Right),
            GetColCount() - GetFixedRightCols() - 1);
    }
    MoveToNextCell(ShownColOf(FromCol), ShownRowOf(Row), true, true, Forward, false, Nav->GetCursorWalkAlwaysEdit());
}
