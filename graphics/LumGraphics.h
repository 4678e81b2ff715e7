/*
 * Declares a drawing object that paints shapes, text, pictures and control glyphs on a canvas. It
 * also declares the record that object exchanges with the mini-HTML text renderer, and that
 * renderer's two free functions. TLumGraphics owns its fill, stroke and font objects, its two
 * context slots and an optional bitmap through unique_ptr, while the canvas, image list and
 * picture container are held as plain pointers. GetContext picks the native or the general context
 * from FNative on every call. Text work goes through a TLumGraphicsHTMLCall: MakeHTMLCall builds
 * it, and RenderGraphicsHTML fills in its size, line count and hit results.
 */
#pragma once
// The drawing API: one object paints one scene on one canvas. It holds the
// current fill, stroke and font, decides whether a shape is filled and
// outlined at all, adds texture fills, marked-up text, pictures, small control
// glyphs, hit tests and colour conversions, and hands every drawing request to
// its back end (the GDI+ context when native, else the plain GDI context).

#include <memory>

#include "foundation/LumPersistence.h"
#include "graphics/LumGraphicsContext.h"
#include "graphics/LumGraphicsPath.h"
#include "graphics/LumGraphicsPictureSource.h"
#include "graphics/LumGraphicsTypes.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

// Forward declarations are enough here because these types are only named through pointers and a
// unique_ptr return type in this header.
class TCustomImageList;
class TLumBitmap;
class TLumScaledBitmaps;

// One call of the graphics mini-HTML renderer: what the drawing API hands it
// and what it reads back. Neutral values stand for the host features the
// drawing API does not use (focused and hovered anchors, hover colours).
struct TLumGraphicsHTMLCall {
    // The markup to lay out; MakeHTMLCall takes the text, rectangle and wrap flag that match Text,
    // Rect and WordWrap.
    String Text;
    // Floating-point layout box; Width and Height report what the laid-out text occupies in
    // relation to it.
    TRectF Rect;
    // Measuring lays the text out for its full height without painting.
    bool Measure { false };
    // When true, the renderer tests HitPoint and reports through Hit, Anchor and the Control
    // fields.
    bool TestAnchor { false };
    // An integer point, whereas DrawText receives the test point as the floats AX and AY.
    TPoint HitPoint;
    // Defaults to false, the same default as AWordWrapping in every text operation.
    bool WordWrap { false };
    // A scale of 1.0 on both axes leaves the layout unscaled.
    float ScaleX { 1.0f };
    float ScaleY { 1.0f };

    // Results.
    float Width { 0 };
    float Height { 0 };
    // Number of laid-out lines, also 0 until the renderer runs.
    int LineCount { 0 };
    // True when the point lies on a link or an embedded control.
    bool Hit { false };
    // The link target under HitPoint; DrawText returns an anchor string in the same role.
    String Anchor;
    // ControlID, ControlValue and ControlType match the AControlID, AControlValue and AControlType
    // outputs of the long DrawText overloads.
    String ControlID;
    String ControlValue;
    String ControlType;
};

// TLumJSONMethods is instantiated with this class itself (the curiously recurring template
// pattern), so the mixin can name TLumGraphics members at compile time without virtual calls.
class TLumGraphics : public TObject, public TLumJSONMethods<TLumGraphics> {
    QT_CLASS(TLumGraphics, TObject)
public:
    // Draws on ACanvas (not owned) through the GDI+ context when ANative,
    // else through the plain GDI context.
    TLumGraphics(TCanvas* ACanvas, bool ANative);
    // Unless the body releases them earlier, owned members are destroyed in reverse declaration
    // order: font, stroke, fill, bitmap, then the general and finally the native context. The
    // canvas, image list and picture container are plain pointers and are not deleted through
    // these members.
    ~TLumGraphics() override;

    // The caller owns the returned object through unique_ptr; the canvas is passed as a plain
    // pointer, as in the public constructor.
    static std::unique_ptr<TLumGraphics> CreateNative(TCanvas* ACanvas);
    // Draws on an owned bitmap of this size (AHighDPI has no effect). The
    // highlight colours stay 0 here.
    static std::unique_ptr<TLumGraphics> CreateBitmapCanvas(int AWidth, int AHeight, bool ANative, bool AHighDPI);
    // Takes only a size, with no native or high-DPI flag, unlike CreateBitmapCanvas.
    static std::unique_ptr<TLumGraphics> CreateNativeBitmapCanvas(int AWidth, int AHeight);

