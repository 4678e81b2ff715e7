/*
 * A drop-down edit whose window is a multi-column string grid. The edit shows the lookup column of
 * the item at FItemIndex. FLookupItems caches each item's lookup-column text for completion while
 * typing in the edit; Loaded, SetLookupColumn and EndUpdate rebuild it. While the window is
 * closed, Dispatch steps the index on arrow, page, Home and End keys. While it is open,
 * ControlKeyPress finds items by prefix and moves the grid row. BeforeDropDown loads the grid and
 * records FOldItemIndex, so DoHideDropDown can restore that index on a cancel, or take the grid's
 * confirmed row on an accepted close. FShowing stops ListCellSelected from changing the index
 * during the row moves the drop-down makes itself.
 */
#include "dropdown/LumMultiColumnDropDown.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dropdown/DropDownRowList.h"
#include "dropdown/DropDownStyleRows.h"
#include "dropdown/LumDropDownRoutines.h"
#include "dropdown/LumDropDownForm.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace LumMultiColumnDropDown {

QT_PUBLISHED(TDropDownColumn, QT_PROP(Wordwrap), QT_PROP(Width), QT_PROP(AutoSize), QT_PROP(Header),
    QT_PROP_T(Color, u"TColor"), QT_PROP(ColumnType), QT_PROP(Font), QT_PROP(Ellipsis))
QT_PUBLISHED(TDropDownColumns)
QT_PUBLISHED(TDropDownItem, QT_PROP(ImageIndex), QT_PROP(Text), QT_PROP(Tag))
QT_PUBLISHED(TDropDownItems)
QT_PUBLISHED(TLumMultiColumnDropDown, QT_PROP(ColumnSizing), QT_PROP(LookupColumn), QT_PROP_T(HeaderColorTo, u"TColor"),
    QT_PROP_T(HeaderColor, u"TColor"), QT_PROP_T(LineColor, u"TColor"), QT_PROP(Items), QT_PROP(Columns),
    // After the items, so a loaded index finds its item; the getter is named
    // apart from the lookup of the same name.
    ::rtti::MakeProp<Self>(u"ItemIndex", static_cast<int (Self::*)() const>(&Self::GetItemIndex), &Self::SetItemIndex),
    QT_PROP(HeaderHeight), QT_PROP(HeaderFont), QT_PROP_T(FixedLineColor, u"TColor"), QT_PROP(DropDownAutoWidth),
    QT_PROP(ColumnSizeWithDropDown), QT_PROP_T(SelectionTextColor, u"TColor"), QT_PROP(DropDownRowHeight),
    QT_PROP(CaseSensitive), QT_PROP(HoverSelect), QT_PROP(LookupIncr), QT_EVENT(OnSelect))

using LumDropDown::TFlagGuard;

// ---- columns and items ----

TDropDownColumn::TDropDownColumn(TCollection* Collection)
    : TCollectionItem(Collection)
    , FFont(std::make_unique<TFont>())
{
}

TDropDownColumn::~TDropDownColumn() = default;

// Copies every field, the font included, from another column; any other source goes to the base
// class.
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
    // The lines are copied, so the two items never share a list.
    FText->Assign(O->FText.get());
    FTag = O->FTag;
}

String TDropDownItem::Line(int Column) const
{
    // A negative column or one past the item's lines gives an empty string, so short items read as
    // blank cells.
    return Column >= 0 && Column < FText->GetCount() ? FText->GetStrings(Column) : String();
}

int TDropDownItems::IndexInColumn(int Column, const String& Value) const
{
    for (int i = 0; i < GetCount(); ++i) {
        TStrings* Lines = GetItem(i)->GetText();
        // Items with fewer lines than Column+1 are skipped; the comparison is exact.
        if (Column >= 0 && Column < Lines->GetCount() && Lines->GetStrings(Column) == Value)
            return i;
    }
    return -1;
}

// ---- TLumMultiColumnDropDown ----

TLumMultiColumnDropDown::TLumMultiColumnDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FItems(std::make_unique<TDropDownItems>(this))
    , FColumns(std::make_unique<TDropDownColumns>(this))
    , FHeaderFont(std::make_unique<TFont>())
    , FLookupItems(std::make_unique<TStringList>())
{
    FLookupItems->SetCaseSensitive(false);
    SetDropDownColor(TColor(0xFFFFFF));
    SetDropDownHeight(200);
    SetAutoSelect(true);
    SetSelectionColorStyle(scOffice2007);
}

