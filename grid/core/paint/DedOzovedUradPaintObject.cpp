// The object step of a cell's painting: how much room the object takes,
// where it sits beside the text, and how each kind draws itself (pictures,
// images, check boxes and radios, rotated text, nodes, progress bars and
// indicators, buttons, shapes, ratings); the comment mark, the sort glyph
// of headers and the error zigzag under marked text.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/paint/CheckRadioPaint.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/paint/GridPainters.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Themes.h"
#include "richtext/MiniHTML.h"
#include "richtext/PictureContainer.h"

namespace {

// Converts a DPI-scaled size to whole pixels by RoundHalfEven and then to int; for example a 16 px
// check size at scale 1.25 gives 20.
int PaintRound(double v) { return int(RoundHalfEven(v)); }

bool IsCheckKind(TCellType Kind)
{
    // These five check-box kinds share one rule in DrawCellGraphic: the box follows the cell's own
    // vertical text alignment instead of the object's alignment.
    return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox
        || Kind == ctTriStateCheckBox;
}

// Kinds that show nothing of their own: only a comment makes them paint.
bool IsSilentKind(TCellType Kind)
{
    // Seven kinds count as silent; GetCellGraphicMetrics returns no object for them unless the
    // cell carries a comment.
    switch (Kind) {
    case ctNone:
    case ctEmpty:
    case ctValue:
    case ctComment:
    case ctSummary:
    case ctBalloon:
    case ctScrollbar: return true;
    default: return false;
    }
}

// A null or empty bitmap draws nothing. Otherwise the bitmap is drawn with Transparent forced on,
// and the earlier flag is then put back, so the bitmap keeps its own setting for other users.
void DrawTransparentBitmap(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    const bool Was = Bitmap->GetTransparent();
    Bitmap->SetTransparent(true);
    Canvas->Draw(X, Y, Bitmap);
    Bitmap->SetTransparent(Was);
}

// Maps text alignment to the codes RotatedTextOrigin reads: 0 left, 1 right, 2 centre; any other
// value is 0.
Byte HAByte(TAlignment HA) { return HA == taRightJustify ? 1 : HA == taCenter ? 2 : 0; }
// Vertical codes differ from the horizontal ones: 1 is centre and 2 is bottom; top and anything
// else is 0.
Byte VAByte(TVAlignment VA) { return VA == vtaCenter ? 1 : VA == vtaBottom ? 2 : 0; }

} // namespace

// ---- measuring ----

TObject* TDedOzovedUrad::GetCellGraphicMetrics(int ACol, int ARow, int& W, int& H, bool& TextBeside,
    TCellHAlign& HAlign, TCellVAlign& VAlign)
{
    // The outputs are reset first, so a cell with no object, or a silent one, reports size 0x0,
    // text beside, left and top.
    W = H = 0;
    TextBeside = true;
    HAlign = haLeft;
    VAlign = vaTop;
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G)
        return nullptr;
    const TCellType Kind = G->GetCellType();
    // A silent kind that has a comment still returns its object with size 0x0, so only the comment
    // mark gets painted.
    if (IsSilentKind(Kind) && G->GetCellComment().empty())
        return nullptr;
    HAlign = G->GetCellHAlign();
    VAlign = G->GetCellVAlign();
    const double Scale = GetDPIScale();
    TCustomImageList* Images = GetGridImageList();
    switch (Kind) {
    case ctBitmap:
        if (TBitmap* B = G->GetCellBitmap()) {
            W = B->GetWidth();
            H = B->GetHeight();
        }
        break;
    case ctIcon:
        if (TIcon* I = G->GetCellIcon()) {
            W = I->GetWidth();
            H = I->GetHeight();
        }
        break;
    case ctImageList:
    case ctDataImage:
        if (Images) {
            W = Images->GetWidth();
            H = Images->GetHeight();
        }
        // An image-list image leaves room for text beside it; a data image, chosen by the cell's
        // text, does not.
        TextBeside = Kind == ctImageList;
        break;
    case ctCheckBox:
    case ctTriStateCheckBox: W = H = PaintRound(FControlLook->GetCheckSize() * Scale); break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
        W = H = PaintRound(FControlLook->GetCheckSize() * Scale);
        TextBeside = false;
        break;
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
    case ctXPProgress: TextBeside = false; break;
    case ctImages:
        if (Images)
            if (const TIntList* L = G->GetCellImages()) {
                // The boolean lays the list out in a row, otherwise in a column; three 16x16
                // images give 48x16 in a row or 16x48 in a column, matching the drawing loop in
                // DrawCellGraphic.
                W = G->GetCellBoolean() ? L->Count() * Images->GetWidth() : Images->GetWidth();
                H = G->GetCellBoolean() ? Images->GetHeight() : L->Count() * Images->GetHeight();
            }
        break;
    case ctPicture:
    case ctFilePicture: {
        // The picture is fitted to the shown cell less the offsets on both axes, and it is told
        // whether the cell also holds text.
        const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
        const TRect Cell = CellRect(ShownColOf(Shown), ShownRowOf(ARow));
        TPoint Size(0, 0);
        G->GetPictureSize(Cell.Width() - XYOffsetWidth(), Cell.Height() - XYOffsetHeight(), nullptr,
            !GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)).empty(), Size);
        W = Size.X;
        H = Size.Y;
        break;
    }
    case ctButton:
    case ctBitButton:
    case ctVirtButton: {
        // The cell index packs the button size in unscaled pixels: low 16 bits width, high 16 bits
        // height; 0x00140050 gives 80x20 at scale 1 and 100x25 at scale 1.25.
        const unsigned Size = unsigned(G->GetCellIndex());
        W = PaintRound((Size & 0xFFFFu) * Scale);
        H = PaintRound(((Size >> 16) & 0xFFFFu) * Scale);
        break;
    }
    // Fixed 20x20 and not DPI-scaled; DrawCellGraphic draws the pie in a 20 px square to match.
    case ctProgressPie: W = H = 20; break;
    case ctInterface:
        if (IGridCellObject* O = G->GetCellInterface()) {
            W = O->GetWidth();
            H = O->GetHeight();
        }
        break;
    // Radio size plus 4, without DPI scaling.
    case ctRadioButton: W = H = FControlLook->GetRadioSize() + 4; break;
    case ctShape: {
        const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
        // The shape is a square of the smaller of column width and row height, less twice the
        // vertical offset; width 60, height 24, offset 2 gives 20. A row past RowCount counts as
        // height 0, and the negative side is clamped to 0.
        const int Side = std::min(GetColWidths(Shown), ARow < GetRowCount() ? GetRowHeights(ARow) : 0)
            - 2 * FXYOffset.Y;
        W = H = std::max(0, Side);
        break;
    }
    case ctRating:
        // The angle field holds the star count; each star takes 16 px plus a 2 px gap, so five
        // stars measure 90x16.
        W = G->GetCellAngle() * 18;
        H = 16;
        TextBeside = false;
        break;
    case ctDataPicture:
        // The picture is looked up by the cell's text. Only when it is found does the cell get a
        // size, and only then is text kept from sitting beside it.
        if (TPictureContainer* Container = GetPictureContainer())
            if (TGraphic* Pic = Container->FindPicture(GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)))) {
                W = Pic->GetWidth();
                H = Pic->GetHeight();
                TextBeside = false;
            }
        break;
    default: break;
    }
    // Kinds without a case here, such as nodes and expand buttons, still return the object, with
    // size 0x0.
    return G;
}

