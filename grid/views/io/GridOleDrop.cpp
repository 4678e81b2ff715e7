#include "grid/views/io/GridOleDrop.h"

#include <algorithm>
#include <cstdlib>

#include "grid/core/companions/GridOverlays.h"
#include "grid/core/companions/ScrollControl.h"
#include "grid/views/GridDataViewsImpl.h"
#include "grid/views/io/GridCellIO.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TGridDropTarget)
QT_PUBLISHED(TGridDropSource)

namespace {

void ShowMark(TArrowWindow* Arrow, TPoint Screen)
{
    if (!Arrow)
        return;
    SetWindowPos(Arrow->GetHandle(), HWND_TOPMOST, Screen.X, Screen.Y, 0, 0,
        SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void HideMark(TWinControl* W)
{
    if (W && W->HandleAllocated())
        ShowWindow(W->GetHandle(), SW_HIDE);
}

// The grid whose own selection is being dragged, nullptr when none.
TDedOzovedUrad* DraggingGrid = nullptr;

} // namespace

// ---- TGridDropTarget ----

TGridDropTarget::TGridDropTarget(TDedOzovedUrad* AGrid) : FGrid(AGrid) { }

HRESULT TGridDropTarget::DragEnter(IDataObject* DataObj, DWORD grfKeyState, POINTL pt, DWORD* dwEffect)
{
    const TDragDropSettings& D = *FGrid->GetDragDropSettings();
    AcceptText = D.GetOleAcceptText();
    AcceptFiles = D.GetOleAcceptFiles();
    AcceptURLs = D.GetOleAcceptURLs();
    return TDOUDropTarget::DragEnter(DataObj, grfKeyState, pt, dwEffect);
}

bool TGridDropTarget::ReadStreamHead(TStream& Stream, int& RowCount, int& ColCount, String& RowHeights)
{
    return ReadCellStreamHead(Stream, RowCount, ColCount, RowHeights);
}

void TGridDropTarget::LoadStreamAt(int ACol, int ARow, TStream& Stream)
{
    FGrid->LoadAtPointFromBinStream(ShownColOf(ACol), ShownRowOf(ARow), Stream);
}

int TGridDropTarget::PasteText(int ACol, int ARow, const String& Text, int& Cols, int& Rows)
{
    return FGrid->PasteTextAt(ShownColOf(ACol), ShownRowOf(ARow), Text, Cols, Rows);
}

bool TGridDropTarget::AppendPosition(TPoint pt, TDropFormats Formats, int& ACol, int& ARow)
{
    TDedOzovedUrad& G = *FGrid;
    G.ScreenToCell(pt, ACol, ARow);
    const TDragDropSettings& D = *G.GetDragDropSettings();
    // The floating footer's row, or a preview footer's spare row, is no
    // data row: a drop on it is a drop below the last data row.
    const int DataEnd = G.GetRowCount() - G.GetRowsBelowData();
    if ((ARow != -1 && ARow < DataEnd) || Formats.Contains(dfCol) || !D.GetOleEntireRows() || !D.GetOleAppendRows())
        return false;
    if (ARow == -1) {
        const TPoint Client = G.ScreenToClient(pt);
        const TRect Last = G.CellRect(ShownColOf(G.GetLeftCol()), ShownRowOf(G.GetRowCount() - 1));
        // Only below the last row when it is in view.
        if (Last.Bottom <= Last.Top || Client.Y < Last.Bottom)
            return false;
    }
    ACol = G.GetFixedCols();
    ARow = DataEnd - 1;
    return true;
}

void TGridDropTarget::InsertDropRows(int& ARow, int Count, bool Append)
{
    TDedOzovedUrad& G = *FGrid;
    int Top = G.GetTopRow();
    if (Append) {
        // Inserted before the footer's row (or a preview footer's spare
        // row), which keeps its flags, kept by stored row, with it; after
        // the last row they join its open nodes as any rows inserted there.
        G.InsertRows(ShownRowOf(G.GetRowCount() - G.GetRowsBelowData()), Count);
        ++ARow;
    } else {
        G.InsertRows(ShownRowOf(ARow), Count);
    }
    if (Top > G.GetFixedRows())
        ++Top;
    if (Top > 0)
        G.SetTopRow(std::min(Top, G.GetRowCount() - 1));
}

// Rows inserted at ARow inside the rows of a drag from this grid stand
// between the dragged rows: a move takes out or empties those above and
// below them, never the rows dropped.
void TGridDropTarget::NoteSplitSource(int ARow, int Count)
{
    TDedOzovedUrad& G = *FGrid;
    const TShownRect S = G.FDropSelection.Normalised();
    if (const TDisplayRow At = ShownRowOf(ARow); At > S.Top && At <= S.Bottom)
        G.FDropSplit = TPoint(ARow, Count);
}

void TGridDropTarget::HideMarks(bool Left, bool Down, bool Up, bool Button)
{
    TDedOzovedUrad& G = *FGrid;
    if (Left)
        HideMark(G.ArwL);
    if (Down)
        HideMark(G.ArwD);
    if (Up)
        HideMark(G.ArwU);
    if (Button)
        HideMark(G.MoveButton);
}

void TGridDropTarget::DragMouseMove(TPoint pt, bool& Allow, TDropFormats DropFormats)
{
    TDedOzovedUrad& G = *FGrid;
    const TDragDropSettings& D = *G.GetDragDropSettings();
    const bool ColDrag = DropFormats.Contains(dfCol);
    int ACol = -1, ARow = -1;
    const bool Append = AppendPosition(pt, DropFormats, ACol, ARow);
    Allow = ACol >= 0 && ARow >= 0;

    // Scrolling while the pointer rests at the edges.
    if (Allow && !ColDrag) {
        const TPoint Client = G.ScreenToClient(pt);
        if ((ARow == 0 && G.GetTopRow() > G.GetFixedRows())
            || (Client.Y < 8 && G.GetFixedRows() == 0 && G.GetTopRow() > 0))
            G.SetTopRow(G.GetTopRow() - 1);
        else if (ARow == G.GetTopRow() + G.GetVisibleRowCount() && ARow < G.GetRowCount())
            G.SetTopRow(G.GetTopRow() + 1);
        if (G.FTimerTicks % 2 == 0) {
            if (ACol == 0 && G.GetLeftCol() > G.GetFixedCols()) {
                G.SetLeftCol(G.GetLeftCol() - 1);
                ++G.FTimerTicks;
            } else if (ACol == G.GetLeftCol() + G.GetVisibleColCount() && ACol < G.GetColCount()) {
                G.SetLeftCol(G.GetLeftCol() + 1);
                ++G.FTimerTicks;
            }
        }
    }

    if (!ColDrag) {
        if (ARow >= 0 && ARow < G.GetFixedRows() && !(G.GetRowCount() == 1 && G.GetFixedRowAlways()))
            Allow = false;
    } else if (ACol < 0) {
        Allow = true;
        ACol = G.GetColCount();
        ARow = 0;
    } else {
        Allow = ARow >= 0 && ARow < G.GetFixedRows() && ACol >= G.GetFixedCols();
    }

    Allow = Allow || DropFormats.Contains(dfFile);
    Allow = Allow || DropFormats.Contains(dfGridCells);
    Allow = Allow && ((ACol >= 0 && ARow >= 0) || DropFormats.Contains(dfFile));
    Allow = Allow || (DropFormats.Contains(dfURL) && D.GetOleAcceptURLs());
    Allow = Allow || (DropFormats.Contains(dfURI) && D.GetOleAcceptURLs());

    if (G.OnOleDragOver)
        G.InEditHandler([&] { G.OnOleDragOver(&G, ARow, ACol, Allow); });
    ShowMarks(ACol, ARow, Allow, Append, DropFormats);
}

void TGridDropTarget::ShowMarks(int ACol, int ARow, bool Allow, bool Append, TDropFormats Formats)
{
    TDedOzovedUrad& G = *FGrid;
    const bool OnCell = ACol >= 0 && ARow >= 0;
    if (Allow && OnCell && Formats.Contains(dfCol)) {
        // Past the last column the marks stand at its right edge.
        TRect R;
        if (ACol >= G.GetColCount()) {
            const TRect Last = G.CellRect(ShownColOf(G.GetColCount() - 1), ShownRowOf(ARow));
            R = TRect(Last.Right, Last.Top, Last.Right, Last.Bottom);
        } else
            R = G.CellRect(ShownColOf(ACol), ShownRowOf(ARow));
        const TPoint TopLeft = G.ClientToScreen(TPoint(R.Left, R.Top));
        const TPoint BottomLeft = G.ClientToScreen(TPoint(R.Left, R.Bottom));
        ShowMark(G.ArwD, TPoint(TopLeft.X, TopLeft.Y - 8));
        ShowMark(G.ArwU, BottomLeft);
        HideMark(G.ArwL);
        return;
    }
    if (Allow && OnCell) {
        const TDragDropSettings& D = *G.GetDragDropSettings();
        int Row = ARow;
        if (ARow == 0 && G.GetFixedRowAlways())
            Row = std::min(1, G.GetRowCount() - 1);
        const TRect R = G.CellRect(ShownColOf(D.GetOleEntireRows() ? G.GetFixedCols() : ACol), ShownRowOf(Row));
        TPoint P = G.ClientToScreen(TPoint(R.Left - 10, Append ? R.Bottom : R.Top));
        if (ARow == 0 && G.GetFixedRowAlways() && Row == 0)
            P.Y += G.GetRowHeights(0);
        ShowMark(G.ArwL, P);
        HideMark(G.ArwD);
        HideMark(G.ArwU);
        return;
    }
    HideMarks(true, true, true, false);
}

void TGridDropTarget::DragMouseLeave() { HideMarks(true, true, true, false); }

bool TGridDropTarget::DropText(TPoint pt, const String& s)
{
    TDedOzovedUrad& G = *FGrid;
    TDragDropSettings& D = *G.GetDragDropSettings();
    const TDropFormats Formats = GetDropFormats();
    int ACol = -1, ARow = -1;
    const bool Append = AppendPosition(pt, Formats, ACol, ARow);
    if (!Formats.Contains(dfCol) && D.GetOleEntireRows())
        ACol = 0;
    int W = 0, H = 0, Spanned = 0, LastPlaced = 0;
    MeasureClipboardText(s, W, H, &Spanned, &LastPlaced);
    // An empty text still lands in one cell.
    W = std::max(W, 1);
    const bool RowSelect = G.GetOptions().Contains(goRowSelect);
    if (RowSelect)
        ACol = D.GetOleEntireRows() ? 0 : G.GetFixedCols();

    bool Allow = true;
    if (G.OnOleDrop)
        G.InEditHandler([&] { G.OnOleDrop(&G, ARow, ACol, s, Allow); });
    // The rows dragged from this grid, each landing on a row of its own
    // though an empty last one has no line in the text. Disjunct selected
    // rows travel alone, not the rows between them, and only those in view:
    // a row selected while hidden stays where it is.
    int Dragged = 0;
    if (DraggingGrid == &G) {
        Dragged = G.FDropSelection.Rows().Count();
        if (G.FMouseActions->GetDisjunctRowSelect()) {
            Dragged = 0;
            for (const TDisplayRow r : ShownRows(G).From(ShownRowOf(G.GetFixedRows())))
                Dragged += G.IsCellRowSelected(G.SelRowOf(r));
        }
    }
    TGridRect Dropped { -1, -1, -1, -1 };
    if (Allow && ARow >= 0 && ACol >= 0) {
        if (ARow == 0 && G.GetFixedRowAlways() && G.GetRowCount() == 1)
            ARow = 1;
        if (D.GetOleInsertRows()) {
            // One row for every line the paste writes, empty lines too (the
            // measure above counts those off), and for every dragged row: no
            // row already there takes a dropped line.
            const int Inserted = std::max(Spanned + 1, Dragged);
            // Source rows of a drag inside this grid move down with the rows
            // inserted above them, and only then: the move removes or
            // empties them where they stand afterwards (a disjunct
            // selection's flags go along with the insertion itself).
            if (!Append && G.FDropSelection.Top >= ShownRowOf(ARow)) {
                G.FDropSelection.Top += Inserted;
                G.FDropSelection.Bottom += Inserted;
            } else if (!Append) {
                NoteSplitSource(ARow, Inserted);
            }
            InsertDropRows(ARow, Inserted, Append);
        }
        int Cols = 0, Rows = 0;
        PasteText(ACol, ARow, s, Cols, Rows);
        // The row each line went to: the paste passes over rows without
        // height.
        const auto LineRow = [&](int Line) { return int(G.PastedLineRow(ARow, Line)); };
        ACol = std::max(ACol, G.GetFixedCols());
        Dropped = RowSelect ? TGridRect { ACol, LineRow(0), ACol + W - G.GetFixedCols(), LineRow(H) }
                            : TGridRect { ACol, LineRow(0), ACol + W - 1, LineRow(H) };
        // The selection, and the focus at its end, stop on the last data
        // row: the footer's row (or a preview footer's spare row) took no
        // dropped line, and text typed there would be taken away with it.
        const int LastRow = std::max(G.GetRowCount() - G.GetRowsBelowData(), G.GetFixedRows() + 1) - 1;
        const TGridRect Sel { std::min(Dropped.Left, G.GetColCount() - 1), std::min(Dropped.Top, LastRow),
            std::min(Dropped.Right, G.GetColCount() - 1), std::min(Dropped.Bottom, LastRow) };
        G.SetSelection(Sel);
        // The rows the drop landed on, empty lines and an empty last dragged
        // row among them, are kept from a move's clearing, even where the
        // measure above counts fewer: a move onto its own place takes out
        // nothing.
        G.FDroppedHere = ShownRectOf(Dropped);
        G.FDroppedHere.Bottom = ShownRowOf(std::max({ Dropped.Bottom, LineRow(Spanned), LineRow(Dragged - 1) }));
        // The last line's empty last fields write nothing: the cells they
        // land on keep nothing dropped either.
        // A last dragged row with nothing in it gives the text no line at
        // all.
        if (!RowSelect && Dragged - 1 > Spanned)
            G.FDroppedUnwritten = ShownRectOf(
                TGridRect { ACol, LineRow(Dragged - 1), Dropped.Right, LineRow(Dragged - 1) });
        else if (!RowSelect && LastPlaced < W)
            G.FDroppedUnwritten = ShownRectOf(
                TGridRect { ACol + LastPlaced, LineRow(Spanned), Dropped.Right, LineRow(Spanned) });
    }
    HideMarks(true, true, false, true);
    if (Allow && ARow >= 0 && G.OnOleDropped)
        G.InEditHandler([&] { G.OnOleDropped(&G, Dropped); });
    return Allow;
}

void TGridDropTarget::DropStream(TPoint pt, std::unique_ptr<TMemoryStream> Stream)
{
    TDedOzovedUrad& G = *FGrid;
    TDragDropSettings& D = *G.GetDragDropSettings();
    int ACol = -1, ARow = -1;
    G.ScreenToCell(pt, ACol, ARow);
    if (D.GetOleEntireRows())
        ACol = 0;
    int RowCount = 0, ColCount = 0;
    String RowHeights;
    Stream->SetPosition(0);
    const bool Head = ReadStreamHead(*Stream, RowCount, ColCount, RowHeights);
    Stream->SetPosition(0);
    if (!Head) {
        // Nothing here can read the cells: the drop changes nothing.
        HideMarks(true, true, false, true);
        return;
    }
    int ACol2 = ACol, ARow2 = ARow;
    const bool Append = AppendPosition(pt, GetDropFormats(), ACol2, ARow2);
    if (Append) {
        // Whole rows stay whole below the last row too.
        ACol = D.GetOleEntireRows() ? 0 : ACol2;
        ARow = ARow2;
    }
    if (ARow < 0 || ACol < 0) {
        HideMarks(true, true, false, true);
        return;
    }
    if (D.GetOleInsertRows()) {
        // Rows inserted at or above cells dragged from this grid move them
        // down, as the text drop has it; rows appended below the last row
        // or inserted below them leave them where they are.
        if (!Append && ARow <= D.GetSourceY())
            D.SetDeltaY(RowCount);
        else if (!Append)
            NoteSplitSource(ARow, RowCount);
        InsertDropRows(ARow, RowCount, Append);
    }
    LoadStreamAt(ACol, ARow, *Stream);
    // The cells passed over rows without height.
    G.FDroppedHere = ShownRectOf(TGridRect {
        ACol, G.SeenRowFrom(ARow), ACol + ColCount - 1, RowCount > 0 ? int(G.PastedLineRow(ARow, RowCount - 1)) : ARow - 1 });
    if (D.GetOleInsertRows()) {
        const std::unique_ptr<TStringList> Heights = std::make_unique<TStringList>();
        Heights->SetCommaText(RowHeights);
        for (int i = 0; i < RowCount && i < Heights->GetCount(); ++i) {
            int H = 0;
            if (TryStrToInt(Heights->GetStrings(i), H) && ARow + i < G.GetRowCount())
                G.SetRowHeights(ARow + i, H);
        }
    }
    HideMarks(true, true, false, true);
    if (G.OnOleDropped)
        G.InEditHandler([&] { G.OnOleDropped(&G, GridRectOf(G.ShownSelection())); });
}

void TGridDropTarget::DropCol(TPoint pt, int Col)
{
    TDedOzovedUrad& G = *FGrid;
    int ACol = -1, ARow = -1;
    G.ScreenToCell(pt, ACol, ARow);
    if (ACol < 0)
        ACol = G.GetColCount();
    if (GetDropFormats().Contains(dfCol))
        HideMarks(false, true, true, true);

    // Moves the column at display index From to ACol as an enhanced move.
    auto MoveTo = [&](int From) {
        const bool Old = G.GetEnhRowColMove();
        G.SetEnhRowColMove(true);
        G.MoveColumn(From, std::min(ACol, G.GetColCount() - 1));
        G.SetEnhRowColMove(Old);
    };
    if (G.FOleDragCol != -1) {
        if (G.FOleDragList && G.FOleDragIndex >= 0 && G.FOleDragIndex < G.FOleDragList->GetItems()->GetCount())
            G.FOleDragList->GetItems()->Delete(G.FOleDragIndex);
        int i = 0;
        const TIntList& Order = *G.GetColumnOrder();
        for (int k = 0; k < Order.GetCount(); ++k)
            if (Order[k] == G.FOleDragCol) {
                i = k;
                break;
            }
        G.UnHideColumn(StoredColOf(i));
        MoveTo(G.DisplColIndex(StoredColOf(i)).Value);
        G.FOleDragCol = -1;
    } else if (G.GetDragDropSettings()->GetOleColumnReorder()) {
        ACol = std::min(ACol, G.GetColCount() - 1);
        const int From = G.DisplColIndex(StoredColOf(Col)).Value;
        if (From != ACol && From >= 0 && From < G.GetColCount())
            MoveTo(From);
    }
    if (G.OnOleDropCol)
        G.InEditHandler([&] { G.OnOleDropCol(&G, ARow, ACol, Col); });
}

void TGridDropTarget::DropRTF(TPoint pt, const String& s)
{
    TDedOzovedUrad& G = *FGrid;
    int ACol = -1, ARow = -1;
    G.ScreenToCell(pt, ACol, ARow);
    bool Allow = true;
    if (G.OnOleDrop)
        G.InEditHandler([&] { G.OnOleDrop(&G, ARow, ACol, s, Allow); });
    if (Allow && ACol >= 0 && ARow >= 0)
        G.SetCellEx(G.DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow), s);
    HideMarks(true, true, false, false);
}

void TGridDropTarget::DropURL(TPoint pt, const String& s)
{
    TDedOzovedUrad& G = *FGrid;
    int ACol = -1, ARow = -1;
    G.ScreenToCell(pt, ACol, ARow);
    bool Allow = true;
    if (G.OnOleDropURL)
        G.InEditHandler([&] { G.OnOleDropURL(&G, ARow, ACol, s, Allow); });
    if (Allow && ACol >= 0 && ARow >= 0)
        G.SetCellEx(G.DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow), s);
    HideMarks(true, true, false, false);
}

