// The layout engine behind DrawHTMLText: the text is cut into lines; each
// line is interpreted twice by DrawHTMLLine, once measuring (which decides
// where the line ends and returns its markup) and once painting that markup
// in a rectangle moved for alignment and indent.

#include "richtext/MiniHTML.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/ForwardFind.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ShellIcons.h"
#include "richtext/MiniHTMLMarkup.h"
#include "richtext/PictureContainer.h"

namespace VovHTMLE {

namespace {

// Run starts from this value on every call; the reading mode then flips DT_RIGHT and may add
// DT_RTLREADING, and turning wrapping off adds DT_END_ELLIPSIS.
constexpr UINT BaseDrawFlags = 0x268; // external leading, expand tabs, single line, bottom
// Pixels per list level. ListItemTag adds level times this to the width counter, so an item at
// level 2 is counted 24 pixels in.
constexpr int ListIndent = 12;

// Reads the system version once. It is true for a major version above 5, or for 5 with a nonzero
// minor: 5.1 and 6.0 count, 5.0 does not. A failed query counts as older, which keeps theming off.
bool ReadWinXPOrLater()
{
    OSVERSIONINFO info {};
    if (!GetVersionEx(info))
        return false;
    return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0);
}

// Evaluated once at static initialisation and shared by every DrawHTMLText call and by
// IsWinXPOrLater.
const bool WinXPOrLater = ReadWinXPOrLater();

// Right-to-left reading is offered only where the user's locale is one of the
// Middle-East languages.
bool SystemHasMiddleEastLocale()
{
    // Only the first of these that is set and nonempty is consulted, in this order.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* v = std::getenv(name);
        if (v && *v) {
            const std::string s(v);
            // A language matches only as a whole code at the front: "ar", "ar_EG" and "he.UTF-8"
            // match, but "arn" does not, because the third character must be '_' or '.'.
            for (const char* lang : { "ar", "he", "fa", "ur", "yi" })
                if (s.rfind(lang, 0) == 0 && (s.size() == 2 || s[2] == '_' || s[2] == '.'))
                    return true;
            // The first set variable names no Middle-East language, so the later variables are not
            // read.
            return false;
        }
    }
    return false;
}

// Every scaled size in this file goes through this: rounded by RoundHalfEven, then converted to
// int.
int RoundToInt(double v) { return int(RoundHalfEven(v)); }

// Turns a flag word back into the canvas's format set. It walks each enumerator from tfBottom to
// tfComposited and includes it when every bit TextFormatToFlags gives for it is set. Formats that
// map to no bits are never included.
TTextFormat FlagsToTextFormat(UINT flags)
{
    TTextFormat f;
    for (int i = int(tfBottom); i <= int(tfComposited); ++i) {
        const auto tf = TTextFormats(i);
        const UINT bit = TextFormatToFlags(TTextFormat { tf });
        if (bit != 0 && (flags & bit) == bit)
            f.Include(tf);
    }
    return f;
}

// Every change of a font makes the platform build it afresh, so a font that
// already looks the same is left alone.
void TakeFont(TFont* target, TFont* source)
{
    // Compares every property that shapes the glyphs; when they all agree only the colour is
    // copied.
    if (target->GetName() == source->GetName() && target->GetHeight() == source->GetHeight()
        && target->GetStyle() == source->GetStyle() && target->GetCharset() == source->GetCharset()
        && target->GetPitch() == source->GetPitch() && target->GetOrientation() == source->GetOrientation()
        && target->GetQuality() == source->GetQuality() && target->GetPixelsPerInch() == source->GetPixelsPerInch()) {
        target->SetColor(source->GetColor());
        return;
    }
    target->Assign(source);
}

// Tags add or remove one style and keep the others.
void SetFontStyle(TFont* font, TFontStyle style, bool on)
{
    auto st = font->GetStyle();
    if (on)
        st.Include(style);
    else
        st.Exclude(style);
    font->SetStyle(st);
}

// The markup a line loop has still to lay out. Taking from its front moves
// where it begins instead of shifting what follows, and the next "<", ">"
// and blank are remembered while they lie ahead, so a long text is read
// about once however many pieces it is cut into.
class TMarkupRest {
public:
    // Only a reference to AText is kept, so the string must outlive this object. Run keeps
    // `prepared` alive for the whole loop, and each painting pass keeps its own line markup alive.
    explicit TMarkupRest(const String& AText) : FText(AText) { }
    bool empty() const { return FAt == FText.size(); }
    std::size_t size() const { return FText.size() - FAt; }
    // Unchecked: i must be below size().
    Char operator[](std::size_t i) const { return FText[FAt + i]; }
    // Where the next '<', '>' or ' ' stands from the front, or npos.
    std::size_t NextLess() { return Relative(FLess.From(FAt)); }
    std::size_t NextGreater() { return Relative(FGreater.From(FAt)); }
    std::size_t NextBlank() { return Relative(FBlank.From(FAt)); }
    // Asking for more than is left yields the rest, as substr does; DrawHTMLLine passes npos when
    // a tag has no '>'.
    String Front(std::size_t n) const { return FText.substr(FAt, n); }
    // Dropping more than is left stops at the end, so empty() stays exact.
    void Drop(std::size_t n) { FAt += std::min(n, size()); }
    void clear() { FAt = FText.size(); }

private:
    // Turns a position counted from the text's start into one counted from FAt; npos passes
    // through unchanged.
    std::size_t Relative(std::size_t at) const { return at == String::npos ? String::npos : at - FAt; }

    const String& FText;
    std::size_t FAt { 0 };
    // Declared after FText, so these are built after the reference is bound, following member
    // declaration order.
    TForwardFind FLess { FText, u'<' }, FGreater { FText, u'>' }, FBlank { FText, u' ' };
};

// ImageList means List and ImageIndex are set, Graphic means Graphic is set, and None means
// nothing was found; PictureTag then gives the tag two pixels.
enum class TPictureSource { None, ImageList, Graphic };

// Result of ResolvePicture. Width and Height are the natural size, before any WIDTH or HEIGHT
// attribute or DPI scaling.
struct TResolvedPicture {
    TPictureSource Source { TPictureSource::None };
    TCustomImageList* List { nullptr };
    int ImageIndex { -1 };
    TGraphic* Graphic { nullptr };
    int Width { 0 };
    int Height { 0 };
};

// The state of one DrawHTMLText call, shared by both passes and carried from
// line to line.
class THTMLEngine {
public:
    // Parameters.
    TCanvas* Canvas { nullptr };
    // List used by "IDX:n" picture sources; may be null, in which case such sources resolve to
    // nothing.
    TCustomImageList* Images { nullptr };
    // The point to hit-test, in canvas coordinates.
    int X { 0 }, Y { 0 };
    // FocusAnchor counts from zero while anchors are numbered from one, so anchor FocusAnchor + 1
    // gets the focus rectangle. HoverAnchor is compared directly with the one-based number.
    int FocusAnchor { -1 }, HoverAnchor { 0 }, ShadowOffset { 0 };
    // LocateOnly makes the second pass of each line measure again at the aligned place instead of
    // drawing. MeasureOnly skips the second pass altogether.
    bool LocateOnly { false }, MeasureOnly { false }, Printing { false }, KeepColors { false };
    bool BlinkOn { true }, HoverOnlyAnchors { false }, WordWrap { true }, ControlDown { false };
    String DownControlID;
    // Raised to at least 1 in Run; scales printed image-list bitmaps, check boxes and indents.
    double PrintFactor { 1.0 };
    TColor AnchorColor { clBlue }, HoverBkColor { clNone }, HoverFontColor { clNone }, ShadowColor { clGray };
    THTMLPictureCache* PictureCache { nullptr };
    TPictureContainer* PictureContainer { nullptr };
    HWND ThemeWindow { nullptr };
    // Scales pictures, controls and screen indents. DrawHTMLText replaces a value that is not
    // finite or not positive with 1.
    float DPIScale { 1.0f };
    // 0 keeps left-to-right reading. Any other value reads right to left on a Middle-East locale,
    // and 1 also flips DT_RIGHT.
    int BiDiMode { 0 };
    // The control ID to find while locating. Its rectangle and value are reported even when the
    // point is not on it.
    String LocateID;

    // Outputs.
    String HitAnchor, StrippedText, FocusAnchorHref, HitAnchorTitle;
    // HitAnchorIndex stays -1 unless the end of a hit anchor is reached in a measuring pass.
    int XSize { 0 }, YSize { 0 }, AnchorCount { 0 }, HitAnchorIndex { -1 };
    TRect HitAnchorRect {}, ControlRect {};
    String ControlID, ControlValue, ControlType;

    // Lays the markup out in rect. Returns whether the point hit a picture, a control or anchor
    // text, and always returns false when MeasureOnly is set.
    bool Run(const String& markup, const TRect& rect);
    // Font, pen and brush as they were when the call began.
    void RestoreCanvas();

private:
    // ---- line loop ----
    String DrawHTMLLine(TMarkupRest& text, const TRect& r, bool measuring, bool secondPass);
    // Takes one word or text run up to the next tag. It either accepts the piece onto the line or
    // sets FStop and leaves it in text.
    void TakeTextPiece(TMarkupRest& text, const TRect& r, bool measuring);
    // Dispatches on an upper-case copy of the tag; `closing` chooses ClosingTag.
    void InterpretTag(const String& tag, bool closing, const TRect& r, bool measuring, bool secondPass);
    void OpeningTag(const String& tag, const String& upper, const TRect& r, bool measuring, bool secondPass);
    void ClosingTag(const String& upper, const TRect& r, bool measuring, bool secondPass);

    // ---- items ----
    void AnchorStart(const String& tag, const String& upper, const TRect& r, bool measuring);
    void AnchorEnd(const TRect& r, bool measuring);
    void FontTag(const String& tag, const String& upper, bool measuring);
    void BodyTag(const String& upper, bool measuring);
    void ParagraphTag(const String& upper, const TRect& r, bool measuring, bool secondPass);
    void PictureTag(const String& tag, const String& upper, const TRect& r, bool measuring);
    void ListItemTag(const String& tag, const String& upper, const TRect& r, bool measuring, bool secondPass);
    void ControlTag(const String& tag, const String& upper, const TRect& r, bool measuring);
    void IndentTag(const String& upper, bool measuring);
    void EmojiTag(const String& tag, const TRect& r, bool measuring);
    void RotationTag(const String& upper);
    void EndRotation();

