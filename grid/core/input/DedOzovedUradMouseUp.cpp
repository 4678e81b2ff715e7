// The left button release: it finishes what the press and the moves after
// it started (touch scrolling, fixed-line sizing, pushed buttons and fixed
// cells, disjunct selection, enhanced moves, the selection resize) and
// sorts on a click in the sort row. The mouse-up step that the platform
// runs for every button keeps the disjunct cell selection and the filter
// row's drop-down.

#include <algorithm>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/companions/ScrollControl.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "platform/gdi/Frames.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// Half-open test: the left and top edges are inside, the right and bottom edges are not.
bool PointInUp(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

} // namespace

// Does nothing unless OnClickSort is assigned; the call runs inside InEditHandler.
void TDedOzovedUrad::DoClickSort(int ACol)
{
    if (OnClickSort)
        InEditHandler([&] { OnClickSort(this, ACol); });
}

void TDedOzovedUrad::DoEndBlockFocus()
{
    if (OnEndBlockFocus)
        InEditHandler([&] { OnEndBlockFocus(this); });
}

// Splits every column, addressed by stored index. Sorting calls this before the sort and
// MergeListedColumns after it.
void TDedOzovedUrad::SplitAllColumnCells()
{
    for (int c = 0; c < TotalColCount(); ++c)
        SplitColumnCells(StoredColOf(c));
}

void TDedOzovedUrad::MergeListedColumns()
{
    // Merges only the columns listed in FMergedColumns, passing true for the first listed column
    // only.
    for (int i = 0; i < FMergedColumns->Count(); ++i)
        MergeColumnCells(StoredColOf(FMergedColumns->GetInteger(i)), i == 0);
}

bool TDedOzovedUrad::InFilterListButtonZone(int ACol, int ARow, int X, int Y)
{
    // Only the filter drop-down row qualifies. The zone lies between 3 and 19 pixels from the
    // right edge, or from the left edge with right-to-left alignment, and above Top + 19. For
    // example, with R.Right = 100 the zone is X = 82..96.
    if (ACol < 0 || ARow < 0 || ARow != GetFilterDropDownRow())
        return false;
    // The button's 16 pixels are not scaled.
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    return (UseRightToLeftAlignment() ? X > R.Left + 3 && X < R.Left + 19 : X > R.Right - 19 && X < R.Right - 3)
        && Y < R.Top + 19;
}

// A release elsewhere, or a second one on the open column's button, closes
// the filter list.
bool TDedOzovedUrad::OnFilterListButton(int ACol, int ARow, int X, int Y)
{
    // The column must also have filter values; the column is taken by real index.
    return InFilterListButtonZone(ACol, ARow, X, Y) && HasFilterValues(RealColIndex(ShownColOf(ACol)));
}

void TDedOzovedUrad::CloseOpenFilterList()
{
    // Each visible list is hidden and reports DoFilterClose for FFilterCol. FFilterCol is reset to
    // -1 even when no list was visible.
    for (TWinControl* List : { static_cast<TWinControl*>(FDropList), static_cast<TWinControl*>(FDropCheckList) })
        if (List && List->GetVisible()) {
            List->SetVisible(false);
            DoFilterClose(StoredColOf(FFilterCol));
        }
    FFilterCol = -1;
}

// The filter-type button of a filter-edit cell, released where it was
// pressed: the menu of filter types pops up under the cell.
bool TDedOzovedUrad::ReleaseOpensFilterTypeMenu(int ACol, int ARow, int X, int Y)
{
    const TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const int s = int(RoundHalfEven(16 * GetDPIScale()));
    const bool Rtl = UseRightToLeftAlignment();
    const bool InZone = Rtl ? (R.Left < X && R.Right - s < X && Y < R.Top + s)
                            : (R.Left < X && X < R.Left + s && Y < R.Top + s);
    // FFltrPopPressCol was set by the press on the button in StepFixedCellEdit; a release on
    // another column's button opens nothing.
    if (!InZone || FFltrPopPressCol != ACol)
        return false;
    const TStringList* Names = FFilterEdit->GetTypeNames();
    // At most 9 items are built, once, on first use; later calls reuse them. The names are
    // refreshed below.
    const int Count = std::min(Names->GetCount(), 9);
    if (!FFltrPopup) {
        TComponent* Owner = GetParentForm(this);
        // The menu is owned by the parent form, or by the grid when there is no form.
        FFltrPopup = new TPopupMenu(Owner ? Owner : this);
        FFltrPopup->SetImages(FFltrList);
        FFltrPopup->SetAutoHotkeys(FFilterEdit->GetAutoHotKey() ? maAutomatic : maManual);
        for (int i = 0; i < Count; ++i) {
            auto* Item = new TMenuItem(FFltrPopup);
            Item->SetTag(i);
            // An item reads the column from the popup's Tag at click time, so one menu serves
            // every column.
            Item->OnClick = [this](TObject* Sender) {
                auto* Clicked = static_cast<TMenuItem*>(Sender);
                ApplyFilterEdit(StoredColOf(FFltrPopup->GetTag()), TFilterType(Clicked->GetTag()));
            };
            FFltrPopup->GetItems()->Add(Item);
        }
    }
    FFltrPopup->SetTag(RealColIndex(ShownColOf(ACol)).Value);
    // The menu keeps its items; the names may have changed since.
    TMenuItem* Items = FFltrPopup->GetItems();
    for (int i = 0; i < Items->GetCount(); ++i) {
        TMenuItem* Item = Items->GetItems(i);
        // Items beyond the current name count are blanked and hidden; OnShowFilterEdit may hide
        // named items too.
        const bool Named = i < Names->GetCount();
        Item->SetCaption(Named ? Names->GetStrings(i) : String());
        Item->SetImageIndex(i);
        bool DoShow = Named;
        if (DoShow && OnShowFilterEdit)
            InEditHandler([&] { OnShowFilterEdit(this, ACol, i, DoShow); });
        Item->SetVisible(DoShow);
    }
    const TPoint At = ClientToScreen(TPoint(Rtl ? R.Right : R.Left, R.Bottom));
    // The grid state returns to normal before the menu pops up below the cell.
    SetGridState(gsNormal);
    FFltrPopup->Popup(At.X, At.Y);
    return true;
}

