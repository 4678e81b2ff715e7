// Putting the typed editors on the focus cell: each kind's value loaded the
// way its editor holds it (an integer, a float, a date, an item of the
// combo list, a value and its unit).

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

// Gives null when FEditCombo is null or is not a TCustomComboBox. ComboEditorTextChanged and
// ComboNotification use it to check whether a notifying window is the combo editor.
TCustomComboBox* TDedOzovedUrad::GetComboEditor() { return dynamic_cast<TCustomComboBox*>(FEditCombo); }

namespace {

// The edit text of the focus cell without disturbing the text editor's
// alignment.
String EditorText(TDedOzovedUrad* Grid, bool& AlignFlag)
{
    // The guard holds AlignFlag at true while GetEditText runs, so the read happens in the mode
    // that flag selects.
    TValueGuard Align(AlignFlag, true);
    // The focus cell is converted to shown coordinates before its edit text is read.
    return Grid->GetEditText(ShownColOf(Grid->GetCol()), ShownRowOf(Grid->GetRow()));
}

void PostStartChar(TWinControl* Control, Char Ch)
{
    // A zero Ch means there is no start character. PostMessage queues the WM_CHAR, so the editor
    // receives the typed key through the message loop rather than during this call.
    if (Ch != 0 && Control && Control->HandleAllocated())
        PostMessage(Control->GetHandle(), WM_CHAR, WPARAM(Ch), 0);
}

} // namespace

void TDedOzovedUrad::ShowSpinEditor(TWinControl* Control, const TRect& R, TColor EditorColor)
{
    // A control of another type is still placed, but it gets no value loader.
    auto* Spin = dynamic_cast<TGridSpin*>(Control);
    if (!Spin) {
        PlaceEditorControl(Control, R, EditorColor, true);
        return;
    }
    // The separator setting is copied from the grid each time the spin editor is shown.
    Spin->SetExcelStyleDecimalSeparator(GetExcelStyleDecimalSeparator());
    // The kind is captured by value, so the loader uses the editor kind as it was when placement
    // started.
    const TEditorType Kind = EditControl;
    PlaceEditorControl(Spin, R, EditorColor, false, [this, Spin, Kind] {
        const String Text = EditorText(this, FGetEditTextAlign);
        // While FNoEditChange is true, EditorTextChanged returns early, so loading the value is
        // never stored back as a user edit.
        TValueGuard NoChange(FNoEditChange, true);
        switch (Kind) {
        case edFloatSpinEdit: {
            Spin->SetSpinType(sptFloat);
            double V = 0;
            // Text that fails to parse after ExtractNumberText loads 0. For example, a cell
            // holding only letters shows 0.0.
            if (!TryStrToFloat(VuzEraz::ExtractNumberText(Text), V))
                V = 0;
            Spin->SetFloatValue(V);
            break;
        }
        case edTimeSpinEdit:
            Spin->SetSpinType(sptTime);
            Spin->SetText(Text);
            break;
        case edDateSpinEdit: {
            Spin->SetSpinType(sptDate);
            TDateTime D = 0;
            // An empty or unparsable cell starts the date spinner at the current date and time.
            Spin->SetDateValue(!Text.empty() && TryStrToDate(Text, D) ? D : Now());
            break;
        }
        default:
            Spin->SetSpinType(sptNormal);
            // An integer text such as "12" loads 12. Anything StrToIntDef rejects, such as "1.5",
            // loads 0.
            Spin->SetValue(StrToIntDef(Text, 0));
            break;
        }
    });
    // A press on an always-visible spin button steps the fresh editor once:
    // the user's step, a change of the value.
    if (FSpinUpClick || FSpinDnClick)
        FEditorChanged = true;
    // FEditorChanged is set before the step, so a step caused by a pressed spin button counts as a
    // change.
    if (FSpinUpClick)
        Spin->UpClick(Spin);
    else if (FSpinDnClick)
        Spin->DownClick(Spin);
}

