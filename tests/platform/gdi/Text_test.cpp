/*
 * Exercises the platform's text calls through a memory device context: which font families exist,
 * text metrics, extents, painting with TextOut and ExtTextOut, huge, scaled, far-off and rotated
 * text, and DrawText and DrawTextEx layout. Most tests run in the TextTest fixture, which selects
 * a 16-pixel Arial into a 320 by 200 TMemDC with a transparent background before each test, then
 * selects the stock system font and deletes the Arial after it. Painting checks clear the surface
 * to white, draw, and read pixels back through At, Ink and InkBox, comparing them with widths from
 * GetTextExtentPoint32. Steps that change map mode, alignment or background mode set them back
 * before later steps draw or read pixels.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/PixelProbe.h"

namespace {

// Escapement is passed as both escapement and orientation, so a nonzero value turns the line and
// its glyphs together; it is in tenths of a degree, so 900 turns text a quarter turn.
HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL, int escapement = 0)
{
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Font = MakeFont(u"Arial", -16);
        SelectObject(M.DC, Font);
        SetBkMode(M.DC, TRANSPARENT);
    }
    // The stock font goes in first so the Arial is no longer selected when DeleteObject frees it.
    void TearDown() override
    {
        SelectObject(M.DC, GetStockObject(SYSTEM_FONT));
        DeleteObject(Font);
    }
    // The length comes from char_traits, so an empty literal measures zero characters and gives a
    // width of 0.
    int Width(const char16_t* s)
    {
        SIZE sz;
        GetTextExtentPoint32(M.DC, s, int(std::char_traits<char16_t>::length(s)), &sz);
        return sz.cx;
    }
    // Repaints the whole surface white, so Ink and InkBox see only what is drawn after it.
    void Clear()
    {
        const RECT all { 0, 0, M.W, M.H };
        FillRect(M.DC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    TMemDC M { 320, 200 };
    HFONT Font { nullptr };
};

// Both the mapped platform names and the library families must resolve; an unknown name and an
// empty name must not.
TEST(Fonts, MappedFacesExistAndUnknownOnesDoNot)
{
    for (const char16_t* face : { u"Arial", u"Tahoma", u"Segoe UI", u"MS Sans Serif", u"Courier New", u"Times New Roman",
             u"Verdana", u"Liberation Sans", u"DejaVu Sans" })
        EXPECT_TRUE(FontFamilyExists(face)) << StringToUtf8(face);
    EXPECT_FALSE(FontFamilyExists(u"No Such Family 7"));
    EXPECT_FALSE(FontFamilyExists(u""));
}

TEST_F(TextTest, MetricsFollowTheRequestedHeight)
{
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(M.DC, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative height asks for the character height, so the internal leading is the cell height
    // less 16: with the 19-pixel cell checked below, 19 - 16 = 3.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_GT(tm.tmAveCharWidth, 4);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, 19); // the metric-compatible face of the mapped family

    // A positive height asks for the cell height.
    HFONT cell = MakeFont(u"Arial", 30);
    SelectObject(M.DC, cell);
    ASSERT_TRUE(GetTextMetrics(M.DC, &tm));
    // A positive height is matched against the cell height and is allowed to miss by one pixel.
    EXPECT_NEAR(tm.tmHeight, 30, 1);
    SelectObject(M.DC, Font);
    DeleteObject(cell);

    // Bold text is wider.
    const int normal = Width(u"Hello World");
    HFONT bold = MakeFont(u"Arial", -16, FW_BOLD);
    SelectObject(M.DC, bold);
    EXPECT_GT(Width(u"Hello World"), normal);
    SelectObject(M.DC, Font);
    DeleteObject(bold);
}

TEST_F(TextTest, ExtentsAddUpAndFitCountsCharacters)
{
    EXPECT_EQ(Width(u""), 0);
    // Four "i" must measure four times one "i", so no spacing is added or lost between identical
    // letters.
    EXPECT_EQ(Width(u"iiii"), 4 * Width(u"i"));
    int fit = -1;
    int dx[5] {};
    SIZE sz;
    // The limit is one pixel more than two W, so two fit and a third does not; dx receives the
    // width of each prefix, so its last entry equals the whole extent.
    ASSERT_TRUE(GetTextExtentExPoint(M.DC, u"WWWWW", 5, Width(u"WW") + 1, &fit, dx, &sz));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[4], sz.cx);
    int widths[2];
    // The range 'i' to 'j' fills two entries, and the first must agree with the measured width of
    // "i".
    ASSERT_TRUE(GetCharWidth32(M.DC, 'i', 'j', widths));
    EXPECT_EQ(widths[0], Width(u"i"));
}

TEST_F(TextTest, TextOutPaintsWhereItMeasures)
{
    SetTextColor(M.DC, RGB(0, 0, 0));
    // An H at each end puts ink at both edges, so the ink box spans the whole advance; the
    // tolerances below allow a couple of pixels for side bearings.
    ASSERT_TRUE(TextOut(M.DC, 10, 20, u"HxxxxxxxxxxxxxxxxxxxxxxxH", 26));
    SIZE sz;
    GetTextExtentPoint32(M.DC, u"HxxxxxxxxxxxxxxxxxxxxxxxH", 26, &sz);
    const RECT ink = M.InkBox();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Left, 12);
    EXPECT_LE(ink.Right, 10 + sz.cx);
    EXPECT_GE(ink.Right, 10 + sz.cx - 3);
    EXPECT_GE(ink.Top, 20);
    EXPECT_LE(ink.Bottom, 20 + sz.cy);

    // Right alignment ends the text at the reference point.
    Clear();
    SetTextAlign(M.DC, TA_RIGHT);
    TextOut(M.DC, 300, 20, u"HH", 2);
    EXPECT_LE(M.InkBox().Right, 300);
    EXPECT_GE(M.InkBox().Right, 297);
    SetTextAlign(M.DC, TA_LEFT);

    // An opaque background fills the text cell.
    Clear();
    SetBkMode(M.DC, OPAQUE);
    SetBkColor(M.DC, RGB(255, 0, 0));
    // The background must fill the cell exactly: its first and last pixels are red and the first
    // pixel past the advance stays white; sz.cy is still the measured height from above.
    TextOut(M.DC, 5, 5, u"a b", 3);
    EXPECT_EQ(M.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(M.At(5 + Width(u"a b") - 1, 5 + sz.cy - 1), RGB(255, 0, 0));
    EXPECT_EQ(M.At(5 + Width(u"a b"), 5), RGB(255, 255, 255));
}

TEST_F(TextTest, ExtTextOutOpaqueAndClipped)
{
    SetBkColor(M.DC, RGB(0, 0, 255));
    const RECT r { 10, 10, 30, 30 };
    // ETO_OPAQUE fills r in blue and ETO_CLIPPED keeps the ten W, which run well past x 30, inside
    // it, so the ink box is exactly r.
    ExtTextOut(M.DC, 12, 12, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWWWWWWWW", 10, nullptr);
    const RECT ink = M.InkBox();
    EXPECT_EQ(ink, r);
    EXPECT_EQ(M.At(10, 10), RGB(0, 0, 255));
}

// Advances from the caller too large for the device: the opaque background
// runs from the text's start to the edge, and nothing wraps round to the
// left of it.
TEST_F(TextTest, OpaqueBackgroundOfHugeAdvancesReachesTheEdge)
{
    // In the first case Max plus Max passes the int range; in the second, 10000000 scaled by 1000
    // is 10^10, also past it.
    constexpr int Max = std::numeric_limits<int>::max();
    const struct {
        const char* Name;
        int Scale;
        std::vector<int> Dx;
    } cases[] = {
        { "advances adding up past the int range", 1, { Max, Max, 2 } },
        { "an advance scaled past the int range", 1000, { 10000000, 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        SetBkMode(M.DC, OPAQUE);
        SetBkColor(M.DC, RGB(255, 0, 0));
        SetMapMode(M.DC, MM_ANISOTROPIC);
        SetWindowExtEx(M.DC, 1, 1, nullptr);
        SetViewportExtEx(M.DC, c.Scale, c.Scale, nullptr);
        // The origin moves to device (20, 20), so the background starts at column 20: column 19
        // must stay white and the last column must be red.
        SetViewportOrgEx(M.DC, 20, 20, nullptr);
        // Three spaces paint no glyph ink, so every red pixel comes from the background fill.
        ExtTextOutW(M.DC, 0, 0, 0, nullptr, u"   ", 3, c.Dx.data());
        // Mapping and background mode go back to the fixture's, so the reads below are in device
        // pixels.
        SetMapMode(M.DC, MM_TEXT);
        SetViewportOrgEx(M.DC, 0, 0, nullptr);
        SetBkMode(M.DC, TRANSPARENT);
        EXPECT_EQ(M.At(M.W - 1, 22), RGB(255, 0, 0));
        EXPECT_EQ(M.At(19, 22), RGB(255, 255, 255));
    }
}

// Text mapped larger than any font can be made is measured and drawn in the
// largest font there is, the stock font as well: the same at any greater
// scale, and never one the font library refuses.
TEST_F(TextTest, TextScaledBeyondTheLargestFont)
{
    // Both the stock font and the fixture's Arial are checked, since they may reach the font
    // library by different paths.
    for (HGDIOBJ font : { GetStockObject(SYSTEM_FONT), HGDIOBJ(Font) }) {
        SelectObject(M.DC, font);
        SetMapMode(M.DC, MM_ANISOTROPIC);
        SetWindowExtEx(M.DC, 1, 1, nullptr);
        std::vector<LONG> heights;
        // A window extent of 1 against viewports of 10000 and 100000 scales a 16-pixel font far
        // past any size a font can have; equal heights show both scales land on the same largest
        // font, and drawing at each scale must also run without failing.
        for (int scale : { 10000, 100000 }) {
            SCOPED_TRACE(scale);
            SetViewportExtEx(M.DC, scale, scale, nullptr);
            TEXTMETRICW tm {};
            ASSERT_TRUE(GetTextMetricsW(M.DC, &tm));
            heights.push_back(tm.tmHeight);
            ExtTextOutW(M.DC, 0, 0, 0, nullptr, u"Hi", 2, nullptr);
        }
        EXPECT_EQ(heights[0], heights[1]);
        SetMapMode(M.DC, MM_TEXT);
    }
    SelectObject(M.DC, Font);
}

// Text placed millions of pixels off the surface stays off it: it does not
// wrap round onto the surface when the drawing library's fixed-point
// coordinates run out.
TEST_F(TextTest, FarOffTextStaysOffTheSurface)
{
    // 2 to the 24th is 16777216; a position offset by it would land back at 10 if coordinates
    // wrapped at that range.
    constexpr int Wrap = 1 << 24;
    const struct {
        const char* Name;
        POINT At;
        bool Shows;
    } cases[] = {
        { "near", { 10, 10 }, true },
        { "far right", { Wrap + 10, 10 }, false },
        { "far down", { 10, Wrap + 10 }, false },
        { "far left", { 10 - Wrap, 10 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        TextOut(M.DC, c.At.X, c.At.Y, u"WWW", 3);
        // Any ink at all means the text reached the surface.
        EXPECT_EQ(!M.Ink().empty(), c.Shows);
    }
}

TEST_F(TextTest, RotatedTextRunsUpwards)
{
    HFONT up = MakeFont(u"Arial", -16, FW_NORMAL, 900);
    SelectObject(M.DC, up);
    TextOut(M.DC, 100, 150, u"Rotated text", 12);
    const RECT ink = M.InkBox();
    // Turned a quarter, the text's ink is tall and narrow, and it runs upward from the baseline at
    // y 150, so its bottom stays at or above 151.
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_LE(ink.Bottom, 151);
    EXPECT_GE(ink.Left, 100); // the glyph tops face left, so the cell lies right of x
    SelectObject(M.DC, Font);
    DeleteObject(up);
}

// Calculating a rectangle and painting into it agree: the ink stays inside
// the calculated rectangle and reaches its far edges.
TEST_F(TextTest, DrawTextMeasureEqualsPaint)
{
    struct Case {
        const char* name;
        const char16_t* text;
        UINT format;
        int width;
    };
    const Case cases[] = {
        { "single line", u"Single line of text", DT_SINGLELINE, 300 },
        { "wrapping", u"The quick brown fox jumps over the lazy dog again and again", DT_WORDBREAK, 120 },
        { "paragraphs", u"First\r\nSecond line\nThird", 0, 300 },
        { "end ellipsis", u"A text far too long for this narrow box", DT_SINGLELINE | DT_END_ELLIPSIS, 100 },
        { "word ellipsis", u"Words that will not fit here", DT_SINGLELINE | DT_WORD_ELLIPSIS, 110 },
        { "path ellipsis", u"C:\\Some\\Long\\Folder\\Name\\file.txt", DT_SINGLELINE | DT_PATH_ELLIPSIS, 120 },
        { "prefix", u"&File and &&more", DT_SINGLELINE, 300 },
        { "tabs", u"a\tb\tc", DT_SINGLELINE | DT_EXPANDTABS, 300 },
        { "centred wrap", u"centred words wrap into lines", DT_WORDBREAK | DT_CENTER, 90 },
        { "edit control breaks long words", u"Supercalifragilisticexpialidocious", DT_WORDBREAK | DT_EDITCONTROL, 80 },
    };
    SetTextColor(M.DC, RGB(0, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // A zero-height rectangle: DT_CALCRECT grows its bottom to the text and may narrow its
        // right edge to the widest line.
        RECT calc { 10, 10, 10 + c.width, 10 };
        const int h = DrawText(M.DC, c.text, -1, &calc, c.format | DT_CALCRECT);
        EXPECT_EQ(h, calc.Bottom - calc.Top);
        EXPECT_LE(calc.Right - calc.Left, c.width);
        // The paint box reaches y 190, tall enough for every case, so painting must return the
        // same height the calculation did.
        RECT paint { 10, 10, 10 + c.width, 190 };
        EXPECT_EQ(DrawText(M.DC, c.text, -1, &paint, c.format), h);
        const RECT ink = M.InkBox();
        ASSERT_FALSE(IsRectEmpty(ink));
        EXPECT_GE(ink.Left, calc.Left);
        // Ink may pass the calculated right edge by one pixel and fall short of it by three for
        // side bearings; the bottom may sit up to six pixels high where a line has no descenders.
        EXPECT_LE(ink.Right, calc.Right + 1);
        EXPECT_GE(ink.Right, calc.Right - 3);
        EXPECT_GE(ink.Top, calc.Top);
        EXPECT_LE(ink.Bottom, calc.Bottom);
        EXPECT_GE(ink.Bottom, calc.Bottom - 6);
    }
}

TEST_F(TextTest, DrawTextWrapsAtSpacesAndCountsLines)
{
    TEXTMETRIC tm;
    GetTextMetrics(M.DC, &tm);
    // Two pixels more than "aaa bbb" fits two words a line, so four words take two lines, and the
    // right edge shrinks to "aaa bbb" without its trailing space.
    const int w = Width(u"aaa bbb") + 2;
    RECT r { 0, 0, w, 0 };
    EXPECT_EQ(DrawText(M.DC, u"aaa bbb ccc ddd", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(r.Right, Width(u"aaa bbb"));
    // A single long word is not broken without the edit-control rule.
    RECT n { 0, 0, 20, 0 };
    EXPECT_EQ(DrawText(M.DC, u"unbreakable", -1, &n, DT_WORDBREAK | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(n.Right, Width(u"unbreakable"));
    RECT e { 0, 0, 20, 0 };
    // Under DT_EDITCONTROL the word is broken inside itself, so it takes more than one line and
    // stays within the 20 pixels.
    EXPECT_GT(DrawText(M.DC, u"unbreakable", -1, &e, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT), tm.tmHeight);
    EXPECT_LE(e.Right, 20);
    // In a box two and a half lines high the third line shows in part,
    // except under the edit-control rule.
    for (UINT extra : { 0u, UINT(DT_EDITCONTROL) }) {
        SCOPED_TRACE(extra);
        Clear();
        // With a 19-pixel line the box is 19 * 5 / 2 = 47 high, so two lines end at 38 and a third
        // would show 9 pixels of itself.
        RECT box { 0, 0, w, tm.tmHeight * 5 / 2 };
        DrawText(M.DC, u"aaa bbb ccc ddd eee fff", -1, &box, DT_WORDBREAK | extra);
        const RECT ink = M.InkBox();
        if (extra)
            EXPECT_LE(ink.Bottom, 2 * tm.tmHeight);
        else
            EXPECT_GT(ink.Bottom, 2 * tm.tmHeight);
    }
    // External leading adds to every line.
    RECT x { 0, 0, w, 0 };
    // Two lines of height plus external leading each: leading is added per line, not once.
    EXPECT_EQ(DrawText(M.DC, u"aaa bbb ccc ddd", -1, &x, DT_WORDBREAK | DT_CALCRECT | DT_EXTERNALLEADING),
        2 * (tm.tmHeight + tm.tmExternalLeading));
}

TEST_F(TextTest, DrawTextPrefixes)
{
    struct Case {
        const char16_t* text;
        UINT format;
        const char16_t* shown;
    };
    // A trailing ampersand has nothing to prefix and is dropped from what is shown.
    const Case cases[] = {
        { u"&File", 0, u"File" },
        { u"a&&b", 0, u"a&b" },
        { u"&File", DT_NOPREFIX, u"&File" },
        { u"&File", DT_HIDEPREFIX, u"File" },
        { u"end&", 0, u"end" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        RECT r { 0, 0, 300, 0 };
        DrawText(M.DC, c.text, -1, &r, c.format | DT_SINGLELINE | DT_CALCRECT);
        EXPECT_EQ(r.Right, Width(c.shown));
    }

    // "&F" underlines exactly the width of "F", below the baseline; hidden
    // prefixes draw no underline; prefix-only draws nothing but it.
    TEXTMETRIC tm;
    GetTextMetrics(M.DC, &tm);
    // The underline row sits one pixel below the baseline; black pixels in that row from x 10 to
    // 299 count the underline's length.
    const int underlineRow = 10 + tm.tmAscent + 1;
    auto underlined = [&](UINT format) {
        Clear();
        RECT r { 10, 10, 300, 60 };
        DrawText(M.DC, u"&File", -1, &r, DT_SINGLELINE | format);
        int n = 0;
        for (int x = 10; x < 300; ++x)
            n += M.At(x, underlineRow) == RGB(0, 0, 0);
        return n;
    };
    EXPECT_EQ(underlined(0), Width(u"F"));
    EXPECT_EQ(underlined(DT_HIDEPREFIX), 0);
    // DT_PREFIXONLY paints only the underline, so all the ink is that single row, one pixel for
    // each column of "F".
    EXPECT_EQ(underlined(DT_PREFIXONLY), Width(u"F"));
    EXPECT_EQ(M.Ink().size(), std::size_t(Width(u"F")));
}

TEST_F(TextTest, DrawTextEllipsisShortensAndModifiesTheString)
{
    String text = u"A rather long caption for a small box";
    RECT r { 0, 0, 100, 30 };
    // With DT_MODIFYSTRING the String overload writes back the text as shown, ending in "...", and
    // what is shown must fit the 100 pixels.
    DrawText(M.DC, text, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), u"...");
    EXPECT_LE(Width(text.c_str()), 100);
    // The kept prefix is not cut far shorter than the box requires.
    EXPECT_GT(Width((text.substr(0, text.size() - 3) + u"a...").c_str()), 100 - Width(u"a") - 1);

    // The 64-unit buffer has room for the rewritten path; the path ellipsis keeps the file name
    // and replaces folders before it with "...".
    char16_t buffer[64] = u"C:\\Folder\\Subfolder\\Deeper\\report.csv";
    RECT p { 0, 0, 110, 30 };
    DrawText(M.DC, buffer, -1, &p, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    const String shown(buffer);
    EXPECT_NE(shown.find(u"...\\report.csv"), String::npos);
    EXPECT_LE(Width(buffer), 110);

    // Without DT_MODIFYSTRING the text is left alone.
    String keep = u"Another long caption that will not fit";
    DrawText(M.DC, keep, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(keep, u"Another long caption that will not fit");
}

TEST_F(TextTest, DrawTextVerticalPlacementAndReturnValue)
{
    TEXTMETRIC tm;
    GetTextMetrics(M.DC, &tm);
    struct Case {
        UINT format;
        int top;
    };
    // Inside a box 100 high: with a 19-pixel line DT_VCENTER puts the top at (100 - 19) / 2 = 40
    // and DT_BOTTOM at 81.
    const Case cases[] = {
        { DT_SINGLELINE | DT_TOP, 0 },
        { DT_SINGLELINE | DT_VCENTER, (100 - tm.tmHeight) / 2 },
        { DT_SINGLELINE | DT_BOTTOM, 100 - tm.tmHeight },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Clear();
        RECT r { 0, 50, 200, 150 };
        const int h = DrawText(M.DC, u"Xy", -1, &r, c.format);
        // For centred and bottom placement the returned height counts down from the box top to the
        // line's bottom; at the top it is just the line height.
        EXPECT_EQ(h, c.format & (DT_VCENTER | DT_BOTTOM) ? c.top + tm.tmHeight : tm.tmHeight);
        const RECT ink = M.InkBox();
        EXPECT_GE(ink.Top, 50 + c.top);
        EXPECT_LE(ink.Bottom, 50 + c.top + tm.tmHeight);
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    Clear();
    // A box 10 wide and 4 high, far smaller than "WWWW", so clipping shows at its edges.
    RECT small { 10, 10, 20, 14 };
    DrawText(M.DC, u"WWWW", -1, &small, DT_SINGLELINE);
    const RECT ink = M.InkBox();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 20);
    EXPECT_LE(ink.Bottom, 14);
    Clear();
    DrawText(M.DC, u"WWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(M.InkBox().Right, 20);
}

TEST_F(TextTest, DrawTextOfNothingAndBadArguments)
{
    RECT empty { 5, 5, 50, 50 };
    // Empty text measures nothing: the rectangle collapses onto its top-left corner and the result
    // is 0.
    EXPECT_EQ(DrawText(M.DC, u"", -1, &empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty, (RECT { 5, 5, 5, 5 }));
    RECT r { 0, 0, 10, 10 };
    // A null string with a nonzero count, a null rectangle, a wrong cbSize and a pointer that is
    // no device context each give 0.
    EXPECT_EQ(DrawText(M.DC, static_cast<LPCWSTR>(nullptr), 5, &r, 0), 0);
    EXPECT_EQ(DrawText(M.DC, u"x", 1, nullptr, 0), 0);
    DRAWTEXTPARAMS p;
    p.cbSize = 3;
    EXPECT_EQ(DrawTextEx(M.DC, u"x", 1, &r, 0, &p), 0);
    int bogus = 0;
    EXPECT_EQ(DrawText(reinterpret_cast<HDC>(&bogus), u"x", 1, &r, 0), 0);
}

TEST_F(TextTest, DrawTextExMarginsAndTabLength)
{
    DRAWTEXTPARAMS p;
    p.iLeftMargin = 7;
    p.iRightMargin = 5;
    RECT r { 0, 0, 300, 0 };
    DrawTextEx(M.DC, u"abc", -1, &r, DT_SINGLELINE | DT_CALCRECT, &p);
    // The left and right margins add 7 + 5 = 12 to the text width, and all three characters are
    // reported drawn.
    EXPECT_EQ(r.Right, Width(u"abc") + 12);
    EXPECT_EQ(p.uiLengthDrawn, 3u);

    TEXTMETRIC tm;
    GetTextMetrics(M.DC, &tm);
    DRAWTEXTPARAMS tabs;
    tabs.iTabLength = 4;
    RECT t { 0, 0, 300, 0 };
    DrawTextEx(M.DC, u"a\tb", -1, &t, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT, &tabs);
    // The tab length counts average character widths: "a" ends before the first stop, so "b"
    // starts at 4 of them.
    EXPECT_EQ(t.Right, 4 * tm.tmAveCharWidth + Width(u"b"));
    // DT_TABSTOP takes the tab size from the format's second byte (which
    // then cannot carry other flags): it paints like a tab length of 2.
    RECT s { 0, 0, 300, 40 };
    DrawText(M.DC, u"a\tb", -1, &s, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8));
    const RECT viaFormat = M.InkBox();
    Clear();
    tabs.iTabLength = 2;
    DrawTextEx(M.DC, u"a\tb", -1, &s, DT_SINGLELINE | DT_EXPANDTABS, &tabs);
    EXPECT_EQ(M.InkBox(), viaFormat);
    // The stop of two average widths still puts "b" beyond it, so the ink reaches past that point.
    EXPECT_GT(viaFormat.Right, 2 * tm.tmAveCharWidth);
}

} // namespace
