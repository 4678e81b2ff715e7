// The text of a cell on its way into or out of a file.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "richtext/MiniHTML.h"

void TDedOzovedUrad::DoLoadCell(int ACol, int ARow, String Value)
{
    // A load writes rows: the records are the file's from here on, so an
    // open edit ends before the first cell it writes (the fixed row's too),
    // whether or not the counts changed.
    if (m_guardEdits)
        EndOpenEdit();
    if (OnLoadCell)
        InEditHandler([&] { OnLoadCell(this, ACol, ARow, Value); });
    SetGridCell(StoredColOf(ACol), ShownRowOf(ARow), std::move(Value));
}

// The check texts of the plain or three-state box a cell holds ("-" for
// the third state), read with the check texts of the cell written; empty
// without such a box.
String TDedOzovedUrad::BoxStateText(TStoredRowCell Box, TRealCol Col, TDisplayRow Row)
{
    const TCellGraphic* G = ObjectByRealRow(Box.Col, Box.Row);
    if (!G)
        return {};
    if (G->GetCellType() == ctCheckBox)
        return G->GetCellBoolean() ? GetCheckTrueText(Col, Row) : GetCheckFalseText(Col, Row);
    if (G->GetCellType() == ctTriStateCheckBox)
        switch (G->GetCellCheckBoxState()) {
        case cbUnchecked: return GetCheckFalseText(Col, Row);
        case cbChecked: return GetCheckTrueText(Col, Row);
        default: return u"-";
        }
    return {};
}

String TDedOzovedUrad::SaveCell(int ACol, int ARow)
{
    const TRealCol Col = StoredColOf(ACol);
    const TDisplayRow Row = ShownRowOf(ARow);
    String Value = GetSaveVirtCells() ? GetFormattedCell(Col, Row) : GetGridCell(Col, Row);
    if (!GetSaveMergedCells() && !IsBaseCell(Col, Row))
        Value.clear();
    // A box in a fixed row stands over the column's header (the check-all
    // box): its state is no text of the header's, which a file read back
    // would take for the header.
    if (Value.empty() && ARow >= GetFixedRows()) {
        // A plain or three-state check box keeps its state in its object:
        // written as the check texts ("-" for the third state). A covered
        // cell saving what it shows takes its area's base's box with the
        // base's text; a box of its own is hidden under the area.
        TStoredRowCell Box { Col, RealRowIndex(Row) };
        if (GetSaveVirtCells() && GetSaveMergedCells())
            Box = StoredBaseOf(Col, Box.Row);
        Value = BoxStateText(Box, Col, Row);
    }
    switch (VuzEraz::DetectTextKind(Value, GetEnableHTML())) {
    case 1:
        if (!GetSaveWithHTML())
            Value = VovHTMLE::HTMLToPlainText(Value);
        break;
    case 2:
        if (GetSaveWithRTF()) {
            std::erase(Value, Char(u'\r'));
            std::erase(Value, Char(u'\n'));
        } else {
            TLumRichEdit* Rich = GetRichEdit();
            CellToRich(StoredColOf(ACol), ShownRowOf(ARow), Rich);
            Value = Rich->GetText();
        }
        break;
    default: break;
    }
    if (OnSaveCell)
        InEditHandler([&] { OnSaveCell(this, ACol, ARow, Value); });
    return Value;
}
