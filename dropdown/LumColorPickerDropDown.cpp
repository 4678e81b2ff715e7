/*
 * Implements a colour-picker drop-down. Its closed face paints the chosen colour box and its text;
 * its window holds one of four content controls, chosen by FColorSelectionStyle: a list of named
 * colours fed from FColors, a discrete palette, a colour cube or a spectrum. Each content control
 * is created on demand in the drop-down form, reached through Content(), set up by PrepareStyle
 * and forgotten in DropDownFormDestroyed. The controls' selection callbacks write FSelectedColor
 * and FItemIndex back and close the window, except that list and palette notices raised inside
 * Internal leave it open. Key-downs go to KeyDownMessage for paging, arrows and incremental
 * search, and a cancelled close restores the colour and entry held at opening.
 */
#include "dropdown/LumColorPickerDropDown.h"

#include <algorithm>

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumDropDownRoutines.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/Timers.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

QT_PUBLISHED(TColorItem, QT_PROP(Caption), QT_PROP_T(Color, u"TColor"), QT_PROP(Hint))
QT_PUBLISHED(TColorItems)
QT_PUBLISHED(TLumColorPickerDropDown, QT_PROP(Columns), QT_PROP(Layout), QT_PROP(Colors), QT_PROP(ItemIndex),
    QT_PROP(ColorBoxWidth), QT_PROP(ColorBoxHeight), QT_PROP(ColorSelectionStyle), QT_PROP(ShowText),
    QT_PROP(ItemAppearance), QT_PROP(ColorValueText), QT_PROP_T(ColorBoxBorderColor, u"TColor"))

// ---- TColorItem ----

void TColorItem::Changed()
{
    // An item outside a TColorItems collection, or in one without an OnChange handler, notifies
    // nobody.
    auto* Items = dynamic_cast<TColorItems*>(GetCollection());
    if (Items && Items->OnChange)
        Items->OnChange(Items);
}

void TColorItem::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed();
}

void TColorItem::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TColorItem::Assign(TPersistent* Source)
{
    // A source that is not a TColorItem goes to the base Assign. Caption and colour go through the
    // setters and notify; enabled and hint are copied silently.
    auto* Other = dynamic_cast<TColorItem*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(Other->FCaption);
    SetColor(Other->FColor);
    FEnabled = Other->FEnabled;
    FHint = Other->FHint;
}

// ---- TLumColorPickerDropDown ----

