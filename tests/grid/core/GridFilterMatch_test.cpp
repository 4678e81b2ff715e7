/*
 * Checks the filter matcher in its two entry points: MatchFilterExpression, which reads the
 * expression on each call, and TFilterExpression, which reads it once and then answers Match per
 * value. ExpectMatches feeds both the same tables, so they must agree case by case on wildcards,
 * the left-to-right operators, groups, quotes, negation and number, date and text comparisons.
 * Comparisons run under a LocaleGuard that sets the decimal separator and date format.
 * ReferenceWildcard is a slow direct matcher used to judge random masks against
 * MatchFilterCondition. The last test checks that masks with many stars and deeply nested groups
 * still finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "grid/core/util/GridFilterMatch.h"
#include "tests/grid/core/LocaleGuard.h"

using namespace VuzEraz;

namespace {

struct MatchCase {
    const char* filter;
    const char* value;
    bool match;
};

// Runs each case through both entry points with the same case setting. SCOPED_TRACE names the
// filter and value in any failure, and the "read once" note tells a failure of the parsed form
// apart from one of the per-call form.
void ExpectMatches(std::initializer_list<MatchCase> cases, bool caseSensitive = true)
{
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string("filter ") + c.filter + " value " + c.value);
        EXPECT_EQ(MatchFilterExpression(S(c.filter), S(c.value), caseSensitive), c.match);
        EXPECT_EQ(TFilterExpression(S(c.filter), caseSensitive).Match(S(c.value)), c.match) << "read once";
    }
}

// The wildcard walk written the direct way: every "*" tries every tail.
// Exponential, so only for short inputs; the memoised matcher must agree.
// Whether mask position pi stands between quotes: an odd number of quotes
// before it.
bool QuotedAt(StringView mask, std::size_t pi)
{
    // For the mask a"!" at position 2, the single quote before it gives 1 % 2 == 1, so the "!"
    // counts as text; after the two quotes in ""! the count is even and the "!" negates.
    return std::count(mask.begin(), mask.begin() + std::ptrdiff_t(pi), u'"') % 2 == 1;
}

// A lone quote consumes no value character and sets afterQuote, and a quote right after it must
// meet a literal quote in the value, so a doubled quote stands for one quote. When bangLiteral is
// set, "!" never negates.
bool ReferenceWildcard(StringView mask, std::size_t pi, StringView value, std::size_t vi, bool afterQuote, bool bangLiteral)
{
    // The mask is used up, so the match holds only if the value is used up too.
    if (pi == mask.size())
        return vi == value.size();
    const Char c = mask[pi];
    if (c == u'*') {
        // A run of stars acts as one star; collapsing it keeps the search from retrying the same
        // tails once per star.
        while (pi < mask.size() && mask[pi] == u'*')
            ++pi;
        // Tries the rest of the mask from each value position, the longest skip first. For "x*x"
        // against "xyzx", vi is 1 after the first x; t = 4 leaves "" for "x" and fails, and t = 3
        // matches.
        for (std::size_t t = value.size() + 1; t-- > vi;)
            if (ReferenceWildcard(mask, pi, value, t, false, bangLiteral))
                return true;
        return false;
    }
    if (c == u'"') {
        if (!afterQuote)
            return ReferenceWildcard(mask, pi + 1, value, vi, true, bangLiteral);
        return vi < value.size() && value[vi] == u'"' && ReferenceWildcard(mask, pi + 1, value, vi + 1, false, bangLiteral);
    }
    // "?" needs exactly one character, so it fails at the end of the value: "?" against "" is
    // false.
    if (c == u'?')
        return vi < value.size() && ReferenceWildcard(mask, pi + 1, value, vi + 1, false, bangLiteral);
    // An unquoted "!" inverts the match of the rest of the mask from the same value position.
    // "ab!c" matches "abd" because "c" fails on "d", but "ab!c" fails on "xyz" because "a" fails
    // before the "!" is reached.
    if (c == u'!' && !bangLiteral && !QuotedAt(mask, pi))
        return !ReferenceWildcard(mask, pi + 1, value, vi, false, bangLiteral);
    // Any other mask character must equal the next value character exactly.
    return vi < value.size() && value[vi] == c && ReferenceWildcard(mask, pi + 1, value, vi + 1, false, bangLiteral);
}

} // namespace

TEST(FilterMatch, WildcardsOperatorsAndGroups)
{
    // Unquoted spaces are dropped (" a b " matches "ab"). An unmatched "(" stays text ("(a*"
    // matches "(apple"). A leading "=" is dropped before matching ("=abc" matches "abc").
    ExpectMatches({
        { "a*|b*", "apple", true }, { "a*|b*", "banana", true }, { "a*|b*", "cherry", false },
        { "a*&*e", "apple", true }, { "a*&*e", "banana", false }, { "a*&*e", "cherry", false },
        { "a*;b*", "banana", true }, { "a*^b*", "banana", true },
        { "(a*|b*)&*e", "apple", true }, { "(a*|b*)&*e", "bee", true }, { "(a*|b*)&*e", "banana", false },
        // Strictly left to right: (a* | b*) & *x, not a* | (b* & *x).
        { "a*|b*&*x", "apple", false }, { "a*|b*&*x", "box", true },
        { "((a*))", "apple", true }, { "(a*", "(apple", true },
        { "x*x", "x", false }, { "x*x", "xx", true }, { "x*x", "xyzx", true },
        { "*", "", true }, { "*", "anything", true }, { "?", "", false }, { "?", "a", true }, { "?", "ab", false },
        { "a?c", "abc", true }, { "a??", "ab", false },
        { "!abc", "abd", true }, { "!abc", "", true }, { "!abc", "abc", false },
        { "ab!c", "xyz", false }, { "ab!c", "abd", true },
        { "!*ab*", "xaby", false }, { "!*ab*", "xay", true },
        { "\"\"", "", true }, { "\"\"", "a", false },
        { "\"a b\"*", "a bc", true }, { " a b ", "ab", true },
        { "a\"\"b", "a\"b", true }, { "\"!x\"", "!x", true },
        // A "!" between quotes is text wherever the quotes stand.
        { "*\"!no\"*", "say !no", true }, { "*\"!no\"*", "unrelated", false }, { "a\"!\"", "a!", true },
        { "=abc", "abc", true }, { "\"(a\"|b", "(a", true }, { "\"(a\"|b", "b", true }, { "\"a|b\"", "a|b", true },
    });
}

TEST(FilterMatch, CaseSensitivity)
{
    EXPECT_TRUE(MatchFilterExpression(u"ABC", u"abc", false));
    EXPECT_FALSE(MatchFilterExpression(u"ABC", u"abc", true));
    // Case folding also reaches accented Latin capitals: U+00C9 matches U+00E9 when case is
    // ignored.
    EXPECT_TRUE(MatchFilterExpression(u"\u00C9T\u00C9*", u"\u00E9t\u00E9 2020", false));
}

TEST(FilterMatch, Comparisons)
{
    // Dot decimal and day/month/year order, so 1/2/2020 is the first of February and 31/1/2020
    // falls before it.
    LocaleGuard locale(LocaleGuard::DotDecimal, u"d/m/y");
    // Numbers compare as numbers: ">10" against "9" is false, where a text comparison would put
    // "9" after "10". With a dot decimal the comma groups digits, so ">1,000" reads as 1000 and
    // "999" fails.
    ExpectMatches({
        { ">10", "12", true }, { ">10", "1000", true }, { ">10", "9", false }, { ">10", "10", false },
        { ">=10", "10", true }, { "<=10", "10", true }, { "<10", "9.5", true }, { ">1,000", "999", false },
        { ">=5&<=10", "5", true }, { ">=5&<=10", "7", true }, { ">=5&<=10", "10", true }, { ">=5&<=10", "11", false },
        { ">=5&<=10", "4", false },
        // Text comparison by character codes when either side is not a number.
        { ">b", "c", true }, { ">b", "a", false }, { "<b", "", true }, { ">abc", "abcd", true },
        // A value equal to the filter text itself matches.
        { ">5", ">5", true },
        // Dates and times compare as such.
        { ">1/2/2020", "3/2/2020", true }, { ">1/2/2020", "31/1/2020", false },
        // Spaces outside quotes are removed, so a date with a time is quoted.
        { ">\"1/2/2020 10:00\"", "1/2/2020 10:30", true }, { ">\"1/2/2020 10:00\"", "1/2/2020 9:59", false },
        { "<\"1/2/2020 10:00:30\"", "1/2/2020 10:00:29", true }, { ">1/2/2020", "1/2/2020 0:01", true },
    });
    struct TermCase {
        const char* term;
        const char* value;
        bool match;
    };
    // MatchFilterTerm is given whole terms joined by "&" or "^". "<5^>10" holds when just one side
    // holds: 3 passes "<5", 12 passes ">10", and 7 passes neither. "> 3" shows that a space after
    // the operator is accepted.
    const TermCase terms[] = {
        { ">=5&<=10", "5", true }, { ">=5&<=10", "7", true }, { ">=5&<=10", "10", true }, { ">=5&<=10", "11", false },
        { "<5^>10", "3", true }, { "<5^>10", "12", true }, { "<5^>10", "7", false },
        // The "^" ends the "<" operand, so 5 and 10 are outside too.
        { "<5^>10", "5", false }, { "<5^>10", "10", false },
        // The missing "<" comparison stays true.
        { ">5^x", "1", true }, { ">5^x", "", true }, { ">5^x", "abc", true },
        { "> 3", "4", true },
    };
    for (const TermCase& c : terms) {
        SCOPED_TRACE(std::string("term ") + c.term + " value " + c.value);
        EXPECT_EQ(MatchFilterTerm(S(c.term), S(c.value), true), c.match);
    }
}

TEST(FilterMatch, CommaDecimalComparisons)
{
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    // The roles swap: "1,5" is one and a half and "1.000" is one thousand, so "1.000,5" (1000.5)
    // exceeds it and "1,2" does not exceed 1.5.
    ExpectMatches({
        { ">1,5", "2", true }, { ">1,5", "1,2", false }, { ">1.000", "999", false }, { ">1.000", "1.000,5", true },
        { "<1,5", "1,49", true },
    });
}

TEST(FilterMatch, TryParseDateTime)
{
    // Year/month/day order, so each text below is read as year, then month, then day.
    LocaleGuard locale(LocaleGuard::DotDecimal, u"yyyy/MM/dd");
    struct Case {
        const char* text;
        bool ok;
        TDateTime value;
    };
    // 2020 is a leap year and 2021 is not, so only the first 29 February parses. An hour of 24, a
    // minute or second of 60, a time without a colon, a negative year and empty text all fail. Two
    // spaces before the time are accepted.
    const Case cases[] = {
        { "2020/2/29", true, EncodeDate(2020, 2, 29) },
        { "2020/02/01 10:30", true, EncodeDate(2020, 2, 1) + EncodeTime(10, 30, 0, 0) },
        { "2020/02/01  7:05:09", true, EncodeDate(2020, 2, 1) + EncodeTime(7, 5, 9, 0) },
        { "2021/2/29", false, 0 }, { "2020/13/1", false, 0 }, { "2020/1/32", false, 0 }, { "2020/1", false, 0 },
        { "2020/1/1 24:00", false, 0 }, { "2020/1/1 10:60", false, 0 }, { "2020/1/1 10:30:60", false, 0 },
        { "2020/1/1 1030", false, 0 }, { "x/1/1", false, 0 }, { "-1/1/1", false, 0 }, { "", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set to -1 first; the value is compared only when parsing reports success.
        TDateTime v = -1;
        EXPECT_EQ(TryParseDateTime(S(c.text), v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

TEST(FilterMatch, TextRoutines)
{
    EXPECT_EQ(RemoveUnquotedSpaces(u"a b \"c d\" e"), u"ab\"c d\"e");
    // Positions are one-based and count the closing parenthesis that matches the one at the start:
    // in "(a(b)c)d" it is at index 6, so the result is 7. A parenthesis between quotes is skipped,
    // and 0 means no match was found.
    EXPECT_EQ(MatchingParenPos(u"(a(b)c)d"), 7);
    EXPECT_EQ(MatchingParenPos(u"(a\")\")"), 6);
    EXPECT_EQ(MatchingParenPos(u"(a"), 0);
    // Text inside parentheses and inside quotes is passed over: the "|" at index 2 and the "&" at
    // index 6 are skipped, and ";" at index 8 is found, reported as 9.
    EXPECT_EQ(FindUnquotedCharOfSet(u"(a|b)\"&\";c", u"&|;^"), 9);
    EXPECT_EQ(FindUnquotedChar(u'>', u"\">\">"), 4);
    LocaleGuard locale(LocaleGuard::CommaDecimal);
    // Under the comma locale the grouping dots are removed and the decimal comma becomes a dot.
    EXPECT_EQ(LocalNumberToInvariant(u"1.234.567,89"), u"1234567.89");
}

TEST(FilterMatch, WildcardAgreesWithDirectSearch)
{
    // Patterns over a small alphabet with every wildcard meaning, against
    // short values: the remembered answers must never change a result.
    std::mt19937 rng(11);
    // Small alphabets that hold every wildcard meaning make repeated characters and quote pairs
    // common. Masks of up to 9 characters and values of up to 8 keep the exponential reference
    // quick over 20000 rounds, and the fixed seed replays the same sequence.
    const StringView maskChars = u"ab*?!\"";
    const StringView valueChars = u"ab\"!";
    std::uniform_int_distribution<int> maskLen(0, 9), valueLen(0, 8);
    for (int i = 0; i < 20000; ++i) {
        String mask, value;
        for (int n = maskLen(rng); n > 0; --n)
            mask += maskChars[std::uniform_int_distribution<std::size_t>(0, maskChars.size() - 1)(rng)];
        for (int n = valueLen(rng); n > 0; --n)
            value += valueChars[std::uniform_int_distribution<std::size_t>(0, valueChars.size() - 1)(rng)];
        // A mask that opens with a quote takes "!" as text, so the reference is told the same.
        const bool bangLiteral = !mask.empty() && mask[0] == u'"';
        const bool expected = ReferenceWildcard(mask, 0, value, 0, false, bangLiteral);
        // ASSERT stops at the first disagreement and prints the mask and value as UTF-8.
        ASSERT_EQ(MatchFilterCondition(mask, value), expected) << "mask " << StringToUtf8(mask) << " value " << StringToUtf8(value);
    }
}

// An expression read once answers every value as the expression read for
// each value does: expressions over terms, operators, groups, comparisons,
// quotes and negation, each against many values, with and without case.
TEST(FilterMatch, AnExpressionReadOnceAnswersAsEveryCallDoes)
{
    std::mt19937 rng(23);
    // Pieces include the operators, parentheses, comparison signs, a space and multi-character
    // numbers and a date, so random joins produce valid, broken and unbalanced expressions alike.
    const StringView Pieces[] = { u"a", u"B", u"*", u"?", u"!", u"\"", u"&", u"|", u";", u"^", u"(", u")", u">", u"<",
        u"=", u" ", u"1", u"5", u"12", u"1/2/2020" };
    const StringView Values[] = { u"", u"a", u"A", u"ab", u"Ba", u"b a", u"1", u"5", u"12", u"\"a\"", u"!a", u"1/2/2020",
        u"3/4/2021", u"(a)" };
    std::uniform_int_distribution<int> Length(0, 10);
    std::uniform_int_distribution<std::size_t> Piece(0, std::size(Pieces) - 1);
    for (int i = 0; i < 3000; ++i) {
        String Expression;
        for (int n = Length(rng); n > 0; --n)
            Expression += Pieces[Piece(rng)];
        for (const bool Case : { true, false }) {
            // Parsed once per expression and case setting, then asked about all 14 values.
            const TFilterExpression Read(Expression, Case);
            for (StringView Value : Values)
                ASSERT_EQ(Read.Match(Value), MatchFilterExpression(Expression, Value, Case))
                    << "expression " << StringToUtf8(Expression) << " value " << StringToUtf8(String(Value))
                    << (Case ? "" : " without case");
        }
    }
}

TEST(FilterMatch, PathologicalPatternFinishes)
{
    // Every "*" tried against every tail would take exponential time here.
    const String value(3000, u'a');
    // Twelve "*a" followed by "*b" against 3000 letters a: trying each tail for each star would
    // not finish, so the matcher must answer within the test's run.
    const String mask = u"*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(MatchFilterExpression(mask, value, true));
    EXPECT_TRUE(MatchFilterExpression(mask, value + u"b", true));
    // The leading "!" inverts the match, so the value that matches the mask above now fails.
    EXPECT_FALSE(MatchFilterExpression(u"!" + mask, value + u"b", true));
    // Deeply nested groups do not exhaust the stack.
    const String nested = String(5000, u'(') + u"a*" + String(5000, u')');
    EXPECT_FALSE(MatchFilterExpression(nested, u"apple", true));
    EXPECT_FALSE(TFilterExpression(nested, true).Match(u"apple"));
}
