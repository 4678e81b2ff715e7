// The .docx roads of the document model: reading an opened package (the
// tree through libxml2 with the safe options, the byte offsets of the body's
// blocks through the tag scanner), writing new packages and patched copies.

#include "platform/automation/WordDocx.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLParse.h"
#include "platform/automation/Xlsx.h"
#include "platform/automation/XmlScan.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// IsW and WAttr match elements and attributes by this namespace URI, not by prefix, so any prefix
// a part binds to it is accepted.
constexpr const char* MainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Text width of an A4 page with 2.54 cm margins, in twentieths of a point.
constexpr int TextWidthTwips = 9026;

// Never returns, so a switch case that calls it needs no break, as in ReadPart.
[[noreturn]] void RaiseDamaged(const String& fileName, const String& why)
{
    throw EWordError(u"The document \"" + fileName + u"\" is damaged: " + why);
}

// ---- writing XML text

void AppendEscaped(std::string& out, const std::string& utf8)
{
    // Works on the UTF-8 bytes one at a time. Bytes of multibyte characters are 0x80 or above, so
    // they pass through unchanged. Control bytes below 0x20 other than tab, LF and CR become the
    // three bytes of U+FFFD. The result is meant for element text and double-quoted attributes,
    // which is why an apostrophe is left as it is.
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Characters XML cannot hold show as the replacement character.
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += ch;
        }
    }
}

// Runs of one paragraph's text: tabs and line breaks become their elements.
void AppendRuns(std::string& out, const std::string& w, const String& text)
{
    // Each stretch of text up to a tab or a \v becomes one run: its text (if any) followed by a
    // tab or br element. For example "a\tb" gives run(t "a", tab) then run(t "b"), and "\t" alone
    // gives one run holding only a tab. Empty text writes no run. w is put directly before every
    // local name.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != u'\t' && text[j] != u'\v')
            ++j;
        out += "<" + w + "r>";
        if (j > i) {
            out += "<" + w + "t xml:space=\"preserve\">";
            AppendEscaped(out, StringToUtf8(text.substr(i, j - i)));
            out += "</" + w + "t>";
        }
        if (j < text.size())
            out += text[j] == u'\t' ? "<" + w + "tab/>" : "<" + w + "br/>";
        out += "</" + w + "r>";
        // Skipping the separator means text that ends in a tab stops here, with no trailing empty
        // run.
        i = j + 1;
    }
}

// align uses the coding that Alignment returns: 1 writes center, 2 writes right, and any other
// value writes no pPr at all.
void AppendParagraph(std::string& out, const std::string& w, const String& text, int align)
{
    out += "<" + w + "p>";
    if (align == 1 || align == 2)
        out += "<" + w + "pPr><" + w + "jc " + w + "val=\"" + (align == 1 ? "center" : "right") + "\"/></" + w + "pPr>";
    AppendRuns(out, w, text);
    out += "</" + w + "p>";
}

// Writes every cell with a fixed width of an equal share of the text width. The grid comes from
// ColCount, while each row writes whatever cells it holds.
void AppendTable(std::string& out, const std::string& w, const TWordTable& table)
{
    // Clamped so that an empty table does not divide by zero. For 3 columns each gets 9026 / 3 =
    // 3008 twips, and more than 9026 columns still get a width of 1.
    const int cols = std::max(1, table.ColCount());
    const std::string width = std::to_string(std::max(1, TextWidthTwips / cols));
    out += "<" + w + "tbl><" + w + "tblPr><" + w + "tblW " + w + "w=\"0\" " + w + "type=\"auto\"/><" + w + "tblBorders>";
    for (const char* side : { "top", "left", "bottom", "right", "insideH", "insideV" })
        out += "<" + w + side + " " + w + "val=\"single\" " + w + "sz=\"4\" " + w + "space=\"0\" " + w + "color=\"auto\"/>";
    out += "</" + w + "tblBorders></" + w + "tblPr><" + w + "tblGrid>";
    for (int c = 0; c < cols; ++c)
        out += "<" + w + "gridCol " + w + "w=\"" + width + "\"/>";
    out += "</" + w + "tblGrid>";
    for (const auto& row : table.Rows) {
        out += "<" + w + "tr>";
        for (const TWordCell& cell : row) {
            out += "<" + w + "tc><" + w + "tcPr><" + w + "tcW " + w + "w=\"" + width + "\" " + w + "type=\"dxa\"/></" + w
                + "tcPr>";
            // Line breaks in a cell start new paragraphs of the cell.
            std::size_t i = 0;
            const String& t = cell.Text;
            for (;;) {
                // Every pass writes a paragraph before it checks for a break, so empty text still
                // gives one empty paragraph. A trailing break gives a final empty paragraph.
                std::size_t j = t.find_first_of(u"\r\n", i);
                AppendParagraph(out, w, t.substr(i, j == String::npos ? String::npos : j - i), cell.Align);
                if (j == String::npos)
                    break;
                // CRLF counts as a single break. In "a\r\nb" the break is found at j = 1 and i
                // becomes 3, so the next paragraph is "b".
                i = j + (t[j] == u'\r' && j + 1 < t.size() && t[j + 1] == u'\n' ? 2 : 1);
            }
            out += "</" + w + "tc>";
        }
        out += "</" + w + "tr>";
    }
    out += "</" + w + "tbl>";
}

// ---- reading

