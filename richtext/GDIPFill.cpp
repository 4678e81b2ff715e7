/*
 * Draws a configurable fill into a rectangle of a graphics object, and keeps its settings in ini
 * files and on the clipboard. Fill is the entry point: it resolves the opacities, lets DrawShadow
 * shrink the rectangle, and paints the background through DrawBackGround. That background is one
 * area, or an upper half and a mirrored lower half, each painted by DrawGradientBackGround or
 * DrawRadialShape. Fill then paints pictures, border, glow and focus rectangle, and returns the
 * shrunken rectangle. Picture changes and bulk loads report through Changed, which stays silent
 * while FUpdateCount is above zero. Pictures travel as hexadecimal text: under a size key in ini
 * files, and through temporary persistence hooks on the clipboard.
 */
#include "richtext/GDIPFill.h"

#include <algorithm>
#include <cstring>

#include "foundation/LumPersistence.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Clipboard.h"

using namespace LumGDIP;

// The property list of TGDIPFill, where QT_PROP_T entries also give a type name. IsFillPicture
// compares property names with the strings Picture and BackGroundPicture, which match two entries
// here, so those names must change together.
QT_PUBLISHED(TGDIPFill, QT_PROP_T(Color, u"TColor"), QT_PROP_T(ColorTo, u"TColor"),
    QT_PROP_T(ColorMirror, u"TColor"), QT_PROP_T(ColorMirrorTo, u"TColor"), QT_PROP(GradientType),
    QT_PROP(GradientMirrorType), QT_PROP_T(HatchStyle, u"HatchStyle"), QT_PROP_T(HatchStyleMirror, u"HatchStyle"),
    QT_PROP(BackGroundPictureAspectRatio), QT_PROP(BackGroundPictureMode), QT_PROP(BackGroundPicture),
    QT_PROP(BackGroundPicturePosition), QT_PROP(BackGroundPictureLeft), QT_PROP(BackGroundPictureTop),
    QT_PROP(BackGroundPictureAspectMode), QT_PROP(Picture), QT_PROP(PicturePosition), QT_PROP(PictureLeft),
    QT_PROP(PictureTop), QT_PROP(PictureSize), QT_PROP(PictureWidth), QT_PROP(PictureHeight),
    QT_PROP(PictureAspectRatio), QT_PROP(PictureAspectMode), QT_PROP(Opacity), QT_PROP(OpacityTo),
    QT_PROP(OpacityMirror), QT_PROP(OpacityMirrorTo), QT_PROP_T(BorderColor, u"TColor"), QT_PROP(BorderOpacity),
    QT_PROP(BorderWidth), QT_PROP(Rounding), QT_PROP(RoundingType), QT_PROP_T(ShadowColor, u"TColor"),
    QT_PROP(ShadowOffset), QT_PROP(ShadowType), QT_PROP(Angle), QT_PROP(Glow), QT_PROP_T(GlowGradientColor, u"TColor"),
    QT_PROP_T(GlowRadialColor, u"TColor"))

namespace {

// Smoothing modes handed to SetSmoothingMode: the first around rounded gradients, the second
// around the dotted focus rectangle.
constexpr int SmoothingAntiAlias = 4;
constexpr int SmoothingNone = 3;

// An opacity argument of 255 means use the property: Fill(g, r, 255, 128, ...) takes
// FBorderOpacity for the border and 128 for the start colour.
Byte Effective(Byte argument, Byte property) { return argument == 255 ? property : argument; }

// Shrinks by d on every side without clamping: {10, 10, 100, 50} inset by 2 gives {12, 12, 96,
// 46}, and a width of 3 inset by 2 gives -1.
TGPRectF Inset(const TGPRectF& r, float d) { return { r.X + d, r.Y + d, r.Width - 2 * d, r.Height - 2 * d }; }

// Restores the smoothing mode of a graphics object when the scope ends.
class TSmoothingScope {
public:
    // The old mode is read before the new one is set, so the destructor can put it back.
    TSmoothingScope(TGPGraphics* g, int mode) : FGraphics(g), FOld(g->GetSmoothingMode()) { g->SetSmoothingMode(mode); }
    // Runs on every exit from the scope, an exception included.
    ~TSmoothingScope() { FGraphics->SetSmoothingMode(FOld); }
    TSmoothingScope(const TSmoothingScope&) = delete;
    TSmoothingScope& operator=(const TSmoothingScope&) = delete;

private:
    TGPGraphics* FGraphics;
    int FOld;
};

// The ordinal read from an ini key when it names a value of the enumeration
// [0, count); anything else keeps the current value.
template<class E>
E ReadOrdinal(TCustomIniFile& ini, const String& section, const String& key, E current, int count)
{
    // ReadInteger returns current for a missing key, so a missing key and an out-of-range value
    // both keep the field.
    const Integer v = ini.ReadInteger(section, key, Integer(current));
    // With count 2, a stored 1 gives E(1), while -1 or 5 keep current.
    return v >= 0 && v < count ? E(v) : current;
}

Byte ReadByte(TCustomIniFile& ini, const String& section, const String& key, Byte current)
{
    // Same rule for bytes: 0 to 255 is taken, -1 or 300 keeps current.
    const Integer v = ini.ReadInteger(section, key, current);
    return v >= 0 && v <= 255 ? Byte(v) : current;
}

// Writes the picture's saved bytes as hex text under key, and that text's length (twice the byte
// count) under sizeKey; an empty picture writes an empty string and a length of 0.
void SavePictureHex(TCustomIniFile& ini, const String& section, const String& key, const String& sizeKey,
    TLumGDIPPicture* picture)
{
    TMemoryStream stream;
    if (!picture->GetEmpty())
        picture->SaveToStream(stream);
    stream.SetPosition(0);
    TBytes bytes(std::size_t(stream.GetSize()));
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), int(bytes.size()));
    const String hex = BytesToHex(bytes);
    ini.WriteString(section, key, hex);
    ini.WriteInteger(section, sizeKey, Integer(hex.size()));
}

