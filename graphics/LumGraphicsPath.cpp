/*
 * Builds and edits 2D vector paths as a flat list of point records (move, line, three records per
 * cubic curve, close), together with the 3x3 matrix type that transforms them. Shape helpers such
 * as arcs, ellipses and rounded rectangles reduce to MoveTo, LineTo, CurveTo and ClosePath, which
 * keep the current sub-path's start point and a clippable flag as shared state. FlattenRecords
 * rebuilds the list with curves replaced by lines, optionally refining only where curves meet a
 * visible rectangle and with a point limit. FlattenToPolygon writes one polygon without changing
 * the path, and the hit tests run an even-odd crossing test on that polygon.
 */
#include "graphics/LumGraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

QT_PUBLISHED(TLumGraphicsPath)

namespace {

// Bezier handle length of a quarter ellipse.
constexpr float EllipseKappa = 0.5522848f;
// Flattening never goes finer than this.
constexpr float MinFlatness = 0.05f;
// Bounds the line segments of one flattened curve, so absurd coordinates
// cannot ask for billions of points.
constexpr Int64 MaxCurveSegments = 65536;

// Maps a zero-based row and column to the matching named field, so Entry(M, 0, 2) reads m13;
// matrix loops go through it. Indices are not checked, so callers keep them in 0..2.
float Entry(const TLumGraphicsMatrix& M, int Row, int Col)
{
    const float* rows[3][3] = { { &M.m11, &M.m12, &M.m13 }, { &M.m21, &M.m22, &M.m23 }, { &M.m31, &M.m32, &M.m33 } };
    return *rows[Row][Col];
}

// Writable twin of the reader above, with the same zero-based mapping and the same 0..2 range.
float& Entry(TLumGraphicsMatrix& M, int Row, int Col)
{
    float* rows[3][3] = { { &M.m11, &M.m12, &M.m13 }, { &M.m21, &M.m22, &M.m23 }, { &M.m31, &M.m32, &M.m33 } };
    return *rows[Row][Col];
}

// Sums the straight distances between consecutive points in double precision; a list of fewer than
// two points gives 0.
double ChordLength(const TLumGraphicsPathPolygon& Points)
{
    double length = 0;
    for (std::size_t i = 1; i < Points.size(); ++i)
        length += std::hypot(double(Points[i].X) - Points[i - 1].X, double(Points[i].Y) - Points[i - 1].Y);
    return length;
}

// How many points a curve is sampled with when flattened: 0 or 1 means a
// single line to its end.
int FlatteningPointCount(const TLumGraphicsPathCubicBezier& Bezier, float Flatness)
{
    // The curve is measured by a coarse six-sample polyline, and that length divided by Flatness
    // gives the count, so Flatness acts as a segment length here: a length of 10 with Flatness
    // 0.25 gives 40 points. Rounding is half-even and the result is held to 0..MaxCurveSegments.
    const double length = ChordLength(TLumGraphicsPath::CreateBezier(Bezier, 6));
    return int(std::clamp<Int64>(RoundHalfEven(length / Flatness), 0, MaxCurveSegments));
}

// Raises any value at or below MinFlatness to MinFlatness. NaN is raised too, because the
// comparison fails. Every division by the result in this file is therefore by at least 0.05.
float EffectiveFlatness(float Flatness)
{
    return Flatness > MinFlatness ? Flatness : MinFlatness;
}

// A polygon that drops a point repeating its last one.
struct PolygonBuilder {
    TLumGraphicsPathPolygon& Polygon;
    void Add(const TPointF& P)
    {
        // A point counts as a repeat when SameValue with tolerance 0.001 holds on both axes
        // against the last point only; earlier equal points are kept.
        if (!Polygon.empty() && SameValue(Polygon.back().X, P.X, 0.001f) && SameValue(Polygon.back().Y, P.Y, 0.001f))
            return;
        Polygon.push_back(P);
    }
};

// A curve that crosses the visible area's edge is halved until its parts are
// no larger than the area, need few segments anyway, or these bounds are
// reached (they hold even where float coordinates stop halving cleanly).
constexpr int MaxSplitDepth = 160;
constexpr int MaxSplitsPerCurve = 1 << 14;
// Splitting is considered only when the curve would need more than this many segments; below it,
// sampling the whole curve is cheap.
constexpr int SplitAboveSegments = 16;

// One de Casteljau step at t = 0.5: the midpoints of the control polygon, then of those, then
// their midpoint m. The first half ends at m and the second starts there. Midpoints are taken in
// double and rounded back to float.
std::pair<TLumGraphicsPathCubicBezier, TLumGraphicsPathCubicBezier> SplitBezier(const TLumGraphicsPathCubicBezier& B)
{
    auto mid = [](const TPointF& a, const TPointF& b) {
        return TPointF(float((double(a.X) + b.X) / 2), float((double(a.Y) + b.Y) / 2));
    };
    const TPointF ab = mid(B[0], B[1]), bc = mid(B[1], B[2]), cd = mid(B[2], B[3]);
    const TPointF abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    return { { B[0], ab, abc, m }, { m, bcd, cd, B[3] } };
}

// Points to sample a curve with so that no segment strays more than
// Tolerance from it: the bound on a cubic's chords from its second
// differences.
int TolerancePointCount(const TLumGraphicsPathCubicBezier& B, float Tolerance)
{
    auto second = [](const TPointF& a, const TPointF& b, const TPointF& c) {
        return std::hypot(double(a.X) - 2.0 * b.X + c.X, double(a.Y) - 2.0 * b.Y + c.Y);
    };
    const double m = std::max(second(B[0], B[1], B[2]), second(B[1], B[2], B[3]));
    // Example: control points (0,0), (0,10), (10,10), (10,0) give both second differences a length
    // of about 14.14. With Tolerance 0.25 this is sqrt(42.4), about 6.5, rounded up to 7 segments,
    // so 8 points.
    const double segments = std::ceil(std::sqrt(0.75 * m / Tolerance));
    // Catches NaN as well as huge counts, since the comparison then fails; either way the count is
    // the MaxCurveSegments cap. Tolerance must be positive, which EffectiveFlatness ensures for
    // the callers here.
    if (!(segments < double(MaxCurveSegments)))
        return int(MaxCurveSegments);
    return int(segments) + 1;
}

// Emits the points that replace one curve (its start excluded) through
// AEmit, which answers false to stop.
template <class Emit>
bool FlattenVisibleCurve(const TLumGraphicsPathCubicBezier& B, float Flatness, const TRectF& V, int Depth,
    int& ASplitsLeft, Emit& AEmit)
{
    // Bounding box of the four control points; a non-finite coordinate ends the curve with a
    // straight line to its end point instead.
    float l = B[0].X, r = l, t = B[0].Y, b = t;
    for (const TPointF& p : B) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return AEmit(B[3]);
        l = std::min(l, p.X);
        r = std::max(r, p.X);
        t = std::min(t, p.Y);
        b = std::max(b, p.Y);
    }
    // The curve lies inside its control points' hull, and so does its
    // chord: wholly outside, the chord shows exactly what the curve shows.
    if (r < V.Left || l > V.Right || b < V.Top || t > V.Bottom)
        return AEmit(B[3]);
    // inside means the control box lies wholly within V, so no splitting is needed.
    const bool inside = l >= V.Left && r <= V.Right && t >= V.Top && b <= V.Bottom;
    int k = TolerancePointCount(B, Flatness);
    // Compares the box's longer side with V's longer side, in double so that huge coordinates
    // cannot overflow the difference.
    const bool larger = std::max(double(r) - l, double(b) - t) > std::max(double(V.Width()), double(V.Height()));
    // Each split spends one unit of ASplitsLeft, a budget shared by the whole recursion for one
    // curve. The first half goes before the second so points come out in order, and && skips the
    // second half once the first has been told to stop.
    if (!inside && larger && k > SplitAboveSegments && Depth < MaxSplitDepth && ASplitsLeft > 0) {
        --ASplitsLeft;
        const auto [first, second] = SplitBezier(B);
        return FlattenVisibleCurve(first, Flatness, V, Depth + 1, ASplitsLeft, AEmit)
            && FlattenVisibleCurve(second, Flatness, V, Depth + 1, ASplitsLeft, AEmit);
    }
    // A part still reaching outside gets no more segments than a curve
    // across the whole visible area would.
    const double across = 4.0 * (double(V.Width()) + V.Height()) / Flatness;
    // Applies to every curve that reaches this point, inside or not. Example: a 100 by 100 area
    // with flatness 0.25 caps k at 3200. A NaN or negative bound, from a non-finite or inverted
    // area, leaves k unchanged.
    if (std::isfinite(across) && across >= 0)
        k = int(std::min<double>(k, across));
    if (k <= 1)
        return AEmit(B[3]);
    // points[0] is the curve's start, which the caller has already emitted, so emission starts at
    // index 1; a false answer stops at once and is passed up.
    const TLumGraphicsPathPolygon points = TLumGraphicsPath::CreateBezier(B, k);
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!AEmit(points[i]))
            return false;
    return true;
}

