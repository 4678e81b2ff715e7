// The clipboard's overridable steps that live with the grid core: storing
// one pasted value, marking pasted rows, growing a selection over merged
// areas and the paste-done notice. The clipboard itself is in grid/views.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"

// The paste goes where the user points, in shown columns, whatever
// SaveHiddenCells an export left on.
void TDedOzovedUrad::PasteCell(int ACol, int ARow, const String& Value)
{
    const TRealCol RCol = DisplayToRealCol(ShownColOf(ACol));
    if (TRirEvozUndoRedo* Undo = GetUndoRedo())
        Undo->RegisterChange(RCol, RealRowIndex(ShownRowOf(ARow)), GetCellEx(RCol, ShownRowOf(ARow)), Value);
    // A covered cell writes its area's base, its check box too: the box the
    // covered cell keeps is for the day the area comes apart.
    TRealCol Col = RCol;
    TDisplayRow Row = ShownRowOf(ARow);
    if (const TStoredRowCell Base = StoredBaseOf(Col, RealRowIndex(Row)); !HiddenRowItem(Base.Row)) {
        Col = Base.Col;
        Row = RealToDisplayRow(Base.Row);
    }
    if (!HasCheckBox(Col, Row) || HasDataCheckBox(Col, Row))
        SetCellEx(Col, Row, Value);
    else
        ApplyCheckBoxValue(Col, Row, Value == GetCheckTrue());
    if (RCol.Value != ACol)
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
}

void TDedOzovedUrad::NotifyCellsPasted(TPoint /*From*/, const TRect& R, TClipOperation /*Op*/)
{
    if (!GetShowModified()->GetEnabled())
        return;
    for (int r = std::max(R.Top, 0); r <= R.Bottom && r < GetRowCount(); ++r)
        SetRowModified(RealRowIndex(ShownRowOf(r)), true);
}

bool TDedOzovedUrad::UsesCellsClipboardFormat() { return GetNavigation()->GetAllowFmtClipboard(); }

void TDedOzovedUrad::ExpandSelectionToMerges()
{
    TGridRect Sel = GridRectOf(ShownSelection());
    bool Changed = false;
    // The areas at the corners, in shown columns.
    const TGridRect First = ShownFullCell(ShownColOf(Sel.Left), ShownRowOf(Sel.Top));
    if (First.Left < Sel.Left || First.Top < Sel.Top) {
        Sel.Left = std::min(Sel.Left, First.Left);
        Sel.Top = std::min(Sel.Top, First.Top);
        Changed = true;
    }
    const TGridRect Last = ShownFullCell(ShownColOf(Sel.Right), ShownRowOf(Sel.Bottom));
    if (Last.Right > Sel.Right || Last.Bottom > Sel.Bottom) {
        Sel.Right = std::max(Sel.Right, Last.Right);
        Sel.Bottom = std::max(Sel.Bottom, Last.Bottom);
        Changed = true;
    }
    if (Changed)
        SetSelection(Sel);
}

void TDedOzovedUrad::GrowRangeOverMerges()
{
    // Disjunct rows, columns or cells are what a copy takes and a paste
    // starts from: growing the range selection would select rows the user
    // did not.
    if (FMouseActions->GetDisjunctRowSelect() || FMouseActions->GetDisjunctColSelect()
        || FMouseActions->GetDisjunctCellSelect())
        return;
    ExpandSelectionToMerges();
}

void TDedOzovedUrad::DoClipboardPasteDone(const TGridRect& R)
{
    if (OnClipboardPasteDone)
        OnClipboardPasteDone(this, R);
}
