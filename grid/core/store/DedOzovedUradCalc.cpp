// Numeric aggregates over a column, a row, a rectangle or the selection, the
// distinct values of a column, and the footer row's calculations.
//
// The column forms run after every change of cells (the footer is
// recalculated by DoCellsChanged), so they never raise on a text that is no
// number: they skip it, as the sum always did.

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_set>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"

namespace {

// The number text as the typed accessors read it: empty or "-" is 0;
// anything else must convert completely.
bool NumberOfText(const String& Text, double& Value)
{
    const String Number = VuzEraz::ExtractNumberText(Text);
    if (Number.empty() || Number == u"-") {
        Value = 0;
        return true;
    }
    return TryStrToFloat(Number, Value, InvariantFormatSettings());
}

// Announces an aggregate's start and, however it ends, its end.
struct TExportBracket {
    TDedOzovedUrad& Grid;
    TExportBracket(TDedOzovedUrad& G, int FromRow) : Grid(G) { Grid.ExportNotification(esExportStart, FromRow); }
    ~TExportBracket() { Grid.ExportNotification(esExportDone, -1); }
    TExportBracket(const TExportBracket&) = delete;
    TExportBracket& operator=(const TExportBracket&) = delete;
};

} // namespace

// ---- reading numbers ----

bool TDedOzovedUrad::TryFloats(TRealCol c, TDisplayRow r, double& Value)
{
    const String Text = GetCellEx(c, r);
    // Text without a tag is its own plain text.
    if (Text.find(u'<') == String::npos)
        return NumberOfText(Text, Value);
    return NumberOfText(VovHTMLE::HTMLToPlainText(Text), Value);
}

bool TDedOzovedUrad::TryAllFloats(TRealCol c, TRealRow r, double& Value)
{
    return NumberOfText(GetCellsEx(c, r), Value);
}

// ---- column aggregates ----

TDedOzovedUrad::TCalcRows TDedOzovedUrad::CalcRowsOf(int FromRow, int ToRow)
{
    if (FromRow == -1 || ToRow == -1) {
        FromRow = GetFixedRows();
        ToRow = GetRowCount() - GetRowsBelowData() - 1;
    }
    // With the floating footer the last row is the footer's own (or its
    // spare row): a range beyond the row above it reaches the hidden rows.
    const int LastInView = FFloatingFooter->GetVisible() ? GetRowCount() - 2 : GetRowCount() - 1;
    if (ToRow > LastInView)
        return IndexRange(StoredRowOf(FromRow), StoredRowOf(ToRow));
    return IndexRange(ShownRowOf(FromRow), ShownRowOf(ToRow));
}

