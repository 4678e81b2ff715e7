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
    { "a wheel turn over the grid",
        [](UntouchedEdit& T) {
            Headless::Wheel(-120, T.Grid->ClientToScreen(T.Grid->CellRect(1, 4).CenterPoint()));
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
    // A wheel turn is a pick of the next entry, no end.
    bool WheelPicks;
};

const TKind kKinds[] = {
    { "spin", edSpinEdit, VK_PRIOR, true, false },
    { "combo list", edComboList, VK_DOWN, true, true },
    { "check box", edCheckBox, VK_SPACE, false, false },
    { "date", edDateEdit, VK_UP, true, false },
    { "time", edTimeEdit, VK_UP, true, false },
};

// The roads a kind takes as its own: no end.
bool KeepsTheEdit(const TKind& K, const TRoad& R)
{
    const std::string Name = R.Name;
    return (!K.Tab && Name == "Tab") || (K.WheelPicks && Name == "a wheel turn over the grid");
}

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
                    if ((Change && !Text.empty()) || KeepsTheEdit(K, R))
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
            if (R.Row != 2 || std::string(R.Name) == "a program's Undo" || KeepsTheEdit(K, R))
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
// stores it. A wheel turn over the list is a pick of the next entry: the
// edit stays open, and a click elsewhere stores it.
TEST_F(UntouchedEdit, APickOfTheEntryShownIsAChange)
{
    const struct {
        const char* Name;
        std::function<void(UntouchedEdit&)> Pick;
        std::function<void(UntouchedEdit&)> End;
        const char* Stored;
    } Picks[] = {
        { "Enter in the open list",
            [](UntouchedEdit&) {
                Headless::Key(VK_DOWN, false, false, true);
                Headless::PumpUntilIdle();
            },
            [](UntouchedEdit&) { Press(VK_RETURN); }, "red" },
        { "a wheel turn",
            [](UntouchedEdit& T) {
                Headless::Wheel(-120, T.Grid->ClientToScreen(T.Grid->CellRect(1, 4).CenterPoint()));
                Headless::PumpUntilIdle();
                EXPECT_TRUE(T.EditorOpen());
            },
            [](UntouchedEdit& T) { T.ClickCell(1, 4, 20, 5); }, "green" },
    };
    for (const auto& P : Picks) {
        SCOPED_TRACE(P.Name);
        Build(edComboList, String());
        OpenByClicks();
        ASSERT_TRUE(EditorOpen());
        P.Pick(*this);
        P.End(*this);
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 2)), P.Stored);
        EXPECT_TRUE(Grid->GetRowModified(2));
    }
}

// The rich editor's edit ends as the focus leaves it for another control,
// by the user's click or the program's call: what was typed is stored
// (validated, the row marked), an untouched editor leaves the cell as it
// was.
TEST_F(UntouchedEdit, TheRichEditorsEditEndsAsTheFocusLeavesIt)
{
    const struct {
        const char* Name;
        std::function<void(UntouchedEdit&)> Leave;
    } Leaves[] = {
        { "a click on another control",
            [](UntouchedEdit& T) {
                T.Session.PassTime(2000);
                Headless::Click(T.Elsewhere->ClientToScreen(TPoint(5, 5)));
            } },
        { "the program's focus to another control", [](UntouchedEdit& T) { T.Elsewhere->SetFocus(); } },
    };
    for (const auto& L : Leaves)
        for (const bool Typed : { false, true }) {
            SCOPED_TRACE(std::string(Typed ? "typed, " : "untouched, ") + L.Name);
            Build(edRichEdit, u"n3");
            OpenByClicks();
            ASSERT_TRUE(EditorOpen());
            if (Typed) {
                Headless::Type(u"typed");
                Headless::PumpUntilIdle();
            }
            L.Leave(*this);
            Headless::PumpUntilIdle();
            EXPECT_FALSE(EditorOpen());
            EXPECT_EQ(GetFocus(), Elsewhere->GetHandle());
            const std::string Cell = StringToUtf8(Grid->GetCells(1, 2));
            if (Typed) {
                EXPECT_NE(Cell.find("typed"), std::string::npos) << Cell;
                EXPECT_EQ(Validations, 1);
                EXPECT_TRUE(Grid->GetRowModified(2));
            } else {
                EXPECT_EQ(Cell, "n3");
                EXPECT_EQ(Validations, 0);
                EXPECT_FALSE(Grid->GetRowModified(2));
            }
        }
}
