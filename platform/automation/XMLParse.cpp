#include "platform/automation/XMLParse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/valid.h>

#include "platform/rtl/SysUtils.h"

String XMLExcessText(TXMLExcess AExcess)
{
    switch (AExcess) {
    case TXMLExcess::None: break;
    case TXMLExcess::Attributes: return u"an element with more than " + IntToStr(MaxXMLAttributes) + u" attributes";
    case TXMLExcess::Namespaces:
        return u"an element in the scope of more than " + IntToStr(MaxXMLNamespaces) + u" namespace declarations";
    case TXMLExcess::DefaultAttributes:
        return u"a document type that gives an element more than " + IntToStr(MaxXMLDefaultAttributes)
            + u" attributes by default";
    }
    return {};
}

// ---- counting attributes

TXMLExcess TXMLAttributeLimit::TMarkup::Step(unsigned AChar)
{
    const bool quote = AChar == '"' || AChar == '\'';
    switch (State) {
    case TState::Text:
        if (AChar == '<')
            State = TState::Open;
        break;
    case TState::Open:
        if (AChar == '/')
            State = TState::Close;
        else if (AChar == '!')
            State = TState::Bang;
        else if (AChar == '?')
            State = TState::PI;
        else {
            State = TState::Tag;
            Attributes = 0;
            Declarations = 0;
            NameSize = 0;
            NameEnded = false;
            Slash = false;
            return TagChar(AChar);
        }
        break;
    case TState::Tag: return TagChar(AChar);
    case TState::Value:
        if (AChar == Quote)
            State = TState::Tag;
        break;
    case TState::Close:
        if (AChar == '>') {
            State = TState::Text;
            EndTagEnded();
        }
        break;
    case TState::PI:
        if (AChar == '?')
            State = TState::PIEnd;
        break;
    case TState::PIEnd:
        State = AChar == '>' ? Outside() : AChar == '?' ? TState::PIEnd : TState::PI;
        break;
    case TState::Bang:
    case TState::SubsetBang:
        if (AChar == '-') {
            State = State == TState::Bang ? TState::BangDash : TState::SubsetBangDash;
        } else if (AChar == '[' && State == TState::Bang) {
            State = TState::CData;
            Run = 0;
        } else {
            State = State == TState::Bang ? TState::Decl : TState::SubsetDecl;
            return Step(AChar);
        }
        break;
    case TState::BangDash:
    case TState::SubsetBangDash:
        if (AChar == '-') {
            State = TState::Comment;
            Run = 0;
        } else {
            State = State == TState::BangDash ? TState::Decl : TState::SubsetDecl;
            return Step(AChar);
        }
        break;
    case TState::Comment:
        if (AChar == '>' && Run >= 2)
            State = Outside();
        else
            Run = AChar == '-' ? Run + 1 : 0;
        break;
    case TState::CData:
        if (AChar == '>' && Run >= 2)
            State = TState::Text;
        else
            Run = AChar == ']' ? Run + 1 : 0;
        break;
    case TState::Decl:
    case TState::Subset:
    case TState::SubsetDecl:
        if (quote) {
            Quote = AChar;
            Return = State;
            State = TState::Literal;
        } else if (State == TState::Decl) {
            if (AChar == '[') {
                State = TState::Subset;
                InSubset = true;
            } else if (AChar == '>') {
                State = TState::Text;
            }
        } else if (State == TState::Subset) {
            if (AChar == '<') {
                State = TState::SubsetOpen;
            } else if (AChar == ']') {
                State = TState::Decl;
                InSubset = false;
            }
        } else if (AChar == '>') {
            State = TState::Subset;
        }
        break;
    case TState::SubsetOpen:
        if (AChar == '!')
            State = TState::SubsetBang;
        else if (AChar == '?')
            State = TState::PI;
        else {
            State = TState::SubsetDecl;
            return Step(AChar);
        }
        break;
    case TState::Literal:
        if (AChar == Quote)
            State = Return;
        break;
    }
    return TXMLExcess::None;
}

