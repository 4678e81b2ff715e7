// The grid's typed cell editors, headless, with keys typed through the same
// message path as real input: how each commits, leaves by Tab, Enter or
// focus, the spin's page keys, the combo's completion, wheel and arrows,
// the check box and button, the edit-button rules, the unit editor, the
// date picker's field advance, and the date-and-time editor's rules over a
// picker double.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/grid/core/LocaleGuard.h"

namespace {

std::string U8(const String& S) { return StringToUtf8(S); }

// A grid of 5 x 10 cells with editing on, on a shown form with an edit
// beside it; every cell's editor kind is Kind.
struct TypedEditors : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TEdit* Other = nullptr;
    TEditorType Kind = edNormal;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(5);
        Grid->SetRowCount(10);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->OnGetEditorType = [this](TObject*, int, int, TEditorType& AEditor) { AEditor = Kind; };
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(520, 10, 100, 24);
        Form->Show();
        Pump();
    }
    void TearDown() override { Form.reset(); }
    static void Pump() { Headless::PumpUntilIdle(); }
    static void Press(WORD Vk, bool Shift = false, bool Ctrl = false)
    {
        Headless::Key(Vk, Shift, Ctrl);
        Pump();
    }
    static void TypeText(const String& Text)
    {
        Headless::Type(Text);
        Pump();
    }
    size_t Beeps() { return Session.Backend().GetBeeps().size(); }
    std::string Cell(int c, int r) { return U8(Grid->GetCells(c, r)); }

    // Opens the editor of AKind on (c, r) holding Text.
    TWinControl* Open(TEditorType AKind, int c, int r, const String& Text)
    {
        Kind = AKind;
        Grid->SetCells(c, r, Text);
        Grid->MoveColRow(c, r + 1, true, true);
        Grid->MoveColRow(c, r, true, true);
        Grid->SetFocus();
        Pump();
        Grid->ShowInplaceEdit();
        Pump();
        switch (AKind) {
        case edSpinEdit: case edFloatSpinEdit: return Grid->GetSpinEdit();
        case edComboEdit: case edComboList: return Grid->GetCombobox();
        case edCheckBox: return Grid->GetCheckEditor();
        case edButton: return Grid->GetGridButtonEditor();
        case edEditBtn: case edNumericEditBtn: case edFloatEditBtn: return Grid->GetEditBtnEditor();
        case edUnitEditBtn: return Grid->GetUnitEditBtnEditor();
        case edDateEdit: case edTimeEdit: return Grid->GetDateTimePicker();
        default: return nullptr;
        }
    }
};

} // namespace

// ---- the rules every editor shares ----

TEST_F(TypedEditors, EachEditorCommitsOnEnterTabAndFocusLoss)
{
    LocaleGuard Locale { LocaleGuard::DotDecimal };
    struct Case {
        TEditorType Kind;
        String Start;
        std::function<void(TWinControl*)> Change;
        const char* Stored;
        bool TabMoves;  // Tab under goTabs stores and moves to the next column
    };
    const Case Cases[] = {
        { edSpinEdit, u"5", [](TWinControl* C) { static_cast<TGridSpin*>(C)->SetValue(7); }, "7", true },
        { edComboEdit, u"a", [](TWinControl* C) { static_cast<TGridCombo*>(C)->SetText(u"beta"); }, "beta", true },
        { edComboList, u"alpha", [](TWinControl* C) { static_cast<TGridCombo*>(C)->SetItemIndex(2); }, "gamma", true },
        { edCheckBox, u"N", [](TWinControl* C) { static_cast<TGridCheckBox*>(C)->SetChecked(true); }, "Y", false },
        { edEditBtn, u"x", [](TWinControl* C) { C->SetText(u"typed"); }, "typed", true },
        { edUnitEditBtn, u"3 kg", [](TWinControl* C) { C->SetText(u"4"); }, "4kg", true },
        { edDateEdit, u"", [](TWinControl* C) { static_cast<TGridDatePicker*>(C)->SetDate(EncodeDate(2024, 2, 29)); },
            nullptr, true },
    };
    const std::string DateText = U8(DateToStr(EncodeDate(2024, 2, 29)));
    for (const char16_t* Item : { u"alpha", u"beta", u"gamma" })
        Grid->AddComboString(Item);
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        const std::string Want = C.Stored ? C.Stored : DateText;
        if (C.Kind == edUnitEditBtn) {
            auto* Unit = static_cast<TGridUnitEditBtn*>(Grid->GetUnitEditBtnEditor());
            TStringList Units;
            Units.Add(u"kg");
            Units.Add(u"g");
            Unit->SetUnits(&Units);
        }
        // Enter commits and ends the edit.
        TWinControl* E = Open(C.Kind, 1, 1, C.Start);
        ASSERT_NE(E, nullptr);
        ASSERT_TRUE(E->GetVisible());
        ASSERT_TRUE(Grid->EditMode);
        C.Change(E);
        Press(VK_RETURN);
        Pump();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_FALSE(E->GetVisible());
        EXPECT_EQ(Cell(1, 1), Want);

        // Leaving by the focus stores as well.
        E = Open(C.Kind, 1, 2, C.Start);
        C.Change(E);
        Other->SetFocus();
        Pump();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(Cell(1, 2), Want);

        // Tab under goTabs: stored, and the focus goes on to the next column.
        if (C.TabMoves) {
            Grid->SetOptions(Grid->GetOptions() + TGridOptions { goTabs });
            E = Open(C.Kind, 1, 3, C.Start);
            C.Change(E);
            Press(VK_TAB);
            Pump();
            EXPECT_EQ(Cell(1, 3), Want);
            EXPECT_EQ(Grid->GetCol(), 2);
            EXPECT_EQ(Grid->GetRow(), 3);
            Grid->HideInplaceEdit();
            Grid->SetOptions(Grid->GetOptions() - TGridOptions { goTabs });
        }
    }
}

