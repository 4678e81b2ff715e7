#pragma once
// What a face's layout tables can do to simple text beyond one glyph and its
// right-hand neighbour. Text whose glyphs interact only in pairs (kerning,
// two-letter ligatures) can be measured from shaped single glyphs and pairs;
// the rules found here are the ones that reach further, so text touched by
// them must be shaped whole.

#include <hb.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace gdi {

struct TShapingHazards {
    // Glyphs whose shape or position may depend on more than the next glyph
    // (contextual rules, multiple substitutions, attached marks).
    std::unordered_set<hb_codepoint_t> Glyphs;
    // First two glyphs of ligatures of three or more.
    std::unordered_set<std::uint64_t> Pairs;
    // The face shapes in ways not read here (AAT tables, unreadable tables):
    // every run is shaped whole.
    bool Everything { false };

    static std::uint64_t PairKey(hb_codepoint_t a, hb_codepoint_t b) { return (std::uint64_t(a) << 32) | b; }
    bool Touches(hb_codepoint_t g) const { return Everything || Glyphs.count(g) != 0; }
    bool StartsLongLigature(hb_codepoint_t a, hb_codepoint_t b) const { return Pairs.count(PairKey(a, b)) != 0; }
};

// Reads the substitution and positioning lookups that shaping applies by
// default to horizontal Latin and common-script text. `glyphs` are the
// glyphs of the characters simple text may hold (the default substitutions
// add theirs); rules that need any other glyph cannot fire and are passed over.
TShapingHazards FindShapingHazards(hb_face_t* face, std::vector<hb_codepoint_t> glyphs);

} // namespace gdi
