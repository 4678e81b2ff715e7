/*
 * Runs the grid's floating footer strip. TFloatingFooter holds the settings; on a change it adds
 * or drops a spare last row, or turns the last row into a fixed, hidden footer, and repaints the
 * strip. TFooterPanel is the strip itself. It lays out slots for the fixed columns and for the
 * columns from LeftCol on, and paints them in one of four styles: the last row's cells, one column
 * of the current row, an expanded template, or the application's own painting. Mouse, hint and
 * balloon requests on the strip are answered for the last row's column under the cursor. The
 * balloon uses a tooltip window that asks the panel for its text through TTN_GETDISPINFO.
 */
#include "grid/core/companions/FloatingFooter.h"

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridHTML.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ToolTips.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

// Lists TFloatingFooter's published properties, with Color and BorderColor typed as TColor.
QT_PUBLISHED(TFloatingFooter, QT_PROP(Visible), QT_PROP_T(Color, u"TColor"), QT_PROP(FooterStyle), QT_PROP(Column),
    QT_PROP(CustomTemplate), QT_PROP(CalculateHiddenRows), QT_PROP(ShowHint), QT_PROP_T(BorderColor, u"TColor"))
QT_PUBLISHED(TFooterPanel)

namespace {

// Balloon text limits: the tooltip shows at most this much.
constexpr std::size_t MaxBalloonText = 2048;
constexpr std::size_t MaxBalloonTitle = 100;
// Sent as the balloon's TTM_SETMAXTIPWIDTH.
constexpr int BalloonMaxWidth = 300;
// Balloon icon 1 is "information"; the tooltip's own title icon is 3.
constexpr int BalloonInfoIcon = 1;
constexpr int ToolTipTitleIcon = 3;

// These looks, unless the grid is flat, get the white vertical line and the shifted slot edge in
// PaintFixedLastRow.
bool IsGlossyLook(TGridLook Look) { return Look == glSoft || Look == glZID || Look == glXP || Look == glVista; }

} // namespace

// ---- TFloatingFooter ----

bool TFloatingFooter::Running() const { return FGrid && !FGrid->IsDesigning(); }

// Takes the height less one, scales it by DPI and rounds half to even, never below 0. For example,
// FHeight 21 at scale 1.5 gives 30.
int TFloatingFooter::StripHeight() const
{
    const double Scale = FGrid ? FGrid->GetDPIScale() : 1.0;
    return std::max(0, int(RoundHalfEven((FHeight - 1) * Scale)));
}

void TFloatingFooter::Invalidate()
{
    if (FGrid && FGrid->FFooterPanel)
        FGrid->FFooterPanel->Invalidate();
}

void TFloatingFooter::SetHeight(int Value)
{
    FHeight = Value;
    // A height of 0 or less is stored but leaves the panel's height as it was.
    if (FGrid && FGrid->FFooterPanel && Value > 0)
        FGrid->FFooterPanel->SetHeight(StripHeight());
}

void TFloatingFooter::SetColor(TColor Value)
{
    FColor = Value;
    Invalidate();
}

void TFloatingFooter::SetColumn(int Value)
{
    FColumn = Value;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const String& Value)
{
    FCustomTemplate = Value;
    Invalidate();
}

void TFloatingFooter::SetBorderColor(TColor Value)
{
    // Only this setter skips an unchanged value.
    if (FBorderColor == Value)
        return;
    FBorderColor = Value;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool Value)
{
    FShowHint = Value;
    if (FGrid && FGrid->FFooterPanel)
        FGrid->FFooterPanel->SetShowHint(Value);
}

