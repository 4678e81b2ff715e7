#include "dropdown/LumRirEvozDropDown.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "dropdown/DropDownRowList.h"
#include "dropdown/DropDownStyleRows.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumDropDownRoutines.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace DuzEzirezUderArirOver {

QT_PUBLISHED(TDropDownColumn, QT_PROP(Wordwrap), QT_PROP(Width), QT_PROP(AutoSize), QT_PROP(Header),
    QT_PROP(Alignment), QT_PROP_T(Color, u"TColor"), QT_PROP(ColumnType), QT_PROP(Font), QT_PROP(Ellipsis))
QT_PUBLISHED(TDropDownColumns)
QT_PUBLISHED(TDropDownItem, QT_PROP(ImageIndex), QT_PROP(Text))
QT_PUBLISHED(TDropDownItems)
QT_PUBLISHED(TCustomRirEvozDropDown, QT_PROP(CaseSensitive), QT_PROP(ColumnSizing), QT_PROP(ColumnMoving),
    QT_PROP(LookupColumn), QT_PROP(LookupMethod), QT_PROP_T(HeaderColorTo, u"TColor"), QT_PROP_T(HeaderColor, u"TColor"),
    QT_PROP_T(LineColor, u"TColor"), QT_PROP(UseItems), QT_PROP(Items), QT_PROP(Columns), QT_PROP(ItemIndex),
    QT_PROP(HeaderHeight), QT_PROP(HeaderFont), QT_PROP_T(FixedLineColor, u"TColor"), QT_PROP(RowSelect),
    QT_PROP(SearchFooter), QT_PROP(Bands), QT_PROP(Navigation), QT_PROP(MouseActions), QT_PROP(DropDownAutoWidth),
    QT_PROP(ColumnSizeWithDropDown), QT_PROP_T(SelectionTextColor, u"TColor"), QT_PROP(DropDownRowHeight),
    QT_PROP(Style), QT_PROP(HoverRow), QT_PROP_T(HoverRowColor, u"TColor"), QT_PROP_T(HoverRowColorTo, u"TColor"),
    QT_PROP(Sorting), QT_PROP(GridEditable), QT_PROP(GridImages), QT_PROP(RowMoving), QT_PROP(RowSizing),
    QT_PROP(AutoShowDropDown), QT_PROP(AutoSizeColumns), QT_EVENT(OnSelect))
QT_PUBLISHED(TLumRirEvozDropDown)

using LumDropDown::TFlagGuard;

namespace {

// Takes an event away for a scope; it comes back at the end unless the
// scope assigned another.
class THeldEvent {
public:
    explicit THeldEvent(TNotifyEvent& Event)
        : FEvent(Event)
        , FHeld(std::exchange(Event, nullptr))
    {
    }
    ~THeldEvent()
    {
        if (!FEvent)
            FEvent = std::move(FHeld);
    }
    THeldEvent(const THeldEvent&) = delete;
    THeldEvent& operator=(const THeldEvent&) = delete;

private:
    TNotifyEvent& FEvent;
    TNotifyEvent FHeld;
};

int ItemOf(TObject* Object) { return int(reinterpret_cast<std::intptr_t>(Object)); }

} // namespace

// ---- columns and items ----

TDropDownColumn::TDropDownColumn(TCollection* Collection)
    : TCollectionItem(Collection)
    , FFont(std::make_unique<TFont>())
{
}

TDropDownColumn::~TDropDownColumn() = default;

void TDropDownColumn::Assign(TPersistent* Source)
{
    auto* O = dynamic_cast<TDropDownColumn*>(Source);
    if (!O) {
        TCollectionItem::Assign(Source);
        return;
    }
    FWordwrap = O->FWordwrap;
    FWidth = O->FWidth;
    FAutoSize = O->FAutoSize;
    FHeader = O->FHeader;
    FAlignment = O->FAlignment;
    FColor = O->FColor;
    FColumnType = O->FColumnType;
    FFont->Assign(O->FFont.get());
    FEllipsis = O->FEllipsis;
}

TDropDownItem::TDropDownItem(TCollection* Collection)
    : TCollectionItem(Collection)
    , FText(std::make_unique<TStringList>())
{
}

TDropDownItem::~TDropDownItem() = default;

void TDropDownItem::Assign(TPersistent* Source)
{
    auto* O = dynamic_cast<TDropDownItem*>(Source);
    if (!O) {
        TCollectionItem::Assign(Source);
        return;
    }
    FImageIndex = O->FImageIndex;
    FText->Assign(O->FText.get());
}