void TDedOzovedUrad::ShowComboEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H)
{
    auto* Combo = dynamic_cast<TGridCombo*>(Control);
    if (!Combo) {
        PlaceEditorControl(Control, R, EditorColor, EditControl == edComboEdit);
        return;
    }
    // In list style (csDropDownList) the value must be one of the items. Otherwise the style is
    // csDropDown, which allows free text.
    const bool List = EditControl == edComboList;
    EditMode = true;
    Combo->SetStyle(List ? csDropDownList : csDropDown);
    Combo->HookEdit();
    Combo->SetDropDownCount(FControlLook->GetDropDownCount());
    // This runs before any item lookup below, so the lookups read the list as it stands after this
    // call.
    DoGetEditorProp(StoredColOf(GetRealCol()), ShownRowOf(GetRow()), nullptr);
    Combo->SetDroppedDown(false);
    // A wParam of -1 sets the height of the selection field. H minus 6 is clamped to at least 1: H
    // = 20 gives 14, and H = 5 gives 1.
    Combo->Perform(CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(std::max(1, H - 6)));
    // The combo is one pixel narrower than the rect. For R.Left 100 and R.Right 200 the width is
    // 99.
    Combo->SetBounds(R.Left, R.Top, R.Right - R.Left - 1, H);
    Combo->SetVisible(true);
    Combo->SetEnabled(true);
    Combo->SetColor(EditorColor);
    Combo->GetFont()->SetColor(GetCanvas()->GetFont()->GetColor());
    const TGridLook Look = GetLook();
    // Flat applies to glSoft and to every look from glZID through glOffice2007, in the enum's
    // declared order.
    const bool Flat = Look == glSoft || (Look >= glZID && Look <= glOffice2007);
    Combo->SetFlat(Flat);
    Combo->SetEtched(Flat);
    bool ReportSelection = false;
    {
        const String Text = EditorText(this, FGetEditTextAlign);
        TValueGuard NoChange(FNoEditChange, true);
        if (!List) {
            // The index is cleared first, so the check below sees -1 only when setting the text
            // matched no item.
            Combo->SetItemIndex(-1);
            Combo->SetText(Text);
            // If the text matched no item, FComboIdx is used, but only when it is within the item
            // count.
            if (FComboIdx != -1 && Combo->GetItemIndex() == -1 && FComboIdx < Combo->GetItems()->GetCount())
                Combo->SetItemIndex(FComboIdx);
            Combo->SetMaxLength(GetMaxComboLength());
        } else {
            // The cell's text as it is written, case included.
            int Index = -1;
            const String Cell = GetCurrentCell();
            // The search stops at the first exact match.
            for (int i = 0; i < Combo->GetItems()->GetCount() && Index < 0; ++i)
                if (Combo->GetItems()->GetStrings(i) == Cell)
                    Index = i;
            Combo->SetItemIndex(Index);
            // With no preset index and no exact match, the edit text is tried through IndexOf. If
            // that also fails and auto-select is on, the first item is chosen.
            if (FComboIdx == -1 && Combo->GetItemIndex() == -1) {
                Combo->SetItemIndex(Combo->GetItems()->IndexOf(Text));
                if (Combo->GetItemIndex() == -1 && FNavigation->GetAutoComboSelect() && Combo->GetItems()->GetCount() > 0)
                    Combo->SetItemIndex(0);
                // The auto-selected index is reported below, once the combo has been focused and
                // possibly dropped down.
                ReportSelection = FNavigation->GetAutoComboSelect() && Combo->GetItemIndex() >= 0;
            } else if ((Combo->GetItemIndex() == -1 || FForceComboSel) && FComboIdx < Combo->GetItems()->GetCount()) {
                Combo->SetItemIndex(FComboIdx);
            }
        }
    }
    if (FNavigation->GetAutoComboDropSize())
        Combo->SizeDropDownWidth();
    else if (Combo->GetDropWidth() > 0)
        Combo->Perform(CB_SETDROPPEDWIDTH, WPARAM(Combo->GetDropWidth()), 0);
    if (Combo->CanFocus())
        Combo->SetFocus();
    // The list opens at once when direct combo drop is on or when the drop-down button is always
    // visible.
    const bool Drops = FMouseActions->GetDirectComboDrop() || FControlLook->GetDropDownAlwaysVisible();
    if (Drops)
        Combo->SetDroppedDown(true);
    // The current selection is reported again so that handlers see the cell being edited directly.
    if (FMouseActions->GetDirectEdit() && FMouseActions->GetDirectComboDrop()) {
        const TGridRect Sel = GridRectOf(ShownSelection());
        SelectionChanged(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
    }
    if (ReportSelection) {
        const int Index = Combo->GetItemIndex();
        const String Item = Combo->GetItems()->GetStrings(Index);
        // Both events run inside InEditHandler and receive the index and item chosen above.
        InEditHandler([&] {
            if (OnComboChange)
                OnComboChange(this, GetRealCol(), GetRow(), Index, Item);
            if (OnComboObjectChange)
                OnComboObjectChange(this, GetRealCol(), GetRow(), Index, Item, Combo->GetItems()->GetObjects(Index));
        });
    }
    // Typed into the edit field (the list styles take it themselves).
    TWinControl* Target = Combo->GetEditControl() ? static_cast<TWinControl*>(Combo->GetEditControl()) : Combo;
    PostStartChar(Target, FStartEditChar);
    // The selection-field height is set again only when the list was not opened.
    if (!Drops)
        Combo->Perform(CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(std::max(1, H - 6)));
    // EditCtrl is set last. ShowInvalidEntryBalloon later sends its tip through EditCtrl.
    EditCtrl = Combo;
}

void TDedOzovedUrad::ShowEditBtnEditor(TWinControl* Control, const TRect& R, TColor EditorColor, TAlignment HA, int H)
{
    auto* Edit = dynamic_cast<TGridEditBtn*>(Control);
    if (!Edit) {
        PlaceEditorControl(Control, R, EditorColor, true);
        return;
    }
    const TEditorType Kind = EditControl;
    PlaceEditorControl(Edit, R, EditorColor, false, [this, Edit, Kind, HA] {
        const String Text = EditorText(this, FGetEditTextAlign);
        TValueGuard NoChange(FNoEditChange, true);
        // Only edMaskEditBtn gets the cell's edit mask. The other button kinds get an empty mask,
        // which also clears any mask left from an earlier cell.
        Edit->SetEditMask(Kind == edMaskEditBtn ? GetEditMask(GetCol(), GetRow()) : String());
        Edit->SetText(Text);
        Edit->SetMaxLength(GetMaxEditLength());
        // The button is 2 pixels wider than the look's drop-down button width.
        Edit->SetButtonWidth(FControlLook->GetDropDownButtonWidth() + 2);
        Edit->SetAlignment(HA);
    });
    // The height is set after placement and loading.
    Edit->SetHeight(H);
}

void TDedOzovedUrad::ShowUnitEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H)
{
    auto* Edit = dynamic_cast<TGridUnitEditBtn*>(Control);
    if (!Edit) {
        PlaceEditorControl(Control, R, EditorColor, true);
        return;
    }
    PlaceEditorControl(Edit, R, EditorColor, false, [this, Edit] {
        const String Text = EditorText(this, FGetEditTextAlign);
        TValueGuard NoChange(FNoEditChange, true);
        Edit->SetMaxLength(GetMaxEditLength());
        // Unit and text are cleared first, so nothing left from the previous cell survives when
        // SetTextAndUnit finds no unit in Text.
        Edit->SetUnitID(String());
        Edit->SetText(String());
        Edit->SetTextAndUnit(Text);
        // A value without a known unit is all value.
        if (Edit->GetText().empty() && Edit->GetUnitID().empty())
            Edit->SetText(Text);
    });
    Edit->SetHeight(H);
}

