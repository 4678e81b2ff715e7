// The grid's left button release and its mouse-up step, headless: click
// sorting (through the recording data views), pushed fixed cells, sizing
// ends, disjunct cells and touch taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GridDataViewsDouble.h"
#include "GridMouseFixture.h"
#include "InkProbe.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "grid/core/settings/SortSettings.h"
#include "platform/vcl/Forms.h"

namespace {

// The recording data views must exist before the fixture makes its grid.
struct MouseUpTest : MouseDownTest {
    TRecordingDataViewsScope Views;
    std::vector<std::string> SortCalls() const
    {
        std::vector<std::string> Out;
        for (const std::string& C : Views.Log->Calls)
            if (C.rfind("QSort", 0) == 0 || C == "QUnSort")
                Out.push_back(C);
        return Out;
    }
    void ShowSort()
    {
        Grid->GetSortSettings()->SetShow(true);
        Grid->GetSortSettings()->SetRow(0);
    }
    void ClickWith(WORD Vk, TPoint P)
    {
        InjectKey(Vk, true);
        Headless::PumpUntilIdle();
        Click(P);
        InjectKey(Vk, false);
        Headless::PumpUntilIdle();
    }
};

TEST_F(MouseUpTest, ThreeHeaderClicksWithUndoSortRestoreTheOrder)
{
    ShowSort();
    Grid->GetSortSettings()->SetUndoSort(true);
    std::vector<int> Sorted;
    Grid->OnClickSort = [&](TObject*, int ACol) { Sorted.push_back(ACol); };
    const TPoint P = In(2, 0, 40, 10);
    Click(P);
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), 2);
    EXPECT_EQ(Grid->GetSortSettings()->GetDirection(), sdAscending);
    Click(P);
    EXPECT_EQ(Grid->GetSortSettings()->GetDirection(), sdDescending);
    Click(P);
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), -1);
    EXPECT_EQ(SortCalls(), (std::vector<std::string> { "QSort", "QSort", "QUnSort" }));
    EXPECT_EQ(Sorted, (std::vector<int> { 2, 2, -1 }));
}

TEST_F(MouseUpTest, ClicksThatNeverSort)
{
    ShowSort();
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    const TRect R = Grid->CellRect(2, 0);
    // Near either border of a sizable header.
    Click(TPoint(R.Left + 2, R.Top + 10));
    Click(TPoint(R.Right - 3, R.Top + 10));
    // Pressed in the header, released in a normal row, and the reverse.
    Session.PassTime(2000);
    Headless::Drag(Screen(R.Left + 40, R.Top + 10), Screen(R.Left + 40, R.Top + 80));
    Headless::PumpUntilIdle();
    Session.PassTime(2000);
    Headless::Drag(Screen(R.Left + 40, R.Top + 80), Screen(R.Left + 40, R.Top + 10));
    Headless::PumpUntilIdle();
    // A refused sort.
    Grid->OnCanSort = [](TObject*, int, bool& DoSort) { DoSort = false; };
    Click(TPoint(R.Left + 40, R.Top + 10));
    EXPECT_TRUE(SortCalls().empty());
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), -1);
}

TEST_F(MouseUpTest, IndexSortWithTheModifierKey)
{
    ShowSort();
    Grid->GetSortSettings()->SetIndexShow(true);
    Grid->GetSortSettings()->SetIndexSortKey(ikCtrl);
    TSortIndexList& List = Grid->GetSortIndexes();
    Click(In(2, 0, 40, 10));
    EXPECT_EQ(List.SaveToString(), u"u2");
    ClickWith(VK_CONTROL, In(3, 0, 40, 10));
    EXPECT_EQ(List.SaveToString(), u"u2;u3");
    ClickWith(VK_CONTROL, In(3, 0, 40, 10));
    EXPECT_EQ(List.SaveToString(), u"u2;d3");
    Click(In(4, 0, 40, 10));
    EXPECT_EQ(List.SaveToString(), u"u4");
    Click(In(4, 0, 40, 10));
    EXPECT_EQ(List.SaveToString(), u"d4");
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), 4);
    EXPECT_EQ(SortCalls().size(), 5u);
    EXPECT_EQ(SortCalls().front(), "QSortIndexed");
}

