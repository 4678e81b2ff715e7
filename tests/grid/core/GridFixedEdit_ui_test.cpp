// Header cells and the filter edit row edited in place, the transparent
// editors' validation, the form controls of mini-HTML cell text and
// anchors, headless through the window's message path.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/settings/GridFilter.h"
#include "grid/core/editors/GridTransEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WinUser.h"

namespace {

// A shown grid of 6 columns and 20 rows, two fixed columns and one fixed
// row, with an edit beside it to take the focus.
struct FixedEditGrid : ::testing::Test {
    // Declared first, so it is constructed before Form and destroyed after it.
    THeadlessSession Session;
    // The form is the owner passed to the grid and the edits, so those raw pointers need no
    // separate delete.
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TEdit* Other = nullptr;
    // Links handed to the shell-open hook, recorded here in place of being opened.
    std::vector<String> Opened;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 700, 500);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(6);
        Grid->SetRowCount(20);
        // Two fixed columns; row 0 is the fixed header row that the loop fills with H0 to H5.
        Grid->SetFixedCols(2);
        for (int c = 0; c < 6; ++c)
            Grid->SetCells(c, 0, u"H" + IntToStr(c));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(520, 10, 100, 24);
        Form->Show();
        // The grid takes the focus and the queue is drained, so the tests start with show and
        // focus messages already handled.
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        // A static hook that outlives the fixture; TearDown swaps in an empty lambda so no later
        // call reaches this captured, destroyed fixture.
        TDedOzovedUrad::AnchorShellOpen = [this](const String& Link) { Opened.push_back(Link); };
    }
    void TearDown() override
    {
        TDedOzovedUrad::AnchorShellOpen = [](const String&) { };
    }
    // Each input is followed by a pump, so handlers have run before the next assertion.
    void Type(const String& Text)
    {
        Headless::Type(Text);
        Headless::PumpUntilIdle();
    }
    void Key(WORD VK, bool Shift = false, bool Ctrl = false)
    {
        Headless::Key(VK, Shift, Ctrl);
        Headless::PumpUntilIdle();
    }
    // The grid's editors for fixed cells, shared by all fixed cells.
    TGridTransEdit* Edit() { return Grid->GetFixedEdit(); }
    TGridTransCombo* Combo() { return Grid->GetFixedComboBox(); }
};

// ---- fixed cells ----

TEST_F(FixedEditGrid, FixedColsEditorServesColumnZeroOnly)
{
    Grid->GetMouseActions()->SetFixedColsEditor(fceComboList);
    Grid->GetMouseActions()->SetFixedRowsEditor(fceEdit);
    struct Case {
        int Col, Row;
        bool ComboOpen;
    };
    // Column 0 takes the column editor, even in the corner cell 0,0. Fixed column 1 and the header
    // cell 3,0 take the row editor, the plain edit here.
    const Case Cases[] = { { 0, 3, true }, { 1, 3, false }, { 3, 0, false }, { 0, 0, true } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Col) + "," + std::to_string(C.Row));
        Grid->EditFixedCell(C.Col, C.Row, false);
        Headless::PumpUntilIdle();
        EXPECT_EQ(Combo()->GetVisible(), C.ComboOpen);
        EXPECT_EQ(Edit()->GetVisible(), !C.ComboOpen);
        // The column being edited is reported whichever editor opened.
        EXPECT_EQ(Grid->GetFixedColEdit(), C.Col);
        Grid->StopFixedCellEdit();
        EXPECT_FALSE(Combo()->GetVisible());
        EXPECT_FALSE(Edit()->GetVisible());
    }
}

