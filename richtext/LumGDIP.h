/*
 * Declares plain point and rectangle records, the flat API's enumerations and a family of wrapper
 * classes. Each wrapper holds one public native pointer beside a status field that starts at Ok.
 * Drawing runs through TGPGraphics, whose methods take the other wrappers by const pointer and the
 * records by reference. The other wrappers are pens, brushes, paths, regions, images, fonts,
 * string formats and matrices. TGPClipScope pairs a Save with a Restore around a narrowed clip,
 * and DrawGDIPGradient takes every setting of one fill in a single TGDIPGradientParams record. The
 * colour helpers at the end pack and unpack 32-bit ARGB values, with alpha in the top byte.
 */
#pragma once
// The statically bound GDI+ wrapper set used by the pictures, fills, smooth
// controls, drop-downs and tooltips: thin classes over the flat API, each
// owning one native object and reporting failures as a status (nothing
// raises), plus the shared colour helpers and the gradient fill routine.
// The run-time bound set has the same class names in another namespace.

#include <cstdint>
#include <vector>

#include "foundation/LumPersistence.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/vcl/Graphics.h"

namespace LumGDIP {

// Zero-initialised value records that, unlike the wrappers, can be copied freely; MakeGPPoint,
// MakeGPPointF and MakeGPRectF below build them as constant expressions.
struct TGPPointF {
    float X { 0 };
    float Y { 0 };
};
struct TGPPoint {
    int X { 0 };
    int Y { 0 };
};
#pragma pack(push, 1)
// Packed to one-byte alignment: the four floats still take 16 bytes with no padding, but the
// struct's own alignment drops to 1, so code must not assume a TGPRectF address is float-aligned.
struct TGPRectF {
    float X { 0 };
    float Y { 0 };
    float Width { 0 };
    float Height { 0 };
};
#pragma pack(pop)
// Integer twin of TGPRectF. Many methods are overloaded on both, and a braced list of small
// integer constants such as {0, 0, 10, 10} converts to either without narrowing, so such a call is
// ambiguous; name the type at the call.
struct TGPRect {
    int X { 0 };
    int Y { 0 };
    int Width { 0 };
    int Height { 0 };
};

// Values follow declaration order from 0, so Ok is 0 and any non-zero status is a failure;
// inserting or reordering members would shift every later value away from the integers the flat
// API reports.
enum TStatus : int {
    Ok, GenericError, InvalidParameter, OutOfMemory, ObjectBusy, InsufficientBuffer, NotImplemented, Win32Error,
    WrongState, Aborted, FileNotFound, ValueOverflow, AccessDenied, UnknownImageFormat, FontFamilyNotFound,
    FontStyleNotFound, NotTrueTypeFont, UnsupportedGdiplusVersion, GdiplusNotInitialized, PropertyNotFound,
    PropertyNotSupported
};

// Numbered 0 to 5. The two SingleBitPerPixel modes draw glyphs without smoothing, AntiAlias (4)
// smooths in grey, and ClearTypeGridFit (5) uses ClearType, as GDI+ defines them.
enum TextRenderingHint : int {
    TextRenderingHintSystemDefault, TextRenderingHintSingleBitPerPixelGridFit, TextRenderingHintSingleBitPerPixel,
    TextRenderingHintAntiAliasGridFit, TextRenderingHintAntiAlias, TextRenderingHintClearTypeGridFit
};

// The other enumerations of the flat API, 32 bits wide, in its numbering.
enum FillMode : int { FillModeAlternate, FillModeWinding };
// Prepend (0) applies the new operation before the existing transform, Append (1) after it. With a
// translation of (10, 0) already set, a prepended rotation turns points before they move, while an
// appended one turns the moved points about the origin.
enum MatrixOrder : int { MatrixOrderPrepend, MatrixOrderAppend };
// Tile (0) repeats a texture or gradient, the FlipX, FlipY and FlipXY forms mirror every other
// copy, and Clamp (4) draws it once and leaves the rest unfilled.
enum WrapMode : int { WrapModeTile, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
// Fonts here default to UnitPoint (3), where one unit is 1/72 inch, while UnitPixel (2) counts
// device pixels.
enum Unit_ : int { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum DashStyle : int { DashStyleSolid, DashStyleDash, DashStyleDot, DashStyleDashDot, DashStyleDashDotDot,
    DashStyleCustom };
using HatchStyle = int;
// ForwardDiagonal runs from the top-left corner of the given rectangle to the bottom-right;
// BackwardDiagonal runs from the top-right to the bottom-left.
enum LinearGradientMode : int { LinearGradientModeHorizontal, LinearGradientModeVertical,
    LinearGradientModeForwardDiagonal, LinearGradientModeBackwardDiagonal };
// Near (0) is the leading edge (left or top for left-to-right text) and Far (2) the trailing one;
// SetAlignment applies it along a line and SetLineAlignment down the layout rectangle.
enum StringAlignment : int { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
// How a string too long for its rectangle is cut: None (0) leaves it as is, the Ellipsis forms add
// an ellipsis at a character or word break, and EllipsisPath keeps both ends of the string.
enum StringTrimming : int { StringTrimmingNone, StringTrimmingCharacter, StringTrimmingWord,
    StringTrimmingEllipsisCharacter, StringTrimmingEllipsisWord, StringTrimmingEllipsisPath };
// Show (1) underlines the character after an ampersand and drops the ampersand, Hide (2) drops it
// without underlining, and None (0) draws it as written.
enum HotkeyPrefix : int { HotkeyPrefixNone, HotkeyPrefixShow, HotkeyPrefixHide };
// Selects which kind of drawing a colour adjustment applies to; a Default (0) setting serves every
// kind that has no setting of its own.
enum ColorAdjustType : int { ColorAdjustTypeDefault, ColorAdjustTypeBitmap, ColorAdjustTypeBrush,
    ColorAdjustTypePen, ColorAdjustTypeText };
enum ColorMatrixFlags : int { ColorMatrixFlagsDefault, ColorMatrixFlagsSkipGrays, ColorMatrixFlagsAltGray };
enum ColorChannelFlags : int { ColorChannelFlagsC, ColorChannelFlagsM, ColorChannelFlagsY, ColorChannelFlagsK };
// How a new clip combines with the one in force: SetClip defaults to Replace (0), which drops the
// earlier clip, while Intersect (1) narrows it.
enum CombineMode : int { CombineModeReplace, CombineModeIntersect, CombineModeUnion, CombineModeXor,
    CombineModeExclude, CombineModeComplement };
// Flush (0) sends queued drawing and returns at once; Sync (1) waits until the drawing has been
// carried out.
enum FlushIntention : int { FlushIntentionFlush, FlushIntentionSync };
using RotateFlipType = int;
using SmoothingMode = int;
using CompositingQuality = int;
using PenType = int;

// The image kinds GetFormat reports; ifUndefined is the zero value.
enum TGPImageFormat { ifUndefined, ifMemoryBMP, ifBMP, ifEMF, ifWMF, ifJPEG, ifPNG, ifGIF, ifTIFF, ifEXIF, ifIcon };

// Fixed at 32 bits, so its size and values (gtSolid 0 through gtNone 10) do not depend on the
// compiler. TGDIPGradientParams::GradientType holds one of them and chooses the kind of fill
// DrawGDIPGradient makes.
enum TLumGradientType : std::int32_t {
    gtSolid, gtRadial, gtVertical, gtHorizontal, gtForwardDiagonal, gtBackwardDiagonal, gtAngle, gtHatch, gtPath,
    gtTexture, gtNone
};

using TColorMatrix = ColorMatrix;
using TImageAbort = int (*)(void*);

// The root of the set. Wrappers own their native object and are not copied.
// Made with new they live in memory GDI+ hands out; when it hands out none
// (GDI+ not started, say after a start-up that failed), the set starts GDI+
// again and asks once more. Without the library they live on the ordinary
// heap and report GdiplusNotInitialized, as wrappers on the stack do. They
// persist as JSON like the library's other objects, by class name (they
// publish no settings).
class TGdiplusBase : public TObject, public TLumJSONMethods<TGdiplusBase> {
    QT_CLASS(TGdiplusBase, TObject)
public:
    TGdiplusBase();
    ~TGdiplusBase() override = default;
    // Copying is deleted because each derived wrapper owns its native object: a copy would hold
    // the same pointer, and both destructors would free it.
    TGdiplusBase(const TGdiplusBase&) = delete;
    TGdiplusBase& operator=(const TGdiplusBase&) = delete;