String TDropDownItem::Line(int Column) const
{
    return Column >= 0 && Column < FText->GetCount() ? FText->GetStrings(Column) : String();
}

// ---- TCustomRirEvozDropDown ----

TCustomRirEvozDropDown::TCustomRirEvozDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FColumns(std::make_unique<TDropDownColumns>(this))
    , FHeaderFont(std::make_unique<TFont>())
    , FLookupItems(std::make_unique<TStringList>())
    , FSearchFooter(std::make_unique<TSearchFooter>(this))
    , FBands(std::make_unique<TBands>())
    , FNavigation(std::make_unique<TNavigation>())
    , FMouseActions(std::make_unique<TMouseActions>())
{
    FItems.reset(CreateItems(this));
    FNavigation->SetHomeEndKey(heFirstLastRow);
    SetDropDownColor(TColor(0xFFFFFF));
    SetDropDownHeight(200);
    SetAutoSelect(true);
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsCustom);
}

TCustomRirEvozDropDown::~TCustomRirEvozDropDown()
{
    if (FGridImages)
        FGridImages->RemoveFreeNotification(this);
    // The grid goes after this object: its events must not reach it.
    if (FLumColGrid) {
        RouteGridEvents(false);
        FLumColGrid->SetLumDropDown(nullptr);
    }
}

void TCustomRirEvozDropDown::Loaded()
{
    TLumCustomDropDown::Loaded();
    UpdateLookupItems();
    if (FLumColGrid && FUseItems)
        FLumColGrid->LoadItems();
}

void TCustomRirEvozDropDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TLumCustomDropDown::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGridImages) {
        FGridImages = nullptr;
        if (FLumColGrid)
            FLumColGrid->SetGridImages(nullptr);
    }
}

void TCustomRirEvozDropDown::SetGridImages(TCustomImageList* Value)
{
    if (FGridImages)
        FGridImages->RemoveFreeNotification(this);
    FGridImages = Value;
    if (FGridImages)
        FGridImages->FreeNotification(this);
    if (FLumColGrid)
        FLumColGrid->SetGridImages(Value);
}

void TCustomRirEvozDropDown::PutText(const String& Value)
{
    const TFlagGuard Putting(FPuttingText, true);
    SetText(Value);
}

void TCustomRirEvozDropDown::SetStyle(TDropDownStyle Value)
{
    FStyle = Value;
    SetEditorEnabled(Value == dsDropDown);
}

void TCustomRirEvozDropDown::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

String TCustomRirEvozDropDown::LookupText(int Item) const
{
    return Item >= 0 && Item < FItems->GetCount() ? FItems->GetItem(Item)->Line(FLookupColumn) : String();
}

void TCustomRirEvozDropDown::UpdateLookupItems()
{
    dropdownrows::FillLookupLines(FLookupItems.get(), FItems.get(), FLookupColumn);
}

int TCustomRirEvozDropDown::GetItemCount()
{
    if (FUseItems)
        return FItems->GetCount();
    return FLumColGrid ? FLumColGrid->GetRowCount() - FLumColGrid->GetFixedRows() : 0;
}

int TCustomRirEvozDropDown::ItemIndexOfRow(int Row)
{
    if (FLumColGrid && Row >= 0 && Row < FLumColGrid->GetRowCount())
        return ItemOf(FLumColGrid->GetObjectEx(StoredColOf(0), ShownRowOf(Row)));
    return Row;
}

int TCustomRirEvozDropDown::RowOfItemIndex(int Index)
{
    if (Index < 0 || !FLumColGrid)
        return FItemIndex;
    for (int r = FLumColGrid->GetFixedRows(); r < FLumColGrid->GetRowCount(); ++r)
        if (ItemOf(FLumColGrid->GetObjectEx(StoredColOf(0), ShownRowOf(r))) == Index)
            return r;
    return FItemIndex;
}

void TCustomRirEvozDropDown::SetItemIndex(int Value)
{
    if (FUseItems) {
        if (Value >= FItems->GetCount())
            return;
        FItemIndex = Value;
        PutText(Value >= 0 && FLookupColumn >= 0 ? LookupText(Value) : String());
        return;
    }
    if (!FLumColGrid) {
        FItemIndex = Value;
        return;
    }
    if (Value == FItemIndex || Value >= FLumColGrid->GetRowCount())
        return;
    FItemIndex = Value;
    const int Row = Value + FLumColGrid->GetFixedRows();
    PutText(Value < 0 || Row >= FLumColGrid->GetRowCount()
            ? String()
            : FLumColGrid->GetCellEx(StoredColOf(FLookupColumn), ShownRowOf(Row)));
}

