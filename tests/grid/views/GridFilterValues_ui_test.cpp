// The filter lists' choices over real data views: a chosen value, or the
// checked values of the check list, become the column's condition and the
// filter is applied. The lists live on a headless form.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/settings/GroupFilterSettings.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/grid/views/ShownGrid.h"

namespace {

using TTexts = std::vector<String>;

std::unique_ptr<TForm> MakeForm()
{
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetPosition(poDesigned);
    Form->SetBounds(100, 100, 600, 400);
    return Form;
}

TDedOzovedUrad& MakeGrid(TForm& Form)
{
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(10, 10, 500, 300);
    Grid->SetFilterDropDownAuto(true);
    Form.Show();
    return *Grid;
}

struct FilterLists : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form { MakeForm() };
    TDedOzovedUrad& G { MakeGrid(*Form) };

    // One column of texts under a header row.
    void FillColumn(const TTexts& Texts)
    {
        G.SetColCount(1);
        G.SetRowCount(int(Texts.size()) + 1);
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        for (int r = 0; r < int(Texts.size()); ++r)
            G.SetCellEx(0, r + 1, Texts[std::size_t(r)]);
    }
    void Fill(const std::vector<TTexts>& Rows)
    {
        G.SetColCount(int(Rows[0].size()));
        G.SetRowCount(int(Rows.size()) + 1);
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        for (int r = 0; r < int(Rows.size()); ++r)
            for (int c = 0; c < int(Rows[std::size_t(r)].size()); ++c)
                G.SetCellEx(c, r + 1, Rows[std::size_t(r)][std::size_t(c)]);
    }
    TTexts List()
    {
        TTexts r;
        for (int i = 0; i < G.GetFilterList()->GetCount(); ++i)
            r.push_back(G.GetFilterList()->GetStrings(i));
        return r;
    }
    TTexts Items(TCustomListBox* L)
    {
        TTexts r;
        for (int i = 0; i < L->GetItems()->GetCount(); ++i)
            r.push_back(L->GetItems()->GetStrings(i));
        return r;
    }
    int IndexOf(TCustomListBox* L, const String& Text)
    {
        const int i = L->GetItems()->IndexOf(Text);
        EXPECT_GE(i, 0) << StringToUtf8(Text);
        return i;
    }
    // Opens the column's single-choice list and chooses the shown text.
    void Choose(int Col, const String& Text)
    {
        G.ShowFilterDropDown(Col);
        TDropList* L = G.GetDropList();
        L->OnSelect(L, IndexOf(L, Text));
    }
    // Opens the column's check list (unless it is open) and toggles one item.
    void Toggle(int Col, const String& Text, bool Checked)
    {
        TDropCheckList* L = G.GetDropCheckList();
        if (G.GetFilterCol() != Col)
            G.ShowFilterDropDown(Col);
        const int i = IndexOf(L, Text);
        L->SetChecked(i, Checked);
        L->SetItemIndex(i);
        L->OnSelect(L, i);
    }
    // Column Col of the rows in view.
    TTexts Shown(int Col = 0)
    {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            if (G.GetRowHeights(i) > 0)
                r.push_back(G.GetGridCell(Col, i));
        return r;
    }
};

} // namespace

TEST_F(FilterLists, TheListShowsTheValuesBeforeTheirConditions)
{
    FillColumn({ u"10", u"9", u"a", u"", u"a", u"New York" });
    G.ShowFilterDropDown(0);
    EXPECT_EQ(Items(G.GetDropList()), (TTexts { u"(All)", u"9", u"10", u"", u"a", u"New York" }));
}

