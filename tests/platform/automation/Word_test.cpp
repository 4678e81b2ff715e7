// The "word.application" server as the grid drives it: a new document with
// a table, tables appended to an opened .docx at a bookmark or after a new
// last paragraph, read back by our reader and once by LibreOffice.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/automation/Word.h"
#include "platform/automation/XMLParse.h"
#include "tests/platform/automation/XlsxTestKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Office.h"
#include "tests/support/XMLEncodings.h"

using namespace xlsxtest;
namespace fs = std::filesystem;

namespace {

// Two rows of three cells, indexed [row][column] from 0. The text mixes XML-special characters, a
// CRLF line break and a non-ASCII character, so the saved body and the read-back show how each is
// stored.
const String Texts[2][3] = { { u"Name", u"Qty", u"A & <B>" }, { u"Line1\r\nLine2", u"42", u"\u20AC x" } };

// The table-writing steps of the grid's export: cells (r, c) from 1.
void FillTable(const Variant& table)
{
    // The loops cover the 2×3 table that AppendTable and the tests create. Cell takes indices from
    // 1, so cell (r, c) of Texts is Cell(r + 1, c + 1).
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            Variant range = DispGet(DispCall(table, u"Cell", { r + 1, c + 1 }), u"Range");
            DispCall(range, u"InsertAfter", { Texts[r][c] });
            // Every cell in the middle column gets Alignment 2. CheckTable later expects to read 2
            // there, and the saved body must hold a right-justified paragraph.
            if (c == 1)
                DispPut(DispGet(range, u"ParagraphFormat"), u"Alignment", 2);
            // Only the last cell of the second row gets Alignment 1. Cells never set keep their
            // default, which CheckTable expects to read as 0.
            if (c == 2 && r == 1)
                DispPut(DispGet(range, u"ParagraphFormat"), u"Alignment", 1);
        }
}

// Reads each cell back and compares it with what FillTable wrote, so it must follow the same index
// and alignment rules.
void CheckTable(const Variant& table)
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // The trace shows indices from 0, as in Texts, not the 1-based numbers passed to Cell.
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            Variant range = DispGet(DispCall(table, u"Cell", { r + 1, c + 1 }), u"Range");
            String want = Texts[r][c];
            // A CRLF typed into a cell is expected to read back as a single CR: "Line1\r\nLine2"
            // comes back as "Line1\rLine2".
            if (want.find(u"\r\n") != String::npos)
                want = u"Line1\rLine2";
            EXPECT_EQ(DispGet(range, u"Text").AsString(), want);
            // Repeats FillTable's choice of alignment. For example, (r=0, c=1) gives 2, (1, 2)
            // gives 1, and (0, 2) gives 0.
            const int align = c == 1 ? 2 : (c == 2 && r == 1 ? 1 : 0);
            EXPECT_EQ(DispPath(range, { u"ParagraphFormat", u"Alignment" }).AsInteger(), align);
        }
}

// The append road: open, type the grid's text and a mark, then the table
// at the bookmark, or after a new last paragraph.
void AppendTable(const Variant& app, const fs::path& file, const String& bookmark)
{
    // The same app opens, edits and saves the file, and SaveAs writes back to the path that was
    // opened.
    Variant doc = DispCall(DispGet(app, u"Documents"), u"Open", { S8(file) });
    DispPut(doc, u"ShowSpellingErrors", false);
    Variant sel = DispGet(app, u"Selection");
    // Empty text followed by TypeParagraph leaves an empty paragraph where the selection starts.
    // The expected shapes count it as the first "p".
    DispCall(sel, u"TypeText", { String() });
    DispCall(sel, u"TypeParagraph");
    Variant range;
    // Only an existing bookmark gives a place to insert. Otherwise a new paragraph is added, and
    // the table is placed at a collapsed range at the selection's End after its GoTo.
    if (DispCall(DispGet(doc, u"Bookmarks"), u"Exists", { bookmark }).AsBoolean()) {
        range = DispCall(doc, u"GoTo", { -1, bookmark });
    } else {
        DispCall(DispGet(doc, u"Paragraphs"), u"Add");
        DispCall(sel, u"GoTo", { 3, -1 });
        const int end = DispGet(sel, u"End").AsInteger();
        range = DispCall(doc, u"Range", { end, end });
    }
    // Two rows and three columns, the size FillTable and CheckTable index.
    FillTable(DispCall(DispGet(doc, u"Tables"), u"Add", { range, 2, 3 }));
    DispCall(doc, u"SaveAs", { S8(file) });
}