    // Static and declared once in the root, so every wrapper class inherits the pair; delete must
    // hand memory back to whichever source, GDI+ or the ordinary heap, new took it from.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
};

// The set's own start-up of GDI+: made by the first wrapper (and again by a
// later one while it is not running), given back when the program ends.
bool LumGDIPUnitStarted();
void ShutdownLumGDIPUnit();

// Declared ahead because the classes below refer to one another by pointer before their
// definitions; for example, TGPRegion takes a TGPGraphicsPath and TGPPen takes a TGPBrush.
class TGPMatrix;
class TGPBrush;
class TGPPen;
class TGPImage;
class TGPFont;
class TGPFontFamily;
class TGPFontCollection;
class TGPStringFormat;
class TGPGraphicsPath;
class TGPImageAttributes;

// A clip area for TGPGraphics::SetClip, ExcludeClip and TGPClipScope. It is made from a rectangle
// or a path and then changed in place by Exclude and Union. nativeRegion stays nullptr until a
// constructor stores a native region.
class TGPRegion : public TGdiplusBase {
    QT_CLASS(TGPRegion, TGdiplusBase)
public:
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(const TGPGraphicsPath* path);
    ~TGPRegion() override;
    TStatus Exclude(const TGPGraphicsPath* path);
    TStatus Union(const TGPRegion* region);

