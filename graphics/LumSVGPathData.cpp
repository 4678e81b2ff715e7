/*
 * Turns SVG attribute text into geometry: transform lists into one matrix, path data into
 * sub-paths, arc commands into cubic curves and point lists into polylines. Path data first goes
 * through SplitPathData, which cuts the text at command letters, tokenises each command's
 * parameters with TokenizePathCommand and gives every whole parameter group its own command (extra
 * moveto groups become lineto). PathDataBuilder then walks that token list, carrying the current
 * point, the sub-path start and the last control point from one command to the next. Each M opens
 * a new path in the caller's list; commands before the first M only move the current point.
 */
#include "graphics/LumSVGPathData.h"

#include <cmath>
#include <numbers>

#include "platform/rtl/SysUtils.h"

namespace {


// Only these four characters count as blanks here; BuildPointsPath instead splits on every
// character up to a space.
bool IsBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

// E is not among these letters, so an exponent never ends a command's parameters in SplitPathData.
bool IsCommandLetter(Char C)
{
    switch (AsciiUpper(C)) {
    case u'M':
    case u'L':
    case u'H':
    case u'V':
    case u'C':
    case u'S':
    case u'Q':
    case u'T':
    case u'A':
    case u'Z': return true;
    default: return false;
    }
}

// Parameters in one group of a command; 0 for Z, which takes none.
std::size_t GroupSize(Char ACommand)
{
    // For A the seven are rx, ry, rotation, large-arc flag, sweep flag and the end point's x and
    // y.
    switch (AsciiUpper(ACommand)) {
    case u'A': return 7;
    case u'C': return 6;
    case u'Q':
    case u'S': return 4;
    case u'L':
    case u'M':
    case u'T': return 2;
    case u'H':
    case u'V': return 1;
    default: return 0;
    }
}

// A number in the invariant syntax that fits a Single.
bool ReadNumber(StringView AText, float& AValue)
{
    // The text is read as a double and then narrowed: "1e39" is out of float range and turns into
    // infinity, so it is refused and AValue keeps its old value, as it does for NaN.
    double v = 0;
    if (!TryStrToFloat(AText, v, InvariantFormatSettings()))
        return false;
    const float f = float(v);
    if (!std::isfinite(f))
        return false;
    AValue = f;
    return true;
}

// Unreadable or out-of-range text counts as 0.
float NumberOrZero(StringView AText)
{
    float v = 0;
    return ReadNumber(AText, v) ? v : 0;
}

// ---- transforms ----

// An angle in radians: "deg" or no unit means degrees.
double ReadAngle(const String& AText)
{
    StringView s = AText;
    double perUnit = std::numbers::pi / 180;
    auto strip = [&s](StringView unit) {
        if (s.size() >= unit.size() && s.substr(s.size() - unit.size()) == unit) {
            s.remove_suffix(unit.size());
            return true;
        }
        return false;
    };
    // "grad" must be tried before "rad" because it ends in "rad": "100grad" is 100 x pi/200 =
    // pi/2, while stripping only "rad" would leave the unreadable "100g" and give 0. An unknown
    // unit also leaves unreadable text, so the angle becomes 0.
    if (strip(u"deg"))
        perUnit = std::numbers::pi / 180;
    else if (strip(u"grad"))
        perUnit = std::numbers::pi / 200;
    else if (strip(u"rad"))
        perUnit = 1;
    return NumberOrZero(s) * perUnit;
}

// Commas and blanks both separate, and runs of them give no empty arguments: "10, ,20" is {"10",
// "20"}. A minus does not separate here, so "10-5" is one argument that reads as 0.
std::vector<String> TransformArguments(StringView AText)
{
    std::vector<String> args;
    String current;
    for (Char ch : AText) {
        if (ch == u',' || IsBlank(ch)) {
            if (!current.empty())
                args.push_back(std::move(current));
            current.clear();
        } else
            current += ch;
    }
    if (!current.empty())
        args.push_back(std::move(current));
    return args;
}

// An unknown name or a wrong argument count yields the identity, so that function leaves the
// list's result unchanged.
TLumGraphicsMatrix TransformFunction(const String& AName, const std::vector<String>& AArgs)
{
    const std::size_t n = AArgs.size();
    auto arg = [&AArgs](std::size_t i) { return NumberOrZero(AArgs[i]); };
    TLumGraphicsMatrix f = MatrixIdentity();
    if (AName == u"matrix") {
        // With a row-vector point this gives x' = a x + c y + e and y' = b x + d y + f for
        // matrix(a, b, c, d, e, f).
        if (n == 6) {
            f.m11 = arg(0);
            f.m12 = arg(1);
            f.m21 = arg(2);
            f.m22 = arg(3);
            f.m31 = arg(4);
            f.m32 = arg(5);
        }
    } else if (AName == u"translate") {
        // One argument: translate moves only in x, while scale applies the same factor to both
        // axes.
        if (n == 1 || n == 2)
            f = MatrixCreateTranslation(arg(0), n == 2 ? arg(1) : 0);
    } else if (AName == u"scale") {
        if (n == 1 || n == 2)
            f = MatrixCreateScaling(arg(0), n == 2 ? arg(1) : arg(0));
    } else if (AName == u"rotate") {
        // The point is moved so the centre is at the origin, rotated, then moved back; rotate(90,
        // 10, 0) keeps (10, 0) fixed. Two arguments are refused.
        if (n == 1 || n == 3) {
            const float cx = n == 3 ? arg(1) : 0, cy = n == 3 ? arg(2) : 0;
            f = MatrixCreateTranslation(-cx, -cy) * MatrixCreateRotation(float(ReadAngle(AArgs[0])))
                * MatrixCreateTranslation(cx, cy);
        }
    } else if (AName == u"skewX") {
        if (n == 1)
            f.m21 = float(std::tan(ReadAngle(AArgs[0])));
    } else if (AName == u"skewY") {
        if (n == 1)
            f.m12 = float(std::tan(ReadAngle(AArgs[0])));
    }
    return f;
}

// ---- path data ----

void AddPathNumber(std::vector<String>& ATokens, String& ACurrent)
{
    // An empty number adds no token, so runs of separators never produce empty tokens.
    if (!ACurrent.empty())
        ATokens.push_back(std::move(ACurrent));
    ACurrent.clear();
}

TPointF Reflect(const TPointF& APoint, const TPointF& ACenter)
{
    // Mirrors the point through the centre: (1, 2) about (3, 3) gives (5, 4).
    return { 2 * ACenter.X - APoint.X, 2 * ACenter.Y - APoint.Y };
}

// The point two thirds of the way from A to B.
TPointF TwoThirds(const TPointF& A, const TPointF& B)
{
    // For A = (0, 0) and B = (3, 6) this gives (2, 4); QuadraticTo uses it for both handles, which
    // reproduces the quadratic exactly.
    return { A.X + 2 * (B.X - A.X) / 3, A.Y + 2 * (B.Y - A.Y) / 3 };
}

// Walks the token list, drawing into the active sub-path.
class PathDataBuilder {
public:
    explicit PathDataBuilder(TLumGraphicsSVGElementPathList& APaths) : FPaths(APaths) { }

