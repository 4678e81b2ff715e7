// Reading .xlsx packages: our own reader over libzip and libxml2. Files are
// untrusted: every part is inflated under a size cap counted as it inflates,
// XML goes through the DOM's safe parser options, document type declarations
// are refused, and references outside the sheet or the string table count as
// damage.

#include "platform/automation/Xlsx.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <libxml/xmlreader.h>
#include <zip.h>

#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLParse.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Every damage report goes through here, so all such messages share one form. Being noreturn lets
// callers end a branch with it, as the switch in ReadZipPart does.
[[noreturn]] void RaiseDamaged(const String& fileName, const String& why)
{
    throw EXlsxError(u"The workbook \"" + fileName + u"\" is damaged: " + why);
}

// File names and part names reach libzip and fopen as UTF-8 through this.
std::string Narrow(const String& s) { return StringToUtf8(s); }

// The local part of a qualified name ("r:id" -> "id").
StringView LocalName(StringView name)
{
    // rfind takes the last colon, so "a:b:c" yields "c", and a name without a colon is returned
    // whole.
    const auto colon = name.rfind(u':');
    return colon == StringView::npos ? name : name.substr(colon + 1);
}

// An attribute by local name (relationship ids come with any prefix).
String Attr(const TXMLNode& node, StringView local)
{
    // Attributes are compared by their local part only, so "r:id" and "id" both match "id". A
    // missing attribute gives an empty String, which callers treat like an empty value.
    for (int i = 0; i < node.GetAttributeCount(); ++i)
        if (LocalName(node.GetAttributeName(i)) == local)
            return node.GetAttributeValue(i);
    return {};
}

std::vector<TXMLNode> Children(const TXMLNode& node, StringView local)
{
    std::vector<TXMLNode> out;
    // Only element children whose local name matches are kept; text and comment nodes are skipped.
    for (TXMLNode& c : node.GetChildren())
        if (c.GetNodeType() == ntElement && LocalName(c.GetNodeName()) == local)
            out.push_back(std::move(c));
    return out;
}

TXMLNode Child(const TXMLNode& node, StringView local)
{
    auto all = Children(node, local);
    // When no child matches, a default node comes back instead of an error, so lookups of optional
    // elements such as workbookPr or numFmts can be chained.
    return all.empty() ? TXMLNode() : all.front();
}

