#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/objects/ControlList.h"
#include "grid/core/util/IntList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Rows 0..N-1 of column 1 say "rN"; column 2 of every third row has a
// colour (a cell property); row r is 20 + r pixels high; row 4 carries a
// user object.
struct RowsGrid : ::testing::Test {
    TDedOzovedUrad Grid { nullptr };
    TObject Marker;

    void Fill(int N, int FixedRows = 0)
    {
        Grid.SetColCount(4);
        Grid.SetRowCount(N);
        Grid.SetFixedRows(FixedRows);
        for (int r = 0; r < N; ++r) {
            Grid.SetCells(1, r, u"r" + IntToStr(r));
            Grid.SetRowHeights(r, 20 + r);
            if (r % 3 == 0)
                Grid.SetColors(2, r, TColor(0x100 + r));
        }
        if (N > 4)
            Grid.SetObjects(3, 4, &Marker);
    }
    // The rows in view, by their texts.
    std::string Texts()
    {
        std::string s;
        for (int r = 0; r < Grid.GetRowCount(); ++r)
            s += (r ? " " : "") + StringToUtf8(Grid.GetCells(1, r));
        return s;
    }
    // Every row in view carries the looks and height its text says it had.
    void ExpectRowsIntact()
    {
        for (int r = 0; r < Grid.GetRowCount(); ++r) {
            const std::string t = StringToUtf8(Grid.GetCells(1, r));
            if (t.size() < 2 || t[0] != 'r')
                continue;
            const int Was = std::stoi(t.substr(1));
            SCOPED_TRACE(t);
            EXPECT_EQ(Grid.GetRowHeights(r), 20 + Was);
            EXPECT_EQ(Grid.GetColors(2, r), Was % 3 == 0 ? TColor(0x100 + Was) : clNone);
            EXPECT_EQ(Grid.GetObjects(3, r), Was == 4 ? &Marker : nullptr);
        }
    }
    std::vector<int> StoredIdx()
    {
        std::vector<int> v;
        for (int i = 0; i < Grid.NumHiddenRows(); ++i)
            v.push_back(static_cast<TGridItem*>(Grid.GetGridItems()->GetItem(i))->GetIdx());
        return v;
    }
    void HideList(std::vector<int> Rows)
    {
        TIntList List;
        List.SetValues(std::move(Rows));
        Grid.HideRowList(&List);
    }
};

} // namespace

TEST_F(RowsGrid, HiddenRowsComeBackWithTextsLooksObjectsAndHeights)
{
    Fill(10);
    Grid.HideRows(2, 4);
    EXPECT_EQ(Grid.GetRowCount(), 7);
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 2, 3, 4 }));
    EXPECT_EQ(Grid.RealRowIndex(TDisplayRow(2)).Value, 5);
    EXPECT_EQ(Texts(), "r0 r1 r5 r6 r7 r8 r9");
    ExpectRowsIntact();
    Grid.UnHideRows(2, 4);
    EXPECT_EQ(Grid.NumHiddenRows(), 0);
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9");
    ExpectRowsIntact();

    // Hidden one by one out of order, the store stays sorted and all
    // come back in runs.
    Grid.HideRow(6);
    Grid.HideRow(2);
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 2, 6 }));
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9");
    ExpectRowsIntact();
}

// HideRowsEx takes the rows out by removal, HideRows by its own pass: both
// store only the rows of the range still in view, and nothing past it.
TEST_F(RowsGrid, HidingARangeStoresOnlyTheRowsStillInView)
{
    const struct {
        const char* Name;
        void (TDedOzovedUrad::*Hide)(int, int);
    } Cases[] = { { "HideRows", &TDedOzovedUrad::HideRows }, { "HideRowsEx", &TDedOzovedUrad::HideRowsEx } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.UnHideRowsAll();
        Fill(10);
        Grid.HideRow(3);
        (Grid.*C.Hide)(2, 5);
        EXPECT_EQ(StoredIdx(), (std::vector<int> { 2, 3, 4, 5 }));
        EXPECT_EQ(Texts(), "r0 r1 r6 r7 r8 r9");
        Grid.HideRows(2, 5); // every row stored already: nothing
        EXPECT_EQ(Grid.NumHiddenRows(), 4);
        Grid.UnHideRowsAll();
        EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9");
        ExpectRowsIntact();
    }
}

