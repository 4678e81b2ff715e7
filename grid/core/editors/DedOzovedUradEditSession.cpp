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
#include "richtext/MiniHTML.h"

using GridGuards::TValueGuard;

// ---- beginning and ending ----

void TDedOzovedUrad::BeginCellSession()
{
    FCellSession.emplace(*this, TEditSessionKind::Cell, DisplayToRealCol(ShownColOf(GetCol())),
        RealRowIndex(ShownRowOf(GetRow())));
    NoteCellSessionPlace(TGridCoord { GetCol(), GetRow() });
    FEditCancelled = false;
    // Nothing changed yet: an editor control notes its own start; the text
    // editor's typed start reaches it as a key.
    FEditorChanged = FEditKeepsCell = FEditHandlerWrote = false;
    FEditUndoEntry = FSessionUndoEntry = -1;
    FEditMarkedRow = 0;
    const std::optional<TStoredRowCell> Cell = FCellSession->Place();
    FCellSessionCovered = Cell && !(StoredBaseOf(Cell->Col, Cell->Row) == *Cell);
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

void TDedOzovedUrad::DropCellSession()
{
    // A typed start belongs to the edit it opened: an editor opened after
    // that edit ended starts from its cell's text.
    const bool Gone = FCellSession && !FCellSession->Place();
    FCellSession.reset();
    FStartEditChar = 0;
    FEditKeepsCell = false;
    // An entry registered and never stored is the ending edit's own; one
    // its store kept may since have been ended by anything the user or a
    // program did after it, and stays.
    WithdrawEntryOfGoneCell(std::exchange(FEditUndoEntry, -1));
    FSessionUndoEntry = -1;
    // The record went (its row, or its field: a grouping takes the column
    // away): nothing of the edit is in it, and a row its validation marked
    // ahead of the store is not left marked for a store that never was.
    if (const int Tag = std::exchange(FEditMarkedRow, 0); Tag && Gone)
        if (const std::optional<TRealRow> Row = RowOfUndoTag(Tag))
            SetRowModified(*Row, false);
}

void TDedOzovedUrad::EndSessionsThatEnded()
{
    // While the end stores, its session holds (the editor is off by then):
    // a handler the store fires may yet take the record away, and what the
    // edit registered goes with it once that is known.
    if (FCellSession && !EditMode && !GetEditorMode() && !FIsEditHiding)
        DropCellSession();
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

void TDedOzovedUrad::EditsChanging(bool Lines, bool Opens)
{
    // Opened here, the change is counted once this call is done (EditsChanged
    // counts it off).
    const bool Outermost = Opens && FEditsChangeDepth == 0;
    struct TCountOpen {
        int& Depth;
        bool Opens;
        ~TCountOpen()
        {
            if (Opens)
                ++Depth;
        }
    } CountOpen { FEditsChangeDepth, Opens };
    if (Outermost)
        FFocusAtChange = TGridCoord { GetCol(), GetRow() };
    if (TBaseGrid::IsDestroying())
        return;
    if (!AnyEditOpen()) {
        EndSessionsThatEnded();
        m_guardEdits = false;
        return;
    }
    // The focus moved by itself, not by one of the grid's members: the
    // program's own move (Row, Col, FocusCell, ...).
    const bool OwnFocusMove = !Lines && Outermost;
    if (InEditStep()) {
        // A handler of the edit changed the grid under it: the edit looks
        // for its cell once the handler is done.
        if (Lines || FEditHandlers > 0) {
            for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession })
                if (*Session)
                    (*Session)->Displaced = true;
            if (OwnFocusMove)
                FHandlerMovedFocus = true;
        }
        return;
    }
    // The platform's editor mode on a line without size, with no edit of
    // ours (CanShowInplaceEdit): any change ends it.
    if (!EditMode && !FCellSession && GetEditorMode())
        HideEditor();
    // The focus leaves the cell typed in: its edit ends first, as the
    // user's own move ends it. A header's or a form control's edit stays.
    if (OwnFocusMove) {
        if (FCellSession || EditMode || GetEditorMode())
            EndEdits(kCellEdit);
        return;
    }
    for (std::optional<TGridEditSession>* Session : { &FCellSession, &FFixedSession, &FFormSession })
        if (*Session)
            (*Session)->Displaced = true;
}

