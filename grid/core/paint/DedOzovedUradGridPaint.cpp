// The grid's look around its cells: the paint pass that frames the edited
// cell and fills the area beyond the last column and row, the one-pixel
// border in the non-client area, the sizing lines, the focus glow around
// the current cell, the design-time quick configuration panel, and the tool
// tip and date-time picker notifications.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/paint/CheckRadioPaint.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/settings/LumDropDownAppearance.h"
#include "grid/core/editors/LumRichEdit.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/rtl/MathUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/ToolTips.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

namespace {

// The glow window is placed GlowMargin pixels left of and above the current cell and made
// GlowGrowth pixels wider and taller: a 60x20 cell at screen (100,50) gives a window from x 96 to
// 165 and y 46 to 75, so it reaches 4 pixels before the cell and 5 after it.
constexpr int GlowMargin = 4;
constexpr int GlowGrowth = 9;
// Scaled by FDPIScale both in the layout and in the area repainted on hover, so both use the same
// width; at scale 1.5 it becomes 225 pixels.
constexpr int DesignPanelWidth = 150;

} // namespace

// ---- paint ----

void TDedOzovedUrad::Paint()
{
    // Recomputed on every paint, before the base grid paints its cells, so the cell painters of
    // this pass see whether the platform style draws the client background.
    FStyleBkg = FUseStyleServices && UsesStyledDrawing() && GetStyleElements().Contains(seClient);
    TCanvas* C = GetCanvas();
    // The base paint starts from a solid pen and brush, whatever style an earlier pass left on the
    // shared canvas.
    C->GetPen()->SetStyle(psSolid);
    C->GetBrush()->SetStyle(bsSolid);
    TBaseGrid::Paint();

    // After the base paint, the edited cell gets an outline in the grid line colour, or in the
    // grid colour when no lines show or their width is zero. The clear brush draws only the
    // outline, so the cell content is not overwritten.
    if (FEditing) {
        const bool Lines = GetOptions().Contains(goHorzLine) || GetOptions().Contains(goVertLine);
        C->GetPen()->SetColor(GetGridLineWidth() == 0 || !Lines ? GetColor() : GetGridLineColor());
        C->GetBrush()->SetStyle(bsClear);
        C->Rectangle(CellRect(ShownColOf(GetCol()), ShownRowOf(GetRow())));
        C->GetBrush()->SetStyle(bsSolid);
    }
    C->GetPen()->SetColor(clBlack);
    const TBitmap* Picture = FBackGround->GetBitmap();
    // The strips beyond the cells are painted only when there is a background picture or a second
    // background colour; otherwise they are left as they are.
    if ((Picture && !Picture->Empty()) || FBackGround->GetColorTo() != clNone)
        PaintOutsideCells(C);
    if (IsDesigning() && GetShowDesignHelper())
        PaintDesignPanel(C);
    // OnPainted runs last, after the design panel, so a handler draws over everything the grid
    // painted.
    if (OnPainted)
        InEditHandler([&] { OnPainted(this); });
}

// The client height without the floating footer panel, when both the footer and its panel are
// visible: a 400-pixel client with a 24-pixel panel gives 376.
int TDedOzovedUrad::PaintedClientBottom()
{
    int Bottom = GetClientHeight();
    if (FFloatingFooter->GetVisible() && FFooterPanel && FFooterPanel->GetVisible())
        Bottom -= FFooterPanel->GetHeight();
    return Bottom;
}