TLumColorPickerDropDown::TLumColorPickerDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FColors(std::make_unique<TColorItems>(this))
    , FItemAppearance(std::make_unique<TItemAppearance>(this))
{
    // Editing the list does not touch an open selector: EndUpdate does.
    FColors->OnChange = [](TObject*) { };
    // Incremental-search timer: 500 ms after it starts it stops itself and clears FCurSearch, so
    // keys typed within that time build one search prefix.
    FKeyTimer = new TTimer(this);
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    FKeyTimer->OnTimer = [this](TObject*) {
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
    // The edit part is disabled and the cursor is an arrow, so the control behaves as a button
    // that shows a colour.
    SetAutoSize(false);
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetDropDownHeight(200);
    GetDropDownHeader()->SetVisible(false);
    GetDropDownFooter()->SetVisible(false);
    SetCursor(crArrow);
}

TLumColorPickerDropDown::~TLumColorPickerDropDown()
{
    // Only stops the search timer; the timer itself is freed with its owner, this component.
    if (FKeyTimer)
        FKeyTimer->SetEnabled(false);
}

void TLumColorPickerDropDown::EndUpdate()
{
    // An unmatched EndUpdate is ignored; only the outermost one copies the list into an existing
    // selector.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        CopyColorsToSelector();
}

void TLumColorPickerDropDown::AddDefaultColors()
{
    struct Entry {
        const char16_t* Caption;
        TColor Color;
    };
    static const Entry Defaults[] = {
        { u"Black", TColor(0x000000) }, { u"Maroon", TColor(0x000080) }, { u"Green", TColor(0x008000) },
        { u"Olive", TColor(0x008080) }, { u"Navy", TColor(0x800000) }, { u"Purple", TColor(0x800080) },
        { u"Teal", TColor(0x808000) }, { u"Gray", TColor(0x808080) }, { u"Silver", TColor(0xC0C0C0) },
        { u"Red", TColor(0x0000FF) }, { u"Lime", TColor(0x00FF00) }, { u"Yellow", TColor(0x00FFFF) },
        { u"Blue", TColor(0xFF0000) }, { u"Fuchsia", TColor(0xFF00FF) }, { u"Aqua", TColor(0xFFFF00) },
        { u"White", TColor(0xFFFFFF) },
    };
    // Replaces the list rather than appending to it, so it ends with exactly these 16 entries.
    FColors->Clear();
    for (const Entry& e : Defaults) {
        TColorItem* Item = FColors->Add();
        Item->SetCaption(e.Caption);
        Item->SetColor(e.Color);
    }
}

void TLumColorPickerDropDown::SetItemIndex(int Value)
{
    // Below -1 or past the end names no entry.
    if (Value >= FColors->GetCount() || Value < -1)
        return;
    // -1 is accepted and deselects without changing FSelectedColor.
    FItemIndex = Value;
    if (Value >= 0)
        FSelectedColor = FColors->GetItem(Value)->GetColor();
    Invalidate();
    // OnSelect fires on every accepted call, even when the index did not change.
    if (OnSelect)
        OnSelect(this);
}

void TLumColorPickerDropDown::SetSelectedColor(TColor Value)
{
    if (Value == FSelectedColor)
        return;
    // The colour is stored as RGB, so system colours compare with list entries by their current
    // value; the first entry with matching RGB becomes the item, and no match gives -1.
    FSelectedColor = ColorToRGB(Value);
    int Found = -1;
    for (int i = 0; i < FColors->GetCount(); ++i)
        if (ColorToRGB(FColors->GetItem(i)->GetColor()) == FSelectedColor) {
            Found = i;
            break;
        }
    // A match makes SetItemIndex overwrite FSelectedColor with the entry's own colour value and
    // fire OnSelect; with -1 the RGB value stays.
    SetItemIndex(Found);
    Invalidate();
}

String TLumColorPickerDropDown::GetSelectedColorText()
{
    // In list mode the entry's caption names the colour. Otherwise FColorValueText picks the
    // format: for red 255, green 128, blue 0, cvtRGB gives Red:255,Green:128,Blue:0 and cvtHTML
    // gives #FF8000.
    if (FColorSelectionStyle == csList && FItemIndex >= 0 && FItemIndex < FColors->GetCount())
        return FColors->GetItem(FItemIndex)->GetCaption();
    const TColor c = ColorToRGB(FSelectedColor);
    const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (FColorValueText) {
    case cvtNone: return String();
    case cvtHex: return IntToHex(std::uint32_t(FSelectedColor), 6);
    case cvtWebName: return ColorToWebColorName(c);
    case cvtRGB:
        return u"Red:" + IntToStr(r) + u",Green:" + IntToStr(g) + u",Blue:" + IntToStr(b);
    case cvtHTML: return u"#" + IntToHex(r, 2) + IntToHex(g, 2) + IntToHex(b, 2);
    }
    return String();
}

void TLumColorPickerDropDown::SetColorBoxWidth(int Value)
{
    // Each face setter repaints only when the value changes.
    if (FColorBoxWidth == Value)
        return;
    FColorBoxWidth = Value;
    Invalidate();
}

void TLumColorPickerDropDown::SetColorBoxHeight(int Value)
{
    if (FColorBoxHeight == Value)
        return;
    FColorBoxHeight = Value;
    Invalidate();
}

void TLumColorPickerDropDown::SetColorBoxBorderColor(TColor Value)
{
    if (FColorBoxBorderColor == Value)
        return;
    FColorBoxBorderColor = Value;
    Invalidate();
}

void TLumColorPickerDropDown::SetShowText(bool Value)
{
    if (FShowText == Value)
        return;
    FShowText = Value;
    Invalidate();
}

void TLumColorPickerDropDown::SetComponentStyle(ROZEVizer AStyle)
{
    TLumCustomDropDown::SetComponentStyle(AStyle);
    // The item appearance follows the component style through the shared routine.
    ApplyItemAppearanceStyle(FItemAppearance.get(), AStyle);
}

void TLumColorPickerDropDown::SetSelectionColorStyle(TSelectionColorStyle Style)
{
    TLumCustomDropDown::SetSelectionColorStyle(Style);
    // The colour style reaches the list selector only if the selector already exists.
    if (FItemSelector)
        FItemSelector->GetItemAppearance()->SetColorStyle(Style);
}

void TLumColorPickerDropDown::CopyColorsToSelector()
{
    if (!FItemSelector)
        return;
    // The lifetime of Filling brackets the refill as one selector update.
    const TSelectorUpdate Filling(FItemSelector);
    TSelectorItems* Items = FItemSelector->GetItems();
    Items->Clear();
    for (TColorItem* Entry : *FColors) {
        TSelectorItem* Item = Items->Add();
        Item->SetCaption(Entry->GetCaption());
        Item->SetColor(Entry->GetColor());
        Item->SetHint(Entry->GetHint());
    }
}

void TLumColorPickerDropDown::ConfigureListSelector()
{
    if (!FItemSelector)
        return;
    // The handler is detached while the selector is refilled and its index set, so these changes
    // do not reach ListItemSelected, which would set the index and close the window.
    FItemSelector->OnItemSelect = nullptr;
    {
        const TSelectorUpdate Filling(FItemSelector);
        FItemSelector->SetColumns(FColumns);
        FItemSelector->SetImages(GetImages());
        FItemSelector->SetItemLayout(FLayout);
        FItemSelector->SetColor(GetDropDownColor());
        CopyColorsToSelector();
        FItemSelector->SetColorBoxHeight(FColorBoxHeight);
        FItemSelector->SetColorBoxWidth(FColorBoxWidth);
        FItemSelector->SetItemAppearance(FItemAppearance.get());
        FItemSelector->UpdateSelectorPanel();
    }
    // Runs after the update scope has closed, on the filled selector.
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject* Sender) { ListItemSelected(Sender); };
    FItemSelector->SetShowHint(GetShowHint());
}

