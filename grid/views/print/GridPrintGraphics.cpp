// Printed cell graphics: where a cell's object sits in its printed cell and
// how each kind prints (pictures, icons, image-list images, boxes, nodes,
// comments, progress bars and pies, buttons, shapes, self-drawing objects).

#include "grid/views/print/GridPrintJob.h"

#include <cmath>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/paint/GridPainters.h"
#include "platform/gdi/Frames.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"

namespace {

// Graphic sizes and offsets here come from screen pixels times r, so each is rounded to whole page
// units through this helper; at the default r of 254/96 a 16-pixel icon becomes 42.33 and prints
// 42 wide.
int GraphicsRnd(double v) { return int(RoundHalfEven(v)); }

// These kinds, when the cell has no text, take their horizontal place from the cell's text
// alignment instead of the graphic's own alignment (see the last step of PlaceGraphic).
bool IsBoxKind(TCellType K)
{
    return K == ctCheckBox || K == ctDataCheckBox || K == ctVirtCheckBox || K == ctRowCheckBox || K == ctRadioButton;
}

// An index that names an image of the list.
bool ValidImage(TCustomImageList* Images, int Index) { return Images && Index >= 0 && Index < Images->GetCount(); }

} // namespace

// Sets GR, the graphic's page rectangle inside Cell, from its print size and alignments, and
// narrows TextArea on the side the graphic takes; D and F are the cell's width and height used for
// centring. An alignment without a case leaves that axis of GR equal to Cell. Example: haLeft,
// Cell.Left 1000, default r, width 42 gives GR.Left 1003, GR.Right 1045 and TextArea.Left 1045.
void TGridPrintJob::PlaceGraphic(TCellGraphic* Graphic, int c, int rc, int ARow, int D, int F, TAlignment HA,
    const String& Text, TRect& Cell, TRect& TextArea, TRect& GR)
{
    TPoint Size(0, 0);
    // The size comes back in screen pixels for the stored column and shown row.
    G.CellGraphicPrintSize(StoredColOf(rc), ShownRowOf(ARow), D, F, r, Size);
    const TCellType Kind = Graphic->GetCellType();
    const bool Picture = Kind == ctBitmap || Kind == ctPicture || Kind == ctFilePicture || Kind == ctInterface;
    int w = Size.X, h = Size.Y;
    // A picture kind with a nonzero angle keeps the size as given; every other graphic is scaled
    // by r into page units.
    if (!(Picture && Graphic->GetCellAngle() != 0)) {
        w = GraphicsRnd(w * r);
        h = GraphicsRnd(h * r);
    }
    GR = Cell;
    switch (Graphic->GetCellHAlign()) {
    case haLeft:
    case haBeforeText:
        GR.Left = Cell.Left + GraphicsRnd(r);
        GR.Right = GR.Left + w;
        TextArea.Left = GR.Right;
        break;
    case haRight:
    case haAfterText:
        GR.Left = Cell.Right - w;
        GR.Right = Cell.Right;
        TextArea.Right = Cell.Right - w;
        break;
    case haCenter:
        // A centred graphic leaves TextArea whole, so text may print across it.
        GR.Left = Cell.Left + (D - w) / 2;
        GR.Right = GR.Left + w;
        break;
    default: break;
    }
    // y grows upwards, so each Top is the larger value and Bottom lies h below it.
    switch (Graphic->GetCellVAlign()) {
    case vaTop:
        GR.Top = Cell.Top;
        GR.Bottom = Cell.Top - h;
        break;
    case vaBottom:
        GR.Top = Cell.Bottom + h;
        GR.Bottom = Cell.Bottom;
        break;
    case vaCenter:
        // Example: F 100 and h 42 put the graphic's top 29 units below the cell top.
        GR.Top = Cell.Top - (F - h) / 2;
        GR.Bottom = GR.Top - h;
        break;
    case vaUnderText:
        GR.Top = Cell.Bottom + h;
        GR.Bottom = Cell.Bottom;
        // The text area's bottom rises to the graphic's top, so the text stays above the graphic.
        TextArea.Bottom = Cell.Bottom + h;
        break;
    case vaAboveText:
        GR.Top = Cell.Top;
        GR.Bottom = Cell.Top - h;
        TextArea.Top = Cell.Top - h;
        break;
    default: break;
    }
    // A box with no text follows the cell's own alignment: right-justified moves it to the right
    // edge, centred centres it over width D from Indent(c) rather than Cell.Left, and
    // left-justified keeps the place chosen above.
    if (IsBoxKind(Kind) && Text.empty()) {
        if (HA == taRightJustify) {
            GR.Left = Cell.Right - w;
            GR.Right = Cell.Right;
            TextArea.Right = Cell.Right - w;
        } else if (HA == taCenter) {
            GR.Left = Indent(c) + (D - w) / 2;
            GR.Right = GR.Left + w;
        }
    }
}

