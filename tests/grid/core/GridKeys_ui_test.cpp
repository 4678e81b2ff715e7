// The grid's keyboard, headless: keys go through the window's message path
// (WM_KEYDOWN, the translated WM_CHAR, WM_KEYUP) as real keys do.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridTransEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "tests/grid/core/GridDataViewsDouble.h"
#include "tests/grid/core/LocaleGuard.h"

namespace {

// A focused 8 x 20 grid on a shown form, an edit beside it.
struct KeyGrid : ::testing::Test {
    THeadlessSession Session;
    TRecordingDataViewsScope Views;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TEdit* Other = nullptr;
    std::vector<WORD> KeysDown;

    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 700, 500);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetColCount(8);
        Grid->SetRowCount(20);
        Grid->SetDefaultColWidth(60);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(580, 10, 100, 24);
        Form->Show();
        Application->ProcessMessages();
        Grid->SetFocus();
        Application->ProcessMessages();
        Grid->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
            if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU)
                KeysDown.push_back(Key);
        };
    }
    void Press(WORD vk, bool shift = false, bool ctrl = false)
    {
        Headless::Key(vk, shift, ctrl);
        Application->ProcessMessages();
    }
    void At(int c, int r)
    {
        Grid->FocusCell(c, r);
        ASSERT_EQ(Grid->GetCol(), c);
        ASSERT_EQ(Grid->GetRow(), r);
    }
    TPoint Focus() const { return TPoint(Grid->GetCol(), Grid->GetRow()); }
};

// Home and End by Navigation.HomeEndKey, with a fixed right column and a
// footer row that only heFirstLastCell reaches.
TEST_F(KeyGrid, HomeAndEndFollowHomeEndKey)
{
    Grid->SetFixedRightCols(1);
    Grid->SetFixedFooters(1);
    struct Case {
        THomeEndAction Mode;
        WORD Key;
        bool Ctrl;
        TPoint Start, Expected;
    };
    const Case Cases[] = {
        { heFirstLastCell, VK_HOME, false, { 4, 7 }, { 1, 1 } },
        { heFirstLastCell, VK_END, false, { 4, 7 }, { 7, 19 } },
        { heFirstLastColumn, VK_HOME, false, { 4, 7 }, { 1, 7 } },
        { heFirstLastColumn, VK_END, false, { 4, 7 }, { 6, 7 } },
        { heFirstLastColumn, VK_HOME, true, { 4, 7 }, { 1, 1 } },
        { heFirstLastRow, VK_HOME, false, { 4, 7 }, { 4, 1 } },
        { heFirstLastRow, VK_END, false, { 4, 7 }, { 4, 18 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(C.Mode) << " key " << C.Key << " ctrl " << C.Ctrl);
        Grid->GetNavigation()->SetHomeEndKey(C.Mode);
        At(C.Start.X, C.Start.Y);
        KeysDown.clear();
        Press(C.Key, false, C.Ctrl);
        EXPECT_EQ(Focus(), C.Expected);
        // The grid's own handling tells OnKeyDown the key once.
        EXPECT_EQ(KeysDown, std::vector<WORD> { C.Key });
    }
}

// Wrapping at the ends: snake moves on to the next line, loop stays in it.
TEST_F(KeyGrid, CursorAdvanceWrapsAtTheEnds)
{
    struct Case {
        TCursorAdvance Advance;
        WORD Key;
        TPoint Start, Expected;
    };
    const Case Cases[] = {
        { caSnake, VK_RIGHT, { 7, 5 }, { 1, 6 } },
        { caLoop, VK_RIGHT, { 7, 5 }, { 1, 5 } },
        { caSnake, VK_LEFT, { 1, 5 }, { 7, 4 } },
        { caLoop, VK_LEFT, { 1, 5 }, { 7, 5 } },
        { caSnake, VK_DOWN, { 3, 19 }, { 4, 1 } },
        { caLoop, VK_DOWN, { 3, 19 }, { 3, 1 } },
        { caSnake, VK_UP, { 3, 1 }, { 2, 19 } },
        { caDefault, VK_RIGHT, { 7, 5 }, { 7, 5 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "advance " << int(C.Advance) << " key " << C.Key);
        Grid->GetNavigation()->SetCursorAdvance(C.Advance);
        At(C.Start.X, C.Start.Y);
        Press(C.Key);
        EXPECT_EQ(Focus(), C.Expected);
    }
}

// MoveScrollOnly scrolls the rows and never moves the focus cell; on the
// last page Down changes nothing. Left and Right still move.
TEST_F(KeyGrid, MoveScrollOnlyScrollsWithoutMovingTheFocus)
{
    Grid->SetRowCount(100);
    Grid->GetNavigation()->SetMoveScrollOnly(true);
    At(2, 3);
    Press(VK_DOWN);
    EXPECT_EQ(Focus(), TPoint(2, 3));
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Press(VK_NEXT);
    EXPECT_EQ(Grid->GetTopRow(), 2 + Grid->GetVisibleRowCount());
    Press(VK_END);
    const int LastTop = Grid->GetTopRow();
    EXPECT_EQ(LastTop, 100 - Grid->GetVisibleRowCount());
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetTopRow(), LastTop);
    EXPECT_EQ(Focus(), TPoint(2, 3));
    Press(VK_RIGHT);
    EXPECT_EQ(Focus(), TPoint(3, 3));
}

// SkipReadOnly walks over read-only cells; at the edge it keeps the focus
// and still uses the key, and an OnKeyDown that changes the key stops it.
TEST_F(KeyGrid, SkipReadOnlyWalksOverReadOnlyCells)
{
    Grid->GetNavigation()->SetSkipReadOnly(true);
    // Columns 2 and 3 are read-only (stored columns = display columns here).
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2 && ACol != 3; };
    At(4, 5);
    Press(VK_LEFT);
    EXPECT_EQ(Focus(), TPoint(1, 5));
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol >= 4; };
    At(4, 5);
    Press(VK_LEFT);
    EXPECT_EQ(Focus(), TPoint(4, 5)) << "nothing editable to the left";
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2 && ACol != 3; };
    Grid->OnKeyDown = [](TObject*, WORD& Key, TShiftState) { Key = 0; };
    At(4, 5);
    Press(VK_LEFT);
    EXPECT_EQ(Focus(), TPoint(4, 5)) << "the handler's change stops the walk and the platform's move";
}

