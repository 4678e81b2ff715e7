#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <functional>

#include "grid/core/util/IntList.h"
#include "tests/grid/views/GridViewsTest.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/Fixtures.h"

using namespace gridviewstest;

namespace {

struct Filtering : TViewsGrid {
    // A column (column 0 unless named) of the rows in view: not moved out
    // and not of height 0.
    TTexts Shown(int Col = 0)
    {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            if (G.GetRowHeights(i) > 0)
                r.push_back(G.GetGridCell(Col, i));
        return r;
    }
    TFilterData* Add(int Col, const String& Condition, TFilterOperation Op = foAND)
    {
        TFilterData* F = G.GetFilter()->Add();
        F->SetColumn(Col);
        F->SetCondition(Condition);
        F->SetOperation(Op);
        return F;
    }
};

struct TCondition {
    int Col;
    String Condition;
    TFilterOperation Op { foAND };
    TFilterMethod Method { fmExpression };
    TFilterCells Data { fcVirtual };
    String Prefix {};
    String Suffix {};
    bool RemoveAccented { false };
};

struct TFilterCase {
    const char* Name;
    std::vector<TCondition> Conditions;
    TTexts Shown;
    std::vector<int> Ignored {};
};

TEST_F(Filtering, ConditionsCombineAndMatchAsTheirSettingsSay)
{
    const std::vector<TTexts> Rows = {
        { u"ab", u"1" }, { u"cd", u"2" }, { u"abcd", u"1" }, { u"ab|cd", u"3" }, { u"", u"2" },
        { u"$20", u"5kg" }, { u"$5", u"5kgx" }, { u"\u0401\u043B\u043A\u0430", u"R&D" },
    };
    const TFilterCase Cases[] = {
        { "and over two columns", { { 0, u"ab*", foNONE }, { 1, u"1", foAND } }, { u"ab", u"abcd" } },
        { "short stops at the first miss", { { 0, u"ab*", foSHORT }, { 1, u"2", foOR } }, { u"ab", u"abcd", u"ab|cd" } },
        { "or", { { 0, u"cd", foNONE }, { 1, u"3", foOR } }, { u"cd", u"ab|cd" } },
        { "xor", { { 0, u"ab*", foNONE }, { 1, u"1", foXOR } }, { u"ab|cd" } },
        { "literal alternatives", { { 0, u"ab|cd", foNONE, fmLiteral } }, { u"ab", u"cd" } },
        { "literal two quotes", { { 0, u"\"\"", foNONE, fmLiteral } }, { u"" } },
        { "prefix comes off", { { 0, u"20", foNONE, fmExpression, fcVirtual, u"$" } }, { u"$20" } },
        { "suffix only at the end", { { 1, u"5", foNONE, fmExpression, fcVirtual, u"", u"kg" } }, { u"$20" } },
        { "whole row", { { -1, u"B|C", foNONE, fmExpression, fcRow } }, { u"ab|cd" } },
        { "whole row without ignored columns", { { -1, u"R&", foNONE, fmExpression, fcRow } }, {}, { 1 } },
        { "whole row with them", { { -1, u"R&", foNONE, fmExpression, fcRow } }, { u"\u0401\u043B\u043A\u0430" } },
        { "accents off non-Latin text",
            { { 0, u"\u0415\u043B\u043A\u0430", foNONE, fmExpression, fcVirtual, u"", u"", true } },
            { u"\u0401\u043B\u043A\u0430" } },
        { "accents kept", { { 0, u"\u0415\u043B\u043A\u0430", foNONE } }, {} },
    };
    for (const TFilterCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        G.GetIgnoreColumns()->Clear();
        Fill(Rows);
        for (int c : Case.Ignored)
            G.GetIgnoreColumns()->Add(c);
        for (const TCondition& C : Case.Conditions) {
            TFilterData* F = Add(C.Col, C.Condition, C.Op);
            F->SetMethod(C.Method);
            F->SetData(C.Data);
            F->SetPrefix(C.Prefix);
            F->SetSuffix(C.Suffix);
            F->SetRemoveAccented(C.RemoveAccented);
        }
        G.SetFilterActive(true);
        // When none matches, the header row stays, fixed, the only row in view.
        EXPECT_EQ(Shown(), Case.Shown);
        EXPECT_EQ(G.GetFixedRows(), 1);
    }
}

TEST_F(Filtering, CustomFilterHasTheLastWordAndProgressEndsAtAHundred)
{
    FillColumn({ u"a", u"b", u"c", u"d" });
    Add(0, u"a", foNONE);
    G.OnCustomFilter = [&](TObject*, int ARow, bool& Accept) { Accept = Accept || G.GetGridCell(0, ARow) == u"c"; };
    std::vector<int> Progress;
    G.OnFilterProgress = [&](TObject*, std::int16_t p) { Progress.push_back(p); };
    G.SetFilterActive(true);
    EXPECT_EQ(Shown(), (TTexts { u"a", u"c" }));
    EXPECT_EQ(Progress, (std::vector<int> { 25, 50, 75, 100, 100 }));
}

// Footer recalculations the switch asks for.
class TFooterGrid : public TDedOzovedUrad {
public:
    using TDedOzovedUrad::TDedOzovedUrad;
    void CalcFooter(int) override { ++Calcs; }
    int Calcs { 0 };
};

TEST_F(Filtering, SwitchingOnTwiceFiltersOnceAndRecalculatesTheFootersEachTime)
{
    TFooterGrid F(nullptr);
    F.SetColCount(1);
    F.SetRowCount(4);
    F.SetFixedRows(1);
    F.SetFixedCols(0);
    for (int r = 1; r < 4; ++r)
        F.SetCellEx(0, r, IntToStr(r));
    F.GetFilter()->Add(0, u"2", foNONE);
    F.SetFilterActive(true);
    F.SetFilterActive(true);
    EXPECT_EQ(F.GetRowCount(), 2);
    EXPECT_EQ(F.GetFilterLevel(), 1);
    EXPECT_EQ(F.Calcs, 2);
    F.SetFilterActive(false);
    EXPECT_EQ(F.GetRowCount(), 4);
}

TEST_F(Filtering, SuppressKeepsRowsInPlaceAtHeightZero)
{
    FillColumn({ u"a", u"b", u"a" });
    G.SetFilterType(ftSuppress);
    Add(0, u"a", foNONE);
    G.SetFilterActive(true);
    EXPECT_EQ(G.GetRowCount(), 4);
    EXPECT_EQ(Shown(), (TTexts { u"a", u"a" }));
    EXPECT_TRUE(G.IsFilteredRow(TRealRow(2)));
    EXPECT_EQ(G.GetFilteredRowCount(), 1);
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"a", u"b", u"a" }));
    EXPECT_EQ(G.GetFilteredRowCount(), 0);
}

