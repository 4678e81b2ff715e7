#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/grid/views/GridViewsTest.h"

using namespace gridviewstest;

namespace {

// Image indexes and check boxes as the cell objects will give them: read
// from the cell text, so they travel with the row.
class TObjectGrid : public TDedOzovedUrad {
public:
    using TDedOzovedUrad::TDedOzovedUrad;
    int CellImageIndex(int ACol, int ARow) override
    {
        const String s = GetGridCell(ACol, ARow);
        return s.starts_with(u"img") ? StrToInt(s.substr(3)) : -1;
    }
    bool IsChecked(int ACol, int ARow) override { return GetGridCell(ACol, ARow) == u"x"; }
};

struct Sorting : TViewsGrid {
    void SetUp() override { SetCollationLocale("en_US"); }
    // The sort style handed out for every column.
    void UseStyle(TSortStyle Style, String Prefix = String(), String Suffix = String())
    {
        G.OnGetFormat = [=](TObject*, int, TSortStyle& S, String& P, String& Sx) {
            S = Style;
            P = Prefix;
            Sx = Suffix;
        };
    }
};

TEST_F(Sorting, AutoFormatSortsNumbersByValueAndTheAlphabeticStyleByText)
{
    FillColumn({ u"10", u"9", u"100" });
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"9", u"10", u"100" }));
    G.GetSortSettings()->SetAutoFormat(false);
    G.GetSortSettings()->SetDefaultFormat(ssAlphabetic);
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"10", u"100", u"9" }));
    // No sort column: nothing moves.
    G.GetSortSettings()->SetColumn(-1);
    G.QSort();
    EXPECT_EQ(Col(0), (TTexts { u"10", u"100", u"9" }));
}

TEST_F(Sorting, NumbersLoseTheSuffixOnGetFormatGivesAtEveryComparisonAndTextCountsAsZero)
{
    FillColumn({ u"40%", u"5%", u"abc", u"100%" });
    int Asked = 0;
    G.OnGetFormat = [&](TObject*, int, TSortStyle& S, String&, String& Suffix) {
        ++Asked;
        S = ssNumeric;
        Suffix = u"%";
    };
    const int Before = G.Compares;
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"abc", u"5%", u"40%", u"100%" }));
    EXPECT_EQ(Asked, G.Compares - Before);
    EXPECT_GT(Asked, 0);
    // Two error marks compare equal; one counts as 0 against a number.
    G.SetCellEx(0, 1, u"x");
    G.SetCellEx(0, 2, u"y");
    G.SetCellEx(0, 3, u"-3%");
    EXPECT_EQ(G.CompareCells(0, 1, 2, sdAscending), 0);
    EXPECT_EQ(G.CompareCells(0, 1, 3, sdAscending), 1);
    EXPECT_EQ(G.CompareCells(0, 1, 4, sdAscending), -1);
}

// A cell reading "NaN" converts to a value that is no number. It sorts after
// every number and level with another NaN, so a row always compares equal
// to itself: ascending puts it last, descending is the exact reverse, and
// the keys read once give the same order as OnGetFormat at every comparison.
TEST_F(Sorting, NaNSortsAfterEveryNumberOnBothRoads)
{
    const struct {
        const char* What;
        std::vector<TTexts> Rows;
        std::vector<TTexts> Ascending;
    } Cases[] = {
        { "in the sort column",
            { { u"3", u"1" }, { u"NaN", u"2" }, { u"1", u"3" }, { u"5", u"4" }, { u"2", u"5" }, { u"4", u"6" },
                { u"NaN", u"7" }, { u"0", u"8" } },
            { { u"0", u"8" }, { u"1", u"3" }, { u"2", u"5" }, { u"3", u"1" }, { u"4", u"6" }, { u"5", u"4" },
                { u"NaN", u"2" }, { u"NaN", u"7" } } },
        { "in the column that breaks ties",
            { { u"2", u"NaN" }, { u"1", u"NaN" }, { u"2", u"3" }, { u"1", u"NaN" }, { u"1", u"4" } },
            { { u"1", u"4" }, { u"1", u"NaN" }, { u"1", u"NaN" }, { u"2", u"3" }, { u"2", u"NaN" } } },
    };
    auto Rows = [this] {
        std::vector<TTexts> r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            r.push_back({ G.GetGridCell(0, i), G.GetGridCell(1, i) });
        return r;
    };
    for (const auto& Case : Cases)
        for (TSortDirection Direction : { sdAscending, sdDescending })
            for (bool Handler : { false, true }) {
                SCOPED_TRACE(testing::Message() << Case.What << (Direction == sdAscending ? ", ascending" : ", descending")
                                                << (Handler ? ", OnGetFormat" : ""));
                Fill(Case.Rows);
                G.GetSortSettings()->SetAutoFormat(false);
                G.GetSortSettings()->SetDefaultFormat(ssNumeric);
                G.OnGetFormat = nullptr;
                if (Handler)
                    UseStyle(ssNumeric);
                G.Sort(0, Direction);
                std::vector<TTexts> Want = Case.Ascending;
                if (Direction == sdDescending)
                    std::reverse(Want.begin(), Want.end());
                EXPECT_EQ(Rows(), Want);
            }
}

TEST_F(Sorting, BlanksStayLastInBothDirections)
{
    FillColumn({ u"b", u"", u"c", u"", u"a" });
    G.GetSortSettings()->SetIgnoreBlanks(true);
    G.GetSortSettings()->SetBlankPos(blLast);
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"a", u"b", u"c", u"", u"" }));
    G.Sort(0, sdDescending);
    EXPECT_EQ(Col(0), (TTexts { u"c", u"b", u"a", u"", u"" }));
    G.GetSortSettings()->SetBlankPos(blFirst);
    G.Sort(0, sdDescending);
    EXPECT_EQ(Col(0), (TTexts { u"", u"", u"c", u"b", u"a" }));
}

TEST_F(Sorting, DayMonthYearDatesSortChronologically)
{
    TFormatScope Format;
    for (bool Automatic : { false, true }) {
        SCOPED_TRACE(Automatic);
        FillColumn({ u"01/01/2021", u"31/12/2020", u"15/06/2020" });
        if (!Automatic)
            UseStyle(ssShortDateEU);
        G.Sort(0, sdAscending);
        EXPECT_EQ(Col(0), (TTexts { u"15/06/2020", u"31/12/2020", u"01/01/2021" }));
    }
}

TEST_F(Sorting, FullLetsTheNextColumnBreakTiesAndOffAsksOnlyTheSortColumn)
{
    Fill({ { u"b", u"2" }, { u"a", u"9" }, { u"a", u"1" } });
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(1), (TTexts { u"1", u"9", u"2" }));
    G.Sort(0, sdDescending);
    EXPECT_EQ(Col(1), (TTexts { u"2", u"9", u"1" }));

    std::set<int> Asked;
    G.OnGetFormat = [&](TObject*, int ACol, TSortStyle&, String&, String&) { Asked.insert(ACol); };
    G.GetSortSettings()->SetFull(false);
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"a", u"a", u"b" }));
    EXPECT_EQ(Asked, std::set<int> { 0 });
}

