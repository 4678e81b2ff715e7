/*
 * Finds, for one HarfBuzz face, the glyphs and glyph pairs whose shaping can reach past a glyph
 * and its right-hand neighbour, by reading the GSUB and GPOS lookups that the default features
 * collect for the Latin and default scripts. FindShapingHazards first gives up on faces with
 * state-machine tables or a kern table of nonzero version. It then widens the candidate glyphs
 * with every output of the default substitutions and marks mark-class candidates. Last it runs a
 * TRuleReader over GSUB and, unless that set Everything, over GPOS. TRuleReader reads raw table
 * bytes through TTable, whose Bad flag stops every loop once a read fails and becomes Everything
 * at the end of Run; each subtable reader inserts into the TShapingHazards it was given.
 */
#include "platform/gdi/ShapingRules.h"

#include <hb-ot.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace gdi {

namespace {

// The array size of 5 counts the terminator, so only four-letter literals compile.
constexpr hb_tag_t Tag(const char (&s)[5]) { return HB_TAG(s[0], s[1], s[2], s[3]); }

// The features shaping turns on by itself for horizontal left-to-right text
// (fractions, random and vertical forms only around characters simple text
// never holds).
const hb_tag_t kDefaultFeatures[] = { Tag("abvm"), Tag("blwm"), Tag("ccmp"), Tag("locl"), Tag("mark"), Tag("mkmk"),
    Tag("rlig"), Tag("calt"), Tag("clig"), Tag("curs"), Tag("dist"), Tag("kern"), Tag("liga"), Tag("rclt"),
    Tag("rvrn"), Tag("ltra"), Tag("ltrm"), HB_TAG_NONE };
// HarfBuzz reads tag lists up to HB_TAG_NONE, so the terminator must stay last here and in
// kDefaultFeatures.
const hb_tag_t kScripts[] = { Tag("latn"), Tag("DFLT"), Tag("dflt"), HB_TAG_NONE };

// A font table read with bounds checks: a read past its end gives 0 and
// marks the table bad, so a damaged font is shaped whole rather than misread.
class TTable {
public:
    // The blob reference taken here is released in the destructor. A null data pointer gives
    // Length 0, so every later read fails and sets Bad.
    TTable(hb_face_t* face, hb_tag_t tag) : Blob(hb_face_reference_table(face, tag))
    {
        unsigned length = 0;
        Data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(Blob, &length));
        Length = Data ? length : 0;
    }
    ~TTable() { hb_blob_destroy(Blob); }
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    bool Empty() const { return Length == 0; }
    unsigned U16(std::size_t at) const
    {
        // Reads need two whole bytes. For example, with Length 10, at 8 reads bytes 8 and 9, while
        // at 9 sets Bad and gives 0.
        if (at + 2 > Length) {
            Bad = true;
            return 0;
        }
        return unsigned(Data[at]) << 8 | Data[at + 1];
    }
    // If either half lies past the end, Bad is set and that half reads as 0.
    std::uint32_t U32(std::size_t at) const { return std::uint32_t(U16(at)) << 16 | U16(at + 2); }
    // Mutable so that const reads can flag a failure. It is never cleared, so one bad read ends
    // every loop that tests it.
    mutable bool Bad { false };

private:
    hb_blob_t* Blob;
    const unsigned char* Data { nullptr };
    std::size_t Length { 0 };
};

// The OpenType lookup flag bits for skipping base glyphs and ligatures. Mark-skipping is not among
// them, so rules that skip only marks are still read rule by rule.
enum : unsigned { kIgnoreBaseGlyphs = 2, kIgnoreLigatures = 4 };

// Holds references to the candidates, the predicate and the result, so it must not outlive them;
// FindShapingHazards uses it only as a temporary.
class TRuleReader {
public:
    TRuleReader(hb_face_t* face, hb_tag_t tableTag, const std::vector<hb_codepoint_t>& candidates,
        const std::function<bool(hb_codepoint_t)>& candidate, TShapingHazards& out)
        : Face(face), TableTag(tableTag), T(face, tableTag), Candidates(candidates), IsCandidate(candidate), Out(out)
    {
    }

