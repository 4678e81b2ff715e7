// An editor the user opened and did not change leaves its cell as Esc
// does, whatever ends the edit: the text byte for byte, no undo entry, no
// modified mark, nothing the editor made of the text (a spin's 0, a list's
// first entry, today's date). An editor the user changed stores its value.
// (The drop-down editors' rows are in tests/dropdown/GridDropDownOpenEdit_ui_test.cpp.)

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
    // The user's change of the value: a key, or characters typed.
    WORD Key;
    const char16_t* Typed;
    // Tab ends its edit (the check box keeps it).
    bool Tab;
    // A wheel turn is a pick of the next entry, no end.
    bool WheelPicks;
};

const TKind kKinds[] = {
    { "spin", edSpinEdit, VK_PRIOR, nullptr, true, false },
    { "combo list", edComboList, VK_DOWN, nullptr, true, true },
    { "check box", edCheckBox, VK_SPACE, nullptr, false, false },
    { "date", edDateEdit, VK_UP, nullptr, true, false },
    { "time", edTimeEdit, VK_UP, nullptr, true, false },
    { "text", edNormal, 0, u"x", true, false },
    // Its conversion runs on a character that changed the text only.
    { "mixed case", edMixedCase, 0, u"x", true, false },
    { "numbers", edNumeric, 0, u"7", true, false },
};

bool IsText(const TKind& K) { return K.Typed != nullptr; }

void ChangeValue(const TKind& K)
{
    if (IsText(K)) {
        Headless::Type(K.Typed);
        Headless::PumpUntilIdle();
    } else {
        UntouchedEdit::Press(K.Key);
    }
}

// The roads a kind takes as its own: no end.
bool KeepsTheEdit(const TKind& K, const TRoad& R)
{
    const std::string Name = R.Name;
    return (!K.Tab && Name == "Tab") || (K.WheelPicks && Name == "a wheel turn over the grid");
}

// Enter in the text editor stores its edit and leaves the editor open on
// its cell.
bool StaysOpen(const TKind& K, const TRoad& R) { return IsText(K) && std::string(R.Name) == "Enter"; }

// What the open editor holds, as the cell would take it.
std::string EditorValue(TDedOzovedUrad& G, TEditorType Kind)
{
    switch (Kind) {
    case edDateEdit:
    case edTimeEdit: return StringToUtf8(DatePickerCellText(*static_cast<TDateTimePicker*>(G.GetDateTimePicker())));
    case edCheckBox: return static_cast<TCustomCheckBox*>(G.GetCheckEditor())->GetChecked() ? "Y" : "N";
    case edComboList: return StringToUtf8(static_cast<TCustomComboBox*>(G.GetCombobox())->GetText());
    case edSpinEdit: return StringToUtf8(G.GetSpinEdit()->GetText());
    default: return StringToUtf8(G.GetInplaceEditor()->GetText());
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
                        ChangeValue(K);
                        Stored = EditorValue(*Grid, K.Kind);
                        ASSERT_NE(Stored, StringToUtf8(Text));
                    }
                    const bool Undone = std::string(R.Name) == "a program's Undo";
                    R.End(*this);
                    EXPECT_EQ(EditorOpen(), StaysOpen(K, R));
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
                        if (r != 2) {
                            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r + R.Row - 2)),
                                "c" + std::to_string(r))
                                << r;
                        }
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
            EXPECT_EQ(EditorOpen(), StaysOpen(K, R));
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

namespace {

// The row record idN stands at now.
int RowOfRecord(TDedOzovedUrad& G, const char16_t* Id)
{
    for (int r = 1; r < G.GetRowCount(); ++r)
        if (G.GetCells(0, r) == Id)
            return r;
    return -1;
}

} // namespace

