// Undo and redo after the rows or columns moved in view or in the store:
// an entry writes back the cell it changed, wherever that cell stands now,
// and the focus goes to where it shows.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/settings/GridFilter.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Headless.h"
#include "tests/grid/views/ShownGrid.h"
#include "tests/support/Fixtures.h"

namespace {

void SetClipText(const String& Text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    String z = Text;
    z.push_back(0);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, z.size() * 2);
    std::memcpy(GlobalLock(h), z.data(), z.size() * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

// One fixed row; column 0 for nodes, column 1 the key ("f" .. "a" down the
// rows, so a sort turns the rows round), column 2 the texts "a1" .. "a6"
// and column 3 data check boxes.
std::unique_ptr<TDedOzovedUrad> MakeGrid()
{
    auto G = std::make_unique<TDedOzovedUrad>(nullptr);
    G->SetColCount(4);
    G->SetRowCount(7);
    G->SetFixedRows(1);
    G->SetFixedCols(0);
    G->SetOptions(G->GetOptions() + goEditing);
    G->GetSortSettings()->SetAutoSortForGrouping(false);
    for (int r = 1; r <= 6; ++r) {
        G->SetCellEx(1, r, String(1, char16_t(u'g' - r)));
        G->SetCellEx(2, r, u"a" + IntToStr(r));
        G->AddCheckBox(3, r, false, true);
    }
    G->SetUndoRedo(new TRirEvozUndoRedo(G.get()));
    return G;
}

// Every stored row's text in a stored column, hidden rows included.
std::vector<String> Stored(TDedOzovedUrad& G, int c)
{
    std::vector<String> r;
    for (int Row = 1; Row < G.TotalRowCount(); ++Row)
        r.push_back(G.GetCellsEx(c, Row));
    return r;
}

} // namespace

// Each entry names the stored cell it changed: hiding, filtering, sorting
// and grouping by another column in between (or before) move that cell in
// view or in the store, and the undo still writes it, and only it; the
// focus goes to the cell where it shows, and stays put while the cell is
// out of view. (Grouping by the cell's own column holds its entry: see
// GroupedUndo below.)
TEST(GridUndo, AnEntryWritesItsOwnCellWhereverItStandsNow)
{
    using TStep = std::function<void(TDedOzovedUrad&)>;
    const TStep Nothing = [](TDedOzovedUrad&) { };
    const TStep Edit = [](TDedOzovedUrad& G) {
        G.FocusCell(2, 5);
        G.SaveOldCell(2, 5);
        G.SetEditing(true);
        G.ValidateCell(u"new");
    };
    const TStep Paste = [](TDedOzovedUrad& G) {
        SetClipText(u"new");
        G.FocusCell(2, 5);
        G.PasteSelectionFromClipboard();
    };
    const TStep Cut = [](TDedOzovedUrad& G) {
        G.FocusCell(2, 5);
        G.CutSelectionToClipboard();
    };
    // Row 1 is out of view then: stored row 5 shows as row 4.
    const TStep Toggle = [](TDedOzovedUrad& G) { G.ToggleCheckBox(3, 4); };
    const TStep HideRow2 = [](TDedOzovedUrad& G) { G.HideRow(2); };
    const TStep HideRow1 = [](TDedOzovedUrad& G) { G.HideRow(1); };
    const TStep HideRow5 = [](TDedOzovedUrad& G) { G.HideRow(5); };
    const TStep FilterOutD = [](TDedOzovedUrad& G) {
        TFilterData* F = G.GetFilter()->Add();
        F->SetColumn(1);
        F->SetCondition(u"a|b|c|e|f");
        F->SetMethod(fmLiteral);
        G.SetFilterActive(true);
    };
    const TStep ToggleRow5 = [](TDedOzovedUrad& G) { G.ToggleCheckBox(3, 5); };
    const TStep NarrowToF = [](TDedOzovedUrad& G) { G.NarrowDown(u"f", 1); };
    const TStep SortByKey = [](TDedOzovedUrad& G) { G.Sort(1, sdAscending); };
    const TStep GroupByKey = [](TDedOzovedUrad& G) { G.Group(1); };
    // A sort of one column alone moves that column's cells, not the rows.
    auto SortAlone = [](int Col) {
        return [Col](TDedOzovedUrad& G) {
            G.GetSortSettings()->SetSingleColumn(true);
            G.Sort(Col, sdAscending);
        };
    };
    struct Case {
        const char* Name;
        TStep Before, Change, After;
        String Old, New;          // the cell's text before and after the change
        int StoredCol, StoredRow; // where the cell is stored at the end
        int FocusCol, FocusRow;   // where it shows (or the focus stays)
    } const Cases[] = {
        { "edit, then a row above hidden", Nothing, Edit, HideRow2, u"a5", u"new", 2, 5, 2, 4 },
        { "paste, then a row above filtered out", Nothing, Paste, FilterOutD, u"a5", u"new", 2, 5, 2, 4 },
        { "cut, then sorted", Nothing, Cut, SortByKey, u"a5", u"", 2, 2, 2, 2 },
        { "check box below a hidden row", HideRow1, Toggle, Nothing, u"N", u"Y", 3, 5, 3, 4 },
        { "check box, then narrowed down out of view", Nothing, ToggleRow5, NarrowToF, u"N", u"Y", 3, 5, 0, 1 },
        { "edit, then grouped", Nothing, Edit, GroupByKey, u"a5", u"new", 1, 10, 1, 10 },
        { "paste, then the row hidden", Nothing, Paste, HideRow5, u"a5", u"new", 2, 5, 0, 1 },
        { "paste, then its column sorted alone", Nothing, Paste, SortAlone(2), u"a5", u"new", 2, 6, 2, 6 },
        { "check box, then its column sorted alone", Nothing, ToggleRow5, SortAlone(3), u"N", u"Y", 3, 6, 3, 6 },
        { "edit, then another column sorted alone", Nothing, Edit, SortAlone(1), u"a5", u"new", 2, 5, 2, 5 },
    };
    THeadlessSession Session;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        C.Before(G);
        C.Change(G);
        ASSERT_TRUE(Undo.CanUndo());
        C.After(G);
        G.FocusCell(0, 1);
        ASSERT_EQ(G.GetCellsEx(C.StoredCol, C.StoredRow), C.New);
        // Only the changed cell takes its old text back.
        std::vector<String> Expected = Stored(G, C.StoredCol);
        Expected[std::size_t(C.StoredRow - 1)] = C.Old;

        Undo.Undo();
        EXPECT_EQ(Stored(G, C.StoredCol), Expected);
        EXPECT_EQ(G.GetCol(), C.FocusCol);
        EXPECT_EQ(G.GetRow(), C.FocusRow);
        Undo.Redo();
        EXPECT_EQ(G.GetCellsEx(C.StoredCol, C.StoredRow), C.New);
    }
}