namespace {
template<class C>
C* MakeContent(TLumColorPickerDropDown* Picker, TWinControl* Window, TColor Color)
{
    // Content controls are owned by the picker, parented to the drop-down form at its top-left
    // corner, and painted in the drop-down colour.
    auto* Control = new C(Picker);
    Control->SetParent(Window);
    Control->SetLeft(0);
    Control->SetTop(0);
    Control->SetColor(Color);
    return Control;
}
} // namespace

void TLumColorPickerDropDown::PrepareListSelector()
{
    // Built once per drop-down form; nothing is built before the form exists.
    if (FItemSelector || !GetDropDownForm())
        return;
    FItemSelector = MakeContent<TLumCustomItemSelector>(this, GetDropDownForm(), GetDropDownColor());
    FItemSelector->SetSelectorType(stColor);
    FItemSelector->SetHeight(150);
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TLumColorPickerDropDown::PrepareColorSelector()
{
    if (!FColorSelector && GetDropDownForm()) {
        FColorSelector = MakeContent<TCustomColorSelector>(this, GetDropDownForm(), GetDropDownColor());
        // The default palette is loaded only when the selector is created; the boxes are arranged
        // again on every call.
        FColorSelector->LoadDefaultPalette();
    }
    if (FColorSelector) {
        FColorSelector->ArrangeColorBoxes();
        SetControl(FColorSelector);
    }
}

void TLumColorPickerDropDown::PrepareCubePanel()
{
    if (!FColorCubePanel && GetDropDownForm()) {
        FColorCubePanel = MakeContent<TLumColorCubePanel>(this, GetDropDownForm(), GetDropDownColor());
        FColorCubePanel->SetHeight(160);
    }
    if (FColorCubePanel)
        SetControl(FColorCubePanel);
}

void TLumColorPickerDropDown::PrepareSpectrumPanel()
{
    if (!FSpectrumPanel && GetDropDownForm())
        FSpectrumPanel = MakeContent<TLumColorSpectrumPanel>(this, GetDropDownForm(), GetDropDownColor());
    if (FSpectrumPanel)
        SetControl(FSpectrumPanel);
}

void TLumColorPickerDropDown::CreateDropDownForm()
{
    // Only the content of the current style is created with the form; the other controls appear
    // when the style changes.
    TLumCustomDropDown::CreateDropDownForm();
    switch (FColorSelectionStyle) {
    case csList: PrepareListSelector(); break;
    case csDiscrete: PrepareColorSelector(); break;
    case csColorCube: PrepareCubePanel(); break;
    case csSpectrum: PrepareSpectrumPanel(); break;
    }
}

TControl* TLumColorPickerDropDown::Content() const
{
    switch (FColorSelectionStyle) {
    case csList: return FItemSelector;
    case csDiscrete: return FColorSelector;
    case csColorCube: return FColorCubePanel;
    case csSpectrum: return FSpectrumPanel;
    }
    return nullptr;
}

// Opening is true when called from BeforeDropDown and false on a style change. The list hides the
// other controls and sizes its window only on a style change; the other three styles hide the rest
// every time.
void TLumColorPickerDropDown::PrepareStyle(bool Opening)
{
    auto Hide = [](TControl* c) {
        if (c)
            c->SetVisible(false);
    };
    switch (FColorSelectionStyle) {
    case csList:
        PrepareListSelector();
        if (!FItemSelector)
            break;
        if (!Opening) {
            Hide(FColorCubePanel);
            Hide(FSpectrumPanel);
            Hide(FColorSelector);
            FItemSelector->SetVisible(true);
        }
        SetControl(FItemSelector);
        ConfigureListSelector();
        // When OnDrawColor is set, it paints the list items instead of the default drawing.
        if (OnDrawColor)
            FItemSelector->OnDrawItem = [this](TObject*, TCanvas* Canvas, TRect R, int Index) {
                OnDrawColor(this, Canvas, R, Index);
            };
        else
            FItemSelector->OnDrawItem = nullptr;
        // Remembered so that DoHideDropDown can restore the entry on a cancel.
        FOldItemIndex = FItemIndex;
        if (!Opening)
            SizeListWindow();
        break;
    case csDiscrete:
        PrepareColorSelector();
        if (!FColorSelector)
            break;
        if (!Opening)
            FColorSelector->SetAlign(alNone);
        Hide(FItemSelector);
        Hide(FSpectrumPanel);
        Hide(FColorCubePanel);
        FColorSelector->SetSelectedColor(FSelectedColor);
        FColorSelector->ArrangeColorBoxes();
        FColorSelector->OnItemSelect = [this](TObject* Sender) { DiscreteColorSelected(Sender); };
        FColorSelector->SetItemColorStyle(GetSelectionColorStyle());
        FColorSelector->SetVisible(true);
        break;
    case csColorCube:
        PrepareCubePanel();
        if (!FColorCubePanel)
            break;
        if (!Opening)
            FColorCubePanel->SetAlign(alNone);
        Hide(FItemSelector);
        Hide(FSpectrumPanel);
        Hide(FColorSelector);
        FColorCubePanel->SetSelectedColor(FSelectedColor);
        FColorCubePanel->InitCubeCells();
        // A cube is reset before it is shown when opening, and after it is shown on a style
        // change.
        if (Opening)
            FColorCubePanel->ResetCube();
        FColorCubePanel->OnSelect = [this](TObject* Sender) { CubeColorSelected(Sender); };
        FColorCubePanel->SetVisible(true);
        if (!Opening)
            FColorCubePanel->ResetCube();
        break;
    case csSpectrum:
        PrepareSpectrumPanel();
        if (!FSpectrumPanel)
            break;
        if (!Opening)
            FSpectrumPanel->SetAlign(alNone);
        Hide(FItemSelector);
        Hide(FColorCubePanel);
        Hide(FColorSelector);
        FSpectrumPanel->SetSelectedColor(FSelectedColor);
        FSpectrumPanel->LayoutSpectrum();
        FSpectrumPanel->OnSelect = [this](TObject* Sender) { SpectrumColorSelected(Sender); };
        FSpectrumPanel->SetVisible(true);
        break;
    }
    // FOldSelectedColor is the colour that a cancelled close restores.
    FOldSelectedColor = FSelectedColor;
}

void TLumColorPickerDropDown::SizeListWindow()
{
    if (!FItemSelector || !GetDropDownForm())
        return;
    // The selector's panel size is used only for a dimension the user left unset (below 1). A
    // visible vertical scroll bar widens the form by the system scroll-bar width.
    FItemSelector->SetAlign(alNone);
    TSize Size;
    FItemSelector->GetPanelSize(Size);
    if (GetDropDownWidth() < 1)
        FItemSelector->SetWidth(Size.cx);
    if (GetDropDownHeight() < 1)
        FItemSelector->SetHeight(Size.cy);
    TLumCustomDropDown::UpdateDropDownSize();
    if (FItemSelector->GetVertScrollBar()->IsScrollBarVisible())
        GetDropDownForm()->SetWidth(GetDropDownForm()->GetWidth() + GetSystemMetrics(SM_CXVSCROLL));
}

void TLumColorPickerDropDown::SizePanelWindow()
{
    TDropDownForm* Form = GetDropDownForm();
    if (!Form)
        return;
    TControl* C = Content();
    const bool Visible = C && C->GetVisible();
    const int B = GetDropDownBorderWidth();
    // The form is the content plus a border on each side. Example: content 200x150, border 1,
    // header 20, footer hidden gives a form of 202x172. Without visible content the form takes the
    // control's width.
    Form->SetWidth(Visible ? C->GetWidth() + 2 * B : GetWidth());
    int H = 2 * B;
    if (GetDropDownHeader()->GetVisible())
        H += GetDropDownHeader()->GetHeight();
    if (GetDropDownFooter()->GetVisible())
        H += GetDropDownFooter()->GetHeight();
    if (Visible)
        H += C->GetHeight();
    Form->SetHeight(H);
}

void TLumColorPickerDropDown::SetColorSelectionStyle(TColorSelectionStyle Value)
{
    if (FColorSelectionStyle == Value)
        return;
    FColorSelectionStyle = Value;
    // A size the user set for the previous style does not carry over.
    ForgetUserSize();
    // At design time only the field changes; no content is built.
    if (GetComponentState().Contains(csDesigning))
        return;
    PrepareStyle(false);
    if (FColorSelectionStyle != csList) {
        // Alignment is cleared while the form is sized from the content; alClient then makes the
        // content follow the form.
        if (TControl* C = Content()) {
            C->SetAlign(alNone);
            SizePanelWindow();
            C->SetAlign(alClient);
        }
    } else if (FItemSelector) {
        FItemSelector->SetAlign(alClient);
    }
    if (GetDropDownForm())
        GetDropDownForm()->Invalidate();
}

void TLumColorPickerDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    // Each opening prepares the current style again, with Opening set to true.
    PrepareStyle(true);
}

