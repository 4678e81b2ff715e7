#include <gtest/gtest.h>

#include "platform/gdi/DrawText.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "richtext/MiniHTML.h"
#include "richtext/MiniHTMLMarkup.h"
#include "richtext/PictureContainer.h"
#include "platform/gdi/Codecs.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedEnv.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include "tests/platform/gdi/PixelProbe.h"

using namespace VovHTMLE;

namespace {

// One DrawHTMLText call with the callers' usual arguments and its outputs.
struct THTMLCall {
    int X { -1 }, Y { -1 };
    int FocusAnchor { -1 }, HoverAnchor { 0 };
    bool LocateOnly { false }, MeasureOnly { false }, KeepColors { false }, WordWrap { true }, BlinkOn { true };
    bool HoverOnly { false };
    TColor AnchorColor { TColor(0xFF0000) };
    TColor HoverBk { clNone };
    float DPIScale { 1.0f };
    int BiDiMode { 0 };
    THTMLPictureCache* Cache { nullptr };
    TPictureContainer* Container { nullptr };
    String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
    int XSize { 0 }, YSize { 0 }, Anchors { 0 }, HitIndex { 0 };
    TRect HitRect {}, ControlRect {};
    bool Result { false };

    TCustomImageList* Images { nullptr };
    bool Printing { false };
    double PrintFactor { 1.0 };

    bool Run(TCanvas& c, const String& markup, const TRect& r)
    {
        Result = DrawHTMLText(&c, markup, r, Images, X, Y, FocusAnchor, HoverAnchor, 1, LocateOnly, MeasureOnly,
            Printing, KeepColors, BlinkOn, HoverOnly, WordWrap, false, u"", PrintFactor, AnchorColor, HoverBk, clNone,
            TColor(0x808080), HitAnchor, Stripped, FocusHref, Title, XSize, YSize, Anchors, HitIndex, HitRect,
            ControlRect, ControlID, ControlValue, ControlType, Cache, Container, nullptr, DPIScale, BiDiMode);
        return Result;
    }
};

class MiniHTMLDraw : public ::testing::Test {
protected:
    MiniHTMLDraw() : dc(300, 120)
    {
        canvas.SetHandle(dc.DC);
        canvas.GetFont()->SetName(u"Arial");
        canvas.GetFont()->SetSize(10);
        canvas.GetFont()->SetColor(clBlack);
        canvas.GetBrush()->SetColor(clWhite);
    }
    ~MiniHTMLDraw() override { canvas.SetHandle(nullptr); }

    int Width(const String& s) { return canvas.TextWidth(s); }
    int GH() { return canvas.TextHeight(u"gh"); }
    // Clearly red pixels inside a box (text edges are blended).
    static int Reds(const TMemDC& d, RECT box = { 0, 0, 300, 120 })
    {
        int n = 0;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x) {
                const COLORREF c = d.At(x, y);
                n += GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90;
            }
        return n;
    }

    TMemDC dc;
    TCanvas canvas;
    const TRect area { 0, 0, 300, 120 };
};

} // namespace

TEST(MiniHTMLMarkup, PreparationOfTheText)
{
    const struct {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        { u"a &amp; b", u"a && b" },
        { u"a &AMP; b", u"a && b" },
        { u"&amp;amp;", u"&&amp;" },     // decoded once: shows "&amp;"
        { u"&amp;eacute;", u"&&eacute;" }, // shows "&eacute;"
        { u"&&eacute;", u"&&eacute;" },    // "&&" is one drawn ampersand
        { u"caf&eacute; &Otilde &euro;", u"café Õ €" },
        { u"&quot;q&QUOT;", u"\"q\"" },
        // Each row keeps its letter case, whatever else the text holds.
        { u"&Eacute;t&eacute;", u"Été" },
        { u"&Ouml;l &ouml;", u"Öl ö" },
        { u"&eacute;&Eacute;&EACUTE;", u"éÉ&EACUTE;" },
        { u"&AElig;&aelig; &Ntilde;&ntilde;", u"Ææ Ññ" },
        { u"&#65;&#x41;", u"AA" },
        { u"&#65 xyzw;", u"Axyzw;" },     // the terminator is consumed with the reference
        { u"&#65 x;", u"&#65 x;" },       // a near semicolon ends it: " x" is no number
        { u"&#;", u"&#;" },               // no digits
        { u"&#6a5;", u"&#6a5;" },         // a letter in a decimal number
        { u"&#1234567;", u"&#1234567;" }, // more than six digits
        { u"&#65", u"&#65" },             // no semicolon anywhere after it
        { u"&#xD800;", u"&#xD800;" },     // a lone surrogate is no character
        { u"&#x110000;", u"&#x110000;" }, // beyond Unicode
        { u"&&#65;", u"&&#65;" },
        { u"&#x1F600;", u"<J \U0001F600 >" },
        { u"<#5>", u"#5" },
        { u"<<#5>>x>", u"#5x>" },
        { u"a&#13;b&#10;c", u"a<BR>bc" },
        { u"&#38;&#65;", u"&&#65;" }, // the reference's ampersand stands before the next one
        { u"a\r\nb", u"a<BR>b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.In));
        EXPECT_EQ(PrepareHTMLText(c.In), String(c.Out));
    }
}

// The length of the reference the drawing reads as one character, from the
// same rules as the preparation above: the escapes in any case, the rows
// in their own, numbers with their terminator; 0 for any other "&".
TEST(MiniHTMLMarkup, ReferenceLengthsFollowThePreparation)
{
    const struct {
        const char16_t* Text;
        std::size_t Length;
    } cases[] = {
        { u"&amp;x", 5 }, { u"&AMP;", 5 }, { u"&quot;", 6 }, { u"&LT;", 4 }, { u"&gt;b", 4 },
        { u"&eacute;", 8 }, { u"&EACUTE;", 0 }, { u"&Otilde x", 7 }, { u"&Jerry;", 0 }, { u"&amp", 0 },
        { u"&#38;", 5 }, { u"&#x26;", 6 }, { u"&#65 xyzw;", 5 }, { u"&#65", 0 }, { u"&#;", 0 },
        { u"&#xD800;", 0 }, { u"&", 0 }, { u"a&amp;", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(DecodedReferenceLength(c.Text, 0), c.Length);
    }
}

TEST(MiniHTMLMarkup, ColoursAndNumbers)
{
    const struct {
        const char16_t* Value;
        TColor Color;
    } colors[] = {
        { u"#FF0000", TColor(0x0000FF) }, { u"#00ff80", TColor(0x80FF00) }, { u"red", TColor(0x0000FF) },
        { u"clRed", TColor(0x0000FF) }, { u"GREY", TColor(0x808080) }, { u"rebeccapurple", TColor(0x993366) },
        { u"aliceblue", TColor(0xFFF8F0) }, { u"yellowgreen", TColor(0x32CD9A) },
        { u"3ddkshadow", TColor(0xFF000015u) }, { u"clBtnFace", TColor(0xFF00000Fu) },
        { u"windowtext", TColor(0xFF000008u) }, { u"nosuchcolour", TColor(0) }, { u"#12", TColor(0) },
    };
    for (const auto& c : colors) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        EXPECT_EQ(HTMLColor(c.Value), c.Color);
    }
    const struct {
        const char16_t* Text;
        int Value;
        bool Whole;
    } numbers[] = {
        { u"12", 12, true }, { u"  -7", -7, true }, { u"$1F", 31, true }, { u"0x10", 16, true },
        { u"3\"", 3, false }, { u"abc", 0, false }, { u"", 0, false }, { u"99999999999", 2147483647, true },
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(StringToUtf8(n.Text));
        int v = -1;
        EXPECT_EQ(ReadAttributeNumber(n.Text, v), n.Whole);
        EXPECT_EQ(v, n.Value);
    }
}

TEST_F(MiniHTMLDraw, MeasuresPlainTextAndLineBreaks)
{
    const int gh = GH();
    const struct {
        const char16_t* Markup;
        String Expected; // text whose width XSize must be
        int Lines;
        const char16_t* Stripped;
    } cases[] = {
        { u"", u"", 1, u"" },
        { u"Hello", u"Hello", 1, u"Hello" },
        { u"one<BR>three", u"three", 2, u"one\rthree" },
        { u"ab<cd", u"ab", 1, u"ab" }, // text after an unclosed "<" is not shown
        { u"a<FOO>b", u"ab", 1, u"ab" },
        { u"x&lt;y", u"x<y", 1, u"x<y" },
        { u"a<CONTROL TYPE=\"EDIT\" VALUE=\"v\">b", u"ab", 1, u"ab" }, // no WIDTH: no control
        { u"a<Z>hidden</Z>b", u"ab", 1, u"ahiddenb" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Markup));
        THTMLCall call;
        call.MeasureOnly = true;
        EXPECT_FALSE(call.Run(canvas, c.Markup, area));
        EXPECT_EQ(call.XSize, Width(c.Expected));
        EXPECT_EQ(call.YSize, c.Lines * gh);
        EXPECT_EQ(call.Stripped, String(c.Stripped));
    }
}