TEST_F(MouseUpTest, PushedFixedCellClicksEvenWhenReleasedOnAnotherCell)
{
    Grid->SetFixedAsButtons(true);
    Grid->SetCtl3D(true);
    std::vector<std::string> Buttons;
    Grid->OnButtonClick
        = [&](TObject*, int ACol, int ARow) { Buttons.push_back(std::to_string(ACol) + "," + std::to_string(ARow)); };
    Session.PassTime(2000);
    Headless::Drag(Screen(In(0, 3, 20, 10).X, In(0, 3, 20, 10).Y), Screen(In(0, 5, 20, 10).X, In(0, 5, 20, 10).Y));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Buttons, std::vector<std::string> { "0,3" });
    EXPECT_FALSE(Grid->GetFixedCellPushed());
    EXPECT_EQ(Grid->GetPushedCellButton().X, -1);
    // Released outside the cells: no click.
    Buttons.clear();
    Session.PassTime(2000);
    Headless::Drag(Screen(In(0, 3, 20, 10).X, In(0, 3, 20, 10).Y), Screen(455, 245));
    Headless::PumpUntilIdle();
    ASSERT_EQ(Grid->GetGridHeight() < 245 || Grid->GetGridWidth() < 455, true);
    EXPECT_TRUE(Buttons.empty());
}

TEST_F(MouseUpTest, FixedColumnDraggedPastTheLeftEdgeClampsAtZero)
{
    Grid->SetFixedCols(2);
    // The move onto the fixed border arms the sizing.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetMouseActions()->SetSizeFixedCol(true);
    std::vector<int> Ended;
    Grid->OnEndColumnSize = [&](TObject*, int ACol) { Ended.push_back(ACol); };
    Session.PassTime(2000);
    Headless::Drag(Screen(183, 40), Screen(50, 40));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetColWidths(1), 0);
    EXPECT_EQ(Ended, std::vector<int> { 1 });
    EXPECT_FALSE(Grid->GetSizingFixed());
    // Dragged to the right it takes the new width.
    Grid->SetColWidths(1, 90);
    Session.PassTime(2000);
    Headless::Drag(Screen(183, 40), Screen(150, 40));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetColWidths(1), 60);
}

TEST_F(MouseUpTest, FixedRowDraggedPastTheTopEdgeClampsAtZero)
{
    Grid->SetFixedRows(2);
    std::vector<int> Ended;
    Grid->OnEndRowSize = [&](TObject*, int ARow) { Ended.push_back(ARow); };
    // The border under fixed row 1 lies at 24 + 1 + 24; the move onto it
    // arms the sizing.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRowSizing });
    Grid->GetMouseActions()->SetSizeFixedRow(true);
    Session.PassTime(2000);
    Headless::Drag(Screen(200, 49), Screen(200, 10));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetRowHeights(1), 0);
    EXPECT_EQ(Ended, std::vector<int> { 1 });
    EXPECT_FALSE(Grid->GetSizingFixedR());
}

TEST_F(MouseUpTest, SizeDraggedBeyondTheRightEdgeIsDropped)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    const TRect R = Grid->CellRect(2, 0);
    Session.PassTime(2000);
    Headless::Drag(Screen(R.Right, R.Top + 10), Screen(Grid->GetWidth() + 30, R.Top + 10));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetColWidths(2), 90);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    // Inside the grid the size takes.
    Session.PassTime(2000);
    Headless::Drag(Screen(R.Right, R.Top + 10), Screen(R.Right + 20, R.Top + 10));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetColWidths(2), 110);
}

TEST_F(MouseUpTest, DisjunctCellsByShiftAndCtrlReleases)
{
    Grid->GetMouseActions()->SetDisjunctCellSelect(true);
    Click(In(2, 3, 40, 10));
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 1);
    // The focus stays on the cell clicked, where typing goes.
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, 3));
    ClickWith(VK_CONTROL, In(3, 4, 40, 10));
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 2);
    EXPECT_TRUE(Grid->GetSelectedCells(3, 4));
    ClickWith(VK_CONTROL, In(3, 4, 40, 10));
    EXPECT_FALSE(Grid->GetSelectedCells(3, 4));
    EXPECT_TRUE(Grid->GetSelectedCells(2, 3));
    // A plain click starts over.
    Click(In(1, 6, 40, 10));
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 1);
    EXPECT_TRUE(Grid->GetSelectedCells(1, 6));
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 6));
    // In editing mode a click on the focus cell opens its editor there.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Click(In(1, 6, 40, 10));
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 6));
    EXPECT_TRUE(Grid->GetSelectedCells(1, 6));
    Grid->SetOptions(Grid->GetOptions() - TGridOptions { goEditing });
    // A refusing OnSelectCell leaves the list alone.
    Grid->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    ClickWith(VK_CONTROL, In(4, 8, 40, 10));
    EXPECT_FALSE(Grid->GetSelectedCells(4, 8));
}