void TLumColorPickerDropDown::UpdateDropDownSize()
{
    if (FColorSelectionStyle != csList) {
        TControl* C = Content();
        // The old alignment is restored after sizing, so a client-aligned panel keeps following
        // the form.
        const TAlign Old = C ? C->GetAlign() : alNone;
        if (C)
            C->SetAlign(alNone);
        SizePanelWindow();
        if (C)
            C->SetAlign(Old);
    } else if (FItemSelector) {
        SizeListWindow();
    } else {
        TLumCustomDropDown::UpdateDropDownSize();
    }
}

void TLumColorPickerDropDown::PlaceDropDownControl()
{
    TLumCustomDropDown::PlaceDropDownControl();
    // Panel styles get a window that cannot be resized.
    if (FColorSelectionStyle != csList && GetDropDownForm())
        GetDropDownForm()->SetSizeable(false);
}

void TLumColorPickerDropDown::DoHideDropDown(bool Cancel)
{
    // A cancel brings the colour of the opening back before the base fires
    // OnDropUp, so a handler sees the value the cancel leaves; the panels'
    // selection notices must not close the window on the way.
    if (Cancel && IsDropDownOpen())
        Internal([&] {
            // Only an entry moved to since the opening goes back: setting
            // the entry it already holds would announce a selection
            // (OnSelect) that nobody made, and a grid editing a cell takes
            // that for the user's pick of the colour the list opened on.
            if (FColorSelectionStyle == csList && FItemSelector && FItemIndex != FOldItemIndex)
                SetItemIndex(FOldItemIndex);
            else if (FColorSelectionStyle == csDiscrete && FColorSelector)
                FColorSelector->SetSelectedColor(FOldSelectedColor);
            // Arrow keys and the wheel moved the colour while the window was
            // open; a cancelled close brings back the colour it had when it
            // opened, even where no entry or box held that colour.
            if (FSelectedColor != FOldSelectedColor) {
                FSelectedColor = FOldSelectedColor;
                if (FColorSelectionStyle == csDiscrete && FColorSelector)
                    FColorSelector->SetSelectedColor(FOldSelectedColor);
                Invalidate();
            }
        });
    TLumCustomDropDown::DoHideDropDown(Cancel);
}

