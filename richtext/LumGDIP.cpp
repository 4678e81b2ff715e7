/*
 * Wraps the GDI+ flat API in C++ classes for regions, image attributes, fonts, brushes, pens,
 * string formats, paths, images, matrices and graphics, and adds a few plain colour and gradient
 * helpers. Each wrapper holds a native handle that its constructor creates and its destructor
 * frees when non-null. Most calls go through a per-class SetStatus that returns the call's status
 * and keeps the latest failure in the object until GetLastStatus reads and clears it. GDI+ is
 * started on demand by one unit-wide start-up object, which the wrapper base constructor and the
 * base operator new call first and which the unit finalisation shuts down. TGPGraphics also turns
 * TFont objects into GDI+ fonts, caches the last one, and measures or draws text with lengths
 * clamped to the string.
 */
#include "richtext/LumGDIP.h"

#include <cmath>
#include <memory>
#include <new>

#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UnitFinalization.h"
#include "richtext/GDIPPicture.h"

// Flat functions this set needs beyond the ones the platform layer declares.
#define QT_GDIP_EXTRA(Name, Sig) inline const TGdipFunction<Sig> Name { #Name }
namespace {
// Each entry expands to an inline constant TGdipFunction object with the given signature, named
// after the flat function and carrying that name as a string; the code below calls these objects
// the same way it calls the functions the platform layer declares.
QT_GDIP_EXTRA(GdipAlloc, void*(std::size_t));
QT_GDIP_EXTRA(GdipFree, void(void*));
QT_GDIP_EXTRA(GdipMultiplyWorldTransform, GpStatus(GpGraphics*, GpMatrix*, int));
QT_GDIP_EXTRA(GdipGetTextRenderingHint, GpStatus(GpGraphics*, int*));
QT_GDIP_EXTRA(GdipGetCompositingQuality, GpStatus(GpGraphics*, int*));
QT_GDIP_EXTRA(GdipFillPolygonI, GpStatus(GpGraphics*, GpBrush*, const GpPoint*, int, int));
QT_GDIP_EXTRA(GdipFillEllipseI, GpStatus(GpGraphics*, GpBrush*, int, int, int, int));
QT_GDIP_EXTRA(GdipDrawEllipseI, GpStatus(GpGraphics*, GpPen*, int, int, int, int));
QT_GDIP_EXTRA(GdipDrawBeziers, GpStatus(GpGraphics*, GpPen*, const GpPointF*, int));
QT_GDIP_EXTRA(GdipCreatePath2, GpStatus(const GpPointF*, const BYTE*, int, int, GpPath**));
QT_GDIP_EXTRA(GdipAddPathLine2I, GpStatus(GpPath*, const GpPoint*, int));
QT_GDIP_EXTRA(GdipAddPathPie, GpStatus(GpPath*, REAL, REAL, REAL, REAL, REAL, REAL));
QT_GDIP_EXTRA(GdipAddPathPolygonI, GpStatus(GpPath*, const GpPoint*, int));
QT_GDIP_EXTRA(GdipAddPathCurve, GpStatus(GpPath*, const GpPointF*, int));
QT_GDIP_EXTRA(GdipAddPathCurveI, GpStatus(GpPath*, const GpPoint*, int));
QT_GDIP_EXTRA(GdipAddPathCurve2I, GpStatus(GpPath*, const GpPoint*, int, REAL));
// The matrix entries back TGPMatrix's rectangle-to-parallelogram constructors, Clone, SetElements,
// Shear, the point and vector transforms and the invertible and identity queries.
QT_GDIP_EXTRA(GdipCreateMatrix3, GpStatus(const GpRectF*, const GpPointF*, GpMatrix**));
QT_GDIP_EXTRA(GdipCreateMatrix3I, GpStatus(const GpRect*, const GpPoint*, GpMatrix**));
QT_GDIP_EXTRA(GdipCloneMatrix, GpStatus(GpMatrix*, GpMatrix**));
QT_GDIP_EXTRA(GdipSetMatrixElements, GpStatus(GpMatrix*, REAL, REAL, REAL, REAL, REAL, REAL));
QT_GDIP_EXTRA(GdipShearMatrix, GpStatus(GpMatrix*, REAL, REAL, int));
QT_GDIP_EXTRA(GdipTransformMatrixPointsI, GpStatus(GpMatrix*, GpPoint*, int));
QT_GDIP_EXTRA(GdipVectorTransformMatrixPoints, GpStatus(GpMatrix*, GpPointF*, int));
QT_GDIP_EXTRA(GdipVectorTransformMatrixPointsI, GpStatus(GpMatrix*, GpPoint*, int));
QT_GDIP_EXTRA(GdipIsMatrixInvertible, GpStatus(const GpMatrix*, BOOL*));
QT_GDIP_EXTRA(GdipIsMatrixIdentity, GpStatus(const GpMatrix*, BOOL*));
QT_GDIP_EXTRA(GdipCombineRegionRegion, GpStatus(GpRegion*, GpRegion*, int));
// The texture entries back TGPTextureBrush's sub-rectangle and image-attribute constructors
// together with its transform, wrap-mode and image accessors.
QT_GDIP_EXTRA(GdipCreateTexture2, GpStatus(GpImage*, int, REAL, REAL, REAL, REAL, GpTexture**));
QT_GDIP_EXTRA(GdipCreateTexture2I, GpStatus(GpImage*, int, int, int, int, int, GpTexture**));
QT_GDIP_EXTRA(GdipCreateTextureIA, GpStatus(GpImage*, const GpImageAttributes*, REAL, REAL, REAL, REAL, GpTexture**));
QT_GDIP_EXTRA(GdipCreateTextureIAI, GpStatus(GpImage*, const GpImageAttributes*, int, int, int, int, GpTexture**));
QT_GDIP_EXTRA(GdipResetTextureTransform, GpStatus(GpTexture*));
QT_GDIP_EXTRA(GdipTranslateTextureTransform, GpStatus(GpTexture*, REAL, REAL, int));
QT_GDIP_EXTRA(GdipScaleTextureTransform, GpStatus(GpTexture*, REAL, REAL, int));
QT_GDIP_EXTRA(GdipRotateTextureTransform, GpStatus(GpTexture*, REAL, int));
QT_GDIP_EXTRA(GdipSetTextureWrapMode, GpStatus(GpTexture*, int));
QT_GDIP_EXTRA(GdipGetTextureWrapMode, GpStatus(GpTexture*, int*));
QT_GDIP_EXTRA(GdipGetTextureImage, GpStatus(GpTexture*, GpImage**));
QT_GDIP_EXTRA(GdipGetHatchStyle, GpStatus(GpHatch*, int*));
QT_GDIP_EXTRA(GdipGetHatchForegroundColor, GpStatus(GpHatch*, ARGB*));
QT_GDIP_EXTRA(GdipGetHatchBackgroundColor, GpStatus(GpHatch*, ARGB*));
// The line-brush entries back the integer and angle-based constructors of TGPLinearGradientBrush
// and its gamma and preset-blend setters.
QT_GDIP_EXTRA(GdipCreateLineBrushI, GpStatus(const GpPoint*, const GpPoint*, ARGB, ARGB, int, GpLineGradient**));
QT_GDIP_EXTRA(GdipCreateLineBrushFromRectI, GpStatus(const GpRect*, ARGB, ARGB, int, int, GpLineGradient**));
QT_GDIP_EXTRA(GdipCreateLineBrushFromRectWithAngle, GpStatus(const GpRectF*, ARGB, ARGB, REAL, BOOL, int, GpLineGradient**));
QT_GDIP_EXTRA(GdipCreateLineBrushFromRectWithAngleI, GpStatus(const GpRect*, ARGB, ARGB, REAL, BOOL, int, GpLineGradient**));
QT_GDIP_EXTRA(GdipSetLineGammaCorrection, GpStatus(GpLineGradient*, BOOL));
QT_GDIP_EXTRA(GdipSetLinePresetBlend, GpStatus(GpLineGradient*, const ARGB*, const REAL*, int));
QT_GDIP_EXTRA(GdipSetPathGradientPresetBlend, GpStatus(GpPathGradient*, const ARGB*, const REAL*, int));
QT_GDIP_EXTRA(GdipSetPathGradientGammaCorrection, GpStatus(GpPathGradient*, BOOL));
QT_GDIP_EXTRA(GdipSetPathGradientWrapMode, GpStatus(GpPathGradient*, int));
QT_GDIP_EXTRA(GdipGetPathGradientCenterColor, GpStatus(GpPathGradient*, ARGB*));
QT_GDIP_EXTRA(GdipGetPathGradientPointCount, GpStatus(GpPathGradient*, int*));
QT_GDIP_EXTRA(GdipGetPathGradientSurroundColorCount, GpStatus(GpPathGradient*, int*));
QT_GDIP_EXTRA(GdipGetPathGradientSurroundColorsWithCount, GpStatus(GpPathGradient*, ARGB*, int*));
QT_GDIP_EXTRA(GdipGetPathGradientCenterPoint, GpStatus(GpPathGradient*, GpPointF*));
QT_GDIP_EXTRA(GdipGetPathGradientCenterPointI, GpStatus(GpPathGradient*, GpPoint*));
QT_GDIP_EXTRA(GdipSetPathGradientCenterPoint, GpStatus(GpPathGradient*, const GpPointF*));
QT_GDIP_EXTRA(GdipSetPathGradientCenterPointI, GpStatus(GpPathGradient*, const GpPoint*));
// The pen entries let a pen be built from a brush, take a new brush, hand back its brush and
// report its fill type and dash style.
QT_GDIP_EXTRA(GdipCreatePen2, GpStatus(GpBrush*, REAL, int, GpPen**));
QT_GDIP_EXTRA(GdipSetPenBrushFill, GpStatus(GpPen*, GpBrush*));
QT_GDIP_EXTRA(GdipGetPenBrushFill, GpStatus(GpPen*, GpBrush**));
QT_GDIP_EXTRA(GdipGetPenFillType, GpStatus(GpPen*, int*));
QT_GDIP_EXTRA(GdipGetPenDashStyle, GpStatus(GpPen*, int*));
QT_GDIP_EXTRA(GdipCloneStringFormat, GpStatus(const GpStringFormat*, GpStringFormat**));
QT_GDIP_EXTRA(GdipGetStringFormatAlign, GpStatus(const GpStringFormat*, int*));
QT_GDIP_EXTRA(GdipGetStringFormatLineAlign, GpStatus(const GpStringFormat*, int*));
QT_GDIP_EXTRA(GdipGetStringFormatFlags, GpStatus(const GpStringFormat*, int*));
QT_GDIP_EXTRA(GdipGetStringFormatTrimming, GpStatus(const GpStringFormat*, int*));
QT_GDIP_EXTRA(GdipGetStringFormatHotkeyPrefix, GpStatus(const GpStringFormat*, int*));
QT_GDIP_EXTRA(GdipGetGenericFontFamilySerif, GpStatus(GpFontFamily**));
QT_GDIP_EXTRA(GdipGetGenericFontFamilyMonospace, GpStatus(GpFontFamily**));
// The image entries back the colour-managed file load, format reading, thumbnails and multi-frame
// saves of TGPImage.
QT_GDIP_EXTRA(GdipLoadImageFromFileICM, GpStatus(const char16_t*, GpImage**));
QT_GDIP_EXTRA(GdipGetImageRawFormat, GpStatus(GpImage*, TGUID*));
QT_GDIP_EXTRA(GdipGetImageThumbnail, GpStatus(GpImage*, UINT, UINT, GpImage**, void*, void*));
QT_GDIP_EXTRA(GdipSaveAdd, GpStatus(GpImage*, const EncoderParameters*));
QT_GDIP_EXTRA(GdipSaveAddImage, GpStatus(GpImage*, GpImage*, const EncoderParameters*));
// The image-attribute entries back every setter and clearer of TGPImageAttributes apart from the
// colour matrix ones, plus Clone and the palette query.
QT_GDIP_EXTRA(GdipCloneImageAttributes, GpStatus(const GpImageAttributes*, GpImageAttributes**));
QT_GDIP_EXTRA(GdipSetImageAttributesToIdentity, GpStatus(GpImageAttributes*, int));
QT_GDIP_EXTRA(GdipResetImageAttributes, GpStatus(GpImageAttributes*, int));
QT_GDIP_EXTRA(GdipSetImageAttributesThreshold, GpStatus(GpImageAttributes*, int, BOOL, REAL));
QT_GDIP_EXTRA(GdipSetImageAttributesGamma, GpStatus(GpImageAttributes*, int, BOOL, REAL));
QT_GDIP_EXTRA(GdipSetImageAttributesNoOp, GpStatus(GpImageAttributes*, int, BOOL));
QT_GDIP_EXTRA(GdipSetImageAttributesColorKeys, GpStatus(GpImageAttributes*, int, BOOL, ARGB, ARGB));
QT_GDIP_EXTRA(GdipSetImageAttributesOutputChannel, GpStatus(GpImageAttributes*, int, BOOL, int));
QT_GDIP_EXTRA(GdipSetImageAttributesOutputChannelColorProfile, GpStatus(GpImageAttributes*, int, BOOL, const char16_t*));
QT_GDIP_EXTRA(GdipSetImageAttributesRemapTable, GpStatus(GpImageAttributes*, int, BOOL, UINT, const ARGB*));
QT_GDIP_EXTRA(GdipSetImageAttributesWrapMode, GpStatus(GpImageAttributes*, int, ARGB, BOOL));
QT_GDIP_EXTRA(GdipGetImageAttributesAdjustedPalette, GpStatus(GpImageAttributes*, void*, int));
} // namespace
#undef QT_GDIP_EXTRA

