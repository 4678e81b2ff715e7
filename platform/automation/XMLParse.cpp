#include "platform/automation/XMLParse.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/encoding.h>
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

namespace {

bool SameName(const std::string& AName, const char* AOther)
{
    return xmlStrcasecmp(BAD_CAST AName.c_str(), BAD_CAST AOther) == 0;
}

// What libxml2 does where a document's declaration names an encoding, after
// reading its first bytes as ADetected tells: go on as it was (UTF-8 and
// UTF-16 it reads as it found them, and a name of the converter it has),
// go on through the named encoding's converter, or stop (no converter).
enum class TSwitch { None, Converter, Unsupported };

TSwitch SwitchOf(int ADetected, const std::string& AName, bool ATooLong)
{
    if (ATooLong)
        return TSwitch::Unsupported;
    if (AName.empty() || SameName(AName, "UTF-8") || SameName(AName, "UTF8") || SameName(AName, "UTF-16")
        || SameName(AName, "UTF16"))
        return TSwitch::None;
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(AName.c_str());
    if (!handler)
        return TSwitch::Unsupported;
    // Only libxml2's own UTF-16 converters are found again as the same.
    const bool same = (ADetected == XML_CHAR_ENCODING_UTF16LE || ADetected == XML_CHAR_ENCODING_UTF16BE)
        && handler == xmlGetCharEncodingHandler(xmlCharEncoding(ADetected));
    xmlCharEncCloseFunc(handler);
    return same ? TSwitch::None : TSwitch::Converter;
}

// Encodings whose converters turn each byte below 0x80 into that ASCII
// character and use no such byte for another: the bytes count as they
// stand.
bool AsciiAsItStands(const std::string& AName)
{
    std::string key;
    for (const char c : AName)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* name : { "ASCII", "USASCII", "LATIN1", "KOI8R", "KOI8U", "EUCJP", "EUCKR", "EUCCN", "GB2312" })
        if (key == name)
            return true;
    auto numbered = [&key](const char* prefix, std::initializer_list<int> numbers) {
        const std::size_t length = std::strlen(prefix);
        if (key.size() <= length || key.size() > length + 4 || key.compare(0, length, prefix) != 0
            || key[length] == '0')
            return false;
        int number = 0;
        for (std::size_t i = length; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9')
                return false;
            number = number * 10 + (key[i] - '0');
        }
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    };
    // Not the Hebrew and Vietnamese Windows code pages: their converters
    // hold a letter back to join it with the accent after it.
    return numbered("ISO8859", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16 })
        || numbered("WINDOWS", { 1250, 1251, 1252, 1253, 1254, 1256, 1257 })
        || numbered("CP", { 1250, 1251, 1252, 1253, 1254, 1256, 1257 });
}

// The bytes of a character libxml2 reads in the encoding it tells from a
// document's first bytes, and where an ASCII character's byte is in them.
struct TForm {
    int Unit { 1 };
    int AsciiAt { 0 };
    bool Ebcdic { false };
};

TForm FormOf(int ADetected)
{
    switch (ADetected) {
    case XML_CHAR_ENCODING_UCS4BE: return { 4, 3 };
    case XML_CHAR_ENCODING_UCS4LE: return { 4, 0 };
    case XML_CHAR_ENCODING_UCS4_2143: return { 4, 2 };
    case XML_CHAR_ENCODING_UCS4_3412: return { 4, 1 };
    case XML_CHAR_ENCODING_UTF16LE: return { 2, 0 };
    case XML_CHAR_ENCODING_UTF16BE: return { 2, 1 };
    case XML_CHAR_ENCODING_EBCDIC: return { 1, 0, true };
    default: return {};
    }
}

// The byte order mark libxml2 skips before reading a declaration.
std::size_t MarkOf(int ADetected, const unsigned char* AHead)
{
    if (ADetected == XML_CHAR_ENCODING_UTF8 && AHead[0] == 0xEF && AHead[1] == 0xBB && AHead[2] == 0xBF)
        return 3;
    if ((ADetected == XML_CHAR_ENCODING_UTF16LE && AHead[0] == 0xFF && AHead[1] == 0xFE)
        || (ADetected == XML_CHAR_ENCODING_UTF16BE && AHead[0] == 0xFE && AHead[1] == 0xFF))
        return 2;
    return 0;
}

