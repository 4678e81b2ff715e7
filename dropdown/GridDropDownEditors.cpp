/*
 * Turns each drop-down control of the family into a grid cell editor. TGridDropDownOf<Base> wraps
 * a base drop-down with the grid's editing rules (FRules), which answer the special-key query,
 * hear about focus gained and take navigation key-downs before the base does. It also loads and
 * stores a cell's plain text by default. Each concrete editor overrides LoadCell to fill its
 * control from the cell and, where needed, StoreCell to write the pick back into the grid's
 * record. RegisterGridDropDownEditors binds ten editor kinds to factories that build the editor
 * with the grid as owner and give it the grid's UI style.
 */
#include "dropdown/GridDropDownEditors.h"

#include <cmath>

#include "grid/core/paint/ControlLook.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

QT_PUBLISHED(TGridTrackbarDropDown)
QT_PUBLISHED(TGridMemoDropDown)
QT_PUBLISHED(TGridCalculatorDropDown)
QT_PUBLISHED(TGridTimepickerDropDown)
QT_PUBLISHED(TGridDetailPickerDropDown)
QT_PUBLISHED(TGridGridDropDown)
QT_PUBLISHED(TGridRirEvozDropDown)
QT_PUBLISHED(TGridColorDropDown)
QT_PUBLISHED(TGridImageDropDown)
QT_PUBLISHED(TGridControlDropDown, QT_PROP(WantArrows))

// ---- the family ----

template<class Base>
TGridDropDownOf<Base>::TGridDropDownOf(TComponent* AOwner, TGridDropDownOptions Options)
    : Base(AOwner)
    , FRules(*this, dynamic_cast<TDedOzovedUrad*>(AOwner), Options)
{
}

// Asks the base class itself which special keys it wants, bypassing this class's override, which
// would otherwise hand the question to the rules. Result stays 0 unless the base sets it, because
// Message is zero-initialized.
template<class Base>
LRESULT TGridDropDownOf<Base>::BaseWantSpecialKey(WORD Key)
{
    TMessage Message {};
    Message.Msg = CM_WANTSPECIALKEY;
    Message.WParam = Key;
    Base::Dispatch(Message);
    return Message.Result;
}

template<class Base>
void TGridDropDownOf<Base>::Dispatch(TMessage& Message)
{
    // With a grid, the rules decide which special keys the editor claims; without one, the base
    // answers.
    if (Message.Msg == CM_WANTSPECIALKEY && GetGrid()) {
        Message.Result = FRules.WantSpecialKey(WORD(Message.WParam));
        return;
    }
    // The base takes focus first, and only then are the rules told.
    if (Message.Msg == WM_SETFOCUS) {
        Base::Dispatch(Message);
        FRules.FocusGained();
        return;
    }
    if (Message.Msg == WM_KEYDOWN && GetGrid()) {
        // The list pickers move their selection with the navigation keys
        // before any key-down handler sees them; the keys that end the
        // edit must reach the rules first, unless an open list keeps them.
        WORD Key = WORD(Message.WParam);
        // WM_KEYDOWN's parameters carry only the key, so the shift state is read when the message
        // is dispatched.
        const TShiftState Shift = GetKeyShiftState();
        // End goes on to the edit, which moves the caret.
        const bool Navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN
            || (Key == VK_HOME && FRules.GetOptions().ColorKeys);
        // The rules may change Key, and it is written back. A Result of 0 marks the message as
        // handled, so the base's list never moves on this key.
        if (Navigation && !ListKeepsKey(Key) && FRules.Handles(Key, Shift)) {
            FRules.KeyDown(Key, Shift);
            Message.WParam = Key;
            Message.Result = 0;
            return;
        }
    }
    // Every other message, and any key the rules leave alone, takes the base's own path.
    Base::Dispatch(Message);
}

