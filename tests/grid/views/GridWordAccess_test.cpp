/*
 * Tests the grid's export to Word documents through the automation server, and its loading from
 * database files through an ADODB record set. The Word tests save the fixture's two-by-two grid,
 * then reopen the file through a new server with TableOf and compare its cells; one test registers
 * a running instance so the table lands in that instance's open document. The database tests build
 * their files with sqlite3 through Exec, then load them by table name or by query. They check
 * headers, records, footer rows and row flags. Tests that swap a registered class put the usual
 * factory back at their end.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "grid/core/DedOzovedUrad.h"
#include "platform/automation/ADODB.h"
#include "platform/automation/ComObj.h"
#include "platform/automation/Word.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Every file name handed to the grid or to the server goes through this UTF-8 conversion.
String WordPath(const fs::path& Path) { return Utf8ToString(Path.string()); }

void Exec(const fs::path& File, const char* Sql)
{
    sqlite3* Db = nullptr;
    // A failing ASSERT_EQ returns only from Exec, so the calling test carries on; the message
    // comes from sqlite3_errmsg on the open handle.
    ASSERT_EQ(sqlite3_open(File.c_str(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
    sqlite3_close(Db);
}

// The grid's table of a Word document, read back through the server.
std::vector<std::vector<String>> TableOf(const fs::path& File, int Index)
{
    // A fresh server reads the saved file, so the check does not depend on the grid's own server.
    // Index and the cell loops are 1-based, as in Word's collections.
    Variant App = CreateOleObject(u"word.application");
    Variant Doc = DispCall(DispGet(App, u"Documents"), u"Open", { WordPath(File) });
    Variant Table = DispGet(DispGet(Doc, u"Tables"), u"", { Index });
    std::vector<std::vector<String>> Rows;
    for (int r = 1; r <= DispGet(Table, u"RowCount").AsInteger(); ++r) {
        Rows.emplace_back();
        for (int c = 1; c <= DispGet(Table, u"ColumnCount").AsInteger(); ++c)
            Rows.back().push_back(DispPath(DispCall(Table, u"Cell", { r, c }), { u"Range", u"Text" }).AsString());
    }
    return Rows;
}

// SetCellEx takes the column first. The fixed row holds the headers Name and Qty, and row 1 holds
// Ace & Co and 12; the "&" checks that text reaches Word unescaped.
struct WordGrid : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    testsupport::TempDir Dir;

    void SetUp() override
    {
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        G.SetRowCount(2);
        G.SetColCount(2);
        G.SetCellEx(0, 0, u"Name");
        G.SetCellEx(1, 0, u"Qty");
        G.SetCellEx(0, 1, u"Ace & Co");
        G.SetCellEx(1, 1, u"12");
    }
};

} // namespace

TEST_F(WordGrid, NewDocumentHoldsTheWholeGrid)
{
    // The fixed row is exported too: table 1 holds the headers as its first row.
    G.SaveToDOC(WordPath(Dir / "grid.doc"), true);
    const std::vector<std::vector<String>> Want { { u"Name", u"Qty" }, { u"Ace & Co", u"12" } };
    EXPECT_EQ(TableOf(Dir / "grid.doc", 1), Want);
}

TEST_F(WordGrid, AppendsAndLeavesNoServerRunning)
{
    G.SaveToDOC(WordPath(Dir / "grid.docx"), true);
    G.SetCellEx(1, 1, u"13");
    // The mark is not in the document, so the second table comes after the first: table 2 has 13
    // and table 1 keeps 12.
    G.AppendToDoc(WordPath(Dir / "grid.docx"), u"NoSuchMark");
    EXPECT_EQ(TableOf(Dir / "grid.docx", 2)[1][1], u"13");
    EXPECT_EQ(TableOf(Dir / "grid.docx", 1)[1][1], u"12");
    // No instance may stay registered as running once the export and TableOf are done.
    EXPECT_THROW(GetActiveOleObject(u"word.application"), EOleSysError);

    // Without a server the export says so.
    UnregisterOleClass(u"word.application");
    try {
        G.SaveToDOC(WordPath(Dir / "none.docx"), true);
        // Reached only if the save did not raise.
        ADD_FAILURE();
    } catch (const ERirEvozError& E) {
        EXPECT_EQ(E.Message, u"Word OLE server not found");
    }
    // Registering the factory again gives later tests their server back.
    RegisterOleClass(u"word.application", WordApplicationFactory);
}

TEST_F(WordGrid, RunningWordKeepsItsDocument)
{
    // A registered running instance with a document open: the table goes to
    // the start of that document, which stays open there.
    Variant App = CreateOleObject(u"word.application");
    Variant Doc = DispCall(DispGet(App, u"Documents"), u"Add");
    DispCall(DispGet(App, u"Selection"), u"TypeText", { String(u"Existing text") });
    // Registered as the running instance, this server and its document take the export instead of
    // a new one.
    RegisterActiveObject(u"word.application", VarToDispatch(App));
    // The handler right-justifies grid column 1, which is Word column 2.
    G.OnGetAlignment = [](TObject*, int, int ACol, TAlignment& HA, TVAlignment&) {
        if (ACol == 1)
            HA = taRightJustify;
    };
    G.SaveToDOC(WordPath(Dir / "running.docx"), false);
    RevokeActiveObject(u"word.application");
    // Still one document, so the export added none to the running instance.
    EXPECT_EQ(DispGet(DispGet(App, u"Documents"), u"Count").AsInteger(), 1);
    EXPECT_EQ(DispPath(Doc, { u"Tables", u"Count" }).AsInteger(), 1);
    Variant Cell = DispGet(DispCall(DispGet(DispGet(Doc, u"Tables"), u"", { 1 }), u"Cell", { 2, 2 }), u"Range");
    // Cell (2,2) holds "12" from grid column 1; 2 is Word's value for right paragraph alignment.
    EXPECT_EQ(DispPath(Cell, { u"ParagraphFormat", u"Alignment" }).AsInteger(), 2);
    // The saved file has the grid's table as its first table, ahead of the existing text.
    EXPECT_EQ(TableOf(Dir / "running.docx", 1)[1][0], u"Ace & Co");
}

TEST(AccessGrid, QueryFillsFieldsAndRecords)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "shops.mdb";
    Exec(File, "CREATE TABLE shops(name TEXT, staff INTEGER, note TEXT);"
               "INSERT INTO shops VALUES('Ace', 3, 'x'), ('Bay', NULL, '');");
    TDedOzovedUrad G { nullptr };
    G.SetFixedRows(1);
    // With one fixed column, the fields fill columns 1 to 3, so ColCount becomes 4.
    G.SetFixedCols(1);
    G.SetRowCount(5);
    G.LoadFromMDBTable(WordPath(File), u"shops");
    EXPECT_EQ(G.GetColCount(), 4);
    // RowCount 5 shrinks to 3: the header row and two records.
    EXPECT_EQ(G.GetRowCount(), 3);
    const struct {
        int Col, Row;
        const char16_t* Text;
    } Cells[] = { { 1, 0, u"name" }, { 2, 0, u"staff" }, { 3, 0, u"note" }, { 1, 1, u"Ace" }, { 2, 1, u"3" },
        { 3, 1, u"x" }, { 1, 2, u"Bay" }, { 2, 2, u"" }, { 3, 2, u"" } };
    for (const auto& c : Cells) {
        SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
        EXPECT_EQ(G.GetCellEx(c.Col, c.Row), c.Text);
    }
    EXPECT_THROW(G.LoadFromMDBSQL(WordPath(File), u"SELEKT 1"), EOleException);
    // A missing file raises rather than being created, as the next line checks.
    EXPECT_THROW(G.LoadFromMDBSQL(WordPath(Dir / "missing.mdb"), u"SELECT 1"), EOleException);
    EXPECT_FALSE(fs::exists(Dir / "missing.mdb"));
}

// The fields fill the columns in view (a hidden column keeps its texts and
// its header, SaveHiddenCells or not), and the floating footer's row, or a
// preview footer's spare row, stays below the records.
TEST(AccessGrid, RecordsFillTheColumnsInViewAboveTheFooter)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "shops.db";
    Exec(File, "CREATE TABLE shops(name TEXT, note TEXT);"
               "INSERT INTO shops VALUES('Ace', 'x'), ('Bay', 'y'), ('Cove', 'z');");
    const struct {
        const char* Name;
        bool Hide, SaveHidden;
        // Used as the footer style when it is 0 or more.
        int Style; // a footer style, -1 for none
    } Cases[] = {
        { "a hidden column", true, false, -1 },
        { "a hidden column with SaveHiddenCells", true, true, -1 },
        { "the last-row footer", false, false, fsFixedLastRow },
        { "a preview footer", false, false, fsColumnPreview },
        { "a hidden column under a preview footer", true, false, fsCustomPaint },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G { nullptr };
        G.SetFixedRows(1);
        G.SetFixedCols(1);
        G.SetColCount(4);
        G.SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                G.SetCellsEx(c, r, u"k" + IntToStr(c) + IntToStr(r));
        if (C.Style >= 0) {
            G.GetFloatingFooter()->SetFooterStyle(TFooterStyle(C.Style));
            G.GetFloatingFooter()->SetVisible(true);
        }
        if (C.Hide)
            G.HideColumn(1);
        G.SetSaveHiddenCells(C.SaveHidden);
        G.LoadFromMDBSQL(WordPath(File), u"SELECT name, note FROM shops");
        // The fixed row, three records, and the footer's own row.
        EXPECT_EQ(G.GetRowCount(), C.Style >= 0 ? 5 : 4);
        EXPECT_EQ(G.GetColCount(), 3);
        // A hidden column 1 pushes the fields to columns 2 and 3.
        const int Name = C.Hide ? 2 : 1, Note = Name + 1;
        const std::vector<std::vector<String>> Want { { u"name", u"note" }, { u"Ace", u"x" }, { u"Bay", u"y" },
            { u"Cove", u"z" } };
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(G.GetCellsEx(Name, r), Want[std::size_t(r)][0]) << r;
            EXPECT_EQ(G.GetCellsEx(Note, r), Want[std::size_t(r)][1]) << r;
            if (C.Hide) {
                // The hidden column keeps its old text "k1" followed by the row number, header row
                // included.
                EXPECT_EQ(G.GetCellsEx(1, r), u"k1" + IntToStr(r)) << r;
            }
        }
        if (C.Style == fsFixedLastRow) {
            // The footer's row keeps the texts of the grid's last row (row 5 before the load), now
            // at row 4.
            EXPECT_EQ(G.GetCellsEx(1, 4), u"k15") << "the footer's row";
        }
    }
}

// Records past the data rows come in above the floating footer's row (or
// a preview footer's spare row), which keeps its flags: the data row that
// comes in its old place is neither modified nor disabled.
TEST(AccessGrid, RecordsPastTheRowsLeaveTheFootersFlagsOnItsRow)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "shops.db";
    Exec(File, "CREATE TABLE shops(name TEXT);"
               "INSERT INTO shops VALUES('Ace'), ('Bay'), ('Cove'), ('Dale'), ('Elm');");
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        TDedOzovedUrad G { nullptr };
        G.SetFixedRows(1);
        G.SetFixedCols(1);
        G.SetColCount(2);
        G.SetRowCount(4);
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        // Row 3 is the footer's row; rows 1 and 2 hold data.
        const int Last = G.GetRowCount() - 1;
        G.SetRowModified(Last, true);
        G.SetRowEnabled(Last, false);
        G.LoadFromMDBSQL(WordPath(File), u"SELECT name FROM shops");
        // Five records need rows 1 to 5, which moves the footer's row to 6: 7 rows in all.
        ASSERT_EQ(G.GetRowCount(), 7);
        EXPECT_EQ(G.GetCellEx(1, 5), u"Elm");
        for (int r = 1; r < 6; ++r) {
            EXPECT_FALSE(G.GetRowModified(r)) << r;
            EXPECT_TRUE(G.GetRowEnabled(r)) << r;
        }
        // The flags set on row 3 moved with the footer's row to row 6.
        EXPECT_TRUE(G.GetRowModified(6));
        EXPECT_FALSE(G.GetRowEnabled(6));
    }
}

namespace {

// A record set that cannot tell how many records it holds (RecordCount -1),
// as some providers answer; everything else is the real one's.
class TCountlessRecordSet : public TAutoDispatch {
public:
    TCountlessRecordSet() : FReal(Variant(ADORecordSetFactory().get(), true)) { }

protected:
    // The ids follow the order of Names, starting at 1.
    enum { idActiveConnection = 1, idOpen, idClose, idFields, idRecordCount, idEof, idMoveNext };
    std::span<const StringView> Names() const override
    {
        static const StringView names[]
            = { u"ActiveConnection", u"Open", u"Close", u"Fields", u"RecordCount", u"Eof", u"MoveNext" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        switch (id) {
        case idActiveConnection:
            // Only a put is forwarded; a read of ActiveConnection gives an empty Variant.
            if (value)
                DispPut(FReal, u"ActiveConnection", *value);
            return {};
        case idOpen: return DispCall(FReal, u"Open", { args[0] });
        case idClose: return DispCall(FReal, u"Close");
        case idFields: return DispGet(FReal, u"Fields");
        case idRecordCount: return Variant(-1);
        case idEof: return DispGet(FReal, u"Eof");
        case idMoveNext: return DispCall(FReal, u"MoveNext");
        }
        // An id outside the enum gives an empty Variant.
        return {};
    }

private:
    Variant FReal;
};

} // namespace

TEST(AccessGrid, WithoutARecordCountTheGridGrowsPerRecordAndNeverShrinks)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "shops.db";
    Exec(File, "CREATE TABLE shops(name TEXT, note TEXT);"
               "INSERT INTO shops VALUES('Ace', 'x'), ('Bay', NULL), ('Cove', 'z');");
    // Every record set created from here on comes from the countless wrapper, until the usual
    // factory is registered again below.
    RegisterOleClass(u"ADODB.RecordSet", [] { return TComPtr<IDispatch>(new TCountlessRecordSet()); });
    const struct {
        int RowsBefore, RowsAfter;
    } Cases[] = { { 2, 4 }, { 10, 10 } };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.RowsBefore);
        TDedOzovedUrad G { nullptr };
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        G.SetRowCount(c.RowsBefore);
        // ORDER BY puts Ace, Bay and Cove in rows 1 to 3, so Bay's NULL note is the empty cell at
        // (1,2).
        G.LoadFromMDBSQL(WordPath(File), u"SELECT name, note FROM shops ORDER BY name");
        EXPECT_EQ(G.GetRowCount(), c.RowsAfter);
        EXPECT_EQ(G.GetCellEx(0, 0), u"name");
        EXPECT_EQ(G.GetCellEx(0, 3), u"Cove");
        EXPECT_EQ(G.GetCellEx(1, 2), u"");
        EXPECT_EQ(G.GetCellEx(1, 3), u"z");
    }
    RegisterOleClass(u"ADODB.RecordSet", ADORecordSetFactory);
}
