/*
 * Fill and stroke objects hold drawing attributes and can be copied into each other through
 * Assign. Each fill also owns a texture bitmap and a collection of gradient stops that report back
 * to it. Several properties have Is...Stored tests that compare against a default recorded at
 * construction or against a fixed value. TLumGraphicsSaveState bundles one font, stroke and fill
 * with two saved DC values, and its setters copy into its own objects rather than taking the
 * passed ones. TColor values keep red in the low byte, as MakeRGBColor builds them, while the
 * named-colour table is written the CSS way.
 */
#pragma once
// Value objects of the drawing API: fill, stroke, font, gradient stops, a
// saved drawing state, the graphics enumerations, colour routines and the
// table of named colours. Every effective change of a fill, stroke, font or
// stop raises one OnChanged; BeginUpdate/EndUpdate batch them.

#include <memory>

#include "foundation/LumPersistence.h"
#include "graphics/LumGraphicsPath.h"
#include "graphics/LumOwnedCollection.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

// Only a forward declaration is needed because the fill's destructor, which destroys its
// unique_ptr to the bitmap, is defined where TLumBitmap is complete.
class TLumBitmap;

// The fills' and strokes' "no colour".
inline constexpr TColor gcNull = -1;

// Each enumeration is followed by a QT_ENUM entry that repeats its values in the same order, so
// keep both lists in step.
enum TLumGraphicsFillKind { gfkNone, gfkSolid, gfkGradient, gfkTexture };
QT_ENUM(TLumGraphicsFillKind, gfkNone, gfkSolid, gfkGradient, gfkTexture)
enum TLumGraphicsStrokeKind { gskNone, gskSolid, gskDash, gskDot, gskDashDot, gskDashDotDot };
QT_ENUM(TLumGraphicsStrokeKind, gskNone, gskSolid, gskDash, gskDot, gskDashDot, gskDashDotDot)
enum TLumGraphicsTextureMode { gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile };
QT_ENUM(TLumGraphicsTextureMode, gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile)
enum TLumGraphicsFillGradientMode { gfgmDefault, gfgmCollection };
QT_ENUM(TLumGraphicsFillGradientMode, gfgmDefault, gfgmCollection)
enum TLumGraphicsFillGradientType { gfgtLinear, gfgtRadial };
QT_ENUM(TLumGraphicsFillGradientType, gfgtLinear, gfgtRadial)
enum TLumGraphicsFillOrientation { gfoHorizontal, gfoVertical, gfoCustom };
QT_ENUM(TLumGraphicsFillOrientation, gfoHorizontal, gfoVertical, gfoCustom)
enum TLumGraphicsTextAlign { gtaCenter, gtaLeading, gtaTrailing };
QT_ENUM(TLumGraphicsTextAlign, gtaCenter, gtaLeading, gtaTrailing)
enum TLumGraphicsTextTrimming { gttNone, gttCharacter, gttWord };
QT_ENUM(TLumGraphicsTextTrimming, gttNone, gttCharacter, gttWord)
enum TLumGraphicsSide { gsLeft, gsTop, gsRight, gsBottom };
QT_ENUM(TLumGraphicsSide, gsLeft, gsTop, gsRight, gsBottom)
using TLumGraphicsSides = Set<TLumGraphicsSide>;
enum TLumGraphicsTextQuality { gtqDefault, gtqAntiAliasing, gtqClearType };
QT_ENUM(TLumGraphicsTextQuality, gtqDefault, gtqAntiAliasing, gtqClearType)
enum TLumGraphicsModifyRectMode {
    gcrmNone, gcrmExpandAll, gcrmShrinkAll, gcrmShiftRightAndExpandHeight, gcrmShiftDownAndExpandWidth,
    gcrmShiftRightAndShrinkHeight, gcrmShiftRightDown, gcrmShiftRightUp, gcrmShiftLeftUp, gcrmShiftLeftDown,
    gcrmShiftUpAndExpandWidth, gcrmShiftLeftAndExpandHeight
};
QT_ENUM(TLumGraphicsModifyRectMode, gcrmNone, gcrmExpandAll, gcrmShrinkAll, gcrmShiftRightAndExpandHeight,
    gcrmShiftDownAndExpandWidth, gcrmShiftRightAndShrinkHeight, gcrmShiftRightDown, gcrmShiftRightUp,
    gcrmShiftLeftUp, gcrmShiftLeftDown, gcrmShiftUpAndExpandWidth, gcrmShiftLeftAndExpandHeight)
