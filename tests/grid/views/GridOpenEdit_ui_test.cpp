// A program changes the rows while the user is typing into a cell: the edit
// ends first, storing the typed text into the cell the user typed in, as if
// the program had called HideInplaceEdit before.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "grid/core/util/IntList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

using Call = std::function<void(TDedOzovedUrad&)>;

// Rows 1..6 hold "id<r>" in column 0, "c<c>r<r>" in columns 1 and 3 and a
// sort key in column 2 that orders them backwards. The user types into
// column 1 of row 3.
struct OpenEdit : TShownGrid {
    testsupport::TempDir Dir;

    void SetUp() override
    {
        TShownGrid::SetUp();
        delete Grid;
        Grid = nullptr;
        WriteFiles();
    }

    void Build()
    {
        delete Grid;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Grid->SetColCount(4);
        Grid->SetRowCount(7);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        for (int r = 1; r <= 6; ++r) {
            Grid->SetCells(0, r, u"id" + IntToStr(r));
            Grid->SetCells(1, r, u"c1r" + IntToStr(r));
            Grid->SetCells(2, r, String(1, char16_t(u'g' - r)));
            Grid->SetCells(3, r, u"c3r" + IntToStr(r));
        }
        Headless::PumpUntilIdle();
    }

    void TypeIntoRow3()
    {
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        Grid->FocusCell(1, 3);
        for (char16_t Ch : String(u"typed")) {
            Headless::Type(String(1, Ch));
            Headless::PumpUntilIdle();
        }
    }

    void Press(WORD Key)
    {
        Headless::Key(Key);
        Headless::PumpUntilIdle();
    }

    // Every stored row's texts and modified flag, and the rows in view.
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
        return Out.str();
    }

    // Another grid's rows "n<c>r<r>" in every file format the grid reads.
    String File(const std::string& Name) const { return gridfiletest::P(Dir / Name); }
    void WriteFiles()
    {
        TDedOzovedUrad Other(nullptr);
        Other.SetColCount(4);
        Other.SetRowCount(7);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 4; ++c)
                Other.SetCells(c, r, u"n" + IntToStr(c) + u"r" + IntToStr(r));
        Other.SaveToCSV(File("rows.csv"));
        Other.SaveToFile(File("rows.txt"));
        Other.SaveToBinFile(File("rows.cells"));
        Other.SaveToXML(File("rows.xml"), u"rows", u"row", nullptr);
        Other.SaveToXLS(File("rows.xlsx"));
        TIntList Positions(0, 0);
        for (int p : { 0, 6, 12, 18 })
            Positions.Add(p);
        Other.SaveToFixed(File("rows.fixed"), &Positions);
        const std::string Db = (Dir / "rows.mdb").string();
        sqlite3* Base = nullptr;
        sqlite3_open(Db.c_str(), &Base);
        sqlite3_exec(Base,
            "CREATE TABLE t(a TEXT, b TEXT, c TEXT); INSERT INTO t VALUES('d1','d2','d3'); "
            "INSERT INTO t VALUES('e1','e2','e3'); INSERT INTO t VALUES('f1','f2','f3');",
            nullptr, nullptr, nullptr);
        sqlite3_close(Base);
    }
};

struct TMember {
    const char* Name;
    Call Before; // sets the grid up before the user types
    Call During; // the program's call while the editor is open
};

} // namespace