template<class Visit>
int TDedOzovedUrad::ForEachColumnValue(TRealCol Col, TCalcRows Rows, Visit Fn)
{
    int GroupRows = 0;
    const int ACol = Col.Value;
    TExportBracket Bracket(*this, Rows.From);
    const bool Grouped = FGroupColumn != -1;
    // Stored rows are walked alongside the sorted hidden rows: a row in
    // view stands at its stored index less the hidden rows before it.
    static const std::vector<int> NoneHidden;
    const std::vector<int>* Idx = &NoneHidden;
    if (Rows.Stored && NumHiddenRows() > 0) {
        BuildHiddenRowLookup();
        Idx = &FHiddenRowLookup->Idx;
    }
    auto CountsInView = [&](TDisplayRow D, const TCellProperties* p) {
        return !p || (BaseCellOf(Col, D, p).Row == D && StoredBaseOf(Col, RealRowIndex(D)).Col == Col);
    };
    std::size_t k = 0;
    for (int r = Rows.From; r <= Rows.To; ++r) {
        while (k < Idx->size() && (*Idx)[k] < r)
            ++k;
        const TDisplayRow D = ShownRowOf(r - int(k));
        double Value = 0;
        if (k < Idx->size() && (*Idx)[k] == r) {
            TStrings* Cells = FHiddenRowLookup->Items[k]->GetItems();
            const bool Stored = ACol >= 0 && ACol < GetAllColCount() && ACol < Cells->GetCount();
            String Text = Stored ? Cells->GetStrings(ACol) : String();
            // A stored row keeps its merges among its saved cells.
            auto* Props = Stored ? dynamic_cast<TCellProperties*>(Cells->GetObjects(ACol)) : nullptr;
            if (Props && !Props->GetIsBaseCell())
                continue;
            if (HoldsNodeCalc(StoredRowOf(r), Props, Text)) {
                ++GroupRows;
                continue;
            }
            ExportNotification(esExportNextRow, r);
            FormatStoredRowText(Col, StoredRowOf(r), Text);
            if (NumberOfText(Text, Value))
                Fn(Value);
            continue;
        }
        // A group calculation's subtotal in a node row of the program's is
        // left out as a header's is: its rows count already.
        const TCellProperties* p = PropertiesAt(Col, D);
        if ((Grouped && (IsNode(D) || IsSummary(D)))
            || (p && p->HasGroupCalc() && HoldsNodeCalc(RealRowIndex(D), p, GetGridCell(Col, D)))) {
            ++GroupRows;
            continue;
        }
        // A merged area counts once, in its base's column: over the stored
        // rows at its base, which may be one of the hidden rows above; over
        // the rows in view at its first row in view. A hidden base column
        // keeps the area's number: the first column in view only shows it.
        if (Rows.Stored ? StoredBaseOf(Col, StoredRowOf(r)) != TStoredRowCell { Col, StoredRowOf(r) }
                        : !CountsInView(D, p))
            continue;
        ExportNotification(esExportNextRow, r);
        // AllFloats reads the text as it stands, Floats without its markup.
        if (Rows.Stored ? NumberOfText(GetCellEx(Col, D), Value) : TryFloats(Col, D, Value))
            Fn(Value);
    }
    return GroupRows;
}

bool TDedOzovedUrad::IsGroupingRow(TCalcRows Rows, int r)
{
    if (FGroupColumn == -1)
        return false;
    // A row out of view counts as data, as in the sum.
    const int InView = Rows.Stored ? ViewRowOf(StoredRowOf(r)) : r;
    return InView >= 0 && (IsNode(ShownRowOf(InView)) || IsSummary(ShownRowOf(InView)));
}

bool TDedOzovedUrad::HoldsGroupCalc(TRealCol c, TCalcRows Rows, int r)
{
    const TRealRow R = Rows.Stored ? StoredRowOf(r) : RealRowIndex(ShownRowOf(r));
    const TCellProperties* p = StoredPropertiesAt(c, R);
    const String* Text = p ? StoredTextAt(c, R) : nullptr;
    return Text && HoldsNodeCalc(R, p, *Text);
}

// The mark holds while the cell keeps the text the calculation wrote and
// its row is still a node row (of a merged area, one of its rows): once the
// node went, whichever member took it (RemoveNode, RemoveAllNodes, a swap or
// a paste over the node's cell), the row is a row of data and the text its
// value.
bool TDedOzovedUrad::HoldsNodeCalc(TRealRow R, const TCellProperties* p, const String& Text) const
{
    if (!p || !p->HoldsGroupCalc(Text))
        return false;
    const TRealCol NodeCol = StoredColOf(FCellNode->GetNodeColumn());
    const int Last = R.Value + (p->GetIsBaseCell() ? std::max(0, p->GetCellSpanY()) : 0);
    for (int r = R.Value; r <= Last; ++r) {
        const TCellProperties* Node = StoredPropertiesAt(NodeCol, StoredRowOf(r));
        const auto* Object = Node ? dynamic_cast<const TCellGraphic*>(Node->GetGraphicObject()) : nullptr;
        if (Object && Object->GetCellType() == ctNode)
            return true;
    }
    return false;
}

double TDedOzovedUrad::ColumnSum(TRealCol ACol, TCalcRows Rows)
{
    double Sum = 0;
    ForEachColumnValue(ACol, Rows, [&](double v) { Sum += v; });
    return Sum;
}