    // ---- drawing helpers ----
    TResolvedPicture ResolvePicture(const String& source, bool allowIndex);
    void DrawPicture(const TResolvedPicture& pic, const TRect& box, bool explicitSize);
    void DrawErrorZigzag(int left, int right, int bottom);
    void DrawFocusRectangle(TRect r);
    void DrawControl(const String& type, const String& value, const String& id, int W, int H, int b,
        int lineHeight, int& boxW, int& boxH);
    void SetTextBk(TColor c);
    TColor TextBk() const;
    int GHHeight() { return Canvas->TextHeight(u"gh"); }
    // Draws or measures s in r through the canvas, with r.Left clamped to r.Right first.
    int DrawTextIn(TRect& r, const String& s, UINT flags);
    // Read right to left without right alignment: the line keeps its place
    // and its pieces run leftwards from its measured right end.
    bool RtlFromLineStart() const { return FRtlReading && !(FDrawFlags & DT_RIGHT); }
    // Where the next picture or form control is drawn, in either pass. Read
    // left to right, the width counter of a measuring pass is exact there;
    // read right to left, text pieces run leftwards from the line's end and
    // leave the pen, which they do not move, to the items.
    int ItemLeft(const TRect& r) const { return FRtlReading ? FPen : r.Left + FWidth; }
    // True when theming is active on a system new enough for it; set once per Run.
    bool Themed() const { return FThemed; }

    // Call-wide.
    TRect R {};
    // Rebuilt from BaseDrawFlags at the start of every Run.
    UINT FDrawFlags { BaseDrawFlags };
    bool FRtlReading { false };
    bool FThemed { false };
    // FStartFont restores the canvas at the end. FMeasureFont and FPaintFont carry the font each
    // kind of pass had reached from one line to the next, since the two passes apply the same tags
    // separately.
    std::unique_ptr<TFont> FStartFont, FMeasureFont, FPaintFont;
    TColor FStartPenColor { clBlack };
    int FStartPenWidth { 1 };
    TColor FStartBrushColor { clWhite };
    TBrushStyle FStartBrushStyle { bsSolid };
    TColor FStartTextColor { clBlack };

    // Marks.
    struct TMarks {
        // True only inside an anchor with a nonempty HREF; text and pictures in other anchors are
        // never hit.
        bool InAnchor { false };
        String Href, Title;
        // The one-based number of the anchor opened last; AnchorEnd compares it with the focused
        // anchor.
        int AnchorNumber { 0 };
        // Error draws a zigzag under text. Hidden keeps text in StrippedText but gives it no room.
        // Shadow draws a copy offset by ShadowOffset. Highlight marks that highlight colours are
        // active and must be put back.
        bool Error { false }, Hidden { false }, Shadow { false }, Highlight { false };
    } M;
    bool FSuperscript { false }, FSubscript { false };
    // A paragraph background is active, so each painted line fills its band across the whole call
    // width before drawing.
    bool FParaBk { false };
    // The anchor now open was underlined and coloured by the painting pass, so AnchorEnd must undo
    // that.
    bool FDecorated { false };
    TColor FHoverSavedBk { clNone }, FHoverSavedText { clBlack };
    // Colours to return to when a font background, paragraph background or highlight ends.
    TColor FFontSavedBk { clNone }, FParaSavedBk { clNone }, FHiSavedBk { clNone }, FHiSavedText { clBlack };

    // Counters.
    int FPictures { 0 }, FHitPicture { -1 };
    // FListLevel sets the item indent. FListNumber is the next number of an ordered list; it is
    // counted once per item, in the second pass.
    int FListLevel { 0 }, FListNumber { 0 };
    bool FNumbered { false };
    // The anchor count and list level as the painting passes left them. Run swaps these in before
    // each painting pass, so the measuring pass's counts are not applied twice.
    int FPaintAnchorCount { 0 }, FPaintListLevel { 0 };

    // Paragraph.
    int FAlignment { 0 }, FIndent { 0 };
    // Multiplies each line's height: a factor of 1.5 on a 20-pixel line gives 30.
    double FLineHeightFactor { 1.0 };

    // Floats.
    int FFloatLeft { 0 }, FFloatRight { 0 }, FFloatBottom { 0 };
    // 1 or 2 after a paragraph with FLOAT LEFT or RIGHT was measured. The next line then goes back
    // to the saved left and top instead of moving down.
    int FFloatPara { 0 };
    int FFloatParaLeft { 0 }, FFloatParaTop { 0 };

    // Focus rectangle and anchor rectangle under construction.
    bool FFocusOpen { false };
    TPoint FFocusStart {};
    // The width counter, the top and the line's count at the point where the current anchor
    // opened, so a hit rectangle that spans lines starts at the line's left instead.
    int FAnchorStartWidth { 0 }, FAnchorStartTop { 0 }, FAnchorStartLine { 0 };
    // Anchor text under the point was seen in this anchor, so AnchorEnd must record HitAnchorRect.
    bool FAnchorRectPending { false };
    // Counts lines through the call; AnchorEnd uses it to tell whether an anchor began on this
    // line.
    int FLineNumber { 0 };

    // Rotation.
    HFONT FRotatedFont { nullptr };

    // Per line.
    int FLineHeight { 0 }, FMinHeight { 0 }, FSupExtra { 0 }, FSubExtra { 0 }, FRaise { 0 };
    int FMeasuredWidth { 0 }; // of the line with its trailing space, for its painting pass
    // Per pass.
    int FWidth { 0 }, FTrailingSpace { 0 }, FPen { 0 };
    // How much wider the line's pieces are than an ellipsis left them: the
    // line is broken and measured by their whole widths.
    int FCutWidth { 0 };
    // Read right to left, text pieces are placed leftwards from this edge,
    // and this far from it so far (pictures and controls stand at the pen).
    int FRtlRight { 0 };
    // How much of the line, from FRtlRight, the text pieces have taken so far in a measuring pass
    // read right to left.
    int FRtlText { 0 };
    // FLineBreak ends the line after the current tag. FStop ends it before the current piece or
    // item, which stays for the next line. FListItemOnLine allows only one list item per line.
    bool FLineBreak { false }, FStop { false }, FListItemOnLine { false };
    // FLineText is the converted text taken onto the line, used by the fit test. FLineMarkup
    // collects the raw markup the measuring pass accepted, which the painting pass replays.
    String FLineText, FLineMarkup;
    // The y that text is aligned to, from the line's bottom less the subscript room.
    int FTextBottom { 0 };
    // Whether this pass found the point on anchor text or on a picture or control; Run turns these
    // into the result after painting.
    bool FPassTextAnchorHit { false }, FPassItemHit { false };
};

// ---- call set-up and line loop ----

bool THTMLEngine::Run(const String& markup, const TRect& rect)
{
    // Records pen, brush and font as they stand, so RestoreCanvas can put them back. All three
    // font copies start from the canvas font.
    TFont* font = Canvas->GetFont();
    FStartPenColor = Canvas->GetPen()->GetColor();
    FStartPenWidth = Canvas->GetPen()->GetWidth();
    FStartBrushColor = Canvas->GetBrush()->GetColor();
    FStartBrushStyle = Canvas->GetBrush()->GetStyle();
    FStartTextColor = font->GetColor();
    FStartFont = std::make_unique<TFont>();
    FStartFont->Assign(font);
    FMeasureFont = std::make_unique<TFont>();
    FMeasureFont->Assign(font);
    FPaintFont = std::make_unique<TFont>();
    FPaintFont->Assign(font);
    // The text background starts clear. TRANSPARENT keeps text from filling its cell.
    SetTextBk(clNone);
    SetBkMode(Canvas->GetHandle(), TRANSPARENT);

    FDrawFlags = BaseDrawFlags;
    // BiDiMode 1 flips DT_RIGHT; the other nonzero modes only read right to left and keep the line
    // where it is, which RtlFromLineStart covers.
    if (BiDiMode != 0 && SystemHasMiddleEastLocale()) {
        if (BiDiMode == 1)
            FDrawFlags ^= DT_RIGHT;
        FDrawFlags |= DT_RTLREADING;
        FRtlReading = true;
    }
    // Without wrapping a line is never broken; instead the ellipsis cuts pieces at its end, and
    // TakeTextPiece counts the width cut away in FCutWidth.
    if (!WordWrap)
        FDrawFlags |= DT_END_ELLIPSIS;
    FThemed = WinXPOrLater && IsThemeActive();
    // A factor below 1 is raised to 1, so printing never shrinks bitmaps, check boxes or indents.
    PrintFactor = std::max(PrintFactor, 1.0);

    // `prepared` must outlive `text`, which refers to it.
    const String prepared = PrepareHTMLText(markup);
    TMarkupRest text(prepared);
    R = rect;
    // One pixel of margin on the left for every line.
    R.Left += 1;
    // L is the room of the current line: its top moves down after each line, and its sides narrow
    // around floats.
    TRect L = R;
    bool result = false;

    // Each round lays out one line: measure it, align it, paint it, then move down.
    while (!text.empty()) {
        // 1.
        TakeFont(Canvas->GetFont(), FMeasureFont.get());
        // The marks at the line's start, so the painting pass sees the same open anchor, hidden,
        // error and shadow states the measuring pass began with.
        const TMarks saved = M;
        // Lets the painting pass give this line's pictures the same numbers again.
        const int picturesBefore = FPictures;
        // Sub- and superscript, and raise, last for one line only. The height starts at one text
        // line of the current font.
        FSuperscript = FSubscript = false;
        FSupExtra = FSubExtra = FRaise = 0;
        FLineHeight = FMinHeight = GHHeight();
        ++FLineNumber;
        // 2.
        const std::size_t before = text.size();
        // The measuring pass consumes markup until the line is full or broken, and returns the
        // markup it took.
        String lineMarkup = DrawHTMLLine(text, L, true, false);
        // The full width, including what an ellipsis hid: pieces 300 wide placed as 250 still
        // count 300.
        const int lineWidth = FWidth + FCutWidth;
        // Pieces read right to left fill the line up to its last piece's
        // blank, which the alignment leaves out.
        FMeasuredWidth = lineWidth + FTrailingSpace;
        // The painting pass goes over the same markup again from the same
        // marks; a call that only measures carries them on to the next line.
        if (!MeasureOnly)
            M = saved;
        // The font after this line's tags, kept for the next line's measuring pass.
        FMeasureFont->Assign(Canvas->GetFont());
        // 3.
        FLineHeight = RoundToInt(FLineHeight * FLineHeightFactor);
        // 4.
        TRect P = L;
        if (FAlignment == 1 && L.Right - lineWidth > L.Left)
            P.Left = L.Right - lineWidth;
        else if (FAlignment == 2 && L.Right - L.Left - lineWidth > 0)
            P.Left = L.Left + (L.Right - L.Left - lineWidth) / 2;
        P.Left += FIndent;
        // The painting rectangle's bottom is the line's top plus its height and its sub- and
        // superscript room; text is aligned to the bottom.
        P.Bottom = L.Top + FLineHeight + FSubExtra + FSupExtra;
        // 5.
        if (!MeasureOnly) {
            // The painting pass starts with the font the last painting pass ended with, not the
            // measuring font.
            TakeFont(Canvas->GetFont(), FPaintFont.get());
            // Counters are rewound to where painting left them, so anchors, list levels and
            // pictures get the same numbers the measuring pass gave.
            AnchorCount = FPaintAnchorCount;
            FListLevel = FPaintListLevel;
            FPictures = picturesBefore;
            TMarkupRest line(lineMarkup);
            // Replays only the accepted markup. With LocateOnly this pass measures again at the
            // aligned place instead of drawing.
            DrawHTMLLine(line, P, LocateOnly, true);
            FPaintAnchorCount = AnchorCount;
            FPaintListLevel = FListLevel;
            // The next line is narrowed around any float placed so far. Once the float's height,
            // counted from R.Top, lies above this line's top, the floats are forgotten and the
            // full width comes back.
            L.Left = R.Left + FFloatLeft;
            L.Right = R.Right - FFloatRight;
            if (R.Top + FFloatBottom < P.Top) {
                FFloatLeft = FFloatRight = FFloatBottom = 0;
                L.Left = R.Left;
                L.Right = R.Right;
            }
            // A hit on a picture or control counts wherever it lies on the line.
            if (FPassItemHit)
                result = true;
            // A hit on anchor text counts only when Y lies within one text height above the raised
            // bottom. With a bottom of 30, no raise and a text height of 16, Y must lie strictly
            // between 14 and 30.
            if (FPassTextAnchorHit) {
                const int gh = GHHeight();
                if (Y > P.Bottom - FRaise - gh && Y < P.Bottom - FRaise)
                    result = true;
            }
            // The font after painting this line, kept for the next painting pass.
            FPaintFont->Assign(Canvas->GetFont());
        }
        // 6.
        if (FFloatPara != 0) {
            L.Left = FFloatParaLeft;
            L.Top = FFloatParaTop;
            FFloatPara = 0;
        } else {
            const int advance = FLineHeight + FSubExtra + FSupExtra;
            L.Top += advance;
            YSize += advance;
        }
        // 7.
        if (!MeasureOnly && L.Top + FMinHeight > L.Bottom)
            break;
        // A line that took nothing up would be laid out for ever.
        if (text.size() == before)
            break;
    }

    // Puts the canvas back on a normal return; DrawHTMLText does the same after an exception.
    RestoreCanvas();
    // Empty text still reports the height of one line.
    if (YSize == 0)
        YSize = GHHeight();
    return MeasureOnly ? false : result;
}