    GpRegion* nativeRegion { nullptr };
    TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status);
};

// Colour adjustments for drawing an image or texture. Each Set has a matching Clear, and the type_
// argument picks which kind of drawing the setting is for; ColorAdjustTypeDefault applies unless
// another is given.
class TGPImageAttributes : public TGdiplusBase {
    QT_CLASS(TGPImageAttributes, TGdiplusBase)
public:
    TGPImageAttributes();
    // Wraps a native object made elsewhere together with the status of the call that made it. The
    // font, brush, string format and image wrappers follow the same (native, status) constructor
    // pattern.
    TGPImageAttributes(GpImageAttributes* imageAttr, TStatus status);
    ~TGPImageAttributes() override;
    TGPImageAttributes* Clone() const;
    TStatus SetToIdentity(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus Reset(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetColorMatrix(const TColorMatrix& colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
        ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearColorMatrix(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetColorMatrices(const TColorMatrix& colorMatrix, const TColorMatrix& grayMatrix,
        ColorMatrixFlags mode = ColorMatrixFlagsDefault, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearColorMatrices(ColorAdjustType type_ = ColorAdjustTypeDefault);
    // In GDI+ the threshold runs from 0 to 1: each colour channel below it becomes 0 and each
    // above it becomes full.
    TStatus SetThreshold(float threshold, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearThreshold(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetGamma(float gamma, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearGamma(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    // Pixels whose every channel lies between colorLow and colorHigh are drawn transparent.
    TStatus SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearColorKey(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearOutputChannel(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetOutputChannelColorProfile(const String& colorProfileFilename,
        ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearOutputChannelColorProfile(ColorAdjustType type_ = ColorAdjustTypeDefault);
    // `map` holds pairs of (old, new) ARGB colours.
    TStatus SetRemapTable(unsigned mapSize, const ARGB* map, ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus ClearRemapTable(ColorAdjustType type_ = ColorAdjustTypeDefault);
    TStatus SetBrushRemapTable(unsigned mapSize, const ARGB* map);
    TStatus ClearBrushRemapTable();
    // The default colour 0xFF000000u is MakeARGB(255, 0, 0, 0), opaque black; GDI+ uses it for the
    // area outside the image when the wrap mode is Clamp.
    TStatus SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000u, bool clamp = false);
    // colorPalette is untyped here; the caller passes a palette buffer large enough for the
    // image's colours.
    TStatus GetAdjustedPalette(void* colorPalette, ColorAdjustType colorAdjustType);
    TStatus GetLastStatus();

    GpImageAttributes* nativeImageAttr { nullptr };
    TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status);
};

class TGPFontCollection : public TGdiplusBase {
    QT_CLASS(TGPFontCollection, TGdiplusBase)
public:
    // The system's installed fonts (a null collection).
    TGPFontCollection() = default;
    // Defaulted, so nothing in nativeFontCollection is released by this wrapper; for the null
    // system collection there is nothing to release.
    ~TGPFontCollection() override = default;

    GpFontCollection* nativeFontCollection { nullptr };
    TStatus lastResult { Ok };
};

class TGPFontFamily : public TGdiplusBase {
    QT_CLASS(TGPFontFamily, TGdiplusBase)
public:
    TGPFontFamily() = default;
    // Adopts a native family together with the status of the call that produced it.
    TGPFontFamily(GpFontFamily* nativeOrig, TStatus status);
    explicit TGPFontFamily(const String& name, const TGPFontCollection* fontCollection = nullptr);
    ~TGPFontFamily() override;
    // At most 31 characters, as the flat API's name buffer holds 32.
    TStatus GetFamilyName(String& name, int language = 0) const;
    // Process-wide families, made on first use and never released.
    static TGPFontFamily* GenericSansSerif();
    static TGPFontFamily* GenericSerif();
    static TGPFontFamily* GenericMonospace();

    GpFontFamily* nativeFamily { nullptr };
    // Mutable so that const calls such as GetFamilyName can record their status; the font, brush,
    // pen, string format, path, image and matrix wrappers use the same mutable pattern.
    mutable TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status) const;
};

class TGPFont : public TGdiplusBase {
    QT_CLASS(TGPFont, TGdiplusBase)
public:
    TGPFont(GpFont* font, TStatus status);
    TGPFont(const TGPFontFamily* family, float emSize, int style = Gdiplus::FontStyleRegular,
        Unit_ unit_ = UnitPoint);
    // From a family name in the collection, falling back to the generic sans-serif family.
    TGPFont(const String& familyName, float emSize, TFontStyles style = {}, Unit_ unit_ = UnitPoint,
        const TGPFontCollection* fontCollection = nullptr);
    ~TGPFont() override;
    // Returns the style as a GDI+ FontStyle bit set (bold 1, italic 2, underline 4, strikeout 8,
    // combined by OR), not as the platform TFontStyles the third constructor takes.
    int GetStyle() const;
    float GetSize() const;
    // Fills a family wrapper the caller owns rather than returning a new one, so no ownership
    // passes.
    TStatus GetFamily(TGPFontFamily& family) const;

    GpFont* nativeFont { nullptr };
    mutable TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status) const;
};

// Base of the brush kinds. nativeBrush holds whichever native brush the subclass made, so the pen
// and graphics calls take any of them as a TGPBrush.
class TGPBrush : public TGdiplusBase {
    QT_CLASS(TGPBrush, TGdiplusBase)
public:
    // A wrapper of no brush: its status is NotImplemented.
    TGPBrush();
    TGPBrush(GpBrush* nativeBrush, TStatus status);
    ~TGPBrush() override;

    GpBrush* nativeBrush { nullptr };
    mutable TStatus lastResult { Ok };

protected:
    // A tag type. The protected constructor taking it builds nothing and sets no status, leaving
    // nativeBrush null and lastResult at Ok, whereas the public default constructor reports
    // NotImplemented. The empty solid, hatch and texture brushes use the tag;
    // TGPLinearGradientBrush() calls the public constructor instead, so its status is
    // NotImplemented.
    struct TEmpty { };
    explicit TGPBrush(TEmpty) { }
    TStatus SetStatus(int status) const;
};

class TGPSolidBrush : public TGPBrush {
    QT_CLASS(TGPSolidBrush, TGPBrush)
public:
    TGPSolidBrush() : TGPBrush(TEmpty {}) { }
    explicit TGPSolidBrush(ARGB color);
};

class TGPHatchBrush : public TGPBrush {
    QT_CLASS(TGPHatchBrush, TGPBrush)
public:
    TGPHatchBrush() : TGPBrush(TEmpty {}) { }
    // foreColor draws the hatch lines and backColor the gaps between them; backColor defaults to
    // opaque black (0xFF000000u).
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000u);
    HatchStyle GetHatchStyle() const;
    TStatus GetForegroundColor(ARGB& color) const;
    TStatus GetBackgroundColor(ARGB& color) const;
};

// Fills with an image, tiled or clamped according to the wrap mode. The dstRect forms use only
// that part of the image, and the transform methods move, scale and rotate the pattern relative to
// the area filled.
class TGPTextureBrush : public TGPBrush {
    QT_CLASS(TGPTextureBrush, TGPBrush)
public:
    TGPTextureBrush() : TGPBrush(TEmpty {}) { }
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode = WrapModeTile);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth,
        float dstHeight);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, int dstX, int dstY, int dstWidth, int dstHeight);
    TGPTextureBrush(const TGPImage* image, const TGPRectF& dstRect, const TGPImageAttributes* imageAttributes);
    TGPTextureBrush(const TGPImage* image, const TGPRect& dstRect, const TGPImageAttributes* imageAttributes);
    TStatus ResetTransform();
    TStatus TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    TStatus ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    TStatus RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    TStatus SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const;
    // A new wrapper the caller frees; nullptr when none could be made.
    TGPImage* GetImage() const;
};

class TGPLinearGradientBrush : public TGPBrush {
    QT_CLASS(TGPLinearGradientBrush, TGPBrush)
public:
    TGPLinearGradientBrush() : TGPBrush() { }
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle,
        bool isAngleScalable = false);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable = false);
    TStatus SetGammaCorrection(bool useGammaCorrection);
    // presetColors and blendPositions are parallel arrays of count entries. In GDI+ the positions
    // run from 0 to 1, with the first at 0 and the last at 1; for example, three colours sit at 0,
    // 0.5 and 1.
    TStatus SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
};

// Shades from a centre colour at the centre point out to one surround colour per path point;
// GetPointCount gives how many surround colours the path takes.
class TGPPathGradientBrush : public TGPBrush {
    QT_CLASS(TGPPathGradientBrush, TGPBrush)
public:
    explicit TGPPathGradientBrush(const TGPGraphicsPath* path);
    TStatus SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
    TStatus SetGammaCorrection(bool useGammaCorrection);
    TStatus SetWrapMode(WrapMode wrapMode);
    TStatus GetCenterColor(ARGB& color) const;
    TStatus SetCenterColor(ARGB color);
    int GetPointCount() const;
    TStatus GetSurroundColors(ARGB* colors, int& count) const;
    // count works both ways: it gives how many colours are passed, may not exceed GetPointCount,
    // and comes back as the number set. Because it is a reference, a literal cannot be passed.
    TStatus SetSurroundColors(const ARGB* colors, int& count);
    TStatus GetCenterPoint(TGPPointF& point) const;
    TStatus GetCenterPoint(TGPPoint& point) const;
    TStatus SetCenterPoint(const TGPPointF& point);
    TStatus SetCenterPoint(const TGPPoint& point);
};

class TGPPen : public TGdiplusBase {
    QT_CLASS(TGPPen, TGdiplusBase)
public:
    // width is in the graphics' world units and defaults to 1.
    TGPPen(ARGB color, float width = 1.0f);
    TGPPen(const TGPBrush* brush, float width = 1.0f);
    ~TGPPen() override;
    TStatus SetBrush(const TGPBrush* brush);
    // A new wrapper of the pen's fill, of the class its type calls for; the caller frees it.
    TGPBrush* GetBrush() const;
    PenType GetPenType() const;
    DashStyle GetDashStyle() const;
    TStatus SetDashStyle(DashStyle dashStyle);
    TStatus SetEndCap(int endCap);

    GpPen* nativePen { nullptr };
    mutable TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status) const;
};

// Layout settings for MeasureString, DrawString and AddString: alignment along and across the
// layout rectangle, format flags, trimming and the hotkey prefix.
class TGPStringFormat : public TGdiplusBase {
    QT_CLASS(TGPStringFormat, TGdiplusBase)
public:
    // TGPStringFormat(0) picks this int constructor, while nullptr picks the copying one below;
    // both are explicit, so neither converts implicitly.
    explicit TGPStringFormat(int formatFlags = 0, int language = 0);
    explicit TGPStringFormat(const TGPStringFormat* format);
    TGPStringFormat(GpStringFormat* clonedStringFormat, TStatus status);
    ~TGPStringFormat() override;
    TStatus SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const;
    TStatus SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const;
    TStatus SetFormatFlags(int flags);
    int GetFormatFlags() const;
    TStatus SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const;
    TStatus SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix() const;

    GpStringFormat* nativeFormat { nullptr };
    // Named lastError here rather than lastResult as in the other wrappers, so code that reads
    // every wrapper's status alike has to reach this one by its own name.
    mutable TStatus lastError { Ok };

private:
    TStatus SetStatus(int status) const;
};

// Open shapes such as lines, arcs, curves and Béziers join the current figure until CloseFigure
// ends it. Rectangles, ellipses, pies and polygons each form a closed figure of their own.
// TGPGraphics draws or fills the path, and TGPRegion and TGPPathGradientBrush can be made from
// one.
class TGPGraphicsPath : public TGdiplusBase {
    QT_CLASS(TGPGraphicsPath, TGdiplusBase)
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    // types holds one byte per point in the flat API's path-point numbering, parallel to points,
    // and count is the length of both arrays.
    TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count,
        FillMode fillMode = FillModeAlternate);
    explicit TGPGraphicsPath(GpPath* nativePath);
    ~TGPGraphicsPath() override;
    int GetPointCount() const;
    // Size the points and types buffers from GetPointCount; count tells how many entries the
    // buffer holds.
    TStatus GetPathPoints(TGPPointF* points, int count) const;
    TStatus GetPathTypes(std::uint8_t* types, int count) const;
    // Both pointers are optional: a matrix transforms the points first, and a pen widens the
    // bounds by its width and caps.
    TStatus GetBounds(TGPRectF& bounds, const TGPMatrix* matrix = nullptr, const TGPPen* pen = nullptr) const;
    TStatus Reset();
    TStatus CloseFigure();
    TStatus AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
    TStatus AddLine(float x1, float y1, float x2, float y2);
    TStatus AddLines(const TGPPoint* points, int count);
    TStatus AddRectangle(const TGPRectF& rect);
    TStatus AddRectangle(const TGPRect& rect);
    TStatus AddArc(const TGPRectF& rect, float startAngle, float sweepAngle);
    TStatus AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    TStatus AddEllipse(const TGPRectF& rect);
    TStatus AddEllipse(float x, float y, float width, float height);
    TStatus AddPie(const TGPRectF& rect, float startAngle, float sweepAngle);
    TStatus AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle);
    TStatus AddPolygon(const TGPPointF* points, int count);
    TStatus AddPolygon(const TGPPoint* points, int count);
    TStatus AddCurve(const TGPPointF* points, int count);
    TStatus AddCurve(const TGPPoint* points, int count);
    TStatus AddCurve(const TGPPoint* points, int count, float tension);
    TStatus AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    TStatus AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    TStatus AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    TStatus AddString(const String& string_, int length, const TGPFontFamily* family, int style, float emSize,
        const TGPPointF& origin, const TGPStringFormat* format);
    TStatus AddString(const String& string_, int length, const TGPFontFamily* family, int style, float emSize,
        const TGPRectF& layoutRect, const TGPStringFormat* format);

