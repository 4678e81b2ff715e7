#pragma once
// The string grid's way into its data views: sorting, row nodes, grouping,
// filtering, searching, the search bar's actions, the clipboard, cell
// streams, saved column widths, the print layout and the OLE drop target.
// Those features live in grid/views, above the grid core; it registers a
// factory here and every grid made afterwards gets its own views object.
//
// Until a factory is registered each grid gets TNeutralGridDataViews, whose
// operations give the neutral answer a grid without the feature has:
//
//   sorting       QSort, QSortIndexed, QSortGroup, QSortGroupIndexed,
//                 QUnSort, InitSortXRef                      nothing done
//   nodes         GetNodeCount 0; IsNode, IsSummary, GetNodeState,
//                 IsNodeClickHit False; GetNodeLevel, GetNodeSpan,
//                 GetParentRow -1; GetNodeSpanType 1; GetSubNodeCount 0;
//                 ExpandNode, ContractNode, ToggleNode, ExpandAll,
//                 ContractAll, RemoveAllNodes                 nothing done
//                 InsertNormalRow, InsertChildRow, RemoveNormalRow,
//                 RemoveChildRow                              nothing done
//   group rows    MergeGroupRows, SplitGroupRows             nothing done
//   grouping      Group, UnGroup, SubGroup, SubUnGroup, GroupCalc
//                                                            nothing done;
//                 GroupCountColumn 1
//   filtering     SetFilterActive, RemoveAllFilters, NarrowDown
//                                                            nothing done
//   searching     Search -1
//   filter lists  CollectFilterValues False (FilterList untouched);
//                 ApplySelectedFilterValue, ApplyCheckedFilterValues
//                                                            nothing done
//   search bar    SearchPanelEditChange, SearchPanelFindNext,
//                 SearchPanelFindPrevious                    nothing done
//   clipboard     Copy/Cut/PasteSelection...                 nothing done
//   cell streams  SaveToStream, SaveRectToBinStream,
//                 SaveCellsToBinStream write nothing,
//                 LoadFromStream reads nothing (so AssignCells copies no
//                 cells)
//   column widths SaveColSizes, LoadColSizes                 nothing done
//   print layout  GetPrintColWidth, GetPrintColOffset 0
//   drop target   RegisterDropTarget False (nothing registered),
//                 RevokeDropTarget, SetDropTargetAccepts     nothing done
//   drag source   NewDropSource a plain TDOUDropSource (no drag image)

#include <functional>
#include <memory>
#include <vector>

#include "grid/core/store/GridIndex.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"

class TDedOzovedUrad;
class TObject;
class TDOUDropSource;

class IGridDataViews {
public:
    virtual ~IGridDataViews() = default;

    // ---- sorting ----
    // By SortSettings.Column and Direction / by the sort index list.
    virtual void QSort() = 0;
    virtual void QSortIndexed() = 0;
    // The same within each node group.
    virtual void QSortGroup() = 0;
    virtual void QSortGroupIndexed() = 0;
    // Back to the order of the sort cross-reference list.
    virtual void QUnSort() = 0;
    virtual void InitSortXRef() = 0;