void THTMLEngine::RestoreCanvas()
{
    // Nothing was saved if Run never started, so there is nothing to restore.
    if (!FStartFont)
        return;
    // The rotated font is deselected and deleted first, so the canvas font handle is back in the
    // device context before its properties are reassigned.
    EndRotation();
    TakeFont(Canvas->GetFont(), FStartFont.get());
    Canvas->GetPen()->SetColor(FStartPenColor);
    Canvas->GetPen()->SetWidth(FStartPenWidth);
    Canvas->GetBrush()->SetColor(FStartBrushColor);
    Canvas->GetBrush()->SetStyle(FStartBrushStyle);
}

// ---- one pass over one line ----

String THTMLEngine::DrawHTMLLine(TMarkupRest& text, const TRect& r, bool measuring, bool secondPass)
{
    // 1.
    FTextBottom = r.Bottom - FSubExtra;
    // Both passes start each line with fresh counters; FPen starts at the left of the rectangle
    // the pass was given.
    FWidth = FTrailingSpace = FCutWidth = FRtlText = 0;
    FPen = r.Left;
    // A right-aligned line starts at the right edge; otherwise the line keeps
    // its place and only the order of its pieces turns.
    FRtlRight = RtlFromLineStart() ? std::min(r.Right, r.Left + FMeasuredWidth) : r.Right;
    FLineBreak = FStop = FListItemOnLine = false;
    FLineText.clear();
    FLineMarkup.clear();
    FPassTextAnchorHit = FPassItemHit = false;
    // A local copy of the room, handed to every piece and tag of this pass.
    TRect line = r;
    // 2.
    if (!measuring && FParaBk) {
        Canvas->GetPen()->SetColor(TextBk());
        Canvas->GetBrush()->SetColor(TextBk());
        Canvas->Rectangle(R.Left, r.Top, R.Right, r.Top + FLineHeight);
        SetTextBk(TextBk());
    }
    // 3.
    while (!text.empty() && !FLineBreak && !FStop) {
        if (text[0] != u'<') {
            const std::size_t before = text.size();
            TakeTextPiece(text, line, measuring);
            // A piece that took nothing ends the loop, so the line cannot spin.
            if (text.size() == before)
                break;
            continue;
        }
        // 4. A tag.
        if (text.size() <= 2) {
            text.clear();
            break;
        }
        // The tag runs through the next '>'. With none, the rest of the markup is taken as the tag
        // and then discarded.
        const std::size_t gt = text.NextGreater();
        const String tag = text.Front(gt == String::npos ? String::npos : gt + 1);
        if (!FLineBreak && text.size() >= 3) {
            const bool closing = tag.size() > 1 && tag[1] == u'/' && text.size() > 3;
            InterpretTag(tag, closing, line, measuring, secondPass);
        }
        if (gt == String::npos) {
            text.clear();
            break;
        }
        // An item that stopped the line leaves its tag in text, so the next line begins with it
        // and it is not added to this line's markup.
        if (FStop)
            break;
        FLineMarkup += tag;
        text.Drop(gt + 1);
    }
    // 4.
    FWidth -= FTrailingSpace;
    // XSize is the widest line seen, counted with any width an ellipsis cut away.
    XSize = std::max(XSize, FWidth + FCutWidth);
    // A focus rectangle still open at the end of the line is drawn up to the pen and restarted one
    // pixel in at the next line's left, at this line's text bottom.
    if (!measuring && FFocusOpen) {
        DrawFocusRectangle(TRect { FFocusStart.X, FFocusStart.Y, FPen, FTextBottom });
        FFocusStart = TPoint { r.Left + 1, FTextBottom };
    }
    return FLineMarkup;
}

void THTMLEngine::TakeTextPiece(TMarkupRest& text, const TRect& r, bool measuring)
{
    // 1.
    const std::size_t lt = text.NextLess();
    std::size_t n;
    if (WordWrap) {
        const std::size_t sp = text.NextBlank();
        n = (sp != String::npos && (lt == String::npos || sp < lt)) ? sp + 1 : (lt == String::npos ? text.size() : lt);
    } else {
        n = lt == String::npos ? text.size() : lt;
    }
    const String piece = text.Front(n);
    // 2.
    const String conv = ConvertPieceEntities(piece);
    // 3.
    if (n == 0)
        return;
    // Super- and subscripts reserve a quarter of their height: a 16-pixel piece adds 4 pixels
    // above or below the line.
    const int h = Canvas->TextHeight(conv);
    if (FSubscript)
        FSubExtra = std::max(FSubExtra, h / 4);
    if (FSuperscript)
        FSupExtra = std::max(FSupExtra, h / 4);
    FLineHeight = std::max(FLineHeight, h);
    // Hidden text still reaches StrippedText but takes no room and is not drawn.
    StrippedText += conv;
    if (M.Hidden) {
        text.Drop(n);
        return;
    }
    const int lineWidth = r.Right - r.Left;
    int w = 0;
    if (measuring) {
        TRect cr { r.Left, r.Top, r.Right, r.Bottom };
        // w is the piece's natural width in the current font.
        DrawTextIn(cr, conv, FDrawFlags | DT_CALCRECT);
        w = cr.Right - cr.Left;
        // Where an ellipsis cuts, the painting pass gives the piece the room
        // left after the pieces before it, up to the edge it places pieces
        // from (read right to left, an edge this pass does not move); the
        // piece takes that place here too, so that the hit test finds it
        // where it is drawn.
        const int lineEnd = FRtlReading ? FRtlRight : r.Right;
        // The place the piece really takes: its natural width, or what the ellipsis leaves it.
        int placed = w;
        if (FDrawFlags & DT_END_ELLIPSIS) {
            TRect room { r.Left + FWidth, r.Top, lineEnd, r.Bottom };
            DrawTextIn(room, conv, FDrawFlags | DT_CALCRECT);
            placed = room.Right - room.Left;
        }
        // A piece 120 wide given 80 pixels adds 80 to FWidth and 40 to FCutWidth.
        FWidth += placed;
        FCutWidth += w - placed;
        // How far along the line the point and the piece lie, from where
        // pieces are placed from. Text is clipped to its room, so nothing of
        // it is found outside: the line, and read right to left, what the
        // pictures and controls before it (drawn from the pen) leave.
        const int along = FRtlReading ? lineEnd - X : X - r.Left;
        // The piece's offset along the line from the edge pieces are placed from: left to right it
        // ends at FWidth, right to left it starts at FRtlText.
        const int start = FRtlReading ? FRtlText : FWidth - placed;
        if (FRtlReading)
            FRtlText += placed;
        const bool onLine = X >= (FRtlReading ? FPen : r.Left) && X <= r.Right;
        // The anchor text is hit. HitAnchor is set and the rectangle marked for AnchorEnd only
        // when Y lies below the line's top.
        if (onLine && along >= start && along <= start + placed && M.InAnchor) {
            FPassTextAnchorHit = true;
            if (Y > r.Top) {
                HitAnchor = M.Href;
                HitAnchorTitle = M.Title;
                FAnchorRectPending = true;
            }
        }
    } else {
        // Read right to left, the piece ends where the one before it began,
        // and its closing blank stands left of it, between it and the next
        // piece: its text is drawn without the blank at the room's right.
        const UINT flags = FRtlReading ? FDrawFlags | DT_RIGHT : FDrawFlags;
        String shown = conv;
        if (FRtlReading)
            shown.erase(shown.find_last_not_of(u' ') + 1);
        // The room runs from the pen to the line's right, or, right to left, to the edge the next
        // piece ends at.
        TRect pr { FPen, r.Top, FRtlReading ? FRtlRight : r.Right, FTextBottom };
        // A superscript is drawn higher by its extra room and a subscript lower, and any picture
        // raise lifts both.
        if (FSuperscript)
            pr.Bottom -= FSupExtra;
        if (FSubscript)
            pr.Bottom += FSubExtra;
        pr.Bottom -= FRaise;
        // Keeps the room at least one piece tall after the shifts.
        pr.Top = std::min(pr.Top, pr.Bottom - h);
        // The shadow is drawn first, in ShadowColor and offset right and down by ShadowOffset,
        // then the text is drawn over it; the font colour is put back between the two.
        if (M.Shadow) {
            const TColor c = Canvas->GetFont()->GetColor();
            Canvas->GetFont()->SetColor(ShadowColor);
            TRect sr = pr;
            sr.Left += ShadowOffset;
            sr.Right += ShadowOffset;
            sr.Top += ShadowOffset;
            sr.Bottom += ShadowOffset;
            DrawTextIn(sr, shown, flags);
            Canvas->GetFont()->SetColor(c);
        }
        TRect dr = pr;
        DrawTextIn(dr, shown, flags);
        // The width that moves the pen is measured with the whole piece, blank included.
        TRect cr = pr;
        DrawTextIn(cr, conv, flags | DT_CALCRECT);
        const int pw = cr.Right - cr.Left;
        // Text drawn inside the focused anchor reports that anchor's HREF.
        if (M.InAnchor && FFocusOpen)
            FocusAnchorHref = M.Href;
        // Right to left, the zigzag runs under the piece's place, which ends at the current right
        // edge.
        const int left = FRtlReading ? FRtlRight - pw : pr.Left;
        if (M.Error)
            DrawErrorZigzag(left, left + pw, FTextBottom);
        if (FRtlReading)
            FRtlRight -= pw;
        else
            FPen += pw;
    }
    // Fit test.
    const bool fits = FWidth + FCutWidth < lineWidth || (measuring ? w >= lineWidth : 0 >= lineWidth)
        || (!FLineText.empty() && FLineText.back() != u' ');
    // Whether this is the first piece on the line; a lone first piece is never dropped below.
    const bool firstText = FLineText.empty();
    FLineText += conv;
    // Without wrapping, every piece is taken.
    if (fits || !WordWrap) {
        FLineMarkup += piece;
        text.Drop(n);
        // The blank's width is kept for removal only when the piece ends in a blank and entity
        // conversion left its length unchanged.
        FTrailingSpace = (!conv.empty() && conv.back() == u' ' && conv.size() == piece.size())
            ? Canvas->TextWidth(u" ")
            : 0;
        // Without wrapping, the first piece that does not fit, after others, ends the whole text
        // once it is measured: the rest is dropped, since this line carries the ellipsis.
        if (measuring && !WordWrap && !fits && !firstText)
            text.clear();
    } else {
        // A piece that does not fit has its width taken off again and stays in text for the next
        // line.
        FWidth -= w;
        FStop = true;
    }
}