bool IsW(const xmlNode* n, const char* local)
{
    // Returns false for a null node, a non-element node, or an element outside the main namespace.
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href
        && std::strcmp(reinterpret_cast<const char*>(n->ns->href), MainNs) == 0
        && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

// Only element children are kept, so text, whitespace and comments are skipped. A null parent
// gives an empty list.
std::vector<xmlNode*> Elements(xmlNode* parent)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

// Reads the attribute only in the main namespace. If it is absent, the result is an empty String.
String WAttr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(MainNs));
    String s = v ? Utf8ToString(reinterpret_cast<const char*>(v)) : String();
    xmlFree(v);
    return s;
}

// Counts the characters of a subtree as positions do, collecting its text
// and the bookmarks that start in it.
struct TCounter {
    // Position units: one for each unit of String in text, and one for each tab, break, paragraph
    // mark and row end.
    int Count { 0 };
    String Text;
    // Each bookmark name with the Count at the point where it starts, relative to the subtree
    // being walked.
    std::vector<std::pair<String, int>> Marks;
    // Current nesting depth of Walk. It is checked against TXMLDocument::MaxDepth so that a deeply
    // nested part raises an error instead of recursing without limit.
    int Depth { 0 };
    String FileName;

    void Walk(xmlNode* n)
    {
        if (++Depth > TXMLDocument::MaxDepth)
            RaiseDamaged(FileName, u"it is nested too deeply");
        for (xmlNode* c : Elements(n))
            One(c);
        --Depth;
    }

    // One element and what it holds.
    void One(xmlNode* c)
    {
        // Text elements add their whole content, both to Text and to Count.
        if (IsW(c, "t")) {
            xmlChar* v = xmlNodeGetContent(c);
            const String t = v ? Utf8ToString(reinterpret_cast<const char*>(v)) : String();
            xmlFree(v);
            Text += t;
            Count += int(t.size());
        } else if (IsW(c, "tab")) {
            Text += u'\t';
            ++Count;
        } else if (IsW(c, "br") || IsW(c, "cr")) {
            Text += u'\v';
            ++Count;
        } else if (IsW(c, "bookmarkStart")) {
            // A bookmark takes no position of its own. It records where it starts.
            Marks.emplace_back(WAttr(c, "name"), Count);
        } else if (IsW(c, "p")) {
            Walk(c);
            Text += u'\r';
            ++Count;
        } else if (IsW(c, "tr")) {
            Walk(c);
            ++Count;
        } else if (!IsW(c, "delText") && !IsW(c, "instrText")) {
            Walk(c);
        }
    }
};

// Looks at the first jc inside the paragraph's pPr. "center" gives 1, "right" or "end" gives 2,
// and anything else, or no jc at all, gives 0.
int Alignment(xmlNode* p)
{
    for (xmlNode* c : Elements(p))
        if (IsW(c, "pPr"))
            for (xmlNode* j : Elements(c))
                if (IsW(j, "jc")) {
                    const String v = WAttr(j, "val");
                    return v == u"center" ? 1 : (v == u"right" || v == u"end") ? 2 : 0;
                }
    return 0;
}

// Children that are not rows (such as tblPr and tblGrid) and children of rows that are not cells
// are skipped.
std::shared_ptr<TWordTable> ReadTable(xmlNode* tbl, const String& fileName)
{
    auto table = std::make_shared<TWordTable>();
    // Tables read from a file are marked read-only; tables made by AddTable leave this unset.
    table->ReadOnly = true;
    for (xmlNode* tr : Elements(tbl)) {
        if (!IsW(tr, "tr"))
            continue;
        table->Rows.emplace_back();
        for (xmlNode* tc : Elements(tr)) {
            if (!IsW(tc, "tc"))
                continue;
            TCounter counter;
            counter.FileName = fileName;
            counter.Walk(tc);
            String text = counter.Text;
            // The mark of the cell's last paragraph is dropped, so "a\rb\r" becomes "a\rb". Inner
            // marks stay and are written back as paragraph splits.
            if (!text.empty() && text.back() == u'\r')
                text.pop_back();
            int align = 0;
            // A cell takes the alignment of its first paragraph only.
            for (xmlNode* p : Elements(tc))
                if (IsW(p, "p")) {
                    align = Alignment(p);
                    break;
                }
            table->Rows.back().push_back({ text, align });
        }
    }
    return table;
}

// The byte extent of one child of the body, and of its own children.
struct TScanned {
    // Begin and End span the whole element. StartTagEnd is the end of its start tag, and
    // EndTagBegin is the start of its end tag. A self-closing element has all four set from its
    // single tag.
    std::string Local;
    std::size_t Begin { 0 }, StartTagEnd { 0 }, EndTagBegin { 0 }, End { 0 };
    bool SelfClosing { false };
    // Local name and byte range (start of the start tag to end of the end tag) of each direct
    // child, in document order.
    std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> Children;
};

// Prefix is the one the body's tag uses. ContentBegin is just after the start tag and ContentEnd
// is at the start of the end tag.
struct TBodyScan {
    std::string Prefix;
    std::size_t ContentBegin { 0 }, ContentEnd { 0 };
    std::vector<TScanned> Blocks;
};

