#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "grid/core/DedOzovedUrad.h"
#include "platform/automation/ComObj.h"
#include "platform/automation/Xlsx.h"
#include "platform/vcl/Forms.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Office.h"
#include "tests/grid/views/GridFileTest.h"

namespace fs = std::filesystem;
using namespace gridfiletest;

namespace {

const String ProgID = u"Excel.Application";

// Every server instance made while it lives, so a test can see whether
// the grid quit the one it started.
class TServerLog {
public:
    TServerLog()
    {
        RegisterOleClass(ProgID, [this] {
            TComPtr<IDispatch> App = ExcelApplicationFactory();
            Made.emplace_back(App.get(), true);
            return App;
        });
    }
    ~TServerLog() { RegisterOleClass(ProgID, ExcelApplicationFactory); }
    // A server that quit has no workbook open.
    static int OpenBooks(const Variant& App) { return DispPath(App, { u"WorkBooks", u"Count" }).AsInteger(); }

    std::vector<Variant> Made;
};

// A workbook opened by a server of the test's own.
struct TOpened {
    Variant App = CreateOleObject(ProgID);
    Variant Book;
    explicit TOpened(const fs::path& File) { Book = DispCall(DispGet(App, u"WorkBooks"), u"Open", { P(File) }); }
    ~TOpened() { DispCall(App, u"Quit"); }
    Variant Sheet(const String& Name) const { return DispGet(DispGet(Book, u"WorkSheets"), u"Item", { Name }); }
    Variant Active() const { return DispGet(Book, u"ActiveSheet"); }
};

String UsedAddress(const Variant& Sheet) { return DispPath(Sheet, { u"UsedRange", u"Address" }).AsString(); }
Variant Cell(const Variant& Sheet, const String& Address)
{
    return DispGet(DispGet(Sheet, u"Range", { Address }), u"Value");
}
void PutCell(const Variant& Sheet, const String& Address, const Variant& Value)
{
    DispPut(DispGet(Sheet, u"Range", { Address }), u"Value", Value);
}

struct ExcelGrid : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    testsupport::TempDir Dir;

    void SetUp() override
    {
        G.SetFixedRows(0);
        G.SetFixedCols(0);
    }

    void Fill(int Cols, int Rows)
    {
        G.SetColCount(Cols);
        G.SetRowCount(Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                G.SetCells(c, r, u"r" + IntToStr(r) + u"c" + IntToStr(c));
    }

    // A workbook made by a server of the test's own: sheets by name, with
    // cells (address, value). The cells go into the saved file through a
    // second opening, which keeps error values as the file format has them.
    fs::path MakeBook(const std::string& Name,
        const std::vector<std::pair<String, std::vector<std::pair<String, Variant>>>>& Sheets)
    {
        const fs::path File = Dir / Name;
        {
            Variant App = CreateOleObject(ProgID);
            Variant Book = DispCall(DispGet(App, u"WorkBooks"), u"Add");
            for (std::size_t i = 0; i < Sheets.size(); ++i) {
                Variant Sheet = i == 0 ? DispGet(DispGet(Book, u"Sheets"), u"Item", { 1 })
                                       : DispCall(DispGet(Book, u"WorkSheets"), u"Add");
                DispPut(Sheet, u"Name", Sheets[i].first);
            }
            DispCall(Book, u"SaveAs", { P(File) });
            DispCall(App, u"Quit");
        }
        TOpened Book(File);
        for (const auto& [SheetName, Cells] : Sheets)
            for (const auto& [Address, Value] : Cells)
                PutCell(Book.Sheet(SheetName), Address, Value);
        DispCall(Book.Book, u"Save");
        return File;
    }
};

} // namespace

TEST_F(ExcelGrid, NewWorkbookFromA1AndTheStartedServerQuits)
{
    TServerLog Log;
    Fill(3, 2);
    G.SetCells(1, 1, u"0800 123 456");
    G.SetCells(2, 1, u"two\r\nlines");
    const fs::path File = Dir / "new.xlsx";
    G.SaveToXLS(P(File), false);

    ASSERT_EQ(Log.Made.size(), 1u);
    EXPECT_EQ(TServerLog::OpenBooks(Log.Made[0]), 0) << "the server started for the save has quit";
    TOpened Book(File);
    const Variant Sheet = Book.Active();
    EXPECT_EQ(UsedAddress(Sheet), u"$A$1:$C$2");
    EXPECT_EQ(Cell(Sheet, u"A1").AsString(), u"r0c0");
    EXPECT_EQ(Cell(Sheet, u"B2").AsString(), u"0800 123 456");
    // CR LF arrives as LF.
    EXPECT_EQ(Cell(Sheet, u"C2").AsString(), u"two\nlines");
}

// A running server with a workbook open: the block goes into its active
// sheet from the active cell's row, and the server keeps running.
TEST_F(ExcelGrid, RunningServerTakesTheBlockAtItsActiveRow)
{
    Variant App = CreateOleObject(ProgID);
    Variant Book = DispCall(DispGet(App, u"WorkBooks"), u"Add");
    Variant Sheet = DispGet(DispGet(Book, u"Sheets"), u"Item", { 1 });
    PutCell(Sheet, u"A1", Variant(u"header"));
    DispCall(DispGet(Sheet, u"Range", { u"C5" }), u"Activate");
    RegisterActiveObject(ProgID, VarToDispatch(App));

    Fill(2, 3);
    const fs::path File = Dir / "running.xlsx";
    G.SaveToXLS(P(File), false);
    RevokeActiveObject(ProgID);
    EXPECT_EQ(TServerLog::OpenBooks(App), 1) << "the running server keeps its workbook";
    DispCall(App, u"Quit");

    TOpened Saved(File);
    EXPECT_EQ(UsedAddress(Saved.Active()), u"$A$1:$B$7");
    EXPECT_EQ(Cell(Saved.Active(), u"A1").AsString(), u"header");
    EXPECT_EQ(Cell(Saved.Active(), u"A5").AsString(), u"r0c0");
    EXPECT_EQ(Cell(Saved.Active(), u"B7").AsString(), u"r2c1");
}

