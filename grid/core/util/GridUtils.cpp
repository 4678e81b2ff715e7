/*
 * Implements the grid's text helpers: searching and counting in UTF-16 text, quote and line-break
 * encodings for CSV and clipboard text, link and markup detection, number, date and time
 * classification, and name casing and accent removal. Functions taking a StringView return a new
 * String, and those taking a String& change it in place. Search results are 1-based with 0 for
 * none, except FindUnit and FindUnitBelow, which give 0-based indexes or npos. Separators come
 * from FormatSettings on each call, so classification follows the current locale. CellTextToStream
 * chains GetValueKind, NumberToInvariantText and InvariantToLocalNumberText to check that a
 * number's invariant form converts back to the same text.
 */
#include "grid/core/util/GridUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace VuzEraz {

namespace {

constexpr Char CR = u'\r';
constexpr Char LF = u'\n';

// 1-based position of the first Sub in Text, 0 when absent; an empty Sub counts as not found (0),
// not as a match at position 1.
int Find(StringView sub, StringView text)
{
    if (sub.empty())
        return 0;
    std::size_t p = text.find(sub);
    return p == StringView::npos ? 0 : int(p) + 1;
}

// Left-to-right, non-overlapping replacement; with an empty from the text is copied unchanged. For
// example, "aaa" with from "aa" and to "b" gives "ba".
String ReplaceAll(StringView text, StringView from, StringView to)
{
    String r;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!from.empty() && text.substr(i, from.size()) == from) {
            r += to;
            i += from.size();
        } else
            r += text[i++];
    }
    return r;
}

// Upper-cases one code unit at a time, so the result has as many units as the input and positions
// found in it match positions in the original.
String UpperUnits(StringView s)
{
    String r(s);
    for (Char& c : r)
        c = CharUpper(c);
    return r;
}

// Inner quotes are not doubled; callers that need escaping run DoubleQuoteChars first.
String Quote(StringView s)
{
    String r;
    r.reserve(s.size() + 2);
    r += u'"';
    r += s;
    r += u'"';
    return r;
}

// Keeps the parsed date fields inside Word's range before EncodeDate; for example, 70000 becomes
// 65535.
Word ClampWord(int v) { return Word(std::clamp(v, 0, 65535)); }

} // namespace

// Read on every call, so a change to FormatSettings takes effect at the next call without any
// cache.
Char TimeSeparatorChar() { return FormatSettings.TimeSeparator; }
Char DateSeparatorChar() { return FormatSettings.DateSeparator; }
Char ThousandSeparatorChar() { return FormatSettings.ThousandSeparator; }
Char DecimalSeparatorChar() { return FormatSettings.DecimalSeparator; }
String ShortDateFormatText() { return FormatSettings.ShortDateFormat; }

// ---- integers and ranges ----

int ClampInt(int Value, int Min, int Max)
{
    if (Value > Max)
        return Max;
    if (Value < Min)
        return Min;
    return Value;
}

// Min == Max means no limits. Otherwise a limit of 0 or below is ignored; for example,
// LimitValue(-5, 0, 10) stays -5, while LimitValue(-5, 1, 10) gives 1.
int LimitValue(int Value, int Min, int Max)
{
    if (Min == Max)
        return Value;
    if (Min > 0 && Value < Min)
        Value = Min;
    if (Max > 0 && Value > Max)
        Value = Max;
    return Value;
}

// ---- searching and counting ----

int FindSubstring(StringView Sub, StringView Text, int& Pos)
{
    Pos = Find(Sub, Text);
    return Pos;
}

int PosInUpper(StringView Sub, StringView Text) { return Find(Sub, UpperCase(Text)); }

int FindChar(Char Ch, StringView Text)
{
    std::size_t p = Text.find(Ch);
    return p == StringView::npos ? 0 : int(p) + 1;
}

int FindCharStore(Char Ch, StringView Text, int& Pos)
{
    int p = FindChar(Ch, Text);
    if (p > 0)
        Pos = p;
    return p;
}

int PosWide(StringView Sub, StringView Text) { return Find(Sub, Text); }

namespace {

// Eight code units compared at once; each lane of the result is all ones
// where the unit equals the char, read as two 64-bit words.
using TUnits = std::uint16_t __attribute__((vector_size(16)));

// Reads exactly eight units from p, so the caller must guarantee that many remain; memcpy allows p
// to be unaligned.
std::pair<std::uint64_t, std::uint64_t> MatchesAt(const Char* p, Char Ch)
{
    TUnits Units;
    std::memcpy(&Units, p, sizeof Units);
    const auto Equal = Units == (TUnits {} + std::uint16_t(Ch));
    std::uint64_t Words[2];
    std::memcpy(Words, &Equal, sizeof Words);
    return { Words[0], Words[1] };
}

} // namespace

