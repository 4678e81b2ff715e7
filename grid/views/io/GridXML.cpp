// The save range as a simple XML list (one element per record, one per
// field) and as JSON; XML documents read back into cells through the
// "Microsoft.XMLDOM" server by walking the element tree.

#include <algorithm>
#include <cstring>

#include "grid/core/DedOzovedUrad.h"
#include "grid/views/io/GridLoadLastRow.h"
#include "platform/automation/XMLDOMServer.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The file of a save, made before its content is built so that a name that
// cannot be written is refused before any export event runs: a temporary
// file beside the target, renamed over it once the content is complete, so
// a save that fails on its way leaves the old file as it was. An XML file
// that cannot be made raises the grid's error with its fixed text.
TAtomicFileWriter CreateWholeFile(const String& FileName)
{
    try {
        return TAtomicFileWriter(FileName);
    } catch (const EFCreateError&) {
        throw ERirEvozError(u"Cannot Create file " + FileName);
    }
}

enum class TXMLCharset { Latin1, UTF8, ASCII };

TXMLCharset CharsetOf(const String& Encoding)
{
    const String e = AnsiUpperCase(Trim(Encoding));
    if (e == u"ISO-8859-1" || e == u"LATIN1" || e == u"ISO_8859-1" || e == u"L1")
        return TXMLCharset::Latin1;
    if (e == u"UTF-8" || e == u"UTF8")
        return TXMLCharset::UTF8;
    if (e.starts_with(u"UTF-16") || e.starts_with(u"UTF-32") || e.starts_with(u"UCS"))
        throw ERirEvozError(u"XML files cannot be written in the encoding " + Encoding);
    // Any other ASCII-compatible encoding: only ASCII bytes are written,
    // everything else as character references.
    return TXMLCharset::ASCII;
}

void AppendCodePoint(std::string& Out, char32_t Code, TXMLCharset Charset)
{
    if (Code < 0x80 || (Charset == TXMLCharset::Latin1 && Code < 0x100)) {
        Out += char(Code);
        return;
    }
    if (Charset == TXMLCharset::UTF8 && Code < 0x100) {
        Out += StringToUtf8(String(1, char16_t(Code)));
        return;
    }
    Out += "&#" + std::to_string(std::uint32_t(Code)) + ";";
}

// The control characters XML cannot hold, not even as references, go in
// the grid's own files as "_x" and four hexadecimal digits and "_" (as a
// workbook keeps them), and a text's own run of that shape gets its "_"
// written so ("_x005F_"). The list element then carries ControlsMark, and
// only such a file is read back so: another program's file, or an older
// one, keeps its texts as they are.
const char ControlsMark[] = " controls=\"_xHHHH_\"";

int HexValue(Char c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

// Whether "_x" and four hexadecimal digits start at Text[i].
bool EscapeStartAt(StringView Text, std::size_t i)
{
    if (i + 6 > Text.size() || Text[i] != u'_' || Text[i + 1] != u'x')
        return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (HexValue(Text[k]) < 0)
            return false;
    return true;
}

// A character XML cannot hold, which the grid's own files escape.
bool EscapedControl(char32_t ch) { return ch < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r'; }

String DecodeControls(const String& Text)
{
    if (Text.find(u"_x") == String::npos)
        return Text;
    String Out;
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (EscapeStartAt(Text, i) && i + 6 < Text.size() && Text[i + 6] == u'_') {
            int Code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k)
                Code = Code * 16 + HexValue(Text[k]);
            Out += Char(Code);
            i += 6;
        } else {
            Out += Text[i];
        }
    }
    return Out;
}

// What a value written so far needs when the file turns out to hold a
// control character: where a text's own escape shape stands.
struct TControls {
    bool Any { false };
    std::vector<std::size_t> OwnEscapes;
};