// A running server keeps the workbook the grid wrote into: what it holds
// stays the grid's texts as they were saved, after the grid changes and
// after it is gone.
TEST_F(ExcelGrid, RunningServerKeepsTheSavedTextsAfterTheGridChanges)
{
    Variant App = CreateOleObject(ProgID);
    Variant Book = DispCall(DispGet(App, u"WorkBooks"), u"Add");
    RegisterActiveObject(ProgID, VarToDispatch(App));
    const fs::path File = Dir / "kept.xlsx";
    {
        TDedOzovedUrad Grid(nullptr);
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetColCount(2);
        Grid.SetRowCount(2);
        Grid.SetCells(0, 0, u"saved");
        Grid.SetCells(1, 1, u"2000");
        Grid.SaveToXLS(P(File), false);
        Grid.SetCells(0, 0, u"changed afterwards");
    }
    RevokeActiveObject(ProgID);
    const Variant Sheet = DispGet(Book, u"ActiveSheet");
    EXPECT_EQ(UsedAddress(Sheet), u"$A$1:$B$2");
    EXPECT_EQ(Cell(Sheet, u"A1").AsString(), u"saved");
    EXPECT_EQ(Cell(Sheet, u"B2").AsDouble(), 2000);
    DispCall(App, u"Quit");
    TOpened Saved(File);
    EXPECT_EQ(Cell(Saved.Active(), u"A1").AsString(), u"saved");
}

TEST_F(ExcelGrid, ColumnLettersPastZ)
{
    struct Case {
        int Cols;
        const char16_t* Address;
    };
    const Case Cases[] = { { 1, u"$A$1" }, { 26, u"$A$1:$Z$1" }, { 27, u"$A$1:$AA$1" }, { 52, u"$A$1:$AZ$1" },
        { 53, u"$A$1:$BA$1" }, { 702, u"$A$1:$ZZ$1" }, { 703, u"$A$1:$AAA$1" }, { 16384, u"$A$1:$XFD$1" } };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Cols);
        Fill(c.Cols, 1);
        const fs::path File = Dir / ("cols" + std::to_string(c.Cols) + ".xlsx");
        G.SaveToXLS(P(File), false);
        {
            TOpened Book(File);
            EXPECT_EQ(UsedAddress(Book.Active()), c.Address);
        }
        // And back: the last column comes home to the last grid column.
        TDedOzovedUrad Back(nullptr);
        Back.LoadFromXLS(P(File));
        EXPECT_EQ(Back.GetColCount(), c.Cols);
        EXPECT_EQ(Back.GetGridCell(c.Cols - 1, 0), u"r0c" + IntToStr(c.Cols - 1));
    }
    // A range wider than a worksheet is refused before anything is written.
    G.SetColCount(16385);
    EXPECT_THROW(G.SaveToXLS(P(Dir / "wide.xlsx"), false), ERirEvozError);
    EXPECT_FALSE(fs::exists(Dir / "wide.xlsx"));
}

TEST_F(ExcelGrid, NamedSheetIsWrittenInPlaceOrAdded)
{
    const fs::path File = MakeBook("sheets.xlsx",
        { { u"Cover", { { u"B2", Variant(u"keep") } } },
            { u"Data", { { u"A1", Variant(u"old") }, { u"C3", Variant(u"old C3") } } } });
    Fill(2, 2);
    G.SaveToXLSSheet(P(File), u"Data");
    G.SetCells(0, 0, u"extra");
    G.SaveToXLSSheet(P(File), u"Extra");

    TOpened Book(File);
    const Variant Data = Book.Sheet(u"Data");
    EXPECT_EQ(Cell(Data, u"A1").AsString(), u"r0c0");
    EXPECT_EQ(Cell(Data, u"B2").AsString(), u"r1c1");
    EXPECT_EQ(Cell(Data, u"C3").AsString(), u"old C3");
    EXPECT_EQ(Cell(Book.Sheet(u"Cover"), u"B2").AsString(), u"keep");
    EXPECT_EQ(UsedAddress(Book.Sheet(u"Cover")), u"$B$2");
    EXPECT_EQ(Cell(Book.Sheet(u"Extra"), u"A1").AsString(), u"extra");
    // The names in the workbook's own order.
    auto Names = G.GetXLSSheets(P(File));
    const Variant Sheets = DispGet(Book.Book, u"WorkSheets");
    ASSERT_EQ(Names->GetCount(), 3);
    ASSERT_EQ(DispGet(Sheets, u"Count").AsInteger(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Names->GetStrings(i), DispGet(DispGet(Sheets, u"Item", { i + 1 }), u"Name").AsString());
    EXPECT_GE(Names->IndexOf(u"Extra"), 0);

    // A new file gets a new workbook with the named sheet.
    G.SaveToXLSSheet(P(Dir / "fresh.xlsx"), u"Listings");
    auto Fresh = G.GetXLSSheets(P(Dir / "fresh.xlsx"));
    EXPECT_GE(Fresh->IndexOf(u"Listings"), 0);
}

// The grid writes the columns in view into a workbook, and reads a
// workbook's columns back into the columns in view: a hidden column keeps
// its texts and stays hidden, with SaveHiddenCells too, and no column is
// added.
TEST_F(ExcelGrid, AWorkbookFillsTheColumnsInView)
{
    for (const bool SaveHidden : { false, true }) {
        SCOPED_TRACE(SaveHidden ? "SaveHiddenCells" : "without SaveHiddenCells");
        TDedOzovedUrad Grid { nullptr };
        Grid.SetFixedRows(1);
        Grid.SetFixedCols(1);
        Grid.SetColCount(4);
        Grid.SetRowCount(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                Grid.SetCellsEx(c, r, u"r" + IntToStr(r) + u"c" + IntToStr(c));
        Grid.HideColumn(1);
        Grid.SetSaveHiddenCells(SaveHidden);
        const String File = P(Dir / "shown.xlsx");
        Grid.SaveToXLS(File);
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 3; ++d)
                Grid.SetCellEx(Grid.DisplayToRealCol(TDisplayCol(d)).Value, r, u"old");
        Grid.LoadFromXLS(File);
        EXPECT_EQ(Grid.GetColCount(), 3);
        EXPECT_EQ(Grid.NumHiddenColumns(), 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Grid.GetCellsEx(c, r), u"r" + IntToStr(r) + u"c" + IntToStr(c)) << c << "," << r;
    }
}

// Records past the data rows come in above the floating footer's row (or
// a preview footer's spare row), which keeps its flags: the data row that
// comes in its old place is neither modified nor disabled.
TEST_F(ExcelGrid, RecordsPastTheRowsLeaveTheFootersFlagsOnItsRow)
{
    Fill(2, 5);
    const String File = P(Dir / "five.xlsx");
    G.SaveToXLS(File);
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        TDedOzovedUrad Grid { nullptr };
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetColCount(2);
        Grid.SetRowCount(3);
        Grid.GetFloatingFooter()->SetFooterStyle(Style);
        Grid.GetFloatingFooter()->SetVisible(true);
        const int Last = Grid.GetRowCount() - 1;
        Grid.SetRowModified(Last, true);
        Grid.SetRowEnabled(Last, false);
        // The sheet's records alone: the footer's row is none of them.
        Grid.SetSaveFixedCells(false);
        Grid.LoadFromXLS(File);
        ASSERT_EQ(Grid.GetRowCount(), 6);
        EXPECT_EQ(Grid.GetCellEx(1, 4), u"r4c1");
        for (int r = 0; r < 5; ++r) {
            EXPECT_FALSE(Grid.GetRowModified(r)) << r;
            EXPECT_TRUE(Grid.GetRowEnabled(r)) << r;
        }
        EXPECT_TRUE(Grid.GetRowModified(5));
        EXPECT_FALSE(Grid.GetRowEnabled(5));
    }
}

