#pragma once
// The SVG document: parses SVG text into a tree of elements (shapes, paths,
// images, text, groups, gradients with stops, clip paths, class rules) and
// decides the picture's view rectangle. Unknown elements and attributes are
// skipped. Drawing lives in LumSVGRenderer.cpp.

#include <memory>

#include "graphics/LumBitmap.h"
#include "graphics/LumGraphics.h"
#include "graphics/LumGraphicsPath.h"
#include "graphics/LumSVGBitmap.h"
#include "graphics/LumSVGPathData.h"
#include "platform/automation/XMLDOM.h"

enum TLumGraphicsSVGElementType { etContainer, etSwitch, etDefs, etUse, etRect, etLine, etPolyline, etPolygon, etCircle,
    etEllipse, etPath, etImage, etText, etTextSpan, etTextSpanChild, etTextPath, etClipPath, etLinearGradient,
    etRadialGradient, etStyle, etStop, etPattern, etUnknown };

enum TLumGraphicsSVGElementPreserveAspectRatio { parNone, parOther };

class TLumGraphicsSVGElement;
using TLumGraphicsSVGElementList = TObjectList<TLumGraphicsSVGElement>;
// Elements held elsewhere, listed for reference resolution.
using TLumGraphicsSVGElementClassList = std::vector<TLumGraphicsSVGElement*>;

class TLumGraphicsSVGElement : public TObject {
    QT_CLASS(TLumGraphicsSVGElement, TObject)
public:
    // The text of a presentation value that was never declared.
    static inline const String DefaultValue = u"default";

    TLumGraphicsSVGElement() = default;
    ~TLumGraphicsSVGElement() override;
    // Element objects live in slots the program keeps for the next
    // document (LumSVGParser.cpp).
    static void* operator new(std::size_t ASize);
    static void operator delete(void* AObject, std::size_t ASize);

    TLumBitmap* GetBitmap();
    // All sub-paths one after the other; built once, on first access.
    TLumGraphicsPath* GetCombinedPath();
    TLumGraphicsSVGElementPathList* GetPaths();
    TLumGraphicsPath* GetActivePath() const;
    TLumGraphicsSVGElementList* GetElements();

    bool HasFillColor() const { return IsColorDeclared(FFillColorValue); }
    bool HasStrokeColor() const { return IsColorDeclared(FStrokeColorValue); }
    bool HasStopColor() const { return IsColorDeclared(Details().StopColorValue); }
    bool HasStrokeWidth() const { return FStrokeWidthValue != DefaultValue; }
    bool HasOpacity() const { return FOpacityValue != DefaultValue; }
    bool HasOffset() const { return Details().OffsetValue != DefaultValue; }
    bool HasStopOpacity() const { return Details().StopOpacityValue != DefaultValue; }
    bool HasFontSize() const { return Details().FontSizeValue != DefaultValue; }
    bool HasPreserveAspectRatio() const { return Details().PreserveAspectRatioValue != DefaultValue; }
    bool HasElements() const { return FElements != nullptr; }
    bool HasPaths() const { return FPaths != nullptr; }
    bool HasBitmap() const { return FBitmap != nullptr; }
    bool HasActivePath() const { return GetActivePath() != nullptr; }