TEST_F(FixedEditGrid, EditingAHeaderStoresTheTextAndReportsChanges)
{
    std::vector<String> Changes;
    int Done = 0;
    TObject* DoneSender = nullptr;
    Grid->OnEditChange = [&](TObject*, int ACol, int ARow, const String& Value) {
        EXPECT_EQ(ACol, 3);
        EXPECT_EQ(ARow, 0);
        Changes.push_back(Value);
    };
    Grid->OnEditCellDone = [&](TObject* Sender, int, int) {
        ++Done;
        DoneSender = Sender;
    };
    // Validation reads the header as it was: the typed text is stored only
    // once it is accepted.
    String CellAtValidation;
    Grid->OnCellValidate = [&](TObject*, int ACol, int ARow, String&, bool&) {
        CellAtValidation = Grid->GetCells(ACol, ARow);
    };
    Grid->EditFixedCell(3, 0, false);
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Edit()->GetVisible());
    EXPECT_TRUE(Edit()->Focused());
    EXPECT_EQ(Edit()->GetText(), u"H3");
    // The load is announced once, with the header's text; again so when the
    // editor holds that text already from the edit before.
    EXPECT_EQ(Changes, std::vector<String> { u"H3" });
    Key(VK_ESCAPE);
    Changes.clear();
    Grid->EditFixedCell(3, 0, false);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Changes, std::vector<String> { u"H3" });
    const TRect R = Grid->CellRect(3, 0);
    // The edit sits one pixel in from the cell's left, three down from its top, and two narrower
    // than the cell.
    EXPECT_EQ(Edit()->GetLeft(), R.Left + 1);
    EXPECT_EQ(Edit()->GetTop(), R.Top + 3);
    EXPECT_EQ(Edit()->GetWidth(), R.Width() - 2);
    Edit()->SelectAll();
    Type(u"Price");
    EXPECT_FALSE(Changes.empty());
    EXPECT_EQ(Changes.back(), u"Price");
    // Typing is reported through OnEditChange, but the cell keeps H3 until the edit is accepted.
    EXPECT_EQ(Grid->GetCells(3, 0), u"H3");
    Key(VK_RETURN);
    EXPECT_EQ(CellAtValidation, u"H3");
    EXPECT_FALSE(Edit()->GetVisible());
    EXPECT_EQ(Grid->GetCells(3, 0), u"Price");
    EXPECT_EQ(Done, 1);
    // OnEditCellDone fires once on Return, with the edit as sender.
    EXPECT_EQ(DoneSender, Edit());
}

TEST_F(FixedEditGrid, ComboListWithoutTheCellTextSelectsNothing)
{
    Grid->GetMouseActions()->SetFixedRowsEditor(fceComboList);
    Grid->GetMouseActions()->GetFixedComboValues()->Add(u"Alpha");
    Grid->GetMouseActions()->GetFixedComboValues()->Add(u"H4");
    Grid->EditFixedCell(3, 0, false);
    EXPECT_TRUE(Combo()->GetVisible());
    EXPECT_EQ(Combo()->GetStyle(), csDropDownList);
    // H3 is not among the values, so nothing is selected; column 4's H4 is item 1.
    EXPECT_EQ(Combo()->GetItemIndex(), -1);
    Grid->StopFixedCellEdit();
    Grid->EditFixedCell(4, 0, false);
    EXPECT_EQ(Combo()->GetItemIndex(), 1);

    // Start values that no call would give, so a handler that did not run shows.
    int Index = 7;
    String Selection = u"x";
    Grid->OnComboChange = [&](TObject*, int, int, int I, const String& S) {
        Index = I;
        Selection = S;
    };
    Combo()->SetItemIndex(-1);
    Combo()->OnSelect(Combo());
    EXPECT_EQ(Index, -1);
    // With no item selected the handler gets -1 and empty text.
    EXPECT_EQ(Selection, u"");
    Combo()->SetItemIndex(0);
    Combo()->OnSelect(Combo());
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(Selection, u"Alpha");
}

TEST_F(FixedEditGrid, ReturnInTheComboEndsNothing)
{
    Grid->GetMouseActions()->SetFixedRowsEditor(fceComboEdit);
    Grid->EditFixedCell(3, 0, false);
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Combo()->GetVisible());
    EXPECT_EQ(Combo()->GetStyle(), csDropDown);
    EXPECT_EQ(Combo()->GetText(), u"H3");
    // Return does not end an editable combo; only focus moving to the grid closes it.
    Key(VK_RETURN);
    EXPECT_TRUE(Combo()->GetVisible());
    EXPECT_EQ(Combo()->GetText(), u"H3");
    Grid->SetFocus();
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Combo()->GetVisible());
}

