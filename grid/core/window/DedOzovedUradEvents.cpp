// The questions the grid asks about one cell and the happenings it
// announces, each the grid's own answer followed by its event, so that a
// descendant can replace the whole question; and the handlers the grid
// binds to the date editors and the in-place rich editor it makes.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls_DateTimePicker.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Input.h"

void TDedOzovedUrad::DoCanSort(int ACol, bool& DoSort)
{
    if (OnCanSort)
        InEditHandler([&] { OnCanSort(this, ACol, DoSort); });
}

void TDedOzovedUrad::DoSearchFooterAction(const String& Value, int ACol, int ARow, TSearchAction SearchAction)
{
    if (OnSearchFooterAction)
        InEditHandler([&] { OnSearchFooterAction(this, Value, ACol, ARow, SearchAction); });
}

String TDedOzovedUrad::DoSearchFooterSearch(const String& Value)
{
    String Text = Value;
    if (OnSearchFooterSearch)
        InEditHandler([&] { OnSearchFooterSearch(this, Text); });
    return Text;
}

void TDedOzovedUrad::DoSearchFooterSearchEnd(bool& ContinueFromStart)
{
    if (OnSearchFooterSearchEnd)
        InEditHandler([&] { OnSearchFooterSearchEnd(this, ContinueFromStart); });
}

void TDedOzovedUrad::DoButtonClick(int ACol, int ARow)
{
    if (OnButtonClick)
        InEditHandler([&] { OnButtonClick(this, ACol, ARow); });
}

void TDedOzovedUrad::DoExpandClick(int ACol, int ARow, bool Expanded)
{
    if (OnExpandClick)
        InEditHandler([&] { OnExpandClick(this, ACol, ARow, Expanded); });
    // The pushed cell is named by its column in view; the expand button is
    // kept by stored column.
    if (ACol < 0 || ARow < 0 || ARow >= GetRowCount())
        return;
    if (const int Height = ExpandedRowHeight(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow), Expanded); Height >= 0)
        SetRowHeights(ARow, Height);
}

void TDedOzovedUrad::DoComboCloseUp(int ARow, int ACol)
{
    if (OnComboCloseUp)
        InEditHandler([&] { OnComboCloseUp(this, ARow, ACol); });
}

void TDedOzovedUrad::DoComboDropDown(int ARow, int ACol)
{
    if (TCustomComboBox* Combo = GetComboEditor()) {
        // The edit field as high as the cell allows.
        const TRect R = CellRect(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
        Combo->Perform(CB_SETITEMHEIGHT, WPARAM(-1), R.Height() - 6);
    }
    if (OnComboDropDown)
        InEditHandler([&] { OnComboDropDown(this, ARow, ACol); });
}

void TDedOzovedUrad::DoGetCellCursor(int ACol, int ARow, int X, int Y)
{
    if (!OnGetCellCursor)
        return;
    TCursor Cursor = Screen ? Screen->GetCursor() : crDefault;
    InEditHandler([&] { OnGetCellCursor(this, ACol, ARow, X, Y, Cursor); });
    if (Cursor != GetCursor() && Screen)
        ::SetCursor(Screen->GetCursors(Cursor));
}

void TDedOzovedUrad::GetCellHint(int ACol, int ARow, String& Hint, String& WideHint)
{
    // The notes the application set keep unless it answers for the cell.
    if (OnGridHint) {
        InEditHandler([&] { OnGridHint(this, ARow, ACol, Hint); });
        FOfficeHint->GetNotes()->SetText(Hint);
    }
    if (OnGridWideHint) {
        InEditHandler([&] { OnGridWideHint(this, ARow, ACol, WideHint); });
        if (!WideHint.empty())
            Hint = VuzEraz::EncodeWideCellText(WideHint);
    }
    if (OnOfficeHint)
        InEditHandler([&] { OnOfficeHint(this, ACol, ARow, FOfficeHint.get()); });
}

void TDedOzovedUrad::DoGetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    if (OnGetCellPrintBorder)
        InEditHandler([&] { OnGetCellPrintBorder(this, ARow, ACol, APen, Borders); });
}

void TDedOzovedUrad::DoGetFormat(int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix)
{
    if (OnGetFormat)
        InEditHandler([&] { OnGetFormat(this, ACol, AStyle, aPrefix, aSuffix); });
}

