#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridDataViewsDouble.h"
#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct CheckBoxes : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    TRirEvozUndoRedo* Undo = new TRirEvozUndoRedo(&G);
    std::vector<std::string> Changes; // "c,r=0/1"
    void SetUp() override
    {
        G.SetColCount(4);
        G.SetRowCount(6);
        G.SetFixedRows(1);
        G.SetUndoRedo(Undo);
        G.OnCheckBoxChange = [this](TObject*, int c, int r, bool s) {
            Changes.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + (s ? "1" : "0"));
        };
    }
    TCheckBoxState Tri(int c, int r)
    {
        TCheckBoxState S = cbUnchecked;
        EXPECT_TRUE(G.GetCheckBoxState(c, r, S));
        return S;
    }
};

} // namespace

TEST_F(CheckBoxes, AddingChecksTheCellAndGivesDataBoxesACheckText)
{
    struct Case {
        const char* Name;
        const char16_t* Before;
        bool State, Data;
        const char16_t* After;
        bool Checked;
    };
    const Case Cases[] = {
        { "plain box keeps the text", u"note", true, false, u"note", true },
        { "data box on an empty cell, checked", u"", true, true, u"Y", true },
        { "data box on an empty cell, unchecked", u"", false, true, u"N", false },
        { "data box on other text takes the state", u"maybe", true, true, u"Y", true },
        { "data box keeps a check text and shows it", u"N", true, true, u"N", false },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        G.SetCells(1, 2, c.Before);
        G.AddCheckBox(1, 2, c.State, c.Data);
        EXPECT_EQ(G.GetCells(1, 2), c.After);
        EXPECT_EQ(G.IsChecked(1, 2), c.Checked);
        EXPECT_EQ(G.GetCellType(1, 2), c.Data ? ctDataCheckBox : ctCheckBox);
        EXPECT_EQ(G.GetCellGraphic(1, 2)->GetCellHAlign(), haBeforeText);
        EXPECT_TRUE(G.GetCellGraphic(1, 2)->GetCellTransparent());
    }
    G.SetVAlignment(vtaCenter);
    G.AddCheckBox(2, 2, cbGrayed);
    EXPECT_EQ(G.GetCellGraphic(2, 2)->GetCellVAlign(), vaCenter);
    EXPECT_EQ(Tri(2, 2), cbGrayed);
    EXPECT_FALSE(G.IsChecked(3, 3));
    bool B = true;
    EXPECT_FALSE(G.GetCheckBoxState(3, 3, B));
    EXPECT_TRUE(B); // untouched
}

// A program's new properties for a cell with a box replace the box too:
// the cell shows none afterwards, and the box the grid made is freed (a
// leak check sees one left behind).
TEST_F(CheckBoxes, NewPropertiesTakeTheBoxAway)
{
    for (const bool Data : { false, true }) {
        SCOPED_TRACE(Data ? "data box" : "plain box");
        G.SetCells(2, 3, u"Y");
        G.AddCheckBox(2, 3, true, Data);
        ASSERT_TRUE(G.HasCheckBox(2, 3));
        auto* P = new TCellProperties(&G, 2, 3);
        P->SetFontColor(clRed);
        G.SetCellProperties(2, 3, P);
        EXPECT_FALSE(G.HasCheckBox(2, 3));
        EXPECT_EQ(G.GetCellType(2, 3), ctEmpty);
        EXPECT_EQ(G.GetCellProperties(2, 3)->GetFontColor(), clRed);
        EXPECT_EQ(G.GetCells(2, 3), u"Y");
    }
}

TEST_F(CheckBoxes, CellsOutsideTheGridAreRefused)
{
    const int Cells[][2] = { { -1, 1 }, { 1, -1 }, { 4, 1 }, { 1, 6 } };
    for (const auto& c : Cells) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
        try {
            G.AddCheckBox(c[0], c[1], true, false);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), u"Invalid cell");
        }
        EXPECT_THROW(G.AddCheckBox(c[0], c[1], cbChecked), Exception);
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(G.GetCellGraphic(c, r), nullptr);
}

