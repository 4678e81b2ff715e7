// The size a cell's text takes as it would be painted: the cell's font and
// zoom, the text inset, the room of editor buttons that always show, and the
// rendering the text needs (plain, mini-HTML, rich, rotated). Column and row
// sizing, scroll-bar cells and hints measure through here.
//
// Measuring runs on a canvas of the grid's own, so a grid measures before it
// has a window. Giving a canvas a font makes the platform build its text
// resources anew; cells mostly share one look, so the canvas keeps its font
// while the next cell's look is the same.

#include <cmath>
#include <cstdlib>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

namespace {

// Editor kinds whose drop-down or edit button shows in the cell.
bool HasButtonKind(TEditorType Kind)
{
    return Kind == edComboEdit || Kind == edComboList || Kind == edEditBtn
        || (Kind >= edTrackbarDropDown && Kind <= edRirEvozDropDown);
}

// A text that word breaking takes as one line, as wide as the text itself:
// no line or paragraph breaks, no tabs to expand, and no trailing blanks
// (a broken line leaves them out of its width).
bool IsOneBreaklessLine(StringView Text)
{
    if (Text.empty() || Text.back() == u' ')
        return false;
    for (Char Ch : Text)
        if (Ch == u'\r' || Ch == u'\n' || Ch == u'\t')
            return false;
    return true;
}

} // namespace

TCanvas* TDedOzovedUrad::MeasureCanvas()
{
    if (!FMeasureBitmap) {
        FMeasureBitmap = std::make_unique<TBitmap>();
        FMeasureBitmap->SetSize(1, 1);
        FMeasureFont = std::make_unique<TFont>();
        FMeasureBrush = std::make_unique<TBrush>();
    }
    return FMeasureBitmap->GetCanvas();
}

void TDedOzovedUrad::SelectMeasureFont(TCanvas* Canvas)
{
    if (!SameFontLook(Canvas->GetFont(), FMeasureFont.get()))
        Canvas->GetFont()->Assign(FMeasureFont.get());
    // The font goes into the device context with the first text call.
    Canvas->TextWidth(String());
}

TSize TDedOzovedUrad::GetCellTextSize(TDisplayCol ShownCol, TDisplayRow ShownRow, bool VS, bool SB)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    TSize Size;
    MeasureCellText(ShownColOf(ACol), DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow), false, VS, SB, Size);
    return Size;
}

