/*
 * Implements a drop-down edit whose list entries each carry a caption, notes and either a picture
 * or an image-list index, together with the collection that holds them. The edit's FItemIndex is
 * the selection that counts. UpdateSelector copies the items into a TLumCustomItemSelector before
 * the list opens, and the selector's OnItemSelect comes back through ItemSelectorSelect into
 * SetItemIndex. Typing runs through Change, which completes the text from the first caption that
 * starts with the typed prefix. WM_KEYDOWN is routed by Dispatch to KeyDownMessage, which moves
 * either the open list or the edit's own selection. FInternalCall marks list moves made by keys or
 * the wheel so that they leave the list open, and a cancelled close restores the index saved in
 * BeforeDropDown.
 */
#include "dropdown/LumDetailDropDown.h"

#include <algorithm>

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumDropDownRoutines.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

QT_PUBLISHED(TDetailItem, QT_PROP(Caption), QT_PROP(ImageIndex), QT_PROP(Image), QT_PROP(Notes), QT_PROP(Tag))
QT_PUBLISHED(TDetailItems)
QT_PUBLISHED(TLumDetailDropDown, QT_PROP(Layout), QT_PROP(Items), QT_PROP(ItemIndex), QT_PROP(ItemAppearance),
    QT_PROP(ItemHeight), QT_PROP(CaptionFont), QT_PROP(NotesFont), QT_PROP(ImageVAlign), QT_EVENT(OnSelect))

// ---- TDetailItem ----

TDetailItem::TDetailItem(TCollection* Collection)
    : TCollectionItem(Collection)
    , FImage(std::make_unique<TPicture>())
{
}

TDetailItem::~TDetailItem() = default;

// Raises the owning collection's OnChange when the item sits in a TDetailItems that has a handler.
// Only the caption and image-index setters call this, so changing the notes, tag, object or image
// raises no notification.
void TDetailItem::Changed()
{
    auto* Items = dynamic_cast<TDetailItems*>(GetCollection());
    if (Items && Items->OnChange)
        Items->OnChange(Items);
}

void TDetailItem::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed();
}

void TDetailItem::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed();
}

// Copies the picture's content into the item's own TPicture, so the caller keeps ownership of
// Value; no change notification follows.
void TDetailItem::SetImage(TPicture* Value) { FImage->Assign(Value); }

// From another TDetailItem, caption and image index go through their setters, so each one that
// differs fires Changed. The other fields are assigned directly, and FItemObject is copied as a
// pointer, so both items then refer to the same object.
void TDetailItem::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TDetailItem*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(Other->FCaption);
    SetImageIndex(Other->FImageIndex);
    FImage->Assign(Other->FImage.get());
    FEnabled = Other->FEnabled;
    FTag = Other->FTag;
    FItemObject = Other->FItemObject;
    FNotes = Other->FNotes;
}

int TDetailItems::IndexOf(const String& AValue) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetCaption() == AValue)
            return i;
    return -1;
}

// ---- TLumDetailDropDown ----

