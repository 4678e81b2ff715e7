/*
 * Keeps the picker's own item collection and selected index, and copies them into an item selector
 * on the drop-down form each time the form opens. A click in that selector comes back through
 * SelectorItemSelect, sets the index and closes the form. Keys and the wheel either move the
 * selector's hot or selected item or change the picker's index directly. Steps wrapped in Internal
 * do not close the form. After each paint, the selected picture is drawn centred in the edit's
 * text area. Typed characters build a search prefix that the key timer clears after a pause.
 */
#include "dropdown/LumImagePickerDropDown.h"

#include <sys/stat.h>

#include <algorithm>

#include "dropdown/LumDropDownForm.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TImageItem, QT_PROP(Caption), QT_PROP(ImageIndex), QT_PROP(Image), QT_PROP(Hint))
QT_PUBLISHED(TImageItems)
QT_PUBLISHED(TLumImagePickerDropDown, QT_PROP(Columns), QT_PROP(Layout), QT_PROP(Items), QT_PROP(ItemIndex),
    QT_PROP(ItemAppearance))

namespace {

// Opening anything else for reading could wait for a writer for good (a
// named pipe) or read a device.
bool IsRegularFile(const String& FileName)
{
    // A failing stat counts as not a regular file, so the caller skips the entry.
    struct stat St {};
    return ::stat(StringToUtf8(FileName).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

} // namespace

// ---- TImageItem ----

TImageItem::TImageItem(TCollection* Collection)
    : TCollectionItem(Collection)
    , FImage(std::make_unique<TPicture>())
{
}

TImageItem::~TImageItem() = default;

void TImageItem::Changed()
{
    // Only an owning TImageItems is told; the picker installs an empty OnChange, so item edits
    // take effect at the next SyncSelector.
    auto* Items = dynamic_cast<TImageItems*>(GetCollection());
    if (Items && Items->OnChange)
        Items->OnChange(Items);
}

void TImageItem::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed();
}

void TImageItem::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed();
}

// Caption and image index go through their setters and so notify; the picture, enabled flag and
// hint are copied without a notification, and the item's rect is not copied.
void TImageItem::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TImageItem*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(Other->FCaption);
    SetImageIndex(Other->FImageIndex);
    FImage->Assign(Other->FImage.get());
    FEnabled = Other->FEnabled;
    FHint = Other->FHint;
}

// ---- TLumImagePickerDropDown ----