// A program's toggle takes every state the mode offers, in the fixed row
// under CheckAllCheck too: only the check-all click skips half-way, which
// it would give every row.
TEST_F(CheckBoxes, ThreeStateBoxesCycleByTheToggleMode)
{
    struct Case {
        TToggleTriStateCheck Mode;
        std::vector<TCheckBoxState> Cycle;
    };
    const Case Cases[] = {
        { tsAllStates, { cbGrayed, cbChecked, cbUnchecked, cbGrayed } },
        { tsCheckUnCheck, { cbChecked, cbUnchecked, cbChecked, cbUnchecked } },
    };
    for (const bool CheckAll : { false, true })
        for (const int Row : { 1, 0 })
            for (const Case& c : Cases) {
                SCOPED_TRACE(std::string(CheckAll ? "check-all, " : "") + "row " + std::to_string(Row) + ", mode "
                    + std::to_string(int(c.Mode)));
                G.GetMouseActions()->SetCheckAllCheck(CheckAll);
                G.GetNavigation()->SetToggleTriStateCheck(c.Mode);
                G.AddCheckBox(1, Row, cbUnchecked);
                for (TCheckBoxState Expected : c.Cycle) {
                    EXPECT_TRUE(G.ToggleCheckBox(1, Row));
                    EXPECT_EQ(Tri(1, Row), Expected);
                }
                // Grayed always goes on to checked.
                G.SetCheckBoxState(1, Row, cbGrayed);
                G.ToggleCheckBox(1, Row);
                EXPECT_EQ(Tri(1, Row), cbChecked);
            }
}

TEST_F(CheckBoxes, AVetoLeavesTheBoxAndTheUndoListAlone)
{
    G.AddCheckBox(1, 1, false, true);
    bool Asked = false, AskedState = true;
    G.OnCheckBoxCanToggle = [&](TObject*, int, int, bool State, bool& Allow) {
        Asked = true;
        AskedState = State;
        Allow = false;
    };
    EXPECT_FALSE(G.ToggleCheckBox(1, 1));
    EXPECT_TRUE(Asked);
    EXPECT_FALSE(AskedState);
    EXPECT_EQ(G.GetCells(1, 1), u"N");
    EXPECT_EQ(Undo->GetItems()->Count(), 0);
    EXPECT_TRUE(Changes.empty());
    EXPECT_FALSE(G.GetGridModified());
}

TEST_F(CheckBoxes, AToggleIsUndoneAndRedone)
{
    G.AddCheckBox(1, 1, false, true);
    G.AddCheckBox(2, 2, false, false);
    EXPECT_TRUE(G.ToggleCheckBox(1, 1));
    EXPECT_EQ(G.GetCells(1, 1), u"Y");
    EXPECT_TRUE(G.ToggleCheckBox(2, 2));
    EXPECT_TRUE(G.IsChecked(2, 2));
    EXPECT_EQ(Changes, (std::vector<std::string> { "1,1=1", "2,2=1" }));
    EXPECT_TRUE(G.GetGridModified());
    ASSERT_EQ(Undo->GetItems()->Count(), 2);
    EXPECT_EQ(Undo->GetItems()->GetItems(0)->GetOrigValue(), u"N");

    Undo->Undo();
    EXPECT_FALSE(G.IsChecked(2, 2));
    EXPECT_EQ(G.GetCells(2, 2), u""); // the plain box's state is not text
    Undo->Undo();
    EXPECT_EQ(G.GetCells(1, 1), u"N");
    EXPECT_FALSE(G.IsChecked(1, 1));
    Undo->Redo();
    EXPECT_EQ(G.GetCells(1, 1), u"Y");
    EXPECT_TRUE(G.IsChecked(1, 1));
    // Redoing the plain box sets the box again; its text stays empty.
    Undo->Redo();
    EXPECT_TRUE(G.IsChecked(2, 2));
    EXPECT_EQ(G.GetCells(2, 2), u"");
}

// Toggled by the user, a box needs an editable cell unless CheckAlwaysActive.
TEST_F(CheckBoxes, AUserToggleAsksWhetherTheCellMayBeEdited)
{
    G.AddCheckBox(1, 1, false, false);
    G.OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
    G.SetOptions(G.GetOptions() + goEditing);
    EXPECT_FALSE(G.DoToggleCheckBox(1, 1, true));
    EXPECT_FALSE(G.IsChecked(1, 1));
    G.GetControlLook()->SetCheckAlwaysActive(true);
    EXPECT_TRUE(G.DoToggleCheckBox(1, 1, true));
    EXPECT_TRUE(G.IsChecked(1, 1));
    EXPECT_TRUE(G.DoToggleCheckBox(1, 1, false));
}