// With every data row out of view the grid keeps no fixed row below its
// last and the focus has nowhere but the fixed rows; rows coming back bring
// the fixed rows asked for back, and the focus into the normal cells.
TEST_F(RowsGrid, ARowComingBackIntoAnEmptyGridTakesTheFocus)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Back;
    } Cases[] = {
        { "UnHideRow", [](TDedOzovedUrad& G) { G.UnHideRow(2); } },
        { "UnHideRows", [](TDedOzovedUrad& G) { G.UnHideRows(2, 3); } },
        { "UnHideRowsAll", [](TDedOzovedUrad& G) { G.UnHideRowsAll(); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.UnHideRowsAll();
        Fill(4, 1);
        Grid.SetFixedCols(1);
        Grid.FocusCell(2, 1);
        Grid.HideRows(1, 3);
        ASSERT_EQ(Grid.GetRowCount(), 1);
        C.Back(Grid);
        EXPECT_EQ(Grid.GetFixedRows(), 1);
        EXPECT_GE(Grid.GetRow(), Grid.GetFixedRows());
        EXPECT_LT(Grid.GetRow(), Grid.GetRowCount());
        EXPECT_GE(Grid.GetCol(), Grid.GetFixedCols());
    }
}

// Whatever empties the grid of its data rows, the header row the program
// asked to be fixed stays one: while the grid holds it alone, and once rows
// come back by any road (the platform keeps no fixed row in a grid of one
// row, and without FixedRowAlways nothing gave it back).
TEST_F(RowsGrid, TheAskedFixedRowOutlivesAGridEmptiedOfItsRows)
{
    using TAct = std::function<void(TDedOzovedUrad&)>;
    const struct {
        const char* Name;
        TAct Empty;
    } Empties[] = {
        { "RemoveRows", [](TDedOzovedUrad& G) { G.RemoveRows(1, 3); } },
        { "RemoveRowList", [](TDedOzovedUrad& G) {
              TIntList List;
              List.SetValues({ 3, 1, 2 });
              G.RemoveRowList(&List);
          } },
        { "HideRows", [](TDedOzovedUrad& G) { G.HideRows(1, 3); } },
        { "HideRowList", [](TDedOzovedUrad& G) {
              TIntList List;
              List.SetValues({ 1, 2, 3 });
              G.HideRowList(&List);
          } },
    };
    const struct {
        const char* Name;
        TAct Back;
    } Backs[] = {
        { "AddRow", [](TDedOzovedUrad& G) { G.AddRow(); } },
        { "InsertRows", [](TDedOzovedUrad& G) { G.InsertRows(1, 2); } },
        { "RowCount", [](TDedOzovedUrad& G) { G.SetRowCount(3); } },
    };
    for (const auto& E : Empties)
        for (const auto& B : Backs) {
            SCOPED_TRACE(std::string(E.Name) + " then " + B.Name);
            Grid.UnHideRowsAll();
            Grid.Clear();
            Fill(4, 1);
            Grid.SetCells(1, 0, u"head");
            Grid.FocusCell(1, 2);
            E.Empty(Grid);
            ASSERT_EQ(Grid.GetRowCount(), 1);
            EXPECT_EQ(Grid.GetFixedRows(), 1);
            B.Back(Grid);
            ASSERT_GT(Grid.GetRowCount(), 1);
            EXPECT_EQ(Grid.TCustomGrid::GetFixedRows(), 1);
            EXPECT_EQ(Grid.GetFixedRows(), 1);
            EXPECT_EQ(Grid.GetCells(1, 0), u"head");
            EXPECT_GE(Grid.GetRow(), 1);
            EXPECT_LT(Grid.GetRow(), Grid.GetRowCount());
        }
}

// A run of every row moved behind the last leaves the grid for a moment
// with its fixed row alone: the rows come back under it, in their order.
TEST_F(RowsGrid, MovingEveryRowKeepsTheHeaderRowFixed)
{
    Fill(4, 1);
    Grid.SetCells(1, 0, u"head");
    Grid.MoveRows(1, 4, 3);
    EXPECT_EQ(Texts(), "head r1 r2 r3");
    EXPECT_EQ(Grid.TCustomGrid::GetFixedRows(), 1);
    EXPECT_GE(Grid.GetRow(), 1);
}

// HideRowRange takes shown rows out: hidden, they are stored and come back
// whole; removed, they go and the rows stored around them keep theirs.
TEST_F(RowsGrid, HideRowRangeHidesOrRemovesTheShownRows)
{
    const struct {
        bool Remove;
        const char* After;
        const char* Back;
    } Cases[] = {
        { false, "r0 r1 r6 r7 r8 r9", "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9" },
        { true, "r0 r1 r6 r7 r8 r9", "r0 r1 r3 r6 r7 r8 r9" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Remove ? "removed" : "hidden");
        Grid.UnHideRowsAll();
        Fill(10);
        Grid.HideRow(3);
        Grid.HideRowRange(2, 3, C.Remove); // r2 r4 r5
        EXPECT_EQ(Texts(), C.After);
        ExpectRowsIntact();
        Grid.UnHideRowsAll();
        EXPECT_EQ(Texts(), C.Back);
        ExpectRowsIntact();
    }
}

// The floating footer's row, or a preview footer's spare row, is no data
// row: a range reaching past the data hides the data rows of it alone, and
// the footer's row stays last in view.
TEST_F(RowsGrid, ARangeReachingTheFootersRowHidesTheDataRowsAlone)
{
    const struct {
        const char* Name;
        void (TDedOzovedUrad::*Hide)(int, int);
    } Cases[] = { { "HideRows", &TDedOzovedUrad::HideRows }, { "HideRowsEx", &TDedOzovedUrad::HideRowsEx } };
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + ", style " + std::to_string(int(Style)));
            Fill(10);
            TFloatingFooter& Footer = *Grid.GetFloatingFooter();
            Footer.SetFooterStyle(Style);
            Footer.SetVisible(true);
            const bool Fixed = Style == fsFixedLastRow;
            (Grid.*C.Hide)(7, 12);
            EXPECT_EQ(StoredIdx(), Fixed ? (std::vector<int> { 7, 8 }) : (std::vector<int> { 7, 8, 9 }));
            EXPECT_EQ(Texts(), Fixed ? "r0 r1 r2 r3 r4 r5 r6 r9" : "r0 r1 r2 r3 r4 r5 r6 ");
            Grid.UnHideRowsAll();
            EXPECT_EQ(Texts(), Fixed ? "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9" : "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 ");
            Footer.SetVisible(false);
            EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9");
            ExpectRowsIntact();
        }
}

// Two filter levels over a row hidden directly: each UnHideRowList puts
// back only the latest level's rows, at the places they had; the row
// hidden directly stays stored until it is itself restored.
TEST_F(RowsGrid, FilterLevelsComeBackInReverseOrderAndLeaveOtherRowsStored)
{
    Fill(12, 1);
    Grid.HideRow(5);
    ASSERT_EQ(Texts(), "r0 r1 r2 r3 r4 r6 r7 r8 r9 r10 r11");
    HideList({ 2, 4, 9 }); // r2 r4 r10
    ASSERT_EQ(Texts(), "r0 r1 r3 r6 r7 r8 r9 r11");
    HideList({ 1, 5 }); // r1 r8
    ASSERT_EQ(Texts(), "r0 r3 r6 r7 r9 r11");
    EXPECT_EQ(Grid.GetFilterLevel(), 2);
    EXPECT_EQ(Grid.NumHiddenRows(), 6);

    // Each level given back is gone: the next call takes the one below.
    Grid.UnHideRowList();
    EXPECT_EQ(Grid.GetFilterLevel(), 1);
    EXPECT_EQ(Texts(), "r0 r1 r3 r6 r7 r8 r9 r11");
    EXPECT_EQ(Grid.NumHiddenRows(), 4);
    ExpectRowsIntact();
    Grid.UnHideRowList();
    EXPECT_EQ(Grid.GetFilterLevel(), 0);
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r6 r7 r8 r9 r10 r11");
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 5 }));
    ExpectRowsIntact();
    Grid.UnHideRowList(); // no level left: nothing
    EXPECT_EQ(Grid.NumHiddenRows(), 1);
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11");
    ExpectRowsIntact();
}

// Filter levels, rows hidden directly and rows hidden while a level is in
// force share one numbering: every stored row reads back by its stored
// index at every step, and each row comes back where it stood.
TEST_F(RowsGrid, FilterLevelsKeepTheStoredRowsTheyHid)
{
    Fill(12, 1);
    auto ExpectStoredRows = [&] {
        for (int r = 0; r < Grid.TotalRowCount(); ++r)
            EXPECT_EQ(Grid.CellByRealRow(1, r), u"r" + IntToStr(r)) << "stored row " << r;
        for (int d = 0; d < Grid.GetRowCount(); ++d) {
            const int r = Grid.RealRowIndex(TDisplayRow(d)).Value;
            EXPECT_EQ(Grid.GetCells(1, d), u"r" + IntToStr(r)) << "shown row " << d;
        }
    };
    Grid.HideRow(5);
    HideList({ 2, 4, 9 }); // r2 r4 r10
    ExpectStoredRows();
    HideList({ 1, 5 }); // r1 r8
    ExpectStoredRows();
    Grid.HideRow(3);
    ASSERT_EQ(Texts(), "r0 r6 r7 r9 r11");
    ExpectStoredRows();

    Grid.UnHideRowList();
    EXPECT_EQ(Texts(), "r0 r1 r6 r7 r8 r9 r11");
    ExpectStoredRows();
    Grid.UnHideRowList();
    EXPECT_EQ(Texts(), "r0 r1 r2 r4 r6 r7 r8 r9 r10 r11");
    ExpectStoredRows();
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11");
    ExpectRowsIntact();
}

// A list of rows in any order, a row listed twice too, hides or removes
// every row it lists and no other.
TEST_F(RowsGrid, RowListsInAnyOrderTakeEveryListedRow)
{
    const std::vector<int> Rows { 7, 2, 4, 2 };
    Fill(9, 1);
    HideList(Rows);
    EXPECT_EQ(Texts(), "r0 r1 r3 r5 r6 r8");
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 2, 4, 7 }));
    ExpectRowsIntact();
    Grid.UnHideRowList();
    EXPECT_EQ(Grid.GetFilterLevel(), 0);
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r5 r6 r7 r8");

    Grid.HideRow(3);
    TIntList List;
    List.SetValues(Rows); // shown rows: r8 r2 r5
    Grid.RemoveRowList(&List);
    EXPECT_EQ(Texts(), "r0 r1 r4 r6 r7");
    ExpectRowsIntact();
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1 r3 r4 r6 r7");
    ExpectRowsIntact();
}

