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
