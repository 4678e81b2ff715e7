#include "platform/automation/XMLParse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/valid.h>

#include "platform/rtl/SysUtils.h"

String XMLExcessText(TXMLExcess AExcess, int AMaxAttributes)
{
    switch (AExcess) {
    case TXMLExcess::None: break;
    case TXMLExcess::Attributes: return u"an element with more than " + IntToStr(AMaxAttributes) + u" attributes";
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
        return ++Attributes > MaxAttributes ? TXMLExcess::Attributes : TXMLExcess::None;
    }
    if (AChar == '>') {
        State = TState::Text;
        return TagEnded(Slash);
    }
    NameChar(AChar);
    return TXMLExcess::None;
}

TXMLExcess TXMLAttributeLimit::TMarkup::TagEnded(bool AEmpty)
{
    // An element is in the scope of what it and the elements around it
    // declare.
    Peak = std::max(Peak, InScope + Declarations);
    const bool over = Inherited + InScope + Declarations > MaxXMLNamespaces;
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
    // Text and values change state only at one character, a start tag only
    // at a quote or its end; the characters before those only count lines
    // and, in a tag, names.
    using TState = TMarkup::TState;
    const TState state = FDocument.State;
    const unsigned char* stop = AFrom;
    if (state == TState::Tag) {
        for (; stop < AEnd && *stop != '"' && *stop != '\'' && *stop != '>'; ++stop)
            FDocument.NameChar(*stop);
    } else if (state == TState::Text || state == TState::Value) {
        const int wanted = state == TState::Text ? '<' : int(FDocument.Quote);
        stop = static_cast<const unsigned char*>(std::memchr(AFrom, wanted, std::size_t(AEnd - AFrom)));
        if (!stop)
            stop = AEnd;
    }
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
    if (before == TState::Literal && after != TState::Literal) {
        // An entity's text may be used inside any element, and inside the
        // text of another entity used there.
        FDocument.Inherited = std::min(FDocument.Inherited + FEntity.Peak, MaxXMLNamespaces + 1);
    }
    // "<!" at the top level that starts no comment or CDATA section.
    if ((before == TState::Bang && after != TState::BangDash && after != TState::CData)
        || (before == TState::BangDash && after != TState::Comment))
        FDocumentType = true;
    if (after == TState::Literal && before != TState::Literal) {
        // A declaration's literal: if it is an entity's value, it is parsed
        // as markup where the entity is used.
        FEntity = {};
        FEntity.MaxAttributes = FDocument.MaxAttributes;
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

// ---- linking attributes

namespace {

// Elements with more attributes than this get them from the step below; the
// walk libxml2 makes for fewer costs less than a call.
constexpr int FewAttributes = 8;

// An attribute's value as libxml2's tree builder keeps it: one text node
// for a value the parser handed over as it stands in the document (not
// ended by a NUL), the text and entity references of one it copied.
void SetValue(xmlParserCtxtPtr ACtxt, xmlAttrPtr AAttr, const xmlChar* AValue, const xmlChar* AEnd)
{
    const int length = int(AEnd - AValue);
    if (*AEnd != 0) {
        xmlNodePtr text = xmlNewDocTextLen(AAttr->doc, AValue, length);
        if (!text)
            return;
        if (ACtxt->linenumbers && ACtxt->input) {
            text->line = ACtxt->input->line < 65535 ? static_cast<unsigned short>(ACtxt->input->line) : 65535;
            if (ACtxt->input->line >= 65535 && (ACtxt->options & XML_PARSE_BIG_LINES))
                text->psvi = reinterpret_cast<void*>(std::ptrdiff_t(ACtxt->input->line));
        }
        text->parent = reinterpret_cast<xmlNodePtr>(AAttr);
        AAttr->children = AAttr->last = text;
        return;
    }
    AAttr->children = xmlStringLenGetNodeList(ACtxt->myDoc, AValue, length);
    for (xmlNodePtr node = AAttr->children; node; node = node->next) {
        node->doc = AAttr->doc;
        node->parent = reinterpret_cast<xmlNodePtr>(AAttr);
        if (!node->next)
            AAttr->last = node;
    }
}

// An id (xml:id, or one the document type declares) or a reference, as
// the tree builder registers them.
void RegisterId(xmlParserCtxtPtr ACtxt, xmlNodePtr AElement, xmlAttrPtr AAttr, const xmlChar* ALocalName,
    const xmlChar* APrefix)
{
    if ((ACtxt->loadsubset & XML_SKIP_IDS) != 0 || ACtxt->external == 2 || !AAttr->children
        || AAttr->children->type != XML_TEXT_NODE || AAttr->children->next)
        return;
    xmlChar* content = AAttr->children->content;
    if (APrefix == ACtxt->str_xml && xmlStrEqual(ALocalName, BAD_CAST "id")) {
        // libxml2 also prints a value that is no NCName as a validity
        // error and keeps it as the context's last error.
        if (xmlValidateNCName(content, 1) != 0) {
            ACtxt->errNo = XML_DTD_XMLID_VALUE;
            ACtxt->valid = 0;
        }
        xmlAddID(&ACtxt->vctxt, ACtxt->myDoc, content, AAttr);
    } else if (xmlIsID(ACtxt->myDoc, AElement, AAttr)) {
        xmlAddID(&ACtxt->vctxt, ACtxt->myDoc, content, AAttr);
    } else if (xmlIsRef(ACtxt->myDoc, AElement, AAttr)) {
        xmlAddRef(&ACtxt->vctxt, ACtxt->myDoc, content, AAttr);
    }
}

// Builds the element as libxml2's tree builder does, its attributes linked
// after the last one instead of after a walk from the first.
void StartElementLinear(void* ACtxt, const xmlChar* ALocalName, const xmlChar* APrefix, const xmlChar* AURI,
    int ANamespaces, const xmlChar** ANamespaceList, int AAttributes, int ADefaulted, const xmlChar** AAttributeList)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    // The step below is the tree builder's for names kept in the parser's
    // dictionary, without validation or entity substitution.
    if (AAttributes <= FewAttributes || !ctxt->dictNames || ctxt->validate || ctxt->html || ctxt->replaceEntities) {
        xmlSAX2StartElementNs(ACtxt, ALocalName, APrefix, AURI, ANamespaces, ANamespaceList, AAttributes, ADefaulted,
            AAttributeList);
        return;
    }
    const xmlNodePtr parent = ctxt->node;
    xmlSAX2StartElementNs(ACtxt, ALocalName, APrefix, AURI, ANamespaces, ANamespaceList, 0, 0, nullptr);
    const xmlNodePtr element = ctxt->node;
    if (!element || element == parent)
        return; // not built: out of memory or nested too deeply
    if (ADefaulted != 0 && (ctxt->loadsubset & XML_COMPLETE_ATTRS) == 0)
        AAttributes -= ADefaulted;
    xmlAttrPtr last = nullptr;
    for (int i = 0; i < AAttributes; ++i) {
        const xmlChar** attribute = AAttributeList + 5 * i;
        const xmlChar* name = attribute[0];
        const xmlChar* prefix = attribute[1];
        if (prefix && !attribute[2]) {
            // A prefix no declaration binds stays in the attribute's name.
            if (const xmlChar* full = xmlDictQLookup(ctxt->dict, prefix, name)) {
                name = full;
                prefix = nullptr;
            }
        }
        xmlNsPtr ns = prefix ? xmlSearchNs(ctxt->myDoc, element, prefix) : nullptr;
        // libxml2 links a new attribute after the one its walk from the
        // list's start ends at.
        const xmlAttrPtr first = element->properties;
        element->properties = last;
        const xmlAttrPtr attr = xmlNewNsPropEatName(element, ns, const_cast<xmlChar*>(name), nullptr);
        element->properties = first ? first : attr;
        if (!attr) {
            ctxt->wellFormed = 0;
            xmlStopParser(ctxt);
            return;
        }
        SetValue(ctxt, attr, attribute[3], attribute[4]);
        RegisterId(ctxt, element, attr, name, prefix);
        last = attr;
    }
}

} // namespace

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
    const auto startElement = std::exchange(sax.startElementNs, StartElementLinear);
    const auto attributeDecl = std::exchange(sax.attributeDecl, AttributeDeclCounted);
    TDefaults defaults;
    TDefaults* outer = std::exchange(GDefaults, &defaults);
    TXMLTree tree;
    tree.Doc = xmlCtxtReadMemory(ACtxt, AData, ASize, nullptr, AEncoding, AOptions);
    GDefaults = outer;
    sax.startElementNs = startElement;
    sax.attributeDecl = attributeDecl;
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
