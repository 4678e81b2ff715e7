// Reading XML with attributes linked in linear time: the trees are those
// libxml2 builds on its own, for fixtures, hand-made and random documents;
// start tags past the bounds are found in every encoding libxml2 reads and
// in entities' text however it was declared, document types giving too
// many defaults are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/valid.h>

#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLParse.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/Fixtures.h"
#include "tests/support/XMLEncodings.h"

namespace {

std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : "<null>"; }

std::string NamespaceOf(const xmlNs* ns) { return ns ? Str(ns->prefix) + "=" + Str(ns->href) : "-"; }

// Everything of a node and its subtree a reader can see, and the links
// between them.
void ExpectSameNode(const xmlNode* a, const xmlNode* b, const std::string& where);

void ExpectSameList(const xmlNode* a, const xmlNode* b, const xmlNode* parent, const std::string& where)
{
    const xmlNode* prevB = nullptr;
    int i = 0;
    for (; a && b; a = a->next, b = b->next, ++i) {
        const std::string at = where + "/" + std::to_string(i);
        EXPECT_EQ(b->parent, parent) << at;
        EXPECT_EQ(b->prev, prevB) << at;
        ExpectSameNode(a, b, at);
        prevB = b;
    }
    EXPECT_EQ(a == nullptr, b == nullptr) << where << ": lists of different length";
}

void ExpectSameAttributes(const xmlNode* a, const xmlNode* b, const std::string& where)
{
    const xmlAttr* x = a->properties;
    const xmlAttr* y = b->properties;
    const xmlAttr* prevY = nullptr;
    for (int i = 0; x && y; x = x->next, y = y->next, ++i) {
        const std::string at = where + "@" + Str(x->name);
        EXPECT_EQ(Str(x->name), Str(y->name)) << at << " #" << i;
        EXPECT_EQ(NamespaceOf(x->ns), NamespaceOf(y->ns)) << at;
        EXPECT_EQ(x->atype, y->atype) << at;
        EXPECT_EQ(y->parent, b) << at;
        EXPECT_EQ(y->doc, b->doc) << at;
        EXPECT_EQ(y->prev, prevY) << at;
        ExpectSameList(x->children, y->children, reinterpret_cast<const xmlNode*>(y), at);
        const xmlNode* tail = y->children;
        while (tail && tail->next)
            tail = tail->next;
        EXPECT_EQ(y->last, tail) << at;
        if (x->atype == XML_ATTRIBUTE_ID) {
            // The first attribute of a value holds it in both trees.
            xmlChar* value = xmlNodeListGetString(y->doc, y->children, 1);
            EXPECT_EQ(xmlGetID(x->doc, value) == x, xmlGetID(y->doc, value) == y) << at;
            xmlFree(value);
        }
        prevY = y;
    }
    EXPECT_EQ(x == nullptr, y == nullptr) << where << ": attribute lists of different length";
}

void ExpectSameNode(const xmlNode* a, const xmlNode* b, const std::string& where)
{
    ASSERT_EQ(a->type, b->type) << where;
    EXPECT_EQ(Str(a->name), Str(b->name)) << where;
    switch (a->type) {
    case XML_TEXT_NODE:
    case XML_COMMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
        EXPECT_EQ(a->line, b->line) << where;
        EXPECT_EQ(Str(a->content), Str(b->content)) << where;
        break;
    case XML_ELEMENT_NODE: {
        EXPECT_EQ(a->line, b->line) << where;
        EXPECT_EQ(NamespaceOf(a->ns), NamespaceOf(b->ns)) << where;
        std::string nsA, nsB;
        for (const xmlNs* n = a->nsDef; n; n = n->next)
            nsA += NamespaceOf(n) + " ";
        for (const xmlNs* n = b->nsDef; n; n = n->next)
            nsB += NamespaceOf(n) + " ";
        EXPECT_EQ(nsA, nsB) << where;
        const std::string inside = where + "<" + Str(a->name) + ">";
        ExpectSameAttributes(a, b, inside);
        ExpectSameList(a->children, b->children, b, inside);
        break;
    }
    default:
        // Document type declarations and entity references: their
        // serialised forms compare.
        break;
    }
}

std::string Dump(xmlDocPtr doc)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    std::string text(reinterpret_cast<const char*>(mem), std::size_t(size));
    xmlFree(mem);
    return text;
}

// Reads the text both ways, with a context each so their errors compare.
void ExpectSameAsLibxml2(const std::string& text, const std::string& name, int options,
    const char* encoding = nullptr)
{
    SCOPED_TRACE(name);
    xmlParserCtxtPtr own = xmlNewParserCtxt();
    xmlParserCtxtPtr ours = xmlNewParserCtxt();
    xmlDocPtr expected = xmlCtxtReadMemory(own, text.data(), int(text.size()), nullptr, encoding, options);
    const TXMLTree tree = ReadXMLTree(ours, text.data(), int(text.size()), encoding != nullptr, options);
    EXPECT_EQ(tree.Refused, TXMLExcess::None);
    EXPECT_EQ(expected == nullptr, tree.Doc == nullptr);
    EXPECT_EQ(own->wellFormed, ours->wellFormed);
    EXPECT_EQ(own->nsWellFormed, ours->nsWellFormed);
    EXPECT_EQ(own->valid, ours->valid);
    if (!expected) {
        // The error a reader reports. (A document that loads may differ in
        // the error libxml2 keeps for an xml:id that is no NCName.)
        const xmlError* errA = xmlCtxtGetLastError(own);
        const xmlError* errB = xmlCtxtGetLastError(ours);
        EXPECT_EQ(errA ? errA->code : 0, errB ? errB->code : 0);
        EXPECT_EQ(errA ? errA->line : 0, errB ? errB->line : 0);
    }
    if (expected && tree.Doc) {
        EXPECT_EQ(Dump(expected), Dump(tree.Doc));
        ExpectSameList(expected->children, tree.Doc->children, reinterpret_cast<const xmlNode*>(tree.Doc), "");
    }
    xmlFreeDoc(expected);
    xmlFreeDoc(tree.Doc);
    xmlFreeParserCtxt(own);
    xmlFreeParserCtxt(ours);
}

