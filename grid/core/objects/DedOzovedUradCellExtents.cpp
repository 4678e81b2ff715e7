// The room a cell object takes: on screen and on any canvas for layout and
// sizing, and its natural size for printing.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/ImgList.h"
#include "richtext/PictureContainer.h"

namespace {

// These are the check box kinds, sized from the look's check size in the default branch of both
// size methods.
bool IsCheckBoxKind(TCellType Kind)
{
    return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox
        || Kind == ctTriStateCheckBox;
}

int ExtentRound(double v) { return int(RoundHalfEven(v)); }

// A button's size, packed as width in the low and height in the high 16 bits.
int PackedWidth(int Packed) { return int(unsigned(Packed) & 0xFFFFu); }
// For example, a packed value of 0x00140050 gives width 80 and height 20.
int PackedHeight(int Packed) { return int((unsigned(Packed) >> 16) & 0xFFFFu); }

// A radio group's items side by side (CellBoolean) or stacked.
TPoint RadioExtent(TCanvas* Canvas, const TStrings* Items, bool SideBySide, double Zoom, bool Print)
{
    const int Count = Items ? Items->GetCount() : 0;
    // The line height is measured on text with a tall and a descending letter, so it covers the
    // full line.
    const int LineH = Canvas->TextHeight(u"gh");
    if (SideBySide) {
        int W = 0;
        for (int i = 0; i < Count; ++i)
            W += Canvas->TextWidth(Items->GetStrings(i)) + 12;
        return TPoint(W, LineH);
    }
    int Widest = 0;
    for (int i = 0; i < Count; ++i)
        Widest = std::max(Widest, Canvas->TextWidth(Items->GetStrings(i)));
    // Printing stacks plain lines. On screen each line gets 3 extra pixels and the total is
    // divided by Zoom, with at least 16. Three 13-pixel lines at zoom 1 give 48.
    if (Print)
        return TPoint(12 + Widest, LineH * Count);
    return TPoint(12 + Widest, std::max(16, ExtentRound(double(LineH + 3) * Count / Zoom)));
}

// A ctImages object: count images side by side (CellBoolean) or stacked.
TPoint ImagesExtent(const TBaseCellGraphic* G, const TCustomImageList* Images)
{
    const TIntList* List = G->GetCellImages();
    // A missing image list or index list takes no room.
    if (!Images || !List)
        return TPoint(0, 0);
    const int N = List->Count();
    if (G->GetCellBoolean())
        return TPoint(N * Images->GetWidth(), Images->GetHeight());
    return TPoint(Images->GetWidth(), N * Images->GetHeight());
}

} // namespace

TSize TDedOzovedUrad::GetCellGraphicSize(int ACol, int ARow)
{
    // Measures with margin 0 and, in the call below, zoom 1.
    return GetCellGraphicSizeMargin(StoredColOf(ACol), ShownRowOf(ARow), 0);
}

TSize TDedOzovedUrad::GetCellGraphicSizeMargin(int ACol, int ARow, int Margin)
{
    TPoint Result(0, 0);
    // A cell without an object takes no room; giving the canvas the cell's
    // font anyway would make the next text measured build its font anew.
    if (!GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow)))
        return TSize { 0, 0 };
    TCanvas* Canvas = MeasureCanvas();
    // The cell's font goes onto the canvas, because radio items and full-width captions are sized
    // from text widths.
    Canvas->GetFont()->Assign(GetFonts(StoredColOf(ACol), ShownRowOf(ARow)));
    CellGraphicCanvasSize(Canvas, StoredColOf(ACol), ShownRowOf(ARow), Margin, 1.0, Result);
    return TSize { Result.X, Result.Y };
}