// The row check box is the row's selection: toggling it selects the row and
// leaves the cell's text, which is data, as it was.
TEST_F(CheckBoxes, TheRowCheckBoxTogglesTheRowSelection)
{
    G.GetMouseActions()->SetHotmailRowSelect(true);
    G.SetCells(0, 3, u"data");
    EXPECT_TRUE(G.ToggleCheckBox(0, 3));
    EXPECT_TRUE(G.GetRowSelect(3));
    EXPECT_EQ(G.GetCells(0, 3), u"data");
    EXPECT_TRUE(G.IsChecked(0, 3));
    // The box stands in the fixed column, where no focus goes: the undo
    // leaves the focus where it is.
    G.FocusCell(2, 1);
    Undo->Undo();
    EXPECT_FALSE(G.GetRowSelect(3));
    EXPECT_EQ(TPoint(G.GetCol(), G.GetRow()), TPoint(2, 1));
    EXPECT_EQ(G.GetCells(0, 3), u"data");
    // The column of row boxes takes no other boxes.
    G.AddCheckBoxColumn(0, true, false);
    EXPECT_EQ(G.SlotCellGraphic(0, 2), nullptr);
}

TEST_F(CheckBoxes, CheckAllReportsOnlyTheRowsThatChange)
{
    G.AddCheckBoxColumn(1, false, true);
    G.SetCells(1, 2, u"Y");
    G.CheckAll(1);
    EXPECT_EQ(Changes, (std::vector<std::string> { "1,1=1", "1,3=1", "1,4=1", "1,5=1" }));
    EXPECT_EQ(G.GetCells(1, 0), u""); // the fixed row has no box
    EXPECT_TRUE(G.IsDataCheckBoxColumn(1));
    Changes.clear();
    G.UnCheckAll(1);
    EXPECT_EQ(Changes.size(), 5u);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(G.GetCells(1, r), u"N");
    G.RemoveCheckBoxColumn(1);
    EXPECT_FALSE(G.HasCheckBox(1, 3));
    EXPECT_FALSE(G.IsDataCheckBoxColumn(1));
    // With CheckAllCheck the last fixed row gets a box too; footers none.
    G.GetMouseActions()->SetCheckAllCheck(true);
    G.SetFixedFooters(1);
    G.AddCheckBoxColumn(2);
    EXPECT_TRUE(G.HasCheckBox(2, 0));
    EXPECT_TRUE(G.HasCheckBox(2, 4));
    EXPECT_FALSE(G.HasCheckBox(2, 5));
}

TEST_F(CheckBoxes, StatesOfHiddenRowsAreReadByRealRow)
{
    G.AddCheckBox(1, 2, true, false);
    G.AddCheckBox(1, 3, false, true);
    G.AddCheckBox(1, 4, true, true);
    G.HideRow(2);
    bool S = false;
    EXPECT_TRUE(G.GetCheckBoxState(1, 2, S));
    EXPECT_TRUE(S);
    EXPECT_TRUE(G.GetCheckBoxState(1, 3, S));
    EXPECT_FALSE(S);
    EXPECT_TRUE(G.IsChecked(1, 4));
    EXPECT_TRUE(G.SetCheckBoxState(1, 2, false));
    EXPECT_FALSE(G.IsChecked(1, 2));
    EXPECT_TRUE(G.SetCheckBoxState(1, 3, true));
    EXPECT_EQ(G.GetCells(1, 2), u"Y"); // real row 3 shows as row 2
    G.UnHideRowsAll();
    EXPECT_FALSE(G.IsChecked(1, 2));
    EXPECT_TRUE(G.IsChecked(1, 3));
}

