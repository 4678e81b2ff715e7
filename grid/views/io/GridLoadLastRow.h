#pragma once
// Under the floating footer the grid's last row is the footer's row (or a
// preview footer's spare row). A load that grows the grid moves that row's
// cells down to the new last row; its flags, kept by stored row (modified,
// enabled, its undo entries), would stay behind on the record that takes
// its place. Held for the whole load, this takes them along at its end.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"

class TLoadLastRowFlags {
public:
    explicit TLoadLastRowFlags(TDedOzovedUrad& G)
        : FGrid(G)
        , FLastWas(G.GetFloatingFooter()->GetVisible() ? G.GetRowCount() - 1 : -1)
        , FLastStored(G.RealRowIndex(ShownRowOf(std::max(FLastWas, 0))))
        , FWasHeld(G.FRowStatesHeld)
    {
        // The count changes the load makes leave them where they are.
        FGrid.FRowStatesHeld = true;
    }
    TLoadLastRowFlags(const TLoadLastRowFlags&) = delete;
    TLoadLastRowFlags& operator=(const TLoadLastRowFlags&) = delete;
    ~TLoadLastRowFlags()
    {
        FGrid.FRowStatesHeld = FWasHeld;
        // Fewer records cut rows out, which takes the flags of the rows
        // after them up with them: only a grid grown leaves them behind.
        if (const int Last = FGrid.GetRowCount() - 1; FLastWas >= 0 && Last > FLastWas)
            FGrid.ExchangeRowFlags(FLastWas, Last, FLastStored, FGrid.RealRowIndex(ShownRowOf(Last)));
    }

private:
    TDedOzovedUrad& FGrid;
    int FLastWas;
    TRealRow FLastStored;
    bool FWasHeld;
};
