/*
 * Exercises the string grid's cell controls on an unparented grid of 4 columns by 8 rows with one
 * fixed row: radio buttons and their column, row and standalone groups, radio groups backed by
 * string lists, cell and expand buttons, and balloons attached to other cell objects. Each test
 * adds objects through the grid's Add and Create calls, then reads them back through the matching
 * queries, so all state lives in the fixture's grid G. Column() turns one column of radio buttons
 * into a short string, so a whole run can be compared after each toggle.
 */
#include <gtest/gtest.h>

#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/StringList.h"

namespace {

// The grid is a plain member built with a null owner, so every test starts from a fresh grid that
// needs no form or window handle.
struct CellControls : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    void SetUp() override
    {
        G.SetColCount(4);
        G.SetRowCount(8);
        G.SetFixedRows(1);
    }
    // "1" checked, "0" unchecked, "-" no radio button, for rows 1..7 of a column.
    std::string Column(int c)
    {
        std::string s;
        // Starts at row 1 and stops before RowCount, so with 8 rows it yields seven characters,
        // one for each normal row below the fixed row 0.
        for (int r = 1; r < G.GetRowCount(); ++r)
            s += G.HasRadioButton(c, r) ? (G.IsRadioButtonChecked(c, r) ? '1' : '0') : '-';
        return s;
    }
};

} // namespace

TEST_F(CellControls, AddingARadioButtonOutsideTheGridIsAnInvalidCell)
{
    // Each point lies one step outside the grid on a different side: column -1, row -1, column 4
    // (equal to ColCount) and row 8 (equal to RowCount).
    const TPoint Bad[] = { { -1, 2 }, { 1, -1 }, { 4, 2 }, { 1, 8 } };
    for (const TPoint& P : Bad) {
        SCOPED_TRACE(std::to_string(P.X) + "," + std::to_string(P.Y));
        EXPECT_THROW(G.AddRadioButton(P.X, P.Y, true), Exception);
        EXPECT_THROW(G.AddRadioButtonGroup(P.X, P.Y, rgRow, true), Exception);
    }
    // Cell (3,7) is the last valid cell, and a plain AddRadioButton puts its button in the column
    // group rgCol.
    G.AddRadioButton(3, 7, true);
    EXPECT_TRUE(G.HasRadioButtonGroup(3, 7, rgCol));
}

TEST_F(CellControls, AClickedRadioButtonUnchecksOnlyItsContiguousRun)
{
    G.AddRadioButtonColumn(1);
    G.RemoveRadioButton(1, 4); // splits the column into rows 1-3 and 5-7
    G.SetRadioButtonState(1, 2, true);
    G.SetRadioButtonState(1, 6, true);
    // With one checked button in each run, the next toggle can show that the run below the gap is
    // left alone.
    ASSERT_EQ(Column(1), "010-010");

    // The call returns true because the cell has a radio button. Checking row 3 clears row 2,
    // which shares its run, giving 001-010.
    EXPECT_TRUE(G.DoToggleRadioButton(1, 3, false));
    EXPECT_EQ(Column(1), "001-010") << "the run below the gap keeps its checked button";
    EXPECT_TRUE(G.GetGridModified());

    // The flag is cleared first, so the next checks prove that toggling an already checked button
    // sets it again.
    G.SetGridModified(false);
    EXPECT_TRUE(G.DoToggleRadioButton(1, 3, false)) << "an already checked button";
    EXPECT_EQ(Column(1), "001-010");
    EXPECT_TRUE(G.GetGridModified()) << "still marks the grid modified";

    EXPECT_FALSE(G.DoToggleRadioButton(1, 4, false)) << "no radio button there";
    // Row 3 is reported even though row 6, in the other run, is checked as well.
    EXPECT_EQ(G.GetRadioButtonColumnIndex(1), 3);
    // This setter works on the whole column rather than on one run: checking row 5 clears both row
    // 3 and row 6, which gives 000-100.
    G.SetRadioButtonColumnIndex(1, 5);
    EXPECT_EQ(Column(1), "000-100");

    // rgRow buttons run along the row; rgNone stands alone.
    for (int c = 0; c < 4; ++c)
        G.AddRadioButtonGroup(c, 7, c == 3 ? rgNone : rgRow, true);
    // All four row-7 buttons were added checked. Unchecking column 0 first makes the toggle a real
    // change, and that change then clears columns 1 and 2 along the row.
    G.SetRadioButtonState(0, 7, false);
    EXPECT_TRUE(G.DoToggleRadioButton(0, 7, false));
    EXPECT_TRUE(G.IsRadioButtonChecked(0, 7));
    EXPECT_FALSE(G.IsRadioButtonChecked(1, 7));
    EXPECT_FALSE(G.IsRadioButtonChecked(2, 7));
    EXPECT_FALSE(G.IsRadioButtonChecked(3, 7)) << "walked: the rgNone cell still holds a radio button";
}