TLumDetailDropDown::TLumDetailDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FItems(std::make_unique<TDetailItems>(this))
    , FItemAppearance(std::make_unique<TItemAppearance>(this))
    , FCaptionFont(std::make_unique<TFont>())
    , FNotesFont(std::make_unique<TFont>())
{
    // Item edits reach only this empty handler. The open list sees them only when UpdateSelector
    // copies the items again.
    FItems->OnChange = [](TObject*) { };
    // Both fonts start as copies of the control's font as it is at construction.
    FCaptionFont->Assign(GetFont());
    FNotesFont->Assign(GetFont());
    // The timer is owned by the control, so it is freed with it. It starts disabled and runs only
    // while a lookup word is being typed into the open list.
    FKeyTimer = new TTimer(this);
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    // Ends the lookup word. KeyDownMessage does not restart a running timer, so the word resets
    // 500 ms after its first letter rather than after its last one.
    FKeyTimer->OnTimer = [this](TObject*) {
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
    SetAutoSize(false);
    SetEditorEnabled(true);
    SetDropDownEnabled(true);
}

TLumDetailDropDown::~TLumDetailDropDown()
{
    // Stops the timer and detaches the list's callback, so that neither calls back into this
    // object once its destructor has begun.
    if (FKeyTimer)
        FKeyTimer->SetEnabled(false);
    if (FItemSelector)
        FItemSelector->OnItemSelect = nullptr;
}

template<class F>
void TLumDetailDropDown::Internal(F&& Step)
{
    // Saves the previous value so that nested calls keep the outer true. The guard restores it
    // even if Step throws. ItemSelectorSelect reads the flag to keep the list open for moves made
    // from code.
    const bool Old = FInternalCall;
    FInternalCall = true;
    struct Reset {
        bool& Flag;
        bool Value;
        ~Reset() { Flag = Value; }
    } Guard { FInternalCall, Old };
    Step();
}

void TLumDetailDropDown::SetItemIndex(int Value)
{
    // An equal index returns at once. Picking the current entry again therefore fires no OnSelect
    // and leaves any edited text as it is.
    if (Value == FItemIndex)
        return;
    if (Value == -1) {
        FItemIndex = -1;
        SetText(String());
        return;
    }
    if (Value < 0 || Value >= FItems->GetCount())
        return;
    FItemIndex = Value;
    const String Caption = FItems->GetItem(Value)->GetCaption();
    SetText(Caption);
    // Selects the whole caption, so the next typed character replaces it.
    SetSel(0, int(GetEditText().size()));
    Invalidate();
    // Repaints the list, because DrawDetailItem colours the row whose index equals FItemIndex.
    if (FItemSelector)
        FItemSelector->Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TLumDetailDropDown::SelectFirst()
{
    if (FItems->GetCount() > 0)
        SetItemIndex(0);
}

void TLumDetailDropDown::SelectLast()
{
    if (FItems->GetCount() > 0)
        SetItemIndex(FItems->GetCount() - 1);
}

void TLumDetailDropDown::SelectNext()
{
    if (FItems->GetCount() == 0)
        return;
    // With no selection both SelectNext and SelectPrevious go to the first entry. At either end
    // they stay put and do not wrap.
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex + 1 < FItems->GetCount())
        SetItemIndex(FItemIndex + 1);
}

void TLumDetailDropDown::SelectPrevious()
{
    if (FItems->GetCount() == 0)
        return;
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex > 0)
        SetItemIndex(FItemIndex - 1);
}

// ---- typing ----

void TLumDetailDropDown::Change()
{
    // Cleared on every change and set again only when a completion is made; KeyUp clears it as
    // well.
    FItemChange = false;
    TLumCustomDropDown::Change();
    // Completion runs only at run time and in work mode. Backspace, Delete and Escape switch work
    // mode off in KeyDown, so deleting text does not complete it again.
    if (GetComponentState().Contains(csDesigning) || !FWorkMode)
        return;
    const String Text = GetText();
    SetModifiedFlag(!Text.empty());
    // Only the text before the caret counts as typed. For example, text "Apx" with the caret at 2
    // gives Typed "Ap" and Key "AP".
    const int c = std::clamp(GetSelStart(), 0, int(Text.size()));
    const String Typed = Text.substr(0, std::size_t(c));
    const String Key = AnsiUpperCase(Typed);
    int Match = -1;
    // The match is a case-insensitive prefix test, and the first entry in list order wins. An
    // empty key matches nothing, so clearing the text selects no entry.
    if (!Key.empty())
        for (int i = 0; i < FItems->GetCount(); ++i)
            if (AnsiUpperCase(FItems->GetItem(i)->GetCaption()).compare(0, Key.size(), Key) == 0) {
                Match = i;
                break;
            }
    if (Match >= 0) {
        // The whole rest of the caption: a cut one would name no item.
        const String& Caption = FItems->GetItem(Match)->GetCaption();
        // Keeps the user's own letters and appends the rest of the caption. For example, typed
        // "ap" with caption "Apple" gives "ap" + "ple" = "apple".
        const String Completed = Typed + Caption.substr(std::min(Key.size(), Caption.size()));
        // Assigned directly rather than through SetItemIndex, so typing fires no OnSelect and does
        // not repaint the list.
        FItemIndex = Match;
        SetText(Completed);
        FItemIdx = Match;
        FItemSel = int(Key.size());
        FItemChange = true;
        // For "apple" with key "ap" this calls SetSel(5, 2), spanning the appended tail.
        SetSel(int(Completed.size()), int(Key.size()));
    } else if (!Typed.empty()) {
        SetText(Typed);
        SetSel(int(Typed.size()), int(Typed.size()));
    }
}

void TLumDetailDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    // With no entries every key goes straight to the base, and work mode is left as it is.
    if (FItems->GetCount() == 0) {
        TLumCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    const WORD Pressed = Key;
    switch (Key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // Deleting keys and Escape turn completion off. Any key not listed here, arrows included,
        // turns it back on.
        FWorkMode = false;
        break;
    case VK_RETURN: {
        const int i = ItemNamed(GetText());
        if (i >= 0) {
            SetText(FItems->GetItem(i)->GetCaption());
            // The text is set first because SetItemIndex does nothing when i is already selected.
            // The exact caption is restored either way, and Change then runs on it.
            SetItemIndex(i);
            Change();
        }
        break;
    }
    default:
        FWorkMode = true;
        break;
    }
    // The pressed key was saved above because the base receives Key by reference and may alter it.
    TLumCustomDropDown::KeyDown(Key, Shift);
    // Escape takes the entry the text names, as Return does; a text that
    // names none keeps the entry it has (taking -1 would empty it).
    if (Pressed == VK_ESCAPE) {
        const int i = ItemNamed(GetText());
        if (i >= 0)
            SetItemIndex(i);
    }
}

int TLumDetailDropDown::ItemNamed(const String& Text) const
{
    const bool Chosen = FItemIndex >= 0 && FItemIndex < FItems->GetCount()
        && FItems->GetItem(FItemIndex)->GetCaption() == Text;
    return Chosen ? FItemIndex : FItems->IndexOf(Text);
}

void TLumDetailDropDown::KeyUp(WORD& Key, TShiftState Shift)
{
    TLumCustomDropDown::KeyUp(Key, Shift);
    // Ends the completion state that Change set for this keystroke.
    FItemChange = false;
}

void TLumDetailDropDown::MoveList(int Index)
{
    if (!FItemSelector)
        return;
    Internal([&] { FItemSelector->SetItemIndex(Index); });
    FItemSelector->ScrollItemInView(FItemSelector->GetItemIndex());
}

