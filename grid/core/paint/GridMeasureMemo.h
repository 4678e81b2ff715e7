#pragma once
// Sizes of cell texts measured while one sizing call runs. Listing columns
// repeat their texts (suburbs, states, categories), so each distinct text is
// measured once per look and the rest of the column reuses its size.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Graphics.h"

class TDedOzovedUrad;

// Whether two fonts give text the same size.
bool SameFontLook(const TFont* A, const TFont* B);

class TMeasureMemo {
public:
    // Whether the next text, one of column `Col`, is worth looking up. A
    // column whose texts do not repeat (links, e-mail addresses, phone
    // numbers) pays a look-up and a copy for every cell and finds nothing:
    // after a trial that found almost nothing it is measured directly for a
    // stretch of cells, then tried again.
    bool Worthwhile(int Col);
    // `Mode` holds the switches that decide how the text is measured, `Width`
    // the room it wraps in (0 when it does not wrap); the look-up counts in
    // the trial of column `Col` (-1 for none).
    const TSize* Find(int Col, TFont* Font, StringView Text, unsigned Mode, int Width);
    // Remembers the size of the text the last Find did not know.
    void Add(StringView Text, TSize Size);

private:
    // An open-addressing table over one buffer of texts: a column of
    // 100,000 distinct texts costs no allocation per text.
    struct TEntry {
        std::uint64_t Hash { 0 };
        std::uint32_t Generation { 0 }; // a slot of an older generation is free
        std::uint32_t Offset { 0 };
        std::uint32_t Length { 0 };
        unsigned Mode { 0 };
        int Width { 0 };
        int Look { 0 };
        TSize Size;
    };
    const TSize* Lookup(TFont* Font, StringView Text, unsigned Mode, int Width);
    int LookOf(TFont* Font);
    bool Matches(const TEntry& E, std::uint64_t Hash, StringView Text) const;
    void Grow();

    // The looks met so far; an entry names its look by index.
    std::vector<std::unique_ptr<TFont>> FLooks;
    int FLastLook { -1 };
    std::vector<TEntry> FEntries;
    std::uint32_t FGeneration { 1 };
    std::size_t FCount { 0 };
    std::u16string FTexts;
    // What the last Find looked for.
    TEntry FMissing;

    struct TColumnTrial {
        std::uint32_t Looks { 0 };
        std::uint32_t Hits { 0 };
        std::uint32_t Skip { 0 }; // cells left to measure without the memo
    };
    std::vector<TColumnTrial> FColumns;
};

// Gives a grid a memo for the length of a sizing call; nested calls share
// the outermost one, which forgets the sizes when it ends.
class TMeasureMemoScope {
public:
    explicit TMeasureMemoScope(TDedOzovedUrad& Grid);
    ~TMeasureMemoScope();
    TMeasureMemoScope(const TMeasureMemoScope&) = delete;
    TMeasureMemoScope& operator=(const TMeasureMemoScope&) = delete;

private:
    TDedOzovedUrad& FGrid;
    bool FOwner { false };
};