// Both outputs are cleared first, so every false return leaves them empty. A strip exists only on
// a side whose last column or row is in view and ends before the client edge.
bool TDedOzovedUrad::OutsideCellsRegion(TRect& Right, TRect& Bottom)
{
    Right = Bottom = TRect();
    if (GetColCount() == 0 || GetRowCount() == 0)
        return false;
    // For example, LeftCol 2 with 5 visible columns out of 10 leaves columns beyond the view, so
    // there is no right strip.
    const bool ColsBeyond = GetLeftCol() + GetVisibleColCount() < GetColCount();
    const bool RowsBeyond = GetTopRow() + GetVisibleRowCount() < GetRowCount();
    // When columns and rows both run past the view, the cells cover the whole client area and
    // there is nothing to fill.
    if (ColsBeyond && RowsBeyond)
        return false;
    const int ClientBottom = PaintedClientBottom();
    const int W = GetClientWidth();
    if (!ColsBeyond) {
        // Only the right edge of the last column matters; TopRow just supplies a row for CellRect.
        // A last column ending at 300 with line width 1 in a 500-wide client gives Right = (301,
        // 0, 500, bottom).
        const int X = CellRect(ShownColOf(GetColCount() - 1), ShownRowOf(GetTopRow())).Right + GetGridLineWidth();
        if (X < W)
            Right = TRect(X, 0, W, ClientBottom);
    }
    if (!RowsBeyond) {
        // The bottom edge is taken from a column that is on screen: the first fixed column, or the
        // left column when there are no fixed columns.
        const int FirstCol = GetFixedCols() > 0 ? 0 : GetLeftCol();
        const int Y = CellRect(ShownColOf(FirstCol), ShownRowOf(GetRowCount() - 1)).Bottom + GetGridLineWidth();
        if (Y < ClientBottom)
            Bottom = TRect(0, Y, W, ClientBottom);
    }
    return !Right.IsEmpty() || !Bottom.IsEmpty();
}

void TDedOzovedUrad::PaintOutsideCells(TCanvas* C)
{
    const TBackGround* B = FBackGround.get();
    const bool Gradient = B->GetDisplay() == bdGradientHorz || B->GetDisplay() == bdGradientVert;
    // A gradient with no second colour has nothing to draw.
    if (Gradient && B->GetColorTo() == clNone)
        return;
    TRect Right, Bottom;
    if (!OutsideCellsRegion(Right, Bottom))
        return;
    // The region starts empty and each non-empty strip is ORed into it. Each part is deleted right
    // after the combine, because CombineRgn writes the union into Region.
    HRGN Region = CreateRectRgn(0, 0, 0, 0);
    for (const TRect& R : { Right, Bottom })
        if (!R.IsEmpty()) {
            HRGN Part = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
            CombineRgn(Region, Region, Part, RGN_OR);
            DeleteObject(Part);
        }
    HDC DC = C->GetHandle();
    // With this clip, the gradient and the tiles can be drawn over the whole client area while
    // only the strips change.
    SelectClipRgn(DC, Region);
    TBitmap* Picture = B->GetBitmap();
    if (!Picture || Picture->Empty()) {
        if (Gradient)
            LumDropDown::DrawGradient(C, B->GetColor(), B->GetColorTo(), B->GetDisplay() == bdGradientHorz, GetClientRect(), 128);
    } else if (B->GetDisplay() == bdTile) {
        // With bcFixed, no tiles are drawn outside the cells. With bcNormal, tiling starts at the
        // top-left of the first non-fixed cell; otherwise it starts at the client origin.
        if (B->GetCells() != bcFixed) {
            TPoint Origin(0, 0);
            if (B->GetCells() == bcNormal)
                Origin = CellRect(ShownColOf(GetFixedCols()), ShownRowOf(GetFixedRows())).TopLeft();
            const int PW = Picture->GetWidth(), PH = Picture->GetHeight();
            // Tiling starts one pixel before the origin and steps by the picture size until it
            // passes the client edge: origin (50,20) with a 32x32 picture puts tiles at x 49, 81,
            // 113 and so on.
            for (int Y = Origin.Y - 1; Y < GetClientHeight(); Y += PH)
                for (int X = Origin.X - 1; X < GetClientWidth(); X += PW)
                    C->Draw(X, Y, Picture);
        }
    } else {
        // Any other display draws the picture once, at its own Left and Top.
        C->Draw(B->GetLeft(), B->GetTop(), Picture);
    }
    // The clip is removed before the region is deleted, so later drawing on this canvas is no
    // longer limited to the strips.
    SelectClipRgn(DC, nullptr);
    DeleteObject(Region);
}

// ---- border and sizing lines ----