TXMLExcess TXMLAttributeLimit::TMarkup::TagChar(unsigned AChar)
{
    if (AChar == '"' || AChar == '\'') {
        // Every attribute has one quoted value; the name before it may
        // declare a namespace.
        if (NameSize >= 5 && std::memcmp(Name, "xmlns", 5) == 0 && (NameSize == 5 || Name[5] == ':'))
            ++Declarations;
        NameSize = 0;
        NameEnded = false;
        Slash = false;
        Quote = AChar;
        State = TState::Value;
        return ++Attributes > MaxXMLAttributes ? TXMLExcess::Attributes : TXMLExcess::None;
    }
    if (AChar == '>') {
        State = TState::Text;
        return TagEnded(Slash);
    }
    Slash = AChar == '/';
    if (AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n' || AChar == '=') {
        NameEnded = NameSize > 0;
    } else {
        if (NameEnded) {
            NameSize = 0;
            NameEnded = false;
        }
        if (NameSize < int(sizeof Name))
            Name[NameSize++] = char(AChar);
    }
    return TXMLExcess::None;
}

TXMLExcess TXMLAttributeLimit::TMarkup::TagEnded(bool AEmpty)
{
    // An element is in the scope of what it and the elements around it
    // declare.
    const bool over = InScope + Declarations > MaxXMLNamespaces;
    if (!AEmpty) {
        ++Depth;
        if (Declarations) {
            Scopes.emplace_back(Depth, Declarations);
            InScope += Declarations;
        }
    }
    return over ? TXMLExcess::Namespaces : TXMLExcess::None;
}

void TXMLAttributeLimit::TMarkup::EndTagEnded()
{
    if (!Scopes.empty() && Scopes.back().first == Depth) {
        InScope -= Scopes.back().second;
        Scopes.pop_back();
    }
    if (Depth > 0)
        --Depth;
}

void TXMLAttributeLimit::Decide()
{
    // The widths libxml2 tells from a document's first bytes.
    const unsigned char* h = FHead;
    auto is = [h](int a, int b, int c, int d) { return h[0] == a && h[1] == b && h[2] == c && h[3] == d; };
    FUnit = 1;
    if (is(0, 0, 0, '<'))
        FUnit = 4, FAsciiAt = 3;
    else if (is('<', 0, 0, 0))
        FUnit = 4, FAsciiAt = 0;
    else if (is(0, 0, '<', 0))
        FUnit = 4, FAsciiAt = 2;
    else if (is(0, '<', 0, 0))
        FUnit = 4, FAsciiAt = 1;
    else if (is(0x4C, 0x6F, 0xA7, 0x94))
        FUnit = -1;
    else if (is('<', 0, '?', 0) || (h[0] == 0xFF && h[1] == 0xFE))
        FUnit = 2, FAsciiAt = 0;
    else if (is(0, '<', 0, '?') || (h[0] == 0xFE && h[1] == 0xFF))
        FUnit = 2, FAsciiAt = 1;
}

bool TXMLAttributeLimit::Scan(const char* AData, std::size_t ASize)
{
    if (FExcess != TXMLExcess::None)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(AData);
    if (FUnit == 0) {
        // A document shorter than four bytes holds no attribute.
        std::size_t taken = 0;
        while (FHeadSize < 4 && taken < ASize)
            FHead[FHeadSize++] = bytes[taken++];
        if (FHeadSize < 4)
            return true;
        Decide();
        if (!Units(FHead, 4))
            return false;
        bytes += taken;
        ASize -= taken;
    }
    return Units(bytes, ASize);
}

bool TXMLAttributeLimit::Units(const unsigned char* AData, std::size_t ASize)
{
    if (FUnit < 0)
        return true;
    if (FUnit == 1) {
        const unsigned char* end = AData + ASize;
        for (const unsigned char* p = Skip(AData, end); p < end; p = Skip(p + 1, end))
            if (!Character(*p < 0x80 ? *p : TMarkup::Other))
                return false;
        return true;
    }
    for (std::size_t i = 0; i < ASize; ++i) {
        FPart[FPartSize++] = AData[i];
        if (FPartSize < FUnit)
            continue;
        FPartSize = 0;
        unsigned c = FPart[FAsciiAt];
        for (int k = 0; k < FUnit; ++k)
            if (k != FAsciiAt && FPart[k] != 0)
                c = TMarkup::Other;
        if (!Character(c < 0x80 ? c : TMarkup::Other))
            return false;
    }
    return true;
}

