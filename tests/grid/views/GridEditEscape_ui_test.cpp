// Esc in any editor the grid opens gives the cell back the text it held as
// the edit began, or the one a program wrote into it since, byte for byte:
// whatever the editor makes of a text (a spin's number, a list's entry, a
// date, a mask's shape, rich text) is not stored, nothing is validated, and
// undo afterwards finds nothing of the edit. (The drop-down editors' rows of
// the table are in tests/dropdown/GridDropDownEscape_ui_test.cpp.)

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

// A program's edit link whose value is a whole number: the text "n3" is 0
// to it.
class TWholeNumberLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TEdit* Edit { nullptr };
    TWinControl* GetEditControl() override { return Edit; }
    void CreateEditor(TWinControl* AParent) override
    {
        if (!Edit) {
            Edit = new TEdit(this);
            Edit->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
            Edit->OnExit = [this](TObject* Sender) { EditExit(Sender); };
        }
        Edit->SetParent(AParent);
    }
    void DestroyEditor() override
    {
        delete Edit;
        Edit = nullptr;
    }
    String GetEditorValue() override { return Edit ? IntToStr(StrToIntDef(Edit->GetText(), 0)) : String(); }
    void SetEditorValue(const String& S) override
    {
        if (Edit)
            Edit->SetText(IntToStr(StrToIntDef(S, 0)));
    }
};

enum class TEscWhere { Cell, ColumnHeader, ColumnHeaderCombo, RowHeader, FilterRow, FormEdit, FormCombo };
enum class TEscWay { AtOnce, AfterAChange, AfterAProgramsWrite };

struct EditEscape : TShownGrid {
    TRirEvozUndoRedo* Undo = nullptr;
    TWholeNumberLink* Link = nullptr;
    int Validations = 0;

    void TearDown() override
    {
        delete Grid;
        Grid = nullptr;
        delete Undo;
        delete Link;
    }

    // Rows 1..4, columns 0..2; the cell typed in is (1, 2), its header
    // (1, 0) or (0, 2).
    void Build(TEscWhere Where, TEditorType Kind, bool Popup)
    {
        delete Grid;
        delete Undo;
        delete Link;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(3);
        Grid->SetRowCount(5);
        Grid->SetColWidths(1, 150);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->GetNavigation()->SetComboGetUpDown(true);
        for (const char16_t* Item : { u"red", u"green", u"blue" })
            Grid->AddComboString(Item);
        if (Kind == edMaskEditBtn)
            Grid->SetEditMask(u"000;1;_");
        Grid->SetDefaultEditor(Kind);
        Link = new TWholeNumberLink(Form.get());
        Link->SetEditStyle(Popup ? esPopup : esInplace);
        Grid->SetEditLink(Link);
        if (Where == TEscWhere::FilterRow)
            Grid->GetFilterEdit()->SetEnabled(true);
        if (Where == TEscWhere::ColumnHeaderCombo) {
            Grid->GetMouseActions()->SetFixedRowsEditor(fceComboEdit);
            for (const char16_t* Item : { u"red", u"green", u"blue" })
                Grid->GetMouseActions()->GetFixedComboValues()->Add(Item);
        }
        // A validation that ran would leave its mark.
        Grid->OnCellValidate = [this](TObject*, int, int, String& Value, bool&) {
            ++Validations;
            Value += u"!";
        };
        Validations = 0;
        Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Headless::PumpUntilIdle();
    }

    static String FormCell(TEscWhere Where, const String& Value)
    {
        return u"<CONTROL TYPE=\"" + String(Where == TEscWhere::FormCombo ? u"COMBO" : u"EDIT") + u"\" ID=\"e\" VALUE=\""
            + Value + u"\">";
    }

    static TPoint CellOf(TEscWhere Where)
    {
        switch (Where) {
        case TEscWhere::ColumnHeader:
        case TEscWhere::ColumnHeaderCombo:
        case TEscWhere::FilterRow: return TPoint(1, 0);
        case TEscWhere::RowHeader: return TPoint(0, 2);
        default: return TPoint(1, 2);
        }
    }

