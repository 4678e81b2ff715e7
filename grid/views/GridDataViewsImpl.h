#pragma once
// The string grid's data views: sorting (GridSort.cpp), filtering
// (GridFiltering.cpp), row nodes (GridNodes.cpp), grouping, find, the
// search bar's actions, the filter lists' values and the formats of
// grid/views/io. One object per grid, made by the factory that grid/views
// registers.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridFilterMatch.h"
#include "grid/views/io/GridOleDrop.h"

class TGridDataViews : public TNeutralGridDataViews {
public:
    explicit TGridDataViews(TDedOzovedUrad& Grid) : G(Grid) { }

    // The views object of a grid; nullptr when another factory made it.
    static TGridDataViews* Of(TDedOzovedUrad& Grid) { return dynamic_cast<TGridDataViews*>(&Grid.DataViews()); }

    static void SetMaxRowCount(TDedOzovedUrad& Grid, int Value) { Grid.FMaxRowCount = Value; }
    // Moves the focus to another shown column without asking the cell or
    // the program: the cell is the one the focus stood on all along.
    static void ForceFocusCol(TDedOzovedUrad& Grid, int Col, bool MoveAnchor);
    static void ForceFocusRow(TDedOzovedUrad& Grid, int Row);

    // ---- sorting ----
    void QSort() override;
    void QSortIndexed() override;
    void QSortGroup() override { GroupSort(false); }
    void QSortGroupIndexed() override { GroupSort(true); }
    void QUnSort() override;
    void InitSortXRef() override;
    void SplitSingleColumnAreas();
    void QuickSort(int Col, int Left, int Right);
    void QuickSortIndexed(int Left, int Right);
    bool SortLine(int Col, int ARow1, int ARow2);
    TColumnType ColumnType(int Col);
    int CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction);

    // What TextInfo tells of a text.
    enum : unsigned { ikKnown = 1, ikNumber = 2, ikHasDateSep = 4, ikHasTimeSep = 8, ikDateLike = 16, ikTimeLike = 32 };
    static unsigned TextInfo(StringView Text);
    // TextInfo's kinds alone (ikKnown, ikNumber, ikDateLike, ikTimeLike).
    static unsigned TextKinds(StringView Text);

    // ---- cell streams and clipboard (grid/views/io/GridCellStream.cpp, GridClipboard.cpp) ----
    void SaveToStream(TStream& Stream) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveRectToBinStream(const TRect& Rect, TStream& Stream, bool SaveHidden) override;
    void SaveCellsToBinStream(const std::vector<int>& Cols, const std::vector<int>& Rows, TStream& Stream) override;
    void CopySelectionToClipboard() override;
    void CutSelectionToClipboard() override;
    void PasteSelectionFromClipboard() override;
    // The node count after cells with nodes came in from a cell stream.
    void CountNodes();
    // After a cell stream's nodes came in (shown rows, top down, each with
    // its contracted state) among its rows up to End: their spans from the
    // rows' levels, the count, and the contracted ones closed again.
    void NodesLoaded(const std::vector<std::pair<int, bool>>& Nodes, int End);

    // ---- print layout (grid/views/print/GridPrintLayout.cpp) ----
    // The last print job's printed width and left edge of a display column
    // (0.1 mm); 0 before any job.
    int GetPrintColWidth(TDisplayCol ACol) override;
    int GetPrintColOffset(TDisplayCol ACol) override;

    // ---- column widths ----
    void SaveColSizes() override { G.WriteColSizes(); }
    void LoadColSizes() override { G.ReadColSizes(); }

    // ---- filtering ----
    void SetFilterActive(bool Value) override;
    void RemoveAllFilters() override;
    void NarrowDown(const String& ACondition, int AColumn) override { NarrowDown(ACondition, TNarrowDownOptions(), AColumn); }
    void NarrowDown(const String& ACondition, TNarrowDownOptions AOptions, int AColumn);
    bool RowMatchesFilter(int ARow) override;
    bool FilterRow(int ARow);
    void ApplyFilter();
    // The filter's conditions read their columns (a row condition every
    // one): a cell edit open in one ends first.
    void EndEditReadByFilter();
    bool RemoveLastFilter();
    void SaveFilter(const String& FileName);
    void LoadFilter(const String& FileName);
    bool FNarrowDownFromStart { false };

    // ---- OLE drop target and drag source (grid/views/io/GridOleDrop.cpp) ----
    bool RegisterDropTarget() override;
    void RevokeDropTarget() override;
    void SetDropTargetAccepts(bool Text, bool Files, bool URLs) override;
    TComPtr<TDOUDropSource> NewDropSource() override;
    TGridDropTarget* GetDropTarget() const { return FDropTarget.get(); }

    // ---- nodes ----
    int GetNodeCount() override { return FNumNodes; }
    bool IsNode(TDisplayRow ARow) override { return IsNode(ARow.Value); }
    bool IsSummary(TDisplayRow ARow) override { return IsSummary(ARow.Value); }
    bool GetNodeState(TDisplayRow ARow) override { return GetNodeState(ARow.Value); }
    int GetNodeLevel(TDisplayRow ARow) override { return GetNodeLevel(ARow.Value); }
    int GetNodeSpan(TDisplayRow ARow) override { return GetNodeSpan(ARow.Value); }
    int GetNodeSpanType(TDisplayRow ARow) override { return GetNodeSpanType(ARow.Value); }
    int GetSubNodeCount(TDisplayRow ARow) override { return GetSubNodeCount(ARow.Value); }
    int GetParentRow(TDisplayRow ARow) override { return GetParentRow(ARow.Value); }
    bool IsNodeClickHit(TDisplayRow ARow, int X) override;
    void ExpandNode(TRealRow ARow) override;
    void ContractNode(TRealRow ARow) override;
    void ToggleNode(TRealRow ARow) override;
    void ExpandAll() override;
    void ContractAll() override;
    void RemoveAllNodes() override;
    void NodeColumnGoing() override;
    void InsertNormalRow(TRealRow ARow) override;
    void InsertChildRow(TRealRow ARow, int InsertAt) override;
    void RemoveNormalRow(TDisplayRow ARow) override;
    void RemoveChildRow(TRealRow ARow) override;
    void NodeRowsInserted(TRealRow At, int Count) override;
    void NodeRowsLeaving(const std::vector<TRealRow>& Gone) override;
    bool CutsNode(const std::vector<TRealRow>& Gone) override;
    bool CutsKeptNode(const std::vector<TRealRow>& Gone) override;
    std::vector<std::size_t> CutNodeRows(const std::vector<TRealRow>& Gone) override;
    // Above: as for NestedSpan.
    void AddNode(TRealRow ARow, int Span, std::optional<int> Above = std::nullopt);
    void RemoveNode(TRealRow ARow) override;
    void SetNodeState(TDisplayRow ARow, bool Value);
    void SetNodeSpan(TDisplayRow ARow, int Span);
    void UpdateNodeSpan(TDisplayRow ARow, int Delta) { UpdateNodeSpan(ARow.Value, Delta); }
    void UpdateSubNodeCount(TDisplayRow ARow, int Delta) { UpdateSubNodeCount(ARow.Value, Delta); }
    // The same by the plain display row (stored row for ExpandNode and
    // ContractNode) the views' own walks over the rows hold.
    bool IsNode(int ARow);
    bool IsSummary(int ARow);
    bool GetNodeState(int ARow);
    int GetNodeLevel(int ARow);
    int GetNodeSpan(int ARow);
    int GetNodeSpanType(int ARow);
    int GetSubNodeCount(int ARow);
    int GetParentRow(int ARow);
    void ExpandNode(int ARow) { ExpandNodeEx(ARow, true); }
    void ContractNode(int ARow);
    // The node contracts without ending an open edit: a save's or an
    // export's own closing of the nodes it opened.
    void ContractNodeRows(int ARow);
    void UpdateNodeSpan(int ARow, int Delta);
    void UpdateSubNodeCount(int ARow, int Delta);
    // Puts every stored row back at its place.
    void RestoreAllHiddenRows();
    // The cells (stored columns) of each contracted node's row whose areas
    // read whole: see NoteWholeAreas.
    using TWholeAreas = std::unordered_map<const TCellNodeData*, std::vector<int>>;
    struct TExportState {
        int FilterLevel { 0 };
        std::vector<std::vector<int>> Passes; // the stored rows of each filter level, oldest first
        std::vector<int> Contracted;          // real rows of the nodes to close again
        std::vector<int> Filtered;            // rows in view while open that a pass took out, ascending
        std::vector<int> Hidden;              // stored rows hidden otherwise (not by a node), ascending
        TWholeAreas Whole;                    // see NoteWholeAreas
        // The focus cell and the selection (shown) before a save opened the
        // rows, for it to leave them as they were.
        int FocusCol { -1 }, FocusRow { -1 };
        TGridRect Selection {};
        bool FilteredOut(int Row) const { return std::binary_search(Filtered.begin(), Filtered.end(), Row); }
    };
    // For an export of the hidden rows: every row in view for the time,
    // and the view as it was afterwards; a save (Save) leaves the focus and
    // the selection where they were too.
    void OpenForExport(TExportState& State, bool Save);
    void CloseAfterExport(const TExportState& State);
    // For a whole-grid save: the contracted nodes alone open for the time
    // (their real rows noted in State.Contracted, ascending), and close
    // again afterwards with their areas as they read.
    void OpenNodesForSave(TExportState& State);
    void CloseNodesAfterSave(const TExportState& State);
    // Closing nodes and hiding rows again on a grid with nodes sends the
    // focus to the first normal column: a save puts it back.
    void NoteFocus(TExportState& State) const;
    void PutBackFocus(const TExportState& State);
    // The steps of both, and of the sub-groups' way back: the filter passes
    // taken out and the rows hidden otherwise noted; before the nodes close
    // again, those rows hidden again and the passes taken again. Moved
    // gives a noted stored row's stored row now (-1: it went).
    void TakeOutPasses(TExportState& State);
    void NoteHiddenRows(TExportState& State);
    void PutBackHiddenRows(const TExportState& State, const std::function<int(int)>& Moved);

    // ---- the type-ahead search (GridFind.cpp), the search bar's actions
    // (GridSearchActions.cpp), the filter lists' values (GridFilterValues.cpp) ----
    int Search(const String& s) override;
    void SearchPanelEditChange() override;
    void SearchPanelFindNext() override;
    void SearchPanelFindPrevious() override;
    bool CollectFilterValues(int ACol, bool StopAtFirst, bool IncludeHidden) override;
    void ApplySelectedFilterValue(TObject* Sender, int ItemIndex) override;
    void ApplyCheckedFilterValues(TObject* Sender, int ItemIndex) override;
    // -1, 0 or 1: numbers by value, anything else by logical text order.
    static int CompareFilterValues(const String& A, const String& B);
    // ---- grouping (GridGrouping.cpp) ----
    void Group(int Colindex) override;
    void UnGroup() override;
    void SubGroup(int Colindex) override;
    void SubUnGroup(int Colindex) override;
    void GroupCalc(int Colindex, int Method) override;
    int GroupCountColumn() override
    {
        if (FGroupingBusy)
            return -1;
        return G.GetGroupColumn() > 0 ? GroupValueCol() : 1;
    }
    void GroupColumnsMoved(int Gap, const std::function<int(int)>& Where) override;
    void GroupColumnsGoing(int From, int Count) override;
    void GroupFooterSwitching(bool On) override;
    void MergeGroupRows() override;
    void SplitGroupRows() override;
    // A ctSummary object in the row's column-0 cell.
    void AddSummaryMark(int ARow);
    bool GetGroupingBusy() const { return FGroupingBusy; }