// A height a program sets on a row a filter or a contracted node suppresses
// keeps the row out of view and is the height it comes back at; a row the
// program itself set to height 0 is sized again as any other.
TEST_F(Filtering, AHeightSetOnASuppressedRowWaitsUntilTheRowComesBack)
{
    struct Case {
        const char* Name;
        std::function<void()> TakeOut, GiveBack;
    };
    const Case Cases[] = {
        { "filter", [&] { Add(0, u"a", foNONE); G.SetFilterActive(true); }, [&] { G.SetFilterActive(false); } },
        { "contracted node", [&] { G.AddNode(1, 3); G.ContractNode(1); }, [&] { G.ExpandNode(1); } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.GetFilter()->Clear();
        FillColumn({ u"a", u"b", u"a", u"a" });
        G.SetFilterType(ftSuppress);
        G.SetRowHeights(4, 0);
        C.TakeOut();
        ASSERT_EQ(G.GetRowHeights(2), 0);
        G.SetRowHeights(2, 31);
        EXPECT_EQ(G.GetRowHeights(2), 0);
        G.SetRowHeights(4, 27);
        EXPECT_EQ(G.GetRowHeights(4), 27);
        C.GiveBack();
        EXPECT_EQ(G.GetRowHeights(2), 31);
        EXPECT_EQ(G.GetRowHeights(4), 27);
        G.RemoveAllNodes();
        G.SetFilterType(ftHide);
    }
}

// Switching off puts back the last level and takes its count along, as
// RemoveLastFilter does, which also takes the last condition along.
TEST_F(Filtering, LevelsFollowTheSwitchAndTheRemovals)
{
    FillColumn({ u"a1", u"b1", u"a2", u"b2" });
    Add(0, u"a*", foNONE);
    G.SetFilterActive(true);
    EXPECT_EQ(G.GetFilterLevel(), 1);
    G.SetFilterActive(false);
    EXPECT_EQ(G.GetFilterLevel(), 0);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"b1", u"a2", u"b2" }));

    G.GetFilter()->Clear();
    Add(0, u"a*", foNONE);
    G.SetFilterActive(true);
    EXPECT_EQ(G.GetFilterLevel(), 1);
    Add(0, u"*2", foAND);
    G.ApplyFilter();
    EXPECT_EQ(G.GetFilterLevel(), 2);
    EXPECT_EQ(Shown(), (TTexts { u"a2" }));

    EXPECT_FALSE(G.RemoveLastFilter());
    EXPECT_EQ(G.GetFilterLevel(), 1);
    EXPECT_EQ(G.GetFilter()->Count(), 1);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"a2" }));
    G.RemoveAllFilters();
    EXPECT_EQ(G.GetFilterLevel(), 0);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"b1", u"a2", u"b2" }));
    EXPECT_EQ(G.NumHiddenRows(), 0);
    // With no level left it empties the conditions.
    Add(0, u"x", foNONE);
    G.RemoveAllFilters();
    EXPECT_EQ(G.GetFilter()->Count(), 0);
    EXPECT_TRUE(G.GetFilterActive());
}

// Rows removed while a filter is on are the rows in view that were named,
// not the rows that follow the first of them in the unfiltered grid; the
// filter then runs again.
TEST_F(Filtering, RemovingRowsUnderAFilterTakesTheRowsNamed)
{
    FillColumn({ u"a1", u"b1", u"a2", u"b2", u"a3", u"a4" });
    Add(0, u"a*", foNONE);
    G.SetFilterActive(true);
    ASSERT_EQ(Shown(), (TTexts { u"a1", u"a2", u"a3", u"a4" }));
    G.RemoveRows(2, 2); // a2 a3
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"a4" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"b1", u"b2", u"a4" }));
}

