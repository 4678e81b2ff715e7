#pragma once
// Puts rows and columns of a string grid out of view the way hiding leaves
// them, for the tests of what reads the hidden-row store and the hidden-
// column flags.

#include <initializer_list>
#include <vector>

#include "grid/core/DedOzovedUrad.h"

struct TDedOzovedUradTestAccess {
    // Flags real column c hidden, remembers its width and takes one column
    // out of ColCount (the widths after it move left); the cells stay
    // stored where they are.
    static void HideColumnFlag(TDedOzovedUrad& Grid, int c)
    {
        const int Shown = Grid.RealToDisplayCol(TRealCol(c)).Value;
        Grid.FAllColWidths[std::size_t(c)] = Grid.GetColWidths(Shown);
        for (int i = Shown; i < Grid.GetColCount() - 1; ++i)
            Grid.SetColWidths(i, Grid.GetColWidths(i + 1));
        Grid.FVisibleCol[std::size_t(c)] = false;
        ++Grid.FNumHidden;
        Grid.TBaseGrid::SetColCount(Grid.GetColCount() - 1);
    }
    // A row's select flag as the members that take the selected rows read
    // it: under one range selection GetRowSelect answers from the range.
    static bool RowSelectFlag(const TDedOzovedUrad& Grid, int Row) { return Grid.IsCellRowSelected(SelectionRowOf(Row)); }
    // What the focus leaving the grid copies into the disjunct row flags: a
    // range selection changed since the grid was entered (by the mouse, or
    // moved since by a program without the selection hook), and the top of
    // the range the flags last followed.
    static bool SelectionChangedSinceEnter(const TDedOzovedUrad& Grid) { return Grid.FSelChange; }
    static int SyncedSelectionTop(const TDedOzovedUrad& Grid) { return Grid.FDisSelection.Top; }
    // Marks a stored row as taken out by a suppressing filter.
    static void MarkFiltered(TDedOzovedUrad& Grid, int Real) { Grid.FFilteredRows.Set(TRealRow(Real), true); }
    // Emptying only drops what the slots hold, as after a row move.
    static void SetNilObjects(TDedOzovedUrad& Grid, bool Value) { Grid.FNilObjects = Value; }
    static UINT_PTR GridTimerID(const TDedOzovedUrad& Grid) { return Grid.FGridTimerID; }
    // The screen density a window would give the grid.
    static void SetDPIScale(TDedOzovedUrad& Grid, double Value) { Grid.FDPIScale = Value; }
    // The column a grouping has put its groups by.
    static void SetGroupColumn(TDedOzovedUrad& Grid, int Value) { Grid.FGroupColumn = Value; }
    // A mouse sizing as the mouse code leaves it before the platform's
    // size-change notification.
    static void MouseSized(TDedOzovedUrad& Grid, bool Column, int Index, int SizeBefore)
    {
        if (Column) {
            Grid.ColSized = true;
            Grid.Colclicked = Index;
            Grid.Colclickedsize = SizeBefore;
        } else {
            Grid.RowSized = true;
            Grid.Rowclicked = Index;
            Grid.Rowclickedsize = SizeBefore;
        }
    }
};

// Moves real rows (ascending) into the hidden-row store with their texts
// and objects, and out of the grid: the rows below move up.
inline void HideRowsForTest(TDedOzovedUrad& Grid, std::initializer_list<int> RealRows)
{
    for (int Real : RealRows) {
        const int Shown = Grid.RealToDisplayRow(TRealRow(Real)).Value;
        auto* Item = static_cast<TGridItem*>(Grid.GetGridItems()->Add());
        TStrings* Cells = Item->GetItems();
        for (int c = 0; c < Grid.GetAllColCount(); ++c)
            Cells->AddObject(Grid.GetGridCell(c, Shown), Grid.GetGridObject(c, Shown));
        Item->SetHeight(Grid.GetRowHeights(Shown));
        Item->SetIdx(Real);
        // The platform's row deletion keeps the stored slots beyond the
        // count; empty them so nothing is kept twice.
        Grid.DeleteRow(Shown);
        const int Gone = Grid.GetRowCount();
        for (int c = 0; c < Grid.GetAllColCount(); ++c) {
            Grid.SetGridObject(c, Gone, nullptr);
            Grid.SetGridCell(c, Gone, String());
        }
    }
}
