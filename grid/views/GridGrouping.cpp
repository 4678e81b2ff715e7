// Grouping: the rows that share a value in one column become a group under
// a header row (a node over the group), optionally closed by a summary row;
// the column leaves the grid while it is grouped and comes back with
// UnGroup. Sub-groups add a second level inside the groups, and the group
// calculations fill the header or summary rows.
//
// Group, UnGroup, SubGroup and SubUnGroup place every row once: the new
// layout is worked out in one walk over the rows, the header and summary
// rows are added at the end in one step (or the rows that go are removed in
// one step) and the rows are then put in their places by one permutation
// (grouping 100,000 rows costs about what sorting them costs). One insert or
// removal per group would move every row below it each time.

#include <climits>
#include <map>
#include <set>
#include <unordered_map>

#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "grid/views/GridDataViewsImpl.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

namespace {

// Lets paint and timer messages through while a long grouping runs; input
// and posted messages wait until it is done, so nothing acts on a grid
// half grouped.
void PumpPaintAndTimers()
{
    MSG Msg;
    while (PeekMessage(Msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(Msg);
    while (PeekMessage(Msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        DispatchMessage(Msg);
}

// How many rows pass between two rounds of the message pump.
constexpr int kPumpEvery = 256;

// The first text of a run: no cell holds it, so the first row opens a group.
const String kNoValue = String(1, char16_t(0xFF)) + char16_t(0xFE);

// Row ARow merged from stored column From through the last column in view;
// hidden columns between are inside the area, as merges count stored
// columns. False when From lies right of that column.
bool MergeThroughLastShownColumn(TDedOzovedUrad& G, TDisplayRow ARow, TRealCol From)
{
    const TRealCol Last = G.DisplayToRealCol(ShownCols(G).Last());
    if (From > Last)
        return false;
    G.MergeCells(From, ARow, Last - From + 1, 1);
    return true;
}

// The column a group header's value goes into: the first normal column in
// view other than the grouped one (hidden columns would hide the value).
int GroupValueColumn(const TDedOzovedUrad& G, int Grouped)
{
    for (int c = 1; c < G.GetAllColCount(); ++c)
        if (c != Grouped && !G.IsHiddenColumn(StoredColOf(c)))
            return c;
    return Grouped == 1 ? 2 : 1;
}

// The column a sub-header's value goes into: the first column in view right
// of the sub-grouped one, else (none is in view there) as a group header's.
int SubGroupValueColumn(const TDedOzovedUrad& G, int Sub)
{
    for (int c = Sub + 1; c < G.GetAllColCount(); ++c)
        if (!G.IsHiddenColumn(StoredColOf(c)))
            return c;
    return GroupValueColumn(G, Sub);
}

// Grouping ends with the focus on the first normal row. Under disjunct row
// selection that move selects nothing: the rows the user selected stay the
// selection, and a header row never joins it.
void FocusFirstRowUnselected(TDedOzovedUrad& G, int First)
{
    const TDisjunctRowSelectOff Off(*G.GetMouseActions());
    if (G.GetCol() >= G.GetColCount() || G.GetRow() >= G.GetRowCount())
        G.FocusCell(ShownColOf(G.GetFixedCols()), ShownRowOf(First));
    if (First < G.GetRowCount())
        G.SetRowEx(First);
}

} // namespace

// ---- row looks ----

bool TGridDataViews::FloatingFooterOnLastRow()
{
    const TFloatingFooter* Footer = G.GetFloatingFooter();
    return Footer->GetVisible() && Footer->GetFooterStyle() == fsFixedLastRow;
}

void TGridDataViews::AddSummaryMark(int ARow)
{
    TCellGraphic* Mark = G.CreateCellGraphic(StoredColOf(0), ShownRowOf(ARow));
    Mark->SetCellType(ctSummary);
}

void TGridDataViews::ColourGroupRow(int ARow, bool Header, int FromCol)
{
    TGrouping& S = *G.GetGrouping();
    const bool Merged = Header ? S.GetMergeHeader() : S.GetMergeSummary();
    const TColor Color = Header ? S.GetHeaderColor() : S.GetSummaryColor();
    const TColor ColorTo = Header ? S.GetHeaderColorTo() : S.GetSummaryColorTo();
    const TColor TextColor = Header ? S.GetHeaderTextColor() : S.GetSummaryTextColor();
    if (Merged) {
        if (MergeThroughLastShownColumn(G, ShownRowOf(ARow), StoredColOf(FromCol))) {
            TCellProperties* Props = G.GetCellProperties(StoredColOf(FromCol), ShownRowOf(ARow));
            Props->SetBrushColor(Color);
            Props->SetBrushColorTo(ColorTo);
            Props->SetFontColor(TextColor);
        }
        return;
    }
    // Colours left at none need no cell properties.
    if (Color != clNone)
        G.SetRowColor(ShownRowOf(ARow), Color);
    if (ColorTo != clNone)
        G.SetRowColorTo(ShownRowOf(ARow), ColorTo);
    if (TextColor != clNone)
        G.SetRowFontColor(ShownRowOf(ARow), TextColor);
}

void TGridDataViews::ResetGroupRowColours(int ARow, bool Header)
{
    TGrouping& S = *G.GetGrouping();
    if ((Header && S.GetMergeHeader()) || (!Header && S.GetMergeSummary())) {
        G.SplitRowCells(ShownRowOf(ARow));
        return;
    }
    if ((Header ? S.GetHeaderColor() : S.GetSummaryColor()) != clNone)
        G.SetRowColor(ShownRowOf(ARow), clNone);
    if ((Header ? S.GetHeaderColorTo() : S.GetSummaryColorTo()) != clNone)
        G.SetRowColorTo(ShownRowOf(ARow), clNone);
    if ((Header ? S.GetHeaderTextColor() : S.GetSummaryTextColor()) != clNone)
        G.SetRowFontColor(ShownRowOf(ARow), clNone);
}

// A new header row holds its value and its node alone, so it is given room
// for those cells only rather than a slot for every column: sub-groups can
// make a header for nearly every row, and full-width headers would double
// the grid's memory, which every later walk over the rows reads. A cell
// written further right (a header colour, say) widens the row as usual.
void TGridDataViews::NarrowHeaderRow(int ARow, int ValueCol)
{
    TDedOzovedUrad::TLinesChange Change(G);
    // The store holds the rows in view: ARow, not the row counting hidden ones.
    if (G.GetStoredColCount(ARow) == 0)
        G.PutStoredRow(ARow, TStringGrid::TStoredRow(std::size_t(std::max(ValueCol, NodeColumn()) + 1)));
}

void TGridDataViews::MergeGroupRow(int ARow, int FromCol, bool Header) { ColourGroupRow(ARow, Header, FromCol); }

// Row Order[k] moves to First + k, whole rows whatever the sort's
// single-column switch says, and with their row-select flags whatever
// MoveRowOnSort says: grouping is no sort, the selected rows stay selected.
void TGridDataViews::ApplyRowOrder(int First, const std::vector<int>& Order)
{
    TDedOzovedUrad::TLinesChange Change(G);
    TSortSettings& Sort = *G.GetSortSettings();
    TNavigation& Nav = *G.GetNavigation();
    const bool Single = Sort.GetSingleColumn(), MoveRow = Nav.GetMoveRowOnSort();
    Sort.SetSingleColumn(false);
    Nav.SetMoveRowOnSort(true);
    struct TRestore {
        TSortSettings& S;
        TNavigation& N;
        bool Single, MoveRow;
        ~TRestore()
        {
            S.SetSingleColumn(Single);
            N.SetMoveRowOnSort(MoveRow);
        }
    } Restore { Sort, Nav, Single, MoveRow };
    // The exchanges are no sort's either: the sort cross-reference list
    // stays as the sorts left it (exchanges of whole rows would end a list
    // of one column's cells, or swap the entry of a footer row in), and
    // once the rows are back where they stood it names their places again.
    std::vector<int> XRef = G.FSortRowXRef->Values();
    std::vector<int> Tags = G.FSortXRefTags;
    const int Kind = G.FSortXRefKind;
    ApplyOrder(First, Order);
    G.FSortRowXRef->SetValues(std::move(XRef));
    G.FSortXRefTags = std::move(Tags);
    G.FSortXRefKind = Kind;
    G.FreeHiddenRowLookup();
}

// ---- Group ----

void TGridDataViews::Group(int Colindex)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (Colindex < G.GetFixedCols() || Colindex >= G.GetAllColCount())
        return;
    if (NodeColumn() != 0)
        throw ERirEvozError(u"Grouping needs the node column 0");
    if (G.GetGroupColumn() != -1)
        UnGroup();
    // Nodes the program added would end up inside the groups' spans.
    if (G.HasNodes())
        throw ERirEvozError(u"Grouping needs a grid without nodes");
    // A cell edit in the grouped column ends before its values are read;
    // any other edit ends only where the grouping moves its cell.
    G.EndEditReadIn(StoredColOf(Colindex), StoredColOf(Colindex));
    // The footer's text of the grouped column as it shows now: bringing the
    // rows out of view back for grouping calculates the footer over them.
    const String FooterText
        = G.GetFixedFooters() > 0 ? G.GetGridCell(StoredColOf(Colindex), ShownRowOf(G.GetRowCount() - 1)) : String();
    // Rows the program or a hide filter took out of view are grouped by
    // their own values and out of view again afterwards, where their groups
    // put them, each filter level as it was.
    TExportState Out;
    if (G.NumHiddenRows() > 0) {
        TakeOutPasses(Out);
        NoteHiddenRows(Out);
        RestoreAllHiddenRows();
    }
    const int First = G.GetFixedRows();
    const int End = std::min(G.GetRowCount() - G.GetFixedFooters(), G.DataRowEnd());
    if (End <= First) {
        PutBackHiddenRows(Out, [](int Row) { return Row; });
        return;
    }

    TColumnSize& Sizes = *G.GetColumnSize();
    if (Colindex < Sizes.GetStretchColumn())
        Sizes.SetStretchColumn(Sizes.GetStretchColumn() - 1);
    const bool FooterLast = FloatingFooterOnLastRow();
    TGrouping& Settings = *G.GetGrouping();
    const bool Summary = Settings.GetSummary();

    struct TEnd {
        TGridDataViews& V;
        ~TEnd()
        {
            V.FGroupingBusy = false;
            V.G.EndUpdate();
            if (V.G.GetSearchFooter()->GetVisible())
                V.G.LayoutSearchPanel();
        }
    };
    G.BeginUpdate();
    FGroupingBusy = true;
    TEnd Done { *this };
    G.FGroupColumn = Colindex;

    FGroupColWidth = G.GetColWidths(G.RealToDisplayCol(StoredColOf(Colindex)).Value);
    FGroupHeader = G.GetFixedRows() > 0 ? G.GetGridCell(StoredColOf(Colindex), ShownRowOf(0)) : String();
    FGroupFooter = FooterText;
    FGroupFooterCalc = acNONE;
    FGroupFooterRow = G.GetFixedFooters() > 0 ? TGroupFooterRow::Footer : TGroupFooterRow::None;
    FGroupFooterRowTag = 0;
    if (const TDisplayRow Foot = ShownRowOf(G.GetRowCount() - 1);
        G.GetFixedFooters() > 0 && G.HasCellProperties(StoredColOf(Colindex), Foot))
        FGroupFooterCalc = G.GetCellProperties(StoredColOf(Colindex), Foot)->GetCalcType();

    // Group's own sort brings equal values together: it moves whole rows
    // whatever SingleColumn says, so every row keeps its own value.
    // Where each row stood before Group's own sort, by where it stands after
    // it: the rows out of view go out again as themselves.
    std::vector<int> SortedFrom;
    if (G.GetSortSettings()->GetAutoSortForGrouping()) {
        if (!Out.Hidden.empty() || !Out.Passes.empty())
            InitSortXRef();
        TSortSettings& Sort = *G.GetSortSettings();
        Sort.SetColumn(Colindex);
        const bool Single = Sort.GetSingleColumn();
        Sort.SetSingleColumn(false);
        struct TBack {
            TSortSettings& S;
            bool Single;
            ~TBack() { S.SetSingleColumn(Single); }
        } Back { Sort, Single };
        TValueGuard OwnTexts(FSortOwnTexts, true);
        QSort();
        if (!Out.Hidden.empty() || !Out.Passes.empty())
            SortedFrom = G.FSortRowXRef->Values();
    }
    // The headers come between the rows: the sort cross-reference list no
    // longer describes them, and grouping's own sort leaves no way back
    // through it (UnGroup is grouping's way back).
    G.FSortRowXRef->Clear();
    G.FSortXRefTags.clear();

    // The runs of equal raw texts: each becomes a group.
    std::vector<int> RunStart;
    String Previous = kNoValue;
    for (int b = First; b < End; ++b) {
        if ((b - First) % kPumpEvery == 0)
            PumpPaintAndTimers();
        const String& Text = G.GetGridCell(StoredColOf(Colindex), ShownRowOf(b));
        if (Text != Previous) {
            RunStart.push_back(b);
            Previous = Text;
        }
    }
    const int Groups = int(RunStart.size());
    RunStart.push_back(End);

    // One header per group and, with Summary, one summary row below each.
    const int Added = Groups * (Summary ? 2 : 1);
    const int ValueCol = GroupValueColumn(G, Colindex);
    {
        // Scratch rows the headers are made of: grouping sets the spans.
        TValueGuard Held(G.FNodeRowsHeld, true);
        G.InsertRows(ShownRowOf(End), Added, true);
    }
    std::vector<int> Order;
    Order.reserve(std::size_t(End - First + Added));
    std::vector<int> Headers, Summaries;
    Headers.reserve(std::size_t(Groups));
    int Empty = End;
    for (int g = 0; g < Groups; ++g) {
        Headers.push_back(First + int(Order.size()));
        Order.push_back(Empty++);
        for (int r = RunStart[std::size_t(g)]; r < RunStart[std::size_t(g) + 1]; ++r)
            Order.push_back(r);
        if (Summary) {
            Summaries.push_back(First + int(Order.size()));
            Order.push_back(Empty++);
        }
    }
    ApplyRowOrder(First, Order);

    for (int g = 0; g < Groups; ++g) {
        const int H = Headers[std::size_t(g)];
        const int Rows = RunStart[std::size_t(g) + 1] - RunStart[std::size_t(g)];
        NarrowHeaderRow(H, ValueCol);
        G.SetGridCell(StoredColOf(ValueCol), ShownRowOf(H), G.GetGridCell(StoredColOf(Colindex), ShownRowOf(H + 1)));
        AddNode(G.RealRowIndex(ShownRowOf(H)), Rows + 1);
        if (!Settings.GetMergeHeader())
            ColourGroupRow(H, true, 1);
        if (Summary) {
            const int S = Summaries[std::size_t(g)];
            AddSummaryMark(S);
            if (!Settings.GetMergeSummary())
                ColourGroupRow(S, false, 1);
        }
    }

    // The column leaves the grid, its texts standing on in the headers
    // until UnGroup gives every row its value back: its entries wait for
    // the column (by its tag, which comes back with it).
    if (TRirEvozUndoRedo* Undo = G.GetUndoRedo())
        Undo->HoldEntriesOf(StoredColOf(Colindex), nullptr);
    FGroupUndoTag = G.UndoColTag(StoredColOf(Colindex));
    // The filter conditions follow their columns (a filter passed again
    // while grouped reads the columns as they are then); the grouped
    // column's own are set aside before it goes.
    ShiftFilterColumns(Colindex, -1);
    const TIntList& Recorded = *G.GetColumnOrder();
    const int OrderEntry = Colindex < Recorded.Count() ? Recorded.GetInteger(Colindex) : Colindex;
    G.RemoveCols(StoredColOf(Colindex), 1);
    G.FGroupColumnId = OrderEntry;
    FGroupValueCol = ValueCol > Colindex ? ValueCol - 1 : ValueCol;
    FGroupValueTag = G.UndoColTag(StoredColOf(FGroupValueCol));

    if (Settings.GetMergeHeader() || Settings.GetMergeSummary()) {
        const int Last = FooterLast ? G.GetRowCount() - 2 : G.GetRowCount() - 1;
        for (int c = First; c < G.GetRowCount(); ++c) {
            if (IsNode(c)) {
                if (Settings.GetMergeHeader())
                    MergeGroupRow(c, FGroupValueCol, true);
            } else if (Settings.GetMergeSummary() && IsSummary(c)
                && ((c + 1 < G.GetRowCount() && IsNode(c + 1)) || c == Last)) {
                // Only a summary row is merged: a data row merged over
                // the columns would hide its own cells.
                MergeGroupRow(c, FGroupValueCol, false);
            }
        }
    }

    if (!Out.Hidden.empty() || !Out.Passes.empty()) {
        std::vector<int> Now(std::size_t(G.GetRowCount()), -1);
        for (int i = 0; i < int(Order.size()); ++i)
            Now[std::size_t(Order[std::size_t(i)])] = First + i;
        // A row's place after the sort, by its place before it.
        std::vector<int> Sorted(std::size_t(End), -1);
        for (int i = 0; i < End; ++i)
            Sorted[std::size_t(i)] = i;
        for (int i = 0; i < int(SortedFrom.size()) && i < End; ++i)
            if (const int From = SortedFrom[std::size_t(i)]; From >= 0 && From < End)
                Sorted[std::size_t(From)] = i;
        PutBackHiddenRows(Out, [&](int Row) {
            return Row < First ? Row : Row >= End ? Row + Added : Now[std::size_t(Sorted[std::size_t(Row)])];
        });
    }

    if (G.GetCellNode()->GetExpandOne())
        for (int r = First; r < G.GetRowCount(); ++r)
            if (IsNode(r)) {
                ExpandNode(Real(r));
                break;
            }

    FocusFirstRowUnselected(G, First);
}

TCellGraphic* TGridDataViews::HeaderNode(int ARow)
{
    return NodeOf(ARow) ? NodeGraphic(G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(ARow))) : nullptr;
}

int TGridDataViews::GroupValueCol()
{
    if (G.UndoColTagAt(StoredColOf(FGroupValueCol)) != FGroupValueTag) {
        const std::optional<TRealCol> At = G.ColOfUndoTag(FGroupValueTag);
        FGroupValueCol = At ? At->Value : -1;
    }
    return FGroupValueCol;
}

// ---- UnGroup ----

void TGridDataViews::UnGroup()
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int Column = G.GetGroupColumn();
    if (Column <= 0)
        return;
    TCellNode& Nodes = *G.GetCellNode();
    const bool ExpandOne = Nodes.GetExpandOne();
    Nodes.SetExpandOne(false);
    struct TEnd {
        TGridDataViews& V;
        TCellNode& Nodes;
        bool ExpandOne;
        ~TEnd()
        {
            V.FGroupingBusy = false;
            V.G.FGroupColumn = -1;
            V.G.FGroupColumnId = -1;
            Nodes.SetExpandOne(ExpandOne);
            V.G.EndUpdate();
            V.G.Invalidate();
        }
    };
    // Sub-groups go first, the innermost first: every data row gets its
    // sub-grouped value back, and no sub-header is taken for a group's
    // header (its value would become the group's).
    // (SubUnGroup brings the rows the program hid into view for its walk,
    // sub-headers among them; the walk stops should a column come round
    // again all the same.)
    std::vector<int> SubsDone;
    for (int Sub = InnermostSubGroupColumn(); Sub >= 0 && std::find(SubsDone.begin(), SubsDone.end(), Sub) == SubsDone.end();
         Sub = InnermostSubGroupColumn()) {
        SubUnGroup(Sub);
        SubsDone.push_back(Sub);
    }
    // A sub-grouping whose sub-headers all went, with their rows, is over:
    // the entries it held wait no more.
    if (TRirEvozUndoRedo* Undo = G.GetUndoRedo())
        for (const auto& [Sub, ValueCol] : FSubGroupValueCols)
            Undo->ReleaseEntriesOf(StoredColOf(Sub), {});
    FSubGroupValueCols.clear();
    EndEditInHeaderValueCell(GroupValueCol(), [this](int Row) { return IsNode(Row); });
    // The rows a hide filter or the program keeps out of view are out
    // again afterwards; the walk needs every row in view.
    TExportState Out;
    TakeOutPasses(Out);
    NoteHiddenRows(Out);
    ExpandAll();
    // Under a suppressing filter, opening the nodes leaves the rows the
    // program hid out of view, and the walk would not give them their value.
    if (!Out.Hidden.empty())
        RestoreAllHiddenRows();
    G.BeginUpdate();
    TEnd Done { *this, Nodes, ExpandOne };
    FGroupingBusy = true;

    // The column takes its own entry back in the recorded order, the
    // entries after it theirs (the insert would number it after the
    // column left of it, as any new column).
    std::vector<int> Order = G.GetColumnOrder()->Values();
    {
        TValueGuard Back(G.FGroupColumnId, -1);
        G.InsertCols(StoredColOf(Column), 1);
    }
    if (!Order.empty() && Column <= int(Order.size())) {
        for (int& v : Order)
            if (v >= G.FGroupColumnId)
                ++v;
        Order.insert(Order.begin() + Column, G.FGroupColumnId);
        G.GetColumnOrder()->SetValues(std::move(Order));
    }
    ShiftFilterColumns(Column, 1);
    G.SetUndoColTag(StoredColOf(Column), FGroupUndoTag);
    if (TRirEvozUndoRedo* Undo = G.GetUndoRedo())
        Undo->ReleaseEntriesOf(StoredColOf(Column), {});
    G.SetColWidths(G.RealToDisplayCol(StoredColOf(Column)).Value, FGroupColWidth);
    TColumnSize& Sizes = *G.GetColumnSize();
    if (Column < Sizes.GetStretchColumn())
        Sizes.SetStretchColumn(Sizes.GetStretchColumn() + 1);
    if (G.GetFixedRows() > 0)
        G.SetGridCell(StoredColOf(Column), ShownRowOf(0), FGroupHeader);
    // The row that was the footer's when Group ran gets its text back; a
    // row that became the footer's since stood in no group and gets none.
    auto WasFooter = [&](int r) {
        return FGroupFooterRow == TGroupFooterRow::DataRow
            && G.UndoRowTagAt(G.RealRowIndex(ShownRowOf(r))) == FGroupFooterRowTag;
    };
    if (G.GetFixedFooters() > 0 && FGroupFooterRow == TGroupFooterRow::Footer) {
        G.SetGridCell(StoredColOf(Column), ShownRowOf(G.GetRowCount() - 1), FGroupFooter);
        if (FGroupFooterCalc != acNONE)
            G.GetCellProperties(StoredColOf(Column), ShownRowOf(G.GetRowCount() - 1))->SetCalcType(FGroupFooterCalc);
    }

    // The headers hold the value where Group put it, in a column that may
    // have moved since; a column gone takes the values with it. The
    // floating footer's row, or its spare row, is no data row.
    const int ValueCol = GroupValueCol();
    const int End = std::min(G.GetRowCount() - G.GetFixedFooters(), G.DataRowEnd());
    // A row past its group's span (inserted below a contracted group, which
    // it did not join) stands in no group, as one above the first header:
    // it gets no group's value.
    String Value;
    int GroupEnd = 0;
    TIntList Gone;
    for (int r = G.GetFixedRows(); r < End; ++r) {
        if (!IsNode(r)) {
            if (IsSummary(r)) {
                // A summary row below a group (or one left without its
                // header) goes with the headers.
                ResetGroupRowColours(r, false);
                Gone.Add(r);
                continue;
            }
            G.SetGridCell(StoredColOf(Column), ShownRowOf(r),
                r < GroupEnd ? Value : WasFooter(r) ? FGroupFooter : String());
            continue;
        }
        const int Span = GetNodeSpan(r);
        GroupEnd = r + Span;
        Value = ValueCol < 0 ? String() : G.GetGridCell(StoredColOf(ValueCol), ShownRowOf(r));
        if (TCellGraphic* Node = HeaderNode(r); Node && Node->CoveredKey().Key && Value == Node->CoveredKey().Calc)
            Value = *Node->CoveredKey().Key;
        SetLevels(r, Span, -1);
        RemoveNodeObject(r);
        G.FreeCellPropertiesRange(StoredColOf(0), ShownRowOf(r), StoredColOf(0), ShownRowOf(r));
        ResetGroupRowColours(r, true);
        Gone.Add(r);
    }
    if (Gone.Count() > 0) {
        // The rows go cleared, so their texts and looks leave with them.
        for (int r : Gone.Values())
            for (int c = 0; c < G.GetAllColCount(); ++c)
                G.SetGridCell(StoredColOf(c), ShownRowOf(r), String());
        TValueGuard Held(G.FNodeRowsHeld, true); // the walk keeps the spans itself
        G.RemoveRowList(&Gone);
    }
    const std::vector<int> Went = Gone.Values();
    auto Moved = [&](int Row) {
        const auto At = std::lower_bound(Went.begin(), Went.end(), Row);
        return At != Went.end() && *At == Row ? -1 : Row - int(At - Went.begin());
    };
    PutBackHiddenRows(Out, Moved);
}

// ---- sub-groups ----

// The node rows of each level met so far in a walk down the rows: for a
// row of level L the entries 1 .. L are the nodes around it, innermost last
// (a node counts its own span, so a level-L row lies in the last level-L
// node met, and that node in the last one of each level below).
struct TGridDataViews::TEnclosingNodes {
    std::vector<int> At { -1 };