std::string ManyAttributes(int count, const std::string& name = "e", const std::string& value = "v")
{
    std::string tag = "<" + name;
    for (int i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "='" + value + std::to_string(i) + "'";
    return tag + "/>";
}

// Documents whose attributes take every road libxml2's attribute step has:
// namespaces declared, defaulted, undeclared and the xml one, ids by
// xml:id and by a declared type, references, values with entity and
// character references, normalised blanks. Each "%" is where a variant
// gives the element more attributes than the tree builder is left to link.
const char* const HandMade[] = {
    "<a%/>",
    "<a x='1' y=\"2\" z=''%/>",
    "<r xmlns='urn:d' xmlns:p='urn:p'%><p:e p:a='1' b='2' xmlns:q='urn:q' q:c='3'%/><e p:a='x'%/></r>",
    "<r%><e u:a='undeclared prefix' b='1'%/></r>",
    "<r xml:lang='en' xml:space='preserve'%><e xml:id='first' xml:base='http://x/'%/><e xml:id='not an ncname'%/></r>",
    "<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED ref IDREF #IMPLIED refs IDREFS #IMPLIED d CDATA 'def' f CDATA #FIXED 'x'>"
    "<!ENTITY ent 'entity &amp; text'><!ENTITY tag '<i a=\"1\" b=\"2\"%>in</i>'>]>"
    "<r%><e id='i1' ref='i2' d='given'%/><e id='i2' refs='i1 i2'%/><e id='i1'%/>"
    "<e a='&ent;' b='&amp;&lt;&gt;&quot;&apos;' c='x&ent;y&ent;'%>&tag;</e></r>",
    "<r a='&#38;&#x26;&#60;&#x1F600;' b='line&#10;break' c='tab\there\nnew\r\nline'%/>",
    "<r a='&amp;amp;' b='x&#38;#38;y' c='' d='ab' e='\n  '%/>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xE9t\xE9'%>caf\xE9</r>",
    "<r%>\n  <e a='1'%/>\n  <e b='2'%> </e>\n  <![CDATA[<not a='tag'/>]]><!-- a='b' --><?pi x='y'?>\n</r>",
    "<r><e a='1'% a='2'/></r>",
    "<r xmlns:p='urn:p'><e p:a='1' xmlns:q='urn:p'% q:a='2'/></r>",
    "<r><e a='1'%></r>",
    "<r a='<'%/>",
};

// The text with each "%" taken out, or replaced by that many attributes.
std::string Padded(const std::string& text, int attributes)
{
    std::string pad;
    for (int i = 0; i < attributes; ++i)
        pad += " z" + std::to_string(i) + "='" + std::to_string(i) + "'";
    std::string out;
    for (const char c : text)
        out += c == '%' ? pad : std::string(1, c);
    return out;
}

// A random document: nested elements with attributes of every kind above,
// some of them with hundreds, text, comments and CDATA between them, now
// and then a fault.
class TRandomDocument {
public:
    explicit TRandomDocument(unsigned seed) : FRandom(seed) { }

    std::string Make()
    {
        FText.clear();
        FWithEntities = Chance(4);
        if (FWithEntities)
            FText += "<!DOCTYPE r [<!ATTLIST e k ID #IMPLIED d CDATA 'dflt'><!ENTITY t 'T&amp;T'>"
                     "<!ENTITY m '<e k=\"m\" z=\"1\">m</e>'>]>";
        Element(0, "r", true);
        if (Chance(30))
            FText.insert(Below(FText.size()), Chance(2) ? "<" : "' x='");
        return FText;
    }

private:
    bool Chance(unsigned oneIn) { return FRandom() % oneIn == 0; }
    std::size_t Below(std::size_t n) { return n ? FRandom() % n : 0; }

    std::string Value()
    {
        static const char* const pieces[] = { "plain", " ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#38;",
            "&#x41;", "&#233;", "\xC3\xA9", "\n", "\t", "\r\n", "\"", "x", "&#60;b&#62;" };
        std::string v;
        for (std::size_t n = Below(4); n > 0; --n)
            v += pieces[Below(std::size(pieces))];
        if (FWithEntities && Chance(4))
            v += "&t;";
        return v;
    }

    void Attributes(std::vector<std::string>& prefixes)
    {
        const int count = Chance(8) ? 100 + int(Below(400)) : int(Below(5));
        if (Chance(3)) {
            const std::string p = "p" + std::to_string(Below(3));
            FText += " xmlns:" + p + "='urn:" + p + "'";
            prefixes.push_back(p);
        }
        if (Chance(6))
            FText += " xmlns='urn:default" + std::to_string(Below(2)) + "'";
        for (int i = 0; i < count; ++i) {
            std::string name = "a" + std::to_string(i);
            const unsigned kind = unsigned(Below(12));
            if (kind == 0 && !prefixes.empty())
                name = prefixes[Below(prefixes.size())] + ":" + name;
            else if (kind == 1)
                name = "u:" + name; // undeclared
            else if (kind == 2)
                name = i % 2 ? "xml:id" : "xml:lang";
            else if (kind == 3 && FWithEntities)
                name = "k";
            if (FText.find(" " + name + "='", FTagStart) != std::string::npos)
                name += "_" + std::to_string(i);
            std::string value = Value();
            if (name == "xml:id" || name == "k")
                value = "id" + std::to_string(FRandom() % 50);
            FText += " " + name + "='" + value + "'";
        }
    }

    void Element(int depth, const std::string& name, bool root = false)
    {
        std::vector<std::string> prefixes = FPrefixes;
        FTagStart = FText.size();
        FText += "<" + name;
        Attributes(prefixes);
        const std::size_t children = depth < 4 ? Below(5) : 0;
        if (!children && Chance(2)) {
            FText += "/>";
            return;
        }
        FText += ">";
        const std::vector<std::string> saved = FPrefixes;
        FPrefixes = prefixes;
        for (std::size_t i = 0; i < children; ++i) {
            switch (Below(8)) {
            case 0: FText += "text &amp; more "; break;
            case 1: FText += "<!-- note -->"; break;
            case 2: FText += "<![CDATA[<raw a='1'>]]>"; break;
            case 3: FText += "\n  "; break;
            case 4:
                if (FWithEntities)
                    FText += "&m;&t;";
                break;
            default: {
                std::string child = "e";
                if (!FPrefixes.empty() && Chance(3))
                    child = FPrefixes[Below(FPrefixes.size())] + ":e";
                Element(depth + 1, child);
            }
            }
        }
        FPrefixes = saved;
        FText += "</" + name + ">";
        (void)root;
    }

    std::mt19937 FRandom;
    std::string FText;
    std::vector<std::string> FPrefixes;
    std::size_t FTagStart { 0 };
    bool FWithEntities { false };
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// UTF-8 text (ASCII here) in a wider form.
std::string Widened(const std::string& text, int unit, int asciiAt, bool bom)
{
    std::string out;
    if (bom)
        out = unit == 2 ? (asciiAt == 0 ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) : std::string();
    for (const char c : text)
        for (int k = 0; k < unit; ++k)
            out += k == asciiAt ? c : '\0';
    return out;
}

} // namespace

TEST(XMLParse, TreesAreThoseLibxml2BuildsAlone)
{
    for (const int options : { SafeXMLParseOptions(), SafeXMLParseOptions() | XML_PARSE_NOBLANKS }) {
        SCOPED_TRACE(options);
        for (const char* text : HandMade)
            for (const int padding : { 0, 9, 200 })
                ExpectSameAsLibxml2(Padded(text, padding), text + std::string(" with ") + std::to_string(padding), options);
        ExpectSameAsLibxml2(ManyAttributes(3000), "3000 attributes", options);
        ExpectSameAsLibxml2("<r>" + ManyAttributes(2000, "e", "&amp;&#60;") + ManyAttributes(2000, "f") + "</r>",
            "two elements of 2000 attributes", options);
        const std::string utf16 = Widened("<r a='1' b='2'><e c='3'/></r>", 2, 0, true);
        ExpectSameAsLibxml2(utf16, "UTF-16", options);
        ExpectSameAsLibxml2("<r a='\xC3\xA9'/>", "UTF-8 given", options, "UTF-8");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::FixturesDir()))
            if (entry.is_regular_file() && entry.file_size() < (4 << 20))
                ExpectSameAsLibxml2(ReadFile(entry.path()), entry.path().filename().string(), options);
        TRandomDocument random(20261216 + unsigned(options));
        for (int i = 0; i < 300; ++i)
            ExpectSameAsLibxml2(random.Make(), "random " + std::to_string(i), options);
    }
    // The context's own handler comes back, and the other reading form
    // gives the same tree.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    const auto handler = ctxt->sax->startElementNs;
    const std::string text = ManyAttributes(50);
    xmlFreeDoc(ReadXMLTree(ctxt, text.data(), int(text.size()), false, SafeXMLParseOptions()).Doc);
    EXPECT_EQ(ctxt->sax->startElementNs, handler);
    xmlFreeParserCtxt(ctxt);
    const TXMLTree own = ReadXMLTree(text.data(), int(text.size()), SafeXMLParseOptions());
    ASSERT_NE(own.Doc, nullptr);
    xmlDocPtr expected = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, SafeXMLParseOptions());
    EXPECT_EQ(Dump(own.Doc), Dump(expected));
    xmlFreeDoc(expected);
    xmlFreeDoc(own.Doc);
}

