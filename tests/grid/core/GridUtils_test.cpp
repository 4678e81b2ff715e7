/*
 * Checks the grid's free text and value helpers against tables of cases, each traced with
 * SCOPED_TRACE so a failure names its input. The cases cover range limits, number and value-kind
 * parsing, cell-text encodings, line-break and quote conversions, unit searches, line splitting,
 * text-kind detection, clipboard HTML framing, dates and date series, name casing, accent
 * stripping and small parsers. Tests whose results depend on the decimal separator hold a
 * LocaleGuard for their whole body, so the separators are fixed before any helper runs. The random
 * round-trip test uses a fixed seed so its inputs repeat exactly.
 */
#include <gtest/gtest.h>

#include <random>

#include "grid/core/util/GridUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/grid/core/LocaleGuard.h"

using namespace VuzEraz;

namespace {
// Converts helper output to UTF-8 so expectations can be written as narrow literals and traces
// print readably.
std::string U8(StringView s) { return StringToUtf8(s); }
}

TEST(GridUtils, RangeHelpers)
{
    // Each row gives the input, both bounds and the expected ClampInt and LimitValue results; the
    // two differ in the rows where a bound is zero or below.
    struct Case {
        int value, min, max, clamp, limit;
    };
    const Case cases[] = {
        { 5, 0, 3, 3, 3 },
        { 5, 0, 0, 0, 5 },     // LimitValue: Min = Max leaves the value
        { -4, 10, 0, 10, 10 },  // a Max of 0 does not lower
        { 50, 10, 20, 20, 20 },
        { -4, -10, 0, -4, -4 },
        { -40, -10, 5, -10, -40 },  // a Min of 0 or less does not raise
    };
    // For example, 5 in 0..3 gives 3 from both, while 5 in 0..0 is forced to 0 by ClampInt but
    // returned unchanged by LimitValue.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
        EXPECT_EQ(ClampInt(c.value, c.min, c.max), c.clamp);
        EXPECT_EQ(LimitValue(c.value, c.min, c.max), c.limit);
    }
    // With TRect(1, 2, 3, 4), column 3 and row 4 lie on the right and bottom edges and still count
    // as inside, while column 4 is past the right edge.
    EXPECT_TRUE(CellInGridRect(TRect(1, 2, 3, 4), 3, 4));
    EXPECT_FALSE(CellInGridRect(TRect(1, 2, 3, 4), 4, 2));
}

TEST(GridUtils, ValueKindUnderCommaDecimalLocale)
{
    // For this test '.' groups thousands and ',' marks the fraction in every case below.
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    struct Case {
        const char* text;
        unsigned kind;
    };
    // The integer cases all expect 0, the grouped and decimal ones 1, exponent forms 5, the full
    // date 3 and the times 4; a misplaced group dot, a bare or repeated exponent, a two-part date,
    // an empty string and stray signs or separators all expect the same kind as "abc". A lone '.'
    // in "1.5" is still accepted as a number.
    const Case cases[] = {
        { "123", 0 }, { "-12", 0 }, { "1.234,5", 1 }, { "1.234.567,5", 1 }, { "1.23.4", 2 }, { "1e5", 5 },
        { "-1,5e-3", 5 }, { "e5", 2 }, { "1e", 2 }, { "1e5e5", 2 }, { "12/03/2020", 3 }, { "12/03", 2 },
        { "12//03", 2 }, { "10:30", 4 }, { "10:30:15", 4 }, { "abc", 2 }, { "", 2 }, { "1-2", 2 },
        { "1,2,3", 2 }, { "-", 2 }, { ",", 2 }, { "1.5", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetValueKind(S(c.text)), c.kind);
    }
    // NumberToInvariantText drops the group dot and turns the decimal comma into a dot, while a
    // date comes back unchanged; InvariantToLocalNumberText goes the other way and leaves
    // non-numbers alone.
    EXPECT_EQ(NumberToInvariantText(u"1.234,5"), u"1234.5");
    EXPECT_EQ(NumberToInvariantText(u"12/03/2020"), u"12/03/2020");
    EXPECT_EQ(InvariantToLocalNumberText(u"1234.5"), u"1234,5");
    EXPECT_EQ(InvariantToLocalNumberText(u"abc.d"), u"abc.d");
}

