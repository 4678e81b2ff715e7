/*
 * Checks the static text helpers of TVuzErazs. These cover ASCII-only case-folding search, markup
 * entity escaping and unescaping, backslash-u escaping, Base64, hex and URL coding, dot-separated
 * float conversion and the EnDeCrypt scrambler. Most tests are table-driven, with SCOPED_TRACE
 * naming the failing input, and the round-trip tests feed one helper's output into its inverse.
 * ProcessSettingsGuard saves and restores the process-wide format settings, so a test that changes
 * separators leaves later tests unaffected. ErrorOf turns a thrown Exception into a comparable
 * "ClassName: Message" string.
 */
#include "foundation/VuzErazs.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

// Converting to UTF-8 lets expected values be written as UTF-8 literals and makes failure messages
// readable.
std::string Utf8Of(const String& s) { return StringToUtf8(s); }

// Restores the process-wide format settings a test changes.
struct ProcessSettingsGuard {
    // Copied when the guard is constructed, before the test touches the settings; the destructor
    // writes the copy back even if an ASSERT returns from the test early.
    TFormatSettings saved { ProcessFormatSettings() };
    ~ProcessSettingsGuard() { ProcessFormatSettings() = saved; }
};

// Only Exception and its subclasses are caught, so any other throw escapes and fails the test; a
// call that returns normally yields "(no error)", which matches none of the expected error texts.
String ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + u": " + e.Message;
    }
    return u"(no error)";
}

// Copies every byte of the view, so a string built with an explicit length keeps its embedded zero
// bytes, as in the Base64 table.
TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }

} // namespace

TEST(VuzErazsText, SearchAndReplaceIgnoreOnlyAsciiCase)
{
    // IPos is 1-based and returns 0 for "not found": "bc" starts at the second character of "ABCD"
    // once case is ignored, and an empty needle also gives 0.
    EXPECT_EQ(TVuzErazs::IPos(u"bc", u"ABCD"), 2);
    EXPECT_EQ(TVuzErazs::IPos(u"x", u"abc"), 0);
    EXPECT_EQ(TVuzErazs::IPos(u"", u"abc"), 0);
    // Only a..z fold: é and É stay different.
    EXPECT_EQ(TVuzErazs::IPos(u"é", u"É"), 0);

    // Only the first case-insensitive match is replaced: "<b>" matches "<B>", while "</b>" is left
    // alone; on no match the result is false and dest is unchanged.
    String dest = u"a <B>bold</b> tag";
    EXPECT_TRUE(TVuzErazs::TagReplaceString(u"<b>", u"[", dest));
    EXPECT_EQ(Utf8Of(dest), "a [bold</b> tag");
    EXPECT_FALSE(TVuzErazs::TagReplaceString(u"<i>", u"[", dest));
    EXPECT_EQ(Utf8Of(dest), "a [bold</b> tag");

    // r starts at -1 so the checks prove it is written; the case-sensitive search finds the
    // uppercase B at 3, the no-case search stops at the lowercase b at 2, and each returns the
    // value it stores.
    int r = -1;
    EXPECT_EQ(TVuzErazs::VarPos(u"B", u"abB", r), 3);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(TVuzErazs::VarPosNoCase(u"B", u"abB", r), 2);
    EXPECT_EQ(r, 2);

    // CharInStr is 1-based and returns 0 for index 0 or an index past the end rather than raising.
    EXPECT_EQ(TVuzErazs::CharInStr(u"abc", 1), u'a');
    EXPECT_EQ(TVuzErazs::CharInStr(u"abc", 3), u'c');
    EXPECT_EQ(TVuzErazs::CharInStr(u"abc", 0), 0);
    EXPECT_EQ(TVuzErazs::CharInStr(u"abc", 4), 0);
}

