// Editing that does not go through the cell editor: header cells and the
// filter edit row edited in place with the transparent edit or combo, the
// form controls of mini-HTML cell text (toggled, or edited with a real
// control over them), and clicks on anchors.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/util/GridUtils.h"
#include "foundation/VuzErazs.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"

namespace {

// Only these open outside the grid: cell text comes from scraped pages
// and imported files, and a click must not start a local program.
bool IsOpenableLink(const String& Anchor)
{
    const String Upper = AnsiUpperCase(Anchor);
    return Upper.rfind(u"HTTP://", 0) == 0 || Upper.rfind(u"HTTPS://", 0) == 0 || Upper.rfind(u"MAILTO:", 0) == 0;
}

} // namespace

std::function<void(const String&)> TDedOzovedUrad::AnchorShellOpen = [](const String& Link) {
    TVuzErazs::OpenURL(Link);
};

// Makes the header and filter-row edit and combo, both parented to the grid at once, and the two
// form-control editors, which get the grid as parent only when StartFormControlEdit shows them;
// all four start hidden, and the fixed-cell start and stop return early until EditTrans and
// ComboTrans exist.
void TDedOzovedUrad::CreateFixedCellEditors()
{
    EditTrans = new TGridTransEdit(this);
    EditTrans->SetVisible(false);
    EditTrans->SetParent(this);
    EditTrans->SetFilterEdit(false);
    EditTrans->SetBorderStyle(bsNone);
    ComboTrans = new TGridTransCombo(this);
    ComboTrans->SetVisible(false);
    ComboTrans->SetParent(this);
    FEditControl = new TControlEdit(this);
    FEditControl->SetVisible(false);
    FComboControl = new TControlCombo(this);
    FComboControl->SetVisible(false);
}

// FCtrlEditing is cleared and every OnExit handler unhooked before the controls are hidden and
// deleted, so losing focus during teardown runs no stop that would write a form control's value
// into its cell.
void TDedOzovedUrad::FreeFixedCellEditors()
{
    FCtrlEditing = false;
    for (TWinControl* Control : { static_cast<TWinControl*>(EditTrans), static_cast<TWinControl*>(ComboTrans),
             static_cast<TWinControl*>(FEditControl), static_cast<TWinControl*>(FComboControl) })
        if (Control) {
            Control->OnExit = nullptr;
            Control->SetVisible(false);
        }
    // Each pointer is nulled after its delete, so a later StartFixedCellEdit, StopFixedCellEdit or
    // form-control start sees no editor and returns.
    delete EditTrans;
    EditTrans = nullptr;
    delete ComboTrans;
    ComboTrans = nullptr;
    delete FEditControl;
    FEditControl = nullptr;
    delete FComboControl;
    FComboControl = nullptr;
}

// ---- fixed cells ----