// Tab in editing mode clicks the cell it moves to, which opens the editor
// there: the release keeps the focus on that cell, so the editor's text
// goes back into it and no other cell changes.
TEST_F(MouseUpTest, DisjunctCellsKeepTheFocusOfAClickMadeByTab)
{
    Grid->GetMouseActions()->SetDisjunctCellSelect(true);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing, goTabs });
    Grid->SetCells(1, 1, u"first");
    Grid->SetCells(3, 5, u"kept");
    Grid->SetFocus();
    Grid->FocusCell(2, 5);
    Headless::Key(VK_TAB);
    Headless::PumpUntilIdle();
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(3, 5));
    EXPECT_TRUE(Grid->GetSelectedCells(3, 5));
    Grid->HideInplaceEdit();
    EXPECT_EQ(Grid->GetCells(3, 5), u"kept");
    EXPECT_EQ(Grid->GetCells(1, 1), u"first");
}

TEST_F(MouseUpTest, TouchTapOnACheckBoxRespectsCanEdit)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetTouchScroll(true);
    Grid->AddCheckBox(2, 5, false, false);
    bool Editable = false;
    Grid->OnCanEditCell = [&](TObject*, int, int, bool& CanEdit) { CanEdit = Editable; };
    Click(In(2, 5, 40, 10));
    bool State = true;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 5, State));
    EXPECT_FALSE(State);
    EXPECT_EQ(Grid->GetRow(), 5);
    Editable = true;
    Grid->FocusCell(1, 1);
    Click(In(2, 5, 40, 10));
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 5, State));
    EXPECT_TRUE(State);
}

TEST_F(MouseUpTest, FilterTypeMenuAppliesTheChosenType)
{
    Grid->SetFixedRows(2);
    Grid->GetFilterEdit()->SetEnabled(true);
    Grid->GetFilterEdit()->SetRow(1);
    std::vector<int> Offered;
    Grid->OnShowFilterEdit = [&](TObject*, int ACol, int AIndex, bool& DoShow) {
        EXPECT_EQ(ACol, 2);
        Offered.push_back(AIndex);
        DoShow = AIndex != 1;
        // The menu answers keys queued before it opens: the second visible
        // type.
        if (AIndex == 0) {
            Headless::Key(VK_DOWN);
            Headless::Key(VK_DOWN);
            Headless::Key(VK_RETURN);
        }
    };
    const TRect R = Grid->CellRect(2, 1);
    Click(TPoint(R.Left + 8, R.Top + 8));
    ASSERT_NE(Grid->GetFilterTypeMenu(), nullptr);
    EXPECT_EQ(Offered.size(), std::size_t(std::min(9, Grid->GetFilterEdit()->GetTypeNames()->GetCount())));
    EXPECT_EQ(Grid->GetFilter()->HasFilterType(2), TFilterType(2));
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    // Pressed on one column's button and released on another's: no menu.
    Offered.clear();
    const TRect R3 = Grid->CellRect(3, 1);
    Session.PassTime(2000);
    Headless::Drag(Screen(R.Left + 8, R.Top + 8), Screen(R3.Left + 8, R3.Top + 8));
    Headless::PumpUntilIdle();
    EXPECT_TRUE(Offered.empty());
}

TEST_F(MouseUpTest, ClickSortSplitsAndMergesTheAutoMergedColumns)
{
    ShowSort();
    Grid->GetSortSettings()->SetAutoColumnMerge(true);
    for (int r = 1; r < 6; ++r)
        Grid->SetCells(1, r, u"same");
    Grid->GetMergedColumns()->Add(1);
    Grid->MergedColumnsChanged();
    ASSERT_TRUE(Grid->IsMergedCell(1, 1));
    bool MergedDuringSort = true;
    Views.Log->OnSortCall = [&] { MergedDuringSort = Grid->IsMergedCell(1, 1); };
    Click(In(2, 0, 40, 10));
    EXPECT_FALSE(MergedDuringSort);
    EXPECT_TRUE(Grid->IsMergedCell(1, 1));
}

