// The search bar's three actions: a search on every change of the edit
// (or narrowing the rows down), find-next and find-previous.

#include "grid/core/companions/SearchPanel.h"
#include "grid/views/GridDataViewsImpl.h"
#include "platform/rtl/SysUtils.h"

// Typing and stepping compare alike (markup, accents, hidden rows), so the
// count shown after typing is the number of matches stepping reaches, and
// SearchCell means the same rows for both.
TFindParams TGridDataViews::SearchBarParams(int Step)
{
    // Step picks the mode: 0 for the search on every edit change, below zero for find-previous and
    // above zero for find-next; fnAutoGoto is set in every mode.
    TSearchFooter* F = G.GetSearchFooter();
    TSearchPanel* P = G.GetSearchPanel();
    TFindParams Params { fnAutoGoto };
    if (Step < 0)
        Params.Include(fnBackward);
    // Tags are skipped while highlighting, whether by the button or by AlwaysHighLight, as well as
    // when IgnoreHTML is set, so matches agree with the highlighted text.
    if (P->GetHiliteButton()->GetDown() || F->GetAlwaysHighLight() || F->GetIgnoreHTML())
        Params.Include(fnIgnoreHTMLTags);
    if (F->GetIgnoreAccents())
        Params.Include(fnIgnoreAccents);
    if (P->GetMatchCase()->GetChecked())
        Params.Include(fnMatchCase);
    if (F->GetSearchActiveColumnOnly())
        Params.Include(fnFindInCurrentCol);
    if (F->GetSearchMatchStart())
        Params.Include(fnMatchStart);
    if (F->GetSearchFixedCells())
        Params.Include(fnIncludeFixed);
    if (F->GetSearchHiddenRows())
        Params.Include(fnIncludeHiddenRows);
    if (F->GetSearchDirection() == sdLeftRight)
        Params.Include(fnDirectionLeftRight);
    // SearchColumn is a stored column: hidden columns count.
    const int SearchCol = F->GetSearchColumn();
    // A negative SearchColumn such as -1, or one past the stored column count, means no preset
    // column. A valid one also sets the grid's find column as a side effect, given in display
    // terms.
    if (SearchCol >= 0 && SearchCol < G.GetAllColCount()) {
        G.SetFindCol(G.RealToDisplayCol(StoredColOf(SearchCol)).Value);
        Params.Include(fnFindInPresetCol);
        // Stepping goes down the search column.
        if (Step != 0)
            Params.Exclude(fnDirectionLeftRight);
    }
    return Params;
}

// The focus cell as the bar's searches count rows: real rows when they
// search hidden rows too.
TPoint TGridDataViews::SearchBarFocusCell()
{
    // GetRow is a display row, so when hidden rows are searched it is turned into a real row to
    // match the coordinates Find works in.
    const int Row
        = G.GetSearchFooter()->GetSearchHiddenRows() ? G.DisplayToRealRow(ShownRowOf(G.GetRow())).Value : G.GetRow();
    return { G.GetCol(), Row };
}

void TGridDataViews::SetSearchEditColors(TColor Color, TColor TextColor)
{
    TRetEdit* Edit = G.GetSearchPanel()->GetEditControl();
    Edit->SetColor(Color);
    // The font is touched only when the text colour differs, so repeated calls with the same
    // colours skip the width nudge.
    if (Edit->GetFont()->GetColor() != TextColor) {
        Edit->GetFont()->SetColor(TextColor);
        // A width change makes the edit repaint its text.
        Edit->SetWidth(Edit->GetWidth() + 1);
        Edit->SetWidth(Edit->GetWidth() - 1);
    }
}

void TGridDataViews::ShowSearchResult()
{
    TSearchFooter* F = G.GetSearchFooter();
    TLabel* Label = G.GetSearchPanel()->GetResultLabel();
    // The label is cleared when results are off or nothing was counted. Otherwise ResultFormat
    // gets the position and the total, in that order.
    if (F->GetShowResults() && F->GetResultTot() > 0)
        Label->SetCaption(Format(F->GetResultFormat(), { F->GetResultPos(), F->GetResultTot() }));
    else
        Label->SetCaption(String());
}