// Under AdvanceOnEnter and AdvanceAutoEdit a key that ends the edit and
// takes the focus to another cell opens that cell's editor, Up and Down as
// Enter; a key that leaves the focus where it was ends the edit.
TEST_F(TypedEditors, LeavingForAnotherCellOpensItsEditor)
{
    struct Case {
        const char* Name;
        TEditorType Kind;
        WORD Key;
        TPoint Focus;
        bool Edits;
    };
    const Case Cases[] = {
        { "spin, Down", edSpinEdit, VK_DOWN, { 1, 3 }, true },
        { "spin, Up", edSpinEdit, VK_UP, { 1, 1 }, true },
        { "spin, Enter", edSpinEdit, VK_RETURN, { 2, 2 }, true },
        { "spin, Esc", edSpinEdit, VK_ESCAPE, { 1, 2 }, false },
        { "combo, Down", edComboEdit, VK_DOWN, { 1, 3 }, true },
        { "combo, Up", edComboEdit, VK_UP, { 1, 1 }, true },
        { "combo, Page Down", edComboEdit, VK_NEXT, { 1, 2 }, false },
        { "edit button, Down", edEditBtn, VK_DOWN, { 1, 3 }, true },
        { "edit button, Up", edEditBtn, VK_UP, { 1, 1 }, true },
        { "edit button, Enter", edEditBtn, VK_RETURN, { 2, 2 }, true },
        { "edit button, Esc", edEditBtn, VK_ESCAPE, { 1, 2 }, false },
        { "date picker, Enter", edDateEdit, VK_RETURN, { 2, 2 }, true },
        { "date picker, Page Down", edDateEdit, VK_NEXT, { 1, 2 }, false },
    };
    Grid->GetNavigation()->SetAdvanceOnEnter(true);
    Grid->GetNavigation()->SetAdvanceAutoEdit(true);
    Grid->AddComboString(u"5");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TWinControl* E = Open(C.Kind, 1, 2, u"5");
        ASSERT_NE(E, nullptr);
        ASSERT_TRUE(Grid->EditMode);
        Press(C.Key);
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), C.Focus);
        EXPECT_EQ(Grid->EditMode, C.Edits);
        EXPECT_EQ(E->GetVisible(), C.Edits);
        Grid->HideInplaceEdit();
        Pump();
    }
}

TEST_F(TypedEditors, ARefusedCommitKeepsTheEditorOpenWithTheValidatedText)
{
    Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) {
        Valid = Value != u"bad";
    };
    TWinControl* E = Open(edEditBtn, 1, 1, u"good");
    E->SetText(u"bad");
    Press(VK_RETURN);
    Pump();
    EXPECT_TRUE(Grid->EditMode);
    EXPECT_TRUE(E->GetVisible());
    EXPECT_TRUE(Grid->GetNoAutoAdvance());
    Grid->HideInplaceEdit();
}

// ---- spin ----

TEST_F(TypedEditors, SpinPageKeysStepWithinLimitsAndReportTheDirection)
{
    std::vector<std::pair<int, bool>> Clicks;
    Grid->OnSpinClick = [&](TObject*, int, int, int Value, bool Up) { Clicks.emplace_back(Value, Up); };
    auto* Spin = static_cast<TGridSpin*>(Open(edSpinEdit, 1, 1, u"100"));
    ASSERT_NE(Spin, nullptr);
    EXPECT_EQ(Spin->GetValue(), 100);
    Press(VK_PRIOR);
    EXPECT_EQ(Spin->GetValue(), 100);
    Press(VK_NEXT);
    EXPECT_EQ(Spin->GetValue(), 99);
    Press(VK_HOME);
    EXPECT_EQ(Spin->GetValue(), 100);
    const std::vector<std::pair<int, bool>> Want { { 100, true }, { 99, false }, { 100, true } };
    EXPECT_EQ(Clicks, Want);

    // Esc brings back the text the edit began with, and that is stored.
    Press(VK_NEXT);
    Press(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Cell(1, 1), "100");
}

