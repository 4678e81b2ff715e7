// The open edits as sessions (GridEditSession.h): where each begins, what
// ends it and what leaves it open, how it follows its cell through what a
// handler of its own changes, and the "GridEditDone" messages an ended edit
// leaves queued.
//
// What ends an open edit, of any kind, first: a change that would move,
// hide or remove the cell typed in (the lines' and the counts' changes, a
// program's focus move: EditsChanging; a merge or split over the cell:
// EditedAreaChanging), and the members whose steps begin by ending it
// (EndOpenEdit). A write of a cell's text ends nothing: a program's write
// of the cell typed in becomes the text the edit began with, so Esc leaves
// it and Enter stores what was typed over it (EditedCellWriting).

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "grid/core/editors/LumRichEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

// ---- beginning and ending ----

void TDedOzovedUrad::BeginCellSession()
{
    FCellSession.emplace(*this, TEditSessionKind::Cell, DisplayToRealCol(ShownColOf(GetCol())),
        RealRowIndex(ShownRowOf(GetRow())));
    NoteCellSessionPlace(TGridCoord { GetCol(), GetRow() });
    FEditCancelled = false;
    ++FCellSessionCount;
    NoteEditOpen();
}

void TDedOzovedUrad::NoteCellSessionPlace(TGridCoord Shown)
{
    FCellSessionShown = Shown;
    const TStoredCell Base = BaseCell(DisplayToRealCol(ShownColOf(Shown.X)), ShownRowOf(Shown.Y));
    FCellSessionBase = TGridCoord { Base.Col.Value, Base.Row.Value };
}

TGridEditSession& TDedOzovedUrad::CellSession()
{
    if (!FCellSession)
        BeginCellSession();
    return *FCellSession;
}

void TDedOzovedUrad::EndSessionsThatEnded()
{
    if (FCellSession && !EditMode && !GetEditorMode())
        FCellSession.reset();
    if (FFixedSession && !(EditTrans && EditTrans->GetVisible()) && !(ComboTrans && ComboTrans->GetVisible()))
        FFixedSession.reset();
    if (FFormSession && !FCtrlEditing)
        FFormSession.reset();
}

bool TDedOzovedUrad::AnyEditOpen()
{
    return EditMode || GetEditorMode() || FCtrlEditing || (EditTrans && EditTrans->GetVisible())
        || (ComboTrans && ComboTrans->GetVisible());
}

void TDedOzovedUrad::EndOpenEdit()
{
    if (!AnyEditOpen() || InEditStep())
        return;
    EndEdits();
}

void TDedOzovedUrad::EditsChanging(bool Lines)
{
    if (TBaseGrid::IsDestroying())
        return;
    if (!AnyEditOpen()) {
        EndSessionsThatEnded();
        m_guardEdits = false;
        return;
    }
    if (InEditStep()) {
        // A handler of the edit changed the grid under it: the edit looks
        // for its cell once the handler is done.
        if (Lines || FEditHandlers > 0)
            for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession })
                if (*Session)
                    (*Session)->Displaced = true;
        return;
    }
    EndEdits();
}

void TDedOzovedUrad::EditedCellWriting(int ACol, int ARow, const String& Value)
{
    if (!FCellSession && !FFormSession) {
        if (!FFixedSession && !AnyEditOpen())
            m_guardEdits = false;
        return;
    }
    // Other cells first, at the cost of a comparison: a program may fill
    // many while the user types. The edit's own writes (the cell following
    // the typing, the store) are made inside its steps.
    if (FCellSession && ACol == FCellSessionBase.X && ARow == FCellSessionBase.Y && !InEditStep()
        && !TBaseGrid::IsDestroying()) {
        // The program's text is the cell's text from now on: what a cancel
        // gives back and what the edit's undo entry takes back to.
        FCellCache = Value;
        FOldCellText = Value;
    }
    if (FFormSession && !InEditStep() && !TBaseGrid::IsDestroying()) {
        const TStoredCell Base = BaseCell(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y));
        if (ACol == Base.Col.Value && ARow == Base.Row.Value)
            FFormSession->KeptText = Value;
    }
}