    void Run()
    {
        if (T.Empty())
            return;
        // The lookup list offset sits at byte 8 of the GSUB or GPOS header. Its first U16 is the
        // lookup count, and indices at or past it are passed over.
        hb_set_t* lookups = hb_set_create();
        hb_ot_layout_collect_lookups(Face, TableTag, kScripts, nullptr, kDefaultFeatures, lookups);
        const std::size_t list = T.U16(8);
        hb_codepoint_t index = HB_SET_VALUE_INVALID;
        while (hb_set_next(lookups, &index) && !T.Bad) {
            if (index >= T.U16(list))
                continue;
            // Lookup offsets follow the count, two bytes each, relative to the start of the lookup
            // list.
            ReadLookup(index, list + T.U16(list + 2 + 2 * std::size_t(index)));
        }
        hb_set_destroy(lookups);
        // Any out-of-bounds read or unknown format found while reading makes the face shape whole.
        if (T.Bad)
            Out.Everything = true;
    }

private:
    bool Gsub() const { return TableTag == HB_OT_TAG_GSUB; }

    void ReadLookup(unsigned index, std::size_t at)
    {
        // A lookup holds its type, flags and subtable count, then subtable offsets from byte 6,
        // relative to the lookup.
        const unsigned type = T.U16(at), flags = T.U16(at + 2), count = T.U16(at + 4);
        for (unsigned i = 0; i < count && !T.Bad; ++i)
            ReadSubtable(index, type, flags, at + T.U16(at + 6 + 2 * std::size_t(i)));
    }

    void MarkLookupGlyphs(unsigned index)
    {
        hb_set_t* all = hb_set_create();
        // The same set receives the before, input, after and output glyphs, so any candidate the
        // lookup mentions at all is marked.
        hb_ot_layout_lookup_collect_glyphs(Face, TableTag, index, all, all, all, all);
        for (hb_codepoint_t g : Candidates)
            if (hb_set_has(all, g))
                Out.Glyphs.insert(g);
        hb_set_destroy(all);
    }

    void ReadSubtable(unsigned index, unsigned type, unsigned flags, std::size_t at)
    {
        // The extension type is 7 in GSUB and 9 in GPOS. Format 1 gives the real type at +2 and a
        // 32-bit offset at +4; an extension naming the extension type again is not followed, which
        // bounds the recursion.
        const unsigned extension = Gsub() ? 7 : 9;
        if (type == extension) {
            if (T.U16(at) == 1 && T.U16(at + 2) != extension)
                ReadSubtable(index, T.U16(at + 2), flags, at + T.U32(at + 4));
            return;
        }
        // A rule over neighbours that skips letters joins glyphs that are not
        // neighbours in the text.
        const bool neighbours = Gsub() ? type == 4 || type == 5 || type == 6 || type == 8
                                       : type == 2 || type == 3 || type == 7 || type == 8;
        // With those skip flags the matched glyphs need not be adjacent, so rather than reading
        // rules every candidate the lookup mentions is marked.
        if (neighbours && (flags & (kIgnoreBaseGlyphs | kIgnoreLigatures))) {
            MarkLookupGlyphs(index);
            return;
        }
        if (Gsub()) {
            switch (type) {
            case 2: MarkAll(Coverage(at + T.U16(at + 2))); break; // one glyph into several
            case 4: ReadLigatures(at); break;
            case 5: ReadContext(at, false); break;
            case 6: ReadContext(at, true); break;
            case 8: ReadReverseChain(at); break;
            default: break; // single and alternate substitutions show in a single glyph's shaping
            }
            return;
        }
        switch (type) {
        case 4:
        // Mark-to-base and mark-to-ligature keep the mark coverage at +2. Mark-to-mark keeps both
        // mark coverages at +2 and +4, and all of them are marked.
        case 5: MarkAll(Coverage(at + T.U16(at + 2))); break; // the marks attached
        case 6:
            MarkAll(Coverage(at + T.U16(at + 2)));
            MarkAll(Coverage(at + T.U16(at + 4)));
            break;
        case 7: ReadContext(at, false); break;
        case 8: ReadContext(at, true); break;
        default: break; // single, pair and cursive adjustments show in the shaping of a pair
        }
    }