// Half-open test: the left and top edges count as inside, the right and bottom edges do not. A
// vertex on the right edge is therefore missed here and left to SegmentMeetsRect.
bool VertexInRect(const TPointF& P, const TRectF& R)
{
    return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

// Liang-Barsky: whether the segment A-B meets the closed rectangle R.
bool SegmentMeetsRect(const TPointF& A, const TPointF& B, const TRectF& R)
{
    // The segment is A + t(B - A) for t in [0,1]; each of the four edges narrows that range to
    // [t0, t1], and an empty range means no contact. Example: A=(-5,5), B=(5,5) against 0..10 on
    // both axes yields t0 = 0.5 and t1 = 1, so they meet.
    const double dx = double(B.X) - A.X, dy = double(B.Y) - A.Y;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { double(A.X) - R.Left, double(R.Right) - A.X, double(A.Y) - R.Top, double(R.Bottom) - A.Y };
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // p == 0 means the segment runs parallel to that edge, and it misses only when it lies
        // wholly outside that edge. A zero-length segment takes this branch for all four edges and
        // so reduces to a point-in-closed-rectangle test.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

// ---- matrix ----

TLumGraphicsMatrix TLumGraphicsMatrix::Identity()
{
    TLumGraphicsMatrix m;
    m.m11 = m.m22 = m.m33 = 1;
    return m;
}

TLumGraphicsMatrix TLumGraphicsMatrix::CreateRotation(float AAngle)
{
    // Points are row vectors multiplied on the left, so this turns (1, 0) into (cos a, sin a); for
    // the same reason, translation lives in m31 and m32.
    TLumGraphicsMatrix m = Identity();
    m.m11 = std::cos(AAngle);
    m.m12 = std::sin(AAngle);
    m.m21 = -std::sin(AAngle);
    m.m22 = std::cos(AAngle);
    return m;
}

TLumGraphicsMatrix TLumGraphicsMatrix::CreateScaling(float AScaleX, float AScaleY)
{
    TLumGraphicsMatrix m = Identity();
    m.m11 = AScaleX;
    m.m22 = AScaleY;
    return m;
}

TLumGraphicsMatrix TLumGraphicsMatrix::CreateTranslation(float ADeltaX, float ADeltaY)
{
    TLumGraphicsMatrix m = Identity();
    m.m31 = ADeltaX;
    m.m32 = ADeltaY;
    return m;
}

float TLumGraphicsMatrix::Determinant() const
{
    // Cofactor expansion along the first row.
    return m11 * (m22 * m33 - m32 * m23) - m12 * (m21 * m33 - m23 * m31) + m13 * (m21 * m32 - m22 * m31);
}

TLumGraphicsMatrix TLumGraphicsMatrix::Adjoint() const
{
    // Transposed cofactor matrix: each a.mij is the signed minor of mji, so dividing it by the
    // determinant gives the inverse.
    TLumGraphicsMatrix a;
    a.m11 = m22 * m33 - m23 * m32;
    a.m12 = -(m12 * m33 - m13 * m32);
    a.m13 = m12 * m23 - m13 * m22;
    a.m21 = -(m21 * m33 - m23 * m31);
    a.m22 = m11 * m33 - m13 * m31;
    a.m23 = -(m11 * m23 - m13 * m21);
    a.m31 = m21 * m32 - m22 * m31;
    a.m32 = -(m11 * m32 - m12 * m31);
    a.m33 = m11 * m22 - m12 * m21;
    return a;
}

TLumGraphicsMatrix TLumGraphicsMatrix::Inverse() const
{
    const float det = Determinant();
    // Written as a negated comparison so that a NaN determinant also takes this branch; a singular
    // or near-singular matrix yields the identity rather than an error.
    if (!(std::fabs(det) >= 1E-40f))
        return Identity();
    TLumGraphicsMatrix r = Adjoint();
    const float f = 1 / det;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Entry(r, i, j) *= f;
    return r;
}

TLumGraphicsVector TLumGraphicsMatrix::GetRow(int AIndex) const
{
    // Only rows 0, 1 and 2 exist; any other index throws.
    if (AIndex < 0 || AIndex > 2)
        throw EArgumentOutOfRangeException(u"Argument out of range");
    return { Entry(*this, AIndex, 0), Entry(*this, AIndex, 1), Entry(*this, AIndex, 2) };
}

void TLumGraphicsMatrix::SetRow(int AIndex, const TLumGraphicsVector& AValue)
{
    if (AIndex < 0 || AIndex > 2)
        throw EArgumentOutOfRangeException(u"Argument out of range");
    for (int j = 0; j < 3; ++j)
        Entry(*this, AIndex, j) = AValue[j];
}

// Plain row-by-column product. With row-vector points, p * (A * B) applies A first and then B, for
// matrices whose third column is 0, 0, 1.
TLumGraphicsMatrix operator*(const TLumGraphicsMatrix& AMatrix1, const TLumGraphicsMatrix& AMatrix2)
{
    TLumGraphicsMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Entry(r, i, j) = Entry(AMatrix1, i, 0) * Entry(AMatrix2, 0, j) + Entry(AMatrix1, i, 1) * Entry(AMatrix2, 1, j)
                + Entry(AMatrix1, i, 2) * Entry(AMatrix2, 2, j);
    return r;
}

TPointF operator*(const TPointF& APoint, const TLumGraphicsMatrix& AMatrix)
{
    // Treats the point as (X, Y, 1) and drops the third component of the product, so m13, m23 and
    // m33 are ignored.
    return { APoint.X * AMatrix.m11 + APoint.Y * AMatrix.m21 + AMatrix.m31,
        APoint.X * AMatrix.m12 + APoint.Y * AMatrix.m22 + AMatrix.m32 };
}

TLumGraphicsMatrix MatrixIdentity() { return TLumGraphicsMatrix::Identity(); }
TLumGraphicsMatrix MatrixCreateRotation(float AAngle) { return TLumGraphicsMatrix::CreateRotation(AAngle); }
TLumGraphicsMatrix MatrixCreateScaling(float AScaleX, float AScaleY)
{
    return TLumGraphicsMatrix::CreateScaling(AScaleX, AScaleY);
}
TLumGraphicsMatrix MatrixCreateTranslation(float ADeltaX, float ADeltaY)
{
    return TLumGraphicsMatrix::CreateTranslation(ADeltaX, ADeltaY);
}
TLumGraphicsMatrix MatrixMultiply(const TLumGraphicsMatrix& AMatrix1, const TLumGraphicsMatrix& AMatrix2)
{
    return AMatrix1 * AMatrix2;
}
TPointF MatrixMultiplyPoint(const TPointF& APoint, const TLumGraphicsMatrix& AMatrix) { return APoint * AMatrix; }
TLumGraphicsMatrix MatrixEmpty() { return {}; }
// Empty means equal to a default-constructed matrix, which is the value MatrixEmpty returns.
bool MatrixIsEmpty(const TLumGraphicsMatrix& AMatrix) { return AMatrix == TLumGraphicsMatrix {}; }

// ---- path ----

void TLumGraphicsPath::Assign(TPersistent* Source)
{
    // Another path's records replace this one's through Clear and AddPath. Assigning a path to
    // itself returns early, since clearing first would lose the records to copy. Other sources go
    // to the base class.
    if (auto* path = dynamic_cast<TLumGraphicsPath*>(Source)) {
        if (path == this)
            return;
        FPoints.Clear();
        AddPath(path);
        return;
    }
    TPersistent::Assign(Source);
}

void TLumGraphicsPath::Clear() { FPoints.Clear(); }

void TLumGraphicsPath::Append(TLumGraphicsPathPointKind AKind, const TPointF& P)
{
    TLumGraphicsPathPoint point;
    point.Kind = AKind;
    point.Point = P;
    FPoints.Add(point);
}

void TLumGraphicsPath::MoveTo(const TPointF& P)
{
    Append(gppMoveTo, P);
    FStartPoint = P;
}

void TLumGraphicsPath::LineTo(const TPointF& P)
{
    Append(gppLineTo, P);
    // Exact float equality: only a line that lands precisely on the sub-path's start sets
    // FClippable.
    if (P == FStartPoint)
        FClippable = true;
}

void TLumGraphicsPath::CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint)
{
    Append(gppCurveTo, ControlPoint1);
    Append(gppCurveTo, ControlPoint2);
    Append(gppCurveTo, EndPoint);
}

void TLumGraphicsPath::QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint)
{
    const TPointF l = LastPoint();
    const TPointF c = ControlPoint;
    // Raises a quadratic to the equivalent cubic: each control point lies two thirds of the way
    // from an end point toward the quadratic control. Example: last point (0,0), control (3,3) and
    // end (6,0) give (2,2) and (4,2). On an empty path the start is LastPoint's default.
    CurveTo({ l.X / 3 + 2 * c.X / 3, l.Y / 3 + 2 * c.Y / 3 }, { 2 * c.X / 3 + EndPoint.X / 3, 2 * c.Y / 3 + EndPoint.Y / 3 },
        EndPoint);
}