// Keeps FDidInc in step with the settings, so the spare row exists exactly while the footer is
// visible and not fsFixedLastRow. For example, turning visible with fsColumnPreview adds one row,
// and switching then to fsFixedLastRow removes it again.
void TFloatingFooter::ApplyExtraRow()
{
    if (!FGrid)
        return;
    const bool Remove = (FFooterStyle == fsFixedLastRow || !FVisible) && FDidInc;
    const bool Add = FFooterStyle != fsFixedLastRow && FVisible && !FDidInc;
    if (!Remove && !Add)
        return;
    // The spare row comes and goes at the end by itself: while the count
    // changes for it the grid does not keep its last row for the footer, so
    // no data row moves onto the spare row or is cut in its place.
    {
        GridGuards::TValueGuard<bool> Quiet(FVisible, false);
        FGrid->SetRowCount(FGrid->GetRowCount() + (Add ? 1 : -1));
    }
    FDidInc = Add;
}

void TFloatingFooter::ApplyFixedLastRow()
{
    if (!FGrid)
        return;
    // Fixed footers and the hidden last row come from one condition. Turning the footer off, or
    // choosing another style, sets them back to 0 and false.
    const bool LastRow = FVisible && FFooterStyle == fsFixedLastRow;
    FGrid->SetFixedFooters(LastRow ? 1 : 0);
    FGrid->SetHideLastRow(LastRow);
    // The last row turned footer is no place for the focus.
    if (LastRow)
        FGrid->FocusOffFooterRow();
}

void TFloatingFooter::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    if (!FGrid)
        return;
    if (TFooterPanel* Panel = FGrid->FFooterPanel) {
        // The panel's height and visibility follow Visible before the row count changes.
        Panel->SetHeight(Value ? StripHeight() : 0);
        Panel->SetVisible(Value);
    }
    // The spare row is added or dropped only while running, not at design time.
    if (Running()) {
        ApplyExtraRow();
        // With fixed rows, both showing and hiding set FixedRowAlways to true.
        if (FGrid->GetFixedRows() > 0)
            FGrid->SetFixedRowAlways(true);
    }
    ApplyFixedLastRow();
    FGrid->FooterChanged();
    FGrid->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle Value)
{
    // Unlike SetVisible, this applies the style even when it is unchanged.
    FFooterStyle = Value;
    if (!FGrid)
        return;
    if (Running())
        ApplyExtraRow();
    ApplyFixedLastRow();
    FGrid->Invalidate();
    Invalidate();
}

// Calc types live in the cell properties of the grid's last row. A negative column, an empty grid,
// or a cell with no properties reads acNONE.
TColumnCalcType TFloatingFooter::GetColumnCalc(int c)
{
    if (!FGrid)
        return acNONE;
    const int r = FGrid->GetRowCount() - 1;
    if (c < 0 || r < 0 || !FGrid->HasCellProperties(StoredColOf(c), ShownRowOf(r)))
        return acNONE;
    return FGrid->GetCellProperties(StoredColOf(c), ShownRowOf(r))->GetCalcType();
}

void TFloatingFooter::SetColumnCalc(int c, TColumnCalcType Value)
{
    if (!FGrid || c < 0 || FGrid->GetRowCount() < 1)
        return;
    // Writes into the last row's cell properties and recalculates that column at once.
    FGrid->GetCellProperties(StoredColOf(c), ShownRowOf(FGrid->GetRowCount() - 1))->SetCalcType(Value);
    FGrid->CalcFooter(StoredColOf(c));
}

void TFloatingFooter::Assign(TPersistent* Source)
{
    // A source that is not a TFloatingFooter copies nothing. The fields go straight in, while
    // Visible and ShowHint go through their setters so the panel and rows follow.
    auto* S = dynamic_cast<TFloatingFooter*>(Source);
    if (!S)
        return;
    FCalculateHiddenRows = S->FCalculateHiddenRows;
    FColor = S->FColor;
    FColumn = S->FColumn;
    FCustomTemplate = S->FCustomTemplate;
    FFooterStyle = S->FFooterStyle;
    SetVisible(S->FVisible);
    // The fixed-last-row state follows the copied pair, also when Visible
    // itself did not change.
    ApplyFixedLastRow();
    SetShowHint(S->FShowHint);
}

