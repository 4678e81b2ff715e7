// Tab through the cells, headless: Tab pressed in the grid (goTabs) and
// NavigateFromEditor as the editors call it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <utility>

#include "grid/core/DedOzovedUrad.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"

namespace {

// A focused 5 x 6 grid with goTabs on a shown form, an edit beside it.
struct TabGrid : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TEdit* Other = nullptr;

    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 700, 500);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goTabs });
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(580, 10, 100, 24);
        Form->Show();
        Application->ProcessMessages();
        Grid->SetFocus();
        Application->ProcessMessages();
    }
    void At(int c, int r)
    {
        Grid->FocusCell(c, r);
        ASSERT_EQ(Focus(), TPoint(c, r));
    }
    TPoint Focus() const { return TPoint(Grid->GetCol(), Grid->GetRow()); }
    // Presses Tab n times and lists the focus cells reached.
    std::vector<TPoint> Tabs(int n, bool Backward = false)
    {
        std::vector<TPoint> Seen;
        for (int i = 0; i < n; ++i) {
            Headless::Key(VK_TAB, Backward);
            Application->ProcessMessages();
            Seen.push_back(Focus());
        }
        return Seen;
    }
};

// The walk in each direction, Tab and Shift+Tab, through the window's
// message path. adTopBottomInCol walks like adTopBottom.
TEST_F(TabGrid, TabWalksInTabAdvanceDirectionOrder)
{
    struct Case {
        decltype(std::declval<const TNavigation&>().GetAdvanceDirection()) Direction;
        bool Backward;
        TPoint Start;
        std::vector<TPoint> Expected;
    };
    const Case Cases[] = {
        { adLeftRight, false, { 3, 1 }, { { 4, 1 }, { 1, 2 }, { 2, 2 } } },
        { adLeftRight, false, { 3, 5 }, { { 4, 5 }, { 1, 1 } } },
        { adLeftRight, true, { 2, 2 }, { { 1, 2 }, { 4, 1 }, { 3, 1 } } },
        { adLeftRight, true, { 1, 1 }, { { 4, 5 } } },
        { adTopBottom, false, { 2, 4 }, { { 2, 5 }, { 3, 1 }, { 3, 2 } } },
        { adTopBottomInCol, false, { 2, 4 }, { { 2, 5 }, { 3, 1 }, { 3, 2 } } },
        { adTopBottom, true, { 2, 2 }, { { 2, 1 }, { 1, 5 } } },
        { adTopBottom, false, { 4, 5 }, { { 1, 1 } } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(C.Direction) << " backward " << C.Backward
                                        << " from " << C.Start.X << "," << C.Start.Y);
        Grid->GetNavigation()->SetTabAdvanceDirection(C.Direction);
        At(C.Start.X, C.Start.Y);
        EXPECT_EQ(Tabs(int(C.Expected.size()), C.Backward), C.Expected);
    }
}

// Shift+Tab on the first normal row, with nothing that takes the cursor to
// its left, goes to the last cursor cell of the last normal row and
// scrolls it into view.
TEST_F(TabGrid, ShiftTabWrapsAndScrolls)
{
    Grid->SetRowCount(200);
    Grid->OnSelectCell = [](TObject*, int ACol, int ARow, bool& CanSelect) {
        CanSelect = !(ARow == 1 && ACol < 3) && !(ARow == 199 && ACol == 4);
    };
    At(3, 1);
    EXPECT_EQ(Tabs(1, true), std::vector<TPoint> { TPoint(3, 199) });
    EXPECT_GT(Grid->GetTopRow(), 150);
}