template<class Base>
void TGridDropDownOf<Base>::PrepareForCell(TDedOzovedUrad* Grid)
{
    // The header and footer come from the grid's control look and the style from the grid. With no
    // border the editor fits inside the cell. Button clicks in the header and footer are forwarded
    // to the grid held in the lambdas.
    Base::SetDropDownHeader(Grid->GetControlLook()->GetDropDownHeader());
    Base::SetDropDownFooter(Grid->GetControlLook()->GetDropDownFooter());
    Base::SetComponentStyle(Grid->GetUIStyle());
    Base::SetBorderStyle(bsNone);
    Base::OnDropDownHeaderButtonClick
        = [Grid](TObject* Sender, int ButtonIndex) { Grid->DropDownHeaderButtonClick(Sender, ButtonIndex); };
    Base::OnDropDownFooterButtonClick
        = [Grid](TObject* Sender, int ButtonIndex) { Grid->DropDownFooterButtonClick(Sender, ButtonIndex); };
}

template<class Base>
void TGridDropDownOf<Base>::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    // By default the cell's text is written as is; the grid, column and row go unused.
    WriteText(EditText);
}

template<class Base>
void TGridDropDownOf<Base>::StoreCell(TDedOzovedUrad* Grid, TStoredRowCell Cell)
{
    // By default the editor's text goes into the record's cell.
    Grid->WriteEditorRecordText(Cell, EditorText());
}

// Explicit instantiations keep the template's member definitions in this file while these ten
// bases stay usable elsewhere.
template class TGridDropDownOf<TLumTrackBarDropDown>;
template class TGridDropDownOf<TLumMemoDropDown>;
template class TGridDropDownOf<TLumCalculatorDropdown>;
template class TGridDropDownOf<TLumTimePickerDropDown>;
template class TGridDropDownOf<TLumDetailDropDown>;
template class TGridDropDownOf<LumMultiColumnDropDown::TLumMultiColumnDropDown>;
template class TGridDropDownOf<DuzEzirezUderArirOver::TCustomRirEvozDropDown>;
template class TGridDropDownOf<TLumColorPickerDropDown>;
template class TGridDropDownOf<TLumImagePickerDropDown>;
template class TGridDropDownOf<TLumControlDropDown>;

// ---- the members ----

TGridTrackbarDropDown::TGridTrackbarDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .FormattedRestore = true, .ClaimEnterEsc = true, .CaretAtClick = true })
{
    SetEditorEnabled(true);
}

void TGridTrackbarDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    // A text that is no whole number starts the bar at its minimum.
    int Value = GetMin();
    // TryStrToInt may overwrite Value on failure, so it is reset. For example, " 12 " trims to 12,
    // while "abc" falls back to the minimum.
    if (!TryStrToInt(Trim(EditText), Value))
        Value = GetMin();
    // The edit shows the position read back after SetPosition, not the parsed number.
    SetPosition(Value);
    // The edit shows the value: it is what the grid stores back.
    SetRawText(IntToStr(GetPosition()));
}

TGridMemoDropDown::TGridMemoDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .CaretAtClick = true })
{
    // The cell shows the memo's text as it is typed.
    OnMemoChange = [this](TObject*) {
        // GetGrid is null when the editor is not owned by a grid; the change then goes nowhere.
        if (TDedOzovedUrad* Grid = GetGrid())
            Grid->MemoDropDownChange(Lines());
    };
}

void TGridMemoDropDown::SetLines(const String& Text)
{
    // SetText splits the text into lines, which then replace the memo's contents.
    TStringList Lines;
    Lines.SetText(Text);
    SetMemoText(&Lines);
}

void TGridMemoDropDown::WriteRawText(const String& Value)
{
    // Raw text writes go through the lines so that the memo shows them too.
    SetLines(Value);
}

void TGridMemoDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText) { SetLines(EditText); }

String TGridMemoDropDown::Lines()
{
    TStrings* Memo = GetMemoText();
    String Text;
    // The lines are joined with CRLF and no trailing break, so "a" and "b" give "a\r\nb", and an
    // empty memo gives an empty string.
    for (int i = 0; i < Memo->GetCount(); ++i) {
        if (i > 0)
            Text += u"\r\n";
        Text += Memo->GetStrings(i);
    }
    return Text;
}