// The text editor counts as changed by the user's keys that changed its
// text, and by nothing else: the text it loaded is no value of anybody's.
// Untouched, its end stores nothing, so a text a program wrote into the
// cell since the load (an opening handler's, a write while it is open)
// stays, and an opening handler that moves the record loads the record's
// own text. A write by a handler the open editor fires (the property query
// it makes once it holds the text) is the edit's own: its end undoes it,
// as Esc does. A text typed and typed back is still the user's: it is
// stored like any typed text (over a program's text written meanwhile,
// too).
TEST_F(UntouchedEdit, AnUntouchedTextEditorKeepsAProgramsTextWrittenSinceItsLoad)
{
    const struct {
        const char* Name;
        // Set before the editor opens, or run once it is open.
        std::function<void(UntouchedEdit&)> Before, After;
        // The text the edit keeps (what Esc gives back).
        const char* Kept;
        // The text the record holds once the editor is open, where it is
        // not the kept one.
        const char* Shown = nullptr;
    } Writers[] = {
        { "OnGetEditText writes the cell",
            [](UntouchedEdit& T) {
                T.Grid->OnGetEditText = [&T, Once = true](TObject*, int, int ARow, String&) mutable {
                    if (std::exchange(Once, false))
                        T.Grid->SetCells(1, ARow, u"10");
                };
            },
            nullptr, "10" },
        { "a program writes the cell", nullptr, [](UntouchedEdit& T) { T.Grid->SetCells(1, 2, u"10"); }, "10" },
        { "OnGetEditMask inserts a row above the record",
            [](UntouchedEdit& T) {
                T.Grid->OnGetEditMask = [&T, Once = true](TObject*, int, int ARow, String&) mutable {
                    if (std::exchange(Once, false))
                        T.Grid->InsertRows(ARow, 1);
                };
            },
            nullptr, "n3" },
        { "OnGetEditorPropInt writes the cell",
            [](UntouchedEdit& T) {
                T.Grid->OnGetEditorPropInt = [&T, Once = true](TObject*, int, int ARow) mutable {
                    if (std::exchange(Once, false))
                        T.Grid->SetCells(1, ARow, u"10");
                };
            },
            nullptr, "n3", "10" },
    };
    const struct {
        const char* Name;
        std::vector<WORD> Keys;
    } Users[] = {
        { "untouched", {} },
        { "typed", { VK_END, 'X' } },
        { "typed and typed back", { VK_END, 'X', VK_BACK } },
    };
    for (const auto& W : Writers)
        for (const auto& U : Users)
            for (const TRoad& R : kRoads) {
                if (std::string(R.Name) == "a program's Undo")
                    continue;
                SCOPED_TRACE(std::string(W.Name) + ", " + U.Name + ", ended by " + R.Name);
                Build(edNormal, u"n3");
                if (W.Before)
                    W.Before(*this);
                OpenByClicks();
                ASSERT_TRUE(EditorOpen());
                if (W.After)
                    W.After(*this);
                const int Row = RowOfRecord(*Grid, u"id2");
                ASSERT_EQ(StringToUtf8(Grid->GetCells(1, Row)), W.Shown ? W.Shown : W.Kept);
                // The editor shows the record's text as it was loaded.
                EXPECT_EQ(StringToUtf8(Grid->GetInplaceEditor()->GetText()), "n3");
                for (const WORD Key : U.Keys)
                    Press(Key);
                const std::string Typed = StringToUtf8(Grid->GetInplaceEditor()->GetText());
                R.End(*this);
                const std::string Stored = U.Keys.empty() ? W.Kept : Typed;
                const int EndRow = RowOfRecord(*Grid, u"id2");
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, EndRow)), Stored);
                EXPECT_EQ(Grid->GetRowModified(EndRow), Stored != W.Kept);
                EXPECT_EQ(Undo->GetLevel(), Stored != W.Kept ? 1 : 0);
                if (U.Keys.empty()) {
                    EXPECT_EQ(Validations, 0);
                }
            }
}

// A sort of the edited column alone that a handler of the edit runs (the
// edit button's) brings another record's text into the cell: the edit's
// own doing, which leaves the text the edit began with. An edit that ends
// on that text marks and registers nothing, typed or not; another text is
// stored, marked and registered.
TEST_F(UntouchedEdit, AnEditEndingOnTheTextItBeganWithMarksNothingAfterAHandlersSort)
{
    for (const char16_t* Typed : { u"ca", u"cb" }) {
        SCOPED_TRACE(StringToUtf8(Typed));
        Build(edEditBtn, u"ca");
        Grid->SetCells(1, 1, u"zz");
        Grid->OnEllipsClick = [this](TObject*, int, int, String&) {
            Grid->GetSortSettings()->SetSingleColumn(true);
            Grid->SortByColumn(1);
        };
        OpenByClicks();
        ASSERT_TRUE(EditorOpen());
        auto* Edit = static_cast<TGridEditBtn*>(Grid->GetEditBtnEditor());
        Edit->SelectAll();
        Headless::Type(Typed);
        Headless::PumpUntilIdle();
        TControl* Button = Edit->GetButton();
        Headless::Click(Button->ClientToScreen(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2)));
        Headless::PumpUntilIdle();
        ClickCell(1, 4, 20, 5);
        EXPECT_FALSE(EditorOpen());
        const bool Same = String(Typed) == u"ca";
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, RowOfRecord(*Grid, u"id2"))), StringToUtf8(Typed));
        EXPECT_EQ(Grid->GetRowModified(RowOfRecord(*Grid, u"id2")), !Same);
        EXPECT_EQ(Undo->GetLevel(), Same ? 0 : 1);
    }
}

// A character the text editor takes is the user's value even where it
// types over the same text (the cell's own text typed to open the edit):
// a program's text written meanwhile gives way to it on every road. A
// character the editor refuses changes nothing, and the program's text
// stays.
TEST_F(UntouchedEdit, ACharacterTypedOverTheSameTextIsTheUsersValue)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        const char16_t* Text;
        const char16_t* Typed;
        bool Taken;
    } Cases[] = {
        { "the cell's own text typed to open the edit", edNormal, u"a", u"a", true },
        { "the cell's own digit typed in the numbers editor", edNumeric, u"7", u"7", true },
        { "a letter the numbers editor refuses", edNumeric, u"7", u"x", false },
    };
    for (const auto& C : Cases)
        for (const TRoad& R : kRoads) {
            if (std::string(R.Name) == "a program's Undo")
                continue;
            SCOPED_TRACE(std::string(C.Name) + ", ended by " + R.Name);
            Build(C.Kind, C.Text);
            // One click focuses the cell; the key typed opens its editor.
            ClickCell(1, 2, 20, 5);
            ASSERT_FALSE(EditorOpen());
            Headless::Type(C.Typed);
            Headless::PumpUntilIdle();
            ASSERT_TRUE(EditorOpen());
            EXPECT_EQ(StringToUtf8(Grid->GetInplaceEditor()->GetText()), StringToUtf8(C.Text));
            Grid->SetCells(1, 2, u"18");
            R.End(*this);
            const int Row = RowOfRecord(*Grid, u"id2");
            const std::string Stored = C.Taken ? StringToUtf8(C.Text) : "18";
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, Row)), Stored);
            EXPECT_EQ(Grid->GetRowModified(Row), C.Taken);
            EXPECT_EQ(Undo->GetLevel(), C.Taken ? 1 : 0);
        }
}