// Walks the raw text tag by tag to find byte offsets that the libxml2 tree cannot give. It records
// each top-level block of the body and each of that block's children. End tags are not matched by
// name. Open only calls this after the same bytes have parsed as well-formed, and then compares
// the block count with the tree.
bool ScanBody(std::string_view xml, TBodyScan& scan)
{
    TTag tag;
    std::size_t pos = 0;
    bool inBody = false;
    int depth = 0;
    while (NextTag(xml, pos, tag)) {
        pos = tag.End;
        // Tags of any other kind are skipped and do not change depth.
        if (tag.Kind == TTag::tkOther)
            continue;
        if (!inBody) {
            if (tag.Kind == TTag::tkStart && tag.Local == "body") {
                // A self-closing body has no content to scan, so this is treated as a failure.
                if (tag.SelfClosing)
                    return false;
                inBody = true;
                scan.Prefix = std::string(tag.Prefix);
                scan.ContentBegin = tag.End;
            }
            continue;
        }
        if (tag.Kind == TTag::tkStart) {
            if (depth == 0) {
                // A new block starts at depth 0. Its end-tag fields equal its start tag until its
                // end tag is met.
                scan.Blocks.push_back({ std::string(tag.Local), tag.Begin, tag.End, tag.Begin, tag.End, tag.SelfClosing, {} });
                if (tag.SelfClosing)
                    continue;
            } else if (depth == 1) {
                // Only direct children of a block are recorded. Deeper tags only move depth.
                scan.Blocks.back().Children.push_back({ std::string(tag.Local), { tag.Begin, tag.End } });
            }
            // A self-closing child opens nothing, so depth stays as it was.
            if (!tag.SelfClosing)
                ++depth;
        } else {
            // An end tag met at depth 0 can only be the body's own end tag, which ends the scan.
            if (depth == 0) {
                scan.ContentEnd = tag.Begin;
                return true;
            }
            --depth;
            if (depth == 0) {
                scan.Blocks.back().EndTagBegin = tag.Begin;
                scan.Blocks.back().End = tag.End;
            } else if (depth == 1) {
                // The end of the child's end tag completes its byte range.
                scan.Blocks.back().Children.back().second.second = tag.End;
            }
        }
    }
    // The input ended before the body closed, or no body was found.
    return false;
}

// Finds the part by exact name, inflates it within the read limits, and turns each fault into an
// error naming the file.
std::string ReadPart(zip_t* z, const char* name, const String& fileName)
{
    const zip_int64_t index = zip_name_locate(z, name, 0);
    if (index < 0)
        RaiseDamaged(fileName, u"the part \"" + Utf8ToString(name) + u"\" is missing");
    std::string out;
    switch (InflateZipPart(z, index, out)) {
    case TZipPartFault::None:
        return out;
    case TZipPartFault::CannotOpen:
        RaiseDamaged(fileName, u"a part cannot be read");
    case TZipPartFault::DoesNotInflate:
        RaiseDamaged(fileName, u"a part does not inflate");
    case TZipPartFault::TooLarge:
        // A part that is too large falls through to the throw below, which states the byte limit.
        break;
    }
    throw EWordError(u"The document \"" + fileName + u"\" is too large to read: a part inflates to more than "
        + IntToStr(Int64(XlsxReadLimits().MaxPartBytes)) + u" bytes");
}

using PXmlDoc = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

PXmlDoc ParsePart(const std::string& bytes, const String& fileName, const String& part)
{
    // A document type is refused before anything is parsed, whatever the
    // part's encoding: none is needed, and what it declares would cost the
    // parser before the tree could show it.
    const TXMLTree tree = ReadXMLTree(
        bytes.data(), int(std::min<std::size_t>(bytes.size(), INT32_MAX)), SafeXMLParseOptions(), true);
    if (tree.DocumentType)
        RaiseDamaged(fileName, u"\"" + part + u"\" holds a document type declaration");
    if (tree.Refused != TXMLExcess::None)
        RaiseDamaged(fileName, u"\"" + part + u"\" has " + XMLExcessText(tree.Refused));
    if (!tree.Unreadable.empty())
        RaiseDamaged(fileName, u"\"" + part + u"\" cannot be read in its encoding \"" + Utf8ToString(tree.Unreadable) + u"\"");
    // From here on the tree is owned and freed with xmlFreeDoc, including on the throws that
    // follow.
    PXmlDoc doc(tree.Doc, xmlFreeDoc);
    if (!doc)
        RaiseDamaged(fileName, u"\"" + part + u"\" is not well-formed XML");
    // What the parser built, should its reading and the count's ever part.
    if (doc->intSubset)
        RaiseDamaged(fileName, u"\"" + part + u"\" holds a document type declaration");
    return doc;
}

// Runs before the zip is opened, so that an old binary or encrypted file, or a file that is not a
// zip, gets a message of its own instead of a generic zip failure.
void CheckSignature(const String& fileName)
{
    FILE* f = std::fopen(StringToUtf8(fileName).c_str(), "rb");
    if (!f)
        throw EWordError(u"Cannot open the document \"" + fileName + u"\": " + Utf8ToString(std::strerror(errno)));
    unsigned char head[8] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char ole[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    // A full eight-byte match against the header in ole is required.
    if (n == 8 && std::memcmp(head, ole, 8) == 0)
        throw EWordError(u"\"" + fileName
            + u"\" is a binary .doc document or an encrypted document; only unencrypted .docx documents can be opened");
    // Fewer than 4 bytes read, or a file that does not begin with "PK", is refused.
    if (n < 4 || head[0] != 'P' || head[1] != 'K')
        throw EWordError(u"\"" + fileName + u"\" is not a .docx document");
}

// The minimal package that SaveAs writes for a document that has no source file: content types,
// package relationships and the main part.
constexpr const char* ContentTypesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// Points the package at word/document.xml, the name under which SaveAs adds the new main part.
constexpr const char* PackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// Used by MainPartXml when there is no source file. It binds the prefix w, so the Prefix used for
// new content has to be written the same way.
constexpr const char* NewHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";

// An A4 page in twips with 1440-twip margins: 11906 − 2 × 1440 = 9026, which is the TextWidthTwips
// shared out among table columns.
constexpr const char* NewTrailer =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";

// err is an errno value, and its text from strerror becomes part of the message.
[[noreturn]] void RaiseSave(const String& fileName, int err)
{
    throw EWordError(u"Cannot save \"" + fileName + u"\": " + Utf8ToString(std::strerror(err)));
}

} // namespace