TEST_F(MiniHTMLDraw, AmpersandsFollowPrefixRules)
{
    // "&amp;" shows one ampersand; a bare one is not drawn.
    const int withAmpersand = Width(u"a&b");
    THTMLCall call;
    call.MeasureOnly = true;
    call.Run(canvas, u"a&amp;b", area);
    EXPECT_EQ(call.XSize, withAmpersand);
    call.Run(canvas, u"a&b", area);
    EXPECT_EQ(call.XSize, Width(u"ab"));
}

TEST_F(MiniHTMLDraw, WrapsBetweenWordsOnly)
{
    const int gh = GH();
    const int narrow = Width(u"aaaa bbbb") - 2;
    THTMLCall call;
    call.MeasureOnly = true;
    call.Run(canvas, u"aaaa bbbb cccc", TRect { 0, 0, narrow, 200 });
    EXPECT_EQ(call.YSize, 3 * gh);
    // "bo" and "ld" form one word across the tag: "ld" is never moved alone.
    call.Run(canvas, u"aaaa bo<B>ld</B>", TRect { 0, 0, Width(u"aaaa bo") + 3, 200 });
    EXPECT_EQ(call.YSize, gh);
    EXPECT_EQ(call.Stripped, u"aaaa bold");
    // A single word wider than the area stays on its line.
    call.Run(canvas, u"abcdefghijkl", TRect { 0, 0, 20, 200 });
    EXPECT_EQ(call.YSize, gh);
    EXPECT_EQ(call.XSize, Width(u"abcdefghijkl"));
    // Without word wrap, lines end at breaks only and an overflowing piece
    // drops everything after it.
    call.WordWrap = false;
    call.Run(canvas, u"aaaa <B>bbbb</B><BR>cccc", TRect { 0, 0, narrow - 10, 200 });
    EXPECT_EQ(call.YSize, gh);
    EXPECT_EQ(call.Stripped.find(u"cccc"), String::npos);
}

TEST_F(MiniHTMLDraw, FontSizesAndLineHeights)
{
    TFont f12;
    f12.Assign(canvas.GetFont());
    f12.SetSize(12);
    TFont* original = new TFont;
    original->Assign(canvas.GetFont());
    canvas.GetFont()->SetSize(12);
    const int w12 = Width(u"XXXX");
    canvas.GetFont()->SetSize(7);
    const int w7 = Width(u"XXXX");
    canvas.GetFont()->Assign(original);
    delete original;
    const int gh = GH();
    THTMLCall call;
    call.MeasureOnly = true;
    call.Run(canvas, u"<FONT SIZE=\"3\">XXXX</FONT>", area);
    EXPECT_EQ(call.XSize, w12);
    call.Run(canvas, u"<FONT SIZE=\"7\">XXXX</FONT>", area);
    EXPECT_EQ(call.XSize, w7);
    EXPECT_EQ(canvas.GetFont()->GetSize(), 10); // the canvas font is restored
    call.Run(canvas, u"<P LINE-HEIGHT=\"2\">a</P>", area);
    EXPECT_EQ(call.YSize, 2 * gh);
    call.Run(canvas, u"<P LINE-HEIGHT=\"-3\">a</P>", area);
    EXPECT_EQ(call.YSize, gh);
    // Bold opened on one line stays on the next.
    call.Run(canvas, u"<B>a<BR>WWW</B>", area);
    TFont* font = canvas.GetFont();
    font->SetStyle(TFontStyles { fsBold });
    const int boldWidth = Width(u"WWW");
    font->SetStyle(TFontStyles {});
    EXPECT_EQ(call.XSize, boldWidth);
}

TEST_F(MiniHTMLDraw, ListItemsStartLines)
{
    THTMLCall call;
    call.MeasureOnly = true;
    call.Run(canvas, u"<LI>a<LI>b", area);
    EXPECT_EQ(call.YSize, 2 * GH());
}