void TDedOzovedUrad::StartFixedCellEdit(int ACol, int ARow, bool AsFilter)
{
    if (!EditTrans || !ComboTrans)
        return;
    // An edit already open on another header cell is stopped first, so only one fixed-cell editor
    // is shown at a time.
    StopFixedCellEdit();
    TEditStep Step(*this);
    // The check-all column of the Hotmail look is never edited.
    if (FMouseActions->GetHotmailRowSelect() && ACol == 0)
        return;
    // The application is asked about the stored column, as for every other
    // cell it may refuse.
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
    bool CanEdit = true;
    DoCanEditCell(StoredColOf(RCol), ShownRowOf(ARow), CanEdit);
    if (!CanEdit)
        return;
    // Kept for the change and select handlers, which report these coordinates, and for
    // FixedEditorToItsCell, which places the editor again from them.
    FFixedColEdit = ACol;
    FFixedRowEdit = ARow;
    // Column 0 takes the fixed-columns editor kind and any other column the fixed-rows kind; the
    // combo's items come from the shared fixed-combo list before the application's DoFixedEdit
    // sees the kind and the list.
    TGridFixedCellEditor Editor
        = ACol == 0 ? FMouseActions->GetFixedColsEditor() : FMouseActions->GetFixedRowsEditor();
    ComboTrans->GetItems()->Assign(FMouseActions->GetFixedComboValues());
    DoFixedEdit(ShownColOf(ACol), ShownRowOf(ARow), Editor, ComboTrans->GetItems());

    const TRect R = FixedEditRect(ACol, ARow, AsFilter);
    // A filter cell always gets the plain edit, whatever kind was chosen above.
    if (AsFilter) {
        Editor = fceEdit;
        EditTrans->SetColor(FFilterEdit->GetColor());
    } else
        EditTrans->SetColor(clWindow); // not the filter row's colour of an earlier edit
    const String Text = GetCellEx(StoredColOf(RCol), ShownRowOf(ARow));
    // fceComboEdit lets the user type (csDropDown); fceComboList allows only list items, so a cell
    // text missing from the list gives IndexOf -1 and no selected item.
    if (Editor == fceComboEdit || Editor == fceComboList) {
        ComboTrans->SetStyle(Editor == fceComboEdit ? csDropDown : csDropDownList);
        // The combo grows one pixel up and to the left but keeps the rect's right edge: R =
        // (10,20,90,40) gives bounds (9,19,81,20), so its right side still ends at 90.
        ComboTrans->SetBounds(R.Left - 1, R.Top - 1, R.Right - R.Left + 1, R.Bottom - R.Top);
        ComboTrans->SetDropDownCount(FControlLook->GetDropDownCount());
        ComboTrans->OnChange = [this](TObject* Sender) { FixedEditChange(Sender); };
        ComboTrans->OnSelect = [this](TObject* Sender) { FixedComboSelect(Sender); };
        if (Editor == fceComboList)
            ComboTrans->SetItemIndex(ComboTrans->GetItems()->IndexOf(Text));
        else
            ComboTrans->SetText(Text);
        if (FNavigation->GetAutoComboDropSize())
            ComboTrans->SizeDropDownWidth();
        ComboTrans->SetCol(RCol);
        ComboTrans->SetRow(ARow);
        ComboTrans->HookEditChild();
        ComboTrans->SetVisible(true);
        // The session records the stored column and the real row index; emplace replaces any
        // session object held from before.
        FFixedSession.emplace(*this, TEditSessionKind::FixedCell, StoredColOf(RCol), RealRowIndex(ShownRowOf(ARow)));
        NoteEditOpen();
        if (ComboTrans->CanFocus())
            ComboTrans->SetFocus();
        // The combo path ends here, so the plain edit below is never set up or shown alongside it.
        return;
    }
    EditTrans->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    // The load is the editor's first change, announced once with the cell's
    // text, whatever the editor held from an edit before.
    EditTrans->OnChange = nullptr;
    EditTrans->SetText(Text);
    EditTrans->OnChange = [this](TObject* Sender) { FixedEditChange(Sender); };
    FixedEditChange(EditTrans);
    EditTrans->SetCol(RCol);
    EditTrans->SetRow(ARow);
    EditTrans->SetVisible(true);
    FFixedSession.emplace(*this, TEditSessionKind::FixedCell, StoredColOf(RCol), RealRowIndex(ShownRowOf(ARow)));
    NoteEditOpen();
    // Set after the edit is shown; FixedEditorToItsCell reads this flag back to choose the rect
    // that leaves the filter button uncovered.
    EditTrans->SetFilterEdit(AsFilter);
    if (EditTrans->CanFocus())
        EditTrans->SetFocus();
}

// Example: a cell rect (0,0,100,24) is inset to (1,1,99,23), its top moved down to 3, and for a
// left-to-right filter cell its left moved to 20, giving (20,3,99,23).
TRect TDedOzovedUrad::FixedEditRect(int ACol, int ARow, bool AsFilter)
{
    TRect R = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    R.Top += 2;
    // The condition-type button of the filter edit row stays uncovered.
    if (AsFilter) {
        if (UseRightToLeftAlignment())
            R.Right -= 19;
        else
            R.Left += 19;
    }
    return R;
}

// Nothing is moved when neither editor is shown or when the remembered cell now lies outside the
// current column or row counts; only the edit can carry the filter flag, since the start never
// opens the combo for a filter cell.
void TDedOzovedUrad::FixedEditorToItsCell()
{
    const bool Edit = EditTrans && EditTrans->GetVisible(), Combo = ComboTrans && ComboTrans->GetVisible();
    if ((!Edit && !Combo) || FFixedColEdit < 0 || FFixedColEdit >= GetColCount() || FFixedRowEdit < 0
        || FFixedRowEdit >= GetRowCount())
        return;
    const TRect R = FixedEditRect(FFixedColEdit, FFixedRowEdit, Edit && EditTrans->GetFilterEdit());
    if (Edit)
        EditTrans->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    if (Combo)
        ComboTrans->SetBounds(R.Left - 1, R.Top - 1, R.Right - R.Left + 1, R.Bottom - R.Top);
}

