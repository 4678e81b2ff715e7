#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/Fixtures.h"
#include "tests/grid/views/GridFileTest.h"

namespace fs = std::filesystem;
using namespace gridfiletest;

namespace {

// The grid O saved in one of the grid's own formats and read back into G
// (O may be G).
enum class TTrip { CSV, CSVStream, XML, XMLLevels, FixedWidth, TextFile, TextStream, CellFile, Workbook };
void SaveAndLoad(TTrip How, TDedOzovedUrad& O, TDedOzovedUrad& G, const String& File)
{
    switch (How) {
    case TTrip::CSV:
        O.SaveToCSV(File);
        G.LoadFromCSV(File);
        return;
    case TTrip::CSVStream: {
        O.SaveToCSV(File);
        TFileStream S(File, fmOpenRead | fmShareDenyNone);
        G.LoadFromCSVStream(S);
        return;
    }
    case TTrip::XML:
        O.SaveToXML(File, u"l", u"r", nullptr);
        G.LoadFromXML(File);
        return;
    case TTrip::XMLLevels:
        O.SaveToXML(File, u"l", u"r", nullptr);
        G.LoadFromXML(File, true);
        return;
    case TTrip::FixedWidth: {
        TIntList Widths, Positions;
        O.SaveToFixed(File, &Widths);
        int Pos = 1;
        Positions.Add(Pos);
        for (int k = 0; k < Widths.GetCount(); ++k)
            Positions.Add(Pos += Widths[k]);
        G.LoadFromFixed(File, &Positions);
        return;
    }
    case TTrip::TextFile:
        O.SaveToFile(File);
        G.LoadFromFile(File);
        return;
    case TTrip::TextStream: {
        TMemoryStream M;
        O.SaveToStream(M);
        M.SetPosition(0);
        G.LoadFromStream(M);
        return;
    }
    case TTrip::CellFile:
        O.SaveToBinFile(File);
        G.LoadFromBinFile(File);
        return;
    case TTrip::Workbook:
        O.SaveToXLS(File + u".xlsx");
        G.LoadFromXLS(File + u".xlsx");
        return;
    }
}

using TTable = std::vector<std::vector<String>>;

constexpr Char CurrencySign = u'\u00A4';

String FromUtf8(const std::string& Utf8) { return Utf8ToString(Utf8); }
// A grid the way the program's results view has it: no fixed lines.
struct CsvGrid : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    testsupport::TempDir Dir;

    void SetUp() override
    {
        G.SetFixedRows(0);
        G.SetFixedCols(0);
        G.SetColCount(1);
    }

    void Load(const String& Text, int MaxRows = 0, int IgnoreRows = 0)
    {
        TStringStream Stream(Text, TEncoding::UTF8());
        G.LoadFromCSVStream(Stream, MaxRows, IgnoreRows);
    }

    // Rows x columns of the stored texts.
    TTable Cells() const
    {
        TTable t(std::size_t(G.GetRowCount()));
        for (int r = 0; r < G.GetRowCount(); ++r)
            for (int c = 0; c < G.GetColCount(); ++c)
                t[std::size_t(r)].push_back(G.GetGridCell(c, r));
        return t;
    }

    // The first Cols cells of each row.
    TTable Cells(int Cols) const
    {
        TTable t = Cells();
        for (auto& Row : t)
            Row.resize(std::size_t(Cols));
        return t;
    }

    void Fill(const TTable& Rows)
    {
        G.SetRowCount(int(Rows.size()));
        G.SetColCount(int(Rows[0].size()));
        for (std::size_t r = 0; r < Rows.size(); ++r)
            for (std::size_t c = 0; c < Rows[r].size(); ++c)
                G.SetCells(int(c), int(r), Rows[r][c]);
    }
};

// ISO 8859-1, which the runtime library does not offer itself.
class TLatin1Encoding : public TEncoding {
public:
    TBytes GetPreamble() const override { return {}; }
    String EncodingName() const override { return u"iso-8859-1"; }
    int CodePage() const override { return 28591; }

protected:
    TBytes Encode(StringView s) const override
    {
        TBytes b;
        for (Char c : s)
            b.push_back(c < 256 ? std::uint8_t(c) : std::uint8_t('?'));
        return b;
    }
    String Decode(const std::uint8_t* d, std::size_t n) const override { return String(d, d + n); }
};

} // namespace

// The results view's road: the separator between quoted fields becomes
// character 164, which is also the grid's delimiter.
TEST_F(CsvGrid, ApplicationRoadLoadsQuotedFieldsAndCutsTheRows)
{
    G.SetColCount(25);
    G.SetRowCount(50);
    G.SetFixedFooters(1);
    G.SetCells(3, 40, u"old");
    G.SetDelimiter(CurrencySign);
    const String Sep = String(u"\"") + CurrencySign + u"\"";
    const String Text = u"\"Harbour Plumbing" + Sep + u"12 Kent St, Sydney NSW 2000" + Sep + u"0800 123 456\"\r\n"
        + u"\"Café Zürich" + Sep + Sep + u"a@b.example, c@d.example\"\r\n";
    Load(Text, 2, -1);

    EXPECT_EQ(G.GetDelimiter(), CurrencySign);
    EXPECT_EQ(G.GetColCount(), 25);
    EXPECT_EQ(G.GetRowCount(), 2 + 1) << "two records and the footer row";
    EXPECT_EQ(G.GetFixedFooters(), 1);
    EXPECT_EQ(Cells(3), (TTable { { u"Harbour Plumbing", u"12 Kent St, Sydney NSW 2000", u"0800 123 456" },
                            { u"Café Zürich", u"", u"a@b.example, c@d.example" }, { u"", u"", u"" } }));
}