// Shift+Tab past a row's start into the row above goes through the cell
// change query, as Tab into the next row does: the changing events are
// asked once, a refusal keeps the focus, and the cell reached is shown
// (out of view, the editor's click would land on another cell).
TEST_F(TabGrid, ShiftTabIntoTheRowAboveAsksAndShowsTheCell)
{
    struct Case {
        const char* Name;
        int Cols, Rows, FixedCols;
        TPoint Start;
        int TopRow;
        bool LeftRefused; // column 1 of the start row takes no cursor
        bool Refuse;      // OnRowChanging refuses
        bool AutoEdit;    // in editing mode, the reached cell's editor opens
        TPoint Expected;
    };
    const Case Cases[] = {
        { "the row above out of view", 5, 200, 1, { 1, 50 }, 50, false, false, false, { 4, 49 } },
        { "the row above out of view, the editor's click", 5, 200, 0, { 0, 50 }, 50, false, false, true, { 4, 49 } },
        { "from a later cell, nothing to its left", 5, 200, 1, { 2, 50 }, 50, true, false, false, { 4, 49 } },
        { "the last column out of view", 30, 6, 1, { 1, 3 }, 1, false, false, false, { 29, 2 } },
        { "the row change refused", 5, 6, 1, { 1, 3 }, 1, false, true, false, { 1, 3 } },
        { "the row change refused, from a later cell", 5, 6, 1, { 2, 3 }, 1, true, true, false, { 2, 3 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->OnRowChanging = nullptr;
        Grid->OnSelectCell = nullptr;
        Grid->SetColCount(C.Cols);
        Grid->SetRowCount(C.Rows);
        Grid->SetFixedCols(C.FixedCols);
        Grid->GetNavigation()->SetAdvanceAutoEdit(C.AutoEdit);
        Grid->SetOptions(C.AutoEdit ? Grid->GetOptions() + TGridOptions { goEditing }
                                    : Grid->GetOptions() - TGridOptions { goEditing });
        At(C.Start.X, C.Start.Y);
        Grid->SetLeftCol(C.FixedCols);
        Grid->SetTopRow(C.TopRow);
        if (C.LeftRefused) {
            const int Row = C.Start.Y;
            Grid->OnSelectCell = [Row](TObject*, int ACol, int ARow, bool& CanSelect) {
                CanSelect = !(ACol == 1 && ARow == Row);
            };
        }
        std::vector<std::pair<int, int>> Asked;
        Grid->OnRowChanging = [&](TObject*, int OldRow, int NewRow, bool& Allow) {
            Asked.emplace_back(OldRow, NewRow);
            Allow = !C.Refuse;
        };
        EXPECT_EQ(Tabs(1, true), std::vector<TPoint> { C.Expected });
        EXPECT_EQ(Asked, (std::vector<std::pair<int, int>> { { C.Start.Y, C.Start.Y - 1 } }));
        const int Col = Grid->GetCol(), Row = Grid->GetRow();
        EXPECT_GE(Row, Grid->GetTopRow());
        EXPECT_LT(Row, Grid->GetTopRow() + Grid->GetVisibleRowCount());
        EXPECT_GE(Col, Grid->GetLeftCol());
        EXPECT_LT(Col, Grid->GetLeftCol() + Grid->GetVisibleColCount());
        EXPECT_EQ(Grid->GetEditorMode(), C.AutoEdit);
        Grid->HideInplaceEdit();
    }
    Grid->OnRowChanging = nullptr;
    Grid->OnSelectCell = nullptr;
}

// In editing mode cells that may not be edited are passed over.
TEST_F(TabGrid, TabSkipsCellsThatMayNotBeEdited)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) { CanEdit = ACol != 2 && ARow != 3; };
    Grid->GetNavigation()->SetAdvanceAutoEdit(false);
    At(1, 2);
    EXPECT_EQ(Tabs(4), (std::vector<TPoint> { { 3, 2 }, { 4, 2 }, { 1, 4 }, { 3, 4 } }));
}