TEST_F(FilterLists, ValuesTheExpressionWouldReadFilterTheirOwnRows)
{
    FillColumn({ u"New York", u"York", u"a|b", u"a", u"b", u"R&D", u"R", u">5", u"7", u"=x", u"x" });
    G.CollectFilterValues(0, false, false);
    EXPECT_GE(G.GetFilterList()->IndexOf(u"New York\t\"New York\""), 0);
    for (const String& v : { String(u"New York"), String(u"a|b"), String(u"R&D"), String(u">5"), String(u"=x") }) {
        SCOPED_TRACE(StringToUtf8(v));
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        Choose(0, v);
        EXPECT_EQ(Shown(), (TTexts { v }));
        EXPECT_TRUE(G.GetFilterActive());
        EXPECT_EQ(G.GetFilterCol(), -1);
    }
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"\"=x\"");
    // The check list joins them with "|" and each still stands for itself.
    G.SetFilterActive(false);
    G.GetFilter()->Clear();
    G.SetFilterDropDownCheck(true);
    Toggle(0, u"a|b", true);
    Toggle(0, u">5", true);
    Toggle(0, u"R&D", true);
    EXPECT_EQ(Shown(), (TTexts { u"a|b", u"R&D", u">5" }));
    EXPECT_EQ(G.GetFilter()->GetCount(), 1);
    // Opened again, the list checks exactly those values.
    G.ShowFilterDropDown(0);
    TDropCheckList* L = G.GetDropCheckList();
    TTexts Checked;
    for (int i = 0; i < L->GetItems()->GetCount(); ++i)
        if (L->GetChecked(i))
            Checked.push_back(L->GetItems()->GetStrings(i));
    std::sort(Checked.begin(), Checked.end());
    EXPECT_EQ(Checked, (TTexts { u">5", u"R&D", u"a|b" }));
}

// A handler's condition is read as a chosen value is: an expression stays
// one, a text with a space is quoted so that it matches itself.
TEST_F(FilterLists, AHandlersConditionIsQuotedAsAChosenValueIs)
{
    FillColumn({ u"a b", u"a", u"b", u"New York", u"York" });
    const struct {
        String Condition;
        TTexts Shown;
    } Cases[] = {
        { u"a|b", { u"a", u"b" } },
        { u"New York", { u"New York" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Condition));
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        G.OnFilterSelect = [&](TObject*, int, int, const String& Name, String& Condition) {
            EXPECT_EQ(Name, u"a b");
            Condition = C.Condition;
        };
        Choose(0, u"a b");
        EXPECT_EQ(Shown(), C.Shown);
    }
}

// The lists' and the filter edit row's settings take effect at once:
// automatic lists keep a fixed row, switched off they forget the values
// collected, and each setting repaints the grid.
TEST_F(FilterLists, SettingsOfTheListsAndTheEditRowTakeEffectAtOnce)
{
    FillColumn({ u"a", u"b", u"c" });
    RECT R;
    auto Painted = [&] {
        Application->ProcessMessages();
        return !GetUpdateRect(G.GetHandle(), &R, false);
    };
    G.CollectFilterValues(0, false, false);
    ASSERT_GT(G.GetFilterList()->GetCount(), 0);
    ASSERT_TRUE(Painted());
    G.SetFilterDropDownAuto(false);
    EXPECT_EQ(G.GetFilterList()->GetCount(), 0);
    EXPECT_TRUE(GetUpdateRect(G.GetHandle(), &R, false));
    G.SetFixedRowAlways(false);
    ASSERT_TRUE(Painted());
    G.SetFilterDropDownAuto(true);
    EXPECT_TRUE(G.GetFixedRowAlways());
    EXPECT_TRUE(GetUpdateRect(G.GetHandle(), &R, false));

    TFilterEdit* Edit = G.GetFilterEdit();
    const struct {
        const char* Name;
        std::function<void()> Set;
    } Cases[] = {
        { "Color", [&] { Edit->SetColor(TColor(0x00FFFF)); } },
        { "Row", [&] { Edit->SetRow(1); } },
        { "Columns", [&] { Edit->SetColumns(fdAll); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(Painted());
        C.Set();
        EXPECT_TRUE(GetUpdateRect(G.GetHandle(), &R, false));
    }
}

TEST_F(FilterLists, ClearEntryRemovesTheConditions)
{
    Fill({ { u"a", u"x" }, { u"b", u"y" }, { u"a", u"y" } });
    Choose(0, u"a");
    EXPECT_EQ(Shown(), (TTexts { u"a", u"a" }));
    Choose(1, u"y");
    EXPECT_EQ(Shown(1), (TTexts { u"y" }));
    EXPECT_EQ(G.GetFilter()->GetCount(), 2);
    // (All) of one column keeps the other's condition ...
    Choose(1, u"(All)");
    EXPECT_EQ(G.GetFilter()->GetCount(), 1);
    EXPECT_EQ(Shown(), (TTexts { u"a", u"a" }));
    // ... and without FilterDropDownMultiCol empties the filter, which
    // stays active with every row in view.
    G.SetFilterDropDownMultiCol(false);
    Choose(0, u"(All)");
    EXPECT_EQ(G.GetFilter()->GetCount(), 0);
    EXPECT_TRUE(G.GetFilterActive());
    EXPECT_EQ(Shown(), (TTexts { u"a", u"b", u"a" }));
}

TEST_F(FilterLists, CheckListBuildsAnOrListUnlessAllAreChecked)
{
    FillColumn({ u"a", u"b", u"c", u"b" });
    G.SetFilterDropDownCheck(true);
    Toggle(0, u"a", true);
    Toggle(0, u"c", true);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"a|c");
    EXPECT_EQ(Shown(), (TTexts { u"a", u"c" }));
    // Checking the last unchecked item leaves no condition.
    Toggle(0, u"b", true);
    EXPECT_EQ(G.GetFilter()->GetCount(), 0);
    EXPECT_FALSE(G.GetFilterActive());
    Toggle(0, u"a", false);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"b|c");
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetOperation(), foNONE);
}