TEST_F(OpenEdit, AProgramsRowChangeEndsTheEditIntoTheCellTypedIn)
{
    auto Filter = [](const String& Condition, TGridFilterType Type) {
        return [Condition, Type](TDedOzovedUrad& G) {
            G.SetFilterType(Type);
            G.GetFilter()->Clear();
            G.GetFilter()->Add(0, Condition, foNONE);
        };
    };
    const Call None;
    const std::vector<TMember> Members {
        { "InsertRows above", None, [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "AddRow", None, [](TDedOzovedUrad& G) { G.AddRow(); } },
        { "RemoveRows above", None, [](TDedOzovedUrad& G) { G.RemoveRows(1, 1); } },
        { "RemoveRows of the row", None, [](TDedOzovedUrad& G) { G.RemoveRows(3, 1); } },
        { "RemoveRowsEx above", None, [](TDedOzovedUrad& G) { G.RemoveRowsEx(1, 1); } },
        { "RemoveRowList", None,
            [](TDedOzovedUrad& G) {
                TIntList Rows(0, 0);
                Rows.Add(2);
                G.RemoveRowList(&Rows);
            } },
        { "RemoveDuplicates", [](TDedOzovedUrad& G) { G.SetCells(2, 2, u"f"); },
            [](TDedOzovedUrad& G) { G.RemoveDuplicates(2, true); } },
        { "MoveRow", None, [](TDedOzovedUrad& G) { G.MoveRow(5, 1); } },
        { "MoveRows", None, [](TDedOzovedUrad& G) { G.MoveRows(4, 1, 2); } },
        { "SwapRows", None, [](TDedOzovedUrad& G) { G.SwapRows(3, 5); } },
        { "SortSwapRows", None, [](TDedOzovedUrad& G) { G.SortSwapRows(3, 5); } },
        { "SetRowCount lower", None, [](TDedOzovedUrad& G) { G.SetRowCount(3); } },
        { "SortByColumn", None, [](TDedOzovedUrad& G) { G.SortByColumn(2); } },
        { "Sort descending", None, [](TDedOzovedUrad& G) { G.Sort(0, sdDescending); } },
        { "QuickSort", None, [](TDedOzovedUrad& G) { G.QuickSort(2, 1, 6); } },
        { "QUnSort", [](TDedOzovedUrad& G) { G.SortByColumn(2); }, [](TDedOzovedUrad& G) { G.QUnSort(); } },
        { "HideRow above", None, [](TDedOzovedUrad& G) { G.HideRow(1); } },
        { "HideRows above", None, [](TDedOzovedUrad& G) { G.HideRows(1, 2); } },
        { "HideRowsEx above", None, [](TDedOzovedUrad& G) { G.HideRowsEx(1, 1); } },
        { "UnHideRowsAll", [](TDedOzovedUrad& G) { G.HideRow(1); }, [](TDedOzovedUrad& G) { G.UnHideRowsAll(); } },
        { "SuppressRow of the row", None, [](TDedOzovedUrad& G) { G.SuppressRow(3); } },
        { "SetFilterActive hiding", Filter(u"!id1", ftHide), [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
        { "SetFilterActive suppressing", Filter(u"!id3", ftSuppress),
            [](TDedOzovedUrad& G) { G.SetFilterActive(true); } },
        { "SetFilterActive off",
            [&](TDedOzovedUrad& G) {
                Filter(u"!id1", ftHide)(G);
                G.SetFilterActive(true);
            },
            [](TDedOzovedUrad& G) { G.SetFilterActive(false); } },
        { "NarrowDown", None, [](TDedOzovedUrad& G) { G.NarrowDown(u"id4", 0); } },
        { "Group", None, [](TDedOzovedUrad& G) { G.Group(2); } },
        { "ContractNode", [](TDedOzovedUrad& G) { G.AddNode(1, 2); }, [](TDedOzovedUrad& G) { G.ContractNode(1); } },
        { "ExpandNode",
            [](TDedOzovedUrad& G) {
                G.AddNode(1, 2);
                G.ContractNode(1);
            },
            [](TDedOzovedUrad& G) { G.ExpandNode(1); } },
        { "LoadFromCSV", None, [this](TDedOzovedUrad& G) { G.LoadFromCSV(File("rows.csv")); } },
        { "LoadFromCSVStream", None,
            [this](TDedOzovedUrad& G) {
                TFileStream Stream(File("rows.csv"), fmOpenRead);
                G.LoadFromCSVStream(Stream);
            } },
        { "InsertFromCSV", None, [this](TDedOzovedUrad& G) { G.InsertFromCSV(File("rows.csv")); } },
        { "LoadFromFile", None, [this](TDedOzovedUrad& G) { G.LoadFromFile(File("rows.txt")); } },
        { "LoadFromBinFile", None, [this](TDedOzovedUrad& G) { G.LoadFromBinFile(File("rows.cells")); } },
        { "LoadFromXML", None, [this](TDedOzovedUrad& G) { G.LoadFromXML(File("rows.xml")); } },
        { "LoadFromXLS", None, [this](TDedOzovedUrad& G) { G.LoadFromXLS(File("rows.xlsx")); } },
        { "LoadFromFixed", None,
            [this](TDedOzovedUrad& G) {
                TIntList Positions(0, 0);
                for (int p : { 0, 6, 12, 18 })
                    Positions.Add(p);
                G.LoadFromFixed(File("rows.fixed"), &Positions);
            } },
        { "LoadFromMDBTable", None, [this](TDedOzovedUrad& G) { G.LoadFromMDBTable(File("rows.mdb"), u"t"); } },
        { "InsertCols before", None, [](TDedOzovedUrad& G) { G.InsertCols(1, 1); } },
        { "SwapColumns", None, [](TDedOzovedUrad& G) { G.SwapColumns(1, 3); } },
        { "MoveColumn", None, [](TDedOzovedUrad& G) { G.MoveColumn(3, 1); } },
    };
    for (const TMember& Member : Members)
        for (WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
            SCOPED_TRACE(std::string(Member.Name) + (Key == VK_RETURN ? ", then Enter" : ", then Esc"));
            // The program ends the edit itself first.
            Build();
            if (Member.Before)
                Member.Before(*Grid);
            TypeIntoRow3();
            Grid->HideInplaceEdit();
            Member.During(*Grid);
            Headless::PumpUntilIdle();
            Press(Key);
            const std::string Ended = Snapshot();
            // The program's call comes while the editor is open.
            Build();
            if (Member.Before)
                Member.Before(*Grid);
            TypeIntoRow3();
            ASSERT_TRUE(Grid->EditMode);
            Member.During(*Grid);
            EXPECT_FALSE(Grid->EditMode);
            Headless::PumpUntilIdle();
            Press(Key);
            EXPECT_EQ(Snapshot(), Ended);
        }
}
