// A drop-down cell editor's list is open when a program's change ends the
// edit: the list closes with the edit, without a pick, and the keys the
// user presses next write no record; with its list closed the grid gets
// the keys back. And the drop-down editors' and the date-and-time editor's
// rows of the Esc table (the grid's own editors' are in
// tests/grid/views/GridEditEscape_ui_test.cpp): Esc gives the cell back the
// text it held as the edit began, or the one a program wrote since, byte
// for byte, never the editor's making of it (a track bar's 0, a time, a
// colour's name, an image's number, a date); nothing is validated, and undo
// finds nothing of the edit.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dropdown/GridDateTimePicker.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "dropdown/GridDropDownEditors.h"
#include "dropdown/LumButton.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumHeaderFooter.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Fixtures.h"

namespace {

constexpr TEditorType ListKinds[] = { edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown,
    edDetailDropDown, edGridDropDown, edColorPickerDropDown, edControlDropDown, edRirEvozDropDown };

struct DropDownOpenEdit : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    TImageList Images { 16, 16 };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        RegisterGridDropDownEditors();
        RegisterGridDateTimeEditor();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        TBitmap Glyph;
        Glyph.SetSize(16, 16);
        for (int i = 0; i < 4; ++i)
            Images.Add(&Glyph, nullptr);
        Form->Show();
    }
    void TearDown() override
    {
        delete Grid;
        for (TEditorType Kind : ListKinds)
            GridEditorRegistry::Unregister(Kind);
        GridEditorRegistry::Unregister(edImagePickerDropDown);
        GridEditorRegistry::Unregister(edDateTimeEdit);
    }
    // Rows 1..6: "id<r>" and "n<r>"; the user edits row 3's name.
    void Build(TEditorType Kind)
    {
        delete Grid;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetColCount(3);
        Grid->SetRowCount(7);
        Grid->SetColWidths(1, 150);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->SetGridImages(&Images);
        for (int r = 1; r <= 6; ++r) {
            Grid->SetCells(0, r, u"id" + IntToStr(r));
            Grid->SetCells(1, r, u"n" + IntToStr(r));
        }
        Grid->SetDefaultEditor(Kind);
        Headless::PumpUntilIdle();
    }
    // The list members' entries are the rows' names, "n1" to "n6".
    void FillEntries(TEditorType Kind)
    {
        const auto Rows = [](auto* D) {
            D->GetColumns()->Add()->SetHeader(u"Name");
            D->BeginUpdate();
            for (int r = 1; r <= 6; ++r)
                D->GetItems()->Add()->GetText()->Add(u"n" + IntToStr(r));
            D->EndUpdate();
        };
        if (Kind == edDetailDropDown) {
            auto* D = dynamic_cast<TGridDetailPickerDropDown*>(Grid->GetDetailPickerDropDown());
            for (int r = 1; r <= 6; ++r)
                D->GetItems()->Add()->SetCaption(u"n" + IntToStr(r));
        } else if (Kind == edGridDropDown) {
            Rows(dynamic_cast<TGridGridDropDown*>(Grid->GetGridDropDown()));
        } else if (Kind == edRirEvozDropDown) {
            Rows(dynamic_cast<TGridRirEvozDropDown*>(Grid->GetRirEvozDropDown()));
        }
    }
    // The editor open on row 3's name (the date-and-time editor is no
    // editor control of the grid's).
    TWinControl* OpenOnRow3()
    {
        Grid->SetFocus();
        Grid->MoveColRow(1, 3, true, true);
        Headless::PumpUntilIdle();
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        return Grid->EditCtrl ? Grid->EditCtrl : Grid->GetDateAndTimePicker();
    }
    IGridDropDownControl* OpenListOnRow3()
    {
        auto* Editor = dynamic_cast<IGridDropDownControl*>(OpenOnRow3());
        if (!Editor)
            return nullptr;
        Editor->OpenDropDown();
        Headless::PumpUntilIdle();
        Headless::Key(VK_DOWN);
        Headless::PumpUntilIdle();
        return Editor;
    }
};

} // namespace

TEST_F(DropDownOpenEdit, AChangeClosesTheListAndItsKeysWriteNoRecord)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
    } Changes[] = {
        { "InsertRows above", [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "the focus to another row", [](TDedOzovedUrad& G) { G.SetRow(5); } },
    };
    for (TEditorType Kind : ListKinds)
        for (const auto& C : Changes)
            for (WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
                SCOPED_TRACE("editor kind " + std::to_string(int(Kind)) + ", " + C.Name
                    + (Key == VK_RETURN ? ", then Enter" : ", then Esc"));
                Build(Kind);
                IGridDropDownControl* Editor = OpenListOnRow3();
                ASSERT_NE(Editor, nullptr);
                C.Change(*Grid);
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_FALSE(Editor->DroppedDown());
                Headless::Key(Key);
                Headless::PumpUntilIdle();
                // Every record but the one typed in keeps its name (an
                // inserted row stays empty); the key changed nothing.
                for (int r = 1; r < Grid->GetRowCount(); ++r) {
                    const String Id = Grid->GetCells(0, r);
                    if (Id != u"id3") {
                        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), Id.empty() ? "" : "n" + StringToUtf8(Id.substr(2)));
                    }
                }
            }
}