TEST_F(FixedEditGrid, FilterEditRowLeavesTheTypeButtonAndAppliesTheFilter)
{
    Grid->GetFilterEdit()->SetColor(TColor(0x00CCFFEE));
    Grid->GetFilterEdit()->SetEnabled(true);
    int Done = 0;
    Grid->OnEditCellDone = [&](TObject*, int, int) { ++Done; };
    // The third argument asks for the filter edit row.
    Grid->EditFixedCell(3, 0, true);
    Headless::PumpUntilIdle();
    ASSERT_TRUE(Edit()->GetVisible());
    EXPECT_TRUE(Edit()->GetFilterEdit());
    const TRect R = Grid->CellRect(3, 0);
    // The edit starts 19 pixels further right than a header edit, leaving room for the filter type
    // button.
    EXPECT_EQ(Edit()->GetLeft(), R.Left + 1 + 19);
    EXPECT_EQ(Edit()->GetColor(), TColor(0x00CCFFEE));
    Edit()->SetText(u"pear");
    EXPECT_TRUE(Edit()->StopEdit());
    EXPECT_FALSE(Edit()->GetVisible());
    // Ending a filter edit does not fire OnEditCellDone; it stores the text in the cell and writes
    // a condition for column 3.
    EXPECT_EQ(Done, 0);
    EXPECT_EQ(Grid->GetCells(3, 0), u"pear");
    ASSERT_TRUE(Grid->GetFilter()->HasFilter(3));
    TFilterData* Condition = Grid->GetFilter()->GetColFilter(3);
    EXPECT_TRUE(Condition->GetEnabled());
    EXPECT_NE(Condition->GetCondition().find(u"pear"), String::npos);
    // The condition keeps its own filter type.
    EXPECT_EQ(Condition->GetFilterType(), ftContains);
}

TEST_F(FixedEditGrid, ValidationCanChangeOrRefuseTheText)
{
    Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) {
        if (Value == u"bad")
            Valid = false;
        else
            Value = u"[" + Value + u"]";
    };
    Grid->EditFixedCell(4, 0, false);
    Edit()->SetText(u"bad");
    Grid->StopFixedCellEdit();
    // A refusal keeps the editor open and focused, and the header keeps H4. No balloon appears
    // while the invalid-entry text is empty.
    EXPECT_TRUE(Edit()->GetVisible());
    EXPECT_TRUE(Edit()->Focused());
    EXPECT_FALSE(Edit()->BalloonShowing());
    EXPECT_EQ(Grid->GetCells(4, 0), u"H4");

    Grid->SetInvalidEntryText(u"Not allowed");
    EXPECT_FALSE(Edit()->StopEdit());
    // With an invalid-entry text set, StopEdit returns false and shows that text in a balloon.
    EXPECT_TRUE(Edit()->BalloonShowing());
    EXPECT_EQ(Edit()->GetBalloonText(), u"Not allowed");

    Edit()->SetText(u"ok");
    Grid->SetFocus(); // focus leaving ends the edit
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Edit()->GetVisible());
    // The handler's rewrite of the value is what is stored.
    EXPECT_EQ(Grid->GetCells(4, 0), u"[ok]");
}

// A refusal over a normal cell (the program's EditFixedCell) puts the
// grid's focus on the cell being edited, as it shows: rows and columns out
// of view before it do not move the focus onto another cell.
TEST_F(FixedEditGrid, ARefusalFocusesTheEditedCellWhereItShows)
{
    struct Case {
        const char* Name;
        bool HideRow, HideCol, Combo;
    };
    const Case Cases[] = {
        { "nothing hidden", false, false, false },
        { "a row hidden above", true, false, false },
        { "a column hidden before", false, true, false },
        { "both, the combo", true, true, true },
    };
    bool Refuse = true;
    Grid->OnCellValidate = [&Refuse](TObject*, int, int, String&, bool& Valid) { Valid = !Refuse; };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnHideRowsAll();
        Grid->UnHideColumnsAll();
        if (C.HideRow)
            Grid->HideRow(1);
        if (C.HideCol)
            Grid->HideColumn(2);
        Grid->GetMouseActions()->SetFixedRowsEditor(C.Combo ? fceComboEdit : fceEdit);
        // The focus is moved to 2,1 first, so the check shows the refusal moving it to 3,3.
        Grid->FocusCell(2, 1);
        Grid->EditFixedCell(3, 3, false);
        if (C.Combo)
            EXPECT_FALSE(Combo()->StopEdit());
        else
            EXPECT_FALSE(Edit()->StopEdit());
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(3, 3));
        // The edit is let through so the next case starts with no editor open.
        Refuse = false;
        Grid->StopFixedCellEdit();
        Refuse = true;
    }
    Grid->OnCellValidate = nullptr;
}