TEST(XMLParse, CountsAttributesAndNamespaceDeclarations)
{
    using enum TXMLExcess;
    const int max = MaxXMLAttributes;
    const std::string over = ManyAttributes(max + 1);
    std::string quotes;
    for (int i = 0; i <= max; ++i)
        quotes += "'\"";
    auto declarations = [](int count, const std::string& name = "xmlns:p") {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + name + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        return text;
    };
    const int ns = MaxXMLNamespaces;
    struct Case {
        const char* Name;
        std::string Text;
        TXMLExcess Excess;
        int Line; // of the refused tag
        bool Undecoded = false;
    };
    const Case cases[] = {
        { "attributes at the bound", "<r>" + ManyAttributes(max) + "</r>", None, 0 },
        { "one past it", "<r>\n<e/>\n" + over + "</r>", Attributes, 3 },
        { "past it in the root", over, Attributes, 1 },
        { "many tags at the bound", "<r>" + ManyAttributes(max) + "\n" + ManyAttributes(max, "f") + "</r>", None, 0 },
        { "spread over lines", "<r>\n<e\n" + over.substr(2) + "</r>", Attributes, 2 },
        { "quotes in text, comments, CDATA and instructions",
            "<?xml version='1.0'?><r>" + quotes + "<!--" + quotes + "--><![CDATA[" + quotes + "]]><?p " + quotes
                + "?>" + "<e a='" + std::string(3 * max, '"') + "' b=\"" + std::string(3 * max, '\'') + "\"/></r>",
            None, 0 },
        { "a closing tag", "<r></r" + quotes + ">", None, 0 },
        // Entities' texts among them: they are counted as the parser
        // declares them (below).
        { "a document type's literals and comments",
            "<!DOCTYPE r SYSTEM 'x' [<!-- " + quotes + " --><!ATTLIST r a CDATA '" + std::string(max, '"') + "'>"
                + "<?p " + quotes + "?><!ENTITY e \"<x a='1'/>" + std::string(max, '\'') + "\">"
                + "<!ENTITY f \"" + over + "<x" + declarations(ns + 1) + "/>\">]><r/>",
            None, 0 },
        { "EBCDIC is left to be decoded", std::string("\x4C\x6F\xA7\x94") + over, None, 0, true },
        { "what follows a declared UTF-7 is left to be decoded", "<?xml version='1.0' encoding='UTF-7'?>" + over, None,
            0, true },
        { "declarations at the bound, then closed",
            "<r" + declarations(ns / 2) + "><e" + declarations(ns / 2, "xmlns:q") + "><f/></e><e"
                + declarations(ns / 2, "xmlns:q") + "/></r>",
            None, 0 },
        { "one more in scope", "<r" + declarations(ns / 2) + ">\n<e/><e xmlns='urn:d'" + declarations(ns / 2, "xmlns:q")
                + "><f/></e></r>", Namespaces, 2 },
        { "one more in an empty element", "<r" + declarations(ns) + ">\n<e\nxmlns:z='urn:z'/></r>", Namespaces, 2 },
        { "names like a declaration's", "<r" + declarations(ns + 1, "xmlnsx") + declarations(ns + 1, "axmlns:p")
                + " a='xmlns:p=\"u\"'><xmlns:e" + declarations(ns + 1, "data-xmlns") + "/></r>",
            None, 0 },
    };
    const std::pair<int, int> widths[] = { { 1, 0 }, { 2, 0 }, { 2, 1 }, { 4, 0 }, { 4, 3 }, { 4, 1 }, { 4, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [unit, at] : widths) {
            if (unit > 1 && c.Text[0] != '<')
                continue;
            SCOPED_TRACE(unit * 10 + at);
            const std::string text = unit == 1 ? c.Text : Widened(c.Text, unit, at, unit == 2);
            // Whole, and in pieces of a few sizes (a character's bytes split
            // between pieces).
            for (const std::size_t piece : { text.size(), std::size_t(1), std::size_t(3), std::size_t(4000) }) {
                TXMLAttributeLimit limit;
                bool ok = true;
                for (std::size_t from = 0; ok && from < text.size(); from += piece)
                    ok = limit.Scan(text.data() + from, std::min(piece, text.size() - from));
                EXPECT_EQ(ok, c.Excess == None && !c.Undecoded) << piece;
                EXPECT_EQ(limit.Excess(), c.Excess) << piece;
                EXPECT_EQ(limit.Undecoded(), c.Undecoded) << piece;
                if (c.Excess != None) {
                    EXPECT_EQ(limit.Line(), c.Line) << piece;
                }
            }
        }
    }
}