    void Meet(int Row, int Level)
    {
        if (Level <= 0)
            return;
        if (int(At.size()) <= Level)
            At.resize(std::size_t(Level) + 1, -1);
        At[std::size_t(Level)] = Row;
    }
    // Adds Delta to Count[node] for each node around a row of Level.
    void Count(int Level, int Delta, std::vector<int>& Counts) const
    {
        for (int l = std::min(Level, int(At.size()) - 1); l >= 1; --l)
            if (At[std::size_t(l)] >= 0)
                Counts[std::size_t(At[std::size_t(l)])] += Delta;
    }
};

// Each node grows (or shrinks) by the rows counted for it, its sub-node
// count with it.
void TGridDataViews::ResizeNodes(const std::vector<int>& Counts)
{
    for (int r = 0; r < int(Counts.size()); ++r) {
        const int n = Counts[std::size_t(r)];
        if (n == 0)
            continue;
        // A node never shrinks below its own row.
        const int Delta = n > 0 ? n : -std::min(-n, GetNodeSpan(r) - 1);
        UpdateNodeSpan(r, Delta);
        UpdateSubNodeCount(r, Delta);
    }
}

// A data row (neither node nor summary) after the first normal row starts a
// sub-group when its value differs from the row above it, when a node or
// summary row stands above it or when a node's span ends above it (its
// level differs: a sub-group reaching past the node's end would give it
// rows its span cannot hold, whose values would not come back); the
// sub-header goes above it, inside the groups around it. Every data row
// after the first gives up its value to the sub-header. With Summary on, a
// summary row closes the sub-groups unless the rows end with one already.
// A footer row is no data row.
void TGridDataViews::SubGroup(int Colindex)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (Colindex < G.GetFixedCols() || Colindex >= G.GetAllColCount())
        return;
    // A cell edit in the sub-grouped column ends before its values are read.
    G.EndEditReadIn(StoredColOf(Colindex), StoredColOf(Colindex));
    GridGuards::TBulkUpdate Update(G);
    // Rows the program hid inside a group take their sub-groups as the rows
    // in view do: SubUnGroup gives every row of a sub-header's span the
    // sub-header's value, and would write it over the value such a row kept.
    // They are in view for the walk and hidden again where they went.
    // The rows of a contracted group stay as they are, those the program
    // hid among them too.
    // The rows a hide filter's passes keep out take theirs too: left out of
    // the walk, they came back inside the span of a sub-group of another
    // value, which SubUnGroup then wrote over them. They go back to their
    // passes afterwards. Those inside a contracted group stay stored with
    // their pass, as the group's other rows stay as they are: taken out,
    // they would be left to the node, and its expansion would show them.
    TExportState Out;
    // The looks for contracted nodes below matter only to rows out of view,
    // and each waits for memory at every row of a large grid.
    if (G.GetFilterType() == ftHide) {
        std::vector<std::pair<int, int>> ClosedSpans;
        if (G.NumHiddenRows() > 0)
            for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                if (const TCellNodeData* Node = NodeOf(r); Node && Node->Contracted)
                    ClosedSpans.emplace_back(Real(r) + 1, Real(r) + Node->Span - 1);
        std::vector<TGridItem*> InClosed;
        for (int i = 0; i < G.NumHiddenRows() && !ClosedSpans.empty(); ++i) {
            auto* Item = static_cast<TGridItem*>(G.GetGridItems()->GetItem(i));
            if (Item->GetFilterItem()
                && std::any_of(ClosedSpans.begin(), ClosedSpans.end(),
                    [Item](const auto& Span) { return Item->GetIdx() >= Span.first && Item->GetIdx() <= Span.second; })) {
                Item->SetFilterItem(false);
                InClosed.push_back(Item);
            }
        }
        TakeOutPasses(Out);
        for (TGridItem* Item : InClosed)
            Item->SetFilterItem(true);
    }
    NoteHiddenRows(Out);
    if (G.GetFilterType() == ftHide && !Out.Hidden.empty())
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (const TCellNodeData* Node = NodeOf(r); Node && Node->Contracted) {
                const int First = Real(r) + 1, Last = Real(r) + Node->Span - 1;
                std::erase_if(Out.Hidden, [&](int Row) { return Row >= First && Row <= Last; });
            }
    for (int Row : Out.Hidden)
        G.UnHideRows(StoredRowOf(Row), StoredRowOf(Row));
    std::erase_if(Out.Hidden, [&](int Row) { return G.IsHiddenRow(StoredRowOf(Row)); });
    const int First = G.GetFixedRows();
    const int End = std::min(G.GetRowCount() - G.GetFixedFooters(), G.DataRowEnd());
    // With fewer than two normal rows there is nothing to tell apart.
    if (End - First < 2) {
        PutBackHiddenRows(Out, [](int Row) { return Row; });
        return;
    }
    // The column stays in the grid: what UnGroup puts back is the grouped
    // column's, so it is left as Group recorded it.
    TGrouping& Settings = *G.GetGrouping();
    // SubUnGroup reads the values back from where they went.
    const int HeaderCol = SubGroupValueColumn(G, Colindex);
    FSubGroupValueCols[Colindex] = HeaderCol;