TEST_F(MiniHTMLDraw, AnchorsAreCountedAndHit)
{
    THTMLCall measure;
    measure.MeasureOnly = true;
    measure.X = 5;
    measure.Y = 5;
    EXPECT_FALSE(measure.Run(canvas, u"<A HREF=\"Go\">link</A>", area));
    EXPECT_EQ(measure.Anchors, 1);

    const String markup = u"see <A HREF=\"Target\" TITLE=\"Tip\">this link</A> now";
    const int start = 1 + Width(u"see ");
    THTMLCall locate;
    locate.LocateOnly = true;
    locate.X = start + 5;
    locate.Y = GH() / 2;
    EXPECT_TRUE(locate.Run(canvas, markup, area));
    EXPECT_EQ(locate.HitAnchor, u"Target");
    EXPECT_EQ(locate.Title, u"Tip");
    EXPECT_EQ(locate.HitIndex, 1);
    EXPECT_EQ(locate.HitRect.Left, start);
    EXPECT_EQ(locate.HitRect.Right, start + Width(u"this link"));

    THTMLCall miss;
    miss.LocateOnly = true;
    miss.X = 3;
    miss.Y = GH() / 2;
    EXPECT_FALSE(miss.Run(canvas, markup, area));
    EXPECT_TRUE(miss.HitAnchor.empty());
    EXPECT_EQ(miss.HitIndex, -1);
}

// Without word wrap an ellipsis cuts the line where it runs out of room and
// the pieces after the cut get what room is left, if any. Whatever shows of
// a link is where a hit test finds it, at every width, read left to right
// or right to left, and nothing is found where nothing shows.
TEST_F(MiniHTMLDraw, CutLinksAreFoundWhereTheyShow)
{
    // Right-to-left reading is offered under Middle-East locales only.
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    const String markup = u"some words <A HREF=\"One\"><FONT COLOR=\"#E00000\">first link</FONT></A> and "
                          u"<A HREF=\"Two\"><FONT COLOR=\"#00A000\">second</FONT></A> end";
    // The link whose colour a pixel shows: 0 red, 1 green, -1 neither.
    auto LinkOf = [](COLORREF c) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        if (std::max({ r, g, b }) - std::min({ r, g, b }) < 60)
            return -1;
        return r > g && r > b ? 0 : g > r && g > b ? 1 : -1;
    };
    int Shown = 0;
    for (const int Mode : { 0, 1, 3 })
        for (int w = 20; w <= 280; w += 3) {
            SCOPED_TRACE(testing::Message() << "mode " << Mode << " width " << w);
            // The text stands 10 pixels in, so that space on both sides of
            // it shows nothing.
            const TRect r { 10, 0, 10 + w, 40 };
            canvas.GetBrush()->SetColor(clWhite);
            canvas.FillRect(area);
            THTMLCall paint;
            paint.WordWrap = false;
            paint.BiDiMode = Mode;
            paint.Run(canvas, markup, r);
            auto Locate = [&](int X) {
                THTMLCall locate;
                locate.WordWrap = false;
                locate.BiDiMode = Mode;
                locate.LocateOnly = true;
                locate.X = X;
                locate.Y = GH() / 2;
                return locate.Run(canvas, markup, r) ? locate.HitAnchor : String();
            };
            for (int k = 0; k < 2; ++k) {
                int Left = 300, Right = -1;
                for (int y = 0; y < GH(); ++y)
                    for (int x = 0; x < 300; ++x)
                        if (LinkOf(dc.At(x, y)) == k) {
                            Left = std::min(Left, x);
                            Right = std::max(Right, x);
                        }
                if (Right < 0)
                    continue;
                EXPECT_EQ(Locate((Left + Right) / 2), k == 0 ? u"One" : u"Two")
                    << "link " << k << " shows at " << Left << ".." << Right;
                ++Shown;
            }
            EXPECT_EQ(Locate(r.Left - 3), String());
            EXPECT_EQ(Locate(r.Right + 3), String());
        }
    EXPECT_GT(Shown, 240);
}

TEST_F(MiniHTMLDraw, PaintsColoursBackgroundsAndMarks)
{
    const COLORREF red = RGB(255, 0, 0);
    THTMLCall call;
    call.Run(canvas, u"<FONT COLOR=\"red\">WWWW</FONT>", area);
    EXPECT_GT(Reds(dc), 10);

    TMemDC other(300, 120);
    canvas.SetHandle(other.DC);
    call.Run(canvas, u"<BODY BGCOLOR=\"clRed\">x", area);
    EXPECT_EQ(other.At(150, 110), red);
    canvas.SetHandle(dc.DC);

    // A plain name is no "cl" name: the body keeps its background.
    TMemDC plain(300, 120);
    canvas.SetHandle(plain.DC);
    call.Run(canvas, u"<BODY BGCOLOR=\"red\">x", area);
    EXPECT_EQ(plain.At(150, 110), RGB(255, 255, 255));
    canvas.SetHandle(dc.DC);

    // KeepColors ignores FONT COLOR.
    TMemDC kept(300, 120);
    canvas.SetHandle(kept.DC);
    call.KeepColors = true;
    call.Run(canvas, u"<FONT COLOR=\"red\">WWWW</FONT>", area);
    EXPECT_FALSE(kept.Ink().empty());
    EXPECT_EQ(Reds(kept), 0);
    canvas.SetHandle(dc.DC);
}

TEST_F(MiniHTMLDraw, ErrorMarkingDrawsARedWave)
{
    THTMLCall call;
    call.Run(canvas, u"ok <E>wrong</E>", area);
    const int left = 1 + Width(u"ok ");
    const RECT band { left, 0, left + Width(u"wrong"), GH() + 2 };
    EXPECT_GT(Reds(dc, band), Width(u"wrong") / 2);
    EXPECT_EQ(Reds(dc, RECT { 0, 0, left - 2, 120 }), 0);
}

TEST_F(MiniHTMLDraw, FocusRectangleAroundTheFirstAnchor)
{
    THTMLCall call;
    call.FocusAnchor = 0;
    call.Run(canvas, u"<A HREF=\"first\">one</A> <A HREF=\"second\">two</A>", area);
    EXPECT_EQ(call.FocusHref, u"first");
    // The dotted frame runs left of the first anchor's text.
    int dots = 0;
    for (int y = 0; y < GH(); ++y)
        dots += dc.At(0, y) != RGB(255, 255, 255);
    EXPECT_GT(dots, 2);
}