// Ctrl+A selects everything without telling OnKeyDown.
TEST_F(KeyGrid, CtrlASelectsAllWithoutOnKeyDown)
{
    At(3, 4);
    Press('A', false, true);
    const TGridRect Sel = Grid->GetSelection();
    EXPECT_EQ(Sel.Left, 1);
    EXPECT_EQ(Sel.Top, 1);
    EXPECT_EQ(Sel.Right, 7);
    EXPECT_EQ(Sel.Bottom, 19);
    for (WORD K : KeysDown)
        EXPECT_NE(K, WORD('A'));
}

// Ctrl+Up/Down with CursorMoveRows carry the row and the focus along.
TEST_F(KeyGrid, CursorMoveRowsMovesTheFocusRow)
{
    Grid->GetNavigation()->SetCursorMoveRows(true);
    Grid->SetCells(1, 5, u"five");
    Grid->SetCells(1, 6, u"six");
    At(1, 5);
    Press(VK_DOWN, false, true);
    EXPECT_EQ(Grid->GetCells(1, 6), u"five");
    EXPECT_EQ(Grid->GetCells(1, 5), u"six");
    EXPECT_EQ(Grid->GetRow(), 6);
    Press(VK_UP, false, true);
    Press(VK_UP, false, true);
    EXPECT_EQ(Grid->GetCells(1, 4), u"five");
    EXPECT_EQ(Grid->GetRow(), 4);
}

// Disabled rows are walked over by Up and Down.
TEST_F(KeyGrid, DisabledRowsAreSkipped)
{
    Grid->SetRowEnabled(6, false);
    Grid->SetRowEnabled(7, false);
    At(2, 5);
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRow(), 8);
    Press(VK_UP);
    EXPECT_EQ(Grid->GetRow(), 5);
}

// The partner grid follows the focus column and row.
TEST_F(KeyGrid, SynchronisedGridFollowsTheKeys)
{
    auto* Partner = new TDedOzovedUrad(Form.get());
    Partner->SetParent(Form.get());
    Partner->SetBounds(10, 320, 400, 150);
    Partner->SetColCount(8);
    Partner->SetRowCount(20);
    int PartnerClicks = 0;
    Partner->OnClick = [&](TObject*) { ++PartnerClicks; };
    Grid->GetSyncGrid()->SetGrid(Partner);
    Grid->GetSyncGrid()->SetSelectionColumn(true);
    Grid->GetSyncGrid()->SetSelectionRow(true);
    At(2, 2);
    Press(VK_RIGHT);
    Press(VK_DOWN);
    EXPECT_EQ(Partner->GetCol(), 3);
    EXPECT_EQ(Partner->GetRow(), 3);
    EXPECT_EQ(PartnerClicks, 0);
}

// Insert after the row under a filter: the row goes in after the real row,
// the filter is off while it does and on again afterwards.
TEST_F(KeyGrid, InsertAfterUnderAFilterUsesTheRealRow)
{
    for (int r = 1; r < 20; ++r)
        Grid->SetCells(1, r, String(u"r") + IntToStr(r));
    Grid->GetNavigation()->SetAllowInsertRow(true);
    Grid->GetNavigation()->SetInsertPosition(pInsertAfter);
    // The filter hides rows 3 and 4; display row 3 is real row 5.
    auto Filter = [this](bool On) {
        if (On)
            Grid->HideRows(3, 4);
        else
            Grid->UnHideRowsAll();
        Grid->SetFilterActiveState(On);
    };
    Views.Log->OnSetFilterActive = Filter;
    Filter(true);
    ASSERT_EQ(Grid->GetCells(1, 3), u"r5");
    int InsertedAt = -1;
    Grid->OnAutoInsertRow = [&](TObject*, int ARow) { InsertedAt = ARow; };
    At(1, 3);
    Press(VK_INSERT);
    EXPECT_EQ(InsertedAt, 6);
    EXPECT_TRUE(Grid->GetFilterActive());
    EXPECT_TRUE(Views.Log->Saw("SetFilterActive(0)"));
    std::string LastFilterCall;
    for (const std::string& Call : Views.Log->Calls)
        if (Call.rfind("SetFilterActive", 0) == 0)
            LastFilterCall = Call;
    EXPECT_EQ(LastFilterCall, "SetFilterActive(1)");
    Filter(false);
    EXPECT_EQ(Grid->GetCells(1, 5), u"r5");
    EXPECT_EQ(Grid->GetCells(1, 6), u"");
    EXPECT_EQ(Grid->GetCells(1, 7), u"r6");
    EXPECT_EQ(Grid->GetRowCount(), 21);
}