TLumImagePickerDropDown::TLumImagePickerDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FItems(std::make_unique<TImageItems>(this))
    , FItemAppearance(std::make_unique<TItemAppearance>(this))
{
    // Item changes reach the selector at the next opening.
    FItems->OnChange = [](TObject*) { };
    // The timer switches itself off when it fires, so one pause after typing clears the search
    // prefix once; each key press enables it again.
    FKeyTimer = new TTimer(this);
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    FKeyTimer->OnTimer = [this](TObject*) {
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
    SetAutoSize(false);
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetCursor(crArrow);
}

// The timer is owned by this component; it is only stopped here, so it cannot clear the prefix
// during teardown.
TLumImagePickerDropDown::~TLumImagePickerDropDown()
{
    if (FKeyTimer)
        FKeyTimer->SetEnabled(false);
}

// ---- selection ----

void TLumImagePickerDropDown::SetItemIndex(int Value)
{
    // Every negative value means no selection, and an index at or past the count is ignored;
    // OnChange and OnSelect both fire only when the index really changes.
    if (Value < 0)
        Value = -1;
    if (Value == FItemIndex || Value >= FItems->GetCount())
        return;
    FItemIndex = Value;
    Invalidate();
    if (OnChange)
        OnChange(this);
    if (OnSelect)
        OnSelect(this);
}

int TLumImagePickerDropDown::GetImageIndex() const
{
    if (FItemIndex < 0 || FItemIndex >= FItems->GetCount())
        return -1;
    return FItems->GetItem(FItemIndex)->GetImageIndex();
}

// The first item with that image index wins; with no match the selection is cleared.
void TLumImagePickerDropDown::SetImageIndex(int Value)
{
    for (int i = 0; i < FItems->GetCount(); ++i)
        if (FItems->GetItem(i)->GetImageIndex() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

void TLumImagePickerDropDown::SelectFirst()
{
    if (FItems->GetCount() > 0)
        SetItemIndex(0);
}

void TLumImagePickerDropDown::SelectLast()
{
    if (FItems->GetCount() > 0)
        SetItemIndex(FItems->GetCount() - 1);
}

void TLumImagePickerDropDown::SelectNext()
{
    const int Count = FItems->GetCount();
    if (Count == 0)
        return;
    // Clamps at the last item. For example, with 3 items and index 2, min(3, 2) is 2, and
    // SetItemIndex returns on the unchanged value.
    SetItemIndex(FItemIndex < 0 ? 0 : std::min(FItemIndex + 1, Count - 1));
}

void TLumImagePickerDropDown::SelectPrevious()
{
    if (FItems->GetCount() == 0)
        return;
    // Without a selection this picks the first item, the same as SelectNext, rather than the last
    // one.
    SetItemIndex(FItemIndex < 0 ? 0 : std::max(FItemIndex - 1, 0));
}

// ---- filling ----

void TLumImagePickerDropDown::AddImagesFromImageList()
{
    if (!GetImages())
        return;
    // Appends to the existing items; nothing is cleared first.
    for (int i = 0; i < GetImages()->GetCount(); ++i)
        FItems->Add()->SetImageIndex(i);
}

void TLumImagePickerDropDown::AddImagesFromFolder(const String& AFolder, bool SetImageCaption)
{
    // Keeps the folder part, including its trailing separator. For example, "C:\pics\*.png" gives
    // "C:\pics\", to which each found name is appended.
    const String Folder = ExtractFilePath(AFolder);
    TSearchRec Rec;
    if (FindFirst(AFolder, faAnyFile, Rec) != 0)
        return;
    do {
        // The item is added before the regular-file check, so an entry that is not a regular file
        // still leaves an item with no picture; the continue jumps to the FindNext condition.
        TImageItem* Item = FItems->Add();
        const String Path = Folder + Rec.Name;
        if (!IsRegularFile(Path))
            continue;
        try {
            Item->GetImage()->LoadFromFile(Path);
            if (SetImageCaption)
                Item->SetCaption(Rec.Name);
        } catch (const Exception&) {
            // No picture in it: the item keeps an empty one.
        }
    } while (FindNext(Rec) == 0);
    // Reached only when FindFirst found something; an early return above opened no search.
    FindClose(Rec);
}

// ---- styles ----

void TLumImagePickerDropDown::SetComponentStyle(ROZEVizer AStyle)
{
    TLumCustomDropDown::SetComponentStyle(AStyle);
    ApplyItemAppearanceStyle(FItemAppearance.get(), AStyle);
}

void TLumImagePickerDropDown::SetSelectionColorStyle(TSelectionColorStyle Style)
{
    TLumCustomDropDown::SetSelectionColorStyle(Style);
    // The selector keeps its own copy of the item appearance, so a new colour style has to be
    // pushed into it as well.
    if (FItemSelector)
        FItemSelector->GetItemAppearance()->SetColorStyle(Style);
}

// ---- the drop-down content ----

void TLumImagePickerDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    if (!GetDropDownForm())
        return;
    // The selector is built once per drop-down form; DropDownFormDestroyed clears the pointer, so
    // a new form gets a new selector.
    if (!FItemSelector) {
        FItemSelector = new TLumCustomItemSelector(this);
        FItemSelector->SetParent(GetDropDownForm());
        FItemSelector->SetSelectorType(stImage);
        FItemSelector->SetLeft(0);
        FItemSelector->SetTop(0);
        FItemSelector->SetHeight(150);
    }
    FItemSelector->SetColor(GetDropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TLumImagePickerDropDown::SyncSelector()
{
    if (!FItemSelector)
        return;
    // OnItemSelect is detached while filling, so setting items and the index does not run
    // SelectorItemSelect and close the window.
    TLumCustomItemSelector* S = FItemSelector;
    S->OnItemSelect = nullptr;
    {
        const TSelectorUpdate Filling(S);
        S->SetColumns(FColumns);
        S->SetImages(GetImages());
        S->SetItemLayout(FLayout);
        S->SetColor(GetDropDownColor());
        S->SetItemAppearance(FItemAppearance.get());
        TSelectorItems* Items = S->GetItems();
        Items->Clear();
        for (TImageItem* Entry : *FItems) {
            TSelectorItem* Item = Items->Add();
            Item->SetCaption(Entry->GetCaption());
            Item->SetImage(Entry->GetImage());
            Item->SetImageIndex(Entry->GetImageIndex());
            Item->SetHint(Entry->GetHint());
        }
        S->UpdateSelectorPanel();
    }
    // The selection is set after the Filling scope ends and after the items are rebuilt, then the
    // handler is attached again, so this selection does not close the form.
    S->SetItemIndex(FItemIndex);
    S->OnItemSelect = [this](TObject* Sender) { SelectorItemSelect(Sender); };
    S->SetShowHint(GetShowHint());
}

void TLumImagePickerDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    SyncSelector();
    if (FItemSelector) {
        if (OnDrawItem)
            FItemSelector->OnDrawItem = [this](TObject*, TCanvas* Canvas, TRect R, int Index) {
                OnDrawItem(this, Canvas, R, Index);
            };
        else
            FItemSelector->OnDrawItem = nullptr;
    }
    // Remembered so that a cancel can restore the entry that was selected when the window opened.
    FOldItemIndex = FItemIndex;
}

void TLumImagePickerDropDown::UpdateDropDownSize()
{
    if (!FItemSelector || !GetDropDownForm()) {
        TLumCustomDropDown::UpdateDropDownSize();
        return;
    }
    FItemSelector->SetAlign(alNone);
    TSize Size;
    FItemSelector->GetPanelSize(Size);
    // A drop-down width or height below 1 means the size comes from the panel, plus a 4-pixel
    // margin.
    if (GetDropDownWidth() < 1)
        FItemSelector->SetWidth(Size.cx + 4);
    if (GetDropDownHeight() < 1)
        FItemSelector->SetHeight(Size.cy + 4);
    TLumCustomDropDown::UpdateDropDownSize();
    // A visible vertical bar takes room from the panel, so the form is widened by the system's
    // scrollbar width.
    if (FItemSelector->GetVertScrollBar()->IsScrollBarVisible())
        GetDropDownForm()->SetWidth(GetDropDownForm()->GetWidth() + GetSystemMetrics(SM_CXVSCROLL));
}

void TLumImagePickerDropDown::SelectorItemSelect(TObject*)
{
    if (!FItemSelector)
        return;
    SetItemIndex(FItemSelector->GetItemIndex());
    // Selections made through Internal (keys, the wheel) leave the window open; a click closes it
    // without cancelling.
    if (!FInternalCall)
        DoHideDropDown(false);
}

void TLumImagePickerDropDown::DoHideDropDown(bool Cancel)
{
    // The entry of the opening comes back before the base fires OnDropUp,
    // so a handler sees the value the cancel leaves.
    if (Cancel && IsDropDownOpen())
        SetItemIndex(FOldItemIndex);
    TLumCustomDropDown::DoHideDropDown(Cancel);
}

template<class F>
void TLumImagePickerDropDown::Internal(F&& Step)
{
    // The guard restores the earlier flag value even if Step throws, and nested calls keep an
    // outer true.
    struct Reset {
        bool& Flag;
        bool Value;
        ~Reset() { Flag = Value; }
    } Guard { FInternalCall, FInternalCall };
    FInternalCall = true;
    Step();
}

// ---- wheel and keys ----

void TLumImagePickerDropDown::DoWheelDown()
{
    if (!GetEnabled() || GetReadOnly() || !FItemSelector)
        return;
    // While open, the wheel moves only the hot item; while closed, it changes the selection
    // through the selector, whose callback sets the picker's index.
    if (GetDroppedDown())
        FItemSelector->HotNext();
    else
        Internal([&] { FItemSelector->SelectNext(); });
}

void TLumImagePickerDropDown::DoWheelUp()
{
    if (!GetEnabled() || GetReadOnly() || !FItemSelector)
        return;
    if (GetDroppedDown())
        FItemSelector->HotPrevious();
    else
        Internal([&] { FItemSelector->SelectPrevious(); });
}

void TLumImagePickerDropDown::KeyDownMessage(TMessage& Message)
{
    const WORD K = WORD(Message.WParam);
    const bool Open = GetDroppedDown();
    bool Used = false;
    // Enter on a hot item selects it in the selector; that fires SelectorItemSelect, which sets
    // the index and closes the form. Used keeps OnSelect from firing a second time below.
    if (K == VK_RETURN && GetEnabled() && Open && FItemSelector && FItemSelector->GetItemHot() >= 0) {
        FItemSelector->SetItemIndex(FItemSelector->GetItemHot());
        Used = true;
    }
    TLumCustomDropDown::Dispatch(Message);
    // Alt combinations belong to the base class and the menu.
    if (!GetEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    TLumCustomItemSelector* S = FItemSelector;
    const int Count = FItems->GetCount();
    switch (K) {
    case VK_RETURN:
        if (!Used && OnSelect)
            OnSelect(this);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (!S)
            break;
        // A count mismatch means items changed since the last opening, so the selector is refilled
        // before paging.
        if (S->GetItems()->GetCount() != Count)
            SyncSelector();
        const int n = S->GetVisibleItemCount();
        if (n < 1)
            break;
        // Pages by the number of visible items. For example, with n = 6, index 3 and 20 items,
        // Page Down gives min(9, 19) = 9 and Page Up gives max(-3, 0) = 0.
        const int v = K == VK_PRIOR ? std::max(S->GetItemIndex() - n, 0) : std::min(S->GetItemIndex() + n, Count - 1);
        if (v >= 0 && v < S->GetItems()->GetCount()) {
            Internal([&] { S->SetItemIndex(v); });
            S->ScrollItemInView(v);
        }
        break;
    }
    case VK_HOME:
        if (Open && S)
            Internal([&] { S->SelectFirst(); });
        else
            SelectFirst();
        break;
    case VK_END:
        if (Open && S)
            Internal([&] { S->SelectLast(); });
        else
            SelectLast();
        break;
    case VK_LEFT:
        if (Open && !GetEditorEnabled() && S)
            Internal([&] { S->SelectPrevious(); });
        break;
    case VK_RIGHT:
        if (Open && !GetEditorEnabled() && S)
            Internal([&] { S->SelectNext(); });
        break;
    // Up and Down change the picker's own index, whether or not the window is open.
    case VK_UP:
        Internal([&] { SelectPrevious(); });
        break;
    case VK_DOWN:
        Internal([&] { SelectNext(); });
        break;
    default: {
        if (GetKeyState(VK_CONTROL) < 0 || !S)
            break;
        // Items added since the last opening are searched too.
        if (S->GetItems()->GetCount() != Count)
            SyncSelector();
        else if (S->GetItemIndex() != FItemIndex)
            Internal([&] { S->SetItemIndex(FItemIndex); });
        // For letter keys the virtual-key code equals the upper-case character, which matches
        // LookupItem's upper-cased captions.
        FCurSearch += Char(K);
        Internal([&] { S->LookupItem(FCurSearch); });
        FKeyTimer->SetEnabled(true);
        break;
    }
    }
}

void TLumImagePickerDropDown::Dispatch(TMessage& Message)
{
    // At design time, key presses go only to the base handling.
    if (Message.Msg == WM_KEYDOWN && !GetComponentState().Contains(csDesigning)) {
        KeyDownMessage(Message);
        return;
    }
    TLumCustomDropDown::Dispatch(Message);
    // The base paint draws the edit; the picture is drawn over it afterwards.
    if (Message.Msg == WM_PAINT)
        PaintSelectedImage();
}

void TLumImagePickerDropDown::DrawFocusedText()
{
    TLumCustomDropDown::DrawFocusedText();
    PaintSelectedImage();
}

void TLumImagePickerDropDown::PaintSelectedImage()
{
    if (!HandleAllocated())
        return;
    const bool Selected = FItemIndex >= 0 && FItemIndex < FItems->GetCount();
    // A handler is called even without a selection; with no handler and no selection nothing is
    // drawn.
    if (!OnDrawSelectedImage && !Selected)
        return;
    HDC DC = GetDC(GetHandle());
    if (!DC)
        return;
    RECT Loc {};
    // EM_GETRECT gives the edit's formatting rectangle, which is the area the picture is centred
    // in.
    Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Loc));
    const TRect R(Loc);
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, &Canvas, R);
    } else {
        TImageItem* Item = FItems->GetItem(FItemIndex);
        TGraphic* G = Item->GetImage()->GetGraphic();
        if (G && !G->Empty()) {
            // Centres the picture. For example, a text area 100 wide and a picture 16 wide give
            // R.Left + 42.
            Canvas.Draw(R.Left + (R.Width() - G->GetWidth()) / 2, R.Top + (R.Height() - G->GetHeight()) / 2, G);
        } else if (TCustomImageList* List = GetImages(); List && Item->GetImageIndex() >= 0) {
            List->Draw(&Canvas, R.Left + (R.Width() - List->GetWidth()) / 2,
                R.Top + (R.Height() - List->GetHeight()) / 2, Item->GetImageIndex(), true);
        }
    }
    // The canvas is detached before the DC is released, so it does not keep a handle that is no
    // longer valid.
    Canvas.SetHandle(HDC());
    ReleaseDC(GetHandle(), DC);
}