// Equal limits are no limits: the page keys step freely and Home and End
// keep the value.
TEST_F(TypedEditors, SpinWithEqualLimitsHasNoLimit)
{
    auto* Spin = static_cast<TGridSpin*>(Grid->GetSpinEdit());
    Spin->SetMinValue(0);
    Spin->SetMaxValue(0);
    Open(edSpinEdit, 1, 1, u"5");
    EXPECT_EQ(Spin->GetValue(), 5);
    Press(VK_PRIOR);
    EXPECT_EQ(Spin->GetValue(), 6);
    Press(VK_HOME);
    EXPECT_EQ(Spin->GetValue(), 6);
    Press(VK_END);
    EXPECT_EQ(Spin->GetValue(), 6);
    Press(VK_NEXT);
    Press(VK_NEXT);
    EXPECT_EQ(Spin->GetValue(), 4);
    Grid->HideInplaceEdit();
    EXPECT_EQ(Cell(1, 1), "4");
}

// The emptied cell is the edited one, also with a hidden column to its
// left (the display column then differs from the stored one).
TEST_F(TypedEditors, SpinWithAllowEmptyValueStoresAnEmptyCell)
{
    auto* Spin = static_cast<TGridSpin*>(Grid->GetSpinEdit());
    Spin->SetAllowEmptyValue(true);
    Open(edSpinEdit, 1, 1, u"5");
    Spin->SetText(u" ");
    Grid->HideInplaceEdit();
    EXPECT_EQ(Cell(1, 1), "");

    Grid->SetCells(1, 2, u"hidden");
    Grid->SetCells(2, 2, u"7");
    Grid->HideColumn(1);
    Grid->MoveColRow(1, 3, true, true);
    Grid->MoveColRow(1, 2, true, true);
    Grid->SetFocus();
    Pump();
    Grid->ShowInplaceEdit();
    Pump();
    ASSERT_TRUE(Spin->GetVisible());
    EXPECT_EQ(Spin->GetValue(), 7);
    Spin->SetText(u"");
    Grid->HideInplaceEdit();
    EXPECT_EQ(Cell(2, 2), "");
    EXPECT_EQ(Cell(1, 2), "hidden");
}

// ---- combo ----

TEST_F(TypedEditors, ComboCompletesFromItsItemsUntilBackspace)
{
    Grid->SetLookup(true);
    for (const char16_t* Item : { u"Boston", u"New York", u"Newark" })
        Grid->AddComboString(Item);
    auto* Combo = static_cast<TGridCombo*>(Open(edComboEdit, 1, 1, u""));
    ASSERT_NE(Combo, nullptr);
    ASSERT_NE(Combo->GetEditControl(), nullptr);
    TypeText(u"ne");
    Pump();
    EXPECT_EQ(U8(Combo->GetText()), "new York");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetEditControl()->GetSelStart(), 2);
    EXPECT_EQ(U8(Combo->GetEditControl()->GetSelText()), "w York");
    // Backspace removes the completed tail and completes nothing.
    Press(VK_BACK);
    Pump();
    EXPECT_EQ(U8(Combo->GetText()), "ne");
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Cell(1, 1), "ne");
}

// A long item is completed whole.
TEST_F(TypedEditors, ComboCompletionKeepsALongItemWhole)
{
    Grid->SetLookup(true);
    const String Long = u"x" + String(300, u'y');
    Grid->AddComboString(Long);
    auto* Combo = static_cast<TGridCombo*>(Open(edComboEdit, 1, 1, u""));
    TypeText(u"x");
    Pump();
    EXPECT_EQ(Combo->GetText(), Long);
    Grid->HideInplaceEdit();
}

TEST_F(TypedEditors, ComboWheelStopsAtTheLastItemWithoutEvents)
{
    for (const char16_t* Item : { u"one", u"two" })
        Grid->AddComboString(Item);
    std::vector<int> Changes;
    Grid->OnComboChange = [&](TObject*, int, int, int Index, const String&) { Changes.push_back(Index); };
    auto* Combo = static_cast<TGridCombo*>(Open(edComboList, 1, 1, u"one"));
    ASSERT_EQ(Combo->GetItemIndex(), 0);
    Combo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    Combo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    Combo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
    EXPECT_EQ(Combo->GetItemIndex(), 0);
    EXPECT_EQ(Changes, (std::vector<int> { 1, 0 }));
    Grid->HideInplaceEdit();
}

// Typing reports the shown column in every editor, past a hidden column
// too; only the combo's wheel step reports the stored one.
TEST_F(TypedEditors, TypingReportsTheShownColumnAndTheComboWheelTheStoredOne)
{
    for (const char16_t* Item : { u"one", u"two" })
        Grid->AddComboString(Item);
    Grid->HideColumn(1);
    std::vector<int> Columns;
    Grid->OnEditChange = [&](TObject*, int ACol, int, const String&) { Columns.push_back(ACol); };
    for (TEditorType Kind : { edNormal, edSpinEdit, edComboEdit }) {
        SCOPED_TRACE(int(Kind));
        Open(Kind, 2, 1, u"");
        ASSERT_EQ(Grid->GetRealCol(), 3);
        Columns.clear();
        TypeText(u"2");
        EXPECT_FALSE(Columns.empty());
        for (int Col : Columns)
            EXPECT_EQ(Col, 2);
        Grid->HideInplaceEdit();
    }
    auto* Combo = static_cast<TGridCombo*>(Open(edComboEdit, 2, 1, u""));
    Columns.clear();
    Combo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(Columns, std::vector<int> { 3 });
    Grid->HideInplaceEdit();
}