namespace LumGDIP {

namespace {

// The set's own start-up, returned by the unit's finalisation at the
// program's end. Start-ups are counted below us, so returning ours never
// stops another set's use.
class TUnitStartup {
public:
    // Starts GDI+ for the set unless it runs; a start-up that failed is
    // tried again at the next call.
    bool Ensure()
    {
        // Only a start-up that failed or never ran reaches GdiplusStartup; once FStarted is true
        // later calls return at once, so repeated Ensure calls never start GDI+ twice for this
        // set.
        if (!FStarted) {
            GdiplusStartupInput input;
            // Asks GDI+ not to run its own background thread; the output structure filled by the
            // call is not read afterwards.
            input.SuppressBackgroundThread = TRUE;
            input.SuppressExternalCodecs = FALSE;
            GdiplusStartupOutput output;
            // FToken receives the value GdiplusShutdown needs later, and FStarted is true only
            // when the call answers Ok, so a failure leaves the flag false and the next Ensure
            // tries again.
            FStarted = ::GdiplusStartup(&FToken, &input, &output) == Gdiplus::Ok;
        }
        return FStarted;
    }
    void Shutdown()
    {
        // The flag guards the shutdown so only a token from a successful start is passed back;
        // clearing it afterwards lets a later Ensure start GDI+ again.
        if (FStarted)
            ::GdiplusShutdown(FToken);
        FStarted = false;
    }
    bool Started() const { return FStarted; }

private:
    // Token from GdiplusStartup, meaningful only while FStarted is true.
    std::uintptr_t FToken { 0 };
    bool FStarted { false };
};

// Returns the unit's single start-up object, creating it and registering its shutdown with the
// unit finalisation on first use; the function-local static makes that set-up run once even when
// several threads reach it together.
TUnitStartup& UnitStartup()
{
    // Never destroyed: the program's ordered end shuts it down.
    static TUnitStartup* startup = [] {
        auto* s = new TUnitStartup;
        // The finalisation keeps the raw pointer and calls it at the program's end, which is why
        // the object lives on the heap and is never deleted.
        AddUnitFinalization([s] { s->Shutdown(); });
        return s;
    }();
    return *startup;
}

// Called before any native object is made; its result is dropped, so a failed start shows up later
// as failing GDI+ calls rather than here.
void EnsureUnitStarted() { UnitStartup().Ensure(); }

// Maps a raw GDI+ result onto TStatus: values from Ok up to PropertyNotSupported keep their
// meaning, while anything outside that range, such as -1, becomes GenericError.
TStatus ToStatus(int status) { return status >= 0 && status <= int(PropertyNotSupported) ? TStatus(status) : GenericError; }

// These casts copy nothing, so TGPRectF, TGPRect, TGPPointF and TGPPoint must have exactly the
// layout of their native counterparts for the flat calls to read them correctly.
const GpRectF* Rect(const TGPRectF& r) { return reinterpret_cast<const GpRectF*>(&r); }
const GpRect* Rect(const TGPRect& r) { return reinterpret_cast<const GpRect*>(&r); }
const GpPointF* Points(const TGPPointF* p) { return reinterpret_cast<const GpPointF*>(p); }
const GpPoint* Points(const TGPPoint* p) { return reinterpret_cast<const GpPoint*>(p); }

// Native handles of optional arguments: null for a missing wrapper.
GpBrush* H(const TGPBrush* b) { return b ? b->nativeBrush : nullptr; }
GpPen* H(const TGPPen* p) { return p ? p->nativePen : nullptr; }
GpPath* H(const TGPGraphicsPath* p) { return p ? p->nativePath : nullptr; }
GpImage* H(const TGPImage* i) { return i ? i->nativeImage : nullptr; }
GpMatrix* H(const TGPMatrix* m) { return m ? m->nativeMatrix : nullptr; }
GpRegion* H(const TGPRegion* r) { return r ? r->nativeRegion : nullptr; }
GpFont* H(const TGPFont* f) { return f ? f->nativeFont : nullptr; }
GpFontFamily* H(const TGPFontFamily* f) { return f ? f->nativeFamily : nullptr; }
GpFontCollection* H(const TGPFontCollection* c) { return c ? c->nativeFontCollection : nullptr; }
GpStringFormat* H(const TGPStringFormat* s) { return s ? s->nativeFormat : nullptr; }
GpImageAttributes* H(const TGPImageAttributes* a) { return a ? a->nativeImageAttr : nullptr; }

// Builds GDI+ style bits from a TFontStyles set, starting at the regular value and adding one bit
// per style present; bold with italic yields the bold bit ored with the italic bit, and an empty
// set yields the regular value alone.
int StyleBits(TFontStyles style)
{
    int bits = Gdiplus::FontStyleRegular;
    if (style.Contains(fsBold))
        bits |= Gdiplus::FontStyleBold;
    if (style.Contains(fsItalic))
        bits |= Gdiplus::FontStyleItalic;
    if (style.Contains(fsUnderline))
        bits |= Gdiplus::FontStyleUnderline;
    if (style.Contains(fsStrikeOut))
        bits |= Gdiplus::FontStyleStrikeout;
    return bits;
}

} // namespace

QT_PUBLISHED(TGdiplusBase)
QT_PUBLISHED(TGPRegion)
QT_PUBLISHED(TGPImageAttributes)
QT_PUBLISHED(TGPFontCollection)
QT_PUBLISHED(TGPFontFamily)
QT_PUBLISHED(TGPFont)
QT_PUBLISHED(TGPBrush)
QT_PUBLISHED(TGPSolidBrush)
QT_PUBLISHED(TGPHatchBrush)
QT_PUBLISHED(TGPTextureBrush)
QT_PUBLISHED(TGPLinearGradientBrush)
QT_PUBLISHED(TGPPathGradientBrush)
QT_PUBLISHED(TGPPen)
QT_PUBLISHED(TGPStringFormat)
QT_PUBLISHED(TGPGraphicsPath)
QT_PUBLISHED(TGPImage)
QT_PUBLISHED(TGPBitmap)
QT_PUBLISHED(TGPMatrix)
QT_PUBLISHED(TGPGraphics)

bool LumGDIPUnitStarted() { return UnitStartup().Started(); }
// Shuts GDI+ down for this set at once; the next wrapper construction or allocation starts it
// again through EnsureUnitStarted.
void ShutdownLumGDIPUnit() { UnitStartup().Shutdown(); }

// Base constructors run before derived ones, so every wrapper built on this base has GDI+ started
// before its own body asks for a native object.
TGdiplusBase::TGdiplusBase() { EnsureUnitStarted(); }

// Wrapper objects live in GDI+'s own heap, so GDI+ must be running before the allocation itself
// and not just before the constructor.
void* TGdiplusBase::operator new(std::size_t size)
{
    EnsureUnitStarted();
    // AllocWrapperMemory receives the allocator as a callback; only this lambda calls GdipAlloc.
    return AllocWrapperMemory(size, [](std::size_t n) {
        void* memory = GdipAlloc(n);
        // A null block while the library is loaded is taken as GDI+ not running; with no library
        // there is nothing to restart and the null is returned as it is.
        if (!memory && GdiplusLibrary()) {
            // GDI+ hands out memory only while it runs: start it once more.
            UnitStartup().Shutdown();
            UnitStartup().Ensure();
            memory = GdipAlloc(n);
        }
        return memory;
    });
}

// Memory from the operator new above goes back through GdipFree, matching the allocator that
// produced it.
void TGdiplusBase::operator delete(void* memory) noexcept { FreeWrapperMemory(memory, GdipFree); }

// ---- TGPRegion ----

TStatus TGPRegion::SetStatus(int status)
{
    // The pattern every wrapper repeats: a failure is stored in lastResult and a success leaves it
    // untouched, so the latest failure stays visible through later successful calls until
    // GetLastStatus reads it; the status of this one call is returned either way.
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

// The constructors store the creation result straight into lastResult, so a failed creation is
// reported through GetLastStatus.
TGPRegion::TGPRegion(const TGPRectF& rect) { lastResult = ToStatus(GdipCreateRegionRect(Rect(rect), &nativeRegion)); }
TGPRegion::TGPRegion(const TGPGraphicsPath* path) { lastResult = ToStatus(GdipCreateRegionPath(H(path), &nativeRegion)); }
TGPRegion::~TGPRegion()
{
    // The null check skips the delete when no native region was made.
    if (nativeRegion)
        GdipDeleteRegion(nativeRegion);
}
// Removes the path's area from this region in place.
TStatus TGPRegion::Exclude(const TGPGraphicsPath* path)
{
    return SetStatus(GdipCombineRegionPath(nativeRegion, H(path), CombineModeExclude));
}
// Adds the other region's area to this one in place; a null region wrapper passes a null handle.
TStatus TGPRegion::Union(const TGPRegion* region)
{
    return SetStatus(GdipCombineRegionRegion(nativeRegion, H(region), CombineModeUnion));
}

// ---- TGPImageAttributes ----

TStatus TGPImageAttributes::SetStatus(int status)
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

TGPImageAttributes::TGPImageAttributes() { lastResult = ToStatus(GdipCreateImageAttributes(&nativeImageAttr)); }
TGPImageAttributes::TGPImageAttributes(GpImageAttributes* imageAttr, TStatus status)
    : nativeImageAttr(imageAttr), lastResult(status)
{
}
TGPImageAttributes::~TGPImageAttributes()
{
    if (nativeImageAttr)
        GdipDisposeImageAttributes(nativeImageAttr);
}
// Always returns a new wrapper owned by the caller, even when cloning fails; the failure then sits
// in the copy's lastResult, and this object's own status is left as it was because ToStatus is
// used instead of SetStatus.
TGPImageAttributes* TGPImageAttributes::Clone() const
{
    GpImageAttributes* clone = nullptr;
    const TStatus st = ToStatus(GdipCloneImageAttributes(nativeImageAttr, &clone));
    return new TGPImageAttributes(clone, st);
}
// The ColorAdjustType argument picks which kind of drawing a setting applies to; the setters and
// clearers below pass it through unchanged.
TStatus TGPImageAttributes::SetToIdentity(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesToIdentity(nativeImageAttr, t)); }
TStatus TGPImageAttributes::Reset(ColorAdjustType t) { return SetStatus(GdipResetImageAttributes(nativeImageAttr, t)); }
TStatus TGPImageAttributes::SetColorMatrix(const TColorMatrix& m, ColorMatrixFlags mode, ColorAdjustType t)
{
    // TRUE switches the colour matrix on; no grey matrix is passed, so only the colour matrix is
    // set.
    return SetStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, TRUE, &m, nullptr, mode));
}
TStatus TGPImageAttributes::ClearColorMatrix(ColorAdjustType t)
{
    // Clearing passes FALSE and no matrices at all.
    return SetStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, FALSE, nullptr, nullptr, ColorMatrixFlagsDefault));
}
// Sets the colour matrix and a separate grey-scale matrix in one call, both under the same flags.
TStatus TGPImageAttributes::SetColorMatrices(const TColorMatrix& m, const TColorMatrix& gray, ColorMatrixFlags mode, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, TRUE, &m, &gray, mode));
}
// Uses the same disable call as ClearColorMatrix; this set has no separate flat call for the
// matrix pair.
TStatus TGPImageAttributes::ClearColorMatrices(ColorAdjustType t) { return ClearColorMatrix(t); }
TStatus TGPImageAttributes::SetThreshold(float threshold, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesThreshold(nativeImageAttr, t, TRUE, threshold));
}
// The clear variants pass FALSE to switch the adjustment off, with zero for the values that would
// go with it.
TStatus TGPImageAttributes::ClearThreshold(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesThreshold(nativeImageAttr, t, FALSE, 0)); }
TStatus TGPImageAttributes::SetGamma(float gamma, ColorAdjustType t) { return SetStatus(GdipSetImageAttributesGamma(nativeImageAttr, t, TRUE, gamma)); }
TStatus TGPImageAttributes::ClearGamma(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesGamma(nativeImageAttr, t, FALSE, 0)); }
TStatus TGPImageAttributes::SetNoOp(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesNoOp(nativeImageAttr, t, TRUE)); }
TStatus TGPImageAttributes::ClearNoOp(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesNoOp(nativeImageAttr, t, FALSE)); }
// While this adjustment is on, colours lying between low and high in every channel are drawn
// transparent.
TStatus TGPImageAttributes::SetColorKey(ARGB low, ARGB high, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesColorKeys(nativeImageAttr, t, TRUE, low, high));
}
TStatus TGPImageAttributes::ClearColorKey(ColorAdjustType t) { return SetStatus(GdipSetImageAttributesColorKeys(nativeImageAttr, t, FALSE, 0, 0)); }
TStatus TGPImageAttributes::SetOutputChannel(ColorChannelFlags flags, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, TRUE, flags));
}
TStatus TGPImageAttributes::ClearOutputChannel(ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, FALSE, ColorChannelFlagsC));
}
TStatus TGPImageAttributes::SetOutputChannelColorProfile(const String& name, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, TRUE, name.c_str()));
}
TStatus TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, FALSE, nullptr));
}
// map must point at mapSize colour-map entries, which the library reads during the call.
TStatus TGPImageAttributes::SetRemapTable(unsigned mapSize, const ARGB* map, ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesRemapTable(nativeImageAttr, t, TRUE, mapSize, map));
}
TStatus TGPImageAttributes::ClearRemapTable(ColorAdjustType t)
{
    return SetStatus(GdipSetImageAttributesRemapTable(nativeImageAttr, t, FALSE, 0, nullptr));
}
// The brush variants fix the adjustment type to brushes.
TStatus TGPImageAttributes::SetBrushRemapTable(unsigned mapSize, const ARGB* map) { return SetRemapTable(mapSize, map, ColorAdjustTypeBrush); }
TStatus TGPImageAttributes::ClearBrushRemapTable() { return ClearRemapTable(ColorAdjustTypeBrush); }
// Wrap mode, border colour and clamp flag take no ColorAdjustType: they apply to the attributes as
// a whole.
TStatus TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool clamp)
{
    return SetStatus(GdipSetImageAttributesWrapMode(nativeImageAttr, wrap, color, clamp ? TRUE : FALSE));
}
TStatus TGPImageAttributes::GetAdjustedPalette(void* palette, ColorAdjustType t)
{
    return SetStatus(GdipGetImageAttributesAdjustedPalette(nativeImageAttr, palette, t));
}
// Reading resets the stored value to Ok, so two reads in a row return the stored failure and then
// Ok.
TStatus TGPImageAttributes::GetLastStatus()
{
    const TStatus st = lastResult;
    lastResult = Ok;
    return st;
}