void TDedOzovedUrad::EditsChanged()
{
    if (FEditsChangeDepth > 0)
        --FEditsChangeDepth;
    if (FEditsChangeDepth > 0 || TBaseGrid::IsDestroying() || InEditStep())
        return;
    SettleEditSessions(false);
}

bool TDedOzovedUrad::WriteFromOutsideEdit() { return !InEditStep() || (FEditorOpening && FEditHandlers > 0); }

void TDedOzovedUrad::EditedCellWriting(int ACol, int ARow, const String& Value)
{
    if (!FCellSession && !FFormSession) {
        if (!FFixedSession && !AnyEditOpen())
            m_guardEdits = false;
        return;
    }
    // Other cells first, at the cost of a comparison: a program may fill
    // many while the user types. Only a write from outside the edit gives
    // it a new text to begin with: its own writes (the cell following the
    // typing, the store) and those of its handlers (a change notification's,
    // a validation's, the store's OnSetEditText) run inside its steps, and
    // a change under way writes rows whose places the cell's may be until
    // it is done. A handler the opening fires before the editor holds the
    // value writes the text the edit then begins with.
    const bool Program = WriteFromOutsideEdit();
    if (FCellSession && ACol == FCellSessionBase.X && ARow == FCellSessionBase.Y && !TBaseGrid::IsDestroying()
        && !HoldsEditor()) {
        // The program's text is the cell's text from now on; a handler's
        // is undone by an end that stores nothing.
        if (Program)
            EditBeginsWith(Value);
        else
            FEditHandlerWrote = true;
    }
    if (FFormSession && Program && !TBaseGrid::IsDestroying()) {
        const TStoredCell Base = BaseCell(StoredColOf(FCtrlXY.X), ShownRowOf(FCtrlXY.Y));
        if (ACol == Base.Col.Value && ARow == Base.Row.Value)
            FFormSession->KeptText = Value;
    }
}

TUndoRedoItem* TDedOzovedUrad::UndoEntryOfCell(int Entry, TRealCol Col, TRealRow Row)
{
    TUndoRedoItem* Item = GetUndoRedo() ? GetUndoRedo()->EntryByID(Entry) : nullptr;
    return Item && Item->GetColTag() == UndoColTagAt(Col) && Item->GetRowTag() == UndoRowTagAt(Row) ? Item : nullptr;
}

bool TDedOzovedUrad::UndoEntryCellGone(const TUndoRedoItem& Item)
{
    // An entry ended with its column (a grouping takes the column's texts
    // into the headers) names lines no grid has: gone as well.
    return (Item.GetColTag() != 0 && !ColOfUndoTag(Item.GetColTag()))
        || (Item.GetRowTag() != 0 && !RowOfUndoTag(Item.GetRowTag()));
}

