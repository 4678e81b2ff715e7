#pragma once
// Searches for scans that move forward through a text, or step back a
// little now and then (a line read once to measure it and again to place
// it). A scan that asks "where is the next X from here?" at every step
// would read the rest of the text each time when X lies far ahead or
// nowhere; this one remembers a stretch it knows to hold no X, up to the
// answer it found, so the whole scan reads the text about once per pattern.

#include <algorithm>
#include <cstddef>

#include "platform/rtl/String.h"

class TForwardFind {
public:
    // The text must outlive the finder.
    TForwardFind(StringView AText, String APattern) : FText(AText), FPattern(std::move(APattern)) { }
    TForwardFind(StringView AText, Char ACh) : TForwardFind(AText, String(1, ACh)) { }

    // The first occurrence at or after APos, or String::npos (always for an
    // empty pattern).
    std::size_t From(std::size_t APos)
    {
        if (FPattern.empty())
            return String::npos;
        // No occurrence begins in [FClearFrom, FFound).
        if (FSearched && APos >= FClearFrom && (FFound == String::npos || FFound >= APos))
            return FFound;
        if (FSearched && APos < FClearFrom) {
            // Only occurrences beginning before FClearFrom are unknown.
            const std::size_t end = std::min(FText.size(), FClearFrom + FPattern.size() - 1);
            const std::size_t at = FText.substr(0, end).find(FPattern, APos);
            FClearFrom = APos;
            if (at != String::npos)
                FFound = at;
            return FFound;
        }
        FSearched = true;
        FClearFrom = APos;
        FFound = FText.find(FPattern, APos);
        return FFound;
    }

private:
    StringView FText;
    String FPattern;
    bool FSearched { false };
    std::size_t FClearFrom { 0 };
    std::size_t FFound { String::npos };
};