double TDedOzovedUrad::ColumnAvg(TRealCol ACol, TCalcRows Rows)
{
    if (Rows.To < Rows.From)
        return 0;
    // Every row of the range counts, a cell without a number as 0, except
    // the headers and summary rows grouping put among the data: they add
    // nothing to the sum, and dividing by them too would shrink the
    // average by the number of groups.
    double Sum = 0;
    const int GroupRows = ForEachColumnValue(ACol, Rows, [&](double v) { Sum += v; });
    const int N = Rows.To - Rows.From + 1 - GroupRows;
    return N > 0 ? Sum / double(N) : 0;
}

double TDedOzovedUrad::ColumnMin(TRealCol ACol, TCalcRows Rows)
{
    std::optional<double> Min;
    ForEachColumnValue(ACol, Rows, [&](double v) {
        if (!Min || v < *Min)
            Min = v;
    });
    return Min.value_or(0);
}

double TDedOzovedUrad::ColumnMax(TRealCol ACol, TCalcRows Rows)
{
    std::optional<double> Max;
    ForEachColumnValue(ACol, Rows, [&](double v) {
        if (!Max || v > *Max)
            Max = v;
    });
    return Max.value_or(0);
}

// The deviation of the values the average is taken over: each number the
// walk reads, and 0 for every other row of the range (a text that is no
// number, a cell a merged area covers), the rows grouping made and a group
// calculation's cells left out.
double TDedOzovedUrad::ColumnStdDev(TRealCol ACol, TCalcRows Rows)
{
    if (Rows.To < Rows.From)
        return 0;
    const double Avg = ColumnAvg(ACol, Rows);
    double Squares = 0;
    int Numbers = 0;
    const int GroupRows = ForEachColumnValue(ACol, Rows, [&](double v) {
        Squares += (v - Avg) * (v - Avg);
        ++Numbers;
    });
    const int N = Rows.To - Rows.From + 1 - GroupRows;
    Squares += double(N - Numbers) * Avg * Avg;
    return N > 0 ? std::sqrt(Squares / N) : 0;
}

double TDedOzovedUrad::ColumnDistinct(TRealCol ACol, TCalcRows Rows)
{
    TExportBracket Bracket(*this, Rows.From);
    std::unordered_set<String> Seen;
    for (int r = Rows.From; r <= Rows.To; ++r) {
        // A header's value or calculation, or a summary row's, is none of
        // the column's values, nor is a group calculation's cell.
        if (IsGroupingRow(Rows, r) || HoldsGroupCalc(ACol, Rows, r))
            continue;
        ExportNotification(esExportNextRow, r);
        Seen.insert(AnsiUpperCase(Rows.Stored ? GetCellsEx(ACol, StoredRowOf(r)) : GetCellEx(ACol, ShownRowOf(r))));
    }
    return double(Seen.size());
}

double TDedOzovedUrad::ColumnCount(int /*ACol*/, int FromRow, int ToRow)
{
    if (FromRow != -1 && ToRow != -1)
        return ToRow - FromRow + 1;
    return GetRowCount() - GetFixedRows() - GetRowsBelowData();
}

double TDedOzovedUrad::ColumnCustomCalc(int ACol, int FromRow, int ToRow)
{
    double Res = 0;
    if (OnColumnCalc)
        InEditHandler([&] { OnColumnCalc(this, ACol, FromRow, ToRow, Res); });
    return Res;
}

double TDedOzovedUrad::FireGroupCalc(int ACol, int FromRow, int ToRow)
{
    double Res = 0;
    if (OnGroupCalc)
        InEditHandler([&] { OnGroupCalc(this, ACol, FromRow, ToRow, Res); });
    return Res;
}

// ---- row aggregates ----

// The row's numbers in the stored columns fromCol..toCol, each once per
// merged area, where the area shows its base. A first column covered by an
// area whose base stands before it is none of the range's, as in a column's
// aggregates: the minimum and maximum read no number from outside the range
// that the sum and average leave out.
template<class Visit>
void TDedOzovedUrad::ForEachRowValue(TDisplayRow Row, TRealCol First, TRealCol Last, Visit Fn)
{
    for (TRealCol c : IndexRange(First, Last)) {
        double Value = 0;
        if (IsBaseCell(c, Row) && TryFloats(c, Row, Value))
            Fn(Value);
    }
}