const unsigned char* TXMLAttributeLimit::Skip(const unsigned char* AFrom, const unsigned char* AEnd)
{
    // Text and values change state only at one character; the ones before
    // it only count lines.
    using TState = TMarkup::TState;
    const TState state = FDocument.State;
    if (state != TState::Text && state != TState::Value)
        return AFrom;
    const int wanted = state == TState::Text ? '<' : int(FDocument.Quote);
    const auto* stop = static_cast<const unsigned char*>(std::memchr(AFrom, wanted, std::size_t(AEnd - AFrom)));
    if (!stop)
        stop = AEnd;
    FLine += int(std::count(AFrom, stop, '\n'));
    return stop;
}

bool TXMLAttributeLimit::Character(unsigned AChar)
{
    using TState = TMarkup::TState;
    if (AChar == '\n')
        ++FLine;
    if (FDocument.State == TState::Literal && AChar != FDocument.Quote)
        return LiteralCharacter(AChar);
    const TState before = FDocument.State;
    if (!Stepped(FDocument, AChar))
        return false;
    const TState after = FDocument.State;
    // "<!" at the top level that starts no comment or CDATA section.
    if ((before == TState::Bang && after != TState::BangDash && after != TState::CData)
        || (before == TState::BangDash && after != TState::Comment))
        FDocumentType = true;
    if (after == TState::Literal && before != TState::Literal) {
        // A declaration's literal: if it is an entity's value, it is parsed
        // as markup where the entity is used.
        FEntity = {};
        FReferenceSize = -1;
    }
    return true;
}

bool TXMLAttributeLimit::Stepped(TMarkup& AMarkup, unsigned AChar)
{
    const auto before = AMarkup.State;
    const TXMLExcess excess = AMarkup.Step(AChar);
    if (AMarkup.State == TMarkup::TState::Open && before != TMarkup::TState::Open)
        FTagLine = FLine;
    if (excess == TXMLExcess::None)
        return true;
    FExcess = excess;
    return false;
}

bool TXMLAttributeLimit::LiteralCharacter(unsigned AChar)
{
    // Character references are replaced when the entity is declared, so
    // "&#60;" and "&#34;" in its value are markup of its text; other
    // references stay references.
    if (FReferenceSize < 0) {
        if (AChar == '&') {
            FReferenceSize = 0;
            return true;
        }
        return Stepped(FEntity, AChar);
    }
    if (AChar != ';') {
        if (AChar < 0x80 && FReferenceSize < int(sizeof FReference) - 1)
            FReference[FReferenceSize++] = char(AChar);
        else
            FReferenceSize = -1;
        return true;
    }
    FReference[FReferenceSize] = 0;
    FReferenceSize = -1;
    if (FReference[0] != '#')
        return true;
    const bool hex = FReference[1] == 'x';
    unsigned long code = 0;
    for (const char* d = FReference + (hex ? 2 : 1); *d; ++d) {
        const int digit = *d >= '0' && *d <= '9' ? *d - '0'
            : hex && *d >= 'a' && *d <= 'f'     ? *d - 'a' + 10
            : hex && *d >= 'A' && *d <= 'F'     ? *d - 'A' + 10
                                                : -1;
        if (digit < 0 || code > 0x10FFFF)
            return true;
        code = code * (hex ? 16 : 10) + unsigned(digit);
    }
    return Stepped(FEntity, code < 0x80 ? unsigned(code) : TMarkup::Other);
}

// ---- appending attributes

