// The grid's other formats at listing scale: 100,000 rows of 15 listing
// fields, one row in ten with a field of two lines. Writers: SaveToXML,
// SaveToJSON and SaveToFixed against SaveToCSV of the same grid. Loads:
// LoadFromXML of the XML written, against a bare libxml2 pass that parses
// the file and copies every field's text into a table; LoadFromMDBSQL of
// the cells as a SQLite table, against a bare sqlite3 loop that steps the
// same query and copies every field into a table (CPU time, the two in
// turns).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/GridDoubling.h"
#include "bench/ListingRows.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Forms.h"

namespace {

// GRID_EXPORT_ROWS=n runs on n rows (for a profiler).
const int kRows = std::getenv("GRID_EXPORT_ROWS") ? std::atoi(std::getenv("GRID_EXPORT_ROWS")) : 100000;
constexpr int kCols = 15;
// Three wall-clock runs for the writers and the XML load, five CPU-time turns for the database
// load.
constexpr int kReps = 3;
constexpr int kSqlReps = 5;
// Upper bound on the grid-to-bare ratio for LoadFromMDBSQL, handed to benchcpu::Goal.
constexpr double kSqlGoal = 2.5;

using Table = std::vector<std::vector<std::u16string>>;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Calls Run kReps times and keeps the shortest wall-clock time; every run writes or reads the same
// file, so the last run's output is what later steps read.
template<class F>
double Best(F&& Run)
{
    double Best = 1e30;
    for (int i = 0; i < kReps; ++i) {
        const auto t = std::chrono::steady_clock::now();
        Run();
        Best = std::min(Best, Seconds(t));
    }
    return Best;
}

// The bare XML pass: every field element's text of every record.
Table ReadXMLBare(const std::string& File)
{
    Table T;
    // NOBLANKS drops whitespace-only text nodes, so the children of a record are its fields alone;
    // NONET keeps the parser off the network and HUGE lifts libxml2's size limits. A file that
    // does not parse gives an empty table, which then differs from Cells.
    xmlDocPtr Doc = xmlReadFile(File.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!Doc)
        return T;
    // Each element child of the root is one record and each of its element children one field;
    // xmlNodeGetContent joins the text beneath a field, including a two-line field's line break.
    for (xmlNodePtr Rec = xmlDocGetRootElement(Doc)->children; Rec; Rec = Rec->next) {
        if (Rec->type != XML_ELEMENT_NODE)
            continue;
        std::vector<std::u16string>& Row = T.emplace_back();
        Row.reserve(kCols);
        for (xmlNodePtr Field = Rec->children; Field; Field = Field->next) {
            if (Field->type != XML_ELEMENT_NODE)
                continue;
            xmlChar* Text = xmlNodeGetContent(Field);
            Row.push_back(Utf8ToString(reinterpret_cast<const char*>(Text)));
            xmlFree(Text);
        }
    }
    xmlFreeDoc(Doc);
    return T;
}

// The bare SQLite pass: the query stepped, every column's text copied.
Table ReadSQLiteBare(const std::string& File, const char* Sql)
{
    Table T;
    sqlite3* Db = nullptr;
    // Opened read-only; the column count comes from the prepared statement, so the table is as
    // wide as the query's result.
    sqlite3_open_v2(File.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, Sql, -1, &Stmt, nullptr);
    const int n = sqlite3_column_count(Stmt);
    while (sqlite3_step(Stmt) == SQLITE_ROW) {
        std::vector<std::u16string>& Row = T.emplace_back();
        Row.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, i));
            // A NULL column gives a null text pointer and becomes an empty field.
            Row.push_back(Text ? Utf8ToString(Text) : std::u16string());
        }
    }
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    return T;
}

