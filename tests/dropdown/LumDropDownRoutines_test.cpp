/*
 * Checks the free helper routines of LumDropDown, and the defaults and change events of
 * TLumButtonAppearance, through tables of cases and direct calls. Colour routines are traced
 * channel by channel on TColor values, whose low byte is red. Text routines run on a 10 x 10
 * bitmap canvas, and separator handling runs under LocaleGuard so the results do not depend on the
 * machine's locale. The appearance cases drive every colour setter through member-function
 * pointers and count OnChange calls, so each setter is shown to notify only on a real change.
 */
#include <gtest/gtest.h>

#include "dropdown/LumDropDown.h"
#include "tests/grid/core/LocaleGuard.h"

using namespace LumDropDown;

TEST(LumDropDownRoutines, BlendColor)
{
    struct Case {
        TColor a, b;
        int percent;
        TColor expected;
    };
    // Percent is the first colour's share. In the last case red is 255 * 25 / 100 = 63.75, giving
    // 0x40, and blue is 255 * 75 / 100 = 191.25, giving 0xBF. At 0 percent the second colour comes
    // back whole.
    const Case cases[] = {
        { clBtnFace, 0x000000, 100, clBtnFace },  // a system colour comes back unchanged
        { clBtnFace, 0x123456, 150, clBtnFace },
        { 0xFFFFFF, clWindow, 0, clWindow },
        { 0xFFFFFF, 0x000000, 50, 0x808080 },     // 127.5 rounds to even 128
        { 0x0000FF, 0xFF0000, 25, 0xBF0040 },     // 63.75 and 191.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(BlendColor(c.a, c.b, c.percent), c.expected);
    }
}

TEST(LumDropDownRoutines, AdjustColor)
{
    struct Case {
        TColor color;
        int dr, dg, db;
        TColor expected;
    };
    // Deltas apply per channel in the order red, green, blue. In the first case 0x64 = 100 minus
    // 10 gives 0x5A, and 0xC8 = 200 minus 10 gives 0xB4. In the last case red 0x80 = 128 minus 150
    // would be -22 and lands on 0.
    const Case cases[] = {
        { 0x6464C8, -10, -10, -10, 0x5A5AB4 },
        { 0xC8C8C8, -5, -5, -5, 0xBEBEBE },
        { 0x000000, -10, 5, 0, 0x000500 },       // a zero channel takes a positive delta only
        { 0x808080, 20, 0, 0, 0x808080 },        // never brightens
        { 0x808080, -150, 0, 0, 0x808000 },      // clamped, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(AdjustColor(c.color, c.dr, c.dg, c.db), c.expected);
    }
}