void TDedOzovedUrad::DrawNonClientBorder()
{
    // Draws in the window DC, over the non-client frame. It does nothing without a handle, for the
    // standard and classic looks, under a custom style, without seClient, without a border style
    // or colour, and when flat with any look but custom.
    if (!HandleAllocated())
        return;
    // An active platform style frames the window itself, whether or not the
    // grid paints its cells through it.
    if (FLook == glStandard || FLook == glClassic || TStyleManager::IsCustomStyleActive())
        return;
    if (!GetStyleElements().Contains(seClient) || FBorderStyle == bsNone || FBorderColor == clNone)
        return;
    if (FFlat && FLook != glCustom)
        return;
    RECT WR;
    GetWindowRect(GetHandle(), WR);
    const int W = WR.Width(), Ht = WR.Height();
    HDC DC = GetWindowDC(GetHandle());
    if (!DC)
        return;
    HBRUSH Border = CreateSolidBrush(ColorToRGB(FBorderColor));
    // When cells fit the grid, the border is drawn one pixel inside and the outermost ring is
    // painted in the parent's colour, or clBtnFace without a parent. Otherwise the border takes
    // the outermost ring only under ComCtl6; when neither applies, nothing is drawn.
    if (FFitCellsInGrid) {
        const RECT Inner(1, 1, W - 1, Ht - 1);
        FrameRect(DC, &Inner, Border);
        const TColor ParentColor = GetParent() ? GetParent()->GetColor() : clBtnFace;
        HBRUSH Outer = CreateSolidBrush(ColorToRGB(ParentColor));
        const RECT Ring(0, 0, W, Ht);
        FrameRect(DC, &Ring, Outer);
        DeleteObject(Outer);
    } else if (FIsComCtl6) {
        const RECT Ring(0, 0, W, Ht);
        FrameRect(DC, &Ring, Border);
    }
    // Once the DC is obtained, every path deletes the brush and releases the window DC.
    DeleteObject(Border);
    ReleaseDC(GetHandle(), DC);
}

void TDedOzovedUrad::DrawSizeLine(int X1, int Y1, int X2, int Y2)
{
    if (!HandleAllocated())
        return;
    HDC DC = GetDC(GetHandle());
    if (!DC)
        return;
    // Inverting the pixels: a second call over the same line erases it.
    const int OldRop = SetROP2(DC, R2_XORPEN);
    HPEN Pen = CreatePen(PS_DOT, 1, 0xFFFFFF);
    HGDIOBJ Old = SelectObject(DC, Pen);
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
    SelectObject(DC, Old);
    DeleteObject(Pen);
    SetROP2(DC, OldRop);
    ReleaseDC(GetHandle(), DC);
}

void TDedOzovedUrad::DrawColSizeLine(int X)
{
    // The line runs down to the greater of the control height and the bottom of the last row; with
    // no rows it runs to the control height.
    const int LastBottom = GetRowCount() > 0 ? CellRect(ShownColOf(0), ShownRowOf(GetRowCount() - 1)).Bottom : 0;
    DrawSizeLine(X, 0, X, std::max(GetHeight(), LastBottom));
}

void TDedOzovedUrad::DrawRowSizeLine(int Y)
{
    // The line runs across to the greater of the control width and the right edge of the last
    // column; with no columns it runs to the control width.
    const int LastRight = GetColCount() > 0 ? CellRect(ShownColOf(GetColCount() - 1), ShownRowOf(0)).Right : 0;
    DrawSizeLine(0, Y, std::max(GetWidth(), LastRight), Y);
}

// ---- focus glow and move arrows ----

void TDedOzovedUrad::CreateOverlayWindows()
{
    // At design time no overlay windows exist, so the focus window and all arrow pointers stay
    // null. Every user below checks for null.
    if (IsDesigning())
        return;
    FFocusWindow = new TGridFocusWindow(this);
    // The two arrays pair by index (ArwU gets arrUp, and so on), so their orders must match.
    const TArrowDirection Dirs[] = { arrUp, arrDown, arrLeft, arrRight };
    TArrowWindow** Slots[] = { &ArwU, &ArwD, &ArwL, &ArwR };
    for (int i = 0; i < 4; ++i) {
        *Slots[i] = new TArrowWindow(this);
        (*Slots[i])->Init(this, Dirs[i]);
    }
}

// Each pointer is set to null after deletion, so later calls to show, place or colour the overlays
// return without doing anything.
void TDedOzovedUrad::FreeOverlayWindows()
{
    // The process-wide glow must never point at a grid that is gone.
    if (GetFocusWindowGrid() == this)
        HideFocusWindow();
    delete FFocusWindow;
    FFocusWindow = nullptr;
    for (TArrowWindow** Slot : { &ArwU, &ArwD, &ArwL, &ArwR }) {
        delete *Slot;
        *Slot = nullptr;
    }
}

