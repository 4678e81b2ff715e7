#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct SelGrid : ::testing::Test {
    TDedOzovedUrad Grid { nullptr };
    std::vector<std::string> Events;

    void SetUp() override
    {
        Grid.SetColCount(5);
        Grid.SetRowCount(10);
        Grid.GetMouseActions()->SetDisjunctRowSelect(true);
        Grid.OnRowDisjunctSelect = [this](TObject*, int ARow, bool AState, bool&) {
            Events.push_back("select " + std::to_string(ARow) + (AState ? " on" : " off"));
        };
        Grid.OnRowDisjunctSelected = [this](TObject*, int ARow) { Events.push_back("selected " + std::to_string(ARow)); };
    }
};

bool SameRect(const TGridRect& a, const TGridRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

} // namespace

TEST_F(SelGrid, HiddenSelectionComesBackOrFallsBackToTheFirstCell)
{
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    Grid.SetSelection(TGridRect { 1, 6, 3, 8 });
    Grid.HideSelection();
    EXPECT_TRUE(Grid.IsSelectionHidden());
    EXPECT_FALSE(Grid.IsSelected(2, 7));
    Grid.UnHideSelection();
    EXPECT_FALSE(Grid.IsSelectionHidden());
    EXPECT_TRUE(SameRect(Grid.GetSelection(), TGridRect { 1, 6, 3, 8 }));

    // The rows it stood on went: the first normal cell instead.
    Grid.HideSelection();
    Grid.SetRowCount(5);
    Grid.UnHideSelection();
    EXPECT_TRUE(SameRect(Grid.GetSelection(), TGridRect { 1, 1, 1, 1 }));
}

// Columns coming or going leave a hidden selection hidden: the rectangle
// past the last column would otherwise stand on a cell (a new column's, or
// the last one's) of the last row, which may be the footer's, and showing
// it again brings back the range it hid.
TEST_F(SelGrid, HiddenSelectionStaysHiddenWhenTheColumnCountChanges)
{
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    for (const int Count : { 6, 4 }) {
        SCOPED_TRACE(Count);
        Grid.SetColCount(5);
        Grid.SetSelection(TGridRect { 1, 6, 3, 8 });
        Grid.HideSelection();
        Grid.SetColCount(Count);
        EXPECT_TRUE(Grid.IsSelectionHidden());
        EXPECT_EQ(Grid.GetRow(), Grid.GetRowCount());
        Grid.UnHideSelection();
        EXPECT_TRUE(SameRect(Grid.GetSelection(), TGridRect { 1, 6, 3, 8 }));
    }
}

// A flag changes with the before and after events; a row without an
// entry counts as unselected, whatever the length of the list.
TEST_F(SelGrid, RowFlagsFireTheirEventsOnRealChangesOnly)
{
    Grid.SetRowSelect(0, true); // the list is empty: index = its length
    Grid.SetRowSelect(5, true);
    Grid.SetRowSelect(5, true); // no change
    EXPECT_EQ(Events, (std::vector<std::string> { "select 0 on", "selected 0", "select 5 on", "selected 5" }));
    EXPECT_TRUE(Grid.GetRowSelect(0));
    EXPECT_TRUE(Grid.GetRowSelect(5));
    EXPECT_TRUE(Grid.GetRowSelMod() == false);
    Events.clear();
    Grid.SetRowSelect(9, false); // past the list: unselected already
    EXPECT_TRUE(Events.empty());
    Grid.SetRowSelect(5, false);
    EXPECT_EQ(Events, (std::vector<std::string> { "select 5 off", "selected 5" }));
    EXPECT_THROW(Grid.SetRowSelect(-1, true), ERirEvozError);
    EXPECT_THROW(Grid.SetRowSelect(10, true), ERirEvozError);
}

TEST_F(SelGrid, AVetoLeavesFlagsListAndCountsUntouched)
{
    Grid.OnRowDisjunctSelect = [](TObject*, int, bool, bool& Allow) { Allow = false; };
    Grid.SetRowSelect(3, true);
    EXPECT_FALSE(Grid.GetRowSelect(3));
    EXPECT_EQ(Grid.GetSelectedRowCount(), 0);
    EXPECT_EQ(Grid.GetRowSelectCount(), 0);
    EXPECT_EQ(Grid.GetSelectedRow(0), -1);
}