std::size_t FindUnit(StringView Text, Char Ch, std::size_t From)
{
    const std::size_t n = Text.size();
    if (From >= n)
        return StringView::npos;
    // n - i, not i + 8: a From near the top of size_t would wrap past n.
    std::size_t i = From;
    // Bit k of the two words belongs to lane k / 16 counted across both words. For example, a
    // match only in lane 5 leaves Low at 0 and High with bits 16 to 31 set, so ctz gives 16 and
    // the result is i + (64 + 16) / 16 = i + 5.
    for (; n - i >= 8; i += 8)
        if (const auto [Low, High] = MatchesAt(Text.data() + i, Ch); Low | High)
            return i + (Low ? std::size_t(__builtin_ctzll(Low)) : 64 + std::size_t(__builtin_ctzll(High))) / 16;
    // Scans the fewer than eight units the vector loop left, one by one.
    for (; i < n; ++i)
        if (Text[i] == Ch)
            return i;
    return StringView::npos;
}

std::size_t FindUnitBelow(StringView Text, Char Bound, std::size_t From)
{
    const std::size_t n = Text.size();
    if (From >= n)
        return StringView::npos;
    std::size_t i = From;
    // Same lane arithmetic as FindUnit, with an unsigned lane-wise less-than in place of equality.
    for (; n - i >= 8; i += 8) {
        TUnits Units;
        std::memcpy(&Units, Text.data() + i, sizeof Units);
        const auto Below = Units < (TUnits {} + std::uint16_t(Bound));
        std::uint64_t Words[2];
        std::memcpy(Words, &Below, sizeof Words);
        if (Words[0] | Words[1])
            return i + (Words[0] ? std::size_t(__builtin_ctzll(Words[0])) : 64 + std::size_t(__builtin_ctzll(Words[1]))) / 16;
    }
    for (; i < n; ++i)
        if (Text[i] < Bound)
            return i;
    return StringView::npos;
}

int CountCharOccurrences(Char Ch, StringView Text)
{
    const std::size_t n = Text.size();
    std::size_t i = 0;
    int Count = 0;
    // A matching lane is 0xFFFF: its lowest bit, summed over the four lanes
    // of a word by one multiplication, lands in the word's top lane.
    constexpr std::uint64_t Lanes = 0x0001000100010001;
    // From is always 0 here, so i + 8 cannot wrap. Each word adds at most 4 to its top lane, so
    // the sum never carries out of it. For example, matches in lanes 0 and 2 give Low & Lanes =
    // 0x0000000100000001, and multiplying by Lanes puts 2 in bits 48 to 63.
    for (; i + 8 <= n; i += 8) {
        const auto [Low, High] = MatchesAt(Text.data() + i, Ch);
        Count += int(((Low & Lanes) * Lanes) >> 48) + int(((High & Lanes) * Lanes) >> 48);
    }
    // The tail of fewer than eight units is counted directly.
    return Count + int(std::count(Text.begin() + std::ptrdiff_t(i), Text.end(), Ch));
}

int CountCharInLine(Char Ch, bool, StringView Text) { return CountCharOccurrences(Ch, Text); }

int CountUnquotedChar(Char Ch, StringView Text)
{
    // open holds the quote character that started the current quoted part, or 0 outside quotes. A
    // quote of the other kind inside a quoted part is ordinary text.
    int outside = 0;
    Char open = 0;
    for (Char c : Text) {
        if (open) {
            if (c == open)
                open = 0;
        } else if (c == u'"' || c == u'\'')
            open = c;
        else if (c == Ch)
            ++outside;
    }
    return open ? CountCharOccurrences(Ch, Text) : outside;
}

int FindQuoteEnd(Char QuoteChar, StringView Text, int& Pos)
{
    Pos = 0;
    std::size_t i = 0;
    const std::size_t n = Text.size();
    while (i < n) {
        if (Text[i] != QuoteChar) {
            ++i;
            continue;
        }
        // Takes the whole run of quote characters at once. Each pair in the run is an escaped
        // quote, so an odd run ends the field with its last quote. For example, ab""c"d gives Pos
        // 6, the 1-based position of the single quote. A run that reaches the end of the text also
        // closes the field, whatever its length.
        std::size_t j = i;
        while (j < n && Text[j] == QuoteChar)
            ++j;
        if (j == n || (j - i) % 2 == 1) {
            // j is the 0-based index just past the run, which is the 1-based position of the run's
            // last quote.
            Pos = int(j);
            break;
        }
        i = j;
    }
    return Pos;
}

String CutFirstToken(String& Text, StringView Delimiter)
{
    if (Delimiter.empty())
        return {};
    std::size_t p = Text.find(Delimiter);
    if (p == String::npos)
        return {};
    String token = Text.substr(0, p);
    Text.erase(0, p + Delimiter.size());
    return token;
}

String JoinListText(const TStrings& List)
{
    String r;
    // Items are joined with no separator between them.
    for (int i = 0; i < List.GetCount(); ++i)
        r += List[i];
    return r;
}