void TDedOzovedUrad::MeasureCellText(TDisplayCol ShownCol, TRealCol StoredCol, TDisplayRow ShownRow, bool Unbounded,
    bool WrapToWidth, bool Reserve, TSize& Size)
{
    int ACol = ShownCol.Value;
    int RCol = StoredCol.Value;
    int ARow = ShownRow.Value;
    Size = TSize { 0, 0 };
    TCanvas* Canvas = MeasureCanvas();

    // The text: the open editor's while the cell is being edited.
    const bool Edited = GetEditorMode() && ACol == GetCol() && ARow == GetRow();
    String Text;
    if (Edited && GetInplaceEditor())
        Text = GetInplaceEditor()->GetText();
    else
        Text = GetFormattedCell(StoredCol, ShownRow);
    int Kind = VuzEraz::DetectTextKind(Text, GetEnableHTML());
    // An empty text takes no room, whatever its font (turned, it takes the
    // turned box of nothing).
    int Angle = 0;
    const bool Rotated = IsRotated(StoredColOf(RCol), ShownRowOf(ARow), Angle);
    if (Text.empty() && !Rotated)
        return;

    // The font as painting resolves it. A header is measured bold when the
    // active cell's header shows bold, so the column has room for that look.
    TGridDrawState State;
    GetFontProperties(ShownCol, StoredCol, ShownRow, State, FMeasureFont.get(), FMeasureBrush.get(), true);
    if ((ARow < GetFixedRows() || ACol < GetFixedCols()) && GetActiveCellShow()
        && FActiveCellFont->GetStyle().Contains(fsBold))
        FMeasureFont->SetStyle(FMeasureFont->GetStyle() + TFontStyles { fsBold });
    ApplyZoom(FMeasureFont.get());
    // The font goes into the device context only where the context measures:
    // a text measured before in the same look needs none.
    if (!SameFontLook(Canvas->GetFont(), FMeasureFont.get()))
        Canvas->GetFont()->Assign(FMeasureFont.get());

    if (Kind == 3) {
        Text = CalculatedCellText(StoredColOf(RCol), ShownRowOf(ARow));
        Kind = VuzEraz::DetectTextKind(Text, GetEnableHTML());
        if (Kind == 3)
            Kind = 0;
    }
    if (Kind == 5) {
        Text = VuzEraz::DecodeWideCellText(Text);
        Kind = 0;
    }

    // The room the text has in the cell. Plain text is measured by the
    // cell's width alone: only HTML and rich text ask where the row lies.
    TRect R;
    if (Kind == 1 || Kind == 2) {
        R = ComputeCellRect(ShownColOf(ACol), ShownRowOf(ARow));
    } else {
        ComputeCellEdges(ShownColOf(ACol), R.Left, R.Right);
        R.Top = R.Bottom = 0;
    }
    R.Left += FXYOffset.X + 1;
    R.Top += FXYOffset.Y + 1;
    if (!FXYOffsetTopLeftOnly) {
        R.Right -= FXYOffset.X + 1;
        R.Bottom -= FXYOffset.Y;
    }
    if (Reserve)
        R.Right -= 17;
    const bool DropDowns = FControlLook->GetDropDownAlwaysVisible();
    const bool Spins = FControlLook->GetSpinButtonsAlwaysVisible();
    if (DropDowns || Spins) {
        TEditorType Editor = FDefaultEditor;
        DoGetEditorType(StoredColOf(RCol), ShownRowOf(ARow), Editor);
        if ((DropDowns && HasButtonKind(Editor)) || (Spins && (Editor == edSpinEdit || Editor == edFloatSpinEdit)))
            R.Right -= int(RoundHalfEven(17 * FDPIScale));
    }

    if (Kind == 1) {
        SelectMeasureFont(Canvas);
        if (Unbounded)
            R.Right = 65535;
        R.Bottom = 65535;
        String Anchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
        int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
        TRect HitRect, ControlRect;
        // Measured as it is painted: wrapped with EnhTextSize, else on one
        // line ending in an ellipsis (this engine's no-wrap mode).
        VovHTMLE::DrawHTMLText(Canvas, Text, R, FGridImages, -1, -1, -1, -1, 1, false, true, false, false, false,
            false, GetEnhTextSize(), false, String(), 1.0, GetURLColor(), clNone, clNone, TColor(0x808080), Anchor, Stripped,
            FocusHref, Title, XSize, YSize, AnchorCount, HitIndex, HitRect, ControlRect, ControlID, ControlValue,
            ControlType, FImageCache.get(), FPictureContainer, HandleAllocated() ? GetHandle() : nullptr,
            float(FDPIScale), UseRightToLeftAlignment() ? 1 : 0);
        Size = TSize { XSize + 2, YSize + 2 };
        return;
    }

    TLumRichEdit* Rich = nullptr;
    if (Kind == 2 && !IsDesigning()) {
        SelectMeasureFont(Canvas);
        Rich = GetRichEdit();
        Rich->Clear();
        Rich->SetBounds(0, 0, 0, 0);
        Rich->SetBounds(0, 0, std::max(0, R.Width()), std::max(0, R.Height()));
        Rich->SetWordWrap(false);
        CellToRich(StoredColOf(RCol), ShownRowOf(ARow), Rich);
        TFont* Font = Canvas->GetFont();
        Font->SetName(Rich->GetSelAttributes()->GetName());
        Font->SetSize(Rich->GetSelAttributes()->GetSize());
        Font->SetStyle(Rich->GetSelAttributes()->GetStyle());
        Canvas->TextWidth(String());
        Text = Rich->GetText();
    }

    const bool Plain = Kind == 0 || Kind == 4;
    const bool URLPrefix = GetURLShow() && !GetURLFull();
    if (WrapToWidth) {
        if (Edited && !Text.empty() && Text.back() == u'\n')
            Text += u'w'; // the empty last line counts
        if (Unbounded)
            R.Right = 65535;
    }
    // Besides the text and the font, these decide the size (a sizing call
    // measures each distinct text once per look; a rich text's font is its own).
    const unsigned Mode = (WrapToWidth ? 1u : 0u) | (Rotated ? 2u : 0u) | (URLPrefix ? 4u : 0u) | (Plain ? 8u : 0u)
        | (GetMultilinecells() ? 16u : 0u);
    const int Room = WrapToWidth ? R.Width() : 0;
    TMeasureMemo* Memo = Rich || !FMeasureMemo || !FMeasureMemo->Worthwhile(ACol) ? nullptr : FMeasureMemo.get();
    const TSize* Known = Memo ? Memo->Find(ACol, Canvas->GetFont(), Text, Mode, Room) : nullptr;
    if (Known) {
        Size = *Known;
    } else if (WrapToWidth) {
        TTextFormat Format { tfCalcRect, tfExpandTabs, tfNoPrefix, tfEditControl };
        Format += TTextFormat { Rotated ? tfSingleLine : tfWordBreak };
        String Stripped;
        if (URLPrefix) {
            Stripped = Text;
            VuzEraz::RemoveURLPrefix(Stripped);
        }
        String& Shown = URLPrefix ? Stripped : Text;
        TSize OneLine { -1, 0 };
        if (!Rotated && IsOneBreaklessLine(Shown))
            OneLine = Canvas->TextExtent(Shown);
        if (OneLine.cx >= 0 && OneLine.cx <= R.Width()) {
            // Word breaking leaves a text that fits its room on one line, and
            // the line is as wide as the text alone: the canvas measures it
            // without laying out paragraphs and lines (most cells of a
            // sizing pass), one line of the font high.
            Size = OneLine;
        } else if (!Shown.empty()) {
            // The canvas puts its font into the context itself. The text's
            // height is where the measured rectangle ends below its top.
            TRect Calc = R;
            Calc.Bottom = std::max(Calc.Bottom, Calc.Top);
            Canvas->TextRect(Calc, Shown, Format);
            Size.cy = Calc.Bottom - Calc.Top;
            Size.cx = Calc.Right - Calc.Left;
        }
    } else if (!Text.empty()) {
        int Lines = 0, Widest = 0;
        auto Measure = [&](String Line) {
            if (Plain && URLPrefix)
                VuzEraz::RemoveURLPrefix(Line);
            Widest = std::max(Widest, Canvas->TextWidth(Line));
            ++Lines;
        };
        if (GetMultilinecells()) {
            String Rest = Text;
            do {
                String Line;
                VuzEraz::TakeFirstLine(Rest, true, Line);
                Measure(Line);
            } while (!Rest.empty());
        } else {
            Measure(Text);
        }
        Size.cx = Widest;
        Size.cy = Lines * Canvas->TextHeight(u"gh");
    }
    if (Memo && !Known)
        Memo->Add(Text, Size);

    if (Rotated) {
        // The bounding box of the turned text.
        const double Radians = Angle * M_PI / 180.0;
        const double S = std::sin(Radians), C = std::cos(Radians);
        const int W = Size.cx, H = Size.cy;
        Size.cx = int(std::abs(Trunc(H * S)) + std::abs(Trunc(W * C))) + 12;
        Size.cy = int(std::abs(Trunc(H * C)) + std::abs(Trunc(W * S))) + 12;
    }

    if (Rich) {
        Rich->SetWidth(Unbounded ? std::max(0, R.Width()) : 1024);
        Rich->SetHeight(std::max(0, R.Height()));
        Rich->SetWordWrap(true);
        Rich->SetWordWrap(false);
        Rich->SetWordWrap(GetWordWrap());
        if (Rich->HandleAllocated())
            SetWindowTransparent(Rich->GetHandle());
        const LRESULT Mask = Rich->Perform(EM_GETEVENTMASK, 0, 0);
        Rich->Perform(EM_SETEVENTMASK, 0, Mask | ENM_REQUESTRESIZE);
        Rich->Perform(EM_REQUESTRESIZE, 0, 0);
        Size.cx = std::max<int>(Size.cx, Rich->GetReqWidth());
        Size.cy = std::max<int>(Size.cy, Rich->GetReqHeight() + 4);
    }
}