TEST_F(CsvGrid, DelimiterIsGuessedFromTheFirstTwoLinesAndForgotten)
{
    struct Case {
        const char16_t* Text;
        TTable Expected;
    };
    const Case Cases[] = {
        { u"a;b;c\r\nd;e;f", { { u"a", u"b", u"c" }, { u"d", u"e", u"f" } } },
        // No candidate counts the same in both lines: the larger count wins.
        { u"a,b\r\nc;d;e", { { u"a,b", u"", u"" }, { u"c", u"d", u"e" } } },
        { u"one|line|only", { { u"one", u"line", u"only" } } },
        // Separators inside quotes do not count.
        { u"\"x;y;z\",1\r\n\"u;v;w\",2", { { u"x;y;z", u"1" }, { u"u;v;w", u"2" } } },
        { u"a\tb\nc\td", { { u"a", u"b" }, { u"c", u"d" } } },
        { u"plain\r\ntext", { { u"plain" }, { u"text" } } },
        // One line: the candidate it holds most often, but not one that
        // stands only inside quotes while another stands outside them.
        { u"a-b-c,d", { { u"a", u"b", u"c,d" } } },
        { u"\"2024-01-05\",x", { { u"2024-01-05", u"x" } } },
        { u"\"2024-01-05\"", { { u"2024-01-05" } } },
        // An apostrophe opens no quoted field: between two of them a
        // candidate counts as any other.
        { u"it's a-b-c-d, isn't,x", { { u"it's a", u"b", u"c", u"d, isn't,x" } } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        TDedOzovedUrad Grid(nullptr);
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetColCount(1);
        TStringStream Stream(c.Text, TEncoding::UTF8());
        Grid.LoadFromCSVStream(Stream);
        EXPECT_EQ(Grid.GetDelimiter(), Char(0));
        ASSERT_EQ(Grid.GetRowCount(), int(c.Expected.size()));
        ASSERT_EQ(Grid.GetColCount(), int(c.Expected[0].size()));
        for (int r = 0; r < Grid.GetRowCount(); ++r)
            for (int col = 0; col < Grid.GetColCount(); ++col)
                EXPECT_EQ(Grid.GetGridCell(col, r), c.Expected[std::size_t(r)][std::size_t(col)]) << r << "," << col;
    }
}

TEST_F(CsvGrid, FieldsAreSplitUnquotedAndTrimmed)
{
    struct Case {
        const char16_t* Line;
        bool Trim;
        std::vector<String> Expected;
    };
    const Case Cases[] = {
        { u"a,\"b,c\",d", true, { u"a", u"b,c", u"d" } },
        { u"\"he said \"\"hi\"\"\",x", true, { u"he said \"hi\"", u"x" } },
        { u"x,\"\"\"\"", true, { u"x", u"\"" } },
        { u"\"\",x", true, { u"", u"x" } },
        { u"\"a\"\"\",x", true, { u"a\"", u"x" } },
        // No closing quote: an empty cell, and the line goes on.
        { u"\"open,b,c", true, { u"", u"b", u"c" } },
        // Text between a closing quote and the delimiter is dropped.
        { u"x,\"y\"z,w", true, { u"x", u"y", u"w" } },
        { u"\"a,b\"tail", true, { u"a,b" } },
        { u" a,  b , c", true, { u"a", u"b ", u"c" } },
        // The last field loses its leading spaces either way.
        { u" a,  b , c", false, { u" a", u"  b ", u"c" } },
        // A delimiter at the end opens an empty last field.
        { u"a,b,", true, { u"a", u"b", u"" } },
        { u",", false, { u"", u"" } },
        // Quoted spaces stay, trimmed or not; a quote after a space opens a
        // quoted field only once the space is trimmed.
        { u"\"  b\",\"  c\"", false, { u"  b", u"  c" } },
        { u"1, \"q,r\"", true, { u"1", u"q,r" } },
        { u"tab\v2,x", true, { u"tab\r\n2", u"x" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Line));
        TDedOzovedUrad Grid(nullptr);
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetColCount(1);
        Grid.SetDelimiter(u',');
        Grid.SetCSVTrimSpaces(c.Trim);
        TStringStream Stream(c.Line, TEncoding::UTF8());
        Grid.LoadFromCSVStream(Stream);
        ASSERT_EQ(Grid.GetRowCount(), 1);
        ASSERT_EQ(Grid.GetColCount(), int(c.Expected.size()));
        for (int col = 0; col < Grid.GetColCount(); ++col)
            EXPECT_EQ(Grid.GetGridCell(col, 0), c.Expected[std::size_t(col)]) << col;
    }
}

// Each of CR, LF and CR LF ends a line wherever it falls in a long line,
// and a line of multi-byte characters comes back whole.
TEST_F(CsvGrid, LinesOfAnyLengthEndAtEachKindOfBreak)
{
    G.SetDelimiter(u',');
    for (const char16_t* Break : { u"\r", u"\n", u"\r\n" })
        for (std::size_t Length : { 1, 15, 16, 17, 31, 32, 33, 70 }) {
            SCOPED_TRACE(testing::Message() << "length " << Length << ", break " << int(Break[0]) << "/" << (Break[1] ? 1 : 0));
            const String Long(Length, u'x');
            const String Accents(Length, u'\u00E9');
            Load(Long + u",a" + Break + Accents + u",b" + Break + u"c," + Long);
            EXPECT_EQ(Cells(), (TTable { { Long, u"a" }, { Accents, u"b" }, { u"c", Long } }));
        }
}

TEST_F(CsvGrid, RecordsWithAnOpenQuoteAreJoinedOnlyWhenAsked)
{
    G.SetDelimiter(u',');
    const String Text = u"1,\"two\r\nlines\",3\r\n4,5,6\r\n";
    Load(Text);
    EXPECT_EQ(Cells(), (TTable { { u"1", u"two\r\nlines", u"3" }, { u"4", u"5", u"6" } }));

    G.SetCSVMultilineCellImport(false);
    Load(Text);
    ASSERT_EQ(G.GetRowCount(), 3);
    EXPECT_EQ(G.GetGridCell(1, 0), u"two");
    EXPECT_EQ(G.GetGridCell(0, 1), u"lines\"");
    EXPECT_EQ(G.GetGridCell(0, 2), u"4");
}

TEST_F(CsvGrid, JavaFormTravelsLineBreaksAsTildeAndEmptyCellsAsCaret)
{
    G.SetJavaCSV(true);
    G.SetDelimiter(u',');
    Load(u"a,^,b~c\r\n");
    EXPECT_EQ(Cells(), (TTable { { u"a", u"", u"b\r\nc" } }));

    Fill({ { u"", u"x\r\ny", u"lf\nonly", u"p,q" } });
    const fs::path File = Dir / "java.csv";
    G.SaveToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "^,x~y,lf~only,\"p,q\"\r\n");
    G.LoadFromCSV(P(File));
    EXPECT_EQ(Cells(), (TTable { { u"", u"x\r\ny", u"lf\r\nonly", u"p,q" } }));

    // Without a delimiter, what the guess could take for one is enclosed.
    G.SetDelimiter(0);
    Fill({ { u"2024-01-05", u"a-b\r\nc-d", u"x" } });
    G.SaveToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "\"2024-01-05\",\"a-b~c-d\",x\r\n");
    G.LoadFromCSV(P(File));
    EXPECT_EQ(Cells(), (TTable { { u"2024-01-05", u"a-b\r\nc-d", u"x" } }));
}

TEST_F(CsvGrid, IgnoredLinesAndMaxRows)
{
    struct Case {
        const char16_t* Text;
        int MaxRows, IgnoreRows;
        std::vector<String> FirstColumn;
    };
    const Case Cases[] = {
        { u"1\r\n2", 0, 2, { u"1", u"2" } },        // as many lines as ignored: none ignored
        { u"1\r\n2\r\n3", 0, 1, { u"2", u"3" } },
        { u"1\r\n2\r\n3", 0, -1, { u"1", u"2", u"3" } },
        { u"1\r\n2\r\n3", 2, 0, { u"1", u"2" } },
        { u"1\r\n2\r\n3", 1, 1, { u"2" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Text) + " max " + std::to_string(c.MaxRows) + " ignore "
            + std::to_string(c.IgnoreRows));
        G.SetRowCount(10);
        for (int r = 0; r < 10; ++r)
            G.SetCells(0, r, u"old");
        G.SetFixedFooters(1);
        Load(c.Text, c.MaxRows, c.IgnoreRows);
        // Earlier rows beyond the records are cut off; the footer row stays.
        ASSERT_EQ(G.GetRowCount(), int(c.FirstColumn.size()) + 1);
        for (std::size_t r = 0; r < c.FirstColumn.size(); ++r)
            EXPECT_EQ(G.GetGridCell(0, int(r)), c.FirstColumn[r]);
    }
}

TEST_F(CsvGrid, NoLineRaisesFileIsEmptyButAnEmptyFileLoadsNothing)
{
    G.SetCells(0, 0, u"kept");
    try {
        Load(String());
        ADD_FAILURE() << "no exception";
    } catch (const ERirEvozError&) {
        ADD_FAILURE() << "not the general exception class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, u"File is empty");
    }
    EXPECT_EQ(G.GetGridCell(0, 0), u"kept");
    EXPECT_EQ(G.GetUpdateCount(), 0);

    const fs::path Empty = Dir / "empty.csv";
    WriteBytes(Empty, "");
    G.LoadFromCSV(P(Empty));
    G.InsertFromCSV(P(Empty));
    EXPECT_EQ(G.GetGridCell(0, 0), u"kept");
    EXPECT_THROW(G.LoadFromCSV(P(Empty), TEncoding::UTF8()), Exception);
    EXPECT_THROW(G.LoadFromCSV(P(Dir / "missing.csv")), EFOpenError);
}

TEST_F(CsvGrid, WriterQuotesWhatWouldNotComeBack)
{
    struct Case {
        const char16_t* Cell;
        bool AlwaysQuotes, QuoteQuotes, Multiline;
        const char* Written;
        Char Delimiter = 0;
    };
    const Case Cases[] = {
        { u"", false, true, false, "\"\"" },
        { u"plain", false, true, false, "plain" },
        // With no delimiter set, what the guess on reading could take for
        // one is enclosed; a delimiter set encloses only itself.
        { u"2024-01-05", false, true, false, "\"2024-01-05\"" },
        { u"ann@x.org", false, false, false, "\"ann@x.org\"" },
        { u"O'Brien", false, true, false, "\"O'Brien\"" },
        { u"a\"-b", false, true, false, "\"a\"\"-b\"" },
        { u"a-b;c", false, true, false, "\"a-b;c\"", u';' },
        { u"a-b,c", false, true, false, "a-b,c", u';' },
        { u"a\"b", false, true, false, "\"a\"\"b\"" },
        { u"a,b", false, true, false, "\"a,b\"" },
        { u"a,\"b", false, true, false, "\"a,\"\"b\"" },
        { u"l1\r\nl2", false, true, false, "\"l1\vl2\"" },
        { u"l1\nl2", false, true, false, "\"l1\vl2\"" },
        { u"l1\r\nl2", false, true, true, "\"l1\r\nl2\"" },
        { u"q\"\r\nl2", false, true, false, "\"q\"\"\nl2\"" },
        { u" lead", false, true, false, "\" lead\"" },
        { u"x", true, true, false, "\"x\"" },
        { u"a\"b", true, false, false, "a\"b" },
        { u"", true, true, false, "\"\"" },
    };
    const fs::path File = Dir / "cell.csv";
    for (const Case& c : Cases) {
        SCOPED_TRACE(StringToUtf8(c.Cell));
        Fill({ { c.Cell } });
        G.SetAlwaysQuotes(c.AlwaysQuotes);
        G.SetQuoteQuoteCells(c.QuoteQuotes);
        G.SetMultilinecells(c.Multiline);
        G.SetDelimiter(c.Delimiter);
        G.SaveToCSV(P(File), false);
        EXPECT_EQ(ReadBytes(File), std::string(c.Written) + "\r\n");
    }
}