TLumMultiColumnDropDown::~TLumMultiColumnDropDown()
{
    // The grid's handlers capture this, so they are cleared, along with its back-pointer, before
    // this object is gone.
    if (FLumColGrid) {
        FLumColGrid->OnSelect = nullptr;
        FLumColGrid->OnSelectCell = nullptr;
        FLumColGrid->SetLumDropDown(nullptr);
    }
}

void TLumMultiColumnDropDown::Assign(TPersistent* Source)
{
    // The base copies first; a source of another type stops after that. Items are assigned before
    // the index so the index refers to the copied items.
    TLumCustomDropDown::Assign(Source);
    auto* O = dynamic_cast<TLumMultiColumnDropDown*>(Source);
    if (!O)
        return;
    FCaseSensitive = O->FCaseSensitive;
    FDropDownAutoWidth = O->FDropDownAutoWidth;
    FDropDownRowHeight = O->FDropDownRowHeight;
    FLineColor = O->FLineColor;
    FFixedLineColor = O->FFixedLineColor;
    FColumnSizing = O->FColumnSizing;
    FColumnSizeWithDropDown = O->FColumnSizeWithDropDown;
    FColumns->Assign(O->FColumns.get());
    FHeaderColor = O->FHeaderColor;
    FHeaderColorTo = O->FHeaderColorTo;
    FHeaderHeight = O->FHeaderHeight;
    FHeaderFont->Assign(O->FHeaderFont.get());
    FLookupColumn = O->FLookupColumn;
    FSelectionTextColor = O->FSelectionTextColor;
    FItems->Assign(O->FItems.get());
    FItemIndex = O->FItemIndex;
}

void TLumMultiColumnDropDown::Loaded()
{
    TLumCustomDropDown::Loaded();
    // After streaming, the items and the lookup column are both in place, so the lookup list is
    // built here once.
    RebuildLookupList();
}

String TLumMultiColumnDropDown::LookupText(int Index) const
{
    // Out of range gives an empty string, like an item too short for the lookup column.
    if (Index < 0 || Index >= FItems->GetCount())
        return String();
    return FItems->GetItem(Index)->Line(FLookupColumn);
}

void TLumMultiColumnDropDown::RebuildLookupList()
{
    dropdownrows::FillLookupLines(FLookupItems.get(), FItems.get(), FLookupColumn);
}

void TLumMultiColumnDropDown::SetLookupColumn(int Value)
{
    FLookupColumn = Value;
    // Cleared before rebuilding so no line from the old column remains.
    FLookupItems->Clear();
    RebuildLookupList();
}

int TLumMultiColumnDropDown::GetItemIndex(const String& Value) const
{
    // A linear scan through LookupText, so an item too short for the lookup column matches only an
    // empty Value.
    for (int i = 0; i < FItems->GetCount(); ++i)
        if (LookupText(i) == Value)
            return i;
    return -1;
}

void TLumMultiColumnDropDown::SetItemIndex(int Value)
{
    // With 3 items, SetItemIndex(3) changes nothing, and SetItemIndex(-1) stores -1 and empties
    // the edit. A negative lookup column also empties the text whatever the index.
    if (Value >= FItems->GetCount())
        return;
    FItemIndex = Value;
    SetText(Value < 0 || FLookupColumn < 0 ? String() : LookupText(Value));
}

void TLumMultiColumnDropDown::Step(int Index)
{
    // The same index or one out of range changes nothing and fires no OnSelect.
    if (Index == FItemIndex || Index < 0 || Index >= FItems->GetCount())
        return;
    SetItemIndex(Index);
    if (OnSelect)
        OnSelect(this);
}

void TLumMultiColumnDropDown::SelectFirst() { Step(0); }
void TLumMultiColumnDropDown::SelectLast() { Step(FItems->GetCount() - 1); }
void TLumMultiColumnDropDown::SelectNext() { Step(dropdownrows::StepIndex(FItemIndex, FItems->GetCount(), 1)); }
void TLumMultiColumnDropDown::SelectPrevious() { Step(dropdownrows::StepIndex(FItemIndex, FItems->GetCount(), -1)); }
void TLumMultiColumnDropDown::SelectNextPage() { Step(dropdownrows::StepIndex(FItemIndex, FItems->GetCount(), 10)); }

void TLumMultiColumnDropDown::SelectPreviousPage()
{
    Step(dropdownrows::StepIndex(FItemIndex, FItems->GetCount(), -10));
}

// ---- the window ----

void TLumMultiColumnDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    dropdownrows::MakeRowList(this, FLumColGrid);
}

void TLumMultiColumnDropDown::PlaceDropDownControl() { dropdownrows::PlaceRowList(this, FLumColGrid); }

void TLumMultiColumnDropDown::UpdateDropDownSize()
{
    TLumCustomDropDown::UpdateDropDownSize();
    // Only with DropDownAutoWidth is the window width fitted to the grid's total width, after the
    // base has sized it.
    if (FDropDownAutoWidth && GetDropDownForm() && FLumColGrid)
        dropdownrows::FitWindowWidth(this, FLumColGrid, FLumColGrid->GetTotalWidth());
}

// A window that is not sizeable has its height passed through WholeRowsHeight with the strip,
// header and row heights.
void TLumMultiColumnDropDown::AdjustDropDownHeight(int& Height)
{
    // A window the user sizes keeps the height it was given.
    if (!GetDropDownSizeable())
        Height = dropdownrows::WholeRowsHeight(
            Height, dropdownrows::StripsHeight(this), FHeaderHeight, FDropDownRowHeight, 2);
}

void TLumMultiColumnDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    if (GetDropDownForm())
        GetDropDownForm()->SetCancelOnDeActivate(false);
    // Set before the grid is loaded and its row is set, so ListCellSelected ignores the cell moves
    // this causes; DoShowDropDown clears it.
    FShowing = true;
    if (!FLumColGrid)
        return;
    FLumColGrid->LoadFromDropDown(this);
    FLumColGrid->SetOptions(FLumColGrid->GetOptions() + TGridOptions { goThumbTracking });
    FLumColGrid->SetColor(GetDropDownColor());
    FLumColGrid->OnSelectCell = [this](TObject*, int ACol, int ARow, bool&) { ListCellSelected(ACol, ARow); };
    FLumColGrid->OnSelect = [this](TObject* Sender) { ListSelect(Sender); };
    // Row 0 is the header, so item i is row i+1. An index outside the grid falls to row 1; for
    // example, FItemIndex -1 gives Row 0, which becomes 1.
    const int Row = FItemIndex + 1;
    FLumColGrid->SetRow(Row >= 1 && Row < FLumColGrid->GetRowCount() ? Row : 1);
    // Kept for a cancelled close, which restores this index.
    FOldItemIndex = FItemIndex;
}

void TLumMultiColumnDropDown::DoShowDropDown()
{
    // A disabled or read-only drop-down never opens.
    if (!GetEnabled() || GetReadOnly())
        return;
    // An exception cannot leave the list's moves ignored.
    const TFlagGuard Opening(FShowing, FShowing);
    TLumCustomDropDown::DoShowDropDown();
    // With no grid or a failed open, the FShowing set in BeforeDropDown is cleared here.
    if (!FLumColGrid || !GetDroppedDown()) {
        FShowing = false;
        return;
    }
    FLumColGrid->SetHoverSelect(FHoverSelect);
    SizeColumns();
    if (FLumColGrid->GetRowCount() > 1) {
        int Row = FItemIndex + 1;
        if (FItemIndex < 0 || Row >= FLumColGrid->GetRowCount())
            Row = 1;
        FLumColGrid->SetRow(Row);
        const int Visible = FLumColGrid->GetVisibleRowCount();
        // A row outside the view is scrolled to be the last visible row, never above row 1; with
        // Row 30 and 10 visible rows, the top row becomes 21.
        if (Row < FLumColGrid->GetTopRow() || Row >= FLumColGrid->GetTopRow() + Visible)
            FLumColGrid->SetTopRow(std::max(1, Row - Visible + 1));
    }
    // From here on, cell moves in the grid set the index.
    FShowing = false;
}

void TLumMultiColumnDropDown::DoHideDropDown(bool Cancel)
{
    // Closing a window that is not open skips the index bookkeeping.
    if (!IsDropDownOpen()) {
        TLumCustomDropDown::DoHideDropDown(Cancel);
        return;
    }
    // A cancel gives the index back alone: the base brings back the text the
    // edit showed at opening, even one that names no entry or an entry's twin.
    if (Cancel)
        FItemIndex = FOldItemIndex;
    TLumCustomDropDown::DoHideDropDown(Cancel);
    // An accepted close takes the grid's row only when the grid confirmed a choice; otherwise the
    // index stays as it was.
    if (!Cancel && FLumColGrid && FLumColGrid->GetConfirmSelection())
        SetItemIndex(FLumColGrid->GetRow() - 1);
    // After either kind of close, the saved index equals the current one.
    FOldItemIndex = FItemIndex;
    // The next opening starts with nothing confirmed.
    if (FLumColGrid)
        FLumColGrid->SetConfirmSelection(false);
}

