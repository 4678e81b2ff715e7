// What an edit asks of its editor, one answer per editor kind: the load of
// the cell's text, the value the editor stores, whether the user changed
// it, and putting it away. The session ends every kind through these, so
// a cancel, a store and an untouched editor end alike whatever the road.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Window.h"

namespace {

// A control is done with: hidden and out of reach of the keyboard.
void HideControl(TWinControl* Control)
{
    if (!Control)
        return;
    Control->SetEnabled(false);
    Control->SetVisible(false);
}

} // namespace

// ---- what every kind shares ----

void TDedOzovedUrad::TEditorKind::Store(TDedOzovedUrad& G, int RCol, int ARow) const
{
    TWinControl* Control = G.EditorControlOf(G.EditControl);
    String Text;
    if (Control && Value(G, Text))
        G.WriteEditorText(StoredColOf(RCol), ShownRowOf(ARow), Text);
    PutAway(G);
}

bool TDedOzovedUrad::TEditorKind::Changed(TDedOzovedUrad& G) const
{
    if (G.FEditorChanged)
        return true;
    String Text;
    return Value(G, Text) && Text != G.FEditorLoaded;
}

void TDedOzovedUrad::TEditorKind::PutAway(TDedOzovedUrad& G) const
{
    if (TWinControl* Control = G.EditorControlOf(G.EditControl)) {
        // The edit is off before its editor hides: a list that closes as
        // it goes, or a change its hiding reports, writes nothing.
        G.EditMode = false;
        HideControl(Control);
    }
}

// ---- the platform grid's text editor ----

class TDedOzovedUrad::TTextKind final : public TEditorKind {
public:
    // The platform grid shows and loads its own editor.
    void Load(TDedOzovedUrad&, const TPlace&) const override { }
    bool Value(TDedOzovedUrad&, String&) const override { return false; }
    // Its text is stored by the platform grid as it ends.
    void Store(TDedOzovedUrad& G, int, int) const override { PutAway(G); }
    // Changed by the user's keys, paste, cut or undo that changed its text
    // (TLumInplaceEdit notes them); a text put into it by the grid or a
    // program (the load, a restore, a validated text) is no change.
    bool Changed(TDedOzovedUrad& G) const override { return G.FEditorChanged; }
    void PutAway(TDedOzovedUrad& G) const override
    {
        if (G.EditControl != edPassword)
            return;
        G.EditControl = edNormal;
        if (TInplaceEdit* Edit = G.GetInplaceEditor(); Edit && Edit->HandleAllocated())
            Edit->Perform(EM_SETPASSWORDCHAR, 0, 0);
    }
};

// ---- editor controls ----

class TDedOzovedUrad::TSpinKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        if (TWinControl* Spin = G.GetSpinEdit())
            G.ShowSpinEditor(Spin, P.R, P.Color);
        G.FSpinUpClick = G.FSpinDnClick = false;
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FEditSpin)
            return false;
        Text = G.FEditSpin->GetText();
        return true;
    }
    void Store(TDedOzovedUrad& G, int RCol, int ARow) const override
    {
        G.EditMode = false;
        const TRealCol Col = StoredColOf(RCol);
        const TDisplayRow Row = ShownRowOf(ARow);
        if (auto* Spin = dynamic_cast<TVovSpinEdit*>(G.FEditSpin)) {
            if (Spin->GetAllowEmptyValue() && Trim(Spin->GetText()).empty()) {
                G.SetCellEx(Col, Row, String());
            } else {
                switch (G.EditControl) {
                case edSpinEdit: G.SetInts(Col, Row, Spin->GetValue()); break;
                case edFloatSpinEdit: G.SetFloats(Col, Row, Spin->GetFloatValue()); break;
                case edDateSpinEdit: G.SetDates(Col, Row, Spin->GetDateValue()); break;
                default: G.WriteEditorText(Col, Row, Spin->GetText()); break;
                }
            }
        } else if (G.FEditSpin) {
            G.WriteEditorText(Col, Row, G.FEditSpin->GetText());
        }
        PutAway(G);
    }
};

class TDedOzovedUrad::TComboKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        if (G.EditControl == edComboList)
            G.FForceComboSel = false;
        if (TWinControl* Combo = G.GetCombobox())
            G.ShowComboEditor(Combo, P.R, P.Color, P.H);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FEditCombo)
            return false;
        // A combo's text is its edit field's, not its window's.
        auto* Combo = dynamic_cast<TCustomComboBox*>(G.FEditCombo);
        Text = Combo ? Combo->GetText() : G.FEditCombo->GetText();
        return true;
    }
    void Store(TDedOzovedUrad& G, int RCol, int ARow) const override
    {
        if (G.EditMode)
            TEditorKind::Store(G, RCol, ARow);
    }
};