// A handler that gives each row its own check text is asked with the row
// as the grid holds the cell: its row in view, or its stored row while the
// row is hidden. Setting and reading a box by stored row agree on that text.
TEST_F(CheckBoxes, PerRowCheckTextsAreAskedWithTheRowInViewWhileRowsAboveAreHidden)
{
    for (int r = 1; r <= 4; ++r)
        G.AddCheckBox(1, r, false, true);
    G.OnGetCheckTrue = [](TObject*, int, int ARow, String& V) { V = u"X" + IntToStr(ARow); };
    G.HideRow(1); // stored rows 2..4 stand at rows 1..3 in view; stored row 1 is hidden
    struct Case {
        int Stored;
        const char16_t* Text; // the text a checked box holds
    };
    for (const Case c : { Case { 3, u"X2" }, { 1, u"X1" } }) {
        SCOPED_TRACE(c.Stored);
        ASSERT_TRUE(G.SetCheckBoxState(1, c.Stored, true));
        EXPECT_EQ(G.GetCellsEx(1, c.Stored), c.Text);
        bool Checked = false;
        EXPECT_TRUE(G.GetCheckBoxState(1, c.Stored, Checked));
        EXPECT_TRUE(Checked);
        EXPECT_EQ(Tri(1, c.Stored), cbChecked);
    }
    // A box checked in view reads checked by its stored row.
    G.SetCells(1, 3, u"X3"); // stored row 4
    EXPECT_EQ(Tri(1, 4), cbChecked);
}

TEST_F(CheckBoxes, SaveCellWritesTheStateOfBoxesWithoutText)
{
    G.AddCheckBox(1, 1, true, false);
    G.AddCheckBox(1, 2, false, false);
    G.AddCheckBox(2, 1, cbGrayed);
    G.AddCheckBox(2, 2, cbChecked);
    G.AddCheckBox(2, 3, cbUnchecked);
    G.SetCells(1, 3, u"text");
    G.AddCheckBox(1, 3, true, false);
    G.OnGetCheckTrue = [](TObject*, int ACol, int, String& V) {
        if (ACol == 2)
            V = u"yes";
    };
    struct Case {
        int c, r;
        const char16_t* Expected;
    };
    for (const Case c : { Case { 1, 1, u"Y" }, { 1, 2, u"N" }, { 2, 1, u"-" }, { 2, 2, u"yes" }, { 2, 3, u"N" },
             { 1, 3, u"text" } }) {
        SCOPED_TRACE(std::to_string(c.c) + "," + std::to_string(c.r));
        EXPECT_EQ(G.SaveCell(c.c, c.r), c.Expected);
    }
    // A cell covered by a merged area saves empty, its own box aside.
    G.SetCells(0, 4, u"base");
    G.MergeCells(0, 4, 2, 1);
    G.SetSaveMergedCells(false);
    EXPECT_EQ(G.SaveCell(1, 4), u"");
    G.AddCheckBox(1, 4, true, false);
    EXPECT_EQ(G.SaveCell(1, 4), u"Y");
    G.SetSaveMergedCells(true);
    EXPECT_EQ(G.SaveCell(0, 4), u"base");
}

// A covered cell saves what it shows, its area's base: the base's box
// state when the base is an empty box, nothing for a box of its own the
// area hides (an empty cell dropped or merged over a box wrote "N").
TEST_F(CheckBoxes, ACoveredCellSavesItsAreasBoxNotItsOwn)
{
    struct Case {
        const char* Name;
        bool BaseBox, OwnBox;
        const char16_t* Expected;
    };
    for (const Case c : { Case { "own box", false, true, u"" }, { "the base's box", true, false, u"Y" },
             { "both", true, true, u"Y" } }) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad H(nullptr);
        if (c.BaseBox)
            H.AddCheckBox(1, 2, true, false);
        if (c.OwnBox)
            H.AddCheckBox(2, 2, false, false);
        H.MergeCells(1, 2, 2, 1);
        ASSERT_TRUE(H.IsMergedNonBaseCell(2, 2));
        EXPECT_EQ(H.SaveCell(2, 2), c.Expected);
    }
}