void TLumGraphicsPath::SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint)
{
    TPointF first = ControlPoint2;
    // With at least three records, the first control point mirrors the second-to-last record
    // through the last one, whatever their kinds: last (4,4) and before (3,2) give (5,6).
    // Otherwise ControlPoint2 is reused.
    if (GetCount() >= 3) {
        const TPointF last = LastPoint();
        const TPointF before = FPoints[GetCount() - 2].Point;
        first = { 2 * last.X - before.X, 2 * last.Y - before.Y };
    }
    CurveTo(first, ControlPoint2, EndPoint);
}

void TLumGraphicsPath::ClosePath()
{
    // The close record carries the sub-path's start point; GetBounds skips it and FlattenRecords
    // turns it back into ClosePath.
    Append(gppClose, FStartPoint);
    FClippable = true;
}

void TLumGraphicsPath::AddLine(const TPointF& StartPoint, const TPointF& EndPoint)
{
    // An empty path starts at StartPoint; otherwise the current point is joined to it by a line.
    if (GetCount() == 0)
        MoveTo(StartPoint);
    else
        LineTo(StartPoint);
    LineTo(EndPoint);
}

void TLumGraphicsPath::AddPolygon(const TLumGraphicsPathPolygon& APolygon)
{
    // Every point, the first included, becomes a line record and no move is added, so on an empty
    // path the first record is a line.
    for (const TPointF& p : APolygon)
        LineTo(p);
}

