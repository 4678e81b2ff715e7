/*
 * Turns mini-HTML markup into the text the layout draws, and reads the values its tags carry.
 * PrepareHTMLText works in a fixed order: named entities through DecodeEntities, then removal of
 * the "<#" brackets, then numeric references through ReadNumericReference and line-end handling.
 * ConvertPieceEntities then decodes "&lt;" and "&gt;" in each piece, keeping the "&&" pairs the
 * first step made. EntityRowAt, DecodeEntities and DecodedReferenceLength share one per-letter
 * index, built on first use over the working rows. The attribute, number and colour readers stand
 * apart; HTMLColor resolves names through the sorted ColorNames and then the drawing library's
 * table.
 */
#include "richtext/MiniHTMLMarkup.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "graphics/LumGraphicsTypes.h"
#include "platform/vcl/Graphics.h"

namespace VovHTMLE {

namespace {

// Each row maps an entity name to the single UTF-16 character it stands for. WorkingEntities skips
// rows 0-2. EscapeHTMLText and EntityRowAt walk the remaining rows in table order, so row order
// decides between rows of one name.
constexpr THTMLEntity Entities[] = {
    { u"amp;", u'&' }, { u"lt;", u'<' }, { u"gt;", u'>' }, { u"&quot;", u'"' }, { u"&nbsp;", u' ' },
    { u"&eacute;", u'é' }, { u"&egrave;", u'è' }, { u"&euml;", u'ë' }, { u"&ecirc;", u'ê' },
    { u"&oacute;", u'ó' }, { u"&ograve;", u'ò' }, { u"&ouml;", u'ö' }, { u"&ocirc;", u'ô' },
    { u"&iacute;", u'í' }, { u"&igrave;", u'ì' }, { u"&iuml;", u'ï' }, { u"&icirc;", u'î' },
    { u"&uacute;", u'ú' }, { u"&ugrave;", u'ù' }, { u"&uuml;", u'ü' }, { u"&ucirc;", u'û' },
    { u"&aacute;", u'á' }, { u"&agrave;", u'à' }, { u"&auml;", u'ä' }, { u"&acirc;", u'â' },
    { u"&Eacute;", u'É' }, { u"&Egrave;", u'È' }, { u"&Euml;", u'Ë' }, { u"&Ecirc;", u'Ê' },
    { u"&Oacute;", u'Ó' }, { u"&Ograve;", u'Ò' }, { u"&Ouml;", u'Ö' }, { u"&Ocirc;", u'Ô' },
    { u"&Iacute;", u'Í' }, { u"&Igrave;", u'Ì' }, { u"&Iuml;", u'Ï' }, { u"&Icirc;", u'Î' },
    { u"&Uacute;", u'Ú' }, { u"&Ugrave;", u'Ù' }, { u"&Uuml;", u'Ü' }, { u"&Ucirc;", u'Û' },
    { u"&Aacute;", u'Á' }, { u"&Agrave;", u'À' }, { u"&Auml;", u'Ä' }, { u"&Acirc;", u'Â' },
    { u"&ccedil;", u'ç' }, { u"&Ccedil;", u'Ç' }, { u"&oslash;", u'ø' }, { u"&Oslash;", u'Ø' },
    { u"&aring;", u'å' }, { u"&Aring;", u'Å' }, { u"&copy;", u'©' }, { u"&reg;", u'®' },
    { u"&euro;", u'€' }, { u"&laquo;", u'«' }, { u"&raquo;", u'»' }, { u"&atilde;", u'ã' },
    { u"&Atilde;", u'Ã' }, { u"&otilde;", u'õ' }, { u"&Otilde", u'Õ' }, { u"&trade;", u'™' },
    { u"&sect;", u'§' }, { u"&para;", u'¶' }, { u"&szlig;", u'ß' }, { u"&pound;", u'£' },
    { u"&dollar;", u'$' }, { u"&sect;", u'§' }, { u"&permil;", u'‰' }, { u"&para;", u'¶' },
    { u"&#39;", u'\'' }, { u"&yen;", u'¥' }, { u"&curren;", u'¤' }, { u"&cent;", u'¢' },
    { u"&plusmn;", u'±' }, { u"&iexcl;", u'¡' }, { u"&deg;", u'°' }, { u"&#x00FD;", u'ý' },
    { u"&#221;", u'Ý' }, { u"&frac14;", u'¼' }, { u"&frac12;", u'½' }, { u"&frac34;", u'¾' },
    { u"&AElig;", u'Æ' }, { u"&aelig;", u'æ' }, { u"&Ntilde;", u'Ñ' }, { u"&ntilde;", u'ñ' },
    { u"&ETH;", u'Ð' },
};
static_assert(std::size(Entities) == 86);
// MarkupUnit looks for a ";" only within LongestEntityName characters after an "&", so a longer
// name would never be recognised there. This check keeps every row within that reach at compile
// time.
static_assert(std::ranges::all_of(Entities,
    [](const THTMLEntity& e) { return std::char_traits<char16_t>::length(e.Name) <= LongestEntityName; }));

struct TNamedHTMLColor {
    const char16_t* Name;
    TColor Color;
};

// The window system's colour names, with their system colour index, and the
// one CSS name the drawing library's table lacks; the other CSS names come
// from that table. Sorted by name.
constexpr TColor SysColor(int index) { return TColor(0xFF000000u | unsigned(index)); }

// lower_bound in LookupHTMLColorName needs these rows in ascending char16_t order, which is why
// "3ddkshadow" and "3dlight" come first: digits sort before letters. Plain colours are stored in
// the byte order RedFirstToColor produces.
const TNamedHTMLColor ColorNames[] = {
    { u"3ddkshadow", SysColor(21) }, { u"3dlight", SysColor(22) }, { u"activeborder", SysColor(10) },
    { u"activecaption", SysColor(2) }, { u"appworkspace", SysColor(12) }, { u"background", SysColor(1) },
    { u"btnface", SysColor(15) }, { u"btnhighlight", SysColor(20) }, { u"btnshadow", SysColor(16) },
    { u"btntext", SysColor(18) }, { u"captiontext", SysColor(9) }, { u"graytext", SysColor(17) },
    { u"highlight", SysColor(13) }, { u"highlighttext", SysColor(14) }, { u"inactiveborder", SysColor(11) },
    { u"inactivecaption", SysColor(3) }, { u"inactivecaptiontext", SysColor(19) }, { u"infobk", SysColor(24) },
    { u"infotext", SysColor(23) }, { u"menu", SysColor(4) }, { u"menutext", SysColor(7) },
    { u"rebeccapurple", TColor(0x993366) }, { u"window", SysColor(5) }, { u"windowframe", SysColor(6) },
    { u"windowtext", SysColor(8) },
};

// Swaps the outer bytes of a red-first 0xRRGGBB value into TColor's low-byte-red order and leaves
// green in place: 0x112233 gives 0x332211.
TColor RedFirstToColor(std::uint32_t rgb)
{
    return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Reads the numeric character reference at `at` ("&#..."): what it stands
// for and how many characters it takes, its terminator included. `semicolonLater`
// tells whether a ";" follows anywhere after `at`.
bool ReadNumericReference(StringView s, std::size_t at, bool semicolonLater, String& replacement, std::size_t& consumed)
{
    if (!semicolonLater)
        return false;
    const bool hex = at + 2 < s.size() && (s[at + 2] == u'x' || s[at + 2] == u'X');
    const std::size_t digitsStart = at + 2 + (hex ? 1 : 0);
    const int radix = hex ? 16 : 10;
    // A ";" within the first 7 characters ends the reference; otherwise the
    // first character that is no digit does.
    std::size_t end = s.substr(at, 7).find(u';');
    if (end != StringView::npos) {
        // The offset found is relative to at. "&#65;" has its ";" at offset 4, so end becomes at +
        // 4 and the digits "65" lie from digitsStart up to end.
        end += at;
    } else {
        // With no ";" in reach, the run of digits valid in the radix sets the end, and the
        // character after them counts as the terminator. "&#x1F600;" ends this way at at + 8.
        end = digitsStart;
        while (end < s.size() && HexDigitValue(s[end]) >= 0 && HexDigitValue(s[end]) < radix)
            ++end;
    }
    // No digits ("&#;") or more than six is no reference; six hexadecimal digits can exceed
    // 0x10FFFF, which the range test below rejects.
    if (end <= digitsStart || end - digitsStart > 6)
        return false;
    std::uint32_t cp = 0;
    // In the ";" case the characters before it have not been checked yet, so a non-digit there, as
    // in "&#6a5;", rejects the reference.
    for (std::size_t i = digitsStart; i < end; ++i) {
        const int d = HexDigitValue(s[i]);
        if (d < 0 || d >= radix)
            return false;
        cp = cp * std::uint32_t(radix) + std::uint32_t(d);
    }
    // Code points beyond Unicode and lone surrogate halves would make text
    // that cannot be converted or drawn; they stay as written.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    replacement.clear();
    // Code points from 0x1F004 up come back wrapped as "<J pair >" around their UTF-16 form. All
    // lower ones are appended bare.
    if (cp >= 0x1F004) {
        String pair;
        AppendCodePoint(pair, char32_t(cp));
        replacement = u"<J " + pair + u" >";
    } else {
        AppendCodePoint(replacement, char32_t(cp));
    }
    // The terminator is counted, but the count never goes past the text: when the digit scan ran
    // to the end of s, end + 1 would overshoot. "&#x26;" gives 6 and stands for 38, an ampersand.
    consumed = std::min(end + 1, s.size()) - at;
    return true;
}

} // namespace

std::span<const THTMLEntity> HTMLEntityTable() { return Entities; }
std::span<const THTMLEntity> WorkingEntities() { return std::span<const THTMLEntity>(Entities).subspan(3); }

// Tries each start from `from` on and compares through CharUpper, so the cost is up to the size of
// s times that of sub. An empty sub, or one longer than s, is never found.
std::size_t FindNoCase(StringView s, StringView sub, std::size_t from)
{
    if (sub.empty() || s.size() < sub.size())
        return String::npos;
    for (std::size_t i = from; i + sub.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < sub.size() && CharUpper(s[i + k]) == CharUpper(sub[k]))
            ++k;
        if (k == sub.size())
            return i;
    }
    return String::npos;
}

String ReplaceAllNoCase(StringView s, StringView what, StringView with)
{
    String out;
    std::size_t from = 0;
    // Matches do not overlap, because the search resumes after each replaced one. An empty `what`
    // is never found, so the text comes back unchanged. ("a<br>b", "<BR>", "|") gives "a|b".
    for (std::size_t p; (p = FindNoCase(s, what, from)) != String::npos; from = p + what.size()) {
        out.append(s.substr(from, p - from));
        out.append(with);
    }
    out.append(s.substr(std::min(from, s.size())));
    return out;
}

String ReplaceAll(StringView s, StringView what, StringView with)
{
    String out;
    std::size_t from = 0;
    // The emptiness test is needed: find with an empty pattern succeeds at `from` every time, and
    // the loop would never advance.
    for (std::size_t p; !what.empty() && (p = s.find(what, from)) != StringView::npos; from = p + what.size()) {
        out.append(s.substr(from, p - from));
        out.append(with);
    }
    out.append(s.substr(std::min(from, s.size())));
    return out;
}

const THTMLEntity* EntityRowAt(StringView s, std::size_t at)
{
    // The rows by the letter after their "&", in row order, so that the
    // first row of a name still wins.
    static const auto byLead = [] {
        // Built once, on the first call, as 128 lists keyed by the character after "&". Each
        // lookup then compares only the rows sharing that character.
        std::array<std::vector<const THTMLEntity*>, 128> lead;
        for (const auto& e : WorkingEntities())
            lead[std::size_t(e.Name[1]) & 127].push_back(&e);
        return lead;
    }();
    if (at + 1 >= s.size() || s[at] != u'&' || s[at + 1] >= 128)
        return nullptr;
    for (const THTMLEntity* e : byLead[s[at + 1]]) {
        const StringView name(e->Name);
        // The whole name must fit and match. A name cut off by the end of s fails, and so does
        // "&eacute" without its ";".
        if (s.compare(at, name.size(), name) == 0)
            return e;
    }
    return nullptr;
}

String DecodeEntities(StringView s, std::span<const TLooseEntity> loose, bool rows, bool prefixPairs)
{
    String out;
    out.reserve(s.size());
    std::size_t i = 0;
    // Text between ampersands is copied unchanged. Output goes to a separate string, so a decoded
    // "&" never starts another name: with an "&amp;" → "&" escape, "&amp;lt;" gives "&lt;", not
    // "<".
    for (std::size_t amp; (amp = s.find(u'&', i)) != StringView::npos;) {
        out.append(s.substr(i, amp - i));
        i = amp;
        // With prefixPairs, "&&amp;" keeps "&&" and then reads "amp;" as plain text, so the name
        // after a drawn ampersand survives.
        if (prefixPairs && i + 1 < s.size() && s[i + 1] == u'&') {
            out.append(u"&&");
            i += 2;
            continue;
        }
        const auto match = std::find_if(loose.begin(), loose.end(), [&](const TLooseEntity& e) {
            return s.size() - i >= e.Name.size() && FindNoCase(s.substr(i, e.Name.size()), e.Name) == 0;
        });
        if (match != loose.end()) {
            out.append(match->With);
            i += match->Name.size();
        } else if (const THTMLEntity* row = rows ? EntityRowAt(s, i) : nullptr) {
            out += row->Character;
            i += std::char_traits<char16_t>::length(row->Name);
        } else {
            // An "&" that starts nothing known is copied alone, and the scan continues after it,
            // so "&foo;" stays as written.
            out += u'&';
            ++i;
        }
    }
    out.append(s.substr(i));
    return out;
}

namespace {
// The names the drawing reads in any letter case: those PrepareHTMLText
// decodes first and those each piece decodes after it.
constexpr TLooseEntity MarkupEscapes[] = { { u"&amp;", u"&&" }, { u"&quot;", u"\"" } };
constexpr TLooseEntity PieceEscapes[] = { { u"&lt;", u"<" }, { u"&gt;", u">" } };
} // namespace

// Tries the loose escapes of both lists in any case, then a working row in exact case, then a
// numeric reference, which needs a ";" somewhere after at. "&AMP;x" gives 5, "&#x26;" gives 6, and
// "&foo" gives 0.
std::size_t DecodedReferenceLength(StringView s, std::size_t at)
{
    if (at >= s.size() || s[at] != u'&')
        return 0;
    for (const auto& Names : { std::span<const TLooseEntity>(MarkupEscapes), std::span<const TLooseEntity>(PieceEscapes) })
        for (const TLooseEntity& e : Names)
            if (s.size() - at >= e.Name.size() && FindNoCase(s.substr(at, e.Name.size()), e.Name) == 0)
                return e.Name.size();
    if (const THTMLEntity* row = EntityRowAt(s, at))
        return std::char_traits<char16_t>::length(row->Name);
    String replacement;
    std::size_t consumed = 0;
    if (at + 1 < s.size() && s[at + 1] == u'#'
        && ReadNumericReference(s, at, s.find(u';', at) != StringView::npos, replacement, consumed))
        return consumed;
    return 0;
}

String ConvertPieceEntities(StringView piece)
{
    if (piece.find(u'&') == StringView::npos)
        return String(piece);
    // prefixPairs keeps the "&&" that PrepareHTMLText made of "&amp;". Markup "&amp;lt;" therefore
    // reaches here as "&&lt;" and stays that way rather than becoming "&<".
    return DecodeEntities(piece, PieceEscapes, true, true);
}

String PrepareHTMLText(StringView markup)
{
    // 1. Named entities, each where it stands in the markup; "&amp;" becomes
    // "&&" so that the prefix-processing text output shows one ampersand.
    // The names that escape markup are read in any letter case, the rows of
    // accented letters and signs only in their own.
    String s = markup.find(u'&') == StringView::npos ? String(markup) : DecodeEntities(markup, MarkupEscapes, true, true);
    // 2. "<#...>" shows its text without the brackets: each "<" before "#"
    // goes (a run of them too), and with each the first ">" after it.
    String shown;
    shown.reserve(s.size());
    // Counts the ">" still to drop, one for each "<" removed before a "#". Trace: "a<<#b>>c" loses
    // both "<", keeps "#", then drops the two ">", giving "a#bc". A "<" not followed by "#" is
    // copied as it stands.
    std::size_t pendingCloses = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'<') {
            std::size_t run = i;
            while (run < s.size() && s[run] == u'<')
                ++run;
            if (run < s.size() && s[run] == u'#') {
                pendingCloses += run - i;
                // Jumps to the "#", which is kept, because the loop's ++i lands on it next.
                i = run - 1;
                continue;
            }
        } else if (s[i] == u'>' && pendingCloses > 0) {
            --pendingCloses;
            continue;
        }
        shown += s[i];
    }
    // 3. Numeric character references; "&&#" is a drawn ampersand before "#".
    // 4. Carriage returns break lines; line feeds go (also those that a
    // reference stands for).
    const std::size_t lastSemicolon = shown.rfind(u';');
    String out;
    out.reserve(shown.size());
    // put applies step 4 to every output character, decoded ones included. A "&#13;" reference
    // therefore becomes "<BR>" like a typed carriage return, and "\r\n" yields one "<BR>".
    auto put = [&out](Char c) {
        if (c == u'\r')
            out += u"<BR>";
        else if (c != u'\n')
            out += c;
    };
    // A reference right after an "&" is left alone, so "&&#65;" stays as written. previous takes a
    // decoded reference's last character too: in "&#38;&#65;" the first gives "&", and the second
    // is then kept as text.
    Char previous = 0; // the last character after step 3
    String replacement;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t consumed = 0;
        // A ";" exists after i exactly when the last one lies beyond i, so lastSemicolon spares a
        // search at every "&#".
        if (shown[i] == u'&' && i + 1 < shown.size() && shown[i + 1] == u'#' && previous != u'&'
            && ReadNumericReference(shown, i, lastSemicolon != String::npos && lastSemicolon > i, replacement, consumed)) {
            for (Char c : replacement)
                put(c);
            previous = replacement.back();
            i += consumed;
            continue;
        }
        previous = shown[i];
        put(shown[i]);
        ++i;
    }
    return out;
}