// A narrow-down marks the boxes of the rows it keeps; undoing a toggle
// still gives each kind of box its own state back: a plain box, a data box
// and the row check box of column 0.
TEST(GridUndo, UnderANarrowDownEachBoxGetsItsStateBack)
{
    THeadlessSession Session;
    TDedOzovedUrad G(nullptr);
    G.SetColCount(4);
    G.SetRowCount(6);
    G.SetFixedRows(1);
    G.GetMouseActions()->SetHotmailRowSelect(true);
    G.SetUndoRedo(new TRirEvozUndoRedo(&G));
    for (int r = 1; r < 6; ++r)
        G.SetCellEx(2, r, u"kept");
    G.AddCheckBox(1, 2, false, false);
    G.AddCheckBox(3, 2, false, true);
    for (const int c : { 1, 3, 0 })
        EXPECT_TRUE(G.ToggleCheckBox(c, 2));
    G.NarrowDown(u"kept", 2);
    ASSERT_EQ(G.GetRowCount(), 6);
    TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
    Undo.Undo();
    EXPECT_FALSE(G.GetRowSelect(2));
    Undo.Undo();
    EXPECT_EQ(G.GetCellEx(3, 2), u"N");
    Undo.Undo();
    EXPECT_FALSE(G.IsChecked(1, 2));
}

// The row check box of column 0 is its row's selection: undone and redone
// while its row is hidden, it sets the row's selection kept by stored row
// (kept as shown, a hidden row has none) and never writes the cell's text.
TEST(GridUndo, ARowCheckBoxOfAHiddenRowIsItsSelection)
{
    THeadlessSession Session;
    for (const bool Persistent : { true, false }) {
        SCOPED_TRACE(Persistent ? "kept by stored row" : "kept as shown");
        TDedOzovedUrad G(nullptr);
        G.SetColCount(3);
        G.SetRowCount(6);
        G.SetFixedRows(1);
        G.GetMouseActions()->SetHotmailRowSelect(true);
        G.GetMouseActions()->SetRowSelectPersistent(Persistent);
        G.SetUndoRedo(new TRirEvozUndoRedo(&G));
        G.SetCellEx(0, 2, u"t");
        ASSERT_TRUE(G.ToggleCheckBox(0, 2));
        G.HideRows(2, 3);
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        Undo.Undo();
        EXPECT_EQ(G.GetCellsEx(0, 2), u"t");
        EXPECT_EQ(G.GetSelectedRowCount(), 0);
        Undo.Redo();
        EXPECT_EQ(G.GetCellsEx(0, 2), u"t");
        EXPECT_EQ(G.GetSelectedRowCount(), Persistent ? 1 : 0);
        G.UnHideRowsAll();
        EXPECT_EQ(G.GetRowSelect(2), Persistent);
    }
}

// An entry gives back the text of the cell it changed: when a merge has
// covered that cell since, the text the covered cell keeps (a split shows
// it again), never the area's; a change made through a covered cell
// changed the area's base, and that is what its entry gives back.
TEST(GridUndo, AnEntryRestoresItsOwnCellNeverAnotherCellOfItsArea)
{
    using TStep = std::function<void(TDedOzovedUrad&)>;
    const TStep Nothing = [](TDedOzovedUrad&) { };
    const TStep Merge = [](TDedOzovedUrad& G) { G.MergeCells(1, 1, 2, 2); };
    const TStep PasteAt21 = [](TDedOzovedUrad& G) {
        SetClipText(u"P");
        G.FocusCell(2, 1);
        G.PasteSelectionFromClipboard();
    };
    const TStep EditAt22 = [](TDedOzovedUrad& G) {
        G.FocusCell(2, 2);
        G.SaveOldCell(2, 2);
        G.SetEditing(true);
        G.ValidateCell(u"P");
    };
    const TStep HideRow1 = [](TDedOzovedUrad& G) { G.HideRow(1); };
    const TStep Split = [](TDedOzovedUrad& G) { G.SplitCells(1, 1); };
    struct Case {
        const char* Name;
        TStep Before, Change, After;
        // Own texts of the area's cells (1,1) (2,1) (1,2) (2,2) after the
        // change, after its undo and after its redo.
        std::vector<String> Changed, Undone;
    } const Cases[] = {
        { "paste, then merged over", Nothing, PasteAt21, Merge, { u"f", u"P", u"e", u"a2" },
            { u"f", u"a1", u"e", u"a2" } },
        { "paste, merged over, split again", Nothing, PasteAt21, [&](TDedOzovedUrad& G) { Merge(G); Split(G); },
            { u"f", u"P", u"e", u"a2" }, { u"f", u"a1", u"e", u"a2" } },
        { "paste into a covered cell", Merge, PasteAt21, Nothing, { u"P", u"a1", u"e", u"a2" },
            { u"f", u"a1", u"e", u"a2" } },
        { "an edit through a covered cell, the base row hidden", [&](TDedOzovedUrad& G) { Merge(G); HideRow1(G); },
            [](TDedOzovedUrad& G) {
                G.FocusCell(2, 1);
                G.SaveOldCell(2, 1);
                G.SetEditing(true);
                G.ValidateCell(u"P");
            },
            Nothing, { u"P", u"a1", u"e", u"a2" }, { u"f", u"a1", u"e", u"a2" } },
        { "an edit, then merged over", Nothing, EditAt22, Merge, { u"f", u"a1", u"e", u"P" },
            { u"f", u"a1", u"e", u"a2" } },
        // A data box's state is its cell's text: the entry gives back the
        // covered cell's own, the area's base keeps its text.
        { "a data box toggled, then merged over", [](TDedOzovedUrad& G) { G.AddCheckBox(2, 2, false, true); },
            [](TDedOzovedUrad& G) { G.ToggleCheckBox(2, 2); }, Merge, { u"f", u"a1", u"e", u"Y" },
            { u"f", u"a1", u"e", u"N" } },
    };
    THeadlessSession Session;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        C.Before(G);
        C.Change(G);
        ASSERT_TRUE(Undo.CanUndo());
        C.After(G);
        auto Own = [&G] {
            return std::vector<String> { G.GetGridCellsEx(1, 1), G.GetGridCellsEx(2, 1), G.GetGridCellsEx(1, 2),
                G.GetGridCellsEx(2, 2) };
        };
        ASSERT_EQ(Own(), C.Changed);
        // The rest of the grid is left as it is.
        const std::vector<String> Column3 = Stored(G, 3);
        Undo.Undo();
        EXPECT_EQ(Own(), C.Undone);
        EXPECT_EQ(Stored(G, 3), Column3);
        Undo.Redo();
        EXPECT_EQ(Own(), C.Changed);
    }
}