// A grid none of whose cells may be stopped at keeps its focus, and the
// key press ends: in editing mode with every cell read-only, and outside
// it with every cell refused by OnSelectCell. With AdvanceInsert the press
// appends its one row at the end and no more.
TEST_F(TabGrid, AGridWhoseCellsAllRefuseKeepsTheFocus)
{
    for (bool Editing : { true, false })
        for (bool Insert : { false, true }) {
            SCOPED_TRACE(testing::Message() << (Editing ? "editing" : "selecting") << (Insert ? ", appending" : ""));
            Grid->OnCanEditCell = nullptr;
            Grid->OnSelectCell = nullptr;
            Grid->SetRowCount(6);
            Grid->GetNavigation()->SetAdvanceInsert(Insert);
            Grid->SetOptions(Editing ? Grid->GetOptions() + TGridOptions { goEditing }
                                     : Grid->GetOptions() - TGridOptions { goEditing });
            At(2, 2);
            if (Editing)
                Grid->OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
            else
                Grid->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
            EXPECT_TRUE(Grid->NavigateFromEditor(false));
            EXPECT_EQ(Focus(), TPoint(2, 2));
            EXPECT_EQ(Grid->GetRowCount(), Insert ? 7 : 6);
            EXPECT_TRUE(Grid->NavigateFromEditor(true));
            EXPECT_EQ(Focus(), TPoint(2, 2));
        }
}

// Only the fixed right column takes the cursor (the application lets it):
// the walk ends after one pass and the focus stays.
TEST_F(TabGrid, CursorCellsOnlyBeyondTheEndColumnEndTheWalk)
{
    Grid->SetFixedRightCols(1);
    Grid->OnSelectCell = [](TObject*, int ACol, int ARow, bool& CanSelect) {
        CanSelect = ACol == 4 || (ACol == 2 && ARow == 2);
    };
    At(2, 2);
    EXPECT_TRUE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Focus(), TPoint(2, 2));
}

// At the end with TabToNextAtEnd the focus goes back to the first cell,
// Tab is posted to the form and the answer is False.
TEST_F(TabGrid, TabToNextAtEndHandsTabToTheForm)
{
    Grid->GetNavigation()->SetTabToNextAtEnd(true);
    At(4, 5);
    EXPECT_FALSE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Focus(), TPoint(1, 1));
    ASSERT_TRUE(Grid->Focused());
    Application->ProcessMessages();
    // The form's Tab moves the focus on to the next control.
    EXPECT_TRUE(Other->Focused());
}

// AdvanceInsert appends a row at the end, before a visible floating
// footer; OnCanAddRow may refuse, which wraps instead.
TEST_F(TabGrid, AdvanceInsertAppendsARow)
{
    Grid->GetNavigation()->SetAdvanceInsert(true);
    int Added = -1;
    Grid->OnAutoAddRow = [&](TObject*, int ARow) { Added = ARow; };
    At(4, 5);
    EXPECT_TRUE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Grid->GetRowCount(), 7);
    EXPECT_EQ(Focus(), TPoint(1, 6));
    EXPECT_EQ(Added, 6);

    Grid->GetFloatingFooter()->SetVisible(true);
    Grid->SetCells(1, Grid->GetRowCount() - 1, u"footer");
    const int Count = Grid->GetRowCount();
    At(4, Count - 2);
    EXPECT_TRUE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Grid->GetRowCount(), Count + 1);
    EXPECT_EQ(Focus(), TPoint(1, Count - 1));
    EXPECT_EQ(Grid->GetCells(1, Count), u"footer");
    EXPECT_EQ(Added, Grid->GetRowCount() - Grid->GetFixedFooters() - 1);

    Grid->OnCanAddRow = [](TObject*, bool& CanAdd) { CanAdd = false; };
    At(4, Grid->GetRowCount() - 2);
    Grid->NavigateFromEditor(false);
    EXPECT_EQ(Grid->GetRowCount(), Count + 1);
    EXPECT_EQ(Focus(), TPoint(1, 1));
}