bool TCustomRirEvozDropDown::FindLookupMatch(const String& S, String& Found, int& Row)
{
    Row = -1;
    Found.clear();
    if (S.empty())
        return false;
    if (FUseItems) {
        Row = dropdownrows::FindPrefix(FItems->GetCount(), S, FCaseSensitive, [&](int i) { return LookupText(i); });
        if (Row >= 0)
            Found = LookupText(Row);
        return Row >= 0;
    }
    if (!FLumColGrid)
        return false;
    if (OnBeforeDropDown && !FFirstDropDown) {
        FFirstDropDown = true;
        OnBeforeDropDown(this);
    }
    const int Fixed = FLumColGrid->GetFixedRows();
    auto Cell = [&](int i) { return FLumColGrid->GetCellEx(StoredColOf(FLookupColumn), ShownRowOf(Fixed + i)); };
    const int i = dropdownrows::FindPrefix(FLumColGrid->GetRowCount() - Fixed, S, FCaseSensitive, Cell);
    if (i < 0)
        return false;
    Row = Fixed + i;
    Found = Cell(i);
    return true;
}

// ---- typing ----

void TCustomRirEvozDropDown::Change()
{
    FItemChange = false;
    TLumCustomDropDown::Change();
    // Text the drop-down writes itself (a pick, a completion) is no typing.
    if (GetComponentState().Contains(csDesigning) || !FWorkMode || FPuttingText)
        return;
    const String Text = GetText();
    SetModifiedFlag(!Text.empty());
    const int Caret = std::clamp(GetSelStart(), 0, int(Text.size()));
    const String Typed = Text.substr(0, std::size_t(Caret));
    // An empty typed part names no entry: the edit is cleared, not filled.
    if (FLookupItems->GetCount() == 0 || Typed.empty())
        return;
    const dropdownrows::TCompletion C = dropdownrows::Complete(FLookupItems.get(), Text, Typed, FMatchCase);
    if (C.Index >= 0) {
        const int Old = FItemIndex;
        FItemIndex = FItemIdx = C.Index;
        FItemSel = int(Typed.size());
        PutText(C.Text);
        FItemChange = true;
        SetSel(FItemSel, int(C.Text.size()));
        if (Old != C.Index)
            TLumCustomDropDown::Change();
        return;
    }
    if (Typed != Text) {
        PutText(Typed);
        SetSel(int(Typed.size()), int(Typed.size()));
    }
}

int TCustomRirEvozDropDown::LookupChar(Char C)
{
    FLookupIndex = -1;
    if (FLookupMethod == lmNone)
        return -1;
    if (C == 8) {
        // Typed in the open grid, so the edit never gets it: the edit loses
        // what its own Backspace at the end would, never its whole text for
        // the lookup word (empty for a value the program set or the list gave).
        PutText(dropdownrows::BackspaceInList(GetText(), SelectedTail(), FLookupEntry));
        const int End = ValueEnd();
        SetSel(End, End);
        return -1;
    }
    if (C != 9)
        FLookupEntry += C;
    const String E = Trim(FLookupEntry);
    if (FLookupMethod == lmNarrowDown) {
        if (!FLumColGrid)
            return -1;
        if (E.empty()) {
            FLumColGrid->RemoveAllFilters();
        } else {
            FLumColGrid->SetFixedRowAlways(true);
            FLumColGrid->DataViews().NarrowDown(E, FLookupColumn);
            const int First = FLumColGrid->GetFixedRows();
            if (FStyle == dsDropDown && First < FLumColGrid->GetRowCount()) {
                const String Text = FLumColGrid->GetCellEx(StoredColOf(FLookupColumn), ShownRowOf(First));
                PutText(Text);
                SetSel(int(std::min(FLookupEntry.size(), Text.size())), int(Text.size()));
                FLookupEntry.clear();
            }
        }
        return FLumColGrid->GetFixedRows();
    }
    const int Fixed = FLumColGrid ? FLumColGrid->GetFixedRows() : 1;
    String Found;
    int Row = -1;
    auto Take = [&] {
        FLookupIndex = Row;
        FSelRow = Row;
        FItemIndex = FUseItems ? Row : Row - Fixed;
        PutText(Found);
        DoSelect();
    };
    if (FindLookupMatch(E, Found, Row)) {
        Take();
        if (FStyle == dsDropDown)
            SetSel(int(std::min(E.size(), Found.size())), int(Found.size()));
        return Row;
    }
    if (FStyle == dsDropDown)
        return -1;
    if (FindLookupMatch(String(1, C), Found, Row)) {
        Take();
        return Row;
    }
    FLookupEntry.clear();
    return -1;
}