// A load replaces the rows it writes: their undo entries end, as a removed
// row's do, so an undo never writes the text of before the load over the
// loaded one. A row the load leaves alone (hidden, out of the file) keeps
// its entries. Every load: files, streams, cell streams, workbook, database.
TEST(GridUndo, ALoadEndsTheUndoOfTheRowsItWrites)
{
    namespace fs = std::filesystem;
    THeadlessSession Session;
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "other").string());
    using TLoad = std::function<void(TDedOzovedUrad& Other, TDedOzovedUrad& G)>;
    const struct {
        const char* Name;
        TLoad Load;
    } Cases[] = {
        { "CSV file", [&](TDedOzovedUrad& O, TDedOzovedUrad& G) { O.SaveToCSV(File); G.LoadFromCSV(File); } },
        { "CSV stream",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                O.SaveToCSV(File);
                TMemoryStream M;
                M.LoadFromFile(File);
                M.SetPosition(0);
                G.LoadFromCSVStream(M);
            } },
        { "fixed width",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                TIntList Widths, Positions;
                O.SaveToFixed(File, &Widths);
                Positions.Add(1);
                for (int i = 0; i < Widths.GetCount(); ++i)
                    Positions.Add(Positions[i] + Widths[i]);
                G.LoadFromFixed(File, &Positions);
            } },
        { "XML", [&](TDedOzovedUrad& O, TDedOzovedUrad& G) { O.SaveToXML(File, u"l", u"r", nullptr, true); G.LoadFromXML(File); } },
        { "text file", [&](TDedOzovedUrad& O, TDedOzovedUrad& G) { O.SaveToFile(File); G.LoadFromFile(File); } },
        { "text stream",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                TMemoryStream M;
                O.SaveToStream(M);
                M.SetPosition(0);
                G.LoadFromStream(M);
            } },
        { "cell stream",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                TMemoryStream M;
                O.SaveToBinStream(M);
                M.SetPosition(0);
                G.LoadFromBinStream(M);
            } },
        { "cell file", [&](TDedOzovedUrad& O, TDedOzovedUrad& G) { O.SaveToBinFile(File); G.LoadFromBinFile(File); } },
        { "workbook",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                O.SaveToXLS(File + u".xlsx");
                G.LoadFromXLS(File + u".xlsx");
            } },
        { "database",
            [&](TDedOzovedUrad& O, TDedOzovedUrad& G) {
                const fs::path Db = Dir / "other.mdb";
                fs::remove(Db);
                std::string Sql = "CREATE TABLE t(a TEXT, b TEXT, c TEXT);";
                for (int r = 1; r < O.GetRowCount(); ++r)
                    Sql += "INSERT INTO t VALUES('" + StringToUtf8(O.GetCellEx(0, r)) + "', '"
                        + StringToUtf8(O.GetCellEx(1, r)) + "', '" + StringToUtf8(O.GetCellEx(2, r)) + "');";
                sqlite3* H = nullptr;
                ASSERT_EQ(sqlite3_open(Db.c_str(), &H), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(H, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(H);
                G.LoadFromMDBTable(Utf8ToString(Db.string()), u"t");
            } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid(), OtherGrid = MakeGrid();
        TDedOzovedUrad &G = *Grid, &Other = *OtherGrid;
        // No empty cell: every reader puts every field where it was.
        for (int r = 0; r <= 6; ++r) {
            Other.SetCellEx(0, r, u"k" + IntToStr(r));
            Other.SetCellEx(2, r, u"n" + IntToStr(r));
        }
        for (const int c : { 1, 3 })
            Other.SetCellEx(c, 0, u"h" + IntToStr(c));
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        SetClipText(u"P");
        G.FocusCell(2, 3);
        G.PasteSelectionFromClipboard();
        // The fixed row's line is loaded too: a check-all box's toggle there
        // ends as well, whatever the load did with the box.
        G.GetMouseActions()->SetCheckAllCheck(true);
        G.AddCheckBox(1, 0, false, false);
        ASSERT_TRUE(G.ToggleCheckBox(1, 0));
        C.Load(Other, G);
        EXPECT_EQ(G.GetCellEx(2, 3), u"n3");
        const bool HeaderBox = G.HasCheckBox(1, 0), HeaderChecked = HeaderBox && G.IsChecked(1, 0);
        const String HeaderText = G.GetCellEx(1, 0);
        Undo.Undo();
        Undo.Undo();
        EXPECT_EQ(G.GetCellEx(2, 3), u"n3");
        EXPECT_EQ(G.HasCheckBox(1, 0), HeaderBox);
        EXPECT_EQ(HeaderBox && G.IsChecked(1, 0), HeaderChecked);
        EXPECT_EQ(G.GetCellEx(1, 0), HeaderText);
    }
    // A row the load did not write keeps its entry.
    const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid(), OtherGrid = MakeGrid();
    TDedOzovedUrad &G = *Grid, &Other = *OtherGrid;
    Other.SetRowCount(6);
    SetClipText(u"P");
    G.FocusCell(2, 6);
    G.PasteSelectionFromClipboard();
    G.HideRow(6);
    Other.SaveToCSV(File);
    G.LoadFromCSV(File);
    G.GetUndoRedo()->Undo();
    EXPECT_EQ(G.GetCellsEx(2, 6), u"a6");
}

// Two changes a user makes to row 6 of stored column 2: "y" typed there,
// and "x", "y" pasted over rows 5 and 6.
using TUserChange = std::function<void(TDedOzovedUrad&)>;
static void EditRow6(TDedOzovedUrad& G)
{
    G.FocusCell(2, 6);
    G.SaveOldCell(2, 6);
    G.SetEditing(true);
    G.ValidateCell(u"y");
}
static void PasteOverRows5And6(TDedOzovedUrad& G)
{
    SetClipText(u"x\r\ny");
    G.FocusCell(2, 5);
    G.PasteSelectionFromClipboard();
}

// A row changed and then made the last-row footer's row holds the footer's
// cells: undo and redo leave them as they are (other rows of the same step
// still go back), and once the footer is off the row is data again, which
// takes its undo.
TEST(GridUndo, TheLastRowFootersRowTakesNoUndo)
{
    struct Case {
        const char* Name;
        TUserChange Change;
        String Row5; // row 5 of stored column 2 after the undo
    } const Cases[] = {
        { "an edit", EditRow6, u"a5" },
        { "a paste over it and the row above", PasteOverRows5And6, u"a5" },
    };
    THeadlessSession Session;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        C.Change(G);
        ASSERT_EQ(G.GetCellsEx(2, 6), u"y");
        TFloatingFooter& F = *G.GetFloatingFooter();
        F.SetFooterStyle(fsFixedLastRow);
        F.SetVisible(true);
        Undo.Undo();
        EXPECT_EQ(G.GetCellsEx(2, 6), u"y");
        EXPECT_EQ(G.GetCellsEx(2, 5), C.Row5);
        Undo.Redo();
        EXPECT_EQ(G.GetCellsEx(2, 6), u"y");
        F.SetVisible(false);
        Undo.Undo();
        EXPECT_EQ(G.GetCellsEx(2, 6), u"a6");
        EXPECT_EQ(G.GetCellsEx(2, 5), C.Row5);
    }
}