// The rows a removal names are the rows in view when it is called, even
// where one of them no longer matches the filter (edited since it ran): all
// of them go, the others stay, and where the filter runs again it runs once,
// after. Running it between two removals hid the edited row and moved the
// rows after it, so that a later removal missed a named row or took one the
// user had kept.
TEST_F(Filtering, RowsRemovedUnderAFilterAreTheRowsInViewWhenCalled)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove;
        TTexts Shown; // after, under the filter
        TTexts Left;  // after, the filter off
    } Cases[] = {
        { "RemoveCheckedRows, the checked", [](TDedOzovedUrad& G) { G.RemoveCheckedRows(1, true); },
            { u"a1", u"a4", u"a5" }, { u"a1", u"b1", u"b2", u"a4", u"a5" } },
        { "RemoveCheckedRows, the unchecked", [](TDedOzovedUrad& G) { G.RemoveCheckedRows(1, false); },
            { u"a3" }, { u"b1", u"x2", u"b2", u"a3" } },
        { "RemoveUnSelectedRows, rows above and below", [](TDedOzovedUrad& G) {
             G.SetRow(3);
             G.RemoveUnSelectedRows();
         },
            { u"a3" }, { u"b1", u"b2", u"a3" } },
        { "RemoveUnSelectedRows, the edited row above", [](TDedOzovedUrad& G) {
             G.SetRow(4);
             G.RemoveUnSelectedRows();
         },
            { u"a4" }, { u"b1", u"b2", u"a4" } },
        { "RemoveRows, a run with the edited row", [](TDedOzovedUrad& G) { G.RemoveRows(1, 2); },
            { u"a3", u"a4", u"a5" }, { u"b1", u"b2", u"a3", u"a4", u"a5" } },
        { "RemoveRows, a run after the edited row", [](TDedOzovedUrad& G) { G.RemoveRows(3, 2); },
            { u"a1", u"a5" }, { u"a1", u"b1", u"x2", u"b2", u"a5" } },
        // These take the rows out of view without the filter.
        { "DeleteRowsCore", [](TDedOzovedUrad& G) { G.DeleteRowsCore(2, 2); },
            { u"a1", u"a4", u"a5" }, { u"a1", u"b1", u"b2", u"a4", u"a5" } },
        { "RemoveSelectedRows", [](TDedOzovedUrad& G) {
             G.SetRow(3);
             G.RemoveSelectedRows();
         },
            { u"a1", u"x2", u"a4", u"a5" }, { u"a1", u"b1", u"x2", u"b2", u"a4", u"a5" } },
        { "RemoveRowList", [](TDedOzovedUrad& G) {
             TIntList List;
             List.Add(4);
             List.Add(2);
             G.RemoveRowList(&List);
         },
            { u"a1", u"a3", u"a5" }, { u"a1", u"b1", u"b2", u"a3", u"a5" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.GetFilter()->Clear();
        G.SetFilterActive(false);
        Fill({ { u"a1", u"N" }, { u"b1", u"N" }, { u"a2", u"Y" }, { u"b2", u"Y" }, { u"a3", u"Y" },
            { u"a4", u"N" }, { u"a5", u"N" } });
        G.AddCheckBoxColumn(1, false, true);
        Add(0, u"a*", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"a1", u"a2", u"a3", u"a4", u"a5" }));
        G.SetCells(0, 2, u"x2"); // in view until the filter runs again
        Case.Remove(G);
        EXPECT_EQ(Shown(), Case.Shown);
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), Case.Left);
    }
}

// A condition follows its column through columns inserted and removed
// before it: when the filter runs again (rows removed under it) it still
// tests the same column.
TEST_F(Filtering, AConditionFollowsItsColumnThroughColumnsInsertedAndRemoved)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
    } Cases[] = {
        { "a column inserted before it", [](TDedOzovedUrad& G) { G.InsertCols(0, 1); } },
        { "two columns inserted before it", [](TDedOzovedUrad& G) { G.InsertCols(1, 2); } },
        { "a column removed before it", [](TDedOzovedUrad& G) { G.RemoveCols(0, 1); } },
        { "a column inserted after it", [](TDedOzovedUrad& G) { G.InsertCols(3, 1); } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.GetFilter()->Clear();
        G.SetFilterActive(false);
        Fill({ { u"x", u"r1", u"a" }, { u"x", u"r2", u"b" }, { u"x", u"r3", u"a" }, { u"x", u"r4", u"a" },
            { u"x", u"r5", u"b" } });
        Add(2, u"a", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(G.GetRowCount(), 4);
        Case.Change(G);
        G.RemoveRows(1, 1); // r1
        const int Named = G.ColumnByHeader(u"H1");
        ASSERT_GE(Named, 0);
        TTexts Rows;
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            Rows.push_back(G.GetCellEx(Named, r));
        EXPECT_EQ(Rows, (TTexts { u"r3", u"r4" }));
    }
}

// A filter that takes out the base row of a merged area leaves the area's
// other cells bound to it: they read its text, a write lands on the base,
// and no other row is read or written; the filter off brings the area back.
TEST_F(Filtering, AFilteredOutBaseRowLeavesItsAreaBoundToIt)
{
    for (const bool Narrow : { false, true }) {
        SCOPED_TRACE(Narrow ? "narrowed down" : "filtered");
        G.SplitAllCells();
        Fill({ { u"k", u"row1" }, { u"out", u"row2" }, { u"k", u"row3" }, { u"k", u"row4" } });
        G.MergeCells(1, 2, 1, 2);
        if (Narrow) {
            G.NarrowDown(u"k", 0);
        } else {
            G.GetFilter()->Clear();
            Add(0, u"k", foNONE)->SetMethod(fmLiteral);
            G.SetFilterActive(true);
        }
        ASSERT_EQ(Shown(), (TTexts { u"k", u"k", u"k" }));
        EXPECT_EQ(G.GetCells(1, 2), u"row2"); // stored row 3, under stored row 2's text
        EXPECT_EQ(G.GetCells(1, 1), u"row1");
        G.SetCells(1, 2, u"typed");
        if (Narrow)
            G.NarrowDown(u"", 0);
        else
            G.SetFilterActive(false);
        EXPECT_EQ(Col(1), (TTexts { u"row1", u"typed", u"row3", u"row4" }));
        EXPECT_EQ(G.GetCells(1, 3), u"typed");
        EXPECT_TRUE(G.IsMergedCell(1, 3));
        EXPECT_EQ(G.BaseCell(1, 3), TPoint(1, 2));
    }
}

// A filter that takes every normal row leaves the header row fixed, also
// when a row comes back while it is on.
TEST_F(Filtering, AFilterThatTakesEveryRowKeepsTheHeaderFixed)
{
    FillColumn({ u"x", u"y" });
    G.HideRow(2);
    Add(0, u"z", foNONE);
    G.SetFilterActive(true);
    EXPECT_EQ(G.GetFixedRows(), 1);
    G.UnHideRow(2);
    EXPECT_EQ(G.GetFixedRows(), 1);
    EXPECT_EQ(Shown(), TTexts { u"y" });
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"x", u"y" }));
}

