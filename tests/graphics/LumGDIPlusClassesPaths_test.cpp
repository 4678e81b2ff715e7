/*
 * Exercises the GDI+ wrapper classes for paths, matrices and regions against the real library.
 * Single entry points in GdiplusApi are swapped through local TGdipEntryOverride objects to force
 * failures or to count calls. Each wrapper keeps a lastResult. A failing call is recorded there
 * until GetLastStatus reads it, while later calls still return their own status. Some methods,
 * such as GetPathData and Clone, report or refuse on that unread error. The override lambdas
 * capture nothing, so any state they need sits at namespace scope or in function statics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/LumGDIPlusClassesBrushes.h"
#include "graphics/LumGDIPlusClassesFonts.h"
#include "graphics/LumGDIPlusClassesPaths.h"
#include "platform/gdi/Gdi.h"
#include "tests/graphics/GdipTestSupport.h"

using namespace LumGDIPlusClasses;

namespace {

using GdipPathsTest = GdipWrapperTest;

// Call counter shared with the capture-less override lambdas. Each test that uses it resets it to
// zero before installing its override.
int g_path_calls = 0;

// Builds a heap path holding one rectangle figure. Its four corners start at (x, y) and run right,
// down, then left, so (1, 2, 10, 20) gives (1,2), (11,2), (11,22), (1,22).
std::unique_ptr<TGPGraphicsPath> RectanglePath(float x, float y, float w, float h)
{
    auto path = std::make_unique<TGPGraphicsPath>();
    path->AddRectangle(TGPRectF { x, y, w, h });
    return path;
}

// ---- paths ----

TEST_F(GdipPathsTest, AFailingCallIsKeptUntilReadWhileLaterCallsReportTheirOwnStatus)
{
    // A new path starts with Ok recorded.
    TGPGraphicsPath path;
    ASSERT_EQ(path.lastResult, Ok);
    // The null array with count 2 is refused and recorded. The valid AddLine then returns Ok but
    // does not overwrite that record, so the first GetLastStatus yields InvalidParameter and
    // reading it clears the record to Ok.
    EXPECT_EQ(path.AddLines(static_cast<const TGPPointF*>(nullptr), 2), InvalidParameter);
    EXPECT_EQ(path.AddLine(0.0f, 0.0f, 5.0f, 5.0f), Ok);
    EXPECT_EQ(path.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(path.GetLastStatus(), Ok);
}

TEST_F(GdipPathsTest, GetPathDataReusesLargeEnoughArraysAndReplacesSmallOnes)
{
    const auto path = RectanglePath(1, 2, 10, 20);
    ASSERT_EQ(path->GetPointCount(), 4);
    const TGPPointF expected[4] = { { 1, 2 }, { 11, 2 }, { 11, 22 }, { 1, 22 } };

    struct Case {
        const char* name;
        int startCount;
        bool keepsArrays;
    };
    // Holders with no arrays or fewer than four slots get new arrays, so Points changes. Exact and
    // larger holders are filled in place and may keep a Count above 4, hence ASSERT_GE rather than
    // an exact count.
    const Case cases[] = {
        { "empty holder", 0, false },
        { "too small", 3, false },
        { "exact", 4, true },
        { "larger", 10, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPathData data;
        if (c.startCount > 0) {
            data.Count = c.startCount;
            data.Points = new TGPPointF[std::size_t(c.startCount)];
            data.Types = new std::uint8_t[std::size_t(c.startCount)];
        }
        const TGPPointF* before = data.Points;
        ASSERT_EQ(path->GetPathData(&data), Ok);
        EXPECT_EQ(data.Points == before, c.keepsArrays);
        ASSERT_GE(data.Count, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(data.Points[i].X, expected[i].X);
            EXPECT_FLOAT_EQ(data.Points[i].Y, expected[i].Y);
        }
        EXPECT_EQ(data.Types[0] & 0x07, 0); // the figure's start point
    }
}

TEST_F(GdipPathsTest, GetPathDataOfAnEmptyPathFreesTheArraysAndReportsTheUnreadError)
{
    TGPGraphicsPath path;
    path.AddLines(static_cast<const TGPPointF*>(nullptr), 2); // leaves InvalidParameter unread
    TPathData data;
    data.Count = 3;
    data.Points = new TGPPointF[3];
    data.Types = new std::uint8_t[3];

    // With nothing to copy, GetPathData releases the holder's arrays and zeroes Count. It returns
    // the InvalidParameter still unread from AddLines, not Ok. A null holder also yields
    // InvalidParameter.
    EXPECT_EQ(path.GetPathData(&data), InvalidParameter);
    EXPECT_EQ(data.Count, 0);
    EXPECT_EQ(data.Points, nullptr);
    EXPECT_EQ(data.Types, nullptr);
    EXPECT_EQ(path.GetPathData(nullptr), InvalidParameter);
}

TEST_F(GdipPathsTest, FillModeReadsBackAndFallsBackToAlternateWhenTheQueryFails)
{
    TGPGraphicsPath path;
    EXPECT_EQ(path.GetFillMode(), FillModeAlternate);
    ASSERT_EQ(path.SetFillMode(FillModeWinding), Ok);
    EXPECT_EQ(path.GetFillMode(), FillModeWinding);

    // Every fill-mode query now fails after writing Winding into its output, so the result shows
    // whether the wrapper trusts output from a failed call.
    TGdipEntryOverride failing(GdiplusApi.GdipGetPathFillMode, [](void*, FillMode* mode) {
        *mode = FillModeWinding;
        return GenericError;
    });
    TGPGraphicsPath other(FillModeWinding);
    // What the library wrote on failure does not leak out; the start value does.
    EXPECT_EQ(other.GetFillMode(), FillModeAlternate);
    EXPECT_EQ(other.GetLastStatus(), GenericError);
}

TEST_F(GdipPathsTest, TransformWithoutAMatrixLeavesThePathAloneAndCallsNothing)
{
    const auto path = RectanglePath(0, 0, 4, 4);
    // The counter is zeroed first so that only calls caused by Transform(nullptr) count. Zero
    // calls plus an Ok status mean the null matrix is handled before the library is reached.
    g_path_calls = 0;
    TGdipEntryOverride counting(GdiplusApi.GdipTransformPath, [](void*, void*) {
        ++g_path_calls;
        return Ok;
    });
    EXPECT_EQ(path->Transform(nullptr), Ok);
    EXPECT_EQ(g_path_calls, 0);
    EXPECT_EQ(path->GetLastStatus(), Ok);
}

TEST_F(GdipPathsTest, TransformBoundsCloneAndHitTests)
{
    const auto path = RectanglePath(0, 0, 10, 10);
    // Pure translation by (5, 7). The 10 x 10 square at the origin moves, and its bounds become
    // (5, 7, 10, 10).
    TGPMatrix shift(1, 0, 0, 1, 5, 7);
    ASSERT_EQ(path->Transform(&shift), Ok);
    TGPRectF bounds;
    ASSERT_EQ(path->GetBounds(bounds), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 5);
    EXPECT_FLOAT_EQ(bounds.Y, 7);
    EXPECT_FLOAT_EQ(bounds.Width, 10);
    EXPECT_FLOAT_EQ(bounds.Height, 10);

    const auto copy = path->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lastResult, Ok);
    // The clone owns a separate native path, so resetting the original leaves the copy's four
    // points. (10, 12) lies inside the moved square spanning 5..15 by 7..17, and (1, 1) lies
    // outside it.
    EXPECT_NE(copy->nativePath, path->nativePath);
    path->Reset();
    EXPECT_EQ(path->GetPointCount(), 0);
    EXPECT_EQ(copy->GetPointCount(), 4);
    EXPECT_TRUE(copy->IsVisible(10.0f, 12.0f));
    EXPECT_FALSE(copy->IsVisible(1, 1));

    const TGPGraphicsPath fromOther(copy.get());
    EXPECT_EQ(fromOther.lastResult, Ok);
    EXPECT_EQ(fromOther.GetPointCount(), 4);
    // Constructing from a null path records InvalidParameter and leaves no native path behind.
    const TGPGraphicsPath fromNothing(static_cast<const TGPGraphicsPath*>(nullptr));
    EXPECT_EQ(fromNothing.lastResult, InvalidParameter);
    EXPECT_EQ(fromNothing.nativePath, nullptr);
}

TEST_F(GdipPathsTest, AddStringNeverReadsPastTheText)
{
    const String text = u"Hi";
    const TGPFontFamily* family = TGPFontFamily::GenericSansSerif();
    struct Case {
        int length;
        int units; // how many of the text's units become outlines
    };
    // Lengths of -1 and 50 still outline only the two units of "Hi", while 1 outlines one.
    // pointsFor, indexed by unit count, keeps the first point count seen for each, so every case
    // with the same unit count must match it. One glyph must also give fewer points than two.
    const Case cases[] = { { -1, 2 }, { 2, 2 }, { 50, 2 }, { 1, 1 } };
    int pointsFor[3] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TGPGraphicsPath path;
        ASSERT_EQ(path.AddString(text, c.length, family, FontStyleRegular, 20.0f, TGPPointF { 0, 0 }, nullptr), Ok);
        const int points = path.GetPointCount();
        EXPECT_GT(points, 0);
        if (pointsFor[c.units] == 0)
            pointsFor[c.units] = points;
        EXPECT_EQ(points, pointsFor[c.units]);
    }
    EXPECT_LT(pointsFor[1], pointsFor[2]);
}

// ---- matrices ----

TEST_F(GdipPathsTest, RotateAtTurnsAboutTheCentreInEitherOrder)
{
    // Rotating 90 degrees about (10, 10) takes (20, 10), which is ten units right of the centre,
    // to (10, 20), ten units below it. The same result is expected for prepend and append.
    for (const MatrixOrder order : { MatrixOrderPrepend, MatrixOrderAppend }) {
        SCOPED_TRACE(order);
        TGPMatrix m;
        ASSERT_EQ(m.RotateAt(90, TGPPointF { 10, 10 }, order), Ok);
        TGPPointF p { 20, 10 };
        ASSERT_EQ(m.TransformPoints(&p), Ok);
        EXPECT_NEAR(p.X, 10, 1e-4);
        EXPECT_NEAR(p.Y, 20, 1e-4);
    }
}

TEST_F(GdipPathsTest, OffsetsAreTheTranslationAndZeroWhenTheElementsCannotBeRead)
{
    // The translation sits in the offset elements, so OffsetX and OffsetY read 5 and 7. After
    // Reset both read 0.
    TGPMatrix m(1, 0, 0, 1, 5, 7);
    EXPECT_FLOAT_EQ(m.OffsetX(), 5);
    EXPECT_FLOAT_EQ(m.OffsetY(), 7);
    ASSERT_EQ(m.Reset(), Ok);
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_FLOAT_EQ(m.OffsetX(), 0);
    EXPECT_FLOAT_EQ(m.OffsetY(), 0);

    m.Translate(3, 4);
    // The failing read writes 99 into the offset slots. Both offsets must come back as 0, not 99
    // and not the 3, 4 translation.
    TGdipEntryOverride failing(GdiplusApi.GdipGetMatrixElements, [](const void*, float* e) {
        e[4] = 99;
        e[5] = 99;
        return GenericError;
    });
    EXPECT_FLOAT_EQ(m.OffsetX(), 0);
    EXPECT_FLOAT_EQ(m.OffsetY(), 0);
}

TEST_F(GdipPathsTest, MatrixCloneIsRefusedAfterAnUnreadErrorWithoutLeakingTheCopy)
{
    TGPMatrix m(2, 0, 0, 2, 1, 1);
    // Multiply with a null matrix records InvalidParameter, which is left unread.
    m.Multiply(nullptr); // InvalidParameter, recorded, unread
    g_path_calls = 0;
    // The real delete entry is kept in a static so that the capture-less counting lambda can
    // forward to it.
    static decltype(GdiplusApi.GdipDeleteMatrix.Fn) realDelete;
    realDelete = GdiplusApi.GdipDeleteMatrix.Fn;
    TGdipEntryOverride counting(GdiplusApi.GdipDeleteMatrix, [](void* matrix) {
        ++g_path_calls;
        return realDelete(matrix);
    });
    // Clone produces a native copy, sees the unread error, deletes that copy (counted once) and
    // returns null. The error stays recorded until GetLastStatus reads it.
    EXPECT_EQ(m.Clone(), nullptr);
    EXPECT_EQ(g_path_calls, 1); // the refused copy was deleted
    EXPECT_EQ(m.GetLastStatus(), InvalidParameter);

    // Once the error has been read, cloning succeeds and the copy starts with Ok.
    const auto copy = m.Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lastResult, Ok);
    EXPECT_TRUE(copy->IsEqual(&m));
    // Comparing with null answers false and records InvalidParameter in the copy, which
    // GetLastStatus then returns.
    EXPECT_FALSE(copy->IsEqual(nullptr));
    EXPECT_EQ(copy->GetLastStatus(), InvalidParameter);
}

TEST_F(GdipPathsTest, MatrixMapsPointsAndVectorsAndInverts)
{
    // x is scaled by 2 and y by 3, then translated by (10, 20), so (1,1) becomes (12,23) and (2,0)
    // becomes (14,20). Vectors skip the translation, so (1,1) becomes (2,3).
    TGPMatrix m(2, 0, 0, 3, 10, 20);
    TGPPoint points[2] = { { 1, 1 }, { 2, 0 } };
    ASSERT_EQ(m.TransformPoints(points, 2), Ok);
    EXPECT_EQ(points[0].X, 12);
    EXPECT_EQ(points[0].Y, 23);
    EXPECT_EQ(points[1].X, 14);
    EXPECT_EQ(points[1].Y, 20);
    TGPPointF v { 1, 1 };
    ASSERT_EQ(m.TransformVectors(&v), Ok);
    EXPECT_FLOAT_EQ(v.X, 2);
    EXPECT_FLOAT_EQ(v.Y, 3);

    // The inverse maps (12, 23) back to (1, 1). A matrix with all scale and shear elements zero
    // has determinant zero and cannot be inverted.
    ASSERT_TRUE(m.IsInvertible());
    ASSERT_EQ(m.Invert(), Ok);
    TGPPointF p { 12, 23 };
    m.TransformPoints(&p);
    EXPECT_NEAR(p.X, 1, 1e-5);
    EXPECT_NEAR(p.Y, 1, 1e-5);

    TGPMatrix flat(0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(flat.IsInvertible());
}

// ---- regions ----

TEST_F(GdipPathsTest, RegionCombinationsUseTheirCombineModes)
{
    using Method = Status (TGPRegion::*)(const TGPRectF&);
    // The region spans x 0..10 and is combined with x 5..15. Probes at x 2, 7 and 12 therefore
    // fall in the first rectangle only, in both, or in the second only. Each row gives the
    // expected mode and which probes stay visible.
    struct Case {
        const char* name;
        Method method;
        CombineMode mode;
        bool inFirstOnly, inBoth, inSecondOnly;
    };
    const Case cases[] = {
        { "Intersect", &TGPRegion::Intersect, CombineModeIntersect, false, true, false },
        { "Union", &TGPRegion::Union, CombineModeUnion, true, true, true },
        { "Xor_", &TGPRegion::Xor_, CombineModeXor, true, false, true },
        { "Exclude", &TGPRegion::Exclude, CombineModeExclude, true, false, false },
        { "Complement", &TGPRegion::Complement, CombineModeComplement, false, false, true },
    };
    // The hook stores the last mode passed to GdipCombineRegionRect and forwards to the real
    // entry. seen is reset to Replace for each case so that a stale value cannot pass.
    static CombineMode seen;
    static decltype(GdiplusApi.GdipCombineRegionRect.Fn) real;
    real = GdiplusApi.GdipCombineRegionRect.Fn;
    TGdipEntryOverride recording(GdiplusApi.GdipCombineRegionRect, [](void* r, const TGPRectF* rect, CombineMode m) {
        seen = m;
        return real(r, rect, m);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGPRegion region(TGPRectF { 0, 0, 10, 10 });
        seen = CombineModeReplace;
        ASSERT_EQ((region.*c.method)(TGPRectF { 5, 0, 10, 10 }), Ok);
        EXPECT_EQ(seen, c.mode);
        EXPECT_EQ(region.IsVisible(2.0f, 5.0f), c.inFirstOnly);
        EXPECT_EQ(region.IsVisible(7, 5), c.inBoth);
        EXPECT_EQ(region.IsVisible(TGPPoint { 12, 5 }), c.inSecondOnly);
    }
}

TEST_F(GdipPathsTest, RegionCombinesWithPathsAndRegionsAndRefusesMissingOnes)
{
    // The shape is the 0..10 square plus the path's 20..25 square, minus the 0..4 square. So
    // (22,2) is in, (2,2) is cut out, and the 2 x 2 box at (6,6) lies wholly inside.
    TGPRegion region(TGPRect { 0, 0, 10, 10 });
    const auto path = RectanglePath(20, 0, 5, 5);
    ASSERT_EQ(region.Union(path.get()), Ok);
    const TGPRegion other(TGPRectF { 0, 0, 4, 4 });
    ASSERT_EQ(region.Exclude(&other), Ok);
    EXPECT_TRUE(region.IsVisible(22, 2));
    EXPECT_FALSE(region.IsVisible(2, 2));
    EXPECT_TRUE(region.IsVisible(6, 6, 2, 2));

    // Each null argument is refused with InvalidParameter. The queries given null answer false or
    // 0 instead, and the region keeps its shape.
    EXPECT_EQ(region.Union(static_cast<const TGPRegion*>(nullptr)), InvalidParameter);
    EXPECT_EQ(region.Intersect(static_cast<const TGPGraphicsPath*>(nullptr)), InvalidParameter);
    EXPECT_EQ(region.Transform(nullptr), InvalidParameter);
    EXPECT_FALSE(region.IsEmpty(nullptr));
    EXPECT_EQ(region.GetRegionScansCount(nullptr), 0u);
    EXPECT_EQ(region.GetLastStatus(), InvalidParameter);
    EXPECT_TRUE(region.IsVisible(22, 2)); // nothing changed
}

TEST_F(GdipPathsTest, RegionDataRoundTripsAndClonesAreIndependent)
{
    TGPRegion region(TGPRectF { 1, 2, 30, 40 });
    // GetDataSize gives the byte count of the serialized region. GetData fills exactly that many
    // bytes, and those bytes rebuild the same shape through the data constructor.
    const UINT size = region.GetDataSize();
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    UINT filled = 0;
    ASSERT_EQ(region.GetData(data.data(), size, &filled), Ok);
    EXPECT_EQ(filled, size);
    const TGPRegion copy(data.data(), int(size));
    ASSERT_EQ(copy.lastResult, Ok);
    EXPECT_TRUE(copy.IsVisible(5, 5));
    EXPECT_FALSE(copy.IsVisible(35, 5));

    // The clone is independent: emptying the original leaves (5,5) inside the clone. MakeInfinite
    // then covers even far-off points.
    const auto clone = region.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->lastResult, Ok);
    region.MakeEmpty();
    EXPECT_FALSE(region.IsVisible(5, 5));
    EXPECT_TRUE(clone->IsVisible(5, 5));
    clone->MakeInfinite();
    EXPECT_TRUE(clone->IsVisible(-1000, 1000));
}

TEST_F(GdipPathsTest, FromHRGNMakesARegionOrNothing)
{
    // The handle is deleted straight after the conversion. The probes that follow show the region
    // keeps its shape without it.
    HRGN rgn = CreateRectRgn(0, 0, 10, 10);
    const auto region = TGPRegion::FromHRGN(rgn);
    DeleteObject(rgn);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->lastResult, Ok);
    EXPECT_TRUE(region->IsVisible(5, 5));
    EXPECT_FALSE(region->IsVisible(15, 5));

    // When the library's creation fails, FromHRGN returns null rather than a region carrying an
    // error.
    TGdipEntryOverride failing(GdiplusApi.GdipCreateRegionHrgn, [](HRGN, void**) { return GenericError; });
    EXPECT_EQ(TGPRegion::FromHRGN(nullptr), nullptr);
}

} // namespace