TEST_F(MiniHTMLDraw, FormControls)
{
    THTMLCall plain;
    plain.Run(canvas, u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"false\" WIDTH=\"20\">", area);
    const auto unchecked = dc.Ink();
    TMemDC other(300, 120);
    canvas.SetHandle(other.DC);
    THTMLCall checked;
    checked.Run(canvas, u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"true\" WIDTH=\"20\">", area);
    EXPECT_GT(other.Ink().size(), unchecked.size());
    canvas.SetHandle(dc.DC);

    // LocateOnly reports the control with the given ID wherever the point is.
    THTMLCall locate;
    locate.LocateOnly = true;
    locate.ControlID = u"e2";
    EXPECT_TRUE(locate.Run(canvas,
        u"<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"a\" WIDTH=\"50\"> <CONTROL TYPE=\"edit\" ID=\"e2\" "
        u"VALUE=\"x&amp;y\" WIDTH=\"60\">",
        area));
    EXPECT_EQ(locate.HitAnchor, u"ctrl");
    EXPECT_EQ(locate.ControlID, u"e2");
    EXPECT_EQ(locate.ControlType, u"EDIT");
    EXPECT_EQ(locate.ControlValue, u"x&y");
    EXPECT_EQ(locate.ControlRect.Right - locate.ControlRect.Left, 60);
}

TEST_F(MiniHTMLDraw, BadMarkupIsSafe)
{
    const char16_t* cases[] = {
        u"<", u"<<", u"a<", u"<FONT SIZE=\"0\">x", u"<FONT SIZE=\"-5\">x", u"<P LINE-HEIGHT=\"1e308\">x",
        u"<IND X=\"99999999999\">x", u"<R A=\"2147483647\">x</R>", u"<IMG SRC=\"IDX:5\">x",
        u"<IMG SRC=\"nothing\" WIDTH=\"10\">", u"<CONTROL WIDTH=\"abc\" TYPE=\"BUTTON\">", u"&#x1F600;&#",
        u"<LI><LI><LI>", u"<UL><UL></UL></UL></UL></OL>", u"</", u"<P FLOAT=\"LEFT\">a<P FLOAT=\"RIGHT\">b",
    };
    for (const char16_t* markup : cases) {
        SCOPED_TRACE(StringToUtf8(markup));
        THTMLCall call;
        call.Run(canvas, markup, area);
        EXPECT_GT(call.YSize, 0);
        call.MeasureOnly = true;
        call.Run(canvas, markup, area);
        EXPECT_GT(call.YSize, 0);
    }
}

namespace {

TBytes SolidPng(int w, int h, std::uint32_t argb)
{
    TImageFrame f;
    f.Width = w;
    f.Height = h;
    f.Pixels.assign(std::size_t(w) * std::size_t(h), argb);
    return EncodePng(f);
}

// Adds a picture of one colour named "pic" to the container.
void AddSolidPicture(TPictureContainer& Container, int W, int H, std::uint32_t ARGB)
{
    TPictureItem* item = Container.GetItems()->Add();
    item->SetName(u"pic");
    TBytesStream png(SolidPng(W, H, ARGB));
    dynamic_cast<THTMLPicture&>(*item->GetPicture()).LoadFromStream(png);
}

} // namespace

TEST_F(MiniHTMLDraw, PicturesFromContainerAndCache)
{
    TPictureContainer container;
    TPictureItem* item = container.GetItems()->Add();
    item->SetName(u"Red");
    {
        TBytesStream s(SolidPng(20, 10, 0xFFFF0000));
        dynamic_cast<THTMLPicture&>(*item->GetPicture()).LoadFromStream(s);
    }
    const int gh = GH();
    const struct {
        const char16_t* Markup;
        float Scale;
        int XSize, YSize;
    } cases[] = {
        { u"<IMG SRC=\"red\">", 1.0f, 22, std::max(gh, 10) },
        { u"<IMG SRC=\"Red\" WIDTH=\"40\" HEIGHT=\"30\">", 1.0f, 42, 30 },
        { u"<IMG SRC=\"Red\" WIDTH=\"40\">", 1.0f, 42, std::max(gh, 20) },
        { u"<IMG SRC=\"Red\" HEIGHT=\"40\">", 1.0f, 82, 40 },
        { u"<IMG SRC=\"Red\">", 2.0f, 42, std::max(gh, 20) },
        { u"<IMG SRC=\"nothing\">", 1.0f, 2, gh },           // a missing picture keeps its gap
        { u"<IMG SRC=\"IDX:0\">", 1.0f, 2, gh },             // no image list
        { u"<IMG SRC=\"http://example.invalid/x.png\">", 1.0f, 2, gh }, // no cache given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Markup));
        THTMLCall call;
        call.MeasureOnly = true;
        call.Container = &container;
        call.DPIScale = c.Scale;
        call.Run(canvas, c.Markup, area);
        EXPECT_EQ(call.XSize, c.XSize);
        EXPECT_EQ(call.YSize, c.YSize);
    }

    // Painted at the pen position with its top at the line top.
    THTMLCall paint;
    paint.Container = &container;
    paint.Run(canvas, u"<IMG SRC=\"red\">", area);
    EXPECT_EQ(dc.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(20, 9), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(21, 9), RGB(255, 255, 255));
    EXPECT_EQ(dc.At(20, 10), RGB(255, 255, 255));

    // A file address keeps its letter case on a case-sensitive file system.
    testsupport::TempDir dir;
    const auto file = dir / "MixedCase.png";
    {
        const TBytes png = SolidPng(6, 4, 0xFF0000FF);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    THTMLPictureCache cache;
    THTMLCall fromFile;
    fromFile.MeasureOnly = true;
    fromFile.Cache = &cache;
    const String markup = u"<IMG SRC=\"FILE://" + Utf8ToString(file.string()) + u"\">";
    fromFile.Run(canvas, markup, area);
    EXPECT_EQ(fromFile.XSize, 8);
    fromFile.Run(canvas, markup, area);
    EXPECT_EQ(cache.GetCount(), 1); // found again by its address
}

// Cells of scraped pages may name any path: a pipe would hold the window
// until something writes to it, a huge file would be read whole. Both are
// left out like missing pictures, at once.
TEST_F(MiniHTMLDraw, FileAddressesReadOnlyRegularFilesOfAPicturesSize)
{
    testsupport::TempDir dir;
    const TBytes png = SolidPng(6, 4, 0xFF0000FF);
    auto write = [&](const std::string& name) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    };
    const auto small = write("small.png");
    // The same picture, followed by zeros up to one byte past the limit.
    const auto huge = write("huge.png");
    std::filesystem::resize_file(huge, kMaxPictureFileBytes + 1);
    const auto fifo = dir / "pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path Path;
        int XSize;
    } cases[] = { { small, 8 }, { huge, 2 }, { fifo, 2 }, { dir.path(), 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        THTMLPictureCache cache;
        THTMLCall call;
        call.Cache = &cache;
        const String url = u"FILE://" + Utf8ToString(c.Path.string());
        call.Run(canvas, u"<IMG SRC=\"" + url + u"\">", area);
        EXPECT_EQ(call.XSize, c.XSize);
        ASSERT_NE(cache.FindPicture(url), nullptr);
        EXPECT_EQ(cache.FindPicture(url)->Empty(), c.XSize == 2);
    }
}