// Rows the program hid as a filter level, put back, and the level removed
// before any filter ran: the header row stays fixed, and a narrow-down over
// no row in view then makes no pass of its own.
TEST_F(Filtering, RemovingALevelNoFilterMadeKeepsTheHeaderFixed)
{
    FillColumn({ u"x", u"y" });
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.SetRowSelect(2, true);
    G.HideSelectedRows();
    G.UnHideRowList();
    G.RemoveAllFilters();
    EXPECT_EQ(G.GetFixedRows(), 1);
    EXPECT_EQ(Shown(), (TTexts { u"x", u"y" }));
    G.NarrowDown(u"a", 0);
    G.NarrowDown(u"ab", 0); // nothing in view: no pass
    G.InsertRows(1, 1);
    G.NarrowDown(u"a", 0);
    EXPECT_EQ(Shown(), TTexts {});
}

// A filter switched off leaves its level counted; a narrow-down after it
// shortens by its own passes: one character less with one pass in force
// filters again rather than showing every row.
TEST_F(Filtering, NarrowDownAfterAFilterWentCountsOnlyItsOwnPasses)
{
    FillColumn({ u"x", u"y" });
    Add(0, u"x", foNONE);
    G.SetFilterActive(true);
    G.SetFilterActive(false);
    G.GetFilter()->Clear();
    G.NarrowDown(u"a", 0);
    EXPECT_EQ(Shown(), TTexts {});
    G.NarrowDown(u"ab", 0); // nothing in view: no pass
    G.NarrowDown(u"a", 0);
    EXPECT_EQ(Shown(), TTexts {});
    G.NarrowDown(u"", 0);
    EXPECT_EQ(Shown(), (TTexts { u"x", u"y" }));
}

// The active filter switched off over the passes of a narrow-down leaves
// no level of its own behind: the next removal, or a shorter text, takes
// back the narrow-down's last pass.
TEST_F(Filtering, AFilterSwitchedOffOverANarrowDownLeavesItsPassesToUndo)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Then;
    } const Cases[] = {
        { "RemoveLastFilter", [](TDedOzovedUrad& G) { G.RemoveLastFilter(); } },
        { "a shorter text", [](TDedOzovedUrad& G) { G.NarrowDown(u"a", 0); } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.RemoveAllFilters();
        G.NarrowDown(u"", 0);
        FillColumn({ u"ab1", u"ab2", u"ax1", u"b1" });
        G.NarrowDown(u"a", 0);
        G.NarrowDown(u"ab", 0);
        G.GetFilter()->Clear();
        Add(0, u"*1", foNONE);
        G.SetFilterActive(true);
        EXPECT_EQ(Shown(), (TTexts { u"ab1" }));
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), (TTexts { u"ab1", u"ab2" }));
        EXPECT_EQ(G.GetFilterLevel(), 2);
        C.Then(G);
        EXPECT_EQ(Shown(), (TTexts { u"ab1", u"ab2", u"ax1" }));
        EXPECT_EQ(G.GetFilterLevel(), 1);
    }
}

// Switched off, the filter takes back the rows of its own pass, whatever
// level a program put above it since, given back again or not; the
// program's level stays its own to give back.
TEST_F(Filtering, SwitchedOffTheFilterTakesBackItsOwnPass)
{
    const TTexts All { u"a1", u"b1", u"a2", u"b2", u"a3" };
    struct Case {
        const char* Name;
        bool GivenBack; // the program's level given back before the filter goes off
        TTexts AfterOff;
    } const Cases[] = {
        { "a level above it", false, { u"b1", u"a2", u"b2", u"a3" } },
        { "a level above it, given back", true, All },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.GetFilter()->Clear();
        FillColumn(All);
        Add(0, u"a*", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"a1", u"a2", u"a3" }));
        TIntList List;
        List.Add(1);
        G.HideRowList(&List);
        ASSERT_EQ(Shown(), (TTexts { u"a2", u"a3" }));
        if (C.GivenBack)
            G.UnHideRowList();
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), C.AfterOff);
        G.UnHideRowList();
        EXPECT_EQ(Shown(), All);
        EXPECT_EQ(G.GetFilterLevel(), 0);
        EXPECT_EQ(G.NumHiddenRows(), 0);
    }
}