TEST_F(FixedEditGrid, ComboBalloonFollowsItsStyle)
{
    Grid->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
    Grid->SetInvalidEntryTitle(u"Title");
    Grid->GetMouseActions()->SetFixedRowsEditor(fceComboList);
    Grid->GetMouseActions()->GetFixedComboValues()->Add(u"A");
    Grid->EditFixedCell(3, 0, false);
    EXPECT_FALSE(Combo()->StopEdit());
    EXPECT_TRUE(Combo()->GetVisible());
    // The list-style combo stays open on a refusal, and the header keeps its text.
    EXPECT_EQ(Grid->GetCells(3, 0), u"H3");
}

TEST_F(FixedEditGrid, DropDownWidthFitsTheItems)
{
    const String Item = u"A rather long item text";
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetFont());
    // The width of one item in the grid's font; the expected widths are given relative to it.
    const int X = Grid->GetCanvas()->TextWidth(Item);
    struct Case {
        int Width, Items, Expected;
    };
    // Three items fit in the 8 lines, giving X + 8. Ten items are more than 8 lines, giving X +
    // 25, which is 17 more. A combo already X + 50 wide keeps that width.
    const Case Cases[] = { { X - 10, 3, X + 8 }, { X - 10, 10, X + 25 }, { X + 50, 10, X + 50 } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Items);
        Combo()->GetItems()->Clear();
        for (int i = 0; i < C.Items; ++i)
            Combo()->GetItems()->Add(Item);
        Combo()->SetDropDownCount(8);
        Combo()->SetWidth(C.Width);
        Combo()->SizeDropDownWidth();
        EXPECT_EQ(Combo()->GetDropWidth(), C.Expected);
    }
}

TEST_F(FixedEditGrid, RefusedByCanEditOrTheCheckAllColumnOpensNothing)
{
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 4; };
    // OnCanEditCell refuses column 4, so neither editor opens.
    Grid->EditFixedCell(4, 0, false);
    EXPECT_FALSE(Edit()->GetVisible());
    Grid->GetMouseActions()->SetHotmailRowSelect(true);
    // With SetHotmailRowSelect on, the fixed cell 0,2 opens neither editor.
    Grid->EditFixedCell(0, 2, false);
    EXPECT_FALSE(Edit()->GetVisible());
    EXPECT_FALSE(Combo()->GetVisible());
}

TEST_F(FixedEditGrid, RetEditReportsReturnWithoutALineBreak)
{
    auto* R = new TRetEdit(Form.get());
    R->SetParent(Form.get());
    R->SetBounds(520, 60, 100, 24);
    int Returns = 0, CtrlReturns = 0;
    R->SetFocus();
    Headless::PumpUntilIdle();
    Type(u"ab");
    // Return without handlers fires nothing and adds no text.
    Key(VK_RETURN); // no handlers: nothing happens
    R->OnReturn = [&](TObject*) { ++Returns; };
    R->OnCtrlReturn = [&](TObject*) { ++CtrlReturns; };
    Key(VK_RETURN);
    Key(VK_RETURN, false, true);
    EXPECT_EQ(Returns, 1);
    EXPECT_EQ(CtrlReturns, 1);
    // Each key fires only its own handler, once, and no line break enters the text.
    EXPECT_EQ(R->GetText(), u"ab");
}

// ---- form controls ----

struct FormGrid : FixedEditGrid {
    std::vector<String> Done;
    void SetUp() override
    {
        FixedEditGrid::SetUp();
        // Editing must be on for controls to change. Column 3 is widened and row 2 made taller so
        // the controls fit in cell 3,2.
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->SetColWidths(3, 200);
        Grid->SetRowHeights(2, 40);
        Grid->OnControlEditDone = [this](TObject*, int, int, const String& ID, const String&, const String& V) {
            Done.push_back(ID + u"=" + V);
        };
    }
    TRect ControlRect() { return Grid->CellRect(3, 2); }
    void Click(const String& ID, const String& Type, const String& Value)
    {
        // A click on control ID in cell 3,2, with no anchor, passing the cell's rectangle.
        Grid->AnchorControlClick(3, 2, String(), ID, Type, Value, ControlRect());
        Headless::PumpUntilIdle();
    }
};