void TLumMultiColumnDropDown::SizeColumns()
{
    // Runs only with ColumnSizeWithDropDown set and both the grid and the form present.
    if (!FColumnSizeWithDropDown || !FLumColGrid || !GetDropDownForm())
        return;
    std::vector<int> Widths;
    // Each column's set width is the input; SpreadColumns fits these widths to the form width.
    for (TDropDownColumn* Column : *FColumns)
        Widths.push_back(Column->GetWidth());
    dropdownrows::SpreadColumns(FLumColGrid, Widths, GetDropDownForm()->GetWidth());
}

void TLumMultiColumnDropDown::DropDownResized()
{
    TLumCustomDropDown::DropDownResized();
    // A resize while the window is closed does nothing; the next opening sizes the columns.
    if (GetDroppedDown())
        SizeColumns();
}

void TLumMultiColumnDropDown::DoWheelDown()
{
    TLumCustomDropDown::DoWheelDown();
    // After the base wheel handling, the index moves one item, which fires OnSelect through Step
    // when it changes.
    SelectNext();
}

void TLumMultiColumnDropDown::DoWheelUp()
{
    TLumCustomDropDown::DoWheelUp();
    SelectPrevious();
}

void TLumMultiColumnDropDown::ListCellSelected(int ACol, int ARow)
{
    if (!FLumColGrid)
        return;
    // A cell change from the mouse wheel, or from the drop-down's own positioning while FShowing
    // is set, leaves the index alone; any other change selects item ARow-1.
    if (!FLumColGrid->GetMouseWheelSelection() && !FShowing)
        SetItemIndex(ARow - 1);
    if (OnDropDownCellClick) {
        // Row 0 is the header, giving Item -1 and an empty Value; the event still fires for it.
        const int Item = ARow - 1;
        const String Value = Item >= 0 && Item < FItems->GetCount() ? FItems->GetItem(Item)->Line(ACol) : String();
        OnDropDownCellClick(this, ACol, ARow, Value);
    }
}