void TDedOzovedUrad::CellGraphicCanvasSize(TCanvas* Canvas, int ACol, int ARow, int Margin, double Zoom,
    TPoint& Result)
{
    Result = TPoint(0, 0);
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G || !Canvas)
        return;
    // A zoom of zero or less is treated as 1, which keeps the divisions below finite.
    if (Zoom <= 0)
        Zoom = 1.0;
    const String Text = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    const bool WithText = !Text.empty();
    const TCellHAlign HAlign = G->GetCellHAlign();
    const TCellVAlign VAlign = G->GetCellVAlign();
    // An object beside the text adds its width, and one above or below adds its height. Without
    // text it adds both.
    const bool Beside = HAlign == haBeforeText || HAlign == haAfterText;
    const bool AboveBelow = VAlign == vaUnderText || VAlign == vaAboveText;
    const double Scale = GetDPIScale();
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    const int CellW = GetAllColWidths(StoredColOf(ACol));
    const int CellH = ARow >= 0 && ARow < GetRowCount() ? GetRowHeights(ARow) : GetDefaultRowHeight();
    const int PicW = CellW - XYOffsetWidth() - 1;
    // The margin shortens only the height available to pictures.
    const int PicH = CellH - XYOffsetHeight() - Margin - 1;
    bool FullCellRule = true;

    switch (G->GetCellType()) {
    case ctIcon:
        if (const TIcon* Icon = G->GetCellIcon())
            Result = TPoint(Beside || !WithText ? Icon->GetWidth() : 0, Icon->GetHeight());
        break;
    case ctBitmap:
        if (const TBitmap* Bmp = G->GetCellBitmap())
            Result = TPoint(Beside || !WithText ? Bmp->GetWidth() : 0, AboveBelow || !WithText ? Bmp->GetHeight() : 0);
        break;
    case ctImageList:
    case ctDataImage:
        if (const TCustomImageList* Images = GetGridImageList())
            Result = TPoint(Beside || !WithText ? Images->GetWidth() : 0,
                AboveBelow || !WithText ? Images->GetHeight() : 0);
        break;
    case ctPicture:
    case ctFilePicture: G->GetPictureSize(PicW, PicH, nullptr, WithText, Result); break;
    case ctDataPicture:
        if (TPictureContainer* Container = GetPictureContainer())
            if (TGraphic* Pic = Container->FindPicture(Text))
                G->GetPictureSize(PicW, PicH, Pic, WithText, Result);
        break;
    case ctButton:
    case ctBitButton:
    case ctVirtButton: {
        // Button sizes are unpacked from CellIndex and scaled by the DPI factor.
        Result = TPoint(ExtentRound(PackedWidth(G->GetCellIndex()) * Scale),
            ExtentRound(PackedHeight(G->GetCellIndex()) * Scale));
        if (WithText) {
            // With cell text, the width drops for text above or below or a centred button. Full
            // width becomes the caption width plus 4, divided by Zoom. The height drops unless the
            // text is beside, above or below.
            if (AboveBelow || HAlign == haCenter)
                Result.X = 0;
            else if (HAlign == haFull)
                Result.X = ExtentRound((Canvas->TextWidth(G->GetCellText()) + 4) / Zoom);
            if (!AboveBelow && !Beside)
                Result.Y = 0;
        } else if (HAlign == haFull) {
            // Without cell text, a full-width button measures its caption plus 8. A non-empty
            // caption then keeps that width instead of stretching to the cell.
            Result.X = ExtentRound((Canvas->TextWidth(G->GetCellText()) + 8) / Zoom);
            if (!G->GetCellText().empty())
                FullCellRule = false;
        }
        break;
    }
    case ctInterface: {
        IGridCellObject* Object = G->GetCellInterface();
        const int W = Object ? Object->GetWidth() : 0;
        const int H = Object ? Object->GetHeight() : 0;
        // An object reporting a zero width or height takes the whole cell rectangle.
        if (W == 0 || H == 0) {
            const TRect R = ComputeCellRect(ShownColOf(Shown), ShownRowOf(ARow));
            Result = TPoint(R.Width(), R.Height());
        } else {
            Result = TPoint(W, H);
        }
        break;
    }
    case ctProgressPie: Result = TPoint(20, 20); break;
    case ctRadioButton: {
        const int R = FControlLook->GetRadioSize();
        Result = TPoint(R, R);
        break;
    }
    case ctRadio: Result = RadioExtent(Canvas, G->GetCellRadioItems(), G->GetCellBoolean(), Zoom, false); break;
    case ctRating:
        // A rating takes 18 pixels for each unit in CellAngle and is never stretched. For example,
        // 5 gives 90 by 16.
        Result = TPoint(18 * G->GetCellAngle(), 16);
        FullCellRule = false;
        break;
    case ctShape: Result = TPoint(GetDefaultRowHeight() - 4, GetDefaultRowHeight() - 4); break;
    case ctImages: Result = ImagesExtent(G, GetGridImageList()); break;
    default:
        if (IsCheckBoxKind(G->GetCellType())) {
            const int S = ExtentRound(FControlLook->GetCheckSize() * Scale);
            Result = TPoint(S, S);
        }
        break;
    }

    // Full alignment replaces the measured size with the cell's size on that axis.
    if (FullCellRule && (VAlign == vaFull || HAlign == haFull)) {
        const TRect R = ComputeCellRect(ShownColOf(Shown), ShownRowOf(ARow));
        if (VAlign == vaFull)
            Result.Y = R.Height();
        if (HAlign == haFull)
            Result.X = R.Width();
    }
}