// Levels of thousands of rows, stored and freed again and again, as filter
// passes over a listing do: every row comes back in its place each time.
TEST_F(RowsGrid, LargeFilterLevelsComeBackWholeTimeAfterTime)
{
    constexpr int N = 5000;
    Fill(N);
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        std::vector<int> Odd, Third;
        for (int r = 1; r < N; r += 2)
            Odd.push_back(r);
        HideList(Odd);
        for (int r = 0; r < Grid.GetRowCount(); r += 3)
            Third.push_back(r);
        HideList(Third);
        EXPECT_EQ(Grid.NumHiddenRows(), int(Odd.size() + Third.size()));
        for (int Level = 0; Level < 2; ++Level)
            Grid.UnHideRowList();
        EXPECT_EQ(Grid.GetFilterLevel(), 0);
        ASSERT_EQ(Grid.GetRowCount(), N);
        EXPECT_EQ(Grid.NumHiddenRows(), 0);
        for (int r = 0; r < N; r += 499)
            EXPECT_EQ(Grid.GetCells(1, r), u"r" + IntToStr(r));
    }
    ExpectRowsIntact();
}

TEST_F(RowsGrid, AFilterLevelNeverTakesEveryRowAndSuppressionKeepsTheCount)
{
    Fill(4);
    HideList({ 0, 1, 2, 3 });
    EXPECT_EQ(Grid.GetRowCount(), 1);
    Grid.UnHideRowList();
    EXPECT_EQ(Texts(), "r0 r1 r2 r3");

    // Suppressed, a level's rows are a filter's: giving back the heights of
    // a range leaves them out, as a row marked filtered; a row the program
    // suppressed comes back.
    Grid.SetFilterType(ftSuppress);
    HideList({ 1 });
    Grid.SuppressRows(2, 3);
    EXPECT_EQ(Grid.GetRowCount(), 4);
    EXPECT_EQ(Grid.GetRowHeights(1), 0);
    EXPECT_EQ(Grid.GetRowHeights(2), 0);
    TDedOzovedUradTestAccess::MarkFiltered(Grid, 2);
    Grid.UnSuppressRows(0, 3);
    EXPECT_EQ(Grid.GetRowHeights(1), 0);
    EXPECT_EQ(Grid.GetRowHeights(2), 0); // still filtered
    EXPECT_EQ(Grid.GetRowHeights(3), 23);
    Grid.UnSuppressAllRows();
    EXPECT_EQ(Grid.GetRowHeights(1), 21);
    EXPECT_EQ(Grid.GetRowHeights(2), 22);

    // A suppressed row the program hides and shows again is in view, with
    // the height it had before.
    HideList({ 1 });
    Grid.HideRow(1);
    Grid.UnSuppressAllRows();
    Grid.UnHideRow(1);
    EXPECT_EQ(Texts(), "r0 r1 r2 r3");
    EXPECT_EQ(Grid.GetRowHeights(1), 21);
}

// A row a suppressing filter took out comes back at its own height, whatever
// happened to the rows around it meanwhile.
TEST_F(RowsGrid, ASuppressedRowComesBackAtItsOwnHeight)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Op;
    } const Cases[] = {
        { "hide a row above", [](TDedOzovedUrad& G) { G.HideRow(1); } },
        { "hide the row itself", [](TDedOzovedUrad& G) { G.HideRow(3); } },
        { "insert above", [](TDedOzovedUrad& G) { G.InsertRows(1, 2); } },
        { "remove above", [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "move a row past it", [](TDedOzovedUrad& G) { G.MoveRow(6, 1); } },
        { "move it", [](TDedOzovedUrad& G) { G.MoveRow(3, 6); } },
        { "swap it", [](TDedOzovedUrad& G) { G.SwapRows(3, 7); } },
        { "sort swap", [](TDedOzovedUrad& G) { G.SortSwapRows(3, 7); } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.UnHideRowsAll();
        Grid.Clear();
        Fill(10);
        Grid.SetFilterType(ftSuppress);
        HideList({ 3, 5 });
        C.Op(Grid);
        Grid.UnSuppressAllOpenRows();
        ExpectRowsIntact();
        Grid.UnHideRowsAll();
        ExpectRowsIntact();
    }
}

// Un-suppressing gives a suppressed line its size back; a line in view,
// never suppressed or given its size back and resized since, keeps the size
// it has.
TEST_F(RowsGrid, UnSuppressingALineInViewLeavesItsSize)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Before, Back;
    } Cases[] = {
        { "row never suppressed", [](TDedOzovedUrad&) {}, [](TDedOzovedUrad& G) { G.UnSuppressRow(1); } },
        { "row resized since", [](TDedOzovedUrad& G) { G.SuppressRow(1), G.UnSuppressRow(1), G.SetRowHeights(1, 40); },
            [](TDedOzovedUrad& G) { G.UnSuppressRow(1); } },
        { "range never suppressed", [](TDedOzovedUrad&) {}, [](TDedOzovedUrad& G) { G.UnSuppressRows(0, 3); } },
        { "range resized since",
            [](TDedOzovedUrad& G) { G.SuppressRows(1, 2), G.UnSuppressRows(1, 2), G.SetRowHeights(1, 40); },
            [](TDedOzovedUrad& G) { G.UnSuppressRows(0, 3); } },
        { "column never suppressed", [](TDedOzovedUrad&) {}, [](TDedOzovedUrad& G) { G.UnSuppressColumn(1); } },
        { "column resized since",
            [](TDedOzovedUrad& G) { G.SuppressColumn(1), G.UnSuppressColumn(1), G.SetColWidths(1, 40); },
            [](TDedOzovedUrad& G) { G.UnSuppressColumn(1); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.Clear();
        Fill(4);
        for (int c = 0; c < 4; ++c)
            Grid.SetColWidths(c, 30 + c);
        C.Before(Grid);
        std::vector<int> Rows, Cols;
        for (int r = 0; r < 4; ++r)
            Rows.push_back(Grid.GetRowHeights(r));
        for (int c = 0; c < 4; ++c)
            Cols.push_back(Grid.GetColWidths(c));
        C.Back(Grid);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Grid.GetRowHeights(r), Rows[std::size_t(r)]) << "row " << r;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Grid.GetColWidths(c), Cols[std::size_t(c)]) << "column " << c;
        // A suppressed line still comes back.
        Grid.SuppressRow(2);
        Grid.SuppressColumn(2);
        C.Back(Grid);
        Grid.UnSuppressRow(2);
        Grid.UnSuppressColumn(2);
        EXPECT_EQ(Grid.GetRowHeights(2), Rows[2]);
        EXPECT_EQ(Grid.GetColWidths(2), Cols[2]);
    }
}

// In a hiding grid a filtered row is out of view: a mark a pass left on a
// row in view does not keep UnSuppressRows from giving it its height back.
TEST_F(RowsGrid, UnSuppressRowsInAHidingGridPassesOverNoRowInView)
{
    Fill(4);
    ASSERT_EQ(Grid.GetFilterType(), ftHide);
    TDedOzovedUradTestAccess::MarkFiltered(Grid, 2);
    Grid.SuppressRows(1, 2);
    Grid.UnSuppressRows(1, 2);
    EXPECT_EQ(Grid.GetRowHeights(1), 21);
    EXPECT_EQ(Grid.GetRowHeights(2), 22);
}