    GpPath* nativePath { nullptr };
    mutable TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status) const;
};

// Loads from a file or stream, or adopts a native image. loadStatus is a field apart from
// lastResult, and both start at Ok.
class TGPImage : public TGdiplusBase {
    QT_CLASS(TGPImage, TGdiplusBase)
public:
    TGPImage(const String& filename, bool useEmbeddedColorManagement = false);
    // The stream is read during the call only.
    TGPImage(IStream* stream, bool useEmbeddedColorManagement = false);
    TGPImage(GpImage* nativeImage, TStatus status);
    ~TGPImage() override;
    TGPImageFormat GetFormat() const;
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    PixelFormat GetPixelFormat() const;
    unsigned GetPixelDepth() const;
    bool HasAlphaChannel() const;
    bool HasPalette() const;
    // A new image the caller frees; nullptr when none could be made.
    TGPImage* GetThumbnailImage(unsigned thumbWidth, unsigned thumbHeight, void* callback = nullptr,
        void* callbackData = nullptr) const;
    TStatus Save(const String& filename, const TGUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    TStatus Save(IStream* stream, const TGUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    TStatus SaveAdd(const EncoderParameters* encoderParams);
    TStatus SaveAdd(const TGPImage* newImage, const EncoderParameters* encoderParams);
    TStatus RotateFlip(RotateFlipType rotateFlipType);

    GpImage* nativeImage { nullptr };
    mutable TStatus lastResult { Ok };
    TStatus loadStatus { Ok };

protected:
    // Protected, so only subclasses such as TGPBitmap make an image without loading one; they set
    // nativeImage themselves.
    TGPImage() = default;
    TStatus SetStatus(int status) const;
};

class TGPBitmap : public TGPImage {
    QT_CLASS(TGPBitmap, TGPImage)
public:
    TGPBitmap(IStream* stream, bool useEmbeddedColorManagement = false);
    TGPBitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    explicit TGPBitmap(GpBitmap* nativeBitmap);
    // A new bitmap the caller frees.
    static TGPBitmap* FromStream(IStream* stream, bool useEmbeddedColorManagement = false);
    TStatus GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn);
    TStatus GetPixel(int x, int y, ARGB& color);
    TStatus SetPixel(int x, int y, ARGB color);

private:
    // A plain static_cast with no check. It relies on every TGPBitmap storing a native bitmap in
    // nativeImage, which any new constructor must keep true.
    GpBitmap* Native() const { return static_cast<GpBitmap*>(nativeImage); }
};

// A 3x2 affine transform of six elements: m11, m12, m21, m22 and the offsets dx, dy. A point (x,
// y) maps to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy), so for (2, 0, 0, 2, 5, 5) the point (1, 1)
// goes to (7, 7).
class TGPMatrix : public TGdiplusBase {
    QT_CLASS(TGPMatrix, TGdiplusBase)
public:
    TGPMatrix();
    TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    // Maps the rectangle onto the parallelogram of three points.
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    // Inline: stores the pointer unchecked and leaves lastResult at Ok, whatever the pointer is.
    explicit TGPMatrix(GpMatrix* nativeMatrix) : nativeMatrix(nativeMatrix) { }
    ~TGPMatrix() override;
    // A new matrix the caller frees; nullptr when the clone failed.
    TGPMatrix* Clone() const;
    // m must hold six floats, written in the order m11, m12, m21, m22, dx, dy.
    TStatus GetElements(float* m) const;
    TStatus SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    float OffsetX() const;
    float OffsetY() const;
    TStatus Reset();
    TStatus Multiply(const TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    TStatus Translate(float offsetX, float offsetY, MatrixOrder order = MatrixOrderPrepend);
    TStatus Scale(float scaleX, float scaleY, MatrixOrder order = MatrixOrderPrepend);
    // angle is in degrees; with y growing downward, a positive angle turns clockwise on screen.
    TStatus Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    TStatus RotateAt(float angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
    TStatus Shear(float shearX, float shearY, MatrixOrder order = MatrixOrderPrepend);
    // Fails when the matrix has no inverse, for example after a scale of 0; check IsInvertible
    // first.
    TStatus Invert();
    // Points take the offsets into account, while vectors use only the linear part; count defaults
    // to 1 so a single point can be passed by address.
    TStatus TransformPoints(TGPPointF* pts, int count = 1) const;
    TStatus TransformPoints(TGPPoint* pts, int count = 1) const;
    TStatus TransformVectors(TGPPointF* pts, int count = 1) const;
    TStatus TransformVectors(TGPPoint* pts, int count = 1) const;
    bool IsInvertible() const;
    bool IsIdentity() const;
    TStatus GetLastStatus();

    GpMatrix* nativeMatrix { nullptr };
    mutable TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status) const;
};

// The drawing surface, over a device context or an image. Most Draw and Fill calls take a pen or
// brush plus a shape, while MakeFont, TextWidth, TextHeight and DrawText bridge to platform fonts
// and rectangles.
class TGPGraphics : public TGdiplusBase {
    QT_CLASS(TGPGraphics, TGdiplusBase)
public:
    explicit TGPGraphics(HDC hdc);
    explicit TGPGraphics(TGPImage* image);
    ~TGPGraphics() override;
    // A new graphics object the caller frees.
    static TGPGraphics* FromImage(TGPImage* image);