// A click on an expanded node row selects its whole group.
void TDedOzovedUrad::ReleaseSelectsGroup(int ACol, int ARow)
{
    // Only data columns qualify (ACol > 0), and only node rows with auto group select on; a node
    // whose state is set selects nothing.
    if (ARow < 0 || ACol <= 0 || !IsNode(ShownRowOf(ARow)) || !FGrouping->GetAutoSelectGroup()
        || FDataViews->GetNodeState(ShownRowOf(ARow)))
        return;
    // The span counts stored rows; those of them in view follow the node.
    const TRealRow Last = RealRowIndex(ShownRowOf(ARow)) + (FDataViews->GetNodeSpan(ShownRowOf(ARow)) - 1);
    int End = ARow;
    while (End + 1 < GetRowCount() && RealRowIndex(ShownRowOf(End + 1)) <= Last)
        ++End;
    // With disjunct row selection, the rows after the node are flagged (the node row itself is
    // not). Otherwise a rectangle from the first non-fixed column covers the rows from the node to
    // End.
    if (FMouseActions->GetDisjunctRowSelect()) {
        for (int r = ARow + 1; r <= End; ++r)
            SetRowSelect(SelRowOf(ShownRowOf(r)), true);
    } else
        SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, End });
}

// The row flags of a disjunct row selection follow the release.
void TDedOzovedUrad::ReleaseDisjunctRows(int ACol, int ARow, TShiftState Shift, bool& RowDeselected)
{
    // A release on a node row in column 0 leaves the row flags unchanged.
    if (ACol == 0 && ARow >= 0 && IsNode(ShownRowOf(ARow)))
        return;
    const TGridRect Forget { -1, -1, -1, -1 };
    bool CanSelect = true;
    if (ACol >= 0 && ARow >= 0 && OnSelectCell)
        OnSelectCell(this, ACol, ARow, CanSelect);
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift))
        FDisSelection = Forget;
    const bool Hotmail = FMouseActions->GetHotmailRowSelect();
    // NotFixed is false only when both the release cell and the press cell are fixed.
    const bool NotFixed = !IsFixed(ShownColOf(ACol), ShownRowOf(ARow)) || !IsFixed(ShownColOf(FMouseDownPt.X), ShownRowOf(FMouseDownPt.Y));
    // The sync is skipped when release and press are both in column 0 with hotmail row select on,
    // or when OnSelectCell refuses.
    if (CanSelect && (ACol != 0 || FMouseDownPt.X != 0 || !Hotmail) && NotFixed && ACol >= 0 && ARow >= 0) {
        FDisSelection = Forget;
        {
            // FBlockCellChanging stays true only for the sync and is restored when the guard
            // leaves scope.
            GridGuards::TValueGuard<bool> Block(FBlockCellChanging, true);
            SyncRowSelectWithSelection(false);
        }
        if (OnCheckBoxChange)
            InEditHandler([&] { OnCheckBoxChange(this, RealColIndex(ShownColOf(ACol)).Value, ARow, true); });
    }
    if (FMouseActions->GetRowSelect())
        FDisSelection = Forget;
    // With FDeselectState set, a release in a data row clears that row's flag and reports
    // RowDeselected; WMLButtonUp then clears FSelChange. FDeselectState is always reset.
    if (ARow >= GetFixedRows() && ARow < GetRowCount() - GetRowsBelowData() && FDeselectState) {
        SetRowSelect(SelRowOf(ShownRowOf(ARow)), false);
        RowDeselected = true;
        if (Hotmail)
            RepaintCell(ShownColOf(0), ShownRowOf(0));
    }
    FDeselectState = false;
}