// A character of a unit of AForm: ASCII, or Other for anything past it.
// In EBCDIC only the characters a declaration is written with.
unsigned CharOf(const TForm& AForm, const unsigned char* AUnit)
{
    constexpr unsigned Other = 0x100;
    if (AForm.Ebcdic) {
        const unsigned b = AUnit[0];
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        static const unsigned char codes[] = { 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93,
            0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC1, 0xC2, 0xC3, 0xC4,
            0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5,
            0xE6, 0xE7, 0xE8, 0xE9, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9 };
        for (std::size_t i = 0; i < sizeof codes; ++i)
            if (codes[i] == b)
                return unsigned(letters[i]);
        switch (b) {
        case 0x40: return ' ';
        case 0x05: return '\t';
        case 0x25: return '\n';
        case 0x0D: return '\r';
        case 0x4C: return '<';
        case 0x6E: return '>';
        case 0x6F: return '?';
        case 0x7E: return '=';
        case 0x7F: return '"';
        case 0x7D: return '\'';
        case 0x4B: return '.';
        case 0x60: return '-';
        case 0x6D: return '_';
        default: return Other;
        }
    }
    unsigned c = AUnit[AForm.AsciiAt];
    for (int k = 0; k < AForm.Unit; ++k)
        if (k != AForm.AsciiAt && AUnit[k] != 0)
            return Other;
    return c < 0x80 ? c : Other;
}

} // namespace

bool TXMLAttributeLimit::TDeclaration::Char(unsigned AChar)
{
    // As libxml2 reads a declaration: "version" and its value, then the
    // encoding's name after a blank (where a part is missing or wrong it
    // looks for the encoding where it stands).
    using enum TAt;
    const bool blank = AChar == ' ' || AChar == '\t' || AChar == '\n' || AChar == '\r';
    const bool quote = AChar == '"' || AChar == '\'';
    const bool digit = AChar >= '0' && AChar <= '9';
    const bool letter = (AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z');
    const std::size_t index = Chars++;
    auto done = [this] {
        At = Done;
        return false;
    };
    auto afterVersion = [&] {
        if (blank)
            At = EncodingBlanks;
        else if (AChar == '?')
            At = Question;
        else if (AChar == 'e')
            At = Encoding, Matched = 1;
        else
            return done();
        return true;
    };
    auto versionEnded = [&] {
        if (AChar != Quote)
            return afterVersion();
        At = AfterVersion;
        return true;
    };
    switch (At) {
    case Open:
        if (AChar != unsigned("<?xml"[Matched]))
            return done();
        if (++Matched == 5)
            At = OpenBlank;
        return true;
    case OpenBlank:
        if (!blank)
            return done();
        At = VersionBlanks;
        return true;
    case VersionBlanks:
        if (blank)
            return true;
        At = Version;
        Matched = 0;
        [[fallthrough]];
    case Version:
        if (AChar == unsigned("version"[Matched])) {
            if (++Matched == 7)
                At = VersionEquals;
            return true;
        }
        // Looked for where "version" began, which starts no "encoding".
        return Matched > 0 ? done() : afterVersion();
    case VersionEquals:
        if (blank)
            return true;
        if (AChar != '=')
            return afterVersion();
        At = VersionValue;
        return true;
    case VersionValue:
        if (blank)
            return true;
        if (!quote)
            return afterVersion();
        Quote = AChar;
        At = VersionFirst;
        return true;
    case VersionFirst:
        if (!digit)
            return versionEnded();
        At = VersionDot;
        return true;
    case VersionDot:
        if (AChar != '.')
            return versionEnded();
        At = VersionDigits;
        return true;
    case VersionDigits:
        return digit || versionEnded();
    case AfterVersion: return afterVersion();
    case Question: return done(); // "?>" ends the declaration; anything else names no encoding
    case EncodingBlanks:
        if (blank)
            return true;
        if (AChar != 'e')
            return done();
        At = Encoding;
        Matched = 1;
        return true;
    case Encoding:
        if (AChar != unsigned("encoding"[Matched]))
            return done();
        if (++Matched == 8)
            At = EncodingEquals;
        return true;
    case EncodingEquals:
        if (blank)
            return true;
        if (AChar != '=')
            return done();
        At = EncodingValue;
        return true;
    case EncodingValue:
        if (blank)
            return true;
        if (!quote)
            return done();
        Quote = AChar;
        At = NameFirst;
        return true;
    case NameFirst:
        if (!letter)
            return done();
        At = NameRest;
        Name += char(AChar);
        return true;
    case NameRest:
        if (AChar == Quote) {
            QuoteIndex = index;
            return done();
        }
        if (!letter && !digit && AChar != '.' && AChar != '_' && AChar != '-') {
            Name.clear(); // not closed: no encoding
            return done();
        }
        if (Name.size() >= 100) {
            // No converter has such a name.
            Name.clear();
            TooLong = true;
            return done();
        }
        Name += char(AChar);
        return true;
    case Done: break;
    }
    return false;
}

TXMLAttributeLimit::TXMLAttributeLimit(int AMaxAttributes, bool AUtf8)
{
    FDocument.MaxAttributes = AMaxAttributes;
    if (AUtf8) {
        FUnit = 1;
        FDeclaration.At = TDeclaration::TAt::Done;
    }
}

void TXMLAttributeLimit::Decide()
{
    // The encoding libxml2 tells from a document's first bytes.
    FDetected = xmlDetectCharEncoding(FHead, 4);
    const TForm form = FormOf(FDetected);
    FUnit = form.Unit;
    FAsciiAt = form.AsciiAt;
    if (form.Ebcdic) {
        FUndecoded = true;
        FUndecodedEncoding = "EBCDIC";
    }
    FDeclarationPartSize = -int(MarkOf(FDetected, FHead));
}

bool TXMLAttributeLimit::Scan(const char* AData, std::size_t ASize)
{
    if (FExcess != TXMLExcess::None || FUndecoded)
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
        if (FUndecoded || !Head(FHead, 4) || !Units(FHead, 4))
            return false;
        bytes += taken;
        ASize -= taken;
    }
    if (!FDeclaration.Decided() && !Head(bytes, ASize))
        return false;
    return Units(bytes, ASize);
}