// A narrow-down text one character shorter takes back the narrow-down's
// last pass, not the pass of a filter switched on over it; switched off,
// the filter takes back its own.
TEST_F(Filtering, AShorterNarrowDownLeavesTheFiltersPassAboveIt)
{
    FillColumn({ u"ab1", u"ab2", u"ax1", u"b1" });
    G.NarrowDown(u"a", 0);
    G.NarrowDown(u"ab", 0);
    G.GetFilter()->Clear();
    Add(0, u"*1", foNONE);
    G.SetFilterActive(true);
    ASSERT_EQ(Shown(), (TTexts { u"ab1" }));
    G.NarrowDown(u"a", 0);
    EXPECT_EQ(Shown(), (TTexts { u"ab1", u"ax1" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"ab1", u"ab2", u"ax1" }));
    G.NarrowDown(u"", 0);
    EXPECT_EQ(Shown(), (TTexts { u"ab1", u"ab2", u"ax1", u"b1" }));
    EXPECT_EQ(G.GetFilterLevel(), 0);
}

TEST_F(Filtering, NarrowDownFiltersAsTheTextGrowsAndShrinks)
{
    FillColumn({ u"abc", u"abd", u"axe", u"b", u"abcd" });
    struct TStep {
        String Text;
        TTexts Shown;
        int Level;
    };
    const TStep Steps[] = {
        { u"a", { u"abc", u"abd", u"axe", u"abcd" }, 1 },
        { u"ab", { u"abc", u"abd", u"abcd" }, 2 },
        { u"abc", { u"abc", u"abcd" }, 3 },
        { u"ab", { u"abc", u"abd", u"abcd" }, 2 },
        { u"", { u"abc", u"abd", u"axe", u"b", u"abcd" }, 0 },
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(StringToUtf8(Step.Text));
        G.NarrowDown(Step.Text, 0);
        EXPECT_EQ(Shown(), Step.Shown);
        EXPECT_EQ(G.GetFilterLevel(), Step.Level);
        // The grid knows a narrow-down is in force (its check boxes keep
        // their state in the object then).
        EXPECT_EQ(G.GetNarrowDownActive(), !Step.Text.empty());
    }
    EXPECT_EQ(G.NumHiddenRows(), 0);
    G.NarrowDown(u"ab", 0);
    G.RemoveAllFilters();
    EXPECT_FALSE(G.GetNarrowDownActive());
}

TEST_F(Filtering, NarrowDownOverWholeRowsIgnoresCase)
{
    Fill({ { u"x", u"Apple" }, { u"y", u"pear" }, { u"z", u"APPLE pie" } });
    G.NarrowDown(u"apple", TNarrowDownOptions { ndCaseSensitive }, -1);
    EXPECT_EQ(Shown(), (TTexts { u"x", u"z" }));
    G.NarrowDown(u"", -1);
    // A column of its own keeps the case asked for.
    G.NarrowDown(u"pple", TNarrowDownOptions { ndCaseSensitive }, 1);
    EXPECT_EQ(Shown(), (TTexts { u"x" }));
}

TEST_F(Filtering, TypedOperatorCharactersAreLookedForAsTyped)
{
    const std::vector<std::pair<String, TTexts>> Cases = {
        { u"R&D", { u"the R&D team" } },
        { u"a|b", { u"a|b" } },
        { u"x;y", { u"x;y" } },
        { u">5", { u">5 kg" } },
        { u"(1)", { u"item (1)" } },
        { u"say \"hi\"", { u"say \"hi\" now" } },
    };
    for (const auto& [Typed, Expected] : Cases) {
        SCOPED_TRACE(StringToUtf8(Typed));
        FillColumn({ u"the R&D team", u"R", u"a|b", u"a", u"b", u"x;y", u"x", u"7", u">5 kg", u"item (1)", u"1",
            u"say \"hi\" now" });
        G.NarrowDown(Typed, 0);
        EXPECT_EQ(Shown(), Expected);
        G.NarrowDown(u"", 0);
        EXPECT_EQ(G.GetRowCount(), 13);
    }
}

TEST_F(Filtering, ClearingANarrowDownKeepsRowsHiddenOtherwise)
{
    FillColumn({ u"a1", u"a2", u"b1", u"a3" });
    G.HideRow(3); // "b1"
    G.NarrowDown(u"a", 0);
    G.NarrowDown(u"a3", 0);
    G.NarrowDown(u"", 0);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"a2", u"a3" }));
    ASSERT_EQ(G.NumHiddenRows(), 1);
    G.UnHideRow(3);
    EXPECT_EQ(Shown(), (TTexts { u"a1", u"a2", u"b1", u"a3" }));
}