void SplitToQuotedList(StringView Separator, StringView Text, TStrings& List)
{
    auto addPiece = [&](StringView piece) {
        if (piece.find(u' ') != StringView::npos)
            List.Add(Quote(piece));
        else
            List.Add(String(piece));
    };
    std::size_t start = 0;
    // With an empty Separator the whole text becomes one piece. A separator at the end of Text
    // still adds an empty final piece.
    if (!Separator.empty())
        for (std::size_t p; (p = Text.find(Separator, start)) != StringView::npos; start = p + Separator.size())
            addPiece(Text.substr(start, p - start));
    addPiece(Text.substr(start));
}

// ---- quoting and line breaks ----

String UnquoteText(StringView Text)
{
    // Needs more than two units, so a text of just two quotes is returned as it is, not as an
    // empty string.
    if (Text.size() > 2 && Text.front() == u'"' && Text.back() == u'"')
        return String(Text.substr(1, Text.size() - 2));
    return String(Text);
}

String DoubleQuoteChars(StringView Text) { return ReplaceAll(Text, u"\"", u"\"\""); }

String CollapseDoubledChar(Char Ch, StringView Text)
{
    // Most fields of a CSV file hold no quote: one copy, no growing.
    std::size_t At = FindUnit(Text, Ch);
    if (At == StringView::npos)
        return String(Text);
    String r;
    r.reserve(Text.size());
    std::size_t From = 0;
    // Each Ch is kept and one Ch right after it is dropped. For example, a""b gives a"b, and three
    // quotes in a row give two.
    while (At != StringView::npos) {
        r.append(Text.substr(From, At + 1 - From));
        From = At + 1;
        if (From < Text.size() && Text[From] == Ch)
            ++From;
        At = FindUnit(Text, Ch, From);
    }
    r.append(Text.substr(From));
    return r;
}

String EncodeLineBreaks(StringView Text)
{
    String r(Text);
    // A text with no CR is returned unchanged even if it holds LF or #0 units.
    if (Text.find(CR) == StringView::npos)
        return r;
    for (Char& c : r) {
        if (c == CR)
            c = 9;
        else if (c == LF)
            c = 8;
        else if (c == 0)
            c = 1;
    }
    return r;
}

String DecodeLineBreaks(StringView Text, bool Whole)
{
    String r(Text);
    // Decoding is keyed on unit 8, which stands for LF, so a text with encoded CRs but no encoded
    // LF is left as it is.
    if (Text.find(Char(8)) != StringView::npos)
        for (Char& c : r) {
            if (c == 9)
                c = CR;
            else if (c == 8)
                c = LF;
            else if (c == 1)
                c = 0;
        }
    if (Whole)
        return r;
    String line;
    // KeepRest false: only the part before the first CR is returned, and the rest is dropped.
    TakeFirstLine(r, false, line);
    return line;
}

String EscapedNewlineToCR(StringView Text) { return ReplaceAll(Text, u"\\n", u"\r"); }

String CRToEscapedNewline(StringView Text)
{
    String r;
    // Each CR becomes the two characters backslash and n, and every LF is dropped, so CRLF gives
    // one escape and a lone LF disappears.
    for (Char c : Text) {
        if (c == CR)
            r += u"\\n";
        else if (c != LF)
            r += c;
    }
    return r;
}

// Only CRLF pairs become vertical tabs; a lone CR or LF is kept. VTToCRLF reverses this, but it
// does not remove the quotes.
void CRLFToVTQuoted(String& Text) { Text = Quote(ReplaceAll(Text, u"\r\n", u"\v")); }

void VTToCRLF(String& Text) { Text = ReplaceAll(Text, u"\v", u"\r\n"); }

void CRLFToLF(String& Text) { Text = ReplaceAll(Text, u"\r\n", u"\n"); }

// Works like CRToEscapedNewline with '~' as the marker: each CR becomes '~' and each LF is
// dropped. TildeToCRLF turns every '~' back into CRLF, including any tilde that was in the
// original text.
void CRLFToTilde(String& Text)
{
    String r;
    for (Char c : Text) {
        if (c == CR)
            r += u'~';
        else if (c != LF)
            r += c;
    }
    Text = r;
}

void TildeToCRLF(String& Text)
{
    Text = ReplaceAll(Text, u"~", u"\r\n");
    // A text that is only "^" is taken to mean empty.
    if (Text == u"^")
        Text.clear();
}

String RemoveCRChars(StringView Text)
{
    String r;
    for (Char c : Text)
        if (c != CR)
            r += c;
    return r;
}

String CRToLF(StringView Text)
{
    String r(Text);
    // One unit for one unit, so CRLF becomes two LFs.
    std::replace(r.begin(), r.end(), CR, LF);
    return r;
}

String CRToBreakTags(StringView Text) { return ReplaceAll(Text, u"\r", u"<br>"); }

void FillChars(String& Text, Char Ch) { std::fill(Text.begin(), Text.end(), Ch); }

// ---- lines ----