// The combo is stopped only when the edit's StopEdit returned true (or the edit was hidden);
// EndSessionsThatEnded runs in every case.
void TDedOzovedUrad::StopFixedCellEdit()
{
    if (!EditTrans || !ComboTrans)
        return;
    bool Go = true;
    if (EditTrans->GetVisible())
        Go = EditTrans->StopEdit();
    if (Go && ComboTrans->GetVisible())
        ComboTrans->StopEdit();
    EndSessionsThatEnded();
}

// Changes from any other control are ignored; the event gets the column and row as
// StartFixedCellEdit received them, not stored coordinates.
void TDedOzovedUrad::FixedEditChange(TObject* Sender)
{
    String Text;
    if (Sender == ComboTrans)
        Text = ComboTrans->GetText();
    else if (Sender == EditTrans)
        Text = EditTrans->GetText();
    else
        return;
    // The editor's load with the cell's text is announced too; the cell
    // keeps its text until the stop stores the accepted one.
    if (OnEditChange)
        InEditHandler([&] { OnEditChange(this, FFixedColEdit, FFixedRowEdit, Text); });
}

// Unlike the stop, this calls Dismiss on each shown editor instead of StopEdit, then ends the
// sessions the same way.
void TDedOzovedUrad::CancelFixedCellEdit()
{
    if (EditTrans && EditTrans->GetVisible())
        EditTrans->Dismiss();
    if (ComboTrans && ComboTrans->GetVisible())
        ComboTrans->Dismiss();
    EndSessionsThatEnded();
}

// With nothing selected the index is -1 and the selection text empty; the index is passed on
// unchanged either way.
void TDedOzovedUrad::FixedComboSelect(TObject* /*Sender*/)
{
    if (!OnComboChange)
        return;
    const int Index = ComboTrans->GetItemIndex();
    const String Selection
        = Index >= 0 && Index < ComboTrans->GetItems()->GetCount() ? ComboTrans->GetItems()->GetStrings(Index) : String();
    InEditHandler([&] { OnComboChange(this, FFixedColEdit, FFixedRowEdit, Index, Selection); });
}

// ---- anchors and form controls ----

void TDedOzovedUrad::AnchorControlClick(int ACol, int ARow, const String& Anchor, const String& CtrlID,
    const String& CtrlType, const String& CtrlValue, const TRect& CtrlRect)
{
    // Both are set before any other step, including for clicks that go on to change nothing.
    FAnchorClick = true;
    FCtrlDownId = CtrlID;
    bool AutoHandle = true;
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;

    // A click on a form control always returns from this branch, so the anchor event and link
    // handling below never run for it.
    if (!CtrlID.empty()) {
        // Editable needs goEditing or FEditDisable and a cell that is not read-only; DoCanEditCell
        // may then turn the answer either way.
        bool Editable
            = (GetOptions().Contains(goEditing) || FEditDisable) && !GetReadOnly(StoredColOf(RCol), ShownRowOf(ARow));
        DoCanEditCell(StoredColOf(RCol), ShownRowOf(ARow), Editable);
        if (Editable) {
            // A control still being edited is stopped first, so its value is already in the cell
            // when the text is read just below.
            if (FCtrlEditing)
                StopFormControlEdit();
            String Text = GetCellEx(StoredColOf(RCol), ShownRowOf(ARow));
            // A button changes no text: it records the press at the real column and repaints;
            // ReleaseFormButton clears it.
            if (CtrlType == u"BUTTON") {
                FCtrlXY = TPoint(RCol, ARow);
                FCtrlDown = true;
                RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
            } else if (CtrlType == u"CHECK") {
                // Toggles: a value of TRUE becomes FALSE and any other value becomes TRUE.
                VovHTMLE::SetHTMLControlValue(Text, CtrlID, CtrlValue == u"TRUE" ? u"FALSE" : u"TRUE");
                SetCellEx(StoredColOf(RCol), ShownRowOf(ARow), Text);
            } else if (CtrlType == u"RADIO") {
                // Every radio control in the cell is reset first, then only the clicked one is set
                // to TRUE.
                Text = VovHTMLE::ResetHTMLRadioControls(Text);
                VovHTMLE::SetHTMLControlValue(Text, CtrlID, u"TRUE");
                SetCellEx(StoredColOf(RCol), ShownRowOf(ARow), Text);
            }
            if (OnControlClick)
                InEditHandler([&] { OnControlClick(this, ARow, ACol, CtrlID, CtrlType, CtrlValue); });
            // Called for every control type; it acts only for EDIT, PASSWORD, MASK and COMBO, and
            // does nothing for the others.
            StartFormControlEdit(Text, CtrlType, ARow, RCol, ACol, CtrlRect, CtrlValue, CtrlID);
        }
        return;
    }

    if (OnAnchorClick)
        InEditHandler([&] { OnAnchorClick(this, ARow, ACol, Anchor, AutoHandle); });
    if (!AutoHandle)
        return;
    if (AnsiUpperCase(Anchor).find(u"CELL://") != String::npos) {
        // The reference follows the first seven characters; one that does
        // not parse does nothing (the shell never sees a cell link).
        TPoint Cell;
        if (!VuzEraz::ParseRCReference(StringView(Anchor).substr(7), Cell))
            return;
        // Checked against all rows and all columns, hidden ones included, before any mapping to
        // view.
        if (Cell.Y < 0 || Cell.Y >= TotalRowCount() || Cell.X < 0 || Cell.X >= GetAllColCount())
            return;
        // The link names a stored cell: the jump and the scroll go to its
        // place in view (a hidden column's is where the next one shows).
        const int Row = RealToDisplayRow(StoredRowOf(Cell.Y)).Value;
        // The clamp covers a column mapped past the last shown one: with 5 columns in view such a
        // column would map to 5 and is moved to 4.
        const int Col = std::min(RealToDisplayCol(StoredColOf(Cell.X)).Value, GetColCount() - 1);
        SetRowEx(Row);
        SetCol(Col);
        ScrollInView(ShownColOf(Col), ShownRowOf(Row), spMiddle);
        return;
    }
    // Any other scheme, or an emptied AnchorShellOpen, leaves the click with no effect.
    if (IsOpenableLink(Anchor) && AnchorShellOpen)
        AnchorShellOpen(Anchor);
}

