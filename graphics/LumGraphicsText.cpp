/*
 * Measures and draws text for TLumGraphics. Plain text goes to the graphics context, and text that
 * looks like markup goes to RenderGraphicsHTML, first in measure mode and then to paint. When
 * FOptimizedHTMLDrawing is set and the text is HTML holding a "<BR/>", CalculateText and DrawText
 * split it at that tag, handle each line on its own and stack the lines downward. The many
 * overloads only convert int, double or TRect coordinates to a TRectF or fill default outputs,
 * then funnel into one float CalculateText and one float DrawText. Int results are rounded from
 * the float ones.
 */
#include <vector>

#include "foundation/VuzErazs.h"
#include "graphics/LumGraphics.h"
#include "platform/rtl/MathUtils.h"

namespace {

// Text counts as markup when it holds a closing or self-closing tag or a
// line break tag in any letter case.
bool IsMarkup(const String& AText)
{
    // The two tag checks on the raw text need no case handling; only the line break test
    // upper-cases, so "<br>" and "<Br>" both count.
    return AText.find(u"</") != String::npos || AText.find(u"/>") != String::npos
        || StrUpper(AText).find(u"<BR>") != String::npos;
}

// The "<BR/>" written exactly as at its first place when the optimised
// line-by-line path applies, else empty.
String OptimizedLineBreak(bool AOptimized, const String& AText)
{
    // Returning empty here is how callers pick the single-pass path, since they test the result
    // with empty().
    if (!AOptimized || !TVuzErazs::IsHTML(AText))
        return {};
    const size_t at = StrUpper(AText).find(u"<BR/>");
    // The upper-cased copy is searched but the slice comes from AText, so the tag keeps its own
    // casing: "a<br/>b" yields "<br/>", and splitting then matches only break tags cased like that
    // first one.
    return at == String::npos ? String() : AText.substr(at, 5);
}

// The lines between the separators; a separator at the very end opens no
// further line.
std::vector<String> SplitLines(const String& AText, const String& ASeparator)
{
    std::vector<String> lines;
    // Callers only pass a non-empty separator, so each match moves start forward and the loop
    // ends.
    size_t start = 0;
    while (true) {
        const size_t at = AText.find(ASeparator, start);
        if (at == String::npos) {
            // With "a<br/>b<br/>" the lines are "a" and "b"; with "<br/><br/>a" they are "", ""
            // and "a"; empty text yields no lines.
            if (start < AText.size())
                lines.push_back(AText.substr(start));
            break;
        }
        // Adjacent separators give empty lines here, and measuring an empty line gives zero
        // height.
        lines.push_back(AText.substr(start, at - start));
        start = at + ASeparator.size();
    }
    return lines;
}

TRectF ToRectF(const TRect& R) { return { float(R.Left), float(R.Top), float(R.Right), float(R.Bottom) }; }

// Each edge is rounded on its own, so the rounded rect's width can differ from the rounded width:
// Left 0.4 and Right 2.6 give 0..3, width 3, while the width 2.2 rounds to 2.
TRect RoundTextRect(const TRectF& R)
{
    return { RoundToInt(R.Left), RoundToInt(R.Top), RoundToInt(R.Right), RoundToInt(R.Bottom) };
}

// Box used by the one-argument overloads, which measure without wrapping and with markup support
// on.
constexpr TRectF MeasureArea { 0, 0, 10000, 10000 };

} // namespace

// Only text, rectangle and wrapping are filled; callers set Measure, TestAnchor and HitPoint
// themselves afterwards.
TLumGraphicsHTMLCall TLumGraphics::MakeHTMLCall(const String& AText, const TRectF& ARect, bool AWordWrapping) const
{
    TLumGraphicsHTMLCall call;
    call.Text = AText;
    call.Rect = ARect;
    call.WordWrap = AWordWrapping;
    return call;
}

// ---- measuring ----

TRectF TLumGraphics::CalculateText(const String& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML)
{
    const String lineBreak = OptimizedLineBreak(FOptimizedHTMLDrawing, AText);
    if (lineBreak.empty())
        return InternalCalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    // Line heights are summed; an empty line between two breaks adds nothing because
    // InternalCalculateText gives empty text a zero-size rect.
    float height = 0;
    for (const String& line : SplitLines(AText, lineBreak)) {
        const TRectF r = InternalCalculateText(line, ARect, AWordWrapping, ASupportHTML);
        height += r.Height();
    }
    // The split path keeps ARect's Left and Right, so the width reported is the box width, not the
    // widest line; over MeasureArea, CalculateTextWidth then gives 10000.
    TRectF result = ARect;
    result.Bottom = ARect.Top + height;
    return result;
}