    void Flush(FlushIntention intention = FlushIntentionFlush);
    TStatus Clear(ARGB color);
    // GetHDC and ReleaseHDC come in pairs. While the device context is held, other calls on this
    // object fail with ObjectBusy, and ReleaseHDC must get back the same handle.
    HDC GetHDC();
    void ReleaseHDC(HDC hdc);
    TStatus SetTransform(const TGPMatrix* matrix);
    TStatus MultiplyTransform(const TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    TStatus TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    TStatus RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    TStatus ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    TStatus ResetTransform();
    TStatus SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint();
    TStatus SetSmoothingMode(SmoothingMode smoothingMode);
    SmoothingMode GetSmoothingMode();
    TStatus SetCompositingQuality(CompositingQuality compositingQuality);
    CompositingQuality GetCompositingQuality();

    TStatus DrawPath(const TGPPen* pen, const TGPGraphicsPath* path);
    TStatus FillPath(const TGPBrush* brush, const TGPGraphicsPath* path);
    TStatus FillRectangle(const TGPBrush* brush, const TGPRectF& rect);
    TStatus FillRectangle(const TGPBrush* brush, float x, float y, float width, float height);
    TStatus FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count);
    TStatus FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count, FillMode fillMode);
    TStatus FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count);
    TStatus FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode);
    TStatus FillEllipse(const TGPBrush* brush, const TGPRectF& rect);
    TStatus FillEllipse(const TGPBrush* brush, float x, float y, float width, float height);
    TStatus FillEllipse(const TGPBrush* brush, const TGPRect& rect);
    TStatus FillEllipse(const TGPBrush* brush, int x, int y, int width, int height);
    TStatus DrawEllipse(const TGPPen* pen, const TGPRectF& rect);
    TStatus DrawEllipse(const TGPPen* pen, float x, float y, float width, float height);
    TStatus DrawEllipse(const TGPPen* pen, const TGPRect& rect);
    TStatus DrawEllipse(const TGPPen* pen, int x, int y, int width, int height);
    TStatus DrawRectangle(const TGPPen* pen, const TGPRectF& rect);
    TStatus DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);
    TStatus DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    TStatus DrawArc(const TGPPen* pen, float x, float y, float width, float height, float startAngle,
        float sweepAngle);
    TStatus DrawArc(const TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle);
    TStatus DrawBezier(const TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
        float y4);
    TStatus DrawBezier(const TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
        const TGPPointF& pt4);
    TStatus DrawBeziers(const TGPPen* pen, const TGPPointF* points, int count);
    TStatus DrawImage(const TGPImage* image, int x, int y);
    TStatus DrawImage(const TGPImage* image, float x, float y, float width, float height);
    TStatus DrawImage(const TGPImage* image, const TGPRectF& rect);
    // srcx through srcheight pick the part of the image to draw, in srcUnit. When callback is set,
    // it is called during drawing, and a non-zero return stops the drawing.
    TStatus DrawImage(const TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth,
        float srcheight, Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
        TImageAbort callback = nullptr, void* callbackData = nullptr);
    // Takes whole-pixel values as given; the TGPRectF form below rounds, so an x of 10.5 becomes
    // 10 and 11.5 becomes 12.
    TStatus DrawImageRect(const TGPImage* image, int x, int y, int w, int h);
    // Rounds the rectangle to whole pixels (halves to even), so the image lands pixel-aligned.
    TStatus DrawImageRect(const TGPImage* image, const TGPRectF& ARect);
    TStatus SetClip(const TGPRegion* region, CombineMode combineMode = CombineModeReplace);
    TStatus SetClip(const TGPGraphicsPath* path, CombineMode combineMode = CombineModeReplace);
    TStatus ResetClip();
    TStatus ExcludeClip(const TGPRectF& rect);
    TStatus ExcludeClip(const TGPRegion* region);
    // The state as it is now (clip, transform, modes), for Restore.
    GraphicsState Save();
    // Restoring a state also drops every state saved after it, so nested saves must be restored
    // innermost first.
    TStatus Restore(GraphicsState state);
    TStatus MeasureString(const String& string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
        TGPRectF& boundingBox);
    // codepointsFitted and linesFilled are optional outputs, null by default, giving how many code
    // points fit and how many lines they fill.
    TStatus MeasureString(const String& string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
        const TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted = nullptr,
        int* linesFilled = nullptr);
    TStatus MeasureString(const String& string_, int length, const TGPFont* font, const TGPPointF& origin,
        const TGPStringFormat* stringFormat, TGPRectF& boundingBox);
    TStatus DrawString(const String& string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
        const TGPStringFormat* stringFormat, const TGPBrush* brush);
    TStatus DrawString(const String& string_, int length, const TGPFont* font, const TGPPointF& origin,
        const TGPBrush* brush);
    TStatus DrawString(const String& string_, int length, const TGPFont* font, const TGPPointF& origin,
        const TGPStringFormat* stringFormat, const TGPBrush* brush);
    TStatus DrawString(const String& string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
        const TGPBrush* brush);

