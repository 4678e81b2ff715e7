// Grouping: header rows over runs of equal values, summary rows, group
// calculations, ungrouping back to the grid as it was, sub-groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "grid/core/util/IntList.h"
#include "grid/views/GridDataViewsImpl.h"
#include "tests/grid/views/GridViewsTest.h"

using namespace gridviewstest;

namespace {

// Column 0 is the node column, 1 the key, 2 a number, 3 a name; a footer
// row at the bottom.
struct Grouping : TViewsGrid {
    void FillKeys(const TTexts& Keys, bool Footer = false)
    {
        std::vector<TTexts> Rows;
        for (std::size_t i = 0; i < Keys.size(); ++i)
            Rows.push_back({ String(), Keys[i], IntToStr(int(i + 1) * 10), u"n" + IntToStr(int(i + 1)) });
        if (Footer)
            Rows.push_back({ String(), u"foot1", u"foot2", u"foot3" });
        Fill(Rows);
        if (Footer)
            G.SetFixedFooters(1);
        G.GetSortSettings()->SetAutoSortForGrouping(false);
    }
    // A row's raw texts.
    TTexts Row(int r)
    {
        TTexts t;
        for (int c = 0; c < G.GetColCount(); ++c)
            t.push_back(G.GetGridCell(c, r));
        return t;
    }
    // One entry per row below the fixed row: "H:<value>/<span>" for a
    // header (its value in column ValueCol), "S" for a summary row, else
    // the row's column-c text.
    TTexts Layout(int c, int ValueCol = 1)
    {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount() - G.GetFixedFooters(); ++i) {
            if (G.IsNode(i))
                r.push_back(u"H:" + G.GetGridCell(ValueCol, i) + u"/" + IntToStr(G.GetNodeSpan(i)));
            else if (G.IsSummary(i))
                r.push_back(u"S");
            else
                r.push_back(G.GetGridCell(c, i));
        }
        return r;
    }
};

} // namespace

TEST_F(Grouping, RunsOfEqualValuesBecomeGroupsWithoutAutoSort)
{
    FillKeys({ u"a", u"a", u"b", u"a" });
    G.Group(1);
    EXPECT_EQ(G.GetGroupColumn(), 1);
    EXPECT_EQ(G.GetColCount(), 3); // the key column left the grid
    // The values are in column 1 (written to column 2 before column 1 went).
    EXPECT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"H:b/2", u"30", u"H:a/2", u"40" }));
    EXPECT_EQ(G.GetNodeCount(), 3);
    EXPECT_EQ(G.GetRow(), 1);
}

TEST_F(Grouping, AutoSortMakesOneGroupPerValue)
{
    FillKeys({ u"b", u"a", u"b", u"a" });
    G.GetSortSettings()->SetAutoSortForGrouping(true);
    G.Group(1);
    EXPECT_EQ(G.GetNodeCount(), 2);
    EXPECT_EQ(G.GetGridCell(1, 1), u"a");
    EXPECT_EQ(G.GetGridCell(1, 4), u"b");
}

TEST_F(Grouping, SummaryRowsCloseEveryGroupAndTakeTheCalculation)
{
    FillKeys({ u"a", u"a", u"b" });
    G.GetGrouping()->SetSummary(true);
    G.GetGrouping()->SetSummaryColor(TColor(0x00FF00));
    G.Group(1);
    EXPECT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"S", u"H:b/2", u"30", u"S" }));
    EXPECT_EQ(G.GetCellProperties(2, 4)->GetBrushColor(), TColor(0x00FF00));

    // Column 1 now holds the numbers.
    G.GroupSum(1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 4), 30);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 7), 30);
    EXPECT_EQ(G.GetGridCell(1, 1), u"a"); // the header keeps its value

    // Without summary rows the results go into the headers.
    G.UnGroup();
    G.GetGrouping()->SetSummary(false);
    G.Group(1);
    G.GroupSum(1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 1), 30);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 4), 30);
}

// Group calculations write into group headers, summary rows and the node
// rows a program made, never into a data row: with Summary on, the row
// after a program's node is a row of its data (grouping alone makes
// summary rows), and a summary row out of view gives its place to no
// other row.
TEST_F(Grouping, GroupCalculationsNeverWriteIntoADataRow)
{
    using TCalc = void (TDedOzovedUrad::*)(int);
    const struct {
        const char* Name;
        TCalc Calc;
        double First, Second; // over 20, 30 and over 50
    } Calcs[] = {
        { "sum", &TDedOzovedUrad::GroupSum, 50, 50 },
        { "average", &TDedOzovedUrad::GroupAvg, 25, 50 },
        { "minimum", &TDedOzovedUrad::GroupMin, 20, 50 },
        { "maximum", &TDedOzovedUrad::GroupMax, 30, 50 },
        { "count", &TDedOzovedUrad::GroupCount, 2, 1 },
        { "distinct", &TDedOzovedUrad::GroupDistinct, 2, 1 },
        { "deviation", &TDedOzovedUrad::GroupStdDev, 5, 0 },
    };
    for (const auto& [Name, Calc, First, Second] : Calcs) {
        SCOPED_TRACE(Name);
        // Nodes of the program's over rows 1-3 and 4-5: no groups. With
        // Summary on no row takes the calculation; off, the node rows do.
        for (const bool Summary : { true, false }) {
            SCOPED_TRACE(Summary ? "Summary on" : "Summary off");
            FillKeys({ u"a", u"b", u"c", u"d", u"e" });
            G.GetGrouping()->SetSummary(Summary);
            G.AddNode(1, 3);
            G.AddNode(4, 2);
            (G.*Calc)(2);
            EXPECT_EQ(Col(2), Summary ? (TTexts { u"10", u"20", u"30", u"40", u"50" })
                                      : (TTexts { G.GetCells(2, 1), u"20", u"30", G.GetCells(2, 4), u"50" }));
            if (!Summary) {
                EXPECT_DOUBLE_EQ(G.GetFloats(2, 1), First);
                EXPECT_DOUBLE_EQ(G.GetFloats(2, 4), Second);
            }
            G.RemoveAllNodes();
        }
        G.GetGrouping()->SetSummary(false);

        // Grouped with summary rows, the first group's summary row hidden:
        // H:a 10 20 S H:b 30 S; the next header and its rows keep theirs.
        FillKeys({ u"a", u"a", u"b" });
        G.GetGrouping()->SetSummary(true);
        G.Group(1);
        ASSERT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"S", u"H:b/2", u"30", u"S" }));
        G.SetCells(1, 4, u"s");
        G.HideRow(4);
        (G.*Calc)(1);
        G.UnHideRowsAll();
        EXPECT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"S", u"H:b/2", u"30", u"S" }));
        EXPECT_EQ(G.GetGridCell(1, 4), u"s");
        EXPECT_EQ(G.GetGridCell(1, 5), u"b");
        EXPECT_NE(G.GetGridCell(1, 7), u"");
        G.UnGroup();
        G.GetGrouping()->SetSummary(false);
    }
}

// Over a program's nested nodes the outer node's row takes the calculation
// over every row of its span in view, the nested node's row among them as
// a row of the program's data (the column's sums count it too); a
// contracted node's row takes none.
TEST_F(Grouping, GroupCalculationsOverAProgramsNestedNodesCountTheirRows)
{
    using TCalc = void (TDedOzovedUrad::*)(int);
    const struct {
        const char* Name;
        TCalc Calc;
        double Outer, Last; // over 20, 30, 40 and over 60
    } Calcs[] = {
        { "sum", &TDedOzovedUrad::GroupSum, 90, 60 },
        { "count", &TDedOzovedUrad::GroupCount, 3, 1 },
    };
    for (const auto& [Name, Calc, Outer, Last] : Calcs)
        for (const bool Contracted : { false, true }) {
            SCOPED_TRACE(std::string(Name) + (Contracted ? ", the second node contracted" : ""));
            FillKeys({ u"a", u"b", u"c", u"d", u"e", u"f" });
            G.AddNode(1, 4); // rows 1-4, a node over rows 2-3 inside
            G.AddNode(2, 2);
            G.AddNode(5, 2);
            if (Contracted)
                G.ContractNode(5);
            (G.*Calc)(2);
            EXPECT_DOUBLE_EQ(G.GetFloats(2, 1), Outer);
            EXPECT_EQ(G.GetGridCell(2, 2), u"20");
            if (Contracted)
                EXPECT_EQ(G.GetGridCell(2, 5), u"50");
            else
                EXPECT_DOUBLE_EQ(G.GetFloats(2, 5), Last);
            G.RemoveAllNodes();
        }
}

// Over the nodes a program made, a group calculation writes each group's
// result into its node's row, and the column's sums leave that cell out as
// they leave a group header out: its rows count already. So the footer adds
// no subtotal to the rows it sums, whether the rows of a contracted node are
// counted out of view or left out, or the node's row is out of view itself.
// A number of the program's own in a node row counts, as does a text the
// program writes over a calculation, and the footer's count is of rows.
TEST_F(Grouping, TheFooterLeavesOutTheSubtotalsOfAProgramsNodes)
{
    using TCalc = void (TDedOzovedUrad::*)(int);
    const struct {
        const char* Name;
        TCalc Calc; // sets the footer's calculation unless Footer says one
        TColumnCalcType Footer;
        std::function<void(TDedOzovedUrad&)> After;
        const char16_t* Want;
    } Cases[] = {
        // Rows 1-5 hold 10 to 50 in column 2, nodes over 1-3 and 4-5: after
        // a calculation the data are 20, 30 and 50.
        { "sum", &TDedOzovedUrad::GroupSum, acNONE, nullptr, u"100.00" },
        { "average", &TDedOzovedUrad::GroupAvg, acNONE, nullptr, u"33.33" },
        { "deviation", &TDedOzovedUrad::GroupStdDev, acSTDDEV, nullptr, u"12.47" },
        { "distinct", &TDedOzovedUrad::GroupDistinct, acDISTINCT, nullptr, u"3.00" },
        { "count of rows", &TDedOzovedUrad::GroupCount, acNONE, nullptr, u"5" },
        { "the first node contracted", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.ContractNode(1); }, u"100.00" },
        { "the first node contracted, rows in view alone", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) {
                Grid.GetFloatingFooter()->SetCalculateHiddenRows(false);
                Grid.ContractNode(1);
            },
            u"50.00" },
        { "the second node's row hidden", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.HideRow(4); }, u"100.00" },
        { "a subtotal written over", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.SetCells(2, 1, u"15"); }, u"115.00" },
        // A row whose node went is a row of data: the subtotal it holds is
        // its value (50 + 20 + 30 + 50 once the first node goes, + 50 once
        // both go), however the node went.
        { "the first node removed", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.RemoveNode(1); }, u"150.00" },
        { "the first node removed while contracted", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) {
                Grid.ContractNode(1);
                Grid.RemoveNode(1);
            },
            u"150.00" },
        { "every node removed", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.RemoveAllNodes(); }, u"200.00" },
        { "the node's cell swapped away", &TDedOzovedUrad::GroupSum, acNONE,
            [](TDedOzovedUrad& Grid) { Grid.SwapCells(TGridCoord { 0, 1 }, TGridCoord { 1, 1 }); }, u"150.00" },
        { "no calculation", nullptr, acSUM, nullptr, u"150.00" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grid { nullptr };
        Grid.SetColCount(3);
        Grid.SetRowCount(7);
        for (int r = 1; r <= 5; ++r) {
            Grid.SetCells(1, r, String(1, Char(u'a' + r - 1)));
            Grid.SetCells(2, r, IntToStr(10 * r));
        }
        Grid.GetFloatingFooter()->SetVisible(true); // row 6 is the footer's
        Grid.AddNode(1, 3);
        Grid.AddNode(4, 2);
        if (C.Calc)
            (Grid.*C.Calc)(2);
        if (C.Footer != acNONE)
            Grid.GetFloatingFooter()->SetColumnCalc(2, C.Footer);
        if (C.After)
            C.After(Grid);
        Grid.CalcFooter(-1);
        EXPECT_EQ(Grid.GetGridCell(2, Grid.GetRowCount() - 1), C.Want);
    }

    // A node the program puts around a calculated one: the outer group's
    // sum leaves the inner subtotal out too. The inner node over rows 2-3
    // holds 30, row 3's; the outer over 1-3 sums 30 again, not 60.
    TDedOzovedUrad Grid { nullptr };
    Grid.SetColCount(3);
    Grid.SetRowCount(4);
    for (int r = 1; r <= 3; ++r)
        Grid.SetCells(2, r, IntToStr(10 * r));
    Grid.AddNode(2, 2);
    Grid.GroupSum(2);
    ASSERT_DOUBLE_EQ(Grid.GetFloats(2, 2), 30);
    Grid.AddNode(1, 3);
    Grid.GroupSum(2);
    EXPECT_DOUBLE_EQ(Grid.GetFloats(2, 1), 30);
}

// A group calculation into a node of the program's leaves no mark behind
// once the node goes: grouping afterwards sums the row's number with its
// group's, and the column's aggregates count it.
TEST_F(Grouping, ARowWhoseNodeWentCountsInTheGroupsAfter)
{
    FillKeys({ u"a", u"a", u"a", u"b", u"b" });
    G.AddNode(2, 2); // over n2 and n3
    G.GroupSum(2);   // n2's row now holds 30.00, n3's number
    ASSERT_EQ(G.GetGridCell(2, 2), u"30.00");
    G.RemoveNode(2);
    EXPECT_DOUBLE_EQ(G.ColumnSum(2, 1, 5), 10 + 30 + 30 + 40 + 50);
    EXPECT_DOUBLE_EQ(G.ColumnMax(2, 1, 3), 30);
    EXPECT_DOUBLE_EQ(G.ColumnDistinct(2, 1, 3), 3); // "10", "30.00", "30"
    G.Group(1); // H:a 10 30.00 30 H:b 40 50, the numbers in column 1
    ASSERT_EQ(Layout(1), (TTexts { u"H:a/4", u"10", u"30.00", u"30", u"H:b/3", u"40", u"50" }));
    G.GroupSum(1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 1), 70);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 5), 90);
}

// A group's span counts its stored rows: with rows of the first group out
// of view, each group is calculated over its own rows in view, and the
// next group gets its calculation too.
TEST_F(Grouping, GroupCalculationsUnderAFilterTakeEachGroupsOwnRows)
{
    FillKeys({ u"a", u"a", u"a", u"b", u"b" });
    G.Group(1); // H:a 10 20 30 H:b 40 50, the names in column 2
    G.HideRows(2, 3);
    ASSERT_EQ(Layout(1), (TTexts { u"H:a/4", u"30", u"H:b/3", u"40", u"50" }));
    G.GroupSum(1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 1), 30);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 3), 90);
    G.GroupCount(1);
    EXPECT_EQ(G.GetGridCell(1, 1), u"1");
    EXPECT_EQ(G.GetGridCell(1, 3), u"2");
}

// The group sort takes each group's rows in view down to the last stored
// row of its span: with a row of the first group filtered out, the next
// header stays where it is, every row stays in its group and the row out
// of view keeps its stored place.
TEST_F(Grouping, GroupSortUnderAFilterKeepsEachGroupsOwnRows)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hidden" : "suppressed");
        Fill({ { String(), u"a", u"10", u"n1" }, { String(), u"a", u"20", u"n2" }, { String(), u"a", u"30", u"n3" },
            { String(), u"b", u"40", u"n4" }, { String(), u"b", u"50", u"n5" } });
        G.SetFilterType(Type);
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1); // H:a n1 n2 n3 H:b n4 n5: the numbers in column 1, the names in 2
        G.GetFilter()->Clear();
        G.GetFilter()->Add(2, u"!n2", foNONE);
        G.SetFilterActive(true);
        // Descending: a header's value ("b" in the numbers' column) would
        // sort first.
        G.GetSortSettings()->SetColumn(1);
        G.GetSortSettings()->SetDirection(sdDescending);
        G.QSortGroup();
        G.SetFilterActive(false);
        EXPECT_EQ(Layout(2), (TTexts { u"H:a/4", u"n3", u"n2", u"n1", u"H:b/3", u"n5", u"n4" }));
        G.UnGroup();
        EXPECT_EQ(Col(3), (TTexts { u"n3", u"n2", u"n1", u"n5", u"n4" }));
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"a", u"b", u"b" }));
    }
}

// The floating footer's row outlives every sort of a grouped grid: the
// group sort and a range sort add their scratch rows with the footer out
// of the way, so its row is not carried off and emptied.
TEST_F(Grouping, TheFooterRowOutlivesTheSortsOfAGroupedGrid)
{
    FillKeys({ u"a", u"b", u"a", u"b", u"foot" });
    G.GetFloatingFooter()->SetVisible(true); // the last row is the footer's
    G.Group(1);
    const int Last = G.GetRowCount() - 1;
    ASSERT_EQ(G.GetGridCell(2, Last), u"n5");
    G.GetSortSettings()->SetColumn(1);
    G.GetSortSettings()->SetDirection(sdDescending);
    G.QSortGroup();
    EXPECT_EQ(G.GetGridCell(1, Last), u"50");
    EXPECT_EQ(G.GetGridCell(2, Last), u"n5");
    G.QuickSort(1, 1, 3);
    EXPECT_EQ(G.GetGridCell(2, Last), u"n5");
    EXPECT_EQ(G.GetRowCount(), Last + 1);
}

// An average is over the data: the headers and sub-headers grouping put
// among the rows add nothing to the sum, so they do not count among the
// rows it is divided by either; in the footer, with a group contracted,
// its rows count where the footer reaches them and its header never does.
// The footer's count of rows counts the same rows.
TEST_F(Grouping, AveragesDivideByTheDataRowsAlone)
{
    struct TCase {
        const char* Name;
        bool Contract, CalcHidden;
        const char* HeaderA;
        const char* Footer;
        const char* Count;
    };
    // Rows after Group(1): H:a 10 20, H:b 30, the footer (numbers in
    // column 1).
    const TCase Cases[] = {
        { "all open", false, true, "15.00", "20.00", "3" },
        { "b contracted, hidden rows counted", true, true, "15.00", "20.00", "3" },
        { "b contracted, rows in view alone", true, false, "15.00", "15.00", "2" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillKeys({ u"a", u"a", u"b", u"foot" });
        G.GetFloatingFooter()->SetVisible(true); // the last row is the footer's
        G.GetFloatingFooter()->SetCalculateHiddenRows(C.CalcHidden);
        G.Group(1);
        ASSERT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"H:b/2", u"30" }));
        if (C.Contract)
            G.ContractNode(4);
        G.GroupAvg(1);
        EXPECT_EQ(G.GetGridCell(1, 1), String(Utf8ToString(C.HeaderA)));
        G.GetFloatingFooter()->SetColumnCalc(2, acCOUNT);
        G.CalcFooter(-1);
        EXPECT_EQ(G.GetGridCell(1, G.GetRowCount() - 1), String(Utf8ToString(C.Footer)));
        EXPECT_EQ(G.GetGridCell(2, G.GetRowCount() - 1), String(Utf8ToString(C.Count)));
        G.UnGroup();
        G.GetFloatingFooter()->SetVisible(false);
    }

    // Sub-headers inside a group: H:a, SH:n1 10, SH:n2 20, SH:n3 30. The
    // group's count is of its data rows too, as its header's shown count.
    FillKeys({ u"a", u"a", u"a" });
    G.Group(1);
    G.SubGroup(2);
    G.GroupAvg(1);
    EXPECT_EQ(G.GetGridCell(1, 1), u"20.00");
    G.GroupCount(1);
    EXPECT_EQ(G.GetGridCell(1, 1), u"3");
}

