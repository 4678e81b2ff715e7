// The printed page header and footer: time, date, page number and title in
// the six places above and below the grid, a title of several lines or in
// markup; and the engine's drawing calls, which a recorder can follow.

#include "grid/views/print/GridPrintJob.h"

#include <climits>

#include "grid/core/util/GridUtils.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"

namespace {

// Top and bottom are tested as ranges of position values, ppTopLeft to ppTopCenter and
// ppBottomLeft to ppBottomCenter; the same values index Slots.
bool IsLeft(int P) { return P == DedOzovedUrad::ppTopLeft || P == DedOzovedUrad::ppBottomLeft; }
bool IsTopPos(int P) { return P >= DedOzovedUrad::ppTopLeft && P <= DedOzovedUrad::ppTopCenter; }
bool IsBottomPos(int P) { return P >= DedOzovedUrad::ppBottomLeft && P <= DedOzovedUrad::ppBottomCenter; }

// A text joined to a slot: in front at the left places, behind elsewhere.
void Join(String& Slot, int Pos, const String& Text)
{
    // Example: slot "12:30" and text "Page 1" give "Page 1 12:30" at a left place and "12:30 Page
    // 1" elsewhere; an empty slot gets the text with a single space on one side.
    Slot = IsLeft(Pos) ? Text + u" " + Slot : Slot + u" " + Text;
}

// The same, but either alone when the other is empty.
void JoinOrAlone(String& Slot, int Pos, const String& Text)
{
    if (Slot.empty())
        Slot = Text;
    else if (!Text.empty())
        Join(Slot, Pos, Text);
}

} // namespace

// With column pages the text is row page and column page, for example "2-3"; otherwise the running
// number plus the offset. An OnPrintGetPageNum handler, run through InEditHandler, may replace the
// text in either case.
String TGridPrintJob::PageNumberText()
{
    String N;
    if (MultiColPages) {
        N = IntToStr(RowPageNr) + u"-" + IntToStr(ColPageNr);
        if (G.OnPrintGetPageNum)
            G.InEditHandler([&] { G.OnPrintGetPageNum(&G, RowPageNr, ColPageNr, N); });
        return N;
    }
    // Example: PagesDone 0, no offsets, separator "/" and Pages 5 give "1/5"; one page or an empty
    // separator gives just "1".
    N = IntToStr(PagesDone + 1 + S().GetPageNumberOffset());
    // Without a counting pass the total is unknown and left out.
    if (!S().GetPageNumSep().empty() && Pages > 1 && !PageUnknown())
        N += S().GetPageNumSep() + IntToStr(Pages + S().GetMaxPagesOffset());
    // The handler gets PagesDone + 1, without the page number offset.
    if (G.OnPrintGetPageNum)
        G.InEditHandler([&] { G.OnPrintGetPageNum(&G, PagesDone + 1, ColPageNr, N); });
    return N;
}

// Clears every slot and the markup title, then adds time, date, page number and title in that
// order, each to the slot its setting names; a setting of 0 adds nothing, and items sharing a slot
// are joined by Join in that order.
void TGridPrintJob::ComposeHeaderTexts(String (&Slots)[7], String& HTMLTitle)
{
    for (String& s : Slots)
        s.clear();
    HTMLTitle.clear();
    // A clock set in the print state replaces the system time.
    const TDateTime Now = P().Now ? P().Now() : ::Now();
    if (const int Pos = S().GetTime())
        Join(Slots[Pos], Pos, FormatDateTime(u"hh:nn", Now));
    if (const int Pos = S().GetDate())
        Join(Slots[Pos], Pos, FormatDateTime(S().GetDateFormat(), Now));
    if (const int Pos = S().GetPageNr()) {
        // Prefix and suffix are joined to the number with single spaces.
        const String Number = S().GetPagePrefix() + u" " + PageNumberText() + u" " + S().GetPageSuffix();
        Join(Slots[Pos], Pos, Number);
    }
    if (const int Pos = S().GetTitle()) {
        const TStringList* Lines = S().GetTitleLines();
        // A title text wins over the title lines; lines detected as markup (kind 1) go to
        // HTMLTitle and to no slot, otherwise only the first line joins the slot and
        // DrawHeaderFooter prints the rest.
        if (!S().GetTitleText().empty()) {
            JoinOrAlone(Slots[Pos], Pos, S().GetTitleText());
        } else if (Lines->GetCount() > 0) {
            const String Joined = Lines->GetText();
            if (VuzEraz::DetectTextKind(Joined, G.GetEnableHTML()) == 1)
                HTMLTitle = Joined;
            else
                JoinOrAlone(Slots[Pos], Pos, Lines->GetStrings(0));
        }
    }
}

