// A program changes the grid while the user is editing a cell, a header or
// a form control. An edit ends by what happened to its cell: a change after
// which the cell typed in stands elsewhere, is out of view or gone (or the
// focus left it) ends it, storing what the user typed into the record typed
// in, as if the program had ended it itself before its call; so does a
// member whose steps begin by ending the edit, or that reads what was typed
// (a sort, a filter or a grouping over the edited column). The key the user
// presses afterwards (Enter, Esc) then reaches the grid, which holds the
// keyboard focus. Any other change (rows or columns elsewhere, a write of a
// cell, a clear, a copy, a read, a save) leaves the edit open: the user goes
// on typing, and Enter stores it, Esc leaves the cell as the program left
// it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumRichEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

using TCall = std::function<void(TDedOzovedUrad&)>;

// A member a program calls, and what the grid was given before the user
// began to type.
struct TMember {
    const char* Name;
    TCall Before;
    TCall During;
};

// Where the user types: a cell (with the editor of Kind), the header of
// column 3, the header of row 3, column 3's cell of the filter edit row, or
// the edit control of a form control in cell (3, 3).
enum class TWhere { Cell, ColumnHeader, RowHeader, FilterRow, FormControl };

// Rows 1..6 hold "id<r>" in column 0, "c<c>r<r>" in columns 1 and 3 (column
// 3 a form control holding "v<r>" when that is edited) and a sort key in
// column 2 that orders them backwards; row 0 holds "H<c>". The user edits
// column 1 of row 3.
struct OpenEdit : TShownGrid {
    testsupport::TempDir Dir;
    TEditorType Kind = edNormal;
    TWhere Where = TWhere::Cell;
    // Edits and a program's changes are recorded for undo.
    TRirEvozUndoRedo* Undo = nullptr;

    void SetUp() override
    {
        TShownGrid::SetUp();
        delete Grid;
        Grid = nullptr;
        WriteFiles();
    }

    void Build()
    {
        if (Grid) {
            // The handlers knew the round before; an editor left open
            // closes before its grid goes.
            Grid->OnCellValidate = nullptr;
            Grid->OnEditChange = nullptr;
            Grid->OnEditCellDone = nullptr;
            Grid->OnControlEditDone = nullptr;
            Grid->OnEditingDone = nullptr;
            Grid->HideInplaceEdit();
        }
        delete Grid;
        delete Undo;
        Grid = new TDedOzovedUrad(Form.get());
        Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Grid->SetColCount(4);
        Grid->SetRowCount(7);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->OnGetEditorType = [this](TObject*, int, int, TEditorType& AEditor) { AEditor = Kind; };
        for (int c = 0; c < 4; ++c)
            Grid->SetCells(c, 0, u"H" + IntToStr(c));
        for (int r = 1; r <= 6; ++r) {
            Grid->SetCells(0, r, u"id" + IntToStr(r));
            Grid->SetCells(1, r, u"c1r" + IntToStr(r));
            Grid->SetCells(2, r, String(1, char16_t(u'g' - r)));
            Grid->SetCells(3, r,
                Where == TWhere::FormControl ? u"<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"v" + IntToStr(r) + u"\">"
                                             : u"c3r" + IntToStr(r));
        }
        if (Where == TWhere::FilterRow)
            Grid->GetFilterEdit()->SetEnabled(true);
        Headless::PumpUntilIdle();
    }

    static void TypeKeys(const String& Text)
    {
        for (char16_t Ch : Text) {
            Headless::Type(String(1, Ch));
            Headless::PumpUntilIdle();
        }
    }

    // The text editor, a header's, the filter row's and a form control's
    // edit are typed into key by key; an editor control is given its new
    // value as its own keys would give it.
    void EditRow3()
    {
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        switch (Where) {
        case TWhere::ColumnHeader: Grid->EditFixedCell(3, 0, false); break;
        case TWhere::RowHeader: Grid->EditFixedCell(0, 3, false); break;
        case TWhere::FilterRow: Grid->EditFixedCell(3, 0, true); break;
        case TWhere::FormControl:
            Grid->AnchorControlClick(3, 3, String(), u"e", u"EDIT", u"v3", Grid->CellRect(3, 3));
            break;
        case TWhere::Cell: break;
        }
        if (Where != TWhere::Cell) {
            Headless::PumpUntilIdle();
            TypeKeys(u"typed");
            return;
        }
        Grid->FocusCell(1, 3);
        if (Kind == edNormal) {
            TypeKeys(u"typed");
            return;
        }
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        switch (Kind) {
        case edSpinEdit: static_cast<TGridSpin*>(Grid->GetSpinEdit())->SetValue(42); break;
        case edComboEdit:
            // Typed into the combo's field, as a user types.
            static_cast<TGridCombo*>(Grid->GetCombobox())->SetText(String());
            TypeKeys(u"typed");
            break;
        case edCheckBox: Press(VK_SPACE); break;
        case edDateEdit:
        case edDateTimeEdit:
            static_cast<TDateTimePicker*>(Grid->GetDateTimePicker())->SetDate(EncodeDate(2031, 9, 7));
            break;
        case edTimeEdit:
            static_cast<TDateTimePicker*>(Grid->GetDateTimePicker())->SetTime(EncodeTime(7, 30, 0, 0));
            break;
        case edUnitEditBtn: Grid->GetUnitEditBtnEditor()->SetText(u"4"); break;
        case edRichEdit: Grid->GetInplaceRichEdit()->SetText(u"typed"); break;
        default: Grid->GetEditBtnEditor()->SetText(u"typed"); break;
        }
        Headless::PumpUntilIdle();
    }

    // The editor control of Kind open on id3's column 1, holding the cell's
    // text.
    void OpenControlOnRow3()
    {
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
    }

    // A spin open on id3 holding Before, stepped up once as a click of its
    // up button steps it.
    void OpenAndSpin(const std::string& Before)
    {
        OpenControlOnRow3();
        EXPECT_EQ(StringToUtf8(Grid->GetSpinEdit()->GetText()), Before);
        SpinAndStore(false);
    }

    // The open spin stepped up once more, and stored with Enter.
    void SpinAndStore(bool Store = true)
    {
        auto* Spin = static_cast<TGridSpin*>(Grid->GetSpinEdit());
        const String Before = Spin->GetText();
        Spin->UpClick(Spin);
        Headless::PumpUntilIdle();
        EXPECT_NE(StringToUtf8(Spin->GetText()), StringToUtf8(Before));
        if (Store)
            Press(VK_RETURN);
    }

    // The combo editor's list stepped down by the user's wheel.
    void WheelDown()
    {
        Grid->GetCombobox()->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
        Headless::PumpUntilIdle();
    }

    // The user's click on the button editor.
    void ClickTheButton()
    {
        TWinControl* Button = Grid->GetGridButtonEditor();
        Headless::Click(Button->ClientToScreen(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2)));
        Headless::PumpUntilIdle();
    }

    // The rich editor takes Enter as a line break: the user stores its
    // text by going back to the grid.
    void StoreRich()
    {
        Grid->SetFocus();
        Headless::PumpUntilIdle();
    }

    // The text editor and the combo take the user's keys: more of them.
    bool TypesKeys() const { return Where != TWhere::Cell || Kind == edNormal || Kind == edComboEdit; }

    void Press(WORD Key)
    {
        Headless::Key(Key);
        Headless::PumpUntilIdle();
    }

    // The user's Enter stores the open edit; OnSetEditText, as the store
    // writes, makes the program's Change once.
    void EnterStoring(const TCall& Change)
    {
        bool Once = true;
        Grid->OnSetEditText = [&](TObject*, int, int, const String&) {
            if (std::exchange(Once, false))
                Change(*Grid);
        };
        Press(VK_RETURN);
        Grid->OnSetEditText = nullptr;
        EXPECT_FALSE(Once);
    }

    // Whether an editor of any kind is open.
    bool EditorOpen() const
    {
        return Grid->EditMode || Grid->GetEditorMode() || Grid->GetCtrlEditing() || Grid->GetFixedEdit()->GetVisible()
            || Grid->GetFixedComboBox()->GetVisible();
    }

    // What a program calls to end the edit itself; the grid holds the
    // keyboard focus then, as it holds it after an edit a change ended.
    void EndItFirst()
    {
        switch (Where) {
        case TWhere::Cell: Grid->HideInplaceEdit(); break;
        case TWhere::FormControl: Grid->StopFormControlEdit(); break;
        default: Grid->StopFixedCellEdit(); break;
        }
        if (!GetFocus())
            Grid->SetFocus();
    }

    // The grid, or an editor of its that is open, holds the keyboard focus.
    bool FocusInGrid() const
    {
        for (TWinControl* C = TWinControl::FindControl(GetFocus()); C; C = C->GetParent())
            if (C == Grid)
                return true;
        return false;
    }

    // Every stored row's texts and modified flag, the rows in view and the
    // clipboard's text.
    std::string Snapshot()
    {
        std::ostringstream Out;
        for (int r = 0; r < Grid->TotalRowCount(); ++r) {
            for (int c = 0; c < Grid->GetAllColCount(); ++c)
                Out << StringToUtf8(Grid->GetCellsEx(c, r)) << "|";
            Out << (Grid->GetRowModified(r) ? " modified" : "") << "\n";
        }
        Out << "in view:";
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowHeights(r) > 0)
                Out << " " << StringToUtf8(Grid->GetCells(0, r));
        Out << "\nclipboard: " << StringToUtf8(gridfiletest::ClipText());
        return Out.str();
    }

    // The grid after the member, the user's key and the edit: the program
    // ends the edit itself first, or calls the member while it is open.
    std::string Play(const TMember& Member, WORD Key, bool EndedFirst)
    {
        Build();
        if (Member.Before)
            Member.Before(*Grid);
        EditRow3();
        EXPECT_TRUE(EditorOpen());
        if (EndedFirst)
            EndItFirst();
        Member.During(*Grid);
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        Headless::PumpUntilIdle();
        // The edit's undo entry names the record typed in, wherever the
        // member took it.
        return AfterKeyAndUndo(Key);
    }

    // The grid after the user's Key, and after one undo then.
    std::string AfterKeyAndUndo(WORD Key)
    {
        Press(Key);
        const std::string After = Snapshot();
        Undo->Undo();
        Headless::PumpUntilIdle();
        return After + "\nundone once:\n" + Snapshot();
    }

    // Each member with Enter and with Esc: Played(Member, Key, true) is the
    // grid the member must give with Played(Member, Key, false).
    template<class TPlayed>
    static void CheckAgree(const std::vector<TMember>& Members, TPlayed Played)
    {
        for (const TMember& Member : Members)
            for (WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
                SCOPED_TRACE(std::string(Member.Name) + (Key == VK_RETURN ? ", then Enter" : ", then Esc"));
                const std::string Expected = Played(Member, Key, true);
                EXPECT_EQ(Played(Member, Key, false), Expected);
            }
    }

    void CheckEveryMember(const std::vector<TMember>& Members)
    {
        CheckAgree(Members, [this](const TMember& Member, WORD Key, bool EndedFirst) {
            return Play(Member, Key, EndedFirst);
        });
    }

    // The grid after the member ran while the user typed, the user typed on
    // and pressed Key; or (FirstMember) after the member ran before the user
    // began, then the same typing and Key. The two agree for a member that
    // leaves the edit open: the program's text is the one the edit began
    // with, the typing goes on into the editor.
    std::string PlayOpen(const TMember& Member, WORD Key, bool FirstMember)
    {
        Build();
        if (Member.Before)
            Member.Before(*Grid);
        if (FirstMember)
            Member.During(*Grid);
        EditRow3();
        if (!FirstMember) {
            Member.During(*Grid);
            EXPECT_TRUE(EditorOpen());
        }
        Headless::PumpUntilIdle();
        if (TypesKeys())
            TypeKeys(u"2");
        return AfterKeyAndUndo(Key);
    }

    void CheckMembersLeaveTheEditOpen(const std::vector<TMember>& Members)
    {
        CheckAgree(Members, [this](const TMember& Member, WORD Key, bool FirstMember) {
            return PlayOpen(Member, Key, FirstMember);
        });
    }

    // Another grid's rows "n<c>r<r>" in every file format the grid reads,
    // and a database table.
    String File(const std::string& Name) const { return gridfiletest::P(Dir / Name); }
    static TIntList* FixedPositions(TIntList& Positions)
    {
        for (int p : { 0, 6, 12, 18 })
            Positions.Add(p);
        return &Positions;
    }
    static void Other(TDedOzovedUrad& G)
    {
        G.SetColCount(4);
        G.SetRowCount(7);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 4; ++c)
                G.SetCells(c, r, u"n" + IntToStr(c) + u"r" + IntToStr(r));
    }
    void WriteFiles()
    {
        TDedOzovedUrad G(nullptr);
        Other(G);
        G.SaveToCSV(File("rows.csv"));
        G.SaveToFile(File("rows.txt"));
        G.SaveToBinFile(File("rows.cells"));
        G.SaveToXML(File("rows.xml"), u"rows", u"row", nullptr);
        G.SaveToXLS(File("rows.xlsx"));
        TIntList Positions(0, 0);
        G.SaveToFixed(File("rows.fixed"), FixedPositions(Positions));
        const std::string Db = (Dir / "rows.mdb").string();
        sqlite3* Base = nullptr;
        ASSERT_EQ(sqlite3_open(Db.c_str(), &Base), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(Base,
                      "CREATE TABLE t(a TEXT, b TEXT, c TEXT); INSERT INTO t VALUES('d1','d2','d3'); "
                      "INSERT INTO t VALUES('e1','e2','e3'); INSERT INTO t VALUES('f1','f2','f3');",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(Base);
    }
};

TCall FilterOn(const String& Condition, TGridFilterType Type, bool Active, int Col = 0)
{
    return [=](TDedOzovedUrad& G) {
        G.SetFilterType(Type);
        G.GetFilter()->Clear();
        G.GetFilter()->Add(Col, Condition, foNONE);
        if (Active)
            G.SetFilterActive(true);
    };
}

TCall Nodes(bool Contracted)
{
    return [=](TDedOzovedUrad& G) {
        G.AddNode(1, 2);
        if (Contracted)
            G.ContractNode(1);
    };
}

const TCall None;

} // namespace

// Rows and columns a program changes so that the cell typed in moves, goes
// out of view or goes end the edit into its record.
TEST_F(OpenEdit, RowsAndColumnsThatMoveTheCellEndTheEdit)
{
    CheckEveryMember({
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "RemoveRows of the row", None, [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); } },
        { "RemoveRowsEx above", None, [](TDedOzovedUrad& G) { G.RemoveRowsEx(1, 1); } },
        { "DeleteDisplayRows above", None, [](TDedOzovedUrad& G) { G.DeleteDisplayRows(1, 1); } },
        { "RemoveRowList", None,
            [](TDedOzovedUrad& G) {
                TIntList Rows(0, 0);
                Rows.Add(2);
                G.RemoveRowList(&Rows);
            } },
        { "RemoveCheckedRows",
            [](TDedOzovedUrad& G) {
                for (int r = 1; r <= 6; ++r)
                    G.AddCheckBox(3, r, r % 2 == 0, false);
            },
            [](TDedOzovedUrad& G) { G.RemoveCheckedRows(3, true); } },
        { "RemoveSelectedRows", None, [](TDedOzovedUrad& G) { G.RemoveSelectedRows(); } },
        { "RemoveUnSelectedRows", None, [](TDedOzovedUrad& G) { G.RemoveUnSelectedRows(); } },
        { "RemoveDuplicates", [](TDedOzovedUrad& G) { G.SetCells(2, 2, u"f"); },
            [](TDedOzovedUrad& G) { G.RemoveDuplicates(2, true); } },
        { "MoveRow", None, [](TDedOzovedUrad& G) { G.MoveRow(5, 1); } },
        { "MoveRows", None, [](TDedOzovedUrad& G) { G.MoveRows(4, 1, 2); } },
        { "SwapRows", None, [](TDedOzovedUrad& G) { G.SwapRows(3, 5); } },
        { "SortSwapRows", None, [](TDedOzovedUrad& G) { G.SortSwapRows(3, 5); } },
        { "SetRowCount lower", None, [](TDedOzovedUrad& G) { G.SetRowCount(3); } },
        { "HideRow above", None, [](TDedOzovedUrad& G) { G.HideRow(1); } },
        { "HideRows above", None, [](TDedOzovedUrad& G) { G.HideRows(1, 2); } },
        { "HideRowsEx above", None, [](TDedOzovedUrad& G) { G.HideRowsEx(1, 1); } },
        { "UnHideRow above", [](TDedOzovedUrad& G) { G.HideRow(1); }, [](TDedOzovedUrad& G) { G.UnHideRow(1); } },
        { "UnHideRowsAll", [](TDedOzovedUrad& G) { G.HideRow(1); }, [](TDedOzovedUrad& G) { G.UnHideRowsAll(); } },
        { "SuppressRow of the row", None, [](TDedOzovedUrad& G) { G.SuppressRow(3); } },
        { "SetRowEnabled of the row", None, [](TDedOzovedUrad& G) { G.SetRowEnabled(3, false); } },
        { "SortByColumn after the row's flags came back disabled", [](TDedOzovedUrad& G) { G.SetRowEnabled(5, false); },
            [](TDedOzovedUrad& G) {
                TDedOzovedUrad::TRowFlags Flags = G.TakeRowFlags();
                Flags.Disabled.push_back(3);
                G.PutRowFlags(Flags, [](int r) { return r; });
                G.SortByColumn(2);
            } },
        { "Clear over a contracted node", Nodes(true), [](TDedOzovedUrad& G) { G.Clear(); } },
        { "ClearAll", [](TDedOzovedUrad& G) { G.HideRow(1); }, [](TDedOzovedUrad& G) { G.ClearAll(); } },
        { "InsertCols before", None, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); } },
        { "RemoveCols before", None, [](TDedOzovedUrad& G) { G.RemoveCols(0, 1); } },
        { "SwapColumns", None, [](TDedOzovedUrad& G) { G.SwapColumns(1, 3); } },
        { "MergeCols into the cell's column", None, [](TDedOzovedUrad& G) { G.MergeCols(1, 3, u" "); } },
        { "MoveColumn", None, [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); } },
        { "HideColumn before", None, [](TDedOzovedUrad& G) { G.HideColumn(0); } },
        { "SuppressColumn of the cell", None, [](TDedOzovedUrad& G) { G.SuppressColumn(1); } },
    });
}

// Members whose steps begin by ending the edit end it also where they then
// change nothing: a column hidden already, one in view shown, a node
// contracted already or a row without one.
TEST_F(OpenEdit, MembersThatBeginByEndingTheEditEndItWhateverTheyChange)
{
    CheckEveryMember({
        { "HideColumn of a hidden column", [](TDedOzovedUrad& G) { G.HideColumn(3); },
            [](TDedOzovedUrad& G) { G.HideColumn(3); } },
        { "UnHideColumn of a shown column", None, [](TDedOzovedUrad& G) { G.UnHideColumn(2); } },
        { "ContractNode of a contracted node", Nodes(true), [](TDedOzovedUrad& G) { G.ContractNode(1); } },
        { "ContractNode of a row without a node", None, [](TDedOzovedUrad& G) { G.ContractNode(5); } },
    });
}

