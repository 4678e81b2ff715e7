#pragma once
// Reading untrusted XML into libxml2 trees, the one way every reader of it
// takes (the XML DOM, the workbook and document readers and patchers).
// libxml2 2.9 spends time that grows with the square of an element's
// attributes in two places:
// - its tree builder links each new attribute after walking the ones before
//   it (40,000 attributes took 14 s). While a TXMLAttributeAppend is alive,
//   an element's list starts at its newest attribute while libxml2 builds
//   it, so the walk is one step, and gets its first attribute back at once;
//   the tree is libxml2's own, built by libxml2's own code.
// - its parser compares each attribute's name with every earlier one of the
//   same start tag, inside a function nothing outside can reach (40,000
//   attributes take 0.35 s, 80,000 four times that). TXMLAttributeLimit
//   counts the attributes of every start tag in the bytes before the parser
//   reads them, so a start tag of more than MaxXMLAttributes is refused.

#include <cstddef>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/rtl/String.h"

// More attributes than any real element holds (namespace declarations count
// as attributes); libxml2 compares the names of this many in about 25 ms.
constexpr int MaxXMLAttributes = 10000;

// "an element with more than 10000 attributes", for the readers' messages.
String XMLAttributeLimitText();

// Counts the attributes of each start tag in a document's bytes, fed in
// pieces as they are read: the document's own start tags and those of the
// replacement text of the entities its document type declares (their
// character references decoded), in the character width the document's
// first bytes show (8-bit encodings such as UTF-8, UTF-16 and UCS-4 in
// either byte order; EBCDIC is not counted).
class TXMLAttributeLimit {
public:
    // Reads the next bytes; false from the first start tag holding more
    // than MaxXMLAttributes attributes on.
    bool Scan(const char* AData, std::size_t ASize);
    bool Exceeded() const { return FExceeded; }
    // The line of the start tag that passed the bound (lines counted in the
    // document, also for a tag inside an entity's text).
    int Line() const { return FTagLine; }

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
        int Attributes { 0 }; // of the start tag being read
        bool InSubset { false };
        // False when a start tag passes the bound.
        bool Step(unsigned AChar);
        TState Outside() const { return InSubset ? TState::Subset : TState::Text; }
    };

    void Decide();
    bool Units(const unsigned char* AData, std::size_t ASize);
    bool Character(unsigned AChar);
    bool LiteralCharacter(unsigned AChar);
    bool EntityCharacter(unsigned AChar);

    unsigned char FHead[4] {};
    int FHeadSize { 0 };
    int FUnit { 0 };     // bytes a character takes; 0 until known, -1 not counted
    int FAsciiAt { 0 };  // the byte of a unit that holds an ASCII character
    unsigned char FPart[4] {};
    int FPartSize { 0 };
    int FLine { 1 };
    int FTagLine { 0 };
    bool FExceeded { false };
    TMarkup FDocument;
    TMarkup FEntity;     // the replacement text of the literal being read
    char FReference[12] {};
    int FReferenceSize { -1 }; // -1: not in a reference
};

// While alive, libxml2 links each attribute it builds on this thread after
// the element's last one in one step. The element gets its list back
// whole when the next element gets an attribute, at Settle and at the end.
class TXMLAttributeAppend {
public:
    TXMLAttributeAppend();
    ~TXMLAttributeAppend();
    TXMLAttributeAppend(const TXMLAttributeAppend&) = delete;
    TXMLAttributeAppend& operator=(const TXMLAttributeAppend&) = delete;

    // Gives the element being built its list back; a streaming reader
    // calls it after each step, before it reads a node.
    static void Settle();

private:
    xmlRegisterNodeFunc FPrevious { nullptr };
    xmlRegisterNodeFunc FChained { nullptr };
};

struct TXMLTree {
    xmlDocPtr Doc { nullptr }; // null when refused or not well-formed; the caller frees it
    int RefusedLine { 0 };     // > 0: refused unread, a start tag on this line holds too many attributes
};

// Reads a document held in memory as xmlCtxtReadMemory does (the context
// keeps the parser's errors), each element's attributes linked in linear
// time. The context's start-element handler must be libxml2's tree builder.
TXMLTree ReadXMLTree(xmlParserCtxtPtr ACtxt, const char* AData, int ASize, const char* AEncoding, int AOptions);
// The same with a context of its own, as xmlReadMemory does.
TXMLTree ReadXMLTree(const char* AData, int ASize, int AOptions);