// ArwU stands for all four arrows; the literal is returned only when no arrows exist.
TColor TDedOzovedUrad::GetArrowColor() const { return ArwU ? ArwU->GetColor() : TColor(0x00FF00); }

void TDedOzovedUrad::SetArrowColor(TColor Value)
{
    // Only arrows that exist take the colour; when there are none, the value is dropped.
    for (TArrowWindow* Arrow : { ArwU, ArwD, ArwL, ArwR })
        if (Arrow)
            Arrow->SetColor(Value);
}

// R is in client coordinates. Only its top-left corner is converted to the screen, and its width
// and height are kept.
void TDedOzovedUrad::ShowFocusWindow(TRect R)
{
    if (!FFocusWindow || !HandleAllocated())
        return;
    // The glow is one per process: take it over from the grid that has it.
    TDedOzovedUrad* Previous = GetFocusWindowGrid();
    // The previous owner hides its glow, which also clears the process-wide owner, before this
    // grid registers itself.
    if (Previous && Previous != this)
        Previous->HideFocusWindow();
    SetFocusWindowGrid(this);
    // While ShowAround runs, PlaceFocusWindow returns at once if it is called back; the guard
    // restores the flag when the scope ends.
    GridGuards::TValueGuard<bool> Placing(FPlacingFocusWindow, true);
    const TPoint TopLeft = ClientToScreen(R.TopLeft());
    FFocusWindow->ShowAround(TRect(TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height()));
}

void TDedOzovedUrad::PlaceFocusWindow()
{
    if (FPlacingFocusWindow || !FFocusWindow || !FFocusWindow->HandleAllocated() || !HandleAllocated())
        return;
    GridGuards::TValueGuard<bool> Placing(FPlacingFocusWindow, true);
    const int C = GetCol(), Row = GetRow();
    // If the current cell is scrolled out of view, the glow is hidden rather than moved: column 12
    // with LeftCol 3 and 8 visible columns (3 to 10) hides it.
    const bool InView = C >= GetLeftCol() && C < GetLeftCol() + GetVisibleColCount() && Row >= GetTopRow()
        && Row < GetTopRow() + GetVisibleRowCount();
    if (!InView) {
        HideFocusWindow();
        return;
    }
    const TRect R = CellRect(ShownColOf(C), ShownRowOf(Row));
    const TPoint P = ClientToScreen(R.TopLeft());
    // HWND_TOPMOST keeps the glow above other windows, and SWP_NOACTIVATE keeps focus on the grid.
    SetWindowPos(FFocusWindow->GetHandle(), HWND_TOPMOST, P.X - GlowMargin, P.Y - GlowMargin, R.Width() + GlowGrowth,
        R.Height() + GlowGrowth, SWP_NOACTIVATE);
}

void TDedOzovedUrad::HideFocusWindow()
{
    // The owner is cleared only if it is this grid, so a grid that has lost the glow does not
    // unregister the new owner.
    if (GetFocusWindowGrid() == this)
        SetFocusWindowGrid(nullptr);
    if (FFocusWindow)
        FFocusWindow->HideGlow();
}

// ---- fixed-cell editor, hover buttons ----

void TDedOzovedUrad::ShowFixedInplaceEdit(int ACol, int ARow)
{
    if (!IsFixed(ShownColOf(ACol), ShownRowOf(ARow)))
        throw ERirEvozError(u"Cannot start fixed inplace editor in non-fixed cell");
    // The third argument is true only for row 0 while the filter edit is enabled, that is, for the
    // filter row.
    StartFixedCellEdit(ShownColOf(ACol), ShownRowOf(ARow), GetFilterEdit()->GetEnabled() && ARow == 0);
}

void TDedOzovedUrad::HideFixedInplaceEdit()
{
    // The fixed-cell editor is left by moving focus back to the grid; nothing happens without a
    // handle or when the grid cannot take focus.
    if (HandleAllocated() && CanFocus())
        SetFocus();
}

void TDedOzovedUrad::HideHoverButtons()
{
    if (FHoverButtons->GetEnabled() && FButtonForm)
        FButtonForm->Hide();
}

// ---- design panel ----