void TDedOzovedUrad::EditedAreaChanging(TRealCol Left, TRealRow Top, TRealCol Right, TRealRow Bottom)
{
    if (TBaseGrid::IsDestroying() || !AnyEditOpen())
        return;
    for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession }) {
        if (!*Session)
            continue;
        const std::optional<TStoredRowCell> Cell = (*Session)->Place();
        if (!Cell)
            continue;
        // The cell typed in, or the base of the area it lies in.
        const TStoredRowCell Base = StoredBaseOf(Cell->Col, Cell->Row);
        for (const TStoredRowCell& C : { *Cell, Base })
            if (C.Col >= Left && C.Col <= Right && C.Row >= Top && C.Row <= Bottom) {
                if (InEditStep())
                    (*Session)->Displaced = true;
                else
                    EndEdits();
                return;
            }
    }
}

void TDedOzovedUrad::EndEditOfCell(TRealCol Col, TRealRow Row)
{
    if (!AnyEditOpen() || InEditStep())
        return;
    const TStoredRowCell Asked { Col, Row };
    for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession }) {
        if (!*Session)
            continue;
        const std::optional<TStoredRowCell> Cell = (*Session)->Place();
        if (Cell && (*Cell == Asked || StoredBaseOf(Cell->Col, Cell->Row) == Asked)) {
            EndEdits();
            return;
        }
    }
}

void TDedOzovedUrad::EndEdits()
{
    // A grid being destroyed fires nothing into a form that may be half
    // gone: its edit goes with it unstored.
    if (TBaseGrid::IsDestroying())
        return;
    TEditStep Step(*this);
    const bool Open = AnyEditOpen();
    // The edit ends as it would have before the change began: the change's
    // own passes through the cell query do not pass its validation by.
    TValueGuard Forced(FForceSel, false);
    TValueGuard Blocked(FBlockCellChanging, false);
    if (EditMode || GetEditorMode()) {
        HideInplaceEdit();
        // A refused text gave the cell its old text back and opened the
        // editor on it again: the grid changes under it, so it closes
        // without asking again, keeping that text.
        if (EditMode) {
            MarkEditCancelled();
            HideInplaceEdit();
        }
    }
    if ((EditTrans && EditTrans->GetVisible()) || (ComboTrans && ComboTrans->GetVisible())) {
        if (ComboTrans && ComboTrans->GetDroppedDown())
            ComboTrans->SetDroppedDown(false);
        // A filter edit row's condition is taken and its filter runs now,
        // before the change: as if the user had ended the edit just before
        // the program's call.
        StopFixedCellEdit();
        // Refused, the text stays in its editor, which the change would
        // leave over another cell: it goes, the cell keeping its text.
        CancelFixedCellEdit();
    }
    if (FCtrlEditing) {
        if (FComboControl && FComboControl->GetDroppedDown())
            FComboControl->SetDroppedDown(false);
        StopFormControlEdit();
    }
    SettleQueuedEditMessages(Open);
    EndSessionsThatEnded();
    if (!AnyEditOpen())
        m_guardEdits = false;
}

void TDedOzovedUrad::SettleQueuedEditMessages(bool EditEnded)
{
    if (!EditEnded || !HandleAllocated())
        return;
    FInvalidSel = false;
    const TGridUnitRegistrations& Unit = GridUnit();
    MSG Queued;
    for (UINT Dropped : { Unit.WM_GRIDEDITINVALID, Unit.WM_GRIDEDITSHOW })
        while (PeekMessage(Queued, GetHandle(), Dropped, Dropped, PM_REMOVE)) { }
}

bool TDedOzovedUrad::InEditStep()
{
    return FEditSteps > 0 || FEditHandlers > 0 || FIsEditHiding || FValidating || FBlockKill
        || EditorHandlesMessage();
}

// ---- the editors' windows ----