// Changes that leave the cell typed in where it stands leave the edit open,
// whatever they touch elsewhere: lines inserted, removed or moved below or
// right of it, a count raised, a filter that keeps its record in place,
// members that find nothing to do, setters given what they have, saves
// (which open a contracted node for the file and close it again). The user
// goes on typing, as if the program had called before the user began.
TEST_F(OpenEdit, ChangesThatLeaveTheCellWhereItStandsLeaveTheEditOpen)
{
    const auto Disjunct = [](TDedOzovedUrad& G) {
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        G.GetMouseActions()->SetDisjunctColSelect(true);
    };
    const auto Save = [this](const char* Name, std::function<void(TDedOzovedUrad&, const String&)> Call) {
        return [this, Name, Call](TDedOzovedUrad& G) {
            G.SetSaveHiddenCells(true);
            Call(G, File(Name));
        };
    };
    const std::vector<TMember> Members {
        { "AddRow", None, [](TDedOzovedUrad& G) { G.AddRow(); } },
        { "AppendGridRow", None, [](TDedOzovedUrad& G) { G.AppendGridRow(); } },
        { "InsertRows below", None, [](TDedOzovedUrad& G) { G.InsertRows(5, 2); } },
        { "RemoveRows below", None, [](TDedOzovedUrad& G) { G.RemoveRows(4, 2); } },
        { "RemoveRowsEx below", None, [](TDedOzovedUrad& G) { G.RemoveRowsEx(5, 1); } },
        { "MoveRow below", None, [](TDedOzovedUrad& G) { G.MoveRow(6, 4); } },
        { "SwapRows below", None, [](TDedOzovedUrad& G) { G.SwapRows(4, 6); } },
        { "HideRow below", None, [](TDedOzovedUrad& G) { G.HideRow(5); } },
        { "SetRowCount raised", None, [](TDedOzovedUrad& G) { G.SetRowCount(9); } },
        { "SetRowCount lowered below", None, [](TDedOzovedUrad& G) { G.SetRowCount(5); } },
        { "SetColCount raised", None, [](TDedOzovedUrad& G) { G.SetColCount(6); } },
        { "InsertCols right", None, [](TDedOzovedUrad& G) { G.InsertCols(2, 1); } },
        { "RemoveCols right", None, [](TDedOzovedUrad& G) { G.RemoveCols(3, 1); } },
        // Grouped by column 1 with an empty column 1 put in before the
        // headers' values: row 3 is a group header, and its value moves
        // into the cell typed in as the column it stands in goes.
        { "RemoveCols of the column a header's value moves from into the cell",
            [](TDedOzovedUrad& G) {
                G.Group(1);
                G.InsertCols(1, 1);
            },
            [](TDedOzovedUrad& G) { G.RemoveCols(2, 1); } },
        { "SwapColumns right", None, [](TDedOzovedUrad& G) { G.SwapColumns(2, 3); } },
        { "MoveColumn right", None, [](TDedOzovedUrad& G) { G.MoveColumn(3, 2); } },
        { "a filter keeping the record in place", FilterOn(u"!id6", ftHide, false),
            [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
        // The active filter passes again after the removal with the
        // conditions it had, over the column typed in too: no filter the
        // program asked for.
        { "RemoveRows below under a filter on the column typed in", FilterOn(u"!c1r6", ftHide, true, 1),
            [](TDedOzovedUrad& G) { G.RemoveRows(5, 1); } },
        { "RemoveCols right taking a condition of a filter on the column typed in",
            [](TDedOzovedUrad& G) {
                FilterOn(u"!c1r6", ftHide, false, 1)(G);
                G.GetFilter()->Add(3, u"!c3r5", foAND);
                G.SetFilterActive(true);
            },
            [](TDedOzovedUrad& G) { G.RemoveCols(3, 1); } },
        { "SortLine of rows below", None, [](TDedOzovedUrad& G) { G.SortLine(2, 4, 5); } },
        { "UnSuppressAllRows with none suppressed", None, [](TDedOzovedUrad& G) { G.UnSuppressAllRows(); } },
        { "UnSuppressAllOpenRows with none suppressed", None, [](TDedOzovedUrad& G) { G.UnSuppressAllOpenRows(); } },
        { "HideSelectedRows with none selected", Disjunct, [](TDedOzovedUrad& G) { G.HideSelectedRows(); } },
        { "HideUnSelectedRows with all selected",
            [&](TDedOzovedUrad& G) {
                Disjunct(G);
                for (int r = 1; r <= 6; ++r)
                    G.SetRowSelect(r, true);
            },
            [](TDedOzovedUrad& G) { G.HideUnSelectedRows(); } },
        { "HideRowList of a row suppressed already",
            [](TDedOzovedUrad& G) {
                G.SetFilterType(ftSuppress);
                G.SuppressRow(5);
            },
            [](TDedOzovedUrad& G) {
                TIntList Rows(0, 0);
                Rows.Add(5);
                G.HideRowList(&Rows);
            } },
        { "RemoveDuplicates finding none", None, [](TDedOzovedUrad& G) { G.RemoveDuplicates(2, true); } },
        { "RemoveCheckedRows finding none",
            [](TDedOzovedUrad& G) {
                for (int r = 1; r <= 6; ++r)
                    G.AddCheckBox(3, r, false, false);
            },
            [](TDedOzovedUrad& G) { G.RemoveCheckedRows(3, true); } },
        { "RemoveSelectedCols with none selected", Disjunct, [](TDedOzovedUrad& G) { G.RemoveSelectedCols(); } },
        { "RemoveUnSelectedCols with all selected",
            [&](TDedOzovedUrad& G) {
                Disjunct(G);
                for (int c = 1; c < 4; ++c)
                    G.SetColSelect(c, true);
            },
            [](TDedOzovedUrad& G) { G.RemoveUnSelectedCols(); } },
        { "FixedRows := FixedRows", None, [](TDedOzovedUrad& G) { G.SetFixedRows(G.GetFixedRows()); } },
        { "FixedCols := FixedCols", None, [](TDedOzovedUrad& G) { G.SetFixedCols(G.GetFixedCols()); } },
        { "SaveToBinStream",
            None,
            [](TDedOzovedUrad& G) {
                TMemoryStream Stream;
                G.SaveToBinStream(Stream);
            } },
        { "SaveToBinFile", None, Save("saved.cells", [](TDedOzovedUrad& G, const String& F) { G.SaveToBinFile(F); }) },
        { "SaveToCSV with SaveHiddenCells", None,
            Save("saved.csv", [](TDedOzovedUrad& G, const String& F) { G.SaveToCSV(F); }) },
        { "SaveToBinStream over a contracted node below",
            [](TDedOzovedUrad& G) {
                G.AddNode(4, 3);
                G.ContractNode(4);
            },
            [](TDedOzovedUrad& G) {
                TMemoryStream Stream;
                G.SaveToBinStream(Stream);
            } },
        { "SaveToCSV with SaveHiddenCells over a contracted node below",
            [](TDedOzovedUrad& G) {
                G.AddNode(4, 3);
                G.ContractNode(4);
            },
            Save("saved2.csv", [](TDedOzovedUrad& G, const String& F) { G.SaveToCSV(F); }) },
    };
    for (TEditorType Editor : { edNormal, edComboEdit, edSpinEdit, edCheckBox, edDateEdit }) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Editor)));
        Kind = Editor;
        CheckMembersLeaveTheEditOpen(Members);
    }
}

// Row changes leave a column header's and the filter edit row's edit
// alone: their cells stand in row 0 whatever rows come, go or move.
TEST_F(OpenEdit, RowChangesLeaveAHeadersEditOpen)
{
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
        { "SetRowCount lowered", None, [](TDedOzovedUrad& G) { G.SetRowCount(3); } },
        { "HideRow", None, [](TDedOzovedUrad& G) { G.HideRow(2); } },
    };
    for (TWhere Header : { TWhere::ColumnHeader, TWhere::FilterRow }) {
        SCOPED_TRACE(Header == TWhere::ColumnHeader ? "column header" : "filter edit row");
        Where = Header;
        CheckMembersLeaveTheEditOpen(Members);
    }
}

// A header's and the filter edit row's editor go with their cell as a
// program sizes lines, as the cell's editors do: placed as an editor opened
// after the sizing, over its own cell alone, so that a click on the header
// beside it reaches the grid and ends the edit.
TEST_F(OpenEdit, AHeadersEditorGoesWithItsCellAsLinesAreSized)
{
    const std::vector<TMember> Sizings {
        { "the column before it widened", None, [](TDedOzovedUrad& G) { G.SetColWidths(2, G.GetColWidths(2) + 40); } },
        { "its column narrowed", None, [](TDedOzovedUrad& G) { G.SetColWidths(3, 30); } },
        { "the header row made taller", None, [](TDedOzovedUrad& G) { G.SetRowHeights(0, 40); } },
    };
    auto Bounds = [](TWinControl* C) {
        return std::vector<int> { C->GetLeft(), C->GetTop(), C->GetWidth(), C->GetHeight() };
    };
    for (const bool Combo : { false, true })
        for (const TWhere Header : { TWhere::ColumnHeader, TWhere::FilterRow }) {
            if (Combo && Header == TWhere::FilterRow)
                continue; // the filter edit row's editor is a text editor
            Where = Header;
            for (const TMember& Sizing : Sizings) {
                SCOPED_TRACE(std::string(Combo ? "combo, " : "")
                    + (Header == TWhere::ColumnHeader ? "column header, " : "filter edit row, ") + Sizing.Name);
                auto Editor = [&]() -> TWinControl* {
                    return Combo ? static_cast<TWinControl*>(Grid->GetFixedComboBox()) : Grid->GetFixedEdit();
                };
                auto Open = [&] {
                    if (Combo)
                        Grid->GetMouseActions()->SetFixedRowsEditor(fceComboEdit);
                    EditRow3();
                };
                // Sized first, then edited: where the editor stands.
                Build();
                Sizing.During(*Grid);
                Open();
                ASSERT_TRUE(Editor()->GetVisible());
                const std::vector<int> Placed = Bounds(Editor());
                // Sized while the edit is open.
                Build();
                Open();
                Sizing.During(*Grid);
                ASSERT_TRUE(Editor()->GetVisible());
                EXPECT_EQ(Bounds(Editor()), Placed);
                // The user's click on the header left of it, next to the
                // cell's edge, is the grid's: the edit ends into its cell.
                const TRect Left = Grid->CellRect(2, 0);
                ClickCell(2, 0, Left.Right - Left.Left - 4, (Left.Bottom - Left.Top) / 2);
                EXPECT_FALSE(EditorOpen());
                if (Header == TWhere::ColumnHeader) {
                    EXPECT_EQ(StringToUtf8(Grid->GetCells(3, 0)), "typed");
                }
            }
        }
}

// Writes of cells, clears, reads, properties made on a read and looks
// leave the edit open: the user goes on typing, Enter stores the whole
// text, Esc leaves the cell as the program left it, as if the program had
// called before the user began.
TEST_F(OpenEdit, WritesReadsAndLooksLeaveTheEditOpen)
{
    for (TEditorType Editor : { edNormal, edComboEdit, edSpinEdit, edCheckBox, edDateEdit }) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Editor)));
        Kind = Editor;
        CheckMembersLeaveTheEditOpen({
            { "SetCells of another cell", None, [](TDedOzovedUrad& G) { G.SetCells(3, 5, u"program"); } },
            { "SetCells of another cell with its own text", None,
                [](TDedOzovedUrad& G) { G.SetCells(3, 5, u"c3r5"); } },
            { "SetCells of the cell", None, [](TDedOzovedUrad& G) { G.SetCells(1, 3, u"program"); } },
            { "Clear", None, [](TDedOzovedUrad& G) { G.Clear(); } },
            { "ClearRows of the row", None, [](TDedOzovedUrad& G) { G.ClearRows(3, 1); } },
            { "CellProperties read of a cell without any", None,
                [](TDedOzovedUrad& G) { G.GetCellProperties(StoredColOf(2), ShownRowOf(4)); } },
            { "WordWraps read", None, [](TDedOzovedUrad& G) { (void)G.GetWordWraps(2, 4); } },
            { "Colors of the cell", None, [](TDedOzovedUrad& G) { G.SetColors(1, 3, clRed); } },
            { "an undo registration", None,
                [this](TDedOzovedUrad& G) {
                    G.SetCells(2, 5, u"x");
                    Undo->RegisterChange(StoredColOf(2), StoredRowOf(5), u"b", u"x", ukText);
                } },
        });
    }
}

// The highlight and mark walks over an open edit pass the cell typed in,
// which holds the unfinished typing, and tag every other cell: Esc then
// gives back the text from before the edit, not the typing tagged, and
// Enter stores the typing.
TEST_F(OpenEdit, HighlightsOverAnOpenEditLeaveItsTextAlone)
{
    const struct {
        const char* Name;
        TCall Walk;
        // What another record's cell (id2's sort key, "e") holds afterwards.
        const char* Other;
    } Walks[] = {
        { "HilightInGrid", [](TDedOzovedUrad& G) { G.HilightInGrid(false, false, u"e", false); }, "<HI>e</HI>" },
        { "MarkInGrid", [](TDedOzovedUrad& G) { G.MarkInGrid(false, false, u"e"); }, "<E>e</E>" },
        { "UnHilightInGrid", [](TDedOzovedUrad& G) { G.UnHilightInGrid(false); }, "e" },
    };
    for (const TEditorType K : { edNormal, edComboEdit })
        for (const auto& W : Walks)
            for (const WORD Key : { WORD(VK_ESCAPE), WORD(VK_RETURN) }) {
                SCOPED_TRACE(std::string(W.Name) + (K == edNormal ? ", text editor" : ", combo")
                    + (Key == VK_ESCAPE ? ", Esc" : ", Enter"));
                Kind = K;
                Build();
                EditRow3();
                ASSERT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed");
                W.Walk(*Grid);
                EXPECT_TRUE(EditorOpen());
                Press(Key);
                if (EditorOpen())
                    Press(VK_ESCAPE);
                EXPECT_FALSE(EditorOpen());
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), Key == VK_ESCAPE ? "c1r3" : "typed");
                EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 2)), W.Other);
            }
    Kind = edNormal;
}

// A copy reads the cells: the edit stays open, and the copy holds what is
// typed in the editors whose value is a text.
TEST_F(OpenEdit, ACopyLeavesTheEditOpenAndHoldsWhatIsTyped)
{
    const std::vector<TMember> Copies {
        { "CopyToClipBoard", None, [](TDedOzovedUrad& G) { G.CopyToClipBoard(); } },
        { "CopySelectionToClipboard", None, [](TDedOzovedUrad& G) { G.CopySelectionToClipboard(); } },
        { "CopyCellsFormat", None, [](TDedOzovedUrad& G) { G.CopyCellsFormat(G.GetSelection()); } },
    };
    for (TEditorType Editor : { edNormal, edComboEdit }) {
        Kind = Editor;
        for (const TMember& Copy : Copies) {
            SCOPED_TRACE(std::string(Copy.Name) + ", editor kind " + std::to_string(int(Editor)));
            Build();
            EditRow3();
            Copy.During(*Grid);
            EXPECT_TRUE(EditorOpen());
            if (Copy.Name == std::string("CopyToClipBoard")) {
                EXPECT_NE(gridfiletest::ClipText().find(u"typed"), String::npos);
            }
            TypeKeys(u"2");
            Press(VK_RETURN);
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed2");
        }
    }
}

// A program that moves the focus ends the edit too, into the cell the
// user typed in, not into the row the focus goes to.
TEST_F(OpenEdit, AProgramsFocusMoveEndsTheEditFirst)
{
    CheckEveryMember({
        { "FocusCell", None, [](TDedOzovedUrad& G) { G.FocusCell(2, 5); } },
        { "SetSelection", None, [](TDedOzovedUrad& G) { G.SetSelection(TGridRect { 1, 1, 2, 2 }); } },
        { "SelectRange", None, [](TDedOzovedUrad& G) { G.SelectRange(1, 2, 4, 5); } },
        { "SelectRows", None, [](TDedOzovedUrad& G) { G.SelectRows(1, 2); } },
        { "GotoCell", None, [](TDedOzovedUrad& G) { G.GotoCell(2, 5); } },
        { "MoveFocusTo", None, [](TDedOzovedUrad& G) { G.MoveFocusTo(2, 5); } },
        { "a search going to a match in another cell", None,
            [](TDedOzovedUrad& G) { G.Find(TPoint(-1, -1), u"c1r5", { fnAutoGoto }); } },
        { "SetRow", None, [](TDedOzovedUrad& G) { G.SetRow(5); } },
        { "SetRow onto a check box", [](TDedOzovedUrad& G) { G.AddCheckBox(1, 1, false, false); },
            [](TDedOzovedUrad& G) { G.SetRow(1); } },
        { "the last row turned the footer's", [](TDedOzovedUrad& G) { G.SetRowCount(4); },
            [](TDedOzovedUrad& G) {
                G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                G.GetFloatingFooter()->SetVisible(true);
            } },
        { "SetFixedFooters over the row", [](TDedOzovedUrad& G) { G.SetRowCount(4); },
            [](TDedOzovedUrad& G) { G.SetFixedFooters(1); } },
    });
}

// A program's undo or redo ends the edit first: its text is the latest
// change, and the cell undo writes is not written over by it afterwards.
TEST_F(OpenEdit, AProgramsUndoEndsTheEditFirst)
{
    auto Changed = [this](TDedOzovedUrad& G) {
        G.SetCells(2, 5, u"x");
        Undo->RegisterChange(StoredColOf(2), StoredRowOf(5), u"b", u"x", ukText);
    };
    CheckEveryMember({
        { "Undo", Changed, [this](TDedOzovedUrad&) { Undo->Undo(); } },
        { "Redo",
            [&](TDedOzovedUrad& G) {
                Changed(G);
                Undo->Undo();
            },
            [this](TDedOzovedUrad&) { Undo->Redo(); } },
    });
}