    struct TSub {
        int Above;    // the row the sub-header goes above
        int Level;    // the level of the groups around it
        int Rows { 0 };
        String Value;
    };
    std::vector<TSub> Subs;
    Subs.reserve(std::size_t(End - First));
    std::vector<int> Grown(std::size_t(End), 0);
    TEnclosingNodes Around;
    bool Open = false; // the row above is a data row of the last sub-group
    // The rows of a grouped grid lie apart in memory (grouping sorted
    // them): each row's cells are asked for some rows before the walk
    // comes to them, the properties and text they point to half as far.
    const int NodeCol = NodeColumn();
    constexpr int kAhead = TStringGrid::kPrefetchRows;
    // Rows in no group's span (put above the first header, or below a
    // contracted group, which a row inserted there does not join) take no
    // sub-header: the first row is the first header otherwise. A grouped
    // grid whose groups all went has no row in a group.
    const bool Groups = G.HasNodes() || G.GetGroupColumn() >= 0;
    // The rows whose value goes to a sub-header: undo would write a text
    // into the cell the sub-grouping emptied, which SubUnGroup then writes
    // over. Their entries wait for SubUnGroup, as Group's column's wait.
    TRirEvozUndoRedo* Undo = G.GetUndoRedo();
    const bool Tagged = Undo && G.UndoColTagAt(StoredColOf(Colindex)) != 0;
    std::vector<TRealRow> Taken;
    for (int r = First; r < End; ++r) {
        G.PrefetchStoredCell(NodeCol, r + kAhead);
        G.PrefetchStoredCell(Colindex, r + kAhead);
        G.PrefetchStoredObject(NodeCol, r + kAhead / 2);
        G.PrefetchStoredText(Colindex, r + kAhead / 2);
        const bool Node = IsNode(r);
        if (Node)
            Around.Meet(r, LevelOf(r));
        if (r == First)
            continue;
        if (Node || IsSummary(r)) {
            Open = false;
            continue;
        }
        const int Level = LevelOf(r);
        if (Groups && Level == 0) {
            Open = false;
            continue;
        }
        // The value leaves the row: moved out, not copied and freed.
        String Text = G.TakeCellEx(StoredColOf(Colindex), ShownRowOf(r));
        if (Tagged)
            Taken.push_back(G.RealRowIndex(ShownRowOf(r)));
        if (!Open || Level != Subs.back().Level || Text != Subs.back().Value) {
            Around.Count(Level, 1, Grown);
            Subs.push_back({ r, Level, 0, std::move(Text) });
            Open = true;
        }
        ++Subs.back().Rows;
        G.SetGridCell(StoredColOf(Colindex), ShownRowOf(r), String());
    }
    if (!Taken.empty())
        Undo->HoldEntriesOf(StoredColOf(Colindex), &Taken);
    const bool CloseWithSummary = Settings.GetSummary() && !IsSummary(End - 1);

