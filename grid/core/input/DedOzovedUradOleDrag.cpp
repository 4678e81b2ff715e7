// The OLE drag of the grid's selection once the mouse has started it: a
// column drag from a header, or a drag of the selected text and cells; after
// a move the source rows are removed or their cells cleared.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/input/GridDragDrop.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Window.h"

using GridGuards::TBulkUpdate;

namespace {

constexpr DWORD CopyOrMove = DROPEFFECT_COPY | DROPEFFECT_MOVE;

void HideWindow(TWinControl* W)
{
    if (W && W->HandleAllocated())
        ShowWindow(W->GetHandle(), SW_HIDE);
    if (W)
        W->SetVisible(false);
}

} // namespace

void TDedOzovedUrad::OleColumnDragStart(int ACol, int AIndex, TCustomListBox* AList)
{
    FOleDragCol = ACol;
    FOleDragIndex = AIndex;
    FOleDragList = AList;
}

void TDedOzovedUrad::PressBecomesDrag()
{
    // An editable grid's press went on into the platform's, which opened
    // the editor on the focus cell or made the pressed cell the selection,
    // and began selecting with the button down. The edit it opened ends as
    // it began, before the focus goes back: nothing was typed, and a move
    // is about to empty its cell.
    if (!FPressFoundCellEdit && (EditMode || GetEditorMode())) {
        MarkEditCancelled();
        HideInplaceEdit();
    }
    const TGridRect Now { m_anchor.X, m_anchor.Y, m_current.X, m_current.Y };
    if (!(Now == FPressSelection))
        SetSelection(FPressSelection);
    // The drag loop takes the release: the press's selecting, its scroll
    // timer and its flags end here, on every end of the drag.
    EndPressDirectly();
}

bool TDedOzovedUrad::HoldsHiddenCells(TDisplayRow Row)
{
    if (NumHiddenColumns() == 0)
        return false;
    const TRealRow Real = RealRowIndex(Row);
    for (const TRealCol c : StoredCols(*this))
        if (IsHiddenColumn(c) && (!GetGridCellsEx(c, Real).empty() || HasOwnCheckBox(c, Row)))
            return true;
    return false;
}