void TGridDataViews::SearchPanelEditChange()
{
    TSearchFooter* F = G.GetSearchFooter();
    TSearchPanel* P = G.GetSearchPanel();
    if (!P)
        return;
    TRetEdit* Edit = P->GetEditControl();
    const String EditText = Edit->GetText();
    bool DefaultSearch = true;
    // The handler may clear DefaultSearch. That stops only the automatic search below, because the
    // narrow-down branch runs either way.
    if (G.OnSearchEditChange)
        G.InEditHandler([&] { G.OnSearchEditChange(&G, EditText, DefaultSearch); });

    // Narrow-down mode filters rows instead of finding a cell and returns before any AutoSearch or
    // DefaultSearch check.
    if (F->GetSearchType() == VuzUdo::stNarrowDown) {
        TNarrowDownOptions Options { ndRemoveAccented };
        if (P->GetMatchCase()->GetChecked())
            Options.Include(ndCaseSensitive);
        NarrowDown(G.DoSearchFooterSearch(EditText), Options, F->GetSearchColumn());
        return;
    }
    if (!DefaultSearch || !F->GetAutoSearch())
        return;

    const TFindParams Params = SearchBarParams(0);
    const bool Highlighting = P->GetHiliteButton()->GetDown() || F->GetAlwaysHighLight();
    auto Repaint = [&] {
        if (F->GetSearchColumn() != -1)
            G.RepaintCol(G.RealToDisplayCol(StoredColOf(F->GetSearchColumn())));
        else
            G.Invalidate();
    };
    // Repainting before the search clears highlights drawn for the previous text.
    if (Highlighting)
        Repaint();
    // The total is reset before searching, so an empty or failed search leaves 0 and
    // ShowSearchResult then shows nothing.
    F->SetResultTot(0);

    // Empty text restores the normal colours and stops without searching. The previous SearchCell
    // is left as it is.
    if (EditText.empty()) {
        SetSearchEditColors(F->GetSearchColor(), F->GetSearchTextColor());
        if (P->GetHiliteButton()->GetDown())
            Repaint();
        return;
    }

    const String Text = G.DoSearchFooterSearch(EditText);
    // With results shown, FindAll both picks the cell and counts every match for the "pos of
    // total" label. Otherwise a single Find starts from the focus cell, or from (-1,-1) when it is
    // not set to start there.
    if (F->GetShowResults()) {
        int Count = 0;
        G.SetSearchCell(G.FindAll(Text, Params, Count));
        F->SetResultTot(Count);
    } else {
        const TPoint Start = F->GetSearchFromFocusCell() ? SearchBarFocusCell() : TPoint { -1, -1 };
        G.SetSearchCell(G.Find(Start, Text, Params));
    }
    if (!Edit->Focused() && Edit->GetEnabled() && Edit->CanFocus())
        Edit->SetFocus();
    const TPoint Cell = G.GetSearchCell();
    // The footer action fires even on a miss, with the -1 coordinates passed through.
    G.DoSearchFooterAction(EditText, ShownColOf(Cell.X), ShownRowOf(Cell.Y), saFindFirst);

    // On a miss, ResultPos becomes -1, the edit shows the error colours and the label is cleared.
    if (Cell.X == -1) {
        F->SetResultPos(-1);
        SetSearchEditColors(F->GetSearchErrorColor(), F->GetSearchErrorTextColor());
        P->GetResultLabel()->SetCaption(String());
        return;
    }
    F->SetResultPos(1);
    ShowSearchResult();
    SetSearchEditColors(F->GetSearchColor(), F->GetSearchTextColor());
    // Find returns real rows when hidden rows are included, so the row goes back to display terms
    // before scrolling.
    const int Row = Params.Contains(fnIncludeHiddenRows) ? G.RealToDisplayRow(StoredRowOf(Cell.Y)).Value : Cell.Y;
    G.ScrollInView(ShownColOf(Cell.X), ShownRowOf(Row), spMiddle);
    if (Highlighting)
        Repaint();
}