void TLumGraphicsPath::AddPath(const TLumGraphicsPath* APath)
{
    if (!APath)
        return;
    // A copy first: the path may be added to itself.
    const std::vector<TLumGraphicsPathPoint> records = APath->FPoints.ToVector();
    for (const TLumGraphicsPathPoint& r : records)
        FPoints.Add(r);
}

void TLumGraphicsPath::AddEllipse(const TRectF& ARect)
{
    // Four quarter curves start at the left middle and run through the top, right and bottom
    // midpoints back to the start. The handles are the half-axes times EllipseKappa, and no close
    // record is added.
    const float cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    const float kx = (ARect.Right - ARect.Left) / 2 * EllipseKappa;
    const float ky = (ARect.Bottom - ARect.Top) / 2 * EllipseKappa;
    const float l = ARect.Left, t = ARect.Top, r = ARect.Right, b = ARect.Bottom;
    MoveTo({ l, cy });
    CurveTo({ l, cy - ky }, { cx - kx, t }, { cx, t });
    CurveTo({ cx + kx, t }, { r, cy - ky }, { r, cy });
    CurveTo({ r, cy + ky }, { cx + kx, b }, { cx, b });
    CurveTo({ cx - kx, b }, { l, cy + ky }, { l, cy });
    FClippable = true;
}