// A row changed, then made the last-row footer's row, then moved down by a
// row added above it: its entries follow it there, and through a load that
// leaves it alone (a file without the fixed lines; a CSV file read or
// inserted, whose footer line comes back as one more record), also when
// the load's records move it down further: the record written where it
// stood ends nothing of its. A load that reads the file's last line into
// it (the grid's own file or stream read back, a longer file with the
// fixed lines, another grid assigned) ends its entries, as any loaded
// row's: once the footer is off an undo leaves the loaded text and every
// other row as they are.
TEST(GridUndo, TheFootersRowEntriesEndOnlyWhenALoadReadsIntoIt)
{
    THeadlessSession Session;
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "own").string());
    using TLoad = std::function<void(TDedOzovedUrad& G)>;
    // Another grid of more rows than this one, so that its records move the
    // footer's row down; its last line reads as the changed cell does, and
    // the lines between are empty (a text file then writes nothing there)
    // or not.
    const auto Longer = [](bool FixedLines, bool Filled = true) {
        std::unique_ptr<TDedOzovedUrad> Other = MakeGrid();
        Other->SetRowCount(10);
        for (int r = 7; r <= 9 && Filled; ++r)
            Other->SetCellEx(1, r, u"n" + IntToStr(r));
        Other->SetCellEx(2, 9, u"y");
        Other->SetSaveFixedCells(FixedLines);
        return Other;
    };
    const auto FixedWidth = [&](TDedOzovedUrad& From, TDedOzovedUrad& G) {
        G.SetSaveFixedCells(false);
        TIntList Widths, Positions;
        From.SaveToFixed(File, &Widths);
        Positions.Add(1);
        for (int i = 0; i < Widths.GetCount(); ++i)
            Positions.Add(Positions[i] + Widths[i]);
        G.LoadFromFixed(File, &Positions);
        G.SetSaveFixedCells(true);
    };
    const struct {
        const char* Name;
        TLoad Load; // nullptr: nothing loaded
        String Undone; // the changed cell after the undo
    } Cases[] = {
        { "no load", nullptr, u"a6" },
        { "fixed width of more rows", [&](TDedOzovedUrad& G) { FixedWidth(*Longer(false), G); }, u"a6" },
        { "text file of more rows without the fixed lines",
            [&](TDedOzovedUrad& G) {
                Longer(false)->SaveToFile(File);
                G.SetSaveFixedCells(false);
                G.LoadFromFile(File);
                G.SetSaveFixedCells(true);
            },
            u"a6" },
        // The file's last line is the footer's row's, which reads it.
        { "text file of more rows", [&](TDedOzovedUrad& G) { Longer(true)->SaveToFile(File); G.LoadFromFile(File); }, u"y" },
        { "text file of more rows, empty where the footer's row stood",
            [&](TDedOzovedUrad& G) {
                Longer(true, false)->SaveToFile(File);
                G.LoadFromFile(File);
            },
            u"y" },
        { "cell file of more rows",
            [&](TDedOzovedUrad& G) {
                Longer(true, false)->SaveToBinFile(File);
                G.LoadFromBinFile(File);
            },
            u"y" },
        { "fixed width without the fixed lines", [&](TDedOzovedUrad& G) { FixedWidth(G, G); }, u"a6" },
        // With the fixed lines the CSV's last line is the footer's too.
        { "CSV file", [&](TDedOzovedUrad& G) { G.SaveToCSV(File); G.LoadFromCSV(File); }, u"y" },
        { "CSV stream",
            [&](TDedOzovedUrad& G) {
                G.SaveToCSV(File);
                TMemoryStream M;
                M.LoadFromFile(File);
                M.SetPosition(0);
                G.LoadFromCSVStream(M);
            },
            u"y" },
        { "CSV inserted", [&](TDedOzovedUrad& G) { G.SaveToCSV(File); G.InsertFromCSV(File); }, u"a6" },
        { "text file", [&](TDedOzovedUrad& G) { G.SaveToFile(File); G.LoadFromFile(File); }, u"y" },
        { "text stream",
            [](TDedOzovedUrad& G) {
                TMemoryStream M;
                G.SaveToStream(M);
                M.SetPosition(0);
                G.LoadFromStream(M);
            },
            u"y" },
        { "another grid assigned",
            [](TDedOzovedUrad& G) {
                const std::unique_ptr<TDedOzovedUrad> Other = MakeGrid();
                Other->SetRowCount(G.GetRowCount());
                for (int r = 0; r < Other->GetRowCount(); ++r)
                    Other->SetCellEx(2, r, G.GetCellEx(2, r));
                G.Assign(Other.get());
            },
            u"y" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        G.FocusCell(2, 6);
        G.SaveOldCell(2, 6);
        G.SetEditing(true);
        G.ValidateCell(u"y");
        ASSERT_EQ(G.GetCellsEx(2, 6), u"y");
        TFloatingFooter& F = *G.GetFloatingFooter();
        F.SetFooterStyle(fsFixedLastRow);
        F.SetVisible(true);
        G.AddRow();
        ASSERT_EQ(G.GetCellsEx(2, 7), u"y");
        if (C.Load)
            C.Load(G);
        F.SetVisible(false);
        // The changed row is the last again, wherever the load left it.
        const int Last = G.GetRowCount() - 1;
        ASSERT_EQ(G.GetCellsEx(2, Last), u"y");
        G.FocusCell(1, 1);
        std::vector<String> Want = Stored(G, 2);
        Want.back() = C.Undone;
        G.GetUndoRedo()->Undo();
        EXPECT_EQ(Stored(G, 2), Want);
        // The focus goes to the cell undone, and stays put when none is.
        EXPECT_EQ(G.GetRow(), C.Undone == u"y" ? 1 : Last);
    }
}

