#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Column 1 of rows 1.. holds the given texts under one fixed row.
struct CalcGrid {
    TDedOzovedUrad G { nullptr };
    explicit CalcGrid(const std::vector<String>& Texts, int Extra = 0)
    {
        G.SetColCount(3);
        G.SetRowCount(int(Texts.size()) + 1 + Extra);
        for (std::size_t i = 0; i < Texts.size(); ++i)
            G.SetCells(1, int(i) + 1, Texts[i]);
    }
};

// A grid whose floating footer shows the last row, with footer kind Kind in
// column 1.
void ShowFooter(TDedOzovedUrad& G, TColumnCalcType Kind)
{
    G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    G.GetFloatingFooter()->SetVisible(true);
    G.GetFloatingFooter()->SetColumnCalc(1, Kind);
}

} // namespace

// Empty cells read 0, texts that are no number are skipped, and the
// averages divide by the rows of the range.
TEST(GridCalc, ColumnAggregatesSkipTextsThatAreNoNumber)
{
    // A word is no number ("text" keeps only its exponent mark "e").
    CalcGrid S({ u"1", u"2", u"", u"text" });
    EXPECT_DOUBLE_EQ(S.G.ColumnSum(1, -1, -1), 3);
    EXPECT_DOUBLE_EQ(S.G.ColumnSum(1, 1, -1), 3);
    EXPECT_DOUBLE_EQ(S.G.ColumnAvg(1, -1, -1), 0.75);
    EXPECT_DOUBLE_EQ(S.G.ColumnCount(1, -1, -1), 4);
    EXPECT_DOUBLE_EQ(S.G.ColumnCount(1, 2, 3), 2);
    EXPECT_NO_THROW(S.G.ColumnStdDev(1, -1, -1));

    CalcGrid D({ u"2", u"4", u"4", u"4", u"5", u"5", u"7", u"9" });
    EXPECT_DOUBLE_EQ(D.G.ColumnStdDev(1, -1, -1), 2);
    // A text among them counts as a row of 0, in the deviation as in the
    // average it is taken from.
    CalcGrid T({ u"text", u"3", u"3" });
    EXPECT_DOUBLE_EQ(T.G.ColumnAvg(1, -1, -1), 2);
    EXPECT_DOUBLE_EQ(T.G.ColumnStdDev(1, -1, -1), std::sqrt(2.0));
    // An empty range divides by nothing.
    EXPECT_DOUBLE_EQ(D.G.ColumnStdDev(1, 5, 4), 0);
    EXPECT_DOUBLE_EQ(D.G.ColumnAvg(1, 5, 4), 0);
}

// The first number starts the minimum and maximum: a text before it is
// skipped like any other, and a range without a number gives 0. A row's
// range that ends before it starts is its first cell alone (the last of
// the texts here); its sum and average are 0.
TEST(GridCalc, MinAndMaxStartAtTheFirstNumber)
{
    struct Case {
        const char* Name;
        std::vector<String> Texts;
        double Min, Max;
        double Last; // the last text's number, 0 for a text
    };
    const Case Cases[] = {
        { "text first", { u"text", u"5", u"-3", u"8" }, -3, 8, 8 },
        { "text last", { u"4", u"6", u"Melbourne" }, 4, 6, 0 },
        { "no number", { u"text", u"Perth" }, 0, 0, 0 },
        { "negatives only", { u"-4", u"-2" }, -4, -2, -2 },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        CalcGrid S(c.Texts);
        EXPECT_DOUBLE_EQ(S.G.ColumnMin(1, -1, -1), c.Min);
        EXPECT_DOUBLE_EQ(S.G.ColumnMax(1, -1, -1), c.Max);
        // The same cells as one row.
        TDedOzovedUrad R(nullptr);
        R.SetColCount(int(c.Texts.size()) + 1);
        for (std::size_t i = 0; i < c.Texts.size(); ++i)
            R.SetCells(int(i) + 1, 1, c.Texts[i]);
        EXPECT_DOUBLE_EQ(R.RowMin(1, 1, int(c.Texts.size())), c.Min);
        EXPECT_DOUBLE_EQ(R.RowMax(1, 1, int(c.Texts.size())), c.Max);
        const int Last = int(c.Texts.size());
        EXPECT_DOUBLE_EQ(R.RowMin(1, Last, 1), c.Last);
        EXPECT_DOUBLE_EQ(R.RowMax(1, Last, 1), c.Last);
        EXPECT_DOUBLE_EQ(R.RowSum(1, Last, 1), 0);
        EXPECT_DOUBLE_EQ(R.RowAvg(1, Last, 1), 0);
    }
}