// A button in the open list's header or footer picks nothing and leaves the
// list open; where its handler ends the edit (the record typed in hidden or
// removed, the focus moved to another row), the list closes with the edit,
// without a pick, as the same change made from outside closes it: an entry
// the user moved to in the list does not reach the record, the grid keeps
// the keys, and the next key writes no record. A handler that leaves the
// edited cell where it stands leaves the edit and its list open.
TEST_F(DropDownOpenEdit, AListButtonWhoseHandlerEndsTheEditClosesTheList)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
        bool Ends;
    } Changes[] = {
        { "the record typed in hidden", [](TDedOzovedUrad& G) { G.HideRow(3); }, true },
        { "the record typed in removed", [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); }, true },
        { "the focus to another row", [](TDedOzovedUrad& G) { G.SetRow(5); }, true },
        { "another record written", [](TDedOzovedUrad& G) { G.SetCells(1, 5, u"w5"); }, false },
    };
    // The user opens the list with buttons in its header and footer by F4,
    // and moves to the next entry in a list of entries.
    const auto OpenTheList = [&](TEditorType Kind) {
        Build(Kind);
        FillEntries(Kind);
        auto* List = dynamic_cast<TLumCustomDropDown*>(OpenOnRow3());
        if (auto* Editor = dynamic_cast<IGridDropDownControl*>(List); Editor && Editor->DroppedDown()) {
            Editor->CloseDropDown(true);
            Headless::PumpUntilIdle();
        }
        if (!List)
            return List;
        List->GetDropDownHeader()->GetButtons()->Add()->SetCaption(u"All");
        List->GetDropDownFooter()->GetButtons()->Add()->SetCaption(u"More");
        Headless::Key(VK_F4);
        Headless::PumpUntilIdle();
        if (Kind == edDetailDropDown || Kind == edGridDropDown || Kind == edRirEvozDropDown) {
            Headless::Key(VK_DOWN);
            Headless::PumpUntilIdle();
        }
        return List;
    };
    // The names of the records by id, hidden ones included.
    const auto Names = [&] {
        Grid->UnHideRowsAll();
        std::map<std::string, std::string> Out;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Out[StringToUtf8(Grid->GetCells(0, r))] = StringToUtf8(Grid->GetCells(1, r));
        return Out;
    };
    for (TEditorType Kind : ListKinds)
        for (const auto& C : Changes) {
            std::map<std::string, std::string> FromOutside;
            if (C.Ends) {
                ASSERT_NE(OpenTheList(Kind), nullptr);
                C.Change(*Grid);
                Headless::PumpUntilIdle();
                FromOutside = Names();
            }
            for (const bool Header : { true, false }) {
                SCOPED_TRACE("editor kind " + std::to_string(int(Kind)) + (Header ? ", header" : ", footer")
                    + " button, " + C.Name);
                TLumCustomDropDown* List = OpenTheList(Kind);
                ASSERT_NE(List, nullptr);
                auto* Editor = dynamic_cast<IGridDropDownControl*>(List);
                ASSERT_TRUE(Editor->DroppedDown());
                int Clicks = 0;
                const auto Handler = [&](TObject*, int, int, int) {
                    ++Clicks;
                    C.Change(*Grid);
                };
                if (Header)
                    Grid->OnDropDownHeaderButtonClick = Handler;
                else
                    Grid->OnDropDownFooterButtonClick = Handler;
                TDropDownForm* Window = List->GetDropDownForm();
                TLumButton* Button = Header ? Window->GetHeader()->GetButton(0) : Window->GetFooter()->GetButton(0);
                Headless::Click(Button->ClientToScreen(TPoint(3, 3)));
                Headless::PumpUntilIdle();
                EXPECT_EQ(Clicks, 1);
                if (!C.Ends) {
                    EXPECT_TRUE(Grid->EditMode);
                    EXPECT_TRUE(Editor->DroppedDown());
                    continue;
                }
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_FALSE(Editor->DroppedDown());
                EXPECT_FALSE(Window->GetVisible());
                EXPECT_EQ(GetFocus(), Grid->GetHandle());
                Headless::Key(VK_RETURN);
                Headless::PumpUntilIdle();
                // The other records keep their names; the one typed in
                // holds what the end from outside left in it.
                const std::map<std::string, std::string> Now = Names();
                EXPECT_EQ(Now, FromOutside);
                for (const auto& [Id, Name] : Now)
                    if (Id != "id3")
                        EXPECT_EQ(Name, "n" + Id.substr(2));
            }
        }
}