// A text paste that places no cell (every field on a fixed cell, or past
// the last column) changes nothing and leaves the undo as it was: no step
// that undoes nothing, and the steps to redo are still there.
TEST(GridUndo, APasteThatPlacesNothingLeavesTheUndoAsItWas)
{
    const struct {
        const char* Name;
        int Col, Row;
    } Cases[] = {
        { "onto the fixed row", 1, 0 },
        { "past the last column", 4, 2 },
    };
    THeadlessSession Session;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        G.GetNavigation()->SetAllowClipboardColGrow(false);
        for (const int r : { 1, 2 }) {
            G.FocusCell(2, r);
            G.SaveOldCell(2, r);
            G.SetEditing(true);
            G.ValidateCell(u"e" + IntToStr(r));
        }
        Undo.Undo();
        ASSERT_EQ(G.GetCellsEx(2, 2), u"a2");
        int Cols = 0, Rows = 0;
        G.PasteTextAt(C.Col, C.Row, u"x", Cols, Rows);
        EXPECT_EQ(G.GetCellsEx(2, 1), u"e1");
        Undo.Redo();
        EXPECT_EQ(G.GetCellsEx(2, 2), u"e2");
        Undo.Undo();
        Undo.Undo();
        EXPECT_EQ(G.GetCellsEx(2, 1), u"a1");
        EXPECT_EQ(G.GetCellsEx(2, 2), u"a2");
    }
}

// A lower column count cuts its columns for good: a column a higher count
// brings later is a new, empty one, and an entry of a cut cell writes
// nothing into it.
TEST(GridUndo, AnEntryOfACutColumnWritesNoColumnACountBringsLater)
{
    THeadlessSession Session;
    const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
    TDedOzovedUrad& G = *Grid;
    TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
    G.FocusCell(2, 5);
    G.SaveOldCell(2, 5);
    G.SetEditing(true);
    G.ValidateCell(u"new");
    ASSERT_TRUE(Undo.CanUndo());
    G.SetColCount(2);
    G.SetColCount(4);
    ASSERT_EQ(Stored(G, 2), std::vector<String>(6));
    G.FocusCell(0, 1);
    Undo.Undo();
    EXPECT_EQ(Stored(G, 2), std::vector<String>(6));
}

// A change that set a check box is undone by giving the box its state back
// (a three-state box's third state too); a change of a cell's text by giving
// the text back, whether the change is a step of its own or one of several
// cells pasted or cut at once; a cut that took the boxes with the cells gives
// the boxes back. Redo sets what the change set. Each paste or cut is one
// undo step. Column 1 holds checked plain boxes without text and below them
// a grayed three-state box, column 2 texts (the last with a data box),
// column 3 unchecked plain boxes with a caption and below them a checked
// three-state box.
TEST(GridUndo, EachEntryGivesBackWhatItChangedABoxStateOrATextAndRedoSetsItAgain)
{
    using TStep = std::function<void(TDedOzovedUrad&)>;
    static const auto Select = [](TDedOzovedUrad& G, int L, int T, int R, int B) {
        TGridRect S;
        S.Left = L;
        S.Top = T;
        S.Right = R;
        S.Bottom = B;
        G.SetSelection(S);
    };
    auto Paste = [](String Text, int L, int T, int R, int B, bool Smart) {
        return [=](TDedOzovedUrad& G) {
            G.GetNavigation()->SetAllowSmartClipboard(Smart);
            SetClipText(Text);
            Select(G, L, T, R, B);
            G.PasteSelectionFromClipboard();
        };
    };
    const TStep Toggle = [](TDedOzovedUrad& G) { ASSERT_TRUE(G.ToggleCheckBox(1, 2)); };
    const TStep EditCaption = [](TDedOzovedUrad& G) {
        G.FocusCell(3, 2);
        G.SaveOldCell(3, 2);
        G.SetEditing(true);
        G.ValidateCell(u"new");
    };
    const TStep Cut = [](TDedOzovedUrad& G) {
        Select(G, 1, 1, 3, 2);
        G.CutSelectionToClipboard();
    };
    // Stored rows 1 and 2 of column 1 merged, row 1 hidden: the area shows
    // the box of stored row 2, and that is the one a paste sets.
    const TStep PasteBelowHiddenBase = [](TDedOzovedUrad& G) {
        G.MergeCells(1, 1, 1, 2);
        G.HideRow(1);
        SetClipText(u"N");
        Select(G, 1, 1, 1, 1);
        G.PasteSelectionFromClipboard();
    };
    const TStep ToggleBelowHiddenBase = [](TDedOzovedUrad& G) {
        G.MergeCells(1, 1, 1, 2);
        G.HideRow(1);
        ASSERT_TRUE(G.ToggleCheckBox(1, 1));
    };
    const TStep ToggleGrayed = [](TDedOzovedUrad& G) { ASSERT_TRUE(G.ToggleCheckBox(1, 4)); };
    // Checked, then unchecked, then the third state: two steps.
    const TStep ToggleToThirdState = [](TDedOzovedUrad& G) {
        G.GetNavigation()->SetToggleTriStateCheck(tsAllStates);
        ASSERT_TRUE(G.ToggleCheckBox(3, 4));
        ASSERT_TRUE(G.ToggleCheckBox(3, 4));
    };
    // With the grid's own format the cells go whole, boxes and all.
    const TStep CutWhole = [](TDedOzovedUrad& G) {
        G.GetNavigation()->SetAllowFmtClipboard(true);
        Select(G, 1, 1, 3, 4);
        G.CutSelectionToClipboard();
    };
    struct Case {
        const char* Name;
        TStep Change;
        // The states of the boxes of columns 1 and 3, stored rows 1 to 4,
        // after the change ('.' for no box).
        const char* Boxes1;
        const char* Boxes3;
        int Steps; // the undo steps the change makes
    } const Cases[] = {
        { "one value pasted over three boxes", Paste(u"N", 1, 1, 1, 3, true), "NNNG", "NNNY", 1 },
        { "one value pasted over four boxes", Paste(u"N", 1, 1, 1, 4, true), "NNNN", "NNNY", 1 },
        { "one value pasted onto one box", Paste(u"N", 1, 2, 1, 2, false), "YNYG", "NNNY", 1 },
        { "boxes and texts pasted together", Paste(u"N\tx\tY\r\nN\ty\tY", 1, 1, 1, 1, false), "NNYG", "YYNY", 1 },
        { "a captioned box pasted onto", Paste(u"Y", 3, 3, 3, 3, false), "YYYG", "NNYY", 1 },
        { "a three-state box pasted onto", Paste(u"N", 3, 4, 3, 4, false), "YYYG", "NNNN", 1 },
        { "a grayed box pasted onto", Paste(u"Y", 1, 4, 1, 4, false), "YYYY", "NNNY", 1 },
        { "one word pasted over a text and a data box", Paste(u"w", 2, 3, 2, 4, true), "YYYG", "NNNY", 1 },
        { "a toggle by the user", Toggle, "YNYG", "NNNY", 1 },
        { "a grayed box toggled", ToggleGrayed, "YYYY", "NNNY", 1 },
        { "a three-state box toggled to its third state", ToggleToThirdState, "YYYG", "NNNG", 2 },
        { "a box's caption edited", EditCaption, "YYYG", "NNNY", 1 },
        { "boxes and texts cut", Cut, "YYYG", "NNNY", 1 },
        { "boxes and texts cut whole", CutWhole, "....", "....", 1 },
        { "a paste onto an area whose base row is hidden", PasteBelowHiddenBase, "YNYG", "NNNY", 1 },
        { "a toggle on an area whose base row is hidden", ToggleBelowHiddenBase, "YNYG", "NNNY", 1 },
    };
    THeadlessSession Session;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(5);
        G.SetFixedRows(1);
        G.SetOptions(G.GetOptions() + goEditing);
        for (int r = 1; r <= 4; ++r) {
            G.AddCheckBox(1, r, true, false);
            G.SetCellEx(2, r, u"t" + IntToStr(r));
            G.SetCellEx(3, r, u"b" + IntToStr(r));
            G.AddCheckBox(3, r, false, false);
        }
        G.AddCheckBox(1, 4, cbGrayed);
        G.AddCheckBox(3, 4, cbChecked);
        // A data box whose text is no check text.
        G.AddCheckBox(2, 4, false, true);
        G.SetCellEx(2, 4, u"t4");
        G.SetUndoRedo(new TRirEvozUndoRedo(&G));
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        auto Boxes = [&G](int c) {
            std::string S;
            for (int r = 1; r <= 4; ++r) {
                TCheckBoxState State = cbUnchecked;
                if (!G.GetCheckBoxState(c, r, State))
                    S += '.';
                else
                    S += State == cbChecked ? 'Y' : State == cbGrayed ? 'G' : 'N';
            }
            return S;
        };
        // Every stored cell's text and every box's state.
        auto State = [&] {
            return std::make_tuple(Boxes(1), Boxes(2), Boxes(3), Stored(G, 1), Stored(G, 2), Stored(G, 3));
        };
        const auto Before = State();
        C.Change(G);
        ASSERT_TRUE(Undo.CanUndo());
        EXPECT_EQ(Boxes(1), C.Boxes1);
        EXPECT_EQ(Boxes(3), C.Boxes3);
        const auto Changed = State();
        ASSERT_NE(Changed, Before);
        for (int i = 0; i < C.Steps; ++i)
            Undo.Undo();
        EXPECT_FALSE(Undo.CanUndo());
        EXPECT_EQ(State(), Before);
        for (int i = 0; i < C.Steps; ++i)
            Undo.Redo();
        EXPECT_FALSE(Undo.CanRedo());
        EXPECT_EQ(State(), Changed);
    }
}

