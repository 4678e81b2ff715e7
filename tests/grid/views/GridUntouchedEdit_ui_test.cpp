// An editor the user opened and did not change leaves its cell as Esc
// does, whatever ends the edit: the text byte for byte, no undo entry, no
// modified mark, nothing the editor made of the text (a spin's 0, a list's
// first entry, today's date). An editor the user changed stores its value.
// (The drop-down editors' rows are in tests/dropdown/GridDropDownOpenEdit_ui_test.cpp.)

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

struct UntouchedEdit : TShownGrid {
    TRirEvozUndoRedo* Undo = nullptr;
    TEdit* Elsewhere = nullptr;
    int Validations = 0;
    std::string Validated;

    void TearDown() override
    {
        delete Grid;
        Grid = nullptr;
        delete Undo;
    }

    // Records id1..id5 in rows 1..5; the cell typed in is (1, 2).
    void Build(TEditorType Kind, const String& Text)
    {
        delete Grid;
        delete Undo;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(3);
        Grid->SetRowCount(6);
        Grid->SetColWidths(1, 150);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        for (const char16_t* Item : { u"red", u"green", u"blue" })
            Grid->AddComboString(Item);
        Grid->SetDefaultEditor(Kind);
        for (int r = 1; r <= 5; ++r) {
            Grid->SetCells(0, r, u"id" + IntToStr(r));
            Grid->SetCells(1, r, u"c" + IntToStr(r));
        }
        Grid->SetCells(1, 2, Text);
        Validations = 0;
        Validated.clear();
        Grid->OnCellValidate = [this](TObject*, int, int, String& Value, bool&) {
            ++Validations;
            Validated = StringToUtf8(Value);
        };
        Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        if (!Elsewhere) {
            Elsewhere = new TEdit(Form.get());
            Elsewhere->SetParent(Form.get());
            Elsewhere->SetBounds(520, 10, 100, 24);
        }
        Headless::PumpUntilIdle();
    }

    // The user's click on the cell focuses it, the next one opens its editor.
    void OpenByClicks()
    {
        ClickCell(1, 2, 20, 5);
        ClickCell(1, 2, 20, 5);
    }

    bool EditorOpen() const { return Grid->EditMode || Grid->GetEditorMode(); }

    static void Press(WORD Key)
    {
        Headless::Key(Key);
        Headless::PumpUntilIdle();
    }
};

// The roads that end an edit; each leaves the record typed in at Row.
struct TRoad {
    const char* Name;
    std::function<void(UntouchedEdit&)> End;
    int Row;
};

const TRoad kRoads[] = {
    { "a click on another record", [](UntouchedEdit& T) { T.ClickCell(1, 4, 20, 5); }, 2 },
    { "Tab", [](UntouchedEdit&) { UntouchedEdit::Press(VK_TAB); }, 2 },
    { "Enter", [](UntouchedEdit&) { UntouchedEdit::Press(VK_RETURN); }, 2 },
    { "the focus to another control",
        [](UntouchedEdit& T) {
            const TPoint P = T.Elsewhere->ClientToScreen(TPoint(5, 5));
            T.Session.PassTime(2000);
            Headless::Click(P);
            Headless::PumpUntilIdle();
        },
        2 },
    { "a program's row inserted above",
        [](UntouchedEdit& T) {
            T.Grid->InsertRows(1, 1);
            Headless::PumpUntilIdle();
        },
        3 },
    { "a program's Undo",
        [](UntouchedEdit& T) {
            T.Undo->Undo();
            Headless::PumpUntilIdle();
        },
        2 },
    { "a program's HideInplaceEdit",
        [](UntouchedEdit& T) {
            T.Grid->HideInplaceEdit();
            Headless::PumpUntilIdle();
        },
        2 },
};

struct TKind {
    const char* Name;
    TEditorType Kind;
    // The user's change of the value.
    WORD Key;
    // Tab ends its edit (the check box keeps it).
    bool Tab;
};

const TKind kKinds[] = {
    { "spin", edSpinEdit, VK_PRIOR, true },
    { "combo list", edComboList, VK_DOWN, true },
    { "check box", edCheckBox, VK_SPACE, false },
    { "date", edDateEdit, VK_UP, true },
    { "time", edTimeEdit, VK_UP, true },
};

