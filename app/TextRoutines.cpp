/*
 * Text cleanup helpers. StripHTMLTags replaces markup with blanks using one case-insensitive,
 * dot-all regular expression, and CleanCSVField chains it with quote replacement, tab and
 * line-break removal and trimming. HTMLDecode walks the text once, trying the four named entities
 * and then NumericReference at each '&'. QuoteCSVField wraps a value so that it stays one field of
 * a CSV record.
 */
#include "app/TextRoutines.h"

#include "app/Pcre.h"

String StripHTMLTags(const String& s)
{
    // The alternatives are a whole style or script element with its content (the backreference
    // makes the closing name match the opening one), any opening or closing tag, or a comment. The
    // lazy .*? stops each at its first closing tag or "-->".
    TPcreRegex re(u"<(style|script)[^<>]*>.*?</\\1>|</?[a-z][a-z0-9]*[^<>]*>|<!--.*?-->", pcoCaseless | pcoDotAll);
    re.SetSubject(s);
    re.ReplaceAll(u" ");
    return re.GetSubject();
}

String RemoveTabsAndLineBreaks(const String& s)
{
    String out;
    out.reserve(s.size());
    for (Char c : s)
        if (c != 9 && c != 10 && c != 13)
            out += c;
    return out;
}

String CleanCSVField(const String& s)
{
    String t = s;
    // U+00A0 lies above ' ', so the trimming below never removes a replaced quote.
    for (Char& c : t)
        if (c == u'"')
            c = 0x00A0;
    t = RemoveTabsAndLineBreaks(StripHTMLTags(t));
    size_t b = 0, e = t.size();
    // Both loops drop every character up to and including the blank (controls and space); a string
    // made only of such characters ends with b == e and gives an empty result.
    while (b < e && t[b] <= u' ')
        ++b;
    while (e > b && t[e - 1] <= u' ')
        --e;
    return t.substr(b, e - b);
}

String TrimLeadingControlChars(const String& s)
{
    size_t b = 0;
    while (b < s.size() && s[b] < 33)
        ++b;
    return s.substr(b);
}

namespace {

// The numeric reference starting at s[i] == '&' ("&#...;"): its code point
// and length, or false when it is not one we decode.
bool NumericReference(const String& s, size_t i, char32_t& cp, size_t& length)
{
    // p is the place after "&#". When p > size, the '&' is the last character, so s[i + 1] is read
    // only when it exists.
    size_t p = i + 2;
    if (p > s.size() || s[i + 1] != u'#')
        return false;
    bool hex = p < s.size() && (s[p] == u'x' || s[p] == u'X');
    if (hex)
        ++p;
    size_t digitsStart = p;
    std::uint32_t value = 0;
    bool tooLarge = false;
    for (; p < s.size(); ++p) {
        Char c = s[p];
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            break;
        value = value * (hex ? 16 : 10) + std::uint32_t(d);
        // Clamping to 0x110000 keeps the next step small: 0x110000 * 16 + 15 still fits 32 bits,
        // so a long digit run can never wrap back under the limit.
        if (value > 0x10FFFF) {
            tooLarge = true;
            value = 0x110000; // stays above the limit without overflowing
        }
    }
    if (p == digitsStart || p >= s.size() || s[p] != u';' || tooLarge)
        return false;
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    cp = value;
    // For example, "&#x41;" at i leaves p on the ';' five places on, so length is 6 and cp is
    // 0x41.
    length = p + 1 - i;
    return true;
}

bool StartsWithAt(const String& s, size_t i, StringView what) { return s.compare(i, what.size(), what) == 0; }

} // namespace

String HTMLDecode(const String& s)
{
    static const struct {
        StringView entity;
        Char ch;
    } named[] = { { u"&amp;", u'&' }, { u"&lt;", u'<' }, { u"&gt;", u'>' }, { u"&quot;", u'"' } };
    String out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] != u'&') {
            out += s[i++];
            continue;
        }
        bool done = false;
        // Named entities are tried before numeric ones. An '&' that matches neither is copied, and
        // scanning resumes at the next character, so "&&amp;" yields "&&".
        for (const auto& n : named)
            if (StartsWithAt(s, i, n.entity)) {
                out += n.ch;
                i += n.entity.size();
                done = true;
                break;
            }
        if (done)
            continue;
        char32_t cp = 0;
        size_t length = 0;
        if (NumericReference(s, i, cp, length)) {
            AppendCodePoint(out, cp);
            i += length;
            continue;
        }
        out += s[i++];
    }
    return out;
}

String QuoteCSVField(const String& value)
{
    // For example, the value a"b, then a line feed, then c, becomes "a""b c".
    String out = u"\"";
    for (Char c : value) {
        if (c == u'"')
            out += u"\"\"";
        else if (c == u'\r' || c == u'\n')
            out += u' ';
        else
            out += c;
    }
    out += u'"';
    return out;
}

