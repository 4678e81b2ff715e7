#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "foundation/LumJSONReader.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/automation/XMLDOMServer.h"
#include "platform/automation/XMLParse.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/support/Fixtures.h"
#include "tests/support/XMLEncodings.h"
#include "tests/grid/views/GridFileTest.h"

namespace fs = std::filesystem;
using namespace gridfiletest;

namespace {

struct XmlGrid : gridfiletest::TTextGridTest { };

// Another "Microsoft.XMLDOM" server: it hands every member on by name to the
// server it wraps and wraps the objects it answers with, so a reader gets
// the document through calls by name only.
class TForwardingDOM : public TAutoDispatch {
public:
    explicit TForwardingDOM(Variant Inner) : FInner(std::move(Inner)) { }

protected:
    std::span<const StringView> Names() const override
    {
        static const StringView Members[] = { u"async", u"load", u"parseError", u"errorCode", u"line", u"reason",
            u"documentElement", u"childNodes", u"attributes", u"length", u"item", u"nodeName", u"text",
            u"hasChildNodes" };
        return Members;
    }
    Variant DoInvoke(DISPID Id, WORD, std::span<const Variant> Args, const Variant* Value) override
    {
        const String Name(Names()[std::size_t(Id - 1)]);
        if (Value) {
            DispPut(FInner, Name, *Value);
            return {};
        }
        const Variant Result = Name == u"load" ? DispCall(FInner, Name, { Args[0] })
            : Args.empty()                     ? DispGet(FInner, Name)
                                               : DispGet(FInner, Name, { Args[0] });
        return VarToDispatch(Result) ? MakeDispatch<TForwardingDOM>(Result) : Result;
    }

private:
    Variant FInner;
};

// The forwarding server in the server's place while it lives.
struct TForwardingServer {
    TForwardingServer()
    {
        RegisterOleClass(u"Microsoft.XMLDOM",
            [] { return TComPtr<IDispatch>(new TForwardingDOM(Variant(XMLDOMDocumentFactory().get(), true))); });
    }
    ~TForwardingServer() { RegisterOleClass(u"Microsoft.XMLDOM", XMLDOMDocumentFactory); }
};

} // namespace

TEST_F(XmlGrid, WritesTheListAndReadsItBack)
{
    Fill({ { u"a1", u"b1" }, { u"a2", u"b2" } });
    const fs::path File = Dir / "list.xml";
    G.SaveToXML(P(File), u"list", u"row", nullptr);
    EXPECT_EQ(ReadBytes(File),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list emptycells=\"tagged\">\r\n"
        "<row>\r\n<FIELD0>a1</FIELD0>\r\n<FIELD1>b1</FIELD1>\r\n</row>\r\n"
        "<row>\r\n<FIELD0>a2</FIELD0>\r\n<FIELD1>b2</FIELD1>\r\n</row>\r\n</list>\r\n");
    TDedOzovedUrad Back { nullptr };
    Back.SetFixedRows(0);
    Back.SetFixedCols(0);
    Back.LoadFromXML(P(File));
    ASSERT_EQ(Back.GetRowCount(), 2);
    ASSERT_EQ(Back.GetColCount(), 2);
    EXPECT_EQ(Back.GetCellEx(1, 1), u"b2");
}

TEST_F(XmlGrid, TextsSurviveTheRoundTrip)
{
    // Two double quotes first, before any empty cell is written.
    const String Texts[] = { u"\"\"", u"A & B", u"&lt;b&gt;", u"<b> \"q\"", u"\u20AC and \u00E9", u"line1\r\nline2",
        u"\U0001F600", u"" };
    const int N = int(std::size(Texts));
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetRowCount(1);
    G.SetColCount(N);
    for (int c = 0; c < N; ++c)
        G.SetCellEx(c, 0, Texts[c]);
    for (const char16_t* Encoding : { u"ISO-8859-1", u"UTF-8", u"windows-1252" }) {
        SCOPED_TRACE(StringToUtf8(Encoding));
        G.SetXMLEncoding(Encoding);
        const fs::path File = Dir / "texts.xml";
        G.SaveToXML(P(File), u"list", u"row", nullptr, true);
        const std::string Bytes = ReadBytes(File);
        EXPECT_NE(Bytes.find("A &amp; B"), std::string::npos);
        EXPECT_NE(Bytes.find("&#8364;"), std::string::npos);
        EXPECT_NE(Bytes.find("encoding=\"" + StringToUtf8(Encoding) + "\""), std::string::npos);
        TDedOzovedUrad Back { nullptr };
        Back.SetFixedRows(0);
        Back.SetFixedCols(0);
        Back.LoadFromXML(P(File));
        ASSERT_EQ(Back.GetColCount(), N);
        for (int c = 0; c < N; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(Back.GetCellEx(c, 0), Texts[c]);
        }
    }
}