double TDedOzovedUrad::RowSum(TDisplayRow ARow, TRealCol fromCol, TRealCol toCol)
{
    double Sum = 0;
    ForEachRowValue(ARow, fromCol, toCol, [&](double v) { Sum += v; });
    return Sum;
}

double TDedOzovedUrad::RowAvg(int ARow, int fromCol, int toCol)
{
    if (toCol < fromCol)
        return 0;
    return RowSum(ShownRowOf(ARow), StoredColOf(fromCol), StoredColOf(toCol)) / double(toCol - fromCol + 1);
}

// The first column's number starts the minimum and maximum: a range that
// ends before it starts answers that number alone.
double TDedOzovedUrad::RowMin(int ARow, int fromCol, int toCol)
{
    std::optional<double> Min;
    const TRealCol Last = StoredColOf(std::max(fromCol, toCol));
    ForEachRowValue(ShownRowOf(ARow), StoredColOf(fromCol), Last, [&](double v) {
        if (!Min || v < *Min)
            Min = v;
    });
    return Min.value_or(0);
}

double TDedOzovedUrad::RowMax(int ARow, int fromCol, int toCol)
{
    std::optional<double> Max;
    const TRealCol Last = StoredColOf(std::max(fromCol, toCol));
    ForEachRowValue(ShownRowOf(ARow), StoredColOf(fromCol), Last, [&](double v) {
        if (!Max || v > *Max)
            Max = v;
    });
    return Max.value_or(0);
}

// ---- rectangles ----

namespace {

// The aggregate over the numbers of a block's cells, column by column;
// Number(c, r, Value) reads the number of the block's cell (c, r), false
// for a cell that does not count.
template<class Read>
double BlockCalc(const TGridRect& GR, TCalcType CalcType, Read Number)
{
    const int Left = std::min(GR.Left, GR.Right), Right = std::max(GR.Left, GR.Right);
    const int Top = std::min(GR.Top, GR.Bottom), Bottom = std::max(GR.Top, GR.Bottom);
    std::optional<double> Result;
    int Cells = 0;
    for (int c = Left; c <= Right; ++c)
        for (int r = Top; r <= Bottom; ++r) {
            double Value = 0;
            if (!Number(c, r, Value))
                continue;
            switch (CalcType) {
            case ctSum:
            case ctAvg: Result = Result.value_or(0) + Value; break;
            case ctMin: Result = std::min(Result.value_or(Value), Value); break;
            case ctMax: Result = std::max(Result.value_or(Value), Value); break;
            }
            ++Cells;
        }
    if (CalcType == ctAvg && Cells > 0)
        return *Result / Cells;
    return Result.value_or(0);
}

} // namespace

// A merged area counts once in a block: at the first of its cells the
// block's walk meets, with its text.
double TDedOzovedUrad::AreaBlockCalc(const TGridRect& GR, TCalcType CalcType, bool Shown)
{
    std::set<std::pair<int, int>> Counted;
    return BlockCalc(GR, CalcType, [&](int c, int r, double& Value) {
        const TRealCol Col = Shown ? DisplayToRealCol(ShownColOf(c)) : StoredColOf(c);
        const TRealRow Row = Shown ? DisplayToRealRow(ShownRowOf(r)) : StoredRowOf(r);
        if (HasMergedAreas()) {
            const TStoredRowCell Base = StoredBaseOf(Col, Row);
            if (!Counted.insert({ Base.Col.Value, Base.Row.Value }).second)
                return false;
        }
        Value = GetAllFloats(Col, Row);
        return true;
    });
}

double TDedOzovedUrad::RectCalc(const TGridRect& GR, TCalcType CalcType) { return AreaBlockCalc(GR, CalcType, false); }