TEST(VuzErazsText, IndexOfTextInArrayAndMarkupIndex)
{
    const String names[] = { u"Width", u"Name", u"&Eacute;", u"&eacute;" };
    // The result is a 0-based array index, or -1 when absent; plain words match regardless of
    // case, so "NAME" finds "Name" at 1.
    EXPECT_EQ(TVuzErazs::IndexOfTextInArray(u"NAME", names), 1);
    EXPECT_EQ(TVuzErazs::IndexOfTextInArray(u"Height", names), -1);
    // Accent entity names count only when spelled exactly.
    EXPECT_EQ(TVuzErazs::IndexOfTextInArray(u"&eacute;", names), 3);
    // With only "&Eacute;" present, all-capital "&EACUTE;" still matches it, but lowercase
    // "&eacute;" does not.
    const String upperOnly[] = { u"&Eacute;" };
    EXPECT_EQ(TVuzErazs::IndexOfTextInArray(u"&eacute;", upperOnly), -1);
    EXPECT_EQ(TVuzErazs::IndexOfTextInArray(u"&EACUTE;", upperOnly), 0);

    // The leading "&" is optional and the index is 0-based: "amp;" is 0 and "&NBSP;" matches
    // regardless of case, yet "&eacute;" (5) and "&Eacute;" (25) are separate entries; unknown
    // names give -1.
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"amp;"), 0);
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"&NBSP;"), 4);
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"&eacute;"), 5);
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"&Eacute;"), 25);
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"&ETH;"), 85);
    EXPECT_EQ(TVuzErazs::GetMarkupIndex(u"&bogus;"), -1);

    // GetSpecialChar counts one higher than GetMarkupIndex: markup 0 "amp;" pairs with 1 "&", 5
    // with 6 "é", and 85 "&ETH;" with 86 "Ð"; 0 and 87 lie outside and give an empty string.
    EXPECT_EQ(Utf8Of(TVuzErazs::GetSpecialChar(1)), "&");
    EXPECT_EQ(Utf8Of(TVuzErazs::GetSpecialChar(6)), "é");
    EXPECT_EQ(Utf8Of(TVuzErazs::GetSpecialChar(86)), "Ð");
    EXPECT_TRUE(TVuzErazs::GetSpecialChar(0).empty());
    EXPECT_TRUE(TVuzErazs::GetSpecialChar(87).empty());
}

TEST(VuzErazsMarkup, FixMarkup)
{
    struct Case {
        const char* in;
        bool special;
        const char* out;
    };
    // Without special, only <, >, & and " are escaped, and an existing "&amp;" is escaped again;
    // with special, spaces become &nbsp;, accented letters and € get named entities, and $ and '
    // get numeric references.
    const Case cases[] = {
        { "a<b & \"c\">", false, "a&lt;b &amp; &quot;c&quot;&gt;" },
        { "*amp; stays", false, "*amp; stays" },
        { "&amp;", false, "&amp;amp;" },
        { "é è", false, "é è" },
        { "a é<", true, "a&nbsp;&eacute;&lt;" },
        { "É$'€", true, "&Eacute;&#36;&#39;&euro;" },
        { "\"q\"", true, "&quot;q&quot;" },
        // Above 256 without an entity: a numeric reference; 256 itself stays.
        { "\xC4\x80\xC4\x81", true, "\xC4\x80&#257;" },
        { "x\xF0\x9F\x98\x80", true, "x&#128512;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Utf8Of(TVuzErazs::FixMarkup(S(c.in), c.special)), c.out);
    }
}

TEST(VuzErazsMarkup, UnFixMarkupDecodesEachEntityOnce)
{
    struct Case {
        const char* in;
        bool special;
        bool specialOnly;
        const char* out;
    };
    // special turns on named accents, &nbsp; and numeric forms in both hex (&#x00FD;) and decimal
    // (&#221;); without it "&eacute;" stays text, and an all-capital "&EACUTE;" is never decoded.
    // specialOnly still decodes &quot; but leaves &lt; and &amp; encoded, and a "&" that starts no
    // known entity is kept.
    const Case cases[] = {
        { "&lt;b&gt; &amp; &quot;x&quot;", false, false, "<b> & \"x\"" },
        // An escaped entity comes out as the entity text, not its character.
        { "&amp;quot;", true, false, "&quot;" },
        { "&amp;eacute;", true, false, "&eacute;" },
        { "&amp;lt;", false, false, "&lt;" },
        // Entities are known only with their "&".
        { "quot; eacute;", true, false, "quot; eacute;" },
        { "&eacute;&Eacute;&nbsp;&#x00FD;&#221;", true, false, "éÉ ýÝ" },
        { "&eacute;", false, false, "&eacute;" },
        { "&EACUTE;", true, false, "&EACUTE;" },
        { "&quot;&eacute;", true, true, "\"é" },
        { "&lt;&amp;", true, true, "&lt;&amp;" },
        { "a & b &", true, false, "a & b &" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Utf8Of(TVuzErazs::UnFixMarkup(S(c.in), c.special, c.specialOnly)), c.out);
    }
}

TEST(VuzErazsMarkup, FixThenUnFixGivesTheTextBack)
{
    // The texts include entity-like words and already-escaped entities, so the round trip proves
    // that FixMarkup escapes everything UnFixMarkup would later decode; the empty string must
    // survive in both modes.
    const char* texts[] = { "a < b & \"c\" > d", "café crème à la carte", "*amp; &amp; &quot;", "© 2024 £5 ± 1°",
        "quot; nbsp; &", "" };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        for (bool special : { false, true })
            EXPECT_EQ(Utf8Of(TVuzErazs::UnFixMarkup(TVuzErazs::FixMarkup(S(t), special), special, false)), t);
    }
}