// Into the next row the changing events are asked; a refusal keeps the
// focus. A Tab sent while a move runs for the same cell does nothing.
TEST_F(TabGrid, RowChangeIsAskedAndTheMoveGuardedAgainstReentry)
{
    int Asked = 0;
    Grid->OnRowChanging = [&](TObject*, int, int, bool& Allow) {
        ++Asked;
        Allow = false;
    };
    At(4, 2);
    Grid->NavigateFromEditor(false);
    EXPECT_EQ(Focus(), TPoint(4, 2));

    Grid->OnRowChanging = [&](TObject*, int, int, bool&) {
        ++Asked;
        // The handler presses Tab again while the move runs.
        EXPECT_TRUE(Grid->NavigateFromEditor(false));
    };
    Asked = 0;
    At(4, 2);
    Grid->NavigateFromEditor(false);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Focus(), TPoint(1, 3));
    // The guard is idle again afterwards.
    EXPECT_TRUE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Focus(), TPoint(2, 3));
}

// An OnKeyDown that changes the Tab key cancels the move.
TEST_F(TabGrid, OnKeyDownCancelsTheMove)
{
    Grid->OnKeyDown = [](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_TAB)
            Key = 0;
    };
    At(2, 2);
    EXPECT_TRUE(Grid->NavigateFromEditor(false));
    EXPECT_EQ(Focus(), TPoint(2, 2));
}

// Tab from a merged area goes to the first cell after the whole area, in
// view: an area over a hidden column covers one shown column less.
TEST_F(TabGrid, TabLeavesAMergedArea)
{
    struct Case {
        int Hidden; // stored column, -1 for none
        std::vector<TPoint> Expected;
    } const Cases[] = {
        { -1, { { 4, 2 }, { 5, 2 }, { 1, 3 } } },
        { 2, { { 3, 2 }, { 4, 2 }, { 1, 3 } } },
    };
    Grid->SetColCount(6);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Hidden);
        Grid->UnHideColumnsAll();
        Grid->SplitAllCells();
        Grid->MergeCells(1, 2, 3, 1);
        if (C.Hidden >= 0)
            Grid->HideColumn(C.Hidden);
        At(1, 2);
        EXPECT_EQ(Tabs(int(C.Expected.size())), C.Expected);
    }
}

// Past a row's end Tab goes on in the next row a user reaches, and Shift+Tab
// in the one before: a disabled row or a row without height is passed over
// as the arrow keys pass it, at the wrap from the last row to the first too.
// With SkipDisabledRows off the arrows enter a disabled row, and so does Tab.
TEST_F(TabGrid, TabPastTheRowsEndPassesOverRowsAUserCannotReach)
{
    struct Case {
        const char* Name;
        int Disabled, NoHeight; // rows, 0 for none
        int Area;               // column 4 merged over this row and the next, 0 for none
        bool Backward;
        TPoint Start, Expected;
        bool EntersDisabled = false; // SkipDisabledRows off
    };
    const Case Cases[] = {
        { "into the next row", 0, 0, 0, false, { 4, 2 }, { 1, 3 } },
        { "over a disabled row", 3, 0, 0, false, { 4, 2 }, { 1, 4 } },
        { "over a row without height", 0, 3, 0, false, { 4, 2 }, { 1, 4 } },
        { "wrapping over a disabled first row", 1, 0, 0, false, { 4, 5 }, { 1, 2 } },
        { "back over a disabled row", 3, 0, 0, true, { 1, 4 }, { 4, 2 } },
        { "back over a row without height", 0, 3, 0, true, { 1, 4 }, { 4, 2 } },
        { "back, wrapping over a disabled last row", 5, 0, 0, true, { 1, 1 }, { 4, 4 } },
        // From the first cell of the second row with the first disabled the
        // walk goes round to the last row as it does from the first row.
        { "back, wrapping over a disabled first row", 1, 0, 0, true, { 1, 2 }, { 4, 5 } },
        // The last cell of row 3 is covered by an area based on the disabled
        // row 2, where the focus would go: it is passed.
        { "back past an area based on a disabled row", 2, 0, 2, true, { 1, 4 }, { 3, 3 } },
        { "into a disabled row the arrows enter", 3, 0, 0, false, { 4, 2 }, { 1, 3 }, true },
        { "back into a disabled row the arrows enter", 3, 0, 0, true, { 1, 4 }, { 4, 3 }, true },
        { "wrapping into a disabled first row the arrows enter", 1, 0, 0, false, { 4, 5 }, { 1, 1 }, true },
        { "back onto an area based on a disabled row the arrows enter", 2, 0, 2, true, { 1, 4 }, { 4, 2 }, true },
        { "over a row without height, disabled rows entered", 0, 3, 0, false, { 4, 2 }, { 1, 4 }, true },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->GetNavigation()->SetSkipDisabledRows(!C.EntersDisabled);
        Grid->SplitAllCells();
        if (C.Area)
            Grid->MergeCells(4, C.Area, 1, 2);
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            Grid->SetRowEnabled(r, r != C.Disabled);
            Grid->SetRowHeights(r, r == C.NoHeight ? 0 : Grid->GetDefaultRowHeight());
        }
        At(C.Start.X, C.Start.Y);
        EXPECT_EQ(Tabs(1, C.Backward), std::vector<TPoint> { C.Expected });
    }
    Grid->GetNavigation()->SetSkipDisabledRows(true);
}