// An entity's text is counted as libxml2 declares it, whichever road
// declared it: in the document type, with its markup as character
// references, in the text of a parameter entity, or of a parameter entity
// that one declares. Past a bound the parser stops at the declaration (its
// line in the document); the declarations an entity's elements make count
// in scope of every element of the document.
TEST(XMLParse, EntityTextsAreCountedAsTheParserDeclaresThem)
{
    using enum TXMLExcess;
    const int max = MaxXMLAttributes;
    const int ns = MaxXMLNamespaces;
    auto tag = [](int attributes, int declarations = 0) {
        std::string text = "<x";
        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string(i) + "=''";
        for (int i = 0; i < declarations; ++i)
            text += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        return text + "/>";
    };
    auto declarations = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " xmlns:q" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        return text;
    };
    // The tag's markup as character references of the entity's literal.
    auto asReferences = [](const std::string& AMarkup) {
        std::string text;
        for (const char c : AMarkup)
            text += c == '<' ? "&#60;" : c == '\'' ? "&#x27;" : std::string(1, c);
        return text;
    };
    // "e" declared in the text of "p", which the text of "q" declares.
    auto twoLevels = [](const std::string& AMarkup) {
        std::string text;
        for (const char c : AMarkup)
            text += c == '\'' ? "&#38;#38;#39;" : std::string(1, c);
        return "<!DOCTYPE r [\n<!ENTITY % q '<!ENTITY &#37; p \"<!ENTITY e &#38;#39;" + text
            + "&#38;#39;>\">'>\n%q;\n%p;\n]><r>&e;</r>";
    };
    // Entities nested where they are used, each declaring under the bound.
    auto nested = [&](int inner) {
        return "<!DOCTYPE r [<!ENTITY a \"<x" + declarations(ns - 400) + ">&b;</x>\">\n<!ENTITY b \"<y"
            + declarations(inner) + "/>\">]>\n<r>&a;</r>";
    };
    struct Case {
        const char* Name;
        std::string Text;
        TXMLExcess Excess;
        int Line; // of the refused declaration
        bool Large = false; // too large for libxml2's own tree builder to compare with
    };
    const Case cases[] = {
        { "in the document type, at the bound", "<!DOCTYPE r [<!ENTITY e \"" + tag(max) + "\">]><r>&e;</r>", None, 0,
            true },
        { "in the document type, past it", "<!DOCTYPE r [\n<!ENTITY e \"" + tag(max + 1) + "\">]><r>&e;</r>",
            Attributes, 2 },
        { "as character references", "<!DOCTYPE r [<!ENTITY e '" + asReferences(tag(max + 1)) + "'>]><r/>",
            Attributes, 1 },
        { "escaped markup", "<!DOCTYPE r [<!ENTITY e \"&lt;x" + tag(max + 1).substr(2) + "\">]><r>&e;</r>", None, 0 },
        { "through a parameter entity, at the bound",
            testsupport::EntityThroughParameterEntity("r", tag(max)) + "<r>&e;</r>", None, 0, true },
        { "through a parameter entity, past it",
            testsupport::EntityThroughParameterEntity("r", tag(max + 1)) + "<r>&e;</r>", Attributes, 1 },
        { "through a parameter entity another declares", twoLevels(tag(max + 1)), Attributes, 4 },
        { "a parameter entity's own text", "<!DOCTYPE r [<!ENTITY % p \"" + tag(max + 1, ns + 1) + "\">]><r/>", None,
            0 },
        { "declarations through a parameter entity, at the bound",
            testsupport::EntityThroughParameterEntity("r", tag(0, ns)) + "<r>&e;</r>", None, 0 },
        { "declarations through a parameter entity, past it",
            testsupport::EntityThroughParameterEntity("r", tag(0, ns + 1)) + "<r>&e;</r>", Namespaces, 1 },
        { "an entity's and the document's own, at the bound",
            testsupport::EntityThroughParameterEntity("r", tag(0, ns - 400)) + "<r" + declarations(400) + "/>", None,
            0 },
        { "an entity's and the document's own, past it",
            testsupport::EntityThroughParameterEntity("r", tag(0, ns - 400)) + "<r" + declarations(401) + "/>",
            Namespaces, 1 },
        { "nested entities' declarations at the bound", nested(400), None, 0 },
        { "nested entities' declarations past it", nested(401), Namespaces, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        const TXMLTree tree = ReadXMLTree(ctxt, c.Text.data(), int(c.Text.size()), false, SafeXMLParseOptions());
        EXPECT_EQ(tree.Refused, c.Excess);
        EXPECT_EQ(tree.RefusedLine, c.Line);
        EXPECT_EQ(tree.Doc != nullptr, c.Excess == None);
        xmlFreeDoc(tree.Doc);
        // The context reads the next document as before.
        const TXMLTree next = ReadXMLTree(ctxt, "<r/>", 4, false, SafeXMLParseOptions());
        EXPECT_NE(next.Doc, nullptr);
        xmlFreeDoc(next.Doc);
        xmlFreeParserCtxt(ctxt);
        if (c.Excess == None && !c.Large)
            ExpectSameAsLibxml2(c.Text, "alone", SafeXMLParseOptions());
    }
}