// Rows the program hid stay hidden through an insert: the new row lands at
// the focus row in view, and the event names its stored row.
TEST_F(KeyGrid, InsertUnderRowsHiddenByTheProgramLandsAtTheFocusRow)
{
    for (int r = 1; r < 20; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    Grid->GetNavigation()->SetAllowInsertRow(true);
    Grid->HideRows(2, 3); // display row 5 is stored row 7
    int InsertedAt = -1;
    Grid->OnAutoInsertRow = [&](TObject*, int ARow) { InsertedAt = ARow; };
    At(1, 5);
    Press(VK_INSERT);
    EXPECT_EQ(InsertedAt, 7);
    EXPECT_EQ(Grid->GetCells(1, 5), u"");
    Grid->UnHideRowsAll();
    EXPECT_EQ(Grid->GetCells(1, 6), u"r6");
    EXPECT_EQ(Grid->GetCells(1, 7), u"");
    EXPECT_EQ(Grid->GetCells(1, 8), u"r7");
}

// Delete of the only normal row empties it and keeps the row; with nodes
// the row goes through the data views.
TEST_F(KeyGrid, DeleteRowClearsTheOnlyNormalRow)
{
    Grid->GetNavigation()->SetAllowDeleteRow(true);
    Grid->SetRowCount(2);
    Grid->SetCells(1, 1, u"only");
    int Deleted = -1;
    Grid->OnAutoDeleteRow = [&](TObject*, int ARow) { Deleted = ARow; };
    At(1, 1);
    Press(VK_DELETE);
    EXPECT_EQ(Grid->GetRowCount(), 2);
    EXPECT_EQ(Grid->GetCells(1, 1), u"");
    EXPECT_EQ(Deleted, 1);

    Grid->SetRowCount(6);
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[2] = 3;
    Views.Log->ParentRows[3] = 2;
    At(1, 5);
    Press(VK_DELETE);
    EXPECT_TRUE(Views.Log->Saw("RemoveNormalRow"));
    At(1, 3);
    Press(VK_DELETE);
    EXPECT_TRUE(Views.Log->Saw("RemoveChildRow"));
    bool Refuse = true;
    Grid->OnCanDeleteRow = [&](TObject*, int, bool& CanDelete) { CanDelete = !Refuse; };
    const int Count = Views.Log->Count("RemoveNormalRow");
    At(1, 5);
    Press(VK_DELETE);
    EXPECT_EQ(Views.Log->Count("RemoveNormalRow"), Count);
}

// Delete of the last data row while a floating footer shows moves the focus
// to the row above, a disabled one too (the footer's row, or a preview's
// spare row, is no place for it); under disjunct row selection that move
// selects nothing.
TEST_F(KeyGrid, DeleteRowBeforeTheFooterSelectsNothing)
{
    Grid->GetNavigation()->SetAllowDeleteRow(true);
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    Grid->SetRowCount(8);
    for (int r = 1; r < 8; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    for (const bool Disabled : { false, true })
        for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
            SCOPED_TRACE(std::to_string(int(Style)) + (Disabled ? ", the row above disabled" : ""));
            Grid->GetFloatingFooter()->SetFooterStyle(Style);
            Grid->GetFloatingFooter()->SetVisible(true);
            const int LastData = Grid->GetRowCount() - 2;
            if (Disabled)
                Grid->SetRowEnabled(TRealRow(LastData - 1), false);
            At(1, LastData);
            Grid->ClearRowSelect();
            Press(VK_DELETE);
            EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 2);
            for (int r = 0; r < Grid->GetRowCount(); ++r)
                EXPECT_FALSE(Grid->GetRowSelect(r)) << r;
            Grid->GetFloatingFooter()->SetVisible(false);
        }
}

// The focus on the last row when that row turns footer, by the footer shown
// in the last-row style or by the style changed while it shows, goes to the
// row above (a disabled one too) and selects nothing there.
TEST_F(KeyGrid, TheLastRowTurnedFooterHandsTheFocusUp)
{
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    for (const bool ByStyle : { false, true })
        for (const bool Disabled : { false, true }) {
            SCOPED_TRACE(std::string(ByStyle ? "by the style" : "shown") + (Disabled ? ", the row above disabled" : ""));
            Grid->GetFloatingFooter()->SetVisible(false);
            Grid->SetRowCount(6);
            for (int r = 1; r < 6; ++r)
                Grid->SetRowEnabled(TRealRow(r), r != 4 || !Disabled);
            Grid->GetFloatingFooter()->SetFooterStyle(ByStyle ? fsColumnPreview : fsFixedLastRow);
            if (ByStyle)
                Grid->GetFloatingFooter()->SetVisible(true);
            At(1, Grid->GetRowCount() - (ByStyle ? 2 : 1));
            Grid->ClearRowSelect();
            if (ByStyle)
                Grid->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
            else
                Grid->GetFloatingFooter()->SetVisible(true);
            EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 2);
            for (int r = 0; r < Grid->GetRowCount(); ++r)
                EXPECT_FALSE(Grid->GetRowSelect(r)) << r;
        }
    Grid->GetFloatingFooter()->SetVisible(false);
}

// A program removing the focus row, the last data row, leaves the focus on
// the row above it, a disabled one too, never on the footer's row.
TEST_F(KeyGrid, RowsRemovedByProgramBeforeTheFooterLeaveItsRow)
{
    const std::vector<std::pair<const char*, std::function<void(int)>>> Removals = {
        { "RemoveRows", [&](int r) { Grid->RemoveRows(r, 1); } },
        { "RemoveRowsEx", [&](int r) { Grid->RemoveRowsEx(r, 1); } },
        { "DeleteRowsCore", [&](int r) { Grid->DeleteRowsCore(TDisplayRow(r), 1); } },
    };
    for (const auto& [Name, Remove] : Removals)
        for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
            SCOPED_TRACE(std::string(Name) + " " + std::to_string(int(Style)));
            Grid->GetFloatingFooter()->SetVisible(false);
            Grid->SetRowCount(6);
            for (int r = 1; r < 6; ++r) {
                Grid->SetCells(1, r, u"r" + IntToStr(r));
                Grid->SetRowEnabled(TRealRow(r), true);
            }
            Grid->GetFloatingFooter()->SetFooterStyle(Style);
            Grid->GetFloatingFooter()->SetVisible(true);
            const int LastData = Grid->GetRowCount() - 2;
            At(1, LastData);
            Grid->SetRowEnabled(TRealRow(LastData - 1), false);
            Remove(LastData);
            EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 2);
        }
}

// Delete takes out the row in view at the focus, also with rows hidden
// above it; the events name its stored row.
TEST_F(KeyGrid, DeleteRowUnderHiddenRowsRemovesTheFocusRow)
{
    Grid->GetNavigation()->SetAllowDeleteRow(true);
    for (int r = 1; r < 20; ++r)
        Grid->SetCells(1, r, u"r" + IntToStr(r));
    Grid->HideRows(2, 3); // display row 5 is stored row 7
    std::vector<int> Asked, Deleted;
    Grid->OnCanDeleteRow = [&](TObject*, int ARow, bool&) { Asked.push_back(ARow); };
    Grid->OnAutoDeleteRow = [&](TObject*, int ARow) { Deleted.push_back(ARow); };
    At(1, 5);
    Press(VK_DELETE);
    EXPECT_EQ(Asked, std::vector<int> { 7 });
    EXPECT_EQ(Deleted, std::vector<int> { 7 });
    Grid->UnHideRowsAll();
    std::vector<String> Left;
    for (int r = 1; r < Grid->GetRowCount(); ++r)
        Left.push_back(Grid->GetCells(1, r));
    std::vector<String> Want;
    for (int r = 1; r < 20; ++r)
        if (r != 7)
            Want.push_back(u"r" + IntToStr(r));
    EXPECT_EQ(Left, Want);
}