// FilterRow takes out a data row that does not match, as a pass would: a
// node row stays (a pass never takes one), and a row it suppressed stays
// at height 0 when its node is contracted and expanded again (a row the
// program hid inside a node it contracts is kept by the node's span alone).
TEST_F(Filtering, FilterRowLeavesNodeRowsAndKeepsItsRowsOutThroughTheirNode)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hide" : "suppress");
        Fill({ { u"", u"n" }, { u"", u"a" }, { u"", u"b" }, { u"", u"c" } });
        G.SetFilterType(Type);
        G.AddNode(1, 4);
        G.GetFilter()->Clear();
        Add(1, u"a", foNONE)->SetMethod(fmLiteral);
        EXPECT_FALSE(G.FilterRow(1));
        EXPECT_TRUE(G.IsNode(1));
        EXPECT_GT(G.GetRowHeights(1), 0);
        EXPECT_FALSE(G.FilterRow(2));
        EXPECT_TRUE(G.FilterRow(3));
        EXPECT_EQ(Shown(1), (TTexts { u"n", u"a", u"c" }));
        if (Type == ftSuppress) {
            G.ContractNode(1);
            G.ExpandNode(1);
            EXPECT_EQ(Shown(1), (TTexts { u"n", u"a", u"c" }));
        }
        G.RemoveAllNodes();
        G.UnHideRowsAll();
        G.UnSuppressAllRows();
    }
}

// Rows a suppressing grid's HideRowList or HideSelectedRows took out as a
// level stay at height 0 when their node is contracted and expanded, as
// rows a filter pass took out do; the filter's way back gives them back.
TEST_F(Filtering, SuppressedLevelsKeepTheirRowsOutThroughTheirNode)
{
    Fill({ { u"", u"n" }, { u"", u"a" }, { u"", u"b" }, { u"", u"c" } });
    G.SetFilterType(ftSuppress);
    G.AddNode(1, 4);
    TIntList List;
    List.Add(3);
    G.HideRowList(&List);
    ASSERT_EQ(Shown(1), (TTexts { u"n", u"a", u"c" }));
    G.ContractNode(1);
    G.ExpandNode(1);
    EXPECT_EQ(Shown(1), (TTexts { u"n", u"a", u"c" }));
    G.SetFilterActive(true);
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(1), (TTexts { u"n", u"a", u"b", u"c" }));

    // Listed while the node keeps them at height 0, they stay out when it
    // expands.
    G.ContractNode(1);
    List.Clear();
    List.Add(2);
    List.Add(4);
    G.HideRowList(&List);
    G.ExpandNode(1);
    EXPECT_EQ(Shown(1), (TTexts { u"n", u"b" }));
    G.SetFilterActive(true);
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(1), (TTexts { u"n", u"a", u"b", u"c" }));
    G.RemoveAllNodes();
    G.SetFilterType(ftHide);
}

// Members that give back the rows kept out of view (every stored row, or
// every row a node keeps) leave the rows a filter pass took out with the
// pass, as a suppressing filter does: the filter is still on, and switching
// it off then brings them back where they stood. ClearAll empties them too.
TEST_F(Filtering, GivingBackHiddenRowsLeavesTheFiltersRowsWithTheirPass)
{
    struct TCase {
        const char* Name;
        bool Contract; // the node is contracted first
        std::function<void(TDedOzovedUrad&)> Call;
        TTexts After, Off;
    };
    const TTexts All { u"n", u"a1", u"b1", u"a2", u"b2", u"a3" };
    const std::vector<TCase> Cases {
        { "UnHideRowsAll", false, [](TDedOzovedUrad& G) { G.UnHideRowsAll(); }, { u"n", u"a1", u"a2", u"a3" }, All },
        { "ExpandAll", true, [](TDedOzovedUrad& G) { G.ExpandAll(); }, { u"n", u"a1", u"a2", u"a3" }, All },
        { "ExpandAll, no node contracted", false, [](TDedOzovedUrad& G) { G.ExpandAll(); },
            { u"n", u"a1", u"a2", u"a3" }, All },
        { "ClearAll", true, [](TDedOzovedUrad& G) { G.ClearAll(); }, TTexts(4), TTexts(6) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillColumn(All);
        G.SetFilterType(ftHide);
        G.AddNode(1, 5); // "n" over a1 .. b2; a3 stands outside
        G.HideRow(6); // "a3", by the program
        G.GetFilter()->Clear();
        Add(0, u"a*", foNONE)->SetMethod(fmExpression);
        Add(0, u"n", foOR);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"n", u"a1", u"a2" }));
        if (C.Contract)
            G.ContractNode(1);
        C.Call(G);
        EXPECT_EQ(Shown(), C.After);
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), C.Off);
        EXPECT_EQ(G.NumHiddenRows(), 0);
        G.RemoveAllNodes();
    }
}