// The marked-up title's height in page units (0.1 mm), measured in a box
// as wide as the title may print.
int TGridPrintJob::MarkedUpTitleHeight(const String& Markup)
{
    // The box runs from the left margin to the same right edge XOf uses; it is measured in device
    // units 0xFFFF tall so the text is never cut off.
    TRect Box(S().GetLeftSize(), 0, W - S().GetRightSize() - 20, -1000);
    int Height = 0;
    TFont Keep;
    Keep.Assign(Canvas->GetFont());
    InDeviceUnits(Box, [&] {
        const HDC DC = Canvas->GetHandle();
        // PPI is kept at least 1 because it divides YSize below.
        const int PPI = std::max(1, GetDeviceCaps(DC, LOGPIXELSY));
        Canvas->GetFont()->Assign(S().GetHeaderFont());
        // The header font is set at the device's pixels per inch, so its point size maps to device
        // pixels.
        Canvas->GetFont()->SetPixelsPerInch(PPI);
        Canvas->GetFont()->SetSize(S().GetHeaderFont()->GetSize());
        String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
        int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
        TRect HitRect, ControlRect;
        VovHTMLE::DrawHTMLText(Canvas, Markup, TRect(Box.Left, Box.Top, Box.Right, Box.Top + 0xFFFF),
            G.GetGridImages(), -1, -1, -1, -1, 1, false, true, true, false, false, false, true, false, String(), d,
            G.GetURLColor(), clNone, clNone, TColor(0x808080), HitAnchor, Stripped, FocusHref, Title, XSize, YSize,
            AnchorCount, HitIndex, HitRect, ControlRect, ControlID, ControlValue, ControlType, G.GetImageCache(),
            G.GetPictureContainer(), nullptr, 1.0f, 0);
        // Device pixels become 0.1 mm: 60 pixels at 600 dpi give 25.4, so 25.
        Height = int(RoundHalfEven(YSize * 254.0 / PPI));
    });
    Canvas->GetFont()->Assign(&Keep);
    return Height;
}

// Draws with the same font set-up and arguments as MarkedUpTitleHeight except one flag, and
// records the markup over Box.
void TGridPrintJob::DrawMarkedUpTitle(const String& Markup, TRect Box)
{
    TFont Keep;
    Keep.Assign(Canvas->GetFont());
    InDeviceUnits(Box, [&] {
        const int PPI = std::max(1, GetDeviceCaps(Canvas->GetHandle(), LOGPIXELSY));
        Canvas->GetFont()->Assign(S().GetHeaderFont());
        Canvas->GetFont()->SetPixelsPerInch(PPI);
        Canvas->GetFont()->SetSize(S().GetHeaderFont()->GetSize());
        String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
        int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
        TRect HitRect, ControlRect;
        VovHTMLE::DrawHTMLText(Canvas, Markup, Box, G.GetGridImages(), -1, -1, -1, -1, 1, false, false, true, false,
            false, false, true, false, String(), d, G.GetURLColor(), clNone, clNone, TColor(0x808080), HitAnchor,
            Stripped, FocusHref, Title, XSize, YSize, AnchorCount, HitIndex, HitRect, ControlRect, ControlID,
            ControlValue, ControlType, G.GetImageCache(), G.GetPictureContainer(), nullptr, 1.0f, 0);
    });
    Canvas->GetFont()->Assign(&Keep);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
    Op.R = Box;
    Op.Text = Markup;
    Record(Op);
}