void TGridMemoDropDown::StoreCell(TDedOzovedUrad* Grid, TStoredRowCell Cell)
{
    // The store writes the joined memo lines instead of the edit text.
    Grid->WriteEditorRecordText(Cell, Lines());
}

TGridCalculatorDropDown::TGridCalculatorDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .CaretAtClick = true })
{
    SetEditorEnabled(true);
}

void TGridCalculatorDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    Char Clear = u'C';
    // The call names the base class directly, so the 'C' press goes through
    // TLumCalculatorDropdown's own handling before the new text is set.
    TLumCalculatorDropdown::KeyPress(Clear);
    SetText(EditText);
}

TGridTimepickerDropDown::TGridTimepickerDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions {})
{
    SetFocusDraw(false);
}

void TGridTimepickerDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    SetText(EditText);
    SetEditorEnabled(true);
}

TGridDetailPickerDropDown::TGridDetailPickerDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions {})
{
}

void TGridDetailPickerDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    // The item the text names, or none: an item an edit before picked is no
    // pick of this cell's (kept, picking it again changed nothing).
    SetItemIndex(GetItems()->IndexOf(EditText));
    SetText(EditText);
    SetEditorEnabled(true);
}

bool TGridDetailPickerDropDown::ListKeepsKey(WORD Key)
{
    const bool ListKey
        = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END;
    // A closed list keeps no keys, so Dispatch lets the rules take the navigation keys.
    return ListKey && GetDroppedDown();
}

void TGridDetailPickerDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    TDedOzovedUrad* Grid = GetGrid();
    // An open list closes before a key the rules handle, apart from Esc and the list's own keys,
    // goes on through the base KeyDown. This happens only while the grid's edit is open in this
    // editor.
    if (GetDroppedDown() && Key != VK_ESCAPE && !ListKeepsKey(Key) && Grid && Grid->EditOpenIn(this)
        && FRules.Handles(Key, Shift))
        HideDropDown(false);
    TGridDropDownOf::KeyDown(Key, Shift);
}

TGridGridDropDown::TGridGridDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .CancelDropDownOnEsc = true })
{
}

void TGridGridDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    SetEditorEnabled(true);
    BeginUpdate();
    EndUpdate();
    // An empty text starts on the first row; any other text is looked up by GetItemIndex.
    SetItemIndex(EditText.empty() ? 0 : GetItemIndex(EditText));
    SetText(EditText);
}

// Esc closes the window cancelling first, as the multi-column list's does:
// left to close by losing the activation, it would take the row the keys
// reached and announce that cancelled text as an edit change.
TGridRirEvozDropDown::TGridRirEvozDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .CancelDropDownOnEsc = true })
{
}

void TGridRirEvozDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    BeginUpdate();
    EndUpdate();
    // Only an item whose lookup text is the cell's whole value is selected;
    // an empty cell starts on the first row.
    int Index = -1;
    // Index becomes 0 only with UseItems, an empty text and at least one item.
    if (GetUseItems() && EditText.empty() && GetItems()->GetCount() > 0)
        Index = 0;
    // The loop stops at the first item whose lookup-column line equals the text exactly, since a
    // found Index ends the condition.
    for (int i = 0; GetUseItems() && Index < 0 && i < GetItems()->GetCount(); ++i)
        if (GetItems()->GetItem(i)->Line(GetLookupColumn()) == EditText)
            Index = i;
    // Without UseItems, or without a match, Index stays -1.
    SetItemIndex(Index);
    SetText(EditText);
}

TGridColorDropDown::TGridColorDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .ClaimEnterEsc = true, .ColorKeys = true })
{
    AddDefaultColors();
    // A pick is passed on to the grid at once, as its colour and the colour's text.
    OnSelect = [this](TObject*) {
        if (TDedOzovedUrad* Grid = GetGrid())
            Grid->ColorSelected(GetSelectedColor(), GetSelectedColorText());
    };
}