// Right opens and Left closes a node heading merged over the whole row.
TEST_F(KeyGrid, NodeRowOpensAndClosesWithTheArrows)
{
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[4] = 3;
    Grid->MergeCells(1, 4, 7, 1);
    At(1, 4);
    Press(VK_RIGHT);
    EXPECT_TRUE(Views.Log->Saw("ExpandNode(4)"));
    EXPECT_EQ(Focus(), TPoint(1, 4));
    Press(VK_LEFT);
    EXPECT_TRUE(Views.Log->Saw("ContractNode(4)"));
    EXPECT_EQ(Focus(), TPoint(1, 4));
}

// The clipboard keys go to the data views, each vetoable.
TEST_F(KeyGrid, ClipboardKeysReachTheDataViews)
{
    Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
    int CopyDone = 0;
    Grid->OnClipboardCopyDone = [&](TObject*, const TGridRect&) { ++CopyDone; };
    Press('C', false, true);
    Press('X', false, true);
    Press('V', false, true);
    Press(VK_INSERT, true, false);
    EXPECT_EQ(Views.Log->Count("CopySelectionToClipboard"), 1);
    EXPECT_EQ(Views.Log->Count("CutSelectionToClipboard"), 1);
    EXPECT_EQ(Views.Log->Count("PasteSelectionFromClipboard"), 2);
    EXPECT_EQ(CopyDone, 1);
    Grid->OnClipboardCut = [](TObject*, bool& Allow) { Allow = false; };
    Press(VK_DELETE, true, false);
    EXPECT_EQ(Views.Log->Count("CutSelectionToClipboard"), 1);
}

// Typing in editing mode opens the editor with the typed character; the
// keypad's decimal key types the locale's separator, the main full stop
// stays a full stop.
TEST_F(KeyGrid, TypingOpensTheEditorWithTheCharacter)
{
    LocaleGuard Locale(LocaleGuard::CommaDecimal);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->SetExcelStyleDecimalSeparator(true);
    struct Case {
        WORD Vk;
        String Expected;
    };
    const Case Cases[] = { { 'X', u"x" }, { VK_DECIMAL, u"," }, { VK_OEM_PERIOD, u"." } };
    int Row = 2;
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "key " << C.Vk);
        Grid->HideInplaceEdit();
        Grid->SetFocus();
        At(2, Row++);
        Press(C.Vk);
        Headless::PumpUntilIdle();
        ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
        EXPECT_TRUE(Grid->GetEditorMode());
        EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), C.Expected);
        EXPECT_EQ(Grid->GetStartEditChar(), C.Expected[0]);
    }
}

// RangeSelectAndEdit: a typed character on an editable cell switches
// editing on and starts the edit with it; Enter on a cell that may not be
// edited is swallowed.
TEST_F(KeyGrid, RangeSelectAndEditStartsTheEdit)
{
    Grid->GetMouseActions()->SetRangeSelectAndEdit(true);
    ASSERT_FALSE(Grid->GetOptions().Contains(goEditing));
    At(3, 3);
    Press('Q');
    Headless::PumpUntilIdle();
    EXPECT_TRUE(Grid->GetOptions().Contains(goEditing));
    ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"q");
}

// Space works the control in the focus cell: check boxes toggle, radio
// groups step on, each with its click event.
TEST_F(KeyGrid, SpaceWorksTheControlInTheCell)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->AddCheckBox(2, 3, false, false);
    std::vector<int> Clicks;
    Grid->OnCheckBoxClick = [&](TObject*, int ACol, int ARow, bool State) {
        Clicks.push_back(ACol * 100 + ARow * 10 + (State ? 1 : 0));
    };
    At(2, 3);
    Press(VK_SPACE);
    bool State = false;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 3, State));
    EXPECT_TRUE(State);
    Press(VK_SPACE);
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 3, State));
    EXPECT_FALSE(State);
    EXPECT_EQ(Clicks, (std::vector<int> { 231, 230 }));

    TStrings* Items = Grid->CreateRadio(4, 3, 0, 0);
    Items->Add(u"a");
    Items->Add(u"b");
    Items->Add(u"c");
    int Index = -1;
    Grid->OnRadioClick = [&](TObject*, int, int, int AIdx) { Index = AIdx; };
    At(4, 3);
    Press(VK_SPACE);
    EXPECT_EQ(Index, 1);
    Press(VK_SPACE);
    EXPECT_EQ(Index, 2);
    EXPECT_EQ(Grid->GetCells(4, 3), u"c");
}

// Entering a read-only cell holds editing back; a program then putting the
// focus on a control that is not read-only must not leave it locked:
// Space works the box and the radio group there as on any editable cell.
TEST_F(KeyGrid, SpaceWorksTheControlAfterTheFocusLeftAReadOnlyCell)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->AddCheckBox(2, 3, false, false);
    TStrings* Items = Grid->CreateRadio(4, 3, 0, 0);
    Items->Add(u"a");
    Items->Add(u"b");
    Grid->SetReadOnly(1, 3, true);
    At(1, 2);
    Press(VK_DOWN); // the keys' move holds editing back on the read-only cell
    ASSERT_EQ(Focus(), TPoint(1, 3));
    At(2, 3);
    Press(VK_SPACE);
    bool State = false;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 3, State));
    EXPECT_TRUE(State);

    At(1, 2);
    Press(VK_DOWN);
    At(4, 3);
    Press(VK_SPACE);
    EXPECT_EQ(Grid->GetCells(4, 3), u"b");
    // The read-only cell's own lock still holds.
    Grid->AddCheckBox(1, 3, false, false);
    At(1, 2);
    Press(VK_DOWN);
    Press(VK_SPACE);
    ASSERT_TRUE(Grid->GetCheckBoxState(1, 3, State));
    EXPECT_FALSE(State);
}

