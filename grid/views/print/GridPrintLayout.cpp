// The print column layout as the data views report it: the widths and left
// edges the last print job gave the columns.

#include "grid/views/GridDataViewsImpl.h"

int TGridDataViews::GetPrintColWidth(TDisplayCol ACol)
{
    const std::vector<int>& W = G.FPrint.MaxWidths;
    return ACol.Value >= 0 && ACol.Value < int(W.size()) ? W[std::size_t(ACol.Value)] : 0;
}

int TGridDataViews::GetPrintColOffset(TDisplayCol ACol)
{
    const std::vector<int>& I = G.FPrint.Indents;
    return ACol.Value >= 0 && ACol.Value < int(I.size()) ? I[std::size_t(ACol.Value)] : 0;
}