// Builds a 15-column TEXT table named cells: for three columns the statements would read CREATE
// TABLE cells(f0 TEXT, f1 TEXT, f2 TEXT) and INSERT INTO cells VALUES(?, ?, ?).
void WriteSQLite(const Table& T, const std::string& File)
{
    // Removing the old file lets CREATE TABLE start on an empty database on every run.
    std::remove(File.c_str());
    sqlite3* Db = nullptr;
    sqlite3_open(File.c_str(), &Db);
    std::string Create = "CREATE TABLE cells(";
    std::string Insert = "INSERT INTO cells VALUES(";
    for (int c = 0; c < kCols; ++c) {
        Create += (c ? ", f" : "f") + std::to_string(c) + " TEXT";
        Insert += c ? ", ?" : "?";
    }
    sqlite3_exec(Db, (Create + ")").c_str(), nullptr, nullptr, nullptr);
    // All rows go in one transaction rather than one commit per row.
    sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, (Insert + ")").c_str(), -1, &Stmt, nullptr);
    for (const auto& Row : T) {
        for (int c = 0; c < kCols; ++c) {
            const std::string Text = StringToUtf8(Row[std::size_t(c)]);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since Text is destroyed at the end of
            // each column's iteration.
            sqlite3_bind_text(Stmt, c + 1, Text.c_str(), int(Text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(Stmt);
        // Reset lets the one prepared statement be stepped again for the next row; the next row's
        // binds replace every parameter.
        sqlite3_reset(Stmt);
    }
    sqlite3_finalize(Stmt);
    sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

struct TBench {
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid { nullptr };
    Table Cells;

    TBench()
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1280, 800);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 1200, 700);
        Form->HandleNeeded();
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        // The grid has no fixed rows or columns, so grid cell (c, r) corresponds directly to
        // Cells[r][c], starting at row 0.
        Cells.resize(std::size_t(kRows));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                Cells[std::size_t(r)].push_back(benchrows::ExportField(c, r));
        Fill();
    }

    // Clears the grid and writes every cell of Cells into it between BeginUpdate and EndUpdate.
    void Fill()
    {
        Grid->Clear();
        Grid->SetColCount(kCols);
        Grid->SetRowCount(kRows);
        Grid->BeginUpdate();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                Grid->SetCellEx(c, r, Cells[std::size_t(r)][std::size_t(c)]);
        Grid->EndUpdate();
    }

    // Whether the grid holds exactly the table.
    bool Holds(const Table& T) const
    {
        if (Grid->GetRowCount() != int(T.size()))
            return false;
        for (std::size_t r = 0; r < T.size(); ++r)
            for (std::size_t c = 0; c < T[r].size(); ++c)
                if (Grid->GetCellEx(int(c), int(r)) != T[r][c])
                    return false;
        return true;
    }
};

// Same defaults to true for the writers, whose output is not compared here.
void Report(const char* What, double Grid, const char* RefName, double Ref, double Goal, bool Same = true)
{
    std::printf("%-22s %9.1f ms   %-22s %9.1f ms   ratio %5.2f (goal <= %g)%s\n", What, Grid * 1000, RefName,
        Ref * 1000, Grid / Ref, Goal, Same ? "" : "  RESULTS DIFFER");
}

// Doubling: what the grid's writers make of each shape, read back.
void Doubling()
{
    std::printf("\nDoubling (CPU time):\n");
    using benchgrid::TShape;
    // The sizes each reader is doubled from, one per shape.
    const benchgrid::TShapeSize Shapes[] = { { TShape::Rows, 20000 }, { TShape::Columns, 8000 },
        { TShape::Field, 30000000 }, { TShape::Lines, 2000000 } };
    // The cell stream also holds the cells' properties and the nodes.
    const benchgrid::TShapeSize CellShapes[] = { { TShape::Rows, 20000 }, { TShape::Columns, 8000 },
        { TShape::Field, 30000000 }, { TShape::Lines, 2000000 }, { TShape::Merged, 20000 }, { TShape::Nodes, 20000 } };
    using benchgrid::FileReader;
    using benchgrid::FileWriter;
    using benchgrid::StreamReader;
    using benchgrid::StreamWriter;
    for (const benchgrid::TShapeSize& S : Shapes)
        benchgrid::Measure("LoadFromFile (grid text)", S,
            FileWriter(".txt", [](TDedOzovedUrad& G, const String& File) { G.SaveToFile(File, true); }),
            FileReader([](TDedOzovedUrad& G, const String& File) { G.LoadFromFile(File); }));
    for (const benchgrid::TShapeSize& S : Shapes)
        benchgrid::Measure("LoadFromStream (grid text)", S,
            StreamWriter([](TDedOzovedUrad& G, TStream& To) { G.SaveToStream(To); }),
            StreamReader([](TDedOzovedUrad& G, TStream& From) { G.LoadFromStream(From); }));
    for (const benchgrid::TShapeSize& S : CellShapes)
        benchgrid::Measure("LoadFromBinStream (cell stream)", S,
            StreamWriter([](TDedOzovedUrad& G, TStream& To) { G.SaveToBinStream(To); }),
            StreamReader([](TDedOzovedUrad& G, TStream& From) { G.LoadFromBinStream(From); }));
    for (const benchgrid::TShapeSize& S : CellShapes)
        benchgrid::Measure("LoadFromBinFile (cell file)", S,
            FileWriter(".cells", [](TDedOzovedUrad& G, const String& File) { G.SaveToBinFile(File); }),
            FileReader([](TDedOzovedUrad& G, const String& File) { G.LoadFromBinFile(File); }));
    // The XML parser takes no text node over 10 MB.
    const benchgrid::TShapeSize XMLShapes[] = { { TShape::Rows, 10000 }, { TShape::Columns, 4000 },
        { TShape::Field, 3500000 }, { TShape::Lines, 300000 } };
    // The XML shapes start smaller so that a doubled shape still stays under the text node limit
    // noted above.
    for (const benchgrid::TShapeSize& S : XMLShapes)
        benchgrid::Measure("LoadFromXML", S, FileWriter(".xml", [](TDedOzovedUrad& G, const String& File) {
            G.SaveToXML(File, u"list", u"listing", nullptr);
        }),
            FileReader([](TDedOzovedUrad& G, const String& File) { G.LoadFromXML(File); }));
}

} // namespace