void TDedOzovedUrad::ShowDateEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H)
{
    auto* Picker = dynamic_cast<TDateTimePicker*>(Control);
    if (!Picker) {
        PlaceEditorControl(Control, R, EditorColor, false);
        return;
    }
    const TEditorType Kind = EditControl;
    // The date kinds take their value before they take the focus; the
    // time kind has no start character.
    const Char StartChar = Kind == edTimeEdit ? Char(0) : FStartEditChar;
    // The field is cleared before placement. The captured character is posted after the value is
    // loaded.
    FStartEditChar = 0;
    PlaceEditorControl(Picker, R, EditorColor, false, [this, Picker, Kind] {
        const String Text = EditorText(this, FGetEditTextAlign);
        TValueGuard NoChange(FNoEditChange, true);
        // Now() is the value used whenever the cell text gives no date or time.
        TDateTime V = Now();
        if (Kind == edTimeEdit) {
            TDateTime T = 0;
            if (!Text.empty() && TryStrToTime(Text, T))
                V = T;
            Picker->SetKind(dtkTime);
        } else {
            const TDateTime Min = Picker->GetMinDate(), Max = Picker->GetMaxDate();
            if (Text.empty()) {
                // A zero Min or Max means that bound is absent. An empty cell gets the current
                // date pulled inside the bounds.
                if (Min != 0 && V < Min)
                    V = Min;
                if (Max != 0 && V > Max)
                    V = Max;
            } else if (OnCustomStrToDate) {
                // The handler may change V. If it leaves V alone, the picker shows the current
                // date and time.
                InEditHandler([&] { OnCustomStrToDate(this, Text, V); });
            } else {
                TDateTime D = 0;
                // A picker with no format parses a date only. A picker with a format parses date
                // and time.
                if (Picker->GetFormat().empty() ? TryStrToDate(Text, D) : TryStrToDateTime(Text, D)) {
                    V = D;
                    // Parsed dates are pulled one day inside the bounds. With Min = 45000, a
                    // parsed 45000 becomes 45001, and a date above Max becomes Max - 1.
                    if (Max != 0 && V > Max)
                        V = Max - 1;
                    if (Min != 0 && V <= Min)
                        V = Min + 1;
                }
            }
            Picker->SetKind(dtkDate);
            Picker->SetDateMode(Kind == edDateEditUpDown ? dmUpDown : dmComboBox);
        }
        // If SetDateTime throws an Exception, it is swallowed here, so opening the editor does not
        // fail.
        try {
            Picker->SetDateTime(V);
        } catch (const Exception&) {
            // Outside the picker's range: it keeps its value.
        }
    });
    if (Picker->GetHeight() != H)
        Picker->SetHeight(H);
    PostStartChar(Picker, StartChar);
    // F4 opens the date picker's calendar. This is done only for the date kinds, and only when
    // direct date drop is on.
    if (Kind != edTimeEdit && FMouseActions->GetDirectDateDrop() && Picker->HandleAllocated())
        SendMessage(Picker->GetHandle(), WM_KEYDOWN, VK_F4, 0);
}