    // Glyphs of a coverage table, in coverage-index order.
    std::vector<hb_codepoint_t> Coverage(std::size_t at)
    {
        std::vector<hb_codepoint_t> glyphs;
        // Format 2 holds six-byte ranges of first, last and starting coverage index, filled into
        // their index slots with gaps left as 0xFFFF. For example, first 10, last 12, index 3
        // resizes to 6 and sets slots 3 to 5 to 10, 11, 12.
        const unsigned format = T.U16(at), count = T.U16(at + 2);
        if (format == 1) {
            for (unsigned i = 0; i < count && !T.Bad; ++i)
                glyphs.push_back(T.U16(at + 4 + 2 * std::size_t(i)));
        } else if (format == 2) {
            for (unsigned i = 0; i < count && !T.Bad; ++i) {
                const std::size_t r = at + 4 + 6 * std::size_t(i);
                const unsigned first = T.U16(r), last = T.U16(r + 2), index = T.U16(r + 4);
                // Reversed ranges, or ranges whose indices would pass 16 bits, are refused before
                // they can size the vector.
                if (last < first || index + (last - first) >= 0x10000) {
                    T.Bad = true;
                    break;
                }
                if (glyphs.size() < index + (last - first) + 1)
                    glyphs.resize(index + (last - first) + 1, 0xFFFF);
                for (unsigned g = first; g <= last; ++g)
                    glyphs[index + (g - first)] = g;
            }
        } else {
            T.Bad = true;
        }
        return glyphs;
    }

    // The class of a glyph in a class definition table.
    unsigned ClassOf(std::size_t at, hb_codepoint_t g)
    {
        const unsigned format = T.U16(at);
        if (format == 1) {
            const unsigned first = T.U16(at + 2), count = T.U16(at + 4);
            // Format 1 classes cover glyphs first to first+count-1; any other glyph is class 0.
            return g >= first && g - first < count ? T.U16(at + 6 + 2 * std::size_t(g - first)) : 0;
        }
        if (format == 2) {
            const unsigned count = T.U16(at + 2);
            for (unsigned i = 0; i < count && !T.Bad; ++i) {
                const std::size_t r = at + 4 + 6 * std::size_t(i);
                // Format 2 ranges are scanned in order and the first range holding the glyph wins;
                // no match means class 0.
                if (g >= T.U16(r) && g <= T.U16(r + 2))
                    return T.U16(r + 4);
            }
            return 0;
        }
        T.Bad = true;
        return 0;
    }

    // The class of every candidate glyph, in the order of `Candidates`.
    std::vector<unsigned> CandidateClasses(std::size_t at)
    {
        // Index i holds the class of Candidates[i], which MarkClass relies on.
        std::vector<unsigned> classes;
        classes.reserve(Candidates.size());
        for (hb_codepoint_t g : Candidates)
            classes.push_back(ClassOf(at, g));
        return classes;
    }

    static bool HasClass(const std::vector<unsigned>& classes, unsigned c)
    {
        return std::find(classes.begin(), classes.end(), c) != classes.end();
    }

    bool AnyCandidate(const std::vector<hb_codepoint_t>& glyphs) const
    {
        return std::any_of(glyphs.begin(), glyphs.end(), IsCandidate);
    }

    void MarkAll(const std::vector<hb_codepoint_t>& glyphs)
    {
        for (hb_codepoint_t g : glyphs)
            if (IsCandidate(g))
                Out.Glyphs.insert(g);
    }

