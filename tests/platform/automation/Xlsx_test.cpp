// .xlsx files: texts through both save roads, what the reader understands,
// what a patched save keeps, and how bad files and failed saves end.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/automation/ComObj.h"
#include "platform/automation/Xlsx.h"
#include "platform/automation/XMLParse.h"
#include "tests/platform/automation/XlsxTestKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/XMLEncodings.h"

using namespace xlsxtest;
namespace fs = std::filesystem;

namespace {

// Each text stresses a different step of writing and reading a cell: leading zeros, non-ASCII and
// astral characters, control characters, texts shaped like the _xHHHH_ escape, XML specials and
// ]]>, surrounding spaces, formula and boolean lookalikes, texts of exactly XlsxMaxCellText
// characters, NUL, the noncharacters U+FFFE and U+FFFF, CR and CRLF, and lone surrogates. The
// vector is a function-local static, built once and shared by every caller.
const std::vector<String>& AwkwardTexts()
{
    // The NUL texts are built with explicit lengths, since a literal on its own would end at the
    // first NUL.
    static const std::vector<String> texts = { u"007", u"Zürich — Straße", u"東京 🏙 𝄞", u"line one\nline two",
        String(u"bell\u0001here"), u"_x0041_", u"_x005F_", u"  padded  ", u"&<>\"' ]]>", String(u"cr\rhere"),
        u"tab\there", u"=SUM(A1)", u"TRUE", String(XlsxMaxCellText, u'z'), String(1, u'\0'), String(u"a\0b", 3),
        String(1, Char(0xFFFE)), u"x" + String(1, Char(0xFFFF)) + u"y", u"cr lf\r\nend",
        String(XlsxMaxCellText, Char(1)),
        // Lone surrogates: high, low, a reversed pair, and a high one before
        // a real pair.
        u"a" + String(1, Char(0xD800)) + u"b", String(1, Char(0xDFFF)), String { Char(0xDC00), Char(0xD83C) },
        String { Char(0xDBFF), Char(0xD83C), Char(0xDFD9) } };
    return texts;
}

// Opens through the library directly; the tests expect it to throw EXlsxError for a file it
// refuses.
std::shared_ptr<TXlsxWorkbook> Open(const fs::path& p) { return TXlsxWorkbook::Open(S8(p)); }

// sheet is a zero-based index into Sheets while row and col are one-based, so (0, 1, 1) is A1 of
// the first sheet; the book's Date1904 flag is passed so serials are read in its date system.
Variant ValueAt(const TXlsxWorkbook& book, int sheet, int row, int col)
{
    return book.Sheets[std::size_t(sheet)]->Value(row, col, book.Date1904);
}

std::string ReadXlsxFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One row per text, a single-column block in the shape WriteBlock takes.
std::vector<std::vector<Variant>> Column(const std::vector<String>& texts)
{
    std::vector<std::vector<Variant>> rows;
    for (const String& t : texts)
        rows.push_back({ Variant(t) });
    return rows;
}

// A package with styles, a formula and its calculation chain, a merged
// area, column widths and an element we do not know.
TParts RichPackage()
{
    // The first sheet's A1 points at shared string 0, alpha, and B1 holds the number 2.
    const std::string sheet1 = SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2</v></c></row>)");
    // The second sheet uses style 3 (bold) and styles 1 and 2 (read as dates below), has a formula
    // in C1 with cached value 20, a boolean and an error cell, and skips row 3, so a patched save
    // that writes there must put a new row between rows 2 and 4.
    const std::string sheet2 = SheetXml(
        R"(<row r="1" spans="1:4"><c r="A1" s="3" t="s"><v>1</v></c><c r="B1" s="3"><v>10</v></c><c r="C1"><f>B1*2</f><v>20</v></c></row>)"
        R"(<row r="2"><c r="A2" s="1"><v>45000</v></c><c r="B2" s="3"><v>5</v></c><c r="D2" s="2"><v>45001.25</v></c></row>)"
        R"(<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" t="e"><v>#DIV/0!</v></c></row>)",
        R"(<dimension ref="A1:D4"/><sheetViews><sheetView workbookViewId="0"><selection activeCell="B2" sqref="B2"/></sheetView></sheetViews><cols><col min="1" max="1" width="30" customWidth="1"/></cols>)",
        R"(<mergeCells count="1"><mergeCell ref="A6:B7"/></mergeCells><extLst><ext uri="{0000}"><x14:thing xmlns:x14="urn:example">kept</x14:thing></ext></extLst>)");
    // Shared string 1 is rich text of two runs plus a phonetic rPh run; the reader is expected to
    // join the runs into beta and drop the rPh text. The print area name is local to sheet index
    // 1, Second.
    TParts p = MinimalPackage({ { "First", sheet1 }, { "Second", sheet2 } },
        R"(<si><t>alpha</t></si><si><r><t>be</t></r><r><rPr><b/></rPr><t>ta</t></r><rPh><t>ignored</t></rPh></si>)",
        R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="1">Second!$A$1:$D$4</definedName></definedNames><calcPr calcId="191029"/>)");
    // The calculation chain gets its own relationship and content-type override as well, so a save
    // that drops the chain has to remove all three.
    p["xl/calcChain.xml"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C1" i="2"/></calcChain>)";
    // The inserts go before the closing tags MinimalPackage appended, keeping each list well
    // formed.
    p["xl/_rels/workbook.xml.rels"].insert(p["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
        R"(<Relationship Id="rId102" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)");
    p["[Content_Types].xml"].insert(p["[Content_Types].xml"].find("</Types>"),
        R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)");
    // A part nothing refers to and that is not XML of any known kind; a patched save must still
    // copy it byte for byte.
    p["docProps/custom.xml"] = "<unknown>bytes we never read</unknown>";
    // 13 is the length of activeTab="0"; the second sheet becomes the active tab.
    p["xl/workbook.xml"].replace(p["xl/workbook.xml"].find("activeTab=\"0\""), 13, "activeTab=\"1\"");
    return p;
}

} // namespace

// The new-workbook save and the patched save of an opened file must both give back every awkward
// text unchanged.
TEST(XlsxFile, TextsSurviveBothSaveRoads)
{
    testsupport::TempDir dir;
    const auto& texts = AwkwardTexts();
    // CreateNew starts with one sheet, Sheets[0], which receives the texts as column A.
    auto book = TXlsxWorkbook::CreateNew();
    book->WriteBlock(*book->Sheets[0], 1, 1, Column(texts));
    book->SaveAs(S8(dir / "new.xlsx"));

    auto opened = Open(dir / "new.xlsx");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Rows are one-based, so text i sits in row i + 1.
        EXPECT_EQ(ValueAt(*opened, 0, int(i) + 1, 1).AsString(), texts[i]);
    }
    // The patched road writes its own cells.
    opened->WriteBlock(*opened->Sheets[0], 1, 2, Column(texts));
    opened->SaveAs(S8(dir / "patched.xlsx"));
    auto again = Open(dir / "patched.xlsx");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Column A came from the first save and is not written again, so the patched save has to
        // carry it over untouched.
        EXPECT_EQ(ValueAt(*again, 0, int(i) + 1, 1).AsString(), texts[i]);
        EXPECT_EQ(ValueAt(*again, 0, int(i) + 1, 2).AsString(), texts[i]);
    }
    // Any name gets .xlsx content.
    book->SaveAs(S8(dir / "named.xls"));
    // A zip file starts with the bytes PK, so the .xls name does not change the format written.
    EXPECT_EQ(ReadXlsxFile(dir / "named.xls").substr(0, 2), "PK");
}