// A touch press turns into a tap, a scroll or a flick.
bool TDedOzovedUrad::ReleaseEndsTouchScroll(int X, int Y)
{
    // The drag counts as vertical when |dy| >= |dx|. For example, dx = 5 and dy = -40 is vertical;
    // an upward drag (ptdown.Y > Y) gives Delta = +1.
    if (!FScrollStart)
        return false;
    FScrollStart = false;
    const int dx = X - ptdown.X, dy = Y - ptdown.Y;
    const UInt64 Elapsed = GetTickCount64() - FTimeStart;
    int TapCol = -1, TapRow = -1;
    bool Tap = false;
    if (std::abs(dy) >= std::abs(dx)) {
        const int Delta = ptdown.Y < Y ? -1 : 1;
        // A glide starts only when the drag took under 500 ms and the top row moved. An unchanged
        // top row counts as a tap whatever the time, and a slow drag that scrolled does nothing
        // more.
        if (Elapsed > 499 || GetTopRowEx() == FTopDown) {
            // A slow drag that scrolled stays where it is, without a glide.
            if (GetTopRowEx() == FTopDown) {
                MouseToCell(X, Y, TapCol, TapRow);
                if (TapCol >= 0 && TapRow >= 0 && !GetOptions().Contains(goRowSelect)) {
                    FocusCell(ShownColOf(TapCol), ShownRowOf(TapRow));
                    SelectCell(ShownColOf(TapCol), ShownRowOf(TapRow));
                }
                SetTopRowEx(FTopDown);
                Tap = true;
            }
        } else
            StartScrollGlide(Delta, 10, true);
    } else {
        const int Delta = ptdown.X < X ? -1 : 1;
        // Horizontal drags follow the same rule with the left column.
        if (Elapsed < 500 && GetLeftCol() != FLeftRight)
            StartScrollGlide(Delta, 10, false);
        else if (GetLeftCol() == FLeftRight) {
            MouseToCell(X, Y, TapCol, TapRow);
            if (TapCol >= 0 && TapRow >= 0) {
                FocusCell(ShownColOf(TapCol), ShownRowOf(TapRow));
                SelectCell(ShownColOf(TapCol), ShownRowOf(TapRow));
            }
            // The left column is kept at or past the fixed columns.
            SetLeftCol(std::max(GetFixedCols(), FLeftRight));
            Tap = true;
        }
    }
    // A tap on an editable cell toggles its checkbox and reports the new state, and clicks its
    // button.
    if (Tap && TapCol >= 0 && TapRow >= 0) {
        const TRealCol RealCol = RealColIndex(ShownColOf(TapCol));
        const TDisplayRow Row = ShownRowOf(TapRow);
        bool CanEdit = true;
        CanEditCell(RealCol, ShownRowOf(TapRow), CanEdit);
        if (HasCheckBox(RealCol, Row) && CanEdit) {
            DoToggleCheckBox(RealCol, Row, false);
            bool State = false;
            GetCheckBoxState(RealCol, RealRowIndex(Row), State);
            CheckBoxClick(TapCol, TapRow, State);
        }
        if (HasButton(RealCol, Row) && CanEdit)
            DoButtonClick(ShownColOf(TapCol), Row);
    }
    // Cleanup runs for every touch release: the press point is reset, capture is released, focus
    // is taken, and the grid repaints when the active row is shown.
    ptdown = TPoint(-1, -1);
    if (HandleAllocated() && ::GetCapture() == GetHandle())
        ReleaseCapture();
    if (CanFocus())
        SetFocus();
    if (GetActiveRowShow())
        Invalidate();
    return true;
}