void TGridDropTarget::DropFiles(TPoint pt, TStrings* Files)
{
    TDedOzovedUrad& G = *FGrid;
    int ACol = -1, ARow = -1;
    G.ScreenToCell(pt, ACol, ARow);
    if (Files && Files->GetCount() == 1) {
        const String FileName = Files->GetStrings(0);
        bool Allow = true;
        if (G.OnOleDropFile)
            G.InEditHandler([&] { G.OnOleDropFile(&G, ARow, ACol, FileName, Allow); });
        if (Allow) {
            const String Upper = UpperCase(FileName);
            if (Upper.find(u".CSV") != String::npos) {
                if (G.OnOleDrop)
                    G.InEditHandler([&] { G.OnOleDrop(&G, -1, -1, FileName, Allow); });
                if (Allow)
                    G.LoadFromCSV(FileName, -1, -1);
            }
            if (Upper.find(u".XLS") != String::npos) {
                if (G.OnOleDrop)
                    G.InEditHandler([&] { G.OnOleDrop(&G, -1, -1, FileName, Allow); });
                if (Allow)
                    G.LoadFromXLS(FileName);
            }
        }
    } else if (Files && Files->GetCount() > 1) {
        if (G.OnOleDropFiles)
            G.InEditHandler([&] { G.OnOleDropFiles(&G, ARow, ACol, Files); });
    }
    HideMarks(true, true, false, false);
}

