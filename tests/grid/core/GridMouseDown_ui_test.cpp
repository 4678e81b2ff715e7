// The grid's left button press and its mouse-down step, headless: presses
// go through the window's message path as real input does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GridMouseFixture.h"
#include "InkProbe.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// ---- the left press: cell kind, point, modifiers -> effect ----

// A point on the check box glyph of a cell (display column).
bool CheckBoxGlyph(TDedOzovedUrad* Grid, int ACol, int ARow, TPoint& Hit)
{
    const TRect R = Grid->CellRect(ACol, ARow);
    for (int x = R.Left; x < R.Right; ++x)
        for (int y = R.Top; y < R.Bottom; ++y)
            if (Grid->IsInCheckBox(ACol, ARow, x, y)) {
                Hit = TPoint(x, y);
                return true;
            }
    return false;
}

TEST_F(MouseDownTest, RatingTakesHalfAPointPerNinePixels)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->AddRating(1, 2, 5, clYellow, clGray);
    struct TCase {
        int X;
        double Rate;
    };
    const TCase Cases[] = { { 45, 2.5 }, { 8, 0.0 }, { 9, 0.5 }, { 89, 4.5 } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.X);
        Click(In(1, 2, C.X, 10));
        EXPECT_DOUBLE_EQ(Grid->GetFloats(1, 2), C.Rate);
    }
    // A refused change keeps the old rate.
    Grid->OnRatingChange = [](TObject*, int, int, double&, bool& Allow) { Allow = false; };
    Click(In(1, 2, 20, 10));
    EXPECT_DOUBLE_EQ(Grid->GetFloats(1, 2), 4.5);
}

TEST_F(MouseDownTest, RadioGroupItemsAndTheBorderBetweenThem)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->SetDefaultColWidth(200);
    TStrings* Items = Grid->CreateRadio(1, 1, 1, -1);
    Items->Add(u"aa");
    Items->Add(u"bb");
    Items->Add(u"cc");
    std::vector<int> Radio;
    Grid->OnRadioClick = [&](TObject*, int, int, int AIdx) { Radio.push_back(AIdx); };
    // Item extent: glyph 16 plus the text width in the grid's font.
    TCanvas* C = Grid->GetCanvas();
    C->GetFont()->Assign(Grid->GetFont());
    const int W = 16 + C->TextWidth(u"aa");
    struct TCase {
        int X;
        int Idx; // -1: nothing selected
    };
    const TCase Cases[] = { { 1, 0 }, { W - 1, 0 }, { W, -1 }, { W + 1, 1 }, { 2 * W + 1, 2 } };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.X);
        Radio.clear();
        Click(In(1, 1, Case.X, 5));
        if (Case.Idx < 0)
            EXPECT_TRUE(Radio.empty());
        else {
            EXPECT_EQ(Radio, std::vector<int> { Case.Idx });
            EXPECT_EQ(Grid->GetCells(1, 1), Items->GetStrings(Case.Idx));
        }
    }
}

// A radio group's items are measured in the group cell's own font, also
// where a hidden column stands before the cell: the last pixels of the
// second item pick the second item, not the third.
TEST_F(MouseDownTest, RadioGroupItemsAreMeasuredInTheCellsOwnFontWithAColumnHiddenBefore)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->HideColumn(1); // stored column 3 shows as column 2
    Grid->SetColWidths(2, 260);
    TStrings* Items = Grid->CreateRadio(3, 1, 1, -1);
    Items->Add(u"aa");
    Items->Add(u"bb");
    Items->Add(u"cc");
    Grid->SetFontSizes(3, 1, 20);
    std::vector<int> Radio;
    Grid->OnRadioClick = [&](TObject*, int, int, int AIdx) { Radio.push_back(AIdx); };
    TCanvas* C = Grid->GetCanvas();
    C->GetFont()->Assign(Grid->GetFont());
    const int Small = 16 + C->TextWidth(u"aa");
    C->GetFont()->SetSize(20);
    const int W = 16 + C->TextWidth(u"aa");
    ASSERT_GT(W, Small) << "the cell's font is larger than the grid's";
    Click(In(2, 1, 2 * W - 2, 5));
    EXPECT_EQ(Radio, std::vector<int> { 1 });
    EXPECT_EQ(Grid->GetCells(3, 1), u"bb");
}

// Right to left a cell shows mirrored, its objects too. Each object is what
// it adds to the painted cell; a press on it where it is drawn works it (at
// its middle; a radio group's first item and a rating's second star from
// the end they start at), a press at the mirror of that point within the
// cell does not.
TEST_F(MouseDownTest, CellObjectsArePressedWhereTheyAreDrawn)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetPreciseCheckBoxCheck(true);
    std::vector<std::string> Worked;
    Grid->OnButtonClick = [&](TObject*, int, int) { Worked.push_back("button"); };
    Grid->OnExpandClick = [&](TObject*, int, int, bool) { Worked.push_back("expand"); };
    Grid->OnRadioButtonClick = [&](TObject*, int, int) { Worked.push_back("radio button"); };
    Grid->OnRadioClick = [&](TObject*, int, int, int Index) { Worked.push_back("item " + std::to_string(Index)); };
    Grid->OnRatingChange = [&](TObject*, int, int, double& Rate, bool&) {
        Worked.push_back("rate " + std::to_string(Rate));
    };
    const struct {
        const char* Name;
        std::function<void(bool)> Show;
        // Where the object is pressed, this far from the end it starts at;
        // -1 for its middle.
        int Inset;
        std::string Works;
    } Objects[] = {
        { "button",
            [&](bool On) {
                On ? Grid->AddButton(2, 3, 30, 16, u"", haBeforeText, vaTop) : Grid->RemoveButton(2, 3);
            },
            -1, "button" },
        { "expand button", [&](bool On) { On ? Grid->AddExpand(2, 3, 60) : Grid->RemoveExpand(2, 3); }, -1,
            "expand" },
        { "radio button",
            [&](bool On) { On ? Grid->AddRadioButton(2, 3, false) : Grid->RemoveRadioButton(2, 3); }, -1,
            "radio button" },
        { "radio group",
            [&](bool On) {
                if (!On)
                    return Grid->RemoveRadio(2, 3);
                TStrings* Items = Grid->CreateRadio(2, 3, 1, -1);
                Items->Add(u"aa");
                Items->Add(u"bb");
            },
            6, "item 0" },
        { "rating", [&](bool On) { On ? Grid->AddRating(2, 3, 4, clRed, clGreen) : Grid->RemoveRating(2, 3); }, 20,
            "rate " + std::to_string(1.0) },
    };
    TBitmap Surface;
    for (const auto& Object : Objects)
        for (const bool RightToLeft : { false, true }) {
            SCOPED_TRACE(testing::Message() << Object.Name << (RightToLeft ? ", right to left" : ""));
            Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            Grid->SetCells(2, 3, u"");
            const TRect Cell = Grid->CellRect(2, 3);
            const TRect Inner(Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1);
            const TRect Box = InkAddedBy(Grid, Surface, Inner, [&] { Object.Show(true); });
            ASSERT_FALSE(Box.IsEmpty()) << "nothing drawn";
            const int Y = (Box.Top + Box.Bottom) / 2;
            const int X = Object.Inset < 0 ? (Box.Left + Box.Right) / 2
                : RightToLeft                ? Box.Right - 1 - Object.Inset
                                             : Box.Left + Object.Inset;
            const int Mirrored = Cell.Left + Cell.Right - 1 - X;
            // Far enough from the drawn point to tell them apart.
            ASSERT_GT(std::abs(Mirrored - X), 20);
            Worked.clear();
            Click(TPoint(Mirrored, Y));
            EXPECT_TRUE(Worked.empty() || Worked.back() != Object.Works)
                << "pressed at " << Mirrored << ", drawn at " << Box.Left << ".." << Box.Right;
            // The press beside the object may have opened the editor over it.
            Grid->HideInplaceEdit();
            Worked.clear();
            Click(TPoint(X, Y));
            EXPECT_FALSE(Worked.empty() || Worked.back() != Object.Works)
                << "pressed at " << X << ", drawn at " << Box.Left << ".." << Box.Right;
            Object.Show(false);
        }
}

