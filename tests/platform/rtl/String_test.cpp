#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/CollationKey.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ForwardFind.h"
#include "platform/rtl/String.h"

TEST(Utf8, DecodesValidAndInvalidInput)
{
    struct Case {
        const char* name;
        std::string bytes;
        String expected;
    };
    const Case cases[] = {
        { "ascii", "abc", u"abc" },
        { "two-byte", "\xC3\xA9", u"\u00E9" },
        { "three-byte", "\xE2\x82\xAC", u"\u20AC" },
        { "four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600" },
        { "lone continuation", "a\x80" "b", u"a\uFFFDb" },
        { "truncated at end", "a\xE2\x82", u"a\uFFFD" },
        { "truncated before ascii", "\xE2" "a", u"\uFFFDa" },
        { "overlong", "\xC0\xAF", u"\uFFFD" },
        { "encoded surrogate", "\xED\xA0\x80", u"\uFFFD" },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD" },
        { "invalid lead byte", "\xFF", u"\uFFFD" },
        { "embedded NUL", std::string("a\0b", 3), String(u"a\0b", 3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToString(c.bytes), c.expected);
    }
}

TEST(Utf8, EncodesAndRoundTrips)
{
    const String samples[] = { u"", u"plain", u"\u00E9t\u00E9 \u20AC", u"\U0001F600x", String(u"nul\0inside", 10) };
    for (const auto& s : samples)
        EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
    // A lone surrogate cannot be encoded and becomes the replacement character.
    EXPECT_EQ(StringToUtf8(String(1, Char(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringToUtf8(String(1, Char(0xDC00))), "\xEF\xBF\xBD");
}

// The generalised form keeps every lone surrogate and reads it back; pairs,
// other text and invalid bytes are as in UTF-8.
TEST(Utf8, GeneralisedFormKeepsLoneSurrogates)
{
    const String samples[] = { String(1, Char(0xD800)), u"a" + String(1, Char(0xDFFF)) + u"b",
        String { Char(0xDC00), Char(0xD83C) }, String { Char(0xDBFF), Char(0xD83C), Char(0xDFD9) }, u"\U0001F600 \u00E9",
        String(u"nul\0inside", 10) };
    for (const auto& s : samples) {
        std::string bytes;
        AppendStringWtf8(bytes, s);
        EXPECT_EQ(Wtf8ToString(bytes), s);
    }
    std::string pair;
    AppendStringWtf8(pair, u"\U0001F600");
    EXPECT_EQ(pair, "\xF0\x9F\x98\x80");
    EXPECT_EQ(Wtf8ToString("x\xED\xA0\x80\xFF\xE2\x82"), u"x" + String(1, Char(0xD800)) + u"\uFFFD\uFFFD");
}

TEST(SingleByteEncodings, Latin1AndAscii)
{
    EXPECT_EQ(Latin1ToString("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(StringToLatin1(u"caf\u00E9\u20AC"), "caf\xE9?");
    EXPECT_EQ(AsciiToString("a\xE9"), u"a\uFFFD");
    EXPECT_EQ(StringToAscii(u"a\u00E9"), "a?");
}

TEST(CaseMapping, OneUnitToOneUnit)
{
    EXPECT_EQ(StrUpper(u"abc\u00E9\u00DF"), u"ABC\u00C9\u00DF"); // sharp s would grow: kept
    EXPECT_EQ(StrLower(u"ABC\u00C9\u0130"), u"abc\u00E9i");
    String pair = u"\U00010428"; // Deseret small letter: needs surrogates, left alone
    EXPECT_EQ(StrUpper(pair), pair);
}

TEST(Collation, LocaleAwareAndCaseless)
{
    SetCollationLocale("en_US");
    EXPECT_LT(CompareStringLocale(u"apple", u"Banana", false), 0);
    EXPECT_GT(CompareStringLocale(u"banana", u"Apple", false), 0);
    EXPECT_EQ(CompareStringLocale(u"ABC", u"abc", true), 0);
    EXPECT_NE(CompareStringLocale(u"ABC", u"abc", false), 0);
    EXPECT_LT(CompareStringLocale(u"\u00E9a", u"eb", true), 0); // accents are secondary
}

// Collation keys compared as bytes order every pair of texts as the
// collator does, a long text included (its key outgrows the first guess of
// its size), and several keys appended to one buffer each stay whole.
TEST(Collation, KeysOrderTextsAsTheCollator)
{
    SetCollationLocale("en_US");
    const String Long = String(400, u'\u00E9') + u"z";
    const String Texts[] = { u"", u"apple", u"Apple", u"APPLE", u"\u00E9a", u"eb", u"r\u00E9sum\u00E9", u"resume",
        u"Resume", u"a b", u"ab", u"a-b", u"10", u"9", u"\u00C5ngstr\u00F6m", u"Zebra", u"zebra", Long, Long + u"a" };
    for (bool IgnoreCase : { false, true }) {
        std::string Keys;
        std::vector<std::pair<std::size_t, std::size_t>> At;
        for (const String& t : Texts) {
            const std::size_t From = Keys.size();
            const std::size_t n = AppendCollationKey(t, IgnoreCase, Keys);
            ASSERT_GT(n, 0u);
            ASSERT_EQ(Keys.size(), From + n);
            At.emplace_back(From, n);
        }
        for (std::size_t i = 0; i < std::size(Texts); ++i)
            for (std::size_t j = 0; j < std::size(Texts); ++j) {
                SCOPED_TRACE(testing::Message() << i << " " << j << (IgnoreCase ? " caseless" : ""));
                const int ByKey = std::string_view(Keys).substr(At[i].first, At[i].second)
                                      .compare(std::string_view(Keys).substr(At[j].first, At[j].second));
                const int ByCollator = CompareStringLocale(Texts[i], Texts[j], IgnoreCase);
                // Texts equal to the collator but for their code units: the
                // case-aware comparison then falls back on the code units.
                if (ByKey == 0 && ByCollator != 0)
                    EXPECT_FALSE(IgnoreCase);
                else
                    EXPECT_EQ((ByKey > 0) - (ByKey < 0), (ByCollator > 0) - (ByCollator < 0));
            }
    }
}

// Texts that differ beyond letter case stay apart: to the capture's
// duplicate checks they are two listings.
TEST(Collation, SameButLetterCaseTellsApartWhatDiffersBeyondCase)
{
    SetCollationLocale("en_US");
    struct Case {
        String a, b;
        bool same;
    } const cases[] = {
        { u"Acme Plumbing,Sydney", u"ACME plumbing,sydney", true },
        { u"\u03a3\u039f\u03a3", u"\u03c3\u03bf\u03c2", true }, // final sigma
        { u"ABC", u"\uff21\uff22\uff23", false }, // full width
        { u"abc", u"ab\u00adc", false }, // soft hyphen
        { u"abc", u"ab\u200bc", false }, // zero-width space
        { u"abc", u"ab\u0001c", false },
        { u"cafe", u"caf\u00e9", false },
        { u"i", u"\u0130", false }, // dotted capital I: folds to "i", the collator keeps the dot
        { u"I", u"\u0131", false }, // dotless small i: folds to "i", another letter to the collator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.a) + " / " + StringToUtf8(c.b));
        EXPECT_EQ(SameButLetterCase(c.a, c.b), c.same);
        EXPECT_EQ(SameButLetterCase(c.b, c.a), c.same);
    }
}

// Answers remembered from earlier searches must be what a plain search
// gives, for positions that move on, stay, step back (over a stretch whose
// end an occurrence straddles) and run past the end.
TEST(ForwardFind, AnswersAsAPlainSearch)
{
    struct Case {
        const char* Name;
        String Text, Pattern;
        std::vector<std::size_t> Positions;
    };
    const Case cases[] = {
        { "forward over far occurrences", u"a<bcdefgh<ij<", u"<", { 0, 1, 2, 2, 5, 9, 10, 12, 13, 14 } },
        { "back and forth", u"one two  three four", u" ", { 8, 9, 0, 4, 3, 8, 19, 2, 30 } },
        { "a pattern of several units", u"SRC=\"a\" src=SRC=\"b\"SRC=", u"SRC=\"", { 4, 9, 0, 10, 22, 1, 15, 26 } },
        { "back over a stretch ended by an occurrence", u"xxabcabcxx", u"abc", { 6, 3, 1, 4, 2, 0, 9 } },
        { "nowhere", u"plain text", u"<", { 0, 5, 2, 10 } },
        { "an empty pattern", u"text", u"", { 0, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForwardFind find(c.Text, c.Pattern);
        for (std::size_t pos : c.Positions) {
            SCOPED_TRACE(pos);
            const std::size_t plain = c.Pattern.empty() ? String::npos : c.Text.find(c.Pattern, pos);
            EXPECT_EQ(find.From(pos), plain);
        }
    }
}

TEST(Exceptions, MessageAndClassName)
{
    try {
        throw EConvertError(u"'x' is not a valid integer value");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, u"'x' is not a valid integer value");
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
        EXPECT_EQ(e.ClassName(), u"EConvertError");
    }
}