void TakeFirstLine(String& Text, bool KeepRest, String& Line)
{
    std::size_t p = Text.find(CR);
    if (p == String::npos) {
        // With no CR the whole text is the line, and Text is emptied whatever KeepRest says.
        Line = Text;
        Text.clear();
        return;
    }
    Line = Text.substr(0, p);
    if (!KeepRest) {
        Text.clear();
        return;
    }
    // Only one LF directly after the CR belongs to the break; a second LF stays at the start of
    // the rest.
    std::size_t rest = p + 1;
    if (rest < Text.size() && Text[rest] == LF)
        ++rest;
    Text.erase(0, rest);
}

int CountLines(StringView Text, bool Count)
{
    if (!Count)
        return 1;
    int lines = 1;
    std::size_t i = 0;
    while (i < Text.size()) {
        // A CR and the unit after it count as one break, and a break at the very end adds no line.
        // For example, "a\r\nb" gives 2 and "a\r\n" gives 1. A lone CR skips the unit after it.
        if (Text[i] == CR) {
            i += 2;
            if (i < Text.size())
                ++lines;
        } else
            ++i;
    }
    return lines;
}

String WidestLine(const TTextWidthFunc& TextWidth, const String& Text)
{
    String rest = Text;
    String widest, line;
    int best = -1;
    // The do-while measures an empty text once, so the result is empty. best starts at -1 and the
    // test is strict, so a first line of width 0 is taken and the first of equally wide lines
    // wins.
    do {
        TakeFirstLine(rest, true, line);
        int w = TextWidth(line);
        if (w > best) {
            best = w;
            widest = line;
        }
    } while (!rest.empty());
    return widest;
}

// ---- markup, links and colours ----

String EncodeCharRefs(StringView Text)
{
    String r;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        unsigned cp = Text[i];
        // Joins a surrogate pair into one code point. For example, D83D DE00 gives 0x1F600 and the
        // output "&#128512;". A lone surrogate is written as its own reference.
        if (IsHighSurrogate(Char(cp)) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp >= 256)
            r += u"&#" + IntToStr(cp) + u";";
        else
            r += Char(cp);
    }
    return r;
}

namespace {

// Whether the colon at `At` makes a link prefix: "://" or "mailto:".
bool IsURLColon(StringView Text, std::size_t At)
{
    // At + 1 never goes past the end, because At indexes an existing colon.
    return Text.substr(At + 1, 2) == u"//" || (At >= 6 && Text.substr(At - 6, 6) == u"mailto");
}

} // namespace

// Both prefixes hang on a colon: one pass over the text for its colons
// (this runs for every cell a sizing pass measures).
bool HasURLPrefix(StringView Text)
{
    for (std::size_t i = Text.find(u':'); i != StringView::npos; i = Text.find(u':', i + 1))
        if (IsURLColon(Text, i))
            return true;
    return false;
}

void RemoveURLPrefix(String& Text)
{
    // Everything up to and including the first "://" is removed; "mailto:" is tried only when
    // there is no "://".
    std::size_t p = Text.find(u"://");
    if (p != String::npos) {
        Text.erase(0, p + 3);
        return;
    }
    p = Text.find(u"mailto:");
    if (p != String::npos)
        Text.erase(0, p + 7);
}

namespace {

bool IsLinkChar(Char c)
{
    // Only ASCII letters, digits and the listed punctuation count. Units from 128 to 255 end a
    // link just as wider ones do.
    if (c > 255)
        return false;
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    return StringView(u"!%&()-./:=?\\_{}@").find(c) != StringView::npos;
}

} // namespace

bool LinkifyURL(StringView Text, StringView Prefix, String& Dest)
{
    // Compares in upper case, so the prefix matches in any case. Text without the prefix leaves
    // Dest unchanged and returns false.
    const String prefix = UpperUnits(Prefix);
    if (Find(prefix, UpperUnits(Text)) == 0)
        return false;
    // Angle brackets are escaped before the link is built, so the link ends at an escaped
    // bracket's ';'. The prefix is searched for again because escaping shifts positions.
    String d = ReplaceAll(ReplaceAll(Text, u"<", u"&lt;"), u">", u"&gt;");
    int at = Find(prefix, UpperUnits(d));
    if (at == 0) {
        // The prefix itself held a bracket; nothing to link in the escaped text.
        Dest = d;
        return true;
    }
    std::size_t start = std::size_t(at - 1);
    std::size_t end = start;
    while (end < d.size() && IsLinkChar(d[end]))
        ++end;
    String link = d.substr(start, end - start);
    Dest = d.substr(0, start) + u"<a href=\"" + link + u"\">" + link + u"</a>" + d.substr(end);
    return true;
}