// Every calculation reads a cell as the typed accessors do: the number
// the text holds once leading letters and thousand separators are dropped,
// cut at the first character that cannot go on one; what is then left must
// convert whole ("10-33" is no number, as a range of values is none). The
// sums and extremes skip a text that is no number, the average and the
// deviation count its row as 0, and the footer's cells are the same
// calculations.
TEST(GridCalc, EveryCalculationReadsATextTheSameWay)
{
    ASSERT_EQ(FormatSettings.DecimalSeparator, u'.');
    ASSERT_EQ(FormatSettings.ThousandSeparator, u',');
    struct Case {
        const char16_t* Text; // under "2" in the column
        double Sum, Avg, Min, Max, StdDev;
    };
    const Case Cases[] = {
        { u"10-33", 2, 1, 2, 2, 1 },
        { u"c3r4", 5, 2.5, 2, 3, 0.5 },
        { u"-", 2, 1, 0, 2, 1 },
        { u"1,5", 17, 8.5, 2, 15, 6.5 },
        { u"(4)", -2, -1, -4, 2, 3 },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        CalcGrid S({ u"2", c.Text }, 1);
        const struct {
            const char* Name;
            TColumnCalcType Kind;
            double Column, Want;
        } Calcs[] = {
            { "sum", acSUM, S.G.ColumnSum(1, 1, 2), c.Sum },
            { "average", acAVG, S.G.ColumnAvg(1, 1, 2), c.Avg },
            { "minimum", acMIN, S.G.ColumnMin(1, 1, 2), c.Min },
            { "maximum", acMAX, S.G.ColumnMax(1, 1, 2), c.Max },
            { "deviation", acSTDDEV, S.G.ColumnStdDev(1, 1, 2), c.StdDev },
        };
        for (const auto& Calc : Calcs) {
            SCOPED_TRACE(Calc.Name);
            EXPECT_DOUBLE_EQ(Calc.Column, Calc.Want);
            ShowFooter(S.G, Calc.Kind);
            EXPECT_EQ(S.G.GetCells(1, 3), Format(u"%.2f", { Calc.Want }));
        }
    }
}

TEST(GridCalc, RowAndRectangleAggregates)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(5);
    G.SetRowCount(4);
    const char16_t* Row[] = { u"1", u"2", u"x", u"5" };
    for (int c = 0; c < 4; ++c)
        G.SetCells(c + 1, 1, Row[c]);
    EXPECT_DOUBLE_EQ(G.RowSum(1, 1, 4), 8);
    EXPECT_DOUBLE_EQ(G.RowAvg(1, 1, 4), 2);
    // An empty range.
    EXPECT_DOUBLE_EQ(G.RowAvg(1, 3, 2), 0);
    EXPECT_DOUBLE_EQ(G.RowSum(1, 3, 2), 0);
    // A merged area counts once, at its base cell.
    G.MergeCells(1, 1, 2, 1);
    EXPECT_DOUBLE_EQ(G.RowSum(1, 1, 4), 6);

    G.SetCells(1, 2, u"10");
    G.SetCells(2, 2, u"20");
    G.SetCells(1, 3, u"-5");
    G.SetCells(2, 3, u"");
    const TGridRect Rect { 1, 2, 2, 3 };
    const TGridRect Inverted { 2, 3, 1, 2 };
    EXPECT_DOUBLE_EQ(G.RectSum(Rect), 25);
    EXPECT_DOUBLE_EQ(G.RectAvg(Inverted), G.RectAvg(Rect));
    EXPECT_DOUBLE_EQ(G.RectMin(Inverted), -5);
    EXPECT_DOUBLE_EQ(G.RectMax(Rect), 20);
    G.SetSelection(Rect);
    EXPECT_DOUBLE_EQ(G.SelectionSum(), 25);
    // A selection aggregate still reports a cell that is no number.
    G.SetCells(2, 3, u"text");
    EXPECT_THROW(G.RectSum(Rect), ERirEvozError);
}