// A click on an expand button grows its row to the expanded height and the
// next one shrinks it back, also where a hidden column stands before the
// button's column.
TEST_F(MouseDownTest, ExpandButtonClickSizesItsRowWithAColumnHiddenBefore)
{
    for (const bool Hidden : { false, true }) {
        SCOPED_TRACE(Hidden ? "column 1 hidden" : "nothing hidden");
        Grid->SetRowHeights(2, 24);
        Grid->AddExpand(3, 2, 60); // stored column 3
        if (Hidden)
            Grid->HideColumn(1);
        const int Shown = Hidden ? 2 : 3;
        std::vector<int> Cols;
        Grid->OnExpandClick = [&](TObject*, int ACol, int, bool) { Cols.push_back(ACol); };
        ASSERT_FALSE(Grid->ExpandButtonRect(Shown, 2).IsEmpty());
        Click(Grid->ExpandButtonRect(Shown, 2).CenterPoint());
        EXPECT_EQ(Grid->GetRowHeights(2), 60);
        Click(Grid->ExpandButtonRect(Shown, 2).CenterPoint());
        EXPECT_EQ(Grid->GetRowHeights(2), 24);
        EXPECT_EQ(Cols, std::vector<int>({ Shown, Shown }));
        if (Hidden)
            Grid->UnHideColumnsAll();
        Grid->RemoveExpand(3, 2);
    }
}

TEST_F(MouseDownTest, DirectEditNeedsFourPixelsInside)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetDirectEdit(true);
    Click(In(2, 3, 3, 10));
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Clicks, std::vector<std::string> { "2,3" });
    Clicks.clear();
    Click(In(2, 4, 10, 10));
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 4);
    EXPECT_EQ(Clicks, std::vector<std::string> { "2,4" });
}

TEST_F(MouseDownTest, AlwaysVisibleSpinButtonHalves)
{
    Grid->GetControlLook()->SetSpinButtonsAlwaysVisible(true);
    Grid->OnHasSpinEdit = [](TObject*, int ACol, int, bool& Has) { Has = ACol == 1; };
    Press(In(1, 2, 85, 3));
    EXPECT_TRUE(Grid->GetSpinUpClick());
    EXPECT_FALSE(Grid->GetSpinDnClick());
    Release(In(1, 2, 85, 3));
    Press(In(1, 2, 85, 20));
    EXPECT_FALSE(Grid->GetSpinUpClick());
    EXPECT_TRUE(Grid->GetSpinDnClick());
    Release(In(1, 2, 85, 20));
    // Left of the 18 pixel zone, or in a cell without spin: neither.
    Press(In(1, 2, 60, 3));
    EXPECT_FALSE(Grid->GetSpinUpClick() || Grid->GetSpinDnClick());
    Release(In(1, 2, 60, 3));
    Press(In(2, 2, 85, 3));
    EXPECT_FALSE(Grid->GetSpinUpClick() || Grid->GetSpinDnClick());
}

TEST_F(MouseDownTest, PreciseCheckBoxPressBesideTheGlyphMovesFocusOnly)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetPreciseCheckBoxCheck(true);
    Grid->AddCheckBox(2, 5, false, false);
    int Downs = 0;
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
    std::vector<bool> Clicked;
    Grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { Clicked.push_back(State); };
    Click(In(2, 5, 70, 12));
    bool State = true;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 5, State));
    EXPECT_FALSE(State);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 5);
    EXPECT_EQ(Downs, 1);
    EXPECT_TRUE(Clicked.empty());
    // On the glyph it toggles and reports the click.
    TPoint Hit;
    ASSERT_TRUE(CheckBoxGlyph(Grid, 2, 5, Hit));
    Click(Hit);
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 5, State));
    EXPECT_TRUE(State);
    EXPECT_EQ(Clicked, std::vector<bool> { true });
}

// With rows hidden above, a check-box press marks its own stored row
// modified and reports the state it gave the box.
TEST_F(MouseDownTest, CheckBoxPressUnderHiddenRowsMarksItsOwnRow)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetShowModified()->SetEnabled(true);
    Grid->AddCheckBoxColumn(2, false, false);
    Grid->HideRows(3, 6); // display row 3 is stored row 7
    std::vector<bool> Clicked;
    Grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { Clicked.push_back(State); };
    TPoint Hit;
    ASSERT_TRUE(CheckBoxGlyph(Grid, 2, 3, Hit));
    Click(Hit);
    bool State = false;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 7, State));
    EXPECT_TRUE(State);
    EXPECT_EQ(Clicked, std::vector<bool> { true });
    EXPECT_TRUE(Grid->GetRowModified(7));
    EXPECT_EQ(Grid->GetModifiedRowCount(), 1);
}

// A row check box (column 0 under HotmailRowSelect) selects its row with
// one click and deselects it with the next, whether the selection is kept
// by stored row or as shown, also with rows hidden above.
TEST_F(MouseDownTest, AHotmailRowCheckBoxClickSelectsAndTheNextDeselects)
{
    for (const bool Persistent : { false, true }) {
        SCOPED_TRACE(Persistent ? "persistent" : "as shown");
        Grid->UnHideRowsAll();
        Grid->GetMouseActions()->SetHotmailRowSelect(true);
        Grid->GetMouseActions()->SetRowSelectPersistent(Persistent);
        Grid->ClearRowSelect();
        Grid->HideRows(2, 3); // display row 5 is stored row 7
        const int Flag = Persistent ? 7 : 5;
        std::vector<std::string> Seen;
        Grid->OnRowDisjunctSelect = [&](TObject*, int ARow, bool Select, bool&) {
            Seen.push_back(std::to_string(ARow) + (Select ? " on" : " off"));
        };
        TPoint Hit;
        ASSERT_TRUE(CheckBoxGlyph(Grid, 0, 5, Hit));
        Click(Hit);
        EXPECT_TRUE(Grid->GetRowSelect(Flag));
        EXPECT_EQ(Grid->GetSelectedRowCount(), 1);
        bool State = false;
        ASSERT_TRUE(Grid->GetCheckBoxState(0, 7, State)); // by stored row while rows are hidden
        EXPECT_TRUE(State);
        Click(Hit);
        EXPECT_FALSE(Grid->GetRowSelect(Flag));
        EXPECT_EQ(Seen, (std::vector<std::string> { std::to_string(Flag) + " on", std::to_string(Flag) + " off" }));
        Grid->OnRowDisjunctSelect = nullptr;
    }
}