int DetectTextKind(StringView Text, bool HTMLEnabled)
{
    if (Text.empty())
        return 0;
    // The rules read the text as if a blank followed it; At gives that blank
    // past the end, so no copy of the text is made (this runs for every cell
    // a sizing pass or a paint measures).
    const std::size_t n = Text.size();
    auto At = [&](std::size_t i) { return i < n ? Text[i] : u' '; };
    // The order of checks sets the priority: formula, wide-encoded, RTF, then HTML or link. A
    // leading '=' counts as a formula only when the text holds no "</", so a tag in such a text is
    // handled as HTML.
    if (Text[0] == u'=' && Text.find(u"</") == StringView::npos)
        return 3;
    if (Text.starts_with(u"|\\"))
        return (n + 1 >= 5 && At(3) == u'=' && At(4) == 0) ? 3 : 5;
    if (Text.starts_with(u"{\\"))
        return 2;
    // With HTML off, tags are ignored and only a link prefix is looked for.
    if (!HTMLEnabled)
        return HasURLPrefix(Text) ? 4 : 0;
    // One pass looks for tags and link prefixes together; a tag anywhere
    // makes the text HTML, whether a prefix came before it or not.
    static constexpr StringView pairs[] = { u"IM", u"IN", u"BR", u"HR", u"CO" };
    bool URL = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Char c = Text[i];
        if (c == u':') {
            URL = URL || IsURLColon(Text, i);
        } else if (c == u'<' && i + 1 < n) {
            if (Text[i + 1] == u'/')
                return 1;
            const Char two[2] = { CharUpper(Text[i + 1]), CharUpper(At(i + 2)) };
            for (StringView p : pairs)
                if (p == StringView(two, 2))
                    return 1;
        }
    }
    return URL ? 4 : 0;
}

void WrapClipboardHTML(String& Text)
{
    static constexpr StringView doctype = u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    static constexpr StringView head =
        u"<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body><!--StartFragment-->";
    static constexpr StringView tail = u"<!--EndFragment--></body></html>";
    auto number = [](StringView label, std::size_t value) {
        String digits = IntToStr(Int64(value));
        // Pads each offset to eight digits, which keeps the header the same length as the dummy
        // header used to compute headerLength.
        if (digits.size() < 8)
            digits.insert(0, 8 - digits.size(), u'0');
        return String(label) + digits + u"\r\n";
    };
    auto header = [&](std::size_t startHTML, std::size_t endHTML, std::size_t startFragment, std::size_t endFragment) {
        return u"Version:1.0\r\n" + number(u"StartHTML:", startHTML) + number(u"EndHTML:", endHTML)
            + number(u"StartFragment:", startFragment) + number(u"EndFragment:", endFragment);
    };
    // The header is ASCII and its length does not depend on the numbers.
    const std::size_t headerLength = header(0, 0, 0, 0).size();
    // The doctype and head strings are ASCII, so their UTF-16 lengths equal their UTF-8 byte
    // counts. Only the fragment itself needs converting to be measured.
    const std::size_t startFragment = headerLength + doctype.size() + head.size();
    const std::size_t endFragment = startFragment + StringToUtf8(Text).size();
    // StartHTML points just past the header, at the doctype, and EndHTML points past the tail.
    const String h = header(headerLength, endFragment + tail.size(), startFragment, endFragment);
    Text = h + String(doctype) + String(head) + Text + String(tail);
}

String ColorToHexRGB(TColor Color)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const unsigned c = unsigned(Color);
    String r;
    // Takes the low byte first, so a colour value 0x0000FF gives "FF0000": the byte order is
    // reversed relative to the stored value.
    for (int shift : { 0, 8, 16 }) {
        unsigned byte = (c >> shift) & 0xFF;
        r += hex[byte >> 4];
        r += hex[byte & 15];
    }
    return r;
}

bool ParseRCReference(StringView Text, TPoint& Cell)
{
    const String t = UpperUnits(Text);
    // Rejects anything shorter than four units, which is the size of the smallest reference,
    // "R1C1". Letters are matched in any case.
    if (t.size() <= 3 || t[0] != u'R')
        return false;
    std::size_t c = t.find(u'C', 1);
    if (c == String::npos)
        return false;
    int row, col;
    if (!ReadDigitField(StringView(t).substr(1, c - 1), row) || !ReadDigitField(StringView(t).substr(c + 1), col))
        return false;
    // TPoint takes the column first, so the order is reversed relative to the text.
    Cell = TPoint(col, row);
    return true;
}

// ---- wide-encoded cell text ----

String EncodeWideCellText(StringView WideText)
{
    String r = u"|\\";
    r.reserve(2 + 2 * WideText.size());
    // Each unit is written as two units, high byte then low byte. For example, 0x00E9 becomes 0x00
    // and 0xE9 after the "|\" marker.
    for (Char c : WideText) {
        r += Char(c >> 8);
        r += Char(c & 0xFF);
    }
    return r;
}

String DecodeWideCellText(StringView Text)
{
    if (!Text.starts_with(u"|\\"))
        return String(Text);
    String r;
    // Only the low byte of each encoded unit is used, and an odd last unit is ignored.
    for (std::size_t i = 2; i + 1 < Text.size(); i += 2)
        r += Char(((Text[i] & 0xFF) << 8) | (Text[i + 1] & 0xFF));
    return r;
}

// ---- characters and numbers ----