    TLumGraphicsSVGElementType GetType() const { return FType; }
    float GetX() const { return FXV; }
    float GetY() const { return FYV; }
    float GetWidth() const { return FWidth; }
    float GetHeight() const { return FHeight; }
    float GetRx() const { return FRx; }
    float GetRy() const { return FRy; }
    const TLumGraphicsMatrix& GetMatrix() const { return FMatrix; }
    const TLumGraphicsMatrix& GetGradientMatrix() const { return FGradientMatrix; }
    TColor GetFillColor() const { return FFillColor; }
    TColor GetStrokeColor() const { return FStrokeColor; }
    const String& GetFillColorValue() const { return FFillColorValue; }
    const String& GetStrokeColorValue() const { return FStrokeColorValue; }
    TLumGraphicsSVGElement* GetParent() const { return FParent; }
    float GetStrokeWidth() const { return FStrokeWidth; }
    const String& GetStrokeWidthValue() const { return FStrokeWidthValue; }
    const String& GetOpacityValue() const { return FOpacityValue; }
    const String& GetOffsetValue() const { return Details().OffsetValue; }
    float GetOffset() const { return Details().Offset; }
    const String& GetStopColorValue() const { return Details().StopColorValue; }
    TColor GetStopColor() const { return Details().StopColor; }
    const String& GetStopOpacityValue() const { return Details().StopOpacityValue; }
    float GetStopOpacity() const { return Details().StopOpacity; }
    float GetOpacity() const { return FOpacity; }
    const String& GetID() const { return FID; }
    const String& GetClassRefID() const { return FClassRefID; }
    TLumGraphicsSVGElement* GetClassRef() const { return FClassRef; }
    const String& GetHRefID() const { return Details().HRefID; }
    const String& GetURLRefID() const { return FURLRefID; }
    TLumGraphicsSVGElement* GetHRefRef() const { return FHRefRef; }
    TLumGraphicsSVGElement* GetPatternRef() const { return FPatternRef; }
    const String& GetClipPathRefID() const { return Details().ClipPathRefID; }
    TLumGraphicsSVGElement* GetClipPathRef() const { return FClipPathRef; }
    const String& GetFontFamily() const { return Details().FontFamily; }
    const String& GetFontSizeValue() const { return Details().FontSizeValue; }
    float GetFontSize() const { return Details().FontSize; }
    TFontStyles GetFontStyle() const { return Details().FontStyle; }
    const String& GetText() const { return Details().Text; }
    const String& GetDisplayValue() const { return Details().DisplayValue; }
    const String& GetPreserveAspectRatioValue() const { return Details().PreserveAspectRatioValue; }
    TLumGraphicsSVGElementPreserveAspectRatio GetPreserveAspectRatio() const { return Details().PreserveAspectRatio; }
    float GetCX() const { return Details().CX; }
    float GetCY() const { return Details().CY; }
    bool GetHasCX() const { return Details().HasCX; }
    bool GetHasCY() const { return Details().HasCY; }

private:
    friend class TLumGraphicsSVGImport;
    friend class TLumSVGStyleParser;
    static bool IsColorDeclared(const String& AValue)
    {
        return AValue != u"none" && AValue != u"transparent" && AValue != DefaultValue;
    }

    // What only some kinds of element declare (stops, radial gradients,
    // text and its font, references to pictures and clip paths, display and
    // aspect): made when one of them is, so the object of a shape or a
    // group, most of a large document, stays small.
    struct TDetails {
        String OffsetValue { DefaultValue };
        float Offset { 0 };
        String StopColorValue { DefaultValue };
        TColor StopColor { 0 };
        String StopOpacityValue { DefaultValue };
        float StopOpacity { 1 };
        String HRefID, ClipPathRefID;
        String FontFamily;
        String FontSizeValue;
        float FontSize { 0 };
        TFontStyles FontStyle {};
        String Text;
        String DisplayValue;
        String PreserveAspectRatioValue { DefaultValue };
        TLumGraphicsSVGElementPreserveAspectRatio PreserveAspectRatio { parOther };
        float CX { 0 }, CY { 0 };
        bool HasCX { false }, HasCY { false };
    };
    static const TDetails& NoDetails();
    const TDetails& Details() const { return FDetails ? *FDetails : NoDetails(); }
    TDetails& SetDetails()
    {
        if (!FDetails)
            FDetails = std::make_unique<TDetails>();
        return *FDetails;
    }

