// Text is measured and painted without a layout where it can be: these tests
// hold the results to what a pango layout of the same text measures and
// paints, which is how the text looked before and what callers size for.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/gdi/PixelProbe.h"

namespace {

struct TFontCase {
    const char16_t* Face;
    int Height;
    int Weight;
};

// The families the fonts file maps the platform faces to, in the sizes and
// weights controls use.
const TFontCase kFonts[] = { { u"Tahoma", -11, FW_NORMAL }, { u"Tahoma", -11, FW_BOLD }, { u"Arial", -16, FW_NORMAL },
    { u"Times New Roman", -15, FW_NORMAL }, { u"Courier New", -13, FW_NORMAL }, { u"Segoe UI", 20, FW_NORMAL } };

// A font selected into a memory context, and a pango layout in the same
// font: the reference.
class TFontOnDC {
public:
    TFontOnDC(TMemDC& M, const TFontCase& F) : DC(M.DC)
    {
        Font = CreateFont(F.Height, 0, 0, 0, F.Weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, F.Face);
        Old = SelectObject(DC, Font);
        gdi::TFont& Selected = *gdi::DCOf(DC)->State.Font;
        gdi::EnsureFontDescription(Selected);
        Desc = Selected.Desc;
    }
    ~TFontOnDC()
    {
        SelectObject(DC, Old);
        DeleteObject(Font);
    }
    PangoLayout* Layout(const String& Text) const
    {
        PangoLayout* L = pango_layout_new(gdi::SharedPangoContext());
        pango_layout_set_font_description(L, Desc);
        const std::string Utf8 = StringToUtf8(Text);
        pango_layout_set_text(L, Utf8.data(), int(Utf8.size()));
        pango_layout_set_single_paragraph_mode(L, TRUE);
        return L;
    }
    int LayoutWidth(const String& Text) const
    {
        PangoLayout* L = Layout(Text);
        PangoRectangle Logical;
        pango_layout_get_pixel_extents(L, nullptr, &Logical);
        g_object_unref(L);
        return Logical.width;
    }
    int Width(const String& Text) const
    {
        SIZE Size {};
        GetTextExtentPoint32(DC, Text.c_str(), int(Text.size()), &Size);
        return Size.cx;
    }

    HDC DC;
    HFONT Font { nullptr };
    HGDIOBJ Old { nullptr };
    const PangoFontDescription* Desc { nullptr };
};

String FontName(const TFontCase& F)
{
    return String(F.Face) + u" " + IntToStr(Int64(F.Height)) + (F.Weight == FW_BOLD ? u" bold" : u"");
}

// Latin with kerning pairs and ligatures, accented letters precomposed and
// combining, digits and punctuation alone, Arabic, CJK, emoji, tabs, soft
// hyphens, and texts whose characters come from several fonts.
const char16_t* const kTexts[] = { u"The quick brown fox jumps over the lazy dog", u"AVATAR Tower WAVE Yo To",
    u"office fluffy affine ffi", u"(03) 9123 4567", u"0400 123 456", u"info@listing42.example.com",
    u"http://www.listing42.example.com", u"  spaces before and after  ", u"Café Zürich façade naïve Œuvre",
    u"Ångström Ærø Łódź Ŝoŝo", u"cafe\u0301 e\u0308 A\u030A", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
    u"Shop 12 \u0645\u0631\u062D\u0628\u0627", u"\u6771\u4EAC\u90FD\u6E0B\u8C37\u533A",
    u"\u682A\u5F0F\u4F1A\u793E Example", u"Great service \U0001F44D", u"\U0001F355\U0001F354", u"\u00A9 2024 \u00AE",
    u"Name\tPhone\tSuburb", u"\tindented", u"soft\u00ADhyphen", u"Caf\u00E9 \u6771\u4EAC \u0645\u0631\u062D\u0628\u0627 \U0001F44D",
    u"x", u" " };

} // namespace

TEST(TextShaper, WidthsEqualThePaintedLayouts)
{
    TMemDC M(40, 40);
    for (const TFontCase& F : kFonts) {
        TFontOnDC On(M, F);
        for (const char16_t* T : kTexts) {
            const String Text(T);
            SCOPED_TRACE(StringToUtf8(FontName(F) + u": " + Text));
            const int Expected = On.LayoutWidth(Text);
            EXPECT_EQ(On.Width(Text), Expected);
            // Asked again, from what was kept.
            EXPECT_EQ(On.Width(Text), Expected);
        }
    }
}

