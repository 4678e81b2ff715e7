// Saving an opened workbook as a patched copy of its package: parts nobody
// changed are copied from the old zip as they are; a sheet with written
// cells is rewritten in one pass over its XML that replaces only those cells
// (keeping their style index) and copies every other byte; the workbook,
// relationship and content-type parts change only when sheets were added or
// renamed or a formula was overwritten.

#include "platform/automation/Xlsx.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLParse.h"
#include "platform/automation/XmlScan.h"
#include "platform/rtl/SysUtils.h"

namespace {

using std::string_view;

constexpr const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* WorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* WorksheetContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// Positions within the source text. AttrBegin is the whitespace before the attribute's name, so
// cutting from AttrBegin to just past the closing quote removes the attribute together with its
// separator.
struct TAttrPos {
    std::size_t AttrBegin, ValueBegin, ValueEnd;  // value without quotes
};

// Walks the attributes of a tag from the end of its name to the end of the tag. Each round skips
// whitespace, reads a name up to whitespace, '=', '/' or '>', skips '=' and spaces, and then needs
// a quote. Any other shape ends the search with nothing. The name is compared exactly, prefix
// included. Example: searching `<c r="B2" s="3">` for "s" first passes over r="B2", then returns
// the space before s and the bounds of 3.
std::optional<TAttrPos> FindAttr(string_view xml, const TTag& tag, string_view name)
{
    std::size_t i = tag.NameEnd;
    const std::size_t end = tag.End;
    while (i < end) {
        const std::size_t ws = i;
        while (i < end && std::strchr(" \t\r\n", xml[i]))
            ++i;
        const std::size_t nb = i;
        while (i < end && !std::strchr(" \t\r\n=/>", xml[i]))
            ++i;
        const string_view attr = xml.substr(nb, i - nb);
        // An empty name means the scan reached "/" or ">", which is the end of the attributes.
        if (attr.empty())
            return std::nullopt;
        while (i < end && std::strchr(" \t\r\n=", xml[i]))
            ++i;
        if (i >= end || (xml[i] != '"' && xml[i] != '\''))
            return std::nullopt;
        const char q = xml[i];
        const std::size_t vb = i + 1;
        // The value runs to the next quote of the same kind; a closing quote found beyond the tag
        // counts as no attribute.
        const std::size_t ve = xml.find(q, vb);
        if (ve == string_view::npos || ve >= end)
            return std::nullopt;
        if (attr == name)
            return TAttrPos { ws, vb, ve };
        i = ve + 1;
    }
    return std::nullopt;
}

// The raw text between the quotes, with no entity decoding. An absent attribute and an empty one
// both give "".
std::string AttrValue(string_view xml, const TTag& tag, string_view name)
{
    auto a = FindAttr(xml, tag, name);
    return a ? std::string(xml.substr(a->ValueBegin, a->ValueEnd - a->ValueBegin)) : std::string();
}

// The written cells of a row, with the row that holds their texts.
struct TRowWrite {
    // The model row whose cells are written; PatchRow and FlushRowsBefore hand it to AppendCellXml
    // as FTexts.
    const TXlsxRow* Row { nullptr };
    // In the order of the row's cells. PatchRow merges them with the file's cells as a list
    // ascending by column.
    std::vector<const TXlsxCell*> Cells;
};
using TRowWrites = std::map<int, TRowWrite>;

// Rewrites one worksheet in a single forward pass. Run copies everything outside sheetData and
// widens the dimension. SheetData walks the rows: a row with writes goes to PatchRow, and other
// rows are copied. Written rows the file lacks are inserted by FlushRowsBefore just before the
// first file row with a higher number, or before the end of sheetData. FDone makes sure no row
// number is emitted twice.
class TSheetPatcher {
public:
    // With dropCachedResults, formula cells lose their cached results, so
    // that every reader computes them again from the new values (a flag in
    // the workbook asks the same, but not every program honours it).
    TSheetPatcher(string_view xml, const TRowWrites& writes, bool dropCachedResults = false)
        : FXml(xml), FWrites(writes), FDropCached(dropCachedResults)
    {
        // The dimension box covers only written cells that are not empty, so clearing a cell never
        // widens it.
        for (const auto& [row, w] : writes)
            for (const TXlsxCell* c : w.Cells)
                if (c->Kind != TXlsxCell::ckEmpty)
                    Grow({ row, c->Col, row, c->Col });
    }

