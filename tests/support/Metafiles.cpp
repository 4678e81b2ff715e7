/*
 * Checks a sample picture through a caller-supplied colour callback, so one check serves any
 * surface it was drawn on. It probes fixed points for the rectangle's fill, the line's ink and the
 * white around them. It then scans the whole picture for smoothed green text ink, which must sit
 * only in the text's region.
 */
#include "tests/support/Metafiles.h"

#include <gtest/gtest.h>

namespace testsupport {

void ExpectSamplePicture(const std::function<COLORREF(int, int)>& pixel, int x, int y, int scale)
{
    // Masks off the top byte so only the RGB part of the COLORREF is compared; points are given in
    // unscaled picture units, e.g. at(35, 25) with scale 2 reads (x + 70, y + 50).
    const auto at = [&](int px, int py) { return pixel(x + px * scale, y + py * scale) & 0xFFFFFF; };
    EXPECT_EQ(at(35, 25), RGB(255, 0, 0)) << "inside the rectangle";
    EXPECT_EQ(at(11, 11), RGB(255, 0, 0)) << "the rectangle's top-left corner";
    EXPECT_EQ(at(5, 5), RGB(255, 255, 255)) << "above and left of the rectangle";
    EXPECT_EQ(at(35, 45), RGB(255, 255, 255)) << "below the rectangle";
    EXPECT_EQ(at(60, 60), RGB(0, 0, 255)) << "on the line";
    EXPECT_EQ(at(60, 64), RGB(255, 255, 255)) << "below the line";
    // Text is smoothed: its ink is any colour with more green than red or blue.
    const auto green = [](COLORREF c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; };
    int inText = 0, elsewhere = 0;
    // Scans the 120 by 72 picture at its drawn size; green from column 72 rightward in the top 40
    // rows counts as text, and green anywhere else is a failure.
    for (int py = 0; py < 72 * scale; ++py)
        for (int px = 0; px < 120 * scale; ++px) {
            if (!green(pixel(x + px, y + py) & 0xFFFFFF))
                continue;
            if (px >= 72 * scale && py < 40 * scale)
                ++inText;
            else
                ++elsewhere;
        }
    // The required amount of ink grows with the area, so scale 2 needs at least 160 green pixels.
    EXPECT_GE(inText, 40 * scale * scale) << "ink where the text is";
    EXPECT_EQ(elsewhere, 0) << "green ink away from the text";
}

} // namespace testsupport