void TGridPrintJob::PrintGraphic(TRect R, TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty())
        return;
    // StretchDraw runs with R in device pixels, so the image scales to the printer's resolution;
    // nothing is recorded here, the callers record through OutGraphic.
    InDeviceUnits(R, [&] { Canvas->StretchDraw(R, Graphic); });
}

void TGridPrintJob::DrawImageListImage(int Index, TRect R)
{
    TCustomImageList* Images = G.GetGridImages();
    // An index outside the list, such as -1, prints and records nothing.
    if (!ValidImage(Images, Index))
        return;
    // The image is drawn onto a bitmap of the list's size, filled and bordered in the canvas brush
    // colour, so transparent pixels print in the current background; the bitmap is then stretched
    // into R.
    TBitmap Bmp;
    Bmp.SetSize(Images->GetWidth(), Images->GetHeight());
    Bmp.GetCanvas()->GetBrush()->SetColor(Canvas->GetBrush()->GetColor());
    Bmp.GetCanvas()->GetPen()->SetColor(Canvas->GetBrush()->GetColor());
    Bmp.GetCanvas()->Rectangle(0, 0, Bmp.GetWidth(), Bmp.GetHeight());
    Images->Draw(Bmp.GetCanvas(), 0, 0, Index);
    PrintGraphic(R, &Bmp);
    OutGraphic(R, "image");
}