TEST_F(Sorting, IndexedSortBreaksTiesByTheSecondKeyDescending)
{
    Fill({ { u"b", u"1", u"p" }, { u"a", u"1", u"q" }, { u"a", u"3", u"r" }, { u"b", u"2", u"s" } });
    G.GetSortIndexes().AddIndex(0, true);
    G.GetSortIndexes().AddIndex(1, false);
    G.QSortIndexed();
    EXPECT_EQ(Col(2), (TTexts { u"r", u"q", u"s", u"p" }));

    std::set<int> Asked;
    G.OnGetFormat = [&](TObject*, int ACol, TSortStyle&, String&, String&) { Asked.insert(ACol); };
    G.GetSortSettings()->SetFull(false);
    G.QSortIndexed();
    EXPECT_EQ(Col(0), (TTexts { u"a", u"a", u"b", u"b" }));
    EXPECT_EQ(Asked, std::set<int> { 0 });

    G.GetSortIndexes().Clear();
    EXPECT_THROW(G.QSortIndexed(), ERirEvozError);
}

TEST_F(Sorting, UnSortBringsBackTheOrderBeforeTheFirstSort)
{
    Fill({ { u"c", u"1" }, { u"a", u"3" }, { u"b", u"2" }, { u"d", u"0" } });
    G.Sort(0, sdAscending);
    G.Sort(1, sdDescending);
    ASSERT_NE(Col(0), (TTexts { u"c", u"a", u"b", u"d" }));
    G.QUnSort();
    EXPECT_EQ(Col(0), (TTexts { u"c", u"a", u"b", u"d" }));
    EXPECT_EQ(G.GetSortSettings()->GetColumn(), -1);
}

// The way back takes the rows to the places the cross-reference list names
// only while the list still describes them: rows that came, went or were
// moved by other means than a sort leave it naming places they never had,
// and the way back then moves nothing. Edits and rows hidden and shown again
// leave it whole.
struct TUnSortCase {
    const char* What;
    std::function<void(TDedOzovedUrad&)> Change;
    TTexts Keys; // column 0 after the change and QUnSort
};

TEST_F(Sorting, UnSortMovesRowsOnlyWhileTheListDescribesThem)
{
    // Sorted by column 0: a b c d with their numbers 3 2 1 0.
    const TUnSortCase Cases[] = {
        { "a row inserted", [](TDedOzovedUrad& G) { G.InsertRows(2, 1); }, { u"a", u"", u"b", u"c", u"d" } },
        { "a row removed", [](TDedOzovedUrad& G) { G.RemoveRows(2, 1); }, { u"a", u"c", u"d" } },
        { "one removed, one inserted", [](TDedOzovedUrad& G) {
             G.RemoveRows(2, 1);
             G.InsertRows(4, 1);
         }, { u"a", u"c", u"d", u"" } },
        { "a row moved", [](TDedOzovedUrad& G) { G.MoveRow(1, 3); }, { u"b", u"c", u"a", u"d" } },
        { "the count lowered and raised", [](TDedOzovedUrad& G) {
             G.SetRowCount(3);
             G.SetRowCount(5);
         }, { u"a", u"b", u"", u"" } },
        // d never moved: the new row at its place leaves the others' way back.
        { "the last row cut and one added", [](TDedOzovedUrad& G) {
             G.SetRowCount(4);
             G.SetRowCount(5);
         }, { u"c", u"a", u"b", u"" } },
        { "a cell edited", [](TDedOzovedUrad& G) { G.SetCellEx(0, 1, u"e"); }, { u"c", u"e", u"b", u"d" } },
        { "a row hidden and shown again", [](TDedOzovedUrad& G) {
             G.HideRow(2);
             G.UnHideRow(2);
         }, { u"c", u"a", u"b", u"d" } },
        // Still sorted by the list, the row hidden leaves it shorter.
        { "a row hidden", [](TDedOzovedUrad& G) { G.HideRow(2); }, { u"a", u"c", u"d" } },
    };
    for (const TUnSortCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        G.Clear();
        G.GetSortRowXRef()->Clear();
        Fill({ { u"c", u"1" }, { u"a", u"3" }, { u"b", u"2" }, { u"d", u"0" } });
        G.Sort(0, sdAscending);
        ASSERT_EQ(Col(0), (TTexts { u"a", u"b", u"c", u"d" }));
        Case.Change(G);
        G.QUnSort();
        EXPECT_EQ(Col(0), Case.Keys);
        // Whatever moved, every row keeps its own cells.
        const std::map<String, String> Own { { u"a", u"3" }, { u"b", u"2" }, { u"c", u"1" }, { u"d", u"0" } };
        for (int r = 1; r < G.GetRowCount(); ++r)
            if (const auto It = Own.find(G.GetGridCell(0, r)); It != Own.end()) {
                EXPECT_EQ(G.GetGridCell(1, r), It->second) << r;
            }
        G.UnHideRowsAll();
    }
}

// The last-row footer takes the grid's last row out of the data: a list
// that moved a row to or from that place no longer describes the data rows
// and the way back moves nothing (it would put a data row into the footer
// and the footer's row among the data); a list that left the place alone
// still takes the rows above back.
TEST_F(Sorting, UnSortLeavesTheRowTheLastRowFooterTookWhereItIs)
{
    const struct {
        const char* What;
        std::vector<TTexts> Rows;
        TTexts Sorted, Keys; // column 0 after the sort, after QUnSort
    } Cases[] = {
        { "the sort moved the last row", { { u"d", u"0" }, { u"a", u"3" }, { u"b", u"2" }, { u"c", u"1" } },
            { u"a", u"b", u"c", u"d" }, { u"a", u"b", u"c", u"d" } },
        { "the sort left the last row", { { u"c", u"1" }, { u"a", u"3" }, { u"b", u"2" }, { u"d", u"0" } },
            { u"a", u"b", u"c", u"d" }, { u"c", u"a", u"b", u"d" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        G.GetFloatingFooter()->SetVisible(false);
        G.GetSortRowXRef()->Clear();
        Fill(Case.Rows);
        G.Sort(0, sdAscending);
        ASSERT_EQ(Col(0), Case.Sorted);
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        ASSERT_EQ(G.GetFixedFooters(), 1);
        G.QUnSort();
        EXPECT_EQ(Col(0), Case.Keys);
        // The footer's row is the one it took, with its own cells.
        EXPECT_EQ(G.GetGridCell(0, 4), u"d");
        EXPECT_EQ(G.GetGridCell(1, 4), u"0");
    }
    G.GetFloatingFooter()->SetVisible(false);
}

// With one column alone, the way back takes apart the areas over that
// column only when it has cells to move back: with none it leaves every
// area as it is.
TEST_F(Sorting, UnSortOfOneColumnTakesApartAreasOnlyWhenCellsGoBack)
{
    const struct {
        const char* What;
        TTexts Keys;  // column 1 before the sort
        bool Split;   // the area over row 2 comes apart
    } Cases[] = {
        { "the sort moved nothing", { u"a", u"b", u"c" }, false },
        { "the sort moved cells", { u"c", u"a", u"b" }, true },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        G.GetSortRowXRef()->Clear();
        G.GetSortSettings()->SetSingleColumn(true);
        Fill({ { u"k1", Case.Keys[0] }, { u"k2", Case.Keys[1] }, { u"k3", Case.Keys[2] } });
        G.Sort(1, sdAscending);
        ASSERT_EQ(Col(1), (TTexts { u"a", u"b", u"c" }));
        G.MergeCells(0, 2, 2, 1);
        ASSERT_TRUE(G.IsMergedCell(1, 2));
        G.GetSortSettings()->SetColumn(1);
        G.QUnSort();
        EXPECT_EQ(G.IsMergedCell(1, 2), !Case.Split);
        EXPECT_EQ(Col(1), Case.Keys);
        EXPECT_EQ(Col(0), (TTexts { u"k1", u"k2", u"k3" }));
        G.SplitAllCells();
    }
}

// A sort shows every column while it swaps and hides the same ones again,
// the fixed column among them, however few stay in view.
TEST_F(Sorting, ASortHidesTheColumnsItShowedAgain)
{
    const struct {
        const char* What;
        std::vector<int> Hidden; // stored columns, hidden in this order
    } Cases[] = {
        { "the fixed column and two normal ones", { 0, 1, 2 } },
        { "all but the last normal one", { 2, 1 } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        G.UnHideColumnsAll();
        Fill({ { u"1", u"c", u"z", u"3" }, { u"2", u"a", u"y", u"1" }, { u"3", u"b", u"x", u"2" } }, 1);
        for (int c : Case.Hidden)
            G.HideColumn(c);
        ASSERT_EQ(G.NumHiddenColumns(), int(Case.Hidden.size()));
        G.GetSortSettings()->SetColumn(3);
        G.QSort();
        EXPECT_EQ(G.NumHiddenColumns(), int(Case.Hidden.size()));
        EXPECT_EQ(G.GetColCount(), 4 - int(Case.Hidden.size()));
        G.UnHideColumnsAll();
        EXPECT_EQ(Col(3), (TTexts { u"1", u"2", u"3" }));
        EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"c" }));
    }
}