// A list member's edit ends by a key with its list open, after a program
// wrote the edited cell: Esc leaves the written text, Return the entry the
// list was moved to; the grid hears the editor's changes while the edit is
// open, the last of them the value the edit leaves, and none after (the
// list closing late put its opening entry back into the hidden editor).
TEST_F(DropDownOpenEdit, AKeyThatEndsTheEditIsTheLastTheGridHears)
{
    std::vector<std::string> Heard;
    for (TEditorType Kind : { edDetailDropDown, edGridDropDown, edRirEvozDropDown })
        for (WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
            SCOPED_TRACE("editor kind " + std::to_string(int(Kind)) + (Key == VK_RETURN ? ", Return" : ", Esc"));
            Build(Kind);
            FillEntries(Kind);
            Grid->OnEditChange = [&](TObject*, int, int, const String& Value) {
                Heard.push_back((Grid->EditMode ? "open " : "ended ") + StringToUtf8(Value));
            };
            IGridDropDownControl* Editor = OpenListOnRow3();
            ASSERT_NE(Editor, nullptr);
            ASSERT_TRUE(Editor->DroppedDown());
            EXPECT_EQ(Editor->EditorText(), u"n4");
            Grid->SetCells(1, 3, u"Zed");
            EXPECT_TRUE(Grid->EditMode);
            Heard.clear();
            Headless::Key(Key);
            Headless::PumpUntilIdle();
            EXPECT_FALSE(Grid->EditMode);
            const std::string Left = Key == VK_RETURN ? "n4" : "Zed";
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), Left);
            for (const std::string& H : Heard)
                EXPECT_EQ(H.substr(0, 5), "open ") << H;
            if (!Heard.empty()) {
                EXPECT_EQ(Heard.back(), "open " + Left);
            }
            Grid->OnEditChange = nullptr;
        }
}

// A program's change ends a drop-down editor's edit with its list closed:
// the keyboard focus goes to the grid with the hidden editor, so the keys
// the user types next start an edit there instead of going nowhere.
TEST_F(DropDownOpenEdit, AnEditEndedWithItsListClosedLeavesTheKeysWithTheGrid)
{
    for (TEditorType Kind : ListKinds) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Kind)));
        Build(Kind);
        auto* Editor = dynamic_cast<IGridDropDownControl*>(OpenOnRow3());
        ASSERT_NE(Editor, nullptr);
        if (Editor->DroppedDown()) {
            Editor->CloseDropDown(true);
            Headless::PumpUntilIdle();
        }
        ASSERT_NE(GetFocus(), Grid->GetHandle());
        Grid->InsertRows(1, 1);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(GetFocus(), Grid->GetHandle());
        // The record typed in moved to row 4; the focus cell is row 3 now.
        Headless::Type(u"x");
        Headless::PumpUntilIdle();
        EXPECT_TRUE(Grid->EditMode || Grid->GetEditorMode());
    }
}

namespace {

template<class T> T* EscAs(TWinControl* C) { return dynamic_cast<T*>(C); }

// One kind: its list's entries where it has one, a text it takes as a value
// of its own ("" and "n3" are the others) and the user's change.
struct TDropDownEscCase {
    const char* Name;
    TEditorType Kind;
    std::function<void(TDedOzovedUrad*)> Fill;
    String Valid;
    std::function<void(TWinControl*)> Change;
};

void FillThreeFruits(TDedOzovedUrad* G, TEditorType Kind)
{
    const char16_t* const Fruits[] = { u"Apple", u"Apricot", u"Banana" };
    if (Kind == edDetailDropDown) {
        auto* D = EscAs<TGridDetailPickerDropDown>(G->GetDetailPickerDropDown());
        for (const char16_t* S : Fruits)
            D->GetItems()->Add()->SetCaption(S);
    } else if (Kind == edGridDropDown) {
        auto* D = EscAs<TGridGridDropDown>(G->GetGridDropDown());
        D->GetColumns()->Add()->SetHeader(u"Name");
        D->BeginUpdate();
        for (const char16_t* S : Fruits)
            D->GetItems()->Add()->GetText()->Add(S);
        D->EndUpdate();
    } else {
        auto* D = EscAs<TGridRirEvozDropDown>(G->GetRirEvozDropDown());
        D->GetColumns()->Clear();
        D->GetColumns()->Add()->SetHeader(u"Name");
        D->BeginUpdate();
        D->GetItems()->Clear();
        for (const char16_t* S : Fruits)
            D->GetItems()->Add()->GetText()->Add(S);
        D->EndUpdate();
    }
}

// Every drop-down kind, with the date-and-time editor.
const std::vector<TDropDownEscCase>& DropDownCases()
{
    static const std::vector<TDropDownEscCase> Cases {
        { "track bar", edTrackbarDropDown, nullptr, u"5",
            [](TWinControl* C) {
                EscAs<TGridTrackbarDropDown>(C)->SelectAll();
                Headless::Type(u"7");
            } },
        { "memo", edMemoDropDown, nullptr, u"a\r\nb", [](TWinControl*) { Headless::Type(u"x"); } },
        { "calculator", edCalculatorDropDown, nullptr, u"3", [](TWinControl*) { Headless::Type(u"+3"); } },
        { "time", edTimePickerDropDown, nullptr, u"02:00:00",
            [](TWinControl* C) { EscAs<TGridTimepickerDropDown>(C)->SetTime(EncodeTime(11, 45, 0, 0)); } },
        { "detail", edDetailDropDown, [](TDedOzovedUrad* G) { FillThreeFruits(G, edDetailDropDown); }, u"Apricot",
            [](TWinControl* C) { EscAs<TGridDetailPickerDropDown>(C)->SetItemIndex(2); } },
        { "multi-column", edGridDropDown, [](TDedOzovedUrad* G) { FillThreeFruits(G, edGridDropDown); }, u"Apricot",
            [](TWinControl* C) {
                auto* D = EscAs<TGridGridDropDown>(C);
                D->HideDropDown(false);
                D->SetFocus();
                Headless::PumpUntilIdle();
                D->SetItemIndex(2);
            } },
        { "grid", edRirEvozDropDown, [](TDedOzovedUrad* G) { FillThreeFruits(G, edRirEvozDropDown); }, u"Apricot",
            [](TWinControl* C) { EscAs<TGridRirEvozDropDown>(C)->SetItemIndex(2); } },
        { "colour", edColorPickerDropDown, nullptr, u"Red",
            [](TWinControl* C) { EscAs<TGridColorDropDown>(C)->SetSelectedColor(TColor(0xFF0000)); } },
        // A cell whose value is its image's number.
        { "image", edImagePickerDropDown, [](TDedOzovedUrad* G) { G->AddDataImage(1, 3, 1, haLeft, vaTop); }, u"1",
            [](TWinControl* C) { EscAs<TGridImageDropDown>(C)->SetImageIndex(3); } },
        { "control", edControlDropDown, nullptr, u"abc", [](TWinControl*) { Headless::Type(u"x"); } },
        { "date and time", edDateTimeEdit, nullptr, GridDateTimeEditing::CellText(EncodeDateTime(2031, 9, 7, 9, 30, 0, 0)),
            [](TWinControl* C) {
                dynamic_cast<IGridDateTimePicker*>(C)->PickerSetDateTime(EncodeDateTime(2030, 2, 3, 8, 0, 0, 0));
            } },
    };
    return Cases;
}

} // namespace