// The deviation is taken about that average over the same rows: neither a
// header holding a calculation nor an empty sub-header's cell counts as a
// value. 10, 20 and 30 deviate by 8.16.
TEST_F(Grouping, DeviationsLeaveOutTheRowsGroupingMade)
{
    FillKeys({ u"a", u"a", u"b", u"foot" });
    G.GetFloatingFooter()->SetVisible(true);
    G.Group(1); // H:a 10 20, H:b 30, the footer
    G.GroupAvg(1); // the headers hold 15.00 and 30.00
    G.GetFloatingFooter()->SetColumnCalc(1, acSTDDEV);
    G.CalcFooter(-1);
    EXPECT_EQ(G.GetGridCell(1, G.GetRowCount() - 1), u"8.16");
    G.UnGroup();
    G.GetFloatingFooter()->SetVisible(false);

    FillKeys({ u"a", u"a", u"a" });
    G.Group(1);
    G.SubGroup(2); // H:a, SH:n1 10, SH:n2 20, SH:n3 30
    G.GroupStdDev(1);
    EXPECT_EQ(G.GetGridCell(1, 1), u"8.16");
}

// Distinct values are taken over the data rows alone: a header's value
// (or a calculation it holds) and an empty sub-header's cell are no
// values of the column. 10, 20, 10 hold two.
TEST_F(Grouping, DistinctValuesLeaveOutTheRowsGroupingMade)
{
    Fill({ { String(), u"a", u"10", u"n1" }, { String(), u"a", u"20", u"n2" }, { String(), u"b", u"10", u"n3" },
        { String(), u"foot", u"", u"" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.GetFloatingFooter()->SetVisible(true);
    G.Group(1); // H:a 10 20, H:b 10, the footer
    G.GetFloatingFooter()->SetColumnCalc(1, acDISTINCT);
    G.CalcFooter(-1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, G.GetRowCount() - 1), 2);
    G.GroupCount(1); // the headers hold 2 and 1, the footer counts
    G.GetFloatingFooter()->SetColumnCalc(1, acDISTINCT);
    G.CalcFooter(-1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, G.GetRowCount() - 1), 2);
    G.UnGroup();
    G.GetFloatingFooter()->SetVisible(false);

    Fill({ { String(), u"a", u"10", u"n1" }, { String(), u"a", u"20", u"n2" }, { String(), u"a", u"10", u"n3" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.SubGroup(2); // H:a, SH:n1 10, SH:n2 20, SH:n3 10
    G.GroupDistinct(1);
    EXPECT_DOUBLE_EQ(G.GetFloats(1, 1), 2);
}

// A group calculation into the column the headers show their values in
// covers the value, it does not take it: UnGroup (and Group again, which
// ungroups first) gives every row its own key back. A value the program
// writes over the calculation is the group's value from then on.
TEST_F(Grouping, GroupCalculationsOverTheHeadersValuesKeepTheKeys)
{
    using TCalc = void (TDedOzovedUrad::*)(int);
    const std::pair<const char*, TCalc> Calcs[] = { { "sum", &TDedOzovedUrad::GroupSum },
        { "average", &TDedOzovedUrad::GroupAvg }, { "count", &TDedOzovedUrad::GroupCount } };
    for (const auto& [Name, Calc] : Calcs) {
        SCOPED_TRACE(Name);
        FillKeys({ u"a", u"a", u"b", u"c" });
        G.Group(1); // H:a 10 20, H:b 30, H:c 40: the numbers in column 1
        G.ContractNode(6); // a contracted group is not calculated
        (G.*Calc)(1);
        (G.*Calc)(1); // twice: the key is the one the group had
        ASSERT_NE(G.GetGridCell(1, 1), u"a");
        G.Group(1);
        EXPECT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"H:b/2", u"30", u"H:c/2", u"40" }));
        G.UnGroup();
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b", u"c" }));
    }
    FillKeys({ u"a", u"a", u"b" });
    G.Group(1);
    G.GroupSum(1);
    G.SetCells(1, 1, u"z");
    G.UnGroup();
    EXPECT_EQ(Col(1), (TTexts { u"z", u"z", u"b" }));
}

// UnGroup of a sub-grouped grid takes the sub-groups back first: every row
// gets its sub-grouped value back, and no sub-header is taken for a
// group's header.
TEST_F(Grouping, UnGroupTakesTheSubGroupsBackFirst)
{
    FillKeys({ u"a", u"a", u"b" });
    G.Group(1);
    G.SubGroup(1); // the numbers
    G.UnGroup();
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b" }));
    EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3" }));
}

// SubGroup and SubUnGroup open a contracted group for their walk and close
// it again: an area merged over its header row while it was contracted
// reads afterwards as it read before.
TEST_F(Grouping, SubGroupingLeavesAnAreaMergedOverAContractedGroupWhole)
{
    FillKeys({ u"a", u"a", u"b", u"b" });
    G.Group(1);
    G.ContractNode(1);
    ASSERT_TRUE(G.IsNode(1) && G.IsNode(2));
    G.MergeCells(2, 1, 1, 2); // the two headers, with the first group's rows out of view
    const TPoint Before = G.CellSpan(2, 1);
    ASSERT_EQ(Before, TPoint(0, 1));
    G.SubGroup(1);
    EXPECT_TRUE(G.GetNodeState(1));
    EXPECT_EQ(G.CellSpan(2, 1), Before);
    G.SubUnGroup(1);
    EXPECT_TRUE(G.GetNodeState(1));
    EXPECT_EQ(G.CellSpan(2, 1), Before);
}

// A filter that keeps every row of a group out puts its header straight
// above the next one. SubGroup gives the rows out of view their sub-groups
// too, and those sub-headers stand in view between the two headers, so an
// area merged over the headers comes apart, as it does over rows in view
// that take sub-headers; SubUnGroup joins nothing again. Each header then
// shows its own value, and every row gets its own value back.
TEST_F(Grouping, SubHeadersOfRowsFilteredOutTakeAreasApartAndWriteNothing)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hiding" : "suppressing");
        FillKeys({ u"a", u"a", u"b", u"b" });
        G.SetFilterType(Type);
        G.Group(1); // H:a 10 20 H:b 30 40: the numbers in column 1
        G.GetFilter()->Clear();
        G.GetFilter()->Add(1, u"30|40", foNONE);
        G.SetFilterActive(true);
        const int Next = Type == ftHide ? 2 : 4; // H:b in view
        ASSERT_TRUE(G.IsNode(1) && G.IsNode(Next));
        G.MergeCells(1, 1, 2, Next);
        ASSERT_EQ(G.GetCells(1, Next), u"a");
        G.SubGroup(1);
        EXPECT_FALSE(G.IsMergedCell(1, 1));
        G.SubUnGroup(1);
        ASSERT_TRUE(G.IsNode(1) && G.IsNode(Next));
        EXPECT_FALSE(G.IsMergedCell(1, Next));
        EXPECT_EQ(G.GetCells(1, 1), u"a");
        EXPECT_EQ(G.GetCells(1, Next), u"b");
        G.SetFilterActive(false);
        G.UnGroup();
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b", u"b" }));
        EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30", u"40" }));
        EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
        G.SetFilterType(ftHide);
    }

    // Two data rows of one value with a row of another between them that
    // the filter keeps out: that row's sub-header and the one for the next
    // run come between them, so their area comes apart too, and the row
    // out of view gets its own value back, not the one around it.
    Fill({ { String(), u"a", u"x", u"n1" }, { String(), u"a", u"y", u"n2" }, { String(), u"a", u"x", u"n3" },
        { String(), u"b", u"z", u"n4" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1); // H:a x y x H:b z: the x/y values in column 1, the names in 2
    G.GetFilter()->Clear();
    G.GetFilter()->Add(2, u"!n2", foNONE);
    G.SetFilterActive(true);
    G.MergeCells(2, 2, 1, 2); // n1 and n3, in view one above the other
    ASSERT_EQ(G.GetCells(2, 3), u"n1");
    G.SubGroup(1);
    G.SubUnGroup(1);
    EXPECT_FALSE(G.IsMergedCell(2, 2));
    EXPECT_EQ(G.GetCells(2, 2), u"n1");
    EXPECT_EQ(G.GetCells(2, 3), u"n3");
    G.SetFilterActive(false);
    G.UnGroup();
    EXPECT_EQ(Col(2), (TTexts { u"x", u"y", u"x", u"z" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
}

// SubGroup and SubUnGroup at once give every row its place back: the sort
// cross-reference list still names where the sorts within the groups took
// each row (or, sorting one column alone, each cell), so a sort back
// finds every row or cell at the place it had before the first sort.
TEST_F(Grouping, SubGroupingThereAndBackKeepsTheSortList)
{
    const struct {
        const char* Name;
        bool Single, Footer;
    } Cases[] = {
        { "whole rows", false, false },
        { "whole rows, a footer row", false, true },
        { "one column alone", true, false },
        { "one column alone, a footer row", true, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.GetSortRowXRef()->Clear();
        FillKeys({ u"a", u"a", u"a", u"b", u"b" }, C.Footer);
        G.Group(1); // H:a n1 n2 n3 H:b n4 n5, the numbers in column 1
        G.GetSortSettings()->SetSingleColumn(C.Single);
        G.GetSortSettings()->SetColumn(1);
        G.GetSortSettings()->SetDirection(sdDescending);
        G.QSortGroup();
        ASSERT_EQ(Layout(1), (TTexts { u"H:a/4", u"30", u"20", u"10", u"H:b/3", u"50", u"40" }));
        std::vector<int> Sorted;
        for (int r = 0; r < G.GetRowCount(); ++r)
            Sorted.push_back(G.SortedRowIndex(r));
        G.SubGroup(2);
        G.SubUnGroup(2);
        ASSERT_EQ(Layout(1), (TTexts { u"H:a/4", u"30", u"20", u"10", u"H:b/3", u"50", u"40" }));
        std::vector<int> Kept;
        for (int r = 0; r < G.GetRowCount(); ++r)
            Kept.push_back(G.SortedRowIndex(r));
        EXPECT_EQ(Kept, Sorted);
        G.GetSortSettings()->SetDirection(sdAscending);
        G.QSortGroup();
        for (int r = 0; r < G.GetRowCount(); ++r)
            EXPECT_EQ(G.SortedRowIndex(r), r) << r;
        G.UnGroup();
        G.SetFixedFooters(0);
        G.GetSortSettings()->SetSingleColumn(false);
    }
}

// Group's own sort brings equal values together by moving whole rows,
// whatever SingleColumn says: every row keeps its own value.
TEST_F(Grouping, GroupsOwnSortMovesWholeRows)
{
    FillKeys({ u"b", u"a", u"b", u"a" });
    G.GetSortSettings()->SetSingleColumn(true);
    G.GetSortSettings()->SetAutoSortForGrouping(true);
    G.Group(1);
    EXPECT_EQ(Layout(2), (TTexts { u"H:a/3", u"n2", u"n4", u"H:b/3", u"n1", u"n3" }));
    G.UnGroup();
    const TTexts Keys = Col(1), Names = Col(3);
    for (std::size_t i = 0; i < Names.size(); ++i)
        EXPECT_EQ(Keys[i], Names[i] == u"n2" || Names[i] == u"n4" ? u"a" : u"b") << StringToUtf8(Names[i]);
}

// Rows the program hid stay the rows out of view through grouping: after
// Group's own sort they go out again as themselves; a sub-group gives a
// hidden row its value back; and under a suppressing filter a contracted
// group leaves the program's hidden row out when the grid is ungrouped.
TEST_F(Grouping, RowsTheProgramHidStayOutAndKeepTheirValues)
{
    // Group's own sort.
    FillKeys({ u"b", u"a", u"b", u"a" });
    G.HideRow(1); // n1
    G.GetSortSettings()->SetAutoSortForGrouping(true);
    G.Group(1);
    G.UnGroup();
    const TTexts InView = Col(3);
    EXPECT_EQ(std::count(InView.begin(), InView.end(), u"n1"), 0) << "n1 in view";
    G.UnHideRowsAll();
    EXPECT_EQ(Col(3).size(), 4u);

    // A sub-group with a row hidden in it.
    FillKeys({ u"a", u"a", u"a", u"b" });
    G.Group(1); // H:a 10 20 30 H:b 40
    G.SubGroup(1); // H:a S10 n1 S20 n2 S30 n3 H:b S40 n4
    G.HideRow(5); // n2
    G.SubUnGroup(1);
    G.UnGroup();
    G.UnHideRowsAll();
    EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30", u"40" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));

    // A contracted group under a suppressing filter.
    FillKeys({ u"a", u"a", u"b" });
    G.SetFilterType(ftSuppress);
    G.Group(1); // H:a n1 n2 H:b n3
    G.HideRow(2); // n1
    G.ContractNode(1);
    G.UnGroup();
    TTexts Shown;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        Shown.push_back(G.GetGridCell(3, r));
    EXPECT_EQ(Shown, (TTexts { u"n2", u"n3" }));
    G.UnHideRowsAll();
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b" }));
    G.SetFilterType(ftHide);
}

// Group keeps the footer's text of the grouped column, a count as the
// grid calculated it once the rows the program hid were back for grouping:
// each of them counted once. The footer switched off while grouped leaves
// its row a data row, which UnGroup gives that text back.
TEST_F(Grouping, TheFootersCountOfTheGroupedColumnCountsHiddenRowsOnce)
{
    struct TCase {
        const char* Name;
        bool Hide;
        bool CalcHidden;
        const char* Count;
    };
    const TCase Cases[] = {
        { "a row hidden, hidden rows counted", true, true, "3" },
        { "a row hidden, rows in view alone", true, false, "2" },
        { "no row hidden", false, true, "3" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillKeys({ u"a", u"a", u"b", u"foot" });
        TFloatingFooter& Footer = *G.GetFloatingFooter();
        Footer.SetVisible(true); // the last row is the footer's
        Footer.SetCalculateHiddenRows(C.CalcHidden);
        Footer.SetColumnCalc(1, acCOUNT);
        G.CalcFooter(-1);
        if (C.Hide)
            G.HideRow(2);
        G.Group(1);
        Footer.SetVisible(false);
        G.UnGroup();
        G.UnHideRowsAll();
        ASSERT_EQ(G.GetRowCount(), 5);
        EXPECT_EQ(G.GetGridCell(3, 4), u"n4");
        EXPECT_EQ(G.GetGridCell(1, 4), String(Utf8ToString(C.Count)));
    }
}

// A row the program hid before SubGroup takes its sub-group as the rows in
// view do: it stays out of view, and SubUnGroup gives it back its own
// value, not the value of the sub-header whose span it lies in.
TEST_F(Grouping, ARowHiddenBeforeSubGroupKeepsItsOwnValue)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hiding" : "suppressing");
        Fill({ { String(), u"a", u"x", u"n1" }, { String(), u"a", u"y", u"n2" }, { String(), u"a", u"x", u"n3" },
            { String(), u"b", u"z", u"n4" } });
        G.SetFilterType(Type);
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1); // H:a n1 n2 n3 H:b n4
        G.HideRow(3); // n2
        G.SubGroup(1);
        TTexts InView;
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (!G.IsNode(r))
                InView.push_back(G.GetGridCell(2, r));
        EXPECT_EQ(InView, (TTexts { u"n1", u"n3", u"n4" }));
        G.SubUnGroup(1);
        G.UnGroup();
        G.UnHideRowsAll();
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"a", u"b" }));
        EXPECT_EQ(Col(2), (TTexts { u"x", u"y", u"x", u"z" }));
        EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
    }
    G.SetFilterType(ftHide);
}

// A sub-header the program hid is still the sub-group's: SubUnGroup and
// UnGroup take it away with the others, every row gets its value back, and
// Group afterwards finds no sub-header left.
TEST_F(Grouping, ASubHeaderTheProgramHidGoesWithItsSubGroup)
{
    for (const bool ByUnGroup : { false, true }) {
        SCOPED_TRACE(ByUnGroup ? "UnGroup" : "SubUnGroup, then UnGroup");
        Fill({ { String(), u"a", u"x", u"n1" }, { String(), u"a", u"x", u"n2" }, { String(), u"a", u"y", u"n3" },
            { String(), u"b", u"z", u"n4" } });
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1); // H:a n1 n2 n3 H:b n4
        G.SubGroup(1); // H:a S:x n1 n2 S:y n3 H:b S:z n4
        ASSERT_TRUE(G.IsNode(2));
        G.HideRow(2); // S:x
        if (!ByUnGroup)
            G.SubUnGroup(1);
        G.UnGroup();
        G.UnHideRowsAll();
        EXPECT_EQ(G.GetNodeCount(), 0);
        EXPECT_EQ(G.GetRowCount(), 5);
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"a", u"b" }));
        EXPECT_EQ(Col(2), (TTexts { u"x", u"x", u"y", u"z" }));
        EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
    }
}

// A row the program hid in a group that is contracted when the grid is
// ungrouped stays hidden, with its key back.
TEST_F(Grouping, ARowHiddenInAContractedGroupStaysHiddenThroughUnGroup)
{
    FillKeys({ u"a", u"a", u"b" });
    G.Group(1); // H:a n1 n2 H:b n3
    G.HideRow(2); // n1
    G.ContractNode(1);
    G.UnGroup();
    EXPECT_EQ(Col(3), (TTexts { u"n2", u"n3" }));
    G.UnHideRowsAll();
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3" }));
}