// Rows a program exchanged at places no sort had moved stand there for
// themselves: the next sort takes them along, and the way back brings the
// order from before that sort.
TEST_F(Sorting, UnSortAfterRowsExchangedAtPlacesNoSortMovedGoesBackToTheirExchange)
{
    Fill({ { u"a" }, { u"b" }, { u"c" }, { u"d" } });
    G.Sort(0, sdAscending); // moves nothing
    G.SwapRows(1, 4);
    ASSERT_EQ(Col(0), (TTexts { u"d", u"b", u"c", u"a" }));
    G.Sort(0, sdAscending);
    G.QUnSort();
    EXPECT_EQ(Col(0), (TTexts { u"d", u"b", u"c", u"a" }));
}

// A sort of one column alone moves that column's cells; the way back puts
// back the cells of the column the list followed, and no other column's.
TEST_F(Sorting, UnSortAfterASortOfOneColumnAloneMovesOnlyThatColumn)
{
    struct TCase {
        const char* What;
        std::function<void(TDedOzovedUrad&)> Then; // after the sort of column 1 alone
        TTexts Col0, Col1;
    };
    const TCase Cases[] = {
        { "the same column", [](TDedOzovedUrad&) { }, { u"c", u"a", u"b" }, { u"3", u"1", u"2" } },
        // The whole-row way back would tear every row apart.
        { "SingleColumn switched off", [](TDedOzovedUrad& G) { G.GetSortSettings()->SetSingleColumn(false); },
            { u"c", u"a", u"b" }, { u"1", u"2", u"3" } },
        // The list begins afresh for column 0: only its sort goes back.
        { "then column 0 alone", [](TDedOzovedUrad& G) { G.Sort(0, sdAscending); }, { u"c", u"a", u"b" },
            { u"1", u"2", u"3" } },
        // Column 0 named now: its cells never moved.
        { "another column named", [](TDedOzovedUrad& G) { G.GetSortSettings()->SetColumn(0); },
            { u"c", u"a", u"b" }, { u"1", u"2", u"3" } },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        G.GetSortRowXRef()->Clear();
        G.GetSortSettings()->SetSingleColumn(true);
        Fill({ { u"c", u"3" }, { u"a", u"1" }, { u"b", u"2" } });
        G.Sort(1, sdAscending);
        ASSERT_EQ(Col(1), (TTexts { u"1", u"2", u"3" }));
        Case.Then(G);
        G.QUnSort();
        EXPECT_EQ(Col(0), Case.Col0);
        EXPECT_EQ(Col(1), Case.Col1);
    }
}

// A cell by its row's place before the sort: while the list describes the
// rows the place it names, else the place itself.
TEST_F(Sorting, UnSortedCellsNameThePlaceBeforeTheSortOnlyWhileTheListHolds)
{
    Fill({ { u"c", u"1" }, { u"a", u"3" }, { u"b", u"2" } });
    G.Sort(0, sdAscending);
    EXPECT_EQ(G.GetUnSortedCell(1, 1), u"1"); // c's row, now the third
    G.SetUnSortedCell(1, 1, u"x");
    EXPECT_EQ(Col(1), (TTexts { u"3", u"2", u"x" }));
    G.InsertRows(1, 1);
    G.SetUnSortedCell(1, 1, u"y");
    EXPECT_EQ(Col(1), (TTexts { u"y", u"3", u"2", u"x" }));
    EXPECT_EQ(G.GetUnSortedCell(1, 3), u"2");
}

TEST_F(Sorting, NormalCellsOnlyKeepsTheRowNumbersOfTheFixedColumn)
{
    Fill({ { u"1", u"c" }, { u"2", u"a" }, { u"3", u"b" } }, 1);
    G.GetSortSettings()->SetNormalCellsOnly(true);
    G.Sort(1, sdAscending);
    EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"c" }));
    EXPECT_EQ(Col(0), (TTexts { u"1", u"2", u"3" }));
}

TEST_F(Sorting, MoveRowOnSortTakesTheFocusAlongWithItsRow)
{
    for (bool Move : { true, false }) {
        SCOPED_TRACE(Move);
        FillColumn({ u"c", u"a", u"b" });
        G.GetNavigation()->SetMoveRowOnSort(Move);
        G.SetRowEx(1); // "c"
        G.Sort(0, sdAscending);
        EXPECT_EQ(Col(0), (TTexts { u"a", u"b", u"c" }));
        EXPECT_EQ(G.GetRow(), Move ? 3 : 1);
    }
}

// With disjunct row selection and MoveRowOnSort the selected rows travel
// with their texts and keep the order they were selected in.
TEST_F(Sorting, SelectedRowsTravelWithTheirRowsInSelectionOrder)
{
    FillColumn({ u"e", u"c", u"a", u"d", u"b" });
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.GetNavigation()->SetMoveRowOnSort(true);
    for (const int r : { 4, 1, 2 }) // "d", "e", "c"
        G.SetRowSelect(r, true);
    G.Sort(0, sdAscending);
    ASSERT_EQ(Col(0), (TTexts { u"a", u"b", u"c", u"d", u"e" }));
    TTexts Selected;
    for (int i = 0; i < G.GetSelectedRowCount(); ++i)
        Selected.push_back(G.GetGridCell(0, G.GetSelectedRow(i)));
    EXPECT_EQ(Selected, (TTexts { u"d", u"e", u"c" }));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(G.GetRowSelect(r), r >= 3) << r;
}