// The reverse of SavePictureHex; the stream is rewound before the picture reads it.
void LoadPictureHex(TCustomIniFile& ini, const String& section, const String& key, const String& sizeKey,
    TLumGDIPPicture* picture)
{
    const Integer size = ini.ReadInteger(section, sizeKey, 0);
    // A missing, zero or negative size leaves the picture as it is, so an empty picture saved to
    // the file does not clear one already loaded.
    if (size <= 0)
        return;
    // The stored length only limits the read: it never reaches past the text.
    const String text = ini.ReadString(section, key, u"");
    // A size of 8 with 10 characters stored reads the first 8; a size of 20 still reads only the
    // 10.
    const String hex = text.substr(0, std::min<std::size_t>(text.size(), std::size_t(size)));
    // An odd-length or non-hex slice throws EConvertError out of this function.
    const TBytes bytes = HexToBytes(hex);
    TMemoryStream stream;
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), int(bytes.size()));
    stream.SetPosition(0);
    picture->LoadFromStream(stream);
}

} // namespace

// ---- helpers ----

TGPGraphicsPath* CreateRoundRectangle(const TGPRectF& R, float Radius, TFillRoundingType RoundingType)
{
    // Returns a new path the caller owns; every caller here wraps it in a unique_ptr.
    auto* path = new TGPGraphicsPath();
    const float x = R.X, y = R.Y, w = R.Width, h = R.Height;
    // The radius is capped at half the smaller side: a 40 by 20 rectangle with Radius 15 gets r =
    // 10, so its short sides become half circles.
    float r = std::min(Radius, std::min(w, h) / 2);
    // The negated test also sends a NaN radius to the plain rectangle; zero and negative radii
    // land here too.
    if (!(r > 0) || RoundingType == rtNone) {
        path->AddRectangle(R);
        return path;
    }
    // Which corners are rounded: rtTop rounds top-left and top-right, rtLeft top-left and
    // bottom-left, rtBoth all four.
    const bool tl = RoundingType == rtTop || RoundingType == rtBoth || RoundingType == rtLeft;
    const bool tr = RoundingType == rtTop || RoundingType == rtBoth || RoundingType == rtRight;
    const bool br = RoundingType == rtBottom || RoundingType == rtBoth || RoundingType == rtRight;
    const bool bl = RoundingType == rtBottom || RoundingType == rtBoth || RoundingType == rtLeft;
    const float d = 2 * r;
    // A square corner gets radius 0, so its two edges run right up to the corner point.
    const float rtl = tl ? r : 0, rtr = tr ? r : 0, rbr = br ? r : 0, rbl = bl ? r : 0;
    // Consecutive segments of one figure are joined, so a square corner is
    // simply where two edges meet.
    path->AddLine(x + rtl, y, x + w - rtr, y);
    // Each arc takes its bounding square and a start and sweep in degrees; 270 with a sweep of 90
    // is the top-right quarter, traced clockwise.
    if (tr)
        path->AddArc(x + w - d, y, d, d, 270, 90);
    path->AddLine(x + w, y + rtr, x + w, y + h - rbr);
    if (br)
        path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path->AddLine(x + w - rbr, y + h, x + rbl, y + h);
    if (bl)
        path->AddArc(x, y + h - d, d, d, 90, 90);
    path->AddLine(x, y + h - rbl, x, y + rtl);
    if (tl)
        path->AddArc(x, y, d, d, 180, 90);
    // Closing joins the last segment back to the start of the first line.
    path->CloseFigure();
    return path;
}

// Decodes two characters per byte, high digit first; an empty text gives no bytes.
TBytes HexToBytes(StringView Text)
{
    // Odd length is rejected before any byte is decoded.
    if (Text.size() % 2 != 0)
        throw EConvertError(u"No Hex-Number");
    TBytes bytes(Text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigitValue(Text[2 * i]), lo = HexDigitValue(Text[2 * i + 1]);
        // A negative result marks a character that is not a hex digit.
        if (hi < 0 || lo < 0)
            throw EConvertError(u"No Hex-Number");
        // "A7" gives 10 * 16 + 7 = 167.
        bytes[i] = Byte(hi * 16 + lo);
    }
    return bytes;
}