// Widths are summed from shaped pairs: texts of many letters in every order
// must still come out as shaped whole.
TEST(TextShaper, RandomLatinTextsMeasureAsTheirLayouts)
{
    const String Alphabet = u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz"
                            u"{|}~\u00A0\u00C0\u00C9\u00D6\u00DF\u00E0\u00E9\u00F1\u00F6\u00FC\u0141\u0152\u0153\u017D";
    std::uint32_t Seed = 12345;
    auto Next = [&Seed] {
        Seed = Seed * 1664525u + 1013904223u;
        return Seed >> 8;
    };
    TMemDC M(40, 40);
    for (const TFontCase& F : kFonts) {
        TFontOnDC On(M, F);
        for (int i = 0; i < 300; ++i) {
            String Text;
            for (std::uint32_t n = 1 + Next() % 24; n > 0; --n)
                Text += Alphabet[Next() % Alphabet.size()];
            SCOPED_TRACE(StringToUtf8(FontName(F) + u": [" + Text + u"]"));
            ASSERT_EQ(On.Width(Text), On.LayoutWidth(Text));
        }
    }
}

// Wrapping takes its line ends from these positions.
TEST(TextShaper, CaretPositionsAreTheLayoutsCharacterPositions)
{
    TMemDC M(40, 40);
    for (const TFontCase& F : kFonts) {
        TFontOnDC On(M, F);
        for (const char16_t* T : { u"AVATAR Tower Wave", u"Caf\u00E9 Z\u00FCrich 12", u"(03) 9123 4567" }) {
            const String Text(T);
            SCOPED_TRACE(StringToUtf8(FontName(F) + u": " + Text));
            const std::vector<int> Xs = gdi::CaretPositions(*gdi::DCOf(M.DC), Text);
            ASSERT_EQ(Xs.size(), Text.size() + 1);
            PangoLayout* L = On.Layout(Text);
            const std::string Utf8 = StringToUtf8(Text);
            int Byte = 0;
            for (std::size_t i = 0; i < Text.size(); ++i) {
                PangoRectangle Pos;
                pango_layout_index_to_pos(L, Byte, &Pos);
                EXPECT_EQ(Xs[i], PANGO_PIXELS(Pos.x)) << i;
                Byte += Text[i] < 0x80 ? 1 : 2;
            }
            g_object_unref(L);
            EXPECT_EQ(Xs.back(), On.LayoutWidth(Text));
        }
    }
}

// A symbol-encoded face shows other characters than the text's codes (Greek
// letters for Latin ones, signs for punctuation, a bullet for 0xB7), which
// take two or three bytes where the codes took one: the carets stand where
// the measured prefixes end, from the first call on a new font and on every
// later one.
TEST(TextShaper, SymbolFaceCaretsAreItsPrefixWidths)
{
    TMemDC M(40, 40);
    const char16_t* const Texts[] = { u"abcd", u"Wq \u00B7z", u"\"$'\u00B7\u00B7", u"1 a\u00B1b" };
    for (const char16_t* T : Texts) {
        const String Text(T);
        SCOPED_TRACE(StringToUtf8(Text));
        HFONT Font = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Symbol");
        HGDIOBJ Old = SelectObject(M.DC, Font);
        // Carets first: measuring would settle the face's encoding beforehand.
        std::vector<std::vector<int>> Calls;
        for (int i = 0; i < 3; ++i)
            Calls.push_back(gdi::CaretPositions(*gdi::DCOf(M.DC), Text));
        std::vector<int> Widths;
        for (std::size_t n = 0; n <= Text.size(); ++n) {
            SIZE Size;
            GetTextExtentPoint32(M.DC, Text.c_str(), int(n), &Size);
            Widths.push_back(Size.cx);
        }
        for (std::size_t i = 0; i < Calls.size(); ++i)
            EXPECT_EQ(Calls[i], Widths) << "call " << i + 1;
        SelectObject(M.DC, Old);
        DeleteObject(Font);
    }
}