    void MarkClass(const std::vector<unsigned>& classes, unsigned c)
    {
        for (std::size_t i = 0; i < Candidates.size(); ++i)
            if (classes[i] == c)
                Out.Glyphs.insert(Candidates[i]);
    }

    void ReadLigatures(std::size_t at)
    {
        // Only format 1 exists. Each coverage index s has a ligature set whose ligatures store the
        // ligature glyph, the component count, then the components after the first from byte 4.
        if (T.U16(at) != 1) {
            T.Bad = true;
            return;
        }
        const std::vector<hb_codepoint_t> first = Coverage(at + T.U16(at + 2));
        const unsigned sets = T.U16(at + 4);
        // Checking s against the coverage size keeps first[s] in range when the set count exceeds
        // the coverage.
        for (unsigned s = 0; s < sets && s < first.size() && !T.Bad; ++s) {
            if (!IsCandidate(first[s]))
                continue;
            const std::size_t set = at + T.U16(at + 6 + 2 * std::size_t(s));
            const unsigned count = T.U16(set);
            for (unsigned l = 0; l < count && !T.Bad; ++l) {
                const std::size_t lig = set + T.U16(set + 2 + 2 * std::size_t(l));
                const unsigned components = T.U16(lig + 2);
                // Two-glyph ligatures show in the shaping of the pair.
                if (components >= 3)
                    Out.Pairs.insert(TShapingHazards::PairKey(first[s], T.U16(lig + 4)));
            }
        }
    }

    // Context and chained context rules in their three formats: a rule that
    // simple text can match marks the glyphs of its input sequence.
    void ReadContext(std::size_t at, bool chained)
    {
        const unsigned format = T.U16(at);
        if (format == 1)
            ReadGlyphRules(at, chained);
        else if (format == 2)
            ReadClassRules(at, chained);
        else if (format == 3)
            ReadCoverageRule(at, chained);
        else
            T.Bad = true;
    }

    void ReadGlyphRules(std::size_t at, bool chained)
    {
        const std::vector<hb_codepoint_t> first = Coverage(at + T.U16(at + 2));
        const unsigned sets = T.U16(at + 4);
        for (unsigned s = 0; s < sets && s < first.size() && !T.Bad; ++s) {
            // A null set offset means no rules start with this glyph.
            if (!IsCandidate(first[s]) || T.U16(at + 6 + 2 * std::size_t(s)) == 0)
                continue;
            const std::size_t set = at + T.U16(at + 6 + 2 * std::size_t(s));
            const unsigned count = T.U16(set);
            for (unsigned r = 0; r < count && !T.Bad; ++r) {
                // A chained rule holds a backtrack count and glyphs, an input count and the input
                // glyphs after the first, then a lookahead count and glyphs. An unchained rule
                // holds a glyph count and a lookup count before its input.
                std::size_t p = set + T.U16(set + 2 + 2 * std::size_t(r));
                std::vector<hb_codepoint_t> context, input { first[s] };
                auto take = [&](std::vector<hb_codepoint_t>& into, unsigned n) {
                    for (unsigned i = 0; i < n; ++i, p += 2)
                        into.push_back(T.U16(p));
                };
                if (chained) {
                    const unsigned back = T.U16(p);
                    p += 2;
                    take(context, back);
                }
                const unsigned length = T.U16(p);
                p += chained ? 2 : 4; // the unchained rule counts its lookups here
                take(input, length == 0 ? 0 : length - 1);
                if (chained) {
                    const unsigned ahead = T.U16(p);
                    p += 2;
                    take(context, ahead);
                }
                // A rule counts only when every glyph it names is a candidate, and then only its
                // input glyphs are marked, not its context.
                if (std::all_of(context.begin(), context.end(), IsCandidate)
                    && std::all_of(input.begin(), input.end(), IsCandidate))
                    MarkAll(input);
            }
        }
    }