void TLumColorPickerDropDown::DropDownFormDestroyed()
{
    // The pointers are cleared with the form, so the Prepare methods build new controls in the
    // next form.
    FItemSelector = nullptr;
    FColorCubePanel = nullptr;
    FSpectrumPanel = nullptr;
    FColorSelector = nullptr;
}

void TLumColorPickerDropDown::Loaded()
{
    TLumCustomDropDown::Loaded();
    CopyColorsToSelector();
    ConfigureListSelector();
    const TColorSelectionStyle Stored = FColorSelectionStyle;
    // Switches the style away and back, because SetColorSelectionStyle returns early on an
    // unchanged value; this way the stored style gets its full setup.
    SetColorSelectionStyle(Stored == csList ? csDiscrete : csList);
    SetColorSelectionStyle(Stored);
}

template<class F>
void TLumColorPickerDropDown::Internal(F&& Step)
{
    // Sets FInternalCall for the duration of Step and restores the previous value on exit, even on
    // an exception, so nested calls keep the outer flag.
    const bool Old = FInternalCall;
    FInternalCall = true;
    struct Reset {
        bool& Flag;
        bool Value;
        ~Reset() { Flag = Value; }
    } Guard { FInternalCall, Old };
    Step();
}

void TLumColorPickerDropDown::ListItemSelected(TObject*)
{
    if (!FItemSelector)
        return;
    SetItemIndex(FItemSelector->GetItemIndex());
    // A pick by the user closes the window with acceptance; a move made inside Internal does not.
    if (!FInternalCall)
        DoHideDropDown(false);
}