int main()
{
    std::printf("%d listing rows of %d fields, one in ten with a two-line field (best of %d runs)\n", kRows, kCols,
        kReps);
    // libxml2 is initialised once before the first parse and cleaned up only after Doubling, at
    // the end of main.
    xmlInitParser();
    TBench B;
    const String Folder = GetPrivateTempDirectory();
    const String CSV = Folder + u"grid.csv", XML = Folder + u"grid.xml", JSON = Folder + u"grid.json",
                 Fixed = Folder + u"grid.txt";
    const std::string DB = StringToUtf8(Folder + u"grid.db");

    // SaveToCSV of the same grid is the yardstick: each other writer's ratio is its time over this
    // one, against a goal of 2.
    const double CsvSave = Best([&] { B.Grid->SaveToCSV(CSV, true); });
    std::printf("%-22s %9.1f ms   (the writers' baseline)\n", "SaveToCSV", CsvSave * 1000);
    Report("SaveToXML", Best([&] { B.Grid->SaveToXML(XML, u"list", u"listing", nullptr); }), "SaveToCSV", CsvSave, 2);
    Report("SaveToJSON", Best([&] { B.Grid->SaveToJSON(JSON, u"listing", nullptr); }), "SaveToCSV", CsvSave, 2);
    // Each run hands SaveToFixed a fresh empty position list.
    Report("SaveToFixed", Best([&] {
        TIntList Positions;
        B.Grid->SaveToFixed(Fixed, &Positions);
    }),
        "SaveToCSV", CsvSave, 2);

    Table T;
    // Parses the XML that the last SaveToXML run wrote; its table must equal Cells for the load to
    // count as the same.
    const double XmlBare = Best([&] { T = ReadXMLBare(StringToUtf8(XML)); });
    const bool XmlSame = T == B.Cells;
    // Clearing and shrinking to one row is inside the timed run, so the grid load is measured from
    // an empty grid.
    const double XmlLoad = Best([&] {
        B.Grid->Clear();
        B.Grid->SetRowCount(1);
        B.Grid->LoadFromXML(XML);
    });
    // RESULTS DIFFER appears unless both the bare pass and the grid reproduce every field of
    // Cells.
    Report("LoadFromXML", XmlLoad, "bare libxml2 pass", XmlBare, 3, XmlSame && B.Holds(B.Cells));

    // The database load against the bare loop: CPU time, the two in turns,
    // each starting from an empty grid or table (emptied untimed).
    WriteSQLite(B.Cells, DB);
    const char* Sql = "SELECT * FROM cells";
    // Returns the best CPU time of each side; afterwards T holds the last bare pass's table and
    // the grid its last load, which are what SqlSame checks.
    const auto [SqlLoad, SqlBare] = benchcpu::BestInTurns(
        kSqlReps,
        [&] {
            B.Grid->Clear();
            B.Grid->SetRowCount(1);
        },
        [&] { B.Grid->LoadFromMDBSQL(Utf8ToString(DB), Utf8ToString(Sql)); }, [&] { T.clear(); },
        [&] { T = ReadSQLiteBare(DB, Sql); });
    const bool SqlSame = T == B.Cells && B.Holds(B.Cells);
    // Printed directly instead of through Report, to name CPU time and the turns count and to add
    // benchcpu::Goal's text for the ratio.
    std::printf("%-22s %9.1f ms   %-22s %9.1f ms   ratio %5.2f (CPU time, best of %d in turns)%s%s\n", "LoadFromMDBSQL",
        SqlLoad * 1000, "bare sqlite3 loop", SqlBare * 1000, SqlLoad / SqlBare, kSqlReps,
        benchcpu::Goal(SqlLoad / SqlBare, kSqlGoal).c_str(), SqlSame ? "" : "  RESULTS DIFFER");

    // Removes the five files written above; the doubling runs that follow use files of their own.
    for (const String& File : { CSV, XML, JSON, Fixed, Utf8ToString(DB) })
        DeleteFile(File);
    Doubling();
    xmlCleanupParser();
    return 0;
}