// With rows hidden above, Space toggles the box of the focus row, reports
// the state it gave it and marks that row modified, by its stored row.
TEST_F(KeyGrid, SpaceOnACheckBoxUnderHiddenRowsReportsItsOwnState)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetShowModified()->SetEnabled(true);
    Grid->AddCheckBoxColumn(2, false, false);
    Grid->HideRows(3, 6); // display row 3 is stored row 7
    std::vector<bool> Clicks;
    Grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { Clicks.push_back(State); };
    At(2, 3);
    Press(VK_SPACE);
    bool State = false;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 7, State));
    EXPECT_TRUE(State);
    EXPECT_EQ(Clicks, std::vector<bool> { true });
    EXPECT_TRUE(Grid->GetRowModified(7));
    EXPECT_EQ(Grid->GetModifiedRowCount(), 1);
}

// Space on a covered cell of an area works the area: the box the area
// shows is its base's, so the focus goes to the base, the base's row is
// marked modified and, under disjunct row selection, its selection flips.
TEST_F(KeyGrid, SpaceOnACoveredCellWorksItsAreasBox)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetShowModified()->SetEnabled(true);
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    for (int r : { 3, 4 }) {
        Grid->SetCells(2, r, u"Y");
        Grid->AddCheckBox(2, r, false, true);
    }
    Grid->MergeCells(2, 3, 1, 2);
    At(2, 4);
    Press(VK_SPACE);
    EXPECT_EQ(Focus(), TPoint(2, 3));
    EXPECT_EQ(Grid->GetCells(2, 3), u"N");
    EXPECT_TRUE(Grid->GetRowModified(3));
    EXPECT_FALSE(Grid->GetRowModified(4));
    EXPECT_TRUE(Grid->GetRowSelect(3));
    EXPECT_FALSE(Grid->GetRowSelect(4));
}

// Enter and F2 on a cell naming a form control: shown as mini-HTML the
// control takes the key and nothing opens; as plain text the first control
// that edits opens its edit.
TEST_F(KeyGrid, EnterOrF2OnAFormControlCell)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->SetColWidths(2, 200);
    Grid->SetCells(2, 3,
        u"<CONTROL TYPE=\"CHECK\" ID=\"k\" VALUE=\"TRUE\"><CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"v\" WIDTH=\"60\">");
    for (bool Html : { true, false }) {
        for (WORD Key : { WORD(VK_RETURN), WORD(VK_F2) }) {
            SCOPED_TRACE(testing::Message() << "html " << Html << " key " << Key);
            Grid->SetEnableHTML(Html);
            Grid->SetFocus();
            At(2, 3);
            Press(Key);
            EXPECT_EQ(Grid->GetCtrlEditing(), !Html);
            if (!Html) {
                EXPECT_TRUE(Grid->GetFormControlEdit()->Focused());
                EXPECT_EQ(Grid->GetFormControlEdit()->GetText(), u"v");
            }
            Grid->StopFormControlEdit();
            Grid->HideInplaceEdit();
        }
    }
}

// Shift+arrows in the disjunct cell selection list the cells of the range
// beside the focus cell, at any row (rows beyond 65,535 included).
TEST_F(KeyGrid, DisjunctCellSelectionListsTheRangeAtAnyRow)
{
    Grid->SetRowCount(70000);
    Grid->GetMouseActions()->SetDisjunctCellSelect(true);
    At(2, 66000);
    Press(VK_DOWN, true);
    Press(VK_RIGHT, true);
    EXPECT_EQ(Focus(), TPoint(3, 66001));
    EXPECT_TRUE(Grid->GetSelectedCells(2, 66000));
    EXPECT_TRUE(Grid->GetSelectedCells(2, 66001));
    EXPECT_TRUE(Grid->GetSelectedCells(3, 66000));
    EXPECT_FALSE(Grid->GetSelectedCells(3, 66001)) << "the focus cell itself is not listed";
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 3);
    EXPECT_FALSE(Grid->GetSelectedCells(2, 66000 - 65536));
}

// LaunchEdit opens the editor after the current message; ClickCell clicks
// without the grid's mouse events.
TEST_F(KeyGrid, LaunchEditAndClickCell)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->LaunchEdit(3, 4);
    EXPECT_EQ(Focus(), TPoint(3, 4));
    EXPECT_FALSE(Grid->GetEditorMode());
    Headless::PumpUntilIdle();
    EXPECT_TRUE(Grid->GetEditorMode());
    Grid->HideInplaceEdit();

    int MouseEvents = 0;
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++MouseEvents; };
    Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++MouseEvents; };
    Grid->SetOptions(Grid->GetOptions() - TGridOptions { goEditing });
    Grid->ClickCell(5, 6, true);
    EXPECT_EQ(Focus(), TPoint(5, 6));
    EXPECT_EQ(MouseEvents, 0);
    EXPECT_TRUE(Grid->OnMouseDown != nullptr);
}

// AppendOnArrowDown adds one row per Down on the last normal row; a
// refusing OnCanAddRow leaves the grid as it is; a visible floating footer
// stays the last row.
TEST_F(KeyGrid, AppendOnArrowDownAddsOneRowPerDown)
{
    Grid->GetNavigation()->SetAppendOnArrowDown(true);
    At(2, 18);
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRowCount(), 20);
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRowCount(), 21);
    EXPECT_EQ(Focus(), TPoint(2, 20));
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRowCount(), 22);
    EXPECT_EQ(Focus(), TPoint(2, 21));

    bool Refuse = true;
    Grid->OnCanAddRow = [&](TObject*, bool& CanAdd) { CanAdd = !Refuse; };
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRowCount(), 22);
    EXPECT_EQ(Focus(), TPoint(2, 21));

    Refuse = false;
    Grid->GetFloatingFooter()->SetVisible(true);
    const int Count = Grid->GetRowCount();
    Grid->SetCells(2, Count - 1, u"footer");
    At(2, Count - 2);
    Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRowCount(), Count + 1);
    EXPECT_EQ(Focus(), TPoint(2, Count - 1));
    EXPECT_EQ(Grid->GetCells(2, Count), u"footer");
    EXPECT_EQ(Grid->GetCells(2, Count - 1), u"");
}

