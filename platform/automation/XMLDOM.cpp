/*
 * Wraps a libxml2 tree so callers can load XML from text, bytes or a stream, walk it node by node
 * and write it back out as UTF-8. TXMLDocument::Load is the single parsing path: it builds a
 * parser context and hands the bytes to ReadXMLTree. It turns an encoding, excess or
 * well-formedness failure into EXMLDocumentError with an error code and line, and rejects trees
 * whose element depth passes MaxDepth. The loaded tree is owned by a shared_ptr that every
 * TXMLNode copies, so nodes outlive a later load. TXMLNode counts only a fixed set of child node
 * kinds and caches its attribute count and last-read attribute position.
 */
#include "platform/automation/XMLDOM.h"

#include <climits>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/automation/XMLParse.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A null pointer from libxml2 (an absent name, content or message) becomes an empty String rather
// than being converted.
String FromXml(const xmlChar* AText) { return AText ? Utf8ToString(reinterpret_cast<const char*>(AText)) : String(); }

// GetChildCount, GetChild and GetChildren all filter with this one test, so a count and the
// indexes used with it always agree.
bool IsListedChild(const xmlNode* ANode)
{
    // Attributes, DTD declarations and the like are not child nodes.
    switch (ANode->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE: return true;
    default: return false;
    }
}

// Returns the greatest element depth under ANode, counting ANode as 1. Example: a root with a
// child element that has its own child gives 3. The walk stops as soon as that depth passes
// ALimit, so the result is exact only up to ALimit + 1.
int DepthBelow(const xmlNode* ANode, int ALimit)
{
    // Iterative walk, so a hostile document cannot exhaust our stack either.
    int deepest = 0;
    std::vector<std::pair<const xmlNode*, int>> stack { { ANode, 1 } };
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > deepest)
            deepest = depth;
        if (deepest > ALimit)
            break;
        // Only element children are pushed, so text, comments and other nodes add no depth.
        for (const xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                stack.emplace_back(c, depth + 1);
    }
    return deepest;
}

} // namespace

int SafeXMLParseOptions()
{
    // No network, no external DTD or entity loading, no entity substitution;
    // libxml2's own limits on entity expansion and depth stay on (no HUGE).
    return XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_NOCDATA;
}

String TXMLNode::GetNodeName() const
{
    if (!FNode)
        return {};
    // Text, CDATA, comment and document nodes get fixed DOM-style names. Any other node uses its
    // libxml2 name, prefixed with its namespace prefix when it has one, e.g. "x:item".
    switch (FNode->type) {
    case XML_TEXT_NODE: return u"#text";
    case XML_CDATA_SECTION_NODE: return u"#cdata-section";
    case XML_COMMENT_NODE: return u"#comment";
    case XML_DOCUMENT_NODE: return u"#document";
    default: break;
    }
    String name = FromXml(FNode->name);
    if (FNode->ns && FNode->ns->prefix)
        name = FromXml(FNode->ns->prefix) + u":" + name;
    return name;
}

TXMLNodeType TXMLNode::GetNodeType() const
{
    // A null node and any libxml2 node kind without a case here (a DTD node, for instance) both
    // map to ntReserved.
    if (!FNode)
        return ntReserved;
    switch (FNode->type) {
    case XML_ELEMENT_NODE: return ntElement;
    case XML_TEXT_NODE: return ntText;
    case XML_CDATA_SECTION_NODE: return ntCData;
    case XML_ENTITY_REF_NODE: return ntEntityRef;
    case XML_PI_NODE: return ntProcessingInstr;
    case XML_COMMENT_NODE: return ntComment;
    case XML_DOCUMENT_NODE: return ntDocument;
    default: return ntReserved;
    }
}

String TXMLNode::GetNodeValue() const
{
    // An element's text lies in its descendants, so it is read through GetText. For other nodes a
    // null content pointer gives an empty string.
    if (!FNode || FNode->type == XML_ELEMENT_NODE)
        return {};
    return FromXml(FNode->content);
}

String TXMLNode::GetText() const
{
    if (!FNode)
        return {};
    // xmlNodeGetContent returns a newly allocated string joining all descendant text; it is freed
    // once converted, so nothing is left for the caller to release.
    xmlChar* content = xmlNodeGetContent(FNode);
    String text = FromXml(content);
    xmlFree(content);
    return text;
}

int TXMLNode::GetChildCount() const
{
    int n = 0;
    if (FNode)
        for (const xmlNode* c = FNode->children; c; c = c->next)
            n += IsListedChild(c) ? 1 : 0;
    return n;
}

