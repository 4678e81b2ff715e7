// The filter row's value lists: what BuildFilterList fills, checks, sizes
// and places, how OnFilterShow refuses, and how the two list controls close
// and hand a choice to the data views (the recording double stands in for
// them; the tests fill FilterList themselves).

#include <gtest/gtest.h>

#include <memory>

#include "GridDataViewsDouble.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Synthetic input, then everything it caused.
void Press(WORD Key, bool Shift = false, bool Ctrl = false)
{
    // Key sends synthetic input, and PumpUntilIdle runs every message it caused, so the checks
    // that follow see the settled state.
    Headless::Key(Key, Shift, Ctrl);
    Headless::PumpUntilIdle();
}
// Clicks at a screen point, then pumps until idle, as Press does.
void ClickAt(TPoint Screen)
{
    Headless::Click(Screen);
    Headless::PumpUntilIdle();
}

// A 400 x 250 grid of 5 columns and 10 rows on a shown form, its data views
// recorded.
struct FilterListGrid : ::testing::Test {
    // Both scopes live as long as the fixture; the recording scope routes the grid's data-view
    // calls to the double whose Log the tests read.
    THeadlessSession Session;
    TRecordingDataViewsScope Views;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        // poDesigned keeps the form at the bounds set next, so client points convert to
        // predictable screen points.
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        // The form owns the grid, so destroying Form with the fixture frees the grid too; the raw
        // pointer is never deleted by hand.
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 400, 250);
        Form->Show();
        // Processing messages after Show lets the form and grid finish showing before a test
        // starts.
        Application->ProcessMessages();
    }
    void Fill(std::initializer_list<const char16_t*> Entries)
    {
        // Sorting is turned off first so the entries keep the order given, which the tests index
        // by.
        Grid->GetFilterList()->SetSorted(false);
        Grid->GetFilterList()->Clear();
        // An entry may hold a display text, a tab and a quoted stored value, as "New York\t\"New
        // York\""; the lists show only the part before the tab.
        for (const char16_t* E : Entries)
            Grid->GetFilterList()->Add(E);
    }
    void AddCondition(int Column, const String& FriendlyName)
    {
        // Each call adds a new condition, so one column can carry several.
        TFilterData* F = Grid->GetFilter()->Add();
        F->SetColumn(Column);
        F->SetFriendlyName(FriendlyName);
    }
    // Converts a point in C's client coordinates to screen coordinates for synthetic mouse input.
    TPoint Screen(TControl* C, TPoint P) { return C->ClientToScreen(P); }
};

} // namespace

TEST_F(FilterListGrid, ListsAreMadeHiddenWithTheGridAsOwnerAndParent)
{
    // Both lists exist before any filter list is built, with zero width and height.
    for (TCustomListBox* L :
        { static_cast<TCustomListBox*>(Grid->GetDropList()), static_cast<TCustomListBox*>(Grid->GetDropCheckList()) }) {
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(L->GetOwner(), Grid);
        EXPECT_EQ(L->GetParent(), Grid);
        EXPECT_FALSE(L->GetVisible());
        EXPECT_EQ(L->GetWidth(), 0);
        EXPECT_EQ(L->GetHeight(), 0);
    }
}

TEST_F(FilterListGrid, CheckListChecksTheValuesTheColumnsConditionsHold)
{
    Grid->SetFilterDropDownCheck(true);
    Grid->GetFilterDropDown()->SetTextChecked(u"Checked");
    Grid->GetFilterDropDown()->SetTextUnChecked(u"Unchecked");
    Grid->SetCheckTrue(u"Y");
    // The last entry has an empty display text and an empty quoted value.
    Fill({ u"New York\t\"New York\"", u"Paris", u"San Jose\t\"San Jose\"", u"Rome", u"Checked", u"Unchecked",
        u"\t\"\"" });
    // Column 2's conditions: one the list built (names as shown), one set
    // by hand with a quoted value, and a check box's stored value.
    AddCondition(2, u"Paris|New York");
    AddCondition(2, u"\"San Jose\"");
    AddCondition(2, u"Y");
    AddCondition(3, u"Rome"); // another column's condition checks nothing here
    Grid->SetFilterCol(2);
    Grid->BuildFilterList(2, 0);

    TDropCheckList* L = Grid->GetDropCheckList();
    ASSERT_EQ(L->GetCount(), 7);
    struct Case {
        int Index;
        const char16_t* Text;
        bool Checked;
    };
    // "Paris|New York" checks both names, the quoted "San Jose" checks San Jose, and "Y" matches
    // CheckTrue, so the "Checked" text is checked. "Rome" belongs to column 3 and stays unchecked,
    // as do "Unchecked" and the empty entry.
    const Case Cases[] = { { 0, u"New York", true }, { 1, u"Paris", true }, { 2, u"San Jose", true },
        { 3, u"Rome", false }, { 4, u"Checked", true }, { 5, u"Unchecked", false }, { 6, u"", false } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Index);
        EXPECT_EQ(L->GetItems()->GetStrings(C.Index), String(C.Text));
        EXPECT_EQ(L->GetChecked(C.Index), C.Checked);
    }
    // With FilterDropDownCheck set, only the check list is shown.
    EXPECT_TRUE(L->GetVisible());
    EXPECT_FALSE(Grid->GetDropList()->GetVisible());
}