// ---- fonts ----

TStatus TGPFontFamily::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

// Adopts a native family handle and its status; the destructor frees the handle.
TGPFontFamily::TGPFontFamily(GpFontFamily* nativeOrig, TStatus status) : nativeFamily(nativeOrig), lastResult(status) { }
TGPFontFamily::TGPFontFamily(const String& name, const TGPFontCollection* fontCollection)
{
    // With a font collection the name is looked up in it; without one H passes null and the
    // installed fonts are searched.
    lastResult = ToStatus(GdipCreateFontFamilyFromName(name.c_str(), H(fontCollection), &nativeFamily));
    // Only a successful lookup among installed fonts is checked further; a result from a
    // collection is taken as it comes.
    if (lastResult != Ok || fontCollection)
        return;
    // The library answers any name with its closest match; a family that is
    // neither the name nor what the font map makes of it was not found.
    String found;
    // Names are compared case-blind, so asking for "abc" and getting back "ABC" passes, as does
    // getting back the name ResolveFontFamily gives for the requested one; anything else fails.
    GetFamilyName(found);
    const String upper = UpperCase(found);
    if (upper != UpperCase(name) && upper != UpperCase(ResolveFontFamily(name))) {
        // The close match is freed and the handle cleared, so the destructor has nothing to free
        // and the caller sees FontFamilyNotFound.
        GdipDeleteFontFamily(nativeFamily);
        nativeFamily = nullptr;
        lastResult = FontFamilyNotFound;
    }
}
TGPFontFamily::~TGPFontFamily()
{
    if (nativeFamily)
        GdipDeleteFontFamily(nativeFamily);
}
// Reads the family name in the given language into a fixed 32-unit buffer.
TStatus TGPFontFamily::GetFamilyName(String& name, int language) const
{
    char16_t buffer[32] {};
    const TStatus st = SetStatus(GdipGetFamilyName(nativeFamily, buffer, WORD(language)));
    // Forcing the last slot to zero bounds what is copied into name to at most 31 characters,
    // whatever the call wrote.
    buffer[31] = 0;
    name = buffer;
    return st;
}

namespace {
// Builds a wrapper for one of the library's generic families and records the lookup's status in
// its lastResult.
TGPFontFamily* GenericFamily(GpStatus (*get)(GpFontFamily**))
{
    auto* family = new TGPFontFamily();
    family->lastResult = ToStatus(get(&family->nativeFamily));
    return family;
}
} // namespace

TGPFontFamily* TGPFontFamily::GenericSansSerif()
{
    // Built on the first call and kept for the program's run; callers get the same pointer every
    // time and must not delete it.
    static TGPFontFamily* family = GenericFamily([](GpFontFamily** f) { return ::GdipGetGenericFontFamilySansSerif(f); });
    return family;
}
TGPFontFamily* TGPFontFamily::GenericSerif()
{
    static TGPFontFamily* family = GenericFamily([](GpFontFamily** f) { return GdipGetGenericFontFamilySerif(f); });
    return family;
}
TGPFontFamily* TGPFontFamily::GenericMonospace()
{
    static TGPFontFamily* family = GenericFamily([](GpFontFamily** f) { return GdipGetGenericFontFamilyMonospace(f); });
    return family;
}

TStatus TGPFont::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

TGPFont::TGPFont(GpFont* font, TStatus status) : nativeFont(font), lastResult(status) { }
// style is already a set of GDI+ style bits here, unlike the TFontStyles overload below.
TGPFont::TGPFont(const TGPFontFamily* family, float emSize, int style, Unit_ unit_)
{
    lastResult = ToStatus(GdipCreateFont(H(family), emSize, style, unit_, &nativeFont));
}
// The family wrapper lives only while this constructor runs; the font is created from its handle
// while it is still alive.
TGPFont::TGPFont(const String& familyName, float emSize, TFontStyles style, Unit_ unit_, const TGPFontCollection* fontCollection)
{
    const TGPFontFamily family(familyName, fontCollection);
    lastResult = ToStatus(GdipCreateFont(family.nativeFamily, emSize, StyleBits(style), unit_, &nativeFont));
    // Any failure, including a family that was not found and so has a null handle, falls back to
    // the generic sans-serif family with the same size, style and unit.
    if (lastResult != Ok) {
        // Clears whatever the failed call left in the handle before the second attempt writes it.
        nativeFont = nullptr;
        lastResult = ToStatus(GdipCreateFont(TGPFontFamily::GenericSansSerif()->nativeFamily, emSize, StyleBits(style), unit_, &nativeFont));
    }
}
TGPFont::~TGPFont()
{
    if (nativeFont)
        GdipDeleteFont(nativeFont);
}
// Like the other getters here, a failed read returns the zero it started from and records the
// failure in lastResult.
int TGPFont::GetStyle() const
{
    int style = 0;
    SetStatus(GdipGetFontStyle(nativeFont, &style));
    return style;
}
float TGPFont::GetSize() const
{
    REAL size = 0;
    SetStatus(GdipGetFontSize(nativeFont, &size));
    return size;
}
// The family's handle is replaced only on success, its old handle freed first; on failure the
// family keeps its handle, and in both cases its lastResult becomes this call's status.
TStatus TGPFont::GetFamily(TGPFontFamily& family) const
{
    GpFontFamily* native = nullptr;
    const TStatus st = SetStatus(GdipGetFamily(nativeFont, &native));
    if (st == Ok) {
        if (family.nativeFamily)
            GdipDeleteFontFamily(family.nativeFamily);
        family.nativeFamily = native;
    }
    family.lastResult = st;
    return st;
}