TEST_F(FilterLists, CheckAllEntryChecksAndUnchecksEveryItem)
{
    FillColumn({ u"a", u"b", u"c" });
    G.SetFilterDropDownCheck(true);
    G.SetFilterDropDownCheckUnCheckAll(u"(Select all)");
    G.ShowFilterDropDown(0);
    TDropCheckList* L = G.GetDropCheckList();
    EXPECT_EQ(Items(L), (TTexts { u"(Select all)", u"a", u"b", u"c" }));
    Toggle(0, u"b", true);
    // Checked while some were not: every item checked, every value listed.
    Toggle(0, u"(Select all)", true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(L->GetChecked(i));
    ASSERT_EQ(G.GetFilter()->GetCount(), 1);
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"a|b|c");
    // Unchecked while all were: every item unchecked, no condition.
    Toggle(0, u"(Select all)", false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(L->GetChecked(i));
    EXPECT_EQ(G.GetFilter()->GetCount(), 0);
    // Unchecking one item unchecks the check-all entry.
    Toggle(0, u"(Select all)", true);
    Toggle(0, u"a", false);
    EXPECT_FALSE(L->GetChecked(0));
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"b|c");
}

// Picking a value puts the focus on the first row in view; under disjunct
// row selection that move selects nothing: the rows the user selected stay
// the selection.
TEST_F(FilterLists, ThePickedValuesFocusMoveSelectsNothing)
{
    Fill({ { u"a", u"1" }, { u"b", u"2" }, { u"a", u"3" }, { u"a", u"4" } });
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.GetMouseActions()->SetRowSelectPersistent(true);
    G.FocusCell(1, 4);
    G.ClearRowSelect();
    G.SetRowSelect(4, true); // "4"
    Choose(0, u"a");
    ASSERT_EQ(Shown(1), (TTexts { u"1", u"3", u"4" }));
    EXPECT_EQ(G.GetRow(), 1);
    // Kept by stored row: rows 1 to 4.
    TTexts Selected;
    for (int r = 1; r <= 4; ++r)
        if (G.GetRowSelect(r))
            Selected.push_back(G.GetCellsEx(1, r));
    EXPECT_EQ(Selected, TTexts { u"4" });
}

// A picked value becomes its column's condition as the list wrote it,
// whatever the condition the column had: one a program made literal reads
// the quoted value as the drop-down means it.
TEST_F(FilterLists, APickedValueReplacesALiteralConditionOfItsColumn)
{
    FillColumn({ u"a b", u"c", u"a b", u"ab" });
    TFilterData* F = G.GetFilter()->Add();
    F->SetColumn(0);
    F->SetCondition(u"c");
    F->SetMethod(fmLiteral);
    G.SetFilterActive(true);
    ASSERT_EQ(Shown(), (TTexts { u"c" }));
    G.SetFilterActive(false);
    Choose(0, u"a b");
    EXPECT_EQ(Shown(), (TTexts { u"a b", u"a b" }));
}