// A sheet comes in as its used range: B2 to D4 gives 3 x 3 cells filled
// from B2 (plus the fixed lines the save range leaves out), a single used
// cell gives 1 x 1 wherever it stands, the sheet's last cell too.
TEST_F(ExcelGrid, ASheetComesInAsItsUsedRange)
{
    std::vector<std::pair<String, Variant>> Cells;
    for (const char16_t* a : { u"B2", u"C2", u"D2", u"B3", u"D3", u"B4", u"C4", u"D4" })
        Cells.emplace_back(a, Variant(String(a)));
    Cells.emplace_back(u"C3", CellErrorVariant(u"#N/A"));
    Cells.emplace_back(u"C4", Variant(42.5));
    const fs::path File = MakeBook("used.xlsx", { { u"Sheet1", Cells } });

    G.SetColCount(2);
    G.SetRowCount(2);
    G.SetCells(1, 1, u"kept");
    G.LoadFromXLS(P(File));
    ASSERT_EQ(G.GetColCount(), 3);
    ASSERT_EQ(G.GetRowCount(), 3);
    EXPECT_EQ(G.GetGridCell(0, 0), u"B2");
    EXPECT_EQ(G.GetGridCell(2, 2), u"D4");
    EXPECT_EQ(G.GetGridCell(1, 2), u"42.5");
    EXPECT_EQ(G.GetGridCell(1, 1), u"kept") << "#N/A leaves the cell as it was";

    // Fixed lines that the save range leaves out keep their place.
    TDedOzovedUrad Fixed(nullptr);
    Fixed.SetSaveFixedCells(false);
    Fixed.SetFixedCols(1);
    Fixed.SetFixedRows(1);
    Fixed.OnLoadCell = [](TObject*, int, int, String& Value) { Value = u"<" + Value + u">"; };
    Fixed.LoadFromXLS(P(File));
    EXPECT_EQ(Fixed.GetColCount(), 4);
    EXPECT_EQ(Fixed.GetRowCount(), 4);
    EXPECT_EQ(Fixed.GetFixedCols(), 1);
    EXPECT_EQ(Fixed.GetFixedRows(), 1);
    EXPECT_EQ(Fixed.GetGridCell(1, 1), u"<B2>");
    EXPECT_EQ(Fixed.GetGridCell(3, 3), u"<D4>");

    for (const char16_t* Address : { u"A1", u"C5", u"XFD1048576" }) {
        SCOPED_TRACE(StringToUtf8(Address));
        const fs::path Book = MakeBook("one.xlsx", { { u"Only", { { Address, Variant(u"single") } } } });
        G.LoadFromXLSSheet(P(Book), u"Only");
        EXPECT_EQ(G.GetColCount(), 1);
        EXPECT_EQ(G.GetRowCount(), 1);
        EXPECT_EQ(G.GetGridCell(0, 0), u"single");
    }
}