// ---- tags ----

void THTMLEngine::InterpretTag(const String& tag, bool closing, const TRect& r, bool measuring, bool secondPass)
{
    // Tags are matched on an upper-case copy; the original keeps the case of values such as HREF
    // and SRC.
    const String upper = StrUpper(tag);
    if (closing)
        ClosingTag(upper, r, measuring, secondPass);
    else
        OpeningTag(tag, upper, r, measuring, secondPass);
}

void THTMLEngine::OpeningTag(const String& tag, const String& upper, const TRect& r, bool measuring, bool secondPass)
{
    // c1 is the first letter after '<' and c2 the next, which tell the tags apart: "<B>" has c2
    // '>', "<BR>" 'R', "<BODY" 'O'.
    const Char c1 = upper.size() > 1 ? upper[1] : 0;
    const Char c2 = upper.size() > 2 ? upper[2] : 0;
    TFont* font = Canvas->GetFont();
    const bool painting = !measuring;
    auto addStyle = [font](TFontStyle s) { SetFontStyle(font, s, true); };
    switch (c1) {
    case u'A':
        AnchorStart(tag, upper, r, measuring);
        break;
    case u'B':
        if (c2 == u'>') {
            addStyle(fsBold);
        } else if (c2 == u'R') {
            // A break ends the line and puts a carriage return into the stripped text.
            FLineBreak = true;
            StrippedText += u'\r';
        } else if (c2 == u'L') {
            // With BlinkOn false the text is drawn in the starting brush colour.
            if (!BlinkOn)
                font->SetColor(FStartBrushColor);
        } else if (c2 == u'O') {
            BodyTag(upper, measuring);
        }
        break;
    case u'C':
        ControlTag(tag, upper, r, measuring);
        break;
    case u'E':
        if (c2 == u'>')
            M.Error = true;
        break;
    case u'F':
        FontTag(tag, upper, measuring);
        break;
    case u'H':
        if (c2 == u'I') {
            // Highlight colours are set only while painting; a measuring pass needs no colours.
            if (painting) {
                M.Highlight = true;
                FHiSavedText = font->GetColor();
                FHiSavedBk = TextBk();
                font->SetColor(HTMLHighlightTextColor());
                SetTextBk(HTMLHighlightBkColor());
            }
        } else if (c2 == u'R') {
            // A rule ends the line. When painting it is drawn along the text bottom across the
            // line's room, in the COLOR value or black, and the pen colour is put back afterwards.
            FLineBreak = true;
            if (painting) {
                const String col = AttributeValue(upper, u"COLOR");
                TPen* pen = Canvas->GetPen();
                const TColor oldPen = pen->GetColor();
                pen->SetColor(col.empty() ? clBlack : HTMLColor(col));
                Canvas->MoveTo(r.Left, FTextBottom);
                Canvas->LineTo(r.Right, FTextBottom);
                pen->SetColor(oldPen);
            }
        }
        break;
    case u'I':
        if (c2 == u'>')
            addStyle(fsItalic);
        else if (c2 == u'N')
            IndentTag(upper, measuring);
        else if (c2 == u'M')
            PictureTag(tag, upper, r, measuring);
        break;
    case u'J':
        EmojiTag(tag, r, measuring);
        break;
    case u'L':
        if (c2 == u'I')
            ListItemTag(tag, upper, r, measuring, secondPass);
        break;
    case u'O':
    case u'U':
        if (c1 == u'U' && c2 == u'>') {
            addStyle(fsUnderline);
            break;
        }
        // A list opening ends a line that already holds text or width, so the list begins on a
        // line of its own.
        if (c2 == u'L') {
            if (!FLineText.empty() || FWidth > 0)
                FLineBreak = true;
            // The list's level changes once per line, in the pass that
            // follows the line's markup, whether it paints or locates.
            if (secondPass) {
                ++FListLevel;
                FNumbered = c1 == u'O';
                // An ordered list numbers its items from 1; a nested list restarts the number and
                // does not bring the outer number back.
                if (FNumbered)
                    FListNumber = 1;
            }
        }
        break;
    case u'P':
        ParagraphTag(upper, r, measuring, secondPass);
        break;
    case u'R':
        RotationTag(upper);
        break;
    case u'S':
        // "<S>" and "<ST..." strike out, "<SH..." shades, and "<SUB>" and "<SUP>" must match
        // whole. Any other "<SP..." tag takes a "BACKGROUND-COLOR:#" style as its text background.
        if (c2 == u'>' || c2 == u'T') {
            addStyle(fsStrikeOut);
        } else if (c2 == u'H') {
            M.Shadow = true;
        } else if (upper == u"<SUB>") {
            FSubscript = true;
        } else if (upper == u"<SUP>") {
            FSuperscript = true;
        } else if (c2 == u'P') {
            const String style = AttributeValue(upper, u"STYLE");
            TColor c;
            // The 18 characters of "BACKGROUND-COLOR:#" are skipped before the hex digits.
            if (style.starts_with(u"BACKGROUND-COLOR:#") && ReadHexRGB(StringView(style).substr(18), c)) {
                FFontSavedBk = TextBk();
                SetTextBk(c);
            }
        }
        break;
    case u'Z':
        // Text after this tag takes no room until the matching closing tag.
        M.Hidden = true;
        break;
    default:
        break;
    }
}

void THTMLEngine::ClosingTag(const String& upper, const TRect& r, bool measuring, bool secondPass)
{
    // For a closing tag, the letter after the slash and the one after that.
    const Char c1 = upper.size() > 2 ? upper[2] : 0;
    const Char c2 = upper.size() > 3 ? upper[3] : 0;
    TFont* font = Canvas->GetFont();
    const bool painting = !measuring;
    auto removeStyle = [font](TFontStyle s) { SetFontStyle(font, s, false); };
    switch (c1) {
    case u'A':
        AnchorEnd(r, measuring);
        break;
    case u'B':
        // "</B>" ends bold. Any other closing tag beginning "</B" puts the starting text colour
        // back.
        if (c2 == u'>')
            removeStyle(fsBold);
        else
            font->SetColor(FStartTextColor);
        break;
    case u'E':
        M.Error = false;
        break;
    case u'F':
        // Closing a font goes back to the starting face and size, not to a font opened earlier, so
        // nested fonts do not stack.
        font->SetName(FStartFont->GetName());
        font->SetSize(FStartFont->GetSize());
        if (painting && !KeepColors) {
            font->SetColor(FStartTextColor);
            SetTextBk(FFontSavedBk);
        }
        break;
    case u'H':
        // Only a highlight that painting opened is undone; in a measuring pass nothing was set.
        if (M.Highlight) {
            font->SetColor(FHiSavedText);
            SetTextBk(FHiSavedBk);
            M.Highlight = false;
        }
        break;
    case u'I':
        removeStyle(fsItalic);
        break;
    case u'L':
        // Closing a list item ends the line.
        FLineBreak = true;
        break;
    case u'O':
        // The level drops once per line, in the second pass, and never below zero.
        if (secondPass) {
            FListLevel = std::max(0, FListLevel - 1);
            FNumbered = false;
        }
        break;
    case u'P':
        FLineBreak = true;
        if (FParaBk) {
            FParaBk = false;
            if (painting)
                SetTextBk(FParaSavedBk);
        }
        // The lines after the paragraph, painted or located, take the
        // plain alignment and line height again.
        if (secondPass) {
            FAlignment = 0;
            FLineHeightFactor = 1.0;
        }
        break;
    case u'R':
        EndRotation();
        break;
    case u'S':
        if (c2 == u'>' || c2 == u'T') {
            removeStyle(fsStrikeOut);
        } else if (c2 == u'U') {
            FSubscript = FSuperscript = false;
        } else if (c2 == u'P') {
            // The brush gets the saved colour but a clear style, so TextBk reads clNone
            // afterwards.
            Canvas->GetBrush()->SetColor(FFontSavedBk);
            Canvas->GetBrush()->SetStyle(bsClear);
        } else if (c2 == u'H') {
            M.Shadow = false;
        }
        break;
    case u'U':
        // "</UL>" drops a list level in the second pass. With no list open it ends underlining
        // instead, and a measuring pass inside a list does nothing here.
        if (c2 == u'L') {
            if (secondPass && FListLevel > 0)
                --FListLevel;
            else if (FListLevel == 0)
                removeStyle(fsUnderline);
        } else {
            removeStyle(fsUnderline);
        }
        break;
    case u'Z':
        M.Hidden = false;
        break;
    default:
        break;
    }
}

