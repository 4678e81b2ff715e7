/*
 * Builds test documents in many encodings. A fixed table gives, for each encoding, how the
 * document is declared, marked and converted. A scan of the C library's iconv module lists names
 * every encoding that can be converted. XMLInEncoding converts the declaration line and the body
 * separately through Converted, which also supplies the SCSU form and two UCS-4 byte orders, and
 * gives an empty document when a conversion yields nothing. Two further helpers write document
 * types whose markup appears only after entity expansion, or that declare many namespaces by
 * default.
 */
#include "tests/support/XMLEncodings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace testsupport {

// The table is built once, on the first call, and shared by every caller; fields an entry leaves
// out keep TXMLEncoding's defaults: a UTF-8 body, the default sample, and readable.
const std::vector<TXMLEncoding>& XMLEncodings()
{
    // Read as they stand, the ones whose bytes below 0x80 are ASCII; then
    // those libxml2 tells from the first bytes; then those it reads through
    // a converter after an ASCII declaration; then the ones it cannot read.
    static const std::vector<TXMLEncoding> encodings = {
        { .Name = "UTF-8", .Declares = "UTF-8" },
        { .Name = "UTF-8, no declaration, byte order mark", .Mark = "\xEF\xBB\xBF" },
        { .Name = "ISO-8859-1", .Declares = "ISO-8859-1", .Converter = "ISO-8859-1" },
        { .Name = "ISO-8859-15", .Declares = "ISO-8859-15", .Converter = "ISO-8859-15" },
        { .Name = "ISO-8859-7", .Declares = "ISO-8859-7", .Converter = "ISO-8859-7", .Sample = "\xCE\xB1" },
        { .Name = "windows-1252", .Declares = "windows-1252", .Converter = "CP1252" },
        { .Name = "KOI8-R", .Declares = "KOI8-R", .Converter = "KOI8-R", .Sample = "\xD0\xB6" },
        { .Name = "US-ASCII", .Declares = "US-ASCII", .Converter = "US-ASCII", .Sample = "" },
        { .Name = "EUC-JP", .Declares = "EUC-JP", .Converter = "EUC-JP", .Sample = "\xE6\x97\xA5" },
        { .Name = "UTF-16LE", .Declares = "UTF-16", .DeclarationIn = "UTF-16LE", .Converter = "UTF-16LE",
            .Mark = "\xFF\xFE" },
        { .Name = "UTF-16BE", .Declares = "UTF-16", .DeclarationIn = "UTF-16BE", .Converter = "UTF-16BE",
            .Mark = "\xFE\xFF" },
        { .Name = "UTF-16LE, no byte order mark", .Declares = "UTF-16", .DeclarationIn = "UTF-16LE",
            .Converter = "UTF-16LE" },
        { .Name = "UTF-16BE, no byte order mark", .Declares = "UTF-16", .DeclarationIn = "UTF-16BE",
            .Converter = "UTF-16BE" },
        { .Name = "UTF-16LE declaring UCS-2", .Declares = "UCS-2", .DeclarationIn = "UTF-16LE", .Converter = "UTF-16LE",
            .Mark = "\xFF\xFE" },
        { .Name = "UCS-4BE", .DeclarationIn = "UCS-4BE", .Converter = "UCS-4BE" },
        { .Name = "EBCDIC IBM037", .Declares = "IBM037", .DeclarationIn = "IBM037", .Converter = "IBM037" },
        // libxml2 reads an EBCDIC document's first 45 bytes as EBCDIC-US,
        // in which these code pages' "!" and "[" are other characters: a
        // declaration line that long keeps a document type readable.
        { .Name = "EBCDIC IBM500", .Declares = "IBM500", .DeclarationIn = "IBM500", .Converter = "IBM500", .Line = 48 },
        { .Name = "EBCDIC IBM1047", .Declares = "IBM1047", .DeclarationIn = "IBM1047", .Converter = "IBM1047" },
        { .Name = "EBCDIC IBM273", .Declares = "IBM273", .DeclarationIn = "IBM273", .Converter = "IBM273", .Line = 48 },
        // Read as EBCDIC-US, which has no "[".
        { .Name = "EBCDIC, no declaration", .DeclarationIn = "IBM037", .Converter = "IBM037", .Reads = false,
            .Sample = "" },
        { .Name = "UTF-7", .Declares = "UTF-7", .Converter = "UTF-7" },
        { .Name = "UTF-7 after a byte order mark", .Declares = "UTF-7", .Converter = "UTF-7", .Mark = "\xEF\xBB\xBF" },
        { .Name = "Shift_JIS", .Declares = "Shift_JIS", .Converter = "SHIFT_JIS", .Sample = "\xE3\x81\x9E" },
        { .Name = "Big5", .Declares = "Big5", .Converter = "BIG5", .Sample = "\xE6\x97\xA5" },
        { .Name = "GB18030", .Declares = "GB18030", .Converter = "GB18030", .Sample = "\xE6\x97\xA5" },
        { .Name = "ISO-2022-JP", .Declares = "ISO-2022-JP", .Converter = "ISO-2022-JP", .Sample = "\xE3\x81\x9E" },
        { .Name = "windows-1258", .Declares = "windows-1258", .Converter = "CP1258", .Sample = "a\xCC\x81" },
        { .Name = "SCSU", .Declares = "SCSU", .Converter = "SCSU" },
        { .Name = "UTF-16LE first line, ISO-8859-1 after it", .Declares = "ISO-8859-1", .DeclarationIn = "UTF-16LE",
            .Converter = "ISO-8859-1", .Mark = "\xFF\xFE", .Line = 45 },
        { .Name = "UCS-4LE", .DeclarationIn = "UCS-4LE", .Converter = "UCS-4LE", .Reads = false },
        { .Name = "UCS-4 2143", .DeclarationIn = "UCS-4-2143", .Converter = "UCS-4-2143", .Reads = false },
        { .Name = "UCS-4 3412", .DeclarationIn = "UCS-4-3412", .Converter = "UCS-4-3412", .Reads = false },
    };
    return encodings;
}

