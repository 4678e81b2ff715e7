// The string grid's hooks of its own that descendants replace: the
// announcement of changed cells, the width hooks of column sizing, the text
// inset and the line count of a row; the hooks of editing, filtering and
// hover buttons, and the filter typed into the filter-edit row.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Window.h"
#include "richtext/LumThemeNotifier.h"
#include "richtext/MiniHTML.h"

// Each registered notifier is told first, then the OnCellsChanged handler, and the footers are
// computed last. Any cells that the handler changes in turn are then counted in the footer totals.
void TDedOzovedUrad::DoCellsChanged(const TRect& R)
{
    // A notifier may unregister itself (or another) while it is told: the
    // walk goes over the list as it stood, skipping any that left meanwhile.
    const std::vector<TGridChangeNotifier*> Notifiers = FNotifierList;
    // A notifier that registers during the walk is not told this time, because the copy was taken
    // before the walk began.
    for (TGridChangeNotifier* Notifier : Notifiers)
        if (std::find(FNotifierList.begin(), FNotifierList.end(), Notifier) != FNotifierList.end())
            Notifier->CellsChanged(R);
    if (OnCellsChanged)
        InEditHandler([&] { OnCellsChanged(this, R); });
    CalcAllFooters();
}

// This forwards to the same OnUpdateColumnSize handler as UpdateColumnSize below. The handler
// cannot tell the two apart from the call. AWidth goes by reference, so the handler may widen or
// narrow it. With no handler set, the width stays as passed in.
void TDedOzovedUrad::UpdateAutoColumnSize(int ACol, int& AWidth)
{
    if (OnUpdateColumnSize)
        InEditHandler([&] { OnUpdateColumnSize(this, ACol, AWidth); });
}

void TDedOzovedUrad::UpdateColumnSize(int ACol, int& AWidth)
{
    if (OnUpdateColumnSize)
        InEditHandler([&] { OnUpdateColumnSize(this, ACol, AWidth); });
}

// Returns the largest line count among the row's cells, starting at 1, so an empty row still
// counts one line. With no columns, or with multi-line cells off, the answer is 1 without reading
// any cell. Example: if the counts are 1, 3 and 2, the result is 3.
int TDedOzovedUrad::RowLineCount(TDisplayRow ShownRow)
{
    int ARow = ShownRow.Value;
    if (GetColCount() == 0 || !GetMultilinecells())
        return 1;
    int Lines = 1;
    // Each shown column c is mapped through DisplayToRealCol, so the cell read is the one in the
    // real column shown at c.
    for (int c = 0; c < GetColCount(); ++c)
        Lines
            = std::max(Lines, VuzEraz::CountLines(GetCellEx(DisplayToRealCol(ShownColOf(c)), ShownRowOf(ARow)), true));
    return Lines;
}

// The value is stored and the grid repaints on every call, even when the value has not changed.
// SetXYOffsetTopLeftOnly returns early in that case.
void TDedOzovedUrad::SetXYOffset(TPoint Value)
{
    FXYOffset = Value;
    Invalidate();
}

void TDedOzovedUrad::SetXYRTFOffset(TPoint Value)
{
    FXYRTFOffset = Value;
    Invalidate();
}

void TDedOzovedUrad::SetXYOffsetTopLeftOnly(bool Value)
{
    if (FXYOffsetTopLeftOnly == Value)
        return;
    FXYOffsetTopLeftOnly = Value;
    Invalidate();
}

void TDedOzovedUrad::EndEditDroppingFilterRun()
{
    // The guard sets FDropFilterRun for the length of EndOpenEdit and restores the old value
    // afterwards. An ApplyFilterEdit reached while the edit ends therefore neither switches the
    // filter off nor runs it.
    GridGuards::TValueGuard Drop(FDropFilterRun, true);
    EndOpenEdit();
}

void TDedOzovedUrad::FilterEditEnabledChanged()
{
    // The open edit ends before the conditions are cleared, so a pending filter edit cannot run
    // against them.
    EndEditDroppingFilterRun();
    Invalidate();
    SetFilterActive(false);
    FFilter->Clear();
    const int Row = FFilterEdit->GetRow();
    // The filter row may be out of range once rows have shrunk, and with no columns there is
    // nothing to clear.
    if (Row >= 0 && Row < GetRowCount() && GetColCount() > 0)
        ClearRect(StoredCols(*this).First(), ShownRowOf(Row), StoredCols(*this).Last(), ShownRowOf(Row));
    // When the filter row is switched off, the header texts are written back, since that row held
    // filter text.
    if (!FFilterEdit->GetEnabled() && FColumnHeaders->GetCount() > 0)
        ShowColumnHeaders();
}