    void ReadClassRules(std::size_t at, bool chained)
    {
        const std::vector<hb_codepoint_t> first = Coverage(at + T.U16(at + 2));
        std::vector<unsigned> backClasses, inputClasses, aheadClasses;
        // Unchained format 2 keeps one class definition at +4 and its set count at +6. The chained
        // format keeps backtrack, input and lookahead definitions at +4, +6 and +8 and its count
        // at +10.
        std::size_t sets = at + 6;
        if (chained) {
            backClasses = CandidateClasses(at + T.U16(at + 4));
            inputClasses = CandidateClasses(at + T.U16(at + 6));
            aheadClasses = CandidateClasses(at + T.U16(at + 8));
            sets = at + 10;
        } else {
            inputClasses = CandidateClasses(at + T.U16(at + 4));
        }
        // Classes that a candidate in the coverage can start a rule with.
        std::vector<unsigned> firstClasses;
        // Rule sets are indexed by input class, so a set can fire only for a class some candidate
        // in the coverage holds.
        for (std::size_t i = 0; i < Candidates.size(); ++i)
            if (std::find(first.begin(), first.end(), Candidates[i]) != first.end())
                firstClasses.push_back(inputClasses[i]);
        const unsigned count = T.U16(sets);
        for (unsigned s = 0; s < count && !T.Bad; ++s) {
            if (!HasClass(firstClasses, s) || T.U16(sets + 2 + 2 * std::size_t(s)) == 0)
                continue;
            const std::size_t set = at + T.U16(sets + 2 + 2 * std::size_t(s));
            const unsigned rules = T.U16(set);
            for (unsigned r = 0; r < rules && !T.Bad; ++r) {
                std::size_t p = set + T.U16(set + 2 + 2 * std::size_t(r));
                bool fires = true;
                std::vector<unsigned> input { s };
                auto check = [&](const std::vector<unsigned>& classes, unsigned n, std::vector<unsigned>* into) {
                    for (unsigned i = 0; i < n; ++i, p += 2) {
                        const unsigned c = T.U16(p);
                        // A class position matches when any candidate has that class in the
                        // matching definition; one miss stops the rule from firing.
                        fires = fires && HasClass(classes, c);
                        if (into)
                            into->push_back(c);
                    }
                };
                if (chained) {
                    const unsigned back = T.U16(p);
                    p += 2;
                    check(backClasses, back, nullptr);
                }
                const unsigned length = T.U16(p);
                p += chained ? 2 : 4;
                check(inputClasses, length == 0 ? 0 : length - 1, &input);
                if (chained) {
                    const unsigned ahead = T.U16(p);
                    p += 2;
                    check(aheadClasses, ahead, nullptr);
                }
                if (!fires)
                    continue;
                // Every candidate sharing a class of the input sequence is marked, since the rule
                // cannot tell them apart.
                for (unsigned c : input)
                    MarkClass(inputClasses, c);
            }
        }
    }

    void ReadCoverageRule(std::size_t at, bool chained)
    {
        // Format 3 names one coverage per position, with offsets relative to the subtable. The
        // unchained form has a lookup count after the glyph count, hence the skip of 4.
        std::size_t p = at + 2;
        std::vector<std::vector<hb_codepoint_t>> context, input;
        auto take = [&](std::vector<std::vector<hb_codepoint_t>>& into, unsigned n) {
            for (unsigned i = 0; i < n; ++i, p += 2)
                into.push_back(Coverage(at + T.U16(p)));
        };
        if (chained) {
            const unsigned back = T.U16(p);
            p += 2;
            take(context, back);
            const unsigned length = T.U16(p);
            p += 2;
            take(input, length);
            const unsigned ahead = T.U16(p);
            p += 2;
            take(context, ahead);
        } else {
            const unsigned length = T.U16(p);
            p += 4;
            take(input, length);
        }
        auto fires = [&](const std::vector<std::vector<hb_codepoint_t>>& all) {
            return std::all_of(all.begin(), all.end(), [&](const auto& c) { return AnyCandidate(c); });
        };
        // The rule fires when each position's coverage holds at least one candidate.
        if (fires(context) && fires(input))
            for (const auto& c : input)
                MarkAll(c);
    }