double TDedOzovedUrad::GraphicFloatValue(int ACol, int ARow)
{
    // A text that is no number counts as 0: painting never raises.
    try {
        // Empty text gives 0 without calling GetFloats; any std::exception from the conversion
        // also yields 0.
        return GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)).empty() ? 0.0
                                                                      : GetFloats(StoredColOf(ACol), ShownRowOf(ARow));
    } catch (const std::exception&) {
        return 0.0;
    }
}

// ---- rotated text placement ----

void TDedOzovedUrad::RotatedTextOrigin(TRect& Rect, Byte HA, Byte VA, int A, int B, int C, int D, int Angle)
{
    // Finds the start point TextRect needs for rotated text. The anchor corner depends on which
    // quadrant Angle falls in. A, B, C and D are the projections made in PlaceRotatedText:
    // height*|cos|, width*|sin|, height*|sin| and width*|cos|. Only Left and Top are rewritten.
    // Codes outside 0..2 leave the point at Left or Top.
    const int L = Rect.Left, R = Rect.Right, T = Rect.Top, Bo = Rect.Bottom;
    int X = L, Y = T;
    const bool H0 = HA == 0, H1 = HA == 1, H2 = HA == 2;
    const bool V0 = VA == 0, V1 = VA == 1, V2 = VA == 2;
    if (Angle <= 90) {
        X = H0 ? L : H1 ? R - D - C : H2 ? L + (R - L - C - D) / 2 : X;
        // Centred case traced at 90 degrees: A is 0 and B is the text width, say 40, in a rect
        // from top 0 to bottom 100. Y = 0 + 40 - (0 - 100 + 0 + 40) / 2 = 70, so the upward text
        // spans 70 to 30, centred in 0..100.
        Y = V0 ? T + B : V1 ? T + B - (T - Bo + A + B) / 2 : V2 ? Bo - A : Y;
    } else if (Angle <= 180) {
        X = H0 ? L + D : H1 ? R - C : H2 ? R - (R - L + C - D) / 2 : X;
        Y = V0 ? T + A + B : V1 ? T + A + B - (T - Bo + A + B) / 2 : V2 ? Bo : Y;
    } else if (Angle <= 270) {
        X = H0 ? L + C + D : H1 ? R : H2 ? R - (R - L - C - D) / 2 : X;
        Y = V0 ? T + A : V1 ? T + A - (T - Bo + A + B) / 2 : V2 ? Bo - B : Y;
    } else {
        X = H0 ? L + C : H1 ? R - D : H2 ? L + (R - L + C - D) / 2 : X;
        Y = V0 ? T : V1 ? T - (T - Bo + A + B) / 2 : V2 ? Bo - A - B : Y;
    }
    Rect.Left = X;
    Rect.Top = Y;
}

void TDedOzovedUrad::PlaceRotatedText(TRect& Rect, TSize& Size, int Angle, const String& Text, Byte HA, Byte VA)
{
    // Measures with the measure canvas, whose font the caller sets with orientation 0, so the
    // sizes are those of unrotated text.
    Size = TSize { 0, 0 };
    TCanvas* Canvas = MeasureCanvas();
    // An extra "w" is measured with the text to give one character of slack in the width.
    const String Measured = Text + u"w";
    Size.cx = Canvas->TextWidth(Measured);
    Size.cy = Canvas->TextHeight(Measured);
    // The text is placed 2 px inside the rect on every side.
    Rect.Inflate(-2, -2);
    const double Theta = Angle * std::numbers::pi / 180.0;
    // Absolute values keep all four projections positive; RotatedTextOrigin's quadrant branches
    // supply the signs.
    const double c = std::fabs(std::cos(Theta)), s = std::fabs(std::sin(Theta));
    // Worked at 90 degrees for text 40x12: A = 0, B = 40, C = 12, D = 0, because int() truncates
    // the tiny cosine residue to 0.
    RotatedTextOrigin(Rect, HA, VA, int(Size.cy * c), int(Size.cx * s), int(Size.cy * s), int(Size.cx * c), Angle);
}

// ---- drawing ----

