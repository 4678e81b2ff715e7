/*
 * Tests how the grid fills a column's filter list: one entry per distinct value, sorted with
 * numbers by value before other text, and "(All)" first. FilterValues turns on automatic lists
 * before each test, and List reads the list back as texts. A separate table checks the comparison
 * behind that sort. Other tests cover rows a filter holds out of view, and what the filter row and
 * filter edit settings do.
 */
#include <gtest/gtest.h>

#include "grid/views/GridDataViewsImpl.h"
#include "tests/grid/views/GridViewsTest.h"

using namespace gridviewstest;

namespace {

struct FilterValues : TViewsGrid {
    // Without FilterDropDownAuto, only the OnGetColumnFilter handler fills the list, as the end of
    // the first test shows.
    void SetUp() override { G.SetFilterDropDownAuto(true); }
    TTexts List()
    {
        TTexts r;
        for (int i = 0; i < G.GetFilterList()->GetCount(); ++i)
            r.push_back(G.GetFilterList()->GetStrings(i));
        return r;
    }
};

TEST_F(FilterValues, DistinctValuesSortedWithTheClearEntryFirst)
{
    // "a", "A" and " a " all end up as the single entry "a", so case and surrounding spaces fold
    // together here.
    FillColumn({ u"10", u"9", u"a", u"", u"A", u" a " });
    EXPECT_TRUE(G.CollectFilterValues(0, false, false));
    // The empty cell's entry sorts by its whole text, tab first.
    EXPECT_EQ(List(), (TTexts { u"(All)", u"9", u"10", u"\t\"\"", u"a" }));
    // Case duplicates are listed once also for a case-sensitive list.
    G.GetFilterDropDown()->SetCaseSensitive(true);
    G.CollectFilterValues(0, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"9", u"10", u"\t\"\"", u"a" }));
    // Unsorted, in order found; the first only.
    G.GetFilterDropDown()->SetSorted(false);
    G.CollectFilterValues(0, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"10", u"9", u"a", u"\t\"\"" }));
    // A true second argument stops after the first value found, so only "10" follows "(All)".
    G.CollectFilterValues(0, true, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"10" }));
    // A column outside the grid has no values.
    G.CollectFilterValues(5, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)" }));
    // Without FilterDropDownAuto only the handler fills the list.
    G.SetFilterDropDownAuto(false);
    // The handler's list gets no "(All)" entry.
    G.OnGetColumnFilter = [](TObject*, int Column, TStrings* L) { L->Add(u"col" + IntToStr(Column)); };
    EXPECT_TRUE(G.CollectFilterValues(0, false, false));
    EXPECT_EQ(List(), (TTexts { u"col0" }));
}

TEST(FilterValueOrder, NumbersByValueElseLogicalText)
{
    struct {
        String A, B;
        int Expected;
    } const Cases[] = {
        { u"9", u"10", -1 }, { u"10", u"9", 1 }, { u"2.50", u"2.5", 0 }, { u"-1", u"0", -1 },
        { u"file9", u"file10", -1 }, { u"b", u"A", 1 }, { u"10", u"a", -1 }, { u"\t\"\"", u"a", -1 },
        { u"z", u"\t\"\"", 1 }, { u"9", u"\t\"\"", -1 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.A + u" " + Case.B));
        const int r = TGridDataViews::CompareFilterValues(Case.A, Case.B);
        // Only the sign is compared. For example, "2.50" against "2.5" is 0 because they are equal
        // as numbers, and "10" against "a" is negative because numbers come before text.
        EXPECT_EQ((r > 0) - (r < 0), Case.Expected);
    }
}







TEST_F(FilterValues, RowsOutOfViewAddTheirValues)
{
    FillColumn({ u"a", u"b", u"c" });
    G.GetFilter()->Add(0, u"a", foNONE);
    G.SetFilterActive(true);
    G.GetFilterDropDown()->SetSorted(false);
    G.CollectFilterValues(0, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"a", u"b", u"c" }));
    // With incremental filtering, only rows in view are collected ("a"); a true third argument
    // adds the rows held out.
    G.SetFilterIncremental(true);
    G.CollectFilterValues(0, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"a" }));
    G.CollectFilterValues(0, false, true);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"a", u"b", u"c" }));
}

TEST_F(FilterValues, FilterRowAndFilterEditSettings)
{
    FillColumn({ u"a", u"b", u"c" });
    G.SetFixedRows(2);
    G.SetFilterDropDownRow(1);
    EXPECT_EQ(G.GetFilterDropDownRow(), 1);
    // Row 2 is not below the two fixed rows, so the setting keeps 1.
    G.SetFilterDropDownRow(2);
    EXPECT_EQ(G.GetFilterDropDownRow(), 1);

    FillColumn({ u"a", u"b" });
    G.GetColumnHeaders()->Add(u"Name");
    G.GetFilterEdit()->SetEnabled(true);
    G.SetCellEx(0, 0, u"a*");
    G.GetFilter()->Add(0, u"a*", foNONE);
    G.SetFilterActive(true);
    // Switching the edit off drops the conditions, turns the filter off, and puts the header text
    // back in row 0.
    G.GetFilterEdit()->SetEnabled(false);
    EXPECT_FALSE(G.GetFilterActive());
    EXPECT_EQ(G.GetFilter()->GetCount(), 0);
    EXPECT_EQ(G.GetGridCell(0, 0), u"Name");
    EXPECT_EQ(Col(0), (TTexts { u"a", u"b" }));
}

} // namespace