void TLumGraphicsPath::AddRectangle(const TRectF& ARect, float ARoundingX, float ARoundingY)
{
    const float l = ARect.Left, t = ARect.Top, r = ARect.Right, b = ARect.Bottom;
    const float rx = ARoundingX, ry = ARoundingY;
    // Rounding applies unless both radii are exactly zero; the sharp case is four points closed by
    // ClosePath.
    if (rx == 0 && ry == 0) {
        MoveTo({ l, t });
        LineTo({ r, t });
        LineTo({ r, b });
        LineTo({ l, b });
    } else {
        const TPointF radius { rx, ry };
        // Starts on the bottom edge and runs clockwise with y pointing down. Arc start angles are
        // in degrees, and -270 points the same way as 90. So the first arc, centred at (l+rx,
        // b-ry), begins at (l+rx, b) and sweeps 90 degrees to (l, b-ry), where the next line
        // starts.
        MoveTo({ l + rx, b });
        AddArc({ l + rx, b - ry }, radius, -270, 90);
        LineTo({ l, b - ry });
        LineTo({ l, t + ry });
        AddArc({ l + rx, t + ry }, radius, -180, 90);
        LineTo({ l + rx, t });
        LineTo({ r - rx, t });
        AddArc({ r - rx, t + ry }, radius, -90, 90);
        LineTo({ r, t + ry });
        LineTo({ r, b - ry });
        AddArc({ r - rx, b - ry }, radius, 0, 90);
        LineTo({ r - rx, b });
        LineTo({ l + rx, b });
    }
    ClosePath();
    FClippable = true;
}

void TLumGraphicsPath::AddArcSegment(const TPointF& Center, const TPointF& Radius, double Start, double Angle, bool AFirst)
{
    // Builds a cubic for an arc of Angle radians on the unit circle, placed symmetrically about
    // the x axis at half-angles ±Angle/2. It then rotates the cubic to centre on Start + Angle/2
    // and scales each axis by Radius. For a quarter turn the inner handles come to about (1.098,
    // ±0.317). sin(Angle/2) is a divisor, so Angle must stay away from zero.
    const double x0 = std::cos(Angle / 2), y0 = std::sin(Angle / 2);
    const double handle = (1 - x0) * (3 - x0) / (3 * y0);
    const double unit[4][2] = { { x0, -y0 }, { (4 - x0) / 3, -handle }, { (4 - x0) / 3, handle }, { x0, y0 } };
    const double psi = Start + Angle / 2;
    const double cs = std::cos(psi), sn = std::sin(psi);
    TPointF p[4];
    for (int i = 0; i < 4; ++i) {
        const double x = unit[i][0], y = unit[i][1];
        p[i] = { float(Center.X + Radius.X * (x * cs - y * sn)), float(Center.Y + Radius.Y * (x * sn + y * cs)) };
    }
    // Only the first segment of an arc links from the current point: on an empty path it starts
    // the path, otherwise it draws a line to the arc's start. Later segments continue from the
    // previous segment's end.
    if (AFirst) {
        if (GetCount() == 0)
            MoveTo(p[0]);
        else
            LineTo(p[0]);
    }
    CurveTo(p[1], p[2], p[3]);
}

