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
//   and namespace declarations in the bytes before the parser reads them,
//   ReadXMLTree counts the default attributes as they are declared.

#include <cstddef>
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
// read: the document's own markup and that of the replacement text of the
// entities its document type declares (their character references decoded),
// in the character width the document's first bytes show (8-bit encodings
// such as UTF-8, UTF-16 and UCS-4 in either byte order; EBCDIC is not
// counted). The declarations in the text of every entity count as in scope
// of every element of the document, as entities may nest wherever they are
// used.
class TXMLAttributeLimit {
public:
    explicit TXMLAttributeLimit(int AMaxAttributes = MaxXMLAttributes) { FDocument.MaxAttributes = AMaxAttributes; }

    // Reads the next bytes; false from the first start tag past a bound on.
    bool Scan(const char* AData, std::size_t ASize);
    TXMLExcess Excess() const { return FExcess; }
    // The line of the start tag that passed a bound (lines counted in the
    // document, also for a tag inside an entity's text).
    int Line() const { return FTagLine; }
    // Whether the bytes so far began a document type declaration.
    bool HasDocumentType() const { return FDocumentType; }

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
        // count), and the sum of those; the most in scope of any element,
        // and the declarations counted in scope of every element besides.
        int Depth { 0 };
        std::vector<std::pair<int, int>> Scopes;
        int InScope { 0 };
        int Peak { 0 };
        int Inherited { 0 };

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
    bool Units(const unsigned char* AData, std::size_t ASize);
    const unsigned char* Skip(const unsigned char* AFrom, const unsigned char* AEnd);
    bool Character(unsigned AChar);
    bool LiteralCharacter(unsigned AChar);
    bool Stepped(TMarkup& AMarkup, unsigned AChar);

    unsigned char FHead[4] {};
    int FHeadSize { 0 };
    int FUnit { 0 };     // bytes a character takes; 0 until known, -1 not counted
    int FAsciiAt { 0 };  // the byte of a unit that holds an ASCII character
    unsigned char FPart[4] {};
    int FPartSize { 0 };
    int FLine { 1 };
    int FTagLine { 0 };
    TXMLExcess FExcess { TXMLExcess::None };
    bool FDocumentType { false };
    TMarkup FDocument;
    TMarkup FEntity;     // the replacement text of the literal being read
    char FReference[12] {};
    int FReferenceSize { -1 }; // -1: not in a reference
};

struct TXMLTree {
    xmlDocPtr Doc { nullptr };  // null when refused or not well-formed; the caller frees it
    TXMLExcess Refused { TXMLExcess::None };
    int RefusedLine { 0 };      // of the start tag or declaration refused
};

// Reads a document held in memory as xmlCtxtReadMemory does (the context
// keeps the parser's errors) into the tree libxml2 builds, each element's
// attributes linked in linear time. The context's handlers must be
// libxml2's tree builder's.
TXMLTree ReadXMLTree(xmlParserCtxtPtr ACtxt, const char* AData, int ASize, const char* AEncoding, int AOptions);
// The same with a context of its own, as xmlReadMemory does.
TXMLTree ReadXMLTree(const char* AData, int ASize, int AOptions);