// Keys and presses that select rows of a disjunct row selection select the
// rows they reach in view, whether the selection is kept by stored row or
// as shown: with two rows hidden above, the same press or key at the same
// place selects the same rows in view, and no hidden row is flagged.
TEST_F(MouseDownTest, RowsSelectedUnderHiddenRowsAreTheRowsInView)
{
    struct Case {
        const char* Name;
        std::function<void(MouseDownTest&)> Act;
    } const Cases[] = {
        { "Down", [](MouseDownTest& T) {
             T.Grid->FocusCell(1, 5);
             Headless::Key(VK_DOWN);
         } },
        { "Shift+Down", [](MouseDownTest& T) {
             T.Grid->FocusCell(1, 5);
             Headless::Key(VK_DOWN, true);
             Headless::Key(VK_DOWN, true);
         } },
        { "Ctrl+press on a row header", [](MouseDownTest& T) {
             T.Grid->GetMouseActions()->SetRowSelect(true);
             T.PressWith(VK_CONTROL, T.In(0, 6, 10, 10));
             T.Release(T.In(0, 6, 10, 10));
         } },
        { "right press", [](MouseDownTest& T) {
             T.Grid->GetMouseActions()->SetSelectOnRightClick(true);
             T.Grid->GetMouseActions()->SetDisjunctRowSelectNoCtrl(true);
             const TPoint P = T.Screen(T.In(2, 6, 10, 10).X, T.In(2, 6, 10, 10).Y);
             Headless::MouseDown(P, 1);
             Headless::PumpUntilIdle();
             Headless::MouseUp(P, 1);
         } },
        { "press on the corner", [](MouseDownTest& T) {
             T.Grid->GetMouseActions()->SetAllSelect(true);
             T.Grid->SetRowCount(9);
             T.Click(T.In(0, 0, 10, 10));
         } },
        { "Tab past the last column", [](MouseDownTest& T) {
             T.Grid->SetOptions(T.Grid->GetOptions() + TGridOptions { goTabs });
             T.Grid->FocusCell(4, 5);
             Headless::Key(VK_TAB);
         } },
    };
    for (const bool Persistent : { false, true })
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Persistent ? ", persistent" : ", as shown"));
            // The rows in view selected, by shown row, and the flags of the
            // hidden rows.
            auto Run = [&](bool Hide) {
                // A fresh grid as the fixture makes it.
                delete Grid;
                Grid = new MouseGrid(Form.get());
                Grid->SetParent(Form.get());
                Grid->SetBounds(10, 10, 460, 250);
                Grid->SetDefaultColWidth(90);
                Grid->SetDefaultRowHeight(24);
                Grid->SetColCount(5);
                Grid->SetRowCount(20);
                Grid->SetFixedCols(1);
                Headless::PumpUntilIdle();
                TMouseActions* MA = Grid->GetMouseActions();
                MA->SetDisjunctRowSelect(true);
                MA->SetRowSelectPersistent(Persistent);
                Grid->FocusCell(1, 1);
                if (Hide)
                    Grid->HideRows(2, 3); // shown row 5 is stored row 7
                Grid->SetFocus();
                // The pointer comes in from outside the grid, as before
                // any press.
                Headless::MouseMove(Form->ClientToScreen(TPoint(2, 2)));
                Headless::PumpUntilIdle();
                C.Act(*this);
                Headless::PumpUntilIdle();
                std::vector<int> Shown;
                for (int d = Grid->GetFixedRows(); d < Grid->GetRowCount(); ++d) {
                    const int Flag = Persistent ? Grid->DisplayToRealRow(TDisplayRow(d)).Value : d;
                    if (Grid->GetRowSelect(Flag))
                        Shown.push_back(d);
                    EXPECT_EQ(Grid->IsSelected(2, d), Grid->GetRowSelect(Flag)) << "shown row " << d;
                }
                EXPECT_EQ(Grid->GetRowSelectCount(), int(Shown.size())) << "flags outside the rows in view";
                return Shown;
            };
            const std::vector<int> Plain = Run(false);
            EXPECT_FALSE(Plain.empty());
            EXPECT_EQ(Run(true), Plain);
        }
}

// A press on a check box ends an open edit (storing it) and gives the grid
// the keys, also where the focus cell stays (AlwaysEdit).
TEST_F(MouseDownTest, CheckBoxPressEndsTheOpenEdit)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetNavigation()->SetAlwaysEdit(true);
    Grid->AddCheckBox(2, 5, false, false);
    Grid->MoveColRow(1, 2, true, true);
    Grid->SetFocus();
    Headless::PumpUntilIdle();
    Grid->ShowInplaceEdit();
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Grid->GetEditorMode());
    Headless::Type(u"typed");
    Headless::PumpUntilIdle();
    TPoint Hit;
    ASSERT_TRUE(CheckBoxGlyph(Grid, 2, 5, Hit));
    Click(Hit);
    bool State = false;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 5, State));
    EXPECT_TRUE(State);
    // The edit ended there and then: Esc now has nothing older to bring back.
    Headless::Key(VK_ESCAPE);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetCells(1, 2), u"typed");
}

TEST_F(MouseDownTest, HeaderCheckBoxChecksAllRowsButSuppressedOnes)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetCheckAllCheck(true);
    Grid->AddCheckBoxColumn(1, false, false);
    Grid->AddCheckBox(1, 0, false, false);
    Grid->SetRowHeights(4, 0); // suppressed by a filter
    std::vector<std::string> Changes;
    Grid->OnCheckBoxChange
        = [&](TObject*, int ACol, int ARow, bool State) { Changes.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (State ? " on" : " off")); };
    Click(In(1, 0, 45, 12));
    EXPECT_EQ(Changes, std::vector<std::string> { "1,0 on" });
    for (int r = 1; r < Grid->GetRowCount(); ++r) {
        SCOPED_TRACE(r);
        bool State = false;
        ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
        EXPECT_EQ(State, r != 4);
    }
}

// Under a filter the header check box changes the rows in view, each by its
// stored row, for object and data check boxes alike; filtered-out rows keep
// their state.
TEST_F(MouseDownTest, HeaderCheckBoxUnderAFilterChecksTheRowsInView)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetCheckAllCheck(true);
    for (bool Data : { false, true }) {
        SCOPED_TRACE(Data ? "data check boxes" : "object check boxes");
        Grid->UnHideRowsAll();
        Grid->SetRowCount(20);
        Grid->AddCheckBoxColumn(1, false, Data);
        Grid->AddCheckBox(1, 0, false, false);
        Grid->HideRows(3, 6);
        Click(In(1, 0, 45, 12));
        for (int r = 1; r < 20; ++r) {
            SCOPED_TRACE(r);
            bool State = false;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            EXPECT_EQ(State, r < 3 || r > 6);
        }
    }
}

// A column's check-all box checks the data rows of its own column, under
// the row check boxes too (where the box of column 0 selects the rows): the
// footer's row below the data is no row of the column's, and keeps its box
// as it was; no row's selection changes.
TEST_F(MouseDownTest, AColumnsCheckAllBoxChecksItsDataRowsAlone)
{
    for (const bool Hotmail : { false, true }) {
        SCOPED_TRACE(Hotmail ? "row check boxes" : "check-all alone");
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->GetMouseActions()->SetHotmailRowSelect(Hotmail);
        Grid->GetMouseActions()->SetDisjunctRowSelect(Hotmail);
        Grid->GetMouseActions()->SetCheckAllCheck(true);
        Grid->SetRowCount(8);
        Grid->GetFloatingFooter()->SetVisible(true); // row 7 is the footer's
        Grid->AddCheckBoxColumn(1, false, false);
        Grid->AddCheckBox(1, 7, false, false);
        Click(In(1, 0, 45, 12));
        for (int r = 0; r < 8; ++r) {
            SCOPED_TRACE(r);
            bool State = true;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            EXPECT_EQ(State, r < 7);
            if (Hotmail) {
                EXPECT_FALSE(Grid->GetRowSelect(r));
            }
        }
        Grid->GetFloatingFooter()->SetVisible(false);
        Grid->RemoveCheckBoxColumn(1);
        Grid->RemoveCheckBox(1, 7);
    }
}