    // Each command here carries exactly one parameter group, because SplitPathData emits only
    // whole groups, and only Z comes with none. FSlots is never cleared, so a slot a command does
    // not fill keeps the value of an earlier one. FPrevious is updated after Execute, so S and T
    // see the command before them.
    void Run(const std::vector<String>& ATokens)
    {
        std::size_t i = 0;
        while (i < ATokens.size()) {
            const String& token = ATokens[i++];
            if (token.size() != 1 || !IsCommandLetter(token[0]))
                continue;
            const Char command = token[0];
            for (std::size_t slot = 0; i < ATokens.size() && !IsCommand(ATokens[i]); ++i, ++slot)
                ReadParameter(command, slot, ATokens[i]);
            Execute(command);
            FPrevious = command;
        }
    }

private:
    static bool IsCommand(const String& AToken) { return AToken.size() == 1 && IsCommandLetter(AToken[0]); }

    // An unreadable number keeps the slot's previous value.
    void ReadParameter(Char ACommand, std::size_t ASlot, const String& AToken)
    {
        if (ASlot >= std::size(FSlots))
            return;
        // Slots 3 and 4 of an arc are its flags: any non-zero integer becomes 1, while a token
        // that is not an integer, such as "0.5", keeps the earlier flag.
        if (AsciiUpper(ACommand) == u'A' && (ASlot == 3 || ASlot == 4)) {
            Integer flag = 0;
            if (TryStrToInt(AToken, flag))
                FSlots[ASlot] = float(flag != 0);
            return;
        }
        ReadNumber(AToken, FSlots[ASlot]);
    }