// A grid that records the filter editor it is asked to open.
struct FilterEditGrid : TDedOzovedUrad {
    using TDedOzovedUrad::TDedOzovedUrad;
    std::vector<TPoint> Opened;
    void StartFixedCellEdit(int ACol, int ARow, bool AsFilter) override
    {
        if (AsFilter)
            Opened.push_back(TPoint(ACol, ARow));
    }
};

// NextEdit in the filter row opens the filter editor of the next or the
// previous column (from column 0 backwards: the last one); elsewhere it
// advances to the next cell and opens no editor there.
TEST_F(KeyGrid, NextEditWalksTheFilterRowOrAdvances)
{
    auto* G = new FilterEditGrid(Form.get());
    G->SetParent(Form.get());
    G->SetBounds(10, 320, 400, 150);
    G->SetColCount(5);
    G->SetRowCount(6);
    G->GetFilterEdit()->SetEnabled(true);
    G->GetFilterEdit()->SetRow(0);
    G->NextEdit(1, 0, true);
    G->NextEdit(2, 0, false);
    G->NextEdit(0, 0, false);
    G->NextEdit(4, 0, true); // the last column: no filter editor after it
    EXPECT_EQ(G->Opened, (std::vector<TPoint> { { 2, 0 }, { 1, 0 }, { 4, 0 } }));
    G->SetOptions(G->GetOptions() + TGridOptions { goEditing });
    G->FocusCell(2, 3);
    G->NextEdit(2, 3, true);
    EXPECT_EQ(TPoint(G->GetCol(), G->GetRow()), TPoint(3, 3));
    EXPECT_FALSE(G->GetEditorMode());
    G->NextEdit(3, 3, false);
    EXPECT_EQ(TPoint(G->GetCol(), G->GetRow()), TPoint(2, 3));
    EXPECT_FALSE(G->GetEditorMode());
}

// Under RangeSelectAndEdit, Enter on a cell that may not be edited is used
// up without a move; on an editable cell its release opens the editor.
TEST_F(KeyGrid, RangeSelectAndEditEnter)
{
    Grid->GetMouseActions()->SetRangeSelectAndEdit(true);
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2; };
    At(2, 3);
    Press(VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_FALSE(Grid->GetOptions().Contains(goEditing));
    At(3, 3);
    Press(VK_F2);
    EXPECT_TRUE(Grid->GetOptions().Contains(goEditing));
    EXPECT_TRUE(Grid->GetEditorMode());
}

} // namespace

// Delete with AllowDeleteCells empties the selected cells right of a hidden
// column, not the hidden ones beside them.
TEST_F(KeyGrid, DeleteCellsEmptiesTheSelectionPastAHiddenColumn)
{
    Grid->GetNavigation()->SetAllowDeleteCells(true);
    for (int c = 1; c < 5; ++c)
        Grid->SetCells(c, 2, u"c" + IntToStr(c));
    Grid->HideColumn(2); // shown column 2 is stored column 3
    At(2, 2);
    Press(VK_DELETE);
    std::vector<String> Row;
    for (int c = 1; c < 5; ++c)
        Row.push_back(Grid->GetCells(c, 2));
    EXPECT_EQ(Row, (std::vector<String> { u"c1", u"c2", u"", u"c4" }));
}

// An area over a hidden column covers one shown column less than its
// stored span: the arrows walk over it as over an area of the same width
// in view with nothing hidden.
TEST_F(KeyGrid, ArrowsWalkOverAMergedAreaAsItShows)
{
    const auto Walk = [&](int Hidden) {
        Grid->UnHideColumnsAll();
        Grid->SplitAllCells();
        Grid->SetColCount(Hidden < 0 ? 6 : 7);
        Grid->MergeCells(1, 2, Hidden < 0 ? 2 : 3, 1);
        if (Hidden >= 0)
            Grid->HideColumn(Hidden);
        std::vector<TPoint> Seen;
        At(0, 2);
        for (WORD Key : { VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT }) {
            Press(Key);
            Seen.push_back(Focus());
        }
        return Seen;
    };
    const std::vector<TPoint> Plain = Walk(-1);
    EXPECT_EQ(Plain[0], TPoint(1, 2)) << "into the area";
    EXPECT_EQ(Walk(2), Plain);
    EXPECT_EQ(Walk(3), Plain) << "the area's last stored column hidden";
}