void TDedOzovedUrad::DrawCellGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TObject* Graphic, int TextWidth,
    TAlignment HA, TVAlignment VA)
{
    // Anything that is not a TCellGraphic draws nothing.
    auto* G = dynamic_cast<TCellGraphic*>(Graphic);
    if (!G)
        return;
    const TCellType Kind = G->GetCellType();
    int W = 0, H = 0;
    bool Beside = true;
    TCellHAlign OHA = haLeft;
    TCellVAlign OVA = vaTop;
    // Re-reads the object's size, its own alignments and the beside flag; the returned object is
    // not needed here.
    GetCellGraphicMetrics(StoredColOf(ACol), ShownRowOf(ARow), W, H, Beside, OHA, OVA);
    // Cell keeps the undeflated rect for kinds that fill the whole cell and as the frame that
    // ShownInCell mirrors within.
    const TRect Cell = R;
    const bool OwnRect = Kind == ctNode || Kind == ctProgress || Kind == ctRangeIndicator || Kind == ctXPProgress;
    // Nodes and the three bar kinds use the whole cell; every other kind is inset by the offsets
    // less one pixel.
    if (!OwnRect)
        R.Inflate(-(FXYOffset.X - 1), -(FXYOffset.Y - 1));
    int T = TextWidth;
    // A text width gets a 2 px gap added; 0 stays 0, so there is no gap when there is no text.
    if (T > 0)
        T += 2;

    // Horizontal placement.
    TRect Gr;
    switch (OHA) {
    case haRight: Gr.Right = R.Right - 1; Gr.Left = Gr.Right - W; break;
    case haCenter: Gr.Left = W < R.Width() ? R.Left + (R.Width() - W) / 2 : R.Left + 1; break;
    case haBeforeText:
        // The object goes just before the text. With R 0..100, W 16 and T 42: right-justified
        // gives Left 42; centred gives (100 - 42 - 16) / 2 = 21, so the pair spans 21..79.
        Gr.Left = HA == taRightJustify ? R.Right - T - W : HA == taCenter ? R.Left + (R.Width() - T - W) / 2 : R.Left + 1;
        break;
    case haAfterText:
        if (HA == taRightJustify) {
            Gr.Right = R.Right - 1;
            Gr.Left = Gr.Right - W;
        } else {
            Gr.Left = HA == taCenter ? R.Left + T + (R.Width() - T - W) / 2 : R.Left + T;
        }
        break;
    case haFull: Gr.Left = R.Left; break;
    default: Gr.Left = R.Left + 1; break;
    }
    // An object after a text too long for the cell stays at the cell's end,
    // in the room the text leaves it.
    if (OHA == haAfterText && Gr.Left + W > R.Right - 1)
        Gr.Left = R.Right - 1 - W;
    // Clamping only applies to non-full placement; a full object always spans R exactly.
    if (OHA != haFull && Gr.Left < R.Left)
        Gr.Left = R.Left + 1;
    Gr.Right = OHA == haFull ? R.Right : Gr.Left + W;

    // Vertical placement; a box follows the cell's own text alignment.
    TCellVAlign PVA = OVA;
    if (IsCheckKind(Kind) || Kind == ctRadioButton) {
        // A box only leaves its object alignment when the cell's text alignment differs from the
        // grid's default one.
        if (VA != GetVAlignment())
            PVA = VA == vtaTop ? vaTop : VA == vtaCenter ? vaCenter : vaBottom;
    }
    switch (PVA) {
    case vaBottom: Gr.Bottom = R.Bottom - 1; Gr.Top = Gr.Bottom - H; break;
    // An object as tall as the room or taller sits 1 px below the top instead of being centred
    // into negative space.
    case vaCenter: Gr.Top = H < R.Height() ? R.Top + (R.Height() - H) / 2 : R.Top + 1; Gr.Bottom = Gr.Top + H; break;
    // Under-text placement sits flush on R.Bottom, unlike bottom, which keeps a 1 px margin.
    case vaUnderText: Gr.Bottom = R.Bottom; Gr.Top = Gr.Bottom - H; break;
    case vaFull: Gr.Top = R.Top; Gr.Bottom = R.Bottom; break;
    default: Gr.Top = R.Top + 1; Gr.Bottom = Gr.Top + H; break;
    }

    auto CanEdit = [&] {
        // CanEditCell is handed Allow as true and may clear it, so editable is the default.
        bool Allow = true;
        CanEditCell(StoredColOf(ACol), ShownRowOf(ARow), Allow);
        return Allow;
    };
    // The place is worked out left to right; right to left the object is
    // drawn at its mirror image within the cell (the cell's rectangle is
    // where the cell shows). Pictures themselves are not mirrored.
    auto Shown = [&](const TRect& Box) { return ShownInCell(Box, Cell); };
    // The check and radio painters mirror within the cell themselves.
    auto CheckRadio = [&] {
        // Copies the grid's base context and only sets the rect the painters mirror within.
        RirEvoz::TCheckRadioContext C = CheckRadioContext();
        C.MirrorIn = Cell;
        return C;
    };

    switch (Kind) {
    case ctBitmap:
        if (TBitmap* B = G->GetCellBitmap()) {
            // The mirrored rect gives both coordinates here; transparency is decided per cell.
            const TRect P = Shown(Gr);
            if (G->GetCellTransparent())
                DrawTransparentBitmap(ACanvas, P.Left, P.Top, B);
            else
                ACanvas->Draw(P.Left, P.Top, B);
        }
        break;
    case ctIcon:
        if (TIcon* I = G->GetCellIcon())
            ACanvas->Draw(Shown(Gr).Left, Gr.Top, I);
        break;
    case ctFilePicture:
        if (TFilePicture* F = G->GetCellFilePicture())
            F->DrawPicture(ACanvas, Shown(Gr));
        break;
    case ctImageList:
        if (TCustomImageList* Images = GetGridImageList())
            if (G->GetCellIndex() >= 0 && G->GetCellIndex() < Images->GetCount())
                Images->Draw(ACanvas, Shown(Gr).Left, Gr.Top, G->GetCellIndex());
        break;
    case ctDataImage:
        if (TCustomImageList* Images = GetGridImageList()) {
            // The number in the text chooses the image; any other text shows none.
            int Index = -1;
            // " 3 " trims to 3 and draws image 3; text that is not a whole number resets Index to
            // -1, so nothing is drawn.
            if (!TryStrToInt(Trim(GetCellEx(StoredColOf(ACol), ShownRowOf(ARow))), Index))
                Index = -1;
            if (Index >= 0 && Index < Images->GetCount())
                Images->Draw(ACanvas, Shown(Gr).Left, Gr.Top, Index);
        }
        break;
    case ctImages:
        if (TCustomImageList* Images = GetGridImageList())
            if (const TIntList* L = G->GetCellImages()) {
                int X = Gr.Left, Y = Gr.Top;
                const int IW = Images->GetWidth(), IH = Images->GetHeight();
                // The position advances for every entry, including out-of-range ones, so an
                // invalid index leaves a blank slot.
                for (int i = 0; i < L->Count(); ++i) {
                    const int Index = L->GetInteger(i);
                    if (Index >= 0 && Index < Images->GetCount())
                        Images->Draw(ACanvas, Shown(TRect(X, Y, X + IW, Y + IH)).Left, Y, Index);
                    if (G->GetCellBoolean())
                        X += IW;
                    else
                        Y += IH;
                }
            }
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox: {
        // With an alignment handler assigned, the box is placed again from the text alignment HA
        // instead of the object's alignment. Data kinds ignore the text width; other kinds leave T
        // for text. Centred, with R 0..100, T 42 and W 13: (100 - 42) / 2 - 13 = 16, so the box
        // spans 16..29, just before the text.
        if (OnGetAlignment) {
            const bool DataKind = Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox;
            if (HA == taRightJustify) {
                Gr.Right = DataKind ? R.Right - 1 : R.Right - T - 1;
                Gr.Left = Gr.Right - W;
            } else if (HA == taCenter) {
                Gr.Left = DataKind || T == 0 ? R.Left + (R.Width() - W) / 2 : R.Left + (R.Width() - T) / 2 - W;
            } else {
                Gr.Left = R.Left + 1;
            }
            if (Gr.Left < R.Left)
                Gr.Left = R.Left + 1;
            Gr.Right = Gr.Left + W;
        }
        const bool Enabled = CanEdit();
        bool Checked = G->GetCellBoolean();
        // Data and virtual boxes are checked only when the text equals the column's true text
        // exactly; the other kinds use the stored boolean.
        if (Kind == ctDataCheckBox || Kind == ctVirtCheckBox)
            Checked = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)) == GetCheckTrueText(StoredColOf(ACol), ShownRowOf(ARow));
        RirEvoz::DrawCellCheckBox(ACanvas, CheckRadio(), Gr, Checked, G->GetCellCheckBoxState(),
            Kind == ctTriStateCheckBox, FControlLook->GetControlStyle(), G->GetCellAngle() > 0, Enabled);
        break;
    }
    case ctRadioButton: {
        // Moved right by the horizontal offset into a square of the unscaled radio size.
        Gr.Left += FXYOffset.X;
        const int S = FControlLook->GetRadioSize();
        Gr.Right = Gr.Left + S;
        Gr.Bottom = Gr.Top + S;
        // Drawn as a one-item group whose index is 0 when the stored boolean is set and -2
        // otherwise.
        RirEvoz::DrawCellRadio(ACanvas, CheckRadio(), Gr, false, GetDPIScale(), FControlLook->GetControlStyle(), false,
            nullptr, !CanEdit(), true, G->GetCellBoolean() ? 0 : -2, 1, String());
        break;
    }
    case ctRadio: {
        TStrings* Items = G->GetCellRadioItems();
        const int Count = Items ? Items->GetCount() : 0;
        // Selection is tested on the displayed column, as in the other selected-state checks in
        // this file.
        const bool Selected = IsSelected(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
        RirEvoz::DrawCellRadio(ACanvas, CheckRadio(), R, false, GetDPIScale(), FControlLook->GetControlStyle(),
            Selected, Items, !CanEdit(), G->GetCellBoolean(), G->GetCellIndex(), Count,
            GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)));
        break;
    }
    case ctRotated: DrawRotatedGraphic(ACanvas, ACol, ARow, Cell, G, HA, VA); break;
    case ctPicture:
        if (TPicture* P = G->GetCellPicture(); P && P->GetGraphic()) {
            TRect PR = Gr;
            if (!GetOptions().Contains(goVertLine))
                PR.Offset(-1, 0);
            if (!GetOptions().Contains(goHorzLine))
                PR.Offset(0, -2);
            PR = Shown(PR);
            // A non-zero angle stretches the graphic over its rect; zero draws it at its natural
            // size from the top-left.
            if (G->GetCellAngle() != 0)
                ACanvas->StretchDraw(PR, P->GetGraphic());
            else
                ACanvas->Draw(PR.Left, PR.Top, P->GetGraphic());
        }
        break;
    case ctDataPicture:
        if (TPictureContainer* Container = GetPictureContainer())
            if (TGraphic* Pic = Container->FindPicture(GetCellEx(StoredColOf(ACol), ShownRowOf(ARow))))
                ACanvas->Draw(Shown(Gr).Left, Gr.Top, Pic);
        break;
    case ctNode: DrawNodeGraphic(ACanvas, ACol, ARow, Cell, G); break;
    case ctProgress: {
        TRect B = Cell;
        const RirEvoz::TControlStyle Style = FControlLook->GetControlStyle();
        // The themed bar needs all of these: an XP or theme control style, the XP flag, the XP
        // progress option, a window handle and an active theme that opens. Otherwise the classic
        // bar below is drawn.
        if ((Style == RirEvoz::csWinXP || Style == RirEvoz::csTheme) && FIsWinXP && FControlLook->GetProgressXP()
            && HandleAllocated()) {
            if (HTHEME Theme = IsThemeActive() ? OpenThemeData(GetHandle(), u"Progress") : nullptr) {
                B.Inflate(-FControlLook->GetProgressMarginX(), -FControlLook->GetProgressMarginY());
                RECT Bar = B;
                // The background goes over the margined rect first, and the fill part then goes
                // over the inner rect 2 px inside it.
                DrawThemeBackground(Theme, ACanvas->GetHandle(), 1, 1, &Bar, nullptr);
                TRect Inner = B;
                Inner.Inflate(-2, -2);
                // A progress height of 1 or more caps the fill's height at that value times the
                // DPI scale.
                if (FControlLook->GetProgressHeight() >= 1)
                    Inner.Bottom = Inner.Top + PaintRound(FControlLook->GetProgressHeight() * GetDPIScale());
                const double V = GraphicFloatValue(ACol, ARow);
                // The themed bar takes the value as a percent directly, without the cell's range.
                // Clamping to -1..101 keeps the int conversion in range, and a value that is not
                // finite gives 0. Example: 55.7 gives 55, so a 200 px inner rect fills 110 px.
                const int Percent = ClampPercent(std::isfinite(V) ? int(std::clamp(V, -1.0, 101.0)) : 0);
                RECT Chunk = TRect(Inner.Left, Inner.Top, Inner.Left + Inner.Width() * Percent / 100, Inner.Bottom);
                DrawThemeBackground(Theme, ACanvas->GetHandle(), 3, 1, &Chunk, nullptr);
                // The theme is closed before Refresh, which lets the canvas restore its own
                // objects after drawing straight on its handle; the break leaves the whole switch.
                CloseThemeData(Theme);
                ACanvas->Refresh();
                break;
            }
        }
        TColor FG = G->GetCellColor(), BK = G->GetCellColorTo();
        TColor TFG, TBK;
        const TCellProgressData& Pr = G->GetCellProgress();
        if (Pr.UseText) {
            TFG = Pr.TextColor;
            TBK = Pr.BkTextColor;
        } else {
            // With no text colours of its own, the text takes the bar colours with RGB inverted
            // after system colours are resolved, for example 0x00FF00 gives 0xFF00FF.
            TFG = TColor(ColorToRGB(FG) ^ 0xFFFFFF);
            TBK = TColor(ColorToRGB(BK) ^ 0xFFFFFF);
        }
        ProgressColors(StoredColOf(ACol), ShownRowOf(ARow), FG, BK, TFG, TBK);
        const TCellValueRange& Range = G->GetCellRange();
        // The classic bar gets the cell's range, the progress scale and format, and the look's
        // margins and border colour.
        VuzEraz::DrawProgressBarCell(ACanvas, B, FG, TFG, BK, TBK, GraphicFloatValue(ACol, ARow),
            FControlLook->GetProgressMarginX(), FControlLook->GetProgressMarginY(), Range.Min, Range.Max,
            Pr.Scale, Pr.Format, FControlLook->GetProgressBorderColor(), false);
        break;
    }
    case ctRangeIndicator: {
        TRect B = Cell;
        B.Inflate(-FControlLook->GetProgressMarginX(), -FControlLook->GetProgressMarginY());
        const double V = GraphicFloatValue(ACol, ARow);
        // Clamping to plus or minus 2e9 keeps the int conversion in range; a value that is not
        // finite gives 0.
        const int Value = std::isfinite(V) ? int(std::clamp(V, -2.0e9, 2.0e9)) : 0;
        VuzEraz::DrawCenteredValueBar(ACanvas, B, Value, G->GetCellIndex(), G->GetCellBoolean(), G->GetCellColor(),
            G->GetCellColorTo());
        break;
    }
    case ctXPProgress: {
        TRect B = Cell;
        B.Inflate(-FControlLook->GetProgressMarginX(), -FControlLook->GetProgressMarginY());
        // The bar is shrunk by 1 px at its right and bottom.
        B.Right -= 1;
        B.Bottom -= 1;
        const TCellValueRange& Range = G->GetCellRange();
        int Percent = 0;
        // An empty or inverted range has nothing to fill.
        if (Range.Max > Range.Min) {
            // Percent is the distance from Min over the range width; Min 0, Max 200 and value 50
            // give 25. The result is capped at 100 and rounded by RoundHalfEven.
            const double P
                = std::fabs(GraphicFloatValue(ACol, ARow) - Range.Min) / double(Range.Max - Range.Min) * 100.0;
            Percent = std::isfinite(P) ? int(RoundHalfEven(std::min(P, 100.0))) : 0;
        }
        const TGridProgressAppearance* A = FProgressAppearance.get();
        VuzEraz::TMultiLevelProgressAppearance M;
        // The grid's appearance is copied into the painter's record. The font and its colour come
        // from the canvas and the background is fixed white.
        M.Level0Color = A->GetLevel0Color();
        M.Level0ColorTo = A->GetLevel0ColorTo();
        M.Level1Color = A->GetLevel1Color();
        M.Level1ColorTo = A->GetLevel1ColorTo();
        M.Level2Color = A->GetLevel2Color();
        M.Level2ColorTo = A->GetLevel2ColorTo();
        M.Level3Color = A->GetLevel3Color();
        M.Level3ColorTo = A->GetLevel3ColorTo();
        M.Level1Perc = A->GetLevel1Perc();
        M.Level2Perc = A->GetLevel2Perc();
        M.BorderColor = A->GetBorderColor();
        M.ShowBorder = A->GetShowBorder();
        M.Stacked = A->GetStacked();
        M.ShowPercentage = A->GetShowPercentage();
        M.Font = ACanvas->GetFont();
        M.FontColor = ACanvas->GetFont()->GetColor();
        M.CompletionSmooth = A->GetCompletionSmooth();
        M.ShowGradient = A->GetShowGradient();
        M.Steps = A->GetSteps();
        M.BackgroundColor = TColor(0xFFFFFF);
        VuzEraz::DrawMultiLevelProgress(ACanvas, B, ClampPercent(Percent), M);
        break;
    }
    case ctProgressPie:
        // The 20x20 square matches the measured size, and the angle field holds the percent.
        VuzEraz::DrawPieIndicator(ACanvas, Shown(TRect(Gr.Left, Gr.Top, Gr.Left + 20, Gr.Top + 20)),
            G->GetCellColor(), ClampPercent(G->GetCellAngle()), false);
        break;
    case ctButton:
    case ctBitButton:
    case ctExpand:
    // Expand buttons also come here; their measured size is 0, so DrawButtonGraphic works out
    // their own square.
    case ctVirtButton: DrawButtonGraphic(ACanvas, ACol, ARow, Cell, Shown(Gr), G); break;
    case ctInterface:
        if (IGridCellObject* O = G->GetCellInterface())
            O->Draw(ACanvas, TRect(Cell.Left - 1, Cell.Top - 1, Cell.Right, Cell.Bottom), ACol, ARow,
                IsSelected(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow)), this);
        break;
    case ctShape:
        // The angle field goes in the shape-kind position, the same position that takes csStar in
        // the rating code below.
        VuzEraz::DrawCellShape(ACanvas, Shown(Gr).Left, Gr.Top, Gr.Width(), Gr.Height(), G->GetCellAngle(),
            G->GetCellColor(), G->GetCellColorTo());
        break;
    case ctRating: {
        const double V = GraphicFloatValue(ACol, ARow);
        // The value is rounded down to a half star. At 3.7 the rate is 3.5: stars 1 to 3 are full,
        // star 4 is drawn empty and then half filled, and star 5 stays empty.
        const double Rate = std::isfinite(V) ? std::floor(V * 2.0) / 2.0 : 0.0;
        for (int i = 1; i <= G->GetCellAngle(); ++i) {
            const int X = Shown(TRect(Gr.Left + 18 * (i - 1), Gr.Top, Gr.Left + 18 * (i - 1) + 16, Gr.Top + 16)).Left;
            const bool Full = Rate >= i;
            const TColor Fill = Full ? G->GetCellColor() : G->GetCellColorTo();
            VuzEraz::DrawCellShape(ACanvas, X, Gr.Top, 16, 16, VuzEraz::csStar, Fill, Fill);
            // Only a star the rate passes through gets the half fill: rate above i - 1 and below
            // i.
            if (Rate <= i - 1 || Rate >= i)
                continue;
            // The half star is filled from the side the stars count from.
            if (MirrorsCellLayout()) {
                // In a mirrored cell the stars count from the right, so a full star is drawn
                // clipped to its right half instead of using the left-hand half star.
                const VuzEraz::TCanvasClip Clip(ACanvas, TRect(X + 8, Gr.Top, X + 16, Gr.Top + 16));
                VuzEraz::DrawCellShape(ACanvas, X, Gr.Top, 16, 16, VuzEraz::csStar, G->GetCellColor(),
                    G->GetCellColor());
            } else {
                VuzEraz::DrawCellShape(ACanvas, X, Gr.Top, 16, 16, VuzEraz::csHalfStar, G->GetCellColor(),
                    G->GetCellColor());
            }
        }
        break;
    }
    default: break;
    }

    // The comment mark in the top-right corner.
    if (!G->GetCellComment().empty() || (Kind == ctPicture && !G->GetCellText().empty())) {
        TColor C = FControlLook->GetCommentColor();
        // The cell's own comment colour wins only when the cell has a comment; a final clNone
        // means no mark.
        if (!G->GetCellComment().empty() && G->GetCommentColor() != clNone)
            C = G->GetCommentColor();
        if (C != clNone) {
            // R is pushed back out by the cell offsets, and the 5x5 triangle sits 3 px in from the
            // right and 1 px down from the top.
            const int Right = R.Right + FXYOffset.X, Top = R.Top - FXYOffset.Y;
            // In the top corner at the end of the cell's reading.
            const TRect Mark = Shown(TRect(Right - 8, Top + 1, Right - 3, Top + 6));
            // The triangle's point hangs below the corner at the end of the cell, which is the
            // left corner when mirrored.
            const int Corner = MirrorsCellLayout() ? Mark.Left : Mark.Right;
            ACanvas->GetPen()->SetColor(C);
            ACanvas->GetBrush()->SetStyle(bsSolid);
            ACanvas->GetBrush()->SetColor(C);
            ACanvas->Polygon({ { Mark.Left, Mark.Top }, { Mark.Right, Mark.Top }, { Corner, Mark.Bottom } });
            // The brush goes back to the grid colour for the painting that follows.
            ACanvas->GetBrush()->SetColor(GetColor());
        }
    }
}