TRectF TLumGraphics::InternalCalculateText(const String& AText, const TRectF& ARect, bool AWordWrapping,
    bool ASupportHTML)
{
    TRectF result = ARect;
    // Rounded half-to-even, a width of 0.5 counts as zero and gives a zero-height rect of the same
    // width, while 1.5 rounds to 2 and is measured.
    if (RoundHalfEven(ARect.Width()) <= 0) {
        result.Bottom = result.Top;
        return result;
    }
    // Empty text gives a zero-size rect at the box's top-left corner.
    if (AText.empty())
        return { ARect.Left, ARect.Top, ARect.Left, ARect.Top };
    if (!ASupportHTML || !IsMarkup(AText)) {
        result = GetContext()->CalculateText(AText, ARect, AWordWrapping);
        // Both the plain and the markup branch add one unit to the height.
        result.Bottom += 1;
        return result;
    }
    // The renderer only measures here; its Width and Height come back in the call and set the
    // right and bottom edges from ARect's top-left corner.
    TLumGraphicsHTMLCall call = MakeHTMLCall(AText, ARect, AWordWrapping);
    call.Measure = true;
    RenderGraphicsHTML(*this, call);
    result.Right = ARect.Left + call.Width;
    result.Bottom = ARect.Top + call.Height + 1;
    return result;
}

// This and the width and height variants take their numbers from the full CalculateText, so they
// follow the same split and one-unit rules.
TSizeF TLumGraphics::CalculateTextSize(const String& AText, const TRectF& ARect, bool AWordWrapping,
    bool ASupportHTML)
{
    const TRectF r = CalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    return { r.Width(), r.Height() };
}

float TLumGraphics::CalculateTextWidth(const String& AText, const TRectF& ARect, bool AWordWrapping,
    bool ASupportHTML)
{
    return CalculateText(AText, ARect, AWordWrapping, ASupportHTML).Width();
}

float TLumGraphics::CalculateTextHeight(const String& AText, const TRectF& ARect, bool AWordWrapping,
    bool ASupportHTML)
{
    return CalculateText(AText, ARect, AWordWrapping, ASupportHTML).Height();
}

TRectF TLumGraphics::CalculateText(const String& AText) { return CalculateText(AText, MeasureArea, false, true); }
TSizeF TLumGraphics::CalculateTextSize(const String& AText)
{
    return CalculateTextSize(AText, MeasureArea, false, true);
}
float TLumGraphics::CalculateTextWidth(const String& AText) { return CalculateTextWidth(AText, MeasureArea, false, true); }
float TLumGraphics::CalculateTextHeight(const String& AText)
{
    return CalculateTextHeight(AText, MeasureArea, false, true);
}

TRect TLumGraphics::CalculateText(const String& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    // Each edge of the float result is rounded through RoundTextRect.
    return RoundTextRect(CalculateText(AText, ToRectF(ARect), AWordWrapping, ASupportHTML));
}

TSize TLumGraphics::CalculateTextSize(const String& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    const TSizeF size = CalculateTextSize(AText, ToRectF(ARect), AWordWrapping, ASupportHTML);
    // Width and height are rounded separately from the float size, not taken from a rounded rect.
    return { RoundToInt(size.cx), RoundToInt(size.cy) };
}

int TLumGraphics::CalculateTextWidth(const String& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    return RoundToInt(CalculateTextWidth(AText, ToRectF(ARect), AWordWrapping, ASupportHTML));
}

int TLumGraphics::CalculateTextHeight(const String& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    return RoundToInt(CalculateTextHeight(AText, ToRectF(ARect), AWordWrapping, ASupportHTML));
}

TRect TLumGraphics::CalculateTextInt(const String& AText) { return RoundTextRect(CalculateText(AText)); }

TSize TLumGraphics::CalculateTextSizeInt(const String& AText)
{
    const TSizeF size = CalculateTextSize(AText);
    return { RoundToInt(size.cx), RoundToInt(size.cy) };
}

int TLumGraphics::CalculateTextWidthInt(const String& AText) { return RoundToInt(CalculateTextWidth(AText)); }
int TLumGraphics::CalculateTextHeightInt(const String& AText) { return RoundToInt(CalculateTextHeight(AText)); }