    std::unique_ptr<TLumBitmap> FBitmap;
    std::unique_ptr<TLumGraphicsPath> FCombinedPath;
    std::unique_ptr<TLumGraphicsSVGElementPathList> FPaths;
    std::unique_ptr<TLumGraphicsSVGElementList> FElements;
    TLumGraphicsSVGElementType FType { etContainer };
    float FWidth { 0 }, FXV { 0 }, FYV { 0 }, FHeight { 0 }, FRx { 0 }, FRy { 0 };
    TLumGraphicsMatrix FMatrix {};
    TColor FFillColor { 0 };
    TColor FStrokeColor { 0 };
    String FFillColorValue { DefaultValue };
    String FStrokeColorValue { DefaultValue };
    TLumGraphicsSVGElement* FParent { nullptr };
    float FStrokeWidth { 1 };
    String FStrokeWidthValue { DefaultValue };
    String FOpacityValue { DefaultValue };
    float FOpacity { 1 };
    String FID, FClassRefID;
    TLumGraphicsSVGElement* FClassRef { nullptr };
    String FURLRefID;
    TLumGraphicsSVGElement* FHRefRef { nullptr };
    TLumGraphicsSVGElement* FPatternRef { nullptr };
    TLumGraphicsSVGElement* FClipPathRef { nullptr };
    TLumGraphicsMatrix FGradientMatrix {};
    std::unique_ptr<TDetails> FDetails;
};

// Colour and length syntaxes of SVG presentation values.
// "rgb(r, g, b)" or "rgba(r, g, b, a)": -1 when any part is unreadable; AAlpha
// gets the alpha part (255 for rgb, -1 when unreadable).
TColor ParseRGBColor(const String& AValue, int& AAlpha);
// The number of a length in this system's units ("in" is 25.4, "mm" 10, ...);
// AUnit gets the unit text.
float ParseSVGLength(const String& AValue, String* AUnit = nullptr);

class TLumGraphicsSVGImport : public TLumSVGImport {
    QT_CLASS(TLumGraphicsSVGImport, TLumSVGImport)
public:
    // Deeper element trees are refused while parsing.
    static constexpr int MaxElementDepth = 200;
    // Documents whose pictures are other documents' files nest at most this
    // deep; a file being read is never loaded again inside itself.
    static constexpr int MaxNestedFiles = 8;
    // One drawing of the document flattens at most this many path points;
    // past it the rest of the document is not drawn.
    static constexpr Int64 MaxFlattenedPoints = 4'000'000;

    TLumGraphicsSVGImport();
    ~TLumGraphicsSVGImport() override;

    bool HasElements() override { return ElementCount() > 0; }
    // Draws into an existing drawing object, or, with ARecreateGraphics, into a
    // new one on its canvas.
    void Draw(TLumGraphics* AGraphics, const TRectF& ARect, bool ANative, bool ARecreateGraphics);
    int ElementCount() override { return FElementList.GetCount(); }
    std::unique_ptr<TLumBitmap> GenerateBitmap(float AWidth, float AHeight) override;
    void Clear() override;
    void Draw(TCanvas* ACanvas, const TRectF& ARect, bool ANative) override;
    // Raises EXMLDocumentError for malformed XML.
    void LoadFromText(const String& AText) override;
    void LoadFromFile(const String& AFile) override;
    void LoadFromStream(TStream& AStream) override;
    // The document as the XML model serialises it, not the loaded bytes.
    void SaveToStream(TStream& AStream) override;
    void SaveToFile(const String& AFile) override;

    const TLumGraphicsSVGElementList& GetElementList() const { return FElementList; }
    // Of the last drawing: the path points it flattened, and whether it
    // stopped at MaxFlattenedPoints.
    Int64 GetFlattenedPoints() const { return MaxFlattenedPoints - FPointsLeft; }
    bool GetPointCapReached() const { return FPointCapReached; }
    const TLumGraphicsSVGElementList& GetDefsList() const { return FDefsList; }