TDedOzovedUrad::TDesignPanelLayout TDedOzovedUrad::DesignPanelLayout()
{
    // Text is measured on an offscreen bitmap with the same font PaintDesignPanel uses. Hit
    // testing and painting both take this layout, so their positions agree.
    TDesignPanelLayout L;
    TBitmap Measure;
    TCanvas* C = Measure.GetCanvas();
    C->GetFont()->SetName(u"Tahoma");
    C->GetFont()->SetSize(8);
    const int TextHeight = C->TextHeight(u"gh");
    L.S = int(RoundHalfEven(16 * FDPIScale));
    L.Line = TextHeight + 2;
    const int Width = int(RoundHalfEven(DesignPanelWidth * FDPIScale));
    // The panel sits in the bottom-right corner and is 4 text heights plus 10 scaled pixels plus 8
    // tall: a text height of 13 at scale 1 makes it 70 pixels.
    L.Panel = TRect(GetClientWidth() - Width, GetClientHeight() - 4 * TextHeight - int(RoundHalfEven(10 * FDPIScale)) - 8,
        GetClientWidth(), GetClientHeight());
    L.Texts[0] = u"Allow edit";
    L.Texts[1] = u"Column numbers";
    String LookCaption;
    GridLookCaption(FLook, LookCaption);
    L.Texts[2] = u"Set look: " + LookCaption;
    // The first two captions sit right of a check box of size S. The rows start one line below the
    // title, at panel top + (i + 1) * Line + 4.
    L.TextLeft[0] = L.TextLeft[1] = L.Panel.Left + L.S + 2;
    L.TextLeft[2] = L.Panel.Left + 4;
    for (int i = 0; i < 3; ++i) {
        L.TextTop[i] = L.Panel.Top + (i + 1) * L.Line + 4;
        L.TextRight[i] = L.TextLeft[i] + C->TextWidth(L.Texts[i]);
    }
    return L;
}

int TDedOzovedUrad::DesignPanelHitTest(int X, int Y)
{
    const TDesignPanelLayout L = DesignPanelLayout();
    // Codes: 4 is the close box, an S-sized square at the top right, tested first; 1 to 3 are the
    // caption rows, whose hit spans from the panel's left edge to the end of the text, box
    // included; -1 is anything else.
    if (X > L.Panel.Right - L.S && Y >= L.Panel.Top && Y < L.Panel.Top + L.S)
        return 4;
    for (int i = 0; i < 3; ++i)
        if (Y >= L.TextTop[i] && Y < L.TextTop[i] + L.Line && X > L.Panel.Left && X < L.TextRight[i])
            return i + 1;
    return -1;
}

void TDedOzovedUrad::PaintDesignPanel(TCanvas* C)
{
    const TDesignPanelLayout L = DesignPanelLayout();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clInfoBk);
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetColor(TColor(0x808080));
    C->GetPen()->SetWidth(1);
    C->Rectangle(L.Panel);
    C->GetFont()->SetName(u"Tahoma");
    C->GetFont()->SetSize(8);
    C->GetFont()->SetColor(TColor(0x800000));
    C->GetFont()->SetStyle({});
    C->GetBrush()->SetStyle(bsClear);
    C->TextOut(L.Panel.Left + 4, L.Panel.Top + 4, u"Quick config [v" + GetVersion() + u"]");
    TBitmap Close;
    try {
        // A failing resource load is swallowed, so painting goes on without the close box.
        Close.LoadFromResourceName(nullptr, u"DOUCLOSE");
        C->Draw(L.Panel.Right - 16, L.Panel.Top + 2, &Close);
    } catch (const Exception&) {
        // Painting never raises; the panel goes on without its close box.
    }
    RirEvoz::TCheckRadioContext Context;
    Context.Look = FControlLook.get();
    Context.DPIScale = FDPIScale;
    Context.IsComCtl6 = FIsComCtl6;
    // Checks pairs by index with the first two captions; the third row, the look caption, has no
    // box.
    const bool Checks[2] = { GetOptions().Contains(goEditing), FShowColNrs };
    for (int i = 0; i < 3; ++i) {
        if (i < 2) {
            const TRect Box(L.Panel.Left + 2, L.TextTop[i], L.Panel.Left + L.S + 2, L.TextTop[i] + L.Line);
            RirEvoz::DrawCellCheckBox(C, Context, Box, Checks[i], Checks[i] ? cbChecked : cbUnchecked, false,
                RirEvoz::csWinXP, false, true);
        }
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(TColor(0x800000));
        // FLastDesignChoice holds the hit code, 1 to 3 for the rows, so row i is underlined while
        // the mouse is over it.
        C->GetFont()->SetStyle(FLastDesignChoice == i + 1 ? TFontStyles { fsUnderline } : TFontStyles {});
        C->TextOut(L.TextLeft[i], L.TextTop[i], L.Texts[i]);
    }
    C->GetFont()->SetStyle({});
    C->GetBrush()->SetStyle(bsSolid);
}