// A value as element content: markup characters as entities, characters
// above 255 (and whatever the encoding cannot hold) as references; CR as a
// reference too, or the parser would fold CR LF into LF; the control
// characters XML cannot hold at all as the replacement character, or in
// the grid's own escape where Controls is given.
void AppendXMLValue(std::string& Out, StringView Text, TXMLCharset Charset, TControls* Controls = nullptr)
{
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char32_t ch = Text[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            ch = 0xFFFD;
        }
        // A text's own "_x" and four digits before a "_", or before a
        // control character whose escape starts with one, reads as an
        // escape: its "_" is written as one.
        if (Controls && ch == u'_' && EscapeStartAt(Text, i) && i + 6 < Text.size()
            && (Text[i + 6] == u'_' || EscapedControl(Text[i + 6])))
            Controls->OwnEscapes.push_back(Out.size());
        switch (ch) {
        case u'&': Out += "&amp;"; break;
        case u'>': Out += "&gt;"; break;
        case u'<': Out += "&lt;"; break;
        case u'"': Out += "&quot;"; break;
        case u'\r': Out += "&#13;"; break;
        default:
            if (EscapedControl(ch)) {
                if (Controls) {
                    static const char Hex[] = "0123456789ABCDEF";
                    Out += "_x00";
                    Out += Hex[ch >> 4];
                    Out += Hex[ch & 15];
                    Out += '_';
                    Controls->Any = true;
                } else {
                    Out += "&#65533;";
                }
            } else {
                AppendCodePoint(Out, ch, Charset);
            }
        }
    }
}

// Element names come from the caller; written as they are given.
void AppendName(std::string& Out, const String& Name, TXMLCharset Charset) { AppendXMLValue(Out, Name, Charset); }

// Only the grid's own old escape is turned back: the DOM has already
// decoded the standard entities, so a text "&lt;b&gt;" stays as it is.
String UnescapeOldAmp(const String& Text) { return StringReplace(Text, u"$amp;", u"&", TReplaceFlags(rfReplaceAll)); }

// The list element of a file this writer wrote carries this attribute: it
// writes every cell of a record in its place (an empty one as an empty
// element, or as two double quotes when the value is QuotedEmptyCells) and
// "&" as "&amp;". Files without it (older ones, other programs') are read
// as they always were. The two values are equally long, so the writer can
// change its mind in place.
const char OwnFileMark[] = "emptycells";
const char QuotedEmptyCells[] = "quoted";
const char TaggedEmptyCells[] = "tagged";
static_assert(sizeof QuotedEmptyCells == sizeof TaggedEmptyCells);
const char EmptyQuotes[] = "&quot;&quot;";
// Beside that mark where the save wrote the last-row footer's row as the
// last record (with the fixed lines): only then does a grid with that
// footer read the last record back into the footer's row. The grid's files
// without it (older ones too) keep their last record among the others.
const char FooterLastMark[] = " lastrecord=\"footer\"";

// A string as JSON requires it: quotes, backslashes and control characters
// escaped.
void AppendJSONString(String& Out, StringView Text)
{
    Out += u'"';
    for (Char ch : Text) {
        switch (ch) {
        case u'"': Out += u"\\\""; break;
        case u'\\': Out += u"\\\\"; break;
        case u'\n': Out += u"\\n"; break;
        case u'\r': Out += u"\\r"; break;
        case u'\t': Out += u"\\t"; break;
        case u'\b': Out += u"\\b"; break;
        case u'\f': Out += u"\\f"; break;
        default:
            if (ch < 0x20) {
                static const char16_t Hex[] = u"0123456789abcdef";
                Out += u"\\u00";
                Out += Hex[ch >> 4];
                Out += Hex[ch & 15];
            } else {
                Out += ch;
            }
        }
    }
    Out += u'"';
}

// The members of a DOM node the walk reads, by name on any server's
// objects.
struct TLateBoundDOM {
    using TNode = Variant;
    static Variant Attributes(const Variant& Node) { return DispGet(Node, u"attributes"); }
    static int AttributeCount(const Variant& Attrs)
    {
        return Attrs.IsNull() || Attrs.IsEmpty() ? 0 : DispGet(Attrs, u"length").AsInteger();
    }
    static Variant Attribute(const Variant& Attrs, int k) { return DispGet(Attrs, u"item", { k }); }
    static Variant Children(const Variant& Node) { return DispGet(Node, u"childNodes"); }
    static int Count(const Variant& Children) { return DispGet(Children, u"length").AsInteger(); }
    static Variant Item(const Variant& Children, int i) { return DispGet(Children, u"item", { i }); }
    static bool HasChildNodes(const Variant& Node) { return DispGet(Node, u"hasChildNodes").AsBoolean(); }
    static String Name(const Variant& NodeOrAttribute) { return DispGet(NodeOrAttribute, u"nodeName").AsString(); }
    static String Text(const Variant& NodeOrAttribute) { return DispGet(NodeOrAttribute, u"text").AsString(); }
};