// ---- drawing ----

String TLumGraphics::DrawText(const TRectF& ARect, const String& AText, String& AControlID, String& AControlValue,
    String& AControlType, bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign,
    TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
    float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    // Anchor testing keeps the text whole, since the split path below always returns an empty
    // string and so could never report an anchor.
    const String lineBreak = ATestAnchor ? String() : OptimizedLineBreak(FOptimizedHTMLDrawing, AText);
    if (lineBreak.empty())
        return InternalDrawText(ARect, AText, AControlID, AControlValue, AControlType, AWordWrapping,
            AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor,
            AX, AY);
    // running is the remaining box; each line is measured at its current top, then the box shifts
    // down by that line's height while keeping its own height.
    TRectF running = ARect;
    for (const String& line : SplitLines(AText, lineBreak)) {
        const TRectF r = CalculateText(line, running, AWordWrapping, ASupportHTML);
        // The drawn box is the measured one widened by one unit on the right. The control outputs
        // end up holding what the last markup line wrote, and lines with no markup leave them as
        // they were.
        InternalDrawText(TRectF(r.Left, r.Top, r.Right + 1, r.Bottom), line, AControlID, AControlValue,
            AControlType, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight,
            ASupportHTML, ATestAnchor, AX, AY);
        running.Top += r.Height();
        running.Bottom += r.Height();
    }
    // Any anchor found by a single line is dropped here.
    return {};
}

