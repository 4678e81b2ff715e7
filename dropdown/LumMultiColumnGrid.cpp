// The multi-column drop-down's list: a plain string grid with one header
// row and a data row per item, painted from the drop-down's columns and
// items, that turns a click, Return or a hover into the drop-down's choice.

#include <algorithm>

#include "dropdown/DropDownRowList.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumMultiColumnDropDown.h"
#include "grid/core/settings/LumDropDownAppearance.h"
#include "platform/gdi/DrawText.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

namespace LumMultiColumnDropDown {

// Publishes DOdoZedAvud so that it can be registered and streamed like the other published
// drop-down types.
QT_PUBLISHED(DOdoZedAvud)

namespace {

// The list's own text layout: tabs expanded, lines broken as an edit does.
const TTextFormat WrapFormat { tfEditControl, tfExpandTabs };

// Measures Text broken to Width using the list's own WrapFormat. DrawCell uses the result to
// centre wrapped text vertically in its cell.
int WrappedHeight(TCanvas* Canvas, const String& Text, int Width)
{
    return dropdownrows::WrappedTextHeight(Canvas, Text, Width, WrapFormat);
}

} // namespace

// Builds a grid with one fixed header row and no fixed columns. Clicks select whole rows, never
// ranges, and the base grid paints nothing by default, so every cell, lines included, comes from
// DrawCell.
DOdoZedAvud::DOdoZedAvud(TComponent* AOwner)
    : TStringGrid(AOwner)
    , FColumns(std::make_unique<TDropDownColumns>(this))
    , FHeaderFont(std::make_unique<TFont>())
{
    SetFixedCols(0);
    SetFixedRows(1);
    TGridOptions Options = GetOptions();
    Options += TGridOptions { goHorzLine };
    Options += TGridOptions { goTabs };
    Options += TGridOptions { goRowSelect };
    Options -= TGridOptions { goRangeSelect };
    Options -= TGridOptions { goDrawFocusSelected };
    SetOptions(Options);
    SetDefaultDrawing(false);
    // The lines are this grid's own, drawn with the cells.
    TCustomGrid::SetGridLineWidth(0);
    // Without an active VCL style the grid takes no style elements at all.
    if (!IsVCLStyleActive())
        SetStyleElements(TStyleElements {});
}

// Drops the free notification registered on the image list, so the list no longer calls back into
// this grid once it is gone.
DOdoZedAvud::~DOdoZedAvud()
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
}