// A cell made read-only since a user changed it still takes the undo and
// redo of that change, as any write of the program's (the application
// calls them): each reports it, the other cells of the step go back and
// forth with it, and the step is used up as for any cell.
TEST(GridUndo, AReadOnlyCellTakesUndoAndRedoAsTheProgramsWrites)
{
    static const TUserChange Toggle = [](TDedOzovedUrad& G) { G.ToggleCheckBox(3, 6); };
    struct Case {
        const char* Name;
        TUserChange Change;
        int Col;            // the stored column changed in row 6, made read-only
        String Old, New;    // its text before and after
        String Row5Changed; // row 5 of stored column 2 after the change
    } const Cases[] = {
        { "an edit", EditRow6, 2, u"a6", u"y", u"a5" },
        { "a paste over it and the row above", PasteOverRows5And6, 2, u"a6", u"y", u"x" },
        { "a data box toggled", Toggle, 3, u"N", u"Y", u"a5" },
    };
    THeadlessSession Session;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TDedOzovedUrad> Grid = MakeGrid();
        TDedOzovedUrad& G = *Grid;
        TRirEvozUndoRedo& Undo = *G.GetUndoRedo();
        std::vector<std::string> Reported;
        const auto Report = [&](const char* What) {
            return [&Reported, What](TObject*, TBaseGrid*, int Col, int Row, const String& Was, const String& Now) {
                Reported.push_back(std::string(What) + " " + std::to_string(Col) + "," + std::to_string(Row) + " "
                    + StringToUtf8(Was) + ">" + StringToUtf8(Now));
            };
        };
        Undo.OnUndo = Report("undo");
        Undo.OnRedo = Report("redo");
        C.Change(G);
        ASSERT_EQ(G.GetCellsEx(C.Col, 6), C.New);
        G.SetReadOnly(C.Col, 6, true);
        const std::string Cell = std::to_string(C.Col) + ",6 ";
        Undo.Undo();
        EXPECT_EQ(G.GetCellsEx(C.Col, 6), C.Old);
        EXPECT_EQ(G.GetCellsEx(2, 5), u"a5");
        EXPECT_FALSE(Undo.CanUndo());
        ASSERT_FALSE(Reported.empty());
        EXPECT_EQ(Reported.front(), "undo " + Cell + StringToUtf8(C.New) + ">" + StringToUtf8(C.Old));
        Reported.clear();
        Undo.Redo();
        EXPECT_EQ(G.GetCellsEx(C.Col, 6), C.New);
        EXPECT_EQ(G.GetCellsEx(2, 5), C.Row5Changed);
        EXPECT_FALSE(Undo.CanRedo());
        ASSERT_FALSE(Reported.empty());
        EXPECT_EQ(Reported.back(), "redo " + Cell + StringToUtf8(C.Old) + ">" + StringToUtf8(C.New));
        EXPECT_TRUE(G.GetReadOnly(C.Col, 6));
    }
}