String TLumGraphics::DrawText(double ALeft, double ATop, double ARight, double ABottom, const String& AText,
    String& AControlID, String& AControlValue, String& AControlType, bool AWordWrapping,
    TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming,
    float AAngle, float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(TRectF(float(ALeft), float(ATop), float(ARight), float(ABottom)), AText, AControlID,
        AControlValue, AControlType, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth,
        AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(const TRect& ARect, const String& AText, String& AControlID, String& AControlValue,
    String& AControlType, bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign,
    TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
    float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(ToRectF(ARect), AText, AControlID, AControlValue, AControlType, AWordWrapping, AHorizontalAlign,
        AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(int ALeft, int ATop, int ARight, int ABottom, const String& AText, String& AControlID,
    String& AControlValue, String& AControlType, bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign,
    TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
    float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(ToRectF(Rect(ALeft, ATop, ARight, ABottom)), AText, AControlID, AControlValue, AControlType,
        AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML,
        ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(const TRectF& ARect, const String& AText, bool AWordWrapping,
    TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming,
    float AAngle, float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    // Throwaway locals take the control outputs for callers that don't need them.
    String id, value, type;
    return DrawText(ARect, AText, id, value, type, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
        AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(double ALeft, double ATop, double ARight, double ABottom, const String& AText,
    bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign,
    TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight, bool ASupportHTML,
    bool ATestAnchor, float AX, float AY)
{
    return DrawText(TRectF(float(ALeft), float(ATop), float(ARight), float(ABottom)), AText, AWordWrapping,
        AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(const TRect& ARect, const String& AText, bool AWordWrapping,
    TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming,
    float AAngle, float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(ToRectF(ARect), AText, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
        AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(int ALeft, int ATop, int ARight, int ABottom, const String& AText, bool AWordWrapping,
    TLumGraphicsTextAlign AHorizontalAlign, TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming,
    float AAngle, float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(ToRectF(Rect(ALeft, ATop, ARight, ABottom)), AText, AWordWrapping, AHorizontalAlign,
        AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

String TLumGraphics::DrawText(const TPointF& APoint, const String& AText, float AAngle, bool ASupportHTML,
    bool ATestAnchor, float AX, float AY)
{
    // A point becomes a 10000-unit box starting there, drawn unwrapped, leading-aligned and
    // untrimmed, with -1 minimum sizes so InternalDrawText leaves the box size as given.
    return DrawText(TRectF(APoint.X, APoint.Y, APoint.X + 10000, APoint.Y + 10000), AText, false, gtaLeading,
        gtaLeading, gttNone, AAngle, -1, -1, ASupportHTML, ATestAnchor, AX, AY);
}

namespace {

// Puts the context's fill colour and text angle back however the text
// drawing ends.
class TextStateGuard {
public:
    // The fill colour is read here, so the guard must be built before the text colour is set, as
    // InternalDrawText does.
    TextStateGuard(TLumGraphicsContext* AContext, float AAngle)
        : FContext(AContext), FAngle(AAngle), FFillColor(AContext->GetFillColor())
    {
    }
    ~TextStateGuard()
    {
        // ResetTextAngle gets the same angle that SetTextAngle used, so the rotation is undone
        // even on an early exit.
        FContext->ResetTextAngle(FAngle);
        FContext->SetFillColor(FFillColor);
    }
    // Copies are deleted so the saved state is restored exactly once.
    TextStateGuard(const TextStateGuard&) = delete;
    TextStateGuard& operator=(const TextStateGuard&) = delete;

private:
    TLumGraphicsContext* FContext;
    float FAngle;
    TColor FFillColor;
};

// AFree is box size minus text size. A negative value, such as box 100 and text 120 centred giving
// -10, lets the text overhang both sides, where InternalDrawText's clip cuts it off.
float AlignOffset(TLumGraphicsTextAlign AAlign, float AFree)
{
    switch (AAlign) {
    case gtaCenter:
        return AFree / 2;
    case gtaTrailing:
        return AFree;
    case gtaLeading:
        break;
    }
    return 0;
}

} // namespace

String TLumGraphics::InternalDrawText(const TRectF& ARect, const String& AText, String& AControlID,
    String& AControlValue, String& AControlType, bool AWordWrapping, TLumGraphicsTextAlign AHorizontalAlign,
    TLumGraphicsTextAlign AVerticalAlign, TLumGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
    float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    TLumGraphicsContext* context = GetContext();
    TextStateGuard restore(context, AAngle);
    context->SetFillColor(FFont->GetColor());

    TRectF r = ARect;
    // -1 turns a minimum off. A larger minimum only grows the box: height 10 with AMinHeight 20
    // sets Bottom to Top + 20.
    if (AMinHeight > -1 && AMinHeight > r.Height())
        r.Bottom = r.Top + AMinHeight;
    if (AMinWidth > -1 && AMinWidth > r.Width())
        r.Right = r.Left + AMinWidth;
    // The box is replaced by what SetTextAngle returns, and all later layout uses that box.
    r = context->SetTextAngle(r, AAngle);

    String result;
    if (ASupportHTML && IsMarkup(AText)) {
        TLumGraphicsHTMLCall measure = MakeHTMLCall(AText, r, AWordWrapping);
        measure.Measure = true;
        RenderGraphicsHTML(*this, measure);
        // One unit is added to both measured sizes, matching the extra unit the measuring path
        // adds.
        const float w = measure.Width + 1;
        const float h = measure.Height + 1;
        TRectF target = r;
        // Wrapped text of two or more lines keeps the whole box. Otherwise the measured box is
        // placed by alignment: box width 200 and measured width 79 give w 80, and centred text
        // gets x = Left + 60.
        if (!AWordWrapping || measure.LineCount < 2) {
            const float x = r.Left + AlignOffset(AHorizontalAlign, r.Width() - w);
            const float y = r.Top + AlignOffset(AVerticalAlign, r.Height() - h);
            target = TRectF(x, y, x + w, y + h);
        }
        // The clip is bracketed by saving and restoring state so it does not leak into later
        // drawing.
        auto state = SaveState(true);
        ClipRect(r);
        TLumGraphicsHTMLCall paint = MakeHTMLCall(AText, target, AWordWrapping);
        paint.TestAnchor = ATestAnchor;
        // Hit coordinates are rounded to whole units for the renderer.
        paint.HitPoint = TPoint(RoundToInt(AX), RoundToInt(AY));
        const bool hit = RenderGraphicsHTML(*this, paint);
        RestoreState(std::move(state), true);
        // Control outputs are copied whether or not the hit test succeeded; only the anchor
        // depends on the renderer's result.
        AControlID = paint.ControlID;
        AControlValue = paint.ControlValue;
        AControlType = paint.ControlType;
        if (hit)
            result = paint.Anchor;
    } else if (!ATestAnchor) {
        // Plain text has no anchors, so an anchor test on it draws nothing and returns empty.
        context->DrawText(AText, r, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle);
    }
    return result;
}

String TLumGraphics::ApplyHilight(const String& AText, const String& AHilight, const String& ATag, bool ADoCase)
{
    // Highlighting is handed over wholly to GraphicsHTMLHilight.
    return GraphicsHTMLHilight(AText, AHilight, ATag, ADoCase);
}