void TLumDetailDropDown::KeyDownMessage(TMessage& Message)
{
    const WORD K = WORD(Message.WParam);
    const bool Open = GetDroppedDown() && FItemSelector;
    // Acts only while the control is enabled and Alt is up; GetKeyState is negative while a key is
    // held.
    if (GetEnabled() && GetKeyState(VK_MENU) >= 0) {
        TLumCustomItemSelector* S = FItemSelector;
        const int Count = FItems->GetCount();
        switch (K) {
        case VK_PRIOR:
        case VK_NEXT: {
            if (!S)
                break;
            // The items may have changed since the list was filled. Refilling it keeps page moves
            // within the current count.
            if (S->GetItems()->GetCount() != Count)
                UpdateSelector();
            const int n = S->GetVisibleItemCount();
            if (n < 1)
                break;
            // A page is the number of visible rows. For example, with 5 visible, Page Up from
            // index 2 gives max(-3, 0) = 0, and Page Down from 7 of 10 entries gives min(12, 9) =
            // 9.
            MoveList(K == VK_PRIOR ? std::max(S->GetItemIndex() - n, 0) : std::min(S->GetItemIndex() + n, Count - 1));
            break;
        }
        case VK_END:
        case VK_HOME:
            if (Open) {
                // While the list is open, Home and End move the list only. While it is closed they
                // select the first or last entry only when the editor is disabled; otherwise they
                // stay caret keys for the edit.
                Internal([&] { K == VK_END ? S->SelectLast() : S->SelectFirst(); });
                S->ScrollItemInView(S->GetItemIndex());
            } else if (!GetEditorEnabled()) {
                K == VK_END ? SelectLast() : SelectFirst();
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
            // Left and Right move the list only when the edit cannot be typed in and the list is
            // open; otherwise they reach the edit as caret keys.
            if (!GetEditorEnabled() && Open) {
                Internal([&] { K == VK_LEFT ? S->SelectPrevious() : S->SelectNext(); });
                S->ScrollItemInView(S->GetItemIndex());
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (Open) {
                // From no list selection, Up and Down go to the first row. A step past either end
                // is ignored, with no wrap.
                const int v = S->GetItemIndex() < 0 ? 0 : S->GetItemIndex() + (K == VK_UP ? -1 : 1);
                if (v >= 0 && v < S->GetItems()->GetCount())
                    MoveList(v);
                Invalidate();
            } else {
                K == VK_UP ? SelectPrevious() : SelectNext();
            }
            break;
        default:
            // While closed the letters are the edit's own type-ahead; the
            // list's lookup word is for the open list.
            if (Open && GetKeyState(VK_CONTROL) >= 0) {
                // The virtual-key code is appended as a character; for letter and digit keys that
                // code equals the uppercase character.
                FCurSearch += Char(K);
                Internal([&] { S->LookupItem(FCurSearch); });
                S->ScrollItemInView(S->GetItemIndex());
                if (!FKeyTimer->GetEnabled())
                    FKeyTimer->SetEnabled(true);
            }
            break;
        }
    }
    // While the list is open, paging and arrow keys are consumed here so that the edit's caret
    // does not move as well. Home, End and letters still reach the base.
    if (Open && (K == VK_PRIOR || K == VK_NEXT || K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN))
        return;
    TLumCustomDropDown::Dispatch(Message);
}

void TLumDetailDropDown::Dispatch(TMessage& Message)
{
    // At design time keys reach the base unchanged.
    if (Message.Msg == WM_KEYDOWN && !GetComponentState().Contains(csDesigning)) {
        KeyDownMessage(Message);
        return;
    }
    TLumCustomDropDown::Dispatch(Message);
}

void TLumDetailDropDown::ChangeScale(int M, int D, bool isDpiChange)
{
    TLumCustomDropDown::ChangeScale(M, D, isDpiChange);
    // The scale is kept apart from FItemHeight and the fonts, and is applied when items are sized
    // and painted.
    FDPIScale = float(ScaleFactorForControl(this, nullptr));
}

void TLumDetailDropDown::SetSelectionColorStyle(TSelectionColorStyle Style)
{
    TLumCustomDropDown::SetSelectionColorStyle(Style);
    if (FItemSelector)
        FItemSelector->GetItemAppearance()->SetColorStyle(Style);
}

void TLumDetailDropDown::SetComponentStyle(ROZEVizer AStyle)
{
    TLumCustomDropDown::SetComponentStyle(AStyle);
    // The style lands on the control's own appearance, which UpdateSelector hands to the list the
    // next time it is filled.
    ApplyItemAppearanceStyle(FItemAppearance.get(), AStyle);
}

// ---- the list ----

void TLumDetailDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    if (!GetDropDownForm())
        return;
    // The list is created once and reused on later openings; only its colour and layout are
    // refreshed each time.
    if (!FItemSelector) {
        FItemSelector = new TLumCustomItemSelector(this);
        FItemSelector->SetParent(GetDropDownForm());
        FItemSelector->SetSelectorType(stImage);
        FItemSelector->SetBounds(0, 0, FItemSelector->GetWidth(), 150);
        FItemSelector->SetDoubleBuffered(true);
        // The list paints and sizes its rows through this control, so the notes and the DPI scale
        // come from here.
        FItemSelector->OnDrawItem = [this](TObject*, TCanvas* Canvas, TRect R, int Index) {
            DrawDetailItem(Canvas, R, Index);
        };
        FItemSelector->OnItemSize = [this](TObject*, TSize& Size) { GetDetailItemSize(Size); };
        FItemSelector->OnResize = [this](TObject*) {
            if (FItemSelector)
                FItemSelector->UpdateSelectorPanel();
        };
    }
    FItemSelector->SetColor(GetDropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TLumDetailDropDown::UpdateSelector()
{
    if (!FItemSelector)
        return;
    // Detached while the list is refilled, so that clearing it, adding rows and setting its index
    // do not call SetItemIndex back.
    FItemSelector->OnItemSelect = nullptr;
    {
        const TSelectorUpdate Filling(FItemSelector);
        FItemSelector->SetColumns(1);
        FItemSelector->SetImages(GetImages());
        FItemSelector->SetItemLayout(FLayout);
        FItemSelector->SetColor(GetDropDownColor());
        FItemSelector->SetItemAppearance(FItemAppearance.get());
        TSelectorItems* List = FItemSelector->GetItems();
        List->Clear();
        // Only caption, picture and image index are copied. DrawDetailItem reads notes and fonts
        // from FItems by row index, so both lists must keep the same order.
        for (TDetailItem* Item : *FItems) {
            TSelectorItem* Entry = List->Add();
            Entry->SetCaption(Item->GetCaption());
            Entry->SetImage(Item->GetImage());
            Entry->SetImageIndex(Item->GetImageIndex());
        }
        FItemSelector->UpdateSelectorPanel();
    }
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject* Sender) { ItemSelectorSelect(Sender); };
}

void TLumDetailDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    UpdateSelector();
    // Saved after the refill; a cancelled close goes back to this index.
    FOldItemIndex = FItemIndex;
}

void TLumDetailDropDown::DoShowDropDown()
{
    TLumCustomDropDown::DoShowDropDown();
    if (!GetDroppedDown() || !FItemSelector)
        return;
    // The items were laid out before the window knew whether it scrolls;
    // with a scroll bar they take its width off.
    FItemSelector->UpdateSelectorPanel();
    if (FItemSelector->CanFocus())
        FItemSelector->SetFocus();
}

void TLumDetailDropDown::UpdateDropDownSize()
{
    if (FItemSelector) {
        FItemSelector->SetAlign(alNone);
        // Without an explicit drop-down size, the list takes the control's width and a height of
        // 100 before the base sizes the window.
        if (GetDropDownWidth() <= 0)
            FItemSelector->SetWidth(GetWidth());
        if (GetDropDownHeight() <= 0)
            FItemSelector->SetHeight(100);
    }
    TLumCustomDropDown::UpdateDropDownSize();
}

void TLumDetailDropDown::GetDetailItemSize(TSize& Size)
{
    // The width comes from the explicit drop-down width, else the window's width, else the
    // control's width. It then loses any vertical scroll bar, two borders and 4 more pixels.
    int W = GetDropDownWidth() > 0 ? GetDropDownWidth() : (GetDropDownForm() ? GetDropDownForm()->GetWidth() : GetWidth());
    if (FItemSelector && FItemSelector->GetVertScrollBar()->IsScrollBarVisible())
        W -= GetSystemMetrics(SM_CXVSCROLL);
    W -= 2 * GetSystemMetrics(SM_CXBORDER) + 4;
    // The height is scaled with round-half-to-even; for example, 22 at scale 1.25 is 27.5, which
    // rounds to 28.
    Size = TSize(W, int(RoundHalfEven(FItemHeight * double(FDPIScale))));
}

void TLumDetailDropDown::DropDownResized()
{
    TLumCustomDropDown::DropDownResized();
    if (FItemSelector)
        FItemSelector->UpdateSelectorPanel();
}

void TLumDetailDropDown::ItemSelectorSelect(TObject*)
{
    if (!FItemSelector)
        return;
    const int i = FItemSelector->GetItemIndex();
    SetItemIndex(i);
    if (i >= 0 && i < FItems->GetCount()) {
        // Sets the caption again because SetItemIndex returns early for the current index, so
        // clicking the chosen row still restores its text.
        SetText(FItems->GetItem(i)->GetCaption());
        SetSel(0, int(GetEditText().size()));
    }
    // Closes the list only for a pick the user made, not for moves made through Internal.
    if (!FInternalCall)
        DoHideDropDown(false);
}

void TLumDetailDropDown::DoHideDropDown(bool Cancel)
{
    if (Cancel && IsDropDownOpen()) {
        // The entry of the opening first (its events fire again); then the
        // base shows the text of the opening, which may name no entry. What
        // comes back is no typing to complete.
        const LumDropDown::TFlagGuard Restoring(FWorkMode, false);
        if (FOldItemIndex >= 0)
            SetItemIndex(FOldItemIndex);
        else
            FItemIndex = -1;
        TLumCustomDropDown::DoHideDropDown(Cancel);
        return;
    }
    TLumCustomDropDown::DoHideDropDown(Cancel);
}

void TLumDetailDropDown::ControlKeyPress(Char& Key)
{
    // A Backspace typed in the open list takes the edit's last character,
    // not the whole caption a pick left selected there.
    if (Key == 8 && GetDroppedDown()) {
        const int End = ValueEnd();
        SetSel(End, End);
    }
    TLumCustomDropDown::ControlKeyPress(Key);
}

void TLumDetailDropDown::DoWheelDown()
{
    TLumCustomDropDown::DoWheelDown();
    if (GetDroppedDown() && FItemSelector) {
        // While open, the wheel steps the list one row without wrapping and without closing it.
        // While closed, it steps the edit's selection, which fires OnSelect.
        const int v = FItemSelector->GetItemIndex() < 0 ? 0 : FItemSelector->GetItemIndex() + 1;
        if (v >= 0 && v < FItemSelector->GetItems()->GetCount())
            MoveList(v);
    } else {
        SelectNext();
    }
    Invalidate();
}

void TLumDetailDropDown::DoWheelUp()
{
    TLumCustomDropDown::DoWheelUp();
    if (GetDroppedDown() && FItemSelector) {
        const int v = FItemSelector->GetItemIndex() < 0 ? 0 : FItemSelector->GetItemIndex() - 1;
        if (v >= 0 && v < FItemSelector->GetItems()->GetCount())
            MoveList(v);
    } else {
        SelectPrevious();
    }
    Invalidate();
}

// ---- painting a list item ----

void TLumDetailDropDown::DrawDetailItem(TCanvas* Canvas, TRect Rc, int Index)
{
    if (!Canvas || Index < 0 || Index >= FItems->GetCount())
        return;
    // A set handler replaces all item painting.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, Canvas, Rc);
        return;
    }
    TDetailItem* Item = FItems->GetItem(Index);
    const bool HasCaption = !Item->GetCaption().empty();
    auto Place = [&](int W, int H) {
        // With a caption, the image sits 2 px in from the left; without one, it is centred across
        // the row. Vertically it follows FImageVAlign. For example, a 16 px image in a 40 px row,
        // centred, starts at Top + 12.
        const int X = HasCaption ? Rc.Left + 2 : Rc.Left + (Rc.Width() - W) / 2;
        int Y = Rc.Top;
        if (FImageVAlign == taAlignBottom)
            Y = Rc.Top + Rc.Height() - H;
        else if (FImageVAlign == taVerticalCenter)
            Y = Rc.Top + (Rc.Height() - H) / 2;
        return TPoint(X, Y);
    };
    TGraphic* Picture = Item->GetImage()->GetGraphic();
    // An item's own picture takes precedence over its image-list index.
    if (!Picture || Picture->Empty()) {
        if (GetImages() && Item->GetImageIndex() >= 0) {
            TCustomImageList* L = GetImages();
            const TPoint P = Place(L->GetWidth(), L->GetHeight());
            L->Draw(Canvas, P.X, P.Y, Item->GetImageIndex(), true);
            // The caption and notes start to the right of the image, with a 4 px gap.
            Rc.Left += L->GetWidth() + 4;
        }
    } else {
        if (auto* Bitmap = dynamic_cast<TBitmap*>(Picture)) {
            Bitmap->SetTransparentMode(tmAuto);
            // Bitmaps are drawn transparent, with the colour chosen automatically.
            Bitmap->SetTransparent(true);
        }
        const TPoint P = Place(Picture->GetWidth(), Picture->GetHeight());
        Canvas->Draw(P.X, P.Y, Picture);
        Rc.Left += Picture->GetWidth() + 4;
    }

    const int Hot = FItemSelector ? FItemSelector->GetItemHot() : -1;
    auto UseFont = [&](TFont* Font) {
        Canvas->GetFont()->Assign(Font);
        // Font heights are scaled by the DPI factor. The selected colour is applied after the hot
        // one, so it wins when a row is both.
        Canvas->GetFont()->SetHeight(int(RoundHalfEven(Font->GetHeight() * double(FDPIScale))));
        if (Index == Hot)
            Canvas->GetFont()->SetColor(FItemAppearance->GetColorHotText());
        if (Index == FItemIndex)
            Canvas->GetFont()->SetColor(FItemAppearance->GetColorSelectedText());
    };
    UseFont(FCaptionFont.get());
    Canvas->GetBrush()->SetStyle(bsClear);
    Rc.Left += 4;
    Rc.Top += 2;
    Rc.Right -= 4;
    String Caption = Item->GetCaption();
    TRect CaptionRect = Rc;
    Canvas->TextRect(CaptionRect, Caption, TTextFormat { tfEndEllipsis, tfNoPrefix });
    if (Item->GetNotes().empty())
        return;
    // The notes start one caption line lower. The line is measured on "gh" so that it covers both
    // ascenders and descenders.
    Rc.Top += Canvas->TextHeight(u"gh");
    UseFont(FNotesFont.get());
    Canvas->GetBrush()->SetStyle(bsClear);
    TSize Size;
    // The notes are drawn as mini-HTML in what remains of the row, using the list's window when it
    // has one.
    LumDropDown::DrawHTMLCaption(Canvas, Item->GetNotes(), Rc, Size, 1.0f,
        FItemSelector && FItemSelector->HandleAllocated() ? FItemSelector->GetHandle() : HWND(), true, GetImages());
}