void TDedOzovedUrad::SetShowColNrs(bool Value)
{
    if (FShowColNrs == Value)
        return;
    FShowColNrs = Value;
    Invalidate();
}

// The form's width is shrunk and restored by one pixel, so the form goes through a resize while
// its width ends up unchanged.
void TDedOzovedUrad::NudgeParentForm()
{
    if (TCustomForm* Form = GetParentForm(this)) {
        Form->SetWidth(Form->GetWidth() - 1);
        Form->SetWidth(Form->GetWidth() + 1);
    }
}

void TDedOzovedUrad::DesignPanelClick(int X, int Y)
{
    switch (DesignPanelHitTest(X, Y)) {
    case 1: {
        TGridOptions Options = GetOptions();
        if (Options.Contains(goEditing))
            Options.Exclude(goEditing);
        else
            Options.Include(goEditing);
        SetOptions(Options);
        DesignEditingToggled();
        NudgeParentForm();
        break;
    }
    case 2:
        SetShowColNrs(!FShowColNrs);
        Invalidate();
        NudgeParentForm();
        break;
    case 3: {
        // A new menu, owned by the grid, is built on each click. Looks and Captions pair by index,
        // nine each. Each item's tag stores the look plus 1, and the click handler subtracts 1 to
        // get the look back.
        auto* Menu = new TPopupMenu(this);
        const TGridLook Looks[] = { glStandard, glSoft, glClassic, glZID, glListView, glOffice2007, glXP, glVista,
            glWin7 };
        const char16_t* Captions[] = { u"Standard", u"Soft", u"Classic", u"ZID", u"ListView", u"Office 2007",
            u"Windows XP", u"Windows Vista", u"Windows 7" };
        for (int i = 0; i < 9; ++i) {
            auto* Item = new TMenuItem(Menu);
            Item->SetCaption(Captions[i]);
            Item->SetTag(int(Looks[i]) + 1);
            Item->SetChecked(Looks[i] == FLook);
            Item->OnClick = [this](TObject* Sender) {
                SetLook(TGridLook(static_cast<TMenuItem*>(Sender)->GetTag() - 1));
                NudgeParentForm();
            };
            Menu->GetItems()->Add(Item);
        }
        const TPoint P = ClientToScreen(TPoint(X, Y));
        Menu->Popup(P.X, P.Y);
        break;
    }
    case 4:
        // Code 4 is the close box, which turns the helper off.
        SetShowDesignHelper(false);
        break;
    default:
        break;
    }
}

// ---- messages ----

bool TDedOzovedUrad::GridLookMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NOTIFY:
        return GridNotify(Message);
    case CM_DESIGNHITTEST: {
        const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        // Code is -1 while the helper is hidden. When the hovered item changes, the bottom-right
        // area is repainted so the underline follows the mouse.
        const int Code = GetShowDesignHelper() ? DesignPanelHitTest(P.X, P.Y) : -1;
        if (Code != FLastDesignChoice) {
            FLastDesignChoice = Code;
            const int W = int(RoundHalfEven(DesignPanelWidth * FDPIScale)), Ht = int(RoundHalfEven(70 * FDPIScale));
            const RECT Area(GetClientWidth() - W, GetClientHeight() - Ht, GetClientWidth(), GetClientHeight());
            if (HandleAllocated())
                InvalidateRect(GetHandle(), &Area, false);
        }
        // A result of 1 over a panel item lets the grid receive the mouse at design time instead
        // of the designer.
        if (Code >= 1 && Code <= 4) {
            Message.Result = 1;
            return true;
        }
        return false;
    }
    case WM_THEMECHANGED: case WM_OFFICETHEMECHANGED:
        AdaptToOfficeTheme();
        // Returns false so the theme messages still go on to further handling.
        return false;
    default:
        return false;
    }
}