TEST_F(OpenEdit, SortsFiltersGroupsAndNodesEndTheEditFirst)
{
    CheckEveryMember({
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
        { "Sort descending", None, [](TDedOzovedUrad& G) { G.Sort(0, sdDescending); } },
        { "QuickSort", None, [](TDedOzovedUrad& G) { G.QuickSort(2, 1, 6); } },
        { "SortLine", None, [](TDedOzovedUrad& G) { G.SortLine(2, 3, 5); } },
        { "QUnSort", [](TDedOzovedUrad& G) { G.SortByColumn(2); }, [](TDedOzovedUrad& G) { G.QUnSort(); } },
        { "SetFilterActive hiding", FilterOn(u"!id1", ftHide, false),
            [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
        { "SetFilterActive suppressing", FilterOn(u"!id3", ftSuppress, false),
            [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
        { "SetFilterActive off", FilterOn(u"!id1", ftHide, true), [](TDedOzovedUrad& G) { G.SetFilterActive(false); } },
        { "ApplyFilter", FilterOn(u"!id2", ftHide, false), [](TDedOzovedUrad& G) { G.ApplyFilter(); } },
        { "FilterRow above", FilterOn(u"!id2", ftHide, false), [](TDedOzovedUrad& G) { G.FilterRow(2); } },
        { "RemoveAllFilters", FilterOn(u"!id1", ftHide, true), [](TDedOzovedUrad& G) { G.RemoveAllFilters(); } },
        { "NarrowDown", None, [](TDedOzovedUrad& G) { G.NarrowDown(u"id4", 0); } },
        { "RemoveLastFilter", FilterOn(u"!id1", ftHide, true), [](TDedOzovedUrad& G) { G.RemoveLastFilter(); } },
        { "Group", None, [](TDedOzovedUrad& G) { G.Group(2); } },
        { "UnGroup", [](TDedOzovedUrad& G) { G.Group(3); }, [](TDedOzovedUrad& G) { G.UnGroup(); } },
        { "ContractNode above", Nodes(false), [](TDedOzovedUrad& G) { G.ContractNode(1); } },
        { "ExpandNode above", Nodes(true), [](TDedOzovedUrad& G) { G.ExpandNode(1); } },
        { "ToggleNode above", Nodes(true), [](TDedOzovedUrad& G) { G.ToggleNode(1); } },
        { "SetNodeState above", Nodes(false), [](TDedOzovedUrad& G) { G.SetNodeState(1, true); } },
        { "ContractAll", Nodes(false), [](TDedOzovedUrad& G) { G.ContractAll(); } },
        { "ExpandAll", Nodes(true), [](TDedOzovedUrad& G) { G.ExpandAll(); } },
        { "RemoveNode above", Nodes(true), [](TDedOzovedUrad& G) { G.RemoveNode(1); } },
        { "RemoveAllNodes", Nodes(true), [](TDedOzovedUrad& G) { G.RemoveAllNodes(); } },
        { "SetNodeSpan above", Nodes(true), [](TDedOzovedUrad& G) { G.SetNodeSpan(1, 1); } },
        { "InsertChildRow above", Nodes(false), [](TDedOzovedUrad& G) { G.InsertChildRow(1, 1); } },
        { "RemoveChildRow above", Nodes(false), [](TDedOzovedUrad& G) { G.RemoveChildRow(2); } },
    });
}

TEST_F(OpenEdit, LoadsAndPastesEndTheEditFirst)
{
    CheckEveryMember({
        { "LoadFromCSV", None, [this](TDedOzovedUrad& G) { G.LoadFromCSV(File("rows.csv")); } },
        { "LoadFromCSVStream", None,
            [this](TDedOzovedUrad& G) {
                TFileStream Stream(File("rows.csv"), fmOpenRead);
                G.LoadFromCSVStream(Stream);
            } },
        { "InsertFromCSV", None, [this](TDedOzovedUrad& G) { G.InsertFromCSV(File("rows.csv")); } },
        { "LoadFromFile", None, [this](TDedOzovedUrad& G) { G.LoadFromFile(File("rows.txt")); } },
        { "LoadFromStream", None,
            [](TDedOzovedUrad& G) {
                TDedOzovedUrad From(nullptr);
                Other(From);
                TMemoryStream Stream;
                From.SaveToStream(Stream);
                Stream.SetPosition(0);
                G.LoadFromStream(Stream);
            } },
        { "LoadFromBinFile", None, [this](TDedOzovedUrad& G) { G.LoadFromBinFile(File("rows.cells")); } },
        { "LoadAtPointFromBinStream", None,
            [this](TDedOzovedUrad& G) {
                TFileStream Stream(File("rows.cells"), fmOpenRead);
                G.LoadAtPointFromBinStream(TPoint(1, 1), Stream);
            } },
        { "LoadFromXML", None, [this](TDedOzovedUrad& G) { G.LoadFromXML(File("rows.xml")); } },
        { "LoadFromXLS", None, [this](TDedOzovedUrad& G) { G.LoadFromXLS(File("rows.xlsx")); } },
        { "LoadFromFixed", None,
            [this](TDedOzovedUrad& G) {
                TIntList Positions(0, 0);
                G.LoadFromFixed(File("rows.fixed"), FixedPositions(Positions));
            } },
        { "LoadFromMDBTable", None, [this](TDedOzovedUrad& G) { G.LoadFromMDBTable(File("rows.mdb"), u"t"); } },
        { "LoadFromMDBSQL", None,
            [this](TDedOzovedUrad& G) { G.LoadFromMDBSQL(File("rows.mdb"), u"SELECT c, b FROM t"); } },
        { "PasteTextAt", None,
            [](TDedOzovedUrad& G) {
                int Cols = 0, Rows = 0;
                G.PasteTextAt(1, 2, u"p1\r\np2\r\np3", Cols, Rows);
            } },
        { "PasteFromClipboard",
            [](TDedOzovedUrad&) {
                TDedOzovedUrad From(nullptr);
                Other(From);
                From.CopyToClipBoard();
            },
            [](TDedOzovedUrad& G) { G.PasteFromClipboard(); } },
        { "Assign",
            None,
            [](TDedOzovedUrad& G) {
                TDedOzovedUrad From(nullptr);
                Other(From);
                G.Assign(&From);
            } },
    });
}

// Each kind of editor ends the same way: its control's value goes to the
// cell it was opened on.
TEST_F(OpenEdit, EditorControlsEndFirstToo)
{
    for (TEditorType Editor : { edSpinEdit, edComboEdit, edEditBtn }) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Editor)));
        Kind = Editor;
        CheckEveryMember({
            { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
            { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
            { "SetFilterActive", FilterOn(u"!id1", ftHide, false),
                [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
            { "LoadFromCSV", None, [this](TDedOzovedUrad& G) { G.LoadFromCSV(File("rows.csv")); } },
        });
    }
}

// A program that moves or covers the edited cell, fixes the lines it
// stands on, cuts it or replaces in it ends the edit first: a swap or a
// merge then moves or covers the stored text, the cut takes it, the
// replace reads it.
TEST_F(OpenEdit, CellsMergesFixedLinesAndTheClipboardEndTheEditFirst)
{
    for (TEditorType Editor : { edNormal, edComboEdit }) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Editor)));
        Kind = Editor;
        CheckEveryMember({
            { "SwapCells with the cell", None,
                [](TDedOzovedUrad& G) { G.SwapCells(TGridCoord { 1, 3 }, TGridCoord { 2, 5 }); } },
            { "SwapCells into the cell", None,
                [](TDedOzovedUrad& G) { G.SwapCells(TGridCoord { 3, 1 }, TGridCoord { 1, 3 }); } },
            { "MergeCells covering the cell", None, [](TDedOzovedUrad& G) { G.MergeCells(1, 2, 1, 2); } },
            { "MergeCells from the row before", None, [](TDedOzovedUrad& G) { G.MergeCells(0, 3, 2, 1); } },
            { "SetFixedRows over the row", None, [](TDedOzovedUrad& G) { G.SetFixedRows(4); } },
            { "SetFixedCols over the column", None, [](TDedOzovedUrad& G) { G.SetFixedCols(2); } },
            { "CutToClipboard", None,
                [](TDedOzovedUrad& G) {
                    G.SetSelection(TGridRect { 1, 2, 1, 4 });
                    G.CutToClipboard();
                } },
            { "Replace reaching the cell", None,
                [](TDedOzovedUrad& G) { G.Replace(u"typ", u"T", TFindParams {}); } },
        });
    }
}

// The editors whose value is no text the cell follows while it is picked
// (a check box, a date picker) store it before a member that moves or
// rewrites the cell reads it: the swap moves the picked value, the replace
// reads it.
TEST_F(OpenEdit, APickedValueIsStoredBeforeAMemberReadsIt)
{
    for (TEditorType Editor : { edCheckBox, edDateEdit }) {
        SCOPED_TRACE("editor kind " + std::to_string(int(Editor)));
        Kind = Editor;
        CheckEveryMember({
            { "SwapCells with the cell", None,
                [](TDedOzovedUrad& G) { G.SwapCells(TGridCoord { 1, 3 }, TGridCoord { 2, 5 }); } },
            { "Replace in the column", None, [](TDedOzovedUrad& G) { G.Replace(u"c1r", u"X", TFindParams {}); } },
            { "MergeCols into the cell's column", None, [](TDedOzovedUrad& G) { G.MergeCols(1, 3, u" "); } },
            // The runs of equal texts are read with the picked value in the
            // cell, whether or not it joins one.
            { "MergeColumnCells of the cell's column", None, [](TDedOzovedUrad& G) { G.MergeColumnCells(1, true); } },
            { "MergeRowCells of the cell's row", None, [](TDedOzovedUrad& G) { G.MergeRowCells(3, true); } },
        });
    }
}

// A merge of a column's runs reads its cells below the header: a header's
// edit over the column stays open.
TEST_F(OpenEdit, AColumnMergeLeavesItsHeadersEditOpen)
{
    Where = TWhere::ColumnHeader;
    CheckMembersLeaveTheEditOpen({
        { "MergeColumnCells of the header's column", None, [](TDedOzovedUrad& G) { G.MergeColumnCells(3, true); } },
    });
}

// Each kind of editor ends so: a form control's, the cell's text editor
// and its editor controls, over a program's rows and columns that move its
// cell. (A header's edit follows its cell: see below.)
TEST_F(OpenEdit, EveryKindOfEditorEndsFirst)
{
    const TMember Rows[] {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
    };
    const TMember Cols[] {
        { "InsertCols before", None, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); } },
        { "MoveColumn", None, [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); } },
    };
    const struct {
        const char* Name;
        TWhere Where;
        TEditorType Kind;
    } Editors[] = {
        { "form control", TWhere::FormControl, edNormal },
        { "text editor", TWhere::Cell, edNormal },
        { "spin edit", TWhere::Cell, edSpinEdit },
        { "combo", TWhere::Cell, edComboEdit },
        { "edit button", TWhere::Cell, edEditBtn },
        { "value with unit", TWhere::Cell, edUnitEditBtn },
        { "rich", TWhere::Cell, edRichEdit },
        { "check box", TWhere::Cell, edCheckBox },
        { "date", TWhere::Cell, edDateEdit },
        { "time", TWhere::Cell, edTimeEdit },
        { "date and time", TWhere::Cell, edDateTimeEdit },
    };
    for (const auto& E : Editors) {
        SCOPED_TRACE(E.Name);
        Where = E.Where;
        Kind = E.Kind;
        std::vector<TMember> Members;
        if (E.Where != TWhere::ColumnHeader)
            Members.insert(Members.end(), std::begin(Rows), std::end(Rows));
        if (E.Where != TWhere::RowHeader)
            Members.insert(Members.end(), std::begin(Cols), std::end(Cols));
        CheckEveryMember(Members);
    }
}

// The filter edit row's condition (in row 0, emptied when the row is
// switched on) goes to its own column, wherever a change of the columns
// takes that; the filter runs at once.
TEST_F(OpenEdit, AFilterRowConditionStaysWithItsColumn)
{
    Where = TWhere::FilterRow;
    const struct {
        const char* Name;
        TCall During;
        int ConditionCol;
        const char* InView;
        const char* Gone;
    } Cases[] = {
        // The filter leaves id4 alone in view, at row 1.
        { "InsertCols before", [](TDedOzovedUrad& G) { G.InsertCols(1, 1); }, 4, "  id4", nullptr },
        { "MoveColumn", [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); }, 1, "  id4", nullptr },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        Grid->EditFixedCell(3, 0, true);
        Headless::PumpUntilIdle();
        Grid->GetFixedEdit()->SetText(u"c3r4");
        C.During(*Grid);
        // The edit stays open over its column; the user's Enter takes the
        // condition.
        EXPECT_TRUE(EditorOpen());
        Press(VK_RETURN);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(C.ConditionCol, 0)), "c3r4");
        ASSERT_TRUE(Grid->GetFilter()->HasFilter(C.ConditionCol));
        const std::string Shot = Snapshot();
        EXPECT_NE(Shot.find(std::string("in view:") + C.InView + "\n"), std::string::npos) << Shot;
        for (int r = 1; r <= 6; ++r) {
            const std::string Id = "id" + std::to_string(r);
            const bool Gone = C.Gone && Id == C.Gone;
            EXPECT_EQ(Shot.find(Id + "|") != std::string::npos, !Gone) << Id << "\n" << Shot;
        }
    }
}

// A header's line moved by a program's change, and where the header of
// column 3 (row 3 for a row header) stands afterwards.
struct THeaderMove {
    const char* Name;
    TWhere Where;
    TCall During;
    int Col, Row;
};
const THeaderMove kHeaderMoves[] = {
    { "column header, InsertCols before", TWhere::ColumnHeader, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); }, 4, 0 },
    { "column header, RemoveCols before", TWhere::ColumnHeader, [](TDedOzovedUrad& G) { G.RemoveCols(1, 1); }, 2, 0 },
    { "column header, MoveColumn", TWhere::ColumnHeader, [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); }, 1, 0 },
    { "row header, InsertRows above", TWhere::RowHeader, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); }, 0, 4 },
    { "row header, RemoveRows above", TWhere::RowHeader, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); }, 0, 2 },
    { "filter edit row, InsertCols before", TWhere::FilterRow, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); }, 4, 0 },
};

// A header's, a row header's or the filter edit row's edit follows its
// cell when a program's change moves it, and stays open: what the user
// types on goes into the same editor, and Enter stores the whole text into
// the header typed in. No key reaches a record.
TEST_F(OpenEdit, AHeadersEditFollowsItsCellThroughAProgramsLineChange)
{
    for (const auto& C : kHeaderMoves) {
        SCOPED_TRACE(C.Name);
        Where = C.Where;
        Build();
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        if (C.Where == TWhere::RowHeader)
            Grid->EditFixedCell(0, 3, false);
        else
            Grid->EditFixedCell(3, 0, C.Where == TWhere::FilterRow);
        Headless::PumpUntilIdle();
        TypeKeys(u"c3r");
        C.During(*Grid);
        Headless::PumpUntilIdle();
        EXPECT_TRUE(EditorOpen());
        TypeKeys(u"4");
        Press(VK_RETURN);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(C.Col, C.Row)), "c3r4");
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            for (int c = 1; c < Grid->GetColCount(); ++c) {
                const std::string Text = StringToUtf8(Grid->GetCells(c, r));
                EXPECT_TRUE(Text.empty() || Text.size() == 1 || Text.rfind("c", 0) == 0) << c << "," << r;
                EXPECT_NE(Text, "4") << c << "," << r;
            }
    }
    Where = TWhere::Cell;
}

// A header's, a row header's or the filter edit row's OnEditingDone, fired
// as the user's Enter ends the edit, runs inside it: a handler that moves
// the header's line sends the typed text to the header where it then
// stands, and one that takes it out of view stores it there by its stored
// line; the handler hears of the end once, and no other line gets the text.
TEST_F(OpenEdit, AHeadersEditingDoneHandlerThatMovesItsLineLeavesTheStoreWithIt)
{
    std::vector<THeaderMove> Cases(std::begin(kHeaderMoves), std::end(kHeaderMoves));
    Cases.push_back({ "row header, its row hidden", TWhere::RowHeader, [](TDedOzovedUrad& G) { G.HideRow(3); }, 0, 3 });
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Where = C.Where;
        Build();
        EditRow3();
        int Done = 0;
        Grid->OnEditingDone = [&](TObject*) {
            if (++Done == 1)
                C.During(*Grid);
        };
        Press(VK_RETURN);
        EXPECT_EQ(Done, 1);
        EXPECT_FALSE(EditorOpen());
        for (int r = 0; r < Grid->TotalRowCount(); ++r)
            for (int c = 0; c < Grid->GetAllColCount(); ++c)
                EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(c, r)) == "typed", c == C.Col && r == C.Row) << c << "," << r;
    }
    Where = TWhere::Cell;
}

// The grid's events a user's road fires while a cell edit is open run inside
// the edit: a handler that inserts a row above the record typed in moves
// the edit with it, and the end stores the typed text into that record,
// never into the row that took its old place.
TEST_F(OpenEdit, AGridEventsHandlerThatInsertsARowAboveLeavesTheEditWithItsRecord)
{
    using TArm = std::function<void(TDedOzovedUrad&, const std::function<void()>&)>;
    const struct {
        const char* Name;
        // Sets the handler that makes the change once.
        TArm Arm;
        // The user's road while the edit is open; Enter ends what is left.
        std::function<void(TDedOzovedUrad&)> Road;
    } Cases[] = {
        { "OnGetCellColor as the grid paints",
            [](TDedOzovedUrad& G, const std::function<void()>& Change) {
                G.OnGetCellColor = [Change](TObject*, int, int, TGridDrawState, TBrush*, TFont*) { Change(); };
            },
            [](TDedOzovedUrad& G) {
                G.Invalidate();
                Headless::PumpUntilIdle();
            } },
        { "OnGetCellCursor as the mouse moves over the grid",
            [](TDedOzovedUrad& G, const std::function<void()>& Change) {
                G.OnGetCellCursor = [Change](TObject*, int, int, int, int, TCursor&) { Change(); };
            },
            [](TDedOzovedUrad& G) {
                const TRect R = G.CellRect(2, 5);
                Headless::MouseMove(G.ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
                Headless::PumpUntilIdle();
            } },
        { "OnCellChanging as a click leaves the cell",
            [](TDedOzovedUrad& G, const std::function<void()>& Change) {
                G.OnCellChanging = [Change](TObject*, int, int, int, int, bool&) { Change(); };
            },
            [](TDedOzovedUrad& G) {
                const TRect R = G.CellRect(2, 5);
                Headless::Click(G.ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
            } },
        { "OnRowChanging as Down leaves the row",
            [](TDedOzovedUrad& G, const std::function<void()>& Change) {
                G.OnRowChanging = [Change](TObject*, int, int, bool&) { Change(); };
            },
            [](TDedOzovedUrad&) { Headless::Key(VK_DOWN); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Headless::PumpUntilIdle();
        TypeKeys(u"typed");
        ASSERT_TRUE(EditorOpen());
        int Changes = 0;
        C.Arm(*Grid, [&] {
            if (++Changes == 1) {
                Grid->InsertRows(1, 1);
                Grid->SetCells(0, 1, u"new");
            }
        });
        C.Road(*Grid);
        Headless::PumpUntilIdle();
        EXPECT_GT(Changes, 0);
        if (EditorOpen())
            Press(VK_RETURN);
        Headless::PumpUntilIdle();
        // id3 stands at row 4 now; the text is there and nowhere else.
        EXPECT_EQ(StringToUtf8(Grid->GetCells(0, 4)), "id3");
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 4)), "typed");
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            for (int c = 0; c < Grid->GetColCount(); ++c)
                if (c != 1 || r != 4) {
                    EXPECT_NE(StringToUtf8(Grid->GetCells(c, r)), "typed") << c << "," << r;
                }
        Grid->OnGetCellColor = nullptr;
        Grid->OnGetCellCursor = nullptr;
        Grid->OnCellChanging = nullptr;
        Grid->OnRowChanging = nullptr;
    }
}

// A member that switches filtering off ends a filter edit row's edit
// taking its condition, and no filter runs: every record stays in view and
// a save holds them all. Clear clears every record the program saw.
TEST_F(OpenEdit, SwitchingFilteringOffRunsNoFilterRowFilter)
{
    Where = TWhere::FilterRow;
    const struct {
        const char* Name;
        TCall During;
        bool ConditionKept;
    } Cases[] = {
        { "SetFilterActive(false)", [](TDedOzovedUrad& G) { G.SetFilterActive(false); }, true },
        { "RemoveAllFilters", [](TDedOzovedUrad& G) { G.RemoveAllFilters(); }, false },
        { "RemoveAllFilters, SetFilterActive(false)",
            [](TDedOzovedUrad& G) {
                G.RemoveAllFilters();
                G.SetFilterActive(false);
            },
            false },
        { "FilterEdit.Enabled off", [](TDedOzovedUrad& G) { G.GetFilterEdit()->SetEnabled(false); }, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        // A filter of the program's is on: id1 is out of view.
        Grid->GetFilter()->Add(0, u"!id1", foNONE);
        Grid->SetFilterActive(true);
        EditRow3();
        C.During(*Grid);
        EXPECT_FALSE(EditorOpen());
        Headless::PumpUntilIdle();
        EXPECT_EQ(Grid->GetFilter()->HasFilter(3), C.ConditionKept);
        int InView = 0;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            InView += Grid->GetRowHeights(r) > 0 && !Grid->GetCells(0, r).empty();
        EXPECT_EQ(InView, 6);
    }
    Build();
    EditRow3();
    Grid->Clear();
    Headless::PumpUntilIdle();
    Grid->SetFilterActive(false);
    for (int r = 0; r < Grid->TotalRowCount(); ++r)
        for (int c = 0; c < Grid->GetAllColCount(); ++c)
            EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(c, r)), "") << c << "," << r;
}

// The edit the change ended, and the events it raises ("GridEditDone"'s
// OnEditCellDone, a form control's OnControlEditDone), name its cell as it
// stands: a handler reads the record the user typed in (column 2 holds
// "d" there).
TEST_F(OpenEdit, TheEndedEditsEventsNameItsCell)
{
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
    };
    const struct {
        const char* Name;
        TWhere Where;
        TEditorType Kind;
    } Editors[] = {
        { "text editor", TWhere::Cell, edNormal },
        { "combo", TWhere::Cell, edComboEdit },
        { "form control", TWhere::FormControl, edNormal },
    };
    for (const auto& E : Editors)
        for (const TMember& Member : Members) {
            SCOPED_TRACE(std::string(Member.Name) + ", " + E.Name);
            Where = E.Where;
            Kind = E.Kind;
            Build();
            std::vector<std::string> Read;
            Grid->OnEditCellDone = [&](TObject*, int, int ARow) { Read.push_back(StringToUtf8(Grid->GetCells(2, ARow))); };
            Grid->OnControlEditDone = [&](TObject*, int ARow, int, const String&, const String&, const String&) {
                Read.push_back(StringToUtf8(Grid->GetCells(2, ARow)));
            };
            EditRow3();
            Member.During(*Grid);
            Headless::PumpUntilIdle();
            ASSERT_FALSE(Read.empty());
            for (const std::string& Key : Read)
                EXPECT_EQ(Key, "d");
        }
}