    // The view rectangle's edges before anything set them.
    static constexpr float EmptyMarkerLow = 2147483648.0f;
    static constexpr float EmptyMarkerHigh = -2147483648.0f;

private:
    friend class TLumSVGRenderer;
    // AList: the list the elements join; null for AParent's children (its
    // list is made with the first of them).
    void ParseElements(const TXMLNode& ANode, TLumGraphicsSVGElement* AParent, TLumGraphicsSVGElementList* AList,
        bool AMeasure, int ADepth);
    void ParseElement(const TXMLNode& ANode, TLumGraphicsSVGElementType AType, TLumGraphicsSVGElement* AParent,
        TLumGraphicsSVGElementList* AList, bool AMeasure, int ADepth);
    void ParseStyleSheet(const String& AText);
    void LoadImage(TLumGraphicsSVGElement& AElement, const TXMLNode& ANode);
    void ExtendViewRect(const TLumGraphicsSVGElement& AElement, const TRectF& ARect);
    void ExtendViewRectByPath(const TLumGraphicsSVGElement& AElement, const TLumGraphicsPath& APath);
    // Lookups over the defs list and the gradient/pattern list, made once the
    // document is parsed, so resolving references does not walk the lists.
    struct TReferences;
    TReferences IndexReferences() const;
    void ResolveClassReferences(const TLumGraphicsSVGElementClassList& AList, const TReferences& ARefs);
    void ResolveClassReference(TLumGraphicsSVGElement& AElement, const TReferences& ARefs);
    void ResolveGradientReferences(TLumGraphicsSVGElementList& AList, const TReferences& ARefs);
    void ResolveHRefReferences(const TReferences& ARefs);

    // Drawing (LumSVGRenderer.cpp).
    void DrawNativeScene(TLumGraphics& AGraphics, const TRectF& ARect, float ASX, float ASY);
    bool SetViewMatrix(const TRectF& ARect, bool AWholeUnits, float& ASX, float& ASY);
    void DrawElements(TLumGraphicsSVGElementList& AList, TLumGraphics& AGraphics, float ASX, float ASY);
    void DrawElement(TLumGraphicsSVGElement& AElement, TLumGraphics& AGraphics, float ASX, float ASY);
    void StartDrawing();
    bool FlattenForDevice(TLumGraphicsPath& APath, TLumGraphics& AGraphics);
    void ApplyPresentation(TLumGraphicsSVGElement& AElement, TLumGraphicsSVGElement& AStyle,
        TLumGraphics& AGraphics, const TLumGraphicsMatrix& AMatrix, float ASX);
    TColor OverriddenColor(TColor AColor, TColor ACustomColor) const;
    TColor UndeclaredFillColor() const;

    TXMLDocument FXML;
    TLumGraphicsSVGElementClassList FElementClassList;
    TLumGraphicsSVGElementClassList FElementPatternList;
    TLumGraphicsSVGElementClassList FElementClipPathList;
    TLumGraphicsSVGElementList FElementList;
    TLumGraphicsSVGElementList FDefsList;
    TLumGraphicsMatrix FMatrix { TLumGraphicsMatrix::Identity() };
    TLumGraphicsMatrix FTextMatrix { TLumGraphicsMatrix::Identity() };
    TRectF FMeasured {};
    Int64 FPointsLeft { MaxFlattenedPoints };
    bool FPointCapReached { false };
};

// round(0.3 R + 0.6 G + 0.1 B) in all three channels.
TColor GrayScaleColor(TColor AColor);
// Per channel a x b / 255, truncated.
TColor MultiplyColors(TColor A, TColor B);
// The direction from AFrom to ATo in degrees, y downwards, in [0, 360).
float LineAngle(const TPointF& AFrom, const TPointF& ATo);
// The element's own transform followed by those its ancestors pass on.
TLumGraphicsMatrix GetElementMatrix(const TLumGraphicsSVGElement& AElement);
// The element's shape as a path (rectangles, lines, circles, ellipses, or the
// combined sub-paths of other types), appended to APath.
void ElementShapePath(TLumGraphicsSVGElement& AElement, TLumGraphicsPath& APath);

// Installs the document above as the one SVG pictures use.
void RegisterLumGraphicsSVGImport();