// A new workbook's sheet goes out in pieces deflated apart: a sheet of many
// pieces, of every kind of value, must come back whole, every part must
// inflate with the checksum it declares, and each sheet must name the box
// its cells fill.
TEST(XlsxFile, LargeNewSheetsComeBackWhole)
{
    testsupport::TempDir dir;
    // Only texts under 100 characters are cycled through column A, which leaves out the two of
    // XlsxMaxCellText characters.
    std::vector<String> texts;
    for (const String& t : AwkwardTexts())
        if (t.size() < 100)
            texts.push_back(t);
    constexpr int kRows = 30000;
    // One function gives both what is written and what is expected, so the check recomputes each
    // cell instead of storing a copy. Columns by zero-based index: text, number, boolean on every
    // third row, date with a half day on odd rows, and #N/A on every fifth row with the rest
    // empty; row 3 gives texts[3 % size], -999.25, true, 40003.5 and an empty cell.
    const auto valueAt = [&](int r, int c) -> Variant {
        switch (c) {
        case 0: return Variant(texts[std::size_t(r) % texts.size()]);
        case 1: return Variant(r * 0.25 - 1000);
        case 2: return Variant(r % 3 == 0);
        case 3: return Variant::FromDate(40000 + r + (r % 2 ? 0.5 : 0));
        default: return r % 5 == 0 ? CellErrorVariant(u"#N/A") : Variant();
        }
    };
    std::vector<std::vector<Variant>> rows(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 5; ++c)
            rows[std::size_t(r)].push_back(valueAt(r, c));
    auto book = TXlsxWorkbook::CreateNew();
    book->WriteBlock(*book->Sheets[0], 1, 1, rows);
    // A second sheet is appended straight to Sheets; its 2 by 2 block starts at row 3, column 2,
    // so its cells fill B3:C4 with values only in B3 and C4.
    book->Sheets.push_back(std::make_shared<TXlsxSheet>());
    book->Sheets[1]->Name = u"Second";
    book->WriteBlock(*book->Sheets[1], 3, 2, { { Variant(u"b3"), Variant() }, { Variant(), Variant(4.5) } });
    book->SaveAs(S8(dir / "large.xlsx"));

    // ReadZip throws if any part fails to inflate or to match its checksum, which is how that part
    // of the promise is checked.
    const TParts parts = ReadZip(dir / "large.xlsx");
    const std::string& first = parts.at("xl/worksheets/sheet1.xml");
    // 4u << 20 is 4 MiB of uncompressed sheet XML.
    EXPECT_GT(first.size(), 4u << 20);
    // 30000 rows of five columns from A1 make the box A1:E30000.
    EXPECT_NE(first.find("<dimension ref=\"A1:E30000\"/>"), std::string::npos);
    EXPECT_NE(parts.at("xl/worksheets/sheet2.xml").find("<dimension ref=\"B3:C4\"/>"), std::string::npos);

    auto opened = Open(dir / "large.xlsx");
    ASSERT_EQ(opened->Sheets.size(), 2u);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 5; ++c) {
            const Variant want = valueAt(r, c), got = ValueAt(*opened, 0, r + 1, c + 1);
            SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(c + 1));
            // ASSERT stops the test at the first bad cell instead of reporting up to 150000 of
            // them; types are compared first, then errors by code and other non-empty values by
            // their string form.
            ASSERT_EQ(VarType(got), VarType(want));
            if (VarType(want) == varError) {
                ASSERT_EQ(got.ErrorCode(), want.ErrorCode());
            } else if (!want.IsEmpty()) {
                ASSERT_EQ(got.AsString(), want.AsString());
            }
        }
    EXPECT_EQ(ValueAt(*opened, 1, 3, 2).AsString(), u"b3");
    EXPECT_EQ(ValueAt(*opened, 1, 4, 3).AsDouble(), 4.5);
}

