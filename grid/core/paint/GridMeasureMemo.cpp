/*
 * Remembers text sizes during a sizing call, keyed by text, measuring mode, wrap width and font
 * look. Find hashes that key, keeps it in FMissing and probes an open-addressing table in which a
 * slot is free when its generation is older than the current one. Add must follow a Find that
 * missed, because it stores FMissing's key together with the new size. Looks are stored once each
 * in FLooks, matched with SameFontLook, so entries compare looks by index. Per-column trials
 * switch the memo off for columns that rarely hit, and TMeasureMemoScope gives the grid a memo for
 * the outermost scope and drops it when that scope ends.
 */
#include "grid/core/paint/GridMeasureMemo.h"

#include "grid/core/DedOzovedUrad.h"

bool SameFontLook(const TFont* A, const TFont* B)
{
    // Colour is left out because it does not change the size text measures to.
    return A->GetPixelsPerInch() == B->GetPixelsPerInch() && A->GetHeight() == B->GetHeight()
        && A->GetStyle() == B->GetStyle() && A->GetOrientation() == B->GetOrientation()
        && A->GetCharset() == B->GetCharset() && A->GetPitch() == B->GetPitch() && A->GetQuality() == B->GetQuality()
        && A->GetName() == B->GetName();
}

int TMeasureMemo::LookOf(TFont* Font)
{
    // The last matched look is checked first, which saves a scan when consecutive calls use the
    // same font.
    if (FLastLook >= 0 && SameFontLook(FLooks[std::size_t(FLastLook)].get(), Font))
        return FLastLook;
    for (std::size_t i = 0; i < FLooks.size(); ++i)
        if (SameFontLook(FLooks[i].get(), Font))
            return FLastLook = int(i);
    // An unknown look is copied, so later changes to the caller's font do not change the stored
    // look.
    FLooks.push_back(std::make_unique<TFont>());
    FLooks.back()->Assign(Font);
    return FLastLook = int(FLooks.size()) - 1;
}

bool TMeasureMemo::Matches(const TEntry& E, std::uint64_t Hash, StringView Text) const
{
    return E.Hash == Hash && E.Mode == FMissing.Mode && E.Width == FMissing.Width && E.Look == FMissing.Look
        && StringView(FTexts).substr(E.Offset, E.Length) == Text;
}

namespace {

// A trial of this many look-ups decides a column; finding less than one
// text in eight there, the column goes without the memo for kSkip cells.
constexpr std::uint32_t kTrial = 256, kSkip = 4096;

} // namespace

bool TMeasureMemo::Worthwhile(int Col)
{
    // A negative column means no column: it is always worthwhile and never counted.
    if (Col < 0)
        return true;
    if (std::size_t(Col) >= FColumns.size())
        FColumns.resize(std::size_t(Col) + 1);
    TColumnTrial& T = FColumns[std::size_t(Col)];
    if (T.Skip > 0) {
        --T.Skip;
        return false;
    }
    return true;
}

const TSize* TMeasureMemo::Find(int Col, TFont* Font, StringView Text, unsigned Mode, int Width)
{
    const TSize* Found = Lookup(Font, Text, Mode, Width);
    if (Col >= 0 && std::size_t(Col) < FColumns.size()) {
        TColumnTrial& T = FColumns[std::size_t(Col)];
        ++T.Looks;
        T.Hits += Found ? 1 : 0;
        // After 256 look-ups, fewer than 32 hits (256 / 8) skip the memo for the next 4096 cells
        // of that column; both counters reset either way.
        if (T.Looks >= kTrial) {
            if (T.Hits * 8 < T.Looks)
                T.Skip = kSkip;
            T.Looks = T.Hits = 0;
        }
    }
    return Found;
}

const TSize* TMeasureMemo::Lookup(TFont* Font, StringView Text, unsigned Mode, int Width)
{
    FMissing.Mode = Mode;
    FMissing.Width = Width;
    FMissing.Look = LookOf(Font);
    std::uint64_t h = std::hash<StringView>()(Text);
    // Mode, width and look are mixed into the text hash so the same text under other settings
    // lands in another slot; Matches still compares every field and the text itself.
    h ^= (std::uint64_t(Mode) << 40) ^ (std::uint64_t(unsigned(Width)) << 8) ^ std::uint64_t(unsigned(FMissing.Look));
    h *= 0x9E3779B97F4A7C15ull;
    FMissing.Hash = h;
    if (FEntries.empty())
        return nullptr;
    const std::size_t Mask = FEntries.size() - 1;
    // Linear probing starts from the hash bits above the low seven. A slot of an older generation
    // ends the search, and Add keeps the table at most half full, so such a slot always exists.
    for (std::size_t i = std::size_t(h >> 7) & Mask;; i = (i + 1) & Mask) {
        const TEntry& E = FEntries[i];
        if (E.Generation != FGeneration)
            return nullptr;
        if (Matches(E, h, Text))
            return &E.Size;
    }
}

void TMeasureMemo::Grow()
{
    // Sizes start at 1024 and double, so they stay powers of two and size - 1 works as the mask.
    std::vector<TEntry> Old(std::max<std::size_t>(1024, FEntries.size() * 2));
    Old.swap(FEntries);
    const std::size_t Mask = FEntries.size() - 1;
    for (const TEntry& E : Old) {
        if (E.Generation != FGeneration)
            continue;
        std::size_t i = std::size_t(E.Hash >> 7) & Mask;
        while (FEntries[i].Generation == FGeneration)
            i = (i + 1) & Mask;
        FEntries[i] = E;
    }
}

void TMeasureMemo::Add(StringView Text, TSize Size)
{
    // The memo keeps a few thousand texts and then starts over: the texts
    // that repeat come back at once, and a column of texts that are all
    // different costs no growing table.
    if (FCount >= 8192 || FTexts.size() + Text.size() > 0xFFFFFFFFu) {
        // Raising the generation frees every slot at once without clearing the table; FLooks are
        // kept. The text limit keeps offsets within 32 bits.
        ++FGeneration;
        FTexts.clear();
        FCount = 0;
    }
    // Grows before the insert that would fill more than half: with 1024 slots, the 512th entry
    // still fits and the 513th doubles the table.
    if ((FCount + 1) * 2 > FEntries.size())
        Grow();
    TEntry E = FMissing;
    E.Generation = FGeneration;
    E.Offset = std::uint32_t(FTexts.size());
    E.Length = std::uint32_t(Text.size());
    E.Size = Size;
    FTexts.append(Text);
    const std::size_t Mask = FEntries.size() - 1;
    std::size_t i = std::size_t(E.Hash >> 7) & Mask;
    while (FEntries[i].Generation == FGeneration)
        i = (i + 1) & Mask;
    FEntries[i] = E;
    ++FCount;
}

TMeasureMemoScope::TMeasureMemoScope(TDedOzovedUrad& Grid) : FGrid(Grid)
{
    if (!FGrid.FMeasureMemo) {
        FGrid.FMeasureMemo = std::make_unique<TMeasureMemo>();
        FOwner = true;
    }
}

TMeasureMemoScope::~TMeasureMemoScope()
{
    if (FOwner)
        FGrid.FMeasureMemo.reset();
}