// ---- anchors ----

void THTMLEngine::AnchorStart(const String& tag, const String& upper, const TRect& r, bool measuring)
{
    TFont* font = Canvas->GetFont();
    // Anchors are numbered from one in the order they open. Each painting pass starts from
    // FPaintAnchorCount, so both passes give an anchor the same number.
    const int n = ++AnchorCount;
    M.AnchorNumber = n;
    M.Href = AttributeValue(tag, upper, u"HREF");
    M.Title = AttributeValue(tag, upper, u"TITLE");
    // An anchor without HREF is numbered but cannot be hit.
    M.InAnchor = !M.Href.empty();
    FAnchorRectPending = false;
    // The anchor's start is recorded for a hit rectangle that AnchorEnd may build.
    FAnchorStartWidth = FWidth;
    FAnchorStartTop = r.Top;
    FAnchorStartLine = FLineNumber;
    // The hover font colour takes the place of the anchor colour only under HoverOnlyAnchors, for
    // the hovered anchor.
    const bool hovered = HoverOnlyAnchors && n == HoverAnchor;
    if (!measuring) {
        // Only painting decorates: every anchor, or only the hovered one when HoverOnlyAnchors is
        // set. Underline, background and font colour are saved for AnchorEnd.
        FDecorated = !HoverOnlyAnchors || n == HoverAnchor;
        if (FDecorated) {
            SetFontStyle(font, fsUnderline, true);
            FHoverSavedBk = TextBk();
            FHoverSavedText = font->GetColor();
            if (HoverBkColor != clNone)
                SetTextBk(HoverBkColor);
            if (HoverFontColor != clNone)
                font->SetColor(HoverFontColor);
        }
    }
    // The anchor colour applies in both passes, so measuring uses the same font colour, unless
    // KeepColors is set or the hover colour already applies.
    if (!KeepColors && !(hovered && HoverFontColor != clNone))
        font->SetColor(AnchorColor);
    // The focused anchor starts its rectangle at the pen and the line's top.
    if (!measuring && n == FocusAnchor + 1) {
        FFocusOpen = true;
        FFocusStart = TPoint { FPen, r.Top };
    }
}

void THTMLEngine::AnchorEnd(const TRect& r, bool measuring)
{
    TFont* font = Canvas->GetFont();
    if (!measuring && FDecorated) {
        SetFontStyle(font, fsUnderline, false);
        SetTextBk(FHoverSavedBk);
        font->SetColor(FHoverSavedText);
        FDecorated = false;
    }
    // The text colour goes back to the starting colour, not to the colour before the anchor.
    if (!KeepColors)
        font->SetColor(FStartTextColor);
    // The focus rectangle runs from where the anchor, or its line, began to the pen, one text
    // height above the raised bottom.
    if (!measuring && FFocusOpen && M.AnchorNumber == FocusAnchor + 1) {
        const int bottom = FTextBottom - FRaise;
        DrawFocusRectangle(TRect { FFocusStart.X, bottom - GHHeight(), FPen, bottom });
        FFocusOpen = false;
    }
    // In a measuring pass, an anchor whose text was hit records its rectangle: from its start when
    // it began on this line, otherwise from the line's left, up to the current width and the text
    // bottom.
    if (measuring && FAnchorRectPending) {
        const bool sameLine = FAnchorStartLine == FLineNumber;
        HitAnchorRect = TRect { sameLine ? r.Left + FAnchorStartWidth : r.Left, sameLine ? FAnchorStartTop : r.Top,
            r.Left + FWidth, FTextBottom };
        HitAnchorIndex = M.AnchorNumber;
        FAnchorRectPending = false;
    }
    M.InAnchor = false;
}

// ---- fonts, body, paragraphs ----

void THTMLEngine::FontTag(const String& tag, const String& upper, bool measuring)
{
    TFont* font = Canvas->GetFont();
    const String face = AttributeValue(upper, u"FACE");
    if (!face.empty())
        font->SetName(face);
    // The leading blank keeps BGCOLOR from matching as COLOR.
    if (upper.find(u" COLOR") != String::npos && !KeepColors)
        font->SetColor(HTMLColor(AttributeValue(tag, upper, u" COLOR")));
    // The font background is set only while painting; the old one is saved for the closing tag.
    if (!measuring && !KeepColors && upper.find(u"BGCOLOR") != String::npos) {
        FFontSavedBk = TextBk();
        SetTextBk(HTMLColor(AttributeValue(tag, upper, u"BGCOLOR")));
    }
    int size = 0;
    // "FONT-SIZE:12PT" in STYLE gives 12: the number is read between the 10-character prefix and
    // "PT".
    if (upper.find(u"STYLE") != String::npos) {
        const String style = AttributeValue(upper, u"STYLE");
        const std::size_t pt = style.find(u"PT");
        if (style.starts_with(u"FONT-SIZE:") && pt != String::npos && pt >= 10)
            ReadAttributeNumber(Trim(StringView(style).substr(10, pt - 10)), size);
    } else if (const std::size_t p = upper.find(u"SIZE"); p != String::npos) {
        std::size_t eq = upper.find(u'=', p);
        if (eq != String::npos) {
            ++eq;
            if (eq < upper.size() && upper[eq] == u'"')
                ++eq;
            ReadAttributeNumber(StringView(upper).substr(eq), size);
            static constexpr int Sizes[] = { 8, 10, 12, 14, 16 };
            if (size >= 1 && size <= 5)
                size = Sizes[size - 1];
        }
    }
    // A size of zero or below would make a font without glyphs.
    if (size > 0)
        font->SetSize(std::min(size, 1000));
}

// The value after `name` and one more character (an opening quote skipped),
// cut at the first semicolon, apostrophe or double quote.
String BodyStyleValue(const String& upper, StringView name)
{
    // For "FONT-SIZE:12PT;" the value starts after the colon, one character past the name, and
    // gives "12PT".
    const std::size_t p = upper.find(name);
    if (p == String::npos)
        return {};
    std::size_t from = p + name.size() + 1;
    if (from < upper.size() && upper[from] == u'"')
        ++from;
    if (from >= upper.size())
        return {};
    const std::size_t end = upper.find_first_of(u";'\"", from);
    return upper.substr(from, end == String::npos ? String::npos : end - from);
}

void THTMLEngine::BodyTag(const String& upper, bool measuring)
{
    TFont* font = Canvas->GetFont();
    const String family = BodyStyleValue(upper, u"FONT-FAMILY");
    if (!family.empty())
        font->SetName(family);
    String size = BodyStyleValue(upper, u"FONT-SIZE");
    // A "PT" suffix is cut, so "12PT" reads as 12.
    if (size.find(u"PT") != String::npos && size.size() >= 2)
        size.resize(size.size() - 2);
    int pt = 0;
    if (!size.empty() && ReadAttributeNumber(size, pt) && pt > 0)
        font->SetSize(std::min(pt, 1000));
    const String style = BodyStyleValue(upper, u"FONT-STYLE");
    // BOLD or ITALIC replaces the whole style set instead of adding to it.
    if (style == u"BOLD")
        font->SetStyle(TFontStyles { fsBold });
    else if (style == u"ITALIC")
        font->SetStyle(TFontStyles { fsItalic });
    // Background pictures and colours are only painted.
    if (measuring)
        return;
    // The BACKGROUND picture is tiled at its natural size across the whole call rectangle. The
    // device context's clip is saved, narrowed to that rectangle and restored.
    const String background = AttributeValue(upper, u"BACKGROUND");
    if (!background.empty()) {
        const TResolvedPicture pic = ResolvePicture(background, false);
        if (pic.Source == TPictureSource::Graphic && pic.Width > 0 && pic.Height > 0) {
            HDC dc = Canvas->GetHandle();
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
            for (int y = R.Top; y < R.Bottom; y += pic.Height)
                for (int x = R.Left; x < R.Right; x += pic.Width)
                    Canvas->StretchDraw(TRect { x, y, x + pic.Width, y + pic.Height }, pic.Graphic);
            RestoreDC(dc, saved);
        }
    }
    // After "CL", a name is looked up in lower case with everything up to "cl" removed, so "CLRED"
    // looks up "red". A value starting with '#' is read by ReadHexRGB.
    if (upper.find(u"BGCOLOR") != String::npos) {
        const String value = AttributeValue(upper, u"BGCOLOR");
        TColor c;
        if (value.find(u"CL") != String::npos) {
            String name = StrLower(value);
            name.erase(0, name.find(u"cl") + 2);
            if (LookupHTMLColorName(name, c))
                SetTextBk(c);
        } else if (value.starts_with(u'#') && ReadHexRGB(StringView(value).substr(1), c)) {
            SetTextBk(c);
        }
        // The whole call rectangle is then filled with the brush colour: the new colour when one
        // was read, otherwise whatever the brush held. A clear brush reads clNone and fills
        // nothing.
        const TColor fill = Canvas->GetBrush()->GetColor();
        if (fill != clNone) {
            Canvas->GetPen()->SetColor(fill);
            Canvas->GetBrush()->SetColor(fill);
            Canvas->Rectangle(R);
            SetTextBk(TextBk());
        }
    }
}

double ParseLineHeightFactor(String value)
{
    // A comma is taken as the decimal point: "1,5" gives 1.5.
    std::replace(value.begin(), value.end(), u',', u'.');
    value = Trim(value);
    double whole = 0, frac = 0, scale = 1;
    bool dot = false, any = false;
    // Any character besides the digits and one dot gives 1.0, so "1.5.2" and "150%" fall back to
    // single spacing.
    for (Char c : value) {
        if (c == u'.' && !dot) {
            dot = true;
        } else if (c >= u'0' && c <= u'9') {
            any = true;
            if (dot)
                frac += (c - u'0') * (scale /= 10);
            else
                whole = std::min(whole * 10 + (c - u'0'), 1e6);
        } else {
            return 1.0;
        }
    }
    const double f = whole + frac;
    // Zero and nonsense give single spacing; huge factors are capped so that
    // a line height stays a sane number of pixels.
    return (!any || f <= 0) ? 1.0 : std::min(f, 100.0);
}