// ---- the model

int TWordBlock::Length() const
{
    // Gives the block's span in positions. Total, StartOf, Locate and LineStart all add these
    // spans up in block order.
    switch (Kind) {
    // Typed text before the content, then the content, plus one for the paragraph mark.
    case bkParagraph: return int(Prefix.size() + Text.size()) + 1;
    case bkTable:
        // A table read from the file keeps the count TCounter gave when it was opened, so its span
        // does not follow edits to its cells.
        if (Original)
            return FixedLength;
        {
            // Each cell adds its text plus one mark, and each row adds one more. A 2×3 table of
            // empty cells gives 2 × (3 + 1) = 8.
            int n = 0;
            for (const auto& row : Table->Rows) {
                for (const TWordCell& c : row)
                    n += int(c.Text.size()) + 1;
                ++n;
            }
            return n;
        }
    case bkOther: return FixedLength;
    }
    return 0;
}

// Every block gets a fresh Id from FNextId. Bookmarks refer to blocks by Id, not by index.
TWordBlock TWordDocument::NewParagraph(const String& text)
{
    TWordBlock b;
    b.Kind = TWordBlock::bkParagraph;
    b.Id = FNextId++;
    b.Text = text;
    return b;
}

// One empty paragraph, and no SourceFile, so MainPartXml uses NewHeader and NewTrailer.
std::shared_ptr<TWordDocument> TWordDocument::CreateNew()
{
    auto doc = std::make_shared<TWordDocument>();
    doc->Blocks.push_back(doc->NewParagraph({}));
    return doc;
}

int TWordDocument::Total() const
{
    int n = 0;
    for (const auto& b : Blocks)
        n += b.Length();
    return n;
}

// Indices past the end give the total of all the blocks.
int TWordDocument::StartOf(std::size_t block) const
{
    int n = 0;
    for (std::size_t i = 0; i < block && i < Blocks.size(); ++i)
        n += Blocks[i].Length();
    return n;
}

std::size_t TWordDocument::Locate(int pos, int& offset) const
{
    // Returns the block holding pos and the offset in it. With spans 3 and 4, pos 5 gives block 1,
    // offset 2, and pos 9 gives block 1, offset 3 (before its mark). A negative pos gives block 0,
    // offset 0.
    int start = 0;
    for (std::size_t i = 0; i < Blocks.size(); ++i) {
        const int len = Blocks[i].Length();
        if (pos < start + len) {
            offset = std::max(0, pos - start);
            return i;
        }
        start += len;
    }
    // At or past the end: the last block's end (before its mark).
    offset = Blocks.empty() ? 0 : std::max(0, Blocks.back().Length() - 1);
    return Blocks.empty() ? 0 : Blocks.size() - 1;
}

int TWordDocument::ParagraphCount() const
{
    int n = 0;
    for (const auto& b : Blocks)
        n += b.Kind == TWordBlock::bkParagraph ? 1 : 0;
    return n;
}

// n counts paragraphs from 1 and skips tables, whose spans still move the start. A negative n
// means the last paragraph, and other values are clamped to the range 1 to count.
int TWordDocument::LineStart(int n) const
{
    const int count = ParagraphCount();
    if (count == 0)
        return 0;
    const int want = n < 0 ? count : std::clamp(n, 1, count);
    int seen = 0, start = 0;
    for (const auto& b : Blocks) {
        if (b.Kind == TWordBlock::bkParagraph && ++seen == want)
            return start;
        start += b.Length();
    }
    return start;
}