    void ReadReverseChain(std::size_t at)
    {
        if (T.U16(at) != 1) {
            T.Bad = true;
            return;
        }
        // A reverse chain subtable holds its input coverage, then backtrack and lookahead coverage
        // counts and offsets; the substitute glyphs after them are not needed.
        const std::vector<hb_codepoint_t> input = Coverage(at + T.U16(at + 2));
        std::size_t p = at + 4;
        bool fires = AnyCandidate(input);
        for (int side = 0; side < 2; ++side) {
            const unsigned n = T.U16(p);
            p += 2;
            for (unsigned i = 0; i < n; ++i, p += 2)
                fires = fires && AnyCandidate(Coverage(at + T.U16(p)));
        }
        if (fires)
            MarkAll(input);
    }

    hb_face_t* Face;
    hb_tag_t TableTag;
    TTable T;
    const std::vector<hb_codepoint_t>& Candidates;
    const std::function<bool(hb_codepoint_t)>& IsCandidate;
    TShapingHazards& Out;
};

bool HasTable(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    // A missing table comes back as an empty blob, so length 0 means absent.
    const bool found = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return found;
}

} // namespace

// The glyphs are taken by value because they are extended, sorted and deduplicated here.
TShapingHazards FindShapingHazards(hb_face_t* face, std::vector<hb_codepoint_t> glyphs)
{
    TShapingHazards out;
    // Apple's layout tables and the old contextual kerning table are state
    // machines; such faces are always shaped whole.
    if (HasTable(face, Tag("morx")) || HasTable(face, Tag("mort")) || HasTable(face, Tag("kerx"))
        || HasTable(face, Tag("trak"))) {
        out.Everything = true;
        return out;
    }
    {
        TTable kern(face, Tag("kern"));
        // The kern table's first U16 is read as its version, and only version 0 is read as plain
        // pair kerning; an absent table passes.
        if (!kern.Empty() && kern.U16(0) != 0)
            out.Everything = true;
    }
    if (out.Everything)
        return out;
    // What the default substitutions make of these glyphs may meet later rules too.
    hb_set_t* lookups = hb_set_create();
    hb_set_t* made = hb_set_create();
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, kScripts, nullptr, kDefaultFeatures, lookups);
    // Every output glyph of the default substitutions becomes a candidate, whatever its input, so
    // later rules meeting those outputs are read too.
    for (hb_codepoint_t index = HB_SET_VALUE_INVALID; hb_set_next(lookups, &index);)
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, index, nullptr, nullptr, nullptr, made);
    for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(made, &g);)
        glyphs.push_back(g);
    hb_set_destroy(made);
    hb_set_destroy(lookups);
    // Sorting and removing duplicates let the candidate predicate use binary_search.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    const std::function<bool(hb_codepoint_t)> candidate = [&](hb_codepoint_t g) {
        return std::binary_search(glyphs.begin(), glyphs.end(), g);
    };
    // Marks are placed on the glyph before them, skipping other marks.
    for (hb_codepoint_t g : glyphs)
        if (hb_ot_layout_get_glyph_class(face, g) == HB_OT_LAYOUT_GLYPH_CLASS_MARK)
            out.Glyphs.insert(g);
    // GSUB goes first; when it marks Everything, GPOS is not read.
    TRuleReader(face, HB_OT_TAG_GSUB, glyphs, candidate, out).Run();
    if (!out.Everything)
        TRuleReader(face, HB_OT_TAG_GPOS, glyphs, candidate, out).Run();
    return out;
}

} // namespace gdi