bool TCustomRirEvozDropDown::TypedWordGoesOn()
{
    // An edit that takes no typing shows entries only: its lookup is the way to choose.
    if (!GetEditorEnabled() || GetReadOnly())
        return true;
    // A character typed over the whole value begins a word; after a value
    // the edit did not get by typing (a program's, a cell's, a pick's) it
    // only types: the lookup would write the entry of those few characters
    // over the whole text.
    if (TypingReplacesValue()) {
        FLookupEntry.clear();
        return true;
    }
    return dropdownrows::ShowsWord(Trim(ValueBeforeCaret()), Trim(FLookupEntry), FCaseSensitive);
}

void TCustomRirEvozDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    if (FGridEditable && FLumColGrid && FLumColGrid->GetEditorMode() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        FLumColGrid->HideInplaceEdit();
        if (FLookupColumn >= 0)
            PutText(FLumColGrid->GetCellEx(StoredColOf(FLookupColumn), ShownRowOf(FLumColGrid->GetRow())));
        SetItemIndex(FLumColGrid->GetRow() - FLumColGrid->GetFixedRows());
        Key = 0;
        return;
    }
    if (FLookupColumn < 0 || FItems->GetCount() == 0) {
        TLumCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    const WORD Pressed = Key;
    FWorkMode = !(Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE);
    {
        // A read-only edit takes the lookup line's spelling too. The entry
        // Return takes is whole: its announcement completes nothing (a
        // text left at the caret would take the first longer entry).
        const TFlagGuard Taking(FPuttingText, true);
        dropdownrows::ReturnInEdit(this, Key, FLookupItems.get(), true, [this](const String& Line) { PutText(Line); });
    }
    if (Key == VK_ESCAPE || (Key >= 33 && Key <= 40))
        FLookupEntry.clear();
    TLumCustomDropDown::KeyDown(Key, Shift);
    // Escape takes the entry the text names, as Return does; a text that
    // names none (typed) keeps the entry it has, where -1 would empty it.
    if (Pressed == VK_ESCAPE) {
        const int i = dropdownrows::LineOfText(FLookupItems.get(), GetText(), FItemIndex);
        if (i >= 0 && i != FItemIndex)
            SetItemIndex(i);
    }
}

void TCustomRirEvozDropDown::KeyPress(Char& Key)
{
    if (!dropdownrows::SwallowReturn(this, Key))
        TLumCustomDropDown::KeyPress(Key);
}

void TCustomRirEvozDropDown::KeyUp(WORD& Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && GetReturnIsTab()))
        TLumCustomDropDown::KeyUp(Key, Shift);
    if (FGridEditable && FLumColGrid && FLumColGrid->GetEditorMode() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        if (FLumColGrid->GetCol() == FLookupColumn)
            HideDropDown(false);
        else
            FLumColGrid->HideInplaceEdit();
    }
    if (FItemChange) {
        SetItemIndex(FItemIdx);
        SetSel(FItemSel, int(GetText().size()));
        FItemChange = false;
    }
}

void TCustomRirEvozDropDown::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN && FLumColGrid)
        FLumColGrid->SetConfirmSelection(true);
    // Whether a Backspace takes the tail a lookup completed is known only
    // before the edit removes it.
    const bool TailGoes
        = Message.Msg == WM_CHAR && Message.WParam == 8 && !FLookupEntry.empty() && SelectedTail() > 0;
    // Whether a typed character goes on with the lookup word, also known
    // only before the edit takes it.
    const bool LooksUp = Message.Msg == WM_CHAR && Message.WParam != 8 && TypedWordGoesOn();
    // An edit that takes no typing drops the character in its own step:
    // its lookup, the way to choose, reads the character typed.
    const Char Typed = Char(Message.WParam);
    TLumCustomDropDown::Dispatch(Message);
    if (GetComponentState().Contains(csDesigning))
        return;
    if (Message.Msg == WM_CHAR) {
        const Char C = !GetEditorEnabled() && Typed >= 32 ? Typed : Char(Message.WParam);
        if (C == 8) {
            // The edit's own Backspace stands, whatever put the text there;
            // the lookup word follows it.
            FLookupIndex = -1;
            if (!TailGoes && !FLookupEntry.empty())
                FLookupEntry.pop_back();
        } else if (LooksUp) {
            LookupChar(C);
        } else {
            FLookupEntry.clear();
        }
        if (FAutoShowDropDown && C != 0 && !GetDroppedDown())
            ShowDropDown();
        return;
    }
    if (Message.Msg != WM_KEYDOWN || !GetEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    const WORD Key = WORD(Message.WParam);
    const bool Shifted = GetKeyState(VK_SHIFT) < 0;
    switch (Key) {
    case VK_PRIOR: FLookupEntry.clear(); SelectPageUp(); break;
    case VK_NEXT: FLookupEntry.clear(); SelectPageDown(); break;
    case VK_UP: FLookupEntry.clear(); SelectPreviousRow(); break;
    case VK_DOWN: FLookupEntry.clear(); SelectNextRow(); break;
    case VK_END:
        FLookupEntry.clear();
        if (!Shifted && FStyle == dsDropDownList)
            SelectLastRow();
        break;
    case VK_HOME:
        FLookupEntry.clear();
        if (!Shifted && FStyle == dsDropDownList)
            SelectFirstRow();
        break;
    default: break;
    }
}