    // ---- nodes ----
    virtual int GetNodeCount() = 0;
    virtual bool IsNode(TDisplayRow ARow) = 0;
    virtual bool IsSummary(TDisplayRow ARow) = 0;
    // True when the row's node is contracted.
    virtual bool GetNodeState(TDisplayRow ARow) = 0;
    virtual int GetNodeLevel(TDisplayRow ARow) = 0;
    virtual int GetNodeSpan(TDisplayRow ARow) = 0;
    virtual int GetNodeSpanType(TDisplayRow ARow) = 0;
    virtual int GetSubNodeCount(TDisplayRow ARow) = 0;
    // The display row of the nearest enclosing node; -1 when none.
    virtual int GetParentRow(TDisplayRow ARow) = 0;
    virtual bool IsNodeClickHit(TDisplayRow ARow, int X) = 0;
    virtual void ExpandNode(TRealRow ARow) = 0;
    virtual void ContractNode(TRealRow ARow) = 0;
    virtual void ToggleNode(TRealRow ARow) = 0;
    virtual void ExpandAll() = 0;
    virtual void ContractAll() = 0;
    virtual void RemoveAllNodes() = 0;
    // Expands and removes the node of a row (nothing without the views).
    virtual void RemoveNode(TRealRow /*ARow*/) { }
    // The node column is about to go with the nodes its cells hold: they
    // are opened and counted out first (nothing without the views).
    virtual void NodeColumnGoing() { }
    // Row insertion and removal that keep node spans and levels in step.
    virtual void InsertNormalRow(TRealRow ARow) = 0;
    virtual void InsertChildRow(TRealRow ARow, int InsertAt) = 0;
    virtual void RemoveNormalRow(TDisplayRow ARow) = 0;
    virtual void RemoveChildRow(TRealRow ARow) = 0;
    // Rows came into the stored order at At: the spans of the nodes holding
    // that place (a node row above it, its span's last row at or below it)
    // grow by Count, and the new rows take their level.
    virtual void NodeRowsInserted(TRealRow /*At*/, int /*Count*/) { }
    // These stored rows (ascending) are about to go: the spans holding them
    // shrink.
    virtual void NodeRowsLeaving(const std::vector<TRealRow>& /*Gone*/) { }
    // True when these stored rows (ascending) hold a node row without every
    // row of its span: taking them out would leave the span's rows without
    // their node (a group's rows without the value its header keeps).
    virtual bool CutsNode(const std::vector<TRealRow>& /*Gone*/) { return false; }
    // The same for the nodes that go only with all of their rows: a group
    // header, and a contracted node, whose rows would stay out of view with
    // nothing to open them. An open node a program made goes alone, its
    // rows staying in view outside it.
    virtual bool CutsKeptNode(const std::vector<TRealRow>& /*Gone*/) { return false; }
    // Of these stored rows (ascending) named to go, the places (descending)
    // of the group headers and contracted nodes that must stay because a
    // row of their span stays (a node row kept so keeps the nodes around
    // it too).
    virtual std::vector<std::size_t> CutNodeRows(const std::vector<TRealRow>& /*Gone*/) { return {}; }

    // ---- group rows ----
    virtual void MergeGroupRows() = 0;
    virtual void SplitGroupRows() = 0;
    // Grouping by a column, sub-groups and group calculations (real
    // columns); nothing happens without the data views.
    virtual void Group(int /*Colindex*/) { }
    virtual void UnGroup() { }
    virtual void SubGroup(int /*Colindex*/) { }
    virtual void SubUnGroup(int /*Colindex*/) { }
    virtual void GroupCalc(int /*Colindex*/, int /*Method*/) { }
    // The stored column in which a node row shows its count
    // (Grouping.ShowGroupCount): beside the group value, 1 unless Group put
    // the values elsewhere; none (-1) while a grouping runs, whose walks
    // read the values without it.
    virtual int GroupCountColumn() { return 1; }
    // Columns came, went or moved while grouped: Gap is the place the
    // grouped column now comes back at, and Where gives a stored column's
    // index after the change by its index before it (-1 for one that went),
    // so the columns the grouping keeps by index follow.
    virtual void GroupColumnsMoved(int /*Gap*/, const std::function<int(int)>& /*Where*/) { }
    // Stored columns From .. From + Count - 1 are about to go while
    // grouped: the values the headers keep in them move to a column that
    // stays, and a sub-grouped column among them is sub-ungrouped first.
    virtual void GroupColumnsGoing(int /*From*/, int /*Count*/) { }
    // While grouped, the last row is about to become the footer's (On) or
    // a data row again.
    virtual void GroupFooterSwitching(bool /*On*/) { }

    // ---- filtering and searching ----
    virtual void SetFilterActive(bool Value) = 0;
    virtual void RemoveAllFilters() = 0;
    virtual void NarrowDown(const String& ACondition, int AColumn) = 0;
    // Whether a display row passes the filter's conditions (True without
    // the filtering views).
    virtual bool RowMatchesFilter(int /*ARow*/) { return true; }
    // The first normal row whose search-column text starts with s; -1 when none.
    virtual int Search(const String& s) = 0;
    // Fills the grid's FilterList for a real column; True when it has entries.
    virtual bool CollectFilterValues(int ACol, bool StopAtFirst, bool IncludeHidden) = 0;
    virtual void ApplySelectedFilterValue(TObject* Sender, int ItemIndex) = 0;
    virtual void ApplyCheckedFilterValues(TObject* Sender, int ItemIndex) = 0;

    // ---- search bar ----
    virtual void SearchPanelEditChange() = 0;
    virtual void SearchPanelFindNext() = 0;
    virtual void SearchPanelFindPrevious() = 0;

    // ---- clipboard ----
    virtual void CopySelectionToClipboard() = 0;
    virtual void CutSelectionToClipboard() = 0;
    virtual void PasteSelectionFromClipboard() = 0;