bool TDedOzovedUrad::IsOwnEditor(TWinControl* Control)
{
    if (!Control)
        return false;
    for (TWinControl* Editor : { static_cast<TWinControl*>(GetInplaceEditor()), static_cast<TWinControl*>(EditTrans),
             static_cast<TWinControl*>(ComboTrans), static_cast<TWinControl*>(FEditControl),
             static_cast<TWinControl*>(FComboControl), static_cast<TWinControl*>(FInplaceRichEdit), FEditCombo,
             FEditSpin, FEditDate, FEditDateTime, FEditBtn, FUnitEditBtn, FEditCheck, FGridButton })
        if (Control == Editor)
            return true;
    for (const auto& [Kind, Editor] : FDropDownEditors)
        if (Control == Editor)
            return true;
    return FEditLink && Control == FEditLink->GetEditControl();
}

bool TDedOzovedUrad::IsEditorWindow(HWND Window)
{
    // A window inside an editor (a combo's edit field), or a pop-up an
    // editor owns (a drop-down's list), is the editor's.
    for (TWinControl* C = TWinControl::FindControl(Window); C && C != this;) {
        if (IsOwnEditor(C))
            return true;
        TWinControl* Up = C->GetParent();
        C = Up ? Up : dynamic_cast<TWinControl*>(C->GetOwner());
    }
    return false;
}

bool TDedOzovedUrad::EditorHandlesMessage()
{
    for (HWND Window : TWinControl::MessagesUnderWay())
        if (IsEditorWindow(Window))
            return true;
    return false;
}

TWinControl* TDedOzovedUrad::EditorControlOf(TEditorType Kind)
{
    switch (Kind) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: return FEditSpin;
    case edComboEdit:
    case edComboList: return FEditCombo;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edMaskEditBtn: return FEditBtn;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn: return FUnitEditBtn;
    case edCheckBox:
    case edDataCheckBox: return FEditCheck;
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: return FEditDate;
    case edDateTimeEdit: return FEditDateTime;
    case edButton: return FGridButton;
    case edRichEdit: return FInplaceRichEdit;
    case edCustom: return FEditLink ? FEditLink->GetEditControl() : nullptr;
    default:
        for (const auto& [Editor, Control] : FDropDownEditors)
            if (Editor == Kind)
                return Control;
        return nullptr;
    }
}

void TDedOzovedUrad::CloseEditorWindows(TWinControl* Control)
{
    if (!Control)
        return;
    TValueGuard Closing(FClosingEditorWindows, true);
    if (auto* DropDown = dynamic_cast<IGridDropDownControl*>(Control)) {
        if (DropDown->DroppedDown()) {
            const bool Had = Control->Focused();
            DropDown->CloseDropDown(true);
            // The list gives the focus back to its editor as it closes,
            // which the end then hides: the grid takes it.
            if (!Had && Control->Focused() && CanFocus())
                SetFocus();
        }
    } else if (auto* Picker = dynamic_cast<TDateTimePicker*>(Control)) {
        if (Picker->GetDroppedDown() && Picker->HandleAllocated())
            SendMessage(Picker->GetHandle(), DTM_CLOSEMONTHCAL, 0, 0);
    } else if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control)) {
        if (Combo->GetDroppedDown())
            Combo->SetDroppedDown(false);
    }
    if (FEditLink && Control == FEditLink->GetEditControl() && FEditLink->GetEditStyle() == esPopup)
        if (TForm* Form = FEditLink->GetPopupForm(); Form && Form->GetVisible())
            Form->SetVisible(false);
}

bool TDedOzovedUrad::EditorHasFocus()
{
    const HWND Focus = ::GetFocus();
    return Focus && IsEditorWindow(Focus);
}

void TDedOzovedUrad::TakeFocusFromHiddenEditor()
{
    const HWND Focus = ::GetFocus();
    if (Focus && !(IsEditorWindow(Focus) && (!IsWindowVisible(Focus) || !IsWindowEnabled(Focus))))
        return;
    if (!GetParent() || !CanFocus() || TBaseGrid::IsDestroying())
        return;
    // AlwaysEdit would open an editor as the grid takes the focus, inside
    // the end of the one it takes it from.
    const bool AlwaysEdit = FNavigation->GetAlwaysEdit();
    FNavigation->SetAlwaysEdit(false);
    SetFocus();
    FNavigation->SetAlwaysEdit(AlwaysEdit);
}