private:
    // The search bar: the parameters of a search started by typing (Step
    // 0), stepping back (-1) or forward (1); one step of find-next or
    // find-previous; the edit's colours.
    TFindParams SearchBarParams(int Step);
    void SearchBarStep(bool Backward, bool Wrapped);
    void SetSearchEditColors(TColor Color, TColor TextColor);
    void ShowSearchResult();
    TPoint SearchBarFocusCell();

    // Nodes.
    // The bookkeeping of the row's node (its node-column cell's ctNode
    // object); nullptr for a row that is no node.
    TCellNodeData* NodeOf(int ARow);
    // The node object of a header row (nullptr for a row without a node).
    TCellGraphic* HeaderNode(int ARow);
    // The same by stored row, in view or out of it.
    TCellNodeData* NodeAtStored(int R);
    // A node whose row goes only with every row of its span.
    bool KeepsItsRows(const TCellNodeData& Node);
    // A node row named in Gone without every row of its span; Kept: only
    // the nodes that keep their rows count.
    bool CutsNodeOf(const std::vector<TRealRow>& Gone, bool Kept);
    // A span from a shown row, nested within the nodes around it. Above:
    // the stored row the look for the innermost of them starts from (-1:
    // there is none), where the caller knows that no node below it holds
    // the row; else the row just above.
    int NestedSpan(int ARow, int Span, std::optional<int> Above = std::nullopt);
    // The node object held by a row's node-column properties, if any.
    static TCellGraphic* NodeGraphic(const TCellProperties* Props);
    // Stored row R's properties in node column c, in view or out of it.
    const TCellProperties* NodePropsAtStored(int R, int c);
    int NodeColumn();
    int LevelOf(int ARow);
    void SetLevel(int Row, int Level);
    void SetLevels(int From, int Count, int Delta);
    void ShiftSpanLevels(int ARow, int Span, int Delta);
    int Real(int ARow);
    int Displ(int ARow);
    int NextNodeRow(int ARow);
    void SetMergeCollapse(int ARow, bool Value);
    void ExpandNodeEx(int ARow, bool ApplyExpandOne);
    void RemoveNodeObject(int ARow);
    int FNumNodes { 0 };
    // Set while InsertNormalRow inserts: the row joins no span ending at
    // its place.
    bool FInsertingOutside { false };

    // Sorting.
    int CompareRows(int ACol, int ARow1, int ARow2);
    int CompareRowsIndexed(int AIdx, int ARow1, int ARow2);
    void SortRowRange(int ACol, int Left, int Right);
    void SortRowRangeIndexed(int Left, int Right);
    template<class TCmp>
    void SortRows(int Left, int Right, int Target, bool SwapEqual, TCmp&& Cmp);
    void ApplyOrder(int Left, const std::vector<int>& Order);
    // A column a keyed sort compares: Descending negates its result; the
    // blank rule follows BlankDir.
    struct TSortKeySpec {
        int Col { 0 };
        bool Descending { false };
        TSortDirection BlankDir { sdAscending };
    };
    struct TKeyColumn;
    // The first key column's memory and the quicksort's entries, kept from
    // one keyed sort for the next (up to a bound).
    std::shared_ptr<TKeyColumn> FSpareKeys;
    struct TSortEntry {
        std::uint64_t Head;
        const String::value_type* Text;
        std::uint32_t Size;
        int Row;
        StringView Key() const { return StringView(Text, Size); }
    };
    std::vector<TSortEntry> FSortEntries;
    void PrepareKeyColumn(TKeyColumn& K, int Left, int n, TSortStyle Style);
    bool SortColumnKeys(int Left, int Right, int Target, bool Indexed, const std::vector<TSortKeySpec>& Keys);
    void UnSortRange(std::vector<int>& Work, int Left, int Right);
    // Sorts with three scratch rows below the grid's rows; Run sorts.
    void AddScratchRows();
    void RemoveScratchRows();
    void FullSort(bool Indexed);
    void GroupSort(bool Indexed);
    // A sort reads its key columns (and with Full the columns after the
    // first key): a cell edit open in one ends first.
    void EndEditReadBySort(bool Indexed);
    // The text a comparison reads; a reference to the stored text when no
    // display hook can change it.
    const String& SortCellText(int ACol, int ARow, String& Scratch);
    bool DisplayTextIsStored(int ACol);
    // The display text (GetCellEx), as a reference to the stored text when
    // no display hook changes it.
    const String& DisplayText(int ACol, int ARow, String& Scratch);
    // A walk down a column at listing scale waits for memory: each row's
    // cells lie in a block of their own and each text in another. Called at
    // row ARow of a walk that ends before End, this fetches the cell's slot
    // some rows ahead and its text a few rows later, once the slot is in.
    void FetchCellAhead(int ACol, int ARow, int End) const;
    StringView KeyText(int ACol, int ARow, String& Scratch);
    unsigned KeyInfo(int ACol, int ARow, StringView Text);
    // The texts of the rows being sorted, by column, read on first use.
    struct TSortKeys {
        int Left { 0 };
        int Count { 0 };
        std::vector<std::vector<StringView>> Text;
        std::vector<std::vector<std::uint8_t>> Info;
        std::deque<String> Owned;
    };
    std::unique_ptr<TSortKeys> FKeys;
    // The keys are read once and kept while nothing can change them: the
    // stored texts (or texts no hook changes) and no handler that might
    // write cells between two comparisons.
    struct TKeysScope {
        TGridDataViews& V;
        TKeysScope(TGridDataViews& Views, int Left, int Count);
        ~TKeysScope() { V.FKeys.reset(); }
    };

    // Filtering.
    String FilterCellText(const TFilterData& F, int ARow, String& Prefix, String& Suffix, String& StartSep);
    void UndoLastPass();
    void RestoreAfterPass();
    bool ActiveLevelToTop();
    // The filter level Own becomes the latest, the levels above it moving
    // down one.
    void LevelToTop(int Own);
    TFilterData* NewNarrowCondition(const String& S, TNarrowDownOptions AOptions, int AColumn);

    // While a sort runs: whether the display hooks leave the stored text
    // as it is (asked once per sort, not once per comparison).
    struct TDirectTextScope {
        TGridDataViews& V;
        explicit TDirectTextScope(TGridDataViews& Views) : V(Views)
        {
            V.FDirectKnown = false;
            // Column 0 never shows a group count.
            V.FDirect = V.DisplayTextIsStored(0);
            V.FDirectCountCol = V.GroupCountColumn();
            V.FDirectOnCountCol = V.DisplayTextIsStored(V.FDirectCountCol);
            V.FDirectKnown = true;
        }
        ~TDirectTextScope() { V.FDirectKnown = false; }
    };
    bool FDirectKnown { false };
    bool FDirect { false };
    // While Group's own sort runs: every row keys by its own stored text in
    // the grouped column, the value its group goes by.
    bool FSortOwnTexts { false };
    int FDirectCountCol { 1 };
    bool FDirectOnCountCol { false };

    TDedOzovedUrad& G;
    int FSortDir { 1 };
    int FScratchFooterCount { 0 };
    // Filtering state.
    // The fixed-row count the first filter pass recorded; -1 before any:
    // a level made otherwise (HideSelectedRows) has none to give back.
    int FFixedRowsToRestore { -1 };
    String FLastNarrowDown;
    // The filter level the narrow-down's passes start from: switching a
    // filter off leaves its level counted.
    int FNarrowBase { 0 };
    // The level of the pass the filter made when it was switched on (-1:
    // none, or taken back since): other levels may come above it (a
    // narrow-down, HideSelectedRows), and switching the filter off takes
    // back this one.
    int FActiveLevel { -1 };
    // A condition made over for matching (accents stripped, upper case),
    // kept with the text it was made from: a pass makes it once, not per
    // row.
    struct TMadeCondition {
        String From, Made;
        bool Valid { false };
    };
    TMadeCondition FStrippedCondition, FUpperCondition;
    // Each condition's expression read once for the rows of a pass, by its
    // place in Filter, kept while its text and case stay.
    struct TMadeExpression {
        String From;
        bool CaseSensitive { false };
        std::unique_ptr<VuzEraz::TFilterExpression> Made;
    };
    std::vector<TMadeExpression> FExpressions;
    // The grid's registered drop target.
    TComPtr<TGridDropTarget> FDropTarget;
    // Grouping state: the grouped column's width, header and footer texts.
    bool FGroupingBusy { false };
    int FGroupColWidth { 0 };
    // The column of the headers' values while grouped, by the tag that goes
    // with it wherever columns come, go or move, and where it stood last.
    int FGroupValueTag { 0 };
    int FGroupValueCol { 1 };
    // The stored column of the headers' values now; -1 once it went.
    int GroupValueCol();
    // The stored column of each sub-grouped column's sub-header values.
    std::map<int, int> FSubGroupValueCols;
    // The grouped column's undo tag, given back when the column returns.
    int FGroupUndoTag { 0 };
    // The filter conditions on the grouped column, while it is out.
    std::vector<const TFilterData*> FGroupFilters;
    // Whether a condition is one of those; while it waits a pass tests each
    // row by the value its group goes by (GroupValueOfRow).
    bool WaitsForGroupedColumn(const TFilterData& F) const;
    String GroupValueOfRow(int ARow);
    String FGroupHeader;
    String FGroupFooter;
    // Who gets FGroupFooter at UnGroup: the footer's row (the row that was
    // the footer's when Group ran, still), none (no footer then), or that
    // row turned data row, found by the tag that follows it.
    enum class TGroupFooterRow { None, Footer, DataRow };
    TGroupFooterRow FGroupFooterRow { TGroupFooterRow::None };
    int FGroupFooterRowTag { 0 };
    // The footer cell's calculation, which comes back with the column.
    TColumnCalcType FGroupFooterCalc { acNONE };
    struct TEnclosingNodes;
    void ApplyRowOrder(int First, const std::vector<int>& Order);
    void ResizeNodes(const std::vector<int>& Counts);
    void ContractNodes(const std::vector<const TCellNodeData*>& Nodes);
    // An area merged on a contracted node's row shows whole until the node
    // contracts again by the user's or program's hand: a node the grid opens
    // and closes for its own work (an export, sub-grouping) must not
    // collapse it. The cells of such areas (the node, the stored column)
    // are noted before and left whole again after.
    TWholeAreas NoteWholeAreas();
    void KeepWholeAreas(const TWholeAreas& Cells);
    // Whether a node is a sub-header made by SubGroup for the column.
    static bool MarksSubHeaderOf(const TCellGraphic& Node, int Colindex);
    // The walk that gives a header's value to its rows reads it from the
    // header's value cell: an edit open there (on a row Heads accepts) ends
    // first, so the rows get what was typed, validated and registered for
    // undo, whatever the editor. An edit in a header's other cells goes
    // with its row.
    void EndEditInHeaderValueCell(int ValueCol, const std::function<bool(int Row)>& Heads);
    // The column of the innermost sub-groups in view, -1 when none.
    int InnermostSubGroupColumn();
    // The conditions on the grouped column From set aside before it goes
    // (Delta -1), or given it back once it is in again (Delta 1); the
    // column's removal and insertion move the others.
    void ShiftFilterColumns(int From, int Delta);
    void ColourGroupRow(int ARow, bool Header, int FromCol);
    void NarrowHeaderRow(int ARow, int ValueCol);
    void ResetGroupRowColours(int ARow, bool Header);
    void MergeGroupRow(int ARow, int FromCol, bool Header);
    bool FloatingFooterOnLastRow();
};
