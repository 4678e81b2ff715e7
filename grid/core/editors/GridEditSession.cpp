/*
 * Binds an open edit to its cell by the grid's undo tags of column and row: StillThere checks the
 * tags where the lines were last seen, and Place searches for them only when that fails,
 * remembering the new place.
 */
#include "grid/core/editors/GridEditSession.h"

#include "grid/core/store/BaseGrid.h"

TGridEditSession::TGridEditSession(TBaseGrid& Grid, TEditSessionKind Kind, TRealCol Col, TRealRow Row)
    : FGrid(Grid), FKind(Kind), FColTag(Grid.UndoColTag(Col)), FRowTag(Grid.UndoRowTag(Row)), FCol(Col), FRow(Row)
{
}

bool TGridEditSession::StillThere() const
{
    return FGrid.UndoColTagAt(FCol) == FColTag && FGrid.UndoRowTagAt(FRow) == FRowTag;
}

std::optional<TStoredRowCell> TGridEditSession::Place()
{
    // The lines are almost always where they were: the tags there answer
    // without a search.
    if (!StillThere()) {
        const std::optional<TRealCol> Col = FGrid.ColOfUndoTag(FColTag);
        const std::optional<TRealRow> Row = FGrid.RowOfUndoTag(FRowTag);
        // Both lines must still be found.
        if (!Col || !Row)
            return std::nullopt;
        FCol = *Col;
        FRow = *Row;
    }
    return TStoredRowCell { FCol, FRow };
}