// Positions are found in `upper` and the value is cut from `original` at the same offsets. For
// '<CONTROL ID="A1">' and "ID=", q1 and q2 are the two quotes, and the result is A1 as `original`
// spells it.
String AttributeValue(StringView original, StringView upper, StringView name, std::size_t from)
{
    const std::size_t p = upper.find(name, from);
    if (p == StringView::npos)
        return {};
    const std::size_t q1 = upper.find(u'"', p + name.size());
    if (q1 == StringView::npos)
        return {};
    const std::size_t q2 = upper.find(u'"', q1 + 1);
    if (q2 == StringView::npos)
        return {};
    return String(original.substr(q1 + 1, q2 - q1 - 1));
}

// Reads spaces, a sign, a base marker and digits, in that order. value is set in every case. "
// -12" gives −12 and true; "$1F" gives 31; "0x10" gives 16; "12px" gives 12 but false; "0x" gives
// 0 and false.
bool ReadAttributeNumber(StringView s, int& value)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    int radix = 10;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        radix = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        radix = 16;
        i += 2;
    }
    const std::size_t digitsStart = i;
    std::int64_t v = 0;
    while (i < s.size()) {
        const int d = HexDigitValue(s[i]);
        if (d < 0 || d >= radix)
            break;
        // Saturates at INT_MAX after each digit instead of overflowing, so a long digit run reads
        // as INT_MAX, or −INT_MAX with a minus sign.
        v = std::min<std::int64_t>(v * radix + d, std::numeric_limits<int>::max());
        ++i;
    }
    value = int(negative ? -v : v);
    return i == s.size() && i > digitsStart;
}