void TGridColorDropDown::LoadCell(TDedOzovedUrad* Grid, int ACol, int ARow, const String&)
{
    BeginUpdate();
    // A DPI scale of 0 or less counts as 1. Font height and drop-down width are divided by the
    // scale: for example, a 150-pixel column at 1.5 gives a width of 100.
    const double Scale = Grid->GetDPIScale() > 0 ? Grid->GetDPIScale() : 1.0;
    TFont* Font = GetItemAppearance()->GetFont();
    Font->Assign(Grid->GetFont());
    Font->SetHeight(int(RoundHalfEven(Grid->GetFont()->GetHeight() / Scale)));
    SetDropDownWidth(int(RoundHalfEven(Grid->GetColWidths(Grid->GetCol()) / Scale)));
    TColor Color;
    // A shape cell starts from its shape's colour. Other cells start from their own colour, and
    // clNone falls back to the grid's colour.
    if (Grid->GetCellType(StoredColOf(ACol), ShownRowOf(ARow)) == ctShape) {
        Color = Grid->GetShapeColor(StoredColOf(ACol), ShownRowOf(ARow));
    } else {
        Color = Grid->GetColors(StoredColOf(ACol), ShownRowOf(ARow));
        if (Color == clNone)
            Color = Grid->GetColor();
    }
    SetSelectedColor(Color);
    // FLoadedColor is read back from the picker, so it holds the colour the picker actually took.
    FLoadedColor = GetSelectedColor();
    EndUpdate();
}

void TGridColorDropDown::StoreCell(TDedOzovedUrad* Grid, TStoredRowCell Cell)
{
    TColor Color = GetSelectedColor();
    String Value = GetSelectedColorText();
    // The handler runs inside the edit, over the cell in view: the pick
    // goes to the record typed in wherever the handler takes it, in view or
    // out of it, and nowhere once it went.
    if (const int Row = Grid->ShownRowOfPlace(Cell); Row >= 0 && Grid->OnColorSelected
        && !Grid->InStoreHandler(Cell, [&] { Grid->OnColorSelected(Grid, Cell.Col.Value, Row, Color, Value); }))
        return;
    // A shape takes the colour itself, and the cell's text is cleared only when the cell cache is
    // empty.
    if (TCellGraphic* Shape = Grid->ObjectByRealRow(Cell.Col, Cell.Row); Shape && Shape->GetCellType() == ctShape) {
        Shape->SetCellColor(Color);
        // A commit wrote the colour's text into the cell on the way.
        if (Grid->GetCellCache().empty())
            Grid->WriteEditorRecordText(Cell, String());
        return;
    }
    // A plain cell gets both the colour's text and the colour.
    Grid->WriteEditorRecordText(Cell, Value);
    Grid->SetRecordColors(Cell, Color);
}

void TGridColorDropDown::DropDownHidden()
{
    // The base closes first. The grid takes focus back only when its mouse actions ask for
    // DirectComboClose and it can be focused.
    TLumColorPickerDropDown::DropDownHidden();
    TDedOzovedUrad* Grid = GetGrid();
    if (Grid && Grid->GetMouseActions()->GetDirectComboClose() && Grid->CanFocus())
        Grid->SetFocus();
}

TGridImageDropDown::TGridImageDropDown(TComponent* AOwner) : TGridDropDownOf(AOwner, TGridDropDownOptions {})
{
    OnSelect = [this](TObject*) {
        if (TDedOzovedUrad* Grid = GetGrid())
            Grid->ImageSelected(GetItemIndex());
    };
}

void TGridImageDropDown::LoadCell(TDedOzovedUrad* Grid, int ACol, int ARow, const String&)
{
    // Only image-list and data-image cells change the picker's images and index; other cell types
    // keep what the last load left.
    const TCellType Type = Grid->GetCellType(StoredColOf(ACol), ShownRowOf(ARow));
    if (Type == ctImageList || Type == ctDataImage) {
        if (TCustomImageList* Images = Grid->GetGridImageList()) {
            SetImages(Images);
            // Images are added only to an empty picker, so later loads reuse the items.
            if (GetItems()->GetCount() == 0)
                AddImagesFromImageList();
        }
        int Index = -1;
        if (Type == ctImageList) {
            // A cell without an image index gives -1.
            if (!Grid->GetImageIdx(StoredColOf(ACol), ShownRowOf(ARow), Index))
                Index = -1;
        } else {
            // A text that is no image's number selects none, and stays the
            // cell's text unless a pick replaces it.
            try {
                Index = Grid->GetInts(StoredColOf(ACol), ShownRowOf(ARow));
            } catch (const Exception&) {
                Index = -1;
            }
        }
        SetImageIndex(Index);
    }
    // FLoadedItem records the index the picker holds after loading.
    FLoadedItem = GetItemIndex();
    const int Item = GetItemIndex();
    // The edit shows the selected item's caption, or nothing when the index is outside the items.
    SetText(Item >= 0 && Item < GetItems()->GetCount() ? GetItems()->GetItem(Item)->GetCaption() : String());
}