// Splits paragraph i at offset and inserts the second piece after it, returning its index.
// Bookmarks at or after the split move with the text.
std::size_t TWordDocument::SplitAt(std::size_t i, int offset)
{
    TWordBlock& b = Blocks[i];
    TWordBlock second = NewParagraph({});
    // A new paragraph splits its text directly at offset.
    if (!b.Original) {
        second.Text = b.Text.substr(std::size_t(offset));
        b.Text.resize(std::size_t(offset));
    } else {
        const int inPrefix = int(b.Prefix.size());
        // An opened paragraph can only be cut where one of its children begins. The offset is
        // first made relative to the content, after the typed prefix.
        int co = offset - inPrefix;
        // With no child starting at that count, the cut moves to the end of the content. For
        // boundaries (0, b0), (3, b1), (7, end) and an offset of 5, the first piece keeps all
        // seven and the second is empty.
        std::size_t at = b.ContentEnd;
        for (const auto& [chars, byte] : b.Boundaries)
            if (chars == co) {
                at = byte;
                break;
            }
        // Takes the count back from the chosen byte, so that co matches where the cut actually
        // falls.
        co = 0;
        for (const auto& [chars, byte] : b.Boundaries)
            if (byte == at) {
                co = chars;
                break;
            }
        // The second piece keeps the paragraph's properties and section
        // break; the first keeps its properties only.
        second = b;
        second.Id = FNextId++;
        second.Prefix.clear();
        second.Modified = true;
        second.ContentBegin = at;
        second.Text = b.Text.substr(std::size_t(std::min<int>(co, int(b.Text.size()))));
        second.Boundaries.clear();
        // Boundaries from the cut onward move to the second piece, with counts shifted so that it
        // starts at 0.
        for (const auto& [chars, byte] : b.Boundaries)
            if (byte >= at)
                second.Boundaries.emplace_back(chars - co, byte);
        // The boundary at the cut stays in both pieces: it is the end of the first and the start
        // of the second.
        std::erase_if(b.Boundaries, [&](const auto& p) { return p.second > at; });
        b.Text.resize(std::size_t(std::min<int>(co, int(b.Text.size()))));
        b.ContentEnd = at;
        b.Modified = true;
        const std::string p = Prefix + "p";
        // A head carrying a section break is replaced with a bare start tag, so the break is kept
        // only by the second piece.
        if (b.Head.find("sectPr") != std::string::npos)
            b.Head = "<" + p + ">";
        // The first piece gets a bare end tag. The original end tag and the whitespace after it go
        // with the second piece.
        b.Tail = "</" + p + ">";
        // Bookmarks are moved using the offset where the cut really fell.
        offset = inPrefix + co;
    }
    // When offset is 0 every bookmark stays with the first, now empty, piece.
    for (auto& [key, mark] : Bookmarks)
        if (mark.BlockId == b.Id && mark.Offset >= offset && offset > 0) {
            mark.BlockId = second.Id;
            mark.Offset -= offset;
        }
    Blocks.insert(Blocks.begin() + std::ptrdiff_t(i) + 1, std::move(second));
    return i + 1;
}

// Breaks the text at CR, LF or CRLF. Each non-empty piece is inserted at Selection, and each break
// calls TypeParagraph. "ab\r\ncd" types "ab", a mark, then "cd". "ab\n" ends after the mark,
// because its last piece is empty.
void TWordDocument::TypeText(const String& text)
{
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = text.find_first_of(u"\r\n", i);
        const String piece = text.substr(i, j == String::npos ? String::npos : j - i);
        if (!piece.empty()) {
            int offset = 0;
            std::size_t at = Locate(Selection, offset);
            // The inserted paragraph takes index at, so b below is the new paragraph and Selection
            // now falls at its start.
            if (Blocks[at].Kind != TWordBlock::bkParagraph && offset == 0) {
                // At the start of a table: the text opens a paragraph before it.
                Blocks.insert(Blocks.begin() + std::ptrdiff_t(at), NewParagraph({}));
                offset = 0;
            }
            TWordBlock& b = Blocks[at];
            if (b.Kind != TWordBlock::bkParagraph)
                throw EOleError(u"Text can only be typed into a paragraph");
            // An opened paragraph only accepts text in its typed prefix, which is written before
            // its original content. Typing further in raises an error.
            if (!b.Original)
                b.Text.insert(std::size_t(std::min<int>(offset, int(b.Text.size()))), piece);
            else if (offset <= int(b.Prefix.size()))
                b.Prefix.insert(std::size_t(offset), piece), b.Modified = true;
            else
                throw EOleError(u"Text can only be typed at the start of a paragraph of an opened document");
            // Selection moves past the typed text, so the next piece or mark follows it.
            Selection += int(piece.size());
        }
        if (j == String::npos)
            return;
        TypeParagraph();
        // CRLF is skipped as a single break.
        i = j + (text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n' ? 2 : 1);
    }
}

// Inserts a paragraph mark at Selection and moves Selection one position past it.
void TWordDocument::TypeParagraph()
{
    int offset = 0;
    const std::size_t i = Locate(Selection, offset);
    TWordBlock& b = Blocks[i];
    // Offset 0 in a table means its start. The mark is placed in a new empty paragraph before the
    // table, and Selection is moved on so that it stays at the table's start.
    if (b.Kind != TWordBlock::bkParagraph && offset == 0) {
        // At the start of a table: a new paragraph before it.
        Blocks.insert(Blocks.begin() + std::ptrdiff_t(i), NewParagraph({}));
        ++Selection;
        return;
    }
    if (b.Kind != TWordBlock::bkParagraph)
        throw EOleError(u"A paragraph mark can only be typed into a paragraph");
    if (!b.Original) {
        // The offset is clamped to the text, so a position on the mark splits at the end.
        SplitAt(i, std::min<int>(offset, int(b.Text.size())));
    } else if (offset <= int(b.Prefix.size())) {
        // The typed text before the mark becomes a paragraph of its own.
        TWordBlock first = NewParagraph(b.Prefix.substr(0, std::size_t(offset)));
        b.Prefix.erase(0, std::size_t(offset));
        // The remaining block stays marked as modified while any typed prefix is left.
        b.Modified = !b.Prefix.empty() || b.Modified;
        Blocks.insert(Blocks.begin() + std::ptrdiff_t(i), std::move(first));
    } else {
        throw EOleError(u"A paragraph mark can only be typed at the start of a paragraph of an opened document");
    }
    ++Selection;
}

// Appends after every block, including the final paragraph.
void TWordDocument::AddParagraph() { Blocks.push_back(NewParagraph({})); }