// Grouping takes a column's texts into its headers (Group the whole
// column, SubGroup the cells of the rows it sub-groups), and the way back
// gives them to their rows again. Meanwhile an undo step that holds an
// entry of such a cell waits: the application's undo button is off and
// pressing it writes nothing and spends nothing (a paste over two fields
// never comes back half); once the grid is ungrouped the step is undone
// whole. An entry of another column is undone while grouped as ever; one
// of a text typed into a cell the sub-grouping emptied ends when
// SubUnGroup writes the value over it. The user types and pastes by the
// keys.
class GroupedUndo : public gridviewstest::TShownGrid {
protected:
    TRirEvozUndoRedo* Undo = nullptr;

    // A fresh grid: column 0 holds the nodes, 1 the group key, 2 the
    // sub-group key, 3 a text and 4 the record's id.
    void Build()
    {
        delete Grid;
        delete Undo;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Undo = new TRirEvozUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
        Grid->SetColCount(5);
        Grid->SetRowCount(5);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing, goRangeSelect });
        Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
        Grid->GetSortSettings()->SetAutoSortForGrouping(false);
        const char16_t* Rows[][4] = { { u"A", u"p", u"t1", u"id1" }, { u"A", u"p", u"t2", u"id2" },
            { u"A", u"q", u"t3", u"id3" }, { u"B", u"r", u"t4", u"id4" } };
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                Grid->SetCells(c, r, Rows[r - 1][c - 1]);
        Headless::PumpUntilIdle();
    }
    // The row record id3 stands on now.
    int Row3() const
    {
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            for (int c = 0; c < Grid->GetColCount(); ++c)
                if (Grid->GetCells(c, r) == u"id3")
                    return r;
        return -1;
    }
    // The user clicks shown column Col of record id3.
    void ClickRow3(int Col)
    {
        Grid->SetFocus();
        ClickCell(Col, Row3(), 5, 5);
    }
    // The user types Text there and presses Enter.
    void TypeIntoRow3(int Col, const String& Text)
    {
        ClickRow3(Col);
        for (char16_t Ch : Text) {
            Headless::Type(String(1, Ch));
            Headless::PumpUntilIdle();
        }
        Headless::Key(VK_RETURN);
        Headless::PumpUntilIdle();
    }
    // The user selects as many fields of record id3 from Col on as Text
    // holds (by Shift+Right) and pastes Text there with Ctrl+V: one step.
    void PasteIntoRow3(int Col, const String& Text)
    {
        SetClipText(Text);
        ClickRow3(Col);
        for (char16_t Ch : Text)
            if (Ch == u'\t')
                Headless::Key(VK_RIGHT, true);
        Headless::Key('V', false, true);
        Headless::PumpUntilIdle();
    }
    // Every cell as the grid stands.
    std::vector<String> Cells() const
    {
        std::vector<String> Out;
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            for (int c = 0; c < Grid->GetColCount(); ++c)
                Out.push_back(Grid->GetCells(c, r));
        return Out;
    }
    static int Differing(const std::vector<String>& A, const std::vector<String>& B)
    {
        EXPECT_EQ(A.size(), B.size());
        int n = 0;
        for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
            n += A[i] != B[i];
        return n;
    }
    // The records once the grid is ungrouped: key|sub|text|id.
    std::vector<String> Records() const
    {
        std::vector<String> Out;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Out.push_back(Grid->GetCells(1, r) + u"|" + Grid->GetCells(2, r) + u"|" + Grid->GetCells(3, r) + u"|"
                + Grid->GetCells(4, r));
        return Out;
    }
};

TEST_F(GroupedUndo, AStepWaitsWhileAGroupingHoldsOneOfItsCellsThenItIsUndoneWhole)
{
    using TStep = std::function<void()>;
    const TStep Nothing = [] { };
    const TStep Group = [this] { Grid->Group(1); };
    const TStep UnGroup = [this] { Grid->UnGroup(); };
    const TStep GroupAndBack = [this] {
        Grid->Group(1);
        Grid->UnGroup();
    };
    // Grouped by the key, the sub-group key stands in column 1, the text
    // in column 2.
    const TStep SubGroup = [this] {
        Grid->Group(1);
        Grid->SubGroup(1);
    };
    const TStep SubGroupAndBack = [this] {
        Grid->Group(1);
        Grid->SubGroup(1);
        Grid->SubUnGroup(1);
    };
    const TStep SubUnGroup = [this] { Grid->SubUnGroup(1); };
    const TStep AllBack = [this] {
        Grid->SubUnGroup(1);
        Grid->UnGroup();
    };
    auto Type = [this](int Col, const char16_t* Text) { return [=, this] { TypeIntoRow3(Col, Text); }; };
    auto Paste = [this](int Col, const char16_t* Text) { return [=, this] { PasteIntoRow3(Col, Text); }; };
    const std::vector<String> Original { u"A|p|t1|id1", u"A|p|t2|id2", u"A|q|t3|id3", u"B|r|t4|id4" };
    struct Case {
        const char* Name;
        TStep Before; // before the user's change
        TStep Change;
        TStep Then;   // before the first undo
        bool Held;    // that undo waits: nothing written, nothing spent
        TStep Back;   // back to the grid ungrouped; a held step is undone after it
        int Written;  // the cells the undo writes
        std::vector<String> Records;
    } const Cases[] = {
        { "the grouped column, undone while grouped", Nothing, Type(1, u"B"), Group, true, UnGroup, 1, Original },
        { "the grouped column, undone after UnGroup", Nothing, Type(1, u"B"), GroupAndBack, false, Nothing, 1,
            Original },
        { "a paste over the key and the sub-key, undone while grouped", Nothing, Paste(1, u"B\tz"), Group, true,
            UnGroup, 2, Original },
        { "the same paste, undone after UnGroup", Nothing, Paste(1, u"B\tz"), GroupAndBack, false, Nothing, 2,
            Original },
        { "another column, undone while grouped", Nothing, Type(3, u"new"), Group, false, UnGroup, 1, Original },
        { "the sub-grouped column, undone while sub-grouped", Nothing, Type(2, u"p"), SubGroup, true, AllBack, 1,
            Original },
        { "a paste over the sub-key and the text, undone while sub-grouped", Nothing, Paste(2, u"p\tnew"), SubGroup,
            true, AllBack, 2, Original },
        { "the sub-grouped column, undone after SubUnGroup", Nothing, Type(2, u"p"), SubGroupAndBack, false, UnGroup,
            1, Original },
        { "another column, undone while sub-grouped", Nothing, Type(3, u"new"), SubGroup, false, AllBack, 1,
            Original },
        // SubUnGroup writes the sub-header's value over what was typed.
        { "a text typed into an emptied cell, undone after SubUnGroup", SubGroup, Type(1, u"x"), SubUnGroup, false,
            UnGroup, 0, Original },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        C.Before();
        C.Change();
        ASSERT_TRUE(Undo->CanUndo());
        C.Then();
        if (C.Held) {
            EXPECT_FALSE(Undo->CanUndo());
            const std::vector<String> Was = Cells();
            const int Level = Undo->GetLevel();
            Undo->Undo();
            EXPECT_EQ(Cells(), Was);
            EXPECT_EQ(Undo->GetLevel(), Level);
            C.Back();
        }
        EXPECT_TRUE(Undo->CanUndo());
        const std::vector<String> Was = Cells();
        Undo->Undo();
        EXPECT_EQ(Differing(Cells(), Was), C.Written);
        if (!C.Held)
            C.Back();
        EXPECT_EQ(Grid->GetGroupColumn(), -1);
        EXPECT_EQ(Records(), C.Records);
    }
}

