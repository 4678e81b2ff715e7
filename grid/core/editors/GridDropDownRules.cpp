#include "grid/core/editors/GridDropDownRules.h"

#include "grid/core/DedOzovedUrad.h"
#include "platform/win/Window.h"

namespace {

bool IsDropDownArrow(WORD Key) { return Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN; }

// The grid's validation flag for the time the cell is written: the write
// must not open another editor.
struct TValidatingGuard {
    TDedOzovedUrad* Grid;
    bool Old;
    explicit TValidatingGuard(TDedOzovedUrad* G) : Grid(G), Old(G->GetValidating()) { Grid->SetValidating(true); }
    ~TValidatingGuard() { Grid->SetValidating(Old); }
};

void FocusDropDownGrid(TDedOzovedUrad* Grid)
{
    if (Grid->GetParent() && Grid->CanFocus())
        Grid->SetFocus();
}

} // namespace

void TGridDropDownRules::Change()
{
    FControl.BaseChange();
    // A list that closes after its edit ended (putting its opening entry
    // back) changes a text that is no longer the cell's.
    if (FGrid && FGrid->OnEditChange && !FGrid->GetNoEditChange() && FGrid->EditOpenIn(FControl.EditorControl()))
        FGrid->InEditHandler(
            [this] { FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), FControl.EditorText()); });
}

LRESULT TGridDropDownRules::WantSpecialKey(WORD Key)
{
    LRESULT Result = FControl.BaseWantSpecialKey(Key);
    if (!FGrid)
        return Result;
    if (Key == VK_TAB && FGrid->WantsEditorTab())
        Result = 1;
    if (FOptions.ClaimEnterEsc && (Key == VK_RETURN || Key == VK_ESCAPE))
        Result = 1;
    return Result;
}

void TGridDropDownRules::Exit()
{
    if (FGrid && FGrid->EditOpenIn(FControl.EditorControl()))
        FGrid->HideInplaceEdit();
    FControl.BaseExit();
}

void TGridDropDownRules::KeyPress(Char& Key, TObject* Sender)
{
    // A character typed into the editor is a change of its value.
    if (FGrid && (Key == u'\b' || Key >= u' ') && FGrid->EditOpenIn(FControl.EditorControl()))
        FGrid->NoteEditorChanged();
    if (FGrid && FGrid->OnKeyPress)
        FGrid->InEditHandler([&] { FGrid->OnKeyPress(Sender, Key); });
    if (Key == VK_ESCAPE || Key == VK_RETURN || Key == VK_TAB)
        Key = 0;
    FControl.BaseKeyPress(Key);
}

bool TGridDropDownRules::Handles(WORD Key, TShiftState Shift)
{
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        return false;
    if (FOptions.ColorKeys) {
        if (FControl.DroppedDown())
            return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE;
        switch (Key) {
        case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_UP: case VK_DOWN:
            return true;
        default:
            return false;
        }
    }
    switch (Key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_UP: case VK_DOWN:
        return true;
    default:
        return false;
    }
}

void TGridDropDownRules::Restore(const String& Value)
{
    if (FOptions.FormattedRestore)
        FControl.WriteText(Value);
    else
        FControl.WriteRawText(Value);
}

bool TGridDropDownRules::Commit()
{
    // A calculation left pending is finished before the text is read, on
    // every key that commits: its result is what is validated and marks
    // the row, not the operand the display showed.
    FControl.FinishPending();
    const String Text = FGrid->EditorCommitText(FControl.CommitText());
    {
        TValidatingGuard Validating(FGrid);
        FGrid->SetEditedCell(Text);
    }
    if (FGrid->ValidateCell(Text))
        return true;
    FGrid->EditorCommitRefused();
    // The key that was refused must not move the focus on either.
    FGrid->SetNoAutoAdvance(true);
    return false;
}

void TGridDropDownRules::FocusGained()
{
    if (FGrid && FOptions.CaretAtClick)
        FGrid->PlaceCaretAtClick(dynamic_cast<TCustomEdit*>(FControl.EditorControl()));
}

void TGridDropDownRules::KeyDown(WORD& Key, TShiftState Shift)
{
    FForced = false;
    // A list left open past its edit (the grid ended it) writes no cell.
    if (!FGrid || !FGrid->EditOpenIn(FControl.EditorControl())) {
        FControl.BaseKeyDown(Key, Shift);
        return;
    }
    // The control drop-down's content keeps the navigation keys while it
    // is open, when it wants them.
    if (FOptions.ArrowsToContent && FWantArrows && FControl.DroppedDown()
        && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || IsDropDownArrow(Key))) {
        Key = 0;
        FControl.BaseKeyDown(Key, Shift);
        return;
    }
    const bool Handled = Handles(Key, Shift);
    FWorkMode = Key != VK_BACK && Key != VK_DELETE;
    if (!Handled) {
        FControl.BaseKeyDown(Key, Shift);
        return;
    }

    if (Key == VK_ESCAPE) {
        if (FOptions.CancelDropDownOnEsc && FControl.DroppedDown())
            FControl.CloseDropDown(true);
        FControl.CancelValue();
        // The cell gets back its text as kept (a text the memo copied into
        // it while typing goes as well), never the editor's making of it:
        // a track bar's 0, a time, a colour's name.
        FGrid->MarkEditCancelled();
        Restore(FGrid->GetCellCache());
        FGrid->HideInplaceEdit();
        FocusDropDownGrid(FGrid);
        Key = 0;
        return;
    }

    const bool Commits = Key == VK_RETURN || (!FOptions.ColorKeys && (Key == VK_UP || Key == VK_DOWN));
    if (Commits) {
        // An editor the user did not change commits the kept text, as it
        // is: no calculation, no conversion.
        const bool Changed = FGrid->EditorChanged();
        if (Key == VK_RETURN && Changed)
            FControl.BeforeEnterCommit();
        if (!Commit()) {
            Restore(FGrid->GetNewCellText());
            FControl.SelectAllText();
            FControl.Repaint();
            Key = 0;
            return;
        }
        // The colour picker's value is its colour, not its text: the edit
        // keeps showing it.
        if (!FOptions.ColorKeys && Changed)
            Restore(FGrid->GetEditedCell());
    }

    if (Key == VK_TAB && FGrid->WantsEditorTab()) {
        if (!Commit()) {
            Restore(FGrid->GetNewCellText());
            FControl.CaretToEnd();
            FControl.Repaint();
            Key = 0;
            return;
        }
        if (FGrid->GetOptions().Contains(goTabs)) {
            FGrid->HideInplaceEdit();
            FocusDropDownGrid(FGrid);
            FGrid->NavigateFromEditor(Shift.Contains(ssShift));
            Key = 0;
            return;
        }
        if (FGrid->HandleAllocated())
            PostMessage(FGrid->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    }

    if (FControl.DroppedDown()) {
        FGrid->HideInplaceEdit();
        if (Key == VK_LEFT || Key == VK_RIGHT) {
            WORD Move = Key;
            FGrid->KeyDown(Move, Shift);
        }
        if (Key == VK_PRIOR || Key == VK_NEXT || IsDropDownArrow(Key))
            Key = 0;
    } else if (Key == VK_END) {
        FControl.BaseKeyDown(Key, Shift);
        return;
    }

    FGrid->DoneInplaceEdit(Key, Shift);
    TNavigation* Nav = FGrid->GetNavigation();
    if (Nav->GetAdvanceOnEnter() && Nav->GetAdvanceAutoEdit())
        FGrid->ShowInplaceEdit();
    Key = 0;
    FControl.BaseKeyDown(Key, Shift);
}
