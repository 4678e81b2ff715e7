#pragma once
// Reading untrusted XML into libxml2 trees, the one way every reader of it
// takes (the XML DOM, the workbook and document readers and patchers).
// libxml2 2.9 spends time that grows with the square of what a document
// holds in a few places around attributes:
// - its tree builder links each new attribute after walking the ones before
//   it (40,000 attributes took 14 s). ReadXMLTree builds an element of more
//   than a few attributes itself, as the tree builder does, linking each
//   after the last one. libxml2's streaming reader builds them the same
//   slow way and cannot be reached: the workbook reader takes at most
//   MaxXMLStreamedAttributes in an element.
// - its parser compares each attribute's name with every earlier one of the
//   same start tag (40,000 attributes take 0.35 s, 80,000 four times that),
//   looks a namespace up among all declarations in scope for every element
//   and prefixed attribute, and compares each default attribute a document
//   type gives an element with the element's other attributes, for every
//   such element. None of this can be reached from outside the parser, so
//   what makes it large is refused: TXMLAttributeLimit counts attributes
//   and namespace declarations in the document's bytes before the parser
//   reads them; ReadXMLTree counts those of each entity's replacement text
//   and the default attributes as the parser declares them, whatever
//   declared them (the document type, or a parameter entity's text).
// - namespace declarations a document type gives by default are applied to
//   every element of the type: looked up among those in scope and, where
//   not there, copied into the element by the tree builder. ReadXMLTree
//   counts them at each element before it is built: in scope as the parser
//   holds them, and each application as if written out in the start tag,
//   no more in all than the document's bytes.
// The counting has to read what libxml2 reads. It reads bytes as they stand
// in UTF-8 and the other encodings whose bytes below 0x80 are ASCII, and
// in UTF-16 and UCS-4; libxml2 reads an EBCDIC document, or the rest of one
// that declares UTF-7, Shift_JIS and the like, through a converter.
// ReadXMLTree decodes such a document first, as libxml2 would, and counts
// and parses the UTF-8 it gets.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/rtl/String.h"

// More than any real document holds. Namespace declarations count as
// attributes. libxml2 compares the names of 10,000 attributes in about
// 25 ms; with 1,000 declarations in scope an element of four bytes parses
// five times slower than with none, with 32 defaults four times slower.
// In a streamed element libxml2 walks those before each attribute: 256 in
// the processor's first-level cache take a few microseconds.
constexpr int MaxXMLAttributes = 10000;        // in one start tag
constexpr int MaxXMLStreamedAttributes = 256;  // in one start tag libxml2's streaming reader reads
constexpr int MaxXMLNamespaces = 1000;         // declared in scope of an element, its own included
constexpr int MaxXMLDefaultAttributes = 32;    // a document type gives an element type

// What a document holds too much of, in words for the readers' messages
// ("an element with more than 10000 attributes").
enum class TXMLExcess { None, Attributes, Namespaces, DefaultAttributes };
String XMLExcessText(TXMLExcess AExcess, int AMaxAttributes = MaxXMLAttributes);

// Counts the attributes of each start tag and the namespace declarations in
// scope of each element in a document's bytes, fed in pieces as they are
// read: the document's own markup (a document type's literals are passed
// over), in the character width the document's first bytes show (UTF-8 and
// the other encodings whose bytes below 0x80 are ASCII, UTF-16 and UCS-4 in
// either byte order). The scan stops where libxml2 would read the bytes
// through a converter (Undecoded). An entity's replacement text is counted
// apart, as the parser declares it (CountEntityText): a declaration may
// come from a parameter entity's text, which only the parser expands.
class TXMLAttributeLimit {
public:
    // AUtf8: the bytes are read as UTF-8 whatever they begin with or declare
    // (the parser is told so).
    explicit TXMLAttributeLimit(int AMaxAttributes = MaxXMLAttributes, bool AUtf8 = false);

    // Reads the next bytes; false from the first start tag past a bound on,
    // or from where the bytes are to be decoded.
    bool Scan(const char* AData, std::size_t ASize);
    TXMLExcess Excess() const { return FExcess; }
    // The line of the start tag that passed a bound.
    int Line() const { return FTagLine; }
    // The most namespace declarations in scope of any element so far.
    int NamespacePeak() const { return FDocument.Peak; }
    // Whether the bytes so far began a document type declaration.
    bool HasDocumentType() const { return FDocumentType; }
    // Whether the scan stopped where libxml2 goes on through a converter:
    // an EBCDIC document, or what follows a declaration of an encoding whose
    // bytes are not read as they stand. Such a document is counted once
    // decoded (DecodeXML).
    bool Undecoded() const { return FUndecoded; }
    // That encoding, as the document names it ("EBCDIC" for one that
    // names none).
    const std::string& UndecodedEncoding() const { return FUndecodedEncoding; }

    // What libxml2 reads of an XML declaration: whether it names an
    // encoding and which, and where the name's closing quote ends. Fed the
    // characters from the document's first on (after a byte order mark
    // libxml2 skips); characters past ASCII as TMarkup::Other.
    struct TDeclaration {
        enum class TAt : unsigned char { Open, OpenBlank, VersionBlanks, Version, VersionEquals, VersionValue,
            VersionFirst, VersionDot, VersionDigits, AfterVersion, Question, EncodingBlanks, Encoding,
            EncodingEquals, EncodingValue, NameFirst, NameRest, Done };
        TAt At { TAt::Open };
        int Matched { 0 };
        unsigned Quote { 0 };
        std::string Name;       // the encoding named; empty if none
        bool TooLong { false }; // a name longer than any encoding's
        std::size_t Chars { 0 };     // characters read
        std::size_t QuoteIndex { 0 }; // of the name's closing quote

