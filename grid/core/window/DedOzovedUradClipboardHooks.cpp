// The clipboard's overridable steps that live with the grid core: storing
// one pasted value, marking pasted rows, growing a selection over merged
// areas and the paste-done notice. The clipboard itself is in grid/views.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"

// The paste goes where the user points, in shown columns, whatever
// SaveHiddenCells an export left on.
void TDedOzovedUrad::PasteCell(int ACol, int ARow, String Value)
{
    const TRealCol RCol = DisplayToRealCol(ShownColOf(ACol));
    const TDisplayRow Row = ShownRowOf(ARow);
    // A covered cell's text goes to its area's base wherever that stands
    // (the cell API takes it there); the check box it sets is the one the
    // area shows, its first cell in view, as a toggle there sets: the base's
    // own while the base is in view. A box the user does not see, the
    // base's out of view or the one a covered cell keeps for the day the
    // area comes apart, is not written.
    TRealCol Col = RCol;
    TDisplayRow At = Row;
    // Only a cell with properties can lie in an area.
    if (RCol.Value >= 0 && ARow >= 0 && PropertiesAt(RCol, Row)) {
        const TStoredCell Shown = BaseCell(RCol, Row);
        Col = Shown.Col;
        At = Shown.Row;
    }
    // Only a plain or three-state check box takes the value as its state;
    // every other cell (a data check box too) takes the text. One look at
    // the cell's object answers both.
    const TCellGraphic* Graphic = RCol.Value >= 0 && ARow >= 0 ? BaseCellGraphic(Col, At) : nullptr;
    const TCellType Kind = Graphic ? Graphic->GetCellType() : ctEmpty;
    const bool Box = Kind == ctCheckBox || Kind == ctTriStateCheckBox;
    // The entry gives back what the paste changes: the box's state, which
    // its text (often empty) does not tell, or the text.
    if (TRirEvozUndoRedo* Undo = GetUndoRedo()) {
        OpenPasteUndoStep();
        if (Box) {
            // A three-state box may have been grayed: its entry names that.
            const String& CheckTrue = GetCheckTrue();
            const String& CheckFalse = GetCheckFalse();
            const String Was = Kind == ctCheckBox ? (Graphic->GetCellBoolean() ? CheckTrue : CheckFalse)
                                                  : CheckStateUndoText(Graphic->GetCellCheckBoxState());
            Undo->RegisterChange(Col, RealRowIndex(At), Was, Value == CheckTrue ? CheckTrue : CheckFalse, ukCheckBox);
        } else {
            Undo->RegisterChange(RCol, RealRowIndex(Row), GetCellEx(RCol, Row), Value, ukText);
        }
    }
    if (!Box)
        SetCellEx(Col, At, std::move(Value));
    else
        ApplyCheckBoxValue(Col, At, Value == GetCheckTrue());
    if (RCol.Value != ACol)
        RepaintCell(ShownColOf(ACol), Row);
}

void TDedOzovedUrad::OpenPasteUndoStep()
{
    if (TRirEvozUndoRedo* Undo = GetUndoRedo(); Undo && FPasteUndoStep.Active && !FPasteUndoStep.Open) {
        Undo->StartSequence();
        FPasteUndoStep.Open = true;
    }
}

void TDedOzovedUrad::NotifyCellsPasted(TPoint /*From*/, const TRect& R, TClipOperation /*Op*/)
{
    if (!GetShowModified()->GetEnabled())
        return;
    // The last-row footer's row and a preview footer's spare row take no
    // pasted data: they are no data rows.
    for (int r = std::max(R.Top, 0); r <= R.Bottom && r < GetRowCount() - FooterSpareRows(); ++r)
        if (!RowMoveOntoFooter(r))
            SetRowModified(RealRowIndex(ShownRowOf(r)), true);
}

bool TDedOzovedUrad::UsesCellsClipboardFormat() { return GetNavigation()->GetAllowFmtClipboard(); }

void TDedOzovedUrad::ExpandSelectionToMerges()
{
    TGridRect Sel = GridRectOf(ShownSelection());
    bool Changed = false;
    // The areas at the corners, in shown columns, each held whole: grown
    // only to an area's base, the selection would hold the base of an area
    // reaching past it, which a copy then carries as plain cells (the
    // covered cells it holds showing the area's text) and a paste writes
    // as no area. A corner the growth moves into another area grows again.
    for (bool Grew = true; Grew;) {
        Grew = false;
        for (const TGridRect Area : { ShownFullCell(ShownColOf(Sel.Left), ShownRowOf(Sel.Top)),
                 ShownFullCell(ShownColOf(Sel.Right), ShownRowOf(Sel.Bottom)) })
            if (Area.Left < Sel.Left || Area.Top < Sel.Top || Area.Right > Sel.Right || Area.Bottom > Sel.Bottom) {
                Sel.Left = std::min(Sel.Left, Area.Left);
                Sel.Top = std::min(Sel.Top, Area.Top);
                Sel.Right = std::max(Sel.Right, Area.Right);
                Sel.Bottom = std::max(Sel.Bottom, Area.Bottom);
                Grew = Changed = true;
            }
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
        InEditHandler([&] { OnClipboardPasteDone(this, R); });
}