    std::string Run()
    {
        // Only a capacity hint; the output may still grow past it.
        FOut.reserve(FXml.size() + FXml.size() / 8 + 1024);
        std::size_t pos = 0;
        TTag tag;
        while (NextTag(FXml, pos, tag)) {
            // Text between tags is copied as it is. The position then moves past the tag, so each
            // branch copies or rebuilds the tag itself.
            Copy(pos, tag.Begin);
            pos = tag.End;
            if (tag.Kind == TTag::tkStart && tag.Local == "dimension") {
                CopyDimension(tag);
            } else if (tag.Kind == TTag::tkStart && tag.Local == "sheetData") {
                FPrefix = tag.Prefix;
                // An empty `<sheetData/>`, as in the new-sheet template, is opened so that every
                // written row can go inside it. XlsxMaxRows + 1 flushes all of them.
                if (tag.SelfClosing) {
                    FOut += "<" + std::string(FPrefix) + "sheetData>";
                    FlushRowsBefore(XlsxMaxRows + 1);
                    FOut += "</" + std::string(FPrefix) + "sheetData>";
                } else {
                    Copy(tag.Begin, tag.End);
                    // SheetData returns the position just after `</sheetData>`, or the end of the
                    // text when that tag is missing.
                    pos = SheetData(pos);
                }
            } else {
                Copy(tag.Begin, tag.End);
            }
        }
        // The tail after the last tag, such as trailing whitespace.
        Copy(pos, FXml.size());
        return std::move(FOut);
    }

private:
    void Copy(std::size_t b, std::size_t e) { FOut.append(FXml.data() + b, e - b); }

    // Row1 == 0 marks an empty box, since rows are 1-based. Example: a box of rows 1–2, columns
    // 1–2 grown by row 5, column 4 becomes rows 1–5, columns 1–4.
    void Grow(const TRangeRef& r)
    {
        if (FBox.Row1 == 0) {
            FBox = r;
            return;
        }
        FBox = { std::min(FBox.Row1, r.Row1), std::min(FBox.Col1, r.Col1), std::max(FBox.Row2, r.Row2),
            std::max(FBox.Col2, r.Col2) };
    }

    // The tag is kept unchanged when it has no ref, nothing was written, or the ref does not
    // parse. Otherwise only the value is replaced, with the union of the old range and the written
    // cells. Example: old "A1:C10" with a write at E12 gives "A1:E12".
    void CopyDimension(const TTag& tag)
    {
        auto a = FindAttr(FXml, tag, "ref");
        TRangeRef old;
        if (!a || FBox.Row1 == 0
            || !ParseRangeRef(Utf8ToString(FXml.substr(a->ValueBegin, a->ValueEnd - a->ValueBegin)), old)) {
            Copy(tag.Begin, tag.End);
            return;
        }
        Grow(old);
        Copy(tag.Begin, a->ValueBegin);
        FOut += StringToUtf8(RangeAddress(FBox, false));
        Copy(a->ValueEnd, tag.End);
    }

    // A start tag copied with an "r" attribute when it has none, and without
    // dropAttr ("spans" is a hint that added cells would make wrong).
    void CopyStartTag(const TTag& tag, const std::string& ref, string_view dropAttr, bool open)
    {
        std::size_t b = tag.Begin;
        std::size_t e = tag.SelfClosing && open ? tag.End - 2 : tag.End - 1;
        auto spans = !dropAttr.empty() ? FindAttr(FXml, tag, dropAttr) : std::nullopt;
        const bool hasR = FindAttr(FXml, tag, "r").has_value();
        Copy(b, tag.NameEnd);
        if (!hasR)
            FOut += " r=\"" + ref + "\"";
        if (spans) {
            // Cuts the dropped attribute from its leading whitespace through its closing quote.
            Copy(tag.NameEnd, spans->AttrBegin);
            Copy(spans->ValueEnd + 1, e);
        } else {
            Copy(tag.NameEnd, e);
        }
        FOut += open ? ">" : (tag.SelfClosing ? "" : ">");
        if (!open && tag.SelfClosing)
            FOut += "/>";
    }

    // Scans only tags that end by e, for a start tag with this local name; used to find a formula
    // in a row or a cell.
    bool HasElement(std::size_t b, std::size_t e, string_view local) const
    {
        TTag t;
        for (std::size_t pos = b; NextTag(FXml, pos, t) && t.End <= e; pos = t.End)
            if (t.Kind == TTag::tkStart && t.Local == local)
                return true;
        return false;
    }

    // Copies [b, e) leaving out the elements with this local name.
    void CopyWithout(std::size_t b, std::size_t e, string_view local)
    {
        TTag t;
        std::size_t pos = b;
        while (NextTag(FXml, pos, t) && t.End <= e) {
            Copy(pos, t.Begin);
            if (t.Kind == TTag::tkStart && t.Local == local) {
                pos = t.SelfClosing ? t.End : SkipTo(t.End, local);
                continue;
            }
            Copy(t.Begin, t.End);
            pos = t.End;
        }
        Copy(pos, e);
    }

    // Skips to just after the end tag with this local name; returns the new position.
    std::size_t SkipTo(std::size_t pos, string_view local)
    {
        TTag t;
        while (NextTag(FXml, pos, t)) {
            pos = t.End;
            if (t.Kind == TTag::tkEnd && t.Local == local)
                return pos;
        }
        return FXml.size();
    }

