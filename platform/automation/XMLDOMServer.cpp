// The "Microsoft.XMLDOM" automation server: a document that loads a local
// file through the safe libxml2 DOM, and the node, node list, attribute and
// parse-error objects a walker of the element tree uses. Formatting
// whitespace between elements is not reported as text nodes, so a record
// element's children are its fields; a node whose only child is blank text
// keeps that text (a field holding spaces).

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/automation/XMLDOMServer.h"
#include "platform/rtl/SysUtils.h"

// Returns a reference to one process-wide limit, 256 << 20 = 268,435,456 bytes by default.
// Assigning through it changes the bound that every later load checks.
std::uint64_t& XMLDOMMaxFileBytes()
{
    static std::uint64_t cap = std::uint64_t(256) << 20;
    return cap;
}

namespace {

// Shared base that gives every server object here the source name "msxml".
class TDOMObject : public TAutoDispatch {
protected:
    String SourceName() const override { return u"msxml"; }
};

// Only ntText nodes made of spaces, tabs, CR and LF count as blank, and an empty text node counts
// as blank too. A CDATA section holding only spaces is never blank.
bool IsBlankText(const TXMLNode& n)
{
    if (n.GetNodeType() != ntText)
        return false;
    for (char16_t ch : n.GetNodeValue())
        if (ch != u' ' && ch != u'\t' && ch != u'\r' && ch != u'\n')
            return false;
    return true;
}

} // namespace

// With fewer than two children nothing is dropped, which is how a sole blank text child survives.
// With two or more, every blank text child is removed: [blank, <a>, blank] becomes [<a>].
std::vector<TXMLNode> XMLDOMChildNodes(const TXMLNode& node)
{
    std::vector<TXMLNode> all = node.GetChildren();
    if (all.size() < 2)
        return all;
    std::vector<TXMLNode> kept;
    for (const TXMLNode& c : all)
        if (!IsBlankText(c))
            kept.push_back(c);
    return kept;
}

namespace {

class TDOMAttribute : public TDOMObject {
public:
    // Holds the name and value as strings rather than a tree node.
    TDOMAttribute(String name, String value) : FName(std::move(name)), FValue(std::move(value)) { }

protected:
    // The enumerators run in the same order as the names Names() returns.
    enum { idNodeName = 1, idText, idNodeValue, idNodeType };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"nodeName", u"text", u"nodeValue", u"nodeType" };
        return names;
    }
    // Any property put, meaning a non-null value, is refused. text and nodeValue both return the
    // value, and nodeType is always ntAttribute (2).
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant* value) override
    {
        if (value)
            throw EOleError(u"The document is read-only");
        switch (id) {
        case idNodeName: return Variant(FName);
        case idText:
        case idNodeValue: return Variant(FValue);
        case idNodeType: return Variant(int(ntAttribute));
        }
        return {};
    }

private:
    String FName, FValue;
};

class TDOMNode;

// childNodes (nodes) or attributes (name/value pairs) of one node.
class TDOMList : public TDOMObject {
public:
    // Child lists are filtered once here, so length and item indexes stay consistent for the
    // list's lifetime. Attribute lists read the node's attributes on each request.
    TDOMList(TXMLNode node, bool attributes) : FNode(std::move(node)), FAttributes(attributes)
    {
        if (!FAttributes)
            FChildren = XMLDOMChildNodes(FNode);
    }

protected:
    enum { idLength = 1, idItem };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"length", u"item" };
        return names;
    }
    // item is the default member, so indexing the list object itself reads an item.
    DISPID DefaultMember() const override { return idItem; }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant*) override;

private:
    // Attribute lists count the node's attributes, and child lists the filtered children kept at
    // construction.
    int Count() const { return FAttributes ? FNode.GetAttributeCount() : int(FChildren.size()); }

    TXMLNode FNode;
    bool FAttributes;
    std::vector<TXMLNode> FChildren;
};

class TDOMNode : public TDOMObject {
public:
    explicit TDOMNode(TXMLNode node) : FNode(std::move(node)) { }
    const TXMLNode& Node() const { return FNode; }

protected:
    enum { idNodeName = 1, idText, idNodeValue, idNodeType, idChildNodes, idAttributes, idHasChildNodes, idXml };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"nodeName", u"text", u"nodeValue", u"nodeType", u"childNodes",
            u"attributes", u"hasChildNodes", u"xml" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant* value) override
    {
        if (value)
            throw EOleError(u"The document is read-only");
        switch (id) {
        case idNodeName: return Variant(FNode.GetNodeName());
        case idText: return Variant(FNode.GetText());
        // nodeValue is Null for elements and the node's own text for other kinds.
        case idNodeValue: return FNode.GetNodeType() == ntElement ? Variant::Null() : Variant(FNode.GetNodeValue());
        case idNodeType: return Variant(int(FNode.GetNodeType()));
        // Each access builds a new list object, filtering the children again.
        case idChildNodes: return MakeDispatch<TDOMList>(FNode, false);
        case idAttributes: return MakeDispatch<TDOMList>(FNode, true);
        // Uses the same filter as childNodes, so an element whose only child is blank text still
        // reports child nodes.
        case idHasChildNodes: return Variant(!XMLDOMChildNodes(FNode).empty());
        case idXml: return Variant(FNode.GetText());
        }
        return {};
    }

private:
    TXMLNode FNode;
};