// A pick from the combo's list reports the item, by the mouse and by a
// typed key, once each; the list reports its opening and closing; with
// DirectComboClose the pick ends the edit and is stored.
TEST_F(TypedEditors, ComboReportsPicksByMouseAndKey)
{
    TObject Tags[3];
    const String Names[] = { u"alpha", u"beta", u"gamma" };
    for (int i = 0; i < 3; ++i)
        Grid->GetComboItems()->AddObject(Names[i], &Tags[i]);
    std::vector<std::string> Log;
    auto At = [](int c, int r) { return std::to_string(c) + "," + std::to_string(r); };
    Grid->OnComboChange = [&](TObject*, int ACol, int ARow, int Index, const String& Text) {
        Log.push_back("change " + At(ACol, ARow) + " " + std::to_string(Index) + " " + U8(Text));
    };
    Grid->OnComboObjectChange = [&](TObject*, int, int, int Index, const String&, TObject* Object) {
        Log.push_back("object " + std::to_string(Index) + (Index >= 0 && Object == &Tags[Index] ? " tag" : " none"));
    };
    Grid->OnComboDropDown = [&](TObject*, int ARow, int ACol) { Log.push_back("drop " + At(ACol, ARow)); };
    Grid->OnComboCloseUp = [&](TObject*, int ARow, int ACol) { Log.push_back("close " + At(ACol, ARow)); };
    auto PickWithTheMouse = [&](TGridCombo* Combo, int Index) {
        const TPoint Button = Combo->ClientToScreen(TPoint(Combo->GetClientWidth() - 4, Combo->GetClientHeight() / 2));
        Headless::Click(Button);
        Pump();
        ASSERT_TRUE(Combo->GetDroppedDown());
        TComboBoxList* List = Combo->GetListControl();
        const int H = Combo->GetItemHeight();
        Headless::Click(List->ClientToScreen(TPoint(10, Index * H + H / 2)));
        Pump();
    };

    auto* Combo = static_cast<TGridCombo*>(Open(edComboList, 2, 1, u"alpha"));
    PickWithTheMouse(Combo, 2);
    EXPECT_EQ(Log, (std::vector<std::string> { "drop 2,1", "change 2,1 2 gamma", "object 2 tag", "close 2,1" }));
    EXPECT_TRUE(Grid->EditMode) << "without DirectComboClose the edit goes on";
    Log.clear();
    // A typed letter picks by the list's type-ahead.
    TypeText(u"b");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Log, (std::vector<std::string> { "change 2,1 1 beta", "object 1 tag" }));
    Grid->HideInplaceEdit();
    EXPECT_EQ(Cell(2, 1), "beta");

    Grid->GetMouseActions()->SetDirectComboClose(true);
    Log.clear();
    Combo = static_cast<TGridCombo*>(Open(edComboList, 2, 2, u"alpha"));
    PickWithTheMouse(Combo, 1);
    EXPECT_EQ(Log, (std::vector<std::string> { "drop 2,2", "change 2,2 1 beta", "object 1 tag", "change 2,2 1 beta",
                       "object 1 tag", "close 2,2" }));
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_FALSE(Combo->GetVisible());
    EXPECT_EQ(Cell(2, 2), "beta");
    EXPECT_TRUE(Grid->Focused());
}

// The grid's combo items are the combo editor's own: items an
// OnGetEditorProp handler puts into the editor are the ones it shows and
// the ones the grid's item operations see.
TEST_F(TypedEditors, ItemsGivenToTheComboEditorAreTheGridsComboItems)
{
    Grid->OnGetEditorProp = [this](TObject*, int, int ARow, TEditLink*) {
        TStrings* Items = static_cast<TGridCombo*>(Grid->GetCombobox())->GetItems();
        Items->Clear();
        Items->Add(u"row " + IntToStr(ARow));
        Items->Add(u"other");
    };
    auto* Combo = static_cast<TGridCombo*>(Open(edComboList, 1, 3, u"other"));
    ASSERT_EQ(Combo->GetItems()->GetCount(), 2);
    EXPECT_EQ(Combo->GetItems()->GetStrings(0), u"row 3");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Grid->GetComboCount(), 2);
    EXPECT_TRUE(Grid->SetComboSelectionString(u"row 3"));
    Grid->HideInplaceEdit();
}