void TDedOzovedUrad::StartFormControlEdit(const String& CellText, const String& CtrlType, int ARow, int RealCol,
    int ACol, const TRect& CtrlRect, const String& CtrlValue, const String& CtrlID)
{
    const TRect& R = CtrlRect;
    TEditStep Step(*this);
    if (CtrlType == u"EDIT" || CtrlType == u"PASSWORD" || CtrlType == u"MASK") {
        if (!FEditControl)
            return;
        FCtrlXY = TPoint(RealCol, ARow);
        FCtrlID = CtrlID;
        FCtrlType = CtrlType;
        FCtrlEditing = true;
        // KeptText is the cell as it was before this edit; CancelFormControlEdit writes it back.
        FFormSession.emplace(*this, TEditSessionKind::FormControl, StoredColOf(RealCol), RealRowIndex(ShownRowOf(ARow)));
        FFormSession->Shown = TGridCoord { ACol, ARow };
        FFormSession->KeptText = GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow));
        NoteEditOpen();
        FEditControl->SetWidth(0);
        // A password control shows '*'; the null character shows the typed text.
        FEditControl->SetPasswordChar(CtrlType == u"PASSWORD" ? u'*' : u'\0');
        FEditControl->SetEditMask(CtrlType == u"MASK" ? VovHTMLE::GetHTMLControlProp(CellText, CtrlID) : String());
        // Focus leaving the edit stops it, which stores the value into the cell's markup.
        FEditControl->OnExit = [this](TObject*) { StopFormControlEdit(); };
        // Detached while the value is loaded, so the load itself calls no FormControlChange and
        // rewrites no cell text.
        FEditControl->OnChange = nullptr;
        FEditControl->SetText(CtrlValue);
        FEditControl->OnChange = [this](TObject*) { FormControlChange(); };
        FEditControl->SetBorderStyle(bsNone);
        // Example: a control rect (10,20,110,44) places the edit at (11,28) with width 96 and
        // height 14.
        FEditControl->SetBounds(R.Left + 1, R.Top + 8, R.Right - R.Left - 4, 14);
        FEditControl->SetMaxLength(VovHTMLE::GetHTMLControlMaxLen(CellText, CtrlID));
        FEditControl->SetParent(this);
        FEditControl->SetVisible(true);
        FEditControl->BringToFront();
        if (FEditControl->CanFocus())
            FEditControl->SetFocus();
        return;
    }
    if (CtrlType == u"COMBO") {
        if (!FComboControl)
            return;
        FCtrlXY = TPoint(RealCol, ARow);
        FCtrlID = CtrlID;
        FCtrlType = CtrlType;
        FCtrlEditing = true;
        FFormSession.emplace(*this, TEditSessionKind::FormControl, StoredColOf(RealCol), RealRowIndex(ShownRowOf(ARow)));
        FFormSession->Shown = TGridCoord { ACol, ARow };
        FFormSession->KeptText = GetCellEx(StoredColOf(RealCol), ShownRowOf(ARow));
        NoteEditOpen();
        FComboControl->SetIsWinXP(FIsWinXP);
        FComboControl->SetWidth(0);
        // Defaults the OnControlComboList handler is given along with the item list; the style and
        // drop count are set from what they hold afterwards.
        bool Edit = true;
        int DropCount = 8;
        FComboControl->SetFlat(false);
        FComboControl->SetBounds(R.Left - 1, R.Top + 4, R.Right - R.Left, FComboControl->GetHeight());
        FComboControl->OnSelect = [this](TObject* Sender) { FormControlComboSelect(Sender); };
        FComboControl->SetParent(this);
        // Cleared on each start, so the only items are those the handler adds.
        FComboControl->GetItems()->Clear();
        if (OnControlComboList)
            InEditHandler([&] {
                OnControlComboList(this, ARow, ACol, CtrlID, CtrlType, CtrlValue, FComboControl->GetItems(), Edit, DropCount);
            });
        FComboControl->SetStyle(Edit ? csDropDown : csDropDownList);
        // The index is set only when the value is a list item, but the value is always loaded as
        // the text.
        const int Index = FComboControl->GetItems()->IndexOf(CtrlValue);
        if (Index >= 0)
            FComboControl->SetItemIndex(Index);
        FComboControl->OnChange = nullptr;
        FComboControl->SetText(CtrlValue);
        FComboControl->OnChange = [this](TObject*) { FormControlChange(); };
        FComboControl->SetDropDownCount(DropCount);
        // Closing the drop-down ends the edit, whether or not an item was picked.
        FComboControl->OnCloseUp = [this](TObject*) { StopFormControlEdit(); };
        // Example: item height 16 with DropCount 8 gives a height of 160.
        FComboControl->SetHeight(FComboControl->GetItemHeight() * (DropCount + 2));
        FComboControl->SetMaxLength(VovHTMLE::GetHTMLControlMaxLen(CellText, CtrlID));
        FComboControl->HookEditChild();
        FComboControl->SetVisible(true);
        FComboControl->SetDroppedDown(true);
        if (FComboControl->CanFocus())
            FComboControl->SetFocus();
    }
}