TEST_F(MouseUpTest, DisjunctRowReleaseFollowsTheSelectionAndTheGroup)
{
    auto* MA = Grid->GetMouseActions();
    MA->SetDisjunctRowSelect(true);
    std::vector<std::string> Changes;
    Grid->OnCheckBoxChange = [&](TObject*, int ACol, int ARow, bool State) {
        Changes.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (State ? " on" : " off"));
    };
    Click(In(2, 4, 40, 10));
    EXPECT_TRUE(Grid->GetRowSelect(4));
    EXPECT_EQ(Changes, std::vector<std::string> { "2,4 on" });
    // A refused cell leaves the flags.
    Grid->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    Grid->ResetRowSelectList();
    Click(In(2, 6, 40, 10));
    EXPECT_EQ(Changes.size(), 1u);
    Grid->OnSelectCell = nullptr;
    // An expanded node row selects its group.
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[8] = 4;
    Grid->GetGrouping()->SetAutoSelectGroup(true);
    Grid->ResetRowSelectList();
    Click(In(2, 8, 40, 10));
    for (int r : { 9, 10, 11 })
        EXPECT_TRUE(Grid->GetRowSelect(r)) << r;
    EXPECT_FALSE(Grid->GetRowSelect(12));
    // Without disjunct rows the selection spans it.
    MA->SetDisjunctRowSelect(false);
    Click(In(2, 8, 40, 10));
    EXPECT_EQ(Grid->GetSelection().Top, 8);
    EXPECT_EQ(Grid->GetSelection().Bottom, 11);
}

// The group a node row's release selects is the node's stored rows in view:
// with a row of it hidden, the row after the group stays out.
TEST_F(MouseUpTest, AGroupWithAHiddenRowSelectsItsOwnRows)
{
    auto* MA = Grid->GetMouseActions();
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[8] = 4; // stored rows 8 .. 11
    Grid->GetGrouping()->SetAutoSelectGroup(true);
    Grid->HideRow(9); // shown rows 9 and 10 are stored rows 10 and 11
    for (const bool Disjunct : { true, false }) {
        SCOPED_TRACE(Disjunct ? "disjunct rows" : "range");
        MA->SetDisjunctRowSelect(Disjunct);
        Grid->ResetRowSelectList();
        Click(In(2, 8, 40, 10));
        if (Disjunct) {
            EXPECT_TRUE(Grid->GetRowSelect(9));
            EXPECT_TRUE(Grid->GetRowSelect(10));
            EXPECT_FALSE(Grid->GetRowSelect(11));
        } else {
            EXPECT_EQ(Grid->GetSelection().Top, 8);
            EXPECT_EQ(Grid->GetSelection().Bottom, 10);
        }
    }
}

TEST_F(MouseUpTest, EnhancedMoveReleasedOutsideOrOnItselfChangesNothing)
{
    Grid->SetEnhRowColMove(true);
    Grid->SetColWidths(4, 40);
    for (int c = 0; c < 5; ++c)
        Grid->SetCells(c, 0, String(1, char16_t(u'A' + c)));
    int Ended = 0;
    Grid->OnEndBlockFocus = [&](TObject*) { ++Ended; };
    // The move feedback would have set the state and the cursor.
    auto MoveAndRelease = [&](int FromCol, TPoint To) {
        Press(In(FromCol, 0, 40, 10));
        Grid->SetGridState(gsColMoving);
        ::Screen->SetCursor(crDrag);
        Release(To);
    };
    MoveAndRelease(2, In(2, 0, 20, 10));
    MoveAndRelease(2, TPoint(Grid->GetClientWidth() - 2, 10));
    EXPECT_EQ(Grid->GetCells(2, 0), u"C");
    EXPECT_EQ(Ended, 2);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    EXPECT_EQ(::Screen->GetCursor(), crDefault);
    MoveAndRelease(2, In(4, 0, 20, 10));
    EXPECT_EQ(Grid->GetCells(4, 0), u"C");
}

