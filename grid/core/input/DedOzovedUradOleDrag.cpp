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

void TDedOzovedUrad::RunSelectionDrag(int ACol, int ARow, TPoint ScreenPt, bool ColumnDrag)
{
    TComPtr<TDOUDropSource> Source = FDataViews->NewDropSource();
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, ACol);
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
            OnOleDragStop(this, int(Effect));
        HideWindow(MoveButton);
        HideWindow(ArwD);
        HideWindow(ArwU);
        return;
    }

    const TGridRect Sel = GetSelection();
    FDropSelection = Sel;
    FDroppedHere = TGridRect { -1, -1, -1, -1 };
    FDropSplit = TPoint(-1, 0);
    FDragDropSettings->SetDeltaY(0);
    FDragDropSettings->SetSourceY(std::min(Sel.Top, Sel.Bottom));
    std::unique_ptr<TMemoryStream> Stream;
    if (FNavigation->GetAllowFmtClipboard()) {
        TRect R(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
        if (FDragDropSettings->GetOleEntireRows()) {
            R.Left = 0;
            R.Right = GetColCount() - 1;
        }
        Stream = std::make_unique<TMemoryStream>();
        if (FMouseActions->GetDisjunctRowSelect()) {
            // The selected rows alone, as the dragged text has them: a move
            // takes exactly those rows out afterwards.
            std::vector<int> Cols, Rows;
            for (int c = R.Left; c <= R.Right; ++c)
                Cols.push_back(c);
            for (int r = GetFixedRows(); r < GetRowCount(); ++r)
                if (IsCellRowSelected(SelRowOf(ShownRowOf(r))))
                    Rows.push_back(r);
            FDataViews->SaveCellsToBinStream(Cols, Rows, *Stream);
        } else {
            FDataViews->SaveRectToBinStream(R, *Stream, false);
        }
        // Without a cell-stream writer nothing was written: offer no cells
        // rather than an empty block that would load nothing.
        if (Stream->GetSize() == 0)
            Stream.reset();
    }
    const HRESULT Result = StartTextDoDragDrop(
        Source.get(), SelectedText(), GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)), Stream.get(), CopyOrMove, Effect);
    if (Result == DRAGDROP_S_CANCEL)
        return;
    if (!FDragDropSettings->GetOleCopyAlways() && Effect == DROPEFFECT_MOVE) {
        const bool Disjunct = FMouseActions->GetDisjunctRowSelect();
        // Rows the drop inserted above the source moved it down; rows it
        // inserted inside the source stand between its two parts.
        const int Delta = FDragDropSettings->GetDeltaY();
        const int Top = std::min(FDropSelection.Top, FDropSelection.Bottom) + Delta;
        const int Bottom = std::max(FDropSelection.Top, FDropSelection.Bottom) + Delta;
        std::vector<std::pair<int, int>> Source { { Top, Bottom } };
        if (FDropSplit.Y > 0 && FDropSplit.X > Top && FDropSplit.X <= Bottom)
            Source = { { Top, FDropSplit.X - 1 }, { FDropSplit.X + FDropSplit.Y, Bottom + FDropSplit.Y } };
        // What a drop into this grid put over its own source stays.
        const TGridRect& D = FDroppedHere;
        // The selected rows the drop did not write (shown rows).
        std::vector<int> DisjunctSource;
        if (Disjunct)
            for (int r = GetFixedRows(); r < GetRowCount() - FFixedFooters; ++r)
                if ((r < D.Top || r > D.Bottom) && IsCellRowSelected(SelRowOf(ShownRowOf(r))))
                    DisjunctSource.push_back(r);
        if (FDragDropSettings->GetOleRemoveRows() && GetOptions().Contains(goRowSelect)) {
            if (Disjunct) {
                TakeOutRows(DisjunctSource, true);
                ResetRowSelectList();
            } else {
                std::vector<std::pair<int, int>> Gone;
                for (const auto& [T, B] : Source) {
                    if (D.Top > B || D.Bottom < T) {
                        Gone.emplace_back(T, B);
                        continue;
                    }
                    if (T < D.Top)
                        Gone.emplace_back(T, D.Top - 1);
                    if (D.Bottom < B)
                        Gone.emplace_back(D.Bottom + 1, B);
                }
                if (FFilterActive && !Gone.empty()) {
                    // From the unfiltered grid, all at once and filtered once
                    // after: a filter running again between two parts of a
                    // split source would move rows dropped onto the places
                    // of the part still to go.
                    std::vector<TRealRow> Real;
                    for (const auto& [T, B] : Gone)
                        for (int r = T; r <= B; ++r)
                            Real.push_back(RealRowIndex(ShownRowOf(r)));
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
                        RemoveRows(ShownRowOf(It->first), It->second - It->first + 1);
                }
            }
        } else if (Disjunct) {
            for (const int r : DisjunctSource)
                ClearRows(ShownRowOf(r), 1);
        } else {
            const int Left = std::min(FDropSelection.Left, FDropSelection.Right);
            const int Right = std::max(FDropSelection.Left, FDropSelection.Right);
            auto Clear = [this](int L, int T, int R, int B) {
                if (L <= R && T <= B)
                    ClearRect(ShownColOf(L), ShownRowOf(T), ShownColOf(R), ShownRowOf(B));
            };
            for (const auto& [T, B] : Source) {
                if (D.Left > Right || D.Right < Left || D.Top > B || D.Bottom < T) {
                    Clear(Left, T, Right, B);
                    continue;
                }
                const int Over = std::max(T, D.Top), Under = std::min(B, D.Bottom);
                Clear(Left, T, Right, Over - 1);
                Clear(Left, Under + 1, Right, B);
                Clear(Left, Over, std::min(Right, D.Left - 1), Under);
                Clear(std::max(Left, D.Right + 1), Over, Right, Under);
            }
        }
    }
    if (OnOleDragStop)
        OnOleDragStop(this, int(Effect));
}
