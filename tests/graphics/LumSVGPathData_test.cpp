/*
 * Checks the SVG path-data routines against tables of inputs and expected results. SplitPathData
 * must turn path data into command and number tokens, and BuildPathData must turn it into
 * sub-paths of move, line, curve and close records. ParseTransform must fold a transform list into
 * one matrix, and BuildPointsPath must make one path from a point list. Each table row runs on its
 * own fresh path list, with its input put in the trace so a failure names the string that caused
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/LumSVGPathData.h"
#include "platform/rtl/SysUtils.h"

namespace {

// One expected path record: its kind and the coordinates it should carry. Paths holds one vector
// of these for each expected sub-path.
struct Rec {
    TLumGraphicsPathPointKind kind;
    float x, y;
};
using Paths = std::vector<std::vector<Rec>>;

// Puts a single space between tokens and none before the first, so a whole token list can be
// compared with one literal; an empty list gives an empty string.
String Joined(const std::vector<String>& AList)
{
    String s;
    for (const String& t : AList)
        s += (s.empty() ? u"" : u" ") + t;
    return s;
}

// The count checks are ASSERTs because they return before any index past the end is read. The
// record checks are EXPECTs so every wrong record in a path is reported, each within 1e-3 to allow
// for the float arithmetic of converted curves.
void ExpectPaths(const TLumGraphicsSVGElementPathList& Actual, const Paths& Expected)
{
    ASSERT_EQ(Actual.GetCount(), int(Expected.size()));
    for (std::size_t p = 0; p < Expected.size(); ++p) {
        const TLumGraphicsPath* path = Actual[int(p)];
        ASSERT_EQ(path->GetCount(), int(Expected[p].size())) << "path " << p;
        for (std::size_t i = 0; i < Expected[p].size(); ++i) {
            const TLumGraphicsPathPoint r = path->GetPoint(int(i));
            EXPECT_EQ(r.Kind, Expected[p][i].kind) << "path " << p << " record " << i;
            EXPECT_NEAR(r.Point.X, Expected[p][i].x, 1e-3) << "path " << p << " record " << i;
            EXPECT_NEAR(r.Point.Y, Expected[p][i].y, 1e-3) << "path " << p << " record " << i;
        }
    }
}

// Path data and the sub-paths it builds.
struct DataCase {
    const char16_t* data;
    Paths paths;
};

// Builds into a new list, so no case sees sub-paths left over from another.
void ExpectBuilt(const DataCase& c)
{
    SCOPED_TRACE(StringToUtf8(c.data));
    TLumGraphicsSVGElementPathList paths;
    BuildPathData(c.data, paths);
    ExpectPaths(paths, c.paths);
}

// A second pair after M becomes L, and after m becomes l. A number ends at a sign, a second dot or
// a second exponent, so "1.5e2.5" splits into "1.5e2" and ".5". A parameter group that is not
// complete is dropped, as are numbers after Z, a lone command and data before the first known
// command. Unit letters such as "px" are skipped.
TEST(LumSVGPathData, TokensAndImplicitCommands)
{
    struct Case {
        const char16_t* data;
        const char16_t* tokens;
    } const cases[] = {
        { u"M 10 10 20 20 30 30", u"M 10 10 L 20 20 L 30 30" },
        { u"m1,2,3,4", u"m 1 2 l 3 4" },
        { u"M10-20", u"M 10 -20" },
        { u"M.5.5", u"M .5 .5" },
        { u"M1e-5 2E+3", u"M 1e-5 2E+3" },
        { u"M1e-5-3", u"M 1e-5 -3" },
        { u"M1.5e2.5 1e2e3", u"M 1.5e2 .5 L 1e2 e3" },
        { u"M+3\t\r\n4px", u"M +3 4" },
        { u"L 1 2 3", u"L 1 2" },
        { u"L 10 10 20 20 30", u"L 10 10 L 20 20" },
        { u"C 1 2 3 4 5 6 7 8", u"C 1 2 3 4 5 6" },
        { u"h1 2 3", u"h 1 h 2 h 3" },
        { u"Z 5 5 z", u"Z z" },
        { u"M", u"" },
        { u"x10 10 M1 2", u"M 1 2" },
        { u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.data));
        // Both sides are compared as UTF-8 so that gtest can print them when they differ.
        EXPECT_EQ(StringToUtf8(Joined(SplitPathData(c.data))), StringToUtf8(c.tokens));
    }
}

TEST(LumSVGPathData, CommandsBuildSubPaths)
{
    // Short names keep each table row on one line.
    constexpr auto M = gppMoveTo, L = gppLineTo, C = gppCurveTo, Z = gppClose;
    // Worked quadratic case: from (0,0) with control (30,60) to (90,0), the cubic handles lie two
    // thirds of the way to the control point: (0,0)+2/3·(30,60) = (20,40) and (90,0)+2/3·(-60,60)
    // = (50,40). For T the reflected control is (45,-15), which gives the handles (40,-10) and
    // (50,-10).
    const DataCase cases[] = {
        { u"M 10 10 20 20 30 30", { { { M, 10, 10 }, { L, 20, 20 }, { L, 30, 30 } } } },
        { u"M10-20", { { { M, 10, -20 } } } },
        { u"M.5.5", { { { M, 0.5f, 0.5f } } } },
        // A quadratic curve becomes the cubic curve of the same shape.
        { u"M 0 0 Q 30 60 90 0", { { { M, 0, 0 }, { C, 20, 40 }, { C, 50, 40 }, { C, 90, 0 } } } },
        // S after a line starts its handle at the current point; after C it reflects.
        { u"M0 0 L 10 0 S 20 10 30 0", { { { M, 0, 0 }, { L, 10, 0 }, { C, 10, 0 }, { C, 20, 10 }, { C, 30, 0 } } } },
        { u"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0",
            { { { M, 0, 0 }, { C, 0, 10 }, { C, 10, 10 }, { C, 10, 0 }, { C, 10, -10 }, { C, 20, -10 }, { C, 20, 0 } } } },
        // T reflects the quadratic control point; S after Q does not.
        { u"M0 0 Q 15 15 30 0 T 60 0",
            { { { M, 0, 0 }, { C, 10, 10 }, { C, 20, 10 }, { C, 30, 0 }, { C, 40, -10 }, { C, 50, -10 }, { C, 60, 0 } } } },
        { u"M0 0 Q 15 15 30 0 s 20 10 30 0",
            { { { M, 0, 0 }, { C, 10, 10 }, { C, 20, 10 }, { C, 30, 0 }, { C, 30, 0 }, { C, 50, 10 }, { C, 60, 0 } } } },
        // Relative commands; z returns to the sub-path start, which a following l starts from.
        { u"m 10 10 l 5 5 h 5 v -5 z l 0 10",
            { { { M, 10, 10 }, { L, 15, 15 }, { L, 20, 15 }, { L, 20, 10 }, { Z, 10, 10 }, { L, 10, 20 } } } },
        { u"M0 0 L1 1 M 5 5 L 6 6", { { { M, 0, 0 }, { L, 1, 1 } }, { { M, 5, 5 }, { L, 6, 6 } } } },
        // Commands before the first move draw nothing but move the current point.
        { u"l 10 10 m 0 0 l 5 5", { { { M, 10, 10 }, { L, 15, 15 } } } },
        // An unreadable number keeps the previous value of its slot.
        { u"M 10 10 L e 30", { { { M, 10, 10 }, { L, 10, 30 } } } },
        { u"M 0 0 L 10 10 20 20 30", { { { M, 0, 0 }, { L, 10, 10 }, { L, 20, 20 } } } },
        { u"M 5 5 C 1 2 3 4", { { { M, 5, 5 } } } },
        { u"Q 1 2 3 4", {} },
    };
    for (const DataCase& c : cases)
        ExpectBuilt(c);
}

TEST(LumSVGPathData, NumbersIgnoreTheProcessDecimalSeparator)
{
    // The decimal separator is process-wide, so it is changed only for the two parse calls.
    TFormatSettings& fs = ProcessFormatSettings();
    const Char saved = fs.DecimalSeparator;
    fs.DecimalSeparator = u',';
    TLumGraphicsSVGElementPathList paths;
    BuildPathData(u"M 1.5 2.25", paths);
    const TLumGraphicsMatrix m = ParseTransform(String(u"translate(1.5)"));
    // It is restored before any check, because the ASSERTs inside ExpectPaths would return early
    // and leave the comma in place for later tests.
    fs.DecimalSeparator = saved;
    ExpectPaths(paths, { { { gppMoveTo, 1.5f, 2.25f } } });
    // m31 holds the x translation, as the layout checked at the end of the transform test shows.
    EXPECT_FLOAT_EQ(m.m31, 1.5f);
}

// Each arc piece is sampled and checked against its ellipse. hypot((x-cx)/rx, (y-cy)/ry) must be
// within 0.003 of 1, which holds only for points on the ellipse.
TEST(LumSVGPathData, ArcsBecomeCurvesOnTheEllipse)
{
    struct Case {
        const char16_t* data;
        int curves;
        TPointF centre;
        float rx, ry;
        TPointF firstCurveEnd;
    } const cases[] = {
        // Half circles: two curves; the sweep flag picks the side.
        { u"M 0 0 A 50 50 0 0 1 100 0", 2, { 50, 0 }, 50, 50, { 50, -50 } },
        { u"M 0 0 A 50 50 0 0 0 100 0", 2, { 50, 0 }, 50, 50, { 50, 50 } },
        // Radii too small for the chord grow to fit it.
        { u"M 0 0 A 10 10 0 0 1 100 0", 2, { 50, 0 }, 50, 50, { 50, -50 } },
        // Negative radii count as positive; relative end point.
        { u"M 0 0 a -50 -50 0 0 1 100 0", 2, { 50, 0 }, 50, 50, { 50, -50 } },
        // The flags choose between the quarter and the three-quarter arc.
        { u"M 0 0 A 50 50 0 0 1 50 50", 1, { 0, 50 }, 50, 50, { 50, 50 } },
        { u"M 0 0 A 50 50 0 1 1 50 50", 3, { 50, 0 }, 50, 50, { 50, -50 } },
        // A rotated ellipse.
        { u"M 0 0 A 100 50 90 0 1 0 200", 2, { 0, 100 }, 50, 100, { 50, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.data));
        TLumGraphicsSVGElementPathList paths;
        BuildPathData(c.data, paths);
        ASSERT_EQ(paths.GetCount(), 1);
        const TLumGraphicsPath* p = paths[0];
        // One move record, then four records for each curve: a half circle with two curves gives
        // 9.
        ASSERT_EQ(p->GetCount(), 1 + 4 * c.curves);
        // Each curve is a line to its start and three curve records.
        for (int k = 0; k < c.curves; ++k) {
            EXPECT_EQ(p->GetPoint(1 + 4 * k).Kind, gppLineTo);
            // The record at 1+4k is the line to the curve's start, and the next three are its two
            // handles and its end.
            const TLumGraphicsPathCubicBezier bezier { p->GetPoint(1 + 4 * k).Point, p->GetPoint(2 + 4 * k).Point,
                p->GetPoint(3 + 4 * k).Point, p->GetPoint(4 + 4 * k).Point };
            for (const TPointF& s : TLumGraphicsPath::CreateBezier(bezier, 5))
                EXPECT_NEAR(std::hypot((s.X - c.centre.X) / c.rx, (s.Y - c.centre.Y) / c.ry), 1.0, 0.003) << k;
        }
        // Record 4 is the end of the first curve. With sweep 1 the half circle from (0,0) to
        // (100,0) passes through (50,-50); with sweep 0 it passes through (50,50).
        EXPECT_NEAR(p->GetPoint(4).Point.X, c.firstCurveEnd.X, 0.01);
        EXPECT_NEAR(p->GetPoint(4).Point.Y, c.firstCurveEnd.Y, 0.01);
    }

    constexpr auto M = gppMoveTo, L = gppLineTo;
    // An arc that ends where it starts adds nothing. A zero radius draws straight lines: one to
    // the current point and one to the end. Six numbers cannot fill the seven parameters, so that
    // arc is dropped.
    const DataCase degenerate[] = {
        { u"M 10 10 A 5 5 0 0 1 10 10", { { { M, 10, 10 } } } },
        { u"M 0 0 A 0 5 0 0 1 10 10 L 20 0", { { { M, 0, 0 }, { L, 0, 0 }, { L, 10, 10 }, { L, 20, 0 } } } },
        // An arc missing a parameter is dropped.
        { u"M 0 0 A 5 5 0 1 10 10", { { { M, 0, 0 } } } },
    };
    for (const DataCase& c : degenerate)
        ExpectBuilt(c);
}

// Points are row vectors multiplied on the left of the matrix, so the rightmost function acts
// first. For "translate(50,50) rotate(90)", (10,0) rotates to (0,10) and then moves to (50,60).
// For rotate(90,10,10), (10,0) is (0,-10) from the centre; rotated, that is (10,0), and the result
// is (20,10). A function with a wrong argument count, such as rotate(90 10), skewX(45, 2) or a
// five-number matrix, leaves the point unchanged.
TEST(LumSVGPathData, TransformListsActRightmostFirst)
{
    struct Case {
        const char16_t* text;
        TPointF in, out;
    } const cases[] = {
        { u"", { 10, 0 }, { 10, 0 } },
        { u"translate(50,50) rotate(90)", { 10, 0 }, { 50, 60 } },
        { u"rotate(90) translate(50,50)", { 10, 0 }, { -50, 60 } },
        { u"translate(10) scale(2)", { 10, 5 }, { 30, 10 } },
        { u"translate(10 20)", { 0, 0 }, { 10, 20 } },
        { u"translate(10, 20)", { 0, 0 }, { 10, 20 } },
        { u"  translate(10,20),scale(2)  ", { 1, 1 }, { 12, 22 } },
        { u"scale(2)", { 10, 5 }, { 20, 10 } },
        { u"scale(2,3)", { 10, 5 }, { 20, 15 } },
        { u"rotate(1.5708rad)", { 10, 0 }, { 0, 10 } },
        { u"rotate(100grad)", { 10, 0 }, { 0, 10 } },
        { u"rotate(90deg)", { 10, 0 }, { 0, 10 } },
        { u"rotate(90, 10, 10)", { 10, 0 }, { 20, 10 } },
        { u"rotate(90 10)", { 10, 0 }, { 10, 0 } },
        { u"skewX(45)", { 0, 10 }, { 10, 10 } },
        { u"skewY(45)", { 10, 0 }, { 10, 10 } },
        { u"skewX(45, 2)", { 0, 10 }, { 0, 10 } },
        { u"matrix(1 0 0 1 5 6)", { 1, 1 }, { 6, 7 } },
        { u"matrix(1 0 0 1 5)", { 1, 1 }, { 1, 1 } },
        { u"translate(5) scale(2", { 1, 1 }, { 6, 1 } },
        { u"unknown(3) translate(5)", { 1, 1 }, { 6, 1 } },
        { u"translate(abc, 4)", { 1, 1 }, { 1, 5 } },
        // Separators between functions: none, blanks of every kind, a comma.
        { u"translate(5)scale(2)", { 1, 1 }, { 7, 2 } },
        { u"translate(5)\t\r\n scale(2)", { 1, 1 }, { 7, 2 } },
        { u"translate(5) , scale(2)", { 1, 1 }, { 7, 2 } },
        { u", translate(5)", { 1, 1 }, { 6, 1 } },
        { u"translate(5),,scale(2)", { 1, 1 }, { 6, 1 } },
        { u"translate (5)", { 1, 1 }, { 6, 1 } },
        // What stands between a ")" and the next "(" is the next name.
        { u"translate(5)) scale(2)", { 1, 1 }, { 6, 1 } },
        { u"translate(5) x scale(2)", { 1, 1 }, { 6, 1 } },
        { u"translate((5) scale(2)", { 1, 1 }, { 2, 2 } },
        { u"translate(5) scale(2) )", { 1, 1 }, { 7, 2 } },
        { u"translate(5) rotate(90", { 1, 1 }, { 6, 1 } },
        { u"translate(1) translate(2) translate(3) scale(10)", { 1, 1 }, { 16, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        // A function with no closing parenthesis, or an unknown name, adds nothing, but readable
        // functions before and after it still apply.
        const TPointF out = c.in * ParseTransform(String(c.text));
        EXPECT_NEAR(out.X, c.out.X, 1e-3);
        EXPECT_NEAR(out.Y, c.out.Y, 1e-3);
    }
    EXPECT_TRUE(MatrixIsEmpty(ParseTransform(std::nullopt)));
    // A long list reads every function.
    String Long;
    // There are 10,000 of each translate, (2,1) and (1,2), so the origin must end at (30000,
    // 30000) if no function is skipped.
    for (int i = 0; i < 20000; ++i)
        Long += i % 2 ? u" translate(1,2)" : u",translate(2 1)";
    const TPointF far = TPointF { 0, 0 } * ParseTransform(Long);
    EXPECT_FLOAT_EQ(far.X, 30000);
    EXPECT_FLOAT_EQ(far.Y, 30000);
    const TLumGraphicsMatrix m = ParseTransform(String(u"matrix(1,2,3,4,5,6)"));
    // matrix(a,b,c,d,e,f) fills the rows {a,b,0}, {c,d,0}, {e,f,1}.
    EXPECT_EQ(m, (TLumGraphicsMatrix { 1, 2, 0, 3, 4, 0, 5, 6, 1 }));
}

// A polygon ends with a close record at its first point and a polyline does not. An odd count of
// numbers gives no path at all, and a single point gives one empty path.
TEST(LumSVGPathData, PointListsBuildOnePath)
{
    constexpr auto M = gppMoveTo, L = gppLineTo, Z = gppClose;
    struct Case {
        const char16_t* points;
        bool polygon;
        Paths paths;
    } const cases[] = {
        { u"0,0 10,0 10,10", false, { { { M, 0, 0 }, { L, 10, 0 }, { L, 10, 0 }, { L, 10, 10 } } } },
        { u"0,0 10,0 10,10", true, { { { M, 0, 0 }, { L, 10, 0 }, { L, 10, 0 }, { L, 10, 10 }, { Z, 0, 0 } } } },
        { u"0-5 10-5", false, { { { M, 0, -5 }, { L, 10, -5 } } } },
        { u"1e-1,0 1e1,1", false, { { { M, 0.1f, 0 }, { L, 10, 1 } } } },
        { u"1 2 3 4 5", true, {} },
        { u"5 5", false, { {} } },
        { u"5 5", true, { {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.points));
        TLumGraphicsSVGElementPathList paths;
        BuildPointsPath(c.points, c.polygon, paths);
        ExpectPaths(paths, c.paths);
    }
}

} // namespace
