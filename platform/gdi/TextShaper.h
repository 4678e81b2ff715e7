#pragma once
// Runs of text measured and painted without a layout. A layout finds line
// breaks, itemizes and shapes; a run on one line needs only the shaping, and
// most runs (Latin letters, digits and punctuation in the font asked for)
// need not even that: their width is a sum of shaped single glyphs and
// neighbour pairs, kept per font. Whatever this shaper answers equals what a
// layout of the same text measures and paints.

#include <pango/pango.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ShapingRules.h"

namespace gdi {

class TRunShaper {
public:
    TRunShaper(TFont& font, double scale);
    ~TRunShaper();
    TRunShaper(const TRunShaper&) = delete;
    TRunShaper& operator=(const TRunShaper&) = delete;

    // Width in device pixels of simple text: false when the run must be shaped.
    bool SimpleWidth(StringView text, int& width);
    // Caret positions (device pixels) before each unit of simple text and
    // after its end; false when the run must be shaped.
    bool SimpleCarets(StringView text, std::vector<int>& xs);
    // Paints simple text with its baseline at the current point of `cr`, as
    // a layout of it would; false (nothing painted) when the run must be shaped.
    bool ShowSimple(cairo_t* cr, StringView text);

    // Width in device pixels of one line of text without tabs or line breaks,
    // shaped item by item as a layout shapes it.
    int ShapedWidth(StringView text);

    // Widths of shaped runs measured before, for texts that repeat.
    std::optional<int> KnownWidth(StringView text) const;
    void RememberWidth(StringView text, int width);

private:
    static constexpr char16_t kFirst = 0x20, kEnd = 0x250;
    static constexpr int kAscii = 0x7F - kFirst;
    static constexpr std::int32_t kUnknown = INT32_MIN, kComplex = INT32_MIN + 1;

    struct TScriptTable {
        PangoAnalysis Analysis {};
        bool Usable { false };
        // Shaped single characters, by character - kFirst.
        std::vector<PangoGlyphInfo> Glyphs;
        std::vector<std::int8_t> State; // 0 not yet shaped, 1 simple, -1 needs shaping
        // A character's width when the given one follows it, by pair.
        std::vector<std::int32_t> AsciiPairs;
        std::unordered_map<std::uint32_t, std::int32_t> OtherPairs;
    };

    int ScriptOf(StringView text) const;
    const PangoGlyphInfo* Single(TScriptTable& t, char16_t c);
    std::int32_t Pair(TScriptTable& t, char16_t a, char16_t b);
    std::int32_t ShapePair(TScriptTable& t, char16_t a, char16_t b);
    // Fills `Glyphs` with the glyphs of simple text; false when the run must be shaped.
    bool SimpleRun(StringView text, int& script);
    void Shape(const TScriptTable& t, const std::string& utf8, PangoGlyphString* out) const;

    PangoFontDescription* Desc { nullptr };
    PangoFontset* Fontset { nullptr };
    PangoFont* Primary { nullptr };
    std::shared_ptr<const TShapingHazards> Hazards;
    PangoShapeFlags Flags { PANGO_SHAPE_NONE };
    TScriptTable Scripts[2]; // Latin runs, runs of digits and punctuation alone
    PangoGlyphString* Glyphs { nullptr };
    PangoGlyphString* Scratch { nullptr };
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(StringView s) const noexcept { return std::hash<StringView>()(s); }
    };
    std::unordered_map<String, int, TTextHash, std::equal_to<>> Widths;
};

// The shaper of a font's look at a scale, kept per thread (pango objects are
// not shared between threads).
TRunShaper& ShaperFor(TFont& font, double scale);

} // namespace gdi