// Under the row check boxes the box over column 0 selects every data row;
// the footer's row takes no flag, which a removal of the selected rows
// would act on.
TEST_F(MouseDownTest, TheRowCheckAllBoxLeavesTheFooterRowUnselected)
{
    Grid->GetMouseActions()->SetHotmailRowSelect(true);
    Grid->SetRowCount(8);
    for (int r = 1; r < 8; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    Grid->GetFloatingFooter()->SetVisible(true);
    Click(In(0, 0, 45, 12));
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(Grid->GetRowSelect(r), r < 7) << r;
    // Every data row selected: the box shows checked.
    TCellGraphic* Box = Grid->GetCellGraphic(0, 0);
    ASSERT_NE(Box, nullptr);
    EXPECT_TRUE(Box->GetCellBoolean());
    Grid->RemoveSelectedRows();
    EXPECT_EQ(Grid->GetRowCount(), 2);
    EXPECT_EQ(Grid->GetCells(1, 1), u"r7");
}

// Under the row check boxes the box over column 0 shows whether every data
// row is selected, and a click gives every data row the other state: a
// click on it while all are selected unselects them all. The header row
// takes no flag, and the focus stays on the normal cell it was on.
TEST_F(MouseDownTest, TheRowCheckAllBoxFlipsWhatItShows)
{
    Grid->GetMouseActions()->SetHotmailRowSelect(true);
    Grid->SetRowCount(6);
    struct TCase {
        const char* Name;
        int Selected; // data rows selected first, from row 1
        bool Want;    // every data row's flag after the click
    };
    const TCase Cases[] = { { "none selected", 0, true }, { "some selected", 2, true }, { "all selected", 5, false } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->ClearRowSelect();
        Grid->FocusCell(2, 3);
        if (C.Selected)
            Grid->SelectRows(1, C.Selected);
        Click(In(0, 0, 45, 12));
        for (int r = 1; r < 6; ++r)
            EXPECT_EQ(Grid->GetRowSelect(r), C.Want) << r;
        EXPECT_FALSE(Grid->GetRowSelect(0));
        EXPECT_EQ(Grid->GetRowSelectCount(), C.Want ? 5 : 0);
        EXPECT_EQ(Grid->GetRow(), 3);
        EXPECT_EQ(Grid->GetCol(), 2);
    }
}

// A click on a column's check-all box is a user's change of each box, as a
// click on the box itself: a read-only box (a covered cell's by its area's
// base's flag) keeps its state unless check boxes are always active, while
// a disabled row's box is checked as a click on it would toggle it. A
// program's SetCheckBoxState still reaches a read-only box.
TEST_F(MouseDownTest, AColumnsCheckAllBoxPassesOverReadOnlyBoxes)
{
    struct TCase {
        const char* Name;
        bool Data;         // data boxes (their text) or plain ones
        bool AlwaysActive; // CheckAlwaysActive: boxes take a user's click even read-only
    };
    const TCase Cases[] = { { "plain boxes", false, false }, { "data boxes", true, false },
        { "plain boxes always active", false, true }, { "data boxes always active", true, true } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->GetControlLook()->SetCheckAlwaysActive(C.AlwaysActive);
        Grid->GetMouseActions()->SetCheckAllCheck(true);
        Grid->SetRowCount(7);
        Grid->AddCheckBoxColumn(1, false, C.Data);
        Grid->SetReadOnly(1, 2, true);
        Grid->MergeCells(1, 4, 1, 2); // rows 4 and 5, the base read-only
        Grid->SetReadOnly(1, 4, true);
        Grid->SetRowEnabled(6, false);
        Click(In(1, 0, 45, 12));
        // Rows 2, 4 and 5 are read-only (5 by its area's base).
        const auto Locked = [&](int r) { return !C.AlwaysActive && (r == 2 || r == 4 || r == 5); };
        for (int r = 1; r < 7; ++r) {
            bool State = !Locked(r);
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State)) << r;
            EXPECT_EQ(State, !Locked(r)) << r;
        }
        // Undo gives back what the click changed (it passes over read-only
        // cells itself, so those it leaves out here).
        Undo->Undo();
        for (int r : { 1, 3, 6 }) {
            bool State = true;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State)) << r;
            EXPECT_FALSE(State) << r;
        }
        EXPECT_TRUE(Grid->SetCheckBoxState(1, 2, true));
        bool State = false;
        ASSERT_TRUE(Grid->GetCheckBoxState(1, 2, State));
        EXPECT_TRUE(State);
        Grid->SetUndoRedo(nullptr);
        delete Undo;
        Grid->SplitCells(1, 4);
        Grid->SetReadOnly(1, 2, false);
        Grid->SetReadOnly(1, 4, false);
        Grid->SetRowEnabled(6, true);
        Grid->RemoveCheckBoxColumn(1);
    }
}

// Column 0's check-all box shows the selection of the data rows in view:
// checked when every one is selected, half-way when some are; a hidden
// row's flag, kept for it while it is out of view, counts for nothing. A
// click then gives the rows in view the state the box did not show.
TEST_F(MouseDownTest, TheRowCheckAllBoxShowsTheRowsInView)
{
    struct TCase {
        const char* Name;
        bool HiddenSelected;           // row 3's flag, set before it is hidden
        std::vector<int> ShownSelected; // shown rows selected while it is hidden
        bool Checked, Partly;
    };
    const TCase Cases[] = {
        { "the hidden row selected, one in view not", true, { 2, 3, 4 }, false, true },
        { "only the hidden row selected", true, {}, false, false },
        { "every row in view selected, the hidden one not", false, { 1, 2, 3, 4 }, true, false },
        { "every row selected", true, { 1, 2, 3, 4 }, true, false },
    };
    for (const bool Persistent : { true, false }) {
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Persistent ? ", kept by stored row" : ", kept by shown row"));
            Grid->UnHideRowsAll();
            Grid->GetMouseActions()->SetRowSelectPersistent(Persistent);
            Grid->GetMouseActions()->SetHotmailRowSelect(true);
            Grid->SetRowCount(6);
            Grid->ClearRowSelect();
            Grid->SetRowSelect(3, C.HiddenSelected);
            Grid->HideRow(3);
            // Kept by stored row, a flag is named by the row's stored index.
            const auto Flag = [&](int r) { return Persistent ? Grid->DisplayToRealRow(TDisplayRow(r)).Value : r; };
            for (int r : C.ShownSelected)
                Grid->SetRowSelect(Flag(r), true);
            TCellGraphic* Box = Grid->GetCellGraphic(0, 0);
            ASSERT_NE(Box, nullptr);
            EXPECT_EQ(Box->GetCellBoolean(), C.Checked);
            EXPECT_EQ(Box->GetCellAngle(), C.Partly ? 1 : 0);
            Click(In(0, 0, 45, 12));
            for (int r = 1; r < 5; ++r)
                EXPECT_EQ(Grid->GetRowSelect(Flag(r)), !C.Checked) << r;
            Box = Grid->GetCellGraphic(0, 0);
            EXPECT_EQ(Box->GetCellBoolean(), !C.Checked);
        }
    }
}