// ---- navigation ----

void TCustomRirEvozDropDown::GridRow(int Row)
{
    // A closed grid holds the rows of its last opening; the next opening
    // places the row from ItemIndex.
    if (!FLumColGrid || !GetDroppedDown())
        return;
    const int Fixed = FLumColGrid->GetFixedRows();
    Row = std::min(Row, FLumColGrid->GetRowCount() - 1);
    if (Row < Fixed)
        return;
    // The caller has set the value; the grid's cell selection only follows.
    const TFlagGuard Following(FInitializing, true);
    FLumColGrid->SetRowEx(Row);
}

void TCustomRirEvozDropDown::SelectFirstRow()
{
    if (GetItemCount() <= 0)
        return;
    SetItemIndex(0);
    if (FLumColGrid) {
        GridRow(FLumColGrid->GetFixedRows());
        FSelRow = FLumColGrid->GetRow();
    }
}

void TCustomRirEvozDropDown::SelectLastRow()
{
    const int n = GetItemCount();
    if (n <= 0)
        return;
    SetItemIndex(n - 1);
    if (FLumColGrid) {
        GridRow(FLumColGrid->GetRowCount() - 1);
        FSelRow = FLumColGrid->GetRow();
    }
}

void TCustomRirEvozDropDown::StepRow(int Delta)
{
    const int n = GetItemCount();
    const int To = dropdownrows::StepIndex(FItemIndex, n, Delta);
    if (To < 0)
        return;
    // A page that runs past either end lands on the first or last row.
    const bool Clamped = (Delta > 1 || Delta < -1) && To != FItemIndex + Delta;
    if (FItemIndex < 0 || (Clamped && To == 0))
        return SelectFirstRow();
    if (Clamped && To == n - 1)
        return SelectLastRow();
    if (To != FItemIndex) {
        SetItemIndex(To);
        if (FLumColGrid)
            GridRow(FUseItems ? RowOfItemIndex(To) : FLumColGrid->GetRow() + Delta);
    }
    if (FLumColGrid)
        FSelRow = FLumColGrid->GetRow();
}

void TCustomRirEvozDropDown::SelectNextRow() { StepRow(1); }
void TCustomRirEvozDropDown::SelectPreviousRow() { StepRow(-1); }
void TCustomRirEvozDropDown::SelectPageDown() { StepRow(10); }
void TCustomRirEvozDropDown::SelectPageUp() { StepRow(-10); }

// Over the open window the grid scrolls itself and the row it reaches
// waits for a confirming key or click.
void TCustomRirEvozDropDown::DoWheelDown()
{
    TLumCustomDropDown::DoWheelDown();
    if (!GetDroppedDown())
        SelectNextRow();
}

void TCustomRirEvozDropDown::DoWheelUp()
{
    TLumCustomDropDown::DoWheelUp();
    if (!GetDroppedDown())
        SelectPreviousRow();
}

// ---- the window ----

void TCustomRirEvozDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    if (!dropdownrows::MakeRowList(this, FLumColGrid))
        return;
    FLumColGrid->GetNavigation()->SetHomeEndKey(heFirstLastRow);
    FLumColGrid->GetMouseActions()->SetNoAutoRangeScroll(true);
    FLumColGrid->OnSelectCell = [this](TObject*, int ACol, int ARow, bool& CanSelect) {
        GridSelectCell(ACol, ARow, CanSelect);
    };
}