void TLumColorPickerDropDown::DiscreteColorSelected(TObject*)
{
    if (!FColorSelector)
        return;
    SetSelectedColor(FColorSelector->GetSelectedColor());
    // A palette colour is not tied to a list entry, so the index ends at -1 even when
    // SetSelectedColor matched one, and OnSelect fires again.
    SetItemIndex(-1);
    if (!FInternalCall)
        DoHideDropDown(false);
}

void TLumColorPickerDropDown::CubeColorSelected(TObject*)
{
    // Cube and spectrum selections close the window every time, with no check of FInternalCall.
    SetSelectedColor(FColorCubePanel->GetSelectedColor());
    SetItemIndex(-1);
    DoHideDropDown(false);
}

void TLumColorPickerDropDown::SpectrumColorSelected(TObject*)
{
    SetSelectedColor(FSpectrumPanel->GetSelectedColor());
    SetItemIndex(-1);
    DoHideDropDown(false);
}

void TLumColorPickerDropDown::DoWheelDown()
{
    if (!GetEnabled() || GetReadOnly())
        return;
    // With the window open the wheel only moves the hot item. When closed it selects the
    // neighbouring entry directly, inside Internal, so the selection notice does not call
    // DoHideDropDown.
    const bool Open = GetDroppedDown();
    if (FColorSelectionStyle == csList && FItemSelector) {
        if (Open)
            FItemSelector->HotNext();
        else
            Internal([&] { FItemSelector->SelectNext(); });
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        if (Open)
            FColorSelector->HotNext();
        else
            Internal([&] { FColorSelector->SelectNext(); });
    }
}

void TLumColorPickerDropDown::DoWheelUp()
{
    if (!GetEnabled() || GetReadOnly())
        return;
    const bool Open = GetDroppedDown();
    if (FColorSelectionStyle == csList && FItemSelector) {
        if (Open)
            FItemSelector->HotPrevious();
        else
            Internal([&] { FItemSelector->SelectPrevious(); });
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        if (Open)
            FColorSelector->HotPrevious();
        else
            Internal([&] { FColorSelector->SelectPrevious(); });
    }
}

