/*
 * Checks MiniHTML's string helpers against tables of inputs and expected outputs: conversion to
 * plain text, tag removal, escaping and unescaping, search highlighting, and reading and rewriting
 * CONTROL tags. Each row is traced by its input in UTF-8, so a failure names the row.
 */
#include <gtest/gtest.h>

#include "richtext/MiniHTML.h"

using namespace VovHTMLE;

TEST(MiniHTMLText, PlainTextAndTagRemoval)
{
    // Plain expects BR and HR to become CRLF, while NoTags drops them. Both keep entities, text
    // after an unclosed "<", and a lone ">".
    const struct {
        const char16_t* In;
        const char16_t* Plain;
        const char16_t* NoTags;
    } cases[] = {
        { u"one<br>two", u"one\r\ntwo", u"onetwo" },
        { u"a<HR>b", u"a\r\nb", u"ab" },
        { u"<B>bold</B> &amp;", u"bold &amp;", u"bold &amp;" },
        { u"keep <this", u"keep <this", u"keep <this" },
        { u"a > b <I>c</I>", u"a > b c", u"a > b c" },
        { u"", u"", u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.In));
        EXPECT_EQ(HTMLToPlainText(c.In), String(c.Plain));
        EXPECT_EQ(RemoveHTMLTags(c.In), String(c.NoTags));
    }
}

TEST(MiniHTMLText, EscapingRoundTrips)
{
    // With Entities set, spaces become &nbsp;, known letters become named entities, and other
    // characters become decimal references. A character outside the BMP gives one reference
    // (128512), not two surrogates.
    const struct {
        const char16_t* In;
        bool Entities;
        const char16_t* Escaped;
    } cases[] = {
        { u"a&b", false, u"a&amp;b" },
        { u"*amp;", false, u"&amp;" },
        { u"<\"x\">", false, u"&lt;&quot;x&quot;&gt;" },
        { u"a b", true, u"a&nbsp;b" },
        { u"café ©", true, u"caf&eacute;&nbsp;&copy;" },
        { u"\u0416", true, u"&#1046;" },
        { u"\U0001F600", true, u"&#128512;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.In));
        EXPECT_EQ(EscapeHTMLText(c.In, c.Entities), String(c.Escaped));
    }
    // Escaping with entities and then unescaping must give back every one of these strings.
    for (const char16_t* s : { u"a & b < c > \"d\"", u"café à la crème", u"x\u00A7y", u"Été, ÖL ö; Ñandú" }) {
        SCOPED_TRACE(StringToUtf8(s));
        EXPECT_EQ(UnescapeHTMLText(EscapeHTMLText(s, true), true), String(s));
    }
    // "&amp;lt;" unescapes all the way to "<", not to "&lt;".
    EXPECT_EQ(UnescapeHTMLText(u"&amp;lt;", false), u"<");
    EXPECT_EQ(UnescapeHTMLText(u"&QUOT;&AMP;&LT;&GT;", false), u"\"&<>");
    // Named rows match only in their own case, so &UUML; is left as it is.
    EXPECT_EQ(UnescapeHTMLText(u"&Uuml;ber &uuml; &UUML;", true), u"Über ü &UUML;");
    EXPECT_EQ(SpacesToNbsp(u"a b  c"), u"a&nbsp;b&nbsp;&nbsp;c");
}

TEST(MiniHTMLText, Highlighting)
{
    const struct {
        const char16_t* Text;
        const char16_t* Search;
        bool Whole, CaseSensitive;
        const char16_t* Result;
    } cases[] = {
        { u"abc abc", u"b", false, false, u"a<HI>b</HI>c a<HI>b</HI>c" },
        { u"aBc", u"b", false, true, u"aBc" },
        { u"a<b c", u"C", false, false, u"a&lt;b <HI>c</HI>" },
        { u"caf&eacute;</B>", u"FÉ", false, false, u"ca<HI>f&eacute;</HI></B>" },
        { u"<B>ab</B>cd</B>", u"bc", false, false, u"<B>a<HI>b</B>c</HI>d</B>" },
        { u"<FONT COLOR=\"red\">ab</FONT>c</B>", u"bc", false, false,
            u"<FONT COLOR=\"red\">a<HI>b</FONT></HI><HI>c</HI></B>" },
        { u"Whole", u"whole", true, false, u"<HI>Whole</HI>" },
        { u"Whole text", u"whole", true, false, u"Whole text" },
        { u"a<HI>b</HI>c", u"c", false, false, u"ab<HI>c</HI>" },
        { u"abc", u"", false, false, u"abc" },
    };
    // The rows show that matching runs on decoded text across tags, an old HI mark is removed
    // before marking again, and an empty search changes nothing. With Whole set, "Whole" matches
    // but "Whole text" does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text) + " / " + StringToUtf8(c.Search));
        String result;
        HighlightHTMLText(c.Text, c.Search, u"hi", result, c.Whole, c.CaseSensitive);
        EXPECT_EQ(result, String(c.Result));
        // Highlighting again gives the same result.
        String again;
        // Highlighting must be idempotent, so old marks cannot pile up.
        HighlightHTMLText(result, c.Search, u"hi", again, c.Whole, c.CaseSensitive);
        EXPECT_EQ(again, result);
    }
    // Removing the highlight from an escaped plain text gives back the plain text.
    String marked, plain;
    // The tag name is written upper-cased, and the plain "<" is escaped in the output.
    HighlightHTMLText(u"x < y", u"y", u"e", marked, false, false);
    EXPECT_EQ(marked, u"x &lt; <E>y</E>");
    RemoveHTMLHighlight(marked, u"e", plain);
    EXPECT_EQ(plain, u"x < y");
}