TEST_F(CellControls, ARadioGroupAdvancesWrapsAndKeepsItsIndex)
{
    // CreateRadio returns the group's item list, and the test fills it in place; GetRadioStrings
    // must later hand back this same pointer.
    TStrings* Items = G.CreateRadio(1, 1, 0, -1);
    Items->Add(u"a");
    Items->Add(u"b");
    Items->Add(u"c");
    G.SetCells(1, 1, u"b");
    // The text b selects item 1. Stepping forward moves the selection to c, although the call
    // returns false.
    EXPECT_FALSE(G.StepRadioSelection(1, 1, false));
    int Idx = -5;
    EXPECT_TRUE(G.GetRadioIdx(1, 1, Idx));
    EXPECT_EQ(Idx, 2) << "follows its text once, then keeps its index";
    EXPECT_EQ(G.GetCells(1, 1), u"c");
    // Stepping past the last item, c, wraps around to index 0 and writes a into the cell.
    G.StepRadioSelection(1, 1, false);
    EXPECT_TRUE(G.GetRadioIdx(1, 1, Idx));
    EXPECT_EQ(Idx, 0) << "wraps to the first item";
    EXPECT_EQ(G.GetCells(1, 1), u"a");
    EXPECT_EQ(G.GetRadioStrings(1, 1), Items);

    // Index -1 is accepted and empties the text. A cell without a group returns false.
    EXPECT_TRUE(G.SetRadioIdx(1, 1, -1));
    EXPECT_EQ(G.GetCells(1, 1), u"") << "-1 clears the text";
    EXPECT_FALSE(G.SetRadioIdx(2, 1, 1)) << "no radio group";

    // A group without items has nothing to move to.
    TStringList None;
    // The group has an empty list, so stepping finds nothing to move to: the text stays as it is
    // and the index reads 0.
    G.AddRadio(2, 2, 1, 0, &None);
    G.SetCells(2, 2, u"keep");
    G.StepRadioSelection(2, 2, false);
    EXPECT_EQ(G.GetCells(2, 2), u"keep");
    EXPECT_TRUE(G.GetRadioIdx(2, 2, Idx));
    EXPECT_EQ(Idx, 0);
}

TEST_F(CellControls, ButtonRectangleScalesWithTheScreenAndExpandButtonsSizeTheirRow)
{
    // At a scale of 1.5 the 20x16 button measures 30x24.
    TDedOzovedUradTestAccess::SetDPIScale(G, 1.5);
    G.AddButton(1, 2, 20, 16, u"Go", haLeft, vaTop);
    // The value packs 3 in the high 16 bits and 5 in the low 16. The checks below read these as
    // the button's unscaled top and left offsets inside the cell.
    G.GetCellGraphic(1, 2)->SetCellValue(double((3u << 16) | 5u));
    const TRect Cell = G.CellRect(1, 2);
    const TRect B = G.CellButtonRect(1, 2);
    EXPECT_EQ(B.Left, Cell.Left + 5);
    EXPECT_EQ(B.Top, Cell.Top + 3);
    EXPECT_EQ(B.Width(), 30);
    EXPECT_EQ(B.Height(), 24);
    EXPECT_EQ(G.CellButtonRect(2, 2), TRect()) << "no object";
    G.SetButtonText(1, 2, u"Stop");
    EXPECT_EQ(G.GetButtonText(1, 2), u"Stop");
    G.RemoveAllButtons();
    EXPECT_FALSE(G.HasButton(1, 2));

    G.SetRowHeights(3, 22);
    G.AddExpand(2, 3, 60);
    EXPECT_EQ(G.GetExpandHeight(2, 3, true), 60);
    EXPECT_EQ(G.GetExpandHeight(2, 3, false), 22);
    EXPECT_EQ(G.GetExpandHeight(0, 3, true), G.GetDefaultRowHeight()) << "no expand button";
    // ToggleExpand flips the state and returns the new state: true on this call, false on the
    // second.
    EXPECT_TRUE(G.ToggleExpand(2, 3));
    EXPECT_TRUE(G.GetExpandState(2, 3));
    // The flag chooses the height the row takes: the stored 60 when true, the earlier 22 when
    // false.
    G.DoExpandClick(2, 3, true);
    EXPECT_EQ(G.GetRowHeights(3), 60);
    EXPECT_FALSE(G.ToggleExpand(2, 3));
    G.DoExpandClick(2, 3, false);
    EXPECT_EQ(G.GetRowHeights(3), 22);
    const TRect E = G.ExpandButtonRect(2, 3), C3 = G.CellRect(2, 3);
    // The expand glyph is 11 pixels square and sits 2 pixels in from the cell's right and top
    // edges.
    EXPECT_EQ(E, TRect(C3.Right - 13, C3.Top + 2, C3.Right - 2, C3.Top + 13));
}