// The base runs first. Then FImages is cleared when its image list is freed, so painting and
// sizing never reach a freed list.
void DOdoZedAvud::Notification(TComponent* AComponent, TOperation Operation)
{
    TStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// FGridLineWidth, passed by reference, is what DrawCell reads for the data-row line pen and for
// the inset of the content.
void DOdoZedAvud::SetGridLineWidth(int Value)
{
    // The cells draw their lines at this width.
    dropdownrows::SetOwnLineWidth(this, FGridLineWidth, Value, true);
}

// Fires OnSelect. It is called after a mouse release over a data row and after Return.
void DOdoZedAvud::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// Copies the drop-down's columns, colours, header settings and image list into the grid, then
// sizes it. A null DropDown only clears FLumDropDown and leaves everything else as it was.
void DOdoZedAvud::LoadFromDropDown(TLumMultiColumnDropDown* DropDown)
{
    FLumDropDown = DropDown;
    if (!DropDown)
        return;
    FColumns->Assign(DropDown->GetColumns());
    // A grid keeps one column at least; it has no definition then.
    SetColCount(std::max(1, FColumns->GetCount()));
    // One header row plus one row per item, never fewer than 2: 5 items give 6 rows, and 0 items
    // still give a header and one empty data row.
    SetRowCount(std::max(2, DropDown->GetItems()->GetCount() + 1));
    SetFixedRows(1);
    SetRow(1);
    for (int i = 0; i < FColumns->GetCount(); ++i)
        SetColWidths(i, FColumns->GetItem(i)->GetWidth());
    FLineColor = DropDown->GetLineColor();
    FFixedLineColor = DropDown->GetFixedLineColor();
    FHeaderColor = DropDown->GetHeaderColor();
    FHeaderColorTo = DropDown->GetHeaderColorTo();
    FHeaderHeight = DropDown->GetHeaderHeight();
    FHeaderFont->Assign(DropDown->GetHeaderFont());
    // The free notification moves from the old list to the new one only when the list actually
    // changes, so loading the same drop-down twice registers nothing twice.
    if (FImages != DropDown->GetImages()) {
        if (FImages)
            FImages->RemoveFreeNotification(this);
        FImages = DropDown->GetImages();
        if (FImages)
            FImages->FreeNotification(this);
    }
    TGridOptions Options = GetOptions();
    if (DropDown->GetColumnSizing())
        Options += TGridOptions { goColSizing };
    else
        Options -= TGridOptions { goColSizing };
    SetOptions(Options);
    // Order matters here. Auto-sized widths are written to the column definitions before
    // AutoSizeRows measures wrapped text against them, and the header height is set last so the
    // default row height does not override it.
    AutoSizeColumns();
    SetDefaultRowHeight(DropDown->GetDropDownRowHeight());
    AutoSizeRows();
    // A zero or negative FHeaderHeight still leaves a header row 1 pixel high.
    SetRowHeights(0, std::max(1, FHeaderHeight));
}

// Only columns flagged AutoSize are measured; the others keep the width copied from the drop-down.
void DOdoZedAvud::AutoSizeColumns()
{
    for (int i = 0; i < FColumns->GetCount(); ++i)
        if (FColumns->GetItem(i)->GetAutoSize())
            AutoSizeColumn(i);
}

// Returns without change for an index outside the definitions, when InDropDownWindow reports
// false, for a column not flagged AutoSize, or when there are no items. Otherwise it writes the
// measured width to both the definition and the grid.
void DOdoZedAvud::AutoSizeColumn(int Index)
{
    if (Index < 0 || Index >= FColumns->GetCount() || !dropdownrows::InDropDownWindow(this, FLumDropDown))
        return;
    TDropDownColumn* Column = FColumns->GetItem(Index);
    TDropDownItems* Items = FLumDropDown->GetItems();
    if (!Column->GetAutoSize() || Items->GetCount() == 0)
        return;
    // The header counts too: the column is at least as wide as its title.
    TCanvas* Canvas = GetCanvas();
    Canvas->GetFont()->Assign(Column->GetFont());
    // The header title sets a floor for the width: a 40-pixel title gives 46, and an empty title
    // gives no floor.
    const int Header = Column->GetHeader().empty() ? 0 : dropdownrows::TextWidth(Canvas, Column->GetHeader()) + 6;
    const int W = dropdownrows::ColumnContentWidth(Canvas, Column, Index, Items, Items->GetCount(), FImages, Header);
    Column->SetWidth(W);
    // Guards against a grid that has fewer columns than there are definitions.
    if (Index < GetColCount())
        SetColWidths(Index, W);
}

// Runs only when at least one column wraps. Data row Row shows item Row-1, so the loop stops at
// whichever runs out first, the grid rows or the items.
void DOdoZedAvud::AutoSizeRows()
{
    if (!dropdownrows::InDropDownWindow(this, FLumDropDown))
        return;
    bool Wrapped = false;
    for (TDropDownColumn* Column : *FColumns)
        Wrapped = Wrapped || Column->GetWordwrap();
    if (!Wrapped)
        return;
    TDropDownItems* Items = FLumDropDown->GetItems();
    const int RowHeight = FLumDropDown->GetDropDownRowHeight();
    for (int Row = 1; Row < GetRowCount() && Row - 1 < Items->GetCount(); ++Row) {
        const int h = dropdownrows::WrappedRowHeight(GetCanvas(), FColumns.get(), FColumns->GetCount(),
            Items->GetItem(Row - 1), FImages, [this](int c) { return FColumns->GetItem(c)->GetWidth(); }, WrapFormat);
        // Rows grow for their wrapped text, never shrink below the row height.
        if (RowHeight > 0 && RowHeight < h)
            SetRowHeights(Row, h);
    }
}

// Builds the cell rectangle from CellRect's top-left corner plus the column width and row height.
// A negative column or row gives an empty rectangle, and DrawCell then falls back to the rectangle
// it was handed.
TRect DOdoZedAvud::GetCellRect(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return TRect(0, 0, 0, 0);
    const TRect R = CellRect(ACol, ARow);
    return TRect(R.Left, R.Top, R.Left + GetColWidths(ACol), R.Top + GetRowHeights(ARow));
}

bool DOdoZedAvud::AllRowsVisible() { return dropdownrows::AllRowsVisible(this); }

// The list is flat: no border of its own.
int DOdoZedAvud::GetTotalWidth() { return dropdownrows::ColumnsWidth(this, 0); }

// ---- painting ----

void DOdoZedAvud::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    (void)AState;
    TCanvas* Canvas = GetCanvas();
    TLumMultiColumnDropDown* D = FLumDropDown;
    // A handler on OnDropDownDrawItem takes over the whole cell; nothing else is painted for it.
    if (D && D->OnDropDownDrawItem) {
        D->OnDropDownDrawItem(D, ACol, ARow, Canvas, ARect);
        return;
    }
    // Position tells DrawSelection where the cell sits in the selected row: 0 for the only column,
    // 1 for the first, 2 for the last, 3 for any between. With 3 columns, column 1 gets 3.
    const int First = GetFixedCols(), Last = GetColCount() - 1;
    int Position = 3;
    if (First == Last)
        Position = 0;
    else if (ACol == First)
        Position = 1;
    else if (ACol == Last)
        Position = 2;
    TRect R = GetCellRect(ACol, ARow);
    if (R.Width() <= 0 || R.Height() <= 0)
        R = ARect;

    String Text = ARow < 0 ? String() : GetCells(ACol, ARow);
    int ImageIndex = -1;
    TColor CellColor;
    TAlignment Alignment = taLeftJustify;
    bool Wrap = false, Ellipsis = false;
    // Column is null for a grid column with no definition, such as the single column kept when the
    // drop-down has none. Such a cell takes the grid colour and the header font.
    TDropDownColumn* Column = ACol >= 0 && ACol < FColumns->GetCount() ? FColumns->GetItem(ACol) : nullptr;
    if (Column) {
        CellColor = Column->GetColor();
        Alignment = Column->GetAlignment();
        Wrap = Column->GetWordwrap();
        Ellipsis = Column->GetEllipsis();
        Canvas->GetFont()->Assign(Column->GetFont());
        // Data row ARow shows item ARow-1, whose text list holds one string per column. A cell
        // beyond the item's strings keeps the grid's own cell text.
        if (D && ARow >= 1 && ARow - 1 < D->GetItems()->GetCount()) {
            TDropDownItem* Item = D->GetItems()->GetItem(ARow - 1);
            if (Column->GetColumnType() == ctImage)
                ImageIndex = Item->GetImageIndex();
            if (ACol < Item->GetText()->GetCount())
                Text = Item->GetText()->GetStrings(ACol);
        }
    } else {
        CellColor = GetColor();
        Canvas->GetFont()->Assign(FHeaderFont.get());
    }
    // The handler may rewrite the text of any cell, but a header cell's text is replaced by the
    // column title just below.
    if (D && D->OnDropDownGetItemText)
        D->OnDropDownGetItemText(D, ACol, ARow, Text);

    const bool Header = ARow < GetFixedRows();
    // Only data rows can be painted as selected, and the selected row is the grid's current row.
    const bool Selected = !Header && ARow == GetRow();
    if (Header) {
        Text = Column ? Column->GetHeader() : String();
        ImageIndex = -1;
        // A gradient needs both colours. With only FHeaderColor set the header is filled solid,
        // and with FHeaderColor clNone it is left unfilled.
        if (FHeaderColor == clNone || FHeaderColorTo == clNone) {
            if (FHeaderColor != clNone) {
                Canvas->GetBrush()->SetStyle(bsSolid);
                Canvas->GetBrush()->SetColor(FHeaderColor);
                Canvas->FillRect(R);
            }
        } else {
            LumDropDown::DrawGradient(Canvas, FHeaderColor, FHeaderColorTo, false, R, 80);
        }
    } else if (!Selected) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(CellColor);
        Canvas->GetPen()->SetColor(CellColor);
        Canvas->GetPen()->SetWidth(1);
        Canvas->Rectangle(R);
    } else if (D) {
        // With a drop-down, the selected cell's look comes from DrawSelection; without one it is
        // filled with clActiveCaption.
        D->DrawSelection(Canvas, R, Position, CellColor);
    } else {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clActiveCaption);
        Canvas->FillRect(R);
    }

    // Grid lines.
    const TGridOptions Options = GetOptions();
    const bool Horz = Header ? Options.Contains(goFixedHorzLine) : Options.Contains(goHorzLine);
    const bool Vert = Header ? Options.Contains(goFixedVertLine) : Options.Contains(goVertLine);
    // Header lines are always 1 pixel wide in FFixedLineColor; data lines use FGridLineWidth in
    // FLineColor.
    const int LineWidth = Header ? 1 : FGridLineWidth;
    if (LineWidth > 0 && (Horz || Vert)) {
        // d pulls the lines inward by half the pen width, rounded up, so a wide pen stays inside
        // the cell: a width of 3 gives d = 2, and the bottom line runs at Bottom-2.
        const int d = Header ? 1 : (FGridLineWidth + 1) / 2;
        Canvas->GetPen()->SetStyle(psSolid);
        Canvas->GetPen()->SetColor(Header ? FFixedLineColor : FLineColor);
        Canvas->GetPen()->SetWidth(LineWidth);
        if (Horz) {
            Canvas->MoveTo(R.Left - d + 1, R.Bottom - d);
            Canvas->LineTo(R.Right - d + 1, R.Bottom - d);
        }
        if (Vert) {
            const int x = R.Right - d + (UseRightToLeftAlignment() ? 1 : 0);
            Canvas->MoveTo(x, R.Bottom - d);
            Canvas->LineTo(x, R.Top - d);
        }
        // The pen width goes back to 1 for the rectangles drawn by later cells.
        Canvas->GetPen()->SetWidth(1);
    }

    // Content.
    TRect C = R;
    // Content is inset by the line width on every side, so text and images never cover the lines.
    C.Inflate(-FGridLineWidth, -FGridLineWidth);
    int TextLeft = C.Left + 2;
    if (FImages && ImageIndex >= 0) {
        // An image shorter than the cell is centred vertically, otherwise it is top-aligned. The
        // text then starts 4 pixels past the image's width.
        const int Top = FImages->GetHeight() < C.Height() ? C.Top + (C.Height() - FImages->GetHeight()) / 2 : C.Top;
        FImages->Draw(Canvas, C.Left + 2, Top, ImageIndex, true);
        TextLeft = C.Left + FImages->GetWidth() + 4;
    }
    // A cell without text stops here, after its background, lines and any image are drawn.
    if (Text.empty())
        return;
    // The header font is assigned again because the column's font was loaded above.
    if (Header)
        Canvas->GetFont()->Assign(FHeaderFont.get());
    if (Selected && D)
        Canvas->GetFont()->SetColor(D->GetSelectionTextColor());
    // A clear brush keeps the background painted above behind the text.
    Canvas->GetBrush()->SetStyle(bsClear);
    TRect T(TextLeft, C.Top, C.Right, C.Bottom);
    TTextFormat Format { tfNoPrefix, tfExpandTabs };
    Format += TTextFormat { Alignment == taRightJustify ? tfRight : Alignment == taCenter ? tfCenter : tfLeft };
    if (Ellipsis)
        Format += TTextFormat { tfEndEllipsis };
    // TextRect takes its text as a var parameter, so it is handed a copy.
    String Shown = Text;
    if (Wrap) {
        // Wrapped text shorter than the cell is moved down by half the spare height: a 40-pixel
        // cell with 28 pixels of text starts 6 pixels lower.
        const int h = WrappedHeight(Canvas, Text, T.Width());
        if (h < T.Height())
            T.Top += (T.Height() - h) / 2;
        Canvas->TextRect(T, Shown, Format + TTextFormat { tfWordBreak, tfEditControl });
    } else {
        Canvas->TextRect(T, Shown, Format + TTextFormat { tfSingleLine, tfVerticalCenter });
    }
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// ---- mouse and keys ----