std::vector<std::string> IconvEncodings()
{
    namespace fs = std::filesystem;
    std::set<std::string> names;
    // Only the first of these folders whose lists name any module is used; later folders are not
    // read.
    for (const char* dir : { "/usr/lib/x86_64-linux-gnu/gconv", "/usr/lib/aarch64-linux-gnu/gconv", "/usr/lib64/gconv",
             "/usr/lib/gconv" }) {
        // Both the main list and every file in its drop-in folder are read; a missing folder sets
        // error and iterates nothing instead of throwing.
        std::vector<fs::path> lists { fs::path(dir) / "gconv-modules" };
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "gconv-modules.d", error))
            lists.push_back(entry.path());
        for (const fs::path& list : lists) {
            std::ifstream in(list);
            for (std::string line; std::getline(in, line);) {
                // "module FROM// INTERNAL file cost": a module that reads FROM.
                std::istringstream words(line);
                std::string word, from, to;
                // A line needs at least three words to count, e.g. "module ISO-8859-2// INTERNAL
                // ISO8859-2 1" adds ISO-8859-2, while a line converting from INTERNAL is skipped.
                if (words >> word >> from >> to && word == "module" && to == "INTERNAL" && from.ends_with("//"))
                    names.insert(from.substr(0, from.size() - 2));
            }
        }
        if (!names.empty())
            break;
    }
    // With no module list found, the built-in names are not added either, so the caller gets an
    // empty list.
    if (names.empty())
        return {};
    // These names are the C library's own rather than listed as modules, so they are added by
    // hand.
    for (const char* own : { "UTF-8", "UCS-2", "UCS-2LE", "UCS-4", "UCS-4LE", "ANSI_X3.4-1968", "ISO-8859-1" })
        names.insert(own);
    // The set gives the names sorted and without duplicates.
    return { names.begin(), names.end() };
}

