#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/Fixtures.h"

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
// hand-made CSV files) load as their formats' reading rules say: every
// line of a CSV file a record, the delimiter guessed from the first two
// lines with only double quotes opening a field, a sheet read as its used
// range (B2 to D4 gives 3 x 3 cells filled from B2, one used cell 1 x 1
// wherever it stands, plus the fixed lines the save range leaves out).
TEST(OtherPrograms, FilesLoadAsTheirFormatsSay)
{
    const auto Dir = testsupport::FixturesDir() / "other_programs";
    const auto Csv = [](TDedOzovedUrad& G, const String& File) { G.LoadFromCSV(File); };
    const auto Book = [](TDedOzovedUrad& G, const String& File) { G.LoadFromXLS(File); };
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