class TDedOzovedUrad::TEditBtnKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        if (TWinControl* Edit = G.GetEditBtnEditor())
            G.ShowEditBtnEditor(Edit, P.R, P.Color, P.HA, P.H);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FEditBtn)
            return false;
        Text = G.FEditBtn->GetText();
        return true;
    }
    void Store(TDedOzovedUrad& G, int RCol, int ARow) const override
    {
        if (G.EditMode)
            TEditorKind::Store(G, RCol, ARow);
    }
};

class TDedOzovedUrad::TUnitKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        if (TWinControl* Edit = G.GetUnitEditBtnEditor())
            G.ShowUnitEditor(Edit, P.R, P.Color, P.H);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FUnitEditBtn)
            return false;
        auto* Unit = dynamic_cast<TVovUnitEditBtn*>(G.FUnitEditBtn);
        Text = Unit ? Unit->GetTextAndUnit() : G.FUnitEditBtn->GetText();
        return true;
    }
};

class TDedOzovedUrad::TCheckKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        // No colour, no editor properties, no start character, and the
        // check box is not recorded as the cell's editor control.
        TWinControl* Check = G.EditControl == edCheckBox ? G.GetCheckEditor() : nullptr;
        if (!Check)
            return;
        G.EditMode = true;
        Check->SetBounds(P.R.Left, P.R.Top, P.W, P.H);
        Check->SetVisible(true);
        Check->SetEnabled(true);
        if (auto* Box = dynamic_cast<TCustomCheckBox*>(Check))
            Box->SetChecked(G.GetEditText(ShownColOf(G.GetCol()), ShownRowOf(G.GetRow())) == G.GetCheckTrue());
        if (Check->CanFocus())
            Check->SetFocus();
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        auto* Box = dynamic_cast<TCustomCheckBox*>(G.FEditCheck);
        if (!Box)
            return false;
        Text = Box->GetChecked() ? G.GetCheckTrue() : G.GetCheckFalse();
        return true;
    }
};

class TDedOzovedUrad::TDateKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        if (TWinControl* Picker = G.GetDateTimePicker())
            G.ShowDateEditor(Picker, P.R, P.Color, P.H);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        auto* Picker = dynamic_cast<TDateTimePicker*>(G.FEditDate);
        if (!Picker)
            return false;
        Text = DatePickerCellText(*Picker);
        return true;
    }
};

class TDedOzovedUrad::TDateTimeKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        // The date-and-time picker is not recorded as the editor control.
        if (TWinControl* Picker = G.GetDateAndTimePicker()) {
            G.ShowDateTimeEditor(Picker, P.R, P.Color, P.W, P.H);
            G.EditCtrl = nullptr;
        }
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        auto* Picker = dynamic_cast<IGridDateTimePicker*>(G.FEditDateTime);
        if (!Picker)
            return false;
        // The date with the time part's time of day.
        Text = Picker->PickerChecked() ? GridDateTimeEditing::CellText(Picker->PickerDateTime()) : String();
        return true;
    }
};

class TDedOzovedUrad::TButtonKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        // One pixel outside the cell, captioned with the cell's text.
        TWinControl* Button = G.GetGridButtonEditor();
        if (!Button)
            return;
        G.EditMode = true;
        Button->SetBounds(P.R.Left - 1, P.R.Top - 1, P.W + 2, P.H + 2);
        Button->SetVisible(true);
        Button->SetEnabled(true);
        G.DoGetEditorProp(StoredColOf(G.GetRealCol()), ShownRowOf(G.GetRow()), nullptr);
        Button->SetText(G.GetEditText(ShownColOf(G.GetCol()), ShownRowOf(G.GetRow())));
        if (Button->CanFocus())
            Button->SetFocus();
        G.EditCtrl = Button;
    }
    // A button has no value: it stores nothing.
    bool Value(TDedOzovedUrad&, String&) const override { return false; }
    bool Changed(TDedOzovedUrad&) const override { return false; }
};

class TDedOzovedUrad::TLinkKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        // Without an edit link the kind shows nothing; the edit still
        // counts as active, so the store that follows ends it once.
        if (G.FEditLink)
            G.ShowEditLink(P.R, P.Color);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FEditLink)
            return false;
        Text = G.FEditLink->GetEditorValue();
        return true;
    }
    // Without an edit link nothing is stored and EditMode stays as it was
    // (HideInplaceEdit ends it).
    void Store(TDedOzovedUrad& G, int RCol, int ARow) const override
    {
        if (G.FEditLink)
            G.StoreEditLinkValue(RCol, ARow);
    }
    void PutAway(TDedOzovedUrad& G) const override
    {
        if (!G.FEditLink)
            return;
        G.EditMode = false;
        if (G.FEditLink->GetEditStyle() != esPopup)
            G.FEditLink->SetVisible(false);
        G.FEditLink->RestoreWinProc();
    }
};

