#include "platform/automation/XMLParse.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>

#include "platform/rtl/SysUtils.h"

String XMLAttributeLimitText() { return u"an element with more than " + IntToStr(MaxXMLAttributes) + u" attributes"; }

// ---- counting attributes

bool TXMLAttributeLimit::TMarkup::Step(unsigned AChar)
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
            return Step(AChar);
        }
        break;
    case TState::Tag:
        // Every attribute has one quoted value.
        if (quote) {
            Quote = AChar;
            State = TState::Value;
            return ++Attributes <= MaxXMLAttributes;
        }
        if (AChar == '>')
            State = TState::Text;
        break;
    case TState::Value:
        if (AChar == Quote)
            State = TState::Tag;
        break;
    case TState::Close:
        if (AChar == '>')
            State = TState::Text;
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
    return true;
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
    if (FExceeded)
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
        for (std::size_t i = 0; i < ASize; ++i)
            if (!Character(AData[i] < 0x80 ? AData[i] : TMarkup::Other))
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

bool TXMLAttributeLimit::Character(unsigned AChar)
{
    using TState = TMarkup::TState;
    if (AChar == '\n')
        ++FLine;
    if (FDocument.State == TState::Literal && AChar != FDocument.Quote)
        return LiteralCharacter(AChar);
    const TState before = FDocument.State;
    if (!FDocument.Step(AChar)) {
        FExceeded = true;
        return false;
    }
    if (FDocument.State == TState::Open && before != TState::Open)
        FTagLine = FLine;
    if (FDocument.State == TState::Literal && before != TState::Literal) {
        // A declaration's literal: if it is an entity's value, it is parsed
        // as markup where the entity is used.
        FEntity = {};
        FReferenceSize = -1;
    }
    return true;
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
        return EntityCharacter(AChar);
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
    return EntityCharacter(code < 0x80 ? unsigned(code) : TMarkup::Other);
}

bool TXMLAttributeLimit::EntityCharacter(unsigned AChar)
{
    const auto before = FEntity.State;
    if (!FEntity.Step(AChar)) {
        FExceeded = true;
        return false;
    }
    if (FEntity.State == TMarkup::TState::Open && before != TMarkup::TState::Open)
        FTagLine = FLine;
    return true;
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

TXMLTree ReadXMLTree(xmlParserCtxtPtr ACtxt, const char* AData, int ASize, const char* AEncoding, int AOptions)
{
    TXMLAttributeLimit limit;
    if (!limit.Scan(AData, std::size_t(ASize > 0 ? ASize : 0)))
        return { nullptr, limit.Line() };
    const auto handler = ACtxt->sax->startElementNs;
    ACtxt->sax->startElementNs = StartElementSettled;
    TXMLTree tree;
    {
        TXMLAttributeAppend append;
        tree.Doc = xmlCtxtReadMemory(ACtxt, AData, ASize, nullptr, AEncoding, AOptions);
    }
    ACtxt->sax->startElementNs = handler;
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