    std::size_t SheetData(std::size_t pos)
    {
        TTag tag;
        while (NextTag(FXml, pos, tag)) {
            Copy(pos, tag.Begin);
            pos = tag.End;
            if (tag.Kind == TTag::tkStart && tag.Local == "row") {
                const std::string r = AttrValue(FXml, tag, "r");
                // A row without r is numbered one past the previous row; FRow starts at 0, so the
                // first such row is 1. A non-numeric r gives 0 through atoi.
                const int row = r.empty() ? FRow + 1 : std::atoi(r.c_str());
                // Written rows numbered below this one that the file lacks go in first, which
                // keeps the rows ascending.
                FlushRowsBefore(row);
                FRow = row;
                auto w = FWrites.find(row);
                // SkipTo does not move pos; end is the position after this row's end tag, used by
                // the copying branches.
                const std::size_t end = tag.SelfClosing ? pos : SkipTo(pos, "row");
                // An empty write: PatchRow then only strips cached results from a row that has no
                // writes.
                static const TRowWrite none;
                if (w != FWrites.end()) {
                    // Marked before patching so FlushRowsBefore never emits a second row with this
                    // number.
                    FDone.insert(row);
                    pos = PatchRow(tag, pos, w->second);
                } else if (FDropCached && HasElement(pos, end, "f")) {
                    pos = PatchRow(tag, pos, none);
                } else {
                    // An unchanged row: only its start tag is rebuilt, adding r when it was
                    // missing, and its body is copied byte for byte.
                    CopyStartTag(tag, std::to_string(row), {}, false);
                    Copy(pos, end);
                    pos = end;
                }
            } else if (tag.Kind == TTag::tkEnd && tag.Local == "sheetData") {
                // Written rows numbered past every row in the file go just before `</sheetData>`.
                FlushRowsBefore(XlsxMaxRows + 1);
                Copy(tag.Begin, tag.End);
                return pos;
            } else {
                Copy(tag.Begin, tag.End);
            }
        }
        return pos;
    }

    // Merges the row's cells with the written ones by column. Written cells with a lower column
    // are inserted before a file cell. A written cell with the same column replaces the file cell
    // but keeps its "s". File cells without writes are copied, or lose their cached result when
    // FDropCached is set. The row's "spans" is dropped because inserted cells can fall outside it.
    std::size_t PatchRow(const TTag& rowTag, std::size_t pos, const TRowWrite& write)
    {
        const int row = FRow;
        const auto& cells = write.Cells;
        // WriteCell reads the cells' texts from this row.
        FTexts = write.Row;
        CopyStartTag(rowTag, std::to_string(row), "spans", true);
        std::size_t next = 0;  // next written cell to place
        auto flushBefore = [&](int col) {
            while (next < cells.size() && cells[next]->Col < col)
                WriteCell(row, *cells[next++], {});
        };
        // A self-closing row was reopened by CopyStartTag, so all its written cells become its
        // content, followed by a close tag with the row's prefix.
        if (rowTag.SelfClosing) {
            flushBefore(XlsxMaxCols + 1);
            FOut += "</" + std::string(rowTag.Prefix) + "row>";
            return pos;
        }
        int col = 0;
        TTag tag;
        while (NextTag(FXml, pos, tag)) {
            Copy(pos, tag.Begin);
            pos = tag.End;
            if (tag.Kind == TTag::tkStart && tag.Local == "c") {
                const std::string r = AttrValue(FXml, tag, "r");
                TCellRef ref;
                // A missing or unparsable r means one column past the previous cell. col starts at
                // 0, so a first cell without r is column 1.
                col = !r.empty() && ParseCellRef(Utf8ToString(r), ref) ? ref.Col : col + 1;
                flushBefore(col);
                // The end of this cell, just past its end tag, or the tag itself when it is
                // self-closing.
                const std::size_t cellEnd = tag.SelfClosing ? tag.End : SkipTo(pos, "c");
                if (next < cells.size() && cells[next]->Col == col) {
                    // The file cell is replaced whole: only its style index survives, and its
                    // value and type come from the model.
                    WriteCell(row, *cells[next++], AttrValue(FXml, tag, "s"));
                } else if (FDropCached && HasElement(pos, cellEnd, "f")) {
                    // The formula stays; its result, and the type of that result, go.
                    CopyStartTag(tag, StringToUtf8(CellAddress(row, col, false)), "t", false);
                    // Cuts the cached `<v>` and copies the formula and everything else in the
                    // cell.
                    CopyWithout(pos, cellEnd, "v");
                } else {
                    CopyStartTag(tag, StringToUtf8(CellAddress(row, col, false)), {}, false);
                    Copy(pos, cellEnd);
                }
                pos = cellEnd;
            } else if (tag.Kind == TTag::tkEnd && tag.Local == "row") {
                // Written cells right of the row's last file cell go just before `</row>`.
                flushBefore(XlsxMaxCols + 1);
                Copy(tag.Begin, tag.End);
                return pos;
            } else {
                Copy(tag.Begin, tag.End);
            }
        }
        return pos;
    }