    // A contracted group that takes sub-headers opens while they come in and
    // closes again afterwards (only a grid that suppresses rows keeps rows
    // in view inside a contracted node).
    // Their areas are noted before the first one opens.
    std::vector<const TCellNodeData*> Closed;
    TWholeAreas Whole;
    for (int r = First; r < End; ++r)
        if (Grown[std::size_t(r)] > 0 && GetNodeState(r)) {
            if (Closed.empty())
                Whole = NoteWholeAreas();
            Closed.push_back(NodeOf(r));
            ExpandNodeEx(Real(r), false);
        }
    ResizeNodes(Grown);

    // The new rows come in at the end, and the stored rows of contracted
    // nodes move down by the sub-headers placed above them. The flags kept
    // by stored row follow every row to its new stored row afterwards.
    const int Added = int(Subs.size()) + (CloseWithSummary ? 1 : 0);
    const TDedOzovedUrad::TRowFlags Flags = G.TakeRowFlags();
    std::vector<int> WasReal;
    WasReal.reserve(std::size_t(End - First));
    for (int r = First; r < End; ++r)
        WasReal.push_back(Real(r));
    std::vector<std::pair<const TGridItem*, int>> WasStored;
    for (int i = 0; i < G.NumHiddenRows(); ++i) {
        const auto* Item = static_cast<const TGridItem*>(G.GetGridItems()->GetItem(i));
        WasStored.emplace_back(Item, Item->GetIdx());
    }
    std::vector<int> RealAbove;
    const int RealEnd = Real(End);
    if (G.NumHiddenRows() > 0)
        for (const TSub& Sub : Subs)
            RealAbove.push_back(Real(Sub.Above));
    {
        // Scratch rows the headers are made of: grouping sets the spans.
        TValueGuard Held(G.FNodeRowsHeld, true);
        G.InsertRows(ShownRowOf(End), Added, true);
    }
    if (!RealAbove.empty()) {
        TCollection* Store = G.GetGridItems();
        for (int i = 0; i < Store->GetCount(); ++i) {
            auto* Item = static_cast<TGridItem*>(Store->GetItem(i));
            if (Item->GetIdx() < RealEnd)
                Item->SetIdx(Item->GetIdx()
                    + int(std::lower_bound(RealAbove.begin(), RealAbove.end(), Item->GetIdx()) - RealAbove.begin()));
        }
    }