// Tab passes over an area whose first row a user does not reach (disabled,
// or without height), as Shift+Tab does: the focus would go to the area's
// first cell there, out of sight or refused. An area the user reaches takes
// the focus at its first cell.
TEST_F(TabGrid, TabPassesOverAnAreaBasedOnARowAUserCannotReach)
{
    struct Case {
        const char* Name;
        int AreaCol;           // merged over rows 2 and 3
        int Disabled, NoHeight; // rows, 0 for none
        int AlsoDisabled;       // another disabled row, 0 for none
        TPoint Start, Expected;
    };
    const Case Cases[] = {
        { "inside the row, base disabled", 3, 2, 0, 0, { 2, 3 }, { 4, 3 } },
        { "inside the row, base without height", 3, 0, 2, 0, { 2, 3 }, { 4, 3 } },
        { "at the row's end, base disabled", 4, 2, 0, 0, { 3, 3 }, { 1, 4 } },
        { "at the row's end, base without height", 4, 0, 2, 0, { 3, 3 }, { 1, 4 } },
        { "at the row's end, the next row disabled too", 4, 2, 0, 4, { 3, 3 }, { 1, 5 } },
        { "an area the user reaches", 3, 0, 0, 0, { 2, 3 }, { 3, 2 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            Grid->SetRowEnabled(r, true);
            Grid->SetRowHeights(r, Grid->GetDefaultRowHeight());
        }
        Grid->MergeCells(C.AreaCol, 2, 1, 2);
        At(C.Start.X, C.Start.Y);
        for (int r : { C.Disabled, C.AlsoDisabled })
            if (r)
                Grid->SetRowEnabled(r, false);
        if (C.NoHeight)
            Grid->SetRowHeights(C.NoHeight, 0);
        EXPECT_EQ(Tabs(1), std::vector<TPoint> { C.Expected });
    }
}

// Down (up) a column Tab passes over the rows a user does not reach and
// the cells that refuse the focus, and goes on at the top (bottom) of the
// next (previous) column at its first cell that takes it.
TEST_F(TabGrid, TabDownAColumnPassesOverCellsThatRefuseTheFocus)
{
    struct Case {
        const char* Name;
        bool Backward;
        int Refused, Disabled; // rows, 0 for none
        TPoint Start, Expected;
        bool EntersDisabled = false; // SkipDisabledRows off
    };
    const Case Cases[] = {
        { "down past a refusing row", false, 3, 0, { 2, 2 }, { 2, 4 } },
        { "down past a disabled row", false, 0, 3, { 2, 2 }, { 2, 4 } },
        { "up past a refusing row", true, 3, 0, { 2, 4 }, { 2, 2 } },
        { "up past a disabled row", true, 0, 3, { 2, 4 }, { 2, 2 } },
        { "on into the next column past a refusing first row", false, 1, 0, { 2, 5 }, { 3, 2 } },
        { "back into the previous column past a refusing last row", true, 5, 0, { 3, 1 }, { 2, 4 } },
        { "down into a disabled row the arrows enter", false, 0, 3, { 2, 2 }, { 2, 3 }, true },
        { "up into a disabled row the arrows enter", true, 0, 3, { 2, 4 }, { 2, 3 }, true },
    };
    Grid->GetNavigation()->SetTabAdvanceDirection(adTopBottom);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->GetNavigation()->SetSkipDisabledRows(!C.EntersDisabled);
        Grid->OnSelectCell = nullptr;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Grid->SetRowEnabled(r, true);
        At(C.Start.X, C.Start.Y);
        if (C.Disabled)
            Grid->SetRowEnabled(C.Disabled, false);
        if (const int Refused = C.Refused)
            Grid->OnSelectCell = [Refused](TObject*, int, int ARow, bool& CanSelect) {
                CanSelect = CanSelect && ARow != Refused;
            };
        EXPECT_EQ(Tabs(1, C.Backward), std::vector<TPoint> { C.Expected });
    }
    Grid->OnSelectCell = nullptr;
    Grid->GetNavigation()->SetSkipDisabledRows(true);
}