// The same members read directly on the nodes of the server's own
// documents: a long document costs a walk over it, not several calls by
// name per node.
struct TTypedDOM {
    using TNode = TXMLNode;
    struct TAttribute {
        const TXMLNode* Owner;
        int Index;
    };
    static const TXMLNode* Attributes(const TXMLNode& Node) { return &Node; }
    static int AttributeCount(const TXMLNode* Owner) { return Owner->GetAttributeCount(); }
    static TAttribute Attribute(const TXMLNode* Owner, int k) { return { Owner, k }; }
    static std::vector<TXMLNode> Children(const TXMLNode& Node) { return XMLDOMChildNodes(Node); }
    static int Count(const std::vector<TXMLNode>& Children) { return int(Children.size()); }
    static const TXMLNode& Item(const std::vector<TXMLNode>& Children, int i) { return Children[std::size_t(i)]; }
    static bool HasChildNodes(const TXMLNode& Node) { return !XMLDOMChildNodes(Node).empty(); }
    static String Name(const TXMLNode& Node) { return Node.GetNodeName(); }
    static String Name(const TAttribute& A) { return A.Owner->GetAttributeName(A.Index); }
    static String Text(const TXMLNode& Node) { return Node.GetText(); }
    static String Text(const TAttribute& A) { return A.Owner->GetAttributeValue(A.Index); }
};

// The walk of an XML document into the grid.
struct TXMLWalk {
    TDedOzovedUrad& Grid;
    bool LevelToRow { false };
    bool LoadFieldDescr { false };
    bool HeaderNames { false };  // SaveFixedCells or SaveFixedRows
    bool QuoteEmpty { true };
    // A file of this writer: every field stands in its place, and texts
    // are as the DOM gives them (its "$amp;" is text), with control
    // characters in the writer's escape when it says so, and its last
    // record the footer's line where it says so.
    bool OwnFile { false };
    bool Controls { false };
    bool FooterMarked { false };
    int StartCol { 0 }, StartRow { 0 };
    int MaxCol { 0 }, MaxRow { 0 };
    int C { 0 }, R { 0 }, Level { 1 };
    // As the save wrote them: the fields fill the shown columns, or with
    // the hidden cells every stored column (Hidden of them out of view).
    bool ShownFields { false };
    int Hidden { 0 };
    // The rows below the data the walk leaves alone: the footer's row, or
    // a preview footer's spare row.
    int Below { 0 };
    // The document's last record is the last-row footer's row, which the
    // save wrote there with the fixed lines: it goes back into that row.
    bool FooterLast { false };
    bool InFooter { false };
    // With a row per level a record may fill several rows: the last row
    // the walk writes is the footer's line. Its cells as written (stored
    // column, text) and the rows read before it.
    int LastRow { -1 };
    std::vector<std::pair<int, String>> LastCells {};
    int MaxBeforeLast { 0 };

    int TargetCol() const { return C + StartCol; }
    int TargetRow() const { return R + StartRow; }
    TRealCol StoredCol(int Col) const
    {
        return ShownFields ? Grid.DisplayToRealCol(ShownColOf(Col)) : StoredColOf(Col);
    }

    void Grow(int Col, int Row)
    {
        // Grown ahead by half, so a long document does not resize per record;
        // the counts are cut to what was read at the end.
        if (Grid.GetColCount() + Hidden <= Col)
            Grid.SetColCount(std::max(Col + 1 - Hidden, Grid.GetColCount() + Grid.GetColCount() / 2));
        const int Data = Grid.GetRowCount() - Below;
        if (Data <= Row)
            Grid.SetRowCount(std::max(Row + 1, Data + Data / 2) + Below);
    }