TEST_F(DropDownOpenEdit, EscGivesTheCellBackItsTextExactly)
{
    for (const TDropDownEscCase& C : DropDownCases())
        for (const String& Text : { String(), String(u"n3"), C.Valid })
            for (int Way = 0; Way < 3; ++Way) {
                SCOPED_TRACE(std::string(C.Name) + " over \"" + StringToUtf8(Text) + "\", Esc "
                    + (Way == 0 ? "at once" : Way == 1 ? "after a change" : "after a program's write"));
                Build(C.Kind);
                // A validation that ran would leave its mark.
                int Validations = 0;
                Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
                    ++Validations;
                    Value += u"!";
                };
                auto* Undo = new TRirEvozUndoRedo(Form.get());
                Grid->SetUndoRedo(Undo);
                if (C.Fill)
                    C.Fill(Grid);
                Grid->SetCells(1, 3, Text);
                TWinControl* Editor = OpenOnRow3();
                ASSERT_NE(Editor, nullptr);
                ASSERT_TRUE(Grid->EditMode);
                String Kept = Text;
                if (Way > 0)
                    C.Change(Editor);
                if (Way == 2) {
                    Kept = u"prog";
                    Grid->SetCells(1, 3, Kept);
                    C.Change(Editor);
                }
                Headless::PumpUntilIdle();
                ASSERT_TRUE(Grid->EditMode);
                Headless::Key(VK_ESCAPE);
                Headless::PumpUntilIdle();
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), StringToUtf8(Kept));
                EXPECT_EQ(Validations, 0);
                EXPECT_TRUE(Grid->Focused());
                EXPECT_EQ(Undo->GetLevel(), 0);
                Undo->Undo();
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), StringToUtf8(Kept));
            }
}

// Opened and left untouched, every drop-down kind ends on every road
// leaving its cell as Esc does: its text byte for byte (a track bar's value
// out of its range, a text no colour, time or number is), no undo entry,
// no modified mark, no validation; nothing the editor made of the text (a
// track bar's 0, "White", a time, a calculator's "0") reaches the cell. A
// list that dropped down as the editor opened counts as no change.
TEST_F(DropDownOpenEdit, AnUntouchedEditorLeavesItsCellOnEveryRoad)
{
    auto* Elsewhere = new TEdit(Form.get());
    Elsewhere->SetParent(Form.get());
    Elsewhere->SetBounds(580, 10, 50, 24);
    const auto ClickAt = [](TWinControl* C, const TPoint& P) {
        Headless::Click(C->ClientToScreen(P));
        Headless::PumpUntilIdle();
    };
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad*)> End;
    } Roads[] = {
        // Above the cell: a list that dropped down below it covers the rows
        // there.
        { "a click on another record",
            [&](TDedOzovedUrad* G) {
                const TRect R = G->CellRect(1, 1);
                ClickAt(G, TPoint(R.Left + 5, R.Top + 5));
            } },
        { "Tab", [](TDedOzovedUrad*) { Headless::Key(VK_TAB); } },
        { "Enter", [](TDedOzovedUrad*) { Headless::Key(VK_RETURN); } },
        { "a click on another control", [&](TDedOzovedUrad*) { ClickAt(Elsewhere, TPoint(5, 5)); } },
        { "a program's focus to another control", [&](TDedOzovedUrad*) { Elsewhere->SetFocus(); } },
    };
    for (const TDropDownEscCase& C : DropDownCases()) {
        std::vector<String> Texts { String(), u"n3", C.Valid };
        if (C.Kind == edTrackbarDropDown)
            Texts.push_back(u"250");
        for (const String& Text : Texts)
            for (const auto& R : Roads) {
                // Tab takes the date-and-time editor to its time part.
                if (C.Kind == edDateTimeEdit && std::string(R.Name) == "Tab")
                    continue;
                SCOPED_TRACE(std::string(C.Name) + " over \"" + StringToUtf8(Text) + "\", ended by " + R.Name);
                Build(C.Kind);
                int Validations = 0;
                Grid->OnCellValidate = [&](TObject*, int, int, String&, bool&) { ++Validations; };
                auto* Undo = new TRirEvozUndoRedo(Form.get());
                Grid->SetUndoRedo(Undo);
                if (C.Fill)
                    C.Fill(Grid);
                Grid->SetCells(1, 3, Text);
                TWinControl* Editor = OpenOnRow3();
                ASSERT_NE(Editor, nullptr);
                ASSERT_TRUE(Grid->EditMode);
                R.End(Grid);
                Headless::PumpUntilIdle();
                EXPECT_FALSE(Grid->EditMode);
                // The editor and a list it opened go with the edit.
                EXPECT_FALSE(Editor->GetVisible());
                if (auto* DropDown = dynamic_cast<IGridDropDownControl*>(Editor)) {
                    EXPECT_FALSE(DropDown->DroppedDown());
                }
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), StringToUtf8(Text));
                EXPECT_FALSE(Grid->GetRowModified(3));
                EXPECT_EQ(Validations, 0);
                EXPECT_EQ(Undo->GetLevel(), 0);
                for (int r = 1; r <= 6; ++r)
                    if (r != 3) {
                        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "n" + std::to_string(r));
                    }
                Grid->OnCellValidate = nullptr;
            }
    }
}