// Past a row's end Tab goes on to the next row with a cell the focus can
// stop at, round to the first such row, and never ends on a cell that
// refuses it: rows whose cells all refuse the cursor (OnSelectCell, or
// read-only in editing mode) are passed, and so is an area whose base
// refuses it. A row appended at the end that refuses it is appended once,
// and the walk goes round as at the end of a grid without appending.
TEST_F(TabGrid, TabPastTheRowsEndPassesOverRowsWithoutAStop)
{
    struct Case {
        const char* Name;
        bool Editing;           // refusals by OnCanEditCell, else by OnSelectCell
        std::vector<int> Refused; // rows whose cells all refuse
        bool Footer, Area, Insert;
        TPoint Start, Expected;
        int Appended;
    };
    const Case Cases[] = {
        { "round past the rows below", false, { 3, 4, 5 }, false, false, false, { 4, 2 }, { 1, 1 }, 0 },
        { "round past the first row too", false, { 1, 3, 4, 5 }, false, false, false, { 4, 2 }, { 1, 2 }, 0 },
        { "round past the first row, editing", true, { 1, 3, 4, 5 }, false, false, false, { 4, 2 }, { 1, 2 }, 0 },
        { "round past the first row, a footer", false, { 1, 3, 4, 5 }, true, false, false, { 4, 2 }, { 1, 2 }, 0 },
        { "from the last row round past the first", false, { 1 }, false, false, false, { 4, 5 }, { 1, 2 }, 0 },
        { "past the last row and the first", false, { 1, 5 }, false, false, false, { 4, 4 }, { 1, 2 }, 0 },
        // Column 1 and 2 of rows 3 and 4 are an area based on row 3.
        { "past an area whose base refuses", false, { 3 }, false, true, false, { 4, 2 }, { 3, 4 }, 0 },
        { "an appended row that refuses", false, { 6 }, false, false, true, { 4, 5 }, { 1, 1 }, 1 },
        { "an appended row that refuses, editing", true, { 6 }, false, false, true, { 4, 5 }, { 1, 1 }, 1 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetRowCount(6);
        Grid->SplitAllCells();
        Grid->SetFixedFooters(C.Footer ? 1 : 0);
        if (C.Area)
            Grid->MergeCells(1, 3, 2, 2);
        Grid->SetOptions(C.Editing ? Grid->GetOptions() + TGridOptions { goEditing }
                                   : Grid->GetOptions() - TGridOptions { goEditing });
        Grid->GetNavigation()->SetAdvanceAutoEdit(false);
        Grid->GetNavigation()->SetAdvanceInsert(C.Insert);
        At(C.Start.X, C.Start.Y);
        const std::vector<int> Refused = C.Refused;
        auto Refuses = [Refused](int ARow) {
            return std::find(Refused.begin(), Refused.end(), ARow) != Refused.end();
        };
        if (C.Editing)
            Grid->OnCanEditCell = [Refuses](TObject*, int ARow, int, bool& CanEdit) { CanEdit = !Refuses(ARow); };
        else
            Grid->OnSelectCell = [Refuses](TObject*, int, int ARow, bool& CanSelect) {
                CanSelect = CanSelect && !Refuses(ARow);
            };
        EXPECT_EQ(Tabs(1), std::vector<TPoint> { C.Expected });
        EXPECT_EQ(Grid->GetRowCount(), 6 + C.Appended);
        Grid->OnSelectCell = nullptr;
        Grid->OnCanEditCell = nullptr;
    }
}

// Shift+Tab from a row's first cell onto the last cell of the row before
// (round to the last row from the first) that an area covers: the focus goes
// to the area's first cell, as any move onto an area takes it there. A
// column of check boxes opens no editor, whose click would otherwise carry
// the focus to the area's first cell anyway.
TEST_F(TabGrid, ShiftTabPastTheRowsStartOntoAnAreaFocusesItsFirstCell)
{
    struct Case {
        const char* Name;
        bool Boxes;   // column 4 holds check boxes
        int AreaRow;  // column 4 merged over this row and the next
        int NoHeight; // a row without height, 0 for none
        TPoint Start, Expected;
    };
    const Case Cases[] = {
        { "into the area's last row", false, 2, 0, { 1, 4 }, { 4, 2 } },
        { "into the area's last row, boxes", true, 2, 0, { 1, 4 }, { 4, 2 } },
        { "past a row without height, boxes", true, 2, 4, { 1, 5 }, { 4, 2 } },
        { "round to the last row, boxes", true, 4, 0, { 1, 1 }, { 4, 4 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        if (C.Boxes)
            Grid->AddCheckBoxColumn(4);
        Grid->MergeCells(4, C.AreaRow, 1, 2);
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Grid->SetRowHeights(r, r == C.NoHeight ? 0 : Grid->GetDefaultRowHeight());
        At(C.Start.X, C.Start.Y);
        EXPECT_EQ(Tabs(1, true), std::vector<TPoint> { C.Expected });
        if (C.Boxes)
            Grid->RemoveCheckBoxColumn(4);
    }
}

// Tab and Shift+Tab in the open editor walk as Tab walks in the grid;
// Up and Down leave the editor's cell.
TEST_F(TabGrid, TabInTheOpenEditorWalksOverCellsThatMayNotBeEdited)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2; };
    Grid->GetNavigation()->SetAdvanceAutoEdit(false);
    At(1, 2);
    Grid->ShowInplaceEdit();
    ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
    ASSERT_TRUE(Grid->GetInplaceEditor()->Focused());
    EXPECT_EQ(Tabs(1), std::vector<TPoint> { TPoint(3, 2) });
    Grid->ShowInplaceEdit();
    ASSERT_TRUE(Grid->GetInplaceEditor()->Focused());
    EXPECT_EQ(Tabs(1, true), std::vector<TPoint> { TPoint(1, 2) });
    Grid->ShowInplaceEdit();
    ASSERT_TRUE(Grid->GetInplaceEditor()->Focused());
    Headless::Key(VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(Focus(), TPoint(1, 3));
}

// Disabling the focus row tries the rows below from the focus column: a row
// in an area based on the disabled row hands the focus back to the area's
// first cell, and the row after is still tried from the column the focus
// stood in, not from that cell's.
TEST_F(TabGrid, DisablingTheFocusRowPastAnAreaKeepsTheColumn)
{
    Grid->MergeCells(1, 1, 2, 2);
    At(2, 1);
    Grid->SetRowEnabled(1, false);
    EXPECT_EQ(Focus(), TPoint(2, 3));
    EXPECT_FALSE(Grid->GetRowEnabled(1));
}

} // namespace