bool IsDigitCode(unsigned Code)
{
    if (Code >= u'0' && Code <= u'9')
        return true;
    // ASCII takes the fast path. Above 127, ICU's general category also accepts letter numbers and
    // other numbers such as Roman numerals and superscripts.
    if (Code <= 127)
        return false;
    const auto type = u_charType(UChar32(Code));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool IsDigitOrMinus(Char Ch) { return IsDigitChar(Ch) || Ch == u'-'; }

bool IsFloatChar(Char Ch)
{
    return IsDigitChar(Ch) || Ch == ThousandSeparatorChar() || Ch == DecimalSeparatorChar() || Ch == u'e' || Ch == u'E';
}

bool IsSignedFloatChar(Char Ch) { return IsFloatChar(Ch) || Ch == u'+' || Ch == u'-'; }

bool IsScientificChar(Char Ch)
{
    return IsDigitChar(Ch) || Ch == u'+' || Ch == u'-' || Ch == u'.' || Ch == u'E' || Ch == u'e';
}

bool IsNumericEditKey(Char Ch)
{
    return IsDigitChar(Ch) || Ch == ThousandSeparatorChar() || Ch == DecimalSeparatorChar() || Ch == 8 || Ch == 9 || Ch == 13
        || Ch == 27 || Ch == u'-';
}

String ExtractNumberText(StringView Text)
{
    if (Text.empty())
        return {};
    // Text wrapped in parentheses is negative. For example, with '.' as decimal and ',' as
    // thousand separator, "($1,234.5)" gives "-1234.5".
    bool negative = Text.front() == u'(' && Text.back() == u')';
    std::size_t start = 0;
    // Skips leading characters that cannot start a number, but always keeps at least one unit. A
    // '-' among the skipped characters makes the number negative.
    while (Text.size() - start >= 2 && !IsFloatChar(Text[start])) {
        if (Text[start] == u'-')
            negative = true;
        ++start;
    }
    const Char thousand = ThousandSeparatorChar();
    const Char decimal = DecimalSeparatorChar();
    String r;
    // Thousand separators are dropped and the locale decimal becomes '.'. The copy stops at the
    // first unit that cannot be part of a scientific number, such as the closing ')'.
    for (std::size_t i = start; i < Text.size(); ++i) {
        Char c = Text[i];
        if (c == thousand)
            continue;
        if (c == decimal)
            r += u'.';
        else if (IsScientificChar(c))
            r += c;
        else
            break;
    }
    return negative ? u"-" + r : r;
}

namespace {

// The value kind; without DatesAndTimes a text is never taken for a date or
// a time, whatever the locale's separators are.
unsigned ValueKindOf(StringView Text, Char DecimalSep, Char ThousandSep, bool DatesAndTimes)
{
    if (Text.empty())
        return 2;
    const Char dateSep = DateSeparatorChar();
    const Char timeSep = TimeSeparatorChar();
    bool isInt = true, isFloat = true, isSci = true, hasExp = false;
    // A date or time must start with a digit. Both flags start the same and are then narrowed
    // separately.
    bool isDate = DatesAndTimes && IsDigitChar(Text[0]), isTime = isDate;
    bool hasDigit = false;
    int dateSeps = 0, timeSeps = 0, minus = 0, decimals = 0, exps = 0;
    std::size_t lastThousand = 0;  // 1-based, 0: none yet
    for (std::size_t k = 1; k <= Text.size(); ++k) {
        const Char c = Text[k - 1];
        const bool digit = IsDigitChar(c);
        hasDigit |= digit;
        if (c == u'-')
            ++minus;
        if (c == DecimalSep)
            ++decimals;
        // A '-' is allowed only as the first unit, for both the integer and the float test.
        if (!(digit || (c == u'-' && k == 1)))
            isInt = false;
        if (!digit && !(c == u'-' && k == 1) && c != ThousandSep && c != DecimalSep)
            isFloat = false;
        if (c == ThousandSep) {
            // Two thousand separators fewer than four units apart rule out a float. For example,
            // in "1,234,567" the separators sit at positions 2 and 6, four apart, which is fine;
            // "1,23,4" has them three apart, so it is not a float.
            if (lastThousand && k - lastThousand <= 3)
                isFloat = false;
            lastThousand = k;
        }
        if (!IsSignedFloatChar(c) || c == ThousandSep)
            isSci = false;
        if (c == u'e' || c == u'E') {
            hasExp = true;
            ++exps;
            if (k == 1)
                isSci = false;
        }
        // Two adjacent separators rule out a date, and so do any units other than digits and
        // separators. The time test below works the same way.
        if (c == dateSep) {
            if (k > 1 && Text[k - 2] == dateSep)
                isDate = false;
            ++dateSeps;
        } else if (!digit)
            isDate = false;
        if (c == timeSep) {
            if (k > 1 && Text[k - 2] == timeSep)
                isTime = false;
            ++timeSeps;
        } else if (!digit)
            isTime = false;
        // Nothing read further can make it a number, date or time any more
        // (most texts: at their first letter).
        if (!isInt && !isFloat && !isSci && !isDate && !isTime)
            return 2;
    }
    const Char last = Text.back();
    // More than one exponent, or a trailing sign or 'e', rules out scientific form. For example,
    // "1e5" is kind 5 but "1e" is text.
    if (exps > 1 || last == u'+' || last == u'-' || last == u'e' || last == u'E')
        isSci = false;
    // A text without any digit ("-", ",") is not a number.
    if (!hasDigit)
        isInt = isFloat = false;
    isDate = isDate && dateSeps >= 1 && dateSeps <= 2;
    isTime = isTime && timeSeps >= 1 && timeSeps <= 2;

    // Integer is tested before float because every integer text also passes the float test.
    unsigned kind = isInt ? 0 : (isFloat && !hasExp ? 1 : 2);
    if (isSci && hasExp)
        kind = 5;
    // Time is tested before date. A date needs exactly two separators, while a time may have one
    // or two; for example, "12:30" gives 4.
    if (isTime)
        return 4;
    if (isDate && dateSeps == 2)
        return 3;
    // Several minus signs, outside scientific form, or several decimal separators make the text
    // plain.
    if ((minus > 1 && kind != 5) || decimals > 1)
        return 2;
    return kind;
}

// Whether InvariantToLocalNumberText could change the text, in a reader's
// locale whatever its date and time separators.
bool ReadsAsInvariantNumber(StringView Text)
{
    // Without a point, the text has nothing that InvariantToLocalNumberText would change.
    if (Text.find(u'.') == StringView::npos)
        return false;
    const unsigned kind = ValueKindOf(Text, u'.', u',', false);
    return kind == 0 || kind == 1;
}

} // namespace

unsigned GetValueKindEx(StringView Text, Char DecimalSep, Char ThousandSep)
{
    return ValueKindOf(Text, DecimalSep, ThousandSep, true);
}

unsigned GetValueKind(StringView Text) { return GetValueKindEx(Text, DecimalSeparatorChar(), ThousandSeparatorChar()); }

String NumberToInvariantText(StringView Text)
{
    const unsigned kind = GetValueKind(Text);
    if (kind != 0 && kind != 1)
        return String(Text);
    const Char thousand = ThousandSeparatorChar();
    const Char decimal = DecimalSeparatorChar();
    String r;
    for (Char c : Text) {
        if (c == thousand)
            continue;
        r += c == decimal ? u'.' : c;
    }
    return r;
}

String InvariantToLocalNumberText(String Text)
{
    // Where the point is the decimal separator, every text stays as it is.
    const Char decimal = DecimalSeparatorChar();
    if (decimal == u'.')
        return Text;
    const unsigned kind = GetValueKindEx(Text, u'.', u',');
    // Only numbers by the invariant rules are converted. Each '.' becomes the locale decimal
    // separator, and ',' is left as it is.
    if (kind == 0 || kind == 1)
        std::replace(Text.begin(), Text.end(), u'.', decimal);
    return Text;
}

String CellTextToStream(StringView Text, bool& AsIs)
{
    AsIs = false;
    // Grouped numbers stay as typed: the grouping would not come back.
    if (const unsigned kind = GetValueKind(Text);
        (kind == 0 || kind == 1) && Text.find(ThousandSeparatorChar()) == StringView::npos) {
        String Invariant = NumberToInvariantText(Text);
        // Takes the invariant form only when converting it back gives exactly the typed text. For
        // example, with ',' as decimal, "12,5" goes out as "12.5".
        if (InvariantToLocalNumberText(Invariant) == Text)
            return Invariant;
    }
    // For example, with ',' as decimal and '.' for grouping, "1.5" contains the grouping
    // character. It is therefore kept as typed and flagged, because the invariant rules would read
    // it as a number.
    AsIs = ReadsAsInvariantNumber(Text);
    return String(Text);
}

// ---- dates ----

namespace {

// Fields in the order of the text; dayFirst tells D/M/Y from M/D/Y.
TDateTime ParseThreeFieldDate(StringView Text, bool dayFirst)
{
    Char sep = 0;
    // The separator is the first of '/', '.' and '-' that appears anywhere in the text, and both
    // field boundaries use it.
    for (Char c : { u'/', u'.', u'-' })
        if (Text.find(c) != StringView::npos) {
            sep = c;
            break;
        }
    if (!sep)
        return 0;
    std::size_t p1 = Text.find(sep);
    std::size_t p2 = Text.find(sep, p1 + 1);
    if (p2 == StringView::npos)
        return 0;
    int a, b, year;
    if (!ReadDigitField(Text.substr(0, p1), a) || !ReadDigitField(Text.substr(p1 + 1, p2 - p1 - 1), b)
        || !ReadDigitField(Text.substr(p2 + 1), year))
        return 0;
    // Two-digit years 0 to 25 map to 2000 to 2025, and 26 to 99 map to 1926 to 1999. For example,
    // ParseMDYDate("3/4/25") gives 4 March 2025.
    if (year < 26)
        year += 2000;
    else if (year < 100)
        year += 1900;
    const int day = dayFirst ? a : b;
    const int month = dayFirst ? b : a;
    return EncodeDate(ClampWord(year), ClampWord(month), ClampWord(day));
}

} // namespace

TDateTime ParseMDYDate(StringView Text) { return ParseThreeFieldDate(Text, false); }
TDateTime ParseDMYDate(StringView Text) { return ParseThreeFieldDate(Text, true); }

bool HasTwoDateSeparators(StringView Text)
{
    const Char sep = DateSeparatorChar();
    std::size_t p = Text.find(sep);
    // A separator at index 0 does not count. The second search starts two units on, so adjacent
    // separators count as one; for example, "1//2" gives false.
    if (p == StringView::npos || p < 1)
        return false;
    return Text.find(sep, p + 2) != StringView::npos;
}

TDateTime IncDateParts(int Years, int Months, int Days, TDateTime Date, TDateTime Delta)
{
    // When only years and months are set, the step uses month arithmetic. The month count is
    // clamped to ±200000 before the conversion to Integer, so large inputs cannot overflow.
    if (Days == 0 && (Years != 0 || Months != 0)) {
        // Same day of the month: step whole months (also across a year end),
        // the day clamped to the target month's length.
        const Int64 months = std::clamp<Int64>(Int64(Years) * 12 + Months, -200000, 200000);
        return IncMonth(Date, Integer(months));
    }
    // A pure day step adds whole days. Any mix, including all zeros, falls back to Delta.
    if (Years == 0 && Months == 0 && Days != 0)
        return Date + Days;
    return Date + Delta;
}

TDateTime DateSeriesValue(int Years, int Months, int Days, TDateTime First, TDateTime Delta, int Step)
{
    // Multiplies each part by Step in 64 bits and clamps the product to the int range, so the
    // product cannot overflow.
    auto times = [Step](int v) { return int(std::clamp<Int64>(Int64(v) * Step, INT32_MIN, INT32_MAX)); };
    return IncDateParts(times(Years), times(Months), times(Days), First, Delta * Step);
}

// ---- names and accents ----

bool IsNameSeparator(Char Ch) { return Ch == u' ' || Ch == u'\'' || Ch == u',' || Ch == u'-' || Ch == u'.'; }

String CapitalizeNames(StringView Text)
{
    // Only a " Mc" already capitalised in the input counts; a leading "Mc"
    // counts as the result has it.
    const int mcPos = Find(u" Mc", Text);  // the "c" is at mcPos + 2
    const std::size_t n = Text.size();
    String r;
    r.reserve(n);
    bool startOfWord = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Char c = Text[i];
        // A letter after a separator is upper-cased and all other letters are lower-cased. For
        // example, "o'neil-smith" gives "O'Neil-Smith".
        if (IsNameSeparator(c)) {
            startOfWord = true;
            r += c;
        } else if (startOfWord) {
            r += CharUpper(c);
            startOfWord = false;
        } else
            r += CharLower(c);
        const std::size_t pos = i + 1;  // 1-based
        // A result of exactly "Mc" so far means the name starts with Mc, so the next letter starts
        // a word: "mcdonald" gives "McDonald".
        if (r == u"Mc")
            startOfWord = true;
        else if (mcPos > 0 && pos == std::size_t(mcPos) + 2 && pos > 2)
            startOfWord = true;
        else if (pos + 3 > n) {
            const StringView done(r);
            if (done.ends_with(u" I") || done.ends_with(u" II"))
                startOfWord = true;
        }
    }
    return r;
}