TEST_F(FilterListGrid, CheckTextsStandForCheckValuesOnlyWhenSet)
{
    // Without check texts an empty cell's entry is not the checked value.
    Grid->SetFilterDropDownCheck(true);
    Grid->SetCheckTrue(u"Y");
    Fill({ u"\t\"\"", u"Y" });
    AddCondition(1, u"Y");
    Grid->SetFilterCol(1);
    Grid->BuildFilterList(1, 0);
    // No check texts are set, so the empty entry stays unchecked even though CheckTrue is "Y" and
    // a condition holds "Y"; only the literal "Y" entry is checked.
    EXPECT_FALSE(Grid->GetDropCheckList()->GetChecked(0));
    EXPECT_TRUE(Grid->GetDropCheckList()->GetChecked(1));
}

TEST_F(FilterListGrid, PlainListShowsTheDisplayTextsWithTheFirstSelected)
{
    Fill({ u"(All)", u"New York\t\"New York\"", u"10" });
    Grid->SetFilterCol(1);
    Grid->BuildFilterList(1, 0);
    TDropList* L = Grid->GetDropList();
    ASSERT_EQ(L->GetCount(), 3);
    EXPECT_EQ(L->GetItems()->GetStrings(1), u"New York");
    // The first entry is selected and the list takes focus.
    EXPECT_EQ(L->GetItemIndex(), 0);
    EXPECT_TRUE(L->GetVisible());
    EXPECT_TRUE(L->Focused());
    // Without AutoSize the list takes the settings' size, under the button.
    const TRect r = Grid->CellRect(1, 0);
    // The list takes the 150 by 150 size settings the fixture leaves in place. It is placed 16
    // pixels below the header cell's top and 16 left of its right edge.
    EXPECT_EQ(L->GetWidth(), 150);
    EXPECT_EQ(L->GetHeight(), 150);
    EXPECT_EQ(L->GetTop(), r.Top + 16);
    EXPECT_EQ(L->GetLeft(), r.Right - 16);
}

TEST_F(FilterListGrid, AutoSizeFitsTheEntriesAndScrollsWhenTheGridIsTooLow)
{
    Grid->GetFilterDropDown()->SetAutoSize(true);
    const int Edge = GetSystemMetrics(SM_CXEDGE);
    for (bool Check : { false, true }) {
        SCOPED_TRACE(Check);
        Grid->SetFilterDropDownCheck(Check);
        TCustomListBox* L = Check ? static_cast<TCustomListBox*>(Grid->GetDropCheckList())
                                  : static_cast<TCustomListBox*>(Grid->GetDropList());
        // Extra width beyond the widest text: 8 pixels for the plain list, 24 for the check list.
        const int Margin = Check ? 24 : 8;

        // Three values fit: as high as the items, as wide as the widest.
        Fill({ u"a", u"a much longer value", u"b" });
        Grid->BuildFilterList(1, 0);
        const int Widest = L->GetCanvas()->TextWidth(u"a much longer value") + Margin;
        // Three items need three item heights plus the top and bottom edges.
        EXPECT_EQ(L->GetHeight(), 2 * GetSystemMetrics(SM_CYEDGE) + 3 * L->GetItemHeight());
        EXPECT_EQ(L->GetWidth(), 2 * Edge + Widest);

        // A hundred values: the grid's height below row 0, and the vertical
        // scroll bar's width more.
        Grid->GetFilterList()->Clear();
        for (int i = 0; i < 100; ++i)
            Grid->GetFilterList()->Add(u"v" + IntToStr(i));
        Grid->GetFilterList()->Add(u"a much longer value");
        Grid->BuildFilterList(1, 0);
        // 101 entries don't fit, so the height is capped at the grid's height less row 0. The
        // vertical scroll bar then widens the list by its own width.
        EXPECT_EQ(L->GetHeight(), Grid->GetHeight() - Grid->GetRowHeights(0));
        EXPECT_EQ(L->GetWidth(), 2 * Edge + Widest + GetSystemMetrics(SM_CXVSCROLL));
    }
}