TXMLNode TXMLNode::GetChild(int AIndex) const
{
    // AIndex counts down over listed children only, so index 0 is the first listed child even when
    // skipped nodes come before it. A negative index or one past the end gives a null node.
    if (FNode && AIndex >= 0)
        for (xmlNode* c = FNode->children; c; c = c->next)
            if (IsListedChild(c) && AIndex-- == 0)
                return TXMLNode(FDoc, c);
    return {};
}

std::vector<TXMLNode> TXMLNode::GetChildren() const
{
    std::vector<TXMLNode> children;
    if (FNode)
        for (xmlNode* c = FNode->children; c; c = c->next)
            if (IsListedChild(c))
                children.emplace_back(FDoc, c);
    return children;
}

int TXMLNode::GetAttributeCount() const
{
    // -1 means not yet counted. The first call walks the attribute list once and later calls
    // return the stored value. A node that is not an element counts 0.
    if (FAttributeCount < 0) {
        FAttributeCount = 0;
        if (FNode && FNode->type == XML_ELEMENT_NODE)
            for (const xmlAttr* a = FNode->properties; a; a = a->next)
                ++FAttributeCount;
    }
    return FAttributeCount;
}

xmlAttr* TXMLNode::AttributeAt(int AIndex) const
{
    // Callers read the attributes by index one after another: the walk
    // goes on from the one read last.
    if (!FNode || FNode->type != XML_ELEMENT_NODE || AIndex < 0)
        return nullptr;
    // Restart from the first attribute when nothing was read yet or the wanted index lies behind
    // the cursor; otherwise step on from the cached one. Reading indexes 0, 1, 2 in order
    // therefore costs one step each. For an index past the end the cursor ends null and the next
    // call restarts from the first attribute.
    if (!FAttribute || AIndex < FAttributeIndex) {
        FAttribute = FNode->properties;
        FAttributeIndex = 0;
    }
    while (FAttribute && FAttributeIndex < AIndex) {
        FAttribute = FAttribute->next;
        ++FAttributeIndex;
    }
    return FAttribute;
}

// Builds the prefixed form GetAttribute compares against; an attribute without a namespace prefix
// gives its bare name.
static String QualifiedName(const xmlAttr* A)
{
    String name = FromXml(A->name);
    if (A->ns && A->ns->prefix)
        name = FromXml(A->ns->prefix) + u":" + name;
    return name;
}

static String AttributeText(xmlAttr* A)
{
    // An attribute's value is held in its child nodes; this joins them into one newly allocated
    // string, which is freed after conversion.
    xmlChar* value = xmlNodeListGetString(A->doc, A->children, 1);
    String text = FromXml(value);
    xmlFree(value);
    return text;
}

String TXMLNode::GetAttributeName(int AIndex) const
{
    const xmlAttr* a = AttributeAt(AIndex);
    return a ? QualifiedName(a) : String();
}

String TXMLNode::GetAttributeValue(int AIndex) const
{
    xmlAttr* a = AttributeAt(AIndex);
    return a ? AttributeText(a) : String();
}

std::optional<String> TXMLNode::GetAttribute(const String& AName) const
{
    // Linear scan in document order where the first match wins. It leaves the index cursor used by
    // AttributeAt untouched.
    if (FNode && FNode->type == XML_ELEMENT_NODE)
        for (xmlAttr* a = FNode->properties; a; a = a->next)
            if (QualifiedName(a) == AName)
                return AttributeText(a);
    return std::nullopt;
}

void TXMLDocument::LoadFromText(const String& AText)
{
    // The text is already decoded: whatever encoding its declaration names,
    // the bytes handed on are UTF-8.
    const std::string utf8 = StringToUtf8(AText);
    // Formatting is kept here, because AKeepFormatting takes its default.
    Load(utf8.data(), utf8.size(), true);
}

void TXMLDocument::LoadFromBytes(const void* AData, std::size_t ASize, bool AKeepFormatting)
{
    Load(AData, ASize, false, AKeepFormatting);
}