// A preview footer adds one spare row below the data and takes only that
// row away again: switching it on moves no data row, and a sort, a filter
// or switching it off cuts none. The last data row stays data.
TEST_F(Sorting, APreviewFooterAddsAndTakesOnlyItsSpareRow)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    const TOp Nothing = [](TDedOzovedUrad&) { };
    const TOp Sort = [](TDedOzovedUrad& G) { G.Sort(0, sdAscending); };
    const TOp FilterSortAndBack = [](TDedOzovedUrad& G) {
        G.GetFilter()->Clear();
        G.GetFilter()->Add(0, u"!a", foNONE);
        G.SetFilterActive(true);
        G.Sort(0, sdAscending);
        G.SetFilterActive(false);
    };
    struct {
        const char* Name;
        TOp Op;
        TTexts Data; // column 0 below the fixed row, the spare row left out
    } const Cases[] = {
        { "switched on", Nothing, { u"b", u"e", u"a", u"d", u"c" } },
        { "sorted", Sort, { u"a", u"b", u"c", u"d", u"e" } },
        // The row filtered out keeps its place.
        { "filtered, sorted and the filter off", FilterSortAndBack, { u"b", u"c", u"a", u"d", u"e" } },
    };
    for (const TFooterStyle Style : { fsColumnPreview, fsCustomPreview, fsCustomPaint })
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + ", style " + std::to_string(int(Style)));
            FillColumn({ u"b", u"e", u"a", u"d", u"c" });
            TFloatingFooter& Footer = *G.GetFloatingFooter();
            Footer.SetFooterStyle(Style);
            Footer.SetVisible(true);
            EXPECT_EQ(G.GetFixedFooters(), 0);
            Case.Op(G);
            TTexts Data = Col(0);
            ASSERT_EQ(Data.size(), 6u);
            EXPECT_EQ(Data.back(), String()); // the spare row
            Data.pop_back();
            EXPECT_EQ(Data, Case.Data);
            Footer.SetVisible(false);
            EXPECT_EQ(Col(0), Case.Data);
        }
}

// A preview footer's spare row is no data row: no fill, grouping or save
// reaches it, a load keeps it below the rows read, and the focus does not
// rest on it when rows go out of view.
TEST_F(Sorting, APreviewFootersSpareRowIsNoDataRow)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    struct {
        const char* Name;
        TOp Op;
        TTexts Data; // column 0 below the fixed row, the spare row left out
    } const Cases[] = {
        { "text fill", [](TDedOzovedUrad& G) { G.TextFill(false, u"t"); }, { u"t", u"t", u"t", u"t", u"t" } },
        { "grouped and back",
            [](TDedOzovedUrad& G) {
                G.Group(1);
                G.UnGroup();
            },
            { u"b", u"e", u"a", u"d", u"c" } },
        { "saved and read back as a cell stream",
            [](TDedOzovedUrad& G) {
                TMemoryStream Data;
                G.SaveToStream(Data);
                Data.SetPosition(0);
                G.LoadFromStream(Data);
            },
            { u"b", u"e", u"a", u"d", u"c" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Fill({ { u"b", u"1", u"x" }, { u"e", u"2", u"x" }, { u"a", u"1", u"x" }, { u"d", u"2", u"x" },
            { u"c", u"1", u"x" } });
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.GetFloatingFooter()->SetFooterStyle(fsColumnPreview);
        G.GetFloatingFooter()->SetVisible(true);
        Case.Op(G);
        TTexts Data = Col(0);
        ASSERT_EQ(Data.size(), 6u);
        EXPECT_EQ(G.GetCellEx(0, 6) + G.GetCellEx(1, 6) + G.GetCellEx(2, 6), String()); // the spare row
        Data.pop_back();
        EXPECT_EQ(Data, Case.Data);
        G.GetFloatingFooter()->SetVisible(false);
    }
    // The focus on the last data row stays on a data row when a row above
    // goes out of view.
    Fill({ { u"b", u"1" }, { u"e", u"2" }, { u"a", u"1" } });
    G.GetFloatingFooter()->SetVisible(true);
    G.FocusCell(0, 3);
    G.HideRow(1);
    EXPECT_EQ(G.GetRow(), 2);
    G.UnHideRowsAll();
    G.GetFloatingFooter()->SetVisible(false);
}

// The focus on the last data row, when rows go from under it by a filter
// pass, a narrow-down or the way back from groups, lands on the last data
// row left and never on a footer's spare row, where typed text would be
// taken away with the row.
TEST_F(Sorting, RowsGoingFromUnderTheFocusLeaveItOffTheSpareRow)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    const TOp None = [](TDedOzovedUrad&) {};
    struct {
        const char* Name;
        TOp Before; // run before the focus goes to the last data row
        TOp Change;
        int Row; // where the focus lands
    } const Cases[] = {
        { "narrowed down", None, [](TDedOzovedUrad& G) { G.NarrowDown(u"a", 0); }, 1 },
        { "filtered",
            None,
            [](TDedOzovedUrad& G) {
                TFilterData* F = G.GetFilter()->Add();
                F->SetColumn(1);
                F->SetCondition(u"1");
                G.SetFilterActive(true);
            },
            3 },
        { "ungrouped", [](TDedOzovedUrad& G) { G.Group(1); }, [](TDedOzovedUrad& G) { G.UnGroup(); }, 5 },
        { "fewer rows loaded",
            None,
            [](TDedOzovedUrad& G) {
                TStringStream Stream(u"H0,H1\nx,1\ny,2\n", TEncoding::UTF8());
                G.LoadFromCSVStream(Stream);
            },
            2 },
    };
    for (const TFooterStyle Style : { fsColumnPreview, fsCustomPreview })
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + ", style " + std::to_string(int(Style)));
            Fill({ { u"b", u"1" }, { u"e", u"2" }, { u"a", u"1" }, { u"d", u"2" }, { u"c", u"1" } });
            G.GetSortSettings()->SetAutoSortForGrouping(false);
            G.GetFloatingFooter()->SetFooterStyle(Style);
            G.GetFloatingFooter()->SetVisible(true);
            Case.Before(G);
            G.FocusCell(0, G.GetRowCount() - 2);
            Case.Change(G);
            EXPECT_EQ(G.GetRow(), Case.Row);
            EXPECT_EQ(G.GetRowCount(), Case.Row + 2);
            G.SetFilterActive(false);
            G.GetFilter()->Clear();
            G.NarrowDown(u"", 0);
            G.GetFloatingFooter()->SetVisible(false);
        }
}

// The floating footer's row keeps its height when the grid grows or shrinks
// under it and it moves to the new last row, also with a row out of view
// before it; the row new in its place takes the default height.
TEST_F(Sorting, TheFooterRowKeepsItsHeightWhenItMoves)
{
    for (const bool Hidden : { false, true }) {
        SCOPED_TRACE(Hidden ? "a row hidden" : "every row in view");
        Fill({ { u"a" }, { u"b" }, { u"foot" } });
        G.SetDefaultRowHeight(16);
        G.SetRowHeights(3, 30);
        if (Hidden)
            G.HideRow(1);
        const int Foot = Hidden ? 2 : 3; // the footer's row in view
        G.GetFloatingFooter()->SetVisible(true);
        G.SetRowCount(Foot + 2);
        EXPECT_EQ(G.GetCellEx(0, Foot + 1), u"foot");
        EXPECT_EQ(G.GetRowHeights(Foot + 1), 30);
        EXPECT_EQ(G.GetRowHeights(Foot), 16);
        G.SetRowCount(Foot + 1);
        EXPECT_EQ(G.GetCellEx(0, Foot), u"foot");
        EXPECT_EQ(G.GetRowHeights(Foot), 30);
        G.GetFloatingFooter()->SetVisible(false);
        G.UnHideRowsAll();
    }
}