TEST_F(FilterListGrid, AutoSizeLeavesRoomForTheHorizontalScrollBarWhenColumnsAreOutOfView)
{
    Grid->GetFilterDropDown()->SetAutoSize(true);
    Grid->SetColCount(30);
    // With 30 columns some lie out of view, which gives the grid a horizontal scroll bar.
    ASSERT_LT(Grid->GetVisibleColCount() + Grid->GetFixedCols(), Grid->GetColCount());
    Grid->GetFilterList()->Clear();
    for (int i = 0; i < 100; ++i)
        Grid->GetFilterList()->Add(u"v" + IntToStr(i));
    Grid->BuildFilterList(1, 0);
    // The list's height also leaves out that scroll bar's height.
    EXPECT_EQ(Grid->GetDropList()->GetHeight(),
        Grid->GetHeight() - Grid->GetRowHeights(0) - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(FilterListGrid, ListPastTheRightEdgeAlignsWithTheHeaderCellAndNeverStartsLeftOfZero)
{
    struct Case {
        int Col;
        int Width;
        int Left; // -1: the header cell's right edge less the width
    };
    // Column 4 is the last. A 150-wide list placed at its button would pass the right edge, so the
    // list's right edge aligns with the header cell's. A 1000-wide list aligned that way would
    // start left of zero, so it starts at 0.
    const Case Cases[] = { { 4, 150, -1 }, { 4, 1000, 0 } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Width);
        Grid->GetFilterDropDown()->SetWidth(C.Width);
        Fill({ u"x" });
        Grid->BuildFilterList(C.Col, 0);
        const int Expected = C.Left < 0 ? Grid->CellRect(C.Col, 0).Right - C.Width : C.Left;
        EXPECT_EQ(Grid->GetDropList()->GetLeft(), Expected);
    }
    // A list that fits stays under the button.
    Grid->GetFilterDropDown()->SetWidth(50);
    Grid->BuildFilterList(1, 0);
    EXPECT_EQ(Grid->GetDropList()->GetLeft(), Grid->CellRect(1, 0).Right - 16);
    // ColumnWidth: as wide as the column and aligned with it.
    Grid->GetFilterDropDown()->SetColumnWidth(true);
    Grid->BuildFilterList(2, 0);
    EXPECT_EQ(Grid->GetDropList()->GetLeft(), Grid->CellRect(2, 0).Left);
    EXPECT_EQ(Grid->GetDropList()->GetWidth(), Grid->CellRect(2, 0).Width());
}

TEST_F(FilterListGrid, OnFilterShowRefusalKeepsTheFilledListHidden)
{
    int AskedFor = -1;
    // The handler receives the column and refuses by clearing Allow.
    Grid->OnFilterShow = [&](TObject*, int ACol, bool& Allow) {
        AskedFor = ACol;
        Allow = false;
    };
    Fill({ u"a", u"b" });
    Grid->BuildFilterList(3, 0);
    EXPECT_EQ(AskedFor, 3);
    // The list was filled before the refusal and holds both entries, but it is never shown.
    EXPECT_EQ(Grid->GetDropList()->GetCount(), 2);
    EXPECT_FALSE(Grid->GetDropList()->GetVisible());
}

TEST_F(FilterListGrid, ShowFilterDropDownCollectsTheRealColumnsValues)
{
    Grid->HideColumn(1);
    // The recording double is told to answer true when the grid asks it to collect the column's
    // values.
    Views.Log->CollectFilterValuesAnswer = true;
    Grid->ShowFilterDropDown(1); // display column 1 is real column 2
    EXPECT_EQ(Grid->GetFilterCol(), 2);
    // The log shows the views were asked for real column 2, not the display column.
    EXPECT_TRUE(Views.Log->Saw("CollectFilterValues(2)"));
}

TEST_F(FilterListGrid, PlainListReturnAndReleaseChooseEscapeCloses)
{
    Fill({ u"a", u"b", u"c" });
    TDropList* L = Grid->GetDropList();

    Grid->BuildFilterList(1, 0);
    // Down moves the selection to the second entry. Return then chooses it, closing the list and
    // applying the value once.
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_FALSE(L->GetVisible());
    EXPECT_EQ(Views.Log->Count("ApplySelectedFilterValue"), 1);

    Grid->BuildFilterList(1, 0);
    // A click 3 pixels into the first item chooses it, for a second apply.
    ClickAt(Screen(L, { 10, 3 }));
    EXPECT_FALSE(L->GetVisible());
    EXPECT_EQ(Views.Log->Count("ApplySelectedFilterValue"), 2);

    Grid->BuildFilterList(1, 0);
    // Escape closes without applying, so the count stays 2, and focus returns to the grid.
    Press(VK_ESCAPE);
    EXPECT_FALSE(L->GetVisible());
    EXPECT_EQ(Views.Log->Count("ApplySelectedFilterValue"), 2);
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(FilterListGrid, CheckListStaysOpenWhileCheckingAndEscapeCloses)
{
    Grid->SetFilterDropDownCheck(true);
    Fill({ u"a", u"b", u"c" });
    TDropCheckList* L = Grid->GetDropCheckList();
    int Selected = -1;
    Grid->BuildFilterList(1, 0);
    // The handler is set after the build, so it records only the selections made below.
    L->OnSelect = [&](TObject*, int Index) { Selected = Index; };
    Press(VK_DOWN); // no item is current yet: the first becomes it
    Press(VK_SPACE);
    EXPECT_EQ(Selected, 0);
    EXPECT_TRUE(L->GetChecked(0));
    // Checking with the pointer also selects the item and leaves the list open.
    ClickAt(Screen(L, { 5, L->GetItemHeight() + 3 })); // the second item's box
    EXPECT_EQ(Selected, 1);
    EXPECT_TRUE(L->GetChecked(1));
    EXPECT_TRUE(L->GetVisible());
    Press(VK_ESCAPE);
    EXPECT_FALSE(L->GetVisible());
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(FilterListGrid, CancelModeClosesOnlyWithThePointerAwayFromTheList)
{
    int Closed = -2;
    Grid->OnFilterClose = [&](TObject* Sender, int ACol) {
        EXPECT_EQ(Sender, Grid);
        Closed = ACol;
    };
    Fill({ u"a", u"b" });
    struct Case {
        bool Check;
        TPoint Pointer; // in the list's client coordinates
        bool Closes;
    };
    const Case Cases[] = {
        { false, { 5, 5 }, false },   // over the list
        { false, { 5, -10 }, false }, // over the button above the plain list
        { true, { 5, -10 }, true },   // the check list has no such margin
        { false, { 5, 400 }, true },  // far below
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Check << " " << C.Pointer.Y);
        Grid->SetFilterDropDownCheck(C.Check);
        Grid->SetFilterCol(3);
        Closed = -2;
        Grid->BuildFilterList(3, 0);
        TCustomListBox* L = C.Check ? static_cast<TCustomListBox*>(Grid->GetDropCheckList())
                                    : static_cast<TCustomListBox*>(Grid->GetDropList());
        // The pointer is moved before CM_CANCELMODE, because the cases show the list deciding
        // whether to close from where the pointer is.
        Headless::MouseMove(Screen(L, C.Pointer));
        L->Perform(CM_CANCELMODE, 0, 0);
        // A closing list hides, fires OnFilterClose with its column and resets FilterCol to -1. A
        // list that stays open changes none of these.
        EXPECT_EQ(L->GetVisible(), !C.Closes);
        EXPECT_EQ(Closed, C.Closes ? 3 : -2);
        EXPECT_EQ(Grid->GetFilterCol(), C.Closes ? -1 : 3);
    }
}

TEST_F(FilterListGrid, AReleaseElsewhereClosesTheOpenList)
{
    std::vector<int> Closed;
    Grid->OnFilterClose = [&](TObject*, int ACol) { Closed.push_back(ACol); };
    Fill({ u"a", u"b" });
    for (bool Check : { false, true }) {
        SCOPED_TRACE(Check);
        Closed.clear();
        Grid->SetFilterDropDownCheck(Check);
        Grid->SetFilterCol(3);
        Grid->BuildFilterList(3, 0);
        TCustomListBox* L = Check ? static_cast<TCustomListBox*>(Grid->GetDropCheckList())
                                  : static_cast<TCustomListBox*>(Grid->GetDropList());
        ASSERT_TRUE(L->GetVisible());
        const TRect R = Grid->CellRect(2, 3);
        // MouseUp is called on the grid directly, over data cell (2, 3) away from the header. It
        // closes whichever list is open and fires OnFilterClose once, with column 3.
        Grid->MouseUp(mbLeft, TShiftState(), R.Left + 10, R.Top + 5);
        EXPECT_FALSE(L->GetVisible());
        EXPECT_EQ(Closed, std::vector<int> { 3 });
        EXPECT_EQ(Grid->GetFilterCol(), -1);
    }
}