void TDedOzovedUrad::ShowDateTimeEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int W, int H)
{
    auto* Picker = dynamic_cast<IGridDateTimePicker*>(Control);
    if (!Picker) {
        PlaceEditorControl(Control, R, EditorColor, false);
        return;
    }
    // The date-time picker gets no start character.
    FStartEditChar = 0;
    PlaceEditorControl(Control, R, EditorColor, false, [this, Picker] {
        const String Text = EditorText(this, FGetEditTextAlign);
        TValueGuard NoChange(FNoEditChange, true);
        TDateTime V = 0;
        if (Text.empty() || !TryStrToDateTime(Text, V))
            V = Now();
        // FOriginalDateTime keeps the value the picker was loaded with.
        FOriginalDateTime = V;
        Picker->PickerLoad(V);
    });
    const int MinWidth = Picker->PickerMinimumWidth();
    // A negative minimum means there is none. Example: R.Left 300, W 80, MinWidth 120 and client
    // width 400 gives 300 + 120 > 400, so Left becomes 260, keeping the right edge at 380.
    if (MinWidth >= 0 && W < MinWidth) {
        int Left = R.Left;
        if (Left + MinWidth > GetClientWidth())
            Left = R.Left + W - MinWidth;
        Control->SetBounds(Left, Control->GetTop(), MinWidth, Control->GetHeight());
    }
    // The height only grows to H, and is never reduced.
    if (Control->GetHeight() < H)
        Control->SetHeight(H);
}