RirEvoz::TCheckRadioContext TDedOzovedUrad::CheckRadioContext()
{
    // Gathers the grid state the check and radio painters need; there is no window when no handle
    // exists yet.
    RirEvoz::TCheckRadioContext C;
    C.Look = FControlLook.get();
    C.DPIScale = GetDPIScale();
    C.IsWinXP = FIsWinXP;
    C.IsComCtl6 = FIsComCtl6;
    C.XYOffset = FXYOffset;
    C.RightToLeft = UseRightToLeftAlignment();
    C.NoRTLOrientation = FNoRTLOrientation;
    C.SelectionTextColor = GetSelectionTextColor();
    C.SelectionShown = SelectionVisible();
    C.Window = HandleAllocated() ? GetHandle() : nullptr;
    return C;
}

void TDedOzovedUrad::DrawRotatedGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TCellGraphic* G, TAlignment HA,
    TVAlignment VA)
{
    // TFont orientation counts tenths of a degree, so 90 becomes 900; the old value is put back
    // after drawing.
    const int Angle = G->GetCellAngle();
    const String Text = GetFormattedCell(StoredColOf(ACol), ShownRowOf(ARow));
    TFont* Font = ACanvas->GetFont();
    const int OldOrientation = Font->GetOrientation();
    Font->SetOrientation(Angle * 10);
    // A clear brush keeps the rotated text from painting a background box; the text is clipped 1
    // px inside the cell.
    ACanvas->GetBrush()->SetStyle(bsClear);
    TRect Clip = R;
    Clip.Inflate(-1, -1);

    // The measure canvas speaks the cell's font for the placement.
    TCanvas* Measure = MeasureCanvas();
    // The measure font has orientation 0 so widths are of unrotated text, which PlaceRotatedText
    // then projects.
    Measure->GetFont()->Assign(Font);
    Measure->GetFont()->SetOrientation(0);

    std::vector<String> Lines;
    {
        String Rest = Text;
        // CountLines fixes how many lines there are, and TakeFirstLine then takes that many from
        // Rest, one at a time.
        const int N = VuzEraz::CountLines(Text, true);
        for (int i = 0; i < N; ++i) {
            String Line;
            VuzEraz::TakeFirstLine(Rest, true, Line);
            Lines.push_back(Line);
        }
    }
    // Lines are set side by side only at exactly 90 or 270 degrees, with more than one line and
    // multi-line cells or word wrap on. Otherwise only the first line is drawn.
    const bool Side = (Angle == 90 || Angle == 270) && Lines.size() > 1 && (GetMultilinecells() || GetWordWrap());
    if (Side) {
        String Widest;
        // The widest line by measured width fixes the placement of the whole block.
        for (const String& L : Lines)
            if (Measure->TextWidth(L) > Measure->TextWidth(Widest))
                Widest = L;
        // "gh" gives a height that covers both ascenders and descenders.
        const int LineH = Measure->TextHeight(u"gh");
        const int Total = LineH * int(Lines.size());
        TRect Origin = R;
        TSize Size;
        PlaceRotatedText(Origin, Size, Angle, Widest, HAByte(HA), VAByte(VA));
        int X = Origin.Left;
        // Centring moves back by half the extra lines: LineH 14 with three lines (Total 42) shifts
        // X by 14.
        if (HA == taCenter)
            X -= (Total - LineH) / 2;
        else if (HA == taRightJustify)
            X = R.Right - Total;
        // At 90 degrees the lines step to the right; at 270 they step to the left.
        const int Step = Angle == 90 ? LineH : -LineH;
        if (Angle == 270 && HA == taRightJustify)
            X = R.Right;
        for (const String& L : Lines) {
            ACanvas->TextRect(Clip, X, Origin.Top, L);
            X += Step;
        }
    } else {
        // Empty text still draws, as an empty line.
        const String Shown = Lines.empty() ? String() : Lines.front();
        TRect Origin = R;
        TSize Size;
        PlaceRotatedText(Origin, Size, Angle, Shown, HAByte(HA), VAByte(VA));
        ACanvas->TextRect(Clip, Origin.Left, Origin.Top, Shown);
    }
    Font->SetOrientation(OldOrientation);
    ACanvas->GetBrush()->SetStyle(bsSolid);

    // A rotated header keeps its sort glyph.
    bool Indicator = false;
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    // The glyph is drawn 8 px below the top and 10 px in from the right, only when the cell is a
    // sort header that asks for it.
    if (IsSortHeaderCell(Shown, ARow, Indicator) && Indicator)
        DrawSortIndicator(ACanvas, ShownColOf(Shown), R.Top + 8, R.Right - 10);
}