// A focus left on a covered cell (a merge made over it) stays there under a
// key that moves nothing, a modifier or a clipboard short cut: handing it
// on to the area's base would select the base's row too, and a cut of the
// selected rows would then empty a row the user did not select. An arrow
// still leaves the area and selects the row it lands on alone.
TEST_F(KeyGrid, AKeyThatMovesNothingLeavesTheFocusAndTheSelectedRows)
{
    Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    struct Case {
        const char* Name;
        WORD Key;
        bool Shift, Ctrl;
        TPoint Focus;
        std::vector<int> Selected;
    } const Cases[] = {
        { "Ctrl+X", 'X', false, true, { 1, 4 }, { 8 } },
        { "Ctrl+C", 'C', false, true, { 1, 4 }, { 8 } },
        { "Shift alone", VK_SHIFT, false, false, { 1, 4 }, { 8 } },
        { "Right", VK_RIGHT, false, false, { 3, 4 }, { 4 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        Grid->ClearRowSelect();
        At(1, 4);
        Grid->SetRowSelect(4, false);
        Grid->SetRowSelect(8, true);
        Grid->MergeCells(1, 3, 2, 2);
        ASSERT_EQ(Focus(), TPoint(1, 4));
        Press(C.Key, C.Shift, C.Ctrl);
        EXPECT_EQ(Focus(), C.Focus);
        std::vector<int> Selected;
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowSelect(r))
                Selected.push_back(r);
        EXPECT_EQ(Selected, C.Selected);
    }
}

// The box a merged area shows is its base's, however it got there: added
// after the merge, there before it, or swapped in from a cell of no area.
// Space on a covered cell works that box where it stands and takes the
// focus there, as typing into the area does; under disjunct rows it flips
// the selection of the row the box stands on, and the click names that
// cell.
TEST_F(KeyGrid, SpaceOnACoveredCellWorksTheAreasBoxAtItsBase)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    enum THow { kAddedAfter, kMergedOver, kSwappedIn };
    const struct {
        const char* Name;
        THow How;
        int SpanY;
        TPoint Pressed;
    } Cases[] = {
        { "added after the merge", kAddedAfter, 0, { 2, 3 } },
        { "merged over", kMergedOver, 0, { 2, 3 } },
        { "swapped in", kSwappedIn, 0, { 2, 3 } },
        { "two rows, pressed below the base", kSwappedIn, 1, { 2, 4 } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        Grid->ClearRowSelect();
        for (int c = 1; c < 6; ++c)
            Grid->RemoveCheckBox(c, 3);
        Grid->SetCells(1, 3, u"base");
        Grid->SetCells(5, 3, u"other");
        if (C.How == kMergedOver)
            Grid->AddCheckBox(1, 3, false, false);
        if (C.How == kSwappedIn)
            Grid->AddCheckBox(5, 3, false, false);
        Grid->MergeCells(1, 3, 2, C.SpanY + 1);
        if (C.How == kAddedAfter)
            Grid->AddCheckBox(1, 3, false, false);
        if (C.How == kSwappedIn)
            Grid->SwapCells({ 1, 3 }, { 5, 3 });
        std::vector<TPoint> Clicks;
        Grid->OnCheckBoxClick = [&](TObject*, int ACol, int ARow, bool) { Clicks.push_back(TPoint(ACol, ARow)); };
        At(C.Pressed.X, C.Pressed.Y);
        Press(VK_SPACE);
        bool State = false;
        ASSERT_TRUE(Grid->GetCheckBoxState(1, 3, State));
        EXPECT_TRUE(State);
        EXPECT_EQ(Focus(), TPoint(1, 3));
        EXPECT_EQ(Clicks, std::vector<TPoint> { TPoint(1, 3) });
        EXPECT_TRUE(Grid->GetRowSelect(3));
        EXPECT_FALSE(Grid->GetRowSelect(4));
        // The area stands where it was, with its marks.
        EXPECT_EQ(Grid->CellSpan(1, 3), TPoint(1, C.SpanY));
        EXPECT_FALSE(Grid->IsBaseCell(2, 3));
        EXPECT_EQ(Grid->GetCells(2, 3), C.How == kSwappedIn ? u"other" : u"base");
        Grid->OnCheckBoxClick = nullptr;
    }
}

// Where the area's first cell in view stands on a disabled row, that row
// refuses the focus, which stays on the covered cell a program put it on.
// Space still works the box the area shows, and its row is the one marked
// modified and the one the click names, not the row the key was pressed
// on; the selection flips where the focus stands.
TEST_F(KeyGrid, SpaceOnACoveredCellMarksTheBoxsRowWhereItRefusesTheFocus)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    Grid->GetShowModified()->SetEnabled(true);
    // Rows as shown, and as stored where they differ (the flags and the
    // boxes are kept by stored row; the selection here by shown row).
    const struct {
        const char* Name;
        bool HideBase; // stored row 3 hidden: the area shows from stored row 4
        int Pressed, PressedStored;
        int Box, BoxStored;
    } Cases[] = {
        { "base disabled, pressed on the next row", false, 4, 4, 3, 3 },
        { "base disabled, pressed on the last row", false, 5, 5, 3, 3 },
        { "base hidden, first row in view disabled", true, 4, 5, 3, 4 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnHideRowsAll();
        Grid->SplitAllCells();
        Grid->ClearRowSelect();
        Grid->ClearModifiedRows();
        // Each row has its box, as in a column of boxes: the area shows its
        // first cell's in view.
        for (int r = 3; r <= 5; ++r) {
            Grid->SetRowEnabled(r, true);
            Grid->RemoveCheckBox(1, r);
            Grid->AddCheckBox(1, r, false, false);
        }
        Grid->MergeCells(1, 3, 2, 3);
        if (C.HideBase)
            Grid->HideRow(3);
        Grid->SetRowEnabled(C.BoxStored, false);
        std::vector<TPoint> Clicks;
        Grid->OnCheckBoxClick = [&](TObject*, int ACol, int ARow, bool) { Clicks.push_back(TPoint(ACol, ARow)); };
        At(2, C.Pressed);
        Press(VK_SPACE);
        Grid->OnCheckBoxClick = nullptr;
        std::vector<bool> States;
        for (int r = 3; r <= 5; ++r) {
            bool State = false;
            ASSERT_TRUE(Grid->GetCheckBoxState(1, r, State));
            States.push_back(State);
        }
        std::vector<bool> Want(3, false);
        Want[std::size_t(C.BoxStored - 3)] = true;
        EXPECT_EQ(States, Want);
        EXPECT_EQ(Focus(), TPoint(2, C.Pressed));
        EXPECT_EQ(Clicks, std::vector<TPoint> { TPoint(1, C.Box) });
        EXPECT_TRUE(Grid->GetRowModified(C.BoxStored));
        EXPECT_FALSE(Grid->GetRowModified(C.PressedStored));
        EXPECT_FALSE(Grid->GetRowSelect(C.Box));
        EXPECT_TRUE(Grid->GetRowSelect(C.Pressed));
    }
}

// A button at an area's base answers Space and Enter from a covered cell
// the same way: at the base, the focus going there.
TEST_F(KeyGrid, KeysOnACoveredCellPressTheAreasButtonAtItsBase)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    for (WORD Key : { WORD(VK_SPACE), WORD(VK_RETURN) }) {
        SCOPED_TRACE(Key);
        Grid->SplitAllCells();
        Grid->RemoveButton(1, 3);
        Grid->MergeCells(1, 3, 2, 2);
        Grid->AddButton(1, 3, 20, 16, u"Go", haLeft, vaTop);
        std::vector<TPoint> Clicks;
        Grid->OnButtonClick = [&](TObject*, int ACol, int ARow) { Clicks.push_back(TPoint(ACol, ARow)); };
        At(2, 4);
        Press(Key);
        EXPECT_EQ(Focus(), TPoint(1, 3));
        EXPECT_EQ(Clicks, std::vector<TPoint> { TPoint(1, 3) });
        Grid->OnButtonClick = nullptr;
    }
}