    TPointF PointAt(std::size_t ASlot, bool ARelative) const
    {
        // For lowercase commands the pair is an offset: "l 5 0" from (10, 10) reaches (15, 10).
        return { FSlots[ASlot] + (ARelative ? FCurrent.X : 0), FSlots[ASlot + 1] + (ARelative ? FCurrent.Y : 0) };
    }

    bool PreviousIn(const char16_t* ALetters) const
    {
        // Exactly four letters are searched, so every caller passes a four-letter string; 0 means
        // no command has run yet.
        return FPrevious != 0 && std::char_traits<char16_t>::find(ALetters, 4, FPrevious) != nullptr;
    }

    // A quadratic curve as the cubic curve of the same shape.
    void QuadraticTo(const TPointF& AControl, const TPointF& AEnd)
    {
        // Before the first M there is no path, so nothing is drawn, but the current point and
        // control point still advance.
        if (FPath)
            FPath->CurveTo(TwoThirds(FCurrent, AControl), TwoThirds(AEnd, AControl), AEnd);
        FControl = AControl;
        FCurrent = AEnd;
    }

    void CubicTo(const TPointF& AControl1, const TPointF& AControl2, const TPointF& AEnd)
    {
        if (FPath)
            FPath->CurveTo(AControl1, AControl2, AEnd);
        FControl = AControl2;
        FCurrent = AEnd;
    }

    void LineTo(const TPointF& P)
    {
        if (FPath)
            FPath->LineTo(P);
        FCurrent = P;
    }

    void Execute(Char ACommand)
    {
        // Lowercase letters, which mark relative commands, all have codes at or above 'a'; the
        // uppercase ones lie below it.
        const bool rel = ACommand >= u'a';
        switch (AsciiUpper(ACommand)) {
        case u'M': {
            const TPointF p = PointAt(0, rel);
            // Every moveto starts a separate path object, so a single d attribute can yield
            // several entries in FPaths.
            FPath = new TLumGraphicsPath;
            FPaths.Add(FPath);
            FPath->MoveTo(p);
            FCurrent = FSubPathStart = p;
            break;
        }
        case u'L': LineTo(PointAt(0, rel)); break;
        // H and V read slot 0 alone and keep the other coordinate of the current point.
        case u'H': LineTo({ FSlots[0] + (rel ? FCurrent.X : 0), FCurrent.Y }); break;
        case u'V': LineTo({ FCurrent.X, FSlots[0] + (rel ? FCurrent.Y : 0) }); break;
        case u'C': CubicTo(PointAt(0, rel), PointAt(2, rel), PointAt(4, rel)); break;
        case u'S': {
            // The reflected handle only continues a cubic curve.
            const TPointF first = PreviousIn(u"CcSs") ? Reflect(FControl, FCurrent) : FCurrent;
            CubicTo(first, PointAt(0, rel), PointAt(2, rel));
            break;
        }
        case u'Q': QuadraticTo(PointAt(0, rel), PointAt(2, rel)); break;
        case u'T': {
            // After T, FControl holds the reflected point, so a chain of T commands keeps
            // reflecting: Q with control (5, 0) to (10, 0), then T, uses control (15, 0).
            const TPointF control = PreviousIn(u"QqTt") ? Reflect(FControl, FCurrent) : FCurrent;
            QuadraticTo(control, PointAt(0, rel));
            break;
        }
        case u'A': {
            // Lines and arcs leave FControl stale, but PreviousIn stops S and T from reflecting it
            // after them.
            const TPointF end = PointAt(5, rel);
            if (FPath)
                AddArcSegments(*FPath, FCurrent, std::fabs(FSlots[0]), std::fabs(FSlots[1]), FSlots[2], FSlots[3] != 0,
                    FSlots[4] != 0, end);
            FCurrent = end;
            break;
        }
        // The current point returns to the sub-path start, so a relative command after Z is
        // measured from there; without a new M it draws into the same path object.
        case u'Z':
            if (FPath)
                FPath->ClosePath();
            FCurrent = FSubPathStart;
            break;
        default: break;
        }
    }