// ---- template and balloon text ----

namespace RirEvoz {

// Replaces each <#n> with CellText(n) for n from 0 to ColCount-1. A tag with a non-digit, with
// more than 9 digits, or out of range is dropped, and an unclosed <# ends the scan with the rest
// copied as is. For example, "Sum: <#2> of <#x>" with 5 columns gives "Sum: " + CellText(2) + " of
// ".
String ExpandFooterTemplate(const String& Template, int ColCount, const std::function<String(int)>& CellText)
{
    String Result;
    std::size_t Pos = 0;
    for (;;) {
        const std::size_t Tag = Template.find(u"<#", Pos);
        if (Tag == String::npos)
            break;
        const std::size_t Close = Template.find(u'>', Tag + 2);
        if (Close == String::npos)
            break;
        Result.append(Template, Pos, Tag - Pos);
        // A column number: decimal digits only, within the grid's columns.
        const StringView Digits(Template.data() + Tag + 2, Close - Tag - 2);
        long long n = -1;
        if (!Digits.empty() && Digits.size() <= 9
            && std::all_of(Digits.begin(), Digits.end(), [](Char ch) { return ch >= u'0' && ch <= u'9'; })) {
            n = 0;
            for (Char ch : Digits)
                n = n * 10 + (ch - u'0');
        }
        if (n >= 0 && n < ColCount)
            Result += CellText(int(n));
        Pos = Close + 1;
    }
    Result.append(Template, Pos, String::npos);
    return Result;
}

String BalloonText(const String& Text)
{
    String Result = Text;
    // Tabs become spaces. The leading run is counted on the original text, where tabs are still
    // tabs, and the same count of characters is cut from Result.
    std::replace(Result.begin(), Result.end(), u'\t', u' ');
    std::size_t Start = 0;
    while (Start < Text.size() && (Text[Start] == u'\t' || Text[Start] == u'\n' || Text[Start] == u'\r'))
        ++Start;
    Result.erase(0, Start);
    // For example, 3000 characters are cut to 2045 plus "...", 2048 in all.
    if (Result.size() > MaxBalloonText)
        Result = Result.substr(0, MaxBalloonText - 3) + u"...";
    return Result;
}

String BalloonTitle(const String& Title)
{
    // Titles over 100 characters become 97 plus "...".
    if (Title.size() > MaxBalloonTitle)
        return Title.substr(0, MaxBalloonTitle - 3) + u"...";
    return Title;
}

} // namespace RirEvoz

// ---- TFooterPanel ----

TFooterPanel::TFooterPanel(TComponent* AOwner)
    : TCustomPanel(AOwner)
    , FGrid(dynamic_cast<TDedOzovedUrad*>(AOwner))
{
    // FGrid stays null when the owner is not a TDedOzovedUrad, and the entry points that check it
    // then do nothing.
    SetBevelOuter(bvNone);
    SetShowCaption(false);
}

TFooterPanel::~TFooterPanel()
{
    // The tooltip window made by InitBalloon is destroyed with the panel.
    if (FToolTip)
        DestroyWindow(FToolTip);
}

void TFooterPanel::CreateWnd()
{
    // Each new handle resets the height from the footer's unscaled Height, or 0 when hidden, and
    // tells the application. The balloon is set up at most once, because InitBalloon checks
    // FBalloonInit.
    TCustomPanel::CreateWnd();
    if (!FGrid)
        return;
    TFloatingFooter* Footer = FGrid->GetFloatingFooter();
    SetHeight(Footer->GetVisible() ? Footer->GetHeight() : 0);
    if (FGrid->OnCreatedFloatingFooter)
        FGrid->InEditHandler([&] { FGrid->OnCreatedFloatingFooter(FGrid); });
    if (FGrid->GetBalloon()->GetEnable())
        InitBalloon();
}