void TXMLDocument::Load(const void* AData, std::size_t ASize, bool AUtf8, bool AKeepFormatting)
{
    // The old tree and error state are cleared first, so a failed load leaves IsLoaded false and
    // holds only this attempt's code and line.
    FDoc.reset();
    FErrorCode = 0;
    FErrorLine = 0;
    // libxml2 takes the length as an int, so a larger buffer would not survive the int cast below.
    if (ASize > std::size_t(INT_MAX))
        throw EXMLDocumentError(u"The XML document is too large");
    // XML_PARSE_NOBLANKS is added only when formatting is not to be kept.
    const int options = SafeXMLParseOptions() | (AKeepFormatting ? 0 : XML_PARSE_NOBLANKS);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXMLDocumentError(u"Out of memory while reading the XML document");
    const TXMLTree tree = ReadXMLTree(ctxt, static_cast<const char*>(AData), int(ASize), AUtf8, options);
    xmlDocPtr doc = tree.Doc;
    String message;
    // Failures are checked in a fixed order: an encoding the reader could not decode, then a limit
    // the reader refused, then a missing tree or one the parser marked not well-formed. Only the
    // first that applies sets the message, code and line.
    if (!tree.Unreadable.empty()) {
        message = u"The XML document cannot be read in its encoding \"" + Utf8ToString(tree.Unreadable) + u"\"";
        FErrorCode = XML_ERR_UNSUPPORTED_ENCODING;
        FErrorLine = 1;
    } else if (tree.Refused != TXMLExcess::None) {
        message = u"The XML document has " + XMLExcessText(tree.Refused) + u" (line " + IntToStr(tree.RefusedLine) + u")";
        FErrorCode = XML_ERR_INTERNAL_ERROR;
        FErrorLine = tree.RefusedLine;
    } else if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        message = u"The XML document is not well-formed";
        // With no last error, or one whose code is 0, XML_ERR_INTERNAL_ERROR is used instead, so
        // GetErrorCode is nonzero after this branch.
        FErrorCode = err && err->code ? err->code : XML_ERR_INTERNAL_ERROR;
        FErrorLine = err ? err->line : 0;
        if (err && err->message) {
            String detail = FromXml(reinterpret_cast<const xmlChar*>(err->message));
            // Trailing newlines and spaces at the end of the parser's message are trimmed so the
            // detail fits inside a one-line message.
            while (!detail.empty() && (detail.back() == u'\n' || detail.back() == u' '))
                detail.pop_back();
            message += u" (line " + Utf8ToString(std::to_string(err->line)) + u"): " + detail;
        }
    }
    // The context is freed on every path before anything below can throw. A partly built tree is
    // freed by hand when a message was set.
    xmlFreeParserCtxt(ctxt);
    if (!message.empty()) {
        if (doc)
            xmlFreeDoc(doc);
        throw EXMLDocumentError(message);
    }
    // From here on the shared_ptr owns the tree, so the depth throw below frees it. FDoc is
    // assigned only after the check passes.
    std::shared_ptr<_xmlDoc> holder(doc, [](xmlDocPtr d) { xmlFreeDoc(d); });
    // With MaxDepth 256, a root nested 257 elements deep makes DepthBelow return 257 and the load
    // fails. FErrorLine stays 0 in this case.
    if (const xmlNode* root = xmlDocGetRootElement(doc); root && DepthBelow(root, MaxDepth) > MaxDepth) {
        FErrorCode = XML_ERR_INTERNAL_ERROR;
        throw EXMLDocumentError(u"The XML document is nested too deeply");
    }
    FDoc = std::move(holder);
}

void TXMLDocument::LoadFromStream(TStream& AStream)
{
    // Only the bytes from the current position to the end are read. A position at or past the end
    // gives an empty buffer, which is still passed on.
    const Int64 size = AStream.GetSize() - AStream.GetPosition();
    std::vector<char> bytes(std::size_t(size > 0 ? size : 0));
    if (!bytes.empty())
        AStream.ReadBuffer(bytes.data(), Int64(bytes.size()));
    // AUtf8 is false, leaving the byte encoding to the reader, and formatting is kept by default.
    LoadFromBytes(bytes.data(), bytes.size());
}

String TXMLDocument::GetXML() const
{
    if (!FDoc)
        return {};
    xmlChar* mem = nullptr;
    int size = 0;
    // Serialises the whole document as UTF-8 with format 0, so no indentation is added. libxml2
    // allocates the buffer, which is freed after conversion.
    xmlDocDumpFormatMemoryEnc(FDoc.get(), &mem, &size, "UTF-8", 0);
    String text = mem ? Utf8ToString(std::string_view(reinterpret_cast<const char*>(mem), std::size_t(size))) : String();
    xmlFree(mem);
    return text;
}

void TXMLDocument::SaveToStream(TStream& AStream) const
{
    // An unloaded document gives empty text, so nothing is written.
    const std::string utf8 = StringToUtf8(GetXML());
    if (!utf8.empty())
        AStream.WriteBuffer(utf8.data(), Int64(utf8.size()));
}

TXMLNode TXMLDocument::GetDocumentElement() const
{
    // Gives a null node when nothing is loaded, and also when the loaded tree has no root element.
    return FDoc ? TXMLNode(FDoc, xmlDocGetRootElement(FDoc.get())) : TXMLNode();
}