    std::vector<int> Order;
    Order.reserve(std::size_t(End - First + Added));
    std::vector<int> Headers;
    Headers.reserve(Subs.size());
    int Empty = End;
    std::size_t Next = 0;
    for (int r = First; r < End; ++r) {
        if (Next < Subs.size() && Subs[Next].Above == r) {
            Headers.push_back(First + int(Order.size()));
            Order.push_back(Empty++);
            ++Next;
        }
        Order.push_back(r);
    }
    if (CloseWithSummary)
        Order.push_back(Empty++);
    ApplyRowOrder(First, Order);
    // The new stored row of each stored row that moved (kStays: it did
    // not), by its stored row before.
    constexpr int kStays = INT_MIN;
    std::vector<int> NewRow;
    std::unordered_map<int, int> NewRowBelow; // a stored row below 0, were there one
    auto Moves = [&](int From, int To) {
        if (From < 0) {
            NewRowBelow[From] = To;
            return;
        }
        if (std::size_t(From) >= NewRow.size())
            NewRow.resize(std::size_t(From) + 1, kStays);
        NewRow[std::size_t(From)] = To;
    };
    NewRow.assign(std::size_t(std::max(0, RealEnd)), kStays);
    for (int k = 0; k < int(Order.size()); ++k)
        if (Order[std::size_t(k)] < End)
            Moves(WasReal[std::size_t(Order[std::size_t(k)] - First)], Real(First + k));
    for (const auto& [Item, Idx] : WasStored)
        Moves(Idx, Item->GetIdx());
    auto NewStoredRow = [&](int r) {
        if (r >= 0 && std::size_t(r) < NewRow.size() && NewRow[std::size_t(r)] != kStays)
            return NewRow[std::size_t(r)];
        if (r < 0)
            if (const auto It = NewRowBelow.find(r); It != NewRowBelow.end())
                return It->second;
        return r < RealEnd ? r : r + Added;
    };
    G.PutRowFlags(Flags, NewStoredRow);

    // The node around each new header, found in one walk down the stored
    // rows as the headers come in from the top: a look upwards from each
    // header would read its group's rows again for every sub-header in it.
    std::vector<std::pair<int, int>> Spans; // node row, the row after its span
    int Walked = 0;
    auto NodeAround = [&](int R) {
        for (; Walked < R; ++Walked)
            if (const TCellNodeData* Node = NodeAtStored(Walked); Node && Node->Span > 0)
                Spans.emplace_back(Walked, Walked + Node->Span);
        std::erase_if(Spans, [R](const auto& Span) { return Span.second <= R; });
        return Spans.empty() ? -1 : Spans.back().first;
    };
    // Each header's first row takes a level. Those rows lie apart in memory
    // and a header takes long to make: asked for a few headers ahead, each
    // row still kept the processor waiting. Asked for a batch at a time in
    // two short loops (the cells, then the properties they point to), they
    // come side by side.
    constexpr std::size_t kBatch = 64;
    for (std::size_t i = 0; i < Subs.size(); ++i) {
        if (i % kBatch == 0) {
            const std::size_t Last = std::min(i + kBatch, Subs.size());
            for (std::size_t j = i; j < Last; ++j)
                G.PrefetchStoredCell(NodeCol, Headers[j] + 1);
            for (std::size_t j = i; j < Last; ++j)
                G.PrefetchStoredObject(NodeCol, Headers[j] + 1);
        }
        const int H = Headers[i];
        NarrowHeaderRow(H, HeaderCol);
        G.SetGridCell(StoredColOf(HeaderCol), ShownRowOf(H), std::move(Subs[i].Value));
        if (Subs[i].Level > 0)
            SetLevel(H, Subs[i].Level);
        ColourGroupRow(H, true, HeaderCol);
        const TRealRow Row = G.RealRowIndex(ShownRowOf(H));
        AddNode(Row, Subs[i].Rows + 1, NodeAround(Row.Value));
        if (TCellGraphic* Node = dynamic_cast<TCellGraphic*>(G.GetGraphicObjectEx(StoredColOf(NodeCol), ShownRowOf(H))))
            Node->SetCellVar(Variant(std::int32_t(Colindex)));
    }
    if (CloseWithSummary) {
        const int S = First + int(Order.size()) - 1;
        AddSummaryMark(S);
        ColourGroupRow(S, false, HeaderCol);
    }
    PutBackHiddenRows(Out, NewStoredRow);
    ContractNodes(Closed);
    KeepWholeAreas(Whole);
    FocusFirstRowUnselected(G, First);
}