TEST_F(CellControls, BalloonsRideOnBoxesRadiosAndIconsAndLeaveThemAlone)
{
    struct Case {
        const char* Name;
        std::function<void()> Add;
        TCellType Kind;
    };
    // Each kind goes into cell (1,2), receives a balloon and is checked. FreeCellGraphic then
    // empties the cell so the next case starts clean.
    const Case Cases[] = {
        { "check box", [&] { G.AddCheckBox(1, 2, true, false); }, ctCheckBox },
        { "radio button", [&] { G.AddRadioButton(1, 2, true); }, ctRadioButton },
        { "icon", [&] { G.CreateIcon(1, 2, haLeft, vaTop); }, ctIcon },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        c.Add();
        G.AddBalloon(1, 2, u"Title", u"Text", biWarning);
        String T, X;
        int I = 0;
        ASSERT_TRUE(G.IsBalloon(1, 2, T, X, I));
        EXPECT_EQ(T, u"Title");
        EXPECT_EQ(X, u"Text");
        EXPECT_EQ(I, int(biWarning));
        // IsBalloon finds the balloon on the object, while HasBalloon stays false because the cell
        // keeps its own object kind.
        EXPECT_FALSE(G.HasBalloon(1, 2)) << "rides on the object, is not one";
        if (c.Kind == ctRadioButton) {
            EXPECT_TRUE(G.HasRadioButtonGroup(1, 2, rgCol)) << "the group stays";
            EXPECT_TRUE(G.IsRadioButtonChecked(1, 2));
        }
        G.RemoveBalloon(1, 2);
        EXPECT_FALSE(G.IsBalloon(1, 2, T, X, I));
        EXPECT_EQ(G.GetCellType(1, 2), c.Kind) << "the object stays";
        if (c.Kind == ctRadioButton) {
            EXPECT_TRUE(G.HasRadioButtonGroup(1, 2, rgCol));
        }
        G.FreeCellGraphic(1, 2);
    }
    // On its own, and nowhere on other kinds.
    G.AddBalloon(2, 2, u"t", u"x", biInfo);
    // On an empty cell the balloon becomes the cell object itself, so removing it leaves no object
    // at all.
    EXPECT_TRUE(G.HasBalloon(2, 2));
    G.RemoveBalloon(2, 2);
    EXPECT_EQ(G.GetCellGraphic(2, 2), nullptr);
    G.AddProgress(3, 2, clBlue, clWhite);
    // A progress bar takes no balloon, so IsBalloon stays false on it.
    G.AddBalloon(3, 2, u"t", u"x", biInfo);
    String T, X;
    int I = 0;
    EXPECT_FALSE(G.IsBalloon(3, 2, T, X, I));
    // RemoveCheckBox takes the box and its balloon.
    G.AddCheckBox(1, 3, false, false);
    G.AddBalloon(1, 3, u"t", u"x", biError);
    // Removing the check box frees the whole cell object, balloon included.
    G.RemoveCheckBox(1, 3);
    EXPECT_FALSE(G.IsBalloon(1, 3, T, X, I));
    EXPECT_EQ(G.GetCellGraphic(1, 3), nullptr);
}