// Control characters, which XML holds not even as references, come back
// from the grid's own file: it writes them as "_x" and four digits and "_",
// a text's own run of that shape with its "_" so escaped, and says so on
// its list element. Without a control character the file is as before, and
// a file without that word (another program's, an older one) keeps such a
// run as it stands.
TEST_F(XmlGrid, ControlCharactersComeBackFromTheGridsOwnFile)
{
    const String Texts[] = { u"x\u0001y\u001fz", u"\v", u"a\fb", u"\u001b[0m", String(1, Char(0)) + u"n",
        u"_x0041_", u"_xABCD\u0001", u"_x005F_x0041_", u"tab\tand\r\nbreak" };
    const int N = int(std::size(Texts));
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetRowCount(1);
    G.SetColCount(N);
    for (int c = 0; c < N; ++c)
        G.SetCellEx(c, 0, Texts[c]);
    const fs::path File = Dir / "controls.xml";
    G.SaveToXML(P(File), u"list", u"row", nullptr, true);
    const std::string Bytes = ReadBytes(File);
    EXPECT_NE(Bytes.find("<list emptycells=\"quoted\" controls=\"_xHHHH_\">"), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("<FIELD0>x_x0001_y_x001F_z</FIELD0>"), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("<FIELD5>_x005F_x0041_</FIELD5>"), std::string::npos) << Bytes;
    TDedOzovedUrad Back { nullptr };
    Back.SetFixedRows(0);
    Back.SetFixedCols(0);
    Back.LoadFromXML(P(File));
    ASSERT_EQ(Back.GetColCount(), N);
    for (int c = 0; c < N; ++c)
        EXPECT_EQ(Back.GetCellEx(c, 0), Texts[c]) << c;

    // No control character: no word for it, and the run written as it is.
    G.SetColCount(1);
    G.SetCellEx(0, 0, u"_x0041_");
    G.SaveToXML(P(File), u"list", u"row", nullptr);
    EXPECT_EQ(ReadBytes(File),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list emptycells=\"tagged\">\r\n"
        "<row>\r\n<FIELD0>_x0041_</FIELD0>\r\n</row>\r\n</list>\r\n");
    Back.LoadFromXML(P(File));
    EXPECT_EQ(Back.GetCellEx(0, 0), u"_x0041_");

    // Another program's file keeps the run, whatever its list element says.
    WriteBytes(File, "<?xml version=\"1.0\"?>\r\n<list controls=\"_xHHHH_\"><row><a>_x0041_</a><b>x</b></row></list>");
    Back.LoadFromXML(P(File));
    EXPECT_EQ(Back.GetCellEx(0, 0), u"_x0041_");
}

TEST_F(XmlGrid, OldFilesAndEmptyCells)
{
    // Files written before "&" was escaped properly still load.
    WriteBytes(Dir / "old.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list>\r\n<row>\r\n"
                                "<FIELD0>A $amp; B</FIELD0>\r\n<FIELD1>\"\"</FIELD1>\r\n<FIELD2>x</FIELD2>\r\n</row>\r\n</list>\r\n");
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.LoadFromXML(P(Dir / "old.xml"));
    EXPECT_EQ(G.GetCellEx(0, 0), u"A & B");
    EXPECT_EQ(G.GetCellEx(1, 0), u"");
    EXPECT_EQ(G.GetCellEx(2, 0), u"x");

    // An empty cell keeps its place: an empty element, or two double
    // quotes when empty cells are exported quoted.
    Fill({ { u"a", u"", u"c" } });
    G.SaveToXML(P(Dir / "skip.xml"), u"list", u"row", nullptr, false);
    EXPECT_NE(ReadBytes(Dir / "skip.xml").find("<FIELD1></FIELD1>"), std::string::npos);
    G.SaveToXML(P(Dir / "keep.xml"), u"list", u"row", nullptr, true);
    EXPECT_NE(ReadBytes(Dir / "keep.xml").find("<FIELD1>&quot;&quot;</FIELD1>"), std::string::npos);

    EXPECT_THROW(G.LoadFromXML(P(Dir / "missing.xml")), Exception);
    WriteBytes(Dir / "bad.xml", "<list>\n<row><a>1</b></row></list>");
    try {
        G.LoadFromXML(P(Dir / "bad.xml"));
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message.starts_with(u"XMLDOM Parsing error ")) << StringToUtf8(E.Message);
        EXPECT_TRUE(E.Message.ends_with(u" on line 2")) << StringToUtf8(E.Message);
    }
    EXPECT_THROW(G.SaveToXML(P(Dir / "no" / "dir.xml"), u"list", u"row", nullptr), ERirEvozError);
}