void TLumGraphicsPath::AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle)
{
    constexpr double QuarterTurn = std::numbers::pi / 2;
    constexpr double QuarterSegment = 1.5707964;
    // Angles arrive in degrees. The start is rounded to float precision and the sweep is held to
    // one full turn either way. A non-finite start, or a sweep under 1E-10 radians or NaN, adds
    // nothing.
    const double start = float(StartAngle * std::numbers::pi / 180);
    double sweep = std::clamp(SweepAngle * std::numbers::pi / 180, -6.2831855, 6.2831855);
    if (!std::isfinite(start) || !(std::fabs(sweep) >= 1E-10))
        return;
    // Reduces the start modulo a full turn and keeps its sign: -450 degrees becomes -90.
    double s = start - 2 * std::numbers::pi * std::trunc(start / (2 * std::numbers::pi));
    double done = 0;
    bool first = true;
    for (;;) {
        const double remaining = sweep - done;
        double next, segment;
        bool last;
        if (sweep >= 0) {
            next = done + QuarterTurn;
            // The 0.01 radian slack makes a sweep that ends within that distance of the next
            // quarter boundary finish in one segment rather than leave a sliver. Example: 180
            // degrees gives a quarter segment, then done = pi/2 and a last segment of the
            // remaining pi/2; 90 degrees gives one segment.
            last = !(next < sweep - 0.01);
            segment = last ? remaining : QuarterSegment;
        } else {
            next = done - QuarterTurn;
            last = !(next > sweep + 0.01);
            segment = last ? remaining : -QuarterSegment;
        }
        AddArcSegment(Center, Radius, s, segment, first);
        if (last)
            break;
        // Each later segment starts where the previous one ended; every segment after the first
        // spans more than 0.01 radians.
        s += segment;
        done = next;
        first = false;
    }
}

void TLumGraphicsPath::ApplyMatrix(const TLumGraphicsMatrix& AMatrix)
{
    // Close records and the start point move too, so a close record keeps
    // carrying its sub-path's start and a later LineTo or ClosePath compares
    // with the transformed start.
    std::vector<TLumGraphicsPathPoint> records = FPoints.ToVector();
    FPoints.Clear();
    for (TLumGraphicsPathPoint& r : records) {
        r.Point = r.Point * AMatrix;
        FPoints.Add(r);
    }
    FStartPoint = FStartPoint * AMatrix;
}

TPointF TLumGraphicsPath::LastPoint() const
{
    // An empty path reports a default TPointF.
    return GetCount() == 0 ? TPointF {} : FPoints.Last().Point;
}

TLumGraphicsPathPoint TLumGraphicsPath::GetPoint(int AIndex) const
{
    // Valid indices run from 0 to GetCount() - 1; others throw.
    if (AIndex < 0 || AIndex >= GetCount())
        throw EArgumentOutOfRangeException(u"Argument out of range");
    return FPoints[AIndex];
}

TRectF TLumGraphicsPath::GetBounds() const
{
    // Starts from the first point rather than from a fixed sentinel, so far
    // away shapes are bounded correctly too.
    TRectF r;
    bool any = false;
    for (const TLumGraphicsPathPoint& p : FPoints) {
        // Close records only repeat a sub-path's start, so they are skipped. Curve control points
        // are included, so the box covers each curve's control hull and may be larger than the
        // curve itself.
        if (p.Kind == gppClose)
            continue;
        if (!any) {
            r = { p.Point.X, p.Point.Y, p.Point.X, p.Point.Y };
            any = true;
            continue;
        }
        r.Left = std::min(r.Left, p.Point.X);
        r.Top = std::min(r.Top, p.Point.Y);
        r.Right = std::max(r.Right, p.Point.X);
        r.Bottom = std::max(r.Bottom, p.Point.Y);
    }
    // A path with no records, or with only close records, gives a default TRectF.
    if (!any)
        return {};
    // A zero or near-zero extent is widened to 0.001: a horizontal line at y = 5 gets Top 5 and
    // Bottom 5.001.
    if (std::fabs(r.Right - r.Left) <= 0.001f)
        r.Right = r.Left + 0.001f;
    if (std::fabs(r.Bottom - r.Top) <= 0.001f)
        r.Bottom = r.Top + 0.001f;
    return r;
}