// File contents reach DropFiles through the base; nothing of its own.
void TGridDropTarget::DropFileContents(TPoint) { }

// ---- TGridDropSource ----

TGridDropSource::TGridDropSource(TDedOzovedUrad* AGrid) : FGrid(AGrid), FOuter(DraggingGrid) { DraggingGrid = AGrid; }

TGridDropSource::~TGridDropSource() { DraggingGrid = FOuter; }

void TGridDropSource::DragStopped()
{
    if (FGrid->GetDragDropSettings()->GetShowCells() && FGrid->MoveForm) {
        TForm* Form = FGrid->MoveForm;
        FGrid->MoveForm = nullptr;
        delete Form;
    }
}

void TGridDropSource::CurrentEffect(DWORD dwEffect)
{
    if (dwEffect == DROPEFFECT_COPY || dwEffect == DROPEFFECT_MOVE)
        FLastEffect = dwEffect;
}

void TGridDropSource::QueryDrag()
{
    POINT P;
    if (!GetCursorPos(P))
        return;
    if (FGrid->GetDragDropSettings()->GetShowCells()) {
        if (FGrid->MoveForm)
            FGrid->MoveForm->SetBounds(P.X + 4, P.Y + 4, FGrid->MoveForm->GetWidth(), FGrid->MoveForm->GetHeight());
    } else if (FGrid->MoveButton) {
        THeaderDragButton* B = FGrid->MoveButton;
        B->SetBounds(P.X, P.Y - B->GetHeight(), B->GetWidth(), B->GetHeight());
    }
}