std::vector<TFooterPanel::TSlot> TFooterPanel::Slots()
{
    std::vector<TSlot> Result;
    if (!FGrid)
        return Result;
    // Fixed columns come first from x 0, then the scrolled columns from LeftCol (never before the
    // fixed ones) to the end. For example, one fixed column of 40 and LeftCol 3 with widths 60 and
    // 50 give column 0 at 0, column 3 at 40 and column 4 at 100.
    int x = 0;
    for (int c = 0; c < FGrid->GetFixedCols() && c < FGrid->GetColCount(); ++c) {
        Result.push_back({ c, x, FGrid->GetColWidths(c), true });
        x += FGrid->GetColWidths(c);
    }
    for (int c = std::max(FGrid->GetLeftCol(), FGrid->GetFixedCols()); c < FGrid->GetColCount(); ++c) {
        Result.push_back({ c, x, FGrid->GetColWidths(c), false });
        x += FGrid->GetColWidths(c);
    }
    return Result;
}

int TFooterPanel::PaintedWidth()
{
    // Sums the slot widths, which can exceed the panel's own width.
    int Width = 0;
    for (const TSlot& S : Slots())
        Width += S.Width;
    return Width;
}

int TFooterPanel::ColumnAt(int X)
{
    const std::vector<TSlot> All = Slots();
    for (const TSlot& S : All)
        if (X >= S.Left && X < S.Left + S.Width)
            return S.Col;
    // Only a grid with no slots gives -1.
    if (All.empty())
        return -1;
    // Left of the strip: the first column; beyond the painted part: the last.
    return X < 0 ? All.front().Col : All.back().Col;
}

void TFooterPanel::MouseToCell(int X, int /*Y*/, int& C, int& R)
{
    // Every point on the strip maps to the grid's last row, and Y is not used.
    R = FGrid ? FGrid->GetRowCount() - 1 : -1;
    C = ColumnAt(X);
}

// Right to left, x is mirrored across the client width. For example, with width 500, the rect
// 0..100 becomes 400..500.
TRect TFooterPanel::Mirror(const TRect& R)
{
    if (!FGrid || !FGrid->UseRightToLeftAlignment())
        return R;
    const int W = GetClientWidth();
    return TRect(W - R.Right, R.Top, W - R.Left, R.Bottom);
}

// With UseEvent and an OnPaintFooter handler, the application paints the cell; otherwise the grid
// draws it as a fixed cell.
void TFooterPanel::PaintCell(TCanvas* Canvas, int ACol, int ARow, TRect R, bool UseEvent)
{
    if (UseEvent && FGrid->OnPaintFooter) {
        FGrid->InEditHandler([&] { FGrid->OnPaintFooter(this, ACol, R, Canvas); });
        return;
    }
    FGrid->DrawGridCell(Canvas, ShownColOf(ACol), ShownRowOf(ARow), R, TGridDrawState { gdFixed });
}