TPointF TLumGraphicsPath::PointOnBezier(const TPointF& StartPoint, double AX, double BX, double CX, double AY, double BY,
    double CY, double T)
{
    // Evaluates A t^3 + B t^2 + C t + start per axis in double, with the coefficients that
    // CreateBezier computes.
    const double t2 = T * T, t3 = t2 * T;
    return { float(AX * t3 + BX * t2 + CX * T + StartPoint.X), float(AY * t3 + BY * t2 + CY * T + StartPoint.Y) };
}

TLumGraphicsPathPolygon TLumGraphicsPath::CreateBezier(const TLumGraphicsPathCubicBezier& Bezier, int PointCount)
{
    TLumGraphicsPathPolygon result;
    if (PointCount <= 0)
        return result;
    const TPointF &b0 = Bezier[0], &b1 = Bezier[1], &b2 = Bezier[2], &b3 = Bezier[3];
    // Power-basis coefficients per axis: C = 3(P1 - P0), B = 3(P2 - P1) - C, A = P3 - P0 - C - B.
    const double cx = 3.0 * (double(b1.X) - b0.X), bx = 3.0 * (double(b2.X) - b1.X) - cx, ax = double(b3.X) - b0.X - cx - bx;
    const double cy = 3.0 * (double(b1.Y) - b0.Y), by = 3.0 * (double(b2.Y) - b1.Y) - cy, ay = double(b3.Y) - b0.Y - cy - by;
    // Samples at evenly spaced t from 0 toward 1. A count of 1 gives only the start point, and
    // zero or less gives an empty list.
    const double d = PointCount > 1 ? 1.0 / (PointCount - 1) : 0;
    result.reserve(std::size_t(PointCount));
    double t = 0;
    for (int i = 0; i < PointCount; ++i) {
        result.push_back(PointOnBezier(b0, ax, bx, cx, ay, by, cy, t));
        t += d;
    }
    return result;
}

void TLumGraphicsPath::Flatten(float Flatness)
{
    // No area and no point limit are passed, so the result cannot be false and is not needed.
    FlattenRecords(Flatness, nullptr, -1);
}

bool TLumGraphicsPath::FlattenVisible(float Flatness, const TRectF& AVisible, Int64 AMaxPoints)
{
    return FlattenRecords(Flatness, &AVisible, AMaxPoints);
}

bool TLumGraphicsPath::FlattenRecords(float Flatness, const TRectF* AVisible, Int64 AMaxPoints)
{
    if (GetCount() == 0)
        return true;
    // The records are copied and the list cleared, then the path is rebuilt through MoveTo, LineTo
    // and ClosePath, so FStartPoint and FClippable are recomputed as it grows.
    const float f = EffectiveFlatness(Flatness);
    const std::vector<TLumGraphicsPathPoint> records = FPoints.ToVector();
    FPoints.Clear();
    // A negative AMaxPoints means no limit. Once the limit is exceeded the function returns false
    // at once, and the path holds only the records built so far.
    auto fits = [&] { return AMaxPoints < 0 || GetCount() <= AMaxPoints; };
    auto lineTo = [&](const TPointF& P) {
        LineTo(P);
        return fits();
    };
    // c is the current point, which is where the next curve starts.
    TPointF c {};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TLumGraphicsPathPoint& r = records[i];
        switch (r.Kind) {
        case gppMoveTo:
            MoveTo(r.Point);
            c = r.Point;
            break;
        case gppCurveTo:
            // A curve takes this record and the next two as its control points and end point, and
            // consumes all three.
            if (i + 2 < records.size()) {
                const TLumGraphicsPathCubicBezier bezier { c, r.Point, records[i + 1].Point, records[i + 2].Point };
                if (AVisible) {
                    int splits = MaxSplitsPerCurve;
                    if (!FlattenVisibleCurve(bezier, f, *AVisible, 0, splits, lineTo))
                        return false;
                } else {
                    const int k = FlatteningPointCount(bezier, f);
                    if (k > 1) {
                        for (const TPointF& p : CreateBezier(bezier, k))
                            LineTo(p);
                    } else
                        LineTo(bezier[3]);
                }
                c = bezier[3];
                i += 2;
                break;
            }
            // A curve cut short has no shape: its points become lines.
            [[fallthrough]];
        case gppLineTo:
            LineTo(r.Point);
            c = r.Point;
            break;
        case gppClose:
            ClosePath();
            // A following curve starts where the sub-path started.
            c = FStartPoint;
            break;
        }
        if (!fits())
            return false;
    }
    return true;
}

