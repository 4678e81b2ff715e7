/*
 * Tests TXMLDocument and its TXMLNode values: loading from text, streams and saved output, walking
 * elements, text nodes and attributes, and refusing bad input. A load either gives a document
 * element whose nodes answer name, type, text and attributes by index or by name, or throws
 * EXMLDocumentError and leaves the document unloaded with a null root. After a refused load the
 * exception's message and the document's error line and code tell where it stopped. Indices out of
 * range give null nodes or empty strings, never an exception.
 */
#include "platform/automation/XMLDOM.h"

#include <gtest/gtest.h>

#include "platform/automation/XMLParse.h"
#include "platform/rtl/Streams.h"

TEST(XMLDOM, WalksElementsTextAndAttributes)
{
    TXMLDocument doc;
    // The prefixed attribute name is kept as written, prefix and colon included.
    doc.LoadFromText(u"<svg xmlns:xlink='http://www.w3.org/1999/xlink' width='10'>"
                     u"<text x='1'>Hi &amp; bye</text><image xlink:href='#a'/></svg>");
    const TXMLNode root = doc.GetDocumentElement();
    EXPECT_EQ(root.GetNodeName(), u"svg");
    EXPECT_EQ(root.GetNodeType(), ntElement);
    EXPECT_EQ(root.GetAttribute(u"width"), std::optional<String>(u"10"));
    EXPECT_FALSE(root.HasAttribute(u"height"));
    ASSERT_EQ(root.GetChildCount(), 2);
    const TXMLNode text = root.GetChild(0);
    ASSERT_EQ(text.GetChildCount(), 1);
    EXPECT_EQ(text.GetChild(0).GetNodeName(), u"#text");
    EXPECT_EQ(text.GetChild(0).GetNodeType(), ntText);
    // The &amp; reference is already resolved in the text node's value, and GetText of an element
    // with one text child gives that same value.
    EXPECT_EQ(text.GetChild(0).GetNodeValue(), u"Hi & bye");
    EXPECT_EQ(text.GetText(), u"Hi & bye");
    const TXMLNode image = root.GetChild(1);
    ASSERT_EQ(image.GetAttributeCount(), 1);
    EXPECT_EQ(image.GetAttributeName(0), u"xlink:href");
    EXPECT_EQ(image.GetAttributeValue(0), u"#a");
    EXPECT_EQ(image.GetAttribute(u"xlink:href"), std::optional<String>(u"#a"));
    const std::vector<TXMLNode> children = root.GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].GetNodeName(), u"image");
    EXPECT_TRUE(image.GetChildren().empty());
    // Out-of-range access gives null nodes and empty texts, never a crash.
    EXPECT_TRUE(root.GetChild(5).IsNull());
    // GetChild on a null node gives another null node, so chained lookups never fail.
    EXPECT_TRUE(root.GetChild(-1).GetChild(0).IsNull());
    EXPECT_EQ(image.GetAttributeName(3), u"");
}

TEST(XMLDOM, RefusesMalformedAndHostileInput)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // MaxDepth + 6 nested g elements, closed in full, so depth alone is what makes the document
    // fail.
    std::string deep;
    for (int i = 0; i <= TXMLDocument::MaxDepth + 5; ++i)
        deep += "<g>";
    for (int i = 0; i <= TXMLDocument::MaxDepth + 5; ++i)
        deep += "</g>";
    // In the entity bomb a is 10 characters and each later entity holds ten of the one before, so
    // h stands for 10^8 characters and the root's ten references for 10^9.
    const Case cases[] = {
        { "unclosed", "<svg><g></svg>" },
        { "empty", "" },
        { "not xml", "hello" },
        { "too deep", deep },
        { "entity bomb",
            "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
            "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
            "<svg>&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;</svg>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        // Every case must throw, and the checks after it show that no partly loaded tree stays
        // behind.
        EXPECT_THROW(doc.LoadFromText(Utf8ToString(c.text)), EXMLDocumentError);
        EXPECT_FALSE(doc.IsLoaded());
        EXPECT_TRUE(doc.GetDocumentElement().IsNull());
    }
}