// The nodes (by their node records, which travel with their rows) are
// contracted again, from the last row up.
void TGridDataViews::ContractNodes(const std::vector<const TCellNodeData*>& Nodes)
{
    if (Nodes.empty())
        return;
    for (int r = G.GetRowCount() - 1; r >= G.GetFixedRows(); --r)
        if (const TCellNodeData* Node = NodeOf(r); Node && std::find(Nodes.begin(), Nodes.end(), Node) != Nodes.end())
            ContractNodeRows(Real(r));
}

// Every sub-header made for the column goes, the groups around it shrink,
// and the rows of its span get its value back. Rows outside every
// sub-header's span (a group that was closed while the sub-groups were
// made, summary rows) keep what they hold.
void TGridDataViews::EndEditInHeaderValueCell(int ValueCol, const std::function<bool(int Row)>& Heads)
{
    TDisplayCol EditCol;
    TDisplayRow EditRow;
    if (ValueCol >= 0 && G.EditedShownCell(EditCol, EditRow) && G.DisplayToRealCol(EditCol).Value == ValueCol
        && Heads(EditRow.Value))
        G.EndEditReadIn(StoredColOf(ValueCol), StoredColOf(ValueCol));
}

void TGridDataViews::SubUnGroup(int Colindex)
{
    TDedOzovedUrad::TLinesChange Change(G);
    // A cell edit in the sub-grouped column ends before the rows get their
    // values back: held through the walk, it would store its text over the
    // value its row just got. So does one in a sub-header's value cell.
    G.EndEditReadIn(StoredColOf(Colindex), StoredColOf(Colindex));
    {
        const auto Put = FSubGroupValueCols.find(Colindex);
        EndEditInHeaderValueCell(Put != FSubGroupValueCols.end() ? Put->second : Colindex + 1, [&](int Row) {
            const TCellGraphic* Node = NodeGraphic(G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(Row)));
            return Node && MarksSubHeaderOf(*Node, Colindex);
        });
    }
    // The groups that are contracted stay so: only the sub-groups go. The
    // rows a hide filter or the program keeps out of view are out again
    // afterwards; the walk needs every row of a span in view. With no row
    // out of view (and no suppressing filter) no node keeps rows out, so
    // none is opened and closed again: the walk sees every row as it is.
    const bool AllInView = G.NumHiddenRows() == 0 && G.GetFilterType() != ftSuppress;
    std::vector<const TCellNodeData*> Closed;
    if (!AllInView)
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (TCellGraphic* Node = NodeGraphic(G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(r)));
                Node && Node->CellNode().Contracted && !MarksSubHeaderOf(*Node, Colindex))
                Closed.push_back(&Node->CellNode());
    TExportState Out;
    if (G.GetFilterType() == ftHide)
        TakeOutPasses(Out);
    NoteHiddenRows(Out);
    Out.Whole = NoteWholeAreas();
    if (!AllInView)
        ExpandAll();
    // Rows the program hid inside a sub-group get their value back too.
    if (!Out.Hidden.empty())
        RestoreAllHiddenRows();
    TValueGuard Busy(FGroupingBusy, true);
    GridGuards::TBulkUpdate Update(G);
    const int End = G.GetRowCount() - G.GetFixedFooters();
    // Rows from DataEnd on are no data rows: the removal leaves them be.
    const int DataEnd = G.DataRowEnd();
    const int NodeCol = NodeColumn();
    // The sub-headers hold their values where SubGroup put them.
    int ValueCol = Colindex + 1;
    if (const auto Put = FSubGroupValueCols.find(Colindex); Put != FSubGroupValueCols.end()) {
        ValueCol = Put->second;
        FSubGroupValueCols.erase(Put);
    }
    std::vector<int> Heads; // the sub-header rows, ascending
    Heads.reserve(std::size_t(std::max(FNumNodes, 0)));
    int Leaving = 0; // the rows above that the removal takes out
    std::vector<int> Shrunk(std::size_t(std::max(End, 0)), 0);
    TEnclosingNodes Around;
    String Value;
    int SpanEnd = 0;
    // Each row's properties and node are looked up once, and a row that
    // stays learns the row it moves up to while the walk has it at hand
    // (the removal then skips its own pass over them): the walk goes over
    // every row of a large grid, and each visit of a row is a trip to
    // memory.
    auto Stays = [&](int r) {
        if (Leaving > 0 && r < DataEnd)
            G.SetOwnerRowOf(r, r - Leaving);
    };
    // The rows lie apart in memory: the cells the walk reads and writes are
    // asked for some rows before the walk comes to them, the properties they
    // hold half as far ahead (their address has come with the cell by then).
    constexpr int kAhead = TStringGrid::kPrefetchRows;
    // The rows that get their value back hold it anew: the entries SubGroup
    // held apply again, and one made since (a text typed into the emptied
    // cell) would write over the value.
    TRirEvozUndoRedo* Undo = G.GetUndoRedo();
    const bool Tagged = Undo && G.UndoColTagAt(StoredColOf(Colindex)) != 0;
    std::vector<TRealRow> Written;
    for (int r = G.GetFixedRows(); r < End; ++r) {
        G.PrefetchStoredCell(NodeCol, r + kAhead);
        G.PrefetchStoredCell(Colindex, r + kAhead);
        G.PrefetchStoredObject(NodeCol, r + kAhead / 2);
        TCellProperties* Props = G.PropertiesAt(StoredColOf(NodeCol), ShownRowOf(r));
        TCellGraphic* Node = NodeGraphic(Props);
        if (!Node) {
            // The span's last row takes the value itself, the others a copy.
            if (r + 1 < SpanEnd)
                G.SetGridCell(StoredColOf(Colindex), ShownRowOf(r), Value);
            else if (r + 1 == SpanEnd)
                G.SetGridCell(StoredColOf(Colindex), ShownRowOf(r), std::move(Value));
            if (r < SpanEnd && Tagged)
                Written.push_back(G.RealRowIndex(ShownRowOf(r)));
            Stays(r);
            continue;
        }
        const int Level = Props->GetNodeLevel();
        Around.Meet(r, Level);
        if (!MarksSubHeaderOf(*Node, Colindex)) {
            Stays(r);
            continue;
        }
        Value = G.TakeCellEx(StoredColOf(ValueCol), ShownRowOf(r)); // the row goes
        const int Span = Node->CellNode().Span;
        SpanEnd = r + Span;
        Around.Count(Level - 1, -1, Shrunk);
        SetLevels(r, Span, -1);
        RemoveNodeObject(r);
        ResetGroupRowColours(r, true);
        Heads.push_back(r);
        if (r < DataEnd) {
            // Its cells and looks go now, while at hand, rather than in
            // the removal's own pass.
            G.EmptyStoredRow(r, true);
            ++Leaving;
        } else {
            Stays(r);
        }
    }
    for (int r = End; r < DataEnd; ++r)
        Stays(r);
    if (Tagged)
        Undo->ReleaseEntriesOf(StoredColOf(Colindex), Written);
    ResizeNodes(Shrunk);
    TIntList Gone;
    Gone.SetValues(std::move(Heads));
    {
        TValueGuard OwnerRowsKnown(G.FOwnerRowsDeferred, G.FOwnerRowsDeferred + 1);
        TValueGuard Held(G.FNodeRowsHeld, true); // the walk keeps the spans itself
        G.RemoveRowList(&Gone);
    }
    // Every row was in view for the walk: the sub-headers that went were
    // stored rows, and the stored rows after them moved up.
    const std::vector<int>& Went = Gone.Values();
    PutBackHiddenRows(Out, [&](int Row) {
        const auto At = std::lower_bound(Went.begin(), Went.end(), Row);
        return At != Went.end() && *At == Row ? -1 : Row - int(At - Went.begin());
    });
    ContractNodes(Closed);
    KeepWholeAreas(Out.Whole);
}