TEST(LumDropDownRoutines, HexAndCharacters)
{
    struct Case {
        const char16_t* text;
        int value;
    };
    // Digits accumulate as value * 16 + digit, and a non-hex character counts as 0 rather than
    // ending the parse: "1G" gives 1 * 16 + 0 = 16. Eight F's fill all 32 bits and read back as
    // -1.
    const Case cases[] = {
        { u"1F", 31 }, { u"1G", 16 }, { u"ff", 255 }, { u"", 0 },
        { u"FFFFFFFF", -1 },
        { u"123456789", 0x23456789 },  // the ninth digit wraps around 32 bits
        { u"FFFFFFFFF", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        EXPECT_EQ(HexToInt(c.text), c.value);
    }
    // HexDigitValue accepts both letter cases and maps anything outside 0-9, a-f and A-F to 0,
    // which is why "1G" parses as 16 above.
    EXPECT_EQ(LumDropDown::HexDigitValue(u'0'), 0);
    EXPECT_EQ(LumDropDown::HexDigitValue(u'9'), 9);
    EXPECT_EQ(LumDropDown::HexDigitValue(u'a'), 10);
    EXPECT_EQ(LumDropDown::HexDigitValue(u'F'), 15);
    EXPECT_EQ(LumDropDown::HexDigitValue(u'g'), 0);
    EXPECT_EQ(LumDropDown::HexDigitValue(u'-'), 0);

    // Comma, minus and semicolon count as range separators; dot, space and slash do not.
    for (Char ch : { u',', u'-', u';' })
        EXPECT_TRUE(IsRangeSeparator(ch));
    for (Char ch : { u'.', u' ', u'/' })
        EXPECT_FALSE(IsRangeSeparator(ch));

    {
        // The inner braces end the comma-decimal guard before the dot-decimal one is made, so each
        // group of expectations sees only one locale.
        LocaleGuard locale(LocaleGuard::CommaDecimal);
        EXPECT_EQ(RemoveThousandSeparators(u"1.234.567,5"), u"1234567,5");
        EXPECT_EQ(ThousandSeparatorChar(), u'.');
        EXPECT_EQ(DecimalSeparatorChar(), u',');
    }
    LocaleGuard locale(LocaleGuard::DotDecimal);
    EXPECT_EQ(RemoveThousandSeparators(u"1,234.5"), u"1234.5");

    // With false the text is upper-cased, the accented letter included; with true it comes back as
    // given.
    EXPECT_EQ(CaseFold(u"abcé", false), u"ABCÉ");
    EXPECT_EQ(CaseFold(u"abcé", true), u"abcé");
}

TEST(LumDropDownRoutines, TextMeasuring)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.GetCanvas();
    // An empty string measures 0 by 0, not the height of one line.
    EXPECT_EQ(TextExtent(canvas, u"").cx, 0);
    EXPECT_EQ(TextExtent(canvas, u"").cy, 0);
    const TSize size = TextExtent(canvas, u"Hello");
    EXPECT_EQ(size.cx, canvas->TextWidth(u"Hello"));
    EXPECT_GT(size.cy, 0);

    const String text = u"A long caption";
    String result;
    // TruncateText writes into result; a limit of 1000 holds the whole caption, so it is copied
    // unchanged.
    TruncateText(canvas, text, 1000, result, true);
    EXPECT_EQ(result, text);  // fits

    // With the ellipsis flag the cut keeps the longest prefix whose width together with "..."
    // fits, so a limit one pixel over the width of "A long..." gives exactly that string. Without
    // the flag the prefix alone must fit, and "A lon" comes back with no dots.
    const int width = canvas->TextWidth(u"A long...");
    TruncateText(canvas, text, width + 1, result, true);
    EXPECT_EQ(result, u"A long...");
    TruncateText(canvas, text, canvas->TextWidth(u"A lon") + 1, result, false);
    EXPECT_EQ(result, u"A lon");

    // Even one character and the ellipsis are too wide: the full text stays.
    TruncateText(canvas, text, 2, result, true);
    EXPECT_EQ(result, text);
}

// The cut of a long text is found by halving: a few dozen measurements for
// a line of 100,000 characters, not one per character.
TEST(LumDropDownRoutines, LongestFittingHalves)
{
    // LongestFitting returns the largest k in [Least, Most] for which the test holds, where the
    // test holds up to some point and fails after it. It returns -1 when the test fails at Least
    // or the range is empty.
    struct Case {
        int Least, Most, Limit, Expected;
    };
    const Case Cases[] = {
        { 0, 99999, 61234, 61234 },  // fits up to the limit
        { 0, 99999, 100000, 99999 }, // everything fits
        { 1, 99999, 0, -1 },         // nothing fits
        { 0, 0, 0, 0 },
        { 5, 4, 10, -1 },            // an empty range
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Limit);
        int Calls = 0;
        EXPECT_EQ(LongestFitting(C.Least, C.Most, [&](int k) {
            ++Calls;
            return k <= C.Limit;
        }),
            C.Expected);
        // log2 of 100,000 is about 16.6, so 17 probes finish the halving, and 18 allows one more.
        EXPECT_LE(Calls, 18);
    }
}

TEST(LumDropDownRoutines, SystemAndScale)
{
    // Expects to run on Windows 10, which reports version 10.0 and is not a 6.x release. A null
    // control scales by 1.0, and a 9 point font is taller at 144 dpi than at 96.
    auto version = GetWindowsVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->Major, 10);
    EXPECT_EQ(version->Minor, 0);
    EXPECT_TRUE(IsWindows10());
    EXPECT_FALSE(IsWindowsMajor6());
    EXPECT_DOUBLE_EQ(DPIScaleOfControl(nullptr), 1.0);
    EXPECT_GT(FontTextHeight(144, 9), FontTextHeight(96, 9));
}

TEST(LumButtonAppearance, Defaults)
{
    TLumButtonAppearance a;
    EXPECT_EQ(a.GetColorChecked(), TColor(0xF5D8CA));
    EXPECT_EQ(a.GetColorCheckedTo(), TColor(0xF9BDA0));
    EXPECT_EQ(a.GetBorderColorChecked(), TColor(0xFF0000));
    EXPECT_EQ(a.GetColor(), clNone);
    EXPECT_EQ(a.GetGradient(), gdVertical);
    EXPECT_EQ(a.GetFont()->GetName(), u"MS Sans Serif");
    EXPECT_EQ(a.GetFont()->GetHeight(), -11);
}