// A suppressed row keeps the height it had through SubGroup and
// SubUnGroup, also with a row the program hid among the rows: the heights
// kept by stored row move with the rows the sub-headers push down.
TEST_F(Grouping, SuppressedRowsKeepTheirHeightThroughSubGroups)
{
    FillKeys({ u"a", u"a", u"a", u"b", u"b", u"b", u"b", u"c" });
    G.SetFilterType(ftSuppress);
    for (int r = 1; r <= 8; ++r)
        G.SetRowHeights(r, 10 + r);
    G.HideRow(4); // n4
    G.GetFilter()->Clear();
    G.GetFilter()->Add(3, u"!n5 & !n6", foNONE);
    G.SetFilterActive(true);
    G.Group(1);
    G.SubGroup(2);
    G.SubUnGroup(2);
    G.SetFilterActive(false);
    G.UnGroup();
    G.UnHideRowsAll();
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(G.GetRowHeights(r), 10 + StrToInt(G.GetGridCell(3, r).substr(1))) << StringToUtf8(G.GetGridCell(3, r));
    G.SetFilterType(ftHide);
}

// The filter conditions follow their columns through Group and UnGroup: a
// filter passed again while grouped reads the column it was set on, and a
// condition on the grouped column waits for it to come back.
TEST_F(Grouping, FilterConditionsFollowTheirColumnsThroughGrouping)
{
    FillKeys({ u"a", u"a", u"b" }); // names in column 3
    G.GetFilter()->Clear();
    G.GetFilter()->Add(3, u"!n2", foNONE);
    G.GetFilter()->Add(1, u"a", foNONE);
    G.Group(1);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 2);
    EXPECT_EQ(G.GetFilter()->GetItem(1)->GetColumn(), -1);
    G.GetFilter()->GetItem(1)->SetEnabled(false);
    G.SetFilterActive(true);
    EXPECT_EQ(Layout(2), (TTexts { u"H:a/3", u"n1", u"H:b/2", u"n3" }));
    G.SetFilterActive(false);
    G.GetFilter()->GetItem(1)->SetEnabled(true);
    G.UnGroup();
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 3);
    EXPECT_EQ(G.GetFilter()->GetItem(1)->GetColumn(), 1);
}

// A condition on the grouped column waits for it while grouped; a filter
// passed meanwhile tests each row by the value of its group (the column's
// value the header shows), so the rows it keeps out stay out and the others
// stay in view, and UnGroup gives the condition back to the column.
TEST_F(Grouping, AConditionWaitingForTheGroupedColumnTestsTheGroupsValue)
{
    FillKeys({ u"a", u"a", u"b", u"c" }); // names in column 3
    G.GetFilter()->Clear();
    TFilterData* F = G.GetFilter()->Add(1, u"a|c", foNONE);
    F->SetMethod(fmLiteral);
    F->SetData(fcNormal);
    G.SetFilterActive(true);
    G.Group(1); // the names in column 2 now
    ASSERT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), -1);
    const TTexts Grouped { u"H:a/3", u"n1", u"n2", u"H:b/2", u"H:c/2", u"n4" };
    EXPECT_EQ(Layout(2), Grouped);
    G.SetFilterActive(false);
    G.SetFilterActive(true);
    EXPECT_EQ(Layout(2), Grouped);
    G.RemoveRows(2, 1); // n1, the filter passing again after
    EXPECT_EQ(Layout(2), (TTexts { u"H:a/2", u"n2", u"H:b/2", u"H:c/2", u"n4" }));
    G.UnGroup();
    ASSERT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 1);
    G.SetFilterActive(false);
    G.SetFilterActive(true);
    EXPECT_EQ(Col(3), (TTexts { u"n2", u"n4" }));
}

// Conditions the program sets anew while grouped are its own: UnGroup moves
// them with their columns and puts back none of them on the grouped column,
// also when a new condition takes the place a removed waiting one had.
TEST_F(Grouping, ConditionsSetAnewWhileGroupedFollowTheirColumns)
{
    FillKeys({ u"a", u"a", u"b" });
    G.GetFilter()->Clear();
    G.GetFilter()->Add(1, u"a", foNONE);
    G.Group(1);
    ASSERT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), -1);
    for (int n = 0; n < 4; ++n) {
        G.GetFilter()->Clear();
        G.GetFilter()->Add(1, u"20", foNONE); // the number column while grouped
    }
    G.UnGroup();
    ASSERT_EQ(G.GetFilter()->Count(), 1);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 2);
}

// A narrow-down over every column set while grouped is no condition on the
// grouped column, also when it takes the place a removed waiting one had:
// UnGroup leaves it on every column, so a column's cut keeps it and the
// rows without its text stay out of view, hidden or suppressed.
TEST_F(Grouping, ANarrowDownOverEveryColumnSetWhileGroupedStaysOnEveryColumn)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hidden" : "suppressed");
        FillKeys({ u"a", u"a", u"b" });
        G.SetFilterType(Type);
        G.GetFilter()->Clear();
        G.GetFilter()->Add(1, u"a", foNONE);
        G.SetFilterActive(true);
        G.Group(1);
        ASSERT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), -1);
        // Each text unlike the last starts the narrow-down over: a new
        // condition.
        for (const char16_t* Text : { u"n1", u"n3", u"n1", u"n3" })
            G.NarrowDown(Text, -1);
        G.UnGroup();
        ASSERT_EQ(G.GetFilter()->Count(), 1);
        EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), -1);
        // The rows in view with a height: their texts of column c.
        auto Seen = [&](int c) {
            TTexts r;
            for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
                if (G.GetRowHeights(i) > 0)
                    r.push_back(G.GetGridCell(c, i));
            return r;
        };
        EXPECT_EQ(Seen(3), (TTexts { u"n3" }));
        G.RemoveCols(1, 1); // the key column
        EXPECT_EQ(G.GetFilter()->Count(), 1);
        EXPECT_EQ(Seen(2), (TTexts { u"n3" }));
        G.NarrowDown(String(), -1);
        G.SetFilterActive(false);
        G.SetFilterType(ftHide);
    }
}

TEST_F(Grouping, GroupCountSkipsContractedGroups)
{
    FillKeys({ u"a", u"a", u"b", u"c", u"c", u"c" });
    G.Group(1);
    // Rows: H:a 1, 2, 3, H:b 4, 5, H:c 6 ...
    G.ContractNode(4);
    G.SetCells(2, 4, u"untouched");
    G.GroupCount(2);
    EXPECT_EQ(G.GetGridCell(2, 1), u"2");
    EXPECT_EQ(G.GetGridCell(2, 4), u"untouched");
    EXPECT_EQ(G.GetGridCell(2, 5), u"3");
}

TEST_F(Grouping, UnGroupRestoresTheColumnAndEveryValue)
{
    FillKeys({ u"a", u"b", u"a", u"c" }, true);
    G.SetColWidths(1, 77);
    G.SetGridCell(1, 0, u"Key");
    G.GetGrouping()->SetSummary(true);
    G.GetGrouping()->SetMergeHeader(true);
    G.GetGrouping()->SetHeaderColor(TColor(0x0000FF));
    G.Group(1);
    EXPECT_EQ(G.GetColCount(), 3);
    EXPECT_EQ(G.GetGridCell(1, G.GetRowCount() - 1), u"foot2");

    G.UnGroup();
    EXPECT_EQ(G.GetGroupColumn(), -1);
    EXPECT_EQ(G.GetColCount(), 4);
    EXPECT_EQ(G.GetColWidths(1), 77);
    EXPECT_EQ(G.GetGridCell(1, 0), u"Key");
    EXPECT_EQ(G.GetGridCell(1, G.GetRowCount() - 1), u"foot1");
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(G.GetRowCount(), 6);
    EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"a", u"c", u"foot1" }));
    EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30", u"40", u"foot2" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4", u"foot3" }));
    for (int r = 1; r < 5; ++r) {
        EXPECT_FALSE(G.IsSummary(r));
        EXPECT_FALSE(G.IsMergedCell(1, r));
    }
}

namespace {
// A grid of Cols columns, the first fixed, and four rows: the headers H0,
// H1, ... over what Cell gives for each column and data row. Grouping
// leaves the rows in their order.
void FillHeaded(TDedOzovedUrad& g, int Cols, const std::function<String(int c, int r)>& Cell)
{
    g.SetColCount(Cols);
    g.SetRowCount(4);
    g.SetFixedCols(1);
    for (int c = 0; c < Cols; ++c) {
        g.SetCellEx(c, 0, u"H" + IntToStr(c));
        for (int r = 1; r < 4; ++r)
            g.SetCellEx(c, r, Cell(c, r));
    }
    g.GetSortSettings()->SetAutoSortForGrouping(false);
}
} // namespace

// Columns that come, go and move while grouped: UnGroup puts the grouped
// column back among the same neighbours and every row gets its own key
// back, read from the column the headers keep it in wherever that went.
TEST_F(Grouping, ColumnChangesWhileGroupedKeepTheKeysAndTheirColumn)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
        TTexts Headers; // after UnGroup; an empty one is a new column
    };
    const TCase Cases[] = {
        { "insert left of the grouped column", [](TDedOzovedUrad& g) { g.InsertCols(1, 1); },
            { u"H0", String(), u"H1", u"H2", u"H3" } },
        { "insert at its place", [](TDedOzovedUrad& g) { g.InsertCols(2, 1); },
            { u"H0", u"H1", u"H2", String(), u"H3" } },
        { "remove the column right of it", [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); }, { u"H0", u"H1", u"H2" } },
        { "remove a column left of it",
            [](TDedOzovedUrad& g) { g.SwapColumns(1, 2), g.RemoveCols(1, 1); }, { u"H0", u"H2", u"H1" } },
        { "swap the columns around it", [](TDedOzovedUrad& g) { g.SwapColumns(1, 2); },
            { u"H0", u"H3", u"H2", u"H1" } },
        { "move the right one to the first place", [](TDedOzovedUrad& g) { g.MoveColumn(2, 1); },
            { u"H0", u"H3", u"H1", u"H2" } },
        { "move the left one to the end", [](TDedOzovedUrad& g) { g.MoveColumn(1, 2); },
            { u"H0", u"H2", u"H3", u"H1" } },
        // The headers keep their values in column 1: they move on to the
        // next column rather than go with it.
        { "remove the column the headers keep their values in", [](TDedOzovedUrad& g) { g.RemoveCols(1, 1); },
            { u"H0", u"H2", u"H3" } },
        // No column stays for the values: a new empty one takes them.
        { "remove it with the column right of it", [](TDedOzovedUrad& g) { g.RemoveCols(1, 2); },
            { u"H0", u"H2", String() } },
        // The values follow H1 to column 2, which the cut takes.
        { "lower the column count below the values", [](TDedOzovedUrad& g) {
             g.SwapColumns(1, 2);
             g.SetColCount(2);
         },
            { u"H0", u"H3", u"H2" } },
        // A count down to the node column alone keeps one column for the
        // values: without it UnGroup had no value to give any row.
        { "lower the column count to the node column alone", [](TDedOzovedUrad& g) { g.SetColCount(1); },
            { u"H0", u"H1", u"H2" } },
        { "lower the column count to nothing after a swap", [](TDedOzovedUrad& g) {
             g.SwapColumns(1, 2);
             g.SetColCount(0);
         },
            { u"H0", u"H3", u"H2" } },
    };
    // By header: each column's texts in rows 1 to 3.
    const std::map<String, TTexts> Data {
        { u"H0", { String(), String(), String() } },
        { u"H1", { u"n1", u"n2", u"n3" } },
        { u"H2", { u"a", u"a", u"b" } },
        { u"H3", { u"10", u"20", u"30" } },
        { String(), { String(), String(), String() } },
    };
    for (const bool Merged : { false, true })
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + (Merged ? ", merged headers" : ""));
            // A grid of its own: a move records a column order that would
            // outlive the case.
            TDedOzovedUrad g { nullptr };
            FillHeaded(g, 4, [&](int c, int r) { return Data.at(u"H" + IntToStr(c))[std::size_t(r - 1)]; });
            g.GetGrouping()->SetMergeHeader(Merged);
            g.Group(2);
            ASSERT_EQ(g.GetGridCell(1, 1), u"a");
            Case.Change(g);
            g.UnGroup();
            ASSERT_EQ(g.GetColCount(), int(Case.Headers.size()));
            ASSERT_EQ(g.GetRowCount(), 4);
            for (int c = 0; c < g.GetColCount(); ++c) {
                const String& Header = Case.Headers[std::size_t(c)];
                EXPECT_EQ(g.GetGridCell(c, 0), Header) << "column " << c;
                for (int r = 1; r < 4; ++r)
                    EXPECT_EQ(g.GetGridCell(c, r), Data.at(Header)[std::size_t(r - 1)]) << "column " << c << ", row " << r;
            }
        }
}

// A lower column count that cuts the columns up to the grouped column's
// place and past it: UnGroup brings the column back at the end of the
// columns left, with every row's own text (it came back empty, put at a
// place that named no column).
TEST_F(Grouping, ALowerColumnCountReachingTheGroupedColumnsPlaceKeepsItsTexts)
{
    for (const int Count : { 3, 2 }) {
        SCOPED_TRACE(Count);
        TDedOzovedUrad g { nullptr };
        FillHeaded(g, 5, [](int c, int r) { return IntToStr(10 * c + r % 2); });
        g.Group(4);
        g.SetColCount(Count);
        g.UnGroup();
        ASSERT_EQ(g.GetColCount(), Count + 1);
        EXPECT_EQ(g.GetGridCell(Count, 0), u"H4");
        for (int r = 1; r < 4; ++r)
            EXPECT_EQ(g.GetGridCell(Count, r), g.GetGridCell(1, r) == u"11" ? u"41" : u"40") << "row " << r;
    }
}

// With a column order recorded, columns that come and go while grouped
// change the order as they would with the grouped column in the grid:
// after UnGroup the order is the one a grid never grouped would have, and
// ResetColumnOrder brings every column, the grouped one too, to the same
// place (the grouped column's entry stayed as Group left it, so the order
// named a column twice or none at all).
TEST_F(Grouping, ColumnsThatComeAndGoWhileGroupedKeepTheRecordedOrder)
{
    using TChange = std::function<void(TDedOzovedUrad&)>;
    const struct {
        const char* Name;
        TChange Moves;   // on the grid never grouped; the grouped one moves alike
        TChange Grouped; // while column 2 is grouped (its stored indexes)
        TChange Plain;   // the same on the grid never grouped
    } Cases[] = {
        // H3 grouped; the group headers keep their values in H1.
        { "insert left of the grouped column", {}, [](TDedOzovedUrad& g) { g.InsertCols(2, 1); },
            [](TDedOzovedUrad& g) { g.InsertCols(2, 1); } },
        { "insert at its place", {}, [](TDedOzovedUrad& g) { g.InsertCols(3, 1); },
            [](TDedOzovedUrad& g) { g.InsertCols(4, 1); } },
        { "insert two at the end", {}, [](TDedOzovedUrad& g) { g.InsertCols(4, 2); },
            [](TDedOzovedUrad& g) { g.InsertCols(5, 2); } },
        { "remove left of it", {}, [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); },
            [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); } },
        { "remove right of it", {}, [](TDedOzovedUrad& g) { g.RemoveCols(3, 1); },
            [](TDedOzovedUrad& g) { g.RemoveCols(4, 1); } },
        { "remove two around it", {}, [](TDedOzovedUrad& g) { g.RemoveCols(2, 2); },
            [](TDedOzovedUrad& g) { g.RemoveCols(4, 1), g.RemoveCols(2, 1); } },
        // H0 H2 H3 H1 H4, H1 grouped: its left neighbour is not the column
        // before it in the order.
        { "insert at its place after a move", [](TDedOzovedUrad& g) { g.MoveColumn(1, 3); },
            [](TDedOzovedUrad& g) { g.InsertCols(3, 1); }, [](TDedOzovedUrad& g) { g.InsertCols(4, 1); } },
        { "remove left of it after a move", [](TDedOzovedUrad& g) { g.MoveColumn(1, 3); },
            [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); }, [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); } },
        // H0 H1 H2 H4 H3, H4 grouped.
        { "insert at its place after a move right", [](TDedOzovedUrad& g) { g.MoveColumn(3, 4); },
            [](TDedOzovedUrad& g) { g.InsertCols(3, 1); }, [](TDedOzovedUrad& g) { g.InsertCols(4, 1); } },
        { "remove the last after a move right", [](TDedOzovedUrad& g) { g.MoveColumn(3, 4); },
            [](TDedOzovedUrad& g) { g.RemoveCols(3, 1); }, [](TDedOzovedUrad& g) { g.RemoveCols(4, 1); } },
        { "cut the last by the count after a move right", [](TDedOzovedUrad& g) { g.MoveColumn(3, 4); },
            [](TDedOzovedUrad& g) { g.SetColCount(3); }, [](TDedOzovedUrad& g) { g.SetColCount(4); } },
        // Columns a raised count adds have no entries: cutting them leaves
        // the order as it is.
        { "raise the count by two and cut one", [](TDedOzovedUrad& g) { g.MoveColumn(3, 4); },
            [](TDedOzovedUrad& g) { g.SetColCount(6), g.SetColCount(5); },
            [](TDedOzovedUrad& g) { g.SetColCount(7), g.SetColCount(6); } },
        // H0 H4 H1 H2 H3, H2 grouped.
        { "insert left of it after a move left", [](TDedOzovedUrad& g) { g.MoveColumn(4, 1); },
            [](TDedOzovedUrad& g) { g.InsertCols(1, 1); }, [](TDedOzovedUrad& g) { g.InsertCols(1, 1); } },
        { "remove right of it after a move left", [](TDedOzovedUrad& g) { g.MoveColumn(4, 1); },
            [](TDedOzovedUrad& g) { g.RemoveCols(3, 1); }, [](TDedOzovedUrad& g) { g.RemoveCols(4, 1); } },
    };
    auto Make = [](TDedOzovedUrad& g) {
        FillHeaded(g, 5, [&](int c, int r) { return IntToStr(10 * c + r % 2); });
        g.SetColumnOrder();
    };
    auto Headers = [](TDedOzovedUrad& g) {
        TTexts t;
        for (int c = 0; c < g.GetColCount(); ++c)
            t.push_back(g.GetGridCell(c, 0));
        return t;
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grouped { nullptr }, Plain { nullptr };
        Make(Grouped);
        Make(Plain);
        if (C.Moves) {
            C.Moves(Grouped);
            C.Moves(Plain);
        }
        // The grouped column stands at shown index 3 on either grid.
        const int At = Grouped.DisplayToRealCol(ShownColOf(3)).Value;
        Grouped.Group(At);
        C.Grouped(Grouped);
        Grouped.UnGroup();
        C.Plain(Plain);
        ASSERT_EQ(Headers(Grouped), Headers(Plain));
        EXPECT_EQ(Grouped.GetColumnOrder()->Values(), Plain.GetColumnOrder()->Values());
        Grouped.ResetColumnOrder();
        Plain.ResetColumnOrder();
        EXPECT_EQ(Headers(Grouped), Headers(Plain));
    }
}