    // Emits, in ascending order, each written row numbered below `row` that has not been emitted
    // yet. Cells are built into FOut while the real output is swapped aside, so a row is written
    // only when its cells produced some text. The new row gets r, uses sheetData's prefix, and has
    // no spans.
    void FlushRowsBefore(int row)
    {
        for (auto it = FWrites.begin(); it != FWrites.end() && it->first < row; ++it) {
            if (FDone.count(it->first))
                continue;
            FDone.insert(it->first);
            std::string cells;
            // FOut now holds an empty string for this row's cells; the second swap puts the output
            // back and leaves the cells here.
            std::swap(cells, FOut);
            FTexts = it->second.Row;
            for (const TXlsxCell* c : it->second.Cells)
                WriteCell(it->first, *c, {});
            std::swap(cells, FOut);
            if (!cells.empty())
                FOut += "<" + std::string(FPrefix) + "row r=\"" + std::to_string(it->first) + "\">" + cells + "</"
                    + std::string(FPrefix) + "row>";
        }
    }

    // An empty style means the cell is written without a style index taken from the file.
    void WriteCell(int row, const TXlsxCell& c, const std::string& style)
    {
        AppendCellXml(FOut, FPrefix, row, *FTexts, c, style);
    }

    // Not owned; the text must outlive the patcher, and every position refers to it.
    string_view FXml;
    // Not owned; the caller's map must outlive the patcher.
    const TRowWrites& FWrites;
    bool FDropCached { false };
    // Row numbers already emitted, either patched in place or inserted.
    std::set<int> FDone;
    const TXlsxRow* FTexts { nullptr };  // the row whose cells are being written
    std::string FOut;
    // sheetData's namespace prefix, reused for the row and cell elements this writes; it is set
    // before FlushRowsBefore first runs.
    string_view FPrefix;
    // The last row number seen, used to number a row that has no r.
    int FRow { 0 };
    // The bounding box of the written cells; Row1 == 0 means none.
    TRangeRef FBox;
};

// A minimal worksheet for new sheets. It goes through TSheetPatcher like any existing part: its
// "A1" dimension widens and its empty sheetData is filled.
constexpr const char* NewSheetTemplate
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
      "</worksheet>";

// ---- small DOM edits (workbook, relationships, content types)

class TXmlEdit {
public:
    // Parses a part into a libxml2 document and refuses, with an error naming the part, any excess
    // the parse options refuse, an unreadable encoding, or a missing root element.
    TXmlEdit(const std::string& bytes, const String& part)
    {
        const TXMLTree tree = ReadXMLTree(bytes.data(), int(bytes.size()), SafeXMLParseOptions());
        FDoc = tree.Doc;
        if (tree.Refused != TXMLExcess::None)
            throw EXlsxError(u"The part \"" + part + u"\" of the workbook cannot be read: it has "
                + XMLExcessText(tree.Refused));
        if (!tree.Unreadable.empty())
            throw EXlsxError(u"The part \"" + part + u"\" of the workbook cannot be read in its encoding \""
                + Utf8ToString(tree.Unreadable) + u"\"");
        if (!FDoc || !xmlDocGetRootElement(FDoc))
            throw EXlsxError(u"The part \"" + part + u"\" of the workbook cannot be read");
    }
    // The object owns the document; copying is deleted so it is freed once.
    ~TXmlEdit() { xmlFreeDoc(FDoc); }
    TXmlEdit(const TXmlEdit&) = delete;
    TXmlEdit& operator=(const TXmlEdit&) = delete;

    xmlNodePtr Root() const { return xmlDocGetRootElement(FDoc); }
    xmlDocPtr Doc() const { return FDoc; }