void DOdoZedAvud::Dispatch(TMessage& Message)
{
    // Answered without the base, so arrow keys and Tab reach the grid instead of the dialog's
    // focus movement.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    TStringGrid::Dispatch(Message);
}

void DOdoZedAvud::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Any press marks the row it leads to as confirmed, so closing the list keeps that row.
    FConfirmSelection = true;
    TStringGrid::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || GetGridState() != gsSelecting)
        return;
    const TGridCoord Cell = MouseCoord(X, Y);
    // TopRow + VisibleRowCount is the first row not fully shown: with TopRow 1 and 8 visible rows,
    // a press on row 9 counts as partly shown.
    const bool PartRow = Cell.Y >= GetTopRow() + GetVisibleRowCount();
    const bool PartCol = Cell.X >= GetLeftCol() + GetVisibleColCount();
    const bool Scrolled = GetLeftCol() > GetFixedCols() && Cell.X == GetLeftCol();
    // A press that scrolled a partly shown line into view starts no drag.
    if (PartRow || PartCol || Scrolled) {
        SetGridState(gsNormal);
        if (HandleAllocated())
            KillTimer(GetHandle(), 1);
        ReleaseCapture();
    }
}

void DOdoZedAvud::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TStringGrid::MouseUp(Button, Shift, X, Y);
    // A release over any data row fires OnSelect; a release over the header row does not.
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y >= GetFixedRows())
        DoSelect();
}

