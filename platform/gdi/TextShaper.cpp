#include "platform/gdi/TextShaper.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/gdi/GdiText.h"

namespace gdi {

namespace {

// What a character can be in simple text: 0 never (controls, marks, other
// scripts, pictographs a run may show in colour), 1 a digit, space or
// punctuation, 2 a Latin letter.
constexpr char16_t kTableFirst = 0x20, kTableEnd = 0x250;

const std::array<std::uint8_t, kTableEnd - kTableFirst>& CharClasses()
{
    static const auto table = [] {
        std::array<std::uint8_t, kTableEnd - kTableFirst> t {};
        for (char16_t c = kTableFirst; c < kTableEnd; ++c) {
            std::uint8_t k = 0;
            const GUnicodeScript script = g_unichar_get_script(c);
            if (script == G_UNICODE_SCRIPT_LATIN)
                k = 2;
            else if (script == G_UNICODE_SCRIPT_COMMON)
                k = 1;
            if ((c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0xA9 || c == 0xAE)
                k = 0;
            t[c - kTableFirst] = k;
        }
        return t;
    }();
    return table;
}

void AppendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Rules of faces read before: they depend on the face, not on the size.
std::shared_ptr<const TShapingHazards> HazardsOf(PangoFont* font)
{
    hb_font_t* hb = pango_font_get_hb_font(font);
    hb_face_t* face = hb ? hb_font_get_face(hb) : nullptr;
    static std::mutex lock;
    static std::unordered_map<hb_face_t*, std::shared_ptr<const TShapingHazards>> known;
    std::lock_guard g(lock);
    if (auto it = known.find(face); it != known.end())
        return it->second;
    std::shared_ptr<TShapingHazards> hazards;
    if (!face) {
        hazards = std::make_shared<TShapingHazards>();
        hazards->Everything = true;
    } else {
        std::vector<hb_codepoint_t> glyphs;
        for (char16_t c = kTableFirst; c < kTableEnd; ++c) {
            hb_codepoint_t glyph = 0;
            if (CharClasses()[c - kTableFirst] != 0 && hb_font_get_nominal_glyph(hb, c, &glyph))
                glyphs.push_back(glyph);
        }
        hazards = std::make_shared<TShapingHazards>(FindShapingHazards(face, std::move(glyphs)));
        hb_face_reference(face); // the key stays this face for the life of the process
    }
    known.emplace(face, hazards);
    return hazards;
}

} // namespace

TRunShaper::TRunShaper(TFont& font, double scale)
{
    static_assert(kFirst == kTableFirst && kEnd == kTableEnd);
    EnsureFontDescription(font);
    Desc = pango_font_description_copy(font.Desc);
    // The same size a layout of the run gets.
    if (scale != 1)
        pango_font_description_set_absolute_size(Desc, pango_font_description_get_size(Desc) * scale);
    PangoContext* context = SharedPangoContext();
    if (pango_context_get_round_glyph_positions(context))
        Flags = PANGO_SHAPE_ROUND_POSITIONS;
    Glyphs = pango_glyph_string_new();
    Scratch = pango_glyph_string_new();

    // The analysis itemizing gives a Latin run and a run of digits alone.
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(Desc));
    const char* samples[2] = { "a", "1" };
    for (int s = 0; s < 2; ++s) {
        GList* items = pango_itemize(context, samples[s], 0, 1, attrs, nullptr);
        if (items && !items->next) {
            const PangoItem* item = static_cast<const PangoItem*>(items->data);
            TScriptTable& t = Scripts[s];
            t.Analysis = item->analysis;
            t.Analysis.extra_attrs = nullptr;
            if (t.Analysis.font)
                g_object_ref(t.Analysis.font);
        }
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    }
    pango_attr_list_unref(attrs);
    Primary = Scripts[0].Analysis.font;
    if (!Primary)
        return;
    Fontset = pango_font_map_load_fontset(SharedFontMap(), context, Desc, pango_context_get_language(context));
    Hazards = HazardsOf(Primary);
    for (TScriptTable& t : Scripts) {
        // Both runs must come out in the font asked for, left to right.
        t.Usable = Fontset && t.Analysis.font == Primary && t.Analysis.level == 0 && !Hazards->Everything;
        t.Glyphs.resize(kEnd - kFirst);
        t.State.assign(kEnd - kFirst, 0);
    }
}

TRunShaper::~TRunShaper()
{
    for (TScriptTable& t : Scripts)
        if (t.Analysis.font)
            g_object_unref(t.Analysis.font);
    if (Fontset)
        g_object_unref(Fontset);
    if (Glyphs)
        pango_glyph_string_free(Glyphs);
    if (Scratch)
        pango_glyph_string_free(Scratch);
    pango_font_description_free(Desc);
}

void TRunShaper::Shape(const TScriptTable& t, const std::string& utf8, PangoGlyphString* out) const
{
    pango_shape_with_flags(utf8.data(), int(utf8.size()), utf8.data(), int(utf8.size()), &t.Analysis, out, Flags);
}

// -1 when the text is not simple, else the run a layout puts it in: a Latin
// letter makes the whole text one Latin run (digits and punctuation take the
// script around them), otherwise it is a run of the common script.
int TRunShaper::ScriptOf(StringView text) const
{
    const auto& classes = CharClasses();
    bool latin = false;
    for (char16_t c : text) {
        if (c < kFirst || c >= kEnd)
            return -1;
        const std::uint8_t k = classes[c - kFirst];
        if (k == 0)
            return -1;
        latin |= k == 2;
    }
    return latin ? 0 : 1;
}

const PangoGlyphInfo* TRunShaper::Single(TScriptTable& t, char16_t c)
{
    const int i = c - kFirst;
    if (t.State[std::size_t(i)] == 0) {
        t.State[std::size_t(i)] = -1;
        // Itemizing takes the first font of the set that has the character.
        PangoFont* font = pango_fontset_get_font(Fontset, c);
        const bool inPrimary = font == Primary;
        if (font)
            g_object_unref(font);
        if (inPrimary) {
            std::string utf8;
            AppendUtf8(utf8, c);
            Shape(t, utf8, Scratch);
            const PangoGlyphInfo& g = Scratch->glyphs[0];
            if (Scratch->num_glyphs == 1 && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && g.geometry.x_offset == 0
                && g.geometry.y_offset == 0 && !Hazards->Touches(g.glyph)) {
                t.Glyphs[std::size_t(i)] = g;
                t.State[std::size_t(i)] = 1;
            }
        }
    }
    return t.State[std::size_t(i)] == 1 ? &t.Glyphs[std::size_t(i)] : nullptr;
}

// The width of `a` followed by `b`, with their kerning; kComplex when the two
// do more to each other (a ligature, a moved or resized second glyph).
std::int32_t TRunShaper::ShapePair(TScriptTable& t, char16_t a, char16_t b)
{
    const PangoGlyphInfo* first = Single(t, a);
    const PangoGlyphInfo* second = Single(t, b);
    if (!first || !second || Hazards->StartsLongLigature(first->glyph, second->glyph))
        return kComplex;
    std::string utf8;
    AppendUtf8(utf8, a);
    AppendUtf8(utf8, b);
    Shape(t, utf8, Scratch);
    if (Scratch->num_glyphs != 2)
        return kComplex;
    const PangoGlyphInfo& x = Scratch->glyphs[0];
    const PangoGlyphInfo& y = Scratch->glyphs[1];
    if (x.glyph != first->glyph || y.glyph != second->glyph || y.geometry.width != second->geometry.width
        || x.geometry.x_offset != 0 || x.geometry.y_offset != 0 || y.geometry.x_offset != 0 || y.geometry.y_offset != 0)
        return kComplex;
    return x.geometry.width;
}

std::int32_t TRunShaper::Pair(TScriptTable& t, char16_t a, char16_t b)
{
    if (a < 0x7F && b < 0x7F) {
        if (t.AsciiPairs.empty())
            t.AsciiPairs.assign(std::size_t(kAscii) * kAscii, kUnknown);
        std::int32_t& w = t.AsciiPairs[std::size_t(a - kFirst) * kAscii + std::size_t(b - kFirst)];
        if (w == kUnknown)
            w = ShapePair(t, a, b);
        return w;
    }
    const std::uint32_t key = std::uint32_t(a) << 16 | b;
    if (auto it = t.OtherPairs.find(key); it != t.OtherPairs.end())
        return it->second;
    const std::int32_t w = ShapePair(t, a, b);
    t.OtherPairs.emplace(key, w);
    return w;
}

bool TRunShaper::SimpleWidth(StringView text, int& width)
{
    const int s = ScriptOf(text);
    if (s < 0 || !Scripts[s].Usable)
        return false;
    TScriptTable& t = Scripts[s];
    std::int64_t sum = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Most of a text is ASCII pairs measured before: a known simple pair
    // means both its characters are simple glyphs, so those are summed
    // straight from the table. The first pair not yet known, or not ASCII,
    // goes on the way below (which also takes the last character).
    if (!t.AsciiPairs.empty()) {
        const std::int32_t* pairs = t.AsciiPairs.data();
        for (; i + 1 < n; ++i) {
            const char16_t a = text[i], b = text[i + 1];
            if (a >= 0x7F || b >= 0x7F)
                break;
            const std::int32_t w = pairs[std::size_t(a - kFirst) * kAscii + std::size_t(b - kFirst)];
            if (w == kUnknown || w == kComplex)
                break;
            sum += w;
        }
    }
    for (; i < n; ++i) {
        const PangoGlyphInfo* g = Single(t, text[i]);
        if (!g)
            return false;
        if (i + 1 < n) {
            const std::int32_t w = Pair(t, text[i], text[i + 1]);
            if (w == kComplex)
                return false;
            sum += w;
        } else {
            sum += g->geometry.width;
        }
    }
    // A layout's pixel extents round its logical width up.
    width = int(PANGO_PIXELS_CEIL(sum));
    return true;
}

bool TRunShaper::SimpleRun(StringView text, int& script)
{
    script = ScriptOf(text);
    if (script < 0 || !Scripts[script].Usable)
        return false;
    TScriptTable& t = Scripts[script];
    const int n = int(text.size());
    pango_glyph_string_set_size(Glyphs, n);
    int byte = 0;
    for (int i = 0; i < n; ++i) {
        const PangoGlyphInfo* g = Single(t, text[std::size_t(i)]);
        if (!g)
            return false;
        Glyphs->glyphs[i] = *g;
        if (i + 1 < n) {
            const std::int32_t w = Pair(t, text[std::size_t(i)], text[std::size_t(i) + 1]);
            if (w == kComplex)
                return false;
            Glyphs->glyphs[i].geometry.width = w;
        }
        Glyphs->log_clusters[i] = byte;
        byte += text[std::size_t(i)] < 0x80 ? 1 : 2;
    }
    return true;
}

bool TRunShaper::SimpleCarets(StringView text, std::vector<int>& xs)
{
    int script = 0;
    if (!SimpleRun(text, script))
        return false;
    xs.assign(text.size() + 1, 0);
    std::int64_t x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        xs[i] = int(PANGO_PIXELS(x));
        x += Glyphs->glyphs[i].geometry.width;
    }
    xs[text.size()] = int(PANGO_PIXELS_CEIL(x));
    return true;
}