    // A cell is never written outside the grid (above row 0).
    void Store(int Col, int Row, const String& Text, bool GrowGrid)
    {
        if (Row < 0 || Col < 0)
            return;
        if (InFooter) {
            if (GrowGrid && Grid.GetColCount() + Hidden <= Col)
                Grow(Col, 0);
            if (Col < Grid.GetColCount() + Hidden)
                Grid.DoLoadCell(StoredCol(Col), ShownRowOf(Grid.GetRowCount() - 1), Text);
            return;
        }
        const int MaxWas = MaxRow;
        if (GrowGrid) {
            Grow(Col, Row);
            MaxCol = std::max(MaxCol, Col);
            MaxRow = std::max(MaxRow, Row);
        } else if (Col >= Grid.GetColCount() + Hidden || Row >= Grid.GetRowCount() - Below) {
            return;
        }
        if (FooterLast && LevelToRow) {
            if (Row > LastRow) {
                LastRow = Row;
                LastCells.clear();
                MaxBeforeLast = MaxWas;
            }
            LastCells.emplace_back(Col, Text);
        }
        Grid.DoLoadCell(StoredCol(Col), ShownRowOf(Row), Text);
    }

    // With a row per level, the last row written goes back to the footer's
    // row (as the last record does without), unless it is the header row;
    // the rows read end above it, so the cut takes it.
    void LastRowToFooter()
    {
        if (!FooterLast || !LevelToRow || LastRow < Grid.GetFixedRows() || LastCells.empty())
            return;
        const TDisplayRow Footer = ShownRowOf(Grid.GetRowCount() - 1);
        for (const auto& [Col, Text] : LastCells)
            if (Col < Grid.GetColCount() + Hidden)
                Grid.DoLoadCell(StoredCol(Col), Footer, Text);
        MaxRow = MaxBeforeLast;
    }

    void StoreHeader(const String& Name)
    {
        const int Col = TargetCol();
        if (!HeaderNames || Grid.GetRowCount() < 1 || Col >= Grid.GetColCount() + Hidden)
            return;
        if (Grid.GetCellEx(StoredCol(Col), ShownRowOf(0)).empty())
            Grid.DoLoadCell(StoredCol(Col), ShownRowOf(0), Name);
    }

    String FieldText(const String& Text) const
    {
        return !OwnFile ? UnescapeOldAmp(Text) : Controls ? DecodeControls(Text) : Text;
    }

    // The marks the grid's writer puts on the document element.
    template<class TDOM>
    void ReadMarks(const typename TDOM::TNode& Root)
    {
        const auto Attrs = TDOM::Attributes(Root);
        const String Mark = Utf8ToString(OwnFileMark);
        bool ControlsMarked = false, FooterLast = false;
        for (int k = 0, N = TDOM::AttributeCount(Attrs); k < N; ++k)
            if (const auto A = TDOM::Attribute(Attrs, k); TDOM::Name(A) == Mark) {
                OwnFile = true;
                QuoteEmpty = TDOM::Text(A) == Utf8ToString(QuotedEmptyCells);
            } else if (const String Written = u" " + TDOM::Name(A) + u"=\"" + TDOM::Text(A) + u"\"";
                       Written == Utf8ToString(ControlsMark)) {
                ControlsMarked = true;
            } else if (Written == Utf8ToString(FooterLastMark)) {
                FooterLast = true;
            }
        Controls = OwnFile && ControlsMarked;
        FooterMarked = OwnFile && FooterLast;
    }

    // The records below the document element.
    template<class TDOM>
    void ParseRecords(const typename TDOM::TNode& Root)
    {
        const auto Records = TDOM::Children(Root);
        const int N = TDOM::Count(Records);
        for (int i = 0; i < N; ++i) {
            const auto& Record = TDOM::Item(Records, i);
            C = 0;
            Level = 1;
            if (LevelToRow && i == 0 && !TDOM::HasChildNodes(Record))
                R = -1;
            InFooter = FooterLast && !LevelToRow && i + 1 == N && TargetRow() >= Grid.GetFixedRows();
            ParseXMLNode<TDOM>(Record);
            if (!LevelToRow)
                ++R;
        }
    }

