#pragma once
// The grid's filter expression language: wildcards ("*", "?"), comparisons
// (">", ">=", "<", "<=") against numbers, dates or text, negation ("!"),
// double quotes for literal text, terms joined by "&" (and) or "|", ";",
// "^" (or), evaluated strictly from left to right, with parentheses.
// The free functions keep nothing between calls; TFilterExpression reads an
// expression once for a walk over many values.

#include <memory>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/String.h"

namespace VuzEraz {

bool MatchFilterExpression(StringView Expression, StringView Value, bool CaseSensitive);

// An expression read once (its terms, groups, comparisons, the case-folded
// masks and which of their characters stand in quotes) and matched against
// any number of values, with MatchFilterExpression's answers: a filter
// pass asks the same condition of every row. Matching reuses the memory of
// the match before, so one expression serves one thread at a time.
class TFilterExpression {
public:
    TFilterExpression(StringView Expression, bool CaseSensitive);
    TFilterExpression(TFilterExpression&&) noexcept;
    TFilterExpression& operator=(TFilterExpression&&) noexcept;
    ~TFilterExpression();
    bool Match(StringView Value) const;

private:
    struct TNode;
    std::unique_ptr<TNode> FRoot;
};

// One term, without splitting at "&", "|", ";" and "^".
bool MatchFilterTerm(StringView Term, StringView Value, bool CaseSensitive);
// Comparisons and wildcards on prepared (already case-folded) texts.
bool MatchFilterCondition(StringView Mask, StringView Value);
// Date (field order of the short date format) with an optional time.
bool TryParseDateTime(StringView Text, TDateTime& DateTime);

// Deletes every space that does not stand inside double quotes.
String RemoveUnquotedSpaces(StringView Text);
// 1-based position of the ")" matching the "(" that Text starts with; 0 when none.
int MatchingParenPos(StringView Text);
// First character of Set outside double quotes and parentheses; 0 when none.
int FindUnquotedCharOfSet(StringView Text, StringView Set);
// First Ch outside double quotes; 0 when none.
int FindUnquotedChar(Char Ch, StringView Text);
// Locale decimal separator -> ".", locale thousand separators dropped.
String LocalNumberToInvariant(StringView Text);

} // namespace VuzEraz