enum TLumGraphicsModifyPointMode { gcpmNone, gcpmLeftUp, gcpmRightDown, gcpmLeftDown, gcpmRightUp };
QT_ENUM(TLumGraphicsModifyPointMode, gcpmNone, gcpmLeftUp, gcpmRightDown, gcpmLeftDown, gcpmRightUp)
enum TLumGraphicsExpanderState { gesCollapsed, gesExpanded };
QT_ENUM(TLumGraphicsExpanderState, gesCollapsed, gesExpanded)
enum TLumGraphicsCompactState { gcsCollapsed, gcsExpanded };
QT_ENUM(TLumGraphicsCompactState, gcsCollapsed, gcsExpanded)
enum TLumGraphicsCorner { gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight };
// In this order the values 0..3 match the DrawGradientRect corner bits as 1 shifted left by the
// value: top-left 1, top-right 2, bottom-left 4, bottom-right 8.
QT_ENUM(TLumGraphicsCorner, gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight)
using TLumGraphicsCorners = Set<TLumGraphicsCorner>;

class TLumCustomGraphicsFill;
class TLumGraphicsFillGradientItems;

// ---- gradient stops ----

class TLumGraphicsFillGradientItem : public TCollectionItem, public TLumJSONMethods<TLumGraphicsFillGradientItem> {
    QT_CLASS(TLumGraphicsFillGradientItem, TCollectionItem)
public:
    // Defaults to no collection, and a stop created that way notifies no fill.
    explicit TLumGraphicsFillGradientItem(TCollection* Collection = nullptr);
    void Assign(TPersistent* Source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    float GetPosition() const { return FPosition; }
    void SetPosition(float Value);
    float GetOpacity() const { return FOpacity; }
    void SetOpacity(float Value);
    // Opacity is streamed only when it is not 1 and position only when it is not 0, matching the
    // field defaults. The colour has no such test.
    bool IsOpacityStored() const { return FOpacity != 1.0f; }
    bool IsPositionStored() const { return FPosition != 0.0f; }

private:
    void NotifyOwnerFill();

    TColor FColor { 0xFFFFFF };
    float FPosition { 0 };
    float FOpacity { 1 };
};

// Holds a fill's gradient stops. FOwner is the fill that NotifyOwnerFill reaches, and it is also
// passed to the base as its owner.
class TLumGraphicsFillGradientItems : public TLumOwnedCollection<TLumGraphicsFillGradientItem> {
    QT_CLASS(TLumGraphicsFillGradientItems, TLumOwnedCollection<TLumGraphicsFillGradientItem>)
public:
    explicit TLumGraphicsFillGradientItems(TLumCustomGraphicsFill* AOwner);
    TLumGraphicsFillGradientItem* Add();
    TLumGraphicsFillGradientItem* Insert(int Index);
    TLumGraphicsFillGradientItem* GetItems(int Index) const { return GetItem(Index); }
    // Copies Value's fields into the stop already at Index rather than replacing it, and that copy
    // does not notify the fill.
    void SetItems(int Index, TLumGraphicsFillGradientItem* Value) { GetItem(Index)->Assign(Value); }
    TLumCustomGraphicsFill* GetOwnerFill() const { return FOwner; }

private:
    // Not owned: the fill owns this collection through a unique_ptr and outlives it.
    TLumCustomGraphicsFill* FOwner { nullptr };
};

// ---- fill ----

class TLumCustomGraphicsFill : public TPersistent {
    QT_CLASS(TLumCustomGraphicsFill, TPersistent)
public:
    // The kind and the four colours given here also become the defaults that IsKindStored and the
    // colour tests compare against. They are stored as given, without the clNone/clDefault mapping
    // that the setters apply.
    explicit TLumCustomGraphicsFill(TLumGraphicsFillKind AKind = gfkSolid, TColor AColor = 0xFFFFFF,
        TColor AColorTo = 0xC0C0C0, TColor AColorMirror = gcNull, TColor AColorMirrorTo = gcNull);
    ~TLumCustomGraphicsFill() override;
    void Assign(TPersistent* Source) override;