namespace {

std::string Declarations(int count, const std::string& prefix = "p")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " xmlns:" + prefix + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
    return text;
}

// What the namespace declarations of NamespacesByDefault("e", 32) take
// written out in one start tag.
long WrittenOutByDefault()
{
    long cost = 0;
    for (int i = 0; i < MaxXMLDefaultAttributes; ++i)
        cost += long((" xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'").size());
    return cost;
}

// A document of AElements elements "e" (ASeparator before each) that a
// document type gives 32 namespace declarations by default: applied to
// them all they cost AOver bytes more than the document, which a comment
// pads (none where they cost more than AOver past it without one).
std::string PaidByDefault(int AElements, long AOver, const std::string& ASeparator = "")
{
    const std::string head = "<!DOCTYPE r [" + testsupport::NamespacesByDefault("e", MaxXMLDefaultAttributes) + "]><r>";
    std::string elements;
    for (int i = 0; i < AElements; ++i)
        elements += ASeparator + "<e/>";
    const long bare = long((head + elements + "<!---->" + "</r>").size());
    const long pad = std::max(WrittenOutByDefault() * AElements - AOver - bare, 0L);
    return head + elements + "<!--" + std::string(std::size_t(pad), ' ') + "-->" + "</r>";
}

// Documents inside and just past each bound, refused (if past) on their
// first line.
struct TBoundCase {
    const char* Name;
    std::string Text;
    TXMLExcess Excess;
};

std::vector<TBoundCase> BoundCases()
{
    using enum TXMLExcess;
    auto defaults = [](int count) {
        std::string text = "<!DOCTYPE r [<!ATTLIST r";
        for (int i = 0; i < count; ++i)
            text += " d" + std::to_string(i) + " CDATA '" + std::to_string(i) + "'";
        return text + ">]><r/>";
    };
    // Entities nested where they are used, each declaring under the bound.
    auto nested = [](int inner) {
        return "<!DOCTYPE r [<!ENTITY a \"<x" + Declarations(MaxXMLNamespaces - 400) + ">&b;</x>\"><!ENTITY b \"<y"
            + Declarations(inner, "q") + "/>\">]><r>&a;</r>";
    };
    // An entity's text only the parser declares, expanding a parameter
    // entity.
    auto declared = [](const std::string& AMarkup) {
        return testsupport::EntityThroughParameterEntity("r", AMarkup) + "<r>&e;</r>";
    };
    return {
        { "attributes at the bound", ManyAttributes(MaxXMLAttributes, "r"), None },
        { "attributes past it", ManyAttributes(MaxXMLAttributes + 1, "r"), Attributes },
        { "attributes past it in a declared entity", declared(ManyAttributes(MaxXMLAttributes + 1, "x")), Attributes },
        { "namespace declarations at the bound", "<r" + Declarations(MaxXMLNamespaces) + "/>", None },
        { "namespace declarations past it", "<r" + Declarations(MaxXMLNamespaces + 1) + "/>", Namespaces },
        { "namespace declarations in a declared entity at the bound",
            declared("<x" + Declarations(MaxXMLNamespaces) + "/>"), None },
        { "namespace declarations in a declared entity past it",
            declared("<x" + Declarations(MaxXMLNamespaces + 1) + "/>"), Namespaces },
        { "nested entities' declarations at the bound", nested(400), None },
        { "nested entities' declarations past it", nested(401), Namespaces },
        { "default attributes at the bound", defaults(MaxXMLDefaultAttributes), None },
        { "default attributes past it", defaults(MaxXMLDefaultAttributes + 1), DefaultAttributes },
        // In the wider encodings the bytes pay for more.
        { "namespace declarations by default the bytes pay for", PaidByDefault(100, 0), None },
        { "namespace declarations by default far past them", PaidByDefault(100, 1L << 30), Namespaces },
    };
}