void TCustomRirEvozDropDown::PlaceDropDownControl() { dropdownrows::PlaceRowList(this, FLumColGrid); }

void TCustomRirEvozDropDown::AdjustDropDownHeight(int& H)
{
    H = dropdownrows::WholeRowsHeight(H, dropdownrows::StripsHeight(this), FHeaderHeight, FDropDownRowHeight, 6);
}

void TCustomRirEvozDropDown::UpdateDropDownSize()
{
    TLumCustomDropDown::UpdateDropDownSize();
    if (FDropDownAutoWidth && GetDropDownForm() && FLumColGrid)
        dropdownrows::FitWindowWidth(this, FLumColGrid, FLumColGrid->GetOptimalWidth());
}

void TCustomRirEvozDropDown::SizeColumnsToDropDown()
{
    const int n = FColumns->GetCount();
    if (!FColumnSizeWithDropDown || n == 0 || !FLumColGrid || !GetDropDownForm())
        return;
    std::vector<int> Widths;
    for (int i = 0; i < n; ++i)
        Widths.push_back(FColumns->GetItem(i)->GetWidth());
    dropdownrows::SpreadColumns(FLumColGrid, Widths, GetDropDownForm()->GetWidth());
}

void TCustomRirEvozDropDown::DropDownResized()
{
    TLumCustomDropDown::DropDownResized();
    SizeColumnsToDropDown();
}

void TCustomRirEvozDropDown::BeforeDropDown()
{
    // The entry before the opening: placing the current row below may choose
    // another (the lookup's), and a cancel gives back the one the edit had.
    const int Opening = FItemIndex;
    if (GetDropDownForm())
        GetDropDownForm()->SetCancelOnDeActivate(false);
    if (FLumColGrid) {
        DOdoZedAvud* G = FLumColGrid;
        const TFlagGuard Preparing(FInitializing, true);
        G->InitFromDropDown(this);
        G->SetColor(GetDropDownColor());
        G->GetSortSettings()->SetShow(FSorting != gsNone);
        G->GetSortSettings()->SetIndexShow(FSorting == gsMultiColumn);
        FBalloonInit = false;
        G->SetImages(GetImages());
        RouteGridEvents(true);
        G->SetSearchFooter(FSearchFooter.get());
        G->SetMouseActions(FMouseActions.get());
        G->SetNavigation(FNavigation.get());
        G->SetBands(FBands.get());
        // A read-only list still shows its check boxes, radio buttons and
        // buttons as usable, and they answer a click.
        TControlLook* Look = G->GetControlLook();
        Look->SetNoDisabledCheckRadioLook(true);
        Look->SetNoDisabledButtonLook(true);
        Look->SetCheckAlwaysActive(true);
        Look->SetRadioAlwaysActive(true);
        TGridOptions Options = G->GetOptions();
        Options += TGridOptions { goThumbTracking };
        if (FRowSelect)
            Options += TGridOptions { goRowSelect };
        else
            Options -= TGridOptions { goRowSelect };
        if (FGridEditable)
            Options += TGridOptions { goEditing };
        else
            Options -= TGridOptions { goEditing };
        G->SetOptions(Options);
        G->SetGridImages(FGridImages);
        if (FLumStyle != tsCustom)
            G->SetComponentStyle(FLumStyle);
        G->SetSelectionColor(GetSelectionColor());
        G->SetSelectionColorTo(GetSelectionColorTo());
        G->SetSelectionTextColor(FSelectionTextColor);
    }
    if (FUseItems) {
        TLumCustomDropDown::BeforeDropDown();
        if (FLumColGrid) {
            {
                const TFlagGuard Loading(FInitializing, true);
                FLumColGrid->SetRowCount(FItems->GetCount() + 1);
                FLumColGrid->SetFixedRows(1);
                FLumColGrid->LoadItems();
            }
            const int r = RowOfItemIndex(FItemIndex);
            const int Fixed = FLumColGrid->GetFixedRows();
            if (FItemIndex >= 0 && r >= Fixed && r < FLumColGrid->GetRowCount() && FLookupIndex == -1) {
                FLumColGrid->SetRowEx(r);
            } else {
                const int l = std::max(Fixed, FLookupIndex >= 0 ? RowOfItemIndex(FLookupIndex) : Fixed);
                if (l < FLumColGrid->GetRowCount())
                    FLumColGrid->SetRowEx(l);
            }
        }
    } else if (FLumColGrid) {
        String Found;
        int Row = -1;
        if (FindLookupMatch(GetText(), Found, Row)) {
            FLumColGrid->SetRowEx(Row);
            FLookupEntry.clear();
        } else if (FLumColGrid->GetFixedRows() < FLumColGrid->GetRowCount()) {
            FLumColGrid->SetRowEx(FLumColGrid->GetFixedRows());
        }
    }
    if (FLumColGrid && FLumColGrid->GetSortSettings()->GetShow() && FLumColGrid->GetSortSettings()->GetColumn() >= 0)
        FLumColGrid->QSort();
    FOldItemIndex = Opening;
    if (!FUseItems)
        TLumCustomDropDown::BeforeDropDown();
}