    // BeginUpdate and EndUpdate nest by counting and must be paired. Only the EndUpdate that
    // brings the count to zero notifies.
    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    virtual void ClearGradientItems();
    virtual TLumGraphicsFillGradientItem* AddGradientItem(TColor AColor, float APosition, float AOpacity);
    // Raises OnChanged unless an update is open.
    void Changed();

    TLumGraphicsFillKind GetKind() const { return FKind; }
    void SetKind(TLumGraphicsFillKind Value);
    TLumGraphicsFillOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TLumGraphicsFillOrientation Value);
    // A second name for the same orientation field and setter.
    TLumGraphicsFillOrientation GetGradientOrientation() const { return FOrientation; }
    void SetGradientOrientation(TLumGraphicsFillOrientation Value) { SetOrientation(Value); }
    TColor GetColor() const { return FColor; }
    // The colour setters share SetColorField, which maps clNone to gcNull and clDefault to
    // clBtnFace.
    void SetColor(TColor Value) { SetColorField(FColor, Value); }
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { SetColorField(FColorTo, Value); }
    TColor GetColorMirror() const { return FColorMirror; }
    void SetColorMirror(TColor Value) { SetColorField(FColorMirror, Value); }
    TColor GetColorMirrorTo() const { return FColorMirrorTo; }
    void SetColorMirrorTo(TColor Value) { SetColorField(FColorMirrorTo, Value); }
    float GetOpacity() const { return FOpacity; }
    void SetOpacity(float Value);
    // Never null: the fill creates and owns its bitmap, and SetTexture copies into it instead of
    // replacing it.
    TLumBitmap* GetTexture() const { return FTexture.get(); }
    void SetTexture(TLumBitmap* Value);
    TLumGraphicsTextureMode GetTextureMode() const { return FTextureMode; }
    void SetTextureMode(TLumGraphicsTextureMode Value);
    TLumGraphicsFillGradientMode GetGradientMode() const { return FGradientMode; }
    void SetGradientMode(TLumGraphicsFillGradientMode Value);
    TLumGraphicsFillGradientItems* GetGradientItems() const { return FGradientItems.get(); }
    void SetGradientItems(TLumGraphicsFillGradientItems* Value);
    TLumGraphicsFillGradientType GetGradientType() const { return FGradientType; }
    void SetGradientType(TLumGraphicsFillGradientType Value);
    float GetGradientAngle() const { return FGradientAngle; }
    void SetGradientAngle(float Value);
    TPointF GetGradientCenterPoint() const { return FGradientCenterPoint; }
    void SetGradientCenterPoint(TPointF Value);
    TColor GetGradientCenterColor() const { return FGradientCenterColor; }
    void SetGradientCenterColor(TColor Value);
    // Laid over the gradient brush by the drawing context.
    const TLumGraphicsMatrix& GetGradientMatrix() const { return FGradientMatrix; }
    void SetGradientMatrix(const TLumGraphicsMatrix& Value);

    // Whether a property differs from its default and so is streamed.
    bool IsKindStored() const { return FKind != FDefaultKind; }
    // Orientation and texture mode compare with fixed values, not with constructor arguments.
    bool IsOrientationStored() const { return FOrientation != gfoVertical; }
    bool IsColorStored() const { return FColor != FDefaultColor; }
    bool IsColorToStored() const { return FColorTo != FDefaultColorTo; }
    bool IsColorMirrorStored() const { return FColorMirror != FDefaultColorMirror; }
    bool IsColorMirrorToStored() const { return FColorMirrorTo != FDefaultColorMirrorTo; }
    bool IsTextureModeStored() const { return FTextureMode != gtmStretch; }
    bool IsOpacityStored() const { return FOpacity != 1.0f; }
    bool IsGradientAngleStored() const { return FGradientAngle != 0.0f; }