    void Open(TEscWhere Where, const String& Value)
    {
        Grid->SetFocus();
        Grid->FocusCell(1, 2);
        Headless::PumpUntilIdle();
        switch (Where) {
        case TEscWhere::Cell: Grid->ShowInplaceEdit(); break;
        case TEscWhere::ColumnHeader:
        case TEscWhere::ColumnHeaderCombo: Grid->EditFixedCell(1, 0, false); break;
        case TEscWhere::RowHeader: Grid->EditFixedCell(0, 2, false); break;
        case TEscWhere::FilterRow: Grid->EditFixedCell(1, 0, true); break;
        case TEscWhere::FormEdit:
        case TEscWhere::FormCombo:
            Grid->OnControlComboList = [](TObject*, int, int, const String&, const String&, const String&,
                                           TStrings* Values, bool&, int&) {
                for (const char16_t* Item : { u"red", u"green", u"blue" })
                    Values->Add(Item);
            };
            Grid->AnchorControlClick(1, 2, String(), u"e", Where == TEscWhere::FormCombo ? u"COMBO" : u"EDIT", Value,
                Grid->CellRect(1, 2));
            break;
        }
        Headless::PumpUntilIdle();
    }

    bool EditorOpen() const
    {
        return Grid->EditMode || Grid->GetEditorMode() || Grid->GetCtrlEditing() || Grid->GetFixedEdit()->GetVisible()
            || Grid->GetFixedComboBox()->GetVisible();
    }

    static void Press(WORD Key, bool Alt = false)
    {
        Headless::Key(Key, false, false, Alt);
        Headless::PumpUntilIdle();
    }
    static void Type(const char16_t* Text)
    {
        Headless::Type(Text);
        Headless::PumpUntilIdle();
    }
};

struct TEditEscCase {
    const char* Name;
    TEscWhere Where;
    TEditorType Kind;
    bool Popup;
    // A text the editor takes as a value of its own ("" and "n3" are the
    // others).
    const char16_t* Valid;
    // The user changes the editor's value.
    std::function<void(TDedOzovedUrad&)> Change;
};

void TypeASeven(TDedOzovedUrad&) { EditEscape::Type(u"7"); }

} // namespace

TEST_F(EditEscape, EscGivesTheCellBackItsTextExactly)
{
    const String Date = DateToStr(EncodeDate(2031, 9, 7));
    const String Time = TimeToStr(EncodeTime(7, 30, 0, 0));
    const TEditEscCase Cases[] = {
        { "text", TEscWhere::Cell, edNormal, false, u"abc", TypeASeven },
        { "spin", TEscWhere::Cell, edSpinEdit, false, u"12", [](TDedOzovedUrad&) { EditEscape::Press(VK_PRIOR); } },
        { "combo", TEscWhere::Cell, edComboEdit, false, u"green", TypeASeven },
        { "combo list", TEscWhere::Cell, edComboList, false, u"green",
            [](TDedOzovedUrad&) { EditEscape::Press(VK_DOWN); } },
        // Its list opened (Alt+Down) and browsed: Esc closes it and cancels.
        { "combo list browsed in its open list", TEscWhere::Cell, edComboList, false, u"green",
            [](TDedOzovedUrad& G) {
                auto* Combo = static_cast<TCustomComboBox*>(G.GetCombobox());
                if (!Combo->GetDroppedDown())
                    EditEscape::Press(VK_DOWN, true);
                EXPECT_TRUE(Combo->GetDroppedDown());
                EditEscape::Press(VK_DOWN);
            } },
        { "edit button", TEscWhere::Cell, edEditBtn, false, u"abc", TypeASeven },
        { "edit button with a mask", TEscWhere::Cell, edMaskEditBtn, false, u"123", TypeASeven },
        { "value with unit", TEscWhere::Cell, edUnitEditBtn, false, u"12", TypeASeven },
        { "date", TEscWhere::Cell, edDateEdit, false, Date.c_str(),
            [](TDedOzovedUrad& G) {
                static_cast<TDateTimePicker*>(G.GetDateTimePicker())->SetDate(EncodeDate(2030, 2, 3));
            } },
        { "time", TEscWhere::Cell, edTimeEdit, false, Time.c_str(),
            [](TDedOzovedUrad& G) {
                static_cast<TDateTimePicker*>(G.GetDateTimePicker())->SetTime(EncodeTime(9, 15, 0, 0));
            } },
        // "Y", the grid's text of a checked box.
        { "check box", TEscWhere::Cell, edCheckBox, false, u"Y", [](TDedOzovedUrad&) { EditEscape::Press(VK_SPACE); } },
        { "rich", TEscWhere::Cell, edRichEdit, false, u"abc", TypeASeven },
        { "custom in place", TEscWhere::Cell, edCustom, false, u"12", TypeASeven },
        { "custom pop-up", TEscWhere::Cell, edCustom, true, u"12", TypeASeven },
        { "column header", TEscWhere::ColumnHeader, edNormal, false, u"abc", TypeASeven },
        { "column header combo", TEscWhere::ColumnHeaderCombo, edNormal, false, u"green", TypeASeven },
        { "row header", TEscWhere::RowHeader, edNormal, false, u"abc", TypeASeven },
        { "filter edit row", TEscWhere::FilterRow, edNormal, false, u"abc", TypeASeven },
        { "form control edit", TEscWhere::FormEdit, edNormal, false, u"abc", TypeASeven },
        { "form control combo", TEscWhere::FormCombo, edNormal, false, u"green",
            [](TDedOzovedUrad&) { EditEscape::Press(VK_DOWN); } },
    };
    for (const TEditEscCase& C : Cases)
        for (const String& Text : { String(), String(u"n3"), String(C.Valid) }) {
            for (TEscWay Way : { TEscWay::AtOnce, TEscWay::AfterAChange, TEscWay::AfterAProgramsWrite }) {
                SCOPED_TRACE(std::string(C.Name) + " over \"" + StringToUtf8(Text) + "\", Esc "
                    + (Way == TEscWay::AtOnce ? "at once" : Way == TEscWay::AfterAChange ? "after a change" : "after a program's write"));
                Build(C.Where, C.Kind, C.Popup);
                const bool Form = C.Where == TEscWhere::FormEdit || C.Where == TEscWhere::FormCombo;
                const TPoint At = CellOf(C.Where);
                const String Before = Form ? FormCell(C.Where, Text) : Text;
                Grid->SetCells(At.X, At.Y, Before);
                Open(C.Where, Text);
                ASSERT_TRUE(EditorOpen());
                String Kept = Before;
                if (Way != TEscWay::AtOnce)
                    C.Change(*Grid);
                if (Way == TEscWay::AfterAProgramsWrite) {
                    Kept = Form ? FormCell(C.Where, u"prog") : String(u"prog");
                    Grid->SetCells(At.X, At.Y, Kept);
                    C.Change(*Grid);
                }
                ASSERT_TRUE(EditorOpen());
                Press(VK_ESCAPE);
                EXPECT_FALSE(EditorOpen());
                EXPECT_EQ(StringToUtf8(Grid->GetCells(At.X, At.Y)), StringToUtf8(Kept));
                EXPECT_EQ(Validations, 0);
                // The grid takes the keys the user types next.
                EXPECT_TRUE(Grid->Focused());
                EXPECT_EQ(Undo->GetLevel(), 0);
                Undo->Undo();
                EXPECT_EQ(StringToUtf8(Grid->GetCells(At.X, At.Y)), StringToUtf8(Kept));
            }
        }
}