// A check-all is one step for undo: it gives back the header's box and
// every box the click changed, a box that was checked already staying so.
TEST_F(MouseDownTest, UndoOfACheckAllGivesBackTheWholeColumn)
{
    for (const bool Data : { false, true }) {
        SCOPED_TRACE(Data ? "data check boxes" : "object check boxes");
        auto* Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->GetMouseActions()->SetCheckAllCheck(true);
        Grid->SetRowCount(6);
        Grid->SetCells(2, 1, u"kept");
        Grid->AddCheckBoxColumn(1, false, Data);
        Grid->SetCheckBoxState(1, 3, true);
        Click(In(1, 0, 45, 12));
        for (int r = 0; r < 6; ++r) {
            bool State = false;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            ASSERT_TRUE(State) << r;
        }
        Undo->Undo();
        for (int r = 0; r < 6; ++r) {
            bool State = true;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            EXPECT_EQ(State, r == 3) << r;
        }
        Undo->Redo();
        for (int r = 0; r < 6; ++r) {
            bool State = false;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            EXPECT_TRUE(State) << r;
        }
        EXPECT_EQ(Grid->GetCells(2, 1), u"kept");
        Grid->SetUndoRedo(nullptr);
        delete Undo;
        Grid->RemoveCheckBoxColumn(1);
    }
}

// A column of three-state boxes under its check-all box: the box gives its
// rows one of two states, so a click on it goes from unchecked (or
// half-way) to checked and from checked to unchecked, never to half-way,
// and every data row's box takes the state the box now shows, a half-way
// one too; the footer's row keeps its own. The click reports that state,
// and undo gives back each box's state, a half-way one too.
TEST_F(MouseDownTest, AThreeStateCheckAllBoxChecksAndUnchecksItsRows)
{
    struct TCase {
        const char* Name;
        TToggleTriStateCheck Toggle;
        TCheckBoxState Start; // every box's state first
        TCheckBoxState First; // the state the first click gives
    };
    const TCase Cases[] = {
        { "every state, from unchecked", tsAllStates, cbUnchecked, cbChecked },
        { "every state, from half-way", tsAllStates, cbGrayed, cbChecked },
        { "every state, from checked", tsAllStates, cbChecked, cbUnchecked },
        { "checked and unchecked, from unchecked", tsCheckUnCheck, cbUnchecked, cbChecked },
        { "checked and unchecked, from checked", tsCheckUnCheck, cbChecked, cbUnchecked },
    };
    const auto StateAt = [&](int r) {
        TCheckBoxState State = cbGrayed;
        EXPECT_TRUE(Grid->GetCheckBoxState(1, r, State)) << r;
        return State;
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->GetNavigation()->SetToggleTriStateCheck(C.Toggle);
        Grid->GetMouseActions()->SetCheckAllCheck(true);
        Grid->SetRowCount(8);
        Grid->GetFloatingFooter()->SetVisible(true); // row 7 is the footer's
        Grid->AddTriStateCheckBoxColumn(1, C.Start);
        // Row 3 starts in a state of its own.
        const TCheckBoxState Row3 = C.Start == cbGrayed ? cbChecked : cbGrayed;
        Grid->SetCheckBoxState(1, 3, Row3);
        const auto Before = [&](int r) { return r == 3 ? Row3 : C.Start; };
        const TCheckBoxState Second = C.First == cbChecked ? cbUnchecked : cbChecked;
        std::vector<bool> Reported;
        Grid->OnCheckBoxChange = [&](TObject*, int, int ARow, bool State) {
            if (ARow == 0)
                Reported.push_back(State);
        };
        Click(In(1, 0, 45, 12));
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(StateAt(r), r < 7 ? C.First : C.Start) << r;
        Click(In(1, 0, 45, 12));
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(StateAt(r), r < 7 ? Second : C.Start) << r;
        EXPECT_EQ(Reported, (std::vector<bool> { C.First == cbChecked, Second == cbChecked }));
        Undo->Undo();
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(StateAt(r), r < 7 ? C.First : C.Start) << r;
        Undo->Undo();
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(StateAt(r), Before(r)) << r;
        Grid->OnCheckBoxChange = nullptr;
        Grid->SetUndoRedo(nullptr);
        delete Undo;
        Grid->GetFloatingFooter()->SetVisible(false);
        Grid->RemoveCheckBoxColumn(1);
        Grid->GetNavigation()->SetToggleTriStateCheck(tsAllStates);
    }
}

TEST_F(MouseDownTest, EditButtonRunsOnEllipsClick)
{
    Grid->GetControlLook()->SetDropDownAlwaysVisible(true);
    Grid->OnHasEditBtn = [](TObject*, int ACol, int, bool& Has) { Has = ACol == 3; };
    Grid->SetCells(3, 2, u"old");
    std::vector<std::string> Ellips;
    Grid->OnEllipsClick = [&](TObject*, int ACol, int ARow, String& S) {
        Ellips.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
        S = u"picked";
    };
    // Left of the button: no call.
    Click(In(3, 2, 40, 10));
    EXPECT_TRUE(Ellips.empty());
    Click(In(3, 2, 80, 10));
    EXPECT_EQ(Ellips, std::vector<std::string> { "3,2" });
    EXPECT_EQ(Grid->GetCells(3, 2), u"picked");
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 2);

    // In a focused grid the edit-button editor opens before the handler
    // runs and takes the picked text; the grid then takes the focus back,
    // which stores it, and the editor opens again on the stored text.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& AEditor) { AEditor = edEditBtn; };
    Grid->SetCells(3, 4, u"old");
    Grid->SetFocus();
    Headless::PumpUntilIdle();
    std::vector<String> Changes;
    Grid->OnEditChange = [&](TObject*, int, int, const String& Value) { Changes.push_back(Value); };
    Click(In(3, 4, 80, 10));
    ASSERT_TRUE(Grid->EditMode);
    TWinControl* Editor = Grid->GetEditBtnEditor();
    ASSERT_TRUE(Editor->GetVisible());
    EXPECT_EQ(Editor->GetText(), u"picked");
    EXPECT_EQ(Grid->GetCells(3, 4), u"picked");
    EXPECT_EQ(Changes, std::vector<String> { u"picked" }) << "the editor showed the picked text";
    Grid->HideInplaceEdit();
    EXPECT_EQ(Grid->GetCells(3, 4), u"picked");
}

TEST_F(MouseDownTest, FixedColumnSizingGrabWithinThreePixels)
{
    Grid->SetFixedCols(2);
    // The move to the press point arms the sizing on a fixed border.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetMouseActions()->SetSizeFixedCol(true);
    struct TCase {
        int X;
        int Col; // -1: not on a border, no sizing
    };
    // Running sum: each column counts one pixel of grid line.
    const TCase Cases[] = { { 92, 0 }, { 88, 0 }, { 87, -1 }, { 183, 1 }, { 179, 1 }, { 184, -1 } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.X);
        Grid->SetColWidths(0, 90);
        Grid->SetColWidths(1, 90);
        Press(TPoint(C.X, 40));
        EXPECT_EQ(Grid->GetSizingFixed(), C.Col >= 0);
        if (C.Col >= 0) {
            EXPECT_EQ(Grid->GetSizingFixedCol(), C.Col);
        }
        Release(TPoint(C.X, 40));
    }
}