void TFooterPanel::PaintFixedLastRow(TCanvas* Canvas, int Painted)
{
    // The painted width gets the footer color, and the rest of the strip the grid color, before
    // lines and cells are drawn.
    const TRect Client = GetClientRect();
    Canvas->GetPen()->SetColor(FGrid->GetFloatingFooter()->GetColor());
    Canvas->GetBrush()->SetColor(FGrid->GetFloatingFooter()->GetColor());
    Canvas->FillRect(Mirror(TRect(0, 0, Painted, Client.Bottom)));
    Canvas->GetBrush()->SetColor(FGrid->GetColor());
    Canvas->FillRect(Mirror(TRect(Painted, 0, std::max(Painted, Client.Right), Client.Bottom)));

    const TGridOptions Options = FGrid->GetOptions();
    const bool Glossy = IsGlossyLook(FGrid->GetLook()) && !FGrid->GetFlat();
    const int Row = FGrid->GetRowCount() - 1;
    const std::vector<TSlot> All = Slots();

    // Column separators.
    for (const TSlot& S : All) {
        // Scrolled columns of width 0 or less are skipped, but fixed ones are not.
        if (!S.Fixed && S.Width <= 0)
            continue;
        if (Options.Contains(goFixedVertLine) && Glossy) {
            Canvas->GetPen()->SetColor(clWhite);
            const TRect L = Mirror(TRect(S.Left, 0, S.Left + 1, Client.Bottom));
            Canvas->MoveTo(L.Left, Client.Bottom - 1);
            Canvas->LineTo(L.Left, -1);
        }
        const int Right = S.Left + S.Width - 1;
        TColor LineColor = FGrid->GetGridLineColor();
        if (!S.Fixed && FGrid->GetLook() != glVista)
            LineColor = TColor(0x808080);
        Canvas->GetPen()->SetColor(LineColor);
        if (Options.Contains(goFixedHorzLine)) {
            const TRect T = Mirror(TRect(S.Left, 0, Right + 1, 1));
            Canvas->MoveTo(T.Left, 0);
            Canvas->LineTo(T.Right, 0);
        }
        if (Options.Contains(goFixedVertLine)) {
            const TRect V = Mirror(TRect(Right, 0, Right + 1, Client.Bottom));
            Canvas->MoveTo(V.Left, 0);
            Canvas->LineTo(V.Left, Client.Bottom);
        }
    }

    // Cells, left to right whatever the reading order of the grid.
    if (Row < 0)
        return;
    for (const TSlot& S : All) {
        if (!S.Fixed && S.Width <= 0)
            continue;
        const TRealCol Real = FGrid->RealColIndex(ShownColOf(S.Col));
        // Only a merge's base cell paints. The other columns it covers are skipped and its width
        // is widened below instead.
        if (!FGrid->IsBaseCell(Real, ShownRowOf(Row)))
            continue;
        int Right = S.Left + S.Width - 1;
        // A merged cell takes the shown columns its area covers.
        if (FGrid->IsMergedCell(Real, ShownRowOf(Row))) {
            // For example, a merge over columns 2..4 with widths 50, 30 and 20, starting at 100,
            // gives Right 149 + 30 + 20 = 199.
            const int Last = FGrid->ShownFullCell(ShownColOf(S.Col), ShownRowOf(Row)).Right;
            for (int c = S.Col + 1; c <= Last && c < FGrid->GetColCount(); ++c)
                Right += FGrid->GetColWidths(c);
        }
        // Slots start at y 1, below the top line. Glossy looks with horizontal lines move the left
        // edge in by one; otherwise scrolled cells take one more pixel on the right.
        TRect Slot(S.Left, 1, Right, Client.Bottom);
        if (Glossy && Options.Contains(goFixedHorzLine))
            ++Slot.Left;
        else if (!S.Fixed)
            ++Slot.Right;
        Slot = Mirror(Slot);
        // Scrolled cells are filled first by the OnGetCellColor brush, then by the cell's own
        // brush color painted over it. clNone leaves that layer out.
        if (!S.Fixed) {
            TBrush Brush;
            TFont Font;
            Brush.SetColor(clNone);
            if (FGrid->OnGetCellColor)
                FGrid->InEditHandler([&] {
                    FGrid->OnGetCellColor(FGrid, Row, Real.Value, TGridDrawState { gdFixed }, &Brush, &Font);
                });
            if (Brush.GetColor() != clNone) {
                Canvas->GetBrush()->SetColor(Brush.GetColor());
                Canvas->FillRect(Slot);
            }
            if (FGrid->HasCellProperties(Real, ShownRowOf(Row))) {
                const TColor Own = FGrid->GetCellProperties(Real, ShownRowOf(Row))->GetBrushColor();
                if (Own != clNone) {
                    Canvas->GetBrush()->SetColor(Own);
                    Canvas->FillRect(Slot);
                }
            }
        }
        // Fixed cells are drawn by the grid even when OnPaintFooter is set.
        PaintCell(Canvas, S.Col, Row, Slot, !S.Fixed);
    }
}