void TGridDataViews::SearchBarStep(bool Backward, bool Wrapped)
{
    TSearchFooter* F = G.GetSearchFooter();
    TSearchPanel* P = G.GetSearchPanel();
    const String EditText = P->GetEditControl()->GetText();
    // Without auto-search, the typed text is only taken up on a step. A changed text resets
    // SearchCell to (-1,-1) so Find starts over.
    if (!F->GetAutoSearch()) {
        if (EditText != F->GetLastSearch())
            G.SetSearchCell({ -1, -1 });
        F->SetLastSearch(EditText);
    }
    if (F->GetSearchFromFocusCell())
        G.SetSearchCell(SearchBarFocusCell());

    const TFindParams Params = SearchBarParams(Backward ? -1 : 1);
    G.SetSearchCell(G.Find(G.GetSearchCell(), G.DoSearchFooterSearch(EditText), Params));
    const TPoint Cell = G.GetSearchCell();
    const bool Found = Cell.X != -1;
    const int CellRow = Params.Contains(fnIncludeHiddenRows) ? G.RealToDisplayRow(StoredRowOf(Cell.Y)).Value : Cell.Y;

    const bool FooterShows = G.GetFloatingFooter()->GetVisible();
    // Backward steps may first push TopRow down by 2 when the current row is near the bottom. For
    // example, with TopRow 10, 20 visible rows and the footer shown, row 28 exceeds 10+20-2-1=27,
    // so TopRow becomes 12 if the grid has more rows than fit.
    if (Backward) {
        const int f = FooterShows ? 1 : 0;
        if (G.GetRow() > G.GetTopRow() + G.GetVisibleRowCount() - 2 - f
            && G.GetVisibleRowCount() + G.GetFixedRows() + f < G.GetRowCount())
            G.SetTopRow(G.GetTopRow() + 2);
        if (Found)
            G.ScrollInView(ShownColOf(Cell.X), ShownRowOf(CellRow), spMiddle);
    } else {
        if (Found)
            G.ScrollInView(ShownColOf(Cell.X), ShownRowOf(CellRow), spMiddle);
        // Going forward, the scroll comes first, and the top row moves by one only while the
        // floating footer covers the last visible row.
        if (FooterShows && G.GetRow() > G.GetTopRow() + G.GetVisibleRowCount() - 2
            && G.GetVisibleRowCount() + G.GetFixedRows() + 1 < G.GetRowCount())
            G.SetTopRow(G.GetTopRow() + 1);
    }
    G.DoSearchFooterAction(EditText, ShownColOf(Cell.X), ShownRowOf(Cell.Y), Backward ? saFindPrevious : saFindNext);

    if (Found || Wrapped) {
        F->SetResultPos(F->GetResultPos() + (Backward ? -1 : 1));
    } else {
        // On a miss the handler may veto wrapping. Otherwise one more step runs with Wrapped true,
        // so a second miss counts rather than recursing again.
        bool ContinueFromStart = true;
        G.DoSearchFooterSearchEnd(ContinueFromStart);
        if (ContinueFromStart) {
            SearchBarStep(Backward, true);
            // This overrides the inner step's increment: a forward wrap lands on match 1 and a
            // backward wrap on the last match.
            F->SetResultPos(Backward ? F->GetResultTot() : 1);
        }
    }
    // The inner wrapped step already showed a result, so this call shows the corrected position.
    ShowSearchResult();
    P->Invalidate();
}

void TGridDataViews::SearchPanelFindNext()
{
    if (!G.GetSearchPanel())
        return;
    // Any open in-place editor is closed before stepping moves the search cell.
    G.HideInplaceEdit();
    SearchBarStep(false, false);
}

void TGridDataViews::SearchPanelFindPrevious()
{
    if (!G.GetSearchPanel())
        return;
    G.HideInplaceEdit();
    SearchBarStep(true, false);
}