    // Fill, stroke and font getters return the raw pointer of an owned unique_ptr: never delete
    // it, and never keep it beyond this object's lifetime.
    TLumGraphicsFill* GetFill() const { return FFill.get(); }
    TLumGraphicsStroke* GetStroke() const { return FStroke.get(); }
    TLumGraphicsFont* GetFont() const { return FFont.get(); }
    // Returns FActiveCanvas, which stays null until a constructor assigns it.
    TCanvas* GetCanvas() const { return FActiveCanvas; }
    // The choice is re-evaluated from FNative on every call, so only the selected slot is ever
    // returned, even when both contexts exist.
    TLumGraphicsContext* GetContext() const { return FNative ? FContextNative.get() : FContextGeneral.get(); }
    // Null unless a bitmap was created for this object, because FBitmap starts empty.
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    bool GetNative() const { return FNative; }
    bool GetOptimizedHTMLDrawing() const { return FOptimizedHTMLDrawing; }
    void SetOptimizedHTMLDrawing(bool Value) { FOptimizedHTMLDrawing = Value; }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    TColor GetHighlightTextColor() const { return FHighlightTextColor; }
    void SetHighlightTextColor(TColor Value) { FHighlightTextColor = Value; }
    TFontStyles GetHighlightFontStyle() const { return FHighlightFontStyles; }
    void SetHighlightFontStyle(TFontStyles Value) { FHighlightFontStyles = Value; }
    // The setter only stores the pointer; the list must outlive every drawing that uses it.
    TCustomImageList* GetImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value) { FImageList = Value; }
    // Stored as a plain pointer by the setter, so the container must stay alive as long as
    // pictures are drawn through it.
    TLumGraphicsPictureSource* GetPictureContainer() const { return FPictureContainer; }
    void SetPictureContainer(TLumGraphicsPictureSource* Value) { FPictureContainer = Value; }
    TColor GetURLColor() const { return FURLColor; }
    void SetURLColor(TColor Value) { FURLColor = Value; }
    bool GetURLUnderline() const { return FURLUnderline; }
    void SetURLUnderline(bool Value) { FURLUnderline = Value; }

    // ---- scene, printing, pens, transform (forwarded to the context) ----
    void BeginScene();
    void EndScene();
    void BeginPrinting();
    void EndPrinting();
    void StartSpecialPen();
    void StopSpecialPen();
    // Returns the matrix by value, so changing the result has no effect until it is passed back to
    // SetMatrix.
    TLumGraphicsMatrix GetMatrix();
    void SetMatrix(const TLumGraphicsMatrix& AMatrix);

    // Copies fill, stroke and font of ASource (nothing for null).
    void Assign(TLumGraphics* ASource);

    // ---- state: the context first, then the own object ----
    void SetFill(TLumGraphicsFill* AFill);
    void SetFillKind(TLumGraphicsFillKind AKind);
    void SetFillColor(TColor AColor);
    void SetStroke(TLumGraphicsStroke* AStroke);
    void SetStrokeKind(TLumGraphicsStrokeKind AKind);
    void SetStrokeColor(TColor AColor);
    void SetStrokeWidth(float AWidth);
    void SetFont(TLumGraphicsFont* AFont);
    void SetFontColor(TColor AColor);
    void SetFontName(const String& AName);
    void SetFontSize(int ASize);
    void SetFontStyles(TFontStyles AStyle);

    // The caller owns the result until it hands it to RestoreState, which
    // consumes it. ACanvasOnly leaves fill, stroke and font out.
    std::unique_ptr<TLumGraphicsSaveState> SaveState(bool ACanvasOnly = false);
    // Taking the unique_ptr by value forces callers to std::move the state in, leaving their
    // pointer empty. The flag is a separate parameter that defaults to false, so keep it matched
    // with the one given to SaveState.
    void RestoreState(std::unique_ptr<TLumGraphicsSaveState> AState, bool ACanvasOnly = false);

    // ---- shapes: the fill first (when visible), then the outline ----
    void DrawLine(const TPointF& AFromPoint, const TPointF& AToPoint,
        TLumGraphicsModifyPointMode AModifyPointModeFrom = gcpmNone,
        TLumGraphicsModifyPointMode AModifyPointModeTo = gcpmNone);
    // Integer overload with the same defaults, for TPoint coordinates.
    void DrawLine(const TPoint& AFromPoint, const TPoint& AToPoint,
        TLumGraphicsModifyPointMode AModifyPointModeFrom = gcpmNone,
        TLumGraphicsModifyPointMode AModifyPointModeTo = gcpmNone);
    void DrawPolygon(const TLumGraphicsPathPolygon& APolygon);
    void DrawPolyline(const TLumGraphicsPathPolygon& APolyline);
    // The path is passed as a const pointer; pdmPath is the default draw mode.
    void DrawPath(const TLumGraphicsPath* APath, TLumGraphicsPathDrawMode APathMode = pdmPath);
    // Degrees, clockwise from the positive x axis; ARadius holds both radii.
    void DrawArc(const TPointF& ACenter, const TPointF& ARadius, float AStartAngle, float ASweepAngle);
    // Integer overload: the angles are whole degrees.
    void DrawArc(const TPoint& ACenter, const TPoint& ARadius, int AStartAngle, int ASweepAngle);

    // Without sides all four are outlined; the fill always covers the whole rectangle.
    void DrawRectangle(const TRectF& ARect, TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRectangle(const TRectF& ARect, TLumGraphicsSides ASides,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    // Overload resolution must pick between the double and int coordinate forms. All-int arguments
    // choose the int form, and all-float arguments choose the double form through promotion. A mix
    // such as (0, 0, 10.5, 20) is ambiguous and does not compile, because each form wins on a
    // different argument.
    void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TLumGraphicsSides ASides,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRectangle(int ALeft, int ATop, int ARight, int ABottom,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TLumGraphicsSides ASides,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    // Keep the TRect and TRectF overloads in step with the coordinate overloads, since callers
    // rely on matching defaults.
    void DrawRectangle(const TRect& ARect, TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRectangle(const TRect& ARect, TLumGraphicsSides ASides,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);

    // The integer forms always round with gcrmShrinkAll, whatever the mode given.
    void DrawRoundRectangle(const TRectF& ARect, int ARounding = 8, TLumGraphicsCorners ACorners = AllCorners(),
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    // AllCorners can serve as a default argument before its own declaration, because member
    // default arguments are looked up in the completed class.
    void DrawRoundRectangle(double ALeft, double ATop, double ARight, double ABottom, int ARounding = 8,
        TLumGraphicsCorners ACorners = AllCorners(), TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRoundRectangle(int ALeft, int ATop, int ARight, int ABottom, int ARounding = 8,
        TLumGraphicsCorners ACorners = AllCorners(), TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawRoundRectangle(const TRect& ARect, int ARounding = 8, TLumGraphicsCorners ACorners = AllCorners(),
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);

    // Ellipses use the same modify-rect default as rectangles; the coordinate overloads follow the
    // same int and double resolution rules.
    void DrawEllipse(const TRectF& ARect, TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawEllipse(double ALeft, double ATop, double ARight, double ABottom,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawEllipse(int ALeft, int ATop, int ARight, int ABottom,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawEllipse(const TRect& ARect, TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);

    // A dotted one-pixel outline in AColor, whatever the stroke.
    void DrawFocusRectangle(const TRectF& ARect, TColor AColor = gcNull,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    // AColor defaults to gcNull in every focus overload, as in DrawFocusPath.
    void DrawFocusRectangle(double ALeft, double ATop, double ARight, double ABottom, TColor AColor = gcNull,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawFocusRectangle(int ALeft, int ATop, int ARight, int ABottom, TColor AColor = gcNull,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    void DrawFocusRectangle(const TRect& ARect, TColor AColor = gcNull,
        TLumGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    // Focus outline for any path, with the same colour default as the rectangle forms.
    void DrawFocusPath(const TLumGraphicsPath* APath, TColor AColor = gcNull);

    // Rectangle-only clipping, with float and integer overloads.
    void ClipRect(const TRectF& ARect);
    void ClipRect(const TRect& ARect);

    // ---- text ----
    // The rectangle the text occupies laid out from the top-left of ARect.
    TRectF CalculateText(const String& AText, const TRectF& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    // Same parameters and defaults as the rectangle-returning CalculateText, for callers that need
    // only the size.
    TSizeF CalculateTextSize(const String& AText, const TRectF& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    // CalculateTextWidth and CalculateTextHeight return single floats, measured with the same
    // parameters.
    float CalculateTextWidth(const String& AText, const TRectF& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    float CalculateTextHeight(const String& AText, const TRectF& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    // In (0, 0, 10000, 10000), no word wrapping, markup supported.
    TRectF CalculateText(const String& AText);
    // The one-argument size, width and height forms share the fixed box and settings of the
    // one-argument CalculateText.
    TSizeF CalculateTextSize(const String& AText);
    float CalculateTextWidth(const String& AText);
    float CalculateTextHeight(const String& AText);
    // Integer forms: each result rounded half to even.
    TRect CalculateText(const String& AText, const TRect& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    // Rounding half to even: 10.5 becomes 10 and 11.5 becomes 12, so a measured width of 12.5 is
    // reported as 12.
    TSize CalculateTextSize(const String& AText, const TRect& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    int CalculateTextWidth(const String& AText, const TRect& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    int CalculateTextHeight(const String& AText, const TRect& ARect, bool AWordWrapping = false,
        bool ASupportHTML = true);
    // The Int suffix is needed because these take only the text, exactly like the float forms
    // above, and C++ cannot overload on return type alone.
    TRect CalculateTextInt(const String& AText);
    TSize CalculateTextSizeInt(const String& AText);
    int CalculateTextWidthInt(const String& AText);
    int CalculateTextHeightInt(const String& AText);

    // The drawing entry. Returns the anchor of the link under (AX, AY) when
    // ATestAnchor is set and a link is hit; the control outputs receive the
    // identifier, value and type of an embedded control under the point.
    String DrawText(const TRectF& ARect, const String& AText, String& AControlID, String& AControlValue,
        String& AControlType, bool AWordWrapping = false, TLumGraphicsTextAlign AHorizontalAlign = gtaLeading,
        TLumGraphicsTextAlign AVerticalAlign = gtaCenter, TLumGraphicsTextTrimming ATrimming = gttNone,
        float AAngle = 0, float AMinWidth = -1, float AMinHeight = -1, bool ASupportHTML = true,
        bool ATestAnchor = false, float AX = -1, float AY = -1);
    // A call such as DrawText(r, s, true) cannot bind the bool to the String& outputs, so it
    // resolves to the shorter forms without control outputs. Output arguments must be named String
    // variables, because temporaries and literals cannot bind to a non-const reference. AMinWidth,
    // AMinHeight, AX and AY all default to -1.
    String DrawText(double ALeft, double ATop, double ARight, double ABottom, const String& AText,
        String& AControlID, String& AControlValue, String& AControlType, bool AWordWrapping = false,
        TLumGraphicsTextAlign AHorizontalAlign = gtaLeading, TLumGraphicsTextAlign AVerticalAlign = gtaCenter,
        TLumGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
        float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false, float AX = -1, float AY = -1);
    // TRect overload, with defaults identical to the float rectangle form.
    String DrawText(const TRect& ARect, const String& AText, String& AControlID, String& AControlValue,
        String& AControlType, bool AWordWrapping = false, TLumGraphicsTextAlign AHorizontalAlign = gtaLeading,
        TLumGraphicsTextAlign AVerticalAlign = gtaCenter, TLumGraphicsTextTrimming ATrimming = gttNone,
        float AAngle = 0, float AMinWidth = -1, float AMinHeight = -1, bool ASupportHTML = true,
        bool ATestAnchor = false, float AX = -1, float AY = -1);
    // Integer-coordinate overload, with the same defaults as the other long forms.
    String DrawText(int ALeft, int ATop, int ARight, int ABottom, const String& AText, String& AControlID,
        String& AControlValue, String& AControlType, bool AWordWrapping = false,
        TLumGraphicsTextAlign AHorizontalAlign = gtaLeading, TLumGraphicsTextAlign AVerticalAlign = gtaCenter,
        TLumGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
        float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false, float AX = -1, float AY = -1);
    // Without control outputs.
    String DrawText(const TRectF& ARect, const String& AText, bool AWordWrapping = false,
        TLumGraphicsTextAlign AHorizontalAlign = gtaLeading, TLumGraphicsTextAlign AVerticalAlign = gtaCenter,
        TLumGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
        float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false, float AX = -1, float AY = -1);
    // Double-coordinate overload without outputs; it shares its defaults with the other short
    // forms.
    String DrawText(double ALeft, double ATop, double ARight, double ABottom, const String& AText,
        bool AWordWrapping = false, TLumGraphicsTextAlign AHorizontalAlign = gtaLeading,
        TLumGraphicsTextAlign AVerticalAlign = gtaCenter, TLumGraphicsTextTrimming ATrimming = gttNone,
        float AAngle = 0, float AMinWidth = -1, float AMinHeight = -1, bool ASupportHTML = true,
        bool ATestAnchor = false, float AX = -1, float AY = -1);
    // TRect overload without outputs.
    String DrawText(const TRect& ARect, const String& AText, bool AWordWrapping = false,
        TLumGraphicsTextAlign AHorizontalAlign = gtaLeading, TLumGraphicsTextAlign AVerticalAlign = gtaCenter,
        TLumGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
        float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false, float AX = -1, float AY = -1);
    // Integer-coordinate overload without outputs.
    String DrawText(int ALeft, int ATop, int ARight, int ABottom, const String& AText, bool AWordWrapping = false,
        TLumGraphicsTextAlign AHorizontalAlign = gtaLeading, TLumGraphicsTextAlign AVerticalAlign = gtaCenter,
        TLumGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
        float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false, float AX = -1, float AY = -1);
    // At a point: in (P.X, P.Y, P.X + 10000, P.Y + 10000), leading both ways.
    String DrawText(const TPointF& APoint, const String& AText, float AAngle = 0, bool ASupportHTML = true,
        bool ATestAnchor = false, float AX = -1, float AY = -1);

    // A markup text with every occurrence of AHilight in its visible
    // characters wrapped in ATag (case-insensitive unless ADoCase).
    static String ApplyHilight(const String& AText, const String& AHilight, const String& ATag, bool ADoCase);

    // ---- hit tests and colours ----
    // Left <= X < Right and Top <= Y < Bottom.
    static bool PointInRect(const TPointF& APoint, const TRectF& ARect);
    // Under the same half-open rule, the rectangle (0, 0, 10, 10) contains (0, 0) but not (10, 5),
    // so two rectangles sharing an edge never both claim a point.
    static bool PointInRect(const TPoint& APoint, const TRect& ARect);
    // The radius is a float, and the centre and the point are float points.
    static bool PointInCircle(const TPointF& APoint, const TPointF& ACenter, float ARadius);
    // Static, so a path can be tested without any canvas or context.
    static bool PointInPath(const TPointF& APoint, const TLumGraphicsPath* APath);
    // Integer overload of the path test.
    static bool PointInPath(const TPoint& APoint, const TLumGraphicsPath* APath);
    // Even-odd rule.
    static bool PointInPolygon(const TPointF& APoint, const TLumGraphicsPathPolygon& APolygon);
    // Even-odd example: for a five-pointed star drawn as one self-intersecting polygon, a ray from
    // the centre crosses two edges, so the central pentagon counts as outside.
    static bool PointInPolygon(const TPoint& APoint, const TLumGraphicsPathPolygon& APolygon);
    // Static channel extractors returning one Byte each.
    static Byte GetColorRed(TColor AColor);
    static Byte GetColorGreen(TColor AColor);
    static Byte GetColorBlue(TColor AColor);
    // "#RRGGBB" of the resolved colour.
    static String ColorToHTML(TColor AColor);
    // "#RGB" or "#RRGGBB"; empty gives -1; a non-hexadecimal digit raises EConvertError.
    static TColor HTMLToColor(const String& AHTML);
    // A colour name ("clRed", "Red", "gcRed"); unknown names give 0.
    static TColor TextToColor(const String& AText);

    // Built-in default colours (defined with the defaults).
    static void SetDefaultGraphicColors();
    // Static, so it changes no state of any TLumGraphics instance.
    static void SetDefaultGraphicColorsFromStyle();

    // Returns a set of all four corners; it is the default ACorners of every DrawRoundRectangle
    // overload.
    static TLumGraphicsCorners AllCorners() { return { gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight }; }
    // Returns a set of all four sides, to pass where an explicit ASides is required.
    static TLumGraphicsSides AllSides() { return { gsLeft, gsTop, gsRight, gsBottom }; }

    // pictures and glyphs
    // Defined with the picture and glyph operations (LumGraphicsPictures.cpp,
    // LumGraphicsGlyphs.cpp). Flags in order: aspect ratio, stretch, centre, cropping.
    void DrawBitmap(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Defaults keep the aspect ratio and centre the picture, without stretching or cropping.
    void DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false,
        bool ACenter = true, bool ACropping = false);
    void DrawBitmap(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap, bool AAspectRatio = true,
        bool AStretch = false, bool ACenter = true, bool ACropping = false);
    void DrawBitmap(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false,
        bool ACenter = true, bool ACropping = false);
    // The float and int position forms are ambiguous for double literals such as (1.5, 2.0), since
    // double to float and double to int are conversions of equal rank. Pass float literals such as
    // 1.5f, or ints.
    void DrawBitmap(float ALeft, float ATop, TPicture* ABitmap);
    void DrawBitmap(int ALeft, int ATop, TPicture* ABitmap);
    // Source coordinates select a part of the picture; destination coordinates place it on the
    // canvas, with the same four flags and defaults.
    void DrawBitmapPart(double ASourceLeft, double ASourceTop, double ASourceRight, double ASourceBottom,
        double ADestinationLeft, double ADestinationTop, double ADestinationRight, double ADestinationBottom,
        TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // Float rectangle form of the part drawing.
    void DrawBitmapPart(const TRectF& ASourceRect, const TRectF& ADestinationRect, TPicture* ABitmap,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Integer form of the part drawing.
    void DrawBitmapPart(int ASourceLeft, int ASourceTop, int ASourceRight, int ASourceBottom,
        int ADestinationLeft, int ADestinationTop, int ADestinationRight, int ADestinationBottom,
        TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // TRect form of the part drawing.
    void DrawBitmapPart(const TRect& ASourceRect, const TRect& ADestinationRect, TPicture* ABitmap,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // The caller owns the returned bitmap. Because TLumBitmap is only forward-declared here, code
    // that destroys the result must see the full TLumBitmap definition.
    std::unique_ptr<TLumBitmap> DrawBitmapPartSync(double ASourceLeft, double ASourceTop, double ASourceRight,
        double ASourceBottom, double ADestinationLeft, double ADestinationTop, double ADestinationRight,
        double ADestinationBottom, TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false,
        bool ACenter = true, bool ACropping = false);
    // Takes the same flags, with the same defaults, as DrawBitmap.
    TRectF GetBitmapDrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Float rectangle form, returning a float rectangle.
    TRectF GetBitmapDrawRectangle(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio = true,
        bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // The integer forms return a TRect rather than a TRectF.
    TRect GetBitmapDrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // TRect form, with the same flags.
    TRect GetBitmapDrawRectangle(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio = true,
        bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Static; the computed size comes back through the AWidth and AHeight references rather than
    // as a return value.
    static void GetAspectSize(float& AWidth, float& AHeight, float AOriginalWidth, float AOriginalHeight,
        float ANewWidth, float ANewHeight, bool AAspectRatio, bool AStretch, bool ACropping);
    // Shares the name, AApplyScale and AScale parameters and defaults with
    // GetBitmapFromPictureContainer, and adds the usual four placement flags.
    void DrawBitmapWithName(const TRectF& ARect, const String& ABitmapName, bool AApplyScale = true,
        float AScale = 0, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // Double-coordinate overload of the named picture drawing.
    void DrawBitmapWithName(double ALeft, double ATop, double ARight, double ABottom, const String& ABitmapName,
        bool AApplyScale = true, float AScale = 0, bool AAspectRatio = true, bool AStretch = false,
        bool ACenter = true, bool ACropping = false);
    // Integer-coordinate overload of the named picture drawing.
    void DrawBitmapWithName(int ALeft, int ATop, int ARight, int ABottom, const String& ABitmapName,
        bool AApplyScale = true, float AScale = 0, bool AAspectRatio = true, bool AStretch = false,
        bool ACenter = true, bool ACropping = false);
    // TRect overload of the named picture drawing.
    void DrawBitmapWithName(const TRect& ARect, const String& ABitmapName, bool AApplyScale = true,
        float AScale = 0, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // Static, so the container is passed explicitly rather than taken from the instance.
    static TPicture* GetBitmapFromPictureContainer(TLumGraphicsPictureSource* APictureContainer,
        const String& AName, bool AApplyScale = true, float AScale = 0);
    // AScale defaults to 0 here, as in the named-picture forms.
    void DrawScaledBitmap(const TRectF& ARect, TLumScaledBitmaps* ABitmaps, float AScale = 0,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Double-coordinate overload of the scaled picture drawing.
    void DrawScaledBitmap(double ALeft, double ATop, double ARight, double ABottom, TLumScaledBitmaps* ABitmaps,
        float AScale = 0, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // TRect overload of the scaled picture drawing.
    void DrawScaledBitmap(const TRect& ARect, TLumScaledBitmaps* ABitmaps, float AScale = 0,
        bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    // Integer-coordinate overload of the scaled picture drawing.
    void DrawScaledBitmap(int ALeft, int ATop, int ARight, int ABottom, TLumScaledBitmaps* ABitmaps,
        float AScale = 0, bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
        bool ACropping = false);
    // Unlike the drawing forms, AScale has no default here, and the picture container must be
    // passed explicitly.
    static TPicture* GetScaledBitmap(TLumScaledBitmaps* ABitmaps, float AScale,
        TLumGraphicsPictureSource* APictureContainer);

    // Glyph drawers share the flags down, focused and enabled, a style flag and a scale factor
    // that defaults to 1.0.
    void DrawButton(const TRectF& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    void DrawButton(const TRect& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    // Same flag set and defaults as DrawButton.
    void DrawCloseButton(const TRectF& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    void DrawCloseButton(const TRect& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    // The expander state defaults to gesCollapsed; the remaining flags match DrawButton.
    void DrawExpanderButton(const TRectF& ARect, TLumGraphicsExpanderState AState = gesCollapsed,
        bool ADown = false, bool AFocused = false, bool AEnabled = true, bool AAdaptToStyle = true,
        float AScaleFactor = 1.0f);
    void DrawExpanderButton(const TRect& ARect, TLumGraphicsExpanderState AState = gesCollapsed,
        bool ADown = false, bool AFocused = false, bool AEnabled = true, bool AAdaptToStyle = true,
        float AScaleFactor = 1.0f);
    // The compact state defaults to gcsCollapsed.
    void DrawCompactButton(const TRectF& ARect, TLumGraphicsCompactState AState = gcsCollapsed,
        bool ADown = false, bool AFocused = false, bool AEnabled = true, bool AAdaptToStyle = true,
        float AScaleFactor = 1.0f);
    void DrawCompactButton(const TRect& ARect, TLumGraphicsCompactState AState = gcsCollapsed,
        bool ADown = false, bool AFocused = false, bool AEnabled = true, bool AAdaptToStyle = true,
        float AScaleFactor = 1.0f);
    // ACenter comes before the style flag and defaults to false.
    void DrawDropDownButton(const TRectF& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool ACenter = false, bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    void DrawDropDownButton(const TRect& ARect, bool ADown = false, bool AFocused = false, bool AEnabled = true,
        bool ACenter = false, bool AAdaptToStyle = true, float AScaleFactor = 1.0f);
    // Check boxes and radio buttons take no style flag, only checked, focused, enabled and scale.
    void DrawCheckBox(const TRectF& ARect, bool AChecked = false, bool AFocused = false, bool AEnabled = true,
        float AScaleFactor = 1.0f);
    void DrawCheckBox(const TRect& ARect, bool AChecked = false, bool AFocused = false, bool AEnabled = true,
        float AScaleFactor = 1.0f);
    // Same parameter order and defaults as DrawCheckBox.
    void DrawRadioButton(const TRectF& ARect, bool AChecked = false, bool AFocused = false, bool AEnabled = true,
        float AScaleFactor = 1.0f);
    void DrawRadioButton(const TRect& ARect, bool AChecked = false, bool AFocused = false, bool AEnabled = true,
        float AScaleFactor = 1.0f);
    // AFormat follows printf rules, so %.0f rounds to a whole number and %% prints a percent sign.
    // With AMax at 100, a value of 42.6 shows as 43%.
    void DrawProgressBar(const TRectF& ARect, float AValue, const String& AFormat = u"%.0f%%",
        float AMax = 100, TColor AColor = 0xB48246, TColor ATextColor = 0, bool AShowText = true,
        bool AEnabled = true, float AScaleFactor = 1.0f);
    // TRect overload of the progress bar, with the same defaults.
    void DrawProgressBar(const TRect& ARect, float AValue, const String& AFormat = u"%.0f%%",
        float AMax = 100, TColor AColor = 0xB48246, TColor ATextColor = 0, bool AShowText = true,
        bool AEnabled = true, float AScaleFactor = 1.0f);
    // Static, and drawn straight onto the given canvas without any TLumGraphics instance.
    static void DrawSample(TCanvas* ACanvas, const TRectF& ARect);

protected:
    // The measuring and drawing cores of the text operations.
    virtual TRectF InternalCalculateText(const String& AText, const TRectF& ARect, bool AWordWrapping,
        bool ASupportHTML);
    // Virtual and protected, so a derived class can replace the core; both take every setting
    // explicitly, with no defaults.
    virtual String InternalDrawText(const TRectF& ARect, const String& AText, String& AControlID,
        String& AControlValue, String& AControlType, bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign,
        TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
        float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY);

private:
    // An empty tag type that selects the private bitmap constructor, so it cannot collide with the
    // public (TCanvas*, bool) constructor.
    struct BitmapCanvasTag { };
    // Private, so only members such as the static factories can build a bitmap-backed object.
    TLumGraphics(BitmapCanvasTag, int AWidth, int AHeight, bool ANative);

    // Takes the context class to create and the drawing size as floats.
    void CreateContext(TLumGraphicsContextClass AClass, float AWidth, float AHeight);
    void CreateStateObjects();
    void InitializeState();
    // The three change handlers have the TObject* Sender signature of an event handler.
    void FillChanged(TObject* Sender);
    void StrokeChanged(TObject* Sender);
    void FontChanged(TObject* Sender);
    // The shape operations use the two visibility checks to decide whether to fill, outline, both
    // or neither.
    bool IsFillVisible() const;
    bool IsStrokeVisible() const;
    void DrawTexture(const TRectF& ARect);
    // A new mini-HTML call carrying this object's markup settings.
    TLumGraphicsHTMLCall MakeHTMLCall(const String& AText, const TRectF& ARect, bool AWordWrapping) const;

    // Not owned; GetCanvas returns it unchanged.
    TCanvas* FActiveCanvas { nullptr };
    int FBlockUpdate { 0 };
    // No setter is declared, so FNative keeps the value it received at construction, and with it
    // the context that GetContext returns.
    bool FNative { false };
    // Both context slots exist, and GetContext returns only the one that FNative selects.
    std::unique_ptr<TLumGraphicsContext> FContextNative;
    std::unique_ptr<TLumGraphicsContext> FContextGeneral;
    // Empty by default; GetBitmap returns null while it stays so.
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TLumGraphicsFill> FFill;
    std::unique_ptr<TLumGraphicsStroke> FStroke;
    std::unique_ptr<TLumGraphicsFont> FFont;
    // The highlight colours start at 0, the value the bitmap factory leaves in place.
    TColor FHighlightColor { 0 };
    bool FOptimizedHTMLDrawing { false };
    TColor FHighlightTextColor { 0 };
    TFontStyles FHighlightFontStyles {};
    // Links are underlined by default.
    bool FURLUnderline { true };
    TColor FURLColor { 0xFF0000 };
    // Both external sources start null and are never owned.
    TLumGraphicsPictureSource* FPictureContainer { nullptr };
    TCustomImageList* FImageList { nullptr };
};

// The graphics mini-HTML renderer (defined with it, LumGraphicsHTML.cpp):
// lays ACall.Text out in ACall.Rect drawing through AGraphics, measuring only
// when ACall.Measure; fills the results and returns ACall.Hit.
bool RenderGraphicsHTML(TLumGraphics& AGraphics, TLumGraphicsHTMLCall& ACall);
// The renderer's highlighting routine behind TLumGraphics::ApplyHilight.
String GraphicsHTMLHilight(const String& AText, const String& AHilight, const String& ATag, bool ADoCase);