Variant TDOMList::DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value)
{
    if (value)
        throw EOleError(u"The document is read-only");
    if (id == idLength)
        return Variant(Count());
    // length needs no argument; item requires one index.
    RequireArgs(args, 1);
    const int i = args[0].AsInteger();
    // An out-of-range index gives Null rather than an error.
    if (i < 0 || i >= Count())
        return Variant::Null();
    if (FAttributes)
        return MakeDispatch<TDOMAttribute>(FNode.GetAttributeName(i), FNode.GetAttributeValue(i));
    return MakeDispatch<TDOMNode>(FChildren[std::size_t(i)]);
}

// Zero code and line with an empty reason mean no load has failed since the last reset.
struct TParseState {
    int ErrorCode { 0 };
    int Line { 0 };
    String Reason;
};

class TDOMParseError : public TDOMObject {
public:
    explicit TDOMParseError(TParseState state) : FState(std::move(state)) { }

protected:
    enum { idErrorCode = 1, idLine, idReason };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"errorCode", u"line", u"reason" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant*) override
    {
        switch (id) {
        case idErrorCode: return Variant(FState.ErrorCode);
        case idLine: return Variant(FState.Line);
        case idReason: return Variant(FState.Reason);
        }
        return {};
    }

private:
    TParseState FState;
};

class TDOMDocument : public TDOMObject {
protected:
    // The enumerators run in the same order as the names Names() returns.
    enum { idAsync = 1, idLoad, idParseError, idDocumentElement, idChildNodes, idHasChildNodes, idNodeName };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"async", u"load", u"parseError", u"documentElement", u"childNodes",
            u"hasChildNodes", u"nodeName" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        switch (id) {
        // Writes are accepted and ignored; reads always give false.
        case idAsync:
            // Loading is always synchronous.
            if (value)
                return {};
            return Variant(false);
        case idLoad: RequireArgs(args, 1); return Variant(Load(args[0].AsString()));
        // The parse-error object is built from a copy of the current state, so it keeps its values
        // across a later load.
        case idParseError: return MakeDispatch<TDOMParseError>(FState);
        case idDocumentElement:
            return FDoc.IsLoaded() ? MakeDispatch<TDOMNode>(FDoc.GetDocumentElement()) : Variant::Null();
        case idChildNodes:
        case idHasChildNodes:
            if (!FDoc.IsLoaded())
                return id == idHasChildNodes ? Variant(false) : Variant::Null();
            // A loaded document answers true for hasChildNodes. Its childNodes is the document
            // element's childNodes list, so it lists the root's children rather than the root
            // itself.
            return id == idHasChildNodes ? Variant(true) : DispGet(MakeDispatch<TDOMNode>(FDoc.GetDocumentElement()), u"childNodes");
        case idNodeName: return Variant(u"#document");
        }
        return {};
    }

private:
    // Reads a local file; a document that does not parse leaves the reason
    // in parseError and answers false. Addresses are not fetched: a name is
    // always a file name.
    bool Load(const String& fileName)
    {
        // The previous document and error are cleared first, so a failed load leaves
        // documentElement Null and parseError describing this attempt only.
        FDoc = TXMLDocument {};
        FState = {};
        const std::string path = StringToUtf8(fileName);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            FState = { -2146697210, 0, u"The system cannot locate the object specified: \"" + fileName + u"\"" };
            return false;
        }
        // The size is checked before any memory is allocated, and a file over the limit throws
        // rather than setting parseError.
        if (std::uint64_t(st.st_size) > XMLDOMMaxFileBytes())
            throw EOleError(u"The XML file \"" + fileName + u"\" is larger than "
                + IntToStr(Int64(XMLDOMMaxFileBytes())) + u" bytes");
        // Read into memory nobody fills first: the file can be hundreds of
        // megabytes.
        const std::size_t size = std::size_t(st.st_size);
        const auto bytes = std::make_unique_for_overwrite<char[]>(size + 1);
        // n counts the bytes actually read, and only those are parsed, even if fewer than the stat
        // size arrive.
        std::size_t n = 0;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // fread is skipped for an empty file, and a short read is not treated as an error
            // here.
            n = size ? std::fread(bytes.get(), 1, size, f) : 0;
            std::fclose(f);
        } else {
            throw EOleError(u"Cannot open the XML file \"" + fileName + u"\"");
        }
        try {
            // The formatting whitespace the lists leave out is not built at
            // all: in a document written one element per line it would be
            // half of the nodes.
            FDoc.LoadFromBytes(bytes.get(), n, false);
        } catch (const EXMLDocumentError& e) {
            // An error code of 0 is replaced by 1, so a failed parse always shows a nonzero
            // errorCode. The reason is the exception's message, which carries the line and the
            // parser's detail.
            FState = { FDoc.GetErrorCode() ? FDoc.GetErrorCode() : 1, FDoc.GetErrorLine(), e.Message };
            return false;
        }
        return true;
    }

    TXMLDocument FDoc;
    TParseState FState;
};

} // namespace

// Each call creates a separate document object with its own state.
TComPtr<IDispatch> XMLDOMDocumentFactory() { return TComPtr<IDispatch>(new TDOMDocument()); }

// Gives native code the tree node behind a node object from this server. Any object that is not a
// TDOMNode gives a null node.
TXMLNode XMLDOMServerNode(const Variant& object)
{
    const auto* node = dynamic_cast<const TDOMNode*>(VarToDispatch(object));
    return node ? node->Node() : TXMLNode();
}
