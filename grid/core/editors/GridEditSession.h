#pragma once
// One open edit, of any editor kind: the cell's text editor or an editor
// control, a header's or the filter edit row's edit, a form control's.
// It is bound to the record and field the user typed in, by the tags the
// grid keeps with its stored rows and columns wherever they move, not by
// the places they show at; what it writes goes there and nowhere else.
// It knows the windows it opened, and it ends once: a second end finds it
// gone.

#include <optional>

#include "grid/core/store/GridIndex.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Grids.h"

class TBaseGrid;

enum class TEditSessionKind { Cell, FixedCell, FormControl };

class TGridEditSession {
public:
    TGridEditSession(TBaseGrid& Grid, TEditSessionKind Kind, TRealCol Col, TRealRow Row);

    TEditSessionKind GetKind() const { return FKind; }
    // The stored column and row of the cell typed in, wherever they stand
    // now; none once its row or column went.
    std::optional<TStoredRowCell> Place();
    // Whether the cell of stored column Col and stored row Row is the one
    // typed in (its lines found where they were last seen).
    bool Is(TRealCol Col, TRealRow Row) const { return Col == FCol && Row == FRow && StillThere(); }

    // A program wrote the cell typed in while the edit ran: the cell keeps
    // the program's text until the edit stores what was typed, and a cancel
    // leaves it there.
    bool ProgramWrote { false };
    // A form control's cell text as the edit began, replaced by each
    // program's write of the cell: what Esc gives back. (The cell edit
    // keeps its own in the grid's FCellCache.)
    String KeptText;
    // Lines moved, or the focus moved, since the edit was last placed: once
    // the change (or the handler of the edit that made it) is done, the
    // edit looks where its cell stands.
    bool Displaced { false };
    // Where a fixed cell's or a form control's cell showed when last placed
    // (display column and row); the cell edit keeps its own.
    TGridCoord Shown { -1, -1 };

private:
    bool StillThere() const;

    TBaseGrid& FGrid;
    TEditSessionKind FKind;
    int FColTag { 0 };
    int FRowTag { 0 };
    // Where the lines stood when last looked for.
    TRealCol FCol;
    TRealRow FRow;
};