// An ordinary document libxml2 reads alone reads the same, and the same
// past the attribute bound is refused for it; past it, one libxml2 does not
// read is not read either. Whether libxml2 reads the ordinary one.
bool ExpectReadAloneAndRefusedPast(const std::string& ordinary, const std::string& past)
{
    xmlDocPtr alone = xmlReadMemory(ordinary.data(), int(ordinary.size()), nullptr, nullptr, SafeXMLParseOptions());
    const TXMLTree tree = ReadXMLTree(past.data(), int(past.size()), SafeXMLParseOptions());
    EXPECT_EQ(tree.Doc, nullptr);
    if (alone) {
        ExpectSameAsLibxml2(ordinary, "an ordinary document", SafeXMLParseOptions());
        EXPECT_EQ(tree.Refused, TXMLExcess::Attributes);
    }
    xmlFreeDoc(tree.Doc);
    xmlFreeDoc(alone);
    return alone != nullptr;
}

} // namespace

// Whatever encoding a document is in (read as it stands, told by its first
// bytes, declared, or first one and then another), it reads as libxml2
// reads it alone, and is refused past each bound.
TEST(XMLParse, BoundsHoldInEveryEncoding)
{
    const std::vector<TBoundCase> cases = BoundCases();
    for (const testsupport::TXMLEncoding& encoding : testsupport::XMLEncodings()) {
        SCOPED_TRACE(encoding.Name);
        const std::string sample = encoding.Sample;
        const std::string ordinary = testsupport::XMLInEncoding(encoding,
            "<r xmlns:p='urn:p' a='1' p:b='" + sample + "'>\n " + sample + "<e c='&amp;'/><![CDATA[<]]></r>");
        ASSERT_FALSE(ordinary.empty());
        xmlDocPtr alone = xmlReadMemory(ordinary.data(), int(ordinary.size()), nullptr, nullptr, SafeXMLParseOptions());
        EXPECT_EQ(alone != nullptr, encoding.Reads);
        xmlFreeDoc(alone);
        ExpectSameAsLibxml2(ordinary, "an ordinary document", SafeXMLParseOptions());

        const String line = encoding.Declares || encoding.DeclarationIn ? u"2" : u"1";
        for (const TBoundCase& c : cases) {
            SCOPED_TRACE(c.Name);
            const std::string bytes = testsupport::XMLInEncoding(encoding, c.Text);
            ASSERT_FALSE(bytes.empty());
            TXMLDocument doc;
            try {
                doc.LoadFromBytes(bytes.data(), bytes.size());
                EXPECT_EQ(c.Excess, TXMLExcess::None) << "loaded";
                EXPECT_EQ(doc.GetDocumentElement().GetNodeName(), u"r");
                if (c.Text == cases[0].Text) {
                    EXPECT_EQ(doc.GetDocumentElement().GetAttributeValue(MaxXMLAttributes - 1), u"v9999");
                } else if (c.Excess == TXMLExcess::None) {
                    // (libxml2's own tree builder takes a second for the first.)
                    ExpectSameAsLibxml2(bytes, "alone", SafeXMLParseOptions());
                }
            } catch (const EXMLDocumentError& e) {
                // One libxml2 cannot read is not read either way.
                if (encoding.Reads) {
                    EXPECT_EQ(e.Message, u"The XML document has " + XMLExcessText(c.Excess) + u" (line " + line + u")");
                }
            }
        }
    }
}

// An EBCDIC document naming an encoding libxml2 has no converter for is
// refused with that name (libxml2 stops at its declaration too).
TEST(XMLParse, RefusesEbcdicNoConverterReads)
{
    const std::pair<std::string, String> cases[] = {
        { "x-no-such-encoding", u"x-no-such-encoding" },
        { std::string(120, 'A'), u"EBCDIC" },
    };
    for (const auto& [name, says] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::Iconv("<?xml version='1.0' encoding='" + name + "'?><r/>", "IBM037");
        xmlDocPtr alone = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, SafeXMLParseOptions());
        EXPECT_EQ(alone, nullptr);
        xmlFreeDoc(alone);
        TXMLDocument doc;
        try {
            doc.LoadFromBytes(bytes.data(), bytes.size());
            ADD_FAILURE() << "loaded";
        } catch (const EXMLDocumentError& e) {
            EXPECT_EQ(e.Message, u"The XML document cannot be read in its encoding \"" + says + u"\"");
        }
    }
}

// However its declaration is written, a document is counted as libxml2
// reads it: after the declaration of UTF-7 that it honours, in the base64
// form that hides markup from a count of the bytes.
TEST(XMLParse, DeclarationsAreReadAsLibxml2ReadsThem)
{
    const std::string heads[] = {
        "<?xml version='1.0' encoding='UTF-7'?>",
        "<?xml version = \"1.0\"\n encoding\t=  'utf-7' ?>",
        "<?xml encoding='UTF-7'?>",
        "<?xml version='1.0'encoding='UTF-7'?>",
        "<?xml version='1.x' encoding='UTF-7'?>",
        "<?xml version='1.0' standalone='yes' encoding='UTF-7'?>",
        "<?xml version='1.0' encoding='UTF-7",
        "<?xml version='1.0' encoding=\"UTF-7'?>",
        "<?xml version='1.0' encoding='x-no-such-encoding'?>",
        "<?xml version='1.0' encoding='" + std::string(120, 'A') + "'?>",
        "<?xml version='1.0' encoding='ISO-8859-1'?>",
        "<?xml version='1.0' encoding='UTF-16'?>",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-7'?>",
        " <?xml version='1.0' encoding='UTF-7'?>",
        "<?xml-model encoding='UTF-7'?>",
    };
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        ExpectReadAloneAndRefusedPast(head + testsupport::Iconv("<r a='1'>x</r>", "UTF-7"),
            head + testsupport::Iconv(ManyAttributes(MaxXMLAttributes + 1, "r"), "UTF-7"));
    }
}