TEST(GridHiding, HiddenColumnsKeepTheirWidthsAndTheLastColumnStays)
{
    TDedOzovedUrad Grid(nullptr);
    Grid.SetColCount(4);
    for (int c = 0; c < 4; ++c)
        Grid.SetColWidths(c, 10 * (c + 1));
    Grid.HideColumns(1, 1);
    EXPECT_EQ(Grid.GetColCount(), 3);
    EXPECT_EQ(Grid.NumHiddenColumns(), 1);
    EXPECT_EQ(Grid.GetColWidths(1), 30);
    EXPECT_EQ(Grid.GetColWidths(2), 40);
    Grid.HideColumn(1); // hidden already
    EXPECT_EQ(Grid.NumHiddenColumns(), 1);
    Grid.UnHideColumn(1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Grid.GetColWidths(c), 10 * (c + 1));

    Grid.HideColumns(0, 3);
    EXPECT_EQ(Grid.GetColCount(), 1);
    EXPECT_EQ(Grid.NumHiddenColumns(), 3);
    EXPECT_EQ(Grid.RealColIndex(TDisplayCol(0)).Value, 3);
    Grid.UnHideColumnsAll();
    EXPECT_EQ(Grid.GetColCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Grid.GetColWidths(c), 10 * (c + 1));
}

// The platform keeps no fixed column in a grid of one column: hiding every
// normal column would make the fixed column's cells (the ids or row
// headers) a normal column that takes the focus and the editor, which the
// savers then write as data. The last normal column in view stays, and the
// columns that come back leave the fixed column fixed.
TEST(GridHiding, TheLastNormalColumnInViewStaysAndTheFixedColumnWithIt)
{
    using TAct = std::function<void(TDedOzovedUrad&)>;
    const struct {
        const char* Name;
        TAct Hide;
        int Kept; // the stored column left in view
    } Hides[] = {
        { "HideColumns", [](TDedOzovedUrad& G) { G.HideColumns(1, 3); }, 3 },
        { "HideColumn", [](TDedOzovedUrad& G) {
              for (int c = 3; c >= 1; --c)
                  G.HideColumn(c);
          }, 1 },
    };
    const struct {
        const char* Name;
        TAct Back;
        int Shown;
    } Backs[] = {
        { "UnHideColumn", [](TDedOzovedUrad& G) { G.UnHideColumn(2); }, 3 },
        { "UnHideColumns", [](TDedOzovedUrad& G) { G.UnHideColumns(1, 3); }, 4 },
        { "UnHideColumnsAll", [](TDedOzovedUrad& G) { G.UnHideColumnsAll(); }, 4 },
    };
    for (const auto& H : Hides)
        for (const auto& B : Backs) {
            SCOPED_TRACE(std::string(H.Name) + " then " + B.Name);
            TDedOzovedUrad Grid(nullptr);
            Grid.SetColCount(4);
            Grid.SetRowCount(3);
            Grid.SetFixedCols(1);
            Grid.SetFixedRows(1);
            Grid.FocusCell(2, 1);
            H.Hide(Grid);
            ASSERT_EQ(Grid.GetColCount(), 2);
            EXPECT_EQ(Grid.NumHiddenColumns(), 2);
            EXPECT_EQ(Grid.TCustomGrid::GetFixedCols(), 1);
            EXPECT_EQ(Grid.GetCol(), 1);
            EXPECT_EQ(Grid.RealColIndex(TDisplayCol(1)).Value, H.Kept);
            B.Back(Grid);
            ASSERT_EQ(Grid.GetColCount(), B.Shown);
            EXPECT_EQ(Grid.TCustomGrid::GetFixedCols(), 1);
            EXPECT_EQ(Grid.GetFixedCols(), 1);
            EXPECT_GE(Grid.GetCol(), 1);
            EXPECT_LT(Grid.GetCol(), Grid.GetColCount());
        }
}

// Lowering ColCount cuts the stored columns after the last one kept in
// view: a hidden column among them goes with them, one before them stays.
TEST(GridHiding, LoweringTheColumnCountTakesTheHiddenColumnsItCutsOff)
{
    struct TCase {
        int Hidden;
        int Shown; // the ColCount written
        int HiddenAfter, AllAfter;
    } const Cases[] = {
        { 4, 2, 0, 2 },
        { 1, 2, 1, 3 },
        { 2, 2, 1, 3 }, // right after the last column kept
        { 3, 3, 1, 4 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Hidden);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(5);
        for (int c = 0; c < 5; ++c)
            Grid.SetCells(c, 0, u"c" + IntToStr(c));
        Grid.HideColumn(C.Hidden);
        Grid.SetColCount(C.Shown);
        EXPECT_EQ(Grid.GetColCount(), C.Shown);
        EXPECT_EQ(Grid.NumHiddenColumns(), C.HiddenAfter);
        EXPECT_EQ(Grid.GetAllColCount(), C.AllAfter);
        Grid.UnHideColumnsAll();
        EXPECT_EQ(Grid.NumHiddenColumns(), 0);
        EXPECT_EQ(Grid.GetColCount(), C.AllAfter);
        for (int c = 0; c < C.AllAfter; ++c)
            EXPECT_EQ(Grid.GetCells(c, 0), u"c" + IntToStr(c));
    }
}

// ---- structure operations ----

TEST_F(RowsGrid, RemovingRowsMovesStoredIndexesAndCutsAtTheEnd)
{
    Fill(12);
    Grid.HideRow(9);
    Grid.RemoveRows(5, 2); // r5 r6
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 7 }));
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r7 r8 r10 r11");
    ExpectRowsIntact();
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r7 r8 r9 r10 r11");
    ExpectRowsIntact();

    // Only the rows that exist go.
    Grid.RemoveRows(8, 5);
    EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r7 r8 r9");
    Grid.RemoveRows(8, 1); // at the count: nothing
    Grid.RemoveRows(-1, 2);
    EXPECT_EQ(Grid.GetRowCount(), 8);
    // Rows that come back after a removal are empty.
    Grid.SetRowCount(10);
    EXPECT_EQ(Grid.GetCells(1, 8), u"");
    EXPECT_EQ(Grid.GetColors(2, 9), clNone);
}

TEST_F(RowsGrid, InsertedRowsAreEmptyAndShiftFlagsHeightsAndStoredRows)
{
    Fill(8);
    Grid.GetShowModified()->SetEnabled(true);
    Grid.SetRowModified(3, true);
    Grid.SetRowEnabled(2, false);
    Grid.HideRow(6); // stored below the insertion point
    Grid.InsertRows(2, 3);
    EXPECT_EQ(Texts(), "r0 r1    r2 r3 r4 r5 r7");
    for (int r = 2; r < 5; ++r) {
        EXPECT_EQ(Grid.GetRowHeights(r), Grid.GetDefaultRowHeight());
        EXPECT_EQ(Grid.GetColors(2, r), clNone);
    }
    ExpectRowsIntact();
    EXPECT_TRUE(Grid.GetRowModified(6));
    EXPECT_FALSE(Grid.GetRowModified(3));
    EXPECT_FALSE(Grid.GetRowEnabled(5));
    EXPECT_TRUE(Grid.GetRowEnabled(2));
    EXPECT_EQ(StoredIdx(), (std::vector<int> { 9 }));
    Grid.UnHideRowsAll();
    EXPECT_EQ(Texts(), "r0 r1    r2 r3 r4 r5 r6 r7");
}