TEST_F(MouseUpTest, SelectionResizeEndsWithTheSmartPaste)
{
    Grid->SetSelectionResizer(true);
    Grid->SetSelectionRectangle(true);
    Grid->GetNavigation()->SetAllowSmartClipboard(true);
    Grid->SetSelection(TGridRect { 2, 3, 2, 3 });
    std::vector<std::string> Events;
    Grid->OnSelectionResize = [&](TObject*, TGridRect From, TGridRect) {
        Events.push_back("resize " + std::to_string(From.Top));
        EXPECT_FALSE(Views.Log->Saw("PasteSelectionFromClipboard"));
    };
    Grid->OnSelectionResized = [&](TObject*, TGridRect, TGridRect) {
        Events.push_back("resized");
        EXPECT_TRUE(Views.Log->Saw("PasteSelectionFromClipboard"));
    };
    const TRect R = Grid->CellRect(2, 3);
    Click(TPoint(R.Right - 2, R.Bottom - 2));
    EXPECT_EQ(Events, (std::vector<std::string> { "resize 3", "resized" }));
    EXPECT_EQ(Views.Log->Count("PasteSelectionFromClipboard"), 1);
    EXPECT_FALSE(Grid->GetMouseResize());
}

} // namespace

// The row drag of the platform grid goes through the grid's own move: the
// footer row of a fixed-last-row footer keeps its place and its text.
TEST_F(MouseUpTest, RowDraggedOntoAFixedLastRowFooterStaysPut)
{
    Grid->SetRowCount(8);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goRowMoving });
    Grid->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    Grid->GetFloatingFooter()->SetVisible(true);
    for (int r = 1; r < 8; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    int Moved = 0;
    Grid->OnRowMoved = [&](TObject*, int, int) { ++Moved; };
    auto Drag = [&](int From, int To) {
        Press(In(0, From, 40, 10));
        Headless::MouseMove(Screen(In(0, To, 40, 12).X, In(0, To, 40, 12).Y));
        Headless::PumpUntilIdle();
        Release(In(0, To, 40, 12));
    };
    Drag(3, 7);
    EXPECT_EQ(Moved, 0);
    EXPECT_EQ(Grid->GetCells(1, 3), u"r3");
    EXPECT_EQ(Grid->GetCells(1, 7), u"r7");
    // A move through a plain grid pointer (as a partner grid's code holds
    // it) keeps the footer row in place too.
    static_cast<TStringGrid*>(Grid)->MoveRow(3, 7);
    EXPECT_EQ(Moved, 0);
    EXPECT_EQ(Grid->GetCells(1, 7), u"r7");
    // Other rows still move by the drag.
    Drag(3, 5);
    EXPECT_EQ(Moved, 1);
    EXPECT_EQ(Grid->GetCells(1, 5), u"r3");
}

// One click, one OnClick: in a header, a fixed column or a normal cell.
TEST_F(MouseUpTest, OnClickFiresOncePerClick)
{
    int Clicked = 0;
    Grid->OnClick = [&](TObject*) { ++Clicked; };
    struct Case {
        const char* Where;
        int Col, Row;
    };
    const Case Cases[] = { { "header", 2, 0 }, { "fixed column", 0, 3 }, { "normal cell", 2, 3 } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Where);
        Clicked = 0;
        Click(In(C.Col, C.Row, 40, 10));
        EXPECT_EQ(Clicked, 1);
    }
}

