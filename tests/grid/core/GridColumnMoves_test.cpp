// The grid's own data following a moved column or row: sort column, sort
// index list, hidden rows, column order, synchronised grids, the footer row
// and the line sizes and focus the platform moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Eight columns whose row-0 header says "c<real column>"; four rows.
struct MovesGrid : ::testing::Test {
    TDedOzovedUrad Grid { nullptr };

    // Runs before every test, so each one starts from the same freshly filled eight-column,
    // four-row grid.
    void SetUp() override { Fill(Grid); }
    // Static so that tests building their own grids get the same layout; each cell reads
    // "c<col>r<row>", e.g. "c3r2" at column 3, row 2.
    static void Fill(TDedOzovedUrad& G)
    {
        G.SetColCount(8);
        G.SetRowCount(4);
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 4; ++r)
                G.SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
    }
    // The texts of a row as shown, hidden columns left out.
    std::string Row(TDedOzovedUrad& G, int r)
    {
        std::string s;
        // Walks the shown columns and maps each to its real column through RealColIndex. Only the
        // first two characters are kept ("c5r0" gives "c5"), which is enough because column
        // numbers here are single digits.
        for (int c = 0; c < G.GetColCount(); ++c)
            s += StringToUtf8(G.GetCells(G.RealColIndex(TDisplayCol(c)).Value, r)).substr(0, 2) + " ";
        return s;
    }
};

TEST_F(MovesGrid, SortColumnFollowsTheMovedColumn)
{
    struct Case {
        int From, To, SortColumn, Expected;
    };
    // Each case is From, To, sort column before the move, then the expected sort column. For 2 to
    // 5, the moved column 2 becomes 5 and column 5 shifts left to 4, while 1 and 6 lie outside the
    // span. For 5 to 2, 2 shifts right to 3 and 4 shifts to 5. A sort column of -1 stays -1.
    const Case Cases[] = {
        { 2, 5, 5, 4 }, { 2, 5, 2, 5 }, { 2, 5, 1, 1 }, { 2, 5, 6, 6 },
        { 5, 2, 2, 3 }, { 5, 2, 5, 2 }, { 5, 2, 4, 5 }, { 5, 2, 6, 6 }, { 5, 2, -1, -1 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.From) + "->" + std::to_string(C.To) + " sort " + std::to_string(C.SortColumn));
        TDedOzovedUrad G(nullptr);
        G.SetColCount(8);
        G.SetRowCount(3);
        G.GetSortSettings()->SetColumn(C.SortColumn);
        G.MoveColumn(C.From, C.To);
        EXPECT_EQ(G.GetSortSettings()->GetColumn(), C.Expected);
    }
}

TEST_F(MovesGrid, SortIndexListIsRenumberedAndOrderedByPosition)
{
    Grid.GetSortSettings()->SetIndexShow(true);
    TSortIndexList& List = Grid.GetSortIndexes();
    List.AddIndex(2, true);   // first: column 2 ascending
    List.AddIndex(4, false);  // second: column 4 descending
    // Column 4 lands at 1 and column 2 shifts right to 3. The entries are then ordered by
    // position, so the descending column 1 comes before the ascending column 3.
    Grid.MoveColumn(4, 1);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.GetSortColumns(0), 1);
    EXPECT_FALSE(List.GetSortDirections(0));
    EXPECT_EQ(List.GetSortColumns(1), 3);
    EXPECT_TRUE(List.GetSortDirections(1));
}

// An entry whose column lies beyond the shown columns (hidden ones) is
// still written back, and nothing stale stays behind the written entries.
TEST_F(MovesGrid, SortIndexListKeepsHiddenColumnsAndDropsStaleEntries)
{
    Grid.GetSortSettings()->SetIndexShow(true);
    // Leaves seven shown columns, so the entry for column 7 lies beyond the shown count.
    Grid.HideColumn(7);
    ASSERT_EQ(Grid.GetColCount(), 7);
    TSortIndexList& List = Grid.GetSortIndexes();
    List.AddIndex(7, true);
    List.AddIndex(1, false);
    List.AddIndex(1, false); // a duplicate keeps one entry
    // Column 1 moves to 3 and column 7 is outside the span. Ordered by position, the result is 3
    // descending, then 7 ascending.
    Grid.MoveColumn(1, 3);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.GetSortColumns(0), 3);
    EXPECT_FALSE(List.GetSortDirections(0));
    EXPECT_EQ(List.GetSortColumns(1), 7);
    EXPECT_TRUE(List.GetSortDirections(1));
}

TEST_F(MovesGrid, HiddenRowTextsFollowTheMove)
{
    // Row 2 is hidden during the move. After unhiding, its texts must show the same column order
    // as row 0, with real column 1 now at position 5.
    Grid.HideRow(2);
    ASSERT_EQ(Grid.GetRowCount(), 3);
    Grid.MoveColumn(1, 5);
    Grid.UnHideRow(2);
    ASSERT_EQ(Grid.GetRowCount(), 4);
    EXPECT_EQ(Row(Grid, 2), Row(Grid, 0));
    EXPECT_EQ(Row(Grid, 0), "c0 c2 c3 c4 c5 c1 c6 c7 ");
    EXPECT_EQ(StringToUtf8(Grid.GetCells(5, 2)), "c1r2");
}