TEST(VuzErazsMarkup, IsHTMLAndHTMLStrip)
{
    struct Case {
        const char* in;
        bool html;
        const char* stripped;
    };
    // HTMLStrip drops every complete <...> tag and turns <br> and <hr>, in any case, into CRLF,
    // but keeps a "<" with no closing ">", as in "1 < 2" or the trailing "<d". IsHTML is checked
    // separately: "a<b>c<d" loses a tag yet is reported as false.
    const Case cases[] = {
        { "a<b>b</b><br>c", true, "ab\r\nc" },
        { "x<Hr>y", false, "x\r\ny" },
        { "<img src=x/>", true, "" },
        { "line<BR>", true, "line\r\n" },
        { "1 < 2", false, "1 < 2" },
        { "a<b>c<d", false, "ac<d" },
        { "plain", false, "plain" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TVuzErazs::IsHTML(S(c.in)), c.html);
        EXPECT_EQ(Utf8Of(TVuzErazs::HTMLStrip(S(c.in))), c.stripped);
    }
}

TEST(VuzErazsEscape, EscapeAndUnescapeRoundTrip)
{
    struct Case {
        String in;
        const char* escaped;
    };
    const Case cases[] = {
        { String(u"\"\\\t") + u"é" + Char(1), "\\u0022\\u005C\\u0009\\u00E9\x01" },
        { u"a/b\r\n\b\f", "a/b\\u000D\\u000A\\u0008\\u000C" },
        { u"€\U0001F600", "\\u20AC\\uD83D\\uDE00" },
        { u"", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        // Unescaping must rebuild the original String exactly, surrogate pairs included.
        String escaped = TVuzErazs::EscapeString(c.in);
        EXPECT_EQ(Utf8Of(escaped), c.escaped);
        EXPECT_EQ(TVuzErazs::UnescapeString(escaped), c.in);
    }
}

TEST(VuzErazsEscape, UnescapeShortFormsAndErrors)
{
    struct Case {
        const char* in;
        const char* out; // null: an error with `error`
        const char* error;
    };
    const Case cases[] = {
        { R"(\\ \/ \" \b\f\n\r\t)", "\\ / \" \b\f\n\r\t", nullptr },
        { R"(\u00e9\u00C9)", "éÉ", nullptr },
        { "abc\\", nullptr, "Exception: Unexpected end of string" },
        { "ab\\x", nullptr, "Exception: Invalid code at position 3" },
        { "\\u12", nullptr, "Exception: Invalid code at position 1" },
        { "a\\u12G4", nullptr, "Exception: Invalid code at position 2" },
        { "\\\\\\", nullptr, "Exception: Unexpected end of string" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        if (c.out)
            EXPECT_EQ(Utf8Of(TVuzErazs::UnescapeString(S(c.in))), c.out);
        else
            EXPECT_EQ(Utf8Of(ErrorOf([&] { TVuzErazs::UnescapeString(S(c.in)); })), c.error);
    }
}

TEST(VuzErazsEncoding, Base64)
{
    struct Case {
        std::string bytes;
        const char* standard;
        const char* url;
    };
    // Each row is checked four ways: standard and URL-safe encoding, then decoding each. The
    // URL-safe form drops '=' padding and has '-' and '_' where the standard form has '+' and '/';
    // "a" needs two pads, "ab" one and "abc" none.
    const Case cases[] = {
        { "", "", "" },
        { "a", "YQ==", "YQ" },
        { "ab", "YWI=", "YWI" },
        { "abc", "YWJj", "YWJj" },
        { std::string("\xFB\xFF\xBF\x00", 4), "+/+/AA==", "-_-_AA" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        TBytesStream stream(Bytes(c.bytes));
        // The position is moved to the end, yet both encodings still cover the whole content, so
        // the encoder does not depend on the current position, and the first call does not disturb
        // the second.
        stream.SetPosition(stream.GetSize());
        EXPECT_EQ(Utf8Of(TVuzErazs::SaveStreamToBase64(stream, false)), c.standard);
        EXPECT_EQ(Utf8Of(TVuzErazs::SaveStreamToBase64(stream, true)), c.url);
        EXPECT_EQ(TVuzErazs::Decode64ToBytes(S(c.standard), false), Bytes(c.bytes));
        EXPECT_EQ(TVuzErazs::Decode64ToBytes(S(c.url), true), Bytes(c.bytes));
    }

    // The decoded bytes are appended after the "xy" already written, giving five bytes "xyabc".
    TMemoryStream target;
    target.WriteBuffer("xy", 2);
    TVuzErazs::LoadStreamFromBase64(u"YWJj", target);
    EXPECT_EQ(target.GetSize(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(target.GetMemory()), 5), "xyabc");

    // Padding in the middle, a length that cannot hold a byte, a character outside the alphabet
    // and leading padding each raise EConvertError.
    for (const char* bad : { "YW=j", "Y", "YW*j", "=AAA" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TVuzErazs::Decode64ToBytes(S(bad)), EConvertError);
    }
}

TEST(VuzErazsEncoding, Hex)
{
    // Two digits per byte, in either case; an odd digit count raises ERangeError, and an
    // even-length string with a non-hex digit raises EConvertError.
    EXPECT_EQ(TVuzErazs::HexStrToBytes(u"0A"), TBytes { 10 });
    EXPECT_EQ(TVuzErazs::HexStrToBytes(u"00fFaB"), (TBytes { 0, 255, 0xAB }));
    EXPECT_TRUE(TVuzErazs::HexStrToBytes(u"").empty());
    EXPECT_THROW(TVuzErazs::HexStrToBytes(u"0A1"), ERangeError);
    EXPECT_THROW(TVuzErazs::HexStrToBytes(u"0G"), EConvertError);

    TBytesStream stream(TBytes { 10, 0, 0xFE });
    // Output uses uppercase digits, two per byte, with leading zeros kept.
    EXPECT_EQ(Utf8Of(TVuzErazs::SaveStreamToHexStr(stream)), "0A00FE");

    TMemoryStream target;
    // Unlike HexStrToBytes, "4142a" raises nothing: only "AB" is written and the odd last digit is
    // dropped. The second call appends "C" after it.
    TVuzErazs::LoadStreamFromHexStr(u"4142a", target);
    TVuzErazs::LoadStreamFromHexStr(u"43", target);
    EXPECT_EQ(std::string(static_cast<const char*>(target.GetMemory()), std::size_t(target.GetSize())), "ABC");
}

TEST(VuzErazsEncoding, URLEncodeAndDecode)
{
    // Letters, digits, '-', '_' and '.' are kept; everything else is percent-encoded from its
    // UTF-8 bytes in uppercase hex, so "é" takes two escapes, "€" three, and '+' is encoded too.
    EXPECT_EQ(Utf8Of(TVuzErazs::URLEncode(u" é")), "%20%C3%A9");
    EXPECT_EQ(Utf8Of(TVuzErazs::URLEncode(u"a-Z_0.9+/?&€")), "a-Z_0.9%2B%2F%3F%26%E2%82%AC");

    struct Case {
        const char* in;
        const char* out;
    };
    // Hex is decoded in either case, and a "%" without two hex digits after it stays as it is. '+'
    // is not turned into a space, and plain non-ASCII passes through. Whitespace at the ends is
    // trimmed after decoding, so the edge "%20" and "%09" vanish too. Bytes that are not valid
    // UTF-8 become U+FFFD.
    const Case cases[] = {
        { "x%20%C3%A9", "x é" },
        { "%c3%a9", "é" },
        { "50%", "50%" },
        { "50%25 off", "50% off" },
        { "%zz%4", "%zz%4" },
        { "a+b", "a+b" },
        { "café €", "café €" },
        { "  %20padded%09 ", "padded" },
        { "%FF", "\xEF\xBF\xBD" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Utf8Of(TVuzErazs::URLDecode(S(c.in))), c.out);
    }
    // The round trip must also survive a character above U+FFFF, whose four UTF-8 bytes come from
    // two UTF-16 units.
    for (const char* t : { "a b/c?d=é&e=€", "x\xF0\x9F\x98\x80y" }) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Utf8Of(TVuzErazs::URLDecode(TVuzErazs::URLEncode(S(t)))), t);
    }
}

TEST(VuzErazsNumbers, DotSeparatorWhateverTheUserSettings)
{
    // The guard is made before the change so it saves the user's values; the decimal comma and
    // thousand dot set here are the opposite of what the Dot functions expect.
    ProcessSettingsGuard guard;
    ProcessFormatSettings().DecimalSeparator = u',';
    ProcessFormatSettings().ThousandSeparator = u'.';

    EXPECT_EQ(TVuzErazs::StrToFloatDot(u"1.5"), 1.5);
    EXPECT_EQ(Utf8Of(TVuzErazs::FloatToStrDot(-2.25)), "-2.25");
    double v = 0;
    EXPECT_TRUE(TVuzErazs::TryStrToFloatDot(u"1e3", v));
    EXPECT_EQ(v, 1000.0);
    // A comma is refused even though it is the current decimal separator, and the checks after
    // show that none of the Dot calls altered the settings.
    EXPECT_FALSE(TVuzErazs::TryStrToFloatDot(u"1,5", v));
    EXPECT_THROW(TVuzErazs::StrToFloatDot(u"x"), EConvertError);
    EXPECT_EQ(ProcessFormatSettings().DecimalSeparator, u',');
    EXPECT_EQ(ProcessFormatSettings().ThousandSeparator, u'.');

    // StripThousandSep follows the process settings: with '.' as the thousand separator,
    // "1.234.567,5" loses its dots and keeps its comma.
    EXPECT_EQ(Utf8Of(TVuzErazs::StripThousandSep(u"1.234.567,5")), "1234567,5");
}

TEST(VuzErazsNumbers, EnDeCryptIsItsOwnInverseFor8BitText)
{
    // The fixed case pins the exact output; the round trip uses ä and ö, which fit in 8 bits, so
    // applying EnDeCrypt twice restores the text.
    EXPECT_EQ(Utf8Of(TVuzErazs::EnDeCrypt(u"a@")), "dE");
    const String text = u"Secret: pässwörd 123!";
    String once = TVuzErazs::EnDeCrypt(text);
    EXPECT_NE(once, text);
    EXPECT_EQ(TVuzErazs::EnDeCrypt(once), text);
    // The high byte is dropped.
    EXPECT_EQ(TVuzErazs::EnDeCrypt(u"\u0161"), TVuzErazs::EnDeCrypt(u"\u0061"));
}