// Text painted from the font's shaped glyphs puts every pixel where a
// layout of it does.
TEST(TextShaper, PaintedPixelsEqualTheLayouts)
{
    constexpr int W = 420, H = 40, X = 7, Y = 9;
    const char16_t* const Texts[] = { u"AVATAR Tower WAVE office fluffy", u"Caf\u00E9 Z\u00FCrich \u0141\u00F3d\u017A \u00C6r\u00F8",
        u"(03) 9123 4567  info@listing42.example.com", u"Smith & Sons Plumbing; Oak St., VIC 3000" };
    for (const TFontCase& F : kFonts) {
        for (const char16_t* T : Texts) {
            const String Text(T);
            SCOPED_TRACE(StringToUtf8(FontName(F) + u": " + Text));
            TMemDC M(W, H);
            TFontOnDC On(M, F);
            SetBkMode(M.DC, TRANSPARENT);
            SetTextColor(M.DC, RGB(0, 0, 0));
            ASSERT_TRUE(TextOut(M.DC, X, Y, Text.c_str(), int(Text.size())));
            TEXTMETRIC Tm;
            GetTextMetrics(M.DC, &Tm);

            // The layout with its baseline where the text's baseline is.
            cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
            cairo_t* Cr = cairo_create(Surface);
            cairo_set_source_rgb(Cr, 1, 1, 1);
            cairo_paint(Cr);
            cairo_set_antialias(Cr, CAIRO_ANTIALIAS_GRAY);
            cairo_set_source_rgb(Cr, 0, 0, 0);
            PangoLayout* L = On.Layout(Text);
            cairo_move_to(Cr, X, Y + Tm.tmAscent - double(pango_layout_get_baseline(L)) / PANGO_SCALE);
            pango_cairo_show_layout(Cr, L);
            g_object_unref(L);
            cairo_destroy(Cr);
            cairo_surface_flush(Surface);

            const unsigned char* Data = cairo_image_surface_get_data(Surface);
            const int Stride = cairo_image_surface_get_stride(Surface);
            int Differ = 0, Ink = 0;
            for (int y = 0; y < H; ++y) {
                const auto* Row = reinterpret_cast<const std::uint32_t*>(Data + y * Stride);
                for (int x = 0; x < W; ++x) {
                    const std::uint32_t Px = Row[x];
                    const COLORREF Want = RGB((Px >> 16) & 0xFF, (Px >> 8) & 0xFF, Px & 0xFF);
                    Differ += M.At(x, y) != Want;
                    Ink += Want != RGB(255, 255, 255);
                }
            }
            cairo_surface_destroy(Surface);
            EXPECT_GT(Ink, 50);
            EXPECT_EQ(Differ, 0);
        }
    }
}

// A map mode scales the font; the width is the scaled layout's.
TEST(TextShaper, ScaledContextsMeasureTheScaledFont)
{
    TMemDC M(40, 40);
    SetMapMode(M.DC, MM_ANISOTROPIC);
    SetWindowExtEx(M.DC, 100, 100, nullptr);
    SetViewportExtEx(M.DC, 250, 250, nullptr);
    TFontOnDC On(M, kFonts[2]);
    PangoFontDescription* Scaled = pango_font_description_copy(On.Desc);
    pango_font_description_set_absolute_size(Scaled, pango_font_description_get_size(Scaled) * 2.5);
    for (const char16_t* T : { u"AVATAR Tower", u"Caf\u00E9 12", u"\u6771\u4EAC Tokyo" }) {
        const String Text(T);
        SCOPED_TRACE(StringToUtf8(Text));
        PangoLayout* L = pango_layout_new(gdi::SharedPangoContext());
        pango_layout_set_font_description(L, Scaled);
        const std::string Utf8 = StringToUtf8(Text);
        pango_layout_set_text(L, Utf8.data(), int(Utf8.size()));
        PangoRectangle Logical;
        pango_layout_get_pixel_extents(L, nullptr, &Logical);
        g_object_unref(L);
        EXPECT_EQ(gdi::TextWidth(*gdi::DCOf(M.DC), Text), Logical.width);
    }
    pango_font_description_free(Scaled);
}