    // The whole document is serialised again by libxml2 with a UTF-8 declaration, not copied byte
    // for byte.
    std::string Bytes() const
    {
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(FDoc, &mem, &size, "UTF-8");
        std::string out(reinterpret_cast<const char*>(mem), std::size_t(size));
        xmlFree(mem);
        return out;
    }

private:
    xmlDocPtr FDoc { nullptr };
};

// For an element in a namespace, libxml2's name is the local name, so the namespace itself is not
// compared.
bool IsNamed(xmlNodePtr n, const char* local)
{
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

xmlNodePtr FirstChild(xmlNodePtr parent, const char* local)
{
    // A null parent gives no children, so calls can chain on an element that may be absent.
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (IsNamed(c, local))
            return c;
    return nullptr;
}

std::vector<xmlNodePtr> ChildList(xmlNodePtr parent, const char* local)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (IsNamed(c, local))
            out.push_back(c);
    return out;
}

std::string Prop(xmlNodePtr n, const char* name, const char* ns = nullptr)
{
    // Without ns, only an attribute in no namespace matches. An absent attribute gives "".
    xmlChar* v = ns ? xmlGetNsProp(n, BAD_CAST name, BAD_CAST ns) : xmlGetNoNsProp(n, BAD_CAST name);
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

void SetProp(xmlNodePtr n, const char* name, const std::string& value)
{
    // Replaces the value when the attribute exists, or adds it.
    xmlSetProp(n, BAD_CAST name, BAD_CAST value.c_str());
}

// A sheet element's relationship id as the reader takes it: the first
// attribute whose local name is "id", whatever its namespace (producers
// use the transitional and the strict relationships URI).
std::string SheetRelId(xmlNodePtr sheet)
{
    for (xmlAttrPtr a = sheet->properties; a; a = a->next) {
        // An undeclared prefix stays in the name ("r:id").
        const std::string_view name = reinterpret_cast<const char*>(a->name);
        // With no colon, rfind gives npos and npos + 1 is 0, so the whole name is compared; "r:id"
        // gives "id".
        if (name.substr(name.rfind(':') + 1) != "id")
            continue;
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        std::string out = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return out;
    }
    return {};
}

// The sheet elements taken out of the workbook part while it is rebuilt in
// the model's order; the ones not put back are freed however the save ends.
class TUnlinkedSheets {
public:
    TUnlinkedSheets() = default;
    TUnlinkedSheets(const TUnlinkedSheets&) = delete;
    TUnlinkedSheets& operator=(const TUnlinkedSheets&) = delete;
    ~TUnlinkedSheets()
    {
        for (const TEntry& e : FEntries)
            if (e.Node)
                xmlFreeNode(e.Node);
    }
    // Entries are recorded in the order added, which here is the order in the document, so Index
    // is the sheet's old position.
    void Add(xmlNodePtr node)
    {
        xmlUnlinkNode(node);
        FEntries.push_back({ SheetRelId(node), node, int(FEntries.size()) });
    }
    // The first element with the id not yet taken back, and its old index;
    // null when there is none. The caller owns the element from then on.
    xmlNodePtr Take(const std::string& id, int& oldIndex)
    {
        for (TEntry& e : FEntries)
            if (e.Node && e.Id == id) {
                oldIndex = e.Index;
                // Nulling the entry keeps the destructor from freeing a node given back, and lets
                // sheets sharing an id come out one per call.
                return std::exchange(e.Node, nullptr);
            }
        return nullptr;
    }

private:
    struct TEntry {
        std::string Id;
        xmlNodePtr Node;
        int Index;
    };
    std::vector<TEntry> FEntries;
};

// The element after which the workbook part's definedNames stands: the
// sheets, or the few parts the schema puts between.
xmlNodePtr BeforeDefinedNames(xmlNodePtr root, xmlNodePtr sheetsNode)
{
    xmlNodePtr after = sheetsNode;
    for (const char* name : { "functionGroups", "externalReferences" })
        if (xmlNodePtr n = FirstChild(root, name))
            after = n;
    return after;
}

// The sheets' names of the workbook part made what the model holds (each
// element's sheet index already the model's): a name the model no longer
// has goes, a changed one takes its reference, a new one is added. The
// workbook's own names, and their attributes, stay as they are.
void PatchSheetNames(xmlNodePtr root, xmlNodePtr sheetsNode, const std::vector<std::shared_ptr<TXlsxSheet>>& sheets,
    const std::vector<TXlsxSheetName>& names)
{
    xmlNodePtr list = FirstChild(root, "definedNames");
    std::vector<bool> inFile(names.size(), false);
    // Only names with localSheetId belong to a sheet; workbook-wide names are left alone.
    for (xmlNodePtr d : ChildList(list, "definedName")) {
        const std::string local = Prop(d, "localSheetId");
        if (local.empty())
            continue;
        const int index = std::atoi(local.c_str());
        const String name = Utf8ToString(Prop(d, "name"));
        std::size_t k = 0;
        // A match needs the same sheet object at that index and a name that is the same apart from
        // case.
        while (k < names.size()
            && !(index >= 0 && index < int(sheets.size()) && names[k].Sheet == sheets[std::size_t(index)]
                && AnsiSameText(names[k].Name, name)))
            ++k;
        if (k == names.size()) {
            // A name of a sheet the model does not hold (its index lies
            // past the sheets) is the file's.
            if (index >= 0 && index < int(sheets.size())) {
                // An unmatched name of a sheet the model holds is removed.
                xmlUnlinkNode(d);
                xmlFreeNode(d);
            }
            continue;
        }
        inFile[k] = true;
        xmlChar* text = xmlNodeGetContent(d);
        const bool same = text && reinterpret_cast<const char*>(text) == StringToUtf8(names[k].RefersTo);
        xmlFree(text);
        if (!same) {
            // Clears the old text, then adds the model's reference as text.
            xmlNodeSetContent(d, nullptr);
            xmlNodeAddContent(d, BAD_CAST StringToUtf8(names[k].RefersTo).c_str());
        }
    }
    // Model names not found in the file are added, but only for sheets still in the model. Their
    // localSheetId is the sheet's position there.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto at = std::find(sheets.begin(), sheets.end(), names[k].Sheet);
        if (inFile[k] || at == sheets.end())
            continue;
        if (!list) {
            // Created in the workbook's namespace, right after whatever BeforeDefinedNames gives.
            list = xmlNewNode(root->ns, BAD_CAST "definedNames");
            xmlAddNextSibling(BeforeDefinedNames(root, sheetsNode), list);
        }
        // xmlNewTextChild escapes the reference's special characters.
        xmlNodePtr d = xmlNewTextChild(list, list->ns, BAD_CAST "definedName",
            BAD_CAST StringToUtf8(names[k].RefersTo).c_str());
        SetProp(d, "name", StringToUtf8(names[k].Name));
        SetProp(d, "localSheetId", std::to_string(at - sheets.begin()));
    }
    // A definedNames left with no names is removed.
    if (list && !FirstChild(list, "definedName")) {
        xmlUnlinkNode(list);
        xmlFreeNode(list);
    }
}

} // namespace