bool TXMLAttributeLimit::Head(const unsigned char* AData, std::size_t ASize)
{
    // The bytes of a byte order mark count below 0 in the unit gathered.
    const TForm form { FUnit, FAsciiAt };
    for (std::size_t i = 0; i < ASize && !FDeclaration.Decided(); ++i) {
        if (FDeclarationPartSize < 0) {
            ++FDeclarationPartSize;
            continue;
        }
        FDeclarationPart[FDeclarationPartSize++] = AData[i];
        if (FDeclarationPartSize < FUnit)
            continue;
        FDeclarationPartSize = 0;
        FDeclaration.Char(CharOf(form, FDeclarationPart));
    }
    return !FDeclaration.Decided() || Declared();
}

bool TXMLAttributeLimit::Declared()
{
    // Past the declaration libxml2 reads on as the scan does, unless it goes
    // through a converter that does not keep ASCII bytes as they stand.
    const std::string& name = FDeclaration.Name;
    if (name.empty() || (FUnit == 1 && AsciiAsItStands(name))
        || SwitchOf(FDetected, name, FDeclaration.TooLong) != TSwitch::Converter)
        return true;
    FUndecoded = true;
    FUndecodedEncoding = name;
    return false;
}

bool TXMLAttributeLimit::Units(const unsigned char* AData, std::size_t ASize)
{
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
    const TState before = FDocument.State;
    const TXMLExcess excess = FDocument.Step(AChar);
    const TState after = FDocument.State;
    if (after == TState::Open && before != TState::Open)
        FTagLine = FLine;
    if (excess != TXMLExcess::None) {
        FExcess = excess;
        return false;
    }
    // "<!" at the top level that starts no comment or CDATA section.
    if ((before == TState::Bang && after != TState::BangDash && after != TState::CData)
        || (before == TState::BangDash && after != TState::Comment))
        FDocumentType = true;
    return true;
}