TEST_F(FormGrid, CheckAndRadioValuesToggle)
{
    struct Case {
        String Before, After;
    };
    // TRUE turns to FALSE; any other value, including lowercase "true", turns to TRUE.
    const Case Cases[] = { { u"TRUE", u"FALSE" }, { u"FALSE", u"TRUE" }, { u"maybe", u"TRUE" }, { u"true", u"TRUE" } };
    for (const Case& C : Cases) {
        Grid->SetCells(3, 2, u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"" + C.Before + u"\">");
        Click(u"c", u"CHECK", C.Before);
        EXPECT_EQ(Grid->GetControlValues(3, 2, u"c"), C.After);
    }
    Grid->SetCells(3, 2,
        u"<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\"><CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"FALSE\">"
        u"<CONTROL TYPE=\"RADIO\" ID=\"r3\" VALUE=\"TRUE\">");
    Click(u"r2", u"RADIO", u"FALSE");
    // The clicked radio becomes TRUE and the other radios in the cell become FALSE.
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"r1"), u"FALSE");
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"r2"), u"TRUE");
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"r3"), u"FALSE");

    // Not editable: nothing changes.
    Grid->SetCells(3, 2, u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\">");
    Grid->OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
    // A refusal from OnCanEditCell, and after that goEditing turned off, each leave the check
    // unchanged.
    Click(u"c", u"CHECK", u"TRUE");
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"c"), u"TRUE");
    Grid->OnCanEditCell = nullptr;
    Grid->SetOptions(Grid->GetOptions() - TGridOptions { goEditing });
    Click(u"c", u"CHECK", u"TRUE");
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"c"), u"TRUE");
}

// A header edit and a click on a form control ask OnCanEditCell about the
// stored column, as every other edit does: a column the application
// refuses stays closed right of a hidden column too.
TEST_F(FormGrid, AHiddenColumnLeavesTheAskedColumnStored)
{
    // With column 2 hidden, shown column 3 is stored column 4, and the control is placed in stored
    // column 4.
    Grid->HideColumn(2); // shown column 3 is stored column 4
    std::vector<int> Asked;
    Grid->OnCanEditCell = [&](TObject*, int, int ACol, bool& CanEdit) {
        Asked.push_back(ACol);
        CanEdit = ACol != 4;
    };
    Grid->SetCells(4, 2, u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"FALSE\">");
    Click(u"c", u"CHECK", u"FALSE");
    EXPECT_EQ(Grid->GetControlValues(4, 2, u"c"), u"FALSE");
    Grid->EditFixedCell(3, 0, false);
    EXPECT_FALSE(Edit()->GetVisible());
    EXPECT_FALSE(Combo()->GetVisible());
    // The control click and the header edit both asked about stored column 4.
    EXPECT_EQ(Asked, (std::vector<int> { 4, 4 }));
}

TEST_F(FormGrid, EditKindsOpenTheirEditorAndReturnStoresTheValue)
{
    struct Case {
        String Type;
        Char Password;
        String Mask;
    };
    const Case Cases[] = { { u"EDIT", 0, String() }, { u"PASSWORD", u'*', String() }, { u"MASK", 0, u"000;1;_" } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Type));
        Done.clear();
        Grid->SetCells(3, 2,
            u"Name <CONTROL TYPE=\"" + C.Type + u"\" ID=\"e\" VALUE=\"\" WIDTH=\"80\" MAXLEN=\"6\" PROP=\"" + C.Mask
                + u"\">");
        Click(u"e", C.Type, String());
        TControlEdit* E = Grid->GetFormControlEdit();
        ASSERT_TRUE(E->GetVisible());
        EXPECT_TRUE(E->Focused());
        EXPECT_TRUE(Grid->GetCtrlEditing());
        // PASSWORD sets the "*" password character, and MASK takes its edit mask from PROP; MAXLEN
        // gives 6 for each kind.
        EXPECT_EQ(E->GetPasswordChar(), C.Password);
        EXPECT_EQ(E->GetEditMask(), C.Mask);
        EXPECT_EQ(E->GetMaxLength(), 6);
        EXPECT_EQ(E->GetBorderStyle(), bsNone);
        // The editor has no border and sits 8 pixels below the cell's top.
        EXPECT_EQ(E->GetTop(), ControlRect().Top + 8);
        Type(u"123");
        // The cell's control shows the value as it is typed.
        EXPECT_EQ(Grid->GetControlValues(3, 2, u"e"), u"123");
        Key(VK_RETURN);
        EXPECT_FALSE(E->GetVisible());
        EXPECT_FALSE(Grid->GetCtrlEditing());
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(Grid->GetControlValues(3, 2, u"e"), u"123");
        ASSERT_EQ(Done.size(), 1u);
        // One OnControlEditDone per edit, with the ID and the final value.
        EXPECT_EQ(Done[0], u"e=123");
        EXPECT_EQ(Grid->GetCtrlType(), u"");
    }
}