TEST_F(Filtering, TheIniFileKeepsEveryConditionAndAMissingCaseReadsFalse)
{
    testsupport::TempDir Dir;
    const String File = gridfiletest::P(Dir.path() / "filter.ini");
    TFilterData* F = Add(2, u"*x y*", foOR);
    F->SetMethod(fmLiteral);
    F->SetCaseSensitive(true);
    F->SetEnabled(false);
    F->SetRemoveAccented(true);
    F->SetPrefix(u"p");
    F->SetSuffix(u"s");
    F->SetFriendlyName(u"Friendly");
    F->SetFilterType(ftNotEqual);
    Add(0, u"b", foAND);
    G.SaveFilter(File);
    G.GetFilter()->Clear();
    G.LoadFilter(File);
    ASSERT_EQ(G.GetFilter()->Count(), 2);
    const TFilterData& L = *G.GetFilter()->GetItem(0);
    EXPECT_EQ(L.GetColumn(), 2);
    EXPECT_EQ(L.GetCondition(), u"*x y*");
    EXPECT_EQ(L.GetOperation(), foOR);
    EXPECT_EQ(L.GetMethod(), fmLiteral);
    EXPECT_TRUE(L.GetCaseSensitive());
    EXPECT_FALSE(L.GetEnabled());
    EXPECT_TRUE(L.GetRemoveAccented());
    EXPECT_EQ(L.GetPrefix(), u"p");
    EXPECT_EQ(L.GetSuffix(), u"s");
    EXPECT_EQ(L.GetFriendlyName(), u"Friendly");
    EXPECT_EQ(L.GetFilterType(), ftNotEqual);
    EXPECT_FALSE(G.GetFilterActive());

    gridfiletest::WriteBytes(Dir.path() / "nocase.ini", "[FILTER]\nCOUNT=1\n[ITEM0]\nCONDITION=a\n");
    G.LoadFilter(gridfiletest::P(Dir.path() / "nocase.ini"));
    ASSERT_EQ(G.GetFilter()->Count(), 1);
    EXPECT_FALSE(G.GetFilter()->GetItem(0)->GetCaseSensitive());
    // No file, or no count: the conditions stay.
    G.LoadFilter(gridfiletest::P(Dir.path() / "missing.ini"));
    gridfiletest::WriteBytes(Dir.path() / "empty.ini", "[FILTER]\n");
    G.LoadFilter(gridfiletest::P(Dir.path() / "empty.ini"));
    EXPECT_EQ(G.GetFilter()->Count(), 1);
}

// A condition over the whole row comes back from the ini file as one over
// the whole row (which text a condition reads is not stored), and with the
// filter edit row every condition comes back, that row taking the text of
// each one of a column the grid has.
TEST_F(Filtering, TheIniFileBringsEveryConditionBackWholeRowOnesOverTheWholeRow)
{
    testsupport::TempDir Dir;
    const String File = gridfiletest::P(Dir.path() / "rows.ini");
    for (const bool EditRow : { false, true }) {
        SCOPED_TRACE(EditRow ? "with the filter edit row" : "without the filter edit row");
        Fill({ { u"ab", u"bx" }, { u"cd", u"by" }, { u"xa", u"z" }, { u"q", u"ba" } });
        G.GetFilter()->Clear();
        Add(-1, u"a", foNONE)->SetData(fcRow);
        Add(5, u"gone")->SetEnabled(false);
        Add(1, u"b*", foAND);
        G.SetFilterActive(true);
        const TTexts Before = Shown();
        ASSERT_EQ(Before, (TTexts { u"ab", u"q" }));
        G.SetFilterActive(false);
        G.SaveFilter(File);
        G.GetFilter()->Clear();
        G.GetFilterEdit()->SetEnabled(EditRow);
        G.LoadFilter(File);
        ASSERT_EQ(G.GetFilter()->Count(), 3);
        EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), -1);
        EXPECT_EQ(G.GetFilter()->GetItem(0)->GetData(), fcRow);
        EXPECT_EQ(G.GetFilter()->GetItem(2)->GetData(), fcVirtual);
        // The edit row was emptied when it came on.
        EXPECT_EQ(G.GetCellEx(0, 0), EditRow ? u"" : u"H0");
        EXPECT_EQ(G.GetCellEx(1, 0), EditRow ? u"b*" : u"H1");
        G.SetColCount(6);
        EXPECT_EQ(G.GetCellEx(5, 0), u"") << "a column the grid did not have";
        G.SetColCount(2);
        G.SetFilterActive(true);
        EXPECT_EQ(Shown(), Before);
        G.SetFilterActive(false);
        G.GetFilterEdit()->SetEnabled(false);
    }
}

} // namespace