TEST(XlsxFile, ReaderUnderstandsWhatProducersWrite)
{
    testsupport::TempDir dir;
    // Cells without r take the next column of their row, and a row without r is row 1, so the
    // first row fills A1 to D1; in row 3 the unnamed t="d" cell after B3 becomes C3.
    const std::string data =
        R"(<row><c t="inlineStr"><is><t>in</t><rPh><t>x</t></rPh></is></c><c><v>1.5</v></c><c t="b"><v>0</v></c>)"
        R"(<c t="inlineStr"><is><t></t></is></c></row>)"
        R"(<row r="3"><c r="B3" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c t="d"><v>2024-02-29T06:00:00</v></c>)"
        R"(<c r="E3" t="e"><v>#N/A</v></c><c r="F3" s="1"><v>0</v></c><c r="G3" t="s"><v>0</v></c></row>)";
    // _x000D__x000A_ decodes to CR LF and _x005F_ to a literal underscore, so _x005F_x0041_ must
    // come out as the text _x0041_ and not as A.
    TParts p = MinimalPackage({ { "Only", SheetXml(data) } }, R"(<si><t>A_x000D__x000A_B_x005F_x0041_</t></si>)",
        "");
    WriteZip(dir / "producers.xlsx", p);
    auto book = Open(dir / "producers.xlsx");
    EXPECT_EQ(ValueAt(*book, 0, 1, 1).AsString(), u"in");
    EXPECT_EQ(ValueAt(*book, 0, 1, 2).AsDouble(), 1.5);
    EXPECT_EQ(VarType(ValueAt(*book, 0, 1, 3)), varBoolean);
    EXPECT_EQ(VarType(ValueAt(*book, 0, 1, 4)), varUString);
    EXPECT_EQ(ValueAt(*book, 0, 1, 4).AsString(), u"");
    EXPECT_EQ(ValueAt(*book, 0, 3, 2).AsString(), u"ab");
    EXPECT_EQ(VarType(ValueAt(*book, 0, 3, 3)), varDate);
    EXPECT_DOUBLE_EQ(ValueAt(*book, 0, 3, 3).AsDouble(), 45351.25);
    EXPECT_EQ(VarType(ValueAt(*book, 0, 3, 5)), varError);
    EXPECT_EQ(ValueAt(*book, 0, 3, 6).AsDouble(), 0);  // 1900 system: day 0
    EXPECT_EQ(ValueAt(*book, 0, 3, 7).AsString(), u"A\r\nB_x0041_");
    // The f element in B3 is what sets HasFormulas.
    EXPECT_TRUE(book->HasFormulas);

    // The 1904 system moves serial numbers by 1462 days.
    p["xl/workbook.xml"].replace(p["xl/workbook.xml"].find("<bookViews>"), 0, R"(<workbookPr date1904="1"/>)");
    WriteZip(dir / "1904.xlsx", p);
    auto b1904 = Open(dir / "1904.xlsx");
    // Only the numeric serial in F3 moves by 1462; the t="d" cell holds a written date and must
    // give the same serial in both systems.
    EXPECT_EQ(ValueAt(*b1904, 0, 3, 6).AsDouble(), 1462);
    EXPECT_DOUBLE_EQ(ValueAt(*b1904, 0, 3, 3).AsDouble(), 45351.25);

    WriteZip(dir / "rich.xlsx", RichPackage());
    // RichPackage's second sheet is the active tab and holds the styled, formula, date and error
    // cells.
    auto rich = Open(dir / "rich.xlsx");
    ASSERT_EQ(rich->Sheets.size(), 2u);
    EXPECT_EQ(rich->Sheets[1]->Name, u"Second");
    EXPECT_EQ(rich->ActiveSheet, 1);
    // The selection's activeCell B2 becomes row 2, column 2.
    EXPECT_EQ(rich->Sheets[1]->ActiveCell, (TCellRef { 2, 2 }));
    EXPECT_EQ(ValueAt(*rich, 1, 1, 1).AsString(), u"beta");
    // C1 reads as its cached value 20.
    EXPECT_EQ(ValueAt(*rich, 1, 1, 3).AsDouble(), 20);
    EXPECT_EQ(VarType(ValueAt(*rich, 1, 2, 1)), varDate);
    EXPECT_EQ(VarType(ValueAt(*rich, 1, 2, 4)), varDate);  // custom format with a quoted "h"
    EXPECT_EQ(VarType(ValueAt(*rich, 1, 2, 2)), varDouble);
    // Only the low 16 bits of the error code are compared.
    EXPECT_EQ(ValueAt(*rich, 1, 4, 2).ErrorCode() & 0xFFFF, 2007);

    // Elements at the readers' bounds: a cell of as many attributes as a
    // sheet's element may hold, a workbook element of as many as any.
    std::string cell = R"(<c r="A1" t="inlineStr")";
    // The loop starts at 2 because r and t already make two, so the cell carries exactly
    // MaxXMLStreamedAttributes attributes, one fewer than the refused cell in
    // BadFilesGetAClearError.
    for (int i = 2; i < MaxXMLStreamedAttributes; ++i)
        cell += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    // x1 to x(MaxXMLAttributes - 1) plus date1904 make exactly MaxXMLAttributes attributes on
    // workbookPr.
    std::string properties = "<workbookPr";
    for (int i = 1; i < MaxXMLAttributes; ++i)
        properties += " x" + std::to_string(i) + "=\"\"";
    TParts wide = MinimalPackage({ { "W", SheetXml("<row r=\"1\">" + cell + "><is><t>wide</t></is></c></row>") } });
    wide["xl/workbook.xml"].replace(wide["xl/workbook.xml"].find("<bookViews>"), 0, properties + R"( date1904="1"/>)");
    WriteZip(dir / "wide.xlsx", wide);
    auto wideBook = Open(dir / "wide.xlsx");
    EXPECT_EQ(ValueAt(*wideBook, 0, 1, 1).AsString(), u"wide");
    EXPECT_TRUE(wideBook->Date1904);

    // A sheet in an encoding whose bytes are read as they stand.
    std::string latin = SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row>");
    // The byte \xE9 is é in ISO-8859-1; with the declaration changed after the text was built, the
    // reader must follow the declared encoding to get U+00E9.
    latin.replace(latin.find("UTF-8"), 5, "ISO-8859-1");
    WriteZip(dir / "latin.xlsx", MinimalPackage({ { "L", latin } }));
    EXPECT_EQ(ValueAt(*Open(dir / "latin.xlsx"), 0, 1, 1).AsString(), u"caf\u00E9");
}

