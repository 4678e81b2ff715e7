// The "Microsoft.XMLDOM" server as the grid's XML reader walks it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/automation/ComObj.h"
#include "platform/automation/XMLDOM.h"
#include "platform/automation/XMLDOMServer.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Binary mode writes the CR LF pairs unchanged; the stream closes and flushes when it leaves
// scope, before any load reads the file.
void WriteDOMFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

String DOMPath(const fs::path& p) { return Utf8ToString(p.string()); }

// A fresh server object for each call, with async turned off before load so that load returns only
// once parsing is over and its Boolean result is final. The object is returned even when ok is
// false, so callers can still read its parseError.
Variant LoadDom(const fs::path& file, bool& ok)
{
    Variant dom = CreateOleObject(u"Microsoft.XMLDOM");
    DispPut(dom, u"async", false);
    ok = DispCall(dom, u"load", { DOMPath(file) }).AsBoolean();
    return dom;
}

} // namespace

// The file is one list root with one row of four fields, written with a line break between every
// pair of tags.
TEST(XMLDOMServer, WalksRecordsWithoutFormattingWhitespace)
{
    testsupport::TempDir dir;
    // As the grid writes it: one field per line, CR LF, numeric references.
    WriteDOMFile(dir / "list.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<list>\r\n<row id=\"7\">\r\n<FIELD0>a &amp; b</FIELD0>\r\n"
        "<FIELD1>&lt;b&gt;&#8364;</FIELD1>\r\n<FIELD2>   </FIELD2>\r\n<FIELD3/>\r\n</row>\r\n</list>\r\n");
    bool ok = false;
    Variant dom = LoadDom(dir / "list.xml", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(DispPath(dom, { u"parseError", u"errorCode" }).AsInteger(), 0);
    Variant root = DispGet(dom, u"documentElement");
    EXPECT_EQ(DispGet(root, u"nodeName").AsString(), u"list");
    Variant records = DispGet(root, u"childNodes");
    // A length of 1 shows that the CR LF between list and row made no text node of its own.
    ASSERT_EQ(DispGet(records, u"length").AsInteger(), 1);
    Variant row = DispGet(records, u"item", { 0 });
    Variant attrs = DispGet(row, u"attributes");
    ASSERT_EQ(DispGet(attrs, u"length").AsInteger(), 1);
    EXPECT_EQ(DispGet(DispGet(attrs, u"item", { 0 }), u"nodeName").AsString(), u"id");
    EXPECT_EQ(DispGet(DispGet(attrs, u"item", { 0 }), u"text").AsString(), u"7");
    Variant fields = DispGet(row, u"childNodes");
    // Four and not nine: the five line breaks among the fields are dropped.
    ASSERT_EQ(DispGet(fields, u"length").AsInteger(), 4);
    // children counts a field's own text nodes: FIELD2 keeps one node of spaces, while the empty
    // FIELD3 has none, so only FIELD3 answers false to hasChildNodes.
    const struct {
        int index;
        const char16_t* name;
        const char16_t* text;
        int children;
    } cases[] = {
        { 0, u"FIELD0", u"a & b", 1 },
        { 1, u"FIELD1", u"<b>\u20AC", 1 },
        { 2, u"FIELD2", u"   ", 1 },  // a field of spaces keeps them
        { 3, u"FIELD3", u"", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Variant f = DispGet(fields, u"item", { c.index });
        EXPECT_EQ(DispGet(f, u"nodeName").AsString(), c.name);
        EXPECT_EQ(DispGet(f, u"text").AsString(), c.text);
        EXPECT_EQ(DispPath(f, { u"childNodes", u"length" }).AsInteger(), c.children);
        EXPECT_EQ(DispGet(f, u"hasChildNodes").AsBoolean(), c.children > 0);
    }
    // Index 9 lies past the four fields and answers a null variant rather than raising.
    EXPECT_TRUE(DispGet(fields, u"item", { 9 }).IsNull());
}

TEST(XMLDOMServer, FailuresAreReportedNotFetched)
{
    testsupport::TempDir dir;
    WriteDOMFile(dir / "secret.txt", "TOPSECRET");
    // The SYSTEM entity names the secret file just written by its absolute path, so its contents
    // would show up in the field's text if it were fetched.
    WriteDOMFile(dir / "entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE list [<!ENTITY e SYSTEM \"file://"
        + (dir / "secret.txt").string() + "\">]>\n<list><row><F>&e;</F></row></list>\n");
    WriteDOMFile(dir / "broken.xml", "<list>\n<row>\n<F>x</G>\n</row></list>");

    // An external entity is never read: the field stays without its text.
    bool ok = false;
    Variant dom = LoadDom(dir / "entity.xml", ok);
    // The load may accept or refuse this document; only an accepted one has text to check, so
    // either outcome passes as long as the file stays unread.
    if (ok) {
        const String text = DispPath(dom, { u"documentElement", u"text" }).AsString();
        EXPECT_EQ(text.find(u"TOPSECRET"), String::npos);
    }

    dom = LoadDom(dir / "broken.xml", ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(DispPath(dom, { u"parseError", u"errorCode" }).AsInteger(), 0);
    // The mismatched closing tag </G> stands on the third line of broken.xml.
    EXPECT_EQ(DispPath(dom, { u"parseError", u"line" }).AsInteger(), 3);
    EXPECT_TRUE(DispGet(dom, u"documentElement").IsNull());

    dom = LoadDom(dir / "missing.xml", ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(DispPath(dom, { u"parseError", u"errorCode" }).AsInteger(), 0);

    // Above the size cap the load raises instead of reading.
    const std::uint64_t saved = XMLDOMMaxFileBytes();
    XMLDOMMaxFileBytes() = 16;
    EXPECT_THROW(LoadDom(dir / "broken.xml", ok), EOleException);
    XMLDOMMaxFileBytes() = saved;
}

// The typed view of the server's own nodes answers what their members
// answer; anything that is not one of its nodes has none. Formatting
// whitespace is no part of the tree, so it is in no element's text either.
TEST(XMLDOMServer, TypedNodesAnswerAsTheMembers)
{
    testsupport::TempDir dir;
    WriteDOMFile(dir / "list.xml",
        "<list>\r\n<row id=\"7\" kind=\"a &amp; b\">\r\n<FIELD0>x</FIELD0>\r\n<FIELD1>  </FIELD1>\r\n"
        "<wrap>\r\n<inner>1</inner>\r\n</wrap>\r\n<!-- note -->\r\n<FIELD2/>\r\n</row>\r\n</list>\r\n");
    bool ok = false;
    Variant dom = LoadDom(dir / "list.xml", ok);
    ASSERT_TRUE(ok);
    const Variant root = DispGet(dom, u"documentElement");
    // XMLDOMServerNode gives the typed view of a server node, and a null node for a server object
    // that is no node or for a plain value.
    const TXMLNode typed = XMLDOMServerNode(root);
    ASSERT_FALSE(typed.IsNull());
    int nodes = 0;
    // std::function lets the lambda call itself; it checks one node's name, text and attributes
    // against the typed view, then recurses into each child pair in order, counting every node it
    // visits.
    std::function<void(const Variant&, const TXMLNode&)> same = [&](const Variant& node, const TXMLNode& t) {
        ++nodes;
        SCOPED_TRACE(StringToUtf8(t.GetNodeName()));
        EXPECT_EQ(DispGet(node, u"nodeName").AsString(), t.GetNodeName());
        EXPECT_EQ(DispGet(node, u"text").AsString(), t.GetText());
        const Variant attrs = DispGet(node, u"attributes");
        ASSERT_EQ(DispGet(attrs, u"length").AsInteger(), t.GetAttributeCount());
        for (int k = 0; k < t.GetAttributeCount(); ++k) {
            EXPECT_EQ(DispGet(DispGet(attrs, u"item", { k }), u"nodeName").AsString(), t.GetAttributeName(k));
            EXPECT_EQ(DispGet(DispGet(attrs, u"item", { k }), u"text").AsString(), t.GetAttributeValue(k));
        }
        const Variant children = DispGet(node, u"childNodes");
        const std::vector<TXMLNode> typedChildren = XMLDOMChildNodes(t);
        ASSERT_EQ(DispGet(children, u"length").AsInteger(), int(typedChildren.size()));
        EXPECT_EQ(DispGet(node, u"hasChildNodes").AsBoolean(), !typedChildren.empty());
        for (int i = 0; i < int(typedChildren.size()); ++i)
            same(DispGet(children, u"item", { i }), typedChildren[std::size_t(i)]);
    };
    same(root, typed);
    // list, row, five children of the row and the texts of four of them.
    EXPECT_EQ(nodes, 2 + 5 + 4);
    // Index 1 is FIELD1, whose spaces stay its text; index 2 is wrap, whose text is inner's "1"
    // without the CR LF around it.
    const std::vector<TXMLNode> row = XMLDOMChildNodes(XMLDOMChildNodes(typed).at(0));
    EXPECT_EQ(row.at(1).GetText(), u"  ");
    EXPECT_EQ(row.at(2).GetText(), u"1");
    EXPECT_TRUE(XMLDOMServerNode(DispGet(dom, u"parseError")).IsNull());
    EXPECT_TRUE(XMLDOMServerNode(Variant(7)).IsNull());
}