// ---- brushes ----

TStatus TGPBrush::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

// A bare brush starts as NotImplemented because it owns no native brush until one is attached.
TGPBrush::TGPBrush() : lastResult(NotImplemented) { }
TGPBrush::TGPBrush(GpBrush* brush, TStatus status) : nativeBrush(brush), lastResult(status) { }
TGPBrush::~TGPBrush()
{
    if (nativeBrush)
        GdipDeleteBrush(nativeBrush);
}

// Each derived constructor creates its native brush into a typed local and stores it in the base's
// nativeBrush, which the base destructor frees.
TGPSolidBrush::TGPSolidBrush(ARGB color) : TGPBrush(TEmpty {})
{
    GpSolidFill* brush = nullptr;
    lastResult = ToStatus(GdipCreateSolidFill(color, &brush));
    nativeBrush = brush;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) : TGPBrush(TEmpty {})
{
    GpHatch* brush = nullptr;
    lastResult = ToStatus(GdipCreateHatchBrush(hatchStyle, foreColor, backColor, &brush));
    nativeBrush = brush;
}
// The hatch getters cast the stored handle back to the hatch type, which holds only for handles
// this class created.
HatchStyle TGPHatchBrush::GetHatchStyle() const
{
    int style = 0;
    SetStatus(GdipGetHatchStyle(static_cast<GpHatch*>(nativeBrush), &style));
    return style;
}
TStatus TGPHatchBrush::GetForegroundColor(ARGB& color) const
{
    return SetStatus(GdipGetHatchForegroundColor(static_cast<GpHatch*>(nativeBrush), &color));
}
TStatus TGPHatchBrush::GetBackgroundColor(ARGB& color) const
{
    return SetStatus(GdipGetHatchBackgroundColor(static_cast<GpHatch*>(nativeBrush), &color));
}

namespace {
// Casts from the base handle to the typed handles that the texture, line and path gradient calls
// take; each is right only for a handle made by the matching brush class.
GpTexture* Tex(GpBrush* b) { return static_cast<GpTexture*>(b); }
GpLineGradient* Line(GpBrush* b) { return static_cast<GpLineGradient*>(b); }
GpPathGradient* PathGrad(GpBrush* b) { return static_cast<GpPathGradient*>(b); }
} // namespace

TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode) : TGPBrush(TEmpty {})
{
    GpTexture* t = nullptr;
    lastResult = ToStatus(GdipCreateTexture(H(image), wrapMode, &t));
    nativeBrush = t;
}
// The rectangle overloads forward to the float or int coordinate constructors, so each rectangle
// type reaches its matching flat call.
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, const TGPRectF& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height)
{
}
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, const TGPRect& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height)
{
}
// Only the sub-rectangle x, y, w, h of the image becomes the texture.
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, float x, float y, float w, float h) : TGPBrush(TEmpty {})
{
    GpTexture* t = nullptr;
    lastResult = ToStatus(GdipCreateTexture2(H(image), wrapMode, x, y, w, h, &t));
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, int x, int y, int w, int h) : TGPBrush(TEmpty {})
{
    GpTexture* t = nullptr;
    lastResult = ToStatus(GdipCreateTexture2I(H(image), wrapMode, x, y, w, h, &t));
    nativeBrush = t;
}
// These two take image attributes instead of a wrap mode; a null attributes wrapper passes a null
// handle.
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, const TGPRectF& r, const TGPImageAttributes* attributes) : TGPBrush(TEmpty {})
{
    GpTexture* t = nullptr;
    lastResult = ToStatus(GdipCreateTextureIA(H(image), H(attributes), r.X, r.Y, r.Width, r.Height, &t));
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, const TGPRect& r, const TGPImageAttributes* attributes) : TGPBrush(TEmpty {})
{
    GpTexture* t = nullptr;
    lastResult = ToStatus(GdipCreateTextureIAI(H(image), H(attributes), r.X, r.Y, r.Width, r.Height, &t));
    nativeBrush = t;
}
TStatus TGPTextureBrush::ResetTransform() { return SetStatus(GdipResetTextureTransform(Tex(nativeBrush))); }
// order says whether the new step is applied before or after the texture's current transform; the
// scale and rotate calls take it the same way.
TStatus TGPTextureBrush::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return SetStatus(GdipTranslateTextureTransform(Tex(nativeBrush), dx, dy, order));
}
TStatus TGPTextureBrush::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return SetStatus(GdipScaleTextureTransform(Tex(nativeBrush), sx, sy, order));
}
TStatus TGPTextureBrush::RotateTransform(float angle, MatrixOrder order)
{
    return SetStatus(GdipRotateTextureTransform(Tex(nativeBrush), angle, order));
}
TStatus TGPTextureBrush::SetWrapMode(WrapMode wrapMode) { return SetStatus(GdipSetTextureWrapMode(Tex(nativeBrush), wrapMode)); }
WrapMode TGPTextureBrush::GetWrapMode() const
{
    int mode = 0;
    SetStatus(GdipGetTextureWrapMode(Tex(nativeBrush), &mode));
    return WrapMode(mode);
}
// Returns a new wrapper owned by the caller even when the call fails; it then carries the failed
// status along with whatever handle came back.
TGPImage* TGPTextureBrush::GetImage() const
{
    GpImage* image = nullptr;
    const TStatus st = SetStatus(GdipGetTextureImage(Tex(nativeBrush), &image));
    return new TGPImage(image, st);
}

// Every line-gradient constructor here uses tile wrapping.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrush(Points(&p1), Points(&p2), c1, c2, WrapModeTile, &b));
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrushI(Points(&p1), Points(&p2), c1, c2, WrapModeTile, &b));
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrushFromRect(Rect(r), c1, c2, mode, WrapModeTile, &b));
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, LinearGradientMode mode) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrushFromRectI(Rect(r), c1, c2, mode, WrapModeTile, &b));
    nativeBrush = b;
}
// scalable is passed as the flat call's angle-scalable flag, converted to TRUE or FALSE.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, float angle, bool scalable) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrushFromRectWithAngle(Rect(r), c1, c2, angle, scalable ? TRUE : FALSE, WrapModeTile, &b));
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, float angle, bool scalable) : TGPBrush(TEmpty {})
{
    GpLineGradient* b = nullptr;
    lastResult = ToStatus(GdipCreateLineBrushFromRectWithAngleI(Rect(r), c1, c2, angle, scalable ? TRUE : FALSE, WrapModeTile, &b));
    nativeBrush = b;
}
TStatus TGPLinearGradientBrush::SetGammaCorrection(bool use) { return SetStatus(GdipSetLineGammaCorrection(Line(nativeBrush), use ? TRUE : FALSE)); }
// colors and positions each hold count entries, with positions giving where along the gradient
// each colour sits.
TStatus TGPLinearGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count)
{
    return SetStatus(GdipSetLinePresetBlend(Line(nativeBrush), colors, positions, count));
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath* path) : TGPBrush(TEmpty {})
{
    GpPathGradient* b = nullptr;
    lastResult = ToStatus(GdipCreatePathGradientFromPath(H(path), &b));
    nativeBrush = b;
}
TStatus TGPPathGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count)
{
    return SetStatus(GdipSetPathGradientPresetBlend(PathGrad(nativeBrush), colors, positions, count));
}
TStatus TGPPathGradientBrush::SetGammaCorrection(bool use)
{
    return SetStatus(GdipSetPathGradientGammaCorrection(PathGrad(nativeBrush), use ? TRUE : FALSE));
}
TStatus TGPPathGradientBrush::SetWrapMode(WrapMode wrapMode) { return SetStatus(GdipSetPathGradientWrapMode(PathGrad(nativeBrush), wrapMode)); }
TStatus TGPPathGradientBrush::GetCenterColor(ARGB& color) const { return SetStatus(GdipGetPathGradientCenterColor(PathGrad(nativeBrush), &color)); }
TStatus TGPPathGradientBrush::SetCenterColor(ARGB color) { return SetStatus(GdipSetPathGradientCenterColor(PathGrad(nativeBrush), color)); }
int TGPPathGradientBrush::GetPointCount() const
{
    int count = 0;
    SetStatus(GdipGetPathGradientPointCount(PathGrad(nativeBrush), &count));
    return count;
}
// A null buffer is rejected before the library is asked anything.
TStatus TGPPathGradientBrush::GetSurroundColors(ARGB* colors, int& count) const
{
    if (!colors)
        return SetStatus(InvalidParameter);
    int count1 = 0;
    const TStatus st = SetStatus(GdipGetPathGradientSurroundColorCount(PathGrad(nativeBrush), &count1));
    if (st != Ok)
        return st;
    // On entry count is the caller's buffer size: with count 2 and a brush holding 4 surround
    // colours this answers InsufficientBuffer, and a brush reporting no surround colours answers
    // the same.
    if (count < count1 || count1 <= 0)
        return SetStatus(InsufficientBuffer);
    int got = count1;
    const TStatus read = SetStatus(GdipGetPathGradientSurroundColorsWithCount(PathGrad(nativeBrush), colors, &got));
    // count is rewritten only after a successful read, to the number of colours actually returned.
    if (read == Ok)
        count = got;
    return read;
}
TStatus TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count)
{
    // count must lie between 1 and the brush's point count, so 3 colours for 4 points pass and 5
    // do not; any other case, including a null array, answers InvalidParameter.
    if (colors && count > 0 && GetPointCount() >= count) {
        int used = count;
        const TStatus st = SetStatus(GdipSetPathGradientSurroundColorsWithCount(PathGrad(nativeBrush), colors, &used));
        if (st == Ok)
            count = used;
        return st;
    }
    return SetStatus(InvalidParameter);
}
TStatus TGPPathGradientBrush::GetCenterPoint(TGPPointF& p) const
{
    return SetStatus(GdipGetPathGradientCenterPoint(PathGrad(nativeBrush), reinterpret_cast<GpPointF*>(&p)));
}
TStatus TGPPathGradientBrush::GetCenterPoint(TGPPoint& p) const
{
    return SetStatus(GdipGetPathGradientCenterPointI(PathGrad(nativeBrush), reinterpret_cast<GpPoint*>(&p)));
}
TStatus TGPPathGradientBrush::SetCenterPoint(const TGPPointF& p) { return SetStatus(GdipSetPathGradientCenterPoint(PathGrad(nativeBrush), Points(&p))); }
TStatus TGPPathGradientBrush::SetCenterPoint(const TGPPoint& p) { return SetStatus(GdipSetPathGradientCenterPointI(PathGrad(nativeBrush), Points(&p))); }

// ---- pens ----

TStatus TGPPen::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