void TCustomRirEvozDropDown::DoShowDropDown()
{
    {
        // OnAfterDropDown waits for the grid to be sized, scrolled to the
        // current row and focused, so a handler sees the grid as shown.
        const THeldEvent Held(OnAfterDropDown);
        TLumCustomDropDown::DoShowDropDown();
        if (FLumColGrid)
            PresentGrid();
    }
    if (GetDroppedDown() && OnAfterDropDown)
        OnAfterDropDown(this);
}

void TCustomRirEvozDropDown::PresentGrid()
{
    if (!FUseItems)
        while (FColumns->GetCount() < FLumColGrid->GetColCount())
            FColumns->Add();
    if (GetDroppedDown())
        SizeColumnsToDropDown();
    const int Visible = FLumColGrid->GetVisibleRowCount();
    if (FLumColGrid->GetRowCount() - FLumColGrid->GetFixedRows() > Visible) {
        const int Row = FLumColGrid->GetRow();
        if (Row >= FLumColGrid->GetTopRow() + Visible || Row < FLumColGrid->GetTopRow())
            FLumColGrid->SetTopRow(Row);
    }
    FSelRow = std::max(FSelRow, FLumColGrid->GetFixedRows());
    FLumColGrid->SetTabStop(true);
    if (GetDroppedDown() && FLumColGrid->CanFocus())
        FLumColGrid->SetFocus();
}

void TCustomRirEvozDropDown::DoHideDropDown(bool Cancel)
{
    bool Restore = false;
    if (IsDropDownOpen() && FLumColGrid) {
        // A row the wheel reached was never confirmed: closing keeps the
        // value the drop-down opened with, as a cancel does.
        Restore = Cancel || !FLumColGrid->GetConfirmSelection();
        if (!Cancel)
            FSelRow = FLumColGrid->GetRow();
        if (Restore)
            FItemIndex = FOldItemIndex;
        else
            SetItemIndex(FUseItems ? ItemIndexOfRow(FSelRow) : FSelRow - FLumColGrid->GetFixedRows());
        FOldItemIndex = FItemIndex;
        FLumColGrid->SetConfirmSelection(false);
    }
    // The index alone goes back: the text the edit showed at opening comes
    // back with it, even one that names no entry or an entry's twin, before
    // the base fires OnDropUp, so a handler sees the value the close leaves.
    const TFlagGuard Putting(FPuttingText, FPuttingText || Restore);
    if (Restore)
        RestoreOpeningText();
    TLumCustomDropDown::DoHideDropDown(Cancel);
}

void TCustomRirEvozDropDown::DoEnter()
{
    TLumCustomDropDown::DoEnter();
    if (FLumColGrid && FLookupMethod == lmNarrowDown && !FLumColGrid->GetFilterActive())
        FLumColGrid->RemoveAllFilters();
    FLookupEntry.clear();
}

// ---- picking in the grid ----

void TCustomRirEvozDropDown::GridSelectCell(int ACol, int ARow, bool& CanSelect)
{
    if (FInitializing || !FLumColGrid)
        return;
    FNodeCell = false;
    if (ACol == 0 && FLumColGrid->IsNode(ShownRowOf(ARow))) {
        FNodeCell = true;
        return;
    }
    if (ARow != FSelRow && OnGridSelectCell)
        OnGridSelectCell(this, ACol, ARow, CanSelect);
    FSelRow = ARow;
    if (FUseItems) {
        SetItemIndex(ItemIndexOfRow(ARow));
    } else {
        if (FLookupColumn >= 0)
            PutText(FLumColGrid->GetCellEx(StoredColOf(FLookupColumn), ShownRowOf(ARow)));
        SetItemIndex(ARow - FLumColGrid->GetFixedRows());
    }
}