TEST_F(RowsGrid, MoveRowsPutsTheBlockBeforeTheTargetRow)
{
    struct Case {
        int From, To, Count;
        const char* Expect;
    } const Cases[] = {
        { 2, 8, 2, "r0 r1 r4 r5 r6 r7 r2 r3 r8 r9" },
        { 2, 4, 2, "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9" }, // right after the block: stays
        { 2, 5, 2, "r0 r1 r4 r2 r3 r5 r6 r7 r8 r9" },
        { 6, 1, 3, "r0 r6 r7 r8 r1 r2 r3 r4 r5 r9" },
        { 7, 10, 3, "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9" },
        { 0, 10, 1, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r0" },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To));
        Grid.Clear();
        Fill(10);
        Grid.MoveRows(c.From, c.To, c.Count);
        EXPECT_EQ(Texts(), c.Expect);
        EXPECT_EQ(Grid.GetRowCount(), 10);
        for (int r = 0; r < 10; ++r) {
            const std::string t = StringToUtf8(Grid.GetCells(1, r));
            const int Was = std::stoi(t.substr(1));
            EXPECT_EQ(Grid.GetColors(2, r), Was % 3 == 0 ? TColor(0x100 + Was) : clNone) << t;
            // Each row keeps its own height (a filter's suppressed row its
            // zero height).
            EXPECT_EQ(Grid.GetRowHeights(r), 20 + Was) << t;
        }
    }
}

// Duplicates go by the column's texts; the rows that stay keep their
// raw texts and their own looks.
TEST_F(RowsGrid, RemoveDuplicatesKeepsTheFirstOfEachTextWithItsLooks)
{
    for (const bool DoCase : { false, true }) {
        SCOPED_TRACE(DoCase);
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        Grid.SetFixedRows(1);
        const char16_t* Keys[] = { u"head", u"a", u"A", u"b", u"a", u"b" };
        for (int r = 0; r < 6; ++r) {
            Grid.SetCells(1, r, Keys[r]);
            Grid.SetCells(2, r, u"=" + IntToStr(r));
            Grid.SetColors(3, r, TColor(r));
        }
        Grid.RemoveDuplicates(1, DoCase);
        std::string Rows;
        for (int r = 0; r < Grid.GetRowCount(); ++r) {
            Rows += StringToUtf8(Grid.GetCells(2, r)) + " ";
            EXPECT_EQ(Grid.GetColors(3, r), TColor(std::stoi(StringToUtf8(Grid.GetCells(2, r)).substr(1))));
        }
        EXPECT_EQ(Rows, DoCase ? "=0 =1 =2 =3 " : "=0 =1 =3 ");
    }
}

TEST_F(RowsGrid, RemovingRowsDropsExactlyTheirRowSelectFlags)
{
    Fill(8);
    Grid.GetMouseActions()->SetDisjunctRowSelect(true);
    for (int r : { 2, 3, 6 })
        Grid.SetRowSelect(r, true);
    Grid.RemoveRows(3, 2);
    EXPECT_FALSE(Grid.GetRowSelect(3));
    EXPECT_TRUE(Grid.GetRowSelect(2));
    EXPECT_TRUE(Grid.GetRowSelect(4)); // r6 moved up
    EXPECT_EQ(Grid.GetSelectedRowCount(), 2);
    Grid.RemoveSelectedRows();
    EXPECT_EQ(Texts(), "r0 r1 r5 r7");
    EXPECT_EQ(Grid.GetSelectedRowCount(), 0);
}

// Row-select flags kept by shown row (the selection does not persist)
// follow their rows while rows above leave and come back, by the program
// or by a filter level, so a removal of the selected rows takes those the
// user selected.
TEST_F(RowsGrid, ShownRowSelectionFollowsItsRowsThroughHidingAndFilterLevels)
{
    struct Case {
        const char* Name;
        std::function<void(RowsGrid&)> Hide, Show;
    } const Cases[] = {
        { "hide one", [](RowsGrid& T) { T.Grid.HideRow(2); }, [](RowsGrid& T) { T.Grid.UnHideRow(2); } },
        { "hide a range", [](RowsGrid& T) { T.Grid.HideRows(1, 3); }, [](RowsGrid& T) { T.Grid.UnHideRowsAll(); } },
        { "hide by index", [](RowsGrid& T) { T.Grid.HideRowsEx(1, 2); },
            [](RowsGrid& T) { T.Grid.UnHideRows(1, 2); } },
        { "filter level", [](RowsGrid& T) { T.HideList({ 1, 2, 6 }); }, [](RowsGrid& T) { T.Grid.UnHideRowList(); } },
    };
    auto Selected = [this] {
        std::string s;
        for (int r = 0; r < Grid.GetRowCount(); ++r)
            if (Grid.GetRowSelect(r))
                s += (s.empty() ? "" : " ") + StringToUtf8(Grid.GetCells(1, r));
        return s;
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.UnHideRowsAll();
        Grid.Clear();
        Fill(10);
        Grid.GetMouseActions()->SetDisjunctRowSelect(true);
        ASSERT_FALSE(Grid.GetMouseActions()->GetRowSelectPersistent());
        Grid.ResetRowSelectList();
        Grid.SetRowSelect(5, true);
        Grid.SetRowSelect(7, true);
        C.Hide(*this);
        EXPECT_EQ(Selected(), "r5 r7");
        C.Show(*this);
        EXPECT_EQ(Selected(), "r5 r7");
        Grid.RemoveSelectedRows();
        EXPECT_EQ(Texts(), "r0 r1 r2 r3 r4 r6 r8 r9");
    }
}

// Under one range selection the row-select flags (a program's SetRowSelect,
// or the range copied by SyncRowSelectWithSelection) still decide which rows
// HideSelectedRows takes: they follow their rows through every row operation,
// kept by shown or by stored row, as they do under disjunct row selection.
TEST_F(RowsGrid, RowSelectFlagsUnderARangeSelectionFollowTheirRows)
{
    struct Case {
        const char* Name;
        void (*Op)(RowsGrid&);
    };
    const Case Cases[] = {
        { "insert above", [](RowsGrid& T) { T.Grid.InsertRows(2, 2); } },
        { "remove above", [](RowsGrid& T) { T.Grid.RemoveRows(1, 2); } },
        { "remove above, plain", [](RowsGrid& T) { T.Grid.RemoveRowsEx(1, 2); } },
        { "delete shown rows above", [](RowsGrid& T) { T.Grid.DeleteDisplayRows(1, 2); } },
        { "remove a list above", [](RowsGrid& T) {
             TIntList List;
             List.SetValues({ 0, 3 });
             T.Grid.RemoveRowList(&List);
         } },
        { "move a row from above to below", [](RowsGrid& T) { T.Grid.MoveRow(1, 8); } },
        { "move the row up", [](RowsGrid& T) { T.Grid.MoveRow(5, 1); } },
        { "move rows over it", [](RowsGrid& T) { T.Grid.MoveRows(7, 2, 2); } },
        { "swap", [](RowsGrid& T) { T.Grid.SwapRows(5, 8); } },
        { "hide above", [](RowsGrid& T) { T.Grid.HideRows(1, 3); } },
        { "hide above and back", [](RowsGrid& T) {
             T.Grid.HideRow(2);
             T.Grid.UnHideRow(2);
         } },
        { "filter level above", [](RowsGrid& T) { T.HideList({ 1, 3 }); } },
        { "filter level above and back", [](RowsGrid& T) {
             T.HideList({ 1, 3 });
             T.Grid.UnHideRowList();
         } },
    };
    for (const bool Persistent : { false, true })
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Persistent ? ", by stored row" : ", by shown row"));
            Grid.UnHideRowsAll();
            Grid.Clear();
            Fill(10);
            ASSERT_FALSE(Grid.GetMouseActions()->GetDisjunctRowSelect());
            Grid.GetMouseActions()->SetRowSelectPersistent(Persistent);
            Grid.ResetRowSelectList();
            Grid.SetRowSelect(5, true); // "r5"
            C.Op(*this);
            const std::string Before = Texts();
            ASSERT_NE(Before.find("r5"), std::string::npos);
            Grid.HideSelectedRows();
            // r5 alone went out of view.
            std::string Want = Before;
            Want.erase(Want.find(" r5"), 3);
            EXPECT_EQ(Texts(), Want);
            // The level HideSelectedRows made, and one a case left, go: the
            // next case starts with every row in view.
            Grid.UnHideRowList();
            Grid.UnHideRowList();
        }
}