class TDedOzovedUrad::TRichKind final : public TEditorKind {
public:
    void Load(TDedOzovedUrad& G, const TPlace& P) const override { G.ShowRichEditor(P.R); }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        if (!G.FInplaceRichEdit)
            return false;
        Text = G.RichToString(G.FInplaceRichEdit);
        return true;
    }
};

class TDedOzovedUrad::TDropDownKind final : public TEditorKind {
public:
    static IGridDropDownControl* Editor(TDedOzovedUrad& G)
    {
        return dynamic_cast<IGridDropDownControl*>(G.EditorControlOf(G.EditControl));
    }
    void Load(TDedOzovedUrad& G, const TPlace& P) const override
    {
        TWinControl* DropDown = G.DropDownEditor(G.EditControl);
        if (!DropDown)
            return;
        if (auto* Editor = dynamic_cast<IGridDropDownControl*>(DropDown))
            G.ShowDropDownEditor(*Editor, P.R, P.Color);
        else
            G.PlaceEditorControl(DropDown, P.R, P.Color, G.EditControl != edColorPickerDropDown);
    }
    bool Value(TDedOzovedUrad& G, String& Text) const override
    {
        TWinControl* Control = G.EditorControlOf(G.EditControl);
        if (!Control)
            return false;
        if (IGridDropDownControl* DropDown = Editor(G)) {
            DropDown->FinishPending();
            return DropDown->StoredText(Text);
        }
        Text = Control->GetText();
        return true;
    }
    bool Changed(TDedOzovedUrad& G) const override
    {
        // A calculation left pending is a change, whatever the display
        // shows meanwhile.
        IGridDropDownControl* DropDown = Editor(G);
        return (DropDown && DropDown->FinishPending()) || TEditorKind::Changed(G);
    }
    void Store(TDedOzovedUrad& G, int RCol, int ARow) const override
    {
        TWinControl* Control = G.EditorControlOf(G.EditControl);
        if (!G.EditMode || !Control)
            return;
        G.EditMode = false;
        if (IGridDropDownControl* DropDown = Editor(G)) {
            DropDown->FinishPending();
            DropDown->StoreCell(&G, TStoredRowCell { StoredColOf(RCol), G.DisplayToRealRow(ShownRowOf(ARow)) });
        } else {
            G.WriteEditorText(StoredColOf(RCol), ShownRowOf(ARow), Control->GetText());
        }
        HideControl(Control);
    }
};

const TDedOzovedUrad::TEditorKind& TDedOzovedUrad::EditorKindOf(TEditorType Kind)
{
    static const TTextKind Text;
    static const TSpinKind Spin;
    static const TComboKind Combo;
    static const TEditBtnKind EditBtn;
    static const TUnitKind Unit;
    static const TCheckKind Check;
    static const TDateKind Date;
    static const TDateTimeKind DateTime;
    static const TButtonKind Button;
    static const TLinkKind Link;
    static const TRichKind Rich;
    static const TDropDownKind DropDown;
    switch (Kind) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit: return Spin;
    case edComboEdit: case edComboList: return Combo;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn: case edMaskEditBtn: return EditBtn;
    case edUnitEditBtn: case edNumericUnitEditBtn: case edFloatUnitEditBtn: return Unit;
    case edCheckBox: case edDataCheckBox: return Check;
    case edDateEdit: case edDateEditUpDown: case edTimeEdit: return Date;
    case edDateTimeEdit: return DateTime;
    case edButton: return Button;
    case edCustom: return Link;
    case edRichEdit: return Rich;
    case edTrackbarDropDown: case edMemoDropDown: case edCalculatorDropDown: case edTimePickerDropDown:
    case edDetailDropDown: case edGridDropDown: case edColorPickerDropDown: case edImagePickerDropDown:
    case edRirEvozDropDown: case edControlDropDown:
        return DropDown;
    default: return Text;
    }
}

bool TDedOzovedUrad::EditorChanged()
{
    if (!EditMode)
        return true;
    return !FEditKeepsCell && EditorKindOf(EditControl).Changed(*this);
}

bool TDedOzovedUrad::EditLeavesCell() { return FEditKeepsCell || (EditMode && FCellSession && !EditorChanged()); }

void TDedOzovedUrad::NoteEditorChanged()
{
    // Its callers report only what the user does; a change as the editor
    // loads is no change of the user's.
    if (EditMode && !FEditorOpening) {
        FEditorChanged = true;
        FEditKeepsCell = false;
    }
}

String TDedOzovedUrad::EditorCommitText(const String& Offered)
{
    if (EditorChanged())
        return Offered;
    FEditKeepsCell = true;
    return FCellCache;
}