void TLumMultiColumnDropDown::ListSelect(TObject*)
{
    // Only a confirmed grid row changes the index. The window then closes as accepted, and
    // OnSelect fires even when nothing changed.
    if (FLumColGrid && FLumColGrid->GetConfirmSelection())
        SetItemIndex(FLumColGrid->GetRow() - 1);
    HideDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

// ---- keys ----

namespace {
bool ListKey(WORD Key) { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }
} // namespace

void TLumMultiColumnDropDown::ControlKeyDown(WORD& Key, TShiftState Shift)
{
    // Without Alt, page and arrow keys never reach the base, and are left to the list.
    if (ListKey(Key) && !Shift.Contains(ssAlt))
        return;
    TLumCustomDropDown::ControlKeyDown(Key, Shift);
    // Checked after the base, which may have changed Key. Tab closes the window as accepted,
    // selects the edit text, and is consumed.
    if (Key == VK_TAB) {
        Key = 0;
        HideDropDown(false);
        SelectAll();
    }
}

void TLumMultiColumnDropDown::ControlKeyUp(WORD& Key, TShiftState Shift)
{
    if (ListKey(Key) && !Shift.Contains(ssAlt))
        return;
    TLumCustomDropDown::ControlKeyUp(Key, Shift);
}

void TLumMultiColumnDropDown::ShowListRow(int Index)
{
    if (!FLumColGrid)
        return;
    const int Row = Index + 1;
    // Item Index is grid row Index+1; an index with no row does nothing.
    if (Row < 1 || Row >= FLumColGrid->GetRowCount())
        return;
    const int Visible = FLumColGrid->GetVisibleRowCount();
    // A row outside the view is scrolled to the top of the view.
    if (Row < FLumColGrid->GetTopRow() || Row >= FLumColGrid->GetTopRow() + Visible)
        FLumColGrid->SetTopRow(Row);
    FLumColGrid->SetCol(0);
    FLumColGrid->SetRow(Row);
}

void TLumMultiColumnDropDown::ControlKeyPress(Char& Key)
{
    // These codes pressed without Alt, or any key while the grid edits a cell, end the lookup word
    // and are otherwise ignored here.
    static constexpr Char Keys[] = { 13, 27, 33, 34, 35, 36, 38, 40 };
    const bool KeyChar = std::find(std::begin(Keys), std::end(Keys), Key) != std::end(Keys);
    const bool Editing = FLumColGrid && FLumColGrid->GetEditorMode();
    if ((KeyChar && GetKeyState(VK_MENU) >= 0) || Editing) {
        FLookupEntry.clear();
        return;
    }
    auto Find = [&](const String& Prefix) {
        return dropdownrows::FindPrefix(FItems->GetCount(), Prefix, FCaseSensitive, [&](int i) { return LookupText(i); });
    };
    int Found = -1;
    String Entry = FLookupEntry;
    bool SelectTail = true;
    // After Backspace, Found stays -1, so the code below always clears the lookup word.
    if (Key == 8) {
        // The edit never gets this Backspace: it loses what its own would
        // at the end, the tail the lookup completed or one character, never
        // its whole text for the lookup word or a selection a pick made.
        SetText(dropdownrows::BackspaceInList(GetText(), SelectedTail(), FLookupEntry));
        const int End = ValueEnd();
        SetSel(End, End);
    } else if (Key != 9) {
        Entry += Key;
        Found = Find(Entry);
        if (Found < 0) {
            // The character alone starts a new word.
            Entry = String(1, Key);
            Found = Find(Entry);
            SelectTail = false;
        }
    }
    if (Found < 0) {
        FLookupEntry.clear();
        return;
    }
    FLookupEntry = Entry;
    // The list moves first: its selection notice writes the item's text,
    // and the typed part's selection comes after it.
    ShowListRow(Found);
    // Set directly rather than through SetItemIndex or Step, so no OnSelect fires for typed
    // lookups.
    FItemIndex = Found;
    const String Text = LookupText(Found);
    SetText(Text);
    // SetSel gets the text end and the typed length, leaving the completed tail selected; for
    // example, Entry "ca" on "Canada" gives 6 and 2.
    if (SelectTail)
        SetSel(int(Text.size()), int(std::min(Entry.size(), Text.size())));
}

void TLumMultiColumnDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    // Reset on every key, so only the Return of this key press can mark an entry as taken.
    FReturnTook = false;
    // A character typed over the whole value begins the incremental word.
    if (TypingReplacesValue())
        FLookupStr.clear();
    // With no lookup column or no items, the edit behaves as a plain edit.
    if (FLookupColumn < 0 || FItems->GetCount() == 0) {
        TLumCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    // These keys end the incremental word.
    if (Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE)
        FLookupStr.clear();
    // A read-only edit leaves Return to the base.
    FReturnTook = dropdownrows::ReturnInEdit(this, Key, FLookupItems.get(), false, [this](const String& Line) { SetText(Line); });
    TLumCustomDropDown::KeyDown(Key, Shift);
}

void TLumMultiColumnDropDown::KeyPress(Char& Key)
{
    if (!dropdownrows::SwallowReturn(this, Key))
        TLumCustomDropDown::KeyPress(Key);
}

void TLumMultiColumnDropDown::Change()
{
    // Every text change clears the pending completion mark, including KeyUp's own SetText; KeyUp
    // sets the mark again after its write.
    FItemChange = false;
    TLumCustomDropDown::Change();
}

void TLumMultiColumnDropDown::KeyUp(WORD& Key, TShiftState Shift)
{
    // Return with ReturnIsTab skips the base key-up; the completion below still runs.
    if (!(Key == VK_RETURN && GetReturnIsTab()))
        TLumCustomDropDown::KeyUp(Key, Shift);
    // The entry a Return took is whole: completing its text again would
    // take the first longer entry that starts with it.
    if (Key == VK_BACK || (Key == VK_RETURN && std::exchange(FReturnTook, false)))
        return;
    const String Text = GetText();
    SetModifiedFlag(!Text.empty());
    // The typed part: the characters the incremental lookup gathered, or
    // the text before the caret.
    String Typed;
    // A modifier's release (the Shift of a capital) types nothing: the
    // word typed so far goes on.
    const bool Modifier = Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_CAPITAL
        || (Key >= VK_LSHIFT && Key <= VK_RMENU) || Key == VK_LWIN || Key == VK_RWIN;
    // Only keys above 31 that are not modifiers extend the word.
    if (FLookupIncr && Key > 31 && !Modifier) {
        BYTE State[256] {};
        GetKeyboardState(State);
        char16_t Chars[4] {};
        // ToUnicode turns the key into the characters it types under the current keyboard state.
        // At most two are kept, and a result of zero or less ends the word.
        const int n = ToUnicode(Key, MapVirtualKey(Key, MAPVK_VK_TO_VSC), State, Chars, 4, 0);
        if (n > 0)
            FLookupStr += String(Chars, std::size_t(std::min(n, 2)));
        else
            FLookupStr.clear();
        // The word is looked up only while it is what the edit shows before
        // the caret; typed after a value the edit did not get by typing, the
        // key only typed (the completion would put the entry of those few
        // characters behind the value's first ones).
        if (!FLookupStr.empty() && !dropdownrows::ShowsWord(ValueBeforeCaret(), FLookupStr, FCaseSensitive)) {
            FLookupStr.clear();
            return;
        }
        Typed = FLookupStr;
    } else {
        if (!Modifier)
            FLookupStr.clear();
        // The caret is clamped to the text, and the text before it is taken as the typed part.
        const int Caret = std::clamp(GetSelStart(), 0, int(Text.size()));
        Typed = Text.substr(0, std::size_t(Caret));
    }
    const dropdownrows::TCompletion C = dropdownrows::Complete(FLookupItems.get(), Text, Typed, FCaseSensitive);
    if (C.Index >= 0) {
        SetText(C.Text);
        // FItemIdx remembers the completion, so a later key that completes nothing can still
        // commit it below.
        FItemIndex = FItemIdx = C.Index;
        FItemSel = int(Typed.size());
        FItemChange = true;
        SetSel(int(C.Text.size()), int(std::min(Typed.size(), C.Text.size())));
        if (FLumColGrid && C.Index + 1 < FLumColGrid->GetRowCount()) {
            // FShowing mutes ListCellSelected, so moving the grid row does not call SetItemIndex
            // over the text just set.
            const TFlagGuard Quiet(FShowing, true);
            FLumColGrid->SetRow(C.Index + 1);
        }
        return;
    }
    // With no completion, the edit gets the typed part alone, dropping any completed tail, with
    // the caret at its end.
    if (!Typed.empty()) {
        SetText(Typed);
        SetSel(int(Typed.size()), int(Typed.size()));
    }
    // A completion still marked, with no text change since, is committed through SetItemIndex.
    if (FItemChange) {
        SetItemIndex(FItemIdx);
        FItemChange = false;
    }
}

void TLumMultiColumnDropDown::Dispatch(TMessage& Message)
{
    TLumCustomDropDown::Dispatch(Message);
    // Runs after the base has handled the message, and only for WM_KEYDOWN at run time.
    if (Message.Msg != WM_KEYDOWN || GetComponentState().Contains(csDesigning))
        return;
    // Disabled, read-only, or Alt held: no stepping.
    if (!GetEnabled() || GetReadOnly() || GetKeyState(VK_MENU) < 0)
        return;
    switch (WORD(Message.WParam)) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    // End and Home go to the last and first item only when the editor is disabled; otherwise they
    // are left to the edit.
    case VK_END:
        if (!GetEditorEnabled())
            SelectLast();
        break;
    case VK_HOME:
        if (!GetEditorEnabled())
            SelectFirst();
        break;
    default: break;
    }
}