// The column state text written while grouped and applied again: the
// columns, their widths and hidden flags and the grouped column's place
// stay as they were, and UnGroup puts the grouped column back where it
// would have gone without the round trip (the text took the columns to
// their first order and back, and the grouped column's place followed
// every move on the way). A text naming a column moved elsewhere moves it
// there as MoveColumn would, the grouped column's place following.
TEST_F(Grouping, TheColumnStateTextWhileGroupedKeepsTheGroupedColumnsPlace)
{
    using TChange = std::function<void(TDedOzovedUrad&)>;
    const struct {
        const char* Name;
        TChange Before; // before grouping
        TChange While;  // grouped, before the text is written
        TChange Moved;  // the text written after this move; none: as it stands
    } Cases[] = {
        { "nothing moved", {}, {}, {} },
        { "a column moved before grouping", [](TDedOzovedUrad& g) { g.MoveColumn(1, 3); }, {}, {} },
        { "a column moved across it while grouped", {}, [](TDedOzovedUrad& g) { g.MoveColumn(1, 3); }, {} },
        { "moves before and while grouped", [](TDedOzovedUrad& g) { g.MoveColumn(4, 1); },
            [](TDedOzovedUrad& g) { g.MoveColumn(1, 2); }, {} },
        { "a hidden column and a width", {},
            [](TDedOzovedUrad& g) { g.SetColWidths(3, 40), g.HideColumn(StoredColOf(1)); }, {} },
        { "a text naming a column moved left across it", {}, {}, [](TDedOzovedUrad& g) { g.MoveColumn(3, 1); } },
        { "a text naming a column moved left after moves", [](TDedOzovedUrad& g) { g.MoveColumn(1, 3); },
            [](TDedOzovedUrad& g) { g.MoveColumn(3, 2); }, [](TDedOzovedUrad& g) { g.MoveColumn(2, 1); } },
    };
    auto Make = [](TDedOzovedUrad& g) {
        FillHeaded(g, 5, [&](int c, int r) { return IntToStr(10 * c + r % 2); });
    };
    // Every stored column: its header, hidden or shown, and its width.
    auto Columns = [](TDedOzovedUrad& g) {
        std::vector<std::string> t;
        for (int c = 0; c < g.GetColCount() + g.NumHiddenColumns(); ++c) {
            const TRealCol Col = StoredColOf(c);
            t.push_back(StringToUtf8(g.GetCellsEx(Col, StoredRowOf(0)))
                + (g.IsHiddenColumn(Col) ? " hidden" : " " + std::to_string(g.GetColWidths(g.RealToDisplayCol(Col).Value))));
        }
        return t;
    };
    // No order recorded is the order of the columns as they stand.
    auto Order = [](TDedOzovedUrad& g) {
        std::vector<int> o = g.GetColumnOrder()->Values();
        if (o.empty())
            for (int c = 0; c < g.GetColCount() + g.NumHiddenColumns(); ++c)
                o.push_back(c);
        return o;
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Applied { nullptr }, Kept { nullptr };
        for (TDedOzovedUrad* g : { &Applied, &Kept }) {
            Make(*g);
            if (C.Before)
                C.Before(*g);
            g->Group(g->DisplayToRealCol(ShownColOf(3)).Value);
            if (C.While)
                C.While(*g);
        }
        if (C.Moved)
            C.Moved(Kept);
        Applied.StringToColumnStates(Kept.ColumnStatesToString());
        EXPECT_EQ(Columns(Applied), Columns(Kept));
        EXPECT_EQ(Applied.GetGroupColumn(), Kept.GetGroupColumn());
        EXPECT_EQ(Order(Applied), Order(Kept));
        for (TDedOzovedUrad* g : { &Applied, &Kept })
            g->UnGroup();
        EXPECT_EQ(Columns(Applied), Columns(Kept));
        EXPECT_EQ(Order(Applied), Order(Kept));
        // Every row keeps its key in the grouped column.
        for (int c = 0; c < Applied.GetColCount(); ++c)
            for (int r = 1; r < 4; ++r)
                EXPECT_EQ(Applied.GetGridCell(c, r), Kept.GetGridCell(c, r)) << "column " << c << ", row " << r;
    }
}

// Sub-grouped, the sub-grouped column follows the columns that come, go
// and move: SubUnGroup (here through UnGroup) gives its values back to it.
TEST_F(Grouping, ColumnChangesWhileSubGroupedKeepTheSubKeysInTheirColumn)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
        TTexts Headers; // after UnGroup; an empty one is a new column
    } Cases[] = {
        { "insert left of the sub-grouped column", [](TDedOzovedUrad& g) { g.InsertCols(1, 1); },
            { u"H0", String(), u"H1", u"H2", u"H3", u"H4" } },
        { "insert right of it", [](TDedOzovedUrad& g) { g.InsertCols(3, 1); },
            { u"H0", u"H1", u"H2", u"H3", String(), u"H4" } },
        { "swap it with the column of its values", [](TDedOzovedUrad& g) { g.SwapColumns(2, 3); },
            { u"H0", u"H1", u"H2", u"H4", u"H3" } },
        { "move it to the first place", [](TDedOzovedUrad& g) { g.MoveColumn(2, 1); },
            { u"H0", u"H3", u"H1", u"H2", u"H4" } },
        // The sub-headers' values move on to the next column; the
        // sub-grouped column goes with its values and its sub-headers.
        { "remove the column of its values", [](TDedOzovedUrad& g) { g.RemoveCols(3, 1); },
            { u"H0", u"H1", u"H2", u"H3" } },
        { "remove the sub-grouped column", [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); },
            { u"H0", u"H1", u"H2", u"H4" } },
        { "remove the column of the group headers' values", [](TDedOzovedUrad& g) { g.RemoveCols(1, 1); },
            { u"H0", u"H2", u"H3", u"H4" } },
        // A lower count cuts from the end: as the removals above.
        { "lower the count below the column of its values", [](TDedOzovedUrad& g) { g.SetColCount(3); },
            { u"H0", u"H1", u"H2", u"H3" } },
        { "lower the count below the sub-grouped column", [](TDedOzovedUrad& g) { g.SetColCount(2); },
            { u"H0", u"H1", u"H2" } },
        { "lower the count to column 0 alone", [](TDedOzovedUrad& g) { g.SetColCount(1); },
            { u"H0", u"H1", u"H2" } },
        // No column but the sub-grouped one stays for the sub-headers'
        // values: it is sub-ungrouped first (a column added for them went
        // with the cut).
        { "lower the count to the sub-grouped column", [](TDedOzovedUrad& g) {
             g.SwapColumns(1, 2);
             g.SetColCount(2);
         },
            { u"H0", u"H3", u"H2" } },
    };
    const std::map<String, TTexts> Data {
        { u"H0", { String(), String(), String() } },
        { u"H1", { u"n1", u"n2", u"n3" } },
        { u"H2", { u"a", u"a", u"b" } },
        { u"H3", { u"x", u"x", u"y" } },
        { u"H4", { u"10", u"20", u"30" } },
        { String(), { String(), String(), String() } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDedOzovedUrad g { nullptr };
        FillHeaded(g, 5, [&](int c, int r) { return Data.at(u"H" + IntToStr(c))[std::size_t(r - 1)]; });
        g.Group(2); // 0, n, x, 10
        g.SubGroup(2); // the x column, its values into the 10 column
        Case.Change(g);
        g.UnGroup();
        ASSERT_EQ(g.GetColCount(), int(Case.Headers.size()));
        ASSERT_EQ(g.GetRowCount(), 4);
        for (int c = 0; c < g.GetColCount(); ++c) {
            const String& Header = Case.Headers[std::size_t(c)];
            EXPECT_EQ(g.GetGridCell(c, 0), Header) << "column " << c;
            for (int r = 1; r < 4; ++r)
                EXPECT_EQ(g.GetGridCell(c, r), Data.at(Header)[std::size_t(r - 1)]) << "column " << c << ", row " << r;
        }
    }
}