    template<class TDOM>
    void ParseXMLNode(const typename TDOM::TNode& Node)
    {
        // 1. attributes
        const auto Attrs = TDOM::Attributes(Node);
        const int NAttr = TDOM::AttributeCount(Attrs);
        bool Advanced = false;
        for (int k = 0; k < NAttr; ++k) {
            const auto A = TDOM::Attribute(Attrs, k);
            if (HeaderNames) {
                Grow(TargetCol(), TargetRow());
                StoreHeader(TDOM::Name(A));
            }
            Store(TargetCol(), TargetRow(), FieldText(TDOM::Text(A)), true);
            ++C;
        }
        if (LevelToRow && NAttr > 0) {
            ++R;
            C = Level;
            Advanced = true;
        }
        const auto Children = TDOM::Children(Node);
        const int N = TDOM::Count(Children);
        if (N > 1) {
            // 2. a record or a level of records
            if (LevelToRow && !Advanced) {
                ++R;
                C = 0;
            }
            ++Level;
            for (int i = 0; i < N; ++i)
                ParseXMLNode<TDOM>(TDOM::Item(Children, i));
        } else if (N == 1) {
            // 3. a field
            if (LoadFieldDescr && HeaderNames) {
                Grow(TargetCol(), TargetRow());
                StoreHeader(TDOM::Name(Node));
            }
            String Text = FieldText(TDOM::Text(Node));
            if (QuoteEmpty && Text == u"\"\"")
                Text.clear();
            Store(TargetCol(), TargetRow(), Text, true);
            ++C;
        } else {
            // 4. an empty element (in this writer's files an empty cell,
            // which counts as any); the empty first record of LevelToRow
            // writes nothing above the first target row
            if (TargetRow() >= StartRow)
                Store(TargetCol(), TargetRow(), String(), OwnFile);
            ++C;
        }
    }
};

} // namespace