bool TDedOzovedUrad::EditOpenIn(TWinControl* Editor)
{
    if (!Editor || !EditMode || !FCellSession)
        return false;
    return Editor == EditCtrl || Editor == EditorControlOf(EditControl);
}

// ---- the cell typed in ----

bool TDedOzovedUrad::EditedShownCell(TDisplayCol& Col, TDisplayRow& Row)
{
    if (!FCellSession || !(EditMode || GetEditorMode()))
        return false;
    const std::optional<TStoredRowCell> Cell = FCellSession->Place();
    if (!Cell || IsHiddenColumn(Cell->Col))
        return false;
    const int Shown = ViewRowOf(Cell->Row);
    if (Shown < 0)
        return false;
    Col = RealToDisplayCol(Cell->Col);
    Row = ShownRowOf(Shown);
    return true;
}

String TDedOzovedUrad::GetEditedCell()
{
    TDisplayCol Col;
    TDisplayRow Row;
    if (!EditedShownCell(Col, Row))
        return GetCurrentCell();
    const TStoredCell Base = BaseCell(DisplayToRealCol(Col), Row);
    return FVirtualEdit ? GetCellEx(Base.Col, Base.Row) : String(GetBaseGridCell(Base.Col, Base.Row));
}

void TDedOzovedUrad::SetEditedCell(const String& Value)
{
    TDisplayCol Col;
    TDisplayRow Row;
    if (EditedShownCell(Col, Row)) {
        const TStoredCell Base = BaseCell(DisplayToRealCol(Col), Row);
        SetCellEx(Base.Col, Base.Row, Value);
    } else if (!FCellSession) {
        SetCurrentCell(Value);
    } else if (const std::optional<TStoredRowCell> Cell = FCellSession->Place()) {
        SetStoredRowCell(Cell->Col, Cell->Row, Value, false);
    }
}

// ---- following the cell through a handler's changes ----

void TDedOzovedUrad::SettleEditSessions()
{
    if (TBaseGrid::IsDestroying())
        return;
    if (FCellSession && FCellSession->Displaced) {
        FCellSession->Displaced = false;
        if (!EditMode && !GetEditorMode()) {
            FCellSession.reset();
        } else {
            const TGridCoord Was = FCellSessionShown;
            TDisplayCol Col;
            TDisplayRow Row;
            const bool Shown = EditedShownCell(Col, Row);
            const TGridCoord Focus { GetCol(), GetRow() };
            // The focus stayed where it was, or went along with the cell:
            // the edit goes on where its cell stands now.
            const bool FocusKept = (Focus.X == Was.X && Focus.Y == Was.Y)
                || (Shown && Focus.X == Col.Value && Focus.Y == Row.Value);
            if (Shown && FocusKept && GetRowHeights(Row.Value) > 0 && GetColWidths(Col.Value) > 0) {
                FollowEditedCell(Was, Col, Row);
            } else if (Shown) {
                // The handler moved the focus elsewhere, or the cell's line
                // lost its size: the edit ends into its cell.
                NoteCellSessionPlace(TGridCoord { Col.Value, Row.Value });
                EndEdits();
            } else {
                EndCellEditOutOfView(FCellSession->Place());
            }
        }
    }
    for (std::optional<TGridEditSession>* Session : { &FFixedSession, &FFormSession }) {
        if (!*Session || !(*Session)->Displaced)
            continue;
        (*Session)->Displaced = false;
        const std::optional<TStoredRowCell> Cell = (*Session)->Place();
        const int Shown = Cell && !IsHiddenColumn(Cell->Col) ? ViewRowOf(Cell->Row) : -1;
        if (Session == &FFormSession) {
            if (Shown >= 0) {
                FCtrlXY = TPoint(Cell->Col.Value, Shown);
            } else {
                // The form control's cell left the view: its edit ends
                // where the control's value cannot be written.
                FCtrlEditing = false;
                for (TWinControl* Control :
                    { static_cast<TWinControl*>(FEditControl), static_cast<TWinControl*>(FComboControl) })
                    if (Control)
                        Control->SetVisible(false);
                FFormSession.reset();
            }
            continue;
        }
        const TRect Old = CellRect(ShownColOf(FFixedColEdit), ShownRowOf(FFixedRowEdit));
        for (TWinControl* Editor : { static_cast<TWinControl*>(EditTrans), static_cast<TWinControl*>(ComboTrans) }) {
            if (!Editor || !Editor->GetVisible())
                continue;
            if (Shown < 0) {
                // Out of view or gone: what was typed goes to the header's
                // record where it stands, the editor closes.
                if (Cell)
                    SetStoredRowCell(Cell->Col, Cell->Row, Editor->GetText(), false);
                Editor->SetVisible(false);
                continue;
            }
            if (Editor == EditTrans) {
                EditTrans->SetCol(Cell->Col.Value);
                EditTrans->SetRow(Shown);
            } else {
                ComboTrans->SetCol(Cell->Col.Value);
                ComboTrans->SetRow(Shown);
            }
            // The editor keeps its place inside the cell.
            const TRect New = CellRect(RealToDisplayCol(Cell->Col), ShownRowOf(Shown));
            Editor->SetBounds(Editor->GetLeft() + New.Left - Old.Left, Editor->GetTop() + New.Top - Old.Top,
                Editor->GetWidth(), Editor->GetHeight());
        }
        if (Shown >= 0) {
            FFixedColEdit = RealToDisplayCol(Cell->Col).Value;
            FFixedRowEdit = Shown;
        }
        EndSessionsThatEnded();
    }
}