TEST_F(MiniHTMLDraw, PictureAnchorsAreHit)
{
    TPictureContainer container;
    TPictureItem* item = container.GetItems()->Add();
    item->SetName(u"pic");
    TBytesStream s(SolidPng(20, 20, 0xFF00FF00));
    dynamic_cast<THTMLPicture&>(*item->GetPicture()).LoadFromStream(s);
    // The ALT picture shows while the point is on the picture.
    TPictureItem* hover = container.GetItems()->Add();
    hover->SetName(u"hover");
    TBytesStream hs(SolidPng(20, 20, 0xFFFF0000));
    dynamic_cast<THTMLPicture&>(*hover->GetPicture()).LoadFromStream(hs);
    for (const int x : { 10, 100 }) {
        TMemDC d(300, 120);
        canvas.SetHandle(d.DC);
        THTMLCall call;
        call.Container = &container;
        call.X = x;
        call.Y = 10;
        call.Run(canvas, u"<A HREF=\"go\"><IMG SRC=\"pic\" ALT=\"hover\"></A>", area);
        EXPECT_EQ(d.At(5, 5), x == 10 ? RGB(255, 0, 0) : RGB(0, 255, 0));
        canvas.SetHandle(dc.DC);
    }
    for (const bool locate : { false, true }) {
        SCOPED_TRACE(locate);
        THTMLCall call;
        call.Container = &container;
        call.LocateOnly = locate;
        call.X = 10;
        call.Y = 10;
        EXPECT_TRUE(call.Run(canvas, u"<A HREF=\"go\"><IMG SRC=\"pic\"></A>", area));
        EXPECT_EQ(call.HitAnchor, u"go");
        call.X = 40;
        EXPECT_FALSE(call.Run(canvas, u"<A HREF=\"go\"><IMG SRC=\"pic\"></A>", area));
        EXPECT_TRUE(call.HitAnchor.empty());
    }
}

TEST_F(MiniHTMLDraw, IndentsEmojiAndAlignment)
{
    THTMLCall call;
    call.MeasureOnly = true;
    call.Run(canvas, u"<IND X=\"50\">a", area);
    EXPECT_EQ(call.XSize, 50 + Width(u"a"));
    call.Run(canvas, u"<IND X=\"5x\">a", area); // not wholly a number: no effect
    EXPECT_EQ(call.XSize, Width(u"a"));
    // An emoji moves the pen but does not widen the text.
    call.Run(canvas, u"a&#x1F600;b", area);
    EXPECT_EQ(call.XSize, Width(u"ab"));

    THTMLCall paint;
    paint.Run(canvas, u"<P ALIGN=\"RIGHT\">WW</P>left", area);
    const RECT firstLine = [&] {
        RECT r { 300, 0, 0, 0 };
        for (int y = 0; y < GH(); ++y)
            for (int x = 0; x < 300; ++x)
                if (dc.At(x, y) != RGB(255, 255, 255)) {
                    r.Left = std::min(r.Left, x);
                    r.Right = std::max(r.Right, x + 1);
                }
        return r;
    }();
    EXPECT_GT(firstLine.Left, 300 - Width(u"WW") - 3);
    // </P> puts the next line back on the left.
    bool secondLineLeft = false;
    for (int y = GH(); y < 2 * GH(); ++y)
        for (int x = 0; x < 10; ++x)
            secondLineLeft |= dc.At(x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(secondLineLeft);
}

// Read right to left, each word stands left of the one before it; none is
// drawn over another. Mode 1 puts the line at the right edge, mode 3 keeps
// it where the text starts.
TEST_F(MiniHTMLDraw, RightToLeftWordsStandSideBySide)
{
    // Right-to-left reading is offered under Middle-East locales only.
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    const int line = Width(u"aaa bbb ccc");
    const struct {
        int Mode;
        int Left, Right; // the ink's extent, within a few pixels
    } cases[] = { { 1, 300 - line, 300 }, { 3, 1, 1 + line } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        canvas.GetBrush()->SetColor(clWhite);
        canvas.FillRect(area);
        THTMLCall call;
        call.BiDiMode = c.Mode;
        call.Run(canvas, u"<FONT COLOR=\"clRed\">aaa</FONT> bbb ccc", area);
        const RECT box = dc.InkBox();
        EXPECT_NEAR(box.Left, c.Left, 4);
        EXPECT_NEAR(box.Right, c.Right, 4);
        // The first word, in red, is the rightmost.
        int redLeft = 300, otherRight = 0;
        for (int y = 0; y < GH(); ++y)
            for (int x = 0; x < 300; ++x) {
                const COLORREF p = dc.At(x, y);
                if (GetRValue(p) > 160 && GetGValue(p) < 90)
                    redLeft = std::min(redLeft, x);
                else if (GetRValue(p) < 90)
                    otherRight = std::max(otherRight, x + 1);
            }
        EXPECT_GE(redLeft, otherRight);
    }
}

// Read right to left, the blank that ends a piece stands between it and the
// next piece, which goes to its left, also where the next piece is a link or
// another colour and where the line is aligned to the right: the two show a
// blank apart, as they do read left to right.
TEST_F(MiniHTMLDraw, RightToLeftPiecesKeepTheBlankBetweenThem)
{
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    const struct {
        const char* Name;
        const char16_t* Html;
        bool WordWrap;
    } cases[] = {
        { "blank ending the text", u"<FONT COLOR=\"clRed\">text </FONT><A HREF=\"x\">link</A>", true },
        { "blank on its own", u"<FONT COLOR=\"clRed\">text</FONT> <A HREF=\"x\">link</A>", true },
        { "without word wrap", u"<FONT COLOR=\"clRed\">some text </FONT><A HREF=\"x\">link</A>", false },
        { "aligned to the right", u"<P ALIGN=\"RIGHT\"><FONT COLOR=\"clRed\">text </FONT><A HREF=\"x\">link</A></P>",
            true },
    };
    auto Ink = [&](auto Is) {
        int Left = 300, Right = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 300; ++x)
                if (Is(dc.At(x, y))) {
                    Left = std::min(Left, x);
                    Right = std::max(Right, x + 1);
                }
        return std::pair { Left, Right };
    };
    for (const auto& c : cases)
        for (const int Mode : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << c.Name << ", mode " << Mode);
            canvas.GetBrush()->SetColor(clWhite);
            canvas.FillRect(area);
            THTMLCall paint;
            paint.BiDiMode = Mode;
            paint.WordWrap = c.WordWrap;
            paint.Run(canvas, c.Html, TRect { 10, 0, 290, 120 });
            const auto [RedLeft, RedRight]
                = Ink([](COLORREF p) { return GetRValue(p) > 160 && GetGValue(p) < 90 && GetBValue(p) < 90; });
            const auto [LinkLeft, LinkRight]
                = Ink([](COLORREF p) { return GetBValue(p) > 160 && GetRValue(p) < 90 && GetGValue(p) < 90; });
            ASSERT_LT(RedLeft, RedRight);
            ASSERT_LT(LinkLeft, LinkRight);
            // Read right to left the link stands left of the text.
            const int Gap = Mode == 0 ? LinkLeft - RedRight : RedLeft - LinkRight;
            EXPECT_GE(Gap, Width(u" ")) << "text " << RedLeft << ".." << RedRight << ", link " << LinkLeft << ".."
                                         << LinkRight;
        }
}