void TDedOzovedUrad::SaveToXML(const String& FileName, const String& ListDescr, const String& RecordDescr,
    TStrings* FieldDescr, bool ExportEmptyCells)
{
    const String Encoding = GetXMLEncoding();
    const TXMLCharset Charset = CharsetOf(Encoding);
    // A file that cannot be made fails the save before anything is exported.
    TAtomicFileWriter File = CreateWholeFile(FileName);
    std::string Out;
    Out += "<?xml version=\"1.0\" encoding=\"";
    AppendXMLValue(Out, Encoding, TXMLCharset::ASCII);
    Out += "\" ?>\r\n<";
    AppendName(Out, ListDescr, Charset);
    Out += std::string(" ") + OwnFileMark + "=\"";
    const std::size_t MarkAt = Out.size();
    // Empty cells as two double quotes when asked for; while no text is
    // two double quotes itself, which would read back empty: then every
    // empty cell becomes an empty element after all.
    bool QuoteEmpty = ExportEmptyCells && GetQuoteEmptyCells();
    const bool QuotedMark = QuoteEmpty;
    Out += QuoteEmpty ? QuotedEmptyCells : TaggedEmptyCells;
    Out += "\"";
    const int StartCol = GetSaveStartCol(), EndCol = GetSaveEndCol();
    const int StartRow = GetSaveStartRow(), EndRow = GetSaveEndRow();
    if (FooterLineInFiles() && EndRow == GetRowCount() - 1 && EndRow >= StartRow)
        Out += FooterLastMark;
    const std::size_t ControlsAt = Out.size();
    Out += ">\r\n";
    std::vector<std::size_t> QuotedAt;
    TControls Controls;
    const int Hidden = GetSaveHiddenCells() ? NumHiddenColumns() : 0;
    ExportNotification(esExportStart, StartRow);
    int LastPercent = -1;
    for (int r = StartRow; r <= EndRow; ++r) {
        ExportNotification(esExportNextRow, r);
        Out += "<";
        AppendName(Out, RecordDescr, Charset);
        Out += ">\r\n";
        for (int c = StartCol; c <= EndCol + Hidden; ++c) {
            const TRealCol Real = GetSaveHiddenCells() ? StoredColOf(c) : DisplayToRealCol(ShownColOf(c));
            // Every cell has its field, or the fields after it would be
            // read into its place: an empty one, and one a merged area
            // covers (its text goes with the area's first cell), as an
            // empty element, or as two double quotes when asked for.
            const String Value = IsBaseCell(Real, ShownRowOf(r)) ? SaveCell(Real, ShownRowOf(r)) : String();
            const int n = Real.Value - StartCol;
            std::string Tag;
            if (FieldDescr && n >= 0 && n < FieldDescr->GetCount())
                AppendName(Tag, FieldDescr->GetStrings(n), Charset);
            else
                Tag = "FIELD" + std::to_string(n);
            Out += "<" + Tag + ">";
            if (Value.empty() && QuoteEmpty) {
                QuotedAt.push_back(Out.size());
                Out += EmptyQuotes;
            }
            QuoteEmpty = QuoteEmpty && Value != u"\"\"";
            AppendXMLValue(Out, Value, Charset, &Controls);
            Out += "</" + Tag + ">\r\n";
        }
        Out += "</";
        AppendName(Out, RecordDescr, Charset);
        Out += ">\r\n";
        if (OnFileProgress) {
            const int Percent = int(RoundHalfEven(double(r) * 100.0 / std::max(1, EndRow - StartRow)));
            if (Percent != LastPercent) {
                LastPercent = Percent;
                InEditHandler([&] { OnFileProgress(this, std::int16_t(Percent)); });
            }
        }
    }
    Out += "</";
    AppendName(Out, ListDescr, Charset);
    Out += ">\r\n";
    ExportNotification(esExportDone, -1);
    // What the file turned out to need, in one pass over it: where a text
    // of two double quotes was written, the file's mark says empty cells
    // are empty elements (also where no empty cell came before that text),
    // and those written as two double quotes go again; where a control
    // character was written, the list element says so and a text's own
    // escape shape is written as its escape.
    struct TEdit {
        std::size_t At, Erase;
        const char* Insert;
    };
    std::vector<TEdit> Edits;
    if (QuotedMark && !QuoteEmpty) {
        Out.replace(MarkAt, std::strlen(TaggedEmptyCells), TaggedEmptyCells);
        for (std::size_t At : QuotedAt)
            Edits.push_back({ At, std::strlen(EmptyQuotes), "" });
    }
    if (Controls.Any) {
        Edits.push_back({ ControlsAt, 0, ControlsMark });
        for (std::size_t At : Controls.OwnEscapes)
            Edits.push_back({ At, 0, "_x005F" });
    }
    if (!Edits.empty()) {
        std::sort(Edits.begin(), Edits.end(), [](const TEdit& A, const TEdit& B) { return A.At < B.At; });
        std::string Edited;
        Edited.reserve(Out.size() + 6 * Controls.OwnEscapes.size() + sizeof ControlsMark);
        std::size_t From = 0;
        for (const TEdit& E : Edits) {
            Edited.append(Out, From, E.At - From);
            Edited += E.Insert;
            From = E.At + E.Erase;
        }
        Edited.append(Out, From);
        Out = std::move(Edited);
    }
    File.Commit(Out.data(), Out.size());
}