// The filter row's list button stands at its cell's right end and the
// filter-edit row's type button at its left end, each at the other end
// right to left. The button is what it adds to the painted cell; a press at
// its middle opens its list or menu, a press at the mirror of that point in
// the cell opens nothing, and the cell's text keeps clear of the button.
TEST_F(MouseUpTest, FilterButtonsArePressedWhereTheyAreDrawn)
{
    Grid->SetFixedRows(2);
    Grid->GetFilterEdit()->SetRow(1);
    // No condition name stands in for an empty filter.
    TStringList* Names = Grid->GetFilterEdit()->GetTypeNames();
    for (int i = 0; i < Names->GetCount(); ++i)
        Names->SetStrings(i, u"");
    Grid->GetFilterList()->Add(u"a");
    Grid->GetFilterList()->Add(u"b");
    int TypeMenus = 0;
    Grid->OnShowFilterEdit = [&](TObject*, int, int AIndex, bool&) {
        if (AIndex == 0) {
            ++TypeMenus;
            Headless::Key(VK_ESCAPE);
        }
    };
    const struct {
        const char* Name;
        int Row;
        bool AtRightEnd;
        std::function<void(bool)> Show;
        std::function<bool()> Opened;
    } Buttons[] = {
        { "filter list", 0, true, [&](bool On) { Views.Log->CollectFilterValuesAnswer = On; },
            [&] { return Grid->GetDropList()->GetVisible(); } },
        { "filter type", 1, false, [&](bool On) { Grid->GetFilterEdit()->SetEnabled(On); }, [&] { return TypeMenus > 0; } },
    };
    TBitmap Surface;
    for (const auto& Button : Buttons)
        for (const bool RightToLeft : { false, true }) {
            SCOPED_TRACE(testing::Message() << Button.Name << (RightToLeft ? ", right to left" : ""));
            Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            const TRect Cell = Grid->CellRect(2, Button.Row);
            const TRect Inner(Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1);
            Grid->SetCells(2, Button.Row, u"");
            Button.Show(false);
            const TRect Box = InkAddedBy(Grid, Surface, Inner, [&] { Button.Show(true); });
            ASSERT_FALSE(Box.IsEmpty()) << "no button drawn";
            EXPECT_LE(Box.Width(), 20);
            if (Button.AtRightEnd != RightToLeft)
                EXPECT_GT(Box.Left, Cell.Right - 20);
            else
                EXPECT_LT(Box.Right, Cell.Left + 20);

            const TPoint Middle((Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
            const TPoint Mirrored(Cell.Left + Cell.Right - 1 - Middle.X, Middle.Y);
            TypeMenus = 0;
            Click(Mirrored);
            EXPECT_FALSE(Button.Opened()) << "pressed at " << Mirrored.X << ", drawn at " << Box.Left << ".." << Box.Right;
            Click(Middle);
            EXPECT_TRUE(Button.Opened()) << "pressed at " << Middle.X << ", drawn at " << Box.Left << ".." << Box.Right;
            // A release elsewhere closes the list.
            Click(In(1, 5, 10, 10));
            ASSERT_FALSE(Grid->GetDropList()->GetVisible());

            const TRect Text = InkAddedBy(
                Grid, Surface, Inner, [&] { Grid->SetCells(2, Button.Row, u"mmmm mmmm mmmm mmmm mmmm"); });
            ASSERT_FALSE(Text.IsEmpty());
            EXPECT_TRUE(Text.Right <= Box.Left || Text.Left >= Box.Right)
                << "text " << Text.Left << ".." << Text.Right << ", button " << Box.Left << ".." << Box.Right;
            Grid->SetCells(2, Button.Row, u"");
            Button.Show(false);
        }
}

// A release anywhere on the filter row's list button opens the list and
// does not sort as well, also over the pixels by which the button's zone
// reaches further into the cell than the sort's guard; just beside the
// zone the header sorts and opens nothing.
TEST_F(MouseUpTest, AReleaseOnTheFilterButtonOpensTheListAndSortsNothing)
{
    ShowSort();
    Views.Log->CollectFilterValuesAnswer = true;
    Grid->SetFilterDropDownAuto(true);
    Grid->GetFilterList()->Add(u"a");
    Grid->GetFilterList()->Add(u"b");
    const struct {
        int In; // pixels in from the button's end of the cell
        bool Button;
    } Cases[] = { { 10, true }, { 17, true }, { 18, true }, { 19, false }, { 30, false } };
    for (const bool RightToLeft : { false, true })
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << C.In << " pixels in" << (RightToLeft ? ", right to left" : ""));
            Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            Views.Log->Calls.clear();
            const TRect R = Grid->CellRect(2, 0);
            Click(TPoint(RightToLeft ? R.Left + C.In : R.Right - C.In, R.Top + 10));
            EXPECT_EQ(Grid->GetDropList()->GetVisible(), C.Button);
            EXPECT_EQ(SortCalls().empty(), C.Button);
            // A release elsewhere (clear of the list, which stands right of
            // the column's left edge) closes the list.
            Click(In(RightToLeft ? 3 : 1, 5, 10, 10));
            ASSERT_FALSE(Grid->GetDropList()->GetVisible());
            ASSERT_EQ(Grid->GetFilterCol(), -1);
        }
}