// A selected row stays selected wherever an insertion, a move or a swap
// takes it, with the flags kept by stored row and a row hidden above; a
// swap takes the modified and enabled flags along too.
TEST_F(RowsGrid, RowFlagsFollowTheirRowsThroughInsertsMovesAndSwaps)
{
    struct Case {
        const char* Name;
        void (*Op)(TDedOzovedUrad&);
        const char* Selected;
    };
    const Case Cases[] = {
        { "insert", [](TDedOzovedUrad& G) { G.InsertRows(2, 1); }, "r2 r5" },
        { "move down", [](TDedOzovedUrad& G) { G.MoveRow(1, 4); }, "r2 r5" },
        { "move up", [](TDedOzovedUrad& G) { G.MoveRow(4, 1); }, "r2 r5" },
        { "swap", [](TDedOzovedUrad& G) { G.SwapRows(1, 4); }, "r2 r5" },
    };
    // The rows whose flag is set, by their texts, sorted.
    auto Flagged = [this](auto Flag) {
        std::vector<std::string> Rows;
        for (int r = 0; r < Grid.TotalRowCount(); ++r)
            if (std::invoke(Flag, Grid, r))
                Rows.push_back(StringToUtf8(Grid.CellByRealRow(1, r)));
        std::sort(Rows.begin(), Rows.end());
        std::string s;
        for (const std::string& Row : Rows)
            s += (s.empty() ? "" : " ") + Row;
        return s;
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid.UnHideRowsAll();
        Fill(8);
        Grid.GetShowModified()->SetEnabled(true);
        Grid.GetMouseActions()->SetDisjunctRowSelect(true);
        Grid.GetMouseActions()->SetRowSelectPersistent(true);
        Grid.ResetRowSelectList();
        Grid.SetRowSelect(2, true);
        Grid.SetRowSelect(5, true);
        Grid.HideRow(0);
        C.Op(Grid);
        EXPECT_EQ(Flagged([](TDedOzovedUrad& G, int r) { return G.GetRowSelect(r); }), C.Selected);
    }
    Grid.UnHideRowsAll();
    Grid.SetRowModified(3, true);
    Grid.SetRowEnabled(6, false);
    Grid.SwapRows(3, 6);
    EXPECT_EQ(Flagged([](TDedOzovedUrad& G, int r) { return G.GetRowModified(r); }), "r3");
    EXPECT_EQ(Flagged([](TDedOzovedUrad& G, int r) { return !G.GetRowEnabled(r); }), "r6");
}

TEST(GridColumns, InsertRemoveAndSwapCarryStoredHiddenRowsAndTheSortColumn)
{
    TDedOzovedUrad Grid(nullptr);
    Grid.SetColCount(4);
    Grid.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            Grid.SetCells(c, r, String(1, char16_t(u'a' + c)) + IntToStr(r));
    Grid.SetColWidths(1, 33);
    Grid.HideRow(2);
    Grid.GetSortSettings()->SetColumn(1);

    Grid.SwapColumns(1, 3);
    EXPECT_EQ(Grid.GetSortSettings()->GetColumn(), 3);
    EXPECT_EQ(Grid.GetCells(1, 0), u"d0");
    EXPECT_EQ(Grid.GetColWidths(3), 33);
    Grid.InsertCols(1, 2);
    EXPECT_EQ(Grid.GetColCount(), 6);
    EXPECT_EQ(Grid.GetCells(3, 1), u"d1");
    EXPECT_EQ(Grid.GetCells(1, 1), u"");
    Grid.RemoveCols(0, 1);
    EXPECT_EQ(Grid.GetCells(2, 0), u"d0");
    // More than remain: up to the last column, one column always stays.
    Grid.RemoveCols(4, 10);
    EXPECT_EQ(Grid.GetColCount(), 4);
    Grid.UnHideRowsAll();
    EXPECT_EQ(Grid.GetCells(2, 2), u"d2");
    EXPECT_EQ(Grid.GetCells(3, 2), u"c2");
    EXPECT_EQ(Grid.GetCells(0, 2), u"");

    // Every column goes; the grid keeps the one empty column it cannot do
    // without.
    Grid.RemoveCols(0, Grid.GetColCount());
    EXPECT_EQ(Grid.GetColCount(), 1);
    for (int r = 0; r < Grid.GetRowCount(); ++r)
        EXPECT_EQ(Grid.GetCells(0, r), u"") << r;
}

// AddColumn's column shows as the last column whichever columns are
// hidden: it goes in after the last column in view, before the hidden ones
// that end the store, and the hidden ones keep their texts.
TEST(GridColumns, AnAddedColumnShowsLastWhereverColumnsAreHidden)
{
    const struct {
        const char* Name;
        std::vector<int> Hidden;
        const char16_t* Shown;
        const char16_t* Stored;
    } Cases[] = {
        { "none hidden", {}, u"abcd-", u"abcd-" },
        { "one in the middle", { 1 }, u"acd-", u"abcd-" },
        { "the last one", { 3 }, u"abc-", u"abc-d" },
        { "one in the middle and the last one", { 1, 3 }, u"ac-", u"abc-d" },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(4);
        Grid.SetRowCount(2);
        for (int c = 0; c < 4; ++c)
            Grid.SetCells(c, 0, String(1, char16_t(u'a' + c)));
        for (int c : Case.Hidden)
            Grid.HideColumn(c);
        Grid.AddColumn();
        String Shown, Stored;
        for (int d = 0; d < Grid.GetColCount(); ++d) {
            const String Text = Grid.GetCellEx(Grid.DisplayToRealCol(TDisplayCol(d)).Value, 0);
            Shown += Text.empty() ? u"-" : Text;
        }
        for (int c = 0; c < Grid.GetAllColCount(); ++c) {
            const String Text = Grid.GetCellEx(c, 0);
            Stored += Text.empty() ? u"-" : Text;
        }
        EXPECT_EQ(Shown, Case.Shown);
        EXPECT_EQ(Stored, Case.Stored);
        EXPECT_EQ(Grid.NumHiddenColumns(), int(Case.Hidden.size()));
    }
}