void TDedOzovedUrad::EditorTextChanged(HWND From)
{
    // The cell follows the text while the user types it, in the text editor
    // and in the editor controls whose value is a text: what the grid reads
    // of it meanwhile (a member that reads before it changes, a copy) is
    // what is typed, as it is stored when the edit ends.
    if (!EditMode || FNoEditChange || !From || (IsTextEditorKind(EditControl) && !FShowEditProcess))
        return;
    // The guard conditions above drop notifications that arrive while a value is being loaded or
    // when no edit is active.
    TEditStep Step(*this);
    TWinControl* Editor = nullptr;
    if (IsTextEditorKind(EditControl))
        Editor = GetInplaceEditor();
    // The kinds below override the in-place editor choice. Any other kind keeps the in-place
    // editor if it is a text kind, or otherwise keeps null and returns at the next check.
    switch (EditControl) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
        Editor = FEditSpin;
        break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edMaskEditBtn:
        Editor = FEditBtn;
        break;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn:
        Editor = FUnitEditBtn;
        break;
    default:
        break;
    }
    // Only a notification from the chosen editor's own window is stored.
    if (!Editor || !Editor->HandleAllocated() || Editor->GetHandle() != From)
        return;
    TDisplayCol Col;
    TDisplayRow Row;
    if (!EditedShownCell(Col, Row))
        return;
    // The text goes to BaseCell of the edited cell, in real column coordinates.
    const TStoredCell Base = BaseCell(DisplayToRealCol(Col), Row);
    // The cell's write fires OnSetEditText: a handler of the edit's.
    InEditHandler([&] {
        // The unit editor stores its value together with its unit. Other editors store their plain
        // text.
        if (auto* Unit = dynamic_cast<TVovUnitEditBtn*>(Editor))
            StoreAreaEditText(Base, Unit->GetTextAndUnit());
        else
            StoreAreaEditText(Base, Editor->GetText());
    });
}

void TDedOzovedUrad::FireComboEditorChange(TCustomComboBox* Combo, bool OnlyWhenChanged)
{
    const int Index = Combo->GetItemIndex();
    // A selection is used only if its index is within the item list. Otherwise the combo's text is
    // reported with the raw index.
    const bool HasItem = Index >= 0 && Index < Combo->GetItems()->GetCount();
    const String Selection = HasItem ? Combo->GetItems()->GetStrings(Index) : Combo->GetText();
    const int RCol = GetRealCol();
    // FComboEditorReports counts every call, including calls where no event handler is assigned.
    ++FComboEditorReports;
    InEditHandler([&] {
        // With OnlyWhenChanged set, OnComboChange is skipped when the text equals FCellCache.
        // OnComboObjectChange still fires, with a null object when there is no item.
        if (OnComboChange && !(OnlyWhenChanged && Combo->GetText() == FCellCache))
            OnComboChange(this, RCol, GetRow(), Index, Selection);
        if (OnComboObjectChange)
            OnComboObjectChange(
                this, RCol, GetRow(), Index, Selection, HasItem ? Combo->GetItems()->GetObjects(Index) : nullptr);
    });
}

void TDedOzovedUrad::ComboEditorTextChanged(WORD Code, HWND From)
{
    TCustomComboBox* Combo = GetComboEditor();
    // This returns when the window is not the combo editor, no edit is active, or a value is being
    // loaded.
    if (!From || !Combo || !Combo->HandleAllocated() || Combo->GetHandle() != From || !EditMode || FNoEditChange)
        return;
    // As it follows the text editor's (see EditorTextChanged).
    TDisplayCol Col;
    TDisplayRow Row;
    if (!EditedShownCell(Col, Row))
        return;
    TEditStep Step(*this);
    const int Index = Combo->GetItemIndex();
    InEditHandler([&] {
        // During CBN_SELCHANGE the combo's text may still show the previous entry, so the selected
        // item's string is stored instead.
        StoreAreaEditText(BaseCell(DisplayToRealCol(Col), Row),
            Code == CBN_SELCHANGE && Index >= 0 && Index < Combo->GetItems()->GetCount()
                ? Combo->GetItems()->GetStrings(Index)
                : Combo->GetText());
    });
}