bool TDedOzovedUrad::IsEditorNone(int ACol, int ARow, TEditorType& AEditor)
{
    if (!OnGetEditorType)
        return false;
    AEditor = edNormal;
    InEditHandler([&] { OnGetEditorType(this, ACol, ARow, AEditor); });
    return AEditor == edNone;
}

void TDedOzovedUrad::DoFilterEditUpdate(int ACol, const String& Condition, TFilterType FilterType)
{
    if (OnFilterEditUpdate)
        InEditHandler([&] { OnFilterEditUpdate(this, ACol, Condition, FilterType); });
}

String TDedOzovedUrad::GetCheckTrueText(int ACol, int ARow)
{
    String Value = FCheckTrue;
    if (OnGetCheckTrue)
        InEditHandler([&] { OnGetCheckTrue(this, ACol, ARow, Value); });
    return Value;
}

String TDedOzovedUrad::GetCheckFalseText(int ACol, int ARow)
{
    String Value = FCheckFalse;
    if (OnGetCheckFalse)
        InEditHandler([&] { OnGetCheckFalse(this, ACol, ARow, Value); });
    return Value;
}

bool TDedOzovedUrad::MustSkip(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    if (FNavigation->GetSkipFixedCells() && IsFixed(ShownColOf(ACol), ShownRowOf(ARow)))
        return true;
    if (!FNavigation->GetSkipReadOnly())
        return false;
    bool Allow = true;
    CanEditCell(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow), Allow);
    return !Allow;
}

void TDedOzovedUrad::ClickCurrentCellButton()
{
    if (OnButtonClick)
        InEditHandler([&] { OnButtonClick(this, GetCol(), GetRow()); });
}

// ---- handlers of the editors the grid makes ----

void TDedOzovedUrad::DateTimeEditorChanged(TObject*, TDateTime Value)
{
    NoteEditorChanged();
    if (OnDateTimeChange)
        InEditHandler([&] { OnDateTimeChange(this, GetCol(), GetRow(), Value); });
}

void TDedOzovedUrad::DatePickerChanged(TDateTimePicker* Picker)
{
    // The picker reports only what the user does: a day chosen, a step.
    NoteEditorChanged();
    if (!OnEditChange || !Picker)
        return;
    const String Text = Picker->GetKind() == dtkTime ? TimeToStr(Picker->GetTime()) : DateToStr(Picker->GetDate());
    InEditHandler([&] { OnEditChange(this, GetCol(), GetRow(), Text); });
}

void TDedOzovedUrad::DatePickerCloseUp(TObject*)
{
    if (TBaseGrid::IsDestroying())
        return;
    // The user's close-up runs inside the edit, as its other handlers do; one
    // an edit's own end causes is part of that end.
    if (OnDatePickerCloseUp) {
        if (FClosingEditorWindows)
            OnDatePickerCloseUp(this, GetRow(), GetCol());
        else
            InEditHandler([&] { OnDatePickerCloseUp(this, GetRow(), GetCol()); });
    }
    // The user's close-up steps: not for a calendar an edit's end closes
    // (a program's change), which goes on ending it.
    if (!FMouseActions->GetDirectDateClose() || FClosingEditorWindows)
        return;
    HideInplaceEdit();
    if (CanFocus())
        SetFocus();
    if (FNavigation->GetAdvanceOnEnter())
        MoveToNextCell(ShownColOf(GetCol()), ShownRowOf(GetRow()), true, true, true, true, true);
}

void TDedOzovedUrad::DatePickerDropDown(TDateTimePicker* Picker, bool ShowToday, bool ShowTodayCircle, bool WeekNumbers)
{
    if (Picker) {
        if (TMonthCalendar* Calendar = Picker->GetCalendar()) {
            Calendar->SetShowToday(ShowToday);
            Calendar->SetShowTodayCircle(ShowTodayCircle);
            Calendar->SetWeekNumbers(WeekNumbers);
            const TRect Min = Calendar->MinReqRect();
            Calendar->SetWidth(Min.Width() + 2);
            Calendar->SetHeight(Min.Height() + 2);
        }
    }
    if (OnDatePickerDropDown)
        InEditHandler([&] { OnDatePickerDropDown(this, GetRow(), GetCol()); });
}

void TDedOzovedUrad::RichEditSelectionChange(TObject* Sender)
{
    if (OnRichEditSelectionChange)
        InEditHandler([&] { OnRichEditSelectionChange(Sender); });
}