TEST_F(CsvGrid, EncodingsOnTheWayOutAndIn)
{
    Fill({ { u"Café", u"x" } });
    const fs::path File = Dir / "enc.csv";
    G.SaveToCSV(P(File), true);
    EXPECT_EQ(ReadBytes(File), "\xEF\xBB\xBF" "Caf\xC3\xA9,x\r\n");
    G.SaveToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "Caf?,x\r\n");
    G.SetCSVLineBreak(u"\n");
    G.SaveToCSV(P(File), TEncoding::Unicode());
    EXPECT_EQ(ReadBytes(File), std::string("\xFF\xFE" "C\0a\0f\0\xE9\0,\0x\0\n\0", 16));

    // Read back by its byte-order mark.
    G.SetCells(0, 0, u"");
    G.LoadFromCSV(P(File));
    EXPECT_EQ(G.GetGridCell(0, 0), u"Café");

    // A file in an encoding without a mark, named by the caller, is decoded once.
    TLatin1Encoding Latin1;
    WriteBytes(File, "Caf\xE9,na\xEFve\r\n\xA4,\xFF\r\n");
    G.LoadFromCSV(P(File), &Latin1);
    EXPECT_EQ(Cells(), (TTable { { u"Café", u"naïve" }, { u"\u00A4", u"\u00FF" } }));
    G.InsertFromCSV(P(File), &Latin1);
    EXPECT_EQ(G.GetGridCell(1, 3), u"\u00FF");
}

// Whatever a cell holds comes back from the file, with every delimiter
// setting; line breaks come back as CR LF. With no delimiter set the
// reader guesses one: the file the grid wrote makes it guess the one it
// wrote, also where the texts hold the other candidates (dates, phone
// numbers, e-mail addresses) in the same numbers on every line, and on a
// file of one line.
TEST_F(CsvGrid, WriteThenReadGivesEveryTextBack)
{
    const std::vector<String> Texts = { u"plain", u"a,b", u"say \"hi\"", u"\"", u"\"\"", u"a\"\"b", u"line1\r\nline2",
        u"lf\nonly", u"cr\ronly", u"trailing\r", u"say \"hi\"\nthere", u"\u00A4 sign \u00A4", u"ctl\x01\x1F\tend",
        FromUtf8("\xF0\x9F\x8F\x99 \xF0\x9D\x84\x9E \xE6\x9D\xB1"), u" lead", u"trail ", u"", u",", u";",
        u"\"quoted, with comma\"", u"~^", u"a\u00A4\"b", u"2024-01-05", u"ann@x.org", u"#1 | #2", u"+44 * 2 & more",
        u"O'Brien", u"'" };
    const auto Normalized = [](const String& t) {
        String r;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == u'\r' || t[i] == u'\n') {
                r += u"\r\n";
                if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                    ++i;
            } else
                r += t[i];
        }
        return r;
    };
    const std::size_t Kinds = Texts.size();
    TTable Rows, WithEmptyColumn;
    // Each text as first, middle and last field of a record; and the same
    // with an empty last column.
    for (std::size_t i = 0; i < Kinds; ++i) {
        Rows.push_back({ Texts[i], Texts[(i + 1) % Kinds], Texts[(i + 2) % Kinds] });
        WithEmptyColumn.push_back(Rows.back());
        WithEmptyColumn.back().push_back(String());
    }
    // Lines that agree on more of another candidate than of ",", with
    // apostrophes, which open a quoted stretch for the guess; a file of one
    // such line; one column.
    const TTable Listing = { { u"O'Brien", u"2024-01-05", u"555-1234-0", u"ann@x.org" },
        { u"D'Arcy", u"2024-01-09", u"555-9876-1", u"bob@y.org" }, { u"Li", u"2023-12-31", u"+1-555-0100", u"c@z.org" } };
    const TTable OneLine = { { u"2024-01-05", u"555-1234", u"Ann" } };
    const TTable OneColumn = { { u"2024-01-05" }, { u"a;b;c" }, { u"plain" } };
    struct TSettings {
        Char Delimiter;
        bool Trim, QuoteEmpty;
        const TTable* Table;
    };
    const TSettings Settings[] = { { u',', true, true, &Rows }, { CurrencySign, true, true, &Rows },
        { u',', false, false, &Rows }, { u',', true, true, &WithEmptyColumn }, { u',', false, false, &WithEmptyColumn },
        { 0, true, true, &Rows }, { 0, false, false, &WithEmptyColumn }, { 0, true, true, &Listing },
        { 0, true, true, &OneLine }, { 0, true, true, &OneColumn }, { u';', true, true, &Rows },
        { u'\t', true, true, &Rows }, { u'|', false, true, &Rows }, { u'-', true, true, &Rows },
        { u'-', true, true, &Listing } };
    for (const TSettings& S : Settings) {
        SCOPED_TRACE(std::to_string(int(S.Delimiter)) + (S.Trim ? " trim" : "") + (S.QuoteEmpty ? " quote-empty" : "")
            + " columns " + std::to_string(S.Table->front().size()) + " lines " + std::to_string(S.Table->size()));
        const TTable& Table = *S.Table;
        const int Cols = int(Table.front().size());
        const int n = int(Table.size());
        Fill(Table);
        G.SetDelimiter(S.Delimiter);
        G.SetCSVTrimSpaces(S.Trim);
        G.SetQuoteEmptyCells(S.QuoteEmpty);
        const fs::path File = Dir / "round.csv";
        G.SaveToCSV(P(File), true);
        const auto ExpectRowsBack = [&](const std::function<void()>& LoadBack) {
            G.SetRowCount(1);
            G.SetColCount(1);
            G.SetCells(0, 0, u"");
            LoadBack();
            ASSERT_EQ(G.GetRowCount(), n);
            ASSERT_EQ(G.GetColCount(), Cols);
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < Cols; ++c)
                    EXPECT_EQ(G.GetGridCell(c, r), Normalized(Table[std::size_t(r)][std::size_t(c)])) << r << "," << c;
        };
        ExpectRowsBack([&] { G.LoadFromCSV(P(File)); });
        // The same bytes from memory, read from the stream's position on.
        const std::string Skipped = "not this line\r\n";
        const std::string Bytes = Skipped + ReadBytes(File);
        TBytesStream Stream(TBytes(Bytes.begin(), Bytes.end()));
        Stream.Seek(Int64(Skipped.size()), TSeekOrigin::soBeginning);
        ExpectRowsBack([&] { G.LoadFromCSVStream(Stream, 0, 0); });
        EXPECT_EQ(Stream.GetPosition(), Int64(Bytes.size()));
    }
}

