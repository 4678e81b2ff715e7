#pragma once
// Collation keys for sorts that compare each text many times: the key is
// made once per text and compared as bytes.

#include <cstddef>
#include <string>

#include "platform/rtl/String.h"

// Appends the collation key of a text to Keys and returns its length (0 when
// the collator fails). Two texts' keys compared as unsigned bytes order them
// as CompareStringLocale does with the same case setting, but for texts the
// collator finds equal: CompareStringLocale then tells distinct texts apart
// by their code units when case matters.
std::size_t AppendCollationKey(StringView s, bool ignoreCase, std::string& Keys);

// A text with its letters in one case: upper, then lower, so that letters
// with two lower-case forms (a final sigma) meet.
String CaseFolded(StringView s);
// Whether two texts are the same but for letter case. The collator,
// ignoring case, alone also takes texts for equal that differ in character
// width ("ABC" and its full-width form) or by an invisible character (a
// soft hyphen, a zero-width space, a control character); folding alone
// takes a dotted capital I for "i". Both must agree.
bool SameButLetterCase(StringView a, StringView b);