// Opening the list with F4 and closing it again without a pick is no change
// either: the list cancelled, or left open, and the edit ended from outside
// (a program's move, a click on another record, the focus to another
// control) leaves the cell's text byte for byte, not the entry the list
// showed as it opened ("White" over a text that names no colour); Esc in the
// open list is the edit's Esc. A pick from the list (Up and Enter in it)
// still stores.
TEST_F(DropDownOpenEdit, AListOpenedAndClosedWithoutAPickIsNoChange)
{
    auto* Elsewhere = new TEdit(Form.get());
    Elsewhere->SetParent(Form.get());
    Elsewhere->SetBounds(580, 10, 50, 24);
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad*)> End;
    } Roads[] = {
        { "a program's SetRow", [](TDedOzovedUrad* G) { G->SetRow(5); } },
        // Above the cell: a list below it covers the rows there.
        { "a click on another record",
            [](TDedOzovedUrad* G) {
                const TRect R = G->CellRect(1, 1);
                Headless::Click(G->ClientToScreen(TPoint(R.Left + 5, R.Top + 5)));
            } },
        { "a program's focus to another control", [&](TDedOzovedUrad*) { Elsewhere->SetFocus(); } },
    };
    enum TList { EscClosed, Cancelled, F4Closed, LeftOpen, Picked };
    for (const TDropDownEscCase& C : DropDownCases()) {
        // The date-and-time editor is no drop-down control; the date
        // editor's calendar is below, with the combos.
        if (C.Kind == edDateTimeEdit)
            continue;
        // The kinds whose list holds the valid text among its entries.
        const bool HasList = C.Kind == edColorPickerDropDown || C.Kind == edDetailDropDown
            || C.Kind == edGridDropDown || C.Kind == edRirEvozDropDown;
        for (const String& Text : { String(u"n3"), C.Valid })
            for (TList List : { EscClosed, Cancelled, F4Closed, LeftOpen, Picked })
                for (const auto& R : Roads) {
                    if (List == Picked && (!HasList || Text != C.Valid))
                        continue;
                    SCOPED_TRACE(std::string(C.Name) + " over \"" + StringToUtf8(Text) + "\", list "
                        + (List == EscClosed       ? "closed by Esc"
                              : List == Cancelled ? "cancelled"
                              : List == F4Closed  ? "closed by F4"
                              : List == LeftOpen  ? "left open"
                                                  : "picked from")
                        + ", ended by " + R.Name);
                    Build(C.Kind);
                    auto* Undo = new TRirEvozUndoRedo(Form.get());
                    Grid->SetUndoRedo(Undo);
                    if (C.Fill)
                        C.Fill(Grid);
                    Grid->SetCells(1, 3, Text);
                    auto* Editor = dynamic_cast<IGridDropDownControl*>(OpenOnRow3());
                    ASSERT_NE(Editor, nullptr);
                    ASSERT_TRUE(Grid->EditMode);
                    // The list that dropped down as the editor opened.
                    if (Editor->DroppedDown()) {
                        Editor->CloseDropDown(true);
                        Headless::PumpUntilIdle();
                    }
                    ASSERT_FALSE(Editor->DroppedDown());
                    Headless::Key(VK_F4);
                    Headless::PumpUntilIdle();
                    ASSERT_TRUE(Editor->DroppedDown());
                    if (List == EscClosed)
                        Headless::Key(VK_ESCAPE);
                    if (List == Cancelled)
                        Editor->CloseDropDown(true);
                    // F4 again: the user's own close, which picks nothing.
                    if (List == F4Closed)
                        Headless::Key(VK_F4);
                    // Up moves off the entry the list opened on (the colour
                    // list opens on its last, "White").
                    if (List == Picked) {
                        Headless::Key(VK_UP);
                        Headless::PumpUntilIdle();
                        Headless::Key(VK_RETURN);
                    }
                    Headless::PumpUntilIdle();
                    // Where Esc or Enter in the open list is the edit's own,
                    // it ends the edit as it does with the list closed.
                    if (Grid->EditMode) {
                        EXPECT_EQ(Editor->DroppedDown(), List == LeftOpen);
                        R.End(Grid);
                        Headless::PumpUntilIdle();
                    } else {
                        EXPECT_NE(List, LeftOpen);
                    }
                    EXPECT_FALSE(Grid->EditMode);
                    EXPECT_FALSE(Editor->DroppedDown());
                    if (List == Picked) {
                        EXPECT_NE(StringToUtf8(Grid->GetCells(1, 3)), StringToUtf8(Text));
                        EXPECT_TRUE(Grid->GetRowModified(3));
                        EXPECT_EQ(Undo->GetLevel(), 1);
                    } else {
                        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), StringToUtf8(Text));
                        EXPECT_FALSE(Grid->GetRowModified(3));
                        EXPECT_EQ(Undo->GetLevel(), 0);
                    }
                }
    }
    // The grid's own list editors: the combos' list and the date editor's
    // calendar, opened with F4 (and closed with it again) and the edit
    // ended by a program's move; Down in the combos' open list moves to an
    // entry, which stores.
    const struct {
        const char* Name;
        TEditorType Kind;
    } Own[] = { { "combo list", edComboList }, { "combo edit", edComboEdit }, { "date", edDateEdit } };
    for (const auto& [Name, Kind] : Own)
        for (int Way = 0; Way < 3; ++Way) {
            SCOPED_TRACE(std::string(Name) + (Way == 0 ? ", left open" : Way == 1 ? ", closed by F4" : ", moved in"));
            if (Way == 2 && Kind == edDateEdit)
                continue;
            const bool Moves = Way == 2;
            Build(Kind);
            auto* Undo = new TRirEvozUndoRedo(Form.get());
            Grid->SetUndoRedo(Undo);
            for (const char16_t* S : { u"red", u"green", u"blue" })
                Grid->AddComboString(S);
            OpenOnRow3();
            ASSERT_TRUE(Grid->EditMode);
            Headless::Key(VK_F4);
            Headless::PumpUntilIdle();
            if (Way > 0) {
                Headless::Key(Way == 1 ? VK_F4 : VK_DOWN);
                Headless::PumpUntilIdle();
            }
            ASSERT_TRUE(Grid->EditMode);
            Grid->SetRow(5);
            Headless::PumpUntilIdle();
            EXPECT_FALSE(Grid->EditMode);
            EXPECT_EQ(Grid->GetCells(1, 3) != u"n3", Moves);
            EXPECT_EQ(Grid->GetRowModified(3), Moves);
            EXPECT_EQ(Undo->GetLevel(), Moves ? 1 : 0);
        }
}