// at throws when the package has no main document part, so a missing body fails the test instead
// of returning an empty string.
std::string Body(const fs::path& file) { return ReadZip(file).at("word/document.xml"); }

// Positions of the body's blocks, as "p" and "tbl" in order.
std::string Shape(const std::string& xml)
{
    // Result for a table followed by two paragraphs: "tbl p p ". Each token ends in a space.
    std::string out;
    std::size_t at = xml.find("<w:body>");
    int depth = 0;
    // Starts right after the 8 characters of "<w:body>".
    for (std::size_t i = at + 8; i < xml.size(); ++i) {
        if (xml.compare(i, 8, "</w:body") == 0)
            break;
        // The character after "<w:p" must be '>', ' ' or '/', so tags such as "<w:pPr>" are not
        // counted as paragraphs.
        if (xml.compare(i, 4, "<w:p") == 0 && (xml[i + 4] == '>' || xml[i + 4] == ' ' || xml[i + 4] == '/')) {
            // A paragraph inside a table cell is at depth 1 or more and is left out. Only blocks
            // directly in the body are listed.
            if (depth == 0)
                out += "p ";
        } else if (xml.compare(i, 6, "<w:tbl") == 0 && xml[i + 6] == '>') {
            // "<w:tbl" must be followed directly by '>', so "<w:tblPr" and the like do not change
            // the depth. Nested tables raise the depth without adding a token.
            if (depth++ == 0)
                out += "tbl ";
        } else if (xml.compare(i, 8, "</w:tbl>") == 0) {
            --depth;
        }
    }
    return out;
}

// The declaration on its first line is 55 characters long. FilesThatAreNoDocxRaise cuts exactly
// that prefix off, so the rest of the text can be given another declaration or a type declaration.
const char* OpenedDocument = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
  <w:body>
    <w:p><w:r><w:t>Before</w:t></w:r></w:p>
    <w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>A</w:t></w:r><w:bookmarkStart w:id="0" w:name="Here"/><w:r><w:t>B</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>
    <w:p><w:r><w:t>After</w:t></w:r></w:p>
    <w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>
  </w:body>
</w:document>)";

// A minimal package: content types, the root relationship to the main document, that document, and
// a styles part. The styles part holds only a comment, so a byte-for-byte compare shows whether
// the save rewrote it.
TParts OpenedPackage()
{
    TParts p;
    p["[Content_Types].xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    p["_rels/.rels"] = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    p["word/document.xml"] = OpenedDocument;
    p["word/styles.xml"] = "<?xml version=\"1.0\"?>\n<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><!-- kept as it is --></w:styles>";
    return p;
}

} // namespace

TEST(Word, NewDocumentWithATableAtTheStart)
{
    testsupport::TempDir dir;
    const fs::path file = dir / "grid.doc";  // a ".doc" name still gets a .docx package
    Variant app = CreateOleObject(u"word.application");
    Variant doc = DispCall(DispGet(app, u"Documents"), u"Add");
    DispPut(doc, u"ShowSpellingErrors", false);
    Variant sel = DispGet(app, u"Selection");
    DispCall(sel, u"TypeText", { String(u"Title") });
    DispCall(sel, u"TypeParagraph");
    Variant table = DispCall(DispGet(doc, u"Tables"), u"Add", { DispCall(doc, u"Range", { 0, 0 }), 2, 3 });
    FillTable(table);
    DispCall(doc, u"SaveAs", { S8(file) });
    DispCall(app, u"Quit");
    // After Quit, the document object no longer answers and raises EOleException.
    EXPECT_THROW(DispGet(doc, u"Tables"), EOleException);

    const std::string body = Body(file);
    // The table was added at the empty range (0, 0), so it comes before the "Title" paragraph and
    // the empty one that TypeParagraph started.
    EXPECT_EQ(Shape(body), "tbl p p ");
    // The third heading cell must be stored with its XML-special characters escaped.
    EXPECT_NE(body.find("A &amp; &lt;B&gt;"), std::string::npos);
    EXPECT_NE(body.find("<w:jc w:val=\"right\"/>"), std::string::npos);

    Variant app2 = CreateOleObject(u"word.application");
    Variant back = DispCall(DispGet(app2, u"Documents"), u"Open", { S8(file) });
    Variant tables = DispGet(back, u"Tables");
    ASSERT_EQ(DispGet(tables, u"Count").AsInteger(), 1);
    CheckTable(DispGet(tables, u"", { 1 }));
    // Only the two body paragraphs are counted. The text inside the six cells does not add to the
    // count.
    EXPECT_EQ(DispPath(back, { u"Paragraphs", u"Count" }).AsInteger(), 2);
}

