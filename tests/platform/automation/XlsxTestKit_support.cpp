/*
 * Builds and takes apart .xlsx packages for the tests with libzip: WriteZip writes a map of part
 * names to bytes as a zip, ReadZip reads every entry back into such a map, and MinimalPackage and
 * SheetXml produce the XML parts of a small workbook. A test typically builds parts with
 * MinimalPackage, edits them as strings, writes them with WriteZip, opens the file with the code
 * under test, and compares what a save wrote part by part through ReadZip. Block turns rows of
 * strings into a one-based two-dimensional variant array, the form the tests hand to a range's
 * Value through the server.
 */
#include "tests/platform/automation/XlsxTestKit.h"

#include <stdexcept>

#include <zip.h>

namespace xlsxtest {

void WriteZip(const std::filesystem::path& file, const TParts& parts)
{
    int err = 0;
    // ZIP_TRUNCATE makes an existing file start empty, so a file written earlier in the same test
    // is replaced rather than added to.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw std::runtime_error("zip_open failed");
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 tells libzip not to free the buffer; bytes points into parts, which
        // the caller owns and which must stay alive until zip_close, because libzip reads the
        // sources only when the archive is closed.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // ZIP_FL_ENC_UTF_8 marks each entry name as UTF-8.
        zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    }
    // zip_close is where entries are compressed and the file is actually written, so a write
    // failure only shows up here.
    if (zip_close(z) != 0)
        throw std::runtime_error("zip_close failed");
}

TParts ReadZip(const std::filesystem::path& file)
{
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z)
        throw std::runtime_error("not a zip: " + file.string());
    TParts parts;
    // Entries are visited by index from 0 up to the count zip_get_num_entries reports with no
    // flags.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        std::string bytes;
        // The part is read in 64 KiB chunks until zip_fread returns 0 at the end or a negative
        // value on error; n keeps that last result for the check below.
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            bytes.append(buf, std::size_t(n));
        // The entry is closed before the error check, so a failing part is not left open when the
        // archive is discarded.
        zip_fclose(f);
        // A part that does not inflate, or not to its checksum, ends in an error.
        if (n < 0) {
            const std::string name = zip_get_name(z, zip_uint64_t(i), 0);
            // zip_discard closes the archive without writing, which is all a read-only archive
            // needs; it runs before the throw so the archive is not left open.
            zip_discard(z);
            throw std::runtime_error("the part " + name + " of " + file.string() + " does not inflate");
        }
        // If two entries share a name, the later one's bytes win.
        parts[zip_get_name(z, zip_uint64_t(i), 0)] = bytes;
    }
    zip_discard(z);
    return parts;
}

// Each entry of sheets becomes one worksheet named by its first member, with its second member as
// the part's XML; sheet i+1 gets part xl/worksheets/sheet(i+1).xml and relationship rId(i+1). For
// two sheets the loop yields sheet1.xml with rId1 and sheet2.xml with rId2, listed in that order
// in workbook.xml. Styles and shared strings use rId100 and rId101, above the ids of the first 99
// sheets. workbookExtra is placed after the sheets list inside the workbook element.
TParts MinimalPackage(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& sharedStrings,
    const std::string& workbookExtra)
{
    TParts p;
    // The content types and both relationship lists are left unclosed so the loop can append one
    // entry per sheet; their closing tags are added after it.
    std::string types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId100" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId101" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    std::string list;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += R"(<Override PartName="/xl/worksheets/sheet)" + n
            + R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        rels += R"(<Relationship Id="rId)" + n
            + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)"
            + n + R"(.xml"/>)";
        // Sheet names are pasted in as given, so a caller whose name holds quotes or ampersands
        // must escape them itself.
        list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        p["xl/worksheets/sheet" + n + ".xml"] = sheets[i].second;
    }
    p["[Content_Types].xml"] = types + "</Types>";
    p["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    p["_rels/.rels"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    p["xl/workbook.xml"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="0"/></bookViews><sheets>)"
        + list + "</sheets>" + workbookExtra + "</workbook>";
    // The cellXfs entries the tests refer to by index: 0 plain, 1 built-in number format 14, 2 the
    // custom format 164 with a quoted h, 3 the bold font.
    p["xl/styles.xml"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ &quot;h&quot;"/></numFmts><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs></styleSheet>)";
    // sharedStrings goes between the sst tags as given; an empty string leaves the table with no
    // items.
    p["xl/sharedStrings.xml"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + sharedStrings + "</sst>";
    return p;
}

// before lands between the worksheet start tag and sheetData and after between sheetData and the
// end tag, which is where the tests put elements such as dimension, cols and mergeCells.
std::string SheetXml(const std::string& sheetData, const std::string& before, const std::string& after)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        + before + "<sheetData>" + sheetData + "</sheetData>" + after + "</worksheet>";
}

// Bounds are 1..rows and 1..the first row's length; for {{"n","42"}} they are 1..1 and 1..2 and
// element (1,2) holds "42". Empty rows give bounds 1..0 in both dimensions.
Variant Block(const std::vector<std::vector<String>>& rows)
{
    const int cols = rows.empty() ? 0 : int(rows[0].size());
    Variant v = VarArrayCreate({ 1, int(rows.size()), 1, cols }, varVariant);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            v.PutElement({ int(i) + 1, int(j) + 1 }, Variant(rows[i][j]));
    return v;
}

} // namespace xlsxtest