bool ReadHexRGB(StringView digits, TColor& color)
{
    // Only the first six characters are read, so "112233ff" reads like "112233". A non-hex
    // character returns false and leaves color unchanged.
    if (digits.size() < 6)
        return false;
    std::uint32_t rgb = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const int d = HexDigitValue(digits[i]);
        if (d < 0)
            return false;
        rgb = rgb * 16 + std::uint32_t(d);
    }
    color = RedFirstToColor(rgb);
    return true;
}

bool LookupHTMLColorName(StringView lowerName, TColor& color)
{
    const auto* end = std::end(ColorNames);
    // Binary search by plain char16_t comparison, which is why the name must already be lower
    // case. A name not listed goes on to the drawing library's table through FindNamedColor.
    const auto* it = std::lower_bound(std::begin(ColorNames), end, lowerName,
        [](const TNamedHTMLColor& e, StringView n) { return StringView(e.Name) < n; });
    if (it != end && StringView(it->Name) == lowerName) {
        color = it->Color;
        return true;
    }
    return FindNamedColor(lowerName, color);
}

TColor HTMLColor(StringView value)
{
    TColor color = clBlack;
    if (!value.empty() && value[0] == u'#') {
        ReadHexRGB(value.substr(1), color);
        return color;
    }
    String name = StrLower(value);
    if (name.starts_with(u"cl"))
        name.erase(0, 2);
    // Reset after a failed lookup, whatever that lookup left in color.
    if (!LookupHTMLColorName(name, color))
        color = clBlack;
    return color;
}

} // namespace VovHTMLE
