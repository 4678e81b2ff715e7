/*
 * Implements the grid's rich edit. Baselines are set through the selection's character format. As
 * the open in-place editor it claims Tab and Esc, passes Tab and Up/Down back to the grid, and
 * ends the edit when focus leaves, unless the grid itself moved the focus. Size requests either
 * grow the edited row while the user types or, for the grid's measuring instance, are stored as
 * the requested size.
 */
#include "grid/core/editors/LumRichEdit.h"

#include "grid/core/DedOzovedUrad.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TLumRichEdit, QT_PROP_RO(ReqHeight), QT_PROP_RO(ReqWidth))

TLumRichEdit::TLumRichEdit(TComponent* AOwner)
    : TRichEdit(AOwner)
    , FGrid(dynamic_cast<TDedOzovedUrad*>(AOwner))
{
}

void TLumRichEdit::SetSelOffset(LONG Twips)
{
    CHARFORMAT2W Format;
    // Only the offset is in the mask, so the selection's other character attributes stay as they
    // are.
    Format.dwMask = CFM_OFFSET;
    Format.yOffset = Twips;
    Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Format));
}

LONG TLumRichEdit::SelOffset()
{
    CHARFORMAT2W Format;
    Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Format));
    return Format.yOffset;
}

void TLumRichEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TRichEdit::Dispatch(Message);
        // Tab then reaches KeyDown instead of moving the focus to the next control.
        Message.Result |= DLGC_WANTTAB;
        return;
    case CM_WANTSPECIALKEY:
        // Esc ends the grid's rich text edit rather than reaching the form.
        if (Message.WParam == VK_ESCAPE && FGrid && FGrid->EditOpenIn(this)) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_KILLFOCUS:
        // When the grid moves the focus itself, the message is swallowed: the edit stays open and
        // the control never sees it.
        if (FGrid && FGrid->InvokedFocusChange)
            return;
        // The focus leaving the editor ends its edit, wherever it goes.
        if (FGrid && FGrid->EditOpenIn(this))
            FGrid->HideInplaceEdit();
        break;
    default:
        break;
    }
    TRichEdit::Dispatch(Message);
}

void TLumRichEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && FGrid && FGrid->EditOpenIn(this)) {
        // The cell keeps its text as it was, not the rich text the editor
        // made of it.
        Key = 0;
        FGrid->MarkEditCancelled();
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        return;
    }
    TRichEdit::KeyDown(Key, Shift);
    if (!FGrid)
        return;
    // Tab is replayed on the grid so it moves to the next cell, and the editor opens again there.
    if (Key == VK_TAB && FGrid->GetOptions().Contains(goTabs)) {
        FGrid->SetFocus();
        FGrid->Perform(WM_KEYDOWN, Key, 0);
        FGrid->ShowInplaceEdit();
    } else if ((Key == VK_UP || Key == VK_DOWN) && !FGrid->GetWordWrap() && !FGrid->GetMultilinecells()) {
        FGrid->SetFocus();
        FGrid->Perform(WM_KEYDOWN, Key, 0);
    }
}

void TLumRichEdit::RequestSize(const TRect& Rect)
{
    // The in-place editor first: asking for the grid's measuring rich edit
    // makes it.
    if (FGrid && FGrid->IsInplaceRichEdit(this)) {
        if (FGrid->GetSizeWhileTyping()->GetHeight() && !FLocked) {
            const int H = Rect.Height();
            const int Row = FGrid->GetRow();
            const TRect Cell = FGrid->CellRect(ShownColOf(FGrid->GetCol()), ShownRowOf(Row));
            // With a row height of 20 and a text height of 18, 20 < 23, so the editor becomes 27
            // high and the row 28, but only while the cell's top plus 23 still lies inside the
            // grid.
            if (FGrid->GetRowHeights(Row) < H + 5 && Cell.Top + H + 5 < FGrid->GetHeight()) {
                SetHeight(H + 9);
                FGrid->SetRowHeights(Row, H + 10);
                if (FGrid->OnEndRowSize)
                    FGrid->InEditHandler([&] { FGrid->OnEndRowSize(FGrid, Row); });
            }
        }
    } else if (FGrid && this == FGrid->GetRichEdit()) {
        FReqWidth = Rect.Width();
        FReqHeight = Rect.Height();
    }
    TRichEdit::RequestSize(Rect);
}