// A calculator left with an operation pending ("+3" typed over "2") stores
// the computed "5.00" on every end, as Enter does: not the last operand.
// Every end marks the record's row modified alike, and a key that commits
// validates the result, not the operand the display showed.
TEST_F(DropDownOpenEdit, ACalculatorsPendingOperationIsComputedOnEveryEnd)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad*)> End;
        // Where the record typed in stands afterwards.
        int Row;
        // The key validates as it commits.
        bool Validates;
    } Roads[] = {
        { "Enter", [](TDedOzovedUrad*) { Headless::Key(VK_RETURN); }, 3, true },
        { "Tab", [](TDedOzovedUrad*) { Headless::Key(VK_TAB); }, 3, true },
        { "Shift+Tab", [](TDedOzovedUrad*) { Headless::Key(VK_TAB, true); }, 3, true },
        { "a click on another record",
            [](TDedOzovedUrad* G) {
                const TRect R = G->CellRect(1, 1);
                Headless::Click(G->ClientToScreen(TPoint(R.Left + 5, R.Top + 5)));
            },
            3, false },
        // A press low on the vertical scroll bar's track pages down.
        { "a click on the scroll bar",
            [this](TDedOzovedUrad* G) {
                const TPoint P = G->ClientToScreen(TPoint(G->GetClientWidth() + 4, G->GetClientHeight() - 24));
                Session.PassTime(2000);
                Headless::Click(P);
                Headless::PumpUntilIdle();
                EXPECT_GT(G->GetTopRow(), 1);
            },
            3, false },
        { "a program's row inserted above", [](TDedOzovedUrad* G) { G->InsertRows(1, 1); }, 4, false },
        { "a program's HideInplaceEdit", [](TDedOzovedUrad* G) { G->HideInplaceEdit(); }, 3, false },
    };
    for (const auto& R : Roads) {
        SCOPED_TRACE(R.Name);
        Build(edCalculatorDropDown);
        Grid->SetRowCount(40);
        auto* Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        std::vector<std::string> Validated;
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
            Validated.push_back(StringToUtf8(Value));
        };
        Grid->SetCells(1, 3, u"2");
        ASSERT_NE(OpenOnRow3(), nullptr);
        Headless::Type(u"+3");
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->EditMode);
        R.End(Grid);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(0, R.Row)), "id3");
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, R.Row)), "5.00");
        EXPECT_EQ(Undo->GetLevel(), 1);
        EXPECT_TRUE(Grid->GetRowModified(R.Row));
        if (R.Validates) {
            EXPECT_EQ(Validated, std::vector<std::string> { "5.00" });
        }
        for (const std::string& V : Validated)
            EXPECT_EQ(V, "5.00");
        Grid->OnCellValidate = nullptr;
    }
}