// Prints the current page's header and footer and returns the height the title adds beyond its
// first line; counting modes and pages outside the chosen range print nothing and return 0. Font
// and brush are restored at the end.
int TGridPrintJob::DrawHeaderFooter()
{
    if (!Drawing() || !PageInRange(PagesDone + 1))
        return 0;
    P().Fontscalefactor = f;
    String Slots[7], HTMLTitle;
    ComposeHeaderTexts(Slots, HTMLTitle);

    TFont SavedFont;
    SavedFont.Assign(Canvas->GetFont());
    TBrush SavedBrush;
    SavedBrush.Assign(Canvas->GetBrush());
    Canvas->GetBrush()->SetStyle(bsClear);

    const int Title = S().GetTitle();
    const TStringList* Lines = S().GetTitleLines();
    // A title text takes the first line's place; the lines after it print
    // below it all the same, unless they are marked up.
    const bool ExtraLines
        = Lines->GetCount() > 1 && VuzEraz::DetectTextKind(Lines->GetText(), G.GetEnableHTML()) != 1;
    // Example: W 2000, text 300 wide, right margin 100 give x 1580 at the right places and 850
    // centred.
    auto XOf = [&](int Pos, const String& Text) {
        const int tw = Canvas->TextWidth(Text);
        switch (Pos) {
        case DedOzovedUrad::ppTopLeft:
        case DedOzovedUrad::ppBottomLeft: return S().GetLeftSize();
        case DedOzovedUrad::ppTopRight:
        case DedOzovedUrad::ppBottomRight: return W - tw - S().GetRightSize() - 20;
        default: return (W - tw) / 2;
        }
    };
    int Result = 0;

    // Header.
    Canvas->GetFont()->Assign(S().GetHeaderFont());
    Canvas->GetFont()->SetHeight(G.MapFontHeight(S().GetHeaderFont()->GetSize()));
    for (int Pos = DedOzovedUrad::ppTopLeft; Pos <= DedOzovedUrad::ppTopCenter; ++Pos)
        if (!Slots[Pos].empty())
            OutText(XOf(Pos, Slots[Pos]), -hs, Slots[Pos]);
    if (IsTopPos(Title) && ExtraLines) {
        const int h = Canvas->TextHeight(u"gh");
        for (int k = 1; k < Lines->GetCount(); ++k)
            OutText(XOf(Title, Lines->GetStrings(k)), -hs - k * h, Lines->GetStrings(k));
        Result = (Lines->GetCount() - 1) * h;
    }
    if (IsTopPos(Title) && !HTMLTitle.empty()) {
        // A marked-up title replaces Result with its measured height and is drawn downwards from
        // -hs.
        const int p = MarkedUpTitleHeight(HTMLTitle);
        Result = p;
        DrawMarkedUpTitle(HTMLTitle, TRect(S().GetLeftSize(), -hs, W - S().GetRightSize() - 20, -hs - p));
    }

    // Footer.
    Canvas->GetFont()->Assign(S().GetFooterFont());
    Canvas->GetFont()->SetHeight(G.MapFontHeight(S().GetFooterFont()->GetSize()));
    // The footer baseline sits below the grid area H by hf, g and fs.
    const int FooterTop = H + hf + g + fs;
    for (int Pos = DedOzovedUrad::ppBottomLeft; Pos <= DedOzovedUrad::ppBottomCenter; ++Pos)
        if (!Slots[Pos].empty())
            OutText(XOf(Pos, Slots[Pos]), FooterTop, Slots[Pos]);
    if (IsBottomPos(Title) && ExtraLines) {
        const int h = Canvas->TextHeight(u"gh");
        for (int k = 1; k < Lines->GetCount(); ++k)
            OutText(XOf(Title, Lines->GetStrings(k)), FooterTop - k * h, Lines->GetStrings(k));
        Result = (Lines->GetCount() - 1) * h;
    }
    // The footer markup fills from H + the footer size down to H across the full width W and
    // leaves Result unchanged.
    if (IsBottomPos(Title) && !HTMLTitle.empty())
        DrawMarkedUpTitle(HTMLTitle, TRect(S().GetLeftSize(), H + S().GetFooterSize(), W, H));

    Canvas->GetFont()->Assign(&SavedFont);
    Canvas->GetBrush()->Assign(&SavedBrush);
    return Result;
}

