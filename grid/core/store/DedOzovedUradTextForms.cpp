// One cell's text in a particular form: the focus cell's, the in-place
// editor's, without markup, its links, its form-control values, its lines;
// the header texts of the first row and column; the automatic merging of
// chosen columns; and the column order kept while columns move.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"

// ---- the focus cell and the editor's text ----

String TDedOzovedUrad::GetCurrentCell()
{
    const TStoredCell Base = FocusBaseCell();
    return FVirtualEdit ? GetCellEx(Base.Col, Base.Row) : String(GetBaseGridCell(Base.Col, Base.Row));
}

void TDedOzovedUrad::SetCurrentCell(const String& Value)
{
    const TStoredCell Base = FocusBaseCell();
    SetCellEx(Base.Col, Base.Row, Value);
}

String TDedOzovedUrad::CurrentCellDisplayText()
{
    const TStoredCell Base = FocusBaseCell();
    return GetCellEx(Base.Col, Base.Row);
}

String TDedOzovedUrad::CellRawText(int ACol, int ARow) { return GetGridCell(StoredColOf(ACol), ShownRowOf(ARow)); }

void TDedOzovedUrad::StoreCurrentCellText(const String& Value)
{
    const TStoredCell Base = FocusBaseCell();
    SetEditText(DisplColIndex(Base.Col), Base.Row, Value);
}

String TDedOzovedUrad::GetEditText(int ACol, int ARow)
{
    // Loading the editor is no edit of the user's.
    FNoEditChange = true;
    struct TLower {
        bool& Flag;
        ~TLower() { Flag = false; }
    } Lower { FNoEditChange };
    const TRealCol Col = DisplayToRealCol(ShownColOf(ACol));
    // The text editor shows a right-aligned cell right-aligned; an editor
    // control reading the text leaves it alone.
    if (TLumInplaceEdit* Edit = GetNormalEdit(); Edit && !FGetEditTextAlign)
        Edit->SetVAlign(TAlignment(ResolveCellAlignment(Col, ShownRowOf(ARow)) & 0xFF) == taRightJustify);
    const TStoredCell Base = BaseCell(Col, ShownRowOf(ARow));
    // A merged area whose base line is out of view shows (and edits) that
    // base's text from its first cell in view.
    String Text;
    if (!IsStoredBase(Base)) {
        Text = GetBaseGridCell(Base.Col, Base.Row);
    } else if (OnGetEditText && FCellSession && FEditHandlers == 0) {
        // An editor control's load asks OnGetEditText, a handler of the
        // edit's as the text editor's load asks it: what it changes moves
        // the edit with its cell. Not loaded yet, the editor holds no value
        // of the cell's: an end the handler brings stores the text the edit
        // kept.
        GridGuards::TValueGuard<bool> Opening(FEditorOpening, true);
        InEditHandler([&] { Text = StoredEditText(Base.Col, Base.Row); });
    } else {
        Text = StoredEditText(Base.Col, Base.Row);
    }
    return GetEditWithTags() ? Text : VovHTMLE::HTMLToPlainText(Text);
}

void TDedOzovedUrad::SetEditText(int ACol, int ARow, const String& Value)
{
    // The editor's own text going into its cell. The text editor names the
    // place it was put on: its cell edit's cell is wherever that went.
    TEditStep Step(*this);
    if (FCellSession && ACol == m_editCol && ARow == m_editRow) {
        // An editor the user did not change stores nothing: what it holds
        // is a load from before any program's write of the cell since.
        if (IsTextEditorKind(EditControl) && EditLeavesCell())
            return;
        TDisplayCol Col;
        TDisplayRow Row;
        if (EditedShownCell(Col, Row)) {
            ACol = Col.Value;
            ARow = Row.Value;
        } else {
            if (const std::optional<TStoredRowCell> Cell = FCellSession->Place())
                SetStoredRowCell(Cell->Col, Cell->Row, Value, false);
            return;
        }
    }
    StoreAreaEditText(BaseCell(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow)), Value);
}

bool TDedOzovedUrad::IsStoredBase(TStoredCell Cell)
{
    const TRealRow Row = RealRowIndex(Cell.Row);
    return StoredBaseOf(Cell.Col, Row) == TStoredRowCell { Cell.Col, Row };
}

