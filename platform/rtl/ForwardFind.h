#pragma once
// Searches for scans that only move forward through a text. A scan that
// asks "where is the next X from here?" at every step would read the rest
// of the text each time when X lies far ahead or nowhere; this one gives an
// answer that still lies ahead again without searching, so the whole scan
// reads the text about once per pattern.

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
        // The last search began at or before APos and found nothing between
        // its start and its answer: an answer at or after APos stands.
        if (FSearched && APos >= FSearchedFrom && (FFound == String::npos || FFound >= APos))
            return FFound;
        FSearched = true;
        FSearchedFrom = APos;
        FFound = FPattern.empty() ? String::npos : FText.find(FPattern, APos);
        return FFound;
    }

private:
    StringView FText;
    String FPattern;
    bool FSearched { false };
    std::size_t FSearchedFrom { 0 };
    std::size_t FFound { String::npos };
};