// Each toggle collects the values again while the last pass holds rows out
// of view, where the values stand otherwise: the values checked are those
// the list showed.
TEST_F(FilterLists, CheckedValuesAreTheOnesTheListShowed)
{
    Fill({ { u"x", u"a" }, { u"y", u"b" }, { u"z", u"0" } });
    G.MergeCells(0, 3, 2, 1); // the last row reads "z" in both columns
    G.SetFilterDropDownCheck(true);
    G.ShowFilterDropDown(1);
    ASSERT_EQ(Items(G.GetDropCheckList()), (TTexts { u"a", u"b", u"z" }));
    Toggle(1, u"a", true);
    Toggle(1, u"b", true);
    EXPECT_EQ(Shown(1), (TTexts { u"a", u"b" }));
}

// The value applied is the one the list showed at the item chosen, in the
// single-choice list and the check list, also when the column's values
// changed while the list was open (collected again, they stand elsewhere).
// An item a program renamed is read as the collected value that shows its
// text; one no value shows applies nothing.
TEST_F(FilterLists, AChoiceAppliesTheValueTheListShowedThere)
{
    for (const bool Check : { false, true }) {
        SCOPED_TRACE(Check ? "check list" : "single choice");
        FillColumn({ u"b", u"a", u"c" });
        G.SetFilterDropDownCheck(Check);
        G.ShowFilterDropDown(0);
        // A program's write while the list is open: a new smallest value.
        G.SetCellEx(0, 3, u"0");
        if (Check) {
            Toggle(0, u"b", true);
        } else {
            TDropList* L = G.GetDropList();
            L->OnSelect(L, IndexOf(L, u"b"));
        }
        EXPECT_EQ(Shown(), (TTexts { u"b" }));
        G.GetFilter()->Clear();
        G.SetFilterActive(false);
    }
    FillColumn({ u"b", u"a", u"c" });
    G.SetFilterDropDownCheck(false);
    G.ShowFilterDropDown(0);
    TDropList* L = G.GetDropList();
    L->GetItems()->SetStrings(1, u"c");
    L->OnSelect(L, 1);
    EXPECT_EQ(Shown(), (TTexts { u"c" }));
    G.ShowFilterDropDown(0);
    L->GetItems()->SetStrings(1, u"nowhere");
    L->OnSelect(L, 1);
    EXPECT_EQ(Shown(), (TTexts { u"c" }));
}

// A covered cell reads its area's base in view and out of it alike: the
// list collected again while a pass holds the area's row out of view still
// holds the value the user checked, so checking it brings the row back.
// Under a suppressing filter the row stays in the grid, read as in view.
TEST_F(FilterLists, CheckingAMergedRowsValueBringsItBack)
{
    struct TCase {
        const char* Name;
        TGridFilterType Type;
        bool Box; // the column holds data check boxes
    };
    const TCase Cases[] = {
        { "hiding", ftHide, false },
        { "hiding, check boxes", ftHide, true },
        { "suppressing", ftSuppress, false },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetFilterActive(false);
        G.GetFilter()->Clear();
        G.ClearAll();
        G.SetFilterType(Case.Type);
        // The second row reads "ba" in columns 1 and 2; its own "Y" in
        // column 2 shows nowhere.
        Fill({ { u"x", u"N", u"n" }, { u"y", u"ba", u"Y" }, { u"z", u"c", u"c" } });
        if (Case.Box)
            G.AddCheckBox(2, 2, false, true);
        G.MergeCells(1, 2, 2, 1);
        G.SetFilterDropDownCheck(true);
        G.ShowFilterDropDown(2);
        ASSERT_EQ(Items(G.GetDropCheckList()), (TTexts { u"ba", u"c", u"n" }));
        Toggle(2, u"c", true);
        ASSERT_EQ(Shown(0), (TTexts { u"z" }));
        Toggle(2, u"ba", true);
        EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"ba|c");
        EXPECT_EQ(Shown(0), (TTexts { u"y", u"z" }));
    }
}