// Under DirectEdit with DirectComboDrop the opening combo reports the
// selection, as a click that selects would; otherwise it reports nothing.
TEST_F(TypedEditors, ADirectlyDroppedComboReportsTheSelection)
{
    Grid->AddComboString(u"one");
    std::vector<TGridRect> Reported;
    Grid->OnSelectionChanged = [&](TObject*, int L, int T, int R, int B) { Reported.push_back(TGridRect { L, T, R, B }); };
    for (bool Direct : { false, true }) {
        SCOPED_TRACE(Direct);
        Grid->GetMouseActions()->SetDirectEdit(Direct);
        Grid->GetMouseActions()->SetDirectComboDrop(Direct);
        Kind = edComboEdit;
        Grid->MoveColRow(2, 3, true, true);
        Grid->SetFocus();
        Pump();
        Reported.clear();
        Grid->ShowInplaceEdit();
        Pump();
        ASSERT_TRUE(Grid->EditMode);
        const std::vector<TGridRect> Want = Direct ? std::vector<TGridRect> { TGridRect { 2, 3, 2, 3 } } : std::vector<TGridRect> {};
        EXPECT_EQ(Reported, Want);
        Grid->HideInplaceEdit();
    }
}

TEST_F(TypedEditors, ComboUpWithoutComboGetUpDownMovesTheFocusOnce)
{
    Grid->GetNavigation()->SetComboGetUpDown(false);
    Grid->AddComboString(u"one");
    Open(edComboEdit, 1, 4, u"one");
    Press(VK_UP);
    Pump();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Grid->GetRow(), 3);
    EXPECT_EQ(Cell(1, 4), "one");
}

TEST_F(TypedEditors, ComboSizesItsDropDownToTheWidestItem)
{
    Grid->AddComboString(u"a");
    Grid->AddComboString(u"a much longer item than the cell is wide");
    Grid->AddComboString(u"b");
    auto* Combo = static_cast<TGridCombo*>(Open(edComboList, 1, 1, u"a"));
    const int TW = Grid->GetCanvas()->TextWidth(u"a much longer item than the cell is wide");
    ASSERT_GT(TW, Combo->GetWidth() - 5);
    Combo->SizeDropDownWidth();
    EXPECT_EQ(Combo->GetDroppedWidth(), TW + 8);
    Grid->HideInplaceEdit();
}

// ---- check box and button ----

TEST_F(TypedEditors, CheckBoxSpaceTogglesAndLeftEndsTheEditInPlace)
{
    auto* Box = static_cast<TGridCheckBox*>(Open(edCheckBox, 2, 2, u"N"));
    ASSERT_NE(Box, nullptr);
    EXPECT_FALSE(Box->GetChecked());
    Press(VK_SPACE);
    Pump();
    EXPECT_TRUE(Box->GetChecked());
    Press(VK_LEFT);
    Pump();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Cell(2, 2), "Y");
}

TEST_F(TypedEditors, ButtonReleaseTakesTheEllipsisTextAndFiresTheButtonClick)
{
    Grid->OnEllipsClick = [](TObject*, int, int, String& S) { S = S + u"!"; };
    std::vector<std::pair<int, int>> Clicked;
    Grid->OnButtonClick = [&](TObject*, int c, int r) { Clicked.emplace_back(c, r); };
    TWinControl* Button = Open(edButton, 1, 1, u"go");
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(U8(Button->GetText()), "go");
    const TPoint Centre = Button->ClientToScreen(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2));
    Headless::Click(Centre);
    Pump();
    EXPECT_EQ(U8(Button->GetText()), "go!");
    EXPECT_EQ(Cell(1, 1), "go!");
    EXPECT_EQ(Clicked, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    Grid->HideInplaceEdit();
}

// ---- edit with button, unit ----

TEST_F(TypedEditors, FloatEditButtonMinusRulesAndCtrlPassesOnce)
{
    LocaleGuard Locale { LocaleGuard::DotDecimal };
    struct Case {
        const char16_t* Text;
        int Caret;
        const char* After;
        bool Beeps;
    };
    const Case Cases[] = {
        { u"12", 1, "12", true },   // "-" in the middle of a number
        { u"12", 0, "-12", false }, // at caret 0 the sign goes in front
        { u"-12", 0, "-12", true }, // one sign is enough
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(U8(C.Text));
        auto* Edit = static_cast<TGridEditBtn*>(Open(edFloatEditBtn, 1, 1, C.Text));
        Edit->SetSel(C.Caret, C.Caret);
        const size_t Before = Beeps();
        TypeText(u"-");
        Pump();
        EXPECT_EQ(U8(Edit->GetText()), C.After);
        EXPECT_EQ(Beeps() > Before, C.Beeps);
        Grid->HideInplaceEdit();
    }
    // Ctrl+H deletes one character, not two.
    auto* Edit = static_cast<TGridEditBtn*>(Open(edFloatEditBtn, 1, 1, u"123"));
    Edit->SetSel(3, 3);
    Press('H', false, true);
    Pump();
    EXPECT_EQ(U8(Edit->GetText()), "12");
    Grid->HideInplaceEdit();
}

TEST_F(TypedEditors, StopEditAfterClickClosesWithTheEllipsisValue)
{
    Grid->OnEllipsClick = [](TObject*, int, int, String& S) { S = u"chosen"; };
    auto* Edit = static_cast<TGridEditBtn*>(Grid->GetEditBtnEditor());
    Edit->SetStopEditAfterClick(true);
    Open(edEditBtn, 1, 1, u"x");
    Edit->ClickButton(Edit->GetButton());
    Pump();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Cell(1, 1), "chosen");
}