void THTMLEngine::ParagraphTag(const String& upper, const TRect& r, bool measuring, bool secondPass)
{
    // The words are tested in this order, so a value holding several ends on the last match:
    // CENTER wins over LEFT and RIGHT.
    if (upper.find(u"ALIGN") != String::npos) {
        const String align = AttributeValue(upper, u"ALIGN");
        if (align.find(u"RIGHT") != String::npos)
            FAlignment = 1;
        if (align.find(u"LEFT") != String::npos)
            FAlignment = 0;
        if (align.find(u"CENTER") != String::npos)
            FAlignment = 2;
    }
    if (upper.find(u"INDENT") != String::npos) {
        int n = 0;
        ReadAttributeNumber(AttributeValue(upper, u"INDENT"), n);
        // The indent is clamped so that adding it to a line's left cannot overflow.
        FIndent = std::clamp(n, -100000, 100000);
    }
    if (upper.find(u"LINE-HEIGHT") != String::npos)
        FLineHeightFactor = ParseLineHeightFactor(AttributeValue(upper, u"LINE-HEIGHT"));
    // A floating paragraph is recorded only in the measuring pass, with the line's left and top
    // for the next line to return to.
    if (upper.find(u"FLOAT") != String::npos && !secondPass) {
        const String f = AttributeValue(upper, u"FLOAT");
        FFloatPara = f == u"LEFT" ? 1 : f == u"RIGHT" ? 2 : 0;
        FFloatParaLeft = r.Left;
        FFloatParaTop = r.Top;
    }
    // The old background is saved only for the first paragraph colour, so a later colour still
    // returns to the one before the first.
    if (!measuring && upper.find(u"BGCOLOR") != String::npos) {
        const TColor c = HTMLColor(AttributeValue(upper, u"BGCOLOR"));
        if (!FParaBk)
            FParaSavedBk = TextBk();
        Canvas->GetPen()->SetColor(c);
        Canvas->GetBrush()->SetColor(c);
        Canvas->Rectangle(R.Left, r.Top, R.Right, FTextBottom);
        SetTextBk(c);
        FParaBk = true;
    }
}

// ---- pictures ----

TResolvedPicture THTMLEngine::ResolvePicture(const String& source, bool allowIndex)
{
    TResolvedPicture pic;
    const String upper = StrUpper(source);
    // "IDX:n" takes entry n of Images when the list exists and has that entry; otherwise the
    // source stays None.
    if (allowIndex && upper.starts_with(u"IDX:")) {
        int n = -1;
        ReadAttributeNumber(StringView(upper).substr(4), n);
        if (Images && n >= 0 && n < Images->GetCount()) {
            pic.Source = TPictureSource::ImageList;
            pic.List = Images;
            pic.ImageIndex = n;
            pic.Width = Images->GetWidth();
            pic.Height = Images->GetHeight();
        }
    }
    // A small or large icon of the system image list: by its index, or the
    // icon of a file, a folder or a kind of file named by a path.
    if (upper.starts_with(u"SSYS:") || upper.starts_with(u"LSYS:")) {
        // 'L' selects the large list, 'S' the small one.
        TCustomImageList* list = SystemImageList(upper[0] == u'L');
        // The rest is taken from the original source, keeping the letter case of a path.
        const String rest = source.substr(5);
        int n = -1;
        // A number is taken as an index; anything else as a path whose icon index is looked up.
        if (!ReadAttributeNumber(rest, n))
            n = SystemIconIndex(rest);
        if (n >= 0 && n < list->GetCount()) {
            pic.Source = TPictureSource::ImageList;
            pic.List = list;
            pic.ImageIndex = n;
            pic.Width = list->GetWidth();
            pic.Height = list->GetHeight();
        }
    }
    // A name without ':' is looked up in the picture container. An address with "://" is looked up
    // in the cache; when missing, it is added to the cache, loaded with asynchronous loading off,
    // and looked up again.
    TGraphic* graphic = nullptr;
    if (source.find(u':') == String::npos && PictureContainer)
        graphic = PictureContainer->FindPicture(source);
    if (source.find(u"://") != String::npos && PictureCache) {
        graphic = PictureCache->FindPicture(source);
        if (!graphic) {
            THTMLPicture* p = PictureCache->AddPicture();
            p->SetAsynch(false);
            p->LoadFromURL(source);
            graphic = PictureCache->FindPicture(source);
        }
    }
    // A graphic that was found replaces any image-list result; an empty graphic is ignored.
    if (graphic && !graphic->Empty()) {
        pic.Source = TPictureSource::Graphic;
        pic.Graphic = graphic;
        pic.Width = graphic->GetWidth();
        pic.Height = graphic->GetHeight();
        // A cache picture gives its size by GetMaxWidth and GetMaxHeight instead.
        if (auto* hp = dynamic_cast<THTMLPicture*>(graphic)) {
            pic.Width = hp->GetMaxWidth();
            pic.Height = hp->GetMaxHeight();
        }
    }
    return pic;
}

void THTMLEngine::DrawPicture(const TResolvedPicture& pic, const TRect& box, bool explicitSize)
{
    if (pic.Source == TPictureSource::ImageList) {
        // On screen the list draws the entry at its own size. When printing, the entry is copied
        // into a bitmap and stretched by PrintFactor: a 16-pixel icon at 4.0 covers 64.
        if (!Printing) {
            pic.List->Draw(Canvas, box.Left, box.Top, pic.ImageIndex);
            return;
        }
        TBitmap copy;
        if (pic.List->GetBitmap(pic.ImageIndex, &copy)) {
            const TRect r { box.Left, box.Top, box.Left + RoundToInt(pic.Width * PrintFactor),
                box.Top + RoundToInt(pic.Height * PrintFactor) };
            Canvas->StretchDraw(r, &copy);
        }
        return;
    }
    auto* hp = dynamic_cast<THTMLPicture*>(pic.Graphic);
    if (hp && explicitSize)
        hp->SetStretch(true);
    // A picture with several frames, shown at natural size: its whole area is first filled with
    // the starting brush colour, then the current frame is drawn at its frame offset.
    if (hp && !explicitSize && hp->GetFrameCount() > 1) {
        TPen* pen = Canvas->GetPen();
        TBrush* brush = Canvas->GetBrush();
        const TColor oldPen = pen->GetColor();
        const TColor oldBrush = TextBk();
        pen->SetColor(FStartBrushColor);
        brush->SetColor(FStartBrushColor);
        Canvas->Rectangle(box.Left, box.Top, box.Left + hp->GetMaxWidth(), box.Top + hp->GetMaxHeight());
        pen->SetColor(oldPen);
        SetTextBk(oldBrush);
        const int x = box.Left + hp->GetFrameXPos(), y = box.Top + hp->GetFrameYPos();
        Canvas->StretchDraw(TRect { x, y, x + box.Right - box.Left, y + box.Bottom - box.Top }, hp);
        return;
    }
    Canvas->StretchDraw(box, pic.Graphic);
}

void THTMLEngine::PictureTag(const String& tag, const String& upper, const TRect& r, bool measuring)
{
    const int number = ++FPictures;
    // Addresses keep their letter case: file names on this platform are
    // case-sensitive, and container names are compared without case anyway.
    String source = AttributeValue(tag, upper, u"SRC");
    const String alt = AttributeValue(tag, upper, u"ALT");
    // Once this picture has been hit, it is shown from its ALT source.
    if (FHitPicture == number && !alt.empty())
        source = alt;
    const TResolvedPicture pic = ResolvePicture(source, true);
    int w = pic.Width, h = pic.Height;
    bool explicitSize = false;
    // Only graphics follow WIDTH and HEIGHT. One given alone keeps the aspect ratio: a 100×50
    // picture with WIDTH=200 at scale 1 becomes 200×100. Image-list entries keep the list's size.
    if (pic.Source == TPictureSource::Graphic) {
        int wv = 0, hv = 0;
        const bool hasW = upper.find(u"WIDTH") != String::npos;
        const bool hasH = upper.find(u"HEIGHT") != String::npos;
        if (hasW)
            ReadAttributeNumber(AttributeValue(upper, u"WIDTH"), wv);
        if (hasH)
            ReadAttributeNumber(AttributeValue(upper, u"HEIGHT"), hv);
        wv = std::clamp(wv, 0, 100000);
        hv = std::clamp(hv, 0, 100000);
        explicitSize = hasW || hasH;
        if (hasW && hasH) {
            w = RoundToInt(wv * DPIScale);
            h = RoundToInt(hv * DPIScale);
        } else if (hasW) {
            w = RoundToInt(wv * DPIScale);
            h = pic.Width > 0 ? RoundToInt(double(pic.Height) * w / pic.Width) : 0;
        } else if (hasH) {
            h = RoundToInt(hv * DPIScale);
            w = pic.Height > 0 ? RoundToInt(double(pic.Width) * h / pic.Height) : 0;
        } else {
            w = RoundToInt(pic.Width * DPIScale);
            h = RoundToInt(pic.Height * DPIScale);
        }
    }
    // A source that resolves to nothing takes two pixels and is not drawn.
    if (pic.Source == TPictureSource::None) {
        FWidth += 2;
        FPen += 2;
        return;
    }
    const int lineWidth = r.Right - r.Left;
    // A picture that would run past the line, but would fit an empty one, stops the line. A
    // picture wider than the line is placed anyway.
    if (FWidth + w > lineWidth && w < lineWidth) {
        // The picture starts the next line; it is counted there again.
        --FPictures;
        FStop = true;
        return;
    }
    const int left = ItemLeft(r);
    // Pictures are hit only inside an anchor with HREF, strictly inside the picture's box.
    if (M.InAnchor && X > left && X < left + w && Y > r.Top && Y < r.Top + h) {
        HitAnchor = M.Href;
        HitAnchorTitle = M.Title;
        FHitPicture = number;
        FPassItemHit = true;
    }
    FLineHeight = std::max(FLineHeight, h);
    const int gh = GHHeight();
    // TOP raises the text by the picture's extra height and MIDDLE by half of it: a 40-pixel
    // picture beside 16-pixel text raises it 24 or 12.
    if (upper.find(u"ALIGN") != String::npos) {
        if (upper.find(u"\"TOP") != String::npos)
            FRaise = std::max(0, FLineHeight - gh);
        else if (upper.find(u"\"MIDDLE") != String::npos)
            FRaise = std::max(0, FLineHeight - gh) / 2;
    }
    // WRAP keeps the line at text height and drops any raise.
    if (upper.find(u"WRAP") != String::npos) {
        FLineHeight = gh;
        FRaise = 0;
    }
    // A floating picture narrows the following lines by its width plus 2, on its side, for its
    // height.
    const String floating = AttributeValue(upper, u"FLOAT");
    if (floating == u"LEFT" || floating == u"RIGHT") {
        FRaise = std::max(0, FLineHeight - gh);
        if (floating == u"LEFT")
            FFloatLeft = w + 2;
        else
            FFloatRight = w + 2;
        FFloatBottom = h;
    }
    if (!measuring)
        DrawPicture(pic, TRect { FPen, r.Top, FPen + w, r.Top + h }, explicitSize);
    if (floating == u"LEFT" || floating == u"RIGHT") {
        if (!measuring)
            FLineHeight = gh;
        if (floating == u"RIGHT")
            FWidth = R.Right;
    }
    // Two pixels of gap after every picture.
    FWidth += w + 2;
    FPen += w + 2;
}