// A filter condition names its column by stored index: a column inserted or
// removed before it moves the column, and the condition follows, so that
// the filter passing again reads the same column.
TEST_F(Filtering, ConditionsFollowTheirColumnThroughInsertsAndRemovals)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
    } Cases[] = {
        { "a column removed before it", [](TDedOzovedUrad& G) { G.RemoveCols(1, 1); } },
        { "a column inserted before it", [](TDedOzovedUrad& G) { G.InsertCols(1, 2); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({ { u"r1", u"x", u"a" }, { u"r2", u"a", u"b" }, { u"r3", u"x", u"a" }, { u"r4", u"a", u"a" } });
        Add(2, u"a", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4" }));
        C.Change(G);
        G.SetFilterActive(false);
        G.SetFilterActive(true);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4" }));
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
    }
}

// A condition whose column goes, removed or cut by a lower count, goes from
// the filter: kept, it would test whatever column slides into its place
// (or none) when the filter runs again. The active filter runs again at
// once, so the rows out of view answer to the conditions left; with none
// left every row comes back and the filter stays on.
TEST_F(Filtering, AConditionGoesWithItsColumnAndTheFilterRunsAgain)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
        TTexts Shown;
        int Conditions;
    } Cases[] = {
        { "its column removed", [](TDedOzovedUrad& G) { G.RemoveCols(2, 1); }, { u"r1", u"r3" }, 1 },
        { "its column removed as the selected one",
            [](TDedOzovedUrad& G) {
                G.SetSelection(TGridRect { 2, 1, 2, 1 });
                G.RemoveSelectedCols();
            },
            { u"r1", u"r3" }, 1 },
        { "both columns removed", [](TDedOzovedUrad& G) { G.RemoveCols(1, 2); }, { u"r1", u"r2", u"r3", u"r4" }, 0 },
        { "its column cut by a lower count", [](TDedOzovedUrad& G) { G.SetColCount(2); }, { u"r1", u"r3" }, 1 },
        { "both columns cut", [](TDedOzovedUrad& G) { G.SetColCount(1); }, { u"r1", u"r2", u"r3", u"r4" }, 0 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({ { u"r1", u"x", u"a" }, { u"r2", u"a", u"b" }, { u"r3", u"x", u"a" }, { u"r4", u"a", u"a" } });
        Add(1, u"x", foNONE);
        Add(2, u"b", foOR);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3" }));
        C.Change(G);
        EXPECT_TRUE(G.GetFilterActive());
        ASSERT_EQ(G.GetFilter()->Count(), C.Conditions);
        if (C.Conditions > 0) {
            EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 1);
        }
        EXPECT_EQ(Shown(), C.Shown);
        // A later pass filters by the same conditions.
        G.RemoveRows(G.GetRowCount() - 1, 1);
        G.SetFilterActive(false);
        G.SetFilterActive(true);
        TTexts Left = C.Shown;
        Left.pop_back();
        EXPECT_EQ(Shown(), Left);
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
    }
}

// Swapped columns take their conditions along, as moved ones do: the
// filter passing again tests the same cells.
TEST_F(Filtering, ConditionsFollowTheirColumnsThroughASwap)
{
    Fill({ { u"r1", u"x", u"a" }, { u"r2", u"a", u"b" }, { u"r3", u"x", u"a" }, { u"r4", u"a", u"a" } });
    Add(2, u"a", foNONE);
    G.SetFilterActive(true);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4" }));
    G.SwapColumns(1, 2);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 1);
    G.SetFilterActive(false);
    G.SetFilterActive(true);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4" }));
    G.SwapColumns(2, 1);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetColumn(), 2);
}

// A narrow-down's condition goes with its column too: a filter switched on
// later does not test the column that took its place.
TEST_F(Filtering, ANarrowDownsConditionGoesWithItsColumn)
{
    Fill({ { u"r1", u"x", u"a" }, { u"r2", u"a", u"b" }, { u"r3", u"b", u"a" } });
    G.NarrowDown(u"b", 2);
    ASSERT_EQ(Shown(), (TTexts { u"r2" }));
    G.RemoveCols(2, 1);
    EXPECT_EQ(G.GetFilter()->Count(), 0);
    EXPECT_EQ(Shown(), (TTexts { u"r2" }));
    G.SetFilterActive(true);
    EXPECT_EQ(Shown(), (TTexts { u"r2" }));
}

// Under a filter that keeps every row in view, a removal of every row
// leaves the header row alone, the focus outside every cell; the filter
// stays on, and nothing comes back when it goes off.
TEST_F(Filtering, RemovingEveryRowInViewUnderAFilterLeavesTheHeaderRow)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove;
    } Cases[] = {
        { "RemoveRows", [](TDedOzovedUrad& G) { G.RemoveRows(1, 3); } },
        { "RemoveCheckedRows", [](TDedOzovedUrad& G) { G.RemoveCheckedRows(1, false); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        Fill({ { u"a1", u"x", u"y" }, { u"b1", u"x", u"y" }, { u"a2", u"x", u"y" } });
        Add(1, u"x", foNONE);
        G.SetFilterActive(true);
        G.FocusCell(2, 2);
        ASSERT_NO_THROW(C.Remove(G));
        EXPECT_EQ(G.GetRowCount(), 1);
        EXPECT_EQ(G.GetFixedRows(), 1);
        EXPECT_EQ(G.GetGridCell(0, 0), u"H0");
        EXPECT_TRUE(G.GetFilterActive());
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), TTexts {});
        EXPECT_EQ(G.GetFixedRows(), 1);
    }
}

// A removal under a filter takes exactly the rows in view it names, even
// where their texts changed since the filter ran (it passes again once they
// are gone); the rows out of view stay. r3 alone is checked and selected.
TEST_F(Filtering, RemovalsUnderAFilterTakeTheRowsInViewTheyName)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove;
    } Cases[] = {
        { "RemoveCheckedRows", [](TDedOzovedUrad& G) { G.RemoveCheckedRows(1, false); } },
        { "RemoveUnSelectedRows", [](TDedOzovedUrad& G) { G.RemoveUnSelectedRows(); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        Fill({ { u"r1", u"", u"Y" }, { u"r2", u"", u"N" }, { u"r3", u"", u"Y" }, { u"r4", u"", u"Y" }, { u"r5", u"", u"Y" } });
        for (int r = 1; r <= 5; ++r)
            G.AddCheckBox(1, r, r == 3, false);
        Add(2, u"Y", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5" }));
        G.FocusCell(0, 2);
        // r1 and r4 would no longer pass the filter; they go all the same.
        G.SetCells(2, 1, u"N");
        G.SetCells(2, 3, u"N");
        C.Remove(G);
        EXPECT_EQ(Shown(), TTexts { u"r3" });
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), (TTexts { u"r2", u"r3" }));
    }
}
