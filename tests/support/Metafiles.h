#pragma once
// The sample metafiles (MetafileWriter.h) and a check of their picture.

#include <functional>

#include "tests/support/MetafileWriter.h"

namespace testsupport {

// Checks the sample picture as drawn on white with its top-left at (x, y),
// `scale` times its size: the rectangle's red fill, the line's blue ink,
// green ink where the text is and nowhere else. `pixel` answers the colour
// (COLORREF) at a point.
void ExpectSamplePicture(const std::function<COLORREF(int, int)>& pixel, int x, int y, int scale = 1);

} // namespace testsupport