// Hidden rows count when the range reaches past the rows in view.
TEST(GridCalc, RangesPastTheRowsInViewReadHiddenRows)
{
    CalcGrid S({ u"1", u"2", u"4", u"8", u"a", u"A" });
    HideRowsForTest(S.G, { 2, 5 });
    ASSERT_EQ(S.G.GetRowCount(), 5);
    // Rows in view: 1, 4, 8, A.
    EXPECT_DOUBLE_EQ(S.G.ColumnSum(1, -1, -1), 13);
    // Real rows 1..6: the hidden 2 and "a" too.
    EXPECT_DOUBLE_EQ(S.G.ColumnSum(1, 1, 6), 15);
    EXPECT_DOUBLE_EQ(S.G.ColumnMax(1, 1, 6), 8);
    // Mean 15 / 6 over the six real rows.
    EXPECT_DOUBLE_EQ(S.G.ColumnStdDev(1, 1, 6), std::sqrt(47.5 / 6));
    EXPECT_DOUBLE_EQ(S.G.ColumnDistinct(1, -1, -1), 4);
    EXPECT_DOUBLE_EQ(S.G.ColumnDistinct(1, 1, 6), 5);
}

// The selection's aggregates read the cells the selection shows, not the
// hidden ones at the same indexes.
TEST(GridCalc, SelectionAggregatesReadTheShownCells)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(4);
    G.SetRowCount(5);
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 5; ++r)
            G.SetCells(c, r, IntToStr(100 * c + r));
    G.HideColumn(1);
    HideRowsForTest(G, { 1 });
    G.SetSelection({ 1, 1, 1, 2 }); // stored (2, 2) and (2, 3)
    struct TCase {
        const char* What;
        double (TDedOzovedUrad::*Calc)();
        double Expected;
    };
    const TCase Cases[] = {
        { "sum", &TDedOzovedUrad::SelectionSum, 405 },
        { "average", &TDedOzovedUrad::SelectionAvg, 202.5 },
        { "minimum", &TDedOzovedUrad::SelectionMin, 202 },
        { "maximum", &TDedOzovedUrad::SelectionMax, 203 },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        EXPECT_DOUBLE_EQ((G.*c.Calc)(), c.Expected);
    }
}