TEST(XlsxFile, PatchedSaveKeepsWhatWasNotWritten)
{
    testsupport::TempDir dir;
    const TParts before = RichPackage();
    WriteZip(dir / "book.xlsx", before);

    // Only values: every part but the written sheet stays byte for byte.
    {
        auto book = Open(dir / "book.xlsx");
        // Writes B1 of the first sheet, a cell with no formula, in a book whose other sheet has
        // one.
        book->WriteBlock(*book->Sheets[0], 1, 2, { { Variant(u"new") } });
        book->SaveAs(S8(dir / "values.xlsx"));
        const TParts after = ReadZip(dir / "values.xlsx");
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            SCOPED_TRACE(name);
            // workbook.xml is left out of the comparison because the save adds the
            // full-calculation flag there, checked next.
            if (name != "xl/worksheets/sheet1.xml" && name != "xl/workbook.xml") {
                EXPECT_EQ(after.at(name), bytes);
            }
        }
        // Formulas elsewhere must be recalculated against the new values.
        EXPECT_NE(after.at("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
        // The new text is written inline instead of into sharedStrings, which is why sharedStrings
        // stays byte for byte; A1 keeps its shared reference.
        EXPECT_EQ(after.at("xl/worksheets/sheet1.xml"),
            SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>new</t></is></c></row>)"));
    }

    // Over a styled cell and a formula, with a new row between old ones.
    auto book = Open(dir / "book.xlsx");
    // The block covers B2:C3: B2 keeps its style 3 with the text x, C2 gets the number 7 from the
    // text "7", B3 lands in the missing row 3, and the empty C3 adds nothing.
    book->WriteBlock(*book->Sheets[1], 2, 2, { { Variant(u"x"), Variant(u"7") }, { Variant(u"y"), Variant() } });
    // C1 held the formula B1*2; writing over it sets FormulaOverwritten, and the save is then
    // expected to drop the calculation chain with its relationship and content type.
    book->WriteBlock(*book->Sheets[1], 1, 3, { { Variant(u"3") } });
    EXPECT_TRUE(book->FormulaOverwritten);
    // Saves over the file the book was opened from.
    book->SaveAs(S8(dir / "book.xlsx"));
    const TParts after = ReadZip(dir / "book.xlsx");
    EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(after.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(after.at("[Content_Types].xml").find("calcChain"), std::string::npos);
    for (const char* same : { "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "docProps/custom.xml",
             "_rels/.rels" })
        EXPECT_EQ(after.at(same), before.at(same)) << same;
    const std::string& sheet = after.at("xl/worksheets/sheet2.xml");
    for (const char* kept : { R"(<c r="A1" s="3" t="s"><v>1</v></c>)", R"(<c r="A2" s="1"><v>45000</v></c>)",
             R"(<c r="D2" s="2"><v>45001.25</v></c>)", R"(<c r="B2" s="3" t="inlineStr"><is><t>x</t></is></c>)",
             R"(<c r="C2"><v>7</v></c>)", R"(<row r="3"><c r="B3" t="inlineStr"><is><t>y</t></is></c></row>)",
             R"(<mergeCells count="1"><mergeCell ref="A6:B7"/></mergeCells>)", R"(<x14:thing xmlns:x14="urn:example">kept</x14:thing>)",
             R"(<cols><col min="1" max="1" width="30" customWidth="1"/></cols>)", R"(<dimension ref="A1:D4"/>)",
             R"(<c r="C1"><v>3</v></c>)" })
        EXPECT_NE(sheet.find(kept), std::string::npos) << kept << "\n" << sheet;
    // The formula text is gone, and it was the only one, so the reread book reports no formulas.
    EXPECT_EQ(sheet.find("B1*2"), std::string::npos);

    auto reread = Open(dir / "book.xlsx");
    EXPECT_EQ(ValueAt(*reread, 1, 2, 2).AsString(), u"x");
    // B1 was outside both blocks and keeps its 10.
    EXPECT_EQ(ValueAt(*reread, 1, 1, 2).AsDouble(), 10);
    EXPECT_EQ(VarType(ValueAt(*reread, 1, 2, 1)), varDate);
    EXPECT_FALSE(reread->HasFormulas);
}

TEST(XlsxFile, PatchedSaveAddsAndRenamesSheets)
{
    testsupport::TempDir dir;
    WriteZip(dir / "book.xlsx", RichPackage());
    // The same package driven through the automation server as a client would use it.
    Variant app = CreateOleObject(u"Excel.Application");
    Variant book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "book.xlsx") });
    Variant added = DispCall(DispGet(book, u"WorkSheets"), u"Add");  // before "Second", the active sheet
    DispPut(added, u"Name", Variant(u"Added"));
    DispPut(DispGet(added, u"Range", { u"A1:B1" }), u"Value", Block({ { u"n", u"42" } }));
    // Index 1 through the empty member name reaches the first sheet, which is renamed.
    DispPut(DispGet(DispGet(book, u"Sheets"), u"", { 1 }), u"Name", Variant(u"Renamed"));
    DispCall(book, u"Save");
    DispCall(book, u"Close", { false });

    auto reread = Open(dir / "book.xlsx");
    // Expected order: the renamed first sheet, the added one, then Second at index 2.
    ASSERT_EQ(reread->Sheets.size(), 3u);
    EXPECT_EQ(reread->Sheets[0]->Name, u"Renamed");
    EXPECT_EQ(reread->Sheets[1]->Name, u"Added");
    EXPECT_EQ(reread->Sheets[2]->Name, u"Second");
    // The active sheet is expected at index 1, the added sheet.
    EXPECT_EQ(reread->ActiveSheet, 1);
    EXPECT_EQ(ValueAt(*reread, 1, 1, 2).AsDouble(), 42);
    EXPECT_EQ(ValueAt(*reread, 2, 1, 3).AsDouble(), 20);
    const std::string wb = ReadZip(dir / "book.xlsx").at("xl/workbook.xml");
    // The print area was local to sheet index 1; with a sheet inserted before Second its
    // localSheetId must become 2.
    EXPECT_NE(wb.find("localSheetId=\"2\""), std::string::npos) << wb;

    // A part the save edits but the reader does not read, in an encoding no
    // converter reads, or declaring an element past the XML bounds in an
    // entity inside a parameter entity's text: the save is refused and the
    // file kept.
    std::string tag = "<x";
    // a0 to aMaxXMLAttributes make MaxXMLAttributes + 1 attributes on one element.
    for (int i = 0; i <= MaxXMLAttributes; ++i)
        tag += " a" + std::to_string(i) + "=''";
    tag += "/>";
    const std::string types = RichPackage()["[Content_Types].xml"];
    // typesBody is the content-types part without its XML declaration, so each case can put its
    // own declaration or document type in front.
    const std::string typesBody = types.substr(types.find("?>") + 2);
    // Each pair holds the replacement content-types part and the text the refused save's message
    // must contain.
    const std::pair<std::string, const char16_t*> unreadables[] = {
        { testsupport::Iconv("<?xml version=\"1.0\" encoding=\"x-none\"?>" + typesBody, "IBM037"),
            u"\"[Content_Types].xml\" of the workbook cannot be read in its encoding \"x-none\"" },
        { testsupport::EntityThroughParameterEntity("Types", tag) + typesBody,
            u"\"[Content_Types].xml\" of the workbook cannot be read: it has an element with more than 10000 "
            u"attributes" },
    };
    for (const auto& [part, says] : unreadables) {
        SCOPED_TRACE(StringToUtf8(says));
        TParts unreadable = RichPackage();
        unreadable["[Content_Types].xml"] = part;
        WriteZip(dir / "unreadable.xlsx", unreadable);
        // The bytes are taken before opening, to show afterwards that the refused save left the
        // file as it was.
        const std::string before = ReadXlsxFile(dir / "unreadable.xlsx");
        Variant edited = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "unreadable.xlsx") });
        // Adding a sheet makes the save edit the content types, the part it cannot read.
        DispCall(DispGet(edited, u"WorkSheets"), u"Add");
        try {
            DispCall(edited, u"Save");
            ADD_FAILURE() << "saved";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message.find(says), String::npos) << StringToUtf8(e.Message);
        }
        // Closing with false discards the edits.
        DispCall(edited, u"Close", { false });
        EXPECT_TRUE(ReadXlsxFile(dir / "unreadable.xlsx") == before);
    }

    // A second save of the saved file goes on from the new package.
    reread->WriteBlock(*reread->Sheets[1], 2, 1, { { Variant(u"again") } });
    reread->SaveAs(S8(dir / "book.xlsx"));
    auto third = Open(dir / "book.xlsx");
    // A1 of the added sheet still holds n from the server's save, while A2 takes the new text.
    EXPECT_EQ(ValueAt(*third, 1, 1, 1).AsString(), u"n");
    EXPECT_EQ(ValueAt(*third, 1, 2, 1).AsString(), u"again");
}