TEST_F(TypedEditors, EditButtonCompletionKeepsTheWholeLookupItem)
{
    Grid->SetLookup(true);
    const String Long = u"ab" + String(300, u'c');
    Grid->GetLookupItems()->Add(Long);
    auto* Edit = static_cast<TGridEditBtn*>(Open(edEditBtn, 1, 1, u""));
    TypeText(u"a");
    Pump();
    EXPECT_EQ(Edit->GetText(), Long);
    EXPECT_EQ(Edit->GetSelStart(), 1);
    Grid->HideInplaceEdit();
}

TEST_F(TypedEditors, UnitEditorSplitsAndJoinsTheUnitOnEnterAndTab)
{
    auto* Unit = static_cast<TGridUnitEditBtn*>(Grid->GetUnitEditBtnEditor());
    TStringList Units;
    Units.Add(u"cm");
    Units.Add(u"m");
    Unit->SetUnits(&Units);
    Open(edUnitEditBtn, 1, 1, u"12cm");
    EXPECT_EQ(U8(Unit->GetText()), "12");
    EXPECT_EQ(U8(Unit->GetUnitID()), "cm");
    Unit->SetText(u"15");
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Cell(1, 1), "15cm");
    // Enter under AdvanceOnEnter moves on to the next cell.
    Grid->GetNavigation()->SetAdvanceOnEnter(true);
    Grid->GetNavigation()->SetAdvanceAutoEdit(false);
    Open(edUnitEditBtn, 1, 2, u"3m");
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Cell(1, 2), "3m");
    EXPECT_NE(std::make_pair(Grid->GetCol(), Grid->GetRow()), std::make_pair(1, 2));
}

// ---- date picker ----

TEST_F(TypedEditors, DatePickerDigitsMoveOnToTheNextFieldUnlessInTheLastOne)
{
    auto* Picker = static_cast<TGridDatePicker*>(Grid->GetDateTimePicker());
    Picker->SetFormat(u"dd/MM/yyyy");
    Open(edDateEdit, 1, 1, u"");
    Picker->SetDateTime(EncodeDate(2024, 3, 15));
    ASSERT_EQ(Picker->GetFieldIndex(), 0);
    TypeText(u"2");
    TypeText(u"0");
    Pump();
    // The day changed: "DTPShiftFocus" moved the caret to the month.
    EXPECT_EQ(Picker->GetFieldIndex(), 1);
    // In the year, the last field of the format, the caret stays.
    Press(VK_RIGHT);
    Pump();
    ASSERT_EQ(Picker->GetFieldIndex(), 2);
    TypeText(u"2");
    Pump();
    EXPECT_EQ(Picker->GetFieldIndex(), 2);
    Grid->HideInplaceEdit();
}

// ---- the date-and-time editor's rules, over a picker double ----

namespace {

struct PickerDouble : IGridDateTimePicker {
    TDateTime Value = 0;
    bool TimeFocused = false;
    TDateTime PickerDateTime() override { return Value; }
    void PickerSetDateTime(TDateTime V) override { Value = V; }
    void PickerLoad(TDateTime V) override { Value = V; }
    bool PickerChecked() override { return true; }
    bool TimePartFocused() override { return TimeFocused; }
    int PickerMinimumWidth() override { return -1; }
};

} // namespace

TEST_F(TypedEditors, DateTimeEditorKeysTabOutOfTheTimePartAndEscRestores)
{
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goTabs });
    Grid->MoveColRow(1, 1, true, true);
    PickerDouble Picker;
    Picker.Value = EncodeDate(2024, 1, 2) + EncodeTime(10, 30, 0, 0);

    struct Case {
        WORD Key;
        TShiftState Shift;
        bool TimeFocused;
        bool Taken;
    };
    const Case Cases[] = {
        { VK_TAB, {}, false, false },             // date part to time part: the picker's own
        { VK_TAB, { ssShift }, true, false },     // time part back to date part
        { VK_TAB, {}, true, true },               // out of the time part: leaves the cell
        { VK_TAB, { ssShift }, false, true },     // back out of the date part
        { VK_F5, {}, false, false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Key));
        Picker.TimeFocused = C.TimeFocused;
        WORD Key = C.Key;
        EXPECT_EQ(GridDateTimeEditing::KeyDown(Grid, Picker, Key, C.Shift), C.Taken);
        EXPECT_EQ(Key == 0, C.Taken);
        Grid->MoveColRow(1, 1, true, true);
    }
    // Tab out of the time part wrote the picker's value into the cell.
    EXPECT_EQ(Grid->GetCells(1, 1), GridDateTimeEditing::CellText(Picker.Value));
}