// A column moved across a hidden one leaves that one hidden, with
// enhanced moving on or off.
TEST_F(MovesGrid, HiddenColumnsFollowTheMove)
{
    for (bool Enhanced : { true, false }) {
        SCOPED_TRACE(Enhanced ? "enhanced" : "plain");
        TDedOzovedUrad G(nullptr);
        Fill(G);
        G.SetEnhRowColMove(Enhanced);
        // With column 3 hidden, display column 4 is real column 5, so c1 lands right after c5.
        // Once unhidden, c3 sits back between c2 and c4.
        G.HideColumn(3);
        // Display 1 (real 1) to display 4 (real 5).
        G.MoveColumn(1, 4);
        EXPECT_EQ(Row(G, 0), "c0 c2 c4 c5 c1 c6 c7 ");
        EXPECT_EQ(G.GetEnhRowColMove(), Enhanced);
        G.UnHideColumnsAll();
        EXPECT_EQ(Row(G, 0), "c0 c2 c3 c4 c5 c1 c6 c7 ");
    }
}

TEST_F(MovesGrid, WidthsAndFocusMoveOnce)
{
    for (int c = 0; c < 8; ++c)
        Grid.SetColWidths(c, 40 + c);
    Grid.SetCol(2);
    // Width 42 goes with column 2 to index 5 and widths 43 to 45 shift left by one. The focused
    // column follows the moved one to 5.
    Grid.MoveColumn(2, 5);
    std::vector<int> Widths;
    for (int c = 0; c < 8; ++c)
        Widths.push_back(Grid.GetColWidths(c));
    EXPECT_EQ(Widths, (std::vector<int> { 40, 41, 43, 44, 45, 42, 46, 47 }));
    EXPECT_EQ(Grid.GetCol(), 5);
    EXPECT_TRUE(Grid.GetColMoveFlg());

    for (int r = 0; r < 4; ++r)
        Grid.SetRowHeights(r, 20 + r);
    Grid.SetRowEx(1);
    // Row 2's height (22) shifts up to row 1, and row 1's height (21) and its texts go to row 3,
    // as does the focus.
    Grid.MoveRow(1, 3);
    EXPECT_EQ(Grid.GetRowHeights(1), 22);
    EXPECT_EQ(Grid.GetRowHeights(3), 21);
    EXPECT_EQ(Grid.GetRow(), 3);
    EXPECT_EQ(StringToUtf8(Grid.GetCells(0, 3)), "c0r1");
}

TEST_F(MovesGrid, ColumnOrderMoveAndResetRoundTrip)
{
    const std::string Before = Row(Grid, 0);
    Grid.MoveColumn(1, 6);
    Grid.MoveColumn(5, 2);
    Grid.MoveColumn(7, 0);
    EXPECT_NE(Row(Grid, 0), Before);
    // The last move put real column 7 at position 0, and ResetColumnOrder undoes all three moves.
    EXPECT_EQ(Grid.ColumnAtPosition(0), 7);
    Grid.ResetColumnOrder();
    EXPECT_EQ(Row(Grid, 0), Before);
    EXPECT_EQ(Row(Grid, 3), "c0 c1 c2 c3 c4 c5 c6 c7 ");
}

TEST_F(MovesGrid, SynchronisedGridsMoveOnceEach)
{
    TDedOzovedUrad Other(nullptr);
    Other.SetColCount(8);
    Other.SetRowCount(2);
    for (int c = 0; c < 8; ++c)
        Other.SetCells(c, 0, u"c" + IntToStr(c));
    // Each grid is set to sync with the other, so a move could echo back and forth. Exactly one
    // event per grid shows each grid moved once.
    Grid.GetSyncGrid()->SetGrid(&Other);
    Grid.GetSyncGrid()->SetMoveColumn(true);
    Grid.GetSyncGrid()->SetMoveRow(true);
    Other.GetSyncGrid()->SetGrid(&Grid);
    Other.GetSyncGrid()->SetMoveColumn(true);
    Other.GetSyncGrid()->SetMoveRow(true);
    int Moves = 0, OtherMoves = 0, RowMoves = 0, OtherRowMoves = 0;
    Grid.OnColumnMoved = [&](TObject*, int, int) { ++Moves; };
    Other.OnColumnMoved = [&](TObject*, int, int) { ++OtherMoves; };
    Grid.OnRowMoved = [&](TObject*, int, int) { ++RowMoves; };
    Other.OnRowMoved = [&](TObject*, int, int) { ++OtherRowMoves; };
    Grid.MoveColumn(1, 3);
    EXPECT_EQ(Moves, 1);
    EXPECT_EQ(OtherMoves, 1);
    EXPECT_EQ(Row(Grid, 0), "c0 c2 c3 c1 c4 c5 c6 c7 ");
    EXPECT_EQ(Row(Other, 0), "c0 c2 c3 c1 c4 c5 c6 c7 ");
    // Other's row move reaches Grid too, so Grid's former row 0 ("c0r0") is now at row 1.
    Other.MoveRow(0, 1);
    EXPECT_EQ(RowMoves, 1);
    EXPECT_EQ(OtherRowMoves, 1);
    EXPECT_EQ(StringToUtf8(Grid.GetCells(0, 1)), "c0r0");
}

TEST_F(MovesGrid, MovingOntoAFixedLastRowFooterDoesNothing)
{
    Grid.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    Grid.GetFloatingFooter()->SetVisible(true);
    for (int r = 0; r < Grid.GetRowCount(); ++r)
        Grid.SetRowHeights(r, 20 + r);
    int Fired = 0;
    Grid.OnRowMoved = [&](TObject*, int, int) { ++Fired; };
    const int Last = Grid.GetRowCount() - 1;
    const String Footer = Grid.GetCells(0, Last);
    // The target is the fixed-last-row footer, so the move is refused. No event fires, the footer
    // text stays, and row 1 keeps its height of 21.
    Grid.MoveRow(1, Last);
    EXPECT_EQ(Fired, 0);
    EXPECT_EQ(Grid.GetCells(0, Last), Footer);
    EXPECT_EQ(Grid.GetRowHeights(1), 21);
    // Other rows still move.
    Grid.MoveRow(1, 2);
    EXPECT_EQ(Fired, 1);
}

} // namespace