// A sheet's names (worksheet-level defined names): defined, changed and
// deleted through the server, refused where no workbook may define them,
// written by both save roads with the index of their sheet, where sheets
// added before it move it. A patched save touches only the names that
// changed: the workbook's own names and the attributes of the others stay
// as the file has them, and a list left empty goes.
TEST(XlsxFile, SheetNamesComeBackThroughBothSaveRoads)
{
    testsupport::TempDir dir;
    Variant app = CreateOleObject(u"Excel.Application");
    // Lists a sheet's names as "Name RefersTo" strings in the collection's one-based order, so a
    // whole list compares in one expectation.
    const auto names = [&](const Variant& book, const String& sheet) {
        const Variant list = DispGet(DispGet(DispGet(book, u"WorkSheets"), u"Item", { sheet }), u"Names");
        std::vector<String> out;
        for (int i = 1; i <= DispGet(list, u"Count").AsInteger(); ++i) {
            const Variant name = DispGet(list, u"Item", { i });
            out.push_back(DispGet(name, u"Name").AsString() + u" " + DispGet(name, u"RefersTo").AsString());
        }
        return out;
    };
    // The same collection, unread, for Add, Item and Delete calls.
    const auto namesOf = [&](const Variant& book, const String& sheet) {
        return DispGet(DispGet(DispGet(book, u"WorkSheets"), u"Item", { sheet }), u"Names");
    };

    // A new workbook: "It's" and, added before it, "Sheet1".
    Variant book = DispCall(DispGet(app, u"WorkBooks"), u"Add");
    // The name It's forces references to that sheet to be quoted with the apostrophe doubled.
    DispPut(DispGet(DispGet(book, u"Sheets"), u"Item", { 1 }), u"Name", Variant(u"It's"));
    // The added sheet, Sheet1, goes before It's, moving It's to index 1, the localSheetId checked
    // after the save.
    DispCall(DispGet(book, u"WorkSheets"), u"Add");
    DispCall(namesOf(book, u"It's"), u"Add", { u"Mark", u"='It''s'!$A$3:$B$3" });
    DispCall(namesOf(book, u"Sheet1"), u"Add", { u"Other.Name", u"=Sheet1!$A$1" });
    DispCall(namesOf(book, u"Sheet1"), u"Add", { u"_under", u"=Sheet1!$B$1" });
    // Lookup ignores case: MARK finds Mark.
    EXPECT_EQ(DispGet(DispGet(namesOf(book, u"It's"), u"Item", { u"MARK" }), u"RefersTo").AsString(),
        u"='It''s'!$A$3:$B$3");
    // Each is refused: empty, texts that read as an A1 or R1C1 reference, a leading digit, a space
    // or a hyphen.
    for (const char16_t* bad : { u"", u"A1", u"xfd1048576", u"R1C1", u"r", u"C12", u"1st", u"a b", u"a-b" }) {
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_THROW(DispCall(namesOf(book, u"It's"), u"Add", { String(bad), u"=$A$1" }), EOleException);
    }
    // A reference without its leading = is refused as well.
    EXPECT_THROW(DispCall(namesOf(book, u"It's"), u"Add", { u"Fine", u"$A$1" }), EOleException);
    // An unknown name throws rather than giving an empty item.
    EXPECT_THROW(DispGet(namesOf(book, u"It's"), u"Item", { u"Missing" }), EOleException);
    // _under is deleted before the save, so only Mark and Other.Name reach the file.
    DispCall(DispGet(namesOf(book, u"Sheet1"), u"Item", { u"_under" }), u"Delete");
    DispCall(book, u"SaveAs", { S8(dir / "names.xlsx") });
    DispCall(book, u"Close", { false });
    // In the file the reference loses its = and keeps the quoted sheet name.
    EXPECT_NE(ReadZip(dir / "names.xlsx").at("xl/workbook.xml").find(
                  R"(<definedName name="Mark" localSheetId="1">'It''s'!$A$3:$B$3</definedName>)"),
        std::string::npos);

    // Patched: a sheet added before both, one name changed, one deleted,
    // one added.
    book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "names.xlsx") });
    EXPECT_EQ(names(book, u"It's"), (std::vector<String> { u"Mark ='It''s'!$A$3:$B$3" }));
    EXPECT_EQ(names(book, u"Sheet1"), (std::vector<String> { u"Other.Name =Sheet1!$A$1" }));
    // A sheet added before both moves It's and Sheet1 again, so the patched save must renumber
    // their localSheetIds.
    DispCall(DispGet(book, u"WorkSheets"), u"Add");
    // mark in lower case still finds Mark.
    DispPut(DispGet(namesOf(book, u"It's"), u"Item", { u"mark" }), u"RefersTo", Variant(u"='It''s'!$A$4:$B$4"));
    DispCall(DispGet(namesOf(book, u"Sheet1"), u"Item", { 1 }), u"Delete");
    // Sheet1 may hold its own Mark beside the one of It's, since each is local to its sheet.
    DispCall(namesOf(book, u"Sheet1"), u"Add", { u"Mark", u"=Sheet1!$A$2:$C$2" });
    DispCall(book, u"Save");
    DispCall(book, u"Close", { false });
    book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "names.xlsx") });
    EXPECT_EQ(DispGet(DispGet(book, u"Sheets"), u"Count").AsInteger(), 3);
    EXPECT_EQ(names(book, u"It's"), (std::vector<String> { u"Mark ='It''s'!$A$4:$B$4" }));
    EXPECT_EQ(names(book, u"Sheet1"), (std::vector<String> { u"Mark =Sheet1!$A$2:$C$2" }));
    // Sheet2, the sheet added in the patched session, has no names.
    EXPECT_EQ(names(book, u"Sheet2"), std::vector<String> {});
    DispCall(book, u"Close", { false });

    // The workbook's own name and a sheet's name with attributes of its own
    // stay as they are; a list emptied of names goes.
    const std::string kept = R"(<definedName name="Global">First!$A$1</definedName>)"
                             R"(<definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">First!$A$1:$B$2</definedName>)";
    // kept holds a workbook-level name and a hidden sheet-local name that must come back with the
    // same text; the loop runs once with them beside Mark and once with Mark alone, whose deletion
    // must remove the whole definedNames element.
    for (const bool others : { true, false }) {
        SCOPED_TRACE(others ? "with other names" : "only the name deleted");
        const std::string list = "<definedNames>" + std::string(others ? kept : "")
            + R"(<definedName name="Mark" localSheetId="0">First!$A$9</definedName></definedNames>)";
        // {} passes an empty shared-strings body.
        WriteZip(dir / "kept.xlsx", MinimalPackage({ { "First", SheetXml("") } }, {}, list));
        book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "kept.xlsx") });
        DispCall(DispGet(namesOf(book, u"First"), u"Item", { u"Mark" }), u"Delete");
        DispCall(book, u"Save");
        DispCall(book, u"Close", { false });
        const std::string wb = ReadZip(dir / "kept.xlsx").at("xl/workbook.xml");
        EXPECT_EQ(wb.find("Mark"), std::string::npos) << wb;
        if (others)
            EXPECT_NE(wb.find("<definedNames>" + kept + "</definedNames>"), std::string::npos) << wb;
        else
            EXPECT_EQ(wb.find("definedNames"), std::string::npos) << wb;
    }
    DispCall(app, u"Quit");
}