TEST_F(TypedEditors, DateTimeEditorEscRestoresTheWholeValueOfTheEditStart)
{
    PickerDouble Picker;
    Picker.Value = EncodeDate(2020, 5, 6) + EncodeTime(8, 0, 0, 0);
    WORD Key = VK_ESCAPE;
    // No edit ran: the start value is what the grid kept, here 0.
    EXPECT_TRUE(GridDateTimeEditing::KeyDown(Grid, Picker, Key, {}));
    EXPECT_EQ(Picker.Value, Grid->GetOriginalDateTime());
}

// ---- the text editor's part of the edit ----

TEST_F(TypedEditors, TextEditorTakesTheCellsRightAlignment)
{
    Grid->OnGetAlignment = [](TObject*, int, int ACol, TAlignment& HA, TVAlignment&) {
        HA = ACol == 2 ? taRightJustify : taLeftJustify;
    };
    Open(edNormal, 2, 1, u"12");
    ASSERT_NE(Grid->GetNormalEdit(), nullptr);
    EXPECT_TRUE(Grid->GetNormalEdit()->GetVAlign());
    Grid->HideInplaceEdit();
    Open(edNormal, 1, 1, u"12");
    EXPECT_FALSE(Grid->GetNormalEdit()->GetVAlign());
    Grid->HideInplaceEdit();
}

TEST_F(TypedEditors, TextEditorReportsFormulaEditing)
{
    struct FormulaGrid : TDedOzovedUrad {
        using TDedOzovedUrad::TDedOzovedUrad;
        std::vector<bool> Calls;
        void FormulaEditing(bool Active) override { Calls.push_back(Active); }
    };
    auto* G = new FormulaGrid(Form.get());
    G->SetParent(Form.get());
    G->SetBounds(10, 320, 300, 100);
    G->SetOptions(G->GetOptions() + TGridOptions { goEditing });
    G->SetFocus();
    Pump();
    G->ShowInplaceEdit();
    Pump();
    G->GetNormalEdit()->SetText(u"");
    G->Calls.clear();
    TypeText(u"=1");
    Press(VK_HOME);
    Press(VK_DELETE);
    Pump();
    EXPECT_EQ(G->Calls, (std::vector<bool> { true, true, false }));
}

TEST_F(TypedEditors, RefusalBalloonShowsOnTheCombosEditField)
{
    Grid->SetInvalidEntryTitle(u"Wrong");
    Grid->SetInvalidEntryText(u"Pick another");
    Grid->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
    auto* Combo = static_cast<TGridCombo*>(Open(edComboEdit, 1, 1, u"a"));
    Combo->SetText(u"b");
    Press(VK_RETURN);
    Pump();
    ASSERT_NE(Combo->GetEditControl(), nullptr);
    EXPECT_TRUE(Combo->GetEditControl()->BalloonShowing());
    EXPECT_EQ(U8(Combo->GetEditControl()->GetBalloonTitle()), "Wrong");
    Grid->OnCellValidate = nullptr;
    Grid->HideInplaceEdit();
}

TEST_F(TypedEditors, AClickThatOpensTheEditorPutsTheCaretUnderTheMouse)
{
    Grid->GetMouseActions()->SetCaretPositioning(true);
    Grid->GetMouseActions()->SetDirectEdit(true);
    Grid->GetNavigation()->SetEditSelectAll(false);
    Grid->SetColWidths(1, 200);
    Grid->SetCells(1, 1, u"abcdefghijklmnop");
    const TRect R = Grid->CellRect(1, 1);
    const int X = R.Left + 2 + Grid->GetCanvas()->TextWidth(u"abcd");
    Headless::Click(Grid->ClientToScreen(TPoint(X, (R.Top + R.Bottom) / 2)));
    Pump();
    TLumInplaceEdit* Edit = Grid->GetNormalEdit();
    ASSERT_NE(Edit, nullptr);
    ASSERT_TRUE(Edit->GetVisible());
    EXPECT_GE(Edit->GetSelStart(), 3);
    EXPECT_LE(Edit->GetSelStart(), 5);
    Grid->HideInplaceEdit();
}

// The cell shows the text as it is typed, in the text editor and in the
// editor controls whose value is a text (the spin's and the edit button's
// EN_CHANGE, the combo's edit change): what a program reads of the cell
// meanwhile is what the edit stores. Esc brings the old text back; Enter
// stores the typed one.
TEST_F(TypedEditors, TheCellFollowsTheTextAsItIsTyped)
{
    Open(edNormal, 1, 1, u"x");
    TypeText(u"yz");
    EXPECT_TRUE(Grid->EditMode);
    EXPECT_EQ(Cell(1, 1), "yz");
    Press(VK_ESCAPE);
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Cell(1, 1), "x");

    for (WORD Key : { WORD(VK_ESCAPE), WORD(VK_RETURN) }) {
        SCOPED_TRACE(Key == VK_RETURN ? "Enter" : "Esc");
        auto* Spin = static_cast<TGridSpin*>(Open(edSpinEdit, 1, 2, u"5"));
        Spin->SetSel(1, 1);
        TypeText(u"7");
        EXPECT_EQ(U8(Spin->GetText()), "57");
        EXPECT_TRUE(Grid->EditMode);
        EXPECT_EQ(Cell(1, 2), "57");
        Press(Key);
        EXPECT_EQ(Cell(1, 2), Key == VK_RETURN ? "57" : "5");

        auto* Combo = static_cast<TGridCombo*>(Open(edComboEdit, 1, 3, u"a"));
        Combo->SetText(String());
        TypeText(u"bc");
        EXPECT_TRUE(Grid->EditMode);
        EXPECT_EQ(Cell(1, 3), "bc");
        Press(Key);
        EXPECT_EQ(Cell(1, 3), Key == VK_RETURN ? "bc" : "a");
    }
}