// A sort of one column alone leaves the rows where they are, and with them
// which rows are enabled.
TEST_F(Sorting, ASortOfOneColumnLeavesTheRowsEnabledStates)
{
    Fill({ { u"c", u"1" }, { u"a", u"2" }, { u"b", u"3" } });
    G.SetRowEnabled(1, false);
    G.GetSortSettings()->SetSingleColumn(true);
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"a", u"b", u"c" }));
    EXPECT_EQ(Col(1), (TTexts { u"1", u"2", u"3" }));
    EXPECT_FALSE(G.GetRowEnabled(1));
    EXPECT_TRUE(G.GetRowEnabled(3));
}

// The modified and enabled flags name the rows a user changed or a program
// disabled: a sort takes them along with their rows, whether the modified
// mark shows or not, and so does its way back; a sort of one column alone
// moves no row and no flag. Rows are told apart by column 1, which only a
// whole-row sort moves.
TEST_F(Sorting, TheRowFlagsTravelWithTheirRows)
{
    const struct {
        const char* What;
        bool ShowModified, SingleColumn, Hidden;
    } Cases[] = {
        { "the mark shown", true, false, false },
        { "the mark not shown", false, false, false },
        { "one column alone", false, true, false },
        { "the mark not shown, a row hidden", false, false, true }, // last: the row stays hidden
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.What);
        Fill({ { u"c", u"1" }, { u"a", u"2" }, { u"d", u"3" }, { u"b", u"4" } });
        G.ClearModifiedRows();
        G.SetRowEnabled(2, true);
        G.GetShowModified()->SetEnabled(c.ShowModified);
        G.GetSortSettings()->SetSingleColumn(c.SingleColumn);
        G.SetRowModified(1, true);
        G.SetRowModified(4, true);
        G.SetRowEnabled(2, false);
        if (c.Hidden)
            G.HideRow(3);
        auto ExpectFlagsWithTheirRows = [&] {
            for (int r = 1; r <= 4; ++r) {
                const String Id = G.CellByRealRow(1, r);
                EXPECT_EQ(G.GetRowModified(r), Id == u"1" || Id == u"4") << "stored row " << r;
                EXPECT_EQ(G.GetRowEnabled(r), Id != u"2") << "stored row " << r;
            }
        };
        G.Sort(0, sdAscending);
        ASSERT_EQ(G.GetGridCell(0, 1), u"a");
        ExpectFlagsWithTheirRows();
        G.QUnSort();
        ASSERT_EQ(G.GetGridCell(0, 1), u"c");
        ExpectFlagsWithTheirRows();
    }
}

// A sort of one column alone (of every row or of a range) takes apart every
// merged area with a cell of that column in view first, every cell keeping
// its own text: the column's cells sort by their own texts, and no area is
// left with a cell moved away.
TEST_F(Sorting, ASortOfOneColumnTakesApartTheAreasOverThatColumn)
{
    const struct {
        const char* Name;
        int Col, Row, SpanX, SpanY;
    } Cases[] = {
        { "across the column", 0, 2, 2, 1 },
        { "down the column", 1, 2, 1, 2 },
    };
    for (const auto& C : Cases)
        for (const bool Range : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Range ? ", QuickSort" : ", Sort"));
            Fill({ { u"k1", u"c", u"1" }, { u"k2", u"a", u"2" }, { u"k3", u"d", u"3" }, { u"k4", u"b", u"4" } });
            G.GetSortSettings()->SetSingleColumn(true);
            G.MergeCells(C.Col, C.Row, C.SpanX, C.SpanY);
            if (Range) {
                G.GetSortSettings()->SetDirection(sdAscending);
                G.QuickSort(1, 1, 4);
            } else {
                G.Sort(1, sdAscending);
            }
            EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"c", u"d" }));
            EXPECT_EQ(Col(0), (TTexts { u"k1", u"k2", u"k3", u"k4" }));
            EXPECT_EQ(Col(2), (TTexts { u"1", u"2", u"3", u"4" }));
            for (int r = 1; r <= 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_FALSE(G.IsMergedCell(c, r)) << c << "," << r;
        }
}

// A sort of one column alone moves the cells of the column it sorts by:
// the column QuickSort and SortLine are given, the first key of an indexed
// sort; whatever column the sort settings hold from before.
TEST_F(Sorting, ASortOfOneColumnMovesTheColumnItSortsBy)
{
    using TRun = std::function<void(TDedOzovedUrad&)>;
    const std::pair<const char*, TRun> Cases[] = {
        { "QuickSort", [](TDedOzovedUrad& G) { G.QuickSort(1, 1, 3); } },
        { "QuickSortIndexed", [](TDedOzovedUrad& G) {
             G.GetSortIndexes().Clear();
             G.GetSortIndexes().AddIndex(1, true);
             G.QuickSortIndexed(1, 3);
         } },
        { "QSortIndexed", [](TDedOzovedUrad& G) {
             G.GetSortIndexes().Clear();
             G.GetSortIndexes().AddIndex(1, true);
             G.QSortIndexed();
         } },
        { "SortLine", [](TDedOzovedUrad& G) {
             EXPECT_TRUE(G.SortLine(1, 1, 2));
             EXPECT_TRUE(G.SortLine(1, 2, 3));
             EXPECT_TRUE(G.SortLine(1, 1, 2));
         } },
    };
    for (const auto& [Name, Run] : Cases) {
        for (const int Before : { -1, 2 }) {
            SCOPED_TRACE(std::string(Name) + " after column " + std::to_string(Before));
            Fill({ { u"k1", u"c", u"3" }, { u"k2", u"b", u"1" }, { u"k3", u"a", u"2" } });
            G.GetSortSettings()->SetSingleColumn(true);
            G.GetSortSettings()->SetDirection(sdAscending);
            G.GetSortSettings()->SetColumn(Before);
            Run(G);
            EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"c" }));
            EXPECT_EQ(Col(0), (TTexts { u"k1", u"k2", u"k3" }));
            EXPECT_EQ(Col(2), (TTexts { u"3", u"1", u"2" }));
        }
    }
}