// The column the headers show their values in goes: the values move on to
// the column Group would choose now, in every header, those out of view
// too, and a sub-header's likewise. The sub-grouped column goes with its
// sub-headers, its rows taking their values back into it first.
TEST_F(Grouping, TheHeadersValuesMoveOnWhenTheirColumnGoes)
{
    struct {
        const char* Name;
        bool Sub;           // sub-grouped by the names (values into the last column)
        int Remove;         // the column removed while grouped
        int HeaderHidden;   // a header the program hid first (-1: none)
        TTexts Layout;      // column 1 below the fixed row, the headers' values standing there
    } const Cases[] = {
        { "the group values' column", false, 1, -1, { u"H:a/3", u"n1", u"n3", u"H:b/2", u"n2" } },
        { "with a header out of view", false, 1, 4, { u"H:a/3", u"n1", u"n3", u"H:b/2", u"n2" } },
        { "a column the values do not stand in", false, 2, -1, { u"H:a/3", u"10", u"30", u"H:b/2", u"20" } },
        { "the sub-headers' values column", true, 3, -1,
            { u"H:a/5", u"H:n1/2", u"10", u"H:n3/2", u"30", u"H:b/3", u"H:n2/2", u"20" } },
        { "the sub-grouped column", true, 2, -1, { u"H:a/3", u"10", u"30", u"H:b/2", u"20" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // 0 nodes, 1 key, 2 number, 3 name; with a sub-group a fourth
        // column (empty) takes the sub-headers' values.
        Fill({ { String(), u"a", u"10", u"n1" }, { String(), u"b", u"20", u"n2" }, { String(), u"a", u"30", u"n3" } });
        G.GetSortSettings()->SetAutoSortForGrouping(true);
        G.GetSortSettings()->SetDirection(sdAscending);
        if (Case.Sub)
            G.AddColumn();
        G.Group(1);
        if (Case.Sub)
            G.SubGroup(2);
        if (Case.HeaderHidden >= 0)
            G.HideRow(Case.HeaderHidden);
        G.RemoveCols(Case.Remove, 1);
        G.UnHideRowsAll();
        EXPECT_EQ(Layout(1), Case.Layout);
        G.UnGroup();
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b" }));
    }
}

// With every row gone the sub-headers went too, and their values with
// them: a column that goes afterwards has no sub-header value to hand on,
// so no column is added for one, and the columns the user kept are all
// that stay.
TEST_F(Grouping, AColumnGoingAfterEverySubHeaderWentAddsNoColumn)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change; // once the rows went
        TTexts Grouped, After; // the headers then, and after UnGroup
    } Cases[] = {
        { "remove the column the sub-headers' values stood in", [](TDedOzovedUrad& g) { g.RemoveCols(2, 1); },
            { u"H0", u"H2" }, { u"H0", u"H1", u"H2" } },
        { "remove the sub-grouped column", [](TDedOzovedUrad& g) { g.RemoveCols(1, 1); }, { u"H0", u"H3" },
            { u"H0", u"H1", u"H3" } },
        { "lower the count below the values' column", [](TDedOzovedUrad& g) { g.SetColCount(2); },
            { u"H0", u"H2" }, { u"H0", u"H1", u"H2" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FillKeys({ u"a", u"b", u"a" });
        G.Group(1);    // 0, numbers, names
        G.SubGroup(1); // by the numbers, their values into the names' column
        G.RemoveRows(G.GetFixedRows(), G.GetRowCount() - G.GetFixedRows());
        ASSERT_EQ(G.GetRowCount(), G.GetFixedRows());
        Case.Change(G);
        EXPECT_EQ(Row(0), Case.Grouped);
        G.UnGroup();
        EXPECT_EQ(Row(0), Case.After);
    }
}

TEST_F(Grouping, ColumnsOutsideTheGridAndColumnZeroDoNothing)
{
    FillKeys({ u"a", u"b" });
    const TTexts Before = Col(1);
    G.SetGroupColumn(0);
    G.Group(G.GetColCount());
    G.Group(99);
    G.SubGroup(G.GetColCount());
    G.SetFixedCols(1);
    G.Group(0); // left of the fixed columns
    EXPECT_EQ(G.GetGroupColumn(), -1);
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(G.GetColCount(), 4);
    EXPECT_EQ(Col(1), Before);
    G.SetGroupColumn(1);
    EXPECT_EQ(G.GetGroupColumn(), 1);
    G.SetGroupColumn(-1);
    EXPECT_EQ(G.GetGroupColumn(), -1);
    EXPECT_EQ(Col(1), Before);
}

// The grouped column is a stored column: hidden columns left of it do not
// put it outside the grid.
TEST_F(Grouping, ColumnsRightOfHiddenColumnsGroupAndSubGroup)
{
    Fill({ { String(), u"a", u"x", u"p", u"1" }, { String(), u"a", u"y", u"p", u"2" },
        { String(), u"b", u"x", u"q", u"3" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.HideColumn(1);
    G.HideColumn(2);
    G.Group(3); // shown: 0, 3, 4
    EXPECT_EQ(G.GetGroupColumn(), 3);
    // The values stand in the first column in view, stored column 3 once
    // the grouped one went.
    EXPECT_EQ(Layout(3, 3), (TTexts { u"H:p/3", u"1", u"2", u"H:q/2", u"3" }));
    G.UnGroup();
    G.Group(1); // the key, hidden
    EXPECT_EQ(G.GetNodeCount(), 2);
    G.HideColumn(2);
    G.SubGroup(2); // "p" / "q", hidden, shown: 0, 3
    EXPECT_EQ(G.GetNodeCount(), 4);
}

// The group value goes into the first normal column in view other than
// the grouped one, and UnGroup reads it back from there: a hidden column
// holds no header value and keeps its own texts.
TEST_F(Grouping, TheGroupValueStandsInTheFirstColumnInView)
{
    struct {
        const char* Name;
        int Hidden, Grouped;
        int ValueCol; // the stored column of the header's value once grouped
    } const Cases[] = {
        { "nothing hidden", -1, 1, 1 },
        { "the next column hidden", 2, 1, 2 },
        { "column 1 hidden", 1, 3, 2 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.UnHideColumnsAll();
        FillKeys({ u"a", u"a", u"b" });
        const std::vector<TTexts> Before = { Col(0), Col(1), Col(2), Col(3) };
        if (Case.Hidden >= 0)
            G.HideColumn(Case.Hidden);
        G.Group(Case.Grouped);
        EXPECT_FALSE(G.IsHiddenColumn(Case.ValueCol));
        TTexts Runs, Values;
        for (const String& Key : Before[std::size_t(Case.Grouped)])
            if (Runs.empty() || Runs.back() != Key)
                Runs.push_back(Key);
        for (int r = 1; r < G.GetRowCount(); ++r)
            if (G.IsNode(r))
                Values.push_back(G.GetGridCell(Case.ValueCol, r));
        EXPECT_EQ(Values, Runs);
        G.UnGroup();
        G.UnHideColumnsAll();
        EXPECT_EQ((std::vector<TTexts> { Col(0), Col(1), Col(2), Col(3) }), Before);
    }
}

// Columns that come, go or move while grouped carry the headers' values
// along: UnGroup reads them back from the column they went with, not from
// the place it stood at grouping time, so the grouped column gets its own
// texts back whatever columns changed.
TEST_F(Grouping, TheHeadersValuesFollowTheirColumnThroughColumnChanges)
{
    // Stored columns before grouping: 0 nodes, 1 key, 2 numbers, 3 names.
    struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Before, While;
        std::vector<int> After; // the stored columns once ungrouped, by their index before; -1 a new one
    } const Cases[] = {
        { "a column inserted before the values", {}, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); },
            { 0, 1, -1, 2, 3 } },
        // The values stand in the names (the numbers are hidden), which
        // are hidden in turn and end the store: the new column comes
        // before them.
        { "a column added before the hidden values", [](TDedOzovedUrad& G) { G.HideColumn(2); },
            [](TDedOzovedUrad& G) {
                G.UnHideColumnsAll();
                G.HideColumn(2);
                G.AddColumn();
            },
            { 0, 1, 2, -1, 3 } },
        { "a hidden column before the values removed", [](TDedOzovedUrad& G) { G.HideColumn(2); },
            [](TDedOzovedUrad& G) { G.RemoveCols(1, 1); }, { 0, 1, 3 } },
        { "the values swapped with the names", {}, [](TDedOzovedUrad& G) { G.SwapColumns(1, 2); },
            { 0, 1, 3, 2 } },
        { "the values moved right", [](TDedOzovedUrad& G) { G.SetFixedCols(1); },
            [](TDedOzovedUrad& G) { G.MoveColumn(1, 2); }, { 0, 1, 3, 2 } },
        // A column moved to the first normal place takes nothing over: the
        // values stay in their own column, where UnGroup reads them.
        { "the names moved first", [](TDedOzovedUrad& G) { G.SetFixedCols(1); },
            [](TDedOzovedUrad& G) { G.MoveColumn(2, 1); }, { 0, 1, 3, 2 } },
        // Nor with the counts shown beside the values.
        { "the names moved first, the counts shown",
            [](TDedOzovedUrad& G) {
                G.SetFixedCols(1);
                G.GetGrouping()->SetShowGroupCount(true);
            },
            [](TDedOzovedUrad& G) { G.MoveColumn(2, 1); }, { 0, 1, 3, 2 } },
        // The values stand in the names (the numbers were hidden when
        // grouping), which move first past the numbers.
        { "the values moved first",
            [](TDedOzovedUrad& G) {
                G.SetFixedCols(1);
                G.HideColumn(2);
            },
            [](TDedOzovedUrad& G) {
                G.UnHideColumnsAll();
                G.MoveColumn(2, 1);
            },
            { 0, 1, 3, 2 } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetFixedCols(0);
        G.GetGrouping()->SetShowGroupCount(false);
        G.UnHideColumnsAll();
        FillKeys({ u"a", u"a", u"b" });
        const std::vector<TTexts> Was = { Col(0), Col(1), Col(2), Col(3) };
        if (Case.Before)
            Case.Before(G);
        G.Group(1);
        ASSERT_EQ(G.GetNodeCount(), 2);
        Case.While(G);
        G.UnGroup();
        G.UnHideColumnsAll();
        std::vector<TTexts> Want, Got;
        for (int c : Case.After)
            Want.push_back(c < 0 ? TTexts(Was[0].size()) : Was[std::size_t(c)]);
        for (int c = 0; c < G.GetColCount(); ++c)
            Got.push_back(Col(c));
        EXPECT_EQ(Got, Want);
    }
}

// A header's row count (ShowGroupCount) stands beside its value, and a
// sub-header's value in the first column in view right of the sub-grouped
// one: a hidden column neither shows them nor takes them, and SubUnGroup
// reads the values back from where they went, without the count.
TEST_F(Grouping, CountsAndSubHeaderValuesStandInColumnsInView)
{
    Fill({ { String(), u"k1", u"a", u"x", u"h1", u"1" }, { String(), u"k2", u"a", u"x", u"h2", u"2" },
        { String(), u"k3", u"b", u"y", u"h3", u"3" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.GetGrouping()->SetShowGroupCount(true);
    G.HideColumn(1);
    G.Group(2); // stored 0, 1 "k" (hidden), 2 "x", 3 "h", 4 the numbers
    ASSERT_TRUE(G.IsNode(1));
    EXPECT_EQ((TTexts { G.GetCellEx(1, 1), G.GetCellEx(2, 1), G.GetCellEx(2, 4) }), (TTexts { u"", u"a (2)", u"b (1)" }));

    // Sub-headers: their values and what column 2 shows of them.
    auto SubHeaders = [&](int ValueCol) {
        TTexts Sub;
        for (int r = 1; r < G.GetRowCount(); ++r)
            if (G.IsNode(r) && G.GetNodeLevel(r) == 2)
                Sub.push_back(G.GetGridCell(ValueCol, r) + u"|" + G.GetCellEx(2, r));
        return Sub;
    };
    // By "x", whose next column "h" is hidden: the values go to the numbers.
    G.HideColumn(3);
    G.SubGroup(2);
    EXPECT_EQ(SubHeaders(3), (TTexts { u"| (2)", u"| (1)" }));
    EXPECT_EQ(SubHeaders(4), (TTexts { u"x| (2)", u"y| (1)" }));
    G.SubUnGroup(2);
    // By the hidden "k": the values go to column 2, which shows the count.
    G.SubGroup(1);
    EXPECT_EQ(SubHeaders(2), (TTexts { u"k1|k1 (1)", u"k2|k2 (1)", u"k3|k3 (1)" }));
    G.SubUnGroup(1);
    G.UnGroup();
    G.UnHideColumnsAll();
    EXPECT_EQ((std::vector<TTexts> { Col(1), Col(2), Col(3), Col(4), Col(5) }),
        (std::vector<TTexts> { { u"k1", u"k2", u"k3" }, { u"a", u"a", u"b" }, { u"x", u"x", u"y" },
            { u"h1", u"h2", u"h3" }, { u"1", u"2", u"3" } }));
}

// Merged header and summary rows reach the last column in view, also past
// a hidden column (which the area spans, as stored columns go).
TEST_F(Grouping, MergedGroupRowsReachTheLastShownColumn)
{
    Fill({ { String(), u"a", u"x", u"p", u"1" }, { String(), u"b", u"y", u"q", u"2" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.GetGrouping()->SetMergeHeader(true);
    G.GetGrouping()->SetSummary(true);
    G.GetGrouping()->SetMergeSummary(true);
    G.HideColumn(3);
    G.Group(1); // stored 0, 1 "x", 2 "p" (hidden), 3 "1"
    ASSERT_EQ(G.GetColCount(), 3);
    for (const bool Again : { false, true }) {
        SCOPED_TRACE(Again ? "merged again" : "grouped");
        for (const int r : { 1, 3 }) { // the first header and its summary
            EXPECT_TRUE(G.IsMergedCell(3, r)) << r;
            EXPECT_EQ(G.BaseCell(3, r), TPoint(Again ? 0 : 1, r)) << r;
        }
        EXPECT_FALSE(G.IsMergedCell(3, 2)); // a data row
        G.SplitGroupRows();
        G.MergeGroupRows();
    }
}

// The row-select flags follow their rows through Group, SubGroup and their
// ways back, under disjunct row selection and under one range selection
// alike (there a program's SetRowSelect names the rows HideSelectedRows
// takes). Through a sort (Group's own too) the row-select states go with
// their rows only when MoveRowOnSort is on; otherwise they stay at their
// places, kept by shown or by stored row alike. The focus move that ends a
// grouping selects nothing, so no header row joins the selection, and a
// removal (or hiding) of the selected rows takes exactly the rows selected.
TEST_F(Grouping, RowSelectFlagsThroughSortsAndGroups)
{
    using TOp = std::function<void(TDedOzovedUrad&)>;
    const TOp Sort = [](TDedOzovedUrad& G) { G.Sort(1, sdAscending); };
    const TOp SortMovingTheFocus = [](TDedOzovedUrad& G) {
        G.GetNavigation()->SetMoveRowOnSort(true);
        G.Sort(1, sdAscending);
    };
    // The indexed sort moves the focus row along with MoveRowOnSort.
    const TOp IndexedSort = [](TDedOzovedUrad& G) {
        G.GetNavigation()->SetMoveRowOnSort(true);
        G.GetSortIndexes().Clear();
        G.GetSortIndexes().AddIndex(1, true);
        G.QSortIndexed();
    };
    const TOp Group = [](TDedOzovedUrad& G) { G.Group(1); };
    // Group's own sort first, as it is by default.
    const TOp GroupSorted = [](TDedOzovedUrad& G) {
        G.GetSortSettings()->SetAutoSortForGrouping(true);
        G.Group(1);
    };
    const TOp GroupSortedMovingTheFocus = [](TDedOzovedUrad& G) {
        G.GetNavigation()->SetMoveRowOnSort(true);
        G.GetSortSettings()->SetAutoSortForGrouping(true);
        G.Group(1);
    };
    const TOp SubGroup = [](TDedOzovedUrad& G) {
        G.Group(1);
        G.SubGroup(1); // the numbers; the names stay in column 2
    };
    const TOp AndBack = [](TDedOzovedUrad& G) {
        G.Group(1);
        G.SubGroup(1);
        G.SubUnGroup(1);
        G.UnGroup();
    };
    struct {
        const char* Name;
        bool Persistent;
        TOp Op;
        int NameCol;
        const char16_t* Selected; // the name of the one row selected after Op
    } const Cases[] = {
        // The rows turn round: the state of shown row 3 stays there, on "n2".
        { "by shown row, sorted", false, Sort, 3, u"n2" },
        { "by stored row, sorted", true, Sort, 3, u"n2" },
        { "by shown row, sorted, the focus row moving along", false, SortMovingTheFocus, 3, u"n3" },
        { "by stored row, sorted, the focus row moving along", true, SortMovingTheFocus, 3, u"n3" },
        { "by shown row, indexed sort", false, IndexedSort, 3, u"n3" },
        { "by stored row, indexed sort", true, IndexedSort, 3, u"n3" },
        { "by shown row, grouped", false, Group, 2, u"n3" },
        { "by shown row, grouped with its own sort", false, GroupSorted, 2, u"n2" },
        { "by stored row, grouped with its own sort", true, GroupSorted, 2, u"n2" },
        { "by shown row, grouped with its own sort, the focus row moving along", false, GroupSortedMovingTheFocus, 2,
            u"n3" },
        { "by stored row, grouped with its own sort, the focus row moving along", true, GroupSortedMovingTheFocus, 2,
            u"n3" },
        { "by shown row, sub-grouped", false, SubGroup, 2, u"n3" },
        { "by shown row, grouped and back", false, AndBack, 3, u"n3" },
        { "by stored row, grouped", true, Group, 2, u"n3" },
        { "by stored row, sub-grouped", true, SubGroup, 2, u"n3" },
        { "by stored row, grouped and back", true, AndBack, 3, u"n3" },
    };
    for (const bool Disjunct : { true, false })
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + (Disjunct ? ", disjunct rows" : ", one range selection"));
            FillKeys({ u"d", u"c", u"b", u"a" }); // sorted, the rows turn round
            G.GetNavigation()->SetMoveRowOnSort(false);
            G.GetMouseActions()->SetDisjunctRowSelect(Disjunct);
            G.GetMouseActions()->SetRowSelectPersistent(Case.Persistent);
            // The focus away from the first row, where grouping leaves it.
            G.FocusCell(1, 4);
            G.ResetRowSelectList();
            G.SetRowSelect(3, true); // "n3"
            Case.Op(G);
            TTexts Selected;
            if (Disjunct) {
                for (int r = 0; r < G.GetRowCount(); ++r)
                    if (G.GetRowSelect(r))
                        Selected.push_back(G.IsNode(r) ? u"header" : G.GetGridCell(Case.NameCol, r));
                G.RemoveSelectedRows();
            } else {
                // GetRowSelect answers from the range: the flags show in the
                // rows HideSelectedRows takes out of view.
                TTexts Before;
                for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                    Before.push_back(G.IsNode(r) ? u"header" : G.GetGridCell(Case.NameCol, r));
                G.HideSelectedRows();
                TTexts After;
                for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                    After.push_back(G.IsNode(r) ? u"header" : G.GetGridCell(Case.NameCol, r));
                std::sort(Before.begin(), Before.end());
                std::sort(After.begin(), After.end());
                std::set_difference(Before.begin(), Before.end(), After.begin(), After.end(), std::back_inserter(Selected));
            }
            EXPECT_EQ(Selected, TTexts { Case.Selected });
            if (G.GetGroupColumn() != -1) {
                if (std::string(Case.Name).find("sub-grouped") != std::string::npos)
                    G.SubUnGroup(1);
                G.UnGroup();
            }
            // Every row but the one selected is left, with its key.
            const TTexts Names = Col(3), Keys = Col(1);
            EXPECT_EQ(std::count(Names.begin(), Names.end(), Case.Selected), 0);
            EXPECT_EQ(Names.size(), 3u);
            for (std::size_t i = 0; i < Names.size(); ++i) {
                const int n = StrToInt(Names[i].substr(1)); // n1 has d, n2 c, n3 b, n4 a
                EXPECT_EQ(Keys[i], String(1, char16_t(u'a' + 4 - n))) << i;
            }
            G.UnHideRowList();
        }
}

TEST_F(Grouping, ShowGroupCountWithoutFormatAppendsTheCount)
{
    FillKeys({ u"a", u"a", u"b" });
    G.GetGrouping()->SetShowGroupCount(true);
    G.Group(1);
    EXPECT_EQ(G.GetCellEx(1, 1), u"a (2)");
    EXPECT_EQ(G.GetCellEx(1, 4), u"b (1)");
    G.GetGrouping()->SetGroupCountFormat(u" [%d]");
    EXPECT_EQ(G.GetCellEx(1, 1), u"a [2]");
}

// A row a closed group keeps out of view reads as its own text: the count
// belongs to the header row in view, not to a row stored under its index.
TEST_F(Grouping, ARowOfAClosedGroupReadsWithoutAHeadersCount)
{
    FillKeys({ u"a", u"a", u"b" });
    G.GetGrouping()->SetShowGroupCount(true);
    G.Group(1);
    ASSERT_EQ(G.GetCellsEx(1, 2), u"10");
    G.ContractNode(1);
    ASSERT_TRUE(G.IsNode(2)) << "the second header now shows at row 2";
    EXPECT_EQ(G.GetCellsEx(1, 2), u"10");
    EXPECT_EQ(G.GetCellsEx(1, 3), u"20");
}

TEST_F(Grouping, NodeColumnOtherThanZeroIsRefused)
{
    FillKeys({ u"a", u"b" });
    G.GetCellNode()->SetNodeColumn(1);
    EXPECT_THROW(G.Group(2), ERirEvozError);
    EXPECT_EQ(G.GetGroupColumn(), -1);
    EXPECT_EQ(G.GetColCount(), 4);
}

// While grouped the headers are the nodes: UnGroup takes every node row for
// a header and deletes it, and gives the rows of a header that lost its
// node no value. A program's node made or taken away then is refused, and
// the grid keeps every row and value.
TEST_F(Grouping, ProgramNodesWhileGroupedAreRefused)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Act;
    } Cases[] = {
        { "AddNode on a data row", [](TDedOzovedUrad& g) { g.AddNode(2, 1); } },
        { "AddNode on a header", [](TDedOzovedUrad& g) { g.AddNode(1, 3); } },
        { "RemoveNode of a header", [](TDedOzovedUrad& g) { g.RemoveNode(3); } },
        { "RemoveAllNodes", [](TDedOzovedUrad& g) { g.RemoveAllNodes(); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.UnGroup();
        FillKeys({ u"a", u"b", u"a", u"c" });
        G.Group(1);
        const TTexts Before = Layout(2);
        EXPECT_THROW(C.Act(G), ERirEvozError);
        EXPECT_EQ(Layout(2), Before);
        G.UnGroup();
        EXPECT_EQ(G.GetNodeCount(), 0);
        EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"a", u"c" }));
        EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30", u"40" }));
        EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
    }
}

TEST_F(Grouping, SubGroupsInsideGroupsAndBack)
{
    std::vector<TTexts> Rows = {
        { String(), u"a", u"x", u"1" },
        { String(), u"a", u"x", u"2" },
        { String(), u"a", u"y", u"3" },
        { String(), u"b", u"z", u"4" },
    };
    Fill(Rows);
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    // H:a, (x,1), (x,2), (y,3), H:b, (z,4); the sub-key is now column 1.
    G.SubGroup(1);
    // Sub-headers carry their value in column 2 and are nodes of level 2.
    TTexts Sub;
    for (int r = 1; r < G.GetRowCount(); ++r)
        Sub.push_back(G.IsNode(r) ? u"N" + IntToStr(G.GetNodeLevel(r)) + u":" + G.GetGridCell(1, r) + G.GetGridCell(2, r)
                                  : G.GetGridCell(2, r));
    EXPECT_EQ(Sub, (TTexts { u"N1:a", u"N2:x", u"1", u"2", u"N2:y", u"3", u"N1:b", u"N2:z", u"4" }));
    EXPECT_EQ(G.GetNodeSpan(1), 6);

    G.SubUnGroup(1);
    EXPECT_EQ(G.GetNodeCount(), 2);
    EXPECT_EQ(G.GetRowCount(), 7);
    EXPECT_EQ(G.GetNodeSpan(1), 4);
    EXPECT_EQ(G.GetGridCell(1, 2), u"x");
    EXPECT_EQ(G.GetGridCell(1, 4), u"y");
    EXPECT_EQ(G.GetGridCell(1, 6), u"z");

    // The grouped column, not the sub-grouped one, comes back.
    G.UnGroup();
    EXPECT_EQ(G.GetGridCell(1, 0), u"H1");
    EXPECT_EQ(G.GetGridCell(2, 0), u"H2");
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"a", u"b" }));
    EXPECT_EQ(Col(2), (TTexts { u"x", u"x", u"y", u"z" }));
}

// Sub-groups inside nodes a program made, one inside another: a
// sub-header nests in the innermost node around its rows, and a run of
// equal values does not reach past that node's end (the row after it
// stands in the outer node only, and keeps its value).
TEST_F(Grouping, SubGroupsNestInTheProgramsNodes)
{
    // A over rows 1-7, B over rows 3-5 inside it, row 8 in no node.
    FillKeys({ u"A", u"x", u"B", u"x", u"x", u"x", u"y", u"y" });
    G.AddNode(1, 7);
    G.AddNode(3, 3);
    G.SubGroup(1);
    EXPECT_EQ(Layout(3, 2), (TTexts { u"H:10/11", u"H:x/2", u"n2", u"H:30/4", u"H:x/3", u"n4", u"n5", u"H:x/2", u"n6",
                                 u"H:y/2", u"n7", u"n8" }));
    TTexts Levels;
    for (int r = 1; r < G.GetRowCount(); ++r)
        if (G.IsNode(r))
            Levels.push_back(IntToStr(G.GetNodeLevel(r)));
    EXPECT_EQ(Levels, (TTexts { u"1", u"2", u"2", u"3", u"2", u"2" }));

    G.SubUnGroup(1);
    EXPECT_EQ(Col(1), (TTexts { u"A", u"x", u"B", u"x", u"x", u"x", u"y", u"y" }));
    EXPECT_EQ(G.GetNodeSpan(1), 7);
    EXPECT_EQ(G.GetNodeSpan(3), 3);
}

// A row's place among the groups is kept in its node-column cell: a block
// clear of that cell (a row cleared whole, a block from column 0) must
// leave the row in its group, so that a sub-grouping afterwards still
// counts it in its group's span. (The slot primitives ClearRowCells,
// ClearColCells and ClearCell free nothing and keep nothing: their callers
// move or free what the slot held.)
TEST_F(Grouping, ClearedRowsStayInTheirGroups)
{
    const struct {
        const char* Name;
        void (*Clear)(TDedOzovedUrad&);
    } Cases[] = {
        { "ClearRows", [](TDedOzovedUrad& G) { G.ClearRows(2, 2); } },
        { "ClearRect from column 0", [](TDedOzovedUrad& G) { G.ClearRect(0, 2, 2, 3); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({
            { String(), u"a", u"x", u"1" },
            { String(), u"a", u"x", u"2" },
            { String(), u"a", u"y", u"3" },
            { String(), u"b", u"z", u"4" },
        });
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1);
        // H:a, (x,1), (x,2), (y,3), H:b, (z,4): the first two rows emptied.
        C.Clear(G);
        EXPECT_EQ(G.GetNodeLevel(2), G.GetNodeLevel(4));
        G.SubGroup(1);
        // H:a over the sub-group of the emptied rows and that of y.
        EXPECT_EQ(G.GetNodeSpan(1), 6);
        G.SubUnGroup(1);
        EXPECT_EQ(G.GetNodeSpan(1), 4);
        G.UnGroup();
    }
}

// A summary row cleared keeps its mark, as a header keeps its node: it is
// the row's place in its group, not its content. The group's calculation
// goes there again, the column's aggregates leave it out, and UnGroup
// takes it away with its group. (Freed, the row became a record: no
// subtotal for its group, counted in the averages, and an empty record
// left between the groups.) A whole grid cleared takes every node away,
// and the summary rows with them are rows of data.
TEST_F(Grouping, AClearedSummaryRowStaysItsGroupsSummary)
{
    const struct {
        const char* Name;
        void (*Clear)(TDedOzovedUrad&, int);
    } Cases[] = {
        { "ClearRows", [](TDedOzovedUrad& G, int Row) { G.ClearRows(Row, 1); } },
        { "ClearRect over the row", [](TDedOzovedUrad& G, int Row) { G.ClearRect(0, Row, G.GetColCount() - 1, Row); } },
        { "ClearSelection of the whole row", [](TDedOzovedUrad& G, int Row) {
             G.SetSelection(TGridRect { 0, Row, G.GetColCount() - 1, Row });
             G.ClearSelection();
         } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.RemoveAllNodes();
        FillKeys({ u"a", u"a", u"b", u"b" });
        G.GetGrouping()->SetSummary(true);
        G.Group(1);
        ASSERT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"S", u"H:b/3", u"30", u"40", u"S" }));
        G.GroupSum(1);
        C.Clear(G, 4);
        EXPECT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"S", u"H:b/3", u"30", u"40", u"S" }));
        G.GroupCount(1);
        EXPECT_EQ(G.GetGridCell(1, 4), u"2");
        EXPECT_EQ(G.GetGridCell(1, 8), u"2");
        EXPECT_DOUBLE_EQ(G.ColumnAvg(1, 1, G.GetRowCount() - 1), 25);
        G.UnGroup();
        EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b", u"b" }));
        EXPECT_EQ(Col(2), (TTexts { u"10", u"20", u"30", u"40" }));
    }

    G.GetGrouping()->SetSummary(true);
    G.Group(1);
    G.Clear();
    EXPECT_EQ(G.GetNodeCount(), 0);
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        EXPECT_FALSE(G.IsSummary(r)) << r;
}

