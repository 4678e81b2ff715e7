// The grid drop-down's grid: the string grid with a header row and one data
// row per item, that turns a click on a data row or Return into the
// drop-down's choice.

#include <algorithm>
#include <cstdint>

#include "dropdown/DropDownRowList.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace DuzEzirezUderArirOver {

QT_PUBLISHED(DOdoZedAvud)

namespace {

// Stores an item index in a cell's object slot by casting the integer to a pointer; LoadItems tags
// header cells with -1 and the first stored column of each data row with its item index r.
TObject* ItemTag(int Index) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Index)); }

} // namespace

DOdoZedAvud::DOdoZedAvud(TComponent* AOwner)
    : TDedOzovedUrad(AOwner)
    , FColumns(std::make_unique<TDropDownColumns>(this))
    , FHeaderFont(std::make_unique<TFont>())
{
    // One fixed header row and no fixed columns; with goRowSelect on and goRangeSelect off, a
    // click highlights exactly one whole row, which MouseUp and KeyDown turn into the choice.
    SetFixedRowAlways(true);
    SetFixedRows(1);
    SetFixedCols(0);
    TGridOptions Options = GetOptions();
    Options -= TGridOptions { goRangeSelect };
    Options += TGridOptions { goHorzLine, goRowSelect };
    SetOptions(Options);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetBorderStyle(bsNone);
}

DOdoZedAvud::~DOdoZedAvud()
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
}

void DOdoZedAvud::Notification(TComponent* AComponent, TOperation Operation)
{
    TDedOzovedUrad::Notification(AComponent, Operation);
    // Clears the pointer when the image list is freed, so later drawing and measuring see no list;
    // the csDestroying check skips this while the grid itself is being destroyed.
    if (Operation == opRemove && AComponent == FImages && !GetComponentState().Contains(csDestroying))
        FImages = nullptr;
}

void DOdoZedAvud::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    // Registering for free notification is what lets Notification clear FImages; the old list is
    // unregistered first so only the current one calls back.
    if (FImages)
        FImages->FreeNotification(this);
}

void DOdoZedAvud::SetGridLineWidth(int Value)
{
    // No repaint: the string grid's drawing does not read it.
    dropdownrows::SetOwnLineWidth(this, FGridLineWidth, Value, false);
}

void DOdoZedAvud::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

void DOdoZedAvud::InitFromDropDown(TCustomRirEvozDropDown* D)
{
    if (!D)
        return;
    SetLumDropDown(D);
    FColumns->Assign(D->GetColumns());
    // The column count only grows here: a grid with more columns than definitions keeps the extra
    // ones.
    if (GetColCount() < FColumns->GetCount())
        SetColCount(FColumns->GetCount());
    if (D->GetUseItems())
        SetRowCount(D->GetItems()->GetCount() + 1);
    for (int i = 0; i < FColumns->GetCount(); ++i)
        SetColWidths(i, FColumns->GetItem(i)->GetWidth());
    FLineColor = D->GetLineColor();
    FFixedLineColor = D->GetFixedLineColor();
    FHeaderColor = D->GetHeaderColor();
    FHeaderColorTo = D->GetHeaderColorTo();
    FHeaderHeight = D->GetHeaderHeight();
    FHeaderFont->Assign(D->GetHeaderFont());
    TBaseGrid::SetHoverRow(D->GetHoverRow());
    SetHoverRowColor(D->GetHoverRowColor());
    SetHoverRowColorTo(D->GetHoverRowColorTo());
    SetImages(D->GetImages());
    const double s = GetDPIScale();
    // Heights are scaled to the DPI and rounded half to even: a row height of 20 at scale 1.25
    // gives 25, and a header height of 22 gives 27.5, rounded to 28.
    SetDefaultRowHeight(int(RoundHalfEven(D->GetDropDownRowHeight() * s)));
    if (GetRowCount() > 0)
        SetRowHeights(0, int(RoundHalfEven(D->GetHeaderHeight() * s)));
    TGridOptions Options = GetOptions();
    auto Option = [&](TGridOption O, bool On) {
        if (On)
            Options += TGridOptions { O };
        else
            Options -= TGridOptions { O };
    };
    Option(goColSizing, D->GetColumnSizing());
    Option(goColMoving, D->GetColumnMoving());
    Option(goRowSizing, D->GetRowSizing());
    Option(goRowMoving, D->GetRowMoving());
    SetOptions(Options);
    // With items, only columns whose definition has AutoSize set are measured; without items the
    // base grid sizes the columns.
    if (D->GetAutoSizeColumns()) {
        if (D->GetUseItems())
            AutoSizeItemColumns();
        else
            TDedOzovedUrad::AutoSizeColumns(true, 4);
    }
    // Runs last because WrappedRowHeight reads the column widths set above.
    SizeWordWrapRows();
}

void DOdoZedAvud::LoadItems()
{
    if (!FLumDropDown)
        return;
    // Brings the column count to the number of definitions, up or down, unless there are none, in
    // which case the grid's columns stay.
    if (GetColCount() != FColumns->GetCount() && FColumns->GetCount() > 0)
        SetColCount(FColumns->GetCount());
    // The list's columns are the grid's stored ones; row 0 holds the
    // headers, row r + 1 item r.
    const TDisplayRow Header = ShownRowOf(0);
    for (int i = 0; i < FColumns->GetCount(); ++i) {
        SetCellEx(StoredColOf(i), Header, FColumns->GetItem(i)->GetHeader());
        SetObjectEx(StoredColOf(i), Header, ItemTag(-1));
    }
    TDropDownItems* Items = FLumDropDown->GetItems();
    if (Items->GetCount() > 0)
        SetRowCount(GetFixedRows() + Items->GetCount());
    for (int r = 0; r < Items->GetCount(); ++r) {
        TDropDownItem* Item = Items->GetItem(r);
        const TDisplayRow Row = Header + (r + 1);
        // Every stored column gets the item's line for that index; only a column that also has a
        // definition of type ctImage gets the item's image, left-aligned and vertically centred.
        for (TRealCol c : StoredCols(*this)) {
            SetCellEx(c, Row, Item->Line(c.Value));
            if (c.Value < FColumns->GetCount() && FColumns->GetItem(c.Value)->GetColumnType() == ctImage)
                AddImageIdx(c, Row, Item->GetImageIndex(), haLeft, vaCenter);
        }
        SetObjectEx(StoredColOf(0), Row, ItemTag(r));
    }
}