// Pen widths are in world units for both constructors.
TGPPen::TGPPen(ARGB color, float width) { lastResult = ToStatus(GdipCreatePen1(color, width, UnitWorld, &nativePen)); }
TGPPen::TGPPen(const TGPBrush* brush, float width) { lastResult = ToStatus(GdipCreatePen2(H(brush), width, UnitWorld, &nativePen)); }
TGPPen::~TGPPen()
{
    if (nativePen)
        GdipDeletePen(nativePen);
}
TStatus TGPPen::SetBrush(const TGPBrush* brush) { return SetStatus(GdipSetPenBrushFill(nativePen, H(brush))); }
// Builds a wrapper matching the pen's fill type, attaches the pen's native brush and hands
// ownership to the caller; an unknown type answers null.
TGPBrush* TGPPen::GetBrush() const
{
    std::unique_ptr<TGPBrush> brush;
    switch (GetPenType()) {
    case 0: brush = std::make_unique<TGPSolidBrush>(); break;
    case 1: brush = std::make_unique<TGPHatchBrush>(); break;
    case 2: brush = std::make_unique<TGPTextureBrush>(); break;
    case 3: brush = std::make_unique<TGPBrush>(); break;
    case 4: brush = std::make_unique<TGPLinearGradientBrush>(); break;
    // GetPenType starts from -1, so a failed type read also ends here.
    default: return nullptr;
    }
    // The native brush is read only after the wrapper is chosen; a failed read leaves a null
    // handle in the returned wrapper.
    GpBrush* native = nullptr;
    SetStatus(GdipGetPenBrushFill(nativePen, &native));
    brush->nativeBrush = native;
    return brush.release();
}
PenType TGPPen::GetPenType() const
{
    int type = -1;
    SetStatus(GdipGetPenFillType(nativePen, &type));
    return type;
}
DashStyle TGPPen::GetDashStyle() const
{
    int style = 0;
    SetStatus(GdipGetPenDashStyle(nativePen, &style));
    return DashStyle(style);
}
TStatus TGPPen::SetDashStyle(DashStyle dashStyle) { return SetStatus(GdipSetPenDashStyle(nativePen, dashStyle)); }
TStatus TGPPen::SetEndCap(int endCap) { return SetStatus(GdipSetPenEndCap(nativePen, endCap)); }

// ---- string formats ----

TStatus TGPStringFormat::SetStatus(int status) const
{
    if (status != Ok)
        lastError = ToStatus(status);
    return ToStatus(status);
}

// language is narrowed to WORD, so only its low 16 bits reach the call.
TGPStringFormat::TGPStringFormat(int formatFlags, int language)
{
    lastError = ToStatus(GdipCreateStringFormat(formatFlags, WORD(language), &nativeFormat));
}
// Clones another format; a null wrapper passes a null source.
TGPStringFormat::TGPStringFormat(const TGPStringFormat* format)
{
    lastError = ToStatus(GdipCloneStringFormat(H(format), &nativeFormat));
}
TGPStringFormat::TGPStringFormat(GpStringFormat* cloned, TStatus status) : nativeFormat(cloned), lastError(status) { }
TGPStringFormat::~TGPStringFormat()
{
    if (nativeFormat)
        GdipDeleteStringFormat(nativeFormat);
}
TStatus TGPStringFormat::SetAlignment(StringAlignment a) { return SetStatus(GdipSetStringFormatAlign(nativeFormat, a)); }
StringAlignment TGPStringFormat::GetAlignment() const
{
    int a = 0;
    SetStatus(GdipGetStringFormatAlign(nativeFormat, &a));
    return StringAlignment(a);
}
TStatus TGPStringFormat::SetLineAlignment(StringAlignment a) { return SetStatus(GdipSetStringFormatLineAlign(nativeFormat, a)); }
StringAlignment TGPStringFormat::GetLineAlignment() const
{
    int a = 0;
    SetStatus(GdipGetStringFormatLineAlign(nativeFormat, &a));
    return StringAlignment(a);
}
TStatus TGPStringFormat::SetFormatFlags(int flags) { return SetStatus(GdipSetStringFormatFlags(nativeFormat, flags)); }
int TGPStringFormat::GetFormatFlags() const
{
    int flags = 0;
    SetStatus(GdipGetStringFormatFlags(nativeFormat, &flags));
    return flags;
}
TStatus TGPStringFormat::SetTrimming(StringTrimming t) { return SetStatus(GdipSetStringFormatTrimming(nativeFormat, t)); }
StringTrimming TGPStringFormat::GetTrimming() const
{
    int t = 0;
    SetStatus(GdipGetStringFormatTrimming(nativeFormat, &t));
    return StringTrimming(t);
}
TStatus TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix p) { return SetStatus(GdipSetStringFormatHotkeyPrefix(nativeFormat, p)); }
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() const
{
    int p = 0;
    SetStatus(GdipGetStringFormatHotkeyPrefix(nativeFormat, &p));
    return HotkeyPrefix(p);
}

// ---- paths ----