void TDedOzovedUrad::DrawNodeGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TCellGraphic* /*G*/)
{
    const TCellNode* N = FCellNode.get();
    const int Indent = N->GetNodeIndent();
    // A node stands one indent deeper per level, the top level (1) one
    // indent in, where a precise press looks for its glyph.
    const int Level = std::max(1, FDataViews->GetNodeLevel(ShownRowOf(ARow)));
    const int RowIndentPx = Level * Indent;
    // A true state is drawn as contracted: it chooses the close or collapsed glyphs below.
    const bool Contracted = FDataViews->GetNodeState(ShownRowOf(ARow));
    // Worked out left to right; a mirrored cell shows each piece at its
    // mirror image (the glyphs themselves are not mirrored).
    const TRect Cell = R;
    auto Shown = [&](const TRect& Box) { return ShownInCell(Box, Cell); };
    const int Left0 = R.Left;
    R.Left += RowIndentPx - Indent;

    // Tree lines are drawn only on rows below the fixed rows and only when ShowTree is on.
    if (N->GetShowTree() && ARow >= GetFixedRows()) {
        ACanvas->GetPen()->SetColor(N->GetTreeColor());
        ACanvas->GetPen()->SetWidth(1);
        const int LineX = R.Left + Indent / 2 + 2, Mid = R.Top + R.Height() / 2;
        const int X = Shown(TRect(LineX, 0, LineX + 1, 0)).Left;
        // The next row's level is -1 past the last row, and the previous row's level is -1 at the
        // first non-fixed row.
        const int Next = ARow + 1 < GetRowCount() ? FDataViews->GetNodeLevel(ShownRowOf(ARow) + 1) : -1;
        const int Prev = ARow - 1 >= GetFixedRows() ? FDataViews->GetNodeLevel(ShownRowOf(ARow) - 1) : -1;
        // A line runs down from the middle when the next row is deeper and this node is open. A
        // line runs up to the middle when the row above is at this level or deeper.
        if (Next > Level && !Contracted) {
            ACanvas->MoveTo(X, Mid);
            ACanvas->LineTo(X, R.Bottom);
        }
        if (Prev >= Level && Prev >= 0) {
            ACanvas->MoveTo(X, R.Top);
            ACanvas->LineTo(X, Mid);
        }
    }

    // Glyph left edge: cell left plus the row indent, less half an indent, less 4; level 1 with
    // indent 12 from 0 gives 2.
    const int GX = Left0 + RowIndentPx - Indent / 2 - 4;
    // The glyph's square takes the colour around it, the selection's in a
    // selected cell (the brush holds the unselected colour by now).
    TColor Back = ACanvas->GetBrush()->GetColor();
    // With no brush colour, the fallback is the grid colour when there are no fixed columns,
    // otherwise the fixed colour.
    if (Back == clNone)
        Back = GetFixedCols() == 0 ? GetColor() : GetFixedColor();
    if (SelectionVisible() && IsSelected(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow)))
        Back = GetSelectionColor();
    const double Scale = GetDPIScale();
    switch (N->GetNodeType()) {
    case cnLeaf: {
        // The 16 px box is centred as if the glyph were 12 px high.
        const int Y = R.Top + (R.Height() - 12) / 2;
        VuzEraz::DrawResourceBitmap(ACanvas, Back, Shown(TRect(GX, Y, GX + 16, Y + 16)),
            Contracted ? u"DOULEAFCLOSE" : u"DOULEAFOPEN", Scale, MirrorsCellLayout());
        break;
    }
    case cnXP: {
        // Moves left as the scale grows: at 1.5, PaintRound(2) is 2, so X = GX + 1.
        const int X = GX + 4 - PaintRound((Scale - 1) * 4) - 1;
        const int Y = R.Top + (R.Height() - 10) / 2;
        VuzEraz::DrawResourceBitmap(ACanvas, Back, Shown(TRect(X, Y, X + 16, Y + 16)),
            Contracted ? u"XPNODEC" : u"XPNODEO", Scale, MirrorsCellLayout());
        break;
    }
    case cnGlyph:
        // Custom glyphs are used only when both are present and not empty; otherwise the default
        // box drawing below runs.
        if (N->GetExpandGlyph() && !N->GetExpandGlyph()->Empty() && N->GetContractGlyph()
            && !N->GetContractGlyph()->Empty()) {
            TBitmap* B = Contracted ? N->GetContractGlyph() : N->GetExpandGlyph();
            DrawTransparentBitmap(ACanvas, Shown(TRect(GX, 0, GX + B->GetWidth(), 0)).Left,
                R.Top + (R.Height() - B->GetHeight()) / 2, B);
            break;
        }
        [[fallthrough]];
    default: {
        // The 9x9 box is centred as if it were 8 px high.
        const int X = GX + 4 - 4, Y = R.Top + (R.Height() - 8) / 2;
        // The box's marks are symmetric: they are drawn in the box as shown.
        const TRect Box = Shown(TRect(X, Y, X + 9, Y + 9));
        // The 3D type first fills the indented row area with the node colour and bevels it white
        // at the top-left and grey at the bottom-right.
        if (N->GetNodeType() == cn3D) {
            R = Shown(R);
            VuzEraz::FillRectColor(ACanvas, R, N->GetColor());
            ACanvas->GetPen()->SetColor(clWhite);
            ACanvas->MoveTo(R.Left, R.Bottom - 1);
            ACanvas->LineTo(R.Left, R.Top);
            ACanvas->LineTo(R.Right - 1, R.Top);
            ACanvas->GetPen()->SetColor(TColor(0x808080));
            ACanvas->LineTo(R.Right - 1, R.Bottom - 1);
            ACanvas->LineTo(R.Left, R.Bottom - 1);
        }
        ACanvas->GetBrush()->SetStyle(bsSolid);
        ACanvas->GetBrush()->SetColor(N->GetColor());
        if (N->GetNodeType() == cnFlat) {
            ACanvas->GetPen()->SetColor(N->GetNodeColor());
            // The flat box always gets a minus sign, and a contracted node adds the vertical
            // stroke to make a plus.
            ACanvas->Rectangle(Box);
            ACanvas->MoveTo(Box.Left + 2, Box.Top + 4);
            ACanvas->LineTo(Box.Left + 7, Box.Top + 4);
            if (Contracted) {
                ACanvas->MoveTo(Box.Left + 4, Box.Top + 2);
                ACanvas->LineTo(Box.Left + 4, Box.Top + 7);
            }
        } else {
            ACanvas->FillRect(Box);
            RECT E = Box;
            // Other types fill the box and give it a raised edge when contracted and a sunken edge
            // when open.
            DrawEdge(ACanvas->GetHandle(), &E, Contracted ? BDR_RAISEDINNER : BDR_SUNKENINNER, BF_RECT | BF_SOFT);
            ACanvas->Refresh();
        }
        break;
    }
    }
}