// The colour and image pickers' select handlers run inside the edit: one
// that inserts a row above leaves the edit open and moves it with its
// record, and the pick the user then makes and stores with Return goes to
// that record (wherever it stands), no other record changes, and the grid
// keeps the keyboard focus.
TEST_F(DropDownOpenEdit, APickersSelectHandlerMovesTheEditWithItsRecord)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        // The cell of row 3 before the edit, and the handler hooked.
        std::function<void(TDedOzovedUrad*, const std::function<void()>& Insert)> Hook;
        // The user's first pick (which fires the handler), then the one
        // after it.
        std::function<void(TWinControl*, bool Second)> Pick;
        // What a row's column 1 holds (its text and colour, or its image).
        std::function<std::string(TDedOzovedUrad*, int Row)> Value;
        std::string Picked;
    } Cases[] = {
        { "OnColorSelect", edColorPickerDropDown,
            [](TDedOzovedUrad* G, const std::function<void()>& Insert) {
                G->SetColors(1, 3, TColor(0x0000FF));
                G->OnColorSelect = [Insert](TObject*, int, int, TColor, const String&) { Insert(); };
            },
            [](TWinControl* C, bool Second) {
                EscAs<TGridColorDropDown>(C)->SetSelectedColor(TColor(Second ? 0x00FF00 : 0xFF0000));
            },
            [](TDedOzovedUrad* G, int Row) {
                return StringToUtf8(G->GetCells(1, Row)) + " " + StringToUtf8(IntToHex(int(G->GetColors(1, Row)), 6));
            },
            "Lime 00FF00" },
        { "OnImageSelect", edImagePickerDropDown,
            [](TDedOzovedUrad* G, const std::function<void()>& Insert) {
                // An image cell holding no text.
                G->SetCells(1, 3, String());
                G->AddImageIdx(1, 3, 1, haLeft, vaTop);
                G->OnImageSelect = [Insert](TObject*, int, int, int) { Insert(); };
            },
            [](TWinControl* C, bool Second) { EscAs<TGridImageDropDown>(C)->SetImageIndex(Second ? 2 : 3); },
            [](TDedOzovedUrad* G, int Row) {
                int Index = -1;
                return StringToUtf8(G->GetCells(1, Row)) + " "
                    + (G->GetImageIdx(1, Row, Index) ? std::to_string(Index) : std::string("none"));
            },
            " 2" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build(C.Kind);
        // Every row but the one typed in, as the pick must leave it.
        std::vector<std::pair<std::string, std::string>> Others;
        for (int r = 1; r <= 6; ++r)
            if (r != 3)
                Others.emplace_back(StringToUtf8(Grid->GetCells(0, r)), C.Value(Grid, r));
        int Inserted = 0;
        C.Hook(Grid, [&] {
            if (Inserted++ == 0)
                Grid->InsertRows(1, 1);
        });
        TWinControl* Editor = OpenOnRow3();
        ASSERT_NE(Editor, nullptr);
        ASSERT_TRUE(Grid->EditMode);
        C.Pick(Editor, false);
        Headless::PumpUntilIdle();
        EXPECT_GE(Inserted, 1);
        // The edit is still open, on the record's new row.
        EXPECT_TRUE(Grid->EditMode);
        EXPECT_EQ(Grid->GetRow(), 4);
        C.Pick(Editor, true);
        Headless::PumpUntilIdle();
        Headless::Key(VK_RETURN);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(StringToUtf8(Grid->GetCells(0, 4)), "id3");
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            const std::string Id = StringToUtf8(Grid->GetCells(0, r));
            if (Id == "id3") {
                EXPECT_EQ(C.Value(Grid, r), C.Picked);
            }
            for (const auto& [Other, Value] : Others)
                if (Id == Other) {
                    EXPECT_EQ(C.Value(Grid, r), Value) << Id;
                }
        }
        Grid->OnColorSelect = nullptr;
        Grid->OnImageSelect = nullptr;
    }
}

// A save that opens the rows out of view for its walk and closes them again
// changes nothing the user sees, an open edit and its list included: on a
// grid with nodes, hiding a row again sent the focus to the first normal
// column, which ended the edit in another column as a focus move ends it.
TEST_F(DropDownOpenEdit, ASaveLeavesTheEditItsListAndTheFocusAsTheyWere)
{
    const testsupport::TempDir Dir;
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&, const String&)> Save;
    } Saves[] = {
        { "SaveToCSV", [](TDedOzovedUrad& G, const String& F) { G.SaveToCSV(F); } },
        { "SaveToBinFile", [](TDedOzovedUrad& G, const String& F) { G.SaveToBinFile(F); } },
        { "SaveToBinStream",
            [](TDedOzovedUrad& G, const String&) {
                TMemoryStream Stream;
                G.SaveToBinStream(Stream);
            } },
    };
    for (TEditorType Kind : ListKinds)
        for (const auto& S : Saves) {
            SCOPED_TRACE("editor kind " + std::to_string(int(Kind)) + ", " + S.Name);
            Build(Kind);
            FillEntries(Kind);
            Grid->SetSaveHiddenCells(true);
            // An open node over id3 and id4, the row above it hidden; the
            // user edits id4's column 2, not the first normal column.
            Grid->AddNode(3, 2);
            Grid->HideRow(1);
            Grid->SetFocus();
            Grid->MoveColRow(2, 3, true, true);
            Headless::PumpUntilIdle();
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            auto* Editor = dynamic_cast<IGridDropDownControl*>(Grid->EditCtrl);
            ASSERT_NE(Editor, nullptr);
            Editor->OpenDropDown();
            Headless::PumpUntilIdle();
            const HWND Focus = GetFocus();
            S.Save(*Grid, Utf8ToString((Dir / "saved").string()));
            Headless::PumpUntilIdle();
            EXPECT_TRUE(Grid->EditMode);
            EXPECT_TRUE(Editor->DroppedDown());
            EXPECT_EQ(GetFocus(), Focus);
            EXPECT_EQ(Grid->GetCol(), 2);
            EXPECT_EQ(Grid->GetRow(), 3);
            EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(2, 4)), "");
            EXPECT_FALSE(Grid->GetRowModified(4));
        }
}