void TDedOzovedUrad::StoreAreaEditText(TStoredCell Base, const String& Value)
{
    // The entry an edit's validation registered for this text, where it
    // names this cell.
    int Entry = std::exchange(FEditUndoEntry, -1);
    if (!UndoEntryOfCell(Entry, Base.Col, RealRowIndex(Base.Row)))
        Entry = -1;
    // A merged area whose base line is out of view is written from its
    // first cell in view, which the event then names.
    if (IsStoredBase(Base))
        SetStoredEditText(Base.Col, Base.Row, Value);
    else
        SetCellEx(Base.Col, Base.Row, Value);
    // Its event is a handler of the edit's, after the platform's store:
    // what it writes into the cell stands, and the edit's undo entry still
    // takes the cell back to the text before the edit.
    FireSetEditText(Base.Col, Base.Row, Value);
    // The handler removed the record's row or field: nothing was stored,
    // and an undo would spend a step on a cell that is nowhere.
    WithdrawEntryOfGoneCell(Entry);
}

void TDedOzovedUrad::CellTextChanged(int ACol, int ARow)
{
    if (GetCellType(StoredColOf(ACol), ShownRowOf(ARow)) != ctScrollbar)
        return;
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    TSize Text;
    MeasureCellText(ShownColOf(Shown), StoredColOf(ACol), ShownRowOf(ARow), false, GetWordWrap(), false, Text);
    SetCellScrollBarRange(StoredColOf(ACol), ShownRowOf(ARow), GetRowHeights(ARow), Text.cy);
}

// ---- text forms ----

String TDedOzovedUrad::GetStrippedCells(TRealCol c, TDisplayRow r)
{
    const String Text = GetCellEx(c, r);
    if (Text.find(u"{\\") != String::npos) {
        TLumRichEdit* Rich = GetRichEdit();
        CellToRich(c, r, Rich);
        return Rich->GetText();
    }
    return VovHTMLE::HTMLToPlainText(Text);
}

// ---- headers ----

void TDedOzovedUrad::ShowColumnHeaders()
{
    if (GetFixedRows() <= 0)
        return;
    const int Count = std::min(FColumnHeaders->GetCount(), TotalColCount());
    for (int i = 0; i < Count; ++i)
        SetCellEx(StoredColOf(i), ShownRowOf(0), VuzEraz::EscapedNewlineToCR(FColumnHeaders->GetStrings(i)));
}

void TDedOzovedUrad::ShowRowHeaders()
{
    if (GetFixedCols() <= 0)
        return;
    // The spare row a preview footer adds is the footer's, not a row of the
    // grid's: a header written there would go with it.
    const int Count = std::min(FRowHeaders->GetCount(), GetRowCount() - FooterSpareRows());
    for (int i = 0; i < Count; ++i)
        SetCellEx(StoredColOf(0), ShownRowOf(i), VuzEraz::EscapedNewlineToCR(FRowHeaders->GetStrings(i)));
}

// Every stored column: the headers are shown by stored column, hidden ones
// too.
void TDedOzovedUrad::ClearColumnHeaders()
{
    for (int c = 0; c < TotalColCount(); ++c)
        SetCellEx(StoredColOf(c), ShownRowOf(0), String());
}

void TDedOzovedUrad::ClearRowHeaders()
{
    for (int r = 0; r < GetRowCount(); ++r)
        SetCellEx(StoredColOf(0), ShownRowOf(r), String());
}

void TDedOzovedUrad::SetColumnHeaders(TStrings* Value)
{
    FColumnHeaders->Assign(Value);
    if (GetFixedRows() > 0)
        ClearColumnHeaders();
    ShowColumnHeaders();
}

void TDedOzovedUrad::SetRowHeaders(TStrings* Value)
{
    FRowHeaders->Assign(Value);
    if (IsDesigning() && GetFixedCols() > 0)
        ClearRowHeaders();
    ShowRowHeaders();
}

int TDedOzovedUrad::GetLinesInCell(int c, int r)
{
    return VuzEraz::CountLines(GetCellEx(StoredColOf(c), ShownRowOf(r)), true);
}

bool TDedOzovedUrad::HasHyperlink(int i, int j)
{
    return VuzEraz::HasURLPrefix(GetCellEx(StoredColOf(i), ShownRowOf(j)));
}

bool TDedOzovedUrad::HasHTMLForm(TRealCol ACol, TDisplayRow ARow)
{
    return VovHTMLE::ContainsHTMLControl(GetCellEx(ACol, ARow));
}

namespace {

// Where the first link starts in the lower-cased text, and where it ends:
// before a double quote, else before a single quote, else at the end.
bool FindLink(const String& Lower, std::size_t& From, std::size_t& To, bool& ByDoubleQuote)
{
    static const char16_t* const Prefixes[]
        = { u"file://", u"http://", u"https://", u"ftp://", u"ftps://", u"nntp://", u"mailto:" };
    for (const char16_t* Prefix : Prefixes) {
        From = Lower.find(Prefix);
        if (From == String::npos)
            continue;
        To = Lower.find(u'"', From);
        ByDoubleQuote = To != String::npos;
        if (!ByDoubleQuote)
            To = Lower.find(u'\'', From);
        if (To == String::npos)
            To = Lower.size();
        return true;
    }
    return false;
}

} // namespace