// Rows a program puts above the first group's header stand in no group:
// SubGroup gives them no sub-header (it gave the second of two one of its
// own) and SubUnGroup leaves them as they were. With every group removed
// from a grouped grid no row stands in one.
TEST_F(Grouping, RowsAboveTheFirstHeaderTakeNoSubHeader)
{
    Fill({
        { String(), u"a", u"x", u"1" },
        { String(), u"a", u"y", u"2" },
    });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    // H:a, (x,1), (y,2); two rows put above the header.
    G.InsertRows(1, 2);
    G.SetCells(1, 1, u"p");
    G.SetCells(1, 2, u"q");
    const int Rows = G.GetRowCount();
    G.SubGroup(1);
    // One sub-header each for x and y, none for p and q.
    EXPECT_EQ(G.GetRowCount(), Rows + 2);
    EXPECT_EQ(Col(1)[0], u"p");
    EXPECT_EQ(Col(1)[1], u"q");
    EXPECT_FALSE(G.IsNode(1));
    EXPECT_FALSE(G.IsNode(2));
    EXPECT_TRUE(G.IsNode(3));
    G.SubUnGroup(1);
    EXPECT_EQ(G.GetRowCount(), Rows);
    EXPECT_EQ(Col(1), (TTexts { u"p", u"q", u"a", u"x", u"y" }));

    // The group goes with its rows; p and q stay in no group.
    G.RemoveRows(3, 3);
    ASSERT_EQ(G.GetNodeCount(), 0);
    ASSERT_EQ(G.GetGroupColumn(), 1);
    G.SubGroup(1);
    EXPECT_EQ(G.GetRowCount(), Rows - 3);
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(Col(1), (TTexts { u"p", u"q" }));
    G.UnGroup();
}

// A grouped grid that lost every group with its rows still is grouped; the
// rows added after stand in no group and take no sub-header either.
TEST_F(Grouping, RowsOfAGroupedGridWithoutGroupsTakeNoSubHeader)
{
    FillKeys({ u"a", u"b" });
    G.Group(1);
    TIntList All;
    for (int r = 1; r < G.GetRowCount(); ++r)
        All.Add(r);
    G.RemoveRowList(&All);
    ASSERT_EQ(G.GetRowCount(), 1);
    G.AddRow();
    G.AddRow();
    G.SetCells(1, 1, u"x");
    G.SetCells(1, 2, u"x");
    G.SubGroup(1);
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(Col(1), (TTexts { u"x", u"x" }));
}

// A merged area cleared whole goes, also where its cells keep their rows'
// place in a group: the level stays, the merge does not.
TEST_F(Grouping, AMergedAreaClearedWholeGoesWhileItsRowsStayGrouped)
{
    Fill({
        { String(), u"a", u"x", u"1" },
        { String(), u"a", u"x", u"2" },
        { String(), u"b", u"z", u"4" },
    });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    // H:a, (x,1), (x,2), H:b, (z,4).
    G.MergeCells(0, 2, 2, 2);
    ASSERT_TRUE(G.IsMergedCell(1, 3));
    const int Level = G.GetNodeLevel(2);
    G.ClearRect(0, 2, 1, 3);
    for (int r : { 2, 3 })
        for (int c : { 0, 1 }) {
            EXPECT_FALSE(G.IsMergedCell(c, r)) << c << "," << r;
            EXPECT_EQ(G.GetCells(c, r), String()) << c << "," << r;
        }
    EXPECT_EQ(G.GetNodeLevel(2), Level);
    EXPECT_EQ(G.GetNodeLevel(3), Level);
    EXPECT_EQ(G.GetCells(2, 2), u"1");
    G.UnGroup();
}

// Header rows hold little but are rows like any other: a cell written right
// of a header's value, a header colour across the row, a column moved
// through them stay where they are put until the header goes.
TEST_F(Grouping, HeaderRowsTakeCellsAcrossTheRow)
{
    Fill({
        { String(), u"a", u"x", u"1", u"n1", u"e1" },
        { String(), u"a", u"y", u"2", u"n2", u"e2" },
        { String(), u"b", u"z", u"3", u"n3", u"e3" },
    });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.GetGrouping()->SetHeaderColor(TColor(0x00FF00));
    G.SubGroup(1);
    // H:a, H:x, (x), H:y, (y), H:b, H:z, (z); five columns left.
    ASSERT_TRUE(G.IsNode(1) && G.IsNode(2));
    const int Last = G.GetColCount() - 1;
    EXPECT_EQ(G.GetCellProperties(Last, 2)->GetBrushColor(), TColor(0x00FF00));
    G.SetGridCell(Last, 1, u"group note");
    G.SetGridCell(Last, 2, u"sub note");
    G.MoveColumn(Last, 3);
    EXPECT_EQ(G.GetGridCell(3, 1), u"group note");
    EXPECT_EQ(G.GetGridCell(3, 2), u"sub note");
    EXPECT_EQ(G.GetGridCell(3, 3), u"e1");
    EXPECT_EQ(G.GetGridCell(2, 2), u"x"); // the sub-header's value

    G.SubUnGroup(1);
    EXPECT_EQ(G.GetRowCount(), 6);
    EXPECT_EQ(G.GetGridCell(3, 1), u"group note");
    EXPECT_EQ(Col(3), (TTexts { u"group note", u"e1", u"e2", String(), u"e3" }));
    EXPECT_EQ(Col(1), (TTexts { u"a", u"x", u"y", u"b", u"z" })); // group values, sub-keys back
}

// Node rows as "N<level>:<column 1><column 2>/<span>", other rows as their
// column-2 text, rows in view only.
TTexts Outline(TDedOzovedUrad& G)
{
    TTexts r;
    for (int i = G.GetFixedRows(); i < G.GetRowCount() - G.GetFixedFooters(); ++i) {
        if (G.GetRowHeights(i) == 0)
            continue;
        if (G.IsNode(i))
            r.push_back(u"N" + IntToStr(G.GetNodeLevel(i)) + u":" + G.GetGridCell(1, i) + G.GetGridCell(2, i) + u"/"
                + IntToStr(G.GetNodeSpan(i)));
        else
            r.push_back(G.IsSummary(i) ? String(u"S") : G.GetGridCell(2, i));
    }
    return r;
}

// A contracted group keeps its rows: kept out of view (ftHide) they come
// back below their own header, past the sub-headers now above them; kept at
// height 0 (ftSuppress) they are rows of the grid and get sub-groups too.
// Either way the group stays contracted, and the sub-groups go again
// without a trace, leaving a contracted group contracted.
TEST_F(Grouping, SubGroupsAndAContractedGroup)
{
    const struct {
        TGridFilterType Type;
        TTexts Sub;
    } Cases[] = {
        { ftHide,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"N1:b/3", u"3", u"4", u"N1:c/3", u"N2:q/2", u"5" } },
        { ftSuppress,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"N1:b/5", u"N2:z/2", u"3", u"N2:w/2", u"4", u"N1:c/3",
                u"N2:q/2", u"5" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Type));
        TDedOzovedUrad G { nullptr };
        G.SetFilterType(Case.Type);
        const TTexts Keys[] = { { u"a", u"x", u"1" }, { u"a", u"y", u"2" }, { u"b", u"z", u"3" }, { u"b", u"w", u"4" },
            { u"c", u"q", u"5" } };
        G.SetColCount(4);
        G.SetRowCount(6);
        G.SetFixedRows(1);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                G.SetCellEx(c + 1, r + 1, Keys[r][std::size_t(c)]);
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1);
        const TTexts Grouped = Outline(G);
        G.ContractNode(4);
        G.SubGroup(1);
        EXPECT_TRUE(G.GetNodeState(6));
        G.ExpandAll();
        EXPECT_EQ(Outline(G), Case.Sub);
        G.ContractNode(6);
        G.SubUnGroup(1);
        EXPECT_TRUE(G.GetNodeState(4));
        G.ExpandAll();
        EXPECT_EQ(Outline(G), Grouped);
        EXPECT_EQ(G.GetNodeCount(), 3);
        for (int r : { 2, 3, 5, 6, 8 })
            EXPECT_EQ(G.GetGridCell(1, r), Keys[G.GetGridCell(2, r)[0] - u'1'][1]) << r;
    }
}

// A display handler that builds the shown text from the cell it is asked
// for finds every cell still stored while SubGroup and SubUnGroup read it:
// the sub-headers take the values as shown, and the rows get them back.
TEST_F(Grouping, SubGroupsReadCellsThroughAHandlerThatReadsItsOwnCell)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"x", u"2" }, { String(), u"a", u"y", u"3" },
        { String(), u"a", u"y", u"4" }, { String(), u"a", u"z", u"5" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.OnGetDisplText = [this](TObject*, int ACol, int ARow, String& Value) {
        Value = AnsiUpperCase(G.GetGridCell(ACol, ARow));
    };
    G.SubGroup(1);
    EXPECT_EQ(Outline(G), (TTexts { u"N1:a/9", u"N2:X/3", u"1", u"2", u"N2:Y/3", u"3", u"4", u"N2:Z/2", u"5" }));
    G.SubUnGroup(1);
    EXPECT_EQ(Col(1), (TTexts { u"a", u"X", u"X", u"Y", u"Y", u"Z" }));
}

// A new header row gets slots for its own cells only, the row in view it
// stands in, also below a contracted group; no stored row is made past the
// grid's rows.
TEST_F(Grouping, SubHeadersAreNarrowedInTheirOwnRowsBelowAContractedGroup)
{
    std::vector<TTexts> Rows;
    for (const char16_t* Keys : { u"ax", u"ay", u"bz", u"bw", u"cq", u"cr" }) {
        TTexts Row(12, u"e");
        Row[0] = String();
        Row[1] = String(1, Keys[0]);
        Row[2] = String(1, Keys[1]);
        Rows.push_back(Row);
    }
    Fill(Rows);
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1); // H:a, 2 rows, H:b, 2 rows, H:c, 2 rows
    G.ContractNode(4);
    G.SubGroup(1);
    ASSERT_EQ(Outline(G), (TTexts { u"N1:a/5", u"N2:x/2", u"e", u"N2:y/2", u"e", u"N1:b/3", u"N1:c/5", u"N2:q/2", u"e",
                              u"N2:r/2", u"e" }));
    EXPECT_LE(G.GetStoredRowCount(), G.GetRowCount());
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (G.IsNode(r) && G.GetNodeLevel(r) == 2) {
            SCOPED_TRACE(r);
            EXPECT_EQ(G.GetStoredColCount(r), 3);
        } else if (!G.IsNode(r)) {
            EXPECT_EQ(G.GetGridCell(10, r), u"e") << r;
        }
}

// Modified, disabled and selected rows stay so through SubGroup, also in a
// contracted group whose rows are stored while the sub-headers come in.
TEST_F(Grouping, SubGroupsKeepEveryRowsFlags)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"y", u"2" }, { String(), u"b", u"z", u"3" },
        { String(), u"b", u"w", u"4" }, { String(), u"c", u"q", u"5" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.GetShowModified()->SetEnabled(true);
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.GetMouseActions()->SetRowSelectPersistent(true);
    G.Group(1); // H:a "1" "2" H:b "3" "4" H:c "5", the ids in column 2
    G.ContractNode(4);
    G.SetRowModified(3, true);
    G.SetRowEnabled(5, false);
    G.SetRowSelect(8, true);
    G.SubGroup(1);
    // The ids of the stored rows whose flag is set.
    auto Flagged = [this](auto Flag) {
        TTexts Ids;
        for (int r = 0; r < G.TotalRowCount(); ++r)
            if (Flag(r))
                Ids.push_back(G.CellByRealRow(2, r));
        return Ids;
    };
    EXPECT_EQ(Flagged([this](int r) { return G.GetRowModified(r); }), TTexts { u"2" });
    EXPECT_EQ(Flagged([this](int r) { return !G.GetRowEnabled(r); }), TTexts { u"3" });
    EXPECT_EQ(Flagged([this](int r) { return G.GetRowSelect(r); }), TTexts { u"5" });
}

// Under an active hide filter sub-groups come and go without losing a
// value: the filtered row stays out of view while the filter is on, and
// every row is back in its place with its value once the filter is off.
TEST_F(Grouping, SubGroupsComeAndGoUnderAHideFilter)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"x", u"2" }, { String(), u"a", u"y", u"3" },
        { String(), u"b", u"z", u"4" } });
    G.SetFilterType(ftHide);
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    // Sub-key in column 1, number in column 2.
    auto Rows = [&] {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            r.push_back(G.IsNode(i) ? u"H" : G.GetGridCell(1, i) + G.GetGridCell(2, i));
        return r;
    };
    const TTexts Grouped = Rows();
    ASSERT_EQ(Grouped, (TTexts { u"H", u"x1", u"x2", u"y3", u"H", u"z4" }));
    G.GetFilter()->Add(2, u"!2", foNONE);
    G.SetFilterActive(true);
    const TTexts Filtered = Rows();
    ASSERT_EQ(Filtered, (TTexts { u"H", u"x1", u"y3", u"H", u"z4" }));
    G.SubGroup(1);
    G.SubUnGroup(1);
    EXPECT_EQ(Rows(), Filtered);
    G.SetFilterActive(false);
    EXPECT_EQ(Rows(), Grouped);
}

// Rows a hide filter keeps out take their sub-groups as the rows in view
// do: when the filter goes they come back inside their own sub-group, and
// SubUnGroup gives every row its own value back.
TEST_F(Grouping, SubGroupsUnderAHideFilterTakeTheFiltersRowsToo)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"y", u"2" }, { String(), u"a", u"x", u"3" },
        { String(), u"b", u"z", u"4" } });
    G.SetFilterType(ftHide);
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.GetFilter()->Add(2, u"!2", foNONE);
    G.SetFilterActive(true);
    G.SubGroup(1);
    G.SetFilterActive(false);
    // Each number under the sub-header of its own key.
    TTexts Rows;
    String Key;
    for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
        if (!G.IsNode(i))
            Rows.push_back(Key + G.GetGridCell(2, i));
        else if (const String Sub = G.GetGridCell(2, i); !Sub.empty())
            Key = Sub;
    EXPECT_EQ(Rows, (TTexts { u"x1", u"y2", u"x3", u"z4" }));
    G.SubUnGroup(1);
    G.UnGroup();
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"a", u"b" }));
    EXPECT_EQ(Col(2), (TTexts { u"x", u"y", u"x", u"z" }));
    EXPECT_EQ(Col(3), (TTexts { u"1", u"2", u"3", u"4" }));
}

// A contracted group's rows stay as they are through SubGroup, those a
// hide filter keeps out among them: expanded, the group still leaves them
// out, and the filter switched off brings them back.
TEST_F(Grouping, SubGroupsLeaveTheFiltersRowsOfAContractedGroupWithTheFilter)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"y", u"2" }, { String(), u"b", u"z", u"3" },
        { String(), u"b", u"z", u"4" } });
    G.SetFilterType(ftHide);
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1); // H:a 1 2 H:b 3 4
    G.GetFilter()->Add(2, u"!2", foNONE);
    G.SetFilterActive(true);
    G.ContractNode(1);
    G.SubGroup(1);
    G.ExpandNode(1);
    auto Numbers = [&] {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            if (!G.IsNode(i))
                r.push_back(G.GetGridCell(2, i));
        return r;
    };
    EXPECT_EQ(Numbers(), (TTexts { u"1", u"3", u"4" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Numbers(), (TTexts { u"1", u"2", u"3", u"4" }));
}

// UnGroup under a hide filter leaves the filter's rows out of view; they
// come back with their group's value when the filter goes.
TEST_F(Grouping, UnGroupUnderAHideFilterKeepsItsRowsOut)
{
    FillKeys({ u"a", u"a", u"b" });
    G.Group(1); // H:a 10 20 H:b 30, the names in column 2
    G.GetFilter()->Add(2, u"!n2", foNONE);
    G.SetFilterActive(true);
    G.UnGroup();
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n3" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3" }));
    EXPECT_EQ(Col(1), (TTexts { u"a", u"a", u"b" }));
}

// A row the program hid stays out while grouped and comes back where it
// was, with its key.
TEST_F(Grouping, GroupAndUnGroupKeepAHiddenRowAndItsKey)
{
    FillKeys({ u"a", u"b", u"a" });
    G.HideRow(2);
    G.Group(1);
    G.UnGroup();
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n3" }));
    G.UnHideRowsAll();
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3" }));
    EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"a" }));
}

// Under a hide filter too: the rows the filter and the program took out
// are grouped by their own keys and come back with them.
TEST_F(Grouping, GroupAndUnGroupUnderAFilterKeepTheRowsOutOfViewAndTheirKeys)
{
    FillKeys({ u"a", u"b", u"a", u"b" });
    G.GetFilter()->Add(3, u"!n4", foNONE);
    G.SetFilterActive(true);
    G.HideRow(2);
    G.Group(1);
    G.UnGroup();
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n3" }));
    G.SetFilterActive(false);
    G.UnHideRowsAll();
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
    EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"a", u"b" }));
}