// Producers give the sheets' relationship ids in other namespaces than the
// transitional one; the sheets the reader finds, a patched save finds too.
TEST(XlsxFile, PatchedSaveFindsSheetIdsInAnyNamespace)
{
    testsupport::TempDir dir;
    const std::string transitional = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    struct TCase {
        const char* Name;
        std::string From, To;
    };
    // Either the r prefix is bound to the strict relationships namespace, or the attribute loses
    // its prefix and becomes a plain id.
    const TCase cases[] = {
        { "strict relationships", transitional, "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\"" },
        { "no namespace", " r:id=", " id=" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TParts parts = MinimalPackage({ { "First", SheetXml("") }, { "Second", SheetXml("") } });
        std::string& wb = parts["xl/workbook.xml"];
        // The search resumes after the inserted text, so the loop ends even if To contains From.
        for (std::size_t at = wb.find(c.From); at != std::string::npos; at = wb.find(c.From, at + c.To.size()))
            wb.replace(at, c.From.size(), c.To);
        WriteZip(dir / "book.xlsx", parts);
        auto book = Open(dir / "book.xlsx");
        book->WriteBlock(*book->Sheets[0], 1, 1, { { Variant(u"kept") } });
        // Renaming the second sheet makes the patched save edit the workbook part as well as
        // writing the first sheet.
        book->Sheets[1]->Name = u"Renamed";
        book->SaveAs(S8(dir / "saved.xlsx"));
        auto reread = Open(dir / "saved.xlsx");
        ASSERT_EQ(reread->Sheets.size(), 2u);
        EXPECT_EQ(reread->Sheets[0]->Name, u"First");
        EXPECT_EQ(reread->Sheets[1]->Name, u"Renamed");
        EXPECT_EQ(ValueAt(*reread, 0, 1, 1).AsString(), u"kept");
    }
}

// Namespace declarations a document type gives by default in the parts the
// workbook reads whole or a save edits. One fixed for the root in place of
// the root's own: the workbook opens, takes a sheet and saves. Given to
// every element of a type past what the part's bytes could have written
// out: the workbook is refused on opening (its workbook part) or on saving
// (its content types, which only a save reads), the file kept.
TEST(XlsxFile, NamespacesGivenByDefaultAreCounted)
{
    testsupport::TempDir dir;
    const std::string workbookPart = "xl/workbook.xml";
    const std::string typesPart = "[Content_Types].xml";
    // The root element and default namespace of the two parts the cases change.
    const std::map<std::string, std::pair<std::string, std::string>> roots = {
        { workbookPart, { "workbook", "http://schemas.openxmlformats.org/spreadsheetml/2006/main" } },
        { typesPart, { "Types", "http://schemas.openxmlformats.org/package/2006/content-types" } },
    };
    // Removes the root's own xmlns attribute and declares it in an internal DTD as #FIXED instead,
    // so the namespace comes only from the document type; the DOCTYPE goes right after the XML
    // declaration.
    auto fixed = [&](TParts& AParts, const std::string& APart) {
        const auto& [root, name] = roots.at(APart);
        std::string& part = AParts[APart];
        const std::string own = " xmlns=\"" + name + "\"";
        part.erase(part.find(own), own.size());
        part.insert(part.find("?>") + 2,
            "<!DOCTYPE " + root + " [<!ATTLIST " + root + " xmlns CDATA #FIXED \"" + name + "\">]>");
    };
    // Adds 2000 empty x elements and a document type from NamespacesByDefault for x with
    // MaxXMLDefaultAttributes declarations, so every x element gets them by default.
    auto byDefault = [&](TParts& AParts, const std::string& APart) {
        const std::string& root = roots.at(APart).first;
        std::string& part = AParts[APart];
        std::string elements;
        for (int i = 0; i < 2000; ++i)
            elements += "<x/>";
        part.insert(part.find("</" + root + ">"), elements);
        part.insert(part.find("?>") + 2,
            "<!DOCTYPE " + root + " [" + testsupport::NamespacesByDefault("x", MaxXMLDefaultAttributes) + "]>");
    };
    const String past = u"an element in the scope of more than 1000 namespace declarations";
    struct Case {
        const char* Name;
        std::function<void(TParts&)> Change;
        String OpenSays, SaveSays; // empty where it opens, saves
    };
    // The workbook part is read on opening, so its overflow refuses Open; the content types are
    // read only by a save, so that case opens and fails at Save.
    const Case cases[] = {
        { "a fixed namespace in the workbook part", [&](TParts& p) { fixed(p, workbookPart); }, {}, {} },
        { "a fixed namespace in the content types", [&](TParts& p) { fixed(p, typesPart); }, {}, {} },
        { "namespaces by default in the workbook part", [&](TParts& p) { byDefault(p, workbookPart); },
            u"\"xl/workbook.xml\": The XML document has " + past, {} },
        { "namespaces by default in the content types", [&](TParts& p) { byDefault(p, typesPart); }, {},
            u"\"[Content_Types].xml\" of the workbook cannot be read: it has " + past },
    };
    Variant app = CreateOleObject(u"Excel.Application");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TParts parts = MinimalPackage({ { "First", SheetXml("") } });
        c.Change(parts);
        const fs::path file = dir / "book.xlsx";
        WriteZip(file, parts);
        const std::string before = ReadXlsxFile(file);
        Variant book;
        // Open must throw exactly when OpenSays is set; a refused open skips the save steps.
        try {
            book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(file) });
            EXPECT_TRUE(c.OpenSays.empty()) << "opened";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message.find(c.OpenSays), String::npos) << StringToUtf8(e.Message);
            EXPECT_FALSE(c.OpenSays.empty()) << StringToUtf8(e.Message);
            continue;
        }
        // A new sheet forces the save to edit the content types.
        DispCall(DispGet(book, u"WorkSheets"), u"Add");
        try {
            DispCall(book, u"Save");
            EXPECT_TRUE(c.SaveSays.empty()) << "saved";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message.find(c.SaveSays), String::npos) << StringToUtf8(e.Message);
            EXPECT_FALSE(c.SaveSays.empty()) << StringToUtf8(e.Message);
        }
        DispCall(book, u"Close", { false });
        // A refused save must leave the bytes unchanged; an accepted one must give a file with the
        // added sheet.
        if (!c.SaveSays.empty()) {
            EXPECT_TRUE(ReadXlsxFile(file) == before);
        } else {
            EXPECT_EQ(Open(file)->Sheets.size(), 2u);
        }
    }
}

// Range.Value makes one variant for every cell of the range, empty ones
// too: a used range of two cells far apart is refused before that array is
// made, with the sheet and the range named.
TEST(XlsxFile, RangeTooLargeForOneArrayIsRefusedBeforeItIsMade)
{
    testsupport::TempDir dir;
    // Cells at A1 and XFD3000 make a used range of 3000 rows by 16384 columns, 49152000 variants,
    // though only two hold values.
    WriteZip(dir / "wide.xlsx",
        MinimalPackage({ { "Wide", SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                            R"(<row r="3000"><c r="XFD3000"><v>2</v></c></row>)") } }));
    Variant app = CreateOleObject(u"Excel.Application");
    Variant book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "wide.xlsx") });
    Variant sheet = DispGet(DispGet(book, u"WorkSheets"), u"Item", { 1 });
    try {
        DispGet(DispGet(sheet, u"UsedRange"), u"Value");
        ADD_FAILURE() << "read";
    } catch (const EOleException& e) {
        // The message names the whole used range and the quoted sheet name.
        EXPECT_NE(e.Message.find(u"A1:XFD3000"), String::npos) << e.what();
        EXPECT_NE(e.Message.find(u"\"Wide\""), String::npos) << e.what();
    }
    // A part of it reads as always.
    const Variant corner = DispGet(DispGet(sheet, u"Range", { String(u"A1:B2") }), u"Value");
    // The returned array is indexed from 1 in both dimensions.
    EXPECT_EQ(corner.GetElement({ 1, 1 }).AsDouble(), 1);
    DispCall(app, u"Quit");
}

TEST(XlsxFile, FormulasAreNotCutInTwo)
{
    testsupport::TempDir dir;
    // A1:A2 holds one array formula and B1:B3 one shared formula group whose master is B1; B3 lies
    // inside the group's ref though it has no cell.
    const std::string data = R"(<row r="1"><c r="A1"><f t="array" ref="A1:A2">ROW(A1:A2)</f><v>1</v></c><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>2</v></c></row>)"
                             R"(<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/><v>4</v></c></row>)";
    WriteZip(dir / "f.xlsx", MinimalPackage({ { "F", SheetXml(data) } }));
    auto book = Open(dir / "f.xlsx");
    TXlsxSheet& sheet = *book->Sheets[0];
    struct Case {
        TRangeRef Block;
        bool Refused;
    };
    const Case cases[] = { { { 2, 1, 2, 2 }, true }, { { 1, 2, 1, 2 }, true }, { { 2, 2, 3, 2 }, false },
        { { 1, 1, 2, 1 }, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(RangeAddress(c.Block, false)));
        // Every cell of the block gets the text 9, sized from the range's row and column counts.
        std::vector<std::vector<Variant>> values(std::size_t(c.Block.RowCount()),
            std::vector<Variant>(std::size_t(c.Block.ColCount()), Variant(u"9")));
        if (c.Refused) {
            // A refused write must leave the block's first cell unwritten, so nothing may change
            // before the refusal.
            EXPECT_THROW(book->WriteBlock(sheet, c.Block.Row1, c.Block.Col1, values), EXlsxError);
            EXPECT_FALSE(sheet.Find(c.Block.Row1, c.Block.Col1)->Written);
        } else {
            EXPECT_NO_THROW(book->WriteBlock(sheet, c.Block.Row1, c.Block.Col1, values));
        }
    }
}