// With the fixed lines a grid under the last-row footer saves the footer's
// row as its list's last record and says so on the list element; only a
// file that says so gives its last record to the footer's row of a grid
// with that footer. The grid's own file saved without the footer, one saved
// before the grid said so (its footer's line comes in as a record, which
// the footer sums again: nothing is lost), and a list from elsewhere
// (whatever its attributes) keep every record; a grid without the footer
// reads every record as one.
TEST_F(XmlGrid, OnlyAFileSavedUnderTheFooterGivesItsLastRecordToTheFootersRow)
{
    using TRows = TTwoColumns;
    const auto Saved = [&](bool Footed) {
        TDedOzovedUrad Grid(nullptr);
        TwoColumnGrid(Grid, Footed);
        Grid.SetRowCount(Footed ? 4 : 3);
        const TRows Records = { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" } };
        for (int r = 0; r < 3; ++r) {
            Grid.SetCellEx(0, r, Records[std::size_t(r)].first);
            Grid.SetCellEx(1, r, Records[std::size_t(r)].second);
        }
        if (Footed) {
            Grid.SetCellEx(0, 3, u"total");
            Grid.CalcFooter(-1);
        }
        Grid.SaveToXML(P(Dir / "list.xml"), u"list", u"rec", nullptr);
        return ReadBytes(Dir / "list.xml");
    };
    const std::string Footed = Saved(true), Plain = Saved(false);
    EXPECT_NE(Footed.find("<list emptycells=\"tagged\" lastrecord=\"footer\">"), std::string::npos) << Footed;
    EXPECT_EQ(Plain.find("lastrecord"), std::string::npos) << Plain;
    std::string Older = Footed;
    Older.erase(Older.find(" lastrecord=\"footer\""), 20);
    const std::string Foreign = "<list lastrecord=\"footer\"><rec><n>a</n><v>1</v></rec><rec><n>b</n><v>2</v></rec>"
                                "<rec><n>c</n><v>9</v></rec><rec><n>total</n><v>12.00</v></rec></list>";
    const TRows Four = { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" }, { u"total", u"12.00" } };
    const struct {
        const char* Name;
        const std::string& Bytes;
        TRows Footed, Plain; // read into a grid with the footer, and without
    } Cases[] = {
        { "saved under the footer", Footed, Four, Four },
        { "saved without the footer", Plain, { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" }, { u"", u"12.00" } },
            { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" } } },
        { "saved under the footer before the grid said so", Older,
            { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" }, { u"total", u"12.00" }, { u"", u"24.00" } }, Four },
        { "a list from elsewhere with the same attribute", Foreign,
            { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"9" }, { u"total", u"12.00" }, { u"", u"24.00" } }, Four },
    };
    for (const auto& C : Cases)
        for (const bool WithFooter : { true, false }) {
            SCOPED_TRACE(std::string(C.Name) + (WithFooter ? ", read under the footer" : ", read without it"));
            WriteBytes(Dir / "read.xml", C.Bytes);
            TDedOzovedUrad Grid(nullptr);
            TwoColumnGrid(Grid, WithFooter);
            Grid.LoadFromXML(P(Dir / "read.xml"));
            EXPECT_EQ(TwoColumnRows(Grid), WithFooter ? C.Footed : C.Plain);
        }
}

// A file in any encoding the XML reader reads (declared, told by its first
// bytes, or one and then the other) loads up to the XML bounds and is
// refused past them, unread, also where the element past them is in an
// entity only the parser declares (inside a parameter entity's text), or
// where its document type gives the rows namespace declarations by default.
TEST_F(XmlGrid, XMLBoundsHoldInEveryEncoding)
{
    auto attributes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "='v" + std::to_string(i) + "'";
        return text;
    };
    auto declarations = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        return text;
    };
    auto record = [&](int count) { return "<list><row" + attributes(count) + "/></list>"; };
    auto scoped = [&](int count) { return "<list" + declarations(count) + "><row a='x'/></list>"; };
    auto declared = [](const std::string& ARow) {
        return testsupport::EntityThroughParameterEntity("list", ARow) + "<list>&e;</list>";
    };
    // Rows a document type gives namespace declarations by default, which
    // cost more than the file's bytes.
    std::string byDefault = "<!DOCTYPE list [" + testsupport::NamespacesByDefault("row", MaxXMLDefaultAttributes)
        + "]><list>";
    for (int i = 0; i < 100; ++i)
        byDefault += "<row a='x'/>";
    byDefault += "</list>";
    struct Case {
        const char* Name;
        std::string Body;
        int Col; // of the last cell read; -1 when refused
        const char16_t* Last;
    };
    const Case cases[] = {
        { "attributes at the bound", record(MaxXMLAttributes), MaxXMLAttributes - 1, u"v9999" },
        { "attributes past it", record(MaxXMLAttributes + 1), -1, nullptr },
        { "namespace declarations at the bound", scoped(MaxXMLNamespaces), 0, u"x" },
        { "namespace declarations past it", scoped(MaxXMLNamespaces + 1), -1, nullptr },
        { "attributes past it in a declared entity", declared("<row" + attributes(MaxXMLAttributes + 1) + "/>"), -1,
            nullptr },
        { "namespace declarations past it in a declared entity",
            declared("<row" + declarations(MaxXMLNamespaces + 1) + " a='x'/>"), -1, nullptr },
        { "namespace declarations given by default past the bytes", byDefault, -1, nullptr },
        { "a fixed default namespace",
            "<!DOCTYPE list [<!ATTLIST list xmlns CDATA #FIXED 'urn:list'>]><list><row a='x'/></list>", 0, u"x" },
    };
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    for (const testsupport::TXMLEncoding& encoding : testsupport::XMLEncodings()) {
        SCOPED_TRACE(encoding.Name);
        const String line = encoding.Declares || encoding.DeclarationIn ? u"2" : u"1";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            const fs::path file = Dir / "bounds.xml";
            WriteBytes(file, testsupport::XMLInEncoding(encoding, c.Body));
            try {
                G.LoadFromXML(P(file));
                if (c.Col < 0) {
                    ADD_FAILURE() << "loaded";
                    continue;
                }
                EXPECT_EQ(G.GetCellEx(c.Col, 0), c.Last);
            } catch (const Exception& E) {
                // One libxml2 cannot read is not read either way.
                if (encoding.Reads) {
                    EXPECT_LT(c.Col, 0) << StringToUtf8(E.Message);
                    EXPECT_TRUE(E.Message.starts_with(u"XMLDOM Parsing error ")) << StringToUtf8(E.Message);
                    EXPECT_TRUE(E.Message.ends_with(u" on line " + line)) << StringToUtf8(E.Message);
                }
            }
        }
    }
}

// Every cell comes back from the grid's own XML file in its place, through
// any XML DOM server and whichever way empty cells are written: an empty
// cell between two, an empty fixed column, an empty last column and row,
// and the cells a merged area covers keep the fields after them where they
// were, into a new grid and into the grid that wrote the file; every text
// comes back as it was, two double quotes and "$amp;" among them.
TEST_F(XmlGrid, EveryCellComesBackInItsPlace)
{
    const std::vector<std::vector<String>> Texts = {
        { u"", u"h1", u"h2", u"h3", u"" },
        { u"", u"c1r1", u"", u"c3r1", u"" },
        { u"", u"\"\"", u"a$amp;b", u"$amp;", u"" },
        { u"", u"merged", u"", u"after", u"" },
        { u"", u"", u"", u"", u"" },
    };
    const struct {
        bool Export, Quote;
    } Options[] = { { false, true }, { true, true }, { true, false } };
    const auto Check = [&](TDedOzovedUrad& Grid, bool Merged) {
        ASSERT_EQ(Grid.GetColCount(), 5);
        ASSERT_EQ(Grid.GetRowCount(), 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                // A cell the area covers shows the area's text.
                EXPECT_EQ(Grid.GetCellEx(c, r), Merged && r == 3 && c == 2 ? u"merged" : Texts[r][c]) << c << "," << r;
    };
    const fs::path File = Dir / "places.xml";
    for (const auto& O : Options)
        for (const bool Forwarding : { false, true }) {
            SCOPED_TRACE(testing::Message() << "ExportEmptyCells " << O.Export << ", QuoteEmptyCells " << O.Quote
                                            << (Forwarding ? ", another DOM server" : ""));
            Fill(Texts);
            G.SetFixedCols(1);
            G.SetFixedRows(1);
            G.MergeCells(1, 3, 2, 1);
            G.SetQuoteEmptyCells(O.Quote);
            G.SaveToXML(P(File), u"list", u"row", nullptr, O.Export);
            std::optional<TForwardingServer> Other;
            if (Forwarding)
                Other.emplace();
            TDedOzovedUrad Back { nullptr };
            Back.SetColCount(2);
            Back.SetRowCount(2);
            Back.LoadFromXML(P(File));
            Check(Back, false);
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    G.SetCellEx(c, r, u"old");
            G.LoadFromXML(P(File));
            Check(G, true);
            G.SplitAllCells();
        }
}

// Without the hidden cells the fields fill the shown columns, as the save
// writes them, and a hidden column keeps its text; with them every stored
// column takes its field. A longer record adds columns after the last.
TEST_F(XmlGrid, LoadWithAHiddenColumnFillsTheColumnsTheSaveWrote)
{
    struct Case {
        const char* Name;
        bool SaveHidden;
        const char* Fields;
        std::vector<String> Row;
    } const Cases[] = {
        { "as wide as the view", false, "<FIELD0>x</FIELD0><FIELD1>z</FIELD1>", { u"x", u"b", u"z" } },
        { "wider than the view", false, "<FIELD0>x</FIELD0><FIELD1>z</FIELD1><FIELD2>w</FIELD2>",
            { u"x", u"b", u"z", u"w" } },
        { "with the hidden cells", true, "<FIELD0>x</FIELD0><FIELD1>y</FIELD1><FIELD2>z</FIELD2>",
            { u"x", u"y", u"z" } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        G.UnHideColumnsAll();
        Fill({ { u"a", u"b", u"c" } });
        G.HideColumn(1);
        G.SetSaveHiddenCells(c.SaveHidden);
        WriteBytes(Dir / "hidden.xml", std::string("<list><row>") + c.Fields + "</row></list>");
        G.LoadFromXML(P(Dir / "hidden.xml"));
        EXPECT_EQ(G.GetColCount() + G.NumHiddenColumns(), int(c.Row.size()));
        G.UnHideColumnsAll();
        std::vector<String> Row;
        for (int k = 0; k < int(c.Row.size()); ++k)
            Row.push_back(G.GetCellEx(k, 0));
        EXPECT_EQ(Row, c.Row);
    }
}

// The grid reads the server's own documents node by node and any other
// server's through calls by name: the cells and the errors are the same.
TEST_F(XmlGrid, AnyXMLDOMServerGivesTheSameCellsAndErrors)
{
    WriteBytes(Dir / "mixed.xml",
        "<list>\r\n<empty/>\r\n<rec id=\"1\" kind=\"a &amp; b\">\r\n<name>x</name>\r\n<sub>\r\n<p>1</p>\r\n"
        "<q>\"\"</q>\r\n</sub>\r\n<none/>\r\n<spaces>  </spaces>\r\n</rec>\r\n<rec id=\"2\">\r\n"
        "<name>y $amp; z</name>\r\n<lines>1&#13;\n2</lines>\r\n</rec>\r\n</list>\r\n");
    WriteBytes(Dir / "bad.xml", "<list>\n<row><a>1</b></row></list>");
    auto Read = [&](bool LevelToRow, bool FieldDescr) {
        TDedOzovedUrad Back { nullptr };
        Back.SetFixedCols(0);
        Back.LoadFromXML(P(Dir / "mixed.xml"), LevelToRow, FieldDescr);
        std::vector<std::vector<String>> Cells(std::size_t(Back.GetRowCount()));
        for (int r = 0; r < Back.GetRowCount(); ++r)
            for (int c = 0; c < Back.GetColCount(); ++c)
                Cells[std::size_t(r)].push_back(Back.GetCellEx(c, r));
        return Cells;
    };
    auto Error = [&] {
        try {
            G.LoadFromXML(P(Dir / "bad.xml"));
        } catch (const Exception& E) {
            return E.Message;
        }
        return String();
    };
    for (bool LevelToRow : { false, true })
        for (bool FieldDescr : { false, true }) {
            SCOPED_TRACE(testing::Message() << LevelToRow << FieldDescr);
            const auto Direct = Read(LevelToRow, FieldDescr);
            ASSERT_GT(Direct.size(), 1u);
            TForwardingServer Other;
            EXPECT_EQ(Read(LevelToRow, FieldDescr), Direct);
        }
    const String Direct = Error();
    EXPECT_FALSE(Direct.empty());
    TForwardingServer Other;
    EXPECT_EQ(Error(), Direct);
    // The other server's nodes are not the server's own.
    Variant Dom = CreateOleObject(u"Microsoft.XMLDOM");
    ASSERT_TRUE(DispCall(Dom, u"load", { P(Dir / "mixed.xml") }).AsBoolean());
    EXPECT_TRUE(XMLDOMServerNode(DispGet(Dom, u"documentElement")).IsNull());
}

// A grid that notes its export notifications and progress events.
class TExportLogGrid : public TDedOzovedUrad {
public:
    explicit TExportLogGrid(std::vector<String>& Log) : TDedOzovedUrad(nullptr), FLog(Log)
    {
        OnFileProgress = [this](TObject*, std::int16_t Percent) { FLog.push_back(u"progress " + IntToStr(Percent)); };
    }
    void ExportNotification(TGridExportState AState, int ARow) override
    {
        FLog.push_back(u"export " + IntToStr(int(AState)) + u" " + IntToStr(ARow));
    }

private:
    std::vector<String>& FLog;
};

// The file is made before anything is exported: one that cannot be made
// fails the save before the first notification or progress event.
TEST_F(XmlGrid, AFileThatCannotBeMadeFailsTheSaveBeforeAnyEvent)
{
    for (const bool Writable : { true, false }) {
        SCOPED_TRACE(Writable);
        std::vector<String> Log;
        TExportLogGrid Grid(Log);
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetRowCount(3);
        Grid.SetColCount(2);
        const String File = P(Writable ? Dir / "out.xml" : Dir / "no" / "out.xml");
        String Error;
        try {
            Grid.SaveToXML(File, u"list", u"row", nullptr);
        } catch (const ERirEvozError& E) {
            Error = E.Message;
        }
        EXPECT_EQ(Error, Writable ? String() : u"Cannot Create file " + File);
        EXPECT_EQ(Log.empty(), !Writable) << Log.size() << " events";
    }
}

// A JSON file that cannot be made fails with the platform's file error, as
// one that cannot be written to the end does; the XML save has its own text.
TEST_F(XmlGrid, AJsonFileThatCannotBeMadeRaisesThePlatformsFileError)
{
    Fill({ { u"a", u"b" } });
    const String File = P(Dir / "no" / "out.json");
    String Error;
    try {
        G.SaveToJSON(File, String(), nullptr);
    } catch (const EFCreateError& E) {
        Error = E.Message;
    } catch (const Exception& E) {
        ADD_FAILURE() << "raised " << StringToUtf8(E.Message);
    }
    EXPECT_TRUE(Error.starts_with(u"Cannot create file \"" + File + u"\".")) << StringToUtf8(Error);
}

// A save that fails on its way leaves the file it was to replace as it was,
// and nothing beside it; one that succeeds replaces it.
TEST_F(XmlGrid, AFailedSaveKeepsTheFileItWasToReplace)
{
    const fs::path File = Dir / "kept";
    Fill({ { u"a", u"b" }, { u"c", u"d" }, { u"e", u"last" } });
    const auto RaiseInACell = [](TObject*, int ACol, int ARow, String&) {
        if (ACol == 1 && ARow == 2)
            throw Exception(u"refused");
    };
    const struct {
        const char* Name;
        std::function<void()> Arrange;
        std::function<void()> Save;
    } Cases[] = {
        { "XML, a cell handler raises", [&] { G.OnSaveCell = RaiseInACell; },
            [&] { G.SaveToXML(P(File), u"list", u"row", nullptr); } },
        { "XML, the progress handler cancels by raising",
            [&] {
                G.OnFileProgress = [](TObject*, std::int16_t Percent) {
                    if (Percent >= 50)
                        throw Exception(u"cancelled");
                };
            },
            [&] { G.SaveToXML(P(File), u"list", u"row", nullptr); } },
        { "JSON, a cell handler raises", [&] { G.OnSaveCell = RaiseInACell; },
            [&] { G.SaveToJSON(P(File), String(), nullptr); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteBytes(File, "older\r\n");
        C.Arrange();
        EXPECT_THROW(C.Save(), Exception);
        EXPECT_EQ(ReadBytes(File), "older\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir.path()), fs::directory_iterator()), 1)
            << "no file left over";
        G.OnSaveCell = nullptr;
        G.OnFileProgress = nullptr;
        C.Save();
        EXPECT_NE(ReadBytes(File).find("last"), std::string::npos) << ReadBytes(File);
    }
}

TEST_F(XmlGrid, LevelToRowNeverWritesAboveTheGrid)
{
    WriteBytes(Dir / "levels.xml", "<list><empty/><rec><f>x</f><g>y</g></rec></list>");
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetRowCount(1);
    G.SetColCount(1);
    G.LoadFromXML(P(Dir / "levels.xml"), true);
    EXPECT_EQ(G.GetRowCount(), 1);
    EXPECT_EQ(G.GetCellEx(0, 0), u"x");
    EXPECT_EQ(G.GetCellEx(1, 0), u"y");
}

TEST_F(XmlGrid, JSONEscapesAndMapsColumns)
{
    Fill({ { u"a\\b", u"t\tq\"" }, { u"x", u"y" } });
    String JSON;
    G.SaveToJSON(String(), nullptr, JSON);
    EXPECT_EQ(JSON, u"{\"grid\":[[\"a\\\\b\",\"t\\tq\\\"\"]\r\n,[\"x\",\"y\"]\r\n]}\r\n");

    TStringList Names;
    Names.Add(u"first \"one\"");
    G.SaveToJSON(u"rec", &Names, JSON);  // too few names: plain arrays
    EXPECT_EQ(JSON.find(u"first"), String::npos);
    Names.Add(u"second");
    G.SaveToJSON(u"rec", &Names, JSON);
    EXPECT_NE(JSON.find(u"{\"rec\":[{\"first \\\"one\\\"\":\"a\\\\b\"},{\"second\":"), String::npos)
        << StringToUtf8(JSON);
}

namespace {

// Every name ("N:") and string ("S:") of a JSON text in order, as the
// project's JSON reader reads them; the reader raises on anything malformed.
std::vector<String> JSONStrings(const String& JSON)
{
    const std::string Utf8 = StringToUtf8(JSON);
    TBytesStream Stream(TBytes(Utf8.begin(), Utf8.end()));
    TLumJSONReader Reader(Stream);
    std::vector<String> Out;
    for (;;) {
        switch (Reader.Peek()) {
        case jstoBeginObject: Reader.ReadBeginObject(); break;
        case jstoEndObject: Reader.ReadEndObject(); break;
        case jstoBeginArray: Reader.ReadBeginArray(); break;
        case jstoEndArray: Reader.ReadEndArray(); break;
        case jstoName: Out.push_back(u"N:" + Reader.ReadName()); break;
        case jstoText: Out.push_back(u"S:" + Reader.ReadString()); break;
        case jstoEOF: return Out;
        default: ADD_FAILURE() << "unexpected token"; return Out;
        }
    }
}

} // namespace

TEST_F(XmlGrid, JSONReadsBackThroughTheJSONReader)
{
    Fill({ { u"a\\b", u"secret", u"t\tq\"" }, { u"x", u"hidden", u"line\r\nbreak" } });
    G.HideColumn(1);
    TStringList Names;
    Names.Add(u"first \"one\"");
    Names.Add(u"back\\slash");
    String JSON;
    G.SaveToJSON(u"rec", &Names, JSON);
    const std::vector<String> Want { u"N:grid", u"N:rec", u"N:first \"one\"", u"S:a\\b", u"N:back\\slash",
        u"S:t\tq\"", u"N:rec", u"N:first \"one\"", u"S:x", u"N:back\\slash", u"S:line\r\nbreak" };
    EXPECT_EQ(JSONStrings(JSON), Want) << StringToUtf8(JSON);

    G.SaveToJSON(String(), nullptr, JSON);
    const std::vector<String> Plain { u"N:grid", u"S:a\\b", u"S:t\tq\"", u"S:x", u"S:line\r\nbreak" };
    EXPECT_EQ(JSONStrings(JSON), Plain) << StringToUtf8(JSON);
}