    // ---- cell streams ----
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveRectToBinStream(const TRect& Rect, TStream& Stream, bool SaveHidden) = 0;
    // The cells where the shown columns Cols meet the shown rows Rows, side
    // by side as a block (nothing written without the data views).
    virtual void SaveCellsToBinStream(const std::vector<int>& /*Cols*/, const std::vector<int>& /*Rows*/,
        TStream& /*Stream*/) { }

    // ---- saved column widths ----
    virtual void SaveColSizes() = 0;
    virtual void LoadColSizes() = 0;

    // ---- print layout (columns in view) ----
    virtual int GetPrintColWidth(TDisplayCol ACol) = 0;
    virtual int GetPrintColOffset(TDisplayCol ACol) = 0;

    // ---- OLE drop target ----
    // Makes a new drop target for the grid's window and registers it; True
    // when the registration succeeded.
    virtual bool RegisterDropTarget() = 0;
    virtual void RevokeDropTarget() = 0;
    // What the registered drop target accepts.
    virtual void SetDropTargetAccepts(bool Text, bool Files, bool URLs) = 0;

    // ---- OLE drag source ----
    // The drop source of a drag of the grid's own cells.
    virtual TComPtr<TDOUDropSource> NewDropSource();
};

// The answers of a grid whose data views are not installed.
class TNeutralGridDataViews : public IGridDataViews {
public:
    void QSort() override { }
    void QSortIndexed() override { }
    void QSortGroup() override { }
    void QSortGroupIndexed() override { }
    void QUnSort() override { }
    void InitSortXRef() override { }
    int GetNodeCount() override { return 0; }
    bool IsNode(TDisplayRow) override { return false; }
    bool IsSummary(TDisplayRow) override { return false; }
    bool GetNodeState(TDisplayRow) override { return false; }
    int GetNodeLevel(TDisplayRow) override { return -1; }
    int GetNodeSpan(TDisplayRow) override { return -1; }
    int GetNodeSpanType(TDisplayRow) override { return 1; }
    int GetSubNodeCount(TDisplayRow) override { return 0; }
    int GetParentRow(TDisplayRow) override { return -1; }
    bool IsNodeClickHit(TDisplayRow, int) override { return false; }
    void ExpandNode(TRealRow) override { }
    void ContractNode(TRealRow) override { }
    void ToggleNode(TRealRow) override { }
    void ExpandAll() override { }
    void ContractAll() override { }
    void RemoveAllNodes() override { }
    void InsertNormalRow(TRealRow) override { }
    void InsertChildRow(TRealRow, int) override { }
    void RemoveNormalRow(TDisplayRow) override { }
    void RemoveChildRow(TRealRow) override { }
    void MergeGroupRows() override { }
    void SplitGroupRows() override { }
    void SetFilterActive(bool) override { }
    void RemoveAllFilters() override { }
    void NarrowDown(const String&, int) override { }
    int Search(const String&) override { return -1; }
    bool CollectFilterValues(int, bool, bool) override { return false; }
    void ApplySelectedFilterValue(TObject*, int) override { }
    void ApplyCheckedFilterValues(TObject*, int) override { }
    void SearchPanelEditChange() override { }
    void SearchPanelFindNext() override { }
    void SearchPanelFindPrevious() override { }
    void CopySelectionToClipboard() override { }
    void CutSelectionToClipboard() override { }
    void PasteSelectionFromClipboard() override { }
    void SaveToStream(TStream&) override { }
    void LoadFromStream(TStream&) override { }
    void SaveRectToBinStream(const TRect&, TStream&, bool) override { }
    void SaveColSizes() override { }
    void LoadColSizes() override { }
    int GetPrintColWidth(TDisplayCol) override { return 0; }
    int GetPrintColOffset(TDisplayCol) override { return 0; }
    bool RegisterDropTarget() override { return false; }
    void RevokeDropTarget() override { }
    void SetDropTargetAccepts(bool, bool, bool) override { }
};

// Makes the views object of one grid.
using TGridDataViewsFactory = std::function<std::unique_ptr<IGridDataViews>(TDedOzovedUrad& Grid)>;

// Installs the factory for grids made from now on (an empty one brings the
// neutral views back) and gives back the one it replaced.
TGridDataViewsFactory RegisterGridDataViews(TGridDataViewsFactory Factory);
// The views object for a new grid: the registered factory's, else neutral.
std::unique_ptr<IGridDataViews> CreateGridDataViews(TDedOzovedUrad& Grid);