void TDedOzovedUrad::FollowEditedCell(TGridCoord Was, TDisplayCol Col, TDisplayRow Row)
{
    const TGridCoord Now { Col.Value, Row.Value };
    if (FCellSessionShown.X == Was.X && FCellSessionShown.Y == Was.Y)
        NoteCellSessionPlace(Now);
    if (Was.X == Now.X && Was.Y == Now.Y)
        return;
    if (m_current.X == Was.X && m_current.Y == Was.Y) {
        if (m_anchor.X == m_current.X && m_anchor.Y == m_current.Y)
            m_anchor = Now;
        m_current = Now;
    }
    if (m_editCol >= 0) {
        m_editCol = Now.X;
        m_editRow = Now.Y;
    }
    if (FOldCol == Was.X && FOldRow == Was.Y) {
        FOldCol = Now.X;
        FOldRow = Now.Y;
    }
    if (TLumInplaceEdit* Edit = GetNormalEdit())
        Edit->SetEditCell(Now.X, DisplayToRealCol(Col).Value, Now.Y);
    const TRect R = CellRect(Col, Row);
    if (TInplaceEdit* Edit = GetInplaceEditor(); Edit && Edit->GetVisible())
        Edit->UpdateLoc(R);
    if (TWinControl* Control = EditorControlOf(EditControl); Control && Control->GetVisible())
        Control->SetBounds(R.Left, R.Top, Control->GetWidth(), Control->GetHeight());
    Invalidate();
}

bool TDedOzovedUrad::EditorValueText(String& Text)
{
    TWinControl* Control = EditorControlOf(EditControl);
    if (!Control)
        return false;
    switch (EditControl) {
    case edCheckBox:
    case edDataCheckBox:
        if (auto* Box = dynamic_cast<TCustomCheckBox*>(Control)) {
            Text = Box->GetChecked() ? GetCheckTrue() : GetCheckFalse();
            return true;
        }
        return false;
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit:
        if (auto* Picker = dynamic_cast<TDateTimePicker*>(Control)) {
            Text = DatePickerCellText(*Picker);
            return true;
        }
        return false;
    case edDateTimeEdit:
        if (auto* Picker = dynamic_cast<IGridDateTimePicker*>(Control)) {
            Text = Picker->PickerChecked() ? GridDateTimeEditing::CellText(Picker->PickerDateTime()) : String();
            return true;
        }
        return false;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn:
        if (auto* Unit = dynamic_cast<TVovUnitEditBtn*>(Control)) {
            Text = Unit->GetTextAndUnit();
            return true;
        }
        break;
    case edRichEdit:
        Text = RichToString(FInplaceRichEdit);
        return true;
    case edCustom:
        Text = FEditLink->GetEditorValue();
        return true;
    case edButton:
        return false;
    default:
        break;
    }
    if (auto* DropDown = dynamic_cast<IGridDropDownControl*>(Control))
        return DropDown->StoredText(Text);
    Text = Control->GetText();
    return true;
}