bool TDedOzovedUrad::GridNotify(TMessage& Message)
{
    const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
    if (!Header)
        return false;
    // A change in the date-time picker marks the editor as changed, and returns false so default
    // processing continues.
    if (Header->code == DTN_DATETIMECHANGE) {
        NoteEditorChanged();
        if (OnDateTimeChange) {
            const auto* Change = reinterpret_cast<const NMDATETIMECHANGE*>(Message.LParam);
            const SYSTEMTIME& ST = Change->st;
            const TDateTime Value
                = ST.wYear == 0 || ST.wMonth == 0 || ST.wDay == 0 ? TDateTime(0) : SystemTimeToDateTime(ST);
            // Inside the picker's edit, as its other handlers are: a handler
            // that moves lines moves the edit with its record.
            DateTimeEditorChanged(this, Value);
        }
        return false;
    }
    // Tip text is supplied only while balloons are enabled; TTN_SHOW and TTN_POP are always
    // reported as handled.
    if (Header->code == TTN_GETDISPINFO && FBalloon->GetEnable()) {
        BalloonTextRequest(Message);
        return true;
    }
    if (Header->code == TTN_SHOW || Header->code == TTN_POP)
        return true;
    return false;
}

void TDedOzovedUrad::BalloonTextRequest(TMessage& Message)
{
    auto* Info = reinterpret_cast<NMTTDISPINFO*>(Message.LParam);
    const TPoint P = ScreenToClient(Mouse->GetCursorPos());
    int ACol = -1, ARow = -1;
    MouseToCell(P.X, P.Y, ACol, ARow);
    // The floating footer's row is no cell.
    bool Valid = ACol >= 0 && ARow >= 0 && !(FFloatingFooter->GetVisible() && ARow == GetRowCount() - 1);
    String Title = u" ";
    String Text;
    int Icon = 1;
    TPoint Base(-1, -1);
    if (Valid) {
        const TStoredCell B = BaseCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
        Base = TPoint(B.Col.Value, B.Row.Value);
        const String Cell = GetCellEx(B.Col, B.Row);
        // The text depends on the detected kind: 1 converts HTML to plain text, 2 renders through
        // the rich edit and reads its text, 5 decodes the wide cell text, and any other kind uses
        // the stored text as it is.
        switch (VuzEraz::DetectTextKind(Cell, GetEnableHTML())) {
        case 1: Text = VovHTMLE::HTMLToPlainText(Cell); break;
        case 2:
            CellToRich(StoredColOf(Base.X), ShownRowOf(Base.Y), GetRichEdit());
            Text = GetRichEdit()->GetText();
            break;
        case 5: Text = VuzEraz::DecodeWideCellText(Cell); break;
        default: Text = Cell; break;
        }
    }
    // With ShowCell off, the cell text is dropped, so only IsBalloon and OnCellBalloon supply the
    // title and text.
    if (!FBalloon->GetShowCell()) {
        Title.clear();
        Text.clear();
    }
    if (Valid) {
        IsBalloon(StoredColOf(Base.X), ShownRowOf(Base.Y), Title, Text, Icon);
        if (OnCellBalloon)
            InEditHandler([&] { OnCellBalloon(this, Base.X, Base.Y, Title, Text, Icon); });
    }
    Title = RirEvoz::BalloonTitle(Title);
    // The text is kept in a member because lpszText points into it, and the pointer must stay
    // valid after this method returns.
    FToolTipText = RirEvoz::BalloonText(Text);
    if (Info)
        Info->lpszText = FToolTipText.data();
    const HWND Tip = Info ? Info->hdr.hwndFrom : nullptr;
    if (!Tip)
        return;
    // A maximum tip width lets the tool tip wrap long text over several lines. The colours are
    // sent only when they are set, and the title carries the icon chosen above.
    SendMessage(Tip, TTM_SETMAXTIPWIDTH, 0, 300);
    if (FBalloon->GetTextColor() != clNone)
        SendMessage(Tip, TTM_SETTIPTEXTCOLOR, WPARAM(ColorToRGB(FBalloon->GetTextColor())), 0);
    if (FBalloon->GetBackgroundColor() != clNone)
        SendMessage(Tip, TTM_SETTIPBKCOLOR, WPARAM(ColorToRGB(FBalloon->GetBackgroundColor())), 0);
    SendMessage(Tip, TTM_SETTITLE, WPARAM(Icon), reinterpret_cast<LPARAM>(Title.c_str()));
}