TStatus TGPGraphicsPath::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) { lastResult = ToStatus(GdipCreatePath(fillMode, &nativePath)); }
// points and types are parallel arrays of count entries each.
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count, FillMode fillMode)
{
    lastResult = ToStatus(GdipCreatePath2(Points(points), types, count, fillMode, &nativePath));
}
// Adopts an existing native path, which the destructor then frees.
TGPGraphicsPath::TGPGraphicsPath(GpPath* path) : nativePath(path) { }
TGPGraphicsPath::~TGPGraphicsPath()
{
    if (nativePath)
        GdipDeletePath(nativePath);
}
int TGPGraphicsPath::GetPointCount() const
{
    int count = 0;
    SetStatus(GdipGetPointCount(nativePath, &count));
    return count;
}
TStatus TGPGraphicsPath::GetPathPoints(TGPPointF* points, int count) const
{
    return SetStatus(GdipGetPathPoints(nativePath, reinterpret_cast<GpPointF*>(points), count));
}
TStatus TGPGraphicsPath::GetPathTypes(std::uint8_t* types, int count) const { return SetStatus(GdipGetPathTypes(nativePath, types, count)); }
// A null matrix or pen passes null, so the bounds are taken without a transform or pen widening.
TStatus TGPGraphicsPath::GetBounds(TGPRectF& bounds, const TGPMatrix* matrix, const TGPPen* pen) const
{
    return SetStatus(GdipGetPathWorldBounds(nativePath, reinterpret_cast<GpRectF*>(&bounds), H(matrix), H(pen)));
}
// Empties the path while keeping the wrapper usable.
TStatus TGPGraphicsPath::Reset() { return SetStatus(GdipResetPath(nativePath)); }
// Closes the current figure with a line back to its start point.
TStatus TGPGraphicsPath::CloseFigure() { return SetStatus(GdipClosePathFigure(nativePath)); }
TStatus TGPGraphicsPath::AddLine(const TGPPointF& a, const TGPPointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
TStatus TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) { return SetStatus(GdipAddPathLine(nativePath, x1, y1, x2, y2)); }
TStatus TGPGraphicsPath::AddLines(const TGPPoint* points, int count) { return SetStatus(GdipAddPathLine2I(nativePath, Points(points), count)); }
TStatus TGPGraphicsPath::AddRectangle(const TGPRectF& r) { return SetStatus(GdipAddPathRectangle(nativePath, r.X, r.Y, r.Width, r.Height)); }
TStatus TGPGraphicsPath::AddRectangle(const TGPRect& r)
{
    return SetStatus(GdipAddPathRectangle(nativePath, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height)));
}
TStatus TGPGraphicsPath::AddArc(const TGPRectF& r, float start, float sweep) { return AddArc(r.X, r.Y, r.Width, r.Height, start, sweep); }
TStatus TGPGraphicsPath::AddArc(float x, float y, float w, float h, float start, float sweep)
{
    return SetStatus(GdipAddPathArc(nativePath, x, y, w, h, start, sweep));
}
TStatus TGPGraphicsPath::AddEllipse(const TGPRectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphicsPath::AddEllipse(float x, float y, float w, float h) { return SetStatus(GdipAddPathEllipse(nativePath, x, y, w, h)); }
TStatus TGPGraphicsPath::AddPie(const TGPRectF& r, float start, float sweep) { return AddPie(r.X, r.Y, r.Width, r.Height, start, sweep); }
TStatus TGPGraphicsPath::AddPie(float x, float y, float w, float h, float start, float sweep)
{
    return SetStatus(GdipAddPathPie(nativePath, x, y, w, h, start, sweep));
}
TStatus TGPGraphicsPath::AddPolygon(const TGPPointF* p, int count) { return SetStatus(GdipAddPathPolygon(nativePath, Points(p), count)); }
TStatus TGPGraphicsPath::AddPolygon(const TGPPoint* p, int count) { return SetStatus(GdipAddPathPolygonI(nativePath, Points(p), count)); }
TStatus TGPGraphicsPath::AddCurve(const TGPPointF* p, int count) { return SetStatus(GdipAddPathCurve(nativePath, Points(p), count)); }
TStatus TGPGraphicsPath::AddCurve(const TGPPoint* p, int count) { return SetStatus(GdipAddPathCurveI(nativePath, Points(p), count)); }
TStatus TGPGraphicsPath::AddCurve(const TGPPoint* p, int count, float tension)
{
    return SetStatus(GdipAddPathCurve2I(nativePath, Points(p), count, tension));
}
TStatus TGPGraphicsPath::AddBezier(const TGPPoint& a, const TGPPoint& b, const TGPPoint& c, const TGPPoint& d)
{
    return AddBezier(REAL(a.X), REAL(a.Y), REAL(b.X), REAL(b.Y), REAL(c.X), REAL(c.Y), REAL(d.X), REAL(d.Y));
}
TStatus TGPGraphicsPath::AddBezier(const TGPPointF& a, const TGPPointF& b, const TGPPointF& c, const TGPPointF& d)
{
    return AddBezier(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
}
TStatus TGPGraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    return SetStatus(GdipAddPathBezier(nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}
// The point overload lays the text out in a zero-sized rectangle at origin, which the library
// treats as having no bounds.
TStatus TGPGraphicsPath::AddString(const String& s, int length, const TGPFontFamily* family, int style, float emSize,
    const TGPPointF& origin, const TGPStringFormat* format)
{
    return AddString(s, length, family, style, emSize, TGPRectF { origin.X, origin.Y, 0, 0 }, format);
}
TStatus TGPGraphicsPath::AddString(const String& s, int length, const TGPFontFamily* family, int style, float emSize,
    const TGPRectF& layoutRect, const TGPStringFormat* format)
{
    // Negative or oversized lengths mean the whole string: for "abcd", -1 and 10 both give 4,
    // while 2 gives 2.
    const int n = length < 0 || length > int(s.size()) ? int(s.size()) : length;
    return SetStatus(GdipAddPathString(nativePath, s.c_str(), n, H(family), style, emSize, Rect(layoutRect), H(format)));
}

// ---- images ----

TStatus TGPImage::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

// useICM chooses the colour-managed load; both forms store their result in lastResult.
TGPImage::TGPImage(const String& filename, bool useICM)
{
    lastResult = ToStatus(useICM ? GdipLoadImageFromFileICM(filename.c_str(), &nativeImage) : GdipLoadImageFromFile(filename.c_str(), &nativeImage));
}
TGPImage::TGPImage(IStream* stream, bool useICM)
{
    lastResult = ToStatus(useICM ? GdipLoadImageFromStreamICM(stream, &nativeImage) : GdipLoadImageFromStream(stream, &nativeImage));
}
TGPImage::TGPImage(GpImage* image, TStatus status) : nativeImage(image), lastResult(status) { }
TGPImage::~TGPImage()
{
    if (nativeImage)
        GdipDisposeImage(nativeImage);
}
TGPImageFormat TGPImage::GetFormat() const
{
    // An unread format must not be taken for one: the identifier starts zeroed
    // and a failed read answers undefined.
    TGUID id {};
    if (GdipGetImageRawFormat(nativeImage, &id) != Gdiplus::Ok)
        return ifUndefined;
    // Only identifiers whose second, third and fourth fields equal these fixed values are
    // considered; any other identifier answers undefined.
    static constexpr std::uint8_t tail[8] = { 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E };
    if (id.D2 != 0x0728 || id.D3 != 0x11D3 || !std::equal(std::begin(tail), std::end(tail), id.D4))
        return ifUndefined;
    // With those fields matched, the first field alone picks the format, and an unlisted value
    // answers undefined.
    switch (id.D1) {
    case 0xB96B3CB5: return ifIcon;
    case 0xB96B3CB2: return ifEXIF;
    case 0xB96B3CB1: return ifTIFF;
    case 0xB96B3CAF: return ifPNG;
    case 0xB96B3CB0: return ifGIF;
    case 0xB96B3CAE: return ifJPEG;
    case 0xB96B3CAD: return ifWMF;
    case 0xB96B3CAC: return ifEMF;
    case 0xB96B3CAB: return ifBMP;
    case 0xB96B3CAA: return ifMemoryBMP;
    default: return ifUndefined;
    }
}
// Width and height read zero on failure.
unsigned TGPImage::GetWidth() const
{
    UINT w = 0;
    SetStatus(GdipGetImageWidth(nativeImage, &w));
    return w;
}
unsigned TGPImage::GetHeight() const
{
    UINT h = 0;
    SetStatus(GdipGetImageHeight(nativeImage, &h));
    return h;
}
PixelFormat TGPImage::GetPixelFormat() const
{
    PixelFormat f = 0;
    SetStatus(GdipGetImagePixelFormat(nativeImage, &f));
    return f;
}
// The depth sits in bits 8 to 15 of the pixel format value, so a format whose second byte is 32
// gives 32; a failed read gives 0.
unsigned TGPImage::GetPixelDepth() const { return (unsigned(GetPixelFormat()) >> 8) & 0xFF; }
// Each test reads one flag bit of the pixel format; a failed read gives format 0, so both then
// answer false.
bool TGPImage::HasAlphaChannel() const { return (GetPixelFormat() & 0x40000) != 0; }
bool TGPImage::HasPalette() const { return (GetPixelFormat() & 0x10000) != 0; }
// callback and callbackData go to the library untouched; the new wrapper belongs to the caller and
// carries the call's status.
TGPImage* TGPImage::GetThumbnailImage(unsigned w, unsigned h, void* callback, void* callbackData) const
{
    GpImage* thumb = nullptr;
    const TStatus st = SetStatus(GdipGetImageThumbnail(nativeImage, w, h, &thumb, callback, callbackData));
    return new TGPImage(thumb, st);
}
// encoder is the class identifier of the encoder to use, and params may be null.
TStatus TGPImage::Save(const String& filename, const TGUID& encoder, const EncoderParameters* params)
{
    return SetStatus(GdipSaveImageToFile(nativeImage, filename.c_str(), &encoder, params));
}
TStatus TGPImage::Save(IStream* stream, const TGUID& encoder, const EncoderParameters* params)
{
    return SetStatus(GdipSaveImageToStream(nativeImage, stream, &encoder, params));
}
// SaveAdd continues a multi-frame save begun by Save; the second form appends newImage as a
// further frame.
TStatus TGPImage::SaveAdd(const EncoderParameters* params) { return SetStatus(GdipSaveAdd(nativeImage, params)); }
TStatus TGPImage::SaveAdd(const TGPImage* newImage, const EncoderParameters* params)
{
    return SetStatus(GdipSaveAddImage(nativeImage, H(newImage), params));
}
TStatus TGPImage::RotateFlip(RotateFlipType type) { return SetStatus(GdipImageRotateFlip(nativeImage, type)); }

// The bitmap constructors create a typed bitmap handle and store it in the image base, whose
// destructor disposes of it.
TGPBitmap::TGPBitmap(IStream* stream, bool useICM)
{
    GpBitmap* bmp = nullptr;
    lastResult = ToStatus(useICM ? GdipCreateBitmapFromStreamICM(stream, &bmp) : GdipCreateBitmapFromStream(stream, &bmp));
    nativeImage = bmp;
}
TGPBitmap::TGPBitmap(int width, int height, PixelFormat format)
{
    GpBitmap* bmp = nullptr;
    // A stride of 0 with no pixel buffer lets the library allocate and own the pixels.
    lastResult = ToStatus(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bmp));
    nativeImage = bmp;
}
// Adopts a bitmap handle without touching lastResult.
TGPBitmap::TGPBitmap(GpBitmap* bitmap) { nativeImage = bitmap; }
// The caller owns the returned bitmap, which carries the load's status.
TGPBitmap* TGPBitmap::FromStream(IStream* stream, bool useICM) { return new TGPBitmap(stream, useICM); }
// background is the colour placed behind transparent pixels in the new HBITMAP, which the caller
// owns and must delete.
TStatus TGPBitmap::GetHBITMAP(ARGB background, HBITMAP& result)
{
    return SetStatus(GdipCreateHBITMAPFromBitmap(Native(), &result, background));
}
TStatus TGPBitmap::GetPixel(int x, int y, ARGB& color) { return SetStatus(GdipBitmapGetPixel(Native(), x, y, &color)); }
TStatus TGPBitmap::SetPixel(int x, int y, ARGB color) { return SetStatus(GdipBitmapSetPixel(Native(), x, y, color)); }

// ---- matrices ----

TStatus TGPMatrix::SetStatus(int status) const
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

TGPMatrix::TGPMatrix() { lastResult = ToStatus(GdipCreateMatrix(&nativeMatrix)); }
TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy)
{
    lastResult = ToStatus(GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &nativeMatrix));
}
// Maps rect onto the parallelogram whose three corner points dstplg holds.
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg)
{
    lastResult = ToStatus(GdipCreateMatrix3(Rect(rect), Points(dstplg), &nativeMatrix));
}
TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg)
{
    lastResult = ToStatus(GdipCreateMatrix3I(Rect(rect), Points(dstplg), &nativeMatrix));
}
TGPMatrix::~TGPMatrix()
{
    if (nativeMatrix)
        GdipDeleteMatrix(nativeMatrix);
}
// Unlike the other clones here, a failed copy answers null instead of a wrapper holding the
// failure; the failure stays in this matrix's lastResult.
TGPMatrix* TGPMatrix::Clone() const
{
    GpMatrix* clone = nullptr;
    if (SetStatus(GdipCloneMatrix(nativeMatrix, &clone)) != Ok)
        return nullptr;
    return new TGPMatrix(clone);
}
// m must have room for six elements, in the order m11, m12, m21, m22, dx, dy.
TStatus TGPMatrix::GetElements(float* m) const { return SetStatus(GdipGetMatrixElements(nativeMatrix, m)); }
TStatus TGPMatrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return SetStatus(GdipSetMatrixElements(nativeMatrix, m11, m12, m21, m22, dx, dy));
}
// Elements 4 and 5 are the translation parts; a failed read answers 0.
float TGPMatrix::OffsetX() const
{
    float m[6] {};
    return GetElements(m) == Ok ? m[4] : 0.0f;
}
float TGPMatrix::OffsetY() const
{
    float m[6] {};
    return GetElements(m) == Ok ? m[5] : 0.0f;
}
// Writes the identity elements over the current ones.
TStatus TGPMatrix::Reset() { return SetStatus(GdipSetMatrixElements(nativeMatrix, 1, 0, 0, 1, 0, 0)); }
TStatus TGPMatrix::Multiply(const TGPMatrix* matrix, MatrixOrder order) { return SetStatus(GdipMultiplyMatrix(nativeMatrix, H(matrix), order)); }
TStatus TGPMatrix::Translate(float x, float y, MatrixOrder order) { return SetStatus(GdipTranslateMatrix(nativeMatrix, x, y, order)); }
TStatus TGPMatrix::Scale(float x, float y, MatrixOrder order) { return SetStatus(GdipScaleMatrix(nativeMatrix, x, y, order)); }
TStatus TGPMatrix::Rotate(float angle, MatrixOrder order) { return SetStatus(GdipRotateMatrix(nativeMatrix, angle, order)); }
// Rotates about c in three steps whose order depends on where they are added: appending translates
// c to the origin, rotates and translates back, while prepending adds the same steps in reverse so
// the combined effect is again a rotation about c; only the last step's status is returned, but an
// earlier failure stays in lastResult.
TStatus TGPMatrix::RotateAt(float angle, const TGPPointF& c, MatrixOrder order)
{
    if (order == MatrixOrderAppend) {
        SetStatus(GdipTranslateMatrix(nativeMatrix, -c.X, -c.Y, order));
        SetStatus(GdipRotateMatrix(nativeMatrix, angle, order));
        return SetStatus(GdipTranslateMatrix(nativeMatrix, c.X, c.Y, order));
    }
    SetStatus(GdipTranslateMatrix(nativeMatrix, c.X, c.Y, order));
    SetStatus(GdipRotateMatrix(nativeMatrix, angle, order));
    return SetStatus(GdipTranslateMatrix(nativeMatrix, -c.X, -c.Y, order));
}
TStatus TGPMatrix::Shear(float x, float y, MatrixOrder order) { return SetStatus(GdipShearMatrix(nativeMatrix, x, y, order)); }
TStatus TGPMatrix::Invert() { return SetStatus(GdipInvertMatrix(nativeMatrix)); }
// Points are transformed in place; the vector forms below ignore the translation part.
TStatus TGPMatrix::TransformPoints(TGPPointF* p, int count) const
{
    return SetStatus(GdipTransformMatrixPoints(nativeMatrix, reinterpret_cast<GpPointF*>(p), count));
}
TStatus TGPMatrix::TransformPoints(TGPPoint* p, int count) const
{
    return SetStatus(GdipTransformMatrixPointsI(nativeMatrix, reinterpret_cast<GpPoint*>(p), count));
}
TStatus TGPMatrix::TransformVectors(TGPPointF* p, int count) const
{
    return SetStatus(GdipVectorTransformMatrixPoints(nativeMatrix, reinterpret_cast<GpPointF*>(p), count));
}
TStatus TGPMatrix::TransformVectors(TGPPoint* p, int count) const
{
    return SetStatus(GdipVectorTransformMatrixPointsI(nativeMatrix, reinterpret_cast<GpPoint*>(p), count));
}
// A failed query answers false, as does IsIdentity below.
bool TGPMatrix::IsInvertible() const
{
    BOOL result = FALSE;
    SetStatus(GdipIsMatrixInvertible(nativeMatrix, &result));
    return result != FALSE;
}
bool TGPMatrix::IsIdentity() const
{
    BOOL result = FALSE;
    SetStatus(GdipIsMatrixIdentity(nativeMatrix, &result));
    return result != FALSE;
}
TStatus TGPMatrix::GetLastStatus()
{
    const TStatus st = lastResult;
    lastResult = Ok;
    return st;
}

// ---- graphics ----

TStatus TGPGraphics::SetStatus(int status)
{
    if (status != Ok)
        lastResult = ToStatus(status);
    return ToStatus(status);
}