// ---- lists ----

void THTMLEngine::ListItemTag(const String& tag, const String& upper, const TRect& r, bool measuring, bool secondPass)
{
    // Only one item per line: a second item stops the line and begins the next.
    if (FListItemOnLine) {
        FStop = true;
        return;
    }
    FListItemOnLine = true;
    const int penBefore = FPen;
    // The width grows by the whole indent for the level, while the pen stops one indent short,
    // where the bullet stands: level 2 adds 24 to the width and 12 to the pen.
    FWidth += FListLevel * ListIndent;
    FPen += FListLevel * ListIndent - ListIndent;
    // The pass that follows the line's markup places the bullet, whether it
    // paints or locates: a number or a picture wider than the indent moves
    // the rest of the line along by what it takes beyond it.
    const bool painting = !measuring;
    int beyondIndent = 0;
    if (secondPass && !M.Hidden) {
        TFont* font = Canvas->GetFont();
        const String type = AttributeValue(upper, u"TYPE");
        const String colorValue = AttributeValue(upper, u"COLOR");
        const TColor color = colorValue.empty() ? font->GetColor() : HTMLColor(colorValue);
        // Square and circle bullets are 8-pixel marks at the pen, 2 pixels below the line's top,
        // in the COLOR value or the font colour.
        if ((type == u"SQUARE" || type == u"CIRCLE") && painting) {
            TPen* pen = Canvas->GetPen();
            const TColor oldPen = pen->GetColor();
            const TColor oldBk = TextBk();
            pen->SetColor(color);
            Canvas->GetBrush()->SetColor(color);
            const TRect b { FPen, r.Top + 2, FPen + 8, r.Top + 10 };
            if (type == u"SQUARE")
                Canvas->Rectangle(b);
            else
                Canvas->Ellipse(b);
            pen->SetColor(oldPen);
            SetTextBk(oldBk);
        } else if (type == u"IMAGE") {
            // An image bullet comes from the NAME source and is drawn at its natural size.
            const TResolvedPicture pic = ResolvePicture(AttributeValue(tag, upper, u"NAME"), false);
            if (pic.Source == TPictureSource::Graphic) {
                if (painting)
                    Canvas->StretchDraw(
                        TRect { FPen, r.Top + 2, FPen + pic.Width, r.Top + 2 + pic.Height }, pic.Graphic);
                if (pic.Width > ListIndent)
                    beyondIndent = pic.Width - ListIndent;
            }
        } else if (type.empty()) {
            const TFontName oldName = font->GetName();
            const TColor oldColor = font->GetColor();
            font->SetName(u"Symbol");
            if (!colorValue.empty())
                font->SetColor(color);
            String bullet;
            if (FNumbered) {
                bullet = IntToStr(FListNumber++) + u". ";
            } else {
                bullet = (FListLevel % 2 == 1) ? String(u"\u00B7") : String(u"o");
            }
            if (painting)
                Canvas->TextOut(FPen, r.Top, bullet);
            // A number narrower than the indent gives a negative amount and pulls the text in.
            if (FNumbered)
                beyondIndent = Canvas->TextWidth(bullet) - ListIndent;
            font->SetName(oldName);
            font->SetColor(oldColor);
        }
        // After a typed bullet the text background is left clear.
        if (!type.empty() && painting)
            SetTextBk(clNone);
    }
    // The pen moves past the bullet: the indent it was short, plus any overflow.
    FPen += beyondIndent + ListIndent;
    // A locating pass places the line's pieces by its width counter.
    if (measuring)
        FWidth += beyondIndent;
    if (secondPass && RtlFromLineStart()) {
        // The line's right end came from its first measuring pass, which gave
        // the item the list level before this line's list tags and no room
        // for a number or picture bullet: move it by what the item really
        // takes.
        FRtlRight = std::min(r.Right, FRtlRight + (FPen - penBefore) - FPaintListLevel * ListIndent);
    }
}

// ---- form controls ----

void THTMLEngine::ControlTag(const String& tag, const String& upper, const TRect& r, bool measuring)
{
    // A control tag without WIDTH= is ignored.
    const String widthValue = AttributeValue(upper, u"WIDTH=");
    if (widthValue.empty())
        return;
    const String type = AttributeValue(upper, u"TYPE=");
    const String id = AttributeValue(tag, upper, u"ID=");
    // The text preparation doubled every ampersand for prefix drawing; the
    // value the control reports and shows is the one the markup holds.
    const String value = ReplaceAll(UnescapeHTMLText(AttributeValue(tag, upper, u"VALUE="), true), u"&&", u"&");
    // The height is 25 unless HEIGHT= gives a number.
    int wv = 0, hv = 25;
    ReadAttributeNumber(widthValue, wv);
    wv = std::clamp(wv, 0, 100000);
    int h = 0;
    if (ReadAttributeNumber(AttributeValue(upper, u"HEIGHT="), h))
        hv = std::clamp(h, 0, 100000);
    const float s = DPIScale;
    const int W = RoundToInt(wv * s), H = RoundToInt(hv * s);
    const int b = FTextBottom;
    const bool checkLike = type == u"CHECK" || type == u"RADIO";
    // The line height becomes 16 for check boxes and radios and 23 for other controls, scaled. A
    // control taller than 25 makes it its own height less 2: HEIGHT=40 at scale 1 gives 38.
    FLineHeight = RoundToInt((checkLike ? 16 : 23) * s);
    if (H > RoundToInt(25 * s))
        FLineHeight = H - 2;
    // Edits take one text line plus 10, check boxes and radios a 16-pixel square, and buttons 24;
    // other types take W by H.
    int boxW = W, boxH = H;
    if (type == u"EDIT" || type == u"PASSWORD" || type == u"MASK")
        boxH = GHHeight() + 10;
    else if (checkLike)
        boxW = boxH = RoundToInt(16 * s);
    else if (type == u"BUTTON")
        boxH = RoundToInt(24 * s);
    if (!measuring)
        DrawControl(type, value, id, W, H, b, FLineHeight, boxW, boxH);
    // The hit box: buttons and combos are 25 high, and check boxes and radios are 16 wide times
    // PrintFactor.
    if (type == u"BUTTON" || type == u"COMBO")
        boxH = RoundToInt(25 * s);
    if (checkLike) {
        boxW = RoundToInt(16 * s * PrintFactor);
        boxH = RoundToInt(16 * s);
    }
    const int left = ItemLeft(r);
    const bool onIt = X > left && X < left + boxW && Y > r.Top && Y < r.Top + boxH;
    // A locating call reports the control whose ID equals LocateID even when the point is not on
    // it.
    if (onIt || (LocateOnly && id == LocateID)) {
        HitAnchor = u"ctrl";
        FHitPicture = FPictures;
        ControlRect = TRect { left, r.Top, left + boxW, r.Top + boxH };
        ControlValue = value;
        ControlID = id;
        ControlType = type;
        FPassItemHit = true;
    }
    const int lineWidth = r.Right - r.Left;
    // The same rule as for pictures: too wide for the rest of the line but not for a whole line
    // stops it.
    if (FWidth + boxW > lineWidth && boxW < lineWidth) {
        FStop = true;
        return;
    }
    FWidth += boxW;
    FPen += boxW;
    // The line grows to the control's box.
    FLineHeight = std::max(FLineHeight, boxH);
}

void THTMLEngine::DrawControl(const String& type, const String& value, const String& id, int W, int H, int b,
    int lineHeight, int& boxW, int& boxH)
{
    const float s = DPIScale;
    const int x = FPen;
    // Whether the point lies over the box, shifted two pixels left and up from the pen and the
    // bottom.
    const bool hot = X > x - 2 && X < x - 2 + boxW && Y > b - boxH - 2 && Y < b - 2;
    TPen* pen = Canvas->GetPen();
    const TColor oldPen = pen->GetColor();
    const TColor oldBk = TextBk();
    pen->SetColor(Themed() ? TColor(0xB99D7F) : TColor(0x808080));
    // Draws one themed part and reports whether a theme could be opened; on false the caller draws
    // a classic frame instead.
    auto themedPart = [&](const char16_t* cls, int part, int state, const TRect& rc) {
        HTHEME theme = OpenThemeData(ThemeWindow, cls);
        if (!theme)
            return false;
        const RECT rr = rc;
        DrawThemeBackground(theme, Canvas->GetHandle(), part, state, &rr, nullptr);
        CloseThemeData(theme);
        return true;
    };
    auto frame = [&](TRect rc, UINT kind, UINT state) {
        RECT rr = rc;
        DrawFrameControl(Canvas->GetHandle(), &rr, kind, state);
    };
    auto text = [&](TRect rc, const String& t, UINT flags) {
        SetTextBk(clNone);
        DrawTextIn(rc, t, flags | DT_SINGLELINE | DT_NOPREFIX);
    };
    // "TRUE", in any case, checks a box or radio.
    const bool checked = StrUpper(value) == u"TRUE";
    if (type == u"EDIT" || type == u"PASSWORD" || type == u"MASK") {
        Canvas->GetBrush()->SetColor(clWhite);
        Canvas->Rectangle(x, b - lineHeight + 4, x + W, b + 2);
        // A password shows one star per character of its value.
        const String shown = type == u"PASSWORD" ? String(value.size(), u'*') : value;
        text(TRect { x + 2, b - lineHeight + 4, x + W, b }, shown, DT_VCENTER);
    } else if (type == u"COMBO") {
        // The drop-down button is 18 pixels, scaled, at the combo's right.
        const int button = RoundToInt(18 * s);
        Canvas->GetBrush()->SetColor(clWhite);
        Canvas->Rectangle(x, b - lineHeight + 4, x + W, b + 1);
        text(TRect { x + 4, b - lineHeight + 4, x + W - button, b }, value, DT_VCENTER);
        const TRect br { x + W - button, b - lineHeight + 5, x + W - 1, b + 1 };
        if (!(Themed() && themedPart(u"combobox", 1, hot ? 2 : 1, br)))
            frame(br, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    } else if (type == u"CHECK") {
        const TRect br { x + 2, b - boxH + 1, x + boxH - 1, b };
        if (!(Themed() && themedPart(u"button", 3, checked ? 5 : 1, br)))
            frame(br, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? UINT(DFCS_CHECKED) : 0u));
    } else if (type == u"RADIO") {
        const TRect br { x + 2, b - RoundToInt(14 * s), x + RoundToInt(14 * s), b };
        if (!(Themed() && themedPart(u"button", 2, checked ? 5 : 1, br)))
            frame(br, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_FLAT | (checked ? UINT(DFCS_CHECKED) : 0u));
    } else if (type == u"BUTTON") {
        // The button counts as down only when it is the pressed control named by DownControlID.
        const bool down = ControlDown && DownControlID == id;
        const TRect br { x + 2, b - H, x + W - 2, b };
        if (!(Themed() && themedPart(u"button", 1, down ? 3 : hot ? 2 : 1, br)))
            frame(br, DFC_BUTTON, DFCS_BUTTONPUSH | (hot && down ? UINT(DFCS_PUSHED) : 0u));
        text(TRect { br.Left + 2, br.Top + 2, br.Right - 2, br.Bottom - 2 }, value, DT_CENTER | DT_VCENTER);
    }
    (void)boxW;
    // Pen colour and text background go back to what they were before the control.
    pen->SetColor(oldPen);
    SetTextBk(oldBk);
}