// The values of rows a pass holds out of view are offered too: a covered
// cell's as the cell reads it, its area's, not its own text, which shows
// nowhere; picked, it shows its row again.
TEST_F(FilterLists, AMergedRowOutOfViewOffersItsAreasValue)
{
    Fill({ { u"x", u"N", u"n" }, { u"y", u"ba", u"Y" }, { u"z", u"c", u"c" } });
    G.MergeCells(1, 2, 2, 1);
    G.SetFilterDropDownMultiCol(true);
    Choose(0, u"z");
    ASSERT_EQ(Shown(0), (TTexts { u"z" }));
    G.ShowFilterDropDown(2);
    EXPECT_EQ(Items(G.GetDropList()), (TTexts { u"(All)", u"ba", u"c", u"n" }));
    // The column's condition comes last: both hold.
    G.SetFilterDropDownMultiCol(false);
    Choose(2, u"ba");
    EXPECT_EQ(Shown(0), (TTexts { u"y" }));
}

TEST_F(FilterLists, DataCheckBoxColumnOffersTheCheckTexts)
{
    FillColumn({ u"Y", u"N", u"Y" });
    G.AddCheckBoxColumn(0, false, true);
    G.GetFilterDropDown()->SetTextChecked(u"Checked");
    G.GetFilterDropDown()->SetTextUnChecked(u"Unchecked");
    G.CollectFilterValues(0, false, false);
    EXPECT_EQ(List(), (TTexts { u"(All)", u"Checked", u"Unchecked" }));
    Choose(0, u"Checked");
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetCondition(), u"Y");
    EXPECT_EQ(G.GetFilter()->GetItem(0)->GetFriendlyName(), u"Checked");
    EXPECT_EQ(Shown(), (TTexts { u"Y", u"Y" }));
}

// Rows removed under an active filter go from the unfiltered grid, with the
// filter off for a moment: the focus must come back to its own column, not
// to the first column of a merged area the filter keeps out, which stood
// under the focus while the filter was off.
struct FilteredRemoval : gridviewstest::TShownGrid {};

TEST_F(FilteredRemoval, RowsLeaveTheFocusInItsColumn)
{
    TDedOzovedUrad& G = *Grid;
    G.SetColCount(5);
    G.SetRowCount(7);
    G.SetFixedCols(1);
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    for (int r = 1; r < 7; ++r) {
        G.SetCells(0, r, IntToStr(r));
        for (int c = 1; c < 5; ++c)
            G.SetCells(c, r, u"bb");
    }
    // An empty row merged across, which the filter keeps out.
    G.InsertRows(6, 1);
    G.MergeRowCells(6, true);
    ASSERT_TRUE(G.IsMergedCell(4, 6));
    TFilterData* F = G.GetFilter()->Add();
    F->SetColumn(2);
    F->SetCondition(u"bb");
    F->SetMethod(fmLiteral);
    G.SetFilterActive(true);
    ClickCell(4, 5, 5, 5);
    ASSERT_EQ(G.GetCol(), 4);
    G.RemoveRows(4, 2);
    EXPECT_EQ(G.GetCol(), 4);
    EXPECT_EQ(G.GetRow(), 4);
    EXPECT_EQ(G.GetCells(0, 4), u"6");
}