// A grid with an empty fixed column or an empty header row comes back from
// its own workbook with every text in its place, and one larger than the
// grid it is read into grows that grid: the sheet's used range starts at
// A1, where an empty text stands in the first row (or, with headers, in
// the first column's last cell).
TEST_F(ExcelGrid, AWorkbookWithEmptyFixedLinesComesBackInPlace)
{
    const struct {
        const char* Name;
        bool Headers;
        const char16_t* Mark; // the cell holding the empty text
    } Cases[] = { { "empty fixed column", true, u"A4" }, { "empty fixed column and header row", false, u"A1" } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad Grid { nullptr };
        Grid.SetColCount(4);
        Grid.SetRowCount(4);
        for (int c = 1; c < 4; ++c) {
            if (C.Headers)
                Grid.SetCells(c, 0, u"h" + IntToStr(c));
            for (int r = 1; r < 4; ++r)
                Grid.SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
        }
        const String File = P(Dir / "fixed.xlsx");
        Grid.SaveToXLS(File);
        {
            TOpened Book(Dir / "fixed.xlsx");
            EXPECT_EQ(UsedAddress(Book.Active()), u"$A$1:$D$4");
            const Variant Mark = Cell(Book.Active(), C.Mark);
            EXPECT_TRUE(VarIsStr(Mark) && Mark.AsString().empty());
        }
        TDedOzovedUrad Back { nullptr };
        Back.SetColCount(2);
        Back.SetRowCount(2);
        Back.LoadFromXLS(File);
        ASSERT_EQ(Back.GetColCount(), 4);
        ASSERT_EQ(Back.GetRowCount(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Back.GetCells(c, r), Grid.GetCells(c, r)) << c << "," << r;
    }
}

// The grid's own workbook read back into it under the last-row footer: with
// the fixed lines the footer's line goes back to the footer's row, without
// them it is not written; either way every record comes back to its row
// and the footer's sum stays what it was.
TEST_F(ExcelGrid, AWorkbookReadBackKeepsItsRowsUnderTheLastRowFooter)
{
    for (const bool FixedLines : { true, false }) {
        SCOPED_TRACE(FixedLines ? "with the fixed lines" : "without them");
        TDedOzovedUrad Grid { nullptr };
        Grid.SetColCount(3);
        Grid.SetRowCount(5);
        for (int r = 1; r < 4; ++r) {
            Grid.SetCells(1, r, u"n" + IntToStr(r));
            Grid.SetCells(2, r, IntToStr(r));
        }
        TFloatingFooter& Footer = *Grid.GetFloatingFooter();
        Footer.SetFooterStyle(fsFixedLastRow);
        Footer.SetVisible(true);
        Footer.SetColumnCalc(2, acSUM);
        Grid.CalcFooter(-1);
        ASSERT_EQ(Grid.GetCells(2, 4), u"6.00");
        Grid.SetSaveFixedCells(FixedLines);
        const String File = P(Dir / "footer.xlsx");
        Grid.SaveToXLS(File);
        Grid.LoadFromXLS(File);
        ASSERT_EQ(Grid.GetRowCount(), 5);
        for (int r = 1; r < 4; ++r) {
            EXPECT_EQ(Grid.GetCells(1, r), u"n" + IntToStr(r)) << r;
            EXPECT_EQ(Grid.GetCells(2, r), IntToStr(r)) << r;
        }
        EXPECT_EQ(Grid.GetCells(2, 4), u"6.00");
    }
}

// With the fixed lines the grid writes the last-row footer's row as its
// sheet's last row and defines a name of the sheet for that row; a load
// takes a sheet's last row for the footer's only where the sheet names it
// so. A sheet from elsewhere keeps every row among the records (a row
// holding the ASCII record separator alone too, which an earlier version
// wrote before its footer's line), the footer's row (calculated again)
// below them; so does the grid's own sheet saved without the footer, or
// over a sheet that had the name, or with a row typed below the named one.
// A grid without the footer reads every row as a record.
TEST_F(ExcelGrid, OnlyARowTheSheetNamesGoesToTheFootersRow)
{
    using TRows = TTwoColumns;
    const TRows Records = { { u"a", u"4" }, { u"b", u"5" } };
    const TRows WithTotal = { { u"a", u"4" }, { u"b", u"5" }, { u"total", u"9.00" } };
    // The grid's own sheet of the records, with the footer's line "total"
    // and its sum where the grid has the footer.
    const auto Own = [&](const fs::path& File, bool Footed, const String& Sheet = String(),
                         const TRows& Lines = { { u"a", u"4" }, { u"b", u"5" } }) {
        TDedOzovedUrad Grid(nullptr);
        TwoColumnGrid(Grid, Footed);
        const int n = int(Lines.size());
        Grid.SetRowCount(Footed ? n + 1 : n);
        for (int r = 0; r < n; ++r) {
            Grid.SetCellEx(0, r, Lines[std::size_t(r)].first);
            Grid.SetCellEx(1, r, Lines[std::size_t(r)].second);
        }
        if (Footed) {
            Grid.SetCellEx(0, n, u"total");
            Grid.CalcFooter(-1);
        }
        if (Sheet.empty())
            Grid.SaveToXLS(P(File));
        else
            Grid.SaveToXLSSheet(P(File), Sheet);
    };
    const auto Names = [](const fs::path& File, const String& Sheet) {
        TOpened Book(File);
        const Variant List = DispGet(Book.Sheet(Sheet), u"Names");
        std::vector<String> Out;
        for (int i = 1; i <= DispGet(List, u"Count").AsInteger(); ++i) {
            const Variant Name = DispGet(List, u"Item", { i });
            Out.push_back(DispGet(Name, u"Name").AsString() + u" " + DispGet(Name, u"RefersTo").AsString());
        }
        return Out;
    };
    const Variant Mark(String(1, Char(0x1E)));

    // The grid's own sheets: the name, and no row but the grid's.
    Own(Dir / "footed.xlsx", true);
    Own(Dir / "plain.xlsx", false);
    EXPECT_EQ(Names(Dir / "footed.xlsx", u"Sheet1"), (std::vector<String> { u"GridFooterLine ='Sheet1'!$A$3:$B$3" }));
    EXPECT_EQ(Names(Dir / "plain.xlsx", u"Sheet1"), std::vector<String> {});
    {
        TOpened Book(Dir / "footed.xlsx");
        EXPECT_EQ(UsedAddress(Book.Active()), u"$A$1:$B$3");
        EXPECT_EQ(Cell(Book.Active(), u"A3").AsString(), u"total");
    }
    // A sheet's name in quotes, its apostrophe doubled.
    Own(Dir / "footed.xlsx", true, u"It's here");
    EXPECT_EQ(Names(Dir / "footed.xlsx", u"It's here"),
        (std::vector<String> { u"GridFooterLine ='It''s here'!$A$3:$B$3" }));
    // Saved over by a grid without the footer, a record where the footer's
    // line stood: the name goes.
    const TRows Three = { { u"a", u"4" }, { u"b", u"5" }, { u"c", u"6" } };
    fs::copy_file(Dir / "footed.xlsx", Dir / "overwritten.xlsx");
    Own(Dir / "overwritten.xlsx", false, u"It's here", Three);
    EXPECT_EQ(Names(Dir / "overwritten.xlsx", u"It's here"), std::vector<String> {});
    // Another program typed below the footer's line.
    fs::copy_file(Dir / "footed.xlsx", Dir / "typed-below.xlsx");
    {
        TOpened Book(Dir / "typed-below.xlsx");
        PutCell(Book.Sheet(u"Sheet1"), u"A4", Variant(u"note"));
        DispCall(Book.Book, u"Save");
    }

    const TRows MarkRowRecords = { { u"a", u"1" }, { String(1, Char(0x1E)), u"" }, { u"sum", u"9" } };
    const struct {
        const char* Name;
        fs::path File;
        String Sheet;
        TRows Footed, Plain; // read into a grid with the footer, and without
    } Cases[] = {
        { "saved under the footer", Dir / "footed.xlsx", u"Sheet1", WithTotal, WithTotal },
        { "in a sheet whose name needs quotes", Dir / "footed.xlsx", u"It's here", WithTotal, WithTotal },
        { "saved without the footer", Dir / "plain.xlsx", u"Sheet1", { { u"a", u"4" }, { u"b", u"5" }, { u"", u"9.00" } },
            Records },
        { "saved without the footer over a sheet that had the name", Dir / "overwritten.xlsx", u"It's here",
            { { u"a", u"4" }, { u"b", u"5" }, { u"c", u"6" }, { u"", u"15.00" } }, Three },
        { "a row typed below the footer's line", Dir / "typed-below.xlsx", u"Sheet1",
            { { u"a", u"4" }, { u"b", u"5" }, { u"total", u"9.00" }, { u"note", u"" }, { u"", u"18.00" } },
            { { u"a", u"4" }, { u"b", u"5" }, { u"total", u"9.00" }, { u"note", u"" } } },
        { "a sheet from elsewhere",
            MakeBook("elsewhere.xlsx",
                { { u"Sheet1", { { u"A1", Variant(u"a") }, { u"B1", Variant(4.0) }, { u"A2", Variant(u"b") },
                                   { u"B2", Variant(5.0) } } } }),
            u"Sheet1", { { u"a", u"4" }, { u"b", u"5" }, { u"", u"9.00" } }, Records },
        { "a row holding the record separator alone, second to last",
            MakeBook("separator.xlsx",
                { { u"Sheet1", { { u"A1", Variant(u"a") }, { u"B1", Variant(1.0) }, { u"A2", Mark },
                                   { u"A3", Variant(u"sum") }, { u"B3", Variant(9.0) } } } }),
            u"Sheet1",
            { { u"a", u"1" }, { String(1, Char(0x1E)), u"" }, { u"sum", u"9" }, { u"", u"10.00" } }, MarkRowRecords },
    };
    for (const auto& C : Cases)
        for (const bool WithFooter : { true, false }) {
            SCOPED_TRACE(std::string(C.Name) + (WithFooter ? ", read under the footer" : ", read without it"));
            TDedOzovedUrad Grid(nullptr);
            TwoColumnGrid(Grid, WithFooter);
            Grid.LoadFromXLSSheet(P(C.File), C.Sheet);
            EXPECT_EQ(TwoColumnRows(Grid), WithFooter ? C.Footed : C.Plain);
        }

    // Without the fixed lines the footer's row is not written, nor named.
    TDedOzovedUrad Part(nullptr);
    TwoColumnGrid(Part, true);
    Part.SetCellEx(1, 0, u"7");
    Part.SetSaveFixedCells(false);
    Part.SaveToXLS(P(Dir / "part.xlsx"));
    EXPECT_EQ(Names(Dir / "part.xlsx", u"Sheet1"), std::vector<String> {});
}

// The office suite shows the grid's sheet under the last-row footer as the
// grid's rows and nothing more (the name that marks the footer's line is no
// row), from a new workbook and from a sheet written into an existing one;
// a sheet the suite saved again still names the footer's line, which goes
// back to the footer's row, and reads as records into a grid without it.
TEST_F(ExcelGrid, TheOfficeSuiteShowsNoExtraRowAndKeepsTheMarkThroughItsSave)
{
    TDedOzovedUrad Own(nullptr);
    TwoColumnGrid(Own, true);
    Own.SetRowCount(3);
    Own.SetCellEx(0, 0, u"a");
    Own.SetCellEx(1, 0, u"4");
    Own.SetCellEx(0, 1, u"b");
    Own.SetCellEx(1, 1, u"5");
    Own.SetCellEx(0, 2, u"total");
    Own.CalcFooter(-1);
    const fs::path File = Dir / "suite.xlsx";
    Own.SaveToXLS(P(File));
    Own.SaveToXLSSheet(P(File), u"Patched");

    testsupport::TOfficeProfile Office;
    const fs::path Csv = Dir / "csv", Resaved = Dir / "resaved";
    fs::create_directories(Csv);
    fs::create_directories(Resaved);
    ASSERT_TRUE(Office.Convert(testsupport::OfficeCsvAllSheets, Csv, { File }))
        << "LibreOffice (scripts/setup installs it) could not convert the workbook";
    ASSERT_TRUE(Office.Convert("xlsx", Resaved, { File }));
    for (const char* Sheet : { "Sheet1", "Patched" }) {
        SCOPED_TRACE(Sheet);
        std::ifstream In(Csv / (std::string("suite-") + Sheet + ".csv"), std::ios::binary);
        EXPECT_EQ(testsupport::ParseCsv(std::string(std::istreambuf_iterator<char>(In), {})),
            (std::vector<std::vector<std::string>> { { "a", "4" }, { "b", "5" }, { "total", "9.00" } }));
        for (const bool WithFooter : { true, false }) {
            TDedOzovedUrad Back(nullptr);
            TwoColumnGrid(Back, WithFooter);
            Back.LoadFromXLSSheet(P(Resaved / "suite.xlsx"), Utf8ToString(Sheet));
            ASSERT_EQ(Back.GetRowCount(), 3) << WithFooter;
            EXPECT_EQ(Back.GetCellEx(0, 2), u"total") << WithFooter;
            EXPECT_EQ(Back.GetCellEx(1, 2), u"9.00") << WithFooter;
            EXPECT_EQ(Back.GetCellEx(1, 1), u"5") << WithFooter;
        }
    }
}

// The grid's own workbook read into it keeps every text in its place: a
// sheet ends at its last used cell, so where the block's last row or column
// is empty and the grid holds lines the sheet leaves out (rows out of view,
// hidden columns, fixed lines not saved, the footer's row), the block's last
// cell holds an empty text (another program sees an empty cell) and the
// empty line stays, with what rows out of view hold in that column, the
// texts of the columns the sheet leaves out, and under the last-row footer
// the last data row, which an empty footer's line turned into the footer's.
// A grid the sheet holds whole loses only an empty line, and its sheet ends
// at its last text; a block whose last row and column hold texts needs no
// such cell.
TEST_F(ExcelGrid, TheGridsOwnWorkbookKeepsItsTextsWhereItsLastLineIsEmpty)
{
    using TSetUp = std::function<void(TDedOzovedUrad&)>;
    const auto Empty = [](TDedOzovedUrad& Grid, std::initializer_list<std::pair<int, int>> Cells) {
        for (const auto& [c, r] : Cells)
            Grid.SetCells(c, r, String());
    };
    const struct {
        const char* Name;
        bool FixedLines;
        TSetUp SetUp;
        const char16_t* Used; // the sheet's used range
        bool EndMark;          // its last cell holds the empty text
        int ColsBack;          // the columns the grid reads back
    } Cases[] = {
        { "the last column empty but in a row the program hid", true,
            [&](TDedOzovedUrad& Grid) {
                Empty(Grid, { { 3, 0 }, { 3, 1 }, { 3, 3 }, { 3, 4 } });
                Grid.HideRow(2);
            },
            u"$A$1:$D$4", true, 4 },
        { "the last column empty but in a contracted node's row", true,
            [&](TDedOzovedUrad& Grid) {
                Empty(Grid, { { 3, 0 }, { 3, 1 }, { 3, 2 }, { 3, 4 } });
                Grid.AddNode(2, 2);
                Grid.ContractNode(2);
            },
            u"$A$1:$D$4", true, 4 },
        { "the last row empty but for its id, without the fixed lines", false,
            [&](TDedOzovedUrad& Grid) { Empty(Grid, { { 1, 4 }, { 2, 4 }, { 3, 4 } }); }, u"$A$1:$C$4", true, 4 },
        { "the last row empty but in a hidden column", true,
            [&](TDedOzovedUrad& Grid) {
                Empty(Grid, { { 0, 4 }, { 1, 4 }, { 3, 4 } });
                Grid.HideColumn(2);
            },
            u"$A$1:$C$5", true, 4 },
        { "the last-row footer's line empty", true,
            [&](TDedOzovedUrad& Grid) {
                Empty(Grid, { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 } });
                Grid.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                Grid.GetFloatingFooter()->SetVisible(true);
            },
            u"$A$1:$D$5", true, 4 },
        { "every line in view empty, a hidden row's text in the last column", true,
            [&](TDedOzovedUrad& Grid) {
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 4; ++c)
                        if (r != 2 || c != 3)
                            Grid.SetCells(c, r, String());
                Grid.HideRow(2);
            },
            u"$A$1:$D$4", true, 4 },
        { "the last column empty, the sheet holding the grid whole", true,
            [&](TDedOzovedUrad& Grid) { Empty(Grid, { { 3, 0 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 3, 4 } }); },
            u"$A$1:$C$5", false, 3 },
        { "the last row and column used, their shared cell empty", true,
            [&](TDedOzovedUrad& Grid) {
                Empty(Grid, { { 3, 4 } });
                Grid.HideRow(1);
            },
            u"$A$1:$D$4", false, 4 },
        { "nothing empty", false, [](TDedOzovedUrad&) {}, u"$A$1:$C$4", false, 4 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fixed row of headers, a fixed column of ids, three columns of
        // texts.
        TDedOzovedUrad Grid { nullptr };
        Grid.SetColCount(4);
        Grid.SetRowCount(5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                Grid.SetCells(c, r,
                    r == 0       ? u"h" + IntToStr(c)
                        : c == 0 ? u"id" + IntToStr(r)
                                 : u"c" + IntToStr(c) + u"r" + IntToStr(r));
        C.SetUp(Grid);
        Grid.SetSaveFixedCells(C.FixedLines);
        // The counts and every stored text of the first Cols columns.
        const auto Stored = [&](int Cols) {
            std::vector<String> Texts { IntToStr(Grid.GetColCount()) + u"x" + IntToStr(Grid.GetRowCount()) };
            for (int r = 0; r < Grid.TotalRowCount(); ++r)
                for (int c = 0; c < Cols; ++c)
                    Texts.push_back(Grid.GetCellsEx(c, r));
            return Texts;
        };
        // What comes back: the count less the columns the sheet ends before.
        std::vector<String> Before = Stored(C.ColsBack);
        Before[0] = IntToStr(Grid.GetColCount() - (4 - C.ColsBack)) + u"x" + IntToStr(Grid.GetRowCount());
        const fs::path File = Dir / "own.xlsx";
        Grid.SaveToXLS(P(File));
        {
            TOpened Book(File);
            const Variant Sheet = Book.Active();
            EXPECT_EQ(UsedAddress(Sheet), C.Used);
            const String Used = C.Used;
            const Variant LastCell = Cell(Sheet, Used.substr(Used.rfind(u':') + 1));
            EXPECT_EQ(VarIsStr(LastCell) && LastCell.AsString().empty(), C.EndMark);
        }
        Grid.LoadFromXLS(P(File));
        EXPECT_EQ(Stored(C.ColsBack), Before);
    }
}

// A sheet whose used range holds more cells than the server hands over as
// one block is refused before the grid changes.
TEST_F(ExcelGrid, ASheetReachingTooFarIsRefusedBeforeTheGridChanges)
{
    const fs::path File = MakeBook(
        "far.xlsx", { { u"Sheet1", { { u"A1", Variant(u"near") }, { u"XFD1048576", Variant(u"far") } } } });
    Fill(2, 2);
    EXPECT_THROW(G.LoadFromXLS(P(File)), Exception);
    EXPECT_EQ(G.GetColCount(), 2);
    EXPECT_EQ(G.GetRowCount(), 2);
    EXPECT_EQ(G.GetCells(1, 1), u"r1c1");
}

// Every text a cell can hold comes back from a workbook written as a new one
// and as a patched one, and another spreadsheet program reads the same texts
// (with LF for the grid's CR LF, as a worksheet keeps a line break); a line
// break comes back to the grid as CR LF. A leading apostrophe, which the
// server takes for the mark of a text, is the text's own.
TEST_F(ExcelGrid, EveryTextSurvivesTheWorkbookAndAnotherProgram)
{
    std::vector<String> Texts;
    for (int c = 0; c < 32; ++c)
        Texts.push_back(u"a" + String(1, Char(c)) + u"b");
    for (String t : { String(1, u'\0'), String(1, Char(0xFFFE)), u"x" + String(1, Char(0xFFFF)) + u"y",
             String(u"lone\rcr"), String(u"cr\r\nlf"), String(u"_x0041_"), String(u"_x005F_x0041_"),
             String(u"\"quoted\""), String(u"say \"hi\""), String(u"tab\there"), String(u"Zürich — Straße 東京"),
             String(u"🏙 𝄞"), String(XlsxMaxCellText, u'z'), String(u"'s'"), String(u"'"), String(u"''"),
             u"'" + String(XlsxMaxCellText - 1, u'q') })
        Texts.push_back(t);
    const int n = int(Texts.size());
    // Each text with a neighbour, which must not go with it.
    G.SetColCount(2);
    G.SetRowCount(n);
    for (int r = 0; r < n; ++r) {
        G.SetCells(0, r, Texts[std::size_t(r)]);
        G.SetCells(1, r, u"n" + IntToStr(r));
    }
    const fs::path File = Dir / "texts.xlsx";
    G.SaveToXLS(P(File), false);
    G.SaveToXLSSheet(P(File), u"Patched");

    const auto InSheet = [](const String& t) { return StringReplace(t, u"\r\n", u"\n", rfReplaceAll); };
    const auto InGrid = [&](const String& t) { return StringReplace(InSheet(t), u"\n", u"\r\n", rfReplaceAll); };
    for (const String Sheet : { u"Sheet1", u"Patched" }) {
        SCOPED_TRACE(StringToUtf8(Sheet));
        TDedOzovedUrad Back(nullptr);
        Back.LoadFromXLSSheet(P(File), Sheet);
        ASSERT_EQ(Back.GetColCount(), 2);
        ASSERT_EQ(Back.GetRowCount(), n);
        for (int r = 0; r < n; ++r) {
            EXPECT_EQ(Back.GetGridCell(0, r), InGrid(Texts[std::size_t(r)])) << r;
            EXPECT_EQ(Back.GetGridCell(1, r), u"n" + IntToStr(r));
        }
    }

    const fs::path Csv = Dir / "csv";
    fs::create_directories(Csv);
    ASSERT_TRUE(testsupport::TOfficeProfile().Convert(testsupport::OfficeCsvAllSheets, Csv, { File }))
        << "LibreOffice (scripts/setup installs it) could not convert the workbook";
    for (const char* Sheet : { "Sheet1", "Patched" }) {
        SCOPED_TRACE(Sheet);
        std::ifstream In(Csv / (std::string("texts-") + Sheet + ".csv"), std::ios::binary);
        const auto Rows = testsupport::ParseCsv(std::string(std::istreambuf_iterator<char>(In), {}));
        ASSERT_EQ(Rows.size(), std::size_t(n));
        for (int r = 0; r < n; ++r) {
            ASSERT_EQ(Rows[std::size_t(r)].size(), 2u) << r;
            EXPECT_EQ(Rows[std::size_t(r)][0], StringToUtf8(InSheet(Texts[std::size_t(r)]))) << r;
            EXPECT_EQ(Rows[std::size_t(r)][1], "n" + std::to_string(r));
        }
    }
}

// A lone surrogate (one half of a pair, or a pair in the wrong order) comes
// back from the grid's own save, streamed into a new workbook or written
// into a sheet of an existing one, as it was, not as U+FFFD; the
// characters around it and a real pair after it are left alone.
TEST_F(ExcelGrid, LoneSurrogatesComeBackAsTheyWere)
{
    const std::vector<String> Texts = { u"a" + String(1, Char(0xD800)) + u"b", String(1, Char(0xDFFF)),
        String { Char(0xDC00), Char(0xD83C) }, String { Char(0xDBFF), Char(0xD83C), Char(0xDFD9) },
        u"end" + String(1, Char(0xDB40)) };
    const int n = int(Texts.size());
    G.SetColCount(1);
    G.SetRowCount(n);
    for (int r = 0; r < n; ++r)
        G.SetCells(0, r, Texts[std::size_t(r)]);
    const fs::path File = Dir / "surrogates.xlsx";
    G.SaveToXLS(P(File), false);
    G.SaveToXLSSheet(P(File), u"Patched");
    for (const String Sheet : { u"Sheet1", u"Patched" }) {
        SCOPED_TRACE(StringToUtf8(Sheet));
        TDedOzovedUrad Back(nullptr);
        Back.LoadFromXLSSheet(P(File), Sheet);
        ASSERT_EQ(Back.GetRowCount(), n);
        for (int r = 0; r < n; ++r)
            EXPECT_EQ(Back.GetGridCell(0, r), Texts[std::size_t(r)]) << r;
    }
}

// Values the sheet holds as numbers and dates read as the variant conversion
// writes them: a time of day alone when the date part is 0.
TEST_F(ExcelGrid, NumbersAndDatesReadAsTheVariantConversionWritesThem)
{
    const double Numbers[] = { 2.5, 1e20, 0.1 + 0.2, 1.0 / 3, -1.5e-7, 123456789012345678.0, 1e-300 };
    std::vector<std::vector<Variant>> Values
        = { { Variant::FromDate(0.5) }, { Variant::FromDate(45000.75) }, { Variant::FromDate(45000) } };
    for (double d : Numbers)
        Values.push_back({ Variant(d) });
    // A new workbook keeps the date formats of its date cells.
    auto Book = TXlsxWorkbook::CreateNew();
    Book->WriteBlock(*Book->Sheets[0], 1, 1, Values);
    const fs::path File = Dir / "values.xlsx";
    Book->SaveAs(P(File));
    G.LoadFromXLS(P(File));
    EXPECT_EQ(G.GetGridCell(0, 0), TimeToStr(0.5));
    EXPECT_EQ(G.GetGridCell(0, 1), DateTimeToStr(45000.75));
    EXPECT_EQ(G.GetGridCell(0, 2), DateToStr(45000));
    for (std::size_t i = 0; i < std::size(Numbers); ++i)
        EXPECT_EQ(G.GetGridCell(0, int(i) + 3), FloatToStr(Numbers[i])) << i;
}

// A text too long for a cell refuses the whole save and names its cell.
TEST_F(ExcelGrid, OverlongTextRefusesTheSaveNamingItsCell)
{
    Fill(3, 3);
    G.SetCells(1, 2, String(XlsxMaxCellText + 1, u'x'));
    const fs::path File = Dir / "long.xlsx";
    try {
        G.SaveToXLS(P(File), false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(u"A cell holds at most 32767 characters"), String::npos) << StringToUtf8(e.Message);
        EXPECT_NE(e.Message.find(u"B3 (row 3, column 2)"), String::npos) << StringToUtf8(e.Message);
    }
    EXPECT_FALSE(fs::exists(File));
}

TEST_F(ExcelGrid, FailuresRaiseAndGiveTheServerAndCursorBack)
{
    Screen->SetCursor(crCross);
    Fill(2, 2);
    const fs::path Book = MakeBook("book.xlsx", { { u"Data", { { u"A1", Variant(u"x") } } } });
    {
        TServerLog Log;
        try {
            G.LoadFromXLSSheet(P(Book), u"Missing");
            ADD_FAILURE() << "no exception";
        } catch (const ERirEvozError& e) {
            EXPECT_EQ(e.Message, u"Excel worksheet Missing not found");
        }
        EXPECT_EQ(Screen->GetCursor(), crCross);
        ASSERT_EQ(Log.Made.size(), 1u);
        EXPECT_EQ(TServerLog::OpenBooks(Log.Made[0]), 0);

        // Not a workbook: the server's own error, after which it quits.
        const fs::path Junk = Dir / "junk.xlsx";
        std::ofstream(Junk) << "not a workbook";
        EXPECT_THROW(G.LoadFromXLS(P(Junk)), EOleError);
        EXPECT_THROW(G.GetXLSSheets(P(Junk)), EOleError);
        // An existing file that cannot be opened is not replaced.
        EXPECT_THROW(G.SaveToXLSSheet(P(Junk), u"Data"), EOleError);
        EXPECT_EQ(ReadBytes(Junk), "not a workbook");
        // A save that fails is reported, not swallowed.
        EXPECT_THROW(G.SaveToXLS(P(Dir / "no" / "folder.xlsx"), false), EOleError);
        for (const Variant& App : Log.Made)
            EXPECT_EQ(TServerLog::OpenBooks(App), 0);
        EXPECT_EQ(Log.Made.size(), 5u);
        EXPECT_EQ(Screen->GetCursor(), crCross);
    }

    UnregisterOleClass(ProgID);
    try {
        G.SaveToXLS(P(Dir / "none.xlsx"), false);
        ADD_FAILURE() << "no exception";
    } catch (const ERirEvozError& e) {
        EXPECT_EQ(e.Message, u"Excel OLE server not found");
    }
    EXPECT_THROW(G.LoadFromXLS(P(Book)), ERirEvozError);
    EXPECT_THROW(G.GetXLSSheets(P(Book)), ERirEvozError);
    RegisterOleClass(ProgID, ExcelApplicationFactory);
    EXPECT_EQ(Screen->GetCursor(), crCross);
    Screen->SetCursor(crDefault);
}