void DOdoZedAvud::MouseMove(TShiftState Shift, int X, int Y)
{
    TStringGrid::MouseMove(Shift, X, Y);
    // With FHoverSelect set, the current cell follows the pointer over data cells; coordinates
    // outside the grid or on the current cell move nothing.
    if (!FHoverSelect)
        return;
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X >= GetFixedCols() && Cell.Y >= GetFixedRows() && Cell.X < GetColCount() && Cell.Y < GetRowCount()
        && (Cell.X != GetCol() || Cell.Y != GetRow()))
        MoveColRow(Cell.X, Cell.Y, true, true);
}

// Marks wheel selection and clears FConfirmSelection before the base scrolls, so a row reached by
// the wheel stays unconfirmed until a click or a key. The guard clears FMouseWheelSelection
// whether Step returns or throws.
template<class F>
bool DOdoZedAvud::Wheel(F&& Step)
{
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } Guard { FMouseWheelSelection };
    return Step();
}

bool DOdoZedAvud::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    return Wheel([&] { return TStringGrid::DoMouseWheelDown(Shift, MousePos); });
}

bool DOdoZedAvud::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    return Wheel([&] { return TStringGrid::DoMouseWheelUp(Shift, MousePos); });
}

void DOdoZedAvud::KeyDown(WORD& Key, TShiftState Shift)
{
    // A key that only closes the list (F4, Alt+Up, Alt+Down) picks nothing:
    // the row the list opened on is no choice of the user's. Any other key
    // confirms the row it leaves the list on.
    const bool Alt = (Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt);
    if (!Alt && Key != VK_F4)
        FConfirmSelection = true;
    // Alt+Up or Alt+Down goes to the drop-down's window as a WM_KEYDOWN, and the grid itself does
    // not handle it.
    if (Alt) {
        if (FLumDropDown && FLumDropDown->HandleAllocated())
            SendMessage(FLumDropDown->GetHandle(), WM_KEYDOWN, Key, 0);
        return;
    }
    // The key is saved before the base, which takes Key by reference. Return then fires OnSelect
    // after the base has handled it.
    const WORD Pressed = Key;
    TStringGrid::KeyDown(Key, Shift);
    if (Pressed == VK_RETURN)
        DoSelect();
}

} // namespace LumMultiColumnDropDown