// A handler that raises stops the load: what was read stays, the grid's
// own state is back, and the caller gets the exception.
// Without the hidden cells the fields fill the shown columns, as they were
// written, and the hidden column keeps its text; a longer record adds
// columns after it.
TEST_F(CsvGrid, LoadWithAHiddenColumnFillsTheShownColumns)
{
    struct Case {
        const char* Name;
        String Text;
        std::vector<String> Row;
    } const Cases[] = {
        { "as wide as the view", u"x,z\r\n", { u"x", u"b", u"z" } },
        { "wider than the view", u"x,z,w\r\n", { u"x", u"b", u"z", u"w" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        G.UnHideColumnsAll();
        Fill({ { u"a", u"b", u"c" } });
        G.HideColumn(1);
        G.SetDelimiter(u',');
        Load(c.Text);
        G.UnHideColumnsAll();
        EXPECT_EQ(Cells(int(c.Row.size())), (TTable { c.Row }));
    }
}

TEST_F(CsvGrid, LoadHandlerRaisingStopsTheLoadCleanly)
{
    G.SetRowCount(20);
    G.SetCells(0, 15, u"old");
    G.OnLoadCell = [](TObject*, int ACol, int ARow, String& Value) {
        if (ARow == 2 && ACol == 1)
            throw Exception(u"refused");
        Value += u"!";
    };
    try {
        Load(u"a;b\r\nc;d\r\ne;f\r\ng;h\r\n");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, u"refused");
    }
    EXPECT_EQ(G.GetDelimiter(), Char(0));
    EXPECT_EQ(G.GetUpdateCount(), 0);
    EXPECT_EQ(Cells(), (TTable { { u"a!", u"b!" }, { u"c!", u"d!" }, { u"e!", u"" } }));
}

TEST_F(CsvGrid, SaveHandlerRaisingLeavesTheFileAsItWas)
{
    const fs::path File = Dir / "kept.csv";
    WriteBytes(File, "older\r\n");
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    G.OnSaveCell = [](TObject*, int ACol, int ARow, String&) {
        if (ACol == 1 && ARow == 1)
            throw Exception(u"refused");
    };
    EXPECT_THROW(G.SaveToCSV(P(File), true), Exception);
    EXPECT_EQ(ReadBytes(File), "older\r\n");
    EXPECT_EQ(G.GetUpdateCount(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.path()), fs::directory_iterator()), 1) << "no file left over";

    G.OnSaveCell = [](TObject*, int, int, String& Value) { Value = u"<" + Value + u">"; };
    G.SaveToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "<a>,<b>\r\n<c>,<d>\r\n");
    EXPECT_THROW(G.SaveToCSV(P(Dir / "no" / "such" / "folder.csv"), false), EFCreateError);
}

// An append adds bytes after the file's own and changes none of them: the
// new lines go in the encoding asked for where the file reads them so
// (US-ASCII after UTF-8: "?" for what it lacks), else in the file's own
// (UTF-16 after UTF-16, whatever was asked). A file of bytes that are no
// text in the encoding it is read in is left alone.
TEST_F(CsvGrid, AppendKeepsOlderBytesOrRefusesAFileItCannotRead)
{
    const fs::path File = Dir / "append.csv";
    WriteBytes(File, "\xEF\xBB\xBF" "\"Zürich\",1\r\n");
    Fill({ { u"Genève", u"2" } });
    G.AppendToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "\xEF\xBB\xBF" "\"Zürich\",1\r\nGen?ve,2\r\n");

    G.AppendToCSV(P(File), true);
    EXPECT_EQ(ReadBytes(File), "\xEF\xBB\xBF" "\"Zürich\",1\r\nGen?ve,2\r\nGenève,2\r\n");

    const std::string Utf16 = std::string("\xFF\xFE" "a\0,\0" "1\0\n\0", 10);
    WriteBytes(File, Utf16);
    G.AppendToCSV(P(File), TEncoding::UTF8());
    const TBytes Bytes = TEncoding::Unicode()->GetBytes(u"Genève,2\n");
    EXPECT_EQ(ReadBytes(File), Utf16 + std::string(Bytes.begin(), Bytes.end()));

    // Bytes that are no text in the encoding they are read in.
    WriteBytes(File, "Z\xFCrich,1\r\n");
    EXPECT_THROW(G.AppendToCSV(P(File), TEncoding::UTF8()), ERirEvozError);
    EXPECT_EQ(ReadBytes(File), "Z\xFCrich,1\r\n");

    // A new file, and an empty one, are written as a save writes them.
    G.AppendToCSV(P(Dir / "new.csv"), false);
    EXPECT_EQ(ReadBytes(Dir / "new.csv"), "Gen?ve,2\r\n");
    WriteBytes(File, "");
    G.AppendToCSV(P(File), true);
    EXPECT_EQ(ReadBytes(File), "\xEF\xBB\xBF" "Genève,2\r\n");
}

// The older lines stay byte for byte, their line breaks too (a lone LF
// inside a quoted field of a CR LF file among them), and the new lines end
// as the file's records end (LF after LF, CR after CR); a file whose last
// line has no break gets one first. Under the last-row footer the grid's
// own marked footer's line at the end goes, and the bytes before it stay.
// Read back, the appended record is the last one. A file whose last record
// runs to its end inside a quoted field (a file cut off) would read the
// appended lines as that field's text: the append is refused with the file
// as it was. Quotes closed over several lines, or doubled inside a field,
// take the append; so does a file the grid reads line by line
// (CSVMultilineCellImport off), whose records end at each line's end.
TEST(GridLoads, AnAppendAddsBytesAfterTheFilesOwn)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "older.csv";
    const struct {
        const char* Name;
        bool Footed;
        std::string Older;
        std::string Added; // empty: the append is refused
        std::size_t KeptBytes = std::string::npos; // of Older, when not all
        bool Joined = true; // CSVMultilineCellImport
    } Cases[] = {
        { "LF lines", false, "a,1\nb,2\n", "d,4\n" },
        { "a lone LF in a quoted field, CR LF lines", false, "h1,h2\r\na,\"x\ny\"\r\nb,c\r\n", "d,4\r\n" },
        { "a lone LF in a quoted field, LF lines", false, "h1,h2\na,\"x\ny\"\nb,c\n", "d,4\n" },
        { "a CR LF in a quoted field of the last record, LF lines", false, "a,1\nb,\"x\r\ny\"\n", "d,4\n" },
        { "no break after the last line", false, "a,1\nb,2", "\nd,4\n" },
        { "one line and no break", false, "a,1", "\r\nd,4\r\n" },
        { "CR lines", false, "a,1\rb,2\r", "d,4\r" },
        { "a byte-order mark", false, "\xEF\xBB\xBF" "a,1\n", "d,4\n" },
        { "a file written elsewhere under the footer", true, "a,\"x\ny\"\nsum,9\n", "d,4\n\x1e\ntotal,4.00\n" },
        { "the grid's own LF file under the footer", true, "a,1\n\x1e\ntotal,1.00\n", "d,4\n\x1e\ntotal,4.00\n", 4 },
        { "its footer's line over two lines", true, "a,1\n\x1e\n\"sum\nof\",1.00\n", "d,4\n\x1e\ntotal,4.00\n", 4 },
        { "a field cut off, lines after it", false, "h1,h2\na,\"unterminated\nb,c\n", "" },
        { "a field cut off at the end, no break", false, "a,1\nb,\"cut", "" },
        { "an open field after one closed over two lines", false, "a,\"x\ny\"\nb,\"open\n", "" },
        { "doubled quotes inside a field", false, "a,\"say \"\"hi\"\"\"\n", "d,4\n" },
        { "a field cut off, read line by line", false, "h1,h2\na,\"unterminated\nb,c\n", "d,4\n",
            std::string::npos, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr);
        G.SetFixedRows(0);
        G.SetFixedCols(0);
        G.SetColCount(2);
        G.SetRowCount(C.Footed ? 2 : 1);
        G.SetCellEx(0, 0, u"d");
        G.SetCellEx(1, 0, u"4");
        if (C.Footed) {
            G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
            G.GetFloatingFooter()->SetVisible(true);
            G.GetFloatingFooter()->SetColumnCalc(1, acSUM);
            G.SetCellEx(0, 1, u"total");
            G.CalcFooter(-1);
        }
        G.SetCSVMultilineCellImport(C.Joined);
        WriteBytes(File, C.Older);
        if (C.Added.empty()) {
            try {
                G.AppendToCSV(P(File), false);
                ADD_FAILURE() << "appended";
            } catch (const ERirEvozError& E) {
                EXPECT_TRUE(E.Message.ends_with(u"; nothing was appended")) << StringToUtf8(E.Message);
            }
            EXPECT_EQ(ReadBytes(File), C.Older);
            continue;
        }
        G.AppendToCSV(P(File), false);
        EXPECT_EQ(ReadBytes(File), C.Older.substr(0, C.KeptBytes) + C.Added);
        G.LoadFromCSV(P(File));
        const int Last = G.GetRowCount() - (C.Footed ? 2 : 1);
        EXPECT_EQ(G.GetCellEx(0, Last), u"d");
        EXPECT_EQ(G.GetCellEx(1, Last), u"4");
    }
}