TEST(MiniHTMLText, ControlTags)
{
    // The four controls mix upper- and lower-case attribute names, and one MAXLEN holds trailing
    // letters.
    const String text = u"Name <CONTROL TYPE=\"edit\" ID=\"n\" VALUE=\"J&amp;J\" WIDTH=\"80\" MAXLEN=\"12x\"> "
                        u"<control type=\"CHECK\" id=\"c\" value=\"TRUE\" width=\"20\"> "
                        u"<CONTROL TYPE=\"RADIO\" ID=\"r\" VALUE=\"TRUE\" WIDTH=\"20\" HEIGHT=\"18\" PROP=\"a b\"> "
                        u"<CONTROL TYPE=\"COMBO\" ID=\"k\" VALUE=\"\" WIDTH=\"60\">";
    EXPECT_TRUE(ContainsHTMLControl(text));
    EXPECT_FALSE(ContainsHTMLControl(u"plain <CONTRO>"));

    // On a miss the output value keeps its prior contents.
    String value = u"untouched";
    EXPECT_TRUE(GetHTMLControlValue(text, u"n", value));
    EXPECT_EQ(value, u"J&J");
    value = u"untouched";
    EXPECT_FALSE(GetHTMLControlValue(text, u"missing", value));
    EXPECT_EQ(value, u"untouched");
    // "12x" reads as 12. A control without MAXLEN gives 0.
    EXPECT_EQ(GetHTMLControlMaxLen(text, u"n"), 12);
    EXPECT_EQ(GetHTMLControlMaxLen(text, u"c"), 0);
    EXPECT_EQ(GetHTMLControlProp(text, u"r"), u"a b");

    // An empty ID gives the first control. After "n" comes "k", skipping the check and radio
    // controls, and after the last comes an empty string.
    EXPECT_EQ(NextHTMLControlID(text, u""), u"n");
    EXPECT_EQ(NextHTMLControlID(text, u"n"), u"k");
    EXPECT_EQ(NextHTMLControlID(text, u"k"), u"");

    String s = text;
    // The rewritten tag lists its attributes in a new order and stores spaces as &nbsp;. Reading
    // PROP back still gives "a b", and the text before the tag is unchanged.
    EXPECT_TRUE(SetHTMLControlValue(s, u"r", u"x y"));
    EXPECT_NE(s.find(u"<CONTROL ID=\"r\" VALUE=\"x&nbsp;y\" WIDTH=\"20\" HEIGHT=\"18\" TYPE=\"RADIO\" "
                     u"PROP=\"a&nbsp;b\"> "),
        String::npos);
    EXPECT_EQ(GetHTMLControlProp(s, u"r"), u"a b");
    EXPECT_TRUE(s.starts_with(u"Name <CONTROL TYPE=\"edit\""));
    String unchanged = text;
    EXPECT_FALSE(SetHTMLControlValue(unchanged, u"zz", u"v"));
    EXPECT_EQ(unchanged, text);

    // Only the radio control is reset to FALSE. The check control keeps TRUE.
    const String reset = ResetHTMLRadioControls(text);
    EXPECT_TRUE(GetHTMLControlValue(reset, u"r", value));
    EXPECT_EQ(value, u"FALSE");
    EXPECT_TRUE(GetHTMLControlValue(reset, u"c", value));
    EXPECT_EQ(value, u"TRUE");

    String type, id, maxLen, prop, height, width, v;
    // TYPE comes back upper-cased, and attributes the tag lacks come back empty.
    ParseHTMLControlTag(u"<CONTROL TYPE=\"edit\" ID=\"Q\" WIDTH=\"5\">", type, id, maxLen, prop, height, width, v);
    EXPECT_EQ(type, u"EDIT");
    EXPECT_EQ(id, u"Q");
    EXPECT_EQ(width, u"5");
    EXPECT_TRUE(height.empty());
    EXPECT_TRUE(maxLen.empty());
}