void TGridDataViews::GroupColumnsMoved(int Gap, const std::function<int(int)>& Where)
{
    // Group and UnGroup take their own column out and put it back.
    if (FGroupingBusy)
        return;
    G.FGroupColumn = Gap;
    // Without a recorded order a column's place is where it stands, the
    // grouped column's too; an order recorded later starts from there.
    if (G.GetColumnOrder()->Count() == 0)
        G.FGroupColumnId = Gap;
    if (const int Value = Where(FGroupValueCol); Value >= 0)
        FGroupValueCol = Value;
    // A sub-grouped column stays in the grid, named by index in its
    // sub-headers' nodes and beside the column its values went to: both
    // follow, so SubUnGroup gives the values back to the same column.
    if (FSubGroupValueCols.empty())
        return;
    std::map<int, int> Subs;
    for (const auto& [Column, ValueCol] : FSubGroupValueCols)
        if (const int Now = Where(Column); Now >= 0)
            Subs[Now] = Where(ValueCol) >= 0 ? Where(ValueCol) : ValueCol;
    FSubGroupValueCols = std::move(Subs);
    const int c = NodeColumn();
    for (int R = G.GetFixedRows(); R < G.TotalRowCount(); ++R) {
        const TCellProperties* Props = NodePropsAtStored(R, c);
        if (TCellGraphic* Node = NodeGraphic(Props); Node && !Node->GetCellVar().IsEmpty())
            if (const int Column = Node->GetCellVar().AsInteger(); Column >= 0 && Where(Column) >= 0)
                Node->SetCellVar(Variant(std::int32_t(Where(Column))));
    }
}

// The footer's row turned data row stands after the groups, in no group:
// it keeps the text Group set aside for it, found again at UnGroup by the
// tag that follows the row (a load that writes the row ends the tag: the
// row holds other data). Made the footer's again, it is the footer's row.
void TGridDataViews::GroupFooterSwitching(bool On)
{
    if (FGroupingBusy || G.GetRowCount() <= G.GetFixedRows())
        return;
    const TRealRow Last = G.RealRowIndex(ShownRowOf(G.GetRowCount() - 1));
    if (!On && FGroupFooterRow == TGroupFooterRow::Footer) {
        FGroupFooterRow = TGroupFooterRow::DataRow;
        FGroupFooterRowTag = G.UndoRowTag(Last);
    } else if (On && FGroupFooterRow == TGroupFooterRow::DataRow && FGroupFooterRowTag != 0
        && G.UndoRowTagAt(Last) == FGroupFooterRowTag) {
        FGroupFooterRow = TGroupFooterRow::Footer;
    }
}

// The headers' values are the grouped column's texts, which no longer
// stand anywhere else: a column they are kept in does not take them along
// when it goes. They move to the column Group or SubGroup would choose
// without the columns going (out of view if none in view stays; a new
// empty column at the end if no column stays), as they follow the column
// that moves. A sub-grouped column that goes is sub-ungrouped first, so its
// rows' values go with it and no sub-header names a column that is gone.
// A header's own text in the column the values move to gives way to them:
// a header row's other cells go with the row at UnGroup in any case.
void TGridDataViews::GroupColumnsGoing(int From, int Count)
{
    if (FGroupingBusy)
        return;
    auto Going = [&](int c) { return c >= From && c < From + Count; };
    const int NodeCol = NodeColumn();
    // A sub-grouped column whose sub-headers all went with their rows has
    // no values to hand on: it is forgotten, so that no column is added for
    // values no row holds (and no SubUnGroup walks the rows for it).
    if (!FSubGroupValueCols.empty()) {
        std::set<int> Headed;
        for (int R = G.GetFixedRows(); R < G.TotalRowCount(); ++R)
            if (const TCellGraphic* Node = NodeGraphic(NodePropsAtStored(R, NodeCol));
                Node && !Node->GetCellVar().IsEmpty())
                Headed.insert(Node->GetCellVar().AsInteger());
        std::erase_if(FSubGroupValueCols, [&](const auto& Sub) {
            if (Headed.contains(Sub.first))
                return false;
            // Its cells are plain cells again: their entries wait no more.
            if (TRirEvozUndoRedo* Undo = G.GetUndoRedo())
                Undo->ReleaseEntriesOf(StoredColOf(Sub.first), {});
            return true;
        });
    }
    auto AnyStays = [&](int Except) {
        for (int c = 1; c < G.GetAllColCount(); ++c)
            if (!Going(c) && c != Except)
                return true;
        return false;
    };
    // A sub-grouped column whose sub-headers' values have no column to go
    // to is sub-ungrouped too, its rows taking the values back: no column
    // stays but itself, and one added at the end would go as well (a lower
    // count cuts everything from From on).
    const bool AddedGoes = Going(G.GetAllColCount());
    std::vector<int> SubsGoing;
    for (const auto& [Column, ValueCol] : FSubGroupValueCols)
        if (Going(Column) || (Going(ValueCol) && AddedGoes && !AnyStays(Column)))
            SubsGoing.push_back(Column);
    for (int Column : SubsGoing)
        SubUnGroup(Column);
    // The first column from Start on that stays and is none of Except,
    // one in view before one out of view; a new one when none stays.
    auto Staying = [&](int Start, int Except) {
        for (const bool InView : { true, false })
            for (const int First : { Start, 1 })
                for (int c = First; c < G.GetAllColCount(); ++c)
                    if (!Going(c) && c != Except && (!InView || !G.IsHiddenColumn(StoredColOf(c))))
                        return c;
        const int Added = G.GetAllColCount();
        G.InsertCols(StoredColOf(Added), 1);
        return Added;
    };
    // Each header whose values column goes: the group headers' (Sub -1) or
    // a sub-grouped column's; To the column they move to.
    struct TMove {
        int Sub, ValueCol, To;
    };
    std::vector<TMove> Moves;
    if (const int ValueCol = GroupValueCol(); ValueCol >= 0 && Going(ValueCol))
        Moves.push_back({ -1, ValueCol, Staying(1, -1) });
    // (A column added at the end leaves the sub-grouped columns in place,
    // but the map is made anew: it is read from a copy.)
    for (const auto& [Column, ValueCol] : std::map<int, int>(FSubGroupValueCols))
        if (Going(ValueCol))
            Moves.push_back({ Column, ValueCol, Staying(Column + 1, Column) });
    if (Moves.empty())
        return;
    for (const TMove& Move : Moves)
        if (Move.Sub < 0) {
            FGroupValueCol = Move.To;
            FGroupValueTag = G.UndoColTag(StoredColOf(Move.To));
        } else {
            FSubGroupValueCols[Move.Sub] = Move.To;
        }
    // Every header, those out of view too; each cell's own text, whatever
    // merge covers it.
    for (int R = G.GetFixedRows(); R < G.TotalRowCount(); ++R) {
        const TCellGraphic* Node = NodeGraphic(NodePropsAtStored(R, NodeCol));
        if (!Node)
            continue;
        const int Sub = Node->GetCellVar().IsEmpty() ? -1 : Node->GetCellVar().AsInteger();
        for (const TMove& Move : Moves)
            if (Move.Sub == Sub) {
                const String Value = G.GetGridCellsEx(StoredColOf(Move.ValueCol), StoredRowOf(R));
                G.SetGridCellsEx(StoredColOf(Move.To), StoredRowOf(R), Value);
                // An edit open in the cell keeps typing over the value: Esc
                // gives the value back.
                G.EditedCellGiven(StoredColOf(Move.To), StoredRowOf(R), Value);
            }
    }
}

const TCellProperties* TGridDataViews::NodePropsAtStored(int R, int c)
{
    if (TGridItem* Item = G.HiddenRowItem(StoredRowOf(R)))
        return dynamic_cast<const TCellProperties*>(G.HiddenRowCells(Item, c)->GetObjects(c));
    return G.PropertiesAt(StoredColOf(c), G.RealToDisplayRow(StoredRowOf(R)));
}