// Inserts a new table of empty cells at position pos and returns it. Edits made through the
// returned pointer change the document.
std::shared_ptr<TWordTable> TWordDocument::AddTable(int pos, int rows, int cols)
{
    if (rows < 1 || cols < 1)
        throw EOleError(u"A table needs at least one row and one column");
    // The product is formed in 64 bits so that large counts cannot overflow before the MaxCells
    // limit is checked.
    if (std::uint64_t(rows) * std::uint64_t(cols) > XlsxReadLimits().MaxCells || cols > 4096)
        throw EOleError(u"The table is too large (" + IntToStr(rows) + u" rows, " + IntToStr(cols) + u" columns)");
    int offset = 0;
    // pos is clamped into the document. At offset 0 the table goes before block i.
    std::size_t i = Locate(std::clamp(pos, 0, std::max(0, Total() - 1)), offset);
    if (offset > 0) {
        const TWordBlock& b = Blocks[i];
        if (b.Kind != TWordBlock::bkParagraph) {
            // Tables are not nested: the new one goes before the block.
        } else if (b.Original && offset > int(b.Prefix.size())) {
            // Inside the original content the paragraph is split at a child boundary if one lies
            // exactly there, and the table goes before the second piece.
            const int co = offset - int(b.Prefix.size());
            const bool boundary = std::any_of(b.Boundaries.begin(), b.Boundaries.end(),
                [&](const auto& p) { return p.first == co; });
            // Inside a run of the file: the table follows the paragraph.
            i = boundary ? SplitAt(i, offset) : i + 1;
        } else if (b.Original) {
            // Inside the typed prefix, the text before offset becomes a paragraph of its own and
            // the table goes between it and the rest.
            TWordBlock first = NewParagraph(b.Prefix.substr(0, std::size_t(offset)));
            Blocks[i].Prefix.erase(0, std::size_t(offset));
            Blocks.insert(Blocks.begin() + std::ptrdiff_t(i), std::move(first));
            ++i;
        } else {
            // A new paragraph is split at offset, and the table goes between the pieces.
            i = SplitAt(i, offset);
        }
    }
    auto table = std::make_shared<TWordTable>();
    // Every row gets cols default cells. The table is not marked ReadOnly.
    table->Rows.assign(std::size_t(rows), std::vector<TWordCell>(std::size_t(cols)));
    TWordBlock block;
    block.Kind = TWordBlock::bkTable;
    block.Id = FNextId++;
    block.Table = table;
    Blocks.insert(Blocks.begin() + std::ptrdiff_t(i), std::move(block));
    return table;
}

// Tables in block order, shared with the blocks, not copies.
std::vector<std::shared_ptr<TWordTable>> TWordDocument::Tables() const
{
    std::vector<std::shared_ptr<TWordTable>> out;
    for (const auto& b : Blocks)
        if (b.Kind == TWordBlock::bkTable)
            out.push_back(b.Table);
    return out;
}

// Builds the main part from the source bytes and the blocks. Unchanged blocks are copied byte for
// byte, so markup this model does not read survives a save.
std::string TWordDocument::MainPartXml() const
{
    const bool fresh = SourceFile.empty();
    std::string out;
    out.reserve(MainXml.size() + 4096);
    // For an opened file, everything before the first block is copied from the source: the
    // declaration, namespaces and the body's start tag.
    out += fresh ? std::string(NewHeader) : MainXml.substr(0, HeaderEnd);
    const std::string& w = Prefix;
    for (const auto& b : Blocks) {
        // The copy ends at the next block's start, so whitespace between blocks is kept.
        if (b.Original && !b.Modified) {
            out.append(MainXml, b.Begin, b.End - b.Begin);
        } else if (b.Original) {
            out += b.Head;
            if (!b.Prefix.empty())
                AppendRuns(out, w, b.Prefix);
            out.append(MainXml, b.ContentBegin, b.ContentEnd - b.ContentBegin);
            out += b.Tail;
        } else if (b.Kind == TWordBlock::bkTable) {
            // New tables and paragraphs are written from the model. New paragraphs always use the
            // default alignment.
            AppendTable(out, w, *b.Table);
        } else {
            AppendParagraph(out, w, b.Text, 0);
        }
    }
    // The trailer holds the final section properties (if the body ended with them) and the closing
    // tags.
    out += fresh ? std::string(NewTrailer) : MainXml.substr(TrailerBegin);
    return out;
}