TEST_F(CsvGrid, ProgressInPercentAndInsertingAfterTheLastRow)
{
    std::vector<int> Reported;
    std::vector<int> RowCounts;
    G.OnFileProgress = [&](TObject*, std::int16_t Progress) {
        Reported.push_back(Progress);
        RowCounts.push_back(G.GetRowCount());
    };
    G.SetDelimiter(u',');
    Load(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    EXPECT_EQ(Reported, (std::vector<int> { 12, 25, 38, 50, 62, 75, 88, 100 }));
    EXPECT_EQ(RowCounts.front(), 8) << "sized once before the first record";

    Reported.clear();
    Fill({ { u"only" } });
    G.SaveToCSV(P(Dir / "one.csv"), false);
    EXPECT_EQ(Reported, (std::vector<int> { 100 }));

    G.OnFileProgress = nullptr;
    const fs::path File = Dir / "more.csv";
    WriteBytes(File, "x,y\r\n");
    G.InsertFromCSV(P(File));
    EXPECT_EQ(Cells(), (TTable { { u"only", u"" }, { u"x", u"y" } }));
}

// A load that fills fewer rows than the grid shows cuts the rest as a
// removal does: a row hidden after them keeps its texts and stands behind
// the rows left, and no flag or text of a cut row comes back on a row
// added later. The same for every reader that sets the row count.
TEST(GridLoads, RowsALoadCutsGoAsRemovedRowsGo)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "four").string());
    const struct {
        const char* Name;
        TTrip How;
    } Cases[] = {
        { "CSV", TTrip::CSV },
        { "XML", TTrip::XML },
        { "text file", TTrip::TextFile },
        { "text stream", TTrip::TextStream },
        { "cell file", TTrip::CellFile },
        { "workbook", TTrip::Workbook },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr), Other(nullptr);
        for (TDedOzovedUrad* Grid : { &G, &Other }) {
            Grid->SetFixedCols(0);
            Grid->SetColCount(2);
            Grid->SetRowCount(Grid == &G ? 8 : 4);
            for (int r = 0; r < Grid->GetRowCount(); ++r) {
                Grid->SetCellEx(0, r, (Grid == &G ? u"k" : u"m") + IntToStr(r));
                Grid->SetCellEx(1, r, (Grid == &G ? u"r" : u"n") + IntToStr(r));
            }
        }
        G.SetRowEnabled(5, false);
        G.SetRowModified(4, true);
        G.HideRow(6);
        SaveAndLoad(C.How, Other, G, File);
        EXPECT_EQ(G.GetRowCount(), 4);
        ASSERT_EQ(G.NumHiddenRows(), 1);
        EXPECT_EQ(G.GetCellsEx(1, 4), u"r6");
        G.UnHideRowsAll();
        G.SetRowCount(7);
        std::vector<String> Texts;
        for (int r = 0; r < 7; ++r) {
            Texts.push_back(G.GetCellEx(1, r));
            EXPECT_TRUE(G.GetRowEnabled(r)) << r;
            EXPECT_FALSE(G.GetRowModified(r)) << r;
        }
        EXPECT_EQ(Texts, (std::vector<String> { u"n0", u"n1", u"n2", u"n3", u"r6", u"", u"" }));
    }
}

// A load writes the data rows alone: the floating footer's row, or a
// preview footer's spare row, stays the last row below the rows read,
// whether the file holds fewer records than the grid or more. With the
// fixed lines saved the file holds the footer's row as its last line, and a
// grid read back from its own file is the grid it was.
TEST(GridLoads, TheFootersRowStaysBelowTheRowsRead)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "other").string());
    const struct {
        const char* Name;
        TTrip How;
    } Cases[] = {
        { "CSV", TTrip::CSV },
        { "XML", TTrip::XML },
        { "fixed width", TTrip::FixedWidth },
        { "text file", TTrip::TextFile },
        { "text stream", TTrip::TextStream },
        { "cell file", TTrip::CellFile },
        { "workbook", TTrip::Workbook },
    };
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview, fsCustomPaint })
        for (const int Records : { 2, 6 })
            for (const auto& C : Cases) {
                SCOPED_TRACE(std::string(C.Name) + ", style " + std::to_string(int(Style)) + ", "
                    + std::to_string(Records) + " records");
                const bool Fixed = Style == fsFixedLastRow;
                TDedOzovedUrad G(nullptr), Other(nullptr);
                for (TDedOzovedUrad* Grid : { &G, &Other }) {
                    Grid->SetFixedCols(0);
                    Grid->SetFixedRows(0);
                    Grid->SetColCount(2);
                    Grid->SetRowCount(Grid == &G ? 4 : Records);
                    for (int r = 0; r < Grid->GetRowCount(); ++r) {
                        Grid->SetCellEx(0, r, (Grid == &G ? u"k" : u"m") + IntToStr(r));
                        Grid->SetCellEx(1, r, (Grid == &G ? u"r" : u"n") + IntToStr(r));
                    }
                }
                if (Fixed)
                    G.SetCellEx(0, 3, u"foot");
                G.GetFloatingFooter()->SetFooterStyle(Style);
                G.GetFloatingFooter()->SetVisible(true);
                // The data rows: the fixed style's footer takes the last row,
                // a preview style adds its spare row.
                ASSERT_EQ(G.GetRowCount(), Fixed ? 4 : 5);
                SaveAndLoad(C.How, G, G, File);
                EXPECT_EQ(G.GetRowCount(), Fixed ? 4 : 5);
                EXPECT_EQ(G.GetCellEx(0, 3), Fixed ? u"foot" : u"k3");
                EXPECT_EQ(G.GetCellEx(1, 3), u"r3");
                if (!Fixed) {
                    EXPECT_EQ(G.GetCellEx(1, 4), u""); // the spare row
                }
                G.SetSaveFixedCells(false);
                // The last row's flags (kept by stored row) go with it.
                G.SetRowModified(G.GetRowCount() - 1, true);
                G.SetRowEnabled(G.GetRowCount() - 1, false);
                SaveAndLoad(C.How, Other, G, File);
                // A fixed-width file keeps the rows past its records.
                const int Data = std::string(C.Name) == "fixed width" ? std::max(Records, Fixed ? 3 : 4) : Records;
                EXPECT_EQ(G.GetRowCount(), Data + 1);
                if (G.GetRowCount() != Data + 1)
                    continue;
                EXPECT_TRUE(G.GetRowModified(Data));
                EXPECT_FALSE(G.GetRowEnabled(Data));
                for (int r = 0; r < Records; ++r) {
                    EXPECT_EQ(G.GetCellEx(1, r), u"n" + IntToStr(r)) << r;
                    EXPECT_FALSE(G.GetRowModified(r)) << r;
                    EXPECT_TRUE(G.GetRowEnabled(r)) << r;
                }
                EXPECT_EQ(G.GetCellEx(0, Data), Fixed ? u"foot" : u"");
                EXPECT_EQ(G.GetCellEx(1, Data), Fixed ? u"r3" : u"");
                EXPECT_EQ(G.GetFixedFooters(), Fixed ? 1 : 0);
                G.GetFloatingFooter()->SetVisible(false);
                EXPECT_EQ(G.GetRowCount(), Fixed ? Data + 1 : Data);
            }
}

// With the fixed lines the last line of a file of the grid's own is the
// footer's row's: a longer file fills the data rows with its other lines,
// each in its own row, and its last line lands in the footer's row at the
// new end. An XML list's last record and a workbook's last row go there
// only where the file says it holds the footer's line, which a grid without
// the footer does not say: read under the footer, that file's last record
// is a record like any other.
TEST(GridLoads, ALongerFileFillsTheDataRowsAndItsLastLineTheFootersRow)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "other").string());
    const struct {
        const char* Name;
        TTrip How;
        bool LastIsRecord { false };
    } Cases[] = {
        { "XML", TTrip::XML, true },
        { "fixed width", TTrip::FixedWidth },
        { "text file", TTrip::TextFile },
        { "cell file", TTrip::CellFile },
        { "workbook", TTrip::Workbook, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr), Other(nullptr);
        for (TDedOzovedUrad* Grid : { &G, &Other }) {
            Grid->SetFixedCols(0);
            Grid->SetFixedRows(0);
            Grid->SetColCount(2);
            Grid->SetRowCount(Grid == &G ? 4 : 7);
            for (int r = 0; r < Grid->GetRowCount(); ++r) {
                Grid->SetCellEx(0, r, (Grid == &G ? u"k" : u"m") + IntToStr(r));
                Grid->SetCellEx(1, r, (Grid == &G ? u"r" : u"n") + IntToStr(r));
            }
        }
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        SaveAndLoad(C.How, Other, G, File);
        ASSERT_EQ(G.GetRowCount(), C.LastIsRecord ? 8 : 7);
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(G.GetCellEx(1, r), u"n" + IntToStr(r)) << r;
    }
}