// The modified and enabled flags are kept by stored row: whatever a row
// operation does to the rows in view while rows above are hidden, each
// flag stays with its row's text, and new rows come unmarked.
TEST_F(RowsGrid, RowFlagsStayWithTheirRowsWhileRowsAboveAreHidden)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Op;
    } const Cases[] = {
        { "remove", [](TDedOzovedUrad& G) { G.RemoveRows(2, 2); } },
        { "remove list", [](TDedOzovedUrad& G) {
             TIntList L;
             L.SetValues({ 2, 5 });
             G.RemoveRowList(&L);
         } },
        { "insert", [](TDedOzovedUrad& G) { G.InsertRows(3, 2); } },
        { "move down", [](TDedOzovedUrad& G) { G.MoveRow(2, 5); } },
        { "move up", [](TDedOzovedUrad& G) { G.MoveRow(6, 2); } },
        { "move block", [](TDedOzovedUrad& G) { G.MoveRows(2, 6, 2); } },
        { "sort swap", [](TDedOzovedUrad& G) { G.SortSwapRows(2, 3); } },
        { "unhide one", [](TDedOzovedUrad& G) { G.UnHideRow(3); } },
    };
    // Marked by stored row: modified r4 and r6, disabled r5 and r8.
    auto Modified = [](const std::string& t) { return t == "r4" || t == "r6"; };
    auto Disabled = [](const std::string& t) { return t == "r5" || t == "r8"; };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Grid.Clear();
        Fill(10, 1);
        Grid.GetShowModified()->SetEnabled(true);
        Grid.ClearModifiedRows();
        for (int Real = 0; Real < 12; ++Real)
            Grid.SetRowEnabled(Real, true);
        Grid.HideRows(2, 3);
        for (int Real : { 4, 6 })
            Grid.SetRowModified(Real, true);
        for (int Real : { 5, 8 })
            Grid.SetRowEnabled(Real, false);
        c.Op(Grid);
        Grid.UnHideRowsAll();
        int ModifiedRows = 0;
        for (int r = 0; r < Grid.GetRowCount(); ++r) {
            const std::string t = StringToUtf8(Grid.GetCells(1, r));
            SCOPED_TRACE("row " + std::to_string(r) + " '" + t + "'");
            EXPECT_EQ(Grid.GetRowModified(r), Modified(t));
            EXPECT_EQ(Grid.GetRowEnabled(r), !Disabled(t));
            ModifiedRows += Modified(t) ? 1 : 0;
        }
        // No flag is left behind on a row that went.
        EXPECT_EQ(Grid.GetModifiedRowCount(), ModifiedRows);
    }
}

// Controls of removed rows are hidden and dropped; those below move up.
TEST_F(RowsGrid, RemovingRowsDropsTheirCellControls)
{
    Fill(8);
    auto* Gone = new TPanel(&Grid);
    auto* Below = new TPanel(&Grid);
    Grid.SetCellControls(2, 3, Gone);
    Grid.SetCellControls(2, 6, Below);
    Grid.RemoveRows(2, 2);
    EXPECT_FALSE(Gone->GetVisible());
    EXPECT_EQ(Grid.GetCellControls(2, 2), nullptr);
    EXPECT_EQ(Grid.GetCellControls(2, 4), Below);
    EXPECT_EQ(Grid.GetControlList()->Count(), 1);
}

// A lower row count cuts its rows' controls as removing the rows does:
// hidden, out of the list, and not back on the empty rows a higher count
// brings; a control on a row that stays keeps its place. Each case puts the
// cut control on its last row by another road first.
TEST_F(RowsGrid, ALowerRowCountDropsTheCutCellsControls)
{
    struct Case {
        const char* Name;
        int ControlRow;
        std::function<void(TDedOzovedUrad&)> Before;
        int Count; // the lower count; the cut control's row is its old last row
    } const Cases[] = {
        { "last row", 7, [](TDedOzovedUrad&) {}, 7 },
        { "last two rows", 6, [](TDedOzovedUrad&) {}, 6 },
        { "swapped to the last row", 2, [](TDedOzovedUrad& G) { G.SwapRows(2, 7); }, 7 },
        { "moved to the last row", 2, [](TDedOzovedUrad& G) { G.MoveRow(2, 7); }, 7 },
        { "after rows removed", 7, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); }, 6 },
        { "after rows inserted", 7, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); }, 8 },
        // A hidden row after the cut: the count takes the removal's road.
        { "hidden row after the cut", 6, [](TDedOzovedUrad& G) { G.HideRow(7); }, 6 },
        // A hidden row before it: the plain road, by stored row.
        { "hidden row before the cut", 7, [](TDedOzovedUrad& G) { G.HideRow(1); }, 6 },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(8);
        auto* Cut = new TPanel(&G);
        auto* Kept = new TPanel(&G);
        G.SetCellControls(2, c.ControlRow, Cut);
        G.SetCellControls(3, 0, Kept);
        c.Before(G);
        G.SetRowCount(c.Count);
        EXPECT_FALSE(Cut->GetVisible());
        EXPECT_TRUE(Kept->GetVisible());
        EXPECT_EQ(G.GetCellControls(3, 0), Kept);
        std::vector<const TControl*> Listed;
        for (int i = 0; i < G.GetControlList()->Count(); ++i)
            Listed.push_back(G.GetControlList()->GetControl(i)->GetControl());
        EXPECT_EQ(Listed, std::vector<const TControl*> { Kept });
        EXPECT_EQ(G.GetNumCellControls(), 1);
        // The rows a higher count brings are new ones.
        G.UnHideRowsAll();
        G.SetRowCount(12);
        for (int r = 1; r < G.GetRowCount(); ++r)
            EXPECT_EQ(G.GetCellControls(2, r), nullptr) << r;
        EXPECT_FALSE(Cut->GetVisible());
        EXPECT_EQ(G.GetControlList()->Count(), 1);
    }
}

// The floating footer keeps the last row: a lower count moves the footer
// row's cells up out of the cut, and its control stays listed at the row it
// went to, not dropped with the cut.
TEST_F(RowsGrid, ALowerRowCountKeepsTheFooterRowsControl)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(4);
    G.SetRowCount(8);
    G.GetFloatingFooter()->SetVisible(true);
    auto* Footer = new TPanel(&G);
    G.SetCellControls(2, 7, Footer);
    G.SetRowCount(6);
    EXPECT_EQ(G.GetCellControls(2, 5), Footer);
    ASSERT_EQ(G.GetControlList()->Count(), 1);
    EXPECT_EQ(G.GetControlList()->GetControl(0)->GetControl(), Footer);
    EXPECT_EQ(G.GetControlList()->GetControl(0)->Y, 5);
    EXPECT_EQ(G.GetNumCellControls(), 1);
}

// An object given to a cell of a hidden row by its stored row stays with
// that cell; the cell keeps its own look, not the look of the row that
// stands in view at its place.
TEST_F(RowsGrid, AnObjectGivenToAHiddenRowTakesNoOtherRowsLook)
{
    Fill(8);
    Grid.HideRow(2); // stored row 3 shows at row 2, whose colour row 3 lacks
    Grid.SetColors(2, 2, TColor(0x555));
    TObject Other;
    Grid.SetObjectsEx(2, 2, &Other);
    EXPECT_EQ(Grid.GetObjectsEx(2, 2), &Other);
    Grid.UnHideRow(2);
    EXPECT_EQ(Grid.GetObjects(2, 2), &Other);
    EXPECT_EQ(Grid.GetColors(2, 2), clNone);
    EXPECT_EQ(Grid.GetColors(2, 3), TColor(0x555));
    EXPECT_EQ(Grid.GetObjects(2, 3), nullptr);
}

// A control placed over a cell of a hidden column does not show until the
// column does.
TEST_F(RowsGrid, ACellControlOfAHiddenColumnShowsWithItsColumn)
{
    Fill(6);
    Grid.HideColumn(2);
    auto* Panel = new TPanel(&Grid);
    Grid.SetCellControls(2, 3, Panel);
    EXPECT_FALSE(Panel->GetVisible());
    EXPECT_EQ(Grid.GetCellControls(2, 3), Panel);
    Grid.UnHideColumn(2);
    EXPECT_EQ(Grid.GetCellControls(2, 3), Panel);
}