// A colour picked stores its name and its colour into the record picked
// in, wherever the edit ends: in view; out of view, where a handler of the
// pick (OnColorSelect), of the store (OnColorSelected) or a program hides
// the record's row, or a program its column; nowhere where the store's
// handler takes the record away, which leaves no undo entry (an undo would
// spend its step on a cell that is nowhere) and no row marked. No other
// record changes.
TEST_F(DropDownOpenEdit, AColourPickStoresItsTextAndColourWhereverTheEditEnds)
{
    const auto HideRecord = [](TDedOzovedUrad* G) { G->HideRow(3); };
    const auto RemoveRecord = [](TDedOzovedUrad* G) { G->RemoveRows(3, 1); };
    const struct {
        const char* Name;
        // Hooked before the editor opens.
        std::function<void(TDedOzovedUrad*, const std::function<void()>& Change)> Hook;
        std::function<void(TDedOzovedUrad*)> Change;
        // After the pick: the user's Enter, or a program's change.
        std::function<void(TDedOzovedUrad*)> End;
        bool Gone;
    } Cases[] = {
        { "Enter in view", [](TDedOzovedUrad*, const std::function<void()>&) { }, nullptr,
            [](TDedOzovedUrad*) { Headless::Key(VK_RETURN); }, false },
        { "OnColorSelected removing the record",
            [](TDedOzovedUrad* G, const std::function<void()>& Change) {
                G->OnColorSelected = [Change](TObject*, int, int, TColor&, String&) { Change(); };
            },
            RemoveRecord, [](TDedOzovedUrad*) { Headless::Key(VK_RETURN); }, true },
        { "OnColorSelected hiding the record's row",
            [](TDedOzovedUrad* G, const std::function<void()>& Change) {
                G->OnColorSelected = [Change](TObject*, int, int, TColor&, String&) { Change(); };
            },
            HideRecord, [](TDedOzovedUrad*) { Headless::Key(VK_RETURN); }, false },
        { "OnColorSelect hiding the record's row",
            [](TDedOzovedUrad* G, const std::function<void()>& Change) {
                // The pick's, not the load's.
                G->OnColorSelect = [Change](TObject*, int, int, TColor Color, const String&) {
                    if (Color == TColor(0x00FF00))
                        Change();
                };
            },
            HideRecord, [](TDedOzovedUrad*) { }, false },
        { "a program's HideRow after the pick", [](TDedOzovedUrad*, const std::function<void()>&) { }, nullptr,
            HideRecord, false },
        { "a program's HideColumn after the pick", [](TDedOzovedUrad*, const std::function<void()>&) { }, nullptr,
            [](TDedOzovedUrad* G) { G->HideColumn(1); }, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build(edColorPickerDropDown);
        auto* Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        for (int r = 1; r <= 6; ++r)
            Grid->SetColors(1, r, TColor(0x0000FF));
        int Changes = 0;
        C.Hook(Grid, [&] {
            if (Changes++ == 0)
                C.Change(Grid);
        });
        TWinControl* Editor = OpenOnRow3();
        ASSERT_NE(Editor, nullptr);
        ASSERT_TRUE(Grid->EditMode);
        EscAs<TGridColorDropDown>(Editor)->SetSelectedColor(TColor(0x00FF00));
        Headless::PumpUntilIdle();
        EXPECT_EQ(Grid->EditMode, Changes == 0);
        C.End(Grid);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(Changes, C.Change ? 1 : 0);
        Grid->UnHideRowsAll();
        Grid->UnHideColumnsAll();
        bool Found = false;
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            const std::string Id = StringToUtf8(Grid->GetCells(0, r));
            const std::string Cell
                = StringToUtf8(Grid->GetCells(1, r)) + " " + StringToUtf8(IntToHex(int(Grid->GetColors(1, r)), 6));
            if (Id == "id3") {
                Found = true;
                EXPECT_EQ(Cell, "Lime 00FF00");
                EXPECT_TRUE(Grid->GetRowModified(r));
            } else {
                EXPECT_EQ(Cell, "n" + Id.substr(2) + " 0000FF") << Id;
                EXPECT_FALSE(Grid->GetRowModified(r)) << Id;
            }
        }
        EXPECT_EQ(Found, !C.Gone);
        EXPECT_EQ(Undo->GetItems()->Count(), C.Gone ? 0 : 1);
        Grid->OnColorSelected = nullptr;
        Grid->OnColorSelect = nullptr;
    }
}