    // A new font of the platform font (size in points); the caller frees it.
    TGPFont* MakeFont(TFont* AFont);
    TGPFont* MakeFont(TFont* AFont, float ASize);
    // This graphics object's cached font, remade only when name, size or
    // style change; the caller must not free it.
    TGPFont* MakeFontEx(TFont* AFont);
    TGPFont* MakeFontEx(TFont* AFont, float ASize);
    int TextWidth(const String& string_, TFont* font);
    int TextHeight(const String& string_, TFont* font);
    // A platform-style text call: of `style` only DT_CALCRECT (0x400) is read.
    // Returns the height of the resulting rectangle.
    int DrawText(const String& string_, int len, TRect& rect, TFont* font, unsigned style,
        TColor bkColor = clNone);
    TStatus GetLastStatus();

    // A later MakeFontEx call with another name, size or style remakes this font, so a returned
    // pointer should not be kept across such calls.
    TGPFont* FCachedFont { nullptr };
    GpGraphics* nativeGraphics { nullptr };
    TStatus lastResult { Ok };

private:
    TStatus SetStatus(int status);
    // The name FCachedFont was made for, kept beside it for the name check in MakeFontEx.
    String FCachedFontName;
};

// Narrows a graphics' clip to a path or region for the object's life, then
// brings back the clip that was in force: the device context's own (a child
// window's part of the shared back buffer) and any caller's. Resetting the
// clip instead would let what is drawn next spill out of them.
class TGPClipScope {
public:
    // graphics must stay alive and non-null for the scope's whole life, because the destructor
    // calls Restore on it without a check.
    TGPClipScope(TGPGraphics* graphics, const TGPGraphicsPath* path);
    TGPClipScope(TGPGraphics* graphics, const TGPRegion* region);
    ~TGPClipScope() { FGraphics->Restore(FState); }
    TGPClipScope(const TGPClipScope&) = delete;
    TGPClipScope& operator=(const TGPClipScope&) = delete;

private:
    TGPGraphics* FGraphics;
    // The state in force before the clip was narrowed. Restoring it also drops any state saved
    // inside the scope, so scopes nest only when destroyed in reverse order, as stack objects are.
    GraphicsState FState;
};

