#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ShapingRules.h"

namespace {

// A face of the fonts file's families, as text is shaped with it.
class TFace {
public:
    explicit TFace(const char* Family)
    {
        PangoFontDescription* Desc = pango_font_description_from_string(Family);
        pango_font_description_set_absolute_size(Desc, 12 * PANGO_SCALE);
        Font = pango_font_map_load_font(gdi::SharedFontMap(), gdi::SharedPangoContext(), Desc);
        pango_font_description_free(Desc);
        Hb = pango_font_get_hb_font(Font);
    }
    ~TFace() { g_object_unref(Font); }
    hb_face_t* Face() const { return hb_font_get_face(Hb); }
    hb_codepoint_t Glyph(char32_t c) const
    {
        hb_codepoint_t g = 0;
        hb_font_get_nominal_glyph(Hb, c, &g);
        return g;
    }
    std::vector<hb_codepoint_t> Glyphs(std::u32string_view Chars) const
    {
        std::vector<hb_codepoint_t> Out;
        for (char32_t c : Chars)
            Out.push_back(Glyph(c));
        return Out;
    }

private:
    PangoFont* Font { nullptr };
    hb_font_t* Hb { nullptr };
};

const std::u32string kAscii = [] {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        s += c;
    return s;
}();

} // namespace

// Letters, digits and punctuation interact in pairs only (kerning, "fi"),
// so plain text keeps its fast measure; a ligature of three letters is
// found at its first pair.
TEST(ShapingRules, PlainTextInteractsInPairsOnly)
{
    for (const char* Family : { "DejaVu Sans", "DejaVu Sans Bold", "Liberation Sans", "Liberation Serif", "Liberation Mono" }) {
        SCOPED_TRACE(Family);
        TFace F(Family);
        const gdi::TShapingHazards H = gdi::FindShapingHazards(F.Face(), F.Glyphs(kAscii));
        EXPECT_FALSE(H.Everything);
        for (char32_t c : std::u32string_view(U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-@()&/:"))
            EXPECT_FALSE(H.Touches(F.Glyph(c))) << char(c);
    }
    TFace DejaVu("DejaVu Sans");
    const gdi::TShapingHazards H = gdi::FindShapingHazards(DejaVu.Face(), DejaVu.Glyphs(kAscii));
    EXPECT_TRUE(H.StartsLongLigature(DejaVu.Glyph(U'f'), DejaVu.Glyph(U'f'))); // "ffi", "ffl"
    EXPECT_FALSE(H.StartsLongLigature(DejaVu.Glyph(U'f'), DejaVu.Glyph(U'i')));
}

// A rule reaches text only when text can hold every glyph it looks at: the
// dotless form of i before an accent above fires once accents are possible.
TEST(ShapingRules, ContextualRulesCountOnlyWhenTheirContextCanOccur)
{
    TFace F("DejaVu Sans");
    const hb_codepoint_t i = F.Glyph(U'i'), Acute = F.Glyph(U'\u0301');
    EXPECT_FALSE(gdi::FindShapingHazards(F.Face(), F.Glyphs(kAscii)).Touches(i));
    const gdi::TShapingHazards WithMarks = gdi::FindShapingHazards(F.Face(), F.Glyphs(kAscii + U"\u0301\u0307"));
    EXPECT_TRUE(WithMarks.Touches(i));
    // Marks attach to the glyph before them.
    EXPECT_TRUE(WithMarks.Touches(Acute));
}