// Reads the package once: it finds the main part, parses it for structure, then scans its bytes.
// Each body child becomes a block that points at the bytes MainPartXml copies back.
std::shared_ptr<TWordDocument> TWordDocument::Open(const String& fileName)
{
    CheckSignature(fileName);
    int err = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening it. The holder
    // discards the read-only handle on every exit.
    zip_t* z = zip_open(StringToUtf8(fileName).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        RaiseDamaged(fileName, u"it is not a readable zip package");
    std::unique_ptr<zip_t, void (*)(zip_t*)> holder(z, zip_discard);
    auto doc = std::make_shared<TWordDocument>();
    doc->FileName = fileName;
    doc->SourceFile = fileName;
    // The main part is named by the package relationships.
    if (zip_name_locate(z, "_rels/.rels", 0) >= 0) {
        const PXmlDoc rels = ParsePart(ReadPart(z, "_rels/.rels", fileName), fileName, u"_rels/.rels");
        // When several relationships match, the last one wins. Without _rels/.rels, or without a
        // match, MainPart keeps the value it was constructed with.
        for (xmlNode* r : Elements(xmlDocGetRootElement(rels.get()))) {
            xmlChar* type = xmlGetProp(r, reinterpret_cast<const xmlChar*>("Type"));
            xmlChar* target = xmlGetProp(r, reinterpret_cast<const xmlChar*>("Target"));
            const std::string t = type ? reinterpret_cast<const char*>(type) : "";
            std::string g = target ? reinterpret_cast<const char*>(target) : "";
            xmlFree(type);
            xmlFree(target);
            // Only a Type ending in "/officeDocument" names the main part. A leading "/" is
            // removed to get the zip entry name.
            if (t.size() >= 15 && t.compare(t.size() - 15, 15, "/officeDocument") == 0 && !g.empty())
                doc->MainPart = g[0] == '/' ? g.substr(1) : g;
        }
    }
    doc->MainXml = ReadPart(z, doc->MainPart.c_str(), fileName);
    const String partName = Utf8ToString(doc->MainPart);
    const PXmlDoc tree = ParsePart(doc->MainXml, fileName, partName);
    xmlNode* root = xmlDocGetRootElement(tree.get());
    xmlNode* body = nullptr;
    // When there are several body elements, the last one is used.
    for (xmlNode* c : Elements(root))
        if (IsW(c, "body"))
            body = c;
    if (!IsW(root, "document") || !body)
        throw EWordError(u"\"" + fileName + u"\" is a zip file but no .docx document");
    TBodyScan scan;
    const std::vector<xmlNode*> children = Elements(body);
    // The tree and the scan have to agree on how many top-level blocks the body has. Otherwise the
    // byte offsets cannot be trusted for the blocks.
    if (!ScanBody(doc->MainXml, scan) || scan.Blocks.size() != children.size())
        RaiseDamaged(fileName, u"the body of \"" + partName + u"\" cannot be read");
    doc->Prefix = scan.Prefix;
    // With an empty body, the header runs to the body's start tag.
    doc->HeaderEnd = children.empty() ? scan.ContentBegin : scan.Blocks.front().Begin;
    doc->TrailerBegin = scan.ContentEnd;
    std::size_t count = children.size();
    // A final sectPr is left out of the blocks and becomes part of the trailer, so new content is
    // always written before it.
    if (count > 0 && IsW(children.back(), "sectPr")) {
        doc->TrailerBegin = scan.Blocks.back().Begin;
        --count;
    }
    for (std::size_t k = 0; k < count; ++k) {
        xmlNode* n = children[k];
        const TScanned& s = scan.Blocks[k];
        TWordBlock b;
        b.Id = doc->FNextId++;
        b.Original = true;
        b.Begin = s.Begin;
        // Whitespace up to the next block travels with this one.
        b.End = k + 1 < scan.Blocks.size() ? scan.Blocks[k + 1].Begin : doc->TrailerBegin;
        TCounter counter;
        counter.FileName = fileName;
        if (IsW(n, "p")) {
            b.Kind = TWordBlock::bkParagraph;
            const std::vector<xmlNode*> kids = Elements(n);
            // The tree's children and the scanned children are paired by index, so their counts
            // have to match.
            if (kids.size() != s.Children.size())
                RaiseDamaged(fileName, u"a paragraph cannot be read");
            std::size_t content = s.StartTagEnd;
            for (std::size_t c = 0; c < kids.size(); ++c) {
                // Only a leading pPr is treated as properties. It belongs to the head and adds
                // nothing to the count.
                if (c == 0 && IsW(kids[c], "pPr")) {
                    content = s.Children[c].second.second;
                    continue;
                }
                // Records, for each remaining child, the count before it and the byte where it
                // starts. These are the only places SplitAt and AddTable can cut.
                b.Boundaries.emplace_back(counter.Count, s.Children[c].second.first);
                counter.One(kids[c]);
            }
            b.ContentBegin = content;
            b.ContentEnd = s.SelfClosing ? content : s.EndTagBegin;
            // The closing boundary pairs the whole count with ContentEnd. For a pPr and runs "ab"
            // and "c" the boundaries are (0, run 1), (2, run 2), (3, end).
            b.Boundaries.emplace_back(counter.Count, b.ContentEnd);
            b.Text = counter.Text;
            const std::string p = scan.Prefix + "p";
            // A self-closing paragraph is given a bare start and end tag, with its trailing
            // whitespace moved into the tail.
            if (s.SelfClosing) {
                b.Head = "<" + p + ">";
                b.Tail = "</" + p + ">" + doc->MainXml.substr(s.End, b.End - s.End);
            } else {
                b.Head = doc->MainXml.substr(s.Begin, content - s.Begin);
                b.Tail = doc->MainXml.substr(b.ContentEnd, b.End - b.ContentEnd);
            }
        } else {
            // Non-paragraph blocks get a fixed span from TCounter. Walk only visits children, so a
            // top-level bookmarkStart is added by hand below at offset 0.
            counter.Walk(n);
            if (IsW(n, "tbl")) {
                b.Kind = TWordBlock::bkTable;
                b.Table = ReadTable(n, fileName);
                b.FixedLength = counter.Count;
            } else {
                b.Kind = TWordBlock::bkOther;
                b.FixedLength = counter.Count;
            }
            if (IsW(n, "bookmarkStart"))
                counter.Marks.emplace_back(WAttr(n, "name"), 0);
        }
        // Bookmarks are keyed by the upper-cased name. The first occurrence wins, and empty names
        // are skipped.
        for (const auto& [name, at] : counter.Marks)
            if (!name.empty() && !doc->Bookmarks.count(AnsiUpperCase(name)))
                doc->Bookmarks[AnsiUpperCase(name)] = { name, b.Id, at };
        doc->Blocks.push_back(std::move(b));
    }
    // Typing and Locate need a paragraph at the end, so one is appended to the model.
    if (doc->Blocks.empty() || doc->Blocks.back().Kind != TWordBlock::bkParagraph) {
        // A body must end in a paragraph; one is added when written.
        doc->Blocks.push_back(doc->NewParagraph({}));
    }
    return doc;
}

// Writes the package to a file of its own and commits it over fileName only when the whole package
// has been written. Both a new package and a copy of the opened source go this way.
void TWordDocument::SaveAs(const String& fileName)
{
    if (fileName.empty())
        throw EWordError(u"The document has no file name; use SaveAs");
    const std::string main = MainPartXml();
    {
        // What we write must read back.
        xmlDoc* check
            = ReadXMLTree(main.data(), int(std::min<std::size_t>(main.size(), INT32_MAX)), SafeXMLParseOptions()).Doc;
        // The built main part must parse again with the safe options before anything is written.
        if (!check)
            throw EWordError(u"Cannot save \"" + fileName + u"\": the document would not be well-formed");
        xmlFreeDoc(check);
    }
    // The package is written by name into a file of the save's own and put
    // in the target's place (the file a link leads to) when whole, with the
    // target's owner, group and mode (or written into the target where it
    // cannot have them, by TReplacementFile's rule): a folder, a pipe, a
    // device or a file the user may not write is refused.
    TReplacementFile file;
    // The descriptor is closed straight away, because libzip reopens the file by its name.
    const int fd = file.Create(StringToUtf8(fileName));
    if (fd == TReplacementFile::kNotARegularFile)
        throw EWordError(u"Cannot save \"" + fileName + u"\": it is not a regular file");
    if (fd < 0)
        RaiseSave(fileName, errno);
    ::close(fd);
    try {
        const std::string& temp = file.Name();
        int err = 0;
        zip_t* src = nullptr;
        // Parts are copied from the opened file, which must still be there. SourceFile is not
        // changed by a save, so later saves copy from the same source.
        if (!SourceFile.empty()) {
            src = zip_open(StringToUtf8(SourceFile).c_str(), ZIP_RDONLY, &err);
            if (!src)
                throw EWordError(u"Cannot save \"" + fileName + u"\": the opened document \"" + SourceFile
                    + u"\" cannot be read any more");
        }
        // The source is discarded after dst has been closed, which matters because the copied
        // entries read from it during zip_close.
        std::unique_ptr<zip_t, void (*)(zip_t*)> srcHolder(src, [](zip_t* z) { if (z) zip_discard(z); });
        zip_t* dst = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!dst)
            RaiseSave(fileName, EIO);
        // Takes libzip's error text before discarding dst, then throws, so no half-written package
        // is closed.
        auto fail = [&](const String& what) {
            const String why = Utf8ToString(zip_strerror(dst));
            zip_discard(dst);
            throw EWordError(u"Cannot save \"" + fileName + u"\": " + what + u" (" + why + u")");
        };
        auto addBytes = [&](const char* name, const char* bytes, std::size_t size) {
            // With freep set to 0, libzip does not own the bytes. They must live until zip_close,
            // which main and the constant strings do.
            zip_source_t* s = zip_source_buffer(dst, bytes, size, 0);
            if (!s)
                fail(u"out of memory");
            const zip_int64_t idx = zip_file_add(dst, name, s, ZIP_FL_ENC_UTF_8);
            if (idx < 0) {
                zip_source_free(s);
                fail(Utf8ToString(name));
            }
            // Every part added from bytes is compressed with deflate at level 6.
            zip_set_file_compression(dst, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
        };
        if (!src) {
            addBytes("[Content_Types].xml", ContentTypesXml, std::strlen(ContentTypesXml));
            addBytes("_rels/.rels", PackageRelsXml, std::strlen(PackageRelsXml));
            addBytes("word/document.xml", main.data(), main.size());
        } else {
            const zip_int64_t count = zip_get_num_entries(src, 0);
            for (zip_int64_t i = 0; i < count; ++i) {
                const char* name = zip_get_name(src, zip_uint64_t(i), ZIP_FL_ENC_RAW);
                if (!name)
                    fail(u"an entry without a name");
                // The main part is replaced by the new bytes. Every other entry, content types
                // included, is copied unchanged under its raw name.
                if (MainPart == name) {
                    addBytes(name, main.data(), main.size());
                    continue;
                }
                zip_source_t* s = zip_source_zip(dst, src, zip_uint64_t(i), 0, 0, -1);
                if (!s || zip_file_add(dst, name, s, ZIP_FL_ENC_RAW) < 0) {
                    if (s)
                        zip_source_free(s);
                    fail(Utf8ToString(name));
                }
            }
        }
        // The package is only written here, so errors in writing it show up at this point.
        if (zip_close(dst) != 0)
            fail(u"the package could not be written");
    } catch (EWordError& e) {
        // Only the save's own file was written.
        e.SetMessage(e.Message + u". The file was left as it was.");
        throw;
    }
    // Commit puts the save's file in the target's place. FileName changes only after that
    // succeeds.
    if (const int err = file.Commit())
        throw EWordError(u"Cannot save \"" + fileName + u"\": " + file.Failure(err));
    FileName = fileName;
}