// A text refused on the way out, with a title for the refusal: the edit
// the change closed is not offered again, on whatever row comes there.
TEST_F(OpenEdit, ARefusedTextIsNotOfferedAgainAfterTheChange)
{
    Build();
    Grid->SetInvalidEntryTitle(u"Not so");
    Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) { Valid = Value != u"typed"; };
    EditRow3();
    Grid->InsertRows(1, 1);
    Grid->SetRow(6);
    EXPECT_EQ(Grid->GetRow(), 6);
    Headless::PumpUntilIdle();
    EXPECT_FALSE(EditorOpen());
    TypeKeys(u"x");
    Press(VK_RETURN);
    for (int r = 1; r < Grid->GetRowCount(); ++r) {
        if (const String Id = Grid->GetCells(0, r); !Id.empty() && Id != u"id5") {
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "c1r" + StringToUtf8(Id.substr(2)));
        }
    }
}

// A validation handler that changes the rows moves no write: the value it
// leaves goes to the record the edit began on, wherever that stands then.
TEST_F(OpenEdit, AValidationHandlerThatChangesRowsKeepsTheWrite)
{
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "MoveRow from below to above", None, [](TDedOzovedUrad& G) { G.MoveRow(5, 1); } },
        { "MoveColumn of the cell's column", None, [](TDedOzovedUrad& G) { G.MoveColumn(1, 3); } },
        { "HideRow of the row", None, [](TDedOzovedUrad& G) { G.HideRow(3); } },
        { "a filter hiding the record", None,
            [](TDedOzovedUrad& G) {
                G.GetFilter()->Add(0, u"!id3", foNONE);
                G.SetFilterActive(true);
            } },
    };
    for (const TMember& Member : Members) {
        SCOPED_TRACE(Member.Name);
        Build();
        bool Once = true;
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
            Value += u"!";
            if (std::exchange(Once, false))
                Member.During(*Grid);
        };
        EditRow3();
        Press(VK_RETURN);
        Headless::PumpUntilIdle();
        // Every stored record by its id, the field by its header.
        int Edited = -1;
        for (int r = 1; r < Grid->TotalRowCount(); ++r) {
            const String Id = Grid->GetCellsEx(0, r);
            if (Id.rfind(u"id", 0) != 0)
                continue;
            for (int c = 1; c < Grid->GetAllColCount(); ++c) {
                const String Header = Grid->GetCellsEx(c, 0);
                if (Header != u"H1" && Header != u"H3")
                    continue;
                SCOPED_TRACE(StringToUtf8(Id + u" " + Header));
                const bool Typed = Id == u"id3" && Header == u"H1";
                if (Typed)
                    Edited = c;
                EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(c, r)),
                    Typed ? "typed!" : "c" + StringToUtf8(Header.substr(1)) + "r" + StringToUtf8(Id.substr(2)));
            }
        }
        // The corrected value is registered where it went: undo takes it
        // back there.
        ASSERT_GE(Edited, 0);
        Undo->Undo();
        for (int r = 1; r < Grid->TotalRowCount(); ++r)
            if (Grid->GetCellsEx(0, r) == u"id3") {
                EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(Edited, r)), "c1r3");
            }
    }
}

// A member that changes nothing (a count or a fixed count set to what it
// is, the focus set where it is, a search going to a match in the cell
// typed in) leaves the edit open, and what the user types next goes on
// into it.
TEST_F(OpenEdit, ASetterGivenWhatItHasLeavesTheEditOpen)
{
    const std::vector<TMember> Members {
        { "SetRowCount", None, [](TDedOzovedUrad& G) { G.SetRowCount(G.GetRowCount()); } },
        { "SetColCount", None, [](TDedOzovedUrad& G) { G.SetColCount(G.GetColCount()); } },
        { "SetRow", None, [](TDedOzovedUrad& G) { G.SetRow(3); } },
        { "MoveFocusTo", None, [](TDedOzovedUrad& G) { G.MoveFocusTo(1, 3); } },
        { "GotoCell", None, [](TDedOzovedUrad& G) { G.GotoCell(1, 3); } },
        // The cell follows the typing: a search finds what was typed there.
        { "Find going to the cell typed in", None,
            [](TDedOzovedUrad& G) { G.Find(TPoint(-1, -1), u"typed", { fnMatchFull, fnAutoGoto }); } },
        { "FindAll going to the cell typed in", None,
            [](TDedOzovedUrad& G) {
                int Count = 0;
                G.FindAll(u"typed", { fnIncludeHiddenColumns, fnAutoGoto }, Count);
            } },
    };
    for (const TMember& Member : Members) {
        SCOPED_TRACE(Member.Name);
        Build();
        EditRow3();
        Member.During(*Grid);
        EXPECT_TRUE(Grid->EditMode);
        TypeKeys(u"2");
        Press(VK_RETURN);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed2");
    }
}

// What the edit's own handlers change, while the user types, ends nothing:
// a program that mirrors the typed text into another cell keeps the edit.
// A handler that moves lines moves the edit with its record: what is typed
// goes to the record and field typed in, and nowhere else.
TEST_F(OpenEdit, TheEditsOwnHandlersMoveNoWrite)
{
    Build();
    Grid->OnEditChange = [this](TObject*, int, int ARow, const String& Value) { Grid->SetCells(3, ARow, Value); };
    EditRow3();
    EXPECT_TRUE(Grid->EditMode);
    Press(VK_RETURN);
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed");
    EXPECT_EQ(StringToUtf8(Grid->GetCells(3, 3)), "typed");

    const std::vector<TMember> Changes {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "HideRows above", None, [](TDedOzovedUrad& G) { G.HideRows(1, 2); } },
        { "MoveRow of the row to the end", None, [](TDedOzovedUrad& G) { G.MoveRow(3, 6); } },
        { "MoveColumn of the column", None, [](TDedOzovedUrad& G) { G.MoveColumn(1, 3); } },
        { "InsertCols before", None, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); } },
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
    };
    enum class THandler { EditChange, ComboChange, EllipsClick };
    const struct {
        const char* Name;
        THandler Handler;
        TEditorType Kind;
    } Handlers[] = {
        { "OnEditChange", THandler::EditChange, edNormal },
        { "OnComboChange", THandler::ComboChange, edComboEdit },
        { "OnEllipsClick", THandler::EllipsClick, edEditBtn },
    };
    for (const auto& H : Handlers)
        for (const TMember& Change : Changes) {
            SCOPED_TRACE(std::string(H.Name) + ": " + Change.Name);
            Kind = H.Kind;
            Build();
            bool Once = true;
            auto Run = [&] {
                if (std::exchange(Once, false))
                    Change.During(*Grid);
            };
            switch (H.Handler) {
            case THandler::EditChange:
                Grid->OnEditChange = [&](TObject*, int, int, const String&) { Run(); };
                EditRow3();
                break;
            case THandler::ComboChange:
                Grid->GetComboItems()->Add(u"typed");
                Grid->OnComboChange = [&](TObject*, int, int, int, const String&) { Run(); };
                EditRow3();
                break;
            case THandler::EllipsClick:
                Grid->OnEllipsClick = [&](TObject*, int, int, String& S) {
                    Run();
                    S = u"typed";
                };
                EditRow3();
                Grid->GetEditBtnEditor()->SetText(Grid->EllipsClick(u"c1r3"));
                break;
            }
            Headless::PumpUntilIdle();
            Press(VK_RETURN);
            Headless::PumpUntilIdle();
            // Every record by its id, every field by its header.
            for (int r = 0; r < Grid->TotalRowCount(); ++r) {
                const String Id = Grid->GetCellsEx(0, r);
                if (Id.rfind(u"id", 0) != 0)
                    continue;
                for (int c = 1; c < Grid->GetAllColCount(); ++c) {
                    const String Header = Grid->GetCellsEx(c, 0);
                    if (Header != u"H1" && Header != u"H3")
                        continue;
                    const std::string Want = Id == u"id3" && Header == u"H1"
                        ? "typed"
                        : "c" + StringToUtf8(Header.substr(1)) + "r" + StringToUtf8(Id.substr(2));
                    EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(c, r)), Want) << StringToUtf8(Id) << " " << StringToUtf8(Header);
                }
            }
        }
}

// The editor's load asks the program's handler of the edit text: a row it
// removes moves the edit with its record before the user types on.
TEST_F(OpenEdit, AHandlerAskedAsTheEditorOpensMovesNoWrite)
{
    Build();
    bool Once = true;
    Grid->OnGetEditText = [&](TObject*, int, int, String&) {
        if (std::exchange(Once, false))
            Grid->RemoveRows(1, 1);
    };
    EditRow3();
    Press(VK_RETURN);
    for (int r = 1; r < Grid->GetRowCount(); ++r) {
        const String Id = Grid->GetCells(0, r);
        SCOPED_TRACE(StringToUtf8(Id));
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), Id == u"id3" ? "typed" : "c1r" + StringToUtf8(Id.substr(2)));
    }
}

// The ended edit's "GridEditDone" stays posted: a handler that sorts runs
// after the program's member, which acts on the rows the program saw.
TEST_F(OpenEdit, AnEndedEditsDoneRunsAfterTheMember)
{
    Build();
    Grid->OnEditCellDone = [this](TObject*, int, int) { Grid->SortByColumn(2); };
    EditRow3();
    Grid->RemoveRows(1, 1);
    EXPECT_EQ(StringToUtf8(Grid->GetCells(0, 1)), "id2");
    Headless::PumpUntilIdle();
    std::vector<std::string> Ids;
    for (int r = 1; r < Grid->GetRowCount(); ++r)
        Ids.push_back(StringToUtf8(Grid->GetCells(0, r)));
    EXPECT_EQ(Ids, (std::vector<std::string> { "id6", "id5", "id4", "id3", "id2" }));
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 4)), "typed");
}

// A grid deleted with an edit open lets the edit go: nothing is validated
// or stored, and no handler runs into the form being torn down, whatever
// the editor, and also where the destructor first shows a hidden column
// (whose step begins by ending an edit). Among them a text editor that
// still has the focus after Enter validated its text and left it open.
TEST_F(OpenEdit, AGridGoesWithItsEditorOpen)
{
    const struct {
        TWhere Where;
        TEditorType Kind;
        bool Enter;
    } Cases[] = {
        { TWhere::Cell, edNormal, true },
        { TWhere::Cell, edNormal, false },
        { TWhere::Cell, edSpinEdit, false },
        { TWhere::Cell, edComboEdit, false },
        { TWhere::Cell, edEditBtn, false },
        { TWhere::Cell, edDateEdit, false },
        { TWhere::Cell, edCheckBox, false },
        { TWhere::Cell, edRichEdit, false },
        { TWhere::ColumnHeader, edNormal, false },
        { TWhere::FilterRow, edNormal, false },
        { TWhere::FormControl, edNormal, false },
    };
    for (const auto& C : Cases)
        for (bool Hidden : { false, true }) {
            SCOPED_TRACE("editor kind " + std::to_string(int(C.Kind)) + ", where " + std::to_string(int(C.Where))
                + (C.Enter ? ", after Enter" : "") + (Hidden ? ", a column hidden" : ""));
            Where = C.Where;
            Kind = C.Kind;
            Build();
            if (Hidden)
                Grid->HideColumn(2);
            EditRow3();
            if (C.Enter) {
                Press(VK_RETURN);
                ASSERT_TRUE(Grid->GetInplaceEditor()->Focused());
            }
            ASSERT_TRUE(EditorOpen());
            std::string Fired;
            auto Heard = [&Fired](const char* Name) { Fired += std::string(Name) + " "; };
            Grid->OnCellValidate = [&](TObject*, int, int, String&, bool&) { Heard("OnCellValidate"); };
            Grid->OnEditingDone = [&](TObject*) { Heard("OnEditingDone"); };
            Grid->OnEditCellDone = [&](TObject*, int, int) { Heard("OnEditCellDone"); };
            Grid->OnEditChange = [&](TObject*, int, int, const String&) { Heard("OnEditChange"); };
            Grid->OnComboChange = [&](TObject*, int, int, int, const String&) { Heard("OnComboChange"); };
            Grid->OnControlEditDone = [&](TObject*, int, int, const String&, const String&, const String&) {
                Heard("OnControlEditDone");
            };
            Grid->OnDatePickerCloseUp = [&](TObject*, int, int) { Heard("OnDatePickerCloseUp"); };
            Grid->OnCellsChanged = [&](TObject*, const TRect&) { Heard("OnCellsChanged"); };
            Grid->OnSetEditText = [&](TObject*, int, int, const String&) { Heard("OnSetEditText"); };
            Grid->OnCellChanging = [&](TObject*, int, int, int, int, bool&) { Heard("OnCellChanging"); };
            Grid->OnSelectCell = [&](TObject*, int, int, bool&) { Heard("OnSelectCell"); };
            Grid->OnEnter = [&](TObject*) { Heard("OnEnter"); };
            Grid->OnExit = [&](TObject*) { Heard("OnExit"); };
            delete Grid;
            Grid = nullptr;
            Headless::PumpUntilIdle();
            EXPECT_EQ(Fired, "");
        }
}

// A validation that refuses the typed text on the way out gives the cell
// its old text back and opens the editor on it again; the rows then change
// under that editor, so it closes too, and no row gets the text.
TEST_F(OpenEdit, ARefusedTextLeavesEveryRowAsItWas)
{
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
    };
    for (const TMember& Member : Members) {
        SCOPED_TRACE(Member.Name);
        Build();
        Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) { Valid = Value != u"typed"; };
        EditRow3();
        Member.During(*Grid);
        EXPECT_FALSE(Grid->EditMode);
        Press(VK_RETURN);
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            const String Id = Grid->GetCells(0, r);
            if (!Id.empty()) {
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "c1r" + StringToUtf8(Id.substr(2)));
            }
        }
    }
}

// A date picker's calendar is open when the user turns the wheel over the
// grid: the focus moves on, the edit ends into its record and the calendar
// closes with it, so the user's Enter gives the date to no other record.
TEST_F(OpenEdit, AWheelTurnClosesAPickersCalendarWithItsEdit)
{
    Kind = edDateEdit;
    Build();
    EditRow3();
    auto* Picker = static_cast<TDateTimePicker*>(Grid->GetDateTimePicker());
    Press(VK_F4);
    Press(VK_DOWN);
    ASSERT_TRUE(Picker->GetDroppedDown());
    const TRect R = Grid->CellRect(1, 5);
    Headless::Wheel(-120, Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_FALSE(Picker->GetDroppedDown());
    Press(VK_RETURN);
    for (int r = 1; r < Grid->GetRowCount(); ++r) {
        const String Id = Grid->GetCells(0, r);
        SCOPED_TRACE(StringToUtf8(Id));
        if (Id == u"id3")
            EXPECT_EQ(Grid->GetCells(1, r), DateToStr(EncodeDate(2031, 9, 7)));
        else
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "c1r" + StringToUtf8(Id.substr(2)));
    }
}

// A program's change while a date picker's calendar is open closes the
// calendar with the edit, and the close runs none of the user's close-up
// steps (under DirectDateClose: hide, focus and, with AdvanceOnEnter, the
// next cell's editor) inside the program's call: the picked date goes to
// the record typed in, the focus stays, no editor opens.
TEST_F(OpenEdit, AProgramsChangeRunsNoCloseUpStepsOfTheUser)
{
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
        { "HideInplaceEdit", None, [](TDedOzovedUrad& G) { G.HideInplaceEdit(); } },
    };
    for (const TMember& Member : Members) {
        SCOPED_TRACE(Member.Name);
        Kind = edDateEdit;
        Build();
        Grid->GetMouseActions()->SetDirectDateClose(true);
        Grid->GetNavigation()->SetAdvanceOnEnter(true);
        int CloseUps = 0;
        Grid->OnDatePickerCloseUp = [&](TObject*, int, int) { ++CloseUps; };
        EditRow3();
        auto* Picker = static_cast<TDateTimePicker*>(Grid->GetDateTimePicker());
        Press(VK_F4);
        ASSERT_TRUE(Picker->GetDroppedDown());
        const int Row = Grid->GetRow();
        Member.During(*Grid);
        EXPECT_FALSE(EditorOpen());
        EXPECT_FALSE(Picker->GetDroppedDown());
        EXPECT_LE(CloseUps, 1);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(Grid->GetCol(), 1);
        if (Member.Name != std::string("SortByColumn")) {
            EXPECT_EQ(Grid->GetRow(), Row);
        }
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            const String Id = Grid->GetCells(0, r);
            SCOPED_TRACE(StringToUtf8(Id));
            if (Id == u"id3") {
                EXPECT_EQ(Grid->GetCells(1, r), DateToStr(EncodeDate(2031, 9, 7)));
            } else if (!Id.empty()) {
                EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), "c1r" + StringToUtf8(Id.substr(2)));
            }
        }
    }
}

// A close-up handler that ends the edit itself and opens another editor
// on another cell, while a program's end closes the calendar: the end that
// closed it stores nothing of the new editor into the first cell, and the
// new edit stays open.
TEST_F(OpenEdit, AnEndStoresNoOtherEditorIntoItsCell)
{
    Kind = edDateEdit;
    Build();
    bool Once = true;
    Grid->OnDatePickerCloseUp = [&](TObject*, int, int) {
        if (!std::exchange(Once, false))
            return;
        Grid->HideInplaceEdit();
        Grid->FocusCell(1, 5);
        Grid->ShowInplaceEdit();
    };
    EditRow3();
    auto* Picker = static_cast<TDateTimePicker*>(Grid->GetDateTimePicker());
    Press(VK_F4);
    ASSERT_TRUE(Picker->GetDroppedDown());
    Grid->HideInplaceEdit();
    Headless::PumpUntilIdle();
    EXPECT_EQ(Grid->GetCells(1, 3), DateToStr(EncodeDate(2031, 9, 7)));
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 5)), "c1r5");
    EXPECT_TRUE(Grid->EditMode);
    EXPECT_EQ(Grid->GetRow(), 5);
}

// An edit a program ends, of whatever kind, leaves the keyboard focus with
// the grid, not with the editor it hides: the keys the user types next
// reach the grid.
TEST_F(OpenEdit, AnEditAProgramEndsLeavesTheKeysWithTheGrid)
{
    const struct {
        TWhere Where;
        TEditorType Kind;
    } Cases[] = {
        { TWhere::Cell, edNormal },
        { TWhere::Cell, edSpinEdit },
        { TWhere::Cell, edComboEdit },
        { TWhere::Cell, edComboList },
        { TWhere::Cell, edEditBtn },
        { TWhere::Cell, edUnitEditBtn },
        { TWhere::Cell, edDateEdit },
        { TWhere::Cell, edTimeEdit },
        { TWhere::Cell, edCheckBox },
        { TWhere::Cell, edRichEdit },
        { TWhere::ColumnHeader, edNormal },
        { TWhere::RowHeader, edNormal },
        { TWhere::FilterRow, edNormal },
        { TWhere::FormControl, edNormal },
    };
    for (const auto& C : Cases)
        for (bool Lines : { false, true }) {
            // A row inserted above moves a cell's record from its place.
            if (Lines && C.Where != TWhere::Cell)
                continue;
            SCOPED_TRACE("editor kind " + std::to_string(int(C.Kind)) + ", where " + std::to_string(int(C.Where))
                + (Lines ? ", InsertRows above" : ", the program's end"));
            Where = C.Where;
            Kind = C.Kind;
            Build();
            EditRow3();
            ASSERT_TRUE(EditorOpen());
            if (Lines)
                Grid->InsertRows(1, 1);
            else
                EndItFirst();
            Headless::PumpUntilIdle();
            EXPECT_FALSE(EditorOpen());
            EXPECT_EQ(GetFocus(), Grid->GetHandle());
        }
}

