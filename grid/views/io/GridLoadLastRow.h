#pragma once
// Under the floating footer the grid's last row is the footer's row (or a
// preview footer's spare row). A load that grows the grid moves that row's
// cells down to the new last row; its flags, kept by stored row (modified,
// enabled, its undo entries), would stay behind on the record that takes
// its place. Held for the whole load, this takes them along at its end.
// Its undo entries need more: while the flags are held, a record written
// where the row stood ends them, and a line read into the row at its new
// place ends the entries of the row whose flags stand there. So they go
// along whole when the load keeps the row below its records, and end when
// the load reads a line into it (LastRead), whatever the line holds.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"

// The mark the grid puts before the last-row footer's line in a CSV file:
// a line holding the ASCII record separator alone, which no program writes
// into a text of its own, alone least of all, and which the writer
// encloses wherever a cell holds it. Only a line so marked goes back into
// the footer's row; in a file from elsewhere every line is a record.
// Another program shows the mark as a line with one character no one sees.
constexpr Char FooterLineMark = u'\x1E';

class TLoadLastRowFlags {
public:
    TLoadLastRowFlags(TDedOzovedUrad& G, bool LastRead)
        : FGrid(G)
        , FLastWas(G.GetFloatingFooter()->GetVisible() ? G.GetRowCount() - 1 : -1)
        , FLastStored(G.RealRowIndex(ShownRowOf(std::max(FLastWas, 0))))
        , FLastTag(FLastWas >= 0 ? G.FUndoRowTags.Get(FLastStored) : 0)
        , FLastRead(FLastWas >= 0 && LastRead)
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
        const int Last = FGrid.GetRowCount() - 1;
        if (FLastWas >= 0 && Last > FLastWas) {
            const TRealRow Now = FGrid.RealRowIndex(ShownRowOf(Last));
            FGrid.ExchangeRowFlags(FLastWas, Last, FLastStored, Now);
            if (!FLastRead && FLastTag != 0)
                FGrid.FUndoRowTags.Set(Now, FLastTag);
        }
        // A line read into the row ends its entries, empty fields and all.
        if (FLastRead && Last >= 0)
            FGrid.EndUndoOfRow(FGrid.RealRowIndex(ShownRowOf(Last)));
    }

private:
    TDedOzovedUrad& FGrid;
    int FLastWas;
    TRealRow FLastStored;
    int FLastTag;
    bool FLastRead;
    bool FWasHeld;
};