TEST(XMLDOM, ExternalEntitiesAreNotFetched)
{
    // A document type declaration loads, but the external entity stays unread.
    TXMLDocument doc;
    doc.LoadFromText(u"<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><svg>&x;</svg>");
    EXPECT_EQ(doc.GetDocumentElement().GetNodeName(), u"svg");
    EXPECT_EQ(doc.GetDocumentElement().GetText(), u"");
}

TEST(XMLDOM, StreamRoundTrip)
{
    TMemoryStream in;
    const std::string text = "<svg><rect width=\"5\"/></svg>";
    in.WriteBuffer(text.data(), Int64(text.size()));
    // Rewinds so the load reads the bytes just written instead of starting at their end.
    in.SetPosition(0);
    TXMLDocument doc;
    doc.LoadFromStream(in);
    TMemoryStream out;
    doc.SaveToStream(out);
    out.SetPosition(0);
    TXMLDocument again;
    again.LoadFromStream(out);
    // The width attribute of rect survives a save and a reload.
    EXPECT_EQ(again.GetDocumentElement().GetChild(0).GetAttribute(u"width"), std::optional<String>(u"5"));
}

TEST(XMLDOM, ElementsOfManyAttributes)
{
    // element(2, "e") gives <e a0='v0' a1='v1'/>.
    auto element = [](int count, const char* name) {
        std::string tag = std::string("<") + name;
        for (int i = 0; i < count; ++i)
            tag += " a" + std::to_string(i) + "='v" + std::to_string(i) + "'";
        return tag + "/>";
    };
    // At the bound: every attribute in its place, whatever order they are
    // read in.
    TXMLDocument doc;
    doc.LoadFromText(Utf8ToString("<r>" + element(MaxXMLAttributes, "e") + element(3, "f") + "</r>"));
    const TXMLNode e = doc.GetDocumentElement().GetChild(0);
    ASSERT_EQ(e.GetAttributeCount(), MaxXMLAttributes);
    // Forward, backward, repeated and out-of-range indices; -1 and 10000 fall outside, since the
    // refusal message below gives the bound as 10000.
    const int order[] = { 0, 1, 2, 9999, 5000, 5000, 4999, 5001, 0, 10000, -1, 7 };
    for (const int i : order) {
        SCOPED_TRACE(i);
        const bool inside = i >= 0 && i < MaxXMLAttributes;
        EXPECT_EQ(e.GetAttributeName(i), inside ? u"a" + IntToStr(i) : String());
        EXPECT_EQ(e.GetAttributeValue(i), inside ? u"v" + IntToStr(i) : String());
    }
    EXPECT_EQ(e.GetAttribute(u"a9999"), std::optional<String>(u"v9999"));
    const TXMLNode f = doc.GetDocumentElement().GetChild(1);
    EXPECT_EQ(f.GetAttributeCount(), 3);
    EXPECT_EQ(f.GetAttributeName(2), u"a2");
    // A copy of f answers the same as f.
    EXPECT_EQ(TXMLNode(f).GetAttributeValue(1), u"v1");

    // One more is refused unread, with the line of its tag.
    try {
        doc.LoadFromText(Utf8ToString("<r>\n" + element(MaxXMLAttributes + 1, "e") + "</r>"));
        ADD_FAILURE() << "loaded";
    } catch (const EXMLDocumentError& err) {
        EXPECT_EQ(err.Message, u"The XML document has an element with more than 10000 attributes (line 2)");
    }
    // The refused load also throws away the tree from the earlier successful load of doc.
    EXPECT_FALSE(doc.IsLoaded());
    EXPECT_EQ(doc.GetErrorLine(), 2);
    EXPECT_NE(doc.GetErrorCode(), 0);
}