// Controls placed in cells follow their cells when a column or rows move,
// also past a hidden column or row: the list names each control's stored
// cell.
TEST_F(RowsGrid, CellControlsFollowMovedLinesPastHiddenOnes)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Op;
    } const Cases[] = {
        { "column left", [](TDedOzovedUrad& G) { G.MoveColumn(2, 1); } },
        { "column right", [](TDedOzovedUrad& G) { G.MoveColumn(1, 2); } },
        { "row down", [](TDedOzovedUrad& G) { G.MoveRow(2, 4); } },
        { "row up", [](TDedOzovedUrad& G) { G.MoveRow(4, 2); } },
        { "rows", [](TDedOzovedUrad& G) { G.MoveRows(2, 6, 2); } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(5);
        G.SetRowCount(8);
        std::vector<TPanel*> Panels;
        for (int r : { 2, 3, 4, 5 }) {
            Panels.push_back(new TPanel(&G));
            G.SetCellControls(3, r, Panels.back());
        }
        G.HideColumn(1); // stored column 3 shows as column 2
        G.HideRow(1);    // stored row r shows as row r - 1
        c.Op(G);
        G.UnHideRowsAll();
        G.UnHideColumnsAll();
        // Where each control's cell went, by its properties.
        for (int i = 0; i < G.GetControlList()->Count(); ++i) {
            const TControlItem* Item = G.GetControlList()->GetControl(i);
            int Col = -1, Row = -1;
            for (int cc = 0; cc < G.GetColCount(); ++cc)
                for (int r = 0; r < G.GetRowCount(); ++r)
                    if (G.GetCellControls(cc, r) == Item->GetControl()) {
                        Col = cc;
                        Row = r;
                    }
            EXPECT_EQ(Item->X, Col) << i;
            EXPECT_EQ(Item->Y, Row) << i;
        }
    }
}

// Sorting a single column exchanges the raw texts with their looks.
TEST_F(RowsGrid, SingleColumnSortSwapsRawCellsWithTheirLooks)
{
    Fill(4);
    Grid.GetSortSettings()->SetSingleColumn(true);
    Grid.GetSortSettings()->SetColumn(2);
    Grid.SetCells(2, 0, u"=1+1");
    Grid.SetCells(2, 3, u"plain");
    Grid.SortSwapRows(0, 3);
    EXPECT_EQ(Grid.GetGridCell(2, 3), u"=1+1");
    EXPECT_EQ(Grid.GetGridCell(2, 0), u"plain");
    EXPECT_EQ(Grid.GetColors(2, 3), TColor(0x100));
    EXPECT_EQ(Grid.GetColors(2, 0), TColor(0x103));
    EXPECT_EQ(Grid.GetCells(1, 0), u"r0"); // other columns stay
    EXPECT_EQ(Grid.Swaps, 1);
}

namespace {

// Rows whose text in column 1 ends in an odd digit count as checked
// (IsChecked names a stored row, as GetCheckBoxState does).
class TCheckedGrid : public TDedOzovedUrad {
public:
    using TDedOzovedUrad::TDedOzovedUrad;
    bool IsChecked(int ACol, int ARow) override
    {
        const String t = GetCellsEx(ACol, ARow);
        return !t.empty() && (t.back() - u'0') % 2 == 1;
    }
};

} // namespace

TEST(GridRowOps, RemoveCheckedRowsTakesEveryCheckedRowWithItsLooks)
{
    TCheckedGrid G(nullptr);
    G.SetRowCount(8);
    G.SetFixedRows(1);
    for (int r = 0; r < 8; ++r) {
        G.SetCells(1, r, u"r" + IntToStr(r));
        G.SetColors(2, r, TColor(r));
    }
    G.HideRow(6);
    G.RemoveCheckedRows(1, true);
    std::string Rows;
    for (int r = 0; r < G.GetRowCount(); ++r) {
        Rows += StringToUtf8(G.GetCells(1, r)) + " ";
        EXPECT_EQ(G.GetColors(2, r), TColor(G.GetCells(1, r).back() - u'0'));
    }
    EXPECT_EQ(Rows, "r0 r2 r4 ");
    EXPECT_EQ(static_cast<TGridItem*>(G.GetGridItems()->GetItem(0))->GetIdx(), 3);
    G.UnHideRowsAll();
    G.RemoveCheckedRows(1, false); // the fixed row stays, r6 goes now
    Rows.clear();
    for (int r = 0; r < G.GetRowCount(); ++r)
        Rows += StringToUtf8(G.GetCells(1, r)) + " ";
    EXPECT_EQ(Rows, "r0 ");
}

// MergeCols takes the second column away from every row: a row out of view
// gets its texts joined as the rows in view do (it lost the second one's
// text), the fixed footer's row too; the spare row a preview footer adds
// below the data holds no text and gets none.
TEST_F(RowsGrid, MergeColsJoinsTheTextsOfRowsOutOfViewAndLeavesTheSpareRow)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        Fill(6, 1);
        for (int r = 1; r < 6; ++r)
            Grid.SetCells(3, r, u"x" + IntToStr(r));
        TFloatingFooter& Footer = *Grid.GetFloatingFooter();
        Footer.SetFooterStyle(Style);
        Footer.SetVisible(true);
        const int Last = Grid.TotalRowCount() - 1;
        Grid.HideRow(2);
        Grid.MergeCols(1, 3, u"-");
        EXPECT_EQ(Grid.GetCellsEx(1, 1), u"r1-x1");
        EXPECT_EQ(Grid.GetCellsEx(1, 2), u"r2-x2");
        EXPECT_EQ(Grid.GetCellsEx(1, 5), u"r5-x5");
        // The spare row stays empty; the footer's own row is the last data
        // row made a footer, joined as the others.
        if (Style == fsColumnPreview) {
            EXPECT_EQ(Grid.GetCellsEx(1, Last), u"");
        }
        Grid.UnHideRowsAll();
        Footer.SetVisible(false);
        EXPECT_EQ(Grid.GetCells(1, 2), u"r2-x2");
        EXPECT_EQ(Grid.GetColCount(), 3);
    }
}

// A cell of a hidden column has no place in view (its index maps to the
// next shown column, past the last one to the fixed right region's):
// properties made for it, as a program setting one look there makes them,
// start from a normal cell's look. Shown again, the cell paints, and is
// copied with its looks, as its neighbours are; the fixed cells' colour or
// font would stick to it for good.
TEST(GridHiding, PropertiesMadeInAHiddenColumnStartFromANormalCellsLook)
{
    const struct {
        const char* Name;
        int FixedRight, HideFrom, HideTo, Col;
        bool FocusBeside; // the focus on the shown column its index maps to
    } Cases[] = {
        { "the last column", 0, 4, 4, 4, false },
        { "a run to the last column", 0, 2, 4, 3, false },
        { "next to a fixed right column", 1, 2, 3, 3, false },
        { "between normal columns", 0, 2, 2, 2, false },
        { "between normal columns, the focus beside", 0, 2, 2, 2, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(5);
        Grid.SetFixedRightCols(C.FixedRight);
        Grid.SetColor(clWhite);
        Grid.SetFixedColor(clBtnFace);
        Grid.SetUseFixedFont(true);
        Grid.GetFixedFont()->SetStyle(TFontStyles { fsBold });
        Grid.HideColumns(C.HideFrom, C.HideTo);
        if (C.FocusBeside)
            Grid.FocusCell(C.HideFrom, 4);
        const TCellProperties* Normal = Grid.GetCellProperties(1, 4);
        const TCellProperties* Hidden = Grid.GetCellProperties(C.Col, 4);
        EXPECT_EQ(Hidden->GetBrushColor(), Normal->GetBrushColor());
        EXPECT_EQ(Hidden->GetFontStyle(), Normal->GetFontStyle());
        EXPECT_EQ(Hidden->GetFontColor(), Normal->GetFontColor());
    }
}