void DOdoZedAvud::AutoSizeItemColumns()
{
    for (int i = 0; i < FColumns->GetCount(); ++i)
        if (FColumns->GetItem(i)->GetAutoSize())
            AutoSizeColumn(i);
}

void DOdoZedAvud::AutoSizeColumn(int Index)
{
    if (Index < 0 || Index >= FColumns->GetCount() || !FColumns->GetItem(Index)->GetAutoSize()
        || !dropdownrows::InDropDownWindow(this, FLumDropDown))
        return;
    TDropDownColumn* Column = FColumns->GetItem(Index);
    TDropDownItems* Items = FLumDropDown->GetItems();
    // The header is not measured: a column of empty texts gets no width.
    const int Rows = std::min(GetRowCount() - 1, Items->GetCount());
    const int W = dropdownrows::ColumnContentWidth(GetCanvas(), Column, Index, Items, Rows, FImages, 0);
    Column->SetWidth(W);
    // The width always goes to the definition, and to the grid only when that column exists.
    if (Index < GetColCount())
        SetColWidths(Index, W);
}

void DOdoZedAvud::SizeWordWrapRows()
{
    if (!dropdownrows::InDropDownWindow(this, FLumDropDown))
        return;
    bool Wrapped = false;
    for (int c = 0; c < FColumns->GetCount(); ++c)
        Wrapped = Wrapped || FColumns->GetItem(c)->GetWordwrap();
    if (!Wrapped)
        return;
    TDropDownItems* Items = FLumDropDown->GetItems();
    const int Columns = std::min(GetColCount(), FColumns->GetCount());
    for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
        // Grid row r shows item r - 1; a row beyond the items is sized with a null item.
        TDropDownItem* Item = r - 1 >= 0 && r - 1 < Items->GetCount() ? Items->GetItem(r - 1) : nullptr;
        SetRowHeights(r, dropdownrows::WrappedRowHeight(GetCanvas(), FColumns.get(), Columns, Item, FImages,
                             [this](int c) { return GetColWidths(c); }));
    }
}

int DOdoZedAvud::GetOptimalWidth() { return dropdownrows::ColumnsWidth(this, GetBorderWidth()); }

void DOdoZedAvud::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Replaces the base's answer so the grid receives arrow keys and Tab itself.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    case WM_KEYDOWN:
        // Tab's key-down is swallowed here, so the base grid never acts on it.
        if (Message.WParam == VK_TAB)
            return;
        break;
    case WM_CHAR:
        // The Return character is consumed with a result of 0; the choice on Return is made on its
        // key-down in KeyDown.
        if (Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        break;
    default: break;
    }
    TDedOzovedUrad::Dispatch(Message);
}

void DOdoZedAvud::KeyDown(WORD& Key, TShiftState Shift)
{
    // A key that only closes the list (F4, Alt+Up, Alt+Down) picks nothing:
    // the row the list opened on is no choice of the user's. Any other key
    // confirms the row it leaves the list on.
    const bool Alt = (Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt);
    if (!Alt && Key != VK_F4)
        FConfirmSelection = true;
    if (Alt) {
        // Alt+Up and Alt+Down go to the drop-down's own window as a key-down; the grid does
        // nothing else with them.
        if (FLumDropDown && FLumDropDown->HandleAllocated())
            SendMessage(FLumDropDown->GetHandle(), WM_KEYDOWN, Key, 0);
        return;
    }
    if (Key == VK_RETURN) {
        // Key is zeroed before the base runs so the base grid does not act on Return; the current
        // row is then reported through DoSelect.
        Key = 0;
        TDedOzovedUrad::KeyDown(Key, Shift);
        DoSelect();
        return;
    }
    TDedOzovedUrad::KeyDown(Key, Shift);
}

void DOdoZedAvud::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A click counts as a confirmed choice; scrolling the wheel clears the flag again, since it
    // moves the row without the user picking it.
    FConfirmSelection = true;
    TDedOzovedUrad::MouseDown(Button, Shift, X, Y);
}

void DOdoZedAvud::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TDedOzovedUrad::MouseUp(Button, Shift, X, Y);
    // Only a left-button release on a data row chooses: the header, a point outside the cells and
    // a check-box cell are ignored, so ticking a box does not choose the row.
    if (Button != mbLeft)
        return;
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (c < 0 || r < GetFixedRows() || r >= GetRowCount() || HasCheckBox(StoredColOf(c), ShownRowOf(r)))
        return;
    DoSelect();
}

bool DOdoZedAvud::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    FConfirmSelection = false;
    return TDedOzovedUrad::DoMouseWheelDown(Shift, MousePos);
}

bool DOdoZedAvud::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    FConfirmSelection = false;
    return TDedOzovedUrad::DoMouseWheelUp(Shift, MousePos);
}

} // namespace DuzEzirezUderArirOver