// SortLine orders a pair in the direction the sort settings hold, sorted
// before or not; on a tie the next columns decide.
TEST_F(Sorting, SortLineOrdersAPairInTheSettingsDirection)
{
    const struct {
        const char* Name;
        TSortDirection Direction;
        int Col;
        bool Swapped;
    } Cases[] = {
        { "up, in order", sdAscending, 0, false },
        { "down, out of order", sdDescending, 0, true },
        { "up, tie decided by the next column", sdAscending, 1, true },
        { "down, tie decided by the next column", sdDescending, 1, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({ { u"a", u"x", u"2" }, { u"b", u"x", u"1" } });
        G.GetSortSettings()->SetDirection(C.Direction);
        EXPECT_EQ(G.SortLine(C.Col, 1, 2), C.Swapped);
        EXPECT_EQ(Col(0), C.Swapped ? (TTexts { u"b", u"a" }) : (TTexts { u"a", u"b" }));
    }
}

TEST_F(Sorting, AFailingSortPutsTheGridBackTheWayItWas)
{
    Fill({ { u"c", u"1", u"x" }, { u"a", u"2", u"y" }, { u"b", u"3", u"z" } });
    G.HideColumn(1);
    const int Rows = G.GetRowCount(), Cols = G.GetColCount();
    int Calls = 0;
    G.OnGetFormat = [&](TObject*, int, TSortStyle&, String&, String&) {
        if (++Calls == 2)
            throw std::runtime_error("handler");
    };
    EXPECT_THROW(G.Sort(0, sdAscending), std::runtime_error);
    EXPECT_TRUE(G.IsHiddenColumn(1));
    EXPECT_EQ(G.GetColCount(), Cols);
    EXPECT_EQ(G.GetRowCount(), Rows);
    EXPECT_EQ(G.GetUpdateCount(), 0);
    for (int r = Rows; r < Rows + 3; ++r)
        EXPECT_EQ(G.GetGridCell(0, r), u"") << r;
}

struct TStyleCase {
    TSortStyle Style;
    TTexts In;
    TTexts Out;
};

TEST_F(Sorting, EveryStyleOrdersFiveRows)
{
    TFormatScope Format;
    const TStyleCase Cases[] = {
        { ssAutomatic, { u"10", u"9", u"100", u"-1", u"2.5" }, { u"-1", u"2.5", u"9", u"10", u"100" } },
        { ssAlphabetic, { u"b", u"A", u"a", u"B", u"c" }, { u"A", u"B", u"a", u"b", u"c" } },
        { ssNumeric, { u"10", u"9", u"100", u"-1", u"2.5" }, { u"-1", u"2.5", u"9", u"10", u"100" } },
        { ssDate, { u"01/02/2021", u"31/12/2020", u"15/01/2021", u"02/01/2021", u"01/01/2020" },
            { u"01/01/2020", u"31/12/2020", u"02/01/2021", u"15/01/2021", u"01/02/2021" } },
        { ssAlphaNoCase, { u"b", u"A", u"c", u"D", u"e" }, { u"A", u"b", u"c", u"D", u"e" } },
        { ssAlphaCase, { u"b", u"A", u"a", u"B", u"c" }, { u"A", u"B", u"a", u"b", u"c" } },
        { ssShortDateEU, { u"01/02/2021", u"31/12/2020", u"15/01/21", u"02/01/2021", u"01/01/2020" },
            { u"01/01/2020", u"31/12/2020", u"02/01/2021", u"15/01/21", u"01/02/2021" } },
        { ssShortDateUS, { u"02/01/2021", u"12/31/2020", u"01/15/2021", u"01/02/2021", u"01/01/2020" },
            { u"01/01/2020", u"12/31/2020", u"01/02/2021", u"01/15/2021", u"02/01/2021" } },
        { ssCustom, { u"ccc", u"a", u"eeeee", u"bb", u"dddd" }, { u"a", u"bb", u"ccc", u"dddd", u"eeeee" } },
        { ssFinancial, { u"$1,000", u"$9", u"$100", u"$5.5", u"$20" }, { u"$5.5", u"$9", u"$20", u"$100", u"$1,000" } },
        { ssAnsiAlphaCase, { u"b", u"A", u"a", u"B", u"c" }, { u"a", u"A", u"b", u"B", u"c" } },
        { ssAnsiAlphaNoCase, { u"Fred", u"\u00C9mile", u"dan", u"ezra", u"ella" },
            { u"dan", u"ella", u"\u00C9mile", u"ezra", u"Fred" } },
        { ssRaw, { u"3", u"1", u"5", u"2", u"4" }, { u"5", u"4", u"3", u"2", u"1" } },
        { ssHTML, { u"<b>d</b>", u"b", u"<i>a</i>", u"e", u"c" }, { u"<i>a</i>", u"b", u"c", u"<b>d</b>", u"e" } },
        { ssImages, { u"img3", u"img1", u"", u"img7", u"img2" }, { u"", u"img1", u"img2", u"img3", u"img7" } },
        { ssCheckBox, { u"x", u"", u"x", u"", u"" }, { u"", u"", u"", u"x", u"x" } },
        { ssDateTime, { u"31/12/2020 10:00", u"31/12/2020 09:30", u"01/01/2021 00:00", u"30/12/2020 23:59", u"01/01/2020 12:00" },
            { u"01/01/2020 12:00", u"30/12/2020 23:59", u"31/12/2020 09:30", u"31/12/2020 10:00", u"01/01/2021 00:00" } },
        { ssTime, { u"10:00", u"9:30", u"23:59", u"00:01", u"12:00" }, { u"00:01", u"9:30", u"10:00", u"12:00", u"23:59" } },
        { ssAlphaNumeric, { u"10", u"9", u"100", u"1", u"20" }, { u"1", u"9", u"10", u"20", u"100" } },
        { ssAlphaNumericNoCase, { u"b", u"A", u"c", u"D", u"e" }, { u"A", u"b", u"c", u"D", u"e" } },
        { ssNatural, { u"file10", u"file9", u"file100", u"File2", u"file1" },
            { u"file1", u"File2", u"file9", u"file10", u"file100" } },
        { ssVarDate, { u"12/31/2020", u"1/2/2021", u"6/15/2020", u"1/1/2021", u"2/1/2019" },
            { u"2/1/2019", u"6/15/2020", u"12/31/2020", u"1/1/2021", u"1/2/2021" } },
    };
    for (const TStyleCase& Case : Cases) {
        SCOPED_TRACE(int(Case.Style));
        TObjectGrid Grid(nullptr);
        Grid.SetColCount(1);
        Grid.SetRowCount(6);
        Grid.SetFixedRows(1);
        Grid.SetFixedCols(0);
        for (int r = 0; r < 5; ++r)
            Grid.SetCellEx(0, r + 1, Case.In[std::size_t(r)]);
        const TSortStyle Style = Case.Style;
        Grid.OnGetFormat = [Style](TObject*, int, TSortStyle& S, String&, String&) { S = Style; };
        Grid.OnCustomCompare = [](TObject*, const String& a, const String& b, int& Res) {
            Res = a.size() > b.size() ? 1 : a.size() == b.size() ? 0 : -1;
        };
        // Raw: by the value, largest first.
        Grid.OnRawCompare = [&Grid](TObject*, int ACol, int R1, int R2, int& Res) {
            Res = StrToInt(Grid.GetGridCell(ACol, R2)) - StrToInt(Grid.GetGridCell(ACol, R1));
            Res = Res > 0 ? 1 : Res < 0 ? -1 : 0;
        };
        Grid.Sort(0, sdAscending);
        TTexts Got;
        for (int r = 1; r < 6; ++r)
            Got.push_back(Grid.GetGridCell(0, r));
        EXPECT_EQ(Got, Case.Out);
    }
}

} // namespace