void TDedOzovedUrad::ReleasePushedButton(int ACol, int ARow, int X, int Y)
{
    const TPoint Pushed = FPushedCellButton;
    // Enabled starts from goEditing. Unless NoDisabledButtonLook is set, the cell's own
    // editability replaces it. Base is the base cell of a merged cell, held as a display column.
    bool Enabled = GetOptions().Contains(goEditing);
    TPoint Base(ACol, ARow);
    const bool OnCell = ACol >= 0 && ARow >= 0;
    if (OnCell) {
        const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
        if (!FControlLook->GetNoDisabledButtonLook())
            Enabled = IsCellEditable(StoredColOf(RealCol), ShownRowOf(ARow));
        const TStoredCell B = BaseCell(StoredColOf(RealCol), ShownRowOf(ARow));
        Base = TPoint(DisplColIndex(B.Col).Value, B.Row.Value);
    }
    const bool InFixed = Pushed.X < GetFixedCols() || Pushed.Y < GetFixedRows();
    const bool BaseExpand = OnCell && HasExpand(RealColIndex(ShownColOf(Base.X)), ShownRowOf(Base.Y));
    if (Enabled || GetFixedAsButtons() || FControlLook->GetNoDisabledButtonLook() || BaseExpand || InFixed) {
        // Node rows are not unpushed here.
        if (!IsNode(ShownRowOf(Pushed.Y)))
            PushButton(ShownColOf(Pushed.X), ShownRowOf(Pushed.Y), false);
        if (OnCell) {
            // The click is reported for the pushed cell when the release lies in the base cell's
            // button rectangle, or when fixed cells act as buttons, or when the pushed cell is
            // fixed.
            if (PointInUp(CellButtonRect(ShownColOf(Base.X), ShownRowOf(Base.Y)), X, Y) || GetFixedAsButtons()
                || InFixed)
                DoButtonClick(ShownColOf(Pushed.X), ShownRowOf(Pushed.Y));
            // Any pushed cell in a fixed row toggles expand, as does a fixed-column cell with
            // FixedAsButtons or a release on the base cell's expand glyph.
            if ((BaseExpand && PointInUp(ExpandButtonRect(ShownColOf(Base.X), ShownRowOf(Base.Y)), X, Y))
                || (GetFixedAsButtons() && Pushed.X < GetFixedCols()) || Pushed.Y < GetFixedRows()) {
                const bool Expanded = ToggleExpand(RealColIndex(ShownColOf(Pushed.X)), ShownRowOf(Pushed.Y));
                DoExpandClick(ShownColOf(Pushed.X), ShownRowOf(Pushed.Y), Expanded);
            }
        }
    }
    // The pushed cell is cleared whether or not any click was reported.
    FPushedCellButton = TPoint(-1, -1);
    if (HandleAllocated() && ::GetCapture() == GetHandle())
        ReleaseCapture();
}

// A click in the sort row sorts by the column: single columns ascending,
// descending and (with UndoSort) back to the unsorted order; with the
// index key held, columns are added to the sort index list.
void TDedOzovedUrad::ReleaseClickSort(int ACol, int ARow, int X, int Y, bool Moved, TShiftState Shift)
{
    // The release of a double click sorts nothing; it only clears the flag.
    if (FDblClk) {
        FDblClk = false;
        return;
    }
    // The drop-down button is asked about the shown column, as the press
    // asked about it.
    const int ShownCol = DisplColIndex(StoredColOf(ACol)).Value;
    const TRect R = CellRect(ShownColOf(ShownCol), ShownRowOf(ARow));
    // In a fixed row with column sizing, a release within 4 pixels of either edge is a sizing
    // drag. For example, with R.Left = 100, X = 97..103 sorts nothing.
    if (ARow < GetFixedRows() && GetOptions().Contains(goColSizing)
        && (std::abs(X - R.Left) < 4 || std::abs(R.Right - X) < 4))
        return;
    int PressCol = -1, PressRow = -1;
    // The press position maps to PressRow; the sort needs the press and the release in the same
    // row.
    MouseToCell(Clickposx, Clickposy, PressCol, PressRow);
    if (FControlLook->GetFixedDropDownButton() && CanShowFixedDropDown(ShownCol) && X > R.Right - 16)
        return;
    // The list button's zone reaches 3 pixels further in than these 16: a
    // release there has opened the list, and sorts nothing besides.
    const bool NearButton = UseRightToLeftAlignment() ? X < R.Left + 16 : X > R.Right - 16;
    if ((NearButton && HasFilterValues(StoredColOf(ACol))) || OnFilterListButton(ShownCol, ARow, X, Y))
        return;
    TSortSettings* Sort = FSortSettings.get();
    // A merged cell hits when the sort row lies between its base row and base row plus Span.Y. For
    // example, base row 0 with Span.Y = 1 matches sort rows 0 and 1.
    bool RowHit = Sort->GetRow() == ARow && ARow == PressRow;
    if (!RowHit && ARow == PressRow) {
        const TPoint Span = CellSpan(StoredColOf(ACol), ShownRowOf(ARow));
        if (Span.Y > 0) {
            const TStoredCell Base = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
            RowHit = Sort->GetRow() >= Base.Row.Value && Sort->GetRow() <= Base.Row.Value + Span.Y;
        }
    }
    // Sorting also needs at least one fixed row, more than 2 rows, no press on a checkbox, no move
    // that just ended, and the sort indicator shown.
    const bool Allowed = RowHit && GetFixedRows() > 0 && !IsInCheckBox(StoredColOf(ACol), ShownRowOf(ARow), X, Y)
        && Sort->GetShow() && !Moved && GetRowCount() > 2;
    bool DoSort = true;
    if (Allowed) {
        DoSort = !IsIgnoredColumn(StoredColOf(ACol));
        // Ignored columns start from false and DoCanSort may change the answer; a refused column
        // only repaints its sort-row cell.
        DoCanSort(StoredColOf(ACol), DoSort);
    }
    if (!Allowed || !DoSort) {
        if (Allowed)
            RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(Sort->GetRow()));
        return;
    }
    HideInplaceEdit();
    // The cross-reference keeps the order from before the first click for
    // UndoSort; it starts afresh only when rows came, went or moved.
    if (!SortXRefHolds(-1))
        FDataViews->InitSortXRef();
    const bool AutoMerge = Sort->GetAutoColumnMerge();
    // Cells are split across all columns before the sort, and the listed columns are merged again
    // after it.
    if (AutoMerge)
        SplitAllColumnCells();
    const bool Ascending = Sort->GetInitSortDirection() == sdAscending;
    const bool KeepHoriz = FNavigation->GetKeepHorizScroll() && GetOptions().Contains(goRowSelect);
    const int Left = GetLeftCol();
    // Timed runs the sort inside BeginUpdate when horizontal scroll is kept, restoring the left
    // column afterwards, also on an exception. SortTime is the elapsed milliseconds and is not set
    // when the sort throws.
    auto Timed = [&](auto Run) {
        if (KeepHoriz)
            BeginUpdate();
        const UInt64 Start = GetTickCount64();
        try {
            Run();
        } catch (...) {
            if (KeepHoriz) {
                SetLeftCol(Left);
                EndUpdate();
            }
            throw;
        }
        SortTime = int(GetTickCount64() - Start);
        if (KeepHoriz) {
            SetLeftCol(Left);
            EndUpdate();
        }
    };
    if (Sort->GetIndexShow()) {
        TSortIndexList& List = *FSortIndexes;
        // The index key is Ctrl or Shift as configured. With the key held, a new column is added
        // in the initial direction and a listed one is toggled. Without it, a click on the only
        // indexed column toggles it; any other click replaces the list.
        const bool Key = Sort->GetIndexSortKey() == ikCtrl ? Shift.Contains(ssCtrl) : Shift.Contains(ssShift);
        if (Key) {
            if (List.FindIndex(ACol) < 0)
                List.AddIndex(ACol, Ascending);
            else
                List.ToggleIndex(ACol);
        } else if (List.GetCount() == 1 && List.FindIndex(ACol) == 0)
            List.ToggleIndex(ACol);
        else {
            List.Clear();
            List.AddIndex(ACol, Ascending);
        }
        Timed([&] {
            if (HasNodes())
                QSortGroupIndexed();
            else
                QSortIndexed();
            // The sort column becomes the first index, or -1 when the list is empty.
            Sort->SetColumn(List.GetCount() > 0 ? List.GetSortColumns(0) : -1);
        });
    } else {
        bool Undo = false;
        // With initial ascending and UndoSort: the first click on a column sorts it ascending and
        // the second descending. The third sees descending != ascending and undoes the sort. The
        // direction flips back to ascending and the column becomes -1, so the next click starts
        // over. Grouped grids sort even when Undo is set.
        if (Sort->GetColumn() == ACol) {
            Undo = Sort->GetDirection() != Sort->GetInitSortDirection() && Sort->GetUndoSort();
            Sort->SetDirection(Sort->GetDirection() == sdAscending ? sdDescending : sdAscending);
        } else {
            Sort->SetDirection(Sort->GetInitSortDirection());
            Sort->SetColumn(ACol);
        }
        Timed([&] {
            if (HasNodes())
                QSortGroup();
            else if (Undo) {
                FDataViews->QUnSort();
                Sort->SetColumn(-1);
            } else
                QSort();
        });
    }
    if (AutoMerge)
        MergeListedColumns();
    if (FNumCellControls > 0)
        CellControlsUpdate(true);
    // The column reported is -1 after an undo.
    DoClickSort(Sort->GetColumn());
}