// Grouped grids: a node's box sets its children, a child's box sets the
// node's three-state box from all its children.
TEST(CheckBoxGroups, NodesAndChildrenFollowEachOther)
{
    TRecordingDataViewsScope Views;
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(7);
    G.SetFixedRows(1);
    TDedOzovedUradTestAccess::SetGroupColumn(G, 2);
    G.GetGrouping()->SetAutoCheckGroup(true);
    // Node rows 1 (children 2, 3) and 4 (children 5, 6).
    Views.Log->NodeCount = 2;
    Views.Log->NodeSpans = { { 1, 3 }, { 4, 3 } };
    Views.Log->ParentRows = { { 2, 1 }, { 3, 1 }, { 5, 4 }, { 6, 4 } };
    G.AddCheckBoxColumn(1, false, false);
    EXPECT_EQ(G.GetCellType(1, 1), ctTriStateCheckBox);
    EXPECT_EQ(G.GetCellType(1, 2), ctCheckBox);
    auto State = [&](int r) {
        TCheckBoxState S = cbUnchecked;
        G.GetCheckBoxState(1, r, S);
        return S;
    };

    G.ToggleCheckBox(1, 1); // the node checks its children
    EXPECT_EQ(State(1), cbChecked);
    EXPECT_TRUE(G.IsChecked(1, 2));
    EXPECT_TRUE(G.IsChecked(1, 3));
    EXPECT_FALSE(G.IsChecked(1, 5));
    G.ToggleCheckBox(1, 3); // children disagree: the node is greyed
    EXPECT_EQ(State(1), cbGrayed);
    G.ToggleCheckBox(1, 2); // both unchecked now
    EXPECT_EQ(State(1), cbUnchecked);
    G.ToggleCheckBox(1, 5);
    G.ToggleCheckBox(1, 6);
    EXPECT_EQ(State(4), cbChecked);
    // A node row's three-state box skips grey even under tsAllStates.
    G.GetNavigation()->SetToggleTriStateCheck(tsAllStates);
    G.ToggleCheckBox(1, 4);
    EXPECT_EQ(State(4), cbUnchecked);
    EXPECT_FALSE(G.IsChecked(1, 5));

    // Without AutoCheckGroup a grouped grid's node rows get no box.
    G.GetGrouping()->SetAutoCheckGroup(false);
    G.AddCheckBoxColumn(2, true, false);
    EXPECT_FALSE(G.HasCheckBox(2, 1));
    EXPECT_TRUE(G.HasCheckBox(2, 2));
}

// The glyph's rectangle: 2 pixels in from the cell's edge and CheckSize
// square, both scaled by the DPI (22.5 rounds to 22 at 1.5).
TEST(CheckBoxHitTest, PreciseClicksLandOnTheGlyph)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(3);
    G.SetDefaultColWidth(80);
    G.SetDefaultRowHeight(30);
    G.AddCheckBox(1, 1, true, false);
    const TRect Cell = G.CellRect(1, 1);
    ASSERT_GT(Cell.Width(), 0);
    EXPECT_TRUE(G.IsInCheckBox(1, 1, Cell.Right - 1, Cell.Bottom - 1)); // anywhere while not precise
    EXPECT_FALSE(G.IsInCheckBox(1, 2, Cell.Left + 5, Cell.Top + 5));   // no box there
    G.GetMouseActions()->SetPreciseCheckBoxCheck(true);
    struct Case {
        double Scale;
        int dx, dy;
        bool Inside;
    };
    const Case Cases[] = {
        { 1.0, 2, 2, true }, { 1.0, 1, 2, false }, { 1.0, 16, 16, true }, { 1.0, 17, 10, false },
        { 1.0, 10, 17, false }, { 1.5, 3, 3, true }, { 1.5, 2, 3, false }, { 1.5, 24, 24, true },
        { 1.5, 25, 10, false }, { 1.5, 10, 25, false },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::to_string(c.Scale) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        TDedOzovedUradTestAccess::SetDPIScale(G, c.Scale);
        EXPECT_EQ(G.IsInCheckBox(1, 1, Cell.Left + c.dx, Cell.Top + c.dy), c.Inside);
    }
    // Bottom aligned at 1.0: the box ends CheckSize + 2 above the bottom
    // and then runs the scaled size.
    TDedOzovedUradTestAccess::SetDPIScale(G, 1.0);
    G.GetCellGraphic(1, 1)->SetCellVAlign(vaBottom);
    EXPECT_TRUE(G.IsInCheckBox(1, 1, Cell.Left + 2, Cell.Bottom - 17));
    EXPECT_FALSE(G.IsInCheckBox(1, 1, Cell.Left + 2, Cell.Bottom - 18));
    EXPECT_FALSE(G.IsInCheckBox(1, 1, Cell.Left + 2, Cell.Bottom - 2));
    // Right aligned text: the box stands left of the text.
    G.GetCellGraphic(1, 1)->SetCellVAlign(vaTop);
    G.SetAlignments(1, 1, taRightJustify);
    EXPECT_TRUE(G.IsInCheckBox(1, 1, Cell.Right - 3, Cell.Top + 2));
    EXPECT_FALSE(G.IsInCheckBox(1, 1, Cell.Right - 2, Cell.Top + 2));
    G.SetCells(1, 1, u"WWW");
    EXPECT_FALSE(G.IsInCheckBox(1, 1, Cell.Right - 3, Cell.Top + 2));
}