// Writes tempFile as a patched copy of SourceFile. It first builds new bytes for changed parts,
// then new parts, then the relationships, content types and workbook when needed. Finally it
// copies the package entry by entry, substituting and dropping parts. For each new sheet,
// NewPartNames and NewRelIds get its part name and relationship id at the sheet's index.
void TXlsxWorkbook::SavePatched(const String& tempFile)
{
    // Reset on every save; an empty entry means the sheet is not new.
    Package.NewPartNames.assign(Sheets.size(), String());
    Package.NewRelIds.assign(Sheets.size(), String());

    int err = 0;
    zip_t* src = zip_open(StringToUtf8(SourceFile).c_str(), ZIP_RDONLY, &err);
    if (!src)
        throw EXlsxError(u"Cannot read the workbook \"" + SourceFile + u"\" to save it again");
    // The source is discarded when the function ends, including by a throw; it was opened
    // read-only.
    std::unique_ptr<zip_t, void (*)(zip_t*)> srcHolder(src, [](zip_t* z) { zip_discard(z); });

    std::map<std::string, std::string> replaced;   // part -> new bytes
    std::vector<std::pair<std::string, std::string>> added;  // new parts in order
    std::set<std::string> dropped;
    auto readPart = [&](const String& part) {
        const std::int64_t index = zip_name_locate(src, StringToUtf8(part).c_str(), 0);
        if (index < 0)
            throw EXlsxError(u"The workbook \"" + SourceFile + u"\" lost its part \"" + part + u"\"");
        return ReadZipPart(src, index, SourceFile);
    };

    // Sheets with written cells, and sheets added since the file was read.
    bool anyWritten = false;
    bool added_sheets = false;
    for (const auto& sheet : Sheets) {
        // Chart sheets are never patched and never added.
        if (sheet->ChartSheet)
            continue;
        const bool isNew = sheet->PartName.empty();
        if (!isNew && !sheet->Modified)
            continue;
        TRowWrites writes;
        for (const auto& [row, cells] : sheet->Rows)
            for (const TXlsxCell& c : cells.Cells)
                if (isNew ? c.Kind != TXlsxCell::ckEmpty : c.Written) {
                    TRowWrite& w = writes[row];
                    w.Row = &cells;
                    w.Cells.push_back(&c);
                }
        if (isNew) {
            added_sheets = true;
        } else {
            // A sheet marked modified with no written cells keeps its part unchanged.
            if (writes.empty())
                continue;
            anyWritten = true;
            const std::string xml = readPart(sheet->PartName);
            // With HasFormulas, formula cells in the patched sheet lose their cached results.
            replaced[StringToUtf8(sheet->PartName)] = TSheetPatcher(xml, writes, HasFormulas).Run();
            continue;
        }
        // A new sheet: a fresh part named after the first free number.
        const String folder = Package.WorkbookPart.substr(0, Package.WorkbookPart.rfind(u'/') + 1);
        String part;
        for (int n = 1;; ++n) {
            part = folder + u"worksheets/sheet" + IntToStr(n) + u".xml";
            const std::string p8 = StringToUtf8(part);
            bool taken = zip_name_locate(src, p8.c_str(), 0) >= 0;
            for (const auto& a : added)
                taken = taken || a.first == p8;
            if (!taken)
                break;
        }
        // The sheet's index, from its element's address in the vector.
        const std::size_t i = std::size_t(&sheet - &Sheets[0]);
        Package.NewPartNames[i] = part;
        added.emplace_back(StringToUtf8(part), TSheetPatcher(NewSheetTemplate, writes).Run());
    }

    const bool renamed = std::any_of(Sheets.begin(), Sheets.end(),
        [](const auto& s) { return !s->PartName.empty() && s->Name != s->OriginalName; });
    // fullCalc holds only when an existing sheet got writes and the workbook has formulas; new
    // sheets alone do not set it.
    const bool fullCalc = anyWritten && HasFormulas;
    const bool activeChanged = ActiveSheet != Package.OriginalActiveTab;

    // Relationships: new sheets in, the calculation chain out when a formula was overwritten.
    String calcChainPart;
    if (added_sheets || FormulaOverwritten) {
        TXmlEdit rels(readPart(Package.WorkbookRels), Package.WorkbookRels);
        std::set<std::string> ids;
        for (xmlNodePtr r : ChildList(rels.Root(), "Relationship"))
            ids.insert(Prop(r, "Id"));
        if (FormulaOverwritten)
            for (xmlNodePtr r : ChildList(rels.Root(), "Relationship")) {
                const std::string type = Prop(r, "Type");
                // Any relationship type ending in "/calcChain" matches, whatever its namespace
                // URI. The target is taken relative to the workbook's folder, so "calcChain.xml"
                // becomes "xl/calcChain.xml".
                if (type.size() >= 10 && type.compare(type.size() - 10, 10, "/calcChain") == 0) {
                    const String folder = Package.WorkbookPart.substr(0, Package.WorkbookPart.rfind(u'/') + 1);
                    calcChainPart = folder + Utf8ToString(Prop(r, "Target"));
                    xmlUnlinkNode(r);
                    xmlFreeNode(r);
                }
            }
        const std::size_t folderLen = Package.WorkbookPart.rfind(u'/') + 1;
        for (std::size_t i = 0; i < Sheets.size(); ++i) {
            if (Package.NewPartNames[i].empty())
                continue;
            std::string id;
            // The lowest unused "rIdN". With rId1–rId3 taken, the first new sheet gets rId4 and
            // the next rId5, since each id joins the set.
            for (int n = 1;; ++n) {
                id = "rId" + std::to_string(n);
                if (!ids.count(id))
                    break;
            }
            ids.insert(id);
            Package.NewRelIds[i] = Utf8ToString(id);
            xmlNodePtr r = xmlNewChild(rels.Root(), rels.Root()->ns, BAD_CAST "Relationship", nullptr);
            SetProp(r, "Id", id);
            SetProp(r, "Type", WorksheetType);
            // The target is relative to the workbook's folder, for example
            // "worksheets/sheet3.xml".
            SetProp(r, "Target", StringToUtf8(Package.NewPartNames[i].substr(folderLen)));
        }
        replaced[StringToUtf8(Package.WorkbookRels)] = rels.Bytes();
        if (!calcChainPart.empty())
            dropped.insert(StringToUtf8(calcChainPart));
    }

    // Override part names are absolute, hence the leading slash.
    if (added_sheets || !calcChainPart.empty()) {
        TXmlEdit types(readPart(u"[Content_Types].xml"), u"[Content_Types].xml");
        for (xmlNodePtr o : ChildList(types.Root(), "Override"))
            if (!calcChainPart.empty() && Prop(o, "PartName") == "/" + StringToUtf8(calcChainPart)) {
                xmlUnlinkNode(o);
                xmlFreeNode(o);
            }
        for (const auto& [part, bytes] : added) {
            xmlNodePtr o = xmlNewChild(types.Root(), types.Root()->ns, BAD_CAST "Override", nullptr);
            SetProp(o, "PartName", "/" + part);
            SetProp(o, "ContentType", WorksheetContentType);
        }
        replaced["[Content_Types].xml"] = types.Bytes();
    }

    if (added_sheets || renamed || fullCalc || activeChanged || NamesChanged) {
        TXmlEdit wb(readPart(Package.WorkbookPart), Package.WorkbookPart);
        xmlNodePtr root = wb.Root();
        xmlNodePtr sheetsNode = FirstChild(root, "sheets");
        if (!sheetsNode)
            throw EXlsxError(u"The workbook part of \"" + SourceFile + u"\" lists no sheets");
        // The prefix already bound to the relationships namespace is reused, or "r" is declared on
        // the root.
        xmlNsPtr relNs = xmlSearchNsByHref(wb.Doc(), root, BAD_CAST RelNs);
        if (!relNs)
            relNs = xmlNewNs(root, BAD_CAST RelNs, BAD_CAST "r");
        // Sheets in the model's order: existing elements keep their attributes.
        TUnlinkedSheets unlinked;
        int maxId = 0;
        // Every sheet element is unlinked and the elements are added back in the model's order.
        // Elements not taken back are freed by TUnlinkedSheets. New sheetIds go above the highest
        // existing one.
        for (xmlNodePtr s : ChildList(sheetsNode, "sheet")) {
            maxId = std::max(maxId, std::atoi(Prop(s, "sheetId").c_str()));
            unlinked.Add(s);
        }
        std::map<int, int> newIndexOf;
        for (std::size_t i = 0; i < Sheets.size(); ++i) {
            const TXlsxSheet& sheet = *Sheets[i];
            xmlNodePtr node = nullptr;
            if (!Package.NewPartNames[i].empty()) {
                node = xmlNewNode(sheetsNode->ns, BAD_CAST "sheet");
                SetProp(node, "name", StringToUtf8(sheet.Name));
                SetProp(node, "sheetId", std::to_string(++maxId));
                xmlNewNsProp(node, relNs, BAD_CAST "id", BAD_CAST StringToUtf8(Package.NewRelIds[i]).c_str());
            } else {
                int oldIndex = 0;
                // An existing sheet is found by its relationship id and keeps its other
                // attributes.
                node = unlinked.Take(StringToUtf8(sheet.RelId), oldIndex);
                if (!node)
                    throw EXlsxError(u"The workbook part of \"" + SourceFile + u"\" lost the sheet \"" + sheet.Name
                        + u"\"");
                // Maps old positions to new ones, so sheet-scoped names follow their sheets. Names
                // whose old position has no entry keep their index.
                newIndexOf[oldIndex] = int(i);
                SetProp(node, "name", StringToUtf8(sheet.Name));
            }
            xmlAddChild(sheetsNode, node);
        }
        for (xmlNodePtr d : ChildList(FirstChild(root, "definedNames"), "definedName")) {
            const std::string local = Prop(d, "localSheetId");
            if (local.empty())
                continue;
            auto it = newIndexOf.find(std::atoi(local.c_str()));
            if (it != newIndexOf.end())
                SetProp(d, "localSheetId", std::to_string(it->second));
        }
        // Runs after renumbering, because PatchSheetNames expects each localSheetId to be the
        // model's index.
        if (NamesChanged)
            PatchSheetNames(root, sheetsNode, Sheets, SheetNames);
        // activeTab is written whenever the workbook part is rewritten, not only when it changed.
        if (xmlNodePtr view = FirstChild(FirstChild(root, "bookViews"), "workbookView"))
            SetProp(view, "activeTab", std::to_string(ActiveSheet));
        if (fullCalc) {
            xmlNodePtr calc = FirstChild(root, "calcPr");
            if (!calc) {
                // calcPr follows sheets and the few parts the schema puts between.
                xmlNodePtr after = sheetsNode;
                for (const char* name : { "functionGroups", "externalReferences", "definedNames" })
                    if (xmlNodePtr n = FirstChild(root, name))
                        after = n;
                calc = xmlNewNode(root->ns, BAD_CAST "calcPr");
                xmlAddNextSibling(after, calc);
            }
            SetProp(calc, "fullCalcOnLoad", "1");
        }
        replaced[StringToUtf8(Package.WorkbookPart)] = wb.Bytes();
    }

    // The new package: every entry in its old order, then the added parts.
    zip_t* dst = zip_open(StringToUtf8(tempFile).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!dst)
        throw EXlsxError(u"Cannot write the workbook \"" + tempFile + u"\"");
    // zip_strerror is read before the archive is discarded. Discarding drops everything added, and
    // the throw ends the save.
    auto fail = [&](const String& what) {
        String why = Utf8ToString(zip_strerror(dst));
        zip_discard(dst);
        throw EXlsxError(u"Cannot save the workbook: " + what + u" (" + why + u")");
    };
    auto addBytes = [&](const std::string& name, const std::string& bytes) {
        // libzip does not copy or free the buffer, so the strings in replaced and added must live
        // until zip_close, which they do.
        zip_source_t* s = zip_source_buffer(dst, bytes.data(), bytes.size(), 0);
        if (!s)
            fail(u"out of memory");
        const zip_int64_t idx = zip_file_add(dst, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            fail(Utf8ToString(name));
        }
        // Deflate at level 6; a failure to set the method is not checked.
        zip_set_file_compression(dst, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
    };
    const zip_int64_t count = zip_get_num_entries(src, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Raw names, compared byte for byte with the UTF-8 keys of replaced and dropped.
        const char* name = zip_get_name(src, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!name)
            fail(u"an entry without a name");
        if (dropped.count(name))
            continue;
        if (auto it = replaced.find(name); it != replaced.end()) {
            addBytes(name, it->second);
            continue;
        }
        // An unchanged entry is copied from the source archive, then added under its raw name.
        zip_source_t* s = zip_source_zip(dst, src, zip_uint64_t(i), 0, 0, -1);
        if (!s)
            fail(Utf8ToString(name));
        if (zip_file_add(dst, name, s, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(s);
            fail(Utf8ToString(name));
        }
    }
    // New parts come after every old entry, in the order the sheets were added.
    for (const auto& [name, bytes] : added)
        addBytes(name, bytes);
    // The package is written only here; any failure before this point leaves no archive.
    if (zip_close(dst) != 0)
        fail(u"the package could not be written");
}