// Redo waits the same way: a pasted step undone, then the grid grouped by
// one of its columns, comes back whole once the grid is ungrouped.
TEST_F(GroupedUndo, AHeldStepIsRedoneWholeOrNotAtAll)
{
    Build();
    PasteIntoRow3(1, u"B\tz");
    const std::vector<String> Pasted = Records();
    ASSERT_EQ(Pasted[2], u"B|z|t3|id3");
    Undo->Undo();
    Grid->Group(1);
    EXPECT_FALSE(Undo->CanRedo());
    const std::vector<String> Was = Cells();
    Undo->Redo();
    EXPECT_EQ(Cells(), Was);
    Grid->UnGroup();
    ASSERT_TRUE(Undo->CanRedo());
    Undo->Redo();
    EXPECT_EQ(Records(), Pasted);
}

// A program's cut of the whole grid registers no undo step: an undo after
// it would write a text of before into a cell the cut emptied, the text of
// an edit the cut ended first among them. The entries of the emptied cells'
// texts end; a read-only cell, which the cut leaves, keeps its entry, and a
// check box keeps its state and the entry that set it.
using ProgramsCut = gridviewstest::TShownGrid;
TEST_F(ProgramsCut, EndsTheUndoEntriesOfTheTextsItEmpties)
{
    struct Case {
        const char* Name;
        bool Box;        // the user's click toggles the box of cell (1,3)
        bool Enter;      // the user ends the edit before the cut
        bool ReadOnly;   // the program makes the cell read-only before the cut
        const char16_t* Undone; // cell (1,3) after the undo
        bool Checked;    // its box after the undo
    } const Cases[] = {
        { "an edit left open", false, false, false, u"", false },
        { "an edit ended by Enter", false, true, false, u"", false },
        { "an edit, the cell read-only since", false, true, true, u"c1r3", false },
        { "a check box toggled", true, false, false, u"", false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        delete Grid;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Grid->SetColCount(4);
        Grid->SetRowCount(5);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
        Grid->SetUndoRedo(new TRirEvozUndoRedo(Grid));
        for (int r = 1; r < 5; ++r)
            for (int c = 1; c < 4; ++c)
                Grid->SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
        if (C.Box)
            Grid->AddCheckBox(1, 3, false, false);
        Headless::PumpUntilIdle();
        Grid->SetFocus();
        ClickCell(1, 3, 50, 5);
        if (C.Box) {
            ASSERT_TRUE(Grid->IsChecked(1, 3));
        } else {
            Headless::Type(u"typed");
            if (C.Enter)
                Headless::Key(VK_RETURN);
            Headless::PumpUntilIdle();
        }
        if (C.ReadOnly)
            Grid->SetReadOnly(1, 3, true);
        Grid->CutToClipboard();
        Headless::PumpUntilIdle();
        TRirEvozUndoRedo& Undo = *Grid->GetUndoRedo();
        ASSERT_TRUE(Undo.CanUndo());
        Undo.Undo();
        EXPECT_EQ(Grid->GetCells(1, 3), C.Undone);
        EXPECT_EQ(Grid->IsChecked(1, 3), C.Checked);
        for (int r = 1; r < 5; ++r)
            for (int c = 2; c < 4; ++c)
                EXPECT_EQ(Grid->GetCells(c, r), u"") << c << "," << r;
    }
}

// SubUnGroup gives each sub-header's value to the rows of its sub-group: an
// edit left open in a sub-header's value cell ends first, so they get what
// was typed (validated, one undo entry); one in another cell of the
// sub-header goes with its row and stores nothing.
TEST_F(GroupedUndo, SubUnGroupGivesTheRowsTheValueTypedIntoTheirSubHeader)
{
    for (const bool ValueCell : { true, false }) {
        SCOPED_TRACE(ValueCell ? "the sub-header's value cell" : "another cell of the sub-header");
        Build();
        int Validated = 0;
        Grid->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) {
            ++Validated;
            Value += u"!";
        };
        Grid->Group(1);
        Grid->SubGroup(1);
        Headless::PumpUntilIdle();
        // The sub-header of record id3's sub-group shows its value "q".
        int Row = -1, Col = -1;
        for (int r = 1; r < Grid->GetRowCount() && Row < 0; ++r)
            for (int c = 0; c < Grid->GetColCount(); ++c)
                if (Grid->GetCells(c, r) == u"q" && Grid->IsNode(r)) {
                    Row = r;
                    Col = c;
                }
        ASSERT_GE(Row, 0);
        if (!ValueCell)
            Col = Col + 1 < Grid->GetColCount() ? Col + 1 : Col - 1;
        Grid->SetFocus();
        Grid->FocusCell(Col, Row);
        Headless::PumpUntilIdle();
        Headless::Type(u"z");
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Grid->GetEditorMode());
        const int EntriesBefore = Undo->GetItems()->Count();
        Grid->SubUnGroup(1);
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->GetEditorMode());
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(Validated, ValueCell ? 1 : 0);
        EXPECT_EQ(Undo->GetItems()->Count(), EntriesBefore + (ValueCell ? 1 : 0));
        Grid->UnGroup();
        std::vector<String> Want { u"A|p|t1|id1", u"A|p|t2|id2", u"A|q|t3|id3", u"B|r|t4|id4" };
        if (ValueCell)
            Want[2] = u"A|z!|t3|id3";
        EXPECT_EQ(Records(), Want);
        Grid->OnCellValidate = nullptr;
    }
}