void TLumColorPickerDropDown::KeyDownMessage(TMessage& Message)
{
    const WORD K = WORD(Message.WParam);
    const bool Open = GetDroppedDown();
    bool Handled = false;
    // Return on an open window commits the hot item through the selector, whose own handler
    // selects and closes; Handled then keeps OnSelect from firing again below.
    if (GetEnabled() && Open && K == VK_RETURN) {
        if (FColorSelectionStyle == csList && FItemSelector && FItemSelector->GetItemHot() >= 0) {
            FItemSelector->SetItemIndex(FItemSelector->GetItemHot());
            Handled = true;
        } else if (FColorSelectionStyle == csDiscrete && FColorSelector && FColorSelector->GetItemHot() >= 0) {
            FColorSelector->SetItemIndex(FColorSelector->GetItemHot());
            Handled = true;
        }
    }
    // Page Up, Page Down, End, Home and the up and down arrows bypass the base handler, so only
    // the picker moves the selection; all other keys reach the base first.
    if (!((K >= VK_PRIOR && K <= VK_HOME) || K == VK_UP || K == VK_DOWN))
        TLumCustomDropDown::Dispatch(Message);
    const bool Alt = GetKeyState(VK_MENU) < 0;
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    // Nothing more happens while disabled or while Alt is held.
    if (!GetEnabled() || Alt)
        return;
    if (FColorSelectionStyle == csList && FItemSelector) {
        TLumCustomItemSelector* S = FItemSelector;
        const int Count = FColors->GetCount();
        auto SelectAndScroll = [&](int v) {
            Internal([&] { S->SetItemIndex(v); });
            S->ScrollItemInView(v);
        };
        switch (K) {
        case VK_RETURN:
            if (!Handled && OnSelect)
                OnSelect(this);
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            // The selector is refilled when its item count no longer matches FColors.
            if (S->GetItems()->GetCount() != Count)
                ConfigureListSelector();
            // Pages by the number of visible items: at index 10 with 6 visible, Page Up goes to 4
            // and Page Down to the smaller of 16 and the last index.
            const int n = S->GetVisibleItemCount();
            if (n < 1)
                break;
            int v;
            if (K == VK_PRIOR) {
                v = S->GetItemIndex() - n;
                if (v <= 0)
                    v = 0;
            } else {
                v = std::min(S->GetItemIndex() + n, Count - 1);
            }
            SelectAndScroll(v);
            break;
        }
        case VK_END:
            // When open, the selector moves inside Internal, so the window stays open; when
            // closed, the picker's own index changes, and End on an empty list passes -1, which
            // deselects.
            if (Open)
                Internal([&] { S->SelectLast(); });
            else
                SetItemIndex(Count - 1);
            break;
        case VK_HOME:
            if (Open)
                Internal([&] { S->SelectFirst(); });
            else if (Count > 0)
                SetItemIndex(0);
            break;
        case VK_LEFT:
            if (!GetEditorEnabled() && Open)
                Internal([&] { S->SelectPrevious(); });
            break;
        case VK_RIGHT:
            if (!GetEditorEnabled() && Open)
                Internal([&] { S->SelectNext(); });
            break;
        case VK_UP:
        case VK_DOWN:
            if (Open) {
                // When open, up and down move a whole row of FColumns entries, and a move past
                // either end is ignored. When closed, they step one entry, and with nothing
                // selected both go to entry 0.
                const int Step = K == VK_UP ? -FColumns : FColumns;
                const int v = S->GetItemIndex() < 0 ? 0 : S->GetItemIndex() + Step;
                if (v >= 0 && v < S->GetItems()->GetCount())
                    SelectAndScroll(v);
            } else if (K == VK_UP) {
                const int v = FItemIndex < 0 ? 0 : FItemIndex - 1;
                if (v >= 0 && v < Count)
                    SetItemIndex(v);
            } else {
                const int v = FItemIndex < 0 ? 0 : FItemIndex + 1;
                if (v < Count)
                    SetItemIndex(v);
            }
            break;
        default:
            // Ctrl combinations do not search.
            if (Ctrl)
                break;
            // The virtual-key code is appended as a character; for letter keys that code equals
            // the upper-case letter.
            FCurSearch += Char(K);
            // A key that names no entry (Escape, Shift) leaves the colour:
            // the closed list's selection may be older than it.
            bool Found = false;
            Internal([&] { Found = S->LookupItem(FCurSearch); });
            if (Found)
                SetItemIndex(S->GetItemIndex());
            // The timer is started only when idle, so the search text clears 500 ms after the
            // first key of a burst, not the last.
            if (!FKeyTimer->GetEnabled())
                FKeyTimer->SetEnabled(true);
            break;
        }
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        // The palette handles its own navigation; running it inside Internal keeps its selection
        // notices from closing the window.
        Internal([&] { FColorSelector->HandleNavigationKey(K, GetEditorEnabled(), Open); });
        if (K == VK_RETURN && !Handled && OnSelect)
            OnSelect(this);
    }
}