bool TRunShaper::ShowSimple(cairo_t* cr, StringView text)
{
    int script = 0;
    if (!SimpleRun(text, script))
        return false;
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (char16_t c : text)
        AppendUtf8(utf8, c);
    // The item a layout would hold, so surfaces that keep text (PDF) get it too.
    PangoItem item {};
    item.offset = 0;
    item.length = int(utf8.size());
    item.num_chars = int(text.size());
    item.analysis = Scripts[script].Analysis;
    PangoGlyphItem run {};
    run.item = &item;
    run.glyphs = Glyphs;
    pango_cairo_show_glyph_item(cr, utf8.c_str(), &run);
    return true;
}

int TRunShaper::ShapedWidth(StringView text)
{
    if (text.empty())
        return 0;
    PangoContext* context = SharedPangoContext();
    const std::string utf8 = StringToUtf8(text);
    const int length = int(utf8.size());
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(Desc));
    // A layout finds its direction in the text with this same call.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection direction = pango_find_base_dir(utf8.data(), length);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (direction == PANGO_DIRECTION_NEUTRAL)
        direction = pango_context_get_base_dir(context);
    GList* items = pango_itemize_with_base_dir(context, direction, utf8.data(), 0, length, attrs, nullptr);
    std::int64_t sum = 0;
    for (GList* l = items; l; l = l->next) {
        const PangoItem* item = static_cast<const PangoItem*>(l->data);
        pango_shape_with_flags(utf8.data() + item->offset, item->length, utf8.data(), length, &item->analysis, Scratch, Flags);
        sum += pango_glyph_string_get_width(Scratch);
    }
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    pango_attr_list_unref(attrs);
    return int(PANGO_PIXELS_CEIL(sum));
}

std::optional<int> TRunShaper::KnownWidth(StringView text) const
{
    if (auto it = Widths.find(text); it != Widths.end())
        return it->second;
    return std::nullopt;
}

void TRunShaper::RememberWidth(StringView text, int width)
{
    if (Widths.size() >= 8192)
        Widths.clear();
    Widths.emplace(String(text), width);
}

TRunShaper& ShaperFor(TFont& font, double scale)
{
    struct TEntry {
        std::uint64_t Look;
        double Scale;
        std::unique_ptr<TRunShaper> Shaper;
    };
    // Most recently used first; a window uses few looks at a time.
    thread_local std::vector<TEntry> entries;
    const std::uint64_t look = LookSerialOf(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Look == look && entries[i].Scale == scale) {
            if (i > 0)
                std::rotate(entries.begin(), entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(i) + 1);
            return *entries.front().Shaper;
        }
    }
    if (entries.size() >= 64)
        entries.pop_back();
    entries.insert(entries.begin(), TEntry { look, scale, std::make_unique<TRunShaper>(font, scale) });
    return *entries.front().Shaper;
}

} // namespace gdi