    TLumGraphicsSVGElementPathList& FPaths;
    TLumGraphicsPath* FPath { nullptr };
    TPointF FCurrent {};
    TPointF FSubPathStart {};
    // The last control point, reflected by S and T.
    TPointF FControl {};
    Char FPrevious { 0 };
    float FSlots[7] {};
};

} // namespace

TLumGraphicsMatrix ParseTransform(const std::optional<String>& AText)
{
    // An absent attribute gives MatrixEmpty, which callers can tell apart from the identity
    // returned for present text that is empty or unreadable.
    if (!AText)
        return MatrixEmpty();
    TLumGraphicsMatrix m = MatrixIdentity();
    // The text is walked once: each function starts where the last one's
    // ")" left off, so a long list costs its length, not its square.
    const StringView text = *AText;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find(u'(', at);
        // Parsing stops at the first function missing "(" or ")", and any text after the last ")"
        // is ignored.
        if (open == StringView::npos)
            break;
        const std::size_t close = text.find(u')', open);
        if (close == StringView::npos)
            break;
        // Functions may be separated by blanks and a comma.
        String name = Trim(text.substr(at, open - at));
        // Only one leading comma is dropped: in "translate(1) , scale(2)" the second name trims to
        // "scale".
        if (!name.empty() && name[0] == u',')
            name = Trim(StringView(name).substr(1));
        const std::vector<String> args = TransformArguments(text.substr(open + 1, close - open - 1));
        // The rightmost function of a list acts on the point first.
        m = TransformFunction(name, args) * m;
        at = close + 1;
    }
    return m;
}

std::vector<String> TokenizePathCommand(Char /*ACommand*/, const String& AParameters)
{
    std::vector<String> tokens;
    String current;
    bool hasPoint = false, hasExponent = false;
    auto startNumber = [&](Char ch) {
        AddPathNumber(tokens, current);
        current = String(1, ch);
        hasPoint = ch == u'.';
        hasExponent = ch == u'e' || ch == u'E';
    };
    for (Char ch : AParameters) {
        if (IsBlank(ch)) {
            AddPathNumber(tokens, current);
            hasPoint = hasExponent = false;
        } else if (ch == u'+' || ch == u'-') {
            // A sign is the exponent's only right after its letter.
            if (!current.empty() && (current.back() == u'e' || current.back() == u'E'))
                current += ch;
            else
                startNumber(ch);
        } else if (ch == u'.') {
            if (hasPoint || hasExponent)
                startNumber(ch);
            else {
                current += ch;
                hasPoint = true;
            }
        } else if (ch >= u'0' && ch <= u'9')
            current += ch;
        else if (ch == u'e' || ch == u'E') {
            if (hasExponent)
                startNumber(ch);
            else {
                current += ch;
                hasExponent = true;
            }
        }
    }
    AddPathNumber(tokens, current);
    return tokens;
}