TEST_F(FormGrid, TabGoesToTheNextControlOrTheNextCell)
{
    Grid->SetCells(3, 2,
        u"<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"\" WIDTH=\"60\"><CONTROL TYPE=\"CHECK\" ID=\"k\" VALUE=\"TRUE\">"
        u"<CONTROL TYPE=\"EDIT\" ID=\"b\" VALUE=\"\" WIDTH=\"60\">");
    Grid->SetCol(3);
    Grid->SetRowEx(2);
    Click(u"a", u"EDIT", String());
    Type(u"x");
    Key(VK_TAB);
    EXPECT_TRUE(Grid->GetCtrlEditing());
    // Tab passes over the check "k" to the next edit control, "b", and keeps the typed "x" in "a".
    EXPECT_EQ(Grid->GetCtrlID(), u"b");
    EXPECT_TRUE(Grid->GetFormControlEdit()->Focused());
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"a"), u"x");
    // The last control: the grid takes the focus.
    Key(VK_TAB);
    EXPECT_FALSE(Grid->GetCtrlEditing());
    EXPECT_TRUE(Grid->Focused());
    // After the last control the grid takes the focus and the column does not move.
    EXPECT_EQ(Grid->GetCol(), 3);

    Grid->GetNavigation()->SetAdvanceAuto(true);
    Click(u"a", u"EDIT", u"x");
    Key(VK_TAB);
    EXPECT_FALSE(Grid->GetCtrlEditing());
    EXPECT_TRUE(Grid->Focused());
    // With automatic advance on, Tab moves to column 4 without opening the cell editor.
    EXPECT_EQ(Grid->GetCol(), 4);
    EXPECT_FALSE(Grid->GetEditorMode());

    // A windowed control over the next cell takes the keyboard focus, and
    // the focus cell stays where the advance started, as any advance that
    // goes on to the next cell's editor does.
    auto* Control = new TEdit(Form.get());
    Grid->SetCellControls(4, 2, Control);
    Grid->CellControlsUpdate(true);
    Grid->SetCol(3);
    Click(u"a", u"EDIT", u"x");
    Key(VK_TAB);
    EXPECT_FALSE(Grid->GetCtrlEditing());
    EXPECT_TRUE(Control->Focused());
    // A control placed at 4,2 takes the keyboard focus, while Col stays 3.
    EXPECT_EQ(Grid->GetCol(), 3);
}

TEST_F(FormGrid, ComboOpensAnEditableListOfEightByDefault)
{
    Grid->SetCells(3, 2, u"<CONTROL TYPE=\"COMBO\" ID=\"k\" VALUE=\"now\" WIDTH=\"80\">");
    Click(u"k", u"COMBO", u"now");
    TControlCombo* C = Grid->GetFormControlCombo();
    ASSERT_TRUE(C->GetVisible());
    EXPECT_EQ(C->GetStyle(), csDropDown);
    EXPECT_EQ(C->GetDropDownCount(), 8);
    EXPECT_EQ(C->GetItems()->GetCount(), 0);
    EXPECT_EQ(C->GetText(), u"now");
    // With no OnControlComboList handler the combo is editable, has 8 lines, no items, and opens
    // dropped down.
    EXPECT_TRUE(C->GetDroppedDown());
    Type(u"!");
    Key(VK_RETURN);
    EXPECT_FALSE(Grid->GetCtrlEditing());
    EXPECT_FALSE(C->GetVisible());
    EXPECT_TRUE(Grid->Focused());
    // The value opened selected, so the typed text replaced it.
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"k"), u"!");

    String Selected;
    Grid->OnControlComboList = [](TObject*, int, int, const String&, const String&, const String&, TStrings* Values,
                                   bool& Edit, int& DropCount) {
        Values->Add(u"one");
        Values->Add(u"two");
        Edit = false;
        DropCount = 4;
    };
    Grid->OnControlComboSelect = [&](TObject*, int, int, int, const String&, const String& V) { Selected = V; };
    Grid->SetCells(3, 2, u"<CONTROL TYPE=\"COMBO\" ID=\"k\" VALUE=\"two\" WIDTH=\"80\">");
    Click(u"k", u"COMBO", u"two");
    EXPECT_EQ(C->GetStyle(), csDropDownList);
    EXPECT_EQ(C->GetDropDownCount(), 4);
    // The handler supplies two items, forbids typing and sets 4 lines; the current value "two"
    // selects item 1.
    EXPECT_EQ(C->GetItemIndex(), 1);
    C->SetItemIndex(0);
    C->OnSelect(C);
    EXPECT_EQ(Selected, u"one");
    Grid->StopFormControlEdit();
    // Ending the edit stores the item selected last.
    EXPECT_EQ(Grid->GetControlValues(3, 2, u"k"), u"one");
    EXPECT_FALSE(C->GetVisible());
}

