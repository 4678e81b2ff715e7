// The OLE drag of the grid's selection once the mouse has started it: a
// column drag from a header, or a drag of the selected text and cells; after
// a move the source rows are removed or their cells cleared.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/input/GridDragDrop.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Window.h"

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
        FDataViews->SaveRectToBinStream(R, *Stream, false);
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
        // Rows the drop inserted above the source moved it down.
        const int Delta = FDragDropSettings->GetDeltaY();
        if (FDragDropSettings->GetOleRemoveRows() && GetOptions().Contains(goRowSelect)) {
            if (Disjunct)
                RemoveSelectedRows();
            else
                RemoveRows(ShownRowOf(FDropSelection.Top + Delta), FDropSelection.Bottom - FDropSelection.Top + 1);
        } else if (Disjunct) {
            ClearSelection();
        } else {
            // The source, less what a drop into this grid put over it.
            const TGridRect S { std::min(FDropSelection.Left, FDropSelection.Right),
                std::min(FDropSelection.Top, FDropSelection.Bottom) + Delta,
                std::max(FDropSelection.Left, FDropSelection.Right),
                std::max(FDropSelection.Top, FDropSelection.Bottom) + Delta };
            const TGridRect& D = FDroppedHere;
            auto Clear = [this](int L, int T, int R, int B) {
                if (L <= R && T <= B)
                    ClearRect(ShownColOf(L), ShownRowOf(T), ShownColOf(R), ShownRowOf(B));
            };
            if (D.Left > S.Right || D.Right < S.Left || D.Top > S.Bottom || D.Bottom < S.Top) {
                Clear(S.Left, S.Top, S.Right, S.Bottom);
            } else {
                const int T = std::max(S.Top, D.Top), B = std::min(S.Bottom, D.Bottom);
                Clear(S.Left, S.Top, S.Right, T - 1);
                Clear(S.Left, B + 1, S.Right, S.Bottom);
                Clear(S.Left, T, std::min(S.Right, D.Left - 1), B);
                Clear(std::max(S.Left, D.Right + 1), T, S.Right, B);
            }
        }
    }
    if (OnOleDragStop)
        OnOleDragStop(this, int(Effect));
}