    // Receives the fill itself as Sender.
    TNotifyEvent OnChanged;

private:
    void SetColorField(TColor& AField, TColor Value);

    // Counts open BeginUpdate calls and is also raised briefly by Assign and SetTexture. Changed
    // stays silent while it is above zero.
    int FUpdateCount { 0 };
    TLumGraphicsFillOrientation FOrientation { gfoVertical };
    TLumGraphicsFillKind FKind { gfkSolid };
    TLumGraphicsFillKind FDefaultKind { gfkSolid };
    TColor FColor { 0xFFFFFF };
    TColor FDefaultColor { 0xFFFFFF };
    TColor FColorTo { gcNull };
    TColor FColorMirror { gcNull };
    TColor FColorMirrorTo { gcNull };
    TColor FDefaultColorTo { gcNull };
    TColor FDefaultColorMirror { gcNull };
    TColor FDefaultColorMirrorTo { gcNull };
    float FOpacity { 1 };
    // Declared before FGradientItems, so it is built first and destroyed last.
    std::unique_ptr<TLumBitmap> FTexture;
    TLumGraphicsTextureMode FTextureMode { gtmStretch };
    TLumGraphicsFillGradientMode FGradientMode { gfgmDefault };
    std::unique_ptr<TLumGraphicsFillGradientItems> FGradientItems;
    TLumGraphicsFillGradientType FGradientType { gfgtLinear };
    float FGradientAngle { 0 };
    TPointF FGradientCenterPoint {};
    TColor FGradientCenterColor { gcNull };
    // Starts as identity and is copied whole by Assign.
    TLumGraphicsMatrix FGradientMatrix { TLumGraphicsMatrix::Identity() };
};

// Adds TLumJSONMethods and takes the fill's constructors unchanged.
class TLumGraphicsFill : public TLumCustomGraphicsFill, public TLumJSONMethods<TLumGraphicsFill> {
    QT_CLASS(TLumGraphicsFill, TLumCustomGraphicsFill)
public:
    using TLumCustomGraphicsFill::TLumCustomGraphicsFill;
};

// ---- stroke ----

class TLumCustomGraphicsStroke : public TPersistent {
    QT_CLASS(TLumCustomGraphicsStroke, TPersistent)
public:
    // Kind and colour also become the defaults for IsKindStored and IsColorStored. Width and
    // opacity start at 1.
    explicit TLumCustomGraphicsStroke(TLumGraphicsStrokeKind AKind = gskSolid, TColor AColor = 0xC0C0C0);
    void Assign(TPersistent* Source) override;

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    // Raises OnChanged unless an update is open, as the fill's Changed does.
    void Changed();

    TLumGraphicsStrokeKind GetKind() const { return FKind; }
    void SetKind(TLumGraphicsStrokeKind Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    float GetWidth() const { return FWidth; }
    void SetWidth(float Value);
    float GetOpacity() const { return FOpacity; }
    void SetOpacity(float Value);

    bool IsKindStored() const { return FKind != FDefaultKind; }
    bool IsColorStored() const { return FColor != FDefaultColor; }
    bool IsWidthStored() const { return FWidth != 1.0f; }
    bool IsOpacityStored() const { return FOpacity != 1.0f; }

    TNotifyEvent OnChanged;

private:
    // Counts open BeginUpdate calls, and OnChanged stays silent while it is above zero.
    int FUpdateCount { 0 };
    TLumGraphicsStrokeKind FKind { gskSolid };
    TColor FColor { 0xC0C0C0 };
    float FWidth { 1 };
    float FOpacity { 1 };
    TLumGraphicsStrokeKind FDefaultKind { gskSolid };
    TColor FDefaultColor { 0xC0C0C0 };
};

class TLumGraphicsStroke : public TLumCustomGraphicsStroke, public TLumJSONMethods<TLumGraphicsStroke> {
    QT_CLASS(TLumGraphicsStroke, TLumCustomGraphicsStroke)
public:
    using TLumCustomGraphicsStroke::TLumCustomGraphicsStroke;
};

// ---- font ----

class TLumGraphicsFont : public TFont, public TLumJSONMethods<TLumGraphicsFont> {
    QT_CLASS(TLumGraphicsFont, TFont)
public:
    TLumGraphicsFont();
    void Assign(TPersistent* Source) override;
    // TLumGraphicsSaveState::SetFont calls this, and by default it is Assign.
    virtual void AssignSource(TPersistent* Source) { Assign(Source); }
    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();

