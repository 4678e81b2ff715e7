// A drop-down cell editor's list is open when a program's change ends the
// edit: the list closes with the edit, without a pick, and the keys the
// user presses next write no record.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "dropdown/GridDropDownEditors.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

constexpr TEditorType ListKinds[] = { edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown,
    edDetailDropDown, edGridDropDown, edColorPickerDropDown, edControlDropDown, edRirEvozDropDown };

struct DropDownOpenEdit : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        RegisterGridDropDownEditors();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Form->Show();
    }
    void TearDown() override
    {
        delete Grid;
        for (TEditorType Kind : ListKinds)
            GridEditorRegistry::Unregister(Kind);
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
    IGridDropDownControl* OpenListOnRow3()
    {
        Grid->SetFocus();
        Grid->MoveColRow(1, 3, true, true);
        Headless::PumpUntilIdle();
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        auto* Editor = dynamic_cast<IGridDropDownControl*>(Grid->EditCtrl);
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