void TDedOzovedUrad::RunSelectionDrag(int ACol, int ARow, TPoint ScreenPt, bool ColumnDrag)
{
    TLinesChange Change(*this);
    TComPtr<TDOUDropSource> Source = FDataViews->NewDropSource();
    if (OnOleDragStart)
        InEditHandler([&] { OnOleDragStart(this, ARow, ACol); });
    DoStartBlockFocus();
    DWORD Effect = DROPEFFECT_NONE;

    if (ColumnDrag) {
        if (!FDragDropSettings->GetShowCells() && MoveButton) {
            MoveButton->SetCaption(GetCellEx(StoredColOf(ACol), ShownRowOf(0)));
            MoveButton->SetBounds(
                ScreenPt.X, ScreenPt.Y, GetColWidths(RealToDisplayCol(StoredColOf(ACol)).Value), GetRowHeights(0));
            MoveButton->SetVisible(true);
            if (MoveButton->HandleAllocated())
                SetWindowPos(MoveButton->GetHandle(), HWND_TOPMOST, ScreenPt.X, ScreenPt.Y, 0, 0,
                    SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        const HRESULT Result = StartColDoDragDrop(Source.get(), ACol, CopyOrMove, Effect);
        if (Result != DRAGDROP_S_CANCEL && OnOleDragStop)
            InEditHandler([&] { OnOleDragStop(this, int(Effect)); });
        HideWindow(MoveButton);
        HideWindow(ArwD);
        HideWindow(ArwU);
        return;
    }

    const TShownRect Sel = ShownSelection();
    FDropSelection = Sel;
    FDroppedHere = TShownRect { ShownColOf(-1), ShownRowOf(-1), ShownColOf(-1), ShownRowOf(-1) };
    FDroppedUnwritten = FDroppedHere;
    FDropSplit = TPoint(-1, 0);
    FDragDropSettings->SetDeltaY(0);
    FDragDropSettings->SetSourceY(Sel.Normalised().Top.Value);
    std::unique_ptr<TMemoryStream> Stream;
    if (FNavigation->GetAllowFmtClipboard()) {
        TShownRect R = Sel;
        if (FDragDropSettings->GetOleEntireRows()) {
            R.Left = ShownCols(*this).First();
            R.Right = ShownCols(*this).Last();
        }
        Stream = std::make_unique<TMemoryStream>();
        if (FMouseActions->GetDisjunctRowSelect()) {
            // The selected rows alone, as the dragged text has them: a move
            // takes exactly those rows out afterwards.
            std::vector<int> Cols, Rows;
            for (const TDisplayCol c : IndexRange(R.Left, R.Right))
                Cols.push_back(c.Value);
            for (const TDisplayRow r : ShownRows(*this).From(ShownRowOf(GetFixedRows())))
                if (IsCellRowSelected(SelRowOf(r)))
                    Rows.push_back(r.Value);
            FDataViews->SaveCellsToBinStream(Cols, Rows, *Stream);
        } else {
            FDataViews->SaveRectToBinStream(TRect(R.Left.Value, R.Top.Value, R.Right.Value, R.Bottom.Value), *Stream, false);
        }
        // Without a cell-stream writer nothing was written: offer no cells
        // rather than an empty block that would load nothing.
        if (Stream->GetSize() == 0)
            Stream.reset();
    }
    // ACol is the real column of the cell the drag started on.
    const HRESULT Result = StartTextDoDragDrop(
        Source.get(), SelectedText(), GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)), Stream.get(), CopyOrMove, Effect);
    if (Result == DRAGDROP_S_CANCEL)
        return;
    if (!FDragDropSettings->GetOleCopyAlways() && Effect == DROPEFFECT_MOVE) {
        // The user's move empties its source: a read-only cell there is
        // copied, not taken out.
        GridGuards::TValueGuard<bool> KeepLocked(FKeepLocked, true);
        const bool Disjunct = FMouseActions->GetDisjunctRowSelect();
        // Rows the drop inserted above the source moved it down; rows it
        // inserted inside the source stand between its two parts.
        const int Delta = FDragDropSettings->GetDeltaY();
        const TDisplayRow Top = FDropSelection.Normalised().Top + Delta;
        const TDisplayRow Bottom = FDropSelection.Normalised().Bottom + Delta;
        using TRun = std::pair<TDisplayRow, TDisplayRow>;
        std::vector<TRun> Source { { Top, Bottom } };
        if (const TDisplayRow Split = ShownRowOf(FDropSplit.X); FDropSplit.Y > 0 && Split > Top && Split <= Bottom)
            Source = { { Top, Split - 1 }, { Split + FDropSplit.Y, Bottom + FDropSplit.Y } };
        // What a drop into this grid put over its own source stays.
        const TShownRect D = FDroppedHere;
        // The selected rows the drop did not write.
        std::vector<TDisplayRow> DisjunctSource;
        if (Disjunct)
            for (const TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), GetRowsBelowData()))
                if ((r < D.Top || r > D.Bottom) && IsCellRowSelected(SelRowOf(r)))
                    DisjunctSource.push_back(r);
        if (FDragDropSettings->GetOleRemoveRows() && GetOptions().Contains(goRowSelect)) {
            // A row holding cells in a hidden column, which did not travel,
            // is not taken out: it stays, its normal cells emptied (each
            // run of such rows at once), as a move that removes no rows
            // leaves it.
            auto Extend = [](std::vector<TRun>& Runs, TDisplayRow r) {
                if (!Runs.empty() && Runs.back().second == r - 1)
                    Runs.back().second = r;
                else
                    Runs.emplace_back(r, r);
            };
            std::vector<TRun> Stay;
            auto Goes = [&](TDisplayRow r) {
                if (!HoldsHiddenCells(r))
                    return true;
                Extend(Stay, r);
                return false;
            };
            auto EmptyStaying = [&] {
                for (const auto& [T, B] : Stay)
                    ClearRect(ShownColOf(GetFixedCols()), T, ShownColOf(GetColCount() - 1), B);
            };
            if (Disjunct) {
                std::vector<int> Rows;
                for (const TDisplayRow r : DisjunctSource)
                    if (Goes(r))
                        Rows.push_back(r.Value);
                EmptyStaying();
                TakeOutRows(Rows, true);
                ResetRowSelectList();
            } else {
                std::vector<TRun> Gone;
                auto Go = [&](TDisplayRow T, TDisplayRow B) {
                    for (const TDisplayRow r : IndexRange(T, B))
                        if (Goes(r))
                            Extend(Gone, r);
                };
                for (const auto& [T, B] : Source) {
                    if (D.Top > B || D.Bottom < T) {
                        Go(T, B);
                        continue;
                    }
                    if (T < D.Top)
                        Go(T, D.Top - 1);
                    if (D.Bottom < B)
                        Go(D.Bottom + 1, B);
                }
                EmptyStaying();
                if (FFilterActive && !Gone.empty()) {
                    // From the unfiltered grid, all at once and filtered once
                    // after: a filter running again between two parts of a
                    // split source would move rows dropped onto the places
                    // of the part still to go.
                    std::vector<TRealRow> Real;
                    for (const auto& [T, B] : Gone)
                        for (const TDisplayRow r : IndexRange(T, B))
                            Real.push_back(RealRowIndex(r));
                    std::sort(Real.begin(), Real.end());
                    TBulkUpdate Update(*this);
                    FDataViews->SetFilterActive(false);
                    for (auto It = Real.rbegin(); It != Real.rend(); ++It)
                        if (const TDisplayRow Now = RealToDisplayRow(*It); Now.Value < GetRowCount())
                            DeleteRowsCore(Now, 1);
                    FDataViews->SetFilterActive(true);
                } else {
                    // The lowest first, so the rows above keep their places.
                    for (auto It = Gone.rbegin(); It != Gone.rend(); ++It)
                        RemoveRows(It->first, It->second - It->first + 1);
                }
            }
        } else if (Disjunct) {
            for (const TDisplayRow r : DisjunctSource)
                ClearRows(r, 1);
        } else {
            const TDisplayCol Left = FDropSelection.Normalised().Left, Right = FDropSelection.Normalised().Right;
            auto Clear = [this](TDisplayCol L, TDisplayRow T, TDisplayCol R, TDisplayRow B) {
                if (L <= R && T <= B)
                    ClearRect(L, T, R, B);
            };
            for (const auto& [T, B] : Source) {
                if (D.Left > Right || D.Right < Left || D.Top > B || D.Bottom < T) {
                    Clear(Left, T, Right, B);
                    continue;
                }
                const TDisplayRow Over = std::max(T, D.Top), Under = std::min(B, D.Bottom);
                Clear(Left, T, Right, Over - 1);
                Clear(Left, Under + 1, Right, B);
                Clear(Left, Over, std::min(Right, D.Left - 1), Under);
                Clear(std::max(Left, D.Right + 1), Over, Right, Under);
                // A dragged cell the drop left unwritten keeps nothing that
                // moved away.
                if (const TShownRect& U = FDroppedUnwritten; U.Left.Value >= 0)
                    Clear(std::max(Left, U.Left), std::max(T, U.Top), std::min(Right, U.Right), std::min(B, U.Bottom));
            }
        }
    }
    if (OnOleDragStop)
        InEditHandler([&] { OnOleDragStop(this, int(Effect)); });
}