// While a narrow-down condition is in force the boxes keep a state of their
// own in the object, and the Boolean read does not report it.
TEST_F(CheckBoxes, WhileNarrowedDownBoxesKeepTheirStateInTheObject)
{
    G.AddCheckBox(1, 2, false, true);
    G.AddCheckBox(2, 2, cbChecked);
    G.HideRow(4);
    G.SetNarrowDownActive(true);
    EXPECT_TRUE(G.SetCheckBoxState(1, 2, true));
    EXPECT_EQ(G.GetCells(1, 2), u"N");
    bool S = false;
    EXPECT_FALSE(G.GetCheckBoxState(1, 2, S));
    EXPECT_TRUE(S);
    EXPECT_TRUE(G.ApplyCheckBoxValue(1, 2, false));
    EXPECT_FALSE(G.GetCellGraphic(1, 2)->GetCellBoolean());
    EXPECT_FALSE(G.SetCheckBoxState(2, 2, false)); // three-state boxes are left alone
    EXPECT_EQ(Tri(2, 2), cbChecked);
    EXPECT_TRUE(Changes.empty());
}

// A merged area shows its first cell in view: a toggle of any of its cells
// reaches that cell's box, and a covered cell's own box (which does not
// show) is left alone. A data box's state is the text the area reads, its
// base's.
TEST_F(CheckBoxes, AToggleInAMergedAreaReachesTheBoxTheAreaShows)
{
    struct Case {
        const char* Name;
        bool BaseBox;    // the base (stored column 1) is a data box too
        bool HideBase;   // the base's column is hidden
        bool Toggled;    // ToggleCheckBox(2, 2) changes something
        const char16_t* BaseText;
        const char16_t* CoveredOwn;
    };
    const Case Cases[] = {
        { "the base has no box: nothing changes", false, false, false, u"text", u"N" },
        { "the base's box toggles, the covered text stays", true, false, true, u"Y", u"N" },
        { "base hidden: the covered cell shows, the base's text toggles", false, true, true, u"Y", u"N" },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad H { nullptr };
        TRirEvozUndoRedo* U = new TRirEvozUndoRedo(&H);
        H.SetColCount(4);
        H.SetRowCount(4);
        H.SetFixedRows(1);
        H.SetUndoRedo(U);
        H.SetCells(1, 2, c.BaseBox ? u"N" : (c.HideBase ? u"N" : u"text"));
        if (c.BaseBox)
            H.AddCheckBox(1, 2, false, true);
        H.SetCells(2, 2, u"N");
        H.AddCheckBox(2, 2, false, true);
        H.MergeCells(1, 2, 2, 1);
        if (c.HideBase)
            H.HideColumn(1);
        EXPECT_EQ(H.ToggleCheckBox(2, 2), c.Toggled);
        EXPECT_EQ(H.GetGridCellsEx(1, 2), c.BaseText);
        EXPECT_EQ(H.GetGridCellsEx(2, 2), c.CoveredOwn);
        // The entry gives the base its text back.
        if (c.Toggled) {
            U->Undo();
            EXPECT_EQ(H.GetGridCellsEx(1, 2), u"N");
            EXPECT_EQ(H.GetGridCellsEx(2, 2), u"N");
        }
    }
}