TEST(XlsxFile, BadFilesGetAClearError)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "cases");
    // A file whose text must never reach an error message; the external-entity case points at it.
    const std::string secret = (dir / "secret.txt").string();
    std::ofstream(secret) << "TOP-SECRET";
    // 3 << 20 spaces make the sheet over 3 MiB, past the 1 MiB MaxPartBytes set below.
    const std::string hugeSheet = SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + std::string(3 << 20, ' '));
    std::string manyAttributes;
    // x0 to xMaxXMLAttributes make MaxXMLAttributes + 1 attributes.
    for (int i = 0; i <= MaxXMLAttributes; ++i)
        manyAttributes += " x" + std::to_string(i) + "=\"\"";
    std::string manyDeclarations;
    // p0 to pMaxXMLNamespaces make MaxXMLNamespaces + 1 prefix declarations.
    for (int i = 0; i <= MaxXMLNamespaces; ++i)
        manyDeclarations += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    // A part whose document type declares, inside a parameter entity's
    // text, an entity holding AMarkup.
    auto declaring = [](TParts& AParts, const std::string& APart, const std::string& ARoot,
                         const std::string& AMarkup) {
        std::string& part = AParts[APart];
        part.insert(part.find("?>") + 2, testsupport::EntityThroughParameterEntity(ARoot, AMarkup));
    };

    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        const char16_t* Message;
    };
    const Case cases[] = {
        { "damaged zip", [](const fs::path& p) { std::ofstream(p) << "PK\x03\x04 this is no zip at all"; }, u"is damaged" },
        { "truncated", [&](const fs::path& p) {
             WriteZip(p, RichPackage());
             // Cutting the file in half removes the zip's central directory, which sits at its
             // end.
             fs::resize_file(p, fs::file_size(p) / 2);
         }, u"is damaged" },
        { "binary xls", [](const fs::path& p) { std::ofstream(p) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest"; }, u"binary .xls" },
        { "plain text", [](const fs::path& p) { std::ofstream(p) << "a,b,c\n"; }, u"is not an .xlsx workbook" },
        { "zip but no workbook", [](const fs::path& p) { WriteZip(p, { { "readme.txt", "hello" } }); }, u"no .xlsx workbook" },
        { "zip bomb", [&](const fs::path& p) { WriteZip(p, MinimalPackage({ { "Bomb", hugeSheet } })); }, u"too large" },
        { "external entity", [&](const fs::path& p) {
             WriteZip(p, MinimalPackage({ { "E", "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file://" + secret
                 + "\">]><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row></sheetData></worksheet>" } }));
         }, u"declares a document type" },
        { "shared string out of range", [](const fs::path& p) {
             // The table has only index 0, so index 5 is out of range.
             WriteZip(p, MinimalPackage({ { "S", SheetXml(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)") } }, "<si><t>only</t></si>"));
         }, u"shared string 5" },
        { "cell beyond XFD", [](const fs::path& p) {
             // XFE is one column past XFD, the last column.
             WriteZip(p, MinimalPackage({ { "S", SheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)") } }));
         }, u"outside A1:XFD1048576" },
        { "row beyond the last", [](const fs::path& p) {
             // 1048577 is one row past the last row.
             WriteZip(p, MinimalPackage({ { "S", SheetXml(R"(<row r="1048577"><c><v>1</v></c></row>)") } }));
         }, u"outside 1..1048576" },
        { "missing", [](const fs::path&) {}, u"Cannot open the workbook" },
        { "a cell of too many attributes", [&](const fs::path& p) {
             std::string attributes;
             // With r and s the cell carries MaxXMLStreamedAttributes + 1 attributes.
             for (int i = 1; i < MaxXMLStreamedAttributes; ++i)
                 attributes += " x" + std::to_string(i) + "=\"\"";
             WriteZip(p, MinimalPackage({ { "S", SheetXml("<row r=\"1\"><c r=\"A1\" s=\"0\"" + attributes + "><v>1</v></c></row>") } }));
         }, u"\"xl/worksheets/sheet1.xml\" has an element with more than 256 attributes" },
        { "a workbook element of too many attributes", [&](const fs::path& p) {
             TParts parts = MinimalPackage({ { "S", SheetXml("") } });
             // 7 is the length of <sheets, so the attributes land inside that start tag.
             parts["xl/workbook.xml"].insert(parts["xl/workbook.xml"].find("<sheets") + 7, manyAttributes);
             WriteZip(p, parts);
         }, u"has an element with more than 10000 attributes" },
        { "a workbook part declaring an entity of too many attributes", [&](const fs::path& p) {
             TParts parts = MinimalPackage({ { "S", SheetXml("") } });
             declaring(parts, "xl/workbook.xml", "workbook", "<x" + manyAttributes + "/>");
             WriteZip(p, parts);
         }, u"\"xl/workbook.xml\": The XML document has an element with more than 10000 attributes" },
        { "relationships declaring an entity of too many namespace declarations", [&](const fs::path& p) {
             TParts parts = MinimalPackage({ { "S", SheetXml("") } });
             declaring(parts, "xl/_rels/workbook.xml.rels", "Relationships", "<x" + manyDeclarations + "/>");
             WriteZip(p, parts);
         }, u"\"xl/_rels/workbook.xml.rels\": The XML document has an element in the scope of more than 1000" },
        { "a sheet in UTF-7", [](const fs::path& p) {
             const std::string sheet = SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
             const std::size_t body = sheet.find("?>") + 2;
             WriteZip(p, MinimalPackage({ { "S", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                 + testsupport::Iconv(sheet.substr(body), "UTF-7") } }));
         }, u"\"xl/worksheets/sheet1.xml\" is in the encoding \"UTF-7\", which a workbook part is not read in" },
        { "a sheet in EBCDIC", [](const fs::path& p) {
             std::string sheet = SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
             sheet.replace(sheet.find("UTF-8"), 5, "IBM037");
             WriteZip(p, MinimalPackage({ { "S", testsupport::Iconv(sheet, "IBM037") } }));
         }, u"is in the encoding \"EBCDIC\"" },
        { "shared string repeated past the text cap", [](const fs::path& p) {
             std::string row = "<row r=\"1\">";
             // 600 references to a 2000-character string add up to 1200000 characters, past the
             // 1048576-byte MaxTextBytes.
             for (int i = 0; i < 600; ++i)
                 row += "<c t=\"s\"><v>0</v></c>";
             WriteZip(p, MinimalPackage({ { "S", SheetXml(row + "</row>") } }, "<si><t>" + std::string(2000, 'w') + "</t></si>"));
         }, u"texts add up to more than" },
    };
    // The limits are written through the reference XlsxReadLimits() returns; the old values are
    // copied first and put back after the loop.
    const auto saved = XlsxReadLimits();
    XlsxReadLimits().MaxPartBytes = 1 << 20;
    XlsxReadLimits().MaxTextBytes = 1 << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = dir / "cases" / (std::string(c.Name) + ".xlsx");
        // Each case writes its own file under cases, named after it; the missing case writes
        // nothing.
        c.Make(file);
        try {
            TXlsxWorkbook::Open(S8(file));
            ADD_FAILURE() << "opened";
        } catch (const EXlsxError& e) {
            EXPECT_NE(e.Message.find(c.Message), String::npos) << e.what();
            // Whatever else fails, the message must not carry the content of secret.txt.
            EXPECT_EQ(e.Message.find(u"TOP-SECRET"), String::npos);
        }
    }
    XlsxReadLimits() = saved;

    // Through the server the member's text arrives as an EOleException.
    Variant app = CreateOleObject(u"Excel.Application");
    try {
        DispCall(DispGet(app, u"WorkBooks"), u"Open", { S8(dir / "cases" / "binary xls.xlsx") });
        ADD_FAILURE();
    } catch (const EOleException& e) {
        EXPECT_NE(e.Message.find(u"binary .xls"), String::npos);
        // Source names the server the error came from.
        EXPECT_EQ(e.Source, u"Excel");
    }
}

// A row keeps its texts in one store: cells overwritten again and again
// reuse or give back their room, and the other cells keep theirs.
TEST(XlsxFile, OverwrittenCellsLeaveTheRowsOtherTextsIntact)
{
    auto book = TXlsxWorkbook::CreateNew();
    TXlsxSheet& sheet = *book->Sheets[0];
    // The neighbours in A2 and C2 are checked after every write to B2.
    const std::vector<Variant> row { Variant(u"first"), Variant(u"middle"), Variant(u"\u00e9t\u00e9 last") };
    book->WriteBlock(sheet, 2, 1, { row });
    const String big(3000, u'b');
    struct TCase {
        const char* What;
        Variant Value;
    };
    // Each write changes B2's kind or size: shorter and longer text, a text that reads back as a
    // number, text again, an error and an empty text.
    const TCase writes[] = {
        { "shorter", Variant(u"mid") }, { "longer", Variant(big) }, { "number", Variant(u"42") },
        { "text again", Variant(u"back") }, { "error", Variant::FromError(int(0x800A07FA)) }, { "empty", Variant(u"") },
    };
    // 200 rounds of six writes make 1200 overwrites; if each long write kept its 3000 characters,
    // 200 of them would leave at least 600000, far past the 16384-byte bound checked at the end.
    for (int round = 0; round < 200; ++round)
        for (const TCase& w : writes) {
            SCOPED_TRACE(w.What);
            book->WriteBlock(sheet, 2, 2, { { w.Value } });
            const Variant back = sheet.Value(2, 2, false);
            // The text 42 is stored as the number 42, so it is compared as a double.
            if (VarIsStr(w.Value) && w.Value.AsString() == u"42")
                EXPECT_EQ(back.AsDouble(), 42);
            else if (VarType(w.Value) == varError)
                EXPECT_EQ(back.ErrorCode(), w.Value.ErrorCode());
            else
                EXPECT_EQ(back.AsString(), w.Value.AsString());
            EXPECT_EQ(sheet.Value(2, 1, false).AsString(), u"first");
            EXPECT_EQ(sheet.Value(2, 3, false).AsString(), u"\u00e9t\u00e9 last");
            // Stops at the first failure instead of repeating it up to 1200 times.
            if (::testing::Test::HasFailure())
                return;
        }
    // Two hundred rounds of a 3000-character text left no pile behind.
    EXPECT_LT(sheet.Rows.at(2).TextBytes(), std::size_t(16384));
}

TEST(XlsxFile, FailedSaveLeavesTheOldFileAndNothingElse)
{
    testsupport::TempDir dir;
    const fs::path target = dir / "kept.xlsx";
    auto small = TXlsxWorkbook::CreateNew();
    small->WriteBlock(*small->Sheets[0], 1, 1, { { Variant(u"old") } });
    small->SaveAs(S8(target));
    const std::string old = ReadXlsxFile(target);

    // Writes that fail half-way: the file-size limit stops both roads.
    auto big = TXlsxWorkbook::CreateNew();
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < 20000; ++i)  // texts that do not compress away
        rows.push_back({ Variant(IntToStr(i * 7919 % 10007) + u"x" + IntToStr(i * 104729 % 99991)), Variant(IntToStr(i)) });
    big->WriteBlock(*big->Sheets[0], 1, 1, rows);
    // The first pass saves the new workbook big; the second saves the file reopened with the same
    // rows written, which takes the patched road.
    for (bool patched : { false, true }) {
        SCOPED_TRACE(patched ? "patched" : "new");
        auto opened = Open(target);
        opened->WriteBlock(*opened->Sheets[0], 1, 1, rows);
        TXlsxWorkbook* book = patched ? opened.get() : big.get();
        // Ignoring SIGXFSZ turns writes past the size limit into failing calls instead of ending
        // the process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small_limit = saved;
        // A 64 KiB soft limit makes each save fail part way.
        small_limit.rlim_cur = 64 * 1024;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
        EXPECT_THROW(book->SaveAs(S8(target)), EXlsxError);
        // The old limit and handler come back before the checks, so later file writes are not cut
        // short.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(ReadXlsxFile(target) == old);
        // Only kept.xlsx may remain: the failed save leaves no temporary file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }

    // A folder that cannot be written (root writes anywhere, so only others see this).
    if (geteuid() != 0) {
        // Read and execute without write, so no file can be created in the folder.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(small->SaveAs(S8(target)), EXlsxError);
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_TRUE(ReadXlsxFile(target) == old);
    }
    // A missing folder fails too and adds nothing.
    EXPECT_THROW(small->SaveAs(S8(dir / "no such folder" / "x.xlsx")), EXlsxError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A program saves workbooks for as long as it runs: no save may keep a file
// open, or every later file of the process fails once the limit is reached.
TEST(XlsxFile, SavesLeaveNoFileOpen)
{
    testsupport::TempDir dir;
    // Counts the entries of /proc/self/fd, the process's open descriptors; the iterator's own
    // descriptor is counted both times, so it cancels out.
    const auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    auto book = TXlsxWorkbook::CreateNew();
    book->WriteBlock(*book->Sheets[0], 1, 1, { { Variant(u"kept") } });
    // A warm-up save before the baseline, so a descriptor the first save opens and keeps for good
    // is not counted against the later saves.
    book->SaveAs(S8(dir / "warm.xlsx"));
    const auto before = openFiles();
    // Five rounds of both roads; one descriptor left by every save of a road would show as a
    // difference of at least five.
    for (int i = 0; i < 5; ++i) {
        book->SaveAs(S8(dir / "new.xlsx"));
        auto opened = Open(dir / "new.xlsx");
        opened->WriteBlock(*opened->Sheets[0], 2, 1, { { Variant(u"patched") } });
        opened->SaveAs(S8(dir / "patched.xlsx"));
    }
    EXPECT_EQ(openFiles(), before);
}