namespace {

// SplitImplicitCommands appending to AOut, taking the parameters over.
void AppendImplicitCommands(Char ACommand, std::vector<String>&& AParameters, std::vector<String>& AOut)
{
    // Parameters are cut into whole groups, and a trailing partial group is dropped: "M 1 2 3 4 5"
    // gives M 1 2 and L 3 4, and a command with fewer numbers than one group yields nothing. Z is
    // emitted alone and any numbers after it are discarded.
    const std::size_t group = GroupSize(ACommand);
    if (group == 0) {
        AOut.emplace_back(1, ACommand);
        return;
    }
    const std::size_t groups = AParameters.size() / group;
    for (std::size_t g = 0; g < groups; ++g) {
        Char letter = ACommand;
        // Pairs after the first of a moveto are lines; the letter's case is kept, so they stay
        // relative or absolute.
        if (g > 0 && ACommand == u'M')
            letter = u'L';
        else if (g > 0 && ACommand == u'm')
            letter = u'l';
        AOut.emplace_back(1, letter);
        for (std::size_t i = g * group; i < (g + 1) * group; ++i)
            AOut.push_back(std::move(AParameters[i]));
    }
}

} // namespace

std::vector<String> SplitImplicitCommands(Char ACommand, const std::vector<String>& AParameters)
{
    std::vector<String> out;
    // The const input cannot be moved from, so it is copied once and the copy's strings are moved
    // into out.
    AppendImplicitCommands(ACommand, std::vector<String>(AParameters), out);
    return out;
}

std::vector<String> SplitPathData(const String& AText)
{
    // Commas become blanks, so "M0,0L10,0" splits into "M", "0", "0", "L", "10", "0".
    String text = AText;
    for (Char& ch : text)
        if (ch == u',')
            ch = u' ';
    std::vector<String> out;
    std::size_t p = 0;
    while (p < text.size()) {
        // The first character opens the first command whatever it is; one
        // that is no command letter is skipped with its parameters.
        const Char command = text[p];
        std::size_t q = p + 1;
        while (q < text.size() && !IsCommandLetter(text[q]))
            ++q;
        if (IsCommandLetter(command)) {
            const String params = Trim(StringView(text).substr(p + 1, q - p - 1));
            AppendImplicitCommands(command, TokenizePathCommand(command, params), out);
        }
        p = q;
    }
    return out;
}

void BuildPathData(const String& AData, TLumGraphicsSVGElementPathList& APaths)
{
    // New sub-paths are appended after any paths APaths already holds.
    PathDataBuilder(APaths).Run(SplitPathData(AData));
}