// Every converter libxml2 finds among iconv's on this machine: an ordinary
// document declaring it (in ASCII, and in it) reads as libxml2 reads it
// alone; one past the attribute bound is never read.
TEST(XMLParse, EveryConverterKeepsTheBounds)
{
    const std::vector<std::string> names = testsupport::IconvEncodings();
    if (names.empty())
        GTEST_SKIP() << "the C library's list of converters was not found";
    int read = 0;
    for (const std::string& name : names) {
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
        if (!handler)
            continue;
        xmlCharEncCloseFunc(handler);
        SCOPED_TRACE(name);
        for (const bool whole : { false, true }) {
            SCOPED_TRACE(whole ? "declared in it" : "declared in ASCII");
            const testsupport::TXMLEncoding encoding { .Name = name.c_str(), .Declares = name.c_str(),
                .DeclarationIn = whole ? name.c_str() : nullptr, .Converter = name.c_str() };
            const std::string ordinary = testsupport::XMLInEncoding(encoding, "<r a='1' b=\"2\"><e/>text</r>");
            const std::string past = testsupport::XMLInEncoding(encoding, ManyAttributes(MaxXMLAttributes + 1, "r"));
            if (ordinary.empty() || past.empty())
                continue; // cannot write the markup
            read += ExpectReadAloneAndRefusedPast(ordinary, past);
        }
    }
    EXPECT_GT(read, 0);
}

TEST(XMLParse, TellsADocumentTypeDeclaration)
{
    const std::pair<const char*, bool> cases[] = {
        { "<?xml version='1.0'?><!-- <!DOCTYPE --><r><![CDATA[<!DOCTYPE r>]]><!-- x --></r>", false },
        { "<r a='<!DOCTYPE'>&lt;!DOCTYPE</r>", false },
        { "<?xml version='1.0'?>\n<!DOCTYPE r>\n<r/>", true },
        { "<!-- first --><!DOCTYPE r [<!ENTITY e 'x'>]><r/>", true },
    };
    for (const auto& [text, declares] : cases) {
        SCOPED_TRACE(text);
        TXMLAttributeLimit limit;
        EXPECT_TRUE(limit.Scan(text, std::strlen(text)));
        EXPECT_EQ(limit.HasDocumentType(), declares);
    }
}