// Modes 2 and 3 read right to left from where the line starts: wrapped lines
// (whose trailing blank the layout leaves out of the width) and list items
// (whose bullet and indent the painting pass adds) still draw every glyph,
// as mode 1 does at the right edge.
TEST_F(MiniHTMLDraw, RightToLeftModesDrawEveryGlyph)
{
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    const struct {
        const char16_t* Html;
        int Width;
    } cases[] = {
        { u"aaa bbb ccc ddd eee fff ggg", 90 },
        { u"<UL><LI>one two</UL>", 300 },
        { u"<UL><LI>one two three four five</UL>", 90 },
        { u"<OL><LI>one two<LI>three four</OL>", 300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Html));
        std::size_t ink[4] = {};
        for (int mode : { 1, 2, 3 }) {
            canvas.GetBrush()->SetColor(clWhite);
            canvas.FillRect(area);
            THTMLCall call;
            call.BiDiMode = mode;
            call.Run(canvas, c.Html, TRect { 0, 0, c.Width, 120 });
            ink[mode] = dc.Ink().size();
        }
        EXPECT_GT(ink[1], 0u);
        EXPECT_EQ(ink[2], ink[1]);
        EXPECT_EQ(ink[3], ink[1]);
    }
}

// Pictures and form controls are found where they are painted, read left to
// right and in each right-to-left mode, on a first or a wrapped line: a
// located press at the middle of an item's ink finds it (a control with its
// place there). A press on the text beside it finds the text's link, also
// where the text runs short of room beside the item, or nothing.
TEST_F(MiniHTMLDraw, PicturesAndControlsAreFoundWhereTheyArePainted)
{
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    TPictureContainer container;
    AddSolidPicture(container, 16, 12, 0xFF00C000);
    // The text is red, down to the faintest tint of its edges; the item is
    // what is neither red nor white.
    const struct {
        const char16_t* Html;
        const char16_t* Control; // the control's ID; none for the picture anchor
        const char16_t* TextLink;
        int Width;
    } cases[] = {
        { u"<FONT COLOR=\"clRed\">aaa bbb</FONT> <CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"\" WIDTH=\"40\"> "
          u"<FONT COLOR=\"clRed\">ccc</FONT>",
            u"e", nullptr, 280 },
        { u"<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"true\" WIDTH=\"20\"><FONT COLOR=\"clRed\">label words</FONT>", u"c",
            nullptr, 280 },
        { u"<FONT COLOR=\"clRed\">press here</FONT> <CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"\" WIDTH=\"40\">", u"b",
            nullptr, 280 },
        { u"<FONT COLOR=\"clRed\">aaa bbb ccc ddd eee</FONT> <CONTROL TYPE=\"EDIT\" ID=\"w\" VALUE=\"\" WIDTH=\"30\"> "
          u"<FONT COLOR=\"clRed\">fff</FONT>",
            u"w", nullptr, 110 },
        { u"<FONT COLOR=\"clRed\">see</FONT> <A HREF=\"go\"><IMG SRC=\"pic\"></A> <FONT COLOR=\"clRed\">more</FONT>",
            nullptr, nullptr, 280 },
        { u"<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"\" WIDTH=\"40\"> <A HREF=\"t\"><FONT COLOR=\"clRed\">link words</FONT></A>",
            u"e", u"t", 280 },
        { u"<A HREF=\"go\"><IMG SRC=\"pic\"></A><A HREF=\"t\"><FONT COLOR=\"clRed\">overflowing</FONT></A>", nullptr,
            u"t", 40 },
    };
    auto Red = [](COLORREF c) { return GetRValue(c) > std::max(GetGValue(c), GetBValue(c)); };
    for (const auto& c : cases)
        for (const int Mode : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << StringToUtf8(c.Html) << " mode " << Mode);
            const TRect r { 10, 0, 10 + c.Width, 120 };
            canvas.GetBrush()->SetColor(clWhite);
            canvas.FillRect(area);
            THTMLCall paint;
            paint.BiDiMode = Mode;
            paint.Container = &container;
            paint.Run(canvas, c.Html, r);
            RECT itemBox { 300, 120, 0, 0 };
            std::vector<POINT> text;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 300; ++x) {
                    const COLORREF p = dc.At(x, y);
                    if (Red(p)) {
                        text.push_back({ x, y });
                    } else if (p != RGB(255, 255, 255)) {
                        itemBox.Left = std::min(itemBox.Left, x);
                        itemBox.Top = std::min(itemBox.Top, y);
                        itemBox.Right = std::max(itemBox.Right, x + 1);
                        itemBox.Bottom = std::max(itemBox.Bottom, y + 1);
                    }
                }
            ASSERT_LT(itemBox.Left, itemBox.Right);
            ASSERT_FALSE(text.empty());
            auto Locate = [&](POINT at) {
                THTMLCall locate;
                locate.BiDiMode = Mode;
                locate.Container = &container;
                locate.LocateOnly = true;
                locate.X = at.X;
                locate.Y = at.Y;
                locate.Run(canvas, c.Html, r);
                return locate;
            };
            const POINT middle { (itemBox.Left + itemBox.Right) / 2, (itemBox.Top + itemBox.Bottom) / 2 };
            const THTMLCall onItem = Locate(middle);
            EXPECT_TRUE(onItem.Result);
            if (c.Control) {
                EXPECT_EQ(onItem.ControlID, c.Control);
                EXPECT_EQ(onItem.HitAnchor, u"ctrl");
                // The place reported for the control's editor is where it shows.
                EXPECT_LE(onItem.ControlRect.Left, itemBox.Left);
                EXPECT_GE(onItem.ControlRect.Right, itemBox.Right);
            } else {
                EXPECT_EQ(onItem.HitAnchor, u"go");
            }
            if (c.TextLink) {
                // The middle of the linked text.
                RECT textBox { 300, 120, 0, 0 };
                for (const POINT& t : text) {
                    textBox.Left = std::min(textBox.Left, t.X);
                    textBox.Top = std::min(textBox.Top, t.Y);
                    textBox.Right = std::max(textBox.Right, t.X + 1);
                    textBox.Bottom = std::max(textBox.Bottom, t.Y + 1);
                }
                const THTMLCall onText
                    = Locate({ (textBox.Left + textBox.Right) / 2, (textBox.Top + textBox.Bottom) / 2 });
                EXPECT_TRUE(onText.Result);
                EXPECT_EQ(onText.HitAnchor, c.TextLink);
                continue;
            }
            // The text farthest from the item.
            POINT farthest = text.front();
            auto Distance = [&](POINT t) { return std::abs(t.X - middle.X) + std::abs(t.Y - middle.Y); };
            for (const POINT& t : text)
                if (Distance(t) > Distance(farthest))
                    farthest = t;
            const THTMLCall onText = Locate(farthest);
            EXPECT_FALSE(onText.Result) << "text at " << farthest.X << "," << farthest.Y;
            EXPECT_EQ(onText.HitAnchor, String());
            EXPECT_EQ(onText.ControlID, String());
        }
}