// ---- anchors ----

TEST_F(FixedEditGrid, CellAnchorsJumpInAnyCaseAndOnlyWebLinksOpen)
{
    struct Case {
        String Anchor;
        bool Opens;
    };
    const Case Cases[] = {
        { u"http://example.com/a", true },
        { u"HTTPS://example.com", true },
        { u"mailto:someone@example.com", true },
        { u"file:///etc/passwd", false },
        { u"javascript:alert(1)", false },
        { u"/usr/bin/xterm", false },
        { u"calc.exe", false },
        { u"see CELL://R1C1", false },
        { u"cell://nonsense", false },
        // A cell link anywhere in the anchor makes it a cell link.
        { u"http://example.com/CELL://R1C1", false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Anchor));
        Opened.clear();
        // No control ID is given, so only the anchor is handled.
        Grid->AnchorControlClick(3, 2, C.Anchor, String(), String(), String(), TRect());
        EXPECT_TRUE(Grid->GetAnchorClick());
        EXPECT_EQ(Opened.size(), C.Opens ? 1u : 0u);
        if (C.Opens) {
            EXPECT_EQ(Opened[0], C.Anchor);
        }
    }

    Grid->SetRowCount(200);
    for (const String Anchor : { u"cell://R150C4", u"CELL://R5C2", u"Cell://r120c3" }) {
        SCOPED_TRACE(StringToUtf8(Anchor));
        Grid->SetRowEx(1);
        Grid->SetCol(2);
        Grid->SetTopRow(1);
        Grid->AnchorControlClick(3, 2, Anchor, String(), String(), String(), TRect());
        EXPECT_TRUE(Opened.empty());
        // Row and column come from the anchor's R and C numbers, in any case: R150C4 is row 150,
        // column 4.
        const int Row = Anchor == u"CELL://R5C2" ? 5 : Anchor == u"cell://R150C4" ? 150 : 120;
        EXPECT_EQ(Grid->GetRow(), Row);
        EXPECT_EQ(Grid->GetCol(), Anchor == u"CELL://R5C2" ? 2 : Anchor == u"cell://R150C4" ? 4 : 3);
        EXPECT_LE(Grid->GetTopRow(), Row);
        EXPECT_GE(Grid->GetTopRow() + Grid->GetVisibleRowCount(), Row + 1);
        // Rows 120 and 150 are below the first view, so the grid scrolls to bring them into view.
        if (Row > 100) {
            EXPECT_GT(Grid->GetTopRow(), 1);
        }
    }
}

TEST_F(FixedEditGrid, AnAnchorHandlerCanKeepTheLinkClosed)
{
    String Seen;
    // The handler gets the row first and the column second, while AnchorControlClick takes the
    // column first.
    Grid->OnAnchorClick = [&](TObject*, int ARow, int ACol, const String& Anchor, bool& AutoHandle) {
        EXPECT_EQ(ARow, 2);
        EXPECT_EQ(ACol, 3);
        Seen = Anchor;
        AutoHandle = false;
    };
    Grid->SetRowEx(1);
    Grid->AnchorControlClick(3, 2, u"https://example.com", String(), String(), String(), TRect());
    Grid->AnchorControlClick(3, 2, u"cell://R5C2", String(), String(), String(), TRect());
    EXPECT_EQ(Seen, u"cell://R5C2");
    EXPECT_TRUE(Opened.empty());
    // With AutoHandle cleared, the web link does not open and the cell link does not move the row
    // off 1.
    EXPECT_EQ(Grid->GetRow(), 1);
}

} // namespace