void TLumGraphicsPath::FlattenToPolygon(TLumGraphicsPathPolygon& Polygon, float Flatness) const
{
    // Unlike FlattenRecords this leaves the path untouched. All sub-paths are written one after
    // another into a single polygon with no break between them, and consecutive repeats are
    // dropped.
    Polygon.clear();
    PolygonBuilder out { Polygon };
    const float f = EffectiveFlatness(Flatness);
    const std::vector<TLumGraphicsPathPoint>& records = FPoints.ToVector();
    TPointF c {}, start {};
    // Whether a sub-path is open; one begun without a move starts at its
    // first point, so closing it returns there.
    bool open = false;
    auto begin = [&](const TPointF& P) {
        if (!open)
            start = P;
        open = true;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TLumGraphicsPathPoint& r = records[i];
        switch (r.Kind) {
        case gppMoveTo:
            // A move always begins a new sub-path, so its point becomes start.
            open = false;
            begin(r.Point);
            out.Add(r.Point);
            c = r.Point;
            break;
        case gppCurveTo:
            if (i + 2 < records.size()) {
                const TLumGraphicsPathCubicBezier bezier { c, r.Point, records[i + 1].Point, records[i + 2].Point };
                // A curve right after a close begins a new sub-path at its start point c.
                begin(c);
                const int k = FlatteningPointCount(bezier, f);
                if (k > 1) {
                    for (const TPointF& p : CreateBezier(bezier, k))
                        out.Add(p);
                } else {
                    // Too short to sample: only the segment from c to the end point is added, and
                    // c is dropped if it repeats the last point.
                    out.Add(c);
                    out.Add(bezier[3]);
                }
                c = bezier[3];
                i += 2;
                break;
            }
            [[fallthrough]];
        case gppLineTo:
            begin(r.Point);
            out.Add(r.Point);
            c = r.Point;
            break;
        case gppClose:
            // Closing returns to the sub-path's start and marks it finished, so the next line or
            // curve begins a new sub-path at its own first point.
            out.Add(start);
            c = start;
            open = false;
            break;
        }
    }
}

bool TLumGraphicsPath::IsPointVisible(const TPointF& P) const
{
    TLumGraphicsPathPolygon polygon;
    // Even-odd test against the path flattened with 0.25 units per segment.
    FlattenToPolygon(polygon, 0.25f);
    return PointInPolygon(P, polygon);
}

bool TLumGraphicsPath::IsRectVisible(const TRectF& R) const
{
    // Written negated so that empty, inverted and NaN rectangles all give false.
    if (!(R.Right > R.Left && R.Bottom > R.Top))
        return false;
    TLumGraphicsPathPolygon polygon;
    FlattenToPolygon(polygon, 0.25f);
    if (polygon.empty())
        return false;
    // First test: any polygon vertex inside the half-open rectangle.
    for (const TPointF& p : polygon)
        if (VertexInRect(p, R))
            return true;
    // No vertex inside: the shape still overlaps when an edge (the closing
    // one included) crosses the rectangle or the rectangle lies inside it.
    for (std::size_t i = 0; i < polygon.size(); ++i)
        if (SegmentMeetsRect(polygon[i], polygon[(i + 1) % polygon.size()], R))
            return true;
    // Last case: the rectangle may lie wholly inside the shape, so its centre is tested.
    return PointInPolygon({ (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2 }, polygon);
}

bool PointInPolygon(const TPointF& P, const TLumGraphicsPathPolygon& Polygon)
{
    if (Polygon.empty())
        return false;
    // Points outside the polygon's bounding box are rejected before the crossing count.
    float l = Polygon[0].X, r = l, t = Polygon[0].Y, b = t;
    for (const TPointF& v : Polygon) {
        l = std::min(l, v.X);
        r = std::max(r, v.X);
        t = std::min(t, v.Y);
        b = std::max(b, v.Y);
    }
    if (!(P.X >= l && P.X <= r && P.Y >= t && P.Y <= b))
        return false;
    // Casts a ray toward +x and flips inside for each edge it crosses. The half-open test on y
    // counts a vertex on the ray once, and j trailing i includes the edge from the last vertex
    // back to the first. Example: square (0,0), (10,0), (10,10), (0,10) and P = (5,5): only the
    // right edge's crossing at x = 10 lies beyond 5, so one flip gives true.
    bool inside = false;
    const double x = P.X, y = P.Y;
    std::size_t j = Polygon.size() - 1;
    for (std::size_t i = 0; i < Polygon.size(); j = i++) {
        const double xi = Polygon[i].X, yi = Polygon[i].Y, xj = Polygon[j].X, yj = Polygon[j].Y;
        if ((yi <= y) != (yj <= y) && yj != yi) {
            const double xCross = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (x < xCross)
                inside = !inside;
        }
    }
    return inside;
}

TRectF CopyRectF(const TRectF& R) { return R; }