// Fills the painted width with the footer color and frames it: white on the left and top, a second
// color on the right and bottom.
void TFooterPanel::PaintPreviewFrame(TCanvas* Canvas, int Painted)
{
    const TRect Client = GetClientRect();
    Canvas->GetBrush()->SetColor(FGrid->GetFloatingFooter()->GetColor());
    Canvas->FillRect(Mirror(TRect(0, 0, Painted, Client.Bottom)));
    const TRect F = Mirror(TRect(0, 0, Painted, Client.Bottom));
    Canvas->GetPen()->SetColor(clWhite);
    Canvas->MoveTo(F.Left, F.Bottom - 1);
    Canvas->LineTo(F.Left, F.Top);
    Canvas->LineTo(F.Right - 1, F.Top);
    Canvas->GetPen()->SetColor(TColor(0x808080));
    Canvas->LineTo(F.Right - 1, F.Bottom - 1);
    Canvas->LineTo(F.Left, F.Bottom - 1);
}

void TFooterPanel::PaintColumnPreview(TCanvas* Canvas, int Painted)
{
    const TRect Client = GetClientRect();
    PaintPreviewFrame(Canvas, Painted);
    const TColor SelectionText = FGrid->GetSelectionTextColor();
    // The selection text color is TColor(0) only for the one cell painted, and is restored right
    // after.
    FGrid->FSelectionTextColor = TColor(0);
    const int Column = FGrid->GetFloatingFooter()->GetColumn();
    // The footer's Column in the current row fills the whole painted width.
    PaintCell(Canvas, Column, FGrid->GetRow(), Mirror(TRect(0, 0, Painted, Client.Bottom)), true);
    FGrid->FSelectionTextColor = SelectionText;
    Canvas->GetBrush()->SetColor(FGrid->GetColor());
    Canvas->FillRect(Mirror(TRect(Painted, 0, std::max(Painted, Client.Right), Client.Bottom)));
}

void TFooterPanel::PaintCustomPreview(TCanvas* Canvas, int Painted)
{
    const TRect Client = GetClientRect();
    PaintPreviewFrame(Canvas, Painted);
    const String& Template = FGrid->GetFloatingFooter()->GetCustomTemplate();
    Canvas->GetFont()->Assign(FGrid->GetFont());
    Canvas->GetBrush()->SetStyle(bsClear);
    const TRect T = Mirror(TRect(2, 2, Painted, Client.Bottom));
    // At design time the raw template is drawn. While running, its <#n> tags are filled from the
    // current row and drawn as mini HTML with the grid's images and URL color.
    if (FGrid->IsDesigning()) {
        Canvas->TextOut(T.Left, T.Top, Template);
        return;
    }
    const int Row = FGrid->GetRow();
    const String Text = RirEvoz::ExpandFooterTemplate(Template, FGrid->GetAllColCount(),
        [this, Row](int c) { return FGrid->GetCellEx(StoredColOf(c), ShownRowOf(Row)); });
    RirEvoz::THTMLTextSource Source;
    Source.Images = FGrid->GetGridImages();
    Source.PictureContainer = FGrid->GetPictureContainer();
    Source.PictureCache = FGrid->GetImageCache();
    Source.URLColor = FGrid->GetURLColor();
    Source.Window = HandleAllocated() ? GetHandle() : nullptr;
    Source.Scale = float(FGrid->GetDPIScale());
    RirEvoz::DrawGridHTML(Canvas, Text, T, Source, true);
}