// RemoveCheckBoxColumn takes every box of the column off, the boxes of the
// cells a merged area covers too (each is the cell's own), whether or not
// the area's base holds one.
TEST_F(CheckBoxes, RemovingAColumnTakesTheBoxesOfCoveredCellsToo)
{
    struct Case {
        const char* Name;
        bool BaseBox; // the area's base, in column 1, holds a box too
    } const Cases[] = { { "the base without a box", false }, { "the base with a box", true } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        Grid.SetFixedRows(1);
        Grid.MergeCells(1, 2, 2, 2); // columns 1 and 2 of rows 2 and 3
        if (C.BaseBox)
            Grid.AddCheckBox(1, 2, true, false);
        Grid.AddCheckBoxColumn(2, true, false);
        Grid.AddTriStateCheckBoxColumn(3, cbGrayed);
        Grid.MergeCells(2, 4, 2, 1); // column 3's box in row 4 covered
        Grid.RemoveCheckBoxColumn(2);
        Grid.RemoveCheckBoxColumn(3);
        for (int r = 1; r < 6; ++r)
            for (int c = 2; c <= 3; ++c)
                EXPECT_EQ(Grid.GetCellGraphic(c, r), nullptr) << c << "," << r;
        EXPECT_EQ(Grid.GetCellGraphic(1, 2) != nullptr, C.BaseBox);
    }
}

// A box that goes takes the undo entries that set it: undo would write its
// state as text over the cell's own, the header's caption under the
// check-all box too. The column's other entries stay: a text typed, and a
// data box's toggles, which changed its text.
TEST_F(CheckBoxes, ARemovedBoxTakesItsUndoEntriesTheTextsStay)
{
    struct Case {
        const char* Name;
        void (*Add)(TDedOzovedUrad&);
        void (*Remove)(TDedOzovedUrad&);
        String Header, Row1; // column 2's texts after every undo
        bool HeaderBox;      // the check-all box stays
    } const Cases[] = {
        { "three-state boxes, the column removed", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(2, cbGrayed); },
            [](TDedOzovedUrad& H) { H.RemoveCheckBoxColumn(2); }, u"h2", u"bb", false },
        { "plain boxes, the column removed", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(2, true, false); },
            [](TDedOzovedUrad& H) { H.RemoveCheckBoxColumn(2); }, u"h2", u"bb", false },
        { "three-state boxes, one removed", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(2, cbGrayed); },
            [](TDedOzovedUrad& H) { H.RemoveCheckBox(2, 1); }, u"h2", u"bb", true },
        { "data boxes, the column removed", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(2, false, true); },
            [](TDedOzovedUrad& H) { H.RemoveCheckBoxColumn(2); }, u"h2", u"N", false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad H(nullptr);
        TRirEvozUndoRedo* U = new TRirEvozUndoRedo(&H);
        H.SetColCount(4);
        H.SetRowCount(6);
        H.SetFixedRows(1);
        H.SetOptions(H.GetOptions() + goEditing);
        H.SetUndoRedo(U);
        H.GetMouseActions()->SetCheckAllCheck(true);
        const char16_t* Texts[] = { u"h2", u"bb", u"ab", u"c", u"d", u"e" };
        for (int r = 0; r < 6; ++r)
            H.SetCells(2, r, Texts[r]);
        C.Add(H);
        // A text typed into the column, a box toggled, the check-all box
        // toggled.
        const String Row3 = H.GetCells(2, 3);
        H.FocusCell(2, 3);
        H.SaveOldCell(2, 3);
        H.SetEditing(true);
        H.ValidateCell(u"typed");
        ASSERT_TRUE(H.ToggleCheckBox(2, 1));
        ASSERT_TRUE(H.ToggleCheckBox(2, 0));
        C.Remove(H);
        std::vector<String> Before;
        for (int r = 0; r < 6; ++r)
            Before.push_back(H.GetCells(2, r));
        ASSERT_EQ(Before[3], u"typed");

        for (int i = 0; i < 3; ++i)
            U->Undo();
        EXPECT_EQ(H.GetCells(2, 0), C.Header);
        EXPECT_EQ(H.GetCells(2, 1), C.Row1);
        EXPECT_EQ(H.GetCells(2, 3), Row3);
        for (int r : { 2, 4, 5 })
            EXPECT_EQ(H.GetCells(2, r), Before[std::size_t(r)]) << r;
        EXPECT_EQ(H.HasCheckBox(2, 0), C.HeaderBox);
        EXPECT_FALSE(H.HasCheckBox(2, 1));
        if (C.HeaderBox) {
            // The box still there takes its state back.
            TCheckBoxState S = cbChecked;
            EXPECT_TRUE(H.GetCheckBoxState(2, 0, S));
            EXPECT_EQ(S, cbGrayed);
        }
    }
}