// ---- drawing calls ----

void TGridPrintJob::InDeviceUnits(TRect& R, const std::function<void()>& Draw)
{
    // R's two corners are converted to device pixels and reordered, since the metric mode's upward
    // y swaps top and bottom; R stays converted after the call.
    const HDC DC = Canvas->GetHandle();
    POINT C[2] = { { R.Left, R.Top }, { R.Right, R.Bottom } };
    LPtoDP(DC, C, 2);
    R = TRect(std::min(C[0].X, C[1].X), std::min(C[0].Y, C[1].Y), std::max(C[0].X, C[1].X),
        std::max(C[0].Y, C[1].Y));
    // The DC is saved, switched to MM_TEXT with zero origins so Draw works in raw device pixels,
    // and restored afterwards, also when Draw throws, where the exception passes on; Refresh
    // follows each change so the canvas sets its objects on the DC again.
    const int Saved = SaveDC(DC);
    SetMapMode(DC, MM_TEXT);
    SetViewportOrgEx(DC, 0, 0, nullptr);
    SetWindowOrgEx(DC, 0, 0, nullptr);
    Canvas->Refresh();
    try {
        Draw();
    } catch (...) {
        RestoreDC(DC, Saved);
        Canvas->Refresh();
        throw;
    }
    RestoreDC(DC, Saved);
    Canvas->Refresh();
}

void TGridPrintJob::OutText(int x, int y, const String& Text)
{
    Canvas->TextOut(x, y, Text);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
    // The record is a zero-sized rectangle at the origin, with font colour, font height in Width
    // and orientation in Escapement.
    Op.R = TRect(x, y, x, y);
    Op.Text = Text;
    Op.Color = Canvas->GetFont()->GetColor();
    Op.Width = Canvas->GetFont()->GetHeight();
    Op.Escapement = Canvas->GetFont()->GetOrientation();
    Record(Op);
}

void TGridPrintJob::OutTextRect(TRect Clip, int x, int y, const String& Text)
{
    // The record keeps the text origin, not the clip rectangle.
    Canvas->TextRect(Clip, x, y, Text);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
    Op.R = TRect(x, y, x, y);
    Op.Text = Text;
    Op.Color = Canvas->GetFont()->GetColor();
    Op.Width = Canvas->GetFont()->GetHeight();
    Op.Escapement = Canvas->GetFont()->GetOrientation();
    Record(Op);
}

void TGridPrintJob::OutDrawText(TRect R, const String& Text, UINT Format)
{
    RECT Rc = R;
    // DrawText gets a copy of the text, and the record keeps R as passed rather than any rectangle
    // DrawText returns.
    String T = Text;
    DrawText(Canvas->GetHandle(), T, &Rc, Format);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opText;
    Op.R = R;
    Op.Text = Text;
    Op.Color = Canvas->GetFont()->GetColor();
    Op.Width = Canvas->GetFont()->GetHeight();
    Record(Op);
}

void TGridPrintJob::OutLine(int x0, int y0, int x1, int y1)
{
    // The record holds the pen colour and width; the pen position is left at the line's end.
    Canvas->MoveTo(x0, y0);
    Canvas->LineTo(x1, y1);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opLine;
    Op.R = TRect(x0, y0, x1, y1);
    Op.Color = Canvas->GetPen()->GetColor();
    Op.Width = Canvas->GetPen()->GetWidth();
    Record(Op);
}

void TGridPrintJob::OutFill(TRect R, TColor Color)
{
    // The brush is saved and restored so the fill colour does not carry into later drawing.
    TBrush Saved;
    Saved.Assign(Canvas->GetBrush());
    Canvas->GetBrush()->SetColor(Color);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->FillRect(R);
    Canvas->GetBrush()->Assign(&Saved);
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opFill;
    Op.R = R;
    Op.Color = Color;
    Record(Op);
}

void TGridPrintJob::OutGraphic(TRect R, const char* Kind)
{
    TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opGraphic;
    Op.R = R;
    // Each char of the kind name is widened into Op.Text; nothing is drawn here.
    for (const char* p = Kind; *p; ++p)
        Op.Text += Char(*p);
    Record(Op);
}