// Rows a filter alone took out of view (none hidden by the program) are out
// of view again after grouping, and after grouping there and back.
TEST_F(Grouping, GroupAndUnGroupUnderAFilterAloneKeepTheRowsOut)
{
    FillKeys({ u"a", u"b", u"a", u"b" });
    G.GetFilter()->Add(3, u"n2", foNONE);
    G.SetFilterActive(true);
    ASSERT_EQ(Col(3), (TTexts { u"n2" }));
    G.Group(1);
    EXPECT_EQ(G.NumHiddenRows(), 3);
    G.UnGroup();
    EXPECT_EQ(Col(3), (TTexts { u"n2" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3", u"n4" }));
}

// A group's check box sets the boxes of its own rows, those a filter took
// out too, and no row of the next group; a child's box sets the group's
// from all of its rows.
TEST_F(Grouping, AGroupsCheckBoxUnderAFilterSetsItsOwnRows)
{
    FillKeys({ u"a", u"a", u"a", u"b", u"b" });
    G.Group(1); // H:a 10 20 30 H:b 40 50, the names in column 2
    G.GetGrouping()->SetAutoCheckGroup(true);
    G.AddCheckBoxColumn(1, false, false);
    G.GetFilter()->Add(2, u"!n2", foNONE);
    G.SetFilterActive(true); // H:a n1 n3 H:b n4 n5
    ASSERT_EQ(Col(2), (TTexts { u"", u"n1", u"n3", u"", u"n4", u"n5" }));
    // The boxes of n1 .. n5, read by their stored rows while rows are
    // hidden.
    auto Checked = [&] {
        TTexts r;
        for (int Stored : { 2, 3, 4, 6, 7 })
            r.push_back(G.IsChecked(1, Stored) ? u"+" : u"-");
        return r;
    };
    G.ToggleCheckBox(1, 1); // group a
    EXPECT_EQ(Checked(), (TTexts { u"+", u"+", u"+", u"-", u"-" }));
    G.ToggleCheckBox(1, 5); // n4 alone
    EXPECT_EQ(Checked(), (TTexts { u"+", u"+", u"+", u"+", u"-" }));
    G.SetFilterActive(false);
    ASSERT_EQ(Col(2), (TTexts { u"", u"n1", u"n2", u"n3", u"", u"n4", u"n5" }));
    EXPECT_EQ(Checked(), (TTexts { u"+", u"+", u"+", u"+", u"-" }));
    TCheckBoxState A = cbUnchecked, B = cbChecked;
    G.GetCheckBoxState(1, 1, A);
    G.GetCheckBoxState(1, 5, B);
    EXPECT_EQ(A, cbChecked);
    EXPECT_EQ(B, cbGrayed);
}

// Under a filter that suppresses rows, the rows it took out stay out of
// view when the sub-groups go and a group is closed and opened again.
TEST_F(Grouping, SubGroupsGoUnderASuppressingFilter)
{
    G.SetFilterType(ftSuppress);
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"y", u"2" }, { String(), u"b", u"z", u"3" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.SubGroup(1);
    G.NarrowDown(u"2", 2); // takes the rows of ids 1 and 3
    G.SubUnGroup(1);       // H:a, 1, 2, H:b, 3
    G.ContractNode(1);
    G.ExpandNode(1);
    EXPECT_EQ(G.GetRowHeights(2), 0);
    EXPECT_GT(G.GetRowHeights(3), 0);
    EXPECT_EQ(G.GetRowHeights(5), 0);
}

// A footer row is no data row: sub-grouping leaves its cells alone and the
// closing summary row goes above it.
TEST_F(Grouping, SubGroupsLeaveTheFooterAlone)
{
    FillKeys({ u"a", u"a", u"b" }, true);
    G.Group(1);
    G.GetGrouping()->SetSummary(true);
    G.SubGroup(1);
    EXPECT_EQ(Outline(G), (TTexts { u"N1:a/5", u"N2:10/2", u"n1", u"N2:20/2", u"n2", u"N1:b/3", u"N2:30/2", u"n3",
                              u"S" }));
    EXPECT_EQ(G.GetGridCell(1, G.GetRowCount() - 1), u"foot2");
}

// A second level of sub-groups goes again with every span as it was.
TEST_F(Grouping, ASecondLevelOfSubGroupsComesAndGoes)
{
    Fill({ { String(), u"a", u"x", u"1" }, { String(), u"a", u"x", u"2" }, { String(), u"a", u"y", u"3" },
        { String(), u"b", u"z", u"4" } });
    G.GetSortSettings()->SetAutoSortForGrouping(false);
    G.Group(1);
    G.SubGroup(1);
    const TTexts OneLevel = Outline(G);
    ASSERT_EQ(OneLevel, (TTexts { u"N1:a/6", u"N2:x/3", u"1", u"2", u"N2:y/2", u"3", u"N1:b/3", u"N2:z/2", u"4" }));
    G.SubGroup(2);
    EXPECT_EQ(G.GetNodeSpan(1), 9);
    EXPECT_EQ(G.GetNodeLevel(3), 3);
    G.SubUnGroup(2);
    EXPECT_EQ(Outline(G), OneLevel);
    EXPECT_EQ(G.GetSubNodeCount(1), 2);
}

TEST_F(Grouping, SubGroupOnFewerThanTwoRowsDoesNothing)
{
    FillKeys({ u"a" });
    G.SubGroup(1);
    EXPECT_EQ(G.GetRowCount(), 2);
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(G.GetGridCell(1, 1), u"a");
}

// Merged summaries merge summary rows only: without summary rows the last
// data row of a group keeps its cells.
TEST_F(Grouping, MergedSummariesLeaveDataRowsAlone)
{
    FillKeys({ u"a", u"a", u"b" });
    G.GetGrouping()->SetMergeSummary(true);
    G.Group(1);
    for (int r = 1; r < G.GetRowCount(); ++r)
        EXPECT_FALSE(G.IsMergedCell(1, r)) << r;
    G.UnGroup();
    G.GetGrouping()->SetSummary(true);
    G.GetGrouping()->SetMergeHeader(true);
    G.Group(1);
    EXPECT_TRUE(G.IsMergedCell(1, 1));  // header
    EXPECT_FALSE(G.IsMergedCell(1, 2)); // data
    EXPECT_TRUE(G.IsMergedCell(1, 4));  // summary
    EXPECT_TRUE(G.IsMergedCell(1, 7));  // the last summary
    G.SplitGroupRows();
    EXPECT_FALSE(G.IsMergedCell(1, 1));
    EXPECT_FALSE(G.IsMergedCell(1, 4));
    G.MergeGroupRows();
    EXPECT_TRUE(G.IsMergedCell(1, 4));
}

// Group's own sort under a filter: the rows the filter (each pass of a
// narrow-down) and the program took out of view stay out through Group and
// UnGroup, with their own keys. The sort moves the rows round in cycles, so
// the rows to take out again stand in no order the passes had.
TEST_F(Grouping, GroupsOwnSortUnderAFilterKeepsTheRowsOutOfView)
{
    const TTexts Keys { u"x", u"y", u"x", u"z", u"y", u"x", u"z", u"y" };
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Out;
        TTexts InView;
    } Cases[] = {
        { "filter", [](TDedOzovedUrad& G) {
             G.GetFilter()->Add(3, u"!n2 & !n3", foNONE);
             G.SetFilterActive(true);
         }, { u"n1", u"n4", u"n5", u"n6", u"n7", u"n8" } },
        { "filter and a row the program hid", [](TDedOzovedUrad& G) {
             G.GetFilter()->Add(3, u"!n2 & !n3", foNONE);
             G.SetFilterActive(true);
             G.HideRow(7); // n7
         }, { u"n1", u"n4", u"n5", u"n6", u"n8" } },
        { "two filter levels", [](TDedOzovedUrad& G) {
             TIntList List;
             List.SetValues({ 2, 6 }); // n2 n6
             G.HideRowList(&List);
             List.SetValues({ 2, 6 }); // n3 n8, as they stand in view now
             G.HideRowList(&List);
         }, { u"n1", u"n4", u"n5", u"n7" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FillKeys(Keys);
        G.GetFilter()->Clear();
        G.GetSortSettings()->SetAutoSortForGrouping(true);
        Case.Out(G);
        ASSERT_EQ(Col(3), Case.InView);
        auto InView = [&] {
            TTexts Names;
            for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                if (!G.IsNode(r))
                    Names.push_back(G.GetGridCell(G.GetGroupColumn() >= 0 ? 2 : 3, r));
            std::sort(Names.begin(), Names.end());
            return Names;
        };
        G.Group(1);
        EXPECT_EQ(InView(), Case.InView);
        G.UnGroup();
        EXPECT_EQ(InView(), Case.InView);
        // The levels give their rows back themselves; UnHideRowsAll then
        // the program's.
        G.SetFilterActive(false);
        G.RemoveAllFilters();
        G.UnHideRowsAll();
        G.GetFilter()->Clear();
        const TTexts All = Col(3), Now = Col(1);
        ASSERT_EQ(All.size(), Keys.size());
        for (std::size_t i = 0; i < All.size(); ++i)
            EXPECT_EQ(Now[i], Keys[std::size_t(All[i][1] - u'1')]) << StringToUtf8(All[i]);
    }
}

// Group's own sort keys each row by the value the groups go by, the row's
// own text in the grouped column, also where a merged area covers that
// cell and shows another text: each value makes one group, and UnGroup
// gives every row its own value back.
TEST_F(Grouping, GroupsOwnSortKeysCoveredCellsByTheirOwnValue)
{
    const struct {
        const char* Name;
        int Col, Row, SpanX, SpanY;
        bool Virtual;
    } Cases[] = {
        { "across the row, from the column left", 1, 2, 2, 1, true },
        { "across the row, stored texts sorted", 1, 2, 2, 1, false },
        { "down the column", 2, 2, 1, 2, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({ { String(), u"p", u"x", u"n1" }, { String(), u"q", u"y", u"n2" }, { String(), u"r", u"x", u"n3" },
            { String(), u"s", u"y", u"n4" }, { String(), u"t", u"a", u"n5" } });
        G.GetSortSettings()->SetSortOnVirtualCells(C.Virtual);
        G.GetSortSettings()->SetAutoSortForGrouping(true);
        G.MergeCells(C.Col, C.Row, C.SpanX, C.SpanY);
        const int Covered = C.SpanY > 1 ? 3 : 2; // its own text and the area's differ
        ASSERT_NE(G.GetCellEx(2, Covered), G.GetGridCell(2, Covered));
        G.Group(2);
        EXPECT_EQ(G.GetNodeCount(), 3);
        G.UnGroup();
        G.SplitAllCells();
        const TTexts Names = Col(3), Keys = Col(2);
        const TTexts Own { u"x", u"y", u"x", u"y", u"a" };
        ASSERT_EQ(Names.size(), Own.size());
        for (std::size_t i = 0; i < Names.size(); ++i)
            EXPECT_EQ(Keys[i], Own[std::size_t(Names[i][1] - u'1')]) << StringToUtf8(Names[i]);
    }
}

// A program's bulk removals name shown rows: a group header goes only with
// every row of its group (its rows would stay behind without their value).
// A run that holds a header without all of its rows goes not at all; from a
// list, or from the rows selected (or left unselected) in a range, the
// header alone stays and the other rows named go.
TEST_F(Grouping, BulkRemovalsLeaveAHeaderWhoseRowsStay)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove;
        TTexts Layout;
    } const Cases[] = {
        // H:a 10 20 H:b 30 40 50 at shown rows 1 .. 7.
        { "DeleteRowsCore", [](TDedOzovedUrad& G) { G.DeleteRowsCore(3, 2); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "RemoveRowsEx", [](TDedOzovedUrad& G) { G.RemoveRowsEx(3, 2); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "DeleteDisplayRows", [](TDedOzovedUrad& G) { G.DeleteDisplayRows(3, 2); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "CutLoadedRows", [](TDedOzovedUrad& G) { G.CutLoadedRows(TDisplayRow(3), 5); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "RemoveRowsEx of a whole group", [](TDedOzovedUrad& G) { G.RemoveRowsEx(1, 3); },
            { u"H:b/4", u"n3", u"n4", u"n5" } },
        { "RemoveRowList", [](TDedOzovedUrad& G) {
             TIntList L;
             for (int r : { 5, 4, 2 })
                 L.Add(r);
             G.RemoveRowList(&L);
         },
            { u"H:a/2", u"n2", u"H:b/3", u"n4", u"n5" } },
        { "RemoveSelectedRows", [](TDedOzovedUrad& G) {
             G.GetMouseActions()->SetDisjunctRowSelect(true);
             for (int r : { 1, 2, 4, 7 })
                 G.SetRowSelect(r, true);
             G.RemoveSelectedRows();
         },
            { u"H:a/2", u"n2", u"H:b/3", u"n3", u"n4" } },
        { "RemoveSelectedRows, a range over a header", [](TDedOzovedUrad& G) {
             G.GetMouseActions()->SetDisjunctRowSelect(false);
             G.SetSelection(TGridRect { 1, 3, 2, 5 });
             G.RemoveSelectedRows();
         },
            { u"H:a/2", u"n1", u"H:b/3", u"n4", u"n5" } },
        { "RemoveUnSelectedRows, a range inside a group", [](TDedOzovedUrad& G) {
             G.GetMouseActions()->SetDisjunctRowSelect(false);
             G.SetSelection(TGridRect { 1, 5, 2, 5 });
             G.RemoveUnSelectedRows();
         },
            { u"H:b/2", u"n3" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        FillKeys({ u"a", u"a", u"b", u"b", u"b" });
        G.Group(1);
        ASSERT_EQ(Layout(2), (TTexts { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" }));
        c.Remove(G);
        EXPECT_EQ(Layout(2), c.Layout);
        // Every row left keeps its group's value.
        G.UnGroup();
        const TTexts Keys = Col(1), Names = Col(3);
        for (std::size_t i = 0; i < Names.size(); ++i)
            EXPECT_EQ(Keys[i], Names[i] == u"n1" || Names[i] == u"n2" ? u"a" : u"b") << StringToUtf8(Names[i]);
    }
}

// Rows a program moves or exchanges stay within their groups: a move or an
// exchange that would take a row into another group, or a header out of
// its place, is refused and leaves the grid as it was.
TEST_F(Grouping, ProgramMovesAcrossGroupsAreRefused)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Move;
        TTexts Layout;
    } const Cases[] = {
        { "MoveRows into the next group", [](TDedOzovedUrad& G) { G.MoveRows(2, 6, 2); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "MoveRows of a header", [](TDedOzovedUrad& G) { G.MoveRows(4, 1, 1); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "MoveRows within a group", [](TDedOzovedUrad& G) { G.MoveRows(5, 8, 1); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n4", u"n5", u"n3" } },
        { "SortSwapRows across groups", [](TDedOzovedUrad& G) { G.SortSwapRows(2, 6); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "SortSwapRows of a header", [](TDedOzovedUrad& G) { G.SortSwapRows(4, 5); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n3", u"n4", u"n5" } },
        { "SortSwapRows within a group", [](TDedOzovedUrad& G) { G.SortSwapRows(5, 7); },
            { u"H:a/3", u"n1", u"n2", u"H:b/4", u"n5", u"n4", u"n3" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        FillKeys({ u"a", u"a", u"b", u"b", u"b" });
        G.Group(1);
        c.Move(G);
        EXPECT_EQ(Layout(2), c.Layout);
        G.UnGroup();
    }
}

// A row a program appends joins the last group, as a row inserted after
// the last row does; with the last-row footer it comes before the footer.
TEST_F(Grouping, AnAppendedRowJoinsTheLastGroup)
{
    FillKeys({ u"a", u"b" });
    G.Group(1);
    G.AppendGridRow();
    EXPECT_EQ(Layout(2), (TTexts { u"H:a/2", u"n1", u"H:b/3", u"n2", u"" }));
    G.SetCells(2, 5, u"n3");
    G.UnGroup();
    EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"b" }));
    EXPECT_EQ(Col(3), (TTexts { u"n1", u"n2", u"n3" }));
}

// Duplicates are found among the data rows: a header shows its group's
// value in a data column, and a data row reading the same text there is
// no copy of anything, so it stays; headers neither count nor go.
TEST_F(Grouping, RemoveDuplicatesComparesDataRowsOnly)
{
    FillKeys({ u"a", u"a", u"b", u"a" });
    G.Group(1);
    ASSERT_EQ(Layout(1), (TTexts { u"H:a/3", u"10", u"20", u"H:b/2", u"30", u"H:a/2", u"40" }));
    G.SetCells(1, 2, u"a");
    G.SetCells(1, 3, u"x");
    G.SetCells(1, 5, u"X");
    // In case nothing is a copy; in any case X goes after x.
    for (const bool DoCase : { true, false }) {
        SCOPED_TRACE(DoCase);
        G.RemoveDuplicates(1, DoCase);
        EXPECT_EQ(Layout(1), DoCase ? (TTexts { u"H:a/3", u"a", u"x", u"H:b/2", u"X", u"H:a/2", u"40" })
                                    : (TTexts { u"H:a/3", u"a", u"x", u"H:b/1", u"H:a/2", u"40" }));
    }
}

// A row inserted below a contracted group, before the next header or after
// the last row, does not join the closed group (it would vanish into it):
// it stands in no group, as a row above the first header does. SubGroup
// gives it no sub-header and UnGroup no group's value, hiding or suppressing
// the closed group's rows alike.
TEST_F(Grouping, ARowInsertedBelowAContractedGroupStandsInNoGroup)
{
    const struct {
        const char* Name;
        TGridFilterType Type;
        int Closed;   // the header contracted; the row goes below its group
        TTexts Sub;   // the outline once sub-grouped
        TTexts Keys;  // the grouped column after UnGroup
        TTexts Names; // column 3 after UnGroup
    } Cases[] = {
        { "before the next header, hiding", ftHide, 1,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"new", u"N1:b/3", u"N2:z/2", u"3" },
            { u"a", u"a", u"", u"b" }, { u"1", u"2", u"new", u"3" } },
        { "before the next header, suppressing", ftSuppress, 1,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"new", u"N1:b/3", u"N2:z/2", u"3" },
            { u"a", u"a", u"", u"b" }, { u"1", u"2", u"new", u"3" } },
        { "after the last row, hiding", ftHide, 4,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"N1:b/3", u"N2:z/2", u"3", u"new" },
            { u"a", u"a", u"b", u"" }, { u"1", u"2", u"3", u"new" } },
        { "after the last row, suppressing", ftSuppress, 4,
            { u"N1:a/5", u"N2:x/2", u"1", u"N2:y/2", u"2", u"N1:b/3", u"N2:z/2", u"3", u"new" },
            { u"a", u"a", u"b", u"" }, { u"1", u"2", u"3", u"new" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G { nullptr };
        G.SetFilterType(C.Type);
        G.SetColCount(4);
        G.SetRowCount(4);
        G.SetFixedRows(1);
        const TTexts Rows[] = { { u"a", u"x", u"1" }, { u"a", u"y", u"2" }, { u"b", u"z", u"3" } };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                G.SetCellEx(c + 1, r + 1, Rows[r][std::size_t(c)]);
        G.GetSortSettings()->SetAutoSortForGrouping(false);
        G.Group(1); // H:a, 1, 2, H:b, 3
        G.ContractNode(C.Closed);
        // Below the closed group: the next header's shown row, or the end.
        int At = G.GetRowCount();
        for (int r = C.Closed + 1; r < G.GetRowCount(); ++r)
            if (G.IsNode(r)) {
                At = r;
                break;
            }
        G.InsertRows(At, 1);
        G.SetCells(1, At, u"w");
        G.SetCells(2, At, u"new");
        G.ExpandAll();
        G.SubGroup(1);
        EXPECT_EQ(Outline(G), C.Sub);
        G.SubUnGroup(1);
        G.UnGroup();
        auto Column = [&G](int c) {
            TTexts r;
            for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
                r.push_back(G.GetGridCell(c, i));
            return r;
        };
        EXPECT_EQ(Column(1), C.Keys);
        EXPECT_EQ(Column(2), (C.Keys[2].empty() ? TTexts { u"x", u"y", u"w", u"z" } : TTexts { u"x", u"y", u"z", u"w" }));
        EXPECT_EQ(Column(3), C.Names);
    }
}

// A grouped grid whose data rows a filter took out of view, or a removal
// took away, holds its header row and the group headers alone; ungrouping
// takes it down to the header row, which stays the fixed row through
// grouping anew and through rows added after ungrouping.
TEST_F(Grouping, AGroupedGridEmptiedOfDataRowsKeepsItsHeaderRow)
{
    using TAct = std::function<void(TDedOzovedUrad&)>;
    const struct {
        const char* Name;
        TAct Empty;
        bool RowsStored; // the data rows are out of view, not gone
    } Empties[] = {
        { "a filter pass", [](TDedOzovedUrad& G) {
              TFilterData* F = G.GetFilter()->Add();
              F->SetColumn(2);
              F->SetCondition(u"none");
              F->SetMethod(fmLiteral);
              F->SetData(fcNormal);
              G.ApplyFilter();
          }, true },
        { "a removal", [](TDedOzovedUrad& G) {
              TIntList List;
              for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                  if (!G.IsNode(r))
                      List.Add(r);
              G.RemoveRowList(&List);
          }, false },
    };
    const struct {
        const char* Name;
        TAct Then;
    } Thens[] = {
        { "Group", [](TDedOzovedUrad& G) { G.Group(1); } },
        { "UnGroup, AddRow", [](TDedOzovedUrad& G) {
              G.UnGroup();
              G.AddRow();
          } },
        { "UnGroup, InsertRows", [](TDedOzovedUrad& G) {
              G.UnGroup();
              G.InsertRows(1, 1);
          } },
    };
    for (const auto& E : Empties)
        for (const auto& T : Thens) {
            SCOPED_TRACE(std::string(E.Name) + ", then " + T.Name);
            G.UnGroup();
            G.RemoveAllFilters();
            G.UnHideRowsAll();
            G.GetFilter()->Clear();
            FillKeys({ u"a", u"b", u"a" });
            G.Group(1);
            E.Empty(G);
            ASSERT_EQ(G.GetRowCount(), 1 + G.GetNodeCount());
            T.Then(G);
            // Grouping nothing leaves the grid ungrouped, with its header row
            // alone (which the platform then cannot hold fixed).
            const bool Grouped = std::string(T.Name) == "Group" && E.RowsStored;
            EXPECT_EQ(G.GetGroupColumn(), Grouped ? 1 : -1);
            EXPECT_EQ(G.GetFixedRows(), 1);
            if (G.GetRowCount() > 1) {
                EXPECT_EQ(G.TCustomGrid::GetFixedRows(), 1);
            }
            EXPECT_FALSE(G.IsNode(0));
            EXPECT_EQ(Row(0), Grouped ? (TTexts { u"H0", u"H2", u"H3" }) : (TTexts { u"H0", u"H1", u"H2", u"H3" }));
            if (std::string(T.Name) != "Group") {
                EXPECT_GE(G.GetRow(), 1);
            }
            EXPECT_LT(G.GetRow(), G.GetRowCount());
        }
}

// Clearing takes the nodes away, and a grouped grid's headers are nodes.
// Clear and ClearNormalCells keep the grid's shape: its counts stay, the
// headers and summaries stay as emptied rows, the grouped column out, and
// UnGroup then brings the column back beside them. ClearAll, which gives
// every line back, ungroups first, so only the data rows stay.
TEST_F(Grouping, ClearingAGroupedGridKeepsItsShapeButClearAllUngroups)
{
    const struct {
        const char* Name;
        void (TDedOzovedUrad::*Clear)();
        bool Summary, Sub;
        int Rows;        // the rows below the fixed row as grouped, the footer's included
        bool FooterKept; // the footer's row is no normal row
    } Cases[] = {
        // Four groups of a row each, and the footer's row.
        { "Clear", &TDedOzovedUrad::Clear, false, false, 9, false },
        { "Clear with summaries", &TDedOzovedUrad::Clear, true, false, 13, false },
        { "Clear with sub-groups", &TDedOzovedUrad::Clear, false, true, 13, false },
        // Without fixed columns it takes the nodes away too.
        { "ClearNormalCells with summaries", &TDedOzovedUrad::ClearNormalCells, true, false, 13, true },
        { "ClearAll", &TDedOzovedUrad::ClearAll, false, false, 5, false },
        { "ClearAll with summaries and sub-groups", &TDedOzovedUrad::ClearAll, true, true, 5, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.UnGroup();
        FillKeys({ u"a", u"b", u"a", u"c" }, true);
        G.GetGrouping()->SetSummary(C.Summary);
        G.Group(1);
        if (C.Sub)
            G.SubGroup(2);
        const bool All = C.Clear == &TDedOzovedUrad::ClearAll;
        if (!All) {
            ASSERT_EQ(G.GetRowCount(), C.Rows + 1);
        }
        (G.*C.Clear)();
        EXPECT_EQ(G.GetGroupColumn(), All ? -1 : 1);
        const int Cols = All ? 4 : 3;
        EXPECT_EQ(G.GetColCount(), Cols);
        EXPECT_EQ(G.GetNodeCount(), 0);
        ASSERT_EQ(G.GetRowCount(), C.Rows + 1);
        const int Footer = C.Rows;
        for (int r = 1; r < Footer; ++r) {
            EXPECT_FALSE(G.IsSummary(r)) << r;
            EXPECT_EQ(Row(r), (TTexts(std::size_t(Cols)))) << r;
        }
        EXPECT_EQ(Row(Footer), C.FooterKept ? (TTexts { String(), u"foot2", u"foot3" }) : TTexts(std::size_t(Cols)));
        // No header is left for UnGroup to take away or to give a value: the
        // column comes back, empty, and the rows stay.
        G.UnGroup();
        EXPECT_EQ(G.GetGroupColumn(), -1);
        EXPECT_EQ(G.GetRowCount(), C.Rows + 1);
        EXPECT_EQ(G.GetColCount(), 4);
        for (int r = 1; r < Footer; ++r)
            EXPECT_EQ(G.GetGridCell(1, r), String()) << r;
    }
}

// A column named by its place before columns moved, while another column
// is grouped: a place right of the grouped one stands one less in the grid,
// and the grouped column itself, out of the grid, reads empty and takes no
// write (its place named the column left of it, which the write overwrote).
TEST_F(Grouping, OriginalPlacesWhileGroupedNameTheirOwnColumns)
{
    const struct {
        const char* Name;
        bool Recorded;  // an order recorded before the move
        bool Moved;     // stored column 1 moved to the last place first
        int Grouped;    // the stored column grouped
        int Stored[4];  // the stored column at each original place, -1 none
    } Cases[] = {
        // Keys, numbers and names in original places 1, 2 and 3.
        { "nothing recorded", false, false, 2, { 0, 1, -1, 2 } },
        { "the order as loaded", true, false, 2, { 0, 1, -1, 2 } },
        // Stored: node, numbers, names, keys; grouped by the numbers.
        { "a moved column", true, true, 1, { 0, 2, -1, 1 } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.UnGroup();
        G.GetColumnOrder()->Clear();
        FillKeys({ u"a", u"b", u"a" });
        if (C.Recorded)
            G.SetColumnOrder();
        if (C.Moved)
            G.MoveColumn(1, 3);
        G.Group(C.Grouped);
        const int DataRow = 2; // row 1 is the first header
        ASSERT_FALSE(G.IsNode(DataRow));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const int Want = C.Stored[k];
            EXPECT_EQ(G.GetOriginalCells(k, DataRow), Want < 0 ? String() : G.GetGridCell(Want, DataRow));
            if (k == 0)
                continue;
            std::vector<TTexts> Was;
            for (int r = 0; r < G.GetRowCount(); ++r)
                Was.push_back(Row(r));
            G.SetOriginalCells(k, DataRow, u"new");
            if (Want >= 0) {
                EXPECT_EQ(G.GetGridCell(Want, DataRow), u"new");
                Was[std::size_t(DataRow)][std::size_t(Want)] = u"new";
            }
            for (int r = 0; r < G.GetRowCount(); ++r)
                EXPECT_EQ(Row(r), Was[std::size_t(r)]) << r;
        }
        // And the other way: the place of the column at each position (an
        // order recorded now, as grouped, when there was none).
        for (int k = 0; k < 4; ++k) {
            if (C.Stored[k] >= 0) {
                EXPECT_EQ(G.ColumnAtPosition(C.Stored[k]), k) << k;
            }
        }
        // Back from the groups, every place names its own column again.
        G.UnGroup();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(G.GetOriginalCells(k, 0), u"H" + IntToStr(k)) << k;
    }
}

// Without a column order recorded a column's place is where it stands:
// grouped, the grouped column's place follows the columns that come and go
// before it, and an order recorded later (by a move) holds it there. Each
// original place names the column standing there, the grouped one nothing
// (its place stayed where Group found it, and a write there went to the
// column left of it).
TEST_F(Grouping, PlacesWithoutARecordedOrderFollowTheGroupedColumn)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
        TTexts Places; // the header at each original place, empty for the grouped column
    } Cases[] = {
        { "nothing changed", [](TDedOzovedUrad&) {}, { u"H0", u"H1", String(), u"H3", u"H4" } },
        { "a column inserted left of it", [](TDedOzovedUrad& g) { g.InsertCols(1, 1), g.SetCellEx(1, 0, u"N"); },
            { u"H0", u"N", u"H1", String(), u"H3", u"H4" } },
        { "a column removed left of it", [](TDedOzovedUrad& g) { g.RemoveCols(1, 1); },
            { u"H0", String(), u"H3", u"H4" } },
        { "a column inserted, then one moved", [](TDedOzovedUrad& g) {
             g.InsertCols(1, 1), g.SetCellEx(1, 0, u"N"), g.MoveColumn(3, 1);
         }, { u"H0", u"N", u"H1", String(), u"H3", u"H4" } },
        // H1 moved to the end: H0, the grouped column, H3, H4, H1; the
        // order recorded anew holds them so.
        { "a column moved, then the order recorded again", [](TDedOzovedUrad& g) {
             g.MoveColumn(1, 3), g.SetColumnOrder();
         }, { u"H0", String(), u"H3", u"H4", u"H1" } },
        // A text without an order takes the columns back to their first
        // order: H1 moved back in front lands right of the grouped column.
        { "a column moved, then a state text without an order", [](TDedOzovedUrad& g) {
             g.MoveColumn(1, 3), g.StringToColumnStates(u"4#64,64,64,64##1,1,1,1");
         }, { u"H0", String(), u"H1", u"H3", u"H4" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad g { nullptr };
        FillHeaded(g, 5, [&](int c, int r) { return IntToStr(10 * c + r % 2); });
        ASSERT_TRUE(g.GetColumnOrder()->Values().empty());
        g.Group(2);
        C.Change(g);
        for (int k = 0; k < int(C.Places.size()); ++k)
            EXPECT_EQ(g.GetOriginalCells(k, 0), C.Places[std::size_t(k)]) << "place " << k;
        // The grouped column's place takes no write.
        const int Grouped = int(std::find(C.Places.begin(), C.Places.end(), String()) - C.Places.begin());
        g.SetOriginalCells(Grouped, 0, u"x");
        for (int c = 0; c < g.GetColCount(); ++c)
            EXPECT_NE(g.GetGridCell(c, 0), u"x") << "column " << c;
    }
}

// Columns moved while grouped: the headers' values move with the column
// they stand in, and UnGroup reads them there (it read the column that had
// come to stand at their old place, and every row lost its value). A
// column moved to the first normal place takes nothing from the headers of
// the column it displaces.
TEST_F(Grouping, HeaderValuesFollowTheirColumnThroughMoves)
{
    const struct {
        const char* Name;
        int From, To; // shown columns
        bool Merged;  // headers merged across the row
        bool Fixed;   // column 0 fixed, the numbers hidden while grouping
        bool Sub = false; // sub-grouped by the last column
    } Cases[] = {
        { "the value column moved right", 1, 2, false, false },
        { "a column moved left of it", 2, 1, false, false },
        { "merged headers, the value column moved right", 1, 2, true, false },
        // The names hold the values; the numbers, shown again, give way.
        { "the value column moved to the first normal place", 2, 1, false, true },
        // Sub-grouped by the names, which then move left of the numbers.
        { "sub-groups, their column moved left", 2, 1, false, false, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.UnGroup();
        G.UnHideColumnsAll();
        FillKeys({ u"a", u"b", u"a" });
        G.SetFixedCols(C.Fixed ? 1 : 0);
        G.GetGrouping()->SetMergeHeader(C.Merged);
        if (C.Fixed)
            G.HideColumn(2);
        G.Group(1);
        if (C.Sub)
            G.SubGroup(2);
        G.UnHideColumnsAll();
        G.MoveColumn(C.From, C.To);
        G.UnGroup();
        EXPECT_EQ(G.GetNodeCount(), 0);
        ASSERT_EQ(G.GetRowCount(), 4);
        EXPECT_EQ(Col(1), (TTexts { u"a", u"b", u"a" }));
        // Every row keeps its other cells, in whichever column they now stand.
        for (int r = 1; r < 4; ++r) {
            TTexts Cells = Row(r);
            std::sort(Cells.begin() + 2, Cells.end());
            EXPECT_EQ(Cells, (TTexts { String(), Col(1)[std::size_t(r - 1)], IntToStr(10 * r), u"n" + IntToStr(r) })) << r;
        }
    }
}

// The footer cell of the grouped column keeps its calculation while the
// column is out of the grid: after UnGroup it calculates again (it came
// back as a plain text, and later data left it stale).
TEST_F(Grouping, TheGroupedColumnsFooterCalculationComesBackWithIt)
{
    FillKeys({ u"a", u"b", u"a", u"c" });
    TFloatingFooter& F = *G.GetFloatingFooter();
    F.SetFooterStyle(fsFixedLastRow);
    F.SetVisible(true);
    F.SetColumnCalc(2, acSUM);
    const int Foot = G.GetRowCount() - 1;
    ASSERT_EQ(G.GetGridCell(2, Foot), u"60.00");
    G.Group(2);
    G.UnGroup();
    EXPECT_EQ(F.GetColumnCalc(2), acSUM);
    G.SetCellEx(2, 1, u"100");
    G.RecalcFooters();
    EXPECT_EQ(G.GetGridCell(2, G.GetRowCount() - 1), u"150.00");
}

// The last-row footer switched while grouped: the row that was the footer's
// when Group ran keeps its text of the grouped column (Group set it aside
// with the column) wherever it stands at UnGroup, as a data row in no group
// or as the footer's row again; a row that became the footer's while
// grouped stood in no group and comes back without a value.
TEST_F(Grouping, TheFootersRowKeepsItsGroupedTextThroughFooterSwitches)
{
    auto Footer = [](TDedOzovedUrad& g, bool On) { g.GetFloatingFooter()->SetVisible(On); };
    // A new last row, in no group, named "new".
    auto AddLastRow = [](TDedOzovedUrad& g) {
        g.InsertRows(g.GetRowCount(), 1);
        g.SetCells(2, g.GetRowCount() - 1, u"new");
    };
    const struct {
        const char* Name;
        bool FooterAtGroup;
        std::function<void(TDedOzovedUrad&)> While;
        TTexts Keys, Names; // columns 1 and 3 after UnGroup
        int Footers;
    } Cases[] = {
        { "switched off", true, [&](TDedOzovedUrad& g) { Footer(g, false); }, { u"a", u"b", u"a", u"foot" },
            { u"n1", u"n2", u"n3", u"n4" }, 0 },
        { "switched off and on again", true,
            [&](TDedOzovedUrad& g) {
                Footer(g, false);
                Footer(g, true);
            },
            { u"a", u"b", u"a", u"foot" }, { u"n1", u"n2", u"n3", u"n4" }, 1 },
        { "switched on over a row in no group", false,
            [&](TDedOzovedUrad& g) {
                g.ContractNode(g.GetRowCount() - 2); // the last group's header
                AddLastRow(g);
                Footer(g, true);
            },
            { u"a", u"b", u"a", u"foot", String() }, { u"n1", u"n2", u"n3", u"n4", u"new" }, 1 },
        { "switched off, then on over another row", true,
            [&](TDedOzovedUrad& g) {
                Footer(g, false);
                AddLastRow(g);
                Footer(g, true);
            },
            { u"a", u"b", u"a", u"foot", String() }, { u"n1", u"n2", u"n3", u"n4", u"new" }, 1 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Footer(G, false);
        FillKeys({ u"a", u"b", u"a", u"foot" });
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        Footer(G, C.FooterAtGroup);
        G.Group(1);
        C.While(G);
        G.UnGroup();
        EXPECT_EQ(Col(1), C.Keys);
        EXPECT_EQ(Col(3), C.Names);
        EXPECT_EQ(G.GetFixedFooters(), C.Footers);
    }
}