TEST(GridUtils, ExtractNumberText)
{
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    struct Case {
        const char* text;
        const char* number;
    };
    // Parentheses become a leading minus, group dots are dropped and the decimal comma becomes a
    // dot, so "(1.234,50)" gives "-1234.50"; a space after a minus is closed up, a leading "USD "
    // and trailing units are cut, and the exponent of "1,5e+3m" is kept.
    const Case cases[] = {
        { "(1.234,50)", "-1234.50" }, { "USD 12", "12" }, { "EUR 12", "E" }, { "", "" }, { "- 7", "-7" },
        { "12 kg", "12" }, { "x", "" }, { "1,5e+3m", "1.5e+3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(U8(ExtractNumberText(S(c.text))), c.number);
    }
}

TEST(GridUtils, WideEncodingRoundTripsAnyUtf16)
{
    // A fixed seed keeps the 300 random strings the same from run to run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> unit(0, 0xFFFF), length(0, 40);
    for (int i = 0; i < 300; ++i) {
        String w;
        for (int n = length(rng); n > 0; --n)
            w += Char(unit(rng));
        // The first string is fixed instead: a NUL, U+FFFF, a surrogate pair and the units on each
        // side of the 0xFF/0x100 boundary.
        if (i == 0)
            w = String(u"\0\xFFFF\xD83D\xDE00\x00FF\x0100", 6);
        // The encoding is a two-unit header followed by two units per input unit, so n units
        // become 2 + 2n; decoding must give the input back exactly, and DetectTextKind must
        // recognise every encoded result as kind 5.
        const String encoded = EncodeWideCellText(w);
        ASSERT_EQ(encoded.size(), 2 + 2 * w.size());
        for (std::size_t k = 2; k < encoded.size(); ++k)
            ASSERT_LE(encoded[k], 255);
        ASSERT_EQ(DecodeWideCellText(encoded), w);
        ASSERT_EQ(DetectTextKind(encoded, false), 5);
    }
    // Text without the header decodes to itself.
    EXPECT_EQ(DecodeWideCellText(u"plain"), u"plain");
    EXPECT_EQ(DecodeWideCellText(String(u"|\\\0A\x01", 5)), u"A");  // trailing odd character ignored
}

TEST(GridUtils, LineBreakAndQuoteConversions)
{
    using Fn = std::function<String(String)>;
    // Adapts a helper that edits its argument in place into a by-value function, so in-place and
    // returning helpers share one case table; the lambda takes its String by value, so the case's
    // input is never modified.
    auto inPlace = [](void (*f)(String&)) {
        return Fn([f](String s) {
            f(s);
            return s;
        });
    };
    struct Case {
        const char* name;
        Fn fn;
        String in, out;
    };
    // Worked cases: CRLFToTilde turns CRLF into '~' and drops a lone LF; CollapseDoubledChar
    // replaces each pair of the char with one, so three in a row keep two and five keep three,
    // while single ones stay; DecodeLineBreaks with false keeps only the first line.
    const Case cases[] = {
        { "TildeToCRLF", inPlace(TildeToCRLF), u"a~b", u"a\r\nb" },
        { "TildeToCRLF of ^", inPlace(TildeToCRLF), u"^", u"" },
        { "CRLFToTilde", inPlace(CRLFToTilde), u"a\r\nb\nc", u"a~bc" },
        { "CRLFToVTQuoted empty", inPlace(CRLFToVTQuoted), u"", u"\"\"" },
        { "CRLFToVTQuoted", inPlace(CRLFToVTQuoted), u"a\r\nb", u"\"a\vb\"" },
        { "VTToCRLF", inPlace(VTToCRLF), u"a\vb", u"a\r\nb" },
        { "CRLFToLF", inPlace(CRLFToLF), u"a\r\nb\rc", u"a\nb\rc" },
        { "EncodeLineBreaks", [](String s) { return EncodeLineBreaks(s); }, String(u"a\r\n\0", 4), u"a\t\b\x01" },
        { "EncodeLineBreaks without CR", [](String s) { return EncodeLineBreaks(s); }, u"a\nb", u"a\nb" },
        { "DecodeLineBreaks whole", [](String s) { return DecodeLineBreaks(s, true); }, u"a\t\bb", u"a\r\nb" },
        { "DecodeLineBreaks first line", [](String s) { return DecodeLineBreaks(s, false); }, u"a\t\bb", u"a" },
        { "EscapedNewlineToCR", [](String s) { return EscapedNewlineToCR(s); }, u"a\\nb", u"a\rb" },
        { "CRToEscapedNewline", [](String s) { return CRToEscapedNewline(s); }, u"a\r\nb", u"a\\nb" },
        { "CRToBreakTags", [](String s) { return CRToBreakTags(s); }, u"a\r\nb", u"a<br>\nb" },
        { "UnquoteText", [](String s) { return UnquoteText(s); }, u"\"ab\"", u"ab" },
        { "UnquoteText of two quotes", [](String s) { return UnquoteText(s); }, u"\"\"", u"\"\"" },
        { "DoubleQuoteChars", [](String s) { return DoubleQuoteChars(s); }, u"a\"b", u"a\"\"b" },
        { "CollapseDoubledChar", [](String s) { return CollapseDoubledChar(u'x', s); }, u"axxxbxx", u"axxbx" },
        { "CollapseDoubledChar without the char", [](String s) { return CollapseDoubledChar(u'x', s); }, u"ab", u"ab" },
        { "CollapseDoubledChar single ones kept", [](String s) { return CollapseDoubledChar(u'x', s); }, u"xaxbx",
            u"xaxbx" },
        { "CollapseDoubledChar of only the char", [](String s) { return CollapseDoubledChar(u'x', s); }, u"xxxxx",
            u"xxx" },
        { "EncodeCharRefs per code point", [](String s) { return EncodeCharRefs(s); }, u"a\u00E9\u20AC\U0001F600",
            u"a\u00E9&#8364;&#128512;" },
    };
    // EncodeCharRefs leaves é as it is, writes € as &#8364; and turns the emoji's surrogate pair
    // into one reference to its code point, 128512, not two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(c.in), c.out);
    }
}