void TDedOzovedUrad::FormControlComboSelect(TObject* /*Sender*/)
{
    if (!OnControlComboSelect || !FComboControl)
        return;
    const int Index = FComboControl->GetItemIndex();
    const String Item = Index >= 0 && Index < FComboControl->GetItems()->GetCount()
        ? FComboControl->GetItems()->GetStrings(Index)
        : String();
    InEditHandler([&] { OnControlComboSelect(this, FCtrlXY.Y, FCtrlXY.X, Index, FCtrlID, Item); });
}

// FCtrlXY holds the real column, so it is mapped back to its place in view before the repaint.
void TDedOzovedUrad::ReleaseFormButton()
{
    if (!FCtrlDown)
        return;
    FCtrlDown = false;
    RepaintCell(RealToDisplayCol(StoredColOf(FCtrlXY.X)), ShownRowOf(FCtrlXY.Y));
}

// Each change of the control's text is written at once into the cell's markup, through
// SetHTMLControlValue, under the control's ID.
void TDedOzovedUrad::FormControlChange()
{
    if (!FCtrlEditing)
        return;
    TWinControl* Control = FCtrlType == u"COMBO" ? static_cast<TWinControl*>(FComboControl) : FEditControl;
    if (!Control || !Control->GetVisible())
        return;
    TEditStep Step(*this);
    String Text = GetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y));
    VovHTMLE::SetHTMLControlValue(Text, FCtrlID, Control->GetText());
    SetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y), Text);
}