// Records inserted from a CSV file come after the last data row, whatever
// the footer's style: the footer's row, or a preview's spare row, stays
// the one row below them, and the data rows are the old ones and the
// records, nothing more.
TEST(GridLoads, InsertedRecordsComeBetweenTheDataAndTheFooter)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "more.csv";
    WriteBytes(File, "x0,y0\r\nx1,y1\r\n");
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint }) {
        SCOPED_TRACE("style " + std::to_string(int(Style)));
        const bool Fixed = Style == fsFixedLastRow;
        TDedOzovedUrad G(nullptr);
        G.SetFixedCols(0);
        G.SetFixedRows(0);
        G.SetColCount(2);
        G.SetRowCount(3);
        for (int r = 0; r < 3; ++r) {
            G.SetCellEx(0, r, u"k" + IntToStr(r));
            G.SetCellEx(1, r, u"r" + IntToStr(r));
        }
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        // The data rows: the last-row style's footer takes the last row.
        const int Data = Fixed ? 2 : 3;
        // The footer's row carries looks, a check box and flags, which go
        // with it; the records come as rows of their own.
        G.GetShowModified()->SetEnabled(true);
        if (Fixed) {
            G.SetColors(0, 2, TColor(0x0000FF));
            G.AddCheckBox(1, 2, true, false);
            G.SetRowModified(2, true);
            G.SetRowEnabled(2, false);
        }
        G.InsertFromCSV(P(File));
        ASSERT_EQ(G.GetRowCount(), Data + 2 + 1);
        for (int r = 0; r < Data; ++r)
            EXPECT_EQ(G.GetCellEx(1, r), u"r" + IntToStr(r)) << r;
        EXPECT_EQ(G.GetCellEx(0, Data), u"x0");
        EXPECT_EQ(G.GetCellEx(1, Data + 1), u"y1");
        EXPECT_EQ(G.GetCellEx(1, Data + 2), Fixed ? u"r2" : u"");
        if (Fixed) {
            EXPECT_EQ(G.GetColors(0, Data + 2), TColor(0x0000FF));
            bool State = false;
            EXPECT_TRUE(G.GetCheckBoxState(1, Data + 2, State));
            EXPECT_TRUE(State);
            EXPECT_TRUE(G.GetRowModified(Data + 2));
            EXPECT_FALSE(G.GetRowEnabled(Data + 2));
        }
        for (const int r : { Data, Data + 1 }) {
            EXPECT_FALSE(G.GetRowModified(r)) << r;
            EXPECT_TRUE(G.GetRowEnabled(r)) << r;
        }
        EXPECT_EQ(G.GetFixedFooters(), Fixed ? 1 : 0);
        G.GetFloatingFooter()->SetVisible(false);
        EXPECT_EQ(G.GetRowCount(), Data + 2 + (Fixed ? 1 : 0));
    }
}

// With the fixed lines saved, a grid under the last-row footer writes the
// footer's row as the file's last line; read back into a footed grid that
// line goes to the footer's row again, whether the file holds fewer data
// rows than the grid or more: no data row takes the footer's text and the
// footer keeps no record. The footer's row keeps its own flags: a data row
// selected where the footer's row comes to stand leaves it unselected (a
// cut of the selected rows took the footer's texts), and its calculation.
TEST(GridLoads, TheFootersLineGoesBackToTheFootersRow)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "footed").string());
    const struct {
        const char* Name;
        TTrip How;
        int Down { 0 }; // rows the file's lines land below their own
    } Cases[] = {
        { "CSV", TTrip::CSV },
        { "CSV stream", TTrip::CSVStream },
        { "XML", TTrip::XML },
        // Each record with fields opens a row below the row before: the
        // header's line lands in the first data row, the grid's own header
        // row staying as it was; the last line still goes to the footer.
        { "XML, a row per level", TTrip::XMLLevels, 1 },
        { "text file", TTrip::TextFile },
        { "text stream", TTrip::TextStream },
        { "cell file", TTrip::CellFile },
    };
    for (const int Records : { 2, 4, 7 })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + ", " + std::to_string(Records) + " data rows saved");
            TDedOzovedUrad G(nullptr), Other(nullptr);
            for (TDedOzovedUrad* Grid : { &G, &Other }) {
                const bool Saved = Grid == &Other;
                Grid->SetFixedCols(0);
                Grid->SetColCount(3);
                Grid->SetRowCount(1 + (Saved ? Records : 4) + 1);
                Grid->SetCellEx(0, 0, u"h0");
                Grid->SetCellEx(1, 0, u"h1");
                Grid->SetCellEx(2, 0, u"hx");
                for (int r = 1; r < Grid->GetRowCount(); ++r) {
                    Grid->SetCellEx(0, r, (Saved ? u"m" : u"k") + IntToStr(r));
                    Grid->SetCellEx(1, r, (Saved ? u"n" : u"r") + IntToStr(r));
                    Grid->SetCellEx(2, r, IntToStr(Saved ? r : 10 * r));
                }
                const int Last = Grid->GetRowCount() - 1;
                Grid->SetCellEx(0, Last, Saved ? u"total" : u"sum");
                Grid->SetCellEx(1, Last, Saved ? u"9" : u"8");
                Grid->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                Grid->GetFloatingFooter()->SetVisible(true);
            }
            G.GetFloatingFooter()->SetColumnCalc(2, acSUM);
            G.GetMouseActions()->SetDisjunctRowSelect(true);
            G.SetRowSelect(std::min(1 + Records + C.Down, 4), true);
            SaveAndLoad(C.How, Other, G, File);
            const int Footer = 1 + C.Down + Records;
            EXPECT_EQ(G.GetRowCount(), Footer + 1);
            if (G.GetRowCount() != Footer + 1)
                continue;
            if (C.Down > 0) {
                EXPECT_EQ(G.GetCellEx(0, 1), u"h0");
            }
            for (int r = 1; r <= Records; ++r) {
                EXPECT_EQ(G.GetCellEx(0, r + C.Down), u"m" + IntToStr(r)) << r;
                EXPECT_EQ(G.GetCellEx(1, r + C.Down), u"n" + IntToStr(r)) << r;
            }
            EXPECT_EQ(G.GetCellEx(0, Footer), u"total");
            EXPECT_EQ(G.GetCellEx(1, Footer), u"9");
            EXPECT_EQ(G.GetCellEx(2, Footer), IntToStr(Records * (Records + 1) / 2) + u".00");
            EXPECT_FALSE(G.GetRowSelect(Footer));
            EXPECT_EQ(G.GetFixedFooters(), 1);
        }
}