TEST(XMLParse, RefusesDocumentTypesGivingManyDefaults)
{
    auto defaults = [](const std::string& element, int count, int first = 0) {
        std::string text = "<!ATTLIST " + element;
        for (int i = first; i < first + count; ++i)
            text += " d" + std::to_string(i) + " CDATA '" + std::to_string(i) + "'";
        return text + ">";
    };
    const int max = MaxXMLDefaultAttributes;
    struct Case {
        const char* Name;
        std::string Subset;
        int Line; // of the refused declaration; 0 when read
    };
    const Case cases[] = {
        { "at the bound", defaults("e", max), 0 },
        { "at the bound for two element types", defaults("e", max) + defaults("f", max), 0 },
        { "implied and required ones", defaults("e", max) + "<!ATTLIST e i CDATA #IMPLIED r CDATA #REQUIRED>", 0 },
        { "one past it", defaults("e", max / 2) + "\n" + defaults("e", max / 2 + 1, max), 2 },
        { "a fixed one past it", defaults("e", max) + "\n\n<!ATTLIST e f CDATA #FIXED 'x'>", 3 },
        { "an enumerated one past it", defaults("e", max) + "<!ATTLIST e n (x|y) 'x'>", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "<!DOCTYPE r [" + c.Subset + "]><r><e/><f/></r>";
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        const TXMLTree tree = ReadXMLTree(ctxt, text.data(), int(text.size()), false, SafeXMLParseOptions());
        EXPECT_EQ(tree.Doc != nullptr, c.Line == 0);
        EXPECT_EQ(tree.Refused, c.Line ? TXMLExcess::DefaultAttributes : TXMLExcess::None);
        EXPECT_EQ(tree.RefusedLine, c.Line);
        xmlFreeDoc(tree.Doc);
        // The context reads the next document as before.
        const TXMLTree next = ReadXMLTree(ctxt, "<r/>", 4, false, SafeXMLParseOptions());
        EXPECT_NE(next.Doc, nullptr);
        xmlFreeDoc(next.Doc);
        xmlFreeParserCtxt(ctxt);
    }
}

// The namespace declarations a document type gives by default count where
// the parser applies them: each element of the type gets them, and each
// time they cost what writing them out in its start tag would; the
// document's bytes pay for them, past that it is refused at the element.
// Applied ones count in scope as the parser puts them there, nested types
// adding up with what the document writes out. Wherever the element or
// the declaration stands: in an entity's text (refused at the reference),
// or declared in a parameter entity's text. Through the XML DOM from bytes
// and from a text, refused in its words.
TEST(XMLParse, NamespacesGivenByDefaultCountWhereApplied)
{
    const int max = MaxXMLDefaultAttributes;
    const int ns = MaxXMLNamespaces;
    // Element types t0, t1, ... nested one a line, each given 32 prefixes
    // of its own, inside a root writing out AWritten; a comment pays for
    // them.
    auto nested = [&](int ATypes, int AWritten) {
        std::string text = "<!DOCTYPE r [";
        for (int t = 0; t < ATypes; ++t)
            text += testsupport::NamespacesByDefault("t" + std::to_string(t), max, "q" + std::to_string(t) + "_");
        text += "]><r" + Declarations(AWritten) + "><!--" + std::string(std::size_t(ATypes * 600), ' ') + "-->";
        for (int t = 0; t < ATypes; ++t)
            text += "\n<t" + std::to_string(t) + ">";
        for (int t = ATypes - 1; t >= 0; --t)
            text += "</t" + std::to_string(t) + ">";
        return text + "</r>";
    };
    auto elements = [](int ACount, const std::string& AElement = "<e/>", const std::string& ASeparator = "\n") {
        std::string text;
        for (int i = 0; i < ACount; ++i)
            text += ASeparator + AElement;
        return text;
    };
    // The line of the first element past the bytes' worth, with elements
    // one a line from the second, each costing ACost.
    auto pastTheBytes = [](const std::string& AText, long ACost) { return 2 + int(long(AText.size()) / ACost); };
    const std::string longName(100000, 'n');
    const std::string inScope
        = "<!DOCTYPE r [<!ATTLIST e xmlns CDATA 'urn:e'>]><r xmlns='urn:e'>" + elements(1000) + "</r>";
    const std::string throughParameterEntity = "<!DOCTYPE r [<!ENTITY % d \""
        + testsupport::NamespacesByDefault("e", max) + "\">%d;]><r>" + elements(200) + "</r>";
    struct Case {
        const char* Name;
        std::string Text;
        int Line; // of the refused element; 0 when it loads
    };
    const Case cases[] = {
        { "a fixed default namespace for the root",
            "<!DOCTYPE r [<!ATTLIST r xmlns CDATA #FIXED 'urn:r'>]>\n<r><e/><e/></r>", 0 },
        { "a prefix each start tag pays for",
            "<!DOCTYPE r [<!ATTLIST e xmlns:x CDATA 'urn:x'>]><r>" + elements(500, "<e x:a='1' b='2'/>") + "</r>", 0 },
        { "32 prefixes for every element, the bytes' worth", PaidByDefault(50, 0, "\n"), 0 },
        { "one byte past it", PaidByDefault(50, 1, "\n"), 51 },
        { "nested types at the bound with the root's own", nested(ns / max, ns - ns / max * max), 0 },
        { "one more in scope", nested(ns / max, ns - ns / max * max + 1), 1 + ns / max },
        { "a long name", "<!DOCTYPE r [<!ATTLIST e xmlns:p CDATA '" + longName + "'>]><r>" + elements(1000) + "</r>",
            3 },
        { "the default namespace where it is already in scope", inScope,
            pastTheBytes(inScope, long(std::strlen(" xmlns='urn:e'"))) },
        { "elements in an entity's text",
            "<!DOCTYPE r [" + testsupport::NamespacesByDefault("e", max) + "<!ENTITY x '" + elements(200, "<e/>", "")
                + "'>]>\n<r>\n&x;</r>",
            3 },
        { "declared in a parameter entity's text", throughParameterEntity,
            pastTheBytes(throughParameterEntity, WrittenOutByDefault()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        const TXMLTree tree = ReadXMLTree(ctxt, c.Text.data(), int(c.Text.size()), false, SafeXMLParseOptions());
        EXPECT_EQ(tree.Refused, c.Line ? TXMLExcess::Namespaces : TXMLExcess::None);
        EXPECT_EQ(tree.RefusedLine, c.Line);
        EXPECT_EQ(tree.Doc != nullptr, c.Line == 0);
        xmlFreeDoc(tree.Doc);
        const TXMLTree next = ReadXMLTree(ctxt, "<r/>", 4, false, SafeXMLParseOptions());
        EXPECT_NE(next.Doc, nullptr);
        xmlFreeDoc(next.Doc);
        xmlFreeParserCtxt(ctxt);
        if (c.Line == 0)
            ExpectSameAsLibxml2(c.Text, "alone", SafeXMLParseOptions());

        for (const bool asText : { false, true }) {
            SCOPED_TRACE(asText ? "LoadFromText" : "LoadFromBytes");
            TXMLDocument doc;
            try {
                if (asText)
                    doc.LoadFromText(Utf8ToString(c.Text));
                else
                    doc.LoadFromBytes(c.Text.data(), c.Text.size());
                EXPECT_EQ(c.Line, 0) << "loaded";
                EXPECT_EQ(doc.GetDocumentElement().GetNodeName(), u"r");
            } catch (const EXMLDocumentError& e) {
                EXPECT_EQ(e.Message,
                    u"The XML document has " + XMLExcessText(TXMLExcess::Namespaces) + u" (line " + IntToStr(c.Line) + u")");
            }
        }
    }

    // Past a fatal error libxml2 reads on to the end with the tree builder's
    // calls off, still applying the defaults: the first fatal error of such
    // a document ends its reading and is the one reported, where libxml2
    // alone reports its last.
    const std::string faults = "<!DOCTYPE r [" + testsupport::NamespacesByDefault("e", max) + "]><r>\n&undeclared;"
        + elements(1000) + "\n<e a='1' a='2'/></r>";
    for (const bool alone : { false, true }) {
        SCOPED_TRACE(alone ? "alone" : "ReadXMLTree");
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        xmlDocPtr doc = alone
            ? xmlCtxtReadMemory(ctxt, faults.data(), int(faults.size()), nullptr, nullptr, SafeXMLParseOptions())
            : ReadXMLTree(ctxt, faults.data(), int(faults.size()), false, SafeXMLParseOptions()).Doc;
        EXPECT_EQ(doc, nullptr);
        const xmlError* last = xmlCtxtGetLastError(ctxt);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->code, alone ? XML_ERR_ATTRIBUTE_REDEFINED : XML_ERR_UNDECLARED_ENTITY);
        EXPECT_EQ(last->line, alone ? 1003 : 2);
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
    }
    TXMLDocument doc;
    try {
        doc.LoadFromBytes(faults.data(), faults.size());
        ADD_FAILURE() << "loaded";
    } catch (const EXMLDocumentError& e) {
        EXPECT_EQ(e.Message, u"The XML document is not well-formed (line 2): Entity 'undeclared' not defined");
    }
}