// ---- the data views' drop target and drag source ----

bool TGridDataViews::RegisterDropTarget()
{
    FDropTarget = TComPtr<TGridDropTarget>(new TGridDropTarget(&G));
    const TDragDropSettings& D = *G.GetDragDropSettings();
    FDropTarget->AcceptText = D.GetOleAcceptText();
    FDropTarget->AcceptFiles = D.GetOleAcceptFiles();
    FDropTarget->AcceptURLs = D.GetOleAcceptURLs();
    // Without a window yet, its creation registers.
    if (!G.HandleAllocated())
        return false;
    return RegisterDragDrop(G.GetHandle(), FDropTarget.get()) == S_OK;
}

void TGridDataViews::RevokeDropTarget()
{
    if (G.HandleAllocated())
        RevokeDragDrop(G.GetHandle());
    FDropTarget.reset();
}

void TGridDataViews::SetDropTargetAccepts(bool Text, bool Files, bool URLs)
{
    if (!FDropTarget)
        return;
    FDropTarget->AcceptText = Text;
    FDropTarget->AcceptFiles = Files;
    FDropTarget->AcceptURLs = URLs;
}

TComPtr<TDOUDropSource> TGridDataViews::NewDropSource()
{
    return TComPtr<TDOUDropSource>(new TGridDropSource(&G));
}