// The grid marks the last-row footer's line in its CSV file with a line
// holding the ASCII record separator alone, and a load takes a file's last
// line for the footer's only where it is so marked: a file written
// elsewhere keeps every record in a data row, an empty line too (a blank
// line before a totals line, a blank first line), the footer's row
// (calculated again) below them. A grid without that footer reads the
// marked line as the record it is, and no grid reads the mark as one. An
// insert takes the marked line for a record too.
TEST(GridLoads, OnlyTheLineTheGridMarkedGoesToTheFootersRow)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "records.csv";
    auto FootedGrid = [](TDedOzovedUrad& G, int FixedRows) {
        G.SetFixedCols(0);
        G.SetFixedRows(FixedRows);
        G.SetColCount(2);
        G.SetRowCount(FixedRows + 2);
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        G.GetFloatingFooter()->SetColumnCalc(1, acSUM);
        G.SetCellEx(0, G.GetRowCount() - 1, u"total");
    };
    const struct {
        const char* Name;
        int FixedRows;
        std::string Bytes;
        std::vector<std::pair<String, String>> Rows; // after the fixed rows, the footer's last
    } Cases[] = {
        { "a file written elsewhere", 0, "a,1\r\nb,2\r\nc,3\r\nd,4\r\n",
            { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" }, { u"d", u"4" }, { u"total", u"10.00" } } },
        { "with a header line", 1, "h,n\r\na,1\r\nb,2\r\n", { { u"a", u"1" }, { u"b", u"2" }, { u"total", u"3.00" } } },
        { "one record", 0, "a,5", { { u"a", u"5" }, { u"total", u"5.00" } } },
        { "an empty line before the last", 0, "a,1\r\n\r\nsum,9\r\n",
            { { u"a", u"1" }, { u"", u"" }, { u"sum", u"9" }, { u"total", u"10.00" } } },
        { "an empty first line", 0, "\r\nx,5\r\n", { { u"", u"" }, { u"x", u"5" }, { u"total", u"5.00" } } },
        { "an empty line at the end", 0, "a,1\r\nb,2\r\n\r\n",
            { { u"a", u"1" }, { u"b", u"2" }, { u"", u"" }, { u"total", u"3.00" } } },
        // The empty line an older version marked its footer's line with:
        // that line comes in as a record.
        { "an older version's own file", 1, "h,\"\"\r\n\"\",7\r\n\r\ntotal,99\r\n",
            { { u"", u"7" }, { u"", u"" }, { u"total", u"99" }, { u"total", u"106.00" } } },
    };
    for (const auto& C : Cases)
        for (const bool FromStream : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (FromStream ? ", stream" : ", file"));
            TDedOzovedUrad G(nullptr);
            FootedGrid(G, C.FixedRows);
            WriteBytes(File, C.Bytes);
            if (FromStream) {
                TFileStream S(P(File), fmOpenRead | fmShareDenyNone);
                G.LoadFromCSVStream(S);
            } else {
                G.LoadFromCSV(P(File));
            }
            std::vector<std::pair<String, String>> Rows;
            for (int r = C.FixedRows; r < G.GetRowCount(); ++r)
                Rows.push_back({ G.GetCellEx(0, r), G.GetCellEx(1, r) });
            EXPECT_EQ(Rows, C.Rows);
        }

    // The grid's own file: the mark, and the line back in the footer's row.
    TDedOzovedUrad Own(nullptr);
    FootedGrid(Own, 1);
    Own.SetCellEx(0, 0, u"h");
    Own.SetCellEx(1, 1, u"7");
    Own.SetCellEx(1, 2, u"99");
    Own.SaveToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "h,\"\"\r\n\"\",7\r\n\x1e\r\ntotal,99\r\n");
    Own.SetCellEx(0, 2, u"other");
    Own.LoadFromCSV(P(File));
    ASSERT_EQ(Own.GetRowCount(), 3);
    EXPECT_EQ(Own.GetCellEx(0, 2), u"total");
    EXPECT_EQ(Own.GetCellEx(1, 2), u"7.00");

    TDedOzovedUrad Plain(nullptr);
    Plain.SetFixedCols(0);
    Plain.LoadFromCSV(P(File));
    ASSERT_EQ(Plain.GetRowCount(), 3);
    EXPECT_EQ(Plain.GetCellEx(1, 1), u"7");
    EXPECT_EQ(Plain.GetCellEx(0, 2), u"total");

    // Inserted, the marked line is a record as before, the mark none.
    Own.InsertFromCSV(P(File));
    std::vector<String> Firsts;
    for (int r = 0; r < Own.GetRowCount(); ++r)
        Firsts.push_back(Own.GetCellEx(0, r));
    EXPECT_EQ(Firsts, (std::vector<String> { u"h", u"", u"h", u"", u"total", u"total" }));

    // Without the fixed lines the footer's row is no line of a file the
    // grid reads back into it: a range that reaches it writes it as a
    // record, unmarked.
    TDedOzovedUrad Part(nullptr);
    FootedGrid(Part, 1);
    Part.SetCellEx(1, 1, u"7");
    Part.CalcFooter(-1);
    Part.SetSaveFixedCells(false);
    Part.SaveToCSV(P(File), TGridRect { 0, 1, 1, 2 }, false);
    EXPECT_EQ(ReadBytes(File), "\"\",7\r\ntotal,7.00\r\n");

    // A cell holding the mark alone is enclosed: read back, it is a record.
    TDedOzovedUrad One(nullptr);
    FootedGrid(One, 0);
    One.SetColCount(1);
    One.SetCellEx(0, 0, String(1, Char(0x1E)));
    One.SetCellEx(0, 1, u"end");
    One.SaveToCSV(P(File), false);
    One.SetCellEx(0, 0, u"x");
    One.LoadFromCSV(P(File));
    ASSERT_EQ(One.GetRowCount(), 2);
    EXPECT_EQ(One.GetCellEx(0, 0), String(1, Char(0x1E)));
    EXPECT_EQ(One.GetCellEx(0, 1), u"end");
}

// A report under the last-row footer whose rows before the footer's row are
// empty: its own CSV, read into a new grid set up as it is, brings back
// every row, the empty ones in their places and the footer's texts in the
// footer's row, under a decimal point or a decimal comma (the sum then
// needs quotes), with the hidden cells or without, from a file or a stream.
TEST(GridLoads, EmptyRowsBeforeTheFootersLineComeBack)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "report.csv").string());
    const struct {
        const char* Name;
        int FixedRows;
        std::vector<String> Amounts; // the data rows' amounts, "" for an empty row
    } Cases[] = {
        { "an empty row before the footer's", 1, { u"2", u"5", u"" } },
        { "two", 1, { u"2", u"", u"" } },
        { "an empty row alone", 1, { u"" } },
        { "no header row", 0, { u"2", u"" } },
    };
    for (const auto& C : Cases)
        for (const bool Comma : { false, true })
            for (const bool Hidden : { false, true })
                for (const bool FromStream : { false, true }) {
                    SCOPED_TRACE(std::string(C.Name) + (Comma ? ", decimal comma" : "")
                        + (Hidden ? ", hidden cells" : "") + (FromStream ? ", stream" : ""));
                    const struct TLocaleBack {
                        TFormatSettings Saved { ProcessFormatSettings() };
                        ~TLocaleBack() { ProcessFormatSettings() = Saved; }
                    } LocaleBack;
                    if (Comma) {
                        ProcessFormatSettings().DecimalSeparator = u',';
                        ProcessFormatSettings().ThousandSeparator = u'.';
                    }
                    const int Rows = C.FixedRows + int(C.Amounts.size()) + 1;
                    const auto Report = [&](TDedOzovedUrad& G) {
                        G.SetRowCount(Rows);
                        G.SetFixedRows(C.FixedRows);
                        G.SetSaveHiddenCells(Hidden);
                        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                        G.GetFloatingFooter()->SetVisible(true);
                        G.GetFloatingFooter()->SetColumnCalc(2, acSUM);
                    };
                    TDedOzovedUrad O(nullptr), G(nullptr);
                    Report(O);
                    Report(G);
                    G.SetRowCount(C.FixedRows + 2);
                    if (C.FixedRows > 0) {
                        O.SetCells(1, 0, u"Item");
                        O.SetCells(2, 0, u"Amount");
                    }
                    for (std::size_t k = 0; k < C.Amounts.size(); ++k)
                        if (!C.Amounts[k].empty()) {
                            O.SetCells(1, C.FixedRows + int(k), u"item" + IntToStr(int(k)));
                            O.SetCells(2, C.FixedRows + int(k), C.Amounts[k]);
                        }
                    O.SetCells(1, Rows - 1, u"Total");
                    O.CalcFooter(-1);
                    O.SaveToCSV(File, true);
                    if (FromStream) {
                        TFileStream S(File, fmOpenRead | fmShareDenyNone);
                        G.LoadFromCSVStream(S);
                    } else {
                        G.LoadFromCSV(File);
                    }
                    ASSERT_EQ(G.GetRowCount(), Rows);
                    for (int r = 0; r < Rows; ++r)
                        for (int c = 0; c < O.GetColCount(); ++c)
                            EXPECT_EQ(G.GetCells(c, r), O.GetCells(c, r)) << c << ", " << r;
                }
}