void TDedOzovedUrad::WMLButtonUp(TMessage& Message)
{
    const TPoint P = PointOf(Message.LParam);
    const int X = P.X, Y = P.Y;
    TShiftState Shift;
    // A negative GetKeyState value means the key is down.
    if (GetKeyState(VK_SHIFT) < 0)
        Shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        Shift.Include(ssCtrl);

    // 1, 2.
    ColMoveFlg = false;
    ColSizeFlg = false;
    FMouseDown = false;
    FMouseKeepDown = false;
    FMouseSelectMode = msNormal;
    bool RowDeselected = false;
    // An anchor click ends with Result 1, skipping the platform's release and so MouseUp.
    if (FAnchorClick) {
        FAnchorClick = false;
        // A pressed form-control button springs back at this release too.
        ReleaseFormButton();
        Message.Result = 1;
        return;
    }
    // 3, 4.
    ReleaseEndsTouchScroll(X, Y);
    ReleaseFormButton();
    // 5.
    FMouseDownMove = false;
    if (GetLook() == glListView) {
        RepaintRow(ShownRowOf(0));
        if (GetFixedCols() > 0)
            RepaintCol(ShownColOf(0));
    }
    FMouseSelectStart = -1;
    if (!IsDesigning())
        for (TArrowWindow* Arrow : { ArwU, ArwD, ArwL, ArwR })
            if (Arrow)
                Arrow->SetVisible(false);
    // 6, 7. A fixed line dragged past the grid's left or top edge gets no
    // negative size.
    if (FSizingFixed) {
        FSizeFixed = false;
        FSizingFixed = false;
        if (FSizingFixedCol >= 0) {
            int s = 0;
            for (int i = 0; i < FSizingFixedCol; ++i)
                s += GetColWidths(i);
            int w = std::max(0, X - s);
            SetColWidths(FSizingFixedCol, w);
            if (OnEndColumnSize)
                InEditHandler([&] { OnEndColumnSize(this, FSizingFixedCol); });
            if (OnUpdateColumnSize) {
                const int Old = w;
                InEditHandler([&] { OnUpdateColumnSize(this, FSizingFixedCol, w); });
                if (w != Old)
                    SetColWidths(FSizingFixedCol, std::max(0, w));
            }
        }
    }
    if (FSizingFixedR) {
        FSizeFixedR = false;
        FSizingFixedR = false;
        if (FSizingFixedRow >= 0) {
            int s = 0;
            for (int i = 0; i < FSizingFixedRow; ++i)
                s += GetRowHeights(i);
            SetRowHeights(FSizingFixedRow, std::max(0, Y - s));
            if (OnEndRowSize)
                InEditHandler([&] { OnEndRowSize(this, FSizingFixedRow); });
        }
    }
    // 8.
    if (FFixedCellPushed) {
        // The whole window is invalidated and the pushed cell is repainted.
        FFixedCellPushed = false;
        InvalidateRect(GetHandle(), nullptr, false);
        RepaintCell(ShownColOf(FPushedCellButton.X), ShownRowOf(FPushedCellButton.Y));
    }
    // 9, 10.
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    if (FPushedCellButton.X != -1)
        ReleasePushedButton(ACol, ARow, X, Y);
    // 11.
    if ((IsDesigning() || GetHintShowSizing()) && FScrollHintShow) {
        if (FScrollHintWnd)
            FScrollHintWnd->ReleaseHandle();
        FScrollHintShow = false;
    }
    // 12, 13.
    const bool MoveEnd = (GetGridState() == gsRowMoving || GetGridState() == gsColMoving) && GetEnhRowColMove()
        && Screen && (Screen->GetCursor() == crDrag || Screen->GetCursor() == crNoDrop);
    // A release on a cell button or an expand glyph returns here, skipping the platform's release
    // and every later step.
    if (!MoveEnd && ACol >= 0 && ARow >= 0) {
        const TDisplayCol Col = ShownColOf(ACol);
        const TDisplayRow Row = ShownRowOf(ARow);
        if ((HasButton(RealColIndex(Col), Row) && PointInUp(CellButtonRect(Col, Row), X, Y))
            || (HasExpand(RealColIndex(Col), Row) && PointInUp(ExpandButtonRect(Col, Row), X, Y)))
            return;
    }
    // 14, 15.
    const bool ClickOnSizer = ARow >= 0 && ARow < GetFixedRows() && ACol >= 0 && GetOptions().Contains(goColSizing)
        && GetGridState() == gsColSizing;
    // OnClick is reported only for fixed cells, and not for a release that ends column sizing in a
    // fixed row.
    if (OnClick && FDoOnClick && !ClickOnSizer && (ARow < GetFixedRows() || ACol < GetFixedCols())) {
        OnClick(this);
        // The click is reported: the platform's release must not report it again.
        TControlState State = GetControlState();
        State.Exclude(csClicked);
        SetControlState(State);
    }
    FDoOnClick = false;
    // 17. A press into the selection that no drag followed.
    if (FSelectionClick) {
        FSelectionClick = false;
        if (ARow >= GetFixedRows() && ACol >= GetFixedCols()) {
            // The disjunct branch needs both disjunct row select and an OLE drop source. Without
            // Ctrl, and unless no-Ctrl mode is on, the list is reset; otherwise the row flag is
            // toggled.
            const bool Disjunct = FMouseActions->GetDisjunctRowSelect() && FDragDropSettings->GetOleDropSource();
            if (Disjunct && !Shift.Contains(ssCtrl) && !FMouseActions->GetDisjunctRowSelectNoCtrl())
                ResetRowSelectList();
            else if (Disjunct) {
                const TSelRow Flag = SelRowOf(ShownRowOf(ARow));
                SetRowSelect(Flag, !GetRowSelect(Flag));
                // Pixel coordinates; the platform's release still runs.
                if (OnMouseUp)
                    OnMouseUp(this, mbLeft, TShiftState { ssCtrl }, X, Y);
            } else if (GetOptions().Contains(goRowSelect))
                SetSelection(TGridRect { GetFixedCols(), ARow, GetColCount() - 1, ARow });
            else
                FocusCell(ShownColOf(ACol), ShownRowOf(ARow));
        }
    }
    // 18, 19. Disjunct rows and group selection.
    if (FMouseActions->GetDisjunctRowSelect())
        ReleaseDisjunctRows(ACol, ARow, Shift, RowDeselected);
    // Runs on every release; the guards inside end it early.
    ReleaseSelectsGroup(ACol, ARow);
    // 20. Disjunct columns.
    if (FMouseActions->GetDisjunctColSelect()) {
        SyncColSelectWithSelection(false);
        // Fixed right columns are excluded from deselection.
        if (ACol >= GetFixedCols() && ACol < GetColCount() - FFixedRightCols && FDeselectState)
            SetColSelect(ShownColOf(ACol), false);
        FDeselectState = false;
    }
    // 21. End of an enhanced move.
    bool Moved = false;
    if (MoveEnd) {
        if (MoveButton) {
            MoveButton->SetEnabled(false);
            MoveButton->SetVisible(false);
        }
        // The picture that followed the pointer goes with the move.
        delete MoveForm;
        MoveForm = nullptr;
        DoEndBlockFocus();
        const bool DropOk = Screen->GetCursor() != crNoDrop;
        Screen->SetCursor(crDefault);
        // A drop onto another data column or row moves the pressed one there; a rejected drop
        // repaints the header row or column.
        if (DropOk && Movecell >= 0) {
            if (GetGridState() == gsColMoving && ACol >= GetFixedCols() && ACol != Movecell)
                MoveColumn(Movecell, ACol);
            else if (GetGridState() == gsRowMoving && ARow >= GetFixedRows() && ARow != Movecell)
                MoveRow(Movecell, ARow);
        } else if (!DropOk)
            GetGridState() == gsColMoving ? RepaintRow(ShownRowOf(0)) : RepaintCol(ShownColOf(0));
        if (HandleAllocated())
            KillTimer(GetHandle(), 1);
        SetGridState(gsNormal);
        Moved = true;
    }
    // 22. The platform's release (it calls the mouse-up step).
    TBaseGrid::WndProc(Message);
    // 23.
    if (ACol >= 0 && ARow >= 0 && (ACol < GetFixedCols() || ARow < GetFixedRows()) && !ClickOnSizer
        && OnFixedCellClick)
        InEditHandler([&] { OnFixedCellClick(this, ACol, ARow); });
    // 24.
    if (RowDeselected)
        FSelChange = false;
    if (GetGridState() == gsSelecting)
        SetGridState(gsNormal);
    // 25.
    if (FMouseResize) {
        if (OnSelectionResize)
            InEditHandler([&] { OnSelectionResize(this, GridRectOf(FDropSelection), GridRectOf(ShownSelection())); });
        // The block the press copied fills the new selection.
        if (FNavigation->GetAllowSmartClipboard()) {
            GridGuards::TValueGuard<bool> NoEdit(FEditDisable, true);
            FDataViews->PasteSelectionFromClipboard();
        }
        FMouseResize = false;
        if (OnSelectionResized)
            InEditHandler([&] { OnSelectionResized(this, GridRectOf(FDropSelection), GridRectOf(ShownSelection())); });
    }
    // 26 .. 29.
    if (ColMoveFlg || ColSizeFlg || ACol < 0 || ARow < 0)
        return;
    const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
    // The handlers get the real column and the shown row.
    if (HasCheckBox(StoredColOf(RealCol), ShownRowOf(ARow)) && OnCheckBoxMouseUp) {
        bool State = false;
        GetCheckBoxState(StoredColOf(RealCol), RealRowIndex(ShownRowOf(ARow)), State);
        InEditHandler([&] { OnCheckBoxMouseUp(this, RealCol, ARow, State); });
    }
    if (IsRadio(StoredColOf(RealCol), ShownRowOf(ARow)) && OnRadioMouseUp) {
        int Idx = -1;
        GetRadioIdx(StoredColOf(RealCol), ShownRowOf(ARow), Idx);
        InEditHandler([&] { OnRadioMouseUp(this, RealCol, ARow, Idx); });
    }
    // Top-left corner cells sort only when the sort settings include fixed columns.
    if (ACol < GetFixedCols() && ARow < GetFixedRows() && !FSortSettings->GetFixedCols())
        return;
    // The real column is passed; ReleaseClickSort maps it back for the cell rectangle.
    ReleaseClickSort(RealCol, ARow, X, Y, Moved, Shift);
}