// The Delete key under an active filter takes the focus row out of the
// unfiltered grid: the focus stays at its place in view, on the row that
// came up under it (on the last row in view when it stood there), though
// while the filter was off its place named another row, one the filter
// keeps out, perhaps covered by an area that handed the focus on upwards.
TEST_F(FilteredRemoval, TheDeleteKeyLeavesTheFocusAtItsPlace)
{
    struct TCase {
        const char* Name;
        bool MergeOutRow; // the row kept out joins the area of the row above
        int FocusRow;
        TTexts Want;
        int WantRow;
    };
    const TCase Cases[] = {
        { "a plain row kept out above", false, 2, { u"r1", u"r4", u"r5" }, 2 },
        { "a covered row kept out above", true, 2, { u"r1", u"r4", u"r5" }, 2 },
        { "the last row in view", true, 4, { u"r1", u"r3", u"r4" }, 3 },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        TDedOzovedUrad& G = *Grid;
        G.SetColCount(3);
        G.SetRowCount(6);
        G.SetFixedCols(1);
        G.GetNavigation()->SetAllowDeleteRow(true);
        // r2 is the one row the filter keeps out.
        for (int r = 1; r < 6; ++r) {
            G.SetCells(1, r, u"r" + IntToStr(r));
            G.SetCells(2, r, r == 2 ? u"x" : u"k");
        }
        if (Case.MergeOutRow) {
            G.MergeCells(1, 1, 1, 2);
            ASSERT_TRUE(G.IsMergedCell(1, 2));
        }
        TFilterData* F = G.GetFilter()->Add();
        F->SetColumn(2);
        F->SetCondition(u"k");
        F->SetMethod(fmLiteral);
        G.SetFilterActive(true);
        ASSERT_EQ(G.GetRowCount(), 5);
        G.SetFocus();
        G.FocusCell(1, Case.FocusRow);
        Headless::PumpUntilIdle();
        ASSERT_EQ(G.GetRow(), Case.FocusRow);
        Headless::Key(VK_DELETE, false, false);
        Headless::PumpUntilIdle();
        TTexts Shown;
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            Shown.push_back(G.GetCells(1, r));
        EXPECT_EQ(Shown, Case.Want);
        EXPECT_TRUE(G.GetFilterActive());
        EXPECT_EQ(G.GetRow(), Case.WantRow);
        EXPECT_EQ(G.GetCol(), 1);
    }
}
// The same holds for rows a program removes under an active filter: the
// focus keeps its place in view, the row there when it stays.
TEST_F(FilteredRemoval, ProgramRemovalsLeaveTheFocusAtItsPlace)
{
    struct TCase {
        const char* Name;
        int From, Count;
        TTexts Want;
        String WantFocused;
    };
    const TCase Cases[] = {
        { "a row below the focus", 3, 1, { u"r1", u"r3", u"r5" }, u"r3" },
        { "the focus row", 2, 1, { u"r1", u"r4", u"r5" }, u"r4" },
        { "the focus row and the last", 2, 3, { u"r1" }, u"r1" },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        TDedOzovedUrad& G = *Grid;
        G.SetColCount(3);
        G.SetRowCount(6);
        G.SetFixedCols(1);
        // r2, kept out by the filter, is covered by r1's area.
        for (int r = 1; r < 6; ++r) {
            G.SetCells(1, r, u"r" + IntToStr(r));
            G.SetCells(2, r, r == 2 ? u"x" : u"k");
        }
        G.MergeCells(1, 1, 1, 2);
        TFilterData* F = G.GetFilter()->Add();
        F->SetColumn(2);
        F->SetCondition(u"k");
        F->SetMethod(fmLiteral);
        G.SetFilterActive(true);
        G.SetFocus();
        G.FocusCell(1, 2);
        Headless::PumpUntilIdle();
        ASSERT_EQ(G.GetCells(1, G.GetRow()), u"r3");
        G.RemoveRows(Case.From, Case.Count);
        TTexts Shown;
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            Shown.push_back(G.GetCells(1, r));
        EXPECT_EQ(Shown, Case.Want);
        EXPECT_EQ(G.GetCells(1, G.GetRow()), Case.WantFocused);
        EXPECT_EQ(G.GetCol(), 1);
    }
}

// A narrow-down keeps two-state marks in the boxes of its rows, which a
// three-state box has none of: the check-all click still sets each
// three-state box of the rows in view, as a click on the box itself does,
// and the rows the narrow-down keeps out keep theirs.
struct NarrowedCheckAll : gridviewstest::TShownGrid {};

TEST_F(NarrowedCheckAll, AThreeStateCheckAllBoxSetsTheRowsInView)
{
    TDedOzovedUrad& G = *Grid;
    G.SetUndoRedo(new TRirEvozUndoRedo(Form.get()));
    G.SetOptions(G.GetOptions() + TGridOptions { goEditing });
    G.GetMouseActions()->SetCheckAllCheck(true);
    G.SetRowCount(8);
    for (int r = 1; r < 8; ++r)
        G.SetCells(2, r, r % 2 ? u"keep" : u"drop");
    G.AddTriStateCheckBoxColumn(1, cbUnchecked);
    G.NarrowDown(u"keep", 2);
    ASSERT_EQ(G.GetRowCount(), 5);
    ClickCell(1, 0, G.CellRect(1, 0).Width() / 2, G.CellRect(1, 0).Height() / 2);
    // Undo and redo, still narrowed, give the boxes their states too.
    TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
    Undo.Undo();
    for (int r = 1; r < 5; ++r) {
        TCheckBoxState State = cbGrayed;
        ASSERT_TRUE(G.GetCheckBoxState(1, G.DisplayToRealRow(TDisplayRow(r)).Value, State)) << r;
        EXPECT_EQ(State, cbUnchecked) << r;
    }
    Undo.Redo();
    G.NarrowDown(u"", 2);
    ASSERT_EQ(G.GetRowCount(), 8);
    for (int r = 0; r < 8; ++r) {
        TCheckBoxState State = cbGrayed;
        ASSERT_TRUE(G.GetCheckBoxState(1, r, State)) << r;
        EXPECT_EQ(State, r == 0 || r % 2 ? cbChecked : cbUnchecked) << r;
    }
}