void TDedOzovedUrad::LoadFromXML(const String& FileName, bool LevelToRow, bool LoadFieldDescr)
{
    // A load replaces the records: an open edit ends first, into its
    // record as it stands.
    EndOpenEdit();
    if (!FileExists(FileName))
        throw Exception(u"XML file not found");
    Variant Dom;
    try {
        Dom = CreateOleObject(u"Microsoft.XMLDOM");
    } catch (const Exception&) {
        throw Exception(u"XMLDOM server component not found");
    }
    DispPut(Dom, u"async", false);
    DispCall(Dom, u"load", { FileName });
    const Variant ParseError = DispGet(Dom, u"parseError");
    const int Code = DispGet(ParseError, u"errorCode").AsInteger();
    if (Code != 0)
        throw Exception(u"XMLDOM Parsing error " + IntToStr(Code) + u" on line "
            + IntToStr(DispGet(ParseError, u"line").AsInteger()));

    const int Held = DataRowEnd();
    const Variant Root = DispGet(Dom, u"documentElement");
    const TXMLNode Typed = XMLDOMServerNode(Root);
    TXMLWalk Walk { *this };
    Walk.QuoteEmpty = GetQuoteEmptyCells();
    if (!Typed.IsNull())
        Walk.ReadMarks<TTypedDOM>(Typed);
    else
        Walk.ReadMarks<TLateBoundDOM>(Root);
    // The footer's row, or a preview footer's spare row, stays below the
    // rows read. With the fixed lines the grid's own file holds the
    // footer's row as its last record where it was saved under the footer,
    // and says so: that record goes back there. A file from elsewhere, or
    // the grid's own saved without that footer, keeps its last record among
    // the others.
    Walk.FooterLast = FooterLineInFiles() && Walk.FooterMarked;
    const TLoadLastRowFlags LastRow(*this, Walk.FooterLast);
    Walk.LevelToRow = LevelToRow;
    Walk.LoadFieldDescr = LoadFieldDescr;
    Walk.HeaderNames = GetSaveFixedCells() || GetSaveFixedRows();
    Walk.StartCol = GetSaveStartCol();
    Walk.StartRow = (Walk.HeaderNames && !LoadFieldDescr) ? 0 : GetFixedRows();
    Walk.MaxCol = Walk.StartCol;
    Walk.MaxRow = Walk.StartRow;
    Walk.Hidden = GetSaveHiddenCells() ? NumHiddenColumns() : 0;
    Walk.ShownFields = !GetSaveHiddenCells() && NumHiddenColumns() > 0;
    Walk.Below = RowsBelowLoad();

    if (!Typed.IsNull())
        Walk.ParseRecords<TTypedDOM>(Typed);
    else
        Walk.ParseRecords<TLateBoundDOM>(Root);
    Walk.LastRowToFooter();
    SetColCount(std::max(1, Walk.MaxCol + 1 - Walk.Hidden));
    CutLoadedRows(ShownRowOf(Walk.MaxRow + 1), Held);
    SetRowCount(Walk.MaxRow + 1 + Walk.Below);
    CalcAllFooters();
}

String TDedOzovedUrad::BuildJSON(const String& RecordDescr, TStrings* FieldDescr)
{
    const int StartCol = GetSaveStartCol(), EndCol = GetSaveEndCol();
    const int StartRow = GetSaveStartRow(), EndRow = GetSaveEndRow();
    const int Hidden = GetSaveHiddenCells() ? NumHiddenColumns() : 0;
    const int Exported = EndCol + Hidden - StartCol + 1;
    const bool Names = FieldDescr && FieldDescr->GetCount() >= Exported;
    String Out = u"{\"grid\":[";
    bool First = true;
    for (int r = StartRow; r <= EndRow; ++r) {
        if (IsSuppressedRow(ShownRowOf(r)))
            continue;
        if (!First)
            Out += u"\r\n,";
        First = false;
        if (!RecordDescr.empty()) {
            Out += u"{";
            AppendJSONString(Out, RecordDescr);
            Out += u":";
        }
        Out += u"[";
        for (int c = StartCol; c <= EndCol + Hidden; ++c) {
            if (c > StartCol)
                Out += u",";
            const int Real = GetSaveHiddenCells() ? c : DisplayToRealCol(ShownColOf(c)).Value;
            const String Value = SaveCell(StoredColOf(Real), ShownRowOf(r));
            if (Names) {
                Out += u"{";
                AppendJSONString(Out, FieldDescr->GetStrings(c - StartCol));
                Out += u":";
                AppendJSONString(Out, Value);
                Out += u"}";
            } else {
                AppendJSONString(Out, Value);
            }
        }
        Out += u"]";
        if (!RecordDescr.empty())
            Out += u"}";
    }
    Out += First ? u"]}" : u"\r\n]}";
    return Out;
}

void TDedOzovedUrad::SaveToJSON(const String& RecordDescr, TStrings* FieldDescr, String& JSON)
{
    JSON = BuildJSON(RecordDescr, FieldDescr) + u"\r\n";
}

void TDedOzovedUrad::SaveToJSON(const String& FileName, const String& RecordDescr, TStrings* FieldDescr)
{
    // The platform's file error, whether the file cannot be made or cannot
    // be written to its end.
    TAtomicFileWriter File(FileName);
    String JSON;
    SaveToJSON(RecordDescr, FieldDescr, JSON);
    const std::string Bytes = StringToUtf8(JSON);
    File.Commit(Bytes.data(), Bytes.size());
}