void TGridDataViews::ShiftFilterColumns(int From, int Delta)
{
    TFilter& Filter = *G.GetFilter();
    if (Delta < 0)
        FGroupFilters.clear();
    // The conditions still waiting: the program may have cleared the ones
    // Group set aside and added others since, in their place in memory; a
    // condition it set itself names a column, and moves with it. A
    // condition on the whole row (a narrow-down over every column) names
    // column -1 too, and must stay on every column: it waits for nothing.
    std::vector<TFilterData*> Waiting;
    if (Delta > 0)
        for (int i = 0; i < Filter.Count(); ++i)
            if (TFilterData* Data = Filter.GetItem(i); Data->GetColumn() == -1 && Data->GetData() != fcRow
                && std::find(FGroupFilters.begin(), FGroupFilters.end(), Data) != FGroupFilters.end())
                Waiting.push_back(Data);
    // The other conditions follow their columns as RemoveCols and InsertCols
    // move them.
    for (int i = 0; i < Filter.Count(); ++i) {
        TFilterData* Data = Filter.GetItem(i);
        if (Delta < 0 && Data->GetColumn() == From) {
            // A condition on the grouped column waits for it to come back.
            FGroupFilters.push_back(Data);
            Data->SetColumn(-1);
        }
    }
    if (Delta > 0) {
        for (TFilterData* Data : Waiting)
            Data->SetColumn(From);
        FGroupFilters.clear();
    }
}

bool TGridDataViews::WaitsForGroupedColumn(const TFilterData& F) const
{
    return F.GetData() != fcRow && G.GetGroupColumn() > 0
        && std::find(FGroupFilters.begin(), FGroupFilters.end(), &F) != FGroupFilters.end();
}

// The grouped column's value of a row in view: its outermost header's, as
// UnGroup gives it back (a group calculation over the header's value
// covers it); none for a row in no group.
String TGridDataViews::GroupValueOfRow(int ARow)
{
    int Header = IsNode(ARow) ? ARow : GetParentRow(ARow);
    for (int Up = Header; Up >= 0;) {
        Header = Up;
        Up = GetParentRow(Header);
        if (Up == Header)
            break;
    }
    const int ValueCol = GroupValueCol();
    if (Header < 0 || ValueCol < 0)
        return String();
    String Value = G.GetGridCell(StoredColOf(ValueCol), ShownRowOf(Header));
    if (TCellGraphic* Node = HeaderNode(Header); Node && Node->CoveredKey().Key && Value == Node->CoveredKey().Calc)
        Value = *Node->CoveredKey().Key;
    return Value;
}

int TGridDataViews::InnermostSubGroupColumn()
{
    // Every stored row: a sub-header may be out of view in a closed group.
    const int c = NodeColumn();
    int Level = -1, Column = -1;
    for (int R = G.GetFixedRows(); R < G.TotalRowCount(); ++R) {
        const TCellProperties* Props = NodePropsAtStored(R, c);
        const TCellGraphic* Node = NodeGraphic(Props);
        if (Node && !Node->GetCellVar().IsEmpty() && Props->GetNodeLevel() > Level) {
            Level = Props->GetNodeLevel();
            Column = Node->GetCellVar().AsInteger();
        }
    }
    return Column;
}

bool TGridDataViews::MarksSubHeaderOf(const TCellGraphic& Node, int Colindex)
{
    const Variant& Var = Node.GetCellVar();
    return !Var.IsEmpty() && Var.AsInteger() == Colindex;
}

// ---- calculations ----

// The target is the group's summary row under Summary, else the node row.
// Only grouping makes summary rows: the row after the span of a node a
// program made is a row of its own data, which a calculation must not
// overwrite; its node row takes the calculation with Summary off.
void TGridDataViews::GroupCalc(int Colindex, int Method)
{
    const bool Grouped = G.GetGroupColumn() != -1;
    const bool Summary = G.GetGrouping()->GetSummary();
    const TRealCol Col = StoredColOf(Colindex);
    const TIndexRange<TDisplayRow> InView = ShownRows(G);
    TDisplayRow r = InView.First() + G.GetFixedRows();
    while (InView.Holds(r)) {
        const int n = GetNodeSpan(r);
        if (!IsNode(r) || GetNodeState(r) || n < 1) {
            ++r;
            continue;
        }
        // The span counts stored rows, those out of view too: the group is
        // the rows in view down to the span's last stored row.
        const TRealRow Last = G.RealRowIndex(r) + (n - 1);
        TDisplayRow End = r;
        while (InView.Holds(End + 1) && G.RealRowIndex(End + 1) <= Last)
            ++End;
        const TDisplayRow At = Summary ? End + 1 : r;
        const TDedOzovedUrad::TCalcRows Rows = IndexRange(r + 1, End);
        // The group's summary row is the stored row after its span: out of
        // view, the row standing in its place belongs to someone else.
        const bool Target = InView.Holds(At) && (!Summary || (G.RealRowIndex(At) == Last + 1 && IsSummary(At)));
        if (Target) {
            const bool OverKey = Grouped && !Summary && Col.Value == GroupValueCol();
            const String Key = OverKey ? G.GetGridCell(Col, At) : String();
            switch (Method) {
            case 1: G.SetFloats(Col, At, G.ColumnSum(Col, Rows)); break;
            case 2: G.SetFloats(Col, At, G.ColumnAvg(Col, Rows)); break;
            case 3: G.SetFloats(Col, At, G.ColumnMin(Col, Rows)); break;
            case 4: G.SetFloats(Col, At, G.ColumnMax(Col, Rows)); break;
            case 5: {
                // The group's data rows: its sub-headers are none, as in the
                // count its header shows. A program's nested node rows are
                // rows of its data, as the column's sums count them.
                int Count = 0;
                for (TDisplayRow d = r + 1; d <= End; ++d)
                    Count += !Grouped || (!IsNode(d) && !IsSummary(d));
                G.SetInts(Col, At, Count);
                break;
            }
            case 6: G.SetFloats(Col, At, G.GroupCalcValue(Col, Rows)); break;
            case 7: G.SetFloats(Col, At, G.ColumnDistinct(Col, Rows)); break;
            case 8: G.SetFloats(Col, At, G.ColumnStdDev(Col, Rows)); break;
            default: break;
            }
            // A node of the program's heads a row of its data: the subtotal
            // written there is marked as no value of the column, so the
            // column's sums (the footer's) do not count its rows twice.
            if (!Grouped && Method >= 1 && Method <= 8) {
                const TStoredRowCell Base = G.StoredBaseOf(Col, G.RealRowIndex(At));
                if (const String* Text = G.StoredTextAt(Base.Col, Base.Row)) {
                    const String Written = *Text;
                    G.StoredPropertiesFor(Base.Col, Base.Row)->SetGroupCalcText(Written);
                }
            }
            // The header's value stays the group's: a text the program
            // wrote over an earlier calculation is the value from then on.
            if (TCellGraphic* Node = OverKey ? HeaderNode(At.Value) : nullptr) {
                TCellGraphic::TCoveredKey& Covered = Node->CoveredKey();
                if (!Covered.Key || Key != Covered.Calc)
                    Covered.Key = Key;
                Covered.Calc = G.GetGridCell(Col, At);
            }
        }
        r = End + 1;
    }
}

void TGridDataViews::MergeGroupRows()
{
    TDedOzovedUrad::TLinesChange Change(G);
    TGrouping& S = *G.GetGrouping();
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if ((IsNode(r) && S.GetMergeHeader()) || (IsSummary(r) && S.GetMergeSummary()))
            MergeThroughLastShownColumn(G, ShownRowOf(r), G.DisplayToRealCol(ShownColOf(G.GetFixedCols())));
}

void TGridDataViews::SplitGroupRows()
{
    TDedOzovedUrad::TLinesChange Change(G);
    TGrouping& S = *G.GetGrouping();
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if ((IsNode(r) && S.GetMergeHeader()) || (IsSummary(r) && S.GetMergeSummary()))
            G.SplitRowCells(ShownRowOf(r));
}