// Under the row check boxes column 0 shows each row's selection: a column
// of boxes put there would be hidden behind them, yet kept, counted and
// written out, and would show up once the row boxes went. Every column
// member leaves column 0 alone then, the three-state one too.
TEST_F(CheckBoxes, TheRowCheckBoxColumnTakesNoColumnOfBoxes)
{
    struct Case {
        const char* Name;
        void (*Add)(TDedOzovedUrad&);
    } const Cases[] = {
        { "plain boxes", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(0, true, false); } },
        { "data boxes", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(0, false, true); } },
        { "three-state boxes, checked", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(0, cbChecked); } },
        { "three-state boxes, half-way", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(0, cbGrayed); } },
        { "three-state boxes, unchecked", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(0, cbUnchecked); } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grid(nullptr);
        Grid.SetColCount(3);
        Grid.SetRowCount(5);
        Grid.SetFixedRows(1);
        Grid.SetFixedFooters(1);
        for (int r = 0; r < 5; ++r)
            Grid.SetCells(0, r, u"id" + IntToStr(r));
        Grid.GetMouseActions()->SetHotmailRowSelect(true);
        Grid.SetRowSelect(2, true);
        C.Add(Grid);
        for (int r = 0; r < 5; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(Grid.SlotCellGraphic(0, r), nullptr);
            EXPECT_EQ(Grid.GetCells(0, r), u"id" + IntToStr(r));
            EXPECT_EQ(Grid.GetCellType(0, r), ctRowCheckBox);
        }
        TCheckBoxState State = cbGrayed;
        EXPECT_TRUE(Grid.GetCheckBoxState(0, 2, State));
        EXPECT_EQ(State, cbChecked); // the row's selection
        // Nothing waits behind the row boxes to show once they go.
        Grid.GetMouseActions()->SetHotmailRowSelect(false);
        for (int r = 0; r < 5; ++r)
            EXPECT_FALSE(Grid.HasCheckBox(0, r)) << r;
    }
}

// With CheckAllCheck the fixed row gets the box that checks every row: a
// column of data boxes leaves the column's header its text.
TEST_F(CheckBoxes, AColumnOfDataBoxesKeepsItsHeaderText)
{
    G.GetMouseActions()->SetCheckAllCheck(true);
    G.SetCells(2, 0, u"head");
    G.SetCells(2, 1, u"x");
    G.AddCheckBoxColumn(2, true, true);
    EXPECT_EQ(G.GetCells(2, 0), u"head");
    EXPECT_TRUE(G.HasCheckBox(2, 0));
    EXPECT_EQ(G.GetCells(2, 1), G.GetCheckTrue());
    EXPECT_TRUE(G.HasDataCheckBox(2, 1));
}
// RemoveCheckedRows reads each shown row's own box: with a checked row the
// program hid above, the rows in view that go are exactly the checked ones
// (and, asked for the unchecked, exactly those), the hidden row staying.
TEST_F(CheckBoxes, RemoveCheckedRowsReadsTheBoxesOfTheRowsInView)
{
    for (const bool Checked : { true, false }) {
        SCOPED_TRACE(Checked);
        G.SetRowCount(6);
        const bool States[] = { true, false, true, false, false }; // rows 1 .. 5
        for (int r = 1; r <= 5; ++r) {
            G.SetCells(2, r, u"r" + IntToStr(r));
            G.AddCheckBox(1, r, States[r - 1], false);
        }
        G.HideRow(1);
        G.RemoveCheckedRows(1, Checked);
        G.UnHideRowsAll();
        std::string Left;
        for (int r = 1; r < G.GetRowCount(); ++r)
            Left += StringToUtf8(G.GetCells(2, r)) + " ";
        EXPECT_EQ(Left, Checked ? "r1 r2 r4 r5 " : "r1 r3 ");
        G.UnHideRowsAll();
    }
}