void TFooterPanel::Paint()
{
    if (!FGrid)
        return;
    SetBiDiMode(FGrid->GetBiDiMode());
    TCanvas* Canvas = GetCanvas();
    const int Painted = PaintedWidth();
    TFloatingFooter* Footer = FGrid->GetFloatingFooter();
    // fsCustomPaint with no handler paints nothing but the border.
    switch (Footer->GetFooterStyle()) {
    case fsFixedLastRow: PaintFixedLastRow(Canvas, Painted); break;
    case fsColumnPreview: PaintColumnPreview(Canvas, Painted); break;
    case fsCustomPreview: PaintCustomPreview(Canvas, Painted); break;
    case fsCustomPaint:
        if (FGrid->OnPaintFooter)
            FGrid->InEditHandler([&] {
                FGrid->OnPaintFooter(this, Footer->GetColumn(), Mirror(GetClientRect()), Canvas);
            });
        break;
    }
    // The border is a single line along the top of the painted width, drawn after any style.
    if (Footer->GetBorderColor() != clNone) {
        Canvas->GetPen()->SetColor(Footer->GetBorderColor());
        Canvas->MoveTo(0, 0);
        Canvas->LineTo(Painted, 0);
    }
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (!FGrid)
        return;
    int C = -1, R = -1;
    MouseToCell(X, Y, C, R);
    // A click raises OnClick, called directly, and then OnClickCell through InEditHandler, for the
    // last row and the column under the mouse.
    if (FGrid->OnClick)
        FGrid->OnClick(FGrid);
    if (FGrid->OnClickCell)
        FGrid->InEditHandler([&] { FGrid->OnClickCell(FGrid, FGrid->GetRowCount() - 1, C); });
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!FGrid)
        return;
    const int Col = ColumnAt(X);
    // Moving to another column cancels the shown hint, so the next hint is for the new column.
    if (FLastHintCol != -1 && Col != FLastHintCol)
        Application->CancelHint();
    // A balloon is popped once the base cell under the mouse differs from the one its text was
    // made for.
    if (FToolTip && FLastBalloonCell.X != -1) {
        const int Row = FGrid->GetRowCount() - 1;
        const TStoredCell Base = FGrid->BaseCell(FGrid->RealColIndex(ShownColOf(Col)), ShownRowOf(Row));
        if (TPoint(Base.Col.Value, Base.Row.Value) != FLastBalloonCell) {
            SendMessage(FToolTip, TTM_POP, 0, 0);
            FLastBalloonCell = TPoint(-1, -1);
        }
    }
}

void TFooterPanel::MouseLeave()
{
    TCustomPanel::MouseLeave();
    // Resetting the column means re-entry does not cancel a hint.
    FLastHintCol = -1;
}

void TFooterPanel::HintShow(TMessage& Message)
{
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!Info || !FGrid)
        return;
    const int Col = ColumnAt(Info->CursorPos.X);
    // OnGridHint may change the text for the last row. Result 0 lets the hint show and 1 stops it,
    // by the footer's ShowHint.
    if (FGrid->OnGridHint && Col >= 0)
        FGrid->InEditHandler([&] { FGrid->OnGridHint(FGrid, FGrid->GetRowCount() - 1, Col, Info->HintStr); });
    const bool Granted = FGrid->GetFloatingFooter()->GetShowHint();
    Message.Result = Granted ? 0 : 1;
    if (Granted)
        FLastHintCol = Col;
}

void TFooterPanel::InitBalloon()
{
    // FBalloonInit is set only after a tooltip window exists, so a failed creation is tried again
    // on the next call.
    if (FBalloonInit || !FGrid)
        return;
    FToolTip = CreateToolTipWindow(GetHandle(), TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON);
    if (!FToolTip)
        return;
    SetWindowPos(FToolTip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TOOLINFO Tool;
    // One subclassing tool covers the client area, and its text is asked for by callback, arriving
    // as TTN_GETDISPINFO.
    Tool.uFlags = TTF_SUBCLASS;
    Tool.hwnd = GetHandle();
    Tool.uId = 0;
    Tool.rect = GetClientRect();
    Tool.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(FToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&Tool));
    static const char16_t Title[] = u"ToolTipText";
    SendMessage(FToolTip, TTM_SETTITLE, ToolTipTitleIcon, reinterpret_cast<LPARAM>(Title));
    FBalloonInit = true;
    FGrid->BalloonInitSettings(FToolTip);
}