namespace {

// The element whose attribute list starts at its newest attribute, on this
// thread, and the callback that was registered before ours.
struct TAppending {
    xmlNodePtr Element { nullptr };
    xmlAttrPtr First { nullptr };
    xmlRegisterNodeFunc Chained { nullptr };
};
thread_local TAppending GAppending;

void OnNodeBuilt(xmlNodePtr ANode)
{
    // libxml2 calls this when it has built a node and linked it in; it walks
    // an element's list from its start to link the next attribute.
    if (ANode->type == XML_ATTRIBUTE_NODE && ANode->parent) {
        xmlNodePtr element = ANode->parent;
        if (element != GAppending.Element) {
            TXMLAttributeAppend::Settle();
            GAppending.Element = element;
            GAppending.First = element->properties;
        }
        element->properties = reinterpret_cast<xmlAttrPtr>(ANode);
    }
    if (GAppending.Chained)
        GAppending.Chained(ANode);
}

void StartElementSettled(void* ACtxt, const xmlChar* ALocalName, const xmlChar* APrefix, const xmlChar* AURI,
    int ANamespaces, const xmlChar** ANamespaceList, int AAttributes, int ADefaulted, const xmlChar** AAttributeList)
{
    // A document that fails later is freed inside the parser, so each
    // element gets its list back as soon as it is built.
    xmlSAX2StartElementNs(ACtxt, ALocalName, APrefix, AURI, ANamespaces, ANamespaceList, AAttributes, ADefaulted,
        AAttributeList);
    TXMLAttributeAppend::Settle();
}

} // namespace

TXMLAttributeAppend::TXMLAttributeAppend()
{
    Settle();
    FChained = GAppending.Chained;
    FPrevious = xmlRegisterNodeDefault(OnNodeBuilt);
    if (FPrevious != OnNodeBuilt)
        GAppending.Chained = FPrevious;
}

TXMLAttributeAppend::~TXMLAttributeAppend()
{
    Settle();
    xmlRegisterNodeDefault(FPrevious);
    GAppending.Chained = FChained;
}

void TXMLAttributeAppend::Settle()
{
    if (GAppending.Element) {
        GAppending.Element->properties = GAppending.First;
        GAppending.Element = nullptr;
    }
}

// ---- reading

namespace {

// The default attributes a document type gives each element type, on the
// thread reading it.
struct TDefaults {
    std::unordered_map<std::string, int> Count;
    int RefusedLine { 0 };
};
thread_local TDefaults* GDefaults = nullptr;

void AttributeDeclCounted(void* ACtxt, const xmlChar* AElement, const xmlChar* AName, int AType, int ADefault,
    const xmlChar* AValue, xmlEnumerationPtr AValues)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    if (GDefaults && AValue && ADefault != XML_ATTRIBUTE_IMPLIED && ADefault != XML_ATTRIBUTE_REQUIRED
        && ++GDefaults->Count[reinterpret_cast<const char*>(AElement)] > MaxXMLDefaultAttributes) {
        GDefaults->RefusedLine = ctxt->input ? ctxt->input->line : 1;
        xmlFreeEnumeration(AValues);
        ctxt->wellFormed = 0;
        xmlStopParser(ctxt);
        return;
    }
    xmlSAX2AttributeDecl(ACtxt, AElement, AName, AType, ADefault, AValue, AValues);
}

} // namespace

TXMLTree ReadXMLTree(xmlParserCtxtPtr ACtxt, const char* AData, int ASize, const char* AEncoding, int AOptions)
{
    TXMLAttributeLimit limit;
    if (!limit.Scan(AData, std::size_t(ASize > 0 ? ASize : 0)))
        return { nullptr, limit.Excess(), limit.Line() };
    xmlSAXHandler& sax = *ACtxt->sax;
    const xmlSAXHandler saved = sax;
    sax.startElementNs = StartElementSettled;
    sax.attributeDecl = AttributeDeclCounted;
    TDefaults defaults;
    TDefaults* outer = std::exchange(GDefaults, &defaults);
    TXMLTree tree;
    {
        TXMLAttributeAppend append;
        tree.Doc = xmlCtxtReadMemory(ACtxt, AData, ASize, nullptr, AEncoding, AOptions);
    }
    GDefaults = outer;
    sax.startElementNs = saved.startElementNs;
    sax.attributeDecl = saved.attributeDecl;
    if (defaults.RefusedLine) {
        xmlFreeDoc(tree.Doc);
        return { nullptr, TXMLExcess::DefaultAttributes, defaults.RefusedLine };
    }
    return tree;
}

TXMLTree ReadXMLTree(const char* AData, int ASize, int AOptions)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return {};
    const TXMLTree tree = ReadXMLTree(ctxt, AData, ASize, nullptr, AOptions);
    xmlFreeParserCtxt(ctxt);
    return tree;
}