// The character typed to open an edit is that edit's start: kept while the
// edit runs (through a change that leaves its cell where it stands), it goes
// with the edit however the edit ends, and an editor a program opens later,
// with nothing typed, starts from its cell's text.
TEST_F(OpenEdit, ATypedStartGoesWithTheEditItOpened)
{
    auto* Elsewhere = new TEdit(Form.get());
    Elsewhere->SetParent(Form.get());
    Elsewhere->SetBounds(520, 10, 100, 24);
    const struct {
        const char* Name;
        std::function<void()> End;
        // Enter stores the text and leaves the text editor on its cell.
        bool EditorStays;
    } Ends[] = {
        { "Enter", [this] { Press(VK_RETURN); }, true },
        { "Esc", [this] { Press(VK_ESCAPE); }, false },
        { "the focus taken by another control",
            [this, Elsewhere] {
                Elsewhere->SetFocus();
                Headless::PumpUntilIdle();
                Grid->SetFocus();
            },
            false },
        { "a program's end", [this] { Grid->HideInplaceEdit(); }, false },
        { "a program's focus move", [this] { Grid->FocusCell(1, 4); }, false },
        { "the record typed in hidden", [this] { Grid->HideRow(3); }, false },
        { "the record typed in removed", [this] { Grid->RemoveRows(3, 1); }, false },
    };
    for (const auto& E : Ends) {
        SCOPED_TRACE(E.Name);
        Kind = edNormal;
        Build();
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        TypeKeys(u"q");
        ASSERT_TRUE(Grid->EditMode);
        EXPECT_EQ(Grid->GetStartEditChar(), u'q');
        Grid->RemoveRows(5, 1);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->EditMode);
        EXPECT_EQ(Grid->GetStartEditChar(), u'q');

        E.End();
        Headless::PumpUntilIdle();
        ASSERT_EQ(EditorOpen(), E.EditorStays);
        EXPECT_EQ(Grid->GetStartEditChar(), 0);
        Kind = edEditBtn;
        Grid->FocusCell(1, 1);
        Grid->SetCells(1, 1, u"n3");
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->EditMode);
        EXPECT_EQ(StringToUtf8(Grid->GetEditBtnEditor()->GetText()), "n3");
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 1)), "n3");
        Press(VK_ESCAPE);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 1)), "n3");
    }
}

// Undo after a swap or a merge of columns never writes the text of before
// the edit over the one the member brought: the swap carries the edit's
// entry with the typed text, the merge ends the entries of its column.
TEST_F(OpenEdit, UndoAfterASwapOrAColumnMergeKeepsTheProgramsText)
{
    Build();
    EditRow3();
    Press(VK_RETURN);
    Grid->SwapCells(TGridCoord { 1, 3 }, TGridCoord { 2, 5 });
    Undo->Undo();
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "b");
    EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 5)), "c1r3");

    Build();
    EditRow3();
    Press(VK_RETURN);
    Grid->MergeCols(1, 3, u" ");
    Undo->Undo();
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed c3r3");
}

// The user types into a merged area where it shows and presses Enter: the
// store writes the area's base and fires OnSetEditText once, naming the
// cell the text went in from, whether the base shows or its row or column
// is hidden (the area then shows, and is written, from its first cell in
// view), in the text editor and in an editor control alike.
TEST_F(OpenEdit, TheStoreIntoAMergedAreaFiresOnSetEditTextWhereverItsBaseIs)
{
    const struct {
        const char* Name;
        TCall Area;
        int ClickRow;              // the area's first cell in view: display column 1, this row
        int EventCol, EventRow;    // what OnSetEditText names
        int BaseRow;               // the base: stored column 1, this stored row
    } Cases[] = {
        { "the base in view", [](TDedOzovedUrad& G) { G.MergeCells(1, 3, 2, 1); }, 3, 1, 3, 3 },
        { "the base's row hidden",
            [](TDedOzovedUrad& G) {
                G.MergeCells(1, 2, 1, 2);
                G.HideRow(2);
            },
            2, 1, 2, 2 },
        { "the base's column hidden",
            [](TDedOzovedUrad& G) {
                G.MergeCells(1, 3, 2, 1);
                G.HideColumn(1);
            },
            3, 2, 3, 3 },
    };
    for (const TEditorType K : { edNormal, edEditBtn })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (K == edNormal ? ", the text editor" : ", the edit-button editor"));
            Kind = K;
            Build();
            C.Area(*Grid);
            Headless::PumpUntilIdle();
            Grid->SetFocus();
            ClickCell(1, C.ClickRow, 4, 4);
            // F2 opens the editor over the area's text; the user types on
            // at its end.
            Press(VK_F2);
            Press(VK_END);
            TypeKeys(u"+");
            ASSERT_TRUE(Grid->EditMode);
            const std::string Typed = "c1r" + std::to_string(C.BaseRow) + "+";
            std::vector<std::tuple<int, int, std::string>> Fired;
            Grid->OnSetEditText = [&](TObject*, int ACol, int ARow, const String& Value) {
                Fired.emplace_back(ACol, ARow, StringToUtf8(Value));
            };
            Press(VK_RETURN);
            Grid->OnSetEditText = nullptr;
            EXPECT_EQ(Fired, (std::vector<std::tuple<int, int, std::string>> { { C.EventCol, C.EventRow, Typed } }));
            EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(1, C.BaseRow)), Typed);
        }
}

// A merged area over column 1 and 2 of id3, its base column hidden: the user
// types into the area where it shows, in column 2's cell, and the program
// removes a column while the edit is open. Where that column is the base's,
// the cell typed in is its own again, with the text it kept under the area
// ("d"): that is the text the edit began with from then on, which Esc gives
// back and the edit's undo entry takes the cell back to. Another column
// removed leaves the area, and the edit begins with the area's text still.
TEST_F(OpenEdit, AnEditInACoveredCellWhoseAreasBaseGoesBeginsWithTheCellsOwnText)
{
    const struct {
        const char* Name;
        int Removed;
        bool Esc;
        const char* Left; // in stored column 1 of id3 once the edit ended and was undone
    } Cases[] = {
        { "the base's column removed, Esc", 1, true, "d" },
        { "the base's column removed, Enter and undo", 1, false, "d" },
        { "another column removed, Esc", 3, true, "c1r3" },
        { "another column removed, Enter and undo", 3, false, "c1r3" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        Grid->MergeCells(1, 3, 2, 1);
        Grid->HideColumn(1);
        Headless::PumpUntilIdle();
        // Column 2 shows first, at display column 1.
        Grid->SetFocus();
        ClickCell(1, 3, 4, 4);
        TypeKeys(u"typed");
        ASSERT_TRUE(Grid->EditMode);
        Grid->RemoveCols(C.Removed, 1);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->EditMode);
        if (C.Esc) {
            Press(VK_ESCAPE);
        } else {
            Press(VK_RETURN);
            EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(1, 3)), "typed");
            Undo->Undo();
        }
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(1, 3)), C.Left);
    }
}

// ---- the edit's handlers ----

namespace {

// Every stored record's field under the column headed Header, by the
// record's id: the texts Build gave, but for the records Changed names.
void ExpectFields(TDedOzovedUrad& G, const String& Header, const std::map<std::string, std::string>& Changed)
{
    int Col = -1;
    for (int c = 0; c < G.GetAllColCount(); ++c)
        if (G.GetCellsEx(c, 0) == Header)
            Col = c;
    ASSERT_GE(Col, 0) << StringToUtf8(Header);
    for (int r = 1; r < G.TotalRowCount(); ++r) {
        const String Id = G.GetCellsEx(0, r);
        if (Id.rfind(u"id", 0) != 0)
            continue;
        const std::string Name = StringToUtf8(Id);
        const auto It = Changed.find(Name);
        EXPECT_EQ(StringToUtf8(G.GetCellsEx(Col, r)),
            It != Changed.end() ? It->second : "c" + StringToUtf8(Header.substr(1)) + "r" + Name.substr(2))
            << Name;
    }
}

bool HasRecord(TDedOzovedUrad& G, const String& Id)
{
    for (int r = 1; r < G.TotalRowCount(); ++r)
        if (G.GetCellsEx(0, r) == Id)
            return true;
    return false;
}

// What a handler of the edit does to the record typed in (id3, row 3).
const struct {
    const char* Name;
    bool Removes;
    TCall Change;
} kRecordLeaves[] = {
    { "a filter hiding the record", false,
        [](TDedOzovedUrad& G) {
            G.GetFilter()->Add(0, u"!id3", foNONE);
            G.SetFilterActive(true);
        } },
    { "HideRow of the record", false, [](TDedOzovedUrad& G) { G.HideRow(3); } },
    { "RemoveRows of the record", true, [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); } },
};

} // namespace

// A handler of the edit that takes the record typed in out of view ends the
// edit as every other road ends it: the text is validated, stored into its
// record by stored row (nothing where the record is gone), OnEditingDone
// runs, no other record changes, the editor is closed and the grid holds the
// keyboard focus.
TEST_F(OpenEdit, AHandlerThatTakesTheRecordAwayEndsTheEditIntoIt)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        const char* Stored;
    } Kinds[] = {
        { "text editor", edNormal, "typed!" },
        { "edit button", edEditBtn, "typed!" },
        { "combo", edComboEdit, "typed!" },
        { "spin", edSpinEdit, "42!" },
    };
    for (const auto& K : Kinds)
        for (const auto& Leave : kRecordLeaves) {
            SCOPED_TRACE(std::string(K.Name) + ": " + Leave.Name);
            Kind = K.Kind;
            Build();
            int Validated = 0, Done = 0;
            Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
                ++Validated;
                Value += u"!";
            };
            Grid->OnEditingDone = [&](TObject*) { ++Done; };
            bool Once = true;
            Grid->OnEditChange = [&](TObject*, int, int, const String& Value) {
                if ((Value == u"typed" || Value == u"42") && std::exchange(Once, false))
                    Leave.Change(*Grid);
            };
            EditRow3();
            Headless::PumpUntilIdle();
            EXPECT_FALSE(Once);
            EXPECT_FALSE(EditorOpen());
            EXPECT_TRUE(FocusInGrid());
            EXPECT_EQ(Validated, Leave.Removes ? 0 : 1);
            EXPECT_EQ(Done, 1);
            EXPECT_EQ(HasRecord(*Grid, u"id3"), !Leave.Removes);
            const std::map<std::string, std::string> Typed = Leave.Removes
                ? std::map<std::string, std::string> {}
                : std::map<std::string, std::string> { { "id3", K.Stored } };
            ExpectFields(*Grid, u"H1", Typed);
            ExpectFields(*Grid, u"H3", {});
            // The user's next keys edit what the focus shows, not id3 (a
            // spin over a text that is no number is left to Esc's work).
            if (K.Kind != edSpinEdit) {
                Press(VK_RETURN);
                Press(VK_ESCAPE);
                ExpectFields(*Grid, u"H1", Typed);
            }
        }
    Kind = edNormal;
}

// The combo's list opened by F4 asks OnComboDropDown before it shows. A
// handler that takes the record typed in away ends the edit into it (into
// nothing where the record is gone), and no list opens for the combo that
// went: nothing holds the mouse, and the grid holds the keys. A handler
// that leaves the record in view (a row inserted above it) lets the list
// open over the edit, which follows its record.
TEST_F(OpenEdit, ACombosDropDownHandlerThatTakesTheRecordAwayOpensNoList)
{
    Kind = edComboEdit;
    auto DropDownRunning = [&](const TCall& Change) {
        Build();
        bool Once = true;
        Grid->OnComboDropDown = [&](TObject*, int, int) {
            if (std::exchange(Once, false))
                Change(*Grid);
        };
        EditRow3();
        Press(VK_F4);
        Grid->OnComboDropDown = nullptr;
        EXPECT_FALSE(Once);
    };
    auto Combo = [&] { return static_cast<TGridCombo*>(Grid->GetCombobox()); };
    for (const auto& Leave : kRecordLeaves) {
        SCOPED_TRACE(Leave.Name);
        DropDownRunning(Leave.Change);
        EXPECT_FALSE(EditorOpen());
        EXPECT_FALSE(Combo()->GetDroppedDown());
        EXPECT_FALSE(Combo()->GetListControl()->GetVisible());
        EXPECT_EQ(GetCapture(), HWND(nullptr));
        EXPECT_TRUE(FocusInGrid());
        ExpectFields(*Grid, u"H1",
            Leave.Removes ? std::map<std::string, std::string> {} : std::map<std::string, std::string> { { "id3", "typed" } });
    }
    {
        SCOPED_TRACE("a row inserted above the record");
        DropDownRunning([](TDedOzovedUrad& G) { G.InsertRows(1, 1); });
        EXPECT_TRUE(Grid->EditMode);
        EXPECT_EQ(Grid->GetRow(), 4);
        EXPECT_TRUE(Combo()->GetDroppedDown());
        Press(VK_F4);
        EXPECT_FALSE(Combo()->GetDroppedDown());
        EXPECT_TRUE(Grid->EditMode);
        Press(VK_RETURN);
        ExpectFields(*Grid, u"H1", { { "id3", "typed" } });
    }
    Kind = edNormal;
}

// Enter in the combo with its list open takes the text and ends the edit;
// the list closing on the way runs OnComboCloseUp. A handler there that
// takes the record typed in away or moves it leaves the text in that
// record (in none where it went), never in the record the focus shows
// then. Esc ends it the same way cancelling: the record gets its kept text
// back wherever the handler takes it, and nothing typed reaches any record.
TEST_F(OpenEdit, EnterOrEscOverACombosListEndsIntoTheRecordItsCloseUpHandlerMoved)
{
    Kind = edComboEdit;
    struct TCase {
        const char* Name;
        bool Removes;
        TCall Change;
    };
    std::vector<TCase> Cases;
    for (const auto& Leave : kRecordLeaves)
        Cases.push_back({ Leave.Name, Leave.Removes, Leave.Change });
    Cases.push_back({ "a row inserted above the record", false, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } });
    Cases.push_back({ "a row above the record removed", false, [](TDedOzovedUrad& G) { G.RemoveRows(2, 1); } });
    for (const TCase& Case : Cases)
        for (const WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
            const bool Stores = Key == VK_RETURN && !Case.Removes;
            SCOPED_TRACE(std::string(Case.Name) + (Key == VK_RETURN ? ", Enter" : ", Esc"));
            Build();
            EditRow3();
            Press(VK_F4);
            ASSERT_TRUE(static_cast<TGridCombo*>(Grid->GetCombobox())->GetDroppedDown());
            bool Once = true;
            Grid->OnComboCloseUp = [&](TObject*, int, int) {
                if (std::exchange(Once, false))
                    Case.Change(*Grid);
            };
            Press(Key);
            Grid->OnComboCloseUp = nullptr;
            EXPECT_FALSE(Once);
            EXPECT_FALSE(EditorOpen());
            EXPECT_TRUE(FocusInGrid());
            std::map<std::string, std::string> Changed;
            if (Stores)
                Changed["id3"] = "typed";
            ExpectFields(*Grid, u"H1", Changed);
            // The same Enter validated the text, registering it for undo: a
            // record taken away keeps no entry (an undo spends no step on a
            // record that is gone) and no row is left marked modified; a
            // record kept is taken back to its old text. Esc leaves nothing
            // to undo and marks nothing.
            EXPECT_EQ(Undo->GetItems()->Count(), Stores ? 1 : 0);
            for (int r = 1; r < Grid->TotalRowCount(); ++r) {
                EXPECT_EQ(Grid->GetRowModified(r), Stores && Grid->GetCellsEx(0, r) == u"id3")
                    << StringToUtf8(Grid->GetCellsEx(0, r));
            }
            Undo->Undo();
            Headless::PumpUntilIdle();
            ExpectFields(*Grid, u"H1", {});
        }
    Kind = edNormal;
}

// The close-up handler of the combo's list Enter closes runs after the
// validation registered the edit's undo entry: a text it writes into the
// cell typed in is the edit's handler's, and the accepted text goes over
// it. Undo takes the cell back to the text before the edit. Esc has the
// last word the same way: the cell gets its kept text back over the
// handler's write, and nothing is left to undo.
TEST_F(OpenEdit, ACombosCloseUpHandlersWriteLeavesUndoTheTextBeforeTheEdit)
{
    Kind = edComboEdit;
    for (const char16_t* Written : { u"program", u"typed" })
        for (const WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
            SCOPED_TRACE(StringToUtf8(Written) + (Key == VK_RETURN ? ", Enter" : ", Esc"));
            Build();
            EditRow3();
            Press(VK_F4);
            ASSERT_TRUE(static_cast<TGridCombo*>(Grid->GetCombobox())->GetDroppedDown());
            bool Once = true;
            Grid->OnComboCloseUp = [&](TObject*, int, int) {
                if (std::exchange(Once, false))
                    Grid->SetCells(1, 3, Written);
            };
            Press(Key);
            Grid->OnComboCloseUp = nullptr;
            EXPECT_FALSE(Once);
            EXPECT_FALSE(EditorOpen());
            if (Key == VK_RETURN)
                ExpectFields(*Grid, u"H1", { { "id3", "typed" } });
            else
                ExpectFields(*Grid, u"H1", {});
            EXPECT_EQ(Undo->GetItems()->Count(), Key == VK_RETURN ? 1 : 0);
            Undo->Undo();
            Headless::PumpUntilIdle();
            ExpectFields(*Grid, u"H1", {});
        }
    Kind = edNormal;
}

// A handler of an editor's opening that sorts the edit's column alone: the
// record keeps its place, its cell the text the sort brought, which is a
// program's write, the text the edit began with. Esc leaves it there (taken
// literally, Esc put back the text from before the sort, which the sort had
// also moved to another record: one text twice, another lost).
TEST_F(OpenEdit, ASortOfTheEditsColumnAloneInsideItsHandlerIsTheTextEscGivesBack)
{
    for (const TEditorType K : { edNormal, edEditBtn }) {
        SCOPED_TRACE(K == edNormal ? "OnGetEditText" : "OnGetEditorProp");
        Kind = K;
        Build();
        Grid->GetSortSettings()->SetSingleColumn(true);
        bool Once = true;
        auto SortOnce = [&] {
            if (std::exchange(Once, false))
                Grid->Sort(1, sdDescending);
        };
        if (K == edNormal)
            Grid->OnGetEditText = [&](TObject*, int, int, String&) { SortOnce(); };
        else
            Grid->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) { SortOnce(); };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        if (K == edNormal)
            Press(VK_F2);
        else
            Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        Grid->OnGetEditText = nullptr;
        Grid->OnGetEditorProp = nullptr;
        EXPECT_FALSE(Once);
        ASSERT_TRUE(Grid->EditMode);
        Press(VK_ESCAPE);
        EXPECT_FALSE(EditorOpen());
        ExpectFields(*Grid, u"H1",
            { { "id1", "c1r6" }, { "id2", "c1r5" }, { "id3", "c1r4" }, { "id4", "c1r3" }, { "id5", "c1r2" },
                { "id6", "c1r1" } });
    }
    Kind = edNormal;
}