void TDedOzovedUrad::DrawButtonGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TRect Gr, TCellGraphic* G)
{
    const TCellType Kind = G->GetCellType();
    if (Kind == ctExpand)
        Gr = ShownInCell(TRect(R.Right - 13, R.Top, R.Right, R.Top + 13), R);
    // Where the button sits in its cell, for the mouse code.
    const int OffX = std::max(0, Gr.Left - R.Left), OffY = std::max(0, Gr.Top - R.Top);
    // Packs the button's offset in its cell into the value, y in the high 16 bits and x in the
    // low; offsets x 5, y 3 give 196613.
    G->SetCellValue(double((unsigned(OffY) << 16) | (unsigned(OffX) & 0xFFFFu)));

    // Flat look beats themed or classic; a flat grid with a background tone set uses the custom
    // tones.
    int Style = FControlLook->GetFlatButton() ? VuzEraz::bkFlat : (FIsWinXP ? VuzEraz::bkThemed : VuzEraz::bkClassic);
    if (GetFlat() && FTones.Background.BrushColor != clNone)
        Style = VuzEraz::bkCustom;
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    int State = VuzEraz::bsNormal;
    // A pressed boolean beats hover; the hot cell is matched on the displayed column and ARow.
    if (G->GetCellBoolean())
        State = VuzEraz::bsDown;
    else if (FHotButtonCell.X == Shown && FHotButtonCell.Y == ARow)
        State = VuzEraz::bsHot;
    // The disabled look comes from CanEditCell, except for expand buttons or when the look turns
    // it off.
    if (Kind != ctExpand && !FControlLook->GetNoDisabledButtonLook()) {
        bool Allow = true;
        CanEditCell(StoredColOf(ACol), ShownRowOf(ARow), Allow);
        if (!Allow)
            State = VuzEraz::bsDisabled;
    }
    // With a platform style active, the style's own push button is drawn inside a saved and
    // restored device context, and the font takes the style's window text colour.
    if (TStyleManager::IsCustomStyleActive()) {
        // The platform style's own push button, with its text colour.
        const TCustomStyleServices* Styles = TStyleManager::ActiveStyle();
        const TThemedButton Element = State == VuzEraz::bsDown ? tbPushButtonPressed
            : State == VuzEraz::bsHot                          ? tbPushButtonHot
            : State == VuzEraz::bsDisabled                     ? tbPushButtonDisabled
                                                               : tbPushButtonNormal;
        const HDC DC = ACanvas->GetHandle();
        const int Saved = SaveDC(DC);
        Styles->DrawElement(DC, Styles->GetElementDetails(Element), Gr);
        RestoreDC(DC, Saved);
        ACanvas->Refresh();
        ACanvas->GetFont()->SetColor(Styles->GetSystemColor(clWindowText));
    } else {
        VuzEraz::DrawPushButton(ACanvas, HandleAllocated() ? GetHandle() : nullptr, Gr, Style, State, FTones, false,
            String());
    }

    TRect Content = Gr;
    if (State == VuzEraz::bsDown)
        Content.Offset(1, 1);

    if (Kind == ctExpand) {
        ACanvas->GetPen()->SetColor(clBlack);
        ACanvas->GetPen()->SetWidth(1);
        const int Rt = Content.Right, Tp = Content.Top;
        const bool Expanded = GetExpandState(StoredColOf(ACol), ShownRowOf(ARow));
        // Closed shows a chevron with its point up; expanded shows one pointing down. Expand
        // buttons draw no caption.
        if (!Expanded)
            ACanvas->Polyline({ { Rt - 10, Tp + 8 }, { Rt - 7, Tp + 5 }, { Rt - 3, Tp + 9 } });
        else
            ACanvas->Polyline({ { Rt - 10, Tp + 5 }, { Rt - 7, Tp + 8 }, { Rt - 3, Tp + 4 } });
        return;
    }

    const String Caption = G->GetCellText();
    if (Kind == ctBitButton)
        if (TBitmap* Glyph = G->GetCellBitmap(); Glyph && !Glyph->Empty()) {
            const int GH = Glyph->GetHeight();
            const int Y = GH <= Content.Height() ? Content.Top + (Content.Height() - GH) / 2 : Content.Top + 3;
            if (!Caption.empty()) {
                DrawTransparentBitmap(ACanvas, Content.Left + 3, Y, Glyph);
                Content.Left += 3 + Glyph->GetWidth() + 4;
            } else {
                DrawTransparentBitmap(ACanvas, Content.Left + (Content.Width() - Glyph->GetWidth()) / 2, Y, Glyph);
            }
        }
    if (Caption.empty())
        return;
    // Tone text colours apply only without a platform style, whose text colour was already set.
    if (Style == VuzEraz::bkCustom && !TStyleManager::IsCustomStyleActive()) {
        const TColorTone& Tone = State == VuzEraz::bsDown ? FTones.Selected
            : State == VuzEraz::bsHot                   ? FTones.Hover
            : State == VuzEraz::bsDisabled              ? FTones.Disabled
                                                        : FTones.Background;
        ACanvas->GetFont()->SetColor(Tone.TextColor);
    }
    ACanvas->GetBrush()->SetStyle(bsClear);
    const String Upper = UpperCase(Caption);
    // Any "</" or "<I" in the uppercased caption, such as "<b>OK</b>", sends it through the HTML
    // renderer.
    if (Upper.find(u"</") != String::npos || Upper.find(u"<I") != String::npos) {
        String HitAnchor, Stripped, FocusHref, Title, ControlID, ControlValue, ControlType;
        int XSize = 0, YSize = 0, AnchorCount = 0, HitIndex = -1;
        TRect HitRect, ControlRect;
        VovHTMLE::DrawHTMLText(ACanvas, Caption, Content, FGridImages, -1, -1, -1, -1, 1, false, false, false, false,
            false, false, true, false, String(), 1.0, clBlue, clNone, clNone, TColor(0x808080), HitAnchor, Stripped,
            FocusHref, Title, XSize, YSize, AnchorCount, HitIndex, HitRect, ControlRect, ControlID, ControlValue,
            ControlType, FImageCache.get(), FPictureContainer, HandleAllocated() ? GetHandle() : nullptr,
            float(GetDPIScale()), 0);
    } else {
        UINT Flags = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
        // DT_VCENTER only works with DT_SINGLELINE, so a caption with a line break wraps from the
        // top of the button.
        Flags |= Caption.find_first_of(u"\r\n") != String::npos ? DT_WORDBREAK : DT_SINGLELINE;
        if (!FControlLook->GetButtonPrefix())
            Flags |= DT_NOPREFIX;
        // The empty measure makes the canvas select its current font into the device context
        // before the raw DrawText call.
        ACanvas->TextWidth(String());
        SetBkMode(ACanvas->GetHandle(), TRANSPARENT);
        SetTextColor(ACanvas->GetHandle(), COLORREF(ColorToRGB(ACanvas->GetFont()->GetColor())));
        RECT TR = Content;
        String Shown = Caption;
        DrawText(ACanvas->GetHandle(), Shown, &TR, Flags);
    }
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

// ---- sort glyph ----

void TDedOzovedUrad::DrawSortIndicator(TCanvas* ACanvas, int ACol, int Y, int X)
{
    const TSortSettings* Sort = FSortSettings.get();
    const double s = GetDPIScale();
    // The real column index is what the sort index list is searched by.
    const int RCol = RealColIndex(ShownColOf(ACol)).Value;
    const bool IndexShow = Sort->GetIndexShow();
    // Custom glyphs count only when both of a pair are present and not empty.
    const bool IndexGlyphs = Sort->GetIndexUpGlyph() && !Sort->GetIndexUpGlyph()->Empty()
        && Sort->GetIndexDownGlyph() && !Sort->GetIndexDownGlyph()->Empty();
    const bool Glyphs = Sort->GetUpGlyph() && !Sort->GetUpGlyph()->Empty() && Sort->GetDownGlyph()
        && !Sort->GetDownGlyph()->Empty();
    ACanvas->GetPen()->SetColor(clBlack);
    ACanvas->GetPen()->SetWidth(1);
    ACanvas->GetBrush()->SetStyle(bsSolid);

    // In index mode a column missing from the sort list draws nothing. Otherwise its position plus
    // 1 is written in a triangle; at scale 1 the triangle is 14 px wide and spans Y - 4 to Y + 9.
    if (IndexShow) {
        const int p = FSortIndexes->FindIndex(RCol);
        if (p < 0)
            return;
        const int r = PaintRound(7 * s), a = PaintRound(4 * s), b = PaintRound(9 * s);
        const bool Descending = !FSortIndexes->GetSortDirections(p);
        ACanvas->GetBrush()->SetColor(Sort->GetIndexColor());
        int NumberShift = 0;
        // Descending gets a downward triangle; ascending gets an upward one whose number is moved
        // 1 px down.
        if (Descending) {
            if (IndexGlyphs)
                DrawTransparentBitmap(ACanvas, X - 7, Y - 7, Sort->GetIndexUpGlyph());
            else
                ACanvas->Polygon({ { X - r, Y - a }, { X + r, Y - a }, { X, Y + b } });
        } else {
            if (IndexGlyphs)
                DrawTransparentBitmap(ACanvas, X - 7, Y - 7, Sort->GetIndexDownGlyph());
            else
                ACanvas->Polygon({ { X - r, Y + b }, { X + r, Y + b }, { X, Y - a } });
            NumberShift = 1;
        }
        TFont* Font = ACanvas->GetFont();
        const int OldSize = Font->GetSize();
        const TColor OldColor = Font->GetColor();
        // The number uses a 6 pt font scaled by DPI, never below 1; the font's size and colour are
        // put back afterwards.
        Font->SetSize(std::max(1, PaintRound(6 * s)));
        Font->SetColor(clBlack);
        ACanvas->GetBrush()->SetStyle(bsClear);
        ACanvas->TextWidth(String());
        SetBkMode(ACanvas->GetHandle(), TRANSPARENT);
        SetTextColor(ACanvas->GetHandle(), COLORREF(0));
        RECT NR = TRect(X - r, Y - a + NumberShift, X + r, Y + b + NumberShift);
        String Number = IntToStr(p + 1);
        DrawText(ACanvas->GetHandle(), Number, &NR, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        Font->SetSize(OldSize);
        Font->SetColor(OldColor);
        ACanvas->GetBrush()->SetStyle(bsSolid);
        return;
    }

    // Without index mode the triangle is smaller, 8 px wide at scale 1, and its direction comes
    // from the sort settings.
    const int r = PaintRound(4 * s), a = PaintRound(2 * s), b = PaintRound(5 * s);
    ACanvas->GetBrush()->SetColor(clBlack);
    if (Sort->GetDirection() == sdDescending) {
        if (Glyphs) {
            DrawTransparentBitmap(ACanvas, X - 4, Y - 4, Sort->GetDownGlyph());
            // After a custom glyph the brush is set to the fixed colour.
            ACanvas->GetBrush()->SetColor(GetFixedColor());
        } else {
            ACanvas->Polygon({ { X - r, Y - a }, { X + r, Y - a }, { X, Y + b } });
        }
    } else {
        if (Glyphs) {
            DrawTransparentBitmap(ACanvas, X - 4, Y - 4, Sort->GetUpGlyph());
            ACanvas->GetBrush()->SetColor(GetFixedColor());
        } else {
            ACanvas->Polygon({ { X - r, Y + b }, { X + r, Y + b }, { X, Y - a } });
        }
    }
}

// ---- error zigzag ----

void TDedOzovedUrad::DrawErrorUnderline(TCanvas* ACanvas, TRect R, const String& Text, int ErrFrom, int ErrLen)
{
    // Nothing is drawn for an empty range, a negative start or a grid without a window handle.
    if (ErrLen <= 0 || ErrFrom < 0 || !HandleAllocated())
        return;
    // One hidden edit measures for every paint, made on first use.
    if (!FErrorMeter) {
        // The edit is owned and parented by the grid, hidden and borderless, and is kept in
        // FErrorMeter for later paints.
        auto* Meter = new TEdit(this);
        Meter->SetVisible(false);
        Meter->SetBorderStyle(bsNone);
        Meter->SetParent(this);
        FErrorMeter = Meter;
    }
    // Its font is copied on every call so its measuring matches the text just painted.
    FErrorMeter->GetFont()->Assign(ACanvas->GetFont());
    VuzEraz::DrawErrorUnderline(FErrorMeter, ACanvas, Text, R, 0, ErrFrom, ErrLen);
}