// A merged area counts once in every aggregate, with its text: in a
// selection or rectangle at the first of its cells the walk meets, in a
// column (its base's) over the rows in view at its first row in view, over
// stored rows at its base, in a row at its first column in view, wherever
// its row or column is.
TEST(GridCalc, AMergedAreaCountsOnce)
{
    struct TCase {
        const char* What;
        std::function<void(TDedOzovedUrad&)> Before;
        std::function<double(TDedOzovedUrad&)> Calc;
        double Expected;
    } const Cases[] = {
        { "a column in view", [](TDedOzovedUrad&) { }, [](TDedOzovedUrad& G) { return G.ColumnSum(1, -1, -1); }, 8 },
        { "a column in view, the base row hidden", [](TDedOzovedUrad& G) { G.HideRow(1); },
            [](TDedOzovedUrad& G) { return G.ColumnSum(1, -1, -1); }, 8 },
        { "a column in view, the base column hidden", [](TDedOzovedUrad& G) { G.HideColumn(1); },
            [](TDedOzovedUrad& G) { return G.ColumnSum(1, -1, -1); }, 8 },
        { "the covered column, the base column hidden", [](TDedOzovedUrad& G) { G.HideColumn(1); },
            [](TDedOzovedUrad& G) { return G.ColumnSum(2, -1, -1); }, 2 },
        { "the covered column, the base row hidden", [](TDedOzovedUrad& G) { G.HideRow(1); },
            [](TDedOzovedUrad& G) { return G.ColumnSum(2, -1, -1); }, 2 },
        { "a column over stored rows, the base row hidden", [](TDedOzovedUrad& G) { G.HideRow(1); },
            [](TDedOzovedUrad& G) { return G.ColumnSum(1, 1, 4); }, 8 },
        { "a selection of the area", [](TDedOzovedUrad& G) { G.SetSelection({ 1, 1, 2, 2 }); },
            [](TDedOzovedUrad& G) { return G.SelectionSum(); }, 5 },
        { "its average", [](TDedOzovedUrad& G) { G.SetSelection({ 1, 1, 2, 3 }); },
            [](TDedOzovedUrad& G) { return G.SelectionAvg(); }, 7.0 / 3 },
        { "a selection of its covered column", [](TDedOzovedUrad& G) { G.SetSelection({ 2, 1, 2, 3 }); },
            [](TDedOzovedUrad& G) { return G.SelectionSum(); }, 6 },
        { "its base column hidden", [](TDedOzovedUrad& G) {
             G.HideColumn(1);
             G.SetSelection({ 1, 1, 1, 2 });
         }, [](TDedOzovedUrad& G) { return G.SelectionMax(); }, 5 },
        // The average counts the covered row as a row without a number, and
        // so does the deviation around it: 5, 0, 1, 2 about 2.
        { "the deviation", [](TDedOzovedUrad&) { }, [](TDedOzovedUrad& G) { return G.ColumnStdDev(1, -1, -1); },
            std::sqrt(3.5) },
        { "the deviation over stored rows, the base row hidden", [](TDedOzovedUrad& G) { G.HideRow(1); },
            [](TDedOzovedUrad& G) { return G.ColumnStdDev(1, 1, 4); }, std::sqrt(3.5) },
        { "a rectangle", [](TDedOzovedUrad&) { }, [](TDedOzovedUrad& G) { return G.RectSum({ 1, 1, 2, 4 }); }, 10 },
        { "a row", [](TDedOzovedUrad&) { }, [](TDedOzovedUrad& G) { return G.RowSum(1, 1, 3); }, 5 },
        { "a row, the base column hidden", [](TDedOzovedUrad& G) { G.HideColumn(1); },
            [](TDedOzovedUrad& G) { return G.RowSum(1, 1, 3); }, 5 },
        { "a row's average, the base column hidden", [](TDedOzovedUrad& G) { G.HideColumn(1); },
            [](TDedOzovedUrad& G) { return G.RowAvg(1, 1, 2); }, 2.5 },
        { "a row's maximum from a covered column, the base column hidden", [](TDedOzovedUrad& G) {
             G.HideColumn(1);
             G.SetCells(3, 1, u"4");
         }, [](TDedOzovedUrad& G) { return G.RowMax(1, 2, 3); }, 5 },
        { "a row's minimum, the base row hidden", [](TDedOzovedUrad& G) {
             G.HideRow(1);
             G.SetCells(3, 1, u"6");
         }, [](TDedOzovedUrad& G) { return G.RowMin(1, 1, 3); }, 5 },
        // A range starting on a covered cell whose base stands before it
        // holds no number of the area's, in every row aggregate alike.
        { "a row's minimum from a covered column, the base before it", [](TDedOzovedUrad& G) {
             G.SetCells(3, 1, u"6");
         }, [](TDedOzovedUrad& G) { return G.RowMin(1, 2, 3); }, 6 },
        { "a row's maximum from a covered column, the base before it", [](TDedOzovedUrad& G) {
             G.SetCells(3, 1, u"4");
         }, [](TDedOzovedUrad& G) { return G.RowMax(1, 2, 3); }, 4 },
        { "a row's minimum of a covered column alone", [](TDedOzovedUrad&) { },
            [](TDedOzovedUrad& G) { return G.RowMin(1, 2, 1); }, 0 },
        { "a row's sum from a covered column, the base before it", [](TDedOzovedUrad& G) {
             G.SetCells(3, 1, u"4");
         }, [](TDedOzovedUrad& G) { return G.RowSum(1, 2, 3); }, 4 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(5);
        const char16_t* Texts[2][4] = { { u"5", u"7", u"1", u"2" }, { u"3", u"4", u"1", u"1" } };
        for (int c = 1; c <= 2; ++c)
            for (int r = 1; r <= 4; ++r)
                G.SetCells(c, r, Texts[c - 1][r - 1]);
        G.MergeCells(1, 1, 2, 2);
        C.Before(G);
        EXPECT_DOUBLE_EQ(C.Calc(G), C.Expected);
    }
}

TEST(GridCalc, DistinctValuesHonoursCase)
{
    // The hidden row's stored text is trimmed.
    CalcGrid S({ u"b", u"a", u"A", u"c " });
    HideRowsForTest(S.G, { 4 });
    std::unique_ptr<TStringList> Either = S.G.DistinctValues(1, false);
    ASSERT_EQ(Either->GetCount(), 3);
    EXPECT_EQ(Either->GetStrings(0), u"a");
    EXPECT_EQ(Either->GetStrings(1), u"b");
    EXPECT_EQ(Either->GetStrings(2), u"c");

    std::unique_ptr<TStringList> Cased = S.G.DistinctValues(1, true);
    ASSERT_EQ(Cased->GetCount(), 4);
    for (const char16_t* V : { u"a", u"A", u"b", u"c" })
        EXPECT_GE(Cased->IndexOf(V), 0) << StringToUtf8(V);
    // The column count stays case-insensitive.
    EXPECT_DOUBLE_EQ(S.G.ColumnDistinct(1, -1, -1), 2);
}

TEST(GridCalc, CustomCalculationsAskTheirHandlers)
{
    CalcGrid S({ u"1" });
    EXPECT_DOUBLE_EQ(S.G.ColumnCustomCalc(1, 1, 1), 0);
    S.G.OnColumnCalc = [](TObject*, int ACol, int FromRow, int ToRow, double& Res) {
        Res = ACol * 100 + FromRow * 10 + ToRow;
    };
    S.G.OnGroupCalc = [](TObject*, int, int, int, double& Res) { Res = -1; };
    EXPECT_DOUBLE_EQ(S.G.ColumnCustomCalc(1, 2, 3), 123);
    EXPECT_DOUBLE_EQ(S.G.GroupCalcValue(1, 2, 3), -1);
}

// The footer row of the floating footer holds the column's calculation.
TEST(GridCalc, FooterCellsFollowTheirCalculation)
{
    {
        SCOPED_TRACE("count");
        TDedOzovedUrad G(nullptr);
        G.SetColCount(3);
        G.SetRowCount(11);
        ShowFooter(G, acCOUNT);
        EXPECT_EQ(G.GetCells(1, 10), u"9");
    }
    {
        SCOPED_TRACE("sum with a hidden row");
        CalcGrid S({ u"1", u"2", u"4", u"8" }, 1);
        ShowFooter(S.G, acSUM);
        EXPECT_DOUBLE_EQ(S.G.GetFloats(1, 5), 15);
        HideRowsForTest(S.G, { 2 });
        S.G.CalcFooter(-1);
        // All data rows, the hidden one included, never the footer's own value.
        EXPECT_DOUBLE_EQ(S.G.GetFloats(1, S.G.GetRowCount() - 1), 15);
        S.G.CalcFooter(-1);
        EXPECT_DOUBLE_EQ(S.G.GetFloats(1, S.G.GetRowCount() - 1), 15);
        S.G.GetFloatingFooter()->SetCalculateHiddenRows(false);
        S.G.CalcFooter(1);
        EXPECT_DOUBLE_EQ(S.G.GetFloats(1, S.G.GetRowCount() - 1), 13);
    }
    {
        SCOPED_TRACE("custom");
        CalcGrid S({ u"1" }, 1);
        ShowFooter(S.G, acCUSTOM);
        EXPECT_EQ(S.G.GetCells(1, 2), u"");
        S.G.OnFooterCalc = [](TObject*, int ACol, int ARow, String& Value) {
            Value = IntToStr(ACol) + u"@" + IntToStr(ARow);
        };
        S.G.CalcFooter(-1);
        EXPECT_EQ(S.G.GetCells(1, 2), u"1@2");
    }
}

// Rows a program brings back count once in the footer's row: the count
// setter calculates it while they are on their way, still held among the
// hidden rows, and the footer is calculated again once they stand in view.
TEST(GridCalc, FooterCountsRowsBroughtBackOnce)
{
    struct TCase {
        const char* Name;
        bool CalcHidden;
        std::function<void(TDedOzovedUrad&)> Back;
        const char* Sum;
        const char* Count;
    };
    auto All = [](TDedOzovedUrad& G) { G.UnHideRowsAll(); };
    auto Range = [](TDedOzovedUrad& G) { G.UnHideRows(1, 4); };
    // Stored row 2 back, 4 still hidden.
    auto One = [](TDedOzovedUrad& G) { G.UnHideRow(2); };
    const TCase Cases[] = {
        { "all, hidden rows counted", true, All, "15.00", "4" },
        { "all, rows in view alone", false, All, "15.00", "4" },
        { "a range, hidden rows counted", true, Range, "15.00", "4" },
        { "a range, rows in view alone", false, Range, "15.00", "4" },
        { "one of two, hidden rows counted", true, One, "15.00", "4" },
        { "one of two, rows in view alone", false, One, "7.00", "3" },
        // Nothing brought back: as calculated when the rows went.
        { "none, hidden rows counted", true, [](TDedOzovedUrad&) {}, "15.00", "4" },
        { "none, rows in view alone", false, [](TDedOzovedUrad&) {}, "5.00", "2" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        CalcGrid S({ u"1", u"2", u"4", u"8" }, 1);
        ShowFooter(S.G, acSUM);
        S.G.GetFloatingFooter()->SetColumnCalc(2, acCOUNT);
        S.G.GetFloatingFooter()->SetCalculateHiddenRows(C.CalcHidden);
        S.G.HideRow(2);
        S.G.HideRow(4);
        ASSERT_EQ(S.G.GetRowCount(), 4);
        C.Back(S.G);
        const int Foot = S.G.GetRowCount() - 1;
        EXPECT_EQ(S.G.GetCells(1, Foot), String(Utf8ToString(C.Sum)));
        EXPECT_EQ(S.G.GetCells(2, Foot), String(Utf8ToString(C.Count)));
    }
}

// One text cell in a min footer column must not break a row insertion
// halfway: the footer is recalculated after every change of cells.
TEST(GridCalc, TextInAMinFooterColumnDoesNotStopInsertRows)
{
    CalcGrid S({ u"text", u"7", u"3" }, 1);
    ShowFooter(S.G, acMIN);
    EXPECT_DOUBLE_EQ(S.G.GetFloats(1, 4), 3);
    EXPECT_NO_THROW(S.G.InsertRows(1, 2));
    EXPECT_EQ(S.G.GetRowCount(), 7);
    EXPECT_EQ(S.G.GetCells(1, 3), u"text");
    // The inserted rows are empty and read 0.
    EXPECT_DOUBLE_EQ(S.G.GetFloats(1, 6), 0);
    EXPECT_NO_THROW(S.G.ClearRows(1, 3));
}