void TCustomRirEvozDropDown::GridSelect(TObject*)
{
    if (!FLumColGrid || FNodeCell)
        return;
    if (FLumColGrid->GetConfirmSelection()) {
        const int Row = FLumColGrid->GetRow();
        // Every path counts data rows below all the fixed rows.
        SetItemIndex(FUseItems ? ItemIndexOfRow(Row) : Row - FLumColGrid->GetFixedRows());
    }
    if (!FGridEditable)
        HideDropDown(false);
    DoSelect();
}

void TCustomRirEvozDropDown::GridCanSort(int, bool&) { FTempItemIndex = FItemIndex; }

void TCustomRirEvozDropDown::GridClickSort(int ACol)
{
    if (FLumColGrid) {
        const int Row = RowOfItemIndex(FTempItemIndex);
        if (Row >= FLumColGrid->GetFixedRows() && Row < FLumColGrid->GetRowCount()) {
            const TFlagGuard Following(FInitializing, true);
            FLumColGrid->SetRowEx(Row);
            FSelRow = Row;
        }
    }
    DoGridClickSort(this, ACol);
}

// ---- keys typed in the open grid ----

namespace {
bool GridKey(WORD Key)
{
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN;
}
} // namespace

void TCustomRirEvozDropDown::ControlKeyDown(WORD& Key, TShiftState Shift)
{
    if (!GridKey(Key) || Shift.Contains(ssAlt))
        TLumCustomDropDown::ControlKeyDown(Key, Shift);
    DoGridKeyDown(this, Key, Shift);
}

void TCustomRirEvozDropDown::ControlKeyUp(WORD& Key, TShiftState Shift)
{
    if (GridKey(Key) && !Shift.Contains(ssAlt))
        FLookupEntry.clear();
    else
        TLumCustomDropDown::ControlKeyUp(Key, Shift);
    DoGridKeyUp(this, Key, Shift);
}

void TCustomRirEvozDropDown::ControlKeyPress(Char& Key)
{
    static constexpr Char Keys[] = { 13, 27, 33, 34, 35, 36, 38, 40 };
    const bool Listed = std::find(std::begin(Keys), std::end(Keys), Key) != std::end(Keys);
    const bool Editing = FLumColGrid && FLumColGrid->GetOptions().Contains(goEditing);
    if ((Listed && GetKeyState(VK_MENU) >= 0) || Editing) {
        FLookupEntry.clear();
    } else {
        int r = LookupChar(Key);
        // lmNarrowDown answers a grid row; a lookup over the items answers
        // an item index, whose row a sorted grid has moved.
        if (r >= 0 && FUseItems && FLookupMethod == lmLookup)
            r = RowOfItemIndex(r);
        if (FLumColGrid && r >= FLumColGrid->GetFixedRows() && r < FLumColGrid->GetRowCount()) {
            if (FLumColGrid->GetRowCount() - FLumColGrid->GetFixedRows() > FLumColGrid->GetVisibleRowCount())
                FLumColGrid->SetTopRow(r);
            FLumColGrid->SetCol(0);
            FLumColGrid->SetRowEx(r);
            FLumColGrid->Invalidate();
        } else {
            FLookupEntry.clear();
        }
    }
    DoGridKeyPress(this, Key);
    Key = 0;
}

// ---- looks ----

void TCustomRirEvozDropDown::SetSelectionColorStyle(TSelectionColorStyle Style)
{
    dropdownstyles::SelectionLineColors(Style, FLineColor, FFixedLineColor);
    TLumCustomDropDown::SetSelectionColorStyle(Style);
}

namespace {

using dropdownstyles::TStyleRow;

// The tsOffice2019 rows of this drop-down (TColor values: blue in the
// high byte); the other styles' rows are shared with the multi-column one.
const TStyleRow Office2019Rows[] = {
    { tsOffice2019White, 0xFFFFFF, clNone, 0x444444, 0xD4D4D4, 0xABABAB, scCustom, 0xF9ECDE, 0x393A3B },
    { tsOffice2019Gray, 0x666666, clNone, 0xFFFFFF, 0xD4D4D4, 0x999999, scCustom, 0x86888A, 0 },
    { tsOffice2019Black, 0x262626, clNone, 0xDADADA, 0xD4D4D4, 0x999999, scCustom, 0xB1B1B1, 0xFFFFFF },
};

} // namespace

void TCustomRirEvozDropDown::SetComponentStyle(ROZEVizer AStyle)
{
    // tsCustom leaves the selection colours as they are: the constructor's
    // scOffice2007 look survives it.
    FLumStyle = AStyle;
    dropdownstyles::ApplyComponentStyle(this, AStyle, Office2019Rows, dropdownstyles::TSelectionStart::Kept);
}

} // namespace DuzEzirezUderArirOver