        // Reads the next character; false once the declaration is read.
        bool Char(unsigned AChar);
        bool Decided() const { return At == TAt::Done; }
    };

    // Counts the markup of an entity's replacement text as the parser
    // declares it (UTF-8, character references replaced, parameter entity
    // references expanded): Attributes for a start tag of more than
    // AMaxAttributes, Namespaces for an element in the scope of more than
    // MaxXMLNamespaces of the text's own declarations. APeak gets the most
    // in scope of any of its elements: the text may be used inside any
    // element, and inside the text of other entities used there.
    static TXMLExcess CountEntityText(const char* AText, std::size_t ASize, int AMaxAttributes, int& APeak);

private:
    // The markup of a document or of an entity's replacement text, one
    // character at a time (characters past ASCII as Other).
    struct TMarkup {
        static constexpr unsigned Other = 0x100;
        enum class TState : unsigned char { Text, Open, Tag, Value, Close, PI, PIEnd, Bang, BangDash, Comment, CData,
            Decl, Subset, SubsetOpen, SubsetBang, SubsetBangDash, SubsetDecl, Literal };
        TState State { TState::Text };
        TState Return { TState::Text }; // where a literal of a declaration ends
        unsigned Quote { 0 };
        int Run { 0 };        // dashes before a comment's end, brackets before a CDATA section's end
        bool InSubset { false };
        int MaxAttributes { MaxXMLAttributes };
        // The start tag being read: its attributes, its namespace
        // declarations and the first characters of the name being read.
        int Attributes { 0 };
        int Declarations { 0 };
        char Name[6] {};
        int NameSize { 0 };
        bool NameEnded { false };
        bool Slash { false };
        // Elements open and the declarations they made (nesting depth,
        // count), and the sum of those; the most in scope of any element.
        int Depth { 0 };
        std::vector<std::pair<int, int>> Scopes;
        int InScope { 0 };
        int Peak { 0 };

        TXMLExcess Step(unsigned AChar);
        TState Outside() const { return InSubset ? TState::Subset : TState::Text; }
        TXMLExcess TagChar(unsigned AChar);
        // A character of a start tag but a quote or its end.
        void NameChar(unsigned AChar)
        {
            Slash = AChar == '/';
            if (AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n' || AChar == '=') {
                NameEnded = NameSize > 0;
                return;
            }
            if (NameEnded) {
                NameSize = 0;
                NameEnded = false;
            }
            if (NameSize < int(sizeof Name))
                Name[NameSize++] = char(AChar);
        }
        TXMLExcess TagEnded(bool AEmpty);
        void EndTagEnded();
    };

    void Decide();
    bool Head(const unsigned char* AData, std::size_t ASize);
    bool Declared();
    bool Units(const unsigned char* AData, std::size_t ASize);
    const unsigned char* Skip(const unsigned char* AFrom, const unsigned char* AEnd);
    bool Character(unsigned AChar);

    unsigned char FHead[4] {};
    int FHeadSize { 0 };
    int FDetected { 0 }; // the xmlCharEncoding libxml2 tells from the first bytes
    int FUnit { 0 };     // bytes a character takes; 0 until known
    int FAsciiAt { 0 };  // the byte of a unit that holds an ASCII character
    unsigned char FPart[4] {};
    int FPartSize { 0 };
    // The XML declaration, read until libxml2 is known to switch encodings
    // or not: its characters (a unit's bytes gathered, a byte order mark
    // skipped).
    TDeclaration FDeclaration;
    unsigned char FDeclarationPart[4] {};
    int FDeclarationPartSize { 0 };
    bool FUndecoded { false };
    std::string FUndecodedEncoding;
    int FLine { 1 };
    int FTagLine { 0 };
    TXMLExcess FExcess { TXMLExcess::None };
    bool FDocumentType { false };
    TMarkup FDocument;
};

// A document as libxml2 reads it, in UTF-8: in the encoding its first
// bytes show, switched where its declaration names another, each part
// through libxml2's own converter, up to the first byte a converter cannot
// read. Declared is the encoding the declaration names.
struct TXMLDecoded {
    std::string Text;
    std::string Declared;
    bool Readable { true }; // false: an encoding libxml2 has no converter for
};
TXMLDecoded DecodeXML(const char* AData, std::size_t ASize);

struct TXMLTree {
    xmlDocPtr Doc { nullptr };  // null when refused or not well-formed; the caller frees it
    TXMLExcess Refused { TXMLExcess::None };
    // Of the start tag or declaration refused; for an entity's text, of its
    // declaration (where the parameter entity that declares it is used).
    int RefusedLine { 0 };
    std::string Unreadable;     // the encoding of a document that cannot be decoded
    bool DocumentType { false }; // refused unread: it has a document type declaration
};

// Reads a document held in memory as xmlCtxtReadMemory does (the context
// keeps the parser's errors) into the tree libxml2 builds, each element's
// attributes linked in linear time; AUtf8 as the encoding "UTF-8" given to
// libxml2 (the bytes read as UTF-8 whatever they declare). The context's
// handlers must be libxml2's tree builder's. ARefuseDocumentType: a
// document with a document type declaration, in whatever encoding, is
// refused before the parser reads any of it.
TXMLTree ReadXMLTree(
    xmlParserCtxtPtr ACtxt, const char* AData, int ASize, bool AUtf8, int AOptions, bool ARefuseDocumentType = false);
// The same with a context of its own, as xmlReadMemory does.
TXMLTree ReadXMLTree(const char* AData, int ASize, int AOptions, bool ARefuseDocumentType = false);