// An append under the last-row footer writes the footer's line, marked,
// after the rows it appends, in place of the file's old one: read back, the
// rows of every save are records and the footer's row stands below them,
// with no empty row and no old footer's line among them (one over two lines
// too). A grid without that footer appends after the lines as they are.
TEST(GridLoads, AnAppendUnderTheFooterMovesTheFootersLineToTheEnd)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "appended.csv";
    using TRows = std::vector<std::pair<String, String>>;
    struct TSave {
        bool Footed;
        TRows Records;
    };
    const auto MakeGrid = [](TDedOzovedUrad& G, bool Footed, bool Multiline) {
        G.SetFixedCols(0);
        G.SetFixedRows(0);
        G.SetColCount(2);
        G.SetMultilinecells(Multiline);
        if (!Footed)
            return;
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        G.GetFloatingFooter()->SetColumnCalc(1, acSUM);
    };
    const String Total = u"total";
    const String TwoLines = u"sum of\r\nall";
    const struct {
        const char* Name;
        std::vector<TSave> Saves; // the first saved, the others appended
        bool Multiline;           // the footer's text over two lines
        bool LoadFooted;
        TRows Rows;
    } Cases[] = {
        { "saved, then appended", { { true, { { u"a", u"1" }, { u"b", u"2" } } }, { true, { { u"c", u"3" } } } },
            false, true, { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" }, { Total, u"6.00" } } },
        { "appended twice", { { true, { { u"a", u"1" } } }, { true, { { u"b", u"2" } } }, { true, { { u"c", u"3" } } } },
            false, true, { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" }, { Total, u"6.00" } } },
        { "the footer's line over two lines", { { true, { { u"a", u"1" } } }, { true, { { u"b", u"2" } } } }, true,
            true, { { u"a", u"1" }, { u"b", u"2" }, { TwoLines, u"3.00" } } },
        { "appended by a grid without the footer", { { true, { { u"a", u"1" } } }, { false, { { u"b", u"2" } } } },
            false, false, { { u"a", u"1" }, { Total, u"1" }, { u"b", u"2" } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::filesystem::remove(File);
        for (std::size_t k = 0; k < C.Saves.size(); ++k) {
            const TSave& Save = C.Saves[k];
            TDedOzovedUrad G(nullptr);
            MakeGrid(G, Save.Footed, C.Multiline);
            const int Records = int(Save.Records.size());
            G.SetRowCount(Records + (Save.Footed ? 1 : 0));
            for (int r = 0; r < Records; ++r) {
                G.SetCellEx(0, r, Save.Records[std::size_t(r)].first);
                G.SetCellEx(1, r, Save.Records[std::size_t(r)].second);
            }
            if (Save.Footed) {
                G.SetCellEx(0, Records, C.Multiline ? TwoLines : Total);
                G.SetCellEx(1, Records, u"1");
            }
            if (k == 0)
                G.SaveToCSV(P(File), false);
            else
                G.AppendToCSV(P(File), false);
        }
        TDedOzovedUrad Back(nullptr);
        MakeGrid(Back, C.LoadFooted, C.Multiline);
        Back.LoadFromCSV(P(File));
        TRows Rows;
        for (int r = 0; r < Back.GetRowCount(); ++r)
            Rows.push_back({ Back.GetCellEx(0, r), Back.GetCellEx(1, r) });
        EXPECT_EQ(Rows, C.Rows);
    }

    // A file written elsewhere keeps every line, an empty one before its
    // last record too; the rows come after them, the footer's line last.
    WriteBytes(File, "a,1\r\nb,2\r\n\r\nc,3\r\n");
    TDedOzovedUrad G(nullptr);
    MakeGrid(G, true, false);
    G.SetRowCount(2);
    G.SetCellEx(0, 0, u"d");
    G.SetCellEx(1, 0, u"4");
    G.SetCellEx(0, 1, Total);
    G.CalcFooter(-1);
    G.AppendToCSV(P(File), false);
    EXPECT_EQ(ReadBytes(File), "a,1\r\nb,2\r\n\r\nc,3\r\nd,4\r\n\x1e\r\ntotal,4.00\r\n");
}

// A row without height is no line of the saved CSV file: read back, the
// records pass over it and it keeps its texts, so the grid is the grid it
// was (the records moved up over it and the last rows were cut). The same
// with a progress handler, which sizes the grid before reading.
TEST(GridLoads, RowsWithoutHeightKeepTheirTextsThroughTheirOwnCSV)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "suppressed.csv").string());
    for (const bool Progress : { false, true })
        for (const std::vector<int>& Suppressed : std::vector<std::vector<int>> { { 2 }, { 1, 4 }, { 5 }, { 4, 5 } }) {
            SCOPED_TRACE(std::string(Progress ? "with" : "without") + " progress, first suppressed "
                + std::to_string(Suppressed[0]));
            TDedOzovedUrad G(nullptr);
            G.SetFixedCols(0);
            G.SetColCount(2);
            G.SetRowCount(6);
            std::vector<String> Before;
            for (int r = 0; r < 6; ++r) {
                G.SetCellEx(0, r, u"k" + IntToStr(r));
                G.SetCellEx(1, r, u"r" + IntToStr(r));
                Before.push_back(G.GetCellEx(1, r));
            }
            for (const int r : Suppressed)
                G.SuppressRow(r);
            if (Progress)
                G.OnFileProgress = [](TObject*, std::int16_t) {};
            G.SaveToCSV(File);
            G.LoadFromCSV(File);
            std::vector<String> After;
            for (int r = 0; r < G.GetRowCount(); ++r)
                After.push_back(G.GetCellEx(1, r));
            EXPECT_EQ(After, Before);
            for (const int r : Suppressed)
                EXPECT_TRUE(G.IsSuppressedRow(r)) << r;
        }
}

// The cell file brings each cell's looks: read under the last-row footer,
// its last line gives the footer's row the looks that line was saved with,
// a plain cell's where it had none, as the cleared data rows get theirs
// (the footer's cells kept their own colour); from a file or a stream,
// with fewer records than the rows or more, and a row out of view.
TEST(GridLoads, TheCellFilesLastLineBringsTheFootersRowItsLooks)
{
    testsupport::TempDir Dir;
    const String File = Utf8ToString((Dir / "footed.cells").string());
    const TColor Own = TColor(0x00FF00), Saved = TColor(0x0000FF);
    for (const bool FromStream : { false, true })
        for (const bool HiddenRow : { false, true })
            for (const int Records : { 2, 4, 7 })
                for (const bool SavedColoured : { false, true }) {
                    SCOPED_TRACE(std::string(FromStream ? "stream, " : "file, ") + std::to_string(Records) + " records"
                        + (HiddenRow ? ", a row hidden" : "") + (SavedColoured ? ", the saved footer coloured" : ""));
                    TDedOzovedUrad G(nullptr), Other(nullptr);
                    for (TDedOzovedUrad* Grid : { &G, &Other }) {
                        const bool IsOther = Grid == &Other;
                        Grid->SetFixedCols(0);
                        Grid->SetColCount(2);
                        Grid->SetRowCount(1 + (IsOther ? Records : 4) + 1);
                        for (int r = 0; r < Grid->GetRowCount(); ++r) {
                            Grid->SetCellEx(0, r, (IsOther ? u"m" : u"k") + IntToStr(r));
                            Grid->SetCellEx(1, r, (IsOther ? u"n" : u"r") + IntToStr(r));
                        }
                    }
                    if (SavedColoured)
                        Other.SetColors(1, Records + 1, Saved);
                    const TColor Plain = Other.GetColors(0, 1);
                    G.SetColors(1, 5, Own);
                    G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                    G.GetFloatingFooter()->SetVisible(true);
                    if (HiddenRow)
                        G.HideRow(2);
                    if (FromStream) {
                        TMemoryStream M;
                        Other.SaveToBinStream(M);
                        M.SetPosition(0);
                        G.LoadFromBinStream(M);
                    } else {
                        Other.SaveToBinFile(File);
                        G.LoadFromBinFile(File);
                    }
                    ASSERT_EQ(G.GetRowCount(), 1 + Records + 1);
                    const int Footer = G.GetRowCount() - 1;
                    EXPECT_EQ(G.GetCellEx(1, Footer), u"n" + IntToStr(Records + 1));
                    EXPECT_EQ(G.GetColors(1, Footer), SavedColoured ? Saved : Plain);
                }
}

// The check-all box a column of boxes puts in the fixed row is a plain box
// over the column's header: a file written with the fixed lines keeps the
// header's text, checked or not, an empty one too (not the box's state in
// its place), and reads it back as the header.
TEST_F(CsvGrid, TheCheckAllBoxLeavesTheHeaderTextInTheFile)
{
    for (const String& Header : { String(u"head"), String() })
        for (const bool Checked : { false, true }) {
            SCOPED_TRACE(StringToUtf8(Header) + (Checked ? " checked" : " unchecked"));
            G.SetFixedRows(1);
            G.GetMouseActions()->SetCheckAllCheck(true);
            Fill({ { u"id", Header }, { u"1", u"a" }, { u"2", u"b" } });
            G.AddCheckBoxColumn(1, Checked, false);
            ASSERT_TRUE(G.HasCheckBox(1, 0));
            const fs::path File = Dir / "checkall.csv";
            G.SetSaveFixedCells(true);
            G.SaveToCSV(P(File), false);
            G.RemoveCheckBoxColumn(1);
            G.LoadFromCSV(P(File));
            EXPECT_EQ(G.GetGridCell(1, 0), Header);
            EXPECT_EQ(G.GetGridCell(1, 1), u"a");
        }
}