// A refused value leaves the cell its kept text byte for byte, and the
// editor open on it; a program's change that then ends the edit closes it
// as a cancel: the record keeps that text, whatever the editor shows of it.
TEST_F(EditEscape, ARefusalAndTheEndAfterItKeepTheTextExactly)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        std::function<void(TDedOzovedUrad&)> Change;
    } Cases[] = {
        { "text", edNormal, TypeASeven },
        { "spin", edSpinEdit, [](TDedOzovedUrad&) { EditEscape::Press(VK_PRIOR); } },
        { "combo list", edComboList, [](TDedOzovedUrad&) { EditEscape::Press(VK_DOWN); } },
        { "edit button with a mask", edMaskEditBtn, TypeASeven },
        { "value with unit", edUnitEditBtn, TypeASeven },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build(TEscWhere::Cell, C.Kind, false);
        Grid->OnCellValidate = [this](TObject*, int, int, String&, bool& Valid) {
            ++Validations;
            Valid = false;
        };
        Grid->SetCells(1, 2, u"n3");
        Open(TEscWhere::Cell, u"n3");
        C.Change(*Grid);
        Press(VK_RETURN);
        EXPECT_GE(Validations, 1);
        EXPECT_TRUE(EditorOpen());
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 2)), "n3");
        Grid->InsertRows(1, 1);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "n3");
        EXPECT_EQ(Undo->GetLevel(), 0);
    }
}