TXMLExcess TXMLAttributeLimit::CountEntityText(const char* AText, std::size_t ASize, int AMaxAttributes, int& APeak)
{
    TMarkup text;
    text.MaxAttributes = AMaxAttributes;
    TXMLExcess excess = TXMLExcess::None;
    for (std::size_t i = 0; i < ASize && excess == TXMLExcess::None; ++i) {
        const auto c = static_cast<unsigned char>(AText[i]);
        excess = text.Step(c < 0x80 ? c : TMarkup::Other);
    }
    APeak = text.Peak;
    return excess;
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

bool NamespacesCounted(xmlParserCtxtPtr ACtxt, const xmlChar* ALocalName, const xmlChar* APrefix);

// Builds the element as libxml2's tree builder does, its attributes linked
// after the last one instead of after a walk from the first.
void StartElementLinear(void* ACtxt, const xmlChar* ALocalName, const xmlChar* APrefix, const xmlChar* AURI,
    int ANamespaces, const xmlChar** ANamespaceList, int AAttributes, int ADefaulted, const xmlChar** AAttributeList)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    if (!NamespacesCounted(ctxt, ALocalName, APrefix))
        return;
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

// An element type as the parser keys the defaults a document type gives
// it: its local name and prefix, both from the parser's dictionary.
using TElementType = std::pair<const xmlChar*, const xmlChar*>;

struct TElementTypeHash {
    std::size_t operator()(const TElementType& AType) const
    {
        const std::hash<const void*> hash;
        return hash(AType.first) * 31 + hash(AType.second);
    }
};

// What the parser declares while it reads a document, counted on the
// thread reading it: the default attributes each element type is given,
// the namespace declarations of the entities' texts, which count in scope
// of the document's own elements, and what the namespace declarations a
// document type gives by default cost where the parser applies them.
struct TDeclared {
    xmlParserCtxtPtr Top { nullptr }; // the document's context (an entity's text is parsed in one of its own)
    std::unordered_map<std::string, int> Defaults;
    int DocumentPeak { 0 }; // the most in scope of an element of the document's own markup
    int EntityPeaks { 0 };  // the entities' texts' most, added up
    // For each element type given namespace declarations by default, what
    // writing them out in its start tag would take (` xmlns:p="u"`); the
    // sum over the elements they were applied to, and the most it may come
    // to: the document's own bytes.
    std::unordered_map<TElementType, std::size_t, TElementTypeHash> NamespaceDefaults;
    std::size_t NamespaceDefaultsApplied { 0 };
    std::size_t NamespaceDefaultsBudget { 0 };
    xmlStructuredErrorFunc Errors { nullptr }; // the context's own handler of errors
    bool Stopped { false };                    // at the first fatal error (ErrorCounted)
    xmlError FirstFatal {};
    TXMLExcess Refused { TXMLExcess::None };
    int RefusedLine { 0 };
};
thread_local TDeclared* GDeclared = nullptr;

// Stops the parser at what passed a bound, on the line the document is read
// at (the parser may be reading a parameter entity's text, or an entity's
// text in a context of its own).
void Refuse(xmlParserCtxtPtr ACtxt, TXMLExcess AExcess)
{
    const xmlParserCtxtPtr top = GDeclared->Top;
    GDeclared->Refused = AExcess;
    GDeclared->RefusedLine = top->inputNr > 0 && top->inputTab[0] ? top->inputTab[0]->line : 1;
    ACtxt->wellFormed = 0;
    xmlStopParser(ACtxt);
}

// An attribute declaration's default namespace declaration: for "xmlns"
// and "xmlns:p", what its start tag would take written out; else 0.
std::size_t WrittenOutNamespace(const xmlChar* AName, const xmlChar* AValue)
{
    const auto* name = reinterpret_cast<const char*>(AName);
    if (std::strncmp(name, "xmlns", 5) != 0 || (name[5] != 0 && name[5] != ':'))
        return 0;
    // A blank before it, "=" and two quotes.
    return 4 + std::strlen(name) + std::size_t(xmlStrlen(AValue));
}

// The errors of a document whose type gives namespace declarations by
// default. Past a fatal error libxml2 reads on to the end, its calls to the
// tree builder off, to find more errors, and still applies the defaults to
// every element, where they are no longer counted: the first fatal error
// ends the reading instead, and is the error the context keeps (libxml2
// keeps its last). The parser stops at its next step (its own stop would
// move the input under the step that raised the error); what it raises
// on its way out is not the document's. Each error up to then goes where
// libxml2 would have sent it.
void ErrorCounted(void* AData, xmlErrorPtr AError)
{
    TDeclared& declared = *GDeclared;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(AError->ctxt);
    if (declared.Stopped) {
        if (ctxt)
            ctxt->instate = XML_PARSER_EOF;
        return;
    }
    if (AError->level == XML_ERR_FATAL && AError->domain == XML_FROM_PARSER && ctxt) {
        declared.Stopped = true;
        xmlCopyError(AError, &declared.FirstFatal);
        ctxt->instate = XML_PARSER_EOF;
        declared.Top->instate = XML_PARSER_EOF;
    }
    if (declared.Errors)
        declared.Errors(AData, AError);
    else if (xmlStructuredError)
        xmlStructuredError(xmlStructuredErrorContext, AError);
    else if (ctxt && AError->message) {
        if (const auto channel = AError->level == XML_ERR_WARNING ? ctxt->sax->warning : ctxt->sax->error)
            channel(AData, "%s", AError->message);
    }
}

void AttributeDeclCounted(void* ACtxt, const xmlChar* AElement, const xmlChar* AName, int AType, int ADefault,
    const xmlChar* AValue, xmlEnumerationPtr AValues)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    if (GDeclared && AValue && ADefault != XML_ATTRIBUTE_IMPLIED && ADefault != XML_ATTRIBUTE_REQUIRED) {
        if (++GDeclared->Defaults[reinterpret_cast<const char*>(AElement)] > MaxXMLDefaultAttributes) {
            xmlFreeEnumeration(AValues);
            Refuse(ctxt, TXMLExcess::DefaultAttributes);
            return;
        }
        if (const std::size_t written = WrittenOutNamespace(AName, AValue); written && ctxt->dict) {
            // The parser gives it to every element of the type, named as
            // in a start tag: the prefix before the first colon.
            const auto* element = reinterpret_cast<const char*>(AElement);
            const char* colon = element[0] == ':' ? nullptr : std::strchr(element, ':');
            const TElementType type = colon
                ? TElementType { xmlDictLookup(ctxt->dict, BAD_CAST(colon + 1), -1),
                      xmlDictLookup(ctxt->dict, AElement, int(colon - element)) }
                : TElementType { xmlDictLookup(ctxt->dict, AElement, -1), nullptr };
            GDeclared->NamespaceDefaults[type] += written;
            ctxt->sax->serror = ErrorCounted;
        }
    }
    xmlSAX2AttributeDecl(ACtxt, AElement, AName, AType, ADefault, AValue, AValues);
}

