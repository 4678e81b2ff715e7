/*
 * Tests plain-text export and fixed-width record loading. SaveToASCII pads each cell to its
 * column's longest line and ends every row with CR LF. AppendToASCII adds rows to an existing
 * file. SaveToFixed writes one line per row and reports each column's width. LoadFromFixed reads
 * fields back by 1-based start positions. Each test fills the fixture grid G, writes under Dir and
 * compares raw bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "tests/support/Fixtures.h"
#include "tests/grid/views/GridFileTest.h"

namespace fs = std::filesystem;
using namespace gridfiletest;

namespace {

struct FixedGrid : gridfiletest::TTextGridTest { };

} // namespace

TEST_F(FixedGrid, ListingColumnsAreAsWideAsTheirLongestLine)
{
    Fill({ { u"ab", u"x" }, { u"c", u"xyz" } });
    EXPECT_EQ(G.ColumnMaxLineLength(0), 2);
    EXPECT_EQ(G.ColumnMaxLineLength(1), 3);
    G.SaveToASCII(P(Dir / "list.txt"));
    // Each cell is padded to its column's width plus one space: column 0 is 2 wide, giving "ab ",
    // and column 1 is 3 wide, giving "x   ".
    EXPECT_EQ(ReadBytes(Dir / "list.txt"), "ab x   \r\nc  xyz \r\n");

    // A line longer than 255 characters keeps its whole width.
    Fill({ { String(300, u'w'), u"z" } });
    G.SaveToASCII(P(Dir / "long.txt"));
    EXPECT_EQ(ReadBytes(Dir / "long.txt"), std::string(300, 'w') + " z \r\n");

    // Appending keeps the lines there were.
    Fill({ { u"q" } });
    G.AppendToASCII(P(Dir / "list.txt"));
    EXPECT_EQ(ReadBytes(Dir / "list.txt"), "ab x   \r\nc  xyz \r\nq \r\n");
}

TEST_F(FixedGrid, ContinuationLinesStartUnderTheirColumn)
{
    Fill({ { u"abc", u"one\r\ntwo" }, { u"d", u"e" } });
    G.SetMultilinecells(true);
    G.SaveToASCII(P(Dir / "multi.txt"));
    // With multiline cells on, "two" goes on its own line at offset 4, under column 1, without
    // trailing padding; with them off only the first line "one" is written.
    EXPECT_EQ(ReadBytes(Dir / "multi.txt"), "abc one \r\n    two\r\nd   e   \r\n");
    G.SetMultilinecells(false);
    G.SaveToASCII(P(Dir / "single.txt"));
    EXPECT_EQ(ReadBytes(Dir / "single.txt"), "abc one \r\nd   e   \r\n");
}

TEST_F(FixedGrid, RecordLayoutWritesAndReadsBack)
{
    Fill({ { u"ab", u"two\r\nlines" }, { u"toolong", u"x" } });
    TIntList Widths;
    Widths.Add(4);
    // The given width 4 fixes column 0, so "ab" is padded to "ab  " and "toolong" is cut to
    // "tool"; column 1 has no entry, so it is measured and added.
    G.SaveToFixed(P(Dir / "rec.txt"), &Widths);
    ASSERT_EQ(Widths.GetCount(), 2);
    // A field's line break is a space, so the record stays one line, and
    // the column is as wide as that line: "two lines" + 1.
    EXPECT_EQ(Widths[1], 10);
    EXPECT_EQ(ReadBytes(Dir / "rec.txt"), "ab  two lines \r\ntoolx         \r\n");

    TDedOzovedUrad Back { nullptr };
    Back.SetFixedRows(0);
    Back.SetFixedCols(0);
    Back.SetRowCount(1);
    TIntList Positions;
    // With starts 1, 5 and 15, field 1 is characters 1 to 4 ("ab  ", trimmed to "ab") and field 2
    // is characters 5 to 14.
    for (int p : { 5, 1, 15 })  // sorted before use
        Positions.Add(p);
    Back.LoadFromFixed(P(Dir / "rec.txt"), &Positions, true, -1);
    ASSERT_EQ(Back.GetRowCount(), 2);
    ASSERT_EQ(Back.GetColCount(), 2);
    EXPECT_EQ(Back.GetCellEx(0, 0), u"ab");
    EXPECT_EQ(Back.GetCellEx(1, 0), u"two lines");
    EXPECT_EQ(Back.GetCellEx(0, 1), u"tool");

    WriteBytes(Dir / "three.txt", "abc  de  \r\nfgh  ij  \r\nklm  no  \r\n");
    TIntList P2;
    for (int p : { 1, 4, 9 })
        P2.Add(p);
    const struct {
        bool Trim;
        int MaxRows;
        int Rows;
        const char16_t* Second;
    } Cases[] = { { true, -1, 3, u"de" }, { false, -1, 3, u"  de " }, { true, 2, 2, u"de" }, { true, 0, 1, u"de" } };
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Trim << " " << c.MaxRows);
        TDedOzovedUrad L { nullptr };
        L.SetFixedRows(0);
        L.SetFixedCols(0);
        L.SetRowCount(1);
        L.LoadFromFixed(P(Dir / "three.txt"), &P2, c.Trim, c.MaxRows);
        EXPECT_EQ(L.GetRowCount(), c.Rows);
        EXPECT_EQ(L.GetCellEx(0, 0), u"abc");
        EXPECT_EQ(L.GetCellEx(1, 0), c.Second);
    }
    // A file that cannot be opened throws ERirEvozError.
    EXPECT_THROW(Back.LoadFromFixed(P(Dir / "missing.txt"), &P2, true, -1), ERirEvozError);
}

// Every field comes back from the layout the grid measures for it, as one
// line: the spaces that pad it go, and only they.
TEST_F(FixedGrid, RecordLayoutBringsEveryFieldBackOnOneLine)
{
    const struct {
        const char16_t* Cell;
        const char16_t* Back;
    } Cases[] = {
        { u"12 High St\r\nFlat 3", u"12 High St Flat 3" },
        { u"a\nb\rc", u"a b c" },
        { u"\ttab first", u"\ttab first" },
        { u"tab last\t", u"tab last\t" },
        { u"  padded  ", u"padded" },
        { u"x", u"x" },
    };
    std::vector<std::vector<String>> Rows;
    for (const auto& c : Cases)
        Rows.push_back({ c.Cell, u"next" });
    Fill(Rows);
    TIntList Widths;
    G.SaveToFixed(P(Dir / "kinds.txt"), &Widths);
    TIntList Positions;
    Positions.Add(1);
    // Each start is the previous start plus that column's measured width, so the fields line up
    // exactly with what SaveToFixed wrote.
    for (int k = 0; k < Widths.GetCount(); ++k)
        Positions.Add(Positions[k] + Widths[k]);
    TDedOzovedUrad Back { nullptr };
    Back.SetFixedRows(0);
    Back.SetFixedCols(0);
    Back.SetRowCount(1);
    Back.LoadFromFixed(P(Dir / "kinds.txt"), &Positions, true, -1);
    ASSERT_EQ(Back.GetRowCount(), int(std::size(Cases)));
    for (int r = 0; r < int(std::size(Cases)); ++r) {
        SCOPED_TRACE(StringToUtf8(Cases[r].Cell));
        EXPECT_EQ(Back.GetCellEx(0, r), Cases[r].Back);
        EXPECT_EQ(Back.GetCellEx(1, r), u"next");
    }
}