void AddArcSegments(TLumGraphicsPath& APath, const TPointF& AStart, float ARadiusX, float ARadiusY, float ARotation,
    bool ALargeArc, bool ASweep, const TPointF& AEnd)
{
    // Equal end points draw nothing, and a zero radius makes the arc a straight line.
    if (AStart == AEnd)
        return;
    if (ARadiusX == 0 || ARadiusY == 0) {
        APath.AddLine(AStart, AEnd);
        return;
    }
    const double x1 = AStart.X, y1 = AStart.Y, x2 = AEnd.X, y2 = AEnd.Y;
    double rx = std::fabs(double(ARadiusX)), ry = std::fabs(double(ARadiusY));
    const double phi = ARotation * std::numbers::pi / 180, cphi = std::cos(phi), sphi = std::sin(phi);
    // Half the chord, rotated into the frame of the unrotated ellipse.
    const double dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
    const double x1p = cphi * dx2 + sphi * dy2, y1p = -sphi * dx2 + cphi * dy2;

    // The centre, with radii too small for the chord scaled up to fit it.
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double n = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    double factor = 0;
    // A negative n means the radii cannot span the chord, so they are scaled by the square root of
    // x1p²/rx² + y1p²/ry²; the factor stays 0 and the centre is the chord's midpoint. From (0, 0)
    // to (10, 0) with radius 1, n is -24, the scale is 5 and the centre is (5, 0).
    if (n < 0) {
        const double scale = std::sqrt(1 - n / (rx2 * ry2));
        rx *= scale;
        ry *= scale;
    } else {
        const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
        factor = denominator > 0 ? std::sqrt(n / denominator) : 0;
        // The two flags choose between the two possible centres; when they are equal the negative
        // root is used.
        if (ALargeArc == ASweep)
            factor = -factor;
    }
    const double cxp = factor * rx * y1p / ry, cyp = -factor * ry * x1p / rx;
    const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2, cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2;

    auto wrap = [](double a) {
        a = std::fmod(a, 2 * std::numbers::pi);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    };
    // The start and end angles are taken on the unit circle after dividing out the radii; the
    // sweep is wrapped to [0, 2pi), then made negative when the sweep flag is clear.
    const double ua = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
    const double va = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
    const double theta1 = wrap(ua);
    double dtheta = wrap(va - ua);
    if (!ASweep && dtheta > 0)
        dtheta -= 2 * std::numbers::pi;

    auto pointAt = [&](double t) {
        return TPointF(float(cx + cphi * rx * std::cos(t) - sphi * ry * std::sin(t)),
            float(cy + sphi * rx * std::cos(t) + cphi * ry * std::sin(t)));
    };
    // This is the derivative of pointAt, so its length scales with the radii.
    auto tangentAt = [&](double t) {
        return std::pair<double, double>(-cphi * rx * std::sin(t) - sphi * ry * std::cos(t),
            -sphi * rx * std::sin(t) + cphi * ry * std::cos(t));
    };

    // Quarter turns at most per curve; the small allowance keeps an exact
    // half turn at two curves despite rounding.
    const int segments = int(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1E-9));
    // An exact half turn gives pi / (pi/2) = 2, and the allowance stops rounding just above 2 from
    // adding a third curve.
    if (segments <= 0) {
        APath.AddLine(AStart, AEnd);
        return;
    }
    const double delta = dtheta / segments;
    // This equals 4/3 tan(delta/4), the handle length per radian for a curve spanning delta; a
    // quarter turn gives about 0.5523. A negative delta also flips the sign, so the handles still
    // point along the arc.
    const double t = 8.0 / 3.0 * std::pow(std::sin(delta / 4), 2) / std::sin(delta / 2);
    for (int i = 0; i < segments; ++i) {
        const double a = theta1 + i * delta, b = a + delta;
        const TPointF s = pointAt(a), e = pointAt(b);
        const auto [tax, tay] = tangentAt(a);
        const auto [tbx, tby] = tangentAt(b);
        // On a path that already has points, the first curve is joined from the current end point
        // by a line; for the curves after it, s equals the previous end point, so the join has
        // zero length.
        if (APath.GetCount() == 0)
            APath.MoveTo(s);
        else
            APath.LineTo(s);
        APath.CurveTo({ float(s.X + t * tax), float(s.Y + t * tay) }, { float(e.X - t * tbx), float(e.Y - t * tby) }, e);
    }
}

void BuildPointsPath(const String& APoints, bool AClose, TLumGraphicsSVGElementPathList& APaths)
{
    // A minus starts a new value unless it is an exponent's sign.
    String text;
    for (Char ch : APoints) {
        // A comma also becomes a blank, so "10-5,3" reads as 10, -5 and 3.
        if (ch == u'-' && !(!text.empty() && (text.back() == u'e' || text.back() == u'E')))
            text += u' ';
        text += ch == u',' ? u' ' : ch;
    }
    std::vector<float> values;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] <= u' ')
            ++p;
        std::size_t q = p;
        while (q < text.size() && text[q] > u' ')
            ++q;
        if (q > p)
            values.push_back(NumberOrZero(StringView(text).substr(p, q - p)));
        p = q;
    }
    // With an odd count of numbers no path is added at all.
    if (values.size() % 2 != 0)
        return;
    auto* path = new TLumGraphicsPath;
    APaths.Add(path);
    // Each point is joined to the one before it; a single point gives a path with no lines, and
    // that path is not closed.
    for (std::size_t i = 2; i + 1 < values.size(); i += 2)
        path->AddLine({ values[i - 2], values[i - 1] }, { values[i], values[i + 1] });
    if (AClose && path->GetCount() > 0)
        path->ClosePath();
}