// Encodes each byte as two upper-case digits, high nibble first: 167 gives "A7", and no bytes give
// an empty string.
String BytesToHex(const TBytes& Bytes)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    String s;
    s.reserve(Bytes.size() * 2);
    for (Byte b : Bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

UINT GDIPFillClipboardFormat()
{
    // The function-local static registers the format on the first call only; later calls return
    // the same identifier, and C++ makes that first initialisation thread-safe.
    static const UINT format = RegisterClipboardFormat(u"GDI+ Fill");
    return format;
}

namespace {
// Registered when the module is initialised, as the format's users expect.
[[maybe_unused]] const UINT RegisteredAtStartUp = GDIPFillClipboardFormat();
} // namespace

// Places a pw by ph picture in R by Position; tiled and stretched do their own drawing, every
// other position draws at pw by ph.
void DrawFillPicture(TGPGraphics* Graphics, TLumGDIPPicture* Picture, const TGPRectF& R, float pw, float ph,
    TFillPicturePosition Position, bool AspectRatio, TPictureMode AspectMode, float CustomX, float CustomY)
{
    // Null graphics, a null picture or an empty one: nothing is drawn.
    if (!Graphics || !Picture || Picture->GetEmpty())
        return;
    const float l = R.X, t = R.Y, r = R.X + R.Width, b = R.Y + R.Height;
    // Centring halves whole pixels towards zero.
    auto half = [](float v) { return float(int(v) / 2); };
    float x = l, y = t;
    switch (Position) {
    case ppTopLeft: break;
    case ppTopCenter: x = l + half(R.Width - pw); break;
    // Right-aligned positions start at r - pw, left of l when the picture is wider than R.
    case ppTopRight: x = r - pw; break;
    case ppBottomLeft: y = b - ph; break;
    case ppBottomCenter: x = l + half(R.Width - pw); y = b - ph; break;
    case ppBottomRight: x = r - pw; y = b - ph; break;
    case ppCenterLeft: y = t + half(R.Height - ph); break;
    case ppCenterCenter: x = l + half(R.Width - pw); y = t + half(R.Height - ph); break;
    case ppCenterRight: x = r - pw; y = t + half(R.Height - ph); break;
    // The custom position is used as given; R's origin plays no part.
    case ppCustom: x = CustomX; y = CustomY; break;
    case ppTiled:
        // The picture covers R by itself; pw and ph go unused.
        Picture->FillRect(Graphics, R);
        return;
    case ppStretched: {
        // Without AspectRatio the picture is stretched over all of R.
        float w = R.Width, h = R.Height;
        if (AspectRatio) {
            // In pmNormal mode a picture smaller than R on both sides keeps its size and is only
            // centred.
            if (AspectMode == pmNormal && pw < R.Width && ph < R.Height) {
                w = pw;
                h = ph;
            } else if (pw <= 0 || ph <= 0 || R.Width <= 0 || R.Height <= 0) {
                return;
            } else if (R.Width / R.Height > pw / ph) {
                h = R.Height;
                w = pw * R.Height / ph;
            } else {
                w = R.Width;
                h = ph * R.Width / pw;
            }
        }
        Picture->GDIPDraw(Graphics, TGPRectF { l + (R.Width - w) / 2, t + (R.Height - h) / 2, w, h });
        return;
    }
    }
    Picture->GDIPDraw(Graphics, TGPRectF { x, y, pw, ph });
}

// ---- TGDIPFill ----

TGDIPFill::TGDIPFill()
    : FBackGroundPicture(std::make_unique<TLumGDIPPicture>()), FPicture(std::make_unique<TLumGDIPPicture>())
{
    // Picture changes go through Changed, so they are held back like the fill's own during a bulk
    // update; the pictures are owned members and never outlive the this they capture.
    FBackGroundPicture->OnChange = [this](TObject*) { Changed(); };
    FPicture->OnChange = [this](TObject*) { Changed(); };
}

TGDIPFill::~TGDIPFill() = default;

// Notifies only when no bulk update runs; Assign, LoadFromFile and LoadFromClipBoard hold
// FUpdateCount above zero and call this once at the end.
void TGDIPFill::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TGDIPFill::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPFill*>(Source);
    // Ignores a source that is not a TGDIPFill, and the fill itself.
    if (!s || s == this)
        return;
    // Keeps the two pictures' Assign calls from notifying midway.
    ++FUpdateCount;
    try {
        // FFocus, FFocusColor and FFocusRect are not among the copied fields and stay the target's
        // own.
        FColor = s->FColor;
        FColorTo = s->FColorTo;
        FColorMirror = s->FColorMirror;
        FColorMirrorTo = s->FColorMirrorTo;
        FGradientType = s->FGradientType;
        FGradientMirrorType = s->FGradientMirrorType;
        FHatchStyle = s->FHatchStyle;
        FHatchStyleMirror = s->FHatchStyleMirror;
        FBackGroundPictureAspectRatio = s->FBackGroundPictureAspectRatio;
        FBackGroundPictureMode = s->FBackGroundPictureMode;
        FBackGroundPicture->Assign(s->FBackGroundPicture.get());
        FBackGroundPicturePosition = s->FBackGroundPicturePosition;
        FBackGroundPictureLeft = s->FBackGroundPictureLeft;
        FBackGroundPictureTop = s->FBackGroundPictureTop;
        FBackGroundPictureAspectMode = s->FBackGroundPictureAspectMode;
        FPicture->Assign(s->FPicture.get());
        FPicturePosition = s->FPicturePosition;
        FPictureLeft = s->FPictureLeft;
        FPictureTop = s->FPictureTop;
        FPictureSize = s->FPictureSize;
        FPictureWidth = s->FPictureWidth;
        FPictureHeight = s->FPictureHeight;
        FPictureAspectRatio = s->FPictureAspectRatio;
        FPictureAspectMode = s->FPictureAspectMode;
        FOpacity = s->FOpacity;
        FOpacityTo = s->FOpacityTo;
        FOpacityMirror = s->FOpacityMirror;
        FOpacityMirrorTo = s->FOpacityMirrorTo;
        FBorderColor = s->FBorderColor;
        FBorderOpacity = s->FBorderOpacity;
        FBorderWidth = s->FBorderWidth;
        FRounding = s->FRounding;
        FRoundingType = s->FRoundingType;
        FShadowColor = s->FShadowColor;
        FShadowOffset = s->FShadowOffset;
        FShadowType = s->FShadowType;
        FAngle = s->FAngle;
        FGlow = s->FGlow;
        FGlowGradientColor = s->FGlowGradientColor;
        FGlowRadialColor = s->FGlowRadialColor;
    } catch (...) {
        // The count is restored before rethrowing, so later changes still notify; no notification
        // goes out for a failed copy.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    Changed();
}

// A mirrored lower half is painted only with a mirror colour and a main gradient other than hatch
// or texture.
bool TGDIPFill::HasMirror() const
{
    return FColorMirror != clNone && FGradientType != gtHatch && FGradientType != gtTexture;
}

// Paints the whole area in the surround colour first, covering what the ellipse misses, then the
// ellipse's gradient clipped to the area.
void TGDIPFill::DrawRadialShape(TGPGraphics* Graphics, const TGPRectF& A, TColor CentreColor, Byte CentreOpacity,
    TColor SurroundColor, Byte SurroundOpacity, TFillRoundingType RoundingType, bool CentreAtTop)
{
    std::unique_ptr<TGPGraphicsPath> area(CreateRoundRectangle(A, float(FRounding), RoundingType));
    const TGPSolidBrush surround(MakeARGBFromColor(SurroundOpacity, SurroundColor));
    Graphics->FillPath(&surround, area.get());
    const TGPClipScope clip(Graphics, area.get());
    TGPGraphicsPath ellipse;
    // The ellipse is 1.5 times A's height. With A.Y = 0 and height 20, a centre at the top gives
    // an ellipse from -10 to 20 centred on 0; otherwise it spans 0 to 30 with the centre point at
    // 20.
    if (CentreAtTop)
        ellipse.AddEllipse(A.X, A.Y - A.Height / 2, A.Width, 1.5f * A.Height);
    else
        ellipse.AddEllipse(A.X, A.Y, A.Width, 1.5f * A.Height);
    TGPPathGradientBrush brush(&ellipse);
    brush.SetCenterPoint(TGPPointF { A.X + A.Width / 2, CentreAtTop ? A.Y : A.Y + A.Height });
    brush.SetCenterColor(MakeARGBFromColor(CentreOpacity, CentreColor));
    ARGB colors[1] = { MakeARGBFromColor(SurroundOpacity, SurroundColor) };
    int count = 1;
    brush.SetSurroundColors(colors, count);
    Graphics->FillPath(&brush, area.get());
}

// Paints the shadow and shrinks R, taken by reference, to the area left for the fill.
void TGDIPFill::DrawShadow(TGPGraphics* Graphics, TGPRectF& R)
{
    const float o = float(FShadowOffset);
    // With no offset or no colour, nothing is painted and R stays as it is.
    if (FShadowOffset <= 0 || FShadowColor == clNone)
        return;
    // A band 2 * o tall at R's foot, opaque at its top edge and fading out downward; R loses only
    // o, so the fill covers the band's upper half. R.Height 50 with o 4 gives a band from 42 to 50
    // and R 46 tall.
    if (FShadowType == stBottom) {
        DrawRadialShape(Graphics, TGPRectF { R.X, R.Y + R.Height - 2 * o, R.Width, 2 * o }, FShadowColor, 255,
            FShadowColor, 0, rtBottom, true);
        R.Height -= o;
        return;
    }
    // The surround shadow rounds each corner by o; the others follow the fill's own rounding.
    std::unique_ptr<TGPGraphicsPath> path(FShadowType == stSurround ? CreateRoundRectangle(R, o, rtBoth)
                                                                    : CreateRoundRectangle(R, float(FRounding), FRoundingType));
    TGPPathGradientBrush brush(path.get());
    brush.SetWrapMode(WrapModeClamp);
    // In a path gradient, position 0 is the path's boundary and 1 its centre point: transparent at
    // the edge, alpha 180 from a tenth of the way in.
    const ARGB shadow = MakeARGBFromColor(180, FShadowColor);
    ARGB colors[3] = { 0, shadow, shadow };
    float positions[3] = { 0.0f, 0.1f, 1.0f };
    brush.SetInterpolationColors(colors, positions, 3);
    Graphics->FillPath(&brush, path.get());
    // A surround shadow takes o from every side (100 by 40 with o 3 becomes 94 by 34, moved 3
    // right and down); the others take o from the right and bottom only, so the shadow shows
    // there.
    if (FShadowType == stSurround)
        R = Inset(R, o);
    else {
        R.Width -= o;
        R.Height -= o;
    }
}

// Paints one gradient area: the upper or only area with Mirror false, the lower half with Mirror
// true, each with its own colours, type, hatch and opacities.
void TGDIPFill::DrawGradientBackGround(
    TGPGraphics* Graphics, const TGPRectF& R, bool Mirror, Byte oc, Byte octo, Byte ocmr, Byte ocmrto)
{
    if (!Graphics)
        return;
    const TColor from = Mirror ? FColorMirror : FColor;
    const TColor to = Mirror ? FColorMirrorTo : FColorTo;
    TLumGradientType kind = Mirror ? FGradientMirrorType : FGradientType;
    // A missing end colour makes the area solid in the start colour; a missing start colour paints
    // nothing.
    if (to == clNone) {
        if (from == clNone)
            return;
        kind = gtSolid;
    } else if (from == clNone)
        return;
    // gtPath and gtNone paint nothing here.
    if (kind == gtPath || kind == gtNone)
        return;

    TFillRoundingType rounding = FRoundingType;
    // With a mirror the rounding splits: the upper half keeps the top corners of rtTop or rtBoth,
    // the lower half the bottom corners of rtBottom or rtBoth, and rtLeft and rtRight stay whole.
    // rtBoth thus becomes rtTop above and rtBottom below.
    if (HasMirror()) {
        const bool keep = rounding == rtLeft || rounding == rtRight;
        if (!Mirror)
            rounding = keep ? rounding : (rounding == rtNone || rounding == rtBottom) ? rtNone : rtTop;
        else
            rounding = keep ? rounding : (rounding == rtNone || rounding == rtTop) ? rtNone : rtBottom;
    }
    TGDIPGradientParams p;
    p.Graphics = Graphics;
    p.R = R;
    p.GradientType = kind;
    p.ColorFrom = from;
    p.ColorTo = to;
    p.OpacityFrom = Mirror ? ocmr : oc;
    p.OpacityTo = Mirror ? ocmrto : octo;
    p.HatchStyle = Mirror ? FHatchStyleMirror : FHatchStyle;
    p.Angle = FAngle;
    // The background picture serves as the texture only when it is tiled.
    p.Texture = FBackGroundPicturePosition == ppTiled ? FBackGroundPicture.get() : nullptr;
    // No border here; Fill strokes the border over the whole shape afterwards.
    p.BorderColor = clNone;
    p.BorderWidth = 0;
    p.BorderStyle = DashStyleSolid;
    p.TopLine = Mirror;
    // The path exists only with rounding and lives until DrawGDIPGradient has used the raw pointer
    // in p; anti-aliasing is on just for that call.
    if (FRounding != 0) {
        std::unique_ptr<TGPGraphicsPath> path(CreateRoundRectangle(R, float(FRounding), rounding));
        p.Path = path.get();
        p.UsePath = true;
        TSmoothingScope smooth(Graphics, SmoothingAntiAlias);
        DrawGDIPGradient(p);
    } else
        DrawGDIPGradient(p);
}

void TGDIPFill::DrawBackGround(TGPGraphics* Graphics, const TGPRectF& R, Byte oc, Byte octo, Byte ocmr, Byte ocmrto)
{
    // Without a mirror there is one area; a radial one fades from the end colour (or the start
    // colour when none) at the top centre to the start colour around it.
    if (!HasMirror()) {
        if (FGradientType == gtRadial) {
            if (FColor != clNone)
                DrawRadialShape(Graphics, R, FColorTo != clNone ? FColorTo : FColor, octo, FColor, oc, FRoundingType, true);
        } else
            DrawGradientBackGround(Graphics, R, false, oc, octo, ocmr, ocmrto);
        return;
    }
    // Each half is one unit taller than half of R, so they overlap by 2: R.Height 41 gives a top
    // 21.5 tall from R.Y and a bottom 21.5 tall from R.Y + 19.5.
    const float half = R.Height / 2;
    const TGPRectF top { R.X, R.Y, R.Width, R.Height - half + 1 };
    const TGPRectF bottom { R.X, R.Y + half - 1, R.Width, R.Height - half + 1 };
    if (FGradientType == gtRadial) {
        if (FColor != clNone)
            DrawRadialShape(Graphics, top, FColorTo != clNone ? FColorTo : FColor, octo, FColor, oc, rtTop, true);
    } else
        DrawGradientBackGround(Graphics, top, false, oc, octo, ocmr, ocmrto);
    // The mirrored radial puts its centre at the lower half's bottom edge, the mirror colour there
    // fading to the mirror end colour; other mirror types go through DrawGradientBackGround with
    // Mirror true.
    if (FGradientMirrorType == gtRadial && FColorMirror != clNone)
        DrawRadialShape(Graphics, bottom, FColorMirror, ocmr, FColorMirrorTo != clNone ? FColorMirrorTo : FColorMirror,
            ocmrto, rtBottom, false);
    else
        DrawGradientBackGround(Graphics, bottom, true, oc, octo, ocmr, ocmrto);
}

void TGDIPFill::DrawBackGroundPicture(TGPGraphics* Graphics, const TGPRectF& R)
{
    // R is shifted by the Left and Top offsets for every position, while ppCustom takes the same
    // offsets as the picture's own coordinates.
    const TGPRectF shifted { R.X + FBackGroundPictureLeft, R.Y + FBackGroundPictureTop, R.Width, R.Height };
    DrawFillPicture(Graphics, FBackGroundPicture.get(), shifted, float(FBackGroundPicture->GetWidth()),
        float(FBackGroundPicture->GetHeight()), FBackGroundPicturePosition, FBackGroundPictureAspectRatio,
        FBackGroundPictureAspectMode, float(FBackGroundPictureLeft), float(FBackGroundPictureTop));
}

void TGDIPFill::DrawForeGroundPicture(TGPGraphics* Graphics, const TGPRectF& R)
{
    // psCustom draws at FPictureWidth by FPictureHeight, other sizes at the picture's own size.
    const bool custom = FPictureSize == psCustom;
    const float pw = float(custom ? FPictureWidth : FPicture->GetWidth());
    const float ph = float(custom ? FPictureHeight : FPicture->GetHeight());
    const TGPRectF shifted { R.X + FPictureLeft, R.Y + FPictureTop, R.Width, R.Height };
    DrawFillPicture(Graphics, FPicture.get(), shifted, pw, ph, FPicturePosition, FPictureAspectRatio,
        FPictureAspectMode, float(FPictureLeft), float(FPictureTop));
}

TGPRectF TGDIPFill::Fill(TGPGraphics* Graphics, const TGPRectF& R, Byte ABorderOpacity, Byte AOpacity,
    Byte AOpacityTo, Byte AOpacityMirror, Byte AOpacityMirrorTo)
{
    // Returns the rectangle left after the shadow; FFocusRect becomes that rectangle inset by the
    // border width.
    TGPRectF r = R;
    // Each argument of 255 falls back to the matching property.
    const Byte borderOpacity = Effective(ABorderOpacity, FBorderOpacity);
    const Byte oc = Effective(AOpacity, FOpacity);
    const Byte octo = Effective(AOpacityTo, FOpacityTo);
    const Byte ocmr = Effective(AOpacityMirror, FOpacityMirror);
    const Byte ocmrto = Effective(AOpacityMirrorTo, FOpacityMirrorTo);
    // Without graphics nothing is drawn and only FFocusRect is worked out; R comes back unchanged,
    // since no shadow shrinks it.
    if (!Graphics) {
        FFocusRect = Inset(r, float(FBorderWidth));
        return r;
    }

    // Exactly 1 wide or tall: no shadow, background or border path, only a line from the top-left
    // to the bottom-right point.
    if (r.Height == 1 || r.Width == 1) {
        // Too thin to fill: the border, when there is one, becomes a line.
        if (FBorderColor != clNone) {
            const TGPPen pen(MakeARGBFromColor(borderOpacity, FBorderColor), float(FBorderWidth));
            Graphics->DrawLine(&pen, r.X, r.Y, r.X + r.Width - 1, r.Y + r.Height - 1);
        }
    } else {
        // Paint order: the shadow shrinks r first, the background and inside picture fill what is
        // left, and the border goes over both.
        DrawShadow(Graphics, r);
        DrawBackGround(Graphics, r, oc, octo, ocmr, ocmrto);
        // pmInsideFill clips the picture to the rounded fill; pmOutsideFill draws it unclipped
        // further down.
        if (FBackGroundPictureMode == pmInsideFill && FGradientType == gtTexture && !FBackGroundPicture->GetEmpty()) {
            std::unique_ptr<TGPGraphicsPath> area(CreateRoundRectangle(r, float(FRounding), FRoundingType));
            const TGPClipScope clip(Graphics, area.get());
            DrawBackGroundPicture(Graphics, r);
        }
        if (HasBorder()) {
            std::unique_ptr<TGPGraphicsPath> path(CreateRoundRectangle(r, float(FRounding), FRoundingType));
            const TGPPen pen(MakeARGBFromColor(borderOpacity, FBorderColor), float(FBorderWidth));
            Graphics->DrawPath(&pen, path.get());
        }
    }

    // The glow is painted in the thin case too, and over the border.
    DrawGlow(Graphics, r);

    FFocusRect = Inset(r, float(FBorderWidth));
    if (FFocus) {
        // A radius of 0 or less gives square corners (the path builder also
        // caps it at half the smaller side).
        std::unique_ptr<TGPGraphicsPath> path(
            CreateRoundRectangle(FFocusRect, float(FRounding - FBorderWidth), FRoundingType));
        // The focus line is one unit wide, dotted, in FFocusColor at the fill's start opacity.
        TGPPen pen(MakeARGBFromColor(oc, FFocusColor), 1);
        pen.SetDashStyle(DashStyleDot);
        TSmoothingScope smooth(Graphics, SmoothingNone);
        Graphics->DrawPath(&pen, path.get());
    }

    // Drawn after border, glow and focus, so it lies over them.
    if (FBackGroundPictureMode == pmOutsideFill && FGradientType == gtTexture && !FBackGroundPicture->GetEmpty())
        DrawBackGroundPicture(Graphics, r);
    // The foreground picture is painted last of all.
    if (!FPicture->GetEmpty())
        DrawForeGroundPicture(Graphics, r);
    return r;
}

// Paints a glow clipped to R, on a rectangle i inset by 1; gmRadialGradient paints both kinds.
void TGDIPFill::DrawGlow(TGPGraphics* Graphics, const TGPRectF& R)
{
    if (!Graphics || FGlow == gmNone)
        return;
    const TGPRegion area(R);
    const TGPClipScope clip(Graphics, &area);
    const TGPRectF i = Inset(R, 1);
    // Gradient glow: an outline of i at alpha 200, a 4-unit band along the top fading from 175 to
    // 0 downward, and a 7-unit band along the bottom rising from 0 to 220.
    if (FGlow == gmGradient || FGlow == gmRadialGradient) {
        std::unique_ptr<TGPGraphicsPath> path(CreateRoundRectangle(i, float(FRounding), FRoundingType));
        const TGPPen pen(MakeARGBFromColor(200, FGlowGradientColor), 1);
        Graphics->DrawPath(&pen, path.get());

        // A band with slanted ends: the triangles run from the corners of i
        // to the band's ends.
        auto band = [&](float top, float height, Byte alphaTop, Byte alphaBottom, bool atTop) {
            // Each band's outer edge spans i's full width; its inner edge is 5 in from each side.
            const float l = i.X + 5, r = i.X + i.Width - 5;
            const float edge = atTop ? i.Y : i.Y + i.Height;
            const float inner = atTop ? top + height : top;
            const TGPPointF pts[4] = { { i.X, edge }, { i.X + i.Width, edge }, { r, inner }, { l, inner } };
            // The brush rectangle reaches one unit past the band above and below, so the polygon
            // lies inside the gradient's span.
            TGPLinearGradientBrush brush(TGPRectF { i.X, top - 1, i.Width, height + 2 },
                MakeARGBFromColor(alphaTop, FGlowGradientColor), MakeARGBFromColor(alphaBottom, FGlowGradientColor),
                LinearGradientModeVertical);
            Graphics->FillPolygon(&brush, pts, 4);
        };
        band(i.Y, 4, 175, 0, true);
        band(i.Y + i.Height - 7, 7, 0, 220, false);
    }
    if (FGlow == gmRadial || FGlow == gmRadialGradient) {
        TGPGraphicsPath ellipse;
        // An ellipse 10 in from each side, starting half of i's height above i and three heights
        // tall, alpha 150 at the middle of i's bottom edge and transparent at its rim.
        ellipse.AddEllipse(i.X + 10, i.Y - i.Height / 2, i.Width - 20, 3 * i.Height);
        TGPPathGradientBrush brush(&ellipse);
        brush.SetCenterPoint(TGPPointF { i.X + i.Width / 2, i.Y + i.Height });
        brush.SetCenterColor(MakeARGBFromColor(150, FGlowRadialColor));
        ARGB colors[1] = { MakeARGBFromColor(0, FColor) };
        int count = 1;
        brush.SetSurroundColors(colors, count);
        Graphics->FillPath(&brush, &ellipse);
    }
}

// ---- ini files ----

void TGDIPFill::SaveToFile(const String& FileName, const String& Section)
{
    // TMemIniFile works on a copy in memory; without UpdateFile nothing reaches the file.
    TMemIniFile ini(FileName);
    SaveToFile(ini, Section);
    ini.UpdateFile();
}

void TGDIPFill::LoadFromFile(const String& FileName, const String& Section)
{
    TMemIniFile ini(FileName);
    LoadFromFile(ini, Section);
}

void TGDIPFill::SaveToFile(TCustomIniFile& Ini, const String& Section)
{
    // Every value is written as an integer; colours and enumerations go in as their numeric
    // values.
    auto put = [&](const char16_t* key, Integer v) { Ini.WriteInteger(Section, key, v); };
    put(u"Color", FColor);
    put(u"ColorTo", FColorTo);
    put(u"ColorMirror", FColorMirror);
    put(u"ColorMirrorTo", FColorMirrorTo);
    put(u"GradientType", FGradientType);
    put(u"GradientMirrorType", FGradientMirrorType);
    put(u"HatchStyle", FHatchStyle);
    put(u"HatchStyleMirror", FHatchStyleMirror);
    put(u"BackGroundPictureMode", FBackGroundPictureMode);
    put(u"BackGroundPicturePosition", FBackGroundPicturePosition);
    put(u"BackGroundPictureLeft", FBackGroundPictureLeft);
    put(u"BackGroundPictureTop", FBackGroundPictureTop);
    put(u"PicturePosition", FPicturePosition);
    put(u"PictureLeft", FPictureLeft);
    put(u"PictureTop", FPictureTop);
    // "PictureSize" holds the length of the picture's hex text, as existing
    // files do; the property has a key of its own.
    put(u"PictureSizeMode", FPictureSize);
    put(u"PictureWidth", FPictureWidth);
    put(u"PictureHeight", FPictureHeight);
    put(u"Opacity", FOpacity);
    put(u"OpacityTo", FOpacityTo);
    put(u"OpacityMirror", FOpacityMirror);
    put(u"OpacityMirrorTo", FOpacityMirrorTo);
    put(u"BorderColor", FBorderColor);
    put(u"BorderOpacity", FBorderOpacity);
    put(u"BorderWidth", FBorderWidth);
    put(u"Rounding", FRounding);
    put(u"RoundingType", FRoundingType);
    put(u"ShadowOffset", FShadowOffset);
    put(u"ShadowColor", FShadowColor);
    put(u"Angle", FAngle);
    put(u"Glow", FGlow);
    put(u"GlowGradientColor", FGlowGradientColor);
    put(u"GlowRadialColor", FGlowRadialColor);
    // The pictures are written last, each as hex text with its length under a separate size key.
    SavePictureHex(Ini, Section, u"Picture", u"PictureSize", FPicture.get());
    SavePictureHex(Ini, Section, u"BackgroundPicture", u"BackgroundPictureSize", FBackGroundPicture.get());
}

void TGDIPFill::LoadFromFile(TCustomIniFile& Ini, const String& Section)
{
    // Keys missing from the section leave their fields as they are; one change notification
    // follows the whole load.
    ++FUpdateCount;
    try {
        auto num = [&](const char16_t* key, Integer current) { return Ini.ReadInteger(Section, key, current); };
        auto byte = [&](const char16_t* key, Byte current) { return ReadByte(Ini, Section, key, current); };
        // Colours, offsets and sizes are read without range checks.
        FColor = num(u"Color", FColor);
        FColorTo = num(u"ColorTo", FColorTo);
        FColorMirror = num(u"ColorMirror", FColorMirror);
        FColorMirrorTo = num(u"ColorMirrorTo", FColorMirrorTo);
        // ReadOrdinal accepts 0 through count less one, here 0 to gtNone; other values keep the
        // field.
        FGradientType = ReadOrdinal(Ini, Section, u"GradientType", FGradientType, gtNone + 1);
        FGradientMirrorType = ReadOrdinal(Ini, Section, u"GradientMirrorType", FGradientMirrorType, gtNone + 1);
        FHatchStyle = ReadOrdinal(Ini, Section, u"HatchStyle", FHatchStyle, HatchStyleTotal + 1);
        FHatchStyleMirror = ReadOrdinal(Ini, Section, u"HatchStyleMirror", FHatchStyleMirror, HatchStyleTotal + 1);
        // Only 0 and 1 are accepted for the two-valued modes.
        FBackGroundPictureMode = ReadOrdinal(Ini, Section, u"BackGroundPictureMode", FBackGroundPictureMode, 2);
        FBackGroundPicturePosition
            = ReadOrdinal(Ini, Section, u"BackGroundPicturePosition", FBackGroundPicturePosition, ppCustom + 1);
        FBackGroundPictureLeft = num(u"BackGroundPictureLeft", FBackGroundPictureLeft);
        FBackGroundPictureTop = num(u"BackGroundPictureTop", FBackGroundPictureTop);
        FPicturePosition = ReadOrdinal(Ini, Section, u"PicturePosition", FPicturePosition, ppCustom + 1);
        FPictureLeft = num(u"PictureLeft", FPictureLeft);
        FPictureTop = num(u"PictureTop", FPictureTop);
        FPictureSize = ReadOrdinal(Ini, Section, u"PictureSizeMode", FPictureSize, 2);
        FPictureWidth = num(u"PictureWidth", FPictureWidth);
        FPictureHeight = num(u"PictureHeight", FPictureHeight);
        FOpacity = byte(u"Opacity", FOpacity);
        FOpacityTo = byte(u"OpacityTo", FOpacityTo);
        FOpacityMirror = byte(u"OpacityMirror", FOpacityMirror);
        FOpacityMirrorTo = byte(u"OpacityMirrorTo", FOpacityMirrorTo);
        FBorderColor = num(u"BorderColor", FBorderColor);
        FBorderOpacity = byte(u"BorderOpacity", FBorderOpacity);
        FBorderWidth = num(u"BorderWidth", FBorderWidth);
        FRounding = num(u"Rounding", FRounding);
        FRoundingType = ReadOrdinal(Ini, Section, u"RoundingType", FRoundingType, rtRight + 1);
        FShadowOffset = num(u"ShadowOffset", FShadowOffset);
        FShadowColor = num(u"ShadowColor", FShadowColor);
        FAngle = num(u"Angle", FAngle);
        FGlow = ReadOrdinal(Ini, Section, u"Glow", FGlow, gmRadialGradient + 1);
        FGlowGradientColor = num(u"GlowGradientColor", FGlowGradientColor);
        FGlowRadialColor = num(u"GlowRadialColor", FGlowRadialColor);
        // A picture without a positive size key stays unchanged; bad hex text throws
        // EConvertError.
        LoadPictureHex(Ini, Section, u"Picture", u"PictureSize", FPicture.get());
        LoadPictureHex(Ini, Section, u"BackgroundPicture", u"BackgroundPictureSize", FBackGroundPicture.get());
    } catch (...) {
        // Fields read before a throw keep their new values; the count is restored and no
        // notification goes out.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    Changed();
}

// ---- clipboard ----

namespace {

bool IsFillPicture(TObject* o, const String& name)
{
    // True only for the Picture and BackGroundPicture properties of a TGDIPFill.
    return dynamic_cast<TGDIPFill*>(o) && (name == u"Picture" || name == u"BackGroundPicture");
}

TLumGDIPPicture* FillPicture(TObject* o, const String& name)
{
    // The static_cast relies on IsFillPicture having confirmed the type first.
    auto* fill = static_cast<TGDIPFill*>(o);
    return name == u"Picture" ? fill->GetPicture() : fill->GetBackGroundPicture();
}

// Carries the fill's pictures as hexadecimal strings of their bytes while
// the persistence runs; the hooks in place before are restored afterwards.
class TPictureBytesHooks {
public:
    // Saves the hooks in place and installs ones that handle the fill's pictures and hand every
    // other property to the saved hooks, when there are any.
    TPictureBytesHooks()
        : FOldWrite(TLumPersistence::OnCustomWriteProperty), FOldRead(TLumPersistence::OnCustomReadProperty)
    {
        TLumPersistence::OnCustomWriteProperty
            = [old = FOldWrite](TObject* o, const String& name, TTypeKind kind, TLumJSONWriter& w, bool& can) {
                  if (!IsFillPicture(o, name)) {
                      if (old)
                          old(o, name, kind, w, can);
                      return;
                  }
                  TLumGDIPPicture* picture = FillPicture(o, name);
                  TMemoryStream stream;
                  // An empty picture is written as an empty string.
                  if (!picture->GetEmpty())
                      picture->SaveToStream(stream);
                  stream.SetPosition(0);
                  TBytes bytes(std::size_t(stream.GetSize()));
                  if (!bytes.empty())
                      stream.ReadBuffer(bytes.data(), int(bytes.size()));
                  w.WriteName(name);
                  w.WriteString(BytesToHex(bytes));
                  can = false;
              };
        TLumPersistence::OnCustomReadProperty
            = [old = FOldRead](TObject* o, const String& name, TTypeKind kind, TLumJSONReader& r, bool& can) {
                  if (!IsFillPicture(o, name)) {
                      if (old)
                          old(o, name, kind, r, can);
                      return;
                  }
                  // Bad or odd-length hex throws EConvertError out of the hook; an empty string
                  // clears the picture, whereas the ini load leaves it.
                  const TBytes bytes = HexToBytes(r.ReadString());
                  TLumGDIPPicture* picture = FillPicture(o, name);
                  if (bytes.empty())
                      picture->Assign(nullptr);
                  else {
                      TMemoryStream stream;
                      stream.WriteBuffer(bytes.data(), int(bytes.size()));
                      stream.SetPosition(0);
                      picture->LoadFromStream(stream);
                  }
                  can = false;
              };
    }
    // The old hooks come back even when the persistence throws, since this runs on unwinding.
    ~TPictureBytesHooks()
    {
        TLumPersistence::OnCustomWriteProperty = FOldWrite;
        TLumPersistence::OnCustomReadProperty = FOldRead;
    }
    TPictureBytesHooks(const TPictureBytesHooks&) = delete;
    TPictureBytesHooks& operator=(const TPictureBytesHooks&) = delete;

private:
    TLumWriterCustomWritePropertyEvent FOldWrite;
    TLumReaderCustomReadPropertyEvent FOldRead;
};

} // namespace

// Serialises the fill with the picture hooks in place, then hands the bytes to the clipboard under
// the fill's own format.
void TGDIPFill::SaveToClipBoard()
{
    TMemoryStream stream;
    {
        // The hooks are global and live only for this block, so the clipboard calls below run
        // without them.
        TPictureBytesHooks hooks;
        TLumPersistence::SaveSettingsToStream(this, stream);
    }
    const std::size_t size = std::size_t(stream.GetSize());
    // Clipboard data has to be movable global memory.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!mem)
        throw EOutOfMemory(u"Out of memory");
    if (void* p = GlobalLock(mem)) {
        if (size)
            std::memcpy(p, stream.GetMemory(), size);
        GlobalUnlock(mem);
    }
    // When the clipboard cannot be opened, the memory is freed and the call returns without a
    // change.
    if (!OpenClipboard(nullptr)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // Once set, the system owns the memory, so it is not freed here.
    SetClipboardData(GDIPFillClipboardFormat(), mem);
    CloseClipboard();
}

// A clipboard that cannot be opened, or one without data in the fill's format, leaves the fill
// unchanged.
void TGDIPFill::LoadFromClipBoard()
{
    if (!OpenClipboard(nullptr))
        return;
    TMemoryStream stream;
    if (HANDLE mem = GetClipboardData(GDIPFillClipboardFormat())) {
        const std::size_t size = GlobalSize(mem);
        if (void* p = GlobalLock(mem)) {
            if (size)
                stream.WriteBuffer(p, int(size));
            GlobalUnlock(mem);
        }
    }
    // Closed before parsing, so the clipboard is held only while copying.
    CloseClipboard();
    if (stream.GetSize() == 0)
        return;
    stream.SetPosition(0);
    // As in LoadFromFile, one notification follows; on a throw the hooks go first, then the count
    // is restored.
    ++FUpdateCount;
    try {
        TPictureBytesHooks hooks;
        TLumPersistence::LoadSettingsFromStream(this, stream);
    } catch (...) {
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    Changed();
}