void TDedOzovedUrad::ComboNotification(WORD Code, HWND From)
{
    if (!From)
        return;
    TCustomComboBox* Combo = GetComboEditor();
    const bool FromEditor = Combo && Combo->HandleAllocated() && Combo->GetHandle() == From;
    bool Reported = false;
    if (Code == CBN_SELCHANGE || Code == CBN_EDITCHANGE) {
        // A linked control is considered only for edCustom editors that have an edit link.
        TWinControl* LinkControl = FEditLink && EditControl == edCustom ? FEditLink->GetEditControl() : nullptr;
        if (FromEditor && EditMode) {
            FireComboEditorChange(Combo, false);
            Reported = true;
        } else if (LinkControl && LinkControl->HandleAllocated() && LinkControl->GetHandle() == From && OnComboChange) {
            // CB_GETCURSEL returns a negative index when nothing is selected, and the text then
            // stays empty. The buffer is sized one larger for the terminator and trimmed back
            // afterwards.
            const int Index = int(SendMessage(From, CB_GETCURSEL, 0, 0));
            String Text;
            if (Index >= 0) {
                const int Length = int(SendMessage(From, CB_GETLBTEXTLEN, WPARAM(Index), 0));
                if (Length > 0) {
                    Text.resize(std::size_t(Length) + 1);
                    SendMessage(From, CB_GETLBTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(Text.data()));
                    Text.resize(std::size_t(Length));
                }
            }
            // Unlike the combo editor's report, this one passes GetCol, not the real column.
            InEditHandler([&] { OnComboChange(this, GetCol(), GetRow(), Index, Text); });
            Reported = true;
        }
    }
    // A pick in the list, even of the entry it showed, is the user's choice.
    if (FromEditor && Code == CBN_SELENDOK)
        NoteEditorChanged();
    if (FromEditor && Code == CBN_CLOSEUP) {
        const int RCol = GetRealCol();
        // The user's close-up picks and ends the edit; a list an edit's end
        // closes (a program's change) picks nothing.
        if (FMouseActions->GetDirectComboClose() && EditMode && !FClosingEditorWindows) {
            // The picked item ends the edit at once: stored as typed text,
            // the grid keeps the focus and no direct edit reopens it.
            const int Index = Combo->GetItemIndex();
            // The picked item's string becomes the combo text, so the edit ends with it as typed
            // text.
            if (Index >= 0 && Index < Combo->GetItems()->GetCount())
                Combo->SetText(Combo->GetItems()->GetStrings(Index));
            // OnComboChange is skipped here when the picked text equals FCellCache.
            FireComboEditorChange(Combo, true);
            EditControl = edComboEdit;
            EditMode = true;
            TMouseActions* Mouse = FMouseActions.get();
            const bool Direct = Mouse->GetDirectEdit();
            // DirectEdit stays off while the editor hides and the grid takes focus. TRestore puts
            // the old setting back when the block ends, including when an exception leaves it.
            Mouse->SetDirectEdit(false);
            struct TRestore {
                TMouseActions* M;
                bool V;
                ~TRestore() { M->SetDirectEdit(V); }
            } Restore { Mouse, Direct };
            HideInplaceEdit();
            if (CanFocus())
                SetFocus();
        }
        // The close-up event fires for every close-up from the editor, whether or not the edit
        // ended. RCol is read before any ending.
        DoComboCloseUp(ShownRowOf(GetRow()), StoredColOf(RCol));
    } else if (FromEditor && Code == CBN_DROPDOWN) {
        DoComboDropDown(ShownRowOf(GetRow()), StoredColOf(GetRealCol()));
    }
    // This fallback covers an edit change from any combo the branches above did not report: index
    // -1 and the control's text, or an empty string when FindControl finds no control.
    if (Code == CBN_EDITCHANGE && !Reported && OnComboChange) {
        TWinControl* Sender = FindControl(From);
        InEditHandler([&] { OnComboChange(this, GetCol(), GetRow(), -1, Sender ? Sender->GetText() : String()); });
    }
}