void TDedOzovedUrad::StopFormControlEdit()
{
    // FCtrlEditing is cleared before the control is hidden, so an OnExit or close-up raised by
    // hiding finds the edit ended and returns.
    if (!FCtrlEditing)
        return;
    TEditStep Step(*this);
    FCtrlEditing = false;
    TWinControl* Control = FCtrlType == u"COMBO" ? static_cast<TWinControl*>(FComboControl) : FEditControl;
    // Read before the control is hidden; focus goes back to the grid only when the editor held it.
    const bool HadFocus = EditorHasFocus();
    String Value;
    if (Control) {
        // The combo's and the edit's own text, not the control's caption.
        Value = Control == FComboControl ? FComboControl->GetText() : FEditControl->GetText();
        String Text = GetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y));
        VovHTMLE::SetHTMLControlValue(Text, FCtrlID, Value);
        SetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y), Text);
        Control->SetVisible(false);
    }
    FFormSession.reset();
    if (HadFocus)
        TakeFocusFromHiddenEditor();
    // Called directly, not through InEditHandler; FCtrlType is cleared only afterwards, so the
    // handler is still given the type.
    if (OnControlEditDone)
        OnControlEditDone(this, FCtrlXY.Y, FCtrlXY.X, FCtrlID, FCtrlType, Value);
    FCtrlType = String();
}

void TDedOzovedUrad::CancelFormControlEdit()
{
    if (!FCtrlEditing || !FFormSession)
        return;
    TEditStep Step(*this);
    // Ended first: the combo's close-up below stores nothing.
    FCtrlEditing = false;
    TWinControl* Control = FCtrlType == u"COMBO" ? static_cast<TWinControl*>(FComboControl) : FEditControl;
    // The cell is restored only when its text differs from the kept one, and the value reported is
    // the one read from that kept text.
    if (FComboControl && Control == FComboControl && FComboControl->GetDroppedDown())
        FComboControl->SetDroppedDown(false);
    const String Kept = FFormSession->KeptText;
    if (GetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y)) != Kept)
        SetCellEx(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y), Kept);
    if (Control)
        Control->SetVisible(false);
    FFormSession.reset();
    if (CanFocus())
        SetFocus();
    String Value;
    VovHTMLE::GetHTMLControlValue(Kept, FCtrlID, Value);
    if (OnControlEditDone)
        OnControlEditDone(this, FCtrlXY.Y, FCtrlXY.X, FCtrlID, FCtrlType, Value);
    FCtrlType = String();
}

// With no further control in the cell, focus just returns to the grid.
void TDedOzovedUrad::FocusNextHTMLControl(int ACol, int ARow, const String& ControlID)
{
    const int RCol = DisplayToRealCol(ShownColOf(ACol)).Value;
    const String Text = GetCellEx(StoredColOf(RCol), ShownRowOf(ARow));
    const String Next = VovHTMLE::NextHTMLControlID(Text, ControlID);
    if (Next.empty()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    // The control's place as the cell paints it; one on a line the cell
    // has no room for is not there to edit. A text that names form controls
    // is placed as mini-HTML even where the grid shows markup as it is, as
    // the key that asked for the control does.
    TMarkupLayout L;
    TMarkupHit Hit;
    bool Found = false;
    {
        // The guard holds FEnableHTML true only for the layout and hit test in this block.
        GridGuards::TValueGuard<bool> Markup(FEnableHTML, true);
        Found = CellMarkupLayout(ACol, ARow, L) && MarkupHitTest(L, -1, -1, Hit, Next) && !Hit.ControlType.empty();
    }
    if (!Found) {
        if (CanFocus())
            SetFocus();
        return;
    }
    StartFormControlEdit(Text, Hit.ControlType, ARow, RCol, ACol, Hit.ControlRect, Hit.ControlValue, Next);
}

void TDedOzovedUrad::FormControlKey(bool Tab)
{
    // The ID and place of the ended control are copied before the stop, and the next step uses
    // these copies.
    const String ID = FCtrlID;
    const TPoint XY = FCtrlXY;
    StopFormControlEdit();
    if (!Tab) {
        if (CanFocus())
            SetFocus();
        return;
    }
    const int ACol = RealToDisplayCol(StoredColOf(XY.X)).Value;
    // With automatic advance the key moves to the next cell instead of to the next control in the
    // same cell.
    if (FNavigation->GetAdvanceAuto()) {
        if (CanFocus())
            SetFocus();
        MoveToNextCell(ShownColOf(ACol), ShownRowOf(XY.Y), true, false, true, false, true);
        return;
    }
    FocusNextHTMLControl(ACol, XY.Y, ID);
}