// A link on a list item or after a paragraph is found where it is painted,
// read left to right and in each right-to-left mode: after a plain, a
// numbered and a picture bullet wider than the list's indent, and on the
// line after a right-aligned paragraph; across its ink, and not beside it.
TEST_F(MiniHTMLDraw, ALinkAfterABulletOrAParagraphIsFoundWhereItIsPainted)
{
    const testsupport::TScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    TPictureContainer container;
    AddSolidPicture(container, 40, 10, 0xFF00C000);
    const String link = u"<A HREF=\"t\"><FONT COLOR=\"clRed\">link words</FONT></A>";
    const struct {
        const char* Name;
        String Html;
    } cases[] = {
        { "plain bullet", u"<UL><LI>" + link + u"</UL>" },
        { "numbered", u"<OL><LI>" + link + u"</OL>" },
        { "numbered, second item", u"<OL><LI>first<LI>" + link + u"</OL>" },
        { "picture bullet", u"<UL><LI TYPE=\"IMAGE\" NAME=\"pic\">" + link + u"</UL>" },
        { "after a right-aligned paragraph", u"<P ALIGN=\"RIGHT\">right</P>" + link },
    };
    auto Red = [](COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90; };
    for (const auto& c : cases)
        for (const int Mode : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << c.Name << ", mode " << Mode);
            const TRect r { 10, 0, 290, 120 };
            canvas.GetBrush()->SetColor(clWhite);
            canvas.FillRect(area);
            THTMLCall paint;
            paint.BiDiMode = Mode;
            paint.Container = &container;
            paint.Run(canvas, c.Html, r);
            RECT box { 300, 120, 0, 0 };
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 300; ++x)
                    if (Red(dc.At(x, y))) {
                        box.Left = std::min(box.Left, x);
                        box.Top = std::min(box.Top, y);
                        box.Right = std::max(box.Right, x + 1);
                        box.Bottom = std::max(box.Bottom, y + 1);
                    }
            ASSERT_LT(box.Left, box.Right) << "no link drawn";
            auto Locate = [&](int X) {
                THTMLCall locate;
                locate.BiDiMode = Mode;
                locate.Container = &container;
                locate.LocateOnly = true;
                locate.X = X;
                locate.Y = (box.Top + box.Bottom) / 2;
                return locate.Run(canvas, c.Html, r) ? locate.HitAnchor : String();
            };
            for (const int X : { box.Left + 2, (box.Left + box.Right) / 2, box.Right - 3 })
                EXPECT_EQ(Locate(X), u"t") << "at " << X << ", link drawn at " << box.Left << ".." << box.Right;
            for (const int X : { box.Left - 8, box.Right + 8 })
                EXPECT_EQ(Locate(X), String()) << "at " << X << ", link drawn at " << box.Left << ".." << box.Right;
        }
}

TEST_F(MiniHTMLDraw, HoverColoursOnlyTheHoveredAnchor)
{
    THTMLCall call;
    call.HoverOnly = true;
    call.HoverAnchor = 2;
    call.HoverBk = TColor(0x00FF00); // green behind the hovered anchor
    call.Run(canvas, u"<A HREF=\"a\">one</A> <A HREF=\"b\">two</A>", area);
    int greenFirst = 0, greenSecond = 0;
    const int split = 1 + Width(u"one ");
    for (int y = 0; y < GH(); ++y)
        for (int x = 0; x < 150; ++x)
            if (dc.At(x, y) == RGB(0, 255, 0))
                (x < split ? greenFirst : greenSecond) += 1;
    EXPECT_EQ(greenFirst, 0);
    EXPECT_GT(greenSecond, 20);
}

TEST_F(MiniHTMLDraw, PaintedMarks)
{
    enum TInk { Red, Green, Blue, Grey, Any };
    const struct {
        const char16_t* Markup;
        TInk Ink;
        bool Present;
        bool KeepColors, BlinkOn;
    } cases[] = {
        { u"a<HR COLOR=\"#FF0000\">b", Red, true, false, true },
        { u"<HI>WWWW</HI>", Green, true, false, true },    // highlight background
        { u"<SHAD>WWWW</SHAD>", Grey, true, false, true }, // shadow colour
        { u"WWWW", Grey, false, false, true },
        { u"<A HREF=\"x\">WWWW</A>", Blue, true, false, true },
        { u"<A HREF=\"x\">WWWW</A>", Blue, false, true, true }, // KeepColors: no anchor colour
        { u"<SPAN STYLE=\"BACKGROUND-COLOR:#00FF00\">WW</SPAN>", Green, true, false, true },
        { u"<P BGCOLOR=\"#00FF00\">a</P>", Green, true, false, true },
        { u"<BLINK>WWWW</BLINK>", Any, true, false, true },
        { u"<BLINK>WWWW</BLINK>", Any, false, false, false }, // hidden phase: the brush colour (white)
        { u"<UL><LI TYPE=\"SQUARE\" COLOR=\"#0000FF\">x</UL>", Blue, true, false, true },
    };
    SetHTMLHighlightColors(TColor(0x00FF00), TColor(0x000000));
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Markup) + (c.KeepColors ? " keep" : "") + (c.BlinkOn ? "" : " blink off"));
        TMemDC d(300, 120);
        canvas.SetHandle(d.DC);
        THTMLCall call;
        call.KeepColors = c.KeepColors;
        call.BlinkOn = c.BlinkOn;
        call.Run(canvas, c.Markup, area);
        int n = 0;
        for (const auto& [x, y] : d.Ink()) {
            const COLORREF k = d.At(x, y);
            const int r = GetRValue(k), g = GetGValue(k), b = GetBValue(k);
            switch (c.Ink) {
            case Red: n += r > 160 && g < 90 && b < 90; break;
            case Green: n += g > 160 && r < 90 && b < 90; break;
            case Blue: n += b > 160 && r < 90 && g < 90; break;
            case Grey: n += r == 128 && g == 128 && b == 128; break;
            case Any: n += 1; break;
            }
        }
        if (c.Present)
            EXPECT_GT(n, 5);
        else
            EXPECT_EQ(n, 0);
        canvas.SetHandle(dc.DC);
    }
    SetHTMLHighlightColors(TColor(0xFF00000Du), TColor(0xFF00000Eu));
}