void TLumColorPickerDropDown::Dispatch(TMessage& Message)
{
    // Key-downs go wholly to KeyDownMessage, which calls the base only for keys it does not
    // reserve; at design time the base handles them.
    if (Message.Msg == WM_KEYDOWN && !GetComponentState().Contains(csDesigning)) {
        KeyDownMessage(Message);
        return;
    }
    TLumCustomDropDown::Dispatch(Message);
    // The colour box is painted after the base paint, so it lies over the edit's face.
    if (Message.Msg == WM_PAINT)
        PaintSelectedColor();
}

void TLumColorPickerDropDown::DrawFocusedText()
{
    TLumCustomDropDown::DrawFocusedText();
    PaintSelectedColor();
}

void TLumColorPickerDropDown::PaintSelectedColor()
{
    if (!HandleAllocated())
        return;
    // Draws on the window DC, which includes the non-client area; the rectangle starts at 1,1 and
    // leaves out the drop-down button.
    HDC DC = GetWindowDC(GetHandle());
    if (!DC)
        return;
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    TRect R(1, 1, GetWidth() - GetDropDownButtonWidth() - 2, GetHeight() - 2);
    const bool Focused = ::GetFocus() == GetHandle();
    if (OnDrawSelectedColor) {
        OnDrawSelectedColor(this, &Canvas, R);
    } else if (FSelectedColor != clNone) {
        // With the editor disabled and the focus held, the face uses the highlight colour, like a
        // selected list item.
        const TColor Back = GetEditorEnabled() || !Focused ? GetColor() : clHighlight;
        Canvas.GetPen()->SetColor(Back);
        Canvas.GetBrush()->SetColor(Back);
        Canvas.Rectangle(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
        // The box is centred vertically: a height of 22, a box height of 12 and R.Top of 1 give T
        // = (22 - 12) / 2 + 1 = 6.
        const int L = R.Left + 4, T = (GetHeight() - FColorBoxHeight) / 2 + R.Top;
        const TRect Box(L, T, L + FColorBoxWidth, T + FColorBoxHeight);
        Canvas.GetPen()->SetColor(FColorBoxBorderColor);
        Canvas.GetBrush()->SetColor(FSelectedColor);
        Canvas.Rectangle(Box);
        if (FShowText) {
            Canvas.GetFont()->Assign(GetFont());
            if (IsVCLStyleActive())
                Canvas.GetFont()->SetColor(StyleServices()->GetSystemColor(clWindowText));
            if (!GetEditorEnabled() && Focused)
                Canvas.GetFont()->SetColor(clHighlightText);
            const String Text = GetSelectedColorText();
            TRect T2(Box.Right + 4, R.Top, R.Right, R.Bottom);
            if (Focused) {
                Canvas.GetBrush()->SetColor(clHighlight);
            } else {
                Canvas.GetBrush()->SetColor(GetColor());
                Canvas.GetBrush()->SetStyle(bsClear);
            }
            // Text that contains a closing tag '</' is drawn by the HTML caption routine; plain
            // text is drawn on one line, vertically centred, with an ellipsis at the end when it
            // is cut.
            if (Text.find(u"</") != String::npos) {
                TSize Size;
                LumDropDown::DrawHTMLCaption(&Canvas, Text, T2, Size, GetDPIScale(), GetHandle(), true, GetImages());
            } else {
                DrawText(Canvas.GetHandle(), Text.c_str(), int(Text.size()), &T2,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            }
        }
    }
    // The canvas lets go of the DC before the DC is released, so it does not keep a released
    // handle.
    Canvas.SetHandle(HDC());
    ReleaseDC(GetHandle(), DC);
}