// The filter list takes the focus while it is open; however it closes, the
// focus comes back to the grid, or goes to the window the user clicked that
// takes it. Hidden, the list kept it, and no window had the focus.
TEST_F(FilterLists, AClosingListHandsTheFocusBack)
{
    FillColumn({ u"a", u"b", u"c" });
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(520, 10, 60, 20);
    const TRect Head = G.CellRect(0, 0);
    const TPoint Button = G.ClientToScreen(TPoint(Head.Right - 10, Head.Top + 8));
    enum TWant { wGrid, wEdit };
    struct TCase {
        const char* Name;
        bool Check; // the check list, else the single-choice one
        std::function<void(TCustomListBox&)> Close;
        TWant Want;
    };
    auto ClickAt = [&](TPoint Screen) {
        Session.PassTime(2000);
        Headless::Click(Screen);
    };
    auto Press = [](WORD Key) { return [Key](TCustomListBox&) { Headless::Key(Key); }; };
    const TCase Cases[] = {
        { "Escape", true, Press(VK_ESCAPE), wGrid },
        { "Escape, single choice", false, Press(VK_ESCAPE), wGrid },
        { "Return chooses, single choice", false, Press(VK_RETURN), wGrid },
        { "an item checked, then Escape", true,
            [&](TCustomListBox& L) {
                ClickAt(L.ClientToScreen(TPoint(6, L.GetItemHeight() / 2)));
                Headless::PumpUntilIdle();
                Headless::Key(VK_ESCAPE);
            },
            wGrid },
        { "a click on the form beside the grid", true,
            [&](TCustomListBox&) { ClickAt(Form->ClientToScreen(TPoint(550, 300))); }, wGrid },
        { "a click on the form, single choice", false,
            [&](TCustomListBox&) { ClickAt(Form->ClientToScreen(TPoint(550, 300))); }, wGrid },
        { "a click on a cell", true,
            [&](TCustomListBox&) { ClickAt(G.ClientToScreen(TPoint(G.CellRect(0, 3).Left + 5, G.CellRect(0, 3).Top + 5))); },
            wGrid },
        { "a click on the button again, single choice", false, [&](TCustomListBox&) { ClickAt(Button); }, wGrid },
        { "hidden by the program", true, [](TCustomListBox& L) { L.SetVisible(false); }, wGrid },
        { "a click into an edit", true, [&](TCustomListBox&) { ClickAt(Edit->ClientToScreen(TPoint(5, 5))); }, wEdit },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.SetFilterDropDownCheck(C.Check);
        G.SetFilterCol(-1);
        G.SetFocus();
        Headless::PumpUntilIdle();
        TCustomListBox& L = C.Check ? static_cast<TCustomListBox&>(*G.GetDropCheckList())
                                    : static_cast<TCustomListBox&>(*G.GetDropList());
        ClickAt(Button);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(L.GetVisible());
        ASSERT_TRUE(L.Focused());
        C.Close(L);
        Headless::PumpUntilIdle();
        TWinControl* Want = C.Want == wGrid ? static_cast<TWinControl*>(&G) : Edit;
        if (C.Want == wGrid) {
            EXPECT_FALSE(L.GetVisible());
        }
        EXPECT_EQ(GetFocus(), Want->GetHandle());
        EXPECT_EQ(Form->GetActiveControl(), Want);
        L.SetVisible(false);
    }
}