String StripAccents(StringView Text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status) || Text.empty())
        return String(Text);
    // Starts with four units per input unit, plus 16, capped at INT32_MAX. On
    // U_BUFFER_OVERFLOW_ERROR ICU reports the length it needs, and the second call uses exactly
    // that.
    const int32_t capacity = int32_t(std::min<std::size_t>(Text.size() * 4 + 16, INT32_MAX));
    String decomposed(std::size_t(capacity), u'\0');
    int32_t length = unorm2_normalize(nfd, Text.data(), int32_t(Text.size()), decomposed.data(), capacity, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        decomposed.assign(std::size_t(length), u'\0');
        length = unorm2_normalize(nfd, Text.data(), int32_t(Text.size()), decomposed.data(), length, &status);
    }
    if (U_FAILURE(status))
        return String(Text);
    decomposed.resize(std::size_t(length));
    String r;
    r.reserve(decomposed.size());
    for (std::size_t i = 0; i < decomposed.size(); ++i) {
        UChar32 cp = decomposed[i];
        std::size_t units = 1;
        // Surrogate pairs are tested as one code point and kept or dropped whole, so a
        // supplementary mark is removed as well.
        if (IsHighSurrogate(Char(cp)) && i + 1 < decomposed.size() && IsLowSurrogate(decomposed[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (decomposed[i + 1] - 0xDC00);
            units = 2;
        }
        // Drops non-spacing marks only, so "é" decomposes to "e" plus a combining acute and comes
        // out as "e". Other mark categories are kept.
        if (u_charType(cp) != U_NON_SPACING_MARK)
            r.append(decomposed, i, units);
        i += units - 1;
    }
    return r;
}

} // namespace VuzEraz
