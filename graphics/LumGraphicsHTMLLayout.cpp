/*
 * Lays out a small HTML-like markup in a rectangle on TLumGraphics, line by line. It can paint the
 * result, hit-test a point against anchors, pictures and controls, and collect plain text, size
 * and line count. For each line, Run calls ProcessLine twice: a measure pass that decides where
 * the line breaks, then, after restoring the state saved at the line's start, a place pass over
 * exactly the same span that positions, hit-tests and draws. HandleTag sends each tag, by its
 * first letter, to a handler that changes the shared TTextState, the working font or the line's
 * metrics. Floating pictures and paragraphs reserve edge rectangles that narrow later lines, and
 * the layout object puts the caller's fill, stroke and font back when it is destroyed.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/VuzErazs.h"
#include "graphics/LumBitmap.h"
#include "graphics/LumGeometry.h"
#include "graphics/LumGraphics.h"
#include "graphics/LumGraphicsHTML.h"
#include "platform/gdi/Codecs.h"
#include "platform/vcl/ImgList.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/ForwardFind.h"
#include "platform/rtl/SysUtils.h"

namespace {

String ReplaceAllText(StringView s, StringView what, StringView with)
{
    // ProcessLine applies this to each run after the run has been cut at "<". An entity such as
    // "&lt;" therefore becomes text and never opens a tag.
    return StringReplace(s, what, with, rfReplaceAll);
}

// Runs are measured in a square this size from the origin, so the size returned is the run's own
// size unless the run is larger than the square.
constexpr float MeasureExtent = 10000;

// The prepared markup with the searches its lines make for the next "<",
// ">" and blank. Each line is read twice, to measure it and to place it; the
// searches remember what they found ahead, so the text is read about once
// more for them however long it is.
struct TScannedMarkup {
    explicit TScannedMarkup(String AText) : Text(std::move(AText)) { }
    // Copying is deleted because the finders are built over this object's Text and must stay with
    // it.
    TScannedMarkup(const TScannedMarkup&) = delete;
    TScannedMarkup& operator=(const TScannedMarkup&) = delete;
    // Text is const so that the positions the finders have found ahead stay valid for the whole
    // layout.
    const String Text;
    // Declared after Text, so Text is initialised before the finders are built over it.
    TForwardFind Less { Text, u'<' }, Greater { Text, u'>' }, Blank { Text, u' ' };
};

// The text between the first pair of double quotes after NAME in the
// upper-cased tag, taken from the tag as written.
bool AttributeValue(StringView tag, StringView upper, StringView name, String& value)
{
    // The first match anywhere in the tag counts, even inside another name or a quoted value. For
    // example, "COLOR" is found within "BGCOLOR", which is why FontTag asks for " COLOR".
    auto at = upper.find(name);
    if (at == StringView::npos)
        return false;
    auto open = upper.find(u'"', at + name.size());
    if (open == StringView::npos)
        return false;
    auto close = upper.find(u'"', open + 1);
    if (close == StringView::npos)
        return false;
    // Positions found in upper are used on tag, so the value keeps the case it was written in. For
    // img src="a.png": at 4, open 8, close 14, value "a.png".
    value = String(tag.substr(open + 1, close - open - 1));
    return true;
}

// On any failure the number is left untouched, so callers preset it with their default. ImageTag
// uses this to keep the picture's own size when WIDTH or HEIGHT is absent or not a finite number.
bool AttributeNumber(StringView tag, StringView upper, StringView name, float& number)
{
    String text;
    if (!AttributeValue(tag, upper, name, text))
        return false;
    double v = 0;
    // Blanks inside the quotes are trimmed. Infinities and NaN are refused, just like text that
    // does not parse.
    if (!TryStrToFloat(Trim(text), v) || !std::isfinite(v))
        return false;
    number = float(v);
    return true;
}

TColor AttributeColor(StringView tag, StringView upper, StringView name, TColor fallback)
{
    String text;
    // An absent or empty value gives the fallback without attempting a conversion.
    if (!AttributeValue(tag, upper, name, text) || text.empty())
        return fallback;
    // Any Exception raised by either conversion gives the fallback, so one bad colour does not
    // stop the layout.
    try {
        // A leading "#" selects the hex form. Anything else is lowered before the name lookup, so
        // "Red" and "RED" give the same colour.
        if (text[0] == u'#')
            return TLumGraphics::HTMLToColor(text);
        return TLumGraphics::TextToColor(StrLower(text));
    } catch (const Exception&) {
        return fallback;
    }
}

// The edge a paragraph floats at.
enum class TFloat { None, Left, Right };

// Returns the smallest rectangle covering both a and b.
TRectF Union(const TRectF& a, const TRectF& b)
{
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}

// What a line's markup sets, kept so the paint pass starts where the
// measure pass started.
struct TTextState {
    // In each colour field, -1 means "not set": text takes the font's colour, and no background or
    // band is drawn.
    TColor TextColor { -1 };
    TColor Background { -1 };
    TColor ParagraphColor { -1 };
    TColor ParagraphColorTo { -1 }; // the band's colour at its bottom; -1 for one colour
    bool Anchor { false };
    String AnchorRef;
    // The open anchor's position among all anchors so far, taken from R.AnchorCount and compared
    // with O.HoverAnchor and O.FocusAnchor.
    int AnchorIndex { -1 };
    // The x where the open anchor began; it is the left edge of its hover rectangle.
    float AnchorStart { 0 };
    int ListLevel { 0 };
    bool Subscript { false };
    bool Superscript { false };
    bool Shadow { false };
    // Set by <Z>. Hidden text still reaches the plain text but takes no room and is not drawn.
    bool Hidden { false };
    // Set by <E>; PlaceRun gives each run a zigzag underline while it is on.
    bool Error { false };
    TLumGraphicsTextAlign Align { gtaLeading };
    // Set from <P INDENT>; it stays until another P sets it, and is added to the left edge of
    // every line.
    float Indent { 0 };
    TFloat Float { TFloat::None }; // the open paragraph's side, carried to its wrapped lines
    // Font name, size and colour to restore at </FONT>.
    String SavedFontName;
    int SavedFontHeight { 0 };
    TColor SavedTextColor { -1 };
    TColor SavedBackground { -1 };
    TFontStyles SavedStyles;
};

struct TLineMetrics {
    // The x advance from the pass's start, including tags that move x.
    float Width { 0 };
    float Height { 0 };
    // Set by SUB or SUP. Run then makes the line a quarter higher, and PlaceRun lifts its runs by
    // that quarter.
    bool Script { false };
    // Something was placed past the line's right edge because it fits nowhere
    // on the line (a word or picture at its start, any run without wrapping).
    bool Overflow { false };
    // The index in the markup where the pass stopped. The place pass stops here, and the next line
    // starts here.
    std::size_t End { 0 };
};

class THTMLLayout {
public:
    // Records the caller's font and its fill and stroke colours and kinds, so the destructor can
    // put them back. Font is the working copy that the tags change.
    THTMLLayout(TLumGraphics& AGraphics, const TRectF& ARect, const TLumGraphicsHTMLOptions& AOptions)
        : G(AGraphics), Rect(ARect), O(AOptions)
    {
        EntryFont.Assign(G.GetFont());
        Font.Assign(G.GetFont());
        EntryFillColor = G.GetFill()->GetColor();
        EntryFillKind = G.GetFill()->GetKind();
        EntryStrokeColor = G.GetStroke()->GetColor();
        EntryStrokeKind = G.GetStroke()->GetKind();
    }

    ~THTMLLayout()
    {
        G.SetFillColor(EntryFillColor);
        G.SetFillKind(EntryFillKind);
        G.SetStrokeColor(EntryStrokeColor);
        G.SetStrokeKind(EntryStrokeKind);
        G.SetFont(&EntryFont);
    }

    TLumGraphicsHTMLResult Run(const String& AHTML);

private:
    // The height of a run with letters both above and below the baseline. It serves as the minimum
    // line height and sets the size of list bullets.
    float TextHeight() { return MeasureRun(u"gh").Y; }
    TPointF MeasureRun(const String& AText);
    // One pass over the line from `from`: measures and, with APlace, also
    // places, hit-tests and (when painting) draws.
    // The place pass stops where the measure pass ended (AStop); only the
    // measure pass decides where the line breaks (at ARight).
    TLineMetrics ProcessLine(TScannedMarkup& markup, std::size_t from, std::size_t AStop, bool APlace, float AX,
        float ARight, float ATop, float AHeight, bool AScript);
    // One handler per tag letter; HandleTag picks it.
    void HandleTag(StringView tag, bool APlace, float& x, float top, float height, TLineMetrics& m, bool& endLine);
    void AnchorTag(StringView tag, bool closing, bool APlace, float& x, float top, float height);
    void BreakBodyOrBoldTag(StringView tag, const String& upper, StringView name, bool closing, bool APlace,
        bool& endLine);
    void ControlTag(StringView tag, const String& upper, bool closing, bool APlace, float& x, float top, float height,
        TLineMetrics& m);
    void FontTag(StringView tag, const String& upper, bool closing);
    void RuleOrHighlightTag(StringView tag, const String& upper, StringView name, bool closing, bool APlace, float top,
        float height, bool& endLine);
    void ImageIndentOrItalicTag(StringView tag, const String& upper, StringView name, bool closing, bool APlace,
        float& x, float top, float height, TLineMetrics& m, bool& endLine);
    void ImageTag(StringView tag, const String& upper, bool APlace, float& x, float top, float height, TLineMetrics& m,
        bool& endLine);
    void ListItemTag(StringView tag, const String& upper, bool closing, bool APlace, float& x, float top, float height,
        bool& endLine);
    void OffsetTag(StringView tag, const String& upper, StringView name, bool closing, float& x);
    void ParagraphTag(StringView tag, const String& upper, StringView name, bool closing, bool& endLine);
    void StrikeScriptOrShadowTag(StringView name, bool closing, TLineMetrics& m);
    void ListOrUnderlineTag(StringView name, bool closing, bool& endLine);
    void SetStyle(TFontStyle style, bool on)
    {
        const TFontStyles st = Font.GetStyle();
        Font.SetStyle(on ? st + style : st - style);
        ApplyFont();
    }
    void PlaceRun(const String& text, float x, float top, float height, bool script, const TPointF& size);
    void ApplyFont() { G.SetFont(&Font); }
    // The test is half-open on both axes: a point exactly on the right or bottom edge does not
    // hit.
    bool HitsBand(float left, float right, float top, float bottom) const
    {
        return O.HitPoint.X >= left && O.HitPoint.X < right && O.HitPoint.Y >= top && O.HitPoint.Y < bottom;
    }
    TPicture* FindPicture(const String& ASource, std::unique_ptr<TLumBitmap>& AOwned);
    void DrawBodyPictures(StringView tag, StringView upper);
    // Keeps the edge from ABox.Top to ABox.Bottom clear for a floating item.
    void ReserveFloat(TFloat ASide, const TRectF& ABox);
    // The nearest bottom of a float beside a line at AY; 0 when there is none.
    float FloatBottomBeside(float AY) const;

    TLumGraphics& G;
    TRectF Rect;
    // O is held by reference, so the options must outlive the layout; LayoutGraphicsHTML keeps
    // both in one call.
    const TLumGraphicsHTMLOptions& O;
    TLumGraphicsFont EntryFont;
    TLumGraphicsFont Font;
    TColor EntryFillColor { -1 };
    TLumGraphicsFillKind EntryFillKind { gfkNone };
    TColor EntryStrokeColor { -1 };
    TLumGraphicsStrokeKind EntryStrokeKind { gskNone };
    TTextState St;
    TLumGraphicsHTMLResult R;
    // The left edge and right limit of the line in the current pass, set by ProcessLine. IND and
    // OF measure from LineStart, and a right-floating picture lowers LineRight.
    float LineStart { 0 };
    float LineRight { 0 };
    // Pictures and paragraphs floating at the left and right edges, while
    // lines run beside them.
    TRectF FloatLeft {};
    TRectF FloatRight {};
    // Set by a tag handler in the measure pass when its tag belongs to the next line. ProcessLine
    // then stops before the tag without consuming it.
    bool BreakBefore { false };
    // The plain text of the line being laid out, with "\r" for BR. Run copies it into R.PlainText
    // after the measure pass.
    String LinePlain;
    // What the line's own paragraph tags asked for: a band (its colours) and
    // a side to float at.
    TColor LineBand { -1 }, LineBandTo { -1 };
    TFloat LineFloat { TFloat::None };
};

TPointF THTMLLayout::MeasureRun(const String& AText)
{
    TRectF r = G.CalculateText(AText, TRectF { 0, 0, MeasureExtent, MeasureExtent }, false, false);
    return { r.Right - r.Left, r.Bottom - r.Top };
}

void THTMLLayout::ReserveFloat(TFloat ASide, const TRectF& ABox)
{
    TRectF& f = ASide == TFloat::Left ? FloatLeft : FloatRight;
    // While an earlier float is still beside, keep clear of both.
    f = ABox.Top < f.Bottom ? Union(f, ABox) : ABox;
}

float THTMLLayout::FloatBottomBeside(float AY) const
{
    float bottom = 0;
    // A float counts only while AY is above its bottom, and the nearer bottom wins. With left
    // bottom 120 and right bottom 80: AY 50 gives 80, AY 100 gives 120, AY 130 gives 0.
    for (const TRectF& f : { FloatLeft, FloatRight })
        if (AY < f.Bottom && (bottom == 0 || f.Bottom < bottom))
            bottom = f.Bottom;
    return bottom;
}

TPicture* THTMLLayout::FindPicture(const String& ASource, std::unique_ptr<TLumBitmap>& AOwned)
{
    // Only the scheme prefix is matched case-insensitively; the rest of ASource is used as
    // written.
    String upper = StrUpper(ASource);
    // The pointer returned lives in AOwned for a loaded picture and in the picture container
    // otherwise, so AOwned must outlive its use.
    if (upper.starts_with(u"FILE://")) {
        // Markup names the file: only a regular one of a picture's size is
        // read, and opening it never waits.
        AOwned = std::make_unique<TLumBitmap>();
        try {
            TBytesStream stream(ReadRegularFile(ASource.substr(7), kMaxPictureFileBytes));
            AOwned->LoadFromStream(stream);
        } catch (const Exception&) {
            return nullptr;
        }
        return AOwned.get();
    }
    if (upper.starts_with(u"DATA:")) {
        // The data is whatever follows "BASE64,", which is seven characters long; anything before
        // it is ignored.
        auto comma = upper.find(u"BASE64,");
        if (comma == String::npos)
            return nullptr;
        AOwned = std::make_unique<TLumBitmap>();
        try {
            TVuzErazs::LoadBitmapFromBase64(StringView(ASource).substr(comma + 7), AOwned.get());
        } catch (const Exception&) {
            return nullptr;
        }
        return AOwned.get();
    }
    if (upper.starts_with(u"IDX:")) {
        TCustomImageList* images = G.GetImageList();
        // A missing or non-numeric index becomes -1. It is refused along with any index outside
        // the list.
        int index = StrToIntDef(Trim(ASource.substr(4)), -1);
        if (!images || index < 0 || index >= images->GetCount())
            return nullptr;
        TBitmap image;
        if (!images->GetBitmap(index, &image))
            return nullptr;
        AOwned = std::make_unique<TLumBitmap>();
        AOwned->Assign(&image);
        return AOwned.get();
    }
    // Any other source containing ":" is refused rather than looked up. Every source is refused
    // when G has no picture container.
    if (ASource.find(u':') != String::npos || !G.GetPictureContainer())
        return nullptr;
    return G.GetPictureContainer()->FindBitmap(ASource);
}

void THTMLLayout::DrawBodyPictures(StringView tag, StringView upper)
{
    String src;
    // One owner serves all three lookups. Each loading FindPicture replaces it, but each picture
    // is drawn before the next lookup.
    std::unique_ptr<TLumBitmap> owned;
    if (AttributeValue(tag, upper, u"BACKGROUND", src))
        if (TPicture* pic = FindPicture(src, owned); pic && pic->GetWidth() > 0 && pic->GetHeight() > 0) {
            const float w = float(pic->GetWidth()), h = float(pic->GetHeight());
            // Saving and restoring G's state confines the clip to Rect to this block.
            auto state = G.SaveState(true);
            G.ClipRect(Rect);
            // Tiles start at Rect's top-left corner. For a Rect 100 wide and a picture 30 wide,
            // they sit at 0, 30, 60 and 90, and the last is cut by the clip.
            for (float y = Rect.Top; y < Rect.Bottom; y += h)
                for (float x = Rect.Left; x < Rect.Right; x += w)
                    G.DrawBitmap(TRectF { x, y, x + w, y + h }, pic, false, false, false, false);
            G.RestoreState(std::move(state), true);
        }
    if (AttributeValue(tag, upper, u"BGTOPLEFT", src))
        if (TPicture* pic = FindPicture(src, owned))
            G.DrawBitmap(Rect.Left, Rect.Top, pic);
    if (AttributeValue(tag, upper, u"BGTOPRIGHT", src))
        if (TPicture* pic = FindPicture(src, owned))
            G.DrawBitmap(Rect.Right - float(pic->GetWidth()), Rect.Top, pic);
}

void THTMLLayout::PlaceRun(const String& text, float x, float top, float height, bool script, const TPointF& size)
{
    // Runs sit on the line's bottom. On a script line all runs are lifted a quarter of their
    // height, and super- or subscript moves them another quarter. Example: top 0, height 25, a
    // 20-high run gives y 0; superscript gives -5, subscript 5.
    float quarter = size.Y / 4;
    float y = top + height - size.Y - (script ? quarter : 0);
    if (St.Superscript)
        y -= quarter;
    else if (St.Subscript)
        y += quarter;
    TRectF box { x, y, x + size.X, y + size.Y };

    // A run hits when the point lies within its width and anywhere in the line's height.
    if (St.Anchor && HitsBand(box.Left, box.Right, top, top + height)) {
        R.Anchor = St.AnchorRef;
        R.Hit = true;
    }
    // When not painting, the work ends here, after the hit test.
    if (!O.Paint)
        return;
    // The background is a strip one text height tall at the run's bottom. It is drawn before the
    // text so the text lies over it.
    if (St.Background != -1) {
        float band = TextHeight();
        G.SetFillKind(gfkSolid);
        G.SetFillColor(St.Background);
        G.SetStrokeKind(gskNone);
        G.DrawRectangle(TRectF { x, y + size.Y - band, x + size.X, y + size.Y });
        St.Background = -1;
    }
    // The shadow is drawn first, offset by ShadowOffset on both axes, so the text is drawn over
    // it.
    if (St.Shadow) {
        G.SetFontColor(O.ShadowColor);
        G.DrawText(OffsetRectF(box, O.ShadowOffset, O.ShadowOffset), text, false, gtaLeading, gtaLeading, gttNone,
            0, -1, -1, false);
    }
    // St.TextColor overrides the font's colour for this run only; the font colour is set back
    // right after.
    G.SetFontColor(St.TextColor != -1 ? St.TextColor : Font.GetColor());
    G.DrawText(box, text, false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, false);
    G.SetFontColor(Font.GetColor());
    if (St.Error) {
        G.SetStrokeKind(gskSolid);
        G.SetStrokeColor(0x0000FF);
        G.SetStrokeWidth(1);
        float base = box.Bottom;
        bool up = false;
        // Segments 2 wide alternate between falling and rising. A run from x 10 to 16 gives
        // (10,base-2)-(12,base), (12,base)-(14,base-2) and (14,base-2)-(16,base).
        for (float px = box.Left; px < box.Right; px += 2, up = !up)
            G.DrawLine(TPointF { px, base - (up ? 0 : 2) }, TPointF { px + 2, base - (up ? 2 : 0) });
    }
}

// The first letter of the upper-cased name picks the handler, so each handler tells its own tags
// apart by prefix; for example, the B handler serves BR, BODY and B.
void THTMLLayout::HandleTag(StringView tag, bool APlace, float& x, float top, float height, TLineMetrics& m,
    bool& endLine)
{
    // `tag` is the text between "<" and ">".
    if (tag.empty())
        return;
    String upper = StrUpper(tag);
    // Closing tags lose their "/" before dispatch; handlers get the bare name and a closing flag.
    bool closing = upper[0] == u'/';
    StringView name = StringView(upper).substr(closing ? 1 : 0);
    if (name.empty())
        return;
    switch (name[0]) {
    case u'A': AnchorTag(tag, closing, APlace, x, top, height); return;
    case u'B': BreakBodyOrBoldTag(tag, upper, name, closing, APlace, endLine); return;
    case u'C': ControlTag(tag, upper, closing, APlace, x, top, height, m); return;
    case u'E': St.Error = !closing; return;
    case u'F': FontTag(tag, upper, closing); return;
    case u'H': RuleOrHighlightTag(tag, upper, name, closing, APlace, top, height, endLine); return;
    case u'I': ImageIndentOrItalicTag(tag, upper, name, closing, APlace, x, top, height, m, endLine); return;
    case u'L': ListItemTag(tag, upper, closing, APlace, x, top, height, endLine); return;
    case u'O': OffsetTag(tag, upper, name, closing, x); return;
    case u'P': ParagraphTag(tag, upper, name, closing, endLine); return;
    case u'S': StrikeScriptOrShadowTag(name, closing, m); return;
    case u'U': ListOrUnderlineTag(name, closing, endLine); return;
    case u'Z': St.Hidden = !closing; return;
    default:
        return; // unknown tags, the internal emoji tag among them, are passed over
    }
}

void THTMLLayout::AnchorTag(StringView tag, bool closing, bool APlace, float& x, float top, float height)
{
    if (closing) {
        // Only the place pass records hover and focus, so each line reports them once.
        if (St.Anchor && APlace) {
            // The hover rectangle runs from the anchor's start to the current x on this line. It
            // is recorded only when the anchor's reference equals the one a run of it hit.
            if (R.Anchor == St.AnchorRef && HitsBand(St.AnchorStart, x, top, top + height)) {
                R.HoverRect = TRectF { St.AnchorStart, top, x, top + height };
                R.HoverAnchor = St.AnchorIndex;
            }
            if (St.AnchorIndex == O.FocusAnchor + 1 && O.FocusAnchor >= 0)
                R.FocusAnchor = St.AnchorRef;
        }
        St.Anchor = false;
        St.TextColor = St.SavedTextColor;
        Font.SetStyle(Font.GetStyle() - fsUnderline);
        ApplyFont();
    } else {
        St.Anchor = true;
        // The index is taken in both passes but counted only in the place pass. Run also resets
        // R.AnchorCount before the place pass, so each anchor gets one index.
        St.AnchorIndex = R.AnchorCount;
        if (APlace)
            ++R.AnchorCount;
        St.AnchorStart = x;
        St.AnchorRef.clear();
        // The reference is the first double-quoted text anywhere in the tag, whatever the
        // attribute is called; without one, it stays empty.
        if (auto q1 = tag.find(u'"'); q1 != StringView::npos)
            if (auto q2 = tag.find(u'"', q1 + 1); q2 != StringView::npos)
                St.AnchorRef = String(tag.substr(q1 + 1, q2 - q1 - 1));
        St.SavedTextColor = St.TextColor;
        bool hovered = O.HoverAnchor == St.AnchorIndex;
        // A hovered anchor takes O.HoverFontColor when that is set; every other anchor takes G's
        // URL colour.
        St.TextColor = hovered && O.HoverFontColor != -1 ? O.HoverFontColor : G.GetURLColor();
        if (hovered && O.HoverColor != -1)
            St.Background = O.HoverColor;
        // With G's URL underline on, every anchor is underlined while none is hovered. Once one is
        // hovered, only that one is underlined.
        if (G.GetURLUnderline() && (O.HoverAnchor < 0 || hovered))
            SetStyle(fsUnderline, true);
    }
}

void THTMLLayout::BreakBodyOrBoldTag(StringView tag, const String& upper, StringView name, bool closing, bool APlace,
    bool& endLine)
{
    // BR and BODY are matched by prefix before B. B counts only alone or before a blank, so <BIG>
    // changes nothing and </BR> matches no branch.
    if (!closing && name.starts_with(u"BR")) {
        endLine = true;
        LinePlain += u"\r";
    } else if (!closing && name.starts_with(u"BO")) {
        // BODY draws only in the place pass while painting. Its colour fill comes before its
        // pictures, which therefore lie over it.
        if (APlace && O.Paint) {
            TColor bg = AttributeColor(tag, upper, u"BGCOLOR", -1);
            String to;
            if (bg != -1 && !AttributeValue(tag, upper, u"BGCOLORTO", to)) {
                G.SetFillKind(gfkSolid);
                G.SetFillColor(bg);
                G.SetStrokeKind(gskNone);
                G.DrawRectangle(Rect);
            } else if (bg != -1) {
                G.SetStrokeColor(bg);
            }
            DrawBodyPictures(tag, upper);
        }
    } else if (name.starts_with(u"B") && (name.size() == 1 || name[1] == u' ')) {
        SetStyle(fsBold, !closing);
    }
}

void THTMLLayout::ControlTag(StringView tag, const String& upper, bool closing, bool APlace, float& x, float top,
    float height, TLineMetrics& m)
{
    if (!closing) {
        String type, value, id;
        // Names are searched with their "=". A control needs TYPE CHECK or RADIO, or a positive
        // WIDTH; otherwise the tag is ignored.
        AttributeValue(tag, upper, u"TYPE=", type);
        AttributeValue(tag, upper, u"VALUE=", value);
        AttributeValue(tag, upper, u"ID=", id);
        type = StrUpper(type);
        float width = 0, cheight = 0;
        bool hasWidth = AttributeNumber(tag, upper, u"WIDTH=", width) && width > 0;
        AttributeNumber(tag, upper, u"HEIGHT=", cheight);
        bool box = type == u"CHECK" || type == u"RADIO";
        if (!box && !hasWidth)
            return;
        // Boxes ask for a line at least 16 high, other controls 23. A HEIGHT over 27 asks for
        // HEIGHT-2; for example, HEIGHT="40" asks for 38.
        float lineMin = box ? 16 : 23;
        if (cheight - 2 > 25)
            lineMin = cheight - 2;
        m.Height = std::max(m.Height, lineMin);
        // A box advances by its side plus 1. At Scale 1.5, the side is 24+2 = 26 and the advance
        // is 27.
        float w = box ? std::nearbyint(16 * O.Scale) + 2 + 1 : width;
        if (APlace) {
            TRectF cr;
            if (box) {
                float side = std::nearbyint(16 * O.Scale) + 2;
                // Boxes are centred in the line height, one unit after x. Other controls are 22
                // high, centred, and inset 2 from each end of their WIDTH.
                float cy = top + (height - side) / 2;
                cr = TRectF { x + 1, cy, x + 1 + side, cy + side };
            } else {
                float cy = top + (height - 22) / 2;
                cr = TRectF { x + 2, cy, x + width - 2, cy + 22 };
            }
            bool on = HitsBand(cr.Left, cr.Right, cr.Top, cr.Bottom);
            // A hit reports "ctrl" as the anchor, together with the control's ID, VALUE and TYPE.
            if (on) {
                R.Hit = true;
                R.Anchor = u"ctrl";
                R.ControlID = id;
                R.ControlValue = value;
                R.ControlType = type;
            }
            if (O.Paint) {
                bool focused = !id.empty() && id == O.FocusedControlID;
                // CHECK and RADIO are drawn checked when VALUE is TRUE in any case. Any other TYPE
                // with a WIDTH only takes room and is hit-tested.
                if (type == u"CHECK")
                    G.DrawCheckBox(cr, StrUpper(value) == u"TRUE", focused, true, O.Scale);
                else if (type == u"RADIO")
                    G.DrawRadioButton(cr, StrUpper(value) == u"TRUE", focused, true, O.Scale);
                else if (type == u"BUTTON") {
                    G.DrawButton(cr, on, focused, true, false, O.Scale);
                    G.DrawText(cr, value, false, gtaCenter, gtaCenter, gttNone, 0, -1, -1, false);
                }
                // Sets the layout font on G again after the control drawing.
                ApplyFont();
            }
        }
        x += w;
    }
}

void THTMLLayout::FontTag(StringView tag, const String& upper, bool closing)
{
    // </FONT> restores the name, height, text colour and background that the last <FONT> saved.
    if (closing) {
        Font.SetName(St.SavedFontName);
        Font.SetHeight(St.SavedFontHeight);
        St.TextColor = St.SavedTextColor;
        St.Background = St.SavedBackground;
        ApplyFont();
    } else {
        St.SavedFontName = Font.GetName();
        St.SavedFontHeight = Font.GetHeight();
        St.SavedTextColor = St.TextColor;
        St.SavedBackground = St.Background;
        String face;
        if (AttributeValue(tag, upper, u"FACE", face) && !face.empty())
            Font.SetName(face);
        // The leading blanks in " COLOR" and " SIZE" keep BGCOLOR and a STYLE's FONT-SIZE from
        // matching.
        St.TextColor = AttributeColor(tag, upper, u" COLOR", St.TextColor);
        St.Background = AttributeColor(tag, upper, u"BGCOLOR", St.Background);
        float size = 0;
        if (AttributeNumber(tag, upper, u" SIZE", size) && size > 0 && size < 1000) {
            // Whole sizes 1 to 5 map to 8, 10, 12, 14 and 16; any other size is used as given. So
            // 3 gives 12, while 3.5 and 6 stay as they are.
            static constexpr float Sizes[] = { 8, 10, 12, 14, 16 };
            if (size >= 1 && size <= 5 && size == std::floor(size))
                size = Sizes[int(size) - 1];
            TVuzErazs::SetFontSize(&Font, size, 1);
        }
        String style;
        if (AttributeValue(tag, upper, u"STYLE", style)) {
            String su = StrUpper(style);
            // The number runs from just after "FONT-SIZE:" (ten characters) to the first "PT":
            // "font-size: 14pt" gives 14. It is applied after SIZE, so it wins when both are
            // given.
            if (auto fs = su.find(u"FONT-SIZE:"); fs != String::npos) {
                auto pt = su.find(u"PT", fs);
                double v = 0;
                if (pt != String::npos && TryStrToFloat(Trim(su.substr(fs + 10, pt - fs - 10)), v) && v > 0
                    && v < 1000)
                    TVuzErazs::SetFontSize(&Font, float(v), 1);
            }
        }
        ApplyFont();
    }
}

void THTMLLayout::RuleOrHighlightTag(StringView tag, const String& upper, StringView name, bool closing, bool APlace,
    float top, float height, bool& endLine)
{
    // HR ends the line. The rule is 1 wide, drawn 1 below the line box across the whole of Rect,
    // in the tag's COLOR or colour 0.
    if (!closing && name.starts_with(u"HR")) {
        endLine = true;
        if (APlace && O.Paint) {
            G.SetStrokeKind(gskSolid);
            G.SetStrokeWidth(1);
            G.SetStrokeColor(AttributeColor(tag, upper, u"COLOR", 0));
            float y = top + height + 1;
            G.DrawLine(TPointF { Rect.Left, y }, TPointF { Rect.Right, y });
        }
    } else if (closing || name.starts_with(u"HI")) {
        if (closing) {
            Font.SetStyle(St.SavedStyles);
            St.TextColor = St.SavedTextColor;
            St.Background = St.SavedBackground;
        } else {
            St.SavedStyles = Font.GetStyle();
            St.SavedTextColor = St.TextColor;
            St.SavedBackground = St.Background;
            Font.SetStyle(G.GetHighlightFontStyle());
            St.TextColor = G.GetHighlightTextColor();
            St.Background = G.GetHighlightColor();
        }
        ApplyFont();
    }
}

void THTMLLayout::ImageIndentOrItalicTag(StringView tag, const String& upper, StringView name, bool closing,
    bool APlace, float& x, float top, float height, TLineMetrics& m, bool& endLine)
{
    if (closing) {
        SetStyle(fsItalic, false);
    } else if (name.starts_with(u"IND")) {
        float to = 0;
        // IND only moves x forward, to LineStart plus X. With LineStart 10 and x 50, IND X="30"
        // leaves x at 50, while OF X="30" sets it to 40.
        if (AttributeNumber(tag, upper, u"X", to) && LineStart + to > x)
            x = LineStart + to;
    } else if (name.starts_with(u"IMG")) {
        ImageTag(tag, upper, APlace, x, top, height, m, endLine);
    } else if (name.size() == 1 || name[1] == u' ') {
        SetStyle(fsItalic, true);
    }
}

void THTMLLayout::ImageTag(StringView tag, const String& upper, bool APlace, float& x, float top, float height,
    TLineMetrics& m, bool& endLine)
{
    String src, align;
    AttributeValue(tag, upper, u"SRC", src);
    std::unique_ptr<TLumBitmap> owned;
    // An empty SRC is not looked up. A missing or empty picture takes no room and draws nothing.
    TPicture* pic = src.empty() ? nullptr : FindPicture(src, owned);
    if (!pic || PictureIsEmpty(pic))
        return;
    float w = float(pic->GetWidth()), h = float(pic->GetHeight());
    // WIDTH and HEIGHT replace the picture's own size when they parse; a size that ends up
    // non-positive drops the picture.
    AttributeNumber(tag, upper, u"WIDTH", w);
    AttributeNumber(tag, upper, u"HEIGHT", h);
    if (w <= 0 || h <= 0)
        return;
    String side;
    AttributeValue(tag, upper, u"FLOAT", side);
    side = StrUpper(side);
    if (side == u"LEFT" || side == u"RIGHT") {
        // A floating picture takes the edge from this line down to its
        // bottom; the text runs beside it.
        const bool left = side == u"LEFT";
        // A left float shifts x only when nothing comes before it on the line. A right float
        // lowers LineRight for this pass, keeping text 2 short of it.
        if (left && x <= LineStart)
            x += w + 2;
        else if (!left)
            LineRight = std::min(LineRight, Rect.Right - w - 2);
        // Only the place pass records the float, and it replaces any earlier float on that side
        // rather than joining it as ReserveFloat does.
        if (APlace) {
            const float fx = left ? Rect.Left : Rect.Right - w;
            (left ? FloatLeft : FloatRight) = TRectF { fx, top, fx + w + (left ? 2.0f : 0.0f), top + h };
            if (O.Paint)
                G.DrawBitmap(TRectF { fx, top, fx + w, top + h }, pic, false, true, false, false);
        }
        return;
    }
    // In the measure pass, a picture that does not fit ends the line before it. The exception is a
    // picture that is the line's first item, which is placed past the edge.
    if (!APlace && x + w > LineRight) {
        if (x > LineStart) {
            endLine = BreakBefore = true;
            return;
        }
        m.Overflow = true;
    }
    // WRAP anywhere in the tag keeps the picture from raising the line height.
    if (upper.find(u"WRAP") == String::npos)
        m.Height = std::max(m.Height, h);
    if (APlace) {
        // Pictures sit on the line's bottom by default. A quoted value beginning with TOP or
        // MIDDLE, in any attribute, moves them to the top or the centre.
        float y = top + height - h;
        if (upper.find(u"\"TOP") != String::npos)
            y = top;
        else if (upper.find(u"\"MIDDLE") != String::npos)
            y = top + (height - h) / 2;
        TRectF box { x, y, x + w, y + h };
        if (HitsBand(box.Left, box.Right, box.Top, box.Bottom)) {
            if (St.Anchor) {
                R.Anchor = St.AnchorRef;
                R.Hit = true;
            }
            // ALT is reported for any picture under the point, linked or not; only a linked one
            // sets Hit.
            AttributeValue(tag, upper, u"ALT", R.HoverAlt);
        }
        if (O.Paint)
            G.DrawBitmap(box, pic, false, true, false, false);
    }
    // Every inline picture is followed by a gap of 2.
    x += w + 2;
}

void THTMLLayout::ListItemTag(StringView tag, const String& upper, bool closing, bool APlace, float& x, float top,
    float height, bool& endLine)
{
    if (closing) {
        endLine = true;
    } else {
        // In the measure pass, an LI after other content ends the line before it, so each item
        // starts its own line.
        if (x > LineStart && !APlace) {
            endLine = BreakBefore = true;
            return;
        }
        // Outside any UL the level counts as 1. Bullets sit 12 per level in from Rect's left, one
        // step before the text: at level 2 the bullet is at Left+12 and text starts at Left+24 or
        // later.
        int level = std::max(St.ListLevel, 1);
        float bulletX = Rect.Left + level * 12 - 12;
        if (APlace && O.Paint) {
            String type;
            AttributeValue(tag, upper, u"TYPE", type);
            type = StrUpper(type);
            TColor c = AttributeColor(tag, upper, u"COLOR", Font.GetColor());
            float th = TextHeight();
            float d = th / 3;
            // The bullet is a square one third of the text height on a side, centred half a text
            // height above the line's bottom.
            TRectF b { bulletX, top + height - th / 2 - d / 2, bulletX + d, top + height - th / 2 + d / 2 };
            if (type == u"SQUARE" || type == u"CIRCLE") {
                G.SetFillKind(gfkSolid);
                G.SetFillColor(c);
                G.SetStrokeKind(gskNone);
                if (type == u"SQUARE")
                    G.DrawRectangle(b);
                else
                    G.DrawEllipse(b);
            } else {
                // A text bullet is drawn with no font styles, which are restored afterwards. Odd
                // levels use a bullet character, even levels "o".
                TFontStyles keep = Font.GetStyle();
                Font.SetStyle({});
                ApplyFont();
                String mark = level % 2 ? u"\u2022" : u"o";
                TPointF sz = MeasureRun(mark);
                G.DrawText(TRectF { bulletX, top + height - sz.Y, bulletX + sz.X, top + height }, mark, false,
                    gtaLeading, gtaLeading, gttNone, 0, -1, -1, false);
                Font.SetStyle(keep);
                ApplyFont();
            }
        }
        // Text moves to the item's indent but is never moved back to the left.
        x = std::max(x, Rect.Left + level * 12);
    }
}

void THTMLLayout::OffsetTag(StringView tag, const String& upper, StringView name, bool closing, float& x)
{
    if (!closing && name.starts_with(u"OF")) {
        float to = 0;
        // Unlike IND, OF sets x from LineStart even when that moves it left.
        if (AttributeNumber(tag, upper, u"X", to))
            x = LineStart + to;
    }
}

void THTMLLayout::ParagraphTag(StringView tag, const String& upper, StringView name, bool closing, bool& endLine)
{
    // </P> ends the line and stops the band and the float; ALIGN and INDENT stay in force for
    // later lines.
    if (closing) {
        endLine = true;
        St.ParagraphColor = St.ParagraphColorTo = -1;
        St.Float = TFloat::None;
    } else if (name.size() == 1 || name[1] == u' ') {
        String align;
        if (AttributeValue(tag, upper, u"ALIGN", align)) {
            align = StrUpper(align);
            // Any ALIGN other than RIGHT or CENTER aligns to the leading edge.
            St.Align = align == u"RIGHT" ? gtaTrailing : align == u"CENTER" ? gtaCenter : gtaLeading;
        }
        float indent = 0;
        if (AttributeNumber(tag, upper, u"INDENT", indent))
            St.Indent = indent;
        St.ParagraphColor = AttributeColor(tag, upper, u"BGCOLOR", -1);
        // BGCOLORTO is read only together with a BGCOLOR; the two then give a band graded from one
        // colour to the other.
        St.ParagraphColorTo = St.ParagraphColor == -1 ? -1 : AttributeColor(tag, upper, u"BGCOLORTO", -1);
        if (St.ParagraphColor != -1) {
            // The line that opens the paragraph gets the band too, even though its saved start
            // state had none, because Run prefers LineBand over that state.
            LineBand = St.ParagraphColor;
            LineBandTo = St.ParagraphColorTo;
        }
        String side;
        AttributeValue(tag, upper, u"FLOAT", side);
        side = StrUpper(side);
        St.Float = side == u"LEFT" ? TFloat::Left : side == u"RIGHT" ? TFloat::Right : TFloat::None;
        if (St.Float != TFloat::None)
            LineFloat = St.Float;
    }
}

void THTMLLayout::StrikeScriptOrShadowTag(StringView name, bool closing, TLineMetrics& m)
{
    if (closing) {
        // Closings are told apart by their second letter: U ends both scripts at once, H ends the
        // shadow, and anything else turns strike-out off.
        if (name.size() > 1 && name[1] == u'U')
            St.Subscript = St.Superscript = false;
        else if (name.size() > 1 && name[1] == u'H')
            St.Shadow = false;
        else
            SetStyle(fsStrikeOut, false);
    } else if (name.starts_with(u"SUB")) {
        St.Subscript = true;
        // Script is set in whichever pass meets the tag. Run reads it from the measure pass and
        // hands it to the place pass.
        m.Script = true;
    } else if (name.starts_with(u"SUP")) {
        St.Superscript = true;
        m.Script = true;
    } else if (name.starts_with(u"SH")) {
        St.Shadow = true;
    } else if (name.size() == 1 || name[1] == u' ') {
        SetStyle(fsStrikeOut, true);
    }
}

void THTMLLayout::ListOrUnderlineTag(StringView name, bool closing, bool& endLine)
{
    // UL nests by counting, and the level never drops below 0. An opening UL ends the line; a
    // closing one does not.
    if (name.size() > 1 && name[1] == u'L') {
        if (closing)
            St.ListLevel = std::max(0, St.ListLevel - 1);
        else
            ++St.ListLevel;
        endLine = !closing;
    } else if (name.size() == 1 || name[1] == u' ') {
        SetStyle(fsUnderline, !closing);
    }
}

TLineMetrics THTMLLayout::ProcessLine(TScannedMarkup& markup, std::size_t from, std::size_t AStop, bool APlace,
    float AX, float ARight, float ATop, float AHeight, bool AScript)
{
    const String& s = markup.Text;
    TLineMetrics m;
    // Every line is at least one text height tall, in the font that is current at its start.
    m.Height = TextHeight();
    float x = AX;
    std::size_t p = from;
    bool endLine = false;
    // LineStart and LineRight are reset on each pass, discarding whatever a right-floating picture
    // set in the other pass.
    BreakBefore = false;
    LineStart = AX;
    LineRight = ARight;
    while (p < AStop && !endLine) {
        if (s[p] == u'<') {
            auto close = markup.Greater.From(p);
            if (close == String::npos) {
                p = s.size(); // an unterminated tag ends the line's processing
                break;
            }
            HandleTag(StringView(s).substr(p + 1, close - p - 1), APlace, x, ATop, AHeight, m, endLine);
            if (BreakBefore) {
                // The tag (a second list item, a picture that does not fit) begins the next line.
                BreakBefore = false;
                break;
            }
            p = close + 1;
            continue;
        }
        // A text run ends at the next "<" or at AStop. With wrapping, it ends just after the next
        // blank if that comes first, so each run is one word plus its trailing blank.
        std::size_t end = std::min(markup.Less.From(p), AStop);
        if (O.WordWrapping) {
            std::size_t blank = markup.Blank.From(p);
            if (blank != String::npos && blank < end)
                end = blank + 1;
        }
        String raw = s.substr(p, end - p);
        String text = ReplaceAllText(ReplaceAllText(ReplaceAllText(raw, u"&nbsp;", u" "), u"&lt;", u"<"), u"&gt;",
            u">");
        // Only the measure pass feeds LinePlain, and hidden text is included.
        if (!APlace)
            LinePlain += text;
        if (St.Hidden) {
            p = end;
            continue;
        }
        TPointF size = MeasureRun(text);
        // Only the measure pass checks the width; the place pass simply stops where the measure
        // pass broke.
        if (!APlace && x + size.X > LineRight) {
            // With word wrapping the word that does not fit waits for the next line;
            // trailing blanks do not count against the width.
            String word = text;
            while (!word.empty() && word.back() == u' ')
                word.pop_back();
            // Example: at x 90 with LineRight 100, the run "word " is 12 wide but "word" is only
            // 9, so the run fits and x becomes 102.
            if (x + (word.size() == text.size() ? size.X : MeasureRun(word).X) > LineRight) {
                // With wrapping, a word that is not the line's first waits for the next line: it
                // is removed from LinePlain and p stays on it. Otherwise the word is placed past
                // the edge and Overflow is set.
                if (O.WordWrapping && x > AX) {
                    LinePlain.resize(LinePlain.size() - text.size());
                    break;
                }
                m.Overflow = true;
            }
        }
        if (APlace)
            PlaceRun(text, x, ATop, AHeight, AScript, size);
        x += size.X;
        m.Height = std::max(m.Height, size.Y);
        m.Width = x - AX;
        p = end;
    }
    m.End = p;
    // The final maximum takes in room added by a tag after the last run, such as a picture or a
    // control.
    m.Width = std::max(m.Width, x - AX);
    return m;
}

TLumGraphicsHTMLResult THTMLLayout::Run(const String& AHTML)
{
    TScannedMarkup markup(PrepareGraphicsMarkup(AHTML));
    const String& s = markup.Text;
    ApplyFont();
    float y = Rect.Top;
    float bottom = Rect.Top;
    bool anyLine = false;
    // The room taken so far by the lines of an open floating paragraph; it
    // becomes a float, with the text after it beside it, when the paragraph ends.
    TRectF paragraphBox {};
    TFloat paragraphSide = TFloat::None;
    std::size_t p = 0;
    while (p < s.size()) {
        // Blanks between lines are skipped, so no line starts with one.
        while (p < s.size() && s[p] == u' ')
            ++p;
        if (p >= s.size())
            break;
        // The state, font and anchor count at the line's start. restartLine returns to them before
        // each retry and before the place pass, so both passes start alike.
        const TTextState startState = St;
        TLumGraphicsFont startFont;
        startFont.Assign(&Font);
        const int anchorsBefore = R.AnchorCount;
        auto restartLine = [&] {
            St = startState;
            Font.Assign(&startFont);
            ApplyFont();
            R.AnchorCount = anchorsBefore;
        };

        float x0 = 0, right = 0;
        TLineMetrics m;
        for (;;) {
            LinePlain.clear();
            LineBand = LineBandTo = -1;
            LineFloat = TFloat::None;
            // The line starts at Rect's left plus the indent. While y is beside a float, the start
            // is pushed right of the left float and the end kept short of the right one.
            x0 = Rect.Left + St.Indent;
            right = Rect.Right;
            if (y < FloatLeft.Bottom)
                x0 = std::max(x0, FloatLeft.Right);
            if (y < FloatRight.Bottom)
                right = std::min(right, FloatRight.Left);
            // The measure pass runs over the rest of the markup with height 0, so nothing is
            // placed.
            m = ProcessLine(markup, p, s.size(), false, x0, right, y, 0, false);
            const float below = FloatBottomBeside(y);
            // A line that overflows beside a float is retried below the nearest float's bottom,
            // with the state restored. With no float beside it, the overflow is accepted.
            if (!m.Overflow || below == 0)
                break;
            // No room beside the floats: the line goes below the nearest one.
            restartLine();
            y = below;
        }
        if (m.End == p) {
            // Nothing consumed (a word wider than nothing): take one token so
            // the loop always advances.
            m.End = p + 1;
        }
        // Example: m.Height 20 on a script line gives 25, and LineSpacing 2 makes it 27.
        float height = m.Height + (m.Script ? m.Height / 4 : 0) + O.LineSpacing;
        // Once y reaches Rect's bottom the layout stops, unless FullHeight asks for every line. A
        // line at Rect's top is always laid out.
        if (y > Rect.Top && y >= Rect.Bottom && !O.FullHeight)
            break;
        // LinePlain is copied now, before the place pass adds to it again.
        R.PlainText += LinePlain;

        // Place (and paint) the same markup from the same starting state, in
        // the alignment and paragraph colour the line's own tags set.
        // A floating paragraph stands at its side.
        const TFloat side = LineFloat != TFloat::None ? LineFloat : startState.Float;
        // A floating paragraph is aligned to its side, whatever ALIGN says.
        const TLumGraphicsTextAlign align = side == TFloat::Right ? gtaTrailing
            : side == TFloat::Left                                ? gtaLeading
                                                                  : St.Align;
        const TColor band = LineBand != -1 ? LineBand : startState.ParagraphColor;
        const TColor bandTo = LineBand != -1 ? LineBandTo : startState.ParagraphColorTo;
        restartLine();
        float free = right - x0 - m.Width;
        float x = x0;
        if (align == gtaTrailing)
            x += free;
        else if (align == gtaCenter)
            x += free / 2;
        if (O.Paint && band != -1) {
            // With a second colour the band runs from the first at its top
            // to the second at its bottom.
            const TColor entryColorTo = G.GetFill()->GetColorTo();
            G.SetFillKind(bandTo != -1 ? gfkGradient : gfkSolid);
            G.SetFillColor(band);
            G.GetFill()->SetColorTo(bandTo);
            G.SetStrokeKind(gskNone);
            // The band spans the full width of Rect, not just the line's room.
            G.DrawRectangle(TRectF { Rect.Left, y, Rect.Right, y + height });
            G.GetFill()->SetColorTo(entryColorTo);
        }
        // The place pass covers exactly the measured span. Its right limit moves with the
        // alignment shift, and its height leaves out LineSpacing, so runs sit above the spacing.
        ProcessLine(markup, p, m.End, true, x, x + (right - x0), y, height - O.LineSpacing, m.Script);

        // The reported width counts the indent and any float at the left, but not the alignment
        // shift.
        R.Width = std::max(R.Width, m.Width + (x0 - Rect.Left));
        bottom = std::max(bottom, y + height);
        if (side != TFloat::None) {
            // A left paragraph claims from Rect's left to the end of its text, a right one from
            // the start of its text to Rect's right. Its lines are joined into paragraphBox.
            const TRectF box = side == TFloat::Left ? TRectF { Rect.Left, y, x + m.Width, y + height }
                                                    : TRectF { x, y, Rect.Right, y + height };
            paragraphBox = paragraphSide == TFloat::None ? box : Union(paragraphBox, box);
            if (paragraphSide == TFloat::None)
                paragraphSide = side;
        }
        y += height;
        anyLine = true;
        ++R.LineCount;
        p = m.End;
        // Once </P> has cleared St.Float, the paragraph becomes a float and y returns to its top.
        // Example: a left paragraph 80 wide from y 0 to 40 makes the following lines with y under
        // 40 start at Left+80.
        if (paragraphSide != TFloat::None && St.Float == TFloat::None) {
            // The floating paragraph is complete: the text after it starts
            // beside its first line.
            ReserveFloat(paragraphSide, paragraphBox);
            y = paragraphBox.Top;
            paragraphSide = TFloat::None;
        }
    }
    // With no lines, the height is one text line rather than 0.
    R.Height = anyLine ? bottom - Rect.Top : TextHeight();
    return R;
}

} // namespace

TLumGraphicsHTMLResult LayoutGraphicsHTML(TLumGraphics& AGraphics, const String& AHTML, const TRectF& ARect,
    const TLumGraphicsHTMLOptions& AOptions)
{
    // The layout's destructor runs after Run's result has been returned, putting G's fill, stroke
    // and font back.
    THTMLLayout layout(AGraphics, ARect, AOptions);
    return layout.Run(AHTML);
}

bool RenderGraphicsHTML(TLumGraphics& AGraphics, TLumGraphicsHTMLCall& ACall)
{
    TLumGraphicsHTMLOptions options;
    // Measuring paints nothing and lays out every line, however tall the text is; painting stops
    // at Rect's bottom.
    options.Paint = !ACall.Measure;
    options.FullHeight = ACall.Measure;
    options.WordWrapping = ACall.WordWrap;
    options.Scale = ACall.ScaleX;
    // Without TestAnchor, HitPoint keeps the default from the options.
    if (ACall.TestAnchor)
        options.HitPoint = TPointF { float(ACall.HitPoint.X), float(ACall.HitPoint.Y) };
    TLumGraphicsHTMLResult r = LayoutGraphicsHTML(AGraphics, ACall.Text, ACall.Rect, options);
    ACall.Width = r.Width;
    ACall.Height = r.Height;
    ACall.LineCount = r.LineCount;
    ACall.Hit = r.Hit;
    ACall.Anchor = r.Anchor;
    ACall.ControlID = r.ControlID;
    ACall.ControlValue = r.ControlValue;
    ACall.ControlType = r.ControlType;
    // Returns whether the point hit an anchor, a linked picture or a control.
    return r.Hit;
}