// A header cell holding a box and the filter row's list button: the box
// takes the whole cell, but the button stands over it, and a click there is
// the button's alone. It opens the list and leaves the box and the column's
// rows as they were (a check-all box would otherwise check every row on the
// way to the filter); a click on the rest of the cell works the box and
// opens no list. Right to left the button stands at the cell's left end.
TEST_F(MouseUpTest, AHeaderBoxLeavesThePressOnItsFilterButtonToTheButton)
{
    Views.Log->CollectFilterValuesAnswer = true;
    Grid->SetFilterDropDownAuto(true);
    Grid->GetFilterList()->Add(u"a");
    Grid->GetFilterList()->Add(u"b");
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    // The header's state, and whether the rows follow it.
    auto Header = [&] {
        TCheckBoxState State = cbGrayed;
        EXPECT_TRUE(Grid->GetCheckBoxState(2, 0, State));
        return State;
    };
    auto Rows = [&] {
        std::vector<TCheckBoxState> Out;
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            TCheckBoxState State = cbGrayed;
            EXPECT_TRUE(Grid->GetCheckBoxState(2, r, State)) << r;
            Out.push_back(State);
        }
        return Out;
    };
    const struct {
        const char* Name;
        bool CheckAll;
        std::function<void()> Add;
    } Cases[] = {
        { "two-state check-all box", true, [&] { Grid->AddCheckBoxColumn(2, false, false); } },
        { "three-state check-all box", true, [&] { Grid->AddTriStateCheckBoxColumn(2, cbUnchecked); } },
        { "a header's own box", false,
            [&] {
                Grid->AddCheckBoxColumn(2, false, false);
                Grid->AddCheckBox(2, 0, false, false);
            } },
    };
    for (const auto& C : Cases)
        for (const bool RightToLeft : { false, true }) {
            SCOPED_TRACE(testing::Message() << C.Name << (RightToLeft ? ", right to left" : ""));
            Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            Grid->GetMouseActions()->SetCheckAllCheck(C.CheckAll);
            C.Add();
            const std::vector<TCheckBoxState> Before = Rows();
            ASSERT_EQ(Header(), cbUnchecked);
            const TRect R = Grid->CellRect(2, 0);
            const TPoint Button(RightToLeft ? R.Left + 11 : R.Right - 11, R.Top + 10);
            const TPoint Rest(RightToLeft ? R.Right - 30 : R.Left + 30, R.Top + 10);
            Click(Button);
            EXPECT_TRUE(Grid->GetDropList()->GetVisible());
            EXPECT_EQ(Header(), cbUnchecked);
            EXPECT_EQ(Rows(), Before);
            // A release elsewhere (clear of the list, which stands right of
            // the column's left edge) closes the list; the rest of the cell
            // is the box's.
            Click(In(RightToLeft ? 3 : 1, 5, 10, 10));
            ASSERT_FALSE(Grid->GetDropList()->GetVisible());
            ASSERT_EQ(Grid->GetFilterCol(), -1);
            Click(Rest);
            EXPECT_FALSE(Grid->GetDropList()->GetVisible());
            EXPECT_EQ(Header(), cbChecked);
            EXPECT_EQ(Rows(), C.CheckAll ? std::vector<TCheckBoxState>(Before.size(), cbChecked) : Before);
            Grid->RemoveCheckBoxColumn(2);
            Grid->RemoveCheckBox(2, 0);
        }
}

// Over the select-all corner a press selects everything, except over the
// corner's own filter button, whichever end of the cell that stands at.
TEST_F(MouseUpTest, TheSelectAllCornerLeavesItsFilterButtonOut)
{
    Views.Log->CollectFilterValuesAnswer = true;
    Grid->SetFilterDropDownAuto(true);
    Grid->GetMouseActions()->SetAllSelect(true);
    using M = TDedOzovedUrad::TMouseSelectMode;
    for (const bool RightToLeft : { false, true }) {
        SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
        Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        const TRect R = Grid->CellRect(0, 0);
        const TPoint LeftEnd(R.Left + 8, R.Top + 8), RightEnd(R.Right - 8, R.Top + 8);
        const TPoint Button = RightToLeft ? LeftEnd : RightEnd, Clear = RightToLeft ? RightEnd : LeftEnd;
        Headless::MouseMove(Screen(Button.X, Button.Y));
        Headless::PumpUntilIdle();
        EXPECT_NE(Grid->GetMouseSelectMode(), M::msAll);
        Headless::MouseMove(Screen(Clear.X, Clear.Y));
        Headless::PumpUntilIdle();
        EXPECT_EQ(Grid->GetMouseSelectMode(), M::msAll);
    }
}
