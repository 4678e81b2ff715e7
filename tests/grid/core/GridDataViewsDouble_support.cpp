/*
 * Stands in for the grid's data-views component: it records every call a grid makes into a shared
 * log and answers queries from fields the test fills in. TRecordingDataViews turns each method
 * into a call name, some with their argument, appended to the log's Calls list, and reads node,
 * parent, search, filter and stream answers from the same log. TRecordingDataViewsScope creates
 * the log and registers a factory so each grid built while the scope lives gets a recorder bound
 * to it; the destructor puts back the factory it replaced. The scope therefore has to exist before
 * the grid is constructed.
 */
#include "GridDataViewsDouble.h"

#include <algorithm>

#include "platform/rtl/Streams.h"

// Matches whole entries only, so Saw("SetFilterActive(0)") does not match a logged
// "SetFilterActive(1)" and Saw("SetFilterActive") matches neither.
bool TDataViewsLog::Saw(const std::string& Call) const { return Count(Call) > 0; }

int TDataViewsLog::Count(const std::string& Call) const
{
    // Counts exact repeats, e.g. two QSort calls give 2; an empty log gives 0.
    return int(std::count(Calls.begin(), Calls.end(), Call));
}

namespace {

// Each method either notes a call, returns an answer from the log, or does both; methods with
// fixed answers (IsSummary, GetNodeLevel, GetNodeSpanType, print widths) ignore the log.
class TRecordingDataViews : public IGridDataViews {
public:
    explicit TRecordingDataViews(std::shared_ptr<TDataViewsLog> Log) : FLog(std::move(Log)) { }