void TGridImageDropDown::StoreCell(TDedOzovedUrad* Grid, TStoredRowCell Cell)
{
    int Index = GetImageIndex();
    // This follows the same handler rule as the colour editor: a cell out of view skips the
    // handler, and a false answer from InStoreHandler writes nothing.
    if (const int Row = Grid->ShownRowOfPlace(Cell); Row >= 0 && Grid->OnImageSelected
        && !Grid->InStoreHandler(Cell, [&] { Grid->OnImageSelected(Grid, Cell.Col.Value, Row, Index); }))
        return;
    TCellGraphic* Image = Grid->ObjectByRealRow(Cell.Col, Cell.Row);
    // Without a graphic the type counts as ctEmpty, so nothing is written.
    const TCellType Type = Image ? Image->GetCellType() : ctEmpty;
    // An image-list cell takes the index only when the grid has images. A data-image cell stores
    // the number as text, so 3 becomes "3" and no pick gives "-1".
    if (Type == ctImageList && Grid->GetGridImages())
        Image->SetCellIndex(Index);
    else if (Type == ctDataImage)
        Grid->WriteEditorRecordText(Cell, IntToStr(Index));
}

TGridControlDropDown::TGridControlDropDown(TComponent* AOwner)
    : TGridDropDownOf(AOwner, TGridDropDownOptions { .ArrowsToContent = true })
{
}

void TGridControlDropDown::LoadCell(TDedOzovedUrad*, int, int, const String& EditText)
{
    SetEditorEnabled(true);
    SetText(EditText);
}

// ---- registration ----

namespace {

// The grid is owner and parent; every drop-down editor takes the grid's
// style and tones when it is made.
template<class Editor>
void RegisterKind(TEditorType Kind)
{
    // The factory captures nothing; the grid passed in becomes the editor's owner.
    GridEditorRegistry::Register(Kind, [](TDedOzovedUrad* Grid) -> TWinControl* {
        auto* Made = new Editor(Grid);
        Made->SetComponentStyle(Grid->GetUIStyle());
        return Made;
    });
}

} // namespace

void RegisterGridDropDownEditors()
{
    // Eight editor classes are registered with the class registry here.
    RegisterClasses({ TGridTrackbarDropDown::StaticClassInfo(), TGridMemoDropDown::StaticClassInfo(),
        TGridCalculatorDropDown::StaticClassInfo(), TGridTimepickerDropDown::StaticClassInfo(),
        TGridDetailPickerDropDown::StaticClassInfo(), TGridGridDropDown::StaticClassInfo(),
        TGridColorDropDown::StaticClassInfo(), TGridImageDropDown::StaticClassInfo() });
    RegisterKind<TGridTrackbarDropDown>(edTrackbarDropDown);
    RegisterKind<TGridMemoDropDown>(edMemoDropDown);
    RegisterKind<TGridCalculatorDropDown>(edCalculatorDropDown);
    RegisterKind<TGridTimepickerDropDown>(edTimePickerDropDown);
    RegisterKind<TGridDetailPickerDropDown>(edDetailDropDown);
    RegisterKind<TGridGridDropDown>(edGridDropDown);
    RegisterKind<TGridRirEvozDropDown>(edRirEvozDropDown);
    RegisterKind<TGridColorDropDown>(edColorPickerDropDown);
    RegisterKind<TGridImageDropDown>(edImagePickerDropDown);
    RegisterKind<TGridControlDropDown>(edControlDropDown);
}