double TDedOzovedUrad::SelectionCalc(TCalcType CalcType)
{
    return AreaBlockCalc(GridRectOf(ShownSelection()), CalcType, true);
}

// ---- distinct values ----

std::unique_ptr<TStringList> TDedOzovedUrad::DistinctValues(int ACol, bool CaseSensitive)
{
    auto Result = std::make_unique<TStringList>();
    Result->SetCaseSensitive(CaseSensitive);
    Result->SetSorted(true);
    Result->SetDuplicates(dupIgnore);
    std::set<String> Keys;
    auto Take = [&](const String& V) {
        if (Keys.insert(CaseSensitive ? V : UpperCase(V)).second)
            Result->Add(V);
    };
    for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r)
        Take(SaveCell(StoredColOf(ACol), ShownRowOf(r)));
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TStrings* Cells = static_cast<TGridItem*>(FGridItems->GetItem(i))->GetItems();
        Take(ACol < Cells->GetCount() ? Trim(Cells->GetStrings(ACol)) : String());
    }
    return Result;
}

// ---- the footer row ----

void TDedOzovedUrad::CalcFooter(int ACol) { GRID_CALLS_PUBLIC_INT(ComputeFooterCells(ACol)); }

void TDedOzovedUrad::ComputeFooterCells(int ACol)
{
    if (!FFloatingFooter->GetVisible() || FFloatingFooter->GetFooterStyle() != fsFixedLastRow
        || !FFloatingFooter->GetEnableCalculation() || GetRowCount() < 1)
        return;
    const TDisplayRow FooterRow = ShownRows(*this).Last();
    // The rows above the footer, with CalculateHiddenRows the stored ones.
    const int H = FFloatingFooter->GetCalculateHiddenRows() ? NumHiddenRows() : 0;
    const TCalcRows Rows = H > 0 ? TCalcRows(StoredRows(*this).Inner(GetFixedRows(), 1))
                                 : TCalcRows(ShownRows(*this).Inner(GetFixedRows(), 1));
    const TIndexRange<TRealCol> Cols
        = ACol == -1 ? StoredCols(*this) : StoredCols(*this).From(StoredColOf(ACol)).To(StoredColOf(ACol));
    for (TRealCol c : Cols) {
        if (!HasCellProperties(c, FooterRow))
            continue;
        const int Kind = int(GetCellProperties(c, FooterRow)->GetCalcType()) & 0x7F;
        switch (Kind) {
        case acSUM: SetFloats(c, FooterRow, ColumnSum(c, Rows)); break;
        case acAVG: SetFloats(c, FooterRow, ColumnAvg(c, Rows)); break;
        case acMIN: SetFloats(c, FooterRow, ColumnMin(c, Rows)); break;
        case acMAX: SetFloats(c, FooterRow, ColumnMax(c, Rows)); break;
        case acDISTINCT: SetFloats(c, FooterRow, ColumnDistinct(c, Rows)); break;
        case acSTDDEV: SetFloats(c, FooterRow, ColumnStdDev(c, Rows)); break;
        case acCOUNT: {
            // The data rows: a grouped grid's headers and summary rows are
            // none.
            int Count = GetRowCount() - GetFixedRows() - 1 + H;
            for (int r = Rows.From; r <= Rows.To; ++r)
                Count -= IsGroupingRow(Rows, r);
            SetInts(c, FooterRow, Count);
            break;
        }
        case acCUSTOM: {
            String Value;
            if (OnFooterCalc)
                InEditHandler([&] { OnFooterCalc(this, c.Value, FooterRow.Value + H, Value); });
            else if (FFloatingFooter->OnCalcFooter)
                FFloatingFooter->OnCalcFooter(this, c.Value, FooterRow.Value + H, Value);
            SetCellEx(c, FooterRow, Value);
            break;
        }
        default: break;
        }
    }
}

void TDedOzovedUrad::UpdateFooter() { FFloatingFooter->Invalidate(); }

void TDedOzovedUrad::FooterChanged()
{
    TBaseGrid::FooterChanged();
    UpdateFooter();
}