// ---- looks ----

void TLumMultiColumnDropDown::SetSelectionColorStyle(TSelectionColorStyle Style)
{
    // The line colors follow the style before the base applies the rest of it.
    dropdownstyles::SelectionLineColors(Style, FLineColor, FFixedLineColor);
    TLumCustomDropDown::SetSelectionColorStyle(Style);
}

namespace {

using dropdownstyles::TStyleRow;

// The tsOffice2019 rows of this drop-down; the other styles' rows are
// shared with the grid drop-down.
const TStyleRow Office2019Rows[] = {
    { tsOffice2019White, 0xFFFFFF, clNone, 0x444648, 0xD4D4D4, 0xABABAB, scCustom, 0xF2E1D5, 0x3B3B3B },
    { tsOffice2019Gray, 0x232425, clNone, 0xF0F0F0, 0xD4D4D4, 0x999999, scCustom, 0x969696, 0x232425 },
    { tsOffice2019Black, 0x303132, clNone, 0xFFFFFF, 0xD4D4D4, 0x999999, scCustom, 0x505050, 0xFFFFFF },
};

} // namespace

void TLumMultiColumnDropDown::SetComponentStyle(ROZEVizer AStyle)
{
    dropdownstyles::ApplyComponentStyle(this, AStyle, Office2019Rows, dropdownstyles::TSelectionStart::Custom);
}

} // namespace LumMultiColumnDropDown