void TDedOzovedUrad::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // At design time only the platform's step and the design-panel click run.
    if (IsDesigning()) {
        TBaseGrid::MouseUp(Button, Shift, X, Y);
        DesignPanelClick(X, Y);
        return;
    }
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // Relative to FOrigSelection, a right-button change counts only with select-on-right-click and
    // a release outside fixed cells.
    const TGridRect Sel = GridRectOf(ShownSelection());
    const bool Differs = Sel.Left != FOrigSelection.Left || Sel.Top != FOrigSelection.Top
        || Sel.Right != FOrigSelection.Right || Sel.Bottom != FOrigSelection.Bottom;
    bool SelChanged = Differs
        && (Button == mbLeft
            || (Button == mbRight && FMouseActions->GetSelectOnRightClick() && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))));
    const TGridRect SelAtStart = Sel;
    const bool ColSizing = GetGridState() == gsColSizing;
    // 3. The filter-edit row's type button.
    if (ACol >= 0 && ARow >= 0 && !ColSizing && HasCellFilterEdit(ShownColOf(ACol), ShownRowOf(ARow))
        && ReleaseOpensFilterTypeMenu(ACol, ARow, X, Y))
        return;
    // 4. The filter row's drop-down button.
    if (ACol >= 0 && ARow >= 0 && ARow == GetFilterDropDownRow() && !ColSizing) {
        const int RealCol = RealColIndex(ShownColOf(ACol)).Value;
        // The list offers every value of the column, collected as the
        // program's ShowFilterDropDown collects them.
        if (FFilterCol != RealCol && InFilterListButtonZone(ACol, ARow, X, Y)
            && CollectFilterValues(StoredColOf(RealCol), false, false)) {
            FFilterCol = RealCol;
            BuildFilterList(ACol, ARow);
        } else
            CloseOpenFilterList();
    } else
        CloseOpenFilterList();
    // 5, 6. A size dragged outside the grid is dropped.
    FDropDownDown = false;
    if ((X > GetWidth() && GetGridState() == gsColSizing) || (Y > GetHeight() && GetGridState() == gsRowSizing)) {
        SetGridState(gsNormal);
        return;
    }
    // 7. Disjunct cells. The release of a press on a node's glyph selects
    // no cell: the press opened or closed the node alone.
    if (FMouseActions->GetDisjunctCellSelect() && Button == mbLeft && ACol >= 0 && ARow >= 0
        && !(ARow >= GetFixedRows() && IsNode(ShownRowOf(ARow))
            && FCellNode->GetNodeColumn() == RealColIndex(ShownColOf(ACol)).Value
            && FDataViews->IsNodeClickHit(ShownRowOf(ARow), X))) {
        const TRealCol RealCol = RealColIndex(ShownColOf(ACol));
        const TStoredCell B = BaseCell(RealCol, ShownRowOf(ARow));
        const int BCol = DisplColIndex(B.Col).Value, BRow = B.Row.Value;
        // The list is emptied, the focus cell stays: the platform's release
        // puts it back only after a press that moved it.
        if (IsFixed(ShownColOf(BCol), ShownRowOf(BRow))) {
            if (!Shift.Contains(ssCtrl) && !IsFixed(ShownColOf(ACol), ShownRowOf(ARow))) {
                FSelectedCells.Clear();
                SelChanged = true;
                Invalidate();
            }
        } else {
            // A refusal from OnSelectCell ends the step before the platform's release.
            bool CanSelect = true;
            if (OnSelectCell)
                OnSelectCell(this, BCol, BRow, CanSelect);
            if (!CanSelect)
                return;
            // The list keeps stored columns.
            const TRealCol BReal = B.Col;
            // Shift adds the release cell, Ctrl toggles the base cell, and a plain click replaces
            // the list with the base cell.
            if (Shift.Contains(ssShift))
                FSelectedCells.Add(RealCol, ShownRowOf(ARow));
            else if (Shift.Contains(ssCtrl)) {
                if (!FSelectedCells.Remove(BReal, ShownRowOf(BRow)))
                    FSelectedCells.Add(BReal, ShownRowOf(BRow));
            } else {
                RepaintSelectedCells();
                FSelectedCells.Clear();
                FSelectedCells.Add(BReal, ShownRowOf(BRow));
            }
            SelChanged = true;
            const TGridRect S = GridRectOf(ShownSelection());
            // A multi-cell selection adds each of its cells that is not yet selected, skipping the
            // base cell.
            if (S.Left != S.Right || S.Top != S.Bottom) {
                for (int c = S.Left; c <= S.Right; ++c)
                    for (int r = S.Top; r <= S.Bottom; ++r)
                        if ((c != BCol || r != BRow) && !IsSelected(ShownColOf(c), ShownRowOf(r)))
                            FSelectedCells.Add(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r));
                RepaintSelectedCells();
            }
            RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
        }
    }
    // 8.
    if (SelChanged)
        SelectionChanged(SelAtStart.Left, SelAtStart.Top, SelAtStart.Right, SelAtStart.Bottom);
    // 9.
    if (GetGridState() == gsColMoving && Button == mbRight)
        return;
    TBaseGrid::MouseUp(Button, Shift, X, Y);
    if (ACol >= 0 && ARow >= 0 && IsHoverFixedCell(ShownColOf(ACol), ShownRowOf(ARow))
        && FControlLook->GetFixedGradientDownTo() != clNone && ARow == GetFixedRows() - 1)
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    // A second report follows when the platform's release changed the selection.
    const TGridRect Now = GridRectOf(ShownSelection());
    if (Now.Left != SelAtStart.Left || Now.Top != SelAtStart.Top || Now.Right != SelAtStart.Right
        || Now.Bottom != SelAtStart.Bottom)
        SelectionChanged(Now.Left, Now.Top, Now.Right, Now.Bottom);
}