// The store's handler sorting the edit's column alone, after Enter
// validated and registered the typed text: the sort is the edit's own
// doing, so the edit's undo entry stays with the cell typed in and takes it
// back to the text the edit began with (it does not follow the typed text
// to the record the sort gave it).
TEST_F(OpenEdit, ASortOfTheEditsColumnAloneInTheStoresHandlerLeavesTheUndoOnTheCellTypedIn)
{
    Build();
    Grid->GetSortSettings()->SetSingleColumn(true);
    EditRow3();
    bool Once = true;
    Grid->OnSetEditText = [&](TObject*, int, int, const String&) {
        if (std::exchange(Once, false))
            Grid->Sort(1, sdDescending);
    };
    Press(VK_RETURN);
    Grid->OnSetEditText = nullptr;
    EXPECT_FALSE(Once);
    const std::map<std::string, std::string> Sorted { { "id1", "typed" }, { "id2", "c1r6" }, { "id3", "c1r5" },
        { "id5", "c1r2" }, { "id6", "c1r1" } };
    ExpectFields(*Grid, u"H1", Sorted);
    Undo->Undo();
    Headless::PumpUntilIdle();
    std::map<std::string, std::string> Undone = Sorted;
    Undone.erase("id3");
    ExpectFields(*Grid, u"H1", Undone);
}

// A validation that hides the record typed in and refuses the text: the
// record keeps its old text, the editor closes and the next Enter stores
// nothing anywhere.
TEST_F(OpenEdit, ARefusalOutOfViewKeepsTheOldTextAndClosesTheEditor)
{
    for (const auto& Leave : kRecordLeaves) {
        if (Leave.Removes)
            continue;
        SCOPED_TRACE(Leave.Name);
        Build();
        int Validated = 0;
        bool Once = true;
        Grid->OnCellValidate = [&](TObject*, int, int, String&, bool& Valid) {
            ++Validated;
            Valid = false;
            if (std::exchange(Once, false))
                Leave.Change(*Grid);
        };
        EditRow3();
        Press(VK_RETURN);
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        Press(VK_RETURN);
        EXPECT_EQ(Validated, 1);
        ExpectFields(*Grid, u"H1", {});
    }
}

// A header's handler that hides the header's own line: the header keeps
// what the validation says (Value as the handler left it, or its old text
// when refused), OnEditingDone runs for a stored value, and the grid holds
// the keyboard focus.
TEST_F(OpenEdit, AHeadersHandlerThatHidesItsLineStoresWhatTheValidationSays)
{
    for (const bool Refuse : { false, true }) {
        SCOPED_TRACE(Refuse ? "refused" : "corrected");
        // The row header of id3, hidden by its validation.
        Where = TWhere::RowHeader;
        Build();
        int Validated = 0, Done = 0;
        Grid->OnEditingDone = [&](TObject*) { ++Done; };
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            if (++Validated == 1)
                Grid->HideRow(3);
            Value = u"corrected";
            Valid = !Refuse;
        };
        EditRow3();
        Press(VK_RETURN);
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        EXPECT_EQ(Validated, 1);
        EXPECT_EQ(Done, Refuse ? 0 : 1);
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(0, 3)), Refuse ? "id3" : "corrected");
        for (int r = 1; r <= 6; ++r)
            if (r != 3) {
                EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(0, r)), "id" + std::to_string(r));
            }

        // Column 3's header, hidden by its typing.
        Where = TWhere::ColumnHeader;
        Build();
        Validated = Done = 0;
        Grid->OnEditingDone = [&](TObject*) { ++Done; };
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            ++Validated;
            Value = u"corrected";
            Valid = !Refuse;
        };
        bool Once = true;
        Grid->OnEditChange = [&](TObject*, int, int, const String& Value) {
            if (Value == u"typed" && std::exchange(Once, false))
                Grid->HideColumn(3);
        };
        EditRow3();
        Headless::PumpUntilIdle();
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        EXPECT_EQ(Validated, 1);
        EXPECT_EQ(Done, Refuse ? 0 : 1);
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(3, 0)), Refuse ? "H3" : "corrected");
    }
    Where = TWhere::Cell;
}

// OnSetEditText (the cell following the typing, or the store) removing the
// record typed in: nothing is stored, no other record changes, the editor
// closes, and the form goes without a fault.
TEST_F(OpenEdit, AnEditTextHandlerThatRemovesTheRecordStoresNothing)
{
    for (const TEditorType K : { edNormal, edEditBtn }) {
        SCOPED_TRACE(K == edNormal ? "text editor" : "edit button");
        Kind = K;
        Build();
        bool Once = true;
        Grid->OnSetEditText = [&](TObject*, int, int, const String& Value) {
            if (Value == u"typed" && std::exchange(Once, false))
                Grid->RemoveRows(3, 1);
        };
        EditRow3();
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Once);
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        // The user's Enter then opens an edit of the cell in view, and Esc
        // leaves it.
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        EXPECT_FALSE(HasRecord(*Grid, u"id3"));
        ExpectFields(*Grid, u"H1", {});
        Undo->Undo();
        Headless::PumpUntilIdle();
        ExpectFields(*Grid, u"H1", {});
        Grid->OnSetEditText = nullptr;
        delete Grid;
        Grid = nullptr;
        Headless::PumpUntilIdle();
    }
    Kind = edNormal;
}

// OnSetEditText as Enter stores, grouping by the column typed in: the
// grouping takes the field away, so the record the edit was bound to is
// gone. As where the handler removes the record, the store did not happen:
// no row is left marked modified and no undo entry is left, whatever the
// editor.
TEST_F(OpenEdit, AStoreHandlerThatGroupsTheEditedColumnMarksAndRegistersNothing)
{
    for (const TEditorType K : { edNormal, edComboEdit }) {
        SCOPED_TRACE(K == edNormal ? "text editor" : "combo");
        Kind = K;
        Build();
        EditRow3();
        EnterStoring([](TDedOzovedUrad& G) { G.Group(1); });
        EXPECT_EQ(Undo->GetItems()->Count(), 0);
        for (int r = 0; r < Grid->TotalRowCount(); ++r) {
            EXPECT_FALSE(Grid->GetRowModified(r)) << StringToUtf8(Grid->GetCellsEx(0, r));
        }
        ExpectFields(*Grid, u"H3", {});
    }
    Kind = edNormal;
}

// The handlers an editor fires inside its edit (a form combo's select, a
// spin's click, the editor's properties, the grid's keys the editor hands
// on) that insert a row above: the value goes to the record typed in.
TEST_F(OpenEdit, EveryHandlerOfAnEditorMovesTheEditWithItsRecord)
{
    // A form combo of every row holds "two"; the user picks "one" in id3's.
    {
        SCOPED_TRACE("OnControlComboSelect");
        Build();
        for (int r = 1; r <= 6; ++r)
            Grid->SetCells(3, r, u"<CONTROL TYPE=\"COMBO\" ID=\"c\" VALUE=\"two\">");
        Grid->OnControlComboList = [](TObject*, int, int, const String&, const String&, const String&, TStrings* Values,
                                       bool&, int&) {
            Values->Add(u"one");
            Values->Add(u"two");
            Values->Add(u"three");
        };
        bool Once = true;
        Grid->OnControlComboSelect = [&](TObject*, int, int, int, const String&, const String&) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        Grid->AnchorControlClick(3, 3, String(), u"c", u"COMBO", u"two", Grid->CellRect(3, 3));
        Headless::PumpUntilIdle();
        Press(VK_UP);
        Press(VK_RETURN);
        EXPECT_FALSE(Once);
        for (int r = 1; r < Grid->TotalRowCount(); ++r) {
            const String Id = Grid->GetCellsEx(0, r);
            if (Id.rfind(u"id", 0) == 0) {
                EXPECT_NE(StringToUtf8(Grid->GetCellsEx(3, r)).find(Id == u"id3" ? "VALUE=\"one\"" : "VALUE=\"two\""),
                    std::string::npos)
                    << StringToUtf8(Id) << ": " << StringToUtf8(Grid->GetCellsEx(3, r));
            }
        }
    }
    // A spin on id3 holding 30: Page Up, then Enter.
    {
        SCOPED_TRACE("OnSpinClick");
        Kind = edSpinEdit;
        Build();
        Grid->SetCells(1, 3, u"30");
        bool Once = true;
        Grid->OnSpinClick = [&](TObject*, int, int, int, bool) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        Press(VK_PRIOR);
        Press(VK_RETURN);
        EXPECT_FALSE(Once);
        const String Picked = static_cast<TGridSpin*>(Grid->GetSpinEdit())->GetText();
        EXPECT_NE(StringToUtf8(Picked), "30");
        ExpectFields(*Grid, u"H1", { { "id3", StringToUtf8(Picked) } });
    }
    // A date picker on id3: the user opens its calendar and closes it
    // again, then takes the date with Enter.
    {
        SCOPED_TRACE("OnDatePickerCloseUp");
        Kind = edDateEdit;
        Build();
        bool Once = true;
        Grid->OnDatePickerCloseUp = [&](TObject*, int, int) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        EditRow3();
        auto* Picker = static_cast<TDateTimePicker*>(Grid->GetDateTimePicker());
        Press(VK_F4);
        ASSERT_TRUE(Picker->GetDroppedDown());
        Press(VK_F4);
        EXPECT_FALSE(Once);
        EXPECT_TRUE(Grid->EditMode);
        Press(VK_RETURN);
        ExpectFields(*Grid, u"H1", { { "id3", StringToUtf8(DateToStr(EncodeDate(2031, 9, 7))) } });
    }
    // A date picker on id3: the user steps its date with Up, which the
    // picker tells the grid by its change notification, then takes it with
    // Enter.
    {
        SCOPED_TRACE("OnDateTimeChange");
        Kind = edDateEdit;
        Build();
        bool Once = true;
        Grid->OnDateTimeChange = [&](TObject*, int, int, TDateTime) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        EditRow3();
        Press(VK_UP);
        Grid->OnDateTimeChange = nullptr;
        EXPECT_FALSE(Once);
        EXPECT_TRUE(Grid->EditMode);
        const String Picked = DateToStr(static_cast<TDateTimePicker*>(Grid->GetDateTimePicker())->GetDate());
        EXPECT_NE(Picked, DateToStr(EncodeDate(2031, 9, 7)));
        Press(VK_RETURN);
        ExpectFields(*Grid, u"H1", { { "id3", StringToUtf8(Picked) } });
    }
    // A spin asking its properties as it opens; the user gives it 77.
    {
        SCOPED_TRACE("OnGetEditorProp");
        Kind = edSpinEdit;
        Build();
        bool Once = true;
        Grid->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Once);
        static_cast<TGridSpin*>(Grid->GetSpinEdit())->SetValue(77);
        Headless::PumpUntilIdle();
        Press(VK_RETURN);
        ExpectFields(*Grid, u"H1", { { "id3", "77" } });
    }
    // An editor control reading the cell's text as it opens; the user gives
    // it 77.
    for (const TEditorType K : { edSpinEdit, edEditBtn, edComboEdit }) {
        SCOPED_TRACE("OnGetEditText");
        SCOPED_TRACE(int(K));
        Kind = K;
        Build();
        bool Once = true;
        Grid->OnGetEditText = [&](TObject*, int, int, String&) {
            if (std::exchange(Once, false))
                Grid->InsertRows(1, 1);
        };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        Grid->OnGetEditText = nullptr;
        EXPECT_FALSE(Once);
        ASSERT_TRUE(Grid->EditMode);
        EXPECT_EQ(Grid->GetRow(), 4);
        if (K == edSpinEdit)
            static_cast<TGridSpin*>(Grid->GetSpinEdit())->SetValue(77);
        else if (K == edComboEdit)
            static_cast<TGridCombo*>(Grid->GetCombobox())->SetText(u"77");
        else
            Grid->GetEditBtnEditor()->SetText(u"77");
        Headless::PumpUntilIdle();
        Press(VK_RETURN);
        ExpectFields(*Grid, u"H1", { { "id3", "77" } });
    }
    // The grid's key events an edit button hands on, as the user types.
    {
        SCOPED_TRACE("OnKeyDown, OnKeyPress and OnKeyUp");
        Kind = edEditBtn;
        for (int Event = 0; Event < 3; ++Event) {
            Build();
            bool Once = true;
            auto Insert = [&] {
                if (std::exchange(Once, false))
                    Grid->InsertRows(1, 1);
            };
            switch (Event) {
            case 0: Grid->OnKeyDown = [&](TObject*, WORD&, TShiftState) { Insert(); }; break;
            case 1: Grid->OnKeyPress = [&](TObject*, char16_t&) { Insert(); }; break;
            default: Grid->OnKeyUp = [&](TObject*, WORD&, TShiftState) { Insert(); }; break;
            }
            Grid->SetFocus();
            Grid->FocusCell(1, 3);
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            Grid->GetEditBtnEditor()->SetText(String());
            TypeKeys(u"typed");
            Grid->OnKeyDown = nullptr;
            Grid->OnKeyPress = nullptr;
            Grid->OnKeyUp = nullptr;
            Press(VK_RETURN);
            EXPECT_FALSE(Once) << Event;
            ExpectFields(*Grid, u"H1", { { "id3", "typed" } });
        }
    }
    Kind = edNormal;
}

// The other handlers an editor fires inside its edit (the combo's object
// change, the float, date and time spins' clicks, the row's resize as the
// text or rich editor grows, the rich editor's selection, the button
// editor's click, the date editor's reading of the cell, a form combo's
// list) that insert a row above once: the edit stays open and follows its
// record, what the user changes afterwards and stores goes to it, no other
// record changes, and the keyboard focus stays with the grid.
TEST_F(OpenEdit, TheRestOfAnEditorsHandlersMoveTheEditWithItsRecord)
{
    using TInsert = std::function<void()>;
    const struct {
        const char* Name;
        TEditorType Kind;
        // Hooks the handler, which calls Insert.
        std::function<void(OpenEdit&, const TInsert& Insert)> Hook;
        // Opens the edit on id3 and has the handler fire.
        std::function<void(OpenEdit&)> Fire;
        // The user's further change and the store; returns what id3's
        // column 1 then holds (the rich editor's text, within the rich text
        // it stores).
        std::function<std::string(OpenEdit&)> Store;
        bool Rich = false;
    } Cases[] = {
        // The user types into the combo's field.
        { "OnComboObjectChange, typed", edComboEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->OnComboObjectChange = [Insert](TObject*, int, int, int, const String&, TObject*) { Insert(); };
            },
            [](OpenEdit& T) { T.EditRow3(); },
            [](OpenEdit& T) {
                TypeKeys(u"2");
                T.Press(VK_RETURN);
                return std::string("typed2");
            } },
        // The user's wheel steps the combo to its next items.
        { "OnComboObjectChange, wheel", edComboEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                for (const char16_t* Item : { u"one", u"two", u"three" })
                    T.Grid->AddComboString(Item);
                T.Grid->SetCells(1, 3, u"one");
                T.Grid->OnComboObjectChange = [Insert](TObject*, int, int, int, const String&, TObject*) { Insert(); };
            },
            [](OpenEdit& T) {
                T.OpenControlOnRow3();
                T.WheelDown();
            },
            [](OpenEdit& T) {
                T.WheelDown();
                T.Press(VK_RETURN);
                return std::string("three");
            } },
        { "OnFloatSpinClick", edFloatSpinEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->SetCells(1, 3, u"2.5");
                T.Grid->OnFloatSpinClick = [Insert](TObject*, int, int, double, bool) { Insert(); };
            },
            [](OpenEdit& T) { T.OpenAndSpin("2.5"); },
            [](OpenEdit& T) {
                T.SpinAndStore();
                return std::string("2.70");
            } },
        { "OnDateSpinClick", edDateSpinEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->SetCells(1, 3, DateToStr(EncodeDate(2031, 9, 7)));
                T.Grid->OnDateSpinClick = [Insert](TObject*, int, int, TDateTime, bool) { Insert(); };
            },
            [](OpenEdit& T) { T.OpenAndSpin(StringToUtf8(DateToStr(EncodeDate(2031, 9, 7)))); },
            [](OpenEdit& T) {
                T.SpinAndStore();
                // The spin steps the date's month.
                return StringToUtf8(DateToStr(EncodeDate(2031, 11, 7)));
            } },
        { "OnTimeSpinClick", edTimeSpinEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->SetCells(1, 3, TimeToStr(EncodeTime(7, 30, 0, 0)));
                T.Grid->OnTimeSpinClick = [Insert](TObject*, int, int, TDateTime, bool) { Insert(); };
            },
            [](OpenEdit& T) { T.OpenAndSpin(StringToUtf8(TimeToStr(EncodeTime(7, 30, 0, 0)))); },
            [](OpenEdit& T) {
                T.SpinAndStore();
                // The spin steps the time's hour.
                return StringToUtf8(TimeToStr(EncodeTime(9, 30, 0, 0)));
            } },
        // The row grows by a line the user breaks with Ctrl+Enter.
        { "OnEndRowSize, a new line", edNormal,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->SetMultilinecells(true);
                T.Grid->GetNavigation()->SetAllowCtrlEnter(true);
                T.Grid->GetSizeWhileTyping()->SetHeight(true);
                T.Grid->OnEndRowSize = [Insert](TObject*, int) { Insert(); };
            },
            [](OpenEdit& T) {
                T.EditRow3();
                Headless::Key(VK_RETURN, false, true);
                Headless::PumpUntilIdle();
            },
            [](OpenEdit& T) {
                TypeKeys(u"more");
                T.Press(VK_RETURN);
                return std::string("typed\r\nmore");
            } },
        // The row follows the wrapped text as the user types.
        { "OnEndRowSize, word wrap", edNormal,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->SetWordWrap(true);
                T.Grid->GetSizeWhileTyping()->SetHeight(true);
                T.Grid->OnEndRowSize = [Insert](TObject*, int) { Insert(); };
            },
            [](OpenEdit& T) { T.EditRow3(); },
            [](OpenEdit& T) {
                TypeKeys(u"2");
                T.Press(VK_RETURN);
                return std::string("typed2");
            } },
        // The rich editor asks for the room of its lines.
        { "OnEndRowSize, rich editor", edRichEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->GetSizeWhileTyping()->SetHeight(true);
                T.Grid->OnEndRowSize = [Insert](TObject*, int) { Insert(); };
            },
            [](OpenEdit& T) {
                T.OpenControlOnRow3();
                T.Grid->GetInplaceRichEdit()->SetText(String());
                TypeKeys(u"one");
                Headless::Key(VK_RETURN);
                TypeKeys(u"two");
                // The record's row (now 4) grew for the second line.
                EXPECT_GT(T.Grid->GetRowHeights(4), T.Grid->GetRowHeights(5));
            },
            [](OpenEdit& T) {
                TypeKeys(u"2");
                T.StoreRich();
                return std::string("one\\par\r\ntwo2}");
            },
            true },
        { "OnRichEditSelectionChange", edRichEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->OnRichEditSelectionChange = [Insert](TObject*) { Insert(); };
            },
            [](OpenEdit& T) {
                T.OpenControlOnRow3();
                T.Grid->GetInplaceRichEdit()->SetText(String());
                TypeKeys(u"typed");
            },
            [](OpenEdit& T) {
                TypeKeys(u"2");
                T.StoreRich();
                return std::string(" typed2}");
            },
            true },
        // Each click of the button takes the text OnEllipsClick gives; the
        // second comes after the handler moved the record.
        { "OnButtonClick", edButton,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->OnButtonClick = [Insert](TObject*, int, int) { Insert(); };
                T.Grid->OnEllipsClick = [Clicks = 0](TObject*, int, int, String& S) mutable {
                    S = u"click" + IntToStr(++Clicks);
                };
            },
            [](OpenEdit& T) {
                T.OpenControlOnRow3();
                T.ClickTheButton();
            },
            [](OpenEdit& T) {
                T.ClickTheButton();
                T.Press(VK_RETURN);
                return std::string("click2");
            } },
        // The date editor reads the cell's text by the program's handler as
        // it opens.
        { "OnCustomStrToDate", edDateEdit,
            [](OpenEdit& T, const TInsert& Insert) {
                T.Grid->OnCustomStrToDate = [Insert](TObject*, const String&, TDateTime& Value) {
                    Value = EncodeDate(2031, 9, 7);
                    Insert();
                };
            },
            [](OpenEdit& T) { T.OpenControlOnRow3(); },
            [](OpenEdit& T) {
                T.Press(VK_UP);
                const String Picked = DateToStr(static_cast<TDateTimePicker*>(T.Grid->GetDateTimePicker())->GetDate());
                EXPECT_NE(Picked, DateToStr(EncodeDate(2031, 9, 7)));
                T.Press(VK_RETURN);
                return StringToUtf8(Picked);
            } },
        // A form combo in column 3 of every row holds "two"; the program
        // lists its items as id3's opens, and the user picks "one".
        { "OnControlComboList", edNormal,
            [](OpenEdit& T, const TInsert& Insert) {
                for (int r = 1; r <= 6; ++r)
                    T.Grid->SetCells(3, r, u"<CONTROL TYPE=\"COMBO\" ID=\"c\" VALUE=\"two\">");
                T.Grid->OnControlComboList = [Insert](TObject*, int, int, const String&, const String&, const String&,
                                                 TStrings* Values, bool&, int&) {
                    Values->Add(u"one");
                    Values->Add(u"two");
                    Values->Add(u"three");
                    Insert();
                };
            },
            [](OpenEdit& T) {
                T.Grid->SetFocus();
                Headless::PumpUntilIdle();
                T.Grid->AnchorControlClick(3, 3, String(), u"c", u"COMBO", u"two", T.Grid->CellRect(3, 3));
                Headless::PumpUntilIdle();
            },
            [](OpenEdit& T) {
                T.Press(VK_UP);
                T.Press(VK_RETURN);
                for (int r = 1; r < T.Grid->TotalRowCount(); ++r) {
                    const String Id = T.Grid->GetCellsEx(0, r);
                    if (Id.rfind(u"id", 0) == 0) {
                        EXPECT_NE(StringToUtf8(T.Grid->GetCellsEx(3, r))
                                      .find(Id == u"id3" ? "VALUE=\"one\"" : "VALUE=\"two\""),
                            std::string::npos)
                            << StringToUtf8(Id) << ": " << StringToUtf8(T.Grid->GetCellsEx(3, r));
                    }
                }
                // Column 1 keeps its text.
                return std::string("c1r3");
            } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Kind = C.Kind;
        Build();
        int Inserted = 0;
        C.Hook(*this, [&] {
            if (Inserted++ == 0)
                Grid->InsertRows(1, 1);
        });
        C.Fire(*this);
        EXPECT_GE(Inserted, 1);
        // The edit is still open, on the record's new row.
        EXPECT_TRUE(EditorOpen());
        if (Grid->EditMode) {
            EXPECT_EQ(Grid->GetRow(), 4);
        }
        const std::string Stored = C.Store(*this);
        EXPECT_TRUE(FocusInGrid());
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(0, 4)), "id3");
        const std::string Id3 = StringToUtf8(Grid->GetCellsEx(1, 4));
        if (C.Rich) {
            EXPECT_NE(Id3.find(Stored), std::string::npos) << Id3;
        }
        ExpectFields(*Grid, u"H1", { { "id3", C.Rich ? Id3 : Stored } });
    }
    Kind = edNormal;
}