// A relationship target resolved against the folder of the part that names it.
String ResolvePart(const String& sourcePart, const String& target)
{
    String path;
    // A leading slash makes the target absolute from the package root: "/xl/styles.xml" becomes
    // "xl/styles.xml" whatever the source part is.
    if (!target.empty() && target[0] == u'/') {
        path = target.substr(1);
    } else {
        const auto slash = sourcePart.rfind(u'/');
        // Otherwise the target joins the source part's folder: "worksheets/sheet1.xml" named by
        // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml". A source with no slash, such as the
        // package root "", adds nothing.
        path = (slash == String::npos ? String() : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<String> parts;
    std::size_t start = 0;
    // The path is split on '/'. "." and empty segments vanish and ".." drops the segment before
    // it, so "../theme/t.xml" from "xl/worksheets/sheet1.xml" gives "xl/theme/t.xml". A ".." with
    // nothing left to drop is ignored, so the result never starts with "..".
    while (start <= path.size()) {
        auto end = path.find(u'/', start);
        if (end == String::npos)
            end = path.size();
        String seg = path.substr(start, end - start);
        if (seg == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != u".") {
            parts.push_back(seg);
        }
        // The <= bound, with end + 1, makes one more pass after a trailing slash. That pass yields
        // an empty segment, which is dropped.
        start = end + 1;
    }
    String out;
    // Segments are rejoined with single slashes and no leading slash, the form in which Find looks
    // names up.
    for (const auto& p : parts)
        out += (out.empty() ? u"" : u"/") + p;
    return out;
}

// The rels part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
String RelsPartOf(const String& part)
{
    const auto slash = part.rfind(u'/');
    // Parts at the root get a rels part at the root. The empty name used for the package itself
    // gives "_rels/.rels".
    if (slash == String::npos)
        return u"_rels/" + part + u".rels";
    return part.substr(0, slash + 1) + u"_rels/" + part.substr(slash + 1) + u".rels";
}

// One relationship that is not external, with its target already resolved to a package path.
struct TRelationship {
    String Id, Type, Target;
};

// Owns one libzip archive opened read-only. Every read of a part, whole or streamed, uses its
// handle, so it must outlive each TPartReader made from it, since those hold a reference to it.
class TZipPackage {
public:
    TZipPackage(const String& fileName) : FFileName(fileName)
    {
        int err = 0;
        // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so some damaged
        // packages are refused here rather than later, while parts are being read.
        FZip = zip_open(Narrow(fileName).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!FZip) {
            // The failure code is turned into libzip's message text, and the error is released
            // before raising.
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            String why = Utf8ToString(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            RaiseDamaged(fileName, u"not a readable zip package (" + why + u")");
        }
    }
    // zip_discard closes the archive without writing anything back.
    ~TZipPackage() { zip_discard(FZip); }
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    zip_t* Handle() const { return FZip; }
    // A negative result means no entry of that name.
    std::int64_t Find(const String& part) const { return zip_name_locate(FZip, Narrow(part).c_str(), 0); }
    bool Has(const String& part) const { return Find(part) >= 0; }

    std::string Read(const String& part) const
    {
        const std::int64_t index = Find(part);
        // A part the caller requires but that is absent counts as damage. Optional parts are
        // checked with Has before this is called.
        if (index < 0)
            RaiseDamaged(FFileName, u"the part \"" + part + u"\" is missing");
        // The whole part is inflated in memory under MaxPartBytes. Shared strings and sheets are
        // streamed with TPartReader instead.
        return ReadZipPart(FZip, index, FFileName);
    }

    TXMLDocument ReadXml(const String& part) const
    {
        const std::string bytes = Read(part);
        TXMLDocument doc;
        try {
            // Parse errors from the DOM are rewrapped, so the caller sees a damaged-workbook error
            // that names the part.
            doc.LoadFromBytes(bytes.data(), bytes.size());
        } catch (const EXMLDocumentError& e) {
            RaiseDamaged(FFileName, u"\"" + part + u"\": " + e.Message);
        }
        return doc;
    }

    std::vector<TRelationship> Relationships(const String& part) const
    {
        std::vector<TRelationship> rels;
        const String relsPart = RelsPartOf(part);
        // A part without a rels part has no relationships, and that is not an error.
        if (!Has(relsPart))
            return rels;
        TXMLDocument doc = ReadXml(relsPart);
        for (const TXMLNode& r : Children(doc.GetDocumentElement(), u"Relationship")) {
            // External targets lie outside the package and are skipped, so every returned target
            // is a path inside the package.
            if (Attr(r, u"TargetMode") == u"External")
                continue;
            // Targets are resolved against the part that owns the rels file, not against the rels
            // file itself.
            rels.push_back({ Attr(r, u"Id"), Attr(r, u"Type"), ResolvePart(part, Attr(r, u"Target")) });
        }
        return rels;
    }

    const String& FileName() const { return FFileName; }

private:
    String FFileName;
    zip_t* FZip { nullptr };
};

// Relationship types are compared by their tail, so whatever namespace comes before
// "/officeDocument", "/styles" or "/worksheet" is accepted.
bool EndsWith(const String& s, StringView tail) { return s.size() >= tail.size() && StringView(s).substr(s.size() - tail.size()) == tail; }

// ---- styles: which cell formats show dates

bool IsDateFormatCode(const String& code)
{
    // sawDate records any date or time token in the first section. Quoted literals, escaped
    // characters and bracketed colours or locales are stepped over, so their letters do not count.
    bool sawDate = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t ch = code[i];
        // A quoted literal is skipped whole: in "\"Day\" 0" neither the d nor the y counts. An
        // unclosed quote ends the scan.
        if (ch == u'"') {
            const auto end = code.find(u'"', i + 1);
            if (end == String::npos)
                break;
            i = end;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const auto end = code.find(u']', i + 1);
            if (end == String::npos)
                break;
            // Elapsed times ([h], [mm], [ss]) are times; colours and locales are not.
            const String inner = AnsiLowerCase(code.substr(i + 1, end - i - 1));
            // "[h]:mm" counts as a time through its brackets. "[Red]0" does not, since "red" holds
            // letters other than h, m and s.
            if (!inner.empty() && inner.find_first_not_of(u"hms") == String::npos)
                sawDate = true;
            i = end;
        } else if (ch == u';') {
            break;  // the first section decides
        } else {
            // Only ASCII capitals are folded, which is enough for the five token letters.
            const char16_t lower = (ch >= u'A' && ch <= u'Z') ? char16_t(ch + 32) : ch;
            // Any d, m, y, h or s outside quotes and brackets marks a date, so "yyyy-mm-dd" and
            // "h:mm" qualify while "0.00" does not.
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                sawDate = true;
        }
    }
    return sawDate && AnsiLowerCase(code) != u"general";
}

bool IsBuiltInDateFormat(int id)
{
    // Ids in these ranges are read as date formats when no custom code redefines them. Every other
    // id without a custom code is read as a plain number.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Returns one flag per cellXfs entry, in document order, so a cell's s attribute indexes it
// directly. A missing styles part gives an empty vector, and then every number stays a number.
std::vector<bool> ReadDateStyles(const TZipPackage& zip, const String& stylesPart)
{
    std::vector<bool> dates;
    if (stylesPart.empty() || !zip.Has(stylesPart))
        return dates;
    TXMLDocument doc = zip.ReadXml(stylesPart);
    const TXMLNode root = doc.GetDocumentElement();
    std::map<int, bool> custom;
    for (const TXMLNode& f : Children(Child(root, u"numFmts"), u"numFmt"))
        custom[StrToIntDef(Attr(f, u"numFmtId"), -1)] = IsDateFormatCode(Attr(f, u"formatCode"));
    for (const TXMLNode& xf : Children(Child(root, u"cellXfs"), u"xf")) {
        const int id = StrToIntDef(Attr(xf, u"numFmtId"), 0);
        // A custom code with the same id takes precedence over the built-in ranges. An xf without
        // a numFmtId reads as id 0.
        auto it = custom.find(id);
        dates.push_back(it != custom.end() ? it->second : IsBuiltInDateFormat(id));
    }
    return dates;
}

// ---- streaming XML over a zip entry

struct TZipInput {
    // The open entry the parser pulls its bytes from.
    zip_file_t* File { nullptr };
    // Inflated bytes handed out so far. The count grows before the cap check, so the check also
    // covers the piece that crosses the cap.
    std::uint64_t Count { 0 };
    std::uint64_t Cap { 0 };
    // CapHit and ReadError record why the callback failed, since libxml2 only sees -1.
    // TPartReader::Next reads them afterwards to choose its message.
    bool CapHit { false };
    bool ReadError { false };
    // Scans the raw bytes ahead of the parser for too many attributes, a document type declaration
    // and an encoding that is not decoded.
    TXMLAttributeLimit Limit { MaxXMLStreamedAttributes };
};

// The libxml2 input callback. It returns the byte count, 0 at the end of the entry, or -1 to stop
// the parse.
int ZipRead(void* context, char* buffer, int len)
{
    auto* in = static_cast<TZipInput*>(context);
    // zip_fread returns 0 at the end of the entry, which passes through as the end of input.
    const zip_int64_t n = zip_fread(in->File, buffer, zip_uint64_t(len));
    if (n < 0) {
        in->ReadError = true;
        return -1;
    }
    in->Count += std::uint64_t(n);
    // With a cap of 100 bytes, two reads of 64 bring Count to 128, and the second piece is
    // refused. The parser then has only the first 64 bytes.
    if (in->Count > in->Cap) {
        in->CapHit = true;
        return -1;
    }
    // The parser never sees the piece that holds one attribute too many, or
    // the document type declaration the reader refuses (the defaults it may
    // declare cost the parser time at every element).
    if (!in->Limit.Scan(buffer, std::size_t(n)) || in->Limit.HasDocumentType())
        return -1;
    return int(n);
}

// There is nothing to close here: TPartReader owns and closes the entry.
int ZipClose(void*) { return 0; }

// Streams one part through a libxml2 text reader fed by ZipRead, so large sheets and string tables
// are never held whole. Callers loop on Next and inspect the current node through the accessors.
class TPartReader {
public:
    TPartReader(const TZipPackage& zip, const String& part) : FZip(zip), FPart(part)
    {
        const std::int64_t index = zip.Find(part);
        if (index < 0)
            RaiseDamaged(zip.FileName(), u"the part \"" + part + u"\" is missing");
        // The entry is opened before the reader is made. The reader's context points at the FInput
        // member, and copying is deleted, so that pointer stays valid for the reader's life.
        FInput.File = zip_fopen_index(zip.Handle(), zip_uint64_t(index), 0);
        if (!FInput.File)
            RaiseDamaged(zip.FileName(), u"the part \"" + part + u"\" cannot be read");
        // The same per-part cap as for whole-part reads, counted here as the entry inflates.
        FInput.Cap = XlsxReadLimits().MaxPartBytes;
        // Compact text nodes: fewer allocations for the many short cell values.
        FReader = xmlReaderForIO(ZipRead, ZipClose, &FInput, nullptr, nullptr, SafeXMLParseOptions() | XML_PARSE_COMPACT);
        // When the reader cannot be made, nothing else will close the entry, so it is closed by
        // hand before throwing.
        if (!FReader) {
            zip_fclose(FInput.File);
            throw EOutOfMemory(u"Out of memory");
        }
    }
    ~TPartReader()
    {
        // The reader is freed first, since it may still call ZipClose. The entry is closed after
        // it.
        xmlFreeTextReader(FReader);
        zip_fclose(FInput.File);
    }
    TPartReader(const TPartReader&) = delete;
    TPartReader& operator=(const TPartReader&) = delete;

    // The next node; false at the end. Raises on damage and on the size cap.
    bool Next()
    {
        // 1 means a node was read, 0 the end of input and a negative value an error. A refusal in
        // ZipRead surfaces here as a failed read.
        const int r = xmlTextReaderRead(FReader);
        if (r == 1) {
            FType = xmlTextReaderNodeType(FReader);
            // A document type node is refused even when the byte scan did not flag it.
            if (FType == XML_READER_TYPE_DOCUMENT_TYPE)
                RaiseDeclaresDocumentType();
            return true;
        }
        // The recorded causes are checked in this order, so the message names why the input was
        // cut off rather than the broken XML the cut leaves behind.
        if (FInput.Limit.HasDocumentType())
            RaiseDeclaresDocumentType();
        if (FInput.CapHit)
            throw EXlsxError(u"The workbook \"" + FZip.FileName() + u"\" is too large to read: the part \"" + FPart
                + u"\" inflates to more than " + IntToStr(Int64(XlsxReadLimits().MaxPartBytes)) + u" bytes");
        if (FInput.Limit.Undecoded())
            RaiseDamaged(FZip.FileName(), u"\"" + FPart + u"\" is in the encoding \""
                    + Utf8ToString(FInput.Limit.UndecodedEncoding()) + u"\", which a workbook part is not read in");
        if (FInput.Limit.Excess() != TXMLExcess::None)
            RaiseDamaged(FZip.FileName(),
                Where() + u" has " + XMLExcessText(FInput.Limit.Excess(), MaxXMLStreamedAttributes));
        if (r < 0 || FInput.ReadError)
            RaiseDamaged(FZip.FileName(), u"\"" + FPart + u"\" is not well-formed");
        // Only an orderly end of the part, with no recorded cause, ends the caller's loop quietly.
        return false;
    }

    int Type() const { return FType; }
    bool IsElement() const { return Type() == XML_READER_TYPE_ELEMENT; }
    bool IsEnd() const { return Type() == XML_READER_TYPE_END_ELEMENT; }
    bool IsText() const
    {
        const int t = Type();
        // Whitespace nodes count as text, so spaces in cell values and strings are kept.
        return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || t == XML_READER_TYPE_CDATA
            || t == XML_READER_TYPE_WHITESPACE;
    }
    // This is only meaningful while the reader sits on an element, which is why Attributes moves
    // back to the element.
    bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(FReader) == 1; }
    const char* Name() const
    {
        // These are local names, so prefixed elements such as "x:c" match the plain names that
        // callers compare against.
        const xmlChar* n = xmlTextReaderConstLocalName(FReader);
        // A null name becomes "", so callers can strcmp without a check.
        return n ? reinterpret_cast<const char*>(n) : "";
    }
    bool Is(const char* name) const { return std::strcmp(Name(), name) == 0; }
    const char* Value() const
    {
        const xmlChar* v = xmlTextReaderConstValue(FReader);
        return v ? reinterpret_cast<const char*>(v) : "";
    }
    // Calls f(localName, value) for each attribute of the current element.
    template<class F>
    void Attributes(F&& f)
    {
        // For an element without attributes, f is never called.
        if (xmlTextReaderMoveToFirstAttribute(FReader) != 1)
            return;
        do {
            f(Name(), Value());
        } while (xmlTextReaderMoveToNextAttribute(FReader) == 1);
        // Moving back to the element keeps IsEmptyElement and Name valid for the caller once the
        // attributes have been visited.
        xmlTextReaderMoveToElement(FReader);
    }

    String Where() const { return u"\"" + FPart + u"\""; }

private:
    [[noreturn]] void RaiseDeclaresDocumentType() const
    {
        RaiseDamaged(FZip.FileName(), Where() + u" declares a document type");
    }

    const TZipPackage& FZip;
    String FPart;
    // Held by value, so ZipRead's context lives exactly as long as the reader.
    TZipInput FInput;
    xmlTextReaderPtr FReader { nullptr };
    int FType { 0 };  // of the current node
};

// The shared strings as UTF-8, escapes decoded.
std::vector<std::string> ReadSharedStrings(const TZipPackage& zip, const String& part)
{
    std::vector<std::string> strings;
    // With no table, any "s" cell later counts as damage in ReadSheet.
    if (part.empty() || !zip.Has(part))
        return strings;
    TPartReader r(zip, part);
    std::string text;
    // inItem marks an open si and inT an open t. phonetic counts the open rPh elements, so their
    // text is left out.
    bool inItem = false, inT = false;
    int phonetic = 0;
    while (r.Next()) {
        if (r.IsElement()) {
            if (r.Is("si")) {
                inItem = true;
                text.clear();
                // An empty si still takes an index, so the strings after it keep their positions.
                if (r.IsEmptyElement()) {
                    strings.emplace_back();
                    inItem = false;
                }
            } else if (r.Is("rPh")) {
                // An empty rPh has no end tag to lower the counter, so it must not raise it.
                phonetic += r.IsEmptyElement() ? 0 : 1;
            } else if (r.Is("t") && !r.IsEmptyElement()) {
                inT = true;
            }
        } else if (r.IsEnd()) {
            // A string is pushed only at the end of its si, so its index is its place in the
            // table. Its _x escapes are decoded once, here.
            if (r.Is("si") && inItem) {
                std::string& decoded = strings.emplace_back();
                AppendDecodedXlsxText(decoded, text);
                inItem = false;
            } else if (r.Is("rPh")) {
                --phonetic;
            } else if (r.Is("t")) {
                inT = false;
            }
        } else if (inItem && inT && phonetic == 0 && r.IsText()) {
            // Rich text runs are joined; phonetic guides are left out.
            text += r.Value();
        }
    }
    return strings;
}

// Accepts a decimal as cell XML writes it. Surrounding spaces, tabs and line breaks are dropped,
// and one leading '+' is skipped because from_chars refuses it. Then the whole rest must parse: "
// +1.5 " gives 1.5, while "", "1.5x" and "0x10" fail.
bool ParseNumber(const std::string& text, double& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        --e;
    if (b < e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && p == e && b != e;
}

// "2024-01-31", "2024-01-31T12:30:00", "12:30:00"
bool ParseIsoDate(const std::string& text, double& serial)
{
    // The result is a serial day count from 1899-12-30, with the time as a fraction of a day.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    const char* t = text.c_str();
    // A date may be followed by "T" and a time. If a T is there, the time must give at least hours
    // and minutes.
    if (std::sscanf(t, "%4d-%2d-%2d", &y, &mo, &d) == 3) {
        const char* tp = std::strchr(t, 'T');
        if (tp && std::sscanf(tp + 1, "%2d:%2d:%lf", &h, &mi, &s) < 2)
            return false;
    } else if (std::sscanf(t, "%2d:%2d:%lf", &h, &mi, &s) >= 2) {
        y = 1899, mo = 12, d = 30;
    } else {
        return false;
    }
    // Fields outside these fixed ranges mean the text holds no date.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || s >= 61)
        return false;
    // Days from the civil date (proleptic Gregorian), then from 1899-12-30.
    const int yy = y - (mo <= 2 ? 1 : 0);
    // The division rounds down for years below 0, so each era is a whole 400-year cycle.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    // Months are counted from March, so January and February fall at the end of the previous year,
    // which is why yy was lowered for them.
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = long(era) * 146097 + doe - 719468;  // since 1970-01-01
    // Example: 2024-01-31 gives yy 2023, era 5, yoe 23, doy 336 and doe 8736. That is 19753 days
    // since 1970, so the serial is 19753 + 25569 = 45322.
    serial = double(days + 25569) + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

// ParseCellRef over the parser's bytes, without making a String per cell.
bool ParseCellRefBytes(const char* text, TCellRef& ref)
{
    // A reference of 15 or more characters, or with any non-ASCII byte, fails at once. ASCII bytes
    // widen to char16_t one for one, so no UTF-8 decoding is needed.
    char16_t buf[16];
    std::size_t n = 0;
    for (; text[n]; ++n) {
        if (n == 15 || static_cast<unsigned char>(text[n]) >= 0x80)
            return false;
        buf[n] = char16_t(text[n]);
    }
    return ParseCellRef(StringView(buf, n), ref);
}

// Streams one worksheet into sheet.Rows, checking order and bounds as it goes. cellsLeft and
// textBytesLeft are budgets shared by all sheets and are lowered in place.
void ReadSheet(const TZipPackage& zip, TXlsxWorkbook& book, TXlsxSheet& sheet, const std::vector<std::string>& strings,
    const std::vector<bool>& dateStyles, std::uint64_t& cellsLeft, std::uint64_t& textBytesLeft)
{
    TPartReader r(zip, sheet.PartName);
    const String& file = zip.FileName();
    // row and col are the last row and column seen, both 0 at the start, so a row or cell without
    // r takes the next position.
    int row = 0, col = 0;
    // Each flag marks an open element. Together they decide whether a text node belongs to a
    // value, to an inline string or to nothing.
    bool inSheetData = false, inCell = false, inV = false, inIs = false, inT = false, sawSelection = false;
    int phonetic = 0;
    TXlsxSheet::TRow* rowCells = nullptr;  // the current row's cells, once it has any
    // The current cell.
    std::string type, value, inlineText;
    // The s attribute: an index into dateStyles.
    int style = 0;
    bool formula = false;
    // Turns the type, value and text collected for one c element into a stored cell. It is called
    // at the end tag, or at once for an empty c.
    auto finishCell = [&] {
        TXlsxCell c;
        c.Col = col;
        c.Formula = formula;
        // An inline string or a formula string counts as present even when empty, so "" results
        // are kept. Other types need a value.
        const bool hasValue = !value.empty() || type == "inlineStr" || type == "str";
        // Texts: the bytes and whether their escapes still need decoding.
        std::string_view text;
        bool escaped = false;
        if (type == "inlineStr") {
            c.Kind = TXlsxCell::ckText;
            text = inlineText;
            escaped = true;
        } else if (!hasValue) {
            c.Kind = TXlsxCell::ckEmpty;
        } else if (type == "s") {
            double idx = -1;
            // The index must be a whole number inside the table. With three strings, "2" picks the
            // third, while "3", "-1" and "1.5" raise.
            if (!ParseNumber(value, idx) || idx < 0 || idx >= double(strings.size()) || idx != std::floor(idx))
                RaiseDamaged(file, u"cell " + CellAddress(row, col, false) + u" refers to shared string " + Utf8ToString(value)
                    + u", which does not exist");
            c.Kind = TXlsxCell::ckText;
            text = strings[std::size_t(idx)];
        } else if (type == "str") {
            c.Kind = TXlsxCell::ckText;
            text = value;
            escaped = true;
        } else if (type == "b") {
            c.Kind = TXlsxCell::ckBoolean;
            // Anything but "1" or "true" reads as false.
            c.Number = (value == "1" || value == "true") ? 1 : 0;
        } else if (type == "e") {
            c.Kind = TXlsxCell::ckError;
            // Error codes are stored as written, with no decoding.
            text = value;
        } else if (type == "d") {
            double serial = 0;
            if (!ParseIsoDate(value, serial))
                RaiseDamaged(file, u"cell " + CellAddress(row, col, false) + u" holds no date");
            c.Kind = TXlsxCell::ckDate;
            // Serials in a 1904 workbook lie 1462 days lower, so an ISO date is stored on the
            // workbook's own scale.
            c.Number = book.Date1904 ? serial - 1462 : serial;
        } else {
            double n = 0;
            if (!ParseNumber(value, n))
                RaiseDamaged(file, u"cell " + CellAddress(row, col, false) + u" holds no number");
            // A number becomes a date only when its style index falls inside dateStyles and is
            // flagged there. Negative or out-of-range styles stay numbers.
            const bool date = style >= 0 && std::size_t(style) < dateStyles.size() && dateStyles[std::size_t(style)];
            c.Kind = date ? TXlsxCell::ckDate : TXlsxCell::ckNumber;
            c.Number = n;
        }
        // Empty cells without a formula are not stored and take nothing from the cell budget.
        if (c.Kind == TXlsxCell::ckEmpty && !c.Formula)
            return;
        if (cellsLeft == 0)
            throw EXlsxError(u"The workbook \"" + file + u"\" has too many cells to read (more than "
                + IntToStr(Int64(XlsxReadLimits().MaxCells)) + u")");
        --cellsLeft;
        if (c.Formula)
            book.HasFormulas = true;
        // The row entry is made with the first stored cell. A row with no stored cells leaves no
        // entry, unless one was reserved when the row began.
        if (!rowCells)
            rowCells = &sheet.Rows[row];
        auto& cells = rowCells->Cells;
        // Columns must rise strictly within a row: a cell at or before the last stored column is
        // damage.
        if (!cells.empty() && cells.back().Col >= col)
            RaiseDamaged(file, u"cell " + CellAddress(row, col, false) + u" is out of order");
        TXlsxCell& stored = cells.emplace_back(c);
        if (c.Kind == TXlsxCell::ckText || c.Kind == TXlsxCell::ckError) {
            stored.Kind = TXlsxCell::ckEmpty;  // it holds no text yet
            // Shared strings may be repeated endlessly: what the texts add up
            // to is counted against its own cap.
            if (text.size() + 1 > textBytesLeft)
                throw EXlsxError(u"The workbook \"" + file + u"\" is too large to read: its texts add up to more than "
                    + IntToStr(Int64(XlsxReadLimits().MaxTextBytes)) + u" bytes");
            // The budget is charged with the growth of the row's TextBytes(), which can differ
            // from text.size() once escapes are decoded. The min keeps the unsigned budget from
            // wrapping below zero.
            const std::size_t before = rowCells->TextBytes();
            // Only sources marked escaped that contain "_x" are decoded. Shared strings were
            // decoded when the table was read, and error codes are taken as written.
            if (escaped && text.find("_x") != std::string_view::npos) {
                std::string decoded;
                AppendDecodedXlsxText(decoded, text);
                rowCells->SetText(stored, std::string_view(decoded));
            } else {
                rowCells->SetText(stored, text);
            }
            textBytesLeft -= std::min<std::uint64_t>(textBytesLeft, rowCells->TextBytes() - before);
            // The kind is restored only after SetText returns, so an exception in between leaves
            // the stored cell empty.
            stored.Kind = c.Kind;
        }
    };
    // Raises for a reference that does not parse, or for a column past the last one.
    auto badCell = [&](const char* ref) {
        RaiseDamaged(file, u"the cell reference \"" + Utf8ToString(ref) + u"\" in " + r.Where()
            + u" lies outside A1:XFD1048576");
    };

    while (r.Next()) {
        if (r.IsElement()) {
            const char* name = r.Name();
            // Outside sheetData, only the first selection element is read, and only for its
            // activeCell.
            if (!inSheetData) {
                if (std::strcmp(name, "sheetData") == 0) {
                    // An empty sheetData leaves inSheetData false, and the loop just runs to the
                    // end.
                    inSheetData = !r.IsEmptyElement();
                } else if (std::strcmp(name, "selection") == 0 && !sawSelection) {
                    sawSelection = true;
                    r.Attributes([&](const char* n, const char* v) {
                        TCellRef ref;
                        // An activeCell that does not parse is ignored rather than raised.
                        if (std::strcmp(n, "activeCell") == 0 && ParseCellRef(Utf8ToString(v), ref))
                            sheet.ActiveCell = ref;
                    });
                }
                continue;
            }
            if (std::strcmp(name, "row") == 0) {
                // Without r, a row follows the last one. An r that is not a whole number in range
                // becomes -1 and is raised just below.
                int next = row + 1;
                r.Attributes([&](const char* n, const char* v) {
                    if (std::strcmp(n, "r") == 0) {
                        double d = 0;
                        next = ParseNumber(v, d) && d >= 1 && d <= XlsxMaxRows && d == std::floor(d) ? int(d) : -1;
                    }
                });
                if (next < 1 || next > XlsxMaxRows)
                    RaiseDamaged(file, u"a row number in " + r.Where() + u" lies outside 1..1048576");
                // Rows must rise strictly: <row r="5"> after row 5 or row 7 is damage.
                if (next <= row)
                    RaiseDamaged(file, u"the rows of " + r.Where() + u" are out of order");
                // Rows tend to be alike: room for as many cells as the last one had.
                const std::size_t lastWidth = rowCells ? rowCells->Cells.size() : 0;
                const std::size_t lastTexts = rowCells ? rowCells->TextBytes() : 0;
                row = next;
                col = 0;
                rowCells = nullptr;
                if (lastWidth > 0) {
                    // Rows arrive in rising order, so a hint at the end lets the insert skip a
                    // search. The reserved row becomes rowCells, which finishCell then fills.
                    rowCells = &sheet.Rows.emplace_hint(sheet.Rows.end(), row, TXlsxSheet::TRow {})->second;
                    rowCells->Cells.reserve(lastWidth);
                    // A little more than the last row, so most rows fit without growing.
                    rowCells->ReserveTexts(lastTexts + lastTexts / 8);
                }
            } else if (std::strcmp(name, "c") == 0) {
                // A cell before any row element is placed in row 1.
                if (row == 0) {
                    row = 1;
                    rowCells = nullptr;
                }
                // The cell state lives outside the c element, so it is reset here for each cell.
                type.clear();
                value.clear();
                inlineText.clear();
                style = 0;
                formula = false;
                int nextCol = col + 1;
                r.Attributes([&](const char* n, const char* v) {
                    if (std::strcmp(n, "r") == 0) {
                        TCellRef ref;
                        if (!ParseCellRefBytes(v, ref))
                            badCell(v);
                        // A cell reference must name the current row: A5 inside row 4 is damage.
                        if (ref.Row != row)
                            RaiseDamaged(file, u"cell " + Utf8ToString(v) + u" stands in row " + IntToStr(row));
                        // nextCol takes effect only after all attributes are read. A c without r
                        // takes the column after the last cell.
                        nextCol = ref.Col;
                    } else if (std::strcmp(n, "t") == 0) {
                        type = v;
                    } else if (std::strcmp(n, "s") == 0) {
                        // atoi gives 0 for text that is no number, which is the default style.
                        style = std::atoi(v);
                    }
                });
                // This matters for cells without r: counting on past the last column would leave
                // the sheet, so the reference reported is the last column's letters followed by
                // "+".
                if (nextCol > XlsxMaxCols)
                    badCell((Narrow(ColumnLetters(XlsxMaxCols)) + "+").c_str());
                col = nextCol;
                if (r.IsEmptyElement())
                    finishCell();
                else
                    inCell = true;
            } else if (inCell && std::strcmp(name, "v") == 0) {
                // Only a v inside an open cell collects a value.
                inV = !r.IsEmptyElement();
            } else if (inCell && std::strcmp(name, "f") == 0) {
                formula = true;
                std::string ft, ref;
                r.Attributes([&](const char* n, const char* v) {
                    if (std::strcmp(n, "t") == 0)
                        ft = v;
                    else if (std::strcmp(n, "ref") == 0)
                        ref = v;
                });
                TRangeRef area;
                // The ranges of array and shared formulas are recorded. A shared formula is
                // anchored at its own cell, whose column is already set, because a c element's
                // attributes are read before its children. Other f types, and ranges that do not
                // parse, only mark the cell as holding a formula.
                if (!ref.empty() && ParseRangeRef(Utf8ToString(ref), area)) {
                    if (ft == "array")
                        sheet.ArrayFormulas.push_back(area);
                    else if (ft == "shared")
                        sheet.SharedFormulas.push_back({ { row, col }, area });
                }
            } else if (inCell && std::strcmp(name, "is") == 0) {
                inIs = !r.IsEmptyElement();
            } else if (inIs && std::strcmp(name, "rPh") == 0) {
                // As in ReadSharedStrings, phonetic text inside an inline string is left out.
                phonetic += r.IsEmptyElement() ? 0 : 1;
            } else if (inIs && std::strcmp(name, "t") == 0) {
                inT = !r.IsEmptyElement();
            }
        } else if (r.IsEnd()) {
            const char* name = r.Name();
            if (std::strcmp(name, "sheetData") == 0) {
                inSheetData = false;
            } else if (inCell && std::strcmp(name, "c") == 0) {
                // All inner flags close together with the cell.
                inCell = inV = inIs = inT = false;
                finishCell();
            } else if (std::strcmp(name, "v") == 0) {
                inV = false;
            } else if (std::strcmp(name, "is") == 0) {
                inIs = false;
            } else if (std::strcmp(name, "t") == 0) {
                inT = false;
            } else if (std::strcmp(name, "rPh") == 0) {
                --phonetic;
            }
        } else if (r.IsText()) {
            // Text is appended, since the parser may split one value over several text nodes.
            if (inV)
                value += r.Value();
            else if (inT && phonetic == 0)
                inlineText += r.Value();
        }
    }
}

// Looks at the first eight bytes before libzip is involved, to give a clear message for
// compound-file workbooks and for files that are no zip at all.
void CheckSignature(const String& fileName)
{
    FILE* f = std::fopen(Narrow(fileName).c_str(), "rb");
    if (!f)
        throw EXlsxError(u"Cannot open the workbook \"" + fileName + u"\": " + Utf8ToString(std::strerror(errno)));
    unsigned char head[8] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char ole[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    // All eight bytes must match the signature in ole for the file to count as a binary or
    // encrypted workbook.
    if (n == 8 && std::memcmp(head, ole, 8) == 0)
        throw EXlsxError(u"\"" + fileName
            + u"\" is a binary .xls workbook or an encrypted workbook; only unencrypted .xlsx workbooks can be read");
    // A zip package begins with "PK". A file shorter than four bytes is refused too.
    if (n < 4 || head[0] != 'P' || head[1] != 'K')
        throw EXlsxError(u"\"" + fileName + u"\" is not an .xlsx workbook");
}

} // namespace

// Inflates one entry into out in 64 KiB pieces and returns the first fault instead of raising, so
// callers choose their own messages.
TZipPartFault InflateZipPart(zip* archive, std::int64_t index, std::string& out)
{
    zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!f)
        return TZipPartFault::CannotOpen;
    char buf[65536];
    const std::uint64_t cap = XlsxReadLimits().MaxPartBytes;
    TZipPartFault fault = TZipPartFault::None;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            fault = TZipPartFault::DoesNotInflate;
            break;
        }
        if (n == 0)
            break;
        // The cap is checked before appending, so out never holds more than MaxPartBytes. With a
        // cap of 100000, a second full piece would reach 131072 bytes, so the read stops at 65536.
        if (out.size() + std::uint64_t(n) > cap) {
            fault = TZipPartFault::TooLarge;
            break;
        }
        out.append(buf, std::size_t(n));
    }
    // The entry is closed on every path, with or without a fault.
    zip_fclose(f);
    return fault;
}

std::string ReadZipPart(zip* archive, std::int64_t index, const String& fileName)
{
    std::string out;
    // RaiseDamaged never returns, so these cases cannot fall through. Only TooLarge breaks out, to
    // the size error below.
    switch (InflateZipPart(archive, index, out)) {
    case TZipPartFault::None:
        return out;
    case TZipPartFault::CannotOpen:
        RaiseDamaged(fileName, u"a part cannot be read");
    case TZipPartFault::DoesNotInflate:
        RaiseDamaged(fileName, u"a part does not inflate");
    case TZipPartFault::TooLarge:
        break;
    }
    throw EXlsxError(u"The workbook \"" + fileName + u"\" is too large to read: a part inflates to more than "
        + IntToStr(Int64(XlsxReadLimits().MaxPartBytes)) + u" bytes");
}

// Reads the whole workbook eagerly: the package, the workbook part, styles, shared strings, then
// each worksheet in order. Chart sheets are listed but not read.
std::shared_ptr<TXlsxWorkbook> TXlsxWorkbook::Open(const String& fileName)
{
    // The signature check runs first, so a file that is no zip gets a plain message rather than a
    // libzip error.
    CheckSignature(fileName);
    TZipPackage zip(fileName);
    auto book = std::make_shared<TXlsxWorkbook>();
    book->FileName = fileName;
    book->SourceFile = fileName;

    String workbookPart;
    // The package relationships come from "_rels/.rels". When several point to an officeDocument,
    // the last one wins.
    for (const auto& rel : zip.Relationships(u""))
        if (EndsWith(rel.Type, u"/officeDocument"))
            workbookPart = rel.Target;
    // Without such a relationship, the reader falls back to xl/workbook.xml when that part exists.
    if (workbookPart.empty() && zip.Has(u"xl/workbook.xml"))
        workbookPart = u"xl/workbook.xml";
    if (workbookPart.empty() || !zip.Has(workbookPart))
        throw EXlsxError(u"\"" + fileName + u"\" is a zip file but no .xlsx workbook");
    book->Package.WorkbookPart = workbookPart;
    book->Package.WorkbookRels = RelsPartOf(workbookPart);

    String sharedPart, stylesPart;
    std::map<String, TRelationship> byId;
    // byId maps each sheet's relationship id to its part. When an Id repeats, the later
    // relationship wins.
    for (const auto& rel : zip.Relationships(workbookPart)) {
        byId[rel.Id] = rel;
        if (EndsWith(rel.Type, u"/sharedStrings"))
            sharedPart = rel.Target;
        else if (EndsWith(rel.Type, u"/styles"))
            stylesPart = rel.Target;
    }

    TXMLDocument wb = zip.ReadXml(workbookPart);
    const TXMLNode root = wb.GetDocumentElement();
    const String date1904 = Attr(Child(root, u"workbookPr"), u"date1904");
    // date1904 accepts "1" or "true" in any casing. Anything else, or no attribute at all, means
    // the 1900 system.
    book->Date1904 = date1904 == u"1" || SameText(date1904, u"true");
    for (const TXMLNode& s : Children(Child(root, u"sheets"), u"sheet")) {
        auto sheet = std::make_shared<TXlsxSheet>();
        sheet->Name = Attr(s, u"name");
        sheet->OriginalName = sheet->Name;
        // Matched by the local name "id", so any prefix on the attribute works.
        sheet->RelId = Attr(s, u"id");
        auto it = byId.find(sheet->RelId);
        // A sheet whose id names no relationship, or whose part is not in the package, is damage.
        if (it == byId.end() || !zip.Has(it->second.Target))
            RaiseDamaged(fileName, u"the sheet \"" + sheet->Name + u"\" has no part");
        sheet->PartName = it->second.Target;
        // Any relationship type other than a worksheet is taken as a chart sheet, whose part is
        // never streamed.
        sheet->ChartSheet = !EndsWith(it->second.Type, u"/worksheet");
        book->Sheets.push_back(std::move(sheet));
    }
    if (book->Sheets.empty())
        RaiseDamaged(fileName, u"it has no sheets");
    const int activeTab = StrToIntDef(Attr(Child(Child(root, u"bookViews"), u"workbookView"), u"activeTab"), 0);
    // An activeTab out of range falls back to the first sheet, and one that does not parse reads
    // as 0.
    book->ActiveSheet = activeTab >= 0 && activeTab < int(book->Sheets.size()) ? activeTab : 0;
    book->Package.OriginalActiveTab = book->ActiveSheet;
    // The names of one sheet (its index among the sheet elements); a name
    // with no sheet of that index is left to the file.
    for (const TXMLNode& d : Children(Child(root, u"definedNames"), u"definedName")) {
        const String local = Attr(d, u"localSheetId");
        // Names without localSheetId, or with one that is not a number, get -1 and are skipped
        // here too.
        const int index = local.empty() ? -1 : StrToIntDef(local, -1);
        if (index >= 0 && index < int(book->Sheets.size()))
            book->SheetNames.push_back({ book->Sheets[std::size_t(index)], Attr(d, u"name"), d.GetText() });
    }

    // Styles and strings are read once and shared by every sheet.
    const std::vector<bool> dateStyles = ReadDateStyles(zip, stylesPart);
    const std::vector<std::string> strings = ReadSharedStrings(zip, sharedPart);
    // The budgets start full and are passed by reference, so the caps hold for the workbook as a
    // whole: a later sheet only gets what the earlier ones left.
    std::uint64_t cellsLeft = XlsxReadLimits().MaxCells;
    std::uint64_t textBytesLeft = XlsxReadLimits().MaxTextBytes;
    for (auto& sheet : book->Sheets)
        if (!sheet->ChartSheet)
            ReadSheet(zip, *book, *sheet, strings, dateStyles, cellsLeft, textBytesLeft);
    return book;
}