// ---- colours and geometry ----

ARGB ToOpaqueARGB(TColor Color);
// Packs alpha into the top byte and red, green and blue below it: MakeARGB(0x80, 0x12, 0x34, 0x56)
// gives 0x80123456.
constexpr ARGB MakeARGB(Byte A, Byte R, Byte G, Byte B)
{
    return (ARGB(A) << 24) | (ARGB(R) << 16) | (ARGB(G) << 8) | ARGB(B);
}
ARGB MakeARGBFromColor(Byte Alpha, TColor Color);
// Alpha is fixed at 255: MakeOpaqueARGB(255, 0, 0) gives 0xFFFF0000.
constexpr ARGB MakeOpaqueARGB(Byte R, Byte G, Byte B) { return MakeARGB(255, R, G, B); }
// Each shift brings one channel to the low byte, and the cast to Byte drops the rest. For
// 0x80123456, red is 0x12, green 0x34 and blue 0x56; there is no helper for alpha.
constexpr Byte ARGBRed(ARGB c) { return Byte(c >> 16); }
constexpr Byte ARGBGreen(ARGB c) { return Byte(c >> 8); }
constexpr Byte ARGBBlue(ARGB c) { return Byte(c); }
constexpr TGPPoint MakeGPPoint(int X, int Y) { return { X, Y }; }
constexpr TGPPointF MakeGPPointF(float X, float Y) { return { X, Y }; }
constexpr TGPRectF MakeGPRectF(float X, float Y, float Width, float Height) { return { X, Y, Width, Height }; }
// Always true here: the notification hook of older systems is never needed.
constexpr bool IsWinVistaOrLater() { return true; }

// ---- gradient fill ----

class TLumGDIPPicture;

// Every setting of one fill for DrawGDIPGradient. The defaults give an opaque white solid fill
// (opacities 255, where 0 is transparent) with no border colour (clNone), a solid border 1 wide,
// and angle 0. Graphics, Path and Texture start null, and the caller sets them for the fills that
// use them.
struct TGDIPGradientParams {
    TGPGraphics* Graphics { nullptr };
    TGPGraphicsPath* Path { nullptr };
    bool UsePath { false };
    TGPRectF R;
    TLumGradientType GradientType { gtSolid };
    TColor ColorFrom { clWhite };
    TColor ColorTo { clWhite };
    Byte OpacityFrom { 255 };
    Byte OpacityTo { 255 };
    ::LumGDIP::HatchStyle HatchStyle { 0 };
    std::int32_t Angle { 0 };
    TLumGDIPPicture* Texture { nullptr };
    TColor BorderColor { clNone };
    std::int32_t BorderWidth { 1 };
    DashStyle BorderStyle { DashStyleSolid };
    bool TopLine { false };
};

// Fills the path or rectangle and draws its outline in one call.
void DrawGDIPGradient(const TGDIPGradientParams& Params);

} // namespace LumGDIP