void TDedOzovedUrad::WithdrawEntryOfGoneCell(int Entry)
{
    // A handler fired on the edit's way to its end took the record away: a
    // list's close-up at Enter, before the store (the validation had
    // registered the text) or as the editor goes after it. Nothing of the
    // edit is left in a record, and an undo would spend a step on a cell
    // that is nowhere. Where the record still is, the entry stays.
    TRirEvozUndoRedo* Undo = Entry >= 0 ? GetUndoRedo() : nullptr;
    if (const TUndoRedoItem* Item = Undo ? Undo->EntryByID(Entry) : nullptr; Item && UndoEntryCellGone(*Item))
        Undo->WithdrawEntry(Entry);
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

void TDedOzovedUrad::EndEditReadIn(TRealCol From, TRealCol To)
{
    if (!FCellSession || !(EditMode || GetEditorMode()) || InEditStep())
        return;
    const std::optional<TStoredRowCell> Cell = FCellSession->Place();
    if (!Cell)
        return;
    const TRealCol Base = StoredBaseOf(Cell->Col, Cell->Row).Col;
    if ((Cell->Col >= From && Cell->Col <= To) || (Base >= From && Base <= To))
        EndEdits(kCellEdit);
}

void TDedOzovedUrad::EditedCellGiven(TRealCol Col, TRealRow Row, const String& Value)
{
    if (!FCellSession || !(EditMode || GetEditorMode()) || InEditStep() || TBaseGrid::IsDestroying())
        return;
    const std::optional<TStoredRowCell> Cell = FCellSession->Place();
    if (Cell && StoredBaseOf(Cell->Col, Cell->Row) == TStoredRowCell { Col, Row })
        EditBeginsWith(Value);
}

void TDedOzovedUrad::EndEdits(unsigned Which)
{
    // A grid being destroyed fires nothing into a form that may be half
    // gone: its edit goes with it unstored.
    if (TBaseGrid::IsDestroying())
        return;
    TEditStep Step(*this);
    TValueGuard Ending(FEndingEdits, true);
    const bool Open = AnyEditOpen();
    const bool HadFocus = EditorHasFocus();
    // The edit ends as it would have before the change began: the change's
    // own passes through the cell query do not pass its validation by.
    TValueGuard Forced(FForceSel, false);
    TValueGuard Blocked(FBlockCellChanging, false);
    if ((Which & kCellEdit) && (EditMode || GetEditorMode()))
        EndCellEdit();
    if ((Which & kFixedEdit) && ((EditTrans && EditTrans->GetVisible()) || (ComboTrans && ComboTrans->GetVisible()))) {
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
    if ((Which & kFormEdit) && FCtrlEditing) {
        if (FComboControl && FComboControl->GetDroppedDown())
            FComboControl->SetDroppedDown(false);
        StopFormControlEdit();
    }
    SettleQueuedEditMessages(Open);
    EndSessionsThatEnded();
    if (!AnyEditOpen())
        m_guardEdits = false;
    KeepFocusInGrid(HadFocus);
}

void TDedOzovedUrad::EndCellEdit()
{
    // The edit ends where its record stands now, whatever moved since it
    // was last placed: out of view by its stored row; in view at its place
    // there, its own steps (the validation, a refusal) seeing that cell as
    // the focus cell, the focus put back where the grid had it afterwards.
    TGridCoord Focus { GetCol(), GetRow() };
    TGridCoord Anchor { m_anchor.X, m_anchor.Y };
    bool Away = false;
    if (FCellSession) {
        TDisplayCol Col;
        TDisplayRow Row;
        if (!EditedShownCell(Col, Row)) {
            EndCellEditOutOfView(FCellSession->Place());
            return;
        }
        const TGridCoord Now { Col.Value, Row.Value };
        FollowEditedCell(FCellSessionShown, Col, Row, false);
        if (Focus != Now) {
            Away = true;
            m_current = TGridCoord { Now.X, Now.Y };
            m_anchor = m_current;
        }
    }
    HideInplaceEdit();
    // A refused text gave the cell its old text back and opened the editor
    // on it again: the grid changes under it, so it closes without asking
    // again, keeping that text.
    if (EditMode) {
        MarkEditCancelled();
        HideInplaceEdit();
    }
    if (Away) {
        m_current = TGridCoord { Focus.X, Focus.Y };
        m_anchor = TGridCoord { Anchor.X, Anchor.Y };
        if (Focus.X >= 0 && Focus.Y >= 0 && Focus.X < GetColCount() && Focus.Y < GetRowCount())
            SaveOldCell(ShownColOf(Focus.X), ShownRowOf(Focus.Y));
        Invalidate();
    }
}

bool TDedOzovedUrad::HoldsEditor()
{
    return FEditsChangeDepth > 0 && !FEndingEdits && FCellSession && (EditMode || GetEditorMode());
}

void TDedOzovedUrad::KeepFocusInGrid(bool EditorHadIt)
{
    if (!EditorHadIt || TBaseGrid::IsDestroying() || !HandleAllocated())
        return;
    // Still on an editor of an edit that goes on, or moved elsewhere by
    // the user or a handler: it stays there.
    const HWND Focus = GetFocus();
    if (Focus && IsWindowVisible(Focus))
        return;
    if (GetParent() && CanFocus())
        SetFocus();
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

bool TDedOzovedUrad::CellInView(TDisplayCol Col, TDisplayRow Row)
{
    const TRect R = CellRect(Col, Row);
    return R.Right > R.Left && R.Bottom > R.Top;
}

int TDedOzovedUrad::ShownRowOfPlace(const std::optional<TStoredRowCell>& Cell)
{
    return Cell && !IsHiddenColumn(Cell->Col) ? ViewRowOf(Cell->Row) : -1;
}

void TDedOzovedUrad::ShiftWithCell(TWinControl* Editor, const TRect& Old, const TRect& New)
{
    if (Editor && Editor->GetVisible())
        Editor->SetBounds(Editor->GetLeft() + New.Left - Old.Left, Editor->GetTop() + New.Top - Old.Top,
            Editor->GetWidth(), Editor->GetHeight());
}

bool TDedOzovedUrad::IsEditedCellAt(int ACol, int ARow)
{
    if (!FCellSession)
        return false;
    const std::optional<TStoredRowCell> Cell = FCellSession->Place();
    return ShownRowOfPlace(Cell) == ARow && RealToDisplayCol(Cell->Col).Value == ACol;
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

// ---- settling where the cell stands ----

void TDedOzovedUrad::SettleEditSessions(bool AfterHandler)
{
    if (TBaseGrid::IsDestroying())
        return;
    const bool Any = (FCellSession && FCellSession->Displaced) || (FFixedSession && FFixedSession->Displaced)
        || (FFormSession && FFormSession->Displaced);
    if (!Any)
        return;
    const bool HadFocus = EditorHasFocus();
    SettleCellSession(AfterHandler);
    SettleFixedSession();
    SettleFormSession(AfterHandler);
    EndSessionsThatEnded();
    if (!AnyEditOpen())
        m_guardEdits = false;
    KeepFocusInGrid(HadFocus);
}

void TDedOzovedUrad::SettleCellSession(bool AfterHandler)
{
    if (!FCellSession || !FCellSession->Displaced)
        return;
    FCellSession->Displaced = false;
    if (!EditMode && !GetEditorMode()) {
        DropCellSession();
        return;
    }
    // The cell typed in lay in a merged area under another cell's base, and
    // the change made it its own base (the base's line went): the text it
    // kept under the area is its text again, the one the edit began with
    // from now on, as after a program's write of the cell. What Esc or the
    // edit's undo entry give back is that text, not the area's.
    if (const std::optional<TStoredRowCell> Cell = FCellSessionCovered ? FCellSession->Place() : std::nullopt;
        Cell && StoredBaseOf(Cell->Col, Cell->Row) == *Cell) {
        FCellSessionCovered = false;
        const String* Own = StoredTextAt(Cell->Col, Cell->Row);
        EditBeginsWith(Own ? *Own : String());
    }
    const TGridCoord Was = FCellSessionShown;
    TDisplayCol Col;
    TDisplayRow Row;
    if (!EditedShownCell(Col, Row)) {
        EndEdits(kCellEdit);
        return;
    }
    const TGridCoord Now { Col.Value, Row.Value };
    const TGridCoord Focus { GetCol(), GetRow() };
    // A cell without size, or one a footer or a fixed line took, is no
    // cell the user goes on typing in.
    const bool Sized = GetRowHeights(Row.Value) > 0 && GetColWidths(Col.Value) > 0 && Row.Value >= GetFixedRows()
        && Col.Value >= GetFixedCols() && Row.Value < GetRowCount() - FFixedFooters
        && Col.Value < GetColCount() - FFixedRightCols;
    if (AfterHandler) {
        // The handler left the focus where it was, or a member it called
        // moved it (a sort, a grouping): the edit goes on where its record
        // stands now, and the focus with it.
        if (Sized && (Focus == Was || Focus == Now || !FHandlerMovedFocus)) {
            FollowEditedCell(Was, Col, Row, true, true);
            return;
        }
    } else if (Sized && Now == Was && Focus == FFocusAtChange && (IsTextEditorKind(EditControl) || CellInView(Col, Row))) {
        // Nothing moved the cell or the focus: the user goes on typing,
        // the editor where the cell shows now. (The text editor steps aside
        // while a scroll the change made keeps its cell out of view; an
        // editor control ends into its cell, as a scroll by the user ends
        // it.)
        FollowEditedCell(Was, Col, Row, false);
        return;
    }
    // The cell moved, lost its size, or the focus left it: the edit ends
    // into the cell where it stands; the focus stays where the change put
    // it.
    EndEdits(kCellEdit);
}

void TDedOzovedUrad::SettleFixedSession()
{
    // Its own stop settles it, with what the validation said.
    if (!FFixedSession || !FFixedSession->Displaced || FFixedEditStopping)
        return;
    FFixedSession->Displaced = false;
    if (!(EditTrans && EditTrans->GetVisible()) && !(ComboTrans && ComboTrans->GetVisible())) {
        FFixedSession.reset();
        return;
    }
    const std::optional<TStoredRowCell> Cell = FFixedSession->Place();
    const int Shown = ShownRowOfPlace(Cell);
    if (Shown < 0) {
        EndFixedEditOutOfView(Cell);
        return;
    }
    // The editor goes with its cell wherever a change moved it, and the
    // user goes on typing; its line sized to 0, the cell is no cell the
    // user goes on typing in.
    MoveFixedEditor(*Cell, Shown);
    if (GetColWidths(FFixedColEdit) <= 0 || GetRowHeights(FFixedRowEdit) <= 0)
        EndEdits(kFixedEdit);
}

bool TDedOzovedUrad::MoveFixedEditor(TStoredRowCell Cell, int Shown)
{
    const TGridCoord Was { FFixedColEdit, FFixedRowEdit };
    const TGridCoord Now { RealToDisplayCol(Cell.Col).Value, Shown };
    // The stored column may have moved under a place that did not (a
    // hidden column before it removed): the stop writes there.
    EditTrans->SetCol(Cell.Col.Value);
    ComboTrans->SetCol(Cell.Col.Value);
    if (Now == Was)
        return false;
    const TRect Old = CellRect(ShownColOf(Was.X), ShownRowOf(Was.Y));
    const TRect New = CellRect(ShownColOf(Now.X), ShownRowOf(Now.Y));
    if (EditTrans->GetVisible())
        EditTrans->SetRow(Shown);
    if (ComboTrans->GetVisible())
        ComboTrans->SetRow(Shown);
    ShiftWithCell(EditTrans, Old, New);
    ShiftWithCell(ComboTrans, Old, New);
    FFixedColEdit = Now.X;
    FFixedRowEdit = Now.Y;
    return true;
}

bool TDedOzovedUrad::ValidateFixedEdit(int& Col, int& Row, String& Value, bool& Valid)
{
    if (OnCellValidate || OnEditingDone) {
        TValueGuard Stopping(FFixedEditStopping, true);
        InEditHandler([&] {
            if (OnCellValidate)
                OnCellValidate(this, Col, Row, Value, Valid);
            if (Valid && OnEditingDone)
                OnEditingDone(this);
        });
    }
    if (!FFixedSession || !FFixedSession->Displaced)
        return true;
    FFixedSession->Displaced = false;
    const std::optional<TStoredRowCell> Cell = FFixedSession->Place();
    const int Shown = ShownRowOfPlace(Cell);
    if (Shown < 0) {
        EndFixedEditOutOfView(Cell, &Value, Valid);
        return false;
    }
    MoveFixedEditor(*Cell, Shown);
    Col = Cell->Col.Value;
    Row = Shown;
    return true;
}

void TDedOzovedUrad::SettleFormSession(bool AfterHandler)
{
    if (!FFormSession || !FFormSession->Displaced)
        return;
    FFormSession->Displaced = false;
    if (!FCtrlEditing) {
        FFormSession.reset();
        return;
    }
    const std::optional<TStoredRowCell> Cell = FFormSession->Place();
    const int Shown = ShownRowOfPlace(Cell);
    if (Shown < 0) {
        EndFormEditOutOfView(Cell);
        return;
    }
    const TGridCoord Now { RealToDisplayCol(Cell->Col).Value, Shown };
    const TGridCoord Was = FFormSession->Shown;
    FCtrlXY = TPoint(Cell->Col.Value, Shown);
    FFormSession->Shown = Now;
    if (GetColWidths(Now.X) <= 0 || GetRowHeights(Now.Y) <= 0) {
        EndEdits(kFormEdit);
        return;
    }
    if (Now == Was)
        return;
    const TRect Old = CellRect(ShownColOf(Was.X), ShownRowOf(Was.Y));
    const TRect New = CellRect(ShownColOf(Now.X), ShownRowOf(Now.Y));
    ShiftWithCell(FEditControl, Old, New);
    ShiftWithCell(FComboControl, Old, New);
    if (!AfterHandler)
        EndEdits(kFormEdit);
}

void TDedOzovedUrad::FollowEditedCell(TGridCoord Was, TDisplayCol Col, TDisplayRow Row, bool MoveFocus, bool Force)
{
    const TGridCoord Now { Col.Value, Row.Value };
    if (FCellSessionShown == Was)
        NoteCellSessionPlace(Now);
    if (MoveFocus && (Force || m_current == Was) && !(m_current == Now)) {
        if (m_anchor == m_current)
            m_anchor = TGridCoord { Now.X, Now.Y };
        m_current = TGridCoord { Now.X, Now.Y };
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
    // The editor goes where the cell shows now (a line before it may have
    // come into view or gone out of it without moving its place).
    const TRect R = CellRect(Col, Row);
    if (TInplaceEdit* Edit = GetInplaceEditor();
        Edit && Edit->GetVisible() && (!(Was == Now) || Edit->GetLeft() != R.Left || Edit->GetTop() != R.Top))
        Edit->UpdateLoc(R);
    if (TWinControl* Control = EditorControlOf(EditControl);
        Control && Control->GetVisible() && (Control->GetLeft() != R.Left || Control->GetTop() != R.Top))
        Control->SetBounds(R.Left, R.Top, Control->GetWidth(), Control->GetHeight());
    if (!(Was == Now))
        Invalidate();
}

void TDedOzovedUrad::EndCellEditOutOfView(std::optional<TStoredRowCell> Cell, bool Stored)
{
    TEditStep Step(*this);
    TValueGuard Ending(FEndingEdits, true);
    TValueGuard Hiding(FIsEditHiding, true);
    const bool HadFocus = EditorHasFocus();
    String Text;
    bool HasText = false;
    TWinControl* Control = EditorControlOf(EditControl);
    TInplaceEdit* Edit = IsTextEditorKind(EditControl) ? GetInplaceEditor() : nullptr;
    // A link's pop-up form takes the link's control with it as it closes,
    // and its exit would store at the focus cell: its value is read first,
    // and the form closes once the edit is over.
    const bool PopupLink = EditControl == edCustom && FEditLink && FEditLink->GetEditStyle() == esPopup;
    if (Edit) {
        Text = Edit->GetText();
        HasText = true;
    } else {
        if (!PopupLink)
            CloseEditorWindows(Control);
        HasText = Control && EditorKindOf(EditControl).Value(*this, Text);
    }
    // Cancelled, or an editor whose value the user did not change, the
    // cell gets back the text the edit kept, not the editor's. A drop-down
    // the user changed stores as it stores in view (a colour with its name).
    const bool Cancelled = std::exchange(FEditCancelled, false) || FEditorOpening;
    const bool Untouched = !Cancelled && EditLeavesCell();
    const bool Changed = !Cancelled && !Untouched;
    if (Cancelled || (Untouched && HasText)) {
        Text = FCellCache;
        HasText = true;
    }
    IGridDropDownControl* DropDown = Changed ? dynamic_cast<IGridDropDownControl*>(Control) : nullptr;
    // The edit is over before any of its windows hides: the editor's own
    // focus loss then finds no edit to end, and the platform's hide writes
    // nothing where the cell showed (another record stands there now).
    const bool Validate = FEditing && !Cancelled;
    const TEditorType Kind = EditControl;
    EditCtrl = nullptr;
    EditMode = false;
    FEditing = false;
    FEditActive = false;
    FSpecialEditor = false;
    FShowEditProcess = false;
    m_editCol = m_editRow = -1;
    HideEditor();
    DropCellSession();
    if (Edit) {
        TValueGuard Ended(FEditEndedOutOfView, true);
        Edit->Hide();
    }
    if (PopupLink) {
        CloseEditorWindows(Control);
        Control = EditorControlOf(Kind);
    }
    if (Control && Control != Edit) {
        Control->SetEnabled(false);
        Control->SetVisible(false);
    }
    if (FEditLink && Kind == edCustom)
        FEditLink->RestoreWinProc();
    if (FFocusHelper->GetEnabled())
        HideFocusWindow();
    // Where the record went, nothing is written and no other record changes.
    if (Cell && (HasText || DropDown) && Kind != edButton && !Stored) {
        // Stored into the record as the editor stores it, then validated as
        // every end validates: accepted, the validated value stays there;
        // refused, the record gets its old text back.
        if (DropDown)
            DropDown->StoreCell(this, *Cell);
        else
            SetStoredRowCell(Cell->Col, Cell->Row, Text, false);
        if (Validate && HasText) {
            TValueGuard<std::optional<TStoredRowCell>> OutOfView(FValidateOutOfView, Cell);
            FEditing = true;
            ValidateCell(Text);
            FEditing = false;
        }
    }
    if (OnEditingDone)
        OnEditingDone(this);
    if (Cell)
        PostEditDoneOf(Cell->Col, Cell->Row);
    KeepFocusInGrid(HadFocus);
}

void TDedOzovedUrad::EndFixedEditOutOfView(std::optional<TStoredRowCell> Cell, const String* Validated, bool Valid)
{
    TEditStep Step(*this);
    const bool HadFocus = EditorHasFocus();
    TWinControl* Editor = EditTrans && EditTrans->GetVisible() ? static_cast<TWinControl*>(EditTrans)
        : ComboTrans && ComboTrans->GetVisible()             ? static_cast<TWinControl*>(ComboTrans)
                                                             : nullptr;
    FFixedSession.reset();
    if (!Editor)
        return;
    String Value = Validated ? *Validated : Editor->GetText();
    if (ComboTrans && ComboTrans->GetDroppedDown())
        ComboTrans->SetDroppedDown(false);
    Editor->SetVisible(false);
    if (!Cell) {
        KeepFocusInGrid(HadFocus);
        return;
    }
    // The header's line left the view: what was typed goes to it by its
    // stored row, as the handler accepts it, and nothing where it showed.
    if (!Validated && OnCellValidate)
        InEditHandler([&] { OnCellValidate(this, Cell->Col.Value, FFixedRowEdit, Value, Valid); });
    if (Valid) {
        if (!Validated && OnEditingDone)
            OnEditingDone(this);
        SetStoredRowCell(Cell->Col, Cell->Row, Value, false);
    }
    KeepFocusInGrid(HadFocus);
}

void TDedOzovedUrad::EndFormEditOutOfView(std::optional<TStoredRowCell> Cell)
{
    TEditStep Step(*this);
    const bool HadFocus = EditorHasFocus();
    FCtrlEditing = false;
    FFormSession.reset();
    TWinControl* Control = FCtrlType == u"COMBO" ? static_cast<TWinControl*>(FComboControl) : FEditControl;
    String Value;
    if (Control) {
        Value = Control->GetText();
        if (FComboControl && FComboControl->GetDroppedDown())
            FComboControl->SetDroppedDown(false);
        Control->SetVisible(false);
    }
    // The control's value goes into its cell's text by stored row.
    if (Cell && Control) {
        String Text = GetStoredRowCell(Cell->Col, Cell->Row);
        VovHTMLE::SetHTMLControlValue(Text, FCtrlID, Value);
        SetStoredRowCell(Cell->Col, Cell->Row, Text, false);
        if (OnControlEditDone)
            OnControlEditDone(this, FCtrlXY.Y, Cell->Col.Value, FCtrlID, FCtrlType, Value);
    }
    FCtrlType = String();
    KeepFocusInGrid(HadFocus);
}

// ---- keys while the cell is scrolled out of view ----

bool TDedOzovedUrad::KeyToEditorOutOfView(TMessage& Message)
{
    TInplaceEdit* Edit = GetInplaceEditor();
    if (!Edit)
        return false;
    // The character of a key sent on to the editor follows it there.
    if (Message.Msg == WM_CHAR && std::exchange(FCharToEditor, false) && Edit->Visible()) {
        SendMessage(Edit->GetHandle(), WM_CHAR, Message.WParam, Message.LParam);
        Message.Result = 0;
        return true;
    }
    TDisplayCol Col;
    TDisplayRow Row;
    if (!Edit->OutOfView() || !EditMode || !GetEditorMode() || !EditedShownCell(Col, Row))
        return false;
    ClampInView(TGridCoord { Col.Value, Row.Value });
    if (!Edit->Visible())
        UpdateEdit();
    if (!Edit->Visible())
        return false;
    if (!Edit->Focused() && Edit->CanFocus())
        Edit->SetFocus();
    FCharToEditor = Message.Msg == WM_KEYDOWN;
    SendMessage(Edit->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
    Message.Result = 0;
    return true;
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

void TDedOzovedUrad::PostEditDoneOf(TRealCol Col, TRealRow Row)
{
    if (!HandleAllocated())
        return;
    FPendingEditDone.push_back(TPendingEditDone { UndoColTag(Col), UndoRowTag(Row), Col, Row, false });
    PostMessage(GetHandle(), GridUnit().WM_GRIDEDITDONE, WPARAM(Col.Value), LPARAM(-1));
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