    TNotifyEvent OnChanged;

protected:
    // Overrides TFont's notification so OnChanged also fires, subject to the update count.
    void Changed() override;

private:
    void NotifyChanged();

    int FUpdateCount { 0 };
};

// ---- saved drawing state ----

class TLumGraphicsSaveState : public TPersistent {
    QT_CLASS(TLumGraphicsSaveState, TPersistent)
public:
    // Owns its font, stroke and fill for its whole life. The getters hand out those objects
    // without transferring ownership.
    TLumGraphicsSaveState();
    ~TLumGraphicsSaveState() override;

    TLumGraphicsStroke* GetStroke() const { return FStroke.get(); }
    // The setters copy into the owned objects through Assign and keep no pointer to Value.
    void SetStroke(TLumGraphicsStroke* Value) { FStroke->Assign(Value); }
    TLumGraphicsFill* GetFill() const { return FFill.get(); }
    void SetFill(TLumGraphicsFill* Value) { FFill->Assign(Value); }
    TLumGraphicsFont* GetFont() const { return FFont.get(); }
    // Font copies go through AssignSource, so a font subclass can change how it is copied in.
    void SetFont(TLumGraphicsFont* Value) { FFont->AssignSource(Value); }
    // The two DC values are plain storage, and setting them raises no notification.
    NativeUInt GetCustomSaveDC() const { return FCustomSaveDC; }
    void SetCustomSaveDC(NativeUInt Value) { FCustomSaveDC = Value; }
    int GetSaveDC() const { return FSaveDC; }
    void SetSaveDC(int Value) { FSaveDC = Value; }

private:
    int FSaveDC { 0 };
    std::unique_ptr<TLumGraphicsFont> FFont;
    std::unique_ptr<TLumGraphicsStroke> FStroke;
    std::unique_ptr<TLumGraphicsFill> FFill;
    NativeUInt FCustomSaveDC { 0 };
};

// ---- named colours ----

class TLumGraphicsColorObject : public TObject, public TLumJSONMethods<TLumGraphicsColorObject> {
    QT_CLASS(TLumGraphicsColorObject, TObject)
public:
    // GetNamedColorList makes one of these per table entry, and that list owns it.
    explicit TLumGraphicsColorObject(TColor AColor = 0) : FColor(AColor) { }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

private:
    TColor FColor { 0 };
};

// The 160 named colours: lower-case names, each with an owned colour object.
// Unsorted; lookups take the first entry of a name.
TStringList* GetNamedColorList();
// The colour of a CSS colour name of that table (lower case, exact); false
// for any other text.
bool FindNamedColor(StringView lowerName, TColor& color);

// ---- colour routines ----

TColor MixColors(TColor C1, TColor C2, Byte Percent);
// LightenColor moves each channel toward 255 by Percent per cent. MixColors, just above, weights
// C1 against C2 by Percent, with 0 giving C2. Both resolve system colours first and return a
// colour with a zero high byte.
TColor LightenColor(TColor AColor, Byte Percent);
// Red goes in the low byte: (0x12, 0x34, 0x56) gives 0x563412.
constexpr TColor MakeRGBColor(Byte R, Byte G, Byte B) { return TColor(R | (G << 8) | (B << 16)); }
// A gradient in 1-pixel bands with optional rounded corners (bit 1 top-left,
// 2 top-right, 4 bottom-left, 8 bottom-right), drawn with the plain canvas.
void DrawGradientRect(TCanvas* ACanvas, TColor FromColor, TColor ToColor, bool AHorizontal, int ACorners,
    float ARadius, const TRect& R);