namespace {

// Rows "b a c a b a c" in column 0, numbered 1..7 in column 1.
struct QuickSortOrder : TViewsGrid {
    void SetUp() override
    {
        Fill({ { u"b", u"1" }, { u"a", u"2" }, { u"c", u"3" }, { u"a", u"4" }, { u"b", u"5" }, { u"a", u"6" },
            { u"c", u"7" } });
        G.GetSortSettings()->SetAutoFormat(false);
        G.GetSortSettings()->SetDefaultFormat(ssAlphabetic);
        G.GetSortSettings()->SetFull(false);
    }
};

struct TOrderCase {
    const char* What;
    bool Indexed;
    TSortDirection Direction;
    TTexts Numbers; // column 1 after the sort
    int Compares;
};

// Rows with equal keys end where the quicksort leaves them (it is not
// stable), with the same number of comparisons whether the keys are read
// once (no handler) or through OnGetFormat at every comparison.
TEST_F(QuickSortOrder, EqualKeysAndComparisonCountsFollowTheQuicksort)
{
    const TOrderCase Cases[] = {
        { "ascending", false, sdAscending, { u"6", u"2", u"4", u"1", u"5", u"3", u"7" }, 27 },
        { "descending", false, sdDescending, { u"3", u"7", u"1", u"5", u"4", u"6", u"2" }, 28 },
        // The indexed sort also exchanges rows that compare equal.
        { "indexed", true, sdAscending, { u"4", u"6", u"2", u"1", u"5", u"7", u"3" }, 21 },
    };
    for (const TOrderCase& Case : Cases)
        for (bool Handler : { false, true }) {
            SCOPED_TRACE(std::string(Case.What) + (Handler ? ", OnGetFormat" : ""));
            SetUp();
            int Asked = 0;
            G.OnGetFormat = nullptr;
            if (Handler)
                G.OnGetFormat = [&](TObject*, int, TSortStyle&, String&, String&) { ++Asked; };
            const int Before = G.Compares;
            if (Case.Indexed) {
                G.GetSortIndexes().Clear();
                G.GetSortIndexes().AddIndex(0, true);
                G.QSortIndexed();
            } else {
                G.Sort(0, Case.Direction);
            }
            EXPECT_EQ(Col(1), Case.Numbers);
            EXPECT_EQ(G.Compares - Before, Case.Compares);
            if (Handler) {
                EXPECT_EQ(Asked, Case.Compares);
            }
            G.QUnSort();
            EXPECT_EQ(Col(1), (TTexts { u"1", u"2", u"3", u"4", u"5", u"6", u"7" }));
        }
}

struct TRepeatCase {
    const char* What;
    bool AutoFormat;
    TSortStyle Style;
    TSortDirection Direction;
    bool IgnoreBlanks;
};

// A sort right after one of longer keys orders the rows and counts its
// comparisons exactly as the first sort of the grid did: nothing of the
// earlier sort's keys shows through. The short keys tie, share their first
// units and differ after the packed heads.
TEST_F(QuickSortOrder, ASortAfterOneOfLongerKeysOrdersAsTheFirstSortDid)
{
    const TRepeatCase Cases[] = {
        { "ordinal", false, ssAlphabetic, sdAscending, false },
        { "ordinal descending", false, ssAlphabetic, sdDescending, false },
        { "ordinal, blanks apart", false, ssAlphabetic, sdAscending, true },
        { "collated", false, ssAnsiAlphaNoCase, sdAscending, false },
        { "automatic", true, ssAlphabetic, sdDescending, false },
    };
    const TTexts Short { u"pq-12345b", u"pq-12345a", u"", u"pq-12345b", u"Pq-1", u"pq-12345a", u"pq-0" };
    for (const TRepeatCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        std::vector<TTexts> Rows;
        for (int r = 0; r < int(Short.size()); ++r)
            Rows.push_back({ u"https://listings.example/very/long/path/number/" + IntToStr(97 - 13 * r) + u"/end",
                Short[std::size_t(r)], IntToStr(r + 1) });
        Fill(Rows);
        const TTexts Unsorted = Col(2);
        TSortSettings& SS = *G.GetSortSettings();
        SS.SetAutoFormat(Case.AutoFormat);
        SS.SetDefaultFormat(Case.Style);
        SS.SetIgnoreBlanks(Case.IgnoreBlanks);
        int Before = G.Compares;
        G.Sort(1, Case.Direction);
        const int FirstCompares = G.Compares - Before;
        const TTexts First = Col(2);
        G.QUnSort();
        EXPECT_EQ(Col(2), Unsorted);
        G.Sort(0, sdAscending);
        EXPECT_EQ(Col(0).back(), Rows.front()[0]);
        G.QUnSort();
        EXPECT_EQ(Col(2), Unsorted);
        Before = G.Compares;
        G.Sort(1, Case.Direction);
        EXPECT_EQ(Col(2), First);
        EXPECT_EQ(G.Compares - Before, FirstCompares);
        // The first sort is sorted: each neighbour compares as the style says.
        const TTexts Keys = Col(1);
        for (std::size_t k = 1; k < Keys.size(); ++k) {
            if (Case.IgnoreBlanks && (Keys[k].empty() || Keys[k - 1].empty()))
                continue;
            const int c = Case.Style == ssAnsiAlphaNoCase ? CompareStringLocale(Keys[k - 1], Keys[k], true)
                                                          : CompareStr(Keys[k - 1], Keys[k]);
            EXPECT_TRUE(Case.Direction == sdAscending ? c <= 0 : c >= 0) << k;
        }
        // The next case fills the rows in their first order.
        G.QUnSort();
    }
}

// Values that make the middle row the largest of its range at every step:
// each pass splits off one row, the worst order for this quicksort.
std::vector<int> WorstOrder(int n)
{
    std::vector<int> Label(static_cast<std::size_t>(n)), Value(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        Label[std::size_t(k)] = k;
    int Next = n - 1;
    for (int Right = n - 1; Right > 0; --Right) {
        const int Mid = Right / 2;
        Value[std::size_t(Label[std::size_t(Mid)])] = Next--;
        std::swap(Label[std::size_t(Mid)], Label[std::size_t(Right)]);
    }
    Value[std::size_t(Label[0])] = Next;
    return Value;
}

// The stack a sort of n rows in the worst order uses, in bytes.
std::ptrdiff_t WorstOrderStack(int n)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(1);
    G.SetRowCount(n + 1);
    G.SetFixedRows(1);
    const std::vector<int> Values = WorstOrder(n);
    for (int r = 0; r < n; ++r)
        G.SetGridCell(0, r + 1, IntToStr(Values[std::size_t(r)]));
    char Top = 0;
    const char* Deepest = &Top;
    G.OnGetFormat = [&](TObject*, int, TSortStyle& S, String&, String&) {
        char Here = 0;
        Deepest = std::min<const char*>(Deepest, &Here);
        S = ssNumeric;
    };
    G.Sort(0, sdAscending);
    for (int r = 1; r <= n; ++r)
        EXPECT_EQ(G.GetGridCell(0, r), IntToStr(r - 1));
    return &Top - Deepest;
}

// The keyed sort compares texts after the beginning all keys share, by a
// packed head of four code units first: the rows end in the order of the
// cell-by-cell comparison and after as many comparisons, with keys that are
// only the shared part, run into a NUL or a high code unit, or part after
// the head.
TEST_F(Sorting, AKeyedOrdinalSortMatchesTheCellByCellSort)
{
    const TTexts Keys = { u"info@b", u"info@abcd1", u"info@", String(u"info@ab\0c", 10), u"info@ab",
        u"info@\xFFFF", u"info@abcd0", u"info@a", String(u"info@ab\0", 9), u"info@abcd" };
    TTexts Expected = Keys;
    std::stable_sort(Expected.begin(), Expected.end(), [](const String& a, const String& b) { return CompareStr(a, b) < 0; });
    for (TSortDirection Direction : { sdAscending, sdDescending }) {
        std::vector<int> Counts;
        for (bool Handler : { false, true }) {
            SCOPED_TRACE(testing::Message() << (Direction == sdAscending ? "ascending" : "descending")
                                            << (Handler ? ", OnGetFormat" : ""));
            FillColumn(Keys);
            G.GetSortSettings()->SetAutoFormat(false);
            G.GetSortSettings()->SetDefaultFormat(ssAlphabetic);
            G.OnGetFormat = nullptr;
            if (Handler)
                UseStyle(ssAlphabetic);
            const int Before = G.Compares;
            G.Sort(0, Direction);
            Counts.push_back(G.Compares - Before);
            TTexts Want = Expected;
            if (Direction == sdDescending)
                std::reverse(Want.begin(), Want.end());
            EXPECT_EQ(Col(0), Want);
        }
        EXPECT_EQ(Counts[0], Counts[1]);
    }
}

// The keyed sort reads each key once: a collated text's collation key, and
// the later sort keys (or, with Full, the later columns) when a tie first
// needs them. Rows end as the cell-by-cell comparison leaves them and after
// as many comparisons, in every text style, both directions, with blanks
// kept apart, for the column chain and for sort keys of both directions.
TEST_F(Sorting, KeyedSortsWithTiesAndCollationKeysMatchTheCellByCellSort)
{
    // Ties in column 0; column 1 holds texts a collator orders apart from
    // their code units, some equal to it but for case or accents.
    const std::vector<TTexts> Rows = {
        { u"b", u"resume", u"10" }, { u"a", u"R\u00E9sum\u00E9", u"9" }, { u"", u"apple", u"1" },
        { u"b", u"Apple", u"1" }, { u"a", u"r\u00E9sum\u00E9", u"2.5" }, { u"c", u"", u"x" },
        { u"b", u"apple", u"-1" }, { u"a", u"\u00C9mile", u"9" }, { u"", u"Resume", u"" },
        { u"c", u"zebra", u"7" }, { u"a", u"emile", u"10" }, { u"b", u"Zebra", u"7" },
    };
    struct TKeyCase {
        TSortStyle Style; // ssAutomatic: AutoFormat
        bool Indexed;
        TSortDirection Direction;
        bool Blanks;
    };
    std::vector<TKeyCase> Cases;
    for (TSortStyle Style : { ssAlphabetic, ssAlphaNoCase, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssAutomatic })
        for (bool Indexed : { false, true })
            for (TSortDirection Direction : { sdAscending, sdDescending })
                Cases.push_back({ Style, Indexed, Direction, Direction == sdDescending });
    for (const TKeyCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(Case.Style) << (Case.Indexed ? ", indexed" : ", chain")
                                        << (Case.Direction == sdAscending ? ", ascending" : ", descending"));
        std::vector<TTexts> Result[2];
        int Counts[2] = { 0, 0 };
        for (bool Handler : { false, true }) {
            Fill(Rows);
            TSortSettings& SS = *G.GetSortSettings();
            SS.SetAutoFormat(Case.Style == ssAutomatic);
            SS.SetDefaultFormat(Case.Style == ssAutomatic ? ssAlphabetic : Case.Style);
            SS.SetIgnoreBlanks(Case.Blanks);
            G.OnGetFormat = nullptr;
            if (Handler)
                UseStyle(Case.Style);
            const int Before = G.Compares;
            if (Case.Indexed) {
                G.GetSortIndexes().Clear();
                G.GetSortIndexes().AddIndex(0, Case.Direction == sdAscending);
                G.GetSortIndexes().AddIndex(1, false);
                G.GetSortIndexes().AddIndex(2, true);
                G.QSortIndexed();
            } else {
                G.Sort(0, Case.Direction);
            }
            Counts[Handler] = G.Compares - Before;
            for (int c = 0; c < 3; ++c)
                Result[Handler].push_back(Col(c));
        }
        EXPECT_EQ(Result[0], Result[1]);
        EXPECT_EQ(Counts[0], Counts[1]);
        // Column 0 is in order, its ties broken by the later keys.
        TTexts Keys = Result[0][0];
        TTexts Sorted = Keys;
        std::stable_sort(Sorted.begin(), Sorted.end(), [&](const String& a, const String& b) {
            // Blanks first (the default place) in both directions.
            if (Case.Blanks && a.empty() != b.empty())
                return a.empty();
            return Case.Direction == sdAscending ? a < b : b < a;
        });
        EXPECT_EQ(Keys, Sorted);
    }
}