// Space on a covered cell works the control its area shows, the one at the
// area's base, and its event names that cell, as for a check box: also where
// the base's row is disabled and the focus stays on the covered cell. A
// radio button is set once in its group: the area's other cells show the
// same button and do not turn it off again.
TEST_F(KeyGrid, SpaceOnACoveredCellWorksTheAreasControl)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    enum TKind { kButton, kRadioGroup, kColumnRadios, kRowRadios };
    const struct {
        const char* Name;
        TKind Kind;
        bool BaseDisabled;
    } Cases[] = {
        { "button", kButton, false },
        { "button, base row disabled", kButton, true },
        { "radio group", kRadioGroup, false },
        { "radio group, base row disabled", kRadioGroup, true },
        { "radio buttons in a column", kColumnRadios, false },
        { "radio buttons in a column, base row disabled", kColumnRadios, true },
        { "radio buttons in a row", kRowRadios, false },
        { "radio buttons in a row, base row disabled", kRowRadios, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        for (int r = 3; r <= 5; ++r) {
            Grid->SetRowEnabled(r, true);
            for (int c = 1; c <= 4; ++c) {
                Grid->RemoveButton(c, r);
                Grid->RemoveRadio(c, r);
                Grid->RemoveRadioButton(c, r);
                Grid->SetCells(c, r, u"");
            }
        }
        // The area covers columns 1 and 2 of rows 3 and 4; the other button
        // of its group, checked, stands outside it.
        switch (C.Kind) {
        case kButton: Grid->AddButton(1, 3, 20, 16, u"Go", haLeft, vaTop); break;
        case kRadioGroup: {
            TStrings* Items = Grid->CreateRadio(1, 3, 0, 0);
            Items->Add(u"a");
            Items->Add(u"b");
            Items->Add(u"c");
            break;
        }
        case kColumnRadios:
            Grid->AddRadioButtonGroup(1, 3, rgCol, false);
            Grid->AddRadioButtonGroup(1, 5, rgCol, true);
            break;
        case kRowRadios:
            Grid->AddRadioButtonGroup(1, 3, rgRow, false);
            Grid->AddRadioButtonGroup(4, 3, rgRow, true);
            break;
        }
        Grid->MergeCells(1, 3, 2, 2);
        Grid->SetRowEnabled(3, !C.BaseDisabled);
        std::vector<TPoint> Clicks;
        int Index = -1;
        Grid->OnButtonClick = [&](TObject*, int ACol, int ARow) { Clicks.push_back(TPoint(ACol, ARow)); };
        Grid->OnRadioButtonClick = [&](TObject*, int ACol, int ARow) { Clicks.push_back(TPoint(ACol, ARow)); };
        Grid->OnRadioClick = [&](TObject*, int ACol, int ARow, int AIdx) {
            Clicks.push_back(TPoint(ACol, ARow));
            Index = AIdx;
        };
        At(2, 4);
        Press(VK_SPACE);
        Grid->OnButtonClick = nullptr;
        Grid->OnRadioButtonClick = nullptr;
        Grid->OnRadioClick = nullptr;
        EXPECT_EQ(Focus(), C.BaseDisabled ? TPoint(2, 4) : TPoint(1, 3));
        EXPECT_EQ(Clicks, std::vector<TPoint> { TPoint(1, 3) });
        switch (C.Kind) {
        case kButton: break;
        case kRadioGroup: {
            int Stored = -1;
            EXPECT_TRUE(Grid->GetRadioIdx(1, 3, Stored));
            EXPECT_EQ(Stored, 1);
            EXPECT_EQ(Index, 1);
            EXPECT_EQ(Grid->GetCells(1, 3), u"b");
            break;
        }
        case kColumnRadios:
            EXPECT_TRUE(Grid->IsRadioButtonChecked(1, 3));
            EXPECT_FALSE(Grid->IsRadioButtonChecked(1, 5));
            break;
        case kRowRadios:
            EXPECT_TRUE(Grid->IsRadioButtonChecked(1, 3));
            EXPECT_FALSE(Grid->IsRadioButtonChecked(4, 3));
            break;
        }
    }
}

// Delete with AllowDeleteCells empties the cells a user may change: a
// read-only cell in the selection keeps its text and its flag (a merged
// area based on one keeps all of it), while the program's own ClearRect
// still empties it.
TEST_F(KeyGrid, DeleteCellsLeavesReadOnlyCells)
{
    Grid->GetNavigation()->SetAllowDeleteCells(true);
    for (int c = 1; c < 5; ++c)
        Grid->SetCells(c, 2, u"c" + IntToStr(c));
    Grid->SetReadOnly(2, 2, true);
    Grid->MergeCells(3, 2, 2, 1);
    Grid->SetReadOnly(3, 2, true);
    Grid->SetSelection(TGridRect { 1, 2, 4, 2 });
    Press(VK_DELETE);
    std::vector<String> Row;
    for (int c = 1; c < 5; ++c)
        Row.push_back(Grid->GetCells(c, 2));
    EXPECT_EQ(Row, (std::vector<String> { u"", u"c2", u"c3", u"c3" }));
    EXPECT_TRUE(Grid->GetReadOnly(2, 2));
    EXPECT_TRUE(Grid->IsMergedCell(4, 2));

    Grid->ClearRect(1, 2, 4, 2);
    EXPECT_EQ(Grid->GetCells(2, 2), u"");
    EXPECT_FALSE(Grid->GetReadOnly(2, 2));
}

// The focus cell made read-only while the grid is in editing mode: the
// first key typed into the editable cell the focus goes to next opens its
// editor and lands there, as on any other cell.
TEST_F(KeyGrid, TypingAfterTheFocusCellBecameReadOnlyKeepsEveryKey)
{
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    At(2, 2);
    Grid->SetReadOnly(2, 2, true);
    Other->SetFocus();
    Application->ProcessMessages();
    Grid->SetFocus();
    Application->ProcessMessages();
    At(1, 2);
    for (const char16_t* Key : { u"b", u"c" }) {
        Headless::Type(Key);
        Application->ProcessMessages();
    }
    Press(VK_RETURN);
    EXPECT_EQ(Grid->GetCells(1, 2), u"bc");
}