namespace {

// Converts UTF-8 text to the named encoding, producing three names itself from an iconv
// conversion; an empty result from Iconv passes through to signal failure.
std::string Converted(const std::string& AUtf8, const std::string& AEncoding)
{
    if (AEncoding == "SCSU") {
        // Switched to its Unicode mode: UTF-16BE.
        const std::string units = Iconv(AUtf8, "UTF-16BE");
        // An empty conversion stays empty so the caller still sees the failure; otherwise the
        // mode-switch byte goes before the units.
        return units.empty() ? units : "\x0F" + units;
    }
    if (AEncoding == "UCS-4-2143" || AEncoding == "UCS-4-3412") {
        std::string units = Iconv(AUtf8, "UCS-4BE");
        // Each row maps output byte k of a 4-byte big-endian unit to source byte to[k]: with 2143,
        // bytes A B C D become B A D C; with 3412, they become C D A B.
        const int order[2][4] = { { 1, 0, 3, 2 }, { 2, 3, 0, 1 } };
        const int* to = order[AEncoding == "UCS-4-3412"];
        for (std::size_t i = 0; i + 4 <= units.size(); i += 4) {
            // The unit is copied first because its bytes are overwritten in place.
            const std::string unit = units.substr(i, 4);
            for (int k = 0; k < 4; ++k)
                units[i + std::size_t(k)] = unit[std::size_t(to[k])];
        }
        return units;
    }
    return Iconv(AUtf8, AEncoding.c_str());
}

} // namespace

std::string XMLInEncoding(const TXMLEncoding& AEncoding, const std::string& ABody)
{
    // With DeclarationIn but no Declares, the declaration names no encoding, so the parser must
    // tell it from the first bytes; with neither set, there is no declaration line.
    std::string line = AEncoding.Declares ? std::string("<?xml version=\"1.0\" encoding=\"") + AEncoding.Declares + "\""
                                          : std::string(AEncoding.DeclarationIn ? "<?xml version=\"1.0\"" : "");
    if (!line.empty()) {
        line.append(std::max(0, AEncoding.Line - int(line.size()) - 3), ' ');
        line += "?>\n";
    }
    // The declaration goes through its own encoding, which may differ from the body's, as with a
    // UTF-16LE first line over an ISO-8859-1 body.
    const std::string head = AEncoding.DeclarationIn ? Converted(line, AEncoding.DeclarationIn) : line;
    const std::string body = Converted(ABody, AEncoding.Converter);
    // An empty head from a non-empty line means the declaration could not be converted; either
    // failure yields an empty document.
    if (body.empty() || (head.empty() && !line.empty()))
        return {};
    // The mark is raw bytes placed before the converted declaration, and is never converted.
    return AEncoding.Mark + head + body;
}

std::string EntityThroughParameterEntity(const std::string& ARoot, const std::string& AMarkup)
{
    // Quotes as references: "'" is replaced as the parameter entity is
    // declared, '"' as "e" is.
    std::string text;
    // The literal of p is single-quoted, so a single quote becomes a reference that is expanded
    // when p is declared. A double quote becomes "&#38;#34;", which turns into "&#34;" in p's text
    // and into a double quote only when e is declared. So a"b ends up as e's value a"b.
    for (const char c : AMarkup)
        text += c == '\'' ? std::string("&#39;") : c == '"' ? std::string("&#38;#34;") : std::string(1, c);
    // The markup appears in the document only inside p's literal, so it becomes a declaration only
    // when %p; is expanded in the internal subset.
    return "<!DOCTYPE " + ARoot + " [<!ENTITY % p '<!ENTITY e \"" + text + "\">'>%p;]>";
}

std::string NamespacesByDefault(
    const std::string& AElement, int ACount, const std::string& APrefix, const std::string& AName)
{
    std::string text = "<!ATTLIST " + AElement;
    for (int i = 0; i < ACount; ++i)
        text += " xmlns:" + APrefix + std::to_string(i) + " CDATA '" + AName + std::to_string(i) + "'";
    return text + ">";
}

} // namespace testsupport