// Under the automatic style the first text of each pair decides how the
// pair compares (a number by value, a date as a date, else as text), so a
// column mixing numbers, dates and texts ends in the order those pairwise
// decisions give, the same on the keyed road as cell by cell; a column of
// texts alone sorts as text, case-blind when the case is ignored.
TEST_F(Sorting, TheAutomaticStyleOrdersMixedColumnsAsTheCellByCellSort)
{
    TFormatScope Format;
    struct TCase {
        const char* Name;
        bool IgnoreCase;
        TTexts Texts, Sorted;
    };
    const TCase Cases[] = {
        // Number before text and text before number both hold, so the
        // order is the quicksort's own outcome: pinned as it is.
        { "numbers and texts", false, { u"b", u"10", u"a", u"9", u"B", u"x1", u"2.5", u"" },
            { u"", u"a", u"b", u"2.5", u"B", u"x1", u"9", u"10" } },
        { "dates and texts", false, { u"31/12/2020", u"abc", u"01/01/2021", u"zz", u"15/06/2020" },
            { u"15/06/2020", u"31/12/2020", u"01/01/2021", u"abc", u"zz" } },
        { "times and texts", false, { u"abc", u"10:15", u"9:30", u"zz", u"23:00", u"b:1" },
            { u"9:30", u"10:15", u"23:00", u"abc", u"b:1", u"zz" } },
        { "texts alone", false, { u"b", u"A", u"a", u"B", u"c" }, { u"A", u"B", u"a", u"b", u"c" } },
        { "texts alone, case ignored", true, { u"b", u"A", u"c", u"D", u"e" }, { u"A", u"b", u"c", u"D", u"e" } },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTexts Result[2];
        int Counts[2] = { 0, 0 };
        for (bool Handler : { false, true }) {
            FillColumn(Case.Texts);
            TSortSettings& SS = *G.GetSortSettings();
            SS.SetAutoFormat(true);
            SS.SetIgnoreCase(Case.IgnoreCase);
            G.OnGetFormat = nullptr;
            if (Handler)
                UseStyle(ssAutomatic);
            const int Before = G.Compares;
            G.Sort(0, sdAscending);
            Counts[Handler] = G.Compares - Before;
            Result[Handler] = Col(0);
        }
        EXPECT_EQ(Result[0], Case.Sorted);
        EXPECT_EQ(Result[1], Case.Sorted);
        EXPECT_EQ(Counts[0], Counts[1]);
    }
}

TEST(QuickSortDepth, TheWorstOrderNeedsNoMoreStackForMoreRows)
{
    const std::ptrdiff_t Few = WorstOrderStack(40);
    const std::ptrdiff_t Many = WorstOrderStack(800);
    EXPECT_LT(Many, Few + 4096) << Few << " bytes for 40 rows";
}

// A sort by images reads the image index of the cells' own image objects.
TEST_F(Sorting, TheImageStyleComparesTheCellsImageIndexes)
{
    FillColumn({ u"c", u"a", u"d", u"b" });
    const int Images[] = { 3, 1, -1, 2 };
    for (int r = 0; r < 4; ++r)
        if (Images[r] >= 0)
            G.CreateCellGraphic(0, r + 1)->SetImageIdx(Images[r], haLeft, vaTop);
    UseStyle(ssImages);
    G.Sort(0, sdAscending);
    EXPECT_EQ(Col(0), (TTexts { u"d", u"a", u"b", u"c" }));
    EXPECT_EQ(G.GetCellImageIdx(0, 4), 3);
}

} // namespace