TEST_F(MouseDownTest, SingleFixedColumnWithFixedColAlwaysDoesNothing)
{
    Grid->SetFixedColAlways(true);
    Grid->SetColCount(1);
    ASSERT_EQ(Grid->GetFixedCols(), 1);
    const TGridRect Before = Grid->GetSelection();
    Click(In(0, 3, 20, 10));
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(Grid->GetSelection().Top, Before.Top);
}

TEST_F(MouseDownTest, CanClickCellRefusalChangesNothing)
{
    Grid->OnCanClickCell = [](TObject*, int ARow, int, bool& Allow) { Allow = ARow != 6; };
    Click(In(2, 6, 40, 10));
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
    Click(In(2, 7, 40, 10));
    EXPECT_EQ(Clicks, std::vector<std::string> { "2,7" });
    EXPECT_EQ(Grid->GetRow(), 7);
}

TEST_F(MouseDownTest, PartialRowScrollsByTheDeltaAndEndsThePress)
{
    Grid->GetMouseActions()->SetNoScrollOnPartialRow(true);
    Grid->GetMouseActions()->SetPartialScrollDelta(2);
    int OnClicks = 0;
    Grid->OnClick = [&](TObject*) { ++OnClicks; };
    // The last row in view is partly shown.
    const int Last = Grid->GetTopRow() + Grid->GetVisibleRowCount();
    ASSERT_GT(Grid->CellRect(1, Last).Bottom, Grid->GetClientHeight() - 1);
    const TPoint P = In(1, Last, 40, 3);
    Press(P);
    EXPECT_EQ(Grid->GetTopRow(), 1 + 2);
    EXPECT_NE(GetCapture(), Grid->GetHandle());
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    Release(P);
    // Ended at once: no click event, no click on cell (0, 0).
    EXPECT_EQ(OnClicks, 0);
    for (const std::string& C : Clicks)
        EXPECT_NE(C, "0,0");
}

TEST_F(MouseDownTest, PressInsideTheSelectionKeepsItForAnOleDrag)
{
    Grid->GetDragDropSettings()->SetOleDropSource(true);
    Grid->SetSelection(TGridRect { 1, 2, 3, 5 });
    Press(In(2, 4, 40, 10));
    EXPECT_EQ(Clicks, std::vector<std::string> { "2,4" });
    EXPECT_TRUE(Grid->GetSelectionClick());
    TGridRect S = Grid->GetSelection();
    EXPECT_EQ(S.Left, 1);
    EXPECT_EQ(S.Top, 2);
    EXPECT_EQ(S.Right, 3);
    EXPECT_EQ(S.Bottom, 5);
    // Released without a drag: the pressed cell becomes the selection.
    Release(In(2, 4, 40, 10));
    S = Grid->GetSelection();
    EXPECT_EQ(S.Left, 2);
    EXPECT_EQ(S.Top, 4);
    EXPECT_EQ(S.Right, 2);
    EXPECT_EQ(S.Bottom, 4);
    EXPECT_FALSE(Grid->GetSelectionClick());
}

TEST_F(MouseDownTest, PlainPressMovesTheFocusAndFiresTheCellClickOnce)
{
    Click(In(3, 6, 40, 10));
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Clicks, std::vector<std::string> { "3,6" });
    EXPECT_FALSE(Grid->GetMouseKeepDown() && GetCapture() == Grid->GetHandle());
}

TEST_F(MouseDownTest, WholeRowAndColumnClicksInTheFixedCells)
{
    Grid->GetMouseActions()->SetRowSelect(true);
    Grid->GetMouseActions()->SetColSelect(true);
    Grid->SetMouseSelectMode(TDedOzovedUrad::msRow, true);
    Press(In(0, 4, 40, 10));
    EXPECT_EQ(Grid->GetMouseSelectStart(), 4);
    Release(In(0, 4, 40, 10));
    // The release ends the whole-row gesture.
    EXPECT_EQ(Grid->GetMouseSelectStart(), -1);
    TGridRect S = Grid->GetSelection();
    EXPECT_EQ(S.Left, 1);
    EXPECT_EQ(S.Right, 4);
    EXPECT_EQ(S.Top, 4);
    EXPECT_EQ(S.Bottom, 4);
    Grid->SetMouseSelectMode(TDedOzovedUrad::msColumn, true);
    Click(In(3, 0, 40, 10));
    S = Grid->GetSelection();
    EXPECT_EQ(S.Left, 3);
    EXPECT_EQ(S.Right, 3);
    EXPECT_EQ(S.Top, 1);
    EXPECT_EQ(S.Bottom, 19);
    EXPECT_EQ(Grid->GetMovecell(), 3);
    EXPECT_EQ(Grid->GetMoveOfs().X, 40);
}

TEST_F(MouseDownTest, APressInTheNodeColumnWithoutNodesTogglesNothing)
{
    // Without nodes the data views answer no glyph hit: nothing toggles and
    // the press selects.
    std::vector<int> Expanded;
    Grid->OnExpandNode = [&](TObject*, int ARow, int) { Expanded.push_back(ARow); };
    Click(In(0, 3, 5, 5));
    EXPECT_TRUE(Expanded.empty());
}

// ---- the mouse-down step ----

TEST_F(MouseDownTest, RangeSelectAndEditOpensTheEditorOnTheCurrentCell)
{
    Grid->GetMouseActions()->SetRangeSelectAndEdit(true);
    ASSERT_FALSE(Grid->GetOptions().Contains(goEditing));
    Click(In(1, 1, 40, 10));
    EXPECT_TRUE(Grid->GetOptions().Contains(goEditing));
    EXPECT_TRUE(Grid->GetEditorMode());
}

TEST_F(MouseDownTest, FixedDropDownButtonZone)
{
    Grid->SetHoverFixedCells(hfAll);
    Grid->GetControlLook()->SetFixedDropDownButton(true);
    int Calls = 0;
    bool KeepHighlight = false;
    Grid->OnFixedDropDownClick = [&](TObject*, int, int, TPopupMenu*& Menu, bool& Keep) {
        ++Calls;
        Menu = nullptr;
        Keep = KeepHighlight;
    };
    const TRect R = Grid->CellRect(2, 0);
    struct TCase {
        bool ColSizing;
        int X;
        bool Opens;
    };
    const TCase Cases[] = {
        { true, R.Right - 1, false }, { false, R.Right - 1, true }, { true, R.Right - 8, true },
        { true, R.Right - 16, false }, { false, R.Right - 15, true },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.X - R.Right);
        SCOPED_TRACE(C.ColSizing);
        Grid->SetOptions(C.ColSizing ? Grid->GetOptions() + TGridOptions { goColSizing }
                                     : Grid->GetOptions() - TGridOptions { goColSizing });
        Calls = 0;
        Grid->MouseDown(mbLeft, TShiftState(), C.X, R.Top + 5);
        Grid->MouseUp(mbLeft, TShiftState(), C.X, R.Top + 5);
        EXPECT_EQ(Calls, C.Opens ? 1 : 0);
    }
    // A nil menu shows nothing; keep leaves the hover state held.
    KeepHighlight = true;
    Grid->MouseDown(mbLeft, TShiftState(), R.Right - 8, R.Top + 5);
    EXPECT_TRUE(Grid->GetNoMouseLeave());
    EXPECT_TRUE(Grid->GetDropDownDown());
    KeepHighlight = false;
    Grid->MouseDown(mbLeft, TShiftState(), R.Right - 8, R.Top + 5);
    EXPECT_FALSE(Grid->GetNoMouseLeave());
}