// A sort of another column that leaves the record typed in where it stands
// leaves the edit open; the focus, parked while the rows move, does not
// make the text an editor has written through to the cell the one Esc gives
// back. A sort that moves the record ends the edit into it instead.
TEST_F(EditEscape, ASortThatLeavesTheRecordInPlaceKeepsTheTextEscGivesBack)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        bool Popup;
    } Kinds[] = {
        { "text", edNormal, false },
        { "combo", edComboEdit, false },
        { "spin", edSpinEdit, false },
        { "custom pop-up", edCustom, true },
    };
    for (const auto& K : Kinds)
        for (const TSortDirection Direction : { sdAscending, sdDescending }) {
            const bool Moves = Direction == sdDescending;
            SCOPED_TRACE(std::string(K.Name) + (Moves ? ", the record moved" : ", the record in place"));
            Build(TEscWhere::Cell, K.Kind, K.Popup);
            for (int r = 1; r <= 4; ++r) {
                Grid->SetCells(1, r, r == 2 ? u"n3" : u"r" + IntToStr(r));
                Grid->SetCells(2, r, IntToStr(r));
            }
            Open(TEscWhere::Cell, u"n3");
            Type(u"7");
            ASSERT_TRUE(EditorOpen());
            // The focus goes with its row: the sort parks it meanwhile.
            Grid->GetNavigation()->SetMoveRowOnSort(true);
            Grid->GetSortSettings()->SetColumn(2);
            Grid->GetSortSettings()->SetDirection(Direction);
            Grid->QSort();
            Headless::PumpUntilIdle();
            // The record typed in: the one whose column 2 says "2".
            int Row = -1;
            for (int r = 1; r <= 4; ++r)
                if (Grid->GetCells(2, r) == u"2")
                    Row = r;
            ASSERT_EQ(Row, Moves ? 3 : 2);
            EXPECT_EQ(EditorOpen(), !Moves);
            Press(VK_ESCAPE);
            EXPECT_FALSE(EditorOpen());
            if (Moves) {
                EXPECT_EQ(Validations, 1);
                EXPECT_NE(StringToUtf8(Grid->GetCells(1, Row)), "n3");
            } else {
                EXPECT_EQ(Validations, 0);
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, Row)), "n3");
            }
            for (int r = 1; r <= 4; ++r)
                if (r != Row) {
                    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "r" + StringToUtf8(Grid->GetCells(2, r)));
                }
        }
}

// A link's editor in a pop-up form whose record a program takes out of view:
// the edit ends into the record by its stored row (its value read before the
// form closes and takes the control with it), nothing is written where the
// focus stands, and where the record is gone nothing is written at all.
TEST_F(EditEscape, APopupLinksEditEndsIntoItsRecordOutOfView)
{
    for (const bool Removes : { false, true }) {
        SCOPED_TRACE(Removes ? "the record removed" : "the record hidden");
        Build(TEscWhere::Cell, edCustom, true);
        for (int r = 1; r <= 4; ++r)
            Grid->SetCells(1, r, u"r" + IntToStr(r));
        Open(TEscWhere::Cell, u"r2");
        Type(u"7");
        ASSERT_TRUE(EditorOpen());
        ASSERT_NE(Link->Edit, nullptr);
        if (Removes)
            Grid->RemoveRows(2, 1);
        else
            Grid->HideRow(2);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(Link->Edit, nullptr);
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(Validations, Removes ? 0 : 1);
        // Stored rows: 1, 3 and 4 keep their texts; row 2 (hidden) holds
        // the link's value, validated.
        std::vector<std::string> Texts;
        for (int r = 1; r < Grid->TotalRowCount(); ++r)
            Texts.push_back(StringToUtf8(Grid->GetCellsEx(1, r)));
        const std::vector<std::string> Expected = Removes ? std::vector<std::string> { "r1", "r3", "r4" }
                                                          : std::vector<std::string> { "r1", "7!", "r3", "r4" };
        EXPECT_EQ(Texts, Expected);
    }
}

// A link's Enter whose validation moves the focus off the cell (a whole-row
// selection ends on the row's last column): the link takes back the value
// of the cell typed in, which is stored there; the cell the focus went to
// keeps its number.
TEST_F(EditEscape, ALinksValidationThatMovesTheFocusStoresIntoItsCell)
{
    Build(TEscWhere::Cell, edCustom, false);
    Grid->SetCells(1, 2, u"3");
    Grid->SetCells(2, 2, u"5");
    Grid->OnCellValidate = [this](TObject*, int, int, String&, bool&) {
        ++Validations;
        Grid->SelectRows(ShownRowOf(2), 1);
    };
    Open(TEscWhere::Cell, u"3");
    ASSERT_NE(Link->Edit, nullptr);
    Link->Edit->SetText(u"7");
    Press(VK_RETURN);
    EXPECT_EQ(Validations, 1);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 2)), "7");
    EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 2)), "5");
}