TGPGraphics::TGPGraphics(HDC hdc) { lastResult = ToStatus(GdipCreateFromHDC(hdc, &nativeGraphics)); }
// With a null image no native call is made and lastResult keeps its initial value.
TGPGraphics::TGPGraphics(TGPImage* image)
{
    if (image)
        lastResult = ToStatus(GdipGetImageGraphicsContext(image->nativeImage, &nativeGraphics));
}
// The cached font is freed first; it belongs to this object, so callers of MakeFontEx must not
// delete it.
TGPGraphics::~TGPGraphics()
{
    delete FCachedFont;
    FCachedFont = nullptr;
    if (nativeGraphics)
        GdipDeleteGraphics(nativeGraphics);
}
TGPGraphics* TGPGraphics::FromImage(TGPImage* image) { return new TGPGraphics(image); }
// Flush records no status.
void TGPGraphics::Flush(FlushIntention intention) { GdipFlush(nativeGraphics, intention); }
TStatus TGPGraphics::Clear(ARGB color) { return SetStatus(GdipGraphicsClear(nativeGraphics, color)); }
// The device context must be handed back through ReleaseHDC before other drawing on this graphics.
HDC TGPGraphics::GetHDC()
{
    HDC dc = nullptr;
    SetStatus(GdipGetDC(nativeGraphics, &dc));
    return dc;
}
void TGPGraphics::ReleaseHDC(HDC hdc) { SetStatus(GdipReleaseDC(nativeGraphics, hdc)); }
TStatus TGPGraphics::SetTransform(const TGPMatrix* m) { return SetStatus(GdipSetWorldTransform(nativeGraphics, H(m))); }
TStatus TGPGraphics::MultiplyTransform(const TGPMatrix* m, MatrixOrder order)
{
    return SetStatus(GdipMultiplyWorldTransform(nativeGraphics, H(m), order));
}
TStatus TGPGraphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return SetStatus(GdipTranslateWorldTransform(nativeGraphics, dx, dy, order));
}
TStatus TGPGraphics::RotateTransform(float angle, MatrixOrder order) { return SetStatus(GdipRotateWorldTransform(nativeGraphics, angle, order)); }
TStatus TGPGraphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return SetStatus(GdipScaleWorldTransform(nativeGraphics, sx, sy, order));
}
TStatus TGPGraphics::ResetTransform() { return SetStatus(GdipResetWorldTransform(nativeGraphics)); }
TStatus TGPGraphics::SetTextRenderingHint(TextRenderingHint mode) { return SetStatus(GdipSetTextRenderingHint(nativeGraphics, mode)); }
// The mode and quality getters answer 0 when the read fails.
TextRenderingHint TGPGraphics::GetTextRenderingHint()
{
    int mode = 0;
    SetStatus(GdipGetTextRenderingHint(nativeGraphics, &mode));
    return TextRenderingHint(mode);
}
TStatus TGPGraphics::SetSmoothingMode(SmoothingMode mode) { return SetStatus(GdipSetSmoothingMode(nativeGraphics, mode)); }
SmoothingMode TGPGraphics::GetSmoothingMode()
{
    int mode = 0;
    SetStatus(GdipGetSmoothingMode(nativeGraphics, &mode));
    return mode;
}
TStatus TGPGraphics::SetCompositingQuality(CompositingQuality q) { return SetStatus(GdipSetCompositingQuality(nativeGraphics, q)); }
CompositingQuality TGPGraphics::GetCompositingQuality()
{
    int q = 0;
    SetStatus(GdipGetCompositingQuality(nativeGraphics, &q));
    return q;
}
TStatus TGPGraphics::DrawPath(const TGPPen* pen, const TGPGraphicsPath* path) { return SetStatus(GdipDrawPath(nativeGraphics, H(pen), H(path))); }
TStatus TGPGraphics::FillPath(const TGPBrush* brush, const TGPGraphicsPath* path) { return SetStatus(GdipFillPath(nativeGraphics, H(brush), H(path))); }
TStatus TGPGraphics::FillRectangle(const TGPBrush* brush, const TGPRectF& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::FillRectangle(const TGPBrush* brush, float x, float y, float w, float h)
{
    return SetStatus(GdipFillRectangle(nativeGraphics, H(brush), x, y, w, h));
}
// Overloads without a fill mode use alternate filling.
TStatus TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPointF* p, int count) { return FillPolygon(brush, p, count, FillModeAlternate); }
TStatus TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPointF* p, int count, FillMode mode)
{
    return SetStatus(GdipFillPolygon(nativeGraphics, H(brush), Points(p), count, mode));
}
TStatus TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPoint* p, int count) { return FillPolygon(brush, p, count, FillModeAlternate); }
TStatus TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPoint* p, int count, FillMode mode)
{
    return SetStatus(GdipFillPolygonI(nativeGraphics, H(brush), Points(p), count, mode));
}
TStatus TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::FillEllipse(const TGPBrush* brush, float x, float y, float w, float h)
{
    return SetStatus(GdipFillEllipse(nativeGraphics, H(brush), x, y, w, h));
}
TStatus TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::FillEllipse(const TGPBrush* brush, int x, int y, int w, int h)
{
    return SetStatus(GdipFillEllipseI(nativeGraphics, H(brush), x, y, w, h));
}
TStatus TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::DrawEllipse(const TGPPen* pen, float x, float y, float w, float h)
{
    return SetStatus(GdipDrawEllipse(nativeGraphics, H(pen), x, y, w, h));
}
TStatus TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::DrawEllipse(const TGPPen* pen, int x, int y, int w, int h)
{
    return SetStatus(GdipDrawEllipseI(nativeGraphics, H(pen), x, y, w, h));
}
TStatus TGPGraphics::DrawRectangle(const TGPPen* pen, const TGPRectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
TStatus TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float w, float h)
{
    return SetStatus(GdipDrawRectangle(nativeGraphics, H(pen), x, y, w, h));
}
TStatus TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2)
{
    return SetStatus(GdipDrawLine(nativeGraphics, H(pen), x1, y1, x2, y2));
}
TStatus TGPGraphics::DrawArc(const TGPPen* pen, float x, float y, float w, float h, float start, float sweep)
{
    return SetStatus(GdipDrawArc(nativeGraphics, H(pen), x, y, w, h, start, sweep));
}
TStatus TGPGraphics::DrawArc(const TGPPen* pen, const TGPRectF& r, float start, float sweep)
{
    return DrawArc(pen, r.X, r.Y, r.Width, r.Height, start, sweep);
}
TStatus TGPGraphics::DrawBezier(const TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    return SetStatus(GdipDrawBezier(nativeGraphics, H(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}
TStatus TGPGraphics::DrawBezier(const TGPPen* pen, const TGPPointF& a, const TGPPointF& b, const TGPPointF& c, const TGPPointF& d)
{
    return DrawBezier(pen, a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
}
TStatus TGPGraphics::DrawBeziers(const TGPPen* pen, const TGPPointF* p, int count)
{
    return SetStatus(GdipDrawBeziers(nativeGraphics, H(pen), Points(p), count));
}
TStatus TGPGraphics::DrawImage(const TGPImage* image, int x, int y) { return SetStatus(GdipDrawImageI(nativeGraphics, H(image), x, y)); }
TStatus TGPGraphics::DrawImage(const TGPImage* image, float x, float y, float w, float h)
{
    return SetStatus(GdipDrawImageRect(nativeGraphics, H(image), x, y, w, h));
}
TStatus TGPGraphics::DrawImage(const TGPImage* image, const TGPRectF& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
// srcUnit gives the units of the source rectangle, and the abort callback is cast to void* to
// match the flat signature.
TStatus TGPGraphics::DrawImage(const TGPImage* image, const TGPRectF& d, float sx, float sy, float sw, float sh, Unit_ srcUnit,
    const TGPImageAttributes* attributes, TImageAbort callback, void* callbackData)
{
    return SetStatus(GdipDrawImageRectRect(nativeGraphics, H(image), d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh, srcUnit,
        H(attributes), reinterpret_cast<void*>(callback), callbackData));
}
TStatus TGPGraphics::DrawImageRect(const TGPImage* image, int x, int y, int w, int h)
{
    return SetStatus(GdipDrawImageRect(nativeGraphics, H(image), REAL(x), REAL(y), REAL(w), REAL(h)));
}
TStatus TGPGraphics::DrawImageRect(const TGPImage* image, const TGPRectF& r)
{
    auto whole = [](float v) { return int(RoundHalfEven(double(v))); };
    return DrawImageRect(image, whole(r.X), whole(r.Y), whole(r.Width), whole(r.Height));
}
// mode says how the region or path combines with the current clip.
TStatus TGPGraphics::SetClip(const TGPRegion* region, CombineMode mode) { return SetStatus(GdipSetClipRegion(nativeGraphics, H(region), mode)); }
TStatus TGPGraphics::SetClip(const TGPGraphicsPath* path, CombineMode mode) { return SetStatus(GdipSetClipPath(nativeGraphics, H(path), mode)); }
TStatus TGPGraphics::ResetClip() { return SetStatus(GdipResetClip(nativeGraphics)); }
// Removes the rectangle from the current clip.
TStatus TGPGraphics::ExcludeClip(const TGPRectF& r)
{
    return SetStatus(GdipSetClipRect(nativeGraphics, r.X, r.Y, r.Width, r.Height, CombineModeExclude));
}
TStatus TGPGraphics::ExcludeClip(const TGPRegion* region) { return SetStatus(GdipSetClipRegion(nativeGraphics, H(region), CombineModeExclude)); }
// Answers 0 if the save fails; the value is what Restore expects back.
GraphicsState TGPGraphics::Save()
{
    GraphicsState state = 0;
    SetStatus(GdipSaveGraphics(nativeGraphics, &state));
    return state;
}
TStatus TGPGraphics::Restore(GraphicsState state) { return SetStatus(GdipRestoreGraphics(nativeGraphics, state)); }

// The graphics state is saved before the clip is narrowed to the path's area within the current
// clip, so restoring FState brings the earlier clip back.
TGPClipScope::TGPClipScope(TGPGraphics* graphics, const TGPGraphicsPath* path)
    : FGraphics(graphics)
    , FState(graphics->Save())
{
    graphics->SetClip(path, CombineModeIntersect);
}
TGPClipScope::TGPClipScope(TGPGraphics* graphics, const TGPRegion* region)
    : FGraphics(graphics)
    , FState(graphics->Save())
{
    graphics->SetClip(region, CombineModeIntersect);
}

namespace {
// Same rule as in AddString: negative or too-long lengths mean the whole string.
int Clamp(const String& s, int length) { return length < 0 || length > int(s.size()) ? int(s.size()) : length; }
} // namespace

// No string format is passed, so the library's default layout applies.
TStatus TGPGraphics::MeasureString(const String& s, int length, const TGPFont* font, const TGPRectF& layout, TGPRectF& box)
{
    return SetStatus(GdipMeasureString(nativeGraphics, s.c_str(), Clamp(s, length), H(font), Rect(layout), nullptr,
        reinterpret_cast<GpRectF*>(&box), nullptr, nullptr));
}
// fitted and filled, when non-null, receive the library's counts of characters that fit and lines
// filled.
TStatus TGPGraphics::MeasureString(const String& s, int length, const TGPFont* font, const TGPRectF& layout,
    const TGPStringFormat* format, TGPRectF& box, int* fitted, int* filled)
{
    return SetStatus(GdipMeasureString(nativeGraphics, s.c_str(), Clamp(s, length), H(font), Rect(layout), H(format),
        reinterpret_cast<GpRectF*>(&box), fitted, filled));
}
TStatus TGPGraphics::MeasureString(const String& s, int length, const TGPFont* font, const TGPPointF& origin,
    const TGPStringFormat* format, TGPRectF& box)
{
    return MeasureString(s, length, font, TGPRectF { origin.X, origin.Y, 0, 0 }, format, box);
}
TStatus TGPGraphics::DrawString(const String& s, int length, const TGPFont* font, const TGPRectF& layout,
    const TGPStringFormat* format, const TGPBrush* brush)
{
    // The text goes as a terminated copy, so a length past its end cannot read beyond it.
    const String copy = s;
    return SetStatus(GdipDrawString(nativeGraphics, copy.c_str(), Clamp(copy, length), H(font), Rect(layout), H(format), H(brush)));
}
// The point forms pass a zero-sized layout rectangle at origin, as AddString does.
TStatus TGPGraphics::DrawString(const String& s, int length, const TGPFont* font, const TGPPointF& origin, const TGPBrush* brush)
{
    return DrawString(s, length, font, TGPRectF { origin.X, origin.Y, 0, 0 }, nullptr, brush);
}
TStatus TGPGraphics::DrawString(const String& s, int length, const TGPFont* font, const TGPPointF& origin,
    const TGPStringFormat* format, const TGPBrush* brush)
{
    return DrawString(s, length, font, TGPRectF { origin.X, origin.Y, 0, 0 }, format, brush);
}
TStatus TGPGraphics::DrawString(const String& s, int length, const TGPFont* font, const TGPRectF& layout, const TGPBrush* brush)
{
    return DrawString(s, length, font, layout, nullptr, brush);
}

// The size comes from the TFont, converted to float.
TGPFont* TGPGraphics::MakeFont(TFont* AFont) { return MakeFont(AFont, float(AFont->GetSize())); }
// The returned font is new and owned by the caller; the family wrapper is freed on return.
TGPFont* TGPGraphics::MakeFont(TFont* AFont, float ASize)
{
    auto family = std::make_unique<TGPFontFamily>(AFont->GetName());
    // Only the two not-found answers switch to the Arial family; any other failure keeps the first
    // family and shows up in the font's own status.
    if (family->lastResult == FontFamilyNotFound || family->lastResult == FontStyleNotFound)
        family = std::make_unique<TGPFontFamily>(u"Arial");
    // Sizes are taken in points, so a TFont size of 10 gives a 10-point font.
    return new TGPFont(family.get(), ASize, StyleBits(AFont->GetStyle()), UnitPoint);
}
TGPFont* TGPGraphics::MakeFontEx(TFont* AFont) { return MakeFontEx(AFont, float(AFont->GetSize())); }
// Unlike MakeFont, the returned font stays owned by this graphics and is valid until the next
// cache miss or the destructor.
TGPFont* TGPGraphics::MakeFontEx(TFont* AFont, float ASize)
{
    const int style = StyleBits(AFont->GetStyle());
    // The cache remembers the name it was made for: a family that the font
    // map resolves to another name still hits.
    if (FCachedFont && FCachedFont->GetSize() == ASize && FCachedFont->GetStyle() == style && FCachedFontName == AFont->GetName())
        return FCachedFont;
    // A miss replaces the cache by deleting the old font, so any pointer handed out earlier stops
    // being valid.
    delete FCachedFont;
    FCachedFont = MakeFont(AFont, ASize);
    FCachedFontName = AFont->GetName();
    return FCachedFont;
}
int TGPGraphics::TextWidth(const String& s, TFont* font)
{
    TGPRectF box;
    MeasureString(s, int(s.size()), MakeFontEx(font), TGPRectF { 0, 0, 10000, 10000 }, box);
    return int(RoundHalfEven(box.Width));
}
// Same measure as TextWidth, answering the rounded height.
int TGPGraphics::TextHeight(const String& s, TFont* font)
{
    TGPRectF box;
    MeasureString(s, int(s.size()), MakeFontEx(font), TGPRectF { 0, 0, 10000, 10000 }, box);
    return int(RoundHalfEven(box.Height));
}
// With the rectangle-calculation bit in style it only measures and updates rect; otherwise it
// draws at rect's top-left; a background colour other than clNone also measures, so rect changes
// then too; the answer is rect's height after the call.
int TGPGraphics::DrawText(const String& s, int len, TRect& rect, TFont* font, unsigned style, TColor bkColor)
{
    // The only style bit this function reads.
    constexpr unsigned CalcRect = 0x400;
    TGPFont* f = MakeFontEx(font);
    if ((style & CalcRect) || bkColor != clNone) {
        // Only the clamped part of the text is measured.
        String copy = s.substr(0, std::size_t(Clamp(s, len)));
        // Measuring trims the padding the measure adds, growing with the font.
        const int size = font->GetSize();
        // The trim grows with the font size: 8 points or less trims 2, 9 points trims
        // RoundHalfEven(0.667) + 2 = 3, and 12 points trims RoundHalfEven(2.667) + 2 = 5.
        const double trim = size >= 9 ? double(RoundHalfEven((size - 8) / 1.5) + 2) : 2.0;
        // A trailing space is measured as "i": the measure drops trailing blanks.
        if (copy.size() > 1 && copy.back() == u' ')
            copy.back() = u'i';
        // The layout keeps rect's height but is 1000 units wider so the width does not limit the
        // measure; a lone space, being one character, is measured unchanged.
        const TGPRectF layout { float(rect.Left), float(rect.Top), float(rect.Right - rect.Left + 1000), float(rect.Bottom - rect.Top) };
        TGPRectF box;
        MeasureString(copy, int(copy.size()), f, layout, box);
        // rect takes the measured size: the width less the trim and the height as measured, both
        // rounded half to even.
        rect.Right = rect.Left + int(RoundHalfEven(box.Width - trim));
        rect.Bottom = rect.Top + int(RoundHalfEven(box.Height));
        if (bkColor != clNone) {
            const TGPSolidBrush brush(ToOpaqueARGB(bkColor));
            // The background starts one unit right of rect.Left, is one unit wider than the
            // trimmed width and covers the full measured height.
            FillRectangle(&brush, float(rect.Left + 1), float(rect.Top), float(box.Width - trim + 1), box.Height);
        }
    }
    // Drawing uses the clamped original text, not the measuring copy, in the font's colour made
    // opaque.
    if (!(style & CalcRect)) {
        const TGPSolidBrush brush(ToOpaqueARGB(font->GetColor()));
        DrawString(s, Clamp(s, len), f, TGPPointF { float(rect.Left), float(rect.Top) }, &brush);
    }
    return rect.Bottom - rect.Top;
}
TStatus TGPGraphics::GetLastStatus()
{
    const TStatus st = lastResult;
    lastResult = Ok;
    return st;
}

// ---- plain functions ----

ARGB ToOpaqueARGB(TColor Color) { return MakeARGBFromColor(255, Color); }

// ColorToRGB turns the TColor into plain red, green and blue first, so a system colour yields its
// current RGB value; Alpha then becomes the top byte.
ARGB MakeARGBFromColor(Byte Alpha, TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return MakeARGB(Alpha, GetRValue(COLORREF(rgb)), GetGValue(COLORREF(rgb)), GetBValue(COLORREF(rgb)));
}

// Fills P.R, or P.Path when P.UsePath is set, with the brush that GradientType asks for, then
// outlines the same shape unless BorderColor is clNone.
void DrawGDIPGradient(const TGDIPGradientParams& P)
{
    // Without a graphics nothing is drawn, border included.
    if (!P.Graphics)
        return;
    const ARGB from = MakeARGBFromColor(P.OpacityFrom, P.ColorFrom);
    const ARGB to = MakeARGBFromColor(P.OpacityTo, P.ColorTo);
    // Linear brushes span a rectangle one unit larger on every side than P.R: an R of (10, 10,
    // 100, 20) gives (9, 9, 102, 22).
    const TGPRectF grown { P.R.X - 1, P.R.Y - 1, P.R.Width + 2, P.R.Height + 2 };
    // Every brush-based case fills through this lambda, so path and rectangle fills stay in step.
    auto fill = [&](const TGPBrush& brush) {
        if (P.UsePath)
            P.Graphics->FillPath(&brush, P.Path);
        else
            P.Graphics->FillRectangle(&brush, P.R);
    };
    switch (P.GradientType) {
    case gtSolid:
        // The temporary brush lives until the end of this statement, long enough for the fill.
        fill(TGPSolidBrush(from));
        break;
    case gtVertical:
    case gtHorizontal:
    case gtForwardDiagonal:
    case gtBackwardDiagonal: {
        // Maps the four linear types onto the library's gradient modes; anything reaching the last
        // branch is backward diagonal.
        const LinearGradientMode mode = P.GradientType == gtVertical ? LinearGradientModeVertical
            : P.GradientType == gtHorizontal                          ? LinearGradientModeHorizontal
            : P.GradientType == gtForwardDiagonal                     ? LinearGradientModeForwardDiagonal
                                                                      : LinearGradientModeBackwardDiagonal;
        TGPLinearGradientBrush brush(grown, from, to, mode);
        // Gamma correction is turned on for both kinds of linear gradient.
        brush.SetGammaCorrection(true);
        fill(brush);
        // The top line is a one-unit-high strip of the from colour along P.R's top edge, drawn
        // over the gradient and always as a rectangle, even for a path fill.
        if (P.TopLine) {
            const TGPSolidBrush line(from);
            P.Graphics->FillRectangle(&line, P.R.X, P.R.Y, P.R.Width, 1);
        }
        break;
    }
    case gtAngle: {
        // Angled gradients take P.Angle in degrees with the angle-scalable flag on.
        TGPLinearGradientBrush brush(grown, from, to, float(P.Angle), true);
        brush.SetGammaCorrection(true);
        fill(brush);
        break;
    }
    case gtHatch:
        // Hatches take the from colour as foreground and the to colour as background.
        fill(TGPHatchBrush(P.HatchStyle, from, to));
        break;
    case gtTexture:
        // Textures draw themselves through P.Texture; with no texture this case fills nothing.
        if (P.Texture) {
            if (P.UsePath)
                P.Texture->FillPath(P.Graphics, P.Path);
            else
                P.Texture->FillRect(P.Graphics, P.R);
        }
        break;
    // These types fill nothing here, but the border below is still drawn.
    case gtRadial:
    case gtPath:
    case gtNone:
        break;
    }
    if (P.BorderColor != clNone) {
        // The border takes its alpha from OpacityFrom, its width from BorderWidth converted to
        // float, and its dash style from BorderStyle.
        TGPPen pen(MakeARGBFromColor(P.OpacityFrom, P.BorderColor), float(P.BorderWidth));
        pen.SetDashStyle(P.BorderStyle);
        if (P.UsePath)
            P.Graphics->DrawPath(&pen, P.Path);
        else
            P.Graphics->DrawRectangle(&pen, P.R);
    }
}

} // namespace LumGDIP