// The press and the release over a header's drop-down button ask about
// one column, the shown one, past a hidden column too.
TEST_F(MouseDownTest, FixedDropDownPressAndReleaseAskAboutTheShownColumn)
{
    Grid->SetHoverFixedCells(hfAll);
    Grid->GetControlLook()->SetFixedDropDownButton(true);
    Grid->HideColumn(1);
    std::vector<int> Asked, Clicked;
    Grid->OnCanShowFixedDropDown = [&](TObject*, int ACol, bool&) { Asked.push_back(ACol); };
    Grid->OnFixedDropDownClick = [&](TObject*, int ACol, int, TPopupMenu*& Menu, bool&) {
        Clicked.push_back(ACol);
        Menu = nullptr;
    };
    Click(In(2, 0, Grid->GetColWidths(2) - 8, 5));
    EXPECT_EQ(Clicked, std::vector<int> { 2 });
    EXPECT_EQ(Asked, (std::vector<int> { 2, 2 }));
}

TEST_F(MouseDownTest, FixedDropDownMenuHighlightsTheCellWhileOpen)
{
    Grid->SetHoverFixedCells(hfFixedRows);
    Grid->GetControlLook()->SetFixedDropDownButton(true);
    TPopupMenu* Menu = new TPopupMenu(Form.get());
    std::vector<std::string> Chosen;
    TPoint DuringMenu { -9, -9 };
    TMenuItem* Item = new TMenuItem(Menu);
    Item->SetCaption(u"Sort");
    Item->OnClick = [&](TObject*) {
        Chosen.push_back("sort " + std::to_string(Menu->GetTag()));
        DuringMenu = Grid->GetHoverFixedCell();
    };
    Menu->GetItems()->Add(Item);
    Grid->SetFixedDropDownMenu(Menu);
    Grid->OnFixedDropDownClick = [&](TObject*, int, int, TPopupMenu*&, bool&) {
        // The menu is answered by keys already queued when it opens.
        Headless::Key(VK_DOWN);
        Headless::Key(VK_RETURN);
    };
    const TRect R = Grid->CellRect(3, 0);
    Grid->MouseDown(mbLeft, TShiftState(), R.Right - 8, R.Top + 5);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Chosen, std::vector<std::string> { "sort 3" });
    EXPECT_EQ(DuringMenu.X, 3);
    EXPECT_EQ(DuringMenu.Y, 0);
    EXPECT_EQ(Grid->GetHoverFixedCell().X, -1);
    EXPECT_FALSE(Grid->GetMouseDownMove());
}

TEST_F(MouseDownTest, FilterEditRowButtonAndEditor)
{
    Grid->SetFixedRows(2);
    Grid->GetFilterEdit()->SetEnabled(true);
    Grid->GetFilterEdit()->SetRow(1);
    const TRect R = Grid->CellRect(2, 1);
    Grid->MouseDown(mbLeft, TShiftState(), R.Left + 10, R.Top + 8);
    EXPECT_EQ(Grid->GetFltrPopPressCol(), 2);
    EXPECT_TRUE(Grid->FixedEdits.empty());
    // The release there opens the filter-type menu; Escape closes it.
    Grid->OnShowFilterEdit = [](TObject*, int, int AIndex, bool&) {
        if (AIndex == 0)
            Headless::Key(VK_ESCAPE);
    };
    Grid->MouseUp(mbLeft, TShiftState(), R.Left + 10, R.Top + 8);
    Grid->MouseDown(mbLeft, TShiftState(), R.Left + 30, R.Top + 8);
    EXPECT_EQ(Grid->GetFltrPopPressCol(), -1);
    EXPECT_EQ(Grid->FixedEdits, std::vector<std::string> { "2,1 filter" });
}

TEST_F(MouseDownTest, FixedCellEditingByButton)
{
    struct TCase {
        TGridFixedCellEdit Mode;
        TMouseButton Button;
        bool Opens;
    };
    const TCase Cases[] = {
        { fceRightClick, mbRight, true },
        { fceRightClick, mbLeft, false },
        { fceLeftClick, mbLeft, true },
        { fceLeftClick, mbRight, false },
        { fceDblClick, mbLeft, false },
    };
    const TRect R = Grid->CellRect(2, 0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        SCOPED_TRACE(int(C.Button));
        Grid->FixedEdits.clear();
        Grid->GetMouseActions()->SetFixedRowsEdit(C.Mode);
        Grid->MouseDown(C.Button, TShiftState(), R.Left + 30, R.Top + 10);
        Grid->MouseUp(C.Button, TShiftState(), R.Left + 30, R.Top + 10);
        EXPECT_EQ(Grid->FixedEdits.size(), C.Opens ? 1u : 0u);
    }
    // With column sizing only a press more than 4 pixels inside counts.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goColSizing });
    Grid->GetMouseActions()->SetFixedRowsEdit(fceLeftClick);
    Grid->FixedEdits.clear();
    Grid->MouseDown(mbLeft, TShiftState(), R.Left + 3, R.Top + 10);
    Grid->MouseUp(mbLeft, TShiftState(), R.Left + 3, R.Top + 10);
    EXPECT_TRUE(Grid->FixedEdits.empty());
}

TEST_F(MouseDownTest, SyncGridFollowsRowsAlwaysAndColumnsOutsideUpdates)
{
    MouseGrid* Other = new MouseGrid(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 270, 460, 150);
    Other->SetColCount(5);
    Other->SetRowCount(20);
    int OtherClicks = 0;
    Other->OnClick = [&](TObject*) { ++OtherClicks; };
    Grid->GetSyncGrid()->SetGrid(Other);
    Grid->GetSyncGrid()->SetSelectionColumn(true);
    Grid->GetSyncGrid()->SetSelectionRow(true);
    Click(In(3, 5, 40, 10));
    EXPECT_EQ(Other->GetCol(), 3);
    EXPECT_EQ(Other->GetRow(), 5);
    Grid->BeginUpdate();
    Grid->MouseDown(mbLeft, TShiftState(), In(2, 7, 40, 10).X, In(2, 7, 40, 10).Y);
    Grid->MouseUp(mbLeft, TShiftState(), In(2, 7, 40, 10).X, In(2, 7, 40, 10).Y);
    Grid->EndUpdate();
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Other->GetCol(), 3);
    EXPECT_EQ(Other->GetRow(), 7);
    EXPECT_EQ(OtherClicks, 0);
}