// ---- hooks of editing, filtering and hover buttons ----

void TDedOzovedUrad::DoFixedEdit(int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values)
{
    if (OnFixedEdit)
        InEditHandler([&] { OnFixedEdit(this, ACol, ARow, AEditor, Values); });
}

bool TDedOzovedUrad::DoBeforeEdit(int ACol, int ARow)
{
    bool Allow = true;
    if (OnBeforeEdit)
        InEditHandler([&] { OnBeforeEdit(this, ARow, ACol, Allow); });
    return Allow;
}

void TDedOzovedUrad::DoAutoInsertRow(int ARow)
{
    if (!HasNodes()) {
        InsertRows(ShownRowOf(ARow), 1, true);
        return;
    }
    // With nodes, a row with no parent (-1) gets a normal row inserted. A row under a parent gets
    // a child row inserted instead.
    if (FDataViews->GetParentRow(DisplRowIndex(StoredRowOf(ARow))) == -1)
        FDataViews->InsertNormalRow(StoredRowOf(ARow));
    else
        FDataViews->InsertChildRow(StoredRowOf(ARow), 0);
}

void TDedOzovedUrad::DoAutoDeleteRow(int ARow)
{
    if (HasNodes()) {
        if (FDataViews->GetParentRow(ShownRowOf(ARow)) == -1)
            FDataViews->RemoveNormalRow(ShownRowOf(ARow));
        else
            FDataViews->RemoveChildRow(RealRowIndex(ShownRowOf(ARow)));
    } else if (GetRowCount() - GetFixedRows() - GetRowsBelowData() == 1 && ARow == GetFixedRows()
        && !FFixedRowAlways) {
        // The only normal row is emptied: the grid keeps a row to edit in.
        ClearRows(ShownRowOf(ARow), 1);
    } else {
        DeleteDisplayRows(ShownRowOf(ARow), 1);
    }
    // The handler runs after whichever of the three removals took place.
    if (OnAutoDeleteRow)
        InEditHandler([&] { OnAutoDeleteRow(this, ARow); });
}

void TDedOzovedUrad::DoFilterDone()
{
    if (OnFilterDone)
        InEditHandler([&] { OnFilterDone(this); });
}

void TDedOzovedUrad::DoFilterShow(int ACol, bool& Allow)
{
    if (OnFilterShow)
        InEditHandler([&] { OnFilterShow(this, ACol, Allow); });
}

void TDedOzovedUrad::DoFilterClose(int ACol)
{
    if (OnFilterClose)
        InEditHandler([&] { OnFilterClose(this, ACol); });
}

void TDedOzovedUrad::DoBeforeFilter()
{
    if (OnBeforeFilter)
        InEditHandler([&] { OnBeforeFilter(this); });
}

// The height is 34 scaled by FDPIScale, and the scale is clamped at 1, so the result is never
// below 34. Example: 1.5 gives 51; 1.25 gives 42.5, which RoundHalfEven makes 42.
int TDedOzovedUrad::SearchPanelHeight() { return int(RoundHalfEven(std::max(FDPIScale, 1.0) * 34)); }

void TDedOzovedUrad::DoHoverButtonsShow(int X, int Y, bool& Allow)
{
    if (OnHoverButtonsShow)
        InEditHandler([&] { OnHoverButtonsShow(this, X, Y, Allow); });
}

void TDedOzovedUrad::DoIntelliZoom()
{
    if (OnIntelliZoom)
        InEditHandler([&] { OnIntelliZoom(this); });
}