TEST(LumButtonAppearance, ChangeNotification)
{
    TLumButtonAppearance a;
    int changes = 0;
    a.OnChange = [&](TObject*) { ++changes; };
    using Setter = void (TLumButtonAppearance::*)(TColor);
    using Getter = TColor (TLumButtonAppearance::*)() const;
    const std::pair<Setter, Getter> colours[] = {
        { &TLumButtonAppearance::SetBorderColor, &TLumButtonAppearance::GetBorderColor },
        { &TLumButtonAppearance::SetBorderColorHot, &TLumButtonAppearance::GetBorderColorHot },
        { &TLumButtonAppearance::SetBorderColorDown, &TLumButtonAppearance::GetBorderColorDown },
        { &TLumButtonAppearance::SetBorderColorDisabled, &TLumButtonAppearance::GetBorderColorDisabled },
        { &TLumButtonAppearance::SetBorderColorChecked, &TLumButtonAppearance::GetBorderColorChecked },
        { &TLumButtonAppearance::SetColor, &TLumButtonAppearance::GetColor },
        { &TLumButtonAppearance::SetColorTo, &TLumButtonAppearance::GetColorTo },
        { &TLumButtonAppearance::SetColorDown, &TLumButtonAppearance::GetColorDown },
        { &TLumButtonAppearance::SetColorDownTo, &TLumButtonAppearance::GetColorDownTo },
        { &TLumButtonAppearance::SetColorHot, &TLumButtonAppearance::GetColorHot },
        { &TLumButtonAppearance::SetColorHotTo, &TLumButtonAppearance::GetColorHotTo },
        { &TLumButtonAppearance::SetColorCheckedTo, &TLumButtonAppearance::GetColorCheckedTo },
        { &TLumButtonAppearance::SetColorDisabled, &TLumButtonAppearance::GetColorDisabled },
        { &TLumButtonAppearance::SetColorDisabledTo, &TLumButtonAppearance::GetColorDisabledTo },
        { &TLumButtonAppearance::SetColorChecked, &TLumButtonAppearance::GetColorChecked },
    };
    // index counts the setters, 15 of them, so after the loop changes equals index.
    int index = 0;
    for (auto [set, get] : colours) {
        SCOPED_TRACE(index++);
        const int before = changes;
        (a.*set)((a.*get)());  // unchanged: silent
        EXPECT_EQ(changes, before);
        (a.*set)(0x123456);
        EXPECT_EQ((a.*get)(), TColor(0x123456));
        EXPECT_EQ(changes, before + 1);
    }
    // gdVertical is already the default, so only the second call fires, and changes reaches index
    // + 1.
    a.SetGradient(gdVertical);
    a.SetGradient(gdHorizontal);
    EXPECT_EQ(changes, index + 1);
    TFont font;
    font.SetName(u"Arial");
    a.SetFont(&font);
    EXPECT_EQ(a.GetFont()->GetName(), u"Arial");
    EXPECT_EQ(changes, index + 1);  // the font changes without notice
}

TEST(LumButtonAppearance, AssignKeepsFont)
{
    TLumButtonAppearance source, target;
    source.SetColor(0x010203);
    source.SetColorChecked(0x040506);
    source.SetColorCheckedTo(0x070809);
    source.SetBorderColorChecked(0x0A0B0C);
    source.SetGradient(gdHorizontal);
    source.GetFont()->SetName(u"Arial");
    int changes = 0;
    target.OnChange = [&](TObject*) { ++changes; };
    // Assign copies the colours and the gradient but leaves the target's font alone. The five
    // OnChange calls match the five properties the source set away from their defaults.
    target.Assign(&source);
    EXPECT_EQ(target.GetColor(), TColor(0x010203));
    EXPECT_EQ(target.GetColorChecked(), TColor(0x040506));
    EXPECT_EQ(target.GetColorCheckedTo(), TColor(0x070809));
    EXPECT_EQ(target.GetBorderColorChecked(), TColor(0x0A0B0C));
    EXPECT_EQ(target.GetGradient(), gdHorizontal);
    EXPECT_EQ(target.GetFont()->GetName(), u"MS Sans Serif");
    EXPECT_EQ(changes, 5);

    TFont font;
    // A TFont source makes Assign raise Exception.
    EXPECT_THROW(target.Assign(&font), Exception);
}