// The key that opens an editor control is its first character; a key typed
// over a cell that opens no editor (a check box, a read-only cell) starts
// nothing, and an editor opened later, elsewhere, holds its cell's text.
TEST_F(TypedEditors, AKeyThatOpenedNoEditorReachesNoLaterEditor)
{
    Kind = edEditBtn;
    Grid->FocusCell(1, 1);
    Grid->SetFocus();
    Pump();
    TypeText(u"q");
    ASSERT_TRUE(Grid->EditMode);
    EXPECT_EQ(U8(Grid->GetEditBtnEditor()->GetText()), "q");
    Press(VK_ESCAPE);

    Grid->AddCheckBox(2, 4, false, false);
    Grid->SetCells(1, 5, u"c1r5");
    Grid->SetReadOnly(1, 5, true);
    for (const TPoint At : { TPoint(2, 4), TPoint(1, 5) }) {
        SCOPED_TRACE(At.X == 2 ? "a check box" : "a read-only cell");
        Grid->FocusCell(At.X, At.Y);
        Pump();
        TypeText(u"a");
        EXPECT_FALSE(Grid->EditMode);
        TWinControl* Editor = Open(edEditBtn, 3, 2, u"x");
        ASSERT_TRUE(Grid->EditMode);
        EXPECT_EQ(U8(Editor->GetText()), "x");
        EXPECT_EQ(Cell(3, 2), "x");
        Press(VK_ESCAPE);
    }
}

// A time picker with a Format of its own stores its time in that form.
TEST_F(TypedEditors, TimePickerStoresItsTimeInItsFormat)
{
    LocaleGuard Locale { LocaleGuard::DotDecimal };
    auto* Picker = static_cast<TGridDatePicker*>(Grid->GetDateTimePicker());
    struct Case {
        const char16_t* Format;
        std::string Stored;
    };
    const Case Cases[] = { { u"HH:mm", "14:05" }, { u"", U8(TimeToStr(EncodeTime(14, 5, 30, 0))) } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(U8(C.Format));
        Picker->SetFormat(C.Format);
        Open(edTimeEdit, 1, 1, u"");
        Picker->SetTime(EncodeTime(14, 5, 30, 0));
        Press(VK_RETURN);
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(Cell(1, 1), C.Stored);
    }
}

// The push button editor, like the others, lets OnGetEditorProp prepare
// it; the check box editor does not.
TEST_F(TypedEditors, EditorPropertiesAreAskedForTheButtonButNotTheCheckBox)
{
    int Asked = 0;
    Grid->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) { ++Asked; };
    const std::pair<TEditorType, int> Cases[] = { { edButton, 1 }, { edCheckBox, 0 } };
    for (const auto& [Kind, Times] : Cases) {
        SCOPED_TRACE(int(Kind));
        Asked = 0;
        Open(Kind, 1, 1, u"caption");
        EXPECT_EQ(Asked, Times);
        Grid->HideInplaceEdit();
    }
}

TEST_F(TypedEditors, DatePickerEscReadsTheCellsDateBack)
{
    LocaleGuard Locale { LocaleGuard::DotDecimal };
    const String Start = DateToStr(EncodeDate(2023, 7, 1));
    auto* Picker = static_cast<TGridDatePicker*>(Open(edDateEdit, 1, 1, Start));
    EXPECT_EQ(Picker->GetDate(), EncodeDate(2023, 7, 1));
    Picker->SetDate(EncodeDate(2023, 8, 9));
    Press(VK_ESCAPE);
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Grid->GetCells(1, 1), Start);
}

// An open editor control stays on its cell when the columns change width:
// a column before it moves it, its own column sizes it.
TEST_F(TypedEditors, AnOpenEditorFollowsTheColumnWidths)
{
    for (const TEditorType K : { edSpinEdit, edComboList, edEditBtn }) {
        SCOPED_TRACE(int(K));
        Grid->SetColWidths(1, 64);
        Grid->SetColWidths(2, 64);
        TWinControl* Editor = Open(K, 2, 3, u"5");
        ASSERT_NE(Editor, nullptr);
        ASSERT_TRUE(Editor->GetVisible());
        Grid->SetColWidths(1, 100);
        Grid->SetColWidths(2, 120);
        const TRect Cell = Grid->CellRect(2, 3);
        EXPECT_EQ(Editor->GetLeft(), Cell.Left);
        EXPECT_EQ(Editor->GetTop(), Cell.Top);
        EXPECT_EQ(Editor->GetWidth(), Cell.Width() - 1);
        Press(VK_ESCAPE);
    }
}