TEST_F(SelGrid, FixedRowsTakeAFlagButNeverEnterTheSelectedRows)
{
    Grid.SetFixedRows(2);
    Grid.SetRowSelect(1, true);
    Grid.SetRowSelect(4, true);
    Grid.SetRowSelect(3, true);
    EXPECT_TRUE(Grid.GetRowSelect(1));
    EXPECT_EQ(Grid.GetSelectedRowCount(), 2);
    EXPECT_EQ(Grid.GetSelectedRow(0), 4);
    EXPECT_EQ(Grid.GetSelectedRow(1), 3);
    EXPECT_EQ(Grid.GetSelectedRow(2), -1);
    EXPECT_EQ(Grid.GetSelectedRow(-1), -1);
    EXPECT_EQ(Grid.GetRowSelectCount(), 3);
}

TEST_F(SelGrid, ReadingFlagsOutsideTheGrid)
{
    EXPECT_THROW(Grid.GetRowSelect(-1), ERirEvozError);
    EXPECT_THROW(Grid.GetRowSelect(10), ERirEvozError);
    try {
        Grid.GetRowSelect(12);
    } catch (const ERirEvozError& E) {
        EXPECT_EQ(E.GetMessage(), u"Invalid row 12 accessed");
    }
    // Persistent flags: reads past the list answer False and grow nothing.
    Grid.GetMouseActions()->SetRowSelectPersistent(true);
    EXPECT_FALSE(Grid.GetRowSelect(-1));
    EXPECT_FALSE(Grid.GetRowSelect(1'000'000'000));
    Grid.SetRowSelect(2, true);
    EXPECT_EQ(Grid.GetRowSelectCount(), 1);
    EXPECT_THROW(Grid.GetColSelect(5), ERirEvozError);
    EXPECT_FALSE(Grid.GetColSelect(4));
}

TEST(GridSelection, RangeCountsCellsAndText)
{
    TDedOzovedUrad Grid(nullptr);
    Grid.SetColCount(5);
    Grid.SetRowCount(6);
    Grid.SetCells(1, 1, u"a");
    Grid.SetCells(2, 1, u"b");
    Grid.SetCells(1, 2, u"c");
    Grid.SetCells(2, 2, u"d");
    Grid.SetSelection(TGridRect { 2, 2, 1, 1 });
    EXPECT_EQ(Grid.SelectedText(), u"a\tb\r\nc\td");
    Grid.SetCells(2, 2, u"two\r\nlines");
    Grid.SetExcelClipboardFormat(true);
    EXPECT_EQ(Grid.SelectedText(), u"a\tb\r\nc\t\"two\x0Blines\"");

    Grid.SetSelection(TGridRect { 1, 1, 2, 3 });
    EXPECT_EQ(Grid.GetSelectedCellsCount(), 6);
    std::vector<std::string> Cells;
    for (int i = 0; i < 6; ++i) {
        const TGridCoord c = Grid.GetSelectedCell(i);
        Cells.push_back(std::to_string(c.X) + "," + std::to_string(c.Y));
    }
    EXPECT_EQ(Cells, (std::vector<std::string> { "1,1", "1,2", "1,3", "2,1", "2,2", "2,3" }));
    EXPECT_EQ(Grid.GetSelectedCell(6).X, -1);
    EXPECT_EQ(Grid.GetSelectedCell(-1).Y, -1);
    EXPECT_EQ(Grid.GetSelectedRowCount(), 3);
    EXPECT_EQ(Grid.GetSelectedColCount(), 2);
    EXPECT_EQ(Grid.GetSelectedRow(2), 3);
    EXPECT_EQ(Grid.GetSelectedRow(3), -1);

    // Disjunct rows: every selected row ends with a line break.
    Grid.GetMouseActions()->SetDisjunctRowSelect(true);
    Grid.SetSelection(TGridRect { 1, 1, 2, 1 });
    Grid.SetExcelClipboardFormat(false);
    Grid.SetRowSelect(1, true);
    Grid.SetRowSelect(3, true);
    EXPECT_EQ(Grid.SelectedText(), u"a\tb\r\n\t\r\n");
}

// The text of the selected cells is theirs, whatever hidden column stands
// left of the selection or inside it, and whatever SaveHiddenCells an
// export left on: it is what a drag of the selection carries.
TEST(GridSelection, TextIsThatOfTheShownSelectedCells)
{
    struct TCase {
        const char* What;
        int Hidden; // stored column hidden
        bool SaveHidden;
        String Text; // of shown cells 1..2, rows 1..2
    };
    const TCase Cases[] = {
        { "hidden left", 1, false, u"c2r1\tc3r1\r\nc2r2\tc3r2" },
        { "hidden left, SaveHiddenCells on", 1, true, u"c2r1\tc3r1\r\nc2r2\tc3r2" },
        { "hidden inside, SaveHiddenCells on", 2, true, u"c1r1\tc3r1\r\nc1r2\tc3r2" },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(5);
        Grid.SetRowCount(4);
        for (int col = 0; col < 5; ++col)
            for (int r = 0; r < 4; ++r)
                Grid.SetCellEx(col, r, u"c" + IntToStr(col) + u"r" + IntToStr(r));
        Grid.HideColumn(c.Hidden);
        Grid.SetSaveHiddenCells(c.SaveHidden);
        Grid.SetSelection(TGridRect { 1, 1, 2, 2 });
        EXPECT_EQ(Grid.SelectedText(), c.Text);
    }
}

// Disjunct cells beyond row 65,536 keep their rows.
TEST(GridSelection, DisjunctCellsFarDown)
{
    TDedOzovedUrad Grid(nullptr);
    Grid.SetColCount(3);
    Grid.SetRowCount(70'000);
    Grid.GetMouseActions()->SetDisjunctCellSelect(true);
    Grid.SetSelectedCells(1, 65'537, true);
    Grid.SetSelectedCells(2, 1, true);
    Grid.SetSelectedCells(2, 1, true);
    EXPECT_EQ(Grid.GetSelectedCellsCount(), 2);
    EXPECT_TRUE(Grid.GetSelectedCells(1, 65'537));
    EXPECT_FALSE(Grid.GetSelectedCells(1, 1));
    EXPECT_TRUE(Grid.IsSelected(1, 65'537));
    EXPECT_EQ(Grid.GetSelectedCell(0).Y, 65'537);
    Grid.SelectCells(1, 69'998, 2, 69'999);
    EXPECT_EQ(Grid.GetSelectedCellsCount(), 4);
    EXPECT_FALSE(Grid.GetSelectedCells(1, 65'537));
    Grid.SetSelectedCells(2, 69'999, false);
    EXPECT_EQ(Grid.GetSelectedCellsCount(), 3);
}

TEST_F(SelGrid, HidingRowsKeepsDisplayFlagsOnTheirRows)
{
    for (int r = 0; r < 10; ++r)
        Grid.SetCells(1, r, u"r" + IntToStr(r));
    Grid.SetRowSelect(6, true);
    Grid.HideRows(2, 3);
    // Flags by display row follow the rows that moved up.
    EXPECT_TRUE(Grid.GetRowSelect(4));
    EXPECT_EQ(Grid.GetCells(1, 4), u"r6");
    Grid.HideSelectedRows();
    EXPECT_EQ(Grid.GetRowCount(), 7);
    EXPECT_EQ(Grid.GetCells(1, 4), u"r7");
}

// A run of columns that reaches past the last column selects up to the
// last one: the range never ends outside the cells.
TEST(GridSelection, ColumnsPastTheLastEndAtTheLast)
{
    TDedOzovedUrad Grid { nullptr };
    Grid.SetColCount(5);
    Grid.SetRowCount(6);
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    const struct {
        int From, Count, Right;
    } Cases[] = { { 1, 2, 2 }, { 3, 2, 4 }, { 3, 3, 4 }, { 4, 3, 4 } };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.From) + " + " + std::to_string(Case.Count));
        Grid.SelectCols(Case.From, Case.Count);
        EXPECT_TRUE(SameRect(Grid.GetSelection(), TGridRect { Case.From, 1, Case.Right, 5 }));
        EXPECT_EQ(Grid.GetCol(), Case.Right);
        EXPECT_EQ(Grid.GetSelectedColCount(), Case.Right - Case.From + 1);
    }
}

// A run that starts past the last line (or before the first), or one of no
// lines, names no line of the grid: the range stays as it was and no line is
// flagged, and the selection's text holds the cells there are.
TEST(GridSelection, RunsOfNoLinesOrStartingOutsideTheGridSelectNothing)
{
    const struct {
        const char* Name;
        void (*Select)(TDedOzovedUrad&);
    } Cases[] = {
        { "SelectCols(5, 2)", [](TDedOzovedUrad& G) { G.SelectCols(5, 2); } },
        { "SelectCols(7, 2)", [](TDedOzovedUrad& G) { G.SelectCols(7, 2); } },
        { "SelectCols(-3, 2)", [](TDedOzovedUrad& G) { G.SelectCols(-3, 2); } },
        { "SelectRows(6, 2)", [](TDedOzovedUrad& G) { G.SelectRows(6, 2); } },
        { "SelectRows(9, 1)", [](TDedOzovedUrad& G) { G.SelectRows(9, 1); } },
        { "SelectRows(5, 0)", [](TDedOzovedUrad& G) { G.SelectRows(5, 0); } },
        { "SelectRows(5, -2)", [](TDedOzovedUrad& G) { G.SelectRows(5, -2); } },
        { "SelectCols(3, 0)", [](TDedOzovedUrad& G) { G.SelectCols(3, 0); } },
        { "SelectCols(4, -2)", [](TDedOzovedUrad& G) { G.SelectCols(4, -2); } },
    };
    for (const bool Disjunct : { false, true })
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + (Disjunct ? ", disjunct lines" : ", a range"));
            TDedOzovedUrad Grid { nullptr };
            Grid.SetColCount(5);
            Grid.SetRowCount(6);
            Grid.SetFixedRows(1);
            Grid.SetFixedCols(1);
            for (int c = 0; c < 5; ++c)
                for (int r = 0; r < 6; ++r)
                    Grid.SetCells(c, r, u"x" + IntToStr(c) + u"." + IntToStr(r));
            Grid.GetMouseActions()->SetDisjunctColSelect(Disjunct);
            Grid.GetMouseActions()->SetDisjunctRowSelect(Disjunct);
            Grid.SetSelection(TGridRect { 3, 2, 4, 3 });
            Case.Select(Grid);
            EXPECT_TRUE(SameRect(Grid.GetSelection(), TGridRect { 3, 2, 4, 3 }));
            EXPECT_EQ(Grid.GetCol(), 4);
            EXPECT_EQ(Grid.GetSelectedRowCount(), Disjunct ? 0 : 2);
            EXPECT_EQ(Grid.GetSelectedColCount(), Disjunct ? 0 : 2);
            EXPECT_EQ(Grid.SelectedText(), Disjunct ? u"" : u"x3.2\tx4.2\r\nx3.3\tx4.3");
        }
}

// The floating footer's row (the last row, or a preview style's spare row
// below the data) is no data row: selecting every row, or a run that
// reaches it, flags the data rows only, whichever way the flags are kept.
// A flag left there would be cut or dropped with the selection, and stay
// on whatever row stands there once the footer is off.
TEST(GridSelection, DisjunctRowsStopAboveTheFooter)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        for (const bool Persistent : { true, false }) {
            SCOPED_TRACE(std::string(Style == fsFixedLastRow ? "last row" : "preview")
                + (Persistent ? ", by stored row" : ", by shown row"));
            TDedOzovedUrad Grid { nullptr };
            Grid.SetColCount(3);
            Grid.SetRowCount(6);
            Grid.SetFixedRows(1);
            Grid.GetMouseActions()->SetDisjunctRowSelect(true);
            Grid.GetMouseActions()->SetRowSelectPersistent(Persistent);
            Grid.GetFloatingFooter()->SetFooterStyle(Style);
            Grid.GetFloatingFooter()->SetVisible(true);
            const int Footer = Grid.GetRowCount() - 1;
            Grid.SelectAll();
            EXPECT_FALSE(Grid.GetRowSelect(Footer));
            EXPECT_EQ(Grid.GetSelectedRowCount(), Footer - 1);
            Grid.ResetRowSelectList();
            Grid.SelectRows(Footer - 1, 3);
            EXPECT_TRUE(Grid.GetRowSelect(Footer - 1));
            EXPECT_FALSE(Grid.GetRowSelect(Footer));
            EXPECT_EQ(Grid.GetSelectedRowCount(), 1);
        }
    }
}

// The same for the range selection: every row, a run of rows that reaches
// the footer or a column's rows end on the last data row, and so does the
// focus, which on the footer's row would have text typed there taken away.
TEST(GridSelection, RangesStopAboveTheFooter)
{
    const struct {
        const char* Name;
        void (*Select)(TDedOzovedUrad&, int Footer);
        TGridRect Want; // with the footer on row 6
    } Cases[] = {
        { "SelectAll", [](TDedOzovedUrad& G, int) { G.SelectAll(); }, TGridRect { 1, 1, 2, 5 } },
        { "SelectRows", [](TDedOzovedUrad& G, int Footer) { G.SelectRows(Footer - 2, 3); }, TGridRect { 1, 4, 2, 5 } },
        { "SelectCols", [](TDedOzovedUrad& G, int) { G.SelectCols(2, 1); }, TGridRect { 2, 1, 2, 5 } },
    };
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview, fsCustomPaint })
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + ", style " + std::to_string(int(Style)));
            TDedOzovedUrad Grid { nullptr };
            Grid.SetColCount(3);
            Grid.SetRowCount(Style == fsFixedLastRow ? 7 : 6);
            Grid.SetFixedRows(1);
            Grid.SetFixedCols(1);
            Grid.GetFloatingFooter()->SetFooterStyle(Style);
            Grid.GetFloatingFooter()->SetVisible(true);
            const int Footer = Grid.GetRowCount() - 1;
            ASSERT_EQ(Footer, 6);
            Case.Select(Grid, Footer);
            EXPECT_TRUE(SameRect(Grid.GetSelection(), Case.Want));
            EXPECT_EQ(Grid.GetRow(), 5);
        }
}

// A run of rows past the last row in view reaches no row out of view:
// the flags of hidden rows, kept by stored row, stay as they were.
TEST_F(SelGrid, ARunPastTheLastRowLeavesHiddenRowsAlone)
{
    Grid.SetFixedRows(1);
    Grid.GetMouseActions()->SetRowSelectPersistent(true);
    Grid.SetRowSelect(2, true);
    Grid.SetRowSelect(9, true);
    Grid.HideRows(2, 3);
    ASSERT_EQ(Grid.GetRowCount(), 8);
    Grid.UnSelectRows(6, 5);
    EXPECT_TRUE(Grid.GetRowSelect(2));
    EXPECT_FALSE(Grid.GetRowSelect(9));
    Grid.SelectRows(6, 5);
    EXPECT_FALSE(Grid.GetRowSelect(3));
    EXPECT_TRUE(Grid.GetRowSelect(8));
    EXPECT_TRUE(Grid.GetRowSelect(9));
}

// A program switching where the flags are kept (by shown row or by stored
// row) keeps the same rows selected, in the order they were selected: the
// flags are moved to the other store's index of each row. A row out of view
// when the flags go to the store by shown row has no index there and comes
// back unselected, as a row hidden under that store does.
TEST_F(SelGrid, SwitchingTheStoreKeepsTheSameRowsSelected)
{
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    Grid.HideRows(2, 3); // shown row 2 is stored row 4
    // Set alone, or copied with the other mouse settings.
    const struct {
        const char* Name;
        void (*Switch)(TDedOzovedUrad&, bool);
    } Ways[] = {
        { "set", [](TDedOzovedUrad& G, bool On) { G.GetMouseActions()->SetRowSelectPersistent(On); } },
        { "assigned",
            [](TDedOzovedUrad& G, bool On) {
                TMouseActions Other;
                Other.Assign(G.GetMouseActions());
                Other.SetRowSelectPersistent(On);
                G.GetMouseActions()->Assign(&Other);
            } },
    };
    for (const bool StartPersistent : { false, true }) {
        for (const auto& Way : Ways) {
            SCOPED_TRACE(std::string(StartPersistent ? "by stored row first, " : "by shown row first, ") + Way.Name);
            Grid.ResetRowSelectList();
            Grid.GetMouseActions()->SetRowSelectPersistent(StartPersistent);
            Grid.UnSelectRows(1, Grid.GetRowCount() - 1);
            Grid.SelectRows(5, 1); // stored row 7
            Grid.SelectRows(2, 1); // stored row 4
            for (const bool Persistent : { !StartPersistent, StartPersistent }) {
                Way.Switch(Grid, Persistent);
                ASSERT_EQ(Grid.GetMouseActions()->GetRowSelectPersistent(), Persistent);
                for (int r = 1; r < Grid.GetRowCount(); ++r)
                    EXPECT_EQ(Grid.IsSelected(1, r), r == 2 || r == 5) << "shown row " << r;
                ASSERT_EQ(Grid.GetSelectedRowCount(), 2);
                EXPECT_EQ(Grid.GetSelectedRow(0), Persistent ? 7 : 5);
                EXPECT_EQ(Grid.GetSelectedRow(1), Persistent ? 4 : 2);
            }
        }
    }

    // Kept by stored row, a hidden row keeps its flag; the store by shown
    // row has no place for it, and it comes back unselected.
    Grid.ResetRowSelectList();
    Grid.SetRowSelect(3, true);
    Grid.SetRowSelect(4, true);
    Grid.GetMouseActions()->SetRowSelectPersistent(false);
    EXPECT_EQ(Grid.GetSelectedRowCount(), 1);
    Grid.UnHideRows(2, 3);
    for (int r = 1; r < Grid.GetRowCount(); ++r)
        EXPECT_EQ(Grid.IsSelected(1, r), r == 4) << "row " << r;
}
