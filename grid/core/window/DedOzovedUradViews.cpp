// What the string grid hands to its data views, and the node questions the
// base grid asks.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/objects/ControlList.h"

// Sorts and groupings move cells with their properties as a whole, past
// the list that places the controls: the list is read again from the cells.
void TDedOzovedUrad::ControlsToTheirCells()
{
    // The rebuild runs only when the grid counts or lists any cell controls, so grids without
    // controls pay nothing after a sort or grouping.
    if (FNumCellControls > 0 || FControlList->Count() > 0)
        CellControlsUpdate(true);
}

// Each sort, unsort and grouping below follows the same order: the data views move the rows first,
// then the control list is rebuilt from the cells.
void TDedOzovedUrad::QSort()
{
    FDataViews->QSort();
    ControlsToTheirCells();
}

void TDedOzovedUrad::QSortIndexed()
{
    FDataViews->QSortIndexed();
    ControlsToTheirCells();
}

void TDedOzovedUrad::QSortGroup()
{
    FDataViews->QSortGroup();
    ControlsToTheirCells();
}

void TDedOzovedUrad::QSortGroupIndexed()
{
    FDataViews->QSortGroupIndexed();
    ControlsToTheirCells();
}

void TDedOzovedUrad::QUnSort()
{
    FDataViews->QUnSort();
    ControlsToTheirCells();
}


// IsNode and IsSummary map ARow through ShownRowOf; RowMatchesFilter passes ARow to the data views
// as it is.
bool TDedOzovedUrad::IsNode(int ARow) { return FDataViews->IsNode(ShownRowOf(ARow)); }
bool TDedOzovedUrad::IsSummary(int ARow) { return FDataViews->IsSummary(ShownRowOf(ARow)); }
bool TDedOzovedUrad::RowMatchesFilter(int ARow) { return FDataViews->RowMatchesFilter(ARow); }

// The indent is the node cell's level times the node indent: level 2 with indent 12 gives 24. It
// is 0 without nodes, for a negative row, or when the node cell has no properties.
int TDedOzovedUrad::RowIndent(int ARow)
{
    if (!HasNodes() || ARow < 0)
        return 0;
    const int NodeColumn = FCellNode->GetNodeColumn();
    if (!HasCellProperties(StoredColOf(NodeColumn), ShownRowOf(ARow)))
        return 0;
    return GetCellProperties(StoredColOf(NodeColumn), ShownRowOf(ARow))->GetNodeLevel() * FCellNode->GetNodeIndent();
}

bool TDedOzovedUrad::CollectFilterValues(int ACol, bool StopAtFirst, bool IncludeHidden)
{
    return FDataViews->CollectFilterValues(ACol, StopAtFirst, IncludeHidden);
}

// ---- grouping ----

void TDedOzovedUrad::SetGroupColumn(int Value)
{
    // -1 removes the grouping and a positive column groups by it; 0 and other negative values
    // change nothing.
    if (Value == -1)
        UnGroup();
    else if (Value > 0)
        Group(StoredColOf(Value));
}

void TDedOzovedUrad::Group(int Colindex)
{
    FDataViews->Group(Colindex);
    ControlsToTheirCells();
}

void TDedOzovedUrad::UnGroup()
{
    FDataViews->UnGroup();
    ControlsToTheirCells();
}

void TDedOzovedUrad::SubGroup(int Colindex)
{
    FDataViews->SubGroup(Colindex);
    ControlsToTheirCells();
}

void TDedOzovedUrad::SubUnGroup(int Colindex)
{
    FDataViews->SubUnGroup(Colindex);
    ControlsToTheirCells();
}

void TDedOzovedUrad::GroupCalc(TRealCol Colindex, int Method) { FDataViews->GroupCalc(Colindex.Value, Method); }

namespace {

// The footer follows a group calculation of its column while it shows.
void FooterCalc(TDedOzovedUrad& G, int Colindex, TColumnCalcType Calc)
{
    // Nothing is sent to the footer while it is hidden.
    if (G.GetFloatingFooter()->GetVisible())
        G.GetFloatingFooter()->SetColumnCalc(Colindex, Calc);
}

} // namespace

void TDedOzovedUrad::GroupSum(int Colindex)
{
    // Each group routine pairs a method code with a footer calculation: 1 with acSUM, 2 with
    // acAVG, 3 with acMIN, 4 with acMAX, 5 with acCOUNT. The footer gets Colindex unmapped, while
    // GroupCalc gets StoredColOf(Colindex).
    GroupCalc(StoredColOf(Colindex), 1);
    FooterCalc(*this, Colindex, acSUM);
}

void TDedOzovedUrad::GroupAvg(int Colindex)
{
    GroupCalc(StoredColOf(Colindex), 2);
    FooterCalc(*this, Colindex, acAVG);
}

void TDedOzovedUrad::GroupMin(int Colindex)
{
    GroupCalc(StoredColOf(Colindex), 3);
    FooterCalc(*this, Colindex, acMIN);
}

void TDedOzovedUrad::GroupMax(int Colindex)
{
    GroupCalc(StoredColOf(Colindex), 4);
    FooterCalc(*this, Colindex, acMAX);
}

void TDedOzovedUrad::GroupCount(int Colindex)
{
    GroupCalc(StoredColOf(Colindex), 5);
    FooterCalc(*this, Colindex, acCOUNT);
}