// Prints one cell graphic by kind into GR, the rectangle PlaceGraphic chose, and records it under
// the kind's name; TextRight is the text area's right edge, which the progress bar and the comment
// corner reach to. Background and ColorTo fill behind pictures; kinds without a case print
// nothing.
void TGridPrintJob::DrawGraphic(TCellGraphic* Graphic, int c, int rc, int ARow, TRect GR, int TextRight,
    TColor Background, TColor ColorTo)
{
    const TCellType Kind = Graphic->GetCellType();
    TCustomImageList* Images = G.GetGridImages();
    // The box of check boxes, radio buttons and buttons: as tall as on screen.
    auto BoxRect = [&] {
        // Height is the on-screen graphic height scaled by r (13 pixels give 34 units), and the
        // box moves down by the grid's scaled vertical offset.
        TRect B = GR;
        B.Bottom = B.Top - GraphicsRnd(G.GetCellGraphicSize(StoredColOf(rc), ShownRowOf(ARow)).cy * r);
        const int Down = GraphicsRnd(G.GetXYOffset().Y * r);
        B.Top -= Down;
        B.Bottom -= Down;
        return B;
    };
    // DrawFrameControl works in device pixels, so the box is converted and drawn with the canvas
    // in device units.
    auto FrameControl = [&](TRect B, UINT Type, UINT State) {
        InDeviceUnits(B, [&] {
            RECT Rc = B;
            DrawFrameControl(Canvas->GetHandle(), &Rc, Type, State);
        });
    };
    const bool Flat = G.GetControlLook()->GetControlStyle() == RirEvoz::csFlat;

    switch (Kind) {
    case ctBitmap:
        PrintGraphic(GR, Graphic->GetCellBitmap());
        OutGraphic(GR, "bitmap");
        break;
    case ctIcon:
        // A mask and XOR pair cannot draw on a PDF page: the icon's own
        // ARGB image prints.
        PrintGraphic(GR, Graphic->GetCellIcon());
        OutGraphic(GR, "icon");
        break;
    case ctNone:
        break;
    case ctImageList:
        DrawImageListImage(Graphic->GetCellIndex(), GR);
        break;
    case ctDataImage: {
        // The number in the text chooses the image; any other text prints none.
        int Index = -1;
        // The text is trimmed before parsing, so " 3 " picks image 3; text that is not a number
        // leaves -1, which DrawImageListImage skips.
        if (!TryStrToInt(Trim(G.GetCellEx(StoredColOf(rc), ShownRowOf(ARow))), Index))
            Index = -1;
        DrawImageListImage(Index, GR);
        break;
    }
    case ctImages: {
        const TIntList* List = Graphic->GetCellImages();
        if (!Images || !List)
            break;
        const int IW = GraphicsRnd(Images->GetWidth() * r), IH = GraphicsRnd(Images->GetHeight() * r);
        for (int i = 0; i < List->GetCount(); ++i) {
            TRect R;
            // With the cell's boolean set the images run left to right, each IW wide (with IW 42,
            // image 2 spans Left+84 to Left+126); otherwise they stack downwards, each IH tall and
            // as wide as GR.
            if (Graphic->GetCellBoolean())
                R = TRect(GR.Left + i * IW, GR.Top, GR.Left + i * IW + IW, GR.Bottom);
            else
                R = TRect(GR.Left, GR.Top - i * IH, GR.Right, GR.Top - i * IH - IH);
            DrawImageListImage((*List)[i], R);
        }
        break;
    }
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox: {
        TCheckBoxState State = cbUnchecked;
        // The state is read at the real row index of the shown row, while the other lookups use
        // the shown row itself.
        G.GetCheckBoxState(StoredColOf(rc), G.RealRowIndex(ShownRowOf(ARow)), State);
        const TRect B = BoxRect();
        FrameControl(B, DFC_BUTTON, UINT(DFCS_BUTTONCHECK) | (State == cbChecked ? UINT(DFCS_CHECKED) : 0u) | (Flat ? UINT(DFCS_FLAT) : 0u));
        OutGraphic(B, Flat ? (State == cbChecked ? "flat checked box" : "flat box")
                           : (State == cbChecked ? "checked box" : "box"));
        break;
    }
    case ctRadioButton: {
        const bool Checked = G.IsRadioButtonChecked(StoredColOf(rc), ShownRowOf(ARow));
        const TRect B = BoxRect();
        FrameControl(B, DFC_BUTTON, UINT(DFCS_BUTTONRADIO) | (Checked ? UINT(DFCS_CHECKED) : 0u) | (Flat ? UINT(DFCS_FLAT) : 0u));
        OutGraphic(B, Checked ? "checked radio" : "radio");
        break;
    }
    case ctRadio: {
        TRect B = BoxRect();
        TStrings* Items = Graphic->GetCellRadioItems();
        if (!Items)
            break;
        InDeviceUnits(B, [&] {
            RirEvoz::DrawCellRadio(Canvas, G.CheckRadioContext(), B, false, d, G.GetControlLook()->GetControlStyle(),
                false, Items, false, Graphic->GetCellBoolean(), Graphic->GetCellIndex(), Items->GetCount(),
                G.GetCellEx(StoredColOf(rc), ShownRowOf(ARow)));
        });
        OutGraphic(B, "radio group");
        break;
    }
    case ctNode: {
        // A 20-unit (2 mm) square centred in GR: for a GR 60 wide, L lies 20 units in from its
        // left edge.
        const int L = GR.Left + (GR.Right - GR.Left - 20) / 2;
        const int T = GR.Top - (GR.Top - GR.Bottom - 20) / 2;
        // The pen is saved and restored so the node colour and width 1 do not carry into later
        // drawing.
        TPen Saved;
        Saved.Assign(Canvas->GetPen());
        Canvas->GetPen()->SetColor(G.GetCellNode()->GetNodeColor());
        Canvas->GetPen()->SetWidth(1);
        Canvas->Rectangle(L, T, L + 20, T - 20);
        const int MidY = GR.Top - (GR.Top - GR.Bottom) / 2;
        // The horizontal bar prints in every state; a contracted node adds the vertical bar at
        // GR's middle.
        OutLine(L, MidY, L + 18, MidY);
        // The node's own state, as the screen shows it: plus while contracted.
        const bool Contracted = Graphic->GetCellNode().Contracted;
        if (Contracted) {
            const int MidX = GR.Left + (GR.Right - GR.Left) / 2;
            OutLine(MidX, T, MidX, T - 18);
        }
        Canvas->GetPen()->Assign(&Saved);
        OutGraphic(TRect(L, T, L + 20, T - 20), Contracted ? "node plus" : "node minus");
        break;
    }
    case ctPicture: {
        TPicture* Pic = Graphic->GetCellPicture();
        if (!Pic || !Pic->GetGraphic() || Pic->GetGraphic()->Empty())
            break;
        TBitmap Bmp;
        // The picture is drawn over a 24-bit bitmap of its own size, filled first with the cell
        // background, so transparent parts print in that colour.
        Bmp.SetPixelFormat(pf24bit);
        Bmp.SetSize(Pic->GetGraphic()->GetWidth(), Pic->GetGraphic()->GetHeight());
        // From is Background, or ColorTo when Background is clNone; To is ColorTo, or From when
        // ColorTo is clNone; with both clNone no fill is made. The gradient is horizontal only
        // when the grid background display is bdGradientHorz.
        const TColor From = Background == clNone ? ColorTo : Background;
        const TColor To = ColorTo == clNone ? From : ColorTo;
        if (From != clNone)
            VuzEraz::FillGradientRect(Bmp.GetCanvas(), From, To, 128, TRect(0, 0, Bmp.GetWidth(), Bmp.GetHeight()),
                G.GetBackGround()->GetDisplay() == bdGradientHorz);
        Bmp.GetCanvas()->Draw(0, 0, Pic->GetGraphic());
        PrintGraphic(GR, &Bmp);
        OutGraphic(GR, "picture");
        break;
    }
    case ctFilePicture: {
        TFilePicture* FP = Graphic->GetCellFilePicture();
        // A missing file prints nothing.
        if (!FP || !FileExists(FP->GetFilename()))
            break;
        try {
            TPicture Pic;
            Pic.LoadFromFile(FP->GetFilename());
            // A break inside the try leaves the switch, so an empty load prints and records
            // nothing.
            if (!Pic.GetGraphic() || Pic.GetGraphic()->Empty())
                break;
            TBitmap Bmp;
            Bmp.SetPixelFormat(pf24bit);
            Bmp.SetSize(Pic.GetGraphic()->GetWidth(), Pic.GetGraphic()->GetHeight());
            Bmp.GetCanvas()->Draw(0, 0, Pic.GetGraphic());
            PrintGraphic(GR, &Bmp);
            OutGraphic(GR, "file picture");
        } catch (const std::exception&) {
            // An unreadable picture file leaves the graphic out.
        }
        break;
    }
    case ctProgress: {
        // The bar reaches from GR's left to TextRight, its top 2*r below GR's top and its bottom
        // 4*r above GR's bottom: 5 and 11 units at the default r.
        TRect B(GR.Left, GR.Top - GraphicsRnd(2 * r), TextRight, GR.Bottom + GraphicsRnd(4 * r));
        TColor FG = Graphic->GetCellColor(), BK = Graphic->GetCellColorTo(), TFG, TBK;
        const TCellProgressData& Pr = Graphic->GetCellProgress();
        if (Pr.UseText) {
            TFG = Pr.TextColor;
            TBK = Pr.BkTextColor;
        } else {
            // Without set text colours, text uses the RGB inverse of each bar colour after
            // ColorToRGB resolves system colours; 0x0000FF gives 0xFFFF00.
            TFG = TColor(ColorToRGB(FG) ^ 0xFFFFFF);
            TBK = TColor(ColorToRGB(BK) ^ 0xFFFFFF);
        }
        const TCellValueRange& Range = Graphic->GetCellRange();
        const double Value = G.GraphicFloatValue(rc, ARow);
        InDeviceUnits(B, [&] {
            VuzEraz::DrawProgressBarCell(Canvas, B, FG, TFG, BK, TBK, Value, G.GetControlLook()->GetProgressMarginX(),
                G.GetControlLook()->GetProgressMarginY(), Range.Min, Range.Max, Pr.Scale, Pr.Format,
                G.GetControlLook()->GetProgressBorderColor(), true);
        });
        // The pen is left black after the bar.
        Canvas->GetPen()->SetColor(clBlack);
        TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opGraphic;
        Op.R = TRect(GR.Left, GR.Top - GraphicsRnd(2 * r), TextRight, GR.Bottom + GraphicsRnd(4 * r));
        Op.Text = u"progress";
        Op.Color = TFG;
        // The record carries the text foreground as Color and the text background packed into
        // Width.
        Op.Width = int(TBK);
        Record(Op);
        break;
    }
    case ctProgressPie: {
        TRect B = GR;
        // The cell's angle serves as the pie's value.
        const int Value = Graphic->GetCellAngle();
        InDeviceUnits(B, [&] { VuzEraz::DrawPieIndicator(Canvas, B, Graphic->GetCellColor(), Value, true); });
        OutGraphic(GR, "pie");
        break;
    }
    case ctButton:
    case ctBitButton:
    case ctVirtButton: {
        TRect B = GR;
        // Buttons take the on-screen graphic height as BoxRect does, but without its downward
        // offset.
        B.Bottom = B.Top - GraphicsRnd(G.GetCellGraphicSize(StoredColOf(rc), ShownRowOf(ARow)).cy * r);
        InDeviceUnits(B, [&] {
            RECT Rc = B;
            DrawFrameControl(Canvas->GetHandle(), &Rc, DFC_BUTTON, DFCS_BUTTONPUSH);
        });
        // The caption prints at GR's top-left over a clear brush; the brush is then set to solid
        // rather than to its earlier style.
        Canvas->GetBrush()->SetStyle(bsClear);
        OutText(GR.Left, GR.Top, Graphic->GetCellText());
        Canvas->GetBrush()->SetStyle(bsSolid);
        OutGraphic(B, "button");
        break;
    }
    case ctShape: {
        const int Down = GraphicsRnd(G.GetXYOffset().Y * r);
        // One unit narrower than GR and 4*r-1 units shorter, moved down by the scaled offset: a GR
        // 100 tall at the default r gives 100 - 11 + 1 = 90.
        TRect B(GR.Left, GR.Top - Down, GR.Left + (GR.Right - GR.Left - 1),
            GR.Top - Down - (GR.Top - GR.Bottom - GraphicsRnd(4 * r) + 1));
        const TColor Fill = Graphic->GetCellColor(), Line = Graphic->GetCellColorTo();
        const int Shape = Graphic->GetCellIndex();
        InDeviceUnits(B, [&] {
            VuzEraz::DrawCellShape(Canvas, B.Left, B.Top, B.Width(), B.Height(), Shape, Fill, Line);
        });
        OutGraphic(B, "shape");
        break;
    }
    case ctInterface: {
        IGridCellObject* Object = Graphic->GetCellInterface();
        if (!Object)
            break;
        // An object width or height of 0 takes GR's size in device pixels, which InDeviceUnits
        // works out with an empty draw; a negative size or a GR with no area prints nothing.
        int BW = Object->GetWidth(), BH = Object->GetHeight();
        TRect Dev = GR;
        InDeviceUnits(Dev, [] { });
        if (BW == 0)
            BW = Dev.Width();
        if (BH == 0)
            BH = Dev.Height();
        if (BW <= 0 || BH <= 0)
            break;
        TBitmap Bmp;
        Bmp.SetSize(BW, BH);
        // The object draws into the bitmap's rectangle 0,0 to BW-1,BH-1, and the bitmap is
        // stretched into GR.
        Object->Draw(Bmp.GetCanvas(), TRect(0, 0, BW - 1, BH - 1), rc, ARow, false, &G);
        PrintGraphic(GR, &Bmp);
        TGridPrintOp Op;
    Op.Kind = TGridPrintOp::opGraphic;
        Op.R = GR;
        // For example "object 120x80".
        Op.Text = u"object " + IntToStr(BW) + u"x" + IntToStr(BH);
        Record(Op);
        break;
    }
    default: break;
    }
    (void)c;

    // A comment's red corner.
    const String& Comment = Graphic->GetCellComment();
    // Only cells with no graphic get the corner, and only when the settings print comments.
    if (Kind == ctNone && !Comment.empty() && S().GetPrintComments()) {
        // K is 8 screen pixels in page units, 21 at the default r; the triangle sits in the
        // top-right corner of the text area, the brush saved and restored around it.
        const int K = GraphicsRnd(8 * r);
        TBrush Saved;
        Saved.Assign(Canvas->GetBrush());
        Canvas->GetBrush()->SetColor(TColor(0x0000FF));
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->Polygon({ { TextRight - K, GR.Top }, { TextRight, GR.Top }, { TextRight, GR.Top - K } });
        Canvas->GetBrush()->Assign(&Saved);
        OutGraphic(TRect(TextRight - K, GR.Top, TextRight, GR.Top - K), "comment");
    }
}
