#pragma once
// XML documents written in the encodings libxml2 reads on this machine:
// the ways the readers' bounds could be looked past if they were counted
// in the bytes as they stand.

#include <string>
#include <vector>

#include "tests/support/Iconv.h"

namespace testsupport {

struct TXMLEncoding {
    const char* Name;
    const char* Declares { nullptr };      // the encoding the declaration names; none if null
    const char* DeclarationIn { nullptr }; // the declaration line's encoding; ASCII if null
    const char* Converter { "UTF-8" };     // the body's (iconv's names, or UCS-4-2143, UCS-4-3412, SCSU)
    std::string Mark {};                   // bytes before the declaration
    int Line { 0 };                        // the declaration line padded to this many characters
    bool Reads { true };                   // libxml2 reads an ordinary document so written
    const char* Sample { "\xC3\xA9" };   // characters past ASCII it holds
};

const std::vector<TXMLEncoding>& XMLEncodings();

// The document: its declaration on the first line, then the UTF-8 body, in
// the encoding; empty where the encoding cannot hold the body.
std::string XMLInEncoding(const TXMLEncoding& AEncoding, const std::string& ABody);

// Every encoding iconv converts on this machine, by its main name (the
// C library's own and its modules'); empty where the list of modules is
// not found.
std::vector<std::string> IconvEncodings();

// A document type for the root ARoot that declares the general entity "e"
// of the text AMarkup inside the text of the parameter entity "p": the
// markup is in no literal of the document's own, only the parser expanding
// "%p;" declares it. AMarkup holds no "&" or "%".
std::string EntityThroughParameterEntity(const std::string& ARoot, const std::string& AMarkup);

// An attribute list declaration giving the element type AElement the
// namespace declarations xmlns:<APrefix>0='<AName>0', ... by default, as
// many as ACount.
std::string NamespacesByDefault(
    const std::string& AElement, int ACount, const std::string& APrefix = "p", const std::string& AName = "urn:");

} // namespace testsupport