void TDedOzovedUrad::EndCellEditOutOfView(std::optional<TStoredRowCell> Cell)
{
    TEditStep Step(*this);
    TValueGuard Hiding(FIsEditHiding, true);
    String Text;
    bool HasText = false;
    TWinControl* Control = EditorControlOf(EditControl);
    if (IsTextEditorKind(EditControl)) {
        if (TInplaceEdit* Edit = GetInplaceEditor(); Edit && Edit->GetVisible()) {
            Text = Edit->GetText();
            HasText = true;
            // The platform's hide would write the text where the editor
            // stood: another record now.
            m_editCol = m_editRow = -1;
            Edit->Hide();
        }
        HideEditor();
    } else {
        CloseEditorWindows(Control);
        HasText = EditorValueText(Text);
        if (Control) {
            Control->SetEnabled(false);
            Control->SetVisible(false);
        }
        if (FEditLink && EditControl == edCustom)
            FEditLink->RestoreWinProc();
    }
    // Cancelled, the cell gets back the text the edit kept, not the editor's.
    if (std::exchange(FEditCancelled, false)) {
        Text = FCellCache;
        HasText = true;
    }
    if (Cell && HasText) {
        SetStoredRowCell(Cell->Col, Cell->Row, Text, false);
        // A validation that ran registered the change already.
        if (FEditing && Text != FOldCellText && GetUndoRedo())
            GetUndoRedo()->RegisterChange(Cell->Col, Cell->Row, FOldCellText, Text, ukText);
    }
    if (FFocusHelper->GetEnabled())
        HideFocusWindow();
    EditCtrl = nullptr;
    EditMode = false;
    FEditing = false;
    FEditActive = false;
    FSpecialEditor = false;
    FShowEditProcess = false;
    FCellSession.reset();
    if (GetParent() && CanFocus() && Control && Control->Focused())
        SetFocus();
}

// ---- "GridEditDone" ----

void TDedOzovedUrad::PostEditDone(int ACol, int ARow, bool ShownCol)
{
    if (!HandleAllocated())
        return;
    const TRealCol Col = ShownCol ? DisplayToRealCol(ShownColOf(ACol)) : StoredColOf(ACol);
    const TRealRow Row = RealRowIndex(ShownRowOf(ARow));
    FPendingEditDone.push_back(TPendingEditDone { UndoColTag(Col), UndoRowTag(Row), Col, Row, ShownCol });
    PostMessage(GetHandle(), GridUnit().WM_GRIDEDITDONE, WPARAM(ACol), LPARAM(ARow));
}

bool TDedOzovedUrad::TakeEditDonePlace(int& ACol, int& ARow)
{
    if (FPendingEditDone.empty())
        return true;
    const TPendingEditDone Done = FPendingEditDone.front();
    FPendingEditDone.erase(FPendingEditDone.begin());
    if (Done.RowTag == 0 || Done.ColTag == 0)
        return true;
    const std::optional<TRealRow> Row
        = UndoRowTagAt(Done.Row) == Done.RowTag ? std::optional<TRealRow>(Done.Row) : RowOfUndoTag(Done.RowTag);
    const std::optional<TRealCol> Col
        = UndoColTagAt(Done.Col) == Done.ColTag ? std::optional<TRealCol>(Done.Col) : ColOfUndoTag(Done.ColTag);
    const int Shown = Row ? ViewRowOf(*Row) : -1;
    if (Shown < 0 || !Col || (Done.ShownCol && IsHiddenColumn(*Col)))
        return false;
    ARow = Shown;
    ACol = Done.ShownCol ? RealToDisplayCol(*Col).Value : Col->Value;
    return true;
}