// The searches that look at several code units at once find and count what
// a plain search does, with the char in every place of a chunk, at the
// edges, twice, and with units that only share a byte with it.
TEST(GridUtils, CharSearchesAgreeWithAPlainSearch)
{
    // Every size up to 40 is tried with Ch at every position, plus a second copy nine units later,
    // and the results are compared with std::count and string_view::find.
    const Char Ch = u'\u00A4';
    for (std::size_t Size = 0; Size <= 40; ++Size)
        for (std::size_t At = 0; At <= Size; ++At) {
            String Text(Size, u'\u01A4');
            for (std::size_t i = 0; i < Size; i += 3)
                Text[i] = u'\u00A5';
            if (At < Size)
                Text[At] = Ch;
            if (At + 9 < Size)
                Text[At + 9] = Ch;
            SCOPED_TRACE(testing::Message() << "size " << Size << ", at " << At);
            EXPECT_EQ(CountCharOccurrences(Ch, Text), int(std::count(Text.begin(), Text.end(), Ch)));
            // Searching from At + 1 must skip the first copy and find the second if there is one;
            // from Size it must find nothing.
            for (std::size_t From : { std::size_t(0), At, At + 1, Size })
                EXPECT_EQ(FindUnit(Text, Ch, From), StringView(Text).find(Ch, From)) << "from " << From;
        }
    // The first unit below a bound: a TAB at every offset among units at the
    // bound and far above it (U+8000 would count as below if read signed).
    const auto PlainBelow = [](StringView Text, Char Bound, std::size_t From) {
        for (std::size_t i = From; i < Text.size(); ++i)
            if (Text[i] < Bound)
                return i;
        return StringView::npos;
    };
    for (std::size_t Size = 0; Size <= 40; ++Size)
        for (std::size_t At = 0; At <= Size; ++At) {
            // The units set to 14 sit exactly on the bound and must not match, so the only hits
            // are the TAB and the LF eleven units after it.
            String Text(Size, u'\u8000');
            for (std::size_t i = 1; i < Size; i += 5)
                Text[i] = Char(14);
            if (At < Size)
                Text[At] = u'\t';
            if (At + 11 < Size)
                Text[At + 11] = u'\n';
            SCOPED_TRACE(testing::Message() << "below: size " << Size << ", at " << At);
            // Size + 9 starts past the end and must give npos, just as the reference does.
            for (std::size_t From : { std::size_t(0), At, At + 1, Size, Size + 9 })
                EXPECT_EQ(FindUnitBelow(Text, Char(14), From), PlainBelow(Text, Char(14), From)) << "from " << From;
        }
    // A start past the end finds nothing, however far past, and reads
    // nothing before the view, which here begins one unit into a text.
    const String Buffer = String(u"xab") + Ch + u"cdefghijklmnop";
    // Ch lies inside every view of size 3 or more, so each npos here must come from the start
    // position, not from Ch being absent.
    for (std::size_t Size : { std::size_t(0), std::size_t(3), std::size_t(11), Buffer.size() - 1 }) {
        const StringView View(Buffer.data() + 1, Size);
        // Starts within eight units of npos would wrap round to small indices if a few units were
        // added to them.
        for (std::size_t From : { Size, Size + 1, Size + 9, StringView::npos - 8, StringView::npos - 7,
                 StringView::npos - 1, StringView::npos })
            EXPECT_EQ(FindUnit(View, Ch, From), StringView::npos) << "size " << Size << ", from " << From;
    }
}