void TDedOzovedUrad::ApplyFilterEdit(TRealCol Col, TFilterType FilterType)
{
    const int ACol = Col.Value;
    // A member that switches filtering off takes the condition and runs
    // nothing: the program's "off" comes last.
    if (!FDropFilterRun)
        SetFilterActive(false);
    const int EditRow = FFilterEdit->GetRow();
    // Clearing empties the filter-row cell, then carries on as a contains filter. The empty text
    // below then leaves the condition disabled.
    if (FilterType == ftClear) {
        if (EditRow >= 0 && EditRow < GetRowCount())
            SetCellEx(StoredColOf(ACol), ShownRowOf(EditRow), String());
        FilterType = ftContains;
    }
    const String Text
        = EditRow >= 0 && EditRow < GetRowCount() ? GetCellEx(StoredColOf(ACol), ShownRowOf(EditRow)) : String();
    const bool Existing = FFilter->HasFilter(ACol);
    TFilterData* Condition = FFilter->GetColFilter(ACol);
    // A new condition starts as contains. An existing one keeps its type unless FilterType names
    // one; ftNone keeps it.
    if (!Existing)
        Condition->SetFilterType(ftContains);
    Condition->SetCaseSensitive(FFilterEdit->GetCaseSensitive());
    Condition->SetColumn(ACol);
    if (FilterType != ftNone)
        Condition->SetFilterType(FilterType);
    Condition->BuildCondition(Text);
    // An empty text disables the condition but leaves it in the filter.
    Condition->SetEnabled(!Text.empty());

    // The flag is set before the update hook runs. A handler that clears it takes over applying
    // the filter.
    FDoAutoEditFilter = true;
    DoFilterEditUpdate(StoredColOf(ACol), Text, Condition->GetFilterType());
    if (FDoAutoEditFilter) {
        if (!FDropFilterRun)
            RunEditedFilter();
        return;
    }
    // The application applies the filter itself, after this message.
    FEditFilterCondition = Text;
    FEditFilterType = Condition->GetFilterType();
    FEditFilterColumn = ACol;
    // Without a window no message is posted, and the stored values wait unused.
    if (HandleAllocated())
        PostMessage(GetHandle(), GridUnit().WM_FILTEREDITUPDATE, 0, 0);
}

void TDedOzovedUrad::RunEditedFilter()
{
    DoBeforeFilter();
    SetFilterActive(true);
    // Only the first shown row is repainted here.
    RepaintRow(ShownRowOf(0));
    DoFilterDone();
}

void TDedOzovedUrad::SetFixedDropDownMenu(TPopupMenu* Value)
{
    if (FFixedDropDownMenu == Value)
        return;
    // Free notification is dropped on the old menu and taken on the new one. Notification then
    // clears FFixedDropDownMenu when the menu is destroyed.
    if (FFixedDropDownMenu)
        FFixedDropDownMenu->RemoveFreeNotification(this);
    FFixedDropDownMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

// ---- look setters ----

void TDedOzovedUrad::SetHighlightColor(TColor Value)
{
    if (FHighlightColor == Value)
        return;
    FHighlightColor = Value;
    // Both colours are pushed together whenever either one changes.
    VovHTMLE::SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TDedOzovedUrad::SetHighlightTextColor(TColor Value)
{
    if (FHighlightTextColor == Value)
        return;
    FHighlightTextColor = Value;
    VovHTMLE::SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TDedOzovedUrad::SetAutoThemeAdapt(bool Value)
{
    if (FAutoThemeAdapt == Value)
        return;
    FAutoThemeAdapt = Value;
    FSearchFooter->SetAutoThemeAdapt(Value);
    if (Value) {
        AdaptToOfficeTheme();
        Invalidate();
    }
    // Registering with the theme notifier happens only at run time, outside loading, and with a
    // window. Loaded registers for a grid that was being loaded.
    if (IsDesigning() || IsLoading() || !HandleAllocated())
        return;
    if (Value)
        SharedThemeNotifier(this)->RegisterWindow(GetHandle());
    else
        SharedThemeNotifier(this)->UnRegisterWindow(GetHandle());
}

void TDedOzovedUrad::SetZoomFactor(int Value)
{
    if (FZoomFactor == Value)
        return;
    FZoomFactor = Value;
    Invalidate();
}

void TDedOzovedUrad::SetActiveCellFont(TFont* Value)
{
    // A null font is ignored. Otherwise the font's settings are copied into the grid's own font.
    if (!Value)
        return;
    FActiveCellFont->Assign(Value);
    Invalidate();
}

void TDedOzovedUrad::SetBackGround(TBackGround* Value)
{
    FBackGround->Assign(Value);
    Invalidate();
}

void TDedOzovedUrad::SetRowIndicator(TBitmap* Value)
{
    FRowIndicator->Assign(Value);
    // Only the first shown column of the current row is repainted.
    RepaintCell(ShownColOf(0), ShownRowOf(GetRow()));
}