void TFooterPanel::BalloonTextRequest(TMessage& Message)
{
    auto* Info = reinterpret_cast<NMTTDISPINFO*>(Message.LParam);
    TPoint P = ScreenToClient(Mouse->GetCursorPos());
    int Col = -1, Row = -1;
    MouseToCell(P.X, P.Y, Col, Row);
    const bool Valid = Col >= 0 && Row >= 0;

    TBalloonSettings* Settings = FGrid->GetBalloon();
    String Title = u" ";
    String Text;
    int Icon = BalloonInfoIcon;
    TPoint Base(-1, -1);
    // The base cell's text is made plain by kind: kind 1 through HTMLToPlainText, kind 2 through
    // the grid's rich edit, kind 5 through DecodeWideCellText, and other kinds as is.
    if (Valid) {
        const TStoredCell B = FGrid->BaseCell(FGrid->RealColIndex(ShownColOf(Col)), ShownRowOf(Row));
        Base = TPoint(B.Col.Value, B.Row.Value);
        const String Cell = FGrid->GetCellEx(B.Col, B.Row);
        switch (VuzEraz::DetectTextKind(Cell, FGrid->GetEnableHTML())) {
        case 1: Text = VovHTMLE::HTMLToPlainText(Cell); break;
        case 2:
            FGrid->CellToRich(StoredColOf(Base.X), ShownRowOf(Base.Y), FGrid->GetRichEdit());
            Text = FGrid->GetRichEdit()->GetText();
            break;
        case 5: Text = VuzEraz::DecodeWideCellText(Cell); break;
        default: Text = Cell; break;
        }
        Text = RirEvoz::BalloonText(Text);
    }
    // With ShowCell off, the title and text start empty, so only IsBalloon and OnCellBalloon can
    // supply them.
    if (!Settings->GetShowCell()) {
        Title.clear();
        Text.clear();
    }
    if (Valid) {
        FGrid->IsBalloon(StoredColOf(Base.X), ShownRowOf(Base.Y), Title, Text, Icon);
        if (FGrid->OnCellBalloon)
            FGrid->InEditHandler([&] { FGrid->OnCellBalloon(FGrid, Base.X, Base.Y, Title, Text, Icon); });
    }
    // Stored even as (-1,-1), which MouseMove then takes as no balloon cell to pop.
    FLastBalloonCell = Base;
    Title = RirEvoz::BalloonTitle(Title);

    // The text is kept in a member because the tooltip reads lpszText after this method returns.
    FToolTipText = Text;
    if (Info)
        Info->lpszText = FToolTipText.data();
    SendMessage(FToolTip, TTM_SETMAXTIPWIDTH, 0, BalloonMaxWidth);
    if (Settings->GetTextColor() != clNone)
        SendMessage(FToolTip, TTM_SETTIPTEXTCOLOR, WPARAM(ColorToRGB(Settings->GetTextColor())), 0);
    if (Settings->GetBackgroundColor() != clNone)
        SendMessage(FToolTip, TTM_SETTIPBKCOLOR, WPARAM(ColorToRGB(Settings->GetBackgroundColor())), 0);
    SendMessage(FToolTip, TTM_SETTITLE, WPARAM(Icon), reinterpret_cast<LPARAM>(Title.c_str()));
}

void TFooterPanel::Dispatch(TMessage& Message)
{
    // CM_HINTSHOW is answered here without the panel's default handling. TTN_GETDISPINFO is taken
    // only from this panel's own tooltip, and each other message goes to TCustomPanel.
    switch (Message.Msg) {
    case CM_HINTSHOW:
        HintShow(Message);
        return;
    case WM_NOTIFY: {
        const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (FGrid && FToolTip && Header && Header->hwndFrom == FToolTip && Header->code == TTN_GETDISPINFO) {
            BalloonTextRequest(Message);
            return;
        }
        break;
    }
    default:
        break;
    }
    TCustomPanel::Dispatch(Message);
}