TEST_F(MiniHTMLDraw, SubscriptsAndSuperscriptsAddToTheLine)
{
    const int gh = GH();
    const struct {
        const char16_t* Markup;
        int YSize;
    } cases[] = {
        { u"a<SUB>b</SUB>", gh + gh / 4 },
        { u"a<SUP>b</SUP>", gh + gh / 4 },
        { u"a<SUP>b</SUP><SUB>c</SUB>", gh + 2 * (gh / 4) },
        { u"a<SUBX>b", gh }, // only the exact tag counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Markup));
        THTMLCall call;
        call.MeasureOnly = true;
        call.Run(canvas, c.Markup, area);
        EXPECT_EQ(call.YSize, c.YSize);
    }
}

TEST_F(MiniHTMLDraw, FloatingPictureNarrowsTheFollowingLines)
{
    TPictureContainer container;
    TPictureItem* item = container.GetItems()->Add();
    item->SetName(u"p");
    TBytesStream s(SolidPng(20, 3 * GH(), 0xFF0000FF));
    dynamic_cast<THTMLPicture&>(*item->GetPicture()).LoadFromStream(s);
    THTMLCall call;
    call.Container = &container;
    call.Run(canvas, u"<IMG SRC=\"p\" FLOAT=\"LEFT\">one<BR>two<BR>three<BR>four<BR>five<BR>six", area);
    // Leftmost text ink of each line band, picture columns left out.
    auto leftmostText = [&](int line) {
        for (int x = 21; x < 300; ++x)
            for (int y = line * GH(); y < (line + 1) * GH(); ++y)
                if (dc.At(x, y) != RGB(255, 255, 255) && dc.At(x, y) != RGB(0, 0, 255))
                    return x;
        return -1;
    };
    EXPECT_EQ(dc.At(1, 1), RGB(0, 0, 255));
    EXPECT_GE(leftmostText(1), 23); // beside the picture
    EXPECT_GE(leftmostText(2), 23);
    // The line whose top passes the picture's bottom ends the float: the
    // lines after it use the whole width again.
    EXPECT_GE(leftmostText(4), 23);
    EXPECT_LT(leftmostText(5), 8);
}

// Icons of the system image list: by index, or for a folder, a file or a
// kind of file named by a path; small and large.
TEST_F(MiniHTMLDraw, SystemIconPictures)
{
    testsupport::TempDir dir;
    const String folder = Utf8ToString(dir.path().string());
    const struct {
        String Source;
        int XSize;
    } cases[] = {
        { u"SSYS:" + folder, 18 },
        { u"LSYS:" + folder, 34 },
        { u"ssys:1", 18 },
        { u"LSYS:0", 34 },
        { u"SSYS:" + folder + u"/no such file.png", 18 }, // the icon of its kind
        { u"SSYS:99999", 2 },                             // beyond the list: left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Source));
        THTMLCall call;
        call.MeasureOnly = true;
        call.Run(canvas, u"<IMG SRC=\"" + c.Source + u"\">", area);
        EXPECT_EQ(call.XSize, c.XSize);
    }
    // Drawn at the pen position, in the list's size.
    THTMLCall paint;
    paint.Run(canvas, u"<IMG SRC=\"LSYS:" + folder + u"\">", area);
    const RECT box = dc.InkBox();
    EXPECT_GE(box.Left, 1);
    EXPECT_LE(box.Right, 1 + 32);
    EXPECT_GT(box.Right - box.Left, 16) << "the large icon";
}

TEST_F(MiniHTMLDraw, ImageListPicturesAndPrinting)
{
    TCustomImageList images(16, 16);
    TBitmap strip;
    strip.SetSize(32, 16);
    strip.GetCanvas()->GetBrush()->SetColor(TColor(0x0000FF)); // red
    strip.GetCanvas()->FillRect(TRect { 0, 0, 32, 16 });
    ASSERT_EQ(images.Add(&strip, nullptr), 0);
    ASSERT_EQ(images.GetCount(), 2);
    const int gh = GH();
    const struct {
        const char16_t* Markup;
        bool Printing;
        double Factor;
        int XSize;
    } cases[] = {
        { u"<IMG SRC=\"IDX:1\">", false, 1.0, 18 },
        { u"<IMG SRC=\"idx:1\" WIDTH=\"40\">", false, 1.0, 18 }, // list pictures keep the list's size
        { u"<IMG SRC=\"IDX:2\">", false, 1.0, 2 },               // beyond the list
        { u"<IMG SRC=\"IDX:1\">", true, 3.0, 18 },               // printing stretches only the drawing
        { u"<IND X=\"10\">a", true, 2.0, 60 },                   // measured three times as far when printing
        { u"<IND X=\"10\">a", false, 2.0, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Markup) + (c.Printing ? " printing" : ""));
        THTMLCall call;
        call.MeasureOnly = true;
        call.Images = &images;
        call.Printing = c.Printing;
        call.PrintFactor = c.Factor;
        call.Run(canvas, c.Markup, area);
        const bool indent = StringView(c.Markup).starts_with(u"<IND");
        EXPECT_EQ(call.XSize, c.XSize + (indent ? Width(u"a") : 0));
        EXPECT_EQ(call.YSize, std::max(gh, indent || c.XSize == 2 ? 0 : 16));
    }
    THTMLCall print;
    print.Images = &images;
    print.Printing = true;
    print.PrintFactor = 3.0;
    print.Run(canvas, u"<IMG SRC=\"IDX:1\">", area);
    EXPECT_EQ(dc.At(1 + 40, 40), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(1 + 48, 10), RGB(255, 255, 255));
}