// Gives the natural size, whatever the text position. W and H bound only pictures, and Zoom is not
// used.
void TDedOzovedUrad::CellGraphicPrintSize(int ACol, int ARow, int W, int H, double /*Zoom*/, TPoint& Result)
{
    Result = TPoint(0, 0);
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G)
        return;
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    switch (G->GetCellType()) {
    case ctBitmap:
        if (const TBitmap* Bmp = G->GetCellBitmap())
            Result = TPoint(Bmp->GetWidth(), Bmp->GetHeight());
        break;
    case ctIcon:
        if (const TIcon* Icon = G->GetCellIcon())
            Result = TPoint(Icon->GetWidth(), Icon->GetHeight());
        break;
    case ctImageList:
    case ctDataImage:
        if (const TCustomImageList* Images = GetGridImageList())
            Result = TPoint(Images->GetWidth(), Images->GetHeight());
        break;
    case ctProgressPie: Result = TPoint(20, 20); break;
    case ctRadio: {
        TCanvas* Canvas = MeasureCanvas();
        Canvas->GetFont()->Assign(GetFonts(StoredColOf(ACol), ShownRowOf(ARow)));
        Result = RadioExtent(Canvas, G->GetCellRadioItems(), G->GetCellBoolean(), 1.0, true);
        break;
    }
    case ctImages: Result = ImagesExtent(G, GetGridImageList()); break;
    case ctPicture:
    case ctFilePicture: G->GetPictureSize(W, H, nullptr, false, Result); break;
    case ctDataPicture:
        if (TPictureContainer* Container = GetPictureContainer())
            if (TGraphic* Pic = Container->FindPicture(GetCellEx(StoredColOf(ACol), ShownRowOf(ARow))))
                G->GetPictureSize(W, H, Pic, false, Result);
        break;
    case ctProgress:
    case ctXPProgress:
        Result
            = TPoint(GetAllColWidths(StoredColOf(ACol)), ARow >= 0 && ARow < GetRowCount() ? GetRowHeights(ARow) : 0);
        break;
    case ctButton:
    case ctBitButton:
    // Printed button sizes are the packed values without DPI scaling.
    case ctVirtButton: Result = TPoint(PackedWidth(G->GetCellIndex()), PackedHeight(G->GetCellIndex())); break;
    case ctInterface: {
        IGridCellObject* Object = G->GetCellInterface();
        const TRect R = ComputeCellRect(ShownColOf(Shown), ShownRowOf(ARow));
        const int OW = Object ? Object->GetWidth() : 0;
        const int OH = Object ? Object->GetHeight() : 0;
        // Each zero dimension is replaced by the cell's on its own. An object of 50 by 0 in an 80
        // by 20 cell gives 50 by 20.
        Result = TPoint(OW ? OW : R.Width(), OH ? OH : R.Height());
        break;
    }
    case ctRadioButton: Result = TPoint(FControlLook->GetRadioSize(), FControlLook->GetRadioSize()); break;
    case ctShape: {
        // A shape is a square of the row height less twice the vertical offset. A row of 24 with
        // offset 2 gives 20 by 20.
        const int S = (ARow >= 0 && ARow < GetRowCount() ? GetRowHeights(ARow) : 0) - 2 * FXYOffset.Y;
        Result = TPoint(S, S);
        break;
    }
    default:
        if (IsCheckBoxKind(G->GetCellType())) {
            // Check boxes keep the DPI scaling here, unlike buttons.
            const int S = ExtentRound(FControlLook->GetCheckSize() * GetDPIScale());
            Result = TPoint(S, S);
        }
        break;
    }
}