// Namespace declarations a document type gives by default are applied to
// each element of the type (libxml2 looks each up among those in scope,
// and where it is not, the tree builder makes the element a copy): each
// application costs what writing it out in the start tag would, and the
// applications may cost no more than the document's bytes. An element in
// the scope of more namespace declarations than the bound, those applied
// to it and around it included, is refused too. Both are counted before
// the element is built; false when the parser was stopped.
bool NamespacesCounted(xmlParserCtxtPtr ACtxt, const xmlChar* ALocalName, const xmlChar* APrefix)
{
    TDeclared* declared = GDeclared;
    if (!declared)
        return true;
    if (declared->Refused != TXMLExcess::None) {
        // Refused in an entity's text, parsed in a context of its own.
        xmlStopParser(ACtxt);
        return false;
    }
    if (!declared->NamespaceDefaults.empty()) {
        const auto found = declared->NamespaceDefaults.find({ ALocalName, APrefix });
        if (found != declared->NamespaceDefaults.end())
            declared->NamespaceDefaultsApplied += found->second;
    }
    if (declared->NamespaceDefaultsApplied > declared->NamespaceDefaultsBudget
        || ACtxt->nsNr / 2 > MaxXMLNamespaces) {
        Refuse(ACtxt, TXMLExcess::Namespaces);
        return false;
    }
    return true;
}

// A general entity's text is parsed as content where it is first used
// (also with substitution off), so it is counted as the parser hands it
// over, however it was written: in the document type, with character
// references, or in the text of a parameter entity.
void EntityDeclCounted(void* ACtxt, const xmlChar* AName, int AType, const xmlChar* APublicId,
    const xmlChar* ASystemId, xmlChar* AContent)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    if (GDeclared && AContent && AType != XML_INTERNAL_PARAMETER_ENTITY && AType != XML_EXTERNAL_PARAMETER_ENTITY) {
        int peak = 0;
        TXMLExcess excess = TXMLAttributeLimit::CountEntityText(
            reinterpret_cast<const char*>(AContent), std::size_t(xmlStrlen(AContent)), MaxXMLAttributes, peak);
        GDeclared->EntityPeaks = std::min(GDeclared->EntityPeaks + peak, MaxXMLNamespaces + 1);
        if (excess == TXMLExcess::None && GDeclared->DocumentPeak + GDeclared->EntityPeaks > MaxXMLNamespaces)
            excess = TXMLExcess::Namespaces;
        if (excess != TXMLExcess::None) {
            Refuse(ctxt, excess);
            return;
        }
    }
    xmlSAX2EntityDecl(ACtxt, AName, AType, APublicId, ASystemId, AContent);
}

} // namespace