// ---- indent, emoji, rotation ----

void THTMLEngine::IndentTag(const String& upper, bool measuring)
{
    // The number between the first two double quotes after the first 'X' is taken: '<IND X="20">'
    // gives 20.
    const std::size_t x = upper.find(u'X');
    if (x == String::npos)
        return;
    const std::size_t q1 = upper.find(u'"', x + 2);
    const std::size_t q2 = q1 == String::npos ? String::npos : upper.find(u'"', q1 + 1);
    if (q2 == String::npos)
        return;
    int n = 0;
    if (!ReadAttributeNumber(StringView(upper).substr(q1 + 1, q2 - q1 - 1), n))
        return;
    n = std::clamp(n, -100000, 100000);
    int d;
    // When printing, the measuring pass scales by three times the print factor and painting by the
    // factor alone; on screen the value is scaled by DPIScale.
    if (Printing)
        d = RoundToInt((measuring ? 3.0 : 1.0) * n * PrintFactor);
    else
        d = RoundToInt(n * DPIScale);
    // The pen jumps to the call's left plus the indent, not the line's; the width counter only
    // grows to it and never shrinks.
    FPen = R.Left + d;
    if (!Printing || measuring)
        FWidth = std::max(FWidth, d);
}

// Colour emoji have no renderer of their own here: the characters are drawn
// as text in the emoji family (the font configuration picks a colour font
// where one is installed), in the box and size colour emoji would take.
void THTMLEngine::EmojiTag(const String& tag, const TRect& r, bool measuring)
{
    // Hidden emoji take no room.
    if (M.Hidden)
        return;
    if (!measuring && tag.size() > 5) {
        // The characters between the tag name and '>': "<J ab>" shows "ab".
        const String emoji = Trim(StringView(tag).substr(3, tag.size() - 4));
        TFont* font = Canvas->GetFont();
        TFont saved;
        saved.Assign(font);
        // Points to pixels at 96 per inch: 12 points gives 16. The negative height asks for that
        // character height.
        const int px = RoundToInt(font->GetSize() * 96.0 / 72.0);
        font->SetName(u"Segoe UI Emoji");
        font->SetStyle(TFontStyles {});
        font->SetHeight(-std::abs(px));
        font->SetColor(clBlack);
        const TColor oldBk = TextBk();
        SetTextBk(clNone);
        // The box is 100 pixels each way from the pen, 2 pixels above the line's top.
        TRect box { FPen, r.Top - 2, FPen + 100, r.Top + 100 };
        DrawTextIn(box, emoji, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SetTextBk(oldBk);
        font->Assign(&saved);
    }
    // Each emoji moves the pen by one text height in both passes, but not the width counter.
    FPen += GHHeight();
}

void THTMLEngine::RotationTag(const String& upper)
{
    // The angle is the attribute at the first 'A'. Escapement is in tenths of a degree: 90 gives
    // 900, and 450 gives 900 too, while -90 keeps its sign and gives -900.
    const std::size_t a = upper.find(u'A');
    if (a == String::npos)
        return;
    int deg = 0;
    ReadAttributeNumber(AttributeValue(upper, upper, u"A", a), deg);
    // Any earlier rotation is ended first, so at most one rotated font exists.
    EndRotation();
    LOGFONTW lf = Canvas->GetFont()->GetLogFont();
    lf.lfEscapement = lf.lfOrientation = LONG((std::int64_t(deg) % 360) * 10);
    FRotatedFont = CreateFontIndirect(&lf);
    if (!FRotatedFont)
        return;
    Canvas->TextHeight(u"");
    // Selected directly into the device context; the canvas's font object still describes the
    // unrotated font.
    SelectObject(Canvas->GetHandle(), FRotatedFont);
}

void THTMLEngine::EndRotation()
{
    if (!FRotatedFont)
        return;
    // The canvas's own font handle is selected first, so the rotated font is no longer in use when
    // it is deleted.
    SelectObject(Canvas->GetHandle(), Canvas->GetFont()->GetHandle());
    DeleteObject(FRotatedFont);
    FRotatedFont = nullptr;
}

// ---- small drawing helpers ----

void THTMLEngine::DrawErrorZigzag(int left, int right, int bottom)
{
    TPen* pen = Canvas->GetPen();
    const TColor oldColor = pen->GetColor();
    const int oldWidth = pen->GetWidth();
    pen->SetColor(TColor(0x0000FF));
    pen->SetWidth(1);
    // Starts at an even x and steps two pixels at a time, moving two pixels up or down. The phase
    // comes from x mod 4, so neighbouring pieces join into one pattern: left 7 starts at 6 with
    // the offset 0.
    int x = left / 2 * 2;
    int offset = x % 4 == 0 ? 2 : 0;
    Canvas->MoveTo(x, bottom - 1 + offset);
    while (x < right) {
        offset = offset == 0 ? 2 : 0;
        Canvas->LineTo(x + 2, bottom - 1 + offset);
        x += 2;
    }
    // The pen's colour and width go back to what they were.
    pen->SetColor(oldColor);
    pen->SetWidth(oldWidth);
}

void THTMLEngine::DrawFocusRectangle(TRect r)
{
    // Widened one pixel on each side.
    r.Left -= 1;
    r.Right += 1;
    Canvas->DrawFocusRect(r);
}

// clNone means no background, so the brush style becomes clear; any other value sets only the
// colour.
void THTMLEngine::SetTextBk(TColor c)
{
    TBrush* brush = Canvas->GetBrush();
    brush->SetColor(c);
    if (c == clNone)
        brush->SetStyle(bsClear);
}

// A clear brush reads as clNone, matching SetTextBk.
TColor THTMLEngine::TextBk() const
{
    const TBrush* brush = Canvas->GetBrush();
    return brush->GetStyle() == bsClear ? clNone : brush->GetColor();
}

int THTMLEngine::DrawTextIn(TRect& r, const String& s, UINT flags)
{
    // A piece that starts past the end of its line has no room there: it is
    // clipped away where it is, not drawn back inside the line, and measured
    // from there.
    if (r.Left > r.Right)
        r.Left = r.Right;
    String copy = s;
    Canvas->TextRect(r, copy, FlagsToTextFormat(flags));
    // Returns the height of r after the call; with DT_CALCRECT the rectangle has been set to the
    // text's extent.
    return r.Bottom - r.Top;
}

} // namespace

// Reports the version check made once at start-up.
bool IsWinXPOrLater() { return WinXPOrLater; }

// Copies the parameters into one engine, runs it when a canvas is given, and copies every output
// back. Without a canvas the outputs are the engine's defaults.
bool DrawHTMLText(TCanvas* Canvas, const String& Markup, const TRect& Rect, TCustomImageList* Images, int X, int Y,
    int FocusAnchor, int HoverAnchor, int ShadowOffset, bool LocateOnly, bool MeasureOnly, bool Printing,
    bool KeepColors, bool BlinkOn, bool HoverOnlyAnchors, bool WordWrap, bool ControlDown,
    const String& DownControlID, double PrintFactor, TColor AnchorColor, TColor HoverBkColor, TColor HoverFontColor,
    TColor ShadowColor, String& HitAnchor, String& StrippedText, String& FocusAnchorHref, String& HitAnchorTitle,
    int& XSize, int& YSize, int& AnchorCount, int& HitAnchorIndex, TRect& HitAnchorRect, TRect& ControlRect,
    String& ControlID, String& ControlValue, String& ControlType, THTMLPictureCache* PictureCache,
    TPictureContainer* PictureContainer, HWND ThemeWindow, float DPIScale, int BiDiMode)
{
    THTMLEngine e;
    e.Canvas = Canvas;
    e.Images = Images;
    e.X = X;
    e.Y = Y;
    e.FocusAnchor = FocusAnchor;
    e.HoverAnchor = HoverAnchor;
    e.ShadowOffset = ShadowOffset;
    e.LocateOnly = LocateOnly;
    e.MeasureOnly = MeasureOnly;
    e.Printing = Printing;
    e.KeepColors = KeepColors;
    e.BlinkOn = BlinkOn;
    e.HoverOnlyAnchors = HoverOnlyAnchors;
    e.WordWrap = WordWrap;
    e.ControlDown = ControlDown;
    e.DownControlID = DownControlID;
    // A factor that is not finite becomes 1; Run then raises anything below 1.
    e.PrintFactor = std::isfinite(PrintFactor) ? PrintFactor : 1.0;
    e.AnchorColor = AnchorColor;
    e.HoverBkColor = HoverBkColor;
    e.HoverFontColor = HoverFontColor;
    e.ShadowColor = ShadowColor;
    e.PictureCache = PictureCache;
    e.PictureContainer = PictureContainer;
    e.ThemeWindow = ThemeWindow;
    e.DPIScale = std::isfinite(DPIScale) && DPIScale > 0 ? DPIScale : 1.0f;
    e.BiDiMode = BiDiMode;
    // When locating, the ControlID argument names the control to find, and it is also returned
    // unchanged when none is found.
    e.LocateID = LocateOnly ? ControlID : String();
    // Passed through, and returned unchanged unless a hit anchor's end sets it.
    e.HitAnchorRect = HitAnchorRect;
    if (LocateOnly)
        e.ControlID = ControlID;
    bool result = false;
    if (Canvas) {
        // On any exception the canvas is restored and the result is false; the outputs gathered up
        // to that point are still copied back.
        try {
            result = e.Run(Markup, Rect);
        } catch (...) {
            // Painting never raises; the canvas state is restored below.
            e.RestoreCanvas();
            result = false;
        }
    }
    HitAnchor = e.HitAnchor;
    StrippedText = e.StrippedText;
    FocusAnchorHref = e.FocusAnchorHref;
    HitAnchorTitle = e.HitAnchorTitle;
    XSize = e.XSize;
    YSize = e.YSize;
    AnchorCount = e.AnchorCount;
    HitAnchorIndex = e.HitAnchorIndex;
    HitAnchorRect = e.HitAnchorRect;
    ControlRect = e.ControlRect;
    ControlID = e.ControlID;
    ControlValue = e.ControlValue;
    ControlType = e.ControlType;
    return result;
}

} // namespace VovHTMLE