// A handler of the edit that groups the grid: the grouping moves the focus
// itself, and the edit follows its record as it follows a sort; the rest of
// the typing goes on into it, and no group's caption changes. Esc then gives
// the record back its own text, not the text of the cell the grouping put
// the focus on as it ended (the first group's caption).
TEST_F(OpenEdit, AGroupingInsideTheEditsHandlerKeepsTheEditOnItsRecord)
{
    for (const TEditorType K : { edNormal, edComboEdit })
        for (const bool Esc : { false, true }) {
            SCOPED_TRACE(K == edNormal ? "OnEditChange" : "OnComboChange");
            SCOPED_TRACE(Esc ? "Esc" : "Enter");
            Kind = K;
            Build();
            bool Once = true;
            auto GroupOnce = [&] {
                if (std::exchange(Once, false))
                    Grid->Group(2);
            };
            if (K == edNormal)
                Grid->OnEditChange = [&](TObject*, int, int, const String&) { GroupOnce(); };
            else
                Grid->OnComboChange = [&](TObject*, int, int, int, const String&) { GroupOnce(); };
            EditRow3();
            EXPECT_FALSE(Once);
            EXPECT_TRUE(EditorOpen());
            Press(Esc ? VK_ESCAPE : VK_RETURN);
            if (Esc) {
                EXPECT_FALSE(EditorOpen());
            }
            int Typed = 0;
            for (int r = 0; r < Grid->TotalRowCount(); ++r)
                for (int c = 0; c < Grid->GetAllColCount(); ++c) {
                    const String Text = Grid->GetCellsEx(c, r);
                    EXPECT_NE(StringToUtf8(Text), "yped");
                    if (Text == u"typed") {
                        ++Typed;
                        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(0, r)), "id3");
                    }
                }
            EXPECT_EQ(Typed, Esc ? 0 : 1);
            if (Esc) {
                ExpectFields(*Grid, u"H1", {});
            }
        }
    Kind = edNormal;
}

// An end by a handler of the typing (HideInplaceEdit at the second key) or
// by the program, whose store's OnSetEditText groups by another column:
// the text typed goes into its record, validated there (the key press
// handler runs before its key reaches the editor), and no other record
// gets anything: the cell query after the store validated the focus cell,
// a group header by then, as the edit's text and wrote its caption into
// the record standing at the edit's old place.
TEST_F(OpenEdit, AnEndWhoseStoreGroupsWritesAndValidatesOnlyTheRecordTypedIn)
{
    enum class TEnd { EditChange, KeyPress, Program };
    const struct {
        const char* Name;
        TEnd End;
        TEditorType Kind;
        const char* Stored;
    } Ends[] = {
        { "OnEditChange of the text editor", TEnd::EditChange, edNormal, "ty" },
        { "OnKeyPress of the edit-button editor", TEnd::KeyPress, edEditBtn, "t" },
        { "the program, the text editor", TEnd::Program, edNormal, "ty" },
        { "the program, the edit-button editor", TEnd::Program, edEditBtn, "ty" },
    };
    for (const auto& E : Ends) {
        SCOPED_TRACE(E.Name);
        Kind = E.Kind;
        Build();
        // Two groups of three records: id3's old place holds id2 after.
        for (int r = 1; r <= 6; ++r)
            Grid->SetCells(2, r, r <= 3 ? u"A" : u"B");
        std::vector<std::string> Validated;
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
            Validated.push_back(StringToUtf8(Value));
        };
        int Calls = 0;
        const auto EndGrouping = [&] {
            if (++Calls != 2)
                return;
            bool StoreOnce = true;
            Grid->OnSetEditText = [&, StoreOnce](TObject*, int, int, const String&) mutable {
                if (std::exchange(StoreOnce, false))
                    Grid->Group(2);
            };
            Grid->HideInplaceEdit();
        };
        if (E.End == TEnd::EditChange)
            Grid->OnEditChange = [&](TObject*, int, int, const String&) { EndGrouping(); };
        else if (E.End == TEnd::KeyPress)
            Grid->OnKeyPress = [&](TObject*, Char&) { EndGrouping(); };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        if (Kind != edNormal) {
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            Grid->GetEditBtnEditor()->SetText(String());
        }
        TypeKeys(u"ty");
        if (E.End == TEnd::Program) {
            ++Calls;
            EndGrouping();
            Headless::PumpUntilIdle();
        }
        Grid->OnEditChange = nullptr;
        Grid->OnKeyPress = nullptr;
        Grid->OnSetEditText = nullptr;
        EXPECT_GE(Calls, 2);
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(Grid->GetGroupColumn(), 2);
        ExpectFields(*Grid, u"H1", { { "id3", E.Stored } });
        EXPECT_EQ(Validated, std::vector<std::string> { E.Stored });
        for (int r = 1; r < Grid->TotalRowCount(); ++r)
            if (Grid->GetCellsEx(0, r).rfind(u"id", 0) == 0) {
                EXPECT_EQ(Grid->GetRowModified(r), Grid->GetCellsEx(0, r) == u"id3") << StringToUtf8(Grid->GetCellsEx(0, r));
            }
    }
    Kind = edNormal;
}

// A handler of the edit that writes the cell typed in (its change
// notification, its validation) is the edit's own doing, not a program's
// text: the edit still began with the cell's text from before. Esc gives
// that back, a refusing validation hears what was typed (also where the
// handler wrote that very text into the cell), and undo after Enter takes
// the cell back to it. OnEditChange reads the cell as typed, and its write
// stays there until the next key.
TEST_F(OpenEdit, AHandlersWriteOfTheCellLeavesTheTextTheEditBeganWith)
{
    const struct {
        const char* Name;
        bool InValidation;
        // The handler writes back the text it is given, not its own.
        bool WritesWhatItIsGiven;
        bool Refuses;
        WORD Key;
        const char* Stored;
    } Cases[] = {
        { "OnEditChange, Esc", false, false, false, VK_ESCAPE, "c1r3" },
        { "OnEditChange writing back the text, Enter refused", false, true, true, VK_RETURN, "c1r3" },
        { "OnEditChange writing back the text, Enter", false, true, false, VK_RETURN, "typed2" },
        { "OnCellValidate, Enter", true, false, false, VK_RETURN, "typed2" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        EditRow3();
        String Read;
        int Validations = 0;
        auto Write = [&](const String& Given) {
            Read = Grid->GetCells(1, 3);
            Grid->SetCells(1, 3, C.WritesWhatItIsGiven ? Given : String(u"program"));
        };
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            ++Validations;
            if (C.InValidation && Validations == 1)
                Write(Value);
            Valid = !C.Refuses;
        };
        if (!C.InValidation)
            Grid->OnEditChange = [&](TObject*, int, int, const String& Value) { Write(Value); };
        TypeKeys(u"2");
        ASSERT_TRUE(EditorOpen());
        if (!C.InValidation) {
            EXPECT_EQ(StringToUtf8(Read), "typed2");
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), C.WritesWhatItIsGiven ? "typed2" : "program");
        }
        Grid->OnEditChange = nullptr;
        Press(C.Key);
        if (C.Refuses) {
            EXPECT_GE(Validations, 1);
        }
        // The text editor stays open after Enter (refused or stored).
        Grid->OnCellValidate = nullptr;
        if (EditorOpen())
            Press(VK_ESCAPE);
        EXPECT_FALSE(EditorOpen());
        ExpectFields(*Grid, u"H1", { { "id3", C.Stored } });
        Undo->Undo();
        Headless::PumpUntilIdle();
        ExpectFields(*Grid, u"H1", { { "id3", "c1r3" } });
    }
}

// The combo editor's change handlers read the cell as typed (it follows
// the combo's text before they run), so a filter they run on the typed
// text keeps the record typed in, and the user types on.
TEST_F(OpenEdit, ACombosChangeHandlersReadTheCellAsTyped)
{
    for (const bool Combo : { false, true }) {
        SCOPED_TRACE(Combo ? "OnComboChange" : "OnEditChange");
        Kind = edComboEdit;
        Build();
        EditRow3();
        String Read;
        bool Once = true;
        auto Filter = [&] {
            if (!std::exchange(Once, false))
                return;
            Read = Grid->GetCells(1, 3);
            Grid->GetFilter()->Add(1, Read, foNONE);
            Grid->SetFilterActive(true);
        };
        if (Combo)
            Grid->OnComboChange = [&](TObject*, int, int, int, const String&) { Filter(); };
        else
            Grid->OnEditChange = [&](TObject*, int, int, const String&) { Filter(); };
        TypeKeys(u"2");
        Grid->OnComboChange = nullptr;
        Grid->OnEditChange = nullptr;
        EXPECT_FALSE(Once);
        EXPECT_EQ(StringToUtf8(Read), "typed2");
        ASSERT_TRUE(EditorOpen());
        TypeKeys(u"3");
        Press(VK_RETURN);
        Grid->SetFilterActive(false);
        ExpectFields(*Grid, u"H1", { { "id3", "typed23" } });
    }
    Kind = edNormal;
}

// OnSetEditText as an edit-button editor's value is stored at Enter,
// taking the row above the record away or putting one there: the value
// goes to the record typed in, and no other record changes.
TEST_F(OpenEdit, AStoresEditTextHandlerThatMovesTheRecordStoresIntoIt)
{
    const struct {
        const char* Name;
        TCall Change;
    } Cases[] = {
        { "a row removed above", [](TDedOzovedUrad& G) { G.RemoveRows(2, 1); } },
        { "a row inserted above", [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
    };
    Kind = edEditBtn;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        EditRow3();
        EnterStoring(C.Change);
        ExpectFields(*Grid, u"H1", { { "id3", "typed" } });
    }
    Kind = edNormal;
}

// OnSetEditText as the typed text is stored at Enter, after the text was
// validated: the undo list then holds what the user did to the record
// typed in, the same with and without an undo manager. A record the
// handler removed took nothing and holds no entry, so the next undo takes
// back the change before. A text the handler wrote into the cell stands
// after the text editor's store (the platform's store writes, then the
// handler runs); an editor control's store writes its value after it.
// Either way undo takes the cell back to the text before the edit, and
// redo gives the text stored.
TEST_F(OpenEdit, AStoresEditTextHandlerLeavesTheUndoOfWhatTheUserDid)
{
    using TFields = std::map<std::string, std::string>;
    const struct {
        const char* Name;
        TCall Change;
        TFields Stored; // besides id5's "prog", by the edit button
        TFields TextStored; // by the text editor, where it differs
        int Entries;
        const char* UndoneId; // the record the first undo writes and focuses
        TFields Undone; // besides id5's, once undone
    } Cases[] = {
        { "the record removed", [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); }, {}, {}, 1, "id5", {} },
        { "the record and the row below removed", [](TDedOzovedUrad& G) { G.DeleteDisplayRows(3, 2); }, {}, {}, 1,
            "id5", {} },
        { "the cell written", [](TDedOzovedUrad& G) { G.SetCells(1, 3, u"program"); }, { { "id3", "typed" } },
            { { "id3", "program" } }, 2, "id3", {} },
        { "the cell given the text stored", [](TDedOzovedUrad& G) { G.SetCells(1, 3, u"typed"); },
            { { "id3", "typed" } }, {}, 2, "id3", {} },
        { "the row above removed", [](TDedOzovedUrad& G) { G.RemoveRows(2, 1); }, { { "id3", "typed" } }, {}, 2,
            "id3", {} },
        { "another record's cell written", [](TDedOzovedUrad& G) { G.SetCells(1, 4, u"program"); },
            { { "id3", "typed" }, { "id4", "program" } }, {}, 2, "id3", { { "id4", "program" } } },
    };
    for (const bool WithUndo : { true, false })
        for (const TEditorType K : { edNormal, edEditBtn })
            for (const auto& C : Cases) {
                SCOPED_TRACE(std::string(K == edNormal ? "text editor, " : "edit button, ") + C.Name
                    + (WithUndo ? "" : ", no undo manager"));
                Kind = K;
                Build();
                // A program's change of another record, registered before.
                Grid->SetCells(1, 5, u"prog");
                Undo->RegisterChange(1, 5, u"c1r5", u"prog");
                if (!WithUndo)
                    Grid->SetUndoRedo(nullptr);
                EditRow3();
                EnterStoring(C.Change);
                auto With5 = [](TFields Fields, const char* Five) {
                    Fields.emplace("id5", Five);
                    return Fields;
                };
                const TFields& Stored = K == edNormal && !C.TextStored.empty() ? C.TextStored : C.Stored;
                ExpectFields(*Grid, u"H1", With5(Stored, "prog"));
                if (!WithUndo)
                    continue;
                EXPECT_EQ(Undo->GetItems()->Count(), C.Entries);
                EXPECT_EQ(Undo->GetLevel(), C.Entries);
                Undo->Undo();
                Headless::PumpUntilIdle();
                ExpectFields(*Grid, u"H1", With5(C.Undone, std::string(C.UndoneId) == "id5" ? "c1r5" : "prog"));
                EXPECT_EQ(StringToUtf8(Grid->GetCells(0, Grid->GetRow())), C.UndoneId);
                EXPECT_EQ(Grid->GetCol(), 1);
                // Redo gives back the text stored.
                Undo->Redo();
                Headless::PumpUntilIdle();
                ExpectFields(*Grid, u"H1", With5(C.Stored, "prog"));
            }
    Kind = edNormal;
}

// UnGroup gives each header's value to the rows of its group: an edit open
// in a header's value cell ends first, validated and registered for undo
// whatever the editor, and the group's rows get what it stored. An edit in
// another cell of a header goes with its row, storing nothing.
TEST_F(OpenEdit, UnGroupGivesTheRowsTheValueTypedIntoTheirHeader)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        int Col; // 1: the headers' value column
        bool Refused;
        bool Stored;
    } Cases[] = {
        { "the text editor in the value cell", edNormal, 1, false, true },
        { "a combo in the value cell", edComboEdit, 1, false, true },
        { "an edit button in the value cell", edEditBtn, 1, false, true },
        { "a spin editor in the value cell", edSpinEdit, 1, false, true },
        { "the text editor's refused text in the value cell", edNormal, 1, true, false },
        { "a combo in another cell", edComboEdit, 2, false, false },
        { "the text editor in another cell", edNormal, 2, false, false },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Kind = Case.Kind;
        Build();
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            Valid = !Case.Refused || Value != u"typed";
        };
        Grid->Group(2);
        Headless::PumpUntilIdle();
        // Row 1 heads the group of the record in row 2.
        ASSERT_TRUE(Grid->IsNode(1));
        const String Value = Grid->GetCells(1, 1);
        const String Id = Grid->GetCells(0, 2);
        Grid->SetFocus();
        Grid->FocusCell(Case.Col, 1);
        if (Case.Kind == edNormal) {
            TypeKeys(u"typed");
        } else {
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            if (Case.Kind == edComboEdit) {
                static_cast<TGridCombo*>(Grid->GetCombobox())->SetText(String());
                TypeKeys(u"typed");
            } else if (Case.Kind == edSpinEdit) {
                static_cast<TGridSpin*>(Grid->GetSpinEdit())->SetValue(42);
            } else {
                Grid->GetEditBtnEditor()->SetText(u"typed");
            }
        }
        Headless::PumpUntilIdle();
        ASSERT_TRUE(EditorOpen());
        Grid->UnGroup();
        Headless::PumpUntilIdle();
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        const String Typed = Case.Kind == edSpinEdit ? u"42" : u"typed";
        const String Want = Case.Stored ? Typed : Value;
        int Found = 0;
        for (int r = 1; r < Grid->GetRowCount(); ++r) {
            const bool Record = Grid->GetCells(0, r) == Id;
            if (Record) {
                ++Found;
                EXPECT_EQ(StringToUtf8(Grid->GetCells(2, r)), StringToUtf8(Want));
            }
            for (int c = 0; c < Grid->GetColCount(); ++c) {
                if (c != 2 || !Record) {
                    EXPECT_NE(Grid->GetCells(c, r), Typed) << c << "," << r;
                }
            }
        }
        EXPECT_EQ(Found, 1);
        EXPECT_EQ(Undo->GetItems()->Count(), Case.Stored ? 1 : 0);
        Grid->OnCellValidate = nullptr;
    }
    Kind = edNormal;
}

// A child row inserted as the first of the node row typed in: the row
// becomes an empty heading and its data moves into the new row, the record
// and the edit with it. The edit ends into the record (Enter then stores
// nothing more, Esc gives back nothing), the heading gets nothing, and the
// edit's undo entry takes the record's own cell back.
TEST_F(OpenEdit, AChildRowHeadingTheRowTypedInTakesTheEditWithTheData)
{
    for (const WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
        SCOPED_TRACE(Key == VK_RETURN ? "Enter" : "Esc");
        Build();
        Grid->AddNode(3, 2);
        EditRow3();
        ASSERT_TRUE(EditorOpen());
        Grid->InsertChildRow(3, 0);
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        Press(Key);
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(1, 3)), "");
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(0, 4)), "id3");
        ExpectFields(*Grid, u"H1", { { "id3", "typed" } });
        Undo->Undo();
        Headless::PumpUntilIdle();
        EXPECT_EQ(StringToUtf8(Grid->GetCellsEx(1, 3)), "");
        ExpectFields(*Grid, u"H1", {});
    }
}

