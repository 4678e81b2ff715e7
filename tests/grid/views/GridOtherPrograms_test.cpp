#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/Fixtures.h"
#include "tests/grid/views/GridFileTest.h"

namespace {

using TTable = std::vector<std::vector<String>>;

TTable Cells(TDedOzovedUrad& G)
{
    TTable t(std::size_t(G.GetRowCount()));
    for (int r = 0; r < G.GetRowCount(); ++r)
        for (int c = 0; c < G.GetColCount(); ++c)
            t[std::size_t(r)].push_back(G.GetCellEx(c, r));
    return t;
}

// A grid of no fixed lines under a last-row footer that sums column 1, as
// a program shows a price list: every line of a CSV file is a record in a
// data row, an empty one too, and the footer's row below them sums them.
void Footed(TDedOzovedUrad& G)
{
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetColCount(2);
    G.SetRowCount(2);
    G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    G.GetFloatingFooter()->SetVisible(true);
    G.GetFloatingFooter()->SetColumnCalc(1, acSUM);
}

} // namespace

// Files as other programs write them (an office suite's CSV and workbooks,
// hand-made CSV and XML files) load as their formats' reading rules say:
// every line of a CSV file a record, the delimiter guessed from the first
// two lines with only double quotes opening a field, a sheet read as its
// used range (B2 to D4 gives 3 x 3 cells filled from B2, one used cell
// 1 x 1 wherever it stands, plus the fixed lines the save range leaves
// out), an XML list a record per element. None carries the grid's marks:
// under the last-row footer the last record stays a record too, and the
// footer's row below sums it.
TEST(OtherPrograms, FilesLoadAsTheirFormatsSay)
{
    const auto Dir = testsupport::FixturesDir() / "other_programs";
    const auto Csv = [](TDedOzovedUrad& G, const String& File) { G.LoadFromCSV(File); };
    const auto Book = [](TDedOzovedUrad& G, const String& File) { G.LoadFromXLS(File); };
    const auto Xml = [](TDedOzovedUrad& G, const String& File) { G.LoadFromXML(File); };
    const std::function<void(TDedOzovedUrad&)> Default = [](TDedOzovedUrad&) {};
    const struct {
        const char* File;
        std::function<void(TDedOzovedUrad&, const String&)> Load;
        std::function<void(TDedOzovedUrad&)> SetUp;
        TTable Want;
    } Cases[] = {
        { "office.csv", Csv, Footed,
            { { u"Item", u"Amount", u"Note" }, { u"Pens, blue", u"2", u"say \"hi\"" }, { u"Books", u"5", u"" },
                { u"", u"", u"" }, { u"Total", u"7", u"" }, { u"", u"14.00", u"" } } },
        { "blank_line_before_total.csv", Csv, Footed,
            { { u"Item", u"Amount" }, { u"Pens", u"2" }, { u"Books", u"5" }, { u"", u"" }, { u"Total", u"7" },
                { u"", u"14.00" } } },
        { "empty_lines.csv", Csv, Footed,
            { { u"", u"" }, { u"name", u"city" }, { u"Ann", u"Oslo" }, { u"", u"" }, { u"Bo", u"Rome" },
                { u"", u"0.00" } } },
        { "blank_lines_at_end.csv", Csv, Footed,
            { { u"Item", u"Amount" }, { u"Pens", u"2" }, { u"Books", u"5" }, { u"", u"" }, { u"", u"" },
                { u"", u"7.00" } } },
        { "notes.csv", Csv, Footed,
            { { u"Name", u"Note" }, { u"Ann", u"first line\r\nsecond line" }, { u"Bo", u"short" }, { u"", u"0.00" } } },
        { "stock.xml", Xml, Footed, { { u"Pens", u"2" }, { u"Books", u"5" }, { u"Ink", u"3" }, { u"", u"10.00" } } },
        { "stock.xlsx", Book, Footed,
            { { u"Item", u"Count" }, { u"Pens", u"2" }, { u"Books", u"5" }, { u"Ink", u"3" }, { u"", u"10.00" } } },
        { "apostrophes.csv", Csv,
            [](TDedOzovedUrad& G) {
                G.SetFixedRows(0);
                G.SetFixedCols(0);
                G.SetColCount(1);
            },
            { { u"it's a", u"b", u"c", u"d, isn't,x" } } },
        { "office.xlsx", Book, Default,
            { { u"Item", u"Amount", u"Note" }, { u"Pens, blue", u"2", u"say \"hi\"" }, { u"Books", u"5", u"" },
                { u"", u"", u"" }, { u"Total", u"7", u"" } } },
        { "from_c3.xlsx", Book, Default, { { u"C3", u"D3" }, { u"C4", u"4.5" } } },
        { "from_c3.xlsx", Book,
            [](TDedOzovedUrad& G) {
                G.SetSaveFixedCells(false);
                G.SetColCount(2);
                G.SetRowCount(2);
            },
            { { u"", u"", u"" }, { u"", u"C3", u"D3" }, { u"", u"C4", u"4.5" } } },
        { "far_cell.xlsx", Book, Default, { { u"far" } } },
        { "right_edge.xlsx", Book, Default, { { u"edge1" }, { u"edge2" }, { u"edge3" } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        TDedOzovedUrad G(nullptr);
        C.SetUp(G);
        C.Load(G, Utf8ToString((Dir / C.File).string()));
        EXPECT_EQ(Cells(G), C.Want);
    }
}

// An append after a file written elsewhere adds bytes after its own and
// changes none of them (LF line ends, a lone LF inside a quoted field, a
// blank line before a totals line, blank lines at the end): the new lines
// end as the file's lines end, and the footer's line goes last after the
// grid's mark. Read back under the footer, every record of the file stands
// where it stood (a blank line is an empty record, at the end too, as the
// file read alone has it), the appended row after them, the footer's row
// below summing both.
TEST(OtherPrograms, AnAppendLeavesTheirBytesAsTheyAre)
{
    using namespace gridfiletest;
    const auto Dir = testsupport::FixturesDir() / "other_programs";
    testsupport::TempDir Work;
    const struct {
        const char* File;
        Char Delimiter;
        int Cols;
        const char* Break;
    } Cases[] = {
        { "office.csv", u',', 3, "\n" },
        { "notes.csv", u',', 2, "\n" },
        { "empty_lines.csv", u';', 2, "\n" },
        { "blank_line_before_total.csv", u',', 2, "\r\n" },
        { "blank_lines_at_end.csv", u',', 2, "\n" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        const std::string Older = ReadBytes(Dir / C.File);
        const auto Copy = Work / C.File;
        WriteBytes(Copy, Older);
        const auto FootedAs = [&](TDedOzovedUrad& G) {
            Footed(G);
            G.SetColCount(C.Cols);
            G.SetDelimiter(C.Delimiter);
        };
        TDedOzovedUrad Before(nullptr);
        FootedAs(Before);
        Before.LoadFromCSV(P(Copy));

        TDedOzovedUrad Report(nullptr);
        FootedAs(Report);
        Report.SetCellEx(0, 0, u"Ink");
        Report.SetCellEx(1, 0, u"3");
        Report.SetCellEx(0, 1, u"total");
        Report.CalcFooter(-1);
        Report.AppendToCSV(P(Copy), false);
        const std::string D(1, char(C.Delimiter));
        std::string Empties;
        for (int c = 2; c < C.Cols; ++c)
            Empties += D + "\"\"";
        EXPECT_EQ(ReadBytes(Copy),
            Older + "Ink" + D + "3" + Empties + C.Break + "\x1e" + C.Break + "total" + D + "3.00" + Empties + C.Break);

        TDedOzovedUrad After(nullptr);
        FootedAs(After);
        After.LoadFromCSV(P(Copy));
        // The footer's line read back into its row, the sum calculated again.
        TTable Want = Cells(Before);
        char Sum[32];
        std::snprintf(Sum, sizeof Sum, "%.2f", StrToFloat(Want.back()[1]) + 3);
        Want.back() = { u"total", Utf8ToString(Sum) };
        Want.insert(Want.end() - 1, { u"Ink", u"3" });
        for (auto& Row : Want)
            Row.resize(std::size_t(C.Cols));
        EXPECT_EQ(Cells(After), Want);
    }
}