TEST(Word, AppendsAtTheBookmarkOrAfterANewLastParagraph)
{
    testsupport::TempDir dir;
    Variant app = CreateOleObject(u"word.application");
    const TParts original = OpenedPackage();

    const fs::path marked = dir / "marked.docx";
    WriteZip(marked, original);
    AppendTable(app, marked, u"Here");
    // Parts the append does not touch must come back unchanged, byte for byte.
    TParts saved = ReadZip(marked);
    EXPECT_EQ(saved.at("word/styles.xml"), original.at("word/styles.xml"));
    EXPECT_EQ(saved.at("[Content_Types].xml"), original.at("[Content_Types].xml"));
    const std::string& body = saved.at("word/document.xml");
    // The typed mark made an empty first paragraph; the bookmark's
    // paragraph is split around the table, both halves keep their format.
    EXPECT_EQ(Shape(body), "p p p tbl p p ");
    // Order in the body: the text "A" comes first, then the table, then the bookmark. So the table
    // goes in at the bookmark, and the bookmark itself moves into the second half.
    const std::size_t a = body.find("<w:t>A</w:t>"), tbl = body.find("<w:tbl>"), mark = body.find("w:name=\"Here\"");
    EXPECT_LT(a, tbl);
    EXPECT_LT(tbl, mark);
    // The first half keeps the centred format and holds only "A"; the bookmark and "B" no longer
    // belong to it.
    EXPECT_NE(body.find(R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>A</w:t></w:r></w:p>)"), std::string::npos);
    // The four leading spaces match the original indentation, which shows the following paragraph
    // was left as it was.
    EXPECT_NE(body.find(R"(    <w:p><w:r><w:t>After</w:t></w:r></w:p>)"), std::string::npos);

    const fs::path plain = dir / "plain.docx";
    WriteZip(plain, original);
    AppendTable(app, plain, u"Nowhere");
    // With no such bookmark, the four paragraphs already there (the typed empty one, Before, A–B
    // and After) stay first. The new table and one paragraph follow them.
    EXPECT_EQ(Shape(Body(plain)), "p p p p tbl p ");

    for (const fs::path& f : { marked, plain }) {
        SCOPED_TRACE(f.filename().string());
        Variant back = DispCall(DispGet(app, u"Documents"), u"Open", { S8(f) });
        ASSERT_EQ(DispPath(back, { u"Tables", u"Count" }).AsInteger(), 1);
        CheckTable(DispGet(DispGet(back, u"Tables"), u"", { 1 }));
        // Asked in lower case, the lookup still finds "Here", so the test expects bookmark names
        // to match without regard to case.
        EXPECT_TRUE(DispCall(DispGet(back, u"Bookmarks"), u"Exists", { String(u"here") }).AsBoolean());
    }
    // An opened document's own tables stay as they are.
    Variant back = DispCall(DispGet(app, u"Documents"), u"Open", { S8(plain) });
    // The table read back from the file is the one appended before the save.
    Variant cell = DispGet(DispCall(DispGet(DispGet(back, u"Tables"), u"", { 1 }), u"Cell", { 1, 1 }), u"Range");
    EXPECT_THROW(DispCall(cell, u"InsertAfter", { String(u"x") }), EOleException);
}

TEST(Word, FilesThatAreNoDocxRaise)
{
    testsupport::TempDir dir;
    std::string ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    ole.resize(1024, '\0');
    // Each file's bytes, and a phrase the error from Open must contain.
    const struct {
        const char* name;
        std::string bytes;
        const char16_t* says;
    } cases[] = {
        { "binary.doc", ole, u"binary .doc" },
        { "text.docx", "plain text", u"not a .docx" },
        { "cut.docx", "PK\x03\x04 cut short", u"damaged" },
    };
    Variant docs = DispGet(CreateOleObject(u"word.application"), u"Documents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(dir / c.name, std::ios::binary);
            out << c.bytes;
        }
        // If Open returns, the test fails. Otherwise the message must name the kind of file.
        try {
            DispCall(docs, u"Open", { S8(dir / c.name) });
            ADD_FAILURE() << "no error";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message.find(c.says), String::npos) << StringToUtf8(e.Message);
        }
    }
    // A document type declaration, in every encoding the part may be in,
    // also where the bytes do not show it, is refused before anything is
    // parsed: the body after it is not even well-formed, and the namespace
    // declarations it gives by default, nor the entity, are ever applied.
    const std::string body = std::string(OpenedDocument).substr(55);
    std::string withType = "<!DOCTYPE w:document [" + testsupport::NamespacesByDefault("w:t", MaxXMLDefaultAttributes)
        + "<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + body.substr(0, body.find("</w:body>")) + "<w:p><w:r>&e;";
    // Adds 20000 empty text elements after the unexpanded entity reference, so the part runs on
    // well past it.
    for (int i = 0; i < 20000; ++i)
        withType += "<w:t/>";
    for (const testsupport::TXMLEncoding& encoding : testsupport::XMLEncodings()) {
        SCOPED_TRACE(encoding.Name);
        TParts p = OpenedPackage();
        p["word/document.xml"] = testsupport::XMLInEncoding(encoding, withType);
        // An encoding whose conversion produced nothing would test nothing, so the test stops
        // there.
        ASSERT_FALSE(p["word/document.xml"].empty());
        WriteZip(dir / "dtd.docx", p);
        try {
            DispCall(docs, u"Open", { S8(dir / "dtd.docx") });
            ADD_FAILURE() << "no error";
        } catch (const EOleException& e) {
            // One libxml2 cannot read is not read either way.
            if (encoding.Reads) {
                EXPECT_NE(e.Message.find(u"\"word/document.xml\" holds a document type declaration"), String::npos)
                    << StringToUtf8(e.Message);
            }
        }
    }
    // A part in an encoding no converter reads.
    TParts unreadable = OpenedPackage();
    // The declaration names "x-none", while the bytes are converted to IBM037. The message must
    // quote the name as it is declared.
    unreadable["word/document.xml"] = testsupport::Iconv("<?xml version=\"1.0\" encoding=\"x-none\"?>" + body, "IBM037");
    WriteZip(dir / "unreadable.docx", unreadable);
    try {
        DispCall(docs, u"Open", { S8(dir / "unreadable.docx") });
        ADD_FAILURE() << "no error";
    } catch (const EOleException& e) {
        EXPECT_NE(e.Message.find(u"\"word/document.xml\" cannot be read in its encoding \"x-none\""), String::npos)
            << StringToUtf8(e.Message);
    }
    // An element libxml2 would spend seconds on is refused unread, also in
    // an encoding that hides its markup from the bytes.
    std::string attributes;
    // The loop runs up to and including MaxXMLAttributes, so it makes one attribute more than the
    // limit.
    for (int i = 0; i <= MaxXMLAttributes; ++i)
        attributes += " w:a" + std::to_string(i) + "=\"1\"";
    std::string wide = body;
    // Adding 5 places the attributes right after "<w:jc", on the centred paragraph's justification
    // element.
    wide.insert(wide.find("<w:jc ") + 5, attributes);
    // The same part is tried twice: once with the UTF-8 declaration, and once converted to UTF-7,
    // where the markup characters no longer show in the bytes.
    for (const std::string& main : { std::string(OpenedDocument).substr(0, 55) + wide,
             "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + testsupport::Iconv(wide, "UTF-7") }) {
        TParts p = OpenedPackage();
        p["word/document.xml"] = main;
        WriteZip(dir / "attributes.docx", p);
        try {
            DispCall(docs, u"Open", { S8(dir / "attributes.docx") });
            ADD_FAILURE() << "no error";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message.find(u"\"word/document.xml\" has an element with more than 10000 attributes"),
                String::npos)
                << StringToUtf8(e.Message);
        }
    }
}

TEST(Word, AnotherWordProcessorReadsTheTables)
{
    // The check uses the shell's exit status, so it runs only where soffice is on the path.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice Writer is not installed (scripts/setup installs libreoffice-writer-nogui)";
    testsupport::TempDir dir;
    const fs::path file = dir / "appended.docx";
    WriteZip(file, OpenedPackage());
    AppendTable(CreateOleObject(u"word.application"), file, u"Here");
    // The conversion writes the text next to the input, as appended.txt.
    ASSERT_TRUE(testsupport::TOfficeProfile().Convert("txt:Text", dir.path(), { file }));
    std::ifstream in(dir / "appended.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const char* expected[] = { "Before", "A", "Name", "Qty", "A & <B>", "Line1", "Line2", "42", "\xE2\x82\xAC x", "B",
        "After" };
    // Each expected string is searched for after the end of the previous match. That checks the
    // order: the table's cells fall between "A" and "B", and the CRLF cell becomes two lines.
    std::size_t at = 0;
    for (const char* e : expected) {
        SCOPED_TRACE(e);
        const std::size_t found = text.find(e, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found + std::strlen(e);
    }
}
