/*
 * Tests TRegion set algebra in several ways. Combine results are checked by total area and bounds.
 * Regions built in different ways must compare equal when they cover the same pixels. Hit testing
 * is half-open. A seeded random test compares every combine operation pixel by pixel with a region
 * rebuilt from unit squares.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Region.h"

TEST(Region, CombineOperations)
{
    const TRegion a(Rect(0, 0, 10, 10));
    const TRegion b(Rect(5, 5, 15, 15));
    struct Case {
        const char* name;
        TRegion::Op op;
        int area;
        TRect bounds;
    };
    // The squares overlap in a 5×5 patch. That gives 25 for And, 100+100−25=175 for Or, 175−25=150
    // for Xor and 100−25=75 for Diff. Diff keeps a's bounds because only a corner is removed.
    const Case cases[] = {
        { "and", TRegion::Op::And, 25, Rect(5, 5, 10, 10) },
        { "or", TRegion::Op::Or, 175, Rect(0, 0, 15, 15) },
        { "xor", TRegion::Op::Xor, 150, Rect(0, 0, 15, 15) },
        { "diff", TRegion::Op::Diff, 75, Rect(0, 0, 10, 10) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRegion r = a.Combine(b, c.op);
        int area = 0;
        // Summing rectangle areas equals the pixel count only if Rects() returns non-overlapping
        // rectangles, which the expected totals rely on.
        for (const auto& rc : r.Rects())
            area += rc.Width() * rc.Height();
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(r.Bounds(), c.bounds);
    }
}

TEST(Region, NormalisedSoEqualAreasCompareEqual)
{
    TRegion split = TRegion(Rect(0, 0, 5, 10)).Union(TRegion(Rect(5, 0, 10, 10)));
    EXPECT_EQ(split, TRegion(Rect(0, 0, 10, 10)));
    // Abutting, overlapping and contained rectangles must all collapse to the single 10×10
    // rectangle.
    TRegion stacked = TRegion::FromRects({ Rect(0, 0, 10, 4), Rect(0, 4, 10, 10), Rect(2, 2, 3, 3) });
    EXPECT_EQ(stacked, TRegion(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(TRegion(Rect(0, 0, 10, 10)).Subtract(TRegion(Rect(-1, -1, 11, 11))).IsEmpty());
}

TEST(Region, HitTestingExcludesRightAndBottomEdges)
{
    // The hole covers pixels 3 to 5, so (4,4) is outside the region while (6,4) is inside, because
    // the hole's right edge 6 is exclusive.
    TRegion r = TRegion(Rect(0, 0, 10, 10)).Subtract(TRegion(Rect(3, 3, 6, 6)));
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(4, 4));
    EXPECT_TRUE(r.Contains(6, 4));
    // This rectangle shares exactly pixel (9,9) with the region.
    EXPECT_TRUE(r.Intersects(Rect(9, 9, 20, 20)));
    EXPECT_FALSE(r.Intersects(Rect(3, 3, 6, 6)));
    r.Offset(100, 0);
    EXPECT_TRUE(r.Contains(100, 0));
}

// Regions of many bands and rectangles combine as their pixels do, and the
// result is the normalised region of those pixels.
TEST(Region, CombineMatchesPixelsOfComplexRegions)
{
    constexpr int N = 40;
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed keeps the rounds reproducible. Shifting by
    // 8 drops the low bits, which cycle with short periods.
    const auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    const auto randomRegion = [&] {
        std::vector<TRect> rects;
        // next(30) gives 0 to 29 and the loop runs one more time than that, so each region gets at
        // least one rectangle, 1 to 12 pixels on a side.
        for (int i = next(30); i >= 0; --i) {
            const int x = next(N), y = next(N);
            rects.push_back(Rect(x, y, x + 1 + next(12), y + 1 + next(12)));
        }
        // Holes too, so bands hold several spans.
        TRegion r = TRegion::FromRects(rects);
        for (int i = next(10); i >= 0; --i) {
            const int x = next(N), y = next(N);
            r = r.Subtract(TRegion(Rect(x, y, x + 1 + next(4), y + 1 + next(4))));
        }
        return r;
    };
    const TRegion::Op ops[] = { TRegion::Op::And, TRegion::Op::Or, TRegion::Op::Xor, TRegion::Op::Diff };
    for (int round = 0; round < 20; ++round) {
        const TRegion a = randomRegion(), b = randomRegion();
        for (TRegion::Op op : ops) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", op " << int(op));
            const TRegion r = a.Combine(b, op);
            std::vector<TRect> pixels;
            // Coordinates stay below 40+12, so scanning −1 to 80 covers every pixel of both
            // regions plus an empty margin.
            for (int y = -1; y <= 2 * N; ++y)
                for (int x = -1; x <= 2 * N; ++x) {
                    const bool ia = a.Contains(x, y), ib = b.Contains(x, y);
                    const bool in = op == TRegion::Op::And ? ia && ib
                        : op == TRegion::Op::Or            ? ia || ib
                        : op == TRegion::Op::Xor           ? ia != ib
                                                           : ia && !ib;
                    if (in)
                        pixels.push_back(Rect(x, y, x + 1, y + 1));
                    // ASSERT stops the test at the first wrong pixel instead of reporting
                    // thousands.
                    ASSERT_EQ(r.Contains(x, y), in) << x << "," << y;
                }
            // Rebuilding from unit-pixel squares and comparing with == checks that Combine returns
            // the normalised form, not just the right pixels.
            EXPECT_EQ(r, TRegion::FromRects(pixels));
        }
    }
}