String TDedOzovedUrad::GetHyperlink(int c, int r)
{
    const String Lower = LowerCase(GetCellEx(StoredColOf(c), ShownRowOf(r)));
    std::size_t From = 0, To = 0;
    bool ByDoubleQuote = false;
    return FindLink(Lower, From, To, ByDoubleQuote) ? Lower.substr(From, To - From) : String();
}

void TDedOzovedUrad::GetHyperlinkDetails(int i, int j, String& URL, String& Text)
{
    const String Cell = GetCellEx(StoredColOf(i), ShownRowOf(j));
    std::size_t From = 0, To = 0;
    bool ByDoubleQuote = false;
    if (!FindLink(LowerCase(Cell), From, To, ByDoubleQuote))
        return;
    URL = Cell.substr(From, To - From);
    if (!ByDoubleQuote)
        return;
    // The anchor text of a link tag: between the tag's ">" and the next "<".
    const std::size_t Open = Cell.find(u'>', To);
    if (Open == String::npos)
        return;
    const std::size_t Close = Cell.find(u'<', Open + 1);
    Text = Cell.substr(Open + 1, (Close == String::npos ? Cell.size() : Close) - Open - 1);
}

String TDedOzovedUrad::GetControlValues(int c, int r, const String& ID)
{
    String Value;
    if (!VovHTMLE::GetHTMLControlValue(GetCellEx(StoredColOf(c), ShownRowOf(r)), ID, Value))
        return String();
    return Value;
}

void TDedOzovedUrad::SetControlValues(int c, int r, const String& ID, const String& Value)
{
    String Text = GetCellEx(StoredColOf(c), ShownRowOf(r));
    if (VovHTMLE::SetHTMLControlValue(Text, ID, Value))
        SetCellEx(StoredColOf(c), ShownRowOf(r), Text);
}

void TDedOzovedUrad::RichToCell(int Col, int Row, TCustomRichEdit* Richeditor)
{
    SetCellEx(StoredColOf(Col), ShownRowOf(Row), RichToString(Richeditor));
}

// ---- merged columns and column order ----

void TDedOzovedUrad::MergedColumnsChanged()
{
    for (int c = 0; c < TotalColCount(); ++c)
        SplitColumnCells(StoredColOf(c));
    for (int i = 0; i < FMergedColumns->Count(); ++i)
        MergeColumnCells(StoredColOf(FMergedColumns->GetInteger(i)), i == 0);
}

// The order by stored column (hidden ones too), the widths by shown one.
void TDedOzovedUrad::SetColumnOrder()
{
    FColumnOrder->Clear();
    FSuppressColSizes->Clear();
    for (int c = 0; c < TotalColCount(); ++c)
        FColumnOrder->Add(c);
    // Every column's place is where it stands now, the grouped column's
    // too while it is out of the grid.
    if (FGroupColumn > 0 && FGroupColumnId >= 0)
        FGroupColumnId = FGroupColumn;
    for (int c = 0; c < GetColCount(); ++c)
        FSuppressColSizes->Add(GetColWidths(c));
}

int TDedOzovedUrad::ColumnAtPosition(int ACol)
{
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        if (FColumnOrder->Count() == 0)
            return ACol;
    }
    if (ACol < 0 || ACol >= FColumnOrder->Count())
        return ACol;
    // Grouped, the order closed the grouped column's gap: the places from
    // its own on are one further.
    int Column = FColumnOrder->GetInteger(ACol);
    if (FGroupColumn != -1 && Column >= FGroupColumnId)
        ++Column;
    return Column;
}

int TDedOzovedUrad::ColumnByHeader(const String& AValue)
{
    for (int c = 0; c < TotalColCount(); ++c)
        if (GetCellsEx(StoredColOf(c), StoredRowOf(0)) == AValue)
            return c;
    return -1;
}

void TDedOzovedUrad::ResetColumnOrder()
{
    UnHideColumnsAll();
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        return;
    }
    // An order that never settles (a damaged list naming a column twice)
    // gets no more passes than there are columns.
    const int Columns = GetColCount();
    for (int Pass = 0; Pass < Columns; ++Pass) {
        bool Moved = false;
        for (int i = 0; i < Columns && i < FColumnOrder->Count(); ++i) {
            const int Target = FColumnOrder->GetInteger(i);
            if (Target < i && Target >= 0) {
                MoveColumn(i, Target);
                Moved = true;
            }
        }
        if (!Moved)
            break;
    }
}