// ---- decoding

namespace {

// Converts the bytes to UTF-8 onto AOut through libxml2's converter, up to
// the first it cannot read; the bytes converted. libxml2 hands a converter
// all it holds at once, so one with a state keeps it; so does this, in
// pieces only where libxml2's count of twice a piece would overflow.
std::size_t Convert(xmlCharEncodingHandlerPtr AHandler, const unsigned char* AData, std::size_t ASize, std::string& AOut)
{
    constexpr std::size_t Piece = std::size_t(1) << 28;
    xmlBufferPtr out = xmlBufferCreate();
    std::size_t done = 0;
    while (out && done < ASize) {
        const std::size_t take = std::min(Piece, ASize - done);
        xmlBufferPtr in = xmlBufferCreateStatic(const_cast<unsigned char*>(AData + done), take);
        if (!in)
            break;
        int converted = 1;
        while (in->use > 0 && converted > 0) {
            // Room for the widest character past twice the bytes, which
            // the converter is given: it converts as much as fits.
            xmlBufferEmpty(out);
            if (xmlBufferGrow(out, in->use * 2 + 16) < 0)
                break;
            converted = xmlCharEncInFunc(AHandler, out, in);
            AOut.append(reinterpret_cast<const char*>(xmlBufferContent(out)), std::size_t(xmlBufferLength(out)));
        }
        const std::size_t used = take - in->use;
        const bool last = done + take == ASize;
        xmlBufferFree(in);
        done += used;
        // A byte it cannot read, or a character cut short: at the end of a
        // piece it goes on in the next.
        if (converted < 0 || used == 0 || (used < take && last))
            break;
    }
    xmlBufferFree(out);
    return done;
}

std::size_t CharactersIn(const std::string& AUtf8)
{
    return std::size_t(std::count_if(
        AUtf8.begin(), AUtf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

TXMLDecoded DecodeXML(const char* AData, std::size_t ASize)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(AData);
    TXMLDecoded decoded;
    const int detected = ASize >= 4 ? xmlDetectCharEncoding(bytes, 4) : XML_CHAR_ENCODING_NONE;
    const TForm form = FormOf(detected);
    const std::size_t mark = ASize >= 4 ? MarkOf(detected, bytes) : 0;
    TXMLAttributeLimit::TDeclaration declaration;
    for (std::size_t at = mark; at + std::size_t(form.Unit) <= ASize && !declaration.Decided(); at += std::size_t(form.Unit))
        declaration.Char(CharOf(form, bytes + at));
    if (!declaration.Decided())
        declaration.Name.clear(); // a document that ends in its declaration names none
    decoded.Declared = declaration.Name;
    const TSwitch change = SwitchOf(detected, declaration.Name, declaration.TooLong);
    if (change == TSwitch::Unsupported) {
        decoded.Readable = false;
        return decoded;
    }
    auto convertRest = [&](std::size_t AFrom) {
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(declaration.Name.c_str());
        Convert(handler, bytes + AFrom, ASize - AFrom, decoded.Text);
        xmlCharEncCloseFunc(handler);
    };
    if (form.Unit == 1 && !form.Ebcdic) {
        // Read as UTF-8 up to the declaration's closing quote, the rest
        // through the converter it names.
        const std::size_t at = mark + declaration.QuoteIndex + 1;
        decoded.Text.assign(AData, change == TSwitch::Converter ? at : ASize);
        if (change == TSwitch::Converter)
            convertRest(at);
        return decoded;
    }
    // Read through the converter of the first bytes' encoding: a first
    // line of 45 characters, then the rest through the one the declaration
    // names if the character after the name's closing quote was in that
    // line; else all of it.
    xmlCharEncodingHandlerPtr first = xmlGetCharEncodingHandler(xmlCharEncoding(detected));
    if (!first) {
        decoded.Readable = false;
        return decoded;
    }
    const unsigned char* text = bytes + mark;
    const std::size_t size = ASize - mark;
    const std::size_t line = std::min(size, std::size_t(45 * form.Unit));
    const std::size_t read = Convert(first, text, line, decoded.Text);
    if (change == TSwitch::Converter && declaration.QuoteIndex + 1 < CharactersIn(decoded.Text)) {
        convertRest(mark + read);
    } else {
        decoded.Text.clear();
        Convert(first, text, size, decoded.Text);
    }
    xmlCharEncCloseFunc(first);
    return decoded;
}

// ---- reading

namespace {

// ADocumentPeak: the most namespace declarations in scope of an element of
// the document's own markup, as counted before.
TXMLTree Parse(xmlParserCtxtPtr ACtxt, const char* AData, int ASize, const char* AEncoding, int AOptions,
    int ADocumentPeak)
{
    xmlSAXHandler& sax = *ACtxt->sax;
    const auto startElement = std::exchange(sax.startElementNs, StartElementLinear);
    const auto attributeDecl = std::exchange(sax.attributeDecl, AttributeDeclCounted);
    const auto entityDecl = std::exchange(sax.entityDecl, EntityDeclCounted);
    TDeclared declared;
    declared.Top = ACtxt;
    declared.Errors = sax.serror;
    declared.DocumentPeak = ADocumentPeak;
    declared.NamespaceDefaultsBudget = std::size_t(ASize > 0 ? ASize : 0);
    TDeclared* outer = std::exchange(GDeclared, &declared);
    TXMLTree tree;
    tree.Doc = xmlCtxtReadMemory(ACtxt, AData, ASize, nullptr, AEncoding, AOptions);
    GDeclared = outer;
    sax.startElementNs = startElement;
    sax.attributeDecl = attributeDecl;
    sax.entityDecl = entityDecl;
    sax.serror = declared.Errors;
    if (declared.Stopped) {
        xmlCopyError(&declared.FirstFatal, &ACtxt->lastError);
        ACtxt->errNo = declared.FirstFatal.code;
        xmlResetError(&declared.FirstFatal);
    }
    if (declared.Refused != TXMLExcess::None) {
        xmlFreeDoc(tree.Doc);
        return { nullptr, declared.Refused, declared.RefusedLine, {} };
    }
    return tree;
}

} // namespace

TXMLTree ReadXMLTree(
    xmlParserCtxtPtr ACtxt, const char* AData, int ASize, bool AUtf8, int AOptions, bool ARefuseDocumentType)
{
    const std::size_t size = std::size_t(ASize > 0 ? ASize : 0);
    TXMLAttributeLimit limit(MaxXMLAttributes, AUtf8);
    const bool counted = limit.Scan(AData, size);
    if (ARefuseDocumentType && limit.HasDocumentType())
        return { nullptr, TXMLExcess::None, 0, {}, true };
    if (counted)
        return Parse(ACtxt, AData, ASize, AUtf8 ? "UTF-8" : nullptr, AOptions, limit.NamespacePeak());
    if (!limit.Undecoded())
        return { nullptr, limit.Excess(), limit.Line(), {} };
    // Counted and parsed as the UTF-8 libxml2 would read.
    const TXMLDecoded decoded = DecodeXML(AData, size);
    if (!decoded.Readable || decoded.Text.size() > std::size_t(INT_MAX))
        return { nullptr, TXMLExcess::None, 0, decoded.Declared.empty() ? limit.UndecodedEncoding() : decoded.Declared };
    TXMLAttributeLimit again(MaxXMLAttributes, true);
    const bool decodedCounted = again.Scan(decoded.Text.data(), decoded.Text.size());
    if (ARefuseDocumentType && again.HasDocumentType())
        return { nullptr, TXMLExcess::None, 0, {}, true };
    if (!decodedCounted)
        return { nullptr, again.Excess(), again.Line(), {} };
    TXMLTree tree
        = Parse(ACtxt, decoded.Text.data(), int(decoded.Text.size()), "UTF-8", AOptions, again.NamespacePeak());
    if (tree.Doc) {
        // The document keeps the encoding it declares, as read from its bytes.
        xmlFree(const_cast<xmlChar*>(tree.Doc->encoding));
        tree.Doc->encoding = decoded.Declared.empty() ? nullptr : xmlStrdup(BAD_CAST decoded.Declared.c_str());
    }
    return tree;
}

TXMLTree ReadXMLTree(const char* AData, int ASize, int AOptions, bool ARefuseDocumentType)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return {};
    const TXMLTree tree = ReadXMLTree(ctxt, AData, ASize, false, AOptions, ARefuseDocumentType);
    xmlFreeParserCtxt(ctxt);
    return tree;
}