// What the open editor holds, as the cell would take it.
std::string EditorValue(TDedOzovedUrad& G, TEditorType Kind)
{
    switch (Kind) {
    case edDateEdit:
    case edTimeEdit: return StringToUtf8(DatePickerCellText(*static_cast<TDateTimePicker*>(G.GetDateTimePicker())));
    case edCheckBox: return static_cast<TCustomCheckBox*>(G.GetCheckEditor())->GetChecked() ? "Y" : "N";
    case edComboList: return StringToUtf8(static_cast<TCustomComboBox*>(G.GetCombobox())->GetText());
    default: return StringToUtf8(G.GetSpinEdit()->GetText());
    }
}

} // namespace

// Untouched, every kind ends on every road leaving the cell as it was; the
// same kinds and roads store what the user changed.
TEST_F(UntouchedEdit, AnUntouchedEditorLeavesItsCellOnEveryRoad)
{
    for (const TKind& K : kKinds)
        for (const TRoad& R : kRoads)
            for (const String& Text : { String(), String(u"n3") })
                for (const bool Change : { false, true }) {
                    if ((Change && !Text.empty()) || (!K.Tab && std::string(R.Name) == "Tab"))
                        continue;
                    SCOPED_TRACE(std::string(K.Name) + " over \"" + StringToUtf8(Text) + "\", "
                        + (Change ? "changed" : "untouched") + ", ended by " + R.Name);
                    Build(K.Kind, Text);
                    OpenByClicks();
                    ASSERT_TRUE(EditorOpen());
                    std::string Stored = StringToUtf8(Text);
                    if (Change) {
                        Press(K.Key);
                        Stored = EditorValue(*Grid, K.Kind);
                        ASSERT_NE(Stored, StringToUtf8(Text));
                    }
                    const bool Undone = std::string(R.Name) == "a program's Undo";
                    R.End(*this);
                    EXPECT_FALSE(EditorOpen());
                    EXPECT_EQ(StringToUtf8(Grid->GetCells(0, R.Row)), "id2");
                    // A program's Undo ends the edit, then takes back what
                    // it stored, if anything.
                    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, R.Row)), Undone ? StringToUtf8(Text) : Stored);
                    if (!Change) {
                        EXPECT_FALSE(Grid->GetRowModified(R.Row));
                        EXPECT_EQ(Validations, 0);
                    }
                    EXPECT_EQ(Undo->GetLevel(), Change && !Undone ? 1 : 0);
                    Undo->Redo();
                    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, R.Row)), Stored);
                    for (int r = 1; r <= 5; ++r)
                        if (r != 2)
                            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r + R.Row - 2)),
                                "c" + std::to_string(r))
                                << r;
                }
}

// A validation that asks to hear every end hears the kept text of an
// untouched editor, and nothing the editor made of it.
TEST_F(UntouchedEdit, AlwaysValidateHearsTheKeptText)
{
    for (const TKind& K : kKinds)
        for (const TRoad& R : kRoads) {
            if (R.Row != 2 || std::string(R.Name) == "a program's Undo" || (!K.Tab && std::string(R.Name) == "Tab"))
                continue;
            SCOPED_TRACE(std::string(K.Name) + ", ended by " + R.Name);
            Build(K.Kind, u"n3");
            Grid->SetAlwaysValidate(true);
            OpenByClicks();
            ASSERT_TRUE(EditorOpen());
            R.End(*this);
            EXPECT_FALSE(EditorOpen());
            EXPECT_GE(Validations, 1);
            EXPECT_EQ(Validated, "n3");
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 2)), "n3");
            EXPECT_EQ(Undo->GetLevel(), 0);
        }
}

// A pick of the entry the list showed is the user's choice: over an empty
// cell the list opens on its first entry, and Enter in the open list
// stores it.
TEST_F(UntouchedEdit, APickOfTheEntryShownIsAChange)
{
    Build(edComboList, String());
    OpenByClicks();
    ASSERT_TRUE(EditorOpen());
    Headless::Key(VK_DOWN, false, false, true);
    Headless::PumpUntilIdle();
    ASSERT_TRUE(static_cast<TCustomComboBox*>(Grid->GetCombobox())->GetDroppedDown());
    Press(VK_RETURN);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 2)), "red");
    EXPECT_TRUE(Grid->GetRowModified(2));
}