// The partner's row moves through the partner's own row setter, which
// passes it on to its own partner, by a click and by a key alike.
TEST_F(MouseDownTest, SyncedRowsPassAlongAChainOfGrids)
{
    MouseGrid* Middle = new MouseGrid(Form.get());
    MouseGrid* Last = new MouseGrid(Form.get());
    for (MouseGrid* G : { Middle, Last }) {
        G->SetParent(Form.get());
        G->SetBounds(10, G == Middle ? 270 : 380, 460, 100);
        G->SetColCount(5);
        G->SetRowCount(20);
    }
    Grid->GetSyncGrid()->SetGrid(Middle);
    Grid->GetSyncGrid()->SetSelectionRow(true);
    Middle->GetSyncGrid()->SetGrid(Last);
    Middle->GetSyncGrid()->SetSelectionRow(true);
    std::vector<int> Updates;
    Middle->OnRowUpdate = [&](TObject*, int, int NewRow) { Updates.push_back(NewRow); };
    Click(In(2, 5, 40, 10));
    EXPECT_EQ(Middle->GetRow(), 5);
    EXPECT_EQ(Last->GetRow(), 5);
    Grid->SetFocus();
    Headless::Key(VK_DOWN, false, false);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Middle->GetRow(), 6);
    EXPECT_EQ(Last->GetRow(), 6);
    EXPECT_EQ(Updates, (std::vector<int> { 5, 6 }));
}

// Anchors found under a press: mini-HTML links and, with URLShow, link
// texts; the release that follows is swallowed.
TEST_F(MouseDownTest, PressedAnchorsAreFollowed)
{
    std::vector<String> Opened;
    const auto SavedOpen = TDedOzovedUrad::AnchorShellOpen;
    TDedOzovedUrad::AnchorShellOpen = [&](const String& Link) { Opened.push_back(Link); };
    Grid->SetCells(2, 3, u"<a href=\"CELL://r12c3\">go</a>");
    Grid->SetCells(3, 3, u"<a href=\"javascript:alert(1)\">x</a> <a href=\"file:///bin/sh\">y</a>");
    Grid->SetCells(4, 3, u"https://example.com");
    std::vector<String> Anchors;
    Grid->OnAnchorClick = [&](TObject*, int, int, const String& Anchor, bool&) { Anchors.push_back(Anchor); };
    Click(In(3, 3, 6, 10));
    // A link text counts only with URLShow.
    Click(In(4, 3, 20, 10));
    EXPECT_EQ(Anchors.size(), 1u);
    Grid->SetURLShow(true);
    Click(In(4, 3, 20, 10));
    EXPECT_EQ(Anchors, (std::vector<String> { u"javascript:alert(1)", u"https://example.com" }));
    EXPECT_EQ(Opened, std::vector<String> { u"https://example.com" });
    // Beside the anchor text nothing is followed.
    Click(In(2, 3, 70, 10));
    EXPECT_EQ(Anchors.size(), 2u);
    Click(In(2, 3, 8, 10));
    EXPECT_EQ(Grid->GetRow(), 12);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_FALSE(Grid->GetAnchorClick()) << "the release ends the anchor press";
    TDedOzovedUrad::AnchorShellOpen = SavedOpen;
}

// A BUTTON form control in a cell draws pushed from the press until the
// release, and no longer pushed after it.
TEST_F(MouseDownTest, FormButtonShowsPressedUntilTheRelease)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->SetColWidths(2, 120);
    Grid->SetRowHeights(3, 32);
    Grid->SetCells(2, 3, u"<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"Go\" WIDTH=\"60\">");
    const TRect R = Grid->CellRect(2, 3);
    auto CellPixels = [&] {
        TBitmap Shot;
        Shot.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
        Grid->PaintTo(Shot.GetCanvas()->GetHandle(), 0, 0);
        std::vector<TColor> Pixels;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                Pixels.push_back(TColor(Shot.GetCanvas()->GetPixel(x, y) & 0xFFFFFF));
        return Pixels;
    };
    const std::vector<TColor> Raised = CellPixels();
    bool Down = false;
    TPoint At;
    for (int y = R.Top + 2; y < R.Bottom - 1 && !Down; y += 3)
        for (int x = R.Left + 2; x < R.Right - 1 && !Down; x += 3) {
            At = TPoint(x, y);
            Press(At);
            Down = Grid->GetCtrlDown();
            if (!Down)
                Release(At);
        }
    ASSERT_TRUE(Down);
    const std::vector<TColor> Pressed = CellPixels();
    EXPECT_NE(Pressed, Raised);
    Release(At);
    EXPECT_FALSE(Grid->GetCtrlDown());
    EXPECT_NE(CellPixels(), Pressed);
}

// A cell link names a stored row: with rows hidden above it the jump and the
// scroll both land on that row's place in view.
// A cell link names a stored row and a stored column: with rows and a
// column hidden before them the jump lands on that cell where it is shown.
TEST_F(MouseDownTest, CellLinkUnderHiddenRowsLandsOnTheLinkedRow)
{
    Grid->SetCells(4, 1, u"<a href=\"cell://R15C3\">go</a>");
    Grid->HideColumn(1);
    Grid->HideRows(3, 6);
    Click(In(3, 1, 8, 10));
    EXPECT_EQ(Grid->GetRealCol(), 3);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRealRow(), 15);
    EXPECT_EQ(Grid->GetRow(), 11);
    EXPECT_LE(Grid->GetTopRow(), 11);
    EXPECT_GT(Grid->GetTopRow() + Grid->GetVisibleRowCount(), 11);
}

// The anchor the pointer shows over a cell is the one a press there
// follows, also in a cell whose check box moves the text.
TEST_F(MouseDownTest, PressAndHoverAgreeOnTheAnchor)
{
    Grid->GetControlLook()->SetCheckSize(24);
    Grid->SetColWidths(2, 150);
    Grid->AddCheckBox(2, 3, false, false);
    Grid->SetCells(2, 3, u"<a href=\"x\">a link</a>");
    bool Over = false;
    Grid->OnAnchorEnter = [&](TObject*, int, int, const String&) { Over = true; };
    Grid->OnAnchorExit = [&](TObject*, int, int, const String&) { Over = false; };
    int Followed = 0;
    Grid->OnAnchorClick = [&](TObject*, int, int, const String&, bool& AutoHandle) {
        ++Followed;
        AutoHandle = false;
    };
    const TRect R = Grid->CellRect(2, 3);
    int Agreed = 0;
    for (int x = R.Left + 1; x < R.Left + 100; x += 2) {
        SCOPED_TRACE(x - R.Left);
        const TPoint P(x, R.Top + R.Height() / 2);
        Headless::MouseMove(Screen(P.X, P.Y));
        Headless::PumpUntilIdle();
        const bool Hovered = Over;
        const int Before = Followed;
        Click(P);
        EXPECT_EQ(Followed > Before, Hovered);
        Agreed += Hovered ? 1 : 0;
    }
    EXPECT_GT(Agreed, 0) << "the anchor was found somewhere";
}

// A refused value keeps the editor's cell when a press moves elsewhere.
TEST_F(MouseDownTest, DirectEditValidatesBeforeThePressMoves)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetDirectEdit(true);
    bool Accept = false;
    std::vector<String> Validated;
    Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
        Validated.push_back(Value);
        Valid = Accept;
    };
    Click(In(2, 3, 40, 10));
    ASSERT_TRUE(Grid->GetEditorMode());
    Headless::Type(u"abc");
    Headless::PumpUntilIdle();
    Click(In(3, 6, 40, 10));
    ASSERT_FALSE(Validated.empty());
    EXPECT_EQ(Validated.back(), u"abc");
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 3);
    Accept = true;
    Headless::Type(u"d");
    Headless::PumpUntilIdle();
    Click(In(3, 6, 40, 10));
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Grid->GetCells(2, 3), Validated.back());
}

} // namespace
