#pragma once
// Small metafiles written for tests, one of each kind, holding the same
// picture of 120 x 72 pixels (at 96 per inch) in a few records:
// - a red rectangle filled without outline over (10,10)-(60,40);
// - a blue line 3 pixels wide from (5,60) to (115,60);
// - the text "Hi" in green, bold Arial 24 pixels high, its top-left at (75,8).
// The Windows metafile counts in twips (a window of 1800 x 1080), the
// enhanced one in tenths of a pixel (an anisotropic window of 1200 x 720).

#include <functional>

#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"

namespace testsupport {

TBytes SampleWmf();
TBytes SampleEmf();

// Checks the sample picture as drawn on white with its top-left at (x, y),
// `scale` times its size: the rectangle's red fill, the line's blue ink,
// green ink where the text is and nowhere else. `pixel` answers the colour
// (COLORREF) at a point.
void ExpectSamplePicture(const std::function<COLORREF(int, int)>& pixel, int x, int y, int scale = 1);

} // namespace testsupport