    void QSort() override
    {
        Note("QSort");
        // The hook runs after the call is noted, so a hook that checks the log already sees
        // "QSort".
        if (FLog->OnSortCall)
            FLog->OnSortCall();
    }
    void QSortIndexed() override { Note("QSortIndexed"); }
    void QSortGroup() override { Note("QSortGroup"); }
    void QSortGroupIndexed() override { Note("QSortGroupIndexed"); }
    void QUnSort() override { Note("QUnSort"); }
    void InitSortXRef() override { Note("InitSortXRef"); }
    int GetNodeCount() override { return FLog->NodeCount; }
    // A row counts as a node exactly when NodeSpans has an entry for its display value; the span
    // value itself does not matter here.
    bool IsNode(TDisplayRow r) override { return FLog->NodeSpans.contains(r.Value); }
    bool IsSummary(TDisplayRow) override { return false; }
    bool GetNodeState(TDisplayRow r) override { return FLog->ContractedNodes.contains(r.Value); }
    int GetNodeLevel(TDisplayRow) override { return -1; }
    // Rows without an entry report -1, e.g. NodeSpans[2] = 5 gives 5 for row 2 and -1 for row 3.
    int GetNodeSpan(TDisplayRow r) override
    {
        const auto it = FLog->NodeSpans.find(r.Value);
        return it == FLog->NodeSpans.end() ? -1 : it->second;
    }
    int GetNodeSpanType(TDisplayRow) override { return 1; }
    int GetSubNodeCount(TDisplayRow r) override
    {
        // A node without an entry reports no sub-nodes rather than -1.
        const auto it = FLog->SubNodeCounts.find(r.Value);
        return it == FLog->SubNodeCounts.end() ? 0 : it->second;
    }
    int GetParentRow(TDisplayRow r) override
    {
        const auto it = FLog->ParentRows.find(r.Value);
        return it == FLog->ParentRows.end() ? -1 : it->second;
    }
    bool IsNodeClickHit(TDisplayRow, int) override { return false; }
    // The real row value goes into the entry, so a test can check ExpandNode(4) apart from
    // ExpandNode(5).
    void ExpandNode(TRealRow r) override { Note("ExpandNode(" + std::to_string(r.Value) + ")"); }
    void ContractNode(TRealRow r) override { Note("ContractNode(" + std::to_string(r.Value) + ")"); }
    void ToggleNode(TRealRow r) override { Note("ToggleNode(" + std::to_string(r.Value) + ")"); }
    void ExpandAll() override { Note("ExpandAll"); }
    void ContractAll() override { Note("ContractAll"); }
    void RemoveAllNodes() override { Note("RemoveAllNodes"); }
    void InsertNormalRow(TRealRow) override { Note("InsertNormalRow"); }
    void InsertChildRow(TRealRow, int) override { Note("InsertChildRow"); }
    void RemoveNormalRow(TDisplayRow) override { Note("RemoveNormalRow"); }
    void RemoveChildRow(TRealRow) override { Note("RemoveChildRow"); }
    void MergeGroupRows() override { Note("MergeGroupRows"); }
    void SplitGroupRows() override { Note("SplitGroupRows"); }
    void SetFilterActive(bool v) override
    {
        Note(std::string("SetFilterActive(") + (v ? "1" : "0") + ")");
        // The hook may call back into the grid (hiding rows, setting the filter state), which lets
        // a test play the filter that the grid switches off and on around its own work.
        if (FLog->OnSetFilterActive)
            FLog->OnSetFilterActive(v);
    }
    void RemoveAllFilters() override { Note("RemoveAllFilters"); }
    void NarrowDown(const String&, int) override { Note("NarrowDown"); }
    int Search(const String&) override
    {
        Note("Search");
        return FLog->SearchAnswer;
    }
    bool CollectFilterValues(int c, bool, bool) override
    {
        Note("CollectFilterValues(" + std::to_string(c) + ")");
        return FLog->CollectFilterValuesAnswer;
    }
    void ApplySelectedFilterValue(TObject*, int) override { Note("ApplySelectedFilterValue"); }
    void ApplyCheckedFilterValues(TObject*, int) override { Note("ApplyCheckedFilterValues"); }
    void SearchPanelEditChange() override { Note("SearchPanelEditChange"); }
    void SearchPanelFindNext() override { Note("SearchPanelFindNext"); }
    void SearchPanelFindPrevious() override { Note("SearchPanelFindPrevious"); }
    void CopySelectionToClipboard() override { Note("CopySelectionToClipboard"); }
    void CutSelectionToClipboard() override { Note("CutSelectionToClipboard"); }
    void PasteSelectionFromClipboard() override { Note("PasteSelectionFromClipboard"); }
    void SaveToStream(TStream& Stream) override
    {
        Note("SaveToStream");
        // An empty StreamBytes writes nothing, leaving the stream untouched.
        if (!FLog->StreamBytes.empty())
            Stream.WriteBuffer(FLog->StreamBytes.data(), Int64(FLog->StreamBytes.size()));
    }
    void LoadFromStream(TStream& Stream) override
    {
        Note("LoadFromStream");
        // Only the bytes from the current position on are taken: with size 10 and position 4, six
        // bytes are read. Each load replaces LoadedBytes as a whole.
        const auto Size = Stream.GetSize() - Stream.GetPosition();
        std::string Bytes(std::size_t(Size), '\0');
        if (Size > 0)
            Stream.ReadBuffer(Bytes.data(), Size);
        FLog->LoadedBytes = Bytes;
    }
    void SaveRectToBinStream(const TRect&, TStream&, bool) override { Note("SaveRectToBinStream"); }
    void SaveColSizes() override { Note("SaveColSizes"); }
    void LoadColSizes() override { Note("LoadColSizes"); }
    int GetPrintColWidth(TDisplayCol) override { return 0; }
    int GetPrintColOffset(TDisplayCol) override { return 0; }
    bool RegisterDropTarget() override
    {
        Note("RegisterDropTarget");
        return FLog->RegisterSucceeds;
    }
    void RevokeDropTarget() override { Note("RevokeDropTarget"); }
    void SetDropTargetAccepts(bool, bool, bool) override { Note("SetDropTargetAccepts"); }

private:
    // Taken by value and moved, so callers can pass temporaries built with string concatenation.
    void Note(std::string Call) { FLog->Calls.push_back(std::move(Call)); }
    // Shared with the scope and every recorder it hands out, so the log stays alive as long as
    // either the scope or a grid still holding a recorder.
    std::shared_ptr<TDataViewsLog> FLog;
};

} // namespace

TRecordingDataViewsScope::TRecordingDataViewsScope()
    : Log(std::make_shared<TDataViewsLog>())
{
    // The lambda captures its own copy of the pointer, keeping the log alive in the registered
    // factory independently of this object's member.
    std::shared_ptr<TDataViewsLog> Shared = Log;
    // Keeps whatever factory was registered before, so nested scopes unwind in order.
    FPrevious = RegisterGridDataViews(
        [Shared](TDedOzovedUrad&) -> std::unique_ptr<IGridDataViews> { return std::make_unique<TRecordingDataViews>(Shared); });
}

// Restores the earlier factory; grids made later no longer log here.
TRecordingDataViewsScope::~TRecordingDataViewsScope() { RegisterGridDataViews(std::move(FPrevious)); }