TEST(GridUtils, LinesAndWidestLine)
{
    struct Case {
        String text;
        bool keepRest;
        String line, rest;
        int lines;
    };
    // TakeFirstLine moves the first line into line and leaves the rest after its CRLF, or empties
    // the text when keepRest is false; for "a\r\r\nb" the line is "a" and the rest "\r\nb". With
    // true, CountLines counts CRLF-separated lines, and a trailing CRLF adds none; with false it
    // gives 1.
    const Case cases[] = {
        { u"a\r\nb\r\nc", true, u"a", u"b\r\nc", 3 },
        { u"a\r\nb", false, u"a", u"", 2 },
        { u"a\r\n", true, u"a", u"", 1 },
        { u"a\r\r\nb", true, u"a", u"\r\nb", 2 },
        { u"plain", true, u"plain", u"", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        String text = c.text, line;
        TakeFirstLine(text, c.keepRest, line);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(text, c.rest);
        EXPECT_EQ(CountLines(c.text, true), c.lines);
        EXPECT_EQ(CountLines(c.text, false), 1);
    }
    std::vector<String> measured;
    // The callback records every line it is measured on, so the test can check that WidestLine
    // measures each line once, in order, including the empty one.
    auto width = [&](const String& s) {
        measured.push_back(s);
        return int(s.size());
    };
    EXPECT_EQ(WidestLine(width, u"ab\r\n\r\nwidest\r\nxx"), u"widest");
    EXPECT_EQ(measured, (std::vector<String> { u"ab", u"", u"widest", u"xx" }));
    // Lines of equal width keep the first one.
    EXPECT_EQ(WidestLine(width, u"one\r\ntwo"), u"one");
}

TEST(GridUtils, TextKind)
{
    struct Case {
        String text;
        bool html;
        int kind;
    };
    const Case cases[] = {
        { u"=A1+1", false, 3 }, { u"=a</b>", true, 1 }, { u"=a</b>", false, 0 }, { u"x<br>y", true, 1 },
        { u"x<br>y", false, 0 }, { u"see http://x.org", false, 4 }, { u"mailto:a@b", true, 4 }, { u"{\\rtf1", false, 2 },
        { String(u"|\\0=\0", 5), false, 3 }, { u"a < b", true, 0 }, { u"<Img src=x>", true, 1 }, { u"", true, 0 },
        // A link before a tag is still HTML; prefixes at the ends, split or
        // without their colon are no links.
        { u"http://x.org <b>y</b>", true, 1 }, { u"x <b>y</b> http://x.org", true, 1 }, { u"http://x.org a<b", true, 4 },
        { u"a://", true, 4 }, { u"a://", false, 4 }, { u"a:/", true, 0 }, { u"a:/", false, 0 }, { u"a: //", false, 0 },
        { u":", true, 0 }, { u"x mailto:", true, 4 }, { u"mailto", false, 0 }, { u"mailt:o", true, 0 },
        { u"ailto:x", false, 0 }, { u"x::://", false, 4 }, { u"mailto:x", false, 4 }, { u"a<", true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(DetectTextKind(c.text, c.html), c.kind);
    }
}

TEST(GridUtils, ClipboardHtmlOffsetsCountUtf8Bytes)
{
    // The fragments cover ASCII only, two-, three- and four-byte UTF-8 sequences, and the empty
    // string, so offsets counted in UTF-16 units would not match byte offsets.
    for (const String& fragment : { String(u"<b>plain</b>"), String(u"<i>caf\u00E9 \u20AC \U0001F600 \u041C\u043E\u0441</i>"),
             String() }) {
        SCOPED_TRACE(U8(fragment));
        String text = fragment;
        WrapClipboardHTML(text);
        const std::string bytes = StringToUtf8(text);
        // Reads the number after "Label:" in the UTF-8 bytes; stoul takes the digits within the
        // next eight bytes and stops at the first non-digit.
        auto number = [&](const std::string& label) {
            std::size_t p = bytes.find(label + ":");
            EXPECT_NE(p, std::string::npos);
            return std::stoul(bytes.substr(p + label.size() + 1, 8));
        };
        const auto startHTML = number("StartHTML"), endHTML = number("EndHTML");
        const auto startFragment = number("StartFragment"), endFragment = number("EndFragment");
        // The fragment offsets must bracket exactly the fragment's bytes, StartHTML must point at
        // the doctype, and EndHTML must equal the total byte count.
        EXPECT_EQ(bytes.substr(startFragment, endFragment - startFragment), StringToUtf8(fragment));
        EXPECT_EQ(bytes.substr(startHTML, 9), "<!DOCTYPE");
        EXPECT_EQ(endHTML, bytes.size());
        EXPECT_NE(bytes.find("charset=utf-8"), std::string::npos);
    }
}

TEST(GridUtils, ParseDates)
{
    struct Case {
        const char* text;
        bool dmy;
        int y, m, d;  // 0: the result is 0
    };
    // Two-digit years pivot: 99 and 25 become 1999 and 2025, but 26 becomes 1926; a three-digit
    // year is kept as written, and a missing year, a letter or an empty string gives 0.
    const Case cases[] = {
        { "31.12.99", true, 1999, 12, 31 }, { "1-2-2022", true, 2022, 2, 1 }, { "1/2", true, 0, 0, 0 },
        { "5/6/25", true, 2025, 6, 5 }, { "5/6/26", true, 1926, 6, 5 }, { "5/6/100", true, 100, 6, 5 },
        { "12/31/2020", false, 2020, 12, 31 }, { "a/2/2020", false, 0, 0, 0 }, { "", true, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDateTime v = c.dmy ? ParseDMYDate(S(c.text)) : ParseMDYDate(S(c.text));
        EXPECT_EQ(v, c.y ? EncodeDate(Word(c.y), Word(c.m), Word(c.d)) : 0.0);
    }
    // A day that does not exist, a month of 13 and a five-digit year raise EConvertError rather
    // than returning 0.
    EXPECT_THROW(ParseDMYDate(u"31/2/2020"), EConvertError);
    EXPECT_THROW(ParseMDYDate(u"13/1/2020"), EConvertError);
    EXPECT_THROW(ParseDMYDate(u"1/1/99999"), EConvertError);

    // HasTwoDateSeparators rejects an empty part between or before the separators, as "1//3" and
    // "/1/2" show.
    LocaleGuard locale(LocaleGuard::DotDecimal);
    EXPECT_TRUE(HasTwoDateSeparators(u"1/2/3"));
    EXPECT_FALSE(HasTwoDateSeparators(u"1//3"));
    EXPECT_FALSE(HasTwoDateSeparators(u"/1/2"));
}

TEST(GridUtils, DateSeriesStepsAcrossMonthAndYearEnds)
{
    auto d = [](int y, int m, int day) { return EncodeDate(Word(y), Word(m), Word(day)); };
    // Parts and delta as the paste code computes them from the first two dates.
    auto series = [](TDateTime first, TDateTime second, int count) {
        Word y1, m1, d1, y2, m2, d2;
        DecodeDate(first, y1, m1, d1);
        DecodeDate(second, y2, m2, d2);
        std::vector<TDateTime> r;
        for (int k = 0; k < count; ++k)
            r.push_back(DateSeriesValue(y2 - y1, m2 - m1, d2 - d1, first, second - first, k));
        return r;
    };
    struct Case {
        const char* name;
        TDateTime first, second;
        std::vector<TDateTime> values;
    };
    // Indices 0 and 1 give back the two dates, and later terms repeat the step, so a monthly
    // series on the 15th crosses the year end and a 7-day span crosses into 2022.
    const Case cases[] = {
        { "monthly across a year end", d(2020, 12, 15), d(2021, 1, 15),
            { d(2020, 12, 15), d(2021, 1, 15), d(2021, 2, 15), d(2021, 3, 15) } },
        { "yearly", d(2019, 6, 30), d(2020, 6, 30), { d(2019, 6, 30), d(2020, 6, 30), d(2021, 6, 30) } },
        { "daily across a month end", d(2021, 1, 30), d(2021, 1, 31), { d(2021, 1, 30), d(2021, 1, 31), d(2021, 2, 1) } },
        { "weekly", d(2021, 12, 25), d(2022, 1, 1), { d(2021, 12, 25), d(2022, 1, 1), d(2022, 1, 8) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(series(c.first, c.second, int(c.values.size())), c.values);
    }
    // A one-month step from 31 January: clamped in February, back to the 31st in March.
    const std::vector<TDateTime> months { d(2021, 1, 31), d(2021, 2, 28), d(2021, 3, 31), d(2021, 4, 30) };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(DateSeriesValue(0, 1, 0, d(2021, 1, 31), 28, k), months[std::size_t(k)]) << k;
    // A year added to 29 February 2020 lands on 28 February; a time of day of 0.5 survives a month
    // step clamped from 31 January; and one month with minus thirty days from 31 January gives 1
    // February.
    EXPECT_EQ(IncDateParts(1, 0, 0, d(2020, 2, 29), 366), d(2021, 2, 28));
    EXPECT_EQ(IncDateParts(0, 1, 0, d(2021, 1, 31) + 0.5, 31), d(2021, 2, 28) + 0.5);
    EXPECT_EQ(IncDateParts(0, 1, -30, d(2021, 1, 31), 1), d(2021, 2, 1));
}

TEST(GridUtils, CapitalizeNames)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A lone "mcdonald", or a capitalised "Mcdonald" after a first name, becomes McDonald, but
    // "mcdonald" before "ii" does not; a last word of "ii" or "iii" becomes II or III while an
    // earlier "xiv" becomes Xiv. An all-capital word is lowered, letters after a hyphen or
    // apostrophe start a new word, and accented initials are capitalised.
    const Case cases[] = {
        { "john mcdonald ii", "John Mcdonald II" }, { "mcdonald", "McDonald" }, { "john Mcdonald", "John McDonald" },
        { "JEAN-luc o'neil", "Jean-Luc O'Neil" }, { "louis xiv iii", "Louis Xiv III" }, { "", "" },
        { "élise du pré", "Élise Du Pré" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(U8(CapitalizeNames(S(c.in))), c.out);
    }
}

TEST(GridUtils, StripAccentsKeepsEveryScript)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only marks are removed: Latin letters lose their diacritics, Й its breve and Greek its
    // tonos, while other Cyrillic letters, CJK, the emoji and punctuation pass unchanged.
    const Case cases[] = {
        { "Crème brûlée à Zürich", "Creme brulee a Zurich" }, { "Мос*", "Мос*" }, { "Йошкар-Ола", "Иошкар-Ола" },
        { "Ελλάδα", "Ελλαδα" }, { "東京 😀", "東京 😀" }, { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(U8(StripAccents(S(c.in))), c.out);
    }
    // A text of 5000 accented units must be stripped whole.
    const String longText(5000, u'\u00E9');
    EXPECT_EQ(StripAccents(longText), String(5000, u'e'));
}

TEST(GridUtils, SearchingAndSplitting)
{
    int pos = -1;
    // Positions are 1-based: "lo" starts at index 3 of "hello", so 4 is returned and stored in
    // pos; PosInUpper matches "LL" against "hello" ignoring case.
    EXPECT_EQ(FindSubstring(u"lo", u"hello", pos), 4);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(PosInUpper(u"LL", u"hello"), 3);
    pos = 9;
    // When the char is absent, 0 is returned and pos keeps its earlier value.
    EXPECT_EQ(FindCharStore(u'z', u"abc", pos), 0);
    EXPECT_EQ(pos, 9);
    // Of the five commas, the one in double quotes and the one in single quotes are skipped,
    // leaving 3.
    EXPECT_EQ(CountUnquotedChar(u',', u"a,\"b,c\",'d,e',f"), 3);
    EXPECT_EQ(CountUnquotedChar(u',', u"a,\"b,c"), 2);  // quote left open: every comma counts

    struct QuoteCase {
        const char* text;
        int end;
    };
    // FindQuoteEnd returns the 1-based position of the closing quote, skipping doubled quotes, and
    // 0 when none closes; in "a""b", the pair at 2 and 3 is skipped and the quote at 5 closes.
    const QuoteCase quotes[] = { { "abc\",x", 4 }, { "a\"\"b\",", 5 }, { "a\"\"\"", 4 }, { "ab\"\"c", 0 }, { "ab\"", 3 } };
    for (const QuoteCase& c : quotes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindQuoteEnd(u'"', S(c.text), pos), c.end);
        EXPECT_EQ(pos, c.end);
    }

    String text = u"key=value=x";
    // The token before the first delimiter is cut off together with the delimiter; with no
    // delimiter the result is empty and the text is unchanged.
    EXPECT_EQ(CutFirstToken(text, u"="), u"key");
    EXPECT_EQ(text, u"value=x");
    EXPECT_EQ(CutFirstToken(text, u";"), u"");
    EXPECT_EQ(text, u"value=x");

    TStringList list;
    // The trailing ';' yields an empty third item, and the item containing a space is stored
    // wrapped in quotes.
    SplitToQuotedList(u";", u"a;b c;", list);
    EXPECT_EQ(list.GetCommaText(), u"a,\"\"\"b c\"\"\",");
    EXPECT_EQ(JoinListText(list), u"a\"b c\"");

    TPoint cell;
    // The row number comes first and the column second, case is ignored, and the result is
    // TPoint(column, row); a missing number, a wrong letter or a sign is rejected.
    EXPECT_TRUE(ParseRCReference(u"r12c3", cell));
    EXPECT_EQ(cell, TPoint(3, 12));
    for (const char16_t* bad : { u"R1C", u"RC12", u"A1C1", u"R1X2", u"R-1C2" })
        EXPECT_FALSE(ParseRCReference(bad, cell)) << U8(bad);
    // The low byte is written first, so 0x336699 gives "996633".
    EXPECT_EQ(ColorToHexRGB(0x00336699), u"996633");

    String dest = u"untouched";
    // On failure dest is left untouched.
    EXPECT_FALSE(LinkifyURL(u"no link", u"http://", dest));
    EXPECT_EQ(dest, u"untouched");
    // The prefix matches regardless of case, the text around the link is HTML-escaped, and the URL
    // runs to the next space, including its question mark and equals sign.
    EXPECT_TRUE(LinkifyURL(u"<see> HTTP://a.org/x?y=1 now", u"http://", dest));
    EXPECT_EQ(dest, u"&lt;see&gt; <a href=\"HTTP://a.org/x?y=1\">HTTP://a.org/x?y=1</a> now");
    String url = u"see mailto:me@x.org";
    // Both the text before the prefix and the prefix itself are removed.
    RemoveURLPrefix(url);
    EXPECT_EQ(url, u"me@x.org");
}

TEST(GridUtils, CharacterClasses)
{
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    EXPECT_TRUE(IsDigitChar(u'7'));
    EXPECT_TRUE(IsDigitChar(u'\u0663'));   // Arabic-Indic three
    EXPECT_TRUE(IsDigitChar(u'\u00BD'));   // one half: other number
    EXPECT_FALSE(IsDigitChar(u'a'));
    // Under comma decimals both ',' and '.' are float characters, but ',' is not a
    // scientific-notation character.
    EXPECT_TRUE(IsFloatChar(u','));
    EXPECT_TRUE(IsFloatChar(u'.'));
    EXPECT_FALSE(IsScientificChar(u','));
    // 8 is the backspace key code, which a numeric edit accepts, unlike '+'; '+' is still a signed
    // float character.
    EXPECT_TRUE(IsNumericEditKey(8));
    EXPECT_FALSE(IsNumericEditKey(u'+'));
    EXPECT_TRUE(IsSignedFloatChar(u'+'));
}