// A handler the opening of an editor asks (the editor's properties, the
// text editor's text) that takes the record out of view, before the
// editor holds the cell's value: the edit ends storing nothing of the
// editor, and F2 on the last row, hidden so, faults nowhere.
TEST_F(OpenEdit, AnOpeningThatTakesTheRecordOutOfViewStoresNothing)
{
    std::vector<std::string> Shown;
    const TExceptionEvent Old = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& E) { Shown.push_back(StringToUtf8(E.GetMessage())); };
    {
        SCOPED_TRACE("OnGetEditorProp of the edit-button editor");
        Kind = edEditBtn;
        Build();
        Grid->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) { Grid->HideRow(3); };
        Grid->SetFocus();
        Grid->FocusCell(1, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        Grid->OnGetEditorProp = nullptr;
        EXPECT_FALSE(EditorOpen());
        EXPECT_TRUE(FocusInGrid());
        Grid->UnHideRowsAll();
        ExpectFields(*Grid, u"H1", {});
        EXPECT_FALSE(Grid->GetRowModified(3));
        Kind = edNormal;
    }
    // The text editor's OnGetEditText hiding its line, or sizing it to 0:
    // the line then stays in view without size, the edit ends there as
    // cancelled, and the user's next move has no edit to validate (a
    // program's write since is no text of the user's).
    for (const bool Sized : { false, true }) {
        SCOPED_TRACE(Sized ? "OnGetEditText sizing the line to 0, F2, a program's write, Right"
                           : "OnGetEditText hiding the line, F2");
        Build();
        bool Once = true;
        Grid->OnGetEditText = [&](TObject*, int, int, String&) {
            if (!std::exchange(Once, false))
                return;
            if (Sized)
                Grid->SetRowHeights(6, 0);
            else
                Grid->HideRow(6);
        };
        Grid->SetFocus();
        Grid->FocusCell(1, 6);
        Headless::PumpUntilIdle();
        Press(VK_F2);
        Grid->OnGetEditText = nullptr;
        EXPECT_FALSE(Once);
        EXPECT_FALSE(EditorOpen());
        if (!Sized) {
            Grid->UnHideRowsAll();
            ExpectFields(*Grid, u"H1", {});
            continue;
        }
        Grid->SetCells(1, 6, u"x");
        Press(VK_RIGHT);
        EXPECT_EQ(Grid->GetCol(), 2);
        EXPECT_FALSE(Grid->GetRowModified(6));
        ExpectFields(*Grid, u"H1", { { "id6", "x" } });
    }
    Application->OnException = Old;
    EXPECT_TRUE(Shown.empty()) << Shown.front();
}

// On a grid with nodes, rows a handler takes out as an editor opens put
// the focus on the first normal column while the change runs; the edit
// goes on at its cell afterwards, and the text it kept is still its own
// cell's: Esc leaves that text, Enter stores what was typed, and where the
// record itself left the view the edit ends into it with its own text, no
// other record changing; the next edit, where the focus went, keeps its
// own cell's text.
TEST_F(OpenEdit, AnOpeningHandlersRowChangeKeepsTheEditsText)
{
    const struct {
        const char* Name;
        TCall Change;
        const char* Typed; // typed before the key, or nothing
        WORD Key;
        bool RecordLeaves;
    } Cases[] = {
        { "DeleteDisplayRows below, Esc", [](TDedOzovedUrad& G) { G.DeleteDisplayRows(5, 2); }, nullptr, VK_ESCAPE, false },
        { "DeleteDisplayRows below, typed, Esc", [](TDedOzovedUrad& G) { G.DeleteDisplayRows(5, 2); }, "typed",
            VK_ESCAPE, false },
        { "DeleteDisplayRows below, typed, Enter", [](TDedOzovedUrad& G) { G.DeleteDisplayRows(5, 2); }, "typed",
            VK_RETURN, false },
        { "HideRow of the record", [](TDedOzovedUrad& G) { G.HideRow(3); }, nullptr, 0, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Kind = edEditBtn;
        Build();
        Grid->AddNode(1, 2);
        Grid->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) { C.Change(*Grid); };
        Grid->SetFocus();
        Grid->FocusCell(3, 3);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        Grid->OnGetEditorProp = nullptr;
        EXPECT_EQ(EditorOpen(), !C.RecordLeaves);
        EXPECT_TRUE(FocusInGrid());
        if (!C.RecordLeaves) {
            EXPECT_EQ(Grid->GetCol(), 3);
            EXPECT_EQ(StringToUtf8(Grid->GetEditBtnEditor()->GetText()), "c3r3");
            if (C.Typed)
                Grid->GetEditBtnEditor()->SetText(Utf8ToString(C.Typed));
            Headless::PumpUntilIdle();
            Press(C.Key);
        }
        EXPECT_FALSE(EditorOpen());
        if (C.RecordLeaves) {
            // The edit over, the next one, where the focus stands, keeps
            // the text of its own cell.
            const int Col = Grid->GetCol(), Row = Grid->GetRow();
            const std::string Was = StringToUtf8(Grid->GetCells(Col, Row));
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            ASSERT_TRUE(EditorOpen());
            Grid->GetEditBtnEditor()->SetText(u"x");
            Press(VK_ESCAPE);
            EXPECT_EQ(StringToUtf8(Grid->GetCells(Col, Row)), Was);
        }
        Grid->UnHideRowsAll();
        const bool Stored = C.Typed && C.Key == VK_RETURN;
        ExpectFields(*Grid, u"H3", Stored ? std::map<std::string, std::string> { { "id3", C.Typed } }
                                          : std::map<std::string, std::string> {});
        ExpectFields(*Grid, u"H1", {});
        EXPECT_EQ(Grid->GetRowModified(3), Stored);
    }
    Kind = edNormal;
}

// ---- scrolling ----

namespace {

// A grid of 60 rows: rows 7 .. 59 are empty, and the view holds about 17.
struct ScrolledEdit : OpenEdit {
    void BuildTall()
    {
        Build();
        Grid->SetRowCount(60);
        Headless::PumpUntilIdle();
    }
    TPoint ScreenOf(int X, int Y) const { return Grid->ClientToScreen(TPoint(X, Y)); }
    // The vertical scroll bar stands right of the client area: a press low
    // on its track, below the thumb, pages down.
    void ClickTrackBelowThumb()
    {
        const TPoint P = ScreenOf(Grid->GetClientWidth() + 4, Grid->GetClientHeight() - 24);
        Session.PassTime(2000);
        Headless::MouseDown(P);
        Headless::PumpUntilIdle();
        Headless::MouseUp(P);
        Headless::PumpUntilIdle();
    }
    bool TextEditorShows() const
    {
        const TInplaceEdit* Edit = Grid->GetInplaceEditor();
        return Edit && Edit->GetVisible();
    }
};

// Which roads a scroll takes: the wheel and the top row's setter move the
// view; the scroll bar's track and the scroll messages come as WM_VSCROLL.
const struct {
    const char* Name;
    bool ScrollMessage;
    std::function<void(ScrolledEdit&)> Scroll;
} kScrolls[] = {
    { "the wheel scrolling", false,
        [](ScrolledEdit& T) {
            T.Grid->GetMouseActions()->SetWheelAction(waScroll);
            for (int n = 0; n < 8; ++n) {
                Headless::Wheel(-120, T.ScreenOf(100, 100));
                Headless::PumpUntilIdle();
            }
        } },
    { "two clicks on the scroll bar's track", true,
        [](ScrolledEdit& T) {
            T.ClickTrackBelowThumb();
            T.ClickTrackBelowThumb();
        } },
    { "SB_PAGEDOWN three times", true,
        [](ScrolledEdit& T) {
            for (int n = 0; n < 3; ++n)
                SendMessage(T.Grid->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
            Headless::PumpUntilIdle();
        } },
    { "TopRow := 40", false, [](ScrolledEdit& T) { T.Grid->SetTopRow(40); } },
};

} // namespace

// The text editor follows its cell through a scroll: out of view it steps
// aside with its edit open and the grid holds the keys meanwhile; the next
// key brings the cell back into view with the editor and what was typed,
// and goes on into it.
TEST_F(ScrolledEdit, AScrollLeavesTheTextEditOpenAndTheNextKeysReachIt)
{
    for (const auto& S : kScrolls) {
        SCOPED_TRACE(S.Name);
        BuildTall();
        EditRow3();
        S.Scroll(*this);
        EXPECT_GT(Grid->GetTopRow(), 3);
        EXPECT_TRUE(Grid->EditMode);
        EXPECT_FALSE(TextEditorShows());
        EXPECT_EQ(GetFocus(), Grid->GetHandle());
        TypeKeys(u"XY");
        EXPECT_TRUE(TextEditorShows());
        EXPECT_LE(Grid->GetTopRow(), 3);
        EXPECT_EQ(GetFocus(), Grid->GetInplaceEditor()->GetHandle());
        Press(VK_RETURN);
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typedXY");
        for (int r = 4; r < Grid->GetRowCount(); ++r)
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, r)), r <= 6 ? "c1r" + std::to_string(r) : "") << r;
    }
}

// The user types, scrolls the cell out of view and clicks another control:
// the edit ends as it ends without the scroll, validated and stored (a
// refused text gives the record its old text back), OnEditingDone told.
TEST_F(ScrolledEdit, TheFocusLeavingTheGridEndsAnEditScrolledOutOfView)
{
    for (const bool Refuse : { false, true })
        for (const auto& S : kScrolls) {
            SCOPED_TRACE(std::string(S.Name) + (Refuse ? ", refused" : ""));
            BuildTall();
            auto* Elsewhere = new TEdit(Form.get());
            Elsewhere->SetParent(Form.get());
            Elsewhere->SetBounds(520, 10, 100, 24);
            int Validations = 0, Done = 0;
            Grid->OnCellValidate = [&](TObject*, int, int, String&, bool& Valid) {
                ++Validations;
                Valid = !Refuse;
            };
            Grid->OnEditingDone = [&](TObject*) { ++Done; };
            EditRow3();
            S.Scroll(*this);
            ASSERT_TRUE(Grid->EditMode);
            Session.PassTime(2000);
            Headless::Click(Elsewhere->ClientToScreen(TPoint(5, 5)));
            Headless::PumpUntilIdle();
            EXPECT_FALSE(EditorOpen());
            EXPECT_EQ(Validations, 1);
            EXPECT_EQ(Done, 1);
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), Refuse ? "c1r3" : "typed");
            if (!Refuse) {
                EXPECT_TRUE(Grid->GetRowModified(3));
            }
            Grid->OnCellValidate = nullptr;
            Grid->OnEditingDone = nullptr;
            delete Elsewhere;
        }
}

// Scrolled back by the user, the editor shows again with what was typed,
// and the user goes on typing.
TEST_F(ScrolledEdit, TheEditorComesBackWithItsCell)
{
    BuildTall();
    EditRow3();
    Grid->SetTopRow(40);
    Headless::PumpUntilIdle();
    ASSERT_FALSE(TextEditorShows());
    Grid->SetTopRow(1);
    Headless::PumpUntilIdle();
    EXPECT_TRUE(TextEditorShows());
    EXPECT_EQ(StringToUtf8(Grid->GetInplaceEditor()->GetText()), "typed");
    EXPECT_EQ(GetFocus(), Grid->GetInplaceEditor()->GetHandle());
    TypeKeys(u"2");
    Press(VK_RETURN);
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "typed2");
}

// A scroll ends an edit only as the scroll's own steps say: the editors
// that do not follow scrolling (a spin, which takes the wheel for its own
// value) and, for a scroll message under Navigation.AlwaysEdit, the text
// editor. The edit ends into its cell, and the grid holds the keys.
TEST_F(ScrolledEdit, AScrollEndsTheEditsThatDoNotFollowItIntoTheirCells)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        bool AlwaysEdit;
        const char* Stored;
    } Cases[] = {
        { "spin", edSpinEdit, false, "42" },
        { "text editor under AlwaysEdit", edNormal, true, "typed" },
    };
    for (const auto& C : Cases)
        for (const auto& S : kScrolls) {
            if (C.AlwaysEdit ? !S.ScrollMessage : S.Name == std::string("the wheel scrolling"))
                continue;
            SCOPED_TRACE(std::string(C.Name) + ", " + S.Name);
            Kind = C.Kind;
            BuildTall();
            EditRow3();
            Grid->GetNavigation()->SetAlwaysEdit(C.AlwaysEdit);
            S.Scroll(*this);
            EXPECT_FALSE(Grid->EditMode);
            EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), C.Stored);
            EXPECT_EQ(GetFocus(), Grid->GetHandle());
            Grid->GetNavigation()->SetAlwaysEdit(false);
        }
    Kind = edNormal;
}

// An editor control the program opened where the cell's kind now names the
// text editor (its editor-type handler answers otherwise since): the
// scroll ends it by the editor that is open, into its cell, and the grid
// holds the keys, where the editor stayed over a cell out of view.
TEST_F(ScrolledEdit, AScrollEndsTheEditorControlThatIsOpen)
{
    Kind = edSpinEdit;
    BuildTall();
    EditRow3();
    Kind = edNormal;
    ClickTrackBelowThumb();
    ClickTrackBelowThumb();
    EXPECT_GT(Grid->GetTopRow(), 3);
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_FALSE(Grid->GetSpinEdit()->GetVisible());
    EXPECT_EQ(StringToUtf8(Grid->GetCells(1, 3)), "42");
    EXPECT_EQ(GetFocus(), Grid->GetHandle());
}

// A program's change that scrolls the view (a removal below the cell on a
// grid scrolled to its end lowers the top row) takes an editor control's
// cell out of view: the edit ends into its cell, as a user's scroll ends
// it, and the grid holds the keys; no control stays over the grid.
TEST_F(ScrolledEdit, AProgramsScrollEndsAnEditorControlIntoItsCell)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        std::function<void(TDedOzovedUrad&)> Change;
        const char* Stored;
    } Cases[] = {
        { "spin", edSpinEdit, [](TDedOzovedUrad& G) { static_cast<TGridSpin*>(G.GetSpinEdit())->SetValue(42); }, "42" },
        { "combo list", edComboList,
            [](TDedOzovedUrad& G) { static_cast<TCustomComboBox*>(G.GetCombobox())->SetItemIndex(1); }, "green" },
        { "date", edDateEdit,
            [](TDedOzovedUrad& G) {
                static_cast<TDateTimePicker*>(G.GetDateTimePicker())->SetDate(EncodeDate(2031, 9, 7));
            },
            nullptr },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Kind = C.Kind;
        BuildTall();
        for (const char16_t* Item : { u"red", u"green", u"blue" })
            Grid->AddComboString(Item);
        const int Last = Grid->GetRowCount() - 1;
        Grid->SetCells(0, Last - 1, u"idL");
        Grid->SetFocus();
        Grid->SetTopRow(Last);
        Grid->FocusCell(1, Last - 1);
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->EditMode);
        TWinControl* Control = Grid->EditCtrl;
        ASSERT_NE(Control, nullptr);
        C.Change(*Grid);
        Grid->NoteEditorChanged();
        Headless::PumpUntilIdle();
        const std::string Stored = C.Stored ? C.Stored : StringToUtf8(DateToStr(EncodeDate(2031, 9, 7)));
        Grid->RemoveRows(Last, 1);
        Headless::PumpUntilIdle();
        // The cell is out of view.
        const TRect R = Grid->CellRect(1, Last - 1);
        ASSERT_TRUE(R.Right <= R.Left || R.Bottom <= R.Top) << Grid->GetTopRow();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_FALSE(Control->GetVisible());
        EXPECT_EQ(GetFocus(), Grid->GetHandle());
        EXPECT_EQ(StringToUtf8(Grid->GetCells(1, Last - 1)), Stored);
        EXPECT_TRUE(Grid->GetRowModified(Last - 1));
    }
    Kind = edNormal;
}

// A validation handler that moves the focus off the cell typed in while
// the record stays where it is (a whole-row selection ends on the row's
// last column; removing the rows left unselected selects the rest so):
// Enter stores the validated value into the record typed in, and the cell
// the focus went to keeps its text. Without a handler that moves anything
// the same value is stored.
TEST_F(OpenEdit, AValidationThatMovesTheFocusKeepsTheEditorsValue)
{
    const struct {
        const char* Name;
        TCall Change;
    } Handlers[] = {
        { "nothing", nullptr },
        { "SelectRows of the record's row", [](TDedOzovedUrad& G) { G.SelectRows(ShownRowOf(3), 1); } },
        { "RemoveUnSelectedRows", [](TDedOzovedUrad& G) { G.RemoveUnSelectedRows(); } },
    };
    for (const TEditorType K : { edComboEdit, edSpinEdit, edUnitEditBtn }) {
        Kind = K;
        std::string Stored;
        for (const auto& H : Handlers) {
            SCOPED_TRACE(std::to_string(int(K)) + ": " + H.Name);
            Build();
            // A value with a unit the unit editor knows in the cell the
            // focus goes to: every editor would take it as its value.
            Grid->SetCells(3, 3, u"7kg");
            static_cast<TVovUnitEditBtn*>(Grid->GetUnitEditBtnEditor())->GetUnits()->Add(u"kg");
            Grid->GetMouseActions()->SetRowSelectPersistent(true);
            bool Once = true;
            Grid->OnCellValidate = [&](TObject*, int, int, String&, bool&) {
                if (H.Change && std::exchange(Once, false))
                    H.Change(*Grid);
            };
            EditRow3();
            Press(VK_RETURN);
            EXPECT_FALSE(EditorOpen());
            if (!H.Change) {
                Stored = StringToUtf8(Grid->GetCells(1, 3));
                EXPECT_NE(Stored, "c1r3");
                continue;
            }
            EXPECT_NE(Grid->GetCol(), 1);
            ExpectFields(*Grid, u"H1", { { "id3", Stored } });
            ExpectFields(*Grid, u"H3", { { "id3", "7kg" } });
        }
    }
    Kind = edNormal;
}

// A handler an editor control asks as it opens, before the editor holds
// the cell's value, sorts the edited column alone: the record's cell gets
// another record's text, and the editor opens with it. The edit begins
// with that text: ended with nothing typed, by the focus going elsewhere
// or by Esc, it leaves the cell as the sort left it, the row unmarked and
// nothing to undo. What is typed over it is stored as usual.
TEST_F(OpenEdit, AnOpeningHandlersSortOfItsColumnIsTheTextTheEditBeginsWith)
{
    for (const TEditorType Editor : { edComboEdit, edSpinEdit, edEditBtn })
        for (const WORD Key : { WORD(0), WORD(VK_ESCAPE), WORD('7') }) {
            SCOPED_TRACE(std::to_string(int(Editor)) + " key " + std::to_string(Key));
            Kind = Editor;
            Build();
            for (int r = 1; r <= 6; ++r)
                Grid->SetCells(2, r, IntToStr(7 - r));
            Undo->Reset();
            Grid->GetSortSettings()->SetSingleColumn(true);
            Grid->OnGetEditorPropInt = [&](TObject*, int, int) { Grid->Sort(2, sdAscending); };
            Grid->SetFocus();
            Grid->FocusCell(2, 3);
            Grid->ShowInplaceEdit();
            Headless::PumpUntilIdle();
            Grid->OnGetEditorPropInt = nullptr;
            ASSERT_TRUE(EditorOpen());
            EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 3)), "3");
            // The cell follows what is typed in these editors.
            std::string Typed = "3";
            if (Key == '7') {
                Headless::Type(u"7");
                Headless::PumpUntilIdle();
                Typed = StringToUtf8(Grid->GetCells(2, 3));
                EXPECT_NE(Typed, "3");
            } else if (Key != 0)
                Press(Key);
            Grid->FocusCell(1, 5);
            Headless::PumpUntilIdle();
            EXPECT_FALSE(EditorOpen());
            EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 3)), Typed);
            EXPECT_EQ(Grid->GetRowModified(3), Key == '7');
            EXPECT_EQ(Undo->CanUndo(), Key == '7');
        }
    Kind = edNormal;
}
